// The vocational rules over every student of the current term of a 2,000-student demo
// Berufskolleg (second half-year; SQLite as arg 0, the MariaDB test server as arg 1) with the recording
// writer, in the promotion run ("?") and the final-result run ("A"), against a hand-written loop that runs
// the same reading statements per student (student and term, each vocational class once per run; the
// term's subjects and the language sequence where the run reads them, for students whose exam regulation
// has an algorithm, found once from a recording run) as prepared statements, in one transaction per
// student as the run takes them, and reads the rows into structs. Prints the ratio of the promotion run
// to the hand loop per database at the end (goal: at most 2).

#include <QSet>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "rules/bkpruefungsalgorithmus.h"
#include "rules/pruefwriter.h"
#include "server/cataloguedata.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

constexpr int kBkStudents = 2000;

struct BkSchule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    rest::TDM_REST dm;
    QString ids;
    int term = 0;
    // Sections whose subjects and languages the promotion run reads: those of students whose exam
    // regulation has an algorithm (its first write for them clears their qualification).
    QSet<int> faecherGelesen;
    bool ok = false;
};

// One run of the rules over the term's students into the recording writer.
void bkRegelnAusfuehren(BkSchule &s, const char *modus, rules::TAufzeichnenderPruefWriter &writer)
{
    auto a = rules::PruefungsAlgorithmusNeu(QStringLiteral("BK"), QString(), &s.c, &s.dm);
    a->setSJA_ID(s.term);
    a->setAnzahlAbschnitte(2);
    a->setBK_Modus(QLatin1String(modus));
    a->setWriter(&writer);
    QString ergebnis;
    a->Ausfuehren(true, s.ids, ergebnis, qstrcmp(modus, "?") != 0);
}

QSet<int> faecherLesendeAbschnitte(BkSchule &s)
{
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige([](const QStringList &, const QString &) {});
    rules::TAufzeichnenderPruefWriter writer;
    bkRegelnAusfuehren(s, "?", writer);
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige({});
    QSet<int> abschnitte;
    for (const auto &w : writer.Anweisungen)
        if (w.sql.startsWith(QLatin1String("UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=Null, "
                                           "Abschluss=NULL, Abschluss_B=NULL")))
            abschnitte.insert(w.params.last().toInt());
    return abschnitte;
}

BkSchule &bkSchule(int kind)
{
    static std::array<std::unique_ptr<BkSchule>, 2> schulen;
    std::unique_ptr<BkSchule> &s = schulen[kind == 1 ? 1 : 0];
    if (s)
        return *s;
    s = std::make_unique<BkSchule>();
    QString error;
    DemoOptions o;
    o.students = kBkStudents;
    o.schoolYear = 2025;
    o.section = 2;
    o.schoolForm = demo::SchoolForm::BK;
    if (!benchschule::DemoSchuleAnlegen(kind, s->c, s->dir.path(), s->maria, o))
        return *s;
    const CatalogueData data{QString()};
    rest::TTessilRESTHandler leser;
    leser.FEigeneSchulform = QStringLiteral("BK");
    QByteArray doc;
    if (!data.typeDocument(QStringLiteral("Fach"), doc) ||
        !leser.KatalogdatenEinlesen(QStringLiteral("Fach"), *s->dm.mtblASDZulFaecher, {}, doc) ||
        !data.typeDocument(QStringLiteral("Fachgruppe"), doc) ||
        !leser.KatalogdatenEinlesen(QStringLiteral("Fachgruppe"), *s->dm.mtblFachgruppen, {}, doc) ||
        !data.list(QStringLiteral("tessil3/pruefungsordnungen/optionen"), doc)) {
        std::fprintf(stderr, "catalogues missing\n");
        return *s;
    }
    s->dm.mtblPruefOrd_Optionen->open();
    if (!rest::TTessilRESTHandler::FillFromJsonArray(*s->dm.mtblPruefOrd_Optionen, doc, &error)) {
        std::fprintf(stderr, "options: %s\n", qPrintable(error));
        return *s;
    }
    s->term = s->c.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    db::ResultSet rs;
    s->c.select(QStringLiteral("SELECT DISTINCT Schueler_ID FROM SchuelerLernabschnittsdaten WHERE "
                               "Schuljahresabschnitts_ID=? ORDER BY Schueler_ID"),
                rs, {s->term});
    QStringList ids;
    for (const QVariantList &r : rs.rows)
        ids << r[0].toString();
    s->ids = ids.join(QLatin1Char(','));
    s->ok = !ids.isEmpty();
    if (s->ok)
        s->faecherGelesen = faecherLesendeAbschnitte(*s);
    std::fprintf(stderr, "students of the term: %lld, %lld of them with rules\n", static_cast<long long>(ids.size()),
                 static_cast<long long>(s->faecherGelesen.size()));
    return *s;
}

