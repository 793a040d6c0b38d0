#pragma once

// Query factories, single-field lookups and record copies between data sets.

#include <QString>
#include <memory>

namespace db {
class Connection;
class Dataset;
class Field;
class Query;
} // namespace db

// New queries without owner; the caller owns them. Required fields are not checked.
std::unique_ptr<db::Query> NewQuery(db::Connection *connection);
// Read-only: the usual query for lookups and reports.
std::unique_ptr<db::Query> NewReadOnlyQuery(db::Connection *connection);
std::unique_ptr<db::Query> NewForwardOnlyQuery(db::Connection *connection);

// Fills a calculated field from a lookup data set (by integer key for number key fields,
// else by text; with defaultNumber > 0 the result is taken as a number, that default when it is none).
void GetLookupResult(db::Dataset *dataset, const QString &calcField, const QString &keyField,
                     db::Dataset *lookupDataset, const QString &lookupKeyField,
                     const QString &lookupResultField, int defaultNumber);
// The result field of the row whose key equals the ID; empty when a field is missing or no row matches.
QString LookupFieldByID(qint64 id, db::Dataset *query, const QString &keyField, const QString &resultField);
QString LookupFieldByKey(const QString &key, db::Dataset *dataset, const QString &keyField,
                         const QString &resultField);

// Copies the source's fields into the target's data fields of the same names (target in
// edit or insert state; posting is the caller's). Lists are ";"-separated names, any case.
void CopyRecord(db::Dataset *source, db::Dataset *target);
void CopyRecordFields(db::Dataset *source, db::Dataset *target, const QString &excludeList = {},
                      const QString &includeList = {});
void CopyQueryRecord(db::Dataset *source, db::Dataset *target, const QString &excludeList = {});
// One field by the rules of the target's type; a value that does not fit leaves the target as it was.
void CopyFieldValue(const db::Field *source, db::Field *target);
