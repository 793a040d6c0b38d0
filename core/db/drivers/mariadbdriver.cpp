// MariaDB / MySQL through Connector/C: utf8mb4, matched-row counts, prepared statements
// with typed binding and typed results.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <mysql.h>

#include "core/db/drivers/driver.h"
#include "core/db/drivers/mariadbtransport.h"
#include "core/db/drivers/sqlparams.h"
#include "core/db/drivers/typemap.h"

namespace db {

namespace {

// Applies when the parameters carry no "connectTimeout" option.
constexpr unsigned int ConnectTimeoutSeconds = 15;

// Copies the error out of the statement handle. It has to run before mysql_stmt_close, which frees
// the handle the texts are read from.
DbError stmtError(MYSQL_STMT *st)
{
    DbError e;
    e.driver = DriverKind::MariaDB;
    e.code = int(mysql_stmt_errno(st));
    e.sqlState = QString::fromLatin1(mysql_stmt_sqlstate(st));
    e.message = QString::fromUtf8(mysql_stmt_error(st));
    return e;
}

// The counterpart for calls that fail without a statement handle, such as mysql_stmt_init,
// mysql_query or the connect itself. It too has to run before its handle is closed.
DbError connError(MYSQL *m)
{
    DbError e;
    e.driver = DriverKind::MariaDB;
    e.code = int(mysql_errno(m));
    e.sqlState = QString::fromLatin1(mysql_sqlstate(m));
    e.message = QString::fromUtf8(mysql_error(m));
    return e;
}

// Reads the status flags the client library keeps from the server's last answer, so it costs no
// round trip. Callers ask before they send a command, to know the state the command started in.
bool inTransactionOn(MYSQL *m)
{
    if (!m)
        return false;
    unsigned int status = 0;
    mariadb_get_infov(m, MARIADB_CONNECTION_SERVER_STATUS, &status);
    return status & SERVER_STATUS_IN_TRANS;
}

// The session the driver and its statements share. After a loss the next statement connects
// anew (a statement of the old session prepares itself again), unless the loss took an open
// transaction with it: then every statement fails until its owner rolls back, so that the rest
// of the transaction does not commit piece by piece on the new session.
struct Session
{
    // Null while closed. After a loss the dead handle stays here until a reconnect replaces it or
    // close() frees it.
    MYSQL *mysql = nullptr;
    quint64 generation = 0; // counts connects
    bool lost = false;
    bool lostInTransaction = false;
    QString lossText;                         // the client library's words for the loss
    std::function<bool(DbError &)> reconnect; // the driver's; empty once it closed

