// The template dialog of the text export as the main window's action "Vorlage im- und exportieren"
// opens it: mode and caption from the action's arguments, the shared connection.

#include <QApplication>
#include <QVariantMap>

#include "core/db/transactionhandler.h"
#include "exchange/textexport/textexportvorlagendialog.h"
#include "mainwindow/startprozesse.h"

namespace {

[[maybe_unused]] const bool g_textExportVorlagenDialog = [] {
    mainwindow::StartDialogRegistrieren(
        QStringLiteral("TFrm_TextExportVorlagen"), [](const QVariantMap &args) {
            db::Connection *c = TransactionHandler ? TransactionHandler->Connection() : nullptr;
            if (!c)
                return false;
            return textexport::VorlagenDialogZeigen(
                *c, args.value(QStringLiteral("Art"), QStringLiteral("EI")).toString(),
                args.value(QStringLiteral("Caption")).toString(), QApplication::activeWindow());
        });
    return true;
}();

} // namespace
