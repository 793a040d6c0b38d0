// The school-career, vocational and remark controls of the card in the signed-in main window on the
// demo school: what each shows for the school form and the user, and what each writes or opens, read
// back from the database.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/cataloghost.h"
#include "mainwindow/card/individualdaten.h"
#include "mainwindow/card/karteinavigator.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/weiteredaten.h"
#include "mainwindow/editorstart.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/eintragwiedervorlage.h"
#include "masterdata/fachklassenbearbeiten.h"
#include "server/demo/schoolforms.h"
#include "students/schueler.h"
#include "ui/basislistebearbeiten.h"
#include "ui/katalogeditorhost.h"
#include "ui/tests/screenshottesting.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/reiterseiten.h"

using namespace sessiontest;

namespace {

// The key is split at its hyphens and the second and third parts are joined: "10-201-00" gives
// "201" and "00", so "20100". With only two parts, or for an empty key, the result is empty rather
// than a partial number.
TEST(FachklasseKennung, StatisticsKeyJoinsTheSecondAndThirdPart)
{
    const struct
    {
        const char *kennung, *sim;
    } faelle[] = {{"10-201-00", "20100"}, {"2-104-01", "10401"}, {"10-201", ""}, {"", ""}};
    for (const auto &f : faelle)
        EXPECT_EQ(mainwindow::FachklSIMAusKennung(QString::fromLatin1(f.kennung)), QString::fromLatin1(f.sim))
            << f.kennung;
}

// A signed-in window on a demo school of the form, for the login; the first active student shown.
class Laufbahn
{
public:
    // the catalogue editors open through the host the program sets up at its start
    Laufbahn() { SetCatalogHost(&katalogHost); }
    // The session with its window ends while the catalogue host is still registered. The global
    // pointer is cleared next, because the host is a member of this object and is destroyed right
    // afterwards.
    ~Laufbahn()
    {
        sitzung.reset();
        SetCatalogHost(nullptr);
    }
    // Builds the school, prepares the data, signs in and puts the card on the chosen student. The
    // data are changed before the sign-in, so the window reads them as the tests expect. On
    // failure it returns false with the reason in fehler; ohneServer lets the caller tell a
    // missing test server from a real failure.
    bool starten(ovrak::demo::SchoolForm form, const char *login, QString *fehler, bool *ohneServer)
    {
        // "Admin" keeps the preset account; every other login is entered as a user without
        // administrator rights.
        if (qstrcmp(login, "Admin") != 0) {
            demo.login = QString::fromLatin1(login);
            demo.istAdmin = false;
        }
        ovrak::DemoOptions options;
        options.students = 20;
        options.schoolForm = form;
        if (!demo.aufbauen(options, fehler, ohneServer) || !demo.oeffnen(c, fehler))
            return false;
        // an occupation and a vocational class of the state's catalogue to pick
        c.execute(QStringLiteral("delete from K_BeschaeftigungsArt"));
        // The catalogue is emptied and filled with two known occupations, so that a test can pick
        // one by its text.
        if (!c.execute(QStringLiteral("insert into K_BeschaeftigungsArt (ID, Bezeichnung, Sichtbar, Aenderbar) "
                                      "values (1, 'Tischler/-in', '+', '+'), (2, 'Koch/Köchin', '+', '+')"))) {
            *fehler = c.lastErrorText();
            return false;
        }
        // The lowest ID among the active, undeleted students makes the choice the same on every
        // run.
        id = c.scalar(QStringLiteral("select min(ID) from Schueler where Status=2 and Geloescht='-'")).toLongLong();
        // The fields the tests fill are emptied, so a value read back later comes from the test.
        // LSSchulformSIM stays NULL beside the form 'BK', which is the state in which the button
        // for the last school's vocational class must refuse.
        c.execute(QStringLiteral("update Schueler set LSSchulform='BK', LSSchulformSIM=NULL, Beruf=NULL, "
                                 "Berufsqualifikation=NULL, Haltestelle_ID=NULL where ID=?"),
                  {id});
        sitzung = std::make_unique<DemoAnmeldung>(demo, QSize(1366, 768));
        // The member dialog is looked up at each call, so a test can set or replace its answers
        // after the start. While it is empty the hook gives nullopt. The lambda holds this
        // object's address, so the object must stay where it is.
        sitzung->weitere = [this](const ui::ModalRequest &r) { return dialog ? dialog(r) : std::nullopt; };
        if (!sitzung->starten()) {
            *fehler = sitzung->meldungen.join(u'|');
            return false;
        }
        // the office's smallest screen, as the window's own size check takes it
        sitzung->fenster().resize(QSize(1366, 768));
        kartei = sitzung->fenster().Kartei();
        // Moving the dataset to the student is what makes the card show this student.
        if (!kartei || !DM1->qrySchueler->locate(QStringLiteral("ID"), id)) {
            *fehler = QStringLiteral("no card or no student");
            return false;
        }
        QApplication::processEvents();
        return true;
    }
    // Opens a card page by its object name. The events are processed so that the layout and the
    // visibility of the controls are settled before a test looks at them.
    void oeffne(const char *seite)
    {
        kartei->Kartei->setCurrentWidget(kartei->Seite(QString::fromLatin1(seite)));
        QApplication::processEvents();
    }
    // Finds a control by object name and type anywhere in the window. The result is null if either
    // does not match, so callers check it before use.
    template <class T> T *w(const char *name)
    {
        return sitzung->fenster().findChild<T *>(QString::fromLatin1(name));
    }
    // Saves through the card's own action, so the tests take the same path as a user.
    void uebernehmen()
    {
        sitzung->fenster().Aktionen()->Aktion(QStringLiteral("Act_SchuelerEd_APply"))->trigger();
        QApplication::processEvents();
    }
    // Reads one field of the student back from the database as text, whatever the column's type. A
    // column name cannot be bound as a parameter, so it is put into the statement itself; the
    // callers pass fixed names. NULL comes back as an empty string.
    QString gespeichert(const char *feld)
    {
        return c.scalar(QStringLiteral("select cast(%1 as char) from Schueler where ID=?").arg(QLatin1String(feld)),
                        {id})
            .toString();
    }

