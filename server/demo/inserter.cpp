/*
 * Collects rows and sends them as multi-row INSERT statements. Values pile up flat, row after row,
 * until a batch is full; flush() then binds them to the prepared statement. The destructor sends
 * what remains and parks a failure in a thread-local string, which callers have to query
 * afterwards.
 */
#include "server/demo/inserter.h"

#include <algorithm>
#include <stdexcept>

namespace ovrak::demo {

namespace {

thread_local QString t_lateFailure;

} // namespace

Inserter::Inserter(db::Connection &c, const QString &table, const QStringList &columns)
    : m_c(c), m_table(table), m_columns(columns), m_count(int(columns.size()))
{
    // SQLite as built here takes 999 parameters per statement, MariaDB far more.
    const int limit = c.kind() == db::DriverKind::SQLite ? 999 : 30000;
    // With 12 columns SQLite gets 999 / 12 = 83 rows per batch; with 5 the cap of 100 applies.
    m_batch = std::clamp(limit / std::max(1, m_count), 1, 100);
    m_full = prepare(m_batch);
    m_values.reserve(size_t(m_batch * m_count));
}

Inserter::~Inserter()
{
    // An exception leaving a destructor would terminate the program.
    try {
        flush();
    } catch (const std::exception &e) {
        if (t_lateFailure.isEmpty())
            t_lateFailure = QString::fromUtf8(e.what());
    }
}

void Inserter::operator()(const QVariantList &values)
{
    for (int i = 0; i < m_count; ++i)
        m_values.push_back(i < values.size() ? values[i] : QVariant());
    if (++m_rows == m_batch)
        flush();
}

void Inserter::flush()
{
    if (m_rows == 0)
        return;
    std::unique_ptr<db::Statement> partial;
    db::Statement *stmt = m_full.get();
    // A shorter rest needs its own statement, because the number of placeholders is fixed when
    // preparing.
    if (m_rows != m_batch) {
        partial = prepare(m_rows);
        stmt = partial.get();
    }
    stmt->reset();
    for (size_t i = 0; i < m_values.size(); ++i)
        stmt->bind(int(i), m_values[i]);
    // Cleared before exec, so the destructor does not send a failed batch again.
    m_values.clear();
    m_rows = 0;
    if (!stmt->exec())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(m_table, stmt->error().message).toStdString());
}

std::unique_ptr<db::Statement> Inserter::prepare(int rows)
{
    const QString one =
        QStringLiteral("(%1)").arg(QStringList(m_count, QStringLiteral("?")).join(QLatin1Char(',')));
    auto stmt = m_c.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(m_table, m_columns.join(QLatin1Char(',')),
                                     QStringList(rows, one).join(QLatin1Char(','))));
    if (!stmt)
        throw std::runtime_error(QStringLiteral("%1: %2").arg(m_table, m_c.lastErrorText()).toStdString());
    return stmt;
}

QString lateInsertFailure()
{
    return t_lateFailure;
}

void clearLateInsertFailure()
{
    t_lateFailure.clear();
}

} // namespace ovrak::demo
