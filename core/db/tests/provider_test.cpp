/*
 * Tests the data provider: how it names the kind of a connection, rewrites student and teacher
 * list statements per database, runs statements inside transactions, logs SQL errors and sets
 * query parameters. Each fixture test gets its own provider, built after a recording server client
 * has been installed, and shares it through the global dmProvider. Tests that need real data call
 * openSqlite() first, which creates a database file and connects the provider to it through a
 * connection file. The others work on a bare provider or on the free helper functions.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/memtable.h"
#include "core/db/provider.h"
#include "core/db/providertype.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/util/inifile.h"

using namespace dbtest;

namespace {

// Records calls as text instead of contacting a server. The provider receives its client from a
// factory, so a test holds no pointer to the instance and reads the shared list instead.
struct FakeServerClient : ProviderServerClient
{
    // Static, so the entries outlive every instance and would carry over from test to test if
    // SetUp() did not clear them.
    static inline QStringList calls;
    void setServer(const QString &url) override { calls << QStringLiteral("server=") + url; }
    void setSchema(const QString &schema) override { calls << QStringLiteral("schema=") + schema; }
    void setProxyData(const QString &host, const QString &, int port, const QString &) override
    {
        // Only host and port are kept, for example "proxy=host:8080"; the two unnamed string
        // arguments are dropped.
        calls << QStringLiteral("proxy=%1:%2").arg(host).arg(port);
    }
};

class ProviderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FakeServerClient::calls.clear();
        // The factory is set before the provider is created, so the provider gets the fake no
        // matter when it first asks for a client.
        TdmProvider::setServerClientFactory([] { return std::make_unique<FakeServerClient>(); });
        createDmProvider();
    }
    void TearDown() override
    {
        // The provider goes first, while the fake factory is still in place. The factory is static
        // and would otherwise stay set for later tests.
        destroyDmProvider();
        TdmProvider::setServerClientFactory({});
    }
    // Opens conTessil on a new SQLite file through a connection file.
    void openSqlite()
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = dir.filePath(QStringLiteral("schule.sqlite"));
        // The temporary directory starts out empty, so this open has to create the database file.
        p.options.insert(QStringLiteral("create"), true);
        {
            // The inner block ends this connection's lifetime before the connector opens the same
            // file below.
            db::Connection c;
            ASSERT_TRUE(c.open(p));
            ASSERT_TRUE(c.execute(QStringLiteral(
                "CREATE TABLE Schueler (ID INTEGER PRIMARY KEY, Name VARCHAR(40), Vorname VARCHAR(40), "
                "Geburtsdatum DATE)")));
        }
        // Writes a connection file with empty values; the two entries that matter here are then
        // set through the ini file.
        TTessilConnector::CreateConnectionfile(dir.filePath(QStringLiteral("s.con")), {}, {}, {}, {}, {}, 0);
        util::IniFile ini(dir.filePath(QStringLiteral("s.con")));
        ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("ProviderName"),
                        QStringLiteral("SQLITE"));
        ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("Database"), p.database);
        // The connector is given only a path, so the entries must be on disk before Connect() is
        // called.
        ASSERT_TRUE(ini.save());
        dmProvider->TessilConnector()->setConnectionFile(dir.filePath(QStringLiteral("s.con")));
        ASSERT_TRUE(dmProvider->TessilConnector()->Connect())
            << dmProvider->TessilConnector()->ErrorMessage().toStdString();
    }
    int count(db::Connection &c, const QString &table)
    {
        // The table name goes into the statement unquoted, so pass plain identifiers only.
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    // gtest builds a new fixture object per test and destroys it after TearDown(), so the files
    // last longer than the provider that has them open.
    QTemporaryDir dir;
};

TEST_F(ProviderTest, DatabaseKindOfAConnection)
{
    db::Connection none;
    // A connection that was never opened has no format text, yet its provider type is still
    // Access, the fallback value.
    EXPECT_EQ(GetDBFormat(&none), QString());
    EXPECT_EQ(GetDBProviderType(&none), dbpAccess);
    db::ConnectionParams odbc;
    odbc.kind = db::DriverKind::ODBC;
    none.open(odbc); // fails, but keeps the parameters
    EXPECT_EQ(GetDBFormat(&none), QString());
    EXPECT_EQ(GetDBProviderType(&none), dbpAccess);
    // Access is also the result for an empty or unknown format. The last row shows that matching
    // is case-sensitive: "MYSQL" gives dbpMySQL, but "mysql" falls back to Access.
    const struct
    {
        const char *format;
        TDBProviderType type;
    } cases[] = {{"MSACCESS", dbpAccess}, {"MSACCESSODBC", dbpAccess}, {"", dbpAccess},
                 {"SQLITE", dbpSQLite},   {"MSSQL", dbpMSSQL},         {"FIREBIRD", dbpFirebird},
                 {"ORACLE", dbpOracle},   {"MYSQL", dbpMySQL},         {"POSTGRESQL", dbpPostgreSQL},
                 {"mysql", dbpAccess}};
    for (const auto &c : cases)
        EXPECT_EQ(DBFormatToProviderType(QString::fromLatin1(c.format)), c.type) << c.format;

    openSqlite();
    EXPECT_EQ(GetDBFormat(&dmProvider->conTessil), QStringLiteral("SQLITE"));
    EXPECT_EQ(GetDBProviderType(&dmProvider->conTessil), dbpSQLite);
    // the server client learnt the schema after the connect
    EXPECT_TRUE(FakeServerClient::calls.contains(QStringLiteral("schema=") + dir.filePath("schule.sqlite")));
}

TEST_F(ProviderTest, StudentListOnServerKindsGetsTheCollationOnceAfterEachNameColumn)
{
    // Setting the type by hand is enough, because only the statement text and the field list are
    // checked and no MySQL server is needed.
    dmProvider->TessilConnector()->DBProviderType = TConnectorProviderType::dbpMySQL;
    // Without ORDER BY the statement stays as it is and no birthday fields are added. With it, the
    // sort list is joined again without blanks after the commas, and Name and Vorname get the
    // collation while Klasse does not. A collation already present is not doubled, and its
    // spelling is made uniform.
    const struct
    {
        const char *in;
        const char *out;
        bool fields;
    } cases[] = {
        {"SELECT Schueler.* FROM Schueler", "SELECT Schueler.* FROM Schueler", false},
        {"SELECT Schueler.* FROM Schueler ORDER BY Klassen.Klasse, Schueler.Name,  Schueler.Vorname",
         "SELECT Schueler.* FROM Schueler ORDER BY Klassen.Klasse,Schueler.Name COLLATE "
         "utf8mb4_general_ci,Schueler.Vorname COLLATE utf8mb4_general_ci",
         true},
        {"SELECT * FROM Schueler order by Schueler.Name COLLATE utf8mb4_general_ci, Schueler.Vorname collate "
         "UTF8MB4_GENERAL_CI",
         "SELECT * FROM Schueler order by Schueler.Name COLLATE utf8mb4_general_ci,Schueler.Vorname COLLATE "
         "utf8mb4_general_ci",
         true},
    };
    for (const auto &c : cases) {
        // A new table for each case, so fields added by one case cannot satisfy the check of the
        // next.
        db::MemTable ds;
        EXPECT_EQ(
            dmProvider->AbfrageAnProvIDerAnpassen(QString::fromLatin1(c.in), QStringLiteral("Schueler"), &ds),
            QString::fromLatin1(c.out));
        EXPECT_EQ(ds.findField(QStringLiteral("Geburtstag")) != nullptr, c.fields) << c.in;
        if (c.fields) {
            EXPECT_EQ(ds.findField(QStringLiteral("Geburtsmonat"))->dataType(), db::FieldType::Integer);
        }
    }
}

TEST_F(ProviderTest, StudentListOnSqliteProbesTheBirthdayTypes)
{
    openSqlite();
    const QString sql =
        QStringLiteral("SELECT Schueler.*, MONTH(Schueler.Geburtsdatum) as Geburtsmonat, "
                       "DAY(Schueler.Geburtsdatum) as Geburtstag FROM Schueler ORDER BY Schueler.Name");
    // The order matters: the first pass needs the empty table, and the row inserted in the second
    // pass stays.
    for (const bool withStudent : {false, true}) {
        if (withStudent) {
            ASSERT_TRUE(dmProvider->conTessil.execute(
                QStringLiteral("INSERT INTO Schueler VALUES (1, 'Ölmann', 'Ärne', '2011-03-09')")));
        }
        db::Query q(&dmProvider->conTessil);
        // Geburtstag starts with a wrong type and Geburtsmonat is missing, so the adjustment has
        // to replace one field and add the other.
        q.addField(QStringLiteral("Geburtstag"), db::FieldType::String, 10);
        const QString adjusted = dmProvider->AbfrageAnProvIDerAnpassen(sql, QStringLiteral("Schueler"), &q);
        // SQLite has no MONTH function, so the call must be gone from the statement.
        EXPECT_FALSE(adjusted.contains(QStringLiteral("MONTH(")));
        EXPECT_TRUE(adjusted.contains(QStringLiteral("cast( strftime( '%m', Geburtsdatum) as integer)")));
        EXPECT_TRUE(adjusted.endsWith(QStringLiteral("ORDER BY Schueler.Name")));
        // With no row to probe, the expected type is WideMemo; once a student exists, it is
        // Integer.
        const db::FieldType expected = withStudent ? db::FieldType::Integer : db::FieldType::WideMemo;
        EXPECT_EQ(q.findField(QStringLiteral("Geburtstag"))->dataType(), expected);
        EXPECT_EQ(q.findField(QStringLiteral("Geburtsmonat"))->dataType(), expected);
        if (withStudent) {
            q.clearFields();
            q.setSql(adjusted);
            ASSERT_TRUE(q.open()) << q.lastError().toStdString();
            // For 2011-03-09, strftime yields the text "03", which the cast turns into 3; the day
            // "09" becomes 9 in the same way.
            EXPECT_EQ(q.fieldByName(QStringLiteral("Geburtsmonat"))->asInteger(), 3);
            EXPECT_EQ(q.fieldByName(QStringLiteral("Geburtstag"))->asInteger(), 9);
        }
    }
    // teachers: statement unchanged, only the name field adjusted
    db::MemTable t;
    t.addField(QStringLiteral("NachVorname"), db::FieldType::String, 40);
    // This field is the control: its label must come through the adjustment unchanged.
    t.addField(QStringLiteral("Kuerzel"), db::FieldType::String, 10)
        ->setDisplayLabel(QStringLiteral("Kürzel"));
    const QString teacherSql = QStringLiteral("SELECT * FROM K_Lehrer ORDER BY Nachname, Vorname");
    EXPECT_EQ(dmProvider->AbfrageAnProvIDerAnpassen(teacherSql, QStringLiteral("K_Lehrer"), &t), teacherSql);
    EXPECT_EQ(t.findField(QStringLiteral("NachVorname"))->dataType(), db::FieldType::WideMemo);
    EXPECT_EQ(t.findField(QStringLiteral("Kuerzel"))->displayLabel(), QStringLiteral("Kürzel"));
}

TEST_F(ProviderTest, TransactionsActOnTheGivenConnectionAndFailuresAreLogged)
{
    openSqlite();
    db::Connection &tessil = dmProvider->conTessil;
    // A second, separate database shows that the transaction calls act on the connection passed in
    // and leave conTessil alone.
    TestDatabase other(Backend::SQLite);
    QString reason;
    ASSERT_TRUE(other.open(&reason));
    ASSERT_TRUE(other.conn.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY)")));

    ASSERT_TRUE(dmProvider->StArtTransaction(true, &other.conn));
    EXPECT_TRUE(other.conn.inTransaction());
    EXPECT_FALSE(tessil.inTransaction());
    ASSERT_TRUE(other.conn.execute(QStringLiteral("INSERT INTO T VALUES (1)")));
    ASSERT_TRUE(dmProvider->RollbackTransaction(&other.conn));
    // Zero rows prove that the insert really ran inside the transaction that was rolled back.
    EXPECT_EQ(count(other.conn, QStringLiteral("T")), 0);

    // a transaction already open is committed first
    ASSERT_TRUE(tessil.begin());
    ASSERT_TRUE(tessil.execute(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (1, 'A')")));
    EXPECT_TRUE(dmProvider->SafeSQL_Execute(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (2, 'B')"),
                                            true, true));
    EXPECT_FALSE(tessil.inTransaction());
    // Row 1 came from the transaction opened by hand. Had that been rolled back instead of
    // committed, the count would be 1.
    EXPECT_EQ(count(tessil, QStringLiteral("Schueler")), 2);
    EXPECT_TRUE(dmProvider->LastSQLError.isEmpty());

    // a failing statement rolls its own transaction back and is logged, one line each
    EXPECT_FALSE(
        dmProvider->SafeSQL_Execute(QStringLiteral("INSERT INTO Schueler (ID) VALUES (1)"), true, true));
    // ID 1 already exists, so the insert breaks the primary key and the call must not leave its
    // transaction open.
    EXPECT_FALSE(tessil.inTransaction());
    EXPECT_FALSE(
        dmProvider->SafeSQL_Open(dmProvider->GetDataset().get(), QStringLiteral("SELECT * FROM Fehlt")));
    const QStringList lines = dmProvider->LastSQLError.split(QStringLiteral("\r\n"));
    // Exactly two parts means the separator stands between entries and not after the last one. The
    // assertion also guards the indexing below.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Error in TdmProvider.SafeSQL_Execute")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Error in SafeSQL_Open")));
    dmProvider->ClearSQLErrors();
    EXPECT_TRUE(dmProvider->LastSQLError.isEmpty());

    auto q = dmProvider->GetDataset(QStringLiteral("SELECT Name FROM Schueler ORDER BY ID"));
    ASSERT_TRUE(q->isActive());
    // Still two rows, so the rejected insert left nothing behind.
    EXPECT_EQ(q->recordCount(), 2);
}

// AppendWithSeparator puts the separator between items, so an empty list gets none in front.
// AppendItemWithChar takes the item first and puts the character after it: "a,b" plus "c" and ';'
// gives "a,bc;".
TEST(ProviderHelpers, ListAppends)
{
    QString list;
    AppendWithSeparator(list, u',', QStringLiteral("a"));
    AppendWithSeparator(list, u',', QStringLiteral("b"));
    EXPECT_EQ(list, QStringLiteral("a,b"));
    AppendItemWithChar(QStringLiteral("c"), list, u';');
    EXPECT_EQ(list, QStringLiteral("a,bc;"));
}

TEST_F(ProviderTest, QueryParamSetsAParameterByPositionBeforeReloading)
{
    openSqlite();
    ASSERT_TRUE(dmProvider->conTessil.execute(QStringLiteral(
        "INSERT INTO Schueler (ID, Name, Vorname) VALUES (1, 'Adler', 'Anna'), (2, 'Berg', 'Ben')")));
    // No value is ever set for :Vorname, so the ID alone decides which row is found.
    auto q = dmProvider->GetDataset(
        QStringLiteral("SELECT Name FROM Schueler WHERE ID = :ID OR Vorname = :Vorname ORDER BY ID"));
    TQueryParam id = QueryParam(q.get(), 0);
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(id.Name().toLower(), QStringLiteral("id"));
    EXPECT_EQ(QueryParam(q.get(), 1).Name().toLower(), QStringLiteral("vorname"));
    // Two parameters make 0 and 1 the valid positions; -1 and 2 lie just outside either end.
    for (int bad : {-1, 2})
        EXPECT_FALSE(QueryParam(q.get(), bad).isValid()) << bad;
    EXPECT_FALSE(QueryParam(nullptr, 0).isValid());
    QueryParam(q.get(), 5).setValue(1); // an invalid parameter takes no value

    // Two different students, set through the same parameter object, show that it stays usable
    // after a reload and that each reload runs with the new value: 2 finds Berg, then 1 finds
    // Adler.
    for (int student : {2, 1}) {
        id.setValue(student);
        EXPECT_EQ(id.Value().toInt(), student);
        QueryNeuLaden(q.get());
        ASSERT_EQ(q->recordCount(), 1);
        EXPECT_EQ(q->fieldByName(QStringLiteral("Name"))->asString(),
                  student == 1 ? QStringLiteral("Adler") : QStringLiteral("Berg"));
    }
}

} // namespace
