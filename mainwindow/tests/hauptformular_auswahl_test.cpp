/*
 * Drives one signed-in main window through a long chain of steps and checks each against the
 * database, the list query and the captured messages. Actions are triggered by name. The window's
 * modal dialogs are answered by a callback, and list rebuilds are recorded through the report
 * handler. The steps share the marked students, the temporary list and the demo database, so their
 * order matters: a student put into the recycle bin in one step is missing from the counts of
 * later ones. The shared lists and the handler are reset before and after.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QToolButton>
#include <tuple>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/school/markierteschueler.h"
#include "core/util/integerlist.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/auswahlen.h"
#include "mainwindow/listenbefehle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/loginwindow.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"
#include "ui/spreadsheet.h"
#include "ui/tests/screenshottesting.h"
#include "ui/xls4viewer.h"

using namespace sessiontest;

namespace {

// One call of the report handler: its code, the statement text and the values bound to that
// statement. They are collected in order, so the tests can look at the last ones.
struct Meldung
{
    int code;
    QString text;
    QVariantMap werte;
};

// The IDs of all rows now in the student list, as a set, so comparisons ignore the sort order. The
// query is taken from DM1 on each call and therefore reflects the latest rebuild.
QSet<qint32> listenIDs()
{
    QSet<qint32> ids;
    db::Query *q = DM1->qrySchueler;
    const int f = q->fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < q->recordCount(); ++r)
        ids.insert(qint32(q->rowValue(r, f).toLongLong()));
    return ids;
}

// The ID in a given list row. Rows shift with every filter, so callers read the IDs they need
// before they trigger an action that rebuilds the list.
qint32 zeilenID(int zeile)
{
    db::Query *q = DM1->qrySchueler;
    return qint32(q->rowValue(zeile, q->fieldIndex(QStringLiteral("ID"))).toLongLong());
}

// The user's ticks in the grid's check boxes.
void markieren(DataGrid *grid, const QList<int> &zeilen)
{
    // Earlier marks go first, so afterwards exactly the given rows are marked. An empty list
    // therefore just clears the marks.
    grid->clearSelection();
    for (int z : zeilen)
        grid->selectionModel()->select(grid->model()->index(z, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Reads one column of a student straight from the table through the test's own connection, so a
// check does not depend on what the window shows.
QString spalte(db::Connection &c, const char *feld, qint32 id)
{
    // A column name cannot be a bound parameter, so it is put into the text, while the ID is
    // bound. Callers pass fixed column names.
    return c.scalar(QStringLiteral("select %1 from Schueler where ID=?").arg(QLatin1String(feld)), {id})
        .toString();
}

// The window after sign-in as the head of school (rights 11 and 12, not 13) on the demo school:
// every selection of the "Auswahl" page, the temporary list, locking the selected rows, the
// list's pop-up commands and the report channel, as the user reaches them.
TEST(HauptformularAuswahl, SelectionsListCommandsAndReportChannelOnTheDemoSchool)
{
    DemoSitzung demo;
    demo.login = QStringLiteral("Schulleitung");
    demo.istAdmin = false;
    QString error;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // The number of active students not in the recycle bin. It is the yardstick for the standard
    // filter throughout the test.
    const int aktive =
        c.scalar(QStringLiteral("select count(*) from Schueler where Status=2 and Geloescht='-'")).toInt();
    // More than five are needed because one student goes into the recycle bin later and row 4 is
    // marked after that: 6 - 1 leaves five rows, 0 to 4.
    ASSERT_GT(aktive, 5);

    QTemporaryDir ablage;
    const QString exportDatei = ablage.filePath(QStringLiteral("markierte.xlsx"));
    mainwindow::ReportNachrichtHandlerRegistrieren({});
    MarkierteSchueler().Clear();
    TempSchuelerListe().Clear();
    {
        // The inner block ends the signed-in window before the shared lists and the handler are
        // reset at the end of the test.
        DemoAnmeldung anmeldung(demo);
        QStringList &messages = anmeldung.meldungen;
        anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
            if (auto *v = qobject_cast<TFrm_XLS4Viewer *>(r.dialog)) {
                // The viewer's workbook is saved while its dialog is open, which gives the test a
                // file to read back after the export.
                EXPECT_TRUE(v->workbook().saveXlsx(exportDatei));
                return 2;
            }
            return std::nullopt;
        };
        ASSERT_TRUE(anmeldung.starten()) << messages.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        ASSERT_TRUE(fenster.Auswahlen());
        DataGrid *grid = fenster.SchuelerListe()->grdSchueler;
        auto aktion = [&](const char *name) {
            QAction *a = fenster.Aktionen()->Aktion(QString::fromLatin1(name));
            EXPECT_TRUE(a) << name;
            return a;
        };
        // Triggers an action as a click would and then handles pending events, so the list and the
        // enabled states are up to date for the next check. A missing action is reported by aktion
        // and skipped here.
        auto ausloesen = [&](const char *name) {
            if (QAction *a = aktion(name))
                a->trigger();
            QApplication::processEvents();
        };

        // Registered with the window: shown; the statistics part registers its selection too.
        for (const char *name :
             {"Act_Auswahl_StandArt", "Act_Auswahl_FilterMarkiert", "Act_Auswahl_PAPierkorb",
              "Act_Auswahl_TempListAdd", "Act_Auswahl_TempListeFiltern"})
            EXPECT_TRUE(aktion(name)->isVisible()) << name;
        EXPECT_TRUE(aktion("Act_Auswahl_SchuelerStatistikFehlern")->isVisible());
        ASSERT_TRUE(fenster.Ribbon()->page(QStringLiteral("Auswahl")));
        EXPECT_TRUE(fenster.Ribbon()->isPageVisible(fenster.Ribbon()->page(QStringLiteral("Auswahl"))));
        EXPECT_FALSE(aktion("Act_Auswahl_FilterMarkiert")->isEnabled()); // nobody marked yet

        // Full captions in menus and tooltips; the ribbon's buttons keep their short labels.
        const std::tuple<const char *, const char *, const char *> beschriftungen[] = {
            {"Act_Auswahl_StandArt", "Standard-Filter", "Standard"},
            {"Act_Auswahl_VorherigerFilter", "Vorherigen Filter verwenden", "Vorheriger Filter"},
            {"Act_Auswahl_PAPierkorb", "Papierkorb zeigen", "Papierkorb"},
            {"Act_Auswahl_FehlFaecher", "Schüler ohne Fächer", "Schüler ohne Fächer"},
            {"Act_Auswahl_TempListeLeeren", "Temporäre Liste leeren", "Leeren"}};
        for (const auto &[name, caption, knopf] : beschriftungen) {
            EXPECT_EQ(aktion(name)->text(), QString::fromUtf8(caption)) << name;
            QToolButton *b = nullptr;
            // The ribbon button is found through its default action, because its short label may
            // differ from the action's text, as with "Vorheriger Filter" for "Vorherigen Filter
            // verwenden".
            for (QToolButton *k : fenster.Ribbon()->findChildren<QToolButton *>())
                if (k->defaultAction() == aktion(name))
                    b = k;
            ASSERT_TRUE(b) << name;
            EXPECT_EQ(b->text(), QString::fromUtf8(knopf)) << name;
        }

        // The standard filter leaves the quick filter's search with nothing pending.
        fenster.SchuelerListe()->btnStArtSearch->setEnabled(true);
        // The search button was switched on just before, so finding it disabled afterwards shows
        // that the standard filter did it.
        ausloesen("Act_Auswahl_StandArt");
        EXPECT_FALSE(fenster.SchuelerListe()->btnStArtSearch->isEnabled());

        // No report handler: the list rebuilds and nothing is said.
        const int vorher = int(messages.size());
        ausloesen("Act_Auswahl_StandArt");
        EXPECT_EQ(messages.size(), vorher);
        EXPECT_EQ(listenIDs().size(), aktive);
        QList<Meldung> meldungen;
        mainwindow::ReportNachrichtHandlerRegistrieren(
            [&](int code, const QString &text, const QVariantMap &werte) {
                meldungen.append({code, text, werte});
            });

        // Marked students: the list shows exactly them, with their IDs bound in the report statement.
        const qint32 a = zeilenID(0), b = zeilenID(2);
        markieren(grid, {0, 2});
        EXPECT_TRUE(aktion("Act_Auswahl_FilterMarkiert")->isEnabled());
        ausloesen("Act_Auswahl_FilterMarkiert");
        EXPECT_EQ(listenIDs(), (QSet<qint32>{a, b}));
        // The rebuild reports at least twice: the last entry has code 21 and the one before it
        // code 3, with the statement text and its bound values.
        ASSERT_GE(meldungen.size(), 2);
        const Meldung &m3 = meldungen[meldungen.size() - 2];
        EXPECT_EQ(m3.code, 3);
        EXPECT_TRUE(m3.text.startsWith(QStringLiteral("3$"))) << m3.text.toStdString();
        EXPECT_FALSE(m3.text.contains(QString::number(a))) << "IDs are bound, not pasted";
        // The values are gathered without regard to their parameter names, so the check does not
        // depend on how the statement names them.
        QSet<qint32> gebunden;
        for (const QVariant &v : m3.werte)
            gebunden.insert(v.toInt());
        EXPECT_TRUE(gebunden.contains(a) && gebunden.contains(b));
        EXPECT_EQ(meldungen.last().code, 21);
        EXPECT_FALSE(aktion("Act_Auswahl_FilterMarkiert")->isEnabled());
        EXPECT_TRUE(aktion("Act_Auswahl_FilterMarkiertAus")->isEnabled());
        ausloesen("Act_Auswahl_VorherigerFilter");
        EXPECT_EQ(listenIDs().size(), aktive);

        // The corner above the marks: with marks it takes them away, without it marks every row.
        {
            auto *ecke = grid->findChild<QAbstractButton *>(QStringLiteral("btnMarkenEcke"));
            ASSERT_TRUE(ecke);
            EXPECT_TRUE(ecke->isEnabled());
            markieren(grid, {1, 3});
            // Three clicks run through both cases: the first clears the marks on rows 1 and 3, the
            // second finds none and marks every row, and the third clears those again. After the
            // first, MarkierteSchueler must be empty too.
            ecke->click();
            EXPECT_TRUE(fenster.SchuelerListe()->AusgewaehlteZeilen().isEmpty());
            EXPECT_EQ(MarkierteSchueler().Count(), 0);
            ecke->click();
            const QList<qint32> alle = fenster.SchuelerListe()->AusgewaehlteZeilen();
            EXPECT_EQ(QSet<qint32>(alle.begin(), alle.end()), listenIDs());
            ecke->click();
            EXPECT_TRUE(fenster.SchuelerListe()->AusgewaehlteZeilen().isEmpty());
        }

        // Spreadsheet export of the marked rows from the list's pop-up menu, read back from the file.
        markieren(grid, {1, 3});
        // These two IDs stay in use to the end of the recycle bin steps: both are exported and
        // locked, and x3 is later deleted and restored.
        const qint32 x1 = zeilenID(1), x3 = zeilenID(3);
        QMenu *menu = fenster.SchuelerListe()->mnuSchueler;
        // Looks up a pop-up entry by object name and gives null when there is none, so each new
        // name is checked before its entry is triggered.
        auto eintrag = [&](const char *name) {
            return menu->findChild<QAction *>(QString::fromLatin1(name));
        };
        ASSERT_TRUE(eintrag("mniExpOrtToExcel"));
        eintrag("mniExpOrtToExcel")->trigger();
        // The file is read back where this Python has openpyxl. Elsewhere the command returns
        // something other than 0 and the content check is left out.
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0) {
            QProcess p;
            p.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral(
                         "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                         "for r in ws.iter_rows(values_only=True): print('|'.join(str(v) for v in r))"),
                     exportDatei});
            ASSERT_TRUE(p.waitForFinished(30000));
            const QStringList zeilen =
                QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            ASSERT_EQ(zeilen.size(), 3) << zeilen.join(u'\n').toStdString();
            EXPECT_TRUE(zeilen[1].contains(spalte(c, "Name", x1)) &&
                        zeilen[1].contains(spalte(c, "Vorname", x1)));
            EXPECT_TRUE(zeilen[2].contains(spalte(c, "Name", x3)) &&
                        zeilen[2].contains(spalte(c, "Vorname", x3)));
        }

        // The export keeps the user's marks.
        EXPECT_EQ(fenster.SchuelerListe()->AusgewaehlteZeilen(), (QList<qint32>{x1, x3}));
        EXPECT_EQ(MarkierteSchueler().Count(), 2);

        // Lock and unlock the two selected rows: the plural question, exactly those two.
        auto gesperrt = [&] {
            return c.scalar(QStringLiteral("select count(*) from Schueler where Gesperrt='+'")).toInt();
        };
        // The demo data may already hold locked students, so the checks use the difference: plus
        // two after locking, back to this number after unlocking. Together with the two single
        // checks, this shows that nobody else was locked.
        const int schonGesperrt = gesperrt();
        ausloesen("Act_SchuelerEd_Lock");
        EXPECT_EQ(messages.last(), QStringLiteral("Ausgewählte Schüler sperren?"));
        EXPECT_EQ(gesperrt(), schonGesperrt + 2);
        EXPECT_EQ(spalte(c, "Gesperrt", x1), QStringLiteral("+"));
        EXPECT_EQ(spalte(c, "Gesperrt", x3), QStringLiteral("+"));
        EXPECT_EQ(fenster.SchuelerListe()->AusgewaehlteZeilen(), (QList<qint32>{x1, x3})); // marks kept
        ausloesen("Act_SchuelerEd_Unlock");
        EXPECT_EQ(gesperrt(), schonGesperrt);
        EXPECT_EQ(spalte(c, "Gesperrt", x1), QStringLiteral("-"));
        // One selected row: the singular question and the current student.
        markieren(grid, {});
        // With no marks, the command falls back on the list's current student. His ID is read
        // first, so the check stays with him whatever the list does after locking.
        const qint32 aktuell = qint32(fenster.SchuelerListe()->AktuelleID());
        ausloesen("Act_SchuelerEd_Lock");
        EXPECT_EQ(messages.last(), QStringLiteral("Schüler sperren?"));
        EXPECT_EQ(spalte(c, "Gesperrt", aktuell), QStringLiteral("+"));
        ausloesen("Act_SchuelerEd_Unlock");
        EXPECT_EQ(spalte(c, "Gesperrt", aktuell), QStringLiteral("-"));

        // The recycle bin lists the deleted student; right 12 (without 13) takes the mark back.
        ASSERT_TRUE(
            c.execute(QStringLiteral("update Schueler set Geloescht='+' where ID=?"), QVariantList{x3}));
        ausloesen("Act_Auswahl_PAPierkorb");
        // The list is compared with every deleted student in the table rather than with x3 alone,
        // since the demo school may have others in its recycle bin.
        QSet<qint32> papierkorb;
        {
            auto st = c.prepare(QStringLiteral("select ID from Schueler where Geloescht='+'"));
            ASSERT_TRUE(st->exec());
            while (st->next())
                papierkorb.insert(st->value(0).toInt());
        }
        EXPECT_TRUE(papierkorb.contains(x3));
        EXPECT_EQ(listenIDs(), papierkorb);
        // Restoring is expected to act on the current row, so x3 is made current first. Pending
        // events are handled before the menu looks at it.
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), x3));
        QApplication::processEvents();
        // Emitting the signal by hand lets the menu update its entries for the current student
        // without opening it, which would wait for input.
        fenster.SchuelerListe()->mnuSchueler->aboutToShow();
        ASSERT_TRUE(eintrag("mniEntloeschen"));
        EXPECT_TRUE(eintrag("mniEntloeschen")->isVisible());
        EXPECT_TRUE(eintrag("mniEntloeschen")->isEnabled());
        EXPECT_TRUE(eintrag("Act_Auswahl_FilterFehlEndeEintraege")->isVisible()); // its dialog is registered
        const int meldungenVorher = int(messages.size());
        eintrag("mniEntloeschen")->trigger();
        // Restoring asks no question, so the number of messages must not change.
        EXPECT_EQ(messages.size(), meldungenVorher) << messages.join(u'|').toStdString();
        EXPECT_EQ(spalte(c, "Geloescht", x3), QStringLiteral("-"));
        // back into the recycle bin for the steps below
        ASSERT_TRUE(c.execute(QStringLiteral("update Schueler set Geloescht='+' where ID=?"), QVariantList{x3}));

        // The temporary list narrows the current selection, again when applied twice.
        ausloesen("Act_Auswahl_StandArt");
        EXPECT_EQ(listenIDs().size(), aktive - 1); // x3 is in the recycle bin
        // The list is one student shorter now, but the check at the start guarantees that row 4
        // still exists.
        const qint32 t0 = zeilenID(0), t4 = zeilenID(4);
        markieren(grid, {0, 4});
        menu->aboutToShow();
        ASSERT_TRUE(eintrag("mniSuSTempListAdd") && eintrag("mniSuSTempListAdd")->isVisible());
        eintrag("mniSuSTempListAdd")->trigger(); // from the pop-up menu, as the ribbon's button
        EXPECT_TRUE(TempSchuelerListe().Contains(t0) && TempSchuelerListe().Contains(t4));
        EXPECT_EQ(TempSchuelerListe().Count(), 2);
        EXPECT_TRUE(aktion("Act_Auswahl_TempListeLeeren")->isEnabled());
        ausloesen("Act_Auswahl_TempListeFiltern");
        EXPECT_EQ(listenIDs(), (QSet<qint32>{t0, t4}));
        ausloesen("Act_Auswahl_TempListeFiltern");
        EXPECT_EQ(listenIDs(), (QSet<qint32>{t0, t4}));
        // Each use adds its own ID condition to the selection, so two uses leave two of them in
        // the text. The second narrows to the same two students, which is why the list stays the
        // same.
        EXPECT_EQ(AktSchueler->Bedingung.count(QStringLiteral("Schueler.ID IN")), 2)
            << AktSchueler->Bedingung.toStdString();
        // Pictures are taken when a screenshot directory is set. Without one, this block changes
        // nothing in the window.
        if (!uitest::screenshotDir().isEmpty()) {
            fenster.Ribbon()->setActivePage(QStringLiteral("Auswahl"));
            uitest::shootWindow(&fenster, QStringLiteral("hauptfenster-auswahl-temporaere-liste"));
            menu->aboutToShow();
            menu->adjustSize();
            menu->grab().save(
                QDir(uitest::screenshotDir()).filePath(QStringLiteral("schuelerliste-kontextmenue.png")));
        }
        ausloesen("Act_Auswahl_TempListeLeeren");
        EXPECT_EQ(TempSchuelerListe().Count(), 0);
        EXPECT_FALSE(aktion("Act_Auswahl_TempListeLeeren")->isEnabled());

        ausloesen("Act_Auswahl_StandArt");
        markieren(grid, {});
        // The confirmation on closing is switched off, so close() does not ask the user before the
        // window ends.
        TessilSettings->FCloseWithConfirmIndividual = false;
        fenster.close();
    }
    // The registered handler writes into a list that belonged to the block above, so it must not
    // outlive it. The two shared lists are emptied so that later tests in the same program start
    // without marks.
    mainwindow::ReportNachrichtHandlerRegistrieren({});
    MarkierteSchueler().Clear();
    TempSchuelerListe().Clear();
}

} // namespace
