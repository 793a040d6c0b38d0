// The Abitur driver over the Q2 cohort of a 2,000-student demo Gymnasium (second half-year), as
// tessil-upperschool picks it, on SQLite (arg 0) and on the MariaDB test server (arg 1): course
// marking plus admission with all writes inside one transaction that is rolled back, against a
// hand-written loop that runs the driver's reading statements per student as prepared statements
// and reads the rows into structs. Prints the ratios (goal: at most 2).
//
// The driver is made as the program makes it: the subject groups come from the server's subject
// catalogue, without which the course check finds no subject of any group and admits no one.
// BM_Zulassung runs the admission with the real checker on the demo's own markings;
// BM_MarkierenUndZulassung marks first. Both report how many students were admitted and fail when
// none was (block I and its writes would not have run).
//
// The FHR run over the Q1 cohort (rule texts from the server's list, writes rolled back) against
// a loop that reads their FHR row, FHR subject rows and sections.

#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "server/cataloguedata.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "upperschool/abitur.h"
#include "upperschool/app/abiturbefehle.h"
#include "upperschool/app/fhrbefehl.h"
#include "upperschool/farelmessenger.h"
#include "upperschool/fhralgorithmus.h"

using namespace ovrak;

namespace {

constexpr int kStudents = 2000;

struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    QList<int> ids;
    QList<int> q1; // the FHR run's cohort, as tessil-upperschool picks it
    QMap<QString, QString> fachgruppen;
    bool fhrGespeichert = false;
    bool ok = false;
};

// The subject groups of the server's subject catalogue, as the program hands them to the driver.
QMap<QString, QString> fachgruppenDesKatalogs()
{
    const CatalogueData data{QString()};
    rest::TDM_REST dm;
    rest::TTessilRESTHandler leser;
    leser.FEigeneSchulform = QStringLiteral("GY");
    QByteArray doc;
    if (!data.typeDocument(QStringLiteral("Fach"), doc) ||
        !leser.KatalogdatenEinlesen(QStringLiteral("Fach"), *dm.mtblASDZulFaecher, {}, doc) ||
        !data.typeDocument(QStringLiteral("Fachgruppe"), doc) ||
        !leser.KatalogdatenEinlesen(QStringLiteral("Fachgruppe"), *dm.mtblFachgruppen, {}, doc))
        return {};
    return upperschool::TAbitur::FachgruppenAusKatalog(dm);
}

Schule &schule(int kind)
{
    static std::array<std::unique_ptr<Schule>, 2> schulen;
    std::unique_ptr<Schule> &s = schulen[kind == 1 ? 1 : 0];
    if (s)
        return *s;
    s = std::make_unique<Schule>();
    DemoOptions o;
    o.students = kStudents;
    o.schoolYear = 2025;
    o.section = 2;
    if (!benchschule::DemoSchuleAnlegen(kind, s->c, s->dir.path(), s->maria, o))
        return *s;
    s->fachgruppen = fachgruppenDesKatalogs();
    if (s->fachgruppen.isEmpty()) {
        std::fprintf(stderr, "subject catalogue missing\n");
        return *s;
    }
    s->ids = upperschool::SchuelerDerStufe(s->c, QStringLiteral("Q2"));
    s->q1 = upperschool::SchuelerDerStufe(s->c, QStringLiteral("Q1"));
    s->ok = !s->ids.isEmpty() && !s->q1.isEmpty();
    return *s;
}

std::unique_ptr<upperschool::TAbitur> fahrer(Schule &s)
{
    auto a = std::make_unique<upperschool::TAbitur>(&s.c, s.fachgruppen);
    a->SetzeSchulDaten(QStringLiteral("GY"), 45);
    a->setZeigeMeldungen(false);
    a->setRueckfrage([](const QString &) { return false; });
    return a;
}

void laufen(benchmark::State &state, bool markieren)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    upperschool::createFarelMessenger();
    upperschool::FarelMessenger->setSchulform(QStringLiteral("GY"));
    auto a = fahrer(s);
    // The demo's course plans carry course errors for every Q2 student: without the Abitur page's
    // "ignore course errors" the marking stops before it marks, and no one is admitted.
    a->setBelegungSFehlerIgnorieren(markieren);
    int zugelassen = 0;
    for (auto _ : state) {
        zugelassen = 0;
        s.c.begin();
        for (const int id : std::as_const(s.ids)) {
            a->setSchueler_ID(id);
            if (markieren)
                a->KurseMarkieren();
            a->ZulassungPruefen(true);
            zugelassen +=
                a->DerAbiPruefer().AbiturErgebnisse().Ergebnisse.contains(upperschool::aeZugelassen);
            a->MeldungenLeeren();
        }
        s.c.rollback();
    }
    state.counters["students"] = double(s.ids.size());
    state.counters["admitted"] = double(zugelassen);
    if (zugelassen == 0)
        state.SkipWithError("no student admitted: block I never ran");
    a.reset();
    upperschool::destroyFarelMessenger();
}

