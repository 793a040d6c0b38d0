// The grade grid of group processing for one class of a demo Gymnasium (the 30 students of its
// largest class in the current term, all their subject rows): the window opened as the program
// opens it (shown, then loaded from the event loop: query, the permission per row, the course and
// course-kind lookups, the memory table filled; painted once), then every grade cell posted and
// the save. Against the bare way: the same SELECT through a prepared statement into structs and
// one prepared UPDATE per row in one transaction. It reads the columns the window shows, 18 of the
// 24 it selects (not the stage's three, the student and class keys the rights test asks about,
// nor the second teacher the window does not use), and writes a grade as the window writes it. On
// SQLite always, on MariaDB when the test server runs. The window and the bare way take turns,
// two rounds each not counted, and each side's figure is its fastest of ten. Prints the times and
// the ratio (goal: at most 2; the absolute time well under a second), each side's spread, and the
// time of the same window over no rows.
//
// PHASEN=1 prints each round's phases in µs; they add up to the round. Under
// "valgrind --tool=callgrind" it also ends each phase of a round (and each round of the bare way)
// with a dump of its own, named by the phase in the dump's "Trigger" line: the instructions of one
// phase in one round, the first round's one-time work (fonts, styles) apart from the rest.
//
// To compare builds: TESSIL_NMF_KLASSE=n takes the n-th largest class (0, the default, the largest);
// TESSIL_NMF_BILD=<folder> keeps each round's picture of the window there (runde-<n>.png);
// TESSIL_NMF_DUMP=<file> appends the class's subject rows as each save of the window left them.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define GITTER_CALLGRIND 1
#endif

#include "bench/benchschule.h"
#include "bench/imwechsel.h"
#include "bench/perfsteuerung.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/school/notenschreiben.h"
#include "groups/grids/gruppennmf.h"
#include "groups/grids/nmfdaten.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

constexpr int kKlassenGroesse = 30;

struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    int term = 0;
    QList<qint64> schueler;
    QSet<qint64> erlaubt;
    bool ok = false;
    int zeilen = 0, blankZeilen = 0; // rows of the last round of the window and of the bare way
    QString blankSql;
    QVariantList blankWerte;
};

bool klasseWaehlen(Schule &s)
{
    s.term = s.c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    const QVariant klasse = s.c.scalar(
        QStringLiteral(
            "select A.Klassen_ID from SchuelerLernabschnittsdaten A where A.Schuljahresabschnitts_ID=? "
            "and A.WechselNr=0 group by A.Klassen_ID order by count(*) desc, A.Klassen_ID limit 1 offset ?"),
        {s.term, qEnvironmentVariableIntValue("TESSIL_NMF_KLASSE")});
    db::ResultSet rs;
    if (!klasse.isValid() ||
        !s.c.select(
            QStringLiteral("select A.Schueler_ID from SchuelerLernabschnittsdaten A, Schueler S where "
                           "S.ID=A.Schueler_ID and A.Klassen_ID=? and A.Schuljahresabschnitts_ID=? and "
                           "A.WechselNr=0 order by S.Name, S.Vorname"),
            rs, {klasse, s.term}))
        return false;
    for (const QVariantList &r : std::as_const(rs.rows))
        if (s.schueler.size() < kKlassenGroesse)
            s.schueler << r.at(0).toLongLong();
    s.erlaubt = QSet<qint64>(s.schueler.cbegin(), s.schueler.cend());
    return !s.schueler.isEmpty();
}

Schule &schule(int kind)
{
    static std::map<int, std::unique_ptr<Schule>> schulen;
    auto &slot = schulen[kind];
    if (slot)
        return *slot;
    slot = std::make_unique<Schule>();
    Schule &s = *slot;
    DemoOptions o;
    o.students = 600;
    o.schoolYear = 2025;
    o.section = 1;
    if (kind == 1) {
        s.maria = std::make_unique<test::MariaDbTestSchema>();
        if (!s.maria->available() || !s.maria->createSchool(s.c))
            return s;
        QString error;
        if (!writeDemoSchool(s.c, o, benchschule::Konten(), &error)) {
            std::fprintf(stderr, "demo: %s\n", qPrintable(error));
            return s;
        }
    } else if (!benchschule::DemoSchuleSchreiben(s.c, s.dir.filePath(QStringLiteral("demo.sqlite")), o)) {
        return s;
    }
    s.ok = klasseWaehlen(s);
    return s;
}

const QStringList kNoten{"1", "2", "3", "4", "5", "2-", "3+"};

bool phasenZeigen()
{
    static const bool an = qEnvironmentVariableIsSet("PHASEN");
    return an;
}

