// The calculated and lookup fields of the module's queries. The table columns join them on
// the first open (TDMQuery).

#include "core/datamodule/dm1.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"

namespace {

// Only declares the field; no value is computed here. Without a type the field is a WideMemo of
// size 0, so text of differing length needs no declared limit.
void calc(db::Dataset *q, const char *name, db::FieldType type = db::FieldType::WideMemo, int size = 0)
{
    q->addField(QString::fromLatin1(name), type, size, db::FieldKind::Calculated);
}

// Each name gets the default text type. A field of another type needs its own calc() call.
void calcs(db::Dataset *q, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        calc(q, n);
}

// For the current row, the value of `key` is sought in column `sourceKey` of `source`, and
// `result` of the row found becomes the field's value. `source` is taken as a pointer now, so it
// must already have been created.
void lookup(db::Dataset *q, const char *name, const char *key, db::Dataset *source, const char *sourceKey,
            const char *result)
{
    db::Field *f =
        q->addLookupField(QString::fromLatin1(name), db::FieldType::WideMemo, 0, QString::fromLatin1(key),
                          source, QString::fromLatin1(sourceKey), QString::fromLatin1(result));
    // With the cache on, changed rows in the source do not show up by themselves;
    // LookupListenAktualisieren refreshes the lists for that source.
    f->setLookupCache(true);
}

} // namespace

