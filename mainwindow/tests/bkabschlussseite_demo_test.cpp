// The page "BK-Abschluss" after the program's own sign-in on the Berufskolleg demo school: the
// layout follows the shown student's branch, the commands run the real vocational rules and write
// only for a user who may change the student's grades.

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "mainwindow/card/bkabschlussseite.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/gruppen/pruefungsnoten.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "rules/pruefungsalgorithmus.h"
#include "signin/settings.h"
#include "students/abschnittwaehlendialog.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "students/schuelerpersonaldaten.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;
using mainwindow::TBKAbschlussSeite;

namespace {

// A student of the branch with a final-examination row, the first by ID.
qint64 bkSchueler(db::Connection &c, const char *gliederung)
{
    // The branch is read from the term row the student currently stands in, with WechselNr=0, so a
    // student who had this branch only in an earlier term is not taken. MIN over no rows gives
    // null, which becomes 0 here; zeige() rejects that with its ASSERT_GT.
    return c
        .scalar(
            QStringLiteral("SELECT MIN(S.ID) FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                           "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                           "A.WechselNr=0 WHERE S.Status=2 AND S.Geloescht='-' AND A.ASDSchulgliederung=? "
                           "AND EXISTS (SELECT 1 FROM SchuelerBKAbschluss B WHERE B.Schueler_ID=S.ID)"),
            {QString::fromLatin1(gliederung)})
        .toLongLong();
}

// Everything the commands may write for a student, as one text.
QString bkStand(db::Connection &c, qint64 id)
{
    // Each query has a fixed ORDER BY or reads one row, so two calls on unchanged data give the
    // same text and a plain string comparison shows a write. Null and an empty string both turn
    // into an empty part, so a change between those two does not show.
    db::ResultSet rs;
    QStringList t;
    c.select(QStringLiteral("SELECT Zulassung, ZulassungBA, Bestanden, BestandenBA FROM SchuelerBKAbschluss "
                            "WHERE Schueler_ID=? ORDER BY Schuljahresabschnitts_ID"),
             rs, {id});
    for (const QVariantList &r : rs.rows)
        for (const QVariant &v : r)
            t << v.toString();
    c.select(
        QStringLiteral("SELECT Fach_ID, Vornote, NoteSchriftlich, MdlPruefung, NoteMuendlich, NoteAbschluss, "
                       "NoteAbschlussBA FROM SchuelerBKFaecher WHERE Schueler_ID=? ORDER BY ID"),
        rs, {id});
    for (const QVariantList &r : rs.rows)
        for (const QVariant &v : r)
            t << v.toString();
    // The averages and the qualification text live in the student's own row, not in the BK tables,
    // and commands of the page change them too.
    c.select(QStringLiteral(
                 "SELECT DurchschnittsNote, DurchschnittsnoteFHR, DSN_Text, Berufsabschluss FROM Schueler "
                 "WHERE ID=?"),
             rs, {id});
    for (const QVariantList &r : rs.rows)
        for (const QVariant &v : r)
            t << v.toString();
    // The grade rows of all the student's terms are included, not just the current one, so a grade
    // written into another term shows as well.
    c.select(QStringLiteral(
                 "SELECT L.Fach_ID, L.NotenKrz FROM SchuelerLeistungsdaten L JOIN "
                 "SchuelerLernabschnittsdaten A ON A.ID=L.Abschnitt_ID WHERE A.Schueler_ID=? ORDER BY L.ID"),
             rs, {id});
    for (const QVariantList &r : rs.rows)
        for (const QVariant &v : r)
            t << v.toString();
    return t.join(u'|');
}

// Fixture for the tests below. A test calls aufbauen() first, picks a student with bkSchueler(),
// shows it with zeige() and then works on seite. The page pointers and the answer hooks are valid
// only between a successful aufbauen() and TearDown().
class BKAbschlussDemo : public ::testing::Test
{
protected:
    // The demo Berufskolleg on the MariaDB test server, signed in as `login`.
    bool aufbauen(const QString &login = QString())
    {
        // The login has to be set before demo.aufbauen() builds the session. An empty login keeps
        // the defaults of DemoSitzung; a named one also gives up the administrator flag, so that
        // the user's own rights count.
        if (!login.isEmpty()) {
            demo.login = login;
            demo.istAdmin = false;
        }
        QString error;
        bool skipped = false;
        ovrak::DemoOptions options;
        options.students = 300;
        options.schoolForm = ovrak::demo::SchoolForm::BK;
        if (!demo.aufbauen(options, &error, &skipped)) {
            // Both ways out return false and the tests then skip, but a real error is recorded
            // first. GoogleTest ranks a failure above a skip, so such a test is still reported as
            // failed.
            if (skipped)
                return false;
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        // EXPECT and ADD_FAILURE are used here because an ASSERT macro returns without a value and
        // would not compile in a function returning bool.
        EXPECT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        anmeldung = std::make_unique<DemoAnmeldung>(demo);
        // A text ending in a question mark counts as a question and gets frageAntwort, anything
        // else gets OK. The member is read when the message comes, so a test can change the answer
        // later without setting a new handler. The handler is in place before starten().
        anmeldung->meldungAntwort = [this](const QString &text) {
            return int(text.endsWith(u'?') ? frageAntwort : ui::mrOk);
        };
        if (!anmeldung->starten()) {
            ADD_FAILURE() << anmeldung->meldungen.join(u'|').toStdString();
            return false;
        }
        // The rules report their messages through this one process-wide callback. Collecting them
        // here shows a test whether a calculation really ran. It captures the fixture, which is
        // why TearDown() has to remove it.
        rules::TPruefungsAlgorithmus::setMeldungenAnzeige(
            [this](const QStringList &zeilen, const QString &) { laufMeldungen << zeilen; });
        // Kartei() may be null; the pointer then stays null and the check below reports it,
        // instead of a crash in the first test step.
        kartei = anmeldung->fenster().Kartei() ? anmeldung->fenster().Kartei()->Kartei : nullptr;
        seite = anmeldung->fenster().findChild<TBKAbschlussSeite *>();
        EXPECT_TRUE(kartei && seite);
        return kartei && seite;
    }
    void TearDown() override
    {
        // The callback goes first because it points into this fixture, then the signed-in session
        // ends. This also runs after a skipped test, where anmeldung may still be empty; reset()
        // on an empty pointer does nothing.
        rules::TPruefungsAlgorithmus::setMeldungenAnzeige({});
        anmeldung.reset();
    }
    // Moves the list to the student and opens the page.
    void zeige(qint64 id)
    {
        // Catches the 0 that bkSchueler() gives when no student fits. A failed ASSERT in this
        // helper leaves only the helper, and the calling test goes on.
        ASSERT_GT(id, 0);
        // Moving the shared student list is what switches the student, just as a click in the list
        // would. The events are processed afterwards so that queued updates are done before the
        // tab is looked at.
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id)) << id;
        QApplication::processEvents();
        QWidget *tab = kartei->findChild<QWidget *>(QStringLiteral("tsBKAbschluss"));
        ASSERT_TRUE(tab);
        // The tab is checked before it is selected, so a hidden tab fails here and not later in a
        // check of the page's contents.
        ASSERT_TRUE(kartei->isTabVisible(kartei->indexOf(tab)));
        kartei->setCurrentWidget(tab);
        QApplication::processEvents();
    }
    QString titel(const char *feld)
    {
        // There are three outcomes: the header text for a visible column, an empty string for a
        // column that exists but is hidden, and "?" when no column has the field. Comparing with
        // QString() therefore proves that the column is there and hidden.
        DataGrid *g = seite->grdBKAbschl;
        for (int i = 0; i < g->model()->columnCount(); ++i)
            if (g->fieldForColumn(i) && g->fieldForColumn(i)->fieldName() == QLatin1String(feld))
                return g->isColumnHidden(i) ? QString()
                                            : g->model()->headerData(i, Qt::Horizontal).toString();
        return QStringLiteral("?");
    }

