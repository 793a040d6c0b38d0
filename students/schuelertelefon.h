#pragma once

// The phone numbers of a student. Keeps the student's own phone and fax fields and the
// phone-number rows consistent: a changed row may update the student's field, and with
// "TelNrErgaenzen" a student without rows gets them from its own fields when the page is shown.

#include "students/schuelerabhaengigedaten.h"

class TSchuelerTelefon : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerTelefon(db::Query *query);

    void VorSpeichern() override;
    void NachSpeichern() override;
    void Lese_Daten(qint64 id) override;

    // The number of the row before the current edit, digits only.
    const QString &AlteNummer() const { return m_alteNummer; }

private:
    QString m_alteNummer;
};
