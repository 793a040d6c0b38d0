/*
 * Runs the SQL of report data views over one shared connection and feeds the fetched rows to the
 * report pipeline. A view resolves its database name to that connection and hands connection and
 * text to its child query. Opening the query logs on, checks the text and then fetches the whole
 * result into memory, where the pipeline walks it by row index. The connection, its parameters and
 * the time limit are state of the process, shared by the sessions, so the parameters must be set
 * before a view can be created. Changing a query's connection or text closes it and drops its
 * rows.
 */
#include "reports/reportdatasession.h"

#include <QLocale>

#include "core/db/providertype.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"

namespace reports {

namespace {

constexpr int kSqliteInterrupt = 9;         // SQLITE_INTERRUPT
constexpr int kSqliteAuth = 23;             // SQLITE_AUTH
constexpr int kMariaDbStatementTime = 1969; // ER_STATEMENT_TIMEOUT
constexpr int kMariaDbReadOnly = 1792;      // ER_CANT_EXECUTE_IN_READ_ONLY_TRANSACTION

// The parameters are kept apart from the connection object because that object is created on
// demand and opened later still.
struct PluginState
{
    db::ConnectionParams params;
    // Tells "nothing set yet" from parameters that merely hold default values;
    // GetDefaultConnection returns null while it is false.
    bool paramsSet = false;
    std::unique_ptr<db::Connection> defaultConnection;
    int timeLimitMs = 60000;
};

PluginState &state()
{
    static PluginState s;
    return s;
}

bool gleich(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// One piece of a statement. Quoted is an identifier and String a literal, both held without their
// quotes; Punct is a single character.
struct Token
{
    enum Kind { Word, Quoted, String, Punct } kind;
    QString text;
};

// The underscore counts, so LOAD_FILE arrives as one word and can be compared as a whole.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Splits the text as the database reads it; false with the reason for what the check cannot
// follow (comments, open quotes, a second statement).
bool tokens(const QString &sql, db::DriverKind kind, QList<Token> &out, QString *reason)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Reads from the opening quote at i to the closing one and leaves i behind it. A doubled quote
    // stands for one: 'it''s' gives it's. A ']' is not doubled this way and ends the name at once.
    // False when the text runs out first.
    auto quoted = [&](QChar close, Token::Kind k) {
        QString text;
        for (++i; i < n; ++i) {
            if (sql.at(i) == close) {
                if (i + 1 < n && sql.at(i + 1) == close && close != u']') {
                    text += close;
                    ++i;
                    continue;
                }
                ++i;
                out.append({k, text});
                return true;
            }
            text += sql.at(i);
        }
        *reason = QStringLiteral("ein Anführungszeichen ist nicht geschlossen");
        return false;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*') || c == u'#') {
            // The databases disagree on where comments end, and MariaDB runs "/*!" comments.
            *reason = QStringLiteral("Kommentare sind nicht erlaubt");
            return false;
        } else if (c == u'\'') {
            if (!quoted(u'\'', Token::String))
                return false;
        } else if (c == u'"') {
            // MariaDB by default reads double quotes as a string, the other databases as an
            // identifier. It matters because only Word and Quoted tokens can later count as the
            // start of a qualified name.
            if (!quoted(u'"', kind == db::DriverKind::MariaDB ? Token::String : Token::Quoted))
                return false;
        } else if (c == u'`') {
            if (!quoted(u'`', Token::Quoted))
                return false;
        } else if (c == u'[' && kind != db::DriverKind::MariaDB) {
            if (!quoted(u']', Token::Quoted))
                return false;
        } else if (c == u';') {
            // A closing semicolon is accepted, with blanks or further semicolons behind it:
            // "SELECT 1; ;" passes, "SELECT 1; SELECT 2" does not. Nothing after it becomes a
            // token.
            for (qsizetype j = i + 1; j < n; ++j) {
                if (!sql.at(j).isSpace() && sql.at(j) != u';') {
                    *reason = QStringLiteral("nur eine Anweisung ist erlaubt");
                    return false;
                }
            }
            break;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            out.append({Token::Word, sql.mid(start, i - start)});
        } else {
            out.append({Token::Punct, QString(c)});
            ++i;
        }
    }
    return true;
}

QString zeitText()
{
    // The German locale writes a decimal comma: 60000 ms reads "60 s", 1500 ms reads "1,5 s".
    return QStringLiteral("die Abfrage dauerte länger als %1 s und wurde abgebrochen")
        .arg(QLocale(QLocale::German).toString(state().timeLimitMs / 1000.0));
}

// The database's failure in words a template author can act on.
QString fehlerText(const db::DbError &e)
{
    // SQLite's extended result codes keep the primary code in the low byte, so the mask also
    // catches variants: 279 & 0xff is 23.
    if (e.driver == db::DriverKind::SQLite && (e.code & 0xff) == kSqliteInterrupt)
        return zeitText();
    if (e.driver == db::DriverKind::MariaDB && e.code == kMariaDbStatementTime)
        return zeitText();
    if ((e.driver == db::DriverKind::SQLite && (e.code & 0xff) == kSqliteAuth) ||
        (e.driver == db::DriverKind::MariaDB && e.code == kMariaDbReadOnly))
        return QStringLiteral("die Abfrage darf nur Daten der Schuldatenbank lesen (%1)").arg(e.message);
    return e.message;
}

ReportField feldAus(const db::ColumnInfo &c, const QString &table)
{
    ReportField f;
    f.TableName = table;
    f.FieldName = c.name;
    f.Alias = c.name;
    f.Length = c.size;
    f.DataType = c.type;
    // The column size capped at 80, and 10 where no size is known: 30 stays 30, 255 becomes 80, 0
    // becomes 10.
    f.DisplayWidth = c.size > 0 ? qMin(c.size, 80) : 10;
    return f;
}

// The rows of a view's child query; the query is the view's, the pipeline only reads it.
class DatensichtPipeline : public report::Pipeline
{
public:
    // Holds a reference to the query, so it must not outlive the view that owns both.
    DatensichtPipeline(const QString &name, ReportChildQuery &query)
        : report::Pipeline(name, QStringLiteral("pl") + name), m_query(query)
    {
    }

protected:
    QStringList sourceFields() const override
    {
        QStringList out;
        for (const db::ColumnInfo &c : m_query.Rows().columns)
            out << c.name;
        return out;
    }
    bool sourceOpen(bool) override
    {
        // An open query is reused without running its SQL again. The row position is left alone
        // here; sourceFirst rewinds it.
        if (m_query.Active())
            return true;
        QString error;
        if (!m_query.Open(&error)) {
            setOpenError(error);
            return false;
        }
        return true;
    }
    void sourceClose(bool closeSource) override
    {
        // Without closeSource the rows stay in memory, and the next sourceOpen finds the query
        // still active.
        if (closeSource)
            m_query.Close();
    }
    bool sourceFirst() override
    {
        m_row = 0;
        return !sourceEof();
    }
    bool sourceNext() override
    {
        // May run past the end without harm to the test below: with 3 rows the third call sets
        // m_row to 3 and returns false, and so does a fourth, as sourceEof compares with >=.
        ++m_row;
        return !sourceEof();
    }
    bool sourceEof() const override { return m_row >= m_query.Rows().rows.size(); }
    int sourceRecordCount() const override { return int(m_query.Rows().rows.size()); }
    QVariant sourceValue(const QString &field) const override
    {
        const int col = m_query.Rows().indexOf(field);
        // An unknown field or a position behind the last row gives an invalid QVariant instead of
        // an index error.
        if (col < 0 || sourceEof())
            return {};
        return m_query.Rows().rows.at(m_row).value(col);
    }

private:
    ReportChildQuery &m_query;
    qsizetype m_row = 0;
};

} // namespace

