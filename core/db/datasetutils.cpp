/*
 * Looks up single values in other data sets and copies records field by field, with the target
 * field's type deciding how each value is converted. The lookups open the data set when needed,
 * then share one row search that tries the current row before it moves the cursor. The record
 * copies end in one loop that filters by name and hands each pair of fields to the type rules.
 * Nothing here posts, and a lookup leaves the data set open on the row it found.
 */
#include "core/db/datasetutils.h"

#include <QDateTime>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"

std::unique_ptr<db::Query> NewQuery(db::Connection *connection)
{
    auto q = std::make_unique<db::Query>(connection);
    q->setCheckRequired(false);
    return q;
}

std::unique_ptr<db::Query> NewReadOnlyQuery(db::Connection *connection)
{
    auto q = NewQuery(connection);
    q->setReadOnly(true);
    return q;
}

std::unique_ptr<db::Query> NewForwardOnlyQuery(db::Connection *connection)
{
    // rows are in memory anyway: forward-only is read-only here
    return NewReadOnlyQuery(connection);
}

namespace {

// Null gives false; a closed data set is opened as a side effect and stays open for the next
// lookup.
bool ensureOpen(db::Dataset *ds)
{
    return ds && (ds->isActive() || ds->open());
}

// Current row when its key matches, else the located row; false when none.
bool findRow(db::Dataset *ds, db::Field *keyField, const QVariant &key, bool asInteger)
{
    // Repeated lookups of one key are answered from the current row without a search. A NULL key
    // is not compared, so it cannot pass for 0 or for empty text.
    if (!ds->isEmpty() && !keyField->isNull()) {
        if (asInteger ? keyField->asLargeInt() == key.toLongLong() : keyField->asString() == key.toString())
            return true;
    }
    // A hit moves the cursor, and the callers then read the result field from the current row.
    return ds->locate(keyField->fieldName(), key);
}

// Splits a list for comparison without case: "Name; ID;" gives "name" and "id".
QStringList nameList(const QString &list)
{
    QStringList names;
    for (const QString &n : list.split(u';', Qt::SkipEmptyParts))
        names << n.trimmed().toLower();
    return names;
}

} // namespace

// The calculated field keeps its value when a field is missing, the key is empty or no row
// matches.
void GetLookupResult(db::Dataset *dataset, const QString &calcField, const QString &keyField,
                     db::Dataset *lookupDataset, const QString &lookupKeyField,
                     const QString &lookupResultField, int defaultNumber)
{
    if (!dataset || !ensureOpen(lookupDataset))
        return;
    db::Field *calc = dataset->findField(calcField);
    db::Field *key = dataset->findField(keyField);
    db::Field *lookupKey = lookupDataset->findField(lookupKeyField);
    db::Field *result = lookupDataset->findField(lookupResultField);
    if (!calc || !key || !lookupKey || !result)
        return;
    const QString keyText = key->asString();
    if (keyText.isEmpty())
        return;
    // The key must read as a whole number, otherwise the field is left alone. The result is passed
    // on as text here, and defaultNumber plays no part.
    if (db::isNumericType(key->dataType())) {
        bool ok = false;
        const qint64 k = keyText.toLongLong(&ok);
        if (!ok)
            return;
        if (findRow(lookupDataset, lookupKey, k, true))
            calc->setValue(result->asString());
        return;
    }
    if (!findRow(lookupDataset, lookupKey, keyText, false))
        return;
    if (defaultNumber <= 0) {
        calc->setValue(result->asString());
        return;
    }
    bool ok = false;
    // With a default of 3, " 7 " gives 7, while "abc" or an empty result gives 3.
    const int n = result->asString().trimmed().toInt(&ok);
    calc->setValue(ok ? n : defaultNumber);
}

QString LookupFieldByID(qint64 id, db::Dataset *query, const QString &keyField, const QString &resultField)
{
    if (!ensureOpen(query))
        return {};
    db::Field *key = query->findField(keyField);
    db::Field *result = query->findField(resultField);
    if (!key || !result)
        return {};
    return findRow(query, key, id, true) ? result->asString() : QString();
}

