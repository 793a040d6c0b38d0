// The shipped class list of 500 students with their guardians to PDF, against a plain QPainter loop
// that reads the same rows and draws the same texts on a QPdfWriter. Goal: at most 3x.

#include <QDate>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "platform/report/devices.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/schulberichtsdaten.h"

namespace {

// Points at the temporary directory on main's stack. Both benchmarks build their file paths from
// it, so it has to be set before schulDatei is called and is valid only while main runs.
QTemporaryDir *g_dir = nullptr;
// Result of writing the school in main. Both benchmarks test it before they open a connection and
// skip with an error when it is false.
bool g_ok = false;

QString schulDatei()
{
    return g_dir->filePath(QStringLiteral("schule.sqlite"));
}

// Each benchmark opens a connection of its own, read-only, so neither can change the rows that the
// other one reads.
bool oeffnen(db::Connection &con)
{
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = schulDatei();
    p.readOnly = true;
    return con.open(p);
}

// The template is parsed and the report module initialised once, before the timed loop. An
// iteration covers reading the rows, rendering and writing the PDF, the same span that BM_HandLoop
// times.
void BM_Klassenliste(benchmark::State &state)
{
    report::Template tpl;
    if (!g_ok || !report::loadTemplateFile(
                     QStringLiteral(TESSIL_SOURCE_DIR "/reports/templates/Klassenliste.rtm"), tpl)) {
        state.SkipWithError("no template or school");
        return;
    }
    db::Connection con;
    if (!oeffnen(con)) {
        state.SkipWithError("no school file");
        return;
    }
    // The report modules live for the program run, as in tessil-report.
    TdmReports dm(&con);
    dm.Initialisieren();
    int seiten = 0;
    for (auto _ : state) {
        // Built anew in each iteration so that the report's reads count towards the time, just as
        // the hand loop repeats its selects.
        reports::SchulBerichtsdaten daten(&con);
        QString f;
        if (!daten.oeffnen({}, &f)) {
            state.SkipWithError(qPrintable(f));
            return;
        }
        // The renderer receives plain pointers to these pipelines. They are declared before it and
        // so are destroyed after it; keep that order.
        TdmPipelines pipelines(&dm);
        daten.vertreten(pipelines);
        report::Renderer r(tpl, QStringLiteral("Klassenliste"));
        for (report::Pipeline *p : pipelines.AllPipelines())
            r.addPipeline(p);
        // The short circuit skips the PDF after a failed run. Either step can be the one that
        // failed, so the message joins the renderer's text and f.
        if (!r.run() || !report::writePdf(r.document(), g_dir->filePath(QStringLiteral("vorlage.pdf")), &f)) {
            state.SkipWithError(qPrintable(r.errorMessage() + f));
            return;
        }
        seiten = r.document().pageCount();
    }
    state.counters["Seiten"] = seiten;
    // This kind of counter multiplies the value by the iterations and divides by the elapsed time:
    // 20 pages over 10 iterations in 2 s show as 100 pages per second.
    state.counters["Seiten/s"] = benchmark::Counter(seiten, benchmark::Counter::kIsIterationInvariantRate);
}

// The same page by hand: header, class heading with column titles, one row per student with the
// guardians wrapped below each other, a new page per class and when the page is full.
void BM_HandLoop(benchmark::State &state)
{
    db::Connection con;
    if (!g_ok || !oeffnen(con)) {
        state.SkipWithError("no school file");
        return;
    }
    int seiten = 0;
    for (auto _ : state) {
        db::ResultSet schule, schueler;
        con.select(QStringLiteral("SELECT Bezeichnung1, Ort, Schuljahresabschnitts_ID FROM EigeneSchule"),
                   schule);
        // A reference into schule.rows, also used by neueSeite on each page. It holds because
        // schule is not filled again within the iteration, and it needs at least one row in
        // EigeneSchule.
        const QVariantList &s = schule.rows.first();
        // The order brings the students of a class together, which the page change on a new class
        // further down depends on. The ID at the end settles the order of students with equal
        // names.
        con.select(
            QStringLiteral("SELECT S.ID, S.Name, S.Vorname, S.Geburtsdatum, LA.Klasse FROM Schueler S JOIN "
                           "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID LEFT JOIN Klassen K ON "
                           "K.ID=LA.Klassen_ID LEFT JOIN EigeneSchule_Jahrgaenge J ON J.ID=LA.Jahrgang_ID "
                           "WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 ORDER BY J.Sortierung, "
                           "K.Sortierung, LA.Klasse, S.Name, S.Vorname, S.ID"),
            schueler, {s[2]});
        const QString ortDatum = s[1].toString() + QStringLiteral(", ") +
                                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));