report::TDatabaseType DatabaseTypeOfProvider(const QString &providerName)
{
    using T = report::TDatabaseType;
    static const struct
    {
        const char *provider;
        T type;
    } table[] = {
        {ProviderNames::SQLServer, T::dtMSSQLServer},
        {ProviderNames::Oracle, T::dtOracle},
        {ProviderNames::MySQL, T::dtMySQL},
        {ProviderNames::InterBase, T::dtInterBase},
        {ProviderNames::PostgreSQL, T::dtPostgreSQL},
        {ProviderNames::Access, T::dtMSAccess},
        {"NexusDB", T::dtNexusDB},
    };
    // The comparison is exact, upper and lower case included.
    for (const auto &row : table) {
        if (providerName == QLatin1String(row.provider))
            return row.type;
    }
    return T::dtOther;
}

QStringList TableNamesFromMetadata(const QString &providerName,
                                   const QList<QPair<QString, QString>> &schemaAndTable)
{
    // Only SQL Server names carry the schema: ("dbo", "Kurse") gives "dbo.Kurse" there and "Kurse"
    // elsewhere. Order and duplicates of the rows are kept.
    const bool mitSchema = providerName == QLatin1String(ProviderNames::SQLServer);
    QStringList out;
    for (const auto &row : schemaAndTable)
        out << (mitSchema ? row.first + QLatin1Char('.') + row.second : row.second);
    return out;
}

