/*
 * Walks a template body, subreports first, and sets the font family, shifts the sizes or does both
 * in place; a separate search reads the first font name straight from the template text without
 * parsing it.
 */
#include "platform/report/fontchange.h"

#include <QRegularExpression>
#include <algorithm>

namespace report {

namespace {

constexpr double kMinSize = 1.0;   // smaller sizes are not read back
constexpr double kMaxSize = 500.0; // nor larger ones

int aendern(ReportBody &body, const FontChange &change)
{
    int n = 0;
    for (Band &b : body.bands)
        for (Component &c : b.components)
            if (c.subreport)
                n += aendern(*c.subreport, change);
    for (Band &b : body.bands)
        for (Component &c : b.components) {
            if (!change.family.isEmpty())
                c.font.family = change.family;
            // The sum is held within the limits: 8 points with a delta of -10 gives 1, not -2.
            if (change.sizeDelta != 0)
                c.font.pointSize = std::clamp(c.font.pointSize + change.sizeDelta, kMinSize, kMaxSize);
            // Counts each component visited, even if its font already had the wanted values.
            ++n;
        }
    return n;
}

} // namespace

int applyFontChange(Template &tpl, const FontChange &change)
{
    return aendern(tpl.body, change);
}

int applyFontChange(ReportBody &body, const FontChange &change)
{
    return aendern(body, change);
}

QString firstFontName(const QByteArray &templateText)
{
    // The closing quote must match the opening one, so 'A"B' is read whole.
    static const QRegularExpression re(QStringLiteral("fontfamily\\s*=\\s*([\"'])(.*?)\\1"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(templateText));
    if (!m.hasMatch())
        return {};
    return m.captured(2).left(255).trimmed();
}

} // namespace report
