// Layout across pages and within bands, read back from the written PDF with pdftotext's word boxes:
// bands taller than a page, subreports that shift below a stretched neighbour or span the width.

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"

using namespace report;

namespace rendererlayouttest {

struct Word
{
    QString text;
    int page;                 // from 0
    double left, top, bottom; // mm from the paper's top left
};

// The words of a PDF where pdftotext finds them.
std::vector<Word> pdfWords(const QString &pdf)
{
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(proc.waitForFinished(60000));
    const QString html = QString::fromUtf8(proc.readAllStandardOutput());
    static const QRegularExpression token(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">"
        "([^<]*)</word>"));
    std::vector<Word> words;
    int page = -1;
    const double mm = 25.4 / 72.0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.push_back({m.captured(4), page, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                         m.captured(3).toDouble() * mm});
    }
    return words;
}

const Word *find(const std::vector<Word> &words, const QString &text)
{
    for (const Word &w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

class RendererLayout : public ::testing::Test
{
protected:
    // Renders the body (pipeline "Schueler" over rows of ID, Name, Bemerkung) into a PDF and reads it back.
    std::vector<Word> render(const QString &bands, const QList<QVariantList> &rows, int *pages = nullptr)
    {
        Template tpl;
        QString error, detail;
        EXPECT_TRUE(readTemplate(
            QStringLiteral(
                "<template version=\"1\" fileName=\"Layout.rtm\"><body pipeline=\"Schueler\">%1</body>"
                "</template>")
                .arg(bands)
                .toUtf8(),
            tpl, &error, &detail))
            << detail.toStdString();
        const QStringList fields{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Bemerkung")};
        CallbackPipeline p(
            QStringLiteral("Schueler"), QStringLiteral("plSchueler"), fields,
            [&] { return int(rows.size()); },
            [&](int record, const QString &field) { return rows[record].value(fields.indexOf(field)); });
        Renderer r(tpl, QStringLiteral("Layout"));
        r.addPipeline(&p);
        EXPECT_TRUE(r.run()) << r.errorMessage().toStdString();
        const QString pdf = dir.filePath(QStringLiteral("layout.pdf"));
        EXPECT_TRUE(writePdf(r.document(), pdf, &error)) << error.toStdString();
        if (pages)
            *pages = r.document().pageCount();
        return pdfWords(pdf);
    }

    QTemporaryDir dir;
};

// Numbered lines "Z001".."Zn", one per line of the memo.
QString numberedLines(int n)
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

TEST_F(RendererLayout, ABandTallerThanAPageGoesOnOverPagesBetweenLines)
{
    // Header 10 mm from 10 mm on, footer 10 mm above the 10 mm margin: the flow has 20..277 mm.
    const QString bands = QStringLiteral(
        "<band kind=\"pageHeader\" height=\"10\"><component kind=\"label\" width=\"60\" height=\"6\">"
        "<text>Kopfzeile</text></component></band>"
        "<band kind=\"detail\" height=\"6\" stretch=\"true\">"
        "<component kind=\"dataField\" field=\"Name\" width=\"60\" height=\"6\"/>"
        "<component kind=\"memo\" field=\"Bemerkung\" y=\"6\" width=\"150\" height=\"6\" "
        "stretch=\"true\"/></band>"
        "<band kind=\"pageFooter\" height=\"10\"><component kind=\"label\" width=\"30\" height=\"6\">"
        "<text>Fußzeile</text></component><component kind=\"pageNumber\" x=\"40\" width=\"20\" height=\"6\"/>"
        "</band>");
    int pages = 0;
    const std::vector<Word> words = render(
        bands, {{1, QStringLiteral("Erster"), numberedLines(150)}, {2, QStringLiteral("Zweiter"), QString()}},
        &pages);
    ASSERT_GE(pages, 3);
    QStringList lines;
    const Word *previous = nullptr;
    for (const Word &w : words) {
        if (!w.text.startsWith(QLatin1Char('Z')) || w.text.size() != 4)
            continue;
        lines << w.text;
        EXPECT_GT(w.top, 20.0 - 0.5) << qPrintable(w.text);     // below the page header
        EXPECT_LT(w.bottom, 277.0 + 0.5) << qPrintable(w.text); // above the page footer
        if (previous) {
            EXPECT_TRUE(w.page > previous->page || w.top > previous->top) << qPrintable(w.text);
        }
        previous = &w;
    }
    EXPECT_EQ(lines.join(QLatin1Char('\n')), numberedLines(150));
    // Every page has its header and footer; the next record follows the last line.
    for (int page = 0; page < pages; ++page) {
        int heads = 0, foots = 0;
        for (const Word &w : words) {
            heads += w.page == page && w.text == QStringLiteral("Kopfzeile");
            foots += w.page == page && w.text == QStringLiteral("Fußzeile");
        }
        EXPECT_EQ(heads, 1) << page;
        EXPECT_EQ(foots, 1) << page;
    }
    const Word *last = find(words, QStringLiteral("Z150"));
    const Word *next = find(words, QStringLiteral("Zweiter"));
    ASSERT_TRUE(last && next);
    EXPECT_EQ(next->page, last->page);
    EXPECT_GT(next->top, last->bottom - 0.5);
}

TEST_F(RendererLayout, SubreportsShiftBelowAStretchedNeighbourAndSpanTheParentWidth)
{
    // A memo of 20 lines stretches far below its designed 6 mm; the subreport stands 2 mm below that
    // design, at x = 50 mm.
    const struct
    {
        const char *attributes;
        bool below;  // printed below the memo's last line
        double left; // mm from the paper's edge (left margin 20 mm)
    } cases[] = {
        {"", false, 70},
        {"shiftRelativeTo=\"Memo\"", true, 70},
        {"shiftRelativeTo=\"memo\" parentWidth=\"true\"", true, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        const QString bands =
            QStringLiteral(
                "<band kind=\"detail\" height=\"10\" stretch=\"true\">"
                "<component kind=\"memo\" name=\"Memo\" field=\"Bemerkung\" width=\"150\" height=\"6\" "
                "stretch=\"true\"/>"
                "<component kind=\"subreport\" name=\"Teil\" x=\"50\" y=\"8\" width=\"100\" %1><body>"
                "<band kind=\"detail\" height=\"6\"><component kind=\"label\" width=\"60\" height=\"6\">"
                "<text>Unterbericht</text></component></band></body></component></band>")
                .arg(QString::fromLatin1(c.attributes));
        const std::vector<Word> words = render(bands, {{1, QStringLiteral("Erster"), numberedLines(20)}});
        const Word *memoEnd = find(words, QStringLiteral("Z020"));
        const Word *part = find(words, QStringLiteral("Unterbericht"));
        ASSERT_TRUE(memoEnd && part);
        EXPECT_EQ(part->top > memoEnd->bottom, c.below) << part->top << " " << memoEnd->bottom;
        if (c.below) {
            EXPECT_NEAR(part->top - memoEnd->bottom, 2.0, 1.5);
        }
        EXPECT_NEAR(part->left, c.left, 1.0);
    }

    // The second of two stacked subreports follows the first one's last record, however many it has.
    const QString stacked = QStringLiteral(
        "<band kind=\"detail\" height=\"20\">"
        "<component kind=\"subreport\" name=\"Liste\" width=\"100\" height=\"6\"><body pipeline=\"Zeilen\">"
        "<band kind=\"detail\" height=\"6\"><component kind=\"dataField\" field=\"Zeile\" width=\"60\" "
        "height=\"6\"/>"
        "</band></body></component>"
        "<component kind=\"subreport\" name=\"Schluss\" y=\"8\" width=\"100\" "
        "shiftRelativeTo=\"Liste\"><body>"
        "<band kind=\"detail\" height=\"6\"><component kind=\"label\" width=\"60\" height=\"6\">"
        "<text>Schlusszeile</text></component></band></body></component></band>");
    Template tpl;
    ASSERT_TRUE(readTemplate(
        QStringLiteral("<template version=\"1\"><body>%1</body></template>").arg(stacked).toUtf8(), tpl));
    CallbackPipeline zeilen(
        QStringLiteral("Zeilen"), QStringLiteral("plZeilen"), {QStringLiteral("Zeile")}, [] { return 12; },
        [](int record, const QString &) {
            return QStringLiteral("Y%1").arg(record + 1, 2, 10, QLatin1Char('0'));
        });
    Renderer r(tpl, QStringLiteral("Gestapelt"));
    r.addPipeline(&zeilen);
    ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
    const QString pdf = dir.filePath(QStringLiteral("gestapelt.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(r.document(), pdf, &error)) << error.toStdString();
    const std::vector<Word> words = pdfWords(pdf);
    const Word *lastRow = find(words, QStringLiteral("Y12"));
    const Word *closing = find(words, QStringLiteral("Schlusszeile"));
    ASSERT_TRUE(lastRow && closing);
    // rows of 6 mm, then the designed 2 mm
    EXPECT_NEAR(closing->top - lastRow->top, 8.0, 1.0);
}

} // namespace rendererlayouttest
