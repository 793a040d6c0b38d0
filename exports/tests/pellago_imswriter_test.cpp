// The sync document's writer line by line, and the identifier and e-mail rules, as tables.

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <functional>

#include <gtest/gtest.h>

#include "core/util/startmodules.h"
#include "exports/platform/imswriter.h"
#include "exports/platform/jahrgangverwalter.h"
#include "exports/platform/pellagoinhalt.h"

namespace pellagowritertest {

// Checks the text that the sync document's writer and its helper functions produce, against
// literal lists and, for the low-level line functions, against Qt's own QXmlStreamWriter. A record
// test takes a person, group or membership object from one TIMS_Writer, fills its fields and calls
// Write, which appends lines to the list the writer keeps for all of them. The header enters that
// list with the first record really written, so most record tests look only at the part behind it.
// The remaining tests call the escaping, identifier and e-mail rules directly with tables of input
// and expected result.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Couples a configured writer with a constant clock, so the header takes the same eight lines for
// each test and rumpf can cut it off by position. Whoever adds or removes a header line must
// change the 8 in rumpf too.
struct Schreiber
{
    // Open to the tests, which reach the record objects through it and may still change a setting
    // before the first Write, as the encoding test does after Init has run.
    TIMS_Writer w;
    // An empty ns leaves the root element without attribute; other text becomes its xmlns value,
    // with an ampersand escaped.
    Schreiber(const char *format = "YYYY-MM-DD", const char *ns = "")
    {
        w.Source = QStringLiteral("SRC");
        w.Target = QStringLiteral("TGT");
        w.WriteType = QStringLiteral("SYNC-1.0");
        w.DateFormat = QLatin1String(format);
        w.Encoding = QStringLiteral("UTF-8");
        w.Namespace = QLatin1String(ns);
        // The header carries the time of writing, so only a constant clock lets it be compared
        // with a literal.
        w.Uhr = [] { return QDateTime(QDate(2025, 3, 14), QTime(8, 5, 9)); };
        w.Init();
    }
    // The lines after the header.
    QStringList rumpf() const { return w.List().mid(8); }
};

TEST(PellagoWriter, HeaderWithAndWithoutNamespaceAndBothDateForms)
{
    Schreiber a;
    // The header is not in the list before something is written, so a group with cleared fields
    // serves as the trigger; whatever lines it adds itself are cut off by mid(0, 8).
    a.w.Group()->Init();
    a.w.Group()->Write();
    EXPECT_EQ(a.w.List().mid(0, 8),
              (QStringList{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<enterprise>", "<properties>",
                           "<datasource>SRC</datasource>", "<target>TGT</target>", "<type>SYNC-1.0</type>",
                           "<datetime>2025-03-14T08:05:09</datetime>", "</properties>"}));
    Schreiber b("DD-MM-YYYY", "urn:x&y");
    b.w.Group()->Write();
    EXPECT_EQ(b.w.List().at(1), QStringLiteral("<enterprise xmlns=\"urn:x&amp;y\">"));
    // The day-first form changes more than the order of the date: a blank replaces the T and the
    // seconds are dropped, so 08:05:09 becomes 08:05.
    EXPECT_EQ(b.w.List().at(6), QStringLiteral("<datetime>14-03-2025 08:05</datetime>"));
}

TEST(PellagoWriter, PersonLines)
{
    struct Fall
    {
        const char *name;
        QString family, given, email;
        QDate bday;
        // Goes into ForceNames. With true, a person who lacks one of the two name parts is not
        // written; with false, one part is enough.
        bool force;
        // An empty list means that Write must add nothing at all.
        QStringList erwartet;
    };
    // kopf and fuss hold the lines that do not depend on the names, birthday or e-mail, so each
    // case spells out only what differs between them.
    const QStringList kopf{"<person recstatus=\"1\">",
                           "<sourcedid>",
                           "<source>SRC</source>",
                           "<id>ID-1</id>",
                           "</sourcedid>",
                           "<name>"};
    const QStringList fuss{"<systemrole systemroletype=\"User\"/>",
                           "<institutionrole institutionroletype=\"Student\"/>", "</person>"};
    // The given name of the first case already looks like an entity and its ampersand is escaped
    // once more, which shows that input counts as plain text. A null birthday drops the whole
    // demographics block and an empty address drops the email line. The full name is family,
    // blank, given, so a lone given name keeps the blank in front.
    const std::vector<Fall> faelle{
        {"escaped names, birthday, e-mail", QStringLiteral("A&B <C>"), QStringLiteral("&lt;x"),
         QStringLiteral("a@b.de"), QDate(2008, 11, 30), true,
         kopf +
             QStringList{"<fn>A&amp;B &lt;C&gt; &amp;lt;x</fn>", "<n>", "<family>A&amp;B &lt;C&gt;</family>",
                         "<given>&amp;lt;x</given>", "</n>", "</name>", "<demographics>",
                         "<bday>2008-11-30</bday>", "</demographics>", "<email>a@b.de</email>"} +
             fuss},
        {"apostrophe and double quote as entities", QStringLiteral("O'Neil"), QStringLiteral("\"Jo\""),
         QStringLiteral("o'neil@x.de"), QDate(), true,
         kopf +
             QStringList{"<fn>O&apos;Neil &quot;Jo&quot;</fn>", "<n>", "<family>O&apos;Neil</family>",
                         "<given>&quot;Jo&quot;</given>", "</n>", "</name>", "<email>o&apos;neil@x.de</email>"} +
             fuss},
        {"only a given name", QString(), QStringLiteral("Eva"), QString(), QDate(), false,
         kopf +
             QStringList{"<fn> Eva</fn>", "<n>", "<family></family>", "<given>Eva</given>", "</n>",
                         "</name>"} +
             fuss},
        {"one name part with ForceNames writes nothing",
         QString(),
         QStringLiteral("Eva"),
         QString(),
         QDate(),
         true,
         {}},
        {"no names at all", QString(), QString(), QString(), QDate(), false, {}},
    };
    for (const Fall &f : faelle) {
        // Each case needs a writer of its own: the list grows with every record, and a header left
        // by an earlier case would spoil the check for an entirely empty list.
        Schreiber s;
        TPerson *p = s.w.Person();
        p->Init();
        p->ForceNames = f.force;
        p->ID = QStringLiteral("ID-1");
        p->FamilyName = f.family;
        p->GivenName = f.given;
        p->EMail = f.email;
        p->Birthday = f.bday;
        p->Systemrole = QStringLiteral("User");
        p->Institutionrole = QStringLiteral("Student");
        p->Write();
        // rumpf would be empty as well if only the header had been written, because it skips eight
        // lines. The cases that expect nothing therefore test the complete list.
        if (f.erwartet.isEmpty())
            EXPECT_TRUE(s.w.List().isEmpty()) << f.name; // not even the header
        else
            EXPECT_EQ(s.rumpf(), f.erwartet) << f.name;
    }
}

TEST(PellagoWriter, PersonExtensionsEscapeTagAndValue)
{
    Schreiber s;
    TPerson *p = s.w.Person();
    p->Init();
    // This person has a family name only, and with ForceNames set such a person is not written, as
    // the table of person lines shows.
    p->ForceNames = false;
    p->ID = QStringLiteral("ID-1");
    p->FamilyName = QStringLiteral("X");
    // Tags and values belong together by index: x-a gets 1 and x-b gets the text with the
    // less-than sign.
    p->ExtensionListTags = {QStringLiteral("x-a"), QStringLiteral("x-b")};
    p->ExtensionListValues = {QStringLiteral("1"), QStringLiteral("a<b")};
    p->Write();
    const QStringList r = s.rumpf();
    const qsizetype i = r.indexOf(QStringLiteral("<extension>"));
    // indexOf gives -1 when no extension was written; stopping at once leaves a clear message
    // instead of a comparison of unrelated lines.
    ASSERT_GE(i, 0);
    // Five lines from the opening tag reach the end of the person, so this also fixes the
    // extension as the last element inside it.
    EXPECT_EQ(r.mid(i, 5),
              (QStringList{"<extension>", "<x-a>1</x-a>", "<x-b>a&lt;b</x-b>", "</extension>", "</person>"}));
}

TEST(PellagoWriter, GroupLines)
{
    Schreiber s;
    // Both groups go through the same object, so the expected list shows not only the format but
    // also that nothing of the first group leaks into the second.
    TGroup *g = s.w.Group();
    g->Init();
    g->ID = QStringLiteral("ID-2");
    g->Scheme = QStringLiteral("PELLAGO");
    g->Level = QStringLiteral("4");
    g->ShortName = QStringLiteral("K & L's");
    g->Grade = QStringLiteral("05");
    g->Write();
    // Clears the fields between two records. The first group has grade 05 and the second sets
    // none; its expected lines hold no grade element, which would fail if the old value survived.
    g->Init();
    g->ID = QStringLiteral("ID-3");
    g->Scheme = QStringLiteral("PELLAGO");
    g->Level = QStringLiteral("5");
    // With a level type the typevalue element gets it as its content; the first group has none and
    // gets an empty element that carries only the level attribute.
    g->LevelType = QStringLiteral("lehrer");
    g->ShortName = QStringLiteral("S");
    g->LongName = QStringLiteral("L");
    // Naming a parent group adds the relationship block, which repeats the sourcedid structure
    // with the parent's ID and an empty label.
    g->Source_ID = QStringLiteral("ID-2");
    g->ExtensionListTags = {QStringLiteral("x-e")};
    // A null value still gives its tag, written as an opening and a closing tag rather than
    // dropped or shortened to an empty element.
    g->ExtensionListValues = {QString()};
    g->Write();
    EXPECT_EQ(s.rumpf(), (QStringList{"<group recstatus=\"1\">",
                                      "<sourcedid>",
                                      "<source>SRC</source>",
                                      "<id>ID-2</id>",
                                      "</sourcedid>",
                                      "<grouptype>",
                                      "<scheme>PELLAGO</scheme>",
                                      "<typevalue level=\"4\"/>",
                                      "</grouptype>",
                                      "<description>",
                                      "<short>K &amp; L&apos;s</short>",
                                      "</description>",
                                      "<grade>05</grade>",
                                      "</group>",
                                      "<group recstatus=\"1\">",
                                      "<sourcedid>",
                                      "<source>SRC</source>",
                                      "<id>ID-3</id>",
                                      "</sourcedid>",
                                      "<grouptype>",
                                      "<scheme>PELLAGO</scheme>",
                                      "<typevalue level=\"5\">lehrer</typevalue>",
                                      "</grouptype>",
                                      "<description>",
                                      "<short>S</short>",
                                      "<long>L</long>",
                                      "</description>",
                                      "<relationship relation=\"1\">",
                                      "<sourcedid>",
                                      "<source>SRC</source>",
                                      "<id>ID-2</id>",
                                      "</sourcedid>",
                                      "<label/>",
                                      "</relationship>",
                                      "<extension>",
                                      "<x-e></x-e>",
                                      "</extension>",
                                      "</group>"}));
}

TEST(PellagoWriter, MembershipLinesAndFinish)
{
    Schreiber s;
    TMembership *m = s.w.Membership();
    m->Init();
    m->Membership_ID = QStringLiteral("ID-G");
    m->Member_ID = QStringLiteral("ID-<P>");
    // Written without a role type, so the role element is opened and holds a status line. The
    // second membership has role type 01 and gets a single closed element without status.
    m->Write();
    m->Init();
    m->Membership_ID = QStringLiteral("ID-G");
    m->Member_ID = QStringLiteral("ID-Q");
    m->RoleType = QStringLiteral("01");
    m->Write();
    s.w.Finish();
    // The second call must change nothing: the expected list ends with one closing root tag, not
    // two.
    s.w.Finish();
    EXPECT_EQ(s.rumpf(), (QStringList{"<membership>",
                                      "<sourcedid>",
                                      "<source>SRC</source>",
                                      "<id>ID-G</id>",
                                      "</sourcedid>",
                                      "<member>",
                                      "<sourcedid>",
                                      "<source>SRC</source>",
                                      "<id>ID-&lt;P&gt;</id>",
                                      "</sourcedid>",
                                      "<idtype>1</idtype>",
                                      "<role recstatus=\"1\">",
                                      "<status>1</status>",
                                      "</role>",
                                      "</member>",
                                      "</membership>",
                                      "<membership>",
                                      "<sourcedid>",
                                      "<source>SRC</source>",
                                      "<id>ID-G</id>",
                                      "</sourcedid>",
                                      "<member>",
                                      "<sourcedid>",
                                      "<source>SRC</source>",
                                      "<id>ID-Q</id>",
                                      "</sourcedid>",
                                      "<idtype>1</idtype>",
                                      "<role recstatus=\"1\" roletype=\"01\" />",
                                      "</member>",
                                      "</membership>",
                                      "</enterprise>"}));
}

TEST(PellagoWriter, EmptyDocumentAndEncodings)
{
    // No settings, no Init and no record: the result is only the closing root tag, with neither a
    // header nor a byte-order mark.
    TIMS_Writer leer;
    EXPECT_EQ(leer.Dokument(), QByteArray("</enterprise>\r\n"));

    for (const bool utf8 : {true, false}) {
        Schreiber s;
        // Set after the constructor has already called Init, so the encoding must still be taken
        // into account when the first record and the bytes are made.
        s.w.Encoding = utf8 ? QStringLiteral("UTF-8") : QStringLiteral("ISO-8859-1");
        TPerson *p = s.w.Person();
        p->Init();
        p->ForceNames = false;
        p->ID = QStringLiteral("ID-1");
        p->FamilyName = QStringLiteral("Jörg");
        p->Write();
        // Finish was not called before; Dokument supplies the closing root tag itself, as the last
        // check of the loop shows.
        const QByteArray d = s.w.Dokument();
        // Compares two truth values, so one line covers both directions: the mark must be there
        // for UTF-8 and must be absent for ISO-8859-1.
        EXPECT_EQ(d.startsWith("\xEF\xBB\xBF<?xml"), utf8);
        // The o with two dots is U+00F6: two bytes, C3 B6, in UTF-8 and the single byte F6 in
        // ISO-8859-1.
        EXPECT_TRUE(d.contains(utf8 ? QByteArray("<family>J\xC3\xB6rg</family>\r\n")
                                    : QByteArray("<family>J\xF6rg</family>\r\n")));
        EXPECT_TRUE(d.endsWith("</person>\r\n</enterprise>\r\n"));
    }
}

// The saved file as an outside XML reader sees it: the escaped names and the role come back.
TEST(PellagoWriter, SavedFileReadsBackInAnXmlParser)
{
    Schreiber s;
    TPerson *p = s.w.Person();
    p->Init();
    p->ID = QStringLiteral("ID-1");
    p->FamilyName = QStringLiteral("O'Neil & <Söhne>");
    p->GivenName = QStringLiteral("\"Jo\"");
    p->Write();
    TMembership *m = s.w.Membership();
    m->Init();
    m->Membership_ID = QStringLiteral("ID-G");
    m->Member_ID = QStringLiteral("ID-1");
    m->RoleType = QStringLiteral("01");
    m->Write();
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("d.xml"));
    // The file is saved without a call of Finish. A file that lacked its closing root tag would
    // make the parser stop with an error and print none of the expected lines.
    ASSERT_TRUE(s.w.SaveToFile(datei));
    QProcess py;
    // With -c, Python passes the first argument after the program text as sys.argv[1], so the path
    // needs no quoting inside the script.
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, xml.etree.ElementTree as ET\n"
                             "r = ET.parse(sys.argv[1]).getroot()\n"
                             "print(r.find('person/name/fn').text)\n"
                             "print(r.find('person/name/n/given').text)\n"
                             "print(r.find('membership/member/role').attrib)\n"),
              datei});
    // False also when python3 cannot be started, so the test needs that program on the path and
    // fails here without it.
    ASSERT_TRUE(py.waitForFinished(20000));
    // The role is compared in the form Python prints a dictionary, so the order of the two
    // attributes in the file counts too.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()),
              QStringLiteral("O'Neil & <Söhne> \"Jo\"\n\"Jo\"\n{'recstatus': '1', 'roletype': '01'}\n"))
        << py.readAllStandardError().toStdString();
}

