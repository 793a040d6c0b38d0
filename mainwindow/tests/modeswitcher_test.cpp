// The mode switcher on a stand-in window with named panes and dummy forms.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/startmodules.h"
#include "mainwindow/modeswitcher.h"
#include "ui/gridcolwidths.h"

namespace modeswitcher_test {

const char *const kFensterKomponenten[] = {"pnlLeftSide", "pnlRightSIDe",     "pnlSchuelerAuswahl",
                                           "layKartei",   "bsmCatalogs",      "layCatSort",
                                           "layKataloge", "BackstageMainMenu"};

// Actions whose visibility the ribbon test reads. An action that a new row there names must be
// listed here too, because sichtbar() uses the found action without checking for null.
const char *const kAktionen[] = {"Act_Katalog_NurSichtbar",
                                 "Act_Katalog_ExcelExport",
                                 "Act_Katalog_Reorganise",
                                 "Act_KatalogExt_Floskeln_ImpOrt",
                                 "Act_KatalogExt_Floskeln_ExpOrt",
                                 "Act_KatalogExt_Floskeln_DeleteAll",
                                 "Act_Katalog_Faecher_Eigenschaften",
                                 "Act_Katalog_Faecher_Load",
                                 "Act_KatalogExt_KlassendatenAufSchuelerUebertragen",
                                 "Act_SchuelerEd_Add",
                                 "Act_SchuelerEd_Edit",
                                 "Act_SchuelerEd_Delete",
                                 "Act_SchuelerEd_Refresh",
                                 "Act_SchuelerEd_APply",
                                 "Act_SchuelerEd_Cancel"};

// One call of KatalogNavigatorAnpassen. It keeps only whether a dataset was given, not the
// pointer, because the dataset belongs to a form that may be freed before the test looks at the
// record.
struct NavAufruf
{
    bool gebunden;
    TNavigatorKnoepfe knoepfe;
};

// Stands in for the main window: it offers the panes, labels and actions by object name and
// records what the switcher asks of it. Rights, school form and width store are plain fields, so a
// test sets them before it changes the mode.
class DummyHost : public TModusFensterHost
{
public:
    DummyHost()
    {
        window.setObjectName(QStringLiteral("frm_Hauptformular"));
        for (const char *name : kFensterKomponenten) {
            // The window is the parent and owns these widgets; they need no delete of their own
            // and go with it unless they are moved to another parent.
            auto *w = new QWidget(&window);
            w->setObjectName(QString::fromLatin1(name));
        }
        auto *label = new QLabel(&window);
        label->setObjectName(QStringLiteral("lblKatalog"));
        // Hidden until a mode docks them, as in the main window.
        for (const char *name : {"pnlSchuelerAuswahl", "layKartei", "bsmCatalogs", "layCatSort",
                                 "layKataloge", "BackstageMainMenu"})
            window.findChild<QWidget *>(QString::fromLatin1(name))->hide();
        for (const char *name : kAktionen) {
            auto *a = new QAction(&window);
            a->setObjectName(QString::fromLatin1(name));
            a->setCheckable(true);
        }
        // The left pane starts narrower than the minimum widths of 250 and 300 that the width test
        // expects, so a mode that does not widen it is noticed.
        links()->resize(100, 400);
    }
    QWidget *Fenster() override { return &window; }
    // Null unless a test sets breiten, so most mode changes here run without a store for widths.
    TGridColWidthHandler *Breitenhalter() override { return breiten; }
    bool Darf(int recht) const override { return rechte.contains(recht); }
    TSchulForm Schulform() const override { return schulform; }
    void HideBackstage() override { ++backstageVerborgen; }
    void FilterAnsichtAnpassen() override { ++filterAngepasst; }
    // Writes the same entry as ModusAufraeumen does for the settings. Both ways of being told look
    // alike in aufgeraeumt, and a test that expects a single entry fails if both are used for one
    // change.
    void OnAfterShowSETTINGS() override { aufgeraeumt.push_back(TModusAufraeumen::Einstellungen); }
    // Appends each call, so navigator.back() is the latest state. A null dataset stands for a
    // released navigator and is recorded with gebunden false.
    void KatalogNavigatorAnpassen(db::Dataset *quelle, TNavigatorKnoepfe knoepfe) override
    {
        navigator.push_back({quelle != nullptr, knoepfe});
    }
    void ModusAufraeumen(TModusAufraeumen art) override { aufgeraeumt.push_back(art); }
    void Fehlermeldung(const QString &text) override { meldungen << text; }

    QWidget *links() { return window.findChild<QWidget *>(QStringLiteral("pnlLeftSide")); }
    QWidget *rechts() { return window.findChild<QWidget *>(QStringLiteral("pnlRightSIDe")); }
    QString titel() { return window.findChild<QLabel *>(QStringLiteral("lblKatalog"))->text(); }
    // Reads the action's own visible flag, which does not depend on the window being on screen.
    bool sichtbar(const char *aktion)
    {
        return window.findChild<QAction *>(QString::fromLatin1(aktion))->isVisible();
    }
    // Name of what a pane shows; empty when it shows nothing.
    static QString angedockt(QWidget *container)
    {
        // Uses isHidden and not isVisible: the window is never shown in these tests, so isVisible
        // would be false for every child. A pane without a layout counts as empty.
        if (container->isHidden() || !container->layout())
            return {};
        // Returns the first widget in the layout that is not hidden. Hidden ones are skipped, so a
        // component may stay in the layout of a pane without counting as shown.
        for (int i = 0; i < container->layout()->count(); ++i)
            if (QWidget *w = container->layout()->itemAt(i)->widget(); w && !w->isHidden())
                return w->objectName();
        return {};
    }

