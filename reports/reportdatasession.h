#pragma once

// The data session of template data views: views, their child queries and the table data set
// over the program's database layer. Template SQL comes from shared folders, so every statement
// runs on a session of its own, opened read only from the report connection's parameters: one
// SELECT of the school database, reads only, under a time limit.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/db/connection.h"
#include "platform/report/datasession.h"
#include "platform/report/template.h"

namespace reports {

inline constexpr const char *kReportDataSessionName = "ReportDataSession";
inline constexpr const char *kDefaultReportDataConnection = "DefaultReportDataConnection";

// The database kind for a provider name; SQLite and every unknown provider are dtOther.
report::TDatabaseType DatabaseTypeOfProvider(const QString &providerName);
// Table names from metadata rows (schema, table): "schema.table" for SQL Server, else the table.
QStringList TableNamesFromMetadata(const QString &providerName,
                                   const QList<QPair<QString, QString>> &schemaAndTable);
// An identifier quoted for the kind; "schema.table" part by part.
QString QuotedTableName(const QString &providerName, const QString &table);

// Whether a view's text may run: one SELECT without INTO, OUTFILE, DUMPFILE, LOAD_FILE or ATTACH,
// no executable comment, no name qualified with one of otherDatabases. False with the reason.
bool DatensichtSqlPruefen(const QString &sql, db::DriverKind kind, const QStringList &otherDatabases,
                          QString *reason);

struct ReportField
{
    QString TableName;
    QString FieldName;
    QString Alias;
    int Length = 0;
    db::FieldType DataType = db::FieldType::Unknown;
    int DisplayWidth = 0;
};

class ReportDataSession;

// The query inside a data view, stored and loaded with it.
class ReportChildQuery
{
public:
    explicit ReportChildQuery(ReportDataSession &session);
    bool HasParent() const { return true; }

    // The name that messages carry ("Datensicht \"<name>\": ...").
    void SetName(const QString &name) { m_name = name; }
    void SetConnection(db::Connection *connection);
    db::Connection *Connection() const { return m_connection; }
    void SetSQL(const QString &sql);
    const QString &SQL() const { return m_sql; }

    bool Open(QString *error);
    void Close();
    bool Active() const { return m_active; }
    const db::ResultSet &Rows() const { return m_rows; }

private:
    ReportDataSession &m_session;
    QString m_name;
    QString m_sql;
    db::Connection *m_connection = nullptr;
    db::ResultSet m_rows;
    bool m_active = false;
};

class ReportDataSession : public report::DataSession
{
public:
    // The report connection's parameters for the default connection (signed in like it); the
    // connection opens on first use.
    static void SetDefaultConnection(const db::Connection &reportConnection);
    static void ClearDefaultConnection();
    // Nothing while no report connection was set.
    static db::Connection *GetDefaultConnection();
    // Statements of views end after this time.
    static void SetStatementTimeLimitMs(int ms);
    static int StatementTimeLimitMs();

    QString ClassDescription() const override { return QString::fromLatin1(kReportDataSessionName); }

    bool LogonToDatabase(db::Connection *connection);
    static report::TDatabaseType GetCnxDatabaseType(const db::Connection *connection);
    report::TDatabaseType GetDatabaseType(const QString &databaseName);
    QStringList GetTableNames(const QString &databaseName);
    // Only the school database: the session never switches to another one.
    QStringList GetDatabaseNames();
    // Whether the connection serves the database name (its name or its database, exactly).
    static bool IsDatabaseNamed(const db::Connection *connection, const QString &name);
    // The connection for a view's database name; another database than the school's is refused.
    db::Connection *DatabaseForName(const QString &name, QString *error);
    // Databases on the server besides the school's (MariaDB); names a view must not qualify with.
    QStringList OtherDatabaseNames(db::Connection *connection);

    std::unique_ptr<report::QueryDataView> CreateDataView(const report::DataView &view,
                                                          QString *error) override;

private:
    QStringList m_otherDatabases;
    bool m_otherDatabasesRead = false;
};

// The fields of one table (or of a statement) for the designer's data workspace.
class ReportTableDataSet
{
public:
    explicit ReportTableDataSet(ReportDataSession &session);

    QString ClassDescription() const { return QStringLiteral("ReportTableDataSet"); }
    bool Active() const { return m_query.Active(); }
    bool SetActive(bool active, QString *error);
    void SetDatabase(db::Connection *connection);
    // Only names of GetTableNames; the statement reads the fields without any row.
    bool SetDataName(const QString &table, QString *error);
    const QString &DataName() const { return m_dataName; }
    const QString &SQLText() const { return m_query.SQL(); }

    QList<ReportField> FieldList(QString *error);
    QStringList GetFieldNamesForSQL(const QString &sql, QString *error);
    QList<ReportField> GetFieldsForSQL(const QString &sql, QString *error);

private:
    ReportDataSession &m_session;
    ReportChildQuery m_query;
    QString m_dataName;
};

// A template's data view: the child query and the pipeline over its rows.
class ReportQueryDataView : public report::QueryDataView
{
public:
    ReportQueryDataView(ReportDataSession &session, const report::DataView &view);
    ~ReportQueryDataView() override;

    void Init() override;
    report::Pipeline *pipeline() override;
    // The view's first pipeline reads from the child query.
    void ConnectPipelinesToData();
    // Closes the query and takes the new text on the connection found for the view's database.
    bool SQLChanged(const report::DataView &view, QString *error);
    ReportChildQuery &Query() { return m_query; }

private:
    ReportDataSession &m_session;
    report::DataView m_view;
    ReportChildQuery m_query;
    std::unique_ptr<report::Pipeline> m_pipeline;
};

// Registers the session with the engine, its default connection from the report connection.
void ReportDatenPluginRegistrieren(const db::Connection *reportConnection);
// Removes the registration and closes the default connection.
void ReportDatenPluginEntfernen();

} // namespace reports