void BM_Zulassung(benchmark::State &state)
{
    laufen(state, false);
}

void BM_MarkierenUndZulassung(benchmark::State &state)
{
    laufen(state, true);
}

struct AbiFach
{
    int id = 0, fachId = 0;
    QString abiFach, kursart, rFa, pFa;
    std::array<QString, 7> p, sm, r;
    std::array<int, 7> w{};
    QVariant abiErgebnis, mdlErgebnis;
};

struct SchuelerDaten
{
    QString name, vorname, pruefOrdnung, bllArt, fs2;
    int religion = 0, abschnitt = 0, bllPunkte = 0;
    std::vector<std::pair<QString, QString>> sprachen;
    std::vector<QString> zweige;
    std::vector<AbiFach> faecher;
};

// The driver's reading statements per student, prepared once, rows into structs.
void BM_HandLoop(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    auto abschnitt = s.c.prepare(QStringLiteral(
        "select SJA.ID, SJA.Jahr, SJA.Abschnitt, S.AnzahlAbschnitte from Schuljahresabschnitte SJA, "
        "EigeneSchule S where SJA.ID=S.Schuljahresabschnitts_ID"));
    auto schueler = s.c.prepare(QStringLiteral(
        "select S.ID, S.Name, S.Vorname, S.Religion_ID, S.Schuljahresabschnitts_ID, A.PruefOrdnung "
        "from Schueler S, SchuelerLernabschnittsdaten A where S.ID=? and A.Schueler_ID=S.ID and "
        "A.Schuljahresabschnitts_ID+0=S.Schuljahresabschnitts_ID"));
    auto zweig = s.c.prepare(QStringLiteral(
        "select LA.BilingualerZweig, LA.Schuljahresabschnitts_ID, SJA.Jahr, SJA.Abschnitt from "
        "SchuelerLernabschnittsdaten LA, Schuljahresabschnitte SJA where LA.Schueler_ID=? and LA.WechselNr=0 "
        "and "
        "LA.SemesterWertung=? and SJA.ID=LA.Schuljahresabschnitts_ID order by SJA.Jahr desc, SJA.Abschnitt "
        "desc"));
    auto abitur = s.c.prepare(QStringLiteral(
        "select BLL_Art, BLL_Punkte, FS2_SekI_Manuell from SchuelerAbitur where Schueler_ID=?"));
    auto sprachen =
        s.c.prepare(QStringLiteral("select SP.Sprache, SP.ASDJahrgangVon, SP.ASDJahrgangBis, "
                                   "SP.ReihenfolgeNr from SchuelerSprachenfolge SP where SP.Schueler_ID=?"));
    auto faecher = s.c.prepare(
        QStringLiteral("select * from SchuelerAbiFaecher AF where AF.Schueler_ID=? order by FSortierung"));
    const char *const suffixe[] = {"", "11_1", "11_2", "12_1", "12_2", "13_1", "13_2"};
    size_t zeilen = 0;
    for (auto _ : state) {
        zeilen = 0;
        for (const int id : std::as_const(s.ids)) {
            SchuelerDaten d;
            abschnitt->reset();
            abschnitt->exec();
            while (abschnitt->next())
                benchmark::DoNotOptimize(abschnitt->value(0));
            schueler->reset();
            schueler->bind(0, id);
            schueler->exec();
            if (schueler->next()) {
                d.name = schueler->value(1).toString();
                d.vorname = schueler->value(2).toString();
                d.religion = schueler->value(3).toInt();
                d.abschnitt = schueler->value(4).toInt();
                d.pruefOrdnung = schueler->value(5).toString();
            }
            zweig->reset();
            zweig->bind(0, id);
            zweig->bind(1, QStringLiteral("+"));
            zweig->exec();
            while (zweig->next())
                d.zweige.push_back(zweig->value(0).toString());
            abitur->reset();
            abitur->bind(0, id);
            abitur->exec();
            if (abitur->next()) {
                d.bllArt = abitur->value(0).toString();
                d.bllPunkte = abitur->value(1).toInt();
                d.fs2 = abitur->value(2).toString();
            }
            sprachen->reset();
            sprachen->bind(0, id);
            sprachen->exec();
            while (sprachen->next())
                d.sprachen.emplace_back(sprachen->value(0).toString(), sprachen->value(1).toString());
            // Read twice, as the driver does: when loading the student and again for the operation.
            for (int runde = 0; runde < 2; ++runde) {
                d.faecher.clear();
                faecher->reset();
                faecher->bind(0, id);
                faecher->exec();
                std::vector<int> spalte;
                auto index = [&](const QString &name) {
                    for (int i = 0; i < faecher->columnCount(); ++i)
                        if (faecher->column(i).name.compare(name, Qt::CaseInsensitive) == 0)
                            return i;
                    return -1;
                };
                const int iId = index(QStringLiteral("ID")), iFach = index(QStringLiteral("Fach_ID")),
                          iAbi = index(QStringLiteral("AbiFach")), iKa = index(QStringLiteral("KursartAllg")),
                          iRfa = index(QStringLiteral("R_FA")), iPfa = index(QStringLiteral("P_FA")),
                          iErg = index(QStringLiteral("AbiPruefErgebnis")),
                          iMdl = index(QStringLiteral("MdlPruefErgebnis"));
                std::array<int, 7> ip{}, is{}, ir{}, iw{};
                for (int n = 1; n <= 6; ++n) {
                    ip[n] = index(QStringLiteral("P") + QLatin1String(suffixe[n]));
                    is[n] = index(QStringLiteral("S") + QLatin1String(suffixe[n]));
                    ir[n] = n >= 3 ? index(QStringLiteral("R") + QLatin1String(suffixe[n])) : -1;
                    iw[n] = n >= 3 ? index(QStringLiteral("W") + QLatin1String(suffixe[n])) : -1;
                }
                while (faecher->next()) {
                    AbiFach f;
                    f.id = faecher->value(iId).toInt();
                    f.fachId = faecher->value(iFach).toInt();
                    f.abiFach = faecher->value(iAbi).toString().trimmed();
                    f.kursart = faecher->value(iKa).toString().trimmed();
                    f.rFa = faecher->value(iRfa).toString().trimmed();
                    f.pFa = faecher->value(iPfa).toString().trimmed();
                    for (int n = 1; n <= 6; ++n) {
                        f.p[n] = faecher->value(ip[n]).toString().trimmed();
                        f.sm[n] = faecher->value(is[n]).toString().trimmed();
                        if (n >= 3) {
                            f.r[n] = faecher->value(ir[n]).toString().trimmed();
                            f.w[n] = faecher->value(iw[n]).toInt();
                        }
                    }
                    f.abiErgebnis = faecher->value(iErg);
                    f.mdlErgebnis = faecher->value(iMdl);
                    d.faecher.push_back(std::move(f));
                }
            }
            zeilen += d.faecher.size();
            benchmark::DoNotOptimize(d);
        }
    }
    state.counters["rows"] = double(zeilen);
}