    QWidget window;
    TGridColWidthHandler *breiten = nullptr;
    // The default rights and school form apply to every test that does not set its own; each test
    // gets a new host, so changes do not carry over.
    QList<int> rechte{61, 62};
    TSchulForm schulform = sfGY;
    int backstageVerborgen = 0;
    int filterAngepasst = 0;
    std::vector<NavAufruf> navigator;
    std::vector<TModusAufraeumen> aufgeraeumt;
    QStringList meldungen;
};

// Counters are global because the forms are made by registered factories and owned by the
// switcher, where a test has no hand on them. SetUp sets both to 0.
int gLebend = 0;
int gModalGelaufen = 0;
// SetUp does not empty this list, so a test that reads it has to clear it first.
std::vector<TMainFormMode> gVerlassen; // modes whose form was told it is left

// A form with every panel the modes dock; `ohne` leaves one out.
class DummyForm : public TModusFormular
{
public:
    // Builds all the panels by name and raises the live count, which the destructor lowers again.
    // With ohne set to "PageControl", for example, the other six panels are made and a mode that
    // docks PageControl finds nothing.
    explicit DummyForm(const TModusKontext &, const char *ohne = nullptr)
    {
        ++gLebend;
        for (const char *name : {"layMain", "layMainRO2", "grdList", "pcLehrerDetails", "sbMain",
                                 "PageControl", "layGroupProcessMain"}) {
            if (ohne && qstrcmp(ohne, name) == 0)
                continue;
            auto *w = new QWidget(&form);
            w->setObjectName(QString::fromLatin1(name));
        }
        // The input field is a child of layMain and travels with that panel when it is docked. Its
        // text shows whether a form was kept, and its destruction whether the form was freed.
        eingabe = new QLineEdit(Panel(QStringLiteral("layMain")));
        eingabe->setObjectName(QStringLiteral("edEingabe"));
        // A query that is never opened. It only has to be a dataset that is not null, so that the
        // host records the navigator as bound.
        quelle = std::make_unique<db::Query>();
    }
    ~DummyForm() override { --gLebend; }
    QWidget *Formular() override { return &form; }
    // Records the mode of every setup call in order, so a test can tell a form that is reused for
    // several modes from one made anew.
    void Einrichten(const TModusKontext &k) override { modes.push_back(k.mode); }
    db::Dataset *NavigatorQuelle() override { return quelle.get(); }
    void ModalAusfuehren() override { ++gModalGelaufen; }
    void ModusVerlassen(TMainFormMode mode) override { gVerlassen.push_back(mode); }

    QWidget form;
    QLineEdit *eingabe = nullptr;
    std::unique_ptr<db::Query> quelle;
    std::vector<TMainFormMode> modes;
};

// Lacks the panel that MODE_SQL_EXECUTE docks on the right, which makes docking fail on purpose.
class SqlOhnePanel : public DummyForm
{
public:
    explicit SqlOhnePanel(const TModusKontext &k) : DummyForm(k, "PageControl") {}
};

TESSIL_MODUS_FORMULAR(TFrm_EigeneSchule, DummyForm);
TESSIL_MODUS_FORMULAR(Tfrm_TessilOptionen, DummyForm);
TESSIL_MODUS_FORMULAR(TFrm_ExportBAN, DummyForm);

// The form factories are kept in a registry shared with the other tests of the program. SetUp
// therefore saves each factory it replaces or removes, and TearDown puts the saved ones back, so
// tests that need the real forms still find them.
class ModeSwitcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLebend = 0;
        gModalGelaufen = 0;
        // The session tests of this program dock the real options form; here the stand-in again.
        optionenVorher = ModusFormularFabrik(QStringLiteral("Tfrm_TessilOptionen"));
        ModusFormularRegistrieren(QStringLiteral("Tfrm_TessilOptionen"),
                                  [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
                                      return std::make_unique<DummyForm>(k);
                                  });
        // The program docks the real catalogue editor; these tests count stand-ins.
        basisListeVorher = ModusFormularFabrik(QStringLiteral("Tfrm_BasisListe_Bearbeiten"));
        ModusFormularRegistrieren(QStringLiteral("Tfrm_BasisListe_Bearbeiten"),
                                  [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
                                      return std::make_unique<DummyForm>(k);
                                  });
        // The program docks the real certificate-template editor; here a stand-in.
        zeugnisVorher = ModusFormularFabrik(QStringLiteral("TFrm_ZeugnisvorlagenZuweisen"));
        ModusFormularRegistrieren(QStringLiteral("TFrm_ZeugnisvorlagenZuweisen"),
                                  [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
                                      return std::make_unique<DummyForm>(k);
                                  });
        // The real master-data editors stay out: these tests see their modes without a form.
        for (const char *art : kOhneFormular) {
            // An empty factory is saved too. That keeps the positions in this list equal to those
            // in kOhneFormular, which TearDown uses to match names and factories.
            ohneFormularVorher.push_back(ModusFormularFabrik(QString::fromLatin1(art)));
            ModusFormularAbmelden(QString::fromLatin1(art));
        }
        // The program docks the real own-school form, the real Pellago export and the real teacher
        // editor (they read the school); here stand-ins.
        for (const char *art : kLesendeFormulare) {
            // Same rule as above: one saved entry for each name, in the order of the array,
            // whether or not a form was registered.
            lesendeVorher.push_back(ModusFormularFabrik(QString::fromLatin1(art)));
            ModusFormularRegistrieren(QString::fromLatin1(art),
                                      [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
                                          return std::make_unique<DummyForm>(k);
                                      });
        }
        // The program docks the real subject editor; here a stand-in.
        faecherVorher = ModusFormularFabrik(QStringLiteral("TFrm_FaecherBearbeiten"));
        ModusFormularRegistrieren(QStringLiteral("TFrm_FaecherBearbeiten"),
                                  [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
                                      return std::make_unique<DummyForm>(k);
                                  });
        // The program docks the real group window; here a stand-in.
        gruppenVorher = ModusFormularFabrik(QStringLiteral("TFrm_GruppenInhalt"));
        ModusFormularRegistrieren(QStringLiteral("TFrm_GruppenInhalt"),
                                  [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
                                      return std::make_unique<DummyForm>(k);
                                  });
        sw.setHost(&host);
        sw.EinwilligungenVervollstaendigen = [this] { ++einwilligungen; };
    }
    void TearDown() override
    {
        // The forms are freed before the factories change back. The live count must then be 0,
        // which finds a form that any test left behind in the switcher.
        sw.FormulareFreigeben();
        EXPECT_EQ(gLebend, 0);
        // An empty saved factory means that the name was not registered before, so it is removed
        // again and not registered with an empty factory.
        if (optionenVorher)
            ModusFormularRegistrieren(QStringLiteral("Tfrm_TessilOptionen"), optionenVorher);
        else
            ModusFormularAbmelden(QStringLiteral("Tfrm_TessilOptionen"));
        if (basisListeVorher)
            ModusFormularRegistrieren(QStringLiteral("Tfrm_BasisListe_Bearbeiten"), basisListeVorher);
        // Names without an earlier factory need no step here, because SetUp has already removed
        // them. A test that registers one of them itself has to take it out again.
        for (size_t i = 0; i < ohneFormularVorher.size(); ++i)
            if (ohneFormularVorher[i])
                ModusFormularRegistrieren(QString::fromLatin1(kOhneFormular[i]), ohneFormularVorher[i]);
        if (zeugnisVorher)
            ModusFormularRegistrieren(QStringLiteral("TFrm_ZeugnisvorlagenZuweisen"), zeugnisVorher);
        else
            ModusFormularAbmelden(QStringLiteral("TFrm_ZeugnisvorlagenZuweisen"));
        for (size_t i = 0; i < lesendeVorher.size(); ++i) {
            if (lesendeVorher[i])
                ModusFormularRegistrieren(QString::fromLatin1(kLesendeFormulare[i]), lesendeVorher[i]);
            else
                ModusFormularAbmelden(QString::fromLatin1(kLesendeFormulare[i]));
        }
        if (faecherVorher)
            ModusFormularRegistrieren(QStringLiteral("TFrm_FaecherBearbeiten"), faecherVorher);
        if (gruppenVorher)
            ModusFormularRegistrieren(QStringLiteral("TFrm_GruppenInhalt"), gruppenVorher);
        else
            ModusFormularAbmelden(QStringLiteral("TFrm_GruppenInhalt"));
    }
    TModusFormularFabrik optionenVorher;
    TModusFormularFabrik basisListeVorher;
    TModusFormularFabrik zeugnisVorher;
    // Forms taken out of the registry for the length of a test. Their modes still change the
    // caption and the left pane but leave the right one empty: without TFrm_ReportExplorer,
    // MODE_REPORT shows "pnlSchuelerAuswahl" and nothing on the right.
    static constexpr const char *kOhneFormular[] = {
        "TFrm_JahrgaengeBearbeiten",  "TFrm_KlassenBearbeiten", "TFrm_AbiFachEinstellungen",
        "TFrm_AbteilungenBearbeiten", "TFrm_Stundentafel",      "Tfrm_Fachklassen_Bearbeiten",
        "TFrm_FloskelnVerwalten",     "TFrm_AnkreuzFloskeln",   "Tfrm_AllgAdressen_Bearbeiten",
        "TFrm_PersonenGruppen",       "TFrm_Kurse",             "TFrm_ReportExplorer",
        "TFrm_UVDImpOrt"};
    static constexpr const char *kLesendeFormulare[] = {"TFrm_EigeneSchule", "TFrm_Pellago_Export",
                                                        "TFrm_LehrerBearbeiten"};
    std::vector<TModusFormularFabrik> lesendeVorher;
    std::vector<TModusFormularFabrik> ohneFormularVorher;
    TModusFormularFabrik gruppenVorher;
    TModusFormularFabrik faecherVorher;
    // The host is declared before the switcher and so destroyed after it; the switcher holds a
    // pointer to the host and its window.
    DummyHost host;
    TModeSwitcher sw;
    int einwilligungen = 0;
};

