/*
 * Switches the left side of the main window between student list, backstage menus and catalogues,
 * and sets the width that belongs to the view. Most of the public show and hide methods only send
 * a hub message; the handlers registered in the constructor then do the work, so whoever else
 * sends the message gets the same result. Widgets are looked up by object name below the root, and
 * a missing one is skipped. The optional callbacks let the owner replace or add steps such as
 * setting the width or choosing the first entry.
 */
#include "mainwindow/panesteuerung.h"

#include <QBoxLayout>
#include <QLayout>
#include <QSplitter>
#include <QWidget>
#include <algorithm>

#include "mainwindow/modeswitcher.h"
#include "mainwindow/nachrichtenhub.h"
#include "signin/backstagemenu.h"
#include "ui/gridcolwidths.h"

namespace mainwindow {

namespace {

constexpr char kBackstageZeile[] = "layBackstageMenues";

// Searches nested layouts too, because a widget may sit in a row inside its parent's layout. True
// as soon as one item was removed.
bool ausLayoutNehmen(QLayout *layout, QWidget *w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w) {
            // This deletes only the layout item; the widget itself lives on and keeps its parent
            // until it is inserted elsewhere.
            delete layout->takeAt(i);
            return true;
        }
        if (item->layout() && ausLayoutNehmen(item->layout(), w))
            return true;
    }
    return false;
}

// Puts the widget into the layout (its parent becomes the layout's widget), out of any other.
void einsetzen(QBoxLayout *ziel, QWidget *w, int stretch, int index = -1)
{
    // Without an index, a widget that is already here keeps its place and only its stretch is
    // updated. With an index it is taken out and inserted anew, which is how it moves within the
    // same layout.
    if (ziel->indexOf(w) >= 0 && index < 0) {
        ziel->setStretchFactor(w, stretch);
        return;
    }
    // The old item has to go first, otherwise the widget would be managed by two layouts. The
    // index below therefore counts the items after the removal; -1 appends.
    if (QWidget *p = w->parentWidget(); p && p->layout())
        ausLayoutNehmen(p->layout(), w);
    ziel->insertWidget(index, w, stretch);
}

// The layout of a pane that things are docked into: a column without margins unless it has one.
QBoxLayout *spalte(QWidget *pane)
{
    if (!pane->layout()) {
        auto *layout = new QVBoxLayout(pane);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // Null when the pane already has a layout of another kind, such as a grid; callers have to
    // check for it.
    return qobject_cast<QBoxLayout *>(pane->layout());
}

} // namespace

// The hub becomes the QObject parent and so owns this object. Without a hub no handler is
// registered, and the methods that only send messages do nothing.
TPaneSteuerung::TPaneSteuerung(QWidget *root, TNachrichtenHub *hub, TGridColWidthHandler *breiten,
                               const QString &fensterName)
    : QObject(hub), FRoot(root), FHub(hub), FBreiten(breiten), FFensterName(fensterName)
{
    if (!hub)
        return;
    hub->NachrichtRegistrieren(NACHRICHT_RIBBON_ZEIGEN, [this](const QString &) { ribbonGezeigt(); });
    hub->NachrichtRegistrieren(NACHRICHT_BACKSTAGE_AUFBAUEN,
                               [this](const QString &) { backstageAufbauen(); });
    hub->NachrichtRegistrieren(NACHRICHT_BACKSTAGE_VERBERGEN,
                               [this](const QString &) { backstageVerborgen(); });
    hub->NachrichtRegistrieren(NACHRICHT_BACKSTAGE_ZEIGEN, [this](const QString &) { backstageGezeigt(); });
    hub->NachrichtRegistrieren(NACHRICHT_KATALOGE_ZEIGEN, [this](const QString &) { katalogeGezeigt(); });
    hub->NachrichtRegistrieren(NACHRICHT_KATALOGE_VERBERGEN,
                               [this](const QString &) { katalogeVerborgen(); });
    // Hiding the ribbon needs nothing of the panes; the message is taken all the same.
    hub->NachrichtRegistrieren(NACHRICHT_RIBBON_VERBERGEN, [](const QString &) {});
}

// Has to name the same messages as the constructor registers. One left out here would keep its
// handler, with a captured this, after the destructor has run.
const int TPaneSteuerung::kNachrichten[] = {NACHRICHT_RIBBON_ZEIGEN,       NACHRICHT_BACKSTAGE_AUFBAUEN,
                                            NACHRICHT_BACKSTAGE_VERBERGEN, NACHRICHT_BACKSTAGE_ZEIGEN,
                                            NACHRICHT_KATALOGE_ZEIGEN,     NACHRICHT_KATALOGE_VERBERGEN,
                                            NACHRICHT_RIBBON_VERBERGEN};

TPaneSteuerung::~TPaneSteuerung()
{
    if (FHub)
        for (int n : kNachrichten)
            FHub->NachrichtRegistrieren(n, nullptr);
}

