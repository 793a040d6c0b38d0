// Master-data group actions in the signed-in main window on a demo school: after "Prozess ausführen"
// the student list shows the new ID-card numbers at once, and students whose new status takes them
// out of the list leave the list and the selection.

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/query.h"
#include "core/school/markierteschueler.h"
#include "groups/dialoge/gruppenaendern.h"
#include "groups/dialoge/gruppenaendernplan.h"
#include "groups/grids/frmstundentafelwaehlen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppeninhalt.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"
#include "ui/datagrid.h"
#include "ui/messagelist.h"

using namespace sessiontest;
using namespace mainwindow;

namespace {

// The list's value of one column for a student; empty when the list does not hold him.
QString listenWert(db::Query *q, qint64 id, const QString &spalte)
{
    // Reads the rows by index from 0 to recordCount() - 1 and compares the ID column as a 64-bit
    // number, so the first row with that ID decides the result.
    for (int r = 0; r < q->recordCount(); ++r)
        if (q->rowValue(r, q->fieldIndex(QStringLiteral("ID"))).toLongLong() == id)
            return q->rowValue(r, q->fieldIndex(spalte)).toString();
    // A student whose column is NULL gives an empty string as well, so this result alone does not
    // tell "not in the list" from "no value". Use inListe to ask whether he is there.
    return QString();
}

// Tells whether a row of the list carries the ID, whatever its other columns hold. The status
// check below needs this, because an empty listenWert could also mean an empty column.
bool inListe(db::Query *q, qint64 id)
{
    for (int r = 0; r < q->recordCount(); ++r)
        if (q->rowValue(r, q->fieldIndex(QStringLiteral("ID"))).toLongLong() == id)
            return true;
    return false;
}

// Marks two students in the grid, runs two group processes on them through the same actions the
// ribbon uses, and after each compares the list with what a separate connection reads from the
// database. The second process builds on the first: the same two IDs are followed until their new
// status removes them.
TEST(GruppenStammdaten, IdCardNumbersAndAStatusChangeShowInTheStudentListAtOnce)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 200;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // With every number emptied beforehand, a number found later must come from the group process
    // and not from the demo data.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE Schueler SET Ausweisnummer=NULL")));

