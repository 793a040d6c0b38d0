/*
 * Runs small report templates through the renderer and checks what comes out: page counts, texts
 * and their positions, pixels, file names, passes, callbacks and error messages. A test wraps its
 * bands in XML with bodyTemplate(), which parse() turns into a Template; records come from Rows, a
 * CallbackPipeline or a query on a temporary SQLite file. Pipelines and handlers are attached to
 * the Renderer before run(), and document() or files() are read after it. The renderer is given
 * plain pointers, so the tests keep the pipelines alive for the whole run. Recorded positions are
 * in tenths of a millimetre, so 2770 stands for 277 mm.
 */
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "formula/functionregistry.h"
#include "formula/variant.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "platform/tests/recordedtext.h"

using namespace report;
using reporttest::pageTexts;
using reporttest::textsOf;

namespace {

// A template that cannot be read marks the test as failed but does not end it: the ASSERT macros
// need a function returning void, and this one returns the template.
Template parse(const QString &xml)
{
    Template t;
    QString error, detail;
    EXPECT_TRUE(readTemplate(xml.toUtf8(), t, &error, &detail)) << detail.toStdString();
    return t;
}

// A template on pipeline "Schueler" with the given bands (and groups) in its body.
Template bodyTemplate(const QString &bands, const QString &head = {})
{
    // Both texts go in with one arg() call, so a percent sign followed by a digit inside head or
    // bands is not taken for a placeholder. The head stands before the body, which is where a
    // globalScript belongs.
    return parse(
        QStringLiteral("<template version=\"1\" fileName=\"Test.rtm\">%1<body pipeline=\"Schueler\">%2</body>"
                       "</template>")
            .arg(head, bands));
}

// Rows of names for a just-in-time pipeline.
struct Rows
{
    // The position of a name in this list is the column of its value in each row.
    QStringList fields;
    QList<QVariantList> rows;
    int opened = 0;

    // The callbacks hold a pointer to this object and read its rows when asked. The Rows object
    // must therefore outlive the pipeline and stay where it is, while changes to its values are
    // still seen later. A field name that is not in the list, compared with case, gives index -1,
    // for which value() returns an empty QVariant.
    std::unique_ptr<CallbackPipeline> pipeline(const QString &name)
    {
        return std::make_unique<CallbackPipeline>(
            name, QStringLiteral("pl") + name, fields,
            [this] {
                ++opened;
                return int(rows.size());
            },
            [this](int record, const QString &field) { return rows[record].value(fields.indexOf(field)); });
    }
};

// Makes records with IDs from 1 and names with a three-digit number, such as "Schüler 001".
// Bemerkung stays empty and is column 2, which some tests fill afterwards. A count of 0 gives a
// pipeline without records.
Rows names(int count, const QString &prefix = QStringLiteral("Schüler"))
{
    Rows r;
    r.fields = {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Bemerkung")};
    for (int i = 1; i <= count; ++i)
        r.rows.append({i, QStringLiteral("%1 %2").arg(prefix).arg(i, 3, 10, QLatin1Char('0')), QString()});
    return r;
}

// With these bands "Kopf" is the first text of a page and the page number the last; the pagination
// test relies on that order.
const char *kPageBands =
    "<band kind=\"pageHeader\" height=\"10\"><component kind=\"label\" width=\"100\" height=\"6\">"
    "<text>Kopf</text></component></band>"
    "<band kind=\"pageFooter\" height=\"10\"><component kind=\"pageNumber\" width=\"20\" "
    "height=\"6\"/></band>";

} // namespace

// Checks where pages break, with rows of fixed height and with one row that grows, and that no
// record is lost, doubled or printed over the header or footer.
TEST(Renderer, PaginationAndStretch)
{
    // Page area: 297 - 10 - 10 mm margins, 10 mm header and footer: 257 mm, 25 detail bands of 10 mm.
    struct Case
    {
        int records;
        int longMemoAt; // record whose memo stretches its band (0: none)
        // An empty pipeline still gives one page. 25 records just fill a page and the 26th starts
        // the second; 60 records make 25, 25 and 10. One stretched band among 25 pushes the last
        // ones onto a second page.
        int pages;
    } cases[] = {{0, 0, 1}, {1, 0, 1}, {25, 0, 1}, {26, 0, 2}, {60, 0, 3}, {25, 3, 2}};
    const QString detail =
        QStringLiteral("<band kind=\"detail\" height=\"10\" stretch=\"true\">"
                       "<component kind=\"dataField\" field=\"Name\" width=\"60\" height=\"6\"/>"
                       "<component kind=\"memo\" field=\"Bemerkung\" x=\"70\" width=\"50\" height=\"6\" "
                       "stretch=\"true\"/></band>");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.records);
        Rows rows = names(c.records);
        // longMemoAt counts from 1 and the list from 0; column 2 is Bemerkung, the field of the
        // stretching memo.
        if (c.longMemoAt > 0)
            rows.rows[c.longMemoAt - 1][2] =
                QStringLiteral("Eine lange Bemerkung, die über viele Zeilen läuft. ").repeated(6);
        auto pipeline = rows.pipeline(QStringLiteral("Schueler"));
        Renderer r(bodyTemplate(QString::fromUtf8(kPageBands) + detail), QStringLiteral("Test"));
        r.addPipeline(pipeline.get());
        ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
        // No group asks for a file of its own, so the whole run ends in a single file.
        ASSERT_EQ(r.files().size(), 1);
        const RenderedDocument doc = r.document();
        EXPECT_EQ(doc.pageCount(), c.pages);
        // Every record once, in order, each below the header and above the footer of its page.
        QStringList seen;
        // Holds the position of the record before, for measuring the distance across the stretched
        // band.
        double lastY = 0;
        for (int page = 0; page < doc.pageCount(); ++page) {
            EXPECT_EQ(doc.pages[page].sizeMm, QSizeF(210, 297));
            const auto texts = pageTexts(doc.pages[page]);
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.front().text, QStringLiteral("Kopf"));
            EXPECT_EQ(texts.back().text, QString::number(page + 1));
            // The footer begins at 297 - 10 - 10 = 277 mm, above the bottom margin.
            EXPECT_GT(texts.back().pos.y(), 2770); // footer at 277 mm
            for (const auto &t : texts) {
                if (!t.text.startsWith(QStringLiteral("Schüler")))
                    continue;
                seen.append(t.text);
                // The top margin and the header take 10 mm each, so the records start below 20 mm.
                EXPECT_GT(t.pos.y(), 200);
                EXPECT_LT(t.pos.y(), 2770);
                // The current name is already in seen, so for longMemoAt 3 this is met at the
                // fourth record, while lastY still belongs to the third. Without stretching the
                // distance would be 100 units, the 10 mm of the band. On a later page the two
                // positions could not be compared.
                if (c.longMemoAt > 0 && seen.size() == c.longMemoAt + 1 &&
                    page == 0) { // below the stretched band
                    EXPECT_GT(t.pos.y() - lastY, 150);
                }
                lastY = t.pos.y();
            }
        }
        QStringList expected;
        for (const QVariantList &row : rows.rows)
            expected.append(row[1].toString());
        EXPECT_EQ(seen, expected);
        // The page number is known while a page is laid out, so it needs no second pass.
        EXPECT_EQ(r.passes(), 1);
    }
}

