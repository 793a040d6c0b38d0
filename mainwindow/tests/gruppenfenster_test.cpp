// The group window in the main window, signed in on a demo school over HTTPS: every tab of the
// ribbon's group-process page rendered at a Gymnasium, a Grundschule and a Berufskolleg
// (TESSIL_UI_SCREENSHOTS names the folder; skipped otherwise), and a walk through four of its
// buttons over marked students as the administrator and as a class teacher.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/query.h"
#include "core/school/markierteschueler.h"
#include "groups/dialoge/optionsdialoge.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppeninhalt.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"
#include "students/abschnittwaehlendialog.h"
#include "ui/datagrid.h"
#include "ui/messagelist.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;
using namespace mainwindow;

namespace {

// Drives the group window through the real main window, signed in on a demo school built for the
// run. The screenshot test runs the ribbon actions of this table and shoots the tabs that are
// visible and enabled. The parameterised test spoils the data of two students over its own
// connection, signs in, marks both, clicks four buttons and reads the database again to see whose
// data changed. The order matters there: the data are prepared and the handler answering modal
// dialogs is installed before the sign-in.
const char *const kGruppenSeiten[] = {"Act_GroupProcesses_Allgemein",      "Act_GroupProcesses_Abitur",
                                      "Act_GroupProcesses_BKAbschluss",    "Act_GroupProcesses_Faecher",
                                      "Act_GroupProcesses_Teilleistungen", "Act_GroupProcesses_Noten",
                                      "Act_GroupProcesses_LernAbschnitte"};

TEST(Screenshots, GroupWindowEveryTabAtThreeSchoolForms)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    using ovrak::demo::SchoolForm;
    // Each school form gets its own demo school and sign-in; both are locals of the loop body and
    // are gone before the next form starts.
    for (SchoolForm sf : {SchoolForm::GY, SchoolForm::G, SchoolForm::BK}) {
        const QString kuerzel = ovrak::demo::schoolFormName(sf);
        DemoSitzung demo;
        QString error;
        ovrak::DemoOptions options;
        options.students = 200;
        options.schoolForm = sf;
        DEMO_AUFBAUEN(demo, options);
        // one class of the final year (Gymnasium: Q2), where the tabs "Abitur" and "BK-Abschluss"
        // appear; none at the Grundschule
        QString abschlussKlasse;
        // The connection lives only in this block, so it is gone before the program signs in.
        if (sf != SchoolForm::G) {
            db::Connection c;
            ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
            // The bound value switches the year filter: 0 at the Gymnasium leaves only year Q2, 1
            // at the Berufskolleg makes the OR true for every class. The join with the sections
            // keeps classes that have students, and MIN takes the first name in sort order.
            abschlussKlasse =
                c.scalar(
                     QStringLiteral("SELECT MIN(K.Klasse) FROM Klassen K, EigeneSchule E, "
                                    "EigeneSchule_Jahrgaenge J, SchuelerLernabschnittsdaten A WHERE "
                                    "K.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID AND "
                                    "J.ID=K.Jahrgang_ID AND A.Klassen_ID=K.ID AND (J.ASDJahrgang='Q2' OR ?)"),
                     {sf == SchoolForm::BK ? 1 : 0})
                    .toString();
            // MIN over no rows yields NULL, which arrives here as an empty string; without a class
            // the second pass below would be skipped.
            ASSERT_FALSE(abschlussKlasse.isEmpty());
        }
        DemoAnmeldung anmeldung(demo);
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        TAktionsTabelle *t = fenster.Aktionen();
        ASSERT_NE(t, nullptr);
        TSchuelerListe *liste = fenster.SchuelerListe();
        QStringList gezeigt;
        // Runs once or twice per school form; zusatz keeps the file names of the second pass
        // apart. An ASSERT inside ends only this call, and the test goes on after it.
        const auto seitenZeigen = [&](const QString &zusatz) {
            t->Ausfuehren(t->Aktion(QStringLiteral("Act_GroupProcesses_Main")));
            for (const char *name : kGruppenSeiten) {
                QAction *a = t->Aktion(QString::fromLatin1(name));
                ASSERT_NE(a, nullptr) << name;
                // gezeigt outlives the call, so the second pass shoots only tabs that the first
                // one did not show.
                if (!a->isVisible() || !a->isEnabled() || gezeigt.contains(QLatin1String(name)))
                    continue;
                t->Ausfuehren(a);
                QApplication::processEvents();
                // Running the action must have switched the main window to the group processes;
                // otherwise the picture would show another page.
                ASSERT_EQ(int(ModeSwitcher()->Mode()), int(MODE_GRUPPENPROZESSE_AUFRUFEN))
                    << name << " " << anmeldung.meldungen.join(u'|').toStdString();
                auto *gruppen =
                    groups::GruppenAktion
                        ? qobject_cast<groups::TFrm_GruppenInhalt *>(groups::GruppenAktion->Gruppenfenster())
                        : nullptr;
                ASSERT_NE(gruppen, nullptr);
                // a tab the ribbon offers shows buttons
                EXPECT_FALSE(gruppen->SichtbareKnoepfe().isEmpty()) << kuerzel.toStdString() << " " << name;
                // mid(19) cuts the prefix "Act_GroupProcesses_", which is 19 characters long:
                // "Act_GroupProcesses_Abitur" leaves "Abitur".
                uitest::shootWindow(&fenster, QStringLiteral("gruppenfenster-%1-%2%3")
                                                  .arg(kuerzel, QString::fromLatin1(name).mid(19), zusatz));
                gezeigt << QLatin1String(name);
            }
        };
        // two students marked: the window asks which students to work on
        DataGrid *grid = liste->grdSchueler;
        grid->clearSelection();
        // Rows 0 and 2, so the marked rows are not adjacent. Select without Clear adds the second
        // row to the first instead of replacing it.
        for (int z : {0, 2})
            grid->selectionModel()->select(grid->model()->index(z, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QApplication::processEvents();
        seitenZeigen(QString());
        if (!abschlussKlasse.isEmpty()) {
            // The marks are dropped and the window goes back to the student mode before the list
            // is filtered, so the second pass starts from the class alone.
            grid->clearSelection();
            ModeSwitcher()->setMode(MODE_Schueler);
            QApplication::processEvents();
            liste->ledAuswKlasse->setCurrentText(abschlussKlasse);
            // The search is started by calling its handler; setting the combo box only names the
            // class.
            liste->btnStArtSearchClick();
            QApplication::processEvents();
            seitenZeigen(QStringLiteral("-") + abschlussKlasse);
            // Either pass may have shown the tab, since gezeigt collects both.
            EXPECT_TRUE(gezeigt.contains(QLatin1String(
                sf == SchoolForm::GY ? "Act_GroupProcesses_Abitur" : "Act_GroupProcesses_BKAbschluss")))
                << gezeigt.join(u',').toStdString();
        }
        // Counts different tabs over both passes, at least four of the seven in the table; the
        // Grundschule has to reach this with the first pass alone.
        EXPECT_GE(gezeigt.size(), 4) << kuerzel.toStdString();
    }
}

} // namespace

namespace {

// Two marked students of the lower school, one in the class the class-teacher account leads:
// "Doppelte Fächer löschen", "Fächer in Leistungsdaten neu sortieren", "Fehlstunden-Summen autom.
// berechnen" and "Fächer ohne Noten suchen" by their buttons, as a user reaches them.
class GruppenRundgang : public testing::TestWithParam<bool>
{
protected:
    // What the test must remember of a prepared student to find his rows again after the clicks.
    // An id of 0 means that no student matched.
    struct Schueler
    {
        qint64 id = 0;
        qint64 abschnitt = 0; // main section of the current term
        qint64 doppelt = 0;   // the second row of a subject
        QString name;
    };