// Doubles the closing quote inside each part, so a name cannot end its own quoting: a`b becomes
// `a``b` for MySQL. For SQL Server dbo.Kurse becomes [dbo].[Kurse]; for the others a dot is part
// of the name.
QString QuotedTableName(const QString &providerName, const QString &table)
{
    const bool mitSchema = providerName == QLatin1String(ProviderNames::SQLServer);
    const QStringList teile = mitSchema ? table.split(QLatin1Char('.')) : QStringList{table};
    QStringList out;
    for (QString t : teile) {
        if (providerName == QLatin1String(ProviderNames::MySQL))
            out << QLatin1Char('`') + t.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
        else if (mitSchema || providerName == QLatin1String(ProviderNames::Access))
            out << QLatin1Char('[') + t.replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
        else
            out << QLatin1Char('"') + t.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    }
    return out.join(QLatin1Char('.'));
}

// Works on tokens rather than on the raw text, so words inside string literals do not count.
// otherDatabases may be empty, which switches off the check of qualified names; reason may be
// null.
bool DatensichtSqlPruefen(const QString &sql, db::DriverKind kind, const QStringList &otherDatabases,
                          QString *reason)
{
    QString why;
    QList<Token> t;
    if (!tokens(sql, kind, t, &why)) {
        if (reason)
            *reason = why;
        return false;
    }
    // The very first token must be the bare word, so a statement starting with WITH or with a
    // parenthesis is refused too.
    if (t.isEmpty() || t.first().kind != Token::Word || !gleich(t.first().text, "SELECT")) {
        if (reason)
            *reason = QStringLiteral("nur eine SELECT-Anweisung ist erlaubt");
        return false;
    }
    for (qsizetype i = 0; i < t.size(); ++i) {
        const Token &k = t.at(i);
        if (k.kind == Token::Word) {
            // Whole words are compared without regard to case, and only unquoted ones: the literal
            // 'into' passes, while an unquoted column of that name is refused.
            for (const char *verboten :
                 {"INTO", "OUTFILE", "DUMPFILE", "LOAD_FILE", "ATTACH", "DETACH", "PRAGMA"}) {
                if (gleich(k.text, verboten)) {
                    if (reason)
                        *reason = QStringLiteral("\"%1\" ist nicht erlaubt").arg(k.text.toUpper());
                    return false;
                }
            }
        }
        // The start of a qualified name "a.b" or "a.b.c".
        const bool name = k.kind == Token::Word || k.kind == Token::Quoted;
        // A word behind a dot is not a start: with "sys" among the other databases, sys.x is
        // refused but k.sys is not. The match is by name alone, so a table alias called sys is
        // refused as well.
        const bool qualifies = name && i + 1 < t.size() && t.at(i + 1).kind == Token::Punct &&
                               t.at(i + 1).text == QLatin1String(".") &&
                               (i == 0 || t.at(i - 1).text != QLatin1String("."));
        if (qualifies && otherDatabases.contains(k.text, Qt::CaseInsensitive)) {
            if (reason)
                *reason = QStringLiteral("die Datenbank \"%1\" ist nicht die Schuldatenbank").arg(k.text);
            return false;
        }
    }
    return true;
}

