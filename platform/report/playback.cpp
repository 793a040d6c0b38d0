#include "platform/report/playback.h"

#include <QPaintDevice>

namespace report {

void playPage(QPainter &painter, const RenderedPage &page, double dpi)
{
    // Playing a picture already maps its own resolution to the device's; only the rest is ours.
    const QPaintDevice *device = painter.device();
    const int deviceX =
        device && device->logicalDpiX() > 0 ? device->logicalDpiX() : page.picture.logicalDpiX();
    const int deviceY =
        device && device->logicalDpiY() > 0 ? device->logicalDpiY() : page.picture.logicalDpiY();
    const double sx = deviceScale(dpi) * page.picture.logicalDpiX() / deviceX;
    const double sy = deviceScale(dpi) * page.picture.logicalDpiY() / deviceY;
    painter.save();
    painter.scale(sx, sy);
    painter.drawPicture(0, 0, page.picture);
    painter.restore();
}

} // namespace report
