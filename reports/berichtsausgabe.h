#pragma once

// The program's dialogs for the report engine's devices: the preview, the print dialog and the
// file dialog for PDF, all through the modal hook of the user interface.

#include <functional>

#include "platform/report/devices.h"
#include "platform/report/previewwindow.h"

class QPrinter;
class QWidget;

namespace reports {

// The print dialog; with reloadPrinters the printer list is read anew behind the wait window first.
std::function<bool(QPrinter *)> printDialog(QWidget *parent, bool reloadPrinters);

report::PreviewHooks previewHooks(QWidget *parent, bool reloadPrinters = false);

// Shows the pages in the preview window, modally.
void showPreview(const report::RenderedDocument &document, QWidget *parent, bool reloadPrinters = false);

// Device context with the program's preview and print dialog.
report::OutputContext outputContext(QWidget *parent, bool reloadPrinters = false);

} // namespace reports
