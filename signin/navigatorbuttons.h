#pragma once

// Six free-standing buttons (insert, delete, edit, post, cancel, refresh) that follow the state of
// one data source like a data-set navigator. The buttons may be widgets or actions.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <array>
#include <optional>

#include "core/db/dataset.h"

namespace db {
class DataSource;
}

// Enabled state of insert, delete, edit, post, cancel and refresh for a data set state; none for
// a state that leaves the buttons as they are.
using TNavigatorZustand = std::array<bool, 6>;
std::optional<TNavigatorZustand> NavigatorZustand(db::DatasetState state, bool hatZeilen);

class TDBNavigatorButtons
{
public:
    TDBNavigatorButtons() = default;
    ~TDBNavigatorButtons();
    TDBNavigatorButtons(const TDBNavigatorButtons &) = delete;
    TDBNavigatorButtons &operator=(const TDBNavigatorButtons &) = delete;

    QPointer<QObject> btnInsert, btnDelete, btnEdit, btnPost, btnCancel, btnRefresh;

    db::DataSource *Datasource() const { return FDatasource; }
    // Follows the source's state and row changes beside its other listeners, and sets the
    // buttons at once.
    void setDatasource(db::DataSource *source);
    // Applies the state rule now (nothing without source or data set).
    void ZustandAnwenden();

private:
    void trennen();

    QPointer<db::DataSource> FDatasource;
    QMetaObject::Connection m_zustand, m_daten, m_weg;
};
