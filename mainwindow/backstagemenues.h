#pragma once

// The backstage of the main window: the main menu "Verwaltung", the sub-menu of the chosen main
// entry and the catalogue menu, the window title, the printer set-up and the info dialog. Entries
// are bound to the window's actions, found by object name; an action that is not there (its
// module not registered) or hidden gives no entry.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/util/schooltypes.h"
#include "mainwindow/modeswitcher.h"
#include "signin/backstagemenu.h"

class QAction;
class QComboBox;
class QMenu;
class QWidget;

namespace mainwindow {

class TPaneSteuerung;

// What the menus need of the session and the window. Left empty, a callback does nothing and a
// right is not granted.
struct TBackstageUmgebung
{
    std::function<bool(int recht)> darf;
    bool admin = false;
    TSchulForm schulform = sfG;
    bool letzterAbschnittDesJahres = false;         // the current term is the last of its school year
    QString schulformPraefixe;                      // SchulformPraeFixListe
    bool externImportVorhanden = false;             // "ExternImport.exe" beside the program
    bool abiturJahrgaenge = false;                  // the school has Abitur grade levels
    bool aufnahmeArtGespeichert = false;            // an admission kind is stored for new students
    bool zentral = false;                           // central installation
    QStringList externeModule;                      // menu captions of the external modules
    // Default: the mode switcher's; false when the form shown refuses to close.
    std::function<bool(TMainFormMode)> modusSetzen;
    std::function<void()> hideRightSide;
    std::function<void()> programmBeenden;              // tag -1, then the window closes
    std::function<void(int seite)> optionenSeiteZeigen; // when the options form is open
    std::function<void(const QString &caption)> externesModulStarten;
    // The tools page for an entry whose action has an explanation; unset: the entry runs it.
    std::function<void(QAction *aktion)> werkzeugSeiteZeigen;
};

class TBackstageMenues : public QObject
{
    Q_OBJECT
public:
    // The three menus may be none (then their filling does nothing); actions are looked up among
    // the children of fenster.
    TBackstageMenues(QWidget *fenster, TBackstageMenu *hauptMenu, TBackstageMenu *unterMenu,
                     TBackstageMenu *katalogMenu, QObject *parent = nullptr);

    TBackstageUmgebung &Umgebung() { return m_umgebung; }
    void setUmgebung(TBackstageUmgebung u) { m_umgebung = std::move(u); }

    // The three menus' fonts and item height after the pixels per inch of the window's screen.
    void SchriftAnpassen();
    // Fills the main menu with its entries.
    void HauptMenueFuellen();
    void BackstageMainMenuItemClick(TBackStageMenuItem *item);
    void BackstageSubMenuItemClick(TBackStageMenuItem *item);
    void KatalogMenueFuellen();
    void WerkzeugMenueFuellen();
    void EinstellungsMenueFuellen();
    // The first main entry becomes current and is clicked (the backstage is shown).
    void ErstenHauptEintragKlicken();
    // The catalogue entry current when the catalogues open ("Konfessionen").
    void StandardKatalogWaehlen();
    TBackStageMenuItem *FDefaultCatalogItem() const { return m_defaultKatalog; }

    // Whether grade-module ZP10 imports are possible for the school.
    bool ZP10ImportMoeglich() const;
    // The mode a main entry changes to, none when it keeps the mode; the first entry's when
    // text is empty.
    static std::optional<TMainFormMode> HauptEintragModus(const QString &text);
    // Asks the forms whether the mode can change to the entry's (true for an entry that keeps
    // it); false when one refuses, and then nothing may change.
    bool HauptEintragMoeglich(const QString &text);

    TBackstageMenu *HauptMenu() const { return m_haupt; }
    TBackstageMenu *UnterMenu() const { return m_unter; }
    TBackstageMenu *KatalogMenu() const { return m_kataloge; }

private:
    QAction *aktion(const char *name) const;
    bool darf(int recht) const;
    bool modus(TMainFormMode mode);
    TBackStageMenuItem *mitAktion(TBackstageMenu *menu, const char *name, bool aktiv = true);

    QPointer<QWidget> m_fenster;
    QPointer<TBackstageMenu> m_haupt, m_unter, m_kataloge;
    TBackstageUmgebung m_umgebung;
    TBackStageMenuItem *m_defaultKatalog = nullptr;
    QHash<TBackStageMenuItem *, QPointer<QAction>> m_werkzeugSeiten;
    QString m_abschnittWechselText;
    QString m_hauptEintrag; // the main entry whose sub-menu is shown
};

// Replaces the window's placeholders BackstageMainMenu, BackstageSubMenu and bsmCatalogs by
// backstage menus of the same names, in the same layout places, and gives the owner of their
// filling (a child of fenster).
TBackstageMenues *BackstageMenuesEinsetzen(QWidget *fenster);

// The session's facts for the menus (signed-in user, own school, settings, program folder); the
// window adds its callbacks.
TBackstageUmgebung BackstageUmgebungDerSitzung();
// Wires the menus to the pane helpers: the first main entry is clicked when the backstage
// opens, "Konfessionen" becomes current when the catalogues open.
void BackstageAnbinden(TBackstageMenues *menues, TPaneSteuerung *panes);

// All of it in one call after sign-in: the menus replace the placeholders, get the session's facts
// (the right side hidden through panes, "Programm beenden" through programmBeenden), are filled and
// wired to panes (may be none).
TBackstageMenues *BackstageEinrichten(QWidget *fenster, TPaneSteuerung *panes,
                                      std::function<void()> programmBeenden);

// The message hub's menu scroller: scrolls the backstage menu under the mouse (control or one of its
// parents) by steps; false when there is none there. A disabled menu takes the steps and stays.
bool BackstageMenueScrollen(QWidget *control, int schritte);

// The window title.
QString FensterTitel(const QString &datenbank, int schuljahr, int abschnitt, const QString &bezAbschnitt1,
                     const QString &bezAbschnitt2, const QString &login, bool serverErreichbar);

// The title of the session (database, school year and term of the own school, login, server
// reachable); empty before sign-in. The window sets it as its title and the ribbon's caption.
QString FensterTitelSetzen();

// Closing the catalogue sort picker runs the catalogue sorting action for that picker (its object
// name travels in the action's data).
void cbxKatalogSortierungCloseUp(QWidget *fenster, QComboBox *picker);

// The ribbon's "Datei": the backstage's main entries (each opens the backstage on it), the printer
// set-up, the info and the end entry, rebuilt each time it opens. Without menus (before the
// sign-in) only the end entry.
void DateiMenueFuellen(QMenu *menu, const TBackstageMenues *menues, QAction *beenden,
                       const std::function<void(const QString &hauptEintrag)> &oeffnen);

// The printer set-up (page set-up dialog of the program's printer) and the program's info dialog.
void mnuPrinterSetupClick(QWidget *parent);
void mnuInfo1Click(QWidget *parent);

} // namespace mainwindow
