#include "core/db/componentregistry.h"

namespace db {

QObject *findComponent(const QObject *owner, const QString &name)
{
    if (!owner || name.isEmpty())
        return nullptr;
    // Direct children first: a module's own components win over nested ones.
    const auto children = owner->children();
    for (QObject *child : children)
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    for (QObject *child : children)
        if (QObject *found = findComponent(child, name))
            return found;
    return nullptr;
}

} // namespace db
