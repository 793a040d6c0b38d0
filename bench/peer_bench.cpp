// db::Query against what a Qt developer would use instead: QSqlQuery (forward-only and
// scrollable) and QSqlTableModel, on the same SQLite file and on the MariaDB test server
// (when TESSIL_MARIADB_* are set). Operations: open (100,000 rows fetched and kept), scan
// (six typed values of every row), 10,000 insert posts and 10,000 update posts in one
// transaction. Each operation's variants run back to back in one round; ratios are taken
// within a round and the median of the rounds (seven of the reads, three of the posts) is
// printed, as the machines are noisy. Under "perf record --control fifo:<fifo> -D -1" with
// TESSIL_PERF_FIFO=<fifo> only the opens of db::Query and of the scrollable QSqlQuery are
// recorded.

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <link.h>

#include "bench/perfsteuerung.h"
#include "core/db/connection.h"
#include "core/db/query.h"

namespace {

// Each reachable database becomes a Backend, whose tables are filled through db::Connection before
// a second, Qt-side connection opens them, so both sides work on identical rows. main registers
// every body of kVariants as a one-iteration benchmark per round under a name from benchName;
// PeerReporter stores the times by that name and printSummary builds the same names to find them
// again. kOps, kOpTitles, kGoalPeer, kGoal, kVariants and rounds() share one operation index and
// must keep the same order. The registered lambdas hold raw pointers to the backends, so the list
// may be cleared only after the benchmarks have run.
constexpr int kRows = 100000;
constexpr int kPosts = 10000;
// The reads take a tenth of a second, and one slow moment of a shared machine in either variant
// moves a round's ratio by a fifth: they run more rounds than the posts.
constexpr int kReadRounds = 7;
constexpr int kPostRounds = 3;

const char *const kOps[] = {"open", "scan", "insert", "update"};
const char *const kOpTitles[] = {"open: 100,000 rows fetched and kept", "scan: six typed values of every row",
                                 "10,000 insert posts in one transaction",
                                 "10,000 update posts in one transaction"};
// The variant each operation's goal is measured against, and the goal.
const char *const kGoalPeer[] = {"QSqlQuery scrollable", "QSqlQuery scrollable", "QSqlQuery prepared",
                                 "QSqlQuery prepared"};
// Upper limits for the time of db::Query divided by that of the peer: with 1.2, 120 ms against 100
// ms still meets the goal and 125 ms misses it.
const double kGoal[] = {1.2, 1.5, 1.0, 1.0};

// Indexes 0 and 1 are the reads, 2 and 3 the posts. main draws the same line when it leaves the
// posts out of round 0.
int rounds(size_t op)
{
    return op < 2 ? kReadRounds : kPostRounds;
}

// One database of one kind, opened by both sides.
struct Backend
{
    // Also picks the SQL dialect in setUp and starts each benchmark name, so it must be set before
    // setUp and stay unchanged until the summary is printed.
    QString name;
    db::Connection conn;
    QString qtConnection;
    QTemporaryDir dir;
    QString schema; // MariaDB: dropped at the end
    // Set once the tables are filled and committed; printSummary passes over a backend without it.
    bool ok = false;

    // The false keeps the look-up from opening a connection by itself. Each handle returned shares
    // the one connection opened in openSqlite or openMariaDb, so a transaction begun on one handle
    // also covers queries made from another.
    QSqlDatabase qt() const { return QSqlDatabase::database(qtConnection, false); }

    // Qt's session is closed first, so that none of its locks can hold up the DROP DATABASE sent
    // through conn. As schema is filled before CREATE DATABASE runs, the drop is also sent after a
    // set-up that stopped halfway, and IF EXISTS covers the case that nothing was created.
    ~Backend()
    {
        QSqlDatabase::database(qtConnection, false).close();
        if (!schema.isEmpty())
            conn.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
    }

