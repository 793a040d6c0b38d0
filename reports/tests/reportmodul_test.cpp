// The report module over a demo school file: the command dispatcher, standard forms, group
// printing, the printer's device and archive rules, its load handlers and time log. Dialogs are
// answered through the modal answerer; PDFs are read back with pdftotext.

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "masterdata/facheigenschaften.h"
#include "platform/report/previewwindow.h"
#include "platform/report/templatexml.h"
#include "reports/ausgabedialoge.h"
#include "reports/auswahldialoge.h"
#include "reports/dmreports.h"
#include "reports/druckoptionen.h"
#include "reports/reporthelpers.h"
#include "reports/reportmodul.h"
#include "reports/reportoptionen.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/tests/scopedanswerer.h"
#include "ui/messagelist.h"
#include "ui/tests/qtprint.h"
#include "ui/waitwindow.h"

namespace reportmodultest {

using namespace reports;

// Sends the text to standard output through the "-" argument and keeps columns in place with
// -layout. pdftotext ends each page with a form feed, so the tests count '\f' to count pages. A
// process that does not start or finish within 60 seconds is a non-fatal failure here; the caller
// then goes on with whatever text arrived, perhaps none.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Searches subfolders too, because the document management's file mask can create folders, and
// includes hidden files so that a PDF under a name with a leading dot is still counted. The
// iterator promises no order, hence the sort. A folder that was not created gives an empty list,
// which the tests use as proof that nothing was written.
QStringList pdfsIn(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// What the answerer does with the dialogs of one run, and what it saw.
struct Antworten
{
    // Must equal the button's text exactly. A text that the dialog does not offer clicks nothing,
    // so the dialog's own preselection then applies.
    QString geraet = QStringLiteral("erst Vorschau"); // device item of the output dialogs
    QString gruppe;                                   // student-set item; empty: as preselected
    // Applies to the output dialogs and the class choice; the preview is closed the same way
    // whatever this says.
    bool abbrechen = false;
    QString pdf; // the preview saves its pages here
    // Filled from two sources: the message dialog handler set in SetUp and the plain message
    // requests that reach antworten. Both append, so the list keeps the order of appearance.
    QStringList meldungen;
    // Class names with their namespace, in the order of opening. Comparing the whole list
    // therefore also proves that no further dialog came up.
    QStringList dialoge;
    // The window title comes first, then the log lines, so index 0 is the title.
    QStringList zeitanalyse;
    QStringList klassen; // marked in the class choice
    QString dateiname;   // answer of the input boxes (empty: cancelled)
    QStringList texte;   // their caption and prompt
};

// Fixture for the tests that print. The demo school is built once and shared by the suite, while
// connection, temporary folder, modules and answers are new for each test. SetUp resets only
// Tessil_Verwaltung and SchuelerReportvorlagen; a test that changes another table has to put its
// data back, as ArchiveOutputBelowItsRoot does with a student's name.
class ReportModul : public ::testing::Test
{
protected:
    // Building the school file is left to the suite because its content is the same for each test.
    // Success is not checked here but at the start of SetUp, where a failure ends the single test
    // with the school's error text.
    static void SetUpTestSuite()
    {
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(reportstest::DemoOptionen(60, 3));
    }
    static void TearDownTestSuite() { s_schule.reset(); }
    static QString datei() { return s_schule->pfad(); }

    // Builds the state in a fixed order: data and templates, then the global options and
    // callbacks, then the dialog answerer, and the modules last, because creating them can already
    // raise messages. A failed ASSERT leaves SetUp early and the test body is skipped, but
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
        // the shipped templates in the standard folder
        standard = m_dir.filePath(QStringLiteral("Standard"));
        QDir().mkpath(standard);
        // The templates are copied into this test's own folder, so a test may add templates beside
        // them, and a print may rewrite the stored file name, without touching the source folder.
        for (const char *name :
             {"Klassenliste.rtm", "Schulbescheinigung.rtm", "Zeugnis.rtm", "Klassenliste mit Klassenleitung.rtm"})
            QFile::copy(QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QLatin1String(name),
                        QDir(standard).filePath(QLatin1String(name)));
        // Leaves exactly one row, in which only the certificate is assigned. The other form
        // columns take their defaults, and StandardFormMessages relies on Stammblatt and
        // Anmeldebogen being unassigned.
        ASSERT_TRUE(con.execute(QStringLiteral("DELETE FROM Tessil_Verwaltung")));
        ASSERT_TRUE(con.execute(QStringLiteral("INSERT INTO Tessil_Verwaltung (GU_ID, Bescheinigung) VALUES "
                                               "('x', 'Schulbescheinigung.rtm')")));
        // The group printing tests insert rows for users 7 and 8 and count on user 9 having none,
        // so rows of an earlier test must go.
        ASSERT_TRUE(con.execute(QStringLiteral("DELETE FROM SchuelerReportvorlagen")));

        // Modules that are still alive from before must go first; ReportModuleErzeugen keeps
        // existing ones when it is called again for the same connection.
        ReportModuleFreigeben();
        DruckOptionen() = TDruckOptionen();
        // The run options an earlier test read (the explorer's, for one) would override the
        // document management of this test's settings.
        ReportLaufOptionenZuruecksetzen();
        // The assignment clears the callbacks, so it has to stand before the ones set below. They
        // capture this and read the members when called: a test can change aktuell or
        // einstellungen after SetUp and the next print sees it.
        ReportProgramm() = TReportProgramm();
        ReportProgramm().StandardReportDir = [this] { return standard; };
        ReportProgramm().ReportDir = [this] { return m_dir.path(); };
        ReportProgramm().AktuellerSchueler = [this] { return aktuell; };
        ReportProgramm().Einstellungen = [this] { return einstellungen; };
        // Records the text and answers with OK at once, so a message box cannot stop the test run.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            a.meldungen << text;
            return util::mrOk;
        });
        // Has to be in place before a dialog can open; an unanswered modal dialog would wait for
        // input without end.
        answerer = std::make_unique<reportstest::ScopedAnswerer>(
            [this](const ui::ModalRequest &r) { return antworten(r); });
        // The one demo connection serves for the three connection parameters.
        ReportModuleErzeugen(&con, &con, &con);
        ASSERT_TRUE(dmReports());
        ASSERT_TRUE(RepOrtPrinter());

