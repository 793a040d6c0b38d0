// The personal-data and current-term fields of the card after the program's own sign-in on the demo
// school: pick lists show the student's values, commands test their rights where they run.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QToolBar>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/datamodule/katalogregistry.h"
#include "core/db/field.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/abschnittwechsel.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "mainwindow/card/allgadrbefehle.h"
#include "mainwindow/card/bemerkungenseite.h"
#include "mainwindow/card/fehlzeitenseite.h"
#include "mainwindow/card/personaldatenzusatz.h"
#include "mainwindow/card/referenzniveauliste.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/vorherigeschulen.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/loginwindow.h"
#include "students/abschnittsanzeige.h"
#include "students/schueler.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace sessiontest;

namespace {

// Fixture that signs the real main window in on a freshly built demo school and gives the tests
// its card. SetUp clears process-wide dialog registrations and one catalogue hook, builds the
// database, then starts the window; TearDown undoes this in an order that matters. Tests reach the
// program through child widgets found by object name, through the shared DM1->qrySchueler cursor
// that decides which student the card shows, and through the connection c, which reads back what
// was really stored.
class KartenfelderDemo : public ::testing::Test
{
protected:
    // Runs before each test. The database has to be filled before SitzungStarten, because the
    // window reads it during sign-in, and the modal answerer has to be in place before that too,
    // since the login dialog is answered by it.
    void SetUp() override
    {
        // The program's class chooser, address search, address line and address editor step aside
        // for the test's own.
        suchenVorher = mainwindow::StartDialogHolen(QString::fromLatin1(mainwindow::DlgAdresseSuchen));
        // Each handler is fetched before it is removed, so TearDown can register it again. The
        // registry outlives the fixture, so a handler lost here would be missing for later tests
        // in the same process.
        mainwindow::StartDialogEntfernen(QString::fromLatin1(mainwindow::DlgAdresseSuchen));
        klassenVorher = mainwindow::StartDialogHolen(QString::fromLatin1(mainwindow::DlgKlassenAuswahl));
        mainwindow::StartDialogEntfernen(QString::fromLatin1(mainwindow::DlgKlassenAuswahl));
        zeileVorher = mainwindow::StartDialogHolen(QString::fromLatin1(mainwindow::DlgWeitereAdressAngabe));
        mainwindow::StartDialogEntfernen(QString::fromLatin1(mainwindow::DlgWeitereAdressAngabe));
        editorVorher = KatalogHooks().allgAdressenBearbeiten;
        KatalogHooks().allgAdressenBearbeiten = nullptr;
        QString error;
        ovrak::DemoOptions options;
        options.students = 200;
        DEMO_AUFBAUEN(demo, options);
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        // the level texts of the tick-box competences (the test's own, over the demo's)
        ASSERT_TRUE(c.execute(QStringLiteral("delete from K_Ankreuzdaten")));
        // The five texts carry two special cases for the legend test: the first begins with '#',
        // and the fifth is filled although the legend ends at the fourth level.
        ASSERT_TRUE(
            c.execute(QStringLiteral("insert into K_Ankreuzdaten (ID, TextStufe1, TextStufe2, TextStufe3, "
                                     "TextStufe4, TextStufe5) values (1, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("#sicher"), QStringLiteral("überwiegend"), QStringLiteral("teilweise"),
                       QStringLiteral("kaum"), QStringLiteral("nicht")}))
            << c.lastErrorText().toStdString();
        // Answers modal dialogs without a user. A message box has its text recorded in meldungen
        // and returns the current antwort, a login window is filled with the demo account and
        // accepted, and other dialogs are rejected so that an unexpected one cannot block the run.
        // The lambda captures the fixture, so TearDown must clear it.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                meldungen << m->Msg();
                return antwort;
            }
            if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
                loginWindow->setBenutzer(demo.login);
                loginWindow->setKennwort(demo.password);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        ui::installDialogHandlers();
        mainwindow::installServerClientFactory();
        fenster = std::make_unique<Tfrm_Hauptformular>();
        // Auto start is switched off because the test calls SitzungStarten and FensterEinrichten
        // itself further down, where each result can be asserted. If sign-in fails, the recorded
        // message texts become the failure output.
        fenster->setAutoStart(false);
        createDmProvider();
        fenster->resize(1280, 800);
        fenster->show();
        ASSERT_TRUE(fenster->SitzungStarten()) << meldungen.join(u'|').toStdString();
        ASSERT_TRUE(fenster->FensterEinrichten());
        QApplication::processEvents();
        kartei = fenster->findChild<QTabWidget *>(QStringLiteral("Kartei"));
        ASSERT_TRUE(kartei);
    }
    // GoogleTest calls this even when an ASSERT in SetUp returned early, so it copes with a window
    // that was never made and with handlers that were never saved.
    void TearDown() override
    {
        // The tests' own handlers go first, whether or not the program had one to put back. They
        // capture the fixture or locals of a test body, which are gone by the next test. Where
        // nothing was registered before, the entry simply stays empty.
        mainwindow::StartDialogEntfernen(QString::fromLatin1(mainwindow::DlgKlassenAuswahl));
        mainwindow::StartDialogEntfernen(QString::fromLatin1(mainwindow::DlgAdresseSuchen));
        mainwindow::StartDialogEntfernen(QString::fromLatin1(mainwindow::DlgWeitereAdressAngabe));
        if (suchenVorher)
            mainwindow::StartDialogRegistrieren(QString::fromLatin1(mainwindow::DlgAdresseSuchen),
                                                suchenVorher);
        if (klassenVorher)
            mainwindow::StartDialogRegistrieren(QString::fromLatin1(mainwindow::DlgKlassenAuswahl),
                                                klassenVorher);
        if (zeileVorher)
            mainwindow::StartDialogRegistrieren(QString::fromLatin1(mainwindow::DlgWeitereAdressAngabe),
                                                zeileVorher);
        KatalogHooks().allgAdressenBearbeiten = editorVorher;
        // The window goes before the data provider, because its grids and fields work on the data
        // module's queries.
        fenster.reset();
        // The next test's sign-in makes its own provider on its own school.
        destroyDmProvider();
        ui::removeDialogHandlers();
        ui::setModalAnswerer({});
    }
    // Switches the card to the page with this object name and lets pending events run, so that the
    // page has reacted to being shown before the test looks at its widgets.
    void oeffne(const char *seite)
    {
        kartei->setCurrentWidget(kartei->findChild<QWidget *>(QString::fromLatin1(seite)));
        QApplication::processEvents();
    }

