// The report scripts' own functions:
// (1) SchuljahrToStr called a million times from a template script in the restricted profile
//     (the profile of templates from shared folders) against the direct C++ call. Goal: at most 10x.
//     The restricted profile allows a million steps per evaluation, so the script runs its loop of
//     10,000 calls a hundred times.
// (2) ReplaceDefault over 1,000 parents' letters (one per student with the student's first guardian)
//     against a hand-written loop that replaces the same placeholders from the same fields. Both walk
//     the same records. Goal: at most 2x.

#include <QGuiApplication>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/textfunctions.h"
#include "formula/functionregistry.h"
#include "formula/parser.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "reports/skript/platzhalter.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/skript/texte.h"

namespace skriptfunktionen_bench {

// Must stay a multiple of ProSkriptlauf: 1,000,000 / 10,000 gives 100 script runs. With a
// remainder the integer division would drop calls that the rate counter still reports.
constexpr int Aufrufe = 1000000;
constexpr int ProSkriptlauf = 10000;
constexpr int Briefe = 1000;

QTemporaryDir *g_dir = nullptr;
bool g_ok = false;
// The last text of each side, printed next to each other by main so that a difference between
// script and direct call shows up.
QString g_ergebnisSkript, g_ergebnisDirekt;
// Summed lengths of all letters of one pass, for the same comparison between ReplaceDefault and
// the hand-written loop.
qint64 g_laengeFunktion = 0, g_laengeHand = 0;

// Until the bridge of the signatures exists: the registry's entry as a raw function of the run's
// function registry, arguments converted to the declared Integer types.
void eintragen(formula::TEPRegFuncs &funcs, reports::skript::Lauf &lauf)
{
    // The lambda keeps the entry's pointer by value but lauf by reference, so lauf has to live for
    // as long as the parser evaluates expressions with this function.
    const reports::skript::Funktion *f = reports::skript::FunktionSuchen(QStringLiteral("SchuljahrToStr"));
    funcs.RegFuncs().AddFuncObject(
        QStringLiteral("SchuljahrToStr"),
        [f, &lauf](formula::TParserOperation &op) {
            // The converted arguments are built afresh for each call, so the cost of the vector
            // and of both conversions is part of the script's measured time.
            std::vector<formula::Variant> werte{formula::Variant(op.arg(0).toInt()),
                                                formula::Variant(op.arg(1).toInt())};
            reports::skript::Aufruf a(lauf, werte);
            *op.Dest = f->koerper(a);
        },
        2, QStringLiteral("school year text"), formula::fct_Custom);
}

// The registry, the variables and the expression are set up once, ahead of the timed loop. An
// iteration then makes 100 runs of 10,000 calls, a million in all, as many as BM_SchuljahrDirekt
// makes.
void BM_SchuljahrImSkript(benchmark::State &state)
{
    formula::TEPRegFuncs funcs(nullptr, formula::TEPRegFuncs::Profile::Restricted);
    reports::skript::Lauf lauf;
    eintragen(funcs, lauf);
    formula::TExParser p;
    p.SetRegFuncs(&funcs);
    p.SetVariable(QStringLiteral("i"), formula::Variant(qint32(0)));
    // Receives the result of each call in the script and is read back after the timed loop for the
    // printout in main.
    p.SetVariable(QStringLiteral("s"), formula::Variant(QString()));
    p.SetExpr(QStringLiteral("for i := 1 to %1 do s := SchuljahrToStr(2024, 1);").arg(ProSkriptlauf));
    for (auto _ : state) {
        for (int k = 0; k < Aufrufe / ProSkriptlauf; ++k)
            p.F();
    }
    g_ergebnisSkript = p.GetVariable(QStringLiteral("s")).toString();
    // One iteration stands for 1,000,000 calls, so three iterations in 1.5 s are reported as two
    // million calls per second.
    state.counters["Aufrufe/s"] =
        benchmark::Counter(double(Aufrufe), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SchuljahrDirekt(benchmark::State &state)
{
    QString s;
    for (auto _ : state) {
        for (int k = 0; k < Aufrufe; ++k) {
            s = reports::skript::SchuljahrZuText(2024, 1);
            // Keeps the compiler from dropping calls whose result is overwritten at once; the loop
            // would otherwise measure less than a million calls.
            benchmark::DoNotOptimize(s);
        }
    }
    g_ergebnisDirekt = s;
    state.counters["Aufrufe/s"] =
        benchmark::Counter(double(Aufrufe), benchmark::Counter::kIsIterationInvariantRate);
}

// Uses placeholders both with and without the underscore after the first dollar sign, so that both
// replacement passes find work, and pairs of the form &one%other& for the step that depends on the
// gender. It holds umlauts and is therefore read with fromUtf8.
const char *const Brief =
    "$_ERZ_ADRESSAnrede$\r\n$_ERZ_Strasse$\r\n$_ERZ_PLZ_Ort$\r\n\r\n"
    "Einladung zum Elternsprechtag\r\n\r\n$_ERZ_FORMALEAnrede$\r\n\r\n"
    "wir laden Sie herzlich zum Elternsprechtag ein. Gern möchten wir mit Ihnen über die Entwicklung "
    "&Ihres Sohnes%Ihrer Tochter& $_Vorname$ sprechen. $_ER_ODER_SIE$ besucht zurzeit die Klasse $_Klasse$ "
    "unserer Schule. Bitte melden Sie sich im Sekretariat an, wenn Sie einen Termin wünschen; wir senden "
    "Ihnen dann die Uhrzeit und den Raum. Falls Sie verhindert sind, können Sie auch einen anderen Termin "
    "vereinbaren. Die Lehrkräfte &Ihres Sohnes%Ihrer Tochter& stehen Ihnen für Fragen zur Verfügung.\r\n\r\n"
    "Die Schülerakte ($Name_Vorname$, $Vorname_Name$) liegt bereit. Anschrift laut Akte: $Strasse$, "
    "$PLZ_Ort$. Ansprechpartner für $_ERZ_VornameN_UND_Name$ ist die Klassenleitung der Klasse $Klasse$.\r\n\r\n"
    "Mit freundlichen Grüßen\r\n\r\nDie Schulleitung\r\n\r\n"
    "Rückmeldung: Wir nehmen am Elternsprechtag teil ( ) / nicht teil ( ).\r\n"
    "Name des Kindes: $_Name_Vorname$ ($_SOHN_ODER_TOCHTER$), $_ADRESSAnrede$ $_Name$";

// The data for the letters. Members are destroyed from the bottom up, so dm goes before the two
// connections it was given; keep their order. The two queries belong to dm. Every early return of
// the constructor leaves ok false.
struct Umgebung
{
    db::Connection con;
    std::unique_ptr<db::Connection> bericht;
    std::unique_ptr<TdmReports> dm;
    db::Query *schueler = nullptr, *erzieher = nullptr;
    bool ok = false;
    Umgebung()
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = g_dir->filePath(QStringLiteral("schule.sqlite"));
        if (!con.open(p))
            return;
        QString f;
        bericht = OpenReportConnection(con, &f);
        if (!bericht)
            return;
        dm = std::make_unique<TdmReports>(bericht.get(), &con);
        dm->Initialisieren();
        // the first 1,000 students with a guardian, and that guardian, in the same order
        dm->SetUserSQLText(QStringLiteral(
            "SELECT Schueler.*, Klassen.Klasse AS Klasse FROM Schueler LEFT JOIN SchuelerLernabschnittsdaten LA "
            "ON LA.Schueler_ID=Schueler.ID AND LA.Schuljahresabschnitts_ID=Schueler.Schuljahresabschnitts_ID AND "
            "LA.WechselNr=0 LEFT JOIN Klassen ON Klassen.ID=LA.Klassen_ID WHERE Schueler.ID IN (SELECT Schueler_ID "
            "FROM SchuelerErzAdr) ORDER BY Schueler.ID"));
        if (!dm->AbfrageAufAuswahl())
            return;
        schueler = dm->qrySchueler();
        erzieher = dm->qrySchErzAdr();
        // Reuses the module's guardian query with other SQL: the lowest ID per student is kept, so
        // of the guardians 7 and 9 of one student only 7 stays. Sorting by Schueler_ID matches the
        // students' order by ID, which lets both cursors advance together.
        erzieher->close();
        erzieher->setSql(QStringLiteral("SELECT * FROM SchuelerErzAdr WHERE ID IN (SELECT MIN(ID) FROM "
                                        "SchuelerErzAdr GROUP BY Schueler_ID) ORDER BY Schueler_ID"));
        if (!erzieher->open()) {
            std::fprintf(stderr, "guardians: %s\n", qPrintable(erzieher->lastError()));
            return;
        }
        // Equal counts guard the pairing: with a row too many on one side the two cursors would
        // drift apart and letters would mix student and guardian. At least Briefe records are
        // needed because briefe does not test for the end.
        ok = schueler->recordCount() >= Briefe && erzieher->recordCount() == schueler->recordCount();
        if (!ok)
            std::fprintf(stderr, "students %d, guardians %d\n", schueler->recordCount(), erzieher->recordCount());
    }
    // Rewinds both queries, then calls ersetzen once per pair of records and adds up the lengths.
    // The callable reads the current records and must not move the cursors itself. Rewinding makes
    // each iteration cover the same 1,000 letters.
    template <class F>
    qint64 briefe(F &&ersetzen)
    {
        qint64 laenge = 0;
        schueler->first();
        erzieher->first();
        for (int k = 0; k < Briefe; ++k) {
            laenge += ersetzen().size();
            schueler->next();
            erzieher->next();
        }
        return laenge;
    }
};

// The letters' data, or null with the benchmark skipped.
std::unique_ptr<Umgebung> umgebung(benchmark::State &state)
{
    if (!g_ok) {
        state.SkipWithError("no demo school");
        return nullptr;
    }
    // Each benchmark gets its own connections and cursors. This happens before the timed loop, so
    // opening and querying are not measured.
    auto u = std::make_unique<Umgebung>();
    if (!u->ok) {
        state.SkipWithError("no letters");
        return nullptr;
    }
    return u;
}

void BM_ReplaceDefault(benchmark::State &state)
{
    const auto u = umgebung(state);
    if (!u)
        return;
    // Converted once outside the loop, as in the hand-written version, so that neither side is
    // charged for decoding the text.
    const QString brief = QString::fromUtf8(Brief);
    for (auto _ : state)
        g_laengeFunktion = u->briefe([&] { return reports::skript::StandardPlatzhalterErsetzen(*u->dm, brief); });
}

// The same placeholders, their fields found once, replaced in the same order; then the alternatives.
void BM_ReplaceDefault_Hand(benchmark::State &state)
{
    const auto u = umgebung(state);
    if (!u)
        return;
    struct Platz
    {
        const char *name;
        db::Dataset *d;
        const char *feld; // null: PLZ and Ortsname
    };
    db::Dataset *s = u->schueler, *e = u->erzieher;
    // The closing dollar sign is part of each name, so "$_Name$" does not match inside
    // "$_Name_Vorname$" and the shorter names may come first.
    const Platz plaetze[] = {
        {"$_Name$", s, "Name"},
        {"$_Vorname$", s, "Vorname"},
        {"$_Name_Vorname$", s, "NameVorname"},
        {"$_Vorname_Name$", s, "VornameName"},
        {"$_Anrede$", s, "Anrede"},
        {"$_ER_ODER_SIE$", s, "ErSie"},
        {"$_SOHN_ODER_TOCHTER$", s, "SohnOderTochter"},
        {"$_ADRESSAnrede$", s, "AdressAnrede"},
        {"$_Strasse$", s, "Strasse"},
        {"$_PLZ_Ort$", s, nullptr},
        {"$_Klasse$", s, "Klasse"},
        {"$_ERZ_ADRESSAnrede$", e, "BriefAnrede"},
        {"$_ERZ_FORMALEAnrede$", e, "FormaleAnrede"},
        {"$_ERZ_VornameN_UND_Name$", e, "VornamenUndName"},
        {"$_ERZ_Strasse$", e, "ErzStrasse"},
        {"$_ERZ_PLZ_Ort$", e, nullptr},
    };
    // A placeholder made ready for the loop: both spellings and either one field or the pair of
    // postcode and town. Field pointers are looked up once and then read for each record, which
    // works because briefe only moves the cursors and leaves the datasets open.
    struct Bereit
    {
        QString mit, ohne;
        db::Field *feld = nullptr, *plz = nullptr, *ort = nullptr;
    };
    std::array<Bereit, std::size(plaetze)> bereit;
    for (size_t k = 0; k < std::size(plaetze); ++k) {
        bereit[k].mit = QString::fromLatin1(plaetze[k].name);
        // Removes the character at index 1, the underscore: "$_ERZ_Strasse$" becomes
        // "$ERZ_Strasse$", and the later underscore stays.
        bereit[k].ohne = QString(bereit[k].mit).remove(1, 1);
        if (plaetze[k].feld) {
            bereit[k].feld = plaetze[k].d->findField(QLatin1String(plaetze[k].feld));
        } else {
            bereit[k].plz = plaetze[k].d->findField(QStringLiteral("PLZ"));
            bereit[k].ort = plaetze[k].d->findField(QStringLiteral("Ortsname"));
        }
    }
    db::Field *geschlecht = s->findField(QStringLiteral("Geschlecht"));
    const QString brief = QString::fromUtf8(Brief);
    // Without a single field the value is postcode, space, town. A field that was not found counts
    // as empty text, so the space remains even when both are missing.
    auto wert = [](const Bereit &b) {
        if (b.feld)
            return b.feld->asString();
        return (b.plz ? b.plz->asString() : QString()) + QLatin1Char(' ') + (b.ort ? b.ort->asString() : QString());
    };
    for (auto _ : state) {
        g_laengeHand = u->briefe([&] {
            QString t = brief;
            // All spellings with the underscore are replaced before the first one without it. Each
            // replacement searches the text as the earlier ones left it, so the order of plaetze
            // and of the two passes is part of the comparison.
            for (const Bereit &b : bereit)
                t.replace(b.mit, wert(b), Qt::CaseInsensitive);
            for (const Bereit &b : bereit)
                t.replace(b.ohne, wert(b), Qt::CaseInsensitive);
            // Comes last, on the text with the fields filled in; a missing gender field is passed
            // on as 0.
            return ResolveGenderVariants(t, geschlecht ? geschlecht->asInteger() : 0);
        });
    }
}

} // namespace skriptfunktionen_bench

int main(int argc, char **argv)
{
    using namespace skriptfunktionen_bench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    {
        db::Connection c;
        ovrak::DemoOptions o;
        // More than the 1,000 letters need, because only students with a guardian are selected.
        o.students = 1300;
        o.seed = 42;
        o.schoolYear = 2025;
        o.section = 1;
        g_ok = benchschule::DemoSchuleSchreiben(c, dir.filePath(QStringLiteral("schule.sqlite")), o);
    }
    const std::pair<const char *, void (*)(benchmark::State &)> laeufe[] = {
        {"BM_SchuljahrImSkript", &BM_SchuljahrImSkript},
        {"BM_SchuljahrDirekt", &BM_SchuljahrDirekt},
        {"BM_ReplaceDefault", &BM_ReplaceDefault},
        {"BM_ReplaceDefault_Hand", &BM_ReplaceDefault_Hand},
    };
    // The fixed iterations and repetitions become part of each name in the results. Whoever
    // changes the two numbers must also change the suffix in zeit below, or the times are not
    // found.
    for (const auto &[name, fn] : laeufe)
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->Repetitions(3)
            ->UseRealTime()
            ->DisplayAggregatesOnly(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Rebuilds the full name of a run, for example
    // "BM_ReplaceDefault/iterations:3/repeats:3/real_time", and takes its fastest repetition.
    const auto zeit = [&](const char *name) {
        return reporter.fastest(std::string(name) + "/iterations:3/repeats:3/real_time");
    };
    const double skript = zeit("BM_SchuljahrImSkript"), direkt = zeit("BM_SchuljahrDirekt");
    // The times are in milliseconds, hence the factor 1000 in the rates: 1,000,000 calls in 500 ms
    // make 2,000,000 calls per second.
    if (skript > 0 && direkt > 0)
        std::printf("SchuljahrToStr, %d calls: script %.1f ms (%.0f calls/s), direct %.1f ms (%.0f calls/s), ratio "
                    "of the fastest %.2f (goal: at most 10); results \"%s\" and \"%s\"\n",
                    Aufrufe, skript, Aufrufe / skript * 1000.0, direkt, Aufrufe / direkt * 1000.0, skript / direkt,
                    qPrintable(g_ergebnisSkript), qPrintable(g_ergebnisDirekt));
    const double funktion = zeit("BM_ReplaceDefault"), hand = zeit("BM_ReplaceDefault_Hand");
    if (funktion > 0 && hand > 0)
        std::printf("ReplaceDefault, %d letters: %.2f ms, hand-written loop %.2f ms, ratio of the fastest %.2f "
                    "(goal: at most 2); letter lengths %lld and %lld\n",
                    Briefe, funktion, hand, funktion / hand, g_laengeFunktion, g_laengeHand);
    benchmark::Shutdown();
    return 0;
}