    // Members are destroyed in reverse order, so anmeldung, which was built from demo, goes before
    // the connection and the session data.
    DemoSitzung demo;
    db::Connection c;
    std::unique_ptr<DemoAnmeldung> anmeldung;
    // Both pointers belong to the window of anmeldung and are not owned here; they must not be
    // used after anmeldung.reset().
    QTabWidget *kartei = nullptr;
    TBKAbschlussSeite *seite = nullptr;
    // Grows over all runs of a test. A test that wants the messages of one command clears it
    // before that command.
    QStringList laufMeldungen;
    int frageAntwort = ui::mrYes;
};

TEST_F(BKAbschlussDemo, LayoutFollowsTheShownStudentsBranch)
{
    if (!aufbauen())
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    // The lowest teacher ID goes into all subject rows of the student, so row 0 of the grid can be
    // compared whatever the sort order. The update comes before zeige() so that the page reads it
    // with the student.
    const qint64 c01 = bkSchueler(c, "C01");
    const QVariant lehrer = c.scalar(QStringLiteral("SELECT MIN(ID) FROM K_Lehrer"));
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerBKFaecher SET Fachlehrer_ID=? WHERE Schueler_ID=?"),
                          {lehrer, c01}));
    zeige(c01);
    // the teacher column shows the abbreviation
    DataGrid *g = seite->grdBKAbschl;
    // The comparison runs only if the column is found. That it exists is proved further down by
    // its title, which would be "?" for a missing column.
    for (int i = 0; i < g->model()->columnCount(); ++i)
        if (g->fieldForColumn(i) && g->fieldForColumn(i)->fieldName() == QLatin1String("FachlehrerKrz"))
            EXPECT_EQ(
                g->model()->index(0, i).data().toString(),
                c.scalar(QStringLiteral("SELECT Kuerzel FROM K_Lehrer WHERE ID=?"), {lehrer}).toString());
    EXPECT_TRUE(seite->grdBKAbschl->isVisible());
    EXPECT_EQ(titel("FachSchriftlich"), QStringLiteral("schriftl.\n(FHR)"));
    EXPECT_EQ(titel("FachSchriftlichBA"), QStringLiteral("schriftl.\n(BA)"));
    // The empty title means the column exists but is hidden for this branch; a column missing
    // altogether would give "?".
    EXPECT_EQ(titel("MdlPruefung"), QString());
    EXPECT_EQ(titel("FachlehrerKrz"), QStringLiteral("Lehrkraft"));
    EXPECT_TRUE(seite->findChild<QGroupBox *>(QStringLiteral("gbBKAbschlZulassung"))->isVisible());
    EXPECT_EQ(seite->findChild<QLabel *>(QStringLiteral("lblBKZulassung"))->text(), QStringLiteral("FHR"));
    EXPECT_TRUE(seite->Aktion(QStringLiteral("Act_BKA_ZulassungPruefen"))->isVisible());
    EXPECT_TRUE(seite->Aktion(QStringLiteral("Act_BKA_ZulassungPruefen"))->isEnabled());

    // The same page now moves on to a student of another branch, so this checks the switch as
    // well: the alternative box takes the place of the subject box with its grid, and fetching
    // grades is disabled.
    zeige(bkSchueler(c, "D03"));
    EXPECT_FALSE(seite->grdBKAbschl->isVisible());
    EXPECT_TRUE(seite->findChild<QGroupBox *>(QStringLiteral("gbBKD03D04"))->isVisible());
    EXPECT_FALSE(seite->findChild<QGroupBox *>(QStringLiteral("gbBKAbschl"))->isVisible());
    EXPECT_FALSE(seite->Aktion(QStringLiteral("Act_BKA_LeistungsDatenHolen"))->isEnabled());

    // In this branch the admission check is hidden altogether, not just disabled, while the final
    // calculation stays on offer. The column for the preliminary grade is hidden too.
    zeige(bkSchueler(c, "A01"));
    EXPECT_FALSE(seite->Aktion(QStringLiteral("Act_BKA_ZulassungPruefen"))->isVisible());
    EXPECT_TRUE(seite->Aktion(QStringLiteral("Act_BKA_AbschlussBerechnen"))->isVisible());
    EXPECT_EQ(titel("Vornote"), QString());
}

