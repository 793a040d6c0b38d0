/*
 * Builds the report pipelines from a fixed table and connects them with the data sources, the
 * record-move handlers and the choice dialogs. The constructor creates one entry per table row;
 * when a report opens a database pipeline, the pipeline opens its data set and then runs the
 * choice handler, if it has one. Handlers are kept by name and looked up when an event occurs, so
 * they can be registered or replaced after construction. CreatePipelineList opens the queries
 * briefly to collect pipelines and fields as a sorted catalogue, with the choice dialogs switched
 * off meanwhile.
 */
#include "reports/dmpipelines.h"

#include <QDate>
#include <algorithm>

#include "core/db/dataset.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "platform/report/pipeline.h"
#include "reports/dmreports.h"
#include "reports/rechenfelder.h"
#include "reports/zusatzreportdaten.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"

namespace {

// The list is created on the first call. EinrichtungAnmelden can therefore be used from static
// initialisers in other source files, whatever order those run in.
QList<TdmPipelines::Einrichtung> &einrichtungen()
{
    static QList<TdmPipelines::Einrichtung> list;
    return list;
}

// Bits that can be combined. Hidden makes the pipeline invisible and keeps it out of the
// catalogue, FixedFields gives it the remark fields, and Environment replaces the data set by a
// callback.
enum : unsigned { Hidden = 1, FixedFields = 2, Environment = 4 };

// One pipeline as constant text. The pointers are not owned: table rows point to literals, while a
// row made at run time points into the byte arrays of its Entry.
struct PipelineRow
{
    // Read as UTF-8, because one of the names contains an umlaut; component, module and source are
    // read as Latin-1.
    const char *userName;
    const char *component;
    const char *module; // "TdmReports", "TdmZ"; nullptr: no data source
    const char *source;
    // An index into MasterNames: 3 makes "Schueler" the master, while 0 and 1 lead to an empty
    // name, that is, no master.
    int tag;            // index of the master's name
    // The key under which SetMoveHandler registers the function. Several pipelines may share one,
    // as the subject pipelines do with "TdmReports.ZeugnisFachWechsel".
    const char *onMove; // record-move handler by name
    unsigned flags;
};

// The module's pipelines in their order.
const PipelineRow PipelineTable[] = {
    {"SchuelerLeistungen", "SchuelerLeistungen", "TdmReports", "dsSchuelerLeistungen", 2,
     "TdmReports.LeistungsDatenWechsel", 0},
    {"Kurse", "Kurse", "TdmReports", "dsKurse", 0, "TdmReports.KursWechsel", 0},
    {"Klassen", "plVersetzung", "TdmReports", "dsVersetzung", 0, "TdmReports.VersetzungWechsel", 0},
    {"Lernabschnitte", "plLernabschnitte", "TdmReports", "dsSchuelerLernAbschnitte", 3,
     "TdmReports.Abschnittswechsel", 0},
    {"Vermerke", "plVermerke", "TdmReports", "dsVermerke", 3, nullptr, 0},
    {"SchuelerAdressen", "plAdressen", "TdmReports", "dsSchuelerAdr", 3, "TdmReports.SchuelerAdresseWechsel",
     0},
    {"Erzieher", "Erzieher", "TdmReports", "dsErzieher", 3, "TdmReports.ErzieherWechsel", 0},
    {"Schueler", "Schueler", "TdmReports", "dsSchueler", 0, "TdmReports.SchuelerWechsel", 0},
    {"AdressArt", "plAdressArt", "TdmReports", "dsAdressArt", 0, nullptr, 0},
    {"Lehrer", "plLehrer", "TdmReports", "dsLehrer", 0, "TdmReports.LehrerWechsel", 0},
    {"Naturwissenschaften", "plNaturwissenschaften", "TdmReports", "dsNW", 2, "TdmReports.ZeugnisFachWechsel",
     0},
    {"Deutsch", "plDeutsch", "TdmReports", "dsDeutsch", 2, "TdmReports.ZeugnisFachWechsel", 0},
    {"Gesellschaftslehre", "plGesellschaftslehre", "TdmReports", "dSGL", 2, "TdmReports.ZeugnisFachWechsel",
     0},
    {"Arbeitslehre", "plArbeitslehre", "TdmReports", "dsAL", 2, "TdmReports.ZeugnisFachWechsel", 0},
    {"KunstUndMusik", "plKunstUndMusik", "TdmReports", "dsKunst", 2, "TdmReports.ZeugnisFachWechsel", 0},
    {"Sport", "plSport", "TdmReports", "dsSpOrt", 2, "TdmReports.ZeugnisFachWechsel", 0},
    {"Mathematik", "plMathematik", "TdmReports", "dsMathe", 2, "TdmReports.ZeugnisFachWechsel", 0},
    {"Wahlpflichtbereich", "plWahlpflichtbereich", "TdmReports", "dsWPU", 2, "TdmReports.ZeugnisFachWechsel",
     0},
    {"Religion", "plReligion", "TdmReports", "dsReli", 2, "TdmReports.ZeugnisFachWechsel", 0},
    {"EigeneSchule", "EigeneSchule", "TdmReports", "dsEigeneSchule", 0, nullptr, 0},
    {"Angleichungskurse", "plAGK", "TdmReports", "dsAGK", 2, nullptr, 0},
    {"ZUV", "plZUV", "TdmReports", "dsZUV", 2, "TdmReports.ZeugnisFachWechsel", 0},
    {"Fremdsprachen", "plFremdsprachen", "TdmReports", "dSFremdsprachen", 2, "TdmReports.ZeugnisFachWechsel",
     0},
    {"Warnungen", "plWarnungen", "TdmReports", "dsWarnungen", 2, nullptr, 0},
    {"BKBerufsuebergreifend", "plBKBerufsuebergreifend", "TdmReports", "dsAllgemein", 2, nullptr, 0},
    {"BKBerufsbezogen", "plBKBerufsbezogen", "TdmReports", "dsBerufsbezug", 2, nullptr, 0},
    {"BKDifferenzierung", "plBKDifferenzierung", "TdmReports", "dsDiff", 2, nullptr, 0},
    {"SchuelerFotos", "plFotos", "TdmReports", "dSFotos", 3, nullptr, 0},
    {"Schuelerlaufbahn", "plSchuelerlaufbahn", "TdmReports", "dsSchuelerLaufbahn", 3,
     "TdmReports.SchuelerLaufbahnWechsel", 0},
    {"Leistungsuebersicht", "plLeistungsuebersicht", "TdmReports", "dsLeistungsuebersicht", 16,
     "TdmReports.LeistungsDatenWechsel", 0},
    {"SchuelerKlasse", "plSchuelerKlasse", "TdmReports", "dsSchKlasse", 3, nullptr, 0},
    {"Fachuebersicht", "plFachuebersicht", "TdmReports", "dsAlleFaecher", 3, "TdmReports.AlleFaecherWechsel",
     0},
    {"HalbjahrUebersicht", "plHalbJahrUebersicht", "TdmReports", "dsAbschnittHorz", 2, nullptr, 0},
    {"ASVPrimarstufe", "plPrimarLeistungen", "TdmReports", "dsSchuelerLeistungsBem", 2, nullptr, FixedFields},
    {"Foerderunterricht", "plFoerderunterricht", "TdmReports", "dSFoerderunterricht", 2, nullptr, 0},
    {"Sprache", "plSprache", "TdmReports", "dsSprache", 2, "TdmReports.ZeugnisFachWechsel", 0},
    {"Sachuntericht", "plSachuntericht", "TdmReports", "dsSachunterricht", 2, "TdmReports.ZeugnisFachWechsel",
     0},
    {"Muttersprache", "plMuttersprache", "TdmReports", "dsMuttersprache", 2, nullptr, 0},
    {"Prognose", "plPrognose", "TdmReports", "dsPrognose", 2, nullptr, 0},
    {"AbiFaecher", "plAbiFaecher", "TdmReports", "dsAbiFaecher", 3, nullptr, 0},
    {"Abitur", "plAbi", "TdmReports", "dsAbi", 3, nullptr, 0},
    {"FHRFaecher", "plFHRFaecher", "TdmReports", "dSFHRFaecher", 3, nullptr, 0},
    {"FHR", "plFHR", "TdmReports", "dSFHR", 3, nullptr, 0},
    {"Sprachenfolge", "plSprachenfolge", "TdmReports", "dsSprachenfolge", 3, nullptr, 0},
    {"AllgemeineAdressen", "plAllgAdressen", "TdmReports", "dsAllgemeineAdressen", 0,
     "TdmReports.BetriebsWechsel", 0},
    {"SchuelerZurAdresse", "plSchuelerZurAdresse", "TdmReports", "dsSchuelerZurAdresse", 10, nullptr, Hidden},
    {"KursSchueler", "plKursSchueler", "TdmReports", "dsKursSchueler", 5, "TdmReports.KursSchuelerWechsel",
     0},
    {"SchuelerTelefone", "plSchuelerTelefone", "TdmReports", "dsSchuelerTelefonListe", 3, nullptr, 0},
    {"ASVSek_I", "ppKopfNotenSekI", "TdmReports", "dsSchuelerLeistungsBem", 2, nullptr, FixedFields},
    {"Aufgabenbereich_I", "ppAufgabenbereich_I", "TdmReports", "dsBereich_I", 2, nullptr, 0},
    {"Aufgabenbereich_II", "ppAufgabenbereich_II", "TdmReports", "dsBereich_II", 2, nullptr, 0},
    {"Aufgabenbereich_III_1", "ppAufgabenbereich_III_1", "TdmReports", "dsBereich_III_1", 2, nullptr, 0},
    {"Aufgabenbereich_III_2", "ppAufgabenbereich_III_2", "TdmReports", "dsBereich_III_2", 2, nullptr, 0},
    {"Aufgabenbereich_III_3", "ppAufgabenbereich_III_3", "TdmReports", "dsBereich_III_3", 2, nullptr, 0},
    {"Schulen", "plSchulen", "TdmReports", "dsSchulen", 0, nullptr, 0},
    {"Zuweisungen", "plZuweisungen", "TdmReports", "dsZuweisungen", 2, nullptr, 0},
    {"AbiFaecherUebersicht", "plAbiFaecherUebersicht", "TdmReports", "dsAbiFaecherUebersicht", 0, nullptr, 0},
    {"WP1", "ppWP1", "TdmReports", "dsWP1", 2, nullptr, 0},
    {"WP2", "ppWP2", "TdmReports", "dsWP2", 2, nullptr, 0},
    {"BKAbschluss", "ppBKAbschluss", "TdmReports", "dsSchuelerBKAbschluss", 3, nullptr, 0},
    {"BKAbschlussFaecher", "ppBKAbschlussFaecher", "TdmReports", "dsBKAbschlussFaecher", 3, nullptr, 0},
    {"KursUebersicht", "ppKursUebersicht", "TdmReports", "dsKursUebersicht", 0, nullptr, Hidden},
    {"AbiFaecherSchriftl", "ppAbiFaecherSchriftl", "TdmReports", "dsAbiFaecherSchriftl", 3, nullptr, 0},
    {"SchuelerLaufbahnBem", "SchuelerLaufbahnBem", "TdmReports", "dsSchuelerLaufbahnBem", 3, nullptr, 0},
    {"FachUebersichtHeader", "plFachUebersichtHeader", "TdmReports", "dsAlleFaecherHeader", 3, nullptr, 0},
    {"AllgAdresseZurKlasse", "ppAllgAdresseZurKlasse", "TdmReports", "dsAllgAdresseZurKlasse", 6, nullptr,
     Hidden},
    {"AllgAdresseUndSchueler", "ppAllgAdresseUndSchueler", "TdmReports", "dsAllgAdresseUndSchueler", 0,
     nullptr, Hidden},
    {"KursAbiDurchschnitt", "KursAbiDurchschnitt", "TdmReports", "dsKursAbIDurchschnitt", 0, nullptr, Hidden},
    {"SchuelerHerkunft", "ppSchuelerHerkunft", "TdmReports", "dsSchuelerHerkunft", 3, nullptr, 0},
    {"JahrgangsLehrer", "ppJahrgangsLehrer", "TdmReports", "dsJahrgangsLehrer", 7, nullptr, 0},
    {"Jahrgaenge", "ppJahrgaenge", "TdmReports", "dsJahrgaenge", 0, "TdmReports.JahrgangWechsel", 0},
    {"SchuelerAbgaenge", "ppSchuelerAbgaenge", "TdmReports", "dsSchuelerAbgaenge", 3, nullptr, 0},
    {"TessilUmgebung", "ppTessilUmgebung", nullptr, nullptr, 0, nullptr, Environment},
    {"LehrerAktuellerAbschnitt", "ppLehrerAktuellerAbschnitt", "TdmReports",
     "dsLehrerAktuelleAbschnittsDaten", 8, nullptr, 0},
    {"LehrerAnrechnung", "ppLehrerAnrechnung", "TdmReports", "dsLAANrechnung", 11, nullptr, 0},
    {"LehrerEntlastung", "ppLehrerEntlastung", "TdmReports", "dsLAEntlastung", 11, nullptr, 0},
    {"LehrerFunktionen", "ppLehrerFunktionen", "TdmReports", "dsLAFunktionen", 11, nullptr, 0},
    {"LehrerMehrleistung", "ppLehrerMehrleistung", "TdmReports", "dsLAMehrleistung", 11, nullptr, 0},
    {"LehrerLehramt", "ppLehrerLehramt", "TdmReports", "dsLALehramt", 8, nullptr, 0},
    {"LehrerFachrichtung", "ppLehrerFachrichtung", "TdmReports", "dsLALehramtFachr", 15, nullptr, 0},
    {"LehrerLehrbefaehigung", "ppLehrerLehrbefaehigung", "TdmReports", "dsLALehramtLehrbef", 15, nullptr, 0},
    {"Klassenunterricht", "ppKlassenunterricht", "TdmReports", "dsKlassenunterricht", 8, nullptr, 0},
    {"Kursunterricht", "ppKursunterricht", "TdmReports", "dsKursunterricht", 8, nullptr, 0},
    {"LehrerAbschnitte", "ppLehrerAbschnitte", "TdmReports", "dsLehrerAbschnitte", 8,
     "TdmReports.LehrerAlleAbschnittsdatenWechsel", 0},
    {"SchuelerAdrAnsprechpArtner", "ppSchuelerAdrAnsprechpArtner", "TdmReports", "dsAllgAdrAnsprechpartner",
     4, nullptr, 0},
    {"Lehrer_mit_Faechern_der_Klasse", "ppKlassenLehrer_mit_Faechern", "TdmReports",
     "dsKlassenLehrer_mit_Faechern", 6, nullptr, 0},
    {"Lehrer_der_Klasse", "ppKlassenLehrer", "TdmReports", "dsKlassenLehrer", 6, nullptr, 0},
    {"KursLehrer", "ppKursLehrer", "TdmReports", "dsKursLehrer", 5, nullptr, 0},
    {"AbiFehlStunden", "ppAbiFehlStunden", "TdmReports", "dsAbiFehlStdSumme", 3, nullptr, 0},
    {"BKBerufSPraktikum", "ppBKBerufSPraktikum", "TdmReports", "dsBerufSPraktikum", 2, nullptr, 0},
    {"Arbeitsgemeinschaften", "plAGGT", "TdmReports", "dsAGGT", 2, "TdmReports.ZeugnisFachWechsel", 0},
    {"Abteilungen", "ppAbteilungen", "TdmReports", "dsAbteilungen", 0, "TdmReports.AbteilungWechsel", 0},
    {"AbtKlassen", "ppAbtKlassen", "TdmReports", "dsAbtKlassen", 12, nullptr, 0},
    {"SchuelerMerkmale", "ppSchuelerMerkmale", "TdmReports", "dsSchuelerMerkmale", 3, nullptr, 0},
    {"LehrerFotos", "ppLehrerFotos", "TdmReports", "dsLehrerFotos", 8, nullptr, 0},
    {"Schueler_der_Klasse", "ppKlassenSchueler", "TdmReports", "dsKlassenSchueler", 6, nullptr, 0},
    {"Praktikum", "ppPraktikum", "TdmReports", "dsPraktikum", 3, nullptr, 0},
    {"KursSchueler_mit_Fotos", "ppKursSchueler_mit_Fotos", "TdmReports", "dsKursSchueler_mit_Foto", 5,
     nullptr, 0},
    {"Wiederholer", "ppWiederholer", "TdmReports", "dsWiederholer", 0, "TdmReports.WiederholerWechsel", 0},
    {"WiederholteAbschnitte", "ppWiederholteAbschnitte", "TdmReports", "dsWiederholteAbschnitte", 13, nullptr,
     0},
    {"Schueler_mngA", "ppSchueler_mngA", "TdmReports", "dsSchueler_mngA", 0,
     "TdmReports.Schueler_mngAWechsel", 0},
    {"NichtGewAbschnitte", "ppNichtGewAbschnitte", "TdmReports", "dsNichtGewAbschnitte", 14, nullptr, 0},
    {"VertiefungsKurse", "ppVertiefungsKurse", "TdmReports", "dsVertiefungsKurse", 2, nullptr, 0},
    {"ProjektKurse", "ppProjektKurse", "TdmReports", "dsProjektKurse", 2, nullptr, 0},
    {"SchulTexte", "ppSchulTexte", "TdmReports", "dsEigeneSchuleTexte", 0, nullptr, 0},
    {"Personengruppen", "ppPersonengruppen", "TdmReports", "dsPersonengruppen", 0,
     "TdmReports.PersonengruppenWechsel", 0},
    {"Personengruppen_Personen", "ppPersonengruppen_Personen", "TdmReports", "dsPersonengruppen_Personen", 20,
     nullptr, 0},
    {"KursSchuelerFaecher", "ppKursSchuelerFaecher", "TdmReports", "dsKursSchuelerFaecher", 0, nullptr, 0},
    {"LehrerUnterrichtsStatistik", "ppLehrerUnterrichtsStatistik", "TdmReports",
     "dsLehrerUnterrichtStatistik", 8, nullptr, 0},
    {"ErgänzungsStunden", "ppEGS", "TdmReports", "dsEGS", 2, nullptr, 0},
    {"Abschlussarbeit", "ppAbschlussarbeit", "TdmReports", "dsAbschlussarbeit", 2, nullptr, 0},
    {"Projektarbeit", "ppProjektarbeit", "TdmReports", "dsProjektarbeit", 2, nullptr, 0},
    {"LaufbahnBemerkung", "ppLaufbahnBemerkung", "TdmReports", "dsLaufbahnBemerkung", 16, nullptr, 0},
    {"SchuelerTeilleistungen", "ppSchuelerEinzelleistungen", "TdmReports", "dsSchuelerEinzelleistungen", 17,
     nullptr, 0},
    {"SchuelerGSDaten", "ppSchuelerGSDaten", "TdmReports", "dsSchuelerGSDaten", 0, nullptr, 0},
    {"GSDaten_zu_Schueler", "ppEinzelSchuelerGSDaten", "TdmReports", "dsEinzelSchuelerGSDaten", 3, nullptr,
     0},
    {"Betriebe_zur_SchuelerAuswahl", "ppBetriebeDerAuswahl", "TdmReports", "dsBetriebeDerAuswahl", 0,
     "TdmReports.BetriebsWechsel", 0},
    {"Schueler_zu_aktuellem_Betrieb", "ppSchuelerZuAktBetrieb", "TdmReports", "dsSchuelerZuAktBetrieb", 18,
     nullptr, 0},
    {"Teilleistungen_Header", "ppTeilleistungen_Header", "TdmZ", "dsTL_Header", 0, nullptr, 0},
    {"Teilleistungen_Noten", "ppTeilleistungen_Noten", "TdmZ", "dsTL_Noten", 19, nullptr, 0},
    {"Teilleistungen_SchuelerFaecher", "ppTeilleistungen_SchuelerFaecher", "TdmZ", "dsTL_SF", 0,
     "TdmZ.TL_SF_Wechsel", 0},
    {"Foerdermassnahmen", "ppSchuelerFoerderempfehlungen", "TdmZ", "dsSchuelerFE", 0, nullptr, 0},
    {"Schueler_BW_Daten", "ppSchuelerBWDaten", nullptr, nullptr, 0, nullptr, Hidden},
    {"SchuelerFehlstunden", "ppSchuelerFehlstunden", nullptr, nullptr, 0, nullptr, Hidden},
    {"SchuelerKarriereplan", "ppSchuelerKarriereplan", nullptr, nullptr, 0, nullptr, Hidden},
    {"FehlzeitenUebersicht", "ppFehlStundenUebersicht", "TdmReports", "dSFehlzeitenUebersicht", 0, nullptr,
     0},
    {"BKAbschlussFaecher_BB", "plBKAbschlussFaecher_BB", "TdmReports", "dsSchuelerBKFaecher_BB", 3, nullptr,
     0},
    {"BKAbschlussFaecher_BUE", "plBKAbschlussFaecher_BUE", "TdmReports", "dsSchuelerBKFaecher_BUE", 3,
     nullptr, 0},
    {"BKAbschlussFaecher_DIFF", "plBKAbschlussFaecher_DIFF", "TdmReports", "dsSchuelerBKFaecher_DIFF", 3,
     nullptr, 0},
    {"SchuelerFehlzeiten", "ppSchuelerFehlzeiten", "TdmReports", "dsSchuelerFehlzeiten", 2, nullptr, 0},
    {"Schueler_BW_Schullaufbahn", "ppSchuelerBWSchullaufbahn", nullptr, nullptr, 0, nullptr, Hidden},
    {"LehrerAlleAbschnittsDaten", "ppLehrerAbschnittsdaten", "TdmReports", "dsLehrerAbschnitte", 8, nullptr,
     0},
    {"LehrerAktuelleAbschnittsDaten", "ppLehrerAktuelleAbschnittsDaten", "TdmReports",
     "dsLehrerAktuelleAbschnittsDaten", 0, "TdmReports.LehrerAktuelleAbschnittsdatenWechsel", 0},
    {"SchuelerFoerdermassnahmen", "plLA_FM", "TdmZ", "dsLA_FM", 2, nullptr, 0},
    {"FehlStundenHitliste", "ppFehlStundenHitliste", nullptr, nullptr, 0, nullptr, Hidden},
    {"SchuelerAnmeldungen", "ppSchuelerAnmeldungen", nullptr, nullptr, 3, nullptr, Hidden},
    {"SchuelerKAoADaten", "ppSchuelerKAoADaten", "TdmReports", "dsSchuelerKAoADaten", 3, nullptr, 0},
    {"SchuelerAnkreuzKompetenzen_ASV", "plAKF_ASV", "TdmZ", "dsAKF_ASV", 2, nullptr, 0},
    {"SchuelerAnkreuzKompetenzen_SONST", "plAKF_SONST", "TdmZ", "dsAKF_SONST", 2, nullptr, 0},
    {"SchuelerAnkreuzKompetenzen_zu_Fach", "plAKF_Faecher", "TdmZ", "dsAKF_Faecher", 2, nullptr, 0},
    {"AnkreuzKompetenzen_Einstellungen", "plAKF_Einstellungen", "TdmZ", "dsAKF_Einstellungen", 0, nullptr, 0},
    {"SchuelerJahresuebersicht", "ppSchuelerJahresuebersicht", "TdmZ", "dsSchuelerJahresuebersicht", 3,
     "TdmZ.SchuelerJahresuebersichtWechsel", 0},
    {"SchuelerJahresuebersichtTeilleistungen", "ppSchuelerJahresuebersicht_TL", "TdmZ",
     "dsSchuelerJahresuebersicht_TL", 21, nullptr, 0},
    {"SchuelerDSGVOEinwilligung", "ppSchuelerDatenschutz", "TdmReports", "dsSchuelerDatenschutz", 3, nullptr,
     0},
    {"BemPrimar", "plASVPrimarStufe2", "TdmReports", "dsSchuelerLeistungsBem", 2, nullptr, FixedFields},
    {"SchuelerZP10", "ppSchuelerZP10", "TdmReports", "dsSchuelerZP10", 3, nullptr, 0},
    {"SchuelerLernplattform", "plSchuelerLernplattform", "TdmReports", "dsSchuelerLernplattform", 3, nullptr,
     0},
    {"LehrerLernplattform", "plLehrerLernplattform", "TdmReports", "dsLehrerLernplattform", 6, nullptr, 0},
    {"Schueler_Test", "ppSchuelerTest", "TdmReports", "dsSchueler", 0, nullptr, FixedFields},
    {"SchuelerZertifikate", "plSchuelerZertifikate", "TdmReports", "dsSchuelerZertifikate", 2, nullptr, 0},
};

// After-open handlers: the choice dialogs. Klassen runs the promotion change when the choice is
// confirmed; Personengruppen stops the opening when it is not; the grade-level answer is not used.
const struct
{
    // Must match the user name in PipelineTable exactly, since the constructor compares with
    // regard to case.
    const char *userName;
    // The name under which SetOpenHandler registers the dialog; without a registration the
    // pipeline opens unasked.
    const char *handler;
    // Names a move handler, not an open handler. It is called with the pipeline once the choice
    // has been confirmed.
    const char *onConfirm;
    // Decides what a refused choice does: true cancels the opening, false opens the pipeline all
    // the same.
    bool abortOnCancel;
} OpenHandlerTable[] = {
    {"Klassen", "Klassenwahl", "TdmReports.VersetzungWechsel", false},
    {"Jahrgaenge", "Jahrgangswahl", nullptr, false},
    {"Personengruppen", "Personengruppenwahl", nullptr, true},
};

// The position is the tag used in PipelineTable, so new names belong at the end; one inserted in
// the middle would give every later tag another master. "Klassen" stands at both 6 and 9, and the
// two positions have to stay separate entries.
const char *const MasterNames[] = {
    "",
    "",
    "Lernabschnitte",
    "Schueler",
    "SchuelerAdressen",
    "Kurse",
    "Klassen",
    "Jahrgaenge",
    "Lehrer",
    "Klassen",
    "AllgemeineAdressen",
    "LehrerAktuellerAbschnitt",
    "Abteilungen",
    "Wiederholer",
    "Schueler_mngA",
    "LehrerLehramt",
    "Schuelerlaufbahn",
    "SchuelerLeistungen",
    "Betriebe_zur_SchuelerAuswahl",
    "Teilleistungen_SchuelerFaecher",
    "Personengruppen",
    "SchuelerJahresuebersicht",
    "dynSchuelerLernabschnitte",
};

// Fields of the environment pipeline: name, type, length.
const struct
{
    // UmgebungsWert has to answer this name, otherwise the field prints empty.
    const char *name;
    // Type and length only describe the field in the catalogue; the value itself comes from
    // UmgebungsWert with whatever type it has there.
    const char *type;
    int size;
} EnvironmentFields[] = {
    {"AdminDir", "String", 255},
    {"PrivateDir", "String", 255},
    {"HomeDir", "String", 255},
    {"Login_Name", "String", 255},
    {"Standardtexte", "String", 255},
    {"RepOrtDir", "String", 255},
    {"StandardDir", "String", 255},
    {"TessilVersion", "String", 32},
    {"ExplorerVersion", "String", 32},
    {"ReleaseDatum", "String", 32},
    {"User_Name", "String", 10},
    {"Schuljahr", "String", 10},
    {"Abschnitt", "String", 10},
    {"TagesDatum", "String", 10},
    {"Aktuelle_indivIDuelle_Liste", "String", 10},
    {"FehlzeitenDatum", "Date", 10},
    {"InDokVerwaltung", "Boolean", 10},
};

// The environment never runs out of records.
constexpr int EnvironmentRecords = 99999999;

// Memo fields of the certificate remarks, for the pipelines that print only these.
const struct
{
    // The field name as the pipeline and the data set know it.
    const char *name;
    // Shown only by "ASVPrimarstufe"; the other pipelines with fixed fields display the plain
    // field name.
    const char *display;
} RemarkFields[] = {
    {"ASV", "Arbeits- und Sozialverhalten"},
    {"LELS", "Lernentwicklung und Leistungsstand"},
    {"ESF", "Übergangsempfehlung"},
    {"BemerkungFSP", "Bemerkung Förderschwerpunkt"},
    {"BemerkungVersetzung", "Bemerkung Versetzung"},
    {"AUE", "Außerunterrichtliches Engagement"},
};

// Type names as the field catalogue lists them. The switch has no default, so that a compiler
// which warns about enums can point to a type added later.
QString typeName(db::FieldType t)
{
    switch (t) {
    case db::FieldType::Unknown:
        break;
    case db::FieldType::Boolean:
        return QStringLiteral("Boolean");
    case db::FieldType::SmallInt:
        return QStringLiteral("Smallint");
    case db::FieldType::Integer:
        return QStringLiteral("Integer");
    case db::FieldType::LargeInt:
        return QStringLiteral("Largeint");
    case db::FieldType::AutoInc:
        return QStringLiteral("AutoInc");
    case db::FieldType::Float:
        return QStringLiteral("Float");
    case db::FieldType::Date:
        return QStringLiteral("Date");
    case db::FieldType::Time:
        return QStringLiteral("Time");
    case db::FieldType::DateTime:
        return QStringLiteral("DateTime");
    case db::FieldType::String:
        return QStringLiteral("WideString");
    case db::FieldType::WideMemo:
        return QStringLiteral("WideMemo");
    case db::FieldType::Blob:
        return QStringLiteral("Blob");
    }
    return QStringLiteral("Unknown");
}

// Bytes a value of the field takes; texts as UTF-16 with their end mark.
int dataSize(const db::Field &f)
{
    // A text field of size 10 takes (10 + 1) * 2 = 22 bytes. Memos and blobs have no fixed length
    // and give 0; CreatePipelineList uses the field's own size for memos instead.
    switch (f.dataType()) {
    case db::FieldType::Boolean:
    case db::FieldType::SmallInt:
        return 2;
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
    case db::FieldType::Date:
    case db::FieldType::Time:
        return 4;
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
    case db::FieldType::DateTime:
        return 8;
    case db::FieldType::String:
        return (f.size() + 1) * 2;
    case db::FieldType::WideMemo:
    case db::FieldType::Blob:
    case db::FieldType::Unknown:
        break;
    }
    return 0;
}

// Calculated and lookup fields are marked as such, everything else is listed as data.
QString kindName(db::FieldKind k)
{
    switch (k) {
    case db::FieldKind::Calculated:
        return QStringLiteral("Berechnet");
    case db::FieldKind::Lookup:
        return QStringLiteral("Lookup");
    case db::FieldKind::Data:
        break;
    }
    return QStringLiteral("Daten");
}

} // namespace

