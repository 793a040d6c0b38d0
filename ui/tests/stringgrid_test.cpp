/*
 * Exercises the string grid and its sorter: sorting by column, row or several keys, CSV and binary
 * streams, row handling, hiding, caption clicks and in-place editors. Most sort tests build a
 * small grid with gridWith, sort it and read the key column back with column, so an expectation is
 * simply the list of values below the title. Sorter tests set the fields of TSortAStringGrID and
 * then call Execute, which reports through its return value and ErrorCode. File and stream tests
 * write a grid and load it into a second one, or compare the raw bytes.
 */
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "qtprint.h"
#include "ui/stringgrid.h"
#include "ui/stringgridsorter.h"

using namespace ui;

namespace {

// A grid with a title row and the given values in column 1 (column 0 holds row labels).
std::unique_ptr<TJvStringGrid> gridWith(const QStringList &values)
{
    // One row more than there are values, for the title. Column 2 repeats each value behind "zu ",
    // so a test can tell whether a row was moved as a whole or only its key cell.
    auto g = std::make_unique<TJvStringGrid>();
    g->setColCount(3);
    g->setRowCount(int(values.size()) + 1);
    g->setCells(1, 0, QStringLiteral("Wert"));
    for (int i = 0; i < values.size(); ++i) {
        g->setCells(0, i + 1, QString::number(i + 1));
        g->setCells(1, i + 1, values.at(i));
        g->setCells(2, i + 1, QStringLiteral("zu ") + values.at(i));
    }
    return g;
}

QStringList column(const TJvStringGrid &g, int col)
{
    QStringList list;
    // Starting at FixedRows leaves the title out, so expected lists hold data rows only.
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        list << g.Cells(col, r);
    return list;
}

// One sort scenario: the input column, the kind handed to SortStringGrid ("N", "C" or "D" in the
// cases below) and the order wanted. The name also becomes part of the test name.
struct SortCase
{
    const char *name;
    QStringList values;
    QString kind;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SortCase; without it a failing case would be printed as raw bytes.
void PrintTo(const SortCase &c, std::ostream *os)
{
    *os << c.name;
}

class SortStringGridCases : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(SortStringGridCases, SortsAsAGermanUserExpects)
{
    const SortCase &c = GetParam();
    auto g = gridWith(c.values);
    SortStringGrid(g.get(), 1, c.kind);
    EXPECT_EQ(column(*g, 1), c.expected) << c.name;
    // Whole rows move together; the title stays.
    for (int r = 1; r < g->RowCount(); ++r)
        EXPECT_EQ(g->Cells(2, r), QStringLiteral("zu ") + g->Cells(1, r));
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("Wert"));
}

// A single value that does not fit the kind switches the whole column to character order: with
// "2.5" among whole numbers, "10" comes before "9", and with "morgen" among dates, "15.06.2020"
// comes before "31.12.2019". In the numeric case "007" sorts as 7 but keeps its text.
INSTANTIATE_TEST_SUITE_P(
    StringGrid, SortStringGridCases,
    ::testing::Values(
        SortCase{"whole numbers", {"10", "9", "2", "007", "-3"}, "N", {"-3", "2", "007", "9", "10"}},
        SortCase{"not whole: characters", {"10", "9", "2.5"}, "N", {"10", "2.5", "9"}},
        SortCase{"umlauts with their base letter",
                 {"Zebra", "Apfel", "Ähre", "Birne", "Öl", "Oase", "apfel"},
                 "C",
                 {"Ähre", "Apfel", "apfel", "Birne", "Oase", "Öl", "Zebra"}},
        SortCase{"dates",
                 {"15.06.2020", "31.12.2019", "1.2.2020", "01.01.2021"},
                 "D",
                 {"31.12.2019", "1.2.2020", "15.06.2020", "01.01.2021"}},
        SortCase{"dates with a non-date: characters",
                 {"15.06.2020", "31.12.2019", "morgen"},
                 "D",
                 {"15.06.2020", "31.12.2019", "morgen"}}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so "whole numbers" becomes
        // whole_numbers. Two names differing only in punctuation would collide.
        std::string n = info.param.name;
        std::replace_if(
            n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

TEST(StringGridSorter, FoldsOnlyAToZ)
{
    auto g = gridWith({"b", "A", "a", "B"});
    SortStringGrid(g.get(), 1, "C");
    // a and A have equal keys, as have b and B: they stay in their order.
    EXPECT_EQ(column(*g, 1), (QStringList{"A", "a", "b", "B"}));
    // Plain code point order would put "Äb" first, since Ä (U+00C4) lies before ä (U+00E4); the
    // expected order needs both to weigh the same until the second letter.
    auto u = gridWith({"Äb", "äa"});
    SortStringGrid(u.get(), 1, "C");
    // "äa" and "Äb" differ by more than case: ä/Ä are not folded, the second letter decides.
    EXPECT_EQ(column(*u, 1), (QStringList{"äa", "Äb"}));
}

TEST(StringGridSorter, ErrorCodesAndBounds)
{
    auto g = gridWith({"c", "b", "a"});
    TSortAStringGrID s;
    // No grid is set yet, which is reported before any index matters.
    EXPECT_FALSE(s.Execute());
    EXPECT_EQ(s.ErrorCode, 1);
    s.GrIDToSort = g.get();
    struct C
    {
        int start, end, index, code;
    };
    // The grid has rows 0 to 3 and columns 0 to 2. In order: start equal to end, start after end
    // (both code 2), negative start, start past the last row, end past the last row, negative sort
    // column, sort column past the last. Each case breaks one rule, and the cells must stay
    // untouched.
    const C cases[] = {{2, 2, 1, 2}, {3, 1, 1, 2},  {-1, 2, 1, 3}, {4, 6, 1, 4},
                       {1, 4, 1, 5}, {1, 3, -1, 6}, {1, 3, 3, 7}};
    for (const C &c : cases) {
        s.StArtIndex = c.start;
        s.EndIndex = c.end;
        s.SortIndex = c.index;
        EXPECT_FALSE(s.Execute());
        EXPECT_EQ(s.ErrorCode, c.code);
        EXPECT_EQ(s.ErrOrtext, TSortAStringGrID::errorText(c.code));
        EXPECT_EQ(column(*g, 1), (QStringList{"c", "b", "a"}));
    }
    s.StArtIndex = 1;
    s.EndIndex = 3;
    s.SortIndex = 1;
    // Letters cannot be compared as numbers, yet Execute succeeds: a negative code says that the
    // kind did not fit and characters were compared instead, -1 for Numeric and -2 for Date below.
    // Positive codes go with a refused sort.
    s.SortType_ = TSortAStringGrID::Numeric;
    s.CaseSensitiv = true;
    EXPECT_TRUE(s.Execute());
    EXPECT_EQ(s.ErrorCode, -1);
    EXPECT_EQ(column(*g, 1), (QStringList{"a", "b", "c"}));
    s.SortDirection = TSortAStringGrID::Descending;
    s.SortType_ = TSortAStringGrID::Date;
    EXPECT_TRUE(s.Execute());
    EXPECT_EQ(s.ErrorCode, -2);
    EXPECT_EQ(column(*g, 1), (QStringList{"c", "b", "a"}));
    // Index 0 sorts the title row along (allowed, no failure).
    s.StArtIndex = 0;
    s.SortType_ = TSortAStringGrID::Character;
    s.SortDirection = TSortAStringGrID::Ascending;
    EXPECT_TRUE(s.Execute());
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("a"));
}

TEST(StringGridSorter, ColumnModeReordersColumns)
{
    TJvStringGrid g;
    g.setColCount(4);
    g.setRowCount(2);
    // In column mode the start and end index count columns and SortIndex names the row holding the
    // keys. "x" in column 0 lies outside 1 to 3 and stays. Numeric order gives 4, 30, 100, where
    // characters would give 100, 30, 4.
    const QStringList keys{"x", "30", "4", "100"};
    for (int c = 0; c < 4; ++c) {
        g.setCells(c, 0, keys.at(c));
        g.setCells(c, 1, QStringLiteral("v") + keys.at(c));
    }
    TSortAStringGrID s;
    s.GrIDToSort = &g;
    s.HowToSort = TSortAStringGrID::Column;
    s.StArtIndex = 1;
    s.EndIndex = 3;
    s.SortIndex = 0;
    s.SortType_ = TSortAStringGrID::Numeric;
    ASSERT_TRUE(s.Execute());
    EXPECT_EQ(g.Rows(0), (QStringList{"x", "4", "30", "100"}));
    EXPECT_EQ(g.Rows(1), (QStringList{"vx", "v4", "v30", "v100"}));
}

TEST(StringGrid, SortGridKindsAndBlanks)
{
    auto g = gridWith({"", "2,5", "10", "", "-1"});
    // The second argument chooses ascending order, the third takes the fixed column along. "2,5"
    // is read with a decimal comma.
    g->SortGrid(1, true, false, stNumeric, false);
    EXPECT_EQ(column(*g, 1),
              (QStringList{"-1", "", "", "2,5", "10"})); // blanks count as 0; only leading ones move
    // In classic order blanks end up at the bottom, both descending here and ascending in the next
    // grid.
    auto b = gridWith({"b", "", "a", "c", ""});
    b->SortGrid(1, false, false, stClassic, true);
    EXPECT_EQ(column(*b, 1), (QStringList{"c", "b", "a", "", ""}));
    auto e = gridWith({"b", "", "a"});
    e->SortGrid(1, true, false, stClassic, false);
    EXPECT_EQ(column(*e, 1), (QStringList{"a", "b", ""}));
    // Mixed kinds in one column: only the order within numbers and within dates is pinned down,
    // not where "abc" goes. "1.000,5" counts as 1000.5 and so follows 9, though by characters it
    // would come first.
    auto a = gridWith({"12.03.2020", "9", "abc", "1.000,5", "01.01.2020"});
    a->SortGrid(1, true, false, stAutomatic, false);
    const QStringList sorted = column(*a, 1);
    EXPECT_LT(sorted.indexOf("9"), sorted.indexOf("1.000,5"));
    EXPECT_LT(sorted.indexOf("01.01.2020"), sorted.indexOf("12.03.2020"));
    // Fixed column 0 keeps its labels unless `fixed` is set.
    auto f = gridWith({"b", "a"});
    f->SortGrid(1, true, false, stClassic, false);
    EXPECT_EQ(column(*f, 0), (QStringList{"1", "2"}));
    // After the ascending sort label 1 stands beside "a" and label 2 beside "b"; descending with
    // the fixed column included carries the labels along, giving 2, 1.
    f->SortGrid(1, false, true, stClassic, false);
    EXPECT_EQ(column(*f, 0), (QStringList{"2", "1"}));
    EXPECT_EQ(column(*f, 1), (QStringList{"b", "a"}));
    // Out of range or stNone: nothing.
    f->SortGrid(7, true);
    // Both calls ask for ascending order, so any sort done by mistake would turn b, a into a, b.
    f->SortGrid(1, true, false, stNone);
    EXPECT_EQ(column(*f, 1), (QStringList{"b", "a"}));
}

TEST(StringGrid, SortGridByCols)
{
    TJvStringGrid g;
    g.setColCount(2);
    g.setRowCount(5);
    // The second column breaks ties in the first: b2, a2, b1, a1 become a1, a2, b1, b2 below the
    // title.
    const QStringList a{"Titel", "b", "a", "b", "a"};
    const QStringList b{"T2", "2", "2", "1", "1"};
    for (int r = 0; r < 5; ++r) {
        g.setCells(0, r, a.at(r));
        g.setCells(1, r, b.at(r));
    }
    g.SortGridByCols({0, 1});
    EXPECT_EQ(g.Rows(1), (QStringList{"a", "1"}));
    EXPECT_EQ(g.Rows(2), (QStringList{"a", "2"}));
    EXPECT_EQ(g.Rows(4), (QStringList{"b", "2"}));
    EXPECT_EQ(g.Rows(0), (QStringList{"Titel", "T2"}));
    g.SortGridByCols({0, 5}); // a column outside: nothing
    EXPECT_EQ(g.Rows(1), (QStringList{"a", "1"}));
}

TEST(StringGrid, CsvQuotesOnlyCellsWithTheSeparator)
{
    QTemporaryDir dir;
    TJvStringGrid g;
    g.setColCount(3);
    g.setRowCount(2);
    g.setCells(0, 0, QStringLiteral("Name"));
    // Three cases for quoting: a separator alone, quotes alone, and both. Only cells with a
    // separator are wrapped, and inside those each quote is doubled, so the last one is written as
    // "a;""b""". The untouched cell (2, 1) leaves a trailing separator.
    g.setCells(1, 0, QStringLiteral("Ort; Straße"));
    g.setCells(2, 0, QStringLiteral("sagt \"hallo\""));
    g.setCells(0, 1, QStringLiteral("Müller"));
    g.setCells(1, 1, QStringLiteral("a;\"b\""));
    const QString file = dir.filePath(QStringLiteral("g.csv"));
    ASSERT_TRUE(g.SaveToCSV(file, QLatin1Char(';'), QLatin1Char('"')));
    QFile f(file);
    // Opened without text mode, so the CRLF line ends are compared as they were written.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("Name;\"Ort; Straße\";sagt \"hallo\"\r\nMüller;\"a;\"\"b\"\"\";\r\n"));
    TJvStringGrid back;
    ASSERT_TRUE(back.LoadFromCSV(file, QLatin1Char(';'), QLatin1Char('"'), true));
    EXPECT_EQ(back.RowCount(), 2);
    EXPECT_EQ(back.ColCount(), 3);
    EXPECT_EQ(back.Cells(1, 0), QStringLiteral("Ort; Straße"));
    EXPECT_EQ(back.Cells(1, 1), QStringLiteral("a;\"b\""));
    // With the last argument false the quotes stay in the cell, but a separator between them still
    // does not split it.
    TJvStringGrid raw;
    ASSERT_TRUE(raw.LoadFromCSV(file, QLatin1Char(';'), QLatin1Char('"'), false));
    EXPECT_EQ(raw.Cells(1, 0), QStringLiteral("\"Ort; Straße\""));
}

TEST(StringGrid, StreamRoundTrip)
{
    TJvStringGrid g;
    g.setColCount(3);
    g.setRowCount(4);
    // Leaves four cells empty, at the start of rows 0 and 3, at the end of row 1 and in the middle
    // of row 2, since blanks in each position must survive the round trip.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if ((r + c) % 3 != 0)
                g.setCells(c, r, QStringLiteral("Zelle %1/%2 ä").arg(c).arg(r));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    g.SaveToStream(buffer);
    // Writing left the position at the end; reading has to begin at the first byte.
    buffer.seek(0);
    TJvStringGrid back;
    // Starts smaller than the stored grid, so the load has to grow it to 4 rows and 3 columns.
    back.setColCount(1);
    back.setRowCount(1);
    back.LoadFromStream(buffer);
    EXPECT_EQ(back.RowCount(), 4);
    EXPECT_EQ(back.ColCount(), 3);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(back.Rows(r), g.Rows(r));
}

TEST(StringGrid, ByteFormatIsWindows1252UnlessAnEncodingIsGiven)
{
    // As the Windows program writes it: "Müller" and "€ 5" in code page 1252.
    static const char bytes[] = "M\xFCller\0\x80 5\x01\x84Zitat\x93\0\x96\x01";
    // The data holds NUL bytes between cells and \x01 at the end of each row, so the length must
    // come from sizeof, less the literal's own terminator; a strlen would stop after the first
    // cell.
    const QByteArray windows(bytes, sizeof bytes - 1);
    QBuffer in;
    in.setData(windows);
    in.open(QIODevice::ReadOnly);
    TJvStringGrid g;
    g.setColCount(1);
    g.setRowCount(1);
    g.LoadFromStream(in);
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(0, 0), QStringLiteral("Müller"));
    EXPECT_EQ(g.Cells(1, 0), QStringLiteral("€ 5"));
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("„Zitat“"));
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("–"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid.dat"));
    // Ω does not exist in code page 1252, so the default save below writes "?" for it, while the
    // later UTF-8 save keeps it.
    g.setCells(1, 1, QStringLiteral("Ω"));
    ASSERT_TRUE(g.SaveToFile(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    static const char expected[] = "M\xFCller\0\x80 5\x01\x84Zitat\x93\0?\x01";
    EXPECT_EQ(saved.readAll(), QByteArray(expected, sizeof expected - 1));

    // A named encoding is used as given.
    ASSERT_TRUE(g.SaveToFile(file, QStringConverter::Utf8));
    TJvStringGrid utf8;
    utf8.setColCount(1);
    utf8.setRowCount(1);
    ASSERT_TRUE(utf8.LoadFromFile(file, QStringConverter::Utf8));
    EXPECT_EQ(utf8.Cells(1, 1), QStringLiteral("Ω"));
    EXPECT_EQ(utf8.Cells(0, 0), QStringLiteral("Müller"));
}

TEST(StringGrid, RowsColumnsHidingAndCaptionClick)
{
    TJvStringGrid g;
    g.setColCount(3);
    g.setRowCount(3);
    g.setCells(1, 1, QStringLiteral("x"));
    // An index past the end appends, so the new row is number 3 and "x" stays in row 1.
    g.InsertRow(99);
    EXPECT_EQ(g.RowCount(), 4);
    g.InsertRow(1);
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("x"));
    // A negative index still removes a row, one above "x": the count falls from 5 to 4 and "x"
    // moves up from row 2 to row 1.
    g.RemoveRow(-5);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("x"));
    g.MoveRow(1, 3);
    EXPECT_EQ(g.Cells(1, 3), QStringLiteral("x"));

    g.setColumnWidth(1, 120);
    // Hides the whole of column 1 and the whole of row 2, so cells sharing just one of them count
    // as hidden too.
    g.HideCell(1, 2);
    EXPECT_TRUE(g.IsHidden(1, 0));
    EXPECT_TRUE(g.IsHidden(0, 2));
    // Negative sizes ask for the defaults; the width of 120 set before is not restored.
    g.ShowCell(1, 2, -1, -1);
    EXPECT_FALSE(g.IsHidden(1, 2));
    EXPECT_EQ(g.columnWidth(1), g.DefaultColWidth());
    EXPECT_EQ(g.rowHeight(2), g.DefaultRowHeight());

    // The grid needs a size and must be shown before visualRect can give positions to click on.
    g.resize(400, 300);
    g.show();
    QSignalSpy spy(&g, &TJvStringGrid::captionClick);
    const QPoint title = g.visualRect(g.model()->index(0, 1)).center();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, title);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 0);
    const QPoint other = g.visualRect(g.model()->index(0, 2)).center();
    // Press and release on different title cells are no click, so the count stays at 1; nor is a
    // click on a data cell below.
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, title);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, other);
    EXPECT_EQ(spy.count(), 1);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(2, 2)).center());
    EXPECT_EQ(spy.count(), 1);
}

} // namespace

