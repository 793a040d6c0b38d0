// Serial e-mail of 500 guardian letters: one PDF per guardian row with its mail jobs queued (not
// sent), against the same pages written into one PDF. Goal: at most 1.5x. Files per second are
// printed.

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/reportmail.h"

namespace {

// Renders the same guardian letters in two ways and times both, PDF writing included. main()
// writes a demo school and fills in the e-mail addresses; a Lauf then opens that file read-only
// and supplies the rows, the pipelines and the template. The serial run starts a new file per
// group and queues a mail job from the renderer's callback before the PDFs are written together,
// while the other run leaves the letters in one document. g_dir and g_ok must be set before the
// benchmarks start.
QTemporaryDir *g_dir = nullptr;
bool g_ok = false;
// Must agree with the LIMIT in the guardian query, since main() computes the files per second from
// it.
constexpr int kBriefe = 500;

QString schulDatei()
{
    return g_dir->filePath(QStringLiteral("schule.sqlite"));
}

// The letter over the first 500 guardian rows with their students' names.
struct Lauf
{
    // The queries point to con and the pipelines to the queries, so the members have to be
    // declared in this order: construction follows it and destruction reverses it.
    db::Connection con;
    db::Query erzieher{&con};
    db::Query schule{&con};
    report::DatasetPipeline plErzieher{QStringLiteral("Erzieher"), QStringLiteral("plErzieher"), &erzieher};
    report::DatasetPipeline plSchule{QStringLiteral("EigeneSchule"), QStringLiteral("plSchule"), &schule};
    report::Template tpl;

    bool oeffnen()
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = schulDatei();
        p.readOnly = true;
        if (!con.open(p))
            return false;
        // The letter's fields as the report module's guardian and section fields give them: the
        // address block, the formal salutation, the child, and the department head of the child's
        // class who signs.
        const QString herrFrau1 = QStringLiteral(
            "CASE WHEN E.Anrede1 LIKE '%Herr%' THEN 'Herrn ' WHEN E.Anrede1 LIKE '%Frau%' THEN 'Frau ' "
            "ELSE 'Frau/Herrn ' END");
        // The same expression for the second guardian, made by exchanging the column name.
        const QString herrFrau2 =
            QString(herrFrau1).replace(QLatin1String("Anrede1"), QLatin1String("Anrede2"));
        // COALESCE keeps a missing street or town from turning the address into NULL, as || does
        // with a NULL operand. A second guardian's line appears just when Name2 is filled. The
        // LEFT JOINs keep guardians whose student has no department, and ORDER BY with LIMIT gives
        // both benchmarks the same rows. In '%Herr%' no digit follows the percent sign, so arg()
        // replaces just %1 and %2.
        erzieher.setSql(
            QStringLiteral(
                "SELECT E.ID, E.Vorname1, E.Name1, E.Vorname2, E.Name2, "
                "%1 || E.Vorname1 || ' ' || E.Name1 || "
                "CASE WHEN COALESCE(E.Name2, '')<>'' THEN char(13, 10) || %2 || E.Vorname2 || ' ' || E.Name2 "
                "ELSE '' END || char(13, 10) || TRIM(COALESCE(E.ErzStrassenname, '') || ' ' || "
                "COALESCE(E.ErzHausNr, '')) || char(13, 10) || COALESCE(O.PLZ, '') || ' ' || "
                "COALESCE(O.Bezeichnung, '') AS BriefAdresse, "
                "CASE WHEN E.Anrede1 LIKE '%Herr%' THEN 'Sehr geehrter Herr ' || E.Name1 || ',' "
                "WHEN E.Anrede1 LIKE '%Frau%' THEN 'Sehr geehrte Frau ' || E.Name1 || ',' "
                "ELSE 'Sehr geehrte Dame, sehr geehrter Herr,' END AS FormaleAnrede, "
                "S.Vorname || ' ' || S.Name AS VornameName, "
                "L.Vorname AS AbteilungsLeiterVorname, L.Nachname AS AbteilungsLeiterName, "
                "CASE L.Geschlecht WHEN '3' THEN 'Abteilungsleiter' WHEN '4' THEN 'Abteilungsleiterin' "
                "WHEN '5' THEN 'Abteilungsleiter*in' WHEN '6' THEN 'Abteilungsleiter*in' "
                "ELSE 'Abteilungsleiter/-in' END AS AbteilungsLeiterMW "
                "FROM SchuelerErzAdr E JOIN Schueler S ON S.ID=E.Schueler_ID "
                "LEFT JOIN K_Ort O ON O.ID=E.ErzOrt_ID "
                "LEFT JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID AND "
                "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND LA.WechselNr=0 "
                "LEFT JOIN EigeneSchule_Abt_Kl AK ON AK.Klassen_ID=LA.Klassen_ID "
                "LEFT JOIN EigeneSchule_Abteilungen A ON A.ID=AK.Abteilung_ID "
                "LEFT JOIN K_Lehrer L ON L.ID=A.AbteilungsLeiter_ID ORDER BY E.ID LIMIT 500")
                .arg(herrFrau1, herrFrau2));
        // The aliases give the school's columns the field names used for the letter.
        schule.setSql(QStringLiteral(
            "SELECT Bezeichnung1, Strassenname AS Anschrift, Ort AS OrtDatum FROM EigeneSchule"));
        if (!report::loadTemplateFile(QStringLiteral(TESSIL_SOURCE_DIR "/reports/templates/Elternbrief.rtm"),
                                      tpl))
            return false;
        // the child's name and the department head come from the letter's own row here
        for (report::Component *c : tpl.allComponents()) {
            // The benchmarks add just the guardian and school pipelines. The guardian query
            // carries these values under its own aliases, such as VornameName and
            // AbteilungsLeiterName.
            if (c->pipeline == QLatin1String("Schueler") || c->pipeline == QLatin1String("Lernabschnitte"))
                c->pipeline.clear();
        }
        return true;
    }
};

