#pragma once

// Warnings and absence sums of the selection: the warning date, warnings set from the deficient
// grades of the previous half-year certificate, and the absence sums of a term.

#include <QDate>

#include "groups/gruppenoperationen.h"

namespace groups {

// Sets today's date (or `datum`) on the warned subject rows of the students' main sections in the
// call's term; one statement over all students whose grades the user may change.
TLaufErgebnis MahnDatumSetzen(TGruppenAufruf &aufruf, bool fNurWennLeer,
                              const QDate &datum = QDate::currentDate());

// One student's warnings from the previous certificate; the error text, empty when fine.
QString MahnungAutomatischSetzen(db::Connection &c, qint64 s_ID, qint64 sja_id);
// The group window's "Mahnungen automatisch setzen" in the call's term.
TLaufErgebnis MahnungenAutomatischSetzen(TGruppenAufruf &aufruf);

// The absence sums of each student's term, from the subject rows or (auSFehlzeiten) the single
// absence records, written into the student's main section of the term.
TLaufErgebnis FehlStundenAktualisieren(TGruppenAufruf &aufruf, qint64 sja_id, bool auSFehlzeiten);

} // namespace groups