// Everything belonging to one pipeline. Entries are held by pointer in m_entries, because each
// DbPipeline keeps the address of its entry and that address has to survive the growth of the
// list.
struct TdmPipelines::Entry
{
    // Points into PipelineTable or to ownRow and is set before the pipeline is built.
    const PipelineRow *row = nullptr;
    QString userName;
    QPointer<db::DataSource> source; // null: not built yet (or none, for the environment), or gone
    std::unique_ptr<report::Pipeline> pipeline;
    // Not owned. While it is set, AllPipelines and PipelineByName hand it out instead of the
    // entry's own pipeline.
    report::Pipeline *standIn = nullptr;
    // Runs parallel to the fixed fields. Empty means that FieldDisplayName returns the field name
    // itself.
    QStringList displayNames; // of the fixed fields, in their order
    // Both are names of registered functions; an empty name means there is nothing to call.
    QString openHandler, onConfirm;
    bool abortOnCancel = false;
    // A pipeline added at run time has a row of its own.
    std::unique_ptr<PipelineRow> ownRow;
    // The storage behind the pointers in ownRow. The arrays must stay unchanged once the row has
    // been filled.
    QByteArray ownComponent, ownModule, ownSource;

    bool isEnvironment() const { return row->flags & Environment; }
    // Gives "TdmReports.dsKurse" for the courses and an empty text for a row without a module.
    QString sourceName() const
    {
        return row->module
                   ? QString::fromLatin1(row->module) + QLatin1Char('.') + QString::fromLatin1(row->source)
                   : QString();
    }
};

