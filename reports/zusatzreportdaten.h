#pragma once

// What the student and term change ask of the additional report data module. The module
// implements this when it exists; until then the report data module holds no pointer and the
// steps are skipped.

#include <QString>

namespace db {
class DataSource;
}

namespace reports {

class TZusatzReportdaten
{
public:
    virtual ~TZusatzReportdaten() = default;
    // Whether the loaded template uses the module's data set of that name.
    virtual bool IstRegistriert(const QString &datenmenge) const = 0;
    virtual void SchuelerJahresuebersichtHolen(int schuelerId, int schuljahr,
                                               const QString &abschnittIds) = 0;
    // qryLA_FM on the term row.
    virtual void LernabschnittSetzen(int laId) = 0;
    virtual void AnkreuzFloskelnHolen(int art) = 0;
    virtual void AnkreuzEinstellungenOeffnen() = 0;
    // Reads which teachers have a photo; asked again each time the teachers are opened.
    virtual void LehrerMitFotosErmitTeln() = 0;
    virtual bool LehrerHatFoto(int lehrerId) = 0;
    // The module's data source of that name, for the report pipelines; nullptr when unknown.
    virtual db::DataSource *DatenquelleNachName(const QString &) const { return nullptr; }
    // After a template loads: fills what its main pipeline needs (the partial grades, the chosen
    // support measures). False stops the run; the message is empty for a cancelled choice.
    virtual bool HauptpipelineVorbereiten(const QString &, QString *) { return true; }
};

} // namespace reports
