// The names a host adds to the scripts of a run: asked after the fields of the printing pipelines,
// unchangeable by the scripts, unknown names still an error.

#include <gtest/gtest.h>

#include "formula/variant.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "platform/tests/recordedtext.h"

namespace rendererhostnamentest {

report::Template vorlage(const QString &skript)
{
    report::Template t;
    QString error, detail;
    EXPECT_TRUE(report::readTemplate(
        QStringLiteral(
            "<template version=\"1\" fileName=\"Test.rtm\"><body pipeline=\"Schueler\">"
            "<band kind=\"detail\" height=\"6\"><component kind=\"label\" name=\"Zeile\" width=\"150\" "
            "height=\"6\"><onPrint>%1</onPrint></component></band></body></template>")
            .arg(skript)
            .toUtf8(),
        t, &error, &detail))
        << detail.toStdString();
    return t;
}

} // namespace rendererhostnamentest

TEST(RendererHostNamen, FieldsWinHostNamesAreReadOnlyUnknownNamesFail)
{
    report::CallbackPipeline schueler(
        QStringLiteral("Schueler"), QStringLiteral("plSchueler"), {QStringLiteral("Name")}, [] { return 2; },
        [](int r, const QString &) { return QVariant(QStringLiteral("S%1").arg(r)); });
    int gefragt = 0;
    auto host = [&](const QString &name, formula::Variant &wert) {
        ++gefragt;
        if (name.compare(QLatin1String("Objekt"), Qt::CaseInsensitive) == 0) {
            wert = formula::Variant(qint32(4711));
            return true;
        }
        if (name == QLatin1String("Name")) { // never asked: the field wins
            wert = formula::Variant(QStringLiteral("falsch"));
            return true;
        }
        return false;
    };
    {
        // A script that changes the name sees the host's value again on its next evaluation.
        report::Renderer r(rendererhostnamentest::vorlage(
                               QStringLiteral("Text := Name + \" \" + IntToStr(OBJEKT); Objekt := 1;")),
                           QStringLiteral("Test"));
        r.addPipeline(&schueler);
        r.onHostVariable = host;
        ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
        EXPECT_EQ(reporttest::textsOf(r.document().pages.at(0)), QStringList({"S0 4711", "S1 4711"}));
        EXPECT_GT(gefragt, 0);
    }
    {
        report::Renderer r(rendererhostnamentest::vorlage(QStringLiteral("Text := Unbekannt;")),
                           QStringLiteral("Test"));
        r.addPipeline(&schueler);
        r.onHostVariable = host;
        EXPECT_FALSE(r.run());
        EXPECT_TRUE(r.errorMessage().endsWith(QStringLiteral("Unbekannter Name: Unbekannt")))
            << r.errorMessage().toStdString();
    }
}
