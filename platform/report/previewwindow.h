#pragma once

// The screen preview of a report run: the recorded pages, one at a time, with a page list,
// zoom, page turning, printing and saving as PDF. Dialogs it needs come from its caller.

#include <QDialog>
#include <functional>

#include "platform/report/renderedpages.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace report {

struct PreviewHooks
{
    // The print dialog for the printer set up; false cancels. Empty: the print button is hidden.
    std::function<bool(QPrinter *)> askPrint;
    // The PDF file to write, given a suggested file name; empty cancels. Empty: no PDF button.
    std::function<QString(const QString &suggested)> askPdfFileName;
    // Shows an output error.
    std::function<void(const QString &)> showError;
    QString printerName; // empty: the default printer
};

class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    PreviewWindow(const RenderedDocument &document, PreviewHooks hooks, QWidget *parent = nullptr);

    int pageCount() const { return m_document.pageCount(); }
    int currentPage() const { return m_page; } // 1-based; 0 without pages
    int zoomPercent() const { return m_zoom; }
    static QList<int> zoomSteps();

    void showPage(int page);
    void nextPage() { showPage(m_page + 1); }
    void previousPage() { showPage(m_page - 1); }
    void firstPage() { showPage(1); }
    void lastPage() { showPage(pageCount()); }
    void setZoomPercent(int percent);
    void zoomIn();
    void zoomOut();

    // The buttons' actions; false when cancelled or failed (the error is shown through the hooks).
    bool printPages();
    bool saveAsPdf();

    // The page as shown, for tests and the screenshot.
    QSize shownPageSize() const;

private:
    void renderPage();
    void updateControls();
    void reportError(const QString &text);

    RenderedDocument m_document;
    PreviewHooks m_hooks;
    int m_page = 0;
    int m_zoom = 100;
    bool m_updating = false;

    QListWidget *m_pageList = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageView = nullptr;
    QSpinBox *m_pageSpin = nullptr;
    QLabel *m_pageOf = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
};

} // namespace report
