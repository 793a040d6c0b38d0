#pragma once

// Data modules look up their components (data sets, data sources) by object name.

#include <QObject>
#include <QString>

namespace db {

// Direct or deeper child of `owner` whose objectName equals `name` without regard to case.
QObject *findComponent(const QObject *owner, const QString &name);

template <class T> T *findComponent(const QObject *owner, const QString &name)
{
    return qobject_cast<T *>(findComponent(owner, name));
}

} // namespace db
