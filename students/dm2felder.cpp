// The calculated and lookup fields of the detail module and the handlers of sections and grades.

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "students/dm2.h"

QString TDM2::JahrText(int jahr)
{
    return QStringLiteral("%1/%2").arg(jahr).arg(QString::number(jahr + 1).right(2));
}

QString TDM2::SemesterBezText(int jahr, int abschnitt, const QString &abschnittBez, const QString &jahrgang,
                              const QString &klasse, int wechselNr, int hochrechnung,
                              const QString &schulform)
{
    QString s = JahrText(jahr);
    if ((abschnitt == 1 || abschnitt == 2) && !abschnittBez.trimmed().isEmpty())
        s += QStringLiteral(", ") + abschnittBez.trimmed();
    else if (abschnitt == 1 || abschnitt == 2)
        s += QStringLiteral(", ");
    if (!jahrgang.trimmed().isEmpty())
        s += QStringLiteral(", Jg. ") + jahrgang.trimmed();
    s += QStringLiteral(", Kl. ") + klasse;
    if (wechselNr > 0) {
        const bool bk = schulform == QLatin1String("BK") || schulform == QLatin1String("SB");
        if (!bk && wechselNr == 1)
            s += QStringLiteral(" (vor Wechsel)");
        else
            s += QStringLiteral(" (vor %1. Wechsel)").arg(wechselNr);
    }
    if (hochrechnung > 0)
        s += QStringLiteral(" (temp. Hochrechnung!)");
    return s;
}

void TDM2::createFields() {}

void TDM2::bindSectionHandlers() {}

void TDM2::bindCourseKindHandlers() {}
