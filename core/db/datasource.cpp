/*
 * Passes the events of one attached data set on to listeners, first as the raw event, then as a
 * callback and a signal for state or data. Changing the data set detaches from the old one before
 * attaching to the new. While disabled, events are dropped and not kept for later.
 */
#include "core/db/datasource.h"

namespace db {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(Dataset *dataset, QObject *parent) : QObject(parent)
{
    setDataset(dataset);
}

DataSource::~DataSource()
{
    if (m_dataset)
        m_dataset->detach(this);
}

void DataSource::setDataset(Dataset *dataset)
{
    if (m_dataset == dataset)
        return;
    if (m_dataset)
        m_dataset->detach(this);
    m_dataset = dataset;
    if (m_dataset)
        m_dataset->attach(this);
    // Sent for a null data set too, so listeners also refresh when the link is cleared.
    deliver(DataEvent::StateChange, nullptr, -1);
    deliver(DataEvent::DatasetChange, nullptr, -1);
}

void DataSource::deliver(DataEvent event, Field *field, int row)
{
    if (!m_enabled)
        return;
    emit datasetEvent(event, field, row);
    switch (event) {
    case DataEvent::StateChange:
        if (onStateChange)
            onStateChange(*this);
        emit stateChanged();
        break;
    case DataEvent::DatasetChange:
    case DataEvent::Reset:
    case DataEvent::RowInserted:
    case DataEvent::RowRemoved:
    case DataEvent::RecordChange:
    case DataEvent::Scroll:
    case DataEvent::FieldChange:
        if (onDataChange)
            onDataChange(*this, event == DataEvent::FieldChange ? field : nullptr);
        emit dataChanged(event == DataEvent::FieldChange ? field : nullptr);
        break;
    default:
        break;
    }
}

} // namespace db
