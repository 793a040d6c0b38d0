// "UVD.TXT" of a demo school of 10,000 students (team teaching counted) through TDML::UVDExpOrt,
// against a hand-written loop that runs the loaders' SELECTs prepared once per teacher (class
// teaching as subject teacher and as extra teacher, the courses led and shared, the active and the
// female students per course), builds the same lines with hash lookups and writes the same file.
// SQLite always, MariaDB when the test server runs. Prints the times and the ratio (goal: at
// most 1.5). UVD_SCHUELER=<n> runs a school of n students instead of 10,000.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/ansitextfile.h"
#include "masterdata/dml.h"
#include "masterdata/schulfach.h"

namespace {

// Not constant, because main may replace it from the environment. schule() reads it while building
// a school, so a later change would not affect schools that already exist.
int kStudents = 10000;

// Members are destroyed from the bottom up, and their order relies on that: dml goes before the
// subject object and the queries it works with, these before the connection, and the connection
// before the schema and the directory.
struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    // lehrerQuery serves both benchmarks: the export borrows it through dml, and the hand-written
    // loop walks its rows directly.
    std::unique_ptr<db::Query> schulQuery, lehrerQuery, fachQuery;
    std::unique_ptr<TSchulFach> faecher;
    std::unique_ptr<TDML> dml;
    // Number of rows in K_Lehrer, including teachers that the export filter leaves out.
    int lehrer = 0;
    bool ok = false;
};

// One school at a time: the school object, the subject object and DML are the program's globals.
Schule *aktiv = nullptr;

// Let go of before main returns: the program's registries the schools sign off from are statics
// that go first at exit, and a crash there would leave the school files behind.
std::map<int, std::unique_ptr<Schule>> &schulen()
{
    static std::map<int, std::unique_ptr<Schule>> alle;
    return alle;
}

// Works in two stages. The school of a kind is created once and kept in the map; after that it is
// made the active one, which points the shared objects at its connection. A call for the school
// that is already active returns early, while a change of kind runs the second stage again.
Schule &schule(int kind)
{
    auto &slot = schulen()[kind];
    if (!slot) {
        slot = std::make_unique<Schule>();
        Schule &s = *slot;
        ovrak::DemoOptions options;
        options.students = kStudents;
        if (!benchschule::DemoSchuleAnlegen(kind, s.c, s.dir.path(), s.maria, options))
            return s;
        s.ok = true;
    }
    Schule &s = *slot;
    // A school that failed earlier is handed back as it is. The caller checks ok and skips the
    // benchmark.
    if (!s.ok || aktiv == &s)
        return s;
    aktiv = &s;
    // These two are shared by all schools and would otherwise go on using the connection of the
    // school that was active before.
    createTransactionHandler()->setConnection(&s.c);
    createSJA_Verwalter()->setConnection(&s.c);
    s.schulQuery = std::make_unique<db::Query>(&s.c);
    EigeneSchuleObj = new TEigeneSchule(s.schulQuery.get());
    s.fachQuery = std::make_unique<db::Query>(&s.c);
    s.faecher = std::make_unique<TSchulFach>(s.fachQuery.get());
    s.faecher->setTabellenname(QStringLiteral("EigeneSchule_Faecher"));
    s.faecher->Datenquelle()->setSql(QStringLiteral("select * from EigeneSchule_Faecher"));
    KatalogObjektSetzen(QStringLiteral("FachObjekt"), s.faecher.get());
    s.lehrerQuery = std::make_unique<db::Query>(&s.c);
    // The sort order fixes the order of the teachers in the hand-written file, because that loop
    // goes through these rows from first to last.
    s.lehrerQuery->setSql(QStringLiteral("select * from K_Lehrer order by Nachname, Vorname"));
    // ok was true up to here and now depends on both queries opening, so a school whose tables
    // cannot be read is skipped as well.
    s.ok = s.faecher->Datenquelle()->open() && s.lehrerQuery->open();
    s.dml = std::make_unique<TDML>(&s.c);
    // A borrowed pointer: the query stays owned by the school and has to live as long as dml uses
    // it.
    s.dml->lehrerDaten = s.lehrerQuery.get();
    // Team teaching corresponds to the second statement of each pair in Blank (Zusatzkraft_ID and
    // KursLehrer). Without it the two sides would do different amounts of work.
    s.dml->UVDTeamTeaching = 1;
    s.lehrer = s.lehrerQuery->recordCount();
    return s;
}

