// The start and the close of the signed-in main window: the Monday setting reaches the automatic
// processes, "Fehlende Abschnittsdaten anlegen" is offered only while the school's term is not
// behind today's, closing with the statistics-error list asks about the errors marked as done,
// the open page of the current-term tab comes back at the next start, and the close leaves the
// current mode first, so that an open catalogue editor saves its row or keeps the window open.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/util/registry.h"
#include "core/util/schoolfunctions.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/hauptformular_katalog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/options/optionen.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/printbuttons.h"
#include "signin/settings.h"
#include "students/schueler.h"

using namespace sessiontest;

namespace {

bool aufbauen(DemoSitzung &demo, int schuljahr, int abschnitt)
{
    QString error;
    bool skipped = false;
    ovrak::DemoOptions options;
    options.students = 40;
    options.schoolYear = schuljahr;
    options.section = abschnitt;
    if (demo.aufbauen(options, &error, &skipped))
        return true;
    if (!skipped)
        ADD_FAILURE() << error.toStdString();
    return false;
}

// The options form as the program registers it (the mode switcher's tests put a stand-in), while
// one test runs.
class EchteOptionenSeite
{
public:
    EchteOptionenSeite() : m_vorher(ModusFormularFabrik(QStringLiteral("Tfrm_TessilOptionen")))
    {
        ModusFormularRegistrieren(QStringLiteral("Tfrm_TessilOptionen"),
                                  optionen::OptionenModusFormularErzeugen);
    }
    ~EchteOptionenSeite() { ModusFormularRegistrieren(QStringLiteral("Tfrm_TessilOptionen"), m_vorher); }

private:
    const TModusFormularFabrik m_vorher;
};

// The settings form the settings mode shows, entered through the ribbon's action.
optionen::Tfrm_TessilOptionen *einstellungenOeffnen(Tfrm_Hauptformular &fenster)
{
    fenster.Aktionen()->Ausfuehren(fenster.Aktionen()->Aktion(QStringLiteral("Act_Extras_SETTINGS")));
    QApplication::processEvents();
    if (ModeSwitcher()->Mode() != MODE_SETTINGS)
        return nullptr;
    TModusFormular *seite = ModeSwitcher()->Formular(QStringLiteral("Tfrm_TessilOptionen"));
    return seite ? qobject_cast<optionen::Tfrm_TessilOptionen *>(seite->Formular()) : nullptr;
}

TEST(StartUndSchluss, MissingSectionsAreOfferedOnlyWhileTheSchoolsTermIsNotBehindToday)
{
    int jahr = 0, abschnitt = 0;
    SchoolYearOfDate(QDate::currentDate(), 2, jahr, abschnitt);
    // The school in today's term, and one a year behind.
    for (const int schuljahr : {jahr, jahr - 1}) {
        DemoSitzung demo;
        if (!aufbauen(demo, schuljahr, abschnitt))
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        db::Connection c;
        QString error;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        ASSERT_TRUE(
            c.execute(QStringLiteral("INSERT INTO Client_Konfiguration_Global (AppName, Schluessel, Wert) "
                                     "VALUES ('Tessil3000', 'MontagsProzesse', '1')")))
            << c.lastErrorText().toStdString();
        DemoAnmeldung anmeldung(demo);
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        EXPECT_TRUE(TessilSettings->FMontagsProzesse) << "the Monday setting of the school";
        QAction *anlegen =
            anmeldung.fenster().Aktionen()->Aktion(QStringLiteral("Act_Extras_AbschnittData_Create"));
        ASSERT_TRUE(anlegen);
        EXPECT_EQ(anlegen->isEnabled(), schuljahr == jahr) << "school year " << schuljahr;
    }
}

TEST(StartUndSchluss, ClosingAsksAboutDoneStatisticsErrorsAndKeepsTheTermPage)
{
    int jahr = 0, abschnitt = 0;
    SchoolYearOfDate(QDate::currentDate(), 2, jahr, abschnitt);
    DemoSitzung demo;
    if (!aufbauen(demo, jahr, abschnitt))
        GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
    const QString frage =
        QStringLiteral("Sollen jetzt die als erledigt markierten Statistik-Fehler gelöscht werden?");
    {
        DemoAnmeldung anmeldung(demo);
        anmeldung.meldungAntwort = [](const QString &) { return int(ui::mrNo); };
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        auto *pgLD = anmeldung.fenster().findChild<QTabWidget *>(QStringLiteral("pgLD"));
        ASSERT_TRUE(pgLD);
        ASSERT_GT(pgLD->count(), 2);
        EXPECT_EQ(pgLD->currentIndex(), 0);
        pgLD->setCurrentIndex(2);
        AktSchueler->setFilterTyp(ftStatistikFehler);
        // A dialog of the session reads its own value from another key of the machine's store
        // and leaves the shared key there; the program's values must still reach its own key.
        util::RegReadString(util::RegRoot::LocalMachine, QStringLiteral("Software\\Andere"), QStringLiteral("Wert"));
        anmeldung.meldungen.clear();
        anmeldung.fenster().close();
        EXPECT_TRUE(anmeldung.meldungen.contains(frage)) << anmeldung.meldungen.join(u'|').toStdString();
    }
    EXPECT_EQ(util::RegReadCurrentInteger(QStringLiteral("LernAbschnittsseite"), -1), 2);
    EXPECT_EQ(util::RegReadCurrentString(QStringLiteral("CurrentUser")), demo.login);
    // The next start opens that page; a plain close does not ask about statistics errors.
    DemoAnmeldung wieder(demo);
    ASSERT_TRUE(wieder.starten()) << wieder.meldungen.join(u'|').toStdString();
    auto *pgLD = wieder.fenster().findChild<QTabWidget *>(QStringLiteral("pgLD"));
    ASSERT_TRUE(pgLD);
    EXPECT_EQ(pgLD->currentIndex(), 2);
    wieder.meldungen.clear();
    wieder.fenster().close();
    EXPECT_FALSE(wieder.meldungen.contains(frage));
}

// A form of a mode that leaving frees: busy or refusing, as the case says; counts its closes.
class TSchliessFormular : public TModusFormular
{
public:
    explicit TSchliessFormular(const TModusKontext &) {}
    QWidget *Formular() override { return &m_w; }
    bool Beschaeftigt() const override { return beschaeftigt; }
    bool Schliessen(QString *) override
    {
        ++geschlossen;
        return !verweigert;
    }
    static inline bool beschaeftigt = false, verweigert = false;
    static inline int geschlossen = 0;

private:
    QWidget m_w;
};

// The close and any other mode change ask the form the same way; a refusal keeps mode and form.
TEST(StartUndSchluss, LeavingTheModeForTheCloseAsksItsFormOnce)
{
    const QString art = QStringLiteral("TFrm_Pellago_Export");
    const TModusFormularFabrik echt = ModusFormularFabrik(art);
    ModusFormularRegistrieren(art, [](const TModusKontext &k) {
        return std::unique_ptr<TModusFormular>(std::make_unique<TSchliessFormular>(k));
    });
    const struct
    {
        bool beschaeftigt, verweigert, beendet;
        int geschlossen;
    } faelle[] = {
        {true, false, false, 0}, // an export running: not asked, the mode stays
        {false, true, false, 1}, // a row it cannot save
        {false, false, true, 1}, // closed once, not again when leaving frees it
    };
    for (const auto &f : faelle)
        for (const TMainFormMode ziel : {MODE_UNDEFINED, MODE_Schueler, MODE_KAT_ORT}) {
            TModeSwitcher s;
            s.setMode(MODE_EXPORT_PELLAGO_KELV);
            TModusFormular *form = s.Formular(art);
            ASSERT_NE(form, nullptr);
            TSchliessFormular::beschaeftigt = f.beschaeftigt;
            TSchliessFormular::verweigert = f.verweigert;
            TSchliessFormular::geschlossen = 0;
            EXPECT_EQ(ziel == MODE_UNDEFINED ? s.ModusBeenden() : s.setMode(ziel), f.beendet);
            EXPECT_EQ(s.Mode(), f.beendet ? ziel : MODE_EXPORT_PELLAGO_KELV);
            EXPECT_EQ(TSchliessFormular::geschlossen, f.geschlossen) << f.beschaeftigt << f.verweigert;
            EXPECT_EQ(s.Formular(art), f.beendet ? nullptr : form);
            TSchliessFormular::beschaeftigt = TSchliessFormular::verweigert = false;
        }
    // The first step alone closes the form once; the change after it does not ask again.
    {
        TModeSwitcher s;
        s.setMode(MODE_EXPORT_PELLAGO_KELV);
        TSchliessFormular::geschlossen = 0;
        EXPECT_TRUE(s.ModusVerlassen(MODE_Schueler));
        EXPECT_TRUE(s.ModusVerlassen(MODE_Schueler));
        EXPECT_EQ(s.Mode(), MODE_EXPORT_PELLAGO_KELV);
        EXPECT_TRUE(s.setMode(MODE_Schueler));
        EXPECT_EQ(TSchliessFormular::geschlossen, 1);
        EXPECT_EQ(s.Formular(art), nullptr);
    }
    ModusFormularRegistrieren(art, echt);
}

TEST(StartUndSchluss, ClosingLeavesTheModeFirstAndStaysWhileTheEditorCannotSaveItsRow)
{
    int jahr = 0, abschnitt = 0;
    SchoolYearOfDate(QDate::currentDate(), 2, jahr, abschnitt);
    DemoSitzung demo;
    if (!aufbauen(demo, jahr, abschnitt))
        GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
    const QString neu = QStringLiteral("Neustadt am Probelauf");
    {
        DemoAnmeldung anmeldung(demo);
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        ModeSwitcher()->setMode(MODE_KAT_ORT);
        QApplication::processEvents();
        db::Dataset *orte = ObjektFuerModus(MODE_KAT_ORT)->Datenquelle();
        ASSERT_TRUE(orte && orte->isActive());
        // A district code longer than its column: the row cannot be saved, the window stays.
        ASSERT_TRUE(orte->edit());
        orte->fieldByName(QStringLiteral("Kreis"))->setValue(QStringLiteral("ZUVIELE"));
        anmeldung.meldungen.clear();
        EXPECT_FALSE(fenster.close());
        EXPECT_TRUE(fenster.isVisible());
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_KAT_ORT);
        EXPECT_FALSE(anmeldung.meldungen.isEmpty()) << "the editor says why";
        ASSERT_TRUE(orte->cancel());
        // A row it can save is saved before the settings and the connection go.
        ASSERT_TRUE(orte->edit());
        orte->fieldByName(QStringLiteral("Bezeichnung"))->setValue(neu);
        EXPECT_TRUE(fenster.close());
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_UNDEFINED);
    }
    db::Connection c;
    QString error;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(c.select(QStringLiteral("SELECT ID FROM K_Ort WHERE Bezeichnung = ?"), rs, {neu}));
    EXPECT_EQ(rs.rows.size(), 1);
}

