// Group 5, first part: string functions. Positions are 1-based.

#include "formula/functions/builtins.h"
#include "formula/functions/textformat.h"

namespace formula::fn {

namespace {

Variant str(QString s)
{
    return Variant(std::move(s));
}
// Takes the 64-bit lengths and indexes of QString and narrows them to 32 bits.
Variant integer(qint64 v)
{
    return Variant(qint32(v));
}
Variant boolean(bool b)
{
    return typedResult(PT::Boolean, b ? 1 : 0);
}
// localeAwareCompare promises only the sign of its result, so the locale comparisons reduce it to
// -1, 0 or 1.
int sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Shifts only a to z, by 32 codes (97 becomes 65). Accented letters stay as they are, unlike with
// the toUpper used by fAnsiUpperCase.
QString asciiUpper(QString s)
{
    for (QChar &ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = QChar(ch.unicode() - 32);
    return s;
}
QString asciiLower(QString s)
{
    for (QChar &ch : s)
        if (ch >= 'A' && ch <= 'Z')
            ch = QChar(ch.unicode() + 32);
    return s;
}

// Gives the difference of the first unequal UTF-16 codes, or else of the lengths: "abc" against
// "abd" is -1, "abc" against "a" is 2. CompareStr passes this number on without reducing it to a
// sign.
int codeCompare(const QString &a, const QString &b)
{
    qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return int(a[i].unicode()) - int(b[i].unicode());
    return int(a.size() - b.size());
}

// Covers codes 0 to 32, so tabs and line breaks count as well; a no-break space (160) does not.
bool isTrimmed(QChar c)
{
    return c.unicode() <= ' ';
}

void fAdjustLineBreaks(const Call &c)
{
    QString s = c.toStr(0), out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += QStringLiteral("\r\n");
            // Skips the second half of an existing pair, which would otherwise be turned into a
            // line break of its own.
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else if (s[i] == '\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += s[i];
        }
    }
    c.result(str(out));
}
void fAnsiCompareStr(const Call &c)
{
    c.result(integer(sign(QString::localeAwareCompare(c.toStr(0), c.toStr(1)))));
}
void fAnsiCompareText(const Call &c)
{
    c.result(integer(sign(QString::localeAwareCompare(c.toStr(0).toLower(), c.toStr(1).toLower()))));
}
void fAnsiLowerCase(const Call &c)
{
    c.result(str(c.toStr(0).toLower()));
}
void fAnsiUpperCase(const Call &c)
{
    c.result(str(c.toStr(0).toUpper()));
}
void fPos(const Call &c)
{
    QString sub = c.toStr(0), s = c.toStr(1);
    // indexOf gives -1 when nothing is found, which becomes 0. An empty substring is handled apart
    // because indexOf would find it at 0 and report position 1.
    c.result(integer(sub.isEmpty() ? 0 : s.indexOf(sub) + 1));
}
void fAnsiSameStr(const Call &c)
{
    c.result(boolean(QString::localeAwareCompare(c.toStr(0), c.toStr(1)) == 0));
}
void fAnsiSameText(const Call &c)
{
    c.result(boolean(QString::localeAwareCompare(c.toStr(0).toLower(), c.toStr(1).toLower()) == 0));
}
void fCompareStr(const Call &c)
{
    c.result(integer(codeCompare(c.toStr(0), c.toStr(1))));
}
void fCompareText(const Call &c)
{
    c.result(integer(codeCompare(asciiUpper(c.toStr(0)), asciiUpper(c.toStr(1)))));
}

// Only the first character of the argument counts; a null QChar tells the callers that no quote
// was given.
QChar quoteChar(const Call &c, int i)
{
    QString q = c.toStr(i);
    return q.isEmpty() ? QChar() : q[0];
}

void fAnsiExtractQuotedStr(const Call &c)
{
    QString src = c.toStr(0);
    QChar q = quoteChar(c, 1);
    // Without an opening quote the result is empty and the source argument keeps its text.
    if (q.isNull() || src.isEmpty() || src[0] != q) {
        c.result(str(QString()));
        return;
    }
    QString out;
    qsizetype i = 1;
    for (; i < src.size(); ++i) {
        if (src[i] == q) {
            // A doubled quote stands for one quote character and does not end the text.
            if (i + 1 < src.size() && src[i + 1] == q) {
                out += q;
                ++i;
                continue;
            }
            ++i; // past the closing quote
            break;
        }
        out += src[i];
    }
    // Writes the unread rest back into the argument so that the script can go on from there. With
    // ' as the quote, 'it''s' x gives it's and leaves the x with its leading space. If the closing
    // quote is missing, the rest is empty.
    c.arg(0) = str(src.mid(i));
    c.result(str(out));
}
void fAnsiQuotedStr(const Call &c)
{
    QString s = c.toStr(0);
    QChar q = quoteChar(c, 1);
    if (q.isNull()) {
        c.result(str(s));
        return;
    }
    // Inner quotes are doubled before the outer ones are added; the other order would double those
    // too.
    s.replace(q, QString(2, q));
    c.result(str(q + s + q));
}
void fConcat(const Call &c)
{
    QString out;
    // Accepts any number of arguments; none gives an empty string.
    for (int i = 0; i < c.count(); ++i)
        out += c.toStr(i);
    c.result(str(out));
}
void fCopy(const Call &c)
{
    QString s = c.toStr(0);
    qint64 index = c.toInt(1), count = c.toInt(2);
    // A start below 1 is moved to 1 without shortening the count: Copy("hello", -2, 3) gives
    // "hel".
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size()) {
        c.result(str(QString()));
        return;
    }
    c.result(str(s.mid(index - 1, count)));
}
void fDelete(const Call &c)
{
    QString s = c.toStr(0);
    qint64 index = c.toInt(1), count = c.toInt(2);
    // Unlike fCopy, a start outside the string changes nothing. The count is cut to what is left:
    // Delete("hello", 4, 10) removes 5 - 4 + 1 = 2 characters and leaves "hel".
    if (index >= 1 && index <= s.size() && count > 0)
        s.remove(index - 1, std::min<qint64>(count, s.size() - index + 1));
    // The changed string goes back into the first argument; no result is set.
    c.arg(0) = str(s);
}
void fInsert(const Call &c)
{
    QString sub = c.toStr(0), s = c.toStr(1);
    qint64 index = c.toInt(2);
    // Positions outside the string are pulled to its ends: 0 inserts in front, and 9 in "abc"
    // appends.
    index = std::clamp<qint64>(index, 1, s.size() + 1);
    s.insert(index - 1, sub);
    c.arg(1) = str(s);
}
void fSetLength(const Call &c)
{
    Variant &v = c.arg(0);
    // A negative length counts as 0.
    int n = std::max(0, c.toInt(1));
    if (v.isArray()) {
        const VariantArray *a = v.array();
        // Arrays with more than one dimension are left as they are, without an error.
        if (a->bounds.size() == 1) {
            // A new array of the new length (its size is checked there) with the elements that still fit.
            Variant grown =
                Variant::createArray(a->elementType, {{a->bounds[0].low, a->bounds[0].low + n - 1}});
            auto &items = grown.array()->items;
            for (size_t i = 0; i < items.size() && i < a->items.size(); ++i)
                items[i] = a->items[i];
            // Assigned last because a points into the array held by v, and the copying above still
            // reads from it.
            v = grown;
        }
        return;
    }
    // Checked before the padding below is built, so the length is tested before memory is spent on
    // it.
    checkTextLength(n);
    QString s = v.toString();
    // Cuts a longer string and fills a shorter one with spaces: "ab" set to 4 gains two.
    if (s.size() > n)
        s.truncate(n);
    else
        s += QString(n - s.size(), QChar(' '));
    v = str(s);
}
void fStr(const Call &c)
{
    if (c.count() == 0) {
        c.result(str(QString()));
        return;
    }
    double x = c.toFloat(0);
    // -1 tells strNumber that width or decimals was not given. Negative decimals from the script
    // become 0, so they cannot be taken for a missing argument.
    int width = c.count() >= 2 ? c.toInt(1) : -1;
    int decimals = c.count() >= 3 ? std::max(0, c.toInt(2)) : -1;
    checkTextLength(width);
    checkTextLength(decimals);
    c.result(str(fmt::strNumber(x, width, decimals)));
}
void fIsDelimiter(const Call &c)
{
    QString delims = c.toStr(0), s = c.toStr(1);
    qint64 index = c.toInt(2);
    // The range test must come first, as it guards the s[index - 1] access.
    c.result(boolean(index >= 1 && index <= s.size() && delims.contains(s[index - 1])));
}
void fLastDelimiter(const Call &c)
{
    QString delims = c.toStr(0), s = c.toStr(1);
    // Searches from the end, so the first hit is the last delimiter: with delimiters "./" the text
    // "a/b.c" gives 4.
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (delims.contains(s[i])) {
            c.result(integer(i + 1));
            return;
        }
    c.result(integer(0));
}
void fLength(const Call &c)
{
    // Counts UTF-16 units, so a character outside the basic plane, such as most emoji, counts as
    // 2.
    c.result(integer(c.toStr(0).size()));
}
void fLowerCase(const Call &c)
{
    c.result(str(asciiLower(c.toStr(0))));
}
void fUpperCase(const Call &c)
{
    c.result(str(asciiUpper(c.toStr(0))));
}
void fQuotedStr(const Call &c)
{
    QString s = c.toStr(0);
    s.replace('\'', QStringLiteral("''"));
    c.result(str('\'' + s + '\''));
}
void fStringReplace(const Call &c)
{
    QString s = c.toStr(0), from = c.toStr(1), to = c.toStr(2);
    int flags = c.toInt(3);
    // QString::replace with an empty search text would insert the replacement between all the
    // characters, so the string is returned unchanged instead.
    if (from.isEmpty()) {
        c.result(str(s));
        return;
    }
    // Bit 1 replaces all occurrences and bit 2 ignores case. Replacing "a" by "x" in "aAa" gives
    // "xAa" with flags 0, "xAx" with 1 and "xxx" with 3.
    Qt::CaseSensitivity cs = (flags & 2) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags & 1) {
        s.replace(from, to, cs);
    } else {
        qsizetype at = s.indexOf(from, 0, cs);
        if (at >= 0)
            s.replace(at, from.size(), to);
    }
    c.result(str(s));
}
void fTrim(const Call &c)
{
    QString s = c.toStr(0);
    qsizetype b = 0, e = s.size();
    // The test b < e ends the scan on a string of nothing but blanks; the second loop then has
    // nothing to do and the result is empty.
    while (b < e && isTrimmed(s[b]))
        ++b;
    while (e > b && isTrimmed(s[e - 1]))
        --e;
    c.result(str(s.mid(b, e - b)));
}
void fTrimLeft(const Call &c)
{
    QString s = c.toStr(0);
    qsizetype b = 0;
    while (b < s.size() && isTrimmed(s[b]))
        ++b;
    c.result(str(s.mid(b)));
}
void fTrimRight(const Call &c)
{
    QString s = c.toStr(0);
    qsizetype e = s.size();
    while (e > 0 && isTrimmed(s[e - 1]))
        --e;
    c.result(str(s.left(e)));
}

