// The record dialogs' hot paths against bare baselines:
// - the remark editor's phrase filter over 5,000 phrases, one run per change of group, level and
//   grade level, against a hand-written loop over the same rows (goal: at most 2x);
// - the resubmission list with 2,000 entries and their names from the in-process ovrak-server
//   (one read per person kind) against the bare reads of the same entries and names (goal: 2x);
// - the sibling search for 300 students of a 10,000-student demo school against one bare prepared
//   statement with the same bindings (goal: at most 1.5x).
// Prints the ratios at the end.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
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
#include "selection/bemerkungseditor.h"
#include "selection/geschwister.h"
#include "selection/wiedervorlage.h"
#include "server/ovrakserver.h"
#include "server/routecontext.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace {

// --- phrase filter

struct Floskeln
{
    // Phrases and filter settings used by both filter benchmarks, so that they work on the same
    // rows and conditions.
    QList<selection::TFloskel> liste;
    std::vector<selection::TFloskelFilter> wechsel;
};

// The list being non-empty marks the data as built; later calls return the same object.
Floskeln &floskeln()
{
    static Floskeln f;
    if (!f.liste.isEmpty())
        return f;
    const QStringList gruppen{"ALLG", "ASV", "AUE", "ZB", "FACH", "FOERD", "LELS"};
    const QStringList faecher{"", "D", "M", "E", "BI", "GE"};
    const QStringList jahrgaenge{"", "05", "06", "07", "08", "09", "10"};
    const QStringList niveaus{"", "1", "2", "3"};
    // The columns change at different speeds so that their values mix. Row 10 gets group ZB,
    // subject BI, grade level 07 and level 1: 10 % 7 = 3, 10 % 6 = 4, 10 / 3 = 3 and 10 / 7 = 1 as
    // indexes. Row 7 is ALLG with subject D and level 1, so it passes the first filter below and
    // drops out with the second, which asks for level 2.
    for (int i = 0; i < 5000; ++i)
        f.liste.append({QStringLiteral("F%1").arg(i), QStringLiteral("Text %1").arg(i), gruppen.at(i % gruppen.size()),
                        faecher.at(i % faecher.size()), jahrgaenge.at((i / 3) % jahrgaenge.size()),
                        niveaus.at((i / 7) % niveaus.size()), 0});
    // a change of group, then of level, then of grade level
    f.wechsel.push_back({{"FACH", "ALLG"}, true, "D", "", ""});
    f.wechsel.push_back({{"FACH", "ALLG"}, true, "D", "", "2"});
    f.wechsel.push_back({{"FACH", "ALLG"}, true, "D", "07", "2"});
    return f;
}

// A pass runs all three filters, so the reported time is that of three changes together, not of
// one.
void BM_FloskelFilter(benchmark::State &state)
{
    Floskeln &f = floskeln();
    size_t n = 0;
    for (auto _ : state)
        for (const selection::TFloskelFilter &w : f.wechsel) {
            const QList<int> gezeigt = selection::FloskelnFiltern(f.liste, w);
            n += size_t(gezeigt.size());
            benchmark::DoNotOptimize(gezeigt);
        }
    benchmark::DoNotOptimize(n);
}

// Baseline for BM_FloskelFilter: one loop collecting the indexes of matching phrases. A phrase
// without grade level or level fits any filter value, but one without a subject does not fit a
// filter that names one.
void BM_FloskelFilterHandschleife(benchmark::State &state)
{
    Floskeln &f = floskeln();
    size_t n = 0;
    for (auto _ : state)
        for (const selection::TFloskelFilter &w : f.wechsel) {
            QList<int> gezeigt;
            for (int i = 0; i < f.liste.size(); ++i) {
                const selection::TFloskel &p = f.liste[i];
                // Reads exactly two groups, so each entry in wechsel needs at least two, and a
                // third would be ignored here.
                if ((w.Gruppen.at(0) == p.Floskelgruppe || w.Gruppen.at(1) == p.Floskelgruppe) &&
                    (w.Fach.isEmpty() || p.Floskelfach == w.Fach) &&
                    (w.Jahrgang.isEmpty() || p.Floskeljahrgang.isEmpty() || p.Floskeljahrgang == w.Jahrgang) &&
                    (w.Niveau.isEmpty() || p.Floskelniveau.isEmpty() || p.Floskelniveau == w.Niveau))
                    gezeigt << i;
            }
            n += size_t(gezeigt.size());
            benchmark::DoNotOptimize(gezeigt);
        }
    benchmark::DoNotOptimize(n);
}