namespace {

TEST(StringGrid, EditorsPickListAndExitCell)
{
    TJvStringGrid g;
    g.setColCount(3);
    g.setRowCount(3);
    g.setCells(1, 1, QStringLiteral("alt"));
    QStringList exits;
    g.OnExitCell = [&](int c, int r, const QString &t) {
        exits << QStringLiteral("%1/%2=%3").arg(c).arg(r).arg(t);
    };
    g.OnGetEditStyle = [](int c, int, QStringList &pick, TEditStyle &style) {
        if (c == 2) {
            pick << QStringLiteral("GK") << QStringLiteral("LK");
            style = esPickList;
        }
    };
    bool allowTitle = true;
    // Refuses row 2 once allowTitle is false. The handler captures by reference, so the switch
    // further down takes effect without setting it again.
    g.OnShowEditor = [&](int, int r, bool &allow) { allow = r != 2 || allowTitle; };
    g.resize(300, 200);
    g.show();
    // Pending events are processed after each activation, before the editor is looked at.
    g.ActivateCell(1, 1);
    QApplication::processEvents();
    auto *line = qobject_cast<QLineEdit *>(g.InplaceEditor());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->selectedText(), QStringLiteral("alt"));
    // Changing the editor alone is not enough; moving to another cell stores the text. The exit
    // handler runs once for the cell being left, and receives the new text.
    line->setText(QStringLiteral("neu"));
    g.ActivateCell(2, 1);
    QApplication::processEvents();
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("neu"));
    EXPECT_EQ(exits, (QStringList{"1/1=neu"}));
    auto *combo = qobject_cast<QComboBox *>(g.InplaceEditor());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    // Fixed cells never edit; OnShowEditor may refuse.
    g.ActivateCell(0, 1);
    QApplication::processEvents();
    EXPECT_FALSE(g.InplaceEditor());
    allowTitle = false;
    g.ActivateCell(1, 2);
    QApplication::processEvents();
    EXPECT_FALSE(g.InplaceEditor());
}

} // namespace
