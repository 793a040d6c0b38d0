/*
 * Builds the graph of detail objects around the current student and keeps the formula parser used
 * for rule texts. One static table gives each object kind its query, table, link field, owner and
 * the school types it applies to. Building walks that table three times: it creates the objects,
 * sets their owners after the student object exists, and finally runs the registered wiring
 * functions. The objects belong to a vector in creation order, while the graph and the student
 * object hold plain pointers to them, so freeing has to clear those pointers first. Registry,
 * graph, student and parser live in function-local statics that are created on first use.
 */
#include "students/schuelerobjekte.h"

#include <QHash>
#include <QStringList>

#include "core/datamodule/dm1.h"
#include "core/school/eigeneschule.h"
#include "core/util/schooltypes.h"
#include "core/util/startmodules.h"
#include "formula/functionregistry.h"
#include "formula/parser.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelertelefon.h"

namespace {

// Registrations run from static initialisers in other source files, whose order across files is
// not fixed. A function-local static is constructed on the first call, so the hash exists
// whichever initialiser comes first.
QHash<QString, TSchuelerObjektArt> &arten()
{
    static QHash<QString, TSchuelerObjektArt> a;
    return a;
}

TSchuelerObjektGraph &graph()
{
    static TSchuelerObjektGraph g;
    return g;
}

} // namespace

bool SchuelerObjektRegistrieren(const QString &art, TSchuelerObjektArt eintrag)
{
    arten().insert(art, std::move(eintrag));
    return true;
}

// The pointer leads into the hash itself, so it holds only until the next registration; look the
// kind up again rather than keeping it. Null means that nobody registered the kind.
const TSchuelerObjektArt *SchuelerObjektArt(const QString &art)
{
    auto it = arten().constFind(art);
    return it == arten().cend() ? nullptr : &it.value();
}

const TSchuelerObjektGraph &SchuelerObjekte()
{
    return graph();
}