    // Returns false so that a caller can report and leave in one statement, or put it behind ||
    // after a failed open.
    bool fail(const QString &what)
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(what));
        return false;
    }

    // Needs an open conn whose current database is the one to fill. Leaves kRows committed rows in
    // Bench and an empty BenchInsert.
    bool setUp()
    {
        const bool maria = name == u"MariaDB";
        // The insert posts give no key. SQLite fills in an omitted INTEGER PRIMARY KEY by itself,
        // while MariaDB needs AUTO_INCREMENT for that.
        const QString id = maria ? QStringLiteral("ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY")
                                 : QStringLiteral("ID INTEGER PRIMARY KEY");
        // Both tables have the same columns. Reads and updates use Bench and insert posts use
        // BenchInsert, so clearing the inserted rows never changes what the reads see.
        for (const char *table : {"Bench", "BenchInsert"})
            if (!conn.execute(
                    QStringLiteral("CREATE TABLE %1 (%2, Name VARCHAR(40) NOT NULL, Vorname VARCHAR(40), "
                                   "Klasse_ID INT, Note DOUBLE, Geburtsdatum DATE)")
                        .arg(QLatin1String(table), id)))
                return fail(conn.lastErrorText());
        // One transaction around all rows; without it the database would commit after every single
        // insert.
        conn.begin();
        auto st = conn.prepare(QStringLiteral(
            "INSERT INTO Bench (ID, Name, Vorname, Klasse_ID, Note, Geburtsdatum) VALUES (?,?,?,?,?,?)"));
        // The IDs run from 1 without gaps, so the condition ID <= 10,000 picks exactly kPosts rows
        // for the updates.
        for (int i = 1; i <= kRows; ++i) {
            st->reset();
            st->bind(0, i);
            st->bind(1, QStringLiteral("Müller%1").arg(i));
            st->bind(2, QStringLiteral("Jürgen"));
            // The values follow from the row number and repeat in cycles: row 41 gets Klasse_ID 1,
            // Note 1.0 + 41 / 10 = 5.1 and Geburtsdatum 2010-02-11.
            st->bind(3, i % 40);
            st->bind(4, 1.0 + (i % 50) / 10.0);
            st->bind(5, QDate(2010, 1, 1).addDays(i % 3000));
            if (!st->exec())
                return fail(st->error().message);
        }
        if (!conn.commit())
            return fail(conn.lastErrorText());
        return ok = true;
    }

    // The file is created and filled through conn before Qt's plugin opens the same path, so Qt's
    // side finds the tables finished and committed.
    bool openSqlite()
    {
        name = QStringLiteral("SQLite");
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = dir.filePath(QStringLiteral("peer.sqlite"));
        p.options.insert(QStringLiteral("create"), true);
        if (!conn.open(p))
            return fail(conn.lastErrorText());
        if (!setUp())
            return false;
        qtConnection = QStringLiteral("peer-sqlite");
        QSqlDatabase q = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtConnection);
        q.setDatabaseName(p.database);
        return q.open() || fail(q.lastError().text());
    }

    // Without TESSIL_MARIADB_USER no connection is tried, and the run goes on with SQLite alone.
    bool openMariaDb()
    {
        name = QStringLiteral("MariaDB");
        const auto env = [](const char *n) { return qEnvironmentVariable(n); };
        db::ConnectionParams p;
        p.kind = db::DriverKind::MariaDB;
        p.server =
            env("TESSIL_MARIADB_HOST").isEmpty() ? QStringLiteral("127.0.0.1") : env("TESSIL_MARIADB_HOST");
        // An unset or non-numeric variable becomes 0, which the MySQL client interface takes as
        // its default port.
        p.port = env("TESSIL_MARIADB_PORT").toInt();
        p.socket = env("TESSIL_MARIADB_SOCKET");
        p.user = env("TESSIL_MARIADB_USER");
        p.password = env("TESSIL_MARIADB_PASSWORD");
        p.database = env("TESSIL_MARIADB_DATABASE");
        if (p.user.isEmpty() || !conn.open(p))
            return fail(p.user.isEmpty() ? QStringLiteral("TESSIL_MARIADB_* not set: skipped")
                                         : conn.lastErrorText());
        // A random name of 16 hex digits from a UUID gives each run its own schema, so runs
        // sharing a server do not meet in the same tables and the final drop hits only this run's
        // data.
        schema = QStringLiteral("peer_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
        if (!conn.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(schema)))
            return fail(conn.lastErrorText());
        // setUp creates its tables by bare name, so conn has to be closed and opened again with
        // the new schema as its current database.
        p.database = schema;
        conn.close();
        if (!conn.open(p))
            return fail(conn.lastErrorText());
        if (!setUp())
            return false;
        qtConnection = QStringLiteral("peer-mariadb");
        QSqlDatabase q = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), qtConnection);
        // the same way in as ours: the socket when there is one
        q.setHostName(p.socket.isEmpty() ? p.server : QStringLiteral("localhost"));
        // The port only counts over TCP: for the host localhost the client library goes through
        // the socket and ignores it.
        q.setPort(p.port);
        if (!p.socket.isEmpty())
            q.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + p.socket);
        q.setUserName(p.user);
        q.setPassword(p.password);
        q.setDatabaseName(schema);
        return q.open() || fail(q.lastError().text());
    }

    // Each insert variant calls this while its timer is paused, so none of them pays for the
    // deletion or starts on a table that already holds rows.
    void clearInserts() { conn.execute(QStringLiteral("DELETE FROM BenchInsert")); }
};

