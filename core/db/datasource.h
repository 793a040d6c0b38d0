#pragma once

// Links a data set to controls: tells them about state and data changes.

#include <QObject>
#include <QPointer>
#include <functional>

#include "core/db/dataset.h"

namespace db {

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(Dataset *dataset, QObject *parent = nullptr);
    ~DataSource() override;

    Dataset *dataset() const { return m_dataset; }
    void setDataset(Dataset *dataset);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    DatasetState state() const { return m_dataset ? m_dataset->state() : DatasetState::Inactive; }

    // OnDataChange: field is the changed field, nullptr when the record or the rows changed.
    std::function<void(DataSource &)> onStateChange;
    std::function<void(DataSource &, Field *)> onDataChange;

signals:
    void stateChanged();
    void dataChanged(db::Field *field);
    void datasetEvent(db::DataEvent event, db::Field *field, int row);

private:
    friend class Dataset;
    void deliver(DataEvent event, Field *field, int row);

    QPointer<Dataset> m_dataset;
    bool m_enabled = true;
};

} // namespace db
