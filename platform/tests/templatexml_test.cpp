/*
 * Checks that report templates survive writing and reading, that malformed input is refused, and
 * that the stored file name can be replaced without touching other bytes. fullTemplate builds a
 * rich template in memory; the round-trip test writes it, reads it back and has xmllint check it
 * against the schema, and the header test reuses its XML behind the binary header made by
 * withHeader. The tests share no state and put their files into temporary directories. The
 * round-trip test needs xmllint in the search path.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include "platform/report/templatexml.h"

using namespace report;

namespace {

// A template that uses every kind of band and component, a group and a nested subreport.
Template fullTemplate()
{
    Template t;
    t.fileName = QStringLiteral("C:\\Vorlagen\\Prüfung.rtm");
    // Differs from the default "Screen", so a reader that ignored the written value would change
    // the second XML in the round trip.
    t.device = QStringLiteral("PDF");
    t.page.landscape = true;
    t.email = {true, QStringLiteral("Zeugnis.pdf"), QStringLiteral("Betreff äöü"),
               QStringLiteral("Hallo\nWelt")};
    t.setParameter(QStringLiteral("Archivierung"), QStringLiteral("nie"));
    t.globalScript = QStringLiteral("Zaehler := 0");
    t.body.pipeline = QStringLiteral("Schueler");
    // The only group, so index 0 is the one valid group number for the bands below.
    t.body.groups.append({QStringLiteral("Klassen"), QStringLiteral("Klasse"), true, true, false});
    // The order matters: the loop appends the bands as listed, and the code below picks the detail
    // band by its position.
    const BandKind kinds[] = {BandKind::Title,  BandKind::PageHeader,  BandKind::GroupHeader,
                              BandKind::Detail, BandKind::GroupFooter, BandKind::PageFooter,
                              BandKind::Summary};
    for (BandKind k : kinds) {
        Band b;
        b.kind = k;
        b.height = 12.5;
        b.stretch = k == BandKind::Detail;
        // Group header and footer point to the group at index 0; the other bands carry -1 for no
        // group.
        b.group = (k == BandKind::GroupHeader || k == BandKind::GroupFooter) ? 0 : -1;
        t.body.bands.append(b);
    }
    // Position 3 in kinds is Detail. The reference stays valid because nothing is appended to
    // t.body.bands after this point.
    Band &detail = t.body.bands[3];
    // The "<" has to be escaped in XML, so the script also tests the writer's escaping.
    detail.beforePrint = QStringLiteral("Visible := 1 < 2");
    const ComponentKind comps[] = {
        ComponentKind::Label,      ComponentKind::DataField, ComponentKind::Expression, ComponentKind::Memo,
        ComponentKind::RichText,   ComponentKind::DbImage,   ComponentKind::Line,       ComponentKind::Box,
        ComponentKind::PageNumber, ComponentKind::PageCount, ComponentKind::UserObject};
    int i = 0;
    for (ComponentKind k : comps) {
        Component c;
        c.kind = k;
        // The reader refuses user objects with unknown names, as the header test shows with
        // "Absender". The last component (i = 10) therefore gets a known name instead of C10.
        c.name =
            k == ComponentKind::UserObject ? QStringLiteral("Versandvermerk2") : QStringLiteral("C%1").arg(i);
        c.x = i;
        c.y = 0.5 * i;
        c.width = 40;
        c.height = 5;
        // The last two flags follow different periods, so a mix-up between them would show: i = 1
        // sets both, i = 3 only the first, i = 4 only the second and i = 0 neither.
        c.font = {QStringLiteral("Liberation Serif"), 11.5, true, i % 2 == 1, i % 3 == 1};
        // Runs through the values 0 to 3; with eleven components each one occurs at least twice.
        c.alignment = Alignment(i % 4);
        // Holds the characters that XML treats specially, and a letter outside ASCII.
        c.text = QStringLiteral("Text <%1> & \"Ä\"").arg(i);
        c.pipeline = QStringLiteral("Schueler");
        c.field = QStringLiteral("Name");
        c.stretch = k == ComponentKind::Memo;
        c.vertical = k == ComponentKind::Line;
        c.onPrint = i == 2 ? QStringLiteral("Text := \"x\"") : QString();
        detail.components.append(c);
        ++i;
    }
    // Built apart from the loop because a subreport needs a body of its own; the reader refuses
    // one without it.
    Component sub;
    sub.kind = ComponentKind::Subreport;
    sub.name = QStringLiteral("Erzieher");
    sub.y = 6;
    sub.width = 170;
    sub.setProperty(QStringLiteral("parentWidth"), QStringLiteral("true"));
    // C3 is the memo from the loop (i = 3), the one component there that stretches.
    sub.setProperty(QStringLiteral("shiftRelativeTo"), QStringLiteral("C3"));
    sub.subreport = std::make_shared<ReportBody>();
    sub.subreport->pipeline = QStringLiteral("Erzieher");
    Band subDetail;
    subDetail.height = 5;
    Component name;
    name.kind = ComponentKind::DataField;
    name.pipeline = QStringLiteral("Erzieher");
    name.field = QStringLiteral("Name1");
    subDetail.components.append(name);
    sub.subreport->bands.append(subDetail);
    detail.components.append(sub);
    return t;
}

QByteArray withHeader(qint32 first, const QByteArray &xml)
{
    // The filler is not XML, so reading succeeds only if the whole header is skipped.
    QByteArray header(kTemplateHeaderSize, '\x7f');
    // Stored low byte first whatever the machine's byte order: 460526 is 0x706EE and becomes EE 06
    // 07 00.
    qToLittleEndian<qint32>(first, header.data());
    return header + xml;
}

} // namespace

// Comparing the XML of the first and second writing covers the values the writer puts out without
// listing them. It cannot show a value that the writer itself leaves out, so selected fields are
// also compared with the original.
TEST(TemplateXml, WrittenTemplatesReadBackAlikeAndPassTheSchema)
{
    const Template t = fullTemplate();
    const QByteArray xml = writeTemplate(t);
    Template back;
    QString error, detail;
    ASSERT_TRUE(readTemplate(xml, back, &error, &detail)) << detail.toStdString();
    EXPECT_EQ(writeTemplate(back), xml);
    EXPECT_EQ(back.fileName, t.fileName);
    // Stored as "Archivierung"; the lookup has to ignore letter case.
    EXPECT_EQ(back.parameter(QStringLiteral("ARCHIVIERUNG")), QStringLiteral("nie"));
    EXPECT_EQ(back.email.subject, QStringLiteral("Betreff äöü"));
    EXPECT_EQ(back.email.text, QStringLiteral("Hallo\nWelt"));
    ASSERT_EQ(back.body.bands.size(), 7);
    // The component is named "Versandvermerk2", so this search must ignore letter case too.
    const Component *user = back.findComponent(QStringLiteral("versandvermerk2"));
    // Stops the test here, because the next line dereferences the pointer.
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->kind, ComponentKind::UserObject);
    const Component *sub = back.findComponent(QStringLiteral("Erzieher"));
    ASSERT_TRUE(sub && sub->subreport);
    // value(0) yields a default object when a list is empty, so a lost band or component fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(sub->subreport->bands.value(0).components.value(0).field, QStringLiteral("Name1"));
    EXPECT_EQ(sub->property(QStringLiteral("shiftRelativeTo")), QStringLiteral("C3"));
    EXPECT_EQ(sub->property(QStringLiteral("parentWidth")), QStringLiteral("true"));

    // The schema beside the engine accepts what the engine writes, the full and the empty template.
    QTemporaryDir dir;
    const QString schema = QStringLiteral(TESSIL_SOURCE_DIR "/platform/report/templateformat.xsd");
    const QString files[] = {dir.filePath(QStringLiteral("voll.rtm")),
                             dir.filePath(QStringLiteral("leer.rtm"))};
    ASSERT_TRUE(saveTemplateFile(files[0], t));
    ASSERT_TRUE(saveTemplateFile(files[1], Template()));
    for (const QString &file : files) {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"),
                   {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file});
        // Waits without a time limit. The result is also false when xmllint cannot be started, so
        // a missing tool fails the test.
        ASSERT_TRUE(lint.waitForFinished(-1));
        // xmllint exits with 0 only if the file fits the schema; its error output names the
        // offending place.
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
}

TEST(TemplateXml, AnEmptyTemplateHasThePrinterDefaults)
{
    Template t;
    ASSERT_TRUE(readTemplate("<template version=\"1\"><body/></template>", t));
    EXPECT_EQ(t.page.size(), QSizeF(210, 297));
    // QMarginsF takes left, top, right, bottom, so the wider 20 is the left margin. The page is A4
    // upright.
    EXPECT_EQ(t.page.margins, QMarginsF(20, 10, 10, 10));
    EXPECT_EQ(t.device, QStringLiteral("Screen"));
}

// The first four bytes decide where the XML begins: with 460526 it follows the header, with
// another value it must begin at byte 0. So 460527 before a full header fails, since byte 0 then
// holds header bytes.
TEST(TemplateXml, HeaderRuleAndFilesThatAreNoTemplate)
{
    const QByteArray xml = writeTemplate(fullTemplate());
    QByteArray deep = "<template version=\"1\"><body>";
    for (int i = 0; i < 12; ++i)
        deep += "<band kind=\"detail\"><component kind=\"subreport\"><body>";
    // One row per input, with valid as the expected result of readTemplate. The row that cuts the
    // header to left(4) has the right first value but its XML at byte 4, ahead of where the reader
    // looks. In the margin row 20 + 10 equals the page width of 30, so margins that leave exactly
    // no room are refused as well.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"header 460526: XML from byte 284", withHeader(460526, xml), true},
        {"no header", xml, true},
        {"other first value: XML from byte 0", withHeader(460527, xml), false},
        {"header value but XML at byte 0", withHeader(460526, QByteArray()).left(4) + xml, false},
        {"header alone", withHeader(460526, QByteArray()), false},
        {"empty file", QByteArray(), false},
        {"no XML", "TppReport Report1\n  Template.FileName = 'a.rtm'", false},
        {"other root", "<report version=\"1\"><body/></report>", false},
        {"other version", "<template version=\"2\"><body/></template>", false},
        {"no body", "<template version=\"1\"/>", false},
        {"unknown element", "<template version=\"1\"><body><x/></body></template>", false},
        {"unknown band kind", "<template version=\"1\"><body><band kind=\"foot\"/></body></template>", false},
        {"group band without group",
         "<template version=\"1\"><body><band kind=\"groupHeader\" group=\"0\"/></body></template>", false},
        {"negative height",
         "<template version=\"1\"><body><band kind=\"detail\" height=\"-1\"/></body></template>", false},
        {"height not a number",
         "<template version=\"1\"><body><band kind=\"detail\" height=\"nan\"/></body></template>", false},
        {"margins wider than the page",
         "<template version=\"1\"><page width=\"30\" left=\"20\" right=\"10\"/><body/></template>", false},
        {"unknown user object",
         "<template version=\"1\"><body><band kind=\"detail\"><component kind=\"userObject\" "
         "name=\"Absender\"/>"
         "</band></body></template>",
         false},
        {"subreport without body",
         "<template version=\"1\"><body><band kind=\"detail\"><component kind=\"subreport\"/></band></body>"
         "</template>",
         false},
        {"subreports nested too deep", deep, false},
        {"truncated", xml.left(xml.size() / 2), false},
        {"second root", xml + "<template version=\"1\"><body/></template>", false},
    };
    for (const Case &c : cases) {
        // Fresh for each row, so nothing from an earlier case can affect the result.
        Template t;
        QString error;
        EXPECT_EQ(readTemplate(c.bytes, t, &error), c.valid) << c.what;
        // Every kind of failure gives the same message, and success leaves it empty.
        EXPECT_EQ(error, c.valid ? QString() : QStringLiteral("Ungültige Berichtsvorlage")) << c.what;
    }

    // Only .rtm files are templates.
    QTemporaryDir dir;
    // The content is a valid template, so only the extension can cause the refusal.
    QFile pdf(dir.filePath(QStringLiteral("Vorlage.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(xml);
    // Flushes the bytes to disk before the file is loaded and copied.
    pdf.close();
    Template t;
    QString error;
    EXPECT_FALSE(loadTemplateFile(pdf.fileName(), t, &error));
    EXPECT_EQ(error, QStringLiteral("Ungültige Berichtsvorlage"));
    // The same bytes under an upper-case extension must load, which shows that letter case does
    // not count.
    ASSERT_TRUE(QFile::copy(pdf.fileName(), dir.filePath(QStringLiteral("Vorlage.RTM"))));
    EXPECT_TRUE(loadTemplateFile(dir.filePath(QStringLiteral("Vorlage.RTM")), t, &error));
}

TEST(TemplateXml, FolderKindsAndTemplateFiles)
{
    // The comparison includes the order of the masks.
    EXPECT_EQ(templateFolderMasks(), QStringList({"*.rtm", "*.rtf", "*.pdf", "*.ini"}));
    // These files are not created, so the answer has to come from the name. Only the last
    // extension counts: "Zeugnis.rtm.pdf" is no template, nor is "rtm" without a dot.
    const struct
    {
        const char *path;
        bool isTemplate;
    } cases[] = {{"Zeugnis.rtm", true},      {"/a/b/KLASSENLISTE.RTM", true}, {"Brief.rtf", false},
                 {"Zeugnis.rtm.pdf", false}, {"Einstellungen.ini", false},    {"rtm", false}};
    for (const auto &c : cases)
        EXPECT_EQ(isTemplateFile(QString::fromUtf8(c.path)), c.isTemplate) << c.path;
}

namespace {

TEST(TemplateXml, StoredFileNameRewrittenInPlace)
{
    // Contains decoys that must stay as they are: a template tag inside a comment and the email's
    // own fileName. The blanks around "=" and the single quotes must survive too, and the old
    // value contains a double quote.
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!-- <template fileName=\"nicht hier\"> -->\n"
                            "<template version=\"1\"\n    device=\"Screen\"  fileName = 'Alt\"Name.rtm' >\n"
                            "  <email enabled=\"false\" fileName=\"Anhang.pdf\"/>\n"
                            "  <body><band kind=\"detail\" height=\"5\"/></body>\n</template>\n";
    // changed is the expected return value. An apostrophe in the new name becomes &apos; because
    // single quotes enclose the value here.
    const struct
    {
        const char *path;
        bool changed;
        const char *attribute; // as it stands afterwards
    } cases[] = {
        {"/vorlagen/Prüfung & Co.rtm", true, "fileName = '/vorlagen/Prüfung &amp; Co.rtm'"},
        {"/v/It's.rtm", true, "fileName = '/v/It&apos;s.rtm'"},
        {"ALT\"NAME.RTM", false, "fileName = 'Alt\"Name.rtm'"}, // letter case only
    };
    // Each case runs with and without a header, to show that the name is found behind it and the
    // header bytes stay the same.
    QByteArray header(kTemplateHeaderSize, 'h');
    qToLittleEndian<qint32>(kTemplateHeaderMagic, header.data());
    for (const QByteArray &start : {QByteArray(), header}) {
        for (const auto &c : cases) {
            // Adds the path to failure messages, which the checks below do not print themselves.
            SCOPED_TRACE(c.path);
            QByteArray bytes = start + body;
            const QString path = QString::fromUtf8(c.path);
            EXPECT_EQ(setStoredFileName(bytes, path), c.changed);
            EXPECT_TRUE(bytes.startsWith(start));
            // Only the value differs.
            QByteArray expected = start + body;
            // The single-quoted text occurs once in the body, so nothing else is replaced. In the
            // letter-case row it is replaced by itself.
            expected.replace("fileName = 'Alt\"Name.rtm'", c.attribute);
            EXPECT_EQ(bytes, expected);
            Template t;
            ASSERT_TRUE(readTemplate(bytes, t));
            // Reading has to undo the escapes and give back the plain path.
            EXPECT_EQ(t.fileName, c.changed ? path : QStringLiteral("Alt\"Name.rtm"));
            EXPECT_EQ(t.email.fileName, QStringLiteral("Anhang.pdf"));
        }
    }
    // Double quotes, and characters that a reader would otherwise turn into blanks.
    QByteArray bytes = "<template version=\"1\" fileName=\"a.rtm\"><body/></template>";
    // This value stands in double quotes, so a double quote in the name must become &quot; or it
    // would end the attribute early.
    ASSERT_TRUE(setStoredFileName(bytes, QStringLiteral("b\"\t<c>.rtm")));
    EXPECT_EQ(bytes,
              QByteArray("<template version=\"1\" fileName=\"b&quot;&#9;&lt;c&gt;.rtm\"><body/></template>"));
    Template t;
    ASSERT_TRUE(readTemplate(bytes, t));
    EXPECT_EQ(t.fileName, QStringLiteral("b\"\t<c>.rtm"));

    // UTF-8 declared in any case, behind a byte order mark: rewritten; another encoding: left alone.
    QByteArray bom =
        "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><template version=\"1\" fileName=\"a\">"
        "<body/></template>";
    ASSERT_TRUE(setStoredFileName(bom, QStringLiteral("b")));
    EXPECT_TRUE(bom.contains("fileName=\"b\""));
    // UTF-7 shares its beginning with UTF-8, so a check of the prefix alone would not pass here.
    for (const char *encoding : {"ISO-8859-1", "UTF-7"}) {
        const QByteArray other = QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding +
                                 "\"?><template version=\"1\" fileName=\"a\"><body/></template>";
        QByteArray copy = other;
        // The UTF-8 bytes of "ü" are C3 BC, which a reader would take for two letters under
        // ISO-8859-1.
        EXPECT_FALSE(setStoredFileName(copy, QString::fromUtf8("Prüfung"))) << encoding;
        EXPECT_EQ(copy, other);
    }

    // Nothing to rewrite: no stored name at the root, no template, no XML.
    for (const QByteArray &other :
         {QByteArray("<template version=\"1\"><email fileName=\"x.rtm\"/></template>"),
          QByteArray("<report fileName=\"x.rtm\"/>"), QByteArray("kein XML"), QByteArray()}) {
        QByteArray copy = other;
        // The email's fileName does not stand in for a missing one at the root, and empty input
        // also returns false.
        EXPECT_FALSE(setStoredFileName(copy, QStringLiteral("/neu.rtm"))) << other.constData();
        EXPECT_EQ(copy, other);
    }
}

} // namespace
