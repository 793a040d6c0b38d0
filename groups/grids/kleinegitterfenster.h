#pragma once

// The frame of the small group grids: the grid over the form's table, the close question and
// the save through the data class.

#include <memory>

#include "groups/grids/gitterfenster.h"

namespace groups {

class TGruppenAktion;
class TKleinesGitterDaten;

class TKleinesGitterFenster : public TGitterFenster
{
    Q_OBJECT
public:
    // jaNeinAbbrechen: the question "Geänderte Daten in Datenbank übertragen?" (Yes/No/Cancel);
    // otherwise "Sollen die Änderungen gespeichert werden?" (Yes/No).
    TKleinesGitterFenster(TKleinesGitterDaten &daten, bool jaNeinAbbrechen, QWidget *parent = nullptr);
    ~TKleinesGitterFenster() override;

    bool Laden();
    bool Speichern();
    // Unsaved changes: asks; true when the caller may go on.
    bool AenderungenFragen();

protected:
    void showEvent(QShowEvent *event) override;
    // Loads on show (the Latin form waits for a language).
    bool m_ladenBeimZeigen = true;

private:
    bool schliessenErlaubt() override;

    TKleinesGitterDaten &m_daten;
    bool m_jaNeinAbbrechen = true;
    bool m_gezeigt = false;
};

// The selection and the school's current term for a small grid.
void KleinesGitterVorbereiten(TKleinesGitterDaten &daten, TGruppenAktion &engine, bool leistungsdaten);

} // namespace groups
