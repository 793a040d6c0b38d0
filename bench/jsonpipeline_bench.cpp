// Server-fed report rows of 1,000 students (ten each) loaded in one request and shown per student
// as a report run moves from student to student (read through the report pipeline, as a template
// prints them), against a hand-written grouping of the same JSON rows by student ID. The request itself is the same for both and is timed apart: the comparison
// is what each does with the answer. Goal: at most 2x.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "platform/report/pipeline.h"
#include "reports/dmpipelines.h"
#include "reports/jsonpipelines.h"
#include "server/testsupport/cannedserver.h"

namespace jsonpipeline_bench {

// 1,000 times ten gives the 10,000 rows both benchmarks must count at the end, otherwise they
// report an error.
constexpr int kStudents = 1000;
constexpr int kRowsPerStudent = 10;
// Points to a local of main, set before the benchmarks run.
test::CannedServer *g_server = nullptr;
QByteArray g_json;
QString g_ids;

// Needs at least kRowsPerStudent entries, as buildAnswer indexes it with the row number.
const char *const Faecher[] = {"D", "M", "E", "F", "L", "PH", "CH", "BI", "GE", "SP"};

// Runs once, so both sides start from the same bytes. The grades cycle through 1 to 6: student 1
// starts with (1 + 0) % 6 + 1 = 2, student 5 with 6, student 6 with 1. The hours cycle through
// 2.5, 3.5 and 4.5.
void buildAnswer()
{
    QJsonArray rows;
    QStringList ids;
    for (int id = 1; id <= kStudents; ++id) {
        ids << QString::number(id);
        for (int f = 0; f < kRowsPerStudent; ++f)
            rows.append(QJsonObject{{"idSchueler", id},
                                    {"fach", QString::fromLatin1(Faecher[f])},
                                    {"note", QString::number((id + f) % 6 + 1)},
                                    {"wochenstunden", 2.5 + f % 3},
                                    {"warndatum", "2025-11-03"}});
    }
    g_json = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    g_ids = ids.join(QLatin1Char(','));
}

// Reads the values a template prints; the sum keeps the compiler from skipping the reads.
double printRow(const QString &fach, const QString &note, double stunden)
{
    return fach.size() + note.size() + stunden;
}

// The setup stands before the loop and is not timed. Each pass loads the rows of all students,
// then scrolls student by student and reads the rows the pipeline then shows.
void BM_JsonPipeline(benchmark::State &state)
{
    rest::TTessilRESTHandler rest;
    rest.AddTrustedCaFile(g_server->certificateFile());
    rest.SetUserData(QStringLiteral("root"), QStringLiteral("x"));
    rest::TDM_REST tables;
    TdmPipelines pipelines(nullptr);
    QStringList active{QStringLiteral("mtblSchueler_Leistungen")};
    // Declared after the client, tables, pipelines and list it is given pointers to, so it is
    // destroyed before them.
    TJsonPipelineHandler handler;
    handler.RESTClient = &rest;
    handler.Binden(&tables, &pipelines, &active);
    // Together with the pipeline's name this gives the path under which main registers the answer;
    // the two have to stay equal.
    handler.SetBaseURL(QStringLiteral("https://127.0.0.1:%1/db/s/tessil3/reporting").arg(g_server->port()));
    // The names in the field list have to be the keys buildAnswer writes; the last argument is the
    // key that holds the student ID in each row.
    handler.CreatePipeline(QStringLiteral("Schueler_Leistungen"), QStringLiteral("Schüler"),
                           QStringLiteral("idSchueler:integer;fach:string;note:string;wochenstunden:number;"
                                          "warndatum:date"),
                           QStringLiteral("Schueler"), QStringLiteral("id"), QStringLiteral("integer"),
                           QStringLiteral("idSchueler"));
    // A template reads the rows through the report pipeline, field by name.
    report::Pipeline *pipeline = pipelines.PipelineByName(QStringLiteral("dynSchueler_Leistungen"));
    // Built once so that the row loop does not create a string per field.
    const QString fach = QStringLiteral("fach");
    const QString note = QStringLiteral("note");
    const QString stunden = QStringLiteral("wochenstunden");
    if (!pipeline) {
        state.SkipWithError("no pipeline");
        return;
    }
    double sum = 0;
    long rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Reset per pass, so that the transfer time taken off below is that of this pass alone.
        rest.resetTransferTime();
        handler.InitAllPipelines();
        rows = 0;
        handler.SetMasterValues(QStringLiteral("Schueler"), g_ids);
        state.counters["load_ms"] = double(clock.nsecsElapsed() - rest.transferNanoseconds()) / 1e6;
        for (int id = 1; id <= kStudents; ++id) {
            // Set again for every student although the list is the same, so with the call before
            // the loop its cost counts 1,001 times in a pass.
            handler.SetMasterValues(QStringLiteral("Schueler"), g_ids);
            handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), id, rtFilter);
            for (pipeline->first(); !pipeline->eof(); pipeline->next()) {
                sum += printRow(pipeline->value(fach).toString(), pipeline->value(note).toString(),
                                pipeline->value(stunden).toDouble());
                ++rows;
            }
        }
        // Wall time of the pass less the transfer, handed over in seconds: 50,000,000 ns elapsed
        // with 20,000,000 ns of transfer count as 0.03 s.
        const qint64 ns = clock.nsecsElapsed() - rest.transferNanoseconds();
        state.SetIterationTime(double(ns) / 1e9);
        state.counters["transfer_ms"] = double(rest.transferNanoseconds()) / 1e6;
    }
    if (rows != kStudents * kRowsPerStudent || !handler.ErrorMessages().isEmpty())
        state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(sum);
}

