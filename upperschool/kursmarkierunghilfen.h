#pragma once

// Small helpers shared by the course-marking files.

#include <QString>

#include "upperschool/abiturbelegpruefer.h"
#include "upperschool/listeneintraege.h"

namespace upperschool::markierung {

// Membership in a ";"-list of internal abbreviations, which the subject table finds ignoring case.
inline bool inListe(const QString &fach, const QString &liste)
{
    return hatEintragOhneGross(liste, fach);
}

// Points of a Q half-year, 0 where there are none.
inline int punkte(const TFachZeile &z, int h)
{
    return (h >= 3 && h <= 6) ? z.PU[h].value_or(0) : 0;
}

} // namespace upperschool::markierung
