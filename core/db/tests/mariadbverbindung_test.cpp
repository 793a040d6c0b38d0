// A MariaDB session that the server ends while the program runs (server restarted, connection
// killed): the program says so in German, connects anew at the next statement and never lets
// the rest of a transaction commit on the new session.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"

namespace {

using dbtest::Backend;
using dbtest::TestDatabase;

class MariaDbVerbindungTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        if (!tdb.open(&reason)) {
            if (!reason.isEmpty())
                GTEST_SKIP() << reason.toStdString();
            FAIL() << "test database could not be opened";
        }
        ASSERT_TRUE(conn().execute(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, Name VARCHAR(30))")));
        ASSERT_TRUE(conn().execute(QStringLiteral("INSERT INTO T VALUES (1, 'Alt')")));
        ASSERT_TRUE(admin.open(tdb.params())) << admin.lastErrorText().toStdString();
    }

    db::Connection &conn() { return tdb.conn; }

    // The server ends the session as at a restart; the program learns it at its next statement.
    void sessionBeenden()
    {
        const qint64 id = conn().scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        ASSERT_GT(id, 0);
        ASSERT_TRUE(admin.execute(QStringLiteral("KILL CONNECTION ?"), {id}))
            << admin.lastErrorText().toStdString();
    }

    QString name() { return admin.scalar(QStringLiteral("SELECT Name FROM T WHERE ID = 1")).toString(); }

    TestDatabase tdb{Backend::MariaDB};
    db::Connection admin;
};

bool istVerbindungsmeldung(const QString &text)
{
    return text.startsWith(QStringLiteral("Die Verbindung zum Datenbankserver"));
}

// Each way a statement reaches the server: after the loss at most the first one fails, with a
// German message, and the next one runs on a new session.
TEST_F(MariaDbVerbindungTest, NachDemVerlustVerbindetDerNaechsteZugriffNeu)
{
    struct Fall
    {
        const char *was;
        std::function<bool(db::Connection &)> zugriff;
        bool liest = false; // a read is simply run again on the new session
    };
    const std::vector<Fall> faelle = {
        {"execute",
         [](db::Connection &c) {
             return c.execute(QStringLiteral("UPDATE T SET Name = ? WHERE ID = 1"), {"Neu"});
         }},
        {"select",
         [](db::Connection &c) {
             db::ResultSet rs;
             return c.select(QStringLiteral("SELECT Name FROM T WHERE ID = ?"), rs, {1}) &&
                    rs.rows.size() == 1;
         },
         true},
        {"scalar",
         [](db::Connection &c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt() == 1; },
         true},
        {"begin", [](db::Connection &c) { return c.begin() && c.rollback(); }},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.was);
        sessionBeenden();
        if (fall.liest) {
            EXPECT_TRUE(fall.zugriff(conn())) << conn().lastErrorText().toStdString();
        } else if (!fall.zugriff(conn())) {
            EXPECT_TRUE(istVerbindungsmeldung(conn().lastErrorText()))
                << conn().lastErrorText().toStdString();
        }
        EXPECT_TRUE(fall.zugriff(conn())) << conn().lastErrorText().toStdString();
        EXPECT_TRUE(conn().isOpen());
    }
    EXPECT_EQ(name(), QStringLiteral("Neu"));
}

// A read that loses its session while the server works on it is simply read again; a write
// lost that way is not run a second time (it may have been done), and the next one runs.
TEST_F(MariaDbVerbindungTest, EinMittenImLesenVerlorenerZugriffWirdWiederholt)
{
    const qint64 id = conn().scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    ASSERT_GT(id, 0);
    const auto beenden = [&] {
        return std::thread([this, id] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            admin.execute(QStringLiteral("KILL CONNECTION ?"), {id});
        });
    };
    std::thread t = beenden();
    const QVariant gelesen = conn().scalar(QStringLiteral("SELECT SLEEP(1) + 7"));
    t.join();
    EXPECT_EQ(gelesen.toInt(), 7) << conn().lastErrorText().toStdString();

    const qint64 neu = conn().scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    ASSERT_NE(neu, id);
    ASSERT_TRUE(conn().execute(QStringLiteral("CREATE TABLE Z (N INT)")));
    t = std::thread([this, neu] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        admin.execute(QStringLiteral("KILL CONNECTION ?"), {neu});
    });
    const bool geschrieben =
        conn().execute(QStringLiteral("INSERT INTO Z SELECT 1 FROM DUAL WHERE SLEEP(1) = 0"));
    t.join();
    EXPECT_FALSE(geschrieben);
    EXPECT_TRUE(istVerbindungsmeldung(conn().lastErrorText())) << conn().lastErrorText().toStdString();
    EXPECT_LE(admin.scalar(QStringLiteral("SELECT COUNT(*) FROM Z")).toInt(), 1);
    EXPECT_TRUE(conn().execute(QStringLiteral("INSERT INTO Z VALUES (2)")))
        << conn().lastErrorText().toStdString();
}