// Under callgrind with PHASEN: what ran since the last dump goes into a dump named `phase`.
void phaseEnde([[maybe_unused]] const char *phase)
{
#ifdef GITTER_CALLGRIND
    if (phasenZeigen() && RUNNING_ON_VALGRIND)
        CALLGRIND_DUMP_STATS_AT(phase);
#endif
}

// Under callgrind with PHASEN: what ran before a round counts in none of its dumps.
void rundeBeginn()
{
#ifdef GITTER_CALLGRIND
    if (phasenZeigen() && RUNNING_ON_VALGRIND)
        CALLGRIND_ZERO_STATS;
#endif
}

// As the program's modal run opens it: shown at the size the window gives itself, the load that the
// first show queues run by the event loop before anything is painted. False when the load stopped.
// GROESSE=WxH shows it larger, as a user who pulls it wider would see it.
bool oeffnen(groups::TFrm_GruppenNMF &fenster)
{
    if (const QStringList g = qEnvironmentVariable("GROESSE").split(QLatin1Char('x')); g.size() == 2)
        fenster.resize(g.at(0).toInt(), g.at(1).toInt());
    fenster.show();
    QCoreApplication::sendPostedEvents(&fenster, QEvent::MetaCall);
    return !fenster.Daten().FAbOrt;
}

// The class's subject rows as they stand, appended to `datei` under the round's number.
void zeilenAnhaengen(Schule &s, int runde, const QString &datei)
{
    QStringList p;
    QVariantList werte;
    for (qint64 id : std::as_const(s.schueler)) {
        p << QStringLiteral("?");
        werte << id;
    }
    werte << s.term;
    db::ResultSet rs;
    s.c.select(
        QStringLiteral("select L.* from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A where "
                       "L.Abschnitt_ID=A.ID and A.Schueler_ID in (%1) and A.Schuljahresabschnitts_ID=? "
                       "order by L.ID")
            .arg(p.join(QLatin1Char(','))),
        rs, werte);
    QFile f(datei);
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&f);
    out << "round " << runde << '\n';
    for (const QVariantList &r : std::as_const(rs.rows)) {
        QStringList z;
        for (const QVariant &v : r)
            z << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << z.join(QLatin1Char('|')) << '\n';
    }
}

// One round of the window: opened, loaded, painted, every grade posted, saved and closed; its ms,
// or an error in fehler.
double gitterRunde(Schule &s, int runde, QString &fehler)
{
    int zeilen = 0;
    qint64 t0 = 0, t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    rundeBeginn();
    QElapsedTimer uhr;
    uhr.start();
    {
        auto daten = std::make_unique<groups::TGruppenNMFDaten>(s.c);
        daten->Schueler_IDs = s.schueler;
        daten->Schuljahresabschnitts_ID = s.term;
        daten->leistungsdatenErlaubt = [&s](qint64 id, int) { return s.erlaubt.contains(id); };
        daten->inKursLehrerListe = [](qint64) { return false; };
        groups::TFrm_GruppenNMF fenster(std::move(daten), true);
        t0 = uhr.nsecsElapsed() / 1000;
        phaseEnde("window");
        if (!oeffnen(fenster)) {
            fehler = QStringLiteral("load stopped");
            return 0;
        }
        t1 = uhr.nsecsElapsed() / 1000;
        phaseEnde("show+load");
        // Painted once, with the paint of the shown window, into a picture rather than the backing
        // store: the walk below, standing in for the user's edits, would otherwise scroll the
        // stored picture once per row, a cost a user pays once per key stroke.
        const QPixmap bild = fenster.grab();
        if (const QString ordner = qEnvironmentVariable("TESSIL_NMF_BILD"); !ordner.isEmpty())
            bild.save(QStringLiteral("%1/runde-%2.png").arg(ordner).arg(runde));
        t2 = uhr.nsecsElapsed() / 1000;
        phaseEnde("paint");
        db::MemTable &t = fenster.Daten().mtblNMF();
        db::Field *note = t.fieldByName(QStringLiteral("Note"));
        int i = runde;
        for (bool ok = t.first(); ok && !t.eof(); ok = t.next()) {
            t.edit();
            note->setValue(kNoten.at(i++ % kNoten.size()));
            t.post();
        }
        t3 = uhr.nsecsElapsed() / 1000;
        phaseEnde("edits");
        if (!fenster.Daten().DatenSpeichern(&fehler))
            return 0;
        t4 = uhr.nsecsElapsed() / 1000;
        phaseEnde("save");
        zeilen = t.recordCount();
        // Closed as "In Datenbank übernehmen" closes it after the save.
        fenster.accept();
    } // the close ends with the window and its data freed
    const qint64 ende = uhr.nsecsElapsed();
    phaseEnde("close");
    if (const QString datei = qEnvironmentVariable("TESSIL_NMF_DUMP"); !datei.isEmpty())
        zeilenAnhaengen(s, runde, datei);
    if (phasenZeigen())
        std::fprintf(stderr, "µs: window %lld show+load %lld paint %lld edits %lld save %lld close %lld\n", t0,
                     t1 - t0, t2 - t1, t3 - t2, t4 - t3, ende / 1000 - t4);
    s.zeilen = zeilen;
    return double(ende) / 1e6;
}