        // the main window's list: active students with a bound value, in name order
        db::ResultSet rs;
        ASSERT_TRUE(con.select(
            QStringLiteral("SELECT S.ID, S.Name, S.Vorname, LA.Klasse FROM Schueler S JOIN EigeneSchule E ON "
                           "1=1 JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID AND "
                           "LA.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID AND LA.WechselNr=0 "
                           "WHERE S.Status=2 ORDER BY LA.Klasse, S.Name, S.Vorname"),
            rs));
        // The group tests expect more than 10 files or pages, so a smaller demo school already
        // fails here and not later with a puzzling count.
        ASSERT_GT(rs.rows.size(), 10);
        // The class sorts before the name, so these are the first two students of the first class,
        // or of two classes if the first had a single student. aktuell is the one printed; zweiter
        // serves as the student who must not appear and as the second ID of the group lists.
        aktuell = rs.rows[0][0].toInt();
        aktuellName = rs.rows[0][1].toString();
        zweiter = rs.rows[1][0].toInt();
        zweiterName = rs.rows[1][1].toString();
        klasse = rs.rows[0][3].toString();
    }
    // Frees the modules while the connection and the callbacks still exist. The callbacks, the
    // answerer and the message handler hold a pointer to this fixture, so they are removed before
    // it is destroyed. Runs after a failed SetUp as well, where the answerer may still be null;
    // reset accepts that.
    void TearDown() override
    {
        ReportModuleFreigeben();
        // the certificates read the subject properties of this demo school; later tests read their own
        FachEigenschaftenFreigeben();
        ReportProgramm() = TReportProgramm();
        answerer.reset();
        util::SetMessageDialogHandler({});
    }

    // Answers one modal request according to its kind and notes what it saw in a. The returned
    // value is the answer: an invalid QVariant means cancelled or no answer, an int is a dialog's
    // result code. The special dialogs are tested by type first; what is left is treated as an
    // output dialog and operated through its buttons.
    QVariant antworten(const ui::ModalRequest &r)
    {
        if (r.kind == ui::ModalRequest::PlainMessage) {
            a.meldungen << r.text;
            return {};
        }
        // Serves the preview's PDF button as well as the export to an image file. An empty path
        // stands for a cancelled file dialog.
        if (r.kind == ui::ModalRequest::SaveFileName)
            return a.pdf;
        // Caption and prompt are joined with a bar, so one comparison covers both, and the number
        // of entries tells how often the user was asked.
        if (r.kind == ui::ModalRequest::Text) {
            a.texte << r.caption + QLatin1Char('|') + r.text;
            return a.dateiname.isEmpty() ? QVariant() : QVariant(a.dateiname);
        }
        if (r.kind != ui::ModalRequest::Dialog)
            return {};
        a.dialoge << QString::fromLatin1(r.dialog->metaObject()->className());
        // saveAsPdf asks for the file name, which comes back into this method as a SaveFileName
        // request and gets a.pdf. Without a path nothing is saved. The preview is then closed with
        // Rejected, so nothing beyond the saved file comes from it.
        if (auto *p = qobject_cast<report::PreviewWindow *>(r.dialog)) {
            if (!a.pdf.isEmpty())
                p->saveAsPdf();
            return int(QDialog::Rejected);
        }
        if (auto *m = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            a.zeitanalyse << m->windowTitle() << m->lines();
            return int(QDialog::Accepted);
        }
        // Marks the wanted classes by exact comparison of the part before the bracket: "5a (MUE)"
        // becomes "5a", which matches neither "15a" nor "5ab". Marks are only added; an entry that
        // the dialog had already checked stays checked.
        if (auto *wahl = qobject_cast<TAuswahlDialog *>(r.dialog)) {
            for (int i = 0; i < wahl->Liste()->count(); ++i)
                // a class is listed with its teacher's code: "5a (MUE)"
                if (a.klassen.contains(wahl->Liste()->item(i)->text().section(QStringLiteral(" ("), 0, 0)))
                    wahl->Liste()->item(i)->setCheckState(Qt::Checked);
            return int(a.abbrechen ? QDialog::Rejected : QDialog::Accepted);
        }
        // Device and student set are chosen in the same pass, each by its own button text. The
        // check for an empty gruppe is needed because a button without text would otherwise match
        // it and be clicked.
        for (QAbstractButton *b : r.dialog->findChildren<QAbstractButton *>()) {
            if (b->text() == a.geraet || (!a.gruppe.isEmpty() && b->text() == a.gruppe))
                b->click();
        }
        // A dialog that gets this far must own buttons with the object names btnOK and
        // btnAbbrechen. The click closes it through its own code, so its choices are taken over as
        // with a real user, and no result code has to be returned.
        r.dialog
            ->findChild<QPushButton *>(a.abbrechen ? QStringLiteral("btnAbbrechen") : QStringLiteral("btnOK"))
            ->click();
        return {};
    }

    // Code 3 as the main window sends it: its statement with ":Name" values.
    void listeMelden()
    {
        // The code is given twice, as a number and as the prefix "3$", so the call works both
        // before ReportUmgebungInitialisieren, when the prefix counts, and after it, when the
        // number counts. The values limit the list to students with status 2 that are not marked
        // as deleted.
        ReportNachrichtVerarbeiten(
            3,
            QStringLiteral("3$SELECT Schueler.* FROM Schueler WHERE Schueler.ID IS NOT NULL AND "
                           "(Schueler.Status=:Status AND Schueler.Geloescht=:Geloescht) ORDER BY "
                           "Schueler.Name, Schueler.Vorname"),
            {{QStringLiteral("Status"), 2}, {QStringLiteral("Geloescht"), QStringLiteral("-")}});
    }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    QTemporaryDir m_dir;
    // Opened anew for each test on the shared school file. The modules keep working on it until
    // TearDown frees them, so a test must not close it while they are in use.
    db::Connection con;
    QString standard;
    TReportDruckEinstellungen einstellungen;
    int aktuell = 0, zweiter = 0;
    QString aktuellName, zweiterName, klasse;
    // A test with several runs assigns a new Antworten() between them. This empties the records
    // and also puts the device, group, cancel flag and file names back to their defaults, so they
    // must be set again afterwards.
    Antworten a;
    std::unique_ptr<reportstest::ScopedAnswerer> answerer;
};

// Checks how a message finds its command in both states of the environment, and that the text
// after the prefix reaches its field unchanged except for the separator that folders get at their
// end.
TEST_F(ReportModul, DispatcherTable)
{
    TReportUmgebung &u = ReportUmgebung();
    // before the report environment: the code is read from the text
    ReportNachrichtVerarbeiten(0, QStringLiteral("Stammblatt drucken"));
    ASSERT_EQ(a.meldungen.size(), 1);
    EXPECT_EQ(a.meldungen[0],
              QStringLiteral("Unbekannte Nachricht oder falsches Format.\nStammblatt drucken"));
    // only the first "3$" goes
    ReportNachrichtVerarbeiten(0, QStringLiteral("3$SELECT '3$' AS x FROM Schueler"));
    EXPECT_EQ(u.ReportSchuelerSQL, QStringLiteral("SELECT '3$' AS x FROM Schueler"));
    // The statement has two readers, the environment's field and the data module, and both must
    // hold the same text.
    EXPECT_EQ(dmReports()->UserSQLText(), u.ReportSchuelerSQL);

    struct Case
    {
        int code;
        const char *text;
        // A pointer to member lets the one loop below compare a different field of the environment
        // for each row.
        QString TReportUmgebung::*feld;
        const char *erwartet;
    };
    // A folder gets a closing separator only if it has none: "/srv/texte" becomes "/srv/texte/",
    // while "C:\Texte\" already ends in one and stays as it is. In "21$Meine Liste 21$" only the
    // leading prefix goes.
    const Case cases[] = {
        {11, "11$/srv/texte", &TReportUmgebung::StandardtexteVerzeichnis, "/srv/texte/"},
        {11, "11$C:\\Texte\\", &TReportUmgebung::StandardtexteVerzeichnis, "C:\\Texte\\"},
        {21, "21$Meine Liste 21$", &TReportUmgebung::IndividuelleListe, "Meine Liste 21$"},
        {25, "25$/srv/dok", &TReportUmgebung::ReportDokumentenVerzeichnis, "/srv/dok/"},
        {53, "53$Frau Muster", &TReportUmgebung::ReportBenutzerName, "Frau Muster"},
    };
    for (const Case &c : cases) {
        ReportNachrichtVerarbeiten(c.code, QString::fromUtf8(c.text));
        EXPECT_EQ(u.*c.feld, QString::fromUtf8(c.erwartet)) << c.text;
    }
    // the echo shows every text while it is on
    a.meldungen.clear();
    // The code -1 is a toggle. The first call switches the echo on and is not shown itself;
    // "21$Echo" is shown; the second "-1$" still arrives with the echo on, so it is shown before
    // it switches off; "21$Still" passes silently. That leaves two entries.
    ReportNachrichtVerarbeiten(-1, QStringLiteral("-1$"));
    ReportNachrichtVerarbeiten(21, QStringLiteral("21$Echo"));
    ReportNachrichtVerarbeiten(-1, QStringLiteral("-1$"));
    ReportNachrichtVerarbeiten(21, QStringLiteral("21$Still"));
    EXPECT_EQ(a.meldungen, (QStringList{QStringLiteral("21$Echo"), QStringLiteral("-1$")}));

    // after the set-up the integer argument decides
    ReportUmgebungInitialisieren();
    EXPECT_TRUE(u.CodeAusArgument);
    // The number 21 selects the field although the text begins with "3$". A prefix that does not
    // belong to the number is content and stays in the stored value.
    ReportNachrichtVerarbeiten(21, QStringLiteral("3$keine Abfrage"));
    EXPECT_EQ(u.IndividuelleListe, QStringLiteral("3$keine Abfrage"));
    a.meldungen.clear();
    // Two codes without a useful command, but one message in total. The check looks at the count
    // and not at which of the two was reported.
    ReportNachrichtVerarbeiten(4711, QStringLiteral("unbekannt"));
    ReportNachrichtVerarbeiten(99, QStringLiteral("99$nichts"));
    EXPECT_EQ(a.meldungen.size(), 1);
}

