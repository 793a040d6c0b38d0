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

#include "bench/perfsteuerung.h"
#include "bench/ratioreporter.h"
#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/primarykeymanager.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/util/gradenotation.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "bench/benchschule.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/pruefungsregeln.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "students/schuelerabitur.h"
#include "students/schuelergesamtuebersicht.h"
#include "students/schuelerobjekte.h"
#include "students/schuelertelefon.h"

namespace {

// Also sets the size of the demo school that the School constructor writes, so a change here
// changes every benchmark in the program.
constexpr int kStudents = 5000;
// Number of students or saves per timed pass. The student list must hold more rows than this, or
// the School constructor reports failure.
constexpr int kSteps = 1000;

// Owns the demo database and everything opened on it. Members are destroyed in reverse order, so
// the data modules go before the connection they point to, and the connection goes before the
// folder holding its file. Keep dir first and conn second.
struct School
{
    QTemporaryDir dir;
    db::Connection conn;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TDM2> dm2;
    bool ok = false;

    // Builds the state in dependency order: database file, data modules with their globals DM1 and
    // DM2, the connection for the transaction and key managers, then the student objects and their
    // list. Both managers must already exist, which main sees to. If writing the school fails, the
    // constructor returns with ok still false and the globals untouched.
    School()
    {
        QString error;
        ovrak::DemoOptions options;
        options.students = kStudents;
        if (!benchschule::DemoSchuleSchreiben(conn, dir.filePath(QStringLiteral("demo.sqlite")), options, ovrak::demoAccounts()))
            return;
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
        // The filter is text with the placeholder :G and the value is passed beside it, so the
        // list holds students whose Geloescht is "-". The plain SQL further down filters on the
        // same value.
        AktSchueler->Bedingung = QStringLiteral("Schueler.Geloescht=:G");
        AktSchueler->BedingungWerte = {{QStringLiteral("G"), QStringLiteral("-")}};
        // More than kSteps is required, not just as many: a result of 1,000 leaves ok false, 1,001
        // sets it.
        ok = AktSchueler->Lese_Daten() > kSteps;
        if (!ok)
            std::fprintf(stderr, "student list did not open\n");
    }
};

std::unique_ptr<School> geoeffnet; // lives for the run; main frees it, and the school file with it

// Opens the school on the first call, so the benchmark that comes first pays for it, but before
// its timed loop starts. A failed opening is kept too: geoeffnet stays set with ok false, and
// later calls return null without trying again. Callers test for null and skip.
School *school()
{
    if (!geoeffnet)
        geoeffnet = std::make_unique<School>();
    return geoeffnet->ok ? geoeffnet.get() : nullptr;
}

// Details switched on for the move benchmark. The save benchmark passes an empty set instead, so
// that its time is not mixed with loading details.
const TSchuelerDetails kSichtbar{sdErzAdressen, sdLaufbahninfo, sdAbschnitt, sdLeistung, sdVermerke};

// One step through the list as the card does it; wraps at the end.
void schritt(db::Query *liste)
{
    // Going back to the first row keeps the walk running through as many passes as the library
    // asks for: with 5,000 rows, the sixth pass of 1,000 steps starts over.
    if (!liste->next() || liste->eof())
        liste->first();
}

// Measures the student object through its own list: the loop does nothing but change the current
// row, and whatever the object loads in response is the cost. Passes carry on from the row where
// the last one stopped.
void BM_Students_Move(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    db::Query *liste = AktSchueler->Datenquelle();
    liste->first();
    // Set before the timed loop, so that switching the details on is not part of the measurement.
    AktSchueler->setSichtbareDetails(kSichtbar);
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i)
            schritt(liste);
}
// UseRealTime adds "/real_time" to the reported name. The ratios in main look the times up under
// that full name, so both must change together.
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

// Takes over the SQL text and the present parameter values of a query, so the bare side follows
// when the query changes. Preparing happens here, once per query and outside the timed loop.
Leser leser(db::Connection &conn, db::Query *q)
{
    Leser l;
    l.st = conn.prepare(q->sql());
    l.namen = q->paramNames();
    for (const QString &n : l.namen)
        l.werte << q->param(n);
    return l;
}

