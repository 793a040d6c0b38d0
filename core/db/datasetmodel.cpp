#include "core/db/datasetmodel.h"

#include "core/db/dataset.h"
#include "core/db/datasource.h"

namespace db {

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_source(new DataSource(this))
{
    rebuildColumns();
    connect(m_source, &DataSource::datasetEvent, this,
            [this](DataEvent event, Field *field, int row) { onEvent(event, field, row); });
    m_source->setDataset(dataset);
    if (dataset)
        connect(dataset, &QObject::destroyed, this, [this] {
            // Views let go of the rows of a data set that is gone.
            resetAll({});
        });
}

DatasetModel::~DatasetModel() = default;

Dataset *DatasetModel::dataset() const
{
    return m_dataset;
}

DatasetModel::Columns DatasetModel::visibleColumns() const
{
    Columns columns;
    if (!m_dataset)
        return columns;
    columns.fieldsStamp = m_dataset->fieldsStamp();
    for (int i = 0; i < m_dataset->fieldCount(); ++i)
        if (const Field *f = m_dataset->field(i); f->isVisible())
            columns.shown.append({i, f->fieldName(), f->displayLabel()});
    return columns;
}

void DatasetModel::rebuildColumns()
{
    m_columns = visibleColumns();
}

void DatasetModel::invalidatePersistentIndexes()
{
    // As after a reset: no selection, current cell or editor stays on a row of the old read.
    const QModelIndexList old = persistentIndexList();
    if (!old.isEmpty())
        changePersistentIndexList(old, QModelIndexList(old.size()));
}

// A reread starts as a layout change of the rows only: the column header takes no part in it.
// Until the rows are read the views see none, as within a reset.
void DatasetModel::beginRowsReplace()
{
    if (m_resetting)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_replacing = true;
    m_resetting = true;
}

// Under the same columns the views only take the new rows; other columns make it a reset.
void DatasetModel::endRowsReplace()
{
    Columns columns = visibleColumns();
    if (m_replacing && !columns.shown.isEmpty() && columns == m_columns) {
        m_replacing = false;
        m_resetting = false;
        invalidatePersistentIndexes();
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        emit rowsReplaced();
        return;
    }
    resetAll(std::move(columns));
}

void DatasetModel::resetAll(Columns columns)
{
    endLayoutChange();
    beginResetModel();
    m_columns = std::move(columns);
    m_resetting = false;
    endResetModel();
}

// A layout change begun must end before a reset: the views saw its start.
void DatasetModel::endLayoutChange()
{
    if (!m_replacing)
        return;
    invalidatePersistentIndexes();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    m_replacing = false;
}

Field *DatasetModel::fieldForColumn(int column) const
{
    if (!m_dataset || column < 0 || column >= m_columns.shown.size() ||
        m_columns.shown[column].index >= m_dataset->fieldCount())
        return nullptr;
    return m_dataset->field(m_columns.shown[column].index);
}

QString DatasetModel::columnFieldName(int column) const
{
    return column >= 0 && column < m_columns.shown.size() ? m_columns.shown[column].name : QString();
}

int DatasetModel::columnForField(const QString &fieldName) const
{
    // Field names differ without case too, so the one spelled alike is the one; pages ask this
    // thousands of times per student, mostly in the field's own spelling.
    for (int c = 0; c < m_columns.shown.size(); ++c)
        if (Field *f = fieldForColumn(c); f && f->fieldName() == fieldName)
            return c;
    for (int c = 0; c < m_columns.shown.size(); ++c)
        if (Field *f = fieldForColumn(c); f && f->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataset || m_resetting)
        return 0;
    return m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    // The columns stand until the reset that changes them: a header that lays itself out while
    // the rows are held back (after a layout change it does so on its next question) keeps its
    // sections.
    return parent.isValid() ? 0 : int(m_columns.shown.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    Field *f = index.isValid() ? fieldForColumn(index.column()) : nullptr;
    if (!f || index.row() >= m_dataset->recordCount())
        return {};
    const QVariant &v = m_dataset->rowValue(index.row(), f->index());
    const bool check = f->dataType() == FieldType::Boolean;
    switch (role) {
    case Qt::DisplayRole:
        return check ? QVariant() : QVariant(f->shownText(v));
    case Qt::EditRole:
        if (v.typeId() == QMetaType::QDateTime) {
            // editors show local time: hand them the same clock time in local time
            const QDateTime dt = v.toDateTime();
            return QDateTime(dt.date(), dt.time());
        }
        return isNullValue(v) ? QVariant() : v;
    case Qt::CheckStateRole:
        if (!check)
            return {};
        return !isNullValue(v) && v.toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (isNumericType(f->dataType()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        Field *f = fieldForColumn(section);
        if (!f)
            return {};
        if (role == Qt::DisplayRole)
            return f->displayLabel();
        if (role == Qt::ToolTipRole)
            return f->fieldName();
        return {};
    }
    if (role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Field *f = index.isValid() ? fieldForColumn(index.column()) : nullptr;
    if (!f)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const bool editable = m_dataset->canModify() && !f->isReadOnly() && f->kind() != FieldKind::Calculated;
    if (editable)
        flags |= f->dataType() == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *f = index.isValid() ? fieldForColumn(index.column()) : nullptr;
    if (!f || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    // Views call this from their event handlers: nothing may escape.
    try {
        if (index.row() != m_dataset->currentRow() && !setCurrentRow(index.row()))
            return false;
        if (m_dataset->state() == DatasetState::Browse && !m_dataset->edit()) {
            m_lastError = m_dataset->lastError();
            return false;
        }
        if (!f->setValue(v)) {
            m_lastError = m_dataset->lastError();
            return false;
        }
    } catch (...) {
        m_lastError = QStringLiteral("Der Wert konnte nicht übernommen werden.");
        return false;
    }
    m_lastError.clear();
    return true;
}

bool DatasetModel::submit()
{
    if (!m_dataset || m_dataset->state() == DatasetState::Browse || !m_dataset->isActive())
        return true;
    try {
        const bool ok = m_dataset->post();
        m_lastError = ok ? QString() : m_dataset->lastError();
        return ok;
    } catch (...) {
        return false;
    }
}

void DatasetModel::revert()
{
    if (m_dataset && m_dataset->isActive()) {
        try {
            m_dataset->cancel();
        } catch (...) {
        }
    }
}

bool DatasetModel::setCurrentRow(int row)
{
    if (!m_dataset || !m_dataset->isActive())
        return false;
    if (row == m_dataset->currentRow())
        return true;
    try {
        if (!m_dataset->setRecNo(row + 1)) {
            m_lastError = m_dataset->lastError();
            return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

void DatasetModel::onEvent(DataEvent event, Field *field, int row)
{
    switch (event) {
    case DataEvent::BeforeReset:
        beginRowsReplace();
        break;
    case DataEvent::Reset:
        endRowsReplace();
        if (m_dataset && m_dataset->currentRow() >= 0)
            emit currentRowChanged(m_dataset->currentRow());
        break;
    case DataEvent::DatasetChange:
        resetAll(visibleColumns());
        if (m_dataset && m_dataset->currentRow() >= 0)
            emit currentRowChanged(m_dataset->currentRow());
        break;
    case DataEvent::BeforeRowInsert:
        if (!m_resetting) {
            beginInsertRows({}, row, row);
            m_inserting = true;
        }
        break;
    case DataEvent::RowInserted:
        if (m_inserting) {
            m_inserting = false;
            endInsertRows();
        }
        emit currentRowChanged(m_dataset->currentRow());
        break;
    case DataEvent::BeforeRowRemove:
        if (!m_resetting) {
            beginRemoveRows({}, row, row);
            m_removing = true;
        }
        break;
    case DataEvent::RowRemoved:
        if (m_removing) {
            m_removing = false;
            endRemoveRows();
        }
        if (m_dataset->currentRow() >= 0)
            emit currentRowChanged(m_dataset->currentRow());
        break;
    case DataEvent::FieldChange:
    case DataEvent::RecordChange:
        if (m_resetting || m_columns.shown.isEmpty() || !m_dataset)
            break;
        if (row < 0 || row >= m_dataset->recordCount()) {
            if (m_dataset->recordCount() > 0)
                emit dataChanged(index(0, 0),
                                 index(m_dataset->recordCount() - 1, int(m_columns.shown.size()) - 1));
        } else {
            // A field change may move calculated and lookup fields too: the whole row.
            emit dataChanged(index(row, 0), index(row, int(m_columns.shown.size()) - 1));
        }
        Q_UNUSED(field);
        break;
    case DataEvent::Scroll:
        emit currentRowChanged(row);
        break;
    case DataEvent::StateChange:
        // Nothing shown depends on it: the row titles are numbers, and a changed value comes as
        // its own event. Telling the row header would make it measure its titles again per edit.
        break;
    }
}

} // namespace db
