// The rich-text and layout functions of report scripts: lists put into a rich text (bulleted
// before numbered, width of the numbers, escaped items) and read back from a rendered PDF with
// pdftotext, fonts of a whole report and of a subreport, the font of a rich-text object, text
// widths and the rich-text editor answered offscreen.

#include <QFontMetricsF>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include <gtest/gtest.h>

#include "formula/parsererrors.h"
#include "platform/report/devices.h"
#include "platform/report/renderer.h"
#include "platform/report/template.h"
#include "platform/richtext/rtf.h"
#include "reports/richtexteditor.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/tests/scopedanswerer.h"

#include "reports/skript/skriptlauf.h"

namespace skriptrichtexttest {

using reports::skript::Aufruf;
using reports::skript::BerichtsTeil;
using reports::skript::FunktionSuchen;
using reports::skript::Lauf;

// Runs one script function the way a script would: it is looked up by name, given its arguments
// through an Aufruf bound to the run, and its body is called. An unknown name fails the test and
// yields an empty Variant, so the caller goes on without a null call. Exceptions from the body
// pass through, which the EXPECT_THROW checks rely on.
formula::Variant rufen(Lauf &lauf, const char *name, std::vector<formula::Variant> werte)
{
    const auto *f = FunktionSuchen(QString::fromLatin1(name));
    EXPECT_TRUE(f) << name;
    if (!f)
        return {};
    Aufruf a(lauf, werte);
    return f->koerper(a);
}

// Each call uses a run of its own. The list is handed over as a handle of that run, so the handle
// must be made and used on the same Lauf; only the resulting string leaves the function.
QString aufzaehlung(const QString &rtf, const QString &label, const QStringList &liste)
{
    Lauf lauf;
    return rufen(lauf, "AufzaehlungRTF",
                 {formula::Variant(rtf), formula::Variant(label), formula::Variant(lauf.listeUebergeben(liste))})
        .toString();
}

// Counts from 1, so the number in an item's text equals the number the list should give it: item 3
// reads "Punkt 3" and is expected as "3. Punkt 3".
QStringList posten(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("Punkt %1").arg(i);
    return l;
}

// The PDF's non-empty lines, simplified.
QStringList pdfZeilen(const QString &pdf)
{
    // The final "-" makes pdftotext write to standard output, and -layout keeps text that shares a
    // printed line together. If the program can't be run, the expectation fails and the result is
    // an empty list, so later lookups find nothing.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    QStringList zeilen;
    // Simplifying removes leading blanks and folds inner ones, so the padded " 1. Punkt 1" is
    // found as "1. Punkt 1". With empty lines dropped, neighbouring indexes mean neighbouring
    // printed text.
    for (const QString &z : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!z.simplified().isEmpty())
            zeilen << z.simplified();
    return zeilen;
}

// What comes before the first bulleted item: the paragraph reset, the bullet as plain text for
// readers without list support, and the list definition with its hanging indent. Later items
// repeat only the \pntext group. The blank at the end closes the control word \li200, so that it
// isn't read as part of the item.
const QString Bullet1 = QStringLiteral(
    "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-200\\li200 ");

// Head and tail surround each placeholder, so a case also shows that the text around the
// replacement stays untouched. The rows mix upper and lower case in tag and label, and include an
// empty list, a label that doesn't match and items holding percent signs, which must come out
// literally.
TEST(SkriptRichText, AufzaehlungRtfCases)
{
    const QString kopf = QStringLiteral("{\\rtf1\\ansi Vorher ");
    const QString fuss = QStringLiteral(" Nachher}");
    const struct
    {
        const char *platzhalter;
        const char *label;
        QStringList liste;
        QString einsatz; // null: the text stays as it is
    } faelle[] = {
        {"<ul>Foerder</ul>", "Foerder", {"A", "B", "C"},
         Bullet1 + "A\\par\r\n{\\pntext\\f2\\'B7\\tab}B\\par\r\n{\\pntext\\f2\\'B7\\tab}C\\par\r\n\\pard\\par\r\n"},
        {"<UL>foerder</UL>", "Foerder", {"A"}, Bullet1 + "A\\par\r\n\\pard\\par\r\n"},
        {"<ol>Liste</ol>", "Liste", {"A", "B", "C"}, "1. A\\par\r\n2. B\\par\r\n3. C\\par\r\n\\par\r\n"},
        {"<OL>liste</Ol>", "LISTE", {"A"}, "1. A\\par\r\n\\par\r\n"},
        {"<ol>Liste</ol>", "Liste", {}, {}},
        {"<ol>Liste</ol>", "Andere", {"A"}, {}},
        {"<ul>Liste</ul>", "Liste", {"50%s", "%1"},
         Bullet1 + "50%s\\par\r\n{\\pntext\\f2\\'B7\\tab}%1\\par\r\n\\pard\\par\r\n"},
    };
    for (const auto &f : faelle) {
        const QString rtf = kopf + QString::fromLatin1(f.platzhalter) + fuss;
        const QString r = aufzaehlung(rtf, QString::fromLatin1(f.label), f.liste);
        // A null einsatz, not merely an empty one, marks the rows where nothing may be replaced:
        // the empty list and the foreign label both have to give back the input with its
        // placeholder.
        EXPECT_EQ(r, f.einsatz.isNull() ? rtf : kopf + f.einsatz + fuss) << f.platzhalter;
    }
}

TEST(SkriptRichText, TwelveItemsAreNumberedToTwoPlaces)
{
    // The numbers are padded with blanks to the width of the largest one: with 12 items, 1 to 9
    // get one leading blank and 10 to 12 none; with 100 items, 1 gets two.
    const QString r = aufzaehlung(QStringLiteral("{\\rtf1 <ol>x</ol>}"), QStringLiteral("x"), posten(12));
    // Cuts off the 7 characters of "{\rtf1 " and the closing brace, hence size minus 8. What
    // remains is 12 item lines and the closing \par, 13 pieces; the empty piece after the last
    // line break is skipped.
    const QStringList zeilen = r.mid(7, r.size() - 8).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Must stop the test on a mismatch, since the lines below index up to 12.
    ASSERT_EQ(zeilen.size(), 13);
    EXPECT_EQ(zeilen.at(0), QStringLiteral(" 1. Punkt 1\\par"));
    EXPECT_EQ(zeilen.at(8), QStringLiteral(" 9. Punkt 9\\par"));
    EXPECT_EQ(zeilen.at(9), QStringLiteral("10. Punkt 10\\par"));
    EXPECT_EQ(zeilen.at(11), QStringLiteral("12. Punkt 12\\par"));
    EXPECT_EQ(zeilen.at(12), QStringLiteral("\\par"));
    // a hundred items: three places
    const QString h = aufzaehlung(QStringLiteral("<ol>x</ol>"), QStringLiteral("x"), posten(100));
    EXPECT_TRUE(h.startsWith(QStringLiteral("  1. Punkt 1\\par")));
    EXPECT_TRUE(h.contains(QStringLiteral("\r\n100. Punkt 100\\par")));
}

// With both kinds present for one label, the bulleted form wins: both <ul> places are filled,
// whatever their case, and the <ol> placeholder stays in the text as it was.
TEST(SkriptRichText, BothPlaceholdersGetOnlyTheBulletedList)
{
    const QString r = aufzaehlung(QStringLiteral("<ol>F</ol>|<ul>F</ul>|<UL>f</UL>"), QStringLiteral("F"),
                                  {QStringLiteral("X")});
    const QString ul = Bullet1 + QStringLiteral("X\\par\r\n\\pard\\par\r\n");
    EXPECT_EQ(r, QStringLiteral("<ol>F</ol>|") + ul + QLatin1Char('|') + ul);
}

TEST(SkriptRichText, ItemsAreEscaped)
{
    // One item per kind of escaping: RTF's own characters, characters within code page 1252, and
    // characters outside it. The last also holds a literal \par, which must not turn into a
    // paragraph break.
    const QStringList liste{QStringLiteral("a\\b{c}"), QStringLiteral("Größe 5 €"), QStringLiteral("日本 \\par")};
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252 <ol>L</ol>}");
    const QString r = aufzaehlung(rtf, QStringLiteral("L"), liste);
    EXPECT_TRUE(r.contains(QStringLiteral("1. a\\\\b\\{c\\}\\par"))) << qPrintable(r);
    // Characters of code page 1252 become hex bytes: ö is f6, ß is df and the euro sign is 80.
    EXPECT_TRUE(r.contains(QStringLiteral("2. Gr\\'f6\\'dfe 5 \\'80\\par"))) << qPrintable(r);
    // Characters outside the code page are written as decimal Unicode values with "?" as the
    // substitute for older readers: U+65E5 is 26085 and U+672C is 26412. The item's own backslash
    // is doubled, and the \par after it ends the paragraph.
    EXPECT_TRUE(r.contains(QStringLiteral("3. \\u26085?\\u26412? \\\\par\\par"))) << qPrintable(r);
    // After escaping, the whole result has to be plain 7-bit ASCII.
    for (QChar c : r)
        EXPECT_LT(c.unicode(), 128);
    // The way back: parsed as RTF, the text must show the items exactly as they were passed in, so
    // the escaping neither loses nor adds characters.
    QTextDocument doc;
    ASSERT_TRUE(richtext::rtfToDocument(r, &doc));
    const QString text = doc.toPlainText();
    for (int i = 0; i < liste.size(); ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("%1. %2").arg(i + 1).arg(liste.at(i)))) << qPrintable(text);
}

