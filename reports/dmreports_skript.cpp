// Operations of the report data module that only report scripts call: the career query limited to
// school years.

#include "core/db/field.h"
#include "core/db/query.h"
#include "reports/dmreports.h"

QString TdmReports::laufbahnJahrBedingung() const
{
    // SJA.Jahr: the term table's year (the career rows carry a year column of their own)
    QString bedingung;
    if (FLaufbahnVonJahr != 0)
        bedingung += QStringLiteral(" AND SJA.Jahr >= $");
    if (FLaufbahnBisJahr != 0)
        bedingung += QStringLiteral(" AND SJA.Jahr <= $");
    return bedingung;
}

QString TdmReports::laufbahnTypen() const
{
    return QStringLiteral("I") +
           QString(int(FLaufbahnVonJahr != 0) + int(FLaufbahnBisJahr != 0), QLatin1Char('I'));
}

QVariantList TdmReports::laufbahnWerte(int schuelerId) const
{
    QVariantList werte{schuelerId};
    if (FLaufbahnVonJahr != 0)
        werte.append(FLaufbahnVonJahr);
    if (FLaufbahnBisJahr != 0)
        werte.append(FLaufbahnBisJahr);
    return werte;
}

void TdmReports::FilterLaufbahnJahr(int vonJahr, int bisJahr)
{
    FLaufbahnVonJahr = vonJahr;
    FLaufbahnBisJahr = bisJahr;
    AbschnittsAbfragenDefinieren();
    // the current student's career at once, as the student change will fill it
    m_holder->SetParamValues(QueryByName(QStringLiteral("qrySchuelerLaufbahn")), QStringLiteral("DMR"),
                             laufbahnWerte(currentStudentId()), true);
}

void TdmReports::ResetFilterLaufbahnJahr()
{
    if (FLaufbahnVonJahr == 0 && FLaufbahnBisJahr == 0)
        return;
    db::Query *q = QueryByName(QStringLiteral("qrySchuelerLaufbahn"));
    const bool offen = q && q->isActive();
    FLaufbahnVonJahr = FLaufbahnBisJahr = 0;
    AbschnittsAbfragenDefinieren();
    if (offen)
        m_holder->SetParamValues(q, QStringLiteral("DMR"), laufbahnWerte(currentStudentId()), true);
}
