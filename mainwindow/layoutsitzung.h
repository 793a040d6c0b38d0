#pragma once

// LayoutAnpassen in the running program: the rule inputs taken from the own school, the signed-in
// user and the settings, and the operations that follow the layout (editability switches,
// reference levels, bilingual languages), which the card's actions register when they exist.

#include <functional>

#include "mainwindow/layoutregeln.h"

class TEigeneSchule;
class TMtnUser;
class TTessilSettings;

namespace mainwindow {

// What the three objects know; a missing one leaves the defaults (a missing user: no rights).
// School features, class kinds, partial-grade kinds and the old enrolment
// kinds come from their catalogues and are filled in by the caller.
TLayoutEingabe LayoutEingabeAusSitzung(TEigeneSchule *schule, const TMtnUser *user,
                                       const TTessilSettings *settings);

// The card's operations that carry out TLayoutErgebnis::Bearbeitbar and Folgeaufrufe. Until they
// are registered nothing follows the layout.
using TLayoutFolgen = std::function<void(const TLayoutErgebnis &)>;
void LayoutFolgenRegistrieren(TLayoutFolgen folgen);

// Computes the layout, applies it below root and runs the registered follow-up operations.
TLayoutErgebnis LayoutAnpassenUndAnwenden(QWidget *root, const TLayoutEingabe &eingabe);

} // namespace mainwindow
