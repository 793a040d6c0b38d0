#pragma once

// The mode switcher: the main window shows one thing at a time in its two panes, and the mode
// says which. Changing the mode closes what the previous mode showed, creates (or reuses) the
// form of the new one and docks that form's panels into the window's containers; the forms are
// never shown as windows.
//
// Forms come from a registry: the module of an editor registers the factory of its form kind,
// next to the class:
//
//   TESSIL_MODUS_FORMULAR(TFrm_Kurse, TFrm_Kurse);
//
// A mode whose form kind nobody registered shows nothing, like a reserved mode.

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/util/schooltypes.h"
#include "mainwindow/komponenten.h"

class QAction;
class QWidget;
class TEingabeWaechter;
class TBasisObjekt;
class TGridColWidthHandler;

namespace db {
class Dataset;
}

// The order is fixed: modes are compared by number and by range.
enum TMainFormMode : unsigned char {
    MODE_CREATING,
    MODE_UNDEFINED,
    MODE_Schueler,
    MODE_Lehrer,
    MODE_Schule_VIEW,
    MODE_Schule_EDIT_BASISDATEN,
    MODE_Schule_EDIT_ZUSATZDATEN,
    MODE_SchuleKelv_EDIT,
    MODE_SchuleANDERE_EDIT,
    MODE_KAT_KINDERGARTEN,
    MODE_KAT_ERZIEHER_ART,
    MODE_KAT_FAHRSCHUELER_ART,
    MODE_KAT_FOERDERSCHWERPNK,
    MODE_KAT_TELEFONART,
    MODE_KAT_BERUFE,
    MODE_KAT_ADRESSART,
    MODE_KAT_ADRESSARTALLGEM,
    MODE_KAT_VERMERKART,
    MODE_KAT_EINSCHULUNGSART,
    MODE_KAT_KONFESSIONSART,
    MODE_KAT_ORT,
    MODE_KAT_ORTSTEIL,
    MODE_KAT_HALTESTELLE,
    MODE_KAT_SPORTBEFREINART,
    MODE_KAT_ENTLAESSUNGSGRN,
    MODE_KAT_TEILLEISTART,
    MODE_KAT_SCHWERPUNKTE,
    MODE_KAT_ZERTIFATE,
    MODE_KAT_TEXTDATEIEN,
    MODE_KAT_DATENSCHUTZ,
    MODE_KAT_LERNPLATTFORMEN,
    MODE_GRUPPENPROZESSE_AUFRUFEN,
    MODE_REPORT,
    MODE_REPORT_EXT,
    MODE_SETTINGS,
    MODE_FILTER_1,
    MODE_KURSE_EDIT,
    MODE_KURS_SPECIAL,
    MODE_JAHRGANG_STAT,
    MODE_FACHKLASSEN,
    MODE_FAECHER_EDIT,
    MODE_ABIFAECHER_EDIT,
    MODE_KLASSE_EDIT,
    MODE_STUNDENTAFEL,
    MODE_ZEUGNISZUWEISEN,
    MODE_PERSONSGROUPS,
    MODE_SCHUELERGROUPS_EDIT,
    MODE_FLOSKELN,
    MODE_ABTEILUNG,
    MODE_SCHULE_AKZ,
    MODE_EDIT_USERS,
    MODE_SQL_EXECUTE,
    MODE_EXPORT_NOTEN,
    MODE_EXPORT_SCHNITTSTELLE,
    MODE_EXPORT_PELLAGO_KELV,
    MODE_EXPORT_PELLAGO_LMS,
    MODE_EXPORT_ISERV,
    MODE_EXPORT_MSTEAMS,
    MODE_EXPORT_TEXT,
    MODE_EXPORT_SCHULTRAEGER,
    MODE_EXPORT_BAN,
    MODE_IMPORT_SCHNITTSTELLE,
    MODE_IMPORT_UNTERRICHT_EXCEL,
    MODE_IMPORT_UNTERRICHT_TEXT,
    MODE_VERSETUNGSVERMERK_SETZEN,
    MODE_ABSCHNITTSWECHSEL,
    MODE_ABSCHNITTSWECHSEL_INTERAKTIV,
    MODE_DATEN_LOESCHEN,
    MODE_ABGLEICH_DUPLIKATE,
    MODE_RESERVED
};
inline constexpr int MainFormModeCount = int(MODE_RESERVED) + 1;

