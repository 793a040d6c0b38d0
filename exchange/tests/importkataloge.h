#pragma once

// For the import tests of the catalogue and teacher kinds: the state's catalogues from the
// server's own documents, and a refusal of one value by the database (a trigger), to show
// what a refused row does.

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "exchange/tessilimport.h"
#include "server/cataloguedata.h"
#include "server/schema/schemadescription.h"
#include "ui/tests/qtprint.h"

namespace importkatalog {

inline std::string text(const QStringList &l)
{
    return l.join(QLatin1Char('\n')).toStdString();
}

// Lists compared as readable text.
#define EXPECT_LISTE_EQ(a, b) EXPECT_EQ(importkatalog::text(a), importkatalog::text(b))

// Subjects of the school form, grade levels (one row per school form), the teacher catalogues
// and the states.
inline void laden(rest::TDM_REST &dm, const QString &schulform = QStringLiteral("GY"))
{
    const ovrak::CatalogueData daten{QString()};
    rest::TTessilRESTHandler leser;
    leser.FEigeneSchulform = schulform;
    const struct
    {
        const char *name;
        db::MemTable *tabelle;
        rest::THolOptionen optionen;
    } kataloge[] = {
        {"Fach", dm.mtblASDZulFaecher, {}},
        {"Jahrgaenge", dm.mtblASDZulJahrgaenge, rest::hoSchulformen},
        {"LehrerRechtsverhaeltnis", dm.mtblLehrerRechtsverhaeltnis, {}},
        {"LehrerBeschaeftigungsart", dm.mtblLehrerBeschaeftigungsart, {}},
        {"LehrerEinsatzstatus", dm.mtblLehrerEinsatzstatus, {}},
        {"LehrerMehrleistungsarten", dm.mtblLehrerMehrleistungsart, {}},
        {"LehrerMinderleistungsarten", dm.mtblLehrerMinderleistungsart, {}},
        {"LehrerAnrechnungsgrund", dm.mtblLehrerAnrechnungsgrund, {}},
        {"LehrerLehramt", dm.mtblLehrerLehramt, {}},
        {"LehrerLehramtAnerkennung", dm.mtblLehrerLehramtAnerkennung, {}},
        {"LehrerFachrichtung", dm.mtblLehrerFachrichtung, {}},
        {"LehrerFachrichtungAnerkennung", dm.mtblLehrerFachrAnerkennung, {}},
        {"LehrerLehrbefaehigung", dm.mtblLehrerLehrbefaehigung, {}},
        {"LehrerLehrbefaehigungAnerkennung", dm.mtblLehrerLehrbefAnerkennung, {}},
    };
    QByteArray doc;
    for (const auto &k : kataloge) {
        ASSERT_TRUE(daten.typeDocument(QString::fromLatin1(k.name), doc)) << k.name;
        ASSERT_TRUE(leser.KatalogdatenEinlesen(QString::fromLatin1(k.name), *k.tabelle, k.optionen, doc))
            << k.name;
    }
    ASSERT_TRUE(daten.list(QStringLiteral("schule/allgemein/nationalitaeten"), doc));
    dm.mtblStaat->close();
    ASSERT_TRUE(dm.mtblStaat->open());
    QString fehler;
    ASSERT_TRUE(rest::TTessilRESTHandler::FillFromJsonArray(*dm.mtblStaat, doc, &fehler))
        << fehler.toStdString();
}

// The database refuses to insert a row whose column holds the value (on both kinds of database).
inline void verweigern(db::Connection &c, const QString &tabelle, const QString &spalte, const QString &wert)
{
    const QString name = QStringLiteral("verweigert_") + tabelle;
    c.execute(QStringLiteral("drop trigger if exists ") + name);
    const QString sql =
        c.kind() == db::DriverKind::MariaDB
            ? QStringLiteral("create trigger %1 before insert on %2 for each row begin if new.%3='%4' then "
                             "signal sqlstate '45000' set message_text='verweigert'; end if; end")
            : QStringLiteral("create trigger %1 before insert on %2 when new.%3='%4' begin select "
                             "raise(abort, 'verweigert'); end");
    ASSERT_TRUE(c.execute(sql.arg(name, tabelle, spalte, wert))) << c.lastErrorText().toStdString();
}

// A UTF-8 exchange file with byte-order mark and CR LF.
inline void dateiSchreiben(const QString &fn, const QStringList &zeilen)
{
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF" + (zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// A line of `anzahl` fields, the given ones first.
inline QString zeile(const QStringList &felder, int anzahl)
{
    QStringList f = felder;
    while (f.size() < anzahl)
        f << QString();
    return f.join(QLatin1Char('|'));
}

// Rows as "key=values": the values joined by "|", NULL as "-null-".
inline QStringList liste(const QMap<QString, QString> &m)
{
    QStringList l;
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        l << it.key() + QLatin1Char('=') + it.value();
    return l;
}

// Rows of a query keyed by its first column (see liste).
inline QStringList zeilen(db::Connection &c, const QString &sql, const QVariantList &werte = {})
{
    db::ResultSet rs;
    EXPECT_TRUE(c.select(sql, rs, werte)) << c.lastErrorText().toStdString();
    QMap<QString, QString> m;
    for (const auto &r : rs.rows) {
        QStringList w;
        for (int i = 1; i < r.size(); ++i)
            w << (r.value(i).isNull() ? QStringLiteral("-null-") : r.value(i).toString());
        m.insert(r.value(0).toString(), w.join(QLatin1Char('|')));
    }
    return liste(m);
}

// Every column a statement of the run wrote is a column of the school database.
inline void spaltenDesSchemas(const TTessilImport &imp)
{
    const auto &schema = ovrak::SchemaDescription::schoolDatabase();
    ASSERT_FALSE(imp.GeschriebeneSpalten().isEmpty());
    for (const QString &tc : imp.GeschriebeneSpalten()) {
        const QStringList teile = tc.split(QLatin1Char('.'));
        const ovrak::SchemaTable *t = schema.table(teile.at(0));
        ASSERT_NE(t, nullptr) << tc.toStdString();
        EXPECT_NE(t->column(teile.at(1)), nullptr) << tc.toStdString();
    }
}

inline void zulassen(db::Connection &c, const QString &tabelle)
{
    c.execute(QStringLiteral("drop trigger if exists verweigert_") + tabelle);
}

} // namespace importkatalog
