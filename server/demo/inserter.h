#pragma once

// Rows of one table written in batches: a prepared multi-row INSERT reused for every batch, so
// that SQLite runs one statement per batch and MariaDB takes one round trip per batch.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

#include "core/db/connection.h"

namespace ovrak::demo {

class Inserter
{
public:
    Inserter(db::Connection &c, const QString &table, const QStringList &columns);
    // Sends the rest; a failure here is kept for lateInsertFailure().
    ~Inserter();
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;

    // One row, its values in the order of the columns (missing ones are NULL). Throws on failure.
    void operator()(const QVariantList &values);
    // Sends the rows held so far, for a writer that reads them back. Throws on failure.
    void flush();

private:
    std::unique_ptr<db::Statement> prepare(int rows);

    db::Connection &m_c;
    QString m_table;
    QStringList m_columns;
    int m_count = 0, m_batch = 1, m_rows = 0;
    std::unique_ptr<db::Statement> m_full;
    std::vector<QVariant> m_values;
};

// The first failure of rows an Inserter sent as it went out of scope, on this thread, since the
// last clearLateInsertFailure().
QString lateInsertFailure();
void clearLateInsertFailure();

} // namespace ovrak::demo
