#include "groups/grids/kleinegitterfenster.h"

#include <QCloseEvent>
#include <QTimer>

#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "groups/grids/kleinegitterdaten.h"
#include "groups/gruppenaktion.h"
#include "ui/datagrid.h"

namespace groups {

TKleinesGitterFenster::TKleinesGitterFenster(TKleinesGitterDaten &daten, bool jaNeinAbbrechen,
                                             QWidget *parent)
    : TGitterFenster(parent), m_daten(daten), m_jaNeinAbbrechen(jaNeinAbbrechen)
{
    m_daten.geaendert = [this] { aenderungMelden(); };
    setDataset(&m_daten.Tabelle());
    resize(640, 520);
    uebernehmenSchliesst([this] { return Speichern(); });
    connect(btnAbbrechen(), &QPushButton::clicked, this, [this] {
        if (m_jaNeinAbbrechen) {
            reject();
            return;
        }
        // "Abbrechen" of the learning-area grades closes without saving.
        m_ohneFrage = true;
        QDialog::reject();
    });
}

TKleinesGitterFenster::~TKleinesGitterFenster() = default;

bool TKleinesGitterFenster::Laden()
{
    const bool ok = m_daten.Laden();
    neuAnzeigen(&m_daten.Tabelle());
    return ok;
}

bool TKleinesGitterFenster::Speichern()
{
    return speichernUeber([this](QString *fehler) { return m_daten.Speichern(fehler); });
}

bool TKleinesGitterFenster::AenderungenFragen()
{
    offeneEingabeBuchen();
    if (!m_daten.FModified)
        return true;
    if (!m_jaNeinAbbrechen)
        return Frage(QStringLiteral("Sollen die Änderungen gespeichert werden?"), util::mtConfirmation,
                     util::mbYesNo) != util::mrYes ||
               Speichern();
    switch (Frage(QStringLiteral("Geänderte Daten in Datenbank übertragen?"), util::mtConfirmation,
                  util::mbYes | util::mbNo | util::mbCancel)) {
    case util::mrYes:
        return Speichern();
    case util::mrNo:
        return true;
    default:
        return false;
    }
}

void TKleinesGitterFenster::showEvent(QShowEvent *event)
{
    TGitterFenster::showEvent(event);
    if (m_gezeigt || !m_ladenBeimZeigen)
        return;
    m_gezeigt = true;
    QTimer::singleShot(0, this, [this] { Laden(); });
}

bool TKleinesGitterFenster::schliessenErlaubt()
{
    return m_ohneFrage || AenderungenFragen();
}

void KleinesGitterVorbereiten(TKleinesGitterDaten &daten, TGruppenAktion &engine, bool leistungsdaten)
{
    daten.Schueler_IDs = engine.SchuelerListe();
    daten.Schuljahresabschnitts_ID = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    if (leistungsdaten)
        daten.erlaubt = [&engine](qint64 s, int k) { return engine.LeistungsdatenAendernErlaubt(s, k); };
    else
        daten.erlaubt = [&engine](qint64 s, int k) { return engine.StammdatenAendernErlaubt(s, k); };
}

} // namespace groups
