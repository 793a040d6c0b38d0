/*
 * Reads script text at the level of characters: names, constants, string literals and searches
 * that leave quoted text out. The scanner class splits a script at keywords, ":=" and ";" and
 * hands over everything between two of them as plain text, without looking into expressions.
 * Initialize comes first, then NextToken is called until tid_EOF; each call continues behind the
 * token found last. The searches follow strings by flipping a flag at every double quote, so a
 * doubled quote inside a string flips it twice and changes nothing.
 */
#include "formula/parserscanner.h"

#include <cmath>

#include "formula/parsererrors.h"

namespace formula {

namespace {

struct Keyword
{
    const char *text;
    TSTToken token;
};

// The words at which NextToken stops. Word operators such as DIV or AND are not among them and
// remain part of the text between tokens.
const Keyword kKeywords[] = {
    {"BEGIN", TSTToken::tid_BEGIN},   {"BREAK", TSTToken::tid_BREAK}, {"DO", TSTToken::tid_DO},
    {"DOWNTO", TSTToken::tid_DOWNTO}, {"ELSE", TSTToken::tid_ELSE},   {"END", TSTToken::tid_END},
    {"FOR", TSTToken::tid_FOR},       {"IF", TSTToken::tid_IF},       {"REPEAT", TSTToken::tid_REPEAT},
    {"TO", TSTToken::tid_TO},         {"THEN", TSTToken::tid_THEN},   {"UNTIL", TSTToken::tid_UNTIL},
    {"WHILE", TSTToken::tid_WHILE},   {"TRY", TSTToken::tid_TRY},     {"FINALLY", TSTToken::tid_FINALLY},
    {"EXCEPT", TSTToken::tid_EXCEPT},
};

// Words refused as names, in any case of letters. The keywords above are repeated here beside the
// word operators and constants, so a new keyword has to be entered in both tables.
const char *const kReserved[] = {
    "DIV",   "MOD",  "XOR",        "OR",    "AND",    "NOT",   "SHL",   "SHR",     "PI",    "TRUE",
    "FALSE", "NULL", "UNASSIGNED", "BEGIN", "END",    "DO",    "BREAK", "DOWNTO",  "TO",    "IF",
    "THEN",  "FOR",  "ELSE",       "WHILE", "REPEAT", "UNTIL", "TRY",   "FINALLY", "EXCEPT"};

// Accepts ASCII digits alone, while QChar::isDigit would also take those of other scripts.
bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Tells whether the match stands by itself: "DO" at the start of "DOWNTO" fails because a W
// follows. The edges of the text count as word boundaries.
bool wholeWordAt(const QString &text, qsizetype pos, qsizetype len)
{
    if (pos > 0 && IsParserWordChar(text.at(pos - 1)))
        return false;
    if (pos + len < text.size() && IsParserWordChar(text.at(pos + len)))
        return false;
    return true;
}

// Language number: [sign] digits [. digits] [E [sign] digits], the point always ".".
bool parseLanguageNumber(const QString &t, double &value, bool &hasPoint)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    // Counts digits on both sides of the point, so "5." and ".5" pass and a lone "." does not.
    qsizetype digits = 0;
    while (i < n && isDigit(t[i])) {
        ++i;
        ++digits;
    }
    hasPoint = false;
    if (i < n && t[i] == QLatin1Char('.')) {
        hasPoint = true;
        ++i;
        while (i < n && isDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        qsizetype ed = 0;
        while (i < n && isDigit(t[i])) {
            ++i;
            ++ed;
        }
        // An exponent mark needs digits: "1E" and "1E+" are refused.
        if (ed == 0)
            return false;
    }
    // Anything left over, such as a unit or a second point, makes the whole text no number.
    if (i != n)
        return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// How a number is written decides its type: "5" becomes an integer and "5.0" a double. "1E3" has
// no point and becomes the integer 1000. The limit is exclusive, so 2147483647 itself is already a
// double.
Variant numberValue(double v, bool hasPoint)
{
    if (!hasPoint && v == std::trunc(v) && std::fabs(v) < 2147483647.0)
        return Variant(qint32(v));
    return Variant(v);
}

} // namespace

// Beyond ASCII, the whole block U+00C0 to U+00FF counts as letters, including the multiplication
// and division signs inside it.
bool IsParserLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || (u >= 0xC0 && u <= 0xFF);
}

bool IsParserWordChar(QChar c)
{
    return IsParserLetter(c) || isDigit(c);
}

// Judges the form alone; a reserved word such as BEGIN passes too, and IsReservedName has to be
// asked separately.
bool IsParserIdent(const QString &s)
{
    if (s.isEmpty() || !IsParserLetter(s.at(0)))
        return false;
    for (QChar c : s)
        if (!IsParserWordChar(c))
            return false;
    return true;
}

// An operator character anywhere makes the name reserved, so "a+b" is refused as well as "+".
bool IsReservedName(const QString &s)
{
    for (QChar c : s)
        switch (c.unicode()) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '^':
        case '~':
        case '>':
        case '<':
        case '=':
            return true;
        default:
            break;
        }
    for (const char *r : kReserved)
        if (s.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Cuts blanks but no tabs or other white space, unlike QString::trimmed.
QString TrimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

// Tries the named constants first, then a quoted date, a hexadecimal number and a decimal number.
// The value is written on success alone, so after false the caller still has the old one.
bool ReadConstant(const QString &text, Variant &value)
{
    const QString t = TrimBlanks(text);
    if (t.isEmpty())
        return false;
    if (t.compare(QLatin1String("PI"), Qt::CaseInsensitive) == 0) {
        value = Variant(3.1415926535897932385);
        return true;
    }
    if (t.compare(QLatin1String("-PI"), Qt::CaseInsensitive) == 0) {
        value = Variant(-3.1415926535897932385);
        return true;
    }
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
        value = Variant(true);
        return true;
    }
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        value = Variant(false);
        return true;
    }
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        value = Variant::null();
        return true;
    }
    if (t.compare(QLatin1String("UNASSIGNED"), Qt::CaseInsensitive) == 0) {
        value = Variant();
        return true;
    }
    const QChar first = t.at(0);
    if (first == QLatin1Char('\'')) {
        // Leaves at most ten characters between the quotes, enough for a date such as
        // '31/12/2024'.
        if (t.size() < 2 || t.size() > 12 || t.back() != QLatin1Char('\''))
            return false;
        QString inner = t.mid(1, t.size() - 2);
        // Scripts write dates with "/", but textToDate is given the separator of the current
        // settings.
        inner.replace(QLatin1Char('/'), formatSettings().dateSeparator);
        double days = 0;
        if (inner.contains(QLatin1Char('\'')) || !textToDate(inner, days))
            return false;
        value = Variant::fromDate(days);
        return true;
    }
    if (first == QLatin1Char('$')) {
        // One to eight digits after the "$", which is what 32 bits can hold.
        if (t.size() < 2 || t.size() >= 10)
            return false;
        quint32 v = 0;
        for (qsizetype i = 1; i < t.size(); ++i) {
            if (!isHex(t.at(i)))
                return false;
            v = v * 16 + quint32(QString(t.at(i)).toUInt(nullptr, 16));
        }
        // The bits are taken over as signed: $1F gives 31 and $FFFFFFFF gives -1.
        value = Variant(qint32(v));
        return true;
    }
    if (t.back() == QLatin1Char('E'))
        return false;
    double d = 0;
    bool hasPoint = false;
    if (!parseLanguageNumber(t, d, hasPoint))
        return false;
    value = numberValue(d, hasPoint);
    return true;
}