void BM_HandGrouping(benchmark::State &state)
{
    double sum = 0;
    long rows = 0;
    for (auto _ : state) {
        // Parsing is inside the timing, since the pipeline side also has to turn the answer into
        // rows.
        const QJsonArray array = QJsonDocument::fromJson(g_json).array();
        QHash<qint64, QList<QJsonObject>> byStudent;
        for (const QJsonValue &v : array) {
            const QJsonObject o = v.toObject();
            byStudent[o.value(QLatin1String("idSchueler")).toInteger()].append(o);
        }
        rows = 0;
        for (int id = 1; id <= kStudents; ++id) {
            // A student without rows would give an empty list, which the row count after the loop
            // would reveal.
            for (const QJsonObject &o : byStudent.value(id)) {
                sum += printRow(o.value(QLatin1String("fach")).toString(),
                                o.value(QLatin1String("note")).toString(),
                                o.value(QLatin1String("wochenstunden")).toDouble());
                ++rows;
            }
        }
    }
    if (rows != kStudents * kRowsPerStudent)
        state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(sum);
}

} // namespace jsonpipeline_bench

int main(int argc, char **argv)
{
    using namespace jsonpipeline_bench;
    QCoreApplication app(argc, argv);
    buildAnswer();
    test::CannedServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    server.answer("POST", "/db/s/tessil3/reporting/Schueler_Leistungen", {200, g_json.toStdString()});
    g_server = &server;
    benchmark::RegisterBenchmark("BM_JsonPipeline", BM_JsonPipeline)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Repetitions(3);
    // Wall time governs this side too, like the manual time of the other, which also comes from an
    // elapsed-time clock.
    benchmark::RegisterBenchmark("BM_HandGrouping", BM_HandGrouping)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The suffixes come from the repetitions and the kind of timing, so they have to follow the
    // registration above.
    const double ours = reporter.fastest("BM_JsonPipeline/repeats:3/manual_time");
    const double hand = reporter.fastest("BM_HandGrouping/repeats:3/real_time");
    if (ours > 0 && hand > 0)
        std::printf("server-fed rows of %d students, %d rows, without the request: pipelines %.1f ms, hand "
                    "grouping %.1f ms, ratio %.2f (goal: at most 2)\n",
                    kStudents, kStudents * kRowsPerStudent, ours, hand, ours / hand);
    benchmark::Shutdown();
    return 0;
}
