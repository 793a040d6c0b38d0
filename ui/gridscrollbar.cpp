#include "ui/gridscrollbar.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOptionSlider>

namespace {

QString pictureKey(const QStyleOptionSlider &opt, const QStyle *style, qreal ratio)
{
    return QStringLiteral("tessil-gridbar-%1-%2x%3-%4-%5-%6-%7-%8-%9-%10-%11-%12")
        .arg(quintptr(style))
        .arg(opt.rect.width())
        .arg(opt.rect.height())
        .arg(int(opt.orientation))
        .arg(opt.minimum)
        .arg(opt.maximum)
        .arg(opt.sliderPosition)
        .arg(opt.pageStep)
        .arg(uint(opt.state))
        .arg(opt.palette.cacheKey())
        .arg(int(opt.upsideDown))
        .arg(ratio);
}

} // namespace

GridScrollBar::GridScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
}

QStyleOptionSlider GridScrollBar::styleOption() const
{
    // What QScrollBar::paintEvent hands the style for a bar with nothing pressed or hovered.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    return opt;
}

QImage GridScrollBar::styleImage() const
{
    const qreal ratio = devicePixelRatioF();
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QStyleOptionSlider opt = styleOption();
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
    return image;
}

void GridScrollBar::paintEvent(QPaintEvent *event)
{
    if (underMouse() || isSliderDown() || testAttribute(Qt::WA_StyleSheetTarget)) {
        QScrollBar::paintEvent(event);
        return;
    }
    const QStyleOptionSlider opt = styleOption();
    const QString key = pictureKey(opt, style(), devicePixelRatioF());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        const QImage image = styleImage();
        // Drawn over what lies beneath, a picture with see-through pixels would differ from the style.
        bool opaque = true;
        for (int y = 0; opaque && y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) != 255) {
                    opaque = false;
                    break;
                }
        }
        if (!opaque) {
            QScrollBar::paintEvent(event);
            return;
        }
        picture = QPixmap::fromImage(image);
        QPixmapCache::insert(key, picture);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, picture);
}
