// The demo school's resubmissions: written for the given user into the file the server reads, on
// persons the demo holds, one of them done; a second start keeps what the school has since written.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/demo/wiedervorlagedemo.h"
#include "server/demoschool.h"
#include "server/routecontext.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

// Writes the file, checks its entries against the database, then replaces the content and writes
// again to show that an existing file is left alone.
TEST(DemoWiedervorlagen, WrittenOnceForTheUserOnPersonsOfTheSchool)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    DemoOptions o;
    o.students = 120;
    o.seed = 5;
    QList<DemoAccount> accounts = demoAccounts();
    for (DemoAccount &a : accounts)
        a.password = a.login + QStringLiteral("-Test");
    ASSERT_TRUE(test::createSqlite(c, dir.filePath(QStringLiteral("demo.sqlite"))) &&
                SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, &error) &&
                writeDemoSchool(c, o, accounts, &error))
        << error.toStdString();

    ASSERT_TRUE(demo::writeDemoResubmissions(c, dir.path(), QStringLiteral("Tessil_Demo"),
                                             QStringLiteral("Admin"), &error))
        << error.toStdString();
    // Written under Tessil_Demo and read under tessil_demo: both spellings must lead to the same
    // file.
    QFile f(resubmissionFile(dir.path(), QStringLiteral("tessil_demo")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Masks the read bits of group and others; neither may be set.
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const auto entries = nlohmann::json::parse(f.readAll().toStdString());
    f.close();
    ASSERT_EQ(entries.size(), 4u);
    // The ID is read from the database, so the test does not depend on the order in which accounts
    // are written.
    const int admin =
        c.scalar(QStringLiteral("SELECT ID FROM V_BenutzerDetails WHERE Benutzername = 'Admin'")).toInt();
    int done = 0;
    for (const auto &e : entries) {
        EXPECT_EQ(e["idBenutzer"].get<int>(), admin);
        // 1 is checked against K_Lehrer, 2 against Schueler; another type passes without a lookup.
        const int type = e["typPerson"].get<int>();
        const int person = e["idPerson"].get<int>();
        if (type == 1)
            EXPECT_EQ(
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM K_Lehrer WHERE ID = ?"), {person}).toInt(), 1);
        if (type == 2)
            EXPECT_EQ(
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE ID = ?"), {person}).toInt(), 1);
        // A null time means still open; an entry with a time counts as done.
        done += e["tsErledigt"].is_null() ? 0 : 1;
    }
    EXPECT_EQ(done, 1);

    // What the school wrote since stays.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An empty list differs from the four entries, so it shows that the file's existence decides,
    // not whether it has entries.
    f.write("[]");
    // Closing flushes the text before the second call looks at the file.
    f.close();
    ASSERT_TRUE(demo::writeDemoResubmissions(c, dir.path(), QStringLiteral("tessil_demo"),
                                             QStringLiteral("Admin"), &error));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[]"));
}