    // A student of the lower school in the class given or outside it, with his data prepared: a
    // duplicate subject row, every row sorted 9999, one row without grade, 7 hours absent as the
    // single absences and the subject rows count them, and a wrong sum.
    Schueler vorbereiten(db::Connection &c, qint64 klasse, bool inDerKlasse)
    {
        Schueler s;
        db::ResultSet rs;
        // The comparison (A.Klassen_ID=?) = ? serves both cases: with 1 it keeps students of the
        // class, with 0 those of other classes. A section without a class gives NULL and drops out
        // either way. At least three subject rows are required so that the first and the last,
        // which are prepared differently below, are different rows.
        EXPECT_TRUE(c.select(
            QStringLiteral(
                "SELECT S.ID, A.ID, S.Name, S.Vorname FROM Schueler S, SchuelerLernabschnittsdaten A, "
                "EigeneSchule_Jahrgaenge J WHERE A.Schueler_ID=S.ID AND "
                "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 AND "
                "J.ID=A.Jahrgang_ID AND J.ASDJahrgang IN ('05','06','07','08','09') AND S.Status=2 AND "
                "S.Geloescht='-' AND (A.Klassen_ID=?) = ? AND (SELECT COUNT(*) FROM SchuelerLeistungsdaten L "
                "WHERE L.Abschnitt_ID=A.ID) >= 3 ORDER BY S.ID"),
            rs, {klasse, inDerKlasse ? 1 : 0}))
            << c.lastErrorText().toStdString();
        // The caller asserts on the ids, so a missing student ends the test there and nothing is
        // written here.
        if (rs.rows.isEmpty())
            return s;
        s.id = rs.rows.first().at(0).toLongLong();
        s.abschnitt = rs.rows.first().at(1).toLongLong();
        s.name = rs.rows.first().at(2).toString() + QStringLiteral(", ") + rs.rows.first().at(3).toString();
        db::ResultSet zeilen;
        // Read before the duplicate is inserted, so first and last below mean rows the student
        // already had.
        EXPECT_TRUE(
            c.select(QStringLiteral("SELECT ID, Fach_ID FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=? "
                                    "ORDER BY ID"),
                     zeilen, {s.abschnitt}));
        // The maximum is taken over the whole table, not the section: if the highest ID is 4000,
        // the duplicate gets 4001.
        s.doppelt = c.scalar(QStringLiteral("SELECT MAX(ID) FROM SchuelerLeistungsdaten")).toLongLong() + 1;
        const QVariant fach = zeilen.rows.first().at(1);
        EXPECT_TRUE(c.execute(QStringLiteral("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, "
                                             "NotenKrz, FehlStd) VALUES (?, ?, ?, '3', 0)"),
                              {s.doppelt, s.abschnitt, fach}))
            << c.lastErrorText().toStdString();
        // Covers the duplicate as well, whose grade '3' thereby becomes '2' like the others. It
        // must run before the next update, which it would otherwise undo.
        EXPECT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerLeistungsdaten SET Sortierung=9999, FehlStd=0, "
                                             "NotenKrz='2' WHERE Abschnitt_ID=?"),
                              {s.abschnitt}));
        // Only the last original row carries the 7 hours and lacks a grade; this is the row the
        // search for missing grades has to find.
        EXPECT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerLeistungsdaten SET FehlStd=7, NotenKrz=NULL "
                                             "WHERE ID=?"),
                              {zeilen.rows.last().at(0)}));
        // Absences the demo school already holds would be added to the 7, and the expected sum
        // would no longer be known.
        EXPECT_TRUE(
            c.execute(QStringLiteral("DELETE FROM SchuelerFehlstunden WHERE Abschnitt_ID=?"), {s.abschnitt}));
        // COALESCE lets the numbering start at 1 when the table is empty.
        EXPECT_TRUE(c.execute(
            QStringLiteral("INSERT INTO SchuelerFehlstunden (ID, Abschnitt_ID, Datum, FehlStd, Entschuldigt) "
                           "VALUES (?, ?, ?, 7, '+')"),
            {c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM SchuelerFehlstunden")),
             s.abschnitt, QDate::currentDate()}))
            << c.lastErrorText().toStdString();
        // 9999 differs from the correct 7, so a sum that was not recalculated is recognisable
        // afterwards.
        EXPECT_TRUE(
            c.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET SumFehlStd=9999 WHERE ID=?"),
                      {s.abschnitt}));
        return s;
    }

    // Runs a query with the section as its one bound value. NULL or no row reads as 0, which for
    // the sum equals neither 7 nor 9999 and so fails the check.
    static int zahl(db::Connection &c, const char *sql, qint64 abschnitt)
    {
        return c.scalar(QString::fromLatin1(sql), {abschnitt}).toInt();
    }
};

