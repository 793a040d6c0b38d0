// A year change of a 2,000-student demo school (current term the second half-year, subjects
// without a course copied) through the promotion engine, against the plain way: the same rows,
// captured from an engine run, written with prepared statements in one transaction. Both run
// inside a transaction that is rolled back, so every round starts from the same school. On
// SQLite always, on MariaDB when the test server runs. Prints the ratios at the end (goal: at most
// 3, and under 10 s for the change).
//
// The same change as the term change wizard runs it (page 1 with the target term, then the check
// grid filled with the engine's proposals, then the grid's writer with moving and the school's move,
// one transaction) against the same plain statements. And the bulk change of student data, page
// "Lernabschnitte", over the 2,000 students against bare UPDATEs prepared once in one transaction
// (goal: at most 2).
//
// The wizard and the bulk change are also measured by turns with their plain ways (bench/imwechsel.h:
// one round of each not counted, then seven of each, the fastest of each side compared), since a
// single pass of three rounds swung with what the machine did at that moment.
//
// With TESSIL_TERMCHANGE_AUSGABE=<file> the rows of the tables the wizard touches, after its run on
// each database kind, are written there first (<file>.sqlite, <file>.mariadb), to compare two builds
// byte for byte; <file>.<kind>.schluessel names the students' sections by student and term instead
// of by key.

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/imwechsel.h"
#include "bench/perfsteuerung.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "groups/abschnittswechselassistent.h"
#include "groups/dialoge/gruppenaendernplan.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/versetzer.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// Goes into the demo school's options and into the printed results.
constexpr int kStudents = 2000;

struct Schule
{
    QTemporaryDir dir;
    // Stays null on SQLite. The connection is declared after it and after dir, so it is destroyed
    // before the schema or the directory behind it.
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    // Turns true only when the demo school is completely written; the benchmarks check it before
    // they touch the connection.
    bool ok = false;
};

