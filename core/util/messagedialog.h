#pragma once

// The program-wide message box and wait window as the lower layers see them. The user
// interface installs the real dialogs at start; until then (and in tests and tools without
// a window) a message goes to stderr and the default button answers.

#include <QString>
#include <QStringList>
#include <functional>

namespace util {

// Dialog types.
constexpr int mtWarning = 0;
constexpr int mtError = 1;
constexpr int mtInformation = 2;
constexpr int mtConfirmation = 3;
constexpr int mtCustom = 4; // plain message without a symbol

// Button bits; a button set is their sum (3: Yes and No, 4: OK, 12: OK and Cancel, 20: OK and Abort).
constexpr int mbYes = 1;
constexpr int mbNo = 2;
constexpr int mbOK = 4;
constexpr int mbCancel = 8;
constexpr int mbAbort = 16;
constexpr int mbRetry = 0x20;
constexpr int mbIgnore = 0x40;
constexpr int mbYesNo = mbYes | mbNo;
constexpr int mbOKCancel = mbOK | mbCancel;
constexpr int mbOKAbort = mbOK | mbAbort;

// Modal results.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;

using MessageListHandler = std::function<void(const QStringList &lines, const QString &caption)>;

using MessageDialogHandler =
    std::function<int(const QString &text, int dialogType, int buttons, int helpContext)>;

struct WaitWindowHandler
{
    std::function<void(const QString &text, bool withAbortButton)> show;
    std::function<void()> close;
};

// Modal message box with the application title as caption; returns the modal result.
int MessageDialog(const QString &text, int dialogType, int buttons, int helpContext = 0);

// The answer of the default button when no dialog can be shown: OK, else Yes, else the first
// button (Ignore before Retry, so that an unattended run never loops).
int DefaultMessageDialogResult(int buttons);

// Installs the dialog (an empty handler restores the stderr fallback).
void SetMessageDialogHandler(MessageDialogHandler handler);

// The message-list window, modal, with the given caption (stderr until the interface installs it).
void ShowMessageList(const QStringList &lines, const QString &caption);
void SetMessageListHandler(MessageListHandler handler);

// The shared wait window ("Abbruch" button when asked for); CloseWaitWindow hides and frees it.
void ShowWaitWindow(const QString &text, bool withAbortButton = false);
void CloseWaitWindow();
void SetWaitWindowHandler(WaitWindowHandler handler);

} // namespace util
