#pragma once

// The program-wide executor of changing statements. Every statement commits on its own
// (auto-commit); the handler starts no transactions. Failures are reported by the result
// and MessageText, never shown here: the caller decides.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include "core/db/connection.h"

class QObject;

namespace db {
class Dataset;
}

class TTransactionHandler
{
public:
    TTransactionHandler();
    ~TTransactionHandler();
    TTransactionHandler(const TTransactionHandler &) = delete;
    TTransactionHandler &operator=(const TTransactionHandler &) = delete;

    void setConnection(db::Connection *connection);
    db::Connection *Connection() const { return m_connection; }

    // Values go in as bound parameters (":Name" or "?"), never into the text.
    bool DoExecute(const QString &sql, const QVariantMap &params = {});
    bool DoExecute(const QString &sql, const QVariantList &params);
    bool DoExecute(const QString &sql, qint64 &affectedRows, const QVariantMap &params = {});
    bool DoExecute(const QString &sql, qint64 &affectedRows, const QVariantList &params);

    // Message of the last failed statement; a successful one leaves it as it was.
    const QString &MessageText() const { return m_messageText; }
    // The full error of the last failed statement (duplicate-key test).
    const db::DbError &LastError() const { return m_lastError; }

    bool InTransaction() const;

    // These leave the connection in auto-commit mode on purpose.
    bool Start() { return true; }
    bool Commit() { return true; }
    bool Rollback() { return true; }

    // Data-set hooks; like Start/Commit/Rollback they leave the connection unchanged, so each
    // post and delete commits on its own.
    void DoBeforePost(db::Dataset &) {}
    void DoAfterPost(db::Dataset &) {}
    void DoAfterCancel(db::Dataset &) {}
    void DoBeforeDelete(db::Dataset &) {}
    void DoAfterDelete(db::Dataset &) {}
    // Attaches the hooks to the free events of one data set, or of every query of the owner on the
    // connection.
    void SetEvents(db::Dataset *dataset);
    void SetEvents(QObject *owner, db::Connection *connection);

    void setLogErrors(bool on);
    bool LogErrors() const { return m_logErrors; }
    bool HasErrors() const { return !m_errors.isEmpty(); }
    const QStringList &errors() const { return m_errors; }
    // Shows the error list through the installed viewer (caption "Transaktionsprotokoll"), then empties it.
    void ShowErrorLog();

    // The message-list window lives in ui/, which core cannot include: ui installs the viewer.
    using ErrorLogViewer = std::function<void(const QStringList &lines, const QString &caption)>;
    static void setErrorLogViewer(ErrorLogViewer viewer);

private:
    template <typename Params> bool run(const QString &sql, const Params &params, qint64 *affected);

    db::Connection *m_connection = nullptr;
    QString m_messageText;
    db::DbError m_lastError;
    QStringList m_errors;
    bool m_logErrors = false;
};

// The one program-wide instance; created and destroyed by the start-up sequence.
extern TTransactionHandler *TransactionHandler;
TTransactionHandler *createTransactionHandler();
void destroyTransactionHandler();
