// The class of a person-group member, read through the module's class queries.

#include "core/db/field.h"
#include "core/db/query.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"
#include "reports/sqlholder.h"

QString TdmZ::PersonKlasse(QChar art, int personId)
{
    const bool schueler = art == u'S';
    if (!m_dm || personId <= 0 || (!schueler && art != u'E'))
        return {};
    db::Query *q = QueryByName(schueler ? QStringLiteral("qryKlasseZuSchueler") : QStringLiteral("qryKlasseZuErzieher"));
    if (!q || !m_dm->ReportSQLHolder().SetParamValues(q, QStringLiteral("dmZ"), {personId}, true) || !q->isActive() ||
        q->isEmpty() || !q->findField(QStringLiteral("Klasse")))
        return {};
    // The student's statement gives the class of each of the student's terms in no set order: the
    // school's current term counts, else the latest one.
    const int klasse = q->fieldIndex(QStringLiteral("Klasse"));
    const int jahr = q->fieldIndex(QStringLiteral("Jahr")), abschnitt = q->fieldIndex(QStringLiteral("Abschnitt"));
    if (jahr < 0 || abschnitt < 0)
        return q->rowValue(0, klasse).toString();
    const int aktuell = m_dm->AktuellesSchuljahr() * 10 + m_dm->AktuellerAbschnitt();
    int besteZeile = 0, bester = -1;
    for (int r = 0; r < q->recordCount(); ++r) {
        const int term = q->rowValue(r, jahr).toInt() * 10 + q->rowValue(r, abschnitt).toInt();
        if (term == aktuell)
            return q->rowValue(r, klasse).toString();
        if (term > bester) {
            bester = term;
            besteZeile = r;
        }
    }
    return q->rowValue(besteZeile, klasse).toString();
}
