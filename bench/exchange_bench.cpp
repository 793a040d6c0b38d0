// Every exchange kind of a 2,000-student demo school through DatenExportieren, against a bare dump
// of the same row queries: each row's columns formatted and joined in a plain loop and written
// with QFile, without lookups. On SQLite always, on MariaDB when the test server runs. Prints the
// ratio at the end (goal: at most 3).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "exchange/exportspalten.h"
#include "exchange/tessilexport.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

constexpr int kStudents = 2000;

struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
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
    DemoOptions o;
    o.students = kStudents;
    s.ok = benchschule::DemoSchuleAnlegen(kind, s.c, s.dir.path(), s.maria, o);
    return s;
}

const TSQLMitWerten kSchueler{QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St "
                                             "order by Schueler.Name, Schueler.ID"),
                              {{QStringLiteral("St"), 2}}};

void BM_DatenExportieren(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    QTemporaryDir aus;
    for (auto _ : state) {
        TTessilExport e(&s.c);
        e.Datenarten = TImportExportDatenarten::alle();
        e.SQLAbfrage = kSchueler;
        e.SchuelerAbfrage = kSchueler;
        if (!e.DatenExportieren(aus.path()))
            state.SkipWithError(qPrintable(e.Fehler()));
    }
}

void BM_BareDump(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    // The same row queries as the exporter, with the same student and term lists.
    TTessilExport vorlauf(&s.c);
    vorlauf.Datenarten = {ieKurse};
    vorlauf.DatenExportieren(QDir::tempPath());
    db::ResultSet ids;
    s.c.select(QStringLiteral("select ID from Schueler where Status=? order by Name, ID"), ids, {2});
    TExportKontext k;
    QStringList l;
    for (const QVariantList &r : ids.rows)
        l << QString::number(r.at(0).toInt());
    k.idListe = l.join(QLatin1Char(','));
    l.clear();
    for (int id : vorlauf.AbschnittListe())
        l << QString::number(id);
    k.sjaListe = l.join(QLatin1Char(','));
    k.aktAbschnitt = s.c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    QTemporaryDir aus;
    for (auto _ : state) {
        for (TImportExportDatenart a : DatenartenSchreibfolge())
            for (const TExportDateiDef &d : ExportDateien(a, k)) {
                const QString sql = d.schuelerAbfrage ? kSchueler.sql : d.abfrage;
                const QVariantMap werte = d.schuelerAbfrage ? kSchueler.werte : d.werte;
                auto st = s.c.prepare(sql);
                if (!st) {
                    state.SkipWithError(qPrintable(s.c.lastErrorText()));
                    return;
                }
                for (auto it = werte.cbegin(); it != werte.cend(); ++it)
                    st->bind(it.key(), it.value());
                st->exec();
                QString text;
                while (st->next()) {
                    for (int i = 0; i < st->columnCount(); ++i) {
                        if (i)
                            text += QLatin1Char('|');
                        text += AustauschWert(st->value(i));
                    }
                    text += QStringLiteral("\r\n");
                }
                QFile f(QDir(aus.path()).filePath(d.datei.datei));
                f.open(d.anhaengen ? QIODevice::Append : QIODevice::WriteOnly);
                f.write(text.toUtf8());
            }
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (int kind : {0, 1}) {
        benchmark::RegisterBenchmark("BM_DatenExportieren", BM_DatenExportieren)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_BareDump", BM_BareDump)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        const double ex = reporter.time(std::string("BM_DatenExportieren/") + kind + "/iterations:3");
        const double bare = reporter.time(std::string("BM_BareDump/") + kind + "/iterations:3");
        if (ex > 0 && bare > 0)
            std::printf("%s, every kind of %d students: exporter %.2f s, bare dump %.2f s, ratio %.2f\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", kStudents, ex / 1000, bare / 1000, ex / bare);
    }
    benchmark::Shutdown();
    return 0;
}