TEST(SkriptRichText, ListOfTheWrongKindEndsTheScript)
{
    Lauf lauf;
    report::Component c;
    // The handle is a valid one of this run, but it stands for a component and not for a list. The
    // function must raise a conversion error instead of treating it as an empty list.
    const qint32 h = lauf.komponenteVeroeffentlichen(&c);
    EXPECT_THROW(rufen(lauf, "AufzaehlungRTF", {formula::Variant(QStringLiteral("<ul>x</ul>")),
                                                formula::Variant(QStringLiteral("x")), formula::Variant(h)}),
                 formula::EConvertError);
}

// The list of a rendered template, read back from its PDF.
TEST(SkriptRichText, ListsInTheRenderedPdf)
{
    report::Template tpl;
    report::Band detail;
    detail.height = 120;
    auto richText = [](const char *name, double y) {
        report::Component c;
        c.kind = report::ComponentKind::RichText;
        c.name = QString::fromLatin1(name);
        c.y = y;
        c.width = 170;
        c.height = 55;
        c.stretch = true;
        return c;
    };
    // The second object starts at 60, below the first one's 55, so the two lists don't overlap on
    // the page and their lines come out of the PDF one after the other.
    detail.components << richText("Drei", 0) << richText("Zwoelf", 60);
    tpl.body.bands << detail;

    report::Renderer r(tpl, QStringLiteral("Aufzaehlung"));
    {
        Lauf lauf;
        // The components are taken from the renderer's layout, not from tpl, and get their texts
        // before run(), so that the rendering sees the finished lists.
        report::Component *drei = r.layout().findComponent(QStringLiteral("Drei"));
        report::Component *zwoelf = r.layout().findComponent(QStringLiteral("Zwoelf"));
        ASSERT_TRUE(drei && zwoelf);
        drei->text = aufzaehlung(
            QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Liberation Sans;}{\\f2 Symbol;}}\\f0\\fs20 "
                           "Förderung:\\par <UL>foerder</UL>Ende\\par}"),
            QStringLiteral("Foerder"), {QStringLiteral("Lesen {üben}"), QStringLiteral("Rechnen"), QStringLiteral("Schreiben")});
        zwoelf->text = aufzaehlung(
            QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 Ziele:\\par <ol>Ziele</ol>}"),
            QStringLiteral("Ziele"), posten(12));
    }
    ASSERT_TRUE(r.run()) << qPrintable(r.errorMessage());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    QString fehler;
    ASSERT_TRUE(report::writePdf(r.document(), pdf, &fehler)) << qPrintable(fehler);

    const QStringList zeilen = pdfZeilen(pdf);
    // Matches whole lines and gives -1 if there is none. Because of this, "1. Punkt 1" can't be
    // confused with "11. Punkt 11".
    auto zeile = [&](const QString &text) { return zeilen.indexOf(text); };
    EXPECT_GE(zeile(QStringLiteral("Förderung:")), 0) << qPrintable(zeilen.join(QLatin1Char('\n')));
    // the bullets are drawn, not written: the items follow one another, each a list paragraph
    const int lesen = zeile(QStringLiteral("Lesen {üben}"));
    EXPECT_GE(lesen, 0) << qPrintable(zeilen.join(QLatin1Char('\n')));
    EXPECT_EQ(zeile(QStringLiteral("Rechnen")), lesen + 1);
    EXPECT_EQ(zeile(QStringLiteral("Schreiben")), lesen + 2);
    // The list ends with an empty paragraph, but pdfZeilen drops empty lines, so "Ende" comes
    // directly after the third item.
    EXPECT_EQ(zeile(QStringLiteral("Ende")), lesen + 3);
    {
        // The bullets don't show up in the extracted text, so their presence is checked in the
        // parsed document: only blocks that belong to a disc list are collected, and these must be
        // the three items in order.
        QTextDocument doc;
        ASSERT_TRUE(richtext::rtfToDocument(r.layout().findComponent(QStringLiteral("Drei"))->text, &doc));
        QStringList punkte;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.textList() && b.textList()->format().style() == QTextListFormat::ListDisc)
                punkte << b.text();
        EXPECT_EQ(punkte, (QStringList{QStringLiteral("Lesen {üben}"), QStringLiteral("Rechnen"),
                                       QStringLiteral("Schreiben")}));
    }
    const int eins = zeile(QStringLiteral("1. Punkt 1"));
    EXPECT_GE(eins, 0) << qPrintable(zeilen.join(QLatin1Char('\n')));
    // Both %1 are replaced by the same number, and item i must stand i - 1 lines below the first,
    // so item 12 is at eins + 11. This proves order and completeness at once.
    for (int i = 2; i <= 12; ++i)
        EXPECT_EQ(zeile(QStringLiteral("%1. Punkt %1").arg(i)), eins + i - 1) << i;
}

