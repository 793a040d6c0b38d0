// Restore of a school database from an uploaded SQLite file: tables of the description only,
// bounded in rows and bytes, and users and rights that the restoring user may not change.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "schemaonbackend.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "serverprocess.h"

using namespace ovrak;

namespace {

// Users of a school database: an administrator and "Sicherung" with the restore right only.
void addUsers(db::Connection &c, bool restorerIsAdmin = false)
{
    // The tests sign in with these clear passwords, so they must stay the same as those passed to
    // upload().
    ASSERT_TRUE(c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, 'Admin', ?), "
                          "(2, 'Sicherung', ?)",
                          {hashPassword("Admin-Kennwort"), hashPassword("Sicherung-Kennwort")}));
    ASSERT_TRUE(
        c.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (1, 'Admin'), (2, 'Sicherung')"));
    // Both users point to the credentials with their own ID. Only the second one's IstAdmin
    // varies, which lets a file claim more for "Sicherung" than the server's database grants.
    ASSERT_TRUE(c.execute("INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES "
                          "(1, 0, 1, 1, 1), (2, 0, 2, 2, ?)",
                          {restorerIsAdmin ? 1 : 0}));
    ASSERT_TRUE(c.execute("INSERT INTO BenutzerKompetenzen (Benutzer_ID, Kompetenz_ID) VALUES (2, 142)"));
}

// A school file with the given students; doctor changes it at the end.
QByteArray schoolFile(const QTemporaryDir &dir, int students, bool withUsers, bool restorerIsAdmin = false,
                      const std::function<void(db::Connection &)> &doctor = {})
{
    // Gives each file its own name, so several calls with the same folder never open a file made
    // earlier.
    static int made = 0;
    const QString path = dir.filePath(QStringLiteral("upload-%1.sqlite").arg(++made));
    {
        // The block closes the connection before the file is read back, so the bytes hold
        // everything that was written.
        db::Connection c;
        QString error;
        EXPECT_TRUE(test::createSqliteSchool(c, path, &error)) << error.toStdString();
        for (int i = 1; i <= students; ++i)
            EXPECT_TRUE(c.execute("INSERT INTO Schueler (ID, Name, Vorname) VALUES (?, ?, 'Kim')",
                                  {i, QStringLiteral("Name %1").arg(i)}));
        // Adds a third account that the school on the server lacks. Afterwards three credentials
        // mean that the file's users were taken, and two that the current ones were kept.
        if (withUsers) {
            addUsers(c, restorerIsAdmin);
            EXPECT_TRUE(c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES "
                                  "(3, 'Eindringling', ?)",
                                  {hashPassword("x")}));
        }
        // Runs last, so it can drop or replace tables that are already filled. An empty function
        // counts as false and is skipped.
        if (doctor)
            doctor(c);
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// A view in the file that makes many rows of nothing.
const char *const kManyRows =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5000) SELECT x AS ID, 'R' || x "
    "AS Bezeichnung FROM n";

// A server with the school database "ziel" (on the backend given) holding two users, one student and
// two religions.
class RestoreFixture : public ::testing::Test
{
protected:
    // Called from SetUp of the derived fixtures. Student 99 and the two religions mark the old
    // state: a refused upload must still leave one student and two religions.
    void start(dbtest::Backend backend)
    {
        // A skip or a fatal failure inside this call returns only from the call itself. Without
        // the check below, server could be used although it was never set.
        test::startWithSchema(backend, maria, schema, server, entry);
        if (HasFatalFailure() || IsSkipped())
            return;
        db::Connection c;
        ASSERT_TRUE(server->server().databases().open(entry, c));
        addUsers(c);
        ASSERT_TRUE(c.execute("INSERT INTO Schueler (ID, Name) VALUES (99, 'Bisher')"));
        ASSERT_TRUE(c.execute(
            "INSERT INTO K_Religion (ID, Bezeichnung) VALUES (1, 'evangelisch'), (2, 'katholisch')"));
    }

