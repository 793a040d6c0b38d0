// One font change over a whole template: names and sizes of the body and of nested subreports,
// sizes kept within what a template may hold, the first font name of a template's text.

#include <gtest/gtest.h>

#include "platform/report/fontchange.h"
#include "platform/report/templatexml.h"

namespace {

using namespace report;

// Nests three bodies: Oben (499) and SubMitte in the template, SubInnen in the middle body, Innen
// (2) in the innermost. No font family is set, so the components keep the default one. The two
// sizes lie so close to the limits that a small step has to be clamped.
Template dreiEbenen()
{
    auto innen = std::make_shared<ReportBody>();
    innen->bands.append(Band{BandKind::Detail, 5, false, -1, true, {}, {Component{}}});
    innen->bands[0].components[0].name = QStringLiteral("Innen");
    innen->bands[0].components[0].font.pointSize = 2;
    auto mitte = std::make_shared<ReportBody>();
    Component sub;
    sub.kind = ComponentKind::Subreport;
    sub.name = QStringLiteral("SubInnen");
    sub.subreport = innen;
    // sub is copied into the band here, so its kind, name and subreport have to be set first.
    mitte->bands.append(Band{BandKind::Detail, 5, false, -1, true, {}, {sub}});
    Template t;
    Component oben;
    oben.name = QStringLiteral("Oben");
    oben.font.pointSize = 499;
    Component subMitte;
    subMitte.kind = ComponentKind::Subreport;
    subMitte.name = QStringLiteral("SubMitte");
    subMitte.subreport = mitte;
    t.body.bands.append(Band{BandKind::Title, 10, false, -1, true, {}, {oben, subMitte}});
    return t;
}

TEST(FontChange, NamesAndSizesReachEveryNestedSubreport)
{
    struct Fall
    {
        FontChange change;
        QString family;
        double oben, innen;
    };
    // An empty family or a step of 0 leaves that half of the font alone. 499 + 3 would be 502 and
    // stops at 500; 2 - 4 would be -2 and stops at 1.
    const Fall faelle[] = {
        {{QStringLiteral("DejaVu Serif"), 0}, QStringLiteral("DejaVu Serif"), 499, 2},
        {{QString(), 3}, QStringLiteral("Liberation Sans"), 500, 5},
        {{QString(), -4}, QStringLiteral("Liberation Sans"), 495, 1},
    };
    for (const Fall &f : faelle) {
        Template t = dreiEbenen();
        // The 4 counts the two subreport components as well as Oben and Innen.
        EXPECT_EQ(applyFontChange(t, f.change), 4);
        EXPECT_EQ(t.findComponent(QStringLiteral("Oben"))->font.family, f.family);
        EXPECT_EQ(t.findComponent(QStringLiteral("Innen"))->font.family, f.family);
        EXPECT_EQ(t.findComponent(QStringLiteral("Oben"))->font.pointSize, f.oben);
        EXPECT_EQ(t.findComponent(QStringLiteral("Innen"))->font.pointSize, f.innen);
        // What was changed is still a template that reads back.
        Template zurueck;
        QString fehler;
        EXPECT_TRUE(readTemplate(writeTemplate(t), zurueck, &fehler)) << fehler.toStdString();
    }
}

TEST(FontChange, FirstFontNameOfTheText)
{
    // The attribute is found whatever its case and with blanks around the equals sign, the name is
    // trimmed, and the first match wins over X.
    EXPECT_EQ(firstFontName(R"(<component FONTFAMILY = "  Arial Narrow " /><component fontFamily="X"/>)"),
              QStringLiteral("Arial Narrow"));
    EXPECT_EQ(firstFontName(R"(<component fontFamily='Times'/>)"), QStringLiteral("Times"));
    EXPECT_EQ(firstFontName("<component/>"), QString());
    // A name of 300 characters is cut to 255.
    EXPECT_EQ(firstFontName("fontFamily=\"" + QByteArray(300, 'a') + "\"").size(), 255);
}

} // namespace
