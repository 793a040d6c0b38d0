// "Sortieren" on the student page: the sort-field dialog over the stored order; its choice is
// stored and the list read again in that order.

#include <QAction>
#include <QApplication>

#include "core/datamodule/schoolsettings.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "selection/sortierfelder.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/modalhook.h"

namespace {

Tfrm_Hauptformular *sortierFenster(QObject *von)
{
    for (QObject *o = von; o; o = o->parent())
        if (auto *w = qobject_cast<Tfrm_Hauptformular *>(o))
            return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<Tfrm_Hauptformular *>(w))
            return h;
    return nullptr;
}

[[maybe_unused]] const bool sortierenRegistriert =
    mainwindow::AktionsHandlerRegistrieren(QStringLiteral("Act_SchuelerEd_Sort"), [](QAction *aktion) {
        // The order belongs to the session's student list.
        if (!AktSchueler)
            return;
        Tfrm_Hauptformular *fenster = sortierFenster(aktion);
        Tfrm_SelectSortFields dlg(fenster);
        TSchoolSettings &s = SchoolSettings();
        dlg.FSelectedSortFields = s.SchuelerSortierFelder;
        dlg.Anzeigen();
        if (ui::execModal(&dlg) != QDialog::Accepted)
            return;
        s.SchuelerSortierFelder = dlg.SelectedSortFields();
        s.SchuelerSortierText = dlg.SelectedSortText();
        if (TessilSettings) {
            TessilSettings->FSchuelerSortierung.SortierFelder = s.SchuelerSortierFelder;
            TessilSettings->FSchuelerSortierung.SortierText = s.SchuelerSortierText;
        }
        if (s.SchuelerSortierungSpeichern)
            s.SchuelerSortierungSpeichern(s.SchuelerSortierFelder, s.SchuelerSortierText);
        // The list checks the stored order again and falls back to the default when refused.
        if (fenster)
            fenster->ZeigeSchuelerListe();
    });

} // namespace
