#pragma once

// The main window's pane helpers: ribbon, backstage and catalogue panes are shown and hidden by
// the window's private messages, so that the change happens after the current handler returns
// and in the order posted. The helpers post them; the handlers registered with the message hub
// carry them out on the window's components, found by object name (a missing one is skipped).

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "mainwindow/komponenten.h"

class QWidget;
class TGridColWidthHandler;

namespace mainwindow {

class TNachrichtenHub;

class TPaneSteuerung : public QObject
{
    Q_OBJECT
public:
    // Room for the main menu's captions and the longest sub-menu entries ("Import - Schnittstelle
    // Tessil-Kelv") at their fonts; the window widens it further when its fonts need more.
    static constexpr int kBackstageBreite = 600;
    static constexpr int kKatalogBreite = 200;
    // The vocational-qualification splitter refuses to make its pane smaller.
    static constexpr int kBKAMindestGroesse = 180;

    // Registers the handlers of the pane messages with the hub. breiten (may be none) keeps the
    // stored pane widths under fensterName.
    TPaneSteuerung(QWidget *root, TNachrichtenHub *hub, TGridColWidthHandler *breiten = nullptr,
                   const QString &fensterName = QStringLiteral("frm_Hauptformular"));
    // Takes the handlers back from the hub: messages still queued then do nothing.
    ~TPaneSteuerung() override;

    // Hides the catalogue tool bar and the tools explanation panel.
    void HideRightSide();
    void ShowRibbon();
    void HIDeRibbon();
    void ShowBackstage();
    void HideBackstage();
    void ShowCatalogs();
    void HideCatalogs();

    // The vocational-qualification splitter: false refuses the size.
    bool spltBKACanResize(int neueGroesse);
    // Stores the width of the quick-filter pane.
    void spltSchuelerFilterS2Moved();

    // Set by the window; each one left empty does nothing.
    std::function<void()> BackstageMenuesSkalieren;
    // The first main entry of the backstage becomes current and is clicked.
    std::function<void()> ErstenHauptEintragKlicken;
    // The catalogue entry shown first when the catalogues open (FDefaultCatalogItem).
    std::function<void()> StandardKatalogWaehlen;
    // The backstage is shown: the mode of the school view. Default: the mode switcher's.
    std::function<void()> BackstageModusSetzen;
    // Sets the left pane's width. Default: pnlLeftSide's share of its splitter, or its width.
    std::function<void(int breite)> LinkeBreiteSetzen;

private:
    static const int kNachrichten[];
    QWidget *komponente(const char *name) const;
    void verbergen(const char *name) const;
    void linksPlatzieren(QWidget *control, bool neben);
    void breiteWiederherstellen(const char *schluessel, int standard);
    void linkeBreiteStandard(int breite);

    void ribbonGezeigt();
    void backstageAufbauen();
    void backstageVerborgen();
    void backstageGezeigt();
    void katalogeGezeigt();
    void katalogeVerborgen();

    QPointer<QWidget> FRoot;
    mutable TKomponenten m_komponenten;
    QPointer<TNachrichtenHub> FHub;
    TGridColWidthHandler *FBreiten = nullptr;
    QString FFensterName;
};

} // namespace mainwindow