    TKatalogEditorHost katalogHost;
    DemoSitzung demo;
    db::Connection c;
    // The student every test works on; 0 until starten has chosen one.
    qint64 id = 0;
    // Declared after the school and the connection, so it would be destroyed before them even
    // without the explicit reset in the destructor.
    std::unique_ptr<DemoAnmeldung> sitzung;
    // Taken from the session's window and not owned here; it must not be used once the session has
    // been reset.
    mainwindow::TSchuelerKartei *kartei = nullptr;
    // the dialogs beside the message boxes
    std::function<std::optional<QVariant>(const ui::ModalRequest &)> dialog;
};

// Has to be a macro because GTEST_SKIP and FAIL return from the function they stand in, which must
// be the test itself. Only a missing server skips the test; any other failed start fails it with
// the reason. The do/while wrapper makes the whole behave as one statement.
#define LAUFBAHN_STARTEN(l, form, login)                                                                     \
    do {                                                                                                     \
        QString fehler;                                                                                      \
        bool ohneServer = false;                                                                             \
        if (!(l).starten(form, login, &fehler, &ohneServer)) {                                               \
            if (ohneServer)                                                                                  \
                GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";                         \
            FAIL() << fehler.toStdString();                                                                  \
        }                                                                                                    \
    } while (0)

// One school form to run the test with. The name becomes part of the test name and of the picture
// files; beruflich says whether the vocational controls are expected to be visible.
struct FormFall
{
    const char *name;
    ovrak::demo::SchoolForm form;
    bool beruflich;
};

class BerufsdatenNachSchulform : public ::testing::TestWithParam<FormFall>
{
};

// The vocational data show at WB, BK and SB only: the occupation beside the address, the training
// tick, the qualification box of the second page; the branch of the term shows everywhere.
TEST_P(BerufsdatenNachSchulform, ShowOnlyAtVocationalSchools)
{
    const FormFall &f = GetParam();
    Laufbahn l;
    LAUFBAHN_STARTEN(l, f.form, "Admin");
    // A widget counts as visible only while the page it is on is shown, so the page is opened
    // before the controls are asked.
    l.oeffne("tsIndivIDual");
    for (const char *name : {"pnlIndivR2", "pnlIndivR4a", "lblBeruf", "lcbxBeruf", "chbxHatBerufsausbildung"}) {
        auto *w = l.w<QWidget>(name);
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(w->isVisible(), f.beruflich) << name;
    }
    auto *gliederung = l.w<QLabel>("lblGliederung");
    ASSERT_TRUE(gliederung);
    EXPECT_TRUE(gliederung->isVisible());
    // it shows the branch of the student's current term
    const QString sgl =
        l.c.scalar(QStringLiteral("select ASDSchulgliederung from SchuelerLernabschnittsdaten a join Schueler s on "
                                  "s.ID=a.Schueler_ID and s.Schuljahresabschnitts_ID=a.Schuljahresabschnitts_ID "
                                  "where s.ID=? and a.WechselNr=0"),
                   {l.id})
            .toString();
    auto *sglListe = l.w<QComboBox>("lcbxGliederung");
    ASSERT_TRUE(sglListe);
    // Compares the data of the chosen entry, which holds the key of the branch, and not the text
    // shown for it.
    EXPECT_EQ(sglListe->currentData().toString(), sgl);
    l.oeffne("tsIndivIDual2");
    auto *top2 = l.w<QWidget>("layBasisDatenTop2");
    ASSERT_TRUE(top2);
    EXPECT_EQ(top2->isVisible(), f.beruflich);

    // at 1366x768 the pages scroll down at most, never sideways (rendered when a folder is named)
    for (const char *seite : {"tsIndivIDual", "tsIndivIDual2", "tsSchulbesuch"}) {
        l.oeffne(seite);
        // Laying out a page can post further events, so several rounds run before the scroll
        // ranges are measured.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        if (!uitest::screenshotDir().isEmpty()) {
            uitest::shootWindow(&l.sitzung->fenster(),
                                QStringLiteral("laufbahn-%1-%2").arg(QLatin1String(f.name), QLatin1String(seite)));
            // the schools at the end of the second page
            if (auto *flaeche = l.w<QScrollArea>("scrlbxIndiv2"); flaeche && flaeche->isVisible()) {
                // Scrolled to the end for a second picture. The area belongs to the second page,
                // so this is skipped while another page is open.
                flaeche->verticalScrollBar()->setValue(flaeche->verticalScrollBar()->maximum());
                QApplication::processEvents();
                uitest::shootWindow(&l.sitzung->fenster(), QStringLiteral("laufbahn-%1-%2-unten")
                                                               .arg(QLatin1String(f.name), QLatin1String(seite)));
            }
        }
        // The search returns the scroll areas of all pages; only visible ones with these names are
        // measured. A horizontal maximum of 0 means that the content fits the width. On failure
        // the message gives the width needed and the width available.
        for (QScrollArea *flaeche : l.sitzung->fenster().findChildren<QScrollArea *>())
            if (flaeche->isVisible() && (flaeche->objectName() == QLatin1String("scrlRightSide") ||
                                         flaeche->objectName().startsWith(QLatin1String("scrlbxIndiv"))))
                EXPECT_EQ(flaeche->horizontalScrollBar()->maximum(), 0)
                    << seite << " " << flaeche->objectName().toStdString() << ": content "
                    << flaeche->widget()->minimumSizeHint().width() << " px in " << flaeche->viewport()->width();
    }
}

// Runs the test once per form. The last argument supplies the readable suffix, so a case is listed
// with BK, WB or GY at its end and not with a number.
INSTANTIATE_TEST_SUITE_P(Schulformen, BerufsdatenNachSchulform,
                         ::testing::Values(FormFall{"BK", ovrak::demo::SchoolForm::BK, true},
                                           FormFall{"WB", ovrak::demo::SchoolForm::WB, true},
                                           FormFall{"GY", ovrak::demo::SchoolForm::GY, false}),
                         [](const ::testing::TestParamInfo<FormFall> &i) { return std::string(i.param.name); });

// At a vocational college, each control as the office uses it, saved with "Übernehmen".
TEST(BerufsdatenSchreiben, EachControlWritesItsFieldThroughTheCard)
{
    Laufbahn l;
    LAUFBAHN_STARTEN(l, ovrak::demo::SchoolForm::BK, "Admin");
    // The search for a vocational class needs rows to choose from, so an empty catalogue stops the
    // test here with a clear reason.
    ASSERT_TRUE(rest::DM_REST && rest::DM_REST->mtblASDFachklassen->recordCount() > 0)
        << "the server's catalogue of vocational classes";

    // the catalogue dialogs as the user answers them
    QString fachklasseText, fachklasseKennung;
    // Stays at -1 if the search dialog does not appear, which the later comparison then reports.
    int suchIndex = -1;
    QStringList geoeffnet;
    // Records the title of each catalogue dialog in the order of opening, which the end of the
    // test compares as a whole.
    l.dialog = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (auto *d = qobject_cast<TFrm_FachKlasseSuchen *>(r.dialog)) {
            geoeffnet << d->windowTitle();
            suchIndex = d->BK_Index();
            db::Dataset *kat = d->grd->dataset();
            if (!kat || kat->isEmpty())
                return int(QDialog::Rejected);
            // Moves to the last row before the text and the key are read, so both belong to the
            // class that is accepted.
            kat->last();
            fachklasseText = d->FachklText();
            fachklasseKennung = d->FachklKennung();
            return int(QDialog::Accepted);
        }
        if (auto *d = qobject_cast<Tfrm_BasisListe_Bearbeiten *>(r.dialog)) {
            // a new stop typed into the catalogue
            geoeffnet << d->windowTitle();
            // The new stop goes straight into the dataset behind the list. The dialog is accepted
            // only if the row could be posted.
            db::Dataset *ds = d->Liste()->Datenquelle();
            if (!ds->append())
                return int(QDialog::Rejected);
            ds->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Marktplatz"));
            ds->fieldByName(QStringLiteral("Sortierung"))->setValue(90);
            const bool ok = ds->post();
            EXPECT_TRUE(ok) << ds->lastError().toStdString() << l.sitzung->meldungen.join(u'|').toStdString();
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        }
        return std::nullopt;
    };

    l.oeffne("tsIndivIDual");
    auto *beruf = l.w<QComboBox>("lcbxBeruf");
    ASSERT_TRUE(beruf);
    const int tischler = beruf->findText(QStringLiteral("Tischler/-in"));
    // findText gives -1 for a missing text; the occupation must also stand behind the first entry
    // of the box.
    ASSERT_GT(tischler, 0);
    beruf->setCurrentIndex(tischler);
    // Setting the index from code does not emit activated, so the signal that stands for the
    // user's choice is sent by hand.
    emit beruf->activated(tischler);
    auto *haltestelle = l.w<QPushButton>("btnHaltesTelleHinzu");
    ASSERT_TRUE(haltestelle && haltestelle->isVisible() && haltestelle->isEnabled());
    // The catalogue dialog is answered within the click. The save that follows then covers both
    // the occupation and the new stop.
    haltestelle->click();
    l.uebernehmen();
    EXPECT_EQ(l.gespeichert("Beruf"), QStringLiteral("Tischler/-in"));
    // The stop's ID was assigned while it was posted, so it is looked up by name and compared as
    // text with the reference stored for the student.
    const QString halt =
        l.c.scalar(QStringLiteral("select cast(ID as char) from K_Haltestelle where Bezeichnung='Marktplatz'")).toString();
    ASSERT_FALSE(halt.isEmpty()) << "the stop reached its catalogue: " << geoeffnet.join(u'|').toStdString();
    EXPECT_EQ(l.gespeichert("Haltestelle_ID"), halt);
    auto *haltListe = l.w<QComboBox>("lcbxHaltestelle");
    ASSERT_TRUE(haltListe);
    // The box has to offer the entry that was added after the page had been opened.
    EXPECT_EQ(haltListe->currentText(), QStringLiteral("Marktplatz"));

    l.oeffne("tsIndivIDual2");
    auto *quali = l.w<QPushButton>("btnBerufsQuali");
    ASSERT_TRUE(quali && quali->isVisible() && quali->isEnabled());
    quali->click();
    EXPECT_EQ(suchIndex, 10);
    l.uebernehmen();
    ASSERT_FALSE(fachklasseText.isEmpty());
    EXPECT_EQ(l.gespeichert("Berufsqualifikation"), fachklasseText);

    // the last school's vocational class needs the origin form first
    l.oeffne("tsSchulbesuch");
    auto *lsFachklasse = l.w<QPushButton>("btnLSFachKlasse");
    ASSERT_TRUE(lsFachklasse && lsFachklasse->isVisible() && lsFachklasse->isEnabled());
    // Earlier messages are cleared so that the comparison sees only what this click says.
    l.sitzung->meldungen.clear();
    lsFachklasse->click();
    EXPECT_EQ(l.sitzung->meldungen,
              QStringList{QStringLiteral("Bitte wählen Sie erst eine für das Berufskolleg gültige HerkunftSForm aus")});
    // A refused click must not leave the student's record open for editing.
    EXPECT_EQ(DM1->qrySchueler->state(), db::DatasetState::Browse);
    // The record has to be in edit state before a field can be set. With the origin form entered,
    // the same button is expected to open the search.
    ASSERT_TRUE(AktSchueler->Aktivieren());
    DM1->qrySchueler->fieldByName(QStringLiteral("LSSchulformSIM"))->setValue(QStringLiteral("BK"));
    // The key from the qualification search is wiped, so a value found below can only come from
    // this second search.
    fachklasseKennung.clear();
    lsFachklasse->click();
    l.uebernehmen();
    ASSERT_FALSE(fachklasseKennung.isEmpty());
    EXPECT_EQ(l.gespeichert("LSFachklKennung"), fachklasseKennung);
    // The short key is stored beside the full one and must follow from it: a key "10-201-00" would
    // be stored with "20100".
    EXPECT_EQ(l.gespeichert("LSFachklSIM"), mainwindow::FachklSIMAusKennung(fachklasseKennung));
    // Two searches and one catalogue: the refused click in between must not have opened a dialog.
    EXPECT_EQ(geoeffnet, (QStringList{QStringLiteral("Haltestellen neu eingeben"), QStringLiteral("Suche Fachklasse"),
                                      QStringLiteral("Suche Fachklasse")}));
}

// A login and what it may do on the page. The two flags are separate because a user can file
// resubmissions without being allowed to change the school career.
struct BenutzerFall
{
    const char *login;
    bool laufbahn;     // rights 11 and 12: the school-career groups and the list
    bool wiedervorlage; // right 12 or 22
};

class LaufbahnSeite : public ::testing::TestWithParam<BenutzerFall>
{
};

// The school-career controls as each user meets them; the office adds a row to the list of
// schools with its navigator and files a resubmission for the student through the real dialog.
TEST_P(LaufbahnSeite, FollowsTheUsersRightsAndWritesTheListOfSchools)
{
    const BenutzerFall &f = GetParam();
    Laufbahn l;
    LAUFBAHN_STARTEN(l, ovrak::demo::SchoolForm::GY, f.login);
    l.oeffne("tsSchulbesuch");
    auto *alle = l.w<QGroupBox>("gbAlleSchulen");
    auto *nav = l.w<mainwindow::TKarteiNavigator>("navAlleSchulen");
    auto *wechsel = l.w<QGroupBox>("gbWechselIntern");
    auto *wv = l.w<QPushButton>("btnInWiedervorlage");
    ASSERT_TRUE(alle && nav && wechsel && wv);
    // The list of all schools disappears for a user without the rights, while the other groups
    // stay in place and are only disabled.
    EXPECT_EQ(alle->isVisible(), f.laufbahn);
    EXPECT_EQ(nav->isEnabled(), f.laufbahn);
    EXPECT_EQ(wechsel->isEnabled(), f.laufbahn);
    EXPECT_EQ(wv->isVisible(), f.wiedervorlage);
    for (const char *name : {"gbVorherigeSchule", "gbNeueSchule", "btnSchuleHinzu", "btnSchuleNeuHinzu"}) {
        auto *w = l.w<QWidget>(name);
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(w->isEnabled(), f.laufbahn) << name;
    }
    // hidden here: the central installation's change and the hand-over to the receiving school
    for (const char *name : {"btnSchulwechsel", "btnDatenWeitergeben"}) {
        auto *w = l.w<QWidget>(name);
        ASSERT_TRUE(w) << name;
        // isHidden is asked and not isVisible, because a control on a closed page is invisible
        // too; this holds only if the control itself has been hidden.
        EXPECT_TRUE(w->isHidden()) << name;
    }

    if (f.wiedervorlage) {
        l.oeffne("tsSchulbesuch");
        // Values the dialog cannot deliver, so a dialog that did not open is noticed in the
        // comparisons below.
        int typ = -1, klasse = -1;
        QString personen;
        l.dialog = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
            // The values handed to the form are read while it is open. It is then rejected, as the
            // test looks only at what the button passed on.
            if (auto *d = qobject_cast<TFrm_EintragWiedervorlage *>(r.dialog)) {
                typ = d->FTyp;
                personen = d->FPersonen_IDs;
                klasse = d->FKlassen_ID;
                return int(QDialog::Rejected);
            }
            return std::nullopt;
        };
        wv->click();
        EXPECT_EQ(typ, 2);
        // The form takes a text of IDs; for the card this is the one student shown.
        EXPECT_EQ(personen, QString::number(l.id));
        EXPECT_EQ(klasse, DM1->qrySchueler->fieldByName(QStringLiteral("Klassen_ID"))->asInteger());
    }

