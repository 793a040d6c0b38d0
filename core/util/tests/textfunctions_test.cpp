/*
 * Holds text helpers to fixed results, often as tables of input and expected text that are read as
 * UTF-8. Helpers with a single text argument run through expectAll, the others through loops or
 * single checks. HtmlToText is checked twice: against fixed texts, and against
 * htmlToTextMitErsetzen, which does the conversion in separate replacements. A change to the HTML
 * rules therefore has to be made in both.
 */
#include <QDateTime>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

#include <gtest/gtest.h>

#include "core/util/integerlist.h"
#include "core/util/textfunctions.h"
#include "core/util/utilerrors.h"

namespace {

struct Conversion
{
    const char *input;
    const char *expected;
};

// Takes a plain function pointer, so only helpers with one text argument fit. The last argument
// names the helper in the failure message.
void expectAll(QString (*fn)(const QString &), std::initializer_list<Conversion> cases, const char *what)
{
    for (const Conversion &c : cases) {
        EXPECT_EQ(fn(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << what << ": " << c.input;
    }
}

TEST(TextFunctions, NumberTexts)
{
    // Commas stay and dots go, so "1.234" becomes "1234". Only the digits 0 to 9 count, not "½" or
    // "²".
    expectAll(DigitsOnly, {{"Kl. 10,5a", "10,5"}, {"", ""}, {"½ x²", ""}, {"1.234", "1234"}}, "DigitsOnly");
    expectAll(RemoveDigits, {{"10,5a", "a"}, {"Q1", "Q"}, {"ä1ö", "äö"}}, "RemoveDigits");
    // When both signs occur, the last one is the decimal sign and the other is dropped: "1,234.56"
    // becomes "1234,56". A single dot turns into a comma, while repeated commas without a dot stay
    // as they are.
    expectAll(NormalizeDecimalText,
              {{"1.234,56", "1234,56"},
               {"1,234.56", "1234,56"},
               {"3.5", "3,5"},
               {"1,234,567", "1,234,567"},
               {"1.234.567,8", "1234567,8"},
               {"2,5", "2,5"},
               {"", ""}},
              "NormalizeDecimalText");
    // Only the last comma is replaced.
    EXPECT_EQ(ReplaceDecimalSeparator(QStringLiteral("1,2,3"), QLatin1Char('.')), QStringLiteral("1,2.3"));
    EXPECT_EQ(ReplaceDecimalSeparator(QStringLiteral("1,2"), QLatin1Char(',')), QStringLiteral("1,2"));
    EXPECT_EQ(ReplaceDecimalSeparator(QStringLiteral("12"), QLatin1Char('.')), QStringLiteral("12"));
}

TEST(TextFunctions, CleanUp)
{
    // Runs shrink to one blank, but the ends are not trimmed.
    expectAll(SqueezeBlanks, {{"a    b", "a b"}, {"  x  ", " x "}, {"", ""}}, "SqueezeBlanks");
    EXPECT_EQ(TrimChar(QStringLiteral("--a-b--"), QLatin1Char('-')), QStringLiteral("a-b"));
    EXPECT_EQ(TrimChar(QStringLiteral("---"), QLatin1Char('-')), QString());
    // Matches do not overlap: "aa" is found at 0 and 2 in "aaaaa". An empty search text counts 0.
    EXPECT_EQ(CountSubstring(QStringLiteral("aa"), QStringLiteral("aaaaa")), 2);
    EXPECT_EQ(CountSubstring(QString(), QStringLiteral("abc")), 0);
    // An empty left side gets no separator, but an empty right side still does.
    EXPECT_EQ(AppendWithSeparator(QString(), QStringLiteral("b"), QLatin1Char(';')), QStringLiteral("b"));
    EXPECT_EQ(AppendWithSeparator(QStringLiteral("a"), QString(), QLatin1Char(';')), QStringLiteral("a;"));
    QString text = QStringLiteral("x,");
    AppendItemWithChar(QStringLiteral("y"), text, QLatin1Char(','));
    EXPECT_EQ(text, QStringLiteral("x,y,"));
    expectAll(SanitizeFileName,
              {{"a/b:c*", "a_b_c*"}, {"\\?\"<>|", "______"}, {"Müller, Jörg", "Müller, Jörg"}},
              "SanitizeFileName");
    // The quotes need not match or come in pairs: one at either end is enough to be removed.
    expectAll(StripQuotes,
              {{"'abc'", "abc"}, {"'", ""}, {"\"a'", "a"}, {"abc\"", "abc"}, {"", ""}, {"x", "x"}},
              "StripQuotes");
    // 301 characters go in, and the result is cut to 255.
    EXPECT_EQ(StripQuotes(QLatin1Char('\'') + QString(300, QLatin1Char('x'))).size(), 255);
    // Inner quotes are not doubled here, unlike in the CSV functions below.
    EXPECT_EQ(DoubleQuoted(QStringLiteral("a\"b")), QStringLiteral("\"a\"b\""));
    EXPECT_EQ(FindListSeparator(QStringLiteral("ab|c;d")), QLatin1Char('|'));
    EXPECT_EQ(FindListSeparator(QStringLiteral("abc")), QChar());
}

TEST(TextFunctions, CommaTexts)
{
    TIntegerList ids;
    for (qint32 v : {3, 1, 3}) {
        ids.Add(v);
    }
    // Repeats are dropped and the first occurrences keep their order.
    EXPECT_EQ(IntegerListToCommaText(ids, true), QStringLiteral("'3','1'"));
    EXPECT_EQ(IntegerListToCommaText(ids, false), QStringLiteral("3,1"));
    EXPECT_EQ(IntegerListToCommaText(TIntegerList(), true), QString());
    const QStringList names{QStringLiteral("O'Neil"), QStringLiteral("Weiß"), QStringLiteral("O'Neil")};
    // Inside quotes an apostrophe is doubled, without quotes it stays single.
    EXPECT_EQ(StringListToCommaText(names, true), QStringLiteral("'O''Neil','Weiß'"));
    EXPECT_EQ(StringListToCommaText(names, false), QStringLiteral("O'Neil,Weiß"));
}

TEST(TextFunctions, RtfAndHtml)
{
    EXPECT_TRUE(IsRtfText(QStringLiteral("{\\RTF1\\ansi x}")));
    EXPECT_FALSE(IsRtfText(QStringLiteral(" {\\rtf1}")));
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl "
        ";\\red255\\green0\\blue0;}"
        "{\\*\\generator Msftedit;}\\viewkind4\\uc1\\pard\\f0\\fs20 Gr\\'fc\\'dfe an J\\u246?rg\\par "
        "Zeile\\tab 2 \\{x\\}\\par}");
    EXPECT_EQ(RtfToPlainText(rtf), QStringLiteral("Grüße an Jörg\r\nZeile\t2 {x}\r\n"));
    EXPECT_EQ(RtfToPlainText(QStringLiteral("kein RTF")), QStringLiteral("kein RTF"));
    EXPECT_EQ(RtfToPlainText(QStringLiteral("{\\rtf1 abc\\")), QStringLiteral("abc")); // cut off: no crash

    EXPECT_EQ(RtfUnicodeEscape(QStringLiteral("Grüße")), QStringLiteral("Grüße"));
    // "€" is U+20AC, decimal 8364. The umlauts above stay because they fit into one byte.
    EXPECT_EQ(RtfUnicodeEscape(QStringLiteral("a€b")), QStringLiteral("a\\u8364?b"));

    // Entities are decoded once only, so "&amp;lt;" ends as "&lt;" and not as "<".
    EXPECT_EQ(HtmlToText(QStringLiteral("<b>x</b><br>y &amp;lt;")), QStringLiteral("x\r\ny &lt;"));
    EXPECT_EQ(HtmlToText(QStringLiteral("<div>a  b</DIV><BR/>&quot;c&quot;")),
              QStringLiteral("a b\r\n\r\n\"c\""));
    EXPECT_EQ(HtmlToText(QString()), QString());
    // every line-break character becomes a line break, blanks before a break or a tag go
    EXPECT_EQ(HtmlToText(QStringLiteral("\n\n\r\nx \ny\t<i>z</i> ")), QStringLiteral("\r\n\r\n\r\n\r\nx\r\nyz "));
    EXPECT_EQ(HtmlToText(QStringLiteral("plain text, no tags")), QStringLiteral("plain text, no tags"));
}

// The conversion as one replacement after the other: line-break tags by the marker, the walk,
// then the entities and the marker one kind at a time.
QString htmlToTextMitErsetzen(const QString &html)
{
    QString marked = html;
    // Stands in for the break until the end. A real CR LF would be doubled, as the walk turns both
    // characters into breaks. The marker also shares the fate of its surroundings: "<b <br> x>y"
    // gives just "y", because it lies inside an open tag.
    const QString marker = QStringLiteral("&crlf;");
    if (marked.contains(QLatin1Char('<'))) {
        // Only these spellings count as breaks. "<br />" is left to the walk, which drops it like
        // other tags.
        marked.replace(QLatin1String("<br/>"), marker, Qt::CaseInsensitive);
        marked.replace(QLatin1String("<br>"), marker, Qt::CaseInsensitive);
        marked.replace(QLatin1String("</div>"), marker, Qt::CaseInsensitive);
    }
    QString out;
    bool inTag = false;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QChar c = marked.at(i);
        const QChar next = i + 1 < marked.size() ? marked.at(i + 1) : QChar();
        // Tested before the tag state, so a line break inside a tag is still written.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += QStringLiteral("\r\n");
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            // There is no nesting: the next ">" ends the tag however many "<" came before, and a
            // stray ">" disappears.
            inTag = c == QLatin1Char('<');
        } else if (inTag || ((c == QLatin1Char('\t') || c == QLatin1Char(' ')) &&
                             QStringLiteral("\t\n\r <").contains(next) && !next.isNull())) {
            // In a run of blanks only the last one can survive. A blank at the very end stays, as
            // does one before a marked "<br>", since the marker starts with "&".
            continue;
        } else {
            out += c;
        }
    }
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&apos;"), QLatin1String("'"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    // Has to follow the other entities, or "&amp;lt;" would be decoded twice. The marker comes
    // after it, so "&amp;crlf;" also ends as a line break.
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    out.replace(marker, QLatin1String("\r\n"));
    return out;
}

