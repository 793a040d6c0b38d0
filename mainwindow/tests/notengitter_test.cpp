// The grade grid of the current term: colours, the partial-grade panel's mode, and its writes
// (marked subjects deleted, subject absence, course take-over) on a real SQLite file and the
// MariaDB test server, through the card page as the office uses it.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <algorithm>
#include <memory>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/registry.h"
#include "mainwindow/card/notengitter.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "students/dm2.h"
#include "students/leistungszeilenregel.h"
#include "students/schueler.h"
#include "students/schuelerleistung.h"
#include "students/tests/schuelertestsupport.h"
#include "ui/datagrid.h"
#include "ui/tests/screenshottesting.h"

using namespace mainwindow;

namespace {

TEST(NotenGitter, ZellFarben)
{
    struct Fall
    {
        const char *was, *feld, *note;
        int hochrechnung;
        const char *warnung;
        bool warndatum;
        qint64 farbe;
        QColor schrift, hintergrund;
        bool fett, kursiv, unterstrichen;
    };
    const QColor rot(0xFF, 0, 0), gruen(0, 0x80, 0), keine;
    // Between "4" and "4-" the grade turns red and bold, and the field name matches in either
    // case. A Hochrechnung of 2 takes the red away and underlines, -1 gives gray italic. A warning
    // and a subject colour touch only their own columns, as the last row shows with both set.
    const Fall faelle[] = {
        {"4- red and bold", "NotenKrz", "4-", 0, "-", false, 0, rot, keine, true, false, false},
        {"6 red", "notenkrz", "6", 0, "-", false, 0, rot, keine, true, false, false},
        {"4 plain", "NotenKrz", "4", 0, "-", false, 0, keine, keine, false, false, false},
        {"4- of a projection not red", "NotenKrz", "4-", 2, "-", false, 0, keine, keine, false, false, true},
        {"own projection gray italic", "Punkte", "5", -1, "-", false, 0, Qt::gray, keine, false, true, false},
        {"warning without date red", "Warnung", "", 0, "+", false, 0, keine, rot, false, false, false},
        {"warning with date green", "Warnung", "", 0, "+", true, 0, keine, gruen, false, false, false},
        {"no warning", "Warnung", "", 0, "-", false, 0, keine, keine, false, false, false},
        // stored as blue, green, red bytes: 0x0000FF is red
        {"subject colour", "Fach_ID", "", 0, "-", false, 0x0000FF, keine, rot, false, false, false},
        {"no subject colour", "FachKrz", "", 0, "-", false, 0, keine, keine, false, false, false},
        {"other column untouched", "Wochenstunden", "5", 0, "+", false, 0xFF, keine, keine, false, false,
         false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const TNotenZellStil s =
            NotenZellStil(QString::fromLatin1(f.feld), QString::fromLatin1(f.note), f.hochrechnung,
                          QString::fromLatin1(f.warnung), f.warndatum, f.farbe);
        EXPECT_EQ(s.Schrift, f.schrift);
        EXPECT_EQ(s.Hintergrund, f.hintergrund);
        EXPECT_EQ(s.Fett, f.fett);
        EXPECT_EQ(s.Kursiv, f.kursiv);
        EXPECT_EQ(s.Unterstrichen, f.unterstrichen);
    }
}

TEST(NotenGitter, TeilleistungenModusUndTexte)
{
    struct Fall
    {
        bool darf, ohneLehrer, admin;
        int tlModus;
        TTLModus modus;
    };
    // A row without teachers is read-only even for the administrator, so ohneLehrer outranks
    // admin. A tlModus of 0 limits a permitted user to Vorbereitete, but not the administrator,
    // who gets Voll with the same 0.
    const Fall faelle[] = {
        {true, true, false, 1, TTLModus::NurLesen}, // class teacher, but the row has no teachers
        {true, true, true, 1, TTLModus::NurLesen},       {false, false, false, 1, TTLModus::NurLesen},
        {true, false, false, 0, TTLModus::Vorbereitete}, {true, false, false, 1, TTLModus::Voll},
        {true, false, true, 0, TTLModus::Voll},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(TeilleistungenModus(f.darf, f.ohneLehrer, f.admin, f.tlModus), f.modus);
    EXPECT_EQ(TeilleistungenModusText(TTLModus::NurLesen), QStringLiteral("Bearbeitung nicht möglich"));
    // The first argument, 12, leads the list; the 0 is left out and the second 12 from the list is
    // dropped.
    EXPECT_EQ(TeilleistungsLehrer(12, 0, {5, 12, 7}), (QList<qint64>{12, 5, 7}));
    EXPECT_EQ(MarkierteFaecherIDsText({3, 7}), QStringLiteral("-3-7-"));
    EXPECT_EQ(MarkierteFaecherIDsText({}), QString());
    // The first argument decides: 2 gives no text, 1 gives "-1", and 0 gives the second argument
    // as text.
    EXPECT_EQ(KursJahrgangText(2, 4), QString());
    EXPECT_EQ(KursJahrgangText(1, 4), QStringLiteral("-1"));
    EXPECT_EQ(KursJahrgangText(0, 4), QStringLiteral("4"));
}

// Holds the card with Anna's grades on a test database. Two fields decide what the user may do:
// umgebung for the card, which takes effect through Einrichten, and benutzer for the rule on the
// single grade row, which a test may change at any time.
class NotenGitterTest : public schuelertest::SchuelerTest
{
protected:
    void SetUp() override
    {
        util::RegDone();
        // setPath reaches only QSettings objects created later, so it comes before the base
        // set-up; INI settings of the user scope then lie in regDir and not in the profile of
        // whoever runs the test.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, regDir.path());
        SchuelerTest::SetUp();
        // An ASSERT or a skip in the base class leaves only its own SetUp, so the state is asked
        // here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, "
             "Schuljahresabschnitts_ID) "
             "VALUES (1, '123456', 'GY', 2, 1)");
        exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sortierung) VALUES "
             "(1, 'D', 'Deutsch', 1), (2, 'M', 'Mathematik', 2)");
        exec("INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname) VALUES (12, 'ABC', 'Abel', 'Carla'), "
             "(99, 'XYZ', 'Xaver', 'Yvonne')");
        exec("INSERT INTO K_Einzelleistungen (ID, Bezeichnung, Sortierung) VALUES (1, 'Klausur', 1)");
        // Anna (section 10, class 5b): German with teacher 12 in course 7, maths without any teacher.
        exec("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, Fachlehrer_ID, "
             "Kurs_ID, "
             "Hochrechnung, Warnung, Sortierung, SchulNr) VALUES (100, 10, 1, '4-', 12, 7, 0, '+', 1, "
             "'111111'), "
             "(101, 10, 2, '2', NULL, NULL, 0, '-', 2, NULL)");
        exec("INSERT INTO SchuelerEinzelleistungen (ID, Leistung_ID, Art_ID, NotenKrz) VALUES (500, 100, 1, "
             "'3')");
        // Anna and Ben share course 7; the deletion test tells by Ben's row whether only Anna's
        // membership goes.
        exec("INSERT INTO Kurs_Schueler (Kurs_ID, Schueler_ID) VALUES (7, 1), (7, 2)");
        ASSERT_TRUE(dm->qrySchule->open()) << dm->qrySchule->lastError().toStdString();
        delete EigeneSchuleObj;
        EigeneSchuleObj = new TEigeneSchule(dm->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("Tester");
        ASSERT_TRUE(DM2->qryEigeneSchule_Faecher->open());
        umgebung.Darf = [](int recht) { return recht == 11 || recht == 21; };
        karte = std::make_unique<TSchuelerKartei>();
        karte->resize(1000, 640);
        karte->Einrichten(umgebung);
        karte->show();
        // the page's grade grid among its contents (the page also holds command buttons)
        for (TKarteiSeitenInhalt *i : karte->Inhalte(QStringLiteral("tsLD_Faecher")))
            if (!seite)
                seite = qobject_cast<TNotenGitterSeite *>(i);
        // The tests use seite without a check of their own, so the set-up stops here when the page
        // holds no grade grid.
        ASSERT_NE(seite, nullptr);
        // The lambda returns the current benutzer at each call, so a test changes the user by
        // writing to the field. It holds this, which is why TearDown takes the rule out again.
        LeistungsZeilenRegelInstallieren([this] { return benutzer; });
        benutzer.Rechte.Angemeldet = true;
        fehlzeitDialog = StartDialogHolen(QStringLiteral("TFrmFachFehlStunden"));
    }
    void TearDown() override
    {
        LeistungsZeilenRegelInstallieren({});
        TSchuelerLeistung::setLeistungsRecht({});
        // the program's own dialog comes back for the tests after this one
        if (fehlzeitDialog)
            StartDialogRegistrieren(QStringLiteral("TFrmFachFehlStunden"), fehlzeitDialog);
        else
            StartDialogEntfernen(QStringLiteral("TFrmFachFehlStunden"));
        // The card shows the pupil objects and the data sets, so it goes before they are freed
        // below.
        karte.reset();
        util::RegDone();
        SchuelerObjekteFreigeben();
        delete EigeneSchuleObj;
        // The next SetUp deletes this pointer before it builds a new object, so it must not keep
        // the old address.
        EigeneSchuleObj = nullptr;
        SchuelerTest::TearDown();
    }

    // Anna's grades for the administrator, on the grade row 101.
    void annaAlsAdmin()
    {
        // Two places hold the administrator, umgebung for the card and benutzer for the row rule,
        // and both are set. zeile comes last so that the rights are worked out with both in place.
        umgebung.IsAdmin = [] { return true; };
        karte->Einrichten(umgebung);
        // the card's set-up put the program's user back into the row rule
        LeistungsZeilenRegelInstallieren([this] { return benutzer; });
        annaZeigen();
        benutzer.Rechte.IstAdmin = true;
        zeile(101);
    }
    // Anna on the current-term page with her grades loaded.
    void annaZeigen()
    {
        // Pupil first, then page and details, then SchuelerNameZeigen, after which the two grade
        // rows must be loaded. A failed ASSERT in this helper ends only the helper, not the
        // calling test.
        listeAuf(1);
        karte->Kartei->setCurrentWidget(karte->Seite(QStringLiteral("tsAktHJ")));
        AktSchueler->setSichtbareDetails({sdAbschnitt, sdLeistung});
        karte->SchuelerNameZeigen();
        ASSERT_TRUE(DM2->qrySchuelerLeistungen->isActive());
        ASSERT_EQ(DM2->qrySchuelerLeistungen->recordCount(), 2);
        QApplication::processEvents();
    }
    void zeile(qint64 id)
    {
        ASSERT_TRUE(DM2->qrySchuelerLeistungen->locate(QStringLiteral("ID"), id));
        // Works out the rights for the row just reached. A test that changes benutzer calls zeile
        // again, even for the same row, before it looks at Rechte() or the read-only flags.
        seite->LeistungsDatenAnpassen();
    }
    void markieren(const QList<int> &zeilen)
    {
        // Takes grid positions, not IDs: 0 is row 100 and 1 is row 101. Whole rows are selected
        // because selectedRows() leaves out rows with only some cells selected. The selection
        // model's current index stays where it is.
        seite->grdAktHj->clearSelection();
        for (int z : zeilen)
            seite->grdAktHj->selectionModel()->select(seite->grdAktHj->model()->index(z, 0),
                                                      QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
    }

    QTemporaryDir regDir;
    TKarteiUmgebung umgebung;
    std::unique_ptr<TSchuelerKartei> karte;
    TNotenGitterSeite *seite = nullptr;
    TLeistungsBenutzer benutzer;
    TStartDialog fehlzeitDialog;
};

TEST_P(NotenGitterTest, DasGitterErsetztDenPlatzhalterUndFolgtDerZeilenregel)
{
    annaZeigen();
    // The card's own pointer and the single widget of that name show that the grid has taken the
    // placeholder's place and does not stand beside it.
    EXPECT_EQ(karte->grdAktHj, seite->grdAktHj);
    EXPECT_EQ(karte->findChildren<QWidget *>(QStringLiteral("grdAktHj")).size(), 1);
    // A subject teacher on his own row: grades, not the structure.
    benutzer.Lehrer_ID = 12;
    zeile(100);
    EXPECT_TRUE(seite->Rechte().Noten);
    EXPECT_FALSE(seite->Rechte().Struktur);
    // The rights reach the data set as well: on row 100, whose teacher is 12, the subject is
    // locked and the grade is open.
    EXPECT_TRUE(DM2->qrySchuelerLeistungen->fieldByName(QStringLiteral("Fach_ID"))->isReadOnly());
    EXPECT_FALSE(DM2->qrySchuelerLeistungen->fieldByName(QStringLiteral("NotenKrz"))->isReadOnly());
    zeile(101);
    EXPECT_FALSE(seite->Rechte().Noten);
    EXPECT_TRUE(DM2->qrySchuelerLeistungen->fieldByName(QStringLiteral("NotenKrz"))->isReadOnly());
    seite->grdAktHj->clearSelection();
    EXPECT_EQ(seite->MarkierteFaecherIDs(), QString());
    markieren({0, 1});
    // These are the Fach_IDs 1 and 2 of the marked rows, not the row IDs 100 and 101. Building the
    // text also clears the marks, as the empty selection shows.
    EXPECT_EQ(seite->MarkierteFaecherIDs(), QStringLiteral("-1-2-"));
    EXPECT_TRUE(seite->grdAktHj->selectionModel()->selectedRows().isEmpty());
}

TEST_P(NotenGitterTest, MarkierteFaecherLoeschenNurMitStrukturrechtUndOhneSperre)
{
    annaZeigen();
    // The answer is yes from the start, so where the counts stay the same it is the rule and not
    // the question that stopped the deletion.
    antworten[QStringLiteral("Ausgewählte Fächer löschen?")] = ui::mrYes;
    // Counts grade rows, partial grades and course memberships in this order; the set-up leaves 2,
    // 1 and 2.
    auto zaehlen = [this] {
        return QList<int>{anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")),
                          anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")),
                          anzahl(QStringLiteral("select count(*) from Kurs_Schueler"))};
    };
    // The subject teacher may grade his row but not delete it.
    benutzer.Lehrer_ID = 12;
    markieren({0});
    seite->MarkierteFaecherLoeschenAusfuehren();
    EXPECT_EQ(zaehlen(), (QList<int>{2, 1, 2}));
    // The class teacher with right 22 under the class's lock.
    benutzer.Lehrer_ID = 0;
    benutzer.Rechte.Rechte = {22};
    benutzer.Rechte.KlassenlehrerVon = {2};
    // Only the table changes, here and when the lock is lifted, and Anna is not loaded again, so
    // the deletion has to look the lock up itself.
    exec("UPDATE Klassen SET NotenGesperrt='+' WHERE ID=2");
    markieren({0});
    seite->MarkierteFaecherLoeschenAusfuehren();
    EXPECT_EQ(zaehlen(), (QList<int>{2, 1, 2}));
    EXPECT_TRUE(
        gefragt.contains(QStringLiteral("Die Noteneingabe ist gesperrt, es werden keine Fächer gelöscht.")));
    // Without the lock: the row, its partial grade and Anna's membership of its course go; Ben's stays.
    exec("UPDATE Klassen SET NotenGesperrt='-' WHERE ID=2");
    markieren({0});
    seite->MarkierteFaecherLoeschenAusfuehren();
    EXPECT_EQ(zaehlen(), (QList<int>{1, 0, 1}));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurs_Schueler where Schueler_ID=2")), 1);
    EXPECT_EQ(DM2->qrySchuelerLeistungen->recordCount(), 1);
}

// The subject navigator: the administrator adds a subject row and deletes one after the question
// (with its partial grade and course membership); several marked rows go as the marked delete;
// without the term's edit right the navigator is off and its delete does nothing.
TEST_P(NotenGitterTest, SubjectNavigatorAddsAndDeletesRowsAsTheTermAllows)
{
    exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sortierung) VALUES (3, 'E', "
         "'Englisch', 3)");
    annaAlsAdmin();
    ASSERT_TRUE(seite->navFachAktHJ->isEnabled());
    // Limited to section 10 and to pupil 1, so Ben's membership is not in the count and the start
    // is 2, 1, 1.
    const auto zaehlen = [this] {
        return QList<int>{
            anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=10")),
            anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")),
            anzahl(QStringLiteral("select count(*) from Kurs_Schueler where Schueler_ID=1"))};
    };
    seite->actFachEinfuegen->trigger();
    ASSERT_EQ(DM2->qrySchuelerLeistungen->state(), db::DatasetState::Insert);
    DM2->qrySchuelerLeistungen->fieldByName(QStringLiteral("Fach_ID"))->setValue(3);
    ASSERT_TRUE(seite->actFachSpeichern->isEnabled());
    seite->actFachSpeichern->trigger();
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=10 and "
                                    "Fach_ID=3")),
              1);
    EXPECT_EQ(zaehlen(), (QList<int>{3, 1, 1}));

    struct Fall
    {
        int antwort;
        QList<int> danach;
    };
    // No comes first because both passes locate row 100 and yes deletes it.
    for (const Fall &f : {Fall{ui::mrNo, {3, 1, 1}}, Fall{ui::mrYes, {2, 0, 0}}}) {
        antworten[QStringLiteral("Datensatz löschen?")] = f.antwort;
        zeile(100);
        // Without marks the action deletes the current row and asks "Datensatz löschen?"; with
        // marks, as further down, it becomes the marked delete with its own question.
        seite->grdAktHj->clearSelection();
        seite->actFachLoeschen->trigger();
        EXPECT_EQ(zaehlen(), f.danach) << f.antwort;
    }
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Datensatz löschen?")));
    antworten[QStringLiteral("Ausgewählte Fächer löschen?")] = ui::mrYes;
    markieren({0, 1});
    seite->actFachLoeschen->trigger();
    EXPECT_EQ(zaehlen(), (QList<int>{0, 0, 0}));

    // a user who may not change the term: nothing to click, nothing deleted when reached
    exec("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Sortierung) VALUES (102, 10, 1, 1)");
    umgebung.IsAdmin = [] { return false; };
    benutzer.Rechte.IstAdmin = false;
    // The changed umgebung needs Einrichten, and Anna is shown again below so that row 102,
    // written straight to the table, gets into the data set.
    karte->Einrichten(umgebung);
    LeistungsZeilenRegelInstallieren([this] { return benutzer; });
    listeAuf(1);
    karte->SchuelerNameZeigen();
    QApplication::processEvents();
    ASSERT_TRUE(DM2->qrySchuelerLeistungen->locate(QStringLiteral("ID"), 102));
    seite->LeistungsDatenAnpassen();
    EXPECT_FALSE(seite->navFachAktHJ->isEnabled());
    antworten[QStringLiteral("Datensatz löschen?")] = ui::mrYes;
    // Called directly, past the disabled navigator: both methods refuse on their own, and the one
    // row left shows that nothing was deleted or added.
    EXPECT_FALSE(seite->FachLoeschen());
    EXPECT_FALSE(seite->FachEinfuegen());
    EXPECT_EQ(zaehlen().first(), 1);
}

