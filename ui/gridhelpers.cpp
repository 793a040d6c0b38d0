/*
 * Helpers that grid windows share: finding a column by field name or title, setting lines and
 * column widths for the grids below a window, starting files and programs, and linking the core's
 * dialogs to real windows. Column lookups read the grid's model and answer with an empty string or
 * 0 when there is none. installDialogHandlers() hands the core a set of callbacks, among them
 * MessageDialogWithRetry(), which turns core button bits into a message box and its result back
 * into a core code. removeDialogHandlers() takes these callbacks out again.
 */
#include "ui/gridhelpers.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QTableView>
#include <QUrl>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/transactionhandler.h"
#include "core/util/messagedialog.h"
#include "ui/datagrid.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/stringgrid.h"
#include "ui/waitwindow.h"

namespace ui {

// Asks three sources in order: a dataset model's own field, the model's FieldNameRole, then the
// visible title. A dataset column without a field gives an empty string at once and does not fall
// back to its title.
QString columnFieldName(const QTableView *grid, int column)
{
    if (!grid->model())
        return QString();
    if (const auto *dm = qobject_cast<const db::DatasetModel *>(grid->model())) {
        const db::Field *f = dm->fieldForColumn(column);
        return f ? f->fieldName() : QString();
    }
    const QVariant name = grid->model()->headerData(column, Qt::Horizontal, FieldNameRole);
    if (name.isValid())
        return name.toString();
    return grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString columnTitle(const QTableView *grid, int column)
{
    return grid->model() ? grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
                         : QString();
}

// A result of 0 means either a match in the first column or no match; a caller that must tell them
// apart compares columnFieldName(grid, 0) itself.
int GetColumnIndexByFieldName(const QTableView *grid, const QString &fieldName)
{
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        if (columnFieldName(grid, c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return 0;
}

int GetColumnIndexByTitle(const QTableView *grid, const QString &title)
{
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        if (columnTitle(grid, c).compare(title, Qt::CaseInsensitive) == 0)
            return c;
    return 0;
}

void SetGridLines(QWidget *form, bool colLines, bool rowLines)
{
    for (QTableView *view : form->findChildren<QTableView *>()) {
        if (auto *dg = qobject_cast<DataGrid *>(view))
            dg->setGridLines(colLines, rowLines);
        else if (auto *sg = qobject_cast<TJvStringGrid *>(view))
            sg->setGridLines(colLines, rowLines);
        else
            view->setShowGrid(colLines || rowLines);
    }
}

void SetAutoFitColWidths(QWidget *form, bool on)
{
    for (DataGrid *g : form->findChildren<DataGrid *>())
        g->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void ShellOpenFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        plainErrorBox(QStringLiteral("Die Datei \"%1\" wurde nicht gefunden").arg(fileName));
        return;
    }
    // The path is made absolute first, because a relative one would give a relative URL that names
    // no definite file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
}

bool RunProgram(const QString &program, const QString &parameters, bool wait)
{
    // The program text may come quoted; the parameters are split like a command line but
    // handed over as a list, so no shell ever interprets them.
    QString prog = program;
    // Quotes go but spaces stay, since the program is never split: "C:/My Tools/a.exe" in quotes
    // becomes one path with its space.
    prog.remove(QLatin1Char('"'));
    prog = prog.trimmed();
    const QStringList args = QProcess::splitCommand(parameters);
    bool started = false;
    if (!prog.isEmpty()) {
        if (wait) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedChannels);
            process.start(prog, args);
            // -1 waits without a time limit. False means the start failed, so there is no end to
            // wait for; the program's exit code is not looked at.
            started = process.waitForStarted(-1);
            if (started)
                process.waitForFinished(-1);
        } else {
            started = QProcess::startDetached(prog, args);
        }
    }
    // A blank program name arrives here too, as started was never set.
    if (!started) {
        plainErrorBox(QStringLiteral("Das Programm %1 konnte nicht gestartet werden")
                          .arg(QLatin1Char('"') + prog + QLatin1Char('"')));
        return false;
    }
    return true;
}

int MessageDialogWithRetry(const QString &text, int dialogType, int buttons, int helpContext)
{
    const bool retry = buttons & util::mbRetry;
    const bool ignore = buttons & util::mbIgnore;
    if (!retry && !ignore)
        return MessageDialog(text, MsgDlgType(dialogType), MsgDlgButtons(buttons), helpContext);
    // The box has no buttons of its own for these two: they follow the standard ones.
    QStringList extra;
    // Runs parallel to extra: the entry at a position is the core's answer for the button at that
    // position.
    QList<int> results;
    if (retry) {
        extra << QStringLiteral("Wiederholen");
        results << util::mrRetry;
    }
    if (ignore) {
        extra << QStringLiteral("Ignorieren");
        results << util::mrIgnore;
    }
    const MsgDlgButtons standard = MsgDlgButtons(buttons & (mbYes | mbNo | mbOK | mbCancel | mbAbort));
    const int result = MessageDialogEx(text, QString(), MsgDlgType(dialogType), standard, extra, false);
    // Extra buttons answer mrExtFirst plus their position. With both shown, Ignore gives
    // mrExtFirst + 1, so index 1 and mrIgnore; shown alone it has index 0. Results of standard
    // buttons fall outside the list and pass through below.
    const int index = result - mrExtFirst;
    if (index >= 0 && index < results.size())
        return results.at(index);
    // A box closed without an answer counts as Cancel.
    return result == mrNone ? int(mrCancel) : result;
}

void installDialogHandlers()
{
    util::SetMessageDialogHandler([](const QString &text, int type, int buttons, int help) {
        return MessageDialogWithRetry(text, type, buttons, help);
    });
    util::SetMessageListHandler([](const QStringList &lines, const QString &caption) {
        TFrm_MessageList window;
        window.setWindowTitle(caption);
        window.setLines(lines);
        execModal(&window);
    });
    util::WaitWindowHandler wait;
    wait.show = [](const QString &text, bool withAbort) { ShowWaitWindow(text, withAbort); };
    wait.close = [] { CloseWaitWindow(); };
    util::SetWaitWindowHandler(std::move(wait));
    TTransactionHandler::setErrorLogViewer([](const QStringList &lines, const QString &caption) {
        TFrm_MessageList window;
        window.setWindowTitle(caption);
        window.setLines(lines);
        execModal(&window);
    });
}

void removeDialogHandlers()
{
    // Empty functions replace the callbacks, so the core no longer calls into this library.
    util::SetMessageDialogHandler({});
    util::SetMessageListHandler({});
    util::SetWaitWindowHandler({});
    TTransactionHandler::setErrorLogViewer({});
}

} // namespace ui