    // Marks the loss and puts it into words the office understands.
    void note(DbError &e, bool wasInTransaction)
    {
        // Errors that are no connection loss keep their own text and leave the session state
        // alone.
        if (!e.isConnectionLoss())
            return;
        lost = true;
        // Once set, the flag survives further errors; a later loss noted outside a transaction
        // must not clear it. The owner's rollback or a close does.
        lostInTransaction = lostInTransaction || wasInTransaction;
        // The library's words are saved before the message is replaced, because later statements
        // that fail for the same loss build their text from them.
        lossText = e.message;
        e.message = lostInTransaction ? lostInTransactionText() : lossMessage(lossText);
    }
    QString lostInTransactionText() const
    {
        return QStringLiteral("Die Verbindung zum Datenbankserver wurde während der laufenden Änderung "
                              "unterbrochen (%1). Die Änderung wurde nicht gespeichert; sie kann wiederholt "
                              "werden, sobald der Datenbankserver wieder erreichbar ist.")
            .arg(lossText);
    }
    static QString lossMessage(const QString &why)
    {
        return QStringLiteral(
                   "Die Verbindung zum Datenbankserver ist unterbrochen (%1). Bitte prüfen Sie, ob "
                   "der Datenbankserver läuft; sobald er wieder erreichbar ist, stellt das Programm "
                   "die Verbindung beim nächsten Zugriff wieder her.")
            .arg(why);
    }
    // True when statements may run: connected, or connected again after a loss.
    bool usable(DbError &e)
    {
        // For a closed session this returns false and leaves e untouched; the callers then fill in
        // their own "not open" error.
        if (!lost)
            return mysql != nullptr;
        if (lostInTransaction) {
            e.driver = DriverKind::MariaDB;
            // CR_SERVER_LOST, the client library's code for a connection lost during a query, so
            // the refusal reads as a loss to callers that check the code.
            e.code = 2013;
            e.message = lostInTransactionText();
            return false;
        }
        // With no hook set the answer is false and e stays as it was.
        return reconnect && reconnect(e);
    }
};

// Maps a result column to the program's field type. Only String columns get a size; for the others
// it stays 0.
FieldType fieldTypeOf(const MYSQL_FIELD &f, int *size)
{
    *size = 0;
    // Character set 63 is the server's "binary" one. It is what separates BLOB from TEXT and
    // BINARY from CHAR, which otherwise share their type codes.
    const bool binary = f.charsetnr == 63;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
        // TINYINT(1) is taken as a yes/no column, any other display width as a small number. BIT
        // follows the same rule below, with the wider ones as LargeInt since they hold up to 64
        // bits.
        return f.length == 1 ? FieldType::Boolean : FieldType::SmallInt;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
        return FieldType::SmallInt;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        // Auto-increment columns lose their width here: INT and BIGINT both become AutoInc, so the
        // code that reads values must still expect numbers beyond int.
        return (f.flags & AUTO_INCREMENT_FLAG) ? FieldType::AutoInc : FieldType::Integer;
    case MYSQL_TYPE_LONGLONG:
        return (f.flags & AUTO_INCREMENT_FLAG) ? FieldType::AutoInc : FieldType::LargeInt;
    case MYSQL_TYPE_BIT:
        return f.length == 1 ? FieldType::Boolean : FieldType::LargeInt;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return FieldType::Float;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldType::Date;
    case MYSQL_TYPE_TIME:
        return FieldType::Time;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return FieldType::DateTime;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return binary ? FieldType::Blob : FieldType::WideMemo;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET: {
        if (binary)
            return FieldType::Blob;
        // The server gives the length in bytes, the field size counts characters. VARCHAR(50) in
        // utf8mb4 reports 200, and 200 / 4 gives 50.
        unsigned int perChar = 1;
        // An unknown character set, or one without a width, counts as one byte per character,
        // which also keeps the division from dividing by zero.
        if (const MARIADB_CHARSET_INFO *cs = mariadb_get_charset_by_nr(f.charsetnr))
            perChar = cs->char_maxlen ? cs->char_maxlen : 1;
        *size = int(f.length / perChar);
        return FieldType::String;
    }
    case MYSQL_TYPE_JSON:
        return FieldType::WideMemo;
    default:
        return FieldType::Unknown;
    }
}

// A text as a value without the copy and release of a temporary string (this Qt's QVariant
// takes a string by reference only): once per text value of every open.
QVariant textValue(const char *p, qsizetype n)
{
    // The variant has to hold a QString before the next line: data() then points at that string,
    // and the cast is valid only because of it.
    QVariant v{QString()};
    *static_cast<QString *>(v.data()) = textFromUtf8(p, n);
    return v;
}

// The date of a server date without the calendar's general validation, for the dates every
// month has; others (zero parts of old data, the 29th to 31st) go through QDate's own checks.
QDate dateOf(const MYSQL_TIME &t)
{
    const int year = int(t.year), month = int(t.month), day = int(t.day);
    // Days up to 28 exist in every month, so the shortcut needs no leap year check. A zero part,
    // as in 2010-00-00, goes to QDate and comes back invalid.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 28)
        return QDate(year, month, day);
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the end of the year. For 2024-03-01, a is 0, y is 6824 and m is 0; the sum below is 1 + 0
    // + 2490760 + 1706 - 68 + 17 - 32045 = 2460371, the Julian day of that date.
    const int a = (14 - month) / 12;
    const qint64 y = qint64(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    return QDate::fromJulianDay(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045);
}

// Owned storage of one bound parameter.
struct ParamBuffer
{
    // The MYSQL_BIND of the parameter points into this struct, so the struct must stay at its
    // address and keep its bytes from bind() until the statement has run.
    QByteArray bytes;
    long long integer = 0;
    double real = 0;
    MYSQL_TIME time{};
    // Starts as NULL, so a parameter nobody binds is sent as NULL.
    my_bool isNull = 1;
    unsigned long length = 0;
};

// Owned storage of one result column.
constexpr unsigned long kShortText = 256;

// The kind tells which member the fetch writes to. The column's MYSQL_BIND points at that member,
// so the struct must not move and shortText must not be resized once bound.
struct ResultBuffer
{
    enum class Kind { Integer, Real, Time, Bytes } kind = Kind::Bytes;
    long long integer = 0;
    double real = 0;
    MYSQL_TIME time{};
    QByteArray shortText; // bound: texts up to kShortText bytes arrive here with the row
    QByteArray bytes;     // longer ones are fetched on their own
    my_bool isNull = 0;
    my_bool error = 0;
    // The full length in bytes, also when the bound buffer was too small: a text of 300 bytes
    // reports 300 with its first 256 in shortText. That is how next() knows what to fetch again.
    unsigned long length = 0;
};

// One prepared statement: values are bound into owned buffers, exec() sends them and stores the
// whole result on the client, next() moves row by row, and the value readers take the current row
// from the buffers. It shares the session with the driver, so after a loss it can move itself to
// the new connection.
class MariaDbStatement final : public Statement
{
public:
    // Takes over the prepared handle. The initializers of the gate, the read-only mark and the
    // generation read m_parsed and m_session, and members are initialized in the order of their
    // declaration, so those two must stay declared ahead of them.
    MariaDbStatement(MYSQL_STMT *st, ParsedSql parsed, WriteGate *gate, std::shared_ptr<Session> session)
        : m_stmt(st), m_parsed(std::move(parsed)),
          m_gate(mysql_stmt_field_count(st) == 0 && mayChangeData(m_parsed.sql) ? gate : nullptr),
          m_readsOnly(mysql_stmt_field_count(st) > 0 && !mayChangeData(m_parsed.sql)),
          m_session(std::move(session)), m_generation(m_session->generation)
    {
        const unsigned long n = mysql_stmt_param_count(m_stmt);
        m_params.resize(n);
        m_paramBinds.resize(n);
        // The vectors already have their final size, so the pointers taken into m_params stay good
        // for the life of the statement.
        for (unsigned long i = 0; i < n; ++i) {
            std::memset(&m_paramBinds[i], 0, sizeof(MYSQL_BIND));
            m_paramBinds[i].buffer_type = MYSQL_TYPE_NULL;
            m_paramBinds[i].is_null = &m_params[i].isNull;
        }
        // Columns are known from the prepare, so columnCount() and column() answer before the
        // first exec().
        readMetadata();
    }
    ~MariaDbStatement() override
    {
        mysql_stmt_free_result(m_stmt);
        mysql_stmt_close(m_stmt);
    }

    int parameterCount() const override { return int(m_params.size()); }

    void bind(int index, const QVariant &value) override
    {
        // Only the first bad index is kept as the error, counted from 1 in the text: index 2 in a
        // statement with two parameters is reported as parameter 3. The flag then makes exec()
        // fail until reset().
        if (index < 0 || index >= int(m_params.size())) {
            if (m_error.isEmpty()) {
                m_error.driver = DriverKind::MariaDB;
                m_error.code = -1;
                m_error.message =
                    QStringLiteral("Parameter %1 gibt es in der Anweisung nicht.").arg(index + 1);
            }
            m_bindFailed = true;
            return;
        }
        ParamBuffer &p = m_params[index];
        MYSQL_BIND &b = m_paramBinds[index];
        // Wipes what an earlier binding left, such as is_unsigned or a length pointer, which would
        // otherwise be applied to the new value.
        std::memset(&b, 0, sizeof(MYSQL_BIND));
        b.is_null = &p.isNull;
        p.isNull = 0;
        if (value.isNull() || !value.isValid()) {
            p.isNull = 1;
            b.buffer_type = MYSQL_TYPE_NULL;
            return;
        }
        // An invalid date or time leaves its parts at zero, so one helper serves date, time and
        // both together.
        auto setTime = [&](enum_field_types type, const QDate &d, const QTime &t) {
            p.time = MYSQL_TIME{};
            if (d.isValid()) {
                p.time.year = unsigned(d.year());
                p.time.month = unsigned(d.month());
                p.time.day = unsigned(d.day());
            }
            if (t.isValid()) {
                p.time.hour = unsigned(t.hour());
                p.time.minute = unsigned(t.minute());
                p.time.second = unsigned(t.second());
                // The server counts microseconds: 250 ms are sent as 250000.
                p.time.second_part = (unsigned long)(t.msec()) * 1000;
            }
            p.time.time_type = type == MYSQL_TYPE_DATE   ? MYSQL_TIMESTAMP_DATE
                               : type == MYSQL_TYPE_TIME ? MYSQL_TIMESTAMP_TIME
                                                         : MYSQL_TIMESTAMP_DATETIME;
            b.buffer_type = type;
            b.buffer = &p.time;
        };
        switch (value.typeId()) {
        case QMetaType::Bool:
            p.integer = value.toBool() ? 1 : 0;
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &p.integer;
            break;
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            p.integer = value.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &p.integer;
            break;
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            // Only the bits are kept in the signed member, and is_unsigned has them read back
            // correctly: 18446744073709551615 is held as -1 and still arrives as the large number.
            p.integer = (long long)value.toULongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.is_unsigned = 1;
            b.buffer = &p.integer;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            p.real = value.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &p.real;
            break;
        case QMetaType::QDate:
            setTime(MYSQL_TYPE_DATE, value.toDate(), QTime());
            break;
        case QMetaType::QTime:
            setTime(MYSQL_TYPE_TIME, QDate(), value.toTime());
            break;
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            // The clock time is sent as it stands, without a zone conversion: 14:30 is stored as
            // 14:30 whatever zone the value carries.
            setTime(MYSQL_TYPE_DATETIME, dt.date(), dt.time());
            break;
        }
        case QMetaType::QByteArray:
            // The bytes are held in the parameter's own buffer because the library reads them only
            // at execution, when the caller's value may be gone.
            p.bytes = value.toByteArray();
            p.length = (unsigned long)p.bytes.size();
            b.buffer_type = MYSQL_TYPE_BLOB;
            b.buffer = p.bytes.data();
            b.buffer_length = p.length;
            b.length = &p.length;
            break;
        default:
            // Any other type goes as UTF-8 text, and the server converts it to what the column or
            // expression needs.
            p.bytes = value.toString().toUtf8();
            p.length = (unsigned long)p.bytes.size();
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = p.bytes.data();
            b.buffer_length = p.length;
            b.length = &p.length;
            break;
        }
    }

    void bind(const QString &name, const QVariant &value) override
    {
        // A name used several times in the SQL gets the value at each of its positions. When no
        // position is found, nothing is bound and no error is set.
        for (int i : m_parsed.indexesOf(name))
            bind(i, value);
    }

    bool exec() override
    {
        // Leaves m_error as bind() set it, which is why this check comes before the error is
        // cleared.
        if (m_bindFailed)
            return false;
        // The hook has to finish before the write is sent, as a savepoint set later would not
        // cover it. If it fails, its own error is reported and the statement does not run.
        if (m_gate && !m_gate->pass()) {
            m_error = m_gate->failure;
            return false;
        }
        m_error = DbError{};
        m_hasRow = false;
        m_affected = 0;
        // At most two rounds: the second runs only after a loss that permits a repeat, and a
        // failure there is final.
        for (int attempt = 0;; ++attempt) {
            // Has to come first in each round, since it may replace m_stmt and everything below
            // uses that handle.
            if (!onCurrentSession())
                return false;
            mysql_stmt_free_result(m_stmt);
            // Taken before the execute, because after a loss the question is whether a transaction
            // was open when the command started.
            const bool wasInTransaction = inTransactionOn(m_session->mysql);
            // Bound in every round: a handle prepared anew on another session knows nothing of the
            // earlier bindings.
            if (!m_params.empty() && mysql_stmt_bind_param(m_stmt, m_paramBinds.data())) {
                m_error = stmtError(m_stmt);
                return false;
            }
            if (!mysql_stmt_execute(m_stmt)) {
                // the metadata may change after execution (e.g. a changed table): read it again
                readMetadata();
                // buffer the rows so that other statements can run while this one is read
                if (m_columns.isEmpty() || !mysql_stmt_store_result(m_stmt))
                    break;
            }
            // Reached when the execute failed and also when the rows could not be stored.
            m_error = stmtError(m_stmt);
            // Outside a transaction, an UPDATE that fails with 2006 is run again, since it never
            // left; with 2013 it is not, since it may have taken effect. A pure read is repeated
            // in both cases. Inside a transaction nothing is repeated.
            const bool notSent = m_error.code == 2006; // CR_SERVER_GONE_ERROR: the command never left
            m_session->note(m_error, wasInTransaction);
            // A session that had gone while the program waited: the statement runs on the new one.
            // A write lost in the middle may have run, and a statement of a transaction belongs to it.
            if (!m_session->lost || !(notSent || m_readsOnly) || wasInTransaction || attempt > 0)
                return false;
            // The next round starts clean: onCurrentSession() reconnects and prepares the
            // statement there.
            m_error = DbError{};
        }
        if (!m_columns.isEmpty()) {
            // Bound after the execute, because readMetadata() has just rebuilt the buffers and
            // bindings made earlier would point to released memory.
            if (!m_resultBinds.empty() && mysql_stmt_bind_result(m_stmt, m_resultBinds.data())) {
                m_error = stmtError(m_stmt);
                return false;
            }
            m_rowsReady = true;
        } else {
            // Counts rows found, as the connection asks for with CLIENT_FOUND_ROWS: an UPDATE that
            // finds one row and leaves its values unchanged still gives 1.
            m_affected = qint64(mysql_stmt_affected_rows(m_stmt));
            // 0 when the statement generated no auto-increment number. A statement with a result
            // set does not touch this member.
            m_lastInsertId = qint64(mysql_stmt_insert_id(m_stmt));
            m_rowsReady = false;
        }
        return true;
    }

    bool next() override
    {
        if (!m_rowsReady)
            return false;
        // MYSQL_DATA_TRUNCATED is neither of the two cases below and must not be treated as an
        // error: it is the normal answer for a row with a text longer than its bound buffer.
        const int rc = mysql_stmt_fetch(m_stmt);
        if (rc == MYSQL_NO_DATA) {
            m_hasRow = false;
            m_rowsReady = false;
            return false;
        }
        if (rc == 1) {
            m_error = stmtError(m_stmt);
            m_hasRow = false;
            m_rowsReady = false;
            return false;
        }
        // texts and blobs longer than their bound buffer: fetch each at its full length
        for (int i = 0; i < int(m_results.size()); ++i) {
            ResultBuffer &r = m_results[i];
            // A text of exactly 256 bytes is complete in shortText; from 257 on it is fetched
            // again. The readers choose the buffer by the same comparison, so the two must change
            // together.
            if (r.kind != ResultBuffer::Kind::Bytes || r.isNull || r.length <= kShortText)
                continue;
            r.bytes.resize(qsizetype(r.length));
            if (r.length > 0) {
                MYSQL_BIND b;
                std::memset(&b, 0, sizeof b);
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = r.bytes.data();
                b.buffer_length = r.length;
                unsigned long got = 0;
                b.length = &got;
                // Reads from the row just fetched, starting at offset 0, so it has to happen
                // before the next fetch moves on.
                if (mysql_stmt_fetch_column(m_stmt, &b, unsigned(i), 0)) {
                    m_error = stmtError(m_stmt);
                    return false;
                }
            }
        }
        // Set once all long columns are complete, since the value readers trust the buffers as
        // soon as it is true.
        m_hasRow = true;
        return true;
    }

    int columnCount() const override { return int(m_columns.size()); }
    ColumnInfo column(int index) const override
    {
        return index >= 0 && index < m_columns.size() ? m_columns[index] : ColumnInfo{};
    }

    // The value of the current row's column, or nullptr for NULL, no row or no such column.
    const ResultBuffer *result(int index) const
    {
        // The pointer leads into the row buffers, whose content the next fetch overwrites; use it
        // before moving on.
        if (!m_hasRow || index < 0 || index >= int(m_results.size()) || m_results[index].isNull)
            return nullptr;
        return &m_results[index];
    }

    QVariant value(int index) const override
    {
        const ResultBuffer *found = result(index);
        if (!found)
            return QVariant();
        const ResultBuffer &r = *found;
        const FieldType type = m_columns[index].type;
        switch (r.kind) {
        case ResultBuffer::Kind::Integer:
            // The member holds the bits of an unsigned number and may look negative, so it is
            // turned back to unsigned before any conversion.
            if (m_unsigned[index])
                return convertToFieldType(QVariant(qulonglong(r.integer)), type);
            // The usual integer columns go straight to the value convertToFieldType would make:
            // this runs once per value on every open.
            switch (type) {
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::AutoInc:
                // An AutoInc column can be a BIGINT: 5 comes back as int, 3000000000 does not fit
                // and comes back as qlonglong instead of being cut.
                if (r.integer >= std::numeric_limits<int>::min() &&
                    r.integer <= std::numeric_limits<int>::max())
                    return int(r.integer);
                return qlonglong(r.integer);
            case FieldType::LargeInt:
                return qlonglong(r.integer);
            default:
                return convertToFieldType(QVariant(qlonglong(r.integer)), type);
            }
        case ResultBuffer::Kind::Real:
            return r.real;
        case ResultBuffer::Kind::Time: {
            const MYSQL_TIME &t = r.time;
            const auto timeOfDay = [&t] {
                return QTime(int(t.hour), int(t.minute), int(t.second), int(t.second_part / 1000));
            };
            // Has to precede the zero date check: a TIME column has no date parts and would
            // otherwise be read as NULL.
            if (type == FieldType::Time)
                return timeOfDay();
            if (t.year == 0 && t.month == 0 && t.day == 0)
                return QVariant(); // zero date of old data: no date
            const QDate d = dateOf(t);
            if (type == FieldType::Date)
                return d;
            return zoneFreeDateTime(d, timeOfDay());
        }
        case ResultBuffer::Kind::Bytes: {
            // The same limit as in next() decides where the bytes are: up to 256 in the bound
            // buffer, longer ones in the buffer of their own.
            const bool isShort = r.length <= kShortText;
            const char *p = isShort ? r.shortText.constData() : r.bytes.constData();
            const qsizetype n = qsizetype(r.length);
            // A short blob is copied out because the bound buffer is reused for the next row. A
            // long one shares its QByteArray, which detaches when next() writes to it, so values
            // already handed out keep their content.
            if (type == FieldType::Blob)
                return isShort ? QByteArray(p, n) : r.bytes;
            if (type == FieldType::String || type == FieldType::WideMemo)
                return textValue(p, n);
            // Decimals arrive as plain digits, sign and point, for which Latin-1 is enough and
            // cheaper than decoding UTF-8.
            if (type == FieldType::Float)
                return convertToFieldType(QString::fromLatin1(p, n), type);
            return convertToFieldType(QString::fromUtf8(p, n), type);
        }
        }
        return QVariant();
    }

    QString text(int index) const override
    {
        const ResultBuffer *found = result(index);
        if (!found)
            return QString();
        const ResultBuffer &r = *found;
        const FieldType type = m_columns[index].type;
        // Text columns are decoded straight from the row buffer without a QVariant in between; the
        // other types take the way through value(). NULL gives a null QString.
        if (r.kind == ResultBuffer::Kind::Bytes &&
            (type == FieldType::String || type == FieldType::WideMemo)) {
            const char *p = r.length <= kShortText ? r.shortText.constData() : r.bytes.constData();
            return sharedTextFromUtf8(p, qsizetype(r.length));
        }
        return value(index).toString();
    }

    // text() already reads a text column's bytes without asking more.
    QString storedText(int index) const override { return text(index); }

    // No shortcut here: value() makes the integer from the row buffer.
    bool integer(int, qint64 &) const override { return false; }

    // Appends exactly count values, with an invalid QVariant for NULL, for an unknown column and
    // when there is no row, so positions in the row keep matching the columns asked for. The
    // shortcuts must give the same values as value().
    void appendValues(QVariantList &row, const int *columns, int count) const override
    {
        // The common kinds constructed in the row, as value() makes them.
        for (int i = 0; i < count; ++i) {
            const int c = columns[i];
            if (!m_hasRow || c < 0 || c >= int(m_results.size())) {
                row.emplaceBack();
                continue;
            }
            const ResultBuffer &r = m_results[c];
            if (r.isNull) {
                row.emplaceBack();
                continue;
            }
            const FieldType type = m_columns[c].type;
            // In each case "continue" means the value is already in the row, while "break" leaves
            // it to the value() call at the end. A shortcut that appended and then broke out would
            // add the column twice.
            switch (r.kind) {
            case ResultBuffer::Kind::Integer:
                if (!m_unsigned[c] &&
                    (type == FieldType::SmallInt || type == FieldType::Integer ||
                     type == FieldType::AutoInc) &&
                    r.integer >= std::numeric_limits<int>::min() &&
                    r.integer <= std::numeric_limits<int>::max()) {
                    row.emplaceBack(int(r.integer));
                    continue;
                }
                break;
            case ResultBuffer::Kind::Real:
                row.emplaceBack(r.real);
                continue;
            case ResultBuffer::Kind::Time:
                // A zero date skips the shortcut, and value() then returns NULL for it.
                if (type == FieldType::Date && (r.time.year || r.time.month || r.time.day)) {
                    row.emplaceBack(dateOf(r.time));
                    continue;
                }
                break;
            case ResultBuffer::Kind::Bytes:
                if (type == FieldType::String || type == FieldType::WideMemo) {
                    const char *p = r.length <= kShortText ? r.shortText.constData() : r.bytes.constData();
                    // The empty string is placed first so that the variant holds a QString to
                    // assign through. The reference is good only until the next append, which may
                    // move the list's storage.
                    QVariant &v = row.emplaceBack(QString());
                    *static_cast<QString *>(v.data()) = textFromUtf8(p, qsizetype(r.length));
                    continue;
                }
                break;
            }
            row.emplaceBack(value(c));
        }
    }

    qint64 affectedRows() const override { return m_affected; }
    qint64 lastInsertId() const override { return m_lastInsertId; }
    void reset() override
    {
        mysql_stmt_free_result(m_stmt);
        // Results are always stored on the client, so freeing them is enough to run again;
        // the server is asked to reset (a round trip per post) only after a failure.
        if (!m_error.isEmpty() || m_bindFailed)
            mysql_stmt_reset(m_stmt);
        // Elements are overwritten in place, so their addresses stay; the wiped bindings need
        // their is_null pointer again. Large texts and blobs of the last run are released here as
        // well.
        for (size_t i = 0; i < m_params.size(); ++i) {
            m_params[i] = ParamBuffer{};
            std::memset(&m_paramBinds[i], 0, sizeof(MYSQL_BIND));
            m_paramBinds[i].buffer_type = MYSQL_TYPE_NULL;
            m_paramBinds[i].is_null = &m_params[i].isNull;
        }
        m_hasRow = m_rowsReady = false;
        // Cleared after the check above has used it together with the error. Until then a bad
        // index keeps blocking exec(), even if the right parameters are bound later.
        m_bindFailed = false;
        m_error = DbError{};
    }
    const DbError &error() const override { return m_error; }

private:
    // Connects again after a loss, and prepares the statement anew on a session that is not the
    // one it was prepared on.
    bool onCurrentSession()
    {
        if (!m_session->usable(m_error)) {
            // A closed session is refused without an error text, so one is supplied here; a loss
            // or a failed reconnect has already set its own.
            if (m_error.isEmpty()) {
                m_error.driver = DriverKind::MariaDB;
                m_error.code = -1;
                m_error.message = QStringLiteral("Die Datenbankverbindung ist nicht geöffnet.");
            }
            return false;
        }
        // Equal numbers mean the handle belongs to the live connection. After a reconnect or a
        // reopen they differ, and the statement is prepared again below.
        if (m_generation == m_session->generation)
            return true;
        MYSQL_STMT *fresh = mysql_stmt_init(m_session->mysql);
        if (!fresh) {
            m_error = connError(m_session->mysql);
            return false;
        }
        // The parsed text is the one prepared the first time, so the parameter positions and the
        // values already bound still match.
        const QByteArray text = m_parsed.sql.toUtf8();
        if (mysql_stmt_prepare(fresh, text.constData(), (unsigned long)text.size())) {
            m_error = stmtError(fresh);
            // The old handle and its generation stay in place on failure, so the next exec() finds
            // the mismatch and tries to prepare again.
            mysql_stmt_close(fresh);
            m_session->note(m_error, false);
            return false;
        }
        // the old handle went with its session: only its memory is left to free
        mysql_stmt_close(m_stmt);
        m_stmt = fresh;
        m_generation = m_session->generation;
        // The new handle has result columns of its own, and the table may have changed since the
        // first prepare.
        readMetadata();
        return true;
    }

    void readMetadata()
    {
        // Null means the statement returns no rows. The lists are then left empty, and exec()
        // takes an empty column list as the sign to read affected rows instead.
        MYSQL_RES *meta = mysql_stmt_result_metadata(m_stmt);
        m_columns.clear();
        m_results.clear();
        m_resultBinds.clear();
        m_unsigned.clear();
        if (!meta)
            return;
        const unsigned n = mysql_num_fields(meta);
        MYSQL_FIELD *fields = mysql_fetch_fields(meta);
        // Both vectors get their final size before the loop takes pointers into them; growing them
        // step by step would move the elements and leave the bindings dangling.
        m_results.resize(n);
        m_resultBinds.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            const MYSQL_FIELD &f = fields[i];
            ColumnInfo c;
            c.name = QString::fromUtf8(f.name);
            int size = 0;
            c.type = fieldTypeOf(f, &size);
            c.size = size;
            c.nullable = !(f.flags & NOT_NULL_FLAG);
            c.primaryKey = f.flags & PRI_KEY_FLAG;
            c.autoIncrement = f.flags & AUTO_INCREMENT_FLAG;
            // The real table behind the column, not the alias used in the SQL.
            c.table = QString::fromUtf8(f.org_table);
            m_columns.append(c);
            m_unsigned.append(f.flags & UNSIGNED_FLAG);

            ResultBuffer &r = m_results[i];
            MYSQL_BIND &b = m_resultBinds[i];
            std::memset(&b, 0, sizeof b);
            b.is_null = &r.isNull;
            b.error = &r.error;
            b.length = &r.length;
            switch (f.type) {
            case MYSQL_TYPE_TINY:
            case MYSQL_TYPE_SHORT:
            case MYSQL_TYPE_LONG:
            case MYSQL_TYPE_INT24:
            case MYSQL_TYPE_LONGLONG:
            case MYSQL_TYPE_YEAR:
                // All integer widths are fetched as 64 bits, with the client library widening
                // them, so one member and one case in value() serve them all.
                r.kind = ResultBuffer::Kind::Integer;
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &r.integer;
                b.is_unsigned = (f.flags & UNSIGNED_FLAG) ? 1 : 0;
                break;
            case MYSQL_TYPE_FLOAT:
            case MYSQL_TYPE_DOUBLE:
                r.kind = ResultBuffer::Kind::Real;
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &r.real;
                break;
            case MYSQL_TYPE_DATE:
            case MYSQL_TYPE_NEWDATE:
            case MYSQL_TYPE_TIME:
            case MYSQL_TYPE_DATETIME:
            case MYSQL_TYPE_TIMESTAMP:
                r.kind = ResultBuffer::Kind::Time;
                // NEWDATE is a type the server uses internally; the value is fetched as an
                // ordinary DATE.
                b.buffer_type = f.type == MYSQL_TYPE_NEWDATE ? MYSQL_TYPE_DATE : f.type;
                b.buffer = &r.time;
                break;
            default:
                // Texts, blobs and decimals arrive as raw bytes. The 256 bytes are allocated once
                // per column here, so short values need no extra fetch per row.
                r.kind = ResultBuffer::Kind::Bytes;
                r.shortText.resize(qsizetype(kShortText));
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = r.shortText.data();
                b.buffer_length = kShortText;
                break;
            }
        }
        // Names and tables have been copied into QStrings by now, so the library's field array can
        // go.
        mysql_free_result(meta);
    }