namespace {

// Names the object that becomes Parent in the owner pass of SchuelerObjekteErzeugen; Keiner leaves
// Parent null.
enum class Besitzer { Schueler, LernAbschnitt, FHR, Abitur, BKAbschluss, Keiner };
enum class Bedingung { Immer, Abitur, BK, ZP10 };

// One row per object kind. Where initFelder and initWerte are filled, both are semicolon lists of
// equal length that belong together by position: for SprachpruefungenHSU, "1;0" puts 1 against
// IstHSUPruefung and 0 against the second field.
struct Eintrag
{
    const char *art;
    // A function rather than a pointer, because the table is set up before the data modules exist.
    // It is asked anew on each build and gives null while its module is missing, which drops the
    // kind from the graph.
    db::Query *(*query)();
    const char *tabelle;
    const char *link;
    const char *pflicht;
    const char *initFelder;
    const char *initWerte;
    Besitzer besitzer;
    Bedingung bedingung;
    bool pruefungsObjekt;  // made only through a registered class
    bool eigeneNeuZeile;   // the central module's new-record handler stays
    bool geaenderteFelder; // changed-field tracking
};

// The cast gives the lambda the one return type db::Query *, whatever the member's own type is, so
// that it converts to the function pointer in the table.
#define DM1Q(name) [] { return static_cast<db::Query *>(DM1 ? DM1->name : nullptr); }
#define DM2Q(name) [] { return static_cast<db::Query *>(DM2 ? DM2->name : nullptr); }

// Children before their owners.
const Eintrag kEintraege[] = {
    {"Merkmale", DM1Q(qrySchuelerMerkmale), "SchuelerMerkmale", "Schueler_ID", "Kurztext", "", "",
     Besitzer::Schueler, Bedingung::Immer, false, false, true},
    {"ErzieherAdresse", DM1Q(qrySchuelerErzAdr), "SchuelerErzAdr", "Schueler_ID", "Name1|Name2", "", "",
     Besitzer::Schueler, Bedingung::Immer, false, true, true},
    {"TelefonNr", DM1Q(qrySchuelerTelNr), "SchuelerTelefone", "Schueler_ID", "Telefonnummer", "", "",
     Besitzer::Schueler, Bedingung::Immer, false, true, true},
    {"AllgemeinAdresse", DM1Q(qrySchueler_AllgAdr), "Schueler_AllgAdr", "Schueler_ID", "Adresse_ID", "", "",
     Besitzer::Schueler, Bedingung::Immer, false, true, true},
    {"KAoADaten", DM1Q(qrySchuelerKAoADaten), "SchuelerKAoADaten", "Schueler_ID", "", "", "",
     Besitzer::Schueler, Bedingung::Immer, false, false, true},
    {"DatenschutzDaten", DM1Q(qrySchuelerDatenschutzDaten), "SchuelerDatenschutz", "Schueler_ID", "", "", "",
     Besitzer::Schueler, Bedingung::Immer, false, false, true},
    {"LernplattformDaten", DM1Q(qrySchuelerLernplattformDaten), "SchuelerLernplattform", "SchuelerID", "", "",
     "", Besitzer::Keiner, Bedingung::Immer, false, false, true},
    {"Vermerk", DM1Q(qrySchuelerVermerke), "SchuelerVermerke", "Schueler_ID", "VermerkArt_ID", "", "",
     Besitzer::Schueler, Bedingung::Immer, false, false, true},
    {"Sprachenfolge", DM2Q(qrySchuelerSprachenfolge), "SchuelerSprachenfolge", "Schueler_ID", "Sprache", "",
     "", Besitzer::Schueler, Bedingung::Immer, false, false, true},
    {"SprachpruefungenHSU", DM2Q(qrySchuelerSP_HSU), "SchuelerSprachpruefungen", "Schueler_ID", "Sprache",
     "IstHSUPruefung;KannBelegungAlsFortgefuehrteSpracheErlauben", "1;0", Besitzer::Schueler,
     Bedingung::Immer, false, false, true},
    {"SprachpruefungenFSP", DM2Q(qrySchuelerSP_FSP), "SchuelerSprachpruefungen", "Schueler_ID", "Sprache",
     "IstFeststellungspruefung;KannBelegungAlsFortgefuehrteSpracheErlauben", "1;0", Besitzer::Schueler,
     Bedingung::Immer, false, false, true},
    {"ABGaenge", DM1Q(qrySchuelerAbgaenge), "SchuelerAbgaenge", "Schueler_ID", "", "", "", Besitzer::Schueler,
     Bedingung::Immer, false, false, true},
    {"LeistungsBemerkungen", DM2Q(qrySchuelerLeistungsBem), "SchuelerLD_PSFachBem", "Abschnitt_ID", "", "",
     "", Besitzer::LernAbschnitt, Bedingung::Immer, false, false, true},
    {"Foerdermassnahmen", DM1Q(qrySchuelerFoerdermassnahmen), "SchuelerFoerderempfehlungen", "Abschnitt_ID",
     "", "", "", Besitzer::LernAbschnitt, Bedingung::Immer, false, false, true},
    {"Leistungen", DM2Q(qrySchuelerLeistungen), "SchuelerLeistungsdaten", "Abschnitt_ID", "Fach_ID", "", "",
     Besitzer::LernAbschnitt, Bedingung::Immer, false, false, true},
    {"LernAbschnitt", DM2Q(qrySchuelerLernabschnitte), "SchuelerLernabschnittsdaten", "Schueler_ID", "", "",
     "", Besitzer::Schueler, Bedingung::Immer, false, false, true},
    {"FHRFaecher", DM2Q(qrySchuelerFHRFaecher), "SchuelerFHRFaecher", "Schueler_ID", "", "", "",
     Besitzer::FHR, Bedingung::Abitur, true, false, true},
    {"FHR", DM2Q(qrySchuelerFHR), "SchuelerFHR", "Schueler_ID", "", "", "", Besitzer::Schueler,
     Bedingung::Abitur, true, false, true},
    {"AbiFaecher", DM2Q(qrySchuelerAbiFaecher), "SchuelerAbiFaecher", "Schueler_ID", "", "", "",
     Besitzer::Abitur, Bedingung::Abitur, true, false, false},
    {"Abitur", DM2Q(qrySchuelerAbitur), "SchuelerAbitur", "Schueler_ID", "", "", "", Besitzer::Schueler,
     Bedingung::Abitur, true, false, false},
    {"BKFaecher", DM2Q(qrySchuelerBKFaecher), "SchuelerBKFaecher", "Schueler_ID", "", "", "",
     Besitzer::BKAbschluss, Bedingung::BK, true, false, true},
    {"BKAbschluss", DM2Q(qrySchuelerBKAbschluss), "SchuelerBKAbschluss", "Schueler_ID", "", "", "",
     Besitzer::Schueler, Bedingung::BK, true, false, true},
    {"ZP10", DM2Q(qrySchuelerZP10), "SchuelerZP10", "Schueler_ID", "", "", "", Besitzer::Schueler,
     Bedingung::ZP10, true, false, true},
};

#undef DM1Q
#undef DM2Q

// Decides from the school type whether a kind is built. A school of type sfBK without Abitur, for
// example, gets the Immer and BK kinds but neither the Abitur nor the ZP10 ones.
bool schuleHat(Bedingung b, bool hatAbitur, TSchulForm sf)
{
    switch (b) {
    case Bedingung::Immer:
        return true;
    case Bedingung::Abitur:
        return hatAbitur;
    case Bedingung::BK:
        return sf == sfBK || sf == sfSB;
    case Bedingung::ZP10:
        return sf == sfH || sf == sfV || sf == sfS || sf == sfR || sf == sfGE || sf == sfFW || sf == sfGY ||
               sf == sfWB || sf == sfSR || sf == sfSG || sf == sfSK || sf == sfGM || sf == sfPS;
    }
    return false;
}

// Owns the detail objects in creation order; SchuelerObjekteFreigeben relies on that order when it
// takes them down from the back.
std::vector<std::unique_ptr<TSchuelerAbhaengigeDaten>> &eigene()
{
    static std::vector<std::unique_ptr<TSchuelerAbhaengigeDaten>> v;
    return v;
}

std::unique_ptr<TSchueler> &aktSchueler()
{
    static std::unique_ptr<TSchueler> s;
    return s;
}

} // namespace