// Admission, oral examinations and the final result by the real vocational rules, then the final
// grades into the term's grades; the page follows.
TEST_F(BKAbschlussDemo, CommandsRunTheVocationalRulesForTheStudent)
{
    if (!aufbauen())
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    const qint64 id = bkSchueler(c, "C01");
    zeige(id);
    // Both flags are emptied, so a value in Zulassung after the command can only come from the
    // command. The update goes straight to the table after the page was opened.
    ASSERT_TRUE(
        c.execute(QStringLiteral("UPDATE SchuelerBKAbschluss SET Zulassung=NULL, Bestanden=NULL WHERE "
                                 "Schueler_ID=?"),
                  {id}));
    // Runs without a click, through the same command object the page uses. The messages of the
    // rules arrive in laufMeldungen by the callback set in aufbauen().
    seite->Befehle().ZulassungPruefen();
    EXPECT_FALSE(
        c.scalar(QStringLiteral("SELECT Zulassung FROM SchuelerBKAbschluss WHERE Schueler_ID=?"), {id})
            .toString()
            .isEmpty());
    EXPECT_FALSE(laufMeldungen.isEmpty());
    // the page read the result again: the admission shows
    const QString zulassung =
        c.scalar(QStringLiteral("SELECT Zulassung FROM SchuelerBKAbschluss WHERE Schueler_ID=?"), {id})
            .toString();
    // The test does not fix whether the student is admitted. It only demands that the page and the
    // table agree: "+" must give true, any other value false.
    EXPECT_EQ(seite->Layout().Zugelassen, zulassung == u"+");

    // Without this the messages of the admission check would still be in the list and the next
    // check would pass even if the calculation reported nothing.
    laufMeldungen.clear();
    seite->Befehle().AbschlussBerechnen();
    EXPECT_FALSE(laufMeldungen.isEmpty());
    // the C01 student's vocational qualification is decided
    EXPECT_FALSE(
        c.scalar(QStringLiteral("SELECT COALESCE(Bestanden, BestandenBA) FROM SchuelerBKAbschluss WHERE "
                                "Schueler_ID=?"),
                 {id})
            .toString()
            .isEmpty())
        << laufMeldungen.join(u'\n').toStdString();
    // the list was read again and stands on the same student, with the page open
    EXPECT_EQ(DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt(), id);
    EXPECT_EQ(kartei->currentWidget()->objectName(), QStringLiteral("tsBKAbschluss"));

    // declined questions change nothing
    frageAntwort = ui::mrNo;
    // Taken after the calculations above, so the comparison covers just the four declined
    // commands.
    const QString vorher = bkStand(c, id);
    // These two commands get No through frageAntwort, which the handler from aufbauen() reads at
    // the moment of the question.
    seite->Befehle().AlleFaecherLoeschen();
    seite->Befehle().VorlAbschlussNotenBerechnen();
    // From here on every message is answered with Cancel, whether or not it ends in a question
    // mark. The new handler no longer looks at frageAntwort.
    anmeldung->meldungAntwort = [](const QString &) { return int(ui::mrCancel); };
    seite->Befehle().AbschlussNotenInLeistungsDaten();
    seite->Befehle().LeistungsDatenHolen();
    EXPECT_EQ(bkStand(c, id), vorher);

    // the final grades into the term's grade rows
    anmeldung->meldungAntwort = [](const QString &t) { return int(t.endsWith(u'?') ? ui::mrYes : ui::mrOk); };
    // All final grades become 2 and, below, all term grades become 5. A 2 among the grades of the
    // current term can then only have been carried over by the command.
    ASSERT_TRUE(c.execute(
        QStringLiteral("UPDATE SchuelerBKFaecher SET NoteAbschluss='2' WHERE Schueler_ID=?"), {id}));
    ASSERT_TRUE(c.execute(
        QStringLiteral("UPDATE SchuelerLeistungsdaten SET NotenKrz='5' WHERE Abschnitt_ID IN (SELECT "
                       "A.ID FROM SchuelerLernabschnittsdaten A WHERE A.Schueler_ID=?)"),
        {id}));
    seite->Befehle().AbschlussNotenInLeistungsDaten();
    // The join with Schueler limits the count to the term the student stands in. At least one
    // carried-over grade is enough, so the test does not depend on how many subjects match.
    EXPECT_GT(c.scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM SchuelerLeistungsdaten L JOIN SchuelerLernabschnittsdaten "
                           "A ON A.ID=L.Abschnitt_ID JOIN Schueler S ON S.ID=A.Schueler_ID AND "
                           "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID WHERE S.ID=? AND "
                           "L.NotenKrz='2'"),
                       {id})
                  .toInt(),
              0);

    // The same command as in the declined part, now with Yes to its question: this time the rows
    // have to go, both in the table and in the grid.
    seite->Befehle().AlleFaecherLoeschen();
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerBKFaecher WHERE Schueler_ID=?"), {id}).toInt(),
        0);
    EXPECT_EQ(seite->grdBKAbschl->model()->rowCount(), 0);
}

