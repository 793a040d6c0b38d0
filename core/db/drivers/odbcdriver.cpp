// ODBC through unixODBC: Access files through mdbtools' driver (read only) and SQL Server
// through FreeTDS. Texts travel as UTF-8 through the narrow API.

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "core/db/drivers/driver.h"
#include "core/db/drivers/sqlparams.h"
#include "core/db/drivers/typemap.h"

namespace db {

namespace {

// Both drivers are named by library file, so unixODBC needs no entry for them in odbcinst.ini.
const QString AccessDriver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so");
const QString SqlServerDriver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");

// A success with info still delivers its result, for example a piece of a long value. SQL_NO_DATA
// does not count as success here, so callers for whom it is no error test for it first.
bool ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Reads the diagnostic records of a handle, numbered from 1, until there are no more. The first
// one gives the SQLSTATE and the native code, the messages are joined. Call it right after the
// failure: the next ODBC call on the same handle discards the records, and freeing the handle
// loses them.
DbError diag(SQLSMALLINT handleType, SQLHANDLE handle)
{
    DbError e;
    e.driver = DriverKind::ODBC;
    QStringList messages;
    for (SQLSMALLINT i = 1;; ++i) {
        // Five characters of SQLSTATE and the terminating zero.
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[1024] = {0};
        SQLSMALLINT len = 0;
        if (!ok(SQLGetDiagRec(handleType, handle, i, state, &native, text, sizeof text, &len)))
            break;
        if (i == 1) {
            e.sqlState = QString::fromLatin1(reinterpret_cast<const char *>(state));
            e.code = int(native);
        }
        messages << QString::fromUtf8(reinterpret_cast<const char *>(text));
    }
    e.message = messages.isEmpty() ? QStringLiteral("Unbekannter ODBC-Fehler.") : messages.join(u' ');
    return e;
}

// A value inside a connection string: braces protect ";" and "=".
QString connectValue(const QString &v)
{
    // A closing brace inside the value is doubled, or it would end the value early: a}b becomes
    // {a}}b}.
    return u'{' + QString(v).replace(u'}', QStringLiteral("}}")) + u'}';
}

// Maps ODBC type codes, the date and time codes of ODBC 2 as well as those of ODBC 3. The result
// also decides how readColumn() fetches the value: NUMERIC and DECIMAL travel as double, and a
// code not listed here is read as text.
FieldType fieldTypeOfSql(SQLSMALLINT type, SQLULEN size)
{
    switch (type) {
    case SQL_BIT:
        return FieldType::Boolean;
    case SQL_TINYINT:
    case SQL_SMALLINT:
        return FieldType::SmallInt;
    case SQL_INTEGER:
        return FieldType::Integer;
    case SQL_BIGINT:
        return FieldType::LargeInt;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return FieldType::Float;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return FieldType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        // A length of 0 (not known or unlimited) or from 8000 up makes the column a memo: a size
        // of 50 gives String, 8000 gives WideMemo.
        return size > 0 && size < 8000 ? FieldType::String : FieldType::WideMemo;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return FieldType::WideMemo;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

// One parameter value together with the storage ODBC reads it from. The buffer pointer leads into
// the same object, so a filled OdbcParam must not be copied or moved before the statement has run.
// A fresh one stands for NULL, and that is what an unbound parameter sends.
struct OdbcParam
{
    QByteArray bytes;
    long long integer = 0;
    double real = 0;
    DATE_STRUCT date{};
    TIME_STRUCT time{};
    TIMESTAMP_STRUCT stamp{};
    // Length of the value in bytes, or SQL_NULL_DATA. ODBC gets its address and reads it at
    // execution, not at binding.
    SQLLEN indicator = SQL_NULL_DATA;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLPOINTER buffer = nullptr;
    SQLLEN bufferLength = 0;
    // Kept at 1 or more even for NULL and empty values, since a driver may reject a size of zero
    // for a variable-length type.
    SQLULEN columnSize = 1;
};

// A prepared statement on the driver's connection. bind() stores values in m_params, exec() hands
// their addresses to ODBC and runs the statement, and next() copies a whole row into m_row.
// value() reads from that copy, so columns can be asked for in any order and more than once, which
// SQLGetData itself does not promise.
class OdbcStatement final : public Statement
{
public:
    // Takes over the statement handle. The parameter list gets its final size here; growing it
    // later would move the values away from the addresses given to ODBC.
    OdbcStatement(SQLHSTMT st, ParsedSql parsed, int paramCount)
        : m_stmt(st), m_parsed(std::move(parsed)), m_params(size_t(paramCount))
    {
    }
    ~OdbcStatement() override { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }

    int parameterCount() const override { return int(m_params.size()); }

    // Indexes count from 0, the number in the message from 1. An index out of range is remembered
    // in m_bindFailed and blocks exec() until reset(), so that the statement does not run with a
    // value missing.
    void bind(int index, const QVariant &value) override
    {
        if (index < 0 || index >= int(m_params.size())) {
            m_bindFailed = true;
            m_error.driver = DriverKind::ODBC;
            m_error.code = -1;
            m_error.message = QStringLiteral("Parameter %1 gibt es in der Anweisung nicht.").arg(index + 1);
            return;
        }
        OdbcParam &p = m_params[size_t(index)];
        // Start from a clean slot, so that nothing of an earlier value of another type stays
        // behind.
        p = OdbcParam{};
        if (value.isNull() || !value.isValid()) {
            p.indicator = SQL_NULL_DATA;
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            p.integer = value.toLongLong();
            p.cType = SQL_C_SBIGINT;
            p.sqlType = SQL_BIGINT;
            p.buffer = &p.integer;
            p.indicator = 0;
            // The largest signed 64-bit number, 9223372036854775807, has 19 digits.
            p.columnSize = 19;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            p.real = value.toDouble();
            p.cType = SQL_C_DOUBLE;
            p.sqlType = SQL_DOUBLE;
            p.buffer = &p.real;
            p.indicator = 0;
            p.columnSize = 15;
            break;
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            p.date = {SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
            p.cType = SQL_C_TYPE_DATE;
            p.sqlType = SQL_TYPE_DATE;
            p.buffer = &p.date;
            p.indicator = 0;
            // The length of a date written as yyyy-mm-dd; the time below has 8 for hh:mm:ss.
            p.columnSize = 10;
            break;
        }
        case QMetaType::QTime: {
            const QTime t = value.toTime();
            p.time = {SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second())};
            p.cType = SQL_C_TYPE_TIME;
            p.sqlType = SQL_TYPE_TIME;
            p.buffer = &p.time;
            p.indicator = 0;
            p.columnSize = 8;
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            // Sent to the whole second: the last field, the fraction, is 0, in keeping with a
            // column size of 19, the length of yyyy-mm-dd hh:mm:ss.
            p.stamp = {SQLSMALLINT(dt.date().year()),
                       SQLUSMALLINT(dt.date().month()),
                       SQLUSMALLINT(dt.date().day()),
                       SQLUSMALLINT(dt.time().hour()),
                       SQLUSMALLINT(dt.time().minute()),
                       SQLUSMALLINT(dt.time().second()),
                       0};
            p.cType = SQL_C_TYPE_TIMESTAMP;
            p.sqlType = SQL_TYPE_TIMESTAMP;
            p.buffer = &p.stamp;
            p.indicator = 0;
            p.columnSize = 19;
            break;
        }
        case QMetaType::QByteArray:
            p.bytes = value.toByteArray();
            p.cType = SQL_C_BINARY;
            p.sqlType = SQL_VARBINARY;
            // The non-const data() detaches the array from the variant's copy, so the pointer
            // leads to bytes that belong to this slot and live as long as it does.
            p.buffer = p.bytes.data();
            // The indicator carries the exact length, so zero bytes inside the data survive, and
            // an empty array with length 0 stays distinct from NULL.
            p.bufferLength = p.indicator = SQLLEN(p.bytes.size());
            p.columnSize = SQLULEN(qMax<qsizetype>(1, p.bytes.size()));
            break;
        default:
            // Strings and the types without a case of their own go as UTF-8 text. Lengths count
            // bytes, not characters: "für" has 4.
            p.bytes = value.toString().toUtf8();
            p.cType = SQL_C_CHAR;
            p.sqlType = SQL_VARCHAR;
            p.buffer = p.bytes.data();
            p.bufferLength = p.indicator = SQLLEN(p.bytes.size());
            p.columnSize = SQLULEN(qMax<qsizetype>(1, p.bytes.size()));
            break;
        }
    }

    void bind(const QString &name, const QVariant &value) override
    {
        // A name may stand at several places in the statement; each of them has its own slot and
        // gets the value. With no index for the name, nothing is bound and no error is set.
        for (int i : m_parsed.indexesOf(name))
            bind(i, value);
    }

    // Runs the statement with the values bound so far. It can be called again after new bind()
    // calls without preparing anew.
    bool exec() override
    {
        // Return before m_error is cleared, so that the message of the failed bind() stays
        // readable.
        if (m_bindFailed)
            return false;
        m_error = DbError{};
        // Closes the cursor of an earlier run, as executing with an open one is an error in ODBC.
        // The prepared statement itself stays.
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        m_hasRow = false;
        for (size_t i = 0; i < m_params.size(); ++i) {
            OdbcParam &p = m_params[i];
            // ODBC numbers parameters from 1. It keeps the addresses of the buffer and the
            // indicator and reads both in SQLExecute, so the slots must stay untouched until then.
            if (!ok(SQLBindParameter(m_stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType,
                                     p.columnSize, 0, p.buffer, p.bufferLength, &p.indicator))) {
                m_error = diag(SQL_HANDLE_STMT, m_stmt);
                return false;
            }
        }
        const SQLRETURN rc = SQLExecute(m_stmt);
        // ODBC 3 answers SQL_NO_DATA when an UPDATE or DELETE matched no row, which is a success
        // with 0 rows.
        if (!ok(rc) && rc != SQL_NO_DATA) {
            m_error = diag(SQL_HANDLE_STMT, m_stmt);
            return false;
        }
        // Must come before the row count: whether there are columns tells a query from a writing
        // statement. A query reports 0 affected rows, since SQLRowCount need not be meaningful for
        // it.
        describe();
        SQLLEN rows = 0;
        m_affected = m_columns.isEmpty() && ok(SQLRowCount(m_stmt, &rows)) ? qint64(rows) : 0;
        return true;
    }

    // Fetches the next row. False means the end of the rows or a failure; error() tells the two
    // apart.
    bool next() override
    {
        // Without a result set there is no cursor, and SQLFetch would report an error instead of
        // an end.
        if (m_columns.isEmpty())
            return false;
        const SQLRETURN rc = SQLFetch(m_stmt);
        if (rc == SQL_NO_DATA) {
            m_hasRow = false;
            return false;
        }
        if (!ok(rc)) {
            m_error = diag(SQL_HANDLE_STMT, m_stmt);
            m_hasRow = false;
            return false;
        }
        m_row.clear();
        // Read from left to right, because a driver need not allow SQLGetData to go back to an
        // earlier column.
        for (int i = 0; i < m_columns.size(); ++i)
            m_row.append(readColumn(i));
        m_hasRow = true;
        return true;
    }

    int columnCount() const override { return int(m_columns.size()); }
    ColumnInfo column(int index) const override
    {
        return index >= 0 && index < m_columns.size() ? m_columns[index] : ColumnInfo{};
    }
    QVariant value(int index) const override
    {
        // Before the first next() and after the last row there is no current row, and the answer
        // is an invalid QVariant.
        return m_hasRow && index >= 0 && index < m_row.size() ? m_row[index] : QVariant();
    }
    QString text(int index) const override { return value(index).toString(); }
    QString storedText(int index) const override { return text(index); }
    // ODBC hands every value over through value().
    bool integer(int, qint64 &) const override { return false; }
    qint64 affectedRows() const override { return m_affected; }
    // ODBC has no call for the last generated key, so the answer is 0 whatever ran before.
    qint64 lastInsertId() const override { return 0; }
    // Back to the state after preparing: cursor closed, parameters NULL, errors gone. This is also
    // the way out of a failed bind().
    void reset() override
    {
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        for (OdbcParam &p : m_params)
            p = OdbcParam{};
        m_hasRow = false;
        m_bindFailed = false;
        m_error = DbError{};
    }
    const DbError &error() const override { return m_error; }

private:
    // Rebuilds the column list after an execution. It ends up empty for a statement without a
    // result set, and exec() and next() rely on that.
    void describe()
    {
        m_columns.clear();
        m_sqlTypes.clear();
        SQLSMALLINT n = 0;
        if (!ok(SQLNumResultCols(m_stmt, &n)))
            return;
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(m_stmt, SQLUSMALLINT(i), name, sizeof name, &nameLen, &type, &size, &digits,
                           &nullable);
            ColumnInfo c;
            c.name = QString::fromUtf8(reinterpret_cast<const char *>(name));
            c.type = fieldTypeOfSql(type, size);
            // A length is handed on for String columns; memo, number and date columns report 0.
            c.size = c.type == FieldType::String ? int(size) : 0;
            // A driver that does not know whether NULL is allowed counts as allowing it.
            c.nullable = nullable != SQL_NO_NULLS;
            m_columns.append(c);
            m_sqlTypes.append(type);
        }
    }

    // Collects a value of any length. Each SQLGetData call continues where the last one stopped,
    // and the indicator tells how many bytes were left before that call. A text of 10000 bytes
    // arrives as 4095, 4095 and 1810: the indicator reads 10000, then 5905, then 1810, which fits
    // and ends the loop.
    QByteArray readBytes(SQLUSMALLINT col, SQLSMALLINT cType, bool *isNull)
    {
        QByteArray out;
        char buf[4096];
        *isNull = false;
        for (;;) {
            SQLLEN ind = 0;
            const SQLRETURN rc = SQLGetData(m_stmt, col, cType, buf, sizeof buf, &ind);
            // Reached when the value ended exactly at the end of the last piece: a text of 4095
            // bytes fills one piece, and the next call finds nothing more.
            if (rc == SQL_NO_DATA)
                break;
            if (!ok(rc))
                break;
            if (ind == SQL_NULL_DATA) {
                *isNull = true;
                return {};
            }
            // Text pieces end with a zero byte that takes one place in the buffer and must not get
            // into the value; binary pieces have none.
            const qsizetype terminator = cType == SQL_C_CHAR ? 1 : 0;
            if (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf) - terminator) {
                out.append(buf, qsizetype(sizeof buf) - terminator);
                continue;
            }
            out.append(buf, qsizetype(ind));
            break;
        }
        return out;
    }

