#include "ui/gridscrollbar.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QStyleOptionSlider>

namespace {

// The pictures of the last bars drawn, by look. Not Qt's pixmap cache: a bar dragged through a
// thousand positions would push the style's own pictures out of it. Images, not pixmaps: the
// cache outlives the application object.
QCache<QString, QImage> &pictures()
{
    static QCache<QString, QImage> cache(4 * 1024 * 1024); // cost: bytes
    return cache;
}

QString pictureKey(const QStyleOptionSlider &opt, const QStyle *style, qreal ratio)
{
    return QStringLiteral("%1-%2-%3x%4-%5-%6-%7-%8-%9-%10-%11-%12-%13")
        .arg(style->name())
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

bool GridScrollBar::isOpaque(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

void GridScrollBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        m_seeThrough = false;
    QScrollBar::changeEvent(event);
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
    if (m_seeThrough || underMouse() || isSliderDown() || testAttribute(Qt::WA_StyleSheetTarget)) {
        QScrollBar::paintEvent(event);
        return;
    }
    const QStyleOptionSlider opt = styleOption();
    const QString key = pictureKey(opt, style(), devicePixelRatioF());
    const QImage *picture = pictures().object(key);
    if (!picture) {
        const QImage image = styleImage();
        // Drawn over what lies beneath, a picture with see-through pixels would differ from the style.
        if (!isOpaque(image)) {
            m_seeThrough = true;
            QScrollBar::paintEvent(event);
            return;
        }
        auto *neu = new QImage(image);
        if (!pictures().insert(key, neu, qsizetype(image.sizeInBytes()))) {
            QScrollBar::paintEvent(event); // larger than the whole cache
            return;
        }
        picture = neu;
    }
    QPainter p(this);
    p.drawImage(0, 0, *picture);
}
