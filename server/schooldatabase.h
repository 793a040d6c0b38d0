#pragma once

// Storage of the school schemas: SQLite files in the data folder or databases on a
// MariaDB server. Creates them from the schema description, opens, drops and exports them.

#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>

#include "server/schemaregistry.h"

namespace db {
class Connection;
}

namespace ovrak {

enum class SqlDialect;

struct MariaDbAccount
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 3306;
    QString socket;
    QString user;
    QString password; // read from passwordFile at start, never kept in the settings file
    QString passwordFile;
    QString tlsCaFile;             // a database server on another machine: CA of its certificate
    bool allowUnencrypted = false; // ... or, when allowed, without TLS
    // Hosts the accounts of new schemas are created for (the machines their users connect from).
    QStringList accountHosts = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
    bool isSet() const { return !user.isEmpty(); }
};

// Bounds of one restore: rows and bytes of values copied from the file.
struct RestoreLimits
{
    qint64 maxRows = 50'000'000;
    qint64 maxBytes = qint64(8) * 1024 * 1024 * 1024;
};

// Whose users and rights a restored database holds.
enum class RestoredUsers {
    FromFile,    // root and administrators: the file's
    KeepCurrent, // a user who may restore but not administer: the users and rights stay as they are
};

class SchoolDatabases
{
public:
    SchoolDatabases(SchemaRegistry &registry, MariaDbAccount mariadb);

    bool hasMariaDb() const { return m_mariadb.isSet(); }

    // Empty when the MariaDB account works and the server resolves table names without regard
    // to case (the program writes some names with other capitals); otherwise what is wrong.
    QString checkMariaDb() const;

    bool open(const SchemaEntry &entry, db::Connection &connection, QString *error = nullptr) const;

    // Makes the empty school database of the name with every table and view. A MariaDB database
    // or account of that name that exists already is never touched (refused); a leftover SQLite
    // file in the data folder is replaced. On MariaDB the creation is recorded in the registry as
    // pending while it runs; the caller registers the entry it gets in made when it is done.
    bool create(const QString &name, SchemaKind kind, const QString &dbUser, const QString &dbPassword,
                QString *error = nullptr, SchemaEntry *made = nullptr);
    // Removes the storage of the schema and, on MariaDB, the accounts made for it and every grant
    // left on its database.
    bool drop(const SchemaEntry &entry, QString *error = nullptr);
    // 1 when the MariaDB server has an account of that user name (any host), 0 when not, -1 on errors.
    int accountExists(const QString &user, QString *error = nullptr) const;
    static QString accountTakenMessage(const QString &user);
    // Removes what interrupted creations left (of that name, or all with an empty name) and
    // their pending registry entries.
    bool clearInterruptedCreations(const QString &name = {}, QString *error = nullptr);

    // True when the storage of that name exists outside the registry's knowledge: a MariaDB
    // database of the name, or one of the MariaDB server's own databases.
    bool foreignDatabaseExists(const QString &name, SchemaKind kind) const;

    // Writes the whole school database as an SQLite file (through a temporary file and a rename).
    bool exportSqlite(const SchemaEntry &entry, const QString &targetFile, QString *error = nullptr) const;

    // Creates every table, index and view on an open, empty database; an SQLite file is stamped with
    // the schema version (PRAGMA user_version).
    static bool createSchemaObjects(db::Connection &connection, SqlDialect dialect, QString *error = nullptr);

    // SQLite plans by the statistics a file carries, and a file gets them only from ANALYZE: run
    // where a school file was made, restored or filled in bulk. MariaDB keeps its own (nothing done).
    static bool updatePlannerStatistics(db::Connection &connection, QString *error = nullptr);

    // Copies the rows of every table of the description from one open school database into another;
    // one transaction on the target. With clearTarget the target's rows are deleted first (in the
    // same transaction). Tables or columns the source lacks stay empty and are listed in notes.
    static bool copyRows(db::Connection &from, db::Connection &to, QString *error = nullptr,
                         bool clearTarget = false, QStringList *notes = nullptr);

    // Replaces the content of a school database by that of an SQLite school file: the rows of the
    // tables of the description only (never views of the file), within the restore limits. The new
    // content is built aside; the locks are taken only to swap it in. A file that lacks a table of
    // its schema version is refused (a table of a later version is made empty and noted); nothing
    // is changed on failure.
    bool restoreFromSqlite(const SchemaEntry &entry, const QString &sqliteFile, QStringList *notes = nullptr,
                           QString *error = nullptr, RestoredUsers users = RestoredUsers::FromFile);

    void setRestoreLimits(const RestoreLimits &limits) { m_restoreLimits = limits; }
    // The locks a restore takes for its final swap: that of schema creation and deletion and that
    // of account changes.
    void setSwapLocks(std::mutex *admin, std::mutex *accounts)
    {
        m_adminLock = admin;
        m_accountLock = accounts;
    }
    // The tables that hold program users and their rights.
    static const QStringList &userTables();

    QString temporaryFile(const QString &purpose) const;

private:
    struct CopyOptions
    {
        bool clearTarget = false;
        QStringList *notes = nullptr;
        QSet<QString> sourceTables; // lower case; empty: every table and view of the source
        QSet<QString> skip;         // lower case
        QSet<QString> only;         // lower case; empty: all
        qint64 maxRows = 0;         // 0: unbounded
        qint64 maxBytes = 0;
    };
    static bool copyTables(db::Connection &from, db::Connection &to, const CopyOptions &options,
                           QString *error);
    bool swapInMariaDb(const SchemaEntry &entry, const QString &staging, QString *error);
    bool openServer(db::Connection &connection, QString *error) const;

    SchemaRegistry &m_registry;
    MariaDbAccount m_mariadb;
    RestoreLimits m_restoreLimits;
    std::mutex *m_adminLock = nullptr;
    std::mutex *m_accountLock = nullptr;
};

} // namespace ovrak
