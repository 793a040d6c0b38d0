#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/flowlayout.h"

namespace {

// Five buttons of 100 pixels wrap into as many rows as the width needs, none beyond the right edge,
// and the row asks for no more width than one button.
TEST(FlowLayout, RowWrapsToTheWidthOfItsPane)
{
    QWidget pane;
    auto *layout = new TFlowLayout(&pane, 6);
    QList<QPushButton *> knoepfe;
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(QStringLiteral("Knopf %1").arg(i), &pane);
        b->setFixedSize(100, 24);
        layout->addWidget(b);
        knoepfe << b;
    }
    EXPECT_EQ(layout->minimumSize().width(), 100);
    EXPECT_EQ(layout->sizeHint(), QSize(5 * 100 + 4 * 6, 24));

    struct Fall
    {
        int breite, zeilen;
    } faelle[] = {{524, 1}, {523, 2}, {306, 3}, {250, 3}, {205, 5}, {100, 5}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.breite);
        EXPECT_EQ(layout->heightForWidth(f.breite), f.zeilen * 24 + (f.zeilen - 1) * 6);
        layout->setGeometry(QRect(0, 0, f.breite, layout->heightForWidth(f.breite)));
        QList<int> zeilen;
        for (QPushButton *b : knoepfe) {
            EXPECT_LE(b->geometry().right(), f.breite - 1);
            if (!zeilen.contains(b->y()))
                zeilen << b->y();
        }
        EXPECT_EQ(zeilen.size(), f.zeilen);
    }

    // A hidden button leaves no gap.
    knoepfe[0]->hide();
    layout->setGeometry(QRect(0, 0, 524, 24));
    EXPECT_EQ(knoepfe[1]->x(), 0);
}

} // namespace