    MYSQL_STMT *m_stmt;
    ParsedSql m_parsed;
    WriteGate *m_gate; // only for statements that may write
    bool m_readsOnly;  // a SELECT: running it again after a loss changes nothing
    // Shared ownership keeps the session object alive for a statement that outlives its driver;
    // such a statement finds no connection in it and reports that it is not open.
    std::shared_ptr<Session> m_session;
    quint64 m_generation; // of the session the statement was prepared on
    std::vector<ParamBuffer> m_params;
    std::vector<MYSQL_BIND> m_paramBinds;
    std::vector<ResultBuffer> m_results;
    std::vector<MYSQL_BIND> m_resultBinds;
    QList<ColumnInfo> m_columns;
    QList<bool> m_unsigned;
    DbError m_error;
    // True while a row is in the buffers. m_rowsReady below means that stored rows may still
    // follow, so both are false before the first exec() and after the end.
    bool m_hasRow = false;
    bool m_rowsReady = false;
    bool m_bindFailed = false;
    qint64 m_affected = 0;
    qint64 m_lastInsertId = 0;
};

// Owns the connection through the session it shares with its statements, and supplies the
// reconnect both use after a loss. Transaction calls respect the loss state: after a loss inside a
// transaction only rollback() or close() frees the session for new work.
class MariaDbDriver final : public Driver
{
public:
    MariaDbDriver() : m_session(std::make_shared<Session>()) {}
    ~MariaDbDriver() override { close(); }