// Unassigned and missing standard forms must end in a message that names the form, and must do so
// before an output dialog opens.
TEST_F(ReportModul, StandardFormMessages)
{
    ReportUmgebungInitialisieren();
    listeMelden();
    // no Stammblatt assigned; a keyword in capitals is a path
    ReportNachrichtVerarbeiten(19, QStringLiteral("19$Stammblatt"));
    ReportNachrichtVerarbeiten(19, QStringLiteral("19$STAMMBLATT"));
    ReportNachrichtVerarbeiten(33, QStringLiteral("33$Anmeldebogen"));
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE Tessil_Verwaltung SET Bescheinigung='Fehlt.rtm'")));
    // The query may still be open with the row read earlier. Closing it makes the next access read
    // the changed assignment.
    dmReports()->QueryByName(QStringLiteral("qryTessil"))->close();
    ReportNachrichtVerarbeiten(20, QStringLiteral("20$schulbescheinigung"));
    EXPECT_EQ(
        a.meldungen,
        (QStringList{QStringLiteral("Es wurde noch kein Standard-Stammblatt zugewiesen"),
                     QStringLiteral("Das Standard-Stammblatt \"STAMMBLATT\" wurde nicht gefunden"),
                     QStringLiteral("Es wurde noch kein Standard-Anmeldebogen zugewiesen"),
                     QStringLiteral("Die Standard-Schulbescheinigung \"Fehlt.rtm\" wurde nicht gefunden")}));
    EXPECT_TRUE(a.dialoge.isEmpty());
}

// "Schulbescheinigung" for the current student, through the output dialog and the preview's PDF
// button; the list statement's ":Name" values are bound in the report statements.
TEST_F(ReportModul, SchulbescheinigungForTheCurrentStudentToPdf)
{
    ReportUmgebungInitialisieren();
    listeMelden();
    a.pdf = m_dir.filePath(QStringLiteral("bescheinigung.pdf"));
    ReportNachrichtVerarbeiten(20, QStringLiteral("20$SCHULBESCHEINIGUNG"));
    EXPECT_TRUE(a.meldungen.isEmpty()) << a.meldungen.join(u'|').toStdString();
    EXPECT_EQ(a.dialoge,
              (QStringList{QStringLiteral("reports::TSelgrpDlg"), QStringLiteral("report::PreviewWindow")}));
    ASSERT_TRUE(QFileInfo::exists(a.pdf));
    const QString text = pdfText(a.pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Schulbescheinigung"))) << text.toStdString();
    EXPECT_TRUE(text.contains(aktuellName)) << text.toStdString();
    // The comma limits the check to a name written as "Name,"; the bare surname could also turn up
    // in other text on the page.
    EXPECT_FALSE(text.contains(zweiterName + QLatin1Char(',')));
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1); // one page

    // the whole group: every active student of the list, with the bound values
    a = Antworten();
    a.gruppe = QStringLiteral("die ganze Gruppe");
    a.pdf = m_dir.filePath(QStringLiteral("gruppe.pdf"));
    ReportNachrichtVerarbeiten(20, QStringLiteral("20$Schulbescheinigung"));
    EXPECT_TRUE(a.meldungen.isEmpty()) << a.meldungen.join(u'|').toStdString();
    // Counted independently of the report, with the same two conditions that listeMelden binds.
    // The certificate takes one page per student, so the number of pages must equal this number.
    const int aktive =
        con.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler S JOIN EigeneSchule E ON 1=1 JOIN "
                                  "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID AND "
                                  "LA.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID AND LA.WechselNr=0 "
                                  "WHERE S.Status=2 AND S.Geloescht='-'"))
            .toInt();
    EXPECT_EQ(pdfText(a.pdf).count(QLatin1Char('\f')), aktive);
    // the run resets the report options and keeps the chosen student set
    EXPECT_EQ(DruckOptionen().SchuelerMenge, reports::smGruppe);
}

// A run over many students shows its progress in the wait window, which takes the input meanwhile;
// its "Abbruch" ends the run before the next student, without a message and without output.
TEST_F(ReportModul, ARunOverTheGroupShowsItsProgressAndCanBeCancelled)
{
    ReportUmgebungInitialisieren();
    listeMelden();
    const QString vorlage = QDir(standard).filePath(QStringLiteral("Schulbescheinigung.rtm"));
    // One look at the wait window, taken while the run is going on. The values are copied because
    // the window is gone when the checks are made.
    struct Blick
    {
        int prozent;
        bool modal, abbruch;
        QString text;
    };
    for (const bool abbrechen : {false, true}) {
        SCOPED_TRACE(abbrechen ? "cancelled" : "to the end");
        a = Antworten();
        a.gruppe = QStringLiteral("die ganze Gruppe");
        // Each pass has its own file name. Otherwise the PDF of the complete run would still be
        // there when the cancelled run checks that none was written.
        a.pdf = m_dir.filePath(QStringLiteral("gruppe-%1.pdf").arg(abbrechen));
        QList<Blick> blicke;
        QTimer uhr;
        // An interval of 0 fires each time the event loop is served. PrintRepOrt blocks this
        // thread, so ticks arrive only if the run itself processes events, and at least two of
        // them are required below.
        uhr.setInterval(0);
        QObject::connect(&uhr, &QTimer::timeout, [&] {
            TfmWait *w = ui::waitWindow();
            if (!w || !w->isVisible())
                return;
            blicke.append({ui::waitWindowPercent(), w->windowModality() == Qt::ApplicationModal,
                           w->Button1->isVisible(), w->Label1->text()});
            // Clicks on the second look, so there is already one look at an undisturbed run. The
            // comparison with exactly 2 makes sure the button is pressed only once, even if more
            // ticks follow before the run ends.
            if (abbrechen && blicke.size() == 2)
                w->Button1->click();
        });
        uhr.start();
        const bool gedruckt = RepOrtPrinter()->PrintRepOrt(vorlage, aktuell, QString(), true);
        uhr.stop();
        ASSERT_GE(blicke.size(), 2);
        for (const Blick &b : std::as_const(blicke)) {
            EXPECT_TRUE(b.modal);
            EXPECT_TRUE(b.abbruch);
            EXPECT_EQ(b.text,
                      QStringLiteral("Der Bericht \"Schulbescheinigung\" wird erstellt ..."));
        }
        // The percentage may stand still between two looks but must not go back.
        for (int i = 1; i < blicke.size(); ++i)
            EXPECT_GE(blicke[i].prozent, blicke[i - 1].prozent);
        EXPECT_EQ(ui::waitWindow(), nullptr) << "closed with the run";
        EXPECT_TRUE(a.meldungen.isEmpty()) << a.meldungen.join(u'|').toStdString();
        EXPECT_EQ(gedruckt, !abbrechen);
        // The two halves separate an early stop from a full run: a run cancelled at the second
        // look has to end below 50 percent, a complete one has to be seen above 50 percent.
        if (abbrechen) {
            EXPECT_LT(blicke.last().prozent, 50);
            EXPECT_EQ(a.dialoge, QStringList{QStringLiteral("reports::TSelgrpDlg")}) << "no preview";
            EXPECT_FALSE(QFileInfo::exists(a.pdf));
        } else {
            EXPECT_GT(blicke.last().prozent, 50);
            EXPECT_GT(pdfText(a.pdf).count(QLatin1Char('\f')), 10);
        }
    }
}

