#pragma once

// Shared by the tests that run the program's sign-in against ovrak-server on the MariaDB test server.

#include <QDir>
#include <QRandomGenerator>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"

namespace sessiontest {

inline ovrak::MariaDbAccount mariaDbFromEnvironment()
{
    ovrak::MariaDbAccount a;
    a.user = qEnvironmentVariable("TESSIL_MARIADB_USER");
    a.password = qEnvironmentVariable("TESSIL_MARIADB_PASSWORD");
    a.host = qEnvironmentVariable("TESSIL_MARIADB_HOST", QStringLiteral("127.0.0.1"));
    a.port = qEnvironmentVariableIntValue("TESSIL_MARIADB_PORT");
    a.socket = qEnvironmentVariable("TESSIL_MARIADB_SOCKET");
    return a;
}

inline QString randomName(const char *prefix)
{
    return QString::fromLatin1(prefix) + QString::number(QRandomGenerator::global()->generate(), 36);
}

// A demo school on the MariaDB test server behind an in-process ovrak-server, with the program's
// folders, registry store and connection file, as the program finds them after installation.
class DemoSitzung
{
public:
    DemoSitzung() : root(dir.path()) {}
    ~DemoSitzung()
    {
        if (server) {
            server->databases().drop(entry);
            server->stop();
        }
        util::SetExeDirOverride(QString());
    }

    // False with the reason when the school could not be set up; skipped is set without MariaDB.
    bool aufbauen(const ovrak::DemoOptions &options, QString *error, bool *skipped)
    {
        *skipped = false;
        const ovrak::MariaDbAccount mariadb = mariaDbFromEnvironment();
        if (!mariadb.isSet() || mariadb.port == 0) {
            *skipped = true;
            return false;
        }
        for (const char *sub : {"program", "group/Connection-Files", "server", "private"})
            root.mkpath(QString::fromLatin1(sub));
        util::RegDone();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.filePath(QStringLiteral("registry")));
        util::SetExeDirOverride(root.filePath(QStringLiteral("program")));
        ovrak::ServerConfig config;
        config.dataFolder = root.filePath(QStringLiteral("server"));
        config.mariadb = mariadb;
        config.logRequests = false;
        server = std::make_unique<ovrak::OvrakServer>(config);
        if (!server->start(error))
            return false;
        schema = randomName("tessil_mw_");
        const QString dbUser = randomName("su");
        const QString dbPassword = randomName("Pw-");
        if (!server->databases().create(schema, ovrak::SchemaKind::MariaDB, dbUser, dbPassword, error, &entry) ||
            !server->registry().add(entry, error))
            return false;
        {
            db::Connection c;
            if (!server->databases().open(entry, c, error))
                return false;
            ovrak::DemoAccount admin{login, QStringLiteral("Administrator"), password, istAdmin};
            if (!ovrak::writeDemoSchool(c, options, {admin}, error))
                return false;
        }
        if (!TTessilConnector::CreateConnectionfile(
                root.filePath(QStringLiteral("group/Connection-Files/")) + schema + QStringLiteral(".con"),
                mariadb.host, schema, dbUser, dbPassword,
                QStringLiteral("https://127.0.0.1:%1").arg(server->port()), mariadb.port))
            return false;
        util::IniFile ini(root.filePath(QStringLiteral("program/ADMIN.INI")));
        ini.writeString(QStringLiteral("Administration"), QStringLiteral("GroupDir"),
                        root.filePath(QStringLiteral("group")));
        ini.writeString(QStringLiteral("Administration"), QStringLiteral("PrivateDir"),
                        root.filePath(QStringLiteral("private")));
        ini.writeString(QStringLiteral("OvrakServer"), QStringLiteral("CAFile"), server->certificateFile());
        return ini.save();
    }

    // A connection of its own to the school database (checks beside the program's).
    bool oeffnen(db::Connection &c, QString *error) { return server->databases().open(entry, c, error); }

    QTemporaryDir dir;
    QDir root;
    std::unique_ptr<ovrak::OvrakServer> server;
    ovrak::SchemaEntry entry;
    QString schema;
    QString login = QStringLiteral("Admin");
    QString password = QStringLiteral("Geheim-42a");
    // The account's administrator flag; a login named after a demo group gets that group's rights.
    bool istAdmin = true;
};

} // namespace sessiontest
