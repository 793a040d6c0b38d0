// The shipped templates' fixed texts fit their boxes: the engine draws a one-line text clipped to its
// component, so a caption wider than its box loses its end on the page.

#include <QDir>
#include <QFontMetricsF>
#include <QPicture>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/report/renderer.h"
#include "platform/report/template.h"
#include "platform/report/templatexml.h"

namespace {

// Measured on the device the engine lays its pages out on.
double breiteMm(const report::Component &c, const QString &text)
{
    QPicture geraet;
    const QFontMetricsF fm(report::makeFont(c.font), &geraet);
    return fm.horizontalAdvance(text) * 25.4 / geraet.logicalDpiX();
}

void sammeln(const QString &vorlage, const report::ReportBody &body, QStringList &zuBreit)
{
    for (const report::Band &band : body.bands) {
        for (const report::Component &c : band.components) {
            if (c.subreport)
                sammeln(vorlage, *c.subreport, zuBreit);
            if (c.kind != report::ComponentKind::Label || c.text.contains(QLatin1Char('\n')))
                continue;
            const double breite = breiteMm(c, c.text);
            if (breite > c.width)
                zuBreit << QStringLiteral("%1: %2 \"%3\" braucht %4 mm, hat %5 mm")
                               .arg(vorlage, c.name, c.text)
                               .arg(breite, 0, 'f', 1)
                               .arg(c.width);
        }
    }
}

TEST(VorlagenLayout, BeschriftungenPassenInIhreFelder)
{
    const QDir ordner(QStringLiteral(TESSIL_REPORT_TEMPLATES));
    const QStringList vorlagen = ordner.entryList({QStringLiteral("*.rtm")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(vorlagen.isEmpty());
    QStringList zuBreit;
    for (const QString &name : vorlagen) {
        report::Template tpl;
        QString fehler;
        ASSERT_TRUE(report::loadTemplateFile(ordner.filePath(name), tpl, &fehler)) << qPrintable(fehler);
        sammeln(name, tpl.body, zuBreit);
    }
    EXPECT_TRUE(zuBreit.isEmpty()) << qPrintable(zuBreit.join(QLatin1Char('\n')));
}

// The teachers' list shows the longest official address that the demo school gives its staff.
TEST(VorlagenLayout, LehrerlisteZeigtDieDienstlicheAdresseGanz)
{
    report::Template tpl;
    QString fehler;
    ASSERT_TRUE(report::loadTemplateFile(QStringLiteral(TESSIL_REPORT_TEMPLATES "/Lehrerliste.rtm"), tpl,
                                         &fehler))
        << qPrintable(fehler);
    const report::Band *detail = tpl.body.band(report::BandKind::Detail);
    ASSERT_NE(detail, nullptr);
    const report::Component *mail = nullptr;
    for (const report::Component &c : detail->components)
        if (c.name == QLatin1String("Mail"))
            mail = &c;
    ASSERT_NE(mail, nullptr);
    for (const QString &adresse : {QStringLiteral("matthias.kraemer@gymnasium-lindenhof.kelv.de"),
                                   QStringLiteral("stefanie.schaefer@gymnasium-lindenhof.kelv.de")})
        EXPECT_LE(breiteMm(*mail, adresse), mail->width) << qPrintable(adresse);
}

} // namespace