// Lists the whole table, including kinds that the current school or a missing query keeps out of
// the graph, so a name from here still has to be looked up in SchuelerObjekte().
QStringList SchuelerObjektArten()
{
    QStringList arten;
    for (const Eintrag &e : kEintraege)
        arten << QString::fromLatin1(e.art);
    return arten;
}

void SchuelerObjekteErzeugen()
{
    // Starting from nothing makes a repeated call possible: objects of an earlier build go before
    // new ones are attached to the same queries. If DM1 is missing, the graph stays empty and
    // AktSchueler null.
    SchuelerObjekteFreigeben();
    if (!DM1)
        return;
    const bool hatAbitur = EigeneSchuleObj && EigeneSchuleObj->HatAbitur();
    // Without an own school the type falls back to sfG and hatAbitur is false, so only the Immer
    // kinds remain.
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    TSchuelerObjektGraph &g = graph();
    for (const Eintrag &e : kEintraege) {
        db::Query *q = e.query();
        if (!q || !schuleHat(e.bedingung, hatAbitur, sf))
            continue;
        const QString art = QString::fromLatin1(e.art);
        const TSchuelerObjektArt *registriert = SchuelerObjektArt(art);
        if (e.pruefungsObjekt && !registriert)
            continue;
        // Remembered before the object is constructed on the query, so that rows with
        // eigeneNeuZeile can get this handler back whatever the construction did to it.
        const db::Dataset::Event neueZeile = q->onNewRecord;
        std::unique_ptr<TSchuelerAbhaengigeDaten> objekt;
        // A registered factory comes first, even for TelefonNr; the two built-in classes are used
        // only when there is none.
        if (registriert && registriert->erzeugen)
            objekt = registriert->erzeugen(q);
        else if (art == QLatin1String("TelefonNr"))
            objekt = std::make_unique<TSchuelerTelefon>(q);
        else
            objekt = std::make_unique<TSchuelerAbhaengigeDaten>(q);
        if (!objekt)
            continue;
        objekt->Name = art;
        objekt->setTabellenname(QString::fromLatin1(e.tabelle));
        objekt->LinkFeld = QString::fromLatin1(e.link);
        objekt->RequiredFields = QString::fromLatin1(e.pflicht);
        objekt->InitFelder = QString::fromLatin1(e.initFelder);
        objekt->InitVals = QString::fromLatin1(e.initWerte);
        objekt->UseModifiedFields = e.geaenderteFelder;
        if (e.eigeneNeuZeile)
            q->onNewRecord = neueZeile;
        // The plain pointer has to be taken before the next line moves the ownership away; after
        // the move objekt is empty.
        g.insert(art, objekt.get());
        eigene().push_back(std::move(objekt));
    }

    auto schueler = std::make_unique<TSchueler>(DM1->qrySchueler);
    schueler->ShowErrors = true;
    schueler->setTabellenname(QStringLiteral("Schueler"));
    schueler->RequiredFields = QStringLiteral("Name");
    // A kind missing from the graph yields null, so the matching member of the student object is
    // null as well.
    const auto objekt = [&g](const char *art) { return g.value(QString::fromLatin1(art)); };
    schueler->Merkmale = objekt("Merkmale");
    schueler->ErzieherAdresse = objekt("ErzieherAdresse");
    // The member needs the derived type. If another class were registered for TelefonNr, the cast
    // would give null here while the object stayed in the graph.
    schueler->TelefonNr = dynamic_cast<TSchuelerTelefon *>(objekt("TelefonNr"));
    schueler->AllgemeinAdresse = objekt("AllgemeinAdresse");
    schueler->KAoADaten = objekt("KAoADaten");
    schueler->DatenschutzDaten = objekt("DatenschutzDaten");
    schueler->LernplattformDaten = objekt("LernplattformDaten");
    schueler->Vermerk = objekt("Vermerk");
    schueler->Sprachenfolge = objekt("Sprachenfolge");
    schueler->SprachpruefungenHSU = objekt("SprachpruefungenHSU");
    schueler->SprachpruefungenFSP = objekt("SprachpruefungenFSP");
    schueler->ABGaenge = objekt("ABGaenge");
    schueler->Foerdermassnahmen = objekt("Foerdermassnahmen");
    schueler->LeistungsBemerkungen = objekt("LeistungsBemerkungen");
    schueler->Leistungen = objekt("Leistungen");
    schueler->LernAbschnitt = objekt("LernAbschnitt");
    schueler->FHRFaecher = objekt("FHRFaecher");
    schueler->FHR = objekt("FHR");
    schueler->AbiFaecher = objekt("AbiFaecher");
    schueler->Abitur = objekt("Abitur");
    schueler->BKFaecher = objekt("BKFaecher");
    schueler->BKAbschluss = objekt("BKAbschluss");
    schueler->ZP10 = objekt("ZP10");

    // Owners need a pass of their own because the table lists children first: Leistungen is
    // created before LernAbschnitt. If an owner kind was left out, its children get a null Parent.
    for (const Eintrag &e : kEintraege) {
        TSchuelerAbhaengigeDaten *o = objekt(e.art);
        if (!o)
            continue;
        switch (e.besitzer) {
        case Besitzer::Schueler:
            o->Parent = schueler.get();
            break;
        case Besitzer::LernAbschnitt:
            o->Parent = schueler->LernAbschnitt;
            break;
        case Besitzer::FHR:
            o->Parent = schueler->FHR;
            break;
        case Besitzer::Abitur:
            o->Parent = schueler->Abitur;
            break;
        case Besitzer::BKAbschluss:
            o->Parent = schueler->BKAbschluss;
            break;
        case Besitzer::Keiner:
            o->Parent = nullptr;
            break;
        }
    }
    // Taken before the move; moving a unique_ptr leaves the object at its address, so the pointer
    // stays good.
    AktSchueler = schueler.get();
    aktSchueler() = std::move(schueler);
    // The hook reads AktSchueler when it is called instead of capturing the object, so a rebuilt
    // student is picked up and a freed one is skipped.
    DM1->hooks.weitereDatenZeigen = [](qint64 id) {
        if (AktSchueler)
            AktSchueler->WeitereDatenZeigen(id);
    };
    // Children, mirrors and the like, once every object exists.
    for (const Eintrag &e : kEintraege) {
        const QString art = QString::fromLatin1(e.art);
        // A registered kind can still be absent from this graph because of the school type or a
        // missing query, hence the test with contains().
        if (const TSchuelerObjektArt *a = SchuelerObjektArt(art); a && a->verbinden && g.contains(art))
            a->verbinden(*g.value(art), g);
    }
}

