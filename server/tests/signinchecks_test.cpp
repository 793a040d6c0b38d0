// Sign-in checks of the server: root decided by the name, the same hashing work for unknown
// names as for wrong passwords, and failed attempts held back after the fourth.

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/loginthrottle.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

struct FakeClock
{
    std::shared_ptr<std::atomic<qint64>> ms = std::make_shared<std::atomic<qint64>>(1'000'000);
    LoginThrottle::Clock clock() const
    {
        return [ms = ms] { return ms->load(); };
    }
    void advance(qint64 delta) { *ms += delta; }
};

} // namespace

TEST(LoginThrottle, DelaysDoubleFromTheFifthFailureUpToTheCap)
{
    FakeClock time;
    LoginThrottle throttle(time.clock());
    const QString client = "10.0.0.1";
    const QString account = "schule/admin";
    struct Step
    {
        int failure;
        qint64 wait;
    };
    const Step steps[] = {{1, 0},    {2, 0},    {3, 0},     {4, 0},      {5, 1000},   {6, 2000},
                          {7, 4000}, {8, 8000}, {9, 16000}, {10, 30000}, {11, 30000}, {40, 30000}};
    int done = 0;
    for (const Step &s : steps) {
        while (done < s.failure) {
            time.advance(throttle.waitMs(client, account)); // a patient guesser waits each time
            throttle.failed(client, account);
            ++done;
        }
        EXPECT_EQ(throttle.waitMs(client, account), s.wait) << "after failure " << s.failure;
    }
    time.advance(LoginThrottle::kMaxDelayMs);
    EXPECT_EQ(throttle.waitMs(client, account), 0) << "the right password is never kept out for long";
}

TEST(LoginThrottle, ClientsAndAccountsCountApartAndASuccessClears)
{
    FakeClock time;
    LoginThrottle throttle(time.clock());
    for (int i = 0; i < 5; ++i)
        throttle.failed("10.0.0.1", QStringLiteral("schule/user%1").arg(i));
    EXPECT_GT(throttle.waitMs("10.0.0.1", "schule/anderer"), 0) << "one client guessing many accounts";
    EXPECT_EQ(throttle.waitMs("10.0.0.2", "schule/user1"), 0);

    for (int i = 0; i < 5; ++i)
        throttle.failed(QStringLiteral("10.1.0.%1").arg(i), "schule/admin");
    EXPECT_GT(throttle.waitMs("10.9.9.9", "schule/ADMIN"), 0) << "many clients guessing one account";

    throttle.succeeded("10.9.9.9", "schule/admin");
    EXPECT_EQ(throttle.waitMs("10.9.9.9", "schule/admin"), 0);

    // Old failures are forgotten: a fifth failure a day later does not wait.
    for (int i = 0; i < 4; ++i)
        throttle.failed("10.0.0.7", "schule/x");
    time.advance(LoginThrottle::kForgetAfterMs + 1);
    throttle.failed("10.0.0.7", "schule/x");
    EXPECT_EQ(throttle.waitMs("10.0.0.7", "schule/x"), 0);
}

// Checks that run side by side count as failures until they finish: a check that would be held
// back should they fail waits for their outcome.
TEST(LoginThrottle, RunningChecksDecideWhetherTheNextWaits)
{
    FakeClock time;
    LoginThrottle throttle(time.clock());
    const QString client = "10.0.0.1";
    for (const bool passed : {false, true}) {
        const QString account = QStringLiteral("schule/konto%1").arg(passed);
        for (int i = 0; i <= LoginThrottle::kFreeFailures; ++i)
            ASSERT_TRUE(throttle.admit(client, account)) << "check " << i + 1 << " is free";
        auto next = std::async(std::launch::async, [&] { return throttle.admit(client, account); });
        EXPECT_EQ(next.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
            << "the sixth waits for the five";
        for (int i = 0; i <= LoginThrottle::kFreeFailures; ++i)
            throttle.finish(client, account, passed);
        EXPECT_EQ(next.get(), passed) << "five wrong ones hold it back; right ones let it pass";
        if (passed)
            throttle.finish(client, account, true);
        throttle.succeeded(client, account);
    }
}

class SignInChecksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        server.server().loginThrottle().setClock(time.clock());
        auto created = server.rootClient()->Post("/api/schema/root/create/schule",
                                                 R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                                 "application/json");
        ASSERT_TRUE(created);
        ASSERT_EQ(created->status, 200);
        addUser(1, "Admin", "Admin-Kennwort", true);
    }

    // A program user of the school database "schule".
    void addUser(int id, const QString &login, const QString &password, bool admin)
    {
        SchemaEntry entry;
        ASSERT_TRUE(server.server().registry().find("schule", &entry));
        db::Connection c;
        ASSERT_TRUE(server.server().databases().open(entry, c));
        ASSERT_TRUE(c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (?, ?, ?)",
                              {id, login, hashPassword(password)}));
        ASSERT_TRUE(c.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (?, ?)", {id, login}));
        ASSERT_TRUE(c.execute(
            "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (?, 0, ?, ?, ?)",
            {id, id, id, admin ? 1 : 0}));
    }

    int statusOf(const char *user, const QString &password,
                 const std::string &path = "/db/schule/wiedervorlage/liste")
    {
        auto res = server.client(user, password)->Get(path);
        return res ? res->status : -1;
    }

    // bcrypt checks the request cost (the verified-password cache makes repeats free).
    quint64 checksFor(const char *user, const QString &password)
    {
        const quint64 before = passwordChecksRun();
        statusOf(user, password);
        return passwordChecksRun() - before;
    }

    FakeClock time;
    test::TestServer server;
};