// A database pipeline: reads the data set that its data source holds when it opens, so that
// tables bound later (the certificate subject groups) are found.
class TdmPipelines::DbPipeline : public report::Pipeline
{
public:
    // Reads user name and row of the entry, so both have to be set before the pipeline is created.
    DbPipeline(TdmPipelines *owner, Entry *entry)
        : Pipeline(entry->userName, QString::fromLatin1(entry->row->component)), m_owner(owner),
          m_entry(entry)
    {
    }

    // Looked up anew at each use. A missing or destroyed data source and one without a data set
    // both give null, and the methods below treat that as "no records".
    db::Dataset *dataset() const { return m_entry->source ? m_entry->source->dataset() : nullptr; }
    // Lets runOpenHandler mark the opening as cancelled, which differs from a failure with an
    // error text.
    void cancelOpening() { setOpenCancelled(); }

protected:
    QStringList sourceFields() const override
    {
        const db::Dataset *ds = dataset();
        return ds ? ds->fieldNames() : QStringList();
    }
    bool sourceFieldNamed(const QString &field, QString &name) const override
    {
        return report::datasetFieldNamed(dataset(), field, name);
    }
    // Opens in stages: find the data set, open it if it is closed and may be opened, then let the
    // user choose. The choice handler runs only when the data set is active, and its answer
    // becomes the result of the opening.
    bool sourceOpen(bool openSource) override
    {
        db::Dataset *ds = dataset();
        if (!ds) {
            // The message tells two cases apart: a row that names no source at all, and a named
            // source that could not be found or holds no data set.
            const QString source = m_entry->sourceName();
            setOpenError(source.isEmpty()
                             ? QStringLiteral("Sie hat in dieser Programmversion noch keine Datenquelle.")
                             : QStringLiteral("Die Datenquelle %1 steht in dieser Programmversion "
                                              "noch nicht zur Verfügung.")
                                   .arg(source));
            return false;
        }
        // A server-fed table without fields (a definition without attributes) has no records.
        if (m_entry->ownRow && !ds->isActive() && ds->fieldCount() == 0)
            return true;
        // A data set that is already active is used as it stands. When opening is not allowed, a
        // closed one makes the next check return false without an error text.
        if (!ds->isActive() && openSource && !ds->open()) {
            setOpenError(ds->lastError());
            return false;
        }
        if (!ds->isActive())
            return false;
        // The detached flag suppresses the dialog while OpenPipelines or CreatePipelineList runs;
        // the data set is then used unrestricted.
        if (!m_entry->openHandler.isEmpty() && !m_owner->m_openHandlersDetached)
            return m_owner->runOpenHandler(*m_entry, *this);
        return true;
    }
    void sourceClose(bool closeSource) override
    {
        // The data set stays open when closeSource is false, so that others can go on reading its
        // rows.
        if (db::Dataset *ds = dataset(); ds && closeSource)
            ds->close();
    }
    bool sourceFirst() override
    {
        db::Dataset *ds = dataset();
        // The comma expression moves to the first record and yields true, also for an empty data
        // set; whether a record is there is answered by sourceEof.
        return ds && ds->isActive() && (ds->first(), true);
    }
    bool sourceNext() override
    {
        db::Dataset *ds = dataset();
        return ds && ds->isActive() && (ds->next(), true);
    }
    bool sourceEof() const override
    {
        const db::Dataset *ds = dataset();
        // Missing, closed and empty data sets count as finished, so a loop over the records ends
        // at once instead of reading a value that is not there.
        return !ds || !ds->isActive() || ds->isEmpty() || ds->eof();
    }
    int sourceRecordCount() const override
    {
        const db::Dataset *ds = dataset();
        // -1 says that the number is not known because nothing is open, as distinct from 0 for an
        // open but empty data set.
        return ds && ds->isActive() ? ds->recordCount() : -1;
    }
    QVariant sourceValue(const QString &field) const override
    {
        const db::Dataset *ds = dataset();
        // An unknown field gives an invalid value rather than an error.
        const db::Field *f = ds ? ds->findField(field) : nullptr;
        return f ? f->value() : QVariant();
    }

private:
    TdmPipelines *m_owner;
    Entry *m_entry;
};

