#pragma once

// The base of the demo generators: statements with bound values that throw on failure, so a
// demo school that cannot be written stops with the database's message instead of half-filled.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "core/db/connection.h"

namespace ovrak::demo {

class DemoWriter
{
protected:
    explicit DemoWriter(db::Connection &c) : m_c(c) {}

    void exec(const QString &sql, const QVariantList &params = {})
    {
        if (!m_c.execute(sql, params))
            throw std::runtime_error(m_c.lastErrorText().toStdString());
    }
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {})
    {
        db::ResultSet rs;
        if (!m_c.select(sql, rs, params))
            throw std::runtime_error(m_c.lastErrorText().toStdString());
        return rs.rows;
    }
    // Reads rows one by one until `take` returns false, for a writer that needs only the first few
    // rows of a long ordered list. Nothing is written while the rows are read.
    template <typename Take> void eachRow(const QString &sql, const QVariantList &params, Take take)
    {
        auto st = prepared(sql);
        st->bindAll(params);
        if (!st->exec())
            throw std::runtime_error(st->error().message.toStdString());
        const int n = st->columnCount();
        QVariantList row;
        while (st->next()) {
            row.clear();
            for (int i = 0; i < n; ++i)
                row.append(st->value(i));
            if (!take(std::as_const(row)))
                return;
        }
        if (!st->error().isEmpty())
            throw std::runtime_error(st->error().message.toStdString());
    }
    // "<prefix> IN (...)" over the keys, a chunk of keys per statement instead of a statement per
    // row; `values` are bound first.
    void execForKeys(const QString &prefix, const QVariantList &values, const QList<qint64> &keys)
    {
        constexpr qsizetype chunk = 500;
        for (qsizetype i = 0; i < keys.size(); i += chunk) {
            const qsizetype n = std::min(chunk, keys.size() - i);
            QVariantList params = values;
            for (qsizetype k = 0; k < n; ++k)
                params << keys[i + k];
            exec(QStringLiteral("%1 IN (%2)").arg(prefix, QStringList(n, QStringLiteral("?")).join(QLatin1Char(','))),
                 params);
        }
    }
    // A statement prepared once for the many rows of a writer.
    std::unique_ptr<db::Statement> prepared(const QString &sql)
    {
        auto st = m_c.prepare(sql);
        if (!st)
            throw std::runtime_error(m_c.lastErrorText().toStdString());
        return st;
    }
    static void exec(db::Statement &st, const QVariantList &params)
    {
        st.reset();
        st.bindAll(params);
        if (!st.exec())
            throw std::runtime_error(st.error().message.toStdString());
    }
    // The key the database gave the inserted row.
    qint64 insert(const QString &sql, const QVariantList &params)
    {
        auto st = m_c.prepare(sql);
        if (!st)
            throw std::runtime_error(m_c.lastErrorText().toStdString());
        st->bindAll(params);
        if (!st->exec())
            throw std::runtime_error(st->error().message.toStdString());
        return st->lastInsertId();
    }
    // The next free key of a table the generator fills alone; table names are fixed texts of the
    // generators.
    qint64 nextId(const char *table)
    {
        return m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM %1").arg(QLatin1String(table)))
            .toLongLong();
    }

    db::Connection &m_c;
};

} // namespace ovrak::demo