    DemoAnmeldung anmeldung(demo);
    anmeldung.weitere = [](const ui::ModalRequest &r) -> std::optional<QVariant> {
        // Message lists that open during the run are accepted here, so no modal dialog waits for a
        // user. Other requests get no answer from this function.
        if (qobject_cast<TFrm_MessageList *>(r.dialog))
            return int(QDialog::Accepted);
        return std::nullopt;
    };
    // The answer function is set before the sign-in starts, so dialogs that open during the
    // sign-in reach it too.
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    TAktionsTabelle *t = fenster.Aktionen();
    db::Query *q = DM1->qrySchueler;
    ASSERT_GE(q->recordCount(), 3);
    // The IDs are kept instead of row numbers, because rows can move or vanish when the list is
    // read again.
    QList<qint64> zwei;
    for (int r : {0, 1})
        zwei << q->rowValue(r, q->fieldIndex(QStringLiteral("ID"))).toLongLong();
    DataGrid *grid = fenster.SchuelerListe()->grdSchueler;
    // Whatever was selected after the sign-in goes first. Otherwise the count of 2 below could
    // fail, or the processes could reach other students.
    grid->clearSelection();
    for (int r : {0, 1})
        grid->selectionModel()->select(grid->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::processEvents();
    // Confirms that the grid's selection has arrived in MarkierteSchueler before a process runs on
    // it.
    ASSERT_EQ(MarkierteSchueler().Count(), 2);

    // "Ausweisnummern automatisch generieren", then "Prozess ausführen"
    t->Ausfuehren(t->Aktion(QStringLiteral("Act_GroupProcesses_Main")));
    t->Ausfuehren(t->Aktion(QStringLiteral("Act_GroupProcesses_Allgemein")));
    QApplication::processEvents();
    ASSERT_NE(groups::GruppenAktion, nullptr);
    auto *gruppen = qobject_cast<groups::TFrm_GruppenInhalt *>(groups::GruppenAktion->Gruppenfenster());
    ASSERT_NE(gruppen, nullptr);
    // The process is picked by the button's object name. The checks that follow matter because
    // click() on a disabled button does nothing, and the fault would then show up much later as
    // missing numbers.
    QPushButton *knopf = gruppen->Knopf(QStringLiteral("btnAusweisnummern"));
    ASSERT_NE(knopf, nullptr);
    ASSERT_TRUE(knopf->isEnabled());
    knopf->click();
    QApplication::processEvents();
    t->Ausfuehren(t->Aktion(QStringLiteral("Act_GroupProcesses_Execute")));
    QApplication::processEvents();
    // The query is fetched from DM1 again, so the checks look at the list as it stands after the
    // process even if another query object has taken its place.
    q = DM1->qrySchueler;
    for (qint64 id : zwei) {
        const QString gespeichert =
            c.scalar(QStringLiteral("SELECT Ausweisnummer FROM Schueler WHERE ID=?"), {id}).toString();
        // Must come before the comparison: listenWert gives an empty string for a missing student,
        // and two empty strings would compare as equal.
        ASSERT_FALSE(gespeichert.isEmpty()) << id;
        EXPECT_EQ(listenWert(q, id, QStringLiteral("Ausweisnummer")), gespeichert) << id;
    }

    // "Individualdaten ändern" with a new status: the two leave the list of active students and
    // the selection, and the next action does not reach them
    ASSERT_TRUE(groups::GruppenAktion->AuSFuehren(groups::TGruppenAktionsArt::gaIndivIDualDatenAEndern));
    // The dialog is looked up by its class name. The cast gives null if something else is
    // registered there, which the next check catches.
    auto *aendern = qobject_cast<groups::TFrm_GruppenAendern *>(
        groups::GruppenAktion->Dialog(QStringLiteral("TFrm_GruppenAendern")));
    ASSERT_NE(aendern, nullptr);
    aendern->SeiteWaehlen(groups::TGaSeite::IndividualI);
    ASSERT_TRUE(
        aendern->EingabeSetzen(groups::TGaSeite::IndividualI, QStringLiteral("Status"), QStringLiteral("8")));
    // The same execute action as before now runs the process whose dialog was opened last.
    t->Ausfuehren(t->Aktion(QStringLiteral("Act_GroupProcesses_Execute")));
    QApplication::processEvents();
    // The dialog keeps the outcome of its last run, so a failed write is reported with its own
    // error text before the single rows are compared.
    ASSERT_TRUE(aendern->LetztesErgebnis().ok) << aendern->LetztesErgebnis().fehler.toStdString();
    q = DM1->qrySchueler;
    for (qint64 id : zwei) {
        // Three places have to agree for each student: the table holds status 8, the list has no
        // row for him, and the group action's own student list no longer contains him.
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT Status FROM Schueler WHERE ID=?"), {id}).toInt(), 8);
        EXPECT_FALSE(inListe(q, id)) << id;
        EXPECT_FALSE(groups::GruppenAktion->SchuelerListe().contains(id)) << id;
    }
    // Searches all messages collected since the sign-in for the word "Fehler". The search is
    // case-sensitive and also matches inside longer words.
    EXPECT_TRUE(anmeldung.meldungen.filter(QStringLiteral("Fehler")).isEmpty())
        << anmeldung.meldungen.join(u'|').toStdString();
}

// At a vocational college "Stundentafeln zuweisen" over one class of one vocational class and
// branch offers the templates under a title that names the class by its description.
TEST(GruppenStammdaten, TimetableChooserNamesTheVocationalClassOfTheList)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 200;
    options.schoolForm = ovrak::demo::SchoolForm::BK;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(c.select(QStringLiteral("SELECT MIN(K.ID), MIN(K.Klasse) FROM Klassen K, EigeneSchule E, "
                                        "SchuelerLernabschnittsdaten A WHERE "
                                        "K.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID AND "
                                        "A.Klassen_ID=K.ID"),
                         rs));
    // value() gives a default for a missing row or column, and a NULL from MIN converts to 0, so a
    // school without a matching class stops at the check for an ID above 0.
    const qint64 klasse = rs.rows.value(0).value(0).toLongLong();
    const QString klassenName = rs.rows.value(0).value(1).toString();
    ASSERT_GT(klasse, 0);
    // The ID 9901 ties the three statements together: the vocational class created here, the
    // template that refers to it, and the students' term records that are moved to it.
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO EigeneSchule_Fachklassen (ID, Bezeichnung, Sichtbar) "
                                         "VALUES (9901, 'Elektroniker für Betriebstechnik', '+')")))
        << c.lastErrorText().toStdString();
    // a template of that class and branch, so the chooser lists it under its title
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO Stundentafel (ID, Bezeichnung, SGL, Fachklasse_ID, "
                                         "Sichtbar) VALUES (9901, 'Elektro Unterstufe', 'A01', 9901, '+')")))
        << c.lastErrorText().toStdString();
    // Every term record of the class gets the same vocational class and branch, so the filtered
    // list holds a single combination for the title to name.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Fachklasse_ID=9901, "
                                         "ASDSchulgliederung='A01' WHERE Klassen_ID=?"),
                          {klasse}));

    DemoAnmeldung anmeldung(demo);
    QStringList titel;
    anmeldung.weitere = [&titel](const ui::ModalRequest &r) -> std::optional<QVariant> {
        // The title is read while the chooser is open. The abort answer then closes it without
        // assigning a template, so the test changes no timetable.
        if (auto *d = qobject_cast<groups::TFrm_StundentafelWaehlen *>(r.dialog)) {
            titel << d->gbTafeln->title();
            return int(ui::mrAbort);
        }
        return std::nullopt;
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    TSchuelerListe *liste = fenster.SchuelerListe();
    liste->grdSchueler->clearSelection();
    liste->ledAuswKlasse->setCurrentText(klassenName);
    // The search handler is called directly after the class is set in the filter box, which
    // narrows the list before the group window opens.
    liste->btnStArtSearchClick();
    QApplication::processEvents();
    TAktionsTabelle *t = fenster.Aktionen();
    t->Ausfuehren(t->Aktion(QStringLiteral("Act_GroupProcesses_Main")));
    t->Ausfuehren(t->Aktion(QStringLiteral("Act_GroupProcesses_Faecher")));
    QApplication::processEvents();
    ASSERT_NE(groups::GruppenAktion, nullptr);
    auto *gruppen = qobject_cast<groups::TFrm_GruppenInhalt *>(groups::GruppenAktion->Gruppenfenster());
    ASSERT_NE(gruppen, nullptr);
    QPushButton *knopf = gruppen->Knopf(QStringLiteral("btnStundentafeln"));
    ASSERT_NE(knopf, nullptr);
    ASSERT_TRUE(knopf->isEnabled());
    knopf->click();
    QApplication::processEvents();
    // Comparing the whole list also proves that the chooser opened exactly once. The expected text
    // joins the description of vocational class 9901 with branch A01. On a mismatch, the IDs and
    // branches the group action worked with are printed.
    EXPECT_EQ(titel,
              QStringList{QStringLiteral(
                  "Verfügbare Stundentafeln für Fachklasse Elektroniker für Betriebstechnik,Gliederung A01")})
        << groups::GruppenAktion->Fachklassen_IDs().join(u',').toStdString() << " | "
        << groups::GruppenAktion->Gliederungen().join(u',').toStdString();
}

} // namespace
