/*
 * Builds the catalogue objects of the data module, keeps them alive and decides who may change
 * them. LehrerKatalogAnlegen and KatalogObjekteAnlegen describe each object as a Definition, which
 * anlegen turns into a configured object, publishes under its name and stores in one shared
 * registry. Building needs DM1, and a failed reading leaves its text for KatalogFehler.
 * KatalogRechteAnwenden then walks the same registry, so it has to run after the building, and
 * KatalogObjekteFreigeben empties it in reverse order. The remaining methods belong to three
 * catalogue classes with special handling of addresses, leaving reasons and texts.
 */
#include "core/datamodule/katalogregistry.h"

#include <QHash>
#include <memory>
#include <vector>

#include "core/datamodule/datenmodulabfragen.h"
#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/rest/fachgruppenfarben.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/tableobjects/cataloghost.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/tableobjects/schluesselobjekt.h"

// The klasse strings in KatalogObjekteAnlegen spell these four class names letter for letter,
// because anlegen looks a class up by its text. A renamed class has to change in both places.
TESSIL_KATALOG_KLASSE(TAllgemeinAdresse);
TESSIL_KATALOG_KLASSE(TEntlassungsGruend);
TESSIL_KATALOG_KLASSE(TTextDateien);
TESSIL_KATALOG_KLASSE(TLernplattform);

namespace {

// The parts are column, caption, required and visible, with + for yes and - for no.
// "Sichtbar;Sichtbar;-;+" is therefore an optional column that is shown under its own name.
const QString kSichtbarDef = QStringLiteral("Sichtbar;Sichtbar;-;+");
const QString kSortierungDef = QStringLiteral("Sortierung;Sortierung;-;+");

// Pairs an object with the name it was published under, so that freeing can withdraw exactly that
// name. The entry owns the object; pointers handed out elsewhere merely borrow it.
struct Eintrag
{
    QString name;
    std::unique_ptr<TBasisObjekt> objekt;
};

struct Registry
{
    // Kept in order of creation. KatalogObjektNamen reports this order and KatalogObjekteFreigeben
    // runs through it backwards.
    std::vector<Eintrag> objekte;
    // Remembers that the create hook has run, so that it runs once per build and the release hook
    // is called just when there is something to release.
    bool gruppenAktion = false;
    // Text of the last failed opening or reading. Both build functions clear it at their start, so
    // it describes the latest build and not an earlier one.
    QString fehler;
};

Registry &registry()
{
    // A function-local static is constructed at the first call, which makes the registry usable
    // regardless of the order in which other static objects are initialised.
    static Registry r;
    return r;
}

// Classes whose objects are key objects even while their own class is not built.
bool istSchluesselKlasse(const QString &klasse)
{
    return klasse == u"TReligion" || klasse == u"TFoerderschweRPunkt" || klasse == u"TOrt" ||
           klasse == u"TSchluesselObjekt" || klasse == u"TAbteilung_Klassen";
}

// Filled by position in the braced lists further down, so the order of the members is part of the
// contract. Inserting or swapping a member shifts the values of the calls, and neighbouring bool
// members would change meaning without a compile error. Trailing members may be left out and then
// take their defaults, as the teacher and class definitions do with refresh.
struct Definition
{
    // This and klasse are converted with fromLatin1, so they should stay plain ASCII. Captions
    // with umlauts go through the QString members instead.
    const char *objektName;
    const char *klasse;
    db::Query *query;
    QString name;
    QString tabelle;
    QStringList felder;
    // Set to false where a definition lists these two columns itself or where the table does not
    // have them; otherwise they would be appended a second time or name missing columns.
    bool standardFelder = true; // Sichtbar and Sortierung after the listed fields
    // Each entry holds the column list, a semicolon and the caption. Several columns are separated
    // by commas, as in "BKIndexTyp,Bezeichnung;Gliederung,Bezeichnung".
    QStringList sortierungen;
    QString pflicht;
    bool idFeld = true; // IDFeld "ID"
    bool refresh = false;
};

// Creates, configures, publishes and stores one object. The returned pointer is borrowed: it stays
// valid until KatalogObjekteFreigeben, also while the registry vector grows, because growing moves
// the unique_ptr and not the object behind it. Callers use it for settings that Definition has no
// member for. Nothing checks for an existing entry of the same name, so a rebuild needs
// KatalogObjekteFreigeben first.
TBasisObjekt *anlegen(const Definition &d)
{
    std::unique_ptr<TBasisObjekt> objekt;
    const QString klasse = QString::fromLatin1(d.klasse);
    // A registered class takes precedence. Without one, a name such as "TReligion" still yields a
    // TSchluesselObjekt, so the later call of schluessel finds the type it needs and the lookup
    // settings take effect.
    if (!KatalogKlasseRegistriert(klasse) && istSchluesselKlasse(klasse))
        objekt = std::make_unique<TSchluesselObjekt>(d.query);
    else
        objekt = KatalogObjektErzeugen(klasse, d.query);
    objekt->Name = d.name;
    objekt->setTabellenname(d.tabelle);
    objekt->Felder() = d.felder;
    // The common columns come after the listed ones, so the order in the definition decides what
    // stands in front of them.
    if (d.standardFelder)
        objekt->Felder() << kSichtbarDef << kSortierungDef;
    objekt->SortierFelder() = d.sortierungen;
    objekt->RequiredFields = d.pflicht;
    if (d.idFeld)
        objekt->IDFeld = QStringLiteral("ID");
    objekt->LookupsRefreshAfterEdit = d.refresh;
    TBasisObjekt *raw = objekt.get();
    const QString name = QString::fromLatin1(d.objektName);
    // Publishing comes after the configuration, so code that finds the object by name gets its
    // fields, sorting and required columns already set.
    KatalogObjektSetzen(name, raw);
    registry().objekte.push_back({name, std::move(objekt)});
    return raw;
}

// Reads the visible rows and turns a failure into the text for KatalogFehler. Callers return false
// straight away, so the text of the first failure survives.
bool sichtbareLesen(TBasisObjekt *o)
{
    if (o->Lese_Sichtbare_Daten())
        return true;
    // The reading error goes to the sign-in sequence.
    registry().fehler = QStringLiteral("Der Katalog \"%1\" kann nicht gelesen werden: %2")
                            .arg(o->Name.isEmpty() ? o->Tabellenname() : o->Name, o->LastMessage());
    return false;
}

// Tells a key object which of its columns holds a key and where the matching text is found. For
// Ort_ID the key column is ID in the town query and the text shown is PLZ. lookup may be null when
// the server lists do not exist.
void schluessel(TBasisObjekt *o, const QString &feld, db::Dataset *lookup, const QString &key,
                const QString &text)
{
    // An object of another type is left as it is. The call can therefore follow anlegen without
    // asking which class was really built.
    auto *s = dynamic_cast<TSchluesselObjekt *>(o);
    if (!s)
        return;
    s->SchluesselFeldname = feld;
    s->LookupDatenquelle = lookup;
    s->LookupSchluesselFeldname = key;
    s->LookupBezFeldname = text;
}

// Fetches a query by its name from the other data modules. The sections that depend on such a
// query test the result for null and leave out their object when it is not there.
db::Query *dm2(const char *name)
{
    return DatenmodulAbfrage(QString::fromLatin1(name));
}

TSchulForm schulform()
{
    // Without an own school the form falls back to sfG. The sections for sfWB, sfBK and sfSB are
    // then skipped, while the kindergarten catalogue is built.
    return EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
}

bool einerVon(TSchulForm sf, std::initializer_list<TSchulForm> liste)
{
    for (TSchulForm s : liste)
        if (s == sf)
            return true;
    return false;
}

// Finds a row by its exact Bezeichnung, without moving the current row.
bool hatBezeichnung(db::Dataset &q, const QString &text)
{
    db::Field *f = q.findField(QStringLiteral("Bezeichnung"));
    if (!f)
        return false;
    // The comparison is case-sensitive and covers the rows the query holds at this moment, so the
    // caller decides through its preceding read which rows count as present.
    for (int r = 0; r < q.recordCount(); ++r)
        if (q.rowValue(r, f->index()).toString() == text)
            return true;
    return false;
}

// Appends one seed row; a failing post is cancelled without a message.
void seedAnlegen(TBasisObjekt &objekt, const QList<QPair<QString, QVariant>> &werte)
{
    db::Query *q = objekt.Datenquelle();
    // The previous value is kept and put back at the end, because the caller may already have been
    // working in automatic mode.
    const bool automatic = objekt.Automatic;
    objekt.Automatic = true; // no message, not even from the database
    if (q->append()) {
        for (const auto &w : werte)
            if (db::Field *f = q->findField(w.first))
                f->setValue(w.second);
        // The state is checked because a failed post may or may not leave the row open. Cancelling
        // an open row keeps the query usable for the next seed.
        if (!q->post() && (q->state() == db::DatasetState::Insert || q->state() == db::DatasetState::Edit))
            q->cancel();
    }
    objekt.Automatic = automatic;
}

} // namespace