// The root is compared separately, so that its own name is found as well. Callers have to expect
// null.
QWidget *TPaneSteuerung::komponente(const char *name) const
{
    if (!FRoot)
        return nullptr;
    if (FRoot->objectName() == QLatin1String(name))
        return FRoot;
    return m_komponenten.finden(FRoot, name);
}

void TPaneSteuerung::verbergen(const char *name) const
{
    if (QWidget *w = komponente(name))
        w->hide();
}

void TPaneSteuerung::HideRightSide()
{
    verbergen("layKataloge");
    verbergen("layTools");
}

void TPaneSteuerung::ShowRibbon()
{
    if (FHub)
        FHub->NachrichtSenden(NACHRICHT_RIBBON_ZEIGEN);
}

void TPaneSteuerung::HIDeRibbon()
{
    if (FHub)
        FHub->NachrichtSenden(NACHRICHT_RIBBON_VERBERGEN);
}

// The build message goes first: its handler places the menus in the left pane and sets the width,
// and the second one changes the mode.
void TPaneSteuerung::ShowBackstage()
{
    if (!FHub)
        return;
    FHub->NachrichtSenden(NACHRICHT_BACKSTAGE_AUFBAUEN);
    FHub->NachrichtSenden(NACHRICHT_BACKSTAGE_ZEIGEN);
}

void TPaneSteuerung::HideBackstage()
{
    if (FHub)
        FHub->NachrichtSenden(NACHRICHT_BACKSTAGE_VERBERGEN);
}

void TPaneSteuerung::ShowCatalogs()
{
    if (FHub)
        FHub->NachrichtSenden(NACHRICHT_KATALOGE_ZEIGEN);
}

void TPaneSteuerung::HideCatalogs()
{
    // The student list is back before the catalogue pane goes, so the left side is never empty.
    if (QWidget *w = komponente("pnlSchuelerAuswahl"))
        w->show();
    if (FHub)
        FHub->NachrichtSenden(NACHRICHT_KATALOGE_VERBERGEN);
}

// False refuses the new splitter size. Otherwise the box is fitted to its group less 20 pixels: a
// group of 300 gives 280, one of 15 gives 0.
bool TPaneSteuerung::spltBKACanResize(int neueGroesse)
{
    if (neueGroesse < kBKAMindestGroesse)
        return false;
    QWidget *box = komponente("lcbxBKAbschluss");
    QWidget *gruppe = komponente("gbBKAbschlNotenDurchschnitt");
    if (box && gruppe) {
        const int breite = std::max(0, gruppe->width() - 20);
        // A layout would overrule a plain resize, so there the width is fixed instead.
        if (box->parentWidget() && box->parentWidget()->layout())
            box->setFixedWidth(breite);
        else
            box->resize(breite, box->height());
    }
    return true;
}

void TPaneSteuerung::spltSchuelerFilterS2Moved()
{
    QWidget *pane = komponente("pnlViewTopLeft");
    if (!pane || !FBreiten)
        return;
    // The width is stored as if at 96 ppi, rounded to the nearest pixel. 301 pixels at 144 ppi
    // become (28896 + 72) / 144 = 201. An unusable ppi counts as 96, which also avoids a division
    // by zero.
    const int ppi = FBreiten->PixelsPerInch() > 0 ? FBreiten->PixelsPerInch() : 96;
    const int breite96 = (pane->width() * 96 + ppi / 2) / ppi;
    FBreiten->SetPropertyValue(FFensterName, QStringLiteral("TableWidth_StatusFilter"),
                               QString::number(breite96), true, TPropertyHolder::ftInteger);
}

void TPaneSteuerung::breiteWiederherstellen(const char *schluessel, int standard)
{
    int breite = standard;
    if (FBreiten) {
        bool ok = false;
        const int gespeichert =
            FBreiten
                ->GetPropertyValue(FFensterName, QString::fromLatin1(schluessel), QString::number(standard),
                                   true, TPropertyHolder::ftInteger)
                .toInt(&ok);
        // A stored text that is no number, or is 0 or less, leaves the default in force.
        if (ok && gespeichert > 0)
            breite = gespeichert;
    }
    if (LinkeBreiteSetzen)
        LinkeBreiteSetzen(breite);
    else
        linkeBreiteStandard(breite);
}

void TPaneSteuerung::linkeBreiteStandard(int breite)
{
    QWidget *links = komponente("pnlLeftSide");
    if (!links)
        return;
    auto *splitter = qobject_cast<QSplitter *>(links->parentWidget());
    if (!splitter) {
        links->resize(breite, links->height());
        return;
    }
    // In a splitter the width is the pane's share; the neighbour takes what it gives up.
    QList<int> groessen = splitter->sizes();
    const int i = splitter->indexOf(links);
    if (i < 0 || groessen.size() < 2)
        return;
    // The right neighbour gives or takes the room; if the pane is the last one, the left neighbour
    // does.
    const int nachbar = i + 1 < groessen.size() ? i + 1 : i - 1;
    const int gesamt = groessen[i] + groessen[nachbar];
    // The sum of the two stays the same, so other panes keep their sizes. From 200 and 800, a wish
    // of 300 gives 300 and 700, a wish of 1200 gives 1000 and 0. While both are still 0, the wish
    // is passed on unchanged.
    groessen[i] = std::min(breite, gesamt > 0 ? gesamt : breite);
    groessen[nachbar] = std::max(0, gesamt - groessen[i]);
    splitter->setSizes(groessen);
}

