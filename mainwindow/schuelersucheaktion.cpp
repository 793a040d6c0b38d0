// "Suchen" on the student page: the search over the whole school; the chosen student is shown
// in the list, whose selection is widened only when he is not in it and the user agrees.

#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include "core/datamodule/dm1.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "mainwindow/aktionshost.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "selection/schuelersuche.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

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
        mainwindow::THauptformularAktionsHost *host = fenster ? fenster->AktionsHost() : nullptr;
        if (host && host->Mode() != MODE_Schueler) {
            if (!host->setMode(MODE_Schueler))
                return;
            host->RibbonSeiteAktivieren(QStringLiteral("tbpgSchueler"));
            host->ResetStandardPage();
        }
        TFrm_SchuelerSuchen dlg(*DM1->connection(),
                                rest::DM_REST ? rest::DM_REST->mtblSchuelerStatus : nullptr, fenster);
        if (ui::execModal(&dlg) != QDialog::Accepted || dlg.fSchueler_ID <= 0)
            return;
        if (!fenster || !fenster->SchuelerListe())
            return;
        fenster->ResetStandardPage();
        if (auto *name = fenster->findChild<QLineEdit *>(QStringLiteral("edName")); name && name->isVisible())
            name->setFocus();
        // A student of the list is simply shown: the selection the user made stays.
        db::Query *liste = DM1->qrySchueler;
        if (liste && liste->isActive() && liste->locate(QStringLiteral("ID"), dlg.fSchueler_ID))
            return;
        if (ui::MessageDialog(QStringLiteral("Schüler ist in aktueller Auswahl nicht enthalten. Soll die "
                                             "Auswahl angepasst werden?"),
                              ui::mtConfirmation, ui::mbYesNo) == ui::mrYes)
            fenster->SchuelerListe()->SchuelerInAuswahlZeigen(dlg.fSchueler_ID, dlg.FStatus, dlg.FGeloescht);
    });

} // namespace