// What the left pane shows in a mode.
enum class TLinkeSeite { Keine, SchuelerAuswahl, FormListe, Kataloge };

// How the caption line reads: the default title, a fixed text, "Ausgewählter Katalog: " with a
// fixed text or with the catalogue object's name.
enum class TTitelArt { Standard, Text, KatalogText, KatalogObjekt };

// Which buttons the catalogue navigator gets: by the catalogue object's state or by right 62.
enum class TNavigatorRegel { Keine, FuerObjekt, NachRecht62 };
enum class TNavigatorKnoepfe { Alle, OhneLoeschen, NurBewegen };

// Clean-up when a mode is left. Those the window's data modules do are asked of the host.
enum class TModusAufraeumen {
    Keins,
    LehrerLookups,          // lookup lists on the teacher query, statistics-error sources
    AllgAdrAnsprechpartner, // the contact persons of general addresses read again
    Gruppenprozesse,        // the bulk-change form reset
    ReportSpeichern,        // the report explorer stores the template open in its designer
    Einstellungen,          // the changed options applied
    Floskeln,               // phrase groups and phrases read again
    SchuelerNeuLaden        // after the exchange-file import: the student query read again
};

// One row of the mode table.
struct TModusZeile
{
    TMainFormMode mode;
    const char *formArt = nullptr; // the form kind (its slot and factory); nullptr: none
    TLinkeSeite links = TLinkeSeite::Keine;
    const char *linksPanel = nullptr; // TLinkeSeite::FormListe: the form's panel
    const char *rechts = nullptr;     // the right control: a window component or a form panel
    bool rechtsVomFenster = false;    // rechts names a component of the main window
    bool rechtsUnveraendert = false;  // the right container keeps what it has (modal modes)
    TTitelArt titelArt = TTitelArt::Standard;
    const char *titel = nullptr;
    TNavigatorRegel navigator = TNavigatorRegel::Keine;
    bool onBeforeEdit = false;
    bool nurSichtbarZeigen = false;  // Act_Katalog_NurSichtbar shown ...
    bool nurSichtbarPruefen = false; // ... and checked
    bool catSortVerbergen = false;
    bool modal = false;                // the form runs as a modal dialog and is freed at once
    const char *breiteLesen = nullptr; // the stored left width restored on entering
    int breiteStandard = 0;
    const char *breiteSpeichern = nullptr; // where a moved splitter stores the left width
    TModusAufraeumen aufraeumen = TModusAufraeumen::Keins;
};

// The row of a mode (every mode has one).
const TModusZeile &ModusZeile(TMainFormMode mode);
// Whether the program can enter a mode: not a reserved value, and its form kind (if any) is
// registered. The actions of a mode that is not available stay hidden.
bool ModusVerfuegbar(TMainFormMode mode);
// The global name of the catalogue object of a mode, empty when it has none.
QString ModusObjektName(TMainFormMode mode);
// The catalogue table object of a mode among the objects of the session, or none.
TBasisObjekt *ObjektFuerModus(TMainFormMode mode);

// --- forms

struct TModusKontext;

