/*
 * Checks the way of a report document from its recorded pages to the preview window, the PDF
 * export and the printer dialog. A helper paints a small document into pictures, and the output
 * tests pass it to report::outputDocument. A scripted answerer stands in for the user and handles
 * the modal requests while that call is running, so what it saw is kept in captured variables and
 * checked after the return. The last test only shoots pictures of the windows.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "reports/ausgabedialoge.h"
#include "reports/berichtsausgabe.h"
#include "reports/tests/scopedanswerer.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"
#include "ui/waitwindow.h"

namespace {

// A small class list as the renderer would record it (0.1 mm units).
report::RenderedDocument klassenliste(int pages)
{
    report::RenderedDocument doc;
    doc.title = QStringLiteral("Klassenliste 5a");
    for (int n = 1; n <= pages; ++n) {
        report::RenderedPage page;
        page.sizeMm = QSizeF(210, 297);
        QPainter p(&page.picture);
        QFont title(QStringLiteral("Liberation Sans"));
        // Pixel sizes stay in the page's own unit, so 60 gives letters of about 6 mm; a point size
        // would be scaled by the resolution of the paint device.
        title.setPixelSize(60);
        title.setBold(true);
        p.setFont(title);
        p.drawText(QPointF(200, 250), QStringLiteral("Klassenliste 5a – Seite %1").arg(n));
        p.drawLine(QPointF(200, 290), QPointF(2000, 290));
        QFont body(QStringLiteral("Liberation Sans"));
        body.setPixelSize(40);
        p.setFont(body);
        const QStringList names{QStringLiteral("Müller, Jürgen"), QStringLiteral("Özdemir, Ayşe"),
                                QStringLiteral("Weiß, Käthe"), QStringLiteral("Schäfer, Björn")};
        for (int i = 0; i < names.size(); ++i) {
            // The numbering runs on across the pages: with four names, page 2 starts at (2 - 1) *
            // 4 + 0 + 1 = 5.
            p.drawText(QPointF(200, 400 + i * 60), QStringLiteral("%1").arg((n - 1) * names.size() + i + 1));
            p.drawText(QPointF(350, 400 + i * 60), names.at(i));
        }
        p.drawRect(QRectF(200, 2800, 1800, 80));
        p.drawText(QPointF(220, 2860), QStringLiteral("Seite %1 von %2").arg(n).arg(pages));
        // The picture holds its complete recording only after end(), so this must come before the
        // page is copied into the document.
        p.end();
        doc.pages.append(page);
    }
    return doc;
}

TEST(Berichtsausgabe, PreviewThroughTheModalHook)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("vorschau.pdf"));
    QStringList asked;
    int pageSeen = 0, zoomSeen = 0;
    reportstest::ScopedAnswerer answerer([&](const ui::ModalRequest &r) -> QVariant {
        if (r.kind == ui::ModalRequest::SaveFileName) {
            asked << QFileInfo(r.directory).fileName();
            return pdf;
        }
        if (r.kind != ui::ModalRequest::Dialog)
            return {};
        auto *w = qobject_cast<report::PreviewWindow *>(r.dialog);
        EXPECT_NE(w, nullptr);
        // The lambda returns a value, which rules out gtest's ASSERT macros, so a wrong window
        // type has to be caught by hand before w is used.
        if (!w)
            return 0;
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_EQ(w->zoomPercent(), 100);
        w->findChild<QPushButton *>(QStringLiteral("btnNaechsteSeite"))->click();
        w->findChild<QPushButton *>(QStringLiteral("btnNaechsteSeite"))->click();
        pageSeen = w->currentPage();
        auto *zoom = w->findChild<QComboBox *>(QStringLiteral("cbZoom"));
        // The entry is looked up by its data, not by its label. Without such an entry findData
        // gives -1 and the zoom check after the call fails.
        zoom->setCurrentIndex(zoom->findData(150));
        zoomSeen = w->zoomPercent();
        w->findChild<QPushButton *>(QStringLiteral("btnPdf"))->click();
        w->findChild<QPushButton *>(QStringLiteral("btnSchliessen"))->click();
        return {};
    });
    report::OutputContext context = reports::outputContext(nullptr);
    QString error;
    ASSERT_TRUE(report::outputDocument(QStringLiteral("Screen"), klassenliste(3), context, &error))
        << error.toStdString();
    EXPECT_EQ(pageSeen, 3);
    EXPECT_EQ(zoomSeen, 150);
    // The suggested name is the document title plus ".pdf"; comparing the whole list also proves
    // that the file name was asked for just once.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Klassenliste 5a.pdf")});
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(proc.waitForFinished(-1));
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Özdemir, Ayşe"))) << text.toStdString();
    // pdftotext ends each page with a form feed, so three pages give three of them.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 3);
}

TEST(Berichtsausgabe, PrinterDialogCancelPrintsNothing)
{
    int asked = 0;
    reportstest::ScopedAnswerer answerer([&](const ui::ModalRequest &r) -> QVariant {
        if (r.kind == ui::ModalRequest::Print)
            ++asked;
        return false;
    });
    QString error;
    EXPECT_TRUE(report::outputDocument(QStringLiteral("Printer"), klassenliste(1),
                                       reports::outputContext(nullptr), &error));
    // The answer false cancels the dialog. That is no failure: the call still returns true and
    // leaves the error text empty.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(error.isEmpty());
}

TEST(Screenshots, ReportOutputWindows)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());

    report::PreviewWindow preview(klassenliste(2), reports::previewHooks(nullptr));
    // A maximized state would override the fixed size set next.
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(1000, 760);
    preview.setZoomPercent(75);
    uitest::shootWindow(&preview, QStringLiteral("report-vorschau"));

    reports::TSelgrpDlg selgrp(true, true, true, true);
    reports::TDruckOptionen options;
    options.AusgabeGeraet = QStringLiteral("XLSData");
    selgrp.SetDruckOptionen(options);
    uitest::shootWindow(&selgrp, QStringLiteral("report-selgrpdlg"));

    reports::TfrmAusgabeDlg ausgabe(true, true);
    options.AusgabeGeraet = QStringLiteral("Screen");
    ausgabe.SetDruckOptionen(options);
    uitest::shootWindow(&ausgabe, QStringLiteral("report-ausgabedlg"));
}

} // namespace