void BM_SerienMail(benchmark::State &state)
{
    Lauf lauf;
    if (!g_ok || !lauf.oeffnen()) {
        state.SkipWithError("no school or template");
        return;
    }
    reports::TReportMail mail;
    mail.PrivatOrdner = [] { return g_dir->filePath(QStringLiteral("privat")); };
    mail.SetEmailFeldname(QStringLiteral("ErzEMail"));
    int dateien = 0;
    qint64 pdfMs = 0;
    for (auto _ : state) {
        report::Renderer r(lauf.tpl, QStringLiteral("Elternbrief"));
        r.addPipeline(&lauf.plErzieher);
        r.addPipeline(&lauf.plSchule);
        // Gives the outermost group a file of its own per guardian; the template must have at
        // least one body group.
        r.layout().body.groups[0].newFile = true;
        // Emptied per iteration, so that the job count reported after the loop belongs to the last
        // pass alone.
        mail.FMailData.clear();
        // Called while rendering, when a group begins a new file. wert reads the guardian pipeline
        // at its current row, so the job has to be built here and not after the run, when the
        // cursor has moved on.
        r.onNewGroupFile = [&](const report::Group &, int, QString &fileName) {
            reports::SerienGruppe g;
            g.mainPipeline = mplErzieher;
            g.wert = [&lauf](const QString &f) { return lauf.plErzieher.value(f); };
            g.vorschlag = fileName;
            mail.SerienDatei(g, nullptr, &lauf.con, fileName);
        };
        QString f;
        if (!r.run()) {
            state.SkipWithError(qPrintable(r.errorMessage()));
            return;
        }
        QList<report::PdfFile> liste;
        // The list holds pointers to the rendered documents, so the renderer must live until the
        // files are written.
        for (const report::RenderedFile &rf : r.files())
            liste.append({&rf.document, rf.fileName});
        // Started after rendering, so that PDF_ms covers the writing alone.
        QElapsedTimer uhr;
        uhr.start();
        if (!report::writePdfFiles(liste, &f)) {
            state.SkipWithError(qPrintable(f));
            return;
        }
        // Summed over the iterations; kAvgIterations divides it again below, so 600 ms in 3
        // iterations is shown as 200.
        pdfMs += uhr.elapsed();
        dateien = int(liste.size());
    }
    state.counters["Dateien"] = dateien;
    // the share of writing the PDF files
    state.counters["PDF_ms"] = benchmark::Counter(double(pdfMs), benchmark::Counter::kAvgIterations);
    state.counters["Auftraege"] = int(mail.FMailData.size());
    // dateien is the count of one pass. The flag multiplies it by the iterations before dividing
    // by the time: 500 files in 4 iterations taking 2 s give 1000 per second.
    state.counters["Dateien/s"] = benchmark::Counter(dateien, benchmark::Counter::kIsIterationInvariantRate);
}

// The baseline: same rows, template and pipelines, but without newFile and without mail jobs. The
// output file is overwritten in each iteration.
void BM_EinPdf(benchmark::State &state)
{
    Lauf lauf;
    if (!g_ok || !lauf.oeffnen()) {
        state.SkipWithError("no school or template");
        return;
    }
    int seiten = 0;
    for (auto _ : state) {
        report::Renderer r(lauf.tpl, QStringLiteral("Elternbrief"));
        r.addPipeline(&lauf.plErzieher);
        r.addPipeline(&lauf.plSchule);
        QString f;
        // When rendering fails, writePdf() is not called and f stays empty, so the joined message
        // below still names the step that failed.
        if (!r.run() || !report::writePdf(r.document(), g_dir->filePath(QStringLiteral("alle.pdf")), &f)) {
            state.SkipWithError(qPrintable(r.errorMessage() + f));
            return;
        }
        seiten = r.document().pageCount();
    }
    state.counters["Seiten"] = seiten;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QGuiApplication is constructed, so the variable has to be
    // set first; a value from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    {
        db::Connection c;
        ovrak::DemoOptions o;
        o.students = 400; // more than 500 guardian rows
        o.seed = 11;
        o.schoolYear = 2025;
        o.section = 1;
        g_ok = benchschule::DemoSchuleSchreiben(c, schulDatei(), o);
        // every guardian row gets an address
        g_ok =
            g_ok &&
            c.execute(QStringLiteral("UPDATE SchuelerErzAdr SET ErzEMail='eltern' || ID || '@schule.test'"));
    }
    benchmark::RegisterBenchmark("BM_SerienMail", BM_SerienMail)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_EinPdf", BM_EinPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double serie = reporter.time("BM_SerienMail/real_time");
    const double eins = reporter.time("BM_EinPdf/real_time");
    // Both times must be present: a failed or filtered-out benchmark yields 0, which would spoil
    // the divisions.
    if (serie > 0 && eins > 0) {
        std::printf("serial e-mail / one PDF: %.2f (goal: at most 1.5)\n", serie / eins);
        // serie is in milliseconds per pass because of the unit set at registration: 2000 ms for
        // 500 letters gives 250 files per second.
        std::printf("files per second: %.0f\n", kBriefe / (serie / 1000.0));
    }
    benchmark::Shutdown();
    return 0;
}