// A form that the switcher places into the main window. It keeps its panels (found by object
// name) as children; the switcher borrows them while the mode is current and gives them back.
class TModusFormular
{
public:
    virtual ~TModusFormular();
    // The form's top widget; its panels are found among its children by name.
    virtual QWidget *Formular() = 0;
    // Set-up for the mode before it is docked (list object, progress bar, out-of-state flag).
    virtual void Einrichten(const TModusKontext &kontext);
    // The form's show handler, called directly: the form itself is never shown.
    virtual void FormShow();
    // The data source of the catalogue navigator while the form is current.
    virtual db::Dataset *NavigatorQuelle();
    // Runs the form as a modal dialog (modes that show a dialog and free it at once).
    virtual void ModalAusfuehren();
    // Work of the mode left that belongs to the form (reset, store the open template).
    virtual void ModusVerlassen(TMainFormMode mode);
    // Closes the form before it is freed; false with a reason when it failed.
    virtual bool Schliessen(QString *grund);
    // True while the form runs work that needs it alive: the mode cannot be left meanwhile.
    virtual bool Beschaeftigt() const;
    // A panel of the form by object name, or none.
    QWidget *Panel(const QString &name);
};

struct TModusKontext
{
    TMainFormMode mode = MODE_UNDEFINED;
    TBasisObjekt *objekt = nullptr;
    QWidget *fenster = nullptr; // the main window
};

using TModusFormularFabrik = std::function<std::unique_ptr<TModusFormular>(const TModusKontext &)>;

// Registers (or replaces) the factory of a form kind; true, for use at static initialisation.
bool ModusFormularRegistrieren(const QString &formArt, TModusFormularFabrik fabrik);
// Removes a registration (tests).
void ModusFormularAbmelden(const QString &formArt);
bool ModusFormularRegistriert(const QString &formArt);
// The factory of a form kind, empty when none is registered (tests put a stand-in back).
TModusFormularFabrik ModusFormularFabrik(const QString &formArt);