// After "Abschluss berechnen" the list is read again; the page then shows the same student's
// subject rows and flags, not an empty grid and empty boxes.
TEST_F(BKAbschlussDemo, PageShowsTheStudentsRowsAfterTheFinalResult)
{
    if (!aufbauen())
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    const qint64 id = bkSchueler(c, "C01");
    // Sets a known admission, so that the text "ja" at the end has a fixed source.
    ASSERT_TRUE(c.execute(
        QStringLiteral("UPDATE SchuelerBKAbschluss SET Zulassung='+', ZulassungBA='+' WHERE Schueler_ID=?"),
        {id}));
    // The update above went past the open data source of the current student, so it is read again
    // before the page is shown.
    AktSchueler->BKAbschluss->RefreshDatenQuelle();
    zeige(id);
    const int faecher =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerBKFaecher WHERE Schueler_ID=?"), {id}).toInt();
    // Needed so that the comparisons of the row counts mean something: with no subjects an empty
    // grid would pass as correct.
    ASSERT_GT(faecher, 0);
    ASSERT_EQ(seite->grdBKAbschl->model()->rowCount(), faecher);
    seite->Befehle().AbschlussBerechnen();
    // Lets updates still queued after the list was read again finish, so the checks see the page
    // in its final state.
    QApplication::processEvents();
    EXPECT_EQ(DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt(), id);
    EXPECT_EQ(seite->grdBKAbschl->model()->rowCount(), faecher);
    // An empty box would be the sign that the flags were lost when the list was read again; "ja"
    // is the display of the stored "+".
    auto *zulassung = seite->findChild<QLineEdit *>(QStringLiteral("edBKZulassung"));
    ASSERT_TRUE(zulassung);
    EXPECT_EQ(zulassung->text(), QStringLiteral("ja"));
}