    if (f.laufbahn) {
        l.oeffne("tsSchulbesuch");
        // Counts in the database over the test's own connection, so a row that exists only in the
        // grid is not counted.
        const auto zeilen = [&] {
            return l.c.scalar(QStringLiteral("select count(*) from SchuelerAbgaenge where Schueler_ID=? and "
                                             "AbgangsSchule='Grundschule am Park'"),
                              {l.id})
                .toInt();
        };
        // Nothing of this name may exist beforehand, or the count of 1 at the end would prove
        // nothing.
        EXPECT_EQ(zeilen(), 0);
        nav->actEinfuegen->trigger();
        auto *grid = l.w<DataGrid>("grdABGaenge");
        ASSERT_TRUE(grid && grid->dataset());
        EXPECT_FALSE(grid->isReadOnly());
        // The field can be set only because the navigator has already put the dataset into insert
        // state.
        ASSERT_EQ(grid->dataset()->state(), db::DatasetState::Insert);
        grid->dataset()->fieldByName(QStringLiteral("AbgangsSchule"))->setValue(QStringLiteral("Grundschule am Park"));
        nav->actSpeichern->trigger();
        QApplication::processEvents();
        EXPECT_EQ(zeilen(), 1);
    }
}

// The secretary's office may do both; the class teacher sees the resubmission button but gets the
// school-career groups locked or hidden.
INSTANTIATE_TEST_SUITE_P(Benutzer, LaufbahnSeite,
                         ::testing::Values(BenutzerFall{"Sekretariat", true, true},
                                           BenutzerFall{"Klassenlehrer", false, true}),
                         [](const ::testing::TestParamInfo<BenutzerFall> &i) { return std::string(i.param.login); });

