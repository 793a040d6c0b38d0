#pragma once

// The records a report walks. One interface for every source: a db::Dataset, or rows computed just
// in time by the program. The engine moves through a pipeline and reads values; the program joins
// master and detail in its record-move handlers.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class Dataset;
}

namespace report {

class Pipeline
{
public:
    using Event = std::function<void(Pipeline &)>;

    Pipeline(const QString &userName, const QString &componentName);
    virtual ~Pipeline();
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    const QString &userName() const { return m_userName; }
    const QString &componentName() const { return m_componentName; }

    // Field names: the fixed fields when set, else those of the source.
    QStringList fields() const;
    bool hasField(const QString &name) const; // case-insensitive
    void setFixedFields(const QStringList &names) { m_fixedFields = names; }
    const QStringList &fixedFields() const { return m_fixedFields; }

    bool open();
    void close();
    // Why the last open() failed, when the source could tell; shown with the run's message.
    const QString &openError() const { return m_openError; }
    // The last open() failed because the user cancelled a choice: the run ends without a message.
    bool openCancelled() const { return m_openCancelled; }
    bool isOpen() const { return m_open; }

    bool first();
    bool next();
    bool eof() const;
    bool isEmpty();                             // no record (opens when needed)
    int recordNo() const { return m_recordNo; } // 0-based; the engine's group logic reads it
    // Records of the open pipeline; -1 when closed or when the source cannot tell.
    int recordCount() const { return m_open ? sourceRecordCount() : -1; }
    QVariant value(const QString &field) const; // null for an unknown field

    // A script asks that the current record print no detail band; the request ends when the
    // pipeline moves.
    void skipRecord() { m_skipRequested = m_open && !sourceEof(); }
    bool skipRequested() const { return m_skipRequested; }

    // Record moves, also those of first(); the program re-parameterises detail sources here.
    Event onRecordPositionChange;
    Event onAfterOpen;
    Event onAfterClose;

    bool visible = true;
    QString tag;
    bool skipWhenNoRecords = false; // a body on an empty pipeline prints nothing at all
    bool openDataSource = true;     // open() opens the underlying source when it is closed
    bool closeDataSource = false;   // close() closes it again

protected:
    void setOpenError(const QString &text) { m_openError = text; }
    void setOpenCancelled() { m_openCancelled = true; }

    virtual QStringList sourceFields() const = 0;
    // The source's own spelling of a field asked in any case; false when it has none.
    virtual bool sourceFieldNamed(const QString &field, QString &name) const;
    virtual bool sourceOpen(bool openSource) = 0;
    virtual void sourceClose(bool closeSource) = 0;
    virtual bool sourceFirst() = 0;
    virtual bool sourceNext() = 0;
    virtual bool sourceEof() const = 0;
    virtual QVariant sourceValue(const QString &field) const = 0;
    // How many records the source holds; -1 where it cannot say without reading them all.
    virtual int sourceRecordCount() const = 0;

private:
    void moved();

    QString m_userName;
    QString m_componentName;
    QStringList m_fixedFields;
    QString m_openError;
    bool m_openCancelled = false;
    bool m_open = false;
    bool m_skipRequested = false;
    int m_recordNo = 0;
};

// The data set's own spelling of a field asked in any case, as a pipeline over it gives it.
bool datasetFieldNamed(const db::Dataset *dataset, const QString &field, QString &name);

// Over a data set of core/db; the data set stays the caller's. A subclass may add fields behind
// the data set's.
class DatasetPipeline : public Pipeline
{
public:
    DatasetPipeline(const QString &userName, const QString &componentName, db::Dataset *dataset);
    db::Dataset *dataset() const { return m_dataset; }

protected:
    QStringList sourceFields() const override;
    bool sourceFieldNamed(const QString &field, QString &name) const override;
    bool sourceOpen(bool openSource) override;
    void sourceClose(bool closeSource) override;
    bool sourceFirst() override;
    bool sourceNext() override;
    bool sourceEof() const override;
    QVariant sourceValue(const QString &field) const override;
    int sourceRecordCount() const override;

private:
    db::Dataset *m_dataset;
};

// Rows computed when asked: the record count is asked at open and at first(), each value when read.
class CallbackPipeline : public Pipeline
{
public:
    using CountFunc = std::function<int()>;
    using ValueFunc = std::function<QVariant(int record, const QString &field)>;

    CallbackPipeline(const QString &userName, const QString &componentName, const QStringList &fields,
                     CountFunc recordCount, ValueFunc value);

protected:
    QStringList sourceFields() const override { return m_fields; }
    bool sourceOpen(bool openSource) override;
    void sourceClose(bool closeSource) override;
    bool sourceFirst() override;
    bool sourceNext() override;
    bool sourceEof() const override { return m_record >= m_count; }
    int sourceRecordCount() const override { return m_count; }
    QVariant sourceValue(const QString &field) const override;

private:
    QStringList m_fields;
    CountFunc m_countFunc;
    ValueFunc m_valueFunc;
    int m_count = 0;
    int m_record = 0;
};

} // namespace report