// A tag outside the table gives an empty name, the same as "no master". PipelineAnfuegen accepts
// tags from its caller, so they need not lie inside it.
QString TdmPipelines::MasterName(int tag)
{
    if (tag < 0 || tag >= int(std::size(MasterNames)))
        return QString();
    return QString::fromLatin1(MasterNames[tag]);
}

// Fills the environment defaults, then builds the entries in table order and finally lets the
// registered set-up functions add their handlers. Without a data module the pipelines exist but
// have no sources, and no set-up runs.
TdmPipelines::TdmPipelines(TdmReports *dm, QObject *parent) : QObject(parent), m_dm(dm)
{
    FUmgebung.AdminDir = util::GetExeDir();
    FUmgebung.HomeDir = util::GetExeDir();
    FUmgebung.TessilVersion = util::GetExeVersionString();
    for (const PipelineRow &row : PipelineTable) {
        auto e = std::make_unique<Entry>();
        // The table is static, so this pointer stays valid for the whole run of the program.
        e->row = &row;
        e->userName = QString::fromUtf8(row.userName);
        if (row.flags & Environment) {
            QStringList names;
            for (const auto &f : EnvironmentFields)
                names << QString::fromLatin1(f.name);
            // The environment has no data set: its record count is a constant and its values come
            // from UmgebungsWert, asked anew for each field. The callback keeps this object's
            // address, and the object owns the pipeline.
            e->pipeline = std::make_unique<report::CallbackPipeline>(
                e->userName, QString::fromLatin1(row.component), names, [] { return EnvironmentRecords; },
                [this](int, const QString &field) { return UmgebungsWert(field); });
        } else {
            // Sources are found by module and name. Those of "TdmZ" need ZusatzDaten to exist
            // already when the pipelines are built. A source that is not found leaves the pipeline
            // in place, and opening it then reports the missing name.
            if (m_dm && row.module && QLatin1String(row.module) == QLatin1String("TdmReports"))
                e->source = m_dm->DataSourceByName(QString::fromLatin1(row.source));
            else if (m_dm && m_dm->ZusatzDaten && row.module && QLatin1String(row.module) == QLatin1String("TdmZ"))
                e->source = m_dm->ZusatzDaten->DatenquelleNachName(QString::fromLatin1(row.source));
            // The entry is complete up to here; the constructor of DbPipeline reads its row and
            // user name.
            e->pipeline = std::make_unique<DbPipeline>(this, e.get());
        }
        report::Pipeline &p = *e->pipeline;
        // Hidden pipelines can still be found by name; visible only keeps them out of the
        // catalogue built here.
        p.visible = !(row.flags & Hidden);
        p.tag = QString::number(row.tag);
        if (!(row.flags & Environment)) {
            // Whatever a single pipeline carries: every database pipeline opens and closes its
            // data set and prints its bands also without records.
            p.skipWhenNoRecords = false;
            p.openDataSource = true;
            p.closeDataSource = true;
        }
        // Restricts the pipeline to the certificate remarks. Names and display names are appended
        // together, because FieldDisplayName pairs them by position; "ASVSek_I" therefore leaves
        // out "ESF" in both lists at once.
        if (row.flags & FixedFields) {
            QStringList names;
            const bool primar = e->userName == QLatin1String("ASVPrimarstufe");
            const bool sek1 = e->userName == QLatin1String("ASVSek_I");
            for (const auto &f : RemarkFields) {
                if (sek1 && QLatin1String(f.name) == QLatin1String("ESF"))
                    continue;
                names << QString::fromLatin1(f.name);
                e->displayNames << (primar ? QString::fromUtf8(f.display) : QString::fromLatin1(f.name));
            }
            // The test pipeline prints the student query's fields as they come.
            if (e->userName != QLatin1String("Schueler_Test"))
                p.setFixedFields(names);
            else
                e->displayNames.clear();
        }
        if (row.onMove) {
            // Only the handler's name is stored in the event. The function is looked up when the
            // record moves, so a handler set later takes effect and a removed one is simply not
            // called.
            const QString handler = QString::fromLatin1(row.onMove);
            p.onRecordPositionChange = [this, handler](report::Pipeline &moved) {
                const auto it = m_moveHandlers.find(handler.toLower());
                if (it != m_moveHandlers.end() && it->second)
                    it->second(moved);
            };
        }
        // Copies the choice settings into the entry, where sourceOpen and runOpenHandler read
        // them. Pipelines that the table does not name keep an empty handler name and open without
        // a question.
        for (const auto &oh : OpenHandlerTable) {
            if (e->userName == QLatin1String(oh.userName)) {
                e->openHandler = QString::fromLatin1(oh.handler);
                e->onConfirm = oh.onConfirm ? QString::fromLatin1(oh.onConfirm) : QString();
                e->abortOnCancel = oh.abortOnCancel;
            }
        }
        // Closing the courses switches the module's MitLernAbschnitten flag off again, so that it
        // does not carry over into the next use.
        if (e->userName == QLatin1String("Kurse")) {
            p.onAfterClose = [this](report::Pipeline &) {
                if (m_dm)
                    m_dm->SetMitLernAbschnitten(false);
            };
        }
        // Moving the pointer leaves entry and pipeline at their addresses, so the entry pointer
        // held by DbPipeline stays good.
        m_entries.push_back(std::move(e));
    }
    if (m_dm) {
        // Runs after the loop, since the set-up functions receive this object and can look up
        // pipelines by name, which needs the complete list. Handlers are registered here first and
        // by the set-ups second, in the order of their registration.
        reports::ZeugnisdatenAHandlerAnmelden(*this, *m_dm);
        for (Einrichtung setUp : einrichtungen())
            setUp(*this, *m_dm);
    }
}