TEST(TextFunctions, HtmlLineBreakTagsFoundInOnePass)
{
    // Covers broken and nested tags, entities that form new ones, and characters such as U+0392
    // that look like a letter of "br" but must not count as one.
    const char *const faelle[] = {
        "a <br>b",
        "a\t<BR/>b",
        "a  </Div> b",
        "<b <br> x>y",
        "<br",
        "x<br/",
        "<<br>>",
        "<br<br/>>",
        "a &crlf; b",
        "&amp;crlf;<br>",
        "a <i>b</i> <bR>c",
        "</div></DIV>",
        "<b>\u017f</b><br />z",
        "ende <",
        "Name     : <B>M\u00fcller, Jan</B>\r<UL><IND x=\"15\"><LI>FG1: D<BR>x</UL>",
        " <br> ",
        "\t</div>\t",
        "&amp;quot; &amp;amp;crlf; &amp;&crlf; &&lt;",
        "&lt;br&gt; &apos;x&apos; & y &amp",
        "x&",
        "&amp;amp;amp;",
        "<b &amp;>&gt;</b>",
        "a <\u00df>b",
        "<\u0392r>x <\u0432R/>y <\u212a/div>z",
        "<BR/ >a<br/>b<bR>c</dIV>d"};
    for (const char *f : faelle) {
        const QString html = QString::fromUtf8(f);
        EXPECT_EQ(HtmlToText(html), htmlToTextMitErsetzen(html)) << f;
    }
}

