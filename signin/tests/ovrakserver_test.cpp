// The upload client against ovrak-server over HTTPS on loopback: an SQLite school file imported
// into a new schema, broken files refused with their log, root only; and the answers of the
// restore path the real server does not give, from a canned server.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/cannedserver.h"
#include "server/testsupport/demotemplate.h"
#include "server/testsupport/testsupport.h"
#include "signin/ovrakserver.h"

namespace {

// The tables compared before and after the import. Both sides go through rowCounts(), so a table
// added here is checked on both.
const QStringList kCountedTables = {QStringLiteral("Schueler"),
                                    QStringLiteral("Klassen"),
                                    QStringLiteral("K_Lehrer"),
                                    QStringLiteral("SchuelerLernabschnittsdaten"),
                                    QStringLiteral("SchuelerLeistungsdaten"),
                                    QStringLiteral("Credentials")};

// Counts by table name, so two databases compare with a single ==. The name is pasted into the SQL
// because an identifier cannot be a bound value; it comes from the constant list above.
QMap<QString, int> rowCounts(db::Connection &c)
{
    QMap<QString, int> counts;
    for (const QString &table : kCountedTables)
        counts[table] = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    return counts;
}

// Gives each test its own running server and the names of a schema that does not exist yet. The
// tests act through the HTTPS client and then look into the server's registry and databases
// directly, as it runs in the same process.
class OvrakServerUpload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a MariaDB at hand the server keeps its schemas there, otherwise it runs without
        // such an account and creates SQLite schemas. The tests are the same for both.
        if (maria.available())
            server = std::make_unique<test::TestServer>(maria.account());
        else
            server = std::make_unique<test::TestServer>();
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        // On MariaDB the name is derived from the test schema's own: a name "x" gives the target
        // "x_imp" and, below, the user "x_imp_u". Without MariaDB they are "importiert" and
        // "importiert_u".
        target = maria.available() ? maria.name() + QStringLiteral("_imp") : QStringLiteral("importiert");
        if (maria.available())
            maria.dropLater(target);
        dbUser = target + QStringLiteral("_u");
    }

    void TearDown() override
    {
        // Also the schema's accounts, which outlive a dropped database on the MariaDB server.
        ovrak::SchemaEntry entry;
        // TearDown also runs when SetUp failed, hence the check of the pointer. After the tests of
        // refused uploads the registry has no entry and nothing is dropped.
        if (server && server->server().registry().find(target, &entry))
            server->server().databases().drop(entry);
    }

    // A client for this run's port, root unless another user is named.
    std::unique_ptr<TOvrakServer> client(const QString &password,
                                         const QString &user = QStringLiteral("root"))
    {
        auto c = std::make_unique<TOvrakServer>(QStringLiteral("127.0.0.1:%1").arg(server->server().port()),
                                                password, user);
        // The server's own certificate has to be made known to the client before its first
        // request. This is an EXPECT because the ASSERT macros return void and do not compile in a
        // function with a result.
        EXPECT_TRUE(c->AddTrustedCaFile(server->server().certificateFile()));
        return c;
    }

    bool exists(const QString &name) { return server->server().registry().find(name); }

    // Declared before the server that uses its account, so it is destroyed after it.
    test::MariaDbTestSchema maria;
    std::unique_ptr<test::TestServer> server;
    QString target;
    QString dbUser;
    QTemporaryDir dir;
};

