/*
 * Works out the next key for a table, first checking on SQL Server whether the key column is an
 * identity column. GetNewID settles the database format, then takes the identity answer from the
 * last table used, from the list of tables looked up before, or from a query on sys.columns. Where
 * no identity is found, GetNextID supplies the number and any error text. The connection has to be
 * set before keys are asked for, and the program shares one instance through PrimaryKeyManager.
 */
#include "core/db/primarykeymanager.h"

#include "core/db/connection.h"
#include "core/db/providertype.h"
#include "core/db/sqlutils.h"
#include "core/util/startmodules.h"

TPrimaryKeyManager *PrimaryKeyManager = nullptr;

TPrimaryKeyManager *createPrimaryKeyManager()
{
    if (!PrimaryKeyManager)
        PrimaryKeyManager = new TPrimaryKeyManager;
    return PrimaryKeyManager;
}

void destroyPrimaryKeyManager()
{
    delete PrimaryKeyManager;
    PrimaryKeyManager = nullptr;
}

TESSIL_START_MODULE("uPrimaryKeyManager_UNIDAC", [] { createPrimaryKeyManager(); }, destroyPrimaryKeyManager);

TPrimaryKeyManager::TPrimaryKeyManager() = default;
TPrimaryKeyManager::~TPrimaryKeyManager() = default;

void TPrimaryKeyManager::setConnection(db::Connection *connection)
{
    m_connection = connection;
}

void TPrimaryKeyManager::Close()
{
    m_connection = nullptr;
}

// Answers from the list that lookUpIdentity fills and runs no query, so false also stands for a
// table not looked up yet.
bool TPrimaryKeyManager::TableHasIdentity(const QString &table) const
{
    for (int i = 0; i < m_tables.size(); ++i) {
        if (m_tables[i].compare(table, Qt::CaseInsensitive) == 0)
            return m_identity[i];
    }
    return false;
}

bool TPrimaryKeyManager::lookUpIdentity(const QString &table, const QString &keyColumn)
{
    bool identity = false;
    db::ResultSet rs;
    if (m_connection &&
        m_connection->select(QStringLiteral("SELECT name, is_identity FROM sys.columns "
                                            "WHERE [object_id] = object_id(?) AND [name] = ?"),
                             rs, {table, keyColumn}) &&
        !rs.rows.isEmpty()) {
        identity = rs.rows.first().value(1).toBool();
    }
    // any error counts as "no identity"
    m_tables << table;
    // Appended together with the name, since an index found in m_tables is used on m_identity as
    // well.
    m_identity << identity;
    m_currentTable = table;
    m_currentIdentity = identity;
    return identity;
}

qint64 TPrimaryKeyManager::GetNewID(const QString &table, const QString &keyColumn)
{
    m_errorMessage.clear();
    // GetDBFormat gives an empty text for a null connection; the format then stays empty and is
    // asked for again at the next call.
    if (m_format.isEmpty())
        m_format = GetDBFormat(m_connection);
    if (m_format == u"MSSQL") {
        bool identity;
        if (!m_currentTable.isEmpty() && m_currentTable.compare(table, Qt::CaseInsensitive) == 0) {
            identity = m_currentIdentity;
        } else {
            const int i = [&] {
                for (int k = 0; k < m_tables.size(); ++k) {
                    if (m_tables[k].compare(table, Qt::CaseInsensitive) == 0)
                        return k;
                }
                return -1;
            }();
            identity = i >= 0 ? m_identity[i] : lookUpIdentity(table, keyColumn);
            if (i >= 0) {
                m_currentTable = table;
                m_currentIdentity = identity;
            }
        }
        if (identity)
            return -1;
    }
    return GetNextID(m_connection, table, keyColumn, &m_errorMessage);
}
