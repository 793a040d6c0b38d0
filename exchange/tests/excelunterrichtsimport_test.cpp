// The lesson workbook import: workbooks made by python3-openpyxl (.xlsx) and python3-xlwt (.xls)
// read into the grid and imported as course lines, on a real school database (SQLite file and
// the MariaDB test server); the info buttons; tessil-exchange kurse --blatt.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/util/messagedialog.h"
#include "exchange/app/importprogramm.h"
#include "exchange/excelunterrichtsimport.h"
#include "exchange/unterrichtsblatt.h"
#include "masterdata/kurspruefer.h"
#include "masterdata/tests/termfixtures.h"
#include "platform/mail/desktopmail.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/spreadsheet.h"
#include "ui/stringgrid.h"

namespace excelunterrichtsimport_test {

// Sheets: "System" first; "Kurse" with nine header cells, a blank one and a note column, a faulty
// line, a blank pair and a row after it; "Gut" with valid lines only; "Fuenf" with five header cells.
const char *kSkript = R"PY(
import sys
rows = {
 'System': [['Version', 1]],
 'Kurse': [
  ['Kurs', 'Jahr', 'Abschnitt', 'Jahrgang', 'Fach', 'Kursart', 'Std', 'StdKL', 'Lehrer', None, 'Notiz'],
  ['D-GK ', 2024, 1, '05', 'D', 'GK', 3, 2.5, 'ABC ', None, 'nie'],
  ['Fehl', 'zwei', 1, '05', 'M', 'GK', 3, None, 'ABC'],
  ['M-GK', 2024, 1, '05', 'M', 'GK', 4, None, 'XYZ'],
  [None, '  ', 'hier', 'endet', 'es'],
  ['Spaet', 2024, 1, '05', 'D', 'GK', 3, None, 'ABC'],
 ],
 'Gut': [
  ['Kurs', 'Jahr', 'Abschnitt', 'Jahrgang', 'Fach', 'Kursart', 'Std', 'StdKL', 'Lehrer'],
  ['E-GK', 2024, 1, '05', 'D', 'GK', 2, None, 'XYZ'],
 ],
 'Fuenf': [['a', 'b', 'c', 'd', 'e', None, 'g'], [1, 2, 3, 4, 5, 6, 7]],
}
fn = sys.argv[1]
if fn.endswith('.xlsx'):
    import openpyxl
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for name, data in rows.items():
        ws = wb.create_sheet(name)
        for r, row in enumerate(data):
            for c, v in enumerate(row):
                if v is not None:
                    ws.cell(row=r + 1, column=c + 1, value=v)
    wb.save(fn)
else:
    import xlwt
    wb = xlwt.Workbook()
    for name, data in rows.items():
        ws = wb.add_sheet(name)
        for r, row in enumerate(data):
            for c, v in enumerate(row):
                if v is not None:
                    ws.write(r, c, v)
    wb.save(fn)
)PY";

