#pragma once

// Message boxes of scripts (ShowMessage, MessageBox, MessageDlg). A host or a test can put its own answerer
// in place of the modal dialog; without a GUI application the default answers at once.

#include <QString>
#include <functional>

namespace formula {

struct ScriptMessage
{
    enum class Kind { Warning, Error, Information, Confirmation, Custom };
    Kind kind = Kind::Information;
    QString text;
    QString caption;
    // Buttons as the dialog bits: 1 Yes, 2 No, 4 OK, 8 Cancel, 16 Abort, 32 Retry, 64 Ignore, 128 All,
    // 256 NoToAll, 512 YesToAll, 1024 Help, 2048 Close.
    int buttons = 4;
};

// Returns the button bit pressed (one of ScriptMessage::buttons).
using ScriptMessageHandler = std::function<int(const ScriptMessage &)>;

// Sets the answerer; an empty function restores the default (a modal QMessageBox in a GUI application).
void setScriptMessageHandler(ScriptMessageHandler handler);
int showScriptMessage(const ScriptMessage &message);

} // namespace formula