// Null and repeated registrations are ignored, so a set-up runs once per module. Pipeline modules
// created before the call do not get it.
void TdmPipelines::EinrichtungAnmelden(Einrichtung setUp)
{
    if (setUp && !einrichtungen().contains(setUp))
        einrichtungen().append(setUp);
}

// Closes the pipelines while the entries, and with them the virtual source methods, are still
// intact. In the base class destructor the calls would no longer reach DbPipeline and the data
// sets would not be closed.
TdmPipelines::~TdmPipelines()
{
    for (auto &e : m_entries)
        e->pipeline->close();
}

// Asks the user and translates the answer into "go on opening" or not. A confirmed choice runs the
// follow-up handler, for "Klassen" the promotion change. A refused choice stops only pipelines
// with abortOnCancel: "Personengruppen" is cancelled, while "Klassen" and "Jahrgaenge" open
// anyway.
bool TdmPipelines::runOpenHandler(Entry &e, report::Pipeline &p)
{
    const auto it = m_openHandlers.find(e.openHandler.toLower());
    // No handler registered counts as consent, which lets the pipelines work without dialogs.
    if (it == m_openHandlers.end() || !it->second)
        return true;
    const bool confirmed = it->second(p);
    // The cast relies on the call coming from DbPipeline::sourceOpen, which passes itself. The
    // cancel mark is set before false is returned, so that the opening ends as cancelled.
    if (!confirmed && e.abortOnCancel)
        static_cast<DbPipeline &>(p).cancelOpening();
    if (confirmed && !e.onConfirm.isEmpty()) {
        const auto c = m_moveHandlers.find(e.onConfirm.toLower());
        if (c != m_moveHandlers.end() && c->second)
            c->second(p);
    }
    return confirmed || !e.abortOnCancel;
}

