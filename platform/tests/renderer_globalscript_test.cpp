// The global script runs once per run: a template that prints the page count takes a second pass,
// and the questions of its global script must not be asked twice.

#include <gtest/gtest.h>

#include "formula/functionregistry.h"
#include "formula/variant.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "platform/tests/recordedtext.h"

namespace rendererglobalscripttest {

using namespace report;

// Each case reads the same 60 records and differs in the page footer alone: with a pageCount field
// the run takes two passes, without it one. The scripts have to print the same texts either way.
TEST(RendererGlobalScript, RunsOnceAndItsVariablesLastIntoTheSecondPass)
{
    struct Case
    {
        const char *footer;
        int passes;
    } cases[] = {{"<component kind=\"pageNumber\" width=\"20\" height=\"6\"/>"
                  "<component kind=\"pageCount\" x=\"30\" width=\"20\" height=\"6\"/>",
                  2},
                 {"<component kind=\"pageNumber\" width=\"20\" height=\"6\"/>", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.footer);
        // the event script counts on, from the global script's value in each pass
        const QString xml =
            QStringLiteral(
                "<template version=\"1\" fileName=\"Test.rtm\"><globalScript>Gefragt := Fragen(); "
                "Zaehler := 0</globalScript><body pipeline=\"Schueler\">"
                "<band kind=\"detail\" height=\"10\"><component kind=\"label\" name=\"Zeile\" width=\"100\" "
                "height=\"6\"><onPrint>Zaehler := Zaehler + 1; Text := Name + \" \" + IntToStr(Gefragt) + "
                "\"/\" + IntToStr(Zaehler)</onPrint></component></band>"
                "<band kind=\"pageFooter\" height=\"10\">%1</band></body></template>")
                .arg(QString::fromLatin1(c.footer));
        Template t;
        QString error, detail;
        ASSERT_TRUE(readTemplate(xml.toUtf8(), t, &error, &detail)) << detail.toStdString();
        QStringList fields{QStringLiteral("ID"), QStringLiteral("Name")};
        CallbackPipeline pipeline(
            QStringLiteral("Schueler"), QStringLiteral("plSchueler"), fields, [] { return 60; },
            [](int record, const QString &field) {
                return field == u"ID" ? QVariant(record + 1) : QVariant(QStringLiteral("S%1").arg(record + 1));
            });
        Renderer r(t, QStringLiteral("Liste"));
        r.addPipeline(&pipeline);
        int fragen = 0;
        // The function hands out the raised counter, so a second call would show twice: fragen
        // would be 2 and the labels would print 2 before the slash.
        r.functions().AddStdFunction(
            QStringLiteral("Fragen"), [&fragen](formula::TypedCall &) { return formula::Variant(qint32(++fragen)); },
            nullptr, {}, formula::typeInteger, QString(), formula::fct_Custom);
        ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
        EXPECT_EQ(r.passes(), c.passes);
        // This holds for the two-pass case as well. Gefragt keeps its value there without the
        // question being asked again.
        EXPECT_EQ(fragen, 1);
        const RenderedDocument doc = r.document();
        // The footer and the two 10 mm margins leave 267 mm, which is 26 bands of 10 mm on a page;
        // 60 records fill 26, 26 and 8.
        ASSERT_EQ(doc.pageCount(), 3);
        const QStringList erste = reporttest::textsOf(doc.pages[0]);
        ASSERT_FALSE(erste.isEmpty());
        EXPECT_EQ(erste.first(), QStringLiteral("S1 1/1"));
        // The document comes from the last pass. If Zaehler were not back at 0 when the second
        // pass starts, record 60 would print 120 instead of 60.
        EXPECT_TRUE(reporttest::textsOf(doc.pages[2]).contains(QStringLiteral("S60 1/60")));
    }
}

} // namespace rendererglobalscripttest
