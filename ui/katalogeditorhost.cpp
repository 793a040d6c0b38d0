/*
 * Connects the catalogue code with the windows. Requests arriving through the TCatalogHost
 * interface are either passed on to relays, which may be empty, or carried out here on the editor
 * form or the grid. Opening an editor first looks in a registry of starters kept by table name and
 * otherwise runs the generic list form. While the host lives, it lends that form its column width
 * handler through the form's shared environment.
 */
#include "ui/katalogeditorhost.h"

#include <QHash>

#include "core/db/dataset.h"
#include "core/db/datasetmodel.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/util/registry.h"
#include "ui/basislistebearbeiten.h"
#include "ui/datagrid.h"
#include "ui/gridcolwidths.h"
#include "ui/modalhook.h"

TKatalogEditorHost::TKatalogEditorHost()
    : m_widths(std::make_unique<TGridColWidthHandler>(util::RegLayoutKey()))
{
    TKatalogEditorUmgebung env = Tfrm_BasisListe_Bearbeiten::umgebung();
    // Fills only an empty place: a handler set by someone else stays, and the destructor then
    // recognises it as foreign.
    if (!env.ColWidths) {
        env.ColWidths = m_widths.get();
        Tfrm_BasisListe_Bearbeiten::setUmgebung(env);
    }
}

TKatalogEditorHost::~TKatalogEditorHost()
{
    TKatalogEditorUmgebung env = Tfrm_BasisListe_Bearbeiten::umgebung();
    // m_widths is destroyed right after this body, so the shared environment must not keep the
    // pointer.
    if (env.ColWidths == m_widths.get()) {
        env.ColWidths = nullptr;
        Tfrm_BasisListe_Bearbeiten::setUmgebung(env);
    }
}

void TKatalogEditorHost::setEditActionsEnabled(bool add, bool edit, bool remove, bool refresh, bool apply,
                                               bool cancel)
{
    if (OnEditActions)
        OnEditActions(add, edit, remove, refresh, apply, cancel);
}

void TKatalogEditorHost::setReorganiseEnabled(bool on)
{
    if (OnReorganiseEnabled)
        OnReorganiseEnabled(on);
}

void TKatalogEditorHost::fillCatalogsSorting(TBasisObjekt &object)
{
    if (OnFillSorting)
        OnFillSorting(object);
}

bool TKatalogEditorHost::runCatalogEditor(TBasisObjekt &object, TKatalogEditorModus mode,
                                          const QString &caption)
{
    if (const TKatalogEditorStarter starter = KatalogEditorStarter(object.Tabellenname()))
        return starter(object, mode, caption);
    Tfrm_BasisListe_Bearbeiten form;
    form.setListe(&object);
    form.setModus(mode);
    form.Anzeigen();
    // Comes after Anzeigen(), so a caption given by the caller has the last word on the title.
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    const bool ok = ui::execModal(&form) == QDialog::Accepted;
    form.setListe(nullptr);
    return ok;
}

bool TKatalogEditorHost::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    return ui::askText(nullptr, caption, prompt, value);
}

void TKatalogEditorHost::selectGridColumn(QObject *grid, const QString &fieldName)
{
    // Gives null for a null pointer as well as for an object that is not a DataGrid; both are
    // ignored.
    auto *g = qobject_cast<DataGrid *>(grid);
    if (!g || !g->datasetModel() || !g->dataset())
        return;
    const int column = g->datasetModel()->columnForField(fieldName);
    const int row = g->dataset()->currentRow();
    if (column < 0 || row < 0)
        return;
    // The dataset's row number serves unchanged as the row of the model.
    g->setCurrentIndex(g->model()->index(row, column));
    g->setFocus();
}

void TKatalogEditorHost::clearGridSelection(QObject *grid)
{
    if (auto *g = qobject_cast<DataGrid *>(grid))
        g->clearSelection();
}

void TKatalogEditorHost::refreshLookupLists(db::Dataset *dataset)
{
    if (OnRefreshLookupLists)
        OnRefreshLookupLists(dataset);
}

namespace {

QHash<QString, TKatalogEditorStarter> &katalogEditorStarter()
{
    // Created at the first call, so editor modules can register during static initialisation, in
    // whatever order they are initialised.
    static QHash<QString, TKatalogEditorStarter> starter;
    return starter;
}

} // namespace

void KatalogEditorRegistrieren(const QString &tabelle, TKatalogEditorStarter starter)
{
    // Keys are lower case, so "Faecher" and "FAECHER" mean the same table. Registering a table
    // again replaces its starter.
    katalogEditorStarter().insert(tabelle.toLower(), std::move(starter));
}

void KatalogEditorAbmelden(const QString &tabelle)
{
    katalogEditorStarter().remove(tabelle.toLower());
}

TKatalogEditorStarter KatalogEditorStarter(const QString &tabelle)
{
    // An unregistered table yields an empty function, which runCatalogEditor takes as the sign to
    // use the generic form.
    return katalogEditorStarter().value(tabelle.toLower());
}