// A line as a writer of its own gives it: the start tag closed by an empty text.
QString StreamZeile(const std::function<void(QXmlStreamWriter &)> &schreiben)
{
    QString text;
    QXmlStreamWriter x(&text);
    schreiben(x);
    // QXmlStreamWriter holds back the end of a start tag or empty element because attributes may
    // still follow. Writing an empty text forces it out; otherwise the string would stop right
    // after the last attribute.
    x.writeCharacters(QString());
    return text;
}

TEST(PellagoWriter, LinesAsTheStreamWriterWritesThem)
{
    // every code unit, alone and between others, in a text and in an attribute, and a few mixes
    std::vector<QString> werte{QString(), QStringLiteral("O'Neil & <Söhne> \"Jo\"\r\n\t\v\f\x01x"),
                               QStringLiteral("\U0001F600 \uFFFE\uFFFF") + QChar(char16_t(0xD800))};
    // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and the
    // loop would never end. The range includes control characters and lone surrogates.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        werte.push_back(QString(c));
        // Puts the unit once between two letters and once at the end, so a rule that depends on
        // the neighbours or on the last position shows up. With the three mixes this makes 131075
        // values.
        werte.push_back(QStringLiteral("a") + c + QStringLiteral("b") + c);
    }
    const QString name = QStringLiteral("typevalue");
    for (const QString &w : werte) {
        // The same value stands in two attributes, which also covers the separation between one
        // attribute and the next.
        const QList<QPair<QString, QString>> attribute{{QStringLiteral("level"), w}, {QStringLiteral("x"), w}};
        const auto attributeSchreiben = [&](QXmlStreamWriter &x) {
            for (const auto &a : attribute)
                x.writeAttribute(a.first, a.second);
        };
        // ASSERT ends the test at the first difference instead of reporting thousands. The number
        // printed is the first code unit of the value, so it is 97, the letter a, for the mixed
        // strings.
        ASSERT_EQ(imsxml::Text(name, w), StreamZeile([&](QXmlStreamWriter &x) { x.writeTextElement(name, w); }))
            << int(w.isEmpty() ? 0 : w.at(0).unicode());
        ASSERT_EQ(imsxml::Start(name, attribute), StreamZeile([&](QXmlStreamWriter &x) {
                      x.writeStartElement(name);
                      attributeSchreiben(x);
                  }))
            << int(w.isEmpty() ? 0 : w.at(0).unicode());
        ASSERT_EQ(imsxml::Leer(name, attribute), StreamZeile([&](QXmlStreamWriter &x) {
                      x.writeEmptyElement(name);
                      attributeSchreiben(x);
                  }))
            << int(w.isEmpty() ? 0 : w.at(0).unicode());
        ASSERT_EQ(imsxml::TextMitAttributen(name, attribute, w), StreamZeile([&](QXmlStreamWriter &x) {
                      x.writeStartElement(name);
                      attributeSchreiben(x);
                      x.writeCharacters(w);
                      x.writeEndElement();
                  }))
            << int(w.isEmpty() ? 0 : w.at(0).unicode());
    }
    EXPECT_EQ(imsxml::Start(name), QStringLiteral("<typevalue>"));
    EXPECT_EQ(imsxml::Leer(name), QStringLiteral("<typevalue/>"));
}