std::vector<std::unique_ptr<Backend>> &backends()
{
    static std::vector<std::unique_ptr<Backend>> list;
    return list;
}

// The columns come in the order of CREATE TABLE, and readRow relies on it with its fixed numbers 0
// to 5. ORDER BY ID gives every reader the same row order.
const QString kSelect = QStringLiteral("SELECT * FROM Bench ORDER BY ID");
const QString kInsert = QStringLiteral(
    "INSERT INTO BenchInsert (Name, Vorname, Klasse_ID, Note, Geburtsdatum) VALUES (?,?,?,?,?)");
const QString kUpdateRows = QStringLiteral("SELECT * FROM Bench WHERE ID <= %1 ORDER BY ID").arg(kPosts);

// One total for each kind of value, so that every typed read feeds a result. The scans all add up
// the same things, which keeps their work comparable.
struct Sums
{
    qint64 ints = 0;
    double notes = 0;
    qsizetype chars = 0;
    qint64 days = 0;
    // Makes the totals count as used; otherwise the compiler could drop the additions, and with
    // them part of the measured work, as dead code.
    void keep()
    {
        benchmark::DoNotOptimize(ints);
        benchmark::DoNotOptimize(notes);
        benchmark::DoNotOptimize(chars);
        benchmark::DoNotOptimize(days);
    }
};

// A fixed reference day turns a date into a number that can be summed: row 1, with 2010-01-02,
// adds 3,654 days.
const QDate kDay0(2000, 1, 1);

// Builds a new string for every row inside the timing, in each insert variant alike, whereas the
// constant Vorname is made while the timer is paused.
QString insertName(int i)
{
    return QStringLiteral("Müller%1").arg(i);
}

// Marks the run as failed, and the caller then leaves its body with return stop(...). PeerReporter
// does not store such a run, so its round drops out of the ratios.
void stop(benchmark::State &state, const QString &why)
{
    state.SkipWithError(qPrintable(why));
}

// ---- open

void openQuery(benchmark::State &state, Backend &b)
{
    // The query object and its SQL stand ready before the loop, so the time covers open() and not
    // the construction.
    db::Query q(&b.conn);
    q.setSql(kSelect);
    for (auto _ : state) {
        perfSteuern("enable");
        const bool offen = q.open();
        // Sent before the result is checked, so that a failed open does not leave the recording
        // switched on.
        perfSteuern("disable");
        if (!offen)
            return stop(state, q.lastError());
        benchmark::DoNotOptimize(q.recordCount());
        // Throwing the rows away is not part of an open, so every open variant releases them with
        // the timer paused.
        state.PauseTiming();
        q.close();
        state.ResumeTiming();
    }
}

void openForwardOnly(benchmark::State &state, Backend &b)
{
    for (auto _ : state) {
        QSqlQuery q(b.qt());
        q.setForwardOnly(true);
        if (!q.prepare(kSelect) || !q.exec())
            return stop(state, q.lastError().text());
        std::vector<QVariantList> rows; // forward-only keeps nothing: the caller does
        // Room for all rows at once, so that the vector does not grow and move its lists again and
        // again inside the timing.
        rows.reserve(kRows);
        // Asked for once before the loop, because record() returns a whole QSqlRecord by value.
        const int n = q.record().count();
        while (q.next()) {
            QVariantList row(n);
            for (int c = 0; c < n; ++c)
                row[c] = q.value(c);
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows.size());
        state.PauseTiming();
        rows.clear();
        state.ResumeTiming();
    }
}

