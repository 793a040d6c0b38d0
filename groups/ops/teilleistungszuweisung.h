#pragma once

// Partial-grade kinds given to one subject's rows, and the course-kind assignment of a subject per
// learning section, for the permitted students of the selection in a term. Each run is one
// transaction: a failing statement takes back the whole run and names the student.

#include <QList>
#include <QString>
#include <QVariant>

#include "groups/gruppenoperationen.h"

namespace groups {

// For every permitted student's rows of the subject in the term whose course kind equals
// `kursart` (empty: only rows without one), a row in SchuelerEinzelleistungen per kind that is
// not there yet.
TLaufErgebnis TeilleistungsartenZuweisen(TGruppenAufruf &aufruf, qint64 fachId, const QString &kursart,
                                         const QList<qint64> &arten);
// For every main section of a permitted student in the term: the subject's course kind (null:
// none), updating the section's row of that subject or inserting one.
TLaufErgebnis KursartZuweisen(TGruppenAufruf &aufruf, qint64 fachId, const QVariant &kursart);

} // namespace groups