bool IsStringLiteral(const QString &text)
{
    QString s;
    return ReadStringLiteral(text, s);
}

// Succeeds when the whole text is one literal, and turns each doubled quote into a single one:
// "a""b" between its outer quotes yields a"b. On failure s is left empty.
bool ReadStringLiteral(const QString &text, QString &s)
{
    s.clear();
    const QString t = TrimBlanks(text);
    if (t.size() < 2 || t.front() != QLatin1Char('"') || t.back() != QLatin1Char('"'))
        return false;
    QString out;
    out.reserve(t.size() - 2);
    const qsizetype end = t.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('"')) {
            // A lone quote inside means the text is more than one literal, as in "a" + "b". The
            // closing quote at end may not serve as the second half of a pair.
            if (i + 1 >= end || t.at(i + 1) != QLatin1Char('"'))
                return false;
            ++i;
        }
        out += c;
    }
    s = out;
    return true;
}

bool BracketsBalanced(const QString &text)
{
    const QString t = TrimBlanks(text);
    int counter = 0;
    bool inString = false;
    // Goes from right to left, so a closing bracket lowers the counter and its opening one raises
    // it again. For "(a)" it runs -1, 0.
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('"'))
            inString = !inString;
        else if (!inString) {
            if (c == QLatin1Char('('))
                ++counter;
            else if (c == QLatin1Char(')'))
                --counter;
            // Above zero, an opening bracket has no closing one to its right: "a)(b" fails at once
            // although the counts match. A surplus closing bracket shows up as a negative counter
            // at the end.
            if (counter > 0)
                return false;
        }
    }
    return counter == 0;
}

