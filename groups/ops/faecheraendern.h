#pragma once

// Subject-row actions over the selection: change the details of one subject in a term, add one
// subject, delete one subject, delete all subjects of a term, clear the grades of a term, and
// find the subjects the selection holds.

#include <QString>
#include <functional>

#include "groups/gruppenoperationen.h"

namespace db {
class Connection;
struct ResultSet;
} // namespace db

namespace groups {

// The choices of the dialog for changing subject details. Empty texts and the sentinels leave
// a column unchanged: teachers 0, hours -1; second teacher's hours -2 unchanged, -1 clears the
// second teacher; external school number 0.
struct TFachAenderung
{
    int Fach_ID = 0;
    QString Mahnung; // "-" removes the warning and its date
    QString Fach_bem;
    int neuFach_ID = 0;
    QString AufZeugnis;
    QString ZP10;
    QString KursartNeu;
    int WStd2 = -2;
    int Lehrer2_ID = 0;
    int ExtSchulNr = 0;
    QString EpochU;
    int WStd = -1;
    int Lehrer_ID = 0;
    QString Kursart; // only rows of this course kind change; empty: all
};

// Answers a yes/no question of an operation; false: the operation changes nothing.
using TFrage = std::function<bool(const QString &frage)>;

// One statement over the permitted students' main sections of the term. Nothing without a
// permitted student; "Sie haben keine Änderungsangaben eingetragen" without any change.
TLaufErgebnis FaecherAEndern(TGruppenAufruf &aufruf, const TFachAenderung &aenderung);
// Adds the subject to the permitted students' main real sections of the term that have a grade level.
TLaufErgebnis FachNachtragen(TGruppenAufruf &aufruf, int Fach_ID, const QString &Kursart, int Lehrer_ID,
                             int WStd, const QString &auf_zeugnis);
// Deletes the subject (of the course kind, only rows without course) from the permitted
// students' main sections of the term, with the subject's checkbox phrases of the term.
TLaufErgebnis FaecherLoeschen(TGruppenAufruf &aufruf, int Fach_ID, const QString &Kursart,
                              bool nur_ohne_Kurs);
// Deletes every subject of the term's main real sections; administrators only, after the question.
TLaufErgebnis Execute_FaecherInAbschnittLoeschen(TGruppenAufruf &aufruf, bool administrator,
                                                 const TFrage &frage);
// Clears the grades of the term's main real sections; administrators only.
TLaufErgebnis NotenLoeschen(TGruppenAufruf &aufruf, bool administrator);
// The subjects (ID, FachKrz) held in the students' main real sections of the term, or in their
// concluded (projection) sections.
bool FaecherSuchen(db::Connection &con, int SJA_ID, const QList<qint64> &schueler, bool Abgeschlossen,
                   db::ResultSet &qry);

} // namespace groups
