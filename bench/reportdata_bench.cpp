// The calculated fields of the report's main student query for 5,000 students of a demo school,
// against a hand-written loop that computes the same fields from the same rows with hash lookups.

#include <QDate>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"

namespace {

// Times TdmReports' recalculation of the student query's calculated fields against a loop that
// builds its values from hashes. main() fixes the number of students, writes a demo school of at
// most 1,000 and lets vervielfachen() copy them up to that number. Both benchmarks then set up an
// Umgebung, which opens the file and loads the student list through the report module, and read
// their source rows from that same query. Loading is not timed in either; g_ok tells them whether
// the file was written and filled.
QTemporaryDir *g_dir = nullptr;
bool g_ok = false;
// fewer for a profile run: REPORTDATA_SCHUELER=500 valgrind --tool=callgrind ...
int Schueler = 5000;

QString schulDatei()
{
    return g_dir->filePath(QStringLiteral("schule.sqlite"));
}

// The demo students copied until there are 5,000 of them (new IDs and GUIDs, same keys).
bool vervielfachen(db::Connection &c)
{
    // With no student to copy, the loop below would never reach its target, so this case ends
    // here.
    const int vorhanden = c.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt();
    if (vorhanden <= 0)
        return false;
    // With 1,000 students and 5,000 wanted, four rounds add 1,000 each. The round number shifts
    // the IDs, so student 57 becomes 100057, then 200057, and the copies do not collide.
    for (int runde = 1; c.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt() < Schueler;
         ++runde) {
        const int fehlen = Schueler - c.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt();
        // The four statements stop at the first failure, whose text is printed below. ID<100000
        // keeps earlier copies from being copied again and relies on the generated IDs lying below
        // that bound; LIMIT cuts the last round to the number still missing.
        if (!c.execute(QStringLiteral("DROP TABLE IF EXISTS temp.kopie")) ||
            !c.execute(
                QStringLiteral("CREATE TEMP TABLE kopie AS SELECT * FROM Schueler WHERE ID<100000 LIMIT ?"),
                {fehlen}) ||
            !c.execute(QStringLiteral("UPDATE temp.kopie SET ID=ID+?, GU_ID=GU_ID||?"),
                       {runde * 100000, QStringLiteral("-%1").arg(runde)}) ||
            !c.execute(QStringLiteral("INSERT INTO Schueler SELECT * FROM temp.kopie"))) {
            std::fprintf(stderr, "copies: %s\n", qPrintable(c.lastErrorText()));
            return false;
        }
    }
    return true;
}

// The copied students have no term rows of their own, since vervielfachen() fills just the
// Schueler table. The LEFT JOIN keeps them in the list with an empty ASDSchulgliederung; an inner
// join would drop them.
const char *const Liste =
    "SELECT Schueler.*, SchuelerLernabschnittsdaten.ASDSchulgliederung FROM Schueler LEFT JOIN "
    "SchuelerLernabschnittsdaten ON SchuelerLernabschnittsdaten.Schueler_ID=Schueler.ID AND "
    "SchuelerLernabschnittsdaten.Schuljahresabschnitts_ID=Schueler.Schuljahresabschnitts_ID "
    "AND SchuelerLernabschnittsdaten.WechselNr=0 ORDER BY Schueler.Name, Schueler.Vorname";

// What both benchmarks need before timing. The order of the members matters: dm holds pointers to
// the two connections, and as members are destroyed in reverse order, it goes before them. ok
// stays false when the constructor returns early.
struct Umgebung
{
    db::Connection con;
    std::unique_ptr<db::Connection> bericht;
    std::unique_ptr<TdmReports> dm;
    bool ok = false;
    Umgebung()
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = schulDatei();
        if (!con.open(p))
            return;
        QString f;
        bericht = OpenReportConnection(con, &f);
        if (!bericht)
            return;
        dm = std::make_unique<TdmReports>(bericht.get(), &con);
        dm->Initialisieren();
        dm->SetUserSQLText(QString::fromLatin1(Liste));
        // A list shorter than requested counts as a failure, so that no time is reported for fewer
        // students than intended.
        ok = dm->AbfrageAufAuswahl() && dm->qrySchueler()->recordCount() >= Schueler;
        if (!ok)
            std::fprintf(stderr, "students: %d %s\n", dm->qrySchueler()->recordCount(),
                         qPrintable(dm->qrySchueler()->lastError()));
    }
};

