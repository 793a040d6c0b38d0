#pragma once

// The category filter in the student list's slot (used when the user turned the quick filter
// off): the combo box with the short hint, the panel with the category tree that drops below
// it, and the filter over the session's catalogues and table objects.

#include <QObject>
#include <functional>
#include <memory>

#include "core/util/schooltypes.h"
#include "selection/schuelerfilter.h"

class QFrame;
class QTreeView;
class QWidget;

// The categories' sources of the signed-in school: the status catalogue, the class, grade-level
// and course objects and the central data module's queries.
TSchuelerFilterQuellen KategorieQuellenAusSitzung(int aktAbschnittID, TSchulForm schulform,
                                                  bool externeWieAktive);

class TKategorieFilterPanel : public QObject
{
    Q_OBJECT
public:
    // slot: the list's pnlSchuelerFilter; the tree's panel floats over ueber (the list).
    TKategorieFilterPanel(QWidget *slot, QWidget *ueber);
    ~TKategorieFilterPanel() override;

    // Builds the tree, sets the default statuses and applies them once. geaendert runs after
    // every check change (the search button), zu when the panel is closed by the box.
    void Einrichten(const TSchuelerFilterQuellen &quellen, std::function<void()> geaendert,
                    std::function<void()> zu);

    TSchuelerFilter *Filter() const { return m_filter.get(); }
    // Only the default statuses checked and nothing else: the standard filter.
    bool IstStandard() const;
    bool BaumSichtbar() const;
    // A new term: the tree is rebuilt from the sources of that term (its classes and courses)
    // with the default statuses, and applied.
    void AbschnittGewechselt(const TSchuelerFilterQuellen &quellen);
    void BaumVerbergen();

    TComboBoxDis *cbFilter = nullptr;
    QWidget *layFilterIcons = nullptr;
    QFrame *pnlFilterTree = nullptr;
    QTreeView *FilterTree2 = nullptr;

private:
    std::unique_ptr<TSchuelerFilter> m_filter;
};
