#pragma once

// A hash index over one key column of a lookup data set, for the calculated fields that
// read values "by ID" for every row. Rebuilt on the first use after the rows or their
// order changed (the data set tells its data source), or after LookupListenAktualisieren.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "core/datamodule/dm1.h"

namespace db {
class DataSource;
}

class TDM1::KeyIndex : public QObject
{
    Q_OBJECT
public:
    KeyIndex(db::Dataset *dataset, const QString &keyField, QObject *parent = nullptr);
    ~KeyIndex() override;

    db::Dataset *dataset() const { return m_dataset; }
    const QString &keyField() const { return m_keyField; }
    void invalidate() { m_valid = false; }

    // Field index of a result column of the lookup data set, -1 when absent (kept per name).
    int column(const QString &name);
    // Row (in the data set's current order) whose key equals `key`, -1 when none.
    int row(const QVariant &key);
    int row(qint64 key);
    // Value of the column in the row of the key; invalid when the key, the row or the column is missing.
    QVariant value(const QVariant &key, int column);
    QString text(const QVariant &key, int column) { return value(key, column).toString(); }

private:
    void rebuild();

    QPointer<db::Dataset> m_dataset; // a server table may go before the module
    QString m_keyField;
    db::DataSource *m_source;
    bool m_valid = false;
    bool m_numeric = true;
    QHash<qint64, int> m_numbers;
    QHash<QString, int> m_texts;
    QHash<QString, int> m_columns;
};
