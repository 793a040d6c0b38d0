// User names for 10,000 students of a learning platform on a SQLite school file: half of them
// hold stored credentials, the other half get new names, and the names come from a few first and
// last names, so most of them need numbering. TUsernameGenerator (CredentialsHolen, then
// BenutzernameErzeugen per student) against a hand-written loop over the same rows with a hash set
// of lower-cased names and the same passwords. Prints the ratio (goal: at most 1.5).

#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "exports/platform/usernamegenerator.h"
#include "server/testsupport/testsupport.h"

namespace {

// Students are numbered from 1 to this value. The even numbers get stored credentials, so 5,000
// are known and 5,000 are new.
constexpr int kPersonen = 10000;

// The directory is declared before the connection, so the connection is destroyed first and the
// SQLite file is closed by the time its directory is deleted.
struct Schule
{
    QTemporaryDir dir;
    db::Connection c;
    bool ok = false;
};

// Builds the school once and returns it to both benchmarks. The pointer is set before the work
// starts, so after a failure later calls get the same object with ok false and do not try again.
Schule &schule()
{
    static std::unique_ptr<Schule> s;
    if (s)
        return *s;
    s = std::make_unique<Schule>();
    QString error;
    if (!test::createSqliteSchool(s->c, s->dir.filePath("plattform.sqlite"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return *s;
    }
    static const char *vornamen[] = {"Anna", "Ben",   "Clara", "David", "Emma", "Felix", "Greta", "Hannes",
                                     "Ida",  "Jonas", "Karla", "Lukas", "Mia",  "Noah",  "Paula", "Tim"};
    static const char *nachnamen[] = {"Schmidt", "Meyer", "Schulz", "Becker",  "Hoffmann", "Koch",
                                      "Richter", "Klein", "Wolf",   "Neumann", "Schwarz",  "Braun"};
    db::Connection &c = s->c;
    // One transaction spans the roughly 25,000 inserts. Without it SQLite would commit each insert
    // separately, which makes the setup far slower.
    c.begin();
    c.execute(QStringLiteral("insert into Lernplattformen (ID, Bezeichnung) values (1, 'Lernraum')"));
    auto schueler = c.prepare(QStringLiteral("insert into Schueler (ID, Name, Vorname, Status, Geloescht) "
                                             "values (?, ?, ?, 2, '-')"));
    auto zuordnung =
        c.prepare(QStringLiteral("insert into SchuelerLernplattform (ID, SchuelerID, LernplattformID, "
                                 "CredentialID) values (?, ?, 1, ?)"));
    auto cred =
        c.prepare(QStringLiteral("insert into CredentialsLernplattformen (ID, LernplattformID, Benutzername, "
                                 "Initialkennwort) values (?, 1, ?, ?)"));
    QSet<QString> vergeben;
    for (int i = 1; i <= kPersonen; ++i) {
        // The first names change with each student and the last names with every sixteenth, which
        // gives 16 x 12 = 192 combinations: students 1 and 193 are both Ben Schmidt. About 52
        // students share each name. Even numbers get the even entries of vornamen, so stored and
        // new names collide within their own half.
        const QString vn = QString::fromLatin1(vornamen[i % 16]);
        const QString nn = QString::fromLatin1(nachnamen[(i / 16) % 12]);
        schueler->bindAll({i, nn, vn});
        schueler->exec();
        // Stays null for odd numbers. That null in CredentialID is what marks a student as new in
        // the SELECTs of both benchmarks.
        QVariant credId;
        if (i % 2 == 0) {
            QString name = vn + QLatin1Char('.') + nn;
            // Names are compared in lower case and numbering starts at 2: student 192 becomes
            // Anna.Schmidt, student 384 Anna.Schmidt2.
            for (int n = 2; vergeben.contains(name.toLower()); ++n)
                name = vn + QLatin1Char('.') + nn + QString::number(n);
            vergeben.insert(name.toLower());
            cred->bindAll({i, name, QStringLiteral("kw%1").arg(i)});
            cred->exec();
            credId = i;
        }
        // The same number i serves as ID of the student, of the assignment and, for even i, of the
        // credentials.
        zuordnung->bindAll({i, i, credId});
        zuordnung->exec();
    }
    // The school counts as usable only if the commit succeeds.
    s->ok = c.commit();
    return *s;
}

// The left join keeps the new students, with null in the credential columns. BM_Handschleife reads
// positions 0 (student), 5 (CredentialID) and 6 (Benutzername), so the column order must stay.
const QString kZeilen = QStringLiteral("select S.ID, S.Status, S.Geloescht, S.Name, S.Vorname, "
                                       "SLP.CredentialID, C.Benutzername, C.Initialkennwort "
                                       "from Schueler S join SchuelerLernplattform SLP on "
                                       "SLP.SchuelerID=S.ID left join CredentialsLernplattformen C "
                                       "on C.ID=SLP.CredentialID where SLP.LernplattformID=? order by S.ID");

void BM_Generator(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    int erzeugt = 0;
    for (auto _ : state) {
        // A new generator per iteration makes each one load the stored credentials again and start
        // from the same state. The hand-written loop rebuilds its two sets per iteration for the
        // same reason.
        TUsernameGenerator g(0, &s.c, QStringLiteral("SQLITE"));
        // Platform 1 is the single one that schule() inserts. It is set before CredentialsHolen is
        // called and is also the value bound in the SELECT below.
        g.SetLernplattformID(1);
        g.NurErsterNachname = false;
        g.CredentialsHolen();
        db::ResultSet rs;
        s.c.select(
            QStringLiteral("select S.ID, S.Vorname, S.Name from Schueler S join SchuelerLernplattform SLP on "
                           "SLP.SchuelerID=S.ID where SLP.LernplattformID=? and SLP.CredentialID is null "
                           "order by S.ID"),
            rs, {1});
        // Reset per iteration, so the counter "neu" shows the names of one run and not the sum of
        // three.
        erzeugt = 0;
        for (const QVariantList &r : rs.rows) {
            QString vn = r.value(1).toString(), nn = r.value(2).toString(), bn, kw;
            erzeugt +=
                g.BenutzernameErzeugen(QLatin1Char('S'), r.value(0).toLongLong(), vn, nn, bn, kw) ? 1 : 0;
        }
        benchmark::DoNotOptimize(erzeugt);
    }
    state.counters["neu"] = erzeugt;
}

// The same rows, names without settings: first name, ".", last name, a number on collision.
void BM_Handschleife(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    int erzeugt = 0;
    for (auto _ : state) {
        db::ResultSet rs;
        s.c.select(kZeilen, rs, {1});
        // namen holds the taken names in lower case, bekannt the students that already have one.
        // Both are filled from the stored rows first and then grow with each new name.
        QSet<QString> namen;
        QSet<qint64> bekannt;
        for (const QVariantList &r : rs.rows)
            if (!r.value(5).isNull() && !r.value(6).toString().isEmpty()) {
                namen.insert(r.value(6).toString().toLower());
                bekannt.insert(r.value(0).toLongLong());
            }
        db::ResultSet neu;
        s.c.select(
            QStringLiteral("select S.ID, S.Vorname, S.Name from Schueler S join SchuelerLernplattform SLP on "
                           "SLP.SchuelerID=S.ID where SLP.LernplattformID=? and SLP.CredentialID is null "
                           "order by S.ID"),
            neu, {1});
        erzeugt = 0;
        for (const QVariantList &r : neu.rows) {
            // New students are entered in bekannt further down, so a student who appears twice in
            // the result still gets one name.
            if (bekannt.contains(r.value(0).toLongLong()))
                continue;
            const QString vn = r.value(1).toString(), nn = r.value(2).toString();
            QString name = vn + QLatin1Char('.') + nn;
            // The search restarts at 2 for each student, so the n-th holder of a name tests n
            // candidates. With about 52 holders per name this stays short.
            for (int n = 2; namen.contains(name.toLower()); ++n)
                name = vn + QLatin1Char('.') + nn + QString::number(n);
            namen.insert(name.toLower());
            bekannt.insert(r.value(0).toLongLong());
            // Uses the generator's own password function, so both sides pay the same price for it.
            // DoNotOptimize keeps the unused result from being optimised away.
            benchmark::DoNotOptimize(TUsernameGenerator::KennwortErzeugen(8, false));
            ++erzeugt;
        }
        benchmark::DoNotOptimize(erzeugt);
    }
    state.counters["neu"] = erzeugt;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The fixed iteration count becomes part of the reported name, "BM_Generator/iterations:3".
    // The lookups in the reporter below use that full name, so a different count must be changed
    // there too.
    benchmark::RegisterBenchmark("BM_Generator", BM_Generator)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_Handschleife", BM_Handschleife)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double g = reporter.time("BM_Generator/iterations:3");
    const double h = reporter.time("BM_Handschleife/iterations:3");
    // Prints nothing unless both times are positive, for instance when a benchmark was filtered
    // out, and so avoids a division by zero. A ratio of 1.5 means 30 ms for the generator against
    // 20 ms for the loop.
    if (g > 0 && h > 0)
        std::printf("%d students, half of them new: generator %.1f ms, hand-written loop %.1f ms, ratio %.2f "
                    "(goal: at most 1.5)\n",
                    kPersonen, g, h, g / h);
    return 0;
}
