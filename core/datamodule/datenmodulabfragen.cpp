/*
 * Keeps one process-wide table from lower-cased names to data sets, so lookups ignore case. Its
 * guarded pointers turn null when a data set is destroyed, so a leftover entry reads as nullptr
 * and not as a dangling address.
 */
#include "core/datamodule/datenmodulabfragen.h"

#include <QHash>
#include <QPointer>

#include "core/db/query.h"

namespace {
QHash<QString, QPointer<db::Dataset>> &tabelle()
{
    static QHash<QString, QPointer<db::Dataset>> t;
    return t;
}
} // namespace

void DatenmodulObjektSetzen(const QString &name, db::Dataset *dataset)
{
    // A null data set takes the name out, whoever entered it.
    if (dataset)
        tabelle().insert(name.toLower(), dataset);
    else
        tabelle().remove(name.toLower());
}

void DatenmodulObjektEntfernen(const QString &name, db::Dataset *dataset)
{
    // Only the module's own entry goes; a newer module of the same name keeps its one.
    const auto it = tabelle().constFind(name.toLower());
    if (it != tabelle().constEnd() && (it->isNull() || it->data() == dataset))
        tabelle().remove(name.toLower());
}

db::Dataset *DatenmodulObjekt(const QString &name)
{
    return tabelle().value(name.toLower()).data();
}

db::Query *DatenmodulAbfrage(const QString &name)
{
    return qobject_cast<db::Query *>(DatenmodulObjekt(name));
}
