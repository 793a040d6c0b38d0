#pragma once

// The ribbon pages of the main window: what a change of page does (the mode, the backstage and
// catalogue panes, the side windows), the collapse flag, the start of group processing with its
// question for large selections, and the sort combo of the catalogue editors.

#include <QString>
#include <QStringList>
#include <functional>

#include "mainwindow/modeswitcher.h"

class QComboBox;
class QObject;
class QWidget;
class TBasisObjekt;
class TRibbon;

namespace mainwindow {

// The filter kinds of the student list, in the student object's order.
enum class TListenFilter { Keiner, Standard, Einfach, Individuell, Sonstiger };

// What a change to a page does.
struct TSeitenWechsel
{
    bool wechseln = false; // false: no connection, nothing happens
    bool backstageZeigen = false;
    bool katalogeZeigen = false;
    bool modusSetzen = false;
    TMainFormMode mode = MODE_UNDEFINED;
    bool lehrerVorbereiten = false; // the teacher object's statistics connection
    bool auswahlPanelWeg = false;   // quick selection moved out of sight
    bool standardFilter = false;    // the standard selection runs first
    int gruppenprozess = 0;         // action class of GruppenprozessStarten, 0: none
    bool filterAnsichtAnpassen = false;
    bool seitenfensterZeigen = false; // the student's side windows shown, else hidden
};
TSeitenWechsel SeitenWechselFuer(const QString &seite, bool verbunden, TListenFilter filter, bool darf31);

// What the window does for a page change.
class TRibbonSeitenHost
{
public:
    virtual ~TRibbonSeitenHost();
    virtual bool Verbunden() const = 0;
    virtual TListenFilter FilterTyp() const = 0;
    virtual bool Darf(int recht) const = 0;
    // As the action host's: false when the form shown refuses to close.
    virtual bool setMode(TMainFormMode mode) = 0;
    virtual bool ModusVerlassen(TMainFormMode mode) = 0;
    virtual void ShowBackstage() = 0;
    virtual void HideBackstage() = 0;
    virtual void ShowCatalogs() = 0;
    virtual void HideCatalogs() = 0;
    // The teacher object prepares its statistics connection.
    virtual void LehrerBearbeiten() = 0;
    // The quick-selection panel out of sight.
    virtual void AuswahlPanelVerbergen() = 0;
    // The standard selection of the page "Auswahl".
    virtual void StandardFilter() = 0;
    virtual void GruppenprozessStarten(int aktionsKlasse) = 0;
    virtual void FilterAnsichtAnpassen() = 0;
    // The student's side windows (groups, photo, remarks, phones), where they exist.
    virtual void SeitenfensterZeigen(bool zeigen) = 0;
};

// Follows the ribbon: the page change (by page caption) and the collapse flag.
class TRibbonSeiten
{
public:
    explicit TRibbonSeiten(TRibbonSeitenHost &host);
    // Connects to the ribbon's page and minimise signals.
    void Verbinden(TRibbon *ribbon);
    void tbpgrMainTabChanged(const QString &seite);
    void OnCollaps() { FRibbonCollapsed = true; }
    void OnExpand() { FRibbonCollapsed = false; }
    bool RibbonCollapsed() const { return FRibbonCollapsed; }

private:
    TRibbonSeitenHost &m_host;
    TRibbon *m_ribbon = nullptr;
    bool FRibbonCollapsed = false;
    QString m_seite;         // the page shown, where a refused change goes back to
    bool m_zurueck = false; // going back: not a change of its own
};

// --- group processing

// Asked when the selection is the standard one, nothing is marked and it holds more than 200.
bool GruppenprozessFrageNoetig(const QString &bedingung, const QString &standardBedingung, int markiert,
                               int anzahl);
inline const char *const GruppenprozessFrage =
    "Aufgrund des Umfanges der aktuellen Schülerauswahl können Gruppenprozesse u.U. sehr lange dauern. "
    "Wollen Sie trotzdem fortfahren?";

class TGruppenprozessHost
{
public:
    virtual ~TGruppenprozessHost();
    virtual QString Bedingung() const = 0;
    virtual QString StandardBedingung() const = 0;
    virtual int MarkierteAnzahl() const = 0;
    virtual int SchuelerAnzahl() const = 0;
    virtual bool Frage(const QString &text) = 0; // Yes: true
    // The pending edits of student, term and grades; false stops.
    virtual bool ZustandPruefen() = 0;
    virtual void LernabschnittZuruecksetzen() = 0;
    // The quick selection has changes not yet applied (its button is enabled).
    virtual bool SchnellauswahlOffen() const = 0;
    virtual void SchnellauswahlAnwenden() = 0;
    virtual void ResetStandardPage() = 0;
    // The group engine with its action class, started with kind gaUnknown.
    virtual void GruppenAktionStarten(int aktionsKlasse) = 0;
    virtual void OnSchuelerChecked() = 0;
};
// False when the user said No or an edit check failed.
bool GruppenprozessStarten(TGruppenprozessHost &host, int aktionsKlasse);

// --- catalogue sorting

struct TKatalogSortierung
{
    bool fuellen = false; // false: the mode leaves the combo alone
    QStringList titel;
    QStringList schluessel;
    bool sichtbar = false;
    int index = -1;
};
// Sort fields are "field;title"; "Benutzerdefiniert" follows except for the subject editor.
TKatalogSortierung KatalogSortierungFuer(TMainFormMode mode, const QStringList &sortierFelder,
                                         int sortierArt);
// Modes in which the sort combo does nothing.
bool KatalogSortierungAusgenommen(TMainFormMode mode);
// FillCatalogsSorting: the object defaults to the mode's; fills cbxKatalogSortierung, shows layCatSort.
void FillCatalogsSorting(QComboBox *combo, QWidget *layCatSort, TMainFormMode mode, TBasisObjekt *objekt);

// A sort order chosen in the combo (Act_Katalog_SortingExecute); other senders do nothing.
enum class TSortierErgebnis { Nichts, InArbeit, KurseSortiert, ObjektSortiert };
struct TSortierWahl
{
    TMainFormMode mode = MODE_UNDEFINED;
    TBasisObjekt *objekt = nullptr;          // the mode switcher's current object
    bool nurSichtbar = false;                // chbxVisibleCatalogItems
    std::function<void(int)> kurseSortieren; // the course editor while open
    std::function<void(const QString &)> meldung;
};
TSortierErgebnis Act_Katalog_SortingExecute(const QObject *sender, const QComboBox *combo,
                                            const TSortierWahl &wahl);

} // namespace mainwindow
