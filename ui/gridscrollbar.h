#pragma once

// A grid's scroll bar that keeps its picture per look (size, range, position, state, palette,
// style): every grid window opens with its bars where they were, and the style draws a tall bar
// in many small parts, each cut into pieces for the raster engine's worker threads. A bar under
// the mouse or being dragged, or one whose style leaves parts see-through, is drawn by the style
// directly.

#include <QScrollBar>

class GridScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit GridScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);
    // The bar as the style draws it, into a picture of its size.
    QImage styleImage() const;
    static bool isOpaque(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStyleOptionSlider styleOption() const;
    bool m_seeThrough = false; // its style leaves parts of it to what lies beneath
};
