// "Vorschau" of the source viewer: a text not saved yet goes through the report module's printer
// on the demo school, on screen whatever device the run before chose; the pages are read back with
// pdftotext and nothing is written beside it.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "masterdata/facheigenschaften.h"
#include "platform/report/previewwindow.h"
#include "reports/dmreports.h"
#include "reports/druckoptionen.h"
#include "reports/quelltextviewer.h"
#include "reports/reportmodul.h"
#include "reports/tests/scopedanswerer.h"
#include "server/demoschool.h"
#include "server/schooldatabase.h"
#include "server/schema/ddlgenerator.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// The test drives the real viewer dialog. The unsaved text goes into Vorschau(), the answerer
// stands in for the user and saves the preview as a PDF, and the PDF text must contain both the
// template's title and a pupil's name.
TEST(QuelltextVorschau, UnsavedTextIsPreviewedThroughTheEngine)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("schule.sqlite"));
    db::Connection con;
    ovrak::DemoOptions o;
    o.students = 12;
    o.seed = 5;
    o.schoolYear = 2025;
    o.section = 1;
    QString error;
    ASSERT_TRUE(::test::createSqliteSchool(con, datei, &error) &&
                ::test::writeDemoSchool(con, o, ::test::demoAccounts(), &error))
        << error.toStdString();
    // This is the first name in sort order among the pupils with Status 2. The report's own query
    // below selects Status 2 and 6, so this pupil has to be on the printed pages.
    const QString erster =
        con.scalar(QStringLiteral("SELECT Name FROM Schueler WHERE Status=2 ORDER BY Name, Vorname"))
            .toString();
    // QString::contains("") is always true, so an empty name would let the last check pass without
    // proving anything.
    ASSERT_FALSE(erster.isEmpty());

    QStringList meldungen;
    // Messages are collected and answered with OK, so that none waits for a user. The texts are
    // shown if the preview count at the end is wrong.
    util::SetMessageDialogHandler([&](const QString &text, int, int, int) {
        meldungen << text;
        return util::mrOk;
    });
    const QString pdf = dir.filePath(QStringLiteral("vorschau.pdf"));
    int vorschauen = 0;
    // Two kinds of request are answered: a question for a file name gets the PDF path, and the
    // preview window is told to save itself before it is closed as rejected. Other requests get an
    // empty QVariant.
    reportstest::ScopedAnswerer answer([&](const ui::ModalRequest &r) -> QVariant {
        if (r.kind == ui::ModalRequest::SaveFileName)
            return pdf;
        if (auto *p = qobject_cast<report::PreviewWindow *>(r.dialog)) {
            ++vorschauen;
            p->saveAsPdf();
            return int(QDialog::Rejected);
        }
        return QVariant();
    });
    reports::ReportModuleFreigeben();
    reports::ReportProgramm() = reports::TReportProgramm();
    // Both functions capture dir by reference, so ReportProgramm() must be reset before dir goes
    // out of scope.
    reports::ReportProgramm().ReportDir = [&] { return dir.path(); };
    reports::ReportProgramm().StandardReportDir = [&] { return dir.path(); };
    reports::ReportModuleErzeugen(&con, &con, &con);
    ASSERT_TRUE(reports::dmReports());
    reports::dmReports()->SetUserSQLText(
        QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Status in (2,6) ORDER BY "
                       "Schueler.Name, Schueler.Vorname"));

    // The run before went to the printer without asking again (group printing keeps that device).
    reports::DruckOptionen().AusgabeGeraet = QStringLiteral("NurDrucker");
    {
        // The block destroys the dialog before the report modules it prints through are released.
        reports::TfrmLister dlg;
        const QString ziel = dir.filePath(QStringLiteral("Neuer_Report.rtm"));
        dlg.TextZeigen(reports::VorlagenGeruest(QStringLiteral("Neuer_Report.rtm")), ziel);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Report-Quelltext von 'Neuer_Report.rtm'"));
        dlg.BearbeitenUmschalten();
        dlg.Vorschau();
        EXPECT_FALSE(QFileInfo::exists(ziel)) << "the preview writes no template";
        // Previewing must not count as saving, so the editor still reports unsaved changes.
        EXPECT_TRUE(dlg.Editor->document()->isModified());
        EXPECT_EQ(reports::DruckOptionen().AusgabeGeraet, QStringLiteral("NurDrucker"))
            << "the next run keeps its device";
    }
    // The options, the report modules and the program settings are global and would otherwise leak
    // into the next test. An ASSERT that fails above returns early and skips these lines.
    reports::DruckOptionen() = reports::TDruckOptionen();
    reports::ReportModuleFreigeben();
    reports::ReportProgramm() = reports::TReportProgramm();
    // The subject properties the run opened on this school's connection go with it.
    FachEigenschaftenFreigeben();
    util::SetMessageDialogHandler({});

    EXPECT_EQ(vorschauen, 1) << meldungen.join('\n').toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // With -1 there is no time limit. The call also returns false if pdftotext could not be
    // started.
    ASSERT_TRUE(text.waitForFinished(-1));
    const QString seiten = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(seiten.contains(QStringLiteral("Neuer Report"))) << seiten.left(400).toStdString();
    EXPECT_TRUE(seiten.contains(erster)) << erster.toStdString() << "\n" << seiten.left(400).toStdString();
}

} // namespace
