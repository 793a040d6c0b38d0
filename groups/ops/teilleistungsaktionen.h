#pragma once

// Partial grades of the selection: empty partial grades from the school's templates, deleting a
// term's partial grades, and copying one partial-grade kind into a grade column of the final-exam
// tables.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "groups/gruppenoperationen.h"

namespace groups {

// Missing template partial grades of the students' main sections in the term; never a second one.
TLaufErgebnis TeilleistungsArtenAusVorlage(TGruppenAufruf &aufruf, qint64 sja_id);
// Asks for the term (nothing: cancelled, no warning), then the warning "Die Teilleistungen im
// ausgewählten Abschnitt werden jetzt endgültig gelöscht!"; on yes deletes the term's partial grades.
TLaufErgebnis TeilleistungenLoeschen(TGruppenAufruf &aufruf,
                                     const std::function<std::optional<qint64>()> &abschnittWaehlen,
                                     const std::function<bool(const QString &warnung)> &bestaetigen);
// All partial grades of the students' section in the term.
TLaufErgebnis TeilleistungenLoeschenFuerAbschnitt(TGruppenAufruf &aufruf, qint64 sja_id);

// The grade columns a partial grade may be copied into, by exam table ("SchuelerAbiFaecher",
// "SchuelerBKFaecher", "SchuelerZP10"); empty for another table.
QStringList AbschlussNotenfelder(const QString &tabelle);

// Copies the grade of partial-grade kind `teilleistungId` into `notenfeld` of the exam subjects
// of `tabelle` (without `ueberschreiben` only into empty columns; an empty partial grade never
// clears one). Grade data of the students the user may change.
TLaufErgebnis BKAbschlussNotenAusTeilleistungen(TGruppenAufruf &aufruf, qint64 sja_id, const QString &tabelle,
                                                const QString &notenfeld, qint64 teilleistungId,
                                                bool ueberschreiben);
// The same for the central exam of grade level `jahrg` (10 or 11).
TLaufErgebnis ZP10NotenAusTeilleistungen(TGruppenAufruf &aufruf, qint64 sja_id, int jahrg,
                                         const QString &notenfeld, qint64 teilleistungId,
                                         bool ueberschreiben);

// The partial-grade entry shows its progress only every tenth step.
inline bool FortschrittZeigen(int position)
{
    return position % 10 == 0;
}

} // namespace groups
