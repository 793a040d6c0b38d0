#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include <gtest/gtest.h>

#include "core/datamodule/katalogregistry.h"
#include "core/db/datasource.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/cataloghost.h"
#include "core/tableobjects/katalogklassen.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/hauptformular_katalog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/programstart.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/klassendatenuebertragen.h"
#include "signin/loginwindow.h"
#include "signin/printbuttons.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/basislistebearbeiten.h"
#include "ui/datagrid.h"
#include "ui/katalogeditorhost.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"

using namespace sessiontest;

namespace {

// The generic catalogue editor as a catalogue mode shows it: its grid in the window's right pane.
class GenerischerKatalog : public TModusFormular
{
public:
    explicit GenerischerKatalog(const TModusKontext &) : layMain(new QWidget(&form))
    {
        layMain->setObjectName(QStringLiteral("layMain"));
        new QVBoxLayout(layMain);
    }
    ~GenerischerKatalog() override
    {
        Tfrm_BasisListe_Bearbeiten::embedded()->ContentZurueckholen();
        Tfrm_BasisListe_Bearbeiten::embedded()->setListe(nullptr); // the catalogue objects go first
    }
    QWidget *Formular() override { return &form; }
    void Einrichten(const TModusKontext &k) override
    {
        objekt = k.objekt;
        Tfrm_BasisListe_Bearbeiten::embedded()->setListe(objekt);
    }
    void FormShow() override
    {
        Tfrm_BasisListe_Bearbeiten *editor = Tfrm_BasisListe_Bearbeiten::embedded();
        editor->Anzeigen();
        layMain->layout()->addWidget(editor->Content());
    }
    db::Dataset *NavigatorQuelle() override { return objekt ? objekt->Datenquelle() : nullptr; }

