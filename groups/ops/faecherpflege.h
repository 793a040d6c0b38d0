#pragma once

// Upkeep of the subject rows after copies, additions and imports: duplicate rows of one subject,
// the order of the subjects, the weights, epoch subjects carried into the last section of the
// year, and the assignment of timetable templates.

#include <QString>
#include <QStringList>

#include "groups/gruppenoperationen.h"
#include "groups/ops/faecheraendern.h"

namespace groups {

// One subject row as the duplicate decision sees it.
struct TDoppelZeile
{
    qint64 ID = 0;
    QString NotenKrz;
    QString Kursart;
    qint64 Kurs_ID = 0;
    qint64 Fachlehrer_ID = 0;
};

enum class TDoppelErgebnis { Nichts, BehalteA, BehalteB };

// Which of two rows of one subject in one section stays; the other goes. `einstellung`: the
// setting "DoppelteFaecherVermeiden".
TDoppelErgebnis DoppelEntscheidung(const TDoppelZeile &a, const TDoppelZeile &b, bool einstellung);

// Deletes duplicate subject rows of the permitted students in the term; the count goes into the
// findings ("Es wurden "n" doppelte Fächer gelöscht").
TLaufErgebnis DoppelteFaecherLoeschen(TGruppenAufruf &aufruf, bool einstellung);
// Renumbers the subject rows of the permitted students' section in the term by the subjects'
// (branch-specific) sort values.
TLaufErgebnis FaecherSortieren(TGruppenAufruf &aufruf);
// Sets the weights of the permitted students' subject rows in the term, after the question.
TLaufErgebnis Execute_GewichtungenAktualisieren(TGruppenAufruf &aufruf, const TFrage &frage);
// Carries the epoch subjects of the chosen term (first half-year or second quarter) into the last
// section of the year, or updates them there.
TLaufErgebnis EpochenUnterrichtAnpassen(TGruppenAufruf &aufruf);
// Caption of the timetable chooser: "Verfügbare Stundentafeln für Fachklasse …, Gliederung …" at
// BK and SB when the selection has one vocational class or one branch; empty otherwise.
QString StundentafelnAuswahlTitel(bool bkOderSb, const QStringList &fachklassen,
                                  const QStringList &gliederungen);
// After the choosers: the chosen term into the call, then the template is applied.
TLaufErgebnis StundentafelnZuweisen(TGruppenAufruf &aufruf, int sjaId, const QStringList &datenListe,
                                    bool ueberSchreiben, bool loeschen);

} // namespace groups
