#pragma once

// The language sequence of the selected students from the language subjects of their sections,
// and the reference levels through the language-level calculator.

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/util/schooltypes.h"
#include "groups/gruppenoperationen.h"

namespace groups {

struct TSprachenfolge
{
    qint64 ID = 0;
    qint64 Fach_ID = 0;
    QString Fach;     // language letter: first character of the statistics code
    QString VonJgASD; // grade level where it was first seen
    int VonAbschn = 1;
    int SortFeld = 0; // JahrgangAlsZahl(VonJgASD) * 10 + VonAbschn
    QString BisJgASD; // empty while it continues
    int BisAbschn = 0;
};

// One language row of a student's section in time order.
struct TSprachZeile
{
    QString asdJahrgang;
    int abschnitt = 0;
    qint64 fachId = 0;
    QString statistikKrz;
};

// The working list from the rows, sorted, with the end rules applied for the student's current
// grade level and SekStufe ("SII-3b" counts as "SII-3") at the school form.
QList<TSprachenfolge> SprachenfolgeErmitteln(const QList<TSprachZeile> &zeilen, const QString &aktJahrgang,
                                             const QString &sekStufe, TSchulForm sf, int abschnitteProJahr);

// Writes the sequences of the students whose grades the user may change; with DelEx their stored
// rows go first. A stored language keeps start and order, only its end changes.
TLaufErgebnis SprachenfolgeAktualisieren(TGruppenAufruf &aufruf, bool DelEx);

// Reference levels for the students whose grades the user may change, one calculator for the run.
TLaufErgebnis SprachReferenzniveausErmitTeln(TGruppenAufruf &aufruf);

} // namespace groups
