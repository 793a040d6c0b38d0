// The four exports for the state programmes (Abitur, ZP10, Vantrel, Tovi) as modal dialogs of the
// main window's actions: each gets the own school's values and the shared connection.

#include <QApplication>

#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "exports/programmes/programmdialoge.h"
#include "mainwindow/startprozesse.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/modalhook.h"

namespace {

// Null while no transaction handler exists. Each export below tests for that before building its
// dialog, because the constructors take the connection by reference.
db::Connection *programmVerbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

// The settings' number wins when it is above 0; otherwise the own school's number, kept as text,
// is converted. Text that is no number gives 0, as does a missing school object.
int programmSchulnr()
{
    if (TessilSettings && TessilSettings->Schulnr() > 0)
        return TessilSettings->Schulnr();
    return EigeneSchuleObj ? EigeneSchuleObj->SchulNr().toInt() : 0;
}

// Calling the lambda in the initializer registers the four dialogs during static initialization.
// Their handlers ignore the argument map: every value comes from the global objects at the time
// the dialog is opened. False means that there was no connection or the dialog was not accepted.
[[maybe_unused]] const bool g_programmExporte = [] {
    using mainwindow::StartDialogRegistrieren;
    StartDialogRegistrieren(QStringLiteral("TfmAbiturExport"), [](const QVariantMap &) {
        db::Connection *c = programmVerbindung();
        if (!c)
            return false;
        TfmAbiturExport dlg(*c, QApplication::activeWindow());
        dlg.Schulnr = programmSchulnr();
        dlg.SchulformNr = EigeneSchuleObj ? EigeneSchuleObj->SchulformNr() : QString();
        return ui::execModal(&dlg) == QDialog::Accepted;
    });
    StartDialogRegistrieren(QStringLiteral("TfrmZP10Export"), [](const QVariantMap &) {
        db::Connection *c = programmVerbindung();
        if (!c)
            return false;
        TfrmZP10Export dlg(*c, EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(),
                           QApplication::activeWindow());
        // Term and school number are set before FormShow is called by hand, so that it already
        // finds them.
        dlg.SJA_ID = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
        dlg.Schulnr = programmSchulnr();
        dlg.FormShow();
        return ui::execModal(&dlg) == QDialog::Accepted;
    });
    StartDialogRegistrieren(QStringLiteral("TfrmVantrelExport"), [](const QVariantMap &) {
        db::Connection *c = programmVerbindung();
        if (!c)
            return false;
        TfrmVantrelExport dlg(*c, QApplication::activeWindow());
        // The IDs of the current student list as one comma-separated string, taken when the dialog
        // opens; empty without a list.
        dlg.Schueler_IDs = AktSchueler ? AktSchueler->ID_Liste.CommaString() : QString();
        dlg.Schulnr = programmSchulnr();
        return ui::execModal(&dlg) == QDialog::Accepted;
    });
    StartDialogRegistrieren(QStringLiteral("TfrmToviExpOrt"), [](const QVariantMap &) {
        db::Connection *c = programmVerbindung();
        if (!c)
            return false;
        TfrmToviExpOrt dlg(*c, QApplication::activeWindow());
        return ui::execModal(&dlg) == QDialog::Accepted;
    });
    return true;
}();

} // namespace