// "Bestanden" shows in the box "Abschluss" and, for D03 and D04, in the alternative box: each box
// has its own field, and both show the stored flag.
TEST_F(BKAbschlussDemo, PassedFlagShowsInEveryBoxThatNamesIt)
{
    if (!aufbauen())
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    // One case: the branch to pick a student from, the name of the box, the stored flag and the
    // text the box must show.
    struct Fall
    {
        const char *gliederung;
        const char *feld;
        const char *wert;
        const char *anzeige;
    };
    // The first two cases use the same C01 student, since bkSchueler() returns the lowest ID each
    // time. The box has to turn from "ja" to "nein" when only the stored flag changes from "+" to
    // "-".
    for (const Fall &f : {Fall{"C01", "edBKBestanden", "+", "ja"}, Fall{"C01", "edBKBestanden", "-", "nein"},
                          Fall{"D03", "edBestandenD03D04", "+", "ja"}}) {
        const qint64 id = bkSchueler(c, f.gliederung);
        ASSERT_TRUE(
            c.execute(QStringLiteral("UPDATE SchuelerBKAbschluss SET Bestanden=? WHERE Schueler_ID=?"),
                      {QString::fromLatin1(f.wert), id}));
        zeige(id);
        // In the second case the list already stands on the student, so moving there cannot be
        // relied on to bring the new flag. The data source is read again first, then the page is
        // adjusted to it; the other order would show the old value.
        AktSchueler->BKAbschluss->RefreshDatenQuelle();
        seite->BKAbschlussSeiteAnpassen();
        auto *ed = seite->findChild<QLineEdit *>(QString::fromLatin1(f.feld));
        ASSERT_TRUE(ed) << f.feld;
        // isVisibleTo() asks whether the box would show if the page did, so the answer depends on
        // the layout for the branch and not on the state of the window around it.
        EXPECT_TRUE(ed->isVisibleTo(seite)) << f.gliederung;
        EXPECT_EQ(ed->text(), QString::fromLatin1(f.anzeige)) << f.gliederung << " " << f.wert;
    }
}

// The technical-school student of grade level "04" is asked where the data come from; cancelling
// fetches nothing, while the averages cleared before the question stay cleared.
TEST_F(BKAbschlussDemo, CancelledSourceQuestionLeavesTheAveragesCleared)
{
    if (!aufbauen())
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    const qint64 id = bkSchueler(c, "D01");
    ASSERT_GT(id, 0);
    // The level is set in two places: here in the student's term row, and further down in the
    // school's table of grade levels that this row refers to.
    ASSERT_TRUE(c.execute(
        QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ASDJahrgang='04' WHERE Schueler_ID=? "
                       "AND Schuljahresabschnitts_ID=(SELECT Schuljahresabschnitts_ID FROM Schueler "
                       "WHERE ID=?)"),
        {id, id}));
    // Both fields are filled first, so the nulls at the end prove that the command cleared them.
    ASSERT_TRUE(c.execute(
        QStringLiteral("UPDATE Schueler SET DurchschnittsNote='2,5', DSN_Text='zwei' WHERE ID=?"), {id}));
    // The inner queries go from the student to the current term, from there to the term row with
    // WechselNr=0 and its Jahrgang_ID. The row changed is thus the level this very student belongs
    // to.
    ASSERT_TRUE(
        c.execute(QStringLiteral("UPDATE EigeneSchule_Jahrgaenge SET ASDJahrgang='04' WHERE ID=(SELECT "
                                 "Jahrgang_ID FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=? AND "
                                 "WechselNr=0 AND Schuljahresabschnitts_ID=(SELECT Schuljahresabschnitts_ID "
                                 "FROM Schueler WHERE ID=?))"),
                  {id, id}));
    // The table was changed past the open data set, which would go on serving the rows it has
    // read. Only closing and opening it again brings in the new level.
    DM1->qryEigeneSchule_Jahrgaenge->close();
    DM1->qryEigeneSchule_Jahrgaenge->open();
    AktSchueler->Lese_Daten();
    zeige(id);
    // Checks the preparation: the question about the source depends on this level, and without it
    // the count below would fail for a reason that is hard to see.
    ASSERT_EQ(DM1->qrySchueler->fieldByName(QStringLiteral("ASDJahrgang"))->asString(), QStringLiteral("04"));
    int gefragt = 0;
    const QString name = QString::fromLatin1(mainwindow::gruppen::DlgGliederungDHolOptionen);
    // The dialogs are registered by name for the whole process, so the one in place is kept and
    // put back afterwards.
    const mainwindow::TStartDialog vorher = mainwindow::StartDialogHolen(name);
    // Returning false stands for a cancelled dialog. The function refers to the local counter, so
    // it must be removed before the test ends; for that reason no ASSERT, which would return
    // early, may stand between here and the removal.
    mainwindow::StartDialogRegistrieren(name, [&gefragt](const QVariantMap &) {
        ++gefragt;
        return false;
    });
    const int faecher =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerBKFaecher WHERE Schueler_ID=?"), {id}).toInt();
    seite->Befehle().LeistungsDatenHolen();
    mainwindow::StartDialogEntfernen(name);
    // If nothing was registered before, the name stays free after the removal; an empty function
    // is not put in its place.
    if (vorher)
        mainwindow::StartDialogRegistrieren(name, vorher);
    EXPECT_EQ(gefragt, 1);
    // The number of subject rows is the same as before the command, so the cancelled question
    // neither added nor removed any.
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerBKFaecher WHERE Schueler_ID=?"), {id}).toInt(),
        faecher);
    // The fields must be null and not just empty, which is why isNull() is asked and not the text.
    EXPECT_TRUE(c.scalar(QStringLiteral("SELECT DurchschnittsNote FROM Schueler WHERE ID=?"), {id}).isNull());
    EXPECT_TRUE(c.scalar(QStringLiteral("SELECT DSN_Text FROM Schueler WHERE ID=?"), {id}).isNull());
}