TEST(StartUndSchluss, LeavingTheSettingsPageChecksTheSchoolYearAgainAndShowsTheQuickAccess)
{
    int jahr = 0, abschnitt = 0;
    SchoolYearOfDate(QDate::currentDate(), 2, jahr, abschnitt);
    DemoSitzung demo;
    if (!aufbauen(demo, jahr - 1, abschnitt))
        GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
    const EchteOptionenSeite optionenSeite;
    // The report module's printer, so that the quick-access window can exist.
    mainwindow::SchnellzugriffRegistrieren([](const QString &) {});
    struct Aufraeumen
    {
        ~Aufraeumen()
        {
            PrintButtonsFreigeben();
            mainwindow::SchnellzugriffRegistrieren({});
        }
    } aufraeumen;
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    // The demo school allows quick access: the user closes its window, then renames a button.
    ASSERT_TRUE(TessilSettings->FReportQuickAccess.Allow);
    ASSERT_NE(PrintButtons(), nullptr);
    PrintButtons()->hide();
    const QString neu = QStringLiteral("Klassenliste (neu)");
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    QList<QLabel *> bilder;
    for (const char *name : {"imgSchuljahrKontrolle", "imgSchuljahrKontrolleS2"}) {
        bilder << fenster.findChild<QLabel *>(QLatin1String(name));
        ASSERT_NE(bilder.last(), nullptr) << name;
        EXPECT_TRUE(bilder.last()->isVisibleTo(&fenster)) << name << ": the school's year lies behind";
    }
    // Leaving the settings page checks again with what it took over.
    for (const bool warnen : {false, true}) {
        fenster.Aktionen()->Ausfuehren(fenster.Aktionen()->Aktion(QStringLiteral("Act_Extras_SETTINGS")));
        QApplication::processEvents();
        ASSERT_EQ(ModeSwitcher()->Mode(), MODE_SETTINGS);
        TModusFormular *seite = ModeSwitcher()->Formular(QStringLiteral("Tfrm_TessilOptionen"));
        auto *optionen = seite ? qobject_cast<optionen::Tfrm_TessilOptionen *>(seite->Formular()) : nullptr;
        ASSERT_NE(optionen, nullptr);
        optionen->chbxSchuljahrWarnen->setChecked(warnen);
        if (warnen)
            optionen->edtQACaption[0]->setText(neu);
        ModeSwitcher()->setMode(MODE_Schueler);
        QApplication::processEvents();
        for (QLabel *bild : bilder)
            EXPECT_EQ(bild->isVisibleTo(&fenster), warnen) << bild->objectName().toStdString();
    }
    ASSERT_NE(PrintButtons(), nullptr);
    EXPECT_TRUE(PrintButtons()->isVisible());
    QStringList knoepfe;
    for (const QPushButton *k : PrintButtons()->findChildren<QPushButton *>())
        knoepfe << k->text();
    EXPECT_TRUE(knoepfe.contains(neu)) << knoepfe.join(u'|').toStdString();
}

