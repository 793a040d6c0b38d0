#pragma once

// What the three subject dialogs of the group window decide without a window: the values handed
// to the engine's subject actions, the questions, the clearing of one detail and the renaming of
// the vocational final-exam subjects after a subject change.

#include <QList>
#include <QString>

#include "core/util/schooltypes.h"
#include "groups/gruppenoperationen.h"
#include "groups/ops/faecheraendern.h"

namespace groups {

// The controls of "Angaben zu Fächern ändern" as typed.
struct TFachAendernEingabe
{
    int Fach_ID = 0;
    QString Kursart; // search kind, empty: any
    int Lehrer_ID = 0;
    QString WStd; // text of the hours box
    int ExtSchulNr = -1;
    QString Epochen; // "+", "-", empty
    QString KursartNeu;
    QString AufZeugnis;
    int neuFach_ID = 0;
    bool MahnungWeg = false;
    int Lehrer2_ID = 0;
    QString WStd2;
    bool TeamTeaching = false; // the group is shown
    QString ZP10;
    QString Bemerkung;
};

// The engine's change from the controls, with its sentinels: hours -1 when empty or not a whole
// number; second teacher's hours -2 then (or when the group is hidden), -1 removes him.
TFachAenderung FachAenderungAus(const TFachAendernEingabe &e);

// "Welche Angabe soll geleert werden?": the items and their fixed SET parts.
struct TLeerenAngabe
{
    QString caption;
    QString setTeil;
};
const QList<TLeerenAngabe> &LeerenAngaben();

// Clears the item (index into LeerenAngaben) on the subject's rows (of the course kind, when given)
// in the permitted students' main sections of the term.
TLaufErgebnis FachAngabeLeeren(TGruppenAufruf &aufruf, int fachId, const QString &kursart, int angabe);

// After a subject change: the vocational final-exam subjects of the permitted students whose
// current term is the term follow the new subject. Nothing at a primary school.
TLaufErgebnis BKFaecherUmbenennen(TGruppenAufruf &aufruf, TSchulForm sf, int altFachId, int neuFachId);

// The panel of the ZP10 flag and its label.
bool ZP10PanelSichtbar(TSchulForm sf, bool istZP10Jahrgang, int aktAbschnitt, int anzahlAbschnitte);
bool ZP10BoxSichtbar(TSchulForm sf);
QString ZP10Beschriftung(TSchulForm sf);

// The questions.
QString FrageAendern(const QString &fachKrz, const QString &schuljahr);
QString FrageLeeren(const QString &fachKrz, const QString &schuljahr);
QString FrageLoeschen(const QString &fachKrz, const QString &kursartBez, const QString &schuljahr);
QString FrageNachtragen(const QString &fachKrz, const QString &schuljahr);

// A whole number from a box's text; `ersatz` when empty or not a number.
int GanzzahlOder(const QString &text, int ersatz);

} // namespace groups