// --- ReportChildQuery

ReportChildQuery::ReportChildQuery(ReportDataSession &session) : m_session(session) {}

// The query does not own the connection; the caller keeps it alive as long as it is set here.
// Closing first keeps rows of the old connection from being taken for those of the new one.
void ReportChildQuery::SetConnection(db::Connection *connection)
{
    Close();
    m_connection = connection;
}

// Stores the text unchecked. The check depends on the connection's kind and database list, so it
// waits for Open.
void ReportChildQuery::SetSQL(const QString &sql)
{
    Close();
    m_sql = sql;
}

// Runs the statement anew on every call, even when already open; callers that want to keep the
// rows ask Active first. The logon must come before the check, because OtherDatabaseNames may
// query the server for it.
bool ReportChildQuery::Open(QString *error)
{
    Close();
    const QString vorsatz =
        m_name.isEmpty() ? QStringLiteral("Datensicht: ") : QStringLiteral("Datensicht \"%1\": ").arg(m_name);
    // Puts the view's name before the reason and returns false, so that each failure below is a
    // single return.
    auto fehler = [&](const QString &text) {
        if (error)
            *error = vorsatz + text;
        return false;
    };
    if (!m_connection || !m_session.LogonToDatabase(m_connection))
        return fehler(QStringLiteral("keine Verbindung zur Schuldatenbank") +
                      (m_connection && !m_connection->lastErrorText().isEmpty()
                           ? QStringLiteral(" (%1)").arg(m_connection->lastErrorText())
                           : QString()));
    QString why;
    if (!DatensichtSqlPruefen(m_sql, m_connection->kind(), m_session.OtherDatabaseNames(m_connection), &why))
        return fehler(why);
    // Fetched into a local set and moved over only after success, so a failed open leaves the
    // query closed and without rows.
    db::ResultSet rows;
    if (!m_connection->select(m_sql, rows))
        return fehler(fehlerText(m_connection->lastError()));
    m_rows = std::move(rows);
    m_active = true;
    return true;
}

void ReportChildQuery::Close()
{
    m_active = false;
    m_rows = db::ResultSet{};
}

// --- ReportDataSession

void ReportDataSession::SetDefaultConnection(const db::Connection &reportConnection)
{
    PluginState &s = state();
    // Destroys the connection object, so pointers from an earlier GetDefaultConnection are invalid
    // from here on and queries need a new one.
    s.defaultConnection.reset();
    s.params = reportConnection.params();
    // Set here whatever mode reportConnection itself was opened in.
    s.params.readOnly = true;
    s.params.options.remove(QStringLiteral("create"));
    s.params.options.insert(QStringLiteral("selectOnly"), true);
    s.paramsSet = true;
}

void ReportDataSession::ClearDefaultConnection()
{
    // Afterwards GetDefaultConnection returns null until parameters are set again. Pointers to the
    // old connection are invalid here too.
    PluginState &s = state();
    s.defaultConnection.reset();
    s.params = db::ConnectionParams{};
    s.paramsSet = false;
}