// Counts the quotes before pos, so the opening quote itself lies outside and the closing one
// inside. In a"b", positions 2 and 3 are inside.
bool InsideStringLiteral(const QString &text, qsizetype pos)
{
    qsizetype quotes = 0;
    for (qsizetype i = 0; i < pos && i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('"'))
            ++quotes;
    return quotes % 2 == 1;
}

qsizetype FindOutsideStrings(const QString &text, const QString &sub, qsizetype from)
{
    bool inString = false;
    // Starts at 0 even when from is larger, because the quotes before from decide whether from
    // lies inside a string.
    for (qsizetype i = 0; i + sub.size() <= text.size(); ++i) {
        // Tested before the flag flips, so a search text that begins with a quote can match at the
        // opening of a string.
        if (i >= from && !inString && text.mid(i, sub.size()) == sub)
            return i;
        if (text.at(i) == QLatin1Char('"'))
            inString = !inString;
    }
    return -1;
}

// Like FindOutsideStrings, but ignores case and accepts whole words alone.
qsizetype FindWordOutsideStrings(const QString &text, const QString &word, qsizetype from)
{
    bool inString = false;
    const qsizetype len = word.size();
    for (qsizetype i = 0; i + len <= text.size(); ++i) {
        if (i >= from && !inString && QStringView(text).mid(i, len).compare(word, Qt::CaseInsensitive) == 0 &&
            wholeWordAt(text, i, len))
            return i;
        if (text.at(i) == QLatin1Char('"'))
            inString = !inString;
    }
    return -1;
}

// The limit applies to where a match starts: in "a+b+c" with limit 3, the "+" at 1 is returned and
// the one at 3 is not.
qsizetype FindLastOutsideStrings(const QString &text, const QString &sub, qsizetype limit)
{
    qsizetype found = -1;
    bool inString = false;
    for (qsizetype i = 0; i < limit && i + sub.size() <= text.size(); ++i) {
        if (!inString && QStringView(text).mid(i, sub.size()) == sub)
            found = i;
        if (text.at(i) == QLatin1Char('"'))
            inString = !inString;
    }
    return found;
}

// Keeps overwriting found until the limit, so the rightmost whole word before it wins; -1 means
// there was none.
qsizetype FindLastWordOutsideStrings(const QString &text, const QString &word, qsizetype limit)
{
    qsizetype found = -1;
    bool inString = false;
    const qsizetype len = word.size();
    for (qsizetype i = 0; i < limit && i + len <= text.size(); ++i) {
        if (!inString && QStringView(text).mid(i, len).compare(word, Qt::CaseInsensitive) == 0 &&
            wholeWordAt(text, i, len))
            found = i;
        if (text.at(i) == QLatin1Char('"'))
            inString = !inString;
    }
    return found;
}

qsizetype FindWordInCode(const QString &text, const QString &word)
{
    const qsizetype comment = text.indexOf(QLatin1String("//"));
    qsizetype from = 0;
    while (true) {
        const qsizetype p = FindWordOutsideStrings(text, word, from);
        if (p < 0)
            return -1;
        // The first match settles it: if that one lies behind the "//", any later one does too.
        if (comment >= 0 && comment < p)
            return -1;
        return p;
    }
}

// On entry row is the line to begin with, a negative one meaning the first. Both results count
// from 0, and col restarts from the beginning of each line. When nothing is found, row and col
// stay as they were.
bool FindWordInScript(const QStringList &lines, const QString &word, int &row, int &col)
{
    for (int r = qMax(row, 0); r < lines.size(); ++r) {
        const qsizetype p = FindWordInCode(lines.at(r), word);
        if (p >= 0) {
            row = r;
            col = int(p);
            return true;
        }
    }
    return false;
}

