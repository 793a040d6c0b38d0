// Template data views on a real school database (SQLite file and the MariaDB test server): the
// kind table, table and field names, the statements a view may not run, the session's database,
// and a template with a data view rendered to PDF and read back with pdftotext.

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "platform/report/datasession.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/reportconnection.h"
#include "reports/reportdatasession.h"
#include "reports/vorlagenpruefung.h"

namespace {

using dm1test::Kind;
using report::TDatabaseType;
using reports::ReportDataSession;

// The provider name has to match exactly, including case: "MySQL" gives dtMySQL, but "mysql" gives
// dtOther. SQLite, ODBC and the empty name also end in dtOther.
TEST(ReportDataSession, DatabaseKindByProviderName)
{
    const struct
    {
        const char *provider;
        TDatabaseType kind;
    } cases[] = {
        {"SQL Server", TDatabaseType::dtMSSQLServer},
        {"Oracle", TDatabaseType::dtOracle},
        {"MySQL", TDatabaseType::dtMySQL},
        {"InterBase", TDatabaseType::dtInterBase},
        {"PostgreSQL", TDatabaseType::dtPostgreSQL},
        {"Access", TDatabaseType::dtMSAccess},
        {"NexusDB", TDatabaseType::dtNexusDB},
        {"SQLite", TDatabaseType::dtOther},
        {"ODBC", TDatabaseType::dtOther},
        {"", TDatabaseType::dtOther},
        {"mysql", TDatabaseType::dtOther},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reports::DatabaseTypeOfProvider(QString::fromLatin1(c.provider)), c.kind) << c.provider;
}

TEST(ReportDataSession, TableNamesWithSchemaOnlyForSqlServer)
{
    // Each pair holds the schema first and the table second. Only SQL Server keeps the schema, so
    // the first row becomes "dbo.Schueler" there and plain "Schueler" for the other providers.
    const QList<QPair<QString, QString>> rows{{QStringLiteral("dbo"), QStringLiteral("Schueler")},
                                              {QStringLiteral("stat"), QStringLiteral("Klassen")}};
    const struct
    {
        const char *provider;
        QStringList names;
        const char *quoted; // of the first name
    } cases[] = {
        {"SQL Server", {"dbo.Schueler", "stat.Klassen"}, "[dbo].[Schueler]"},
        {"MySQL", {"Schueler", "Klassen"}, "`Schueler`"},
        {"SQLite", {"Schueler", "Klassen"}, "\"Schueler\""},
        {"Access", {"Schueler", "Klassen"}, "[Schueler]"},
    };
    for (const auto &c : cases) {
        const QString provider = QString::fromLatin1(c.provider);
        const QStringList names = reports::TableNamesFromMetadata(provider, rows);
        EXPECT_EQ(names, c.names) << c.provider;
        // For SQL Server the name is split at the dot and each part is bracketed separately,
        // giving [dbo].[Schueler] instead of one bracketed name with a dot in it.
        EXPECT_EQ(reports::QuotedTableName(provider, names.first()), QString::fromLatin1(c.quoted));
    }
    // A quote character inside the name is doubled, so it cannot end the quoted name early: a"b
    // becomes "a""b", and with MySQL's backticks a`b becomes `a``b`.
    EXPECT_EQ(reports::QuotedTableName(QStringLiteral("SQLite"), QStringLiteral("a\"b")),
              QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(reports::QuotedTableName(QStringLiteral("MySQL"), QStringLiteral("a`b")),
              QStringLiteral("`a``b`"));
}

// The check works on the text alone and needs no database. Words inside string literals and quoted
// names do not count, so 'x; DELETE FROM Schueler' and "Into" pass. One closing semicolon is
// allowed, but a second statement after it is not. A statement starting with WITH is refused even
// if it only reads.
TEST(ReportDataSession, OnlyOneReadingSelectPassesTheCheck)
{
    // These are the databases a view may not name before a dot. The comparison ignores case, as
    // `INFORMATION_SCHEMA` is refused too, and the message repeats the spelling used in the
    // statement. Other prefixes such as s.Name or the dot in 1.5 do not matter.
    const QStringList andere{QStringLiteral("mysql"), QStringLiteral("information_schema")};
    const struct
    {
        const char *sql;
        db::DriverKind kind;
        const char *reason; // empty: passes
    } cases[] = {
        {"SELECT Name FROM Schueler WHERE Name = 'x; DELETE FROM Schueler'", db::DriverKind::SQLite, ""},
        {"select s.Name from Schueler s;  ", db::DriverKind::MariaDB, ""},
        {"SELECT \"Into\", `Outfile` FROM Schueler", db::DriverKind::SQLite, ""},
        {"SELECT 1.5, Schueler.Name FROM Schueler", db::DriverKind::MariaDB, ""},
        {"DELETE FROM Schueler", db::DriverKind::SQLite, "nur eine SELECT-Anweisung ist erlaubt"},
        {"WITH x AS (SELECT 1) SELECT * FROM x", db::DriverKind::SQLite,
         "nur eine SELECT-Anweisung ist erlaubt"},
        {"SELECT 1; DELETE FROM Schueler", db::DriverKind::SQLite, "nur eine Anweisung ist erlaubt"},
        {"SELECT * FROM Schueler INTO OUTFILE '/tmp/x'", db::DriverKind::MariaDB,
         "\"INTO\" ist nicht erlaubt"},
        {"SELECT * FROM Schueler INTO DUMPFILE '/tmp/x'", db::DriverKind::MariaDB,
         "\"INTO\" ist nicht erlaubt"},
        {"SELECT load_file('/etc/passwd')", db::DriverKind::MariaDB, "\"LOAD_FILE\" ist nicht erlaubt"},
        {"SELECT 1 FROM Schueler WHERE 0 = 1 UNION SELECT 2 FROM pragma_table_info('x')",
         db::DriverKind::SQLite, ""},
        {"SELECT 1 /*! INTO OUTFILE '/tmp/x' */", db::DriverKind::MariaDB, "Kommentare sind nicht erlaubt"},
        {"SELECT 1 --1 INTO", db::DriverKind::MariaDB, "Kommentare sind nicht erlaubt"},
        {"SELECT 1 # x", db::DriverKind::MariaDB, "Kommentare sind nicht erlaubt"},
        {"SELECT 'offen", db::DriverKind::SQLite, "ein Anführungszeichen ist nicht geschlossen"},
        {"SELECT User FROM mysql.user", db::DriverKind::MariaDB,
         "die Datenbank \"mysql\" ist nicht die Schuldatenbank"},
        {"SELECT * FROM `INFORMATION_SCHEMA`.`TABLES`", db::DriverKind::MariaDB,
         "die Datenbank \"INFORMATION_SCHEMA\" ist nicht die Schuldatenbank"},
    };
    for (const auto &c : cases) {
        QString reason;
        const bool ok = reports::DatensichtSqlPruefen(QString::fromUtf8(c.sql), c.kind, andere, &reason);
        // An empty reason means the statement must pass, so the first character being the
        // terminating zero is the expected result. The next check also makes sure that a passing
        // statement leaves the reason empty.
        EXPECT_EQ(ok, *c.reason == 0) << c.sql;
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.sql;
    }
}

// Renders the document to a PDF at path and returns its text. If writing or reading fails, the
// returned string says so, and the caller's contains() check then fails with the cause in its
// output.
QString pdfText(const report::RenderedDocument &doc, const QString &path)
{
    QString error;
    if (!report::writePdf(doc, path, &error))
        return QStringLiteral("writePdf: ") + error;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QStringLiteral("pdftotext did not finish");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds a small template whose detail band prints the fields Name and Anzahl, so a view has to
// deliver both columns to print. An empty database leaves the attribute out. The SQL is escaped
// because it stands as XML text, where a "<" would otherwise break the document.
QByteArray vorlage(const QString &view, const QString &database = {})
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<template version="1" fileName="Sicht.rtm">
  <dataview name="Liste"%2>%1</dataview>
  <body pipeline="Liste">
    <band kind="detail" height="6">
      <component kind="dataField" name="N" field="Name" x="0" y="0" width="60" height="5"/>
      <component kind="dataField" name="A" field="Anzahl" x="60" y="0" width="30" height="5"/>
    </band>
  </body>
</template>
)")
        .arg(view.toHtmlEscaped(),
             database.isEmpty() ? QString() : QStringLiteral(" database=\"%1\"").arg(database))
        .toUtf8();
}

// Each test gets a school with three pupils, and a separate read-only connection to it that is
// registered for the data views. Test data and checks go through school->conn, while the views
// under test go through reportCon.
class ReportDataViewTest : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        QString skip;
        school = dm1test::sharedSchool(GetParam(), &skip);
        // A skip text means this backend is not available here, and the test is skipped. No school
        // and no text is a real failure.
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        // Two pupils are in 5a and one in 6b; the expected counts below rest on this. The checks
        // for exactly 3 rows also require the table to be empty before this insert.
        ASSERT_TRUE(school->conn.execute(
            QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname, Klasse, Status, Geloescht) VALUES "
                           "(1, 'Adam', 'Eva', '5a', 2, '-'), (2, 'Berg', 'Udo', '5a', 2, '-'), "
                           "(3, 'Cox', 'Ida', '6b', 2, '-')")))
            << school->conn.lastErrorText().toStdString();
        QString error;
        reportCon = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(reportCon) << error.toStdString();
        // The plug-in gets a plain pointer while the fixture stays the owner, so TearDown has to
        // remove it before reportCon is destroyed.
        reports::ReportDatenPluginRegistrieren(reportCon.get());
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped or failed SetUp as well, and one test removes
        // the plug-in itself. Removing it must therefore work when nothing is registered.
        reports::ReportDatenPluginEntfernen();
        // The limit is static and applies to all sessions, so the short one set by the time limit
        // test must not stay in force.
        ReportDataSession::SetStatementTimeLimitMs(60000);
    }

    // Counts through the school connection, so the result does not depend on the session under
    // test.
    int schuelerAnzahl()
    {
        return school->conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt();
    }

    // Borrowed from dm1test::sharedSchool and not deleted here.
    dm1test::SchoolDb *school = nullptr;
    std::unique_ptr<db::Connection> reportCon;
    QTemporaryDir dir;
};

