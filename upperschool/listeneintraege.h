#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "upperschool/textmerker.h"

namespace upperschool {

// The entries of a ";"-list of subjects; an empty list has none (split would give one empty entry).
// Const, so that looping over it never copies the kept split.
inline const QStringList listenEintraege(const QString &liste)
{
    if (liste.isEmpty())
        return {};
    // The course checks and the marking split the same few lists again and again.
    thread_local TTextMerker<QStringList, 61> zerlegt;
    if (const QStringList *e = zerlegt.finden(liste))
        return *e;
    return zerlegt.merken(liste, liste.split(QLatin1Char(';')));
}

// Whether the list has an entry equal to fach ignoring case, without splitting it.
inline bool hatEintragOhneGross(QStringView liste, QStringView fach)
{
    if (liste.isEmpty())
        return false;
    for (const QStringView e : liste.tokenize(QLatin1Char(';')))
        if (e.compare(fach, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace upperschool