        QPdfWriter writer(g_dir->filePath(QStringLiteral("hand.pdf")));
        writer.setCreator(QStringLiteral("Tessil-Kelv"));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // With no margins of the writer's own the origin is the corner of the paper, and the
        // offsets in rect make up the whole margin. Resolution, size and margins are set before
        // the painter starts the first page.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        // Dots per millimetre, about 47.24. The 1200 has to match setResolution above, otherwise
        // everything is drawn at the wrong scale.
        const double mm = 1200 / 25.4;
        // Takes millimetres measured from a point 20 mm from the left and 10 mm from the top.
        // rect(0, 7, 120, 7), the title, therefore starts 20 mm in and 17 mm down the paper.
        auto rect = [mm](double x, double y, double w, double h) {
            return QRectF((20 + x) * mm, (10 + y) * mm, w * mm, h * mm);
        };
        QFont normal(QStringLiteral("Liberation Sans"), 10), fett = normal, klein = normal, titel = normal;
        fett.setBold(true);
        klein.setPointSizeF(8);
        titel.setPointSizeF(14);
        titel.setBold(true);
        int seite = 0;
        double y = 0;
        QString klasse;
        // Prints klasse in the footer and the heading, so klasse must hold the new class before
        // the call. The writer starts with a page of its own, hence no newPage for the first one.
        // On return y is 16 + 16 = 32 and the bold font is still set.
        auto neueSeite = [&] {
            if (seite > 0) {
                writer.newPage();
            }
            ++seite;
            p.setFont(fett);
            p.drawText(rect(0, 0, 120, 6), Qt::AlignLeft, s[0].toString());
            p.setFont(normal);
            p.drawText(rect(120, 0, 60, 6), Qt::AlignRight, ortDatum);
            p.setFont(titel);
            p.drawText(rect(0, 7, 120, 7), Qt::AlignLeft, QStringLiteral("Klassenliste"));
            p.drawLine(rect(0, 15, 180, 0).topLeft(), rect(0, 15, 180, 0).topRight());
            p.setFont(normal);
            p.drawText(rect(150, 279, 12, 5), Qt::AlignRight, QStringLiteral("Seite"));
            p.drawText(rect(163, 279, 17, 5), Qt::AlignLeft, QString::number(seite));
            p.drawText(rect(0, 279, 25, 5), Qt::AlignLeft, QStringLiteral("Klassenliste"));
            p.drawText(rect(25, 279, 40, 5), Qt::AlignLeft, klasse);
            y = 16;
            p.setFont(fett);
            p.drawText(rect(0, y + 1, 20, 6), Qt::AlignLeft, QStringLiteral("Klasse"));
            p.drawText(rect(20, y + 1, 40, 6), Qt::AlignLeft, klasse);
            p.drawText(rect(0, y + 9, 50, 5), Qt::AlignLeft, QStringLiteral("Name"));
            p.drawText(rect(50, y + 9, 45, 5), Qt::AlignLeft, QStringLiteral("Vorname"));
            p.drawText(rect(95, y + 9, 30, 5), Qt::AlignLeft, QStringLiteral("Geburtsdatum"));
            p.drawText(rect(125, y + 9, 55, 5), Qt::AlignLeft, QStringLiteral("Erziehungsberechtigte"));
            p.drawLine(rect(0, y + 15, 180, 0).topLeft(), rect(0, y + 15, 180, 0).topRight());
            y += 16;
        };
        // Must run while klasse still names the class that ends. It leaves y alone, because either
        // neueSeite resets it next or the document is finished.
        auto klassenEnde = [&] {
            p.drawLine(rect(0, y + 1, 180, 0).topLeft(), rect(0, y + 1, 180, 0).topRight());
            p.setFont(klein);
            p.drawText(rect(0, y + 2, 25, 5), Qt::AlignLeft, QStringLiteral("Ende der Klasse"));
            p.drawText(rect(25, y + 2, 30, 5), Qt::AlignLeft, klasse);
        };
        for (const QVariantList &r : std::as_const(schueler.rows)) {
            db::ResultSet erz;
            con.select(QStringLiteral("SELECT Vorname1, Name1, Vorname2, Name2 FROM SchuelerErzAdr WHERE "
                                      "Schueler_ID=? ORDER BY Sortierung, ID"),
                       erz, {r[0]});
            QStringList zeilen;
            for (const QVariantList &e : std::as_const(erz.rows)) {
                const QString eins = (e[0].toString() + QLatin1Char(' ') + e[1].toString()).trimmed();
                const QString zwei = (e[2].toString() + QLatin1Char(' ') + e[3].toString()).trimmed();
                // Trimming turns a missing second guardian, a lone space, into an empty text, so
                // that " und " appears only between two names.
                zeilen << (zwei.isEmpty() ? eins : eins + QStringLiteral(" und ") + zwei);
            }
            // klasse starts out empty. Without the test for seite, a first student with no class
            // would match it and be drawn on a page without any heading.
            if (r[4].toString() != klasse || seite == 0) {
                if (seite > 0)
                    klassenEnde();
                klasse = r[4].toString();
                neueSeite();
            }
            double hoehe = 6;
            // boundingRect measures with the painter's current font, so the small font must be set
            // here, the same one the lines are drawn with later.
            p.setFont(klein);
            QList<QRectF> boxen;
            for (const QString &z : std::as_const(zeilen)) {
                const QRectF b = p.boundingRect(rect(125, 0, 55, 100), Qt::TextWordWrap, z);
                boxen << b;
            }
            double erzHoehe = 0.5;
            // Mirrors the drawing below: half a millimetre on top, then at least 4.5 mm per
            // guardian. Three one-line guardians need 0.5 + 13.5 = 14 mm, which replaces the row's
            // minimum of 6.
            for (const QRectF &b : std::as_const(boxen))
                erzHoehe += std::max(4.5, b.height() / mm);
            hoehe = std::max(hoehe, erzHoehe);
            // Rows end at 269 mm at the latest, so a 6 mm row at y = 264 moves to the next page.
            // The 8 mm kept free hold klassenEnde, which reaches down to y + 7 = 276, above the
            // footer at 279.
            if (y + hoehe > 277 - 8) {
                neueSeite();
            }
            p.setFont(normal);
            p.drawText(rect(0, y + 0.5, 50, 5), Qt::AlignLeft, r[1].toString());
            p.drawText(rect(50, y + 0.5, 45, 5), Qt::AlignLeft, r[2].toString());
            p.drawText(rect(95, y + 0.5, 30, 5), Qt::AlignLeft,
                       QDate::fromString(r[3].toString().left(10), Qt::ISODate)
                           .toString(QStringLiteral("dd.MM.yyyy")));
            p.setFont(klein);
            double ey = y + 0.5;
            for (int i = 0; i < zeilen.size(); ++i) {
                p.drawText(rect(125, ey, 55, 100), Qt::TextWordWrap, zeilen[i]);
                // The same step as in the height calculation; if the two differ, guardians run
                // into the next student's row.
                ey += std::max(4.5, boxen[i].height() / mm);
            }
            y += hoehe;
        }
        // The loop closes a class only when the next one begins, so the last class is closed here.
        klassenEnde();
        // Ending the painter completes the PDF inside the iteration, so that this work is timed
        // too.
        p.end();
        seiten = seite;
    }
    state.counters["Seiten"] = seiten;
    state.counters["Seiten/s"] = benchmark::Counter(seiten, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the variable when the application object is created, so it is set first. A platform
    // chosen by the caller is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    {
        // The inner block destroys the writing connection before the benchmarks open the same
        // file.
        db::Connection c;
        ovrak::DemoOptions o;
        o.students = 500;
        o.seed = 11;
        o.schoolYear = 2025;
        o.section = 1;
        g_ok = benchschule::DemoSchuleSchreiben(c, schulDatei(), o);
    }
    // UseRealTime adds "/real_time" to the name in the results, which is why the reporter is asked
    // for the longer names below.
    benchmark::RegisterBenchmark("BM_Klassenliste", BM_Klassenliste)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_HandLoop", BM_HandLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double hand = reporter.time("BM_HandLoop/real_time");
    const double vorlage = reporter.time("BM_Klassenliste/real_time");
    // A benchmark left out by a filter or skipped has no time to compare; the test also keeps the
    // division away from zero.
    if (hand > 0 && vorlage > 0)
        std::printf("Klassenliste / hand loop: %.2f (goal: at most 3)\n", vorlage / hand);
    benchmark::Shutdown();
    return 0;
}
