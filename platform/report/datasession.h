#pragma once

// Data views of templates reach a database only through a data session that the program
// registers at start (and removes at its end). The engine asks the session for one query data
// view per <dataview> of a template; each view offers a pipeline of the view's name.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace report {

class Pipeline;
struct DataView;

// Database kinds the query generation knows.
enum class TDatabaseType {
    dtMSSQLServer,
    dtOracle,
    dtMySQL,
    dtInterBase,
    dtPostgreSQL,
    dtMSAccess,
    dtNexusDB,
    dtOther
};

class QueryDataView
{
public:
    virtual ~QueryDataView();
    // Creates the view's pipeline when it has none yet.
    virtual void Init() = 0;
    // The view's pipeline (after Init), named after the view.
    virtual Pipeline *pipeline() = 0;
};

class DataSession
{
public:
    virtual ~DataSession();
    virtual QString ClassDescription() const = 0;
    // A view on the template's data view; nothing with the reason in *error.
    virtual std::unique_ptr<QueryDataView> CreateDataView(const DataView &view, QString *error) = 0;
};

using DataSessionFactory = std::function<std::unique_ptr<DataSession>()>;

// One session class per description; a second registration replaces the first.
void registerSessionClass(const QString &description, DataSessionFactory factory);
void unregisterSessionClass(const QString &description);
QStringList sessionClassNames();
// A session of the class, or of the one registered last when the description is empty; nothing
// when none is registered.
std::unique_ptr<DataSession> createSession(const QString &description = {});

} // namespace report
