#include "platform/report/playback.h"

#include <QPaintDevice>

namespace report {

void playPage(QPainter &painter, const RenderedPage &page, double dpi)
{
    painter.save();
    // Playing a picture scales it by the device's resolution over the picture's own; the page is
    // then scaled to the resolution asked for.
    double s = deviceScale(dpi);
    if (const QPaintDevice *device = painter.device(); device && device->logicalDpiY() > 0)
        s *= double(page.picture.logicalDpiY()) / device->logicalDpiY();
    painter.scale(s, s);
    const_cast<QPicture &>(page.picture).play(&painter);
    painter.restore();
}

} // namespace report
