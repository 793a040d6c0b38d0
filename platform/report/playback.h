#pragma once

// Draws a recorded page onto any device: the one playback of the devices, the preview and the
// tests. A picture scales itself by the ratio of the device's resolution to its own when played;
// playPage takes that into account.

#include <QPainter>

#include "platform/report/renderedpages.h"

namespace report {

// Draws the page with its top left at the painter's origin; dpi: the device pixels per inch wanted.
void playPage(QPainter &painter, const RenderedPage &page, double dpi);

} // namespace report
