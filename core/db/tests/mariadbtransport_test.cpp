// How MariaDB connections travel: local servers as before, other machines only over verified
// TLS unless the connection file allows them unencrypted.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <mysql.h>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/drivers/mariadbtransport.h"

namespace {

// Only the address goes in and `options` stays empty, so a result for these parameters rests on
// host and socket alone: no CA file and no permission to go unencrypted. A test that needs either
// inserts it into the returned object.
db::ConnectionParams paramsFor(const QString &host, const QString &socket = {})
{
    db::ConnectionParams p;
    p.kind = db::DriverKind::MariaDB;
    p.server = host;
    p.socket = socket;
    return p;
}

} // namespace

TEST(MariaDbTransport, OnlyThisMachineIsReachedWithoutTls)
{
    struct Case
    {
        const char *host;
        const char *socket;
        bool local;
    };
    // The foreign rows sit close to the local ones on purpose: `127.0.0.1.example.org` and
    // `localhost.example.org` begin like a local address, and `::2` differs from `::1` in one
    // digit, so comparing just the beginning of the host would fail here. A socket makes the
    // connection local even when the host names another machine.
    const Case cases[] = {
        {"", "", true},
        {"localhost", "", true},
        {"LOCALHOST", "", true},
        {"127.0.0.1", "", true},
        {"127.1.2.3", "", true},
        {"::1", "", true},
        {"[::1]", "", true},
        {"db.schule.example", "/run/mysqld/mysqld.sock", true},
        {"db.schule.example", "", false},
        {"192.168.10.5", "", false},
        {"127.0.0.1.example.org", "", false},
        {"localhost.example.org", "", false},
        {"::2", "", false},
    };
    for (const Case &c : cases) {
        const db::MariaDbTransport t = db::mariaDbTransport(paramsFor(c.host, c.socket));
        EXPECT_EQ(t.local, c.local) << c.host;
        // Without options TLS is exactly the opposite of local, and neither kind of address is
        // refused.
        EXPECT_EQ(t.useTls, !c.local) << c.host;
        EXPECT_TRUE(t.refusal.isEmpty()) << c.host;
    }
}

TEST(MariaDbTransport, CaFileAndUnencryptedPermissionComeFromTheSettings)
{
    QTemporaryDir dir;
    const QString ca = dir.filePath("schule-ca.pem");
    QFile f(ca);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One line is no complete certificate, so the choice of transport must accept the file without
    // parsing it.
    f.write("-----BEGIN CERTIFICATE-----\n");
    f.close();

    db::ConnectionParams p = paramsFor("db.schule.example");
    p.options.insert(db::kTlsCaFileOption, ca);
    db::MariaDbTransport t = db::mariaDbTransport(p);
    EXPECT_TRUE(t.useTls);
    EXPECT_EQ(t.caFile, ca);

    // The insert replaces the path under the same key. `fehlt.pem` is never created, so the answer
    // must be a refusal and not TLS without that file.
    p.options.insert(db::kTlsCaFileOption, dir.filePath("fehlt.pem"));
    t = db::mariaDbTransport(p);
    EXPECT_FALSE(t.refusal.isEmpty()) << "a CA file that cannot be read is no reason to trust anyone";
    db::Connection c;
    EXPECT_FALSE(c.open(p));
    // The host would fail to connect as well; the text proves that `open` failed because of the CA
    // file.
    EXPECT_TRUE(c.lastErrorText().contains("CA-Datei")) << c.lastErrorText().toStdString();

    // The path of the absent CA file is still in the options, so this also shows that the
    // permission takes precedence: no TLS and no refusal.
    p.options.insert(db::kAllowUnencryptedOption, true);
    t = db::mariaDbTransport(p);
    EXPECT_FALSE(t.useTls);
    EXPECT_TRUE(t.refusal.isEmpty());
}

TEST(MariaDbTransport, TlsIsEnforcedAndVerifiedInConnectorC)
{
    QTemporaryDir dir;
    const QString ca = dir.filePath("schule-ca.pem");
    QFile f(ca);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    db::ConnectionParams p = paramsFor("db.schule.example");
    p.options.insert(db::kTlsCaFileOption, ca);

    // No connection is made: the options are set on a fresh handle and read back from it, which
    // needs no server. `mysql_close` frees the handle.
    MYSQL *m = mysql_init(nullptr);
    ASSERT_NE(m, nullptr);
    db::applyMariaDbTransport(m, db::mariaDbTransport(p));
    // Each flag starts with the opposite of the expected value, here and before the local check
    // below, so a call that writes nothing cannot pass.
    my_bool enforce = 0, verify = 0;
    const char *caSet = nullptr;
    mysql_get_optionv(m, MYSQL_OPT_SSL_ENFORCE, &enforce);
    mysql_get_optionv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    mysql_get_optionv(m, MYSQL_OPT_SSL_CA, &caSet);
    EXPECT_TRUE(enforce);
    EXPECT_TRUE(verify);
    ASSERT_NE(caSet, nullptr);
    // The text belongs to the handle, so it is compared before `mysql_close`.
    EXPECT_EQ(QString::fromLocal8Bit(caSet), ca);
    mysql_close(m);

    m = mysql_init(nullptr);
    db::applyMariaDbTransport(m, db::mariaDbTransport(paramsFor("127.0.0.1")));
    enforce = 1;
    mysql_get_optionv(m, MYSQL_OPT_SSL_ENFORCE, &enforce);
    EXPECT_FALSE(enforce) << "the local server is reached as before";
    mysql_close(m);
}

TEST(MariaDbTransport, TheConnectionFileCarriesTheTlsSettings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("remote.con");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Tessilconnection]\r\nProviderName=MYSQL\r\nServer=db.schule.example\r\nDatabase=schule\r\n"
            "Username=u\r\nTLSCAFile=/etc/schule/ca.pem\r\n");
    f.close();
    TTessilConnector connector(nullptr);
    connector.setConnectionFile(path);
    EXPECT_EQ(connector.params().options.value(db::kTlsCaFileOption).toString(), "/etc/schule/ca.pem");
    // The key is absent from the file so far, and an absent option reads as false.
    EXPECT_FALSE(connector.params().options.value(db::kAllowUnencryptedOption).toBool());

    // Appending puts the line into the section that is still open at the end of the file. The same
    // path is then set again so that the connector reads the changed content.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("AllowUnencrypted=1\r\n");
    f.close();
    connector.setConnectionFile(path);
    EXPECT_TRUE(connector.params().options.value(db::kAllowUnencryptedOption).toBool());
}