// A subject row saved without its subject: the question for the missing entry is the only message,
// whichever the answer; "Ja" leaves the row to be completed, "Nein" drops it.
TEST_P(NotenGitterTest, SubjectSavedWithoutItsSubjectOnlyAsks)
{
    annaAlsAdmin();
    const int vorher =
        anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=10"));
    for (const auto &f : schuelertest::kAngabenFehlenFaelle) {
        SCOPED_TRACE(f.name);
        // After a case that keeps the unfinished row the data set is still in insert state; the
        // row is dropped so that the next case begins with a new one.
        if (DM2->qrySchuelerLeistungen->state() != db::DatasetState::Browse)
            DM2->qrySchuelerLeistungen->cancel();
        seite->actFachEinfuegen->trigger();
        ASSERT_EQ(DM2->qrySchuelerLeistungen->state(), db::DatasetState::Insert);
        angabenFehlenAntworten(f.antwort);
        // False for either answer, since nothing was saved; the answers differ in the state the
        // data set is left in.
        EXPECT_FALSE(seite->FachSpeichern());
        nurAngabenFehlenGefragt();
        EXPECT_EQ(DM2->qrySchuelerLeistungen->state(), f.danach);
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=10")),
                  vorher);
    }
}

// "Zuweisungen durchführen" only where the user may change the term's subjects: the administrator
// opens the window, a user without the term's edit right gets a message and no window.
TEST_P(NotenGitterTest, AssignmentsOnlyWhereTheTermsSubjectsMayChange)
{
    const TStartDialog alt = StartDialogHolen(QStringLiteral("TFrm_Zuweisungen"));
    int geoeffnet = 0;
    StartDialogRegistrieren(QStringLiteral("TFrm_Zuweisungen"), [&geoeffnet](const QVariantMap &) {
        ++geoeffnet;
        return true;
    });
    // Runs after a failed ASSERT too, and before geoeffnet goes, which the counting handler refers
    // to. An empty alt means that nobody was registered, so the name is removed instead.
    auto zurueck = qScopeGuard([alt] {
        if (alt)
            StartDialogRegistrieren(QStringLiteral("TFrm_Zuweisungen"), alt);
        else
            StartDialogEntfernen(QStringLiteral("TFrm_Zuweisungen"));
    });
    for (const bool admin : {true, false}) {
        umgebung.IsAdmin = [admin] { return admin; };
        karte->Einrichten(umgebung);
        LeistungsZeilenRegelInstallieren([this] { return benutzer; });
        annaZeigen();
        auto *aktion = karte->findChild<QAction *>(QStringLiteral("Act_LD_ZuweisungenMachen"));
        ASSERT_TRUE(aktion);
        EXPECT_EQ(aktion->isEnabled(), admin);
        gefragt.clear();
        const int vorher = geoeffnet;
        // reached even when disabled (a shortcut, a menu): the rule holds where it runs
        QMetaObject::invokeMethod(aktion, [aktion] { emit aktion->triggered(); });
        // trigger() does nothing on a disabled action, which is why the signal itself is emitted
        // above; events queued by it run here, before the count is read.
        QApplication::processEvents();
        EXPECT_EQ(geoeffnet - vorher, admin ? 1 : 0) << admin;
        EXPECT_EQ(gefragt.contains(QStringLiteral("Sie dürfen die Leistungsdaten dieses Schülers nicht ändern.")),
                  !admin);
    }
}