void openScrollable(benchmark::State &state, Backend &b)
{
    for (auto _ : state) {
        perfSteuern("enable");
        QSqlQuery q(b.qt());
        if (!q.prepare(kSelect) || !q.exec())
            return stop(state, q.lastError().text());
        int n = 0;
        // Stepping to the end is what makes the SQLite plugin fetch: a scrollable result caches
        // each row it passes, so afterwards all rows are kept although no value was read here.
        while (q.next())
            ++n;
        perfSteuern("disable");
        benchmark::DoNotOptimize(n);
        state.PauseTiming();
        q.clear();
        state.ResumeTiming();
    }
}

void openModel(benchmark::State &state, Backend &b)
{
    for (auto _ : state) {
        QSqlTableModel m(nullptr, b.qt());
        m.setTable(QStringLiteral("Bench"));
        m.setSort(0, Qt::AscendingOrder);
        if (!m.select())
            return stop(state, m.lastError().text());
        // When the driver cannot tell the size of a result, as with SQLite, select() brings in
        // only a first batch. The loop fetches the rest, so that the model really holds all rows
        // as the other variants do.
        while (m.canFetchMore())
            m.fetchMore();
        benchmark::DoNotOptimize(m.rowCount());
        state.PauseTiming();
        m.clear();
        state.ResumeTiming();
    }
}

// ---- scan: ID, Name, Vorname, Klasse_ID, Note, Geburtsdatum as their types

void scanQuery(benchmark::State &state, Backend &b)
{
    db::Query q(&b.conn);
    q.setSql(kSelect);
    // Opened before the loop, so the iterations time only the walk over the rows and the typed
    // reads.
    if (!q.open())
        return stop(state, q.lastError());
    // The name look-up is done once per field. The pointers follow the query's current row, so
    // after each next() they give the values of the new row.
    db::Field *id = q.fieldByName(QStringLiteral("ID"));
    db::Field *name = q.fieldByName(QStringLiteral("Name"));
    db::Field *vorname = q.fieldByName(QStringLiteral("Vorname"));
    db::Field *klasse = q.fieldByName(QStringLiteral("Klasse_ID"));
    db::Field *note = q.fieldByName(QStringLiteral("Note"));
    db::Field *geb = q.fieldByName(QStringLiteral("Geburtsdatum"));
    for (auto _ : state) {
        Sums s;
        for (q.first(); !q.eof(); q.next()) {
            s.ints += id->asInteger() + klasse->asInteger();
            s.chars += name->asString().size() + vorname->asString().size();
            s.notes += note->asFloat();
            s.days += kDay0.daysTo(geb->asDate());
        }
        s.keep();
    }
}

// Shared by both QSqlQuery scans, and expects q to stand on a valid row. Row 1 adds 1 + 1 = 2 to
// ints and, for Müller1 and Jürgen, 7 + 6 = 13 to chars.
void readRow(const QSqlQuery &q, Sums &s)
{
    s.ints += q.value(0).toInt() + q.value(3).toInt();
    s.chars += q.value(1).toString().size() + q.value(2).toString().size();
    s.notes += q.value(4).toDouble();
    s.days += kDay0.daysTo(q.value(5).toDate());
}

void scanForwardOnly(benchmark::State &state, Backend &b)
{
    // a forward-only query reads its rows once: scanning again means running it again
    for (auto _ : state) {
        // Prepare, exec and fetching therefore count in this variant's time, while the other scans
        // run their statement before the loop.
        QSqlQuery q(b.qt());
        q.setForwardOnly(true);
        if (!q.prepare(kSelect) || !q.exec())
            return stop(state, q.lastError().text());
        Sums s;
        while (q.next())
            readRow(q, s);
        s.keep();
    }
}

void scanScrollable(benchmark::State &state, Backend &b)
{
    QSqlQuery q(b.qt());
    if (!q.prepare(kSelect) || !q.exec())
        return stop(state, q.lastError().text());
    // Runs through the result once before the timing, so that the loop below reads rows Qt already
    // holds.
    while (q.next()) {
    }
    for (auto _ : state) {
        Sums s;
        // first() already stands on row one, so the row is read before next() is called; a plain
        // while (q.next()) would leave it out. With an empty result first() is false and nothing
        // is read.
        if (q.first())
            do
                readRow(q, s);
            while (q.next());
        s.keep();
    }
    q.clear(); // lets go of the read cursor before the posts
}

