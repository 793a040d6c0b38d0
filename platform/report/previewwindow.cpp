/*
 * Shows one recorded page at a time as a pixmap in a scroll area and keeps the page box, page
 * list, zoom box and buttons in step with it. Every change of page or zoom goes through showPage
 * or setZoomPercent, which limit the value, store it, draw the page anew and then update the
 * controls. Signals that the controls send during that update are ignored by means of m_updating.
 * Printing and PDF output work on the whole document and ask the caller's hooks for the dialogs.
 */
#include "platform/report/previewwindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "platform/report/devices.h"

namespace report {

PreviewWindow::PreviewWindow(const RenderedDocument &document, PreviewHooks hooks, QWidget *parent)
    : QDialog(parent), m_document(document), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(m_document.title.isEmpty() ? QStringLiteral("Vorschau")
                                              : QStringLiteral("Vorschau - %1").arg(m_document.title));
    // Maximised, without a minimise button: a modal preview must not vanish behind the program.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    setSizeGripEnabled(true);

    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        // In a dialog push buttons are auto-default, and Enter, for example after typing a page
        // number, would press one of them.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton *print =
        button(QStringLiteral("btnDrucken"), QStringLiteral("Drucken..."), QStringLiteral("Bericht drucken"));
    QPushButton *pdf = button(QStringLiteral("btnPdf"), QStringLiteral("PDF..."),
                              QStringLiteral("Bericht als PDF-Datei speichern"));
    // The buttons are created even without a hook and only hidden, so the connections below need
    // no special case.
    print->setVisible(static_cast<bool>(m_hooks.askPrint));
    pdf->setVisible(static_cast<bool>(m_hooks.askPdfFileName));
    bar->addSpacing(16);
    m_first = button(QStringLiteral("btnErsteSeite"), QStringLiteral("|<"), QStringLiteral("Erste Seite"));
    m_previous =
        button(QStringLiteral("btnVorherigeSeite"), QStringLiteral("<"), QStringLiteral("Vorherige Seite"));
    bar->addWidget(new QLabel(QStringLiteral("Seite"), this));
    m_pageSpin = new QSpinBox(this);
    m_pageSpin->setObjectName(QStringLiteral("edtSeite"));
    // Without pages the range is 0 to 0, matching a current page of 0.
    m_pageSpin->setRange(pageCount() > 0 ? 1 : 0, pageCount());
    bar->addWidget(m_pageSpin);
    m_pageOf = new QLabel(QStringLiteral("von %1").arg(pageCount()), this);
    bar->addWidget(m_pageOf);
    m_next = button(QStringLiteral("btnNaechsteSeite"), QStringLiteral(">"), QStringLiteral("Nächste Seite"));
    m_last = button(QStringLiteral("btnLetzteSeite"), QStringLiteral(">|"), QStringLiteral("Letzte Seite"));
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    // The percentage is stored as item data, which the change handler and updateControls use
    // instead of the text.
    for (int z : zoomSteps())
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(z), z);
    bar->addWidget(m_zoomBox);
    bar->addStretch();
    QPushButton *close = button(QStringLiteral("btnSchliessen"), QStringLiteral("Schließen"), QString());

    m_pageList = new QListWidget(this);
    m_pageList->setObjectName(QStringLiteral("lstSeiten"));
    for (int i = 1; i <= pageCount(); ++i)
        m_pageList->addItem(QStringLiteral("Seite %1").arg(i));
    m_pageList->setMaximumWidth(200);

    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("lblSeite"));
    m_pageView->setFrameShape(QFrame::Box);
    m_pageView->setLineWidth(1);
    m_scroll = new QScrollArea(this);
    // The scroll area takes ownership of the label. It is not set to resize its widget, so the
    // label keeps the size renderPage gives it.
    m_scroll->setWidget(m_pageView);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *split = new QSplitter(this);
    split->addWidget(m_pageList);
    split->addWidget(m_scroll);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({140, 100000});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(print, &QPushButton::clicked, this, [this] { printPages(); });
    connect(pdf, &QPushButton::clicked, this, [this] { saveAsPdf(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_first, &QPushButton::clicked, this, &PreviewWindow::firstPage);
    connect(m_previous, &QPushButton::clicked, this, &PreviewWindow::previousPage);
    connect(m_next, &QPushButton::clicked, this, &PreviewWindow::nextPage);
    connect(m_last, &QPushButton::clicked, this, &PreviewWindow::lastPage);
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int page) {
        if (!m_updating)
            showPage(page);
    });
    connect(m_pageList, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list sends -1 when no row is current. Rows count from 0, pages from 1.
        if (!m_updating && row >= 0)
            showPage(row + 1);
    });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating && index >= 0)
            setZoomPercent(m_zoomBox->itemData(index).toInt());
    });
    // Shortcuts apply to the whole window, so the page keys turn pages even while the list or the
    // scroll area has the focus.
    auto shortcut = [this](QKeySequence key, void (PreviewWindow::*slot)()) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), &PreviewWindow::nextPage);
    shortcut(QKeySequence(Qt::Key_PageUp), &PreviewWindow::previousPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), &PreviewWindow::firstPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), &PreviewWindow::lastPage);
    shortcut(QKeySequence::ZoomIn, &PreviewWindow::zoomIn);
    shortcut(QKeySequence::ZoomOut, &PreviewWindow::zoomOut);

    // Set directly because showPage(0) would return early for a document without pages, leaving
    // the buttons enabled and the zoom box on its first entry, 25 %.
    m_page = pageCount() > 0 ? 1 : 0;
    renderPage();
    updateControls();
}

