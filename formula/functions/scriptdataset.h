#pragma once

// What scripts can do with a data set. The host wraps its own data sets in a subclass and hands the wrapper
// to scripts as an object reference (ObjectTable); the formula library knows nothing of the database layer.

#include <QObject>
#include <QStringList>
#include <algorithm>

#include "formula/variant.h"

namespace formula {

class ScriptDataset : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isActive() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;
    virtual void prior() = 0;
    virtual void next() = 0;
    virtual bool bof() const = 0;
    virtual bool eof() const = 0;

    // Fields and editing; a data set that cannot do this raises EScriptException.
    virtual QStringList fieldNames() const;
    virtual Variant fieldValue(const QString &name) const;
    virtual void setFieldValue(const QString &name, const Variant &value);
    virtual int recordCount() const;
    virtual int recNo() const;
    virtual void append();
    virtual void insert();
    virtual void edit();
    virtual void post();
    virtual void cancel();
    virtual void deleteRecord();
    bool isEmpty() const { return recordCount() == 0; }

    // 0 inactive, 1 browse, 2 edit, 3 insert.
    virtual int state() const { return isActive() ? 1 : 0; }
    virtual bool canModify() const { return false; }

    // Built on the operations above. Locate options: 1 without regard to case, 2 partial key (prefix).
    // Not found: the current record stays.
    bool locate(const QStringList &fields, const QList<Variant> &values, int options);
    // Moves by n records; gives the number of records actually moved (negative backwards).
    int moveBy(int n);
    void disableControls() { ++m_disabled; }
    void enableControls() { m_disabled = std::max(0, m_disabled - 1); }
    bool controlsDisabled() const { return m_disabled > 0; }

private:
    int m_disabled = 0;
};

// A data set held in memory: rows of values under fixed field names.
class MemoryScriptDataset : public ScriptDataset
{
    Q_OBJECT
public:
    explicit MemoryScriptDataset(QStringList fields = {}, QObject *parent = nullptr);

    void addRow(const QList<Variant> &values);

    void open() override;
    void close() override;
    bool isActive() const override { return m_active; }
    void first() override;
    void last() override;
    void prior() override;
    void next() override;
    bool bof() const override { return m_bof; }
    bool eof() const override { return m_eof; }
    QStringList fieldNames() const override { return m_fields; }
    Variant fieldValue(const QString &name) const override;
    void setFieldValue(const QString &name, const Variant &value) override;
    int recordCount() const override { return m_active ? int(m_rows.size()) : 0; }
    int recNo() const override { return m_active && !m_rows.isEmpty() ? m_pos + 1 : 0; }
    void append() override;
    void insert() override;
    void edit() override;
    void post() override;
    void cancel() override;
    void deleteRecord() override;
    int state() const override;
    bool canModify() const override { return true; }

private:
    int column(const QString &name) const;
    void requireActive() const;

    QStringList m_fields;
    QList<QList<Variant>> m_rows;
    QList<Variant> m_buffer;
    enum class State { Browse, Edit, Insert } m_state = State::Browse;
    int m_pos = 0;
    bool m_active = false, m_bof = true, m_eof = true;
};

} // namespace formula