// Returns the one shared set of callbacks by reference, so other code can install its functions
// here. Each callback is tested before use, and an empty one means that the step is skipped or a
// fallback serves.
TKatalogHooks &KatalogHooks()
{
    static TKatalogHooks hooks;
    return hooks;
}

// One list shared by all callers and open to change through the reference. KatalogObjekteFreigeben
// empties it along with the objects.
QVector<TFilterBedingung> &FilterBedingungen()
{
    static QVector<TFilterBedingung> liste;
    return liste;
}

QStringList KatalogObjektNamen()
{
    QStringList names;
    for (const Eintrag &e : registry().objekte)
        names << e.name;
    return names;
}

// Empty after a successful build, but also when a build function returned false because DM1 does
// not exist. The return value decides, and the text merely explains.
QString KatalogFehler()
{
    return registry().fehler;
}

// ---------------------------------------------------------------- seeds

void TelefonartSicherstellen(TBasisObjekt &objekt)
{
    // An inactive query holds no rows to compare with, so seeding would add entries that may
    // already be in the table.
    db::Query *q = objekt.Datenquelle();
    if (!q || !q->isActive())
        return;
    for (const char *text : {"Festnetznummer", "Mobilnummer", "Fax-Nummer"}) {
        const QString t = QString::fromUtf8(text);
        // Each text is checked on its own. If "Fax-Nummer" alone is missing, one row is added and
        // the other two stay untouched. Added rows carry "-" in Aenderbar.
        if (!hatBezeichnung(*q, t))
            seedAnlegen(objekt, {{QStringLiteral("Bezeichnung"), t},
                                 {QStringLiteral("Aenderbar"), QStringLiteral("-")}});
    }
}

// Seeds a completely empty table, unlike TelefonartSicherstellen, which fills gaps. As soon as one
// row exists nothing is added, so entries a user has deleted do not come back while others remain.
void TeilleistungsartSicherstellen(TBasisObjekt &objekt)
{
    db::Query *q = objekt.Datenquelle();
    if (!q || !q->isActive() || !q->isEmpty())
        return;
    int nummer = 0;
    for (const char *text : {"Klassenarbeit/Klausur", "Projektarbeit", "sonstige Mitarbeit"}) {
        // Counted before the check, so the numbers follow the list: 1 for "Klassenarbeit/Klausur",
        // 2 for "Projektarbeit" and 3 for "sonstige Mitarbeit". A skipped text would leave a gap
        // and not shift the others.
        ++nummer;
        const QString t = QString::fromUtf8(text);
        if (!hatBezeichnung(*q, t))
            seedAnlegen(objekt, {{QStringLiteral("Bezeichnung"), t}, {QStringLiteral("Sortierung"), nummer}});
    }
}

// ---------------------------------------------------------------- the objects

bool LehrerKatalogAnlegen()
{
    // Builds the teacher and class catalogues separately from the remaining ones, but into the
    // same registry. Objects made here are therefore covered by the same rights and the same
    // release.
    registry().fehler.clear();
    if (!DM1)
        return false;
    // The casts give both elements the same type, which the braced list needs for its element type
    // to be deduced. Both queries must be open before the objects are made; the first one that
    // fails ends the function with nothing created.
    for (db::Query *q : {static_cast<db::Query *>(DM1->qryAlleKlassen),
                         static_cast<db::Query *>(DM1->qrySchuljahresabschnitte)}) {
        if (!q->isActive() && !q->open()) {
            registry().fehler = q->lastError();
            return false;
        }
    }

    TBasisObjekt *o =
        anlegen({"LehrerObjekt",
                 "TLehrer",
                 DM1->qryLehrer,
                 QStringLiteral("Lehrkräfte"),
                 QStringLiteral("K_Lehrer"),
                 {QStringLiteral("Kuerzel;internes Kürzel;+;+"), QStringLiteral("LIDKrz;LID-Krz.;-;+"),
                  QStringLiteral("Nachname;Nachname;+;+"), QStringLiteral("Vorname;Vorname;-;+"),
                  QStringLiteral("Titel;Titel;-;+"), QStringLiteral("Anrede;Anrede;-;+")},
                 true,
                 {QStringLiteral("$Nachname;Nachname"), QStringLiteral("$Kuerzel;Kürzel")},
                 QStringLiteral("Kuerzel"),
                 false});
    // The object works on qryLehrer, while TotalDataset points to a second query on the teachers.
    // The class catalogue below is paired in the same way with qryAlleKlassen, which was opened
    // above.
    o->TotalDataset = DM1->qryAlleLehrer;
    o->SuchFeld = QStringLiteral("Nachname#Nachname;Kuerzel#Kürzel");
    // The definition passed false for idFeld, so no "ID" was set and the teacher is identified by
    // Kuerzel. This is also the required column.
    o->IDFeld = QStringLiteral("Kuerzel");
    o->Lese_Alle_Daten();
    // Comes after the settings and the reading, so the set-up registered for the class meets a
    // finished object.
    KatalogObjektEinrichten(QStringLiteral("TLehrer"), *o);

    o = anlegen(
        {"KlassenObjekt",
         "TSchulKlasse",
         DM1->qryKlassen,
         QStringLiteral("Versetzungstabelle"),
         QStringLiteral("Klassen"),
         {},
         false,
         {QStringLiteral("Klasse;Interne Bezeichnung"), QStringLiteral("ASDKlasse;Statistik-Bezeichnung")},
         QStringLiteral("Klasse"),
         false});
    o->TotalDataset = DM1->qryAlleKlassen;
    o->SuchFeld = QStringLiteral("Klasse#Klasse");
    o->Lese_Alle_Daten();
    KatalogObjektEinrichten(QStringLiteral("TSchulKlasse"), *o);
    return true;
}

