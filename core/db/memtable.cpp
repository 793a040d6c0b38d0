/*
 * Fills a data set with rows supplied by the caller. Each row is either taken over as it stands or
 * converted value by value to the field types, then given its calculated values where there are
 * any, and appended. Loading and emptying are framed by BeforeReset and Reset, and fields must
 * exist before the table can be opened.
 */
#include "core/db/memtable.h"

namespace db {

MemTable::MemTable(QObject *parent) : Dataset(parent)
{
    setEmptyAsNull(false);
}

MemTable::~MemTable() = default;

bool MemTable::internalOpen()
{
    if (fieldCount() == 0) {
        setError(QStringLiteral("Die Tabelle \"%1\" hat keine Felder.").arg(objectName()));
        return false;
    }
    return true;
}

// The input holds values for the data fields alone, in field order, while out has a slot per
// field: with A, a calculated C and B, the input {1, 2} becomes {1, empty, 2}.
bool MemTable::convertRow(const QVariantList &in, QVariantList &out)
{
    out = QVariantList(fieldCount());
    int column = 0;
    for (int i = 0; i < fieldCount(); ++i) {
        Field *f = field(i);
        if (!f->isDataField())
            continue;
        QString error;
        if (!f->convert(in.value(column++), out[i], &error)) {
            setError(error);
            return false;
        }
    }
    return true;
}

bool MemTable::storedAsItStands(const QVariantList &row) const
{
    // what convertRow would give: a value per field, each of its field's type or an empty variant
    if (hasCalcFields() || row.size() != fieldCount())
        return false;
    for (int i = 0; i < fieldCount(); ++i) {
        const QVariant &v = row.at(i);
        if (v.isValid() && !field(i)->hasOwnType(v))
            return false;
    }
    return true;
}

bool MemTable::loadRows(const QList<QVariantList> &rows)
{
    clearError();
    if (!isActive() && !open())
        return false;
    if (!checkBrowseMode())
        return false;
    notify(DataEvent::BeforeReset);
    const Bookmark keep = bookmark();
    bool ok = true;
    for (const QVariantList &row : rows) {
        QVariantList values;
        if (storedAsItStands(row)) {
            values = row; // shared, not copied
        } else if (!convertRow(row, values)) {
            // Loading stops at the first row that does not convert; the rows before it stay
            // loaded, and the closing view update and Reset still follow.
            ok = false;
            break;
        }
        if (hasCalcFields())
            calcLoaded(values);
        appendLoaded(std::move(values));
    }
    viewChanged(keep);
    notify(DataEvent::Reset);
    return ok;
}

bool MemTable::appendRow(const QVariantList &values)
{
    return loadRows({values});
}

void MemTable::emptyTable()
{
    if (!isActive())
        return;
    cancel();
    notify(DataEvent::BeforeReset);
    resetRecords();
    notify(DataEvent::Reset);
}

bool MemTable::addIndex(const QString &fields)
{
    // The index itself is built on the first locate or lookup and kept while the rows stay.
    for (const QString &name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!findField(name.trimmed())) {
            setError(QStringLiteral("Das Feld \"%1\" gibt es in der Tabelle \"%2\" nicht.")
                         .arg(name, objectName()));
            return false;
        }
    return true;
}

} // namespace db
