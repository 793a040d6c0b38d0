#pragma once

// The catalogue host of the windows: runs the catalogue editor modally, asks for texts, moves
// the current cell of a catalogue grid, and relays the editing actions and the sort choice to
// whoever shows them (the main window sets the relays it has).

#include <QString>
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

// A table object's dedicated editor: runCatalogEditor asks this registry by the object's table
// first and falls back to the generic list. The editor's module registers itself.
using TKatalogEditorStarter =
    std::function<bool(TBasisObjekt &object, TKatalogEditorModus mode, const QString &caption)>;
void KatalogEditorRegistrieren(const QString &tabelle, TKatalogEditorStarter starter);
void KatalogEditorAbmelden(const QString &tabelle);
TKatalogEditorStarter KatalogEditorStarter(const QString &tabelle);