// Runs the dialog unattended: workbooks come from the Python script, the program's surroundings
// from callbacks, and what the user would read is collected in `ablauf`. A test makes a workbook,
// hands it to the dialog and compares grid, messages and the rows in Kurse.
class ExcelUnterrichtsImportTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function; without this
        // check the steps below would run all the same.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from EigeneSchule_Faecher")));
        ASSERT_TRUE(dir.isValid());
        createKursPruefer();
        sja = fx().term(2024, 1);
        fx().ownSchool(QStringLiteral("GY"), sja);
        jg = fx().gradeLevels(termfix::Form::GY);
        for (const char *f : {"D", "M"})
            fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                        {"FachKrz", "Bezeichnung", "Sichtbar", "Sortierung"}, {f, f, "+", 1});
        abc = fx().lehrer(QStringLiteral("ABC"));
        xyz = fx().lehrer(QStringLiteral("XYZ"));
        // Answers each modal dialog with OK, as nobody is there to close it. The text of message
        // dialogs is noted; other dialogs leave no trace in `ablauf`.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                ablauf << m->Msg();
            return int(ui::mrOk);
        });
        // Message lists arrive as one entry, "title: line/line", so that a test can compare them
        // with a single string.
        util::SetMessageListHandler([this](const QStringList &zeilen, const QString &titel) {
            ablauf << titel + QStringLiteral(": ") + zeilen.join(u'/');
        });
    }
    void TearDown() override
    {
        // The handlers capture the fixture and must be gone before it is. googletest calls
        // TearDown even after SetUp stopped early, so this part also runs when nothing was
        // installed.
        ui::setModalAnswerer({});
        util::SetMessageListHandler({});
        mail::setUrlOpener({});
        destroyKursPruefer();
        termfix::TermDbTest::TearDown();
    }

    // Writes the script's workbook and returns its path. The ending picks the format: ".xlsx" goes
    // through openpyxl, anything else through xlwt. A failed script marks the test as failed, but
    // the path is returned all the same, since a function with a return value cannot use ASSERT.
    QString mappe(const QString &name)
    {
        const QString fn = dir.filePath(name);
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kSkript), fn});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return fn;
    }
    std::unique_ptr<TFrm_ExcelUnterrichtsImport> dialog()
    {
        TImportDialogUmgebung u;
        // Looks into `rechte` at the time of the call, so a test may change the rights after the
        // dialog is made.
        u.darf = [this](int r) { return rechte.contains(r); };
        u.schulnr = [] { return 123456; };
        u.aktAbschnitt = [this] { return sja; };
        u.schulform = [] { return QStringLiteral("GY"); };
        u.teamTeaching = [] { return false; };
        u.dbFormat = [this] { return isMariaDb() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"); };
        auto d = std::make_unique<TFrm_ExcelUnterrichtsImport>(&conn(), u);
        // The folder does not exist until a test creates it, so a new dialog starts without info
        // and example files.
        d->ProgrammOrdnerSetzen(dir.filePath(QStringLiteral("programm")));
        return d;
    }
    // One string for each row, header included, cells joined by "|". Comparing the whole list thus
    // also checks the number of rows and columns.
    static QStringList gitter(const TJvStringGrid &g)
    {
        QStringList l;
        for (int r = 0; r < g.RowCount(); ++r) {
            QStringList z;
            for (int c = 0; c < g.ColCount(); ++c)
                z << g.Cells(c, r);
            l << z.join(u'|');
        }
        return l;
    }
    // Course lines as "name|hours|StdKL|teacher id", sorted by name so that the order of import
    // does not matter. A null in WochenstdKL shows as "-" and stays distinct from 0; going through
    // a double gives 2.5 the same text whatever decimals the column carries.
    QStringList kurse()
    {
        db::ResultSet rs;
        EXPECT_TRUE(
            conn().select(QStringLiteral("select KurzBez, WochenStd, WochenstdKL, Lehrer_ID from Kurse order "
                                         "by KurzBez"),
                          rs));
        QStringList l;
        for (const QVariantList &r : rs.rows)
            l << QStringLiteral("%1|%2|%3|%4")
                     .arg(r.at(0).toString(), r.at(1).toString(),
                          r.at(2).isNull() ? QStringLiteral("-") : QString::number(r.at(2).toDouble()),
                          r.at(3).toString());
        return l;
    }

    QTemporaryDir dir;
    int sja = 0, abc = 0, xyz = 0;
    QMap<QString, int> jg;
    // With 41 in the list the import goes through; with an empty list it is refused.
    QList<int> rechte{41};
    // Messages in the order they came. They pile up within a test, so clear the list before
    // checking a further step.
    QStringList ablauf;
};

