/*
 * Converts and cleans up text through free functions that keep no changeable state between calls:
 * each works from its arguments and returns its result, except AppendItemWithChar and
 * WriteCsvValue, which write to an argument. The number helpers all take their decimal mark from
 * LocaleDecimalSeparator. The RTF and HTML readers are single-pass scanners; HtmlToText hands its
 * output to a second pass for entities, with line breaks carried between the two as a marker.
 * RtfUnicodeEscape writes escapes that RtfToPlainText reads back. The date reader relies on the
 * strict integer parser at the top, and the gender variants on GetNthItem from the token
 * functions.
 */
#include "textfunctions.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTextStream>
#include <QTime>
#include <QVariant>
#include <algorithm>
#include <iterator>
#include <vector>

#include "core/util/integerlist.h"
#include "core/util/tokens.h"
#include "core/util/utilerrors.h"

namespace {

// Windows-1252 characters 0x80..0x9F; the rest of the code page equals Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps 0x80 to index 0 of the table, so 0x80 becomes U+20AC, while 0xE4 lies outside the range and
// stays U+00E4. The mask keeps other input below 256.
QChar cp1252ToChar(int byte)
{
    if (byte >= 0x80 && byte <= 0x9f) {
        return QChar(kCp1252High[byte - 0x80]);
    }
    return QChar(byte & 0xff);
}

// Decimal integer with an optional sign; leading blanks allowed, nothing behind.
bool parseDecimal(const QString &text, int &value)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Fails for empty text, blanks alone or a sign without digits. IsoStrToDateTime depends on
    // this, because mid() behind the end of a short text yields an empty part.
    if (i >= text.size()) {
        return false;
    }
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        v = v * 10 + (c.unicode() - '0');
        // Testing after each digit keeps v far from overflowing 64 bits, however long the text is.
        // 2147483648 itself must pass here because "-2147483648" is a valid int; without a minus
        // sign it is rejected after the loop.
        if (v > qint64(2147483648LL)) {
            return false;
        }
    }
    if (negative) {
        v = -v;
    }
    if (v > 2147483647LL) {
        return false;
    }
    value = int(v);
    return true;
}

} // namespace

// A fixed character rather than a query of the system locale, so results do not vary with the
// settings of the machine.
QChar LocaleDecimalSeparator()
{
    return QLatin1Char(',');
}

// The decimal mark counts as a digit here, but signs and dots do not: "-1.234,5 kg" gives
// "1234,5".
QString DigitsOnly(const QString &text)
{
    const QChar sep = LocaleDecimalSeparator();
    QString result;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == sep) {
            result += c;
        }
    }
    return result;
}

// The exact complement of DigitsOnly: each character is kept by one of the two functions and
// dropped by the other, so both conditions must change together.
QString RemoveDigits(const QString &text)
{
    const QChar sep = LocaleDecimalSeparator();
    QString result;
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == sep)) {
            result += c;
        }
    }
    return result;
}

QString ReplaceDecimalSeparator(const QString &text, QChar newChar)
{
    const QChar sep = LocaleDecimalSeparator();
    if (newChar == sep) {
        return text;
    }
    QString result = text;
    // Searching from the end leaves earlier commas alone: "1,234,5" with a dot as the new
    // character becomes "1,234.5".
    const qsizetype pos = result.lastIndexOf(sep);
    if (pos >= 0) {
        result[pos] = newChar;
    }
    return result;
}

// Brings a number typed with either mark to the program's decimal mark. A lone dot is taken as the
// decimal mark, so "1.5" becomes "1,5".
QString NormalizeDecimalText(const QString &text)
{
    const QChar sep = LocaleDecimalSeparator();
    const QChar other = sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    QString result = text;
    const qsizetype dot = result.indexOf(QLatin1Char('.'));
    const qsizetype comma = result.indexOf(QLatin1Char(','));
    if (dot >= 0 && comma >= 0) {
        // With both marks present, the one that comes first is the grouping mark and all its
        // occurrences go. "1.234,56" has its dot at 1 and its comma at 5 and becomes "1234,56";
        // "1,234.56" becomes "1234.56", whose dot is exchanged below.
        result.remove(dot < comma ? QLatin1Char('.') : QLatin1Char(','));
    }
    const qsizetype pos = result.indexOf(other);
    if (pos >= 0) {
        result[pos] = sep;
    }
    return result;
}