// Runs the statement for one key and returns the number of values read, for example 60 for 3 rows
// of 20 columns. The reset comes first because the same statement is used again for student after
// student and must be done with its last run before new values are bound.
qint64 lesen(Leser &l, const QVariant &schluessel)
{
    l.st->reset();
    for (int i = 0; i < l.namen.size(); ++i)
        l.st->bind(l.namen.at(i), i == 0 ? schluessel : l.werte.at(i));
    l.st->exec();
    qint64 n = 0;
    const int cols = l.st->columnCount();
    // The rows are copied into memory and not just stepped over, so that the bare side also pays
    // for fetching and storing every value.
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
    // Two groups because the keys differ: the first eight statements take the student's ID, the
    // last two the ID of the current section. That makes 10 statement runs per student and 10,000
    // per pass.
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
    // The list serves here only as a source of keys. Values are fetched by row number without
    // calling next or first, so the timed loop does not move the current student.
    db::Query *liste = AktSchueler->Datenquelle();
    const int id = liste->fieldIndex(QStringLiteral("ID"));
    const int abschnitt = liste->fieldIndex(QStringLiteral("AktuellerLernabschnitt_ID"));
    for (auto _ : state) {
        qint64 werte = 0;
        for (int i = 0; i < kSteps; ++i) {
            // The remainder keeps the row number inside the list; with more than 1,000 rows it is
            // simply i.
            const int r = i % liste->recordCount();
            for (Leser &l : jeSchueler)
                werte += lesen(l, liste->rowValue(r, id));
            for (Leser &l : jeAbschnitt)
                werte += lesen(l, liste->rowValue(r, abschnitt));
        }
        // Without this the sum would have no use, and the compiler could drop work that leads to
        // it.
        benchmark::DoNotOptimize(werte);
    }
}
BENCHMARK(BM_Students_Move_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

// Measures edit, change and post on the student list, always on the first row. The list has to be
// positioned before the loop, since nothing inside it moves.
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
    // Counts on through all passes, so each post carries a text different from the one before.
    // When the library calls the function again with another iteration count, n restarts at 0, but
    // the row then holds at least "Bemerkung 1000", so "Bemerkung 1" is a change as well.
    int n = 0;
    // Brackets the saving loop alone, leaving the setup above outside. Each way out of the
    // function after this point has to send "disable": the error branch does so itself, the normal
    // end does it below.
    perfSteuern("enable");
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i) {
            liste->edit();
            bemerkung->setValue(QStringLiteral("Bemerkung %1").arg(++n));
            // The error text is taken before cancel, which then ends the open edit so that the
            // list is not left in it for the next benchmark.
            if (!liste->post()) {
                state.SkipWithError(qPrintable(liste->lastError()));
                liste->cancel();
                perfSteuern("disable");
                return;
            }
        }
    perfSteuern("disable");
}
BENCHMARK(BM_Students_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes the same columns as the object does, with the list of columns taken from
// SchuelerSchreibSpalten(). Values other than the remark and the two stamp columns are read once
// from the first row and written back unchanged.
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
    // sets and index are filled in step, so position i in the SQL belongs to position i in the
    // values. Two columns A and B give "UPDATE Schueler SET A=?,B=? WHERE ID=?".
    for (const QString &c : spalten) {
        sets << c + QStringLiteral("=?");
        index << liste->fieldIndex(c);
    }
    auto st = s->conn.prepare(QStringLiteral("UPDATE Schueler SET ") + sets.join(QLatin1Char(',')) +
                              QStringLiteral(" WHERE ID=?"));
    const int r = liste->currentRow();
    // These positions are used to write into werte, so all three columns have to be among those
    // SchuelerSchreibSpalten() returns; indexOf gives -1 for a missing one, which is no valid
    // position.
    const int bemerkung = spalten.indexOf(QStringLiteral("LSBemerkung"));
    const int geaendertAm = spalten.indexOf(QStringLiteral("ModifiziertAm"));
    const int geaendertVon = spalten.indexOf(QStringLiteral("ModifiziertVon"));
    QVariantList werte;
    // A column the list does not carry has index -1 and is bound as an empty value.
    for (int i : index)
        werte << (i < 0 ? QVariant() : liste->rowValue(r, i));
    // The ID must come last, because the WHERE clause holds the last placeholder.
    werte << liste->rowValue(r, liste->fieldIndex(QStringLiteral("ID")));
    int n = 0;
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i) {
            werte[bemerkung] = QStringLiteral("Bemerkung %1").arg(++n);
            werte[geaendertAm] = QDateTime::currentDateTime();
            werte[geaendertVon] = QStringLiteral("bench");
            // One transaction per row and not one around the loop: the object's save commits each
            // time, so a shared transaction here would leave out 1,000 commits per pass and
            // distort the ratio.
            db::Transaction tx(s->conn);
            st->reset();
            st->bindAll(werte);
            st->exec();
            tx.commit();
        }
}
BENCHMARK(BM_Students_Save_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Abitur rebuild of every upper-school student as group processing runs it (subject object in
// group mode, one transaction and one group run around the run), against a hand-written loop of the
// same reads and writes: the grade-level catalogue read once, then per student the test for the
// Abitur row, the two resets, the subject rows deleted, the grades read, one subject row inserted
// per subject and the deficit counts written. Both report the rows they leave, which must agree.
// Goal: at most 2x.
struct AbiturLauf
{
    // Runs parallel to ordnungen: entry i of both belongs to the same student, so they must be
    // filled and read together.
    QList<qint64> ids;
    QStringList ordnungen;
    // Kept here, and not as a local, because JahrgangObj is built on this query and goes on
    // pointing to it.
    std::unique_ptr<db::Query> schulQuery;
    // Borrowed from AktSchueler, not owned. Null means that there is nothing to measure, and both
    // rebuild benchmarks test it first.
    TSchuelerAbitur *abitur = nullptr;
};

// Prepares the students for both rebuild benchmarks once; the static holds the result, so both
// work on the same students in the same order. Without a school the returned object is empty with
// abitur null, which callers must test before they use school().
AbiturLauf *abiturLauf()
{
    static AbiturLauf *lauf = [] {
        auto *l = new AbiturLauf;
        School *s = school();
        if (!s)
            return l;
        // The Abitur objects exist only where the school has an upper school.
        l->schulQuery = std::make_unique<db::Query>(&s->conn);
        if (!EigeneSchuleObj) {
            EigeneSchuleObj = new TEigeneSchule(s->dm->qryEigeneSchule);
            EigeneSchuleObj->Lese_Daten(true);
        }
        if (!JahrgangObj) {
            l->schulQuery->setSql(QStringLiteral("SELECT * FROM EigeneSchule_Jahrgaenge ORDER BY ID"));
            l->schulQuery->open();
            JahrgangObj = new TJahrgang(l->schulQuery.get());
        }
        // Has to run before the student objects are created again: their creation looks at whether
        // the school has an upper school. The editor and the filter are then set anew and the list
        // is loaded again.
        EigeneSchuleObj->SekStufenAktualisieren();
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("bench");
        AktSchueler->Bedingung = QStringLiteral("Schueler.Geloescht=:G");
        AktSchueler->BedingungWerte = {{QStringLiteral("G"), QStringLiteral("-")}};
        AktSchueler->Lese_Daten();
        l->abitur = TSchueler::Als<TSchuelerAbitur>(AktSchueler->Abitur);
        if (l->abitur)
            l->abitur->fShowMsg = false;
        db::ResultSet rs;
        // Picks students whose section in their current school term lies in a grade level
        // beginning with SII and names an exam regulation. Column 0 becomes the ID, column 1 the
        // regulation. No matching row leaves ids empty, and the benchmarks skip.
        s->conn.select(
            QStringLiteral("SELECT S.ID, A.PruefOrdnung FROM Schueler S, SchuelerLernabschnittsdaten A, "
                           "EigeneSchule_Jahrgaenge J WHERE A.Schueler_ID=S.ID AND "
                           "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 AND "
                           "J.ID=A.Jahrgang_ID AND J.SekStufe LIKE 'SII%' AND A.PruefOrdnung IS NOT "
                           "NULL AND S.Geloescht='-' ORDER BY S.ID"),
            rs);
        // Each student under his own key: the rebuild takes EF, Q1 and Q2 under the G8 and the G9 keys.
        for (const QVariantList &r : rs.rows) {
            l->ids << r.value(0).toLongLong();
            l->ordnungen << r.value(1).toString();
        }
        return l;
    }();
    return lauf;
}

void BM_Students_AbiturRebuild(benchmark::State &state)
{
    AbiturLauf *l = abiturLauf();
    if (!l->abitur || l->ids.isEmpty()) {
        state.SkipWithError("no Abitur objects or no upper-school students");
        return;
    }
    School *s = school();
    for (auto _ : state) {
        // Both objects live for one pass, so opening and closing them counts toward the time. The
        // commit comes while the group run is still open; the group run then ends before the
        // transaction object does.
        db::Transaction tx(s->conn);
        TSchuelerAbitur::Gruppenlauf lauf(*l->abitur);
        for (int i = 0; i < l->ids.size(); ++i)
            l->abitur->DatenAktualisieren(l->ids.at(i), l->ordnungen.at(i), true);
        tx.commit();
    }
    // Taken after the timed loop, so the count shows what the last pass left and costs no measured
    // time.
    state.counters["students"] = double(l->ids.size());
    state.counters["rows"] =
        s->conn.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerAbiFaecher")).toDouble();
}
// The fixed count puts "/iterations:3" into the reported name, ahead of "/real_time". main asks
// for exactly that name.
BENCHMARK(BM_Students_AbiturRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Collects one subject of one student across all sections before it is inserted. p and sk have six
// places, for 11/1, 11/2, 12/1, 12/2, 13/1 and 13/2; h and w begin at 12/1 and have four. The
// INSERT lists its columns in this same order.
struct AbiFachZeile
{
    qint64 fachID = 0;
    QString fachKrz, kursartAllg, abiFach;
    QVariant kursID, lehrerID;
    QString p[6], sk[6];
    QVariant h[4], w[4];
};

void BM_Students_AbiturRebuild_Bare(benchmark::State &state)
{
    AbiturLauf *l = abiturLauf();
    if (!l->abitur || l->ids.isEmpty()) {
        state.SkipWithError("no Abitur objects or no upper-school students");
        return;
    }
    School *s = school();
    db::Connection &c = s->conn;
    // The upper-school grade levels and the half-year each stage and section gives.
    db::ResultSet jg;
    c.select(QStringLiteral("SELECT ID, SekStufe FROM EigeneSchule_Jahrgaenge WHERE SekStufe LIKE 'SII%'"),
             jg);
    QHash<qint64, int> stufe; // grade level -> 0 (11), 2 (12), 4 (13)
    QStringList jgIDs;        // bound one by one, as the rebuild does
    QVariantList jgWerte;
    for (const QVariantList &r : jg.rows) {
        const QString sek = r.value(1).toString();
        // Gives the place of the first half-year of each level; the second half-year adds 1 later.
        // A level starting with SII-2 thus fills places 2 and 3. Whatever is neither SII-1 nor
        // SII-2 counts as the last stage.
        stufe.insert(r.value(0).toLongLong(), sek.startsWith(QLatin1String("SII-1"))   ? 0
                                              : sek.startsWith(QLatin1String("SII-2")) ? 2
                                                                                       : 4);
        // One placeholder per level, with its value at the same position in jgWerte: three levels
        // give "?,?,?" and three values.
        jgIDs << QStringLiteral("?");
        jgWerte << r.value(0);
    }
    // This and the statements below are prepared once, ahead of the timed loop, and only reset and
    // bound again for each student.
    auto abiZeile = c.prepare(QStringLiteral("SELECT COUNT(*) FROM SchuelerAbitur WHERE Schueler_ID=?"));
    auto reset1 = c.prepare(QStringLiteral(
        "UPDATE SchuelerAbitur SET Zugelassen=NULL, SummeGK=NULL, SummeLK=NULL, PruefungBestanden=NULL, "
        "Note=NULL, "
        "GesamtPunktzahl=NULL, Notensprung=NULL, FehlendePunktzahl=NULL, AnzRelLK=NULL, AnzRelGK=NULL, "
        "AnzDefLK=NULL, AnzDefGK=NULL, SummenOK=NULL, Schuljahresabschnitts_ID=NULL, Kurse_I=NULL, "
        "Punktsumme_I=NULL, Defizite_I=NULL, LK_Defizite_I=NULL, Punktsumme_II=NULL, Defizite_II=NULL, "
        "LK_Defizite_II=NULL, FA_Punkte=NULL, FA_Fach=NULL, Durchschnitt_I=NULL, Thema_PJK=NULL WHERE "
        "Schueler_ID=?"));
    auto reset2 = c.prepare(QStringLiteral(
        "UPDATE SchuelerAbiFaecher SET AbiPruefErgebnis=NULL, Zwischenstand=NULL, MdlPflichtPruefung=?, "
        "MdlFreiwPruefung=?, MdlBestPruefung=?, MdlPruefErgebnis=NULL, MdlPruefFolge=NULL, "
        "AbiErgebnis=NULL WHERE Schueler_ID=?"));
    auto loeschen = c.prepare(QStringLiteral("DELETE FROM SchuelerAbiFaecher WHERE Schueler_ID=?"));
    // Newest section first, which the loop below relies on to recognise the latest one. Results
    // are read by position, so adding or moving a column in the SELECT means changing the value()
    // numbers too. The two last placeholders take "+".
    auto noten = c.prepare(
        QStringLiteral(
            "SELECT SJA.Jahr, SJA.Abschnitt, A.Jahrgang_ID, F.FachKrz, F.SortierungS2, F.StatistikKrz, "
            "F.Unterichtssprache, F.IstSprache, L.Hochrechnung, L.Fach_ID, L.AbiFach, L.Kursart, "
            "L.KursartAllg, L.Kurs_ID, L.NotenKrz, L.Wochenstunden, L.Fachlehrer_ID, L.Lernentw FROM "
            "SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, EigeneSchule_Faecher F, "
            "Schuljahresabschnitte SJA WHERE A.Schueler_ID=? AND L.Abschnitt_ID=A.ID AND A.Jahrgang_ID "
            "IN (") +
        jgIDs.join(QLatin1Char(',')) +
        QStringLiteral(
            ") AND A.SemesterWertung=? AND L.AufZeugnis=? AND F.ID=L.Fach_ID AND (L.Hochrechnung>=0 OR "
            "L.Hochrechnung IS NULL) AND SJA.ID=A.Schuljahresabschnitts_ID ORDER BY SJA.Jahr DESC, "
            "SJA.Abschnitt DESC, F.SortierungS2"));
    // 35 columns and 35 placeholders, filled purely by position from the werte list built per
    // subject. A new column has to go in at the same place in all three.
    auto einfuegen = c.prepare(QStringLiteral("INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, "
                                              "FachKrz, KursartAllg, AbiFach, MdlPflichtPruefung, "
                                              "MdlFreiwPruefung, MdlBestPruefung, Kurs_ID, Fachlehrer_ID, "
                                              "R12_1, R12_2, R13_1, R13_2, P11_1, P11_2, "
                                              "P12_1, P12_2, P13_1, P13_2, S11_1, S11_2, S12_1, S12_2, "
                                              "S13_1, S13_2, H12_1, H12_2, H13_1, H13_2, W12_1, "
                                              "W12_2, W13_1, W13_2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                              "?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    auto defizite = c.prepare(
        QStringLiteral("UPDATE SchuelerAbitur SET Defizite_I=?, LK_Defizite_I=? WHERE Schueler_ID=?"));
    // Reads a result to its end and counts the values that are not NULL. The count serves to keep
    // the reading from being dropped; it decides nothing about the steps that follow.
    const auto alleLesen = [](db::Statement &st) {
        qint64 n = 0;
        while (st.next())
            for (int i = 0; i < st.columnCount(); ++i)
                n += st.value(i).isValid() ? 1 : 0;
        return n;
    };
    // Empty text is stored as NULL, so a half-year without a grade does not become an empty string
    // in the table.
    const auto leerNull = [](const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    const QString nein = QStringLiteral("-"), ja = QStringLiteral("+");
    // On an empty table MAX is NULL and reads as 0, so the first inserted ID is 1000001. The
    // counter is not set back between passes, so rows inserted again after the delete get fresh
    // IDs.
    qint64 neueID = c.scalar(QStringLiteral("SELECT MAX(ID) FROM SchuelerAbiFaecher")).toLongLong() + 1000000;
    for (auto _ : state) {
        db::Transaction tx(c);
        qint64 gelesen = 0;
        for (qint64 sid : l->ids) {
            abiZeile->reset();
            abiZeile->bindAll({sid});
            abiZeile->exec();
            gelesen += alleLesen(*abiZeile);
            reset1->reset();
            reset1->bindAll({sid});
            reset1->exec();
            reset2->reset();
            reset2->bindAll({nein, nein, nein, sid});
            reset2->exec();
            // Deleting before inserting keeps the passes alike: each one replaces the student's
            // rows, and the table does not grow from pass to pass.
            loeschen->reset();
            loeschen->bindAll({sid});
            loeschen->exec();
            noten->reset();
            // The order follows the placeholders: student, then the grade levels, then the two
            // flags.
            noten->bindAll(QVariantList{sid} + jgWerte + QVariantList{ja, ja});
            noten->exec();
            std::vector<AbiFachZeile> zeilen;
            // Maps a subject to its position in zeilen, not to its address, because push_back may
            // move the elements.
            QHash<qint64, size_t> nachFach;
            int neuester = -1;
            while (noten->next()) {
                const QString note = noten->value(14).toString();
                const QString abiFach = noten->value(10).toString();
                // A line with neither a grade nor an AbiFach entry is passed over entirely. It
                // cannot set neuester either, so a section made up of such lines alone is not
                // taken as the latest.
                if (note.isEmpty() && abiFach.isEmpty())
                    continue;
                const qint64 fach = noten->value(9).toLongLong();
                auto it = nachFach.find(fach);
                // The short name and general course type come from the first line seen for the
                // subject, which is its newest one because of the sorting.
                if (it == nachFach.end()) {
                    AbiFachZeile z;
                    z.fachID = fach;
                    z.fachKrz = noten->value(3).toString();
                    z.kursartAllg = noten->value(12).toString();
                    it = nachFach.insert(fach, zeilen.size());
                    zeilen.push_back(z);
                }
                // Taken after the possible push_back, since a reference from before it could be
                // left dangling.
                AbiFachZeile &z = zeilen[*it];
                // Year and half-year as one number that sorts by time: 2024 and 2 give 20242. The
                // first line that is kept sets neuester, with -1 meaning none yet.
                const int jahrAbschnitt = noten->value(0).toInt() * 10 + noten->value(1).toInt();
                if (neuester < 0)
                    neuester = jahrAbschnitt;
                // Course, teacher and AbiFach are those of the latest section. A subject missing
                // there keeps them empty, and they are stored as NULL.
                if (jahrAbschnitt == neuester) {
                    z.kursID = noten->value(13);
                    z.lehrerID = noten->value(16);
                    z.abiFach = abiFach;
                }
                // For example, stage 13 in the second half-year gives 4 + 1 = 5, the last place.
                // The lookup finds every level it meets, because the query is limited to the IDs
                // that filled stufe.
                const int spalte =
                    stufe.value(noten->value(2).toLongLong()) + (noten->value(1).toInt() == 2 ? 1 : 0);
                z.p[spalte] = NoteZuPunkte(note);
                z.sk[spalte] = noten->value(11).toString() == QLatin1String("GKM") ? QStringLiteral("M")
                                                                                   : QStringLiteral("S");
                // Stage 11 has no H and W columns; 12/1 is place 2 in p and place 0 in h and w.
                if (spalte >= 2) {
                    z.h[spalte - 2] = noten->value(8);
                    z.w[spalte - 2] = noten->value(15);
                }
            }
            int defizit = 0, lkDefizit = 0;
            for (const AbiFachZeile &z : zeilen) {
                // A subject with nothing in 12 or 13, such as one dropped after 11, gets no row
                // and adds no deficits.
                if (z.p[2].isEmpty() && z.p[3].isEmpty() && z.p[4].isEmpty() && z.p[5].isEmpty())
                    continue;
                QVariantList werte{++neueID,
                                   sid,
                                   z.fachID,
                                   z.fachKrz,
                                   leerNull(z.kursartAllg),
                                   leerNull(z.abiFach),
                                   nein,
                                   nein,
                                   nein,
                                   z.kursID,
                                   z.lehrerID,
                                   nein,
                                   nein,
                                   nein,
                                   nein};
                for (const QString &p : z.p)
                    werte << leerNull(p);
                for (const QString &sk : z.sk)
                    werte << leerNull(sk);
                for (const QVariant &h : z.h)
                    werte << h;
                for (const QVariant &w : z.w)
                    werte << w;
                einfuegen->reset();
                einfuegen->bindAll(werte);
                einfuegen->exec();
                // Counts places 12/1 to 13/2 with 4 points or fewer. zahl keeps empty or
                // non-numeric text out, which toInt would turn into 0. Points 04, 10, empty and 03
                // in an LK subject add 2 to defizit and the same 2 to lkDefizit.
                for (int k = 2; k < 6; ++k) {
                    bool zahl = false;
                    const int pkt = z.p[k].toInt(&zahl);
                    if (zahl && pkt <= 4) {
                        ++defizit;
                        if (z.kursartAllg == QLatin1String("LK"))
                            ++lkDefizit;
                    }
                }
            }
            // Must come after reset1, which sets these two columns to NULL along with the others.
            defizite->reset();
            defizite->bindAll({defizit, lkDefizit, sid});
            defizite->exec();
        }
        tx.commit();
        benchmark::DoNotOptimize(gelesen);
    }
    state.counters["students"] = double(l->ids.size());
    state.counters["rows"] = c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerAbiFaecher")).toDouble();
}
BENCHMARK(BM_Students_AbiturRebuild_Bare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

// Sets up what the School constructor expects, runs the benchmarks, prints the ratios and takes
// everything down in order. The managers must exist before the first benchmark opens the school.
// The overview benchmarks defined below main take part too, since their registration runs during
// static initialisation.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the registry is opened and alive until main returns. The path has to be set
    // before RegInit, so that settings go to this folder and not to the user's own.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    util::RegInit();
    // Answers each message with its default button and prints the text, so the run does not stop
    // to wait for a person.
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
    // Prints nothing unless both times are there, as when a filter on the command line left one
    // out. 30 ms against 12 ms prints 2.50.
    const auto ratio = [&](const char *a, const char *b) {
        const double ta = reporter.time(a), tb = reporter.time(b);
        if (ta > 0 && tb > 0)
            std::printf("%s / %s: %.2f (goal at most 3)\n", a, b, ta / tb);
    };
    ratio("BM_Students_Move/real_time", "BM_Students_Move_Bare/real_time");
    ratio("BM_Students_Save/real_time", "BM_Students_Save_Bare/real_time");
    // Looked up apart from the others because the names carry the iteration count and the goal is
    // 2, not the 3 written into the helper.
    const double abi = reporter.time("BM_Students_AbiturRebuild/iterations:3/real_time"),
                 abiBare = reporter.time("BM_Students_AbiturRebuild_Bare/iterations:3/real_time");
    if (abi > 0 && abiBare > 0)
        std::printf("BM_Students_AbiturRebuild / BM_Students_AbiturRebuild_Bare: %.2f (goal at most 2)\n",
                    abi / abiBare);
    ratio("BM_Students_Overview/real_time", "BM_Students_Overview_Bare/real_time");
    benchmark::Shutdown();
    // The student objects go first, while the connection and data modules they work on still
    // exist. The school is closed next, by hand and not at static destruction, so that this
    // happens while the application object is alive. If no benchmark opened it, reset has nothing
    // to do.
    SchuelerObjekteFreigeben();
    geoeffnet.reset();
    rest::FreeDM_REST();
    destroyTessilSettings();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
    util::RegDone(); // written now, while the settings folder is still there
    return 0;
}

// The overview across sections loaded for 1,000 students (sections, grades, subject rows, annual
// hours), against bare prepared statements reading the same section and grade rows.

namespace {

// Returns the first 1,000 IDs at most, in ascending order, so that both overview benchmarks load
// the same students. If the query fails the list is empty, and the timed loops have nothing to do.
QList<int> uebersichtSchueler(db::Connection &conn)
{
    db::ResultSet rs;
    QList<int> ids;
    if (conn.select(QStringLiteral("SELECT ID FROM Schueler WHERE Geloescht='-' ORDER BY ID"), rs))
        for (int i = 0; i < rs.rows.size() && ids.size() < kSteps; ++i)
            ids << rs.rows.at(i).at(0).toInt();
    return ids;
}

// One overview object serves all students, and its connection and options are set once before
// timing. The first student that cannot be loaded ends the benchmark with the object's own
// message.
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
            // Reads the loaded results, so that the pass yields a number depending on them.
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
    // Inner joins throughout: a section appears only with its grade level, its school term and its
    // class.
    auto abschnitte = s->conn.prepare(QStringLiteral(
        "SELECT A.ID, SJA.Jahr, SJA.Abschnitt, A.ASDJahrgang, A.Jahrgang_ID, K.Klasse, A.SemesterWertung, "
        "A.Wiederholung, A.Hochrechnung, J.InternKrz, J.SekStufe FROM SchuelerLernabschnittsdaten A, "
        "EigeneSchule_Jahrgaenge J, Schuljahresabschnitte SJA, Klassen K WHERE A.WechselNr=0 AND "
        "A.Schueler_ID=? AND J.ID=A.Jahrgang_ID AND K.ID=A.Klassen_ID AND SJA.ID=A.Schuljahresabschnitts_ID "
        "ORDER BY SJA.Jahr, SJA.Abschnitt"));
    // Finds the sections through a subquery on the student, so it needs nothing from the statement
    // above and takes the same single parameter. The left joins keep grade rows whose subject or
    // teacher is missing.
    auto noten = s->conn.prepare(QStringLiteral(
        "SELECT L.ID, L.Abschnitt_ID, L.Fach_ID, L.Kursart, L.NotenKrz, L.Hochrechnung, L.Lernentw, "
        "LE.Kuerzel, "
        "L.Wochenstunden, L.AbiFach, L.Warndatum, F.FachKrz, F.Zeugnisdatenquelle_ID, F.IstSprache, "
        "F.StatistikKrz FROM SchuelerLeistungsdaten L LEFT JOIN EigeneSchule_Faecher F ON L.Fach_ID=F.ID "
        "LEFT "
        "JOIN K_Lehrer LE ON L.Fachlehrer_ID=LE.ID WHERE L.Abschnitt_ID in (SELECT A.ID FROM "
        "SchuelerLernabschnittsdaten A WHERE A.WechselNr=0 AND A.Schueler_ID=?) ORDER BY F.Sortierung, "
        "L.ID"));
    // Works as lesen does, storing rows and counting values, but binds its one parameter by
    // position, counted from 0.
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
        // Two statement runs per student, so at most 2,000 per pass.
        for (int id : ids)
            werte += lies(*abschnitte, id) + lies(*noten, id);
        benchmark::DoNotOptimize(werte);
    }
}
BENCHMARK(BM_Students_Overview_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