    QWidget form;
    QWidget *layMain;
    TBasisObjekt *objekt = nullptr;
};

// Restores the form kind's registration of this test program when the test ends.
struct FormularErsetzen
{
    explicit FormularErsetzen(const QString &art, TModusFormularFabrik fabrik)
        : art(art), vorher(ModusFormularFabrik(art))
    {
        ModusFormularRegistrieren(art, std::move(fabrik));
    }
    ~FormularErsetzen()
    {
        if (vorher)
            ModusFormularRegistrieren(art, vorher);
        else
            ModusFormularAbmelden(art);
    }
    QString art;
    TModusFormularFabrik vorher;
};

QStringList spalte(db::Dataset *ds, const char *feld)
{
    QStringList werte;
    const int merken = ds->recNo();
    for (ds->first(); !ds->eof(); ds->next())
        werte << ds->fieldByName(QString::fromLatin1(feld))->asString();
    ds->setRecNo(merken);
    return werte;
}

// Enabled state of insert, delete, edit, post, cancel and refresh.
QString zustand(QWidget *nav)
{
    QString s;
    for (const char *n : {"btnInsert", "btnDelete", "btnEdit", "btnPost", "btnCancel", "btnRefresh"})
        s += nav->findChild<QToolButton *>(QString::fromLatin1(n))->isEnabled() ? u'1' : u'0';
    return s;
}

void waehlen(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The catalogue pane on the demo school: the navigator follows the editor's data set beside its
// other listeners, the sort picker reorders the catalogue, the quick access stays away without the
// report module.
TEST(HauptformularKatalog, NavigatorSortierungSchnellzugriffScreenshot)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    // The user order of the places runs against their names.
    {
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        db::ResultSet rs;
        ASSERT_TRUE(c.select(QStringLiteral("SELECT ID FROM K_Ort ORDER BY Bezeichnung"), rs));
        ASSERT_GE(rs.rows.size(), 3);
        int sortierung = int(rs.rows.size());
        for (const QVariantList &zeile : std::as_const(rs.rows))
            ASSERT_TRUE(c.execute(QStringLiteral("UPDATE K_Ort SET Sortierung=?, Sichtbar='+' WHERE ID=?"),
                                  {sortierung--, zeile.at(0)}));
    }
    // A column of the visible places in an order, as the database sorts them.
    const auto nachDatenbank = [&demo](const char *feld, const char *ordnung) {
        db::Connection c;
        QString fehler;
        db::ResultSet rs;
        QStringList werte;
        if (demo.oeffnen(c, &fehler) && c.select(QStringLiteral("SELECT %1 FROM K_Ort ORDER BY %2")
                                                     .arg(QLatin1String(feld), QLatin1String(ordnung)),
                                                 rs))
            for (const QVariantList &zeile : std::as_const(rs.rows))
                werte << zeile.at(0).toString();
        return werte;
    };
    {
        TKatalogEditorHost catalogHost;
        SetCatalogHost(&catalogHost);
        FormularErsetzen generisch(QStringLiteral("Tfrm_BasisListe_Bearbeiten"),
                                   [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
                                       return std::make_unique<GenerischerKatalog>(k);
                                   });
        DemoAnmeldung anmeldung(demo);
        QStringList &messages = anmeldung.meldungen;
        // Deleting is refused; a missing entry is to be completed, so the edit stays.
        anmeldung.meldungAntwort = [](const QString &text) {
            return int(text.contains(QStringLiteral("Wollen Sie die Angaben ergänzen")) ? ui::mrYes
                                                                                        : ui::mrNo);
        };
        ASSERT_TRUE(anmeldung.starten()) << messages.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        fenster.Aktionen()->Aktualisieren();
        QApplication::processEvents();

        // Quick access: allowed by the settings, but without the report module nothing shows (the
        // module registered itself at sign-in: it goes again for this check).
        mainwindow::SchnellzugriffRegistrieren({});
        PrintButtonsFreigeben();
        fenster.Aktionen()->Aktualisieren();
        TessilSettings->FReportQuickAccess.Allow = true;
        QAction *schnell = fenster.Aktionen()->Aktion(QStringLiteral("Act_Reports_QuickAccess"));
        ASSERT_NE(schnell, nullptr);
        EXPECT_FALSE(schnell->isVisible());
        for (QToolButton *b : fenster.Ribbon()->findChildren<QToolButton *>())
            EXPECT_FALSE(b->defaultAction() == schnell && b->isVisibleTo(fenster.Ribbon()));
        fenster.Aktionen()->Ausfuehren(
            fenster.Aktionen()->Aktion(QStringLiteral("Act_SchuelerEd_RepOrts_Main")));
        PrintButtonsBeiAnmeldung();
        EXPECT_EQ(PrintButtons(), nullptr);
        // Once the report module registers its printer, the action and the window are there.
        QStringList gedruckt;
        mainwindow::SchnellzugriffRegistrieren([&](const QString &v) { gedruckt << v; });
        fenster.Aktionen()->Aktualisieren();
        EXPECT_TRUE(schnell->isVisible());
        fenster.Aktionen()->Ausfuehren(schnell);
        ASSERT_NE(PrintButtons(), nullptr);
        EXPECT_TRUE(PrintButtons()->isVisible());
        mainwindow::SchnellzugriffRegistrieren({});
        fenster.Aktionen()->Aktualisieren();
        EXPECT_FALSE(schnell->isVisible());
        PrintButtonsFreigeben();

        // A listener of the editor's data set that was there first.
        TBasisObjekt *orte = ObjektFuerModus(MODE_KAT_ORT);
        ASSERT_NE(orte, nullptr);
        db::Dataset *ds = orte->Datenquelle();
        int fremdeMeldungen = 0;
        db::DataSource fremd(ds);
        fremd.onStateChange = [&](db::DataSource &) { ++fremdeMeldungen; };

        ModeSwitcher()->setMode(MODE_KAT_ORT);
        QApplication::processEvents();
        QWidget *leiste = fenster.findChild<QWidget *>(QStringLiteral("layKataloge"));
        ASSERT_NE(leiste, nullptr);
        EXPECT_TRUE(leiste->isVisible());
        QWidget *nav = fenster.KatalogNavigator();
        ASSERT_NE(nav, nullptr);
        EXPECT_EQ(fenster.KatalogNavigatorQuelle(), ds);
        ASSERT_TRUE(ds->isActive());
        ASSERT_FALSE(ds->isEmpty());

        // Navigator state table: browsing with rows, editing, inserting, back to browsing.
        struct Schritt
        {
            const char *knopf; // clicked, or nullptr for the state as it is
            const char *erwartet;
            db::DatasetState state;
        };
        const Schritt schritte[] = {
            {nullptr, "111001", db::DatasetState::Browse},
            {"btnEdit", "000110", db::DatasetState::Edit},
            {"btnCancel", "111001", db::DatasetState::Browse},
            {"btnInsert", "000110", db::DatasetState::Insert},
            {"btnCancel", "111001", db::DatasetState::Browse},
            {"btnEdit", "000110", db::DatasetState::Edit},
            {"btnPost", "111001", db::DatasetState::Browse},
            {"btnRefresh", "111001", db::DatasetState::Browse},
        };
        for (const Schritt &s : schritte) {
            if (s.knopf)
                nav->findChild<QToolButton *>(QString::fromLatin1(s.knopf))->click();
            EXPECT_EQ(ds->state(), s.state) << (s.knopf ? s.knopf : "-");
            EXPECT_EQ(zustand(nav), QString::fromLatin1(s.erwartet)) << (s.knopf ? s.knopf : "-");
        }
        EXPECT_GE(fremdeMeldungen, 6);
        // Delete asks first; No keeps the row.
        const int zeilen = ds->recordCount();
        messages.clear();
        nav->findChild<QToolButton *>(QStringLiteral("btnDelete"))->click();
        EXPECT_EQ(messages, QStringList{QStringLiteral("Datensatz löschen?")});
        EXPECT_EQ(ds->recordCount(), zeilen);
        // Moving: first row disables first and prior, last row next and last.
        nav->findChild<QToolButton *>(QStringLiteral("btnLast"))->click();
        EXPECT_EQ(ds->recNo(), zeilen);
        EXPECT_FALSE(nav->findChild<QToolButton *>(QStringLiteral("btnNext"))->isEnabled());
        EXPECT_TRUE(nav->findChild<QToolButton *>(QStringLiteral("btnFirst"))->isEnabled());

        // The sort picker: the catalogue's sort and the user's order.
        QComboBox *combo = fenster.KatalogSortierung();
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->parentWidget()->isVisible());
        EXPECT_EQ(combo->itemText(0), QStringLiteral("PLZ"));
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(1), QStringLiteral("Ortsname"));
        EXPECT_EQ(combo->itemText(2), QStringLiteral("Benutzerdefiniert"));
        waehlen(combo, 2);
        EXPECT_EQ(orte->SortierArt(), 2);
        const QStringList nachNutzer = spalte(ds, "Bezeichnung");
        waehlen(combo, 1);
        EXPECT_EQ(orte->SortierArt(), 1);
        const QStringList nachName = spalte(ds, "Bezeichnung");
        EXPECT_EQ(nachName, nachDatenbank("Bezeichnung", "Bezeichnung"));
        EXPECT_EQ(nachNutzer, QStringList(nachName.rbegin(), nachName.rend()));
        waehlen(combo, 0);
        const QStringList plz = spalte(ds, "PLZ");
        EXPECT_EQ(plz, nachDatenbank("PLZ", "PLZ"));
        EXPECT_NE(spalte(ds, "Bezeichnung"), nachNutzer);
        // The navigator still follows the data set after the re-read.
        EXPECT_EQ(zustand(nav), QStringLiteral("111001"));