// Where "Individualdaten II" is hidden (school form BA) the office still keeps the previous schools:
// the last and the receiving school are on "Schulbesuch" beside the own school's leaving, typed
// there, saved with "Übernehmen" and copied into the list of all schools.
TEST(SchulbesuchMitSchulen, TheOfficeKeepsTheLastSchoolWhereTheSecondPageIsHidden)
{
    Laufbahn l;
    LAUFBAHN_STARTEN(l, ovrak::demo::SchoolForm::BA, "Sekretariat");
    // Confirms the starting point: the tab that otherwise holds these groups is not offered for
    // this school form.
    EXPECT_FALSE(TReiterSeiten::von(l.kartei->Kartei)->sichtbar(l.kartei->Seite(QStringLiteral("tsIndivIDual2"))));
    l.oeffne("tsSchulbesuch");
    // The controls are searched below this page and not in the whole window, which proves that
    // they really are on it.
    QWidget *seite = l.kartei->Seite(QStringLiteral("tsSchulbesuch"));
    ASSERT_TRUE(seite);
    if (!uitest::screenshotDir().isEmpty())
        uitest::shootWindow(&l.sitzung->fenster(), QStringLiteral("laufbahn-BA-tsSchulbesuch"));
    for (const char *name : {"gbVorherigeSchule", "gbNeueSchule", "gbEntlassung", "gbAlleSchulen", "lcbxLSSchulName",
                             "btnLSSchuleWaehlen", "lcbxLSSchulform", "lcbxZukSchule", "btnZukSchuleWaehlen"}) {
        auto *w = seite->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_TRUE(w->isEnabled()) << name;
    }
    // The student's list is emptied so that the single row read at the end can only be the one
    // copied by the button.
    l.c.execute(QStringLiteral("delete from SchuelerAbgaenge where Schueler_ID=?"), {l.id});

    auto *form = seite->findChild<QComboBox *>(QStringLiteral("lcbxLSSchulform"));
    const int gy = form->findText(QStringLiteral("GY"));
    ASSERT_GT(gy, 0);
    form->setCurrentIndex(gy);
    emit form->activated(gy);
    // Both fields are typed key by key with the old content selected, so the input passes through
    // the controls as it would for a user; Return ends each entry.
    for (const auto &[name, text] : {std::pair{"edLSSchulEntlassDatum", "15.07.2022"}, std::pair{"edLSBemerkung", "Umzug"}}) {
        auto *e = seite->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_TRUE(e && e->isVisible()) << name;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(text));
        QTest::keyClick(e, Qt::Key_Return);
    }
    l.uebernehmen();
    EXPECT_EQ(l.gespeichert("LSSchulform"), QStringLiteral("GY"));
    // Only the first ten characters are compared, so a time part does not matter: "2022-07-15
    // 00:00:00" is cut to "2022-07-15", the date typed as 15.07.2022.
    EXPECT_EQ(l.gespeichert("LSSchulEntlassDatum").left(10), QStringLiteral("2022-07-15"));
    EXPECT_EQ(l.gespeichert("LSBemerkung"), QStringLiteral("Umzug"));

    // "è" asks and copies the last school into the list below
    auto *inListe = seite->findChild<QPushButton *>(QStringLiteral("btnLSInAbgangsliste"));
    ASSERT_TRUE(inListe && inListe->isVisible() && inListe->isEnabled());
    l.sitzung->meldungen.clear();
    inListe->click();
    QApplication::processEvents();
    // Exactly one question is expected; the check also protects the access to the first message in
    // the next line.
    ASSERT_EQ(l.sitzung->meldungen.size(), 1);
    EXPECT_TRUE(l.sitzung->meldungen.first().startsWith(QStringLiteral("Angaben der zuletzt besuchten Schule")));
    // concat gives NULL as soon as one part is NULL, so a form or a date that was not copied makes
    // the comparison fail.
    EXPECT_EQ(l.c.scalar(QStringLiteral("select concat(AbgangsSchulform, '|', date_format(LSSchulEntlassDatum, "
                                        "'%Y-%m-%d')) from SchuelerAbgaenge where Schueler_ID=?"),
                         {l.id})
                  .toString(),
              QStringLiteral("GY|2022-07-15"));
}