QString SqueezeBlanks(const QString &text)
{
    QString result = text;
    // One pass turns each pair of blanks into one and so roughly halves a run: 5 blanks become 3,
    // then 2, then 1. Ten passes bring runs of up to 1024 blanks down to one; the limit bounds the
    // work on longer ones.
    for (int pass = 0; pass < 10 && result.contains(QLatin1String("  ")); ++pass) {
        result.replace(QLatin1String("  "), QLatin1String(" "));
    }
    return result;
}

QString TrimChar(const QString &text, QChar ch)
{
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first <= last && text.at(first) == ch) {
        ++first;
    }
    while (last >= first && text.at(last) == ch) {
        --last;
    }
    // If every character equals ch, first has reached the size and last is first - 1, so the
    // length is 0 and the result empty. The same holds for empty text.
    return text.mid(first, last - first + 1);
}

int CountSubstring(const QString &sub, const QString &text)
{
    // An empty search text would be found at every position without moving pos forward, and the
    // loop below would not end.
    if (sub.isEmpty()) {
        return 0;
    }
    int count = 0;
    qsizetype pos = text.indexOf(sub);
    while (pos >= 0) {
        ++count;
        // Continuing behind the whole match counts occurrences that do not overlap: "aa" is found
        // twice in "aaaa".
        pos = text.indexOf(sub, pos + sub.size());
    }
    return count;
}

// The separator depends on a alone: an empty a gives b without one, whereas an empty b still
// leaves the separator at the end of a.
QString AppendWithSeparator(const QString &a, const QString &b, QChar separator)
{
    if (a.isEmpty()) {
        return b;
    }
    return a + separator + b;
}

// Puts the separator behind the item, so the built text ends with one, unlike the result of
// AppendWithSeparator for two filled parts.
void AppendItemWithChar(const QString &item, QString &text, QChar separator)
{
    text += item + separator;
}

// The output keeps the order of the list and the first occurrence of each value: 3, 1, 3 gives
// "3,1", or "'3','1'" with quote.
QString IntegerListToCommaText(const TIntegerList &list, bool quote)
{
    TIntegerList seen;
    // The sort type has to be set before the first Add, since the loop takes a negative result of
    // Add as the sign that the value is already there. This list serves as a filter; its order
    // does not reach the output.
    seen.SetSortType(IntegerSortUpNoDup);
    QString result;
    for (int i = 0; i < list.Count(); ++i) {
        const qint32 v = list.Get(i);
        if (seen.Add(v) < 0) {
            continue;
        }
        if (!result.isEmpty()) {
            result += QLatin1Char(',');
        }
        if (quote) {
            result += QLatin1Char('\'') + QString::number(v) + QLatin1Char('\'');
        } else {
            result += QString::number(v);
        }
    }
    return result;
}

QString StringListToCommaText(const QStringList &list, bool quote)
{
    QStringList seen;
    QString result;
    for (const QString &s : list) {
        // Compares the raw strings, with case, before any quoting. The search is linear, so the
        // cost grows with the square of the number of distinct items.
        if (seen.contains(s)) {
            continue;
        }
        seen.append(s);
        if (!result.isEmpty()) {
            result += QLatin1Char(',');
        }
        if (quote) {
            QString inner = s;
            // Doubling keeps an inner apostrophe from ending the quoted item: O'Neil becomes
            // 'O''Neil'. It must come before the outer apostrophes are added, or those would be
            // doubled too.
            inner.replace(QLatin1Char('\''), QLatin1String("''"));
            result += QLatin1Char('\'') + inner + QLatin1Char('\'');
        } else {
            result += s;
        }
    }
    return result;
}

