// The group grids' windows become dialogs of the main window's registry, so that the group
// window's buttons open them with the program's engine.

#include "groups/grids/gitterregister.h"
#include "groups/gruppenaktion.h"
#include "mainwindow/startprozesse.h"

namespace {

[[maybe_unused]] const bool g_gitter = [] {
    groups::GitterFensterZielSetzen([](const QString &name, const groups::TGitterFensterAufruf &aufruf) {
        mainwindow::StartDialogRegistrieren(name, [aufruf](const QVariantMap &args) {
            return groups::GruppenAktion && aufruf(*groups::GruppenAktion, args);
        });
    });
    return true;
}();

} // namespace
