/*
 * Collects the rule inputs from the signed-in session and puts the resulting layout onto the
 * window. LayoutEingabeAusSitzung copies what school, user and settings know into a
 * TLayoutEingabe; LayoutAnpassenUndAnwenden computes the state from it, applies it to the widgets,
 * filters the grades and then calls the follow-up function. That function is the one piece of
 * shared state, so it must be registered before the layout runs if it is to take part.
 */
#include "mainwindow/layoutsitzung.h"

#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"

namespace mainwindow {

namespace {

TLayoutFolgen &lsFolgen()
{
    // Built on the first call, so registering works even while other static objects are still
    // being initialised.
    static TLayoutFolgen folgen;
    return folgen;
}

} // namespace

TLayoutEingabe LayoutEingabeAusSitzung(TEigeneSchule *schule, const TMtnUser *user,
                                       const TTessilSettings *settings)
{
    TLayoutEingabe e;
    if (schule) {
        e.SF = schule->SF();
        e.SchulformKrz = schule->SchulformKrz();
        e.Schulformen = schule->Schulformen();
        e.SchulformPraeFixListe = schule->SchulformPraeFixListe();
        e.AnzJGS_Jahr = schule->AnzJGS_Jahr();
        e.AktAbschnitt = schule->AktAbschnitt();
        e.AnzahlAbschnitte = schule->AnzahlAbschnitte();
        e.AbschnittBez = schule->AbschnittBez();
        e.IstHauptsitz = schule->IstHauptsitz();
    }
    if (user) {
        e.IsAdmin = user->IsAdmin();
        // Holds the bare pointer: user must outlive e and its copies, as Darf is called when the
        // rules run.
        e.Darf = [user](int recht) { return user->Darf(recht); };
    }
    if (settings) {
        const TTessilSettings &s = *settings;
        e.AutoEditDisabled = s.FPrivateSettings.AutoEditDisabled;
        e.KurslehrerZeigen = s.FPrivateSettings.KurslehrerZeigen;
        e.ZeigeGewichtung = s.FZeigeGewichtung;
        e.StaatAdjektiv = s.FStaatAdjektiv;
        e.ZentralExtended = s.FZentralExtended;
        e.IstZentral = s.FIstZentral;
        e.FehlzeitenBerechnungsmodus = s.FFehlzeitenBerechnungsmodus;
        e.WeitereAdressen = s.FAnzeigeOptionen.WeitereAdressen;
        e.Vermerke = s.FAnzeigeOptionen.Vermerke;
        e.Foerdermassnahmen = s.FAnzeigeOptionen.Foerdermassnahmen;
        e.Fehlzeiten = s.FAnzeigeOptionen.Fehlzeiten;
        e.TeamTeaching = s.FSchulOptionen.TeamTeaching;
        e.DokumentenVerwaltung = s.FReportOptionen.DokumentenVerwaltung;
    }
    return e;
}

void LayoutFolgenRegistrieren(TLayoutFolgen folgen)
{
    lsFolgen() = std::move(folgen);
}

TLayoutErgebnis LayoutAnpassenUndAnwenden(QWidget *root, const TLayoutEingabe &eingabe)
{
    TLayoutErgebnis r = LayoutAnpassen(eingabe);
    // Without a connection the caller still gets the computed result, but widgets, grade filter
    // and follow-ups stay untouched.
    if (!eingabe.Verbunden)
        return r;
    LayoutAnwenden(root, r.controls);
#ifndef NDEBUG
    // A rule whose name nothing carries changes nothing: said while developing, never silent.
    for (const QString &name : LayoutNamenOhneZiel(root, r.controls))
        qWarning("LayoutAnpassen: kein Element mit dem Namen %s", qPrintable(name));
#endif
    // The primary school grades only with the grade kind its rules name.
    if (!r.NotenFilter.isEmpty() && rest::DM_REST)
        rest::DM_REST->FilterNoten(r.NotenFilter);
    // Calling an empty std::function throws, hence the test.
    if (lsFolgen())
        lsFolgen()(r);
    return r;
}

} // namespace mainwindow
