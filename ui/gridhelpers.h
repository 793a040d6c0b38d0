#pragma once

#include <QString>

class QTableView;
class QWidget;

namespace ui {

// Header role under which grid models give a column's field name (falls back to the title).
constexpr int FieldNameRole = Qt::UserRole + 100;

QString columnFieldName(const QTableView *grid, int column);
QString columnTitle(const QTableView *grid, int column);

// Index of the first column with that field name (title), without regard to case; 0 when none,
// so callers that index with the result never fail.
int GetColumnIndexByFieldName(const QTableView *grid, const QString &fieldName);
int GetColumnIndexByTitle(const QTableView *grid, const QString &title);

// Column and row lines of every grid of the window.
void SetGridLines(QWidget *form, bool colLines, bool rowLines);
// Automatic column widths (fit to the grid's width) for every data grid of the window.
void SetAutoFitColWidths(QWidget *form, bool on);

// Opens the file with the program the desktop associates with it; reports a missing file.
void ShellOpenFile(const QString &fileName);
// Starts a program with its parameters (split like a command line, never run through a shell);
// with `wait` blocks until it ends. False and a message when it cannot be started.
bool RunProgram(const QString &program, const QString &parameters, bool wait);

// The core's message box with its button bits: Retry ("Wiederholen") and Ignore ("Ignorieren")
// appear after the standard buttons and answer util::mrRetry and util::mrIgnore.
int MessageDialogWithRetry(const QString &text, int dialogType, int buttons, int helpContext = 0);

// Makes the core's message box, message list and wait window show the real windows of this library.
void installDialogHandlers();
void removeDialogHandlers();

} // namespace ui