    // Signs in as a user of the school database, not as the server's root, so the rights stored in
    // that database decide about the restore.
    httplib::Result upload(const QByteArray &bytes, const char *user, const QString &password)
    {
        httplib::MultipartFormDataItems items = {
            {"database", bytes.toStdString(), "sicherung.sqlite", "application/octet-stream"}};
        return server->client(user, password)->Post("/db/" + schema + "/import/sqlite", items);
    }

    // Opens a new connection for each query, so it reads the database as it stands after a restore
    // and holds nothing open during the next upload.
    int count(const char *sql)
    {
        db::Connection c;
        EXPECT_TRUE(server->server().databases().open(entry, c));
        return c.scalar(sql).toInt();
    }

    // Declared before server and therefore destroyed after it, so the server is gone before the
    // test schema is given up.
    test::MariaDbTestSchema maria;
    std::string schema = "ziel";
    std::unique_ptr<test::TestServer> server;
    SchemaEntry entry;
    QTemporaryDir dir;
};

class RestoreTest : public RestoreFixture
{
protected:
    void SetUp() override { start(dbtest::Backend::SQLite); }
};

class RestoreOnEachBackend : public RestoreFixture, public ::testing::WithParamInterface<dbtest::Backend>
{
protected:
    void SetUp() override { start(GetParam()); }
};

} // namespace

TEST_F(RestoreTest, ViewsOfTheFileAreNotCopied)
{
    // The file's own view of the users makes thousands of rows, and it brings a view of its own.
    const QByteArray file = schoolFile(dir, 2, false, false, [](db::Connection &c) {
        // The view takes the name of one the schema has itself. If it were copied, the count below
        // would be 5000; the file has no users, so the schema's own view must give 0.
        EXPECT_TRUE(c.execute("DROP VIEW V_BenutzerDetails"));
        EXPECT_TRUE(c.execute(QStringLiteral("CREATE VIEW V_BenutzerDetails AS %1").arg(kManyRows)));
        EXPECT_TRUE(c.execute(QStringLiteral("CREATE VIEW V_Fremd AS %1").arg(kManyRows)));
    });
    auto res = upload(file, "Admin", "Admin-Kennwort");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Schueler"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM V_BenutzerDetails"), 0)
        << "the schema's view over the file's users";
    // Asks SQLite's own catalogue, which works because this fixture runs on SQLite only. LOWER
    // finds the view however its name is written.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE LOWER(name) = 'v_fremd'"), 0);
}

// A file that is no database is refused with the reason, not with the name of the server's copy of
// the upload; the school database stays as it was.
TEST_F(RestoreTest, AFileThatIsNoDatabaseIsRefusedWithItsReason)
{
    // 8192 bytes of "x" do not begin with the SQLite file header, so the content cannot be read as
    // a database.
    auto res = upload(QByteArray(8192, 'x'), "Admin", "Admin-Kennwort");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << res->body;
    const std::string log = nlohmann::json::parse(res->body).value("log", "");
    EXPECT_NE(log.find("Die Datei ist keine lesbare SQLite-Datenbank"), std::string::npos) << log;
    EXPECT_NE(log.find("beschädigt oder verschlüsselt"), std::string::npos) << log;
    // Neither the name of the server's copy nor the path of its data folder may show in the
    // answer.
    EXPECT_EQ(log.find("upload-"), std::string::npos) << log;
    EXPECT_EQ(log.find(server->server().registry().dataFolder().toStdString()), std::string::npos) << log;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Schueler"), 1);
}