TEST_F(ReportModul, CancelledDialogPrintsNothing)
{
    listeMelden();
    a.abbrechen = true;
    a.pdf = m_dir.filePath(QStringLiteral("nie.pdf"));
    EXPECT_FALSE(RepOrtPrinter()->PrintRepOrt(QDir(standard).filePath(QStringLiteral("Klassenliste.rtm")),
                                              aktuell, QStringLiteral("Screen"), true));
    EXPECT_EQ(a.dialoge, QStringList{QStringLiteral("reports::TSelgrpDlg")});
    EXPECT_FALSE(QFileInfo::exists(a.pdf));
    // the school-internal folders: the template's stored own name now follows its path
    report::Template tpl;
    // Read back from the file and not from the printer, which proves that the new name was saved
    // although the run was cancelled.
    ASSERT_TRUE(report::loadTemplateFile(QDir(standard).filePath(QStringLiteral("Klassenliste.rtm")), tpl));
    EXPECT_EQ(tpl.fileName, QDir(standard).filePath(QStringLiteral("Klassenliste.rtm")));
    // a missing file does nothing at all
    EXPECT_FALSE(RepOrtPrinter()->PrintRepOrt(QDir(standard).filePath(QStringLiteral("Fehlt.rtm")), aktuell,
                                              QStringLiteral("Screen"), true));
    // The answers were not reset, so the one entry is still that of the cancelled run and the
    // missing file added no dialog.
    EXPECT_EQ(a.dialoge.size(), 1);
}

// Archive files into the certificate folder and the document management; a template that says
// "nie" writes none, and "NurDrucker" none either.
TEST_F(ReportModul, ArchiveOutputBelowItsRoot)
{
    listeMelden();
    einstellungen.DokumentenVerwaltung = true;
    einstellungen.DokumentenVerwaltung_Hauptverzeichnis = m_dir.filePath(QStringLiteral("Dokumente"));
    einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis = m_dir.filePath(QStringLiteral("Zeugnisse"));
    // The backslashes separate folders. As the checks further down show, <kl> yields a folder
    // named after the class and <f> the document's name, to which ".pdf" is added.
    einstellungen.DokumentenVerwaltung_Dateimaske = QStringLiteral("<kl>\\<nv>\\<f>");
    // a student name that tries to leave the folder
    ASSERT_TRUE(
        con.execute(QStringLiteral("UPDATE Schueler SET Name='../../Ausbruch' WHERE ID=?"), {zweiter}));
    const QString bescheinigung = QDir(standard).filePath(QStringLiteral("Schulbescheinigung.rtm"));

    a.geraet = QStringLiteral("Archivierung in Zeugnisverzeichnis");
    a.gruppe = QStringLiteral("die ganze Gruppe");
    EXPECT_TRUE(RepOrtPrinter()->PrintRepOrt(bescheinigung, aktuell, QString(), true));
    EXPECT_TRUE(a.meldungen.isEmpty()) << a.meldungen.join(u'|').toStdString();
    const QStringList zeugnisse = pdfsIn(einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis);
    EXPECT_GT(zeugnisse.size(), 10);
    // The printer's own list of written files is compared with what lies below the root. A file
    // that had left the folder through the altered name would be in the list but not in the
    // folder, so the two would differ. Absolute paths and sorting make them comparable.
    QStringList geschrieben = RepOrtPrinter()->ArchivDateien();
    for (QString &f : geschrieben)
        f = QFileInfo(f).absoluteFilePath();
    geschrieben.sort();
    EXPECT_EQ(geschrieben, zeugnisse);
    for (const QString &f : zeugnisse) {
        // The slash after the root matters: without it a neighbouring folder whose name merely
        // begins the same would pass.
        EXPECT_TRUE(f.startsWith(einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis + QLatin1Char('/')));
        EXPECT_TRUE(f.endsWith(QStringLiteral(", Schulbescheinigung.pdf"))) << f.toStdString();
        EXPECT_EQ(pdfText(f).count(QLatin1Char('\f')), 1) << f.toStdString();
    }
    const QString erste =
        QDir(einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis).entryList(QDir::Files).join(u'|');
    EXPECT_TRUE(erste.contains(aktuellName + QStringLiteral(", "))) << erste.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("Ausbruch"))));
    // The school file is shared with the tests that follow, so the original name has to come back.
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE Schueler SET Name=? WHERE ID=?"), {zweiterName, zweiter}));

    // the document management: "nur Archivierung" with the mask's folders
    a = Antworten();
    a.geraet = QStringLiteral("nur Archivierung (in Dokumentenverwaltung)");
    a.gruppe = QStringLiteral("den ausgewählten Schüler");
    EXPECT_TRUE(RepOrtPrinter()->PrintRepOrt(bescheinigung, aktuell, QString(), true));
    const QStringList dokumente = pdfsIn(einstellungen.DokumentenVerwaltung_Hauptverzeichnis);
    // The earlier run wrote only into the certificate folder, so a single file here belongs to the
    // one selected student.
    ASSERT_EQ(dokumente.size(), 1) << a.meldungen.join(u'|').toStdString();
    EXPECT_TRUE(dokumente[0].contains(QLatin1Char('/') + klasse + QLatin1Char('/')))
        << dokumente[0].toStdString();
    EXPECT_TRUE(dokumente[0].endsWith(QStringLiteral("/Schulbescheinigung.pdf")))
        << dokumente[0].toStdString();

    // "nie" in the template: archiving is not even offered
    report::Template tpl;
    ASSERT_TRUE(report::loadTemplateFile(bescheinigung, tpl));
    tpl.setParameter(QStringLiteral("Archivierung"), QStringLiteral("nie"));
    // Saved under a new name, so the certificate template itself keeps its archive rule.
    const QString nie = QDir(standard).filePath(QStringLiteral("Nie.rtm"));
    ASSERT_TRUE(report::saveTemplateFile(nie, tpl));
    a = Antworten();
    // Asks on purpose for an item that the dialog does not offer for this template. The answerer
    // finds no such button, the preselected device stays, and the count below remains 1 from the
    // step before.
    a.geraet = QStringLiteral("nur Archivierung (in Dokumentenverwaltung)");
    a.pdf = m_dir.filePath(QStringLiteral("nie.pdf"));
    EXPECT_TRUE(RepOrtPrinter()->PrintRepOrt(nie, aktuell, QString(), true));
    EXPECT_EQ(pdfsIn(einstellungen.DokumentenVerwaltung_Hauptverzeichnis).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(a.pdf)); // the item was missing: the preview ran
}

// A template on another main pipeline asks the short output dialog; its device goes as chosen.
TEST_F(ReportModul, OtherMainPipelineUsesTheShortDialog)
{
    report::Template tpl;
    // The main pipeline decides which dialog appears. This one is the school itself, so there is
    // no set of students to choose and TSelgrpDlg would have nothing to ask.
    tpl.body.pipeline = QStringLiteral("EigeneSchule");
    report::Band band;
    report::Component feld;
    feld.kind = report::ComponentKind::DataField;
    feld.pipeline = QStringLiteral("EigeneSchule");
    feld.field = QStringLiteral("SchulNr");
    feld.width = 60;
    feld.height = 6;
    band.components = {feld};
    tpl.body.bands = {band};
    // Hides the fixture's datei() in this test, which is the path of the demo school and not that
    // of a template.
    const QString datei = m_dir.filePath(QStringLiteral("Schule.rtm"));
    ASSERT_TRUE(report::saveTemplateFile(datei, tpl));
    a.pdf = m_dir.filePath(QStringLiteral("schule.pdf"));
    EXPECT_TRUE(RepOrtPrinter()->PrintRepOrt(datei, aktuell, QString(), true));
    EXPECT_EQ(a.dialoge, (QStringList{QStringLiteral("reports::TfrmAusgabeDlg"),
                                      QStringLiteral("report::PreviewWindow")}));
    EXPECT_TRUE(
        pdfText(a.pdf).contains(con.scalar(QStringLiteral("SELECT SchulNr FROM EigeneSchule")).toString()));
    EXPECT_EQ(dmReports()->MainPipeline(), mplSonstige);
    // cancelled: nothing
    a = Antworten();
    a.abbrechen = true;
    EXPECT_FALSE(RepOrtPrinter()->PrintRepOrt(datei, aktuell, QString(), true));
    EXPECT_EQ(a.dialoge, QStringList{QStringLiteral("reports::TfrmAusgabeDlg")});
}