void bkRegelnLauf(benchmark::State &state, const char *modus)
{
    BkSchule &s = bkSchule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige([](const QStringList &, const QString &) {});
    size_t statements = 0;
    for (auto _ : state) {
        rules::TAufzeichnenderPruefWriter writer;
        bkRegelnAusfuehren(s, modus, writer);
        statements = writer.Anweisungen.size();
        benchmark::DoNotOptimize(statements);
    }
    state.counters["statements"] = double(statements);
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige({});
}

void BM_BKRegelnVersetzung(benchmark::State &state)
{
    bkRegelnLauf(state, "?");
}

void BM_BKRegelnAbschluss(benchmark::State &state)
{
    bkRegelnLauf(state, "A");
}

struct BkFachZeile
{
    int fachId = 0, wochenstunden = 0;
    QString notenKrz, kursart, warnung, istSprache, istSchriftlich, fachKrz, statistikKrz, zeugnisBez;
};

struct BkSprachZeile
{
    QString sprache, von, niveau;
    int reihenfolge = 0;
};

// The same reads as the promotion run, by hand: prepared once, bound per student.
void BM_BKHandLoop(benchmark::State &state)
{
    BkSchule &s = bkSchule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    const QStringList ids = s.ids.split(QLatin1Char(','));
    for (auto _ : state) {
        auto schueler = s.c.prepare(QStringLiteral(
            "SELECT S.ID, S.Name, S.Vorname, S.Berufsabschluss, S.Volljaehrig, S.LSEntlassart, S.Entlassart, "
            "LA.ID AS Abschnitt_ID, LA.Jahrgang_ID, LA.ASDSchulgliederung, LA.PruefOrdnung, "
            "LA.Fachklasse_ID, "
            "LA.Gesamtnote_GS, LA.Gesamtnote_NW, LA.Wiederholung, LA.FachPraktAnteilAusr, K.Klasse, "
            "K.Klassenart, "
            "J.ASDJahrgang FROM Schueler S, SchuelerLernabschnittsdaten LA, Klassen K, "
            "EigeneSchule_Jahrgaenge J "
            "WHERE S.ID=? AND LA.Schueler_ID=S.ID AND LA.Schuljahresabschnitts_ID=? AND K.ID=LA.Klassen_ID "
            "AND "
            "J.ID=LA.Jahrgang_ID"));
        auto fachklasse = s.c.prepare(QStringLiteral("SELECT FKS, AP FROM EigeneSchule_Fachklassen WHERE ID=?"));
        QSet<int> fachklassen; // the run reads each vocational class once
        auto faecher = s.c.prepare(QStringLiteral(
            "SELECT L.Fach_ID, L.NotenKrz, L.Kursart, L.Warnung, L.Wochenstunden, F.IstSprache, "
            "F.IstSchriftlich, F.FachKrz, F.StatistikKrz, F.Zeugnisbez, F.Unterichtssprache FROM "
            "SchuelerLeistungsdaten L, EigeneSchule_Faecher F WHERE L.Hochrechnung<=0 AND L.Abschnitt_ID=? "
            "AND L.AufZeugnis=? AND F.ID=L.Fach_ID ORDER BY L.Sortierung"));
        auto sprachen = s.c.prepare(
            QStringLiteral("SELECT SF.Sprache, SF.ASDJahrgangVon, SF.ReihenfolgeNr, SF.Referenzniveau FROM "
                           "SchuelerSprachenfolge SF WHERE Schueler_ID=? ORDER BY ReihenfolgeNr"));
        if (!schueler || !fachklasse || !faecher || !sprachen) {
            state.SkipWithError(qPrintable(s.c.lastErrorText()));
            break;
        }
        size_t rows = 0;
        for (const QString &idText : ids) {
            const int id = idText.toInt();
            // One transaction per student, as the run reads and writes them; no statement stays open
            // past it.
            s.c.begin();
            schueler->reset();
            schueler->bindAll({id, s.term});
            if (!schueler->exec() || !schueler->next()) {
                schueler->reset();
                s.c.commit();
                continue;
            }
            const int abschnittId = schueler->value(7).toInt();
            const int fachklasseId = schueler->value(11).toInt();
            QString name = schueler->value(1).toString(), gliederung = schueler->value(9).toString(),
                    ordnung = schueler->value(10).toString(), jahrgang = schueler->value(18).toString();
            benchmark::DoNotOptimize(name.data());
            benchmark::DoNotOptimize(gliederung.data());
            benchmark::DoNotOptimize(ordnung.data());
            benchmark::DoNotOptimize(jahrgang.data());
            if (fachklasseId != 0 && !fachklassen.contains(fachklasseId)) {
                fachklassen.insert(fachklasseId);
                fachklasse->reset();
                fachklasse->bindAll({fachklasseId});
                fachklasse->exec();
                fachklasse->next();
            }
            std::vector<BkFachZeile> fz;
            std::vector<BkSprachZeile> sp;
            if (!s.faecherGelesen.contains(abschnittId)) {
                schueler->reset();
                fachklasse->reset();
                s.c.commit();
                continue;
            }
            faecher->reset();
            faecher->bindAll({abschnittId, QStringLiteral("+")});
            faecher->exec();
            while (faecher->next())
                fz.push_back({faecher->value(0).toInt(), faecher->value(4).toInt(),
                              faecher->value(1).toString(), faecher->value(2).toString(),
                              faecher->value(3).toString(), faecher->value(5).toString(),
                              faecher->value(6).toString(), faecher->value(7).toString(),
                              faecher->value(8).toString(), faecher->value(9).toString()});
            sprachen->reset();
            sprachen->bindAll({id});
            sprachen->exec();
            while (sprachen->next())
                sp.push_back({sprachen->value(0).toString(), sprachen->value(1).toString(),
                              sprachen->value(3).toString(), sprachen->value(2).toInt()});
            schueler->reset();
            fachklasse->reset();
            s.c.commit();
            rows += fz.size() + sp.size();
            benchmark::DoNotOptimize(fz.data());
            benchmark::DoNotOptimize(sp.data());
        }
        state.counters["rows"] = double(rows);
    }
}

} // namespace

int main(int argc, char **argv)
{
    rules::BKRegelnRegistriert();
    const std::pair<const char *, void (*)(benchmark::State &)> laeufe[] = {
        {"BM_BKRegelnVersetzung", BM_BKRegelnVersetzung},
        {"BM_BKRegelnAbschluss", BM_BKRegelnAbschluss},
        {"BM_BKHandLoop", BM_BKHandLoop}};
    // The runs and the hand loop take turns, three rounds per database, so that both meet the same
    // load of a shared machine; the fastest of each counts.
    for (int kind : {0, 1})
        for (int round = 0; round < 3; ++round)
            for (const auto &[name, fn] : laeufe)
                benchmark::RegisterBenchmark(name, fn)->Arg(kind)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        const double regeln =
            reporter.fastest(std::string("BM_BKRegelnVersetzung/") + kind + "/real_time");
        const double hand = reporter.fastest(std::string("BM_BKHandLoop/") + kind + "/real_time");
        if (regeln > 0 && hand > 0)
            std::printf("%s, vocational rules / hand loop: %.2f (goal: at most 2)\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", regeln / hand);
    }
    benchmark::Shutdown();
    return 0;
}