TEST_P(NotenGitterTest, FachFehlzeitAbbruchSchreibtNichts)
{
    annaZeigen();
    benutzer.Rechte.IstAdmin = true;
    zeile(100);
    QVariantMap antwort{{QStringLiteral("VonStd"), 0},
                        {QStringLiteral("BisStd"), 3},
                        {QStringLiteral("FehlStd"), 2},
                        {QStringLiteral("Datum"), QDate(2026, 9, 14)},
                        {QStringLiteral("Entschuldigt"), QStringLiteral("+")}};
    // One handler plays both outcomes: annehmen is taken by reference, so the first call is a
    // cancel and the second, after it is set, an OK.
    bool annehmen = false;
    QString titel;
    StartDialogRegistrieren(QStringLiteral("TFrmFachFehlStunden"), [&](const QVariantMap &args) {
        titel = args.value(QStringLiteral("Caption")).toString();
        // The caller passes the address of its result map in the arguments under Ergebnis. The
        // handler fills it only when it accepts, and the return value tells the caller which it
        // was.
        if (annehmen)
            *args.value(QStringLiteral("Ergebnis")).value<QVariantMap *>() = antwort;
        return annehmen;
    });
    seite->FachFehlzeitEingeben();
    EXPECT_EQ(titel, QStringLiteral("Fachbezogene Fehlstunden für Muster, Anna"));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerFehlstunden")), 0);
    annehmen = true;
    seite->FachFehlzeitEingeben();
    ASSERT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerFehlstunden")), 1);
    // lesson 0 is stored as NULL
    EXPECT_TRUE(wert(QStringLiteral("select VonStd from SchuelerFehlstunden")).isNull());
    EXPECT_EQ(wert(QStringLiteral("select BisStd from SchuelerFehlstunden")).toInt(), 3);
    // Not part of the dialog's answer: subject and section come from grade row 100, the current
    // row.
    EXPECT_EQ(wert(QStringLiteral("select Fach_ID from SchuelerFehlstunden")).toInt(), 1);
    EXPECT_EQ(wert(QStringLiteral("select Abschnitt_ID from SchuelerFehlstunden")).toInt(), 10);
}