void BM_Rechenfelder(benchmark::State &state)
{
    if (!g_ok) {
        state.SkipWithError("no demo school");
        return;
    }
    Umgebung u;
    if (!u.ok) {
        state.SkipWithError("no students");
        return;
    }
    db::Query *q = u.dm->qrySchueler();
    for (auto _ : state) {
        // Just the recalculation over the loaded rows is timed; the query is not sent again.
        // Reading the last field of the first row gives the optimizer a result that has to exist.
        q->recalculate();
        benchmark::DoNotOptimize(q->rowValue(0, q->fieldCount() - 1));
    }
    state.counters["Schueler"] = q->recordCount();
}

// The same fields from the same rows: one hash per catalogue, the texts built by hand.
void BM_Handschleife(benchmark::State &state)
{
    if (!g_ok) {
        state.SkipWithError("no demo school");
        return;
    }
    Umgebung u;
    if (!u.ok) {
        state.SkipWithError("no students");
        return;
    }
    db::Query *q = u.dm->qrySchueler();
    // Maps a catalogue's first column to its whole row, so value(0) is the key itself and the
    // selected columns start at 1. The catalogues are read once, before the timed loop.
    auto hash = [&](const char *sql) {
        QHash<qint64, QVariantList> h;
        db::ResultSet rs;
        u.con.select(QString::fromLatin1(sql), rs);
        for (const QVariantList &r : rs.rows)
            h.insert(r.value(0).toLongLong(), r);
        return h;
    };
    const auto orte = hash("SELECT ID, Bezeichnung, PLZ, Kreis FROM K_Ort");
    const auto religion = hash("SELECT ID, Bezeichnung, ZeugnisBezeichnung FROM K_Religion");
    const auto jahrgaenge = hash("SELECT ID, ASDJahrgang, InternKrz, SekStufe FROM EigeneSchule_Jahrgaenge");
    const auto kita =
        hash("SELECT ID, Bezeichnung, PLZ, Ort, Strassenname, Tel, EMail, Bemerkung FROM K_Kindergarten");
    const auto sja = hash("SELECT ID, Jahr, Abschnitt FROM Schuljahresabschnitte");
    // Schools are found by their number as text, unlike the numeric keys of the other catalogues.
    QHash<QString, QVariantList> schulen;
    {
        db::ResultSet rs;
        u.con.select(QStringLiteral("SELECT SchulNr, Name, SchulformBez, Strassenname, PLZ, Ort, Telefon, "
                                    "Schulleiter, Kuerzel, KurzBez, Fax, EMail, Schulnr_SIM FROM K_Schule"),
                     rs);
        for (const QVariantList &r : rs.rows)
            schulen.insert(r.value(0).toString(), r);
    }
    // District by postcode; where several towns share a postcode, the one inserted last wins.
    QHash<QString, QString> kreise;
    for (const QVariantList &r : orte)
        kreise.insert(r.value(2).toString(), r.value(3).toString());
    // Field positions are looked up once here, so the timed loop reads by index and not by name.
    auto ix = [&](const char *n) { return q->fieldIndex(QString::fromLatin1(n)); };
    const int iOrt = ix("Ort_ID"), iRel = ix("Religion_ID"), iJg = ix("Jahrgang_ID"),
              iKg = ix("Kindergarten_ID"), iSja = ix("Schuljahresabschnitts_ID"), iLs = ix("LSSchulNr"),
              iZs = ix("SchulwechselNr"), iName = ix("Name"), iVor = ix("Vorname"), iGeb = ix("Geburtsdatum"),
              iG = ix("Geschlecht"), iStr = ix("Strassenname"), iHnr = ix("HausNr"), iId = ix("ID"),
              iStaat = ix("StaatKrz");
    const int n = q->recordCount();
    // One row of 120 slots per student; the loop fills 65 of them, and k must stay below 120 when
    // fields are added. The rows share one list at first, so the first iteration also pays for
    // separating them.
    std::vector<QVariantList> aus(size_t(n), QVariantList(120));
    const QString crlf = QStringLiteral("\r\n");
    for (auto _ : state) {
        const QDate heute = QDate::currentDate();
        for (int r = 0; r < n; ++r) {
            QVariantList &o = aus[size_t(r)];
            int k = 0;
            // An unknown key yields an empty list, whose value(i) is an invalid QVariant. Missing
            // catalogue entries therefore leave empty fields without a test of their own.
            const auto ort = orte.value(q->rowValue(r, iOrt).toLongLong());
            o[k++] = ort.value(1);
            o[k++] = ort.value(1);
            const QString plz = ort.value(2).toString();
            o[k++] = plz;
            o[k++] = kreise.value(plz);
            const auto rel = religion.value(q->rowValue(r, iRel).toLongLong());
            o[k++] = rel.value(1);
            o[k++] = rel.value(1);
            o[k++] = rel.value(2);
            const auto jg = jahrgaenge.value(q->rowValue(r, iJg).toLongLong());
            o[k++] = jg.value(1);
            o[k++] = jg.value(2);
            // At most five characters of the level are kept; an empty one gives just _2.
            o[k++] = jg.value(3).toString().left(5) + QStringLiteral("_2");
            const auto kg = kita.value(q->rowValue(r, iKg).toLongLong());
            for (int i = 1; i < 8; ++i)
                o[k++] = kg.value(i);
            const auto sj = sja.value(q->rowValue(r, iSja).toLongLong());
            o[k++] = sj.value(1);
            o[k++] = sj.value(2);
            const auto ls = schulen.value(q->rowValue(r, iLs).toString());
            for (int i = 1; i < 13; ++i)
                o[k++] = ls.value(i);
            const auto zs = schulen.value(q->rowValue(r, iZs).toString());
            // Same columns as for the school above, but ending with Fax, two earlier.
            for (int i = 1; i < 11; ++i)
                o[k++] = zs.value(i);
            const QString name = q->rowValue(r, iName).toString();
            const QString vorname = q->rowValue(r, iVor).toString();
            const QDate geb = q->rowValue(r, iGeb).toDate();
            // Whole years, cut off and not rounded: 6000 days / 365.25 = 16.4 gives 16. Without a
            // valid birth date the age is 0.
            const int alter = geb.isValid() ? int(double(geb.daysTo(heute)) / 365.25) : 0;
            o[k++] = alter;
            o[k++] = (vorname + QLatin1Char(' ') + name).trimmed();
            o[k++] = name + QStringLiteral(", ") + vorname;
            const QString plzOrt = plz + QLatin1Char(' ') + ort.value(1).toString();
            o[k++] = plzOrt;
            o[k++] = QStringLiteral("2-") + q->rowValue(r, iId).toString();
            // Trimming drops the blank that is left over when the street or the house number is
            // missing.
            const QString strasse =
                (q->rowValue(r, iStr).toString() + QLatin1Char(' ') + q->rowValue(r, iHnr).toString())
                    .trimmed();
            o[k++] = strasse;
            // Just the value 3 selects the male forms; other values, and an empty field, take the
            // female ones.
            const bool m = q->rowValue(r, iG).toInt() == 3;
            o[k++] = m ? QStringLiteral("Er") : QStringLiteral("Sie");
            o[k++] = m ? QStringLiteral("Herr") : QStringLiteral("Frau");
            o[k++] =
                (m ? QStringLiteral("Sehr geehrter Herr ") : QStringLiteral("Sehr geehrte Frau ")) + name;
            for (int i = 0; i < 12; ++i)
                o[k++] = m ? QStringLiteral("Sohn") : QStringLiteral("Tochter");
            o[k++] = geb.year();
            o[k++] = q->rowValue(r, iStaat).toString() != u"000";
            o[k++] = vorname + QLatin1Char(' ') + name + crlf + strasse + crlf + plzOrt;
        }
        benchmark::DoNotOptimize(aus.data());
    }
    state.counters["Schueler"] = n;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QGuiApplication is constructed, which loads the platform plugin. A
    // value already given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // An unset or non-numeric variable reads as 0 and leaves the default. The number must be final
    // here, because the generator options, the copying and the check in Umgebung use it.
    if (const int n = qEnvironmentVariableIntValue("REPORTDATA_SCHUELER"); n > 0)
        Schueler = n;
    QTemporaryDir dir;
    g_dir = &dir;
    {
        db::Connection c;
        ovrak::DemoOptions o;
        o.students = std::min(1000, Schueler);
        o.seed = 17;
        o.schoolYear = 2025;
        o.section = 1;
        // Copying runs just when the school was written; the connection ends with this block,
        // before the benchmarks open the file.
        g_ok = benchschule::DemoSchuleSchreiben(c, schulDatei(), o) && vervielfachen(c);
    }
    benchmark::RegisterBenchmark("BM_Rechenfelder", BM_Rechenfelder)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_Handschleife", BM_Handschleife)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double hand = reporter.time("BM_Handschleife/real_time");
    const double felder = reporter.time("BM_Rechenfelder/real_time");
    if (hand > 0 && felder > 0)
        std::printf("Rechenfelder von qrySchueler / Handschleife: %.2f (Ziel: höchstens 2)\n", felder / hand);
    benchmark::Shutdown();
    return 0;
}
