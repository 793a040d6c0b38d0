#pragma once

// School functions that read a data set or write through a connection.

#include <QChar>
#include <QString>

#include "core/util/schoolfunctions.h"

namespace db {
class Connection;
class Dataset;
} // namespace db

// Gives every row of the table without GU_ID a new GUID. False on the first failure (rows
// already done stay done) and for a table name that is not a plain identifier.
bool GUIDsFuellen(db::Connection &connection, const QString &tableName);

// One field of the current record of query in the text-export form; an absent field gives
// the empty text.
void ExportFeldwertFormatieren(const db::Dataset &query, const QString &fieldName, QChar typeLetter,
                               QString &text, int start, int length, const TExportEinstellungen &settings);

// The placeholders of a text-export template condition, "%" filled from the field of the
// current record of query (text fields as SQL literals, number fields only as numbers).
bool ExportPlatzhalterErsetzen(QString &condition, const QString &fieldName, const db::Dataset &query,
                               int sectionsPerYear, int gradeChangesPerYear, const QString &schoolNumber,
                               int number, int section, int schoolYear);