// Builds the other catalogues in a fixed order, because some use the rows of earlier ones. The
// first failure reported by sichtbareLesen ends the build with false; objects made until then stay
// registered and are removed by KatalogObjekteFreigeben. Catalogues read with Lese_Alle_Daten
// alone do not stop the build.
bool KatalogObjekteAnlegen(const TKatalogEinstellungen &einstellungen)
{
    registry().fehler.clear();
    if (!DM1)
        return false;
    // An empty setting keeps the colours already in effect, and without the server module there is
    // nowhere to set them.
    if (!einstellungen.FachgruppenFarben.isEmpty() && rest::DM_REST)
        rest::FachgruppenFarbenSetzen(einstellungen.FachgruppenFarben);
    // The flag prevents a second creation when the function is called again before the release. It
    // is set after the hook has returned.
    if (KatalogHooks().gruppenAktionErzeugen && !registry().gruppenAktion) {
        KatalogHooks().gruppenAktionErzeugen();
        registry().gruppenAktion = true;
    }
    const TSchulForm sf = schulform();
    // Decides on the catalogues for ways of enrolment and certificates. The specialised classes in
    // section 18 use a narrower test without sfWB.
    const bool wbbksb = einerVon(sf, {sfWB, sfBK, sfSB});
    // May be null. The sections below then pass a null lookup or drop the dependent column, and
    // the catalogue itself is still built.
    rest::TDM_REST *rest = rest::DM_REST;
    TBasisObjekt *o = nullptr;
    // The captions contain umlauts, so the literals are read as UTF-8; fromLatin1 would turn "ü"
    // into two wrong characters.
    auto f = [](const char *s) { return QString::fromUtf8(s); };

    // 3
    o = anlegen({"PersonengruppenObjekt",
                 "TPersonengruppe",
                 DM1->qryGruppe,
                 f("Personengruppen"),
                 f("Personengruppen"),
                 {f("Gruppenname;Name der Gruppe;-;+"), f("Zusatzinfo;Zusatz Info;-;+"),
                  f("SammelEMail;Sammel E-Mail;-;+"), f("GruppenArt;GruppenArt;-;+"),
                  f("Sichtbar;Sichtbar;-;-"), f("Sortierung;Sortierung;-;+")},
                 false,
                 {f("Gruppenname;Name der Gruppe;+;+"), f("GruppenArt;Gruppenart;+;+")},
                 f("Gruppenname"),
                 true,
                 true});
    if (!sichtbareLesen(o))
        return false;
    // 4
    o = anlegen({"AnkreuzfloskelnObjekt",
                 "TAnkreuzFloskeln",
                 DM1->qryAF,
                 f("Ankreuzfloskeln"),
                 f("K_Ankreuzfloskeln"),
                 {f("Abschnitt;Halbjahr;+;+"), f("FloskelText;Floskeltext;+;+"), f("Fach_ID;Fach_ID;-;-"),
                  f("Jahrgang;Jahrgang;+;-"), f("FachSortierung;Fachsortierung;-;-"),
                  f("Sichtbar;Sichtbar;-;-"), f("Sortierung;Sortierung;-;+")},
                 false,
                 {f("Abschnitt;Abschnitt;+;+"), f("FloskelText;Floskeltext;+;+"), f("Jahrgang;Jahrgang;+;+")},
                 f("FloskelText;Abschnitt;Jahrgang"),
                 true,
                 true});
    if (!sichtbareLesen(o))
        return false;
    // 5
    o = anlegen({"AdressartObjekt",
                 "TBasisObjekt",
                 DM1->qryAdressArt,
                 f("Adressarten"),
                 f("K_Adressart"),
                 {f("Bezeichnung;Adressart;+;+")},
                 true,
                 {},
                 f("Bezeichnung"),
                 true,
                 true});
    if (!sichtbareLesen(o))
        return false;
    // 6
    o = anlegen({"TelefonartObjekt",
                 "TBasisObjekt",
                 DM1->qryTelefonArt,
                 f("Telef. Ansprechpartner"),
                 f("K_TelefonArt"),
                 {f("Bezeichnung;Telef. Ansprechpartner;+;+")},
                 true,
                 {f("Bezeichnung;Telef. Ansprechpartner")},
                 f("Bezeichnung"),
                 true,
                 true});
    // With this option the rows are loaded through Lese_Alle_Daten before the missing numbers are
    // added. A failed reading does not end the build in this branch, since TelefonartSicherstellen
    // returns at once when the query is not active.
    if (einstellungen.TelefonNummernErgaenzen) {
        o->Lese_Alle_Daten();
        TelefonartSicherstellen(*o);
    } else if (!sichtbareLesen(o)) {
        return false;
    }
    // 7
    o = anlegen({"VermerkartObjekt",
                 "TVermerkArt",
                 DM1->qryVermerkArt,
                 f("Vermerkarten"),
                 f("K_Vermerkart"),
                 {f("Bezeichnung;Vermerkart;+;+")},
                 true,
                 {f("Bezeichnung;Vermerkart")},
                 f("Bezeichnung"),
                 true,
                 true});
    o->SperrFeld = f("Bezeichnung");
    // Two readings follow each other, and the second one decides which rows the query holds
    // afterwards. Its result also decides whether the build goes on.
    o->Lese_Alle_Daten();
    if (!sichtbareLesen(o))
        return false;
    // 8
    o = anlegen({"BerufObjekt",
                 "TBasisObjekt",
                 DM1->qryBeschaeftigungsart,
                 f("Berufe"),
                 f("K_BeschaeftigungsArt"),
                 {f("Bezeichnung;Beruf;+;+")},
                 true,
                 {f("Bezeichnung;Beruf")},
                 f("Bezeichnung"),
                 true,
                 true});
    if (!sichtbareLesen(o))
        return false;
    // 9
    o = anlegen({"DatenschutzObjekt",
                 "TDatenschutz",
                 DM1->qryDatenschutzKat,
                 f("DSGVO-Einwilligungen"),
                 f("K_Datenschutz"),
                 {f("Bezeichnung;Bezeichnung;+;+"), f("Schluessel;Schlüssel;-;+;+;Foto"),
                  f("PersonArt;Personenart;-;+;+;S=Schüler$L=Lehrkräfte"), f("Beschreibung;Beschreibung;-;+"),
                  f("Sortierung;Sortierung;-;+")},
                 false,
                 {f("Bezeichnung;Bezeichnung")},
                 f("Bezeichnung"),
                 true,
                 false});
    if (!sichtbareLesen(o))
        return false;
    // 10
    o = anlegen({"LernplattformObjekt",
                 "TLernplattform",
                 DM1->qryLernplattformen,
                 f("Lernplattformen"),
                 f("Lernplattformen"),
                 {f("Bezeichnung;Bezeichnung;+;+")},
                 false,
                 {f("Bezeichnung")},
                 f("Bezeichnung"),
                 true,
                 false});
    o->SperrFeld = f("Bezeichnung");
    o->Lese_Alle_Daten();
    // 11
    if (wbbksb) {
        o = anlegen({"EinschulungsartObjekt",
                     "TBasisObjekt",
                     DM1->qryEinschulungsArtAlt,
                     f("Einschulungsarten"),
                     f("K_EinschulungsArt"),
                     {f("Bezeichnung;Einschulungsart;+;+")},
                     true,
                     {f("Bezeichnung;Einschulungsart")},
                     f("Bezeichnung"),
                     true,
                     true});
        if (!sichtbareLesen(o))
            return false;
    }
    // 12
    o = anlegen({"ErzieherartObjekt",
                 "TErzieherArt",
                 DM1->qryErzieherArt,
                 f("Erzieherarten"),
                 f("K_ErzieherArt"),
                 {f("Bezeichnung;Erzieherart;+;+")},
                 true,
                 {f("Bezeichnung;Erzieherart")},
                 f("Bezeichnung"),
                 true,
                 false});
    o->SperrFeld = f("Bezeichnung");
    if (!sichtbareLesen(o))
        return false;
    // 13: the later Sortierung entry makes the column required and visible
    o = anlegen({"HaltestelleObjekt",
                 "TBasisObjekt",
                 DM1->qryHaltesTelle,
                 f("Haltestellen"),
                 f("K_Haltestelle"),
                 {f("Bezeichnung;Haltestelle;+;+"), f("EntfernungSchule;Entfernung;-;+"),
                  f("Sortierung;Sortierung;-;-"), f("Sichtbar;Sichtbar;-;+"), f("Sortierung;Sortierung;+;+")},
                 false,
                 {f("Bezeichnung;Haltestelle"), f("EntfernungSchule;Entfernung")},
                 f("Bezeichnung"),
                 true,
                 true});
    if (!sichtbareLesen(o))
        return false;
    // 14
    o = anlegen({"SportbefreiungObjekt",
                 "TBasisObjekt",
                 DM1->qrySpOrtbefreiung,
                 f("Sportbefreiungsarten"),
                 f("K_Sportbefreiung"),
                 {f("Bezeichnung;Sportbefreiungsart;+;+"), f("Sortierung;Sortierung;-;-"),
                  f("Sichtbar;Sichtbar;-;+")},
                 false,
                 {f("Bezeichnung;Sportbefreiungsart")},
                 f("Bezeichnung"),
                 true,
                 true});
    if (!sichtbareLesen(o))
        return false;
    // 15
    o = anlegen(
        {"FahrschuelerartObjekt",
         "TBasisObjekt",
         DM1->qryFahrSchuelerArt,
         f("Fahrschülerarten"),
         f("K_FahrschuelerArt"),
         {f("Bezeichnung;Fahrschülerart;+;+"), f("Sortierung;Sortierung;-;-"), f("Sichtbar;Sichtbar;-;+")},
         false,
         {f("Bezeichnung;Fahrschülerart")},
         f("Bezeichnung"),
         true,
         true});
    if (!sichtbareLesen(o))
        return false;
    // 16
    o = anlegen({"KonfessionObjekt",
                 "TReligion",
                 DM1->qryKonfession,
                 f("Konfessionen"),
                 f("K_Religion"),
                 {f("Bezeichnung;Konfession;+;+"), f("StatistikKrz;ASD-Bezeichnung;+;+"),
                  f("ZeugnisBezeichnung;Zeugnis-Bezeichnung;-;+")},
                 true,
                 {f("Bezeichnung;Konfession")},
                 f("Bezeichnung"),
                 true,
                 false});
    // Replaces the "ID" that anlegen has just set, so a denomination is identified by its
    // statistical code. The same column serves as the key for the lookup below.
    o->IDFeld = f("StatistikKrz");
    schluessel(o, f("StatistikKrz"), rest ? rest->mtblReligion : nullptr, f("schluessel"), f("text"));
    if (!sichtbareLesen(o))
        return false;
    // 17
    o = anlegen({"FoerderschwerpunktObjekt",
                 "TFoerderschweRPunkt",
                 DM1->qryFoerderschwerpunkt,
                 f("Förderschwerpunkte"),
                 f("K_Foerderschwerpunkt"),
                 {f("Bezeichnung;Interne Bezeichnung;+;+"), f("StatistikKrz;ASD-Bezeichnung;+;+")},
                 true,
                 {f("Bezeichnung;Interne Bezeichnung")},
                 f("Bezeichnung"),
                 true,
                 true});
    schluessel(o, f("StatistikKrz"), rest ? rest->mtblFSP : nullptr, f("schluessel"), f("text"));
    if (!sichtbareLesen(o))
        return false;
    // 18
    if (sf == sfBK || sf == sfSB) {
        o = anlegen({"FachklasseObjekt",
                     "TFachKlasse",
                     DM1->qryEigeneSchule_Fachklassen,
                     f("Fachklassen"),
                     f("EigeneSchule_Fachklassen"),
                     {},
                     false,
                     {f("BKIndexTyp,Bezeichnung;Gliederung,Bezeichnung")},
                     {},
                     true,
                     false});
        if (!sichtbareLesen(o))
            return false;
    }
    // 19
    if (db::Query *q = dm2("qrySchweRPunkt")) {
        o = anlegen({"SchwerpunktObjekt",
                     "TBasisObjekt",
                     q,
                     f("Schwerpunkte"),
                     f("K_Schwerpunkt"),
                     {f("Bezeichnung;Schwerpunkt;+;+")},
                     true,
                     {f("Bezeichnung;Schwerpunkt")},
                     f("Bezeichnung"),
                     true,
                     false});
        if (!sichtbareLesen(o))
            return false;
    }
    // 20
    o = anlegen({"OrtObjekt",
                 "TOrt",
                 DM1->qryOrt,
                 f("Orte"),
                 f("K_Ort"),
                 {f("PLZ;PLZ;+;+"), f("Bezeichnung;Ortsname;+;+"), f("Kreis;Kreis;-;+"), f("Land;Land;-;+")},
                 true,
                 {f("PLZ;PLZ"), f("Bezeichnung;Ortsname")},
                 f("PLZ;Bezeichnung"),
                 true,
                 true});
    o->SuchFeld = f("PLZ#Postleitzahl;Bezeichnung#OrtsName;PLZ#Postleitzahl");
    // Towns are identified by their postcode instead of the "ID" set by anlegen. The districts
    // below still refer to a town through ID, so both columns are needed.
    o->IDFeld = f("PLZ");
    schluessel(o, f("Land"), rest ? rest->mtblLaender : nullptr, f("Kurztext"), f("Langtext"));
    if (!sichtbareLesen(o))
        return false;
    // Has to follow the reading, so that lists fed by qryOrt pick up the rows just loaded. The
    // next section uses the same query as its lookup.
    DM1->LookupListenAktualisieren(DM1->qryOrt);
    // 21
    o = anlegen({"OrtsteilObjekt",
                 "TSchluesselObjekt",
                 DM1->qryOrtsteil,
                 f("Ortsteile"),
                 f("K_Ortsteil"),
                 {f("Bezeichnung;Ortsteil;+;+"), f("Ort_ID;PLZ;+;+")},
                 true,
                 {f("Bezeichnung;Ortsteil")},
                 f("Bezeichnung"),
                 true,
                 true});
    // Resolves Ort_ID against the town query loaded in the section before, which is why towns are
    // built first. A district stores the ID of the town and shows its PLZ.
    schluessel(o, f("Ort_ID"), DM1->qryOrt, f("ID"), f("PLZ"));
    if (!sichtbareLesen(o))
        return false;
    // 22
    o = anlegen({"AllgAdresseObjekt",
                 "TAllgemeinAdresse",
                 DM1->qryAllgemeinAdresse,
                 f("Allgemeine Adressen"),
                 f("K_AllgAdresse"),
                 {f("AllgAdrAusbildungsBetrieb;Ausb.-Betrieb;-;+"), f("AllgAdrName1;Name;+;+"),
                  f("AllgAdrName2;Namensergänzung;-;+"), f("AllgAdrStrassenname;Straße;-;+"),
                  f("AllgAdrHausnr;Hausnr.;-;+"), f("PLZ;PLZ;-;+"), f("Ortsname;Ort;-;+"),
                  f("AllgAdrTelefon1;1. Tel-Nr;-;+"), f("AllgAdrTelefon2;2. Tel-Nr;-;+"),
                  f("AllgAdrFax;Fax-Nr;-;+"), f("AllgAdrEmail;E-Mail;-;+"), f("Sichtbar;Sichtbar;-;+"),
                  f("AllgAdrBemerkungen;Bemerkungen;-;+"), f("Sortierung;Sortierung;-;+")},
                 false,
                 {f("AllgAdrName1;Name")},
                 f("AllgAdrName1"),
                 true,
                 false});
    o->setSortierArt(0);
    if (!sichtbareLesen(o))
        return false;
    // 23: the state's name of a school number is a lookup into the server's school list; the
    // central module declares it only when that list existed before it, so it is made here.
    db::Query *schule = DM1->qrySchule;
    if (!schule->findField(f("SchulNr_SIM_Text")) && rest) {
        // The query is closed before the field is added and is not opened again here. The reading
        // at the end of this section loads the rows, now with the additional column.
        schule->close();
        db::Field *land =
            schule->addLookupField(f("SchulNr_SIM_Text"), db::FieldType::WideMemo, 0, f("SchulNr_SIM"),
                                   rest->mtblASDHerkunftsSchulnummern, f("schulnummer"), f("bezeichnung"));
        // Cached lookup values spare a search in the school list each time a row is shown.
        land->setLookupCache(true);
    }
    o = anlegen({"SchuleObjekt",
                 "TSchule",
                 DM1->qrySchule,
                 f("Schulen"),
                 f("K_Schule"),
                 {f("SchulNr_SIM;Schul-Nr.;+;+"), f("KurzBez;Kurz-Bezeichnung;-;+"),
                  f("Name;Offizielle Bezeichnung;+;+"), f("Kuerzel;Kürzel;-;+"),
                  f("SchulformKrz;Schulform;-;+;+;$G$H$R$V$GM$GE$SK$GY$BK$S$WB$SR$SG$SB$FW"),
                  f("SchulNr_SIM_Text;Land;-;+;-"), f("Strassenname;Straße;-;+"), f("HausNr;Hausnr.;-;+"),
                  f("PLZ;PLZ;-;+"), f("Ort;Ort;-;+"), f("Telefon;Telefon;-;+"), f("Fax;Fax;-;+"),
                  f("EMail;E-Mail;-;+"), f("Schulleiter;Schulleitung;-;+")},
                 true,
                 {f("Name;Bezeichnung"), f("PLZ;PLZ"), f("Ort;Ort"), f("SchulNr;Schulnr.")},
                 f("Name"),
                 true,
                 false});
    // Without the server module the lookup field may not exist, and the list must not name a
    // column the query lacks. The semicolon in the prefix limits the match to this one entry, so
    // "SchulNr_SIM;" stays in the list.
    if (!schule->findField(f("SchulNr_SIM_Text")))
        o->Felder().removeIf(
            [](const QString &d) { return d.startsWith(QLatin1String("SchulNr_SIM_Text;")); });
    o->FrozenCols = 2;
    // The identifying column is SchulNr, although the list shows SchulNr_SIM. SchulNr appears in
    // the definition as a sorting only.
    o->IDFeld = f("SchulNr");
    if (!sichtbareLesen(o))
        return false;
    // 24
    if (einerVon(sf, {sfG, sfV, sfS, sfFW})) {
        o = anlegen({"KindergartenObjekt",
                     "TBasisObjekt",
                     DM1->qryKindergarten,
                     f("Kindergärten"),
                     f("K_Kindergarten"),
                     {f("Bezeichnung;Name;+;+"), f("PLZ;PLZ;-;+"), f("Ort;Ort;-;+"),
                      f("Strassenname;Straße;-;+"), f("HausNr;Hausnr.;-;+"), f("Tel;Tel.-Nr.;-;+"),
                      f("EMail;E-Mail;-;+"), f("Bemerkung;Bemerkung;-;+")},
                     true,
                     {f("Bezeichnung;Name"), f("PLZ;PLZ"), f("Ort;Ort")},
                     f("Bezeichnung"),
                     false,
                     false});
        if (!sichtbareLesen(o))
            return false;
    }
    // 25
    if (wbbksb) {
        // Needs both the school form and the query. The object is left out if either condition
        // fails.
        if (db::Query *q = dm2("qryZertifikate")) {
            o = anlegen({"ZertifikatObjekt",
                         "TBasisObjekt",
                         q,
                         f("Zertifikate"),
                         f("K_Zertifikate"),
                         {f("Kuerzel;Kürzel;+;+"), f("Bezeichnung;Bezeichnung;+;+")},
                         false,
                         {f("Kuerzel;Kürzel"), f("Bezeichnung;Bezeichnung")},
                         {},
                         false,
                         true});
            o->Lese_Alle_Daten();
        }
    }
    // 26
    o = anlegen({"EntlassgrundObjekt",
                 "TEntlassungsGruend",
                 DM1->qryEntlassgrund,
                 f("Entlassungsgründe"),
                 f("K_EntlassGrund"),
                 {f("Bezeichnung;Entlassungsgrund;+;+")},
                 true,
                 {f("Bezeichnung;Entlassungsgrund")},
                 f("Bezeichnung"),
                 true,
                 true});
    if (!sichtbareLesen(o))
        return false;
    // 27 and 28 come with their own classes; until those are built the objects stay unset.
    if (KatalogKlasseRegistriert(f("TFilter"))) {
        o = anlegen({"FilterObjekt",
                     "TFilter",
                     nullptr,
                     {},
                     f("TessilFilter"),
                     {f("Name;Name;+;+"), f("Beschreibung;Beschreibung;-;+")},
                     false,
                     {f("Name;Name")},
                     {},
                     false,
                     false});
        // The object made its own query (created without one): bind it to the school connection.
        if (db::Query *q = o->Datenquelle())
            q->setConnection(DM1->connection());
    }
    if (KatalogKlasseRegistriert(f("TSchuelerListe"))) {
        o = anlegen({"SchuelerListeObjekt",
                     "TSchuelerListe",
                     DM1->qrySchuelerListe,
                     {},
                     f("SchuelerListe"),
                     {},
                     false, // the table has neither Sichtbar nor Sortierung
                     {f("Bezeichnung;Bezeichnung")},
                     f("Bezeichnung"),
                     false,
                     false});
        // The object itself works on the lists, and TotalDataset gives it the query with their
        // contents.
        o->TotalDataset = DM1->qrySchuelerListe_Inhalt;
    }
    // 29
    o = anlegen({"AbteilungKlassenObjekt",
                 "TAbteilung_Klassen",
                 DM1->qryEigeneSchule_Abt_Kl,
                 f("Klassen zu Abteilung "),
                 f("EigeneSchule_Abt_Kl"),
                 {},
                 false,
                 {f("Klassen_ID;Klasse")},
                 f("Klassen_ID"),
                 false,
                 false});
    // No lookup query is passed here. The table name set below takes its place, with ID as the key
    // and Klasse as the text.
    schluessel(o, f("Klassen_ID"), nullptr, f("ID"), f("Klasse"));
    // LookupTabellenname is a member of the key class, so the base pointer has to be cast. The
    // test covers the case that another class was registered for this name.
    if (auto *s = dynamic_cast<TSchluesselObjekt *>(o))
        s->LookupTabellenname = f("Klassen");
    // 30
    o = anlegen({"AbteilungObjekt",
                 "TAbteilung",
                 DM1->qryEigeneSchule_Abteilung,
                 f("Klassengruppen/Abteilungen"),
                 f("EigeneSchule_Abteilungen"),
                 {f("Bezeichnung;Bezeichnung;+;+")},
                 true,
                 {f("Bezeichnung;Bezeichnung")},
                 f("Bezeichnung"),
                 false,
                 false});
    // The condition names a parameter, and the value for it is entered under the same name. Both
    // spellings must agree. The value is taken once, at this moment, and is 0 without an own
    // school; it has to be in place before the reading below.
    o->Zusatzbedingung = f("Schuljahresabschnitts_ID=:Schuljahresabschnitts_ID");
    o->ZusatzbedingungWerte.insert(f("Schuljahresabschnitts_ID"),
                                   EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0);
    o->Lese_Alle_Daten();
    // 31
    if (db::Query *q = dm2("qryEigeneSchule_Faecher")) {
        QStringList sorts{f("FachKrz;Kürzel"), f("Bezeichnung;Bezeichnung")};
        // The two conditions are independent of each other. sfGY gets four sortings, sfG gets
        // three with "Benutzerdefiniert", and sfBK gets three with "Benutzerdefiniert SII"
        // instead.
        if (sf != sfBK && sf != sfSB)
            sorts << f("Sortierung;Benutzerdefiniert");
        if (einerVon(sf, {sfGE, sfGY, sfWB, sfBK, sfSB}))
            sorts << f("SortierungS2;Benutzerdefiniert SII");
        o = anlegen({"FachObjekt",
                     "TSchulFach",
                     q,
                     f("Unterrichtsfächer"),
                     f("EigeneSchule_Faecher"),
                     {f("StatistikKrz;ASD-Bezeichnung;-;+")},
                     false,
                     sorts,
                     f("FachKrz"),
                     true,
                     false});
        o->TotalDataset = dm2("qryAlleFaecher");
        o->SuchFeld = f("FachKrz#Kürzel;Bezeichnung#Bezeichnung");
        // FachKrz is also the required column, so a subject needs a short name that no other
        // subject has. The description is the wording for that column.
        o->UniqueField = f("FachKrz");
        o->UniqueFieldDescr = f("internes Kürzel");
        if (!sichtbareLesen(o))
            return false;
    }
    // 32
    if (db::Query *q = dm2("qryEigeneSchule_Kursart")) {
        o = anlegen(
            {"KursartObjekt",
             "TKursart",
             q,
             f("Schülerbezogene Kursarten"),
             f("EigeneSchule_Kursart"),
             {f("Kursart;Kürzel;+;+;-"), f("KursartNum;Kursart;-;+;-"), f("Bezeichnung;Bezeichnung;+;+;-")},
             false,
             {f("Kursart;Statistik-Kürzel"), f("Bezeichnung;Bezeichnung")},
             {},
             false,
             false});
        o->setDarfAnzahlAEndern(true);
        o->Lese_Alle_Daten();
        // This dataset is closed and opened again so that it is read anew after the course types
        // have been loaded. If no data module offers it, the step is skipped.
        if (db::Dataset *allg = DatenmodulObjekt(f("mdKursartAllg"))) {
            allg->close();
            allg->open();
        }
    }
    // 33
    if (db::Query *q = dm2("qryKurse")) {
        o = anlegen({"KursObjekt",
                     "TKurs",
                     q,
                     f("Kurse"),
                     f("Kurse"),
                     {},
                     false,
                     {f("Schuljahresabschnitts_ID,ASDJahrgang,KurzBez;Jahrgang,Kurs-Bezeichnung"),
                      f("Schuljahresabschnitts_ID,ASDJahrgang,Sortierung;Jahrgang,Sortierung"),
                      f("Schuljahresabschnitts_ID,Jahrgaenge,KurzBez,ASDJahrgang;Jahrgänge,Kurs-Bezeichnung"),
                      f("Schuljahresabschnitts_ID,Jahrgaenge,Sortierung,ASDJahrgang;Jahrgänge,Sortierung")},
                     f("KurzBez"),
                     false,
                     false});
        // The course lookup is the course class's own property; the registry opens its query.
        if (db::Query *lookup = dm2("qryLookupKurse"); lookup && !lookup->isActive())
            lookup->open();
        KatalogObjektEinrichten(f("TKurs"), *o);
    }
    // 34, 35
    db::Query *stdFach = dm2("qryStdTafel_Fach");
    db::Query *stdTafel = dm2("qryStundentafel");
    // Both objects are made together or not at all, since the table of subjects and the timetable
    // templates belong to one another. Neither of them is read here.
    if (stdFach && stdTafel) {
        anlegen({"StdTafelFachObjekt",
                 "TStdTafel_Fach",
                 stdFach,
                 f("Stundentafel-Fächer"),
                 f("Stundentafel_Faecher"),
                 {},
                 false,
                 {f("Sortierung;Sortierung")},
                 f("Fach_ID"),
                 false,
                 false});
        // The default sorts by year and name. sfG sorts by name alone, while sfBK, sfSB and sfBF
        // sort by SGL and name.
        QString sort = f("ASDJahrgang,Bezeichnung;Jahrgang,Bezeichnung");
        if (sf == sfG)
            sort = f("Bezeichnung;Bezeichnung");
        else if (einerVon(sf, {sfBK, sfSB, sfBF}))
            sort = f("SGL,Bezeichnung;Gliederung,Bezeichnung");
        anlegen({"StundentafelObjekt",
                 "TStundentafel",
                 stdTafel,
                 f("Stundentafeln"),
                 f("Stundentafel"),
                 {},
                 false,
                 {sort},
                 f("Bezeichnung"),
                 false,
                 false});
    }
    // 36
    o = anlegen({"TeilleistungsartObjekt",
                 "TBasisObjekt",
                 DM1->qryEinzelleistungen,
                 f("Teilleistungsarten"),
                 f("K_Einzelleistungen"),
                 {f("Bezeichnung;Teilleistungsart;+;+"), f("Sortierung;Sortierung;-;+")},
                 false,
                 {f("Bezeichnung;Teilleistungsart")},
                 f("Bezeichnung"),
                 true,
                 false});
    // The seeding below tests whether the query is empty, so the reading has to come first. On a
    // query that is not active it does nothing.
    o->Lese_Alle_Daten();
    TeilleistungsartSicherstellen(*o);
    // 37
    if (db::Query *q = dm2("qryTextDateien")) {
        o = anlegen(
            {"TextDateienObjekt",
             "TTextDateien",
             q,
             f("Text-Dateien"),
             f("K_Textdateien"),
             {f("Text_ID;Text_ID;+;+"), f("Bezeichnung;Bezeichnung;+;+"), f("Text_Body;Text_Body;-;+")},
             false,
             {f("Bezeichnung;Bezeichnung")},
             f("Bezeichnung"),
             true,
             false});
        if (!sichtbareLesen(o))
            return false;
    }
    return true;
}

