/*
 * Passes messages and wait-window requests from lower layers to handlers that can be replaced at
 * run time. Each handler sits in a function-local static guarded by one shared mutex; callers copy
 * it under the lock and run the copy after releasing it. Without a handler, messages and lists go
 * to stderr, and the wait window does nothing.
 */
#include "core/util/messagedialog.h"

#include <QMutex>
#include <cstdio>

namespace util {

namespace {

// Handlers are installed once by the user interface; the mutex only guards against
// a message from a worker thread racing with that installation.
QMutex &handlerMutex()
{
    static QMutex mutex;
    return mutex;
}

MessageDialogHandler &messageHandler()
{
    static MessageDialogHandler handler;
    return handler;
}

MessageListHandler &listHandler()
{
    static MessageListHandler handler;
    return handler;
}

WaitWindowHandler &waitHandler()
{
    static WaitWindowHandler handler;
    return handler;
}

const char *typeName(int dialogType)
{
    switch (dialogType) {
    case mtWarning:
        return "Warnung";
    case mtError:
        return "Fehler";
    case mtInformation:
        return "Information";
    case mtConfirmation:
        return "Bestätigung";
    default:
        return "Meldung";
    }
}

} // namespace

// The order of the tests is the order of preference, not that of the bits: Abort, Retry and Ignore
// together (0x70) give mrIgnore. An empty set gives mrOk.
int DefaultMessageDialogResult(int buttons)
{
    if (buttons & mbOK)
        return mrOk;
    if (buttons & mbYes)
        return mrYes;
    if (buttons & mbNo)
        return mrNo;
    if (buttons & mbIgnore)
        return mrIgnore;
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbAbort)
        return mrAbort;
    if (buttons & mbRetry)
        return mrRetry;
    return mrOk;
}

int MessageDialog(const QString &text, int dialogType, int buttons, int helpContext)
{
    // The copy lets the handler run without the lock. A modal dialog may stay open for long, and a
    // handler that itself shows a message would otherwise block on this non-recursive mutex.
    MessageDialogHandler handler;
    {
        QMutexLocker lock(&handlerMutex());
        handler = messageHandler();
    }
    if (handler)
        return handler(text, dialogType, buttons, helpContext);
    std::fprintf(stderr, "%s: %s\n", typeName(dialogType), text.toLocal8Bit().constData());
    return DefaultMessageDialogResult(buttons);
}

void SetMessageDialogHandler(MessageDialogHandler handler)
{
    QMutexLocker lock(&handlerMutex());
    messageHandler() = std::move(handler);
}

void ShowMessageList(const QStringList &lines, const QString &caption)
{
    MessageListHandler handler;
    {
        QMutexLocker lock(&handlerMutex());
        handler = listHandler();
    }
    if (handler) {
        handler(lines, caption);
        return;
    }
    std::fprintf(stderr, "%s:\n", caption.toLocal8Bit().constData());
    for (const QString &line : lines)
        std::fprintf(stderr, "  %s\n", line.toLocal8Bit().constData());
}

void SetMessageListHandler(MessageListHandler handler)
{
    QMutexLocker lock(&handlerMutex());
    listHandler() = std::move(handler);
}

void ShowWaitWindow(const QString &text, bool withAbortButton)
{
    // Only the member needed is copied; show and close are tested separately, so a handler may
    // supply just one of them.
    std::function<void(const QString &, bool)> show;
    {
        QMutexLocker lock(&handlerMutex());
        show = waitHandler().show;
    }
    if (show)
        show(text, withAbortButton);
}

void CloseWaitWindow()
{
    std::function<void()> close;
    {
        QMutexLocker lock(&handlerMutex());
        close = waitHandler().close;
    }
    if (close)
        close();
}

void SetWaitWindowHandler(WaitWindowHandler handler)
{
    QMutexLocker lock(&handlerMutex());
    waitHandler() = std::move(handler);
}

} // namespace util