// One row of the expected results: the caption and the object names that angedockt() must return
// for both panes after the mode was entered. Captions are read as UTF-8 because they contain
// umlauts.
struct Uebergang
{
    TMainFormMode mode;
    const char *titel; // caption line
    const char *links; // pane contents, "" for none
    const char *rechts;
};

// The caption when a catalogue object gives its name: with "Orte" it reads "Ausgewählter Katalog:
// Orte".
const QString K = QStringLiteral("Ausgewählter Katalog: ");

// Every mode entered from MODE_UNDEFINED; dummy forms exist for the generic list (7-15, 17-27,
// 29, 30, 37), the own school, teachers, options, subjects, template assignment and the modal
// export. The catalogue objects are not there, so object captions read the default title.
const Uebergang kUebergaenge[] = {
    {MODE_CREATING, "Tessil 3.0", "", ""},
    {MODE_UNDEFINED, "Tessil 3.0", "", ""},
    {MODE_Schueler, "Tessil 3.0", "pnlSchuelerAuswahl", "layKartei"},
    {MODE_Lehrer, "Lehrer bearbeiten", "grdList", "pcLehrerDetails"},
    {MODE_Schule_VIEW, "Schule Übersicht", "", "layMainRO2"},
    {MODE_Schule_EDIT_BASISDATEN, "Schule bearbeiten (Allgemeine Einstellungen)", "", "layMain"},
    {MODE_Schule_EDIT_ZUSATZDATEN, "Schule bearbeiten (Weitere Einstellungen)", "", "layMain"},
    {MODE_SchuleKelv_EDIT, "Ausgewählter Katalog: Andere Schulen in Kelv", "bsmCatalogs", "layMain"},
    {MODE_SchuleANDERE_EDIT, "Ausgewählter Katalog: Andere Schulen und Schulnummern", "bsmCatalogs",
     "layMain"},
    {MODE_KAT_KINDERGARTEN, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_ERZIEHER_ART, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_FAHRSCHUELER_ART, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_FOERDERSCHWERPNK, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_TELEFONART, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_BERUFE, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_ADRESSART, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_ADRESSARTALLGEM, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_KAT_VERMERKART, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_EINSCHULUNGSART, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_KONFESSIONSART, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_ORT, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_ORTSTEIL, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_HALTESTELLE, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_SPORTBEFREINART, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_ENTLAESSUNGSGRN, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_TEILLEISTART, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_SCHWERPUNKTE, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_ZERTIFATE, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_TEXTDATEIEN, "Tessil 3.0", "", ""},
    {MODE_KAT_DATENSCHUTZ, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_KAT_LERNPLATTFORMEN, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_GRUPPENPROZESSE_AUFRUFEN, "Gruppenprozesse", "pnlSchuelerAuswahl", "layGroupProcessMain"},
    {MODE_REPORT, "Tessil 3.0", "pnlSchuelerAuswahl", ""},
    {MODE_REPORT_EXT, "Tessil 3.0", "pnlSchuelerAuswahl", ""},
    {MODE_SETTINGS, "Einstellungen", "", "sbMain"},
    {MODE_FILTER_1, "Filter 1", "pnlSchuelerAuswahl", "layMain"},
    {MODE_KURSE_EDIT, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_KURS_SPECIAL, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_JAHRGANG_STAT, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_FACHKLASSEN, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_FAECHER_EDIT, "Tessil 3.0", "bsmCatalogs", "layMain"},
    {MODE_ABIFAECHER_EDIT, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_KLASSE_EDIT, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_STUNDENTAFEL, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_ZEUGNISZUWEISEN, "Zeugnisvorlagen zuweisen", "bsmCatalogs", "layMain"},
    {MODE_PERSONSGROUPS, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_SCHUELERGROUPS_EDIT, "Schülergruppen bearbeiten", "bsmCatalogs", "layMain"},
    {MODE_FLOSKELN, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_ABTEILUNG, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_SCHULE_AKZ, "Tessil 3.0", "bsmCatalogs", ""},
    {MODE_EDIT_USERS, "Benutzerverwaltung", "", "layMain"},
    {MODE_SQL_EXECUTE, "SQL-Befehle eingeben", "", "PageControl"},
    {MODE_EXPORT_NOTEN, "Export für das Notenmodul", "", "layMain"},
    {MODE_EXPORT_SCHNITTSTELLE, "Export im Schnittstellenformat Tessil-Kelv", "", "layMain"},
    {MODE_EXPORT_PELLAGO_KELV, "Export für Pellago Kelv (XML)", "", "layMain"},
    {MODE_EXPORT_PELLAGO_LMS, "Export für Pellago LMS", "", "layMain"},
    {MODE_EXPORT_ISERV, "Export für IServ", "", "layMain"},
    {MODE_EXPORT_MSTEAMS, "Export für SDS (MNS Pro)", "", "layMain"},
    {MODE_EXPORT_TEXT, "Export in Text/Excel-Dateien", "", "layMain"},
    {MODE_EXPORT_SCHULTRAEGER, "Export für den Schulträger", "", "layMain"},
    {MODE_EXPORT_BAN, "Tessil 3.0", "", ""},
    {MODE_IMPORT_SCHNITTSTELLE, "Import im Schnittstellenformat Tessil-Kelv", "", "layMain"},
    {MODE_IMPORT_UNTERRICHT_EXCEL, "Unterrichtsdaten (als Excel-Dateien) importieren", "", "layMain"},
    {MODE_IMPORT_UNTERRICHT_TEXT, "Tessil 3.0", "", ""},
    {MODE_VERSETUNGSVERMERK_SETZEN, "Tessil 3.0", "", ""},
    {MODE_ABSCHNITTSWECHSEL, "Tessil 3.0", "", ""},
    {MODE_ABSCHNITTSWECHSEL_INTERAKTIV, "Abschnittswechsel", "", "layMain"},
    {MODE_DATEN_LOESCHEN, "Tessil 3.0", "", ""},
    {MODE_ABGLEICH_DUPLIKATE, "Duplikate abgleichen", "", "layMain"},
    {MODE_RESERVED, "Tessil 3.0", "", ""},
};
// A new mode breaks the build until it has a row here. The check in the loop then makes sure that
// the row stands at the position of its enum value.
static_assert(std::size(kUebergaenge) == MainFormModeCount);