// Undoes both build functions and leaves the registry ready for a new build. Pointers obtained
// from anlegen or through the published names are invalid afterwards.
void KatalogObjekteFreigeben()
{
    Registry &r = registry();
    // Later objects may lean on earlier ones (a department on its class list): free in reverse.
    while (!r.objekte.empty()) {
        // The entry leaves the vector and its name is unset before the object is destroyed. Code
        // that runs during the destruction can then no longer reach the dying object through the
        // registry or by name.
        Eintrag e = std::move(r.objekte.back());
        r.objekte.pop_back();
        KatalogObjektSetzen(e.name, nullptr);
        e.objekt.reset();
    }
    if (r.gruppenAktion) {
        // Cleared whether or not a release hook is installed, so the next build calls the create
        // hook again.
        r.gruppenAktion = false;
        if (KatalogHooks().gruppenAktionFreigeben)
            KatalogHooks().gruppenAktionFreigeben();
    }
    FilterBedingungen().clear();
    r.fehler.clear();
}

// ---------------------------------------------------------------- rights

namespace {

// Groups the catalogues by what it takes to change them; KatalogNurLesen holds the condition for
// each group. Frei asks for nothing beyond being signed in.
enum class Regel { Frei, Stamm, StammHauptsitz, Lehrer, Teilleistung, Schluessel };

Regel regelFuer(const QString &objektName)
{
    // Built once at the first call and then shared. The keys must equal the objektName strings of
    // the definitions, since a misspelt key would silently fall under the default below.
    static const QHash<QString, Regel> regeln = {
        {QStringLiteral("KlassenObjekt"), Regel::Stamm},
        {QStringLiteral("AbteilungObjekt"), Regel::Stamm},
        {QStringLiteral("AbteilungKlassenObjekt"), Regel::Stamm},
        {QStringLiteral("StundentafelObjekt"), Regel::Stamm},
        {QStringLiteral("StdTafelFachObjekt"), Regel::Stamm},
        {QStringLiteral("FachObjekt"), Regel::StammHauptsitz},
        {QStringLiteral("KursartObjekt"), Regel::StammHauptsitz},
        {QStringLiteral("KursObjekt"), Regel::StammHauptsitz},
        {QStringLiteral("LehrerObjekt"), Regel::Lehrer},
        {QStringLiteral("TeilleistungsartObjekt"), Regel::Teilleistung},
        // The key catalogues of the quick-add buttons; the vocational classes follow this later rule.
        {QStringLiteral("FachklasseObjekt"), Regel::Schluessel},
        {QStringLiteral("OrtObjekt"), Regel::Schluessel},
        {QStringLiteral("OrtsteilObjekt"), Regel::Schluessel},
        {QStringLiteral("HaltestelleObjekt"), Regel::Schluessel},
        {QStringLiteral("ErzieherartObjekt"), Regel::Schluessel},
        {QStringLiteral("AdressartObjekt"), Regel::Schluessel},
        {QStringLiteral("VermerkartObjekt"), Regel::Schluessel},
        {QStringLiteral("KonfessionObjekt"), Regel::Schluessel},
        {QStringLiteral("FoerderschwerpunktObjekt"), Regel::Schluessel},
        {QStringLiteral("SportbefreiungObjekt"), Regel::Schluessel},
        {QStringLiteral("AllgAdresseObjekt"), Regel::Schluessel},
        {QStringLiteral("SchuleObjekt"), Regel::Schluessel},
        {QStringLiteral("EntlassgrundObjekt"), Regel::Schluessel},
    };
    // A name missing from the table counts as Frei. BerufObjekt is such a case, so anyone signed
    // in may change it; a new catalogue that needs protection must be entered above.
    return regeln.value(objektName, Regel::Frei);
}

// An administrator passes without the callback being asked. For others a missing callback means
// no, so the test on r.darf also keeps an empty function from being called.
bool darf(const TKatalogRechte &r, int recht)
{
    return r.admin || (r.darf && r.darf(recht));
}

} // namespace