// The hidden page "BW-Daten" carries the same resubmission entry as "Schulbesuch".
TEST(SchulbesuchMitSchulen, TheResubmissionButtonOfTheHiddenPageFilesForTheStudent)
{
    Laufbahn l;
    LAUFBAHN_STARTEN(l, ovrak::demo::SchoolForm::GY, "Sekretariat");
    QWidget *bw = l.kartei->Seite(QStringLiteral("tsBWDaten"));
    ASSERT_TRUE(bw);
    EXPECT_FALSE(TReiterSeiten::von(l.kartei->Kartei)->sichtbar(bw));
    auto *knopf = bw->findChild<QPushButton *>(QStringLiteral("btnWiedervorlageBW"));
    ASSERT_TRUE(knopf);
    EXPECT_EQ(knopf->toolTip(), QStringLiteral("Eintrag in Wiedervorlage hinzufügen"));
    // The page is made available for this test so that it can be opened; on a hidden page the
    // button would not count as visible.
    TReiterSeiten::von(l.kartei->Kartei)->setSichtbar(bw, true);
    l.oeffne("tsBWDaten");
    int typ = -1, klasse = -1;
    QString personen;
    // Keeps what the button hands to the resubmission form and rejects the form, as on the other
    // page.
    l.dialog = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (auto *d = qobject_cast<TFrm_EintragWiedervorlage *>(r.dialog)) {
            typ = d->FTyp;
            personen = d->FPersonen_IDs;
            klasse = d->FKlassen_ID;
            return int(QDialog::Rejected);
        }
        return std::nullopt;
    };
    ASSERT_TRUE(knopf->isVisible() && knopf->isEnabled());
    knopf->click();
    EXPECT_EQ(typ, 2);
    EXPECT_EQ(personen, QString::number(l.id));
    EXPECT_EQ(klasse, DM1->qrySchueler->fieldByName(QStringLiteral("Klassen_ID"))->asInteger());
}