// A file that cannot be opened gives an empty array, so the counter "lines" is then 0.
QByteArray lesen(const QString &datei)
{
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each iteration writes into the same directory. The file is read back after the loop, so counting
// its lines does not enter the measured time.
void BM_UVDExport(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    QTemporaryDir ordner;
    for (auto _ : state)
        if (!s.dml->UVDExpOrt(ordner.path())) {
            state.SkipWithError(qPrintable(s.dml->UVDFehler));
            break;
        }
    state.counters["teachers"] = s.lehrer;
    state.counters["lines"] = double(lesen(ordner.filePath(QStringLiteral("UVD.TXT"))).count('\n'));
}

// An empty text gives a pair of quotes. Where the file needs a really empty field, the caller has
// to pass an empty string by itself.
QString inAnfuehrung(const QString &t)
{
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Two decimals with a comma: 4.5 becomes 4,50. QString::number uses a point whatever the locale,
// so the replacement works on each system.
QString zahl(double v)
{
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The loaders' statements, prepared once.
struct Blank
{
    // A reference, so the connection must outlive this object. The benchmark creates a Blank
    // inside its loop, on a school that stays in the map.
    db::Connection &c;
    // In klassen and kurse, index 0 is the teacher's own teaching and index 1 the share as
    // additional teacher. In anzahl, 0 counts the active students of a course and 1 the female
    // ones among them.
    std::unique_ptr<db::Statement> klassen[2], kurse[2], anzahl[2];

    explicit Blank(db::Connection &con) : c(con)
    {
        // The markers %1 and %2 take the column with the hours and the column with the teacher, so
        // one text serves both roles. Rows with a Kurs_ID are left out because the course
        // statements cover them. Grouping gives one row per class and subject, however many
        // students it has. In SQLite's byte order "+" sorts before "-", so MIN returns "+" as soon
        // as one student has it.
        const QString k = QStringLiteral(
            "select L.Fach_ID, K.Klasse, MAX(L.KursartAllg), MIN(L.VorherAbgeschl), max(L.%1) from "
            "Schueler S, SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, Klassen K where "
            "S.Geloescht=? and S.Status in (2,6) and A.Schueler_ID=S.ID and A.WechselNr=0 and L.Kurs_ID is "
            "null and L.Abschnitt_ID=A.ID and L.%2=? and A.Schuljahresabschnitts_ID=? and K.ID=A.Klassen_ID "
            "group by K.Klasse, L.Fach_ID order by K.Klasse, L.Fach_ID");
        klassen[0] = c.prepare(k.arg(QStringLiteral("Wochenstunden"), QStringLiteral("Fachlehrer_ID")));
        klassen[1] =
            c.prepare(k.arg(QStringLiteral("WochenstdZusatzkraft"), QStringLiteral("Zusatzkraft_ID")));
        // Both course statements deliver the same five columns in the same order, with WochenstdKL
        // in one and Anteil in the other as the hours, so a single loop in datei() can read them.
        kurse[0] = c.prepare(QStringLiteral(
            "select K.ID, K.WochenstdKL, K.Jahrgang_ID, K.KursartAllg, K.Fach_ID from Kurse K, K_Lehrer L "
            "where K.Lehrer_ID=? and L.ID=K.Lehrer_ID and K.Schuljahresabschnitts_ID=? order by K.KurzBez"));
        kurse[1] = c.prepare(QStringLiteral(
            "select K.ID, KL.Anteil, K.Jahrgang_ID, K.KursartAllg, K.Fach_ID from KursLehrer KL, Kurse K, "
            "K_Lehrer L where KL.Lehrer_ID=? and K.ID=KL.Kurs_ID and K.Schuljahresabschnitts_ID=? and "
            "L.ID=KL.Lehrer_ID order by K.KurzBez"));
        const QString a = QStringLiteral(
            "select count(L.ID) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A, Schueler S "
            "where "
            "L.Kurs_ID=? and A.ID=L.Abschnitt_ID and S.ID=A.Schueler_ID and S.Geloescht=? and S.Status in "
            "(2,6)");
        // The second statement is the first with one more condition, so the count of female
        // students cannot exceed the total.
        anzahl[0] = c.prepare(a);
        anzahl[1] = c.prepare(a + QStringLiteral(" and S.Geschlecht=4"));
    }

    // Runs the counting statement i for one course. The first reset allows new values to be bound,
    // the second ends the result before the next call. A failed query counts as 0, which datei()
    // treats like a course without students.
    int zaehlen(int i, qint64 kurs)
    {
        db::Statement &st = *anzahl[i];
        st.reset();
        st.bindAll({kurs, QStringLiteral("-")});
        const int n = st.exec() && st.next() ? st.value(0).toInt() : 0;
        st.reset();
        return n;
    }

    // Collects the lines in memory and writes them in one go at the end. If a class or course
    // statement fails, it returns false before the file is written.
    bool datei(db::Query &lehrer, const QString &name)
    {
        const qint64 sja =
            c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toLongLong();
        const int abschnitt =
            c.scalar(QStringLiteral("select Abschnitt from Schuljahresabschnitte where ID=?"), {sja}).toInt();
        // Rows whose VorherAbgeschl is "+" are kept in Abschnitt 1 and dropped in any other.
        const bool frueh = abschnitt == 1;
        // Lookup tables that replace joins: class name to ASDKlasse and year group ID, year group
        // ID to ASDJahrgang, subject ID to StatistikKrz and Unterichtssprache. The classes are
        // limited to the current Schuljahresabschnitt, because the class name is the key.
        QHash<QString, std::pair<QString, qint64>> kl;
        QHash<qint64, QString> jg;
        QHash<qint64, std::pair<QString, QString>> fa;
        db::ResultSet rs;
        c.select(QStringLiteral("select Klasse, ASDKlasse, Jahrgang_ID from Klassen where "
                                "Schuljahresabschnitts_ID=?"),
                 rs, {sja});
        for (const QVariantList &r : std::as_const(rs.rows))
            kl.insert(r[0].toString(), {r[1].toString(), r[2].toLongLong()});
        c.select(QStringLiteral("select ID, ASDJahrgang from EigeneSchule_Jahrgaenge"), rs);
        for (const QVariantList &r : std::as_const(rs.rows))
            jg.insert(r[0].toLongLong(), r[1].toString());
        c.select(QStringLiteral("select ID, StatistikKrz, Unterichtssprache from EigeneSchule_Faecher"), rs);
        for (const QVariantList &r : std::as_const(rs.rows))
            fa.insert(r[0].toLongLong(), {r[1].toString(), r[2].toString()});

        // Twelve column titles. The lambda below must put out twelve fields in the same order.
        QStringList zeilen{QStringLiteral("\"Klasse\";\"TKM\";\"Jahrg\";\"Kursart\";\"WoStd\";\"Fach\";"
                                          "\"Lehrer\";\"SchGes\";\"SchWeibl\";\"USprache\";"
                                          "\"Fremde\";\"Bildungsgang\"")};
        // Formats one line for class and course teaching alike. TKM and Bildungsgang stay empty
        // and Fremde is a fixed "0". Class teaching passes empty strings for the two student
        // counts, and these are written without quotes.
        auto zeile = [&](const QString &klasse, const QString &jahrgang, const QString &art, double std,
                         const std::pair<QString, QString> &fach, const QString &lid, const QString &ges,
                         const QString &weibl) {
            // The language "D" is written as an empty field, exactly like a missing one; another
            // language appears in quotes.
            const QString sprache = fach.second == QLatin1String("D") ? QString() : fach.second;
            zeilen << QStringList{inAnfuehrung(klasse),
                                  QString(),
                                  inAnfuehrung(jahrgang),
                                  art,
                                  zahl(std),
                                  inAnfuehrung(fach.first),
                                  inAnfuehrung(lid),
                                  ges,
                                  weibl,
                                  sprache.isEmpty() ? QString() : inAnfuehrung(sprache),
                                  QStringLiteral("\"0\""),
                                  QString()}
                          .join(QLatin1Char(';'));
        };
        // The positions are looked up once before the loop, which saves four searches by name for
        // each teacher.
        const int iStat = lehrer.fieldIndex(QStringLiteral("Statistik"));
        const int iSicht = lehrer.fieldIndex(QStringLiteral("Sichtbar"));
        const int iId = lehrer.fieldIndex(QStringLiteral("ID"));
        const int iLid = lehrer.fieldIndex(QStringLiteral("LIDKrz"));
        for (int r = 0; r < lehrer.recordCount(); ++r) {
            // A teacher is exported only if both marks are "+"; null or any other value leaves the
            // teacher out.
            if (lehrer.rowValue(r, iStat).toString() != QLatin1String("+") ||
                lehrer.rowValue(r, iSicht).toString() != QLatin1String("+"))
                continue;
            const qint64 id = lehrer.rowValue(r, iId).toLongLong();
            const QString lid = lehrer.rowValue(r, iLid).toString();
            for (auto &st : klassen) {
                st->reset();
                // The values follow the question marks in the text: Geloescht, then the teacher,
                // then the Schuljahresabschnitt. The course statements below take just the last
                // two.
                st->bindAll({QStringLiteral("-"), id, sja});
                if (!st->exec())
                    return false;
                while (st->next()) {
                    const auto f = fa.constFind(st->value(0).toLongLong());
                    const auto k = kl.constFind(st->value(1).toString());
                    // Subject and class must both be found in the lookup tables, since the line is
                    // built from their entries. The year group may be missing: jg.value() then
                    // gives an empty text.
                    if (f == fa.constEnd() || k == kl.constEnd() ||
                        (st->value(3).toString() == QLatin1String("+") && !frueh))
                        continue;
                    zeile(k->first, jg.value(k->second), st->value(2).toString(), st->value(4).toDouble(), *f,
                          lid, QString(), QString());
                }
                st->reset();
            }
            for (auto &st : kurse) {
                st->reset();
                st->bindAll({id, sja});
                if (!st->exec())
                    return false;
                while (st->next()) {
                    const qint64 kurs = st->value(0).toLongLong();
                    // Two extra queries per course and teacher, run before the checks below. A
                    // course shared by several teachers is counted again for each of them.
                    const int n = zaehlen(0, kurs);
                    const int w = zaehlen(1, kurs);
                    const auto f = fa.constFind(st->value(4).toLongLong());
                    // Leaves out courses without a year group, without active students or with an
                    // unknown subject.
                    if (st->value(2).isNull() || n <= 0 || f == fa.constEnd())
                        continue;
                    const QString j = jg.value(st->value(2).toLongLong());
                    // A course has no class of its own here, so its year group fills both the
                    // class and the year column.
                    zeile(j, j, st->value(3).toString(), st->value(1).toDouble(), *f, lid, QString::number(n),
                          QString::number(w));
                }
                st->reset();
            }
        }
        return util::AnsiTextFile::write(name, zeilen);
    }
};

void BM_UVDExport_Blank(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    QTemporaryDir ordner;
    const QString name = QDir(ordner.path()).filePath(QStringLiteral("UVD.TXT"));
    for (auto _ : state) {
        // Created in each iteration, so preparing the six statements belongs to the measured time.
        Blank b(s.c);
        if (!b.datei(*s.lehrerQuery, name)) {
            state.SkipWithError(qPrintable(s.c.lastErrorText()));
            break;
        }
    }
    state.counters["lines"] = double(lesen(name).count('\n'));
}

} // namespace

int main(int argc, char **argv)
{
    // An unset, non-numeric or negative variable leaves the 10,000 in place. This has to come
    // before RunAgainstBare, because the schools are built while the benchmarks run.
    if (const int n = qEnvironmentVariableIntValue("UVD_SCHUELER"); n > 0)
        kStudents = n;
    const int rc = RunAgainstBare(argc, argv, "BM_UVDExport", BM_UVDExport, BM_UVDExport_Blank,
                                  "UVD.TXT of " + std::to_string(kStudents) + " students", "export", "1.5");
    // The pointer refers to a school in the map and would dangle after the clear, so it is reset
    // first. The result is held in rc because the schools must be gone before main returns.
    aktiv = nullptr;
    schulen().clear();
    return rc;
}