QList<report::Pipeline *> TdmPipelines::AllPipelines() const
{
    QList<report::Pipeline *> out;
    for (const auto &e : m_entries)
        out.append(e->standIn ? e->standIn : e->pipeline.get());
    return out;
}

bool TdmPipelines::SetStandIn(const QString &userName, report::Pipeline *standIn)
{
    for (const auto &e : m_entries) {
        if (e->userName.compare(userName, Qt::CaseInsensitive) == 0) {
            e->standIn = standIn;
            return true;
        }
    }
    return false;
}

report::Pipeline *TdmPipelines::PipelineByName(const QString &userName) const
{
    for (const auto &e : m_entries) {
        if (e->userName.compare(userName, Qt::CaseInsensitive) == 0)
            return e->standIn ? e->standIn : e->pipeline.get();
    }
    return nullptr;
}

report::Pipeline *TdmPipelines::PipelineByComponent(const QString &component) const
{
    for (const auto &e : m_entries) {
        if (QString::fromLatin1(e->row->component).compare(component, Qt::CaseInsensitive) == 0)
            return e->pipeline.get();
    }
    return nullptr;
}

TdmPipelines::Entry *TdmPipelines::entryOf(const report::Pipeline *pipeline) const
{
    for (const auto &e : m_entries) {
        if (e->pipeline.get() == pipeline || (pipeline && e->standIn == pipeline))
            return e.get();
    }
    return nullptr;
}