// Exchanges each listed character for one underscore, so the length stays the same: "a:b?c"
// becomes "a_b_c". Path separators are exchanged as well, so pass a bare name, not a path.
QString SanitizeFileName(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        switch (c.unicode()) {
        case '\\':
        case '/':
        case ':':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    return result;
}

// Both ends are examined independently, so a quote on one side is removed even if the other side
// has none or has the other kind. GetItemIndex compares list items in this stripped form.
QString StripQuotes(const QString &text)
{
    auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    QString result = text;
    if (!result.isEmpty() && isQuote(result.front())) {
        // Keeps at most 255 characters behind an opening quote; text that does not start with a
        // quote keeps its full length.
        result = result.mid(1, 255);
    }
    // Emptiness is tested again because a text of a single quote character is already used up by
    // the step above.
    if (!result.isEmpty() && isQuote(result.back())) {
        result.chop(1);
    }
    return result;
}

// Inner double quotes stay as they are; CsvFeld is the function that doubles them.
QString DoubleQuoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The position in the text decides, not the order of the cases: "a-b;c" gives '-'. Without any of
// the characters the result is the null QChar, which callers need to test for.
QChar FindListSeparator(const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '#':
        case ',':
        case '-':
        case ';':
        case '|':
            return c;
        default:
            break;
        }
    }
    return QChar();
}

bool IsRtfText(const QString &text)
{
    return text.startsWith(QLatin1String("{\\rtf"), Qt::CaseInsensitive);
}