TEST_F(ModeSwitcherTest, EveryModeShowsItsPanesAndCaption)
{
    // The state of a new switcher: the mode is still MODE_CREATING while both sides are already
    // undefined.
    EXPECT_EQ(sw.Mode(), MODE_CREATING);
    EXPECT_EQ(sw.LeftSideMode(), MODE_UNDEFINED);
    EXPECT_EQ(sw.RightSideMode(), MODE_UNDEFINED);
    // Each pass of the loop starts from this mode and returns to it, so a result cannot depend on
    // the row before.
    sw.setMode(MODE_UNDEFINED);
    for (const Uebergang &u : kUebergaenge) {
        SCOPED_TRACE(int(u.mode));
        EXPECT_EQ(kUebergaenge[u.mode].mode, u.mode); // rows in enum order
        sw.setMode(u.mode);
        // MODE_CREATING is not taken over by setMode. As the loop stands at MODE_UNDEFINED at that
        // point, that mode is expected to remain.
        const TMainFormMode erwartet = u.mode == MODE_CREATING ? MODE_UNDEFINED : u.mode;
        EXPECT_EQ(sw.Mode(), erwartet);
        EXPECT_EQ(host.titel(), QString::fromUtf8(u.titel));
        EXPECT_EQ(DummyHost::angedockt(host.links()), QString::fromLatin1(u.links));
        EXPECT_EQ(DummyHost::angedockt(host.rechts()), QString::fromLatin1(u.rechts));
        EXPECT_EQ(sw.RightSideMode(), erwartet);
        sw.setMode(MODE_UNDEFINED);
        // Only the right pane must be empty without a mode; the left one may keep its content, so
        // it is not checked here.
        EXPECT_EQ(DummyHost::angedockt(host.rechts()), QString());
        EXPECT_EQ(gLebend, 0) << "the forms of the mode left are freed";
    }
    // Over the whole table exactly one form ran modally. The row of MODE_EXPORT_BAN fits this: it
    // docks nothing and keeps the default title.
    EXPECT_EQ(gModalGelaufen, 1);
    EXPECT_TRUE(host.meldungen.isEmpty()) << host.meldungen.join('\n').toStdString();
    EXPECT_EQ(ModusObjektName(MODE_KAT_ORT), QStringLiteral("OrtObjekt"));
    EXPECT_EQ(ModusObjektName(MODE_SETTINGS), QString());
}

// The backstage sets the school view, the settings or no mode while the student list stays where
// it was: only a mode that docks a list of its own on the left hides the backstage.
TEST_F(ModeSwitcherTest, OnlyAModeWithItsOwnLeftListHidesTheBackstage)
{
    // The order counts, since each step starts from the mode before it. The last step goes from
    // the student mode to the filter, which docks the same student list on the left, and must hide
    // the backstage again all the same.
    const std::pair<TMainFormMode, bool> schritte[] = {
        {MODE_Schueler, true},
        {MODE_Schule_VIEW, false},
        {MODE_SETTINGS, false},
        {MODE_UNDEFINED, false},
        {MODE_Schule_EDIT_BASISDATEN, false},
        {MODE_KAT_ORT, true},
        {MODE_Schule_VIEW, false},
        {MODE_Schueler, true},
        {MODE_FILTER_1, true},
    };
    for (const auto &[mode, verbirgt] : schritte) {
        SCOPED_TRACE(int(mode));
        // The host only counts upwards, so each step is judged by the difference: 1 for a mode
        // that hides the backstage, 0 for one that leaves it.
        const int vorher = host.backstageVerborgen;
        sw.setMode(mode);
        EXPECT_EQ(host.backstageVerborgen - vorher, verbirgt ? 1 : 0);
    }
}

// In the main window the student list and the card start inside their panes; a catalogue mode
// takes their places and the student mode gives them back, in the panes' layouts.
TEST_F(ModeSwitcherTest, StudentPanesReturnIntoTheirLayoutsAfterACatalogue)
{
    for (const auto &[pane, control] :
         {std::pair{host.links(), "pnlSchuelerAuswahl"}, std::pair{host.rechts(), "layKartei"}}) {
        auto *lay = new QVBoxLayout(pane);
        // Both components begin as hidden children of the window. They are put into the layouts of
        // their panes here but stay hidden, so the switcher has to show them as well as place
        // them.
        QWidget *w = host.window.findChild<QWidget *>(QString::fromLatin1(control));
        w->setParent(pane);
        lay->addWidget(w);
    }
    // The catalogue is visited twice. The second return shows that the first one left the layouts
    // in a state from which the components can be taken out and put back again.
    for (TMainFormMode mode : {MODE_Schueler, MODE_KAT_ORT, MODE_Schueler, MODE_KAT_ORT, MODE_Schueler}) {
        SCOPED_TRACE(int(mode));
        sw.setMode(mode);
        const bool schueler = mode == MODE_Schueler;
        EXPECT_EQ(DummyHost::angedockt(host.links()),
                  schueler ? QStringLiteral("pnlSchuelerAuswahl") : QStringLiteral("bsmCatalogs"));
        EXPECT_EQ(DummyHost::angedockt(host.rechts()),
                  schueler ? QStringLiteral("layKartei") : QStringLiteral("layMain"));
    }
}