    // Fetches one column of the current row in the C type that suits its field type and leaves the
    // conversion to the driver. NULL becomes an invalid QVariant.
    QVariant readColumn(int i)
    {
        const SQLUSMALLINT col = SQLUSMALLINT(i + 1);
        const FieldType type = m_columns[i].type;
        SQLLEN ind = 0;
        switch (type) {
        case FieldType::Boolean:
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::AutoInc: {
            long long v = 0;
            if (!ok(SQLGetData(m_stmt, col, SQL_C_SBIGINT, &v, 0, &ind)) || ind == SQL_NULL_DATA)
                return QVariant();
            return convertToFieldType(qlonglong(v), type);
        }
        case FieldType::Float: {
            double v = 0;
            if (!ok(SQLGetData(m_stmt, col, SQL_C_DOUBLE, &v, 0, &ind)) || ind == SQL_NULL_DATA)
                return QVariant();
            return v;
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            // Plain dates are fetched as a timestamp too, so one path serves both types; for a
            // Date column the time is then dropped.
            TIMESTAMP_STRUCT t{};
            if (!ok(SQLGetData(m_stmt, col, SQL_C_TYPE_TIMESTAMP, &t, 0, &ind)) || ind == SQL_NULL_DATA)
                return QVariant();
            const QDate d(t.year, t.month, t.day);
            if (type == FieldType::Date)
                return d;
            // ODBC counts the fraction in nanoseconds and QTime wants milliseconds: 123000000
            // becomes 123.
            return zoneFreeDateTime(d, QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)));
        }
        case FieldType::Time: {
            TIME_STRUCT t{};
            if (!ok(SQLGetData(m_stmt, col, SQL_C_TYPE_TIME, &t, 0, &ind)) || ind == SQL_NULL_DATA)
                return QVariant();
            return QTime(t.hour, t.minute, t.second);
        }
        case FieldType::Blob: {
            bool isNull = false;
            const QByteArray b = readBytes(col, SQL_C_BINARY, &isNull);
            return isNull ? QVariant() : QVariant(b);
        }
        default: {
            bool isNull = false;
            // Strings, memos and columns of unknown type arrive as UTF-8 text and are then
            // converted to the field type.
            const QByteArray b = readBytes(col, SQL_C_CHAR, &isNull);
            return isNull ? QVariant() : convertToFieldType(QString::fromUtf8(b), type);
        }
        }
    }

    // Owned by this object, but allocated on the driver's connection. Destroy the statement before
    // the driver closes, because SQLDisconnect drops the statements of a connection.
    SQLHSTMT m_stmt;
    ParsedSql m_parsed;
    std::vector<OdbcParam> m_params;
    QList<ColumnInfo> m_columns;
    QList<SQLSMALLINT> m_sqlTypes;
    QVariantList m_row;
    DbError m_error;
    bool m_hasRow = false;
    bool m_bindFailed = false;
    qint64 m_affected = 0;
};

