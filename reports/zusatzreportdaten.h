#pragma once

// What the student and term change ask of the additional report data module. The module
// implements this when it exists; until then the report data module holds no pointer and the
// steps are skipped.

#include <QString>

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
};

} // namespace reports