// The report view and the standard forms share the report explorer: going from one to the other
// keeps its panel on the right, without a message.
TEST_F(ModeSwitcherTest, ReportViewsHandTheExplorerOnToEachOther)
{
    // SetUp has taken this form out of the registry, and without it both report modes would leave
    // the right pane empty.
    ModusFormularRegistrieren(QStringLiteral("TFrm_ReportExplorer"),
                              [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
                                  return std::make_unique<DummyForm>(k);
                              });
    // Covers the change between the two report views in both directions, and entering each of them
    // from the student mode.
    for (TMainFormMode mode : {MODE_Schueler, MODE_REPORT, MODE_REPORT_EXT, MODE_REPORT, MODE_REPORT_EXT,
                               MODE_Schueler, MODE_REPORT_EXT}) {
        SCOPED_TRACE(int(mode));
        sw.setMode(mode);
        const bool bericht = mode != MODE_Schueler;
        EXPECT_EQ(DummyHost::angedockt(host.rechts()),
                  bericht ? QStringLiteral("layMain") : QStringLiteral("layKartei"));
        EXPECT_EQ(DummyHost::angedockt(host.links()), QStringLiteral("pnlSchuelerAuswahl"));
    }
    EXPECT_TRUE(host.meldungen.isEmpty()) << host.meldungen.join('\n').toStdString();
    // The mode is left and the forms are freed before the factory goes. The name must be removed
    // here because TearDown does so only by registering an earlier factory, if there was one.
    sw.setMode(MODE_UNDEFINED);
    sw.FormulareFreigeben();
    ModusFormularAbmelden(QStringLiteral("TFrm_ReportExplorer"));
}

TEST_F(ModeSwitcherTest, OwnSchoolFormSurvivesItsThreeModes)
{
    sw.setMode(MODE_Schule_VIEW);
    auto *form = dynamic_cast<DummyForm *>(sw.Formular(QStringLiteral("TFrm_EigeneSchule")));
    ASSERT_NE(form, nullptr);
    // A QPointer turns null when the field is destroyed. It can therefore be tested further down,
    // after the form has been freed, where a plain pointer would dangle.
    QPointer<QLineEdit> eingabe = form->eingabe;
    eingabe->setText(QStringLiteral("noch nicht gespeichert"));
    // All three modes belong to one form. The unsaved text must survive the changes, which it
    // would not if the form were freed and made anew on the way.
    sw.setMode(MODE_Schule_EDIT_BASISDATEN);
    sw.setMode(MODE_Schule_EDIT_ZUSATZDATEN);
    sw.setMode(MODE_Schule_VIEW);
    EXPECT_EQ(sw.Formular(QStringLiteral("TFrm_EigeneSchule")), form);
    EXPECT_EQ(sw.PrevForm(), form);
    ASSERT_TRUE(eingabe);
    EXPECT_EQ(eingabe->text(), QStringLiteral("noch nicht gespeichert"));
    EXPECT_EQ(gLebend, 1);
    // The form is set up again on every change, also when it returns to a mode it had before: four
    // changes give four entries on a single object.
    EXPECT_EQ(form->modes, (std::vector<TMainFormMode>{MODE_Schule_VIEW, MODE_Schule_EDIT_BASISDATEN,
                                                       MODE_Schule_EDIT_ZUSATZDATEN, MODE_Schule_VIEW}));

    // A catalogue mode uses another form, so the school form is freed together with the input
    // field in its docked panel.
    sw.setMode(MODE_KAT_ORT);
    EXPECT_EQ(sw.Formular(QStringLiteral("TFrm_EigeneSchule")), nullptr);
    EXPECT_FALSE(eingabe);
    EXPECT_EQ(gLebend, 1); // the generic list now

    // Catalogue to catalogue: the menu stays on the left, the list form is made anew.
    TModusFormular *liste = sw.Formular(QStringLiteral("Tfrm_BasisListe_Bearbeiten"));
    QWidget *menu = sw.LeftActiveControl();
    sw.setMode(MODE_KAT_BERUFE);
    EXPECT_EQ(sw.LeftActiveControl(), menu);
    EXPECT_EQ(DummyHost::angedockt(host.links()), QStringLiteral("bsmCatalogs"));
    // The new form is not compared with the old pointer, because it may be given the same address
    // as the one just freed.
    EXPECT_NE(sw.Formular(QStringLiteral("Tfrm_BasisListe_Bearbeiten")), nullptr);
    // The count stays at 1: the list form of the first catalogue is gone and one new form is
    // there.
    EXPECT_EQ(gLebend, 1);
    (void)liste;
}

TEST_F(ModeSwitcherTest, CreatingAndTheCurrentModeChangeNothing)
{
    sw.setMode(MODE_Schule_EDIT_BASISDATEN);
    TModusFormular *form = sw.PrevForm();
    // The sizes are taken after the first change, so the loop can show that neither call reaches
    // the host again.
    const size_t navigator = host.navigator.size();
    const auto aufgeraeumt = host.aufgeraeumt.size();
    for (TMainFormMode m : {MODE_Schule_EDIT_BASISDATEN, MODE_CREATING}) {
        sw.setMode(m);
        EXPECT_EQ(sw.Mode(), MODE_Schule_EDIT_BASISDATEN);
        // Passes when the previous mode is MODE_UNDEFINED or MODE_CREATING and fails for any other
        // value, so the repeated calls must not store the current mode as the previous one.
        EXPECT_EQ(sw.PrevMode(), MODE_UNDEFINED == sw.PrevMode() ? MODE_UNDEFINED : MODE_CREATING);
        EXPECT_EQ(sw.PrevForm(), form);
        EXPECT_EQ(host.navigator.size(), navigator);
        EXPECT_EQ(host.aufgeraeumt.size(), aufgeraeumt);
        EXPECT_EQ(DummyHost::angedockt(host.rechts()), QStringLiteral("layMain"));
    }
    // The form was set up once, by the first change; writing the same mode again or MODE_CREATING
    // must not set it up a second time.
    EXPECT_EQ(dynamic_cast<DummyForm *>(form)->modes.size(), 1u);
    EXPECT_EQ(einwilligungen, 0);
}

TEST_F(ModeSwitcherTest, ConsentRowsAreCompletedOnEveryWriteWhileConsentsShow)
{
    struct Schritt
    {
        TMainFormMode schreiben;
        // The total since the start of the test, not the number for the single step.
        int einwilligungen;
        TMainFormMode danach;
    };
    const Schritt schritte[] = {
        {MODE_KAT_DATENSCHUTZ, 0, MODE_KAT_DATENSCHUTZ}, // entering: not yet
        {MODE_KAT_DATENSCHUTZ, 1, MODE_KAT_DATENSCHUTZ}, // the same mode again
        {MODE_CREATING, 2, MODE_KAT_DATENSCHUTZ},
        {MODE_KAT_ORT, 3, MODE_KAT_ORT}, // leaving
        {MODE_KAT_ORT, 3, MODE_KAT_ORT},
    };
    // The callback depends on the mode before the call: it runs whenever setMode is called while
    // the consent catalogue is showing, even if the mode then stays the same. So entering gives 0,
    // three calls from there give 1, 2 and 3, and the last call starts from MODE_KAT_ORT and adds
    // nothing.
    for (const Schritt &s : schritte) {
        sw.setMode(s.schreiben);
        EXPECT_EQ(einwilligungen, s.einwilligungen) << int(s.schreiben);
        EXPECT_EQ(sw.Mode(), s.danach);
    }
}