        const QString out = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
        if (!out.isEmpty())
            fenster.grab().save(QDir(out).filePath(QStringLiteral("hauptfenster-katalog.png")));

        // Leaving the catalogue lets the navigator go.
        ModeSwitcher()->setMode(MODE_Schueler);
        QApplication::processEvents();
        EXPECT_EQ(fenster.KatalogNavigatorQuelle(), nullptr);
        EXPECT_FALSE(leiste->isVisible());

        // The card changes its page only while the student's pending edits can be saved.
        QTabWidget *kartei = fenster.Kartei()->Kartei;
        ASSERT_NE(kartei, nullptr);
        kartei->setCurrentIndex(0);
        const auto reiterKlicken = [kartei](int index) {
            QTabBar *bar = kartei->tabBar();
            const QPointF punkt = bar->tabRect(index).center();
            for (QEvent::Type art : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(art, punkt, bar->mapToGlobal(punkt), Qt::LeftButton,
                              art == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
                QApplication::sendEvent(bar, &e);
            }
            QApplication::processEvents();
        };
        db::Dataset *schueler = AktSchueler->Datenquelle();
        ASSERT_TRUE(schueler->edit());
        schueler->fieldByName(QStringLiteral("Name"))->setValue(QString());
        reiterKlicken(1);
        EXPECT_EQ(kartei->currentIndex(), 0);
        EXPECT_EQ(schueler->state(), db::DatasetState::Edit) << messages.join(u'|').toStdString();
        schueler->cancel();
        reiterKlicken(1);
        EXPECT_EQ(kartei->currentIndex(), 1);

        // "Zurück" gives the list its place back.
        QWidget *zurueck = fenster.findChild<QWidget *>(QStringLiteral("layBackBtn"));
        ASSERT_NE(zurueck, nullptr);
        zurueck->show();
        fenster.findChild<QToolButton *>(QStringLiteral("btnZurueck"))->click();
        EXPECT_FALSE(zurueck->isVisible());

        fenster.actProgrammBeenden->trigger();
        destroyDmProvider();
        SetCatalogHost(nullptr);
    }
}

