#include "reports/berichtsausgabe.h"

#include <QDir>
#include <QStandardPaths>

#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace reports {

report::PreviewHooks previewHooks(QWidget *parent)
{
    report::PreviewHooks hooks;
    hooks.askPrint = [parent](QPrinter *printer) { return ui::askPrint(parent, printer); };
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

void showPreview(const report::RenderedDocument &document, QWidget *parent)
{
    report::PreviewWindow window(document, previewHooks(parent), parent);
    ui::execModal(&window);
}

report::OutputContext outputContext(QWidget *parent)
{
    report::OutputContext context;
    context.askPrint = [parent](QPrinter *printer) { return ui::askPrint(parent, printer); };
    context.showPreview = [parent](const report::RenderedDocument &document) {
        showPreview(document, parent);
    };
    return context;
}

} // namespace reports