// A subject teacher without the grade rights: every command refuses where it runs, whatever the
// page's buttons say, and nothing is written.
TEST_F(BKAbschlussDemo, UserWithoutGradeRightIsRefused)
{
    if (!aufbauen(QStringLiteral("Fachlehrer")))
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    const qint64 id = bkSchueler(c, "C01");
    zeige(id);
    // The button is disabled, but the loop below calls the commands directly. The refusal
    // therefore has to come from the command itself.
    EXPECT_FALSE(seite->Aktion(QStringLiteral("Act_BKA_AbschlussBerechnen"))->isEnabled());
    const QString vorher = bkStand(c, id);
    using F = void (mainwindow::TBKAbschlussBefehle::*)();
    // Going through member pointers puts all the listed commands through the same check. A new
    // command that writes grades has to be added here by hand.
    for (F f : {&mainwindow::TBKAbschlussBefehle::AbschlussBerechnen,
                &mainwindow::TBKAbschlussBefehle::ZulassungPruefen,
                &mainwindow::TBKAbschlussBefehle::MuendlPruefungenFestlegen,
                &mainwindow::TBKAbschlussBefehle::AbschlussNotenInLeistungsDaten,
                &mainwindow::TBKAbschlussBefehle::LeistungsDatenHolen,
                &mainwindow::TBKAbschlussBefehle::VorlAbschlussNotenBerechnen,
                &mainwindow::TBKAbschlussBefehle::AlleFaecherLoeschen}) {
        // Emptied for each command, so the comparison demands exactly one message per command and
        // no question or second box besides it.
        anmeldung->meldungen.clear();
        (seite->Befehle().*f)();
        EXPECT_EQ(anmeldung->meldungen,
                  QStringList{
                      QStringLiteral("Sie haben keine Berechtigung, die Noten dieses Schülers zu ändern.")});
    }
    // The rules would have reported through the callback, so an empty list shows that no
    // calculation reported anything before the refusal.
    EXPECT_TRUE(laufMeldungen.isEmpty());
    EXPECT_EQ(bkStand(c, id), vorher);
}

// The subject box tells the office when grade input is locked (the school's lock here); the grid
// is then read-only, for the administrator too.
TEST_F(BKAbschlussDemo, SubjectBoxSaysWhenGradeInputIsLocked)
{
    if (!aufbauen())
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    zeige(bkSchueler(c, "C01"));
    auto *box = seite->findChild<QGroupBox *>(QStringLiteral("gbBKFaecher"));
    ASSERT_TRUE(box);
    // Makes sure that the box whose title is checked is really the one around the subject grid.
    EXPECT_TRUE(box->isAncestorOf(seite->grdBKAbschl));
    struct Fall
    {
        bool gesperrt;
        const char *titel;
    };
    // Locked comes first, then unlocked, so the second round also proves that the addition to the
    // title goes away and the grid can be edited again. The last round leaves the lock off.
    for (const Fall &f : {Fall{true, "Fächer (Noteneingabe gesperrt)"}, Fall{false, "Fächer"}}) {
        // The lock is set only in the settings in memory. The page learns of it when it is
        // adjusted, so the call below is needed.
        TessilSettings->FSchulOptionen.NoteneingabeGesperrt = f.gesperrt;
        seite->BKAbschlussSeiteAnpassen();
        // The title holds an umlaut, which takes two bytes in UTF-8; read as Latin-1 it would
        // become two characters and the comparison would fail.
        EXPECT_EQ(box->title(), QString::fromUtf8(f.titel));
        EXPECT_EQ(seite->grdBKAbschl->isReadOnly(), f.gesperrt);
    }
}

// The page for a student of each of several branches (TESSIL_UI_SCREENSHOTS names the folder).
TEST_F(BKAbschlussDemo, ScreenshotsOfTheBranches)
{
    // Asked before aufbauen(), so that a run without an output folder does not build the demo
    // school for nothing.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    if (!aufbauen())
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    for (const char *g : {"A01", "C01", "C03", "D01", "D03", "E01"}) {
        const qint64 id = bkSchueler(c, g);
        ASSERT_GT(id, 0) << g;
        zeige(id);
        // The branch becomes part of the name, so "A01" gives "karte-bk-A01" and no picture
        // replaces another.
        uitest::shootWindow(&anmeldung->fenster(), QStringLiteral("karte-bk-%1").arg(QLatin1String(g)));
    }
}

