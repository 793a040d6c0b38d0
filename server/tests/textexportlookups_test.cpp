// The text export's lookup statements of the server list run on the demo school: every one,
// with its placeholders filled as the program fills them, on SQLite and on MariaDB.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/schoolfunctions.h"
#include "server/cataloguedata.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace textexportlookups_test {

// The loop variable is a reference, so the passwords are set in the list itself: each is the
// account's login followed by -Test.
QList<DemoAccount> konten()
{
    QList<DemoAccount> a = demoAccounts();
    for (DemoAccount &k : a)
        k.password = k.login + QStringLiteral("-Test");
    return a;
}

QJsonArray liste(const char *pfad)
{
    QByteArray json;
    EXPECT_TRUE(CatalogueData(QString()).list(QString::fromLatin1(pfad), json));
    return QJsonDocument::fromJson(json).array();
}

// Runs each lookup of the export list with keys taken from the school itself. Three things are
// checked: the statement runs, it delivers the column the list names, and enough lookups find a
// value. The school must be filled beforehand.
void lookupsLaufen(db::Connection &c)
{
    QHash<QString, QString> tabellen;
    for (const QJsonValue &v : liste("tessil3/datenarten"))
        tabellen.insert(v[QLatin1String("DatenartKrz")].toString(),
                        v[QLatin1String("Tabellenname")].toString());
    // A new kind in the list fails here until the number is raised; equal keys count once in the
    // hash.
    ASSERT_EQ(tabellen.size(), 5);
    db::ResultSet akt;
    ASSERT_TRUE(
        c.select(QStringLiteral("select A.Jahr, A.Abschnitt from EigeneSchule E join Schuljahresabschnitte A "
                                "on A.ID = E.Schuljahresabschnitts_ID"),
                 akt) &&
        !akt.rows.isEmpty())
        << c.lastErrorText().toStdString();
    const int jahr = akt.rows.first().value(0).toInt(), abschnitt = akt.rows.first().value(1).toInt();

    int gelaufen = 0, mitWert = 0;
    for (const QJsonValue &v : liste("tessil3/export/csv")) {
        const QString sql = v[QLatin1String("LookupSQLText")].toString().trimmed();
        // Entries whose lookup text is no select are passed over and not counted in gelaufen.
        if (!sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            continue;
        const QString art = v[QLatin1String("DatenartKrz")].toString(),
                      feld = v[QLatin1String("Feldname")].toString(),
                      spalte = v[QLatin1String("LookupFeldname")].toString();
        const QString tabelle = tabellen.value(art);
        ASSERT_FALSE(tabelle.isEmpty()) << art.toStdString();
        // A key value the demo school holds; the field must exist in the kind's table.
        db::ResultSet schluessel;
        // The two-argument arg fills both places of %1 with the field in one go. The order by ID
        // fixes which 40 keys are tried, so a run can be repeated.
        ASSERT_TRUE(
            c.select(QStringLiteral("select %1 from %2 where %1 is not null order by ID").arg(feld, tabelle),
                     schluessel))
            << art.toStdString() << " " << feld.toStdString() << ": " << c.lastErrorText().toStdString();
        // Without a single key the lookup would not be run and its errors would go unseen.
        ASSERT_FALSE(schluessel.rows.isEmpty()) << art.toStdString() << " " << feld.toStdString();
        int treffer = 0;
        for (const QVariantList &r : schluessel.rows.mid(0, 40)) {
            // A fresh copy for each key: the placeholders are replaced in place, and sql must keep
            // them for the next round.
            QString text = sql;
            ExportPlatzhalterErsetzen(text, r.value(0), ExportFeldArt::Zahl, 2, 1, QStringLiteral("123456"),
                                      0, abschnitt, jahr);
            EXPECT_FALSE(text.contains(QLatin1Char('$')) || text.contains(QLatin1Char('#')))
                << text.toStdString();
            db::ResultSet rs;
            ASSERT_TRUE(c.select(text, rs)) << text.toStdString() << ": " << c.lastErrorText().toStdString();
            // Checked even when no row came, since a wrong column name in the list would otherwise
            // look like a lookup without a match.
            ASSERT_GE(rs.indexOf(spalte), 0) << text.toStdString() << " lacks " << spalte.toStdString();
            if (!rs.rows.isEmpty() && !rs.rows.first().value(rs.indexOf(spalte)).toString().isEmpty())
                ++treffer;
        }
        ++gelaufen;
        mitWert += treffer > 0 ? 1 : 0;
    }
    // The lower bound keeps an emptied list from passing. The check after it asks for 70 percent
    // in whole numbers: with 30 lookups, 21 give 210 against 210 and pass, 20 give 200 and fail.
    EXPECT_GE(gelaufen, 30);
    // Most lookups find something in the demo school (a blocked phone, a class last year, ...).
    EXPECT_GE(mitWert * 10, gelaufen * 7) << mitWert << " of " << gelaufen;
}

} // namespace textexportlookups_test

TEST(TextExportLookups, RunOnTheDemoSchoolOnSqlite)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    DemoOptions o;
    o.students = 120;
    o.seed = 3;
    // The steps build on each other, and && stops at the first that fails: connection, tables,
    // data.
    ASSERT_TRUE(test::createSqlite(c, dir.filePath(QStringLiteral("demo.sqlite"))) &&
                SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, &error) &&
                writeDemoSchool(c, o, textexportlookups_test::konten(), &error))
        << error.toStdString();
    textexportlookups_test::lookupsLaufen(c);
}

TEST(TextExportLookups, RunOnTheDemoSchoolOnMariaDb)
{
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    db::Connection c;
    QString error;
    DemoOptions o;
    // Size and seed equal those of the SQLite test, so both ask for the same demo school.
    o.students = 120;
    o.seed = 3;
    ASSERT_TRUE(maria.create(c)) << maria.error().toStdString();
    ASSERT_TRUE(SchoolDatabases::createSchemaObjects(c, SqlDialect::MariaDB, &error) &&
                writeDemoSchool(c, o, textexportlookups_test::konten(), &error))
        << error.toStdString();
    textexportlookups_test::lookupsLaufen(c);
}