// Scans the RTF once and keeps a stack with one state per open brace group. Characters go through
// put, text made by control words goes through emitText, and both stay silent while the current
// group is skipped.
QString RtfToPlainText(const QString &rtf)
{
    if (!IsRtfText(rtf)) {
        return rtf; // a rich-edit control shows plain text as it is
    }
    // Control words whose group holds data instead of body text. Meeting one of them silences the
    // group it stands in, together with the groups nested inside.
    static const QStringList skipDestinations = {
        QStringLiteral("fonttbl"),      QStringLiteral("colortbl"),
        QStringLiteral("stylesheet"),   QStringLiteral("info"),
        QStringLiteral("pict"),         QStringLiteral("object"),
        QStringLiteral("header"),       QStringLiteral("headerl"),
        QStringLiteral("headerr"),      QStringLiteral("headerf"),
        QStringLiteral("footer"),       QStringLiteral("footerl"),
        QStringLiteral("footerr"),      QStringLiteral("footerf"),
        QStringLiteral("footnote"),     QStringLiteral("fldinst"),
        QStringLiteral("themedata"),    QStringLiteral("colorschememapping"),
        QStringLiteral("latentstyles"), QStringLiteral("datastore"),
        QStringLiteral("listtable"),    QStringLiteral("listoverridetable"),
        QStringLiteral("rsidtbl"),      QStringLiteral("generator"),
        QStringLiteral("xmlnstbl"),     QStringLiteral("pgdsctbl"),
        QStringLiteral("filetbl"),      QStringLiteral("revtbl"),
        QStringLiteral("mmathPr")};
    struct Group
    {
        bool skip = false;
        int uc = 1;
    };
    // The bottom entry stands for the text outside any group. It is not popped, so stack.back()
    // stays valid even with too many closing braces.
    std::vector<Group> stack{Group{}};
    QString out;
    int pendingSkip = 0; // characters still to drop behind a \u
    const qsizetype n = rtf.size();
    // Counts down the fallback characters before looking at skip, so they are used up in silent
    // groups too.
    auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!stack.back().skip) {
            out += c;
        }
    };
    auto emitText = [&](const QString &s) {
        if (!stack.back().skip) {
            out += s;
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            // The new group starts as a copy of the enclosing one, so it inherits skip and uc;
            // changes made inside vanish with the pop at the closing brace.
            stack.push_back(stack.back());
            pendingSkip = 0;
        } else if (c == QLatin1Char('}')) {
            if (stack.size() > 1) {
                stack.pop_back();
            }
            pendingSkip = 0;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // Bare line breaks in the source are mere layout in RTF; paragraphs come from \par or
            // \line.
            continue;
        } else if (c != QLatin1Char('\\')) {
            put(c);
        } else {
            if (++i >= n) {
                break;
            }
            const QChar d = rtf.at(i);
            if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
                put(d);
            } else if (d == QLatin1Char('\'')) {
                bool ok = false;
                // Reads two hex digits as one Windows-1252 byte: \'e4 gives U+00E4 and \'80 gives
                // the euro sign. Both positions are passed over even when they are no hex number,
                // in which case nothing is written.
                const int byte = rtf.mid(i + 1, 2).toInt(&ok, 16);
                i += 2;
                if (ok) {
                    put(cp1252ToChar(byte));
                }
            } else if (d == QLatin1Char('*')) {
                // Marks a destination that readers may ignore if they do not know it. Here the
                // rest of the group is dropped whatever word follows.
                stack.back().skip = true;
            } else if (d == QLatin1Char('~')) {
                put(QChar(0x00A0));
            } else if (d == QLatin1Char('_')) {
                put(QLatin1Char('-'));
            } else if (d == QLatin1Char('\r') || d == QLatin1Char('\n')) {
                // A backslash before a line break means the same as \par. For a CR LF pair the CR
                // is consumed here and the LF is ignored as layout in the next round.
                emitText(QStringLiteral("\r\n"));
            } else if (d.isLetter() && d.unicode() < 128) {
                qsizetype j = i;
                while (j < n && rtf.at(j).unicode() < 128 && rtf.at(j).isLetter()) {
                    ++j;
                }
                const QString word = rtf.mid(i, j - i);
                qsizetype k = j;
                if (k < n && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit())) {
                    ++k;
                    while (k < n && rtf.at(k).isDigit()) {
                        ++k;
                    }
                }
                const QString paramText = rtf.mid(j, k - j);
                bool hasParam = false;
                const int param = paramText.toInt(&hasParam);
                if (k < n && rtf.at(k) == QLatin1Char(' ')) {
                    ++k;
                }
                // One less than the next position to read, because the loop header adds 1.
                i = k - 1;
                if (skipDestinations.contains(word)) {
                    stack.back().skip = true;
                } else if (word == QLatin1String("par") || word == QLatin1String("line")) {
                    emitText(QStringLiteral("\r\n"));
                } else if (word == QLatin1String("tab")) {
                    emitText(QStringLiteral("\t"));
                } else if (word == QLatin1String("emdash")) {
                    emitText(QString(QChar(0x2014)));
                } else if (word == QLatin1String("endash")) {
                    emitText(QString(QChar(0x2013)));
                } else if (word == QLatin1String("bullet")) {
                    emitText(QString(QChar(0x2022)));
                } else if (word == QLatin1String("lquote")) {
                    emitText(QString(QChar(0x2018)));
                } else if (word == QLatin1String("rquote")) {
                    emitText(QString(QChar(0x2019)));
                } else if (word == QLatin1String("ldblquote")) {
                    emitText(QString(QChar(0x201C)));
                } else if (word == QLatin1String("rdblquote")) {
                    emitText(QString(QChar(0x201D)));
                } else if (word == QLatin1String("uc") && hasParam) {
                    stack.back().uc = qMax(0, param);
                } else if (word == QLatin1String("u") && hasParam) {
                    emitText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
                    pendingSkip = stack.back().uc;
                } else if (word == QLatin1String("bin") && hasParam) {
                    // Jumps over the raw data, in which braces or backslashes would otherwise be
                    // read as RTF and upset the group stack.
                    i += qMax(0, param);
                }
            }
            // other control symbols (\-, \|, \:) carry no text
        }
    }
    return out;
}

