#pragma once

// The small interface behind db::Connection. Nothing outside core/db includes this.
//
// Options of ConnectionParams the drivers read besides their own: "selectOnly" (SQLite: an
// authorizer allows reads of the main database only) and "statementTimeoutMs" (SQLite, MariaDB:
// a statement running longer is ended). Both serve SQL that comes from outside the program.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/db/connection.h"

namespace db {

// Runs its hook once, before the next statement of the session that may change data: a caller's
// savepoint is so set only when its work writes at all. The driver's statements hold it.
struct WriteGate
{
    std::function<bool()> beforeWrite;
    DbError failure; // why the hook failed; the statement then does not run

    // False when the hook failed.
    bool pass()
    {
        if (!beforeWrite)
            return true;
        const std::function<bool()> hook = std::move(beforeWrite);
        beforeWrite = nullptr;
        return hook();
    }
};

class Driver
{
public:
    virtual ~Driver() = default;
    virtual bool open(const ConnectionParams &params) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual std::unique_ptr<Statement> prepare(const QString &sql) = 0;
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    virtual bool inTransaction() const = 0;
    virtual QStringList tables() = 0;
    virtual QList<ColumnInfo> columns(const QString &table) = 0;
    // Changes whenever a row may have changed since the last call, by this session or another;
    // -1 when the kind cannot tell.
    virtual qint64 dataVersion() = 0;
    const DbError &lastError() const { return m_error; }
    // Whether this kind's statements pass the gate before they write.
    virtual bool hasWriteGate() const = 0;
    WriteGate &writeGate() { return m_writeGate; }

protected:
    void setError(int code, const QString &message, const QString &sqlState = {})
    {
        m_error.code = code;
        m_error.message = message;
        m_error.sqlState = sqlState;
        m_error.driver = kind();
    }
    void clearError() { m_error = DbError{}; }
    virtual DriverKind kind() const = 0;
    DbError m_error;
    WriteGate m_writeGate;
};

std::unique_ptr<Driver> createSqliteDriver();
std::unique_ptr<Driver> createMariaDbDriver();
std::unique_ptr<Driver> createOdbcDriver();

} // namespace db
