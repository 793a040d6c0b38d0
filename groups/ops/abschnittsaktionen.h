#pragma once

// Learning-section actions over the selection: create a section with the old term's standard
// values, create the missing sections of the current term, delete one term's sections, recompute
// the school years and the expected leaving date, and delete whole student records.

#include <QString>
#include <optional>

#include "groups/gruppenoperationen.h"

namespace groups {

// The expected leaving date "31.1.2026" from the current school year, the sections still to go,
// the sections per year, the grade-level changes per year and the class's summer-term mark; nothing
// when the school has neither one nor two grade-level changes per year.
std::optional<QString> AbschlussDatumBerechnen(int jahr, int restabschnitte, int abschnitteProJahr,
                                               int wechselProJahr, bool sommerSem);

// Years at school in the term's year: entry 2019, year 2024 gives 5 with three entry-phase years,
// else 6.
int SchulbesuchsJahre(int jahr, int einschulungsjahr, int epJahre);

// The student's real main section in sja_neu, created from the one in sja_alt when missing.
// False with the reason in *fehler.
bool LernabschnitteMitStandardangabenAnlegen(db::Connection &c, qint64 sja_id_alt, qint64 sja_id_neu,
                                             qint64 s_id, QString *fehler = nullptr);

// The missing main sections of all active and external students of the current term (whatever
// the selection); the number created, -1 on a failure (its message in the findings).
int ErzeugeAbschnitte(TGruppenLauf &lauf, qint64 aktAbschnittId);
// The closing information of ErzeugeAbschnitte.
QString ErzeugeAbschnitteMeldung(int angelegt);

// Deletes the students' sections of a term with everything hanging on them; a student whose
// current term it is moves to the section before (or after) it first. Only the administrator.
TLaufErgebnis Execute_AbschnittsDatenLoeschen(TGruppenAufruf &aufruf, qint64 sja_id_d, bool istAdministrator);

TLaufErgebnis SchulbesuchsJahreNeuBerechnen(TGruppenAufruf &aufruf);
TLaufErgebnis Execute_AbschlussDatumBerechnen(TGruppenAufruf &aufruf);
// The same for the main window, which then reloads its student list.
inline TLaufErgebnis AbschlussDatumNeuBerechnen(TGruppenAufruf &aufruf)
{
    return Execute_AbschlussDatumBerechnen(aufruf);
}

// Hard deletion of the selected students that carry the delete mark; needs right 13.
TLaufErgebnis Execute_SchuelerDatenSaetzeLoeschen(TGruppenAufruf &aufruf, bool darfLoeschen);

} // namespace groups