QString RtfUnicodeEscape(const QString &text)
{
    bool wide = false;
    for (const QChar c : text) {
        if (c.unicode() > 255) {
            wide = true;
            break;
        }
    }
    if (!wide) {
        return text;
    }
    QString result;
    for (const QChar c : text) {
        if (c.unicode() > 255) {
            result += QStringLiteral("\\u%1?").arg(c.unicode());
        } else {
            result += c;
        }
    }
    return result;
}

namespace {

// Length of the line-break tag ("<br/>", "<br>", "</div>", any case) at `p`, else 0. Compared by
// hand: no character but the capital folds to one of the tags' letters, as Qt folds for a
// comparison without case.
qsizetype zeilenumbruchTag(QStringView text, qsizetype p)
{
    const auto passt = [&](QLatin1String tag) {
        // Has to come before the loop, which reads text[p + k] without a bounds check of its own.
        if (p + tag.size() > text.size()) {
            return false;
        }
        for (qsizetype k = 0; k < tag.size(); ++k) {
            const char16_t c = text[p + k].unicode();
            const char t = tag[k].toLatin1();
            // Setting bit 0x20 turns a capital into its small letter, 'B' 0x42 into 'b' 0x62. The
            // tags' other characters are compared exactly, since the bit would make different
            // signs look equal.
            if (t >= 'a' && t <= 'z' ? (c | 0x20) != t : c != t) {
                return false;
            }
        }
        return true;
    };
    // p must be a valid index, as it is read before any length test. HtmlToText ensures this by
    // asking only where it has already seen a '<'.
    if (text.at(p) != QLatin1Char('<') || p + 1 >= text.size()) {
        return 0;
    }
    for (const QLatin1String tag : {QLatin1String("<br/>"), QLatin1String("<br>"), QLatin1String("</div>")}) {
        if (passt(tag)) {
            return tag.size();
        }
    }
    return 0;
}

// The entities as replaced one kind after the other ("&quot;", "&apos;", "&gt;", "&lt;", "&amp;",
// then the marker): none of them arises from or overlaps another, but for the ampersand "&amp;"
// gives, which the marker's replacement still finds.
QString entitaetenAufloesen(const QString &text)
{
    struct Entitaet
    {
        QLatin1String name;
        QLatin1String zeichen;
    };
    static constexpr Entitaet kEntitaeten[] = {{QLatin1String("&quot;"), QLatin1String("\"")},
                                               {QLatin1String("&apos;"), QLatin1String("'")},
                                               {QLatin1String("&gt;"), QLatin1String(">")},
                                               {QLatin1String("&lt;"), QLatin1String("<")},
                                               {QLatin1String("&crlf;"), QLatin1String("\r\n")}};
    const QLatin1String amp("&amp;"), crlf("crlf;");
    const QStringView t(text);
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    for (qsizetype p = text.indexOf(QLatin1Char('&')); p >= 0; p = text.indexOf(QLatin1Char('&'), i)) {
        out += t.mid(i, p - i);
        const QStringView rest = t.mid(p);
        // By default only the ampersand is consumed. An unknown entity such as "&nbsp;" therefore
        // stays as it is: the '&' is written below and "nbsp;" is copied with the next stretch.
        i = p + 1;
        // Handled apart from the table because its ampersand can complete the marker: "&amp;crlf;"
        // gives a line break. Other entities are not resolved twice: "&amp;lt;" gives "&lt;", as
        // the search resumes behind the "&amp;".
        if (rest.startsWith(amp)) {
            i = p + amp.size();
            if (t.mid(i).startsWith(crlf)) {
                out += QLatin1String("\r\n");
                i += crlf.size();
            } else {
                out += QLatin1Char('&');
            }
            continue;
        }
        const auto e = std::find_if(std::begin(kEntitaeten), std::end(kEntitaeten),
                                    [&](const Entitaet &k) { return rest.startsWith(k.name); });
        if (e == std::end(kEntitaeten)) {
            out += QLatin1Char('&');
            continue;
        }
        out += e->zeichen;
        i = p + e->name.size();
    }
    out += t.mid(i);
    return out;
}

} // namespace