// Answers true when the catalogue must not be changed. Each case states the condition for writing
// and negates it. With right 62 but away from the main site, KlassenObjekt is writable (!true)
// while FachObjekt is read-only (!(false && true)).
bool KatalogNurLesen(const QString &objektName, const TKatalogRechte &rechte)
{
    // Comes before the rule, so even the catalogues without a restriction are read-only until
    // someone has signed in.
    if (!rechte.angemeldet)
        return true;
    const bool stamm = darf(rechte, 62);
    switch (regelFuer(objektName)) {
    case Regel::Frei:
        return false;
    case Regel::Stamm:
    case Regel::Teilleistung:
        return !stamm;
    case Regel::StammHauptsitz:
        return !(rechte.hauptsitz && stamm);
    case Regel::Lehrer:
        // Right 92 alone is enough, at any site. Without it, both the main site and right 62 are
        // needed.
        return !((rechte.hauptsitz && stamm) || darf(rechte, 92));
    case Regel::Schluessel:
        return !(rechte.hauptsitz && darf(rechte, 82));
    }
    // Reached when a value has no case above. A rule added to the enum but forgotten here
    // therefore locks the catalogue instead of opening it.
    return true;
}

// Sets the rights on the objects that exist at this moment. It must be called again after a
// rebuild and after a change of user, because the result is stored in the objects and not worked
// out on access.
void KatalogRechteAnwenden(const TKatalogRechte &rechte)
{
    // IsAdmin follows right 62 and not the admin flag alone. An administrator also gets it,
    // because darf lets that flag pass, but nobody does before signing in.
    const bool stamm = rechte.angemeldet && darf(rechte, 62);
    for (const Eintrag &e : registry().objekte) {
        e.objekt->setNURLesen(KatalogNurLesen(e.name, rechte));
        e.objekt->IsAdmin = stamm;
    }
    if (EigeneSchuleObj) {
        // The own school is not part of the registry and borrows the rule of the class catalogue.
        // The year groups below borrow the stricter rule of the subjects, which also asks for the
        // main site.
        EigeneSchuleObj->setNURLesen(KatalogNurLesen(QStringLiteral("KlassenObjekt"), rechte));
        EigeneSchuleObj->IsAdmin = stamm;
    }
    if (JahrgangObj) {
        JahrgangObj->setNURLesen(KatalogNurLesen(QStringLiteral("FachObjekt"), rechte));
        JahrgangObj->IsAdmin = stamm;
    }
}

