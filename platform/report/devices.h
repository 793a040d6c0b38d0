#pragma once

// Output devices of the report engine: every device plays back the pages a run recorded once.

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/report/renderedpages.h"

class QImage;
class QPainter;
class QPrinter;

namespace report {

// Author and creator written into every PDF of the program.
inline constexpr const char *kPdfAuthor = "Tessil-Kelv";

// One page as image (white paper) at the given resolution.
QImage pageImage(const RenderedPage &page, double dpi);

// Writes the whole document as PDF. The file appears only complete: it is written to a temporary
// file in the target folder and renamed. Fonts are embedded; title from the document.
bool writePdf(const RenderedDocument &doc, const QString &filePath, QString *error);

// Many PDFs at once (one per group value), each written to a temporary name and renamed, without
// waiting for the disk (the files are short-lived mail attachments). The fonts are embedded once for
// all files, so each file carries the glyphs of the whole run. Stops at the first failure.
struct PdfFile
{
    const RenderedDocument *document = nullptr;
    QString path;
};
bool writePdfFiles(const QList<PdfFile> &files, QString *error);

// Writes one PNG per page: "<base>.png" for a single page, else "<base>_1.png", "<base>_2.png", ...
// next to filePath (its ".png" suffix dropped). Returns the files written.
QStringList writePngPages(const RenderedDocument &doc, const QString &filePath, int dpi, QString *error);

// Sends the pages to a printer already set up (name, copies, page range "from".."to", 0 for all).
bool printDocument(const RenderedDocument &doc, QPrinter &printer, QString *error);

// The installed printers and the default one (empty without any).
QStringList availablePrinters();
QString defaultPrinter();

// What a device may need from its caller. The caller (the program) fills the callbacks with its
// own dialogs; the engine itself shows no dialog.
struct OutputContext
{
    QString fileName;    // PDF, PNG: target file
    QString printerName; // Printer: empty for the default printer
    int copies = 1;
    int fromPage = 0; // 1-based; 0: from the first page
    int toPage = 0;   // 0: to the last page
    int pngDpi = 150;
    // Printer: asked before printing with the printer set up; false cancels without error.
    std::function<bool(QPrinter *)> askPrint;
    // Screen: shows the preview (modal).
    std::function<void(const RenderedDocument &)> showPreview;
};

using OutputFunction = std::function<bool(const RenderedDocument &, const OutputContext &, QString *error)>;

// The device table. Names are matched without regard to case; later devices register themselves.
void registerDevice(const QString &name, OutputFunction output);
bool hasDevice(const QString &name);
QStringList deviceNames();

// Sends the document to the named device. An unknown name fails with
// "Ausgabeformat nicht unterstützt: <name>".
bool outputDocument(const QString &deviceName, const RenderedDocument &doc, const OutputContext &context,
                    QString *error);

} // namespace report
