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
// none was (block I and its writes would not have run). A second hand loop, for comparison only, also
// writes each student's rows as a hand-written loop would.
//
// The FHR run over the Q1 cohort (rule texts from the server's list, writes rolled back) against
// a loop that reads their FHR row, FHR subject rows and sections, and with the rebuild also their
// grades.

#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/abiturschule.h"
#include "bench/perfsteuerung.h"
#include "bench/ratioreporter.h"
#include "server/cataloguedata.h"
#include "upperschool/app/fhrbefehl.h"
#include "upperschool/farelmessenger.h"
#include "upperschool/fhralgorithmus.h"

using namespace ovrak;

namespace {

using namespace abiturschule;

// With TESSIL_ABITUR_AUSGABE=<prefix>, the first run's messages and the cohort's Abitur and subject
// rows as written (before the rollback) go to <prefix>-<benchmark>-<kind>.txt, so that two builds
// can be compared byte for byte.
class Ausgabe
{
public:
    Ausgabe(const char *name, int kind)
    {
        if (const char *p = std::getenv("TESSIL_ABITUR_AUSGABE"))
            m_datei.setFileName(QStringLiteral("%1-%2-%3.txt").arg(QString::fromLocal8Bit(p)).arg(name).arg(kind));
    }
    bool aktiv() const { return !m_datei.fileName().isEmpty() && !m_fertig; }
    void meldungen(int id, const QStringList &zeilen)
    {
        m_text << QStringLiteral("# %1").arg(id) << zeilen;
    }
    void zeilenUndSchluss(db::Connection &c, const QList<int> &ids)
    {
        for (const int id : ids)
            for (const char *tabelle : {"SchuelerAbitur", "SchuelerAbiFaecher"}) {
                db::ResultSet rs;
                c.select(QStringLiteral("select * from %1 where Schueler_ID=? order by ID").arg(QLatin1String(tabelle)),
                         rs, {id});
                for (const QVariantList &r : rs.rows) {
                    QStringList werte;
                    for (int i = 0; i < r.size(); ++i)
                        werte << rs.columns[i].name + QLatin1Char('=') +
                                     (r[i].isNull() ? QStringLiteral("NULL") : r[i].toString());
                    m_text << QLatin1String(tabelle) + QLatin1Char(' ') + werte.join(QLatin1Char('|'));
                }
            }
        if (m_datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
            m_datei.write(m_text.join(QLatin1Char('\n')).toUtf8() + '\n');
        m_fertig = true;
    }

private:
    QFile m_datei;
    QStringList m_text;
    bool m_fertig = false;
};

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
    Ausgabe ausgabe(markieren ? "MarkierenUndZulassung" : "Zulassung", int(state.range(0)));
    perfSteuern("enable");
    for (auto _ : state) {
        zugelassen = 0;
        s.c.begin();
        for (const int id : std::as_const(s.ids)) {
            a->setSchueler_ID(id);
            // As the Abitur page's "Kurse algorithmisch markieren" runs them: one action, which goes
            // on to the admission when the marking took its marks; where it did not, the admission
            // runs on its own (the page's admission button), so that every student is admitted or not.
            if (!markieren || !a->KurseMarkierenUndZulassungPruefen(true))
                a->ZulassungPruefen(true);
            zugelassen +=
                a->DerAbiPruefer().AbiturErgebnisse().Ergebnisse.contains(upperschool::aeZugelassen);
            if (ausgabe.aktiv())
                ausgabe.meldungen(id, a->Meldungen());
            a->MeldungenLeeren();
        }
        if (ausgabe.aktiv())
            ausgabe.zeilenUndSchluss(s.c, s.ids);
        s.c.rollback();
    }
    perfSteuern("disable");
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

void BM_HandLoop(benchmark::State &state)
{
    LeseSchleife(state, schule(int(state.range(0))).ids, false);
}

// For comparison only (the goal stands against the loop above, which only reads): the same reads
// and each student's rows written as a hand-written loop writes them, his Abitur row with the
// columns the admission stores and each subject row with the columns marking and admission store,
// one prepared statement per row.
void BM_HandLoopMitSchreiben(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    auto abitur = s.c.prepare(QStringLiteral(
        "update SchuelerAbitur set Zugelassen=?, SummeGK=?, SummeLK=?, PruefungBestanden=?, Note=?, "
        "GesamtPunktzahl=?, Notensprung=?, FehlendePunktzahl=?, AnzRelLK=?, AnzRelGK=?, AnzDefLK=?, "
        "AnzDefGK=?, SummenOK=?, Kurse_I=?, Punktsumme_I=?, Defizite_I=?, LK_Defizite_I=?, Durchschnitt_I=?, "
        "Punktsumme_II=?, Defizite_II=?, LK_Defizite_II=?, FA_Punkte=?, FA_Fach=?, Schuljahresabschnitts_ID=?, "
        "AnzahlKurse_0=? where Schueler_ID=?"));
    auto fach = s.c.prepare(QStringLiteral(
        "update SchuelerAbiFaecher set Zwischenstand=?, MdlPruefFolge=?, AbiErgebnis=?, MdlPflichtPruefung=?, "
        "MdlFreiwPruefung=?, MdlBestPruefung=?, Durchschnitt=?, Zulassung=?, R12_1=?, R12_2=?, R13_1=?, "
        "R13_2=?, R_FA=? where ID=?"));
    if (!abitur || !fach) {
        state.SkipWithError("statements not prepared");
        return;
    }
    const QVariant leer, minus(QStringLiteral("-")), plus(QStringLiteral("+"));
    bool ok = true;
    LeseSchleife(state, s.ids, false, [&](int id, const SchuelerDaten &d) {
        abitur->reset();
        const QVariant zahlen[] = {plus, 120, 300, leer, leer, leer, leer, leer, 8, 32, leer, leer, leer, 40,
                                   420, 2, 0, 10.5, leer, leer, leer, leer, leer, leer, 0, id};
        for (int i = 0; i < int(std::size(zahlen)); ++i)
            abitur->bind(i, zahlen[i]);
        ok = abitur->exec() && ok;
        for (const AbiFach &f : d.faecher) {
            fach->reset();
            const QVariant werte[] = {leer,      leer,      leer,      minus,     minus,     minus, 7.5,
                                      30,        f.r[3],    f.r[4],    f.r[5],    f.r[6],    minus, f.id};
            for (int i = 0; i < int(std::size(werte)); ++i)
                fach->bind(i, werte[i]);
            ok = fach->exec() && ok;
        }
    });
    if (!ok)
        state.SkipWithError("a write failed");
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
    perfSteuern("enable");
    for (auto _ : state) {
        upperschool::TFHRAlgorithmus lauf(u->fhr(), false, &s.c, s.fachgruppen);
        lauf.setLeistungsDatenHolen(neuAufbauen);
        s.c.begin();
        lauf.AuSFuehren(liste);
        s.c.rollback();
        versuche = int(lauf.slMsg.size());
    }
    perfSteuern("disable");
    state.counters["messages"] = double(versuche);
}

// As group processing runs it: the grades are read and the FHR subject rows rebuilt where they
// would come out differently (on the cohort as the stored run left it: nowhere).
void BM_FHR(benchmark::State &state)
{
    fhrLaufen(state, true);
}

// On the stored FHR subject rows.
void BM_FHROhneNeuaufbau(benchmark::State &state)
{
    fhrLaufen(state, false);
}

// The hand loops read per student what the run must read: his FHR row, his FHR subject rows with
// their subjects and his sections; with the rebuild also his upper-school grades, which the run
// must read to know whether the subject rows would come out differently (the rows it compares
// them with are those read above). Rows go into structs, nothing is written (the run on the
// cohort as stored writes nothing either).
void fhrHandLoop(benchmark::State &state, bool mitNoten)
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
    // The grades of the qualification phase's sections that go on the certificate.
    auto noten = s.c.prepare(QStringLiteral(
        "SELECT SJA.Jahr, SJA.Abschnitt, A.Wiederholung, L.Fach_ID, L.Kursart, L.NotenKrz, JG.SekStufe "
        "FROM SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, EigeneSchule_Jahrgaenge JG, "
        "Schuljahresabschnitte SJA WHERE A.Schueler_ID=? AND L.Abschnitt_ID=A.ID AND L.AufZeugnis='+' "
        "AND JG.ID=A.Jahrgang_ID AND JG.SekStufe IN ('SII-2','SII-3') AND (L.Hochrechnung>=0 OR "
        "L.Hochrechnung IS NULL) AND SJA.ID=A.Schuljahresabschnitts_ID "
        "ORDER BY SJA.Jahr, SJA.Abschnitt"));
    struct Zeile
    {
        int id = 0;
        std::vector<QVariant> werte;
    };
    std::vector<db::Statement *> lesen{fhr.get(), faecher.get(), abschnitte.get()};
    if (mitNoten)
        lesen.push_back(noten.get());
    size_t zeilen = 0;
    for (auto _ : state) {
        zeilen = 0;
        for (const int id : std::as_const(s.q1)) {
            std::vector<Zeile> gelesen;
            for (db::Statement *st : lesen) {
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

void BM_FHRHandLoop(benchmark::State &state)
{
    fhrHandLoop(state, false);
}

void BM_FHRHandLoopMitNoten(benchmark::State &state)
{
    fhrHandLoop(state, true);
}

} // namespace

int main(int argc, char **argv)
{
    const std::pair<const char *, void (*)(benchmark::State &)> laeufe[] = {
        {"BM_Zulassung", BM_Zulassung},
        {"BM_MarkierenUndZulassung", BM_MarkierenUndZulassung},
        {"BM_HandLoop", BM_HandLoop},
        {"BM_HandLoopMitSchreiben", BM_HandLoopMitSchreiben}};
    for (const auto &[name, fn] : laeufe)
        benchmark::RegisterBenchmark(name, fn)
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(3);
    // The FHR runs and their hand loops take turns, three rounds per database, so that both meet the
    // same load of a shared machine; the fastest of each counts.
    const std::pair<const char *, void (*)(benchmark::State &)> fhrLaeufe[] = {
        {"BM_FHR", BM_FHR},
        {"BM_FHRHandLoopMitNoten", BM_FHRHandLoopMitNoten},
        {"BM_FHROhneNeuaufbau", BM_FHROhneNeuaufbau},
        {"BM_FHRHandLoop", BM_FHRHandLoop}};
    for (const int kind : {0, 1})
        for (int runde = 0; runde < 3; ++runde)
            for (const auto &[name, fn] : fhrLaeufe)
                benchmark::RegisterBenchmark(name, fn)
                    ->Arg(kind)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        const char *db = kind[0] == '0' ? "SQLite" : "MariaDB";
        const auto zeit = [&](const char *name) {
            return reporter.fastest(std::string(name) + "/" + kind + "/repeats:3/real_time");
        };
        const double hand = zeit("BM_HandLoop");
        for (const char *name : {"BM_Zulassung", "BM_MarkierenUndZulassung"})
            if (zeit(name) > 0 && hand > 0)
                std::printf("%s, %s / hand loop: %.2f (goal: at most 2)\n", db, name, zeit(name) / hand);
        if (const double mitSchreiben = zeit("BM_HandLoopMitSchreiben"); mitSchreiben > 0)
            for (const char *name : {"BM_Zulassung", "BM_MarkierenUndZulassung"})
                if (zeit(name) > 0)
                    std::printf("%s, %s / hand loop that also writes the rows: %.2f (for comparison; the "
                                "goal of at most 2 stands against the reading loop)\n",
                                db, name, zeit(name) / mitSchreiben);
        // The run with the rebuild against the loop that also reads the grades.
        const std::pair<const char *, const char *> fhrPaare[] = {
            {"BM_FHR", "BM_FHRHandLoopMitNoten"}, {"BM_FHROhneNeuaufbau", "BM_FHRHandLoop"}};
        const auto runde = [&](const char *name) {
            return reporter.fastest(std::string(name) + "/" + kind + "/real_time");
        };
        for (const auto &[name, hand] : fhrPaare)
            if (runde(name) > 0 && runde(hand) > 0)
                std::printf("%s, %s / %s: %.2f (goal: at most 2)\n", db, name, hand,
                            runde(name) / runde(hand));
    }
    benchmark::Shutdown();
    return 0;
}