// "Wechsel innerhalb der eigenen Schule" at the vocational college: the own school and the
// section become the previous school ("BKB01"), the leaving data go, and the student gets the
// section of the new class; the office is told so.
TEST_F(BKAbschlussDemo, InternalMoveRecordsTheOwnSchoolAndTheNewClass)
{
    if (!aufbauen())
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    const qint64 id = bkSchueler(c, "B01");
    const qint64 klasse =
        c.scalar(QStringLiteral("SELECT MIN(ID) FROM Klassen WHERE Klasse='BFMa'")).toLongLong();
    ASSERT_GT(klasse, 0);
    // The leaving type gets a known value that has to turn up in LSEntlassArt later. The reason is
    // emptied, so the text found in LSEntlassgrund can only come from the move.
    ASSERT_TRUE(
        c.execute(QStringLiteral("UPDATE Schueler SET Entlassart='5A', Entlassgrund=NULL WHERE ID=?"), {id}));
    AktSchueler->Lese_Daten();
    zeige(id);
    // This local variable hides the fixture's member of the same name: from here on seite is the
    // page for school attendance, not the BK page.
    auto *seite = anmeldung->fenster().findChild<mainwindow::TSchulbesuchSeite *>();
    ASSERT_TRUE(seite);
    const QString name = QString::fromLatin1(mainwindow::DlgKlassenAuswahl);
    const mainwindow::TStartDialog vorher = mainwindow::StartDialogHolen(name);
    // Answers the class selection in place of the dialog. The choice goes back through the result
    // object the caller passes in under "Ergebnis", and true stands for confirmed. If the caller
    // passed no such object, nothing is entered.
    mainwindow::StartDialogRegistrieren(name, [klasse](const QVariantMap &args) {
        if (const auto e = args.value(QStringLiteral("Ergebnis")).value<mainwindow::TDialogErgebnis>()) {
            e->insert(QStringLiteral("Klassen_ID"), klasse);
            e->insert(QStringLiteral("InLS"), true);
            e->insert(QStringLiteral("InAbgListe"), false);
        }
        return true;
    });
    // Drops the messages from the sign-in and from showing the student, so the text searched for
    // below belongs to this move.
    anmeldung->meldungen.clear();
    // Questions asked during the move are answered No; the move itself has to succeed all the
    // same.
    frageAntwort = ui::mrNo;
    const bool gewechselt = seite->WechselInnerhalbSchule();
    mainwindow::StartDialogEntfernen(name);
    if (vorher)
        mainwindow::StartDialogRegistrieren(name, vorher);
    EXPECT_TRUE(gewechselt);
    EXPECT_TRUE(anmeldung->meldungen.contains(personaldaten::kWechselAusgefuehrt))
        << anmeldung->meldungen.join(u'|').toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(
        c.select(QStringLiteral("SELECT LSSGL, LSSGL_SIM, LSEntlassgrund, LSEntlassArt, Entlassart FROM "
                                "Schueler WHERE ID=?"),
                 rs, {id}));
    ASSERT_EQ(rs.rows.size(), 1);
    // LSSGL joins the school form and the old section, "BK" and "B01", while LSSGL_SIM holds the
    // section alone.
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("BKB01"));
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("B01"));
    EXPECT_EQ(rs.rows[0][2].toString(), QStringLiteral("Interner Wechsel"));
    // The value moved: "5A" now stands with the previous school, and Entlassart in the same row is
    // null again.
    EXPECT_EQ(rs.rows[0][3].toString(), QStringLiteral("5A"));
    EXPECT_TRUE(rs.rows[0][4].isNull());
    // The new class must stand in the current term's row with WechselNr=0, the same kind of row
    // bkSchueler() uses to find a student's branch.
    EXPECT_EQ(c.scalar(QStringLiteral(
                           "SELECT A.Klassen_ID FROM SchuelerLernabschnittsdaten A JOIN Schueler S ON "
                           "S.ID=A.Schueler_ID AND S.Schuljahresabschnitts_ID=A.Schuljahresabschnitts_ID "
                           "WHERE S.ID=? AND A.WechselNr=0"),
                       {id})
                  .toLongLong(),
              klasse);
}

