#pragma once

// A small school for the student-detail kinds of the importer (SQLite file or MariaDB test
// server): two terms of 2024, classes 5a and 6b, students added by the test, and a helper that
// writes one exchange file and runs its place of the import order.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "exchange/tessilimport.h"
#include "masterdata/tests/termfixtures.h"
#include "server/schema/schemadescription.h"

namespace detailfix {

inline const QStringList &detailTabellen()
{
    static const QStringList t = {
        "SchuelerErzAdr",   "SchuelerTelefone",      "CredentialsLernplattformen", "SchuelerLernplattform",
        "Lernplattformen",  "SchuelerGSDaten",       "SchuelerSprachenfolge",      "SchuelerMerkmale",
        "SchuelerDatenschutz", "SchuelerAbgaenge",   "SchuelerFehlstunden",        "EigeneSchule_Merkmale",
        "K_ErzieherArt",    "K_TelefonArt",          "K_Ort",                      "K_Ortsteil",
        "K_Datenschutz",    "K_Schule",              "EigeneSchule_Faecher"};
    return t;
}

class DetailImportTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const QString &t : detailTabellen())
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(t))) << t.toStdString();
        ASSERT_TRUE(dir.isValid());
        sja = fx().term(2024, 1);
        sja2 = fx().term(2024, 2);
        fx().linkTerms();
        k5a = fx().klasse(sja, {QStringLiteral("5a")});
        k6b = fx().klasse(sja2, {QStringLiteral("6b")});
        imp = neuerImport();
    }

    std::unique_ptr<TTessilImport> neuerImport()
    {
        return std::make_unique<TTessilImport>(&conn(),
                                               isMariaDb() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
    }

    // A student whose current term is the first one, in the class (0: a record without class).
    int schueler(const QString &name, const QString &vorname, const QString &geburt, int klasse)
    {
        const int id = fx().insert(QStringLiteral("Schueler"),
                                   {"Name", "Vorname", "Geburtsdatum", "Status", "Schuljahresabschnitts_ID", "Geloescht"},
                                   {name, vorname, geburt, 2, sja, "-"});
        termfix::Builder::SectionDef s{id, sja};
        s.klassenId = klasse;
        fx().section(s);
        return id;
    }

    // Writes the file (a head line, then the lines, UTF-8) and runs its place with a new importer.
    QStringList importieren(const QString &datei, const QString &platz, const QStringList &zeilen,
                            bool aendern = true)
    {
        QFile f(dir.filePath(datei));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringList{QStringLiteral("Kopf")} + zeilen).join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        f.close();
        imp = neuerImport();
        imp->SchuelerAendern = aendern;
        if (rest)
            imp->REST = rest;
        imp->DateiListe = {platz};
        imp->Importieren(dir.path());
        EXPECT_FALSE(conn().inTransaction());
        return imp->Meldungen();
    }

    // The rows of a SELECT, each as its values joined by "|" ("-" for NULL).
    QStringList zeilen(const QString &sql, const QVariantList &p = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(sql, rs, p)) << sql.toStdString() << conn().lastErrorText().toStdString();
        QStringList l;
        for (const auto &r : rs.rows) {
            QStringList w;
            for (const QVariant &v : r)
                w << (v.isNull() ? QStringLiteral("-") : v.toString());
            l << w.join(QLatin1Char('|'));
        }
        return l;
    }
    int anzahl(const QString &sql, const QVariantList &p = {}) { return fx().count(sql, p); }

    // A unique index that makes the test's insert fail; dropped again at the end of the test.
    void eindeutigerIndex(const QString &tabelle, const QString &spalten)
    {
        ASSERT_TRUE(conn().execute(QStringLiteral("create unique index test_eindeutig on %1 (%2)").arg(tabelle, spalten)))
            << conn().lastErrorText().toStdString();
        indexTabelle = tabelle;
    }
    void indexEntfernen()
    {
        if (!indexTabelle.isEmpty())
            EXPECT_TRUE(conn().execute(isMariaDb() ? QStringLiteral("drop index test_eindeutig on %1").arg(indexTabelle)
                                                   : QStringLiteral("drop index test_eindeutig")));
        indexTabelle.clear();
    }
    void TearDown() override
    {
        indexEntfernen();
        termfix::TermDbTest::TearDown();
    }

    QTemporaryDir dir;
    int sja = 0, sja2 = 0, k5a = 0, k6b = 0;
    std::unique_ptr<TTessilImport> imp;
    rest::TDM_REST *rest = nullptr;
    QString indexTabelle;
};

} // namespace detailfix
