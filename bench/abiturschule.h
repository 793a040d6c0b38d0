/*
 * Builds a demo school per database kind on first use, keeps it for the rest of the process, and
 * times plain reading of its students against it. The school is filled in a fixed order: database,
 * subject groups, then the three cohorts, and it counts as usable only when each step gave
 * something. Callers therefore test ok before they touch the connection or the lists. The driver
 * and the hand loop work on the same connection and student IDs, so their times compare the same
 * rows. Writes made through the loop's callback are rolled back at the end of each round, which
 * leaves the school as it was for the next benchmark.
 */
#pragma once

// The demo Gymnasium of the Abitur benchmarks (2,000 students, second half-year) on SQLite (kind 0)
// or on the MariaDB test server (kind 1), the driver made as the program makes it (the subject
// groups from the server's subject catalogue, without which the course check finds no subject of
// any group), and the hand loop the driver is measured against.

#include <QMap>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "core/db/connection.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "server/cataloguedata.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "upperschool/abitur.h"
#include "upperschool/app/abiturbefehle.h"
#include "upperschool/belegungsbericht.h"

namespace abiturschule {

using namespace ovrak;

inline constexpr int kStudents = 2000;

// One generated school with its open connection. It stays in the cache of schule() even when its
// setup stopped halfway, so the lists may be empty while ok is false.
struct Schule
{
    // Members are destroyed in reverse order: the connection c goes first, then maria, then this
    // directory. Moving dir or maria below c would take the database away under an open
    // connection.
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    // The cohorts as tessil-upperschool picks them: Q2 for the Abitur, Q1 for the FHR run, the
    // whole upper school of the term for the course check.
    QList<int> ids;
    QList<int> q1;
    QList<int> oberstufe;
    QMap<QString, QString> fachgruppen;
    // Set once the FHR rows have been stored for this database, so that later benchmarks on the
    // same school don't store them again.
    bool fhrGespeichert = false;
    bool ok = false;
};

// The subject groups of the server's subject catalogue, as the program hands them to the driver.
inline QMap<QString, QString> fachgruppenDesKatalogs()
{
    // The four steps are chained with ||, so the first failure ends the work and an empty map
    // comes back, which schule() reports as a missing catalogue. Each typeDocument call must come
    // directly before its KatalogdatenEinlesen, because both documents pass through the same
    // buffer doc.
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

// Returns the school for a kind, building it on the first call. A kind other than 1 takes slot 0,
// so the index stays within the array.
inline Schule &schule(int kind)
{
    static std::array<std::unique_ptr<Schule>, 2> schulen;
    std::unique_ptr<Schule> &s = schulen[kind == 1 ? 1 : 0];
    if (s)
        return *s;
    // The slot is filled before the setup runs. An early return below leaves a school with ok
    // false in it, and later calls get that one back at once instead of repeating a long, failing
    // build.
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
    s->oberstufe = upperschool::OberstufenSchuelerDesAbschnitts(s->c);
    // One empty cohort is enough to make the whole school unusable, even for a benchmark that
    // reads only another cohort.
    s->ok = !s->ids.isEmpty() && !s->q1.isEmpty() && !s->oberstufe.isEmpty();
    return *s;
}

// Makes a fresh driver on the school's connection. The school must outlive it, which holds for
// schools from schule(), since their cache is static.
inline std::unique_ptr<upperschool::TAbitur> fahrer(Schule &s)
{
    auto a = std::make_unique<upperschool::TAbitur>(&s.c, s.fachgruppen);
    a->SetzeSchulDaten(QStringLiteral("GY"), 45);
    a->setZeigeMeldungen(false);
    // Each question is answered with no, so a benchmark run never waits for a user.
    a->setRueckfrage([](const QString &) { return false; });
    return a;
}

// One subject row of a student. The text fields are stored trimmed.
struct AbiFach
{
    int id = 0, fachId = 0;
    QString abiFach, kursart, rFa, pFa;
    // Index 0 stays unused; 1 to 6 stand for the suffixes 11_1 to 13_2 in the loop below. r and w
    // are filled only from 3 on, so column R12_1 lands in r[3] and R13_2 in r[6].
    std::array<QString, 7> p, sm, r;
    std::array<int, 7> w{};
    // Kept as QVariant so that a NULL result stays distinct from 0.
    QVariant abiErgebnis, mdlErgebnis;
};

// What the loop collects for one student. It is made anew for each student, so a missing row
// leaves the defaults and not the previous student's values.
struct SchuelerDaten
{
    QString name, vorname, pruefOrdnung, bllArt, fs2;
    int religion = 0, abschnitt = 0, bllPunkte = 0;
    std::vector<std::pair<QString, QString>> sprachen;
    std::vector<QString> zweige;
    std::vector<AbiFach> faecher;
};

// The driver's reading statements per student of ids, prepared once, rows into structs. Marking and
// admission no longer read the current term per student (only the final result does): abschnittLesen false.
// With schreiben, each round runs in a transaction that is rolled back, as the driver's runs do, and
// schreiben writes after each student's reads.
inline void LeseSchleife(benchmark::State &state, const QList<int> &ids, bool abschnittLesen = true,
                         const std::function<void(int id, const SchuelerDaten &d)> &schreiben = {})
{
    // The statements below are prepared before the timed loop, so only binding, running and
    // fetching are measured.
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    auto abschnitt = s.c.prepare(QStringLiteral(
        "select SJA.ID, SJA.Jahr, SJA.Abschnitt, S.AnzahlAbschnitte from Schuljahresabschnitte SJA, "
        "EigeneSchule S where SJA.ID=S.Schuljahresabschnitts_ID"));
    // The +0 makes the term an expression, which an ordinary index on that column can't serve, so
    // the section row is looked up by other terms such as Schueler_ID. The result is the same as
    // without it.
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
    // The column list comes from the driver's own code, so its positions aren't known here; the
    // columns are looked up by name after the statement has run.
    auto faecher = s.c.prepare(
        QStringLiteral("select %1 from SchuelerAbiFaecher AF where AF.Schueler_ID=? order by FSortierung")
            .arg(upperschool::AbiFaecherSpalten()));
    // The empty first entry only shifts the others, so that a suffix has the same index as its
    // place in the AbiFach arrays.
    const char *const suffixe[] = {"", "11_1", "11_2", "12_1", "12_2", "13_1", "13_2"};
    size_t zeilen = 0;
    for (auto _ : state) {
        // Starts again each round, so the counter at the end shows the rows of one round, not the
        // sum of all rounds.
        zeilen = 0;
        if (schreiben)
            s.c.begin();
        for (const int id : ids) {
            SchuelerDaten d;
            if (abschnittLesen) {
                abschnitt->reset();
                abschnitt->exec();
                while (abschnitt->next())
                    benchmark::DoNotOptimize(abschnitt->value(0));
            }
            // The statement is shared by all students, so it is reset before the next ID is bound.
            schueler->reset();
            schueler->bind(0, id);
            schueler->exec();
            // Only the first row is taken, though the join could give more than one.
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
            // Read once, as the driver does: loading the student reads the rows its operations share.
            for (int runde = 0; runde < 1; ++runde) {
                d.faecher.clear();
                faecher->reset();
                faecher->bind(0, id);
                faecher->exec();
                std::vector<int> spalte;
                // Finds a column by name without regard to case, or gives -1. The lookup is
                // repeated for each student, so its cost is part of the measured time.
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
                // For n=3 this looks up P12_1, S12_1, R12_1 and W12_1; for n=1 only P11_1 and
                // S11_1. The -1 left in ir and iw for n below 3 is never used, because the reading
                // loop has the same n >= 3 test. Change both tests together.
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
            // Counts subject rows only; the rows of the other statements are not in the reported
            // number.
            zeilen += d.faecher.size();
            // Runs after all reads of this student, so the callback gets complete data and can
            // reuse the values read, as the writing benchmark does with r[3] to r[6].
            if (schreiben)
                schreiben(id, d);
            benchmark::DoNotOptimize(d);
        }
        // Inside the timed loop, so begin and rollback count towards the time when rows are
        // written.
        if (schreiben)
            s.c.rollback();
    }
    state.counters["rows"] = double(zeilen);
}

} // namespace abiturschule