QList<int> PreviewWindow::zoomSteps()
{
    return {25, 50, 75, 100, 125, 150, 200, 300, 400};
}

// The limit is what lets the page functions ask blindly: nextPage on page 5 of 5 asks for 6, gets
// 5 and changes nothing. Without pages every request becomes 0.
void PreviewWindow::showPage(int page)
{
    page = qBound(pageCount() > 0 ? 1 : 0, page, pageCount());
    if (page == m_page)
        return;
    m_page = page;
    renderPage();
    updateControls();
}

// Any value from 25 to 400 is accepted, not only the listed steps; at 110 the zoom box simply
// shows no selection.
void PreviewWindow::setZoomPercent(int percent)
{
    percent = qBound(zoomSteps().constFirst(), percent, zoomSteps().constLast());
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    renderPage();
    updateControls();
}

void PreviewWindow::zoomIn()
{
    // Relies on the steps being in ascending order: from 110 the next is 125, and at 400 nothing
    // happens.
    for (int z : zoomSteps()) {
        if (z > m_zoom) {
            setZoomPercent(z);
            return;
        }
    }
}

void PreviewWindow::zoomOut()
{
    // Kept in a variable because zoomSteps() returns a new list on each call, and both iterators
    // must belong to the same one. From 110 this goes to 100.
    const QList<int> steps = zoomSteps();
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        if (*it < m_zoom) {
            setZoomPercent(*it);
            return;
        }
    }
}

// False means cancelled, nothing to print or failed; only a failure is also reported.
bool PreviewWindow::printPages()
{
    if (!m_hooks.askPrint || m_document.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!m_hooks.printerName.isEmpty())
        printer.setPrinterName(m_hooks.printerName);
    printer.setDocName(m_document.title);
    // Presets the full page range before the dialog hook sees the printer. The hook must finish
    // its work before it returns, since the printer lives only in this function.
    printer.setFromTo(1, pageCount());
    if (!m_hooks.askPrint(&printer))
        return false;
    QString error;
    if (!printDocument(m_document, printer, &error)) {
        reportError(error);
        return false;
    }
    return true;
}

bool PreviewWindow::saveAsPdf()
{
    if (!m_hooks.askPdfFileName || m_document.isEmpty())
        return false;
    // A title "Liste" suggests "Liste.pdf", an empty one "Bericht.pdf".
    const QString suggested =
        (m_document.title.isEmpty() ? QStringLiteral("Bericht") : m_document.title) + QStringLiteral(".pdf");
    const QString file = m_hooks.askPdfFileName(suggested);
    if (file.isEmpty())
        return false;
    QString error;
    if (!writePdf(m_document, file, &error)) {
        reportError(error);
        return false;
    }
    return true;
}

// Size in logical pixels without the label's frame: a pixmap 1600 pixels wide at a device ratio of
// 2 counts as 800.
QSize PreviewWindow::shownPageSize() const
{
    return m_pageView->pixmap().deviceIndependentSize().toSize();
}

// Draws the current page at the current zoom. It leaves the controls alone, so callers run
// updateControls afterwards.
void PreviewWindow::renderPage()
{
    if (m_page < 1) {
        m_pageView->setPixmap(QPixmap());
        m_pageView->resize(0, 0);
        return;
    }
    // At 100 % a millimetre on screen is a millimetre on paper (as far as the screen reports it).
    const qreal ratio = devicePixelRatioF();
    // With 96 dpi, 150 % and a device ratio of 2 the image is drawn at 288 dpi. The ratio set on
    // the pixmap then shows it at the size of 144 dpi, but with the screen's full sharpness.
    const double dpi = logicalDpiX() * m_zoom / 100.0 * ratio;
    QPixmap pixmap = QPixmap::fromImage(pageImage(m_document.pages.at(m_page - 1), dpi));
    pixmap.setDevicePixelRatio(ratio);
    m_pageView->setPixmap(pixmap);
    // Needed after each new pixmap, or the scroll range would still fit the old page or zoom.
    m_pageView->resize(m_pageView->sizeHint());
}

void PreviewWindow::updateControls()
{
    // The three setters below send their change signals at once, while the flag is up, so the
    // handlers do not take them for user input.
    m_updating = true;
    m_pageSpin->setValue(m_page);
    // Without pages this is row -1, which clears the selection.
    m_pageList->setCurrentRow(m_page - 1);
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(m_zoom));
    m_updating = false;
    // On a single page, or without pages, all four buttons end up disabled.
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < pageCount());
    m_last->setEnabled(m_page < pageCount());
}

// Without a showError hook the text is dropped, and only the false result of the calling function
// tells of the failure.
void PreviewWindow::reportError(const QString &text)
{
    if (m_hooks.showError)
        m_hooks.showError(text);
}

} // namespace report
