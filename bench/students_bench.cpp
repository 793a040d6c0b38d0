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
#include "students/schuelergesamtuebersicht.h"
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

// The same rows read through bare prepared statements of the same SQL as the detail queries:
// guardians, phones, language sequence, both exam kinds, qualifications, sections and notes by
// student; grades and remarks by the student's current section.
struct Leser
{
    std::unique_ptr<db::Statement> st;
    QStringList namen;
    QVariantList werte; // the first parameter is the key, the others keep the query's values
};

Leser leser(db::Connection &conn, db::Query *q)
{
    Leser l;
    l.st = conn.prepare(q->sql());
    l.namen = q->paramNames();
    for (const QString &n : l.namen)
        l.werte << q->param(n);
    return l;
}

qint64 lesen(Leser &l, const QVariant &schluessel)
{
    l.st->reset();
    for (int i = 0; i < l.namen.size(); ++i)
        l.st->bind(l.namen.at(i), i == 0 ? schluessel : l.werte.at(i));
    l.st->exec();
    qint64 n = 0;
    const int cols = l.st->columnCount();
    std::vector<QVariantList> rows;
    while (l.st->next()) {
        QVariantList row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = l.st->value(c);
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
    std::vector<Leser> jeSchueler, jeAbschnitt;
    for (db::Query *q :
         {static_cast<db::Query *>(DM1->qrySchuelerErzAdr), static_cast<db::Query *>(DM1->qrySchuelerTelNr),
          static_cast<db::Query *>(DM2->qrySchuelerSprachenfolge),
          static_cast<db::Query *>(DM2->qrySchuelerSP_HSU), static_cast<db::Query *>(DM2->qrySchuelerSP_FSP),
          static_cast<db::Query *>(DM2->qrySchuelerAbschluesse),
          static_cast<db::Query *>(DM2->qrySchuelerLernabschnitte),
          static_cast<db::Query *>(DM1->qrySchuelerVermerke)})
        jeSchueler.push_back(leser(s->conn, q));
    for (db::Query *q : {static_cast<db::Query *>(DM2->qrySchuelerLeistungen),
                         static_cast<db::Query *>(DM2->qrySchuelerLeistungsBem)})
        jeAbschnitt.push_back(leser(s->conn, q));
    db::Query *liste = AktSchueler->Datenquelle();
    const int id = liste->fieldIndex(QStringLiteral("ID"));
    const int abschnitt = liste->fieldIndex(QStringLiteral("AktuellerLernabschnitt_ID"));
    for (auto _ : state) {
        qint64 werte = 0;
        for (int i = 0; i < kSteps; ++i) {
            const int r = i % liste->recordCount();
            for (Leser &l : jeSchueler)
                werte += lesen(l, liste->rowValue(r, id));
            for (Leser &l : jeAbschnitt)
                werte += lesen(l, liste->rowValue(r, abschnitt));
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
    db::Field *bemerkung = liste->fieldByName(QStringLiteral("LSBemerkung"));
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
    const int bemerkung = spalten.indexOf(QStringLiteral("LSBemerkung"));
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
    ratio("BM_Students_Move/real_time", "BM_Students_Move_Bare/real_time");
    ratio("BM_Students_Save/real_time", "BM_Students_Save_Bare/real_time");
    ratio("BM_Students_Overview/real_time", "BM_Students_Overview_Bare/real_time");
    benchmark::Shutdown();
    SchuelerObjekteFreigeben();
    rest::FreeDM_REST();
    destroyTessilSettings();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
    return 0;
}

// The overview across sections loaded for 1,000 students (sections, grades, subject rows, annual
// hours), against bare prepared statements reading the same section and grade rows.

namespace {

QList<int> uebersichtSchueler(db::Connection &conn)
{
    db::ResultSet rs;
    QList<int> ids;
    if (conn.select(QStringLiteral("SELECT ID FROM Schueler WHERE Geloescht='-' ORDER BY ID"), rs))
        for (int i = 0; i < rs.rows.size() && ids.size() < kSteps; ++i)
            ids << rs.rows.at(i).at(0).toInt();
    return ids;
}

void BM_Students_Overview(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    const QList<int> ids = uebersichtSchueler(s->conn);
    TSchuelerGesamtUebersicht ue;
    ue.setConnection(&s->conn);
    ue.Optionen().SekStufe = stS1;
    for (auto _ : state) {
        qint64 zellen = 0;
        for (int id : ids) {
            if (!ue.DatenHolen(id, {}, true)) {
                state.SkipWithError(qPrintable(ue.LastMessage()));
                return;
            }
            zellen += ue.Leistungen().size() + ue.Faecher().size();
        }
        benchmark::DoNotOptimize(zellen);
    }
}
BENCHMARK(BM_Students_Overview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Students_Overview_Bare(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    const QList<int> ids = uebersichtSchueler(s->conn);
    auto abschnitte = s->conn.prepare(QStringLiteral(
        "SELECT A.ID, SJA.Jahr, SJA.Abschnitt, A.ASDJahrgang, A.Jahrgang_ID, K.Klasse, A.SemesterWertung, "
        "A.Wiederholung, A.Hochrechnung, J.InternKrz, J.SekStufe FROM SchuelerLernabschnittsdaten A, "
        "EigeneSchule_Jahrgaenge J, Schuljahresabschnitte SJA, Klassen K WHERE A.WechselNr=0 AND "
        "A.Schueler_ID=? AND J.ID=A.Jahrgang_ID AND K.ID=A.Klassen_ID AND SJA.ID=A.Schuljahresabschnitts_ID "
        "ORDER BY SJA.Jahr, SJA.Abschnitt"));
    auto noten = s->conn.prepare(QStringLiteral(
        "SELECT L.ID, L.Abschnitt_ID, L.Fach_ID, L.Kursart, L.NotenKrz, L.Hochrechnung, L.Lernentw, "
        "LE.Kuerzel, "
        "L.Wochenstunden, L.AbiFach, L.Warndatum, F.FachKrz, F.Zeugnisdatenquelle_ID, F.IstSprache, "
        "F.StatistikKrz FROM SchuelerLeistungsdaten L LEFT JOIN EigeneSchule_Faecher F ON L.Fach_ID=F.ID "
        "LEFT "
        "JOIN K_Lehrer LE ON L.Fachlehrer_ID=LE.ID WHERE L.Abschnitt_ID in (SELECT A.ID FROM "
        "SchuelerLernabschnittsdaten A WHERE A.WechselNr=0 AND A.Schueler_ID=?) ORDER BY F.Sortierung, "
        "L.ID"));
    const auto lies = [](db::Statement &st, int id) {
        st.reset();
        st.bind(0, id);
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
    };
    for (auto _ : state) {
        qint64 werte = 0;
        for (int id : ids)
            werte += lies(*abschnitte, id) + lies(*noten, id);
        benchmark::DoNotOptimize(werte);
    }
}
BENCHMARK(BM_Students_Overview_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
