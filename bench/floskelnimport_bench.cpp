// A phrase file of 20,000 lines in the text format ("Kürzel=Text;Gruppe;Fach;Niveau;Jahrgang", over
// the demo school's phrase groups) imported through TFloskeln::TextImport, against a hand-written
// loop that reads the same file, splits the same fields and inserts the rows with one statement
// prepared once, in one transaction. Both run inside a transaction that is rolled back, so every
// round starts from the same school. SQLite always, MariaDB when the test server runs. Prints the
// times and the ratio (goal: at most 2).

#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/util/ansitextfile.h"
#include "masterdata/floskeln.h"

namespace {

constexpr int kZeilen = 20000;

struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    QString datei;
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
    options.students = 300; // the phrases matter here, not the students
    QString error;
    if (!benchschule::DemoSchuleAnlegen(kind, s.c, s.dir.path(), s.maria, options))
        return s;
    QStringList gruppen;
    for (const TFloskelGruppe &g : TFloskeln(s.c).Gruppen())
        gruppen << g.Kuerzel;
    if (gruppen.isEmpty()) {
        std::fprintf(stderr, "the demo school has no phrase groups\n");
        return s;
    }
    QStringList zeilen;
    for (int i = 0; i < kZeilen; ++i) {
        const QString &g = gruppen.at(i % gruppen.size());
        zeilen << QStringLiteral("BN%1=%2 zeigte im Unterricht Ausdauer und Sorgfalt (%3).;%4;%5;%6;%7")
                      .arg(i, 6, 10, QLatin1Char('0'))
                      .arg(QStringLiteral("$Vorname$"))
                      .arg(i)
                      .arg(g, g == QLatin1String("FACH") ? QStringLiteral("D") : QString())
                      .arg(1 + i % 5)
                      .arg(5 + i % 6, 2, 10, QLatin1Char('0'));
    }
    s.datei = s.dir.filePath(QStringLiteral("floskeln.txt"));
    s.ok = util::AnsiTextFile::write(s.datei, zeilen, util::TextEncoding::Windows1252, &error);
    if (!s.ok)
        std::fprintf(stderr, "phrase file: %s\n", qPrintable(error));
    return s;
}

void BM_FloskelnImport(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    int neu = 0;
    for (auto _ : state) {
        s.c.begin(); // the import joins it; rolled back at the end of the round
        const TFloskelBericht b = TFloskeln(s.c).TextImport(s.datei);
        neu = b.neu;
        state.PauseTiming();
        s.c.rollback();
        state.ResumeTiming();
        if (!b.ok) {
            state.SkipWithError(qPrintable(b.fehler));
            break;
        }
    }
    state.counters["inserted"] = neu;
}

// The hand-written way: the same file, the same fields, the same rows.
void BM_FloskelnImport_Blank(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    int neu = 0;
    for (auto _ : state) {
        s.c.begin();
        QStringList zeilen;
        auto st = s.c.prepare(
            QStringLiteral("INSERT INTO Floskeln (Kuerzel, Floskeltext, FloskelGruppe, Floskelfach, "
                           "Floskelniveau, Floskeljahrgang) VALUES (?, ?, ?, ?, ?, ?)"));
        if (!st || !util::AnsiTextFile::read(s.datei, zeilen)) {
            state.SkipWithError("file or statement");
            s.c.rollback();
            break;
        }
        neu = 0;
        for (const QString &z : std::as_const(zeilen)) {
            const qsizetype gleich = z.indexOf(QLatin1Char('='));
            const QStringList f = z.mid(gleich + 1).split(QLatin1Char(';'));
            const QString niveau = f.value(3).size() == 1 ? QLatin1Char('0') + f.value(3) : f.value(3);
            st->reset();
            st->bindAll({z.left(gleich), f.value(0), f.value(1).toUpper(),
                         f.value(2).isEmpty() ? QVariant() : QVariant(f.value(2)),
                         niveau.isEmpty() ? QVariant() : QVariant(niveau),
                         f.value(4).isEmpty() ? QVariant() : QVariant(f.value(4))});
            if (!st->exec()) {
                state.SkipWithError(qPrintable(st->error().message));
                break;
            }
            ++neu;
        }
        st.reset();
        state.PauseTiming();
        s.c.rollback();
        state.ResumeTiming();
    }
    state.counters["inserted"] = neu;
}

} // namespace

int main(int argc, char **argv)
{
    return RunAgainstBare(argc, argv, "BM_FloskelnImport", BM_FloskelnImport, BM_FloskelnImport_Blank,
                          std::to_string(kZeilen) + " phrase lines", "import", "2");
}