// The program's class choice: the class list with class teachers prints the marked class with its
// teacher and no other; the general certificate names the current student's class teacher.
TEST_F(ReportModul, ClassChoiceAndClassTeacherInThePrograms)
{
    // Reihenfolge=1 picks the first class teacher, and the join on the school's current term keeps
    // the same class of other years out. Exactly one row is needed because the names read from it
    // are the expected values.
    db::ResultSet kl;
    ASSERT_TRUE(con.select(
        QStringLiteral("SELECT K.Klasse, L.Vorname, L.Nachname FROM Klassen K JOIN EigeneSchule E ON "
                       "K.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID JOIN KlassenLehrer KL ON "
                       "KL.Klassen_ID=K.ID AND KL.Reihenfolge=1 JOIN K_Lehrer L ON L.ID=KL.Lehrer_ID WHERE "
                       "K.Klasse=?"),
        kl, {klasse}));
    ASSERT_EQ(kl.rows.size(), 1) << "the first student's class has a class teacher";
    const QString lehrer = kl.rows[0][1].toString() + QLatin1Char(' ') + kl.rows[0][2].toString();
    ReportUmgebungInitialisieren();
    listeMelden();

    a.pdf = m_dir.filePath(QStringLiteral("leitung.pdf"));
    // Only this class gets a mark in the dialog; the absence of the other classes in the text is
    // then a result of the choice.
    a.klassen = {klasse};
    EXPECT_TRUE(RepOrtPrinter()->PrintRepOrt(QDir(standard).filePath(QStringLiteral("Klassenliste mit Klassenleitung.rtm")),
                                             aktuell, QString(), true));
    EXPECT_EQ(a.dialoge, (QStringList{QStringLiteral("reports::TfrmAusgabeDlg"), QStringLiteral("reports::TfrmKlassenSel"),
                                      QStringLiteral("report::PreviewWindow")}));
    // simplified() turns line breaks and the padding of the layout into single spaces, so texts
    // that stand in separate columns can be found with one space between the words.
    const QString leitung = pdfText(a.pdf).simplified();
    EXPECT_TRUE(leitung.contains(klasse + QLatin1Char(' '))) << qPrintable(leitung);
    EXPECT_TRUE(leitung.contains(kl.rows[0][2].toString())) << qPrintable(leitung);
    db::ResultSet andere;
    ASSERT_TRUE(con.select(QStringLiteral("SELECT K.Klasse FROM Klassen K JOIN EigeneSchule E ON "
                                          "K.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID WHERE K.Klasse<>?"),
                           andere, {klasse}));
    ASSERT_FALSE(andere.rows.isEmpty());
    // Compared word by word because a search in the text would find "5a" inside "15a" and report a
    // class that was not printed.
    const QStringList woerter = leitung.split(QLatin1Char(' '));
    for (const QVariantList &r : std::as_const(andere.rows))
        EXPECT_FALSE(woerter.contains(r[0].toString())) << qPrintable(r[0].toString());
    EXPECT_TRUE(a.meldungen.isEmpty()) << qPrintable(a.meldungen.join(u'|'));

    a = Antworten();
    a.pdf = m_dir.filePath(QStringLiteral("zeugnis.pdf"));
    a.gruppe = QStringLiteral("den ausgewählten Schüler");
    EXPECT_TRUE(RepOrtPrinter()->PrintRepOrt(QDir(standard).filePath(QStringLiteral("Zeugnis.rtm")), aktuell,
                                             QString(), true));
    EXPECT_TRUE(a.meldungen.isEmpty()) << qPrintable(a.meldungen.join(u'|')) << qPrintable(a.dialoge.join(u'|'));
    const QString zeugnis = pdfText(a.pdf).simplified();
    // The certificate is expected to show the teacher as first name and surname together, whereas
    // the class list above was checked for the surname only.
    EXPECT_TRUE(zeugnis.contains(aktuellName)) << qPrintable(zeugnis);
    EXPECT_TRUE(zeugnis.contains(lehrer)) << qPrintable(lehrer) << "\n" << qPrintable(pdfText(a.pdf));
}

// The explorer's term chooser: the certificate shows the chosen term's class, school year and grades
// for the student, not those of the school's current term.
TEST_F(ReportModul, ZeugnisOfTheTermChosenInTheExplorer)
{
    db::ResultSet alt;
    // Looks for a term of the same student that is not the current one, the latest first. The
    // class must differ from the present one, or the check that the present class is absent could
    // not hold.
    ASSERT_TRUE(con.select(
        QStringLiteral("SELECT LA.Schuljahresabschnitts_ID, LA.Klasse, LA.Jahr FROM SchuelerLernabschnittsdaten LA "
                       "JOIN EigeneSchule E ON LA.Schuljahresabschnitts_ID<>E.Schuljahresabschnitts_ID WHERE "
                       "LA.Schueler_ID=? AND LA.WechselNr=0 AND LA.Klasse<>? ORDER BY LA.Jahr DESC, LA.Abschnitt DESC"),
        alt, {aktuell, klasse}));
    ASSERT_FALSE(alt.rows.isEmpty()) << "the demo student has an earlier term in another class";
    const int termin = alt.rows[0][0].toInt();
    const QString alteKlasse = alt.rows[0][1].toString();
    const int jahr = alt.rows[0][2].toInt();
    // Builds the form with a two-digit second year: 2024 gives "2024/25", and 1999 gives (1999 +
    // 1) % 100 = 0, padded to "1999/00".
    const QString schuljahr = QStringLiteral("%1/%2").arg(jahr).arg((jahr + 1) % 100, 2, 10, QLatin1Char('0'));
    ReportUmgebungInitialisieren();
    listeMelden();
    dmReports()->SetSJA_ID_Aktuell(termin);

    a.pdf = m_dir.filePath(QStringLiteral("zeugnis-alt.pdf"));
    a.gruppe = QStringLiteral("den ausgewählten Schüler");
    EXPECT_TRUE(RepOrtPrinter()->PrintRepOrt(QDir(standard).filePath(QStringLiteral("Zeugnis.rtm")), aktuell,
                                             QString(), true));
    EXPECT_TRUE(a.meldungen.isEmpty()) << qPrintable(a.meldungen.join(u'|'));
    const QString zeugnis = pdfText(a.pdf).simplified();
    EXPECT_TRUE(zeugnis.contains(aktuellName)) << qPrintable(zeugnis);
    // The word before and the space after the class make this a check of the certificate's class
    // line and not of a chance match elsewhere in the text.
    EXPECT_TRUE(zeugnis.contains(QStringLiteral("Klasse ") + alteKlasse + QLatin1Char(' '))) << qPrintable(zeugnis);
    EXPECT_FALSE(zeugnis.contains(QStringLiteral("Klasse ") + klasse + QLatin1Char(' '))) << qPrintable(zeugnis);
    EXPECT_TRUE(zeugnis.contains(schuljahr)) << qPrintable(schuljahr) << "\n" << qPrintable(zeugnis);
}