// A signed-in demo school with the generic catalogue editor docked as the catalogue modes show it.
class KatalogDemo : public testing::Test
{
protected:
    void SetUp() override
    {
        ovrak::DemoOptions options;
        options.students = 20;
        DEMO_AUFBAUEN(demo, options);
        SetCatalogHost(&catalogHost);
        generisch.emplace(QStringLiteral("Tfrm_BasisListe_Bearbeiten"),
                          [](const TModusKontext &k) -> std::unique_ptr<TModusFormular> {
                              return std::make_unique<GenerischerKatalog>(k);
                          });
        anmeldung = std::make_unique<DemoAnmeldung>(demo);
        // A missing entry is to be completed; a delete is confirmed.
        anmeldung->meldungAntwort = [](const QString &text) {
            return int(text.contains(QStringLiteral("Wollen Sie die Angaben ergänzen")) ||
                               text == QStringLiteral("Datensatz löschen?")
                           ? ui::mrYes
                           : ui::mrNo);
        };
        ASSERT_TRUE(anmeldung->starten()) << anmeldung->meldungen.join(u'|').toStdString();
        angemeldet = true;
    }
    void TearDown() override
    {
        if (angemeldet) {
            ModeSwitcher()->setMode(MODE_Schueler);
            fenster().actProgrammBeenden->trigger();
            destroyDmProvider();
        }
        if (anmeldung)
            SetCatalogHost(nullptr);
    }
    Tfrm_Hauptformular &fenster() { return anmeldung->fenster(); }
    QStringList &meldungen() { return anmeldung->meldungen; }

    DemoSitzung demo;
    TKatalogEditorHost catalogHost;
    std::optional<FormularErsetzen> generisch;
    std::unique_ptr<DemoAnmeldung> anmeldung;
    bool angemeldet = false;
};

// Every catalogue object of the signed-in school reads its table with its own field definitions,
// as its editor does when it opens ("Schülergruppe bearbeiten" named a column its table lacks).
TEST_F(KatalogDemo, JederKatalogLiestSeineTabelle)
{
    QStringList &messages = meldungen();
    ASSERT_TRUE(KatalogObjektNamen().contains(QStringLiteral("SchuelerListeObjekt")));
    for (const QString &name : KatalogObjektNamen()) {
        TBasisObjekt *o = KatalogObjekt(name);
        ASSERT_NE(o, nullptr) << name.toStdString();
        if (o->Tabellenname().isEmpty() || !o->Datenquelle() || !o->Datenquelle()->connection())
            continue;
        messages.clear();
        EXPECT_TRUE(o->Lese_Alle_Daten()) << name.toStdString() << ": " << o->LastMessage().toStdString();
        EXPECT_TRUE(messages.isEmpty()) << name.toStdString() << ": " << messages.join(u'|').toStdString();
    }
    // The saved student lists show in their editor.
    messages.clear();
    ModeSwitcher()->setMode(MODE_SCHUELERGROUPS_EDIT);
    QApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(KatalogObjekt(QStringLiteral("SchuelerListeObjekt"))->Datenquelle()->isActive());
}