    // Moves the list to a student with a row of the current term and opens the current-term page;
    // the student's ID.
    qint64 schuelerMitAktuellemAbschnitt()
    {
        // Walks the shared student list itself and not a copy, so the cursor stays on the student
        // found and the card follows it. A student counts only with exactly one row of the current
        // term that has WechselNr 0. If none fits, the result is 0 and the list is left at its
        // end, so callers assert a value above 0 first.
        const int aktSJA = EigeneSchuleObj->AktAbschnittID();
        db::Query *liste = DM1->qrySchueler;
        for (liste->first(); !liste->eof(); liste->next()) {
            const qint64 id = liste->fieldByName(QStringLiteral("ID"))->asLargeInt();
            if (c.scalar(
                     QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? "
                                    "and Schuljahresabschnitts_ID=? and WechselNr=0"),
                     {id, aktSJA})
                    .toInt() == 1) {
                QApplication::processEvents();
                oeffne("tsAktHJ");
                return id;
            }
        }
        return 0;
    }
    // Counts the student's rows of the current term whatever their WechselNr, so a move within the
    // term shows up as one more row.
    int abschnittZeilen(qint64 id)
    {
        return c
            .scalar(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                   "Schuljahresabschnitts_ID=?"),
                    {id, EigeneSchuleObj->AktAbschnittID()})
            .toInt();
    }
    // The class chooser of a later module: records its arguments and answers with a class.
    void klassenwahlRegistrieren(qint64 klasse)
    {
        // The answer travels back through the arguments: "Ergebnis" holds a pointer to a result
        // map, and the handler writes Klassen_ID into it when the caller supplied one. Each call
        // appends to klassenwahlArgs, so the size of that list tells how often the chooser was
        // opened.
        mainwindow::StartDialogRegistrieren(
            QString::fromLatin1(mainwindow::DlgKlassenAuswahl), [this, klasse](const QVariantMap &args) {
                klassenwahlArgs << args;
                auto e = args.value(QStringLiteral("Ergebnis")).value<mainwindow::TDialogErgebnis>();
                if (e)
                    (*e)[QStringLiteral("Klassen_ID")] = klasse;
                return true;
            });
    }
    // Replaces the rights of the signed-in user without signing in again. It copies the card's
    // present environment, changes only the three rights callbacks and sets the card up anew.
    // Being class teacher is answered with no, so that it cannot grant what the listed numbers
    // leave out. Pages already shown may need Zeigen() afterwards to bring their widgets up to
    // date.
    void rechteSetzen(bool admin, QSet<int> rechte)
    {
        mainwindow::TKarteiUmgebung u = fenster->Kartei()->Umgebung();
        u.IsAdmin = [admin] { return admin; };
        u.Darf = [rechte](int r) { return rechte.contains(r); };
        u.IstKlassenlehrer = [](qint64) { return false; };
        fenster->Kartei()->Einrichten(u);
    }

    DemoSitzung demo;
    db::Connection c;
    // Arguments of each opening of the test's class chooser, in order; empty means that it was
    // never asked.
    QList<QVariantMap> klassenwahlArgs;
    mainwindow::ProgramModules modules;
    std::unique_ptr<Tfrm_Hauptformular> fenster;
    // Not owned: a child of fenster, so it must not be used once TearDown has reset the window.
    QTabWidget *kartei = nullptr;
    // Texts of the message boxes shown so far. They pile up from sign-in on, so a test clears the
    // list just before the step whose messages it compares.
    QStringList meldungen;
    mainwindow::TStartDialog suchenVorher, klassenVorher, zeileVorher;
    decltype(TKatalogHooks::allgAdressenBearbeiten) editorVorher;
    // Button that the next message boxes return. Tests change it to mrYes or mrNo before a command
    // that asks for confirmation.
    QVariant antwort = int(ui::mrOk);
};