// The device stored in the template: offered as "Report-Voreinstellung", it stays the report's
// device; an unknown one ends with its message. "NurDrucker" goes to the printer and archives nothing.
TEST_F(ReportModul, StoredDeviceAndPrinterWithoutArchive)
{
    listeMelden();
    report::Template tpl;
    ASSERT_TRUE(
        report::loadTemplateFile(QDir(standard).filePath(QStringLiteral("Schulbescheinigung.rtm")), tpl));
    // The stored device appears in brackets in the dialog's item, so the answer below has to carry
    // the same abbreviation.
    tpl.device = QStringLiteral("XLS");
    const QString datei = QDir(standard).filePath(QStringLiteral("Tabelle.rtm"));
    ASSERT_TRUE(report::saveTemplateFile(datei, tpl));
    a.geraet = QStringLiteral("Report-Voreinstellung (XLS)");
    EXPECT_FALSE(RepOrtPrinter()->PrintRepOrt(datei, aktuell, QString(), true));
    // The options keep the choice "Vorgabe" and not the device behind it; the message shows that
    // the template's own "XLS" was used when the output was attempted.
    EXPECT_EQ(DruckOptionen().AusgabeGeraet, QStringLiteral("Vorgabe"));
    EXPECT_EQ(a.meldungen,
              QStringList{QStringLiteral("Fehler bei der Ausgabe: \nAusgabeformat nicht unterstützt: XLS")});

    // an export format that the program writes: the user names the file; cancelled, nothing is written
    tpl.device = QStringLiteral("PNG");
    const QString bild = QDir(standard).filePath(QStringLiteral("Bild.rtm"));
    ASSERT_TRUE(report::saveTemplateFile(bild, tpl));
    // The order counts: the cancelled pass comes first, while the file cannot exist yet. A
    // cancelled file name makes PrintRepOrt return false but is no error, so no message is
    // expected in either pass.
    for (const bool speichern : {false, true}) {
        a = Antworten();
        a.geraet = QStringLiteral("Report-Voreinstellung (PNG)");
        a.pdf = speichern ? m_dir.filePath(QStringLiteral("bescheinigung.png")) : QString();
        EXPECT_EQ(RepOrtPrinter()->PrintRepOrt(bild, aktuell, QString(), true), speichern);
        EXPECT_TRUE(a.meldungen.isEmpty()) << qPrintable(a.meldungen.join(u'|'));
        EXPECT_EQ(QFileInfo::exists(m_dir.filePath(QStringLiteral("bescheinigung.png"))), speichern);
    }
    // Loading the image proves that real image data was written; the existence check alone would
    // accept an empty file.
    EXPECT_FALSE(QImage(m_dir.filePath(QStringLiteral("bescheinigung.png"))).isNull());

    // the printer without archiving: no archive file, also with the document management on
    einstellungen.DokumentenVerwaltung = true;
    einstellungen.DokumentenVerwaltung_Hauptverzeichnis = m_dir.filePath(QStringLiteral("Dokumente"));
    einstellungen.DokumentenVerwaltung_Dateimaske = QStringLiteral("<nv>\\<f>");
    a = Antworten();
    a.geraet = QStringLiteral("Drucker ohne Archivierung");
    RepOrtPrinter()->PrintRepOrt(QDir(standard).filePath(QStringLiteral("Schulbescheinigung.rtm")), aktuell,
                                 QString(), true);
    EXPECT_EQ(DruckOptionen().AusgabeGeraet, QStringLiteral("NurDrucker"));
    EXPECT_TRUE(pdfsIn(einstellungen.DokumentenVerwaltung_Hauptverzeichnis).isEmpty());
    EXPECT_TRUE(a.dialoge.contains(QStringLiteral("reports::TSelgrpDlg")));
}

// The modules exist once per school connection; a closed connection is reported, the modules stay.
TEST_F(ReportModul, ModulesOncePerConnection)
{
    TdmReports *dm = dmReports();
    // A second call with the same connection must not replace the modules, since other code may
    // hold the pointer; the comparison with dm checks this.
    ReportModuleErzeugen(&con, &con, &con);
    EXPECT_EQ(dmReports(), dm);
    EXPECT_TRUE(a.meldungen.isEmpty());
    ReportModuleFreigeben();
    // Never opened. The modules have to be freed first, as they would otherwise still be those of
    // con.
    db::Connection zu;
    ReportModuleErzeugen(&zu, &zu, &zu);
    ASSERT_NE(dmReports(), nullptr);
    ASSERT_NE(RepOrtPrinter(), nullptr);
    EXPECT_EQ(a.meldungen,
              QStringList{QStringLiteral("Tessil: Die Verbindung zur Schuldatenbank ist nicht geöffnet.")});
    // the main window's commands still arrive
    ReportNachrichtVerarbeiten(21, QStringLiteral("21$Liste"));
    EXPECT_EQ(ReportUmgebung().IndividuelleListe, QStringLiteral("Liste"));
}

TEST_F(ReportModul, ArchiveRuleAndFileGroup)
{
    report::Template tpl;
    ASSERT_TRUE(report::loadTemplateFile(QDir(standard).filePath(QStringLiteral("Klassenliste.rtm")), tpl));
    struct Case
    {
        const char *parameter;
        bool dv;
        bool erwartet;
    };
    // An empty parameter and "Tessilvorgabe" follow the document management's switch, "immer" and
    // "nie" override it in either position. Upper and lower case make no difference. The template
    // used here has a file group, without which the last check of this test shows a different
    // result.
    const Case cases[] = {{"", false, false},
                          {"", true, true},
                          {"immer", false, true},
                          {"IMMER", true, true},
                          {"nie", true, false},
                          {"Nie", false, false},
                          {"Tessilvorgabe", true, true},
                          {"Tessilvorgabe", false, false}};
    for (const Case &c : cases) {
        tpl.setParameter(QStringLiteral("Archivierung"), QString::fromUtf8(c.parameter));
        EXPECT_EQ(ArchivierungMoeglich(tpl, c.dv), c.erwartet) << c.parameter << c.dv;
    }
    ASSERT_TRUE(FileGroup(tpl));
    EXPECT_EQ(FileGroup(tpl)->breakField, QStringLiteral("Klasse"));

    // without a group of its own: the first fitting group of a subreport
    report::Template ohne;
    // Two subreports with one group each. The group on "Klasse" comes first but does not fit in a
    // subreport, so the search goes on and returns "g2", which breaks on "Name1".
    auto sub = std::make_shared<report::ReportBody>();
    sub->groups.append({QStringLiteral("g1"), QStringLiteral("Klasse"), false, false, false});
    auto sub2 = std::make_shared<report::ReportBody>();
    sub2->groups.append({QStringLiteral("g2"), QStringLiteral("Name1"), false, false, false});
    report::Band band;
    report::Component c1, c2;
    c1.kind = c2.kind = report::ComponentKind::Subreport;
    c1.subreport = sub;
    c2.subreport = sub2;
    band.components = {c1, c2};
    ohne.body.bands = {band};
    ASSERT_TRUE(FileGroup(ohne));
    EXPECT_EQ(FileGroup(ohne)->name, QStringLiteral("g2"));
    tpl.setParameter(QStringLiteral("Archivierung"), QStringLiteral("immer"));
    ohne.setParameter(QStringLiteral("Archivierung"), QStringLiteral("immer"));
    // The template holds the same shared body, so the change reaches it without building it again.
    // Now neither subreport has a fitting group, FileGroup returns null, and even "immer" together
    // with active document management allows no archiving: the files need a group to be divided
    // by.
    sub2->groups[0].breakField = QStringLiteral("Klasse");
    EXPECT_FALSE(FileGroup(ohne));
    EXPECT_FALSE(ArchivierungMoeglich(ohne, true));
}