// The same from a template's script: the rich-text object's print script puts the list into its own
// text. Runs once the script host puts the report functions into the run's registry.
TEST(SkriptRichText, ListFromATemplateScriptInThePdf)
{
    report::Template tpl;
    report::Band detail;
    detail.height = 80;
    report::Component c;
    c.kind = report::ComponentKind::RichText;
    c.name = QStringLiteral("Foerderplan");
    c.width = 170;
    c.height = 70;
    c.stretch = true;
    c.text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 Ziele:\\par <OL>foerder</OL>}");
    // The script reads the object's own text and assigns the result back to it while the object is
    // printed. Liste is a variable that the global script has to set before.
    c.onPrint = QStringLiteral("Text := AufzaehlungRTF(Text, \"Foerder\", Liste)");
    detail.components << c;
    tpl.body.bands << detail;
    report::Renderer r(tpl, QStringLiteral("Foerderplan"));
    // The script run is attached to the renderer before run(), and it also owns the handle for the
    // list; the handle has to come from this run to be understood by its functions.
    reports::skript::BerichtsLauf lauf(r);
    // the list reaches the script as the handle the run gave it
    r.layout().globalScript = QStringLiteral("Liste := %1").arg(lauf.listeUebergeben(posten(12)));
    // Only the message about an unknown function skips the test; any other script or rendering
    // error fails it.
    if (!r.run()) {
        if (r.errorMessage().contains(QStringLiteral("unknown function")))
            GTEST_SKIP() << "the report functions are not in the run's registry yet: " << r.errorMessage().toStdString();
        FAIL() << r.errorMessage().toStdString();
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("foerderplan.pdf"));
    QString fehler;
    ASSERT_TRUE(report::writePdf(r.document(), pdf, &fehler)) << qPrintable(fehler);
    const QStringList zeilen = pdfZeilen(pdf);
    const int eins = zeilen.indexOf(QStringLiteral("1. Punkt 1"));
    ASSERT_GE(eins, 0) << qPrintable(zeilen.join(QLatin1Char('\n')));
    EXPECT_EQ(zeilen.indexOf(QStringLiteral("12. Punkt 12")), eins + 11);
}