TEST(TextFunctions, BytesAndDates)
{
    QString broken;
    // The literal is split because the hex escape would otherwise take the "e" as another digit.
    // The loop makes one character of each byte, so "ü" arrives as U+00C3 and U+00BC.
    for (unsigned char b : QByteArray("Gr\xC3\xBC\xC3\x9F"
                                      "e")) {
        broken += QChar(b);
    }
    EXPECT_EQ(RepairUtf8Umlauts(broken), QStringLiteral("Grüße"));
    EXPECT_EQ(StrToHex(QByteArray("\x01\xAB"
                                  "z",
                                  3)),
              QStringLiteral("01AB7A"));

    EXPECT_EQ(IsoStrToDateTime(QStringLiteral("2024-02-29")), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(IsoStrToDateTime(QStringLiteral("2024-02-29T13:05:09")),
              QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)));
    // A well-formed text with an impossible value gives an invalid date, as do an unreadable time
    // and an empty text.
    EXPECT_FALSE(IsoStrToDateTime(QStringLiteral("2024-02-30")).isValid());
    EXPECT_FALSE(IsoStrToDateTime(QStringLiteral("2024-02-28T25:00:00")).isValid());
    EXPECT_FALSE(IsoStrToDateTime(QStringLiteral("2024-02-28Txx:00:00")).isValid());
    EXPECT_FALSE(IsoStrToDateTime(QString()).isValid());
    // A date part that is too short or not numeric throws instead, so callers have to handle both
    // outcomes.
    EXPECT_THROW(IsoStrToDateTime(QStringLiteral("20x4-01-01")), EConvertError);
    EXPECT_THROW(IsoStrToDateTime(QStringLiteral("2024")), EConvertError);
}