// The catalogue navigator asks the mode's form first, as the ribbon's record actions do: an
// address deleted there takes its contacts along, and one still assigned to students stays.
TEST_F(KatalogDemo, AdresseLoeschenMitIhrenAnsprechpartnern)
{
    QString error;
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    const auto zahl = [&c](const char *sql, qint64 id) {
        return c.scalar(QString::fromLatin1(sql), {id}).toInt();
    };
    // A free address with contacts, and one that students are assigned to.
    const qint64 frei =
        c.scalar(QStringLiteral("SELECT MIN(a.ID) FROM K_AllgAdresse a WHERE NOT EXISTS (SELECT 1 FROM "
                                "Schueler_AllgAdr s WHERE s.Adresse_ID=a.ID) AND EXISTS (SELECT 1 FROM "
                                "AllgAdrAnsprechpartner p WHERE p.Adresse_ID=a.ID)"))
            .toLongLong();
    const qint64 belegt =
        c.scalar(QStringLiteral("SELECT MIN(Adresse_ID) FROM Schueler_AllgAdr WHERE Adresse_ID IS NOT NULL"))
            .toLongLong();
    ASSERT_GT(frei, 0);
    ASSERT_GT(belegt, 0);

    ModeSwitcher()->setMode(MODE_KAT_ADRESSARTALLGEM);
    QApplication::processEvents();
    db::Dataset *ds = fenster().KatalogNavigatorQuelle();
    ASSERT_NE(ds, nullptr);
    auto *loeschen = fenster().KatalogNavigator()->findChild<QToolButton *>(QStringLiteral("btnDelete"));
    ASSERT_NE(loeschen, nullptr);

    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), belegt));
    loeschen->click();
    QApplication::processEvents();
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM K_AllgAdresse WHERE ID=?", belegt), 1);

    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), frei));
    meldungen().clear();
    loeschen->click();
    QApplication::processEvents();
    EXPECT_EQ(meldungen(), QStringList{QStringLiteral("Datensatz löschen?")});
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM K_AllgAdresse WHERE ID=?", frei), 0);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM AllgAdrAnsprechpartner WHERE Adresse_ID=?", frei), 0);
}

// What the user typed into a cell that is still open goes with the navigator's post or move,
// as if the cell had been left first (saving a new row used to report the typed field missing).
TEST_F(KatalogDemo, OffeneZelleGehtMitDemSpeichern)
{
    QStringList &messages = meldungen();
    ModeSwitcher()->setMode(MODE_KAT_ORT);
    QApplication::processEvents();
    db::Dataset *ds = fenster().KatalogNavigatorQuelle();
    ASSERT_NE(ds, nullptr);
    DataGrid *grid = nullptr;
    for (DataGrid *g : fenster().findChildren<DataGrid *>())
        if (g->dataset() == ds)
            grid = g;
    ASSERT_NE(grid, nullptr);
    QWidget *nav = fenster().KatalogNavigator();
    const auto knopf = [nav](const char *name) {
        nav->findChild<QToolButton *>(QString::fromLatin1(name))->click();
        QApplication::processEvents();
    };
    // Types into the named column's cell of the current row and leaves the editor open.
    const auto tippen = [grid, ds](const char *feld, const QString &text) {
        int spalte = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->fieldForColumn(c) && grid->fieldForColumn(c)->fieldName() == QLatin1String(feld))
                spalte = c;
        ASSERT_GE(spalte, 0) << feld;
        const QModelIndex index = grid->model()->index(ds->recNo() - 1, spalte);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index));
        ASSERT_NE(editor, nullptr) << feld;
        editor->setText(text);
        editor->setModified(true); // as typing leaves it
    };
    const auto ort = [this](const QVariant &id) {
        db::Connection c;
        QString fehler;
        EXPECT_TRUE(demo.oeffnen(c, &fehler)) << fehler.toStdString();
        return c.scalar(QStringLiteral("SELECT Bezeichnung FROM K_Ort WHERE ID=?"), {id}).toString();
    };

    struct Fall
    {
        bool neu;          // a new row, else the first one
        const char *knopf; // what ends the typing
        QString name;
    };
    const Fall faelle[] = {
        {true, "btnPost", QStringLiteral("Neustadt am Rübenberg")},
        {false, "btnNext", QStringLiteral("Bergheim")},
        {false, "btnLast", QStringLiteral("Altdorf")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name.toStdString());
        messages.clear();
        knopf("btnFirst");
        QVariant id = ds->fieldByName(QStringLiteral("ID"))->value();
        if (f.neu) {
            knopf("btnInsert");
            ASSERT_EQ(ds->state(), db::DatasetState::Insert);
            ds->fieldByName(QStringLiteral("PLZ"))->setValue(QStringLiteral("34999"));
        }
        tippen("Bezeichnung", f.name);
        knopf(f.knopf);
        EXPECT_EQ(ds->state(), db::DatasetState::Browse);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        if (f.neu)
            id = ds->fieldByName(QStringLiteral("ID"))->value();
        EXPECT_EQ(ort(id), f.name);
    }
}

} // namespace