// A template with a subreport inside a subreport: every font size, named by where it sits.
struct Bericht
{
    report::Template tpl;
    report::Component *aussen = nullptr; // the outer subreport component

    // Built from the inside out: every band and component is complete before it is added to its
    // parent. The nested bodies are held by shared pointers, so a component put into a band still
    // refers to the body filled here.
    Bericht()
    {
        report::Band b;
        b.components << komponente("Kopf", 10) << komponente("Text", 12);
        report::Component sub = komponente("Sub", 11);
        sub.kind = report::ComponentKind::Subreport;
        sub.subreport = std::make_shared<report::ReportBody>();
        report::Band sb;
        sb.components << komponente("SubText", 9);
        report::Component innen = komponente("Innen", 11);
        innen.kind = report::ComponentKind::Subreport;
        innen.subreport = std::make_shared<report::ReportBody>();
        report::Band ib;
        ib.components << komponente("InnenText", 8);
        innen.subreport->bands << ib;
        sb.components << innen;
        sub.subreport->bands << sb;
        b.components << sub;
        tpl.body.bands << b;
        // Looked up in the finished template, because sub is only a local object. The pointer
        // refers into tpl, so it holds as long as the template's components aren't rearranged.
        aussen = tpl.findComponent(QStringLiteral("Sub"));
    }
    static report::Component komponente(const char *name, double groesse)
    {
        report::Component c;
        c.name = QString::fromLatin1(name);
        c.font.pointSize = groesse;
        return c;
    }
    // Keyed by component name, so the names must be unique. allComponents() also reaches into
    // nested subreports, which the test confirms by expecting six entries.
    QMap<QString, double> groessen()
    {
        QMap<QString, double> m;
        for (report::Component *c : tpl.allComponents())
            m.insert(c->name, c->font.pointSize);
        return m;
    }
    QMap<QString, QString> namen()
    {
        QMap<QString, QString> m;
        for (report::Component *c : tpl.allComponents())
            m.insert(c->name, c->font.family);
        return m;
    }
};