TEST_P(ReportDataViewTest, TablesFieldsAndTheSchoolDatabaseAlone)
{
    ReportDataSession session;
    EXPECT_EQ(session.ClassDescription(), QStringLiteral("ReportDataSession"));
    db::Connection *c = ReportDataSession::GetDefaultConnection();
    ASSERT_TRUE(c);
    EXPECT_FALSE(session.LogonToDatabase(nullptr));
    ASSERT_TRUE(session.LogonToDatabase(c)) << c->lastErrorText().toStdString();
    // The database name passed in plays no part; the type follows from the connection. SQLite has
    // no type of its own and is reported as dtOther.
    EXPECT_EQ(session.GetDatabaseType(QStringLiteral("egal")),
              GetParam() == Kind::SQLite ? TDatabaseType::dtOther : TDatabaseType::dtMySQL);

    const QString schule = school->conn.params().database;
    EXPECT_EQ(session.GetDatabaseNames(), QStringList{schule});
    const QStringList tabellen = session.GetTableNames(schule);
    EXPECT_TRUE(tabellen.contains(QStringLiteral("Schueler"), Qt::CaseInsensitive))
        << tabellen.join(',').toStdString();
    // Another database gives an empty list, not the tables of the school.
    EXPECT_EQ(session.GetTableNames(QStringLiteral("andere_schule")), QStringList());
    // the name test compares exactly; another database is refused, never switched to
    EXPECT_TRUE(ReportDataSession::IsDatabaseNamed(c, QStringLiteral("DefaultReportDataConnection")));
    EXPECT_TRUE(ReportDataSession::IsDatabaseNamed(c, schule));
    EXPECT_FALSE(ReportDataSession::IsDatabaseNamed(c, schule.toUpper() + QStringLiteral("x")));
    QString error;
    EXPECT_EQ(session.DatabaseForName(QStringLiteral("andere_schule"), &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("die Datenbank \"andere_schule\" ist nicht die Schuldatenbank"));
    EXPECT_EQ(c->params().database, schule);

    // The data set first takes a table by name and then lists its fields. The spelling has to come
    // from the session's own table list, as the server may have changed the case.
    reports::ReportTableDataSet ds(session);
    QString schuelerTabelle; // MariaDB may keep table names in lower case
    for (const QString &t : tabellen) {
        if (t.compare(QLatin1String("Schueler"), Qt::CaseInsensitive) == 0)
            schuelerTabelle = t;
    }
    ASSERT_TRUE(ds.SetDataName(schuelerTabelle, &error)) << error.toStdString();
    // The condition is false for every row, so the statement delivers the column descriptions
    // without reading any pupils.
    EXPECT_TRUE(ds.SQLText().endsWith(QStringLiteral(" WHERE 'c' <> 'c' ")));
    const QList<reports::ReportField> felder = ds.FieldList(&error);
    ASSERT_FALSE(felder.isEmpty()) << error.toStdString();
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(felder.first().TableName, schuelerTabelle);
    bool name = false;
    for (const reports::ReportField &f : felder)
        name = name || (f.FieldName == QLatin1String("Name") && f.Alias == QLatin1String("Name"));
    EXPECT_TRUE(name);
    // A table name is accepted only if the school database has such a table. The whole string is
    // treated as one name, so the part after the semicolon is never run and the message quotes it
    // in full.
    EXPECT_FALSE(ds.SetDataName(QStringLiteral("Schueler; DROP TABLE Schueler"), &error));
    EXPECT_EQ(
        error,
        QStringLiteral("Die Tabelle \"Schueler; DROP TABLE Schueler\" gibt es in der Schuldatenbank nicht."));
    // For a column with an alias the alias is the field name: Vorname AS Rufname is listed as
    // Rufname.
    EXPECT_EQ(ds.GetFieldNamesForSQL(QStringLiteral("SELECT Name, Vorname AS Rufname FROM Schueler"), &error),
              (QStringList{QStringLiteral("Name"), QStringLiteral("Rufname")}));
    // A statement the database rejects gives an empty list, and the reason is in error. This data
    // set has no name, so the message starts with "Datensicht: " without a quoted name.
    EXPECT_TRUE(ds.GetFieldNamesForSQL(QStringLiteral("SELECT Nix FROM Schueler"), &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Datensicht: "))) << error.toStdString();

    // a closed session logs on again by itself
    c->close();
    EXPECT_EQ(ds.GetFieldNamesForSQL(QStringLiteral("SELECT Name FROM Schueler"), &error),
              QStringList{QStringLiteral("Name")});
    EXPECT_TRUE(c->isOpen());
}

// Two barriers are tested one after the other: first the text check in ReportChildQuery::Open(),
// then the connection itself, which is given writes directly without that check.
TEST_P(ReportDataViewTest, WritesFilesAndOtherDatabasesAreRefused)
{
    ReportDataSession session;
    QStringList hostile{
        QStringLiteral("DELETE FROM Schueler"),
        QStringLiteral("SELECT 1; DELETE FROM Schueler"),
        QStringLiteral("UPDATE Schueler SET Name = 'x'"),
        QStringLiteral("SELECT Name FROM Schueler INTO OUTFILE '/tmp/tessil-view.txt'"),
        QStringLiteral("SELECT LOAD_FILE('/etc/passwd') AS Name"),
        QStringLiteral("ATTACH DATABASE '/tmp/x.sqlite' AS x"),
    };
    // These two databases belong to the MariaDB server, so the statements are tried only there.
    if (GetParam() == Kind::MariaDB) {
        hostile << QStringLiteral("SELECT User AS Name FROM mysql.user")
                << QStringLiteral("SELECT TABLE_NAME AS Name FROM information_schema.TABLES");
    }
    for (const QString &sql : hostile) {
        // Every statement gets a fresh query, so no state from an earlier refusal can influence
        // the next one.
        reports::ReportChildQuery q(session);
        q.SetName(QStringLiteral("Boese"));
        q.SetConnection(ReportDataSession::GetDefaultConnection());
        q.SetSQL(sql);
        QString error;
        EXPECT_FALSE(q.Open(&error)) << sql.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Datensicht \"Boese\": "))) << error.toStdString();
    }
    EXPECT_EQ(schuelerAnzahl(), 3);

    // Behind the text check the session itself only reads.
    db::Connection *c = ReportDataSession::GetDefaultConnection();
    ASSERT_TRUE(session.LogonToDatabase(c));
    EXPECT_FALSE(c->execute(QStringLiteral("DELETE FROM Schueler")));
    EXPECT_FALSE(c->execute(QStringLiteral("CREATE TABLE Fremd (ID integer)")));
    if (GetParam() == Kind::SQLite) {
        // ATTACH could reach another file beside the school database. It must fail, and the file
        // must not have been created either.
        EXPECT_FALSE(c->execute(
            QStringLiteral("ATTACH DATABASE '%1' AS x").arg(dir.filePath(QStringLiteral("fremd.sqlite")))));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("fremd.sqlite"))));
    }
    EXPECT_EQ(schuelerAnzahl(), 3);
}