TEST_P(NotenGitterTest, TeilleistungenOhneLehrkraefteNurLesbar)
{
    annaZeigen();
    exec("UPDATE Klassen SET NotenGesperrt='-'");
    struct Fall
    {
        const char *was;
        qint64 zeile;
        QSet<int> rechte;
        bool gesperrt;
        bool nurLesen;
    };
    // Each later case changes one thing against the first: the row, the right or the lock. One
    // such change is enough to make the panel read-only.
    const Fall faelle[] = {
        {"class teacher, row with a teacher", 100, {22}, false, false},
        {"class teacher, row without any teacher", 101, {22}, false, true},
        {"class teacher without 22", 100, {}, false, true},
        {"class teacher under the lock", 100, {22}, true, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        benutzer.Rechte.Rechte = f.rechte;
        benutzer.Rechte.KlassenlehrerVon = {2};
        exec(QStringLiteral("UPDATE Klassen SET NotenGesperrt='%1'").arg(f.gesperrt ? "+" : "-"));
        zeile(f.zeile);
        seite->TeilleistungenAnzeigen();
        EXPECT_EQ(seite->TeilleistungenNurLesen(), f.nurLesen);
        db::Query *tl = DM2->qryTLzuLeistung;
        // Partial grade 500 belongs to row 100; row 101 has none, so the edit check below is left
        // out for it.
        EXPECT_EQ(tl->recordCount(), f.zeile == 100 ? 1 : 0);
        // The data set refuses what the panel does not offer.
        if (f.zeile == 100) {
            EXPECT_EQ(tl->edit(), !f.nurLesen);
            // Leaves the edit state again, so that the panel can be hidden and the next case
            // starts from a browsing data set.
            tl->cancel();
        }
        EXPECT_EQ(seite->lblTLModus->text() == QStringLiteral("Bearbeitung nicht möglich"), f.nurLesen);
        EXPECT_TRUE(seite->TeilleistungenVerbergen());
    }
}

TEST_P(NotenGitterTest, KursuebernahmeBehaeltLeereSchulnummer)
{
    annaZeigen();
    benutzer.Rechte.IstAdmin = true;
    zeile(100);
    db::Dataset *d = DM2->qrySchuelerLeistungen;
    struct Fall
    {
        QVariant schulnr;
        const char *erwartet;
    };
    // Both cases write to the same row, so their order counts: an empty number keeps the 111111
    // from the set-up, then 222222 replaces it. The other way round the empty case would find
    // 222222.
    const Fall faelle[] = {{QVariant(), "111111"}, {QStringLiteral("222222"), "222222"}};
    for (const Fall &f : faelle) {
        ASSERT_TRUE(d->edit());
        TKursDaten k;
        k.Fach_ID = 2;
        k.Lehrer_ID = 99;
        k.WochenStd = 3;
        k.Schulnr = f.schulnr;
        KursUebernehmen(*d, k, QString());
        EXPECT_TRUE(d->post()) << d->lastError().toStdString();
        EXPECT_EQ(wert(QStringLiteral("select SchulNr from SchuelerLeistungsdaten where ID=100")).toString(),
                  QString::fromLatin1(f.erwartet));
        // Teacher 99 in place of 12 shows that the take-over did write, so an unchanged school
        // number is not the result of a call that did nothing.
        EXPECT_EQ(
            wert(QStringLiteral("select Fachlehrer_ID from SchuelerLeistungsdaten where ID=100")).toInt(),
            99);
    }
}

TEST_P(NotenGitterTest, NotenPunkteUmschaltungNurListenwerte)
{
    // Both catalogues are filled before Anna is shown, so the grid's lists have values. The same
    // grades stand in both: "4-" goes with "04".
    ASSERT_TRUE(rest::DM_REST->mtblNoten->loadRows(
        {{"gut", 3, "2", "N", "11"}, {"ausreichend minus", 10, "4-", "N", "04"}}));
    ASSERT_TRUE(rest::DM_REST->mtblPunkte->loadRows(
        {{3, "2", "P", "11", "gut", 11, "11"}, {10, "4-", "P", "04", "ausreichend minus", 4, "04"}}));
    annaZeigen();
    benutzer.Rechte.IstAdmin = true;
    zeile(100);
    auto *m = seite->grdAktHj->datasetModel();
    const int spalte = m->columnForField(QStringLiteral("NotenKrz"));
    ASSERT_GE(spalte, 0);
    struct Fall
    {
        bool punkte;
        const char *titel, *gezeigt;
    };
    // The stored value is the grade text in both modes; only the shown text switches, so "4-"
    // appears as "04" in points.
    const Fall faelle[] = {{true, "Punkte", "04"}, {false, "Note", "4-"}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.titel);
        (f.punkte ? seite->rbPunkte : seite->rbNoten)->setChecked(true);
        EXPECT_EQ(seite->grdAktHj->model()->headerData(spalte, Qt::Horizontal).toString(),
                  QString::fromLatin1(f.titel));
        const DataGrid::ValueList liste = seite->grdAktHj->valueList(spalte);
        auto treffer =
            std::find_if(liste.begin(), liste.end(), [](const auto &p) { return p.first == "4-"; });
        ASSERT_NE(treffer, liste.end());
        EXPECT_EQ(treffer->second, QString::fromLatin1(f.gezeigt));
        // only catalogue values: a grade outside the list is refused
        EXPECT_FALSE(seite->grdAktHj->acceptsValue(spalte, QStringLiteral("7")));
        EXPECT_TRUE(seite->grdAktHj->acceptsValue(spalte, QStringLiteral("2")));
    }
}