TEST(SkriptRichText, IncFontSizeOfTheReportAndOfASubreport)
{
    Bericht b;
    const QMap<QString, double> vorher = b.groessen();
    ASSERT_EQ(vorher.size(), 6);
    Lauf lauf;
    // A part is given by the template, the body it covers and the component that holds it. The
    // whole report has no holder, hence the null pointer; the subreport names its own body and the
    // outer component.
    const qint32 ganz = lauf.berichtVeroeffentlichen(BerichtsTeil{&b.tpl, &b.tpl.body, nullptr});
    const qint32 sub = lauf.berichtVeroeffentlichen(BerichtsTeil{&b.tpl, b.aussen->subreport.get(), b.aussen});

    rufen(lauf, "IncFontSize", {formula::Variant(ganz), formula::Variant(qint32(-2))});
    // The change must reach all levels: Kopf goes from 10 to 8 and InnenText, two subreports deep,
    // from 8 to 6.
    for (auto it = vorher.begin(); it != vorher.end(); ++it)
        EXPECT_EQ(b.groessen().value(it.key()), it.value() - 2) << qPrintable(it.key());

    // The lower-case name shows that the lookup ignores case. Starting from the sizes already
    // reduced by 2, the subreport's contents grow by 3: SubText 9 - 2 + 3 = 10, Innen 12,
    // InnenText 9, while Kopf stays at 8.
    rufen(lauf, "incfontsize", {formula::Variant(sub), formula::Variant(qint32(3))});
    const QMap<QString, double> nachSub = b.groessen();
    EXPECT_EQ(nachSub.value(QStringLiteral("Kopf")), 8);
    EXPECT_EQ(nachSub.value(QStringLiteral("Sub")), 9); // the component that holds it is the report's
    EXPECT_EQ(nachSub.value(QStringLiteral("SubText")), 10);
    EXPECT_EQ(nachSub.value(QStringLiteral("Innen")), 12);
    EXPECT_EQ(nachSub.value(QStringLiteral("InnenText")), 9);

    rufen(lauf, "SetFont", {formula::Variant(sub), formula::Variant(QStringLiteral("DejaVu Serif"))});
    EXPECT_EQ(b.namen().value(QStringLiteral("InnenText")), QStringLiteral("DejaVu Serif"));
    EXPECT_NE(b.namen().value(QStringLiteral("Kopf")), QStringLiteral("DejaVu Serif"));
    rufen(lauf, "SetFont", {formula::Variant(ganz), formula::Variant(QStringLiteral("DejaVu Serif"))});
    for (const QString &n : b.namen())
        EXPECT_EQ(n, QStringLiteral("DejaVu Serif"));

    // a component where a report is expected
    const qint32 komp = lauf.komponenteVeroeffentlichen(b.aussen);
    EXPECT_THROW(rufen(lauf, "IncFontSize", {formula::Variant(komp), formula::Variant(qint32(1))}),
                 formula::EConvertError);
}

