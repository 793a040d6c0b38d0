// SQLite through the C API of libsqlcipher: plain and SQLCipher-encrypted files.

#define SQLITE_HAS_CODEC 1
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <limits>
#include <vector>

#include <sqlite3.h>

#include "core/db/drivers/driver.h"
#include "core/db/drivers/sqlparams.h"
#include "core/db/drivers/typemap.h"

namespace db {

namespace {

// How long SQLite keeps trying when another connection holds a lock, before a statement fails as
// busy.
constexpr int BusyTimeoutMs = 10000;

// With a connection, code and text describe its most recent failure, so call this before anything
// else runs on it. Without one, the general text for rc has to do.
DbError sqliteError(sqlite3 *db, int rc)
{
    DbError e;
    e.driver = DriverKind::SQLite;
    e.code = db ? sqlite3_extended_errcode(db) : rc;
    e.message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return e;
}

// A session for SQL that comes from outside the program: reads of the main database only, and a
// time limit per statement, counted from its start.
struct StatementGuard
{
    qint64 limitMs = 0; // 0: no limit
    // One clock for the whole connection, restarted by exec(). The steps that next() makes later
    // count against it too.
    QElapsedTimer started;
};

// SQLite calls this while it compiles a statement, once for each thing the statement would do. A
// denied action makes the prepare fail, so such a statement does not get as far as running.
int selectOnlyAuthorizer(void *, int action, const char *arg3, const char *, const char *database,
                         const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // A table in temp or in an attached database is denied, since its database name is not
        // main.
        return !database || qstrcmp(database, "main") == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        return qstricmp(arg3, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// SQLite calls this at intervals while a statement runs; a result other than 0 interrupts it. A
// clock that was not started yet sets no limit.
int guardProgress(void *data)
{
    const auto *guard = static_cast<const StatementGuard *>(data);
    return guard->limitMs > 0 && guard->started.isValid() && guard->started.elapsed() > guard->limitMs;
}

// A prepared statement that reads straight from SQLite's current row instead of copying it. exec()
// already makes the first step, and m_pendingRow keeps that row until next() hands it over.
// m_executed notes that the statement has been stepped and needs a reset before it is bound or run
// again.
class SqliteStatement final : public Statement
{
public:
    // Takes over stmt. For a statement that only reads, the gate and the counter are set to null,
    // and exec() then skips both.
    SqliteStatement(sqlite3 *db, sqlite3_stmt *stmt, ParsedSql parsed, StatementGuard *guard,
                    WriteGate *gate, quint64 *schreibend)
        : m_db(db), m_stmt(stmt), m_parsed(std::move(parsed)), m_guard(guard),
          m_gate(sqlite3_stmt_readonly(stmt) ? nullptr : gate),
          m_schreibend(sqlite3_stmt_readonly(stmt) ? nullptr : schreibend)
    {
        readColumns();
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    // SQLite prepares a statement again inside sqlite3_step when the schema changed, and its
    // column names then live in new memory: a kept statement reads its column list afresh.
    bool columnsChanged() const
    {
        const int n = sqlite3_column_count(m_stmt);
        // Compares the address of the first name and not its text, which is cheap enough for each
        // exec(). The old address may be stale, so it must not be read through.
        return n != m_columns.size() || (n > 0 && sqlite3_column_name(m_stmt, 0) != m_firstName);
    }

    // SQLite's rule: a declared type with INT is an integer, else one with CHAR, CLOB or TEXT a text.
    bool hasTextAffinity(int index) const
    {
        if (m_textAffinity.size() != size_t(m_columns.size()))
            m_textAffinity.assign(size_t(m_columns.size()), -1);
        // Worked out once per column and then kept, as storedText() may ask for it on each row.
        signed char &a = m_textAffinity[size_t(index)];
        if (a < 0) {
            const QByteArray t = QByteArray(sqlite3_column_decltype(m_stmt, index)).toUpper();
            // VARCHAR(20) gives 1 and INTEGER gives 0. An expression has no declared type, so the
            // text is empty and the answer is 0 as well.
            a = !t.contains("INT") && (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"));
        }
        return a == 1;
    }

    // Builds the column list from the compiled statement. A column taken directly from a table
    // also gets its key and null marks from the schema; an expression has no origin and keeps the
    // defaults.
    void readColumns()
    {
        // The remembered affinities belong to the old columns.
        m_textAffinity.clear();
        const int n = sqlite3_column_count(m_stmt);
        m_firstName = n > 0 ? sqlite3_column_name(m_stmt, 0) : nullptr;
        m_columns.clear();
        m_columns.resize(n);
        for (int i = 0; i < n; ++i) {
            ColumnInfo &c = m_columns[i];
            c.name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
            int size = 0;
            c.type = fieldTypeFromDeclared(QString::fromUtf8(sqlite3_column_decltype(m_stmt, i)), &size);
            c.size = size;
            const char *table = sqlite3_column_table_name(m_stmt, i);
            const char *origin = sqlite3_column_origin_name(m_stmt, i);
            if (table && origin) {
                c.table = QString::fromUtf8(table);
                int notNull = 0, primaryKey = 0, autoInc = 0;
                if (sqlite3_table_column_metadata(m_db, sqlite3_column_database_name(m_stmt, i), table,
                                                  origin, nullptr, nullptr, &notNull, &primaryKey,
                                                  &autoInc) == SQLITE_OK) {
                    c.nullable = !notNull;
                    c.primaryKey = primaryKey;
                    c.autoIncrement = autoInc;
                    // An auto-increment key is declared as a plain integer, so the mark has to
                    // replace the declared type.
                    if (autoInc)
                        c.type = FieldType::AutoInc;
                }
            }
        }
    }

    int parameterCount() const override { return sqlite3_bind_parameter_count(m_stmt); }

    void bind(int index, const QVariant &value) override
    {
        // SQLite refuses to bind to a statement that has been stepped and not reset. The reset
        // keeps the other parameters, so a repeated run needs to bind just those that change.
        if (m_executed) {
            sqlite3_reset(m_stmt);
            m_executed = false;
        }
        // SQLite counts parameters from 1.
        const int pos = index + 1;
        int rc = SQLITE_OK;
        if (value.isNull() || !value.isValid()) {
            rc = sqlite3_bind_null(m_stmt, pos);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(m_stmt, pos, value.toBool() ? 1 : 0);
                break;
            // the common numbers as they stand: Qt's conversion costs more than the binding
            case QMetaType::LongLong:
                // Reads the variant's memory directly, which is valid because typeId() has just
                // named exactly this type. A further type needs its own case with its own cast.
                rc = sqlite3_bind_int64(m_stmt, pos, *static_cast<const qlonglong *>(value.constData()));
                break;
            case QMetaType::Int:
                rc = sqlite3_bind_int64(m_stmt, pos, *static_cast<const int *>(value.constData()));
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_stmt, pos, *static_cast<const double *>(value.constData()));
                break;
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(m_stmt, pos, value.toLongLong());
                break;
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, pos, value.toDouble());
                break;
            case QMetaType::QDate:
                // SQLite has no date or time type, so these values are stored as text; value()
                // turns the text back for columns declared as dates or times.
                rc = bindText(pos, isoDateText(value.toDate()));
                break;
            case QMetaType::QDateTime:
                rc = bindText(pos, isoDateTimeText(value.toDateTime()));
                break;
            case QMetaType::QTime:
                rc = bindText(pos, isoTimeText(value.toTime()));
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes now, since b is gone at the end of
                // this case.
                rc = sqlite3_bind_blob64(m_stmt, pos, b.constData(), sqlite3_uint64(b.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default:
                rc = bindText(pos, value.toString());
                break;
            }
        }
        // The first failure is kept and later ones do not overwrite it. A range error blocks
        // exec() until reset() clears it.
        if (rc != SQLITE_OK && m_error.isEmpty()) {
            m_error = sqliteError(m_db, rc);
            if (rc == SQLITE_RANGE)
                m_error.message = QStringLiteral("Parameter %1 gibt es in der Anweisung nicht.").arg(pos);
        }
    }

    void bind(const QString &name, const QVariant &value) override
    {
        // a name the statement does not use is ignored, like an unused map entry
        const QList<int> idx = m_parsed.indexesOf(name);
        for (int i : idx)
            bind(i, value);
    }

    // Runs the statement up to its first row or its end. A writing statement without result rows
    // is therefore finished on return, and errors of the first step show up here and not in
    // next().
    bool exec() override
    {
        if (!m_error.isEmpty() && m_error.code == SQLITE_RANGE)
            return false; // a binding went wrong: never run with a missing value
        // Asked before the statement is touched, so a refused write changes nothing and leaves the
        // bindings in place.
        if (m_gate && !m_gate->pass()) {
            m_error = m_gate->failure;
            return false;
        }
        if (m_executed)
            sqlite3_reset(m_stmt);
        m_error = DbError{};
        m_executed = true;
        m_pendingRow = false;
        m_hasRow = false;
        m_affected = 0;
        // Counted before the step and also when it fails. dataVersion() may then report a change
        // that did not happen, but does not miss one that did.
        if (m_schreibend)
            ++*m_schreibend;
        // The time limit starts right before the first step, so time spent on binding does not
        // count.
        if (m_guard)
            m_guard->started.start();
        const int rc = sqlite3_step(m_stmt);
        // A new compilation happens inside the step, so the check has to follow it, and it has to
        // come before the types are learned from the row.
        if (columnsChanged())
            readColumns();
        if (rc == SQLITE_ROW) {
            m_pendingRow = true;
            learnTypesFromRow();
            return true;
        }
        if (rc == SQLITE_DONE) {
            // A statement with columns, such as a SELECT, keeps 0: sqlite3_changes would still
            // hold the count of an earlier write.
            if (sqlite3_column_count(m_stmt) == 0)
                m_affected = sqlite3_changes(m_db);
            // SQLite keeps this number per connection, so after a statement that inserts nothing
            // it is still that of an earlier insert.
            m_lastInsertId = sqlite3_last_insert_rowid(m_db);
            return true;
        }
        // Take the error before the reset, which is another call on the same connection.
        m_error = sqliteError(m_db, rc);
        sqlite3_reset(m_stmt);
        return false;
    }

    // With three rows, exec() has stepped to the first. The first call here hands it over without
    // a step, the second and third step once each, and the fourth meets SQLITE_DONE and returns
    // false.
    bool next() override
    {
        if (!m_executed)
            return false;
        if (m_pendingRow) {
            m_pendingRow = false;
            m_hasRow = true;
            return true;
        }
        // Past the end no further step is made, because stepping a finished statement would start
        // it from the beginning.
        if (!m_hasRow)
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        m_hasRow = false;
        // False stands for the end as well as for a failure; error() tells them apart.
        if (rc != SQLITE_DONE)
            m_error = sqliteError(m_db, rc);
        return false;
    }

    int columnCount() const override { return int(m_columns.size()); }
    ColumnInfo column(int index) const override
    {
        return index >= 0 && index < m_columns.size() ? m_columns[index] : ColumnInfo{};
    }

    // Both the storage class of this value and the column's type matter, since SQLite allows a
    // value of one kind in a column declared as another. The common pairs return at once, the rest
    // goes through raw and the conversion at the end.
    QVariant value(int index) const override
    {
        if (!m_hasRow || index < 0 || index >= m_columns.size())
            return QVariant();
        QVariant raw;
        const FieldType type = m_columns[index].type;
        // The usual pairs of storage class and column type go straight to the value that
        // convertToFieldType would make of them: this runs once per value on every open.
        switch (sqlite3_column_type(m_stmt, index)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(m_stmt, index);
            switch (type) {
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::AutoInc:
                // SQLite stores up to 64 bits whatever the declaration says: 42 comes back as int,
                // while 3000000000 does not fit and stays a 64-bit number instead of being cut.
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                    return int(v);
                return qlonglong(v);
            case FieldType::LargeInt:
                return qlonglong(v);
            case FieldType::Float:
                return double(v);
            default:
                raw = qlonglong(v);
                break;
            }
            break;
        }
        case SQLITE_FLOAT:
            if (type == FieldType::Float)
                return sqlite3_column_double(m_stmt, index);
            raw = sqlite3_column_double(m_stmt, index);
            break;
        case SQLITE_BLOB: {
            const void *p = sqlite3_column_blob(m_stmt, index);
            raw = QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_stmt, index));
            break;
        }
        default: {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
            // Ask for the length after the text: fetching the text may convert the value, and the
            // length has to be that of the converted form.
            const int n = sqlite3_column_bytes(m_stmt, index);
            if (type == FieldType::String || type == FieldType::WideMemo)
                return textFromUtf8(p, n);
            if (type == FieldType::Date || type == FieldType::DateTime || type == FieldType::Time) {
                // the usual stored form needs no QString on the way
                QVariant quick = dateValueFromUtf8(p, n, type);
                // Text in another form gives no valid value here and takes the slower way through
                // convertToFieldType().
                if (quick.isValid())
                    return quick;
            }
            raw = QString::fromUtf8(p, n);
            break;
        }
        }
        return convertToFieldType(raw, type);
    }

    QString storedText(int index) const override
    {
        if (!m_hasRow || index < 0 || index >= m_columns.size())
            return QString();
        const FieldType type = m_columns[index].type;
        // A column of text affinity stores a number as its text: the value's kind need not be asked.
        if ((type != FieldType::String && type != FieldType::WideMemo) || !hasTextAffinity(index))
            return text(index);
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
        // A NULL value has no text, and the result is a null string.
        if (!p)
            return QString();
        return sharedTextFromUtf8(p, sqlite3_column_bytes(m_stmt, index));
    }

    // A short cut past QVariant for whole numbers. False does not mean an error, just that the
    // caller has to use value() instead.
    bool integer(int index, qint64 &out) const override
    {
        if (!m_hasRow || index < 0 || index >= m_columns.size())
            return false;
        switch (m_columns[index].type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc:
        case FieldType::LargeInt:
            break;
        default:
            return false;
        }
        // An integer column may still hold text, a fraction or NULL in some rows, so the stored
        // value is checked as well as the column.
        if (sqlite3_column_type(m_stmt, index) != SQLITE_INTEGER)
            return false;
        out = sqlite3_column_int64(m_stmt, index);
        return true;
    }

    // Gives NULL as a null string and stored text of text columns directly. The remaining values
    // go through value(), so a date is written out from its converted form and not from the stored
    // characters.
    QString text(int index) const override
    {
        if (!m_hasRow || index < 0 || index >= m_columns.size())
            return QString();
        switch (sqlite3_column_type(m_stmt, index)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_TEXT: {
            const FieldType type = m_columns[index].type;
            if (type != FieldType::String && type != FieldType::WideMemo)
                break;
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
            return sharedTextFromUtf8(p, sqlite3_column_bytes(m_stmt, index));
        }
        default:
            break;
        }
        return value(index).toString();
    }

    qint64 affectedRows() const override { return m_affected; }
    qint64 lastInsertId() const override { return m_lastInsertId; }
    // sqlite3_reset() alone keeps the bound values, so they are cleared separately; a parameter
    // that is not bound again is then NULL.
    void reset() override
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_executed = false;
        m_pendingRow = m_hasRow = false;
        m_error = DbError{};
    }
    const DbError &error() const override { return m_error; }

private:
    int bindText(int pos, const QString &s)
    {
        // The length given to SQLite counts UTF-8 bytes. SQLite copies them during the call, since
        // u is gone on return.
        const QByteArray u = s.toUtf8();
        return sqlite3_bind_text64(m_stmt, pos, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }

    // Expression columns have no declared type: take it from the first row's storage class.
    void learnTypesFromRow()
    {
        for (int i = 0; i < m_columns.size(); ++i) {
            // A type once known is kept. A column whose first value was NULL stays Unknown and is
            // looked at again at the next exec().
            if (m_columns[i].type != FieldType::Unknown)
                continue;
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                m_columns[i].type = FieldType::LargeInt;
                break;
            case SQLITE_FLOAT:
                m_columns[i].type = FieldType::Float;
                break;
            case SQLITE_TEXT:
                m_columns[i].type = FieldType::WideMemo;
                break;
            case SQLITE_BLOB:
                m_columns[i].type = FieldType::Blob;
                break;
            default:
                break;
            }
        }
    }

