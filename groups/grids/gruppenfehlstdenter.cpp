/*
 * Opens a modal grid in which absence totals are typed in by hand. GruppenFehlStdEnterZeigen
 * builds the data object on the engine's connection, prepares it and hands it to the window. The
 * window's constructor then sets up the columns before the grid gets the table.
 */
#include "groups/grids/gruppenfehlstdenter.h"

#include "core/db/field.h"
#include "groups/grids/gitterregister.h"
#include "groups/grids/kleinegitterdaten.h"
#include "groups/gruppenaktion.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace groups {

TFrm_GruppenFehlStdEnter::TFrm_GruppenFehlStdEnter(std::unique_ptr<TGruppenFehlStdEnterDaten> daten,
                                                   QWidget *parent)
    : TKleinesGitterFenster(*daten, true, parent), m_daten(std::move(daten))
{
    setObjectName(QStringLiteral("TFrm_GruppenFehlStdEnter"));
    setWindowTitle(QStringLiteral("Fehlstunden-Summen manuell eingeben"));
    db::MemTable &t = m_daten->Tabelle();
    for (const char *f : {"ID", "Modified"})
        t.fieldByName(QLatin1String(f))->setVisible(false);
    t.fieldByName(QStringLiteral("Klasse"))->setReadOnly(true);
    // Taken off and set again, because the grid reads field visibility when it gets its model.
    setDataset(nullptr);
    setDataset(&t);
}

TFrm_GruppenFehlStdEnter::~TFrm_GruppenFehlStdEnter() = default;

bool GruppenFehlStdEnterZeigen(TGruppenAktion &engine, const QVariantMap &)
{
    // No connection means no window, and the caller gets false as after a cancel.
    db::Connection *c = engine.Verbindung();
    if (!c)
        return false;
    auto daten = std::make_unique<TGruppenFehlStdEnterDaten>(*c);
    KleinesGitterVorbereiten(*daten, engine, false);
    TFrm_GruppenFehlStdEnter f(std::move(daten));
    return ui::execModal(&f) == QDialog::Accepted;
}

} // namespace groups

TESSIL_GITTER_FENSTER("TFrm_GruppenFehlStdEnter", &groups::GruppenFehlStdEnterZeigen);