TEST(PellagoRegeln, EscapeXMLAndIDNamePart)
{
    EXPECT_EQ(EscapeXML(QStringLiteral("a&b<c>\"d'&lt;")),
              QStringLiteral("a&amp;b&lt;c&gt;&quot;d&apos;&amp;lt;"));
    // one pass gives what the replacements one after the other give
    for (const char *t : {"", "plain Ä", "&&", "'\"'", "&amp;<>", "x&"}) {
        QString s = QString::fromUtf8(t);
        // The ampersand has to be replaced first. Done last, it would hit the ampersands that the
        // other replacements bring in and escape a less-than sign twice.
        const QString erwartet = QString(s)
                                     .replace(QLatin1Char('&'), QStringLiteral("&amp;"))
                                     .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
                                     .replace(QLatin1Char('>'), QStringLiteral("&gt;"))
                                     .replace(QLatin1Char('"'), QStringLiteral("&quot;"))
                                     .replace(QLatin1Char('\''), QStringLiteral("&apos;"));
        EXPECT_EQ(EscapeXML(s), erwartet) << t;
    }
    // Slash, backslash, blank, braces and the other listed separators turn into hyphens, ampersand
    // and apostrophe into underscores, and umlauts into two letters. Neighbouring hyphens are not
    // merged and the ends are not trimmed, while a dot stays.
    const std::vector<std::pair<QString, QString>> faelle{
        {QStringLiteral("5a/b Ä&Ö"), QStringLiteral("5a-b-Ae_Oe")},
        {QStringLiteral("Q1 {neu}"), QStringLiteral("Q1--neu-")},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i"), QStringLiteral("a-b-c-d-e-f-g-h-i")},
        {QStringLiteral("üÜßö'x"), QStringLiteral("ueUessoe_x")},
        {QStringLiteral(" Kl.5 "), QStringLiteral("-Kl.5-")},
    };
    for (const auto &[ein, aus] : faelle)
        EXPECT_EQ(TPellagoExport::IDNamePart(ein), aus) << ein.toStdString();
    // Braces go wherever they stand, not just the outer pair.
    EXPECT_EQ(TPellagoExport::GuidOhneKlammern(QStringLiteral("{AB-{1}}")), QStringLiteral("AB-1"));
}