TEST_F(ReportModul, LoadRegistersDataSetsAndRefusesMissingPieces)
{
    // An entry that the certificate does not use. It must be gone after loading, which shows that
    // the load replaces the list and does not add to it.
    dmReports()->ActiveDatasets() = {QStringLiteral("qryKurse")};
    QString error;
    ASSERT_TRUE(
        RepOrtPrinter()->LoadTemplate(QDir(standard).filePath(QStringLiteral("Zeugnis.rtm")), &error));
    QStringList aktiv = dmReports()->ActiveDatasets();
    // The order of registration is not part of the rule, so both sides are compared sorted.
    aktiv.sort(Qt::CaseInsensitive);
    EXPECT_EQ(aktiv, (QStringList{QStringLiteral("qryEigeneSchule"), QStringLiteral("qrySchueler"),
                                  QStringLiteral("qrySchuelerLeistungen"),
                                  QStringLiteral("qrySchuelerLernabschnitte")}));

    report::Template kurse;
    // A template whose main pipeline needs a choice of courses, which is not available here. The
    // print is refused with a message that begins with the file name.
    kurse.body.pipeline = QStringLiteral("Kurse");
    const QString datei = m_dir.filePath(QStringLiteral("Kurse.rtm"));
    ASSERT_TRUE(report::saveTemplateFile(datei, kurse));
    EXPECT_FALSE(RepOrtPrinter()->PrintRepOrt(datei, aktuell, QString(), true));
    ASSERT_EQ(a.meldungen.size(), 1);
    EXPECT_EQ(a.meldungen[0], QStringLiteral("Kurse.rtm: Die Auswahl der Kurse ist nicht verfügbar."))
        << a.meldungen[0].toStdString();
    QFile kaputt(m_dir.filePath(QStringLiteral("Kaputt.rtm")));
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    // A tag that is never closed, so reading the XML must fail. The file is closed before the
    // print so that the buffered text is on disk when it is read.
    kaputt.write("<template");
    kaputt.close();
    EXPECT_FALSE(RepOrtPrinter()->PrintRepOrt(kaputt.fileName(), aktuell, QString(), true));
    ASSERT_EQ(a.meldungen.size(), 2);
    EXPECT_TRUE(a.meldungen[1].startsWith(QStringLiteral("Kaputt.rtm: Ungültige Berichtsvorlage")))
        << a.meldungen[1].toStdString();
    // Both prints were refused while loading, before the user was asked for a device.
    EXPECT_TRUE(a.dialoge.isEmpty());
}

// The time log is shown in "Zeitanalyse" after the run, the class list goes to the preview.
TEST_F(ReportModul, TimeLogAfterThePrint)
{
    listeMelden();
    einstellungen.Zeitanalyse = true;
    a.pdf = m_dir.filePath(QStringLiteral("klasse.pdf"));
    a.gruppe = QStringLiteral("die ganze Gruppe");
    EXPECT_TRUE(RepOrtPrinter()->ReportDruckenImOrdner(
        QDir(standard).filePath(QStringLiteral("Klassenliste.rtm")), aktuell, QString()));
    // ReportDruckenImOrdner remembers the folder of the template it was given, without the file
    // name.
    EXPECT_EQ(RepOrtPrinter()->CurrRepDir, standard);
    // The title and at least five lines. Only fixed parts of the lines are searched for below,
    // because the times differ from run to run.
    ASSERT_GE(a.zeitanalyse.size(), 6);
    EXPECT_EQ(a.zeitanalyse[0], QStringLiteral("Zeitanalyse"));
    const QString log = a.zeitanalyse.join(u'\n');
    for (const char *schritt : {"Beginn Ladevorgang ", "Ende Ladevorgang ",
                                "Beginn Ausführung Schüler-Abfrage:  ", "Beginn RepOrtausgabe",
                                "Drucken starten", "Drucken beendet"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(schritt))) << schritt;
    const QString text = pdfText(a.pdf);
    EXPECT_TRUE(text.contains(klasse)) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(aktuellName));
}

// Code 17: the stored templates and students of the user; a list that is no ID list is refused;
// the student statement and the student set come back.
TEST_F(ReportModul, GroupPrinting)
{
    ReportUmgebungInitialisieren();
    listeMelden();
    const QString sql = ReportUmgebung().ReportSchuelerSQL;
    einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis = m_dir.filePath(QStringLiteral("Gruppe"));
    const QString vorlage = QDir(standard).filePath(QStringLiteral("Schulbescheinigung.rtm"));
    // Three rows from five bound values: user 7 has the two students and a second row whose ID
    // list is the literal text with a statement in it, user 8 has the one student. The IDs are
    // stored as text, separated by commas.
    ASSERT_TRUE(
        con.execute(QStringLiteral("INSERT INTO SchuelerReportvorlagen (User_ID, ReportVorlage, "
                                   "Schueler_IDs) VALUES (7, ?, ?), (7, ?, '1;DELETE FROM Schueler'), "
                                   "(8, ?, ?)"),
                    {vorlage, QStringLiteral("%1,%2").arg(aktuell).arg(zweiter), vorlage, vorlage,
                     QString::number(aktuell)}));
    a.geraet = QStringLiteral("Archivierung in Zeugnisverzeichnis");
    ReportNachrichtVerarbeiten(17, QStringLiteral("17$7"));
    // Two files come from the valid row, one for each student. The other row adds only its
    // message, which quotes the refused text, and does not stop the run.
    EXPECT_EQ(pdfsIn(einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis).size(), 2);
    ASSERT_EQ(a.meldungen.size(), 1);
    EXPECT_TRUE(a.meldungen[0].contains(QStringLiteral("1;DELETE FROM Schueler")))
        << a.meldungen[0].toStdString();
    // Each row needs its own student statement and the set "group" while it prints. Both must be
    // restored, or the next single print would run over the students of the last row.
    EXPECT_EQ(ReportUmgebung().ReportSchuelerSQL, sql);
    EXPECT_EQ(DruckOptionen().SchuelerMenge, reports::smEinzel);
    // the dialog asked for the set of the group
    EXPECT_EQ(a.dialoge, QStringList{QStringLiteral("reports::TSelgrpDlg")});

    // cancelled: nothing, the options as before
    a = Antworten();
    a.abbrechen = true;
    ReportNachrichtVerarbeiten(17, QStringLiteral("17$8"));
    // Still the two files of user 7, since nothing is deleted between the steps of this test.
    EXPECT_EQ(pdfsIn(einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis).size(), 2);
    EXPECT_EQ(DruckOptionen().SchuelerMenge, reports::smEinzel);
    // no rows for the user: only the dialog
    a = Antworten();
    ReportNachrichtVerarbeiten(17, QStringLiteral("17$9"));
    EXPECT_EQ(pdfsIn(einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis).size(), 2);
    EXPECT_TRUE(a.meldungen.isEmpty());
    // "nur Archivierung" while the document management is off: said, not passed over in silence
    a = Antworten();
    // einstellungen never switches the document management on in this test, so the item leads to a
    // run without output. The message names the template without its extension.
    a.geraet = QStringLiteral("nur Archivierung (in Dokumentenverwaltung)");
    ReportNachrichtVerarbeiten(17, QStringLiteral("17$8"));
    ASSERT_EQ(a.meldungen.size(), 1);
    EXPECT_EQ(a.meldungen[0],
              QStringLiteral("Fehler bei der Ausgabe: \nDie Vorlage \"Schulbescheinigung\" wird "
                             "nicht archiviert, es wurde nichts ausgegeben."));
}

// Code 17 with templates named as the assignments hold them: a bare file name is the standard
// folder's template, a template that is not there prints nothing and is named once.
TEST_F(ReportModul, GroupPrintingFindsTemplatesByNameAndNamesMissingOnes)
{
    ReportUmgebungInitialisieren();
    listeMelden();
    const QString ids = QStringLiteral("%1,%2").arg(aktuell).arg(zweiter);
    struct Case
    {
        QStringList vorlagen;
        int pdfs;
        QStringList meldungen;
    };
    // The found template gives two files, one for each ID. A missing name is reported once even if
    // two rows hold it. With several missing names the text changes to the plural and lists them
    // in the order of the rows, and the templates that exist are printed all the same.
    const Case cases[] = {
        {{QStringLiteral("Zeugnis.rtm")}, 2, {}},
        {{QStringLiteral("Fehlt.rtm"), QStringLiteral("Fehlt.rtm")},
         0,
         {QStringLiteral("Die Zeugnisvorlage \"Fehlt.rtm\" wurde nicht gefunden; die ihr zugeordneten "
                         "Zeugnisse wurden nicht gedruckt.")}},
        {{QStringLiteral("Fehlt.rtm"), QStringLiteral("Zeugnis.rtm"), QStringLiteral("/nirgends/Weg.rtm")},
         2,
         {QStringLiteral("Diese Zeugnisvorlagen wurden nicht gefunden; die ihnen zugeordneten Zeugnisse "
                         "wurden nicht gedruckt:\nFehlt.rtm\n/nirgends/Weg.rtm")}},
    };
    int fall = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vorlagen.join(u',').toStdString());
        ASSERT_TRUE(con.execute(QStringLiteral("DELETE FROM SchuelerReportvorlagen")));
        for (const QString &v : c.vorlagen)
            ASSERT_TRUE(
                con.execute(QStringLiteral("INSERT INTO SchuelerReportvorlagen (User_ID, ReportVorlage, "
                                           "Schueler_IDs) VALUES (7, ?, ?)"),
                            {v, ids}));
        // Each case writes into its own folder, Gruppe1 to Gruppe3, so the expected number need
        // not include files of the case before.
        einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis =
            m_dir.filePath(QStringLiteral("Gruppe%1").arg(++fall));
        a = Antworten();
        a.geraet = QStringLiteral("Archivierung in Zeugnisverzeichnis");
        ReportNachrichtVerarbeiten(17, QStringLiteral("17$7"));
        EXPECT_EQ(pdfsIn(einstellungen.DokumentenVerwaltung_Zeugnisverzeichnis).size(), c.pdfs);
        EXPECT_EQ(a.meldungen, c.meldungen);
    }
}

