/*
 * Turns the state of a data set into enabled or disabled buttons. setDatasource connects to the
 * source's signals, each relevant signal leads to ZustandAnwenden, and that applies the six flags
 * from NavigatorZustand. The flag order and the button order there must stay the same.
 */
#include "signin/navigatorbuttons.h"

#include <QAction>
#include <QWidget>

#include "core/db/datasource.h"

namespace {

// A null pointer or an object of another type fails both casts and is skipped, so unassigned
// buttons do no harm.
void schalten(QObject *knopf, bool an)
{
    if (auto *a = qobject_cast<QAction *>(knopf))
        a->setEnabled(an);
    else if (auto *w = qobject_cast<QWidget *>(knopf))
        w->setEnabled(an);
}

} // namespace

std::optional<TNavigatorZustand> NavigatorZustand(db::DatasetState state, bool hatZeilen)
{
    switch (state) {
    case db::DatasetState::Inactive:
        return TNavigatorZustand{false, false, false, false, false, false};
    case db::DatasetState::Browse:
        // An empty data set in browse mode leaves only insert and refresh enabled.
        return TNavigatorZustand{true, hatZeilen, hatZeilen, false, false, true};
    case db::DatasetState::Edit:
    case db::DatasetState::Insert:
        return TNavigatorZustand{false, false, false, true, true, false};
    }
    return std::nullopt;
}

TDBNavigatorButtons::~TDBNavigatorButtons()
{
    // The connected lambdas hold this object's address but live with the source, so they must be
    // cut before the object goes.
    trennen();
}

void TDBNavigatorButtons::trennen()
{
    QObject::disconnect(m_zustand);
    QObject::disconnect(m_daten);
    QObject::disconnect(m_weg);
}

void TDBNavigatorButtons::setDatasource(db::DataSource *source)
{
    trennen();
    FDatasource = source;
    if (source) {
        // Signals, not the source's single state handler: other listeners keep theirs.
        m_zustand =
            QObject::connect(source, &db::DataSource::stateChanged, source, [this] { ZustandAnwenden(); });
        // Rows come and go in browse mode too (the last row deleted): delete and edit follow.
        m_daten = QObject::connect(source, &db::DataSource::dataChanged, source, [this](db::Field *feld) {
            // A null field means more than a single field changed; changes to one field do not
            // affect the buttons.
            if (!feld)
                ZustandAnwenden();
        });
        m_weg = QObject::connect(source, &QObject::destroyed, source, [this] { FDatasource = nullptr; });
    }
    ZustandAnwenden();
}

void TDBNavigatorButtons::ZustandAnwenden()
{
    db::Dataset *ds = FDatasource ? FDatasource->dataset() : nullptr;
    // Without a source or data set the buttons keep their last state.
    if (!ds)
        return;
    const auto zustand = NavigatorZustand(ds->state(), !ds->isEmpty());
    if (!zustand)
        return;
    const QObject *knoepfe[] = {btnInsert, btnDelete, btnEdit, btnPost, btnCancel, btnRefresh};
    for (size_t i = 0; i < 6; ++i)
        schalten(const_cast<QObject *>(knoepfe[i]), (*zustand)[i]);
}
