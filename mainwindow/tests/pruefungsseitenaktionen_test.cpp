// The examination pages' commands that open dialogs or run group operations of other parts of the
// program, after the program's own start and sign-in on a demo school: each shows for the demo
// student and opens the dialog registered under its name, and that registration is the program's
// real one (its modal dialog or window appears).

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QSet>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/datasetmodel.h"
#include "core/db/query.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"

using namespace sessiontest;

namespace {

using ovrak::demo::SchoolForm;

// One row ties a page command to a school form, a demo student and the expected result. The first
// test walks the table once per school form and skips the rows of the others. A row without a
// registry name ends after the check of visibility, so its command is looked up but not triggered.
struct Fall
{
    SchoolForm form;
    // Appended as it stands after the closing "AND" of the query in ersterSchueler, so it has to
    // be a complete SQL condition over these aliases; an empty text would leave the statement
    // unfinished.
    const char *schueler; // condition on S (student), A (current term), J (grade level)
    const char *seite;
    const char *aktion;
    // With -1 the test checks neither visibility nor the enabled state and switches the action on
    // itself before triggering it.
    int sichtbar;          // 1 shown, -1 left to the page's rules
    // A nullptr here ends the row early, so the window class after it is then not read.
    const char *dialog;    // registry name the command calls, or nullptr
    // Compared with the result of klasse(), so it is written without a namespace. It can differ
    // from the registry name: "TGruppenAktion.gaStundentafelnZuweisen" opens
    // "TFrm_StundentafelWaehlen".
    const char *fenster;   // class of the modal dialog or window the real registration opens
};

// Rows of one school form run in table order within a single signed-in session, so a row meets
// whatever the rows before it left behind. A row for a school form that the test's outer loop does
// not name would not run at all.
const Fall faelle[] = {
    {SchoolForm::GY, "J.ASDJahrgang='Q2'", "tsAbitur", "Act_ABI_LD_Holen", 1, nullptr, nullptr},
    {SchoolForm::GY, "J.ASDJahrgang='Q2'", "tsAbitur", "Act_ABI_Zulassung_Berechnen", 1, nullptr, nullptr},
    {SchoolForm::GY, "J.ASDJahrgang='Q2'", "tsAbitur", "Act_ABI_Gesamtergebnis_Berechnen", 1, nullptr, nullptr},
    {SchoolForm::GY, "J.ASDJahrgang='Q2'", "tSFHR", "Act_FHR_LD_Holen", 1, nullptr, nullptr},
    {SchoolForm::GY, "J.ASDJahrgang='Q2'", "tSFHR", "Act_FHR_Algo_StArt", 1, nullptr, nullptr},
    {SchoolForm::GY, "J.ASDJahrgang='Q2'", "tsLD_Faecher", "Act_LD_StdTafelEinf", 1,
     "TGruppenAktion.gaStundentafelnZuweisen", "TFrm_StundentafelWaehlen"},
    {SchoolForm::GY, "J.ASDJahrgang='Q2'", "tsGesamtUebersicht", "Act_LDUebersicht_Optionen", 1,
     "TFm_UebersichtOptionen", "TFm_UebersichtOptionen"},
    {SchoolForm::GY, "J.ASDJahrgang='Q2'", "tsAktHJ", "Act_ZeugnisAbs_Nachpruefungen", -1, "TFrm_Nachpruefungen",
     "TFrm_Nachpruefungen"},
    {SchoolForm::GY, "J.ASDJahrgang='Q2'", "tsAktHJ", "Act_ZeugnisAbs_Versetzungs_SpielModus", -1,
     "TFrmPrognosePlanspiel", "TFrmPrognosePlanspiel"},
    // the assignments window only where the layout rules show it
    {SchoolForm::GE, "J.ASDJahrgang='10'", "tsLD_Faecher", "Act_LD_ZuweisungenMachen", 1, "TFrm_Zuweisungen",
     "TFrm_Zuweisungen"},
    {SchoolForm::GE, "J.ASDJahrgang='10'", "tsZP10", "Act_ZP10_AbschlussnotenErmitteln", 1, nullptr, nullptr},
    {SchoolForm::GE, "J.ASDJahrgang='10'", "tsZP10", "Act_ZP10_LeistungsDatenHolen", 1, "TFrm_NotenHolOptionen",
     "TFrm_NotenHolOptionen"},
    {SchoolForm::GE, "J.ASDJahrgang='10'", "tsZP10", "Act_ZP10_NoteAusTLHolen", 1,
     "TGruppenAktion.ZP10NotenAusTeilleistungen", "TFrmBKAbschlussNotenAusTeilleistungen"},
    {SchoolForm::BK, "A.ASDSchulgliederung='C01'", "tsBKAbschluss", "Act_BKA_ZulassungPruefen", 1, nullptr, nullptr},
    {SchoolForm::BK, "A.ASDSchulgliederung='C01'", "tsBKAbschluss", "Act_BKA_NoteAusTLHolen", 1,
     "TGruppenAktion.BKAbschlussNotenAusTeilleistungen", "TFrmBKAbschlussNotenAusTeilleistungen"},
};

// Takes the smallest ID so that the same data gives the same student on each run. MIN over no rows
// is NULL, which becomes 0, the same value as for a failed connection; the caller's check for an
// ID above 0 catches both.
qint64 ersterSchueler(DemoSitzung &demo, const char *bedingung)
{
    db::Connection c;
    QString error;
    if (!demo.oeffnen(c, &error))
        return 0;
    // The condition is a piece of SQL and not a value, so it is joined to the text and cannot be
    // bound as a parameter.
    return c
        .scalar(QStringLiteral("SELECT MIN(S.ID) FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                               "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                               "A.WechselNr=0 JOIN EigeneSchule_Jahrgaenge J ON J.ID=A.Jahrgang_ID WHERE "
                               "S.Status=2 AND S.Geloescht='-' AND ") +
                QString::fromLatin1(bedingung))
        .toLongLong();
}

// Brings the page to the front through every tab level above it; false when a level hides it.
bool seiteZeigen(QWidget *seite)
{
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the grandparent
    // of a page, not its parent. The walk goes from the inside out, and indexOf confirms that w is
    // itself a page of that tab widget.
    for (QWidget *w = seite; w && w->parentWidget(); w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()); tabs && tabs->indexOf(w) >= 0) {
            // Tab levels further inside have already been switched when the walk stops here.
            if (!tabs->isTabVisible(tabs->indexOf(w)))
                return false;
            tabs->setCurrentWidget(w);
        }
    // Lets work queued by the page changes run before the caller looks at the page's widgets.
    QApplication::processEvents();
    return true;
}