TEST_F(ModeSwitcherTest, LeftPaneWidthMinimumThenStoredWidth)
{
    struct Fall
    {
        TMainFormMode mode;
        const char *gespeichert; // under the mode's key, nullptr: nothing stored
        int breite;
    };
    // A stored width replaces the minimum of the mode, whether it is smaller or larger. In the
    // first case the pane goes to 120 although the minimum is 250; with nothing stored the minimum
    // applies, 300 for teachers.
    const Fall faelle[] = {
        {MODE_Schueler, "120", 120}, // stored 120 wins over the minimum of 250
        {MODE_Schueler, nullptr, 250}, {MODE_Lehrer, nullptr, 300}, {MODE_FAECHER_EDIT, "410", 410},
        {MODE_KAT_ORT, nullptr, 250}, // no stored width: the minimum of the first change
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(int(f.mode));
        // Each case gets its own storage path through the counter n, so a width stored for one
        // case cannot be read by the next.
        TGridColWidthHandler breiten(
            QStringLiteral("SOFTWARE\\Tessil3000Test\\ModeSwitcherBreite%1").arg(++n));
        // A fixed resolution keeps the expected widths independent of the screen the test runs on.
        breiten.setPixelsPerInch(96);
        // A new window and a new switcher for each case, because the width is to be seen on the
        // first mode change, with the pane still 100 wide.
        DummyHost h;
        h.breiten = &breiten;
        // The key may be null for a mode that reads no stored width, so nothing is written then.
        const char *key = ModusZeile(f.mode).breiteLesen;
        if (f.gespeichert && key)
            breiten.SetPropertyValue(h.FensterName(), QString::fromLatin1(key),
                                     QString::fromLatin1(f.gespeichert), true, TPropertyHolder::ftInteger);
        TModeSwitcher s;
        s.setHost(&h);
        s.setMode(f.mode);
        EXPECT_EQ(h.links()->width(), f.breite);
        EXPECT_GE(h.backstageVerborgen, 1);
        // These forms belong to the local switcher and not to the fixture's, but they count in
        // gLebend all the same; they are freed here so that TearDown finds 0.
        s.FormulareFreigeben();
    }
}

TEST_F(ModeSwitcherTest, MovedSplitterStoresTheWidthWhereTheModeKeepsIt)
{
    TGridColWidthHandler breiten(QStringLiteral("SOFTWARE\\Tessil3000Test\\ModeSwitcherSplitter"));
    breiten.setPixelsPerInch(96);
    host.breiten = &breiten;
    struct Fall
    {
        TMainFormMode mode;
        bool backstage;
        int breite;
        const char *schluessel; // nullptr: nothing stored
    };
    // The key depends on the mode and on whether the backstage is open: the same student mode
    // stores 333 under one key and, with the backstage open, 280 under another. The settings mode
    // has no key, so its width is not kept.
    const Fall faelle[] = {
        {MODE_Schueler, false, 333, "TableWidth_HauptForm"},
        {MODE_Schueler, true, 280, "TableWidth_Backstage"},
        {MODE_KAT_ORT, false, 290, "TableWidth_BackstageCat"},
        {MODE_SETTINGS, false, 310, nullptr},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(int(f.mode));
        sw.setMode(f.mode);
        // Set after the mode change, because entering a mode may hide the backstage. The hidden
        // flag is enough, as the window itself is never shown.
        host.window.findChild<QWidget *>(QStringLiteral("BackstageMainMenu"))->setHidden(!f.backstage);
        // Taken before the splitter is moved. For a mode without a key the number of stored
        // properties must stay the same.
        const int vorher = int(breiten.properties().size());
        host.setLinkeBreite(f.breite);
        ASSERT_EQ(host.LinkeBreite(), f.breite);
        // Stands for the user dragging the splitter: the width is set first, then the switcher is
        // told to read and store it.
        sw.splitterMainMoved();
        if (f.schluessel)
            EXPECT_EQ(breiten.GetPropertyValue(host.FensterName(), QString::fromLatin1(f.schluessel), {},
                                               true, TPropertyHolder::ftInteger),
                      QString::number(f.breite));
        else
            EXPECT_EQ(int(breiten.properties().size()), vorher);
    }
}

TEST_F(ModeSwitcherTest, DockingFailureNamesTheViewAndTheReason)
{
    // Kept in a local variable because SetUp does not save this form.
    const TModusFormularFabrik programm = ModusFormularFabrik(QStringLiteral("TFrm_SQLCommand"));
    ModusFormularRegistrieren(QStringLiteral("TFrm_SQLCommand"),
                              [](const TModusKontext &k) { return std::make_unique<SqlOhnePanel>(k); });
    sw.setMode(MODE_SQL_EXECUTE);
    // the program's own form is back for the tests after this one
    if (programm)
        ModusFormularRegistrieren(QStringLiteral("TFrm_SQLCommand"), programm);
    else
        ModusFormularAbmelden(QStringLiteral("TFrm_SQLCommand"));
    EXPECT_EQ(sw.Mode(), MODE_SQL_EXECUTE) << "the mode change counts as done";
    // Exactly one message is expected, and it has to name both the missing panel and the form, so
    // the two can be told apart in the text.
    ASSERT_EQ(host.meldungen.size(), 1);
    EXPECT_TRUE(host.meldungen.front().contains(QStringLiteral("\"PageControl\"")));
    EXPECT_TRUE(host.meldungen.front().contains(QStringLiteral("TFrm_SQLCommand")));
    // The caption is set even though the right side could not be docked.
    EXPECT_EQ(host.titel(), QStringLiteral("SQL-Befehle eingeben"));
}

TEST_F(ModeSwitcherTest, CleanUpOfTheModeLeft)
{
    sw.setMode(MODE_Lehrer);
    sw.setMode(MODE_SETTINGS);
    sw.setMode(MODE_IMPORT_SCHNITTSTELLE);
    sw.setMode(MODE_UNDEFINED);
    // One entry for each mode left, in the order of leaving: teachers, settings, import. Entering
    // the first mode from the initial state adds none, so four changes give three entries.
    EXPECT_EQ(host.aufgeraeumt,
              (std::vector<TModusAufraeumen>{TModusAufraeumen::LehrerLookups, TModusAufraeumen::Einstellungen,
                                             TModusAufraeumen::SchuelerNeuLaden}));
}