// The first pass drops tags, thins out blanks and writes the marker for each line-break tag; the
// second resolves the entities and turns the markers into line breaks. Resolving entities last
// keeps a '<' that comes from "&lt;" from being taken for a tag.
QString HtmlToText(const QString &html)
{
    if (html.isEmpty()) {
        return QString();
    }
    // The line-break tags stand for the marker, as if replaced first: no tag can arise from or
    // disappear into another's marker, so one pass finds the same ones.
    static const QString marker = QStringLiteral("&crlf;");
    const bool mitTags = html.contains(QLatin1Char('<'));

    // written through a pointer: a line break doubles a character, a marker is at most 1.5 times its
    // tag, nothing grows more
    QString out(html.size() * 2, Qt::Uninitialized);
    QChar *o = out.data();
    const QChar *in = html.constData();
    const qsizetype n = html.size();
    bool inTag = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = in[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            *o++ = QLatin1Char('\r');
            *o++ = QLatin1Char('\n');
        } else if (c == QLatin1Char('<')) {
            if (const qsizetype len = mitTags ? zeilenumbruchTag(html, i) : 0) {
                // Moves to the last character of the tag; the loop header then steps behind it.
                // Inside another, still open tag no marker is written.
                i += len - 1;
                if (!inTag) {
                    for (const QChar m : marker) {
                        *o++ = m;
                    }
                }
                continue;
            }
            inTag = true;
        } else if (c == QLatin1Char('>')) {
            inTag = false;
        } else if (inTag) {
            continue;
        } else if (c == QLatin1Char('\t') || c == QLatin1Char(' ')) {
            // Looking one character ahead keeps the last blank of a run: in "a  b" the first blank
            // sees another blank and is dropped, the second sees the b and stays. At the end of
            // the text the null character lets the blank stay.
            const QChar next = i + 1 < n ? in[i + 1] : QChar();
            // before a line-break tag stands its marker, which keeps the blank
            if (next == QLatin1Char('\t') || next == QLatin1Char('\n') || next == QLatin1Char('\r') ||
                next == QLatin1Char(' ') ||
                (next == QLatin1Char('<') && zeilenumbruchTag(html, i + 1) == 0)) {
                continue;
            }
            *o++ = c;
        } else {
            *o++ = c;
        }
    }
    // Cuts off the part of the buffer that was not written, whose content is undefined; out must
    // not be read before this.
    out.truncate(o - out.constData());
    if (!out.contains(QLatin1Char('&'))) {
        return out;
    }
    return entitaetenAufloesen(out);
}

// Undoes UTF-8 that was read as Latin-1. The lead byte 0xC3 stands for U+00C0 to U+00FF, whose
// second byte is the character minus 0x40: 0xC3 0xA4 gives 0xA4 + 0x40 = 0xE4, an a umlaut. A 0xC3
// at the very end stays.
QString RepairUtf8Umlauts(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0xC3 && i + 1 < text.size()) {
            result += QChar(char16_t(text.at(i + 1).unicode() + 0x40));
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

// Two capital digits for each byte, with a leading zero and no separator: the bytes 0x0A 0xFF give
// "0AFF".
QString StrToHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QDateTime IsoStrToDateTime(const QString &text)
{
    if (text.isEmpty()) {
        return QDateTime();
    }
    int year = 0;
    int month = 0;
    int day = 0;
    // The parts are cut out by position, as in "2024-03-01"; the characters between them are not
    // examined. A text that is too short leaves a part empty and ends in the exception.
    if (!parseDecimal(text.mid(0, 4), year) || !parseDecimal(text.mid(5, 2), month) ||
        !parseDecimal(text.mid(8, 2), day)) {
        throw EConvertError(QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(text));
    }
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return QDateTime();
    }
    // Exactly 19 characters, as in "2024-03-01 12:30:00", are taken as date with time. For any
    // other length the time is ignored and midnight is used.
    if (text.size() != 19) {
        return QDateTime(date, QTime(0, 0));
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!parseDecimal(text.mid(11, 2), hour) || !parseDecimal(text.mid(14, 2), minute) ||
        !parseDecimal(text.mid(17, 2), second)) {
        // Unlike an unreadable date, an unreadable time does not throw but gives the null
        // date-time.
        return QDateTime();
    }
    const QTime time(hour, minute, second);
    if (!time.isValid()) {
        return QDateTime();
    }
    return QDateTime(date, time);
}

