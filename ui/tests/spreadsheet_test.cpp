/*
 * Checks the workbook, its filling from the two kinds of grid, and the viewer form that previews
 * and saves it. The grid exports go to a temporary folder and are read back by a Python script
 * using openpyxl, so the xlsx format is judged by a reader other than the library's own; these
 * tests skip when openpyxl is absent. The CSV test compares raw bytes. The viewer tests write to
 * the form's workbook and then call listSheets, and they answer modal dialogs through a shared
 * handler that has to be cleared afterwards.
 */
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "qtprint.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/spreadsheet.h"
#include "ui/stringgrid.h"
#include "ui/xls4viewer.h"

using namespace ui;

namespace {

const char *kPython = "/usr/bin/python3";

// Reads a workbook with an outside reader (openpyxl): cells as "A1=type:value[:bold]".
QStringList readWithOpenpyxl(const QString &file, int sheet = 0)
{
    // The order of the type tests matters: in Python a bool is also an int, so bool comes first. A
    // float with no fraction is reported as int, so 3.0 and 3 look the same to the tests. Empty
    // cells print nothing, and the sheet names come last.
    const QString script = QStringLiteral(R"(
import sys, openpyxl, datetime
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[int(sys.argv[2])]
for row in ws.iter_rows():
    for c in row:
        if c.value is None: continue
        v = c.value
        if isinstance(v, datetime.datetime): t, v = 'date', v.strftime('%Y-%m-%d %H:%M:%S')
        elif isinstance(v, bool): t = 'bool'
        elif isinstance(v, int): t = 'int'
        elif isinstance(v, float): t = 'int' if v.is_integer() else 'float'
        else: t = 'str'
        if t == 'int': v = int(v)
        print('%s=%s:%s%s' % (c.coordinate, t, v, ':bold' if c.font.b else ''))
print('sheets=' + ','.join(wb.sheetnames))
)");
    QProcess p;
    p.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), script, file, QString::number(sheet)});
    // A timeout after 30 seconds or a failed script gives a one-entry list with the error text, so
    // the comparison in the test fails and prints the reason.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("python failed: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool haveOpenpyxl()
{
    // execute returns a negative value when the program cannot be started or crashes, so a missing
    // interpreter leads to a skip as well.
    return QProcess::execute(QString::fromLatin1(kPython),
                             {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0;
}

TEST(Spreadsheet, StringGridCellsBecomeTypedCells)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl (Debian) is not installed";
    TJvStringGrid g;
    g.setColCount(4);
    g.setRowCount(3);
    const QStringList titles{"Name", "Note", "Punkte", "Kürzel"};
    for (int c = 0; c < 4; ++c)
        g.setCells(c, 0, titles.at(c));
    g.setCells(0, 1, QStringLiteral("Müller"));
    g.setCells(1, 1, QStringLiteral("2,5"));
    g.setCells(2, 1, QStringLiteral("007"));
    g.setCells(3, 1, QStringLiteral("abc"));
    g.setCells(0, 2, QStringLiteral("Özdemir"));
    g.setCells(1, 2, QStringLiteral("1,23456"));
    SpreadsheetWorkbook wb;
    // The texts decide the cell types: "2,5" becomes the number 2.5, "007" the integer 7, and
    // "1,23456" is rounded to 1.235, the three places of the format. Cells never set, C3 and D3,
    // do not show up in the file.
    fillWorkbookFromStringGrid(wb, &g, QStringLiteral("0.000"), true);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("noten.xlsx"));
    QString error;
    ASSERT_TRUE(wb.saveXlsx(file, &error)) << error.toStdString();
    EXPECT_EQ(readWithOpenpyxl(file),
              (QStringList{"A1=str:Name:bold", "B1=str:Note:bold", "C1=str:Punkte:bold", "D1=str:Kürzel:bold",
                           "A2=str:Müller", "B2=float:2.5", "C2=int:7", "D2=str:abc", "A3=str:Özdemir",
                           "B3=float:1.235", "sheets=Tessil-Kelv 3"}));

    // Our own reader gives the same back.
    SpreadsheetWorkbook back;
    ASSERT_TRUE(back.loadXlsx(file, &error));
    EXPECT_EQ(back.displayText(0, 0, 3), QStringLiteral("Kürzel"));
    // Indexes are sheet, row, column from 0, so this is B2. The file holds 2.5 and the display
    // text brings back the decimal comma.
    EXPECT_EQ(back.displayText(0, 1, 1), QStringLiteral("2,5"));
    EXPECT_EQ(back.cell(0, 1, 2)->kind, SpreadsheetWorkbook::Integer);
}

