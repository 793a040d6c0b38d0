/*
 * Sends rendered documents through the report outputs (PDF, PNG, QPrinter and the device table by
 * name) and checks the files from outside. The documents come from reporttest::documentWithPages,
 * are written to a temporary folder and are read back with pdftotext, pdfinfo, pdffonts and
 * pdftoppm, which must be installed because no test here skips without them. Text, metadata, fonts
 * and page geometry are compared with what went in. The failure cases also look at the folder,
 * since a refused output must leave no file behind.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/report/devices.h"
#include "platform/report/pdfsplit.h"
#include "platform/tests/reportpages.h"

namespace {

// Waits without a time limit and returns stdout. A tool that cannot start or fails gives a text
// starting with "<" and holding its stderr, which then shows up in the failed comparison of the
// caller.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess proc;
    proc.start(program, args);
    if (!proc.waitForFinished(-1) || proc.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(proc.readAllStandardError()));
    return QString::fromUtf8(proc.readAllStandardOutput());
}

// The text of each page as pdftotext reads it back.
QStringList pdfPages(const QString &pdf)
{
    // pdftotext ends each page with a form feed, so "eins\fzwei\f" splits into three pieces, the
    // last one empty.
    QStringList pages =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    // Drops just that last empty piece. An empty page in the middle stays and keeps the page
    // numbers right.
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    // -layout pads with blanks and line breaks to imitate the page; they are folded so that only
    // the words and their order count.
    for (QString &p : pages)
        p = p.simplified();
    return pages;
}

// Converts millimetres from the top left corner to a pixel, for example 20.5 mm at 100 dpi: 20.5 /
// 25.4 * 100 = 80.7, so pixel 81. Dark means a lightness below 80 of 255, which leaves room for
// smoothed edges. The point must lie inside the image.
bool isDark(const QImage &img, double xMm, double yMm, double dpi)
{
    const QColor c = img.pixelColor(qRound(xMm / 25.4 * dpi), qRound(yMm / 25.4 * dpi));
    return c.lightness() < 80;
}

TEST(ReportDevices, PdfCarriesTextMetadataAndEmbeddedFonts)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("liste.pdf"));
    const report::RenderedDocument doc = reporttest::documentWithPages(
        {QStringLiteral("Äpfel Öfen Übung"), QStringLiteral("Straße Größe"), QStringLiteral("Seite drei")});
    QString error;
    ASSERT_TRUE(report::writePdf(doc, file, &error)) << error.toStdString();

    // Umlauts and ß come back only if the file lets a reader map its glyphs to characters again,
    // so this covers more than how the page looks.
    EXPECT_EQ(pdfPages(file), QStringList({QStringLiteral("Äpfel Öfen Übung"), QStringLiteral("Straße Größe"),
                                           QStringLiteral("Seite drei")}));
    const QString info = runTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Tessil-Kelv\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Tessil-Kelv\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Prüfliste Größen"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    // 210 x 297 mm in points of 1/72 inch: 210 / 25.4 * 72 = 595.3 and 297 / 25.4 * 72 = 841.9.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();

    // Every font line of pdffonts says "yes" in the embedded column.
    const QStringList fonts =
        runTool(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdffonts prints two heading lines first. More than two lines therefore means at least one
    // font, without which the loop below would check nothing.
    ASSERT_GT(fonts.size(), 2);
    for (int i = 2; i < fonts.size(); ++i)
        EXPECT_TRUE(fonts.at(i).contains(
            QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))))
            << fonts.at(i).toStdString();
}

TEST(ReportDevices, PdfNeverLeavesAHalfWrittenFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("alt.pdf"));
    {
        // The inner scope closes the file, so the old content is on disk before writePdf replaces
        // it.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alter Inhalt");
    }
    QString error;
    ASSERT_TRUE(report::writePdf(reporttest::documentWithPages({QStringLiteral("neu")}), file, &error));
    EXPECT_EQ(pdfPages(file), QStringList{QStringLiteral("neu")});
    // The old name is the only entry, so a temporary file used for writing must be gone by now.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("alt.pdf")});

    // A folder that does not exist: an error, and no file anywhere.
    const QString missing = dir.filePath(QStringLiteral("fehlt/liste.pdf"));
    EXPECT_FALSE(report::writePdf(reporttest::documentWithPages({QStringLiteral("x")}), missing, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("konnte nicht geschrieben werden"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("alt.pdf")});
}

// One PDF per group value: each file holds its own pages, title, page sizes and embedded fonts,
// and is read back by the outside tools like a file written alone.
TEST(ReportDevices, ManyPdfFilesEachReadableOnItsOwn)
{
    // One output file: the texts of its pages, its title, the page size in millimetres and the
    // same size in points as pdfinfo prints it, width first.
    struct Fall
    {
        QStringList seiten;
        QString titel;
        QSizeF mm;
        const char *format;
    };
    // Page count, orientation and size differ from row to row, so a value carried over from a
    // neighbour would be noticed. The third row is A5: 148 / 25.4 * 72 = 419.5, printed as 420.
    // The parentheses in the titles matter because they delimit strings inside a PDF.
    const QList<Fall> faelle{
        {{QStringLiteral("Brief an Ölke")}, QStringLiteral("Brief (1)"), QSizeF(210, 297), "595 x 842"},
        {{QStringLiteral("Zwei Seiten"), QStringLiteral("Größe zwei")}, QStringLiteral("Brief (2)"),
         QSizeF(297, 210), "842 x 595"},
        {{QStringLiteral("Letzte Ämter")}, QStringLiteral("Brief (3)"), QSizeF(148, 210), "420 x 595"},
    };
    QTemporaryDir dir;
    QList<report::RenderedDocument> docs;
    for (const Fall &f : faelle) {
        docs.append(reporttest::documentWithPages(f.seiten, f.mm));
        docs.last().title = f.titel;
    }
    // Each PdfFile points into docs, so docs must be complete before this list is built. Appending
    // to it later could move its elements and leave the pointers dangling.
    QList<report::PdfFile> dateien;
    for (int i = 0; i < docs.size(); ++i)
        dateien.append({&docs.at(i), dir.filePath(QStringLiteral("teil %1.pdf").arg(i + 1))});
    QString error;
    ASSERT_TRUE(report::writePdfFiles(dateien, &error)) << error.toStdString();
    for (int i = 0; i < faelle.size(); ++i) {
        const QString file = dateien.at(i).path;
        EXPECT_EQ(pdfPages(file), faelle.at(i).seiten) << i;
        const QString info = runTool(QStringLiteral("pdfinfo"), {file});
        // The title is escaped because its parentheses would otherwise form a regex group, and the
        // line end behind it makes sure nothing follows the title.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+") +
                                                     QRegularExpression::escape(faelle.at(i).titel) + QLatin1Char('\n'))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Tessil-Kelv\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(faelle.at(i).seiten.size()))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QLatin1String(faelle.at(i).format))) << info.toStdString();
        // the reader finds nothing to repair
        QProcess pruefung;
        // Run apart from runTool, which returns stderr only when the tool fails. Here the exit
        // code is not enough, as pdftotext can print complaints about a damaged file and still
        // deliver its text.
        pruefung.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        ASSERT_TRUE(pruefung.waitForFinished(-1));
        EXPECT_EQ(pruefung.readAllStandardError(), QByteArray()) << i;
        const QStringList fonts =
            runTool(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GT(fonts.size(), 2) << i;
        for (int k = 2; k < fonts.size(); ++k)
            EXPECT_TRUE(fonts.at(k).contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))))
                << fonts.at(k).toStdString();
    }
    // Three files for three documents: nothing that served to produce them together may stay in
    // the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);

    // a name missing: an error, nothing written
    dateien[1].path.clear();
    QTemporaryDir leer;
    // The entry before the nameless one is valid and points into an empty folder. Writing file by
    // file until the error would leave a.pdf there, so the names have to be checked before
    // anything is written.
    dateien[0].path = leer.filePath(QStringLiteral("a.pdf"));
    EXPECT_FALSE(report::writePdfFiles(dateien, &error));
    EXPECT_TRUE(QDir(leer.path()).isEmpty());
}

// The cutter takes only what it understands; anything else leaves the parts untouched, and the
// caller writes each file on its own.
TEST(ReportDevices, PdfCutterRefusesWhatItCannotCut)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zwei.pdf"));
    QString error;
    ASSERT_TRUE(report::writePdf(reporttest::documentWithPages({QStringLiteral("eins"), QStringLiteral("zwei")}),
                                 file, &error));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    // Input for one cut: the PDF bytes, the number of pages for each part in order, and whether
    // the cut must succeed.
    struct Fall
    {
        QByteArray daten;
        QList<int> seiten;
        bool ok;
    };
    // pdf has two pages, and the counts must add up to exactly that: {2} and {1, 1} pass, {1} and
    // {3} are refused. In the second row startxref points to byte 5, inside the header line, where
    // no cross-reference table can start. Half a file is refused although its counts would fit.
    const QList<Fall> faelle{
        {QByteArray(), {1}, false},
        {QByteArray("%PDF-1.4\nkein Inhalt\nstartxref\n5\n%%EOF"), {1}, false},
        {pdf.left(pdf.size() / 2), {1, 1}, false},
        {pdf, {1}, false},
        {pdf, {3}, false},
        {pdf, {2}, true},
        {pdf, {1, 1}, true},
    };
    for (const Fall &fall : faelle) {
        // The third member, data, starts empty and is where splitPdf leaves the finished part.
        QList<report::PdfPart> teile;
        for (int n : fall.seiten)
            teile.append({n, QStringLiteral("T"), {}});
        EXPECT_EQ(report::splitPdf(fall.daten, teile, QStringLiteral("A"), QStringLiteral("C")), fall.ok)
            << fall.seiten.size();
        // Checked in both directions: after a cut each part is a whole PDF from header to end
        // mark, and after a refusal none of them holds even the beginning of one.
        for (const report::PdfPart &t : teile) {
            EXPECT_EQ(t.data.startsWith("%PDF-1.4"), fall.ok);
            EXPECT_EQ(t.data.endsWith("%%EOF\n"), fall.ok);
        }
    }
}

TEST(ReportDevices, PrinterPlaysCopiesAndPageRanges)
{
    // Settings as the print dialog leaves them, with the page texts expected in the output.
    struct Case
    {
        int copies, from, to;
        bool range; // the dialog's choice "pages from .. to"; else all pages
        QStringList pages;
    };
    const QStringList all{QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")};
    // from and to count only when range is set, so row three prints all pages in spite of 2 to 3.
    // Two copies repeat the whole sequence, eins zwei drei eins zwei drei, and not each page
    // twice. An end past the document is cut off: 2 to 9 gives pages 2 and 3.
    const QList<Case> cases = {
        {1, 0, 0, false, all},
        {1, 2, 3, true, {QStringLiteral("zwei"), QStringLiteral("drei")}},
        {1, 2, 3, false, all},
        {2, 0, 0, false, all + all},
        {2, 3, 3, true, {QStringLiteral("drei"), QStringLiteral("drei")}},
        {1, 2, 9, true, {QStringLiteral("zwei"), QStringLiteral("drei")}},
    };
    const report::RenderedDocument doc = reporttest::documentWithPages(all);
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("druck_%1.pdf").arg(++n));
        QPrinter printer(QPrinter::HighResolution);
        // Printing into a PDF needs no real printer and makes copies and ranges countable as
        // pages.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setCopyCount(c.copies);
        printer.setFromTo(c.from, c.to);
        printer.setPrintRange(c.range ? QPrinter::PageRange : QPrinter::AllPages);
        QString error;
        ASSERT_TRUE(report::printDocument(doc, printer, &error)) << error.toStdString();
        EXPECT_EQ(pdfPages(file), c.pages) << "case " << n;
    }
}

TEST(ReportDevices, DeviceTableByName)
{
    const report::RenderedDocument doc = reporttest::documentWithPages({QStringLiteral("Tabelle")});
    QTemporaryDir dir;
    int previews = 0;
    report::OutputContext ctx;
    // Adds up pages, not calls. The document has one page and one row of the table uses Screen, so
    // the total of 1 checked after the loop means a single preview.
    ctx.showPreview = [&](const report::RenderedDocument &d) { previews += d.pageCount(); };

    struct Case
    {
        QString device, file;
        bool ok;
        QString error;
    };
    // Device names are matched without regard to case. The name "%1 <f>" must appear in the
    // message unchanged, neither taken as a placeholder nor as markup. Rows without a file name
    // pass an empty one on and expect the message that fits the device.
    const QList<Case> cases = {
        {QStringLiteral("PDF"), QStringLiteral("a.pdf"), true, {}},
        {QStringLiteral("pdf"), QStringLiteral("b.pdf"), true, {}},
        {QStringLiteral("PNG"), QStringLiteral("c.png"), true, {}},
        {QStringLiteral("Screen"), {}, true, {}},
        {QStringLiteral("XLSData"), {}, false, QStringLiteral("Ausgabeformat nicht unterstützt: XLSData")},
        {QStringLiteral("%1 <f>"), {}, false, QStringLiteral("Ausgabeformat nicht unterstützt: %1 <f>")},
        {QStringLiteral("PNG"), {}, false, QStringLiteral("Kein Dateiname für die Bildausgabe angegeben.")},
        {QStringLiteral("PDF"), {}, false, QStringLiteral("Kein Dateiname für die PDF-Ausgabe angegeben.")},
    };
    ctx.printerName = QStringLiteral("Kein-solcher-Drucker-4711");
    QString printerError;
    EXPECT_FALSE(report::outputDocument(QStringLiteral("Printer"), doc, ctx, &printerError));
    EXPECT_EQ(printerError, QStringLiteral("Der Drucker Kein-solcher-Drucker-4711 ist nicht vorhanden."));
    // Reset so that the unknown printer cannot influence the cases that follow.
    ctx.printerName.clear();
    for (const Case &c : cases) {
        ctx.fileName = c.file.isEmpty() ? QString() : dir.filePath(c.file);
        QString error;
        EXPECT_EQ(report::outputDocument(c.device, doc, ctx, &error), c.ok) << c.device.toStdString();
        EXPECT_EQ(error, c.error);
        if (!c.file.isEmpty()) {
            EXPECT_TRUE(QFile::exists(ctx.fileName)) << c.file.toStdString();
        }
    }
    EXPECT_EQ(previews, 1);

    // A device registered later is found by its name.
    EXPECT_FALSE(report::hasDevice(QStringLiteral("Zaehler")));
    int counted = 0;
    report::registerDevice(QStringLiteral("Zaehler"),
                           [&](const report::RenderedDocument &d, const report::OutputContext &, QString *) {
                               counted = d.pageCount();
                               return true;
                           });
    EXPECT_TRUE(report::deviceNames().contains(QStringLiteral("Zaehler")));
    // Found in capitals although registered as "Zaehler", and called without a place for the error
    // text, which this device does not touch.
    EXPECT_TRUE(report::outputDocument(QStringLiteral("ZAEHLER"), doc, ctx, nullptr));
    EXPECT_EQ(counted, 1);
}

TEST(ReportDevices, PngAndPdfPagesMatchTheRecordedGeometry)
{
    // Portrait and landscape, so that swapped width and height would be noticed.
    for (const QSizeF size : {QSizeF(210, 297), QSizeF(297, 210)}) {
        const report::RenderedDocument doc =
            reporttest::documentWithPages({QStringLiteral("eins"), QStringLiteral("zwei")}, size);
        QTemporaryDir dir;
        QString error;
        // The page number goes in front of the suffix. The "%2" belongs to the file name and must
        // survive, which it would not if the number were put in with QString::arg on the whole
        // path.
        const QStringList pngs =
            report::writePngPages(doc, dir.filePath(QStringLiteral("seite%2.png")), 100, &error);
        ASSERT_EQ(pngs, QStringList({dir.filePath(QStringLiteral("seite%2_1.png")),
                                     dir.filePath(QStringLiteral("seite%2_2.png"))}))
            << error.toStdString();
        const QString pdf = dir.filePath(QStringLiteral("seite.pdf"));
        ASSERT_TRUE(report::writePdf(doc, pdf, &error));
        // The result is not looked at here: if pdftoppm fails, ppm-1.png does not exist and the
        // isNull check below stops the test.
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf,
                 dir.filePath(QStringLiteral("ppm"))});
        // The directly painted image and the PDF rasterised at the same 100 dpi must meet the same
        // measures.
        for (const QString &file : {pngs.constFirst(), dir.filePath(QStringLiteral("ppm-1.png"))}) {
            const QImage img(file);
            ASSERT_FALSE(img.isNull()) << file.toStdString();
            // 210 mm at 100 dpi are 826.8 pixels; the tolerance of 1.5 absorbs rounding in either
            // direction.
            EXPECT_NEAR(img.width(), size.width() / 25.4 * 100, 1.5) << file.toStdString();
            EXPECT_NEAR(img.height(), size.height() / 25.4 * 100, 1.5);
            // The box 20..60 x 60..80 mm, its edges within half a millimetre.
            EXPECT_TRUE(isDark(img, 20.5, 60.5, 100)) << file.toStdString();
            EXPECT_TRUE(isDark(img, 59.5, 79.5, 100));
            // These four points lie 0.6 mm outside the left, right, upper and lower edge, about
            // two pixels at 100 dpi, and must still be light.
            EXPECT_FALSE(isDark(img, 19.4, 70, 100));
            EXPECT_FALSE(isDark(img, 60.6, 70, 100));
            EXPECT_FALSE(isDark(img, 40, 59.4, 100));
            EXPECT_FALSE(isDark(img, 40, 80.6, 100));
        }
    }
}

} // namespace