// One school form with the behaviour expected of the open list: nachGliederung is true where only
// the grade levels of the student's branch may remain.
struct JahrgangsFall
{
    const char *name;
    ovrak::demo::SchoolForm form;
    bool nachGliederung;
};

class Entlassjahrgang : public ::testing::TestWithParam<JahrgangsFall>
{
};

// The open list of leaving grade levels holds, at a vocational college, those of the student's
// branch; elsewhere, and once closed, all of them.
TEST_P(Entlassjahrgang, TheOpenListHoldsTheGradeLevelsOfTheStudentsBranch)
{
    const JahrgangsFall &f = GetParam();
    Laufbahn l;
    LAUFBAHN_STARTEN(l, f.form, "Sekretariat");
    // The first two grade levels of the school in the dataset's order. The loop ends at two, and
    // the size check below catches a school that has fewer.
    const QList<qint64> ids = [&] {
        QList<qint64> r;
        db::Query *jg = DM1->qryEigeneSchule_Jahrgaenge;
        for (jg->first(); !jg->eof() && r.size() < 2; jg->next())
            r << jg->fieldByName(QStringLiteral("ID"))->asLargeInt();
        return r;
    }();
    ASSERT_EQ(ids.size(), 2);
    // The first grade level gets branch A01 and all others C02, so exactly one of them fits the
    // student, who is given A01 next.
    ASSERT_TRUE(l.c.execute(QStringLiteral("update EigeneSchule_Jahrgaenge set SGL=case when ID=? then 'A01' "
                                           "else 'C02' end"),
                            {ids[0]}));
    // the branch of the student's current section
    ASSERT_TRUE(l.c.execute(QStringLiteral("update SchuelerLernabschnittsdaten set ASDSchulgliederung='A01' where "
                                           "Schueler_ID=? and WechselNr=0 and Schuljahresabschnitts_ID=(select "
                                           "Schuljahresabschnitts_ID from Schueler where ID=?)"),
                            {l.id, l.id}));
    // Both changes went past the program over the test's connection, so its datasets must read
    // them again. The student is located anew afterwards, as the position after a refresh is not
    // relied on.
    DM1->qryEigeneSchule_Jahrgaenge->refresh();
    DM1->qrySchueler->refresh();
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), l.id));
    // Shows that the branch has reached the card's dataset; otherwise a wrong list could not be
    // told from old data.
    ASSERT_EQ(DM1->qrySchueler->fieldByName(QStringLiteral("ASDSchulgliederung"))->asString(), QStringLiteral("A01"));
    l.oeffne("tsSchulbesuch");
    auto *liste = l.w<QComboBox>("lcbxEntlassjahrgang");
    ASSERT_TRUE(liste && liste->isVisible());
    auto *ansicht = qobject_cast<QListView *>(liste->view());
    ASSERT_TRUE(ansicht);
    // The filter works by hiding rows in the pop-up's view while the entries stay in the box.
    // Hence count() covers all of them and the hidden flag has to be asked for each row. The empty
    // entry has no ID and gives 0.
    const auto gezeigt = [&] {
        QList<qint64> r;
        for (int i = 0; i < liste->count(); ++i)
            if (!ansicht->isRowHidden(i))
                r << liste->itemData(i).toLongLong();
        return r;
    };
    const int alle = liste->count();
    // The list is narrowed on opening, so it must be open before the rows are looked at.
    liste->showPopup();
    QApplication::processEvents();
    if (f.nachGliederung)
        EXPECT_EQ(gezeigt(), (QList<qint64>{0, ids[0]})); // the empty entry and the branch's grade level
    else
        EXPECT_EQ(gezeigt().size(), alle);
    liste->hidePopup();
    QApplication::processEvents();
    // Closing must show all rows again, whichever school form is tested.
    EXPECT_EQ(gezeigt().size(), alle);
}

INSTANTIATE_TEST_SUITE_P(Schulformen, Entlassjahrgang,
                         ::testing::Values(JahrgangsFall{"BK", ovrak::demo::SchoolForm::BK, true},
                                           JahrgangsFall{"GY", ovrak::demo::SchoolForm::GY, false}),
                         [](const ::testing::TestParamInfo<JahrgangsFall> &i) { return std::string(i.param.name); });