// --- resubmissions

struct Wiedervorlagen
{
    std::unique_ptr<test::TestServer> server;
    rest::TTessilRESTHandler rest;
    std::unique_ptr<rest::TDM_REST> dm;
    db::Connection con;
    // Set only as the last step of the setup. The benchmarks test it and skip with an error while
    // it is false.
    bool ok = false;
};

// Starts the server, creates a school in it, and fills persons and resubmissions, all on the first
// call. The object is stored before the setup begins, so a setup that failed is kept with ok false
// and not tried again by the second benchmark.
Wiedervorlagen &wiedervorlagen()
{
    static std::unique_ptr<Wiedervorlagen> w;
    if (w)
        return *w;
    w = std::make_unique<Wiedervorlagen>();
    w->server = std::make_unique<test::TestServer>();
    QString fehler;
    if (!w->server->start(&fehler)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(fehler));
        return *w;
    }
    auto res = w->server->rootClient()->Post("/api/schema/root/create/benchwv",
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})", "application/json");
    ovrak::SchemaEntry entry;
    // The order of the terms matters: the reply may be empty, so it is tested before its status is
    // read, and the entry has to be filled by find before open can use it.
    if (!res || res->status != 200 || !w->server->server().registry().find(QStringLiteral("benchwv"), &entry) ||
        !w->server->server().databases().open(entry, w->con))
        return *w;
    // One transaction for the 2,600 inserts. Their IDs start at 1 in each table, and the entries
    // built below count on that when they pick persons.
    w->con.begin();
    for (int i = 1; i <= 2000; ++i)
        w->con.execute(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname) VALUES (?, ?, ?)"),
                       {i, QStringLiteral("Name%1").arg(i), QStringLiteral("Vorname%1").arg(i)});
    for (int i = 1; i <= 100; ++i)
        w->con.execute(QStringLiteral("INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname) VALUES (?, ?, ?, ?)"),
                       {i, QStringLiteral("L%1").arg(i), QStringLiteral("Lehrer%1").arg(i), QStringLiteral("Vn")});
    for (int i = 1; i <= 500; ++i)
        w->con.execute(QStringLiteral("INSERT INTO SchuelerErzAdr (ID, Schueler_ID, Name1, Vorname1, Name2, Vorname2) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       {i, i, QStringLiteral("Eltern%1").arg(i), QStringLiteral("A"), QStringLiteral("Eltern%1").arg(i),
                        QStringLiteral("B")});
    w->con.commit();
    // 2,000 entries of the signed-in user: students, teachers, guardians and general ones
    const qint64 user = [&] {
        // Certificate, address, schema and login all have to be set before the request below,
        // which is the first this client sends.
        w->rest.AddTrustedCaFile(w->server->server().certificateFile());
        w->rest.FServer = QStringLiteral("127.0.0.1:%1").arg(w->server->server().port());
        w->rest.FSchema = QStringLiteral("benchwv");
        w->rest.SetUserData(QStringLiteral("root"), w->server->rootPassword());
        // Posts one throwaway entry so that the server writes the signed-in user's ID into its
        // file, from which it is then read. The 2,000 entries need that ID; the file is
        // overwritten with them afterwards, so this entry does not count.
        w->rest.WiedervorlageNeuerEintrag(0, 0, 0, QStringLiteral("x"), QDateTime::currentDateTime(), true);
        QFile f(ovrak::resubmissionFile(w->server->dataFolder(), QStringLiteral("benchwv")));
        f.open(QIODevice::ReadOnly);
        return qint64(QJsonDocument::fromJson(f.readAll()).array().at(0).toObject().value("idBenutzer").toInteger());
    }();
    QJsonArray a;
    for (int i = 1; i <= 2000; ++i) {
        // The last digit of i picks the kind: 0 to 5 a student (2), 6 and 7 guardians (3), 8 a
        // teacher (1), 9 a general entry (0). That makes 1,200, 400, 200 and 200 entries.
        const int typ = i % 10 < 6 ? 2 : i % 10 < 8 ? 3 : i % 10 < 9 ? 1 : 0;
        // Keeps the IDs within the rows inserted above: students up to 2,000, guardians 1 to 500,
        // teachers 1 to 100. Entry 26 points to guardian row 27, entry 18 to teacher 19, and entry
        // 9 to nobody.
        const int person = typ == 2 ? i : typ == 3 ? 1 + i % 500 : typ == 1 ? 1 + i % 100 : 0;
        a.append(QJsonObject{{"id", i}, {"idBenutzer", user}, {"idBenutzergruppe", 0}, {"typPerson", typ},
                             {"idPerson", person}, {"bemerkung", QStringLiteral("Eintrag %1").arg(i)},
                             {"tsAngelegt", "2025-01-02 08:00:00"}, {"tsWiedervorlage", "2025-02-03 00:00:00"},
                             {"tsErledigt", QJsonValue()}, {"idBenutzerErledigt", QJsonValue()},
                             {"automatischErledigt", false}});
    }
    QFile f(ovrak::resubmissionFile(w->server->dataFolder(), QStringLiteral("benchwv")));
    // Truncate drops the throwaway entry, so the file holds exactly the 2,000 new ones.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return *w;
    f.write(QJsonDocument(a).toJson(QJsonDocument::Compact));
    f.close();
    w->dm = std::make_unique<rest::TDM_REST>();
    w->dm->SetConnection(&w->con);
    w->ok = true;
    return *w;
}