QString LookupFieldByKey(const QString &keyText, db::Dataset *dataset, const QString &keyField,
                         const QString &resultField)
{
    if (!ensureOpen(dataset))
        return {};
    db::Field *key = dataset->findField(keyField);
    db::Field *result = dataset->findField(resultField);
    if (!key || !result)
        return {};
    return findRow(dataset, key, keyText, false) ? result->asString() : QString();
}

void CopyFieldValue(const db::Field *source, db::Field *target)
{
    if (!source || !target)
        return;
    // A NULL source clears only text targets; for the other types the target keeps what it had.
    const bool isNull = source->isNull();
    switch (target->dataType()) {
    case db::FieldType::String:
    case db::FieldType::WideMemo: {
        // texts keep their Unicode; blanks trimmed, cut to the target's size, empty gives NULL
        QString text = source->asString().trimmed();
        // A size of 0 means no limit; with size 5, "Mathematik" becomes "Mathe".
        if (target->dataType() == db::FieldType::String && target->size() > 0)
            text = text.left(target->size());
        target->setValue(text.isEmpty() ? QVariant() : QVariant(text));
        return;
    }
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt: {
        if (isNull || target->isReadOnly())
            return;
        const QVariant v = source->value();
        // Text marks become numbers: "+" is stored as 1 and "-" as 0. Other text must convert as a
        // number, or the target stays unchanged.
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            if (s == u"+") {
                target->setValue(1);
                return;
            }
            if (s == u"-") {
                target->setValue(0);
                return;
            }
        }
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok)
            target->setValue(n);
        return;
    }
    case db::FieldType::Float: {
        if (isNull)
            return;
        bool ok = false;
        const double d = source->value().toDouble(&ok);
        if (ok)
            target->setValue(d);
        return;
    }
    case db::FieldType::Date:
    case db::FieldType::DateTime: {
        if (isNull)
            return;
        // Both bounds are inclusive, and an invalid bound does not limit. Only the date part is
        // compared, so any time on the last day still passes.
        const QDateTime dt = source->asDateTime();
        if (!dt.isValid())
            return;
        if (MinCopyDate.isValid() && dt.date() < MinCopyDate)
            return;
        if (MaxCopyDate.isValid() && dt.date() > MaxCopyDate)
            return;
        target->setValue(target->dataType() == db::FieldType::Date ? QVariant(dt.date()) : QVariant(dt));
        return;
    }
    case db::FieldType::Time:
        // a time of day has no date to check against the bounds
        if (!isNull)
            target->setValue(source->value());
        return;
    // The target keeps its own generated number; the source's is not carried over.
    case db::FieldType::AutoInc:
        return;
    default:
        if (!isNull)
            target->setValue(source->value());
        return;
    }
}

void CopyRecordFields(db::Dataset *source, db::Dataset *target, const QString &excludeList,
                      const QString &includeList)
{
    if (!source || !target)
        return;
    // An empty include list admits all fields, and a name in both lists is left out.
    const QStringList include = nameList(includeList);
    const QStringList exclude = nameList(excludeList);
    for (int i = 0; i < source->fieldCount(); ++i) {
        const db::Field *f = source->field(i);
        const QString name = f->fieldName().toLower();
        if (!include.isEmpty() && !include.contains(name))
            continue;
        if (exclude.contains(name))
            continue;
        // Source fields without a namesake, or whose namesake is not a data field, are skipped
        // silently.
        db::Field *t = target->findField(f->fieldName());
        if (t && t->isDataField())
            CopyFieldValue(f, t);
    }
}

void CopyRecord(db::Dataset *source, db::Dataset *target)
{
    CopyRecordFields(source, target);
}

void CopyQueryRecord(db::Dataset *source, db::Dataset *target, const QString &excludeList)
{
    CopyRecordFields(source, target, excludeList);
}