std::unique_ptr<upperschool::FHRUmgebung> fhrUmgebung(Schule &s)
{
    const CatalogueData data{QString()};
    QByteArray infos, optionen;
    if (!data.list(QStringLiteral("tessil3/abiturinfos"), infos) ||
        !data.list(QStringLiteral("tessil3/pruefungsordnungen/optionen"), optionen))
        return nullptr;
    auto u = std::make_unique<upperschool::FHRUmgebung>(s.c, infos, optionen);
    if (!u->ok())
        return nullptr;
    // The FHR rows exist from a first stored run; every measured run is rolled back.
    if (!s.fhrGespeichert) {
        upperschool::TFHRAlgorithmus lauf(u->fhr(), false, &s.c, s.fachgruppen);
        lauf.setLeistungsDatenHolen(true);
        QStringList ids;
        for (const int id : std::as_const(s.q1))
            ids << QString::number(id);
        lauf.AuSFuehren(ids.join(QLatin1Char(',')));
        s.fhrGespeichert = true;
    }
    return u;
}

void fhrLaufen(benchmark::State &state, bool neuAufbauen)
{
    Schule &s = schule(int(state.range(0)));
    auto u = s.ok ? fhrUmgebung(s) : nullptr;
    if (!u) {
        state.SkipWithError("no demo school or FHR lists");
        return;
    }
    QStringList ids;
    for (const int id : std::as_const(s.q1))
        ids << QString::number(id);
    const QString liste = ids.join(QLatin1Char(','));
    int versuche = 0;
    for (auto _ : state) {
        upperschool::TFHRAlgorithmus lauf(u->fhr(), false, &s.c, s.fachgruppen);
        lauf.setLeistungsDatenHolen(neuAufbauen);
        s.c.begin();
        lauf.AuSFuehren(liste);
        s.c.rollback();
        versuche = int(lauf.slMsg.size());
    }
    state.counters["messages"] = double(versuche);
}