// A billion rows of ten joined tables of ten numbers.
QString langeVerknuepfung()
{
    QStringList zehn;
    for (int i = 1; i <= 10; ++i)
        zehn << QStringLiteral("SELECT %1 AS x").arg(i);
    // Nine derived tables, t0 to t8, each deliver the ten rows from above. They are joined without
    // a condition, so the server has to count 10^9 combinations.
    QStringList tabellen;
    for (int i = 0; i < 9; ++i)
        tabellen << QStringLiteral("(%1) t%2").arg(zehn.join(QStringLiteral(" UNION ALL "))).arg(i);
    return QStringLiteral("SELECT COUNT(*) AS Name FROM ") + tabellen.join(QStringLiteral(", "));
}

// The query is stopped while it runs, and the message gives the limit in seconds with a decimal
// comma: 300 ms becomes "0,3 s". Afterwards the same query object must work again with a short
// statement.
TEST_P(ReportDataViewTest, ALongStatementEndsAtTheTimeLimit)
{
    ReportDataSession::SetStatementTimeLimitMs(300);
    ReportDataSession session;
    reports::ReportChildQuery q(session);
    q.SetName(QStringLiteral("Lang"));
    q.SetConnection(ReportDataSession::GetDefaultConnection());
    // On SQLite a recursion without an end condition is used, which would never finish by itself.
    // MariaDB gets the large join instead, which is finite but takes far longer than the limit.
    q.SetSQL(GetParam() == Kind::SQLite
                 ? QStringLiteral("SELECT (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                                  "SELECT MAX(x) FROM n) AS Name")
                 : langeVerknuepfung());
    QString error;
    EXPECT_FALSE(q.Open(&error));
    EXPECT_EQ(error, QStringLiteral(
                         "Datensicht \"Lang\": die Abfrage dauerte länger als 0,3 s und wurde abgebrochen"));
    // the session goes on
    q.SetSQL(QStringLiteral("SELECT Name FROM Schueler"));
    EXPECT_TRUE(q.Open(&error)) << error.toStdString();
    // All three pupils arrive, so nothing of the aborted statement remains in the result.
    EXPECT_EQ(q.Rows().rows.size(), 3);
}