TEST_P(NotenGitterTest, GradeListFollowsTheCatalogueOrder)
{
    // the table is kept in order of the grade text, as the server catalogue fills it
    ASSERT_TRUE(rest::DM_REST->mtblNoten->loadRows(
        {{"gut plus", 4, "2+", "N", "12"}, {"gut", 5, "2", "N", "11"}, {"gut minus", 6, "2-", "N", "10"}}));
    // Sorted as text the table runs "2", "2+", "2-", so a list that copied the table's order would
    // fail. The second values 4, 5 and 6 rise in the order expected below.
    rest::DM_REST->mtblNoten->setSortOrder(QStringLiteral("kuerzel"));
    annaZeigen();
    benutzer.Rechte.IstAdmin = true;
    zeile(100);
    // A radio button reports only a change, so switching to points and back makes the grid build
    // its grade list anew from the catalogue loaded above.
    seite->rbPunkte->setChecked(true);
    seite->rbNoten->setChecked(true);
    const int spalte = seite->grdAktHj->datasetModel()->columnForField(QStringLiteral("NotenKrz"));
    QStringList folge;
    for (const auto &[krz, gezeigt] : seite->grdAktHj->valueList(spalte))
        folge << krz;
    EXPECT_EQ(folge.join(u' '), QStringLiteral("2+ 2 2-"));
}