// Both formats: "System" hidden, the grid up to the first blank header cell and the first blank
// pair, texts as shown and trimmed; one faulty line is listed and the others imported.
TEST_P(ExcelUnterrichtsImportTest, SheetShownAndImported)
{
    for (const char *name : {"unterricht.xlsx", "unterricht.xls"}) {
        SCOPED_TRACE(name);
        // Both formats run on the same database: the three courses of the first pass would
        // otherwise be counted in the second.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from Kurse")));
        ablauf.clear();
        auto d = dialog();
        EXPECT_FALSE(d->btnImport->isEnabled());
        // The dialog is not shown here, so isVisible would be false in any case; isVisibleTo tells
        // whether the panel would appear with it.
        EXPECT_FALSE(d->pnlSheet->isVisibleTo(d.get()));
        ASSERT_TRUE(d->DateiGewaehlt(mappe(QString::fromLatin1(name))));
        EXPECT_TRUE(d->btnImport->isEnabled());
        EXPECT_TRUE(d->pnlSheet->isVisibleTo(d.get()));
        QStringList blaetter;
        for (int i = 0; i < d->cbxExcelSheets->count(); ++i)
            blaetter << d->cbxExcelSheets->itemText(i);
        // Without "System" the positions are 0 "Kurse", 1 "Gut" and 2 "Fuenf"; the index changes
        // below rely on that.
        EXPECT_EQ(blaetter, (QStringList{"Kurse", "Gut", "Fuenf"}));
        // The blank tenth header cell cuts off "Notiz" with its "nie", and the row starting with
        // an empty and a blank cell keeps "Spaet" out.
        EXPECT_EQ(gitter(*d->grdExcelSheet),
                  (QStringList{"Kurs|Jahr|Abschnitt|Jahrgang|Fach|Kursart|Std|StdKL|Lehrer",
                               "D-GK|2024|1|05|D|GK|3|2,5|ABC", "Fehl|zwei|1|05|M|GK|3||ABC",
                               "M-GK|2024|1|05|M|GK|4||XYZ"}));

        d->btnImportClick();
        EXPECT_EQ(ablauf,
                  QStringList{"Import-Fehler: Kurse : Falsche Anzahl von Trennzeichen (9) in Zeile 3"});
        const QString a = QString::number(abc), x = QString::number(xyz);
        // The "2,5" of the grid is stored as the number 2.5, and the empty StdKL cell of M-GK as
        // null.
        EXPECT_EQ(kurse(), (QStringList{"D-GK|3|2.5|" + a, "M-GK|4|-|" + x}));

        ablauf.clear();
        // Choosing another sheet refills the grid: the header and the one E-GK line. Its import
        // adds to the two courses already there, which makes three.
        d->cbxExcelSheets->setCurrentIndex(1);
        EXPECT_EQ(gitter(*d->grdExcelSheet).size(), 2);
        d->btnImportClick();
        EXPECT_EQ(ablauf, QStringList{"Fertig"});
        EXPECT_EQ(kurse().size(), 3);

        d->cbxExcelSheets->setCurrentIndex(2);
        // The sixth header cell is blank, so 6 and 7 of the second row are dropped along with "g".
        EXPECT_EQ(gitter(*d->grdExcelSheet), (QStringList{"a|b|c|d|e", "1|2|3|4|5"}));
    }
}

TEST_P(ExcelUnterrichtsImportTest, WithoutRightNothingIsWritten)
{
    rechte.clear();
    auto d = dialog();
    ASSERT_TRUE(d->DateiGewaehlt(mappe(QStringLiteral("u.xlsx"))));
    // "Gut" has no faulty line, so the refusal can only come from the missing right. Opening and
    // showing the file needs no right; the check comes with the import.
    d->cbxExcelSheets->setCurrentIndex(1);
    d->btnImportClick();
    EXPECT_EQ(ablauf, QStringList{"Sie haben nicht das Recht, Daten zu importieren."});
    EXPECT_EQ(kurse().size(), 0);
}