db::Connection *ReportDataSession::GetDefaultConnection()
{
    PluginState &s = state();
    if (!s.paramsSet)
        return nullptr;
    // Created unopened and kept by the shared state, so callers must not delete it.
    // LogonToDatabase opens it with the stored parameters.
    if (!s.defaultConnection)
        s.defaultConnection = std::make_unique<db::Connection>();
    return s.defaultConnection.get();
}

// LogonToDatabase passes the limit only while opening, so an open default connection is closed to
// pick up the new value. Rows already fetched stay, as each query holds its own.
void ReportDataSession::SetStatementTimeLimitMs(int ms)
{
    state().timeLimitMs = ms;
    // takes effect with the next logon
    if (state().defaultConnection)
        state().defaultConnection->close();
}

int ReportDataSession::StatementTimeLimitMs()
{
    return state().timeLimitMs;
}

// Opens the connection if needed and can be called before every use; an open one is left as it is.
// After a false for a non-null connection, its lastErrorText is where Open looks for the reason.
bool ReportDataSession::LogonToDatabase(db::Connection *connection)
{
    if (!connection)
        return false;
    if (connection->isOpen())
        return true;
    PluginState &s = state();
    // The default connection is recognised by its address, since it was created without parameters
    // and takes them from the shared state.
    if (connection == s.defaultConnection.get()) {
        // The limit goes into a copy, so each logon adds the value valid at that time and the
        // stored parameters stay unchanged.
        db::ConnectionParams p = s.params;
        p.options.insert(QStringLiteral("statementTimeoutMs"), s.timeLimitMs);
        connection->open(p);
    } else {
        connection->open(connection->params());
    }
    return connection->isOpen();
}

report::TDatabaseType ReportDataSession::GetCnxDatabaseType(const db::Connection *connection)
{
    return DatabaseTypeOfProvider(ProviderNameOf(connection));
}

// The name is ignored, because the session serves a single database.
report::TDatabaseType ReportDataSession::GetDatabaseType(const QString &)
{
    return GetCnxDatabaseType(GetDefaultConnection());
}

