// Primary-school certificates of a 400-student demo Grundschule into one document. The merge
// (template read, fields filled per student, sections, document written) against a hand-written
// replacement of the same merge fields in the same template XML with the same records, written into
// the same zip layout. Also the whole production (database, workbook, merge) for orientation.
// Prints the ratio (goal: at most 2).

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>
#include <zip.h>

#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "exports/certificates/gszeugnisdaten.h"
#include "exports/certificates/gszeugnisproduktion.h"
#include "platform/office/mailmerge.h"
#include "server/demo/gszeugnisdemo.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

namespace {

constexpr int kSchueler = 400;

// Everything the three benchmarks share. The directory is declared before the connection, so on
// destruction the connection goes first and the database file is removed only after it.
struct Schule
{
    QTemporaryDir dir;
    db::Connection c;
    QString vorlage, mappe;
    office::TSerienbriefDaten daten;
    bool ok = false;
};

TGSZeugnisZuordnung alle(const QString &vorlage)
{
    TGSZeugnisZuordnung z;
    z.ZeugnisDatei = vorlage;
    return z;
}

// Built on the first call and kept for the process, so no timed loop pays for it. A failed setup
// stays in place with ok false: later calls return it without another try, and each caller has to
// test ok before using the data.
Schule &schule()
{
    static std::unique_ptr<Schule> s;
    if (s)
        return *s;
    s = std::make_unique<Schule>();
    QString fehler;
    if (!test::createSqliteSchool(s->c, s->dir.filePath("g.sqlite"), &fehler)) {
        std::fprintf(stderr, "%s\n", qPrintable(fehler));
        return *s;
    }
    ovrak::DemoOptions o;
    o.students = kSchueler;
    o.schoolForm = ovrak::demo::SchoolForm::G;
    if (!ovrak::writeDemoSchool(s->c, o, ovrak::demoAccounts(), &fehler)) {
        std::fprintf(stderr, "%s\n", qPrintable(fehler));
        return *s;
    }
    s->vorlage = s->dir.filePath("vorlage.docx");
    QFile f(s->vorlage);
    if (!f.open(QIODevice::WriteOnly))
        return *s;
    f.write(ovrak::demo::gsZeugnisVorlage());
    f.close();
    // The control file of the whole school, as the production writes it.
    TGSZeugnisProduktion p(s->c);
    p.SchuleLesen();
    p.Einstellungen.Verzeichnis = s->dir.path();
    p.Einstellungen.Format = 0;
    p.Erzeugen({alle(s->vorlage)});
    // Must equal the file name the production forms for all classes and all years. If the two
    // differ, the read below finds no control file and every benchmark is skipped with an error.
    s->mappe = s->dir.filePath(QStringLiteral("Zeugnis_Alle Klassen_Alle Jahrgänge.xlsx"));
    s->ok = gszeugnis::SteuerdateiLesen(s->mappe, s->daten, &fehler) && !s->daten.Datensaetze.isEmpty();
    if (!s->ok)
        std::fprintf(stderr, "Steuerdatei: %s\n", qPrintable(fehler));
    return *s;
}

void BM_Serienbrief(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    const QString ziel = s.dir.filePath("merge.docx");
    for (auto _ : state) {
        office::TSerienbriefVorlage v;
        if (!v.Laden(s.vorlage) || !v.Erzeugen(s.daten, ziel))
            state.SkipWithError("merge failed");
    }
    state.counters["Schueler"] = double(s.daten.Datensaetze.size());
}

// The ampersand has to go first: done last, it would also escape the ampersands that the other two
// replacements put in, turning < into &amp;lt; instead of &lt;.
QString esc(QString t)
{
    return t.replace(u'&', QLatin1String("&amp;"))
        .replace(u'<', QLatin1String("&lt;"))
        .replace(u'>', QLatin1String("&gt;"));
}

// Straight replacement: the body copied per record, each field's XML replaced by a run of its value.
void BM_Handersetzung(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    const QString ziel = s.dir.filePath("hand.docx");
    // The first alternative takes a simple field with its name in capture 1, the second a field
    // spread over several runs with its name in capture 2. The lazy matches stop at the nearest
    // end, so two neighbouring fields are not swallowed as one. Static, so the pattern is
    // constructed once, outside the loop.
    static const QRegularExpression feld(
        QStringLiteral("<w:fldSimple w:instr=\" MERGEFIELD (\\S+) [^\"]*\">.*?</w:fldSimple>|"
                       "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>.*?MERGEFIELD </w:instrText></w:r>"
                       "<w:r><w:instrText xml:space=\"preserve\">(\\S+) </w:instrText></w:r>.*?"
                       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"));
    for (auto _ : state) {
        int code = 0;
        zip_t *vz = zip_open(QFile::encodeName(s.vorlage).constData(), ZIP_RDONLY, &code);
        QList<QPair<QString, QByteArray>> eintraege;
        for (zip_int64_t i = 0, n = zip_get_num_entries(vz, 0); i < n; ++i) {
            zip_stat_t st;
            zip_stat_index(vz, zip_uint64_t(i), 0, &st);
            QByteArray b(qsizetype(st.size), Qt::Uninitialized);
            zip_file_t *f = zip_fopen_index(vz, zip_uint64_t(i), 0);
            zip_fread(f, b.data(), st.size);
            zip_fclose(f);
            eintraege.append({QString::fromUtf8(st.name), b});
        }
        zip_discard(vz);
        QString doc;
        for (const auto &e : eintraege)
            if (e.first == QLatin1String("word/document.xml"))
                doc = QString::fromUtf8(e.second);
        // The 8 is the length of the body's start tag, so b0 is the first character inside it. The
        // last section properties are taken as those of the body itself; what lies between is
        // repeated per record.
        const qsizetype b0 = doc.indexOf(QLatin1String("<w:body>")) + 8;
        const qsizetype s0 = doc.lastIndexOf(QLatin1String("<w:sectPr>"));
        const QString body = doc.mid(b0, s0 - b0);
        const QString sect = doc.mid(s0, doc.indexOf(QLatin1String("</w:body>")) - s0);
        QHash<QString, int> spalte;
        for (int i = 0; i < s.daten.Felder.size(); ++i)
            spalte.insert(s.daten.Felder.at(i).toLower(), i);
        QString aus = doc.left(b0);
        for (int r = 0; r < s.daten.Datensaetze.size(); ++r) {
            const QStringList &satz = s.daten.Datensaetze.at(r);
            // Section properties inside a paragraph close the section ending there, so each break
            // belongs to the record before it. The last record takes the body's own properties,
            // appended after the loop: 400 records give 399 breaks and one final section.
            if (r > 0)
                aus += QStringLiteral("<w:p><w:pPr>") + sect + QStringLiteral("</w:pPr></w:p>");
            qsizetype pos = 0;
            auto it = feld.globalMatch(body);
            while (it.hasNext()) {
                const auto m = it.next();
                aus += QStringView(body).mid(pos, m.capturedStart() - pos);
                const QString name = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toLower();
                // Field names compare in lower case on both sides. A name without a column gives
                // -1 and an empty run, so the placeholder still disappears.
                const int c = spalte.value(name, -1);
                QString wert = c >= 0 ? satz.value(c) : QString();
                // Escaping comes before the line breaks are put in; the other way round the
                // inserted break tags would be escaped and show up as text.
                aus += QStringLiteral("<w:r><w:t xml:space=\"preserve\">") +
                       esc(wert).replace(u'\n', QLatin1String("</w:t><w:br/><w:t xml:space=\"preserve\">")) +
                       QStringLiteral("</w:t></w:r>");
                pos = m.capturedEnd();
            }
            aus += QStringView(body).mid(pos);
        }
        aus += doc.mid(s0);
        const QByteArray neu = aus.toUtf8();
        zip_t *za = zip_open(QFile::encodeName(ziel).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (const auto &e : eintraege) {
            // Both operands are const lvalues, so this is a reference, not a copy. That matters
            // because libzip reads the buffer only in zip_close, and with 0 as last argument it
            // does not take it over: neu and eintraege have to live until then.
            const QByteArray &daten = e.first == QLatin1String("word/document.xml") ? neu : e.second;
            zip_file_add(za, e.first.toUtf8().constData(),
                         zip_source_buffer(za, daten.constData(), zip_uint64_t(daten.size()), 0),
                         ZIP_FL_OVERWRITE);
        }
        zip_close(za);
    }
}

// A new production object per pass, so reading the school is timed too. The merge benchmark keeps
// its records in memory and does not depend on the files written here.
void BM_Produktion(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    for (auto _ : state) {
        TGSZeugnisProduktion p(s.c);
        p.SchuleLesen();
        p.Einstellungen.Verzeichnis = s.dir.path();
        p.Einstellungen.Format = 0;
        p.Erzeugen({alle(s.vorlage)});
        if (p.Ausgabedateien.isEmpty())
            state.SkipWithError("production failed");
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The fourth character, the first after BM_, picks the function: S, H, and P for everything
    // else. A new name needs its own letter here.
    for (const char *name : {"BM_Serienbrief", "BM_Handersetzung", "BM_Produktion"})
        benchmark::RegisterBenchmark(name, name[3] == 'S'   ? BM_Serienbrief
                                           : name[3] == 'H' ? BM_Handersetzung
                                                            : BM_Produktion)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->Repetitions(3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The suffix is what the library adds to the name for 5 iterations and 3 repetitions, so it
    // has to change together with the registration above.
    const double m = reporter.fastest("BM_Serienbrief/iterations:5/repeats:3");
    const double h = reporter.fastest("BM_Handersetzung/iterations:5/repeats:3");
    const double p = reporter.fastest("BM_Produktion/iterations:5/repeats:3");
    if (m > 0 && h > 0)
        std::printf(
            "%d students into one document: merge %.1f ms, hand-written replacement %.1f ms, ratio of the "
            "fastest %.2f (goal: at most 2); whole production with database and workbook %.1f ms\n",
            kSchueler, m, h, m / h, p);
    return 0;
}