    bool open(const ConnectionParams &params) override
    {
        close();
        clearError();
        MYSQL *m = nullptr;
        if (!connect(params, m, m_error))
            return false;
        // Kept only after a successful connect, so that a reconnect uses settings that have
        // worked.
        m_params = params;
        m_session->mysql = m;
        // Statements prepared before a close and reopen see a new number and prepare themselves
        // again.
        ++m_session->generation;
        // The hook captures this driver. close(), which the destructor also calls, removes it, so
        // a statement that lives longer cannot call into a driver that is gone.
        m_session->reconnect = [this](DbError &e) { return reconnect(e); };
        return true;
    }

    void close() override
    {
        m_session->reconnect = nullptr;
        // The loss ends with the connection; without this, a reopened driver would still count as
        // lost.
        m_session->lost = m_session->lostInTransaction = false;
        if (m_session->mysql) {
            mysql_close(m_session->mysql);
            m_session->mysql = nullptr;
        }
    }

    // Stays true after a loss, because the old handle is kept until the next access replaces it.
    bool isOpen() const override { return m_session->mysql != nullptr; }

    std::unique_ptr<Statement> prepare(const QString &sql) override
    {
        clearError();
        if (!usable())
            return nullptr;
        // Parsed once for both rounds, and moved into the statement only on the return that
        // succeeds, so a repeat still has it.
        ParsedSql parsed = parseSqlParameters(sql);
        const QByteArray text = parsed.sql.toUtf8();
        // the server itself refuses a second statement (no multi-statement flag); compound
        // bodies such as triggers keep their semicolons
        for (int attempt = 0;; ++attempt) {
            MYSQL_STMT *st = mysql_stmt_init(m_session->mysql);
            if (!st) {
                m_error = connError(m_session->mysql);
                return nullptr;
            }
            const bool wasInTransaction = inTransactionOn(m_session->mysql);
            if (!mysql_stmt_prepare(st, text.constData(), (unsigned long)text.size()))
                return std::make_unique<MariaDbStatement>(st, std::move(parsed), &m_writeGate, m_session);
            m_error = stmtError(st);
            mysql_stmt_close(st);
            // Sets the lost flag that the check below reads. If the loss took a transaction along,
            // usable() refuses, so the retry happens only outside one.
            m_session->note(m_error, wasInTransaction);
            // preparing changes nothing: on a session that had gone, it is tried once on a new one
            if (!m_session->lost || attempt > 0 || !usable())
                return nullptr;
        }
    }

