#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "ui/datagrid.h"
#include "ui/gridscrollbar.h"

namespace {

QImage bild(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct Lage
{
    Qt::Orientation orientation;
    int value;
    bool enabled;
    QColor beneath; // the window colour the bar is painted over
};

// The kept picture shows the bar exactly as the style draws it, the first time and from the
// cache, over any background, and follows a new position.
TEST(GridScrollBar, PaintsWhatTheStylePaints)
{
    const Lage lagen[] = {
        {Qt::Vertical, 0, true, Qt::white},       {Qt::Vertical, 370, true, Qt::white},
        {Qt::Vertical, 1000, true, Qt::red},      {Qt::Vertical, 500, false, Qt::white},
        {Qt::Horizontal, 0, true, Qt::white},     {Qt::Horizontal, 640, true, Qt::blue},
        {Qt::Horizontal, 1000, false, Qt::green},
    };
    for (const Lage &l : lagen) {
        SCOPED_TRACE(testing::Message() << "orientation " << int(l.orientation) << " value " << l.value
                                        << " enabled " << l.enabled);
        GridScrollBar kept(l.orientation);
        QScrollBar plain(l.orientation);
        const QSize size = l.orientation == Qt::Vertical ? QSize(16, 700) : QSize(900, 16);
        for (QScrollBar *bar : {static_cast<QScrollBar *>(&kept), &plain}) {
            QPalette pal = bar->palette();
            pal.setColor(QPalette::Window, l.beneath);
            bar->setPalette(pal);
            bar->setRange(0, 1000);
            bar->setPageStep(120);
            bar->setValue(l.value);
            bar->setEnabled(l.enabled);
            bar->resize(size);
        }
        // An opaque picture is what the bar keeps; otherwise the style would draw it directly.
        ASSERT_TRUE(GridScrollBar::isOpaque(kept.styleImage()));
        const QImage expected = bild(plain);
        EXPECT_EQ(bild(kept), expected) << "first paint";
        EXPECT_EQ(bild(kept), expected) << "from the cache";
        kept.setValue(l.value == 0 ? 10 : 0);
        plain.setValue(kept.value());
        EXPECT_EQ(bild(kept), bild(plain)) << "moved";
    }
}

// A data grid scrolls with the kept bars as with Qt's own.
TEST(GridScrollBar, TheGridsBarsScroll)
{
    QStandardItemModel model(200, 30);
    DataGrid grid;
    grid.setModel(&model);
    grid.resize(400, 300);
    ASSERT_NE(qobject_cast<GridScrollBar *>(grid.verticalScrollBar()), nullptr);
    ASSERT_NE(qobject_cast<GridScrollBar *>(grid.horizontalScrollBar()), nullptr);
    grid.show();
    ASSERT_GT(grid.verticalScrollBar()->maximum(), 0);
    grid.verticalScrollBar()->setValue(50);
    EXPECT_EQ(grid.rowAt(0), 50);
    grid.scrollTo(model.index(150, 25));
    EXPECT_GT(grid.horizontalScrollBar()->value(), 0);
    EXPECT_LE(grid.rowAt(0), 150);
    EXPECT_GE(grid.rowAt(grid.viewport()->height() - 1), 150);
}

} // namespace