// ---------------------------------------------------------------- TAllgemeinAdresse

TAllgemeinAdresse::TAllgemeinAdresse(db::Query *query) : TBasisObjekt(query) {}

namespace {
// Runs the installed address editor or, failing that, the generic one. An id of 0 means that no
// particular address is asked for. The generic path returns the identifying value of a newly
// entered address and an empty string for editing, for a cancelled entry or when there is no host.
QString adressEditor(TBasisObjekt &o, TKatalogEditorModus modus, qint64 id, const QString &caption)
{
    // An installed editor takes over completely, including the positioning on id and the return
    // value.
    if (KatalogHooks().allgAdressenBearbeiten)
        return KatalogHooks().allgAdressenBearbeiten(o, int(modus), id, caption);
    // Until the address editor exists the generic editor serves.
    if (TCatalogHost *host = CatalogHost()) {
        // Places the query on the wanted address before the generic editor opens, since that
        // editor is not given the id.
        if (id > 0 && o.Datenquelle())
            o.Datenquelle()->locate(QStringLiteral("ID"), id);
        if (host->runCatalogEditor(o, modus, caption) && modus == TKatalogEditorModus::NeuEingeben) {
            // Read directly after the editor has closed, while the new address is still the
            // current row.
            if (db::Field *f = o.Datenquelle() ? o.Datenquelle()->findField(o.IDFeld) : nullptr)
                return f->asString();
        }
    }
    return {};
}
} // namespace