TEST(PellagoRegeln, EMailFalsch)
{
    // True means the address is wrong. A right one has a single at sign with text before it, and
    // the first dot behind it has text on both sides: "a@bde." fails because that dot comes last.
    // Blanks, umlauts, brackets and colons are refused.
    const std::vector<std::pair<const char *, bool>> faelle{
        {"", true},          {"   ", true},      {"a@b.de", false},   {"a.b@c.d.e", false},
        {"a@b..", false}, // dots after the first one are not looked at
        {"a@bde", true},     {"a@bde.", true},   {"a@.bde", true},    {"@b.de", true},
        {"a@", true},        {"a@b@c.de", true}, {"a@b", true},       {"jörg@b.de", true},
        {"JÖRG@b.de", true}, {"a b@c.de", true}, {"a(b)@c.de", true}, {"a@c.de:1", true},
        {"a[1]@c.de", true}, {"x@ab.c", false},
    };
    for (const auto &[adresse, falsch] : faelle)
        EXPECT_EQ(TPellagoExport::EMailFalsch(QString::fromUtf8(adresse)), falsch) << adresse;
}

// The grade-level cache is made and freed by its start module.
TEST(PellagoRegeln, GradeLevelCacheIsAStartModule)
{
    // A registry of its own lets the test create and free this one module without starting the
    // others registered in the program.
    util::StartModuleRegistry eigene;
    for (const auto &e : util::startModuleRegistry().modules(util::StartPhase::ModuleInit))
        if (QLatin1String(e.slot->name) == QLatin1String("uJahrgangVerwalter"))
            ASSERT_TRUE(eigene.add(QLatin1String(e.slot->name), e.create, e.destroy));
    {
        // Lives only in this inner block; its destructor frees the module, which the check after
        // the block relies on.
        util::StartModules start(eigene);
        start.create(util::StartPhase::ModuleInit);
        ASSERT_NE(JahrgangVerwalter(), nullptr);
        EXPECT_TRUE(JahrgangVerwalter()->InternesKuerzel(1).isEmpty());
    }
    EXPECT_EQ(JahrgangVerwalter(), nullptr);
}

} // namespace pellagowritertest