// Each case goes the whole way: the template text is read, the renderer opens the view as a
// pipeline, and either the PDF text or the error message is checked.
TEST_P(ReportDataViewTest, TemplateWithDataViewPrints)
{
    const struct
    {
        const char *name;
        QString sql;
        QString database;
        // An error is compared only at its start because the database's own wording may follow, as
        // with the unknown table, and it differs between the backends.
        const char *expect; // in the PDF text, or the start of the error
        bool ok;
    } cases[] = {
        {"rows",
         QStringLiteral("SELECT Klasse AS Name, COUNT(*) AS Anzahl FROM Schueler GROUP BY Klasse "
                        "ORDER BY Klasse"),
         {},
         "5a",
         true},
        {"school database named", QStringLiteral("SELECT Name, ID AS Anzahl FROM Schueler ORDER BY Name"),
         school->conn.params().database, "Cox", true},
        {"unknown table",
         QStringLiteral("SELECT Name, 1 AS Anzahl FROM Schuelerx"),
         {},
         "Berichtsvorlage \"Sicht\": Pipeline \"Liste\" lässt sich nicht öffnen: Datensicht \"Liste\": ",
         false},
        {"unknown field",
         QStringLiteral("SELECT Name FROM Schueler"),
         {},
         "Berichtsvorlage \"Sicht\": Feld \"Anzahl\" fehlt",
         false},
        {"write",
         QStringLiteral("DELETE FROM Schueler"),
         {},
         "Berichtsvorlage \"Sicht\": Pipeline \"Liste\" lässt sich nicht öffnen: Datensicht \"Liste\": nur "
         "eine "
         "SELECT-Anweisung ist erlaubt",
         false},
        {"other database", QStringLiteral("SELECT Name, 1 AS Anzahl FROM Schueler"), QStringLiteral("andere"),
         "Berichtsvorlage \"Sicht\": Datensicht \"Liste\": die Datenbank \"andere\" ist nicht die "
         "Schuldatenbank",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report::Template tpl;
        QString error, detail;
        ASSERT_TRUE(report::readTemplate(vorlage(c.sql, c.database), tpl, &error, &detail))
            << detail.toStdString();
        ASSERT_EQ(tpl.dataViews.size(), 1);
        // The SQL must come back from the XML exactly as it was before escaping.
        EXPECT_EQ(tpl.dataViews.first().sql, c.sql);
        report::Renderer r(tpl, QStringLiteral("Sicht"));
        const bool ok = r.run();
        ASSERT_EQ(ok, c.ok) << r.errorMessage().toStdString();
        if (ok) {
            const QString text = pdfText(r.document(), dir.filePath(QStringLiteral("sicht.pdf")));
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.expect))) << text.toStdString();
            if (QLatin1String(c.name) == QLatin1String("rows")) {
                // Class and count have to stand next to each other on one line: two pupils in 5a
                // and, below, one in 6b. The \s+ allows for the blanks that pdftotext inserts to
                // keep the layout.
                EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("5a\\s+2"))))
                    << text.toStdString();
                EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("6b\\s+1"))))
                    << text.toStdString();
            }
        } else {
            EXPECT_TRUE(r.errorMessage().startsWith(QString::fromUtf8(c.expect)))
                << r.errorMessage().toStdString();
        }
    }
    // The "write" case among those above was a DELETE, and it must not have removed anyone.
    EXPECT_EQ(schuelerAnzahl(), 3);

    // without the plug-in no template reaches a database
    reports::ReportDatenPluginEntfernen();
    report::Template tpl;
    ASSERT_TRUE(report::readTemplate(vorlage(QStringLiteral("SELECT Name FROM Schueler")), tpl));
    report::Renderer r(tpl, QStringLiteral("Sicht"));
    // The template can still be read, but running it fails with a message because no connection is
    // registered for views.
    EXPECT_FALSE(r.run());
    EXPECT_EQ(r.errorMessage(), QStringLiteral("Berichtsvorlage \"Sicht\": Datensicht \"Liste\": keine "
                                               "Datenverbindung für Datensichten angemeldet"));
}

