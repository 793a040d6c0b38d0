#pragma once

// One change to the fonts of a whole template: a font name set on every component, or every
// font size changed by a number of points. Subreports are changed before the body that holds them.

#include <QString>

#include "platform/report/template.h"

namespace report {

struct FontChange
{
    QString family;        // empty: the names stay
    double sizeDelta = 0;  // points added to every size (kept within what a template may hold)
};

// Returns the number of components changed.
int applyFontChange(Template &tpl, const FontChange &change);
// The same for one body (a subreport's) and the subreports inside it.
int applyFontChange(ReportBody &body, const FontChange &change);

// The first font name of a template's text (the value of the first "fontFamily" attribute,
// found without regard to case), at most 255 characters, trimmed; empty when there is none.
QString firstFontName(const QByteArray &templateText);

} // namespace report
