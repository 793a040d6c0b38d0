/*
 * Collects what a dialog needs from the engine into one value and runs work over the selection
 * with it. AusEngine copies lists, rights and settings at that moment, while its callbacks go back
 * to the engine when called. laufen opens a run frame, lets the passed function work, gathers the
 * messages and then shows them.
 */
#include "groups/grids/gruppenkontext.h"

#include <QApplication>
#include <QProgressBar>

#include "groups/gruppenaktion.h"
#include "groups/gruppenlauf.h"
#include "signin/settings.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace groups {

TGruppenKontext TGruppenKontext::AusEngine(TGruppenAktion &engine)
{
    TGruppenKontext k;
    k.con = engine.Verbindung();
    k.schueler = engine.SchuelerListe();
    k.erlaubte = engine.ErlaubteSchuelerIDs();
    k.erlaubteLD = engine.ErlaubteSchuelerLDIDs();
    k.rahmen = engine.Rahmen();
    k.rechte = engine.Rechte();
    k.eigenschaften = engine.Eigenschaften();
    k.istZP10Jahrgang = engine.IstZP10Jahrgang();
    if (TessilSettings) {
        k.teamTeaching = TessilSettings->FSchulOptionen.TeamTeaching;
        k.zeigeFachMemo = TessilSettings->FZeigeFachMemo;
    }
    // The lambdas hold this bare pointer, so the context must not be used after the engine is
    // gone.
    TGruppenAktion *e = &engine;
    k.aktuelleAuswahl = [e] {
        if (e->SchuelerListe().isEmpty())
            e->ListeFuellen();
        return e->SchuelerListe();
    };
    k.ldErlaubt = [e](qint64 s, int klasse) { return e->LeistungsdatenAendernErlaubt(s, klasse); };
    k.namen = [e](qint64 s) {
        const std::optional<TAuswahlZeile> z = e->Zeile(s);
        if (!z)
            return QString();
        return z->Vorname.isEmpty() ? z->Name : z->Name + QStringLiteral(", ") + z->Vorname;
    };
    if (e->meldungenZeigen)
        k.meldungen = e->meldungenZeigen;
    k.progress = engine.Progress;
    return k;
}

bool TGruppenKontext::LeistungsdatenAendernErlaubt(qint64 schuelerId, int klassenId) const
{
    // The callback decides when it is set; the plain ID list knows nothing of classes, so
    // klassenId is ignored there.
    if (ldErlaubt)
        return ldErlaubt(schuelerId, klassenId);
    return erlaubteLD.contains(schuelerId);
}

TLaufErgebnis TGruppenKontext::laufen(int sjaId, const std::function<TLaufErgebnis(TGruppenAufruf &)> &arbeit,
                                      const QString &caption, bool fertig) const
{
    // One run at a time: without a connection or while another run is going, an empty result comes
    // back and arbeit isn't called.
    if (!con || TGruppenLauf::laeuft())
        return {};
    TLaufErgebnis ergebnis;
    QStringList zeilen;
    {
        TGruppenLauf lauf(*con);
        if (namen)
            lauf.setNamen(namen);
        if (progress) {
            // A copy that turns null if the bar is deleted during the run.
            QPointer<QProgressBar> balken = progress;
            lauf.setFortschritt([balken](int erledigt, int gesamt) {
                if (balken) {
                    balken->setMaximum(gesamt);
                    balken->setValue(erledigt);
                }
                return true;
            });
        }
        TGruppenAufruf aufruf{lauf, schueler, erlaubte, erlaubteLD, sjaId, {}};
        ergebnis = arbeit(aufruf);
        // Read while lauf still exists, since its findings go with it; the dialogs open after the
        // block has ended it.
        zeilen = ergebnis.meldungsZeilen(lauf.befunde());
    }
    if (progress)
        progress->setValue(0);
    if (!zeilen.isEmpty()) {
        if (meldungen) {
            meldungen(caption, zeilen);
        } else {
            TFrm_MessageList liste(QApplication::activeWindow());
            liste.setWindowTitle(caption);
            liste.setLines(zeilen);
            ui::execModal(&liste);
        }
    } else if (fertig) {
        ui::MessageDialog(QStringLiteral("Fertig"), ui::mtInformation, ui::mbOK);
    }
    return ergebnis;
}

} // namespace groups
