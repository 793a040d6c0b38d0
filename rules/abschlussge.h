#pragma once

// How a Gesamtschule prognosis result is written into the student's section row and the
// student's leaving kind.

#include <QString>
#include <QVariantList>
#include <vector>

namespace rules {

struct GEAnweisung
{
    QString sql; // "?" placeholders
    QVariantList werte;
};

// The statements for a prognosis result code ("OA", "ESA", "EESA", "MSA", "MSAQ" and their old
// names); none for a code without a row. npFaecher: the possible re-examination subjects.
std::vector<GEAnweisung> AbschlussGEAnweisungen(const QString &code, const QString &npFaecher,
                                                const QString &jahrgang, bool letzterAbschnitt, int FA_ID,
                                                int FS_ID);

} // namespace rules