QString klasse(const QObject *o)
{
    // className() includes the namespace. In "mainwindow::TFrm_X" the last colon is at index 11,
    // so the text from 12 on is "TFrm_X"; without a colon lastIndexOf gives -1 and the whole name
    // is kept.
    const QString name = QString::fromLatin1(o->metaObject()->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

TEST(PruefungsseitenAktionen, ShowForTheDemoStudentAndOpenTheirRegisteredDialogs)
{
    for (const SchoolForm form : {SchoolForm::GY, SchoolForm::GE, SchoolForm::BK}) {
        // Declared before the sign-in that is built on it, so it is destroyed after it.
        DemoSitzung demo;
        ovrak::DemoOptions options;
        options.students = 150;
        options.schoolForm = form;
        // the card shows the ZP 10 page in the last section of grade 10
        if (form == SchoolForm::GE)
            options.section = 2;
        DEMO_AUFBAUEN(demo, options);
        DemoAnmeldung anmeldung(demo);
        QStringList geoeffnet;
        // Notes the class of each dialog handed to it and answers Rejected, so the test learns
        // which dialog came up without confirming anything in it.
        anmeldung.weitere = [&geoeffnet](const ui::ModalRequest &r) -> std::optional<QVariant> {
            if (r.dialog)
                geoeffnet << klasse(r.dialog);
            return int(QDialog::Rejected);
        };
        // Questions are told from plain messages by their closing question mark: "Freiwilliger
        // Rücktritt?" is answered with No, a text ending otherwise with OK.
        anmeldung.meldungAntwort = [](const QString &text) {
            return int(text.endsWith(u'?') ? ui::mrNo : ui::mrOk);
        };
        // Both answers are set before the start, so they are already in place during sign-in.
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        QTabWidget *kartei = fenster.Kartei() ? fenster.Kartei()->Kartei : nullptr;
        ASSERT_TRUE(kartei);

        // the data-exchange entries with a registrant in the program
        for (const char *name : {"Act_DatenAust_ExternesNotenModul_Import", "Act_DatenAust_Fotos_ForFotoliste_Export"})
            EXPECT_TRUE(mainwindow::AktionVerfuegbar(*mainwindow::AktionsZeile(QLatin1String(name)))) << name;

        for (const Fall &f : faelle) {
            if (f.form != form)
                continue;
            SCOPED_TRACE(std::string(f.seite) + " " + f.aktion);
            const qint64 id = ersterSchueler(demo, f.schueler);
            // ASSERT leaves the whole test function: a missing student also ends the remaining
            // rows and school forms, while a failed EXPECT further down lets the loop go on.
            ASSERT_GT(id, 0);
            ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
            QApplication::processEvents();
            QWidget *tab = kartei->findChild<QWidget *>(QString::fromLatin1(f.seite));
            ASSERT_TRUE(tab);
            ASSERT_TRUE(seiteZeigen(tab));
            // the exam grades are whole grades of the catalogue, or none
            const bool zp10 = QLatin1String(f.seite) == u"tsZP10";
            // Only these two pages have their grade list checked; the code is the same for both,
            // just the grid's object name differs.
            if (zp10 || QLatin1String(f.seite) == u"tsBKAbschluss") {
                auto *grid = tab->findChild<DataGrid *>(zp10 ? QStringLiteral("grdZP10") : QStringLiteral("grdBKAbschl"));
                ASSERT_TRUE(grid);
                auto *m = grid->datasetModel();
                ASSERT_TRUE(m);
                // Each entry pairs the stored value with the text shown. The empty first entry is
                // what lets a grade be taken back to none.
                const DataGrid::ValueList noten = grid->valueList(m->columnForField(QStringLiteral("NoteAbschluss")));
                ASSERT_FALSE(noten.isEmpty());
                EXPECT_TRUE(noten.first().first.isEmpty());
                QStringList krz;
                for (const auto &[gespeichert, gezeigt] : noten)
                    krz << gespeichert;
                for (const char *n : {"1", "2", "3", "4", "5", "6"})
                    EXPECT_TRUE(krz.contains(QLatin1String(n))) << krz.join(u',').toStdString();
                // Grades with a tendency, such as "2+" or "3-", must not be on offer here.
                for (const QString &k : std::as_const(krz))
                    EXPECT_FALSE(k.endsWith(u'+') || k.endsWith(u'-')) << k.toStdString();
            }
            // the voluntary withdrawal sits in the Abitur page's second block and asks first
            if (QLatin1String(f.aktion) == u"Act_ABI_LD_Holen") {
                // Tied to a single action name so that it runs for one row and not for each row of
                // the Abitur page.
                auto *ruecktritt = tab->findChild<QAbstractButton *>(QStringLiteral("btnFreiwRuecktritt"));
                ASSERT_TRUE(ruecktritt);
                ASSERT_TRUE(ruecktritt->isVisibleTo(tab) && ruecktritt->isEnabled());
                // Emptied so that the comparison after the click sees only messages raised by it;
                // the lists must be equal, so a second message would fail too.
                anmeldung.meldungen.clear();
                ruecktritt->click();
                EXPECT_EQ(anmeldung.meldungen, QStringList{QStringLiteral("Freiwilliger Rücktritt?")});
            }
            QAction *a = tab->findChild<QAction *>(QString::fromLatin1(f.aktion));
            ASSERT_TRUE(a);
            if (f.sichtbar == 1) {
                EXPECT_TRUE(a->isVisible());
                EXPECT_TRUE(a->isEnabled());
            }
            if (!f.dialog)
                continue;
            const QString name = QString::fromLatin1(f.dialog);
            // Has to come before the test registers its own entry under this name, since
            // afterwards the check would say nothing about the program.
            ASSERT_TRUE(mainwindow::StartDialogRegistriert(name));

            // the command calls the name it is registered under
            const mainwindow::TStartDialog echt = mainwindow::StartDialogHolen(name);
            // Counts the calls in place of opening the dialog, which separates "the command uses
            // this name" from "the name opens the right window".
            int aufrufe = 0;
            mainwindow::StartDialogRegistrieren(name, [&aufrufe](const QVariantMap &) {
                ++aufrufe;
                return false;
            });
            // trigger() does nothing on a disabled action, and rows marked -1 may be disabled by
            // the page's rules for this student.
            a->setEnabled(true);
            a->trigger();
            // Put back before the count is checked: the second trigger needs the real entry, and
            // the replacement refers to the local counter, which is gone when this row ends.
            mainwindow::StartDialogRegistrieren(name, echt);
            EXPECT_EQ(aufrufe, 1);

            // and the real registration opens its dialog or window
            geoeffnet.clear();
            // Marks the windows that already exist, so that an unmarked visible one after the
            // second trigger must be new.
            for (QWidget *w : QApplication::topLevelWidgets())
                w->setProperty("pruefungsseitenaktionen_vorher", true);
            a->trigger();
            QApplication::processEvents();
            // Modal dialogs were noted by the answer function above; this loop finds windows
            // opened without it and closes them so that they do not stay open for the next row.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && !w->property("pruefungsseitenaktionen_vorher").toBool()) {
                    geoeffnet << klasse(w);
                    w->close();
                }
            // Asks only that the expected class is among those noted, so further windows opened by
            // the same command do not fail the row.
            EXPECT_TRUE(geoeffnet.contains(QString::fromLatin1(f.fenster)))
                << geoeffnet.join(u',').toStdString() << " | " << anmeldung.meldungen.join(u'|').toStdString();
        }
    }
}

// "Thema ermitteln" on the Abitur page takes the project course's subject remark of the student's
// latest term into his Abitur row, on one line, and the page shows it at once.
TEST(PruefungsseitenAktionen, ThemaErmittelnTakesTheProjectCourseRemark)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 150;
    options.schoolForm = SchoolForm::GY;
    DEMO_AUFBAUEN(demo, options);
    // The test's own connection prepares the rows before the program starts and reads the result
    // back afterwards.
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // a Q2 student with an Abitur row and a project-course grade row in his current term
    db::ResultSet rs;
    // Column 0 is the student and column 1 the grade row to change. The join to SchuelerAbitur
    // leaves out students without a row for the topic to go into.
    ASSERT_TRUE(c.select(QStringLiteral("SELECT S.ID, LD.ID FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                                        "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                                        "AND A.WechselNr=0 JOIN SchuelerLeistungsdaten LD ON LD.Abschnitt_ID=A.ID JOIN "
                                        "EigeneSchule_Faecher F ON F.ID=LD.Fach_ID JOIN SchuelerAbitur SA ON "
                                        "SA.Schueler_ID=S.ID WHERE S.Status=2 AND S.Geloescht='-' AND "
                                        "F.StatistikKrz='PX' ORDER BY S.ID"),
                         rs));
    ASSERT_FALSE(rs.rows.isEmpty()) << "no Q2 student with a project course";
    const qint64 id = rs.rows.first().value(0).toLongLong();
    // Blanks at both ends and a line break in the middle are there on purpose: the result must be
    // trimmed and the break must become one space.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerLeistungsdaten SET Lernentw=? WHERE ID=?"),
                       {QStringLiteral(" Stadtgeschichte\r\nim Mittelalter "), rs.rows.first().value(1)}));
    // Cleared so that a topic already in the demo data cannot pass for the button's work.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerAbitur SET Thema_PJK=NULL WHERE Schueler_ID=?"), {id}));

    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    QTabWidget *kartei = fenster.Kartei() ? fenster.Kartei()->Kartei : nullptr;
    ASSERT_TRUE(kartei);
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
    QApplication::processEvents();
    QWidget *tab = kartei->findChild<QWidget *>(QStringLiteral("tsAbitur"));
    ASSERT_TRUE(tab);
    // Needed before the button is checked, because isVisible() is false for a widget on a tab that
    // is not in front.
    ASSERT_TRUE(seiteZeigen(tab));
    auto *knopf = tab->findChild<QPushButton *>(QStringLiteral("btnPJKThema"));
    ASSERT_TRUE(knopf);
    EXPECT_EQ(knopf->text(), QStringLiteral("Thema ermitteln"));
    ASSERT_TRUE(knopf->isVisible());
    ASSERT_TRUE(knopf->isEnabled());
    knopf->click();
    QApplication::processEvents();

    // Read from the database and not from the form, so this proves that the topic was stored; the
    // field is checked separately below.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Thema_PJK FROM SchuelerAbitur WHERE Schueler_ID=?"), {id}).toString(),
              QStringLiteral("Stadtgeschichte im Mittelalter"))
        << anmeldung.meldungen.join(u'|').toStdString();
    auto *feld = tab->findChild<QLineEdit *>(QStringLiteral("edAbiPJKThema"));
    ASSERT_TRUE(feld);
    // The student was not selected again after the click, so the field must have been refreshed by
    // the command itself.
    EXPECT_EQ(feld->text(), QStringLiteral("Stadtgeschichte im Mittelalter"));
}

} // namespace