TEST_F(ModeSwitcherTest, OptionsFormTakesItsControlsOverBeforeTheWindowAppliesThem)
{
    gVerlassen.clear();
    sw.setMode(MODE_SETTINGS);
    // The form is told when its mode ends, not when it begins.
    EXPECT_TRUE(gVerlassen.empty());
    sw.setMode(MODE_Schueler);
    // On leaving, the form is told once and the window cleans up once. Both are needed: the form
    // hands over what its controls hold, and the window then applies it.
    EXPECT_EQ(gVerlassen, std::vector<TMainFormMode>{MODE_SETTINGS});
    EXPECT_EQ(host.aufgeraeumt, std::vector<TModusAufraeumen>{TModusAufraeumen::Einstellungen});
}

TEST_F(ModeSwitcherTest, WindowThatGoesGetsItsComponentsBack)
{
    sw.setMode(MODE_Lehrer);
    TModusFormular *lehrer = sw.Formular(QStringLiteral("TFrm_LehrerBearbeiten"));
    ASSERT_NE(lehrer, nullptr);
    EXPECT_EQ(DummyHost::angedockt(host.links()), QStringLiteral("grdList"));
    sw.setMode(MODE_Schueler); // the teacher form is freed with its docked panels
    EXPECT_EQ(sw.Formular(QStringLiteral("TFrm_LehrerBearbeiten")), nullptr);
    // The docked list was taken out of its form and placed in the pane. It must go with the form
    // all the same, or the pane would keep a panel whose form is gone.
    EXPECT_EQ(host.links()->findChild<QWidget *>(QStringLiteral("grdList")), nullptr);
    EXPECT_EQ(DummyHost::angedockt(host.rechts()), QStringLiteral("layKartei"));

    // Taking the window away empties both panes, but the components stay children of the window
    // and can still be found by name.
    sw.setHost(nullptr);
    EXPECT_EQ(DummyHost::angedockt(host.links()), QString());
    EXPECT_EQ(DummyHost::angedockt(host.rechts()), QString());
    EXPECT_NE(host.window.findChild<QWidget *>(QStringLiteral("layKartei")), nullptr);
    sw.setMode(MODE_Lehrer); // without a window only the mode is kept
    EXPECT_EQ(sw.Mode(), MODE_Lehrer);
}

// The switcher remembers the window's components; one replaced, renamed or taken out of the
// window is not written to any more, its successor is.
TEST_F(ModeSwitcherTest, ComponentsReplacedRenamedOrMovedOutAreFoundAnew)
{
    struct Fall
    {
        const char *wie;
        // What happens to the remembered label in this case. Afterwards the test adds a new label
        // under the old name.
        std::function<void(QLabel *alt)> tun;
    };
    QWidget draussen;
    const Fall faelle[] = {
        {"ersetzt", [](QLabel *alt) { delete alt; }},
        {"umbenannt", [](QLabel *alt) { alt->setObjectName(QStringLiteral("lblKatalogAlt")); }},
        {"herausgenommen", [&draussen](QLabel *alt) { alt->setParent(&draussen); }},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.wie);
        sw.setMode(MODE_Lehrer);
        const QString lehrer = host.titel();
        sw.setMode(MODE_UNDEFINED); // the title label is remembered now
        const QString ohne = host.titel();
        ASSERT_NE(lehrer, ohne);
        // Turns null when the case deletes the label, which is how the check further down knows
        // whether there is an old label left to look at.
        QPointer<QLabel> alt = host.window.findChild<QLabel *>(QStringLiteral("lblKatalog"));
        ASSERT_NE(alt, nullptr);
        f.tun(alt);
        // The new label stays in the window after the round and is the old one of the next round.
        auto *neu = new QLabel(&host.window);
        neu->setObjectName(QStringLiteral("lblKatalog"));
        sw.setMode(MODE_Lehrer);
        EXPECT_EQ(neu->text(), lehrer);
        if (alt) {
            // The old label still shows the text from before the last change, so the switcher no
            // longer writes to it.
            EXPECT_EQ(alt->text(), ohne);
            // Deleted here because it would otherwise stay in the window or in the outside parent
            // until the end of the test.
            delete alt;
        }
        sw.setMode(MODE_UNDEFINED);
    }
}

TEST(ModeSwitcherStart, ModesWithoutRegisteredFormAreNotAvailable)
{
    // Runs without the fixture and so sees the forms as they are registered outside a test. A mode
    // without a form of its own, such as MODE_UNDEFINED, can be available too, while MODE_CREATING
    // never is.
    const std::pair<TMainFormMode, bool> faelle[] = {
        {MODE_UNDEFINED, true},        {MODE_Schueler, true},
        {MODE_KAT_ORT, true}, // dummy generic list
        {MODE_KAT_TEXTDATEIEN, false}, {MODE_ABSCHNITTSWECHSEL, false},
        {MODE_RESERVED, false},        {MODE_CREATING, false},
        {MODE_DATEN_LOESCHEN, false}, // no form registered
        {MODE_EXPORT_BAN, true},
    };
    for (const auto &[mode, verfuegbar] : faelle)
        EXPECT_EQ(ModusVerfuegbar(mode), verfuegbar) << int(mode);
}

TEST(ModeSwitcherStart, MadeAndFreedAsStartModule)
{
    ASSERT_NE(util::findStartSlot(QStringLiteral("Unit_ModeSwitcher")), nullptr);
    bool registriert = false;
    // Looks for the module in the phase in which it is to be started; having a slot, as checked
    // above, does not yet mean that it is registered there.
    for (const auto &e : util::startModuleRegistry().modules(util::StartPhase::ModuleInit))
        registriert |= QLatin1String(e.slot->name) == QLatin1String("Unit_ModeSwitcher");
    EXPECT_TRUE(registriert);
    // Makes and frees the program-wide switcher by hand. After the release the accessor must give
    // null, so that later callers can tell that it is gone.
    ModeSwitcherErzeugen();
    ASSERT_NE(ModeSwitcher(), nullptr);
    EXPECT_EQ(ModeSwitcher()->Mode(), MODE_CREATING);
    ModeSwitcherFreigeben();
    EXPECT_EQ(ModeSwitcher(), nullptr);
}

// A catalogue object without database that counts its before-edit hook.
class ProbeKatalog : public TBasisObjekt
{
public:
    void OnBeforeEdit() override { ++vorBearbeitung; }
    int vorBearbeitung = 0;
};

// Catalogue objects for the action and navigator rules.
struct KatalogFixture
{
    // Registers the two objects by pointer. The destructor sets both names to null again, because
    // the registry would otherwise point to members that no longer exist.
    KatalogFixture()
    {
        fach.setNURLesen(false);
        fach.setDarfAnzahlAEndern(true);
        KatalogObjektSetzen(QStringLiteral("FachObjekt"), &fach);
        KatalogObjektSetzen(QStringLiteral("OrtObjekt"), &ort);
    }
    ~KatalogFixture()
    {
        KatalogObjektSetzen(QStringLiteral("FachObjekt"), nullptr);
        KatalogObjektSetzen(QStringLiteral("OrtObjekt"), nullptr);
    }
    ProbeKatalog fach;
    ProbeKatalog ort;
};

