// libFuzzer target: any template that reads must render on made-up pipelines to pages or to one of
// the engine's messages, never crash or hang (scripts run under the restricted profile's budget).

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"

using namespace report;

namespace {

// Gathers the names the template refers to, nested subreports included. Repeated pipeline names
// may remain; the caller skips those already added.
void collect(const ReportBody &body, QStringList &pipelines, QStringList &fields)
{
    if (!body.pipeline.isEmpty())
        pipelines.append(body.pipeline);
    for (const Group &g : body.groups)
        fields.append(g.breakField);
    for (const Band &b : body.bands) {
        for (const Component &c : b.components) {
            if (!c.pipeline.isEmpty())
                pipelines.append(c.pipeline);
            if (!c.field.isEmpty())
                fields.append(c.field);
            if (c.subreport)
                collect(*c.subreport, pipelines, fields);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Has to be set before the application object is built, which picks its platform plugin then;
    // "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // lives for the whole fuzzing run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    Template t;
    if (!readTemplate(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), t))
        return 0;
    QStringList pipelineNames, fields;
    collect(t.body, pipelineNames, fields);
    fields.removeDuplicates();
    // Declared before the renderer, so the pipelines are destroyed after it; the renderer is given
    // only raw pointers to them.
    std::vector<std::unique_ptr<CallbackPipeline>> pipelines;
    Renderer r(t, QStringLiteral("Fuzz"));
    for (const QString &name : pipelineNames) {
        if (r.pipeline(name))
            continue;
        // Three records whose values come in pairs: field "Ort" gives "Ort0", "Ort0", "Ort1". A
        // group on it therefore sees both an unchanged value and a break.
        pipelines.push_back(std::make_unique<CallbackPipeline>(
            name, name, fields, [] { return 3; },
            [](int record, const QString &field) { return QVariant(field + QString::number(record / 2)); }));
        r.addPipeline(pipelines.back().get());
    }
    const bool ok = r.run();
    // Success and an error message must exclude each other: a run that succeeds with a message, or
    // fails without one, aborts.
    if (ok == !r.errorMessage().isEmpty())
        std::abort();
    // A successful run must also leave a document that is not empty.
    if (ok && r.document().isEmpty())
        std::abort();
    return 0;
}
