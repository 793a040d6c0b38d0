#pragma once

// A table model over a data set for Qt views: the visible fields as columns with their
// display labels, one row per record in the data set's order. Edits go through the data set
// (edit, set value; the post happens when the row is left or on submit()).

#include <QAbstractTableModel>
#include <QPointer>

namespace db {

class Dataset;
class DataSource;
class Field;
enum class DataEvent;

class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);
    ~DatasetModel() override;

    Dataset *dataset() const;
    Field *fieldForColumn(int column) const;
    int columnForField(const QString &fieldName) const; // -1 when not shown
    // The name of the column's field as the columns were last set out, also while a reread has
    // already dropped the field ("": none).
    QString columnFieldName(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool submit() override; // posts a pending edit
    void revert() override; // cancels it

    // Makes the row current in the data set (a view's current row follows with currentRowChanged).
    bool setCurrentRow(int row);
    QString lastError() const { return m_lastError; }

signals:
    void currentRowChanged(int row);
    // The rows were read anew under the same columns (a reopen, a filter, a sort): the views got
    // a layout change instead of a reset and keep their header, its sections, widths and order.
    // Whatever a window shows of the rows as a whole (sums, footers, marks) follows this as it
    // follows modelReset.
    void rowsReplaced();

private:
    // The visible fields as they head the columns; a reread under the same ones (the same field
    // list, by its stamp, not by addresses a new field may take again) replaces rows only.
    struct Column
    {
        int index;
        QString name;
        QString label;
        bool operator==(const Column &) const = default;
    };
    struct Columns
    {
        quint64 fieldsStamp = 0;
        QList<Column> shown;
        bool operator==(const Columns &) const = default;
    };
    Columns visibleColumns() const;
    void onEvent(DataEvent event, Field *field, int row);
    void beginRowsReplace();
    void endRowsReplace();
    void rebuildColumns();
    void resetAll(Columns columns);
    void endLayoutChange();
    void invalidatePersistentIndexes();

    QPointer<Dataset> m_dataset;
    DataSource *m_source = nullptr;
    Columns m_columns;
    bool m_replacing = false; // layoutAboutToBeChanged sent, the rows not yet read
    bool m_resetting = false;
    bool m_inserting = false;
    bool m_removing = false;
    QString m_lastError;
};

} // namespace db
