// The data-source information on a real school file: the tree, the field grid, the spreadsheet
// export read back by openpyxl and the printed overview read back by pdftotext.

#include <QCollator>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "platform/report/devices.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/pipeinfo.h"
#include "reports/reportconnection.h"
#include "reports/tests/scopedanswerer.h"
#include "ui/stringgrid.h"
#include "ui/xls4viewer.h"

namespace {

// Sources without a master come first in list order, then the details level by level. Masters
// match regardless of case: "abschnitt" finds Abschnitt and "KLASSEN" finds Klassen. Lehrer hangs
// below entry 1, Abschnitt below entry 2, and Noten below entry 4, which is Abschnitt's place in
// the result.
TEST(PipeInfoBaum, VisitingOrderAndMissingMasters)
{
    auto quelle = [](int id, const char *name, const char *master) {
        TPipelineNode n;
        n.ID = id;
        n.Name = QString::fromUtf8(name);
        n.Master = QString::fromUtf8(master);
        return n;
    };
    const QList<TPipelineNode> quellen{quelle(1, "Abschnitt", "Schueler"), quelle(2, "Klassen", ""),
                                       quelle(3, "Schueler", ""),          quelle(4, "Noten", "abschnitt"),
                                       quelle(5, "Waise", "Fehlt"),        quelle(6, "Lehrer", "KLASSEN")};
    // Each entry carries two indexes: Quelle points into the source list and is negative for the
    // root, while Eltern points into the result itself. Neither is the ID of a source.
    const QList<reports::TPipeBaumKnoten> baum = reports::PipeInfoBaum(quellen);
    QStringList gezeigt;
    for (const reports::TPipeBaumKnoten &k : baum)
        gezeigt << QStringLiteral("%1<%2").arg(k.Quelle < 0 ? QStringLiteral("Datenquellen")
                                                            : quellen[k.Quelle].Name,
                                               k.Eltern < 0 ? QString() : QString::number(k.Eltern));
    // A source whose master is not in the list never shows; details hang below their master at once.
    EXPECT_EQ(gezeigt, QStringList({"Datenquellen<", "Klassen<0", "Schueler<0", "Lehrer<1", "Abschnitt<2",
                                    "Noten<4"}));
    // A second call on the same input must give as many entries, so nothing may be left over from
    // the first call.
    EXPECT_EQ(reports::PipeInfoBaum(quellen).size(), baum.size());
}

// Builds a chain in which each part uses the one before: report connection, report module,
// pipelines. TearDown releases the pipelines before the module, and the connection goes last with
// the fixture.
class PipeInfoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Sends the settings into the temporary folder, so the tests neither read nor change those
        // of the user. It must run before any settings object is created, as the path applies only
        // to objects made later.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
        QString skip;
        school = dm1test::sharedSchool(dm1test::Kind::SQLite, &skip);
        ASSERT_TRUE(school) << skip.toStdString();
        // One school row with term 12 is the only data inserted. No student rows are added,
        // because the tests look at sources and their fields rather than at records.
        ASSERT_TRUE(school->conn.execute(QStringLiteral(
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
            "Schuljahresabschnitts_ID) VALUES (1, '123456', 'SG', 2, 1, 12)")));
        QString error;
        reportCon = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(reportCon) << error.toStdString();
        // Keeps messages from opening a window that would wait for a click. TearDown removes the
        // handler because it refers to this fixture.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        dm = std::make_unique<TdmReports>(reportCon.get(), &school->conn);
        dm->Initialisieren();
        pl = std::make_unique<TdmPipelines>(dm.get());
    }
    void TearDown() override
    {
        pl.reset();
        dm.reset();
        util::SetMessageDialogHandler({});
    }

    // Lists the tree depth first with one leading space per level, so a plain text comparison also
    // checks the nesting. The root has no space, its children have one and their details two.
    static QStringList baumTexte(QTreeWidget *tree)
    {
        QStringList out;
        // A lambda cannot name itself through auto, so it is held in a std::function and captured
        // by reference. That is sound here because it is called only while this method runs.
        std::function<void(QTreeWidgetItem *, int)> gehe = [&](QTreeWidgetItem *item, int tiefe) {
            out << QString(tiefe, QLatin1Char(' ')) + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                gehe(item->child(i), tiefe + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            gehe(tree->topLevelItem(i), 0);
        return out;
    }

    QTemporaryDir dir;
    dm1test::SchoolDb *school = nullptr;
    std::unique_ptr<db::Connection> reportCon;
    std::unique_ptr<TdmReports> dm;
    std::unique_ptr<TdmPipelines> pl;
    QStringList messages;
};

TEST_F(PipeInfoTest, DialogTwiceGivesTheSameTreeAndClearsTheFlag)
{
    QList<QStringList> baeume;
    QList<bool> aktiv;
    // Answers the modal dialog in place of a user. Its state has to be read here, while it is
    // open, because the dialog may be gone once the call below returns. Other requests get an
    // empty answer.
    reportstest::ScopedAnswerer answer([&](const ui::ModalRequest &r) -> QVariant {
        auto *dlg = qobject_cast<reports::TfrmPipeInfo *>(r.dialog);
        if (!dlg)
            return QVariant();
        // Recorded while the dialog is up, where the flag must be set. After each call the test
        // checks that it has been cleared again.
        aktiv << dm->PipeInfoAktiv;
        baeume << baumTexte(dlg->TreeView);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Information über Datenquellen"));
        EXPECT_EQ(dlg->lblGesamt->text(), QStringLiteral("Insgesamt %1 Felder in %2 Datenquellen.")
                                              .arg(pl->Fields().size())
                                              .arg(pl->Pipelines().size()));
        return QDialog::Accepted;
    });
    reports::DatenquellenInfoZeigen(nullptr, *pl, dm.get());
    EXPECT_FALSE(dm->PipeInfoAktiv);
    reports::DatenquellenInfoZeigen(nullptr, *pl, dm.get());
    EXPECT_FALSE(dm->PipeInfoAktiv);
    // Stops before the indexing below if the answerer did not see the dialog in both calls, since
    // baeume[0] and baeume[1] would then be out of range.
    ASSERT_EQ(baeume.size(), 2);
    EXPECT_EQ(aktiv, QList<bool>({true, true}));
    EXPECT_EQ(baeume[0], baeume[1]);
    EXPECT_EQ(baeume[0].first(), QStringLiteral("Datenquellen"));
    // The leading spaces are part of the check: Schueler must sit directly below the root, and
    // SchuelerAdressen one level deeper, below its master.
    EXPECT_TRUE(baeume[0].contains(QStringLiteral(" Schueler")));
    EXPECT_TRUE(baeume[0].contains(QStringLiteral("  SchuelerAdressen")))
        << baeume[0].join('\n').toStdString();
}

TEST_F(PipeInfoTest, FieldGridExportAndPrintedOverview)
{
    reports::TfrmPipeInfo dlg(*pl);
    // value(0) yields a null pointer when nothing is found, where indexing an empty list would
    // fail hard. The assertion then reports it.
    QTreeWidgetItem *schueler =
        dlg.TreeView->findItems(QStringLiteral("Schueler"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(schueler);
    dlg.KnotenGewaehlt(schueler);
    const TPipelineNode *q = nullptr;
    for (const TPipelineNode &n : pl->Pipelines())
        if (n.Name == QLatin1String("Schueler"))
            q = &n;
    ASSERT_TRUE(q);
    EXPECT_EQ(dlg.lblFelder->text(), QStringLiteral(" Datenquelle: Schueler, %1 Felder").arg(q->FieldCount));
    // Row 0 holds the headings, so more than 3 rows means at least three fields and gives the
    // sorting check something to compare.
    ASSERT_GT(dlg.Grid->RowCount(), 3);
    QStringList namen;
    for (int r = 1; r < dlg.Grid->RowCount(); ++r)
        namen << dlg.Grid->Cells(0, r);
    QStringList sortiert = namen;
    // The shared sorter's order: German collation, a to z folded.
    QCollator collator{QLocale(QLocale::German)};
    // The copy starts in the grid's order and the sort is stable, so names that compare equal keep
    // their places and cannot cause a difference. Only a real violation of the order fails.
    std::stable_sort(sortiert.begin(), sortiert.end(), [&](const QString &a, const QString &b) {
        return collator.compare(a.toUpper(), b.toUpper()) < 0;
    });
    EXPECT_EQ(namen, sortiert);
    // The root changes nothing.
    dlg.KnotenGewaehlt(dlg.TreeView->topLevelItem(0));
    EXPECT_EQ(dlg.Grid->Cells(0, 1), namen.first());

    const QString xlsx = dir.filePath("felder.xlsx");
    {
        // Stands in for the user during the export: it supplies the file name when asked and
        // presses OK in the viewer. The surrounding braces end it right after the click, so it
        // does not answer later requests.
        reportstest::ScopedAnswerer answer([&](const ui::ModalRequest &r) -> QVariant {
            if (r.kind == ui::ModalRequest::SaveFileName)
                return xlsx;
            if (auto *viewer = qobject_cast<TFrm_XLS4Viewer *>(r.dialog)) {
                viewer->btnOKClick();
                return QVariant();
            }
            return QVariant();
        });
        dlg.btnExcel->click();
    }
    // The workbook is read back by an independent library, not by the program's own code. The
    // script prints three lines: the heading cells, the number of rows and the cells of the first
    // data row.
    QProcess py;
    // Debian's interpreter carries python3-openpyxl.
    py.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                             "print('|'.join(str(c.value) for c in ws[1]))\nprint(ws.max_row)\n"
                             "print('|'.join(str(c.value) for c in ws[2]))"),
              xlsx});
    // Waits without a time limit. It also returns false when the interpreter could not be started,
    // so that case fails here and not at the missing output.
    ASSERT_TRUE(py.waitForFinished(-1));
    // trimmed() removes the final line break, which would otherwise add an empty fourth part to
    // the split.
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(out.size(), 3) << py.readAllStandardError().toStdString();
    EXPECT_EQ(out[0], QStringLiteral("Feldname|DatenTyp|Bytes|Feldtyp"));
    // Both counts include the heading row, so they must be equal without a correction.
    EXPECT_EQ(out[1].toInt(), dlg.Grid->RowCount());
    // Sheet rows count from 1 and grid rows from 0, so sheet row 2 corresponds to grid row 1.
    EXPECT_EQ(out[2], dlg.Grid->Rows(1).join('|'));

    report::RenderedDocument document;
    QString error;
    ASSERT_TRUE(reports::DatenquellenUebersichtRendern(pl->Pipelines(), pl->Fields(), document, &error))
        << error.toStdString();
    const QString pdf = dir.filePath("uebersicht.pdf");
    ASSERT_TRUE(report::writePdf(document, pdf, &error)) << error.toStdString();
    QProcess text;
    // The option -layout keeps the page's columns in place and the closing dash sends the text to
    // standard output, so no second file is needed.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(-1));
    const QString seiten = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &s :
         {QStringLiteral("Datenquellenübersicht"), reports::TessilRepName(), QStringLiteral("Stand:"),
          reports::TessilRepStand(), QStringLiteral("Copyright:"), QStringLiteral("Hauptquelle:"),
          QStringLiteral("SchuelerAdressen")})
        EXPECT_TRUE(seiten.contains(s)) << s.toStdString() << "\n" << seiten.left(800).toStdString();
}

// The first dialog has to be finished and destroyed before the second is built, so that the second
// can get its width only from the settings. The initial 220 relies on the fresh settings folder
// made in SetUp.
TEST_F(PipeInfoTest, TreeWidthIsRemembered)
{
    {
        reports::TfrmPipeInfo dlg(*pl);
        dlg.show();
        EXPECT_EQ(dlg.BaumBreite(), 220);
        dlg.Splitter->setSizes({300, 500});
        dlg.done(QDialog::Accepted);
    }
    // The key is compared letter by letter. Changing its spelling in the program would fail here
    // and leave widths that users have already stored unread.
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    EXPECT_TRUE(settings->allKeys().contains(
        QStringLiteral("Software/tessil2000/repOrting/Datenquellen/Breite_Datenquellwn")))
        << settings->allKeys().join(' ').toStdString();
    reports::TfrmPipeInfo zweiter(*pl);
    zweiter.show();
    EXPECT_EQ(zweiter.BaumBreite(), 300);
}

} // namespace