void scanModel(benchmark::State &state, Backend &b)
{
    QSqlTableModel m(nullptr, b.qt());
    m.setTable(QStringLiteral("Bench"));
    m.setSort(0, Qt::AscendingOrder);
    if (!m.select())
        return stop(state, m.lastError().text());
    // Fetches all batches before the timing; otherwise rowCount() would cover only the rows
    // fetched so far and the scan would be too short.
    while (m.canFetchMore())
        m.fetchMore();
    for (auto _ : state) {
        Sums s;
        for (int r = 0, n = m.rowCount(); r < n; ++r) {
            // Each cell goes through index() and data(), the way a view reads a model, with the
            // same column numbers and sums as readRow.
            s.ints += m.data(m.index(r, 0)).toInt() + m.data(m.index(r, 3)).toInt();
            s.chars += m.data(m.index(r, 1)).toString().size() + m.data(m.index(r, 2)).toString().size();
            s.notes += m.data(m.index(r, 4)).toDouble();
            s.days += kDay0.daysTo(m.data(m.index(r, 5)).toDate());
        }
        s.keep();
    }
}

// ---- 10,000 insert posts

void insertQuery(benchmark::State &state, Backend &b)
{
    db::Query q(&b.conn);
    q.setSql(QStringLiteral("SELECT * FROM BenchInsert"));
    for (auto _ : state) {
        // Closing, emptying the table and opening again stay outside the timing, so each iteration
        // posts into an open but empty result.
        state.PauseTiming();
        q.close();
        b.clearInserts();
        if (!q.open())
            return stop(state, q.lastError());
        // Fetched anew after each open, so the code does not depend on field pointers outliving
        // close().
        db::Field *name = q.fieldByName(QStringLiteral("Name"));
        db::Field *vorname = q.fieldByName(QStringLiteral("Vorname"));
        db::Field *klasse = q.fieldByName(QStringLiteral("Klasse_ID"));
        db::Field *note = q.fieldByName(QStringLiteral("Note"));
        db::Field *geb = q.fieldByName(QStringLiteral("Geburtsdatum"));
        const QString jurgen = QStringLiteral("Jürgen");
        state.ResumeTiming();
        // Created after the timer resumes, so that the start and the commit of the transaction are
        // timed, as they are in the two Qt variants.
        db::Transaction t(b.conn);
        for (int i = 1; i <= kPosts; ++i) {
            // Per row the order is append, set the fields, post. ID is not set, because the
            // database assigns it.
            q.append();
            name->setValue(insertName(i));
            vorname->setValue(jurgen);
            klasse->setValue(i % 40);
            note->setValue(1.0 + (i % 50) / 10.0);
            geb->setValue(QDate(2010, 1, 1).addDays(i % 3000));
            if (!q.post())
                return stop(state, q.lastError());
        }
        t.commit();
    }
}

void insertPrepared(benchmark::State &state, Backend &b)
{
    for (auto _ : state) {
        state.PauseTiming();
        b.clearInserts();
        const QString jurgen = QStringLiteral("Jürgen");
        state.ResumeTiming();
        QSqlDatabase qdb = b.qt();
        QSqlQuery q(qdb);
        // One statement is prepared per run, inside the timing, and then executed 10,000 times
        // with new values bound by position; the numbers 0 to 4 follow the column list in kInsert.
        if (!q.prepare(kInsert))
            return stop(state, q.lastError().text());
        qdb.transaction();
        for (int i = 1; i <= kPosts; ++i) {
            q.bindValue(0, insertName(i));
            q.bindValue(1, jurgen);
            q.bindValue(2, i % 40);
            q.bindValue(3, 1.0 + (i % 50) / 10.0);
            q.bindValue(4, QDate(2010, 1, 1).addDays(i % 3000));
            if (!q.exec())
                return stop(state, q.lastError().text());
        }
        qdb.commit();
    }
}

