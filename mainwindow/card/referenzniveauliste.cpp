/*
 * Keeps the pick list of the "Referenzniveau" column in step with the current cell of the language
 * grid. The object shows nothing itself: Einrichten finds the grid on the page, listens to its
 * cell changes and filters its events. Both paths lead to ListeSetzen, which works out the
 * language, asks ReferenzNiveausSetzen for the levels and puts them into the grid. The event
 * filter also stops the editor when the row has no language.
 */
#include "mainwindow/card/referenzniveauliste.h"

#include <QEvent>
#include <QKeyEvent>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// Reads the rows by index and so leaves the table's cursor alone. The result is empty when the
// table is missing, inactive or has no kuerzel field.
QStringList rnServerNiveaus()
{
    QStringList r;
    db::Dataset *t = rest::DM_REST ? rest::DM_REST->mtblReferenzniveaus : nullptr;
    const int i = t && t->isActive() ? t->fieldIndex(QStringLiteral("kuerzel")) : -1;
    for (int z = 0; i >= 0 && z < t->recordCount(); ++z)
        r << t->rowValue(z, i).toString();
    return r;
}

} // namespace

TReferenzniveauListe::TReferenzniveauListe(QWidget *seite) : TKarteiSeitenInhalt(seite)
{
    setObjectName(QStringLiteral("pnlReferenzniveauListe"));
    setFixedHeight(0);
}

void TReferenzniveauListe::Einrichten(TSchuelerKartei &)
{
    auto *grid = parentWidget()->findChild<DataGrid *>(QStringLiteral("grdSprachfolge"));
    // A repeated set-up with the same grid only refreshes the list; filters and connection are
    // added once per grid.
    if (grid && grid != m_grid) {
        m_grid = grid;
        // the grid's own edit triggers come first: the filter sits on the grid and its viewport
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        if (grid->selectionModel())
            connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    [this] { ListeSetzen(); });
    }
    ListeSetzen();
}

bool TReferenzniveauListe::niveauZelle() const
{
    return m_grid && m_grid->currentIndex().isValid() &&
           ui::columnFieldName(m_grid, m_grid->currentIndex().column())
                   .compare(QLatin1String("Referenzniveau"), Qt::CaseInsensitive) == 0;
}

// The list belongs to the whole column, not to a cell, so it has to be set again whenever the
// current cell changes.
bool TReferenzniveauListe::ListeSetzen(bool melden)
{
    if (!m_grid)
        return false;
    QString sprache = QStringLiteral("ALLE");
    if (niveauZelle()) {
        db::Dataset *d = m_grid->dataset();
        const db::Field *f =
            d && d->isActive() && !d->isEmpty() ? d->findField(QStringLiteral("Sprache")) : nullptr;
        sprache = f ? f->asString().trimmed() : QString();
        if (sprache.isEmpty()) {
            if (melden)
                ui::MessageDialog(kSpracheWaehlen, ui::mtInformation, ui::mbOK);
            // The column keeps its previous list in this case.
            return false;
        }
    }
    // Without a school object the school form falls back to sfG.
    const TReferenzNiveaus n =
        ReferenzNiveausSetzen(sprache, EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG, rnServerNiveaus());
    DataGrid::ValueList werte;
    for (int i = 0; i < n.Schluessel.size(); ++i)
        werte.append({n.Schluessel.value(i), n.Eintraege.value(i)});
    m_grid->setValueList(QStringLiteral("Referenzniveau"), werte);
    return true;
}

bool TReferenzniveauListe::eventFilter(QObject *watched, QEvent *event)
{
    // opening the reference level of a row without language is refused with the message
    bool oeffnet = false;
    // Mouse events arrive at the viewport and key events at the grid, hence the two different
    // objects tested.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_grid->viewport())
        oeffnet = true;
    else if (event->type() == QEvent::KeyPress && watched == m_grid) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // F2, Alt+Down and any printable character count as opening the cell; a plain Down only
        // moves on.
        oeffnet = k->key() == Qt::Key_F2 ||
                  (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) ||
                  (!k->text().isEmpty() && k->text().at(0).isPrint());
    }
    // The list is set again just before the editor opens, so a language entered since the last
    // cell change counts. Returning true swallows the event, and the editor stays shut.
    if (oeffnet && niveauZelle() && !ListeSetzen(true))
        return true;
    return TKarteiSeitenInhalt::eventFilter(watched, event);
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("tsLaufbahnInfo", 20, mainwindow::TReferenzniveauListe);