// Needs no school file, as the helper only works on text. It replaces each known ":Name" by "?"
// and collects the values in the order in which the marks appear.
TEST(ReportHelpers, NamedParamsBecomePositional)
{
    const QVariantMap werte{{QStringLiteral("Status"), 2},
                            {QStringLiteral("name"), QStringLiteral("O'Neil")}};
    struct Case
    {
        const char *sql;
        const char *erwartet;
        int anzahl;
    };
    // In turn: names match in any spelling, so ":NAME" finds "name"; text in quotes is left alone;
    // an unknown name stays in the statement and yields no value; the double colon of a cast is
    // not a parameter.
    const Case cases[] = {
        {"WHERE S.Status=:Status AND S.Name=:NAME", "WHERE S.Status=? AND S.Name=?", 2},
        {"WHERE S.Name=':Status' AND S.Status=:status", "WHERE S.Name=':Status' AND S.Status=?", 1},
        {"WHERE S.X=:Fremd", "WHERE S.X=:Fremd", 0},
        {"SELECT CAST(x AS INT)::text, :Status", "SELECT CAST(x AS INT)::text, ?", 1},
    };
    for (const Case &c : cases) {
        const PositionalStatement st = NamedParamsToPositional(QString::fromUtf8(c.sql), werte);
        EXPECT_EQ(st.sql, QString::fromUtf8(c.erwartet)) << c.sql;
        EXPECT_EQ(st.values.size(), c.anzahl) << c.sql;
        EXPECT_EQ(PlaceholderCount(st.sql), c.anzahl) << c.sql;
    }
    // The map itself sorts "Status" before "name", yet the values must follow the statement, since
    // positional marks are bound by place. Here ":name" stands first, so "O'Neil" comes first.
    EXPECT_EQ(NamedParamsToPositional(QStringLiteral("A=:name OR B=:Status"), werte).values,
              (QVariantList{QStringLiteral("O'Neil"), 2}));
}

// A bare file name is looked up in the standard folder. A path that is already complete is kept
// and the folder ignored, with backslashes turned into slashes, so a network path
// "\\srv\Vorlagen\B.rtm" becomes "//srv/Vorlagen/B.rtm".
TEST(ReportHelpers, StandardFormFile)
{
    EXPECT_EQ(StandardFormularDatei(QStringLiteral("Schulbescheinigung.rtm"), QStringLiteral("/g/Standard")),
              QStringLiteral("/g/Standard/Schulbescheinigung.rtm"));
    EXPECT_EQ(
        StandardFormularDatei(QStringLiteral("\\\\srv\\Vorlagen\\B.rtm"), QStringLiteral("/g/Standard")),
        QStringLiteral("//srv/Vorlagen/B.rtm"));
    EXPECT_EQ(StandardFormularDatei(QStringLiteral("/abs/B.rtm"), QStringLiteral("/g")),
              QStringLiteral("/abs/B.rtm"));
}


// A template's script asked for the document file name (DateiNameFuerDVAuswaehlen): the archive files
// take the name its open dialog chose, else the name asked once per run; the switch ends with the run.
TEST_F(ReportModul, DocumentFileNameOfAScriptNamesTheArchiveFiles)
{
    listeMelden();
    einstellungen.DokumentenVerwaltung = true;
    einstellungen.DokumentenVerwaltung_Hauptverzeichnis = m_dir.filePath(QStringLiteral("Dokumente"));
    // The first part of the mask gives the students folders of their own. Without it the files of
    // this test, which share one name, would fall on the same path.
    einstellungen.DokumentenVerwaltung_Dateimaske = QStringLiteral("<nv>\\<f>");
    const QString bescheinigung = QDir(standard).filePath(QStringLiteral("Schulbescheinigung.rtm"));

    // Set directly here in place of a script. Name is still empty, and that is what makes the run
    // ask for one.
    DokumentDatei().Aktiv = true;
    a.geraet = QStringLiteral("nur Archivierung (in Dokumentenverwaltung)");
    a.gruppe = QStringLiteral("die ganze Gruppe");
    // The answer contains a dot on purpose: the part from the dot on is dropped as an extension,
    // so the files are named "Elternbrief.pdf".
    a.dateiname = QStringLiteral("Elternbrief.2025");
    EXPECT_TRUE(RepOrtPrinter()->PrintRepOrt(bescheinigung, aktuell, QString(), true));
    EXPECT_EQ(a.texte, QStringList{QStringLiteral("Dateiname|Bitte geben Sie einen Dateinamen (ohne Erweiterung) ein")})
        << "asked once for the whole group";
    QStringList dokumente = pdfsIn(einstellungen.DokumentenVerwaltung_Hauptverzeichnis);
    EXPECT_GT(dokumente.size(), 1);
    for (const QString &d : std::as_const(dokumente))
        EXPECT_TRUE(d.endsWith(QStringLiteral("/Elternbrief.pdf"))) << d.toStdString();
    // Switch and name are both cleared by the run itself; otherwise the next report would archive
    // under this name without asking.
    EXPECT_FALSE(DokumentDatei().Aktiv);
    EXPECT_TRUE(DokumentDatei().Name.isEmpty());

    // The name the script's open dialog stored: no question.
    QDir(einstellungen.DokumentenVerwaltung_Hauptverzeichnis).removeRecursively();
    DokumentDatei().Aktiv = true;
    DokumentDatei().Name = QStringLiteral("Liste");
    a = Antworten();
    a.geraet = QStringLiteral("nur Archivierung (in Dokumentenverwaltung)");
    a.gruppe = QStringLiteral("den ausgewählten Schüler");
    EXPECT_TRUE(RepOrtPrinter()->PrintRepOrt(bescheinigung, aktuell, QString(), true));
    EXPECT_TRUE(a.texte.isEmpty());
    dokumente = pdfsIn(einstellungen.DokumentenVerwaltung_Hauptverzeichnis);
    ASSERT_EQ(dokumente.size(), 1) << a.meldungen.join(u'|').toStdString();
    EXPECT_TRUE(dokumente[0].endsWith(QStringLiteral("/Liste.pdf"))) << dokumente[0].toStdString();

    // Without the switch the document name as before.
    QDir(einstellungen.DokumentenVerwaltung_Hauptverzeichnis).removeRecursively();
    // DokumentDatei() is deliberately not touched before this run. The template's own name can
    // appear only if the run before has switched the option off.
    a = Antworten();
    a.geraet = QStringLiteral("nur Archivierung (in Dokumentenverwaltung)");
    a.gruppe = QStringLiteral("den ausgewählten Schüler");
    EXPECT_TRUE(RepOrtPrinter()->PrintRepOrt(bescheinigung, aktuell, QString(), true));
    dokumente = pdfsIn(einstellungen.DokumentenVerwaltung_Hauptverzeichnis);
    ASSERT_EQ(dokumente.size(), 1);
    EXPECT_TRUE(dokumente[0].endsWith(QStringLiteral("/Schulbescheinigung.pdf"))) << dokumente[0].toStdString();
    EXPECT_TRUE(a.texte.isEmpty());
}

} // namespace reportmodultest
