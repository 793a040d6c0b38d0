// The stored student filters in the main window: the selection action that loads one and the
// save/delete dialog under its name in the dialog registry.

#include <QLineEdit>
#include <QAction>
#include <QApplication>

#include "core/datamodule/dm1.h"
#include "core/tableobjects/katalogklassen.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startprozesse.h"
#include "selection/filter.h"
#include "selection/filterdialoge.h"
#include "students/schueler.h"
#include "ui/modalhook.h"

namespace {

Tfrm_Hauptformular *hauptfenster(QObject *von)
{
    for (QObject *o = von; o; o = o->parent())
        if (auto *w = qobject_cast<Tfrm_Hauptformular *>(o))
            return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<Tfrm_Hauptformular *>(w))
            return h;
    return nullptr;
}

TFilter *filterObjekt()
{
    return KatalogObjektAls<TFilter>(QStringLiteral("FilterObjekt"));
}

[[maybe_unused]] const bool ladenRegistriert = mainwindow::AktionsHandlerRegistrieren(
    QStringLiteral("Act_Auswahl_VorhandeneLaden"), [](QAction *aktion) {
        TFilter *filter = filterObjekt();
        if (!filter || !AktSchueler)
            return;
        // A refused or cancelled choice keeps the list as it is.
        if (filter->FilterLaden(*AktSchueler))
            if (Tfrm_Hauptformular *w = hauptfenster(aktion))
                w->ZeigeSchuelerListe();
    });

// Arguments: "fMode" (1 save, 0 delete), "fSQLText", "fKlartext", "fArt", "fSQLTabellen", and
// "Name", a QString* that gets the stored filter's name.
[[maybe_unused]] const bool speichernRegistriert = [] {
    mainwindow::StartDialogRegistrieren(QStringLiteral("Tfrm_FilterSpeichern"), [](const QVariantMap &args) {
        TFilter *filter = filterObjekt();
        db::Connection *c = filter ? filter->Verbindung() : nullptr;
        if (!c)
            return false;
        Tfrm_FilterSpeichern dlg(*c, hauptfenster(nullptr));
        dlg.fMode = args.value(QStringLiteral("fMode"), 1).toInt();
        dlg.fSQLText = args.value(QStringLiteral("fSQLText")).toString();
        dlg.fKlartext = args.value(QStringLiteral("fKlartext")).toString();
        dlg.fArt = args.value(QStringLiteral("fArt")).toString();
        dlg.fSQLTabellen = args.value(QStringLiteral("fSQLTabellen")).toString();
        dlg.Vorbereiten();
        if (ui::execModal(&dlg) != QDialog::Accepted)
            return false;
        if (auto *name = args.value(QStringLiteral("Name")).value<QString *>())
            *name = dlg.NameEdit()->text().trimmed();
        return true;
    });
    return true;
}();

} // namespace
