/*
 * Translates between a kind's ordinal and its textual name through one table indexed by the
 * enumerator's value. Both directions read that same table, so a name obtained from the first
 * function leads back to the same kind in the second.
 */
#include "groups/gruppenaktionsart.h"

#include <array>

namespace groups {

namespace {

// The position is the ordinal, so the order must match the enum entry for entry; two swapped names
// would still compile. A new kind needs its name at the same place here and a higher
// GruppenAktionsArtAnzahl. Too many names fail to compile, but a missing one leaves a null pointer
// at the end.
constexpr std::array<const char *, GruppenAktionsArtAnzahl> kNamen = {
    "gaNone",
    "gaUnknown",
    "gaStdTafelPruefen",
    "gaStdTafelPruefenPrepare",
    "gaKurs",
    "gaAbschnittNeu",
    "gaAbschnittNeuAuto",
    "gaNotenPruefen",
    "gaLehrkraftPruefen",
    "gaFaecherAEndern",
    "gaFaecherLoeschen",
    "gaAbschnittAEndern",
    "gaZuweisung",
    "gaVersetzungsBerechnung",
    "gaZeugnisBem",
    "gaFaechergruppenAEndern",
    "gaEpochenUnterrichtAnpassen",
    "gaNotenLoeschen",
    "gaTeilleistungsArtenAusVorlage",
    "gaMigrationshintergrund",
    "gaIndivIDualDatenAEndern",
    "gaWiedervorlage",
    "gaAbschlussDatumNeueBerechnen",
    "gaSchulbesuchsJahreNeuBerechnen",
    "gaSchuelerDatenSaetzeLoeschen",
    "gaInABGangslisteSetzen",
    "gaVermerkeMerkmaleLoeschen",
    "gaAusweisnummernGenerieren",
    "gaAufnahmeBestaetigungSetzen",
    "gaSprachenfolgeAusLeistungsDaten",
    "gaSprachenfolgeZuweisen",
    "gaFotosLoeschen",
    "gaSprachReferenzniveausErmitTeln",
    "gaFachhochschulreifePruefen",
    "gaBetriebAdresseZuweisen",
    "gaGrundschulDatenLoeschen",
    "gaDokumentenverwaltungAufraeumen",
    "gaKAoADatenEingeben",
    "gaStundentafelnZuweisen",
    "gaFaechernDetailsAEndern",
    "gaEinzelneFaecherLoeschen",
    "gaFaecherAusAbschnittHolen",
    "gaFaecherInAbschnittLoeschen",
    "gaEinzelneFaecherHinzufuegen",
    "gaEinzelKursZuweisen",
    "gaKurseZuweisen",
    "gaAbschnittsDatenLoeschen",
    "gaGewichtungAktualisieren",
    "gaDoppelteFaecherLoeschen",
    "gaFaecherInLeistDatenSortieren",
    "gaTeilleistungsArtenIndivZuw",
    "gaTeilleistungsArtenGlobalZuw",
    "gaTeilleistungenLoeschen",
    "gaTeilleistungenNotenVorbereitet",
    "gaTeilleistungenNeueAnlegen",
    "gaAnkreuzKompetenzenEintragen",
    "gaAnkreuzKompetenzenLoeschen",
    "gaAnkreuzKompetenzenAktualisieren",
    "gaEinwilligungLernplattform",
    "gaThemaProjektkurs",
};

} // namespace

QString GruppenAktionsArtName(TGruppenAktionsArt art)
{
    const int i = static_cast<int>(art);
    // The range test comes first because a cast enum can hold a number outside the table: 4 gives
    // "gaKurs", while -1 and 60 give an empty string.
    return i >= 0 && i < GruppenAktionsArtAnzahl ? QString::fromLatin1(kNamen[i]) : QString();
}

std::optional<TGruppenAktionsArt> GruppenAktionsArtAusName(const QString &name)
{
    // Linear search over whole names; the index of the hit is the ordinal, so "GAKURS" stops at 4
    // and becomes gaKurs.
    for (int i = 0; i < GruppenAktionsArtAnzahl; ++i)
        if (name.compare(QLatin1String(kNamen[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TGruppenAktionsArt>(i);
    return std::nullopt;
}

} // namespace groups
