#pragma once

// The standard placeholders of letters and certificates ("$_Name$", "$_ERZ_FORMALEAnrede$", …),
// filled from the current student and guardian of the report data module.

#include <QString>
#include <QStringList>

class TdmReports;

namespace reports::skript {

// The table of the 15 placeholders as name=number lines ("$_Name$=0" … "$_ERZ_PLZ_Ort$=14").
QStringList StandardPlatzhalter();

// Every standard placeholder (also "$_Klasse$" and the forms without "_"), capitals ignored, then
// the gender alternatives "&…%…&" by the student's sex code. Opens the student and guardian
// queries when closed; a query that cannot be opened throws formula::Exception.
QString StandardPlatzhalterErsetzen(TdmReports &daten, const QString &text);
// Only the placeholder of the table named by name; a name the table does not hold throws
// formula::EConvertError.
QString StandardPlatzhalterErsetzen(TdmReports &daten, const QString &text, const QString &name);

// The search text replaced, capitals ignored (into rich text the replacement goes escaped); with
// both empty the gender and age alternatives of the text resolved by the data module.
QString TextErsetzen(TdmReports *daten, const QString &quelle, const QString &such, const QString &ersatz);

} // namespace reports::skript
