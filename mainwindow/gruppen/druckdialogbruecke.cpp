// The group window's print buttons open their dialogs through the main window's registry; after
// OK the print options take the students the report is for.

#include <QCoreApplication>

#include "groups/dialoge/druckgruppen.h"
#include "groups/gruppenaktion.h"
#include "mainwindow/listenbefehle.h"
#include "mainwindow/startprozesse.h"
#include "reports/druckoptionen.h"
#include "students/schueler.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow::gruppen {

namespace {

// Gives false without an engine, without its connection or after a cancel, and only an OK goes on
// to change the print options.
bool ausschulung(const QVariantMap &)
{
    groups::TGruppenAktion *engine = groups::GruppenAktion;
    if (!engine || !engine->Verbindung())
        return false;
    groups::TFrm_AngabenAusschulung dlg(engine);
    if (ui::execModal(&dlg) != ui::mrOk)
        return false;
    // Set only after OK, so a cancelled dialog leaves the chosen set of students as it was.
    reports::DruckOptionen().SchuelerMenge = reports::smMarkiert;
    return true;
}

bool zeugnisAusgabe(const QVariantMap &)
{
    groups::TGruppenAktion *engine = groups::GruppenAktion;
    if (!engine || !engine->Verbindung())
        return false;
    groups::TFrm_GruppenZeugnisAusgabe dlg(engine);
    // Assigned before the dialog runs, so messages raised while it is open already find their way.
    // The callback captures nothing, so it depends on no local of this function.
    dlg.nachricht = [](int code, const QString &text) {
        MySendMessage(code, text, {}, QCoreApplication::arguments(),
                      [](const QString &t) { ui::MessageDialog(t, ui::mtInformation, ui::mbOK); });
    };
    ui::execModal(&dlg);
    // The dialog's result is not looked at: once the window was shown the call gives true, even
    // after a cancel, unlike the other two handlers here.
    return true;
}

// Needs the current student object besides the engine, since the dialog works on it and the filter
// below is set on it.
bool mahnungen(const QVariantMap &)
{
    groups::TGruppenAktion *engine = groups::GruppenAktion;
    if (!engine || !engine->Verbindung() || !AktSchueler)
        return false;
    groups::TFrm_MahnungOptionen dlg(engine, AktSchueler);
    if (ui::execModal(&dlg) != ui::mrOk)
        return false;
    // The narrowed list stays for the report print.
    AktSchueler->setFilterTyp(ftIndivIDual);
    AktSchueler->setBedingungText(QStringLiteral("Mit gemahnten Fächern"));
    // Called after the filter type and its text are set, so both are in place when the group list
    // is filled.
    engine->ListeFuellen();
    reports::DruckOptionen().SchuelerMenge = reports::smGruppe;
    return true;
}

// The initialiser is run for its side effect: the three names enter the registry without a setup
// call, and each handler looks for the engine only when it is called.
[[maybe_unused]] const bool g_druckDialogeRegistriert = [] {
    StartDialogRegistrieren(QStringLiteral("TFrm_AngabenAusschulung"), &ausschulung);
    StartDialogRegistrieren(QStringLiteral("TFrm_GruppenZeugnisAusgabe"), &zeugnisAusgabe);
    StartDialogRegistrieren(QStringLiteral("TFrm_MahnungOptionen"), &mahnungen);
    return true;
}();

} // namespace

} // namespace mainwindow::gruppen