TEST_P(NotenGitterTest, Screenshots)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    if (GetParam() != dm1test::Kind::SQLite)
        GTEST_SKIP() << "one picture per level is enough";
    ASSERT_TRUE(rest::DM_REST->mtblNoten->loadRows(
        {{"gut", 3, "2", "N", "11"}, {"ausreichend minus", 10, "4-", "N", "04"}}));
    ASSERT_TRUE(rest::DM_REST->mtblPunkte->loadRows(
        {{3, "2", "P", "11", "gut", 11, "11"}, {10, "4-", "P", "04", "ausreichend minus", 4, "04"}}));
    annaZeigen();
    benutzer.Rechte.IstAdmin = true;
    zeile(100);
    seite->TeilleistungenAnzeigen();
    karte->setWindowTitle(QStringLiteral("Leistungsdaten (Sekundarstufe I)"));
    uitest::shootWindow(karte.get(), QStringLiteral("notengitter_sek1"));
    // The upper school enters points.
    seite->rbPunkte->setChecked(true);
    // Row 100 is gone through again after the switch to points, so the second picture shows the
    // page adjusted to the new mode.
    zeile(100);
    karte->setWindowTitle(QStringLiteral("Leistungsdaten (Oberstufe, Punkte)"));
    uitest::shootWindow(karte.get(), QStringLiteral("notengitter_oberstufe"));
}

// Registers each TEST_P above once for SQLite and once for MariaDB; the two plain TESTs at the top
// need no database and run once.
INSTANTIATE_TEST_SUITE_P(Kinds, NotenGitterTest,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);

} // namespace
