#pragma once

// The buttons of the group window as data: per tab their caption, when the school form shows
// them, when the user's rights and the student list enable them, and what a click does. The
// rules are pure functions of TKnopfLage; the window only applies them. A button whose kind,
// dialog or function nobody registered stays hidden.

#include <QList>
#include <QString>
#include <functional>

#include "groups/gruppenaktionsart.h"
#include "groups/gruppeneigenschaften.h"
#include "students/markierteschueler.h"

namespace groups {

class TFrm_GruppenInhalt;

// Everything the rules read.
struct TKnopfLage
{
    TSchulForm sf = sfG;
    TBenutzerRechte rechte;
    bool keineNeueingabe = false;
    bool dokumentenVerwaltung = false;
    int tlModus = 0;
    int fehlzeitenModus = 0;   // lower stage: 0 per subject, 1 single absences, 2 none
    int fehlzeitenModusS2 = 0; // upper stage
    TGruppenEigenschaften eigenschaften;
    TSchulRahmen rahmen;
    bool laeuft = false; // a group run is in progress: everything locked
    // What is registered (kinds, main window dialogs by name, named functions).
    std::function<bool(TGruppenAktionsArt)> artVerfuegbar;
    std::function<bool(const QString &)> dialogVerfuegbar;
    std::function<bool(const QString &)> funktionVerfuegbar;
    std::function<bool(const QString &)> optionenVerfuegbar;

    bool R(int recht) const { return rechte.Darf(recht); }
    bool admin() const { return rechte.Angemeldet && rechte.IstAdmin; }
    bool sfIst(std::initializer_list<TSchulForm> formen) const;
};

using TKnopfRegel = std::function<bool(const TKnopfLage &)>;
using TKnopfKlick = std::function<void(TFrm_GruppenInhalt &)>;

struct TKnopf
{
    const char *name;                                    // object name of the button
    const char *tab;                                     // its tab ("tsAllgemein", ...)
    QString caption;                                     // at every school form but G
    QString captionG;                                    // at G, when it differs
    QString captionBK;                                   // at BK and SB, when it differs
    TKnopfRegel sichtbar;                                // by school form (nullptr: always)
    TKnopfRegel aktiv;                                   // the enable rule (nullptr: always)
    TGruppenAktionsArt art = TGruppenAktionsArt::gaNone; // the kind it starts, gaNone: a sequence
    const char *dialog = nullptr;                        // a main window dialog it needs
    const char *funktion = nullptr;                      // a named function it needs
    const char *optionen = nullptr;                      // an options dialog it needs (GruppenOptionen)
    TKnopfKlick klick;
};

// Every button, per tab in tab order.
const QList<TKnopf> &GruppenKnoepfe();

struct TKnopfStatus
{
    QString name;
    QString tab;
    QString caption;
    bool sichtbar = false;
    bool aktiv = false;
};
// The state of every button for the situation, in the table's order.
QList<TKnopfStatus> KnopfStatus(const TKnopfLage &lage);
TKnopfStatus KnopfStatusVon(const TKnopfLage &lage, const QString &name);

// The rule of "Fehlstunden-Summen autom. berechnen": offered, and from single absences.
bool FehlstundenSummenMoeglich(const TKnopfLage &lage);
bool FehlstundenAusEinzelFehlzeiten(const TKnopfLage &lage);
// "Mahnungen automatisch setzen": one grade level a year, the second of two sections, the third
// or fourth of more.
bool MahnungenAutomatischMoeglich(const TKnopfLage &lage);

// The caption of the tab "BK-Abschluss" and whether it is offered.
QString BKTabCaption(TSchulForm sf);

} // namespace groups