void insertModel(benchmark::State &state, Backend &b)
{
    for (auto _ : state) {
        state.PauseTiming();
        b.clearInserts();
        QSqlDatabase qdb = b.qt();
        QSqlTableModel m(nullptr, qdb);
        m.setTable(QStringLiteral("BenchInsert"));
        // With manual submit the model only collects the new rows; nothing is written until
        // submitAll sends them.
        m.setEditStrategy(QSqlTableModel::OnManualSubmit);
        m.select();
        const QString jurgen = QStringLiteral("Jürgen");
        state.ResumeTiming();
        for (int i = 1; i <= kPosts; ++i) {
            QSqlRecord r = m.record();
            r.setGenerated(0, false); // the key comes from the database
            r.setValue(1, insertName(i));
            r.setValue(2, jurgen);
            r.setValue(3, i % 40);
            r.setValue(4, 1.0 + (i % 50) / 10.0);
            r.setValue(5, QDate(2010, 1, 1).addDays(i % 3000));
            if (!m.insertRecord(-1, r))
                return stop(state, m.lastError().text());
        }
        // The transaction can start this late because insertRecord above has only filled the
        // model's own cache.
        qdb.transaction();
        // submitAll sends the rows one after another and stops at the first that fails, so the
        // rollback takes back those already sent. On success the model also reads its table again,
        // and that is part of the measured time.
        if (!m.submitAll()) {
            qdb.rollback();
            return stop(state, m.lastError().text());
        }
        qdb.commit();
    }
}

// ---- 10,000 update posts of one field

int g_updateRound = 0; // each run writes new values

void updateQuery(benchmark::State &state, Backend &b)
{
    db::Query q(&b.conn);
    q.setSql(kUpdateRows);
    q.setUpdateChangedFieldsOnly(true); // like the bare UPDATE: only the changed column
    // Reading the 10,000 rows stays outside the timing; updatePrepared and updateModel also get
    // their rows before the loop.
    if (!q.open())
        return stop(state, q.lastError());
    db::Field *note = q.fieldByName(QStringLiteral("Note"));
    for (auto _ : state) {
        const double value = ++g_updateRound;
        db::Transaction t(b.conn);
        // Walks the opened rows and sends one post per row: edit, set the field, post.
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            note->setValue(value);
            if (!q.post())
                return stop(state, q.lastError());
        }
        t.commit();
    }
}

void updatePrepared(benchmark::State &state, Backend &b)
{
    // the bare way also needs the keys of the rows: read once, outside the timing
    std::vector<qint64> ids;
    {
        // The inner block ends this query before the updates begin, so no read cursor stays open
        // on the connection that is about to write.
        QSqlQuery sel(b.qt());
        sel.setForwardOnly(true);
        sel.exec(QStringLiteral("SELECT ID FROM Bench WHERE ID <= %1 ORDER BY ID").arg(kPosts));
        while (sel.next())
            ids.push_back(sel.value(0).toLongLong());
    }
    for (auto _ : state) {
        const double value = ++g_updateRound;
        QSqlDatabase qdb = b.qt();
        QSqlQuery q(qdb);
        if (!q.prepare(QStringLiteral("UPDATE Bench SET Note = ? WHERE ID = ?")))
            return stop(state, q.lastError().text());
        qdb.transaction();
        for (qint64 id : ids) {
            q.bindValue(0, value);
            q.bindValue(1, id);
            if (!q.exec())
                return stop(state, q.lastError().text());
        }
        qdb.commit();
    }
}

void updateModel(benchmark::State &state, Backend &b)
{
    QSqlDatabase qdb = b.qt();
    QSqlTableModel m(nullptr, qdb);
    m.setTable(QStringLiteral("Bench"));
    m.setEditStrategy(QSqlTableModel::OnManualSubmit);
    m.setFilter(QStringLiteral("ID <= %1").arg(kPosts));
    m.setSort(0, Qt::AscendingOrder);
    if (!m.select())
        return stop(state, m.lastError().text());
    while (m.canFetchMore())
        m.fetchMore();
    // Found by name once, as setData needs the column's number for every row.
    const int noteColumn = m.fieldIndex(QStringLiteral("Note"));
    for (auto _ : state) {
        const double value = ++g_updateRound;
        // setData only changes the model's cache; the 10,000 updates go out together in submitAll,
        // inside the transaction. A successful submitAll selects the table again, so the rows
        // fetched above serve one iteration, which is what main asks for.
        for (int r = 0, n = m.rowCount(); r < n; ++r)
            m.setData(m.index(r, noteColumn), value);
        qdb.transaction();
        if (!m.submitAll()) {
            qdb.rollback();
            return stop(state, m.lastError().text());
        }
        qdb.commit();
    }
}

