// The current-student object on a demo school of 5,000 students (SQLite): moving through 1,000
// students with guardians, phone numbers, sections, grades, language data and notes visible,
// against bare prepared statements reading the same rows; and saving a student-row edit 1,000
// times (questions first, one transaction, edit stamp), against a bare prepared UPDATE of the same
// columns in a transaction. Goal for both: at most 3x. Prints the ratios.

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"
#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/primarykeymanager.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "students/schuelerobjekte.h"
#include "students/schuelertelefon.h"

namespace {

constexpr int kStudents = 5000;
constexpr int kSteps = 1000;

struct School
{
    QTemporaryDir dir;
    db::Connection conn;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TDM2> dm2;
    bool ok = false;

    School()
    {
        QString error;
        ovrak::DemoOptions options;
        options.students = kStudents;
        if (!test::createSqliteSchool(conn, dir.filePath(QStringLiteral("demo.sqlite")), &error) ||
            !ovrak::writeDemoSchool(conn, options, ovrak::demoAccounts(), &error)) {
            std::fprintf(stderr, "demo school: %s\n", qPrintable(error));
            return;
        }
        dm = std::make_unique<TDM1>(&conn);
        DM1 = dm.get();
        dm2 = std::make_unique<TDM2>(&conn);
        DM2 = dm2.get();
        TransactionHandler->setConnection(&conn);
        PrimaryKeyManager->setConnection(&conn);
        for (TDMQuery *q : {dm->qryOrt, dm->qryTelefonArt, dm->qryEigeneSchule_Jahrgaenge})
            q->open();
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("bench");
        AktSchueler->Bedingung = QStringLiteral("Schueler.Geloescht=:G");
        AktSchueler->BedingungWerte = {{QStringLiteral("G"), QStringLiteral("-")}};
        ok = AktSchueler->Lese_Daten() > kSteps;
        if (!ok)
            std::fprintf(stderr, "student list did not open\n");
    }
};

School *school()
{
    static School *s = new School; // lives for the run of the benchmark program
    return s->ok ? s : nullptr;
}

const TSchuelerDetails kSichtbar{sdErzAdressen, sdLaufbahninfo, sdAbschnitt, sdLeistung, sdVermerke};

// One step through the list as the card does it; wraps at the end.
void schritt(db::Query *liste)
{
    if (!liste->next() || liste->eof())
        liste->first();
}

void BM_Students_Move(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    db::Query *liste = AktSchueler->Datenquelle();
    liste->first();
    AktSchueler->setSichtbareDetails(kSichtbar);
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i)
            schritt(liste);
}
BENCHMARK(BM_Students_Move)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows read through bare prepared statements: guardians, phones, language sequence
// and both exam kinds, sections, the grades and remarks of the current section, notes.
struct Bare
{
    std::vector<std::unique_ptr<db::Statement>> schueler;
    std::unique_ptr<db::Statement> abschnitt, leistungen, bemerkung;
};

qint64 lesen(db::Statement &st)
{
    st.exec();
    qint64 n = 0;
    const int cols = st.columnCount();
    std::vector<QVariantList> rows;
    while (st.next()) {
        QVariantList row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = st.value(c);
        rows.push_back(std::move(row));
        n += cols;
    }
    return n;
}