// Holds one environment and one connection handle, created in that order and freed in reverse.
// m_connected is set after a successful connect, so close() can clean up after a failure at
// whatever step it happened.
class OdbcDriver final : public Driver
{
public:
    ~OdbcDriver() override { close(); }

    // Builds the connection string, allocates the handles and connects. On failure the handles are
    // freed again and m_error tells why.
    bool open(const ConnectionParams &params) override
    {
        close();
        clearError();
        const QString provider = params.options.value(QStringLiteral("providerName")).toString();
        const QString suffix = QFileInfo(params.database).suffix().toLower();
        // A provider name decides by itself. The file suffix counts when none is given, in upper
        // or lower case: then Kunden.MDB is opened as Access.
        const bool access = provider.compare(u"Access", Qt::CaseInsensitive) == 0 ||
                            (provider.isEmpty() && (suffix == u"mdb" || suffix == u"accdb"));
        // A driver given in the parameters replaces the library, while the layout of the
        // connection string still follows the choice between Access and SQL Server.
        QString driver = params.odbcDriver;
        if (driver.isEmpty())
            driver = access ? AccessDriver : SqlServerDriver;
        QString connect = QStringLiteral("DRIVER=") + connectValue(driver);
        if (access) {
            if (!QFileInfo::exists(params.database)) {
                setError(-1,
                         QStringLiteral("Die Datenbankdatei \"%1\" existiert nicht.").arg(params.database));
                return false;
            }
            // mdbtools takes the path as it stands (no braces)
            if (params.database.contains(u';')) {
                // Without braces a semicolon ends the value: of /data/a;b.mdb the driver would see
                // /data/a.
                setError(-1, QStringLiteral(
                                 "Der Pfad \"%1\" enthält ein Semikolon und kann nicht geöffnet werden.")
                                 .arg(params.database));
                return false;
            }
            connect += QStringLiteral(";DBQ=") + params.database;
            if (!params.password.isEmpty())
                connect += QStringLiteral(";PWD=") + connectValue(params.password);
        } else {
            connect += QStringLiteral(";SERVER=") + connectValue(params.server);
            // Without a positive port the keyword is left out, and the choice is the driver's.
            if (params.port > 0)
                connect += QStringLiteral(";PORT=%1").arg(params.port);
            // The client charset has to be UTF-8, because statements, parameters and results are
            // converted from and to UTF-8 in this class.
            connect += QStringLiteral(";DATABASE=") + connectValue(params.database) +
                       QStringLiteral(";UID=") + connectValue(params.user) + QStringLiteral(";PWD=") +
                       connectValue(params.password) + QStringLiteral(";ClientCharset=UTF-8;TDS_Version=7.4");
        }
        if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
            setError(-1, QStringLiteral("Die ODBC-Umgebung kann nicht angelegt werden."));
            return false;
        }
        // ODBC demands the version before a connection handle is allocated. Version 3 also settles
        // the date type codes and the SQL_NO_DATA answer that OdbcStatement expects.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
            // There is no connection handle yet, so the records hang on the environment. Read them
            // before close() frees it.
            m_error = diag(SQL_HANDLE_ENV, m_env);
            close();
            return false;
        }
        // The login timeout, in seconds, has to be set before connecting to have an effect on it.
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
        if (params.readOnly || access)
            SQLSetConnectAttr(m_dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY),
                              0);
        QByteArray text = connect.toUtf8();
        SQLCHAR out[1024];
        SQLSMALLINT outLen = 0;
        const SQLRETURN rc =
            SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR *>(text.data()),
                             SQLSMALLINT(text.size()), out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
        text.fill('\0'); // the password was in it
        if (!ok(rc)) {
            m_error = diag(SQL_HANDLE_DBC, m_dbc);
            // No native code and no SQLSTATE means diag() found nothing useful, so a message
            // naming the database takes its place.
            if (m_error.code == 0 && m_error.sqlState.isEmpty())
                m_error.message = QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden.")
                                      .arg(access ? params.database : params.server + u'/' + params.database);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            m_dbc = nullptr;
            close();
            return false;
        }
        m_connected = true;
        return true;
    }

    // Can be called at any time, also twice or after a failed open(). A connected handle must be
    // disconnected before it is freed, and the connection goes before its environment. m_error is
    // left alone, since open() sets it before calling this.
    void close() override
    {
        if (m_dbc) {
            if (m_connected)
                SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            m_dbc = nullptr;
        }
        if (m_env) {
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
            m_env = nullptr;
        }
        m_connected = false;
        m_inTransaction = false;
    }

    bool isOpen() const override { return m_connected; }

    // Turns the statement into a prepared handle. A null result means failure, with the reason in
    // m_error.
    std::unique_ptr<Statement> prepare(const QString &sql) override
    {
        clearError();
        if (!m_connected) {
            setError(-1, QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
            return nullptr;
        }
        ParsedSql parsed = parseSqlParameters(sql);
        if (parsed.moreThanOneStatement) {
            setError(-1, QStringLiteral("Es darf nur eine Anweisung auf einmal ausgeführt werden."));
            return nullptr;
        }
        SQLHSTMT st = nullptr;
        if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st))) {
            m_error = diag(SQL_HANDLE_DBC, m_dbc);
            return nullptr;
        }
        QByteArray text = parsed.sql.toUtf8();
        if (!ok(SQLPrepare(st, reinterpret_cast<SQLCHAR *>(text.data()), SQLINTEGER(text.size())))) {
            // The message has to be fetched before the handle is freed.
            m_error = diag(SQL_HANDLE_STMT, st);
            SQLFreeHandle(SQL_HANDLE_STMT, st);
            return nullptr;
        }
        const int count = int(parsed.names.size());
        // From here on the handle belongs to the statement object, which frees it.
        return std::make_unique<OdbcStatement>(st, std::move(parsed), count);
    }

    // ODBC has no call to begin a transaction: with autocommit off, the next statement opens one.
    // m_inTransaction follows begin(), commit() and rollback(), not a BEGIN sent as SQL text.
    bool begin() override
    {
        if (!setAutoCommit(false))
            return false;
        m_inTransaction = true;
        return true;
    }
    bool commit() override { return endTransaction(SQL_COMMIT); }
    bool rollback() override { return endTransaction(SQL_ROLLBACK); }
    bool inTransaction() const override { return m_inTransaction; }

    // Asks the driver's catalogue for tables and views. A failure gives an empty or shorter list
    // and sets no error.
    QStringList tables() override
    {
        QStringList out;
        SQLHSTMT st = nullptr;
        if (!m_connected || !ok(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st)))
            return out;
        SQLCHAR types[] = "TABLE,VIEW";
        if (ok(SQLTables(st, nullptr, 0, nullptr, 0, nullptr, 0, types, SQL_NTS))) {
            while (ok(SQLFetch(st))) {
                char name[256] = {0};
                SQLLEN ind = 0;
                // Column 3 of the SQLTables result is the table name; a missing or empty one is
                // skipped.
                if (ok(SQLGetData(st, 3, SQL_C_CHAR, name, sizeof name, &ind)) && ind > 0)
                    out << QString::fromUtf8(name);
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return out;
    }

    // Describes a table from the catalogue without running a query on it. The types go through the
    // same mapping as in describe(), so both give the same field type for the same code and size.
    // Key and auto-increment marks are not filled in.
    QList<ColumnInfo> columns(const QString &table) override
    {
        QList<ColumnInfo> out;
        SQLHSTMT st = nullptr;
        if (!m_connected || !ok(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st)))
            return out;
        QByteArray name = table.toUtf8();
        if (ok(SQLColumns(st, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR *>(name.data()),
                          SQLSMALLINT(name.size()), nullptr, 0))) {
            while (ok(SQLFetch(st))) {
                char column[256] = {0};
                SQLSMALLINT type = 0;
                SQLINTEGER size = 0;
                SQLSMALLINT nullable = 0;
                SQLLEN ind = 0;
                // By the ODBC standard, column 4 is the name, 5 the type code, 7 the size and 11
                // the nullability. They are read in rising order, as a driver need not allow going
                // back.
                SQLGetData(st, 4, SQL_C_CHAR, column, sizeof column, &ind);
                SQLGetData(st, 5, SQL_C_SSHORT, &type, 0, &ind);
                SQLGetData(st, 7, SQL_C_SLONG, &size, 0, &ind);
                SQLGetData(st, 11, SQL_C_SSHORT, &nullable, 0, &ind);
                ColumnInfo c;
                c.name = QString::fromUtf8(column);
                c.type = fieldTypeOfSql(type, SQLULEN(size));
                c.size = c.type == FieldType::String ? int(size) : 0;
                c.nullable = nullable != SQL_NO_NULLS;
                c.table = table;
                out << c;
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return out;
    }

    // The driver manager tells neither another session's change nor which statements write.
    qint64 dataVersion() override { return -1; }
    bool hasWriteGate() const override { return false; }

protected:
    DriverKind kind() const override { return DriverKind::ODBC; }

private:
    // Clears m_error at the start, so a caller that wants to keep an earlier error has to save it
    // first, as endTransaction() does.
    bool setAutoCommit(bool on)
    {
        clearError();
        if (!m_connected) {
            setError(-1, QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
            return false;
        }
        if (!ok(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
                                  0))) {
            m_error = diag(SQL_HANDLE_DBC, m_dbc);
            return false;
        }
        return true;
    }

    bool endTransaction(SQLSMALLINT how)
    {
        clearError();
        if (!m_connected) {
            setError(-1, QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
            return false;
        }
        const bool done = ok(SQLEndTran(SQL_HANDLE_DBC, m_dbc, how));
        // Fetch the error at once: setAutoCommit() below clears m_error and makes another call on
        // the same handle, which discards the records.
        const DbError error = done ? DbError{} : diag(SQL_HANDLE_DBC, m_dbc);
        m_inTransaction = false;
        setAutoCommit(true);
        if (!done)
            m_error = error;
        return done;
    }

    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_connected = false;
    bool m_inTransaction = false;
};

} // namespace

// The driver class is local to this file, so this is the way to get one. It starts unconnected;
// prepare() fails until open() has succeeded.
std::unique_ptr<Driver> createOdbcDriver()
{
    return std::make_unique<OdbcDriver>();
}

} // namespace db