using Body = void (*)(benchmark::State &, Backend &);
// The name goes into the benchmark name and is compared as text with kGoalPeer and with db::Query
// in printSummary, so its spelling must match there.
struct Variant
{
    const char *name;
    Body body;
};
// The outer index is the operation. Each list needs an entry spelled db::Query, because
// printSummary looks up that time as the numerator of the ratios.
const std::vector<std::vector<Variant>> kVariants = {
    {{"db::Query", openQuery},
     {"QSqlQuery forward-only", openForwardOnly},
     {"QSqlQuery scrollable", openScrollable},
     {"QSqlTableModel", openModel}},
    {{"db::Query", scanQuery},
     {"QSqlQuery forward-only", scanForwardOnly},
     {"QSqlQuery scrollable", scanScrollable},
     {"QSqlTableModel", scanModel}},
    {{"db::Query", insertQuery}, {"QSqlQuery prepared", insertPrepared}, {"QSqlTableModel", insertModel}},
    {{"db::Query", updateQuery}, {"QSqlQuery prepared", updatePrepared}, {"QSqlTableModel", updateModel}},
};

// Gives for example SQLite/scan/db::Query/round:3. Registration and summary both go through here;
// a name built in any other way would not be found in the reporter's map.
std::string benchName(const Backend &b, int op, const char *variant, int round)
{
    return b.name.toStdString() + "/" + kOps[op] + "/" + variant + "/round:" + std::to_string(round);
}

class PeerReporter : public benchmark::ConsoleReporter
{
public:
    // Milliseconds, since main registers every benchmark with that unit.
    std::map<std::string, double> ms;

    // function_name is the registered name without the suffixes that Google Benchmark adds for
    // iterations and real time, so it equals what benchName returned. Failed runs and aggregates
    // are not stored, but the console still shows them.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                ms[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // 0 stands for a run that failed or did not take place; printSummary tests for it before
    // dividing.
    double time(const std::string &name) const
    {
        const auto it = ms.find(name);
        return it == ms.end() ? 0 : it->second;
    }
};

// Sorts its own copy. Seven values give the fourth and three the second; when a dropped round
// leaves an even number, the upper of the two middle values is taken, such as 1.3 from 1.1 and
// 1.3.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Which library answers the SQLite calls of each side, and which client libraries are loaded.
QString sqliteEngines(Backend &b)
{
    const QString ours = b.conn.scalar(QStringLiteral("SELECT sqlite_version()")).toString();
    const QString oursCipher = b.conn.scalar(QStringLiteral("PRAGMA cipher_version")).toString();
    QSqlQuery q(b.qt());
    QString theirs, theirsCipher;
    if (q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next())
        theirs = q.value(0).toString();
    if (q.exec(QStringLiteral("PRAGMA cipher_version")) && q.next())
        theirsCipher = q.value(0).toString();
    q.clear();
    auto engine = [](const QString &version, const QString &cipher) {
        return cipher.isEmpty()
                   ? QStringLiteral("plain SQLite %1").arg(version)
                   : QStringLiteral("libsqlcipher (SQLite %1, SQLCipher %2)").arg(version, cipher);
    };
    return QStringLiteral("db::Query on %1; Qt's QSQLITE plugin on %2%3")
        .arg(engine(ours, oursCipher), engine(theirs, theirsCipher),
             theirsCipher.isEmpty() ? QString()
                                    : QStringLiteral(" (its sqlite3_* calls bind to libsqlcipher)"));
}

QStringList loadedLibraries(const QStringList &patterns)
{
    QStringList out;
    // A C interface that calls back once per loaded object, hence a lambda without captures and
    // the list passed through data. Returning 0 lets the walk go on.
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *list = static_cast<QStringList *>(data);
            list->append(QString::fromLocal8Bit(info->dlpi_name));
            return 0;
        },
        &out);
    QStringList matching;
    // The pattern is searched in the whole path, but only the file name is listed, and only once:
    // /usr/lib/libsqlite3.so.0 matches sqlite and gives libsqlite3.so.0.
    for (const QString &lib : out)
        for (const QString &p : patterns)
            if (lib.contains(p) && !matching.contains(lib.section(u'/', -1)))
                matching.append(lib.section(u'/', -1));
    return matching;
}

