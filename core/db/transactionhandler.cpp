/*
 * Runs changing SQL statements on a borrowed connection and remembers the last failure. The
 * DoExecute overloads all end in run(), which passes the statement on and, on failure, fills
 * error, message and optional log together. A start module creates and destroys the shared
 * instance; until setConnection() has supplied a connection, statements fail with a message.
 * SetEvents() ties data sets to the handler's hooks.
 */
#include "core/db/transactionhandler.h"

#include <QObject>

#include "core/db/query.h"
#include "core/util/startmodules.h"

TTransactionHandler *TransactionHandler = nullptr;

namespace {
// A function-local static is built on first use, so a viewer can be installed without depending on
// the initialisation order across source files.
TTransactionHandler::ErrorLogViewer &viewer()
{
    static TTransactionHandler::ErrorLogViewer v;
    return v;
}
} // namespace

TTransactionHandler *createTransactionHandler()
{
    if (!TransactionHandler)
        TransactionHandler = new TTransactionHandler;
    return TransactionHandler;
}

void destroyTransactionHandler()
{
    delete TransactionHandler;
    TransactionHandler = nullptr;
}

TESSIL_START_MODULE("uTransactionHandler_UniDAC", [] { createTransactionHandler(); }, destroyTransactionHandler);

TTransactionHandler::TTransactionHandler() = default;
TTransactionHandler::~TTransactionHandler() = default;

void TTransactionHandler::setConnection(db::Connection *connection)
{
    m_connection = connection;
}

template <typename Params>
bool TTransactionHandler::run(const QString &sql, const Params &params, qint64 *affected)
{
    // Without a connection the error is built here with code -1 and then takes the same path as a
    // database error, log included.
    if (!m_connection) {
        m_lastError = db::DbError{};
        m_lastError.code = -1;
        m_lastError.message = QStringLiteral("Es ist keine Datenbankverbindung gesetzt.");
    } else if (m_connection->execute(sql, params, affected)) {
        return true;
    } else {
        m_lastError = m_connection->lastError();
    }
    m_messageText = m_lastError.message;
    // The log entry joins message and SQL text; bound values do not appear in it.
    if (m_logErrors)
        m_errors << m_messageText + QStringLiteral(": ") + sql;
    return false;
}

bool TTransactionHandler::DoExecute(const QString &sql, const QVariantMap &params)
{
    return run(sql, params, nullptr);
}

bool TTransactionHandler::DoExecute(const QString &sql, const QVariantList &params)
{
    return run(sql, params, nullptr);
}

bool TTransactionHandler::DoExecute(const QString &sql, qint64 &affectedRows, const QVariantMap &params)
{
    return run(sql, params, &affectedRows);
}

bool TTransactionHandler::DoExecute(const QString &sql, qint64 &affectedRows, const QVariantList &params)
{
    return run(sql, params, &affectedRows);
}

bool TTransactionHandler::InTransaction() const
{
    return m_connection && m_connection->inTransaction();
}

void TTransactionHandler::setLogErrors(bool on)
{
    // Setting the flag, even to its present value, starts with an empty list.
    m_logErrors = on;
    m_errors.clear();
}

void TTransactionHandler::ShowErrorLog()
{
    if (viewer())
        viewer()(m_errors, QStringLiteral("Transaktionsprotokoll"));
    m_errors.clear();
}

void TTransactionHandler::setErrorLogViewer(ErrorLogViewer v)
{
    viewer() = std::move(v);
}

void TTransactionHandler::SetEvents(db::Dataset *dataset)
{
    if (!dataset)
        return;
    // An event that already has a handler keeps it. The lambdas hold this, so the handler must
    // outlive the data set or its events.
    if (!dataset->beforePost)
        dataset->beforePost = [this](db::Dataset &ds) { DoBeforePost(ds); };
    if (!dataset->afterPost)
        dataset->afterPost = [this](db::Dataset &ds) { DoAfterPost(ds); };
    if (!dataset->afterCancel)
        dataset->afterCancel = [this](db::Dataset &ds) { DoAfterCancel(ds); };
    if (!dataset->beforeDelete)
        dataset->beforeDelete = [this](db::Dataset &ds) { DoBeforeDelete(ds); };
    if (!dataset->afterDelete)
        dataset->afterDelete = [this](db::Dataset &ds) { DoAfterDelete(ds); };
}

void TTransactionHandler::SetEvents(QObject *owner, db::Connection *connection)
{
    if (!owner)
        return;
    // findChildren searches the whole tree below owner, not just its direct children.
    const auto queries = owner->findChildren<db::Query *>();
    for (db::Query *q : queries) {
        if (q->connection() == connection)
            SetEvents(q);
    }
}
