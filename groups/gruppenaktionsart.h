#pragma once

// The kinds of group action and the other enumerations of the group-action engine. The ordinals
// are fixed: stored settings and the command line name kinds by them and by their names.

#include <QString>
#include <optional>

namespace groups {

enum class TAuswahlArt { aaEinzel, aaAlle, aaMarkiert };

enum class TAktionsKlasse {
    akUnbekannt,
    akAllgemein,
    akFaecher,
    akTeilleistungen,
    akNoten,
    akLernAbschnitte
};

enum class TVMLoeschArt { laVermerk, laMerkmal_Schule, laMerkmal_ST };

enum class TGruppenAktionsArt {
    gaNone,
    gaUnknown,
    gaStdTafelPruefen,
    gaStdTafelPruefenPrepare,
    gaKurs,
    gaAbschnittNeu,
    gaAbschnittNeuAuto,
    gaNotenPruefen,
    gaLehrkraftPruefen,
    gaFaecherAEndern,
    gaFaecherLoeschen,
    gaAbschnittAEndern,
    gaZuweisung,
    gaVersetzungsBerechnung,
    gaZeugnisBem,
    gaFaechergruppenAEndern,
    gaEpochenUnterrichtAnpassen,
    gaNotenLoeschen,
    gaTeilleistungsArtenAusVorlage,
    gaMigrationshintergrund,
    gaIndivIDualDatenAEndern,
    gaWiedervorlage,
    gaAbschlussDatumNeueBerechnen,
    gaSchulbesuchsJahreNeuBerechnen,
    gaSchuelerDatenSaetzeLoeschen,
    gaInABGangslisteSetzen,
    gaVermerkeMerkmaleLoeschen,
    gaAusweisnummernGenerieren,
    gaAufnahmeBestaetigungSetzen,
    gaSprachenfolgeAusLeistungsDaten,
    gaSprachenfolgeZuweisen,
    gaFotosLoeschen,
    gaSprachReferenzniveausErmitTeln,
    gaFachhochschulreifePruefen,
    gaBetriebAdresseZuweisen,
    gaGrundschulDatenLoeschen,
    gaDokumentenverwaltungAufraeumen,
    gaKAoADatenEingeben,
    gaStundentafelnZuweisen,
    gaFaechernDetailsAEndern,
    gaEinzelneFaecherLoeschen,
    gaFaecherAusAbschnittHolen,
    gaFaecherInAbschnittLoeschen,
    gaEinzelneFaecherHinzufuegen,
    gaEinzelKursZuweisen,
    gaKurseZuweisen,
    gaAbschnittsDatenLoeschen,
    gaGewichtungAktualisieren,
    gaDoppelteFaecherLoeschen,
    gaFaecherInLeistDatenSortieren,
    gaTeilleistungsArtenIndivZuw,
    gaTeilleistungsArtenGlobalZuw,
    gaTeilleistungenLoeschen,
    gaTeilleistungenNotenVorbereitet,
    gaTeilleistungenNeueAnlegen,
    gaAnkreuzKompetenzenEintragen,
    gaAnkreuzKompetenzenLoeschen,
    gaAnkreuzKompetenzenAktualisieren,
    gaEinwilligungLernplattform,
    gaThemaProjektkurs,
};

constexpr int GruppenAktionsArtAnzahl = 60;

// "gaDoppelteFaecherLoeschen" and so on; empty for a value outside the table.
QString GruppenAktionsArtName(TGruppenAktionsArt art);
// Exact name, case ignored; nothing for an unknown name.
std::optional<TGruppenAktionsArt> GruppenAktionsArtAusName(const QString &name);

} // namespace groups
