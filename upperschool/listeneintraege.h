#pragma once

#include <QString>
#include <QStringList>

namespace upperschool {

// The entries of a ";"-list of subjects; an empty list has none (split would give one empty entry).
inline QStringList listenEintraege(const QString &liste)
{
    if (liste.isEmpty())
        return {};
    return liste.split(QLatin1Char(';'));
}

} // namespace upperschool