// Calls the two edit handlers itself, around the editor, so the full reading before and the
// refreshing afterwards also happen with an installed address editor.
void TAllgemeinAdresse::Bearbeiten()
{
    OnBeforeEdit();
    adressEditor(*this, TKatalogEditorModus::Bearbeiten, 0, Name + QStringLiteral(" bearbeiten"));
    OnAfterEdit();
}

QString TAllgemeinAdresse::NeuerWert()
{
    const QString result =
        adressEditor(*this, TKatalogEditorModus::NeuEingeben, 0, Name + QStringLiteral(" neu eingeben"));
    // The value has already been copied into result, so reading the rows again cannot change what
    // is returned.
    Lese_Sichtbare_Daten();
    return result;
}

void TAllgemeinAdresse::AdresseBearbeiten(qint64 adresseId)
{
    // The wanted address may be one that is not among the visible rows, so everything is loaded
    // before the editor looks for the id. The visible rows are restored afterwards.
    Lese_Alle_Daten();
    adressEditor(*this, TKatalogEditorModus::Bearbeiten, adresseId, Name + QStringLiteral(" bearbeiten"));
    Lese_Sichtbare_Daten();
}

void TAllgemeinAdresse::OnBeforeEdit()
{
    // The sorting is set before the reading, so the rows arrive in the order the editor is to
    // show.
    setSortierArt(0);
    Lese_Alle_Daten();
}