// A double-click on a remark opens it in the main window's text editor; what the editor gives back
// is stored, and the grid's own cell editing does not start over it.
TEST(VermerkeSeite, ADoubleClickOnTheRemarkOpensTheTextEditorAndStoresItsText)
{
    Laufbahn l;
    LAUFBAHN_STARTEN(l, ovrak::demo::SchoolForm::GY, "Sekretariat");
    const qint64 art = l.c.scalar(QStringLiteral("select min(ID) from K_Vermerkart")).toLongLong();
    ASSERT_GT(art, 0);
    // One above the highest ID in use; coalesce makes that 1 when the table is empty.
    const qint64 vermerk = l.c.scalar(QStringLiteral("select coalesce(max(ID), 0) + 1 from SchuelerVermerke")).toLongLong();
    // The student's other remarks are removed, so the grid holds exactly one row and row 0 is the
    // remark inserted next.
    ASSERT_TRUE(l.c.execute(QStringLiteral("delete from SchuelerVermerke where Schueler_ID=?"), {l.id}));
    ASSERT_TRUE(l.c.execute(QStringLiteral("insert into SchuelerVermerke (ID, Schueler_ID, VermerkArt_ID, Datum, "
                                           "Bemerkung, AngelegtVon) values (?, ?, ?, '2026-09-01', 'alt', 'Admin')"),
                            {vermerk, l.id, art}));
    // Receives the order the program passes to the editor. It lives outside the editor object so
    // that it can be checked after the editor has gone.
    TEditorAuftrag gesehen;
    // Opens no window: it keeps the order it is given and returns a fixed text as if the user had
    // typed it.
    class Editor : public IBemerkungsEditor
    {
    public:
        explicit Editor(TEditorAuftrag &g) : m_g(g) {}
        std::optional<QStringList> Bearbeiten(const TEditorAuftrag &a) override
        {
            m_g = a;
            return QStringList{QStringLiteral("Gespräch mit den Eltern")};
        }
        TEditorAuftrag &m_g;
    };
    const EditorFabrik vorher = EditorHolen();
    EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR), [&](QWidget *) { return std::make_unique<Editor>(gesehen); });
    // Puts the earlier factory back however the test ends, including an assertion that returns
    // early. The registered factory refers to a local, and the guard runs before that local and
    // the window are destroyed.
    auto zurueck = qScopeGuard([&] { EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR), vorher); });

    l.oeffne("tsVermerke");
    auto *grid = l.w<DataGrid>("grdVermerkeExt");
    ASSERT_TRUE(grid && grid->dataset() && grid->dataset()->recordCount() == 1);
    int spalte = -1;
    // The column is searched by its field name among the visible ones, so the test does not depend
    // on the order of the columns.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c) && ui::columnFieldName(grid, c) == QLatin1String("Bemerkung"))
            spalte = c;
    ASSERT_GE(spalte, 0);
    // visualRect is given in the coordinates of the viewport, so the double-click goes to the
    // viewport and not to the grid itself.
    const QRect zelle = grid->visualRect(grid->model()->index(0, spalte));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, zelle.center());
    QApplication::processEvents();
    EXPECT_TRUE(gesehen.Titel.endsWith(QStringLiteral(": Bemerkung zum Vermerk"))) << gesehen.Titel.toStdString();
    // The editor must have been given the text stored before the change.
    EXPECT_EQ(gesehen.Text, QStringLiteral("alt"));
    EXPECT_EQ(l.c.scalar(QStringLiteral("select Bemerkung from SchuelerVermerke where ID=?"), {vermerk}).toString(),
              QStringLiteral("Gespräch mit den Eltern"));
    // no cell editor over the remark
    QStringList offen;
    // A cell editor is a child widget of the grid's viewport, so any visible child there would
    // mean that the grid had started its own editing.
    for (QWidget *w : grid->viewport()->findChildren<QWidget *>())
        if (w->isVisible())
            offen << QString::fromLatin1(w->metaObject()->className());
    EXPECT_TRUE(offen.isEmpty()) << offen.join(u',').toStdString();
}

// "+" of a card list puts the cursor into the new row: the guardians' on their kind, the remarks'
// and the language sequence's into their grid.
TEST(KartenNavigatoren, InsertPutsTheCursorIntoTheNewRow)
{
    Laufbahn l;
    LAUFBAHN_STARTEN(l, ovrak::demo::SchoolForm::GY, "Sekretariat");
    l.sitzung->fenster().activateWindow();
    // A widget can hold the application's focus only in an active window, so without this wait the
    // focus checks below could fail for no fault of the card.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&l.sitzung->fenster()));
    // The page, navigator and grid of each list. A column is named only where the cursor has to
    // land in a particular one; otherwise it is null and that check is left out.
    const struct
    {
        const char *seite, *navigator, *gitter, *spalte;
    } faelle[] = {{"tsErzieher", "navErzAdr", "grdErz", "ErzieherArt"},
                  {"tsVermerke", "navSchuelerVermerke", "grdVermerkeExt", nullptr},
                  {"tsLaufbahnInfo", "navSprachenfolge", "grdSprachfolge", nullptr}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.navigator);
        l.oeffne(f.seite);
        auto *nav = l.w<mainwindow::TKarteiNavigator>(f.navigator);
        auto *grid = l.w<DataGrid>(f.gitter);
        ASSERT_TRUE(nav && grid && grid->dataset());
        // Moves the focus away from the grid first, so that the insert itself has to bring it
        // there.
        l.w<QTabWidget>("Kartei")->setFocus();
        ASSERT_TRUE(nav->Einfuegen());
        EXPECT_EQ(grid->dataset()->state(), db::DatasetState::Insert);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        if (f.spalte)
            EXPECT_EQ(ui::columnFieldName(grid, grid->currentIndex().column()), QString::fromLatin1(f.spalte));
        // Drops the new row, so the next page is opened without an unfinished insert behind it.
        grid->dataset()->cancel();
    }
}

