#pragma once

// The readers of an exchange file's text that need no database: line splitting, the name field
// with its class suffix, dates and whole numbers. Kept apart so that they can be fuzzed alone.

#include <QDate>
#include <QString>
#include <QStringList>

namespace importtext {

// Splits a line on "|": the count is separators + 1, 0 for an empty line.
QStringList ZeileTrennen(const QString &zeile, int &anzahl, bool trimmen = true);
// The same into `felder` (the count is its size): the texts of the line before are written over
// where nothing else holds them, so the lines of a file take no new text per field.
void ZeileTrennen(const QString &zeile, QStringList &felder, bool trimmen = true);
// "Name#Klasse": the surname, and the class identifier (empty without "#"), both trimmed.
QString NameKlasseTrennen(const QString &nameFeld, QString &klasse);
// German short date, with or without a time; false for anything else or an impossible date.
bool DatumLesen(const QString &text, QDate &datum);
// A whole number, blanks around it allowed.
bool GanzeZahl(const QString &text, int &zahl);

} // namespace importtext
