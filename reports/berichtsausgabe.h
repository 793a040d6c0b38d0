#pragma once

// The program's dialogs for the report engine's devices: the preview, the print dialog and the
// file dialog for PDF, all through the modal hook of the user interface.

#include "platform/report/devices.h"
#include "platform/report/previewwindow.h"

class QWidget;

namespace reports {

report::PreviewHooks previewHooks(QWidget *parent);

// Shows the pages in the preview window, modally.
void showPreview(const report::RenderedDocument &document, QWidget *parent);

// Device context with the program's preview and print dialog.
report::OutputContext outputContext(QWidget *parent);

} // namespace reports