// The list of all schools has its pop-up: "Eintrag löschen" says when there is no row, else asks
// and deletes the row from the database.
TEST(SchulbesuchMitSchulen, TheListsPopUpDeletesAnEntryAfterItsQuestion)
{
    Laufbahn l;
    LAUFBAHN_STARTEN(l, ovrak::demo::SchoolForm::GY, "Sekretariat");
    const auto zeilen = [&] {
        return l.c.scalar(QStringLiteral("select count(*) from SchuelerAbgaenge where Schueler_ID=?"), {l.id}).toInt();
    };
    ASSERT_TRUE(l.c.execute(QStringLiteral("delete from SchuelerAbgaenge where Schueler_ID=?"), {l.id}));
    l.oeffne("tsSchulbesuch");
    auto *menue = l.w<QMenu>("pumAbschluesse");
    ASSERT_TRUE(menue);
    // Stays null if the menu has no action of this name; the assertion below catches that before
    // it is used.
    QAction *weg = nullptr;
    for (QAction *a : menue->actions())
        if (a->objectName() == QLatin1String("pmnuAbschlWeg"))
            weg = a;
    ASSERT_TRUE(weg && weg->isEnabled());
    EXPECT_EQ(weg->text(), QStringLiteral("Eintrag löschen"));
    l.sitzung->meldungen.clear();
    // The list is still empty, so this must end with the notice and without the question about
    // deleting.
    weg->trigger();
    EXPECT_EQ(l.sitzung->meldungen, QStringList{QStringLiteral("Kein Eintrag vorhanden")});

    const qint64 neu = l.c.scalar(QStringLiteral("select coalesce(max(ID), 0) + 1 from SchuelerAbgaenge")).toLongLong();
    ASSERT_TRUE(l.c.execute(QStringLiteral("insert into SchuelerAbgaenge (ID, Schueler_ID, AbgangsSchule) values (?, ?, "
                                           "'Grundschule am Park')"),
                            {neu, l.id}));
    db::Dataset *liste = l.w<DataGrid>("grdABGaenge")->dataset();
    ASSERT_TRUE(liste);
    // The row was inserted over the test's connection, so the list is closed and opened to read it
    // from the database.
    liste->close();
    ASSERT_TRUE(liste->open());
    ASSERT_EQ(liste->recordCount(), 1);
    l.sitzung->meldungen.clear();
    weg->trigger();
    // The question must be the only message, and the count of 0 shows that its answer was carried
    // out in the database.
    EXPECT_EQ(l.sitzung->meldungen, QStringList{QStringLiteral("Datensatz löschen?")});
    EXPECT_EQ(zeilen(), 0);
}

// The two language-exam lists have navigators of their own: a row typed in and saved reaches the
// table with its exam kind; "−" asks and deletes it again.
TEST(KartenNavigatoren, LanguageExamsAreAddedAndDeletedThroughTheirNavigators)
{
    Laufbahn l;
    LAUFBAHN_STARTEN(l, ovrak::demo::SchoolForm::GY, "Sekretariat");
    // The two lists write to the same table; art names the flag column that tells their rows
    // apart.
    const struct
    {
        const char *navigator, *gitter, *art;
    } faelle[] = {{"navSprachpruefungen_HSU", "grdSprachpruefungenHSU", "IstHSUPruefung"},
                  {"navSprachpruefungen_FSP", "grdSprachpruefungenFSP", "IstFeststellungspruefung"}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.navigator);
        // Counts the rows with language T and the flag of this list: for the first case the
        // condition ends in "IstHSUPruefung=1". The column name is inserted as text because a
        // parameter can only stand for a value.
        const auto zeilen = [&] {
            return l.c
                .scalar(QStringLiteral("select count(*) from SchuelerSprachpruefungen where Schueler_ID=? and "
                                       "Sprache='T' and %1=1")
                            .arg(QString::fromLatin1(f.art)),
                        {l.id})
                .toInt();
        };
        // Clears all language exams of the student in each round, so neither list starts with rows
        // left from the other.
        ASSERT_TRUE(l.c.execute(QStringLiteral("delete from SchuelerSprachpruefungen where Schueler_ID=?"), {l.id}));
        l.oeffne("tsLaufbahnInfo");
        auto *nav = l.w<mainwindow::TKarteiNavigator>(f.navigator);
        auto *grid = l.w<DataGrid>(f.gitter);
        ASSERT_TRUE(nav && grid && grid->dataset());
        EXPECT_TRUE(nav->isVisible());
        ASSERT_TRUE(nav->Einfuegen());
        ASSERT_EQ(grid->dataset()->state(), db::DatasetState::Insert);
        // Only the language is entered. The exam kind is not set here, so the count below shows
        // that the list adds its own flag.
        grid->dataset()->fieldByName(QStringLiteral("Sprache"))->setValue(QStringLiteral("T"));
        nav->actSpeichern->trigger();
        EXPECT_EQ(zeilen(), 1);
        ASSERT_EQ(grid->dataset()->recordCount(), 1);
        // Cleared so that the deletion is seen to ask exactly one question.
        l.sitzung->meldungen.clear();
        nav->actLoeschen->trigger();
        EXPECT_EQ(l.sitzung->meldungen, QStringList{QStringLiteral("Datensatz löschen?")});
        EXPECT_EQ(zeilen(), 0);
    }
}

} // namespace