void TPaneSteuerung::ribbonGezeigt()
{
    verbergen("layKataloge");
}

void TPaneSteuerung::backstageAufbauen()
{
    verbergen("pnlSchuelerAuswahl");
    verbergen("bsmCatalogs");
    QWidget *links = komponente("pnlLeftSide");
    QWidget *haupt = komponente("BackstageMainMenu");
    QWidget *unter = komponente("BackstageSubMenu");
    if (links) {
        links->show();
        if (QBoxLayout *spalteLinks = spalte(links)) {
            // The main menu at the left edge, the sub menu filling the rest beside it.
            auto *zeile = links->findChild<QHBoxLayout *>(QString::fromLatin1(kBackstageZeile));
            // The row is found again by its object name, so repeated calls reuse it and do not add
            // a second one.
            if (!zeile) {
                zeile = new QHBoxLayout;
                zeile->setObjectName(QString::fromLatin1(kBackstageZeile));
                zeile->setContentsMargins(0, 0, 0, 0);
                zeile->setSpacing(0);
                // No stretch: an empty row is no hidden widget, a stretch would keep its room.
                spalteLinks->addLayout(zeile);
            }
            // If the main menu is already first, -1 leaves it there; otherwise 0 moves it to the
            // front, even when the sub menu is already in the row.
            if (haupt)
                einsetzen(zeile, haupt, 0, zeile->indexOf(haupt) == 0 ? -1 : 0);
            if (unter)
                einsetzen(zeile, unter, 1);
        }
    }
    if (haupt)
        haupt->show();
    if (unter)
        unter->show();
    verbergen("layKataloge");
    breiteWiederherstellen("TableWidth_Backstage", kBackstageBreite);
    if (BackstageMenuesSkalieren)
        BackstageMenuesSkalieren();
    if (ErstenHauptEintragKlicken)
        ErstenHauptEintragKlicken();
}

void TPaneSteuerung::backstageVerborgen()
{
    verbergen("BackstageMainMenu");
    verbergen("BackstageSubMenu");
}

void TPaneSteuerung::backstageGezeigt()
{
    if (BackstageModusSetzen)
        BackstageModusSetzen();
    else if (TModeSwitcher *switcher = ModeSwitcher())
        switcher->setMode(MODE_Schule_VIEW);
    // Hidden once more after the mode change, so the bar is gone whatever the switch did to it.
    verbergen("layKataloge");
    if (QWidget *links = komponente("pnlLeftSide"))
        links->show();
}

// Counterpart of backstageAufbauen for the same pane: the student list and both backstage menus
// give way before the catalogues are put in.
void TPaneSteuerung::katalogeGezeigt()
{
    verbergen("pnlSchuelerAuswahl");
    verbergen("BackstageMainMenu");
    verbergen("BackstageSubMenu");
    QWidget *links = komponente("pnlLeftSide");
    QWidget *kataloge = komponente("bsmCatalogs");
    if (links && kataloge) {
        if (QBoxLayout *spalteLinks = spalte(links))
            einsetzen(spalteLinks, kataloge, 1);
        kataloge->show();
    }
    // The bar moves only if its parent has a box layout and it is not at position 0 yet; otherwise
    // it is just shown where it is.
    if (QWidget *leiste = komponente("layKataloge")) {
        // At the top of its pane, above what the mode shows there.
        if (auto *layout = leiste->parentWidget()
                               ? qobject_cast<QBoxLayout *>(leiste->parentWidget()->layout())
                               : nullptr;
            layout && layout->indexOf(leiste) != 0)
            einsetzen(layout, leiste, 0, 0);
        leiste->show();
    }
    // Unless the user set a width, the pane shows the catalogues' names whole.
    const auto *menu = qobject_cast<const TCustomBackstageMenu *>(kataloge);
    // The longer of the fixed width and the menu's text width is only the default; a valid stored
    // width wins. If the menu is missing or of another class, the text width counts as 0.
    breiteWiederherstellen("TableWidth_BackstageCat",
                           std::max(kKatalogBreite, menu ? menu->TextBreite() : 0));
    if (StandardKatalogWaehlen)
        StandardKatalogWaehlen();
}

// Only hides; HideCatalogs itself brings the student list back before it sends this message.
void TPaneSteuerung::katalogeVerborgen()
{
    verbergen("bsmCatalogs");
    verbergen("layKataloge");
}

} // namespace mainwindow
