#pragma once

// The report data module of the running report, for the script functions that read or steer it.

#include "formula/parsererrors.h"
#include "reports/skript/skriptfunktionen.h"

namespace reports::skript {

inline ::TdmReports &BerichtsdatenModul(Aufruf &a)
{
    if (!a.lauf().daten)
        throw formula::EConvertError(
            QStringLiteral("Die Berichtsdaten stehen in diesem Lauf nicht zur Verfügung."));
    return *a.lauf().daten;
}

} // namespace reports::skript
