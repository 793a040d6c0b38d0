// Row check boxes and sorting by a click on a column title of the data grid.

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "ui/datagrid.h"

namespace datagridauswahltest {

// Joins a three-row table in memory to a grid with check boxes and title sorting switched on. The
// table is declared before the grid, so it is built first and destroyed last, and the pointer
// given to setDataset stays valid for the grid's whole life.
struct Gitter
{
    db::MemTable kurse;
    DataGrid grid;

    Gitter()
    {
        kurse.addField(QStringLiteral("ID"), db::FieldType::Integer);
        kurse.addField(QStringLiteral("Kurs"), db::FieldType::String, 20);
        // The loaded order M, D, E differs from both the ascending order D, E, M and the
        // descending order M, E, D, so either sort direction shows in the names.
        kurse.loadRows({{1, QStringLiteral("M-GK1")}, {2, QStringLiteral("D-LK1")}, {3, QStringLiteral("E-GK2")}});
        grid.resize(400, 300);
        grid.setDataset(&kurse);
        grid.setRowCheckBoxes(true);
        grid.setTitleSorting(true);
    }
    QStringList kursNamen() const
    {
        QStringList out;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            out << grid.model()->index(r, 1).data().toString();
        return out;
    }
    // Turns the checked row numbers into names, which lets a test see whether a tick stays with
    // its record when sorting moves the rows.
    QStringList angekreuzt() const
    {
        QStringList out;
        for (int r : grid.checkedRows())
            out << grid.model()->index(r, 1).data().toString();
        return out;
    }
};

TEST(DataGridAuswahl, ZeilenhakenSindDieMarkiertenZeilen)
{
    Gitter g;
    EXPECT_TRUE(g.grid.rowCheckBoxes());
    EXPECT_EQ(g.grid.selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_TRUE(g.grid.checkedRows().isEmpty());
    // a click on the row header ticks the row, a second one unticks it
    g.grid.show();
    QHeaderView *kopf = g.grid.verticalHeader();
    const QPoint mitte(kopf->width() / 2, kopf->sectionViewportPosition(2) + kopf->sectionSize(2) / 2);
    QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {}, mitte);
    EXPECT_EQ(g.angekreuzt(), QStringList{QStringLiteral("E-GK2")});
    // The ticks are the selection itself: selecting one cell with the Rows flag widens to the
    // whole row and adds row 0 to the ticked row 2.
    g.grid.selectionModel()->select(g.grid.model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(g.grid.checkedRows(), (QList<int>{0, 2}));
    QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {}, mitte);
    EXPECT_EQ(g.grid.checkedRows(), QList<int>{0});
    g.grid.setRowCheckBoxes(false);
    EXPECT_FALSE(g.grid.rowCheckBoxes());
}

TEST(DataGridAuswahl, TitelklickSortiertUndBehaeltDieHaken)
{
    Gitter g;
    g.grid.selectionModel()->select(g.grid.model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    g.grid.show();
    QHeaderView *titel = g.grid.horizontalHeader();
    const QPoint kurs(titel->sectionViewportPosition(1) + titel->sectionSize(1) / 2, titel->height() / 4);
    QTest::mouseClick(titel->viewport(), Qt::LeftButton, {}, kurs);
    EXPECT_EQ(g.kursNamen(), (QStringList{QStringLiteral("D-LK1"), QStringLiteral("E-GK2"), QStringLiteral("M-GK1")}));
    // Ascending order moved M-GK1 from row 0 to row 2, and the tick moved with it.
    EXPECT_EQ(g.angekreuzt(), QStringList{QStringLiteral("M-GK1")});
    QTest::mouseClick(titel->viewport(), Qt::LeftButton, {}, kurs);
    EXPECT_EQ(g.kursNamen(), (QStringList{QStringLiteral("M-GK1"), QStringLiteral("E-GK2"), QStringLiteral("D-LK1")}));
    // The second click on the same title reverses the order, and the table itself holds that
    // order.
    EXPECT_EQ(g.kurse.sortOrder(), QStringLiteral("Kurs DESC"));
    EXPECT_EQ(g.angekreuzt(), QStringList{QStringLiteral("M-GK1")});
}

} // namespace datagridauswahltest