namespace {

// A field of a mode's form that still has the focus goes with the catalogue navigator's post or
// move, as leaving it would: the class editor's "Zusätzliche Bezeichnung" typed and saved with the
// bar's tick had been dropped, the field showing the stored text again.
TEST_F(KatalogDemo, GetipptesFeldDesFormularsGehtMitDemSpeichern)
{
    QStringList &messages = meldungen();
    ModeSwitcher()->setMode(MODE_KLASSE_EDIT);
    QApplication::processEvents();
    fenster().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenster()));
    db::Dataset *ds = fenster().KatalogNavigatorQuelle();
    ASSERT_NE(ds, nullptr);
    QWidget *nav = fenster().KatalogNavigator();
    const auto knopf = [nav](const char *name) {
        nav->findChild<QToolButton *>(QString::fromLatin1(name))->click();
        QApplication::processEvents();
    };
    const auto feld = [this](const char *name) -> QLineEdit * {
        for (QLineEdit *e : fenster().findChildren<QLineEdit *>(QString::fromLatin1(name)))
            if (e->isVisible())
                return e;
        return nullptr;
    };
    // Typed as the user types (umlauts as the keyboard's text), the focus left in the field.
    const auto tippen = [](QLineEdit *e, const QString &text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        e->insert(text);
        ASSERT_TRUE(e->isModified());
        QApplication::processEvents();
    };
    const auto gespeichert = [this](const QVariant &id) {
        db::Connection c;
        QString fehler;
        EXPECT_TRUE(demo.oeffnen(c, &fehler)) << fehler.toStdString();
        return c.scalar(QStringLiteral("SELECT Bezeichnung FROM Klassen WHERE ID=?"), {id}).toString();
    };

    enum class Beginn { Neu, Bearbeitet, Gezeigt }; // a new class, else the first one in edit or shown
    struct Fall
    {
        Beginn beginn;
        const char *knopf; // what ends the typing
        QString text;
    };
    const Fall faelle[] = {
        {Beginn::Neu, "btnPost", QStringLiteral("Förderklasse Größe")},
        {Beginn::Bearbeitet, "btnPost", QStringLiteral("Klasse mit Ümlaut")},
        {Beginn::Gezeigt, "btnNext", QStringLiteral("Klasse vor dem Blättern")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.text.toStdString());
        messages.clear();
        knopf("btnFirst");
        QVariant id = ds->fieldByName(QStringLiteral("ID"))->value();
        if (f.beginn == Beginn::Neu) {
            knopf("btnInsert");
            ASSERT_EQ(ds->state(), db::DatasetState::Insert);
            QLineEdit *name = feld("edKurzform");
            ASSERT_NE(name, nullptr);
            tippen(name, QStringLiteral("5z"));
            QTest::keyClick(name, Qt::Key_Tab);
        } else if (f.beginn == Beginn::Bearbeitet) {
            knopf("btnEdit");
            ASSERT_EQ(ds->state(), db::DatasetState::Edit);
        }
        QLineEdit *bezeichnung = feld("edtBezeichnung");
        ASSERT_NE(bezeichnung, nullptr);
        tippen(bezeichnung, f.text);
        ASSERT_EQ(QApplication::focusWidget(), bezeichnung);
        knopf(f.knopf);
        EXPECT_EQ(ds->state(), db::DatasetState::Browse);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        if (f.beginn == Beginn::Neu)
            id = ds->fieldByName(QStringLiteral("ID"))->value();
        EXPECT_EQ(gespeichert(id), f.text);
    }
}

