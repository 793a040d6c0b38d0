#pragma once

// A school database of either kind (SQLite file, MariaDB test server) with one term, three
// classes and an importer on it, for the tests of the single kinds of the exchange import.

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

#include "exchange/tessilimport.h"
#include "masterdata/tests/termfixtures.h"
#include "ui/tests/qtprint.h"

namespace einzelimport {

// Writes lines joined by CR LF as UTF-8, with or without byte-order mark.
inline void schreiben(const QString &fn, const QStringList &zeilen, bool utf8Mark = true)
{
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray text = (zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    f.write(utf8Mark ? "\xEF\xBB\xBF" + text : text);
}

class EinzelImportTest : public termfix::TermDbTest
{
protected:
    // Tables the kinds write besides the term tables.
    virtual QStringList tabellen() const = 0;

    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const QString &t : tabellen())
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(t))) << t.toStdString();
        ASSERT_TRUE(dir.isValid());
        sja = fx().term(2024, 1);
        fx().linkTerms();
        k10a = fx().klasse(sja, {QStringLiteral("10a")});
        k10b = fx().klasse(sja, {QStringLiteral("10b")});
        neuerImport();
    }

    void neuerImport()
    {
        imp = std::make_unique<TTessilImport>(&conn(), isMariaDb() ? QStringLiteral("MYSQL")
                                                                   : QStringLiteral("SQLITE"));
        imp->SJAbschnitt_ID = sja;
        imp->Schulform = QStringLiteral("GY");
    }

    // A student of the current term with a main record in the class; returns the student and,
    // through `abschnitt`, the record.
    int schueler(const QString &name, const QString &vorname, const QString &geburt, int klasse,
                 int *abschnitt = nullptr)
    {
        const int id = fx().insert(
            QStringLiteral("Schueler"),
            {"Name", "Vorname", "Geburtsdatum", "Status", "Schuljahresabschnitts_ID", "Geloescht"},
            {name, vorname, geburt, 2, sja, "-"});
        termfix::Builder::SectionDef s{id, sja};
        s.klassenId = klasse;
        const int a = fx().section(s);
        if (abschnitt)
            *abschnitt = a;
        return id;
    }

    QString wert(const QString &sql, const QVariantList &p = {})
    {
        const QVariant v = conn().scalar(sql, p);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    int anzahl(const QString &sql, const QVariantList &p = {}) { return fx().count(sql, p); }
    QString pfad(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    int sja = 0, k10a = 0, k10b = 0;
    std::unique_ptr<TTessilImport> imp;
};

} // namespace einzelimport
