// The setup wizard that the session start runs when the school database has no own-school row.

#include "mainwindow/schuleeinrichten.h"

#include <QApplication>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/strassenverwalter.h"
#include "signin/settings.h"
#include "signin/tessilexperte.h"
#include "ui/modalhook.h"

namespace mainwindow {

void TessilExperteRegistrieren()
{
    // The callback reads connection, catalogues and settings only when the wizard is started,
    // since registration happens during static initialisation, before the program has set them up.
    StartDialogRegistrieren(QString::fromLatin1(DlgTessilExperte), [](const QVariantMap &) {
        db::Connection *c = TransactionHandler ? TransactionHandler->Connection() : nullptr;
        // Returns false just as a cancelled wizard does, so the caller cannot tell the two apart.
        if (!c || !rest::DM_REST)
            return false;
        Tfrm_TessilExperte dlg(
            c, rest::DM_REST->mtblKelvSchulen, rest::DM_REST->mtblSchulformen, TessilSettings,
            [](const QString &zeile, QString &strasse, QString &hausNr) {
                // Lends the dialog the street splitting; the parts come back through the two
                // references.
                StrassenVerwalter()->StrasseHausnrTrennen(zeile, strasse, hausNr);
            },
            QApplication::activeWindow());
        return ui::execModal(&dlg) == QDialog::Accepted;
    });
}

} // namespace mainwindow

namespace {

// The constant exists only so that its initialiser performs the registration.
[[maybe_unused]] const bool experteRegistriert = [] {
    mainwindow::TessilExperteRegistrieren();
    return true;
}();

} // namespace
