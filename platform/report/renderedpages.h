#pragma once

// The result of one report run: its pages, recorded once as pictures in millimetre geometry, so
// that the preview, the printer, PDF and images play back the same drawing.

#include <QList>
#include <QPicture>
#include <QSizeF>
#include <QString>

namespace report {

struct RenderedPage
{
    QSizeF sizeMm;    // paper size of this page (portrait or landscape as laid out)
    QPicture picture; // drawn in device-independent units: 1 unit = 0.1 mm
};

struct RenderedDocument
{
    QString title; // the template's name, used as document title and default file name
    QList<RenderedPage> pages;

    int pageCount() const { return pages.size(); }
    bool isEmpty() const { return pages.isEmpty(); }
};

// Units per millimetre of the recorded pictures.
inline constexpr double kUnitsPerMm = 10.0;

// The scale a device of the given resolution (dots per inch) applies to a recorded page.
double deviceScale(double dpi);

} // namespace report
