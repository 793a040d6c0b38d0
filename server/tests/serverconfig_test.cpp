// Settings file of the server: the MariaDB password lives in its own owner-only file, and the
// settings of older versions that held it are still read and have it moved out.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "server/serverconfig.h"

using namespace ovrak;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ServerConfig, AnOlderSettingsFileKeepsWorkingAndLosesItsPassword)
{
    QTemporaryDir dir;
    ServerConfig old;
    old.dataFolder = dir.path();
    {
        QFile f(old.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"rootUser":"root","mariadb":{"host":"127.0.0.1","port":3306,"user":"ovrak",)"
                R"("password":"Geheim-DB 1"}})");
    }
    QString error;
    ASSERT_TRUE(old.loadFile(&error)) << error.toStdString();
    EXPECT_EQ(old.mariadb.password, "Geheim-DB 1");
    EXPECT_TRUE(old.mariadbPasswordInFile);

    // Saved before the move (a failed move), nothing is lost.
    ASSERT_TRUE(old.saveFile(&error));
    EXPECT_TRUE(readAll(old.filePath()).contains("Geheim-DB 1"));

    ASSERT_TRUE(old.moveMariaDbPasswordOut(&error)) << error.toStdString();
    EXPECT_FALSE(readAll(old.filePath()).contains("Geheim-DB 1"));
    EXPECT_EQ(readAll(old.mariadbPasswordPath()).trimmed(), "Geheim-DB 1");
    EXPECT_EQ(QFile::permissions(old.mariadbPasswordPath()) & 0x0077, 0) << "owner only";

    ServerConfig again;
    again.dataFolder = dir.path();
    ASSERT_TRUE(again.loadFile(&error)) << error.toStdString();
    EXPECT_EQ(again.mariadb.password, "Geheim-DB 1");
    EXPECT_FALSE(again.mariadbPasswordInFile);
    EXPECT_EQ(again.mariadb.user, "ovrak");
}

TEST(ServerConfig, ThePasswordIsNeverWrittenIntoTheSettings)
{
    QTemporaryDir dir;
    ServerConfig config;
    config.dataFolder = dir.path();
    config.mariadb.user = "ovrak";
    config.mariadb.password = "Geheim-DB 2";
    config.mariadb.passwordFile = dir.filePath("anderswo/kennwort");
    config.mariadb.tlsCaFile = "/etc/schule/ca.pem";
    QString error;
    ASSERT_TRUE(config.saveFile(&error)) << error.toStdString();
    const QByteArray saved = readAll(config.filePath());
    EXPECT_FALSE(saved.contains("Geheim-DB 2"));
    const QJsonObject m = QJsonDocument::fromJson(saved).object().value("mariadb").toObject();
    EXPECT_EQ(m.value("passwordFile").toString(), dir.filePath("anderswo/kennwort"));
    EXPECT_EQ(m.value("tlsCaFile").toString(), "/etc/schule/ca.pem");

    // A named password file that is missing is an error, not an empty password.
    ServerConfig again;
    again.dataFolder = dir.path();
    EXPECT_FALSE(again.loadFile(&error));
    EXPECT_TRUE(error.contains("MariaDB-Kennwort")) << error.toStdString();
}