// A statement prepared before the loss, as the data sets keep theirs, runs again afterwards.
TEST_F(MariaDbVerbindungTest, EineVorherVorbereiteteAnweisungLaeuftDanachWieder)
{
    std::unique_ptr<db::Statement> st = conn().prepare(QStringLiteral("UPDATE T SET Name = ? WHERE ID = ?"));
    ASSERT_TRUE(st);
    sessionBeenden();
    for (const char *wert : {"Erster", "Zweiter"}) {
        st->reset();
        st->bind(0, QString::fromLatin1(wert));
        st->bind(1, 1);
        if (!st->exec()) {
            EXPECT_TRUE(istVerbindungsmeldung(st->error().message)) << st->error().message.toStdString();
            st->reset();
            st->bind(0, QString::fromLatin1(wert));
            st->bind(1, 1);
            ASSERT_TRUE(st->exec()) << st->error().message.toStdString();
        }
        EXPECT_EQ(st->affectedRows(), 1);
        EXPECT_EQ(name(), QString::fromLatin1(wert));
    }

    db::Query q(&conn());
    q.setSql(QStringLiteral("SELECT ID, Name FROM T"));
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    sessionBeenden();
    ASSERT_TRUE(q.edit());
    q.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Karte"));
    if (!q.post()) {
        EXPECT_TRUE(istVerbindungsmeldung(q.lastError())) << q.lastError().toStdString();
        EXPECT_EQ(q.state(), db::DatasetState::Edit); // the edit waits for the next try
        ASSERT_TRUE(q.post()) << q.lastError().toStdString();
    }
    EXPECT_EQ(name(), QStringLiteral("Karte"));
}

// A loss inside a transaction: the server has dropped what it held; nothing after the loss runs
// on its own until the transaction's owner rolls back, and then the connection works again.
TEST_F(MariaDbVerbindungTest, EinVerlustInDerTransaktionLaesstNichtsHalbGeschrieben)
{
    ASSERT_TRUE(conn().begin());
    ASSERT_TRUE(conn().execute(QStringLiteral("UPDATE T SET Name = 'Halb' WHERE ID = 1")));
    sessionBeenden();
    EXPECT_FALSE(conn().execute(QStringLiteral("INSERT INTO T VALUES (2, 'Rest')")));
    EXPECT_TRUE(istVerbindungsmeldung(conn().lastErrorText())) << conn().lastErrorText().toStdString();
    EXPECT_TRUE(conn().lastError().isConnectionLoss());
    EXPECT_TRUE(conn().inTransaction());
    EXPECT_FALSE(conn().execute(QStringLiteral("INSERT INTO T VALUES (3, 'Rest')")));
    EXPECT_FALSE(conn().commit());
    EXPECT_TRUE(istVerbindungsmeldung(conn().lastErrorText())) << conn().lastErrorText().toStdString();
    EXPECT_TRUE(conn().rollback());
    EXPECT_FALSE(conn().inTransaction());

    EXPECT_EQ(name(), QStringLiteral("Alt"));
    EXPECT_EQ(admin.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    EXPECT_TRUE(conn().execute(QStringLiteral("INSERT INTO T VALUES (2, 'Danach')")))
        << conn().lastErrorText().toStdString();
    EXPECT_EQ(admin.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);

    // the guard of a transaction rolls back by itself
    {
        db::Transaction t(conn());
        ASSERT_TRUE(t.isActive());
        ASSERT_TRUE(conn().execute(QStringLiteral("DELETE FROM T")));
        sessionBeenden();
        EXPECT_FALSE(conn().execute(QStringLiteral("INSERT INTO T VALUES (9, 'Rest')")));
        EXPECT_FALSE(t.commit());
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(admin.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
    EXPECT_TRUE(conn().execute(QStringLiteral("UPDATE T SET Name = 'Wieder' WHERE ID = 1")));
    EXPECT_EQ(name(), QStringLiteral("Wieder"));
}

// While no new session can be had every access fails with the German message, and the
// connection still counts as open, so that it works again once the server lets it in.
TEST_F(MariaDbVerbindungTest, SolangeKeineNeueSitzungMoeglichIstSagtJederZugriffWasFehlt)
{
    const QString schema = tdb.params().database;
    sessionBeenden();
    // a new session for this schema is refused until it exists again
    ASSERT_TRUE(admin.execute(QStringLiteral("DROP DATABASE `%1`").arg(schema)));
    for (int versuch = 0; versuch < 2; ++versuch) {
        EXPECT_FALSE(conn().execute(QStringLiteral("UPDATE T SET Name = 'Neu' WHERE ID = 1")));
        EXPECT_TRUE(istVerbindungsmeldung(conn().lastErrorText())) << conn().lastErrorText().toStdString();
        EXPECT_TRUE(conn().isOpen());
    }
    EXPECT_TRUE(conn().lastErrorText().contains(QStringLiteral("nicht wiederherstellen")))
        << conn().lastErrorText().toStdString();
    EXPECT_TRUE(conn().lastError().isConnectionLoss());
    ASSERT_TRUE(admin.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(schema)));
    ASSERT_TRUE(admin.execute(
        QStringLiteral("CREATE TABLE `%1`.T (ID INT PRIMARY KEY, Name VARCHAR(30))").arg(schema)));
    EXPECT_TRUE(conn().execute(QStringLiteral("INSERT INTO T VALUES (1, 'Wieder')")))
        << conn().lastErrorText().toStdString();
    EXPECT_EQ(admin.scalar(QStringLiteral("SELECT Name FROM `%1`.T").arg(schema)).toString(),
              QStringLiteral("Wieder"));
}

} // namespace