// Runs one group in three ways over the same pipeline: a new page per class, a new file per class,
// and no break at all. The pipeline is reused, so each run has to start again at the first record.
TEST(Renderer, GroupBreaksStartPagesOrFilesPerValue)
{
    // Students of a real SQLite school file, ordered by class.
    QTemporaryDir dir;
    // Declared after the folder, so the connection is destroyed before the folder and its database
    // file are removed.
    db::Connection conn;
    db::ConnectionParams params;
    params.kind = db::DriverKind::SQLite;
    params.database = dir.filePath(QStringLiteral("schule.sqlite"));
    // The temporary folder is new and holds no database yet, so the connection has to be allowed
    // to create it.
    params.options.insert(QStringLiteral("create"), true);
    ASSERT_TRUE(conn.open(params)) << conn.lastErrorText().toStdString();
    ASSERT_TRUE(conn.execute(
        QStringLiteral("CREATE TABLE Schueler (ID INTEGER PRIMARY KEY, Name TEXT, Klasse TEXT)")));
    const QList<QVariantList> students = {{1, QStringLiteral("Özdemir"), QStringLiteral("5a")},
                                          {2, QStringLiteral("Brandt"), QStringLiteral("5a")},
                                          {3, QStringLiteral("Cramer"), QStringLiteral("5b")},
                                          {4, QStringLiteral("Dietz"), QStringLiteral("6a")},
                                          {5, QStringLiteral("Ebert"), QStringLiteral("6a")}};
    for (const QVariantList &s : students)
        ASSERT_TRUE(
            conn.execute(QStringLiteral("INSERT INTO Schueler (ID, Name, Klasse) VALUES (?, ?, ?)"), s));
    db::Query query(&conn);
    // The order by class keeps the students of a class together. A group breaks where the value
    // changes from one record to the next, so an unsorted class would be split into several
    // groups.
    query.setSql(QStringLiteral("SELECT ID, Name, Klasse FROM Schueler ORDER BY Klasse, ID"));
    DatasetPipeline pipeline(QStringLiteral("Schueler"), QStringLiteral("plSchueler"), &query);

    struct Case
    {
        const char *group;
        QStringList fileNames;
        QList<QStringList> pages; // the students of each page
    } cases[] = {
        {"newPage=\"true\"",
         {QString()},
         {{"Özdemir", "Brandt", "Ende 5a"}, {"Cramer", "Ende 5b"}, {"Dietz", "Ebert", "Ende 6a"}}},
        {"newFile=\"true\"",
         {"Klasse_5a.pdf", "Klasse_5b.pdf", "Klasse_6a.pdf"},
         {{"Özdemir", "Brandt", "Ende 5a"}, {"Cramer", "Ende 5b"}, {"Dietz", "Ebert", "Ende 6a"}}},
        {"",
         {QString()},
         {{"Özdemir", "Brandt", "Ende 5a", "Cramer", "Ende 5b", "Dietz", "Ebert", "Ende 6a"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        // The placeholder takes the attributes of the group under test. Group 0 in the header and
        // footer bands refers to this first and only group.
        const Template t = bodyTemplate(
            QStringLiteral("<group breakField=\"Klasse\" %1/>"
                           "<band kind=\"groupHeader\" group=\"0\" height=\"8\"><component "
                           "kind=\"dataField\" field=\"Klasse\" "
                           "width=\"30\" height=\"6\"/></band>"
                           "<band kind=\"detail\" height=\"6\"><component kind=\"dataField\" "
                           "field=\"Name\" x=\"10\" width=\"60\" "
                           "height=\"6\"/></band>"
                           "<band kind=\"groupFooter\" group=\"0\" height=\"6\"><component "
                           "kind=\"expression\" width=\"60\" height=\"6\"><text>\"Ende \" + Klasse"
                           "</text></component></band>"
                           "<band kind=\"pageFooter\" height=\"8\"><component "
                           "kind=\"pageNumber\" width=\"20\" height=\"6\"/></band>")
                .arg(QString::fromLatin1(c.group)));
        Renderer r(t, QStringLiteral("Klassenliste"));
        r.addPipeline(&pipeline);
        QStringList asked;
        // The handler returns the name through its reference argument. It is asked when the
        // pipeline already stands on a record of the new group, so it can build the name from the
        // current class: 5a gives Klasse_5a.pdf.
        r.onNewGroupFile = [&](const Group &group, int index, QString &fileName) {
            EXPECT_EQ(group.breakField, QStringLiteral("Klasse"));
            // The index counts the files from 0, so it equals the number of names given so far.
            EXPECT_EQ(index, asked.size());
            // The field is asked for as "klasse" although the query calls it Klasse, so this also
            // needs a lookup that ignores case.
            fileName =
                QStringLiteral("Klasse_%1.pdf").arg(pipeline.value(QStringLiteral("klasse")).toString());
            asked.append(fileName);
        };
        ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
        QStringList fileNames;
        QList<QStringList> pages;
        for (const RenderedFile &f : r.files()) {
            fileNames.append(f.fileName);
            for (int i = 0; i < f.document.pageCount(); ++i) {
                // The page number is the last text of a page and is taken off here, so that only
                // the texts of the flow remain to be compared.
                QStringList texts = textsOf(f.document.pages[i]);
                // Each file numbers its pages from 1.
                EXPECT_EQ(texts.takeLast(), QString::number(i + 1));
                QStringList names;
                for (const QString &text : texts) {
                    // Drops the group header's text, a class such as 5a with two characters. The
                    // names and the footer texts such as "Ende 5a" are longer and stay.
                    if (text.size() > 2)
                        names.append(text);
                }
                pages.append(names);
            }
        }
        EXPECT_EQ(fileNames, c.fileNames);
        EXPECT_EQ(pages, c.pages);
        // With newFile the handler is asked once for each of the three classes, the first one
        // included.
        EXPECT_EQ(asked.size(), c.fileNames.value(0).isEmpty() ? 0 : c.fileNames.size());
    }
}

// The list of guardians changes with the student, so the subreport must count and read its records
// anew for each one. The three students have two, no and one guardian, which covers the empty list
// between two filled ones.
TEST(Renderer, SubreportIsReadAgainFromItsFirstRecordForEachMaster)
{
    Rows students = names(3);
    auto master = students.pipeline(QStringLiteral("Schueler"));
    // The program's master-detail join: the guardians of the current student, set on each record move.
    const QList<QStringList> guardians = {{"Mutter A", "Vater A"}, {}, {"Oma C"}};
    // Index into guardians, valid once the master stands on a record. The detail callbacks use it
    // unchecked, so the detail may not be counted or read before the first record move.
    int current = -1;
    master->onRecordPositionChange = [&](Pipeline &p) {
        // IDs start at 1 and the list at 0, so student 3 reads the entry with "Oma C".
        current = p.value(QStringLiteral("ID")).toInt() - 1;
    };
    int detailFirst = 0;
    CallbackPipeline detail(
        QStringLiteral("Erzieher"), QStringLiteral("plErzieher"), {QStringLiteral("Name1")},
        [&] {
            // Counts how often the pipeline asks for its size, which shows that the number of
            // guardians is not kept from one student to the next.
            ++detailFirst;
            return int(guardians[current].size());
        },
        [&](int record, const QString &) { return guardians[current][record]; });
    // The subreport stands at y = 6 mm, the lower edge of its 6 mm band, and has no height of its
    // own. Its lines move the next student down.
    const Template t =
        bodyTemplate(QStringLiteral("<band kind=\"detail\" height=\"6\"><component kind=\"dataField\" "
                                    "field=\"Name\" width=\"60\" height=\"6\"/>"
                                    "<component kind=\"subreport\" name=\"Erz\" x=\"10\" y=\"6\" "
                                    "width=\"150\"><body pipeline=\"Erzieher\">"
                                    "<band kind=\"detail\" height=\"5\"><component kind=\"dataField\" "
                                    "field=\"Name1\" width=\"60\" height=\"5\"/>"
                                    "</band></body></component></band>"));
    Renderer r(t, QStringLiteral("Erzieherliste"));
    r.addPipeline(master.get());
    r.addPipeline(&detail);
    ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
    ASSERT_EQ(r.document().pageCount(), 1);
    const auto texts = pageTexts(r.document().pages[0]);
    QStringList shown;
    for (const auto &text : texts)
        shown.append(text.text);
    // Student 002 has no guardians, so student 003 follows at once, without a line left over from
    // student 001.
    EXPECT_EQ(shown,
              QStringList({"Schüler 001", "Mutter A", "Vater A", "Schüler 002", "Schüler 003", "Oma C"}));
    // Inline: indented by the subreport's x, each line below the one before.
    EXPECT_NEAR(texts[1].pos.x() - texts[0].pos.x(), 100, 1);
    // Starts at 1 because each text is compared with the one before it.
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_GT(texts[i].pos.y(), texts[i - 1].pos.y());
    // Asked at least once per student. How often the renderer asks beyond that is left open.
    EXPECT_GE(detailFirst, 3);
}

// A page count is known only when all pages are laid out, so a footer that prints it costs a
// second pass. The callbacks of the program must still come once per run.
TEST(Renderer, PageCountTakesASecondPassAndEventsComeInOrder)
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
        Rows rows = names(60);
        auto pipeline = rows.pipeline(QStringLiteral("Schueler"));
        Renderer r(
            bodyTemplate(QStringLiteral("<band kind=\"detail\" height=\"10\"><component kind=\"dataField\" "
                                        "field=\"Name\" width=\"60\" height=\"6\"/></band>"
                                        "<band kind=\"pageFooter\" height=\"10\">%1</band>")
                             .arg(QString::fromLatin1(c.footer))),
            QStringLiteral("Liste"));
        r.addPipeline(pipeline.get());
        QStringList events;
        // The state of the pipeline is written into the event, which fixes the moment as well as
        // the order: still closed here, open by the time of onBeforePrint.
        r.onBeforeOpenPipelines = [&] { events << QStringLiteral("open:%1").arg(pipeline->isOpen()); };
        r.onBeforePrint = [&] { events << QStringLiteral("print:%1").arg(pipeline->isOpen()); };
        r.onStartFirstPass = [&] { events << QStringLiteral("firstPass"); };
        r.onPrintingComplete = [&] { events << QStringLiteral("complete"); };
        ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
        // The same four events are expected for one pass and for two, so the second pass neither
        // opens the pipelines with a new event nor reports completion twice.
        EXPECT_EQ(events, QStringList({"open:0", "print:1", "firstPass", "complete"}));
        EXPECT_EQ(r.passes(), c.passes);
        const RenderedDocument doc = r.document();
        ASSERT_EQ(doc.pageCount(), 3); // 26 bands of 10 mm on 267 mm
        for (int i = 0; i < 3; ++i) {
            const QStringList texts = textsOf(doc.pages[i]);
            // The number of passes serves here as the number of footer fields, as the case with
            // two passes prints two. Its second page ends with 2 and 3, while the other case ends
            // with the 2 alone.
            EXPECT_EQ(texts.mid(texts.size() - c.passes), c.passes == 2
                                                              ? QStringList({QString::number(i + 1), "3"})
                                                              : QStringList({QString::number(i + 1)}));
        }
    }
}

// Progress is reported before each main record and gives the program the chance to stop the run.
// Pass and record count from 0, so the last call of three records in two passes reads "1/2 2/3".
TEST(Renderer, ProgressFollowsTheMainRecordsThroughThePassesAndCanCancel)
{
    struct Case
    {
        const char *what;
        const char *footer;
        // Counts the calls from 0: with 1 the second call answers false, and no further call may
        // follow.
        int stopAt; // the call that answers false; -1: none
        QStringList calls;
    } cases[] = {
        {"one pass",
         "<component kind=\"pageNumber\" width=\"20\" height=\"6\"/>",
         -1,
         {"0/1 0/3", "0/1 1/3", "0/1 2/3"}},
        {"page count: two passes",
         "<component kind=\"pageCount\" width=\"20\" height=\"6\"/>",
         -1,
         {"0/2 0/3", "0/2 1/3", "0/2 2/3", "1/2 0/3", "1/2 1/3", "1/2 2/3"}},
        {"cancelled at the second record",
         "<component kind=\"pageNumber\" width=\"20\" height=\"6\"/>",
         1,
         {"0/1 0/3", "0/1 1/3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows = names(3);
        auto pipeline = rows.pipeline(QStringLiteral("Schueler"));
        // A subreport's records are no steps of the run.
        Rows guardians = names(2, QStringLiteral("Erz"));
        // Its two records are printed under each student, but the expected totals stay at 3.
        auto detail = guardians.pipeline(QStringLiteral("Erzieher"));
        Renderer r(
            bodyTemplate(QStringLiteral("<band kind=\"detail\" height=\"10\"><component kind=\"dataField\" "
                                        "field=\"Name\" width=\"60\" height=\"6\"/>"
                                        "<component kind=\"subreport\" name=\"Erz\" y=\"6\" width=\"150\">"
                                        "<body pipeline=\"Erzieher\"><band kind=\"detail\" height=\"5\">"
                                        "<component kind=\"dataField\" field=\"Name\" width=\"60\" "
                                        "height=\"5\"/></band></body></component></band>"
                                        "<band kind=\"pageFooter\" height=\"10\">%1</band>")
                             .arg(QString::fromLatin1(c.footer))),
            QStringLiteral("Liste"));
        r.addPipeline(pipeline.get());
        r.addPipeline(detail.get());
        QStringList calls;
        bool completed = false;
        r.onPrintingComplete = [&] { completed = true; };
        r.onProgress = [&](int pass, int passes, int record, int records) {
            calls << QStringLiteral("%1/%2 %3/%4").arg(pass).arg(passes).arg(record).arg(records);
            // The call has just been appended, so its index is size() - 1. With stopAt -1 the
            // answer is always true.
            return calls.size() - 1 != c.stopAt;
        };
        const bool ok = r.run();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(ok, c.stopAt < 0);
        // Both a cancelled run and a failed one return false. They differ in that a cancelled run
        // sets cancelled() and leaves the error message empty.
        EXPECT_EQ(r.cancelled(), c.stopAt >= 0);
        EXPECT_TRUE(r.errorMessage().isEmpty()) << r.errorMessage().toStdString();
        // Completion is reported for a finished run and not for a cancelled one.
        EXPECT_EQ(completed, ok);
        if (c.stopAt >= 0) {
            EXPECT_TRUE(r.files().isEmpty()) << "a cancelled run makes no file";
        }
    }
}

namespace {

// Gives a picture of one colour as a database field can hold it. At 20 x 10 pixels it has the same
// proportions as the 40 x 20 mm image component, so it can fill it without a border.
QString pngBase64(QColor colour)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// The share of pixels of roughly this colour in the rectangle (mm) of a page played at 254 dpi.
double colourShare(const RenderedPage &page, const QRectF &mm, QColor colour)
{
    // An A4 page of 210 x 297 mm at ten pixels per millimetre; 254 dpi divided by 25.4 mm per inch
    // gives the same ten.
    QImage image(2100, 2970, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        playPage(painter, page, 254); // one pixel per recorded unit
    }
    const QRect rect(qRound(mm.x() * 10), qRound(mm.y() * 10), qRound(mm.width() * 10),
                     qRound(mm.height() * 10));
    int hits = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, so the loops
    // include them and visit exactly width times height pixels, the divisor below.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds up the differences of the three channels and accepts less than 60, which lets
            // slightly blended pixels pass. White differs from red by 255 + 255 = 510 and is far
            // outside.
            hits += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <
                    60;
        }
    }
    return double(hits) / (rect.width() * rect.height());
}

} // namespace

// One image field gets a PNG in base64, an SVG, a text that is no image and no value at all. The
// first two must appear in their colours; the others must leave their place empty and not stop the
// run.
TEST(Renderer, ImagesFromBase64AndSvgUmlautsAndRichText)
{
    Rows rows;
    rows.fields = {QStringLiteral("Bild"), QStringLiteral("Text")};
    // The SVG is stored as plain text, not in base64, so the renderer has to tell the two forms
    // apart by the value itself.
    const QString svg = QStringLiteral("<SVG xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                                       "<rect width=\"20\" height=\"10\" fill=\"#0000ff\"/></SVG>")
                            .toLower();
    // In this RTF text \'fc and \'df are the ANSI codes of ü and ß, and the word "fett" is set in
    // bold.
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 Gr\\'fc\\'dfe "
                       "{\\b fett}\\par}");
    rows.rows = {{pngBase64(Qt::red), rtf},
                 {svg, QString()},
                 {QStringLiteral("kein Bild!"), QString()},
                 {QVariant(), QString()}};
    auto pipeline = rows.pipeline(QStringLiteral("Schueler"));
    // The summary band is written before the title on purpose: the kind of a band decides where it
    // prints, not its place in the XML.
    const Template t = bodyTemplate(QStringLiteral(
        "<band kind=\"summary\" height=\"10\"><component kind=\"userObject\" name=\"Betreff\" width=\"150\" "
        "height=\"6\"/></band>"
        "<band kind=\"title\" height=\"10\"><component kind=\"label\" width=\"150\" height=\"6\">"
        "<text>Prüfung: Äpfel, Öl, Übung, Größe ß</text></component></band>"
        "<band kind=\"detail\" height=\"30\" stretch=\"true\">"
        "<component kind=\"dbImage\" field=\"Bild\" width=\"40\" height=\"20\"/>"
        "<component kind=\"richText\" field=\"Text\" x=\"50\" width=\"60\" height=\"5\" "
        "stretch=\"true\"/></band>"));
    Renderer r(t, QStringLiteral("Bilder"));
    r.addPipeline(pipeline.get());
    // The program fills its user objects before the pages are laid out.
    r.onBeforePrint = [&r] {
        // Changes the renderer's own layout, and the run must print that text. The name is given
        // in lower case although the template says Betreff, so the search has to ignore case.
        r.layout().findComponent(QStringLiteral("betreff"))->text = QStringLiteral("Zeugnis");
    };
    ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
    ASSERT_EQ(r.document().pageCount(), 1);
    const RenderedDocument doc = r.document();
    const RenderedPage &page = doc.pages[0];
    const QStringList texts = textsOf(page);
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Prüfung: Äpfel, Öl, Übung, Größe ß"));
    EXPECT_TRUE(texts.join(QString()).contains(QStringLiteral("Größe"))) << texts.join('|').toStdString();
    // Looks for a text that is exactly "fett": the bold word is recorded apart from the normal
    // text around it.
    EXPECT_TRUE(texts.contains(QStringLiteral("fett"))) << texts.join('|').toStdString();
    EXPECT_EQ(texts.last(), QStringLiteral("Zeugnis"));
    // Detail bands from 20 mm (top margin, title) in steps of 30 mm; images 40 x 20 mm at the left margin.
    EXPECT_GT(colourShare(page, QRectF(22, 22, 36, 16), Qt::red), 0.95);
    EXPECT_GT(colourShare(page, QRectF(22, 52, 36, 16), Qt::blue), 0.95);
    // Records 3 and 4 take the bands from 80 to 140 mm. Neither colour may appear there, so no
    // earlier image is drawn again for a record without one.
    EXPECT_EQ(colourShare(page, QRectF(20, 80, 40, 60), Qt::red), 0.0);
    EXPECT_EQ(colourShare(page, QRectF(20, 80, 40, 60), Qt::blue), 0.0);
}

