// The subject editors over a demo school of 10,000 students: the global subject change (the
// subject with the most grade rows replaced by another) through TFachGlobalAenderung against the
// same six bare UPDATE statements, prepared once, in one transaction; and the use check of all
// subjects through TFaecherVerwaltung::Verwendung against one bare grouped query per referring
// column. Each change runs inside a transaction that is rolled back, so every round starts from
// the same school. On SQLite always, on MariaDB when the test server runs. Prints the times and
// the ratios (goals: at most 1.2 for the change, at most 2 for the use check). MASTERDATA_SCHUELER=<n>
// runs a school of n students instead of 10,000.

#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "masterdata/fachglobalaendern.h"
#include "masterdata/faecherverwaltung.h"

namespace {

int kStudents = 10000;

struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    qint64 quelle = 0, ziel = 0;
    QString zielKrz;
    QList<qint64> faecher;
    bool ok = false;
};

Schule &schule(int kind)
{
    static std::map<int, std::unique_ptr<Schule>> schulen;
    auto &slot = schulen[kind];
    if (slot)
        return *slot;
    slot = std::make_unique<Schule>();
    Schule &s = *slot;
    ovrak::DemoOptions options;
    options.students = kStudents;
    QString error;
    if (kind == 1) {
        s.maria = std::make_unique<test::MariaDbTestSchema>();
        if (!s.maria->available() || !s.maria->createSchool(s.c) ||
            !ovrak::writeDemoSchool(s.c, options, benchschule::Konten(), &error)) {
            if (!error.isEmpty())
                std::fprintf(stderr, "demo school: %s\n", qPrintable(error));
            return s;
        }
    } else if (!benchschule::DemoSchuleSchreiben(s.c, s.dir.filePath(QStringLiteral("demo.sqlite")),
                                                 options)) {
        return s;
    }
    // The subject with the most grade rows goes to the one with the fewest.
    db::ResultSet rs;
    if (!s.c.select(
            QStringLiteral("select F.ID, F.FachKrz, count(L.ID) from EigeneSchule_Faecher F left join "
                           "SchuelerLeistungsdaten L on L.Fach_ID=F.ID group by F.ID, F.FachKrz "
                           "order by count(L.ID) desc, F.ID"),
            rs) ||
        rs.rows.size() < 2)
        return s;
    s.quelle = rs.rows.first().at(0).toLongLong();
    s.ziel = rs.rows.last().at(0).toLongLong();
    s.zielKrz = rs.rows.last().at(1).toString();
    for (const QVariantList &r : std::as_const(rs.rows))
        s.faecher << r.at(0).toLongLong();
    s.ok = true;
    return s;
}

void BM_FachGlobalAendern(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    for (auto _ : state) {
        db::Transaction t(s.c); // the change joins it; rolled back at the end of the round
        TFachGlobalAenderung aenderung(s.c);
        if (!aenderung.FachGlobalAendern(s.quelle, s.ziel)) {
            state.SkipWithError(qPrintable(aenderung.Fehler()));
            break;
        }
    }
}

// The bare way: the same six statements, prepared once per round, in one transaction.
void BM_FachGlobalBlank(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    for (auto _ : state) {
        db::Transaction t(s.c);
        for (const TFachGlobalSchritt &schritt : TFachGlobalAenderung::Schritte()) {
            const QString tabelle = QLatin1String(schritt.tabelle);
            auto q = s.c.prepare(
                schritt.mitKrz
                    ? QStringLiteral("update %1 set Fach_ID=?, FachKrz=? where Fach_ID=?").arg(tabelle)
                    : QStringLiteral("update %1 set Fach_ID=? where Fach_ID=?").arg(tabelle));
            if (!q) {
                state.SkipWithError(qPrintable(s.c.lastErrorText()));
                return;
            }
            q->bindAll(schritt.mitKrz ? QVariantList{s.ziel, s.zielKrz, s.quelle}
                                      : QVariantList{s.ziel, s.quelle});
            if (!q->exec()) {
                state.SkipWithError(qPrintable(s.c.lastErrorText()));
                return;
            }
        }
    }
}

void BM_Verwendung(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    int benutzt = 0;
    for (auto _ : state) {
        TFaecherVerwaltung verwaltung(s.c);
        QString fehler;
        benutzt = int(verwaltung.Verwendung(s.faecher, &fehler).size());
        if (!fehler.isEmpty()) {
            state.SkipWithError(qPrintable(fehler));
            break;
        }
    }
    state.counters["benutzt"] = benutzt;
}

// The bare way: one grouped query per referring column over the whole table.
void BM_VerwendungBlank(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    int benutzt = 0;
    for (auto _ : state) {
        QSet<qint64> ids;
        for (const TFachBezug &b : FachBezuege()) {
            db::ResultSet rs;
            if (!s.c.select(QStringLiteral("select %1 from %2 where %1 is not null group by %1")
                                .arg(QLatin1String(b.spalte), QLatin1String(b.tabelle)),
                            rs)) {
                state.SkipWithError(qPrintable(s.c.lastErrorText()));
                return;
            }
            for (const QVariantList &r : std::as_const(rs.rows))
                ids.insert(r.at(0).toLongLong());
        }
        benutzt = int(ids.size());
    }
    state.counters["benutzt"] = benutzt;
}

} // namespace

BENCHMARK(BM_FachGlobalAendern)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FachGlobalBlank)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Verwendung)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerwendungBlank)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (const int n = qEnvironmentVariableIntValue("MASTERDATA_SCHUELER"); n > 0)
        kStudents = n;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int kind : {0, 1}) {
        const char *name = kind == 0 ? "SQLite" : "MariaDB";
        const std::string arg = "/" + std::to_string(kind);
        for (const auto &[ours, bare, goal] : {std::tuple{"BM_FachGlobalAendern", "BM_FachGlobalBlank", 1.2},
                                               std::tuple{"BM_Verwendung", "BM_VerwendungBlank", 2.0}}) {
            const double a = reporter.time(std::string(ours) + arg);
            const double b = reporter.time(std::string(bare) + arg);
            if (a > 0 && b > 0)
                std::printf("%s %s: %.2f ms against %.2f ms bare, ratio %.2f (goal at most %.1f)\n", name,
                            ours, a, b, a / b, goal);
        }
    }
    benchmark::Shutdown();
    return 0;
}