TEST_P(ExcelUnterrichtsImportTest, UnreadableFileLeavesTheDialog)
{
    auto d = dialog();
    const QString kaputt = dir.filePath(QStringLiteral("kaputt.xlsx"));
    QFile f(kaputt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An .xlsx file is a zip archive, which these bytes are not. Closing the file writes them out
    // before the dialog reads it.
    f.write("kein zip");
    f.close();
    EXPECT_FALSE(d->DateiGewaehlt(kaputt));
    // Only the number of messages is checked, not the wording. Button and file name stay as they
    // were before any choice.
    EXPECT_EQ(ablauf.size(), 1);
    EXPECT_FALSE(d->btnImport->isEnabled());
    EXPECT_TRUE(d->OPenDialog->text().isEmpty());
}

// The two buttons depend on the files beside the program, names in any case.
TEST_P(ExcelUnterrichtsImportTest, InfoAndExampleButtons)
{
    auto d = dialog();
    EXPECT_FALSE(d->btnInfo->isEnabled());
    EXPECT_FALSE(d->btnBeispiel->isEnabled());
    const QString prog = dir.filePath(QStringLiteral("programm"));
    ASSERT_TRUE(QDir().mkpath(prog));
    // Upper case here and a mixed spelling below: on a case-sensitive file system a lookup by one
    // fixed name would miss one of them.
    QFile info(prog + QStringLiteral("/EXCEL_UNTERRICHTSIMPORT.TXT"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("Zeile eins\r\nZeile zwei\r\n");
    info.close();
    QFile::copy(mappe(QStringLiteral("b.xlsx")), prog + QStringLiteral("/beispiel_unterrichtsimport.XLSX"));
    // The folder was first set when it did not exist yet, so it is set again now that both files
    // are there.
    d->ProgrammOrdnerSetzen(prog);
    EXPECT_TRUE(d->btnInfo->isEnabled());
    EXPECT_TRUE(d->btnBeispiel->isEnabled());
    d->btnInfoClick();
    // The CR of the line ends is gone, and the final line break adds no empty third line.
    EXPECT_EQ(ablauf, QStringList{"Informationen: Zeile eins/Zeile zwei"});
    QUrl geoeffnet;
    // Takes the place of the desktop's opener, so no spreadsheet program starts. It refers to a
    // local variable and must not be called after this test; TearDown removes it.
    mail::setUrlOpener([&](const QUrl &u) {
        geoeffnet = u;
        return true;
    });
    d->btnBeispielClick();
    // The address carries the file's spelling on disk, not the one the program looks for.
    EXPECT_EQ(geoeffnet.toLocalFile(),
              QDir(prog).absoluteFilePath(QStringLiteral("beispiel_unterrichtsimport.XLSX")));
}

// tessil-exchange kurse --blatt: the sheet's lines in a trial run and with --schreiben.
TEST_P(ExcelUnterrichtsImportTest, CommandLineSheet)
{
    const QString fn = mappe(QStringLiteral("k.xls"));
    QString aus, fehler;
    QTextStream o(&aus), e(&fehler);
    // "System" is refused by name even when writing is asked for, with exit code 1.
    EXPECT_EQ(KurseBefehl({QStringLiteral("--blatt"), QStringLiteral("System"), fn}, true, conn(), o, e), 1);
    // A trial run reads the same sheet but leaves Kurse empty. The faulty line does not turn the
    // exit code into an error.
    EXPECT_EQ(KurseBefehl({QStringLiteral("--blatt"), QStringLiteral("Kurse"), fn}, false, conn(), o, e), 0);
    EXPECT_EQ(kurse().size(), 0);
    EXPECT_EQ(KurseBefehl({QStringLiteral("--blatt"), QStringLiteral("Kurse"), fn}, true, conn(), o, e), 0);
    o.flush();
    // `aus` collects the output of all three calls, so this does not tell which run reported the
    // line.
    EXPECT_TRUE(aus.contains(QStringLiteral("Falsche Anzahl von Trennzeichen (9) in Zeile 3")))
        << aus.toStdString();
    EXPECT_EQ(kurse().size(), 2);
}

TEST_P(ExcelUnterrichtsImportTest, Screenshots)
{
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    // Runs only when the variable names a folder, and on one database, as both would write to the
    // same file name.
    if (ziel.isEmpty() || isMariaDb())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set (rendered on SQLite only)";
    auto d = dialog();
    ASSERT_TRUE(d->DateiGewaehlt(mappe(QStringLiteral("Unterricht.xlsx"))));
    d->resize(900, 520);
    d->show();
    // Lets layout and painting happen before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(QDir(ziel).filePath(QStringLiteral("excelunterrichtsimport.png"))));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, ExcelUnterrichtsImportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// The texts a sheet shows: whole numbers without decimals, fractions with "," and no thousands
// mark, dates as "dd.MM.yyyy", texts trimmed.
TEST(UnterrichtsBlatt, CellTextsAsShown)
{
    SpreadsheetWorkbook wb;
    // One row of five cells, joined by "|" like the lines of the grid; 3.0 written as a
    // floating-point number must look like a whole one.
    wb.writeInteger(0, 0, 0, 2024);
    wb.writeNumber(0, 0, 1, 1234.5);
    wb.writeNumber(0, 0, 2, 3.0);
    wb.writeDateTime(0, 0, 3, QDateTime(QDate(2008, 3, 5), QTime(0, 0)));
    wb.writeText(0, 0, 4, QStringLiteral(" ABC  "));
    EXPECT_EQ(unterricht::Zeilen(wb, 0), QStringList{"2024|1234,5|3|05.03.2008|ABC"});
}

} // namespace excelunterrichtsimport_test
