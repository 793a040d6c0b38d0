/*
 * Finds the row of a data set that holds a given key, and another column's value in it, by hashing
 * the key column once instead of searching on each call. Events that change rows only mark the
 * hash stale; the next row() call rebuilds it, so a run of changes costs one pass. Callers get a
 * position from column() and pass it to value(), which goes through row(); the position holds only
 * until the next such event.
 */
#include "core/datamodule/dm1keyindex.h"

#include "core/db/datasource.h"

TDM1::KeyIndex::KeyIndex(db::Dataset *dataset, const QString &keyField, QObject *parent)
    : QObject(parent), m_dataset(dataset), m_keyField(keyField), m_source(new db::DataSource(dataset, this))
{
    connect(m_source, &db::DataSource::datasetEvent, this, [this](db::DataEvent event, db::Field *, int) {
        switch (event) {
        case db::DataEvent::DatasetChange:
        case db::DataEvent::RecordChange:
        case db::DataEvent::Reset:
        case db::DataEvent::RowInserted:
        case db::DataEvent::RowRemoved:
            m_valid = false;
            m_columns.clear();
            break;
        default:
            break;
        }
    });
}

TDM1::KeyIndex::~KeyIndex() = default;

int TDM1::KeyIndex::column(const QString &name)
{
    if (!m_dataset || !m_dataset->isActive())
        return -1;
    auto it = m_columns.constFind(name);
    if (it != m_columns.cend())
        return it.value();
    // A missing field is remembered as -1 too, which value() answers with an empty QVariant.
    const int i = m_dataset->fieldIndex(name);
    m_columns.insert(name, i);
    return i;
}

void TDM1::KeyIndex::rebuild()
{
    m_numbers.clear();
    m_texts.clear();
    // Set before the early returns, so a closed data set or missing key field leaves an empty
    // index that is not rebuilt on every lookup.
    m_valid = true;
    if (!m_dataset || !m_dataset->isActive())
        return;
    const int key = m_dataset->fieldIndex(m_keyField);
    if (key < 0)
        return;
    m_numeric = db::isNumericType(m_dataset->field(key)->dataType());
    const int n = m_dataset->recordCount();
    m_numbers.reserve(n);
    for (int r = 0; r < n; ++r) {
        const QVariant v = m_dataset->rowValue(r, key);
        if (db::isNullValue(v))
            continue;
        if (m_numeric) {
            bool ok = false;
            const qint64 k = v.toLongLong(&ok);
            if (ok)
                if (!m_numbers.contains(k))
                    m_numbers.insert(k, r); // the first row of a key, as a locate finds it
        } else {
            if (!m_texts.contains(v.toString()))
                m_texts.insert(v.toString(), r);
        }
    }
}

int TDM1::KeyIndex::row(qint64 key)
{
    if (!m_valid)
        rebuild();
    if (m_numeric)
        return m_numbers.value(key, -1);
    // Text keys match character by character: 7 is sought as "7" and does not find "007".
    return m_texts.value(QString::number(key), -1);
}

int TDM1::KeyIndex::row(const QVariant &key)
{
    if (db::isNullValue(key))
        return -1;
    if (!m_valid)
        rebuild();
    if (m_numeric) {
        bool ok = false;
        const qint64 k = key.toLongLong(&ok);
        return ok ? m_numbers.value(k, -1) : -1;
    }
    return m_texts.value(key.toString(), -1);
}

QVariant TDM1::KeyIndex::value(const QVariant &key, int column)
{
    if (column < 0)
        return {};
    const int r = row(key);
    return r < 0 ? QVariant() : m_dataset->rowValue(r, column);
}
