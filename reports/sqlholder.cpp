/*
 * Turns SQL templates with "$" markers into statements with bound values and hands them to the
 * query components. SetSQL stores a template together with its design statement; SetParamValues
 * later rebuilds the statement from the template and the master record's values, and
 * ConnectToDataset hands out whichever statement was stored last. An entry is found by module name
 * and the data set's object name, and a data set without an entry is left untouched and counts as
 * success. FSQLRepl and FReplValues belong together: the "?" of the text take the values by
 * position, so the two must be replaced as a pair.
 */
#include "reports/sqlholder.h"

#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "reports/idlist.h"

TSQLHolder::~TSQLHolder() = default;

namespace {

// Whether the position lies inside a '...' literal of the text (doubled quotes included).
bool insideLiteral(const QString &sql, int pos)
{
    // A doubled quote flips the state twice and so leaves it unchanged. In "a='x$'" one quote
    // precedes the marker at index 4, so the result is true.
    bool inside = false;
    for (int i = 0; i < pos; ++i)
        if (sql[i] == QLatin1Char('\''))
            inside = !inside;
    return inside;
}

} // namespace

TBuiltStatement TSQLHolder::BuildStatement(const QString &sqlTemplate, const QString &paramTypes,
                                           const TParamValArray &values, bool design)
{
    TBuiltStatement out;
    int from = 0; // markers are searched in the template only, never in inserted values
    int value = 0;
    for (int i = 0; i < paramTypes.size(); ++i, ++value) {
        const int marker = int(sqlTemplate.indexOf(QLatin1Char('$'), from));
        if (marker < 0)
            break;
        const QChar type = paramTypes[i].toUpper();
        if (type != u'I' && type != u'S')
            continue; // the value is skipped, the next letter takes this marker
        out.sql += sqlTemplate.mid(from, marker - from);
        from = marker + 1;
        // A value list shorter than the type list reads as null from there on.
        const QVariant v = value < values.size() ? values[value] : QVariant();
        if (type == u'I') {
            if (design) {
                out.sql += QLatin1Char('1');
            } else if (!v.isNull()) {
                // Reached only with a value; a null integer adds neither text nor a bound value,
                // so "IN ($)" becomes "IN ()".
                const auto numbers = reports::ParseIdList(v);
                if (!numbers) {
                    // The text is incomplete at this point, so a caller has to test ok before
                    // using sql.
                    out.ok = false;
                    out.badValue = v.toString();
                    return out;
                }
                // A single ID is bound, so the text stays the same from student to student and
                // the prepared statement is used again; a list or a marker inside a quoted
                // literal gets the numbers themselves.
                if (numbers->size() == 1 && !insideLiteral(sqlTemplate, marker)) {
                    out.sql += QLatin1Char('?');
                    out.values.append(numbers->first());
                } else {
                    out.sql += *reports::IdListText(v);
                }
            }
        } else if (design) {
            out.sql += QLatin1String("'?'");
        } else {
            out.sql += QLatin1Char('?');
            // A null text still binds an entry, otherwise the later values would move to the wrong
            // "?".
            out.values.append(v.isNull() ? QString() : v.toString());
        }
    }
    // Markers beyond the last type letter stay in the text as "$".
    out.sql += sqlTemplate.mid(from);
    return out;
}

void TSQLHolder::SetSQL(const QString &moduleName, const QString &queryName, const QString &sql,
                        const QString &paramTypes)
{
    const int index = IndexOf(moduleName, queryName);
    TSQLInfo *info = nullptr;
    if (index < 0) {
        // The entries are held by pointer, so a growing list does not move a TSQLInfo that is
        // already referenced.
        FSQLInfoList.push_back(std::make_unique<TSQLInfo>());
        info = FSQLInfoList.back().get();
        info->FModuleName = moduleName;
        info->FQueryName = queryName;
    } else {
        info = FSQLInfoList[size_t(index)].get();
    }
    info->FSQL = sql;
    info->FParamTypes = paramTypes;
    // "A=$ AND B=$" with the types "IS" becomes "A=1 AND B='?'". The design statement binds
    // nothing, hence the cleared value list.
    const TBuiltStatement design = BuildStatement(sql, paramTypes, {}, true);
    info->FSQLRepl = design.sql;
    info->FReplValues.clear();
}

int TSQLHolder::IndexOf(const QString &moduleName, const QString &queryName) const
{
    for (size_t i = 0; i < FSQLInfoList.size(); ++i) {
        const TSQLInfo &info = *FSQLInfoList[i];
        if (info.FModuleName.compare(moduleName, Qt::CaseInsensitive) == 0 &&
            info.FQueryName.compare(queryName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool TSQLHolder::ConnectToDataset(db::Dataset *dataSet, const QString &moduleName, bool doOpen)
{
    if (!dataSet)
        return true;
    const int index = IndexOf(moduleName, dataSet->objectName());
    if (index < 0)
        return true;
    const TSQLInfo &info = *FSQLInfoList[size_t(index)];
    dataSet->close();
    if (auto *query = qobject_cast<db::Query *>(dataSet)) {
        query->setParamCheck(false);
        query->setSql(info.FSQLRepl);
        // After a SetParamValues these are the values of the last master record, otherwise none.
        query->setPositionalParams(info.FReplValues);
    }
    return doOpen ? dataSet->open() : true;
}

bool TSQLHolder::SetParamValues(db::Dataset *dataSet, const QString &moduleName,
                                const TParamValArray &paramValues, bool doOpen)
{
    auto *query = qobject_cast<db::Query *>(dataSet);
    if (!query)
        return true;
    const int index = IndexOf(moduleName, query->objectName());
    if (index < 0)
        return true;
    TSQLInfo &info = *FSQLInfoList[size_t(index)];
    const TBuiltStatement built = BuildStatement(info.FSQL, info.FParamTypes, paramValues, false);
    if (!built.ok) {
        // Closing keeps the rows of the previous master record from being taken for those of the
        // refused value. The stored statement stays as it was.
        query->close();
        util::MessageDialog(
            QStringLiteral("Die Abfrage \"%1\" wurde nicht ausgeführt: \"%2\" ist weder eine ganze Zahl "
                           "noch eine Liste ganzer Zahlen.")
                .arg(info.FQueryName, built.badValue),
            util::mtError, util::mbOK);
        return false;
    }
    info.FSQLRepl = built.sql;
    info.FReplValues = built.values;
    // An open query with the same statement keeps its rows and its current position. The values
    // need their own comparison: for the IDs 5 and 6 the text is "ID=?" both times.
    if (query->isActive() && query->paramCheck() == false &&
        built.sql.trimmed().compare(query->sql().trimmed(), Qt::CaseInsensitive) == 0 &&
        built.values == query->positionalParams())
        return true;
    query->close();
    query->setParamCheck(false);
    query->setSql(built.sql);
    query->setPositionalParams(built.values);
    if (!doOpen)
        return true;
    if (!query->open()) {
        // The message shows the template with its markers, not the statement that was built.
        util::MessageDialog(info.FSQL + QStringLiteral(": ") + query->lastError(), util::mtCustom,
                            util::mbOK);
        return false;
    }
    query->first();
    return true;
}

QString TSQLHolder::SQLText(const QString &moduleName, const QString &queryName) const
{
    const int index = IndexOf(moduleName, queryName);
    return index < 0 ? QString() : FSQLInfoList[size_t(index)]->FSQL;
}
