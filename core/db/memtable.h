#pragma once

// A data set without SQL: field definitions in code, rows in memory.

#include "core/db/dataset.h"

namespace db {

class MemTable : public Dataset
{
    Q_OBJECT
public:
    explicit MemTable(QObject *parent = nullptr);
    ~MemTable() override;

    // Opens with no rows (fields must be defined).
    bool createDataset() { return open(); }
    // Appends rows without events, values in field order (data fields; calculated and lookup
    // fields are computed). Opens the table when closed. False when a value does not fit.
    bool loadRows(const QList<QVariantList> &rows);
    bool appendRow(const QVariantList &values);
    void emptyTable();
    // Keeps a hash index on the fields ready for locate and lookup.
    bool addIndex(const QString &fields);

protected:
    bool internalOpen() override;
    // Rows in memory have no column lengths to keep (server catalogues hold longer texts than sized).
    bool writesColumns() const override { return false; }

private:
    bool convertRow(const QVariantList &in, QVariantList &out);
    // The row holds every value as convertRow would make it, so the table can share it.
    bool storedAsItStands(const QVariantList &row) const;
};

} // namespace db