// The skip is asked for at two moments: before the band prints, and while one of its components
// already prints.
TEST(Renderer, ARecordSkippedByAScriptPrintsNoDetailBand)
{
    // A band script and a component script each skip one record; the group header of a skipped
    // record still prints, and the request ends with the record.
    Rows rows = names(5, QStringLiteral("S"));
    // Records 1 to 3 form group G1, records 4 and 5 group G2. The skipped record 4 is thus the
    // first of its group, where the header has to print all the same.
    for (int i = 0; i < rows.rows.size(); ++i)
        rows.rows[i][2] = i < 3 ? QStringLiteral("G1") : QStringLiteral("G2");
    auto pipeline = rows.pipeline(QStringLiteral("Schueler"));
    // For record 4 the label has its text before Skip is called, so the renderer must drop a band
    // that it has already begun.
    const Template t = bodyTemplate(QStringLiteral(
        "<group breakField=\"Bemerkung\"/><band kind=\"groupHeader\" group=\"0\" height=\"6\">"
        "<component kind=\"dataField\" field=\"Bemerkung\" width=\"40\" height=\"6\"/></band>"
        "<band kind=\"detail\" height=\"6\"><beforePrint>IF ID = 2 THEN x := Skip(0)</beforePrint>"
        "<component kind=\"label\" name=\"Zeile\" width=\"60\" height=\"6\"><onPrint>Text := Name; "
        "IF ID = 4 THEN x := Skip(0)</onPrint></component></band>"));
    Renderer r(t, QStringLiteral("Skip"));
    r.addPipeline(pipeline.get());
    CallbackPipeline *p = pipeline.get();
    // The function passes the request to the pipeline. It returns 0 because the scripts assign its
    // result to x; its argument is not used.
    r.functions().AddStdFunction(
        QStringLiteral("Skip"),
        [p](formula::TypedCall &) {
            p->skipRecord();
            return formula::Variant(qint32(0));
        },
        nullptr, {formula::typeInteger}, formula::typeInteger, QString(), formula::fct_Custom);
    ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
    // S 002 and S 004 are missing, and G2 stands directly before S 005.
    EXPECT_EQ(textsOf(r.document().pages[0]), QStringList({"G1", "S 001", "S 003", "G2", "S 005"}));
    // Nothing of the request may remain after the run, or it would reach a record that no script
    // meant.
    EXPECT_FALSE(p->skipRequested());
}

