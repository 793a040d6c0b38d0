#include "core/db/dataset.h"
#include "core/db/field.h"
#include "platform/report/pipeline.h"

// Apart from the other pipelines, so that the engine builds without the data layer where it
// needs none (the fuzz target).

namespace report {

DatasetPipeline::DatasetPipeline(const QString &userName, const QString &componentName, db::Dataset *dataset)
    : Pipeline(userName, componentName), m_dataset(dataset)
{
}

QStringList DatasetPipeline::sourceFields() const
{
    return m_dataset ? m_dataset->fieldNames() : QStringList();
}

bool datasetFieldNamed(const db::Dataset *dataset, const QString &field, QString &name)
{
    // Asked for every value a template prints: the names are compared where they stand, without
    // a list of them per value.
    for (int i = 0; dataset && i < dataset->fieldCount(); ++i) {
        const QString &own = dataset->field(i)->fieldName();
        if (own.compare(field, Qt::CaseInsensitive) == 0) {
            name = own;
            return true;
        }
    }
    return false;
}

bool DatasetPipeline::sourceFieldNamed(const QString &field, QString &name) const
{
    // fields a subclass adds come behind the data set's
    return datasetFieldNamed(m_dataset, field, name) || Pipeline::sourceFieldNamed(field, name);
}

bool DatasetPipeline::sourceOpen(bool openSource)
{
    if (!m_dataset)
        return false;
    if (!m_dataset->isActive() && openSource)
        return m_dataset->open();
    return m_dataset->isActive();
}

void DatasetPipeline::sourceClose(bool closeSource)
{
    if (m_dataset && closeSource)
        m_dataset->close();
}

bool DatasetPipeline::sourceFirst()
{
    if (!m_dataset || !m_dataset->isActive())
        return false;
    m_dataset->first();
    return true;
}

bool DatasetPipeline::sourceNext()
{
    if (!m_dataset || !m_dataset->isActive())
        return false;
    m_dataset->next();
    return true;
}

bool DatasetPipeline::sourceEof() const
{
    return !m_dataset || !m_dataset->isActive() || m_dataset->isEmpty() || m_dataset->eof();
}

int DatasetPipeline::sourceRecordCount() const
{
    return m_dataset && m_dataset->isActive() ? m_dataset->recordCount() : -1;
}

QVariant DatasetPipeline::sourceValue(const QString &field) const
{
    const db::Field *f = m_dataset ? m_dataset->findField(field) : nullptr;
    return f ? f->value() : QVariant();
}

} // namespace report
