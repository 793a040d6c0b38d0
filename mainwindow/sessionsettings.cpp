// The settings store's side of the session start (its header and core's settings view do not
// meet in one file).

#include "mainwindow/sessionstart.h"
#include "signin/settings.h"

namespace mainwindow {

TSitzungsEinstellungen EinstellungenAus(TTessilSettings &settings)
{
    TSitzungsEinstellungen out;
    out.IstZentral = settings.FIstZentral;
    out.KAoA = settings.FAnzeigeOptionen.KAoA;
    out.GeburtsortUebernehmen = settings.FGeburtsortUebernehmen;
    out.AutoIndividual = settings.FAutoIndividual;
    out.StaatAdjektiv = settings.FStaatAdjektiv;
    out.Nachbarorte = settings.FNachbarorte.join(QLatin1Char(';'));
    out.DropDownAnzahl = settings.FDropDownAnzahl;
    out.StatistikFarbe = settings.FPrivateSettings.StatistikFarbe;
    out.SchuljahrWarnen = settings.FSchuljahrWarnen;
    out.SortierFelder = settings.FSchuelerSortierung.SortierFelder;
    out.SortierText = settings.FSchuelerSortierung.SortierText;
    TTessilSettings *store = &settings;
    out.sortierungSpeichern = [store](const QString &fields, const QString &text) {
        store->FSchuelerSortierung.SortierFelder = fields;
        store->FSchuelerSortierung.SortierText = text;
    };
    return out;
}

} // namespace mainwindow
