// "Suchen" on the student page: the search over the whole school; the chosen student is shown
// in the list (the list's selection widened when he is not in it).

#include <QAction>
#include <QApplication>

#include "core/datamodule/dm1.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerliste.h"
#include "selection/schuelersuche.h"
#include "ui/modalhook.h"

namespace {

Tfrm_Hauptformular *suchFenster(QObject *von)
{
    for (QObject *o = von; o; o = o->parent())
        if (auto *w = qobject_cast<Tfrm_Hauptformular *>(o))
            return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<Tfrm_Hauptformular *>(w))
            return h;
    return nullptr;
}

[[maybe_unused]] const bool suchenRegistriert =
    mainwindow::AktionsHandlerRegistrieren(QStringLiteral("Act_SchuelerEd_Search"), [](QAction *aktion) {
        Tfrm_Hauptformular *fenster = suchFenster(aktion);
        if (!DM1 || !DM1->connection())
            return;
        TFrm_SchuelerSuchen dlg(*DM1->connection(),
                                rest::DM_REST ? rest::DM_REST->mtblSchuelerStatus : nullptr, fenster);
        if (ui::execModal(&dlg) != QDialog::Accepted || dlg.fSchueler_ID <= 0)
            return;
        if (fenster && fenster->SchuelerListe())
            fenster->SchuelerListe()->SchuelerInAuswahlZeigen(dlg.fSchueler_ID, dlg.FStatus, dlg.FGeloescht);
    });

} // namespace