// Reads text by the current format settings, in contrast to ReadConstant with its fixed point. PI,
// NULL and quoted dates are not looked up here.
bool TextToVariant(const QString &text, Variant &value)
{
    const QString t = text.trimmed();
    double d = 0;
    if (textToDouble(t, d)) {
        // The separator plays the part of the point: with a comma set, "5,0" becomes a double and
        // "5" an integer.
        const bool hasSep = t.contains(formatSettings().decimalSeparator);
        value = numberValue(d, hasSep);
        return true;
    }
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
        value = Variant(true);
        return true;
    }
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        value = Variant(false);
        return true;
    }
    if (t.startsWith(QLatin1Char('$')) && t.size() >= 2 && t.size() <= 9) {
        Variant v;
        if (ReadConstant(t, v)) {
            value = v;
            return true;
        }
    }
    // On failure the value is overwritten with a byte 0, so a caller that wants to keep the old
    // one must save it.
    value = Variant::fromByte(0);
    return false;
}

// ---- TParserScanner ----

void TParserScanner::Initialize(const QStringList &script)
{
    // The scanner works on its own list because NextToken rewrites tabs in it; the caller's lines
    // stay as they are.
    m_lines = script;
    CurrRow = 0;
    CurrPos = 0;
    // Length 0 at position 0 makes the first NextToken begin at the very start of the script.
    TokenLen = 0;
    TokenID = TSTToken::tid_NoToken;
    m_stmt.clear();
    m_lastTokenText.clear();
    m_collected.clear();
    TextBetween.clear();
    m_currLine = m_lines.isEmpty() ? QString() : m_lines.first();
}

QString TParserScanner::TokenText() const
{
    return m_currLine.mid(CurrPos, TokenLen);
}

// Gives the statement since the last mark, joined with single blanks. The current token is not in
// m_stmt yet, hence the parameter: standing on THEN in "IF a THEN", the result is "IF a", or "IF a
// THEN" with the token.
QString TParserScanner::LastStatement(bool withToken) const
{
    QString s = TrimBlanks(m_stmt);
    if (withToken) {
        const QString tok = TokenText();
        if (!s.isEmpty())
            s += QLatin1Char(' ');
        s += tok;
    }
    return s;
}

void TParserScanner::MarkBeginOfStatement()
{
    m_stmt.clear();
    // Without this, the next NextToken would add the current token to the front of the new
    // statement.
    m_lastTokenText.clear();
}

void TParserScanner::MarkEndOfStatement()
{
    m_stmt.clear();
    m_lastTokenText.clear();
}

void TParserScanner::appendStatement(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!m_stmt.isEmpty())
        m_stmt += QLatin1Char(' ');
    m_stmt += text;
}

// Pieces from different lines or from both sides of a comment are joined by a blank, so that words
// at a line break do not run together.
void TParserScanner::addCollected(const QString &piece)
{
    if (!m_collected.isEmpty())
        m_collected += QLatin1Char(' ');
    m_collected += piece;
}

