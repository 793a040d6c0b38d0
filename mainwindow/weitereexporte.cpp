// The office's further exports as dialogs of the main window: residence data (a command),
// photos (data-exchange page), the grade workbooks (after the section choice) and the
// data-subject workbook (the student card's further functions). Each gets the shared connection
// and the session's values here.

#include <QApplication>

#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "exports/weitere/weitereexportdialoge.h"
#include "mainwindow/datenaustausch.h"
#include "mainwindow/startprozesse.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/modalhook.h"

namespace weitereexporte_anbindung {

// Asked anew at each opening of a dialog, so no pointer from an earlier session is kept. Null
// means that no dialog is shown.
db::Connection *verbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

// The number in the settings wins if it is above 0, otherwise the own school's text is converted.
// With 0 in the settings and "123456" at the school the result is 123456; a text that is no number
// gives 0.
int schulnr()
{
    if (TessilSettings && TessilSettings->Schulnr() > 0)
        return TessilSettings->Schulnr();
    return EigeneSchuleObj ? EigeneSchuleObj->SchulNr().toInt() : 0;
}

// Runs once at program start and only registers the functions; the session's values are read when
// one of them is called. The dialogs live on the stack, so their fields must be filled before
// execModal, which returns after they are closed.
[[maybe_unused]] const bool g_registriert = [] {
    using mainwindow::StartDialogRegistrieren;
    StartDialogRegistrieren(QStringLiteral("TFrm_WohnortDatenExport"), [](const QVariantMap &) {
        db::Connection *c = verbindung();
        if (!c)
            return false;
        TFrm_WohnortDatenExport dlg(QApplication::activeWindow());
        dlg.FSchulnr = schulnr();
        dlg.FConn = c;
        return ui::execModal(&dlg) == QDialog::Accepted;
    });
    StartDialogRegistrieren(QStringLiteral("TFrm_FotosExportieren"), [](const QVariantMap &) {
        db::Connection *c = verbindung();
        if (!c)
            return false;
        TFrm_FotosExportieren dlg(QApplication::activeWindow());
        dlg.Connection = c;
        // The dialog works on the main student list's own dataset, not on a copy; without a
        // student object it gets null.
        dlg.Liste = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
        dlg.IstZentral = TessilSettings && TessilSettings->FIstZentral;
        return ui::execModal(&dlg) == QDialog::Accepted;
    });
    StartDialogRegistrieren(QStringLiteral("TFrm_InformationelleSELBstauskunft"), [](const QVariantMap &args) {
        db::Connection *c = verbindung();
        // A missing or non-numeric argument converts to 0 and is turned away together with
        // negative IDs.
        const qint64 id = args.value(QStringLiteral("Schueler_ID")).toLongLong();
        if (!c || id <= 0)
            return false;
        db::ResultSet rs;
        // This also proves that the student exists: an unknown ID gives no row, and the dialog
        // stays closed.
        if (!c->select(QStringLiteral("select Name, Vorname from Schueler where ID=?"), rs, {id}) || rs.rows.isEmpty())
            return false;
        TFrm_InformationelleSELBstauskunft dlg(QApplication::activeWindow());
        // Both parts go in with one arg call, so a "%2" inside a name would stay plain text. Two
        // chained calls would replace it.
        dlg.SchuelerName = QStringLiteral("%1, %2").arg(rs.rows.at(0).at(0).toString(), rs.rows.at(0).at(1).toString());
        dlg.Schueler_ID = id;
        dlg.Connection = c;
        dlg.DBFormat = TessilSettings ? TessilSettings->FDBFormat : QString();
        dlg.Schulnr = schulnr();
        dlg.Schulform = EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString();
        dlg.AktAbschnittID = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
        return ui::execModal(&dlg) == QDialog::Accepted;
    });
    // Unlike the start dialogs this one reports no result. Mode and section come from the caller,
    // since the section was chosen before.
    mainwindow::ExcelNotenDialogRegistrieren([](QWidget *parent, QChar modus, int abschnittID) {
        db::Connection *c = verbindung();
        if (!c)
            return;
        TFrmExcelNotenImExpOrt dlg(parent);
        dlg.setModus(modus);
        dlg.SJA_ID = abschnittID;
        dlg.Connection = c;
        dlg.Liste = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
        ui::execModal(&dlg);
    });
    return true;
}();

} // namespace weitereexporte_anbindung