// What the class editor changes shows in the student list and card of the signed-in window: the
// class data copied onto the students at once, a renamed class once the editor is left.
TEST_F(KatalogDemo, KlassendatenUndNeuerKlassennameInListeUndKarte)
{
    QStringList &messages = meldungen();
    db::Dataset *schueler = AktSchueler->Datenquelle();
    ASSERT_NE(schueler, nullptr);
    // an active student with a class in the current term
    const auto passt = [schueler] {
        return schueler->fieldByName(QStringLiteral("Status"))->asInteger() == 2 &&
               !schueler->fieldByName(QStringLiteral("Klassen_ID"))->isNull();
    };
    for (schueler->first(); !schueler->eof() && !passt();)
        schueler->next();
    ASSERT_TRUE(passt());
    const qint64 sid = schueler->fieldByName(QStringLiteral("ID"))->asLargeInt();
    const QVariant klassenId = schueler->fieldByName(QStringLiteral("Klassen_ID"))->value();
    ASSERT_EQ(AktSchueler->ID, sid);

    ModeSwitcher()->setMode(MODE_KLASSE_EDIT);
    QApplication::processEvents();
    db::Dataset *klassen = fenster().KatalogNavigatorQuelle();
    ASSERT_NE(klassen, nullptr);
    ASSERT_TRUE(klassen->locate(QStringLiteral("ID"), klassenId));
    ASSERT_TRUE(klassen->edit());
    klassen->fieldByName(QStringLiteral("PruefOrdnung"))->setValue(QStringLiteral("PO-TEST"));
    ASSERT_TRUE(klassen->post()) << klassen->lastError().toStdString();

    // "Aktuelle Angaben in Schülerdaten übernehmen" with its preset options, confirmed
    anmeldung->meldungAntwort = [](const QString &text) {
        return int(text.contains(QStringLiteral("überschrieben")) ? ui::mrYes : ui::mrNo);
    };
    anmeldung->weitere = [](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (auto *auswahl = qobject_cast<TFrm_KlassenDatenAuswahl *>(r.dialog)) {
            auswahl->done(QDialog::Accepted);
            return QVariant();
        }
        return std::nullopt;
    };
    auto *uebernehmen = fenster().findChild<QPushButton *>(QStringLiteral("btnUpdateSchuelerdaten"));
    ASSERT_NE(uebernehmen, nullptr);
    messages.clear();
    uebernehmen->click();
    QApplication::processEvents();
    ASSERT_TRUE(messages.join(u'|').contains(QStringLiteral("überschrieben")))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(AktSchueler->ID, sid);
    EXPECT_EQ(schueler->fieldByName(QStringLiteral("PruefOrdnung"))->asString(), QStringLiteral("PO-TEST"));

    // the class renamed: the list names it once the class editor is left
    ASSERT_TRUE(klassen->locate(QStringLiteral("ID"), klassenId));
    ASSERT_TRUE(klassen->edit());
    klassen->fieldByName(QStringLiteral("Klasse"))->setValue(QStringLiteral("Q9x"));
    ASSERT_TRUE(klassen->post()) << klassen->lastError().toStdString();
    ModeSwitcher()->setMode(MODE_Schueler);
    QApplication::processEvents();
    schueler = AktSchueler->Datenquelle();
    EXPECT_EQ(AktSchueler->ID, sid);
    EXPECT_EQ(schueler->fieldByName(QStringLiteral("ID"))->asLargeInt(), sid);
    EXPECT_EQ(schueler->fieldByName(QStringLiteral("Klasse"))->asString(), QStringLiteral("Q9x"));
    EXPECT_EQ(schueler->fieldByName(QStringLiteral("PruefOrdnung"))->asString(), QStringLiteral("PO-TEST"));
}

} // namespace