// The hook and the global pointer go first, then the student object, which points to the detail
// objects, and those last. Calling it with nothing built does no harm.
void SchuelerObjekteFreigeben()
{
    if (DM1 && AktSchueler)
        DM1->hooks.weitereDatenZeigen = nullptr;
    AktSchueler = nullptr;
    aktSchueler().reset();
    graph().clear();
    // Owners go before their children.
    auto &v = eigene();
    // Popping from the back fixes the order, ZP10 first and Merkmale last; clear() would not
    // promise any order of destruction.
    while (!v.empty())
        v.pop_back();
}

namespace {

// Members are destroyed in reverse order of declaration, so the compiled rules and the parser go
// before the registry they point to. Keep registry as the first member.
struct Programmobjekte
{
    std::unique_ptr<formula::TEPRegFuncs> registry;
    std::unique_ptr<formula::TExParser> parser;
    std::unique_ptr<QStringList> regelpuffer;
    // Compiled rule texts by text; they point into the registry and go before it.
    QHash<QString, std::shared_ptr<formula::TExParser>> regeln;
};

Programmobjekte &programm()
{
    static Programmobjekte p;
    return p;
}

} // namespace

formula::TExParser *SchuelerParser()
{
    return programm().parser.get();
}

// The parser belongs to the cache. The pointer is good until the cache is emptied, which a later
// call with a new text may do, so fetch it again for each use instead of storing it.
formula::TExParser *SchuelerRegelParser(const QStringList &regel)
{
    Programmobjekte &p = programm();
    if (!p.registry)
        return nullptr;
    const QString text = regel.join(QLatin1Char('\n'));
    if (const auto it = p.regeln.constFind(text); it != p.regeln.constEnd())
        return it->get();
    // The server's lists hold a few dozen texts; anything beyond is dropped rather than kept.
    constexpr int kHoechstens = 512;
    // Counts distinct texts: with 512 stored, the next unknown one empties the whole cache before
    // it is compiled, which also ends the life of parsers handed out earlier.
    if (p.regeln.size() >= kHoechstens)
        p.regeln.clear();
    auto parser = std::make_shared<formula::TExParser>();
    parser->SetRegFuncs(p.registry.get());
    parser->AssignExpressionLines(regel);
    formula::TExParser *roh = parser.get();
    p.regeln.insert(text, std::move(parser));
    return roh;
}

