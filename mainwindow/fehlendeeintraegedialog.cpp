// "Filter auf fehlende Einträge": the dialog by name in the start-dialog registry, over the
// server's definitions for the own school form and the student list of the main window.

#include <QApplication>

#include "core/datamodule/dm1.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "mainwindow/auswahlen.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startprozesse.h"
#include "selection/fehlendeeintraege.h"
#include "students/schueler.h"
#include "ui/modalhook.h"

namespace {

// Takes the first main window among the top-level widgets, or null if there is none. It is looked
// up at each use, so no callback holds a window pointer.
Tfrm_Hauptformular *fehlFenster()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<Tfrm_Hauptformular *>(w))
            return h;
    return nullptr;
}

// The constant exists for its initialiser, which registers the dialog while the program loads.
[[maybe_unused]] const bool fehlendeRegistriert = [] {
    mainwindow::StartDialogRegistrieren(
        QString::fromLatin1(mainwindow::DlgFilterFehlendeEintraege), [](const QVariantMap &) {
            // A missing prerequisite gives the caller the same false as a cancelled dialog.
            if (!rest::DM_REST || !rest::DM_REST->mtblFehlendeEintraege || !rest::RESTHandler ||
                !AktSchueler || !DM1 || !DM1->connection())
                return false;
            db::MemTable *t = rest::DM_REST->mtblFehlendeEintraege;
            const QString sf = EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString();
            if (!rest::RESTHandler->FehlendeEintraegeHolen(*t, sf))
                return false;
            // The offer is built from the rows just fetched, so this has to come before the table
            // is closed.
            const selection::TFehlAngebot angebot =
                selection::FehlendeEintraegeAngebot(*t, sf, *DM1->connection());
            t->close();
            if (!angebot.Abgelehnt.isEmpty())
                util::ShowMessageList(
                    angebot.Abgelehnt,
                    QStringLiteral("Diese Definitionen fehlender Einträge sind ungültig und "
                                   "werden nicht angeboten"));
            // The filter state is copied before the dialog can test anything; the restore callback
            // captures these copies by value.
            TSchueler *s = AktSchueler;
            const QString alteBedingung = s->Bedingung;
            const QVariantMap alteWerte = s->BedingungWerte;
            const QString alterText = s->BedingungText();
            const TFilterTyp alterTyp = s->FilterTyp();
            TFrm_FilterFehlEndeEintraege::Host h;
            h.AlteBedingung = selection::SqlBedingung(alteBedingung, alteWerte);
            h.AlteBedingungText = alterText;
            // The standard filter does not count as another active filter; only the simple and the
            // individual one do.
            h.AndererFilterAktiv = alterTyp == ftSimple || alterTyp == ftIndivIDual;
            // Condition, text and type are set before the list is shown again, because the list is
            // to reflect them. Without a main window the result is -1, although the filter is
            // already set by then.
            h.Testen = [s](const selection::SqlBedingung &b, const QString &text) {
                b.setzeIn(*s);
                s->setBedingungText(text);
                s->setFilterTyp(ftIndivIDual);
                Tfrm_Hauptformular *w = fehlFenster();
                return w ? w->ZeigeSchuelerListe() : -1;
            };
            h.Wiederherstellen = [=] {
                if (s->Bedingung == alteBedingung)
                    return;
                // The condition and its values go back together, since the values belong to the
                // parameters of exactly this condition text.
                s->Bedingung = alteBedingung;
                s->BedingungWerte = alteWerte;
                s->setBedingungText(alterText);
                s->setFilterTyp(alterTyp);
                if (Tfrm_Hauptformular *w = fehlFenster())
                    w->ZeigeSchuelerListe();
            };
            TFrm_FilterFehlEndeEintraege dlg(angebot, h, fehlFenster());
            return ui::execModal(&dlg) == QDialog::Accepted;
        });
    return true;
}();

} // namespace
