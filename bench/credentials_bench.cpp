// The credential run of the Pellago LMS platform on a SQLite demo school with about 5,000
// consenting students: TZugangsdatenLauf (each credential stored and linked in one transaction per
// person, key from the key manager) against a hand-written loop of bare prepared statements doing
// the same per person (next key, insert, link, commit), with the same generator work. Before each
// round the credentials of the platform are removed outside the measured time. Prints the
// absolute times and the ratio (goal: at most 1.5).

#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <utility>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "exports/platform/usernamegenerator.h"
#include "exports/platform/zugangsdaten.h"

namespace credentialsbench {

struct Schule
{
    QTemporaryDir dir;
    db::Connection c;
    bool ok = false;
    int plattform = 0;
};

Schule &schule()
{
    static std::unique_ptr<Schule> s;
    if (s)
        return *s;
    s = std::make_unique<Schule>();
    ovrak::DemoOptions o;
    o.students = 5850; // every seventh without consent: about 5,000 with
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    if (!benchschule::DemoSchuleSchreiben(s->c, s->dir.filePath(QStringLiteral("demo.sqlite")), o))
        return *s;
    s->plattform =
        s->c.scalar(QStringLiteral("select ID from Lernplattformen where Bezeichnung='Pellago LMS'")).toInt();
    s->ok = s->plattform > 0;
    return *s;
}

// Removes the credentials of the platform (outside the measured time).
bool leeren(Schule &s)
{
    db::Transaction tx(s.c);
    return s.c.execute(
               QStringLiteral("update SchuelerLernplattform set CredentialID=NULL where LernplattformID=?"),
               {s.plattform}) &&
           s.c.execute(
               QStringLiteral("update LehrerLernplattform set CredentialID=NULL where LernplattformID=?"),
               {s.plattform}) &&
           s.c.execute(QStringLiteral("delete from CredentialsLernplattformen where LernplattformID=?"),
                       {s.plattform}) &&
           tx.commit();
}

std::unique_ptr<TUsernameGenerator> generator(Schule &s)
{
    auto g = std::make_unique<TUsernameGenerator>(123456, &s.c, QStringLiteral("SQLITE"),
                                                  std::vector<TUnicodeErsetzung>{});
    g->SetLernplattformID(s.plattform);
    g->CredentialsHolen();
    return g;
}

void BM_Lauf(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    SetZugangsdatenRechtePruefung([] { return true; });
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!leeren(s)) {
            state.SkipWithError("not cleared");
            return;
        }
        state.ResumeTiming();
        auto g = generator(s);
        TZugangsdatenLauf l(s.c, *g);
        if (!l.CredentialsErzeugen(s.plattform)) {
            state.SkipWithError("run failed");
            return;
        }
        n = l.Neu();
    }
    state.counters["Personen"] = n;
}

void BM_Hand(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!leeren(s)) {
            state.SkipWithError("not cleared");
            return;
        }
        state.ResumeTiming();
        auto g = generator(s);
        auto maxId = s.c.prepare(QStringLiteral("select max(ID) from CredentialsLernplattformen"));
        auto ein = s.c.prepare(QStringLiteral("insert into CredentialsLernplattformen (ID, LernplattformID, "
                                              "Benutzername, Initialkennwort) values (?, ?, ?, ?)"));
        auto sLink = s.c.prepare(QStringLiteral(
            "update SchuelerLernplattform set CredentialID=? where SchuelerID=? and LernplattformID=?"));
        auto lLink = s.c.prepare(QStringLiteral(
            "update LehrerLernplattform set CredentialID=? where LehrerID=? and LernplattformID=?"));
        db::ResultSet lehrer, schueler;
        s.c.select(
            QStringLiteral("select L.ID, L.Vorname, L.Nachname from K_Lehrer L join LehrerLernplattform P on "
                           "P.LehrerID=L.ID where L.Sichtbar='+' and P.LernplattformID=? and "
                           "P.EinwilligungNutzung=1 order by L.ID"),
            lehrer, {s.plattform});
        s.c.select(QStringLiteral(
                       "select S.ID, S.Vorname, S.Name from Schueler S join SchuelerLernabschnittsdaten A "
                       "on A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                       "and A.WechselNr=0 join SchuelerLernplattform P on P.SchuelerID=S.ID where "
                       "S.Geloescht='-' and S.Status in (?) and P.LernplattformID=? and "
                       "P.EinwilligungNutzung=1 order by S.Name, S.Vorname, S.ID"),
                   schueler, {2, s.plattform});
        n = 0;
        const auto lauf = [&](QChar typ, const db::ResultSet &rs, db::Statement &link) {
            for (const QVariantList &r : rs.rows) {
                QString vn = r.value(1).toString(), nn = r.value(2).toString(), bn, kw;
                if (!g->BenutzernameErzeugen(typ, r.value(0).toLongLong(), vn, nn, bn, kw))
                    continue;
                s.c.begin();
                maxId->reset();
                maxId->exec();
                const qint64 id = maxId->next() ? maxId->value(0).toLongLong() + 1 : 1;
                ein->reset();
                ein->bindAll({id, s.plattform, bn.toLower(), kw});
                ein->exec();
                link.reset();
                link.bindAll({id, r.value(0), s.plattform});
                link.exec();
                s.c.commit();
                ++n;
            }
        };
        lauf(QLatin1Char('L'), lehrer, *lLink);
        lauf(QLatin1Char('S'), schueler, *sLink);
    }
    state.counters["Personen"] = n;
}

} // namespace credentialsbench

int main(int argc, char **argv)
{
    using namespace credentialsbench;
    benchmark::Initialize(&argc, argv);
    // The run and the hand loop take turns, three rounds, so that both meet the same load of a shared
    // machine (a commit per person waits on the disk); the fastest of each counts.
    const std::pair<const char *, void (*)(benchmark::State &)> laeufe[] = {{"BM_Lauf", BM_Lauf},
                                                                             {"BM_Hand", BM_Hand}};
    for (int round = 0; round < 3; ++round)
        for (const auto &[name, fn] : laeufe)
            benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(2);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double a = reporter.fastest("BM_Lauf/iterations:2");
    const double b = reporter.fastest("BM_Hand/iterations:2");
    if (a > 0 && b > 0)
        std::printf(
            "Credential run, about 5,000 students: run %.1f ms, bare prepared statements %.1f ms, ratio %.2f "
            "(goal: at most 1.5)\n",
            a, b, a / b);
    return 0;
}