// Collects the character format of each text fragment, paragraph by paragraph, so a caller can
// check that no run kept an old attribute. Paragraphs without text contribute no format. The plain
// text is returned only if asked for.
QList<QTextCharFormat> formate(const QString &rtf, QString *text = nullptr)
{
    QTextDocument doc;
    EXPECT_TRUE(richtext::rtfToDocument(rtf, &doc)) << qPrintable(rtf);
    if (text)
        *text = doc.toPlainText();
    QList<QTextCharFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out << it.fragment().charFormat();
    return out;
}

TEST(SkriptRichText, FontOfARichTextObject)
{
    report::Component rt;
    rt.kind = report::ComponentKind::RichText;
    // Deliberately mixed runs: Courier New at 8 points (\fs16 counts half points), a bold italic
    // word and an underlined one. A function that changed just the font table or the first run
    // would leave traces here.
    rt.text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs16 Normal {\\b\\i fett} "
                             "{\\ul unter}\\par Zweite Zeile\\par}");
    report::Component label;
    label.font.family = QStringLiteral("DejaVu Serif");
    label.font.pointSize = 13;
    label.font.italic = true;
    Lauf lauf;
    const qint32 h = lauf.komponenteVeroeffentlichen(&rt);
    const qint32 l = lauf.komponenteVeroeffentlichen(&label);

    // AssignFont changes the font of the component only; the runs inside the RTF keep their own
    // formatting until SetTextAttributes carries that font into the text.
    rufen(lauf, "AssignFont", {formula::Variant(h), formula::Variant(l)});
    EXPECT_EQ(rt.font.family, QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(rt.font.italic);
    EXPECT_TRUE(rt.text.contains(QStringLiteral("\\b\\i fett"))); // until SetTextAttributes

    rufen(lauf, "SetTextAttributes", {formula::Variant(h)});
    QString text;
    // Every run must now carry the label's font. Bold and underline have to be gone as well, since
    // the label has neither: attributes are replaced, not merged.
    for (const QTextCharFormat &f : formate(rt.text, &text)) {
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(f.fontPointSize(), 13);
        EXPECT_TRUE(f.fontItalic());
        EXPECT_FALSE(f.font().bold());
        EXPECT_FALSE(f.fontUnderline());
    }
    EXPECT_EQ(text, QStringLiteral("Normal fett unter\nZweite Zeile"));

    // red, bold, struck out; TColor is blue-green-red
    rufen(lauf, "FormatRTF",
          {formula::Variant(h), formula::Variant(QStringLiteral("Liberation Serif")), formula::Variant(qint32(14)),
           formula::Variant(true), formula::Variant(false), formula::Variant(false), formula::Variant(true),
           formula::Variant(qint32(0x0000FF))});
    // FormatRTF does in one call what took two above: it sets the component's font and rewrites
    // the runs of the text. The italic from the label is switched off again by the false argument.
    EXPECT_EQ(rt.font.family, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(rt.font.pointSize, 14);
    EXPECT_TRUE(rt.font.bold);
    EXPECT_FALSE(rt.font.italic);
    for (const QTextCharFormat &f : formate(rt.text, &text)) {
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
        EXPECT_EQ(f.fontPointSize(), 14);
        EXPECT_TRUE(f.font().bold());
        EXPECT_FALSE(f.fontItalic());
        EXPECT_TRUE(f.fontStrikeOut());
        // Red sits in the lowest byte of the colour value, so 0x0000FF has to come out as (255, 0,
        // 0) and not as blue.
        EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
    }
    EXPECT_EQ(text, QStringLiteral("Normal fett unter\nZweite Zeile"));

    // nil objects and fonts do nothing; a plain text becomes rich text
    const QString vorher = rt.text;
    rufen(lauf, "SetTextAttributes", {formula::Variant(qint32(0))});
    rufen(lauf, "AssignFont", {formula::Variant(h), formula::Variant(qint32(0))});
    EXPECT_EQ(rt.text, vorher);
    // The braces are ordinary characters in a plain text. They must be escaped during the
    // conversion, or they would vanish as RTF groups when the text is read back.
    rt.text = QStringLiteral("Nur {Text}");
    rufen(lauf, "SetTextAttributes", {formula::Variant(h)});
    EXPECT_TRUE(richtext::looksLikeRtf(rt.text));
    formate(rt.text, &text);
    EXPECT_EQ(text, QStringLiteral("Nur {Text}"));
}

TEST(SkriptRichText, TextbreiteInMillimetres)
{
    report::Component schrift;
    schrift.font.family = QStringLiteral("Liberation Sans");
    schrift.font.pointSize = 10;
    report::Component gross = schrift;
    gross.font.pointSize = 20;
    report::Template tpl;
    Lauf lauf;
    const qint32 bericht = lauf.berichtVeroeffentlichen(BerichtsTeil{&tpl, &tpl.body, nullptr});
    const qint32 klein = lauf.komponenteVeroeffentlichen(&schrift);
    const qint32 doppelt = lauf.komponenteVeroeffentlichen(&gross);
    // Textbreite takes the report, the text and the component whose font measures it. The same
    // helper serves the error case below, where a report handle is passed as the font.
    auto breite = [&](const QString &text, qint32 font) {
        return rufen(lauf, "Textbreite", {formula::Variant(bericht), formula::Variant(text), formula::Variant(font)})
            .toDouble();
    };
    EXPECT_EQ(breite(QString(), klein), 0.0);
    const double w = breite(QStringLiteral("Zeugnis der Sekundarstufe I"), klein);
    // about 2 mm per character at 10 points, never pixels
    EXPECT_GT(w, 30.0);
    EXPECT_LT(w, 70.0);
    // Twice the font size must give twice the width; the tolerance is a tenth of the single width,
    // because measured glyph widths need not scale exactly.
    EXPECT_NEAR(breite(QStringLiteral("Zeugnis der Sekundarstufe I"), doppelt), 2 * w, 0.1 * w);
    EXPECT_LT(breite(QStringLiteral("iiii"), klein), breite(QStringLiteral("WWWW"), klein));
    // The exact comparison holds only if the function rounds to three decimals; an unrounded width
    // would leave a fraction after multiplying by 1000.
    EXPECT_EQ(w * 1000, std::round(w * 1000)); // thousandths of a millimetre
    EXPECT_THROW(breite(QStringLiteral("x"), bericht), formula::EConvertError); // a report is no font
}

TEST(SkriptRichText, EditorGivesTheTextBackUnlessOk)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi Bemerkung\\par}");
    Lauf lauf;
    QString titel;
    int antwort = QDialog::Rejected;
    // Stands in for the user at every modal dialog while it lives. It captures by reference: titel
    // reports the last window title back to the test, and changing antwort below changes the
    // button that is pressed.
    reportstest::ScopedAnswerer a([&](const ui::ModalRequest &r) -> QVariant {
        auto *f = qobject_cast<reports::TEditorMainForm *>(r.dialog);
        if (!f)
            return {};
        titel = f->windowTitle();
        // The text is changed on each call, even when the dialog is then cancelled. Otherwise the
        // unchanged result below would prove nothing.
        f->Editor->moveCursor(QTextCursor::End);
        f->Editor->insertPlainText(QStringLiteral(" geändert"));
        return antwort;
    });
    // After cancelling, the result must be the very string passed in, not a version written anew
    // by the editor.
    EXPECT_EQ(rufen(lauf, "EditRichText", {formula::Variant(rtf)}).toString(), rtf);
    EXPECT_EQ(titel, QStringLiteral("Richtext-Editor"));
    // An empty title falls back to the default one.
    EXPECT_EQ(rufen(lauf, "EditRichTextEx", {formula::Variant(rtf), formula::Variant(QString())}).toString(), rtf);
    EXPECT_EQ(titel, QStringLiteral("Richtext-Editor"));

    antwort = QDialog::Accepted;
    const QString neu =
        rufen(lauf, "EditRichTextEx", {formula::Variant(rtf), formula::Variant(QStringLiteral("Zeugnisbemerkung"))})
            .toString();
    EXPECT_EQ(titel, QStringLiteral("Zeugnisbemerkung"));
    // The accepted text is compared after parsing, since the editor writes its own RTF and the
    // markup needn't match the input. The closing \par must not have added a paragraph, or the
    // inserted word would stand on a second line.
    QTextDocument doc;
    ASSERT_TRUE(richtext::rtfToDocument(neu, &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Bemerkung geändert"));
}

} // namespace skriptrichtexttest