// A file that lacks a table of its schema version would empty that table: it is refused with the
// table's name, as a file without students is. A table its version did not have yet is made empty.
TEST_P(RestoreOnEachBackend, AFileWithoutATableOfItsSchemaVersionIsRefused)
{
    // The order matters: mid(1) below drops everything but the first table, which makes a file
    // that has one of the later tables and lacks the others.
    const QStringList laterTables = {"Client_Konfiguration_Global", "Client_Konfiguration_Benutzer",
                                     "EMail_SMTP_Konfiguration", "Benutzer_Email"};
    // Builds a doctor that drops the tables and, from 0 upwards, also sets the file's
    // user_version; -1 leaves the version alone. The inner lambda copies its values because it
    // runs after this call has returned.
    const auto drop = [](const QStringList &tables, int version = -1) {
        return [tables, version](db::Connection &c) {
            for (const QString &t : tables)
                EXPECT_TRUE(c.execute(QStringLiteral("DROP TABLE %1").arg(t))) << t.toStdString();
            if (version >= 0)
                EXPECT_TRUE(c.execute(QStringLiteral("PRAGMA user_version = %1").arg(version)));
        };
    };
    // All cases run against the same server, so the accepted one must come last. It replaces the
    // students, the religions and the users, after which the counts expected for a refusal and the
    // sign-in as "Admin" would no longer hold.
    const struct
    {
        const char *what;
        std::function<void(db::Connection &)> doctor;
        QStringList named; // in the refusal, or in the notes of an accepted file
        bool accepted;
    } cases[] = {
        {"a view in the place of a table",
         [](db::Connection &c) {
             // The table has to go first, since SQLite does not allow a view and a table with the
             // same name.
             EXPECT_TRUE(c.execute("DROP TABLE K_Religion"));
             EXPECT_TRUE(c.execute(QStringLiteral("CREATE VIEW K_Religion AS %1").arg(kManyRows)));
         },
         {"Tabelle K_Religion fehlt"},
         false},
        {"two tables missing", drop({"K_Religion", "Kurse"}), {"Tabellen Kurse, K_Religion fehlen"}, false},
        {"a table of the file's version", drop({"Benutzer_Email"}), {"Tabelle Benutzer_Email fehlt"}, false},
        {"one of the later tables kept, the others missing",
         drop(laterTables.mid(1), 0),
         {"Client_Konfiguration_Benutzer, EMail_SMTP_Konfiguration, Benutzer_Email fehlen"},
         false},
        {"a file of the first version",
         drop(laterTables, 0),
         {"Die Tabelle Client_Konfiguration_Global gab es in Version 1 der Schuldatenbank noch nicht; sie "
          "ist "
          "leer angelegt.",
          "Tabelle Client_Konfiguration_Benutzer gab es in Version 1",
          "Tabelle EMail_SMTP_Konfiguration gab es", "Tabelle Benutzer_Email gab es"},
         true},
    };
    for (const auto &t : cases) {
        auto res = upload(schoolFile(dir, 3, false, false, t.doctor), "Admin", "Admin-Kennwort");
        ASSERT_TRUE(res) << t.what;
        const auto answer = nlohmann::json::parse(res->body);
        // A refusal gives its reason in "message", while an accepted file gets its notes in "log".
        const std::string text = answer.value(t.accepted ? "log" : "message", "");
        EXPECT_EQ(res->status, t.accepted ? 200 : 400) << t.what << "\n" << res->body;
        for (const QString &named : t.named)
            EXPECT_NE(text.find(named.toStdString()), std::string::npos) << t.what << "\n" << text;
        // Three students are the file's, one is the old student 99. The religions tell the same:
        // the file brings none, so 0 after a restore and 2 after a refusal.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Schueler"), t.accepted ? 3 : 1) << t.what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM K_Religion"), t.accepted ? 0 : 2)
            << t.what << ": the file's rows or none";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreOnEachBackend,
                         ::testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

TEST_F(RestoreTest, RowsAndBytesAreBounded)
{
    struct Case
    {
        RestoreLimits limits;
        const char *limitName;
    };
    // Each case breaks one limit only. Five students exceed 3 rows but stay far below 2^30 bytes;
    // they fit into 1000 rows but not into 200 bytes. The message must name the limit that was
    // hit.
    const Case cases[] = {{{3, qint64(1) << 30}, "restoreMaxRows"}, {{1000, 200}, "restoreMaxBytes"}};
    const QByteArray file = schoolFile(dir, 5, false);
    for (const Case &c : cases) {
        // Changes the limits of the running server; they hold for the next upload without a
        // restart.
        server->server().databases().setRestoreLimits(c.limits);
        auto res = upload(file, "Admin", "Admin-Kennwort");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << c.limitName;
        const std::string message = nlohmann::json::parse(res->body).value("message", "");
        EXPECT_NE(message.find("zu groß"), std::string::npos) << message;
        EXPECT_NE(message.find(c.limitName), std::string::npos) << message;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Schueler"), 1) << "nothing changed";
    }
    // Five rows with a limit of five pass, so the row limit is inclusive.
    server->server().databases().setRestoreLimits({5, qint64(1) << 30});
    EXPECT_EQ(upload(file, "Admin", "Admin-Kennwort")->status, 200) << "at the bound";
}

TEST_F(RestoreTest, ARestorerWhoIsNoAdministratorKeepsTheUsersAndRights)
{
    // The file makes "Sicherung" an administrator and adds an account.
    const QByteArray file = schoolFile(dir, 3, true, true);
    auto res = upload(file, "Sicherung", "Sicherung-Kennwort");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Schueler"), 3) << "the school's data come from the file";
    // The file would bring 3 credentials and IstAdmin 1 for user 2. The values 2 and 0 show that
    // the current users stayed while the students were replaced.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Credentials"), 2);
    EXPECT_EQ(count("SELECT IstAdmin FROM Benutzer WHERE ID = 2"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BenutzerKompetenzen"), 1);
    EXPECT_EQ(upload(file, "Sicherung", "Sicherung-Kennwort")->status, 200) << "the account still works";

    // An administrator restores the file as it is.
    ASSERT_EQ(upload(file, "Admin", "Admin-Kennwort")->status, 200);
    // The same file now gives the opposite result, because the user who restores it is an
    // administrator: the third account arrives and "Sicherung" gets IstAdmin 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Credentials"), 3);
    EXPECT_EQ(count("SELECT IstAdmin FROM Benutzer WHERE ID = 2"), 1);
}

// The schemas a MariaDB restore puts aside while it runs.
static QStringList asideSchemas(db::Connection &c)
{
    db::ResultSet rs;
    // An underscore is a wildcard in LIKE, so it is escaped with "!" to match only names that
    // really begin with ovrak_restore_ or ovrak_old_.
    EXPECT_TRUE(c.select(
        QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE "
                       "'ovrak!_restore!_%' ESCAPE '!' OR SCHEMA_NAME LIKE 'ovrak!_old!_%' ESCAPE '!'"),
        rs));
    QStringList out;
    for (const QVariantList &row : std::as_const(rs.rows))
        out << row.value(0).toString();
    return out;
}

TEST(RestoreMariaDb, TablesAreSwappedInAndTheSchemaViewsStay)
{
    // Works on SchoolDatabases directly, without a server or a sign-in, so the handling of the
    // users is passed as an argument.
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    QTemporaryDir dir;
    SchemaRegistry registry(dir.path());
    SchoolDatabases databases(registry, maria.account());
    const QString name = maria.name() + QStringLiteral("_r");
    // Registered before the schema is created, so it is also dropped when a later ASSERT ends the
    // test early.
    maria.dropLater(name);
    SchemaEntry entry;
    QString error;
    ASSERT_TRUE(databases.create(name, SchemaKind::MariaDB, {}, {}, &error, &entry)) << error.toStdString();
    ASSERT_TRUE(registry.add(entry, &error));
    {
        db::Connection c;
        ASSERT_TRUE(databases.open(entry, c));
        addUsers(c);
        ASSERT_TRUE(c.execute("INSERT INTO Schueler (ID, Name) VALUES (99, 'Bisher')"));
    }
    const QString file = dir.filePath("upload.sqlite");
    {
        // The block closes the file, which flushes it, before the restore reads it. schoolFile()
        // numbers its own files in the same folder, so the names do not clash.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(schoolFile(dir, 4, true, true));
    }
    QStringList asideBefore;
    {
        db::Connection c;
        ASSERT_TRUE(databases.open(entry, c));
        // Taken before the restore, so that what others had already put aside is not blamed on it.
        asideBefore = asideSchemas(c);
    }
    QStringList notes;
    // KeepCurrent is the case of a restorer who is no administrator: the file's IstAdmin 1 for
    // user 2 and its third account must not arrive.
    ASSERT_TRUE(databases.restoreFromSqlite(entry, file, &notes, &error, RestoredUsers::KeepCurrent))
        << error.toStdString();
    db::Connection c;
    ASSERT_TRUE(databases.open(entry, c));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Schueler").toInt(), 4);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM K_Religion").toInt(), 0);
    // The two current users, not the file's three. A view still bound to the tables that were put
    // aside would not follow the swap.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM V_BenutzerDetails").toInt(), 2) << "views read the new tables";
    EXPECT_EQ(c.scalar("SELECT IstAdmin FROM V_BenutzerDetails WHERE ID = 2").toInt(), 0);
    // Nothing of this restore is left aside. Other test programs may restore on the same server at
    // the same time, so only schemas that were not there before and do not go away count.
    QStringList left = asideSchemas(c);
    for (const QString &n : asideBefore)
        left.removeAll(n);
    // Schemas of parallel restores get five seconds to disappear. Names can only leave the list:
    // with a and b in left and b and c found now, b remains, and c is not added because it
    // appeared later.
    QDeadlineTimer deadline(5000);
    while (!left.isEmpty() && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const QStringList now = asideSchemas(c);
        left.erase(
            std::remove_if(left.begin(), left.end(), [&](const QString &n) { return !now.contains(n); }),
            left.end());
    }
    EXPECT_TRUE(left.isEmpty()) << "left aside: " << left.join(u',').toStdString();
}

namespace {

// Rows of the large restore; TESSIL_RESTORE_KILL_ROWS asks for more (scripts/restore-kill.sh).
int killedRestoreRows()
{
    // An unset or non-numeric variable gives 0, so the default applies to these as well as to
    // negative values.
    const int rows = qEnvironmentVariableIntValue("TESSIL_RESTORE_KILL_ROWS");
    return rows > 0 ? rows : 400'000;
}

// The staged copy of a restore in "tmp" of the data folder, 0 while there is none.
qint64 stagedBytes(const QString &dataFolder)
{
    const QFileInfoList files =
        QDir(dataFolder + "/tmp").entryInfoList({"restore-*.sqlite"}, QDir::Files | QDir::Hidden);
    // Takes the size of the first match, which is enough here because the test runs a single
    // restore in its own data folder.
    return files.isEmpty() ? 0 : files.first().size();
}

} // namespace

// A server killed in the middle of a large restore leaves the school database as it was, and its
// next start leaves nothing of the restore behind.
TEST(RestoreKilled, TheOldRowsStayWholeAndTmpIsEmptyAfterARestart)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("daten");
    const QString rootPassword = "Wurzel-Kennwort 7";
    // A separate process, because killing it skips all cleanup, which a server inside the test
    // could not imitate. The pointer allows a second one to be started on the same folder.
    auto server = std::make_unique<test::ServerProcess>(data);
    QString output;
    ASSERT_TRUE(server->start(rootPassword, &output)) << output.toStdString();
    auto created =
        server->rootClient()->Post("/api/schema/root/create/schule",
                                   R"({"user":"schule_db","password":"Db-Kennwort 1"})", "application/json");
    ASSERT_TRUE(created);
    ASSERT_EQ(created->status, 200) << created->body;
    // This registry serves only to find the path of the school's file; openSchool then reads and
    // writes it without going through the server.
    const QString schoolFile = SchemaRegistry(data).sqliteFile("schule");
    const auto openSchool = [&schoolFile](db::Connection &c) {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = schoolFile;
        return c.open(p);
    };
    {
        db::Connection c;
        ASSERT_TRUE(openSchool(c));
        // 50 students named "Bisher" and 1000 grades are the old state. The backup differs in
        // both, with one student "Neu" and far more grades, so a mixture would show in the counts.
        for (int i = 1; i <= 50; ++i)
            ASSERT_TRUE(c.execute("INSERT INTO Schueler (ID, Name) VALUES (?, ?)",
                                  {i, QStringLiteral("Bisher %1").arg(i)}));
        ASSERT_TRUE(c.execute(
            "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz) WITH RECURSIVE "
            "n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000) SELECT x, 1, x, '2' FROM n"));
    }

    // The backup: real grade rows, made without the indexes of their table (the restore builds its own).
    const int rows = killedRestoreRows();
    const QString backup = dir.filePath("gross.sqlite");
    {
        db::Connection c;
        QString error;
        ASSERT_TRUE(test::createSqliteSchool(c, backup, &error)) << error.toStdString();
        // sql is NULL for the indexes that SQLite makes itself for keys and unique columns; those
        // cannot be dropped and are left out.
        db::ResultSet indexes;
        ASSERT_TRUE(c.select("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                             "'SchuelerLeistungsdaten' AND sql IS NOT NULL",
                             indexes));
        for (const QVariantList &index : std::as_const(indexes.rows))
            ASSERT_TRUE(c.execute(QStringLiteral("DROP INDEX \"%1\"").arg(index.value(0).toString())));
        ASSERT_TRUE(c.execute("INSERT INTO Schueler (ID, Name) VALUES (1, 'Neu')"));
        ASSERT_TRUE(c.execute(
            QStringLiteral("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, "
                           "Kursart) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                           "WHERE x < %1) SELECT x, x % 5000, x % 40, '2', 'GKM' FROM n")
                .arg(rows)));
    }
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string bytes = file.readAll().toStdString();
    file.close();

    // The request blocks until an answer comes or the connection breaks, so it runs in its own
    // thread while this one watches the folder and kills the server.
    std::thread restore([&] {
        httplib::MultipartFormDataItems items = {
            {"database", bytes, "gross.sqlite", "application/octet-stream"}};
        server->rootClient()->Post("/db/schule/import/sqlite", items); // its answer never comes
    });
    // Half-way: the staged copy holds half as much as the file brings.
    const QDeadlineTimer deadline(60000);
    // Polls every 5 milliseconds to hit the restore while it is running: with a file of 20 MB the
    // kill comes once the staged copy has reached 10 MB.
    while (stagedBytes(data) < qint64(bytes.size()) / 2 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Noted before the kill and asserted only after the join. An ASSERT that returned while the
    // thread was still joinable would end the whole test program through std::terminate.
    const bool halfWay = !deadline.hasExpired();
    server->kill();
    // The kill breaks the connection, which lets the request return. The thread uses server by
    // reference, so the pointer may be replaced only after this.
    restore.join();
    ASSERT_TRUE(halfWay) << "the restore did not get half-way";
    // Proves that something was left behind; otherwise the empty folder after the restart would
    // say nothing about the cleanup.
    EXPECT_FALSE(QDir(data + "/tmp").isEmpty()) << "killed in the middle";

    server = std::make_unique<test::ServerProcess>(data);
    ASSERT_TRUE(server->start(rootPassword, &output)) << output.toStdString();
    EXPECT_TRUE(QDir(data + "/tmp").isEmpty()) << "nothing of the restore is left";
    db::Connection c;
    ASSERT_TRUE(openSchool(c));
    // integrity_check answers with the single row "ok" if the file is undamaged, and with a list
    // of the problems otherwise.
    EXPECT_EQ(c.scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Schueler WHERE Name LIKE 'Bisher %'").toInt(), 50);
    // Together with the count above this shows that no old student is missing and that "Neu" has
    // not been added.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Schueler").toInt(), 50);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM SchuelerLeistungsdaten").toInt(), 1000);
    const auto answer = server->rootClient()->Get("/db/schule/wiedervorlage/liste");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << "the school database is served again";
}