TEST(TextFunctions, GenderVariants)
{
    // 3 takes the first variant, 4 the second and 5 the third, while 2 leaves nothing of a pair
    // and 0 leaves the text untouched. A "&" that encloses no "%" is ordinary text.
    const struct
    {
        const char *text;
        int sex;
        const char *expected;
    } cases[] = {
        {"Der &Schüler%Schülerin& fehlt", 4, "Der Schülerin fehlt"},
        {"Der &Schüler%Schülerin& fehlt", 3, "Der Schüler fehlt"},
        {"&er%sie&", 2, ""},
        {"&er%sie%xier&", 5, "xier"},
        {"&er%sie& und &er%sie&", 4, "sie und sie"},
        {"A & B", 4, "A & B"},
        {"&ohne& &er%sie&", 4, "&ohne& sie"},
        {"&er%sie& offen &", 3, "er offen &"},
        {"&er%sie&", 0, "&er%sie&"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ResolveGenderVariants(QString::fromUtf8(c.text), c.sex), QString::fromUtf8(c.expected))
            << c.text << " " << c.sex;
    }
}

TEST(TextFunctions, CsvValues)
{
    QString out;
    QTextStream stream(&out);
    WriteCsvValue(stream, QVariant(), false);
    WriteCsvValue(stream, QVariant(42), false);
    WriteCsvValue(stream, QVariant(qlonglong(7)), false);
    WriteCsvValue(stream, QVariant(2.5), false);
    WriteCsvValue(stream, QVariant(QDate(2024, 8, 1)), false);
    WriteCsvValue(stream, QVariant(QStringLiteral("Sag \"Hallo\"; bitte")), false);
    WriteCsvValue(stream, QVariant(false), false);
    // Bytes give an empty field, and the last argument ends the line with CR LF in place of the
    // semicolon.
    WriteCsvValue(stream, QVariant(QByteArray("x")), true);
    // The stream buffers its output, so the string is complete only after this.
    stream.flush();
    EXPECT_EQ(out, QStringLiteral(";42;7;2,5;01.08.2024;\"Sag \"\"Hallo\"\"; bitte\";0;\r\n"));
}

// A field in quotes only when the separator, a quote or a line break would break the line.
TEST(TextFunctions, CsvFeld)
{
    // "Jo, Ann" appears with both separators, because the comma forces quotes only when it is the
    // separator itself.
    const struct
    {
        const char *wert;
        char trenner;
        const char *feld;
    } faelle[] = {
        {"Berg", ';', "Berg"},
        {"", ';', ""},
        {"Jo, Ann", ';', "Jo, Ann"},
        {"Jo, Ann", ',', "\"Jo, Ann\""},
        {"M;x", ';', "\"M;x\""},
        {"Sag \"Hi\"", ',', "\"Sag \"\"Hi\"\"\""},
        {"a\nb", ';', "\"a\nb\""},
        {"a\rb", ';', "\"a\rb\""},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(CsvFeld(QString::fromUtf8(f.wert), QLatin1Char(f.trenner)), QString::fromUtf8(f.feld)) << f.wert;
}

} // namespace