void BM_Students_Move_Bare(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    Bare b;
    for (const char *sql :
         {"select * from SchuelerErzAdr WHERE Schueler_ID=? ORDER BY Sortierung",
          "SELECT * FROM SchuelerTelefone WHERE Schueler_ID=? ORDER BY Sortierung",
          "SELECT * FROM SchuelerSprachenfolge WHERE Schueler_ID=? ORDER BY ReihenfolgeNr",
          "select * from SchuelerSprachpruefungen where Schueler_ID=? and IstHSUPruefung=1",
          "select * from SchuelerSprachpruefungen where Schueler_ID=? and IstFeststellungspruefung=1",
          "SELECT * FROM SchuelerVermerke WHERE Schueler_ID=? ORDER BY Datum, VermerkArt_ID"})
        b.schueler.push_back(s->conn.prepare(QString::fromLatin1(sql)));
    b.abschnitt = s->conn.prepare(QStringLiteral(
        "SELECT LA.*, SJA.Jahr, SJA.Abschnitt FROM SchuelerLernabschnittsdaten LA JOIN Schuljahresabschnitte "
        "SJA "
        "ON LA.Schuljahresabschnitts_ID=SJA.ID WHERE LA.Schueler_ID=? ORDER BY SJA.Jahr, SJA.Abschnitt"));
    b.leistungen =
        s->conn.prepare(QStringLiteral("SELECT * FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=?"));
    b.bemerkung = s->conn.prepare(QStringLiteral("select * from SchuelerLD_PSFachBem where Abschnitt_ID=?"));
    db::Query *liste = AktSchueler->Datenquelle();
    const int id = liste->fieldIndex(QStringLiteral("ID"));
    const int abschnitt = liste->fieldIndex(QStringLiteral("AktuellerLernabschnitt_ID"));
    for (auto _ : state) {
        qint64 werte = 0;
        for (int i = 0; i < kSteps; ++i) {
            const int r = i % liste->recordCount();
            const QVariant sid = liste->rowValue(r, id);
            for (auto &st : b.schueler) {
                st->reset();
                st->bindAll({sid});
                werte += lesen(*st);
            }
            b.abschnitt->reset();
            b.abschnitt->bindAll({sid});
            werte += lesen(*b.abschnitt);
            for (db::Statement *st : {b.leistungen.get(), b.bemerkung.get()}) {
                st->reset();
                st->bindAll({liste->rowValue(r, abschnitt)});
                werte += lesen(*st);
            }
        }
        benchmark::DoNotOptimize(werte);
    }
}
BENCHMARK(BM_Students_Move_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Students_Save(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    db::Query *liste = AktSchueler->Datenquelle();
    AktSchueler->setSichtbareDetails({});
    liste->first();
    db::Field *bemerkung = liste->fieldByName(QStringLiteral("Bemerkungen"));
    int n = 0;
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i) {
            liste->edit();
            bemerkung->setValue(QStringLiteral("Bemerkung %1").arg(++n));
            if (!liste->post()) {
                state.SkipWithError(qPrintable(liste->lastError()));
                liste->cancel();
                return;
            }
        }
}
BENCHMARK(BM_Students_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Students_Save_Bare(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    db::Query *liste = AktSchueler->Datenquelle();
    liste->first();
    const QStringList spalten = SchuelerSchreibSpalten();
    QStringList sets;
    QList<int> index;
    for (const QString &c : spalten) {
        sets << c + QStringLiteral("=?");
        index << liste->fieldIndex(c);
    }
    auto st = s->conn.prepare(QStringLiteral("UPDATE Schueler SET ") + sets.join(QLatin1Char(',')) +
                              QStringLiteral(" WHERE ID=?"));
    const int r = liste->currentRow();
    const int bemerkung = spalten.indexOf(QStringLiteral("Bemerkungen"));
    const int geaendertAm = spalten.indexOf(QStringLiteral("ModifiziertAm"));
    const int geaendertVon = spalten.indexOf(QStringLiteral("ModifiziertVon"));
    QVariantList werte;
    for (int i : index)
        werte << (i < 0 ? QVariant() : liste->rowValue(r, i));
    werte << liste->rowValue(r, liste->fieldIndex(QStringLiteral("ID")));
    int n = 0;
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i) {
            werte[bemerkung] = QStringLiteral("Bemerkung %1").arg(++n);
            werte[geaendertAm] = QDateTime::currentDateTime();
            werte[geaendertVon] = QStringLiteral("bench");
            db::Transaction tx(s->conn);
            st->reset();
            st->bindAll(werte);
            st->exec();
            tx.commit();
        }
}
BENCHMARK(BM_Students_Save_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    util::RegInit();
    util::SetMessageDialogHandler([](const QString &text, int, int buttons, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return util::DefaultMessageDialogResult(buttons);
    });
    createTransactionHandler();
    createPrimaryKeyManager();
    createTessilSettings();
    rest::CreateDM_REST();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char *a, const char *b) {
        const double ta = reporter.time(a), tb = reporter.time(b);
        if (ta > 0 && tb > 0)
            std::printf("%s / %s: %.2f (goal at most 3)\n", a, b, ta / tb);
    };
    ratio("BM_Students_Move", "BM_Students_Move_Bare");
    ratio("BM_Students_Save", "BM_Students_Save_Bare");
    benchmark::Shutdown();
    SchuelerObjekteFreigeben();
    rest::FreeDM_REST();
    destroyTessilSettings();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
    return 0;
}