TEST(Spreadsheet, TitleRowAlone)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl (Debian) is not installed";
    TJvStringGrid g;
    g.setColCount(2);
    g.setRowCount(1);
    g.setCells(0, 0, QStringLiteral("Klasse"));
    g.setCells(1, 0, QStringLiteral("Anzahl"));
    SpreadsheetWorkbook wb;
    fillWorkbookFromStringGrid(wb, &g, QStringLiteral("0.000"), false);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.xlsx"));
    ASSERT_TRUE(wb.saveXlsx(file));
    EXPECT_EQ(readWithOpenpyxl(file),
              (QStringList{"A1=str:Klasse:bold", "B1=str:Anzahl:bold", "sheets=Tessil-Kelv 3"}));
}

TEST(Spreadsheet, GridExportTypesSelectedRowsAndEmptyDates)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl (Debian) is not installed";
    QStandardItemModel model(3, 4);
    const QStringList titles{"Name", "Alter", "Schnitt", "Geburtsdatum"};
    for (int c = 0; c < 4; ++c)
        model.setHeaderData(c, Qt::Horizontal, titles.at(c));
    const QVariantList rows[] = {{QStringLiteral("Anna"), 16, 2.34567, QDate(2009, 3, 1)},
                                 {QStringLiteral("Ben"), 17, 1.5, QDate()},
                                 {QStringLiteral("Cem"), 15, 3.0, QDate(2010, 12, 31)}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            model.setData(model.index(r, c), rows[r].at(c), Qt::EditRole);
    DataGrid grid;
    grid.setModel(&model);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode a second selectRow adds to the selection; in single selection it would replace
    // row 2 by row 0 and the count at the end would fail.
    grid.setSelectionMode(QAbstractItemView::MultiSelection);
    grid.setColumnHidden(1, true);

    SpreadsheetWorkbook wb;
    // With both flags true the hidden Alter column is exported and 2.34567 is rounded to 2.346.
    // Ben's null date leaves D3 out altogether, and 3.0 reads as int:3 because of the script.
    fillWorkbookFromGrid(wb, &grid, QStringLiteral("0.000"), true, true);
    QTemporaryDir dir;
    const QString all = dir.filePath(QStringLiteral("alle.xlsx"));
    ASSERT_TRUE(wb.saveXlsx(all));
    EXPECT_EQ(
        readWithOpenpyxl(all),
        (QStringList{"A1=str:Name:bold", "B1=str:Alter:bold", "C1=str:Schnitt:bold",
                     "D1=str:Geburtsdatum:bold", "A2=str:Anna", "B2=int:16", "C2=float:2.346",
                     "D2=date:2009-03-01 00:00:00", "A3=str:Ben", "B3=int:17", "C3=float:1.5", "A4=str:Cem",
                     "B4=int:15", "C4=int:3", "D4=date:2010-12-31 00:00:00", "sheets=Tessil-Kelv 3"}));

    // Selected rows only; hidden column left out when asked.
    grid.selectRow(2);
    grid.selectRow(0);
    // The same workbook is filled again, so the call has to drop the earlier rows: leftovers would
    // bring back Ben or raise the cell count. With both flags false the number keeps all its
    // digits.
    fillWorkbookFromGrid(wb, &grid, QStringLiteral("0.000"), false, false);
    const QString sel = dir.filePath(QStringLiteral("auswahl.xlsx"));
    ASSERT_TRUE(wb.saveXlsx(sel));
    const QStringList cells = readWithOpenpyxl(sel);
    EXPECT_TRUE(cells.contains(QStringLiteral("A1=str:Name:bold")));
    EXPECT_TRUE(cells.contains(QStringLiteral("B1=str:Schnitt:bold")));
    EXPECT_FALSE(cells.join(' ').contains(QLatin1String("Ben")));
    EXPECT_TRUE(cells.contains(QStringLiteral("B2=float:2.34567")) ||
                cells.contains(QStringLiteral("B3=float:2.34567")));
    // One sheets line plus a heading and two data rows of three visible columns: 1 + 9 = 10. Both
    // selected rows have a date, so no cell is missing.
    EXPECT_EQ(cells.size(), 1 + 3 * 3);
}

