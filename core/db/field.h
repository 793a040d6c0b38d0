#pragma once

// One column of a data set: metadata, typed access to the value of the active record,
// old value and modified flag, calculated and lookup fields.

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

#include "core/db/connection.h"

namespace db {

class Dataset;

enum class FieldKind { Data, Calculated, Lookup };

class Field
{
public:
    using Handler = std::function<void(Field &)>;

    Field(Dataset *dataset, const QString &name, FieldType type, int size, FieldKind kind);
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    Dataset *dataset() const { return m_dataset; }
    const QString &fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }
    FieldKind kind() const { return m_kind; }
    bool isDataField() const { return m_kind == FieldKind::Data; }
    int index() const { return m_index; } // slot in the record values

    bool isRequired() const { return m_required; }
    void setRequired(bool on) { m_required = on; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    int displayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }
    bool isPersistent() const { return m_persistent; }

    // Column in the database behind a data field; the query writes only fields in update.
    bool isAutoIncrement() const { return m_autoIncrement; }
    void setAutoIncrement(bool on) { m_autoIncrement = on; }
    bool isInUpdate() const { return m_inUpdate; }
    void setInUpdate(bool on) { m_inUpdate = on; }
    bool isInKey() const { return m_inKey; }
    void setInKey(bool on) { m_inKey = on; }
    const QString &originTable() const { return m_originTable; }
    // Column name in the table (differs from the field name when a join repeated a name).
    QString originName() const { return m_originName.isEmpty() ? m_name : m_originName; }
    void setOriginName(const QString &name) { m_originName = name; }
    void setOriginTable(const QString &table) { m_originTable = table; }

    // Lookup fields: the value of `lookupResultField` in the row of `lookupDataset` whose
    // `lookupKeyFields` equal this data set's `keyFields` (";"-lists of the same length).
    QString keyFields() const { return m_keyFields; }
    void setKeyFields(const QString &fields) { m_keyFields = fields; }
    Dataset *lookupDataset() const;
    void setLookupDataset(Dataset *dataset);
    QString lookupKeyFields() const { return m_lookupKeyFields; }
    void setLookupKeyFields(const QString &fields)
    {
        m_lookupKeyFields = fields;
        m_lookupTargetsStamp = 0;
    }
    QString lookupResultField() const { return m_lookupResultField; }
    void setLookupResultField(const QString &field) { m_lookupResultField = field; }
    // With the cache on, the lookup list is read once and kept until refreshLookupList().
    bool lookupCache() const { return m_lookupCache; }
    void setLookupCache(bool on);
    void refreshLookupList();

    // Value of the active record (the edited one while editing).
    QVariant value() const;
    QVariant asVariant() const { return value(); }
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    // School dates carry no zone: date-times are UTC values whose date() and time() are the
    // stored ones (compare them by those, or with compareValues); a date reads as midnight.
    QDateTime asDateTime() const;
    QDate asDate() const;
    QString displayText() const { return displayText(value()); }
    QString displayText(const QVariant &v) const; // German formats
    // As shown in grids and bound edits: a number in its data set's display format ("0.00": the
    // "0" digits always shown, "#" ones only when needed), anything else as displayText.
    QString shownText() const { return shownText(value()); }
    QString shownText(const QVariant &v) const;

    // Sets the value of the active record; the data set must edit or insert (or calculate
    // for calculated fields). False with the data set's error when refused.
    bool setValue(const QVariant &value);
    bool setAsString(const QString &text) { return setValue(text); }
    void clear() { setValue(QVariant()); }

    QVariant oldValue() const;
    bool isModified() const;

    // Converts to this field's type; false when the value does not fit.
    bool convert(const QVariant &in, QVariant &out, QString *error = nullptr) const;
    // Whether convert would keep the value as it is (a non-null value of this field's own type).
    bool hasOwnType(const QVariant &value) const;

    // OnChange after a value was set; OnValidate before it is stored (throw
    // db::DatasetError or call Dataset::abort() to refuse it).
    Handler onChange;
    Handler onValidate;

private:
    friend class Dataset;
    friend class Query;
    // The value where it stands in the active buffer, valid until that buffer changes: the typed
    // reads take it without a copy of their own.
    const QVariant &currentValue() const;
    QVariant lookupValue(const QVariantList &row);
    QVariant cachedLookup(Dataset *lookupDataset, const QVariant *keys, qsizetype count);
    void dropLookupList();

    Dataset *m_dataset;
    QString m_name;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_index = -1;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_persistent = false;
    bool m_autoIncrement = false;
    bool m_inUpdate = true;
    bool m_inKey = false;
    int m_displayWidth = 0;
    QString m_displayLabel;
    QString m_originTable;
    QString m_originName;

    QString m_keyFields, m_lookupKeyFields, m_lookupResultField;
    QPointer<QObject> m_lookupDataset; // a lookup data set may go before this field
    bool m_lookupCache = false;
    bool m_lookupListValid = false;
    quint64 m_lookupListGeneration = 0; // of the lookup data set when the list was read
    QHash<QString, QVariant> m_lookupList;
    // The entries of m_lookupList whose key a whole number made, by that number: a lookup by a
    // number skips the key text (every calculated row of a detail asks one per lookup field).
    QHash<qint64, QVariant> m_lookupByNumber;
    // The lookup data set's fields named in m_lookupKeyFields (null where absent), for the field
    // list of that stamp.
    QList<Field *> m_lookupTargets;
    quint64 m_lookupTargetsStamp = 0;
    QList<int> m_keyIndexes; // resolved on open
};

// Null-aware comparison used by sorting, filters, locate and the modified check.
// Returns <0, 0, >0; NULL sorts first.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive = false);
bool sameValue(const QVariant &a, const QVariant &b);
inline bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}
bool isNumericType(FieldType type);
bool isTextType(FieldType type);
bool isDateType(FieldType type);

} // namespace db