TEST_P(ReportDataViewTest, ShippedTemplateWithDataView)
{
    // The shipped template counts pupils by Geschlecht. Adam gets 4, Berg and Cox get 3, so that
    // 5a has one of each and 6b has only a 3.
    ASSERT_TRUE(school->conn.execute(QStringLiteral("UPDATE Schueler SET Geschlecht = 4 WHERE ID = 1")));
    ASSERT_TRUE(school->conn.execute(QStringLiteral("UPDATE Schueler SET Geschlecht = 3 WHERE ID <> 1")));
    const QString pfad = QStringLiteral(TESSIL_SOURCE_DIR "/reports/templates/Klassenstärken.rtm");
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The names in the list are the pipelines the program provides. An empty error text means the
    // shipped template passes the same check as any other template text.
    EXPECT_EQ(
        reports::VorlagenFehlerText(reports::VorlagenTextPruefen(text, {QStringLiteral("EigeneSchule")})),
        QString());
    report::Template tpl;
    ASSERT_TRUE(report::readTemplate(text, tpl));
    // the school's name comes from the program's pipeline beside the view
    report::CallbackPipeline schule(
        QStringLiteral("EigeneSchule"), QStringLiteral("EigeneSchule"), {QStringLiteral("Bezeichnung1")},
        [] { return 1; }, [](int, const QString &) { return QVariant(QStringLiteral("Testschule")); });
    report::Renderer r(tpl, QStringLiteral("Klassenstärken"));
    r.addPipeline(&schule);
    ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
    const QString pdf = pdfText(r.document(), dir.filePath(QStringLiteral("k.pdf")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Klassenstärken"))) << pdf.toStdString();
    // The columns are the total, those with Geschlecht 3 and those with 4. Class 5a gives 2, 1, 1,
    // and 6b gives 1, 1, 0, so a class without a 4 still prints a zero.
    EXPECT_TRUE(pdf.contains(QRegularExpression(QStringLiteral("5a\\s+2\\s+1\\s+1")))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QRegularExpression(QStringLiteral("6b\\s+1\\s+1\\s+0")))) << pdf.toStdString();
}

// Every TEST_P above runs once on SQLite and once on MariaDB, with the kind as part of the test
// name.
INSTANTIATE_TEST_SUITE_P(Kinds, ReportDataViewTest, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

// The checker works on the template text only, so this test needs neither a school nor the
// plug-in.
TEST(ReportDataViewCheck, HostileViewIsRefusedWithLineAndColumn)
{
    const QByteArray text = vorlage(QStringLiteral("SELECT 1 AS Name; DROP TABLE Schueler"));
    const QList<reports::TVorlagenFehler> fehler =
        reports::VorlagenTextPruefen(text, {QStringLiteral("Schueler")});
    ASSERT_EQ(fehler.size(), 1) << reports::VorlagenFehlerText(fehler).toStdString();
    EXPECT_EQ(fehler.first().Zeile, 3);
    EXPECT_GT(fehler.first().Spalte, 0);
    EXPECT_EQ(fehler.first().Text, QStringLiteral("Datensicht \"Liste\": nur eine Anweisung ist erlaubt"));
    // a view may not take the name of one of the program's pipelines
    const QList<reports::TVorlagenFehler> name =
        reports::VorlagenTextPruefen(vorlage(QStringLiteral("SELECT 1")), {QStringLiteral("liste")});
    // The view is called "Liste" and the program's pipeline "liste", so the comparison of the
    // names ignores case.
    ASSERT_EQ(name.size(), 1);
    EXPECT_EQ(name.first().Text,
              QStringLiteral("Die Datensicht \"Liste\" trägt den Namen einer Datenquelle des Programms."));
    // the view's name is a pipeline the body may print from; written back, the view stays as it was
    const QString sql = QStringLiteral("SELECT 1 AS Name, 2 AS Anzahl\n  FROM Schueler WHERE Name <> 'a<b'");
    report::Template tpl;
    ASSERT_TRUE(report::readTemplate(vorlage(sql, QStringLiteral("schule")), tpl));
    const QByteArray geschrieben = report::writeTemplate(tpl);
    // The written text must also pass the checker, so a template that has been saved can be opened
    // again without complaints.
    EXPECT_TRUE(reports::VorlagenTextPruefen(geschrieben, {QStringLiteral("Schueler")}).isEmpty())
        << geschrieben.toStdString();
    report::Template wieder;
    ASSERT_TRUE(report::readTemplate(geschrieben, wieder));
    ASSERT_EQ(wieder.dataViews.size(), 1);
    EXPECT_EQ(wieder.dataViews.first().name, QStringLiteral("Liste"));
    EXPECT_EQ(wieder.dataViews.first().database, QStringLiteral("schule"));
    EXPECT_EQ(wieder.dataViews.first().sql, sql);
}

} // namespace
