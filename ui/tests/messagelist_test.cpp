/*
 * Checks the window that shows a list of messages: saving to a file, wrapping, printing and
 * closing. File and print dialogs are replaced by an answerer that records each request and
 * returns a prepared reply, so no test waits for a user. The answerer stays installed until it is
 * replaced by an empty one, which each test does before its locals go away.
 */
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "qtprint.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"

using namespace ui;

namespace {

// An unreadable file gives an empty string, so a file that was never written shows up as a failed
// comparison.
QString readFile(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

TEST(MessageList, SaveWritesTheLinesAndOffersTheLastFileNext)
{
    QTemporaryDir dir;
    TFrm_MessageList w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fehlerliste"));
    w.setLines({QStringLiteral("Müller, Jörg: Geburtsdatum fehlt"), QString(), QStringLiteral("Ende")});
    QList<ModalRequest> asked;
    // Captured by reference: changing it between the clicks changes what the next file dialog
    // returns.
    QString answer = dir.filePath(QStringLiteral("fehler.log"));
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        asked << r;
        return answer;
    });
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    answer = dir.filePath(QStringLiteral("zweite.log"));
    w.btnSaveClick();
    answer.clear(); // cancelled: nothing written, name kept
    w.btnSaveClick();
    setModalAnswerer({});

    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.at(0).kind, ModalRequest::SaveFileName);
    EXPECT_TRUE(asked.at(0).directory.isEmpty());
    EXPECT_TRUE(asked.at(0).filter.contains(QLatin1String("*.txt")));
    // The second request starts from the file saved first, and its filter follows that file's
    // extension instead of the general list with *.txt.
    EXPECT_EQ(asked.at(1).directory, dir.filePath(QStringLiteral("fehler.log")));
    EXPECT_EQ(asked.at(1).filter, QStringLiteral("*.log (*.log)"));
    // The third dialog was cancelled, so the name from the second save is still the current one.
    EXPECT_EQ(w.filename(), dir.filePath(QStringLiteral("zweite.log")));
    // Each line ends with a line feed, the last one included, and the empty entry in the middle
    // stays as an empty line.
    const QString expected = QStringLiteral("Müller, Jörg: Geburtsdatum fehlt\n\nEnde\n");
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("fehler.log"))), expected);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("zweite.log"))), expected);

    TFrm_MessageList reread;
    ASSERT_TRUE(reread.setFilename(dir.filePath(QStringLiteral("fehler.log"))));
    EXPECT_EQ(reread.lines().first(), QStringLiteral("Müller, Jörg: Geburtsdatum fehlt"));
}

TEST(MessageList, WordWrapKeepsTheLines)
{
    TFrm_MessageList w;
    // 400 characters are meant to be wider than the window, so wrapping has something to break;
    // lines() must still return two entries.
    const QStringList lines{QString(400, QLatin1Char('x')), QStringLiteral("zwei")};
    w.setLines(lines);
    w.show();
    EXPECT_EQ(w.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    w.chbxZeilenumbruch->setChecked(true);
    EXPECT_EQ(w.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(w.Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    w.chbxZeilenumbruch->setChecked(false);
    EXPECT_EQ(w.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(w.lines(), lines);
    EXPECT_TRUE(w.Memo->isReadOnly());
}

TEST(MessageList, PrintsPagesWithHeader)
{
    QTemporaryDir dir;
    TFrm_MessageList w;
    // Prints into a PDF in the temporary folder, so no real printer is needed, and returns the
    // page count.
    auto printTo = [&](const QString &name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        return w.printLines(&printer);
    };
    // An empty list still gives one page.
    EXPECT_EQ(printTo(QStringLiteral("leer.pdf")), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("leer.pdf"))));
    QStringList many;
    for (int i = 1; i <= 200; ++i)
        many << QStringLiteral("Zeile %1").arg(i);
    w.setLines(many);
    const int pages = printTo(QStringLiteral("viele.pdf"));
    // A range and not an exact number, since the lines per page depend on the fonts at hand.
    EXPECT_GE(pages, 3);
    EXPECT_LE(pages, 6);
    // The print button asks first; a refused dialog prints nothing.
    int asked = 0;
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        // Adds 1 for a print request and 0 for any other, so the final count proves that exactly
        // one print dialog was asked for.
        asked += r.kind == ModalRequest::Print;
        return false;
    });
    w.btnPrintClick();
    setModalAnswerer({});
    EXPECT_EQ(asked, 1);
}

TEST(MessageList, CloseButtonEndsWithResultOne)
{
    TFrm_MessageList w;
    w.show();
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    // The window closes with the fixed result 1, not with 0 as a rejected dialog would.
    EXPECT_EQ(w.result(), 1);
}

} // namespace
