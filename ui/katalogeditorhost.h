#pragma once

// The catalogue host of the windows: runs the catalogue editor modally, asks for texts, moves
// the current cell of a catalogue grid, and relays the editing actions and the sort choice to
// whoever shows them (the main window sets the relays it has).

#include <functional>
#include <memory>

#include "core/tableobjects/cataloghost.h"

class TGridColWidthHandler;

class TKatalogEditorHost : public TCatalogHost
{
public:
    // Keeps the editor's column widths under the program's layout key while the host lives.
    TKatalogEditorHost();
    ~TKatalogEditorHost() override;

    void setEditActionsEnabled(bool add, bool edit, bool remove, bool refresh, bool apply,
                               bool cancel) override;
    void setReorganiseEnabled(bool on) override;
    void fillCatalogsSorting(TBasisObjekt &object) override;
    bool runCatalogEditor(TBasisObjekt &object, TKatalogEditorModus mode, const QString &caption) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    void selectGridColumn(QObject *grid, const QString &fieldName) override;
    void clearGridSelection(QObject *grid) override;
    void refreshLookupLists(db::Dataset *dataset) override;

    // Relays (empty: nothing happens).
    std::function<void(bool add, bool edit, bool remove, bool refresh, bool apply, bool cancel)>
        OnEditActions;
    std::function<void(bool on)> OnReorganiseEnabled;
    std::function<void(TBasisObjekt &object)> OnFillSorting;
    std::function<void(db::Dataset *dataset)> OnRefreshLookupLists;

private:
    std::unique_ptr<TGridColWidthHandler> m_widths;
};
