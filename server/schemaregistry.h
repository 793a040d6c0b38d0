#pragma once

// The server's list of school schemas (registry file "schemata.json" in the data folder):
// name, database kind, the database user of the schema with its bcrypt hash, the school number.

#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>

namespace ovrak {

enum class SchemaKind { SQLite, MariaDB };

struct SchemaEntry
{
    QString name;
    SchemaKind kind = SchemaKind::SQLite;
    QString user;         // database user named when the schema was created
    QString passwordHash; // bcrypt of that user's password
    int schulNr = 0;      // set by the school initialisation
    // MariaDB: the hosts of the accounts the server created for this schema (dropped with it).
    QStringList accountHosts;
    // Written before a MariaDB creation starts and cleared when it is complete: an entry still
    // pending at the next start is the remainder of an interrupted creation.
    bool pending = false;
};

// Schema and user names from requests pass this before they reach SQL or a path:
// 1 to 64 ASCII letters, digits and underscores, hyphens after the first character.
bool isValidSchemaName(const QString &name);

class SchemaRegistry
{
public:
    explicit SchemaRegistry(QString dataFolder);

    bool load(QString *error = nullptr);

    // Complete schemas only: a pending creation is not a schema yet.
    bool find(const QString &name, SchemaEntry *entry = nullptr) const; // without regard to case
    QList<SchemaEntry> entries() const;
    QList<SchemaEntry> pendingEntries() const;
    bool add(const SchemaEntry &entry, QString *error = nullptr); // replaces an entry of that name
    bool remove(const QString &name, QString *error = nullptr);
    bool setSchulNr(const QString &name, int schulNr, QString *error = nullptr);

    // Where the SQLite file of a schema lies (name checked by the caller).
    QString sqliteFile(const QString &name) const;
    QString dataFolder() const { return m_folder; }

private:
    bool saveLocked(QString *error);

    QString m_folder;
    mutable std::mutex m_mutex;
    QList<SchemaEntry> m_entries;
};

} // namespace ovrak
