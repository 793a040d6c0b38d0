#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/connector.h"

// Access files are read through mdbtools and SQL Server through FreeTDS. No Access file can
// be made on Linux and no SQL Server runs here, so these tests cover the failure paths.

namespace {

TEST(Odbc, MissingOrForeignAccessFilesAndAnUnreachableServerFailCleanly)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath("kein.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    db::ConnectionParams missing;
    missing.kind = db::DriverKind::ODBC;
    missing.database = dir.filePath("fehlt.accdb");
    db::Connection c;
    EXPECT_FALSE(c.open(missing));
    EXPECT_TRUE(c.lastErrorText().contains(QStringLiteral("existiert nicht")))
        << c.lastErrorText().toStdString();

    db::ConnectionParams foreign = missing;
    foreign.database = dir.filePath("kein.mdb");
    EXPECT_FALSE(c.open(foreign));
    EXPECT_FALSE(c.lastErrorText().isEmpty());
    EXPECT_FALSE(c.isOpen());

    // SQL Server on a closed port: a quick, clean failure with the connection-file message
    const QString con = dir.filePath("mssql.con");
    QFile f(con);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Tessilconnection]\r\nProviderName=MSSQL\r\nServer=127.0.0.1\r\nPort=1\r\nDatabase=schule\r\n"
            "Username=sa\r\n");
    f.close();
    TTessilConnector connector(&c);
    connector.setConnectionFile(con);
    EXPECT_EQ(connector.DBProviderType, TConnectorProviderType::dbpMSSQL);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(connector.Connect());
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(
        connector.ErrorMessage(),
        QStringLiteral("Die Verbindungsdatei \"%1\" enthält falsche Angaben oder die Datenbank \"schule\" "
                       "existiert nicht")
            .arg(con));
    EXPECT_FALSE(connector.DriverErrorMessage().isEmpty());
}

} // namespace
