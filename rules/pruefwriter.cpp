/*
 * Brackets the statements of one student in a database transaction, or in a savepoint when a
 * transaction is already open, and offers a recording counterpart that collects them in a vector.
 * Both are driven in the order Beginnen, Ausfuehren, then Abschliessen or Verwerfen. The SQL
 * writer remembers an open bracket in m_offen and its kind in m_savepoint; the recording one
 * remembers in m_start where the bracket began.
 */
#include "rules/pruefwriter.h"

#include "core/db/connection.h"
#include "core/db/transactionhandler.h"

namespace rules {

namespace {
const QString kSavepoint = QStringLiteral("pruefalgo_schueler");
}

TSqlPruefWriter::TSqlPruefWriter(db::Connection *connection)
    : m_connection(connection), m_handler(std::make_unique<TTransactionHandler>())
{
    m_handler->setConnection(connection);
}

TSqlPruefWriter::~TSqlPruefWriter()
{
    // A bracket left open is undone here, so the connection must outlive the writer.
    if (m_offen)
        Verwerfen();
}

bool TSqlPruefWriter::Beginnen()
{
    m_fehler.clear();
    if (!m_connection || !m_connection->isOpen()) {
        m_fehler = QStringLiteral("Es ist keine Datenbankverbindung gesetzt.");
        return false;
    }
    // A caller's trial run holds an outer transaction; nest with a savepoint then.
    m_savepoint = m_connection->inTransaction();
    bool ok = m_savepoint ? m_connection->execute(QStringLiteral("SAVEPOINT ") + kSavepoint)
                          : m_connection->begin();
    if (!ok) {
        m_fehler = m_connection->lastErrorText();
        return false;
    }
    m_offen = true;
    return true;
}

bool TSqlPruefWriter::Ausfuehren(const QString &sql, const QVariantList &params)
{
    if (m_handler->DoExecute(sql, params))
        return true;
    m_fehler = m_handler->MessageText();
    return false;
}

bool TSqlPruefWriter::Abschliessen()
{
    if (!m_offen)
        return true;
    // Cleared first, so a Verwerfen after a failed commit does nothing; the undo for that case
    // follows below.
    m_offen = false;
    bool ok = m_savepoint ? m_connection->execute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint)
                          : m_connection->commit();
    if (!ok) {
        m_fehler = m_connection->lastErrorText();
        if (m_savepoint)
            m_connection->execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        else
            m_connection->rollback();
    }
    return ok;
}

void TSqlPruefWriter::Verwerfen()
{
    if (!m_offen)
        return;
    m_offen = false;
    if (m_savepoint) {
        // Rolling back to a savepoint keeps it defined, so it is released as well.
        m_connection->execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        m_connection->execute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
    } else {
        m_connection->rollback();
    }
}

bool TAufzeichnenderPruefWriter::Beginnen()
{
    m_start = Anweisungen.size();
    m_fehler.clear();
    return true;
}

bool TAufzeichnenderPruefWriter::Ausfuehren(const QString &sql, const QVariantList &params)
{
    if (!FehlerBei.isEmpty() && sql.contains(FehlerBei)) {
        m_fehler = QStringLiteral("Anweisung abgelehnt: ") + FehlerBei;
        return false;
    }
    Anweisungen.push_back({sql, params});
    return true;
}

bool TAufzeichnenderPruefWriter::Abschliessen()
{
    m_start = Anweisungen.size();
    return true;
}

void TAufzeichnenderPruefWriter::Verwerfen()
{
    // With 5 statements at Beginnen and 3 recorded since, the 3 go and the 5 stay.
    Anweisungen.resize(m_start);
}

} // namespace rules