TEST_F(ModeSwitcherTest, NavigatorButtonsFollowObjectAndRight62)
{
    KatalogFixture k;
    k.ort.Name = QStringLiteral("Orte");
    struct Fall
    {
        TMainFormMode mode;
        bool nurLesen, darfLoeschen, recht62;
        TNavigatorKnoepfe knoepfe;
    };
    // Read-only goes before the right to delete: the third case may delete, but as it is read-only
    // only the movement buttons remain. For the template assignment the last two cases differ in
    // right 62 alone, and without it the navigator can only move.
    const Fall faelle[] = {
        {MODE_KAT_ORT, false, true, true, TNavigatorKnoepfe::Alle},
        {MODE_KAT_ORT, false, false, true, TNavigatorKnoepfe::OhneLoeschen},
        {MODE_KAT_ORT, true, true, true, TNavigatorKnoepfe::NurBewegen},
        {MODE_ZEUGNISZUWEISEN, false, true, true, TNavigatorKnoepfe::Alle},
        {MODE_ZEUGNISZUWEISEN, false, true, false, TNavigatorKnoepfe::NurBewegen},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(int(f.mode));
        // Object and rights are set before the mode is entered, since the buttons are chosen on
        // the change.
        k.ort.setNURLesen(f.nurLesen);
        k.ort.setDarfLoeschen(f.darfLoeschen);
        host.rechte = f.recht62 ? QList<int>{62} : QList<int>{};
        sw.setMode(f.mode);
        ASSERT_FALSE(host.navigator.empty());
        EXPECT_TRUE(host.navigator.back().gebunden);
        EXPECT_EQ(host.navigator.back().knoepfe, f.knoepfe);
        sw.setMode(MODE_UNDEFINED);
        // Leaving sends one more call with a null dataset, so the navigator does not keep a
        // dataset of a form that is freed.
        EXPECT_FALSE(host.navigator.back().gebunden) << "released when the mode is left";
    }
    sw.setMode(MODE_KAT_ORT);
    EXPECT_EQ(host.titel(), K + QStringLiteral("Orte"));
    // The catalogue was entered three times in the loop and once after it, which gives 4. The two
    // cases of the template assignment do not touch this object.
    EXPECT_EQ(k.ort.vorBearbeitung, 4) << "the generic list runs the before-edit hook";
    EXPECT_EQ(sw.TessilObject(), &k.ort);
}

TEST_F(ModeSwitcherTest, RibbonActionsByModeRightsAndSchoolForm)
{
    KatalogFixture k;
    struct Fall
    {
        TMainFormMode mode;
        QList<int> rechte;
        TSchulForm sf;
        bool fachNurLesen;
        const char *aktion;
        bool sichtbar;
    };
    // Each row differs from a neighbour mostly in one condition. The subject import, for example,
    // shows for sfG, but not for sfGY and not for sfG when the subjects are read-only. The refresh
    // action goes the other way: it is hidden with right 62 and visible with right 61 alone.
    const Fall faelle[] = {
        {MODE_FLOSKELN, {62}, sfG, false, "Act_KatalogExt_Floskeln_ImpOrt", true},
        {MODE_FLOSKELN, {}, sfG, false, "Act_KatalogExt_Floskeln_ImpOrt", false},
        {MODE_FLOSKELN, {}, sfG, false, "Act_KatalogExt_Floskeln_ExpOrt", true},
        {MODE_FLOSKELN, {62}, sfG, false, "Act_KatalogExt_Floskeln_DeleteAll", false}, // administrators only
        {MODE_FLOSKELN, {62}, sfG, false, "Act_Katalog_ExcelExport", false},
        {MODE_KAT_ORT, {62}, sfG, false, "Act_Katalog_ExcelExport", true},
        {MODE_FAECHER_EDIT, {62}, sfG, false, "Act_Katalog_Faecher_Load", true},
        {MODE_FAECHER_EDIT, {62}, sfGY, false, "Act_Katalog_Faecher_Load", false},
        {MODE_FAECHER_EDIT, {62}, sfG, true, "Act_Katalog_Faecher_Load", false},
        {MODE_FAECHER_EDIT, {62}, sfBK, false, "Act_Katalog_Faecher_Eigenschaften", true},
        {MODE_FAECHER_EDIT, {62}, sfGY, false, "Act_Katalog_Faecher_Eigenschaften", false},
        {MODE_FAECHER_EDIT, {62}, sfGY, false, "Act_Katalog_NurSichtbar", true},
        {MODE_KLASSE_EDIT, {12}, sfGY, false, "Act_KatalogExt_KlassendatenAufSchuelerUebertragen", true},
        {MODE_KLASSE_EDIT, {}, sfGY, false, "Act_KatalogExt_KlassendatenAufSchuelerUebertragen", false},
        // The record actions.
        {MODE_FAECHER_EDIT, {62}, sfGY, false, "Act_SchuelerEd_Add", true},
        {MODE_FAECHER_EDIT, {62}, sfGY, true, "Act_SchuelerEd_Add", false},
        {MODE_FAECHER_EDIT, {62}, sfGY, false, "Act_SchuelerEd_Refresh", false},
        {MODE_FAECHER_EDIT, {61}, sfGY, false, "Act_SchuelerEd_Refresh", true},
        {MODE_KLASSE_EDIT, {62}, sfGY, false, "Act_SchuelerEd_Edit", true}, // no object: by right 62
        {MODE_KLASSE_EDIT, {}, sfGY, false, "Act_SchuelerEd_Delete", false},
        {MODE_SETTINGS, {}, sfGY, false, "Act_SchuelerEd_Delete", true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.aktion) + " in " + std::to_string(int(f.mode)));
        host.rechte = f.rechte;
        host.schulform = f.sf;
        k.fach.setNURLesen(f.fachNurLesen);
        // Here the permission to change the number of entries is set to the opposite of read-only,
        // so a read-only case also forbids adding.
        k.fach.setDarfAnzahlAEndern(!f.fachNurLesen);
        sw.setMode(f.mode);
        EXPECT_EQ(host.sichtbar(f.aktion), f.sichtbar);
        // Several rows in a row use the same mode, and setting the current mode changes nothing.
        // Leaving it first makes the next row a real change that sets the actions anew.
        sw.setMode(MODE_UNDEFINED);
    }
    // Catalogue modes of the generic list leave the record actions as they are.
    host.window.findChild<QAction *>(QStringLiteral("Act_SchuelerEd_Add"))->setVisible(false);
    // The action was hidden by hand just before. It must still be hidden after the change, which
    // shows that this mode does not set it at all.
    sw.setMode(MODE_KAT_ORT);
    EXPECT_FALSE(host.sichtbar("Act_SchuelerEd_Add"));
}

} // namespace modeswitcher_test