TEST_F(SignInChecksTest, OnlyTheRootNameCostsARootCheckAndUnknownNamesCostAsMuchAsWrongPasswords)
{
    EXPECT_EQ(statusOf("Admin", "Admin-Kennwort"), 200);
    EXPECT_EQ(checksFor("Admin", "Admin-Kennwort"), 0u) << "a known password: no check of root first";
    EXPECT_EQ(checksFor("Admin", "falsch"), 1u);
    EXPECT_EQ(checksFor("Niemand", "falsch"), 1u) << "an unknown name costs the same work";
    EXPECT_EQ(statusOf("Niemand", "falsch"), 401);
}

TEST_F(SignInChecksTest, RepeatedFailuresAreHeldBackButAKnownPasswordStillPasses)
{
    EXPECT_EQ(statusOf("Admin", "Admin-Kennwort"), 200);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(statusOf("Admin", QStringLiteral("falsch %1").arg(i)), 401);
    auto held = server.client("Admin", "falsch 6")->Get("/db/schule/wiedervorlage/liste");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->status, 429);
    EXPECT_EQ(held->get_header_value("Retry-After"), "1");
    EXPECT_EQ(statusOf("Admin", "Admin-Kennwort"), 200) << "the right password is not locked out";

    // Root in the same way, on the schema routes.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(statusOf("root", "falsch", "/api/schema/root/exists/schule"), 401);
    EXPECT_EQ(statusOf("root", "falsch", "/api/schema/root/exists/schule"), 429);
    time.advance(1000);
    EXPECT_EQ(statusOf("root", server.rootPassword(), "/api/schema/root/exists/schule"), 200);
    EXPECT_EQ(statusOf("root", "falsch", "/api/schema/root/exists/schule"), 401) << "the success cleared";
}

// bcrypt reads 72 bytes and stops at a NUL byte; the server must not: what the password setter
// refuses is a wrong password at sign-in, and costs as much as one.
TEST_F(SignInChecksTest, OnlyThePasswordItselfSignsIn)
{
    const QString longPassword(72, QLatin1Char('A'));
    addUser(2, "Lang", longPassword, false);
    const auto signIn = [this](const QByteArray &user, const QByteArray &password) {
        const httplib::Headers headers = {
            {"Authorization", "Basic " + (user + ':' + password).toBase64().toStdString()}};
        auto res = server.client()->Get("/db/schule/wiedervorlage/liste", headers);
        return res ? res->status : -1;
    };
    const QByteArray lang = longPassword.toLatin1();
    const struct
    {
        QByteArray user, password;
        int status;
        const char *what;
    } cases[] = {
        {"Lang", lang, 200, "all 72 bytes"},
        {"Lang", lang + "X", 401, "a 73rd byte"},
        {"Lang", lang + QByteArray("\0junk", 5), 401, "72 bytes and a NUL"},
        {"Admin", "Admin-Kennwort", 200, "the password"},
        {"Admin", QByteArray("Admin-Kennwort\0anything", 23), 401, "the password, a NUL and more"},
        {"Admin", QByteArray("Admin-Kennwort\0", 15), 401, "the password and a NUL"},
        {"Admin", "falsch", 401, "a wrong password"},
    };
    for (const auto &t : cases) {
        time.advance(LoginThrottle::kMaxDelayMs); // no case waits for the one before
        const quint64 before = passwordChecksRun();
        EXPECT_EQ(signIn(t.user, t.password), t.status) << t.what;
        if (t.status != 200) {
            EXPECT_EQ(passwordChecksRun() - before, 1u) << t.what << ": the work of one wrong password";
        }
    }
}

// Guesses that run side by side are counted before their hashing work, so the schedule holds for
// them as for one patient guesser: 4 free, the 5th, then one after each wait of 1, 2 and 4 s.
TEST_F(SignInChecksTest, ParallelGuessesGetNoMoreChecksThanTheSchedule)
{
    // A real clock, five times as fast: ten seconds of the schedule's time go by in two.
    constexpr int kRaffung = 5;
    const auto start = std::chrono::steady_clock::now();
    server.server().loginThrottle().setClock([start] {
        const auto real = std::chrono::steady_clock::now() - start;
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(real).count()) * kRaffung;
    });
    std::atomic<int> checked{0}, held{0}, other{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> guessers;
    for (int g = 0; g < 16; ++g)
        guessers.emplace_back([&, g] {
            for (int i = 0; !stop; ++i) {
                const int status = statusOf("Admin", QStringLiteral("Rate-%1-%2").arg(g).arg(i));
                (status == 401 ? checked : status == 429 ? held : other)++;
            }
        });
    // the guessing time is what is tested
    std::this_thread::sleep_for(std::chrono::milliseconds(10'000 / kRaffung));
    stop = true;
    for (std::thread &t : guessers)
        t.join();
    EXPECT_LE(checked.load(), 8) << held.load() << " held back";
    EXPECT_GE(checked.load(), 5);
    EXPECT_GT(held.load(), 0);
    EXPECT_EQ(other.load(), 0);
}
