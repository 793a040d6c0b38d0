#pragma once

// The main window's catalogue bar: the ten navigator buttons and which of them a catalogue shows,
// and the registration of the report quick access by the report module.

#include <QStyle>
#include <array>

#include "mainwindow/modeswitcher.h"
#include "signin/printbuttons.h"

namespace mainwindow {

struct TKatalogKnopf
{
    const char *name; // first, prior, next, last, insert, delete, edit, post, cancel, refresh
    const char *hinweis;
    QStyle::StandardPixmap bild;
};
const std::array<TKatalogKnopf, 10> &KatalogKnoepfe();
// The buttons shown for a set, in the order above.
std::array<bool, 10> KatalogKnoepfeSichtbar(TNavigatorKnoepfe knoepfe);

// The report module's printer for the quick access; with it the ribbon's "Schnellzugriff" and the
// window at sign-in appear (empty: both go again).
void SchnellzugriffRegistrieren(TSchnellzugriffDrucker drucker);

} // namespace mainwindow