// Counts the rows of a generated school file, uploads it and counts again in the new schema. The
// later steps build on that schema: a second import under its name is refused, a restore into it
// succeeds.
TEST_F(OvrakServerUpload, DemoSchoolFileBecomesANewSchemaWithTheSameRows)
{
    const QString file = dir.filePath(QStringLiteral("demo.sqlite"));
    QMap<QString, int> expected;
    {
        // The inner block ends this connection before the client reads the file for the upload.
        db::Connection c;
        QString error;
        ASSERT_TRUE(test::createSqliteSchool(c, file, &error)) << error.toStdString();
        ovrak::DemoOptions options;
        options.students = 40;
        ASSERT_TRUE(::test::writeDemoSchool(c, options, ::test::demoAccounts(), &error))
            << error.toStdString();
        expected = rowCounts(c);
    }
    // Without this, an empty source would match an empty import and the comparison would prove
    // nothing.
    ASSERT_GT(expected.value(QStringLiteral("Schueler")), 0);

    auto upload = client(server->rootPassword());
    EXPECT_EQ(upload->BaseUrl(), QStringLiteral("https://127.0.0.1:%1").arg(server->server().port()));
    ASSERT_TRUE(upload->MigrateDB(file, {}, QStringLiteral("Schul-Kennwort-42!"), dbUser, target))
        << upload->StatusCode() << " " << upload->LogString().toStdString();
    EXPECT_EQ(upload->StatusCode(), 200);
    // The leading line break shows that the closing message starts a line of its own and is not
    // the first one.
    EXPECT_TRUE(upload->LogString().contains(QStringLiteral("\r\nDer Import ist abgeschlossen.")))
        << upload->LogString().toStdString();
    EXPECT_TRUE(
        upload->LogString().startsWith(QStringLiteral("Das Schema \"%1\" wurde angelegt.\r\n").arg(target)))
        << upload->LogString().toStdString();

    ovrak::SchemaEntry entry;
    ASSERT_TRUE(server->server().registry().find(target, &entry));
    // The new schema is stored the way SetUp chose for the server.
    EXPECT_EQ(entry.kind, maria.available() ? ovrak::SchemaKind::MariaDB : ovrak::SchemaKind::SQLite);
    db::Connection c;
    ASSERT_TRUE(server->server().databases().open(entry, c));
    EXPECT_EQ(rowCounts(c), expected);

    // The same name again: refused, the schema stays as it is.
    EXPECT_FALSE(
        upload->MigrateDB(file, {}, QStringLiteral("Schul-Kennwort-42!"), QStringLiteral("andere"), target));
    // The call differs from the first one in the database user, yet the target is already taken,
    // and that gives the 409.
    EXPECT_EQ(upload->StatusCode(), 409);
    EXPECT_EQ(rowCounts(c), expected);

    // Restore into the schema it made, as root.
    ASSERT_TRUE(upload->RestoreFromSQlite(file, target)) << upload->LogString().toStdString();
    EXPECT_EQ(upload->StatusCode(), 200);
    // After a successful restore the log is empty, unlike after a successful import, which keeps
    // its lines.
    EXPECT_TRUE(upload->LogString().isEmpty());
}

TEST_F(OvrakServerUpload, BrokenFilesAreRefusedWithTheirLogAndLeaveNoSchema)
{
    struct Case
    {
        const char *file;
        int status;
        const char *logPart;
    };
    // All three files get the same content, so the different answers come from the name: .MDB,
    // also in capitals, is treated as Access, while a name without an ending is treated like
    // .sqlite.
    const Case cases[] = {
        {"alt.MDB", 422, "Die Access-Datei kann nicht gelesen werden"},
        {"kaputt.sqlite", 400, "keine lesbare SQLite-Datenbank"},
        {"ohne_endung", 400, "keine lesbare SQLite-Datenbank"},
    };
    auto upload = client(server->rootPassword());
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        const QString path = dir.filePath(QString::fromLatin1(k.file));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An SQLite database begins with a fixed header text, which a run of x cannot supply.
        f.write(QByteArray(8192, 'x'));
        f.close();
        EXPECT_FALSE(upload->MigrateDB(path, QStringLiteral("quelle"), QStringLiteral("Schul-Kennwort-42!"),
                                       dbUser, target));
        EXPECT_EQ(upload->StatusCode(), k.status);
        EXPECT_TRUE(upload->LogString().contains(QString::fromLatin1(k.logPart)))
            << upload->LogString().toStdString();
        // The log tells that the schema was created first and then taken away. The next round
        // depends on it: a leftover target would be answered as a name already in use.
        EXPECT_TRUE(upload->LogString().contains(QStringLiteral("wurde wieder entfernt")))
            << upload->LogString().toStdString();
        EXPECT_FALSE(exists(target));
    }
}

