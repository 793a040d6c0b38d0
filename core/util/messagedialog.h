#pragma once

// The program-wide message box and wait window as the lower layers see them. The user
// interface installs the real dialogs at start; until then (and in tests and tools without
// a window) a message goes to stderr and the default button answers.

#include <QString>
#include <functional>

namespace util {

// Dialog types.
constexpr int mtWarning = 0;
constexpr int mtError = 1;
constexpr int mtInformation = 2;
constexpr int mtConfirmation = 3;
constexpr int mtCustom = 4; // plain message without a symbol

// Button bits; a button set is their sum (3: Yes and No, 4: OK, 12: OK and Cancel).
constexpr int mbYes = 1;
constexpr int mbNo = 2;
constexpr int mbOK = 4;
constexpr int mbCancel = 8;
constexpr int mbYesNo = mbYes | mbNo;
constexpr int mbOKCancel = mbOK | mbCancel;

// Modal results.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

using MessageDialogHandler =
    std::function<int(const QString &text, int dialogType, int buttons, int helpContext)>;

struct WaitWindowHandler
{
    std::function<void(const QString &text, bool withAbortButton)> show;
    std::function<void()> close;
};

// Modal message box with the application title as caption; returns the modal result.
int MessageDialog(const QString &text, int dialogType, int buttons, int helpContext = 0);

// The answer of the default button when no dialog can be shown: OK, else Yes, else the first button.
int DefaultMessageDialogResult(int buttons);

// Installs the dialog (an empty handler restores the stderr fallback).
void SetMessageDialogHandler(MessageDialogHandler handler);

// The shared wait window ("Abbruch" button when asked for); CloseWaitWindow hides and frees it.
void ShowWaitWindow(const QString &text, bool withAbortButton = false);
void CloseWaitWindow();
void SetWaitWindowHandler(WaitWindowHandler handler);

} // namespace util
