// All catalogues and lists of one sign-in from an in-process ovrak-server over HTTPS into the
// memory tables, with the time split into transfer (waiting for the answers) and table filling.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

#include <benchmark/benchmark.h>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "server/ovrakserver.h"
#include "server/testsupport/testsupport.h"

namespace {

// Points at the server that main owns through its unique_ptr. It is set before the benchmarks run
// and goes back to null once the server is stopped, so prepareClient, which dereferences it, must
// only run between those two points.
test::TestServer *server = nullptr;
// Used twice: main puts it in the path of the create request, prepareClient in the client's
// FSchema. Both have to name the same schema.
constexpr const char *kSchema = "benchschule";

// Binds a client to the running in-process server. The port and the certificate file are asked of
// the server object, so start() has to come first. The school form set here is read back by
// signInLoad for several lists, while other calls there spell out GY themselves; a change of
// school form has to touch both places.
void prepareClient(rest::TTessilRESTHandler &rest)
{
    rest.AddTrustedCaFile(server->server().certificateFile());
    rest.FServer = QStringLiteral("127.0.0.1:%1").arg(server->server().port());
    rest.FSchema = QString::fromLatin1(kSchema);
    rest.SetUserData(QStringLiteral("root"), server->rootPassword());
    rest.FEigeneSchulform = QStringLiteral("GY");
    rest.FEigeneSchulgliederungen = QStringLiteral("G9");
    rest.FAktSchuljahr = 2024;
}

// The catalogue and list calls of the sign-in load of a Gymnasium, with the derived tables.
bool signInLoad(rest::TTessilRESTHandler &r, rest::TDM_REST &dm, bool withLists = true)
{
    using namespace rest;
    bool ok = true;
    // The request stands left of &&, so it runs even when an earlier one has failed: one pass
    // makes all its calls, and ok stays false after the first failure. The list calls further down
    // keep the same operand order.
    auto cat = [&](const char *name, db::MemTable *table, THolOptionen options = {}) {
        ok = r.KatalogdatenHolen(QString::fromLatin1(name), *table, options) && ok;
    };
    r.ResetFatalError();
    cat("SchuelerStatus", dm.mtblSchuelerStatus);
    cat("Religion", dm.mtblReligion);
    cat("Uebergangsempfehlung", dm.mtblASDUebergangsempfehlungJg5);
    cat("Jahrgaenge", dm.mtblASDZulJahrgaenge, hoSchulformen);
    cat("BilingualeSprache", dm.mtblBilingual, hoNurEigeneSchulform);
    cat("Sprachreferenzniveau", dm.mtblReferenzniveaus);
    cat("Schulform", dm.mtblSchulformen);
    dm.ErsteSchulformSIFuellen();
    cat("Foerderschwerpunkt", dm.mtblFSP, hoNurEigeneSchulform);
    // Pairs of catalogue name and target table, all loaded with cat's default, empty options. Some
    // table names differ from the catalogue name, so the pairing has to be kept by hand.
    const std::pair<const char *, db::MemTable *> teacher[] = {
        {"LehrerAbgangsgrund", dm.mtblLehrerAbgangsgrund},
        {"LehrerZugangsgrund", dm.mtblLehrerZugangsgrund},
        {"LehrerBeschaeftigungsart", dm.mtblLehrerBeschaeftigungsart},
        {"LehrerEinsatzstatus", dm.mtblLehrerEinsatzstatus},
        {"LehrerFachrichtung", dm.mtblLehrerFachrichtung},
        {"LehrerLehrbefaehigung", dm.mtblLehrerLehrbefaehigung},
        {"LehrerFachrichtungAnerkennung", dm.mtblLehrerFachrAnerkennung},
        {"LehrerLehramt", dm.mtblLehrerLehramt},
        {"LehrerLehramtAnerkennung", dm.mtblLehrerLehramtAnerkennung},
        {"LehrerLehrbefaehigungAnerkennung", dm.mtblLehrerLehrbefAnerkennung},
        {"LehrerRechtsverhaeltnis", dm.mtblLehrerRechtsverhaeltnis},
        {"LehrerAnrechnungsgrund", dm.mtblLehrerAnrechnungsgrund},
        {"LehrerMehrleistungsarten", dm.mtblLehrerMehrleistungsart},
        {"LehrerMinderleistungsarten", dm.mtblLehrerMinderleistungsart},
        {"LehrerLeitungsfunktion", dm.mtblLeitungsfunktionen},
    };
    for (const auto &[name, table] : teacher)
        cat(name, table);
    cat("Klassenart", dm.mtblKlassenart, hoNurEigeneSchulform | hoZulaessig);
    cat("Note", dm.mtblAlleNoten, hoNoten);
    // dm outlives the pass, so these two tables may still be open from the previous iteration;
    // they are closed before NotenFuellen runs. That step follows the load of Note and, like the
    // other derived steps, does not feed into ok.
    dm.mtblNoten->close();
    dm.mtblPunkte->close();
    dm.NotenFuellen();
    cat("Fach", dm.mtblASDZulFaecher);
    cat("Fachgruppe", dm.mtblFachgruppen);
    cat("Schulgliederung", dm.mtblASDSchulgl);
    cat("ZulaessigeKursart", dm.mtblASDZulKursarten, hoNurEigeneSchulform | hoZulaessig | hoKursart);
    cat("AllgemeinbildendOrganisationsformen", dm.mtblOrgForm, hoNurEigeneSchulform);
    cat("KAOAKategorie", dm.mtblKAoAKategorie, hoJahrgaenge);
    cat("KAOAMerkmal", dm.mtblKAoAMerkmal);
    cat("KAOAZusatzmerkmal", dm.mtblKAoAZusatzmerkmal);
    cat("KAOABerufsfeld", dm.mtblKAoABerufsfeld);
    cat("KAOAEbene4", dm.mtblKAoAEbene4);
    dm.FremdsprachenfaecherErmitteln();
    // With arg 0 the pass ends here, after the catalogues and the derived steps up to this point.
    if (!withLists)
        return ok;

    ok = r.ASDVerkehrssprachenHolen(*dm.mtblVerkehrssprachen) && ok;
    ok = r.ASDNationalitaetenHolen(*dm.mtblStaat) && ok;
    ok = r.ASDAllgMerkmaleHolen(*dm.mtblAllgMerkmale, r.FEigeneSchulform) && ok;
    ok = r.ASDEinschulungsartenHolen(*dm.mtblEinschulungsart) && ok;
    ok = r.ASDHerkunftsSchulnummernHolen(*dm.mtblASDHerkunftsSchulnummern) && ok;
    ok = r.ASDRefPaedHolen(*dm.mtblASDRefPaed, r.FEigeneSchulform) && ok;
    ok = r.LaenderHolen(*dm.mtblLaender) && ok;
    ok = r.VersetzungsvermerkeHolen(*dm.mtblVersVermerke, r.FEigeneSchulform) && ok;
    // The school form goes in twice, once bare and once inside single quotes; the options call
    // below takes the same pair.
    ok =
        r.PruefungsordnungenHolen(*dm.mtblPruefOrdnungen, QStringLiteral("GY"), QStringLiteral("'GY'")) && ok;
    ok = r.PruefungOrd_OptionenHolen(*dm.mtblPruefOrd_Optionen, QStringLiteral("GY"),
                                     QStringLiteral("'GY'")) &&
         ok;
    dm.Hole_PruefOrd_Optionen_Distinct();
    ok = r.SPNiveausHolen(*dm.mtblSPNiveaus) && ok;
    ok = r.KelvSchulenHolen(*dm.mtblKelvSchulen) && ok;
    ok = r.SchultraegerHolen(*dm.mtblSchultraeger) && ok;
    ok = r.ASDHerkunftsschulformenHolen(*dm.mtblASDHerkunftsschulformen) && ok;
    ok = r.KompetenzgruppenHolen(*dm.mtblKompetenzgruppen) && ok;
    ok = r.KompetenzenHolen(*dm.mtblKompetenzen) && ok;
    // Kinds A and B are loaded into the same table, which is closed once before the pair and not
    // between them. The ES table receives kind A only, requested with GY.
    dm.mtblASDAbgangsarten->close();
    dm.mtblASDAbgangsartenES->close();
    ok = r.ASDAbgangsartenHolen(*dm.mtblASDAbgangsarten, QStringLiteral("A"), {}, {}) && ok;
    ok = r.ASDAbgangsartenHolen(*dm.mtblASDAbgangsarten, QStringLiteral("B"), {}, {}) && ok;
    ok = r.ASDAbgangsartenHolen(*dm.mtblASDAbgangsartenES, QStringLiteral("A"), {}, QStringLiteral("GY")) &&
         ok;
    dm.mtblASDHerkunftsarten->close();
    ok = r.ASDHerkunftsartenHolen(*dm.mtblASDHerkunftsarten) && ok;
    dm.mtblASDFachklassen->close();
    ok = r.ASDFachklassenHolen(*dm.mtblASDFachklassen) && ok;
    dm.mtblStrassen->close();
    ok = r.StrassenHolen(*dm.mtblStrassen, {QStringLiteral("Kelvstadt"), QStringLiteral("Oberkelv")}) && ok;
    return ok;
}

// Arg 1: catalogues and lists; 0: the public catalogue documents alone (no sign-in check at
// the server, whose password hash check weighs on every list request).
void BM_SignInCataloguesAndLists(benchmark::State &state)
{
    const bool withLists = state.range(0) != 0;
    // Client and tables are built once per call of the benchmark, outside the timed loop, so each
    // iteration measures a reload into the same tables rather than their construction.
    rest::TTessilRESTHandler r;
    prepareClient(r);
    rest::TDM_REST dm;
    double transfer = 0;
    double total = 0;
    for (auto _ : state) {
        // Reset for each pass, so that the value added to transfer below covers this pass alone,
        // just as the timer started next does.
        r.resetTransferTime();
        QElapsedTimer timer;
        timer.start();
        // A failed request ends the benchmark with the client's collected messages, before any
        // counter is set, so no split is reported for an incomplete load.
        if (!signInLoad(r, dm, withLists)) {
            state.SkipWithError(r.FFehlerMeldungen.join(QLatin1Char('|')).toStdString().c_str());
            return;
        }
        total += double(timer.nsecsElapsed());
        transfer += double(r.transferNanoseconds());
    }
    const double n = double(state.iterations());
    state.counters["transfer_ms"] = transfer / n / 1e6;
    // Filling is not timed itself: it is whatever part of the pass was not counted as transfer,
    // derived steps included. Sums are in nanoseconds, hence the 1e6 for milliseconds. With 4
    // iterations, a total of 2.0e9 and a transfer of 1.5e9, this gives 375 ms transfer, 125 ms
    // filling and a share of 25 percent.
    state.counters["filling_ms"] = (total - transfer) / n / 1e6;
    state.counters["filling_share_pct"] = total > 0 ? 100.0 * (total - transfer) / total : 0;
}
// Real time is needed because the client spends part of each pass waiting for answers, which CPU
// time of the benchmark thread would leave out.
BENCHMARK(BM_SignInCataloguesAndLists)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

} // namespace

// Brings up the server and creates the schema before the benchmarks start, so neither counts
// towards the measured time. If either step fails, the program returns 1 without running a
// benchmark.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto owned = std::make_unique<test::TestServer>();
    server = owned.get();
    QString error;
    if (!server->start(&error)) {
        fprintf(stderr, "ovrak-server: %s\n", qPrintable(error));
        return 1;
    }
    auto res = server->rootClient()->Post(std::string("/api/schema/root/create/") + kSchema,
                                          R"({"user":"bench_db","password":"Bench-Kennwort 1"})",
                                          "application/json");
    // res is empty when no answer came at all, so it is tested before the status is read.
    if (!res || res->status != 200) {
        fprintf(stderr, "Das Schema kann nicht angelegt werden.\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stopped only after the last benchmark has returned; the object itself is freed when owned
    // goes out of scope.
    server->server().stop();
    server = nullptr;
    return 0;
}