// Runs after the queries are created, because their pointers are used as lookup sources, and
// before their first open. Opening adds fields only for columns that have none, so a name declared
// here stays calculated or looked up even if the result set has a column of that name.
void TDM1::createFields()
{
    // --- student list
    calcs(qrySchueler, {"NachVorname", "VorNachname"});
    calc(qrySchueler, "IstMarkiert", db::FieldType::Boolean);
    // These are all text, including codes and year groups. A postcode such as 01067 keeps its
    // leading zero, but a plain text comparison puts year "10" before "9".
    calcs(qrySchueler, {"ASDSchulgliederungText",
                        "OrgFormText",
                        "PruefOrdnungText",
                        "SchwerpunktText",
                        "ASDJahrgang",
                        "FoerderschwerpunktText",
                        "Foerderschwerpunkt2Text",
                        "TSO",
                        "StatusText",
                        "KlassenartText",
                        "FachklasseText",
                        "FachKlasseKrz",
                        "FachKlassenSchluessel",
                        "InternJahrgang",
                        "SekStufe",
                        "JGChronologisch",
                        "AEnderung",
                        "LSFachKlasse",
                        "GeschlechtText",
                        "ReligionAbk",
                        "OrtsName",
                        "PLZ",
                        "Kreis",
                        "Ortsteil",
                        "StaatAbk",
                        "Staat2Abk",
                        "SchuelerInfo",
                        "ZSStrasse",
                        "LSStrasse",
                        "Strasse",
                        "NameKlasse"});
    // Read by controls, filled by no step of the module.
    calcs(qrySchueler, {"EntlassartLang", "LSEntlassArtLang", "StrassenSchluessel", "DVEinwilligung",
                        "GU_AufnahmeMoeglich", "NachVornameKlassenleitung"});
    // The element type is deduced from the first entry, which is why only that one spells out
    // std::pair. All eight fields share the key LSSchulNr, so they describe one row of qrySchule:
    // with LSSchulNr 4711, LSort shows Ort of the row whose SchulNr is 4711.
    for (const auto &[name, result] : {std::pair{"LSSchulName", "KurzBez"},
                                       {"LSTelefon", "Telefon"},
                                       {"LSFax", "Fax"},
                                       {"LSEMail", "EMail"},
                                       {"LSSchulleiter", "Schulleiter"},
                                       {"LSPLZ", "PLZ"},
                                       {"LSort", "Ort"},
                                       {"LSSchulNrSIM", "SchulNr_SIM"}})
        lookup(qrySchueler, name, "LSSchulNr", qrySchule, "SchulNr", result);
    // Same catalogue, but keyed by SchulwechselNr, so one student can show two different schools
    // side by side.
    for (const auto &[name, result] : {std::pair{"ZSTelefon", "Telefon"},
                                       {"ZSFax", "Fax"},
                                       {"ZSEMail", "EMail"},
                                       {"ZSSchulleiter", "Schulleiter"},
                                       {"ZSPLZ", "PLZ"},
                                       {"ZSort", "Ort"},
                                       {"ZSSchulform", "SchulformBez"},
                                       {"ZSSchulName", "KurzBez"}})
        lookup(qrySchueler, name, "SchulwechselNr", qrySchule, "SchulNr", result);
    // Matched by the class abbreviation, not by an ID, so the spelling in both queries has to
    // agree.
    lookup(qrySchueler, "NotenGesperrt", "Klasse", qryKlassen, "Klasse", "NotenGesperrt");
    lookup(qrySchueler, "FachKlassenSJ", "FachklasseNSJ_ID", qryEigeneSchule_Fachklassen, "ID",
           "Bezeichnung");

    // --- student details
    calcs(qrySchuelerErzAdr, {"ErzNamen", "ErzAdresse", "OrtsName", "ErzPLZ"});
    lookup(qrySchuelerErzAdr, "ErzieherArt", "ErzieherArt_ID", qryErzieherArt, "ID", "Bezeichnung");
    calcs(qrySchueler_AllgAdr, {"AdressArt", "Name1", "Name2", "Name", "Telefon1", "Telefon2", "Fax", "EMail",
                                "Strasse", "HausNr", "PLZ", "OrtsName", "AnSchrift", "Bemerkungen",
                                "AusbildungsBetrieb", "PraktikumsBetrieb", "Branche"});
    calc(qrySchuelerAbgaenge, "LSFachKlasse");
    // The section ID, year and section are declared as integers so they compare by value;
    // JahrAbschnitt below is text.
    calc(qrySchuelerKAoADaten, "Schuljahresabschnitts_ID", db::FieldType::Integer);
    calc(qrySchuelerKAoADaten, "Jahr", db::FieldType::Integer);
    calc(qrySchuelerKAoADaten, "Abschnitt", db::FieldType::Integer);
    calcs(qrySchuelerKAoADaten, {"JahrAbschnitt", "KategorieText", "Detailangaben"});
    calcs(qrySchuelerLernplattformDaten, {"Benutzername", "Initialkennwort"});
    lookup(qrySchuelerVermerke, "VermerkArt", "VermerkArt_ID", qryVermerkArt, "ID", "Bezeichnung");
    // createFields declares no NachVorname on qryLehrer, so this lookup relies on that query's
    // result set delivering the column.
    lookup(qrySchuelerFoerdermassnahmen, "Lehrer", "Lehrer_ID", qryLehrer, "ID", "NachVorname");

    // --- school, classes, teachers, addresses
    calc(qryEigeneSchule, "Strasse");
    calc(qryTSO, "AdrMerkmalKuerzel");
    calc(qrySchulleitung, "VonBisText");
    calc(qrySchuljahresabschnitte, "SchuljahrText");
    calc(qrySchuljahresabschnitteDesc, "SchuljahrText");
    // Both class queries get the same three fields, so code handed either one can read them by the
    // same names. ASDJahrgang is a lookup here, whereas on qrySchueler it is calculated.
    for (TDMQuery *q : {qryKlassen, qryKlassenNA}) {
        lookup(q, "Schulform", "ASDSchulformNr", qryEigeneSchule_SF, "SGL", "Schulform2");
        lookup(q, "ASDJahrgang", "Jahrgang_ID", qryEigeneSchule_Jahrgaenge, "ID", "ASDJahrgang");
        calc(q, "SchuljahrText");
    }
    calcs(qryAllgemeinAdresse, {"Ortsname", "PLZ", "AdressArt", "AllgAdrAdresse", "AllgAdrName"});
    // The key is the postcode, so places sharing one cannot be told apart and get the same Kreis.
    lookup(qryAllgemeinAdresse, "Kreis", "AllgAdrPLZ", qryOrt, "PLZ", "Kreis");
    // The source table belongs to DM_REST, which must exist before this runs. Otherwise the field
    // is not declared at all, and a search for it by name finds nothing.
    if (rest::DM_REST)
        lookup(qrySchule, "SchulNr_SIM_Text", "SchulNr_SIM", rest::DM_REST->mtblASDHerkunftsSchulnummern,
               "schulnummer", "bezeichnung");
    calcs(qryEigeneSchule_Fachklassen, {"FKS_AP", "FKS_Bezeichnung", "FKS_SGL_Bezeichnung"});
    calc(qryFoerderschwerpunkt, "ASDBez");
    calc(qrySchuleMitKuerzel, "SchulnrInt", db::FieldType::Integer);
}
