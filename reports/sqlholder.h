#pragma once

// Named SQL texts of the report data modules. Each text belongs to a module and to the query
// component of the same name; "$" markers take the values of the current master record, one
// type letter per marker: "I" an integer, bound, or a comma list of integers, written as the
// numbers (refused otherwise), "S" a text, which goes to the database as a bound value, never
// into the statement text.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

namespace db {
class Dataset;
}

using TParamValArray = QVariantList;

struct TSQLInfo
{
    QString FModuleName;
    QString FQueryName;
    QString FSQL;             // the template with its "$" markers
    QString FSQLRepl;         // the last statement built; "?" where a value is bound
    QVariantList FReplValues; // the values of the "?" of FSQLRepl, in order
    QString FParamTypes;
};

// A statement built from a template.
struct TBuiltStatement
{
    bool ok = true;
    QString sql;
    QVariantList values; // bound to the "?" of sql, in order
    QString badValue;    // when refused: the value that is no integer (list)
};

class TSQLHolder
{
public:
    TSQLHolder() = default;
    virtual ~TSQLHolder();
    TSQLHolder(const TSQLHolder &) = delete;
    TSQLHolder &operator=(const TSQLHolder &) = delete;

    void SetSQL(const QString &moduleName, const QString &queryName, const QString &sql,
                const QString &paramTypes = {});
    int IndexOf(const QString &moduleName, const QString &queryName) const;
    // Gives the data set (by its object name) the entry's statement; true unless opening failed.
    bool ConnectToDataset(db::Dataset *dataSet, const QString &moduleName, bool doOpen);
    // Fills the markers and reopens the query when the statement or a value changed. False when
    // a value is refused or opening failed (both shown in a message box); the query stays closed.
    bool SetParamValues(db::Dataset *dataSet, const QString &moduleName, const TParamValArray &paramValues,
                        bool doOpen);
    QString SQLText(const QString &moduleName, const QString &queryName) const;

    int Count() const { return int(FSQLInfoList.size()); }
    const TSQLInfo &Info(int index) const { return *FSQLInfoList[size_t(index)]; }

    // The statement of a template: with values, or, when design is set, the design statement
    // ("I" as 1, "S" as '?') that the database accepts before a master record is known.
    static TBuiltStatement BuildStatement(const QString &sqlTemplate, const QString &paramTypes,
                                          const TParamValArray &values, bool design);

private:
    std::vector<std::unique_ptr<TSQLInfo>> FSQLInfoList;
};

// The store with the predefined texts of the report data modules.
class TTessilSQLHolder : public TSQLHolder
{
public:
    void Init();
};