// Replaces each group such as "&Der%Die&" by one of its variants. For a code of 0 or less the text
// comes back with its markers still in it.
QString ResolveGenderVariants(const QString &text, int sexCode)
{
    const QChar amp = QLatin1Char('&');
    if (!text.contains(amp) || sexCode <= 0) {
        return text;
    }
    QString result = text;
    qsizetype pos = 0;
    // Searches the unchanged text while replacing in result, so the positions stay valid although
    // the replacements change the length.
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(amp, pos);
        if (open < 0) {
            break;
        }
        const qsizetype close = text.indexOf(amp, open + 1);
        if (close < 0) {
            break;
        }
        const QString group = text.mid(open + 1, close - open - 1);
        if (!group.isEmpty() && group.contains(QLatin1Char('%'))) {
            // GetNthItem counts from 1, so code 3 picks the first variant and code 4 the second:
            // "&Der%Die&" with 4 gives "Die". Codes 1 and 2, or one beyond the last variant, give
            // an empty text.
            const QString variant = GetNthItem(group, QStringLiteral("%"), sexCode - 2);
            // Replaces all equal groups at once; when the loop reaches a later copy, there is
            // nothing left to replace.
            result.replace(amp + group + amp, variant);
            pos = close + 1;
        } else {
            pos = close; // the closing "&" may open the next group
        }
    }
    return result;
}

// Writes one field and what follows it: a semicolon, or the line end for the last field. Null
// values and types without a case leave the field empty but still get their separator, so the
// columns keep their places.
void WriteCsvValue(QTextStream &file, const QVariant &value, bool lastField)
{
    QString text;
    if (!value.isNull() && value.isValid()) {
        switch (value.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            text = value.toString();
            break;
        case QMetaType::Float:
        case QMetaType::Double: {
            QLocale german(QLocale::German);
            // Without this option the German format would put dots between the thousands; 1234.5
            // is written as "1234,5".
            german.setNumberOptions(QLocale::OmitGroupSeparator);
            text = german.toString(value.toDouble(), 'g', 15);
            break;
        }
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            // A date-time is cut down to its date; the time does not get into the file.
            text = value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
            break;
        case QMetaType::Bool:
            // low byte of the Boolean's integer value (true is -1)
            text = QString::number(value.toBool() ? 255 : 0);
            break;
        case QMetaType::QString: {
            QString inner = value.toString();
            // Strings are quoted whatever they contain, whereas CsvFeld quotes on demand. The
            // inner quotes are doubled before the outer ones are added, so that only they are
            // affected.
            inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
            text = QLatin1Char('"') + inner + QLatin1Char('"');
            break;
        }
        default:
            break;
        }
    }
    file << text;
    if (lastField) {
        file << "\r\n";
    } else {
        file << ';';
        // Passes the field on to the device at once; the line end of a last field stays in the
        // stream's buffer until a later flush.
        file.flush();
    }
}

QString CsvFeld(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    // With ';' as separator, the value a;"b is first turned into a;""b and then wrapped as
    // "a;""b".
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}