// The tab "Ergebnis Versetzungs-/Abschluss-Berechnung" of the current term shows the text the last
// check wrote into the term row, after "Versetzungs-Berechnung" and for the next student.
TEST_F(BKAbschlussDemo, TermTabShowsTheLastCheckResult)
{
    if (!aufbauen())
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    const qint64 id = bkSchueler(c, "B01");
    ASSERT_GT(id, 0);
    // zeige() is not used here because it would open the BK page; this test needs the tab of the
    // current term.
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
    QApplication::processEvents();
    kartei->setCurrentWidget(kartei->findChild<QWidget *>(QStringLiteral("tsAktHJ")));
    QApplication::processEvents();
    auto *felder = anmeldung->fenster().findChild<mainwindow::TAktAbschnittFelder *>();
    ASSERT_TRUE(felder);
    auto *memo = felder->memPruefAlgoErgebnis;
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->parentWidget()->objectName(), QStringLiteral("tsAbschlussBerechnung"));
    // Triggers the real action, so the whole path is covered: the rules run, the result is stored
    // in the term row and the tab reads it again.
    felder->Act_ZeugnisAbs_Versetzungs->trigger();
    QApplication::processEvents();
    const QString gespeichert =
        c.scalar(QStringLiteral(
                     "SELECT A.PruefAlgoErgebnis FROM SchuelerLernabschnittsdaten A JOIN Schueler S ON "
                     "S.ID=A.Schueler_ID AND S.Schuljahresabschnitts_ID=A.Schuljahresabschnitts_ID "
                     "WHERE S.ID=? AND A.WechselNr=0"),
                 {id})
            .toString();
    // Two empty texts would also be equal, so the stored text must first be shown to be a real
    // result.
    ASSERT_TRUE(gespeichert.contains(QStringLiteral("Prüfungsordnung"))) << gespeichert.toStdString();
    // QPlainTextEdit returns its lines separated by a single line feed, while the stored text may
    // hold carriage return and line feed. Without the replacement texts with equal lines would
    // differ.
    EXPECT_EQ(memo->toPlainText(),
              QString(gespeichert).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // another student without a check shows nothing of the first one's
    const qint64 anderer =
        c.scalar(QStringLiteral("SELECT MIN(ID) FROM Schueler WHERE Status=2 AND ID<>?"), {id}).toLongLong();
    // The other student may have a stored result of its own. It is removed from all terms before
    // the list moves there, so any text left in the box would be the first student's.
    ASSERT_TRUE(
        c.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET PruefAlgoErgebnis=NULL WHERE "
                                 "Schueler_ID=?"),
                  {anderer}));
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), anderer));
    QApplication::processEvents();
    EXPECT_TRUE(memo->toPlainText().isEmpty()) << memo->toPlainText().toStdString();
}

// "Leistungsdaten holen" asks for the section the data come from; cancelled, nothing is fetched,
// chosen, the subject rows are those of the section's grades. Without the question the command
// fetched nothing at all.
TEST_F(BKAbschlussDemo, FetchingTheDataAsksForTheSection)
{
    if (!aufbauen())
        GTEST_SKIP_("no MariaDB test server (TESSIL_MARIADB_* not set)");
    const qint64 id = bkSchueler(c, "C01");
    // With no subject rows to start from, the counts below are exactly what the command fetched.
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM SchuelerBKFaecher WHERE Schueler_ID=?"), {id}));
    zeige(id);
    // The expected number: the student's grades in the session's current term, from the row with
    // WechselNr=0 and marked with "+" for the report. The command has to bring one subject row for
    // each of them.
    const int noten =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerLeistungsdaten L JOIN "
                                "SchuelerLernabschnittsdaten A ON A.ID=L.Abschnitt_ID WHERE "
                                "A.Schueler_ID=? AND A.Schuljahresabschnitts_ID=? AND A.WechselNr=0 "
                                "AND L.AufZeugnis='+'"),
                 {id, EigeneSchuleObj->AktAbschnittID()})
            .toInt();
    ASSERT_GT(noten, 0);
    int gefragt = 0;
    bool waehlen = false;
    // Only the dialog for choosing the section is answered here; for any other dialog the function
    // returns no answer of its own. It refers to local variables, so waehlen can be switched
    // between the runs, and it has to be taken out again at the end.
    anmeldung->weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (!qobject_cast<TFrm_AbschnittWaehlen *>(r.dialog))
            return std::nullopt;
        ++gefragt;
        return int(waehlen ? QDialog::Accepted : QDialog::Rejected);
    };
    const auto faecher = [&] {
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerBKFaecher WHERE Schueler_ID=?"), {id})
            .toInt();
    };
    // The first run is rejected and leaves 0 rows, the second is accepted and brings them all. The
    // counter goes to 1 and then to 2, so the question comes exactly once in each run.
    seite->Befehle().LeistungsDatenHolen();
    EXPECT_EQ(gefragt, 1);
    EXPECT_EQ(faecher(), 0);
    waehlen = true;
    seite->Befehle().LeistungsDatenHolen();
    EXPECT_EQ(gefragt, 2);
    EXPECT_EQ(faecher(), noten);
    EXPECT_EQ(seite->grdBKAbschl->model()->rowCount(), noten);
    // The function refers to locals of this test and must not outlive them.
    anmeldung->weitere = {};
}

} // namespace
