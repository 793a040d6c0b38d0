// The student list of the central data module on a demo school of 10,000 students: opening
// qrySchueler as the program does (the current-student object's Lese_Daten: condition, checked
// sort, fall-back) and reading every column against a bare prepared statement of the same SQL
// (goal: at most 1.5x), and the calculated fields of all rows against a hand-written loop with
// hash lookups (goal: at most 2x; also measured by turns). SQLite always, MariaDB when the test
// server runs (TESSIL_MARIADB_*). Prints the open time (goal under 0.4 s on SQLite) and the ratios.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <utility>

#include <benchmark/benchmark.h>

#include "bench/imwechsel.h"
#include "bench/perfsteuerung.h"
#include "bench/ratioreporter.h"
#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"

namespace {

constexpr int kStudents = 10000;

// The order of the members is the order of life: C++ destroys them from last to first, so both
// data modules go before the connection they hold a pointer to, and the connection goes before the
// test schema and the folder with the SQLite file. Keep dir and maria at the top when adding
// members.
struct School
{
    QTemporaryDir dir;
    test::MariaDbTestSchema maria;
    db::Connection conn;
    std::unique_ptr<TDM1> dm;
    // Stays false on an early return from the constructor, and offeneSchule then hands out no
    // pointer. In that state dm and dm2 may be null.
    bool ok = false;