// The same window over no rows: opened, loaded, painted once, nothing to save. What no work on
// the rows can go below.
void BM_LeeresFenster(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    perfSteuern("enable");
    for (auto _ : state) {
        auto daten = std::make_unique<groups::TGruppenNMFDaten>(s.c);
        daten->Schuljahresabschnitts_ID = s.term;
        groups::TFrm_GruppenNMF fenster(std::move(daten), true);
        if (!oeffnen(fenster)) {
            state.SkipWithError("load stopped");
            break;
        }
        fenster.grab();
        fenster.btnAbbrechen()->click(); // closed, nothing to save
    }
    perfSteuern("disable");
}

// What the window shows of a row: its cells (the course kind, course and teacher by their keys),
// the lock that marks the name, the warning date that colours the warning, the order of the
// running number and the subject of the filter list.
struct Zeile
{
    QString name, vorname, fachKrz, fachBezeichnung, klasse, kursart, note, quartal, warnung, gesperrt;
    qint64 id = 0, fachlehrerId = 0, kursId = 0, fachId = 0;
    int fehlStd = 0, uFehlStd = 0, sortierung = 0;
    bool warndatum = false;
};

// The bare way: the same rows through a prepared SELECT into structs, one prepared UPDATE per
// row in one transaction; the grade written as the window writes it (a projection it replaces
// is cleared). One round's ms, or an error in fehler.
double blankRunde(Schule &s, int runde, QString &fehler)
{
    if (s.blankSql.isEmpty()) {
        QStringList p;
        for (int i = 0; i < s.schueler.size(); ++i)
            p << QStringLiteral("?");
        s.blankSql =
            QStringLiteral(
                "SELECT S.Name, S.Vorname, A.Jahrgang_ID, J.ASDJahrgang, F.FachKrz, F.Bezeichnung, "
                "A.Schueler_ID, "
                "A.ASDSchulgliederung, A.Klassen_ID, L.ID, L.NotenKrz, L.NotenKrzQuartal, L.Warnung, "
                "L.Warndatum, "
                "L.FehlStd, L.uFehlStd, L.Fachlehrer_ID, L.Zusatzkraft_ID, L.Kurs_ID, L.Kursart, L.Fach_ID, "
                "L.Sortierung, K.Klasse, K.NotenGesperrt FROM Schueler S, EigeneSchule_Faecher F, "
                "SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, Klassen K, EigeneSchule_Jahrgaenge "
                "J "
                "WHERE S.ID IN (%1) AND A.Schueler_ID=S.ID AND A.WechselNr=0 AND "
                "A.Schuljahresabschnitts_ID=? "
                "AND L.Abschnitt_ID=A.ID AND F.ID=L.Fach_ID AND K.ID=A.Klassen_ID AND (L.Hochrechnung=0 OR "
                "L.Hochrechnung IS NULL) AND J.ID=A.Jahrgang_ID ORDER BY S.Name, S.Vorname, L.Sortierung")
                .arg(p.join(QLatin1Char(',')));
        for (qint64 id : std::as_const(s.schueler))
            s.blankWerte << id;
        s.blankWerte << s.term;
    }
    rundeBeginn();
    QElapsedTimer uhr;
    uhr.start();
    auto lies = s.c.prepare(s.blankSql);
    if (!lies) {
        fehler = s.c.lastErrorText();
        return 0;
    }
    lies->bindAll(s.blankWerte);
    std::vector<Zeile> rows;
    if (lies->exec())
        while (lies->next()) {
            Zeile z;
            z.name = lies->value(0).toString();
            z.vorname = lies->value(1).toString();
            z.fachKrz = lies->value(4).toString();
            z.fachBezeichnung = lies->value(5).toString();
            z.id = lies->value(9).toLongLong();
            z.note = lies->value(10).toString();
            z.quartal = lies->value(11).toString();
            z.warnung = lies->value(12).toString();
            z.warndatum = lies->value(13).isValid();
            z.fehlStd = lies->value(14).toInt();
            z.uFehlStd = lies->value(15).toInt();
            z.fachlehrerId = lies->value(16).toLongLong();
            z.kursId = lies->value(18).toLongLong();
            z.kursart = lies->value(19).toString();
            z.fachId = lies->value(20).toLongLong();
            z.sortierung = lies->value(21).toInt();
            z.klasse = lies->value(22).toString();
            z.gesperrt = lies->value(23).toString();
            rows.push_back(std::move(z));
        }
    int i = runde;
    for (Zeile &z : rows)
        z.note = kNoten.at(i++ % kNoten.size());
    db::Transaction t(s.c);
    auto schreib =
        s.c.prepare(QStringLiteral("UPDATE SchuelerLeistungsdaten SET Warnung=?, FehlStd=?, uFehlStd=?, "
                                   "%1, NotenKrzQuartal=? WHERE ID=?")
                        .arg(NoteSetzenSql()));
    bool ok = schreib != nullptr;
    for (const Zeile &z : rows) {
        if (!ok)
            break;
        schreib->reset();
        schreib->bindAll({z.warnung.isEmpty() ? QStringLiteral("-") : z.warnung, z.fehlStd, z.uFehlStd,
                          z.note, z.quartal.isEmpty() ? QVariant() : QVariant(z.quartal), z.id});
        ok = schreib->exec();
    }
    if (!ok || !t.commit()) {
        fehler = s.c.lastErrorText();
        return 0;
    }
    const qint64 ende = uhr.nsecsElapsed();
    phaseEnde("bare");
    s.blankZeilen = int(rows.size());
    return double(ende) / 1e6;
}