db::Dataset *TdmPipelines::DatasetOf(const report::Pipeline *pipeline) const
{
    const Entry *e = entryOf(pipeline);
    if (e && e->standIn == pipeline) {
        const auto *standIn = dynamic_cast<const report::DatasetPipeline *>(pipeline);
        return standIn ? standIn->dataset() : nullptr;
    }
    return e && e->source ? e->source->dataset() : nullptr;
}

QString TdmPipelines::DataSourceName(const report::Pipeline *pipeline) const
{
    const Entry *e = entryOf(pipeline);
    return e ? e->sourceName() : QString();
}

// -1 marks a pipeline that does not belong to this module; 0 is a valid tag meaning "no master".
int TdmPipelines::Tag(const report::Pipeline *pipeline) const
{
    const Entry *e = entryOf(pipeline);
    return e ? e->row->tag : -1;
}

// For "ASVPrimarstufe" the field "ESF" becomes "Übergangsempfehlung", while for "ASVSek_I" a name
// comes back as it is listed. Fields not found and pipelines without display names return the text
// that was passed in. The second bound on the index guards against lists of different length.
QString TdmPipelines::FieldDisplayName(const report::Pipeline *pipeline, const QString &field) const
{
    const Entry *e = entryOf(pipeline);
    if (e && !e->displayNames.isEmpty()) {
        const QStringList &names = e->pipeline->fixedFields();
        for (int i = 0; i < names.size() && i < e->displayNames.size(); ++i) {
            if (names[i].compare(field, Qt::CaseInsensitive) == 0)
                return e->displayNames[i];
        }
    }
    return field;
}

// Names are stored in lower case, matching the lookups, so spelling differences do not matter. An
// empty function removes the handler, and a second registration replaces the first.
void TdmPipelines::SetMoveHandler(const QString &name, MoveHandler handler)
{
    if (handler)
        m_moveHandlers[name.toLower()] = std::move(handler);
    else
        m_moveHandlers.erase(name.toLower());
}

// Same rules as for the move handlers, but in a map of its own, so the same name may exist in
// both.
void TdmPipelines::SetOpenHandler(const QString &name, OpenHandler handler)
{
    if (handler)
        m_openHandlers[name.toLower()] = std::move(handler);
    else
        m_openHandlers.erase(name.toLower());
}

// Lists the names from the fixed table, each one once although pipelines share them. They are the
// names the table expects, whether or not a function is registered; pipelines added at run time do
// not contribute.
QStringList TdmPipelines::MoveHandlerNames() const
{
    QStringList out;
    for (const PipelineRow &row : PipelineTable) {
        if (row.onMove && !out.contains(QLatin1String(row.onMove)))
            out << QString::fromLatin1(row.onMove);
    }
    return out;
}

// Adds a pipeline for a source known only at run time. Returns null if the user name is already
// taken, without regard to case. The new pipeline belongs to this object; the source is not owned
// and may disappear, since the entry watches it with a QPointer.
report::Pipeline *TdmPipelines::PipelineAnfuegen(const QString &userName, const QString &component,
                                                 db::DataSource *source, const QString &module,
                                                 const QString &sourceName, int tag,
                                                 const QString &moveHandler)
{
    if (PipelineByName(userName))
        return nullptr;
    auto e = std::make_unique<Entry>();
    // The byte arrays are filled before the row, because the row stores pointers into them. Both
    // live in the same entry and so end together.
    e->ownComponent = component.toLatin1();
    e->ownModule = module.toLatin1();
    e->ownSource = sourceName.toLatin1();
    // The row carries no user name; e->userName holds it, so code must not read row->userName for
    // such an entry. A set ownRow also tells sourceOpen that a table without fields is acceptable
    // here.
    e->ownRow = std::make_unique<PipelineRow>(PipelineRow{nullptr, e->ownComponent.constData(),
                                                          e->ownModule.constData(), e->ownSource.constData(),
                                                          tag, nullptr, 0});
    e->row = e->ownRow.get();
    e->userName = userName;
    e->source = source;
    e->pipeline = std::make_unique<DbPipeline>(this, e.get());
    report::Pipeline &p = *e->pipeline;
    p.tag = QString::number(tag);
    // Differs from the pipelines of the fixed table, which print their bands also without records.
    p.skipWhenNoRecords = true;
    p.openDataSource = true;
    p.closeDataSource = false; // the rows of the run stay for the next master
    if (!moveHandler.isEmpty()) {
        // As in the constructor, the name is resolved at each record move, so the function may be
        // registered after the pipeline has been added.
        p.onRecordPositionChange = [this, handler = moveHandler](report::Pipeline &moved) {
            const auto it = m_moveHandlers.find(handler.toLower());
            if (it != m_moveHandlers.end() && it->second)
                it->second(moved);
        };
    }
    m_entries.push_back(std::move(e));
    // The cached lists no longer match the entries. Emptying them makes the next
    // CreatePipelineList collect everything again, the new pipeline included.
    m_registry.clear();
    FPipelines.clear();
    FFields.clear();
    return &p;
}

// Opens the pipelines that can be masters of a run without asking the user. The results of open
// are not looked at, so one that fails does not keep the others from opening.
void TdmPipelines::OpenPipelines()
{
    // The previous value is restored at the end rather than false, so that the call can also be
    // made while the handlers are already detached.
    const bool was = m_openHandlersDetached;
    m_openHandlersDetached = true;
    for (const char *name : {"Kurse", "Jahrgaenge", "Klassen", "Personengruppen"}) {
        if (report::Pipeline *p = PipelineByName(QString::fromLatin1(name)))
            p->open();
    }
    m_openHandlersDetached = was;
}

