/*
 * Prints main templates whose components pull in further template files, the parts, and checks
 * which file is taken, what appears on paper and what is reported. Small helpers build the
 * template XML and write it into a temporary report folder; render() then loads the main template,
 * runs the Renderer over a counted pipeline, writes a PDF and reads it back with pdftotext. The
 * fixture registers the component class and installs an environment that records messages and file
 * questions. Both are shared by the whole process, so SetUp sets them and TearDown takes them
 * back. The recorded lists keep growing over several render() calls, so a test that counts
 * messages must clear them in between.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include "platform/report/componentclasses.h"
#include "platform/report/devices.h"
#include "platform/report/dynamicsubreport.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"

using namespace report;

namespace dynamicsubreporttest {

// Wraps bands into a whole template file. The body names no pipeline, unlike the one main()
// writes.
QString part(const QString &bands)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template version=\"1\" fileName=\"x.rtm\">"
               "<body>%1</body></template>\n")
        .arg(bands);
}

// The text goes into the XML as it is, so callers must not pass "<" or "&". Both placeholders are
// filled in one arg() call, so a "%2" inside the name would not be replaced by the text.
QString label(const QString &name, const QString &text)
{
    return QStringLiteral("<component kind=\"label\" name=\"%1\" width=\"120\" height=\"6\"><text>%2</text>"
                          "</component>")
        .arg(name, text);
}

// Only the file name is escaped. extra is taken as ready attributes, for example
// automatedLoad="false".
QString dynamic(const QString &fileName, const QString &extra = {})
{
    // Below the band's label, so that the texts read back one after the other.
    return QStringLiteral("<component kind=\"dynamicSubreport\" name=\"Dyn\" y=\"7\" fileName=\"%1\" %2/>")
        .arg(fileName.toHtmlEscaped(), extra);
}

// Creates the folders on the way and replaces an existing file. A failed ASSERT leaves only this
// function, not the test that called it.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// pdftotext's text of each page, blanks simplified.
QStringList pdfPages(const QString &pdf)
{
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The error text stands as a single page, so the comparison in the test fails and shows the
    // reason.
    if (!proc.waitForFinished(-1) || proc.exitCode() != 0)
        return {QStringLiteral("<pdftotext failed>")};
    QStringList pages = QString::fromUtf8(proc.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    for (QString &p : pages)
        p = p.simplified();
    return pages;
}

// A report folder like the program's: "Standard" holds the main templates, the two part folders
// beside it. The class is registered and the environment records what it would show.
class DynamicSubreport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Makes the loader accept the kind "dynamicSubreport". Without it the main templates below
        // would be refused as having an unknown component kind.
        TmyDynamicLoadingSubRepOrt::registerClass();
        standard = dir.filePath(QStringLiteral("Reports/Standard"));
        subreports = dir.filePath(QStringLiteral("Reports/Subreports"));
        headerFooter = dir.filePath(QStringLiteral("Reports/Header_Footer"));
        for (const QString &d : {standard, subreports, headerFooter})
            QDir().mkpath(d);
        DynamicSubreportEnvironment env;
        // The order is subreport folder, header/footer folder, folder of the current template,
        // then the list of folders within which parts may lie. That list holds "Reports" alone, so
        // a part beside it counts as outside.
        env.folders = [this](const QString &) {
            return DynamicSubreportFolders{
                subreports, headerFooter, standard, {dir.filePath(QStringLiteral("Reports"))}};
        };
        env.information = [this](const QString &t) { informations << t; };
        env.error = [this](const QString &t) { errors << t; };
        // Stands for the file dialog: notes what was asked as caption|folder|filter and answers
        // with alternative, where an empty string means cancelled.
        env.chooseFile = [this](const QString &caption, const QString &folder, const QString &filter) {
            asked << caption + QLatin1Char('|') + folder + QLatin1Char('|') + filter;
            return alternative;
        };
        // The callbacks capture this fixture, so the previous environment is kept and put back
        // before the fixture is gone.
        previous = setDynamicSubreportEnvironment(env);
    }
    void TearDown() override
    {
        setDynamicSubreportEnvironment(previous);
        TmyDynamicLoadingSubRepOrt::unregisterClass();
    }

    // Renders the main template at path over rows (pipeline "Schueler", one page per row) and
    // returns the pages as pdftotext reads them.
    QStringList render(const QString &path, int rows = 1, const std::function<void(Renderer &)> &before = {})
    {
        Template tpl;
        QString error, detail;
        // EXPECT and not ASSERT, because ASSERT contains a plain return and this function has to
        // return a value.
        EXPECT_TRUE(loadTemplateFile(path, tpl, &error, &detail)) << detail.toStdString();
        // Supplies rows records. The record index starts at 0 and each field reads as index + 1,
        // so the IDs are 1, 2, 3 and so on.
        CallbackPipeline p(
            QStringLiteral("Schueler"), QStringLiteral("plSchueler"), {QStringLiteral("ID")},
            [rows] { return rows; }, [](int record, const QString &) { return QVariant(record + 1); });
        Renderer r(tpl, QFileInfo(path).completeBaseName());
        r.setTemplatePath(path);
        r.addPipeline(&p);
        // The last chance to change the layout or set callbacks: the template is in the renderer,
        // but nothing has been printed yet.
        if (before)
            before(r);
        EXPECT_TRUE(r.run()) << r.errorMessage().toStdString();
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        EXPECT_TRUE(writePdf(r.document(), pdf, &error)) << error.toStdString();
        return pdfPages(pdf);
    }

    // A main template with these bands on pipeline "Schueler", a new page per record.
    QString main(const QString &name, const QString &bands)
    {
        const QString path = QDir(standard).filePath(name);
        // The group breaks on ID, and ID changes with each record, so 3 rows give 3 pages. Both
        // placeholders are filled in one call, which leaves any "%1" inside the bands alone.
        write(path, QStringLiteral(
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template version=\"1\" "
                        "fileName=\"%1\"><body pipeline=\"Schueler\"><group name=\"G\" breakField=\"ID\" "
                        "newPage=\"true\"/>%2</body></template>\n")
                        .arg(name, bands)
                        .toUtf8());
        return path;
    }

    QTemporaryDir dir;
    QString standard, subreports, headerFooter;
    // Messages and file questions in the order they came.
    QStringList informations, errors, asked;
    // Answer to the next file question; empty cancels.
    QString alternative;
    DynamicSubreportEnvironment previous;
};

// The folder of the current template comes first whatever the band. After it comes the folder of
// the band's kind, then the other one: with "sh" a detail band takes s and a page header h, but
// with "h" alone the detail band still finds h. If no folder has the file, the result is the path
// in the kind's own folder, not in the current one.
TEST_F(DynamicSubreport, SearchOrderByBandAndFolder)
{
    // Which folders hold "Teil.rtm", the band of the component, and where it is taken from.
    struct Case
    {
        const char *in; // c: current folder, s: subreports, h: header/footer
        BandKind band;
        char taken; // c, s, h; for none: the first candidate of the kind
    } cases[] = {
        {"csh", BandKind::Detail, 'c'}, {"csh", BandKind::PageHeader, 'c'},
        {"sh", BandKind::Detail, 's'},  {"sh", BandKind::PageHeader, 'h'},
        {"sh", BandKind::Title, 'h'},   {"sh", BandKind::GroupFooter, 'h'},
        {"h", BandKind::Detail, 'h'},   {"s", BandKind::Title, 's'},
        {"", BandKind::Detail, 's'},    {"", BandKind::PageFooter, 'h'},
    };
    const DynamicSubreportFolders folders{subreports, headerFooter, standard, {}};
    const QHash<char, QString> in{{'c', standard}, {'s', subreports}, {'h', headerFooter}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.in) + " band " + std::to_string(int(c.band)));
        // The folders live as long as the test, so the files of the previous case must go, or they
        // would be found again.
        for (char f : {'c', 's', 'h'})
            QFile::remove(QDir(in[f]).filePath(QStringLiteral("Teil.rtm")));
        for (const char *f = c.in; *f; ++f)
            write(QDir(in[*f]).filePath(QStringLiteral("Teil.rtm")), part(QString()).toUtf8());
        const QString expected = QDir(in[c.taken]).filePath(QStringLiteral("Teil.rtm"));
        // A bare name and a name with a folder of another system are looked for alike.
        for (const char *name : {"Teil.rtm", "C:\\Tessil\\Berichte\\Teil.rtm"})
            EXPECT_EQ(TmyDynamicLoadingSubRepOrt::searchFile(QString::fromUtf8(name), subreportTypeOf(c.band),
                                                             folders),
                      expected);
    }
    // A full path to an existing file is taken as it stands.
    const QString full = QDir(headerFooter).filePath(QStringLiteral("Teil.rtm"));
    write(full, part(QString()).toUtf8());
    // A bare name would now find this copy in the current folder first, so the result shows that a
    // full path skips the search.
    write(QDir(standard).filePath(QStringLiteral("Teil.rtm")), part(QString()).toUtf8());
    EXPECT_EQ(TmyDynamicLoadingSubRepOrt::searchFile(full, TSubRepOrtType::rtDefault, folders), full);
}

// The caption comes from the band the component sits in: title, any header, footer, or else plain
// subreport.
TEST_F(DynamicSubreport, KindAndCaptionFollowTheBand)
{
    Component c = TmyDynamicLoadingSubRepOrt::create();
    struct Case
    {
        BandKind band;
        const char *caption;
    } cases[] = {{BandKind::Title, "Dynamischer Titel <Neuer_DynSubRepOrt.rtm>"},
                 {BandKind::PageHeader, "Dynamischer Kopf <Neuer_DynSubRepOrt.rtm>"},
                 {BandKind::GroupHeader, "Dynamischer Kopf <Neuer_DynSubRepOrt.rtm>"},
                 {BandKind::PageFooter, "Dynamischer Fuß <Neuer_DynSubRepOrt.rtm>"},
                 {BandKind::Detail, "Dynamischer Subreport <Neuer_DynSubRepOrt.rtm>"},
                 {BandKind::Summary, "Dynamischer Subreport <Neuer_DynSubRepOrt.rtm>"}};
    for (const Case &k : cases)
        EXPECT_EQ(TmyDynamicLoadingSubRepOrt(c, k.band).Caption(), QString::fromUtf8(k.caption));
    // Without a band the component counts as an ordinary subreport. The caption then also loses
    // its angle brackets once the file name is empty.
    TmyDynamicLoadingSubRepOrt d(c);
    EXPECT_TRUE(d.AutomatedLoad());
    d.SetFileName(QString());
    EXPECT_EQ(d.Caption(), QStringLiteral("Dynamischer Subreport"));
}

TEST_F(DynamicSubreport, LoadsAtStartWritesTextsAndPageNumbersAndIsNeverSavedBack)
{
    // The user object carries a text of its own, "kein Betreff", which must not appear once a
    // subject has been set.
    write(QDir(headerFooter).filePath(QStringLiteral("Kopf.rtm")),
          part(QStringLiteral(
                   "<band kind=\"title\" height=\"20\">%1<component kind=\"userObject\" name=\"Betreff\" "
                   "y=\"8\" width=\"120\" height=\"6\"><text>kein Betreff</text></component></band>")
                   .arg(label(QStringLiteral("Schule"), QStringLiteral("Städtisches Gymnasium Kelv"))))
              .toUtf8());
    // The part in the detail band carries the binary header of files written elsewhere.
    QByteArray header(kTemplateHeaderSize, '\0');
    // Only the magic number is filled in, in little-endian order whatever the machine; the rest of
    // the header stays zero. The XML follows right behind it, and the loader has to skip the
    // header to find it.
    qToLittleEndian<qint32>(kTemplateHeaderMagic, header.data());
    const QString teil = QDir(subreports).filePath(QStringLiteral("Teil.rtm"));
    // A label named varPageNo prints the page number: "Seite ?" becomes "Seite 1" on page one and
    // "Seite 2" on page two.
    write(teil, header + part(QStringLiteral("<band kind=\"detail\" height=\"8\">%1</band>")
                                  .arg(label(QStringLiteral("varPageNo"), QStringLiteral("Seite ?"))))
                             .toUtf8());
    // Taken before printing, to compare both part files byte for byte afterwards.
    const QByteArray kopfVorher = readAll(QDir(headerFooter).filePath(QStringLiteral("Kopf.rtm")));
    const QByteArray teilVorher = readAll(teil);
    const QString path =
        main(QStringLiteral("Brief.rtm"),
             QStringLiteral("<band kind=\"title\" height=\"25\">%1</band>"
                            "<band kind=\"detail\" height=\"10\">%2</band>")
                 .arg(dynamic(QStringLiteral("Kopf.rtm")), dynamic(QStringLiteral("Teil.rtm"))));
    Template saved;
    const QStringList pages = render(path, 2, [&](Renderer &r) {
        // Set before the part is loaded: reaches its user object when it loads.
        Component *dyn = r.layout().body.bands[0].components.data();
        // The wrapper is a temporary, so the subject must end up in the component itself to last
        // until the part loads during the run.
        TmyDynamicLoadingSubRepOrt(*dyn, BandKind::Title)
            .SetBetreff(QStringLiteral("Einladung zum Elternabend"));
        // The renderer is gone once render() returns, so the layout is copied out here, while the
        // loaded parts still hang on their components.
        r.onPrintingComplete = [&r, &saved] { saved = r.layout(); };
    });
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Städtisches Gymnasium Kelv"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Einladung zum Elternabend"))) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("kein Betreff")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Seite 1"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Seite 2"))) << pages[1].toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(informations.isEmpty());

    // Saving the main template after printing writes the components, never the loaded parts.
    ASSERT_TRUE(saved.body.bands[0].components[0].subreport);
    // Saves over Brief.rtm itself, from the layout that has its parts loaded: the hard case, as
    // their content is at hand to be written by mistake.
    QString error;
    ASSERT_TRUE(saveTemplateFile(path, saved, &error)) << error.toStdString();
    const QByteArray written = readAll(path);
    // The text of the part must not be in the file, while the component and the subject set on it
    // must.
    EXPECT_FALSE(written.contains("Städtisches Gymnasium")) << written.constData();
    EXPECT_TRUE(written.contains("kind=\"dynamicSubreport\"")) << written.constData();
    EXPECT_TRUE(written.contains("betreff=\"Einladung zum Elternabend\"")) << written.constData();
    EXPECT_EQ(readAll(QDir(headerFooter).filePath(QStringLiteral("Kopf.rtm"))), kopfVorher);
    EXPECT_EQ(readAll(teil), teilVorher);
    Template again;
    ASSERT_TRUE(loadTemplateFile(path, again));
    EXPECT_EQ(TmyDynamicLoadingSubRepOrt(again.body.bands[0].components[0]).FileName(),
              QStringLiteral("Kopf.rtm"));
    // Reading a template creates only the component. The part is fetched for printing, so none is
    // attached yet.
    EXPECT_FALSE(again.body.bands[0].components[0].subreport);
}

// A letterhead in the page header and a footer part in the page footer print on every page, the
// page's flow below the letterhead however high it is.
TEST_F(DynamicSubreport, HeaderAndFooterPartsPrintOnEveryPage)
{
    write(QDir(headerFooter).filePath(QStringLiteral("Briefkopf.rtm")),
          part(QStringLiteral("<band kind=\"title\" height=\"30\">%1%2</band>")
                   .arg(label(QStringLiteral("Schule"), QStringLiteral("Städtisches Gymnasium Kelv")),
                        QStringLiteral("<component kind=\"label\" name=\"varPageNo\" y=\"20\" width=\"60\" "
                                       "height=\"6\"><text>Seite ?</text></component>")))
              .toUtf8());
    write(QDir(headerFooter).filePath(QStringLiteral("Fuss.rtm")),
          part(QStringLiteral("<band kind=\"detail\" height=\"6\">%1</band>")
                   .arg(label(QStringLiteral("Bank"), QStringLiteral("Bankverbindung der Stadtkasse"))))
              .toUtf8());
    // The page header band is 10 high and the letterhead 30, so the band has to make room for the
    // part; otherwise the record would print over the letterhead. The parts bring a title and a
    // detail band of their own, yet print within the header and footer of the main template.
    const QString path =
        main(QStringLiteral("Rundbrief.rtm"),
             QStringLiteral("<band kind=\"pageHeader\" height=\"10\">%1</band>"
                            "<band kind=\"detail\" height=\"10\"><component kind=\"dataField\" field=\"ID\" "
                            "width=\"20\" height=\"6\"/></band>"
                            "<band kind=\"pageFooter\" height=\"12\">%2</band>")
                 .arg(QStringLiteral(
                          "<component kind=\"dynamicSubreport\" name=\"Kopf\" fileName=\"Briefkopf.rtm\"/>"),
                      QStringLiteral("<component kind=\"dynamicSubreport\" name=\"Fuss\" y=\"2\" "
                                     "fileName=\"Fuss.rtm\"/>")));
    const QStringList pages = render(path, 3);
    ASSERT_EQ(pages.size(), 3);
    // Page and record run in step, so both %1 stand for the same number: the second page reads
    // "Seite 2 2", the page number and then the ID.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // read top-down: letterhead, its page number, the record, the footer part
        EXPECT_EQ(pages[i],
                  QStringLiteral("Städtisches Gymnasium Kelv Seite %1 %1 Bankverbindung der Stadtkasse")
                      .arg(i + 1));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DynamicSubreport, MissingFileAsksForAnAlternative)
{
    write(dir.filePath(QStringLiteral("Anderswo/Ersatz.rtm")),
          part(QStringLiteral("<band kind=\"detail\" height=\"8\">%1</band>")
                   .arg(label(QStringLiteral("E"), QStringLiteral("Ersatzteil"))))
              .toUtf8());
    const QString path = main(QStringLiteral("Liste.rtm"),
                              QStringLiteral("<band kind=\"detail\" height=\"10\">%1%2</band>")
                                  .arg(label(QStringLiteral("Fest"), QStringLiteral("Fester Text")),
                                       dynamic(QStringLiteral("Fehlt.rtm"))));
    // cancelled: the part stays empty, printing goes on
    QStringList pages = render(path);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], QStringLiteral("Fester Text"));
    ASSERT_EQ(informations.size(), 1);
    // The component sits in a detail band, so the message speaks of a subreport and names the
    // subreport folder, although other folders were searched too.
    EXPECT_EQ(informations[0],
              QStringLiteral("Der Subreport \"Fehlt.rtm\" wurde in \"%1\" nicht gefunden, bitte "
                             "wählen Sie nun eine alternative Vorlage.")
                  .arg(subreports));
    ASSERT_EQ(asked.size(), 1);
    // The question opens in the same folder that the message names.
    EXPECT_EQ(asked[0],
              QStringLiteral("Alternative Vorlage wählen|%1|Report-Dateien (*.rtm);;Alle Dateien (*)")
                  .arg(subreports));
    // answered: the chosen file loads, also from outside the template folders
    alternative = dir.filePath(QStringLiteral("Anderswo/Ersatz.rtm"));
    // The template is read again from disk, so the cancelled first run leaves nothing behind that
    // could influence this one. The chosen file lies beside "Reports" and still loads, while a
    // main template that names such a path itself is refused, as the next test shows.
    pages = render(path);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], QStringLiteral("Fester Text Ersatzteil"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    // A header names the header/footer folder.
    informations.clear();
    // Back to cancelled, since only the message counts in this step and no part is needed.
    alternative.clear();
    const QString kopf =
        main(QStringLiteral("Kopf.rtm"), QStringLiteral("<band kind=\"title\" height=\"10\">%1</band>")
                                             .arg(dynamic(QStringLiteral("Briefkopf.rtm"))));
    // The pages are of no interest; the call is made for the message it records.
    render(kopf);
    ASSERT_EQ(informations.size(), 1);
    EXPECT_TRUE(informations[0].startsWith(
        QStringLiteral("Der Report-Kopf/Fuß \"Briefkopf.rtm\" wurde in \"%1\" nicht gefunden")
            .arg(headerFooter)));
}

TEST_F(DynamicSubreport, RefusedPartsAreNamedAndPrintingGoesOn)
{
    // "Fremd" lies beside "Reports", not below it, and so outside the folders that the environment
    // allows.
    const QString outside = dir.filePath(QStringLiteral("Fremd/Teil.rtm"));
    write(outside, part(QStringLiteral("<band kind=\"detail\" height=\"8\">%1</band>")
                            .arg(label(QStringLiteral("F"), QStringLiteral("Fremder Teil"))))
                       .toUtf8());
    // The XML stops in the middle, so the file is found but cannot be parsed.
    write(QDir(subreports).filePath(QStringLiteral("Kaputt.rtm")), "<template version=\"1\"><body>");
    // A part that loads itself, and one that loads the main template again.
    write(QDir(subreports).filePath(QStringLiteral("Selbst.rtm")),
          part(QStringLiteral("<band kind=\"detail\" height=\"8\">%1%2</band>")
                   .arg(label(QStringLiteral("S"), QStringLiteral("Selbstteil")),
                        dynamic(QStringLiteral("Selbst.rtm"))))
              .toUtf8());
    write(QDir(subreports).filePath(QStringLiteral("Zurueck.rtm")),
          part(QStringLiteral("<band kind=\"detail\" height=\"8\">%1%2</band>")
                   .arg(label(QStringLiteral("Z"), QStringLiteral("Zurückteil")),
                        dynamic(QStringLiteral("Haupt.rtm"))))
              .toUtf8());
    // A template that names one part, with the page text and the message expected from it. A
    // refusal hits only the part that would close a circle: Selbst.rtm loads once and prints its
    // label before its second load is refused, and Zurueck.rtm prints before it asks for Haupt.rtm
    // again. Haupt.rtm naming itself prints nothing beyond its own label.
    struct Case
    {
        QString fileName;
        QString shown;   // the page text
        QString message; // start of the one message
    } cases[] = {
        {outside, QStringLiteral("Haupttext"),
         QStringLiteral("Der dyn. Subreport \"%1\" liegt außerhalb der Berichtsordner").arg(outside)},
        {QStringLiteral("Kaputt.rtm"), QStringLiteral("Haupttext"),
         QStringLiteral("Fehler beim laden des dyn. Subreports\nUngültige Berichtsvorlage")},
        {QStringLiteral("Haupt.rtm"), QStringLiteral("Haupttext"),
         QStringLiteral("Der dyn. Subreport \"%1\" lädt sich selbst")
             .arg(QDir(standard).filePath(QStringLiteral("Haupt.rtm")))},
        {QStringLiteral("Selbst.rtm"), QStringLiteral("Haupttext Selbstteil"),
         QStringLiteral("Der dyn. Subreport \"%1\" lädt sich selbst")
             .arg(QDir(subreports).filePath(QStringLiteral("Selbst.rtm")))},
        {QStringLiteral("Zurueck.rtm"), QStringLiteral("Haupttext Zurückteil"),
         QStringLiteral("Der dyn. Subreport \"%1\" lädt sich selbst")
             .arg(QDir(standard).filePath(QStringLiteral("Haupt.rtm")))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        // All cases share one fixture, and each expects exactly one message of its own.
        errors.clear();
        // Haupt.rtm is written anew for each case with another part in it. The name must stay,
        // because Zurueck.rtm refers to it.
        const QString path =
            main(QStringLiteral("Haupt.rtm"),
                 QStringLiteral("<band kind=\"detail\" height=\"10\">%1%2</band>")
                     .arg(label(QStringLiteral("H"), QStringLiteral("Haupttext")), dynamic(c.fileName)));
        const QStringList pages = render(path);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0], c.shown);
        ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(errors[0].startsWith(c.message)) << errors[0].toStdString();
    }
}

TEST_F(DynamicSubreport, NestingEndsAfterEightParts)
{
    // Teil1 loads Teil2 ... Teil10: the ninth loaded part is refused.
    for (int i = 1; i <= 10; ++i)
        write(QDir(subreports).filePath(QStringLiteral("Teil%1.rtm").arg(i)),
              part(QStringLiteral("<band kind=\"detail\" height=\"6\">%1%2</band>")
                       .arg(label(QStringLiteral("T"), QStringLiteral("T%1").arg(i)),
                            dynamic(QStringLiteral("Teil%1.rtm").arg(i + 1))))
                  .toUtf8());
    const QString path =
        main(QStringLiteral("Tief.rtm"), QStringLiteral("<band kind=\"detail\" height=\"6\">%1</band>")
                                             .arg(dynamic(QStringLiteral("Teil1.rtm"))));
    const QStringList pages = render(path);
    ASSERT_EQ(pages.size(), 1);
    // Teil1 is the first level below the main template, so Teil8 is the eighth and the last to
    // print.
    EXPECT_EQ(pages[0], QStringLiteral("T1 T2 T3 T4 T5 T6 T7 T8"));
    // Teil9 is refused without being loaded, so Teil10 is never asked for and no second message
    // follows.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Teil9.rtm"))) << errors[0].toStdString();
}

TEST_F(DynamicSubreport, UnregisteredClassDoesNotLoadAndNoAutomatedLoadPrintsNothing)
{
    write(QDir(subreports).filePath(QStringLiteral("Teil.rtm")),
          part(QStringLiteral("<band kind=\"detail\" height=\"8\">%1</band>")
                   .arg(label(QStringLiteral("T"), QStringLiteral("Teiltext"))))
              .toUtf8());
    const QString path =
        main(QStringLiteral("Aus.rtm"),
             QStringLiteral("<band kind=\"detail\" height=\"10\">%1%2</band>")
                 .arg(label(QStringLiteral("H"), QStringLiteral("Haupttext")),
                      dynamic(QStringLiteral("Teil.rtm"), QStringLiteral("automatedLoad=\"false\""))));
    // Teil.rtm is there to be found; only automatedLoad="false" keeps its text off the page.
    EXPECT_EQ(render(path), QStringList{QStringLiteral("Haupttext")});
    // LoadFromFile loads on demand.
    Template tpl;
    ASSERT_TRUE(loadTemplateFile(path, tpl));
    // Index 1 is the dynamic component; index 0 is the label before it.
    TmyDynamicLoadingSubRepOrt d(tpl.body.bands[0].components[1]);
    // No renderer is running that could tell the component where its main template lies, so the
    // test does it before LoadFromFile has to find a bare name.
    d.SetLoadContext(path, {path});
    EXPECT_TRUE(d.LoadFromFile(QStringLiteral("Teil.rtm")));
    EXPECT_TRUE(d.Loaded());

    // TearDown unregisters the class once more, so a repeated call has to be harmless.
    TmyDynamicLoadingSubRepOrt::unregisterClass();
    Template t;
    QString error, detail;
    // The very file that loaded a moment ago is now refused; nothing but the registration has
    // changed.
    EXPECT_FALSE(loadTemplateFile(path, t, &error, &detail));
    EXPECT_TRUE(detail.contains(QStringLiteral("unknown component kind"))) << detail.toStdString();
}

} // namespace dynamicsubreporttest
