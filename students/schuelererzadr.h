#pragma once

// The guardians of the current student (SchuelerErzAdr): a warning when a second person is
// entered for a single-parent kind, the displayed postal code from the place, and a deleted
// guardian leaves his person groups together with his row.

#include "students/schuelerabhaengigedaten.h"

class TSchuelerErzAdr : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerErzAdr(db::Query *query);

    void VorSpeichern() override;
    // Deletes the guardian's person-group rows and his row in one transaction, then shows the
    // rows again; the data set's own delete is not needed then and ends silently.
    void DoBeforeDelete() override;

    // The question text for a single-parent kind with a second person.
    static QString ZweitePersonFrage(const QString &erzieherArt);
    static bool EinzelElternArt(const QString &erzieherArt);
};