TEST(Spreadsheet, CsvIsSemicolonSeparatedUtf8)
{
    SpreadsheetWorkbook wb;
    wb.writeText(0, 0, 0, QStringLiteral("Name"), true);
    wb.writeText(0, 0, 1, QStringLiteral("Wert"), true);
    wb.writeText(0, 1, 0, QStringLiteral("Groß; Klein"));
    wb.writeNumber(0, 1, 1, 1234.5, QStringLiteral("0.000"));
    wb.writeDateTime(0, 2, 0, QDateTime(QDate(2026, 8, 1), QTime(0, 0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.csv"));
    ASSERT_TRUE(wb.saveCsv(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Expects a byte order mark, CRLF line ends, quotes round the field containing a semicolon,
    // three decimals after a comma, and a trailing semicolon where the last row lacks a value.
    // When editing, note that a hex escape swallows any hex digits after it.
    EXPECT_EQ(f.readAll(),
              QByteArray("\xEF\xBB\xBFName;Wert\r\n\"Gro\xC3\x9F; Klein\";1234,500\r\n01.08.2026;\r\n"));
}

TEST(SpreadsheetViewer, ShowsRowsUpToTheFirstEmptyRowAndRefillsPerSheet)
{
    TFrm_XLS4Viewer v;
    SpreadsheetWorkbook &wb = v.workbook();
    wb.writeText(0, 0, 0, QStringLiteral("  Kopf  "), true);
    wb.writeInteger(0, 1, 1, 42);
    wb.writeText(0, 3, 0, QStringLiteral("nach der Lücke"));
    wb.addSheet(QStringLiteral("Zweites"));
    wb.writeText(1, 0, 27, QStringLiteral("weit rechts"));
    v.listSheets();
    EXPECT_EQ(v.TabSet->count(), 2);
    EXPECT_EQ(v.Grid->RowCount(), 3); // heading row + rows 1 and 2
    EXPECT_EQ(v.Grid->ColCount(), 3);
    EXPECT_EQ(v.Grid->Cells(1, 0), QStringLiteral("A"));
    EXPECT_EQ(v.Grid->Cells(0, 2), QStringLiteral("2"));
    EXPECT_EQ(v.Grid->Cells(1, 1), QStringLiteral("Kopf"));
    // The grid keeps letters in row 0 and numbers in column 0, so sheet row 1, column 1 sits at
    // Cells(2, 2), with the column given first.
    EXPECT_EQ(v.Grid->Cells(2, 2), QStringLiteral("42"));
    v.TabSet->setCurrentIndex(1);
    EXPECT_EQ(v.SelectedSheet(), 1);
    // Switching the tab refills the grid without another listSheets. Column index 27 is AB, so 28
    // columns plus the number column make 29.
    EXPECT_EQ(v.Grid->ColCount(), 29);
    EXPECT_EQ(v.Grid->Cells(28, 0), QStringLiteral("AB"));
    EXPECT_EQ(v.Grid->Cells(28, 1), QStringLiteral("weit rechts"));
}

TEST(SpreadsheetViewer, ColumnsAreAsWideAsTheirTexts)
{
    TFrm_XLS4Viewer v;
    SpreadsheetWorkbook &wb = v.workbook();
    const QStringList titles{"Name", "Geburtsdatum", "Bemerkung zum Abschluss der Sekundarstufe"};
    for (int c = 0; c < titles.size(); ++c)
        wb.writeText(0, 0, c, titles.at(c), true);
    wb.writeText(0, 1, 0, QStringLiteral("Oberhauser-Müller"));
    wb.writeDateTime(0, 1, 1, QDateTime(QDate(2012, 12, 24), QTime(13, 45)));
    v.listSheets();
    ASSERT_EQ(v.Grid->ColCount(), 4);
    EXPECT_EQ(v.Grid->columnWidth(0), 30);
    const QFontMetrics fm(v.Grid->font());
    // Measured with the grid's own font over all rows, heading letters included; column 0 is left
    // out because its width is checked separately as 30.
    for (int c = 1; c < 4; ++c) {
        int widest = 0;
        for (int r = 0; r < v.Grid->RowCount(); ++r)
            widest = std::max(widest, fm.horizontalAdvance(v.Grid->Cells(c, r)));
        EXPECT_GE(v.Grid->columnWidth(c), widest + 4) << "column " << c << " cuts its text";
        EXPECT_GE(v.Grid->columnWidth(c), v.Grid->DefaultColWidth());
    }
    EXPECT_GT(v.Grid->columnWidth(3), v.Grid->columnWidth(1));
}

TEST(SpreadsheetViewer, SaveModeWritesTheChosenFileOrNothing)
{
    QTemporaryDir dir;
    QString answer;
    QString proposed;
    // Answers the file dialog: answer is still null at the first click, which counts as
    // cancelling. The lambda refers to locals of this test, so it must be removed before they go
    // out of scope.
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        proposed = r.directory;
        return answer;
    });
    {
        TFrm_XLS4Viewer v;
        v.setMode(QLatin1Char('S'));
        EXPECT_EQ(v.btnOK->text(), QStringLiteral("Speichern"));
        EXPECT_EQ(v.btnCancel->text(), QStringLiteral("Schließen"));
        v.FFilename = dir.filePath(QStringLiteral("vorschlag.xlsx"));
        v.workbook().writeText(0, 0, 0, QStringLiteral("Titel"), true);
        v.show();
        QTest::mouseClick(v.btnOK, Qt::LeftButton); // cancelled
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(v.result(), 1);
        EXPECT_EQ(proposed, dir.filePath(QStringLiteral("vorschlag.xlsx")));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

        // The form is already hidden after the cancelled save, so the handler is called directly
        // instead of through a mouse click.
        answer = dir.filePath(QStringLiteral("liste.xlsx"));
        v.btnOKClick();
        answer = dir.filePath(QStringLiteral("liste.csv"));
        v.btnOKClick();
    }
    setModalAnswerer({});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("liste.xlsx"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("liste.csv"))));
    TFrm_XLS4Viewer reread;
    ASSERT_TRUE(reread.setFilename(dir.filePath(QStringLiteral("liste.xlsx"))));
    EXPECT_EQ(reread.Grid->Cells(1, 1), QStringLiteral("Titel"));
}

TEST(SpreadsheetViewer, ExportShowsThePreviewInSaveMode)
{
    TJvStringGrid g;
    g.setColCount(2);
    g.setRowCount(2);
    g.setCells(0, 0, QStringLiteral("A"));
    g.setCells(0, 1, QStringLiteral("3,75"));
    QString caption, okText, file;
    QStringList shown;
    // The viewer is inspected while its modal call is running, and the values are copied to locals
    // for checking afterwards. The cast lets other dialogs pass unread.
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        if (auto *v = qobject_cast<TFrm_XLS4Viewer *>(r.dialog)) {
            caption = v->windowTitle();
            okText = v->btnOK->text();
            file = v->FFilename;
            shown << v->Grid->Cells(1, 1) << v->Grid->Cells(1, 2);
        }
        return 2;
    });
    ExportStringGridToExcelViewer(&g, QStringLiteral("0.000"), QStringLiteral("export.xlsx"), true, true);
    setModalAnswerer({});
    EXPECT_EQ(caption, QStringLiteral("Vorschau"));
    EXPECT_EQ(okText, QStringLiteral("Speichern"));
    EXPECT_EQ(file, QStringLiteral("export.xlsx"));
    EXPECT_EQ(shown, (QStringList{"A", "3,75"}));
    EXPECT_EQ(formatDecimals(QStringLiteral("0.000")), 3);
    // The letters count without a zero: 26 one-letter and 676 two-letter names cover the indexes 0
    // to 701, so AAA starts at 702.
    EXPECT_EQ(SpreadsheetWorkbook::columnLetters(0), QStringLiteral("A"));
    EXPECT_EQ(SpreadsheetWorkbook::columnLetters(25), QStringLiteral("Z"));
    EXPECT_EQ(SpreadsheetWorkbook::columnLetters(26), QStringLiteral("AA"));
    EXPECT_EQ(SpreadsheetWorkbook::columnLetters(701), QStringLiteral("ZZ"));
    EXPECT_EQ(SpreadsheetWorkbook::columnLetters(702), QStringLiteral("AAA"));
}

} // namespace
