#pragma once

// Who may edit what on the student card, the window's style colours and the small layout
// helpers that follow the layout. Each decision is a pure function from its inputs to a state
// per control name; BearbeitbarkeitAnwenden puts that state onto the pages that exist, and
// BearbeitbarkeitRegistrieren hooks the page switches behind the main window's layout.

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/util/schooltypes.h"
#include "mainwindow/layoutregeln.h"
#include "students/markierteschueler.h"
#include "ui/iconhandler.h"

class QWidget;
class TBackstageMenu;

namespace mainwindow {

// The detail pages with an editing switch of their own.
enum class TBearbeitSeite { Erzieher, Telefon, Laufbahn, Vermerke, Sprachenfolge, AllgAdressen, Leistungen };

struct TBearbeitOptionen
{
    bool AutoEditDisabled = false; // private option: no edit mode by typing
    bool Recht82 = false;          // guardian and telephone details (new places, edit button)
    bool Recht13 = false;          // delete buttons of the navigators stay tied to the delete right
};

// What one page switch decides.
struct TSeitenSchalter
{
    TLayoutZustand controls;
    QString Datenquelle;                   // data source whose edit-by-typing follows AutoEdit
    bool AutoEdit = false;                 // edit mode by typing
    std::optional<bool> DarfAnzahlAendern; // grade object may add and delete rows
};

TSeitenSchalter SeiteBearbeitbarSetzen(TBearbeitSeite seite, bool erlaubt, const TBearbeitOptionen &o);

inline TSeitenSchalter ErzieherBearbeitbarSetzen(bool erlaubt, const TBearbeitOptionen &o)
{
    return SeiteBearbeitbarSetzen(TBearbeitSeite::Erzieher, erlaubt, o);
}
inline TSeitenSchalter TelefonBearbeitbarSetzen(bool erlaubt, const TBearbeitOptionen &o)
{
    return SeiteBearbeitbarSetzen(TBearbeitSeite::Telefon, erlaubt, o);
}
inline TSeitenSchalter LaufbahnBearbeitbarSetzen(bool erlaubt, const TBearbeitOptionen &o)
{
    return SeiteBearbeitbarSetzen(TBearbeitSeite::Laufbahn, erlaubt, o);
}
inline TSeitenSchalter VermerkeBearbeitbarSetzen(bool erlaubt, const TBearbeitOptionen &o)
{
    return SeiteBearbeitbarSetzen(TBearbeitSeite::Vermerke, erlaubt, o);
}
inline TSeitenSchalter SprachenfolgeBearbeitbarSetzen(bool erlaubt, const TBearbeitOptionen &o)
{
    return SeiteBearbeitbarSetzen(TBearbeitSeite::Sprachenfolge, erlaubt, o);
}
inline TSeitenSchalter AllgAdressenBearbeitbarSetzen(bool erlaubt, const TBearbeitOptionen &o)
{
    return SeiteBearbeitbarSetzen(TBearbeitSeite::AllgAdressen, erlaubt, o);
}
inline TSeitenSchalter LeistungenBearbeitbarSetzen(bool erlaubt, const TBearbeitOptionen &o)
{
    return SeiteBearbeitbarSetzen(TBearbeitSeite::Leistungen, erlaubt, o);
}

// The layout's group name ("Erzieher", "Telefon", "Schulbesuch", "Sprachenfolge",
// "Beschaeftigung", "Vermerke") to its page; unknown names give nothing.
std::optional<TBearbeitSeite> BearbeitSeiteZuGruppe(const QString &gruppe);

// The group engine's grade-change rule for the current student (his ID's row of the selection
// and his class); no row, no term or no class: false.
bool LeistungsdatenAendernFuerSchueler(const TBenutzerRechte &benutzer,
                                       const std::optional<TLeistungsSchuelerZeile> &zeile,
                                       int aktuellerAbschnitt, int klassen_id);

// The term page of the current student.
struct TAbschnittEingabe
{
    bool IstAdmin = false;
    bool Recht23 = false;
    bool NoteneingabeGesperrt = false;  // school option
    bool NotenGesperrt = false;         // student's NotenGesperrt "+"
    bool LeistungsdatenAendern = false; // LeistungsdatenAendernFuerSchueler
    int ZeileAbschnitt = 0;             // Schuljahresabschnitts_ID of the term row
    int AktuellerAbschnitt = 0;         // the school's current section
    TSchulForm SF = sfG;
    bool BKAbschlussSichtbar = false; // page "BK-Abschluss" shown
    QString Gliederung;               // ASDSchulgliederung of the term row
    QString ASDJahrgang;              // grade level of the term row ("01")
    bool PrimarBemerkungen = false;   // primary-school remarks shown
    bool SekBemerkungen = false;      // lower/upper-level remarks shown
    int Abschnitt = 1;                // section within the school year
    int AbschnitteProJahr = 2;
    bool HatFoerderschwerpunkt = false; // term row has a Foerderschwerpunkt_ID
    bool AutoEditDisabled = false;
};

struct TAbschnittErgebnis
{
    TLayoutZustand controls;
    bool Gesperrt = false;
    bool Bearbeitbar = false;        // the state of the term's own controls
    bool FaecherBearbeitbar = false; // after the lock was taken into account
    bool AutoEdit = false;           // term data source edits by typing
};

TAbschnittErgebnis AbschnittBearbeitbarSetzen(const TAbschnittEingabe &e);

// The vocational branch and grade-level pairs for which the promotion check is offered.
bool BKVersetzungErlaubt(const QString &gliederung, const QString &asdJahrgang);

struct TBKAbschlussEingabe
{
    bool IstAdmin = false;
    bool Recht23 = false;
    bool NoteneingabeGesperrt = false;
    bool NotenGesperrt = false;
    int SchuelerAbschnitt = 0; // student row's Schuljahresabschnitts_ID
    int AktuellerAbschnitt = 0;
    TSchulForm SF = sfBK;
};

struct TBKAbschlussErgebnis
{
    TLayoutZustand controls;
    bool Erlaubt = false;
};

TBKAbschlussErgebnis BKAbschlussBearbeitbarSetzen(const TBKAbschlussEingabe &e, bool erlaubt,
                                                  const QString &gliederung);

// The guard of the "+" for a new school lets everything through.
inline bool NeueSchuleGesperrt()
{
    return false;
}

// The colours of the window's style. Unknown style names give no colours.
struct TStilFarben
{
    QString RibbonStil; // "Office2007Luna", "Office2007Silver", "Windows10"
    QColor Hover, Normal, Gedrueckt, Schrift;
    QColor SubHover, SubGedrueckt;
};
std::optional<TStilFarben> StilFarbenSetzen(const QString &stilName);
// The colours after a style change: an unknown name keeps the current ones, which the catalogue
// menu copies all the same.
TStilFarben StilFarbenSetzen(const QString &stilName, const TStilFarben &bisher);

// Puts a style's colours on the window's backstage: the main menu and the sub-menu take their own,
// the catalogue menu the main menu's four and the catalogue bar the main menu's normal colour. An
// unknown style keeps the main menu's colours, which the catalogue menu and bar still take.
void StilFarbenAnwenden(const QString &stilName, TBackstageMenu *haupt, TBackstageMenu *unter,
                        TBackstageMenu *kataloge, QWidget *katalogLeiste);
// The same on the window's menus BackstageMainMenu, BackstageSubMenu, bsmCatalogs and its bar
// layKataloge; the window's tool bars take the style of its ribbon.
void StilFarbenAnwenden(const QString &stilName, QWidget *fenster);
void WerkzeugleistenStilSetzen(QWidget *fenster, TRibbonStyle stil);

// Colour numbers stored as blue, green and red bytes from high to low.
QColor FarbeAusBGR(quint32 bgr);

struct TBackstageSchrift
{
    int TitelGroesse = 14;
    int EintragGroesse = 10;
    int EintragHoehe = 0;
};
TBackstageSchrift BackstageSchriftAnpassen(int dpi);

// Pick list (shown) and keys of the column "Referenzniveau" for a language ("ALLE", "L", ...).
struct TReferenzNiveaus
{
    QStringList Eintraege;
    QStringList Schluessel;
};
TReferenzNiveaus ReferenzNiveausSetzen(const QString &sprache, TSchulForm sf,
                                       const QStringList &serverNiveaus);

// The bilingual panel and the pick list of the reference-level columns.
struct TBilingual
{
    bool PanelSichtbar = false;
    QStringList Niveaus;
};
TBilingual BilingualeSprachenHolen(bool bilingualKatalogHatZeilen);

// Texts of the tools page for an action (by its caption); empty when the action has none.
struct TWerkzeugSeite
{
    QString StartText;
    QString Erklaerung;
};
TWerkzeugSeite WerkzeugSeiteZeigen(const QString &aktionsTitel, int maxPixelFoto, int aufnahmeart);

// Whether the screen is wide enough to widen the individual-data groups.
inline bool BreitenAnpassenNoetig(int bildschirmBreite)
{
    return bildschirmBreite >= 1400;
}
// Below each container: every control whose name contains "_" takes the container's client
// width minus 20 (nested containers searched too). Returns the number of controls widened.
int BreitenAnpassen(const QList<QWidget *> &container);

// Applies a page switch below root; the data source's edit-by-typing goes to autoEdit.
using TAutoEditSetzen = std::function<void(const QString &datenquelle, bool autoEdit)>;
void BearbeitbarkeitAnwenden(QWidget *root, const TSeitenSchalter &s, const TAutoEditSetzen &autoEdit = {});

// What the follow-up operations of the layout read besides the layout's result.
struct TBearbeitKontext
{
    QWidget *Wurzel = nullptr;
    TBearbeitOptionen Optionen;
    TSchulForm SF = sfG;
    QStringList ServerReferenzNiveaus;
    bool BilingualKatalogHatZeilen = false;
    TAutoEditSetzen AutoEdit;
    // Marks the card's statistics-relevant fields in the user's colour; unset: nothing is marked.
    std::function<void()> StatistikFelderMarkieren;
};

// Registers the page switches, the reference levels and the bilingual languages behind the
// layout; kontext is asked each time the layout runs.
void BearbeitbarkeitRegistrieren(std::function<TBearbeitKontext()> kontext);

// Runs the follow-ups for one layout result (what the registration does).
void LayoutFolgenAusfuehren(const TLayoutErgebnis &r, const TBearbeitKontext &k);

} // namespace mainwindow