// The window and the bare way by turns (see bench/imwechsel.h), two rounds of each not counted,
// then ten of each; each benchmark reports the fastest of its side.
struct GitterMessung
{
    ImWechsel zeiten; // a: the window, b: the bare way
    QString fehler;
};

std::map<int, GitterMessung> messungen;

const GitterMessung &gitterMessen(int kind)
{
    if (const auto m = messungen.find(kind); m != messungen.end())
        return m->second;
    GitterMessung &m = messungen[kind];
    Schule &s = schule(kind);
    if (!s.ok) {
        m.fehler = QStringLiteral("no demo school on this database kind");
        return m;
    }
    // each way's own count, so that each writes grades that differ from those it stored before
    int runde[2] = {0, 0};
    const auto gitter = [&](int, int) {
        perfSteuern("enable");
        const double ms = m.fehler.isEmpty() ? gitterRunde(s, ++runde[0], m.fehler) : 0;
        perfSteuern("disable");
        return ms;
    };
    const auto blank = [&](int, int) { return m.fehler.isEmpty() ? blankRunde(s, ++runde[1], m.fehler) : 0; };
    m.zeiten = ImWechsel::messen(1, 2, 10, gitter, blank);
    return m;
}

void gitterMelden(benchmark::State &state, bool fenster)
{
    Schule &s = schule(int(state.range(0)));
    const GitterMessung &m = gitterMessen(int(state.range(0)));
    if (!m.fehler.isEmpty()) {
        state.SkipWithError(qPrintable(m.fehler));
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(ImWechsel::schnellste(fenster ? m.zeiten.a : m.zeiten.b) / 1e3);
    state.counters["rows"] = fenster ? s.zeilen : s.blankZeilen;
}

void BM_Notengitter(benchmark::State &state)
{
    gitterMelden(state, true);
}

void BM_BlankesSql(benchmark::State &state)
{
    gitterMelden(state, false);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int kind : {0, 1}) {
        benchmark::RegisterBenchmark("BM_Notengitter", BM_Notengitter)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_BlankesSql", BM_BlankesSql)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_LeeresFenster", BM_LeeresFenster)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        const auto gemessen = messungen.find(kind[0] - '0');
        if (gemessen == messungen.end())
            continue;
        const GitterMessung &m = gemessen->second;
        const double program = ImWechsel::schnellste(m.zeiten.a), bare = ImWechsel::schnellste(m.zeiten.b);
        const double leer = reporter.time(std::string("BM_LeeresFenster/") + kind + "/iterations:10");
        if (m.zeiten.gemessen()) {
            std::printf(
                "%s, grade grid of one class (open, post every grade, save): program %.1f ms, bare SQL "
                "%.1f ms, ratio %.2f (goal: at most 2)\n",
                kind[0] == '0' ? "SQLite" : "MariaDB", program, bare, program / bare);
            std::printf("  by turns: program %s, bare %s; program %s, bare %s\n",
                        ImWechsel::text(m.zeiten.a).c_str(), ImWechsel::text(m.zeiten.b).c_str(),
                        m.zeiten.wandUndCpuA().c_str(), m.zeiten.wandUndCpuB().c_str());
        }
        if (leer > 0 && bare > 0)
            std::printf("%s, the same window over no rows (open, paint): %.1f ms, %.2fx the bare SQL\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", leer, leer / bare);
    }
    benchmark::Shutdown();
    return 0;
}