// Runs once per account with the same two students marked. The administrator must change both; the
// class teacher must change only the one in his class, while the other keeps the prepared values.
TEST_P(GruppenRundgang, FourButtonsChangeTheMarkedStudentsTheUserMayChange)
{
    const bool klassenlehrer = GetParam();
    DemoSitzung demo;
    // The account is chosen before the school is built and before the sign-in, both of which are
    // given demo.
    if (klassenlehrer) {
        demo.login = QStringLiteral("Klassenlehrer");
        demo.istAdmin = false;
    }
    QString error;
    ovrak::DemoOptions options;
    options.students = 200;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // the class the class-teacher account leads in the current term; for the administrator the
    // class of the first lower-school student
    const qint64 klasse =
        klassenlehrer
            ? c.scalar(QStringLiteral("SELECT MIN(K.ID) FROM Klassen K, KlassenLehrer KL, Benutzer B, "
                                      "Credentials C, EigeneSchule E WHERE KL.Klassen_ID=K.ID AND "
                                      "KL.Lehrer_ID=B.Lehrer_ID AND B.CredentialID=C.ID AND "
                                      "C.Benutzername='Klassenlehrer' AND "
                                      "K.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID"))
                  .toLongLong()
            : c.scalar(QStringLiteral("SELECT MIN(A.Klassen_ID) FROM SchuelerLernabschnittsdaten A, "
                                      "EigeneSchule E, EigeneSchule_Jahrgaenge J WHERE "
                                      "A.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID AND "
                                      "J.ID=A.Jahrgang_ID AND J.ASDJahrgang='05'"))
                  .toLongLong();
    // A MIN without a match is NULL and turns into 0, so this also catches an account that leads
    // no class in the current term.
    ASSERT_GT(klasse, 0);
    // the school sums absences from the single absences in both stages
    for (const char *schluessel : {"FehlzeitenBerechnungsmodus", "FehlzeitenBerechnungsmodusS2"}) {
        // Removes whatever setting the demo school brought, so that the inserted one is the only
        // global value for its key.
        ASSERT_TRUE(
            c.execute(QStringLiteral("DELETE FROM Client_Konfiguration_Global WHERE AppName='Tessil3000' "
                                     "AND Schluessel=?"),
                      {QString::fromLatin1(schluessel)}));
        ASSERT_TRUE(
            c.execute(QStringLiteral("INSERT INTO Client_Konfiguration_Global (AppName, Schluessel, Wert) "
                                     "VALUES ('Tessil3000', ?, '1')"),
                      {QString::fromLatin1(schluessel)}))
            << c.lastErrorText().toStdString();
    }
    // Both students are prepared before the sign-in, so the program meets the changed data from
    // the start. The two calls differ in the class condition and can never return the same
    // student.
    const Schueler eigen = vorbereiten(c, klasse, true);
    const Schueler fremd = vorbereiten(c, klasse, false);
    ASSERT_GT(eigen.id, 0) << "no lower-school student in the class teacher's class";
    ASSERT_GT(fremd.id, 0);

    DemoAnmeldung anmeldung(demo);
    QStringList liste; // the closing message list
    int optionenGefragt = 0;
    // Answers the modal dialogs the clicks open, which would otherwise wait for a user. A dialog
    // it does not know is handed back with nullopt.
    anmeldung.weitere = [&liste, &optionenGefragt](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (auto *ml = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            // Lines are appended, so the lists of several buttons would run together unless liste
            // is cleared in between.
            liste << ml->lines();
            return int(QDialog::Accepted);
        }
        if (qobject_cast<TFrm_AbschnittWaehlen *>(r.dialog))
            return int(QDialog::Accepted); // opens on the current term
        if (qobject_cast<groups::TFrm_FaecherOhneNotenOptionen *>(r.dialog)) {
            ++optionenGefragt; // every subject, not only those on the certificate
            return int(QDialog::Accepted);
        }
        return std::nullopt;
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    TAktionsTabelle *t = fenster.Aktionen();

    // mark the two in the student list
    DataGrid *grid = fenster.SchuelerListe()->grdSchueler;
    db::Query *q = DM1->qrySchueler;
    grid->clearSelection();
    int markiert = 0;
    // The row number of the query is used as the row number of the grid, so both must be in the
    // same order.
    for (int r = 0; r < q->recordCount(); ++r) {
        const qint64 id = q->rowValue(r, q->fieldIndex(QStringLiteral("ID"))).toLongLong();
        if (id != eigen.id && id != fremd.id)
            continue;
        grid->selectionModel()->select(grid->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ++markiert;
    }
    // Fails if one of the two is not in the list at all, for instance because a filter hides him.
    ASSERT_EQ(markiert, 2);
    QApplication::processEvents();
    // The group window works on the program's own set of marked students, so the selection must
    // have arrived there before a button is clicked.
    ASSERT_EQ(MarkierteSchueler().Count(), 2);

    // Opens a ribbon page, finds the button by its object name and clicks it. The window is
    // fetched anew for every click, and the dialogs that follow are answered by the handler above.
    const auto knopf = [&](const char *seite, const char *name) {
        t->Ausfuehren(t->Aktion(QString::fromLatin1(seite)));
        QApplication::processEvents();
        auto *f = groups::GruppenAktion
                      ? qobject_cast<groups::TFrm_GruppenInhalt *>(groups::GruppenAktion->Gruppenfenster())
                      : nullptr;
        EXPECT_NE(f, nullptr);
        if (!f)
            return;
        // "nur explizit markierte Schüler" is offered and taken
        EXPECT_TRUE(f->rgrpSel->isVisibleTo(f)) << name;
        EXPECT_EQ(f->rgrpSelIndex(), 1) << name;
        QPushButton *b = f->Knopf(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        // Knopf alone does not show that the page offers the button, so its place among the
        // visible ones is checked too.
        EXPECT_TRUE(f->SichtbareKnoepfe().contains(b)) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
        QApplication::processEvents();
    };
    knopf("Act_GroupProcesses_Faecher", "btnDoppelteFaecher");
    knopf("Act_GroupProcesses_Faecher", "btnFaecherSortieren");
    knopf("Act_GroupProcesses_Noten", "btnFehlstdAuto");
    // Drops the messages of the first three buttons; otherwise a name found below could come from
    // them and not from the search.
    liste.clear();
    knopf("Act_GroupProcesses_Noten", "btnOhneNoten");
    // Exactly one options dialog in the whole walk, so none of the other three buttons may open
    // it.
    EXPECT_EQ(optionenGefragt, 1);

    // Looks for the inserted row by its ID: the button must delete this later row, not the
    // original one with the same subject.
    const auto doppelt = [&](const Schueler &s) {
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE ID=?"), {s.doppelt})
            .toInt();
    };
    const auto unsortiert = [&](const Schueler &s) {
        return zahl(c, "SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=? AND Sortierung=9999",
                    s.abschnitt);
    };
    const auto summe = [&](const Schueler &s) {
        return zahl(c, "SELECT SumFehlStd FROM SchuelerLernabschnittsdaten WHERE ID=?", s.abschnitt);
    };
    const QString gefunden = liste.join(u'\n');
    for (const Schueler *s : {&eigen, &fremd}) {
        // True for both students as administrator, and only for eigen as class teacher.
        const bool aendert = s == &eigen || !klassenlehrer;
        SCOPED_TRACE(s->name.toStdString() + (aendert ? " changes" : " stays"));
        EXPECT_EQ(doppelt(*s), aendert ? 0 : 1);
        if (aendert)
            EXPECT_EQ(unsortiert(*s), 0);
        else
            EXPECT_GT(unsortiert(*s), 0);
        // 7 is the one single absence inserted for the section; 9999 is the prepared sum, left
        // untouched.
        EXPECT_EQ(summe(*s), aendert ? 7 : 9999);
        // the search only reads: it names both
        EXPECT_TRUE(gefunden.contains(s->name)) << gefunden.toStdString();
    }
    // Being refused a student must not surface as an error message either. The match is
    // case-sensitive, and "Fehlstunden" does not contain "Fehler".
    EXPECT_TRUE(anmeldung.meldungen.filter(QStringLiteral("Fehler")).isEmpty())
        << anmeldung.meldungen.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Konten, GruppenRundgang, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &i) {
                             // Gives the runs the readable suffixes Admin and Klassenlehrer in
                             // place of the numbers 0 and 1.
                             return std::string(i.param ? "Klassenlehrer" : "Admin");
                         });

} // namespace