// As group processing runs it: the FHR subject rows are rebuilt from the grades first.
void BM_FHR(benchmark::State &state)
{
    fhrLaufen(state, true);
}

// On the stored FHR subject rows.
void BM_FHROhneNeuaufbau(benchmark::State &state)
{
    fhrLaufen(state, false);
}

void BM_FHRHandLoop(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok || !fhrUmgebung(s)) {
        state.SkipWithError("no demo school or FHR lists");
        return;
    }
    auto fhr = s.c.prepare(QStringLiteral("SELECT * FROM SchuelerFHR WHERE Schueler_ID=?"));
    auto faecher = s.c.prepare(QStringLiteral(
        "SELECT SF.*, F.StatistikKrz, F.Bezeichnung FROM SchuelerFHRFaecher SF, EigeneSchule_Faecher F WHERE "
        "SF.Schueler_ID=? AND F.ID=SF.Fach_ID ORDER BY SF.FSortierung"));
    auto abschnitte = s.c.prepare(QStringLiteral(
        "select SJA.Jahr, SJA.Abschnitt,A.SemesterWertung,A.Wiederholung from SchuelerLernabschnittsdaten A, "
        "Schuljahresabschnitte SJA where A.Schueler_ID=? and WechselNr=0 and "
        "SJA.ID=A.Schuljahresabschnitts_ID "
        "order by SJA.Jahr, SJA.Abschnitt"));
    struct Zeile
    {
        int id = 0;
        std::vector<QVariant> werte;
    };
    size_t zeilen = 0;
    for (auto _ : state) {
        zeilen = 0;
        for (const int id : std::as_const(s.q1)) {
            std::vector<Zeile> gelesen;
            for (db::Statement *st : {fhr.get(), faecher.get(), abschnitte.get()}) {
                st->reset();
                st->bind(0, id);
                st->exec();
                while (st->next()) {
                    Zeile z;
                    z.id = st->value(0).toInt();
                    for (int i = 0; i < st->columnCount(); ++i)
                        z.werte.push_back(st->value(i));
                    gelesen.push_back(std::move(z));
                }
            }
            zeilen += gelesen.size();
            benchmark::DoNotOptimize(gelesen);
        }
    }
    state.counters["rows"] = double(zeilen);
}

} // namespace

int main(int argc, char **argv)
{
    const std::pair<const char *, void (*)(benchmark::State &)> laeufe[] = {
        {"BM_Zulassung", BM_Zulassung},     {"BM_MarkierenUndZulassung", BM_MarkierenUndZulassung},
        {"BM_HandLoop", BM_HandLoop},       {"BM_FHR", BM_FHR},
        {"BM_FHROhneNeuaufbau", BM_FHROhneNeuaufbau}, {"BM_FHRHandLoop", BM_FHRHandLoop}};
    for (const auto &[name, fn] : laeufe)
        benchmark::RegisterBenchmark(name, fn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        const char *db = kind[0] == '0' ? "SQLite" : "MariaDB";
        const auto zeit = [&](const char *name) {
            return reporter.time(std::string(name) + "/" + kind + "/real_time");
        };
        const double hand = zeit("BM_HandLoop");
        for (const char *name : {"BM_Zulassung", "BM_MarkierenUndZulassung"})
            if (zeit(name) > 0 && hand > 0)
                std::printf("%s, %s / hand loop: %.2f (goal: at most 2)\n", db, name, zeit(name) / hand);
        const double fhrHand = zeit("BM_FHRHandLoop");
        for (const char *name : {"BM_FHR", "BM_FHROhneNeuaufbau"})
            if (zeit(name) > 0 && fhrHand > 0)
                std::printf("%s, %s / FHR hand loop: %.2f (goal: at most 2)\n", db, name, zeit(name) / fhrHand);
    }
    benchmark::Shutdown();
    return 0;
}
