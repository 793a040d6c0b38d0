/*
 * Keeps the state every record source shares, open flag, record number, skip request and events,
 * and leaves the actual moves to the virtual source functions. A walk calls first(), which opens
 * when needed, then next() until eof(). CallbackPipeline implements the source side with a counter
 * and two functions given by the program.
 */
#include "platform/report/pipeline.h"

#include <algorithm>

namespace report {

Pipeline::Pipeline(const QString &userName, const QString &componentName)
    : m_userName(userName), m_componentName(componentName)
{
}

Pipeline::~Pipeline() = default;

QStringList Pipeline::fields() const
{
    return m_fixedFields.isEmpty() ? sourceFields() : m_fixedFields;
}

bool Pipeline::hasField(const QString &name) const
{
    return fields().contains(name, Qt::CaseInsensitive);
}

bool Pipeline::open()
{
    if (m_open)
        return true;
    // Cleared before sourceOpen, which may set them again; they then stay until the next attempt.
    m_openError.clear();
    m_openCancelled = false;
    if (!sourceOpen(openDataSource))
        return false;
    // Set before the handler runs, so that it can already read values and a nested open() returns
    // at once.
    m_open = true;
    m_recordNo = 0;
    if (onAfterOpen)
        onAfterOpen(*this);
    return true;
}

void Pipeline::close()
{
    if (!m_open)
        return;
    sourceClose(closeDataSource);
    m_open = false;
    m_skipRequested = false;
    if (onAfterClose)
        onAfterClose(*this);
}

// An empty source can still give true, without a move event; eof() tells the difference.
bool Pipeline::first()
{
    if (!open())
        return false;
    const bool ok = sourceFirst();
    m_recordNo = 0;
    m_skipRequested = false;
    if (ok && !sourceEof())
        moved();
    return ok;
}

// Stepping past the last record also counts and can return true: with three records the third call
// leaves recordNo at 3, at eof and without an event.
bool Pipeline::next()
{
    if (!m_open || sourceEof())
        return false;
    const bool ok = sourceNext();
    ++m_recordNo;
    m_skipRequested = false;
    if (ok && !sourceEof())
        moved();
    return ok;
}

bool Pipeline::eof() const
{
    return !m_open || sourceEof();
}

// Rewinds the source without an event or a new recordNo, so it belongs before a walk, not inside
// one. A failed open counts as empty.
bool Pipeline::isEmpty()
{
    if (!open())
        return true;
    return !sourceFirst() || sourceEof();
}

QVariant Pipeline::value(const QString &field) const
{
    if (!m_open || sourceEof())
        return {};
    // The source sees the name as it declares it.
    if (m_fixedFields.isEmpty()) {
        QString name;
        return sourceFieldNamed(field, name) ? sourceValue(name) : QVariant();
    }
    for (const QString &name : m_fixedFields) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return sourceValue(name);
    }
    return {};
}

bool Pipeline::sourceFieldNamed(const QString &field, QString &name) const
{
    for (const QString &own : sourceFields()) {
        if (own.compare(field, Qt::CaseInsensitive) == 0) {
            name = own;
            return true;
        }
    }
    return false;
}

void Pipeline::moved()
{
    if (onRecordPositionChange)
        onRecordPositionChange(*this);
}

CallbackPipeline::CallbackPipeline(const QString &userName, const QString &componentName,
                                   const QStringList &fields, CountFunc recordCount, ValueFunc value)
    : Pipeline(userName, componentName), m_fields(fields), m_countFunc(std::move(recordCount)),
      m_valueFunc(std::move(value))
{
}

bool CallbackPipeline::sourceOpen(bool)
{
    m_count = m_countFunc ? std::max(0, m_countFunc()) : 0;
    m_record = 0;
    return true;
}

void CallbackPipeline::sourceClose(bool)
{
    m_count = 0;
    m_record = 0;
}

bool CallbackPipeline::sourceFirst()
{
    // Asked again because the number of rows may have changed since opening, as for a detail under
    // a new master record.
    m_count = m_countFunc ? std::max(0, m_countFunc()) : 0;
    m_record = 0;
    return true;
}

bool CallbackPipeline::sourceNext()
{
    // Stops at m_count, the position that means eof.
    if (m_record < m_count)
        ++m_record;
    return true;
}

QVariant CallbackPipeline::sourceValue(const QString &field) const
{
    return m_valueFunc ? m_valueFunc(m_record, field) : QVariant();
}

} // namespace report