    // Borrowed from the driver, which closes it; m_stmt below is owned and finalized by the
    // destructor.
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
    ParsedSql m_parsed;
    // Points into the driver and is null when the connection has no time limit.
    StatementGuard *m_guard = nullptr;
    // both only for statements that may write
    WriteGate *m_gate = nullptr;
    quint64 *m_schreibend = nullptr; // the session's count of writing statements run
    QList<ColumnInfo> m_columns;
    mutable std::vector<signed char> m_textAffinity; // per column, -1 until asked
    const char *m_firstName = nullptr; // where the column names lived when m_columns was read
    DbError m_error;
    bool m_executed = false;
    bool m_pendingRow = false;
    bool m_hasRow = false;
    qint64 m_affected = 0;
    qint64 m_lastInsertId = 0;
};

// Owns the connection. Its statements hold pointers to its guard, write gate and write counter, so
// they must not be used after the driver object is destroyed.
class SqliteDriver final : public Driver
{
public:
    ~SqliteDriver() override { close(); }

    // The order of the steps matters: the key comes before the first read, the first read before
    // the settings, and the authorizer after the statements that open() runs itself.
    bool open(const ConnectionParams &params) override
    {
        close();
        clearError();
        const QString path = params.database;
        const bool create = params.options.value(QStringLiteral("create")).toBool();
        if (path.isEmpty()) {
            setError(SQLITE_CANTOPEN, QStringLiteral("Es ist keine Datenbankdatei angegeben."));
            return false;
        }
        // Checked here to give a clear message of its own. With the create option a missing file
        // is fine.
        if (!create && !QFileInfo::exists(path)) {
            setError(SQLITE_CANTOPEN, QStringLiteral("Die Datenbankdatei \"%1\" existiert nicht.").arg(path));
            return false;
        }
        int flags = params.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        // SQLite accepts the create flag together with read-write access, so for a read-only
        // connection the option has no effect.
        if (create && !params.readOnly)
            flags |= SQLITE_OPEN_CREATE;
        // A connection is used by one thread at a time (the server's workers open their own per
        // request), so SQLite need not take the connection's mutex at every bind, step and column read.
        flags |= SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands out a connection even when opening fails. Its message is read
            // first, then close() releases it.
            const DbError e = sqliteError(m_db, rc);
            close();
            setError(e.code, QStringLiteral("Die Datenbankdatei \"%1\" kann nicht geöffnet werden: %2")
                                 .arg(path, e.message));
            return false;
        }
        sqlite3_extended_result_codes(m_db, 1);
        if (!params.encryptionKey.isEmpty()) {
            // Has to precede the first access to the file. Setting a key does not test it, so
            // success here does not yet mean that it fits.
            const QByteArray key = params.encryptionKey.toUtf8();
            rc = sqlite3_key(m_db, key.constData(), int(key.size()));
            if (rc != SQLITE_OK) {
                close();
                setError(rc,
                         QStringLiteral("Der Schlüssel der Datenbankdatei \"%1\" kann nicht gesetzt werden.")
                             .arg(path));
                return false;
            }
        }
        sqlite3_busy_timeout(m_db, BusyTimeoutMs);
        // The first read shows a wrong key or a file that is no database.
        rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const DbError e = sqliteError(m_db, rc);
            close();
            // Extended codes carry the basic code in the lowest byte: 267 & 0xff is 11, which is
            // SQLITE_CORRUPT.
            if ((e.code & 0xff) == SQLITE_NOTADB || (e.code & 0xff) == SQLITE_CORRUPT)
                setError(e.code, params.encryptionKey.isEmpty()
                                     ? QStringLiteral("Die Datei \"%1\" ist keine gültige SQLite-Datenbank "
                                                      "(beschädigt oder verschlüsselt).")
                                           .arg(path)
                                     : QStringLiteral("Die Datei \"%1\" ist keine gültige SQLite-Datenbank "
                                                      "oder der Schlüssel ist falsch.")
                                           .arg(path));
            else
                setError(e.code, QStringLiteral("Die Datenbankdatei \"%1\" kann nicht gelesen werden: %2")
                                     .arg(path, e.message));
            return false;
        }
        // SQLite leaves foreign keys unchecked unless told otherwise, and the setting holds for
        // this connection alone, so it is made at each open.
        sqlite3_exec(m_db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        // A missing option gives 0, and with that neither the handler below nor a guard in the
        // statements.
        m_guard.limitMs = params.options.value(QStringLiteral("statementTimeoutMs")).toLongLong();
        if (params.options.value(QStringLiteral("selectOnly")).toBool())
            sqlite3_set_authorizer(m_db, selectOnlyAuthorizer, nullptr);
        // The handler is called about once per 1000 steps of SQLite's virtual machine and gets the
        // address of m_guard, which therefore has to live as long as the connection.
        if (m_guard.limitMs > 0)
            sqlite3_progress_handler(m_db, 1000, guardProgress, &m_guard);
        return true;
    }