#define TESSIL_MODUS_FORMULAR_CAT2(a, b) a##b
#define TESSIL_MODUS_FORMULAR_CAT(a, b) TESSIL_MODUS_FORMULAR_CAT2(a, b)
#define TESSIL_MODUS_FORMULAR(Art, Klasse)                                                                   \
    [[maybe_unused]] static const bool TESSIL_MODUS_FORMULAR_CAT(tessilModusFormular_, __COUNTER__) =        \
        ::ModusFormularRegistrieren(QStringLiteral(#Art),                                                    \
                                    [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {          \
                                        return std::make_unique<Klasse>(k);                                  \
                                    })

// --- the window side

// What the switcher needs of the main window. Components and actions are found among the
// window's children by object name (pnlLeftSide, pnlRightSIDe, pnlSchuelerAuswahl, layKartei,
// bsmCatalogs, lblKatalog, layCatSort, layKataloge, BackstageMainMenu, Act_...); one that does
// not exist yet is skipped.
class TModusFensterHost
{
public:
    virtual ~TModusFensterHost();
    virtual QWidget *Fenster() = 0;
    // The window's name for the stored pane widths.
    virtual QString FensterName() const;
    virtual TGridColWidthHandler *Breitenhalter();
    // Width of the left pane; the default reads and sets pnlLeftSide's width.
    virtual int LinkeBreite();
    virtual void setLinkeBreite(int breite);
    virtual bool Darf(int recht) const;
    virtual bool IstAdmin() const;
    virtual TSchulForm Schulform() const;
    virtual void HideBackstage();
    virtual void FilterAnsichtAnpassen();
    virtual void OnAfterShowSETTINGS();
    // Binds navKataloge to a source (none: released) with that button set.
    virtual void KatalogNavigatorAnpassen(db::Dataset *quelle, TNavigatorKnoepfe knoepfe);
    // Clean-up of a mode left that the window's data modules do.
    virtual void ModusAufraeumen(TModusAufraeumen art);
    // Shows an error message (docking failures).
    virtual void Fehlermeldung(const QString &text);
};

class TModeSwitcher
{
public:
    TModeSwitcher();
    ~TModeSwitcher();
    TModeSwitcher(const TModeSwitcher &) = delete;
    TModeSwitcher &operator=(const TModeSwitcher &) = delete;

    // The window the switcher works in (none: only the mode is kept). The window sets none when
    // it goes, so that what is docked goes back where it came from first.
    void setHost(TModusFensterHost *host);

    TMainFormMode Mode() const { return FFormMode; }
    // The mode change. False when the form it would close is busy or refuses to close (a
    // declined question, a row it cannot save): mode, panes and form stay as they were.
    bool setMode(TMainFormMode value);
    // The first step of a change to `neu` on its own, for callers that prepare the window before
    // the change: the forms the change closes are asked and closed (once, until the mode
    // changes). False when one refuses; then nothing else may change.
    bool ModusVerlassen(TMainFormMode neu);
    // The window's close: leaves the current mode for MODE_UNDEFINED, its form closed first.
    // False when that form is busy or refuses to close: mode and form stay.
    bool ModusBeenden();
    TMainFormMode PrevMode() const { return FPrevMode; }
    TMainFormMode LeftSideMode() const { return FLeftSideMode; }
    // True when the mode docked a control of its own on the left.
    bool setLeftSideMode(TMainFormMode value);
    TMainFormMode RightSideMode() const { return FRightSideMode; }
    void setRightSideMode(TMainFormMode value);
    TBasisObjekt *TessilObject() const { return GetCurrentTessilObject(); }
    TBasisObjekt *GetCurrentTessilObject() const;

    void ProcessPreviousMode();
    void FreeActiveForm();
    // Program end: frees every form left.
    void FormulareFreigeben();
    // A splitter of the window was moved: stores the left width where the mode keeps it.
    void splitterMainMoved();

    // The form of a kind while it exists, and the form of the current mode.
    TModusFormular *Formular(const QString &formArt) const;
    TModusFormular *PrevForm() const { return FPrevForm; }
    QWidget *LeftActiveControl() const { return FLeftActiveControl; }
    QWidget *RightActiveControl() const { return FRightActiveControl; }

    // Completes the consent rows of all persons; the default runs the consent object's refreshes.
    std::function<void()> EinwilligungenVervollstaendigen;

    // Internal steps of the mode change, in their order (public for the window's own use).
    void SeitenContainerVorbereiten();
    void ModusFormularErzeugen();
    void ModusTitelSetzen();
    void RibbonAktionenEinblenden();
    void RibbonAktionenAnpassen();

private:
    struct Andockung
    {
        QPointer<QWidget> control;
        QPointer<QWidget> herkunft; // where it came from and goes back to
    };
    QWidget *komponente(const char *name) const;
    QAction *aktion(const char *name) const;
    void aktionZeigen(const char *name, bool sichtbar) const;
    void andocken(Andockung &seite, QWidget *container, QWidget *control);
    void abdocken(Andockung &seite);
    void formularFreigeben(const QString &formArt);
    QWidget *rechtesControl(TMainFormMode mode);
    void breiteWiederherstellen(TMainFormMode mode);

    TModusFensterHost *m_host = nullptr;
    TMainFormMode FFormMode = MODE_CREATING;
    TMainFormMode FPrevMode = MODE_CREATING;
    TModusFormular *FPrevForm = nullptr;
    TMainFormMode FLeftSideMode = MODE_UNDEFINED;
    TMainFormMode FRightSideMode = MODE_UNDEFINED;
    QPointer<QWidget> FLeftParentControl;
    QPointer<QWidget> FRightParentControl;
    QPointer<QWidget> FLeftActiveControl;
    QPointer<QWidget> FRightActiveControl;
    bool FRibbonBugFixed = false;
    Andockung m_links;
    Andockung m_rechts;
    std::map<QString, std::unique_ptr<TModusFormular>> m_formulare; // one slot per form kind
    // Forms that ModusVerlassen closed for the change away from m_geschlossenIn.
    std::vector<TModusFormular *> m_geschlossen;
    TMainFormMode m_geschlossenIn = MODE_CREATING;
    std::unique_ptr<TEingabeWaechter> m_waechter; // stands while m_geschlossen does
    void geschlossenVergessen();
    mutable TKomponenten m_komponenten;
};

// The one switcher of the program run, made and freed as the start module "Unit_ModeSwitcher"
// (none before ModeSwitcherErzeugen).
TModeSwitcher *ModeSwitcher();
void ModeSwitcherErzeugen();
void ModeSwitcherFreigeben();