void printSummary(const PeerReporter &reporter)
{
    for (const auto &bp : backends()) {
        const Backend &b = *bp;
        if (!b.ok)
            continue;
        std::printf("\n== %s: db::Query against Qt's SQL classes, median of the rounds\n", qPrintable(b.name));
        std::printf("   %s\n",
                    qPrintable(b.name == u"SQLite" ? sqliteEngines(const_cast<Backend &>(b))
                                                   : QStringLiteral("both sides on MariaDB Connector/C "
                                                                    "(db::Query through our driver, Qt "
                                                                    "through its QMYSQL plugin)")));
        for (size_t op = 0; op < kVariants.size(); ++op) {
            std::printf("  %s (%d rounds)\n", kOpTitles[op], rounds(op));
            // Holds one entry per round in round order, 0 for a missing one, so that ours[r - 1]
            // belongs to round r.
            std::vector<double> ours;
            for (int r = 1; r <= rounds(op); ++r)
                ours.push_back(reporter.time(benchName(b, int(op), "db::Query", r)));
            for (const Variant &v : kVariants[op]) {
                // Dividing within a round cancels what slows the whole machine: 120 ms against 100
                // ms and, in a busier round, 240 ms against 200 ms both give 1.2. A round in which
                // either side has no time adds no ratio.
                std::vector<double> times, ratios;
                for (int r = 1; r <= rounds(op); ++r) {
                    const double t = reporter.time(benchName(b, int(op), v.name, r));
                    times.push_back(t);
                    if (t > 0 && ours[size_t(r - 1)] > 0)
                        ratios.push_back(ours[size_t(r - 1)] / t);
                }
                const bool self = std::string(v.name) == "db::Query";
                std::printf("    %-24s %10.1f ms", v.name, median(times));
                if (!self && !ratios.empty()) {
                    const double ratio = median(ratios);
                    std::printf("   db::Query / this %6.2fx", ratio);
                    if (std::string(v.name) == kGoalPeer[op])
                        std::printf("   (goal <= %.1fx: %s)", kGoal[op],
                                    ratio <= kGoal[op] ? "met" : "MISSED");
                }
                std::printf("\n");
            }
        }
    }
    // Listed after the runs, so that the driver plugins Qt loads at run time and their client
    // libraries are included.
    std::printf("\nClient libraries loaded: %s\n",
                qPrintable(loadedLibraries({QStringLiteral("sqlite"), QStringLiteral("sqlcipher"),
                                            QStringLiteral("mariadb"), QStringLiteral("mysql")})
                               .join(QStringLiteral(", "))));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        // A backend that could not be opened stays in its local pointer and is destroyed at the
        // end of this block, so only usable ones are benchmarked.
        auto sqlite = std::make_unique<Backend>();
        if (sqlite->openSqlite())
            backends().push_back(std::move(sqlite));
        auto maria = std::make_unique<Backend>();
        if (maria->openMariaDb())
            backends().push_back(std::move(maria));
    }
    for (const auto &bp : backends()) {
        // The round is the outermost loop, which spreads an operation's rounds over the whole run
        // and so over slow and fast moments. Per database, round 0 holds the 8 reads, rounds 1 to
        // 3 all 14 variants and rounds 4 to 7 the 8 reads again.
        Backend *b = bp.get();
        // round 0 warms the caches of both sides (open and scan only) and is not counted
        for (int r = 0; r <= kReadRounds; ++r)
            for (size_t op = 0; op < kVariants.size(); ++op)
                if (r <= rounds(op) && (r > 0 || op < 2))
                    for (const Variant &v : kVariants[op])
                        benchmark::RegisterBenchmark(benchName(*b, int(op), v.name, r).c_str(),
                                                     [b, body = v.body](benchmark::State &s) { body(s, *b); })
                            ->Iterations(1)
                            ->UseRealTime()
                            ->Unit(benchmark::kMillisecond);
    }
    PeerReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    // Closes the connections and drops the MariaDB schema while the QCoreApplication still exists;
    // left to the static list's own end, this would happen after it is gone.
    backends().clear();
    benchmark::Shutdown();
    return 0;
}
