#pragma once

// Concluded subjects: a subject a student finished in an earlier term is carried into a later
// section as a row whose Hochrechnung holds minus the grade number of the level it was concluded in.

#include <QString>

#include "groups/gruppenoperationen.h"

namespace groups {

// The first character of a grade code as a whole number; -1 when empty or not a digit ("2+" 2, "NE" -1).
int NotenWert(const QString &notenKrz);

struct TAbgeschlFaecherOptionen
{
    int Jahr = 0;   // target term: school year
    int abschn = 0; //              and section number
    bool Fachbem = false;
    bool nur_akt_Gliederung = false;
    bool mit_Kursart = false;
    bool nur_akt_FachKlasse = false;
    QString grenzNote;         // empty: no limit
    qint64 Fach_ID = 0;        // 0: all subjects marked AbgeschlFaecherHolen
    bool nurNumerisch = false; // setting "AbgeschlFaecherNurNumerisch"
};

// Grade data: walks the students the user may change grades of. With one selected student and no
// target section the run ends with "Der ausgewählte Abschnitt existiert nicht".
TLaufErgebnis AbgeschlosseneFaecherHolen(TGruppenAufruf &aufruf, const TAbgeschlFaecherOptionen &o);
// Deletes the concluded rows of every term of the students.
TLaufErgebnis AbgeschlosseneFaecherLoeschen(TGruppenAufruf &aufruf);

// The options as the group window passes them (the own school's current term, all marked
// subjects, without course kind) from the option map: "Fachbem", "nur_akt_Gliederung",
// "nur_akt_FachKlasse", "grenzNote"; the setting from TessilSettings.
TAbgeschlFaecherOptionen AbgeschlFaecherOptionenAusAufruf(const TGruppenAufruf &aufruf);

} // namespace groups