// An empty list can mean a refused name, a failed logon or a database without tables; the reason
// is not passed on.
QStringList ReportDataSession::GetTableNames(const QString &databaseName)
{
    QString error;
    db::Connection *c = DatabaseForName(databaseName, &error);
    if (!c || !LogonToDatabase(c))
        return {};
    const QString provider = ProviderNameOf(c);
    QList<QPair<QString, QString>> rows;
    db::ResultSet meta;
    // SQL Server is asked for the schema too, since its table names are built with it. The query
    // runs only for that provider; the others use the connection's own table list.
    if (provider == QLatin1String(ProviderNames::SQLServer) &&
        c->select(QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM INFORMATION_SCHEMA.TABLES"), meta)) {
        for (const QVariantList &r : std::as_const(meta.rows))
            rows.append({r.value(0).toString(), r.value(1).toString()});
    } else {
        for (const QString &t : c->tables())
            rows.append({QString(), t});
    }
    return TableNamesFromMetadata(provider, rows);
}

QStringList ReportDataSession::GetDatabaseNames()
{
    db::Connection *c = GetDefaultConnection();
    // The logon comes first because the default connection receives its parameters only when it is
    // opened.
    if (!c || !LogonToDatabase(c))
        return {};
    return {c->params().database};
}

bool ReportDataSession::IsDatabaseNamed(const db::Connection *connection, const QString &name)
{
    if (!connection)
        return false;
    // Only the shared default connection has a name of its own. The isEmpty test keeps an empty
    // argument from matching the missing name of another connection.
    const QString eigenerName = connection == state().defaultConnection.get()
                                    ? QString::fromLatin1(kDefaultReportDataConnection)
                                    : QString();
    return (!eigenerName.isEmpty() && eigenerName == name) || connection->params().database == name;
}

// An empty name means the default connection. The result is not necessarily open; callers log on
// before using it.
db::Connection *ReportDataSession::DatabaseForName(const QString &name, QString *error)
{
    db::Connection *c = GetDefaultConnection();
    if (!c) {
        if (error)
            *error = QStringLiteral("keine Verbindung zur Schuldatenbank");
        return nullptr;
    }
    if (name.isEmpty() || IsDatabaseNamed(c, name))
        return c;
    // The view would switch the session to another database: only the school's is offered.
    if (error)
        *error = QStringLiteral("die Datenbank \"%1\" ist nicht die Schuldatenbank").arg(name);
    return nullptr;
}

// Needs an open connection on the first call. The list is read once and kept for the life of the
// session.
QStringList ReportDataSession::OtherDatabaseNames(db::Connection *connection)
{
    if (!connection || connection->kind() != db::DriverKind::MariaDB)
        return {};
    if (!m_otherDatabasesRead) {
        // Listed up front so that the system databases are refused even when SHOW DATABASES fails
        // or leaves them out.
        m_otherDatabases = QStringList{QStringLiteral("information_schema"), QStringLiteral("mysql"),
                                       QStringLiteral("performance_schema"), QStringLiteral("sys")};
        db::ResultSet rows;
        if (connection->select(QStringLiteral("SHOW DATABASES"), rows)) {
            for (const QVariantList &r : std::as_const(rows.rows))
                m_otherDatabases << r.value(0).toString();
        }
        m_otherDatabases.removeDuplicates();
        // The school's own database comes back from SHOW DATABASES as well; left in, a view
        // writing schule.kurse for its own database schule would be refused.
        m_otherDatabases.removeIf([&](const QString &n) {
            return n.compare(connection->params().database, Qt::CaseInsensitive) == 0;
        });
        m_otherDatabasesRead = true;
    }
    return m_otherDatabases;
}

// Resolves the database and stores the text but runs nothing; faults in the SQL show up when the
// query opens. The view keeps a reference to this session, which must outlive it.
std::unique_ptr<report::QueryDataView> ReportDataSession::CreateDataView(const report::DataView &view,
                                                                         QString *error)
{
    auto v = std::make_unique<ReportQueryDataView>(*this, view);
    if (!v->SQLChanged(view, error))
        return nullptr;
    return v;
}

// --- ReportTableDataSet

ReportTableDataSet::ReportTableDataSet(ReportDataSession &session) : m_session(session), m_query(session) {}

// Switching on an active data set keeps its rows and does not run the statement again; switching
// off cannot fail.
bool ReportTableDataSet::SetActive(bool active, QString *error)
{
    if (!active) {
        m_query.Close();
        return true;
    }
    return m_query.Active() || m_query.Open(error);
}

void ReportTableDataSet::SetDatabase(db::Connection *connection)
{
    // Only the rows go; the table name and its statement remain for the new connection.
    m_query.Close();
    m_query.SetConnection(connection);
}

// The name must match an entry of GetTableNames exactly before it enters a statement. A refusal
// leaves the former name and text in place, but the query closed.
bool ReportTableDataSet::SetDataName(const QString &table, QString *error)
{
    m_query.Close();
    db::Connection *c =
        m_query.Connection() ? m_query.Connection() : ReportDataSession::GetDefaultConnection();
    // Without any connection the list is empty and the name is refused, so c is not null further
    // down.
    const QStringList bekannt = m_session.GetTableNames(c ? c->params().database : QString());
    if (!bekannt.contains(table)) {
        if (error)
            *error = QStringLiteral("Die Tabelle \"%1\" gibt es in der Schuldatenbank nicht.").arg(table);
        return false;
    }
    if (!m_query.Connection())
        m_query.SetConnection(c);
    m_dataName = table;
    // The condition is false for every row, so the result has the columns and no data. The text
    // passes the same check as a view's when it is opened.
    m_query.SetSQL(QStringLiteral("SELECT * FROM ") + QuotedTableName(ProviderNameOf(c), table) +
                   QStringLiteral(" WHERE 'c' <> 'c' "));
    return true;
}

// Opens the query if necessary and leaves it open. An empty list with an error text means that
// opening failed.
QList<ReportField> ReportTableDataSet::FieldList(QString *error)
{
    QList<ReportField> out;
    if (!SetActive(true, error))
        return out;
    for (const db::ColumnInfo &c : m_query.Rows().columns)
        out << feldAus(c, m_dataName);
    return out;
}

QStringList ReportTableDataSet::GetFieldNamesForSQL(const QString &sql, QString *error)
{
    QStringList out;
    for (const ReportField &f : GetFieldsForSQL(sql, error))
        out << f.FieldName;
    return out;
}

QList<ReportField> ReportTableDataSet::GetFieldsForSQL(const QString &sql, QString *error)
{
    // A query of its own leaves the data set's rows and statement untouched, and its Open applies
    // the same checks as for a view. The statement really runs, though only its columns are used.
    ReportChildQuery temp(m_session);
    temp.SetConnection(m_query.Connection() ? m_query.Connection()
                                            : ReportDataSession::GetDefaultConnection());
    temp.SetSQL(sql);
    QList<ReportField> out;
    if (!temp.Open(error))
        return out;
    // The table name stays empty, as the columns of a free statement can come from several tables.
    for (const db::ColumnInfo &c : temp.Rows().columns)
        out << feldAus(c, QString());
    return out;
}

// --- ReportQueryDataView

ReportQueryDataView::ReportQueryDataView(ReportDataSession &session, const report::DataView &view)
    : m_session(session), m_view(view), m_query(session)
{
    // Connection and text arrive with SQLChanged; opening the query before that fails for want of
    // a connection.
    m_query.SetName(view.name);
}

// Members are destroyed in reverse order of declaration, so the pipeline goes before the query it
// refers to.
ReportQueryDataView::~ReportQueryDataView() = default;

void ReportQueryDataView::Init()
{
    // Built only once, so a pointer from pipeline() stays valid when Init is called again.
    if (!m_pipeline)
        m_pipeline = std::make_unique<DatensichtPipeline>(m_view.name, m_query);
    ConnectPipelinesToData();
}

// Null until Init has run; the view keeps ownership.
report::Pipeline *ReportQueryDataView::pipeline()
{
    return m_pipeline.get();
}

void ReportQueryDataView::ConnectPipelinesToData()
{
    // the pipeline reads the child query directly
}

// Refuses only a database that cannot be resolved. The new text is neither checked nor run until
// the query opens.
bool ReportQueryDataView::SQLChanged(const report::DataView &view, QString *error)
{
    m_query.Close();
    m_view = view;
    m_query.SetName(view.name);
    QString why;
    db::Connection *c = m_session.DatabaseForName(view.database, &why);
    if (!c) {
        if (error)
            *error = QStringLiteral("Datensicht \"%1\": %2").arg(view.name, why);
        return false;
    }
    m_query.SetConnection(c);
    m_query.SetSQL(view.sql);
    return true;
}

// --- registration

void ReportDatenPluginRegistrieren(const db::Connection *reportConnection)
{
    // The parameters are set before the class is registered, so a session the engine creates
    // afterwards finds them. Each session is a new object, but all share this one connection.
    if (reportConnection)
        ReportDataSession::SetDefaultConnection(*reportConnection);
    else
        ReportDataSession::ClearDefaultConnection();
    report::registerSessionClass(QString::fromLatin1(kReportDataSessionName),
                                 [] { return std::make_unique<ReportDataSession>(); });
}

void ReportDatenPluginEntfernen()
{
    // Unregistered first, so the engine creates no new session while the connection is being taken
    // away.
    report::unregisterSessionClass(QString::fromLatin1(kReportDataSessionName));
    ReportDataSession::ClearDefaultConnection();
}

} // namespace reports
