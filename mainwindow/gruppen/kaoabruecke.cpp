// The student card's KAoA navigator: a new entry for the current student, or the current entry
// edited, through the group dialog.

#include "core/db/connection.h"
#include "groups/dialoge/kaoamerkmale.h"
#include "groups/gruppenaktion.h"
#include "mainwindow/card/kaoa.h"
#include "mainwindow/startprozesse.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow::gruppen {

namespace {

// Gives true only when the dialog was closed with OK. Nothing is written back into the arguments,
// so the caller learns no more than that.
bool kaoaEingeben(const QVariantMap &args)
{
    db::Connection *c = groups::GruppenAktion ? groups::GruppenAktion->Verbindung() : nullptr;
    if (!c)
        return false;
    // Reads a number from the arguments; a missing key or unreadable value comes out as 0.
    auto zahl = [&args](const char *name) { return args.value(QLatin1String(name)).toInt(); };
    groups::TFrm_KAoAMerkmaleEingeben dlg(c);
    // The student is set before the entry's data, so the dialog already knows whom the data belong
    // to when it takes them.
    dlg.Schueler_ID = args.value(QStringLiteral("Schueler_ID")).toLongLong();
    dlg.AktuelleDatenSetzen(args.value(QStringLiteral("ID")).toLongLong(), zahl("Schuljahresabschnitts_ID"),
                            args.value(QStringLiteral("Jahrgang")).toString(),
                            args.value(QStringLiteral("ASDSchulgliederung")).toString(), zahl("KategorieID"),
                            zahl("MerkmalID"), zahl("ZusatzmerkmalID"), zahl("BerufsfeldID"),
                            zahl("AnschlussoptionID"), zahl("SBO_Ebene4ID"),
                            args.value(QStringLiteral("Bemerkung")).toString());
    return ui::execModal(&dlg) == ui::mrOk;
}

// Registered by static initialisation; the engine and its connection are looked up at each call,
// so they may come into being later.
[[maybe_unused]] const bool g_kaoaDialogRegistriert = [] {
    StartDialogRegistrieren(QString::fromLatin1(DlgKAoAMerkmaleEingeben), &kaoaEingeben);
    return true;
}();

} // namespace

} // namespace mainwindow::gruppen
