#pragma once

// Next key of a table: the highest value plus one, or -1 for an identity column on
// SQL Server (the INSERT then leaves the column out).

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

class TPrimaryKeyManager
{
public:
    TPrimaryKeyManager();
    ~TPrimaryKeyManager();
    TPrimaryKeyManager(const TPrimaryKeyManager &) = delete;
    TPrimaryKeyManager &operator=(const TPrimaryKeyManager &) = delete;

    void setConnection(db::Connection *connection);
    db::Connection *Connection() const { return m_connection; }

    // 0 on an error (message in ErrorMessage); no valid key is 0.
    qint64 GetNewID(const QString &table, const QString &keyColumn);
    bool TableHasIdentity(const QString &table) const;
    void Close();
    const QString &ErrorMessage() const { return m_errorMessage; }

private:
    bool lookUpIdentity(const QString &table, const QString &keyColumn);

    db::Connection *m_connection = nullptr;
    QStringList m_tables;   // looked up, in lookup order
    QList<bool> m_identity; // per entry of m_tables
    QString m_format;       // taken at the first GetNewID and kept
    QString m_currentTable;
    bool m_currentIdentity = false;
    QString m_errorMessage;
};

extern TPrimaryKeyManager *PrimaryKeyManager;
TPrimaryKeyManager *createPrimaryKeyManager();
void destroyPrimaryKeyManager();