TEST_F(OvrakServerUpload, OnlyRootMayCreateAndAMissingFileSendsNothing)
{
    // Small enough to be sent whole before the server refuses it unread.
    const QString file = dir.filePath(QStringLiteral("klein.sqlite"));
    {
        // Leaving the block closes the file, so its bytes are written before the client opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }
    auto wrong = client(QStringLiteral("falsch"));
    EXPECT_FALSE(wrong->MigrateDB(file, {}, QStringLiteral("Schul-Kennwort-42!"), dbUser, target));
    EXPECT_EQ(wrong->StatusCode(), 401);
    // The right password under another user name is refused with the same status as a wrong
    // password for root.
    auto notRoot = client(server->rootPassword(), QStringLiteral("admin"));
    EXPECT_FALSE(notRoot->MigrateDB(file, {}, QStringLiteral("Schul-Kennwort-42!"), dbUser, target));
    EXPECT_EQ(notRoot->StatusCode(), 401);
    EXPECT_FALSE(exists(target));

    auto upload = client(server->rootPassword());
    EXPECT_FALSE(upload->MigrateDB(dir.filePath(QStringLiteral("fehlt.sqlite")), {},
                                   QStringLiteral("Schul-Kennwort-42!"), dbUser, target));
    // No request was sent, so there is no HTTP status; the log text comes from the client itself.
    EXPECT_EQ(upload->StatusCode(), 0);
    EXPECT_TRUE(upload->LogString().contains(QStringLiteral("kann nicht geöffnet werden")));
    EXPECT_FALSE(exists(target));
}

// Answers of the restore path: "success" as Boolean or text, a failure with its log (also under
// another status), other statuses and bodies that are no JSON keep the raw body.
TEST(OvrakServerRestore, AnswersAreReadAsTheServerMeansThem)
{
    test::CannedServer canned;
    ASSERT_TRUE(canned.start());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sicherung.sqlite"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }
    struct Case
    {
        int status;
        std::string body;
        bool ok;
        QString log;
    };
    // Two details are easy to miss: a log sent along with success is dropped, and a 400 whose log
    // is empty falls back to the raw body, whereas a 200 with "success" false and no log gives an
    // empty text.
    const Case cases[] = {
        {200, R"({"success": true, "log": "Notiz"})", true, {}},
        {200, R"({"success": "true"})", true, {}},
        {200, R"({"success": false, "log": "Tabelle fehlt"})", false, QStringLiteral("Tabelle fehlt")},
        {200, R"({"success": "false"})", false, {}},
        {200, "kein JSON", false, QStringLiteral("kein JSON")},
        {500, R"({"message": "Absturz"})", false, QStringLiteral(R"({"message": "Absturz"})")},
        // The server's refusal of a file: its log, not the JSON text around it.
        {400,
         R"({"success":false,"log":"Die Datei ist keine Schuldatenbank (Tabelle Schueler fehlt).","message":"x"})",
         false, QStringLiteral("Die Datei ist keine Schuldatenbank (Tabelle Schueler fehlt).")},
        {400, R"({"success":false,"log":""})", false, QStringLiteral(R"({"success":false,"log":""})")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.body);
        // Set anew in each round. The path contains the schema name passed to the restore below.
        canned.answer("POST", "/db/schule/import/sqlite", {k.status, k.body});
        // The scheme in capitals and the trailing slash must still lead to the path above. A new
        // client for each case keeps status and log of the previous one out.
        TOvrakServer upload(QStringLiteral("HTTPS://127.0.0.1:%1/").arg(canned.port()), QStringLiteral("pw"),
                            QStringLiteral("Admin"));
        ASSERT_TRUE(upload.AddTrustedCaFile(canned.certificateFile()));
        EXPECT_EQ(upload.RestoreFromSQlite(file, QStringLiteral("schule")), k.ok);
        EXPECT_EQ(upload.StatusCode(), k.status);
        EXPECT_EQ(upload.LogString(), k.log);
    }
    // One request for each case, so a failed answer is not tried again.
    EXPECT_EQ(canned.received().size(), std::size(cases));
}

} // namespace
