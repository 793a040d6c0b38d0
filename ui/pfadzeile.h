#pragma once

// A file or folder row: an optional caption, a read-only edit that shows the path and the "…"
// button that opens the choice. The widgets get the given object names (tests find them by name).

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QToolButton;

namespace ui {

QHBoxLayout *PfadZeile(const QString &beschriftung, QLineEdit *&edit, const QString &editName, QToolButton *&knopf,
                       const QString &knopfName = QString());

} // namespace ui
