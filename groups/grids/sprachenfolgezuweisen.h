#pragma once

// One language of the language sequence set, changed or deleted for every permitted student of
// the selection: the checks of the dialog's boxes and the three modes, each value bound.

#include <QString>
#include <QStringList>

#include "core/util/schooltypes.h"
#include "groups/gruppenoperationen.h"

namespace groups {

enum class TSprachModus { Keiner = -1, Neueintrag = 0, Aktualisierung = 1, Loeschen = 2 };

// The boxes as shown: empty texts and 0 for section boxes without a choice.
struct TSprachEingabe
{
    QString Sprache;
    TSprachModus Modus = TSprachModus::Keiner;
    QString JgVon, JgBis;
    int AbschnVon = 0, AbschnBis = 0; // position in the section box + 1
    QString Folge;                    // "1" .. "5"
    QString Niveau;
};

// The grade codes of the from/to boxes ("01" is added at WB and BK).
QStringList SprachJahrgaenge(TSchulForm sf);
const QStringList &Referenzniveaus(); // the empty entry first
const QStringList &SprachModi();

// The error of the input, empty when it may run.
QString SprachEingabePruefen(const TSprachEingabe &e);
// The SET list of "Aktualisierung" (columns from a fixed list) with its values; empty: nothing to do.
QStringList SprachAktualisierungTeile(const TSprachEingabe &e, QVariantList &werte);

// Runs the mode over the permitted students; new rows take the key the database gives.
TLaufErgebnis SprachenfolgeZuweisen(TGruppenAufruf &aufruf, const TSprachEingabe &e);

} // namespace groups
