// The report module in the program: after the demo sign-in the report menu prints the
// "Schulbescheinigung" of the current student and the quick access prints the class list, both to
// PDF through the preview, read back with pdftotext. With TESSIL_UI_SCREENSHOTS set, the
// quick-access window, the output dialog and the preview are saved as pictures.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/listenbefehle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "platform/report/previewwindow.h"
#include "reports/ausgabedialoge.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/explorer/tessilexplorer.h"
#include "reports/reportmodul.h"
#include "server/demo/berichtedemo.h"
#include "signin/loginwindow.h"
#include "signin/printbuttons.h"
#include "signin/settings.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"

using namespace sessiontest;

namespace {

// Runs pdftotext and returns what it prints: the last argument "-" sends the text to standard
// output, and -layout keeps words of one printed line together. The wait ends after 60 seconds; a
// failed start or a timeout is reported by EXPECT_TRUE, since the ASSERT macros cannot be used in
// a function that returns a value.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the full file name including ".png", and accepts a null widget, in which case nothing is
// saved.
void bild(QWidget *w, const char *name)
{
    const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ordner.isEmpty() || !w)
        return;
    QDir().mkpath(ordner);
    w->grab().save(QDir(ordner).filePath(QLatin1String(name)));
}

// The answerer set below stands in for the user at every modal request, while the test body
// triggers actions and then compares what the answerer has recorded. Both prints run through the
// same code; the variables pdf and gruppe tell them apart.
TEST(Berichtsmodul, ReportMenuAndQuickAccessPrintAfterTheDemoSignIn)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    bool kopiert = false;
    // each shipped template into the standard folder and its quick access
    const QString vorlagen = QStringLiteral(TESSIL_SOURCE_DIR "/reports/templates");
    // Two copies are expected for each .rtm file, so five templates would have to give ten.
    // Counting the files in the source folder keeps the check valid when a template is added.
    EXPECT_EQ(
        ovrak::demo::copyReportTemplates(vorlagen, demo.root.filePath(QStringLiteral("group")), &kopiert)
            .size(),
        2 * QDir(vorlagen).entryList({QStringLiteral("*.rtm")}, QDir::Files).size());
    ASSERT_TRUE(kopiert);

    // The answerer captures these variables by reference. It fills messages and dialoge for the
    // test to check, and reads pdf, geraet and gruppe at the moment of a request, so the test can
    // steer the next print by assigning them beforehand.
    QStringList messages, dialoge;
    QString pdf;
    QString geraet = QStringLiteral("erst Vorschau");
    QString gruppe;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        // Answers the question for a file name with the path chosen by the test, which is where
        // the PDF is expected afterwards.
        if (r.kind == ui::ModalRequest::SaveFileName)
            return pdf;
        if (r.kind == ui::ModalRequest::PlainMessage) {
            messages << r.text;
            return {};
        }
        if (r.kind != ui::ModalRequest::Dialog)
            return {};
        // Message boxes and the sign-in dialog are dealt with before the class name is noted, so
        // they never appear in dialoge and do not disturb the exact comparisons of that list.
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            messages << box->Msg();
            return int(ui::mrOk);
        }
        if (auto *login = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            login->setBenutzer(demo.login);
            login->setKennwort(demo.password);
            return int(QDialog::Accepted);
        }
        // className() includes the namespace, as in "reports::TSelgrpDlg", and the expected lists
        // below have to be written the same way.
        dialoge << QString::fromLatin1(r.dialog->metaObject()->className());
        if (auto *preview = qobject_cast<report::PreviewWindow *>(r.dialog)) {
            preview->resize(1000, 760);
            bild(preview, "bericht-vorschau.png");
            // Saving has to happen here, while the preview is being answered; the result returned
            // after it merely closes the preview.
            preview->saveAsPdf();
            return int(QDialog::Rejected);
        }
        if (auto *dlg = qobject_cast<reports::TSelgrpDlg *>(r.dialog)) {
            dlg->adjustSize();
            bild(dlg, "bericht-ausgabedialog.png");
            // Buttons are chosen by their caption. In the first print gruppe is still empty, so
            // just the button for geraet is clicked; in the second "die ganze Gruppe" is clicked
            // as well. The test for an empty gruppe keeps buttons without a caption from matching
            // it.
            for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>())
                if (b->text() == geraet || (!gruppe.isEmpty() && b->text() == gruppe))
                    b->click();
            // Clicking the real button runs the dialog's own handling of OK, which returning a
            // result code would not do.
            dlg->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            return {};
        }
        // A dialog that nobody expected is cancelled, but its class name is already in dialoge and
        // makes the next comparison fail.
        return int(QDialog::Rejected);
    });
    {
        // Declared before the main window, so it is destroyed after it: C++ destroys the locals of
        // a block in reverse order.
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        Tfrm_Hauptformular fenster;
        // Automatic start is switched off because the test itself calls SitzungStarten() and then
        // FensterEinrichten(), checking each step before it goes on.
        fenster.setAutoStart(false);
        createDmProvider();
        fenster.resize(1280, 800);
        fenster.show();
        ASSERT_TRUE(fenster.SitzungStarten()) << messages.join(u'|').toStdString();
        ASSERT_TRUE(fenster.FensterEinrichten()) << messages.join(u'|').toStdString();
        fenster.Aktionen()->Aktualisieren();
        QApplication::processEvents();
        messages.clear(); // the sign-in's own notices and dialogs (the retention notice)
        dialoge.clear();

        // the report module registered itself after sign-in, on a session of its own
        ASSERT_NE(reports::dmReports(), nullptr);
        ASSERT_NE(reports::dmReports()->Connection(), nullptr);
        // Compares addresses: the reports must not share the connection object of the main
        // program.
        EXPECT_NE(reports::dmReports()->Connection(), &dmProvider->conTessil);
        EXPECT_TRUE(mainwindow::ReportNachrichtHandlerVorhanden());
        EXPECT_TRUE(SchnellzugriffVerfuegbar());
        EXPECT_FALSE(reports::ReportUmgebung().ReportSchuelerSQL.isEmpty());
        EXPECT_EQ(reports::dmReports()->StandardBescheinigung(), QStringLiteral("Schulbescheinigung.rtm"));
        ASSERT_NE(reports::dmPipelines(), nullptr);
        EXPECT_EQ(reports::dmPipelines()->UmgebungsWert(QStringLiteral("login_name")).toString(), demo.login);

        // report menu: "Schulbescheinigung" for the current student
        QAction *bescheinigung =
            fenster.Aktionen()->Aktion(QStringLiteral("Act_SchuelerEd_RepOrts_Submenu_2"));
        ASSERT_NE(bescheinigung, nullptr);
        EXPECT_TRUE(bescheinigung->isVisible());
        EXPECT_EQ(bescheinigung->text(), QStringLiteral("Schulbescheinigung"));
        db::Query *liste = DM1->qrySchueler;
        ASSERT_TRUE(liste->isActive() && !liste->isEmpty());
        // Moves to the third student before the names are read, so the certificate has to follow
        // the current record. A print that always took the first student would normally show
        // another name.
        ASSERT_TRUE(liste->setRecNo(3));
        const QString name = liste->findField(QStringLiteral("Name"))->value().toString();
        const QString vorname = liste->findField(QStringLiteral("Vorname"))->value().toString();
        // Must be set before the action runs, because the answerer hands out the path during the
        // call below.
        pdf = demo.root.filePath(QStringLiteral("bescheinigung.pdf"));
        fenster.Aktionen()->Ausfuehren(bescheinigung);
        // The list is compared as a whole, so the order counts too: first the output dialog, then
        // the preview, and nothing else.
        EXPECT_EQ(dialoge, (QStringList{QStringLiteral("reports::TSelgrpDlg"),
                                        QStringLiteral("report::PreviewWindow")}))
            << messages.join(u'|').toStdString();
        ASSERT_TRUE(QFileInfo::exists(pdf)) << messages.join(u'|').toStdString();
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Schulbescheinigung")));
        EXPECT_TRUE(text.contains(vorname + QLatin1Char(' ') + name)) << text.toStdString();
        // pdftotext ends each page with a form feed, so one form feed means a certificate of
        // exactly one page.
        EXPECT_EQ(text.count(QLatin1Char('\f')), 1);

        // quick access: its buttons from the demo settings, the class list for the whole list
        ASSERT_TRUE(TessilSettings->FReportQuickAccess.Allow);
        // Captions counts from 0 and Knopf() from 1: the empty third caption, at index 2, belongs
        // to Knopf(3), which is therefore expected to be disabled below.
        EXPECT_EQ(TessilSettings->FReportQuickAccess.Captions.mid(0, 3),
                  (QStringList{QStringLiteral("Klassenliste"), QStringLiteral("Zeugnis"), QString()}));
        QAction *schnell = fenster.Aktionen()->Aktion(QStringLiteral("Act_Reports_QuickAccess"));
        ASSERT_NE(schnell, nullptr);
        EXPECT_TRUE(schnell->isVisible());
        fenster.Aktionen()->Ausfuehren(schnell);
        ASSERT_NE(PrintButtons(), nullptr);
        QApplication::processEvents();
        bild(PrintButtons(), "bericht-schnellzugriff.png");
        EXPECT_EQ(PrintButtons()->Knopf(1)->text(), QStringLiteral("Klassenliste"));
        EXPECT_TRUE(PrintButtons()->Knopf(2)->isEnabled());
        EXPECT_FALSE(PrintButtons()->Knopf(3)->isEnabled());
        // Without this the two entries of the certificate would still be in the list, and the
        // comparison below would see four instead of two.
        dialoge.clear();
        pdf = demo.root.filePath(QStringLiteral("klassenliste.pdf"));
        gruppe = QStringLiteral("die ganze Gruppe");
        PrintButtons()->Knopf(1)->click();
        EXPECT_EQ(dialoge, (QStringList{QStringLiteral("reports::TSelgrpDlg"),
                                        QStringLiteral("report::PreviewWindow")}))
            << messages.join(u'|').toStdString();
        ASSERT_TRUE(QFileInfo::exists(pdf)) << messages.join(u'|').toStdString();
        const QString klassen = pdfText(pdf);
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        db::ResultSet rs;
        // Works out the expected classes straight from the database. DISTINCT returns a class once
        // however many students it has, and the join with EigeneSchule limits the rows to the
        // school's own term.
        ASSERT_TRUE(c.select(
            QStringLiteral("SELECT DISTINCT LA.Klasse FROM SchuelerLernabschnittsdaten LA JOIN "
                           "EigeneSchule E ON LA.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID "
                           "JOIN Schueler S ON S.ID=LA.Schueler_ID WHERE LA.WechselNr=0 AND "
                           "S.Status=2 AND S.Geloescht='-'"),
            rs));
        // The loop below would pass without checking anything if the query returned no rows.
        ASSERT_FALSE(rs.rows.isEmpty());
        for (const QVariantList &row : std::as_const(rs.rows))
            EXPECT_TRUE(klassen.contains(row.value(0).toString())) << row.value(0).toString().toStdString();
        // The student picked for the certificate must turn up here as well, since this time the
        // whole list is printed.
        EXPECT_TRUE(klassen.contains(name));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

        // the report term chooser starts on the school's term; in the report mode a choice
        // becomes the explorer's term and the report data's
        auto *cbx = fenster.findChild<QComboBox *>(QStringLiteral("cbxReportJA"));
        ASSERT_NE(cbx, nullptr);
        ASSERT_GT(cbx->count(), 1);
        const int schulTerm = reports::ReportSchulTerm();
        EXPECT_EQ(cbx->currentData().toInt(), schulTerm);
        ASSERT_TRUE(fenster.Ribbon()->setActivePage(QStringLiteral("Reportverwaltung")));
        QApplication::processEvents();
        reports::TTessilExplorer *explorer = reports::TessilExplorer();
        ASSERT_NE(explorer, nullptr);
        // Picks a term that differs from the current one: entry 1 when entry 0 is selected,
        // otherwise entry 0. This needs the two entries that were asserted above.
        const int anderer = cbx->itemData(cbx->currentIndex() == 0 ? 1 : 0).toInt();
        // No events are processed between the choice and the two checks, so the change has to
        // reach the explorer and the report data within this call.
        cbx->setCurrentIndex(cbx->findData(anderer));
        EXPECT_EQ(explorer->Terme()->currentData().toInt(), anderer);
        EXPECT_EQ(reports::dmReports()->SJA_ID_Aktuell(), anderer);
        QApplication::processEvents();
        bild(&fenster, "bericht-terminwahl.png");
        // Goes back to the school's term, which also shows that the choice works in both
        // directions.
        cbx->setCurrentIndex(cbx->findData(schulTerm));
        EXPECT_EQ(reports::dmReports()->SJA_ID_Aktuell(), schulTerm);
        // The quick-access window is released and the program ended first, then the data module
        // goes; the main window and the modules follow when the block closes.
        PrintButtonsFreigeben();
        fenster.actProgrammBeenden->trigger();
        destroyDmProvider();
    }
    // The answerer refers to local variables of this test and must be removed before they go out
    // of scope. It stays set until here so that requests made while the window closes are still
    // answered.
    ui::setModalAnswerer({});
    // the modules went with the main window
    EXPECT_EQ(reports::dmReports(), nullptr);
    EXPECT_FALSE(mainwindow::ReportNachrichtHandlerVorhanden());
}

} // namespace
