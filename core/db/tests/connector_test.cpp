/*
 * Checks how the connector turns a connection file or a connection string into settings and then
 * into an open database. A test writes a small text file, setConnectionFile reads it into the
 * connector's public members, and Connect uses those members to open the db::Connection that was
 * passed to the constructor. The settings can therefore be checked without a Connect, and
 * ErrorMessage is read after it. The SQLite and parsing cases run in a temporary directory, while
 * the MariaDB cases need a configured server and are skipped without one.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/providertype.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/util/secrets.h"
#include "core/util/stringcipher.h"

using namespace dbtest;
using PT = TConnectorProviderType;

namespace {

// Googletest builds a new fixture object for each test, so files and the connection state do not
// carry over from one test to the next. Within a test, conn is shared by the rows of a case table.
class ConnectorTest : public testing::Test
{
protected:
    // Writes a connection file and returns its full path. The section header is put in front here,
    // so a body holds just its key lines, each ended with CRLF. WriteOnly truncates an existing
    // file, which lets a loop use the same name for every row.
    QString writeCon(const QString &name, const QString &body)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT instead of ASSERT, because the fatal macros can be used only in functions that
        // return void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArrayLiteral("[Tessilconnection]\r\n") + body.toUtf8());
        return path;
    }
    // Creates a database with one table and one row and returns its path. An empty key gives a
    // plain file. The work is done on a local connection, so the fixture's conn is still untouched
    // when a connector gets it.
    QString makeSqlite(const QString &name, const QString &key)
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = dir.filePath(name);
        p.encryptionKey = key;
        // The file does not exist yet. Without this option a missing database is an error, as the
        // row with "nicht.da" further down expects.
        p.options.insert(QStringLiteral("create"), true);
        db::Connection c;
        EXPECT_TRUE(c.open(p)) << c.lastErrorText().toStdString();
        EXPECT_TRUE(c.execute(QStringLiteral("CREATE TABLE EigeneSchule (Schulnr VARCHAR(6))")));
        EXPECT_TRUE(c.execute(QStringLiteral("INSERT INTO EigeneSchule VALUES ('123456')")));
        return p.database;
    }

    // Declared before conn, so it is destroyed after it: the connection is gone before the
    // directory with its database file is removed.
    QTemporaryDir dir;
    db::Connection conn;
};

TEST_F(ConnectorTest, SqliteFilesOpenPlainAndEncryptedWithTheInstallationKey)
{
    // With an empty password makeSqlite would write plain files in the encrypted rows too, and the
    // cases would no longer differ.
    ASSERT_FALSE(util::DatabasePassword().isEmpty());
    const struct
    {
        // Each row needs its own name, since CREATE TABLE would fail on a file that already has
        // the table.
        const char *file;
        bool encrypted;
        // Value of the Direct entry. A plain file opens with either value; an encrypted one opens
        // only with "0", where the installation key is tried.
        const char *direct;
        bool opens;
    } cases[] = {
        {"plain.sqlite", false, "0", true},
        {"plain2.sqlite", false, "1", true},
        {"enc.sqlite", true, "0", true},
        {"enc2.sqlite", true, "1", false}, // direct: no key is tried
    };
    for (const auto &c : cases) {
        const QString db =
            makeSqlite(QString::fromLatin1(c.file), c.encrypted ? util::DatabasePassword() : QString());
        const QString con =
            writeCon(QStringLiteral("s.con"), QStringLiteral("ProviderName=sqlite\r\nDatabase=%1\r\n"
                                                             "Direct=%2\r\n")
                                                  .arg(db, QString::fromLatin1(c.direct)));
        TTessilConnector connector(&conn);
        connector.setConnectionFile(con);
        // Format and provider are known from the file alone, before Connect, and the lower-case
        // "sqlite" in the file comes out as "SQLITE".
        EXPECT_EQ(connector.DBFormat, QStringLiteral("SQLITE"));
        EXPECT_EQ(connector.DBProviderType, PT::dbpSQLite);
        EXPECT_EQ(connector.Connect(), c.opens) << c.file << ": " << connector.ErrorMessage().toStdString();
        if (c.opens) {
            EXPECT_TRUE(connector.ErrorMessage().isEmpty());
            // Reading the row that makeSqlite inserted shows that the right file was opened and
            // its content can be read, which the result of Connect alone would not show.
            EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Schulnr FROM EigeneSchule")).toString(), u"123456");
            EXPECT_EQ(GetDBFormat(&conn), QStringLiteral("SQLITE"));
        } else {
            // Read without a key, the encrypted file looks like damaged data, so the message is
            // the one for a file that is no database.
            EXPECT_TRUE(connector.ErrorMessage().contains(QStringLiteral("keine gültige SQLite-Datenbank")))
                << connector.ErrorMessage().toStdString();
        }
    }
}

TEST_F(ConnectorTest, BrokenInputGivesAClearGermanMessageAndNoCrash)
{
    // A file that exists but does not begin with the SQLite header. It is closed before use so
    // that its bytes are on disk when the connector opens it.
    QFile junk(dir.filePath("kaputt.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, '\x5a'));
    junk.close();
    const QString missingCon = dir.filePath("fehlt.con");
    // The writeCon calls run while the table is built, before the loop, so these files need
    // different names. An unreadable file leaves the database name empty in the message; an
    // unknown provider still shows the name from the file.
    const struct
    {
        QString con;
        // Either the full message, with %1 for the path of the connection file, or just a fragment
        // of it.
        const char *expected;
    } cases[] = {
        {missingCon,
         "Die Verbindungsdatei \"%1\" enthält falsche Angaben oder die Datenbank \"\" existiert nicht"},
        {writeCon("o.con", "ProviderName=ORACLE\r\nServer=db\r\nDatabase=schule\r\n"),
         "Die Verbindungsdatei \"%1\" enthält falsche Angaben oder die Datenbank \"schule\" existiert nicht"},
        {writeCon("u.con", "ProviderName=DBASE\r\nDatabase=x\r\n"),
         "Die Verbindungsdatei \"%1\" enthält falsche Angaben oder die Datenbank \"x\" existiert nicht"},
        {writeCon("k.con", "ProviderName=SQLITE\r\nDatabase=" + dir.filePath("kaputt.sqlite") + "\r\n"),
         "keine gültige SQLite-Datenbank"},
        {writeCon("m.con", "ProviderName=SQLITE\r\nDatabase=" + dir.filePath("nicht.da") + "\r\n"),
         "existiert nicht"},
    };
    for (const auto &c : cases) {
        TTessilConnector connector(&conn);
        connector.setConnectionFile(c.con);
        EXPECT_FALSE(connector.Connect()) << c.con.toStdString();
        // A failed Connect must leave the shared connection closed, which also gives the next row
        // a clean start.
        EXPECT_FALSE(conn.isOpen());
        // Fragments have no %1; arg returns such text unchanged and Qt merely prints a warning.
        const QString expected = QString::fromUtf8(c.expected).arg(c.con);
        EXPECT_TRUE(connector.ErrorMessage() == expected || connector.ErrorMessage().contains(expected))
            << connector.ErrorMessage().toStdString();
    }
    // Reading a missing file does not fail by itself; it leaves the provider undefined, and the
    // error comes with Connect.
    TTessilConnector missing(&conn);
    missing.setConnectionFile(missingCon);
    EXPECT_EQ(missing.DBProviderType, PT::dbpUndefined);
}

TEST_F(ConnectorTest, CreateConnectionfileRoundTripsAndKeepsOtherKeys)
{
    // The file exists already and has proxy entries and an unknown key. CreateConnectionfile has
    // to add its own entries without dropping these.
    const QString con =
        writeCon(QStringLiteral("schule.con"), QStringLiteral("ProxyServer=proxy.schule\r\n"
                                                              "ProxyPort=3128\r\nEigenerSchluessel=x\r\n"));
    // The password has a quote, a backslash and an umlaut, characters that escaping or a wrong
    // encoding would change on the way through the file.
    ASSERT_TRUE(TTessilConnector::CreateConnectionfile(
        con, QStringLiteral("db.schule"), QStringLiteral("schule"), QStringLiteral("tessil"),
        QStringLiteral("Geh'eim\\Ä"), QStringLiteral("ovrak.schule:8443"), 3306));
    QFile f(con);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Looks just for the part before the backslash, because an escaped backslash or umlaut would
    // hide a readable password from a search for the whole text.
    EXPECT_FALSE(text.contains(QStringLiteral("Geh'eim"))) << "password stored in clear text";
    EXPECT_TRUE(text.contains(QStringLiteral("EigenerSchluessel=x")));

    QStringList proxy;
    TTessilConnector connector(&conn);
    // Must be set before setConnectionFile: the proxy data is handed over while the file is read,
    // and this test makes no Connect.
    connector.onProxyData = [&](const QString &host, const QString &user, int port, const QString &) {
        proxy << host << user << QString::number(port);
    };
    connector.setConnectionFile(con);
    EXPECT_EQ(connector.DBProviderType, PT::dbpMySQL);
    EXPECT_EQ(TTessilConnector::GetDBProviderFromCON(con), QStringLiteral("MYSQL"));
    // Neither the provider nor this flag was passed to CreateConnectionfile; it writes a direct
    // MySQL connection by itself.
    EXPECT_TRUE(connector.Direct);
    EXPECT_EQ(connector.DBPassword, QStringLiteral("Geh'eim\\Ä"));
    EXPECT_EQ(connector.Server, QStringLiteral("db.schule"));
    EXPECT_EQ(connector.Port, 3306);
    EXPECT_EQ(connector.DBUsername, QStringLiteral("tessil"));
    EXPECT_EQ(connector.DBSchema, QStringLiteral("schule"));
    EXPECT_EQ(connector.OvrakServer, QStringLiteral("ovrak.schule:8443"));
    // The user is empty because the file names a proxy server and port but no proxy user.
    EXPECT_EQ(proxy, (QStringList{"proxy.schule", "", "3128"}));
    EXPECT_EQ(connector.DBFileInfo(), QStringLiteral("[direct] db.schule:3306\\schule"));
}

TEST_F(ConnectorTest, FileInfoNamesAndAccessPasswords)
{
    // Each row gives the two texts made from one file. Port 0 is left out ("db\schule"), and a
    // missing database keeps the backslash in the file info but drops the angle brackets in the
    // list name. The direct mark is not shown for MSACCESS, and "ja" does not count as a set
    // Direct.
    const struct
    {
        const char *body;
        const char *fileInfo;
        const char *listName;
    } cases[] = {
        {"ProviderName=mysql\r\nServer=db\r\nPort=3306\r\nDatabase=schule\r\nDirect=1\r\n",
         "[direct] db:3306\\schule", "db <schule>"},
        {"ProviderName=MYSQL\r\nServer=db\r\nPort=0\r\nDatabase=schule\r\n", "db\\schule", "db <schule>"},
        {"ProviderName=MYSQL\r\nServer=db\r\n", "db\\", "db"},
        {"ProviderName=SQLITE\r\nDatabase=/d/s.sqlite\r\nDirect=1\r\n", "[direct] /d/s.sqlite",
         "/d/s.sqlite"},
        {"ProviderName=MSACCESS\r\nDatabase=/d/S.ACCDB\r\nDirect=1\r\n", "/d/S.ACCDB", "/d/S.ACCDB"},
        {"ProviderName=MYSQL\r\nServer=db\r\nDirect=ja\r\n", "db\\", "db"},
    };
    for (const auto &c : cases) {
        const QString con = writeCon(QStringLiteral("f.con"), QString::fromLatin1(c.body));
        TTessilConnector connector(&conn);
        connector.setConnectionFile(con);
        EXPECT_EQ(connector.DBFileInfo(), QString::fromLatin1(c.fileInfo)) << c.body;
        EXPECT_EQ(TTessilConnector::GetDBFileNameFromCON(con), QString::fromLatin1(c.listName)) << c.body;
    }
    // The file extension decides between the two passwords, regardless of case. A name without an
    // extension is treated like an .mdb file.
    const struct
    {
        const char *database;
        bool accdb;
    } access[] = {{"/d/Schule.ACCDB", true}, {"/d/schule.mdb", false}, {"/d/schule", false}};
    for (const auto &a : access) {
        TTessilConnector connector(&conn);
        connector.setConnectionFile(writeCon(
            QStringLiteral("a.con"),
            QStringLiteral("ProviderName=MSACCESS\r\nDatabase=%1\r\n").arg(QString::fromLatin1(a.database))));
        // The file names no user, so this is the connector's own value for Access.
        EXPECT_EQ(connector.DBUsername, QStringLiteral("Administrator"));
        EXPECT_EQ(connector.DBPassword, a.accdb ? util::DatabasePassword() : util::MdbPassword())
            << a.database;
    }
}

TEST_F(ConnectorTest, ConnectStringGetsUnicodeAndLoginEntriesOnce)
{
    // The unicode entry is recognised in any case and kept as written, so just the login entry is
    // added.
    EXPECT_EQ(TTessilConnector::AdjustConnectString(QStringLiteral("Provider Name=MySQL;use unicode=TRUE"),
                                                    PT::dbpMySQL),
              QStringLiteral("Provider Name=MySQL;use unicode=TRUE;Login Prompt=False"));
    EXPECT_EQ(TTessilConnector::AdjustConnectString(QStringLiteral("Provider Name=SQLite"), PT::dbpSQLite),
              QStringLiteral("Provider Name=SQLite;Use Unicode=True;Login Prompt=False"));
    // SQL Server gets neither entry; the string comes back unchanged.
    EXPECT_EQ(TTessilConnector::AdjustConnectString(QStringLiteral("Provider Name=SQL Server"), PT::dbpMSSQL),
              QStringLiteral("Provider Name=SQL Server"));

    TTessilConnector connector(&conn);
    // A connection string fills the same members as a file: "Data Source" becomes Server, and the
    // provider name may be in lower case.
    connector.setConnectionString(
        QStringLiteral("Provider Name=mysql;Data Source=db;Port=3307;Database=schule;User ID=u;Password=p"));
    EXPECT_EQ(connector.DBProviderType, PT::dbpMySQL);
    EXPECT_EQ(connector.DBFormat, QStringLiteral("MYSQL"));
    EXPECT_EQ(connector.Server, QStringLiteral("db"));
    EXPECT_EQ(connector.Port, 3307);
    EXPECT_EQ(connector.DBPassword, QStringLiteral("p"));
}

// MariaDB through a connection file written by CreateConnectionfile.
TEST(ConnectorMariaDb, ConnectionFileOpensAndWrongDataFailsWithTheFileMessage)
{
    // Without a server the test counts as skipped, not as failed.
    if (!mariaDbConfigured())
        GTEST_SKIP() << "MariaDB test server not configured: run through ./test.sh";
    QTemporaryDir dir;
    const db::ConnectionParams p = mariaDbParams(qEnvironmentVariable("TESSIL_MARIADB_DATABASE"));
    const struct
    {
        // Also chooses the server: a name that begins with "localhost" replaces the configured
        // host.
        const char *name;
        QString password;
        // Port 1 stands for a server that does not answer.
        int port;
        bool opens;
    } cases[] = {
        {"gut.con", p.password, p.port, true},
        {"localhost.con", p.password, p.port, true}, // "localhost" with a port goes to that port
        {"falsch.con", QStringLiteral("falsches Kennwort"), p.port, false},
        {"unerreichbar.con", p.password, 1, false},
    };
    for (const auto &c : cases) {
        const QString con = dir.filePath(QString::fromLatin1(c.name));
        const QString server =
            QString::fromLatin1(c.name).startsWith(u"localhost") ? QStringLiteral("localhost") : p.server;
        ASSERT_TRUE(TTessilConnector::CreateConnectionfile(con, server, p.database, p.user, c.password,
                                                           QStringLiteral("localhost"), c.port));
        // A new connection for each row, so a failing row cannot pass on a session opened by the
        // row before.
        db::Connection conn;
        TTessilConnector connector(&conn);
        connector.setConnectionFile(con);
        // The driver's text is printed because ErrorMessage does not tell a wrong password from an
        // unreachable server.
        EXPECT_EQ(connector.Connect(), c.opens) << c.name << connector.DriverErrorMessage().toStdString();
        if (c.opens) {
            EXPECT_EQ(GetDBFormat(&conn), QStringLiteral("MYSQL"));
            EXPECT_EQ(conn.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        } else {
            // Both failures give the same message about the file, without the driver's reason.
            EXPECT_EQ(connector.ErrorMessage(),
                      QStringLiteral(
                          "Die Verbindungsdatei \"%1\" enthält falsche Angaben oder die Datenbank \"%2\" "
                          "existiert nicht")
                          .arg(con, p.database));
            // The message must not show the password. This needs a test account with a password,
            // since contains is true for an empty text.
            EXPECT_FALSE(connector.ErrorMessage().contains(c.password));
        }
    }
}

} // namespace