// Checks the stored value and the pick list against each other: the current student has Status 2
// in the dataset, and the combo box must show "Aktiv" as text while carrying 2 as its data. The
// text alone would not prove that the right key is behind it.
TEST_F(KartenfelderDemo, StatusPickListShowsTheStudentsStatus)
{
    oeffne("tsIndivIDual");
    auto *status = fenster->findChild<QComboBox *>(QStringLiteral("lcbxStatus"));
    ASSERT_TRUE(status);
    db::Query *q = DM1->qrySchueler;
    ASSERT_FALSE(q->isEmpty());
    EXPECT_EQ(q->fieldByName(QStringLiteral("Status"))->asInteger(), 2);
    EXPECT_GE(status->count(), 5);
    EXPECT_EQ(status->currentText(), QStringLiteral("Aktiv"));
    EXPECT_EQ(status->currentData().toInt(), 2);
}

// Takes one student through three stages: no chooser registered, chooser present but right 23
// missing, and right 23 granted. The row count of the current term is the measure: unchanged after
// the refusals, one more after the withdrawal, two more after the jump.
TEST_F(KartenfelderDemo, WithdrawalAndJumpTestTheTermPageAndMoveIntoTheChosenClass)
{
    const qint64 id = schuelerMitAktuellemAbschnitt();
    ASSERT_GT(id, 0);
    auto *zusatz = fenster->findChild<mainwindow::TAbschnittZusatz *>();
    auto *felder = fenster->findChild<mainwindow::TAktAbschnittFelder *>();
    ASSERT_TRUE(zusatz && felder);
    // without the class chooser the commands stay hidden
    zusatz->Zeigen();
    EXPECT_TRUE(zusatz->btNruecktrittAktHJSISII->isHidden());
    // The lowest class ID of the current term serves as the chooser's answer, which makes the
    // choice repeatable and guarantees a class that belongs to the same term as the student's row.
    const qint64 klasse =
        c.scalar(QStringLiteral("select min(ID) from Klassen where Schuljahresabschnitts_ID=?"),
                 {EigeneSchuleObj->AktAbschnittID()})
            .toLongLong();
    ASSERT_GT(klasse, 0);
    klassenwahlRegistrieren(klasse);
    const int vorher = abschnittZeilen(id);

    // a user who may not edit the term: refused in the handler, the chooser never opens
    rechteSetzen(false, {11, 12});
    zusatz->Zeigen();
    QApplication::processEvents(); // the tool bar lays its widgets out
    // offered in the term's tool bar (in view or, on a narrow page, in its overflow menu)
    auto *leiste = fenster->findChild<QToolBar *>(QStringLiteral("tbAbschnittBefehle"));
    ASSERT_TRUE(leiste);
    QAction *imMenue = nullptr;
    // The button is looked up through its tool bar action, because a tool bar that is too narrow
    // hides the widget and moves it to the overflow menu. The action's own visibility does not
    // depend on that layout.
    for (QAction *a : leiste->actions())
        if (leiste->widgetForAction(a) == zusatz->btNruecktrittAktHJSISII)
            imMenue = a;
    ASSERT_TRUE(imMenue);
    EXPECT_TRUE(imMenue->isVisible());
    EXPECT_FALSE(zusatz->btNruecktrittAktHJSISII->isEnabled());
    meldungen.clear();
    // Called directly although the button is disabled: the handler has to test the right by
    // itself, since a disabled button only stops the mouse and keyboard.
    EXPECT_FALSE(zusatz->RuecktrittImLaufendenSchuljahr());
    EXPECT_EQ(meldungen, QStringList{abschnittsanzeige::kRuecktrittNichtErlaubt});
    felder->SprungNachOben();
    EXPECT_TRUE(klassenwahlArgs.isEmpty());
    EXPECT_EQ(abschnittZeilen(id), vorher);

    // right 23: the withdrawal asks for the class without the tick boxes and moves the student
    rechteSetzen(false, {11, 12, 23});
    zusatz->Zeigen();
    EXPECT_TRUE(zusatz->btNruecktrittAktHJSISII->isEnabled());
    meldungen.clear();
    EXPECT_TRUE(zusatz->RuecktrittImLaufendenSchuljahr());
    ASSERT_EQ(klassenwahlArgs.size(), 1);
    EXPECT_EQ(klassenwahlArgs[0].value(QStringLiteral("Titel")).toString(),
              abschnittsanzeige::kRuecktrittTitel);
    EXPECT_FALSE(klassenwahlArgs[0].value(QStringLiteral("MitCheckboxen")).toBool());
    EXPECT_EQ(meldungen, QStringList{abschnittsanzeige::kRuecktrittAusgefuehrt});
    EXPECT_EQ(abschnittZeilen(id), vorher + 1);
    // Sorted by WechselNr downwards, so that the value read is the class of the row with the
    // highest number in this term.
    EXPECT_EQ(
        c.scalar(QStringLiteral("select Klassen_ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                "Schuljahresabschnitts_ID=? order by WechselNr desc"),
                 {id, EigeneSchuleObj->AktAbschnittID()})
            .toLongLong(),
        klasse);

    // the jump takes the chosen class from the chooser's answer as well
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
    QApplication::processEvents();
    oeffne("tsAktHJ");
    felder->SprungNachOben();
    EXPECT_EQ(klassenwahlArgs.size(), 2);
    EXPECT_EQ(abschnittZeilen(id), vorher + 2);
}

TEST_F(KartenfelderDemo, CompetenceLegendFromTheLevelTexts)
{
    ASSERT_GT(schuelerMitAktuellemAbschnitt(), 0);
    auto *label = fenster->findChild<QLabel *>(QStringLiteral("lblKompStufen"));
    ASSERT_TRUE(label);
    // From the five texts stored in SetUp the label takes four: "#sicher" appears as "sicher"
    // without its '#', and "nicht" from level 5 is left out.
    EXPECT_EQ(label->text(), QStringLiteral("1: sicher, 2: überwiegend, 3: teilweise, 4: kaum"));
}

// Follows one link from insertion to deletion. Each command is first called without the right it
// needs and then with it, and the number of link rows in the database decides whether it took
// effect, not only its return value.
TEST_F(KartenfelderDemo, GeneralAddressLinksThroughTheSearchWithRightsAndTheAddressEditor)
{
    db::Query *liste = DM1->qrySchueler;
    const qint64 id = liste->fieldByName(QStringLiteral("ID"))->asLargeInt();
    // Starts from a student with no links and one known address, 9901. These statements bypass the
    // window, so the list has to be refreshed and set on the student again before the page is
    // opened.
    ASSERT_TRUE(c.execute(QStringLiteral("delete from Schueler_AllgAdr where Schueler_ID=?"), {id}));
    ASSERT_TRUE(c.execute(QStringLiteral("insert into K_AllgAdresse (ID, AllgAdrName1) values (9901, ?)"),
                          {QStringLiteral("Autohaus Probe")}))
        << c.lastErrorText().toStdString();
    liste->refresh();
    ASSERT_TRUE(liste->locate(QStringLiteral("ID"), id));
    QApplication::processEvents();
    oeffne("tsWeitereAdressen");
    auto *befehle = fenster->findChild<mainwindow::TAllgAdrBefehle *>();
    ASSERT_TRUE(befehle);
    const auto links = [&] {
        return c
            .scalar(QStringLiteral(
                        "select count(*) from Schueler_AllgAdr where Schueler_ID=? and Adresse_ID=9901"),
                    {id})
            .toInt();
    };
    // an empty list: nothing to edit
    meldungen.clear();
    EXPECT_FALSE(befehle->AdressdatenBearbeiten());
    EXPECT_EQ(meldungen, QStringList{mainwindow::kKeineAdresse});
    // the buttons follow the links as a navigator's do: nothing to delete, save or cancel yet
    EXPECT_FALSE(befehle->actLoeschen->isEnabled());
    EXPECT_FALSE(befehle->actSpeichern->isEnabled());
    EXPECT_FALSE(befehle->actAbbrechen->isEnabled());

    befehle->Zeigen();
    EXPECT_FALSE(befehle->actEinfuegen->isVisible()); // no address search yet
    int suchen = 0;
    mainwindow::StartDialogRegistrieren(
        QString::fromLatin1(mainwindow::DlgAdresseSuchen), [&suchen](const QVariantMap &args) {
            ++suchen;
            if (auto e = args.value(QStringLiteral("Ergebnis")).value<mainwindow::TDialogErgebnis>())
                (*e)[QStringLiteral("Adresse_ID")] = 9901;
            return true;
        });
    // Zeigen() has to run again after the search is registered, because it decides whether the
    // insert action is visible.
    befehle->Zeigen();
    EXPECT_TRUE(befehle->actEinfuegen->isVisible());

    // without right 12 the search never opens
    rechteSetzen(false, {11, 13});
    EXPECT_FALSE(befehle->AdresseEinfuegen());
    // A count of 0 shows that the refusal comes before the search opens, so the user does not pick
    // an address in vain.
    EXPECT_EQ(suchen, 0);
    EXPECT_EQ(links(), 0);
    rechteSetzen(false, {11, 12});
    EXPECT_TRUE(befehle->AdresseEinfuegen());
    EXPECT_EQ(suchen, 1);
    EXPECT_EQ(links(), 1);
    // The new link can be deleted at once but leaves nothing to save: links() has just found it in
    // the database.
    EXPECT_TRUE(befehle->actLoeschen->isEnabled());
    EXPECT_FALSE(befehle->actSpeichern->isEnabled());

    // the editor opens on the linked address
    qint64 bearbeitet = 0;
    // The hook is global and the lambda refers to a local variable; TearDown puts the earlier
    // editor back before another test can call it.
    KatalogHooks().allgAdressenBearbeiten = [&bearbeitet](TBasisObjekt &, int, qint64 adresse,
                                                          const QString &) {
        bearbeitet = adresse;
        return QString();
    };
    EXPECT_TRUE(befehle->AdressdatenBearbeiten());
    EXPECT_EQ(bearbeitet, 9901);

    // deleting needs right 13 too and asks first
    antwort = int(ui::mrYes);
    // The confirmation would be answered with yes here, so the refusal can only come from the
    // missing right 13. Then right 13 is granted and the answer is no, and only with both right
    // and yes does the link go.
    EXPECT_FALSE(befehle->AdresseLoeschen());
    EXPECT_EQ(links(), 1);
    rechteSetzen(false, {11, 12, 13});
    antwort = int(ui::mrNo);
    EXPECT_FALSE(befehle->AdresseLoeschen());
    EXPECT_EQ(links(), 1);
    antwort = int(ui::mrYes);
    EXPECT_TRUE(befehle->AdresseLoeschen());
    EXPECT_EQ(links(), 0);
}

// Covers two commands that store differently. The address addition is written to the database by
// the command itself, while the promotion reset only changes the student's record in the list and
// leaves saving or cancelling to the user.
TEST_F(KartenfelderDemo, AddressAdditionThroughItsDialogAndPromotionReset)
{
    db::Query *liste = DM1->qrySchueler;
    const qint64 id = liste->fieldByName(QStringLiteral("ID"))->asLargeInt();
    ASSERT_TRUE(c.execute(
        QStringLiteral("update Schueler set HausNrZusatz=NULL, LSVersetzung='03' where ID=?"), {id}));
    liste->refresh();
    ASSERT_TRUE(liste->locate(QStringLiteral("ID"), id));
    oeffne("tsIndivIDual");
    auto *zusatz = fenster->findChild<mainwindow::TPersonaldatenZusatz *>();
    auto *letzteSchule = fenster->findChild<mainwindow::TLetzteSchuleInhalt *>();
    ASSERT_TRUE(zusatz && zusatz->btnAdrZusatz && zusatz->btnBerufHinzu && letzteSchule &&
                letzteSchule->pumVersetzung);
    // the program's own dialog is taken out for the test and put back
    const QString adrDialog = QString::fromLatin1(mainwindow::DlgWeitereAdressAngabe);
    const mainwindow::TStartDialog adrProgramm = mainwindow::StartDialogHolen(adrDialog);
    mainwindow::StartDialogEntfernen(adrDialog);
    // A scope guard and not plain code at the end, because a failing ASSERT returns from the test
    // body early and the registration must be put back then as well.
    auto adrZurueck = qScopeGuard([&] {
        mainwindow::StartDialogEntfernen(adrDialog);
        if (adrProgramm)
            mainwindow::StartDialogRegistrieren(adrDialog, adrProgramm);
    });
    zusatz->Zeigen();
    EXPECT_TRUE(zusatz->btnAdrZusatz->isHidden()); // no dialog yet
    EXPECT_TRUE(zusatz->btnBerufHinzu->isEnabled());

    QVariantMap gefragt;
    mainwindow::StartDialogRegistrieren(
        QString::fromLatin1(mainwindow::DlgWeitereAdressAngabe), [&gefragt](const QVariantMap &args) {
            gefragt = args;
            if (auto e = args.value(QStringLiteral("Ergebnis")).value<mainwindow::TDialogErgebnis>())
                (*e)[QStringLiteral("Text")] = QStringLiteral("Hinterhaus");
            return true;
        });
    zusatz->Zeigen();
    EXPECT_FALSE(zusatz->btnAdrZusatz->isHidden());
    // Reads from the database and not from the list's record, so a value that is merely being
    // edited does not count as stored.
    const auto gespeichert = [&] {
        return c.scalar(QStringLiteral("select HausNrZusatz from Schueler where ID=?"), {id}).toString();
    };
    // without right 12 the dialog's answer changes nothing
    rechteSetzen(false, {11});
    EXPECT_FALSE(zusatz->AdressZusatzBearbeiten());
    EXPECT_EQ(gespeichert(), QString());
    EXPECT_FALSE(letzteSchule->VersetzungZuruecksetzen());
    EXPECT_EQ(liste->fieldByName(QStringLiteral("LSVersetzung"))->asString(), QStringLiteral("03"));
    rechteSetzen(false, {11, 12});
    EXPECT_TRUE(zusatz->AdressZusatzBearbeiten());
    EXPECT_EQ(gefragt.value(QStringLiteral("Caption")).toString(),
              liste->fieldByName(QStringLiteral("NachVorname"))->asString());
    EXPECT_EQ(gespeichert(), QStringLiteral("Hinterhaus"));
    // Browse state shows that the command finished its own edit and left no half-open record
    // behind.
    EXPECT_EQ(liste->state(), db::DatasetState::Browse);

    EXPECT_TRUE(letzteSchule->VersetzungZuruecksetzen());
    EXPECT_TRUE(liste->fieldByName(QStringLiteral("LSVersetzung"))->isNull());
    // Cancelling drops the emptied field, and the database still holds '03', which proves that the
    // reset had not been posted.
    liste->cancel();
    EXPECT_EQ(c.scalar(QStringLiteral("select LSVersetzung from Schueler where ID=?"), {id}).toString(),
              QStringLiteral("03"));
}

TEST_F(KartenfelderDemo, AbsencesOfTheTermWithSumsAndReadOnlyWithoutTheTermRight)
{
    const qint64 id = schuelerMitAktuellemAbschnitt();
    ASSERT_GT(id, 0);
    const qint64 abschnitt =
        c.scalar(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? "
                                "and Schuljahresabschnitts_ID=? and WechselNr=0"),
                 {id, EigeneSchuleObj->AktAbschnittID()})
            .toLongLong();
    // Clears the demo's own absences of this term first, because the sums below count exactly the
    // two rows inserted next: 3 hours marked '+' and 2 marked '-' give 5 hours in total, of which
    // 2 are unexcused.
    ASSERT_TRUE(
        c.execute(QStringLiteral("delete from SchuelerFehlstunden where Abschnitt_ID=?"), {abschnitt}));
    ASSERT_TRUE(
        c.execute(QStringLiteral("insert into SchuelerFehlstunden (ID, Abschnitt_ID, FehlStd, Entschuldigt) "
                                 "values (99001, ?, 3, '+'), (99002, ?, 2, '-')"),
                  {abschnitt, abschnitt}))
        << c.lastErrorText().toStdString();
    auto *pgLD = fenster->findChild<QTabWidget *>(QStringLiteral("pgLD"));
    ASSERT_TRUE(pgLD);
    QWidget *tab = pgLD->findChild<QWidget *>(QStringLiteral("tsLD_Fehlzeiten"));
    ASSERT_TRUE(tab);
    EXPECT_EQ(pgLD->tabText(pgLD->indexOf(tab)), QStringLiteral("Fehlzeiten"));
    pgLD->setCurrentWidget(tab);
    QApplication::processEvents();
    auto *seite = fenster->findChild<mainwindow::TFehlzeitenSeite *>();
    ASSERT_TRUE(seite);
    ASSERT_TRUE(seite->grdFehlStunden->dataset());
    EXPECT_EQ(seite->grdFehlStunden->dataset()->recordCount(), 2);
    EXPECT_EQ(seite->lblFehlStdSumme->text(), QStringLiteral("Summe: 5 Stunden, davon unentschuldigt: 2"));
    EXPECT_FALSE(seite->grdFehlStunden->isReadOnly());
    rechteSetzen(false, {11, 12});
    // The grid was editable under the sign-in's own rights. With 11 and 12 but not 23 it must turn
    // read-only, and Zeigen() applies the changed rights to it.
    seite->Zeigen();
    EXPECT_TRUE(seite->grdFehlStunden->isReadOnly());
    pgLD->setCurrentIndex(0);
}

