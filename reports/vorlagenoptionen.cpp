/*
 * Carries a template's overview options into the report data module and adds some of that module's
 * fields to the school report data. Options act at once, by changing the module's selection and
 * lists. The added fields are closures that look up their query at each call, so they deliver the
 * row current at that moment.
 */
#include "reports/vorlagenoptionen.h"

#include <QPointer>

#include "platform/report/template.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "reports/dmreports.h"
#include "reports/schulberichtsdaten.h"

namespace reports {

namespace {

// Tells a parameter that is present but empty from an absent one, which the value alone does not
// show.
bool hatParameter(const report::Template &tpl, const char *name)
{
    for (const report::Parameter &p : tpl.parameters) {
        if (p.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void VorlagenOptionenAnwenden(const report::Template &tpl, TdmReports &dm)
{
    const QString jahrgaenge = tpl.parameter(QStringLiteral("UebersichtJahrgaenge")).trimmed();
    if (!jahrgaenge.isEmpty())
        dm.SetUebersichtEx(true, jahrgaenge);
    if (hatParameter(tpl, "Faecherliste")) {
        // the subjects of the whole term: the run's students are not read yet
        dm.SetUebersichtFilterAuFKlassen_ID(0);
        dm.LoadAlleFaecherListe(tpl.parameter(QStringLiteral("Faecherliste")).trimmed(), true);
        // the averages count the students printed, not the one the report query held before the run
        if (db::MemTable *kopf = dm.MemTableByName(QStringLiteral("mdAlleFaecherHeader")); kopf && kopf->isActive()) {
            // Clears count and average in each header row but keeps the rows themselves; a failed
            // post is cancelled before the cursor moves on.
            for (kopf->first(); !kopf->eof(); kopf->next()) {
                if (!kopf->edit())
                    break;
                kopf->fieldByName(QStringLiteral("Count"))->setValue(0);
                kopf->fieldByName(QStringLiteral("Durchschnitt"))->setValue(0.0);
                if (!kopf->post())
                    kopf->cancel();
            }
            kopf->first();
        }
    }
}

void ModulfelderErgaenzen(SchulBerichtsdaten &daten, TdmReports &dm)
{
    // The closures may outlive the module. QPointer becomes null when it is destroyed, and they
    // then return an empty string.
    QPointer<TdmReports> modul(&dm);
    // Just the pointers to both names are captured, so callers must pass text that lives as long
    // as the closure, as the literals below do.
    auto aus = [modul](const char *query, const char *feld) {
        return [modul, query, feld]() -> QVariant {
            db::Query *q = modul ? modul->QueryByName(QString::fromLatin1(query)) : nullptr;
            // A closed or empty query, an unknown field and a null value all print as empty text.
            const db::Field *f = q && q->isActive() && !q->isEmpty() ? q->findField(QString::fromLatin1(feld))
                                                                     : nullptr;
            if (!f || f->isNull())
                return QString();
            if (f->dataType() == db::FieldType::Date || f->dataType() == db::FieldType::DateTime)
                return f->asDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
            return f->asString();
        };
    };
    daten.ergaenzen(QStringLiteral("EigeneSchule"), QStringLiteral("Schulleiter"),
                    aus("qryEigeneSchule", "Schulleiter"));
    for (const char *feld : {"BerufsBezeichnung", "DatumVonGesamt", "DatumBisGesamt", "KLVorname", "KLNachname",
                             "AbteilungsLeiterMW", "AbteilungsLeiterVorname", "AbteilungsLeiterName"})
        daten.ergaenzen(QStringLiteral("Lernabschnitte"), QString::fromLatin1(feld),
                        aus("qrySchuelerLernabschnitte", feld));
}

} // namespace reports
