#pragma once

// What the catalogue objects need of the windows above them: the main window's editing actions
// and sort choice, the generic catalogue editor, the grid and a text question. The user
// interface installs one host at start; without a host these steps do nothing (tests, tools).

#include <QString>

class QObject;
class TBasisObjekt;

namespace db {
class Dataset;
}

enum class TKatalogEditorModus { Bearbeiten, NeuEingeben, Auswaehlen };

class TCatalogHost
{
public:
    virtual ~TCatalogHost() = default;

    // The six editing actions of the main window (add, edit, delete, refresh, apply, cancel).
    virtual void setEditActionsEnabled(bool /*add*/, bool /*edit*/, bool /*remove*/, bool /*refresh*/,
                                       bool /*apply*/, bool /*cancel*/)
    {
    }
    virtual void setReorganiseEnabled(bool /*on*/) {}
    // Fills the main window's sort choice from the object's sort definitions.
    virtual void fillCatalogsSorting(TBasisObjekt & /*object*/) {}

    // Shows the catalogue editor modally; true when it closed with OK.
    virtual bool runCatalogEditor(TBasisObjekt & /*object*/, TKatalogEditorModus /*mode*/,
                                  const QString & /*caption*/)
    {
        return false;
    }
    // Asks for a text; value holds the offered text and takes the answer. False when cancelled.
    virtual bool inputQuery(const QString & /*caption*/, const QString & /*prompt*/, QString & /*value*/)
    {
        return false;
    }

    // Grid of a catalogue: make the column current and focus the grid; clear its row marks.
    virtual void selectGridColumn(QObject * /*grid*/, const QString & /*fieldName*/) {}
    virtual void clearGridSelection(QObject * /*grid*/) {}

    // Refreshes the lookup lists of the central data module that read this dataset.
    virtual void refreshLookupLists(db::Dataset * /*dataset*/) {}
};

// The installed host (none by default); the caller keeps ownership.
TCatalogHost *CatalogHost();
void SetCatalogHost(TCatalogHost *host);