TEST_F(KartenfelderDemo, TermPageFitsASmallScreenAndItsBarGivesTheGradesRoom)
{
    // what a 1366x768 screen leaves the window
    fenster->resize(1230, 690);
    ASSERT_GT(schuelerMitAktuellemAbschnitt(), 0);
    QWidget *seite = kartei->currentWidget();
    auto *splt = seite->findChild<QSplitter *>(QStringLiteral("spltAktHjHorz"));
    auto *grid = seite->findChild<QWidget *>(QStringLiteral("grdAktHj"));
    auto *leiste = seite->findChild<QToolBar *>(QStringLiteral("tbAbschnittBefehle"));
    auto *kopieren = seite->findChild<QWidget *>(QStringLiteral("btnFaecherKopieren"));
    ASSERT_TRUE(splt && grid && leiste && kopieren);
    // isVisible() alone is not enough, since a widget can be visible and still be cut off. Its
    // rectangle is therefore mapped into the page's coordinates and must lie completely inside the
    // page.
    const auto ganzZuSehen = [seite](QWidget *w) {
        return w->isVisible() &&
               seite->rect().contains(QRect(w->mapTo(seite, QPoint(0, 0)), w->size()));
    };
    // the commands under the grid and the term's commands are in view, and the grid shows rows
    EXPECT_TRUE(ganzZuSehen(kopieren));
    EXPECT_TRUE(ganzZuSehen(leiste));
    auto *tabelle = qobject_cast<QTableView *>(grid);
    ASSERT_TRUE(tabelle);
    EXPECT_GE(tabelle->viewport()->height(), 4 * tabelle->verticalHeader()->defaultSectionSize());
    // the user drags the bar up: the grid gains what the fields give, and keeps it when the
    // window changes its size
    const int vorher = grid->height();
    // Handle 1 lies between the first and the second pane; Qt keeps handle 0 hidden. The target is
    // 40 pixels below the splitter's top edge, converted to the handle's own coordinates because
    // mouse events carry positions relative to their receiver.
    QSplitterHandle *griff = splt->handle(1);
    const QPoint von = griff->rect().center();
    const QPoint nach = griff->mapFromGlobal(splt->mapToGlobal(QPoint(von.x(), 40)));
    const auto maus = [griff](QEvent::Type art, QPoint bei, Qt::MouseButtons gedrueckt) {
        // A move event names no button as its cause but reports the left one as held, while press
        // and release name the left button; the release is sent with none held. This is how Qt
        // describes a real drag.
        QMouseEvent e(art, bei, griff->mapToGlobal(bei),
                      art == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, gedrueckt, Qt::NoModifier);
        QApplication::sendEvent(griff, &e);
    };
    maus(QEvent::MouseButtonPress, von, Qt::LeftButton);
    maus(QEvent::MouseMove, nach, Qt::LeftButton);
    maus(QEvent::MouseButtonRelease, nach, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_GT(grid->height(), vorher + 100);
    EXPECT_TRUE(ganzZuSehen(leiste));
    EXPECT_TRUE(ganzZuSehen(kopieren));
    const int oben = splt->sizes().value(0);
    fenster->resize(1230, 740);
    QApplication::processEvents();
    // The window grew by 50 pixels in height, from 690 to 740, yet the upper pane keeps its size,
    // so the extra height goes to the grid's side.
    EXPECT_EQ(splt->sizes().value(0), oben);
    fenster->resize(1280, 800);
}

TEST_F(KartenfelderDemo, ReferenceLevelsOfTheRowsLanguageAndNoneWithoutLanguage)
{
    // Picks a student with an 'E' row in the language sequence and Status 2, the value the status
    // pick list shows as "Aktiv".
    const qint64 id =
        c.scalar(QStringLiteral("select min(S.ID) from Schueler S join SchuelerSprachenfolge F on "
                                "F.Schueler_ID=S.ID where S.Status=2 and F.Sprache='E'"))
            .toLongLong();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
    QApplication::processEvents();
    oeffne("tsLaufbahnInfo");
    auto *liste = fenster->findChild<mainwindow::TReferenzniveauListe *>();
    auto *grid = fenster->findChild<DataGrid *>(QStringLiteral("grdSprachfolge"));
    ASSERT_TRUE(liste && grid && grid->dataset());
    db::Dataset *d = grid->dataset();
    ASSERT_TRUE(d->locate(QStringLiteral("Sprache"), QStringLiteral("E")));
    int spalteNiveau = -1, spalteSprache = -1;
    // Finds both columns by field name, so the test does not depend on the order of the grid's
    // columns.
    for (int i = 0; i < grid->model()->columnCount(); ++i) {
        if (ui::columnFieldName(grid, i) == QLatin1String("Referenzniveau"))
            spalteNiveau = i;
        if (ui::columnFieldName(grid, i) == QLatin1String("Sprache"))
            spalteSprache = i;
    }
    ASSERT_GE(spalteNiveau, 0);
    ASSERT_GE(spalteSprache, 0);
    // Reads the keys of the level column's pick list at the moment of the call. The list changes
    // with the current cell, so the same helper gives different results before and after the cell
    // moves.
    const auto schluessel = [&] {
        QStringList k;
        for (const auto &[wert, text] : grid->valueList(spalteNiveau))
            k << wert;
        return k;
    };
    // the language's own levels: the server's, no certificates of old languages
    grid->setCurrentIndex(grid->model()->index(d->recNo() - 1, spalteNiveau));
    EXPECT_TRUE(schluessel().contains(QStringLiteral("B1")));
    EXPECT_FALSE(schluessel().contains(QStringLiteral("L")));
    // elsewhere all levels, the Latinum among them at this school
    grid->setCurrentIndex(grid->model()->index(d->recNo() - 1, spalteSprache));
    EXPECT_TRUE(schluessel().contains(QStringLiteral("L")));
    // a row without language: the list does not open
    grid->setCurrentIndex(grid->model()->index(d->recNo() - 1, spalteNiveau));
    ASSERT_TRUE(d->edit());
    // The language is emptied only in the edit buffer; cancel() at the end discards it, so the row
    // in the database keeps its language.
    d->fieldByName(QStringLiteral("Sprache"))->setValue(QVariant());
    meldungen.clear();
    EXPECT_FALSE(liste->ListeSetzen(true));
    EXPECT_EQ(meldungen, QStringList{mainwindow::kSpracheWaehlen});
    d->cancel();
}

TEST_F(KartenfelderDemo, TermRemarksWrittenOnLeavingTheMemoOnlyWhereTheTermMayBeChanged)
{
    const qint64 id = schuelerMitAktuellemAbschnitt();
    ASSERT_GT(id, 0);
    const qint64 abschnitt =
        c.scalar(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? "
                                "and Schuljahresabschnitts_ID=? and WechselNr=0"),
                 {id, EigeneSchuleObj->AktAbschnittID()})
            .toLongLong();
    ASSERT_TRUE(
        c.execute(QStringLiteral("delete from SchuelerLD_PSFachBem where Abschnitt_ID=?"), {abschnitt}));
    auto *pgLD = fenster->findChild<QTabWidget *>(QStringLiteral("pgLD"));
    QWidget *tab = pgLD ? pgLD->findChild<QWidget *>(QStringLiteral("tsLD_Bemerkungen")) : nullptr;
    ASSERT_TRUE(tab);
    pgLD->setCurrentWidget(tab);
    QApplication::processEvents();
    auto *seite = fenster->findChild<mainwindow::TBemerkungenSeite *>();
    ASSERT_TRUE(seite);
    // The page has separate memos for "Pr" and for the other school levels, so the names depend on
    // the current student. The visibility check further down confirms that the memo chosen is the
    // one on show.
    const char *asvName =
        AktSchueler->SekStufe() == QLatin1String("Pr") ? "mmoArbSozAktHJPr" : "mmoArbSozAktHJSISII";
    const char *zbName =
        AktSchueler->SekStufe() == QLatin1String("Pr") ? "mmoZeugnisBemAktHJPr" : "mmoZeugnisBemAktHJSISII";
    QPlainTextEdit *asv = seite->Memo(asvName);
    QPlainTextEdit *zb = seite->Memo(zbName);
    ASSERT_TRUE(asv && zb);
    EXPECT_TRUE(asv->isVisibleTo(seite));
    const auto asvGespeichert = [&] {
        return c
            .scalar(QStringLiteral("select ASV from SchuelerLD_PSFachBem where Abschnitt_ID=?"), {abschnitt})
            .toString();
    };

    // without the term right the memos are read-only and nothing is written
    rechteSetzen(false, {11, 12});
    seite->Zeigen();
    EXPECT_TRUE(asv->isReadOnly());
    // setPlainText also works on a read-only memo, which only blocks typing. The text is therefore
    // really changed, and MemoSpeichern has to refuse because of the missing right.
    asv->setPlainText(QStringLiteral("Arbeitet zuverlässig."));
    EXPECT_FALSE(seite->MemoSpeichern(asv));
    EXPECT_EQ(asvGespeichert(), QString());

    // right 23: the first text makes the remark row, the certificate remark goes to the term row
    rechteSetzen(false, {11, 12, 23});
    seite->Zeigen();
    EXPECT_FALSE(asv->isReadOnly());
    asv->setPlainText(QStringLiteral("Arbeitet zuverlässig."));
    // There is no remark row for this term, as the test deleted it, so this save has to create
    // one. A second save of the same text returns false, because MemoSpeichern reports only real
    // changes.
    EXPECT_TRUE(seite->MemoSpeichern(asv));
    EXPECT_EQ(asvGespeichert(), QStringLiteral("Arbeitet zuverlässig."));
    EXPECT_FALSE(seite->MemoSpeichern(asv)); // unchanged: nothing to write
    zb->setPlainText(QStringLiteral("Nimmt an der AG teil."));
    // The two memos have different targets: asv goes to SchuelerLD_PSFachBem, found by
    // Abschnitt_ID, and zb to the ZeugnisBem column of the term row itself, found by its ID.
    EXPECT_TRUE(seite->MemoSpeichern(zb));
    EXPECT_EQ(
        c.scalar(QStringLiteral("select ZeugnisBem from SchuelerLernabschnittsdaten where ID=?"), {abschnitt})
            .toString(),
        QStringLiteral("Nimmt an der AG teil."));
    pgLD->setCurrentIndex(0);
}

} // namespace