void TAllgemeinAdresse::OnAfterEdit()
{
    // Puts the visible rows back first, because the lookup lists refreshed below are fed from this
    // same query. Without DM1 the work ends here.
    Lese_Sichtbare_Daten();
    if (!DM1)
        return;
    DM1->LookupListenAktualisieren(Datenquelle());
    db::Query *alle = DM1->qryAlleAnsprechpArtner;
    // The contact persons are read anew after an edit of the addresses, and the lists that depend
    // on them are refreshed after that. In the opposite order they would be filled from the old
    // rows.
    alle->close();
    alle->open();
    DM1->LookupListenAktualisieren(alle);
}

// ---------------------------------------------------------------- TEntlassungsGruend

TEntlassungsGruend::TEntlassungsGruend(db::Query *query) : TBasisObjekt(query) {}

void TEntlassungsGruend::OnAfterEdit()
{
    // The base class does its work first, so the boxes filled by the hook are rebuilt after the
    // general steps that follow an edit.
    TBasisObjekt::OnAfterEdit();
    if (KatalogHooks().fuelleBemCombos)
        KatalogHooks().fuelleBemCombos();
}

// ---------------------------------------------------------------- TTextDateien

TTextDateien::TTextDateien(db::Query *query) : TBasisObjekt(query) {}

// Looks the text up among the loaded rows and returns the first match. An empty string can mean a
// missing query, a failed reading, an unknown number or an empty text, so callers cannot tell
// these cases apart.
QString TTextDateien::TextByID(int textId)
{
    db::Query *q = Datenquelle();
    if (!q)
        return {};
    // The rows are read on demand at the first access. Later calls work with what is already
    // loaded.
    if (!q->isActive() && !Lese_Sichtbare_Daten())
        return {};
    db::Field *id = q->findField(QStringLiteral("Text_ID"));
    db::Field *body = q->findField(QStringLiteral("Text_Body"));
    if (!id || !body)
        return {};
    // Read from the rows without moving: the current row and the grid stay as they were.
    for (int r = 0; r < q->recordCount(); ++r) {
        const QVariant v = q->rowValue(r, id->index());
        // The null test matters for the number 0: a null value converts to 0 and would otherwise
        // pass as the text with that number.
        if (!db::isNullValue(v) && v.toLongLong() == textId) {
            const QVariant text = q->rowValue(r, body->index());
            return db::isNullValue(text) ? QString() : text.toString();
        }
    }
    return {};
}

// Changes the text with this number or creates it when it does not exist yet. Returns true only
// after a successful post. The current row is restored in either case as long as its bookmark is
// still valid.
bool TTextDateien::TextByID_Save(int textId, const QString &text)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    if (!q->isActive() && !Lese_Sichtbare_Daten())
        return false;
    // Stands before the controls are switched off, so this early return leaves nothing to undo.
    // The same holds for the two returns above.
    if (!ZustandPruefen())
        return false;
    const db::Bookmark before = q->bookmark();
    // Keeps the grid from following the search and the edit. From here to enableControls there is
    // no return, and a new one would have to switch the controls on again.
    q->disableControls();
    bool ok = false;
    if (q->locate(QStringLiteral("Text_ID"), textId)) {
        ok = q->edit();
    } else {
        ok = q->append();
        if (ok) {
            q->fieldByName(QStringLiteral("Text_ID"))->setValue(textId);
            // Bezeichnung is a required column of this catalogue, so a new row gets its number as
            // a provisional name. Text 17 is called "17" until someone renames it.
            q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QString::number(textId));
        }
    }
    if (ok) {
        q->fieldByName(QStringLiteral("Text_Body"))->setValue(text);
        ok = q->post();
        // Drops the change that could not be saved. Otherwise the query would stay in its edit
        // state and the return to the old row would start with an open change.
        if (!ok && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert))
            q->cancel();
    }
    // The bookmark is empty when there was no current row, and it can become invalid through the
    // post. In both cases the query stays on the row just handled.
    if (before && q->bookmarkValid(before))
        q->gotoBookmark(before);
    q->enableControls();
    return ok;
}