    bool begin() override { return run("START TRANSACTION"); }
    bool commit() override
    {
        // Fails without asking the server, since the changes went with the old session; a COMMIT
        // on a new one would report success for nothing. The flag stays set until the owner rolls
        // back.
        if (m_session->lost && m_session->lostInTransaction) {
            setError(2013, m_session->lostInTransactionText());
            return false;
        }
        return run("COMMIT");
    }
    bool rollback() override
    {
        // Succeeds without a connection. Only the transaction mark is cleared: the session still
        // counts as lost, so the next statement reconnects.
        if (m_session->lost && m_session->lostInTransaction) {
            // the server dropped the transaction with its session
            m_session->lostInTransaction = false;
            clearError();
            return true;
        }
        return run("ROLLBACK");
    }
    bool inTransaction() const override
    {
        // After a loss the handle's flags no longer count. The owner keeps seeing its transaction
        // until it rolls back.
        if (m_session->lost)
            return m_session->lostInTransaction;
        return inTransactionOn(m_session->mysql);
    }

    // A failed query gives an empty list, the same as a database without tables.
    QStringList tables() override
    {
        QStringList out;
        auto st =
            prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                   "DATABASE() ORDER BY TABLE_NAME"));
        if (st && st->exec()) {
            while (st->next())
                out << st->value(0).toString();
        }
        return out;
    }

    QList<ColumnInfo> columns(const QString &table) override
    {
        QList<ColumnInfo> out;
        auto st = prepare(QStringLiteral(
            "SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY, EXTRA FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
        if (!st)
            return out;
        st->bind(0, table);
        if (!st->exec())
            return out;
        while (st->next()) {
            ColumnInfo c;
            c.name = st->value(0).toString();
            const QString type = st->value(1).toString();
            int size = 0;
            // Keeps the declared type in line with fieldTypeOf(), where a TINYINT of length 1 is
            // Boolean too.
            c.type = type.compare(u"tinyint(1)", Qt::CaseInsensitive) == 0
                         ? FieldType::Boolean
                         : fieldTypeFromDeclared(type, &size);
            c.size = size;
            c.nullable = st->value(2).toString() == u"YES";
            // In a key of several columns each of them is marked PRI, so more than one column can
            // carry the flag.
            c.primaryKey = st->value(3).toString() == u"PRI";
            c.autoIncrement = st->value(4).toString().contains(u"auto_increment", Qt::CaseInsensitive);
            // Overrides the declared integer type, as fieldTypeOf() does for result columns.
            if (c.autoIncrement)
                c.type = FieldType::AutoInc;
            c.table = table;
            out << c;
        }
        return out;
    }

    // Another workstation's change shows only through a round trip of its own.
    qint64 dataVersion() override { return -1; }
    bool hasWriteGate() const override { return true; }

protected:
    DriverKind kind() const override { return DriverKind::MariaDB; }

private:
    // Builds a complete session without touching the current one: out is set only after the last
    // step has succeeded. A failure closes the new handle and leaves the caller's state as it was.
    static bool connect(const ConnectionParams &params, MYSQL *&out, DbError &error)
    {
        const auto fail = [&](int code, const QString &message) {
            error = DbError{};
            error.driver = DriverKind::MariaDB;
            error.code = code;
            error.message = message;
            return false;
        };
        MYSQL *m = mysql_init(nullptr);
        if (!m)
            return fail(-1, QStringLiteral("Die Datenbankbibliothek konnte nicht angelegt werden."));
        mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // The library reads this option through a pointer to unsigned int, so the type must stay;
        // the value is in seconds.
        unsigned int timeout =
            params.options.value(QStringLiteral("connectTimeout"), ConnectTimeoutSeconds).toUInt();
        mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        // The byte arrays are named so that they outlive the connect call, which receives plain
        // pointers into them.
        const QByteArray host = params.server.toUtf8();
        const QByteArray user = params.user.toUtf8();
        const QByteArray password = params.password.toUtf8();
        const QByteArray database = params.database.toUtf8();
        const QByteArray socket = params.socket.toUtf8();
        const bool useSocket = !params.socket.isEmpty();
        const MariaDbTransport transport = mariaDbTransport(params);
        // A refusal ends the attempt before anything is sent, and its text becomes the error
        // message.
        if (!transport.refusal.isEmpty()) {
            mysql_close(m);
            return fail(-1, transport.refusal);
        }
        // Like the other options, the transport must be set before mysql_real_connect(), which
        // uses them to build the connection.
        applyMariaDbTransport(m, transport);
        if (!useSocket) {
            // "localhost" with a port means that port, not the machine's default socket
            unsigned int protocol = MYSQL_PROTOCOL_TCP;
            mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
        }
        const auto refused = [&] {
            // The error is copied before the close, which frees the handle it is read from.
            error = connError(m);
            mysql_close(m);
            return false;
        };
        if (!mysql_real_connect(
                m, useSocket ? "localhost" : (host.isEmpty() ? "127.0.0.1" : host.constData()),
                user.constData(), password.constData(), database.isEmpty() ? nullptr : database.constData(),
                useSocket ? 0 : unsigned(params.port), useSocket ? socket.constData() : nullptr,
                CLIENT_FOUND_ROWS))
            return refused();
        // A backslash in a literal is a plain character, as in the other database kinds. Index
        // intersection stays off: for "Kurs_ID IS NULL AND Fachlehrer_ID = ?" it walks every grade
        // row without a course beside the teacher's few (ten times the time of the teacher's index).
        if (mysql_query(m, "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                           "'NO_BACKSLASH_ESCAPES'), optimizer_switch = 'index_merge_intersection=off'"))
            return refused();
        // every transaction of the session, also the implicit one of a single statement
        if (params.readOnly && mysql_query(m, "SET SESSION TRANSACTION READ ONLY"))
            return refused();
        // SQL from outside the program: the server ends a statement that runs too long
        if (const qint64 limitMs = params.options.value(QStringLiteral("statementTimeoutMs")).toLongLong();
            limitMs > 0) {
            // The server variable counts seconds and accepts fractions: 1500 ms become 1.5.
            const QByteArray set =
                "SET SESSION max_statement_time = " + QByteArray::number(double(limitMs) / 1000.0);
            if (mysql_query(m, set.constData()))
                return refused();
        }
        out = m;
        return true;
    }

    // A new session in place of the lost one, set up as open set up the first.
    bool reconnect(DbError &e)
    {
        // The new session is opened beside the old one. If that fails, the old handle and the lost
        // flag stay, so the next access tries again.
        MYSQL *fresh = nullptr;
        if (!connect(m_params, fresh, e)) {
            e.code = 2006; // CR_SERVER_GONE_ERROR: still without a session, whatever refused the new one
            e.message =
                QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen und lässt sich "
                               "nicht wiederherstellen (%1). Bitte prüfen Sie, ob der Datenbankserver "
                               "läuft, und versuchen Sie es dann erneut.")
                    .arg(e.message);
            return false;
        }
        // closing the old handle detaches the statements prepared on it
        mysql_close(m_session->mysql);
        m_session->mysql = fresh;
        // The new number is what makes the statements of the old session prepare themselves again.
        ++m_session->generation;
        m_session->lost = m_session->lostInTransaction = false;
        return true;
    }

    bool usable()
    {
        // May reconnect as a side effect, so callers must read m_session->mysql after this call
        // and not before.
        if (m_session->usable(m_error))
            return true;
        if (m_error.isEmpty())
            setError(-1, QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
        return false;
    }

    // Sends a command without parameters or result, such as the transaction commands, and may
    // repeat it once on a new session.
    bool run(const char *sql)
    {
        clearError();
        for (int attempt = 0;; ++attempt) {
            if (!usable())
                return false;
            const bool wasInTransaction = inTransactionOn(m_session->mysql);
            if (!mysql_query(m_session->mysql, sql))
                return true;
            m_error = connError(m_session->mysql);
            const bool notSent = m_error.code == 2006;
            m_session->note(m_error, wasInTransaction);
            // START TRANSACTION that finds the session gone (2006) is repeated on the new one. A
            // COMMIT in an open transaction is not: on a new session it would succeed without
            // having saved anything.
            if (!notSent || wasInTransaction || attempt > 0)
                return false;
            m_error = DbError{};
        }
    }

    std::shared_ptr<Session> m_session;
    ConnectionParams m_params; // for a new session after a loss
};

} // namespace

// The driver comes back unopened; until open() succeeds, prepare() returns null with an error set.
std::unique_ptr<Driver> createMariaDbDriver()
{
    return std::make_unique<MariaDbDriver>();
}

} // namespace db