    // Can be called repeatedly, as finalizing a null statement does nothing. With sqlite3_close_v2
    // a connection that still has statements stays alive inside SQLite until the last of them is
    // finalized.
    void close() override
    {
        sqlite3_finalize(m_datenVersion);
        m_datenVersion = nullptr;
        if (m_db) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
    }

    bool isOpen() const override { return m_db != nullptr; }

    // Commits of other sessions move the data version; this session's writes, its schema changes
    // included, are counted as they run.
    qint64 dataVersion() override
    {
        if (!m_db)
            return -1;
        if (!m_datenVersion &&
            sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &m_datenVersion, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_datenVersion);
            m_datenVersion = nullptr;
            return -1;
        }
        qint64 andere = -1;
        if (sqlite3_step(m_datenVersion) == SQLITE_ROW)
            andere = sqlite3_column_int64(m_datenVersion, 0);
        // Ends the read, so that no lock stays behind and the next call gets a fresh value.
        sqlite3_reset(m_datenVersion);
        if (andere < 0)
            return -1;
        // Both sources are folded into one counter. The first call differs from the starting -1
        // and gives 1, a second without changes gives 1 again, and after an INSERT of this session
        // the count differs and the answer is 2.
        if (andere != m_zuletzt[0] || qint64(m_schreibend) != m_zuletzt[1]) {
            m_zuletzt[0] = andere;
            m_zuletzt[1] = qint64(m_schreibend);
            ++m_version;
        }
        return m_version;
    }

    // Compiles one statement. A null result means failure, with the reason in m_error.
    std::unique_ptr<Statement> prepare(const QString &sql) override
    {
        clearError();
        if (!m_db) {
            setError(SQLITE_MISUSE, QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
            return nullptr;
        }
        ParsedSql parsed = parseSqlParameters(sql);
        const QByteArray text = parsed.sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        // The length includes the terminating zero, which spares SQLite a copy of the text.
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()) + 1, &stmt, &tail);
        if (rc != SQLITE_OK) {
            m_error = sqliteError(m_db, rc);
            return nullptr;
        }
        // Empty text or a mere comment compiles without an error but yields no statement.
        if (!stmt) {
            setError(SQLITE_MISUSE, QStringLiteral("Die Anweisung ist leer."));
            return nullptr;
        }
        // tail points behind the first statement. "SELECT 1; -- done" passes, "SELECT 1; SELECT 2"
        // is refused, and the statement already compiled has to be released.
        if (tail && !isOnlyTrivia(QString::fromUtf8(tail))) {
            sqlite3_finalize(stmt);
            setError(SQLITE_MISUSE,
                     QStringLiteral("Es darf nur eine Anweisung auf einmal ausgeführt werden."));
            return nullptr;
        }
        return std::make_unique<SqliteStatement>(m_db, stmt, std::move(parsed),
                                                 m_guard.limitMs > 0 ? &m_guard : nullptr, &m_writeGate,
                                                 &m_schreibend);
    }

    // These three go straight to sqlite3_exec(), so neither the write gate nor the counter of
    // writes sees them.
    bool begin() override { return run("BEGIN"); }
    bool commit() override { return run("COMMIT"); }
    bool rollback() override { return run("ROLLBACK"); }
    // Asks SQLite instead of keeping a flag, so a BEGIN sent as SQL text counts, and so does a
    // rollback that SQLite made by itself after an error.
    bool inTransaction() const override { return m_db && !sqlite3_get_autocommit(m_db); }

    QStringList tables() override
    {
        QStringList out;
        // Leaves out SQLite's internal tables such as sqlite_sequence. If the query fails, the
        // list is empty.
        auto st = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND "
                                         "name NOT LIKE 'sqlite_%' ORDER BY name"));
        if (st && st->exec()) {
            while (st->next())
                out << st->value(0).toString();
        }
        return out;
    }

    QList<ColumnInfo> columns(const QString &table) override
    {
        QList<ColumnInfo> out;
        // PRAGMA takes no parameters; the name is quoted as an identifier
        QString quoted = table;
        // A quote inside the name is doubled, or it would end the identifier: a"b is sent as
        // "a""b".
        quoted.replace(u'"', QStringLiteral("\"\""));
        auto st = prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
        if (!st || !st->exec())
            return out;
        while (st->next()) {
            ColumnInfo c;
            // cid, name, type, notnull, dflt_value, pk
            c.name = st->value(1).toString();
            int size = 0;
            c.type = fieldTypeFromDeclared(st->value(2).toString(), &size);
            c.size = size;
            c.nullable = st->value(3).toInt() == 0;
            // pk is the place of the column within the primary key, counted from 1, and 0 outside
            // it. A key of two columns gives 1 and 2, and both are marked.
            c.primaryKey = st->value(5).toInt() > 0;
            c.table = table;
            out << c;
        }
        return out;
    }

    bool hasWriteGate() const override { return true; }

