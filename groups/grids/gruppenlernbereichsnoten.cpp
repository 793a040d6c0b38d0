/*
 * A modal grid for two grade columns, NoteGS and NoteNW, filled from a fixed list of 1 to 6. The
 * opener takes connection and school form, prepares the data object and gives it to the window,
 * which owns it from then on. The school form decides the heading of the first grade column.
 */
#include "groups/grids/gruppenlernbereichsnoten.h"

#include "core/db/field.h"
#include "core/school/eigeneschule.h"
#include "groups/grids/gitterregister.h"
#include "groups/grids/kleinegitterdaten.h"
#include "groups/gruppenaktion.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace groups {

TFrm_GruppenLernbereichsNoten::TFrm_GruppenLernbereichsNoten(
    std::unique_ptr<TGruppenLernbereichsNotenDaten> daten, const QString &schulform, QWidget *parent)
    : TKleinesGitterFenster(*daten, false, parent), m_daten(std::move(daten))
{
    setObjectName(QStringLiteral("TFrm_GruppenLernbereichsNoten"));
    setWindowTitle(QStringLiteral("Lernbereichsnoten eingeben"));
    db::MemTable &t = m_daten->Tabelle();
    for (const char *f : {"Abschnitt_ID", "Modified"})
        t.fieldByName(QLatin1String(f))->setVisible(false);
    t.fieldByName(QStringLiteral("Klasse"))->setReadOnly(true);
    // The heading depends on the school form, which may be an empty string when no school is
    // loaded.
    t.fieldByName(QStringLiteral("NoteGS"))
        ->setDisplayLabel(TGruppenLernbereichsNotenDaten::TitelErsteNote(schulform));
    // The empty entry clears the grade.
    const DataGrid::ValueList noten{{"", ""},   {"1", "1"}, {"2", "2"}, {"3", "3"},
                                    {"4", "4"}, {"5", "5"}, {"6", "6"}};
    grid()->setValueList(QStringLiteral("NoteGS"), noten);
    grid()->setValueList(QStringLiteral("NoteNW"), noten);
    // Set anew so that the grid's model is built after visibility and heading are fixed.
    setDataset(nullptr);
    setDataset(&t);
}

TFrm_GruppenLernbereichsNoten::~TFrm_GruppenLernbereichsNoten() = default;

// Reads the flag straight from the data object, so there is no copy to keep in step.
bool TFrm_GruppenLernbereichsNoten::FNeedStore() const
{
    return m_daten->FModified;
}

bool GruppenLernbereichsNotenZeigen(TGruppenAktion &engine, const QVariantMap &)
{
    db::Connection *c = engine.Verbindung();
    if (!c)
        return false;
    auto daten = std::make_unique<TGruppenLernbereichsNotenDaten>(*c);
    KleinesGitterVorbereiten(*daten, engine, true);
    TFrm_GruppenLernbereichsNoten f(std::move(daten),
                                    EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString());
    return ui::execModal(&f) == QDialog::Accepted;
}

} // namespace groups

TESSIL_GITTER_FENSTER("TFrm_GruppenLernbereichsNoten", &groups::GruppenLernbereichsNotenZeigen);
