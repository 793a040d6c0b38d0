/*
 * Shows the rows of a term change raster in an editable grid and offers bulk edits on the selected
 * ones. The grid works directly on the raster's own table, so the raster must exist as long as the
 * grid is used, and there is no copy to write back. The constructor wires grid and popup;
 * SpaltenEinrichten then decides by field name which columns appear and which texts stand for
 * their keys. Selected rows leave the widget as record numbers, which the raster's bulk methods
 * take.
 */
#include "groups/dialoge/abschnittswechselgrid.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "groups/dialoge/angabenschuljahreswechsel.h"
#include "groups/gruppenaktion.h"
#include "masterdata/versetzer.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace groups {

namespace {

// Reads key and text from an in-memory catalogue by field name. A missing or closed table and an
// unknown field all give an empty list, which the caller can test in one go.
DataGrid::ValueList awWerteAus(db::MemTable *t, const char *key, const char *anzeige)
{
    DataGrid::ValueList liste;
    if (!t || !t->isActive())
        return liste;
    const int k = t->fieldIndex(QString::fromLatin1(key)), a = t->fieldIndex(QString::fromLatin1(anzeige));
    if (k < 0 || a < 0)
        return liste;
    for (int i = 0; i < t->recordCount(); ++i) {
        // From here the local key hides the parameter of the same name; the field was already
        // resolved to k above. Only the key is trimmed, so " 12 " is listed as "12" while its text
        // stays as stored.
        const QString key = t->rowValue(i, k).toString().trimmed();
        if (!key.isEmpty())
            liste << qMakePair(key, t->rowValue(i, a).toString());
    }
    return liste;
}

// Key and text of each row of a catalogue table of the school database.
DataGrid::ValueList awWerteAusSql(db::Connection *c, const QString &sql)
{
    DataGrid::ValueList liste;
    db::ResultSet rs;
    // A missing connection or a failed select gives the same empty list as a catalogue without
    // rows.
    if (!c || !c->select(sql, rs, QVariantMap()))
        return liste;
    for (const auto &zeile : rs.rows) {
        const QString key = zeile.value(0).toString().trimmed();
        if (!key.isEmpty())
            liste << qMakePair(key, zeile.value(1).toString());
    }
    return liste;
}

} // namespace

void AbschnittswechselFortschritt(int position, int maximum)
{
    if (QProgressBar *p = GruppenAktion ? GruppenAktion->Progress.data() : nullptr) {
        // The maximum is kept at 1 or more because a QProgressBar with the range 0 to 0 turns into
        // a busy indicator.
        p->setMaximum(std::max(maximum, 1));
        p->setValue(position);
        // With a maximum of 10 the bar shows for positions 1 to 9 and is hidden at 0 and 10, so
        // the last step of a loop also takes it away.
        p->setVisible(position > 0 && position < maximum);
    }
    // Excluded input events are not discarded: Qt delivers them at the next event processing
    // without this flag.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TAbschnittswechselGrid::TAbschnittswechselGrid(TAbschnittswechselRaster &raster, QWidget *parent)
    : QWidget(parent), m_raster(raster), m_grid(new DataGrid(this)), m_popup(new QMenu(this))
{
    m_grid->setObjectName(QStringLiteral("grdSchueler"));
    m_grid->setDataset(&raster.Raster());
    m_grid->setAllowedOperations(DataGrid::AllowUpdate);
    // Whole rows must be selected, since selectedRows in AusgewaehlteZeilen reports only rows
    // selected across their columns.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setRecordCountVisible(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_grid);
    QAction *aendern = m_popup->addAction(QStringLiteral("Daten bei ausgewählten Schülern ändern"));
    aendern->setObjectName(QStringLiteral("mnuDatenAendern"));
    connect(aendern, &QAction::triggered, this, &TAbschnittswechselGrid::AusgewaehlteDatenAendern);
    QAction *alle = m_popup->addAction(QStringLiteral("Alle auswählen"));
    alle->setObjectName(QStringLiteral("mnuAlleAuswaehlen"));
    connect(alle, &QAction::triggered, this, &TAbschnittswechselGrid::AlleAuswaehlen);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The flag is tested at each request, so PopupAktiv needs no reconnecting. For a scroll
        // area Qt reports the position in viewport coordinates, hence the mapping through the
        // viewport.
        if (m_popupAn)
            m_popup->popup(m_grid->viewport()->mapToGlobal(p));
    });
}

void TAbschnittswechselGrid::PopupAktiv(bool an)
{
    m_popupAn = an;
}