// One demo school per database kind, made on first use.
Schule &schule(int kind)
{
    static std::map<int, std::unique_ptr<Schule>> schulen;
    auto &slot = schulen[kind];
    // A school that could not be made is returned too, with ok false, so the set-up is tried once
    // per kind and not again by each benchmark.
    if (slot)
        return *slot;
    slot = std::make_unique<Schule>();
    Schule &s = *slot;
    QString error;
    if (kind == 1) {
        s.maria = std::make_unique<test::MariaDbTestSchema>();
        if (!s.maria->available() || !s.maria->createSchool(s.c))
            return s;
    } else if (!test::createSqliteSchool(s.c, s.dir.filePath(QStringLiteral("demo.sqlite")), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return s;
    }
    DemoOptions o;
    o.students = kStudents;
    o.schoolYear = 2025;
    // The second half-year is the current term, so the change leads into a new school year. The
    // dates of the bulk change, February to July 2026, lie in this term.
    o.section = 2;
    QList<DemoAccount> accounts = demoAccounts();
    for (DemoAccount &a : accounts)
        a.password = QStringLiteral("bench");
    s.ok = writeDemoSchool(s.c, o, accounts, &error);
    if (!s.ok)
        std::fprintf(stderr, "demo: %s\n", qPrintable(error));
    return s;
}

// Runs the promotion engine on the caller's connection. It neither begins nor ends a transaction,
// so the caller decides whether the change stays.
bool engineRun(db::Connection &c, QString *error)
{
    TTessilVersetzer v(&c);
    v.FaecherKopieren = true;
    // Ausfuehren is not called when Bereit says no; the message text is taken in either case of
    // failure.
    const bool ok = v.Bereit() && v.Ausfuehren({});
    if (!ok && error)
        *error = v.MessageText();
    JahrgangTesterFreigeben();
    return ok;
}

// One SQL text with the values for its placeholders, one list per execution, in the order of the
// question marks.
struct Statement
{
    QString sql;
    std::vector<QVariantList> rows;
};

// Tables in which engineRows looks for new rows by their ID. The order is also that of the later
// inserts: terms and classes come first, the students' sections before the remarks and grades that
// refer to them. KlassenLehrer is not here, as it is found by its class.
const char *const kNeueZeilen[] = {"Schuljahresabschnitte",    "Klassen",
                                   "EigeneSchule_Abteilungen", "EigeneSchule_Abt_Kl",
                                   "LehrerAbschnittsdaten",    "LehrerAnrechnung",
                                   "LehrerEntlastung",         "LehrerMehrleistung",
                                   "LehrerFunktionen",         "SchuelerLernabschnittsdaten",
                                   "SchuelerLD_PSFachBem",     "SchuelerLeistungsdaten"};

// Keyed by the text of the first column, so each select handed in must name the key first. The map
// sorts as text, "10" before "9", which does not matter for looking up.
std::map<QString, QVariantList> byId(db::Connection &c, const QString &sql)
{
    std::map<QString, QVariantList> out;
    db::ResultSet rs;
    c.select(sql, rs);
    for (const QVariantList &r : std::as_const(rs.rows))
        out[r.first().toString()] = r;
    return out;
}

// Compares the rows as they are now with an earlier snapshot and turns the differing ones into
// parameters for the update.
void changedRows(db::Connection &c, const QString &select, const QString &update,
                 const std::map<QString, QVariantList> &vorher, std::vector<Statement> &out)
{
    Statement st{update, {}};
    for (const auto &[id, row] : byId(c, select)) {
        // A row the snapshot does not know counts as changed, so the selects must leave out new
        // rows.
        const auto it = vorher.find(id);
        if (it != vorher.end() && it->second == row)
            continue;
        // The key moves from the front to the end, where the update has its "where ID=?": the row
        // (7, 2, 12) becomes (2, 12, 7).
        QVariantList params = row.mid(1);
        params << row.first();
        st.rows.push_back(params);
    }
    out.push_back(std::move(st));
}

// What an engine run writes, as plain statements with their rows.
std::vector<Statement> engineRows(db::Connection &c)
{
    std::vector<Statement> out;
    // The highest key of each table before the run; whatever lies above it afterwards is new. An
    // empty table gives NULL, hence 0, and then each row with a positive key counts as new.
    std::map<QString, int> maxId;
    for (const char *t : kNeueZeilen)
        maxId[QString::fromLatin1(t)] =
            c.scalar(QStringLiteral("select max(ID) from %1").arg(QLatin1String(t))).toInt();
    // In these three selects the columns after ID stand in the order of the placeholders in the
    // matching update further down. Change them together.
    const QString schuelerSql = QStringLiteral("select ID, Status, Schuljahresabschnitts_ID from Schueler");
    // The limit on ID keeps the sections added by the run out of the comparison, since they are
    // already captured whole as inserts. The select on the terms does the same.
    const QString laSql = QStringLiteral("select ID, SemesterWertung, VersetzungKrz, Folgeklasse_ID from "
                                         "SchuelerLernabschnittsdaten where ID<=%1")
                              .arg(maxId[QStringLiteral("SchuelerLernabschnittsdaten")]);
    const QString sjaSql = QStringLiteral("select ID, VorigerAbschnitt_ID, FolgeAbschnitt_ID from "
                                          "Schuljahresabschnitte where ID<=%1")
                               .arg(maxId[QStringLiteral("Schuljahresabschnitte")]);
    // The snapshots have to be taken before the engine runs, or there would be nothing to compare
    // with.
    const auto schueler = byId(c, schuelerSql);
    const auto la = byId(c, laSql);
    const auto sja = byId(c, sjaSql);

    // Opens its own transaction, so callers must not have one open.
    c.begin();
    QString error;
    if (!engineRun(c, &error)) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(error));
        c.rollback();
        return {};
    }
    // The new rows are read with their keys and later inserted with them, so that references
    // between the captured rows still fit.
    for (const char *t : kNeueZeilen) {
        db::ResultSet rs;
        c.select(QStringLiteral("select * from %1 where ID>?").arg(QLatin1String(t)), rs,
                 {maxId[QString::fromLatin1(t)]});
        if (rs.rows.isEmpty())
            continue;
        QStringList names;
        for (const db::ColumnInfo &col : std::as_const(rs.columns))
            names << col.name;
        // The column list comes from the result itself: three columns a, b, c give "(a,b,c) values
        // (?,?,?)".
        out.push_back({QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(QLatin1String(t), names.join(QLatin1Char(',')),
                                QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                       {rs.rows.begin(), rs.rows.end()}});
    }
    // These rows are new when their class is new, so the highest class key from before the run
    // selects them.
    db::ResultSet kl;
    c.select(
        QStringLiteral("select Klassen_ID, Lehrer_ID, Reihenfolge from KlassenLehrer where Klassen_ID>?"), kl,
        {maxId[QStringLiteral("Klassen")]});
    out.push_back(
        {QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (?,?,?)"),
         {kl.rows.begin(), kl.rows.end()}});
    // The updates come after all inserts, because students and terms may now point to a term that
    // is itself one of the inserted rows.
    changedRows(c, schuelerSql,
                QStringLiteral("update Schueler set Status=?, Schuljahresabschnitts_ID=? where ID=?"),
                schueler, out);
    changedRows(c, laSql,
                QStringLiteral("update SchuelerLernabschnittsdaten set SemesterWertung=?, VersetzungKrz=?, "
                               "Folgeklasse_ID=? where ID=?"),
                la, out);
    changedRows(c, sjaSql,
                QStringLiteral(
                    "update Schuljahresabschnitte set VorigerAbschnitt_ID=?, FolgeAbschnitt_ID=? where ID=?"),
                sja, out);
    // One row with one value: the school's current term as the engine left it.
    out.push_back({QStringLiteral("update EigeneSchule set Schuljahresabschnitts_ID=?"),
                   {{c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule"))}}});
    // The rows are held in memory by now. Taking the run back frees their keys, so the plain
    // statements can insert them again.
    c.rollback();
    return out;
}

// The plain statements of an engine run, in one transaction.
bool plainLaufen(db::Connection &c, const std::vector<Statement> &statements, QString &fehler)
{
    // Each statement is prepared once and executed for all its rows. The first error ends the run
    // with false; begin and rollback are left to the caller.
    for (const Statement &st : statements) {
        auto stmt = c.prepare(st.sql);
        if (!stmt) {
            fehler = c.lastErrorText();
            return false;
        }
        for (const QVariantList &row : st.rows) {
            // A statement that has already run is reset before it takes the next row's values.
            stmt->reset();
            stmt->bindAll(row);
            if (!stmt->exec()) {
                fehler = stmt->error().message;
                return false;
            }
        }
    }
    return true;
}

void BM_Jahreswechsel(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    for (auto _ : state) {
        s.c.begin();
        QString error;
        if (!engineRun(s.c, &error))
            state.SkipWithError(qPrintable(error));
        // The rollback restores the school for the next round. It is no part of a year change, so
        // the clock stands still meanwhile.
        state.PauseTiming();
        s.c.rollback();
        state.ResumeTiming();
    }
}

void BM_PlainStatements(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    // Captured before the loop, so the engine run needed for it is not in the measured time.
    const std::vector<Statement> statements = engineRows(s.c);
    size_t rows = 0;
    for (const Statement &st : statements)
        rows += st.rows.size();
    // Shows how many single executions the plain way makes in one round.
    state.counters["rows"] = double(rows);
    for (auto _ : state) {
        s.c.begin();
        QString fehler;
        const bool ok = plainLaufen(s.c, statements, fehler);
        state.PauseTiming();
        // Comes before the check of ok, so that a failed round leaves no transaction open either.
        s.c.rollback();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(qPrintable(fehler));
            break;
        }
    }
}

// The wizard's road: page 1 (target term), the grid with the engine's proposals, the writer with
// moving and the school's move. Gives the grid's rows, or -1 with the wizard's messages.
int assistentLaufen(db::Connection &c, QString &fehler)
{
    QStringList meldungen;
    bool ok = false;
    int zeilen = 0;
    {
        groups::TAbschnittswechselAssistent a(&c, false);
        // The callbacks stand in for the user: questions are answered with yes, information is
        // dropped, and messages are collected for the error text.
        a.frage = [](const QString &) { return true; };
        a.information = [](const QString &) {};
        a.meldungen = [&meldungen](const QString &k, const QStringList &z) {
            meldungen << k + QStringLiteral(": ") + z.join(QLatin1Char('|'));
        };
        // Every cell may be edited and inconsistencies do not stop the writer, so the run gets
        // through without a dialog.
        a.Raster().darfAendern = [](qint64, int) { return true; };
        a.Raster().trotzInkonsistenzFortfahren = [](const QStringList &) { return true; };
        if (a.Bereit()) {
            a.Anzeigen();
            // The same setting as in engineRun; the wizard and the captured statements then stand
            // for the same change.
            a.FaecherKopieren = true;
            // The conditions stop at the first false one: without a new year the wizard does not
            // go on, and only page two counts as success.
            ok = a.FJahrNeu && a.SchuljahrWeiter() == groups::TAbschnittswechselAssistent::TWeiter::SeiteZwei;
            // Counted before finishing, while the grid still holds the proposals.
            zeilen = a.Raster().Raster().recordCount();
            ok = ok && a.SchuljahrFertigstellen();
        }
    }
    // The wizard's block has ended, so it is destroyed before this call, which is made after
    // success and failure alike.
    JahrgangTesterFreigeben();
    if (!ok)
        fehler = QStringLiteral("wizard: ") + meldungen.join(QLatin1Char('\n'));
    // A count of 0 would still be a success, so failure needs the value -1.
    return ok ? zeilen : -1;
}

// Every row of the tables a term change touches, one line each, sorted. nachSchluessel: the
// students' sections by student, term and change number instead of their keys, their grade and
// remark rows without keys of their own, since students of the same class and name come in no
// fixed order on MariaDB, so that their new sections' keys differ from run to run.
QByteArray beruehrteZeilen(db::Connection &c, bool nachSchluessel)
{
    QHash<QString, QByteArray> abschnitt; // section key -> student, term, change number
    if (nachSchluessel) {
        db::ResultSet rs;
        c.select(QStringLiteral("select ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr from "
                                "SchuelerLernabschnittsdaten"),
                 rs);
        // Section 812 of student 15 in term 4 with change number 0 becomes "A(15,4,0)", which is
        // the same in each run whatever key the section received.
        for (const QVariantList &r : std::as_const(rs.rows))
            abschnitt.insert(r.at(0).toString(), "A(" + r.at(1).toString().toUtf8() + ',' +
                                                     r.at(2).toString().toUtf8() + ',' +
                                                     r.at(3).toString().toUtf8() + ')');
    }
    QByteArray out;
    // The fixed order of tables keeps two output files comparable line by line.
    for (const char *t : {"EigeneSchule", "Schuljahresabschnitte", "Klassen", "KlassenLehrer",
                          "EigeneSchule_Abteilungen", "EigeneSchule_Abt_Kl", "LehrerAbschnittsdaten",
                          "LehrerAnrechnung", "LehrerEntlastung", "LehrerMehrleistung", "LehrerFunktionen",
                          "Kurse", "KursLehrer", "Schueler", "SchuelerLernabschnittsdaten",
                          "SchuelerLD_PSFachBem", "SchuelerLeistungsdaten", "SchuelerListe_Inhalt"}) {
        db::ResultSet rs;
        c.select(QStringLiteral("select * from %1").arg(QLatin1String(t)), rs);
        const QByteArray tabelle = t;
        // In the sections' own table the ID is replaced by the name built above. In the two
        // dependent tables it is the reference to the section, and their own ID becomes "-".
        const bool abschnitte = nachSchluessel && tabelle == "SchuelerLernabschnittsdaten";
        const bool jeAbschnitt =
            nachSchluessel && (tabelle == "SchuelerLeistungsdaten" || tabelle == "SchuelerLD_PSFachBem");
        const int id = rs.indexOf(QStringLiteral("ID"));
        const int abschnittId = rs.indexOf(QStringLiteral("Abschnitt_ID"));
        QList<QByteArray> zeilen;
        for (const QVariantList &r : std::as_const(rs.rows)) {
            QByteArray z = tabelle;
            for (int i = 0; i < r.size(); ++i) {
                const QVariant &v = r.at(i);
                // NULL is written as a word, so that it differs from an empty text.
                QByteArray wert = v.isNull() ? QByteArray("NULL") : v.toString().toUtf8();
                // A key that has no name in the map keeps its own value.
                if ((abschnitte && i == id) || (jeAbschnitt && i == abschnittId))
                    wert = abschnitt.value(v.toString(), wert);
                else if (jeAbschnitt && i == id)
                    wert = "-";
                z += '|' + wert;
            }
            zeilen << z;
        }
        // The select has no order, so the finished lines are sorted; otherwise equal contents
        // could give different files. It must follow the replacing of the keys, which changes how
        // lines compare.
        std::sort(zeilen.begin(), zeilen.end());
        for (const QByteArray &z : std::as_const(zeilen))
            out += z + '\n';
    }
    return out;
}

void BM_Assistent(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    int zeilen = 0;
    // Switched on for the whole loop here, rollbacks included; BM_ImWechsel does it around each
    // single wizard run instead.
    perfSteuern("enable");
    for (auto _ : state) {
        s.c.begin();
        QString fehler;
        zeilen = assistentLaufen(s.c, fehler);
        state.PauseTiming();
        s.c.rollback();
        state.ResumeTiming();
        if (zeilen < 0) {
            state.SkipWithError(qPrintable(fehler));
            break;
        }
    }
    perfSteuern("disable");
    // The count of the last round, or -1 when it failed.
    state.counters["grid rows"] = zeilen;
}

// Page "Lernabschnitte" of the bulk change: four columns of the current sections.
const QMap<QString, QString> kLernabschnitte = {
    {QStringLiteral("SemesterWertung"), QStringLiteral("+")},
    {QStringLiteral("DatumVon"), QStringLiteral("01.02.2026")},
    {QStringLiteral("DatumBis"), QStringLiteral("31.07.2026")},
    {QStringLiteral("FehlstundenGrenzwert"), QStringLiteral("30")}};

// Gives the students with status 2 in the school's current term, and that term through sja. The
// term is read first because the select needs it.
QList<qint64> alleSchueler(db::Connection &c, int &sja)
{
    sja = c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    db::ResultSet rs;
    c.select(QStringLiteral("select ID from Schueler where Status=2 and Schuljahresabschnitts_ID=? order by "
                            "Name, Vorname"),
             rs, {sja});
    QList<qint64> ids;
    for (const QVariantList &r : std::as_const(rs.rows))
        ids << r.first().toLongLong();
    return ids;
}

// The bulk change as the dialog runs it; gives the changed students, or -1.
int gruppenLaufen(db::Connection &c, const QList<qint64> &ids, int sja, QString &fehler)
{
    groups::TGaKontext k;
    k.aktAbschnittID = sja;
    k.benutzer = QStringLiteral("bench");
    groups::TGruppenAendernPlan plan(c, k);
    plan.seite = groups::TGaSeite::Lernabschnitte;
    // The values are texts, as a dialog supplies them, with dates as day.month.year; turning them
    // into column values is part of the measured work.
    plan.werte = kLernabschnitte;
    // Despite its name this entry carries the key of the term, not a year.
    plan.werte.insert(QStringLiteral("Schuljahr"), QString::number(sja));
    const groups::TGaErgebnis e = plan.Ausfuehren(ids, [](qint64) { return true; });
    if (!e.ok)
        fehler = e.fehler;
    // 0 changed students is a valid result, so failure is reported as -1.
    return e.ok ? e.geaendert : -1;
}

// The plain counterpart of gruppenLaufen, with the values already in their types.
bool bareLaufen(db::Connection &c, const QList<qint64> &ids, int sja, QString &fehler)
{
    auto st =
        c.prepare(QStringLiteral("update SchuelerLernabschnittsdaten set SemesterWertung=?, DatumVon=?, "
                                 "DatumBis=?, FehlstundenGrenzwert=? where Schueler_ID=? and "
                                 "Schuljahresabschnitts_ID=?"));
    if (!st) {
        fehler = c.lastErrorText();
        return false;
    }
    for (qint64 id : ids) {
        st->reset();
        // The same four values as in kLernabschnitte: "01.02.2026" there is QDate(2026, 2, 1)
        // here, "30" is 30. Both places must be changed together, or the two sides write different
        // data.
        st->bindAll({QStringLiteral("+"), QDate(2026, 2, 1), QDate(2026, 7, 31), 30, id, sja});
        if (!st->exec()) {
            fehler = st->error().message;
            return false;
        }
    }
    return true;
}

void BM_GruppenAendern(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    int sja = 0;
    // Read once outside the measured time; the list stays right because each round is rolled back.
    const QList<qint64> ids = alleSchueler(s.c, sja);
    int geaendert = 0;
    for (auto _ : state) {
        s.c.begin();
        QString fehler;
        geaendert = gruppenLaufen(s.c, ids, sja, fehler);
        state.PauseTiming();
        s.c.rollback();
        state.ResumeTiming();
        if (geaendert < 0) {
            state.SkipWithError(qPrintable(fehler));
            break;
        }
    }
    // The first counter is the number of students handed in, the second the number the plan
    // reports as changed, so a run that passes over students shows.
    state.counters["students"] = double(ids.size());
    state.counters["changed"] = geaendert;
}

void BM_GruppenAendern_Plain(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    int sja = 0;
    // The same select as for the bulk change, hence the same students in the same order.
    const QList<qint64> ids = alleSchueler(s.c, sja);
    for (auto _ : state) {
        s.c.begin();
        QString fehler;
        const bool ok = bareLaufen(s.c, ids, sja, fehler);
        state.PauseTiming();
        s.c.rollback();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(qPrintable(fehler));
            break;
        }
    }
}

// The wizard against the plain statements and the bulk change against the bare UPDATEs, each pair
// by turns (bench/imwechsel.h); every round in a transaction rolled back outside its time.
struct Wechselmessung
{
    ImWechsel assistent; // a: the wizard, b: the plain statements
    ImWechsel gruppen;   // a: the bulk change, b: the bare UPDATEs
    // Shared by both pairs. Once it is set, the remaining rounds do nothing and main prints no
    // result for this kind.
    QString fehler;
};

// Carries the results from BM_ImWechsel to main, by database kind. A kind that was filtered out or
// has no school has no entry.
std::map<int, Wechselmessung> messungen;

// Times f inside a transaction that is always rolled back, and gives milliseconds. f reports
// failure by writing to the same fehler.
template <typename F> double zurueckgerollt(db::Connection &c, QString &fehler, F &&f)
{
    // After an error the later rounds return 0 without touching the database, so the first message
    // is kept.
    if (!fehler.isEmpty())
        return 0;
    c.begin();
    QElapsedTimer uhr;
    // Started after begin() and read before rollback(), so neither is in the time. 2,500,000 ns
    // give 2.5.
    uhr.start();
    f();
    const double ms = double(uhr.nsecsElapsed()) / 1e6;
    c.rollback();
    return ms;
}

void BM_ImWechsel(benchmark::State &state)
{
    const int kind = int(state.range(0));
    Schule &s = schule(kind);
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    // References into a std::map stay valid when other kinds are added, so the lambdas below may
    // hold on to it.
    Wechselmessung &m = messungen[kind];
    // Runs the engine once in a transaction of its own, which has ended before the first measured
    // round begins one.
    const std::vector<Statement> statements = engineRows(s.c);
    int sja = 0;
    const QList<qint64> ids = alleSchueler(s.c, sja);
    // The four lambdas ignore the two numbers they are called with, since each round does the same
    // work.
    const auto assistent = [&](int, int) {
        return zurueckgerollt(s.c, m.fehler, [&] {
            perfSteuern("enable");
            assistentLaufen(s.c, m.fehler);
            perfSteuern("disable");
        });
    };
    const auto plain = [&](int, int) {
        return zurueckgerollt(s.c, m.fehler, [&] { plainLaufen(s.c, statements, m.fehler); });
    };
    const auto gruppen = [&](int, int) {
        return zurueckgerollt(s.c, m.fehler, [&] { gruppenLaufen(s.c, ids, sja, m.fehler); });
    };
    const auto bare = [&](int, int) {
        return zurueckgerollt(s.c, m.fehler, [&] { bareLaufen(s.c, ids, sja, m.fehler); });
    };
    for (auto _ : state) {
        // The time the library reports for this benchmark covers both pairs with their uncounted
        // rounds and rollbacks. Main does not use it; the results are those stored in m.
        m.assistent = ImWechsel::messen(1, 1, 7, assistent, plain);
        m.gruppen = ImWechsel::messen(1, 1, 7, gruppen, bare);
    }
    // Checked after the loop, because the lambdas can only record an error, not end the
    // measurement.
    if (!m.fehler.isEmpty())
        state.SkipWithError(qPrintable(m.fehler));
}

} // namespace

int main(int argc, char **argv)
{
    // The output is written before any benchmark is timed and only when the variable is set. A
    // kind without a school is passed over.
    if (const char *datei = std::getenv("TESSIL_TERMCHANGE_AUSGABE")) {
        for (int kind : {0, 1}) {
            Schule &s = schule(kind);
            if (!s.ok)
                continue;
            QString fehler;
            // One run serves both files of a kind. They are read within the open transaction,
            // where this connection sees its own changes.
            s.c.begin();
            const bool ok = assistentLaufen(s.c, fehler) >= 0;
            for (bool nachSchluessel : {false, true}) {
                QFile f(QString::fromLocal8Bit(datei) +
                        (kind == 0 ? QStringLiteral(".sqlite") : QStringLiteral(".mariadb")) +
                        (nachSchluessel ? QStringLiteral(".schluessel") : QString()));
                // The order matters: after a failed run the file is not opened, so an existing one
                // is not emptied.
                if (!ok || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    f.write(beruehrteZeilen(s.c, nachSchluessel)) < 0)
                    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(f.fileName()),
                                 qPrintable(fehler));
            }
            // The benchmarks that follow use the same school and must find it as it was made.
            s.c.rollback();
        }
    }
    // Both kinds are registered in any case; without a test server the MariaDB ones report that
    // there is no demo school. A fixed number of iterations becomes part of the benchmark's name.
    for (int kind : {0, 1}) {
        benchmark::RegisterBenchmark("BM_Jahreswechsel", BM_Jahreswechsel)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_PlainStatements", BM_PlainStatements)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_Assistent", BM_Assistent)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_GruppenAendern", BM_GruppenAendern)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_GruppenAendern_Plain", BM_GruppenAendern_Plain)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        // One iteration is enough, since the rounds are made inside it.
        benchmark::RegisterBenchmark("BM_ImWechsel", BM_ImWechsel)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        // The name must match the registration exactly, "/iterations:3" included. Whoever changes
        // Iterations(3) above has to change it here and in the lookups below.
        const double engine = reporter.time(std::string("BM_Jahreswechsel/") + kind + "/iterations:3");
        const double plain = reporter.time(std::string("BM_PlainStatements/") + kind + "/iterations:3");
        // The times are in milliseconds, so they are divided by 1000 for printing. 4500 and 1500
        // print as 4.50 s, 1.50 s and ratio 3.00.
        if (engine > 0 && plain > 0)
            std::printf("%s, year change of %d students: engine %.2f s, plain statements %.2f s, ratio %.2f "
                        "(goal: at most 3)\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", kStudents, engine / 1000, plain / 1000,
                        engine / plain);
        const double wizard = reporter.time(std::string("BM_Assistent/") + kind + "/iterations:3");
        // Compared with the same plain time as the engine, so both ratios have one base.
        if (wizard > 0 && plain > 0)
            std::printf("%s, year change of %d students through the wizard: %.2f s, plain statements %.2f s, "
                        "ratio %.2f (goal: at most 3, under 10 s)\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", kStudents, wizard / 1000, plain / 1000,
                        wizard / plain);
        const double bulk = reporter.time(std::string("BM_GruppenAendern/") + kind + "/iterations:3");
        const double bare = reporter.time(std::string("BM_GruppenAendern_Plain/") + kind + "/iterations:3");
        if (bulk > 0 && bare > 0)
            std::printf("%s, bulk change \"Lernabschnitte\" of %d students: %.0f ms, bare UPDATEs %.0f ms, "
                        "ratio %.2f (goal: at most 2)\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", kStudents, bulk, bare, bulk / bare);
        // The digit's character minus '0' gives the number under which BM_ImWechsel stored the
        // kind.
        const auto gemessen = messungen.find(kind[0] - '0');
        if (gemessen == messungen.end() || !gemessen->second.fehler.isEmpty())
            continue;
        const Wechselmessung &m = gemessen->second;
        const char *name = kind[0] == '0' ? "SQLite" : "MariaDB";
        // The c_str() texts belong to temporaries that live until the printf call has ended, so
        // they must not be taken out into pointers before it.
        if (m.assistent.gemessen())
            std::printf(
                "%s, by turns: wizard %.0f ms, plain statements %.0f ms, ratio %.2f, of the medians %.2f "
                "(goal: at most 3)\n"
                "  wizard %s; %s\n  plain %s; %s\n",
                name, ImWechsel::schnellste(m.assistent.a), ImWechsel::schnellste(m.assistent.b),
                m.assistent.quotient(), m.assistent.quotientDerMediane(),
                ImWechsel::text(m.assistent.a).c_str(), m.assistent.wandUndCpuA().c_str(),
                ImWechsel::text(m.assistent.b).c_str(), m.assistent.wandUndCpuB().c_str());
        // Each pair is checked by itself, so one can be printed without the other.
        if (m.gruppen.gemessen())
            std::printf(
                "%s, by turns: bulk change %.1f ms, bare UPDATEs %.1f ms, ratio %.2f, of the medians %.2f "
                "(goal: at most 2)\n"
                "  bulk %s; %s\n  bare %s; %s\n",
                name, ImWechsel::schnellste(m.gruppen.a), ImWechsel::schnellste(m.gruppen.b),
                m.gruppen.quotient(), m.gruppen.quotientDerMediane(), ImWechsel::text(m.gruppen.a).c_str(),
                m.gruppen.wandUndCpuA().c_str(), ImWechsel::text(m.gruppen.b).c_str(),
                m.gruppen.wandUndCpuB().c_str());
    }
    benchmark::Shutdown();
    return 0;
}