// The first part shows what scripts may do, the second how a run ends when one fails: with a
// message that names template, band and component, and without output.
TEST(Renderer, ScriptsRunRestrictedAndErrorsNameTheirPlace)
{
    // Scripts that work: a global counter, a hidden band, a text set by the component's script.
    {
        Rows rows = names(3, QStringLiteral("S"));
        auto pipeline = rows.pipeline(QStringLiteral("Schueler"));
        // The &lt;&gt; is the XML form of the script operator for unequal, so the band of S 002 is
        // hidden. Zaehler starts at 0 in the global script and is raised by the label's script.
        const Template t = bodyTemplate(
            QStringLiteral(
                "<band kind=\"detail\" height=\"6\"><beforePrint>Visible := Name &lt;&gt; \"S 002\""
                "</beforePrint><component kind=\"label\" name=\"Zeile\" width=\"60\" height=\"6\">"
                "<onPrint>Zaehler := Zaehler + 1; Text := Name + \" / \" + "
                "IntToStr(Zaehler)</onPrint></component>"
                "<component kind=\"expression\" name=\"Nr\" x=\"70\" width=\"20\" height=\"6\">"
                "<text>ID * 10</text></component>"
                "<component kind=\"expression\" name=\"Anrede\" x=\"100\" width=\"60\" height=\"6\">"
                "<text>Anrede(Name)</text></component></band>"),
            QStringLiteral("<globalScript>Zaehler := 0</globalScript>"));
        Renderer r(t, QStringLiteral("Skripte"));
        r.addPipeline(pipeline.get());
        // The program's own report functions join the restricted registry.
        r.functions().AddStdFunction(
            QStringLiteral("Anrede"),
            [](formula::TypedCall &call) {
                return formula::Variant(QStringLiteral("Hallo ") + call.stringArg(0));
            },
            nullptr, {formula::typeString}, formula::typeString, QString(), formula::fct_Custom);
        bool closed = false;
        // Set on the pipeline, not on the renderer: it reports the moment the pipeline has been
        // closed.
        pipeline->onAfterClose = [&](Pipeline &) { closed = true; };
        ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
        // The label of the hidden band does not run its script, so S 003 prints counter 2 and not
        // 3, while ID * 10 goes on to 30.
        EXPECT_EQ(textsOf(r.document().pages[0]),
                  QStringList({"S 001 / 1", "10", "Hallo S 001", "S 003 / 2", "30", "Hallo S 003"}));
        EXPECT_TRUE(closed); // the run closes what it opened
    }
    // The cases cover a function missing from the registry, a loop without end stopped by the step
    // limit, a syntax error, unknown names, and a field or pipeline that does not exist. A
    // function name used without parentheses gets a hint in its message.
    struct Case
    {
        const char *band;
        const char *head;
        // Compared as a whole, including the line break that the formula part puts before the
        // faulty expression. Any change of wording in the renderer or the formula code shows up
        // here.
        const char *message;
    } cases[] = {
        {"<band kind=\"detail\"><component kind=\"expression\" "
         "name=\"Datei\"><text>FileExists(\"/etc/passwd\")</text>"
         "</component></band>",
         "",
         "Fehler im Skript der Berichtsvorlage \"Fehler\", Komponente \"Datei\" im Band \"Detail\": "
         "Expression uses "
         "unknown function: FileExists"},
        {"<band kind=\"detail\"><beforePrint>WHILE 1 DO x := 1</beforePrint></band>", "",
         "Fehler im Skript der Berichtsvorlage \"Fehler\", Band \"Detail\": Script exceeds the allowed "
         "number of steps"},
        {"<band kind=\"summary\"><component kind=\"label\" name=\"L\"><onPrint>Text := 1 "
         "+</onPrint></component></band>",
         "",
         "Fehler im Skript der Berichtsvorlage \"Fehler\", Komponente \"L\" im Band \"Zusammenfassung\": "
         "Syntax error in "
         "expression:\r\n1 +"},
        {"<band kind=\"detail\"><component kind=\"expression\" name=\"E\"><text>Unbekannt + "
         "1</text></component></band>",
         "",
         "Fehler im Skript der Berichtsvorlage \"Fehler\", Komponente \"E\" im Band \"Detail\": Unbekannter "
         "Name: "
         "Unbekannt"},
        {"<band kind=\"detail\"/>", "<globalScript>x := Length;</globalScript>",
         "Fehler im Skript der Berichtsvorlage \"Fehler\", globales Skript: Unbekannter Name: Length (eine "
         "Funktion wird mit Klammern aufgerufen: Length())"},
        {"<band kind=\"detail\"/>", "<globalScript>ExecScript(\"1\")</globalScript>",
         "Fehler im Skript der Berichtsvorlage \"Fehler\", globales Skript: Expression uses unknown "
         "function: "
         "ExecScript"},
        {"<band kind=\"detail\"><component kind=\"dataField\" name=\"F\" field=\"Fehlt\"/></band>", "",
         "Berichtsvorlage \"Fehler\": Feld \"Fehlt\" fehlt in der Pipeline \"Schueler\" (Komponente \"F\" im "
         "Band "
         "\"Detail\")"},
        {"<band kind=\"detail\"><component kind=\"dataField\" name=\"F\" pipeline=\"Kurse\" "
         "field=\"ID\"/></band>",
         "", "Berichtsvorlage \"Fehler\": Pipeline \"Kurse\" fehlt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.band);
        Rows rows = names(2);
        auto pipeline = rows.pipeline(QStringLiteral("Schueler"));
        // The head goes in front of the body, so the cases with a global script fail there and
        // their message names no band.
        Renderer r(bodyTemplate(QString::fromUtf8(c.band), QString::fromUtf8(c.head)),
                   QStringLiteral("Fehler"));
        r.addPipeline(pipeline.get());
        bool completed = false;
        r.onPrintingComplete = [&] { completed = true; };
        EXPECT_FALSE(r.run());
        EXPECT_EQ(r.errorMessage().toStdString(), c.message);
        // Pages finished before the error are not handed out either, and completion is not
        // reported.
        EXPECT_TRUE(r.files().isEmpty());
        EXPECT_FALSE(completed);
    }
}

// Templates with extreme sizes or a subreport that refers back to its master must finish or be
// refused, but not run for ever.
TEST(Renderer, OversizedTemplatesEndInBoundedOutput)
{
    struct Case
    {
        const char *bands;
        // For the 5000 mm band, 15000 / 277 is 54.2, so 55 pages. This also shows that a record
        // goes on where the one before ended: starting each on a new page would take 3 x 19 = 57.
        int pages; // 0: the run is refused
        const char *message;
    } cases[] = {
        // A band higher than the page goes on over pages instead of waiting for room for ever:
        // 3 x 5000 mm in 277 mm of room per page.
        {"<band kind=\"detail\" height=\"5000\"><component kind=\"dataField\" field=\"Name\" width=\"60\" "
         "height=\"6\"/></band>",
         55, ""},
        // A stretching memo without width wraps after every character; the band still ends.
        {"<band kind=\"detail\" height=\"5\" stretch=\"true\"><component kind=\"memo\" field=\"Name\" "
         "width=\"0\" "
         "height=\"5\" stretch=\"true\"/></band>",
         1, ""},
        // A subreport on its master's own pipeline would restart the master's walk with each record.
        {"<band kind=\"detail\" height=\"5\"><component kind=\"subreport\" name=\"S\"><body "
         "pipeline=\"schueler\">"
         "<band kind=\"detail\" height=\"5\"/></body></component></band>",
         0,
         "Berichtsvorlage \"Grenzen\": Unterbericht auf der Pipeline \"Schueler\" seines eigenen Berichts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bands);
        Rows rows = names(3);
        auto pipeline = rows.pipeline(QStringLiteral("Schueler"));
        Renderer r(bodyTemplate(QString::fromUtf8(c.bands)), QStringLiteral("Grenzen"));
        r.addPipeline(pipeline.get());
        // The refused case writes its pipeline as "schueler", so the comparison with the master's
        // "Schueler" has to ignore case. A refused run returns false.
        EXPECT_EQ(r.run(), c.pages > 0);
        // document() may be asked after a refused run too and then has no pages.
        EXPECT_EQ(r.document().pageCount(), c.pages);
        EXPECT_EQ(r.errorMessage().toStdString(), c.message);
    }
}

// While a sublist prints, its pipeline is the current one. A page break at that moment prints the
// footer and the next header, whose fields and expressions must still read the main pipeline.
TEST(Renderer, PageBandsReadTheMainRecordWhenAPageBreaksInsideASublist)
{
    // Both pipelines have a "Name": the sublist's must not stand in the page header or footer.
    Rows students = names(2);
    auto master = students.pipeline(QStringLiteral("Schueler"));
    // The ID of the current student. It becomes part of each sublist line, as in "Erziehung 1-0",
    // so the checks below can tell whose list a line belongs to.
    int current = -1;
    master->onRecordPositionChange = [&](Pipeline &p) { current = p.value(QStringLiteral("ID")).toInt(); };
    CallbackPipeline detail(
        QStringLiteral("Erzieher"), QStringLiteral("plErzieher"), {QStringLiteral("Name")}, [] { return 70; },
        [&](int record, const QString &) {
            return QStringLiteral("Erziehung %1-%2").arg(current).arg(record);
        });
    // Margins, header and footer leave 259 mm for the flow. A sublist of 70 lines of 6 mm needs
    // 420 mm, so each of the two must break across pages.
    const Template t = bodyTemplate(QStringLiteral(
        "<band kind=\"pageHeader\" height=\"10\"><component kind=\"dataField\" field=\"Name\" width=\"60\" "
        "height=\"6\"/><component kind=\"expression\" x=\"80\" width=\"60\" height=\"6\"><text>\"Kopf \" + "
        "Name</text></component></band>"
        "<band kind=\"detail\" height=\"6\"><component kind=\"dataField\" field=\"Name\" width=\"60\" "
        "height=\"6\"/><component kind=\"subreport\" name=\"Erz\" x=\"10\" y=\"6\" width=\"150\">"
        "<body pipeline=\"Erzieher\"><band kind=\"detail\" height=\"6\"><component kind=\"dataField\" "
        "field=\"Name\" width=\"60\" height=\"6\"/></band></body></component></band>"
        "<band kind=\"pageFooter\" height=\"8\"><component kind=\"dataField\" field=\"Name\" width=\"60\" "
        "height=\"6\"/></band>"));
    Renderer r(t, QStringLiteral("Erzieherliste"));
    r.addPipeline(master.get());
    r.addPipeline(&detail);
    ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
    ASSERT_GE(r.document().pageCount(), 3);
    for (int page = 0; page < r.document().pageCount(); ++page) {
        SCOPED_TRACE(page);
        // On each page the order is the header field, the header expression, the lines of the flow
        // and last the footer field. The first line of the flow is therefore at index 2 and its
        // last one just before the end.
        const QStringList texts = textsOf(r.document().pages[page]);
        ASSERT_GE(texts.size(), 3);
        // The header shows the student whose list the page starts in, the footer the one it ends in.
        const bool second = texts.at(2).startsWith(QStringLiteral("Erziehung 2")) ||
                            texts.at(2) == QStringLiteral("Schüler 002");
        const QString first = second ? QStringLiteral("Schüler 002") : QStringLiteral("Schüler 001");
        EXPECT_EQ(texts.at(0).toStdString(), first.toStdString());
        EXPECT_EQ(texts.at(1).toStdString(), (QStringLiteral("Kopf ") + first).toStdString());
        // The page may pass from one student to the other, so the footer is judged by the last
        // line of the flow and not by the first.
        const QString last = texts.at(texts.size() - 2);
        EXPECT_EQ(texts.last().toStdString(),
                  last.startsWith(QStringLiteral("Erziehung 1")) ? "Schüler 001" : "Schüler 002");
    }
}

// A group ends where the next record has another value, so the master has already moved on when
// the footers print. They must nevertheless show the last record of the group, also for a detail
// query that followed the move.
TEST(Renderer, FootersAtAGroupBreakShowTheGroupsLastRecord)
{
    // Students of three classes in a school file; a detail query follows the current student.
    QTemporaryDir dir;
    db::Connection conn;
    db::ConnectionParams params;
    params.kind = db::DriverKind::SQLite;
    params.database = dir.filePath(QStringLiteral("schule.sqlite"));
    params.options.insert(QStringLiteral("create"), true);
    ASSERT_TRUE(conn.open(params)) << conn.lastErrorText().toStdString();
    for (const char *sql :
         {"CREATE TABLE Schueler (ID INTEGER PRIMARY KEY, Name TEXT, Klasse TEXT)",
          "CREATE TABLE Abschnitt (Schueler_ID INTEGER, Lehrer TEXT)",
          "INSERT INTO Schueler VALUES (1, 'Adam', '5a'), (2, 'Brandt', '5a'), (3, 'Cramer', '5b'), "
          "(4, 'Dietz', '6a'), (5, 'Ebert', '6a')",
          "INSERT INTO Abschnitt VALUES (1, 'L-Adam'), (2, 'L-Brandt'), (3, 'L-Cramer'), (4, 'L-Dietz'), "
          "(5, 'L-Ebert')"})
        ASSERT_TRUE(conn.execute(QString::fromLatin1(sql))) << sql;
    db::Query students(&conn), term(&conn);
    // The IDs rise with the classes, so ordering by ID keeps each class together as the group
    // needs it.
    students.setSql(QStringLiteral("SELECT ID, Name, Klasse FROM Schueler ORDER BY ID"));
    term.setSql(QStringLiteral("SELECT Lehrer FROM Abschnitt WHERE Schueler_ID=:ID"));
    // No student has ID 0, so the query has a value for its parameter but finds no rows until the
    // master reports its first record.
    term.setParam(QStringLiteral("ID"), 0);
    DatasetPipeline master(QStringLiteral("Schueler"), QStringLiteral("plSchueler"), &students);
    DatasetPipeline detail(QStringLiteral("Lernabschnitte"), QStringLiteral("plLernabschnitte"), &term);
    // A pipeline that only the group footer reads.
    CallbackPipeline school(
        QStringLiteral("Schule"), QStringLiteral("plSchule"), {QStringLiteral("Name")}, [] { return 1; },
        [](int, const QString &) { return QVariant(QStringLiteral("Lindenhof")); });
    // Follows the master as the program would. The query is closed, given the new ID and opened
    // again; then first() puts the pipeline on the new result. Without that last step it would not
    // stand on the new student's row.
    master.onRecordPositionChange = [&](Pipeline &p) {
        term.close();
        term.setParam(QStringLiteral("ID"), p.value(QStringLiteral("ID")));
        term.open();
        detail.first();
    };

    // Without newPage the group footers are checked within a page, with it the page footers at the
    // break as well.
    for (const bool newPage : {false, true}) {
        SCOPED_TRACE(newPage);
        // The group footer mixes an expression, a field of the master, one of the detail query and
        // one of Schule. The last has a field called Name like the master, so the pipeline
        // attribute has to decide between them.
        const Template t = bodyTemplate(
            QStringLiteral(
                "<group breakField=\"Klasse\" newPage=\"%1\"/>"
                "<band kind=\"detail\" height=\"6\"><component kind=\"dataField\" field=\"Name\" "
                "width=\"60\" height=\"6\"/></band>"
                "<band kind=\"groupFooter\" group=\"0\" height=\"6\">"
                "<component kind=\"expression\" width=\"40\" height=\"6\"><text>\"Ende \" + Klasse</text>"
                "</component><component kind=\"dataField\" field=\"Name\" x=\"40\" width=\"40\" "
                "height=\"6\"/>"
                "<component kind=\"dataField\" pipeline=\"Lernabschnitte\" field=\"Lehrer\" x=\"80\" "
                "width=\"40\" height=\"6\"/><component kind=\"dataField\" pipeline=\"Schule\" "
                "field=\"Name\" x=\"120\" width=\"40\" height=\"6\"/></band>"
                "<band kind=\"pageFooter\" height=\"8\"><component kind=\"dataField\" field=\"Klasse\" "
                "width=\"20\" height=\"6\"/><component kind=\"dataField\" pipeline=\"Lernabschnitte\" "
                "field=\"Lehrer\" x=\"40\" width=\"40\" height=\"6\"/><component kind=\"expression\" "
                "x=\"100\" width=\"40\" height=\"6\"><text>\"bis \" + Name</text></component></band>")
                .arg(newPage ? QStringLiteral("true") : QStringLiteral("false")));
        Renderer r(t, QStringLiteral("Klassen"));
        r.addPipeline(&master);
        r.addPipeline(&detail);
        r.addPipeline(&school);
        ASSERT_TRUE(r.run()) << r.errorMessage().toStdString();
        QStringList pages;
        // Each page becomes one line with its texts separated by bars, so a failure shows the full
        // content of the pages.
        for (const RenderedPage &page : r.document().pages)
            pages.append(textsOf(page).join(QLatin1Char('|')));
        // The page of 5a is closed when Cramer is the next record, yet it must end with 5a,
        // L-Brandt and "bis Brandt".
        if (newPage) {
            // Each class's page ends with its own class and its last student's term.
            EXPECT_EQ(pages.join(QLatin1Char('\n')).toStdString(),
                      "Adam|Brandt|Ende 5a|Brandt|L-Brandt|Lindenhof|5a|L-Brandt|bis Brandt\n"
                      "Cramer|Ende 5b|Cramer|L-Cramer|Lindenhof|5b|L-Cramer|bis Cramer\n"
                      "Dietz|Ebert|Ende 6a|Ebert|L-Ebert|Lindenhof|6a|L-Ebert|bis Ebert");
        } else {
            // All classes share one page here. Its page footer prints once and shows the last
            // record of the run, while each group footer keeps the values of its own last student.
            EXPECT_EQ(pages.join(QLatin1Char('\n')).toStdString(),
                      "Adam|Brandt|Ende 5a|Brandt|L-Brandt|Lindenhof|Cramer|Ende "
                      "5b|Cramer|L-Cramer|Lindenhof|Dietz|Ebert|Ende 6a|"
                      "Ebert|L-Ebert|Lindenhof|6a|L-Ebert|bis Ebert");
        }
    }
}