TEST(StartUndSchluss, SettingsOfThePageActAfterLeavingItAndAWrongNumberIsNamedOnce)
{
    DemoSitzung demo;
    if (!aufbauen(demo, 2025, 2))
        GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
    const EchteOptionenSeite optionenSeite;
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    mainwindow::TSchuelerKartei *kartei = fenster.Kartei();
    ASSERT_NE(kartei, nullptr);
    auto *foto = kartei->findChild<QWidget *>(QStringLiteral("grbxSchuelerFoto"));
    ASSERT_NE(foto, nullptr);

    // Each switch both ways: the card and the data modules follow without a new sign-in.
    for (const bool an : {true, false}) {
        optionen::Tfrm_TessilOptionen *optionen = einstellungenOeffnen(fenster);
        ASSERT_NE(optionen, nullptr);
        optionen->chbxAutoIndividual->setChecked(an);
        optionen->chbxGeburtsort->setChecked(an);
        optionen->chbxStaatAdjektiv->setChecked(an);
        optionen->chbxFoto->setChecked(!an);
        optionen->chbxDokVerwaltung->setChecked(an);
        ModeSwitcher()->setMode(MODE_Schueler);
        QApplication::processEvents();
        EXPECT_EQ(SchoolSettings().GeburtsortUebernehmen, an);
        EXPECT_EQ(SchoolSettings().StaatAdjektiv, an);
        EXPECT_EQ(kartei->Umgebung().AutoIndividual, an);
        EXPECT_EQ(kartei->Umgebung().DokumentenVerwaltung, an);
        EXPECT_EQ(foto->isVisibleTo(kartei), !an) << "photo box";

        // Another page, another student: with the switch on the card goes back to the individual page.
        kartei->Kartei->setCurrentWidget(kartei->Seite(QStringLiteral("tsErzieher")));
        QApplication::processEvents();
        ASSERT_TRUE(DM1->qrySchueler->next());
        QApplication::processEvents();
        EXPECT_EQ(kartei->Kartei->currentWidget() == kartei->Seite(QStringLiteral("tsIndivIDual")), an);
    }

    // A number that is no number is named once, although leaving also closes the form.
    optionen::Tfrm_TessilOptionen *optionen = einstellungenOeffnen(fenster);
    ASSERT_NE(optionen, nullptr);
    ASSERT_TRUE(optionen->GlobaleSeitenSichtbar());
    const int pixel = TessilSettings->FMaxPixelFoto;
    optionen->edtMaxPixel->setText(QStringLiteral("abc"));
    anmeldung.meldungen.clear();
    ModeSwitcher()->setMode(MODE_Schueler);
    QApplication::processEvents();
    ASSERT_EQ(anmeldung.meldungen.size(), 1) << anmeldung.meldungen.join(u'|').toStdString();
    EXPECT_TRUE(anmeldung.meldungen.first().contains(
        QStringLiteral("\"abc\" ist bei \"Fotos skalieren auf (Pixel)\"")))
        << anmeldung.meldungen.first().toStdString();
    EXPECT_EQ(TessilSettings->FMaxPixelFoto, pixel);
}

} // namespace