void BM_WiedervorlageListe(benchmark::State &state)
{
    Wiedervorlagen &w = wiedervorlagen();
    if (!w.ok) {
        state.SkipWithError("no server");
        return;
    }
    TWiedervorlageListe liste(*w.dm->mtblWiedervorlage, w.rest);
    // Gives the list the school's connection, from which it takes the names. The server supplies
    // only the entries.
    liste.Namen = &w.con;
    for (auto _ : state) {
        liste.Laden();
        benchmark::DoNotOptimize(w.dm->mtblWiedervorlage->recordCount());
    }
    // Checked once after the loop: a list that came back short would look fast, so its time is not
    // allowed to stand.
    if (w.dm->mtblWiedervorlage->recordCount() != 2000)
        state.SkipWithError("not every entry loaded");
}

// Baseline for BM_WiedervorlageListe: fetches the same entries through the same client into the
// same table, but without calculated fields, and reads the names in three plain selects of 2,600
// rows in all.
void BM_WiedervorlageBlankesLesen(benchmark::State &state)
{
    Wiedervorlagen &w = wiedervorlagen();
    if (!w.ok) {
        state.SkipWithError("no server");
        return;
    }
    db::MemTable &t = *w.dm->mtblWiedervorlage;
    // The table is shared with BM_WiedervorlageListe, so its handler is kept here and put back
    // after the loop.
    const db::Dataset::Event berechnen = t.onCalcFields;
    for (auto _ : state) {
        t.onCalcFields = nullptr;
        // The table may still be closed, for instance when a filter runs this benchmark alone.
        if (!t.isActive())
            t.open();
        t.emptyTable();
        w.rest.BenutzerWiedervorlagedatenHolen(t);
        // the names of every person of the three kinds, each kind in one read
        size_t n = 0;
        for (const char *sql : {"SELECT ID, Nachname, Vorname FROM K_Lehrer", "SELECT ID, Name, Vorname FROM Schueler",
                                "SELECT ID, Name1, Vorname1, Name2, Vorname2 FROM SchuelerErzAdr"}) {
            db::ResultSet rs;
            w.con.select(QString::fromLatin1(sql), rs);
            n += size_t(rs.rows.size());
        }
        benchmark::DoNotOptimize(n);
    }
    t.onCalcFields = berechnen;
}

// --- siblings

struct Geschwister
{
    // Declared before the connection, so the folder is removed only after the connection to the
    // file in it has been destroyed.
    QTemporaryDir dir;
    db::Connection c;
    std::vector<TGeschwisterVorlage> vorlagen;
    bool ok = false;
};