void TAbschnittswechselGrid::SpaltenEinrichten(bool mitVermerk)
{
    db::MemTable &r = m_raster.Raster();
    const bool bk = m_raster.Schulform() == QLatin1String("BK");
    bool mitFoerder = false;
    if (rest::DM_REST && rest::DM_REST->mtblFSP && rest::DM_REST->mtblFSP->isActive())
        mitFoerder = rest::DM_REST->mtblFSP->recordCount() > 0;
    // Field name and whether the column is shown in this school form and mode.
    const QList<QPair<const char *, bool>> spalten{{"Name", true},
                                                   {"JGIntern", true},
                                                   {"KlasseAlt", true},
                                                   {"SGL", bk},
                                                   {"VersetzungKrz", mitVermerk},
                                                   {"SGL_neu", bk},
                                                   {"JahrgangNeu", true},
                                                   {"KlasseNeu", true},
                                                   {"PruefOrdnung", true},
                                                   {"Foerderschwerpunkt_ID", mitFoerder},
                                                   {"Fachklasse_ID", bk},
                                                   {"OrgFormKrz", true}};
    // Everything is hidden first, so a field not listed above, such as ASDJahrgangNeu, stays out
    // of sight while the code can still read it from the table.
    for (int i = 0; i < r.fieldCount(); ++i)
        m_grid->setColumnHidden(i, true);
    for (const auto &[name, sichtbar] : spalten) {
        const int idx = r.fieldIndex(QString::fromLatin1(name));
        if (idx < 0)
            continue;
        m_grid->setColumnHidden(idx, !sichtbar);
        m_grid->setColumnWidth(idx, QString::fromLatin1(name) == QLatin1String("Name") ? 200 : 125);
    }
    m_grid->setLookupColumn(QStringLiteral("KlasseNeu"));
    m_grid->setLookupColumn(QStringLiteral("JahrgangNeu"));
    m_grid->setValueList(QStringLiteral("VersetzungKrz"), Versetzungsvermerke());
    if (rest::DM_REST) {
        // For this and the following catalogues an empty list is not set, so the column keeps
        // whatever it had before.
        const auto po = awWerteAus(rest::DM_REST->mtblPruefOrdnungen, "PO_Krz", "PO_Name");
        if (!po.isEmpty())
            m_grid->setValueList(QStringLiteral("PruefOrdnung"), po);
        const auto of = awWerteAus(rest::DM_REST->mtblOrgForm, "schluessel", "text");
        if (!of.isEmpty())
            m_grid->setValueList(QStringLiteral("OrgFormKrz"), of);
    }
    // The keys of branch, support focus and trade class show their texts.
    db::Connection *c = m_raster.Connection();
    const auto sgl =
        awWerteAusSql(c, QStringLiteral("select SGL, Schulform2 from EigeneSchule_Schulformen order by SGL"));
    if (!sgl.isEmpty()) {
        m_grid->setValueList(QStringLiteral("SGL"), sgl);
        m_grid->setValueList(QStringLiteral("SGL_neu"), sgl);
    }
    const auto fsp = awWerteAusSql(
        c,
        QStringLiteral("select ID, Bezeichnung from K_Foerderschwerpunkt order by Sortierung, Bezeichnung"));
    if (!fsp.isEmpty())
        m_grid->setValueList(QStringLiteral("Foerderschwerpunkt_ID"), fsp);
    const auto fk = awWerteAusSql(
        c, QStringLiteral("select ID, Bezeichnung from EigeneSchule_Fachklassen order by Bezeichnung"));
    if (!fk.isEmpty())
        m_grid->setValueList(QStringLiteral("Fachklasse_ID"), fk);
    // The count matches the leading entries of the column list: Name, JGIntern and KlasseAlt, plus
    // SGL at "BK". Reordering that list means adapting it here.
    m_grid->setFrozenColumns(bk ? 4 : 3);
}

QList<int> TAbschnittswechselGrid::AusgewaehlteZeilen() const
{
    QList<int> zeilen;
    if (!m_grid->selectionModel())
        return zeilen;
    // Model rows count from 0, record numbers from 1. Qt promises no order for the selection, so
    // rows 4, 0 and 2 become 5, 1 and 3 here and 1, 3, 5 after sorting.
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        zeilen << i.row() + 1;
    std::sort(zeilen.begin(), zeilen.end());
    return zeilen;
}

void TAbschnittswechselGrid::AusgewaehlteDatenAendern()
{
    // The rows are taken before the dialog opens and used after it. Cancelling leaves both data
    // and selection as they were; the selection is cleared only once the change has been passed
    // on.
    const QList<int> zeilen = AusgewaehlteZeilen();
    if (zeilen.isEmpty())
        return;
    TFrm_AngabenSchuljahreswechsel dlg(m_raster, this);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    m_raster.AusgewaehlteDatenAendern(zeilen, dlg.Angaben());
    m_grid->clearSelection();
}

void TAbschnittswechselGrid::AlleAuswaehlen()
{
    m_grid->selectAll();
}

} // namespace groups
