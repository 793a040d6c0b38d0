/*
 * Builds the callbacks through which the report engine reaches the program's own dialogs. The
 * preview hooks and the output context take their print question from the same function, and the
 * context's preview callback opens a window that carries those hooks, so printing from the preview
 * asks in the same way as printing directly. The callbacks keep the parent as a plain pointer, so
 * the parent widget has to live as long as they can be called.
 */
#include "reports/berichtsausgabe.h"

#include <QDir>
#include <QStandardPaths>

#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/waitwindow.h"

namespace reports {

std::function<bool(QPrinter *)> printDialog(QWidget *parent, bool reloadPrinters)
{
    return [parent, reloadPrinters](QPrinter *printer) {
        if (reloadPrinters) {
            ui::ShowWaitWindow(QStringLiteral("Lade Druckerliste"));
            report::availablePrinters();
            ui::CloseWaitWindow();
        }
        return ui::askPrint(parent, printer);
    };
}

report::PreviewHooks previewHooks(QWidget *parent, bool reloadPrinters)
{
    report::PreviewHooks hooks;
    hooks.askPrint = printDialog(parent, reloadPrinters);
    // The suggestion becomes a valid file name before it is joined to the documents folder, so
    // that characters of a report title cannot alter the path.
    hooks.askPdfFileName = [parent](const QString &suggested) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return ui::askSaveFileName(parent, QStringLiteral("Als PDF speichern"),
                                   QDir(folder).filePath(ui::MakeValidFileName(suggested)),
                                   QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("pdf"));
    };
    hooks.showError = [](const QString &text) {
        ui::plainErrorBox(QStringLiteral("Fehler bei der Ausgabe: \n") + text);
    };
    return hooks;
}

void showPreview(const report::RenderedDocument &document, QWidget *parent, bool reloadPrinters)
{
    report::PreviewWindow window(document, previewHooks(parent, reloadPrinters), parent);
    ui::execModal(&window);
}

report::OutputContext outputContext(QWidget *parent, bool reloadPrinters)
{
    report::OutputContext context;
    context.askPrint = printDialog(parent, reloadPrinters);
    context.showPreview = [parent, reloadPrinters](const report::RenderedDocument &document) {
        showPreview(document, parent, reloadPrinters);
    };
    return context;
}

} // namespace reports