// Writes the demo school on the first call and picks the students to search for. As with the
// resubmissions, a failed setup is kept and not repeated.
Geschwister &geschwister()
{
    static std::unique_ptr<Geschwister> g;
    if (g)
        return *g;
    g = std::make_unique<Geschwister>();
    ovrak::DemoOptions o;
    o.students = 10000;
    o.schoolYear = 2025;
    o.section = 2;
    if (!benchschule::DemoSchuleSchreiben(g->c, g->dir.filePath(QStringLiteral("demo.sqlite")), o))
        return *g;
    db::ResultSet rs;
    g->c.select(QStringLiteral("SELECT ID FROM Schueler WHERE Status=2 ORDER BY ID"), rs);
    // Takes every 30th student with status 2, which spreads the choice over the school. Reaching
    // 300 takes at least 8,971 such students (index 299 x 30 = 8,970); with fewer, or when a
    // template cannot be read, the number is smaller, so it is printed below.
    for (int i = 0; i < rs.rows.size() && g->vorlagen.size() < 300; i += 30) {
        TGeschwisterVorlage v;
        if (GeschwisterVorlageLesen(g->c, rs.rows.at(i).value(0).toLongLong(), v))
            g->vorlagen.push_back(v);
    }
    std::fprintf(stderr, "sibling searches per run: %zu\n", g->vorlagen.size());
    g->ok = !g->vorlagen.empty();
    return *g;
}

void BM_GeschwisterSuchen(benchmark::State &state)
{
    Geschwister &g = geschwister();
    if (!g.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    size_t n = 0;
    for (auto _ : state)
        for (const TGeschwisterVorlage &v : g.vorlagen) {
            QList<TGeschwister> out;
            GeschwisterSuchen(g.c, v, true, nullptr, out, nullptr);
            n += size_t(out.size());
        }
    // Hits per pass. The baseline reports the same counter, and equal numbers show that both
    // searches found equally many siblings; otherwise their times could not be compared.
    state.counters["gefunden"] = double(n) / double(state.iterations());
}

// Baseline for BM_GeschwisterSuchen: one statement, prepared before the timing and bound anew for
// each template.
void BM_GeschwisterBlankesStatement(benchmark::State &state)
{
    Geschwister &g = geschwister();
    if (!g.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    // The left joins keep students without a class or place in the result, so missing data there
    // does not lower the number of hits. S.ID<>? keeps the student searched for out of his own
    // list.
    std::unique_ptr<db::Statement> st = g.c.prepare(QStringLiteral(
        "SELECT S.ID, S.Status, S.Name, S.Vorname, K.Klasse, S.Geburtsdatum, S.Strassenname, S.HausNr, "
        "O.PLZ, O.Bezeichnung AS Ort FROM Schueler S LEFT JOIN SchuelerLernabschnittsdaten A ON "
        "S.ID=A.Schueler_ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID LEFT JOIN Klassen K "
        "ON A.Klassen_ID=K.ID LEFT JOIN K_Ort O ON S.Ort_ID=O.ID WHERE S.ID<>? AND S.Name=? AND "
        "S.Strassenname=? AND S.HausNr=? AND S.Ort_ID=? AND S.Geloescht=? ORDER BY S.Name, S.Vorname"));
    size_t n = 0;
    for (auto _ : state)
        for (const TGeschwisterVorlage &v : g.vorlagen) {
            st->reset();
            // The values follow the question marks in the SQL: ID, name, street, house number,
            // place, deletion mark. A missing house number is bound as a null string, and since a
            // comparison with NULL is not true in SQL, such a template finds no one.
            st->bindAll({v.ID, v.Name, v.Strassenname, v.HausNr.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.HausNr.toString()),
                         v.Ort_ID, QStringLiteral("-")});
            st->exec();
            while (st->next()) {
                benchmark::DoNotOptimize(st->value(0));
                ++n;
            }
        }
    state.counters["gefunden"] = double(n) / double(state.iterations());
}

BENCHMARK(BM_FloskelFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloskelFilterHandschleife)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WiedervorlageListe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WiedervorlageBlankesLesen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeschwisterSuchen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeschwisterBlankesStatement)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // the server client waits for its answers in an event loop
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints a line only when both times are above zero, so a pair of which one side was filtered
    // out is left out. The goal is just text in the line: missing it does not change the exit
    // code.
    const auto verhaeltnis = [&](const char *a, const char *b, const char *ziel) {
        const double x = reporter.time(a), y = reporter.time(b);
        if (x > 0 && y > 0)
            std::printf("%s / %s: %.2f (goal at most %s)\n", a, b, x / y, ziel);
    };
    verhaeltnis("BM_FloskelFilter", "BM_FloskelFilterHandschleife", "2");
    verhaeltnis("BM_WiedervorlageListe", "BM_WiedervorlageBlankesLesen", "2");
    verhaeltnis("BM_GeschwisterSuchen", "BM_GeschwisterBlankesStatement", "1.5");
    benchmark::Shutdown();
    return 0;
}