// For "x := 1;" the first call stops at ":=" with "x" in TextBetween, and the second at ";" with
// "1". LastStatement then gives "x := 1".
void TParserScanner::NextToken()
{
    appendStatement(m_lastTokenText);
    TextBetween.clear();
    m_collected.clear();
    // Further calls at the end are harmless: they stay at tid_EOF with an empty text between.
    if (TokenID == TSTToken::tid_EOF) {
        TokenLen = 0;
        return;
    }
    qsizetype pos = CurrPos + TokenLen;
    qsizetype start = pos;
    const int lineCount = int(m_lines.size());

    // Moves to the next line and resets pos and start, so text of the old line must be collected
    // before the call. Returns false behind the last line.
    auto nextLine = [&]() -> bool {
        ++CurrRow;
        pos = 0;
        start = 0;
        if (CurrRow >= lineCount) {
            m_currLine = QString();
            return false;
        }
        m_currLine = m_lines.at(CurrRow);
        return true;
    };

    TSTToken found = TSTToken::tid_InvalidToken;
    int foundLen = 0;
    if (CurrRow >= lineCount) {
        found = TSTToken::tid_EOF;
        pos = 0;
    }
    while (found == TSTToken::tid_InvalidToken) {
        if (pos >= m_currLine.size()) {
            addCollected(m_currLine.mid(start, pos - start));
            if (!nextLine()) {
                found = TSTToken::tid_EOF;
                break;
            }
            continue;
        }
        const QChar c = m_currLine.at(pos);
        if (c == QLatin1Char('\t')) {
            // The tab is replaced in place and the same position is read again. The length stays
            // the same, so columns remain valid; tabs inside strings are not touched.
            m_currLine[pos] = QLatin1Char(' ');
            m_lines[CurrRow] = m_currLine;
            continue;
        }
        // Skips the whole string, so keywords, ";" and comment marks in it have no effect. A
        // doubled quote ends the string and at once opens it again, which comes to the same
        // result.
        if (c == QLatin1Char('"')) {
            ++pos;
            while (true) {
                const qsizetype q = m_currLine.indexOf(QLatin1Char('"'), pos);
                if (q >= 0) {
                    pos = q + 1;
                    break;
                }
                addCollected(m_currLine.mid(start, m_currLine.size() - start));
                if (!nextLine())
                    throw ESyntaxError(
                        QStringLiteral("The string exceeds the end of the script. Expression: ") +
                        m_currLine);
                // the string continues; its line break becomes the joining blank
            }
            continue;
        }
        if (c == QLatin1Char('/') && pos + 1 < m_currLine.size() &&
            m_currLine.at(pos + 1) == QLatin1Char('/')) {
            // Text before the comment is kept, and the rest of the line is dropped.
            addCollected(m_currLine.mid(start, pos - start));
            if (!nextLine()) {
                found = TSTToken::tid_EOF;
                break;
            }
            continue;
        }
        if (c == QLatin1Char('{')) {
            // The comment is cut out and leaves a blank: "a{x}b" is collected as "a b". It may run
            // over several lines and ends at the first closing brace, so comments do not nest.
            addCollected(m_currLine.mid(start, pos - start));
            ++pos;
            bool closed = false;
            while (true) {
                const qsizetype q = m_currLine.indexOf(QLatin1Char('}'), pos);
                if (q >= 0) {
                    pos = q + 1;
                    start = pos;
                    closed = true;
                    break;
                }
                if (!nextLine())
                    break;
            }
            // An unclosed comment ends the script without an error; the text before it is still
            // handed over in TextBetween.
            if (!closed) {
                found = TSTToken::tid_EOF;
                break;
            }
            continue;
        }
        if (c == QLatin1Char(':') && pos + 1 < m_currLine.size() &&
            m_currLine.at(pos + 1) == QLatin1Char('=')) {
            found = TSTToken::tid_EQ;
            foundLen = 2;
            break;
        }
        if (c == QLatin1Char(';')) {
            found = TSTToken::tid_SEMICOL;
            foundLen = 1;
            break;
        }
        if (IsParserLetter(c)) {
            qsizetype e = pos + 1;
            // The word is read to its end before it is compared, so DOWNTO is not taken for DO.
            // Any other word is skipped as a whole.
            while (e < m_currLine.size() && IsParserWordChar(m_currLine.at(e)))
                ++e;
            const QStringView word = QStringView(m_currLine).mid(pos, e - pos);
            for (const Keyword &k : kKeywords) {
                if (word.compare(QLatin1String(k.text), Qt::CaseInsensitive) == 0) {
                    found = k.token;
                    foundLen = int(e - pos);
                    break;
                }
            }
            if (found != TSTToken::tid_InvalidToken)
                break;
            pos = e;
            continue;
        }
        ++pos;
    }
    if (found == TSTToken::tid_EOF) {
        CurrPos = 0;
        TokenLen = 0;
        if (CurrRow < lineCount)
            CurrRow = lineCount;
    } else {
        // From start to pos is the last piece before the token. pos stays on the token's first
        // character, and the next call adds TokenLen to get past it.
        addCollected(m_currLine.mid(start, pos - start));
        CurrPos = int(pos);
        TokenLen = foundLen;
    }
    TokenID = found;
    TextBetween = TrimBlanks(m_collected);
    // Remembered now and appended by the next call, so that the statement text keeps the order of
    // the script.
    m_lastTokenText = TokenText();
    appendStatement(TextBetween);
}

} // namespace formula
