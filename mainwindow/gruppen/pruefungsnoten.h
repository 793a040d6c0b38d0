#pragma once

// The exam pages' commands that run group operations for the current student, and the names under
// which the option dialogs and those operations register in the main window's dialog registry.

#include <QString>

#include "core/util/schooltypes.h"

namespace mainwindow::gruppen {

// "ErlaubteNotenarten" (letters V, K, A) and "Ergebnis" (a TDialogErgebnis filled with "DieNotenart"
// and "VorhandeneLoeschen").
inline constexpr const char *DlgNotenHolOptionen = "TFrm_NotenHolOptionen";
// "Ergebnis" filled with "HolOption" (0 current term, 1 Abitur data).
inline constexpr const char *DlgGliederungDHolOptionen = "GliederungDHolOptionWaehlen";
// "Schueler_ID"; the partial-grade dialog asks the grade column first.
inline constexpr const char *GruppeBKNotenAusTL = "TGruppenAktion.BKAbschlussNotenAusTeilleistungen";
// "Schueler_ID" and "Jahrgang" (10 or 11).
inline constexpr const char *GruppeZP10NotenAusTL = "TGruppenAktion.ZP10NotenAusTeilleistungen";

// The central exam a student's statistics grade level stands for: 10 at "10", 11 at "EF" where
// the school form has that exam, else 0 (no exam commands).
int ZP10PruefungsJahrgang(TSchulForm sf, const QString &asdJahrgang);

// The grade kinds and the exam kind of "Leistungsdaten holen" on the "ZP 10" page.
struct TZP10HolArt
{
    QString erlaubteNotenarten; // "VKA" or "KA"
    QString pruefungsArt;       // "ZP10" or "ZK"
};
TZP10HolArt ZP10HolArt(TSchulForm sf, int pruefungsJahrgang);

} // namespace mainwindow::gruppen