// Parameter lists shared by the entries below, which copy them when stringEntries first runs. That
// first call must come after this file's static initialization, or the lists could still be empty.
const std::vector<PT> S{PT::String}, SS{PT::String, PT::String};

} // namespace

const std::vector<Entry> &stringEntries()
{
    // Names may share a function, as AnsiPos and Pos do. An argument count of -1 goes with Concat
    // and Str, which look at c.count() themselves. Delete, Insert and SetLength give their outcome
    // by changing an argument, so they name no result type here.
    static const std::vector<Entry> entries = {
        {"AdjustLineBreaks", fAdjustLineBreaks, 1, "Adjusts line break characters to reflect Windows format",
         Cat::String, Reg::Typed, S, PT::String},
        {"AnsiCompareStr", fAnsiCompareStr, 2,
         "Compares strings based on the current locale with case sensitivity", Cat::String, Reg::Typed, SS,
         PT::Integer},
        {"AnsiCompareText", fAnsiCompareText, 2,
         "Compares strings based on the current locale without case sensitivity", Cat::String, Reg::Typed, SS,
         PT::Integer},
        {"AnsiLowerCase", fAnsiLowerCase, 1,
         "Returns a string that is a copy of the given string converted to lower case", Cat::String,
         Reg::Typed, S, PT::String},
        {"AnsiPos", fPos, 2, "Locates the position of a substring", Cat::String, Reg::Typed, SS, PT::Integer},
        {"AnsiSameStr", fAnsiSameStr, 2, "Compares strings based on the current locale with case sensitivity",
         Cat::String, Reg::Typed, SS, PT::Boolean},
        {"AnsiSameText", fAnsiSameText, 2,
         "Compares strings based on the current locale without case sensitivity", Cat::String, Reg::Typed, SS,
         PT::Boolean},
        {"AnsiUpperCase", fAnsiUpperCase, 1, "Converts a string to upper case", Cat::String, Reg::Typed, S,
         PT::String},
        {"CompareStr", fCompareStr, 2, "Compares two strings case sensitively", Cat::String, Reg::Typed, SS,
         PT::Integer},
        {"CompareText", fCompareText, 2, "Compares two strings by ordinal value without case sensitivity",
         Cat::String, Reg::Typed, SS, PT::Integer},
        {"AnsiExtractQuotedStr", fAnsiExtractQuotedStr, 2, "Converts a quoted string into an unquoted string",
         Cat::String},
        {"AnsiQuotedStr", fAnsiQuotedStr, 2, "Returns the quoted version of a string", Cat::String},
        {"Concat", fConcat, -1, "Concatenates two or more strings into one", Cat::String},
        {"Copy", fCopy, 3, "Returns a substring of a string", Cat::String},
        {"Delete", fDelete, 3, "Removes a substring from a s string", Cat::String},
        {"Insert", fInsert, 3, "Inserts a substring into a string beginning at a specified point",
         Cat::String},
        {"SetLength", fSetLength, 2, "Sets the length of a string", Cat::String},
        {"Str", fStr, -1, "Formats a string and returns it to a variable", Cat::String},
        {"IsDelimiter",
         fIsDelimiter,
         3,
         "Indicates whether a specified character in a string matches one of a set of delimiters",
         Cat::String,
         Reg::Typed,
         {PT::String, PT::String, PT::Integer},
         PT::Boolean},
        {"LastDelimiter", fLastDelimiter, 2,
         "Returns the byte index of the last character that matches any character in a specified set of "
         "delimiters",
         Cat::String, Reg::Typed, SS, PT::Integer},
        {"Length", fLength, 1, "Returns the number of characters in a string or elements in an array",
         Cat::String, Reg::Typed, S, PT::Integer},
        {"LowerCase", fLowerCase, 1, "Converts an ASCII string to lowercase", Cat::String, Reg::Typed, S,
         PT::String},
        {"Pos", fPos, 2,
         "Returns the index value of the first character in a specified substring that occurs in a given "
         "string",
         Cat::String, Reg::Typed, SS, PT::Integer},
        {"QuotedStr", fQuotedStr, 1, "Returns the quoted version of a string", Cat::String, Reg::Typed, S,
         PT::String},
        {"StringReplace",
         fStringReplace,
         4,
         "Returns a string with occurrences of one substring replaced by another substring",
         Cat::String,
         Reg::Typed,
         {PT::String, PT::String, PT::String, PT::Integer},
         PT::String},
        {"Trim", fTrim, 1, "Trims leading and trailing spaces and control characters from a string",
         Cat::String, Reg::Typed, S, PT::String},
        {"TrimLeft", fTrimLeft, 1, "Trims leading spaces and control characters from a string", Cat::String,
         Reg::Typed, S, PT::String},
        {"TrimRight", fTrimRight, 1, "Trims trailing spaces and control characters from a string",
         Cat::String, Reg::Typed, S, PT::String},
        {"UpperCase", fUpperCase, 1, "Returns a copy of a string in uppercase", Cat::String, Reg::Typed, S,
         PT::String},
    };
    return entries;
}

} // namespace formula::fn