    // Failure is reported through ok, not by an exception. A missing MariaDB server leaves without
    // a message, since the benchmark is meant to run without one; a failed SQLite schema or failed
    // demo data prints its error text.
    explicit School(bool mariadb)
    {
        QString error;
        ovrak::DemoOptions options;
        options.students = kStudents;
        if (mariadb) {
            if (!maria.available() || !maria.createSchool(conn))
                return;
        } else if (!test::createSqliteSchool(conn, dir.filePath(QStringLiteral("demo.sqlite")), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return;
        }
        if (!ovrak::writeDemoSchool(conn, options, ovrak::demoAccounts(), &error)) {
            std::fprintf(stderr, "demo school: %s\n", qPrintable(error));
            return;
        }
        dm = std::make_unique<TDM1>(&conn);
        dm2 = std::make_unique<TDM2>(&conn);
        // The catalogues are opened once here and stay open, since handCalc reads its hashes
        // straight from these datasets. One that fails to open is named on stderr and the loop
        // goes on with the next.
        for (TDMQuery *q :
             {dm->qryEigeneSchule, dm->qryEigeneSchule_SF, dm->qryOrt, dm->qryOrtsteil, dm->qryKonfession,
              dm->qryEigeneSchule_Jahrgaenge, dm->qryEigeneSchule_Fachklassen, dm->qryAlleKlassen,
              dm->qryKlassen, dm->qrySchule})
            if (!q->open())
                std::fprintf(stderr, "%s: %s\n", qPrintable(q->objectName()), qPrintable(q->lastError()));
        ok = true;
    }
    // Defined further down, because its body needs aktiv, which is declared after this type.
    ~School();

    std::unique_ptr<TDM2> dm2;
};

// Slot 0 is SQLite and slot 1 is MariaDB, the same numbers the benchmarks get as their argument.
School *schools[2] = {nullptr, nullptr};
School *aktiv = nullptr; // the school the program-wide student objects stand on

School::~School()
{
    // The body runs before the members are destroyed, so the student objects are released while
    // this school's modules and connection still exist. A school that is not the active one leaves
    // the globals alone, because they belong to the other school.
    if (aktiv == this) {
        SchuelerObjekteFreigeben();
        DM1 = nullptr;
        DM2 = nullptr;
        aktiv = nullptr;
    }
}

// Opens the list as the program does, through the current-student object; the number of rows,
// or -1. The program-wide objects move to this school first.
int listeOeffnen(School &s)
{
    // Moving is skipped when the school is already active, so repeated calls in a timed loop cost
    // just the condition and the reading. On a move, the old objects are released while DM1 and
    // DM2 still point to their own school, and new ones are created after the globals and both
    // handlers point to the new one.
    if (aktiv != &s) {
        if (aktiv)
            SchuelerObjekteFreigeben();
        DM1 = s.dm.get();
        DM2 = s.dm2.get();
        TransactionHandler->setConnection(&s.conn);
        PrimaryKeyManager->setConnection(&s.conn);
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("bench");
        aktiv = &s;
    }
    // The condition names a parameter and the value travels separately: :G is bound to "-", so the
    // list holds the rows whose Geloescht is "-". Both are set again on every call.
    AktSchueler->Bedingung = QStringLiteral("Schueler.Geloescht=:G");
    AktSchueler->BedingungWerte = {{QStringLiteral("G"), QStringLiteral("-")}};
    return AktSchueler->Lese_Daten();
}

// The school of the kind with its list open; it lives until the end of main.
School *offeneSchule(bool mariadb)
{
    // A reference to the slot, so the new school is stored in the array itself. A school that
    // failed stays there with ok false, and later calls return null at once instead of building it
    // again.
    School *&s = schools[mariadb ? 1 : 0];
    if (!s) {
        s = new School(mariadb);
        // An empty list counts as a failure just like -1, since ratios over no rows would mean
        // nothing. The test of ok comes first because listeOeffnen needs the modules.
        if (s->ok && listeOeffnen(*s) <= 0) {
            std::fprintf(stderr, "student list did not open\n");
            s->ok = false;
        }
    }
    if (!s->ok)
        return nullptr;
    // Benchmarks alternate between the two kinds, so the other school may have become active
    // since. Right after creation aktiv is already s, and the list is not opened a second time.
    if (aktiv != s)
        listeOeffnen(*s);
    return s;
}

// Every value of every row and column, as a grid would read them.
qint64 readAll(db::Dataset &d)
{
    // Counts the valid values, one per cell, not characters. The sum gives the reads a result that
    // the caller can keep from being optimised away.
    qint64 chars = 0;
    const int n = d.fieldCount();
    for (int r = 0; r < d.recordCount(); ++r)
        for (int c = 0; c < n; ++c)
            chars += d.rowValue(r, c).isValid() ? 1 : 0;
    return chars;
}

void BM_StudentList_Query(benchmark::State &state)
{
    // Building the school, or moving the student objects to it, happens here, before the timed
    // loop. The argument 0 or 1 turns into false or true for mariadb.
    School *s = offeneSchule(state.range(0));
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    TDMQuery *q = s->dm->qrySchueler;
    perfSteuern("enable");
    for (auto _ : state) {
        // The school is already active, so an iteration times setting the condition, Lese_Daten
        // and the reading of all cells.
        listeOeffnen(*s);
        benchmark::DoNotOptimize(readAll(*q));
    }
    perfSteuern("disable");
    state.counters["rows"] = q->recordCount();
}
// Wall time is needed because a MariaDB server works in its own process, whose time would not show
// in this one's CPU time. UseRealTime also adds "/real_time" to the benchmark's name, and main
// looks the times up under that name.
BENCHMARK(BM_StudentList_Query)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudentList_Statement(benchmark::State &state)
{
    School *s = offeneSchule(state.range(0));
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    TDMQuery *q = s->dm->qrySchueler;
    // Taken from the query after the list was opened, so the bare statement runs the same text,
    // and the loop binds the same parameter values.
    const QString sql = q->sql();
    perfSteuern("enable");
    for (auto _ : state) {
        // Prepared anew in each iteration, so the cost of preparing is part of the measured time,
        // as is the binding.
        auto st = s->conn.prepare(sql);
        for (const QString &name : q->paramNames())
            st->bind(name, q->param(name));
        st->exec();
        const int n = st->columnCount();
        // All rows are first collected in memory and then walked in a second pass, to match a
        // dataset that is opened first and read afterwards.
        std::vector<QVariantList> rows;
        while (st->next()) {
            QVariantList row(n);
            for (int c = 0; c < n; ++c)
                row[c] = st->value(c);
            rows.push_back(std::move(row));
        }
        qint64 chars = 0;
        for (const QVariantList &row : rows)
            for (const QVariant &v : row)
                chars += v.isValid() ? 1 : 0;
        benchmark::DoNotOptimize(chars);
    }
    perfSteuern("disable");
}
BENCHMARK(BM_StudentList_Statement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CalcFields_Module(benchmark::State &state)
{
    School *s = offeneSchule(state.range(0));
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    // The list was opened before the loop, so the SQL and the fetching of rows stay outside the
    // measurement.
    for (auto _ : state)
        s->dm->qrySchueler->recalculate();
}
BENCHMARK(BM_CalcFields_Module)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same texts by hand: the rows' values and one hash per catalogue; the number of characters.
qsizetype handCalc(School &s)
{
    TDM1 &dm = *s.dm;
    TDMQuery *q = dm.qrySchueler;
    // Builds one hash from a catalogue's key column to one value column, with both column
    // positions looked up once. If a key occurs twice, the later row wins. A key that is not found
    // later gives an empty string. The hashes are built on every call of handCalc, so their cost
    // counts in its time.
    auto table = [](db::Dataset *d, const char *key, const char *value) {
        QHash<qint64, QString> h;
        const int k = d->fieldIndex(QString::fromLatin1(key)), v = d->fieldIndex(QString::fromLatin1(value));
        for (int r = 0; r < d->recordCount(); ++r)
            h.insert(d->rowValue(r, k).toLongLong(), d->rowValue(r, v).toString());
        return h;
    };
    auto col = [&](const char *name) { return q->fieldIndex(QString::fromLatin1(name)); };
    // Column positions are resolved once before the row loop; a search by name for each of the
    // 10,000 rows would distort the comparison.
    const int name = col("Name"), vorname = col("Vorname"), ort = col("Ort_ID"), jg = col("Jahrgang_ID"),
              kl = col("Klassen_ID"), rel = col("Religion_ID"), fk = col("Fachklasse_ID"),
              str = col("Strassenname"), nr = col("HausNr"), sex = col("Geschlecht"), klasse = col("Klasse"),
              mod = col("ModifiziertAm"), von = col("ModifiziertVon"), ortsteil = col("Ortsteil_ID"),
              ls = col("LSSchulNr"), zs = col("SchulwechselNr"), fknsj = col("FachklasseNSJ_ID");
    {
        const auto orte = table(dm.qryOrt, "ID", "Bezeichnung");
        const auto plz = table(dm.qryOrt, "ID", "PLZ");
        const auto kreis = table(dm.qryOrt, "ID", "Kreis");
        const auto teile = table(dm.qryOrtsteil, "ID", "Bezeichnung");
        const auto jgAsd = table(dm.qryEigeneSchule_Jahrgaenge, "ID", "ASDJahrgang");
        const auto jgIntern = table(dm.qryEigeneSchule_Jahrgaenge, "ID", "InternKrz");
        const auto jgStufe = table(dm.qryEigeneSchule_Jahrgaenge, "ID", "SekStufe");
        const auto tso = table(dm.qryAlleKlassen, "ID", "AdrMerkmal");
        const auto religion = table(dm.qryKonfession, "ID", "Bezeichnung");
        const auto fach = table(dm.qryEigeneSchule_Fachklassen, "ID", "Bezeichnung");
        // The school catalogue by number: the 16 previous/next-school lookups read one row each.
        QHash<QString, QStringList> schulen;
        {
            // The order matters: the row loop below reads positions 9 and 10, which are
            // Strassenname and HausNr, to form the address. Add new columns at the end.
            const char *cols[] = {"KurzBez",      "Telefon",      "Fax",   "EMail",
                                  "Schulleiter",  "PLZ",          "Ort",   "SchulNr_SIM",
                                  "SchulformBez", "Strassenname", "HausNr"};
            QList<int> idx;
            for (const char *c : cols)
                idx << dm.qrySchule->fieldIndex(QString::fromLatin1(c));
            // The school number is kept as text, and the rows look it up as text too, so "0123"
            // and "123" would be different schools.
            const int key = dm.qrySchule->fieldIndex(QStringLiteral("SchulNr"));
            for (int r = 0; r < dm.qrySchule->recordCount(); ++r) {
                QStringList row;
                // A column the catalogue lacks has index -1 and gives an empty string, which keeps
                // the later positions in place.
                for (int i : idx)
                    row << (i < 0 ? QString() : dm.qrySchule->rowValue(r, i).toString());
                schulen.insert(dm.qrySchule->rowValue(r, key).toString(), row);
            }
        }
        // Keyed by the class name, not by its ID, because the row loop looks it up with the text
        // in Klasse. For a repeated name the last row counts.
        QHash<QString, QString> gesperrt;
        for (int r = 0; r < dm.qryKlassen->recordCount(); ++r)
            gesperrt.insert(
                dm.qryKlassen->rowValue(r, dm.qryKlassen->fieldIndex(QStringLiteral("Klasse"))).toString(),
                dm.qryKlassen->rowValue(r, dm.qryKlassen->fieldIndex(QStringLiteral("NotenGesperrt")))
                    .toString());
        qsizetype chars = 0;
        for (int r = 0; r < q->recordCount(); ++r) {
            auto v = [&](int c) { return q->rowValue(r, c); };
            QStringList out;
            const QString n = v(name).toString(), vn = v(vorname).toString();
            // Name "Berg" and Vorname "Eva" give "Berg, Eva" and "Eva Berg". With an empty Vorname
            // the second text would be " Berg", and trimming makes it "Berg"; the first keeps its
            // comma.
            out << n + QStringLiteral(", ") + vn << (vn + u' ' + n).trimmed();
            // A null ID becomes 0 here, so its lookups give empty strings unless a catalogue has a
            // row with ID 0.
            const qint64 o = v(ort).toLongLong(), j = v(jg).toLongLong();
            out << orte.value(o) << plz.value(o) << kreis.value(o) << teile.value(v(ortsteil).toLongLong());
            out << jgAsd.value(j) << jgIntern.value(j) << jgStufe.value(j) << tso.value(v(kl).toLongLong());
            out << religion.value(v(rel).toLongLong()) << fach.value(v(fk).toLongLong());
            out << v(str).toString() + u' ' + v(nr).toString();
            // The value 4 gives "w"; any other value, null included, gives "m".
            out << (v(sex).toInt() == 4 ? QStringLiteral("w") : QStringLiteral("m"));
            out << QStringLiteral("letzte Änderung: ") + v(mod).toString() + QStringLiteral(" durch ") +
                       v(von).toString();
            // Both texts are passed in one arg call, which fills the two places in a single pass.
            // With two chained calls, a "%2" inside a name would be replaced as well.
            out << QStringLiteral("%1, %2").arg((vn + u' ' + n).trimmed(), v(klasse).toString());
            // A known school adds its 11 catalogue texts and one address, so 12 texts, or 24 for
            // both schools. An unknown number gives an empty list: nothing is added for it but an
            // empty address, since value(9) and value(10) fall back to empty strings.
            for (int which : {ls, zs}) {
                const QStringList school = schulen.value(v(which).toString());
                out << school;
                out << (school.value(9) + u' ' + school.value(10)).trimmed();
            }
            out << gesperrt.value(v(klasse).toString()) << fach.value(v(fknsj).toLongLong());
            // Adding up the lengths makes use of every text built: "Berg, Eva" adds 9.
            for (const QString &t : out)
                chars += t.size();
        }
        return chars;
    }
}

void BM_CalcFields_HandWritten(benchmark::State &state)
{
    School *s = offeneSchule(state.range(0));
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(handCalc(*s));
}
BENCHMARK(BM_CalcFields_HandWritten)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    // Set before RegInit, so that the settings go to a temporary folder and a run leaves the
    // user's own settings untouched.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    util::RegInit();
    // Answers each message with its default button and prints the text, so an unattended run never
    // waits for a click.
    util::SetMessageDialogHandler([](const QString &text, int, int buttons, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return util::DefaultMessageDialogResult(buttons);
    });
    // The handlers must exist before the first school opens its list, because listeOeffnen gives
    // both of them the connection.
    createTransactionHandler();
    createPrimaryKeyManager();
    createTessilSettings();
    rest::CreateDM_REST();
    if (School *s = offeneSchule(false)) {
        QElapsedTimer t;
        // offeneSchule has already built the school and opened the list once, so this times a
        // repeated opening, without the creation of the student objects.
        t.start();
        const int n = listeOeffnen(*s);
        std::printf("qrySchueler open on SQLite as the program opens it: %.3f s for %d students (goal under "
                    "0.4 s)\n",
                    double(t.nsecsElapsed()) / 1e9, n);
    }
    // TESSIL_STUDENTLIST_DUMP=<file>: every value of the opened list (type, null-ness, text) on
    // SQLite, and on MariaDB when its server runs, to compare a change's rows with the old ones.
    if (const QByteArray dump = qgetenv("TESSIL_STUDENTLIST_DUMP"); !dump.isEmpty()) {
        QFile out(QString::fromLocal8Bit(dump));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream ts(&out);
            for (bool mariadb : {false, true})
                if (School *s = offeneSchule(mariadb)) {
                    db::Dataset &d = *s->dm->qrySchueler;
                    ts << (mariadb ? "MariaDB" : "SQLite") << ' ' << d.recordCount() << " rows\n";
                    for (int r = 0; r < d.recordCount(); ++r)
                        for (int c = 0; c < d.fieldCount(); ++c) {
                            const QVariant v = d.rowValue(r, c);
                            // One line per cell, separated by tabs: row, field, type, state, text.
                            // Doubles are written with 17 significant digits, enough to tell any
                            // two different values apart, so a change in the last bit still shows
                            // in a comparison.
                            ts << r << '\t' << d.field(c)->fieldName() << '\t' << v.typeName() << '\t'
                               << (v.isValid() ? (v.isNull() ? "null" : "value") : "invalid") << '\t'
                               << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                   : v.toString())
                               << '\n';
                        }
                }
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::pair<const char *, const char *> kinds[] = {{"0", "SQLite"}, {"1", "MariaDB"}};
    for (const auto &[arg, kind] : kinds) {
        const auto ratio = [&](const char *ours, const char *theirs, const char *what, double goal) {
            // Gives the full name under which the time is looked up, for example
            // "BM_StudentList_Query/0/real_time" for SQLite.
            const std::string tail = std::string("/") + arg + "/real_time";
            const double a = reporter.time(ours + tail), b = reporter.time(theirs + tail);
            // Both times must be above 0, which also keeps the division sound. 30 ms against 20 ms
            // prints 1.50x.
            if (a > 0 && b > 0)
                std::printf("%s, %s: %.1f ms against %.1f ms, %.2fx (goal: at most %.1fx)\n", what, kind, a,
                            b, a / b, goal);
        };
        ratio("BM_StudentList_Query", "BM_StudentList_Statement",
              "qrySchueler open and read against the bare statement", 1.5);
        ratio("BM_CalcFields_Module", "BM_CalcFields_HandWritten",
              "calculated fields of qrySchueler against the hand loop", 2);
        // The same two by turns, so that the shared machine's swings fall on both alike.
        School *s = schools[arg[0] - '0'];
        if (s && s->ok && reporter.time(std::string("BM_CalcFields_Module/") + arg + "/real_time") > 0 &&
            reporter.time(std::string("BM_CalcFields_HandWritten/") + arg + "/real_time") > 0) {
            // Makes this school active with its list open again, since the last benchmark may have
            // left the other one active.
            offeneSchule(arg[0] == '1');
            const auto ms = [](auto &&work) {
                QElapsedTimer timer;
                timer.start();
                work();
                return double(timer.nsecsElapsed()) / 1e6;
            };
            // The first callable times the module and the second the hand loop, which is the order
            // in which a and b are printed below. Both ignore their two arguments and return
            // milliseconds.
            const ImWechsel m = ImWechsel::messen(
                3, 1, 5, [&](int, int) { return ms([&] { s->dm->qrySchueler->recalculate(); }); },
                [&](int, int) { return ms([&] { benchmark::DoNotOptimize(handCalc(*s)); }); });
            if (m.gemessen())
                std::printf("calculated fields by turns, %s: module %s; hand loop %s; %.2fx (goal: at most "
                            "2.0x)\n",
                            kind, ImWechsel::text(m.a).c_str(), ImWechsel::text(m.b).c_str(), m.quotient());
        }
    }
    benchmark::Shutdown();
    // The school files go with their folders.
    for (School *&s : schools) {
        // Must come before the handlers are destroyed, as deleting the active school releases the
        // student objects. A slot that was never filled is null, and deleting null does nothing.
        delete s;
        s = nullptr;
    }
    // The program-wide objects go in the reverse order of their creation.
    rest::FreeDM_REST();
    destroyTessilSettings();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
    util::RegDone(); // written now, while the settings folder is still there
    return 0;
}