protected:
    DriverKind kind() const override { return DriverKind::SQLite; }

private:
    // True if nothing but comments, white space and semicolons is left.
    static bool isOnlyTrivia(const QString &tail)
    {
        QString s = tail;
        static const QRegularExpression comments(QStringLiteral("--[^\\n]*|/\\*.*?\\*/"),
                                                 QRegularExpression::DotMatchesEverythingOption);
        s.remove(comments);
        for (QChar c : s) {
            if (!c.isSpace() && c != u';')
                return false;
        }
        return true;
    }

    // Runs a fixed statement without parameters or result, and sets m_error on failure.
    bool run(const char *sql)
    {
        clearError();
        if (!m_db) {
            setError(SQLITE_MISUSE, QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
            return false;
        }
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            m_error = sqliteError(m_db, rc);
            return false;
        }
        return true;
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_datenVersion = nullptr; // PRAGMA data_version, kept while open
    quint64 m_schreibend = 0;               // writing statements run by this session
    qint64 m_zuletzt[2] = {-1, -1};         // the data version and the count last asked
    // The number handed out by dataVersion(). It has no meaning of its own; callers can compare it
    // with an earlier answer.
    qint64 m_version = 0;
    StatementGuard m_guard;
};

} // namespace

// The class is local to this file, so drivers are made here. The new one has no connection until
// open() succeeds.
std::unique_ptr<Driver> createSqliteDriver()
{
    return std::make_unique<SqliteDriver>();
}

} // namespace db
