/*
 * Drives the preview window through its child widgets, found by object name, and through its
 * public calls, then reads back the page, the zoom or the files written. The page and zoom tests
 * are chains: each step starts from the state the one before left, so reordering the rows can
 * change what is expected. The PDF and print test replaces the dialogs with hooks that return
 * prepared answers, so no user is needed and the output goes to a temporary directory.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/report/previewwindow.h"
#include "platform/tests/reportpages.h"

namespace {

// A missing button is recorded as a failure and null is returned, because gtest's ASSERT macros
// only work in functions returning void.
QPushButton *button(const report::PreviewWindow &w, const char *name)
{
    auto *b = w.findChild<QPushButton *>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

const QStringList kPages{QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")};

TEST(PreviewWindow, OpensMaximisedWithoutMinimiseAtFullSize)
{
    report::PreviewWindow w(reporttest::documentWithPages(kPages), {});
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_EQ(w.zoomPercent(), 100);
    // A4 at the screen's resolution: one millimetre shown as one millimetre.
    EXPECT_NEAR(w.shownPageSize().width(), 210 / 25.4 * w.logicalDpiX(), 1.0);
    // At 96 dpi this is 297 / 25.4 * 96, about 1122.5 pixels; the tolerance takes up the rounding
    // to whole pixels.
    EXPECT_NEAR(w.shownPageSize().height(), 297 / 25.4 * w.logicalDpiY(), 1.0);
    // Without hooks neither print nor PDF is offered.
    EXPECT_TRUE(button(w, "btnDrucken")->isHidden());
    EXPECT_TRUE(button(w, "btnPdf")->isHidden());
    auto *list = w.findChild<QListWidget *>(QStringLiteral("lstSeiten"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Seite 3"));
}

TEST(PreviewWindow, TurnsPagesByButtonsListAndField)
{
    report::PreviewWindow w(reporttest::documentWithPages(kPages), {});
    auto *list = w.findChild<QListWidget *>(QStringLiteral("lstSeiten"));
    auto *spin = w.findChild<QSpinBox *>(QStringLiteral("edtSeite"));
    ASSERT_TRUE(list && spin);
    struct Step
    {
        std::function<void()> action;
        int page;
        bool backEnabled, forwardEnabled;
    };
    // Both ends hold: next on page 3 stays on 3, and 99 is cut to 3. Setting the field to 2 is a
    // real change because the row before left it at 1; an unchanged spin box sends no signal.
    const QList<Step> steps = {
        {[&] { button(w, "btnVorherigeSeite")->click(); }, 1, false, true}, // disabled: stays
        {[&] { button(w, "btnNaechsteSeite")->click(); }, 2, true, true},
        {[&] { button(w, "btnLetzteSeite")->click(); }, 3, true, false},
        {[&] { w.nextPage(); }, 3, true, false},
        {[&] { list->setCurrentRow(0); }, 1, false, true},
        {[&] { spin->setValue(2); }, 2, true, true},
        {[&] { button(w, "btnErsteSeite")->click(); }, 1, false, true},
        {[&] { w.showPage(99); }, 3, true, false},
    };
    int i = 0;
    for (const Step &s : steps) {
        s.action();
        EXPECT_EQ(w.currentPage(), s.page) << "step " << i;
        EXPECT_EQ(spin->value(), s.page) << "step " << i;
        // List rows count from 0, pages from 1.
        EXPECT_EQ(list->currentRow(), s.page - 1) << "step " << i;
        EXPECT_EQ(button(w, "btnVorherigeSeite")->isEnabled(), s.backEnabled) << "step " << i;
        EXPECT_EQ(button(w, "btnNaechsteSeite")->isEnabled(), s.forwardEnabled) << "step " << i;
        ++i;
    }
}

TEST(PreviewWindow, ZoomScalesTheShownPage)
{
    report::PreviewWindow w(reporttest::documentWithPages(kPages), {});
    const QSize full = w.shownPageSize();
    auto *zoom = w.findChild<QComboBox *>(QStringLiteral("cbZoom"));
    ASSERT_NE(zoom, nullptr);
    struct Case
    {
        std::function<void()> action;
        int percent;
    };
    // The first four steps run 200, 300, 400 and back to 300; 1000 is held at 400 and, at the end,
    // 1 at 25.
    const QList<Case> cases = {
        {[&] { zoom->setCurrentIndex(zoom->findData(200)); }, 200},
        {[&] { w.zoomIn(); }, 300},
        {[&] { w.setZoomPercent(1000); }, 400},
        {[&] { w.zoomOut(); }, 300},
        {[&] { w.setZoomPercent(50); }, 50},
        {[&] { w.setZoomPercent(1); }, 25},
    };
    for (const Case &c : cases) {
        c.action();
        EXPECT_EQ(w.zoomPercent(), c.percent);
        // Each level reached here, by step or by clamping, has to be an entry of the combo box
        // with its percentage as data.
        EXPECT_EQ(zoom->currentData().toInt(), c.percent);
        EXPECT_NEAR(w.shownPageSize().width(), full.width() * c.percent / 100.0, 1.5) << c.percent;
    }
}

TEST(PreviewWindow, PdfAndPrintButtonsUseTheHooks)
{
    QTemporaryDir dir;
    QStringList errors;
    QString asked;
    QString answer;
    int printAsked = 0;
    bool printAnswer = false;
    report::PreviewHooks hooks;
    hooks.askPdfFileName = [&](const QString &suggested) {
        asked = suggested;
        return answer;
    };
    hooks.askPrint = [&](QPrinter *printer) {
        ++printAsked;
        // Print into a PDF file instead of a real printer.
        printer->setOutputFormat(QPrinter::PdfFormat);
        // Set before the answer is returned, so printing goes to this file once the hook says yes.
        printer->setOutputFileName(dir.filePath(QStringLiteral("gedruckt.pdf")));
        return printAnswer;
    };
    hooks.showError = [&](const QString &e) { errors << e; };
    report::PreviewWindow w(reporttest::documentWithPages(kPages), hooks);

    struct Case
    {
        const char *button;
        QString answer;
        bool printOk;
        QString expectFile;
        // Errors counted since the start, not per row: the failed write into the missing directory
        // fehlt adds the one, and cancelling adds none.
        int errors;
    };
    const QList<Case> cases = {
        {"btnPdf", QString(), false, QString(), 0}, // cancelled: nothing written
        {"btnPdf", dir.filePath(QStringLiteral("vorschau.pdf")), false, QStringLiteral("vorschau.pdf"), 0},
        {"btnPdf", dir.filePath(QStringLiteral("fehlt/x.pdf")), false, QString(), 1},
        {"btnDrucken", QString(), false, QString(), 1}, // print dialog cancelled
        {"btnDrucken", QString(), true, QStringLiteral("gedruckt.pdf"), 1},
    };
    for (const Case &c : cases) {
        answer = c.answer;
        printAnswer = c.printOk;
        // The hooks read answer and printAnswer by reference, so both have to be set before the
        // click.
        button(w, c.button)->click();
        if (!c.expectFile.isEmpty()) {
            EXPECT_TRUE(QFile::exists(dir.filePath(c.expectFile)))
                << c.button << " " << c.answer.toStdString();
        }
        EXPECT_EQ(errors.size(), c.errors) << c.button << " " << c.answer.toStdString();
    }
    EXPECT_EQ(asked, QStringLiteral("Prüfliste Größen.pdf"));
    // Only the two btnDrucken rows ask, the cancelled one included.
    EXPECT_EQ(printAsked, 2);
    // The failed write must not fall back to the directory above.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
}

TEST(PreviewWindow, EmptyDocumentShowsNoPage)
{
    report::PreviewWindow w(report::RenderedDocument{}, {});
    // Without pages the current page is 0, not 1, and turning forward leaves it there.
    EXPECT_EQ(w.currentPage(), 0);
    w.nextPage();
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_FALSE(w.saveAsPdf());
    EXPECT_FALSE(button(w, "btnNaechsteSeite")->isEnabled());
}

} // namespace