// Before program start and after program end the reference leads to a separate static list, so it
// is valid even then.
QStringList &Regelpuffer()
{
    static QStringList leer;
    return programm().regelpuffer ? *programm().regelpuffer : leer;
}

void SchuelerProgrammStart()
{
    Programmobjekte &p = programm();
    // A second start changes nothing; replacing the registry would leave compiled rules pointing
    // to the old one.
    if (p.parser)
        return;
    // No class registry: rule texts reach no objects of the program.
    p.registry = std::make_unique<formula::TEPRegFuncs>(nullptr, formula::TEPRegFuncs::Profile::Restricted);
    p.parser = std::make_unique<formula::TExParser>();
    p.parser->SetRegFuncs(p.registry.get());
    p.regelpuffer = std::make_unique<QStringList>();
}

void SchuelerProgrammEnde()
{
    Programmobjekte &p = programm();
    if (p.parser) {
        // Rules and parser hold a pointer to the registry, so it is released last.
        p.regeln.clear();
        p.parser.reset();
        p.registry.reset();
    }
    p.regelpuffer.reset();
    SchuelerObjekteFreigeben();
    SchuelerStandardBeschreibungLoeschen();
}

TESSIL_START_MODULE("unit_TessilObjekte", SchuelerProgrammStart, SchuelerProgrammEnde);
