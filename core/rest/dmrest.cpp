/*
 * Keeps the program's catalogues as in-memory tables and answers questions about them. The
 * constructor builds the tables from compact field lists, then the data sources and person
 * queries, and finally bindHandlers() attaches the events that derive, classify and filter rows.
 * The later methods set filters, look up keys, or fill derived tables from source tables that must
 * already be active. FEigeneSchulform, FEigeneGliederungen and FAktSchuljahr are shared state read
 * at the moment an event or filter runs, so they have to be set before rows are posted or filters
 * built.
 */
#include "core/rest/dmrest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <functional>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/resthandler.h"
#include "core/util/startmodules.h"
#include "core/util/tokens.h"

namespace rest {

TDM_REST *DM_REST = nullptr;

// Repeated calls keep the existing instance, so pointers to its tables stay valid until
// FreeDM_REST() runs.
void CreateDM_REST()
{
    if (!DM_REST)
        DM_REST = new TDM_REST();
}

// The pointer is reset after the delete so that a later CreateDM_REST() builds a new instance
// instead of keeping a dangling one.
void FreeDM_REST()
{
    delete DM_REST;
    DM_REST = nullptr;
}

TESSIL_START_MODULE("TDM_REST", CreateDM_REST, FreeDM_REST);

namespace {

using db::FieldType;

// Layout shared by the tables made through generic() in the constructor. gueltigVon and gueltigBis
// are plain integers, which lets validity() compare gueltigBis directly with FAktSchuljahr.
constexpr const char *kCommon = "bezeichner:s10;idHistorie:i;id:i;schluessel:s10;kuerzel:s10;text:s100;"
                                "gueltigVon:i;gueltigBis:i";

// Turns a text into a literal for a filter expression. The filter methods below put their
// parameters through it; FilterStrassen() is the exception, since it receives a finished
// expression.
QString quoted(const QString &text)
{
    return db::FilterExpression::quote(text);
}

// A missing field gives a null QVariant, so a following toInt() yields 0 rather than failing.
QVariant value(db::Dataset &t, const char *name)
{
    db::Field *f = t.findField(QLatin1String(name));
    return f ? f->value() : QVariant();
}

// A missing field reads as empty text, so callers cannot tell it from a field that is present but
// empty.
QString str(db::Dataset &t, const char *name)
{
    db::Field *f = t.findField(QLatin1String(name));
    return f ? f->asString() : QString();
}

// A missing field is skipped silently. This lets one handler serve tables with different layouts:
// gradeKind writes art to mtblNoten and also runs on mtblAlleNoten, whose common layout has no
// such field.
void set(db::Dataset &t, const char *name, const QVariant &v)
{
    if (db::Field *f = t.findField(QLatin1String(name)))
        f->setValue(v);
}

} // namespace

// Field lists: "name:type" separated by ";"; types i (integer), si (small integer), b (Boolean),
// sN (text of N characters), m (memo), d (date-time), cN (calculated text of N characters).
db::MemTable *TDM_REST::makeTable(const char *name, const char *fields, const char *sort)
{
    // The module is the parent and so owns the table; that is why the destructor has nothing to
    // delete.
    auto *table = new db::MemTable(this);
    table->setObjectName(QLatin1String(name));
    // Each entry is split at the colon: "text:s100" gives the name text and the type s100, and
    // mid(1) turns the type into the length 100.
    for (const QString &def : QString::fromLatin1(fields).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString fieldName = def.section(QLatin1Char(':'), 0, 0);
        const QString type = def.section(QLatin1Char(':'), 1, 1);
        // The exact types have to be tested before the prefix ones. "si" also begins with s, and
        // in the last branch it would become a text field of length 0, because "i" is not a
        // number. That last branch takes whatever no earlier test recognised as text.
        if (type == QLatin1String("i"))
            table->addField(fieldName, FieldType::Integer);
        else if (type == QLatin1String("si"))
            table->addField(fieldName, FieldType::SmallInt);
        else if (type == QLatin1String("b"))
            table->addField(fieldName, FieldType::Boolean);
        else if (type == QLatin1String("m"))
            table->addField(fieldName, FieldType::WideMemo);
        else if (type == QLatin1String("d"))
            table->addField(fieldName, FieldType::DateTime);
        else if (type.startsWith(QLatin1Char('c')))
            table->addField(fieldName, FieldType::String, type.mid(1).toInt(), db::FieldKind::Calculated);
        else
            table->addField(fieldName, FieldType::String, type.mid(1).toInt());
    }
    // A null sort leaves the table without a sort order, so rows keep the order the table gives
    // them by itself.
    if (sort)
        table->setSortOrder(QLatin1String(sort));
    m_tables << table;
    return table;
}

// The order of construction matters: the data sources need their tables, and bindHandlers()
// dereferences tables as well as capturing this, so it comes last. The queries are created without
// a connection and stay unusable until SetConnection() is called.
TDM_REST::TDM_REST(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM_REST"));
    auto generic = [this](const char *name, const char *sort = nullptr) {
        return makeTable(name, kCommon, sort);
    };
    mtblSchuelerStatus = generic("mtblSchuelerStatus", "id");
    mtblReligion = generic("mtblReligion");
    mtblASDUebergangsempfehlungJg5 = generic("mtblASDUebergangsempfehlungJg5");
    mtblASDDauerKindergartenbesuch = generic("mtblASDDauerKindergartenbesuch");
    mtblASDZulJahrgaenge = generic("mtblASDZulJahrgaenge");
    mtblBilingual = generic("mtblBilingual");
    mtblReferenzniveaus = generic("mtblReferenzniveaus", "id");
    mtblSchulformen = generic("mtblSchulformen");
    mtblFSP = generic("mtblFSP");
    mtblLehrerAbgangsgrund = generic("mtblLehrerAbgangsgrund");
    mtblLehrerZugangsgrund = generic("mtblLehrerZugangsgrund");
    mtblLehrerBeschaeftigungsart = generic("mtblLehrerBeschaeftigungsart");
    mtblLehrerEinsatzstatus = generic("mtblLehrerEinsatzstatus");
    mtblLehrerFachrichtung = generic("mtblLehrerFachrichtung");
    mtblLehrerLehrbefaehigung = generic("mtblLehrerLehrbefaehigung");
    mtblLehrerFachrAnerkennung = generic("mtblLehrerFachrAnerkennung");
    mtblLehrerLehramt = generic("mtblLehrerLehramt");
    mtblLehrerLehramtAnerkennung = generic("mtblLehrerLehramtAnerkennung");
    mtblLehrerLehrbefAnerkennung = generic("mtblLehrerLehrbefAnerkennung");
    mtblLehrerRechtsverhaeltnis = generic("mtblLehrerRechtsverhaeltnis");
    mtblLehrerAnrechnungsgrund = generic("mtblLehrerAnrechnungsgrund");
    mtblLehrerMehrleistungsart = generic("mtblLehrerMehrleistungsart");
    mtblLehrerMinderleistungsart = generic("mtblLehrerMinderleistungsart");
    mtblLeitungsfunktionen = generic("mtblLeitungsfunktionen");
    mtblKlassenart = generic("mtblKlassenart", "schluessel");
    mtblAlleNoten = generic("mtblAlleNoten", "kuerzel");
    mtblASDZulKursarten = generic("mtblASDZulKursarten", "text");
    mtblOrgForm = generic("mtblOrgForm");
    mtblKAoABerufsfeld = generic("mtblKAoABerufsfeld");

    // SF_SGL and Beschreibung2 are ordinary stored fields, not calculated ones: the beforePost
    // handler fills them, so they are fixed when the row is posted and do not follow a later
    // change of FEigeneSchulform.
    mtblASDSchulgl = makeTable(
        "mtblASDSchulgl",
        "bezeichner:s3;idHistorie:i;id:i;kuerzel:s3;schluessel:s3;istBK:b;schulformen:s100;istAuslaufend:b;"
        "istAusgelaufen:b;text:s255;bkAnlage:s1;bkTyp:s2;bkIndex:i;istVZ:b;abschluesse:s255;gueltigVon:si;"
        "gueltigBis:si;SF_SGL:s5;Beschreibung2:s100",
        "Kuerzel");
    mtblFachgruppen =
        makeTable("mtblFachgruppen",
                  "idHistorie:i;bezeichner:s25;id:i;kuerzel:s5;text:s100;gueltigVon:i;gueltigBis:i;"
                  "sortierung:i;schluessel:i;fg_farbe:i",
                  "text");
    mtblASDZulFaecher = makeTable(
        "mtblASDZulFaecher",
        "id:i;schluessel:s2;text:s75;kuerzel:s2;aufgabenfeld:i;fachgruppe:s10;istFremdsprache:b;istHKFS:b;"
        "istAusRegUFach:b;istErsatzPflichtFS:b;istKonfKoop:b;gueltigVon:i;gueltigBis:i;bezeichner:s2;"
        "idHistorie:i",
        "text");
    mtblKAoAKategorie =
        makeTable("mtblKAoAKategorie", "bezeichner:s10;idHistorie:i;id:i;schluessel:s10;kuerzel:s10;"
                                       "text:s100;gueltigVon:i;gueltigBis:i;jahrgaenge:s100");
    mtblKAoAMerkmal = makeTable("mtblKAoAMerkmal",
                                "bezeichner:s10;idHistorie:i;id:i;schluessel:s10;kuerzel:s10;text:s100;"
                                "gueltigVon:i;gueltigBis:i;kategorie:s10;optionsart:s255;bkAnlagen:s100");
    mtblKAoAZusatzmerkmal = makeTable("mtblKAoAZusatzmerkmal",
                                      "bezeichner:s10;idHistorie:i;id:i;schluessel:s10;kuerzel:s10;text:s100;"
                                      "gueltigVon:i;gueltigBis:i;optionsart:s255;merkmal:s10");
    mtblKAoAAnschlussoption = makeTable("mtblKAoAAnschlussoption",
                                        "bezeichner:s10;idHistorie:i;id:i;schluessel:s4;kuerzel:s5;text:s60;"
                                        "gueltigVon:i;gueltigBis:i;stufen:s10;anzeigeZusatzmerkmal:s15");
    mtblKAoAEbene4 =
        makeTable("mtblKAoAEbene4", "bezeichner:s10;idHistorie:i;id:i;schluessel:s4;kuerzel:s5;text:s100;"
                                    "gueltigVon:i;gueltigBis:i;zusatzmerkmal:s15");

    mtblVerkehrssprachen =
        makeTable("mtblVerkehrssprachen",
                  "id:i;kuerzel:s3;bezeichnung:s100;iso2:s2;gueltigVon:i;gueltigBis:i", "Bezeichnung");
    mtblStaat = makeTable("mtblStaat", "id:i;codeDEStatis:s3;bezeichnungSuche:s100;staatsangehoerigkeit:s50;"
                                       "bezeichnung:s100;gueltigVon:i;gueltigBis:i");
    mtblEinschulungsart = makeTable("mtblEinschulungsart", "id:i;kuerzel:s2;bezeichnung:s50");
    mtblAllgMerkmale =
        makeTable("mtblAllgMerkmale", "kuerzel:s10;bezeichnung:s50;beiSchueler:s5;beiSchule:s5;"
                                      "schulformen:s100;gueltigBis:i;kuerzelASD:s1");
    mtblASDHerkunftsSchulnummern = makeTable(
        "mtblASDHerkunftsSchulnummern",
        "id:i;schulnummer:i;gueltigVon:i;gueltigBis:i;accept:si;zulaessig:m;bezeichnung:s50", "bezeichnung");
    mtblASDRefPaed = makeTable("mtblASDRefPaed", "id:i;kuerzel:s1;bezeichnung:s50;schulformen:s100");
    mtblLaender = makeTable("mtblLaender", "Langtext:s50;Kurztext:s2;gueltigVon:i;gueltigBis:i", "kurztext");
    mtblVersVermerke =
        makeTable("mtblVersVermerke",
                  "Nr:s2;Klartext:s35;StatistikKrz:s1;Sortierung:i;Schulform:s2;StatistikKrzNeu:s2;"
                  "gueltigVon:i;gueltigBis:i",
                  "Sortierung");
    mtblDQRNiveaus = makeTable("mtblDQRNiveaus", "Gliederung:s3;FKS:s5;DQR_Niveau:i");
    mtblDatenart = makeTable("mtblDatenart", "DatenartKrz:s10;Datenart:s50;Tabellenname:s25;Reihenfolge:i",
                             "Reihenfolge");
    mtblTextExport = makeTable("mtblTextExport",
                               "DatenartKrz:s10;Feldname:s25;AnzeigeText:s50;Feldtyp:s1;Feldwerte:s25;"
                               "Ergebniswerte:s50;LookupFeldname:s25;LookupSQLText:m",
                               "Anzeigetext");
    mtblUnicodeUmwandlung = makeTable("mtblUnicodeUmwandlung", "Unicodezeichen:s1;Ersatzzeichen:s2");
    mtblFehlendeEintraege =
        makeTable("mtblFehlendeEintraege",
                  "Beschreibung:s50;Feldname:s25;Tabellen:s50;SQLText:m;Schulform:s25;Feldtyp:s1");
    mtblBerufsebenen = makeTable("mtblBerufsebenen", "ebene:i;kuerzel:s2;bezeichnung:s100");
    // PO_NameSF is calculated as the name plus the school form in brackets. Its 190 characters
    // hold the longest case: 180 for PO_Name, 2 for PO_Schulform and 5 for the space, brackets and
    // reserve needed around them.
    mtblPruefOrdnungen =
        makeTable("mtblPruefOrdnungen",
                  "PO_Schulform:s2;PO_Krz:s30;PO_Name:s180;PO_SGL:s50;PO_Jahrgaenge:s30;gueltigVon:i;"
                  "gueltigBis:i;PO_NameSF:c190",
                  "PO_Name");
    // Both option tables share this layout so that they cannot drift apart; they differ in their
    // sort order alone, by name here and by OP_Reihenfolge for the table of the students.
    constexpr const char *optionFields =
        "OP_Schulformen:s255;OP_POKrz:s30;OP_Krz:s40;OP_Abgangsart_B:s2;OP_Abgangsart_NB:s2;OP_Art:s1;OP_Typ:"
        "s5;"
        "OP_Bildungsgang:s1;OP_Name:s180;OP_Jahrgaenge:s255;OP_BKIndex:s50;OP_BKAnl_Typ:s50;OP_Reihenfolge:i;"
        "gueltigVon:i;gueltigBis:i";
    mtblPruefOrd_Optionen = makeTable("mtblPruefOrd_Optionen", optionFields, "OP_Name");
    mtblPruefOrd_Optionen_Schueler =
        makeTable("mtblPruefOrd_Optionen_Schueler", optionFields, "OP_Reihenfolge");
    mtblAbiInfos =
        makeTable("mtblAbiInfos", "PrfOrdnung:s50;AbiFach:s1;Bedingung:s10;AbiInfoKrz:s25;AbiInfoText:m");
    mtblSPNiveaus =
        makeTable("mtblSPNiveaus", "gueltigBis:i;gueltigVon:i;beschreibung:s100;kuerzel:s255;id:i", "id");
    mtblKelvSchulen = makeTable(
        "mtblKelvSchulen",
        "ABez1:s50;ABez2:s50;ABez3:s50;SF:s2;PLZ:s10;Ort:s40;Strasse:s50;TelVorw:s10;Telefon:s15;FaxVorw:s10;"
        "Fax:s15;KurzBez:s40;Email:s100;Ganztagsbetrieb:s1;ArtDerTraegerschaft:s2;SchultraegerNr:s6;RegSchl:"
        "s6;"
        "Schulart:s3;SchulNr:s6;SF_Klar:c50;SF_krz:c2");
    mtblSchultraeger =
        makeTable("mtblSchultraeger",
                  "SchulNr:s6;ABez1:s50;ArtDerTraegerschaft:s2;SchultraegerNr:s6;RegSchl:s6;KurzBez:s40");
    mtblASDAbgangsarten =
        makeTable("mtblASDAbgangsarten",
                  "kuerzel:s2;bezeichnung:s250;schulform:s2;jahrgaenge:s100;art:s1;kuerzel_bezeichnung:c250");
    mtblASDAbgangsartenES = makeTable(
        "mtblASDAbgangsartenES",
        "kuerzel:s2;bezeichnung:s250;schulform:s2;jahrgaenge:s100;art:s1;kuerzel_bezeichnung:c250;id:i");
    mtblASDHerkunftsarten =
        makeTable("mtblASDHerkunftsarten",
                  "kuerzel:s2;schulform:s2;kurzBezeichnung:s50;bezeichnung:s200;id:i", "kurzBezeichnung");
    mtblASDHerkunftsschulformen =
        makeTable("mtblASDHerkunftsschulformen",
                  "kuerzel:s5;schulformen:s100;beschreibung:s150;gueltigVon:i;gueltigBis:i", "kuerzel");
    mtblASDFachklassen =
        makeTable("mtblASDFachklassen",
                  "schluessel:s3;schluessel2:s2;ebene1:s2;ebene2:s2;ebene3:s2;bezeichnung:s100;"
                  "bezeichnungM:s100;bezeichnungW:s100;bkindex:i;fks_ap:s10;fachklkennung:s255",
                  "bezeichnung");
    mtblStrassen = makeTable("mtblStrassen", "Ort:s30;Strasse:s60;PLZ:s10");
    mtblKompetenzgruppen = makeTable("mtblKompetenzgruppen", "id:i;bezeichnung:s75", "id");
    mtblKompetenzen = makeTable("mtblKompetenzen", "id:i;gruppe_id:i;bezeichnung:s75", "id");
    mtblWiedervorlage = makeTable(
        "mtblWiedervorlage",
        "idBenutzer:i;id:i;idBenutzergruppe:i;bemerkung:m;tsAngelegt:d;tsWiedervorlage:d;tsErledigt:d;"
        "idBenutzerErledigt:i;typPerson:si;idPerson:i;automatischErledigt:si;NameUndVorname:c100;"
        "typPersonText:c25");

    // ErsteSchulformSIFuellen() loads rows by position, so the order kuerzel, text, schluessel
    // must stay in step with the value lists built there.
    mtblASDErsteSchulformSI =
        makeTable("mtblASDErsteSchulformSI", "kuerzel:s2;text:s50;schluessel:s2", "text");
    mtblNoten = makeTable("mtblNoten", "text:s60;sortierung:i;kuerzel:s2;art:s1;punkte:s2");
    // NotenFuellen() builds rows for this table by position. Inserting or moving a field here
    // requires the same change there, while mtblNoten above is filled by field name and does not
    // depend on the order.
    mtblPunkte = makeTable(
        "mtblPunkte", "sortierung:i;kuerzel:s2;art:s1;punkte:s2;text:s60;notenPunkte:i;punkteFuehrende0:s2");
    // The three language tables receive their rows by position from
    // FremdsprachenfaecherErmitteln(), in the order schluessel, text, kuerzel.
    constexpr const char *languageFields = "schluessel:s2;text:s75;kuerzel:s2";
    mtblOvrakSprachfaecherSprachenfolge =
        makeTable("mtblOvrakSprachfaecherSprachenfolge", languageFields, "kuerzel");
    mtblOvrakSprachfaecherSP_HSU = makeTable("mtblOvrakSprachfaecherSP_HSU", languageFields, "kuerzel");
    mtblOvrakSprachfaecherSP_FSP = makeTable("mtblOvrakSprachfaecherSP_FSP", languageFields, "kuerzel");
    // Hole_PruefOrd_Optionen_Distinct() supplies these six values by position; PO_Name comes last
    // because it is taken from mtblPruefOrdnungen, not from the options.
    mtblPruefOrd_Optionen_Distinct =
        makeTable("mtblPruefOrd_Optionen_Distinct",
                  "OP_POKrz:s30;OP_Krz:s40;OP_Name:s180;OP_Jahrgaenge:s255;OP_BKAnl_Typ:s50;PO_Name:s200",
                  "PO_Name,OP_Name");

    dsStrassen = new db::DataSource(mtblStrassen, this);
    dsKelvSchulen = new db::DataSource(mtblKelvSchulen, this);
    dsNoten = new db::DataSource(mtblNoten, this);
    dsWiedervorlage = new db::DataSource(mtblWiedervorlage, this);

    // The three queries turn a person ID into name parts for mtblWiedervorlage. The handler there
    // relies on the order of the selected columns, surname before first name, so a change to a
    // select list has to be matched there.
    qryS = new db::Query(this);
    qryS->setSql(QStringLiteral("select Name, Vorname from Schueler where ID=:ID"));
    qryL = new db::Query(this);
    qryL->setSql(QStringLiteral("select Nachname, Vorname from K_Lehrer where ID=:ID"));
    qryE = new db::Query(this);
    qryE->setSql(QStringLiteral("select Name1, Vorname1, Name2, Vorname2 from SchuelerErzAdr where ID=:ID"));

    bindHandlers();
}

TDM_REST::~TDM_REST() = default;

// Attaches the row events to the tables. The handlers capture this and read the school's form and
// branches when they run, so a change of these values affects the next event but not rows already
// posted.
void TDM_REST::bindHandlers()
{
    // For the school forms BK and SB the branch code is shown with its text and the school form is
    // left out of examination names.
    const auto isVocational = [this] {
        return FEigeneSchulform == QLatin1String("BK") || FEigeneSchulform == QLatin1String("SB");
    };

    // Runs before a branch row is stored. For BK or SB, kuerzel "A01" with text "Abc" gives "A01:
    // Abc" in Beschreibung2; for other forms the result is just "Abc".
    mtblASDSchulgl->beforePost = [this, isVocational](db::Dataset &t) {
        const QString text = str(t, "text").trimmed();
        set(t, "Beschreibung2",
            isVocational() ? str(t, "kuerzel").trimmed() + QStringLiteral(": ") + text : text);
        // A one-letter school form is padded so that the branch part starts at the third
        // character. "G" with bkAnlage "A" and bkTyp "01" gives "G A01", exactly the five
        // characters SF_SGL can hold.
        QString sf = FEigeneSchulform;
        if (sf.size() == 1)
            sf += QLatin1Char(' ');
        set(t, "SF_SGL", sf + str(t, "bkAnlage") + str(t, "bkTyp"));
    };

    // Classifies a grade by its last character: "2+" and "2-" become Z, while "2" and an empty
    // kuerzel become N. FilterNoten() selects on this value.
    const db::Dataset::Event gradeKind = [](db::Dataset &t) {
        const QString k = str(t, "kuerzel");
        set(t, "art",
            k.endsWith(QLatin1Char('-')) || k.endsWith(QLatin1Char('+')) ? QStringLiteral("Z")
                                                                         : QStringLiteral("N"));
    };
    mtblNoten->beforePost = gradeKind;
    mtblAlleNoten->beforePost = gradeKind;

    // Decides whether a school number is admissible for the own school. accept starts at 1 and is
    // withdrawn at the end unless an entry fits both the own school form and, where one is named,
    // an own branch.
    mtblASDHerkunftsSchulnummern->beforePost = [this](db::Dataset &t) {
        set(t, "accept", 1);
        const QString zulaessig = str(t, "zulaessig");
        // The exact text "[]" means no restriction and leaves accept at 1. Empty or unparsable
        // text is different: it gives an empty array in the loop, no form is found, and accept
        // ends at 0.
        if (zulaessig == QLatin1String("[]"))
            return;
        // The admissible pairs, read as JSON rather than searched as text: the member order
        // of the delivered objects does not matter.
        bool formFound = false;
        bool accepted = false;
        // With the own form GY and the branches A and B, an entry for GY with branch "C" sets
        // formFound but not accepted, and the search goes on. A later GY entry with branch "B"
        // accepts the row. Entries for other forms are skipped.
        for (const QJsonValue &v : QJsonDocument::fromJson(zulaessig.toUtf8()).array()) {
            const QJsonObject o = v.toObject();
            if (o.value(QLatin1String("schulform"))
                    .toString()
                    .compare(FEigeneSchulform, Qt::CaseInsensitive) != 0)
                continue;
            formFound = true;
            const QJsonValue gl = o.value(QLatin1String("gliederung"));
            // Just an explicit JSON null admits the form with whatever branch. An absent member is
            // undefined, which isNull() does not match; it is then compared as empty text with the
            // own branches.
            if (gl.isNull()) {
                accepted = true;
                break;
            }
            // The entry "***" in the own branches is a special value and cannot produce a match,
            // even if the data contained the same text.
            for (const QString &own : std::as_const(FEigeneGliederungen))
                if (own != QLatin1String("***") && gl.toString() == own) {
                    accepted = true;
                    break;
                }
            // The break above leaves the inner loop only, so the outer one has to be ended here as
            // well.
            if (accepted)
                break;
        }
        if (!formFound || !accepted)
            set(t, "accept", 0);
    };

    // Builds the display text from code and description, so kuerzel "X" with bezeichnung "Abc"
    // reads "X: Abc". It is recalculated and not stored, in both tables of leaving kinds.
    const db::Dataset::Event leavingKind = [](db::Dataset &t) {
        set(t, "kuerzel_bezeichnung", str(t, "kuerzel") + QStringLiteral(": ") + str(t, "bezeichnung"));
    };
    mtblASDAbgangsarten->onCalcFields = leavingKind;
    mtblASDAbgangsartenES->onCalcFields = leavingKind;

    // Translates the school form code of a school into text and short form by scanning
    // mtblSchulformen. The comparison ignores case and the first match wins. If the catalogue is
    // not active, the code is empty or nothing matches, neither field is set.
    mtblKelvSchulen->onCalcFields = [this](db::Dataset &t) {
        const QString sf = str(t, "SF");
        if (!mtblSchulformen->isActive() || sf.isEmpty())
            return;
        const int keyIdx = mtblSchulformen->fieldIndex(QStringLiteral("schluessel"));
        const int textIdx = mtblSchulformen->fieldIndex(QStringLiteral("text"));
        const int krzIdx = mtblSchulformen->fieldIndex(QStringLiteral("kuerzel"));
        if (keyIdx < 0)
            return;
        for (int row = 0; row < mtblSchulformen->recordCount(); ++row)
            if (mtblSchulformen->rowValue(row, keyIdx).toString().compare(sf, Qt::CaseInsensitive) == 0) {
                set(t, "SF_Klar", mtblSchulformen->rowValue(row, textIdx));
                set(t, "SF_krz", mtblSchulformen->rowValue(row, krzIdx));
                return;
            }
    };

    // A school with exactly one branch, or of form BK or SB, sees the plain name. In the other
    // cases, including an empty branch list, the form is appended: "Abc" with form "GE" becomes
    // "Abc (GE)".
    mtblPruefOrdnungen->onCalcFields = [this, isVocational](db::Dataset &t) {
        if (FEigeneGliederungen.size() == 1 || isVocational())
            set(t, "PO_NameSF", str(t, "PO_Name"));
        else
            set(t, "PO_NameSF", QStringLiteral("%1 (%2)").arg(str(t, "PO_Name"), str(t, "PO_Schulform")));
    };

    // Hides groups whose schluessel is null, zero or negative. The filter is switched on right
    // away, so it already applies when rows arrive.
    mtblFachgruppen->onFilterRecord = [](db::Dataset &t, bool &accept) {
        db::Field *f = t.findField(QStringLiteral("schluessel"));
        accept = f && !f->isNull() && f->asInteger() > 0;
    };
    mtblFachgruppen->setFiltered(true);

    // Computes name and kind of the person a reminder refers to. The kind text is set even when
    // the name cannot be read, so a row without a connection still shows whom it concerns. A null
    // typPerson converts to 0 and therefore counts as a general entry.
    mtblWiedervorlage->onCalcFields = [this](db::Dataset &t) {
        const int typ = value(t, "typPerson").toInt();
        const QVariant id = value(t, "idPerson");
        // Fetches the first record for idPerson and returns its fields as text in select order. It
        // gives false without a connection, without an ID, when the query fails and when no row is
        // found. Since it runs per calculated row, showing many reminders means many queries.
        auto read = [&](db::Query *q, QStringList &out) {
            out.clear();
            if (!q->connection() || id.isNull())
                return false;
            // The query object is reused for row after row, so it is closed before the new ID is
            // set and the next open() reads the right person.
            q->close();
            q->setParam(QStringLiteral("ID"), id);
            if (!q->open() || q->isEmpty())
                return false;
            for (int i = 0; i < q->fieldCount(); ++i)
                out << q->field(i)->asString();
            return true;
        };
        QStringList v;
        switch (typ) {
        case 0:
            set(t, "NameUndVorname", QStringLiteral("Allgemeiner Eintrag"));
            set(t, "typPersonText", QStringLiteral("Allgemein"));
            break;
        case 1:
            if (read(qryL, v))
                set(t, "NameUndVorname", v.value(0) + QStringLiteral(", ") + v.value(1));
            set(t, "typPersonText", QStringLiteral("Lehrkraft"));
            break;
        case 2:
            if (read(qryS, v))
                set(t, "NameUndVorname", v.value(0) + QStringLiteral(", ") + v.value(1));
            set(t, "typPersonText", QStringLiteral("Schüler/Schülerin"));
            break;
        case 3:
            // One address record can hold two guardians. Name parts A, B, C and D give "A, B und
            // C, D"; with an empty Name2 the result is just "A, B".
            if (read(qryE, v)) {
                QString names = v.value(0) + QStringLiteral(", ") + v.value(1);
                if (!v.value(2).isEmpty())
                    names += QStringLiteral(" und ") + v.value(2) + QStringLiteral(", ") + v.value(3);
                set(t, "NameUndVorname", names);
            }
            set(t, "typPersonText", QStringLiteral("Erziehungsberechtigte"));
            break;
        // An unknown typPerson leaves both calculated fields unset.
        default:
            break;
        }
    };

    // Sends an edited reminder to the server before the local row is stored, so that a refusal can
    // stop the post and the table does not show a change the server lacks.
    mtblWiedervorlage->beforePost = [this](db::Dataset &t) {
        // A handler set on this module takes precedence over the program-wide RESTHandler.
        TTessilRESTHandler *client = FRESTHandler ? FRESTHandler : RESTHandler;
        // Edits alone are sent. A row being inserted, for instance while the table is filled,
        // passes through, as does an edit when there is no client.
        if (t.state() != db::DatasetState::Edit || !client)
            return;
        db::Field *date = t.findField(QStringLiteral("tsWiedervorlage"));
        db::Field *remark = t.findField(QStringLiteral("bemerkung"));
        db::Field *autoDone = t.findField(QStringLiteral("automatischErledigt"));
        // Compares the present value with the one before the edit; a field that does not exist
        // counts as unchanged.
        auto changed = [](db::Field *f) { return f && f->value() != f->oldValue(); };
        // Nothing is sent unless one of the three fields differs. In the call below an unchanged
        // remark goes as empty text and an unchanged date as an invalid QDateTime. The last
        // argument is needed to tell a remark that was deliberately cleared from one that was not
        // touched, as both arrive as empty text. automatischErledigt is sent with its present
        // state in either case.
        if (!changed(date) && !changed(remark) && !changed(autoDone))
            return;
        // A refused save fails the post, so that the caller can report it.
        if (!client->WiedervorlageEintragBearbeiten(
                value(t, "id").toLongLong(), changed(remark) ? remark->asString() : QString(),
                autoDone && autoDone->asInteger() == 1, changed(date) ? date->asDateTime() : QDateTime(),
                changed(remark) && remark->asString().isEmpty()))
            throw db::DatasetError(
                client->FFehlerMeldungen.isEmpty()
                    ? QStringLiteral("Die Wiedervorlagedaten konnten nicht gespeichert werden.")
                    : client->FFehlerMeldungen.join(QLatin1Char('\n')));
    };
}

void TDM_REST::SetConnection(db::Connection *connection)
{
    // The three queries receive their connection together, so testing qryS stands for all of them.
    // The first non-null connection stays; later calls have no effect.
    if (qryS->connection())
        return;
    qryS->setConnection(connection);
    qryL->setConnection(connection);
    qryE->setConnection(connection);
}

// Puts a filter into force. An identical filter that is already active is left alone, which spares
// evaluating the rows again. Otherwise the text is exchanged while filtering is off, so the rows
// are not evaluated against the old expression in between.
void TDM_REST::setFilterOn(db::Dataset &table, const QString &filter)
{
    if (table.isFiltered() && table.filter() == filter)
        return;
    table.setFiltered(false);
    table.setFilter(filter);
    table.setFiltered(true);
}

// Shows the branches of one school form that have not expired, or with an empty form removes the
// restriction. The commas in the pattern are part of the match: "GY" gives '%,GY,%', which fits
// ",GE,GY," and keeps "G" from matching "GY". The stored list therefore needs a comma before its
// first and after its last entry.
void TDM_REST::FilterGliederungen(const QString &schulform)
{
    if (schulform.isEmpty()) {
        mtblASDSchulgl->setFiltered(false);
        return;
    }
    setFilterOn(*mtblASDSchulgl, QStringLiteral("(schulformen like %1) and not istAusgelaufen")
                                     .arg(quoted(QStringLiteral("%,") + schulform + QStringLiteral(",%"))));
}

// Narrows the selection further to the listed branch codes. Form BK with the list 'A01','B02'
// gives: schulformen like '%,BK,%' and not istAusgelaufen and kuerzel in ('A01','B02'). An empty
// form switches filtering off and ignores the list.
void TDM_REST::FilterGliederungen(const QString &schulform, const QString &gliederungen)
{
    mtblASDSchulgl->setFiltered(false);
    if (schulform.isEmpty())
        return;
    // The branch list ('A01','B02') is taken apart and each item quoted again, so that no text
    // of it can change the expression.
    QStringList items;
    for (QString item : gliederungen.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        // Removes the enclosing quotes and turns doubled quotes back into single ones, so that
        // quoted() does not escape them twice. The length test is needed because a lone quote
        // character both starts and ends with a quote.
        if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
            item = item.mid(1, item.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        items << quoted(item);
    }
    // An empty list still gets one quoted empty item, so the in clause does not end up with empty
    // parentheses.
    if (items.isEmpty())
        items << quoted(QString());
    mtblASDSchulgl->setFilter(QStringLiteral("schulformen like %1 and not istAusgelaufen and kuerzel in (%2)")
                                  .arg(quoted(QStringLiteral("%,") + schulform + QStringLiteral(",%")),
                                       items.join(QLatin1Char(','))));
    mtblASDSchulgl->setFiltered(true);
}

// Restricts the grades to one kind, the N or Z that gradeKind assigns. An empty kind switches the
// filter off and also clears its text, so no old expression is left to be switched on again.
void TDM_REST::FilterNoten(const QString &art)
{
    if (art.isEmpty()) {
        mtblNoten->setFiltered(false);
        mtblNoten->setFilter(QString());
        return;
    }
    mtblNoten->setFiltered(false);
    mtblNoten->setFilter(QStringLiteral("art=%1").arg(quoted(art)));
    mtblNoten->setFiltered(true);
}

// Applies a finished filter expression and returns the street names that remain. If the expression
// equals the one already set, the method ends at once and list keeps its content, so the caller
// has to hold on to the earlier result.
void TDM_REST::FilterStrassen(const QString &filter, QStringList &list)
{
    if (mtblStrassen->filter() == filter)
        return;
    mtblStrassen->setFiltered(false);
    mtblStrassen->setFilter(filter);
    mtblStrassen->setFiltered(true);
    list.clear();
    const int idx = mtblStrassen->fieldIndex(QStringLiteral("Strasse"));
    for (int row = 0; row < mtblStrassen->recordCount(); ++row)
        list << mtblStrassen->rowValue(row, idx).toString();
}

// Goes from subject to group in two steps: schluessel of the subject gives its fachgruppe, and
// that value is matched against bezeichner of the groups to get the kuerzel. Inactive tables and
// an unknown or missing group give an empty string.
QString TDM_REST::FachgruppeAusFach(const QString &fachSchluessel)
{
    if (!mtblASDZulFaecher->isActive() || !mtblFachgruppen->isActive())
        return QString();
    const QString gruppe =
        mtblASDZulFaecher->lookup(QStringLiteral("schluessel"), fachSchluessel, QStringLiteral("fachgruppe"))
            .toString();
    if (gruppe.isEmpty())
        return QString();
    return mtblFachgruppen->lookup(QStringLiteral("bezeichner"), gruppe, QStringLiteral("kuerzel"))
        .toString();
}

// Condition for rows still valid in the current school year. With FAktSchuljahr 2024 it reads
// (gueltigBis is null or gueltigBis>=2024); a null end means unlimited. gueltigVon is not tested,
// so rows that start later also pass. The outer parentheses let callers join it with "and" without
// changing its meaning.
QString TDM_REST::validity() const
{
    return QStringLiteral("(gueltigBis is null or gueltigBis>=%1)").arg(FAktSchuljahr);
}

// Rows whose jahrgaenge contains 00 pass for every requested year group. For "09" the filter is
// (jahrgaenge like '%00%' or jahrgaenge like '%09%') and the validity condition; the parentheses
// are needed because "and" binds tighter than "or".
void TDM_REST::KAoAKategorienFiltern(const QString &jahrgang)
{
    if (jahrgang.isEmpty())
        setFilterOn(*mtblKAoAKategorie, validity());
    else
        setFilterOn(*mtblKAoAKategorie,
                    QStringLiteral("(jahrgaenge like %1 or jahrgaenge like %2) and %3")
                        .arg(quoted(QStringLiteral("%00%")),
                             quoted(QLatin1Char('%') + jahrgang + QLatin1Char('%')), validity()));
}

// Collects just the conditions that were asked for. validity() is added in every case, so the
// joined expression is not empty even when both parameters are.
void TDM_REST::KAoAMerkmaleFiltern(const QString &kategorie, const QString &gliederung)
{
    QStringList parts;
    if (!kategorie.isEmpty())
        parts << QStringLiteral("kategorie=%1").arg(quoted(kategorie));
    if (!gliederung.isEmpty())
        parts << QStringLiteral("bkAnlagen like %1")
                     .arg(quoted(QLatin1Char('%') + gliederung + QLatin1Char('%')));
    parts << validity();
    setFilterOn(*mtblKAoAMerkmal, parts.join(QStringLiteral(" and ")));
}

// Keeps the valid additional features of one merkmal; an empty parameter leaves the validity
// condition alone in force.
void TDM_REST::KAoAZusatzMerkmaleFiltern(const QString &merkmal)
{
    setFilterOn(*mtblKAoAZusatzmerkmal, merkmal.isEmpty() ? validity()
                                                          : QStringLiteral("merkmal=") + quoted(merkmal) +
                                                                QStringLiteral(" and ") + validity());
}

// Combines up to three restrictions: validity, the stage derived from the year group, and the
// additional feature. With both parameters empty, validity alone remains.
void TDM_REST::KAoAAnschlussoptionenFiltern(const QString &zusatzmerkmal, const QString &jahrgang)
{
    if (zusatzmerkmal.isEmpty() && jahrgang.isEmpty()) {
        setFilterOn(*mtblKAoAAnschlussoption, validity());
        return;
    }
    QString filter = validity();
    // The year group is mapped to a stage: "09" looks for S1 in stufen, "Q1" for S2. A year group
    // in neither list adds no stage condition, so options of both stages stay visible. One-digit
    // forms such as "9" are not recognised.
    static const QStringList sek1 = {QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10")};
    static const QStringList sek2 = {QStringLiteral("EF"), QStringLiteral("Q1"), QStringLiteral("Q2"),
                                     QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")};
    if (sek1.contains(jahrgang))
        filter +=
            QStringLiteral(" and stufen like %1 and %2").arg(quoted(QStringLiteral("%S1%")), validity());
    else if (sek2.contains(jahrgang))
        filter +=
            QStringLiteral(" and stufen like %1 and %2").arg(quoted(QStringLiteral("%S2%")), validity());
    // The prefix "SBO 10.7.", nine characters long, is cut out before the comparison, so "SBO
    // 10.7.X" is compared as "X" with anzeigeZusatzmerkmal. Other values are compared as they
    // stand.
    QString rest = zusatzmerkmal;
    const int at = rest.indexOf(QLatin1String("SBO 10.7."));
    if (at >= 0)
        rest.remove(at, 9);
    // If nothing is left after the prefix has been removed, the additional feature places no
    // restriction.
    if (!rest.isEmpty())
        filter += QStringLiteral(" and anzeigeZusatzmerkmal=%1").arg(quoted(rest));
    filter += QStringLiteral(" and ") + validity();
    setFilterOn(*mtblKAoAAnschlussoption, filter);
}

void TDM_REST::KAoAEbene4Filtern(const QString &zusatzmerkmal)
{
    setFilterOn(*mtblKAoAEbene4, zusatzmerkmal.isEmpty()
                                     ? validity()
                                     : QStringLiteral("zusatzmerkmal=") + quoted(zusatzmerkmal) +
                                           QStringLiteral(" and ") + validity());
}

// Resets the selections but does not switch filtering off: the empty arguments make each method
// fall back to validity(), so rows that have expired stay hidden. It also has to be called to
// bring a changed FAktSchuljahr into the filters.
void TDM_REST::KAoAFilterAufheben()
{
    KAoAKategorienFiltern(QString());
    KAoAMerkmaleFiltern(QString(), QString());
    KAoAZusatzMerkmaleFiltern(QString());
    KAoAAnschlussoptionenFiltern(QString(), QString());
    KAoAEbene4Filtern(QString());
}

// Maps the kind to its table. Leaving out a default case lets the compiler warn when a new
// enumerator is not handled here.
db::MemTable *TDM_REST::KAoATabelle(TKaOaDatenart art) const
{
    switch (art) {
    case TKaOaDatenart::kdKategorie:
        return mtblKAoAKategorie;
    case TKaOaDatenart::kdMerkmal:
        return mtblKAoAMerkmal;
    case TKaOaDatenart::kdZusatzmerkmal:
        return mtblKAoAZusatzmerkmal;
    case TKaOaDatenart::kdAnschlussoption:
        return mtblKAoAAnschlussoption;
    case TKaOaDatenart::kdBerufsfeld:
        return mtblKAoABerufsfeld;
    case TKaOaDatenart::kdEbene4:
        return mtblKAoAEbene4;
    }
    return nullptr;
}

// Finds the id for a code, which is compared with bezeichner despite the parameter name. The
// current row is tried first, which saves the search when the same code is asked for repeatedly.
// Otherwise locate() moves the table to the match, so the caller must not rely on its position
// afterwards. An inactive table or unknown code gives 0.
int TDM_REST::KAoA_IDVon(TKaOaDatenart art, const QString &kuerzel)
{
    db::MemTable *t = KAoATabelle(art);
    if (!t->isActive())
        return 0;
    if (str(*t, "bezeichner") != kuerzel && !t->locate(QStringLiteral("bezeichner"), kuerzel))
        return 0; // no row carries it
    return value(*t, "id").toInt();
}

// Gives the schluessel for an id, or empty text if the table is inactive or has no such row. As in
// KAoA_IDVon(), a search changes the current row.
QString TDM_REST::KAoA_KrzVon(TKaOaDatenart art, int id)
{
    db::MemTable *t = KAoATabelle(art);
    if (!t->isActive())
        return QString();
    // The test for an empty table matters for id 0: without a row the id would read as null,
    // convert to 0 and look like a match.
    if ((t->isEmpty() || value(*t, "id").toInt() != id) && !t->locate(QStringLiteral("id"), id))
        return QString();
    return str(*t, "schluessel");
}

// Removes rows that the own vocational branches cannot use; for forms other than BK and SB nothing
// happens. The order is essential: the features are reduced first, and the surviving ones then
// determine which categories are still needed.
void TDM_REST::KAoAAufraeumen(const QString &schulform, const QString &gliederungen)
{
    if (schulform != QLatin1String("BK") && schulform != QLatin1String("SB"))
        return;
    QString branches = gliederungen;
    // Brings the branch list into the form used for comparing lists: 'A01','B02' becomes A01;B02.
    branches.replace(QLatin1Char(','), QLatin1Char(';')).remove(QLatin1Char('\''));

    // Deletion must see every row, also those a filter hides.
    auto walkAll = [](db::MemTable *t, const std::function<bool(db::Dataset &)> &keep) {
        if (!t->isActive())
            return;
        // The filter state is remembered, so the table comes back with the same filter on or off
        // as before.
        const bool filtered = t->isFiltered();
        t->setFiltered(false);
        t->disableControls();
        // Record numbers start at 1, and the walk goes backwards: removing a row shifts only the
        // rows behind it, which have already been visited. A forward walk would skip the row after
        // each removal.
        for (int row = t->recordCount(); row >= 1; --row) {
            t->setRecNo(row);
            if (!keep(*t))
                t->remove();
        }
        t->enableControls();
        t->setFiltered(filtered);
    };
    // The stored bkAnlagen is a JSON-like list, so ["A01","B02"] is reduced to A01;B02 before it
    // is compared. A row stays if it shares at least one entry with the own branches; a row with
    // an empty list is removed.
    walkAll(mtblKAoAMerkmal, [&](db::Dataset &t) {
        QString anlagen = str(t, "bkAnlagen");
        anlagen.replace(QLatin1Char(','), QLatin1Char(';'));
        anlagen.remove(QLatin1Char('"')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        return !anlagen.isEmpty() && !IntersectionOfLists(anlagen, branches).isEmpty();
    });
    QSet<QString> categories;
    if (mtblKAoAMerkmal->isActive()) {
        const int idx = mtblKAoAMerkmal->fieldIndex(QStringLiteral("kategorie"));
        const bool filtered = mtblKAoAMerkmal->isFiltered();
        // The filter is lifted while collecting, because a category used just by hidden features
        // must be kept too.
        mtblKAoAMerkmal->setFiltered(false);
        for (int row = 0; row < mtblKAoAMerkmal->recordCount(); ++row)
            categories.insert(mtblKAoAMerkmal->rowValue(row, idx).toString());
        mtblKAoAMerkmal->setFiltered(filtered);
    }
    walkAll(mtblKAoAKategorie, [&](db::Dataset &t) { return categories.contains(str(t, "bezeichner")); });
}

void TDM_REST::ErsteSchulformSIFuellen()
{
    if (!mtblASDErsteSchulformSI->isActive())
        mtblASDErsteSchulformSI->open();
    // The table is emptied before the source is checked, so an inactive mtblSchulformen leaves an
    // empty table and not the rows of an earlier call.
    mtblASDErsteSchulformSI->emptyTable();
    if (!mtblSchulformen->isActive())
        return;
    static const QList<int> keys = {4, 6, 10, 13, 14, 15, 16, 18, 19, 20};
    const int keyIdx = mtblSchulformen->fieldIndex(QStringLiteral("schluessel"));
    const int textIdx = mtblSchulformen->fieldIndex(QStringLiteral("text"));
    const int krzIdx = mtblSchulformen->fieldIndex(QStringLiteral("kuerzel"));
    // Rows are collected first and loaded together. Their values follow the field order of the
    // target table: kuerzel, text, schluessel.
    QList<QVariantList> rows;
    for (int row = 0; row < mtblSchulformen->recordCount(); ++row) {
        bool ok = false;
        // Comparing as numbers makes "04" and "4" equal to the key 4. ok is needed because toInt()
        // returns 0 for text that is not a number.
        const int key = mtblSchulformen->rowValue(row, keyIdx).toString().trimmed().toInt(&ok);
        if (ok && keys.contains(key))
            rows << QVariantList{mtblSchulformen->rowValue(row, krzIdx),
                                 mtblSchulformen->rowValue(row, textIdx),
                                 mtblSchulformen->rowValue(row, keyIdx)};
    }
    mtblASDErsteSchulformSI->loadRows(rows);
    mtblASDErsteSchulformSI->setSortOrder(QStringLiteral("text"));
    mtblASDErsteSchulformSI->first();
}

// Derives the grade and points tables from mtblAlleNoten. Grades are added one by one through the
// table's events, while the points are gathered and loaded in one go.
void TDM_REST::NotenFuellen()
{
    if (!mtblNoten->isActive())
        mtblNoten->open();
    if (!mtblPunkte->isActive())
        mtblPunkte->open();
    mtblPunkte->appendRow({-1, QString(), QString(), QString(), QString(), -1, QString()});
    if (mtblAlleNoten->isActive()) {
        // Attached controls stay quiet while rows are added; the matching enableControls() calls
        // stand at the end of this block, so an early exit between them would leave the display
        // frozen.
        mtblNoten->disableControls();
        mtblPunkte->disableControls();
        const int n = mtblAlleNoten->recordCount();
        const int iSort = mtblAlleNoten->fieldIndex(QStringLiteral("sortierung"));
        const int iKrz = mtblAlleNoten->fieldIndex(QStringLiteral("kuerzel"));
        const int iArt = mtblAlleNoten->fieldIndex(QStringLiteral("art"));
        const int iText = mtblAlleNoten->fieldIndex(QStringLiteral("text"));
        const int iPunkte = mtblAlleNoten->fieldIndex(QStringLiteral("notenPunkte"));
        // Columns missing from the source give a null value instead of reading at index -1. This
        // matters because the common layout of mtblAlleNoten has neither sortierung nor art nor
        // notenPunkte.
        auto at = [&](int row, int idx) { return idx < 0 ? QVariant() : mtblAlleNoten->rowValue(row, idx); };
        QList<QVariantList> points;
        for (int row = 0; row < n; ++row) {
            const QVariant punkteValue = at(row, iPunkte);
            // A grade without points gets -1, because 0 is a valid number of points and must stay
            // distinguishable.
            const int notenPunkte = punkteValue.isNull() ? -1 : punkteValue.toInt();
            const QString punkte = QString::number(notenPunkte);
            // Going through append() and post() brings the beforePost handler into play, which
            // sets art from the kuerzel and replaces the value copied here.
            mtblNoten->append();
            set(*mtblNoten, "sortierung", at(row, iSort));
            set(*mtblNoten, "kuerzel", at(row, iKrz));
            set(*mtblNoten, "art", at(row, iArt));
            set(*mtblNoten, "text", at(row, iText));
            set(*mtblNoten, "punkte", punkte);
            // A refused row is cancelled so that the next append() does not start on a
            // half-finished edit; the grade is then left out.
            if (!mtblNoten->post())
                mtblNoten->cancel();
            // Grades with points also go to mtblPunkte. The last value is padded to two digits: 5
            // gives "05", while 12 stays "12".
            if (notenPunkte >= 0)
                points << QVariantList{at(row, iSort),
                                       at(row, iKrz),
                                       at(row, iArt),
                                       punkte,
                                       at(row, iText),
                                       notenPunkte,
                                       punkte.size() == 1 ? QLatin1Char('0') + punkte : punkte};
        }
        mtblPunkte->loadRows(points);
        mtblNoten->enableControls();
        mtblPunkte->enableControls();
    }
    // Sorting uses the integer field notenPunkte; the text field punkte would place "10" before
    // "2".
    mtblPunkte->setSortOrder(QStringLiteral("notenPunkte"));
    mtblNoten->setSortOrder(QStringLiteral("kuerzel"));
    mtblPunkte->first();
    mtblNoten->first();
}

// Sorts the foreign languages among the subjects into three lists according to their flags. The
// lists are emptied first, so repeated calls do not pile up rows, and an inactive subject table
// leaves them empty.
void TDM_REST::FremdsprachenfaecherErmitteln()
{
    for (db::MemTable *t :
         {mtblOvrakSprachfaecherSprachenfolge, mtblOvrakSprachfaecherSP_HSU, mtblOvrakSprachfaecherSP_FSP}) {
        if (!t->isActive())
            t->open();
        t->emptyTable();
    }
    if (!mtblASDZulFaecher->isActive())
        return;
    auto idx = [this](const char *name) { return mtblASDZulFaecher->fieldIndex(QLatin1String(name)); };
    const int iFS = idx("istFremdsprache"), iHKFS = idx("istHKFS"), iErsatz = idx("istErsatzPflichtFS"),
              iAusReg = idx("istAusRegUFach"), iKrz = idx("kuerzel"), iSchl = idx("schluessel"),
              iText = idx("text");
    // Tells whether a value is already present. The lists are built row by row, and this check
    // keeps a language that occurs in several subject rows from entering twice.
    auto has = [](db::MemTable *t, const char *field, const QString &v) {
        const int i = t->fieldIndex(QLatin1String(field));
        for (int row = 0; row < t->recordCount(); ++row)
            if (t->rowValue(row, i).toString() == v)
                return true;
        return false;
    };
    for (int row = 0; row < mtblASDZulFaecher->recordCount(); ++row) {
        auto flag = [&](int i) { return mtblASDZulFaecher->rowValue(row, i).toBool(); };
        if (!flag(iFS))
            continue;
        const QString kuerzel = mtblASDZulFaecher->rowValue(row, iKrz).toString();
        const QString schluessel = mtblASDZulFaecher->rowValue(row, iSchl).toString();
        const QString text = mtblASDZulFaecher->rowValue(row, iText).toString();
        // A language without any of the three flags belongs to the language sequence. One with
        // istHKFS and without istAusRegUFach goes to one of the two other lists. The remaining
        // combinations, such as istErsatzPflichtFS alone, enter no list.
        if (!flag(iHKFS) && !flag(iErsatz) && !flag(iAusReg)) {
            // Codes longer than one character are left out here. The first row of a code wins.
            if (kuerzel.size() <= 1 && !has(mtblOvrakSprachfaecherSprachenfolge, "kuerzel", kuerzel)) {
                // Text after a comma is dropped: "Abc, ab 5" is listed as "Abc". The kuerzel also
                // serves as schluessel in this list.
                const int comma = text.indexOf(QLatin1Char(','));
                mtblOvrakSprachfaecherSprachenfolge->appendRow(
                    {kuerzel, comma < 0 ? text : text.left(comma).trimmed(), kuerzel});
            }
        } else if (flag(iHKFS) && !flag(iAusReg)) {
            // istErsatzPflichtFS decides between the two targets. Duplicates are judged by
            // schluessel here, not by kuerzel as above.
            db::MemTable *target =
                flag(iErsatz) ? mtblOvrakSprachfaecherSP_FSP : mtblOvrakSprachfaecherSP_HSU;
            if (!has(target, "schluessel", schluessel))
                target->appendRow({schluessel, text, kuerzel});
        }
    }
}

// Builds a list with one row per option code, together with the name of its examination
// regulation. If either source table is inactive, the result stays empty.
void TDM_REST::Hole_PruefOrd_Optionen_Distinct()
{
    db::MemTable *d = mtblPruefOrd_Optionen_Distinct;
    if (!d->isActive())
        d->open();
    d->emptyTable();
    if (!mtblPruefOrd_Optionen->isActive() || !mtblPruefOrdnungen->isActive())
        return;
    QHash<QString, QString> poNames;
    {
        const int iKrz = mtblPruefOrdnungen->fieldIndex(QStringLiteral("PO_Krz"));
        const int iName = mtblPruefOrdnungen->fieldIndex(QStringLiteral("PO_Name"));
        // Walking backwards lets the first row win when a PO_Krz occurs more than once, since
        // insert() overwrites the earlier entry.
        for (int row = mtblPruefOrdnungen->recordCount() - 1; row >= 0; --row)
            poNames.insert(mtblPruefOrdnungen->rowValue(row, iKrz).toString(),
                           mtblPruefOrdnungen->rowValue(row, iName).toString());
    }
    auto idx = [this](const char *name) { return mtblPruefOrd_Optionen->fieldIndex(QLatin1String(name)); };
    const int iPo = idx("OP_POKrz"), iKrz = idx("OP_Krz"), iName = idx("OP_Name"), iJg = idx("OP_Jahrgaenge"),
              iBk = idx("OP_BKAnl_Typ");
    QSet<QString> seen;
    QList<QVariantList> rows;
    // The options in the order they were read, not in the table's display order.
    const QString sort = mtblPruefOrd_Optionen->sortOrder();
    // The first option of a code is the one kept, so the order of reading decides the result. The
    // saved sort order is put back after the loop.
    mtblPruefOrd_Optionen->setSortOrder(QString());
    for (int row = 0; row < mtblPruefOrd_Optionen->recordCount(); ++row) {
        auto v = [&](int i) { return mtblPruefOrd_Optionen->rowValue(row, i); };
        const QString krz = v(iKrz).toString();
        // An option whose regulation is unknown is skipped without being marked as seen, so a
        // later option with the same code and a known regulation can still enter the list.
        const auto po = poNames.constFind(v(iPo).toString());
        if (seen.contains(krz) || po == poNames.constEnd())
            continue;
        seen.insert(krz);
        rows << QVariantList{v(iPo), krz, v(iName), v(iJg), v(iBk), *po};
    }
    mtblPruefOrd_Optionen->setSortOrder(sort);
    d->loadRows(rows);
    d->setSortOrder(QStringLiteral("PO_Name,OP_Name"));
    d->first();
}

// Replaces two-character language codes of students by the kuerzel of the language catalogue. The
// result is false if the select or at least one update failed. Because just values of length 2 are
// selected, codes already replaced by a longer kuerzel are not touched by a second run.
bool TDM_REST::SchuelerVerkehrssprachePruefen(db::Connection &connection)
{
    // Without a loaded list every code would look unknown: then nothing is touched.
    if (!mtblVerkehrssprachen->isActive() || mtblVerkehrssprachen->isEmpty())
        return true;
    db::ResultSet students;
    if (!connection.select(
            QStringLiteral("select ID, VerkehrsspracheFamilie from Schueler where "
                           "VerkehrsspracheFamilie is not null and length(VerkehrsspracheFamilie)=2"),
            students))
        return false;
    // Maps the upper-case iso2 code to the kuerzel. The student's value is upper-cased as well, so
    // "de" and "DE" find the same entry.
    QHash<QString, QString> keys;
    {
        const int iIso = mtblVerkehrssprachen->fieldIndex(QStringLiteral("iso2"));
        const int iKrz = mtblVerkehrssprachen->fieldIndex(QStringLiteral("kuerzel"));
        const bool filtered = mtblVerkehrssprachen->isFiltered();
        // Codes hidden by a filter must be found too, otherwise they would be taken for unknown.
        mtblVerkehrssprachen->setFiltered(false);
        // The backward walk makes the first row win for a repeated iso2 code.
        for (int row = mtblVerkehrssprachen->recordCount() - 1; row >= 0; --row) {
            const QString iso = mtblVerkehrssprachen->rowValue(row, iIso).toString().toUpper();
            if (!iso.isEmpty())
                keys.insert(iso, mtblVerkehrssprachen->rowValue(row, iKrz).toString());
        }
        mtblVerkehrssprachen->setFiltered(filtered);
    }
    bool ok = true;
    for (const QVariantList &row : std::as_const(students.rows)) {
        const auto key = keys.constFind(row.value(1).toString().toUpper());
        if (key == keys.constEnd())
            continue; // an unknown code stays as it is
        // execute() stands before ok, so the short-circuit of && does not skip it: after a failed
        // update the remaining students are still processed, and the failure stays in the result.
        ok = connection.execute(QStringLiteral("update Schueler set VerkehrsspracheFamilie=? where ID=?"),
                                {*key, row.value(0)}) &&
             ok;
    }
    return ok;
}

} // namespace rest