// Fills FPipelines and FFields once and returns at once while they are filled; PipelineAnfuegen
// empties them to force a new run. For each visible pipeline it needs the data set's fields, which
// may mean opening a query for a moment.
void TdmPipelines::CreatePipelineList()
{
    if (!FPipelines.isEmpty())
        return;
    if (m_registry.isEmpty())
        m_registry = AllPipelines();
    // No choice dialog while the fields are read.
    const bool was = m_openHandlersDetached;
    m_openHandlersDetached = true;
    // PipeInfoAktiv tells the data module that only field information is being gathered. It is set
    // before the first query is opened and gets its former value back afterwards.
    const bool infoWar = m_dm && m_dm->PipeInfoAktiv;
    if (m_dm)
        m_dm->PipeInfoAktiv = true;
    int pipeId = 0;
    int fieldId = 0;
    for (report::Pipeline *p : std::as_const(m_registry)) {
        const Entry *e = entryOf(p);
        const bool standIn = e && e->standIn == p;
        if (!e || !p->visible || e->row->tag < 0 || (!e->isEnvironment() && !e->source && !standIn))
            continue;
        TPipelineNode node;
        // IDs are given in registry order before the sorting below. The field rows refer to them,
        // so the sorting can move pipelines without breaking the link.
        node.ID = ++pipeId;
        node.Name = p->userName();
        node.Master = MasterName(e->row->tag);
        if (e->isEnvironment()) {
            node.FieldCount = int(std::size(EnvironmentFields));
            FPipelines.append(node);
            for (const auto &f : EnvironmentFields)
                FFields.append({++fieldId, node.ID, QString::fromLatin1(f.name), QString::fromLatin1(f.type),
                                f.size, QStringLiteral("Daten")});
            continue;
        }
        db::Dataset *ds = standIn ? DatasetOf(p) : e->source->dataset();
        // Remembers who opened the query: one that was open before may be in use and must not be
        // closed at the end of this step.
        bool openedHere = false;
        if (ds && !ds->isActive() && dynamic_cast<db::Query *>(ds)) {
            // The fields of a query come with its result; the design statement needs no master.
            // Memory tables have their fields (or not yet) without opening.
            if (ds->open()) {
                openedHere = true;
            } else {
                // A failing query is reported but does not end the collection; the pipeline is
                // still listed with the fields it can name.
                util::MessageDialog(
                    QStringLiteral("DB-Pipeline prüfen (%1): %2").arg(p->userName(), ds->lastError()),
                    util::mtError, util::mbOK);
            }
        }
        // Asked only after the opening, because a closed query may not have its fields yet. For
        // pipelines with fixed fields this is the restricted list.
        const QStringList names = p->fields();
        node.FieldCount = int(names.size());
        FPipelines.append(node);
        for (const QString &name : names) {
            const db::Field *f = ds ? ds->findField(name) : nullptr;
            if (!f) {
                // A stand-in's own text fields.
                if (standIn)
                    FFields.append({++fieldId, node.ID, name, QStringLiteral("WideString"), 0,
                                    QStringLiteral("Berechnet")});
                // Other names without a field in the data set are skipped here, although
                // FieldCount has already counted them.
                continue;
            }
            // dataSize gives 0 for memos, so the size stored in the field is listed for them.
            const bool memo = f->dataType() == db::FieldType::WideMemo;
            FFields.append({++fieldId, node.ID, f->fieldName(), typeName(f->dataType()),
                            memo ? f->size() : dataSize(*f), kindName(f->kind())});
        }
        if (openedHere)
            ds->close();
    }
    if (m_dm)
        m_dm->PipeInfoAktiv = infoWar;
    m_openHandlersDetached = was;
    // Sorted by master and then by name, following the language's collation, so umlauts fall where
    // a reader expects them. Pipelines without a master come first, their master name being empty.
    std::stable_sort(FPipelines.begin(), FPipelines.end(),
                     [](const TPipelineNode &a, const TPipelineNode &b) {
                         if (const int c = a.Master.localeAwareCompare(b.Master); c != 0)
                             return c < 0;
                         return a.Name.localeAwareCompare(b.Name) < 0;
                     });
    // Grouped by pipeline ID and sorted by name within a pipeline. The groups follow the IDs, not
    // the new order of FPipelines, so the fields of a pipeline have to be found through PipeID.
    std::stable_sort(FFields.begin(), FFields.end(), [](const TFieldNode &a, const TFieldNode &b) {
        if (a.PipeID != b.PipeID)
            return a.PipeID < b.PipeID;
        return a.FieldName.localeAwareCompare(b.FieldName) < 0;
    });
}

// Answers one field of the environment pipeline without regard to case. Most values come from
// FUmgebung; an empty entry falls back to the signed-in user, the settings or the installation
// where such a source exists.
QVariant TdmPipelines::UmgebungsWert(const QString &field) const
{
    const QString name = field.toUpper();
    if (name == QLatin1String("ADMINDIR"))
        return FUmgebung.AdminDir;
    // Resolved at the time of the question, unlike AdminDir and HomeDir, which the constructor has
    // already set.
    if (name == QLatin1String("PRIVATEDIR"))
        return FUmgebung.PrivateDir.isEmpty() ? util::GetPrivateDir() : FUmgebung.PrivateDir;
    if (name == QLatin1String("STANDARDTEXTE"))
        return FUmgebung.Standardtexte;
    if (name == QLatin1String("HOMEDIR"))
        return FUmgebung.HomeDir;
    // What the program does not set comes from the signed-in user and the settings.
    if (name == QLatin1String("LOGIN_NAME"))
        return !FUmgebung.LoginName.isEmpty() ? FUmgebung.LoginName
               : MtnUser                      ? MtnUser->Loginname()
                                              : QString();
    // The user's display name, as distinct from the login name above. Before a sign-in MtnUser is
    // null, and the result is an empty text.
    if (name == QLatin1String("USER_NAME"))
        return !FUmgebung.UserName.isEmpty() ? FUmgebung.UserName
               : MtnUser                     ? MtnUser->AnzeigeName()
                                             : QString();
    // The settings may not be loaded yet, which is why the pointer is tested before the fallback
    // is used.
    if (name == QLatin1String("REPORTDIR"))
        return !FUmgebung.RepOrtDir.isEmpty() ? FUmgebung.RepOrtDir
               : TessilSettings               ? TessilSettings->ReportDir()
                                              : QString();
    if (name == QLatin1String("STANDARDDIR"))
        return !FUmgebung.StandardDir.isEmpty() ? FUmgebung.StandardDir
               : TessilSettings                 ? TessilSettings->StandardReportDir()
                                                : QString();
    if (name == QLatin1String("TESSILVERSION"))
        return FUmgebung.TessilVersion;
    // Without a data module the school year, like the term below, is 0 rather than empty.
    if (name == QLatin1String("SCHULJAHR"))
        return m_dm ? m_dm->AktuellesSchuljahr() : 0;
    if (name == QLatin1String("ABSCHNITT"))
        return m_dm ? m_dm->AktuellerAbschnitt() : 0;
    if (name == QLatin1String("TAGESDATUM"))
        return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // Both branches are wrapped in QVariant so that the value keeps its date type; without a
    // module it is a null date and not an empty text.
    if (name == QLatin1String("FEHLZEITENDATUM"))
        return m_dm ? QVariant(m_dm->FehlzeitenDatum) : QVariant(QDate());
    if (name == QLatin1String("AKTUELLE_INDIVIDUELLE_LISTE"))
        return FUmgebung.AktuelleIndividuelleListe;
    if (name == QLatin1String("INDOKVERWALTUNG"))
        return FUmgebung.InDokVerwaltung;
    return QString(); // also ExplorerVersion and ReleaseDatum
}
