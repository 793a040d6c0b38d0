/*
 * Converts between RTF text and a QTextDocument in both directions. Writing walks the document's
 * blocks and fragments, builds the body first while collecting the fonts and colours it meets, and
 * then puts the header tables in front of it. Reading runs in two stages: Reader turns the text
 * into a plain list of paragraphs and runs, and only when that succeeded is the target document
 * cleared and filled. Both directions share the code page helper, the picture type check and the
 * twips convention, and the reader understands the control words the writer emits, so a change to
 * one side usually needs its counterpart on the other.
 */
#include "platform/richtext/rtf.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTextOption>
#include <QUrl>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace richtext {

namespace {

QTextCodec *cp1252()
{
    static QTextCodec *codec = QTextCodec::codecForName("windows-1252");
    return codec;
}

QString escapeText(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += QLatin1Char('\\');
            out += ch;
        } else if (c == '\t') {
            // The trailing space ends the control word and is swallowed by the reader. Without it,
            // "\tab" followed by the text "le" would be read as the unknown word "table".
            out += QStringLiteral("\\tab ");
        } else if (c == QChar::LineSeparator || c == '\n') {
            out += QStringLiteral("\\line ");
        } else if (c < 0x80) {
            out += ch;
        } else {
            const QByteArray enc = cp1252() ? cp1252()->fromUnicode(QString(ch)) : QByteArray();
            // The codec answers "?" for a character it cannot encode. A real question mark was
            // already handled by the ASCII branch, so "?" can only mean failure here.
            if (enc.size() == 1 && enc != "?") {
                // Two hex digits, padded with a zero: U+00E9 is byte E9 in the code page and
                // becomes \'e9.
                out += QStringLiteral("\\'%1").arg(uchar(enc.at(0)), 2, 16, QLatin1Char('0'));
            } else {
                out += QStringLiteral("\\u%1?").arg(qint16(c));
            }
        }
    }
    return out;
}

// A stretch of text with one format, or a single picture. The defaults are what the reader assumes
// before any control word has set something.
struct Run
{
    QString text;
    QString font;
    // 20 half-points are 10 points, the same size documentToRtf falls back to when neither the
    // fragment nor the document has one.
    int halfPoints = 20;
    QColor color;
    QColor background;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vertical = 0; // 1 superscript, -1 subscript
    bool hidden = false;
    bool protect = false;
    QString link;       // the address of a hyperlink field's result
    QByteArray picture; // a PNG or JPEG picture instead of text
    double pictureWidth = 0, pictureHeight = 0; // points

    // Decides whether addText may append to the previous run. A run with a picture matches
    // nothing, itself included, so text after a picture starts a new run instead of being lost in
    // the picture's placeholder.
    bool sameFormat(const Run &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && color == o.color && background == o.background &&
               bold == o.bold && italic == o.italic && underline == o.underline && strike == o.strike && vertical == o.vertical &&
               hidden == o.hidden && protect == o.protect && link == o.link && picture.isEmpty() && o.picture.isEmpty();
    }
};

// A bar is a vertical line at the position rather than a stop; rtfToDocument gives it left type
// and no leader, and records it in a separate property.
struct TabStop
{
    double position = 0; // points
    QTextOption::TabType type = QTextOption::LeftTab;
    // 0 for none, otherwise the index into kLeaders.
    int leader = 0;
    bool bar = false;
};

enum class ListKind { None, Bullet, Decimal };

// Lengths are already in points here; the reader divides the twips of the file by 20. The list
// kind is kept per paragraph, and rtfToDocument later joins neighbouring paragraphs of one kind
// into a list.
struct Paragraph
{
    Qt::Alignment alignment = Qt::AlignLeft;
    ListKind list = ListKind::None;
    double first = 0, left = 0, right = 0;     // indents, points
    double before = 0, after = 0, atLeast = 0; // spacing, points
    QList<TabStop> tabs;
    QList<Run> runs;
};

// Twips of a length in points.
int twips(double points)
{
    // One point is 20 twips, so 1.5 points become 30. Rounding means that lengths finer than a
    // twentieth of a point do not survive writing and reading.
    return qRound(points * 20);
}

// The position in this table is the leader number stored in TabLeadersProperty. The numbers 1 to 5
// assigned in Reader::control must stay in the same order, or leaders change their look on a round
// trip.
const char *const kLeaders[] = {"", "\\tldot", "\\tlhyph", "\\tlul", "\\tlth", "\\tleq"};

// What a picture's bytes are: "png", "jpeg" or empty.
QByteArray pictureKind(const QByteArray &bytes)
{
    // Only the leading signature bytes are compared; whether the rest is a readable picture is
    // left to the image reader.
    if (bytes.startsWith("\x89PNG"))
        return "png";
    if (bytes.startsWith("\xFF\xD8"))
        return "jpeg";
    return {};
}

// Limits for remark texts that come from other schools' files.
constexpr int kMaxDepth = 300;
// Checked against the hex text, which has two digits per byte, so the limit there is 33554432
// digits.
constexpr qsizetype kMaxPictureBytes = 16 * 1024 * 1024;
// Pixels per side, compared with the size in the picture's header before a picture run is made.
constexpr int kMaxPictureSide = 8000;

} // namespace

// Builds the body before the header, because the font and colour tables are complete only after
// the last fragment has asked for its index.
QString documentToRtf(const QTextDocument *document)
{
    QStringList fonts;
    QList<QColor> colors;
    // Returns the name's place in the font table, adding it on first use. An index never changes
    // once given out, as names are only appended.
    auto fontIndex = [&](const QString &name) {
        int i = int(fonts.indexOf(name));
        if (i < 0) {
            fonts << name;
            i = int(fonts.size()) - 1;
        }
        return i;
    };
    // Colour indices start at 1 because the table is written with an empty first entry for the
    // automatic colour. The first real colour is therefore \cf1, and an invalid colour gives 0.
    auto colorIndex = [&](const QColor &c) {
        if (!c.isValid())
            return 0;
        int i = int(colors.indexOf(c));
        if (i < 0) {
            colors << c;
            i = int(colors.size()) - 1;
        }
        return i + 1; // 0 is the automatic colour
    };
    const QString defaultFont = document->defaultFont().family().isEmpty() ? QStringLiteral("Arial")
                                                                           : document->defaultFont().family();
    // Registered first so that it gets index 0, which \deff0 in the header and the \f0 of the list
    // markers refer to.
    fontIndex(defaultFont);

    QString body;
    bool gestrichen = false; // the last run written was struck out
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Resets the paragraph format, since RTF carries it over from the paragraph before; below,
        // only values that differ from the reset state need writing.
        body += QStringLiteral("\\pard");
        const QTextList *list = block.textList();
        // A list item is written twice over: \pntext holds the marker as plain text for readers
        // without list support, and \pn holds the definition. Our reader drops the first and takes
        // the list kind from the second. Styles other than decimal are written as bullets.
        if (list) {
            const bool decimal = list->format().style() == QTextListFormat::ListDecimal;
            if (decimal)
                body += QStringLiteral(
                            "{\\pntext\\f0 %1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec"
                            "{\\pntxta.}}\\fi-360\\li720")
                            .arg(list->itemNumber(block) + 1);
            else
                body += QStringLiteral(
                    "{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}"
                    "\\fi-360\\li720");
        }
        const QTextBlockFormat bf = block.blockFormat();
        // List items already got the fixed indents -360 and 720 twips (-18 and 36 points) above,
        // so the block's own first-line and left indents are written only outside lists.
        if (!list) {
            if (bf.textIndent() != 0)
                body += QStringLiteral("\\fi%1").arg(twips(bf.textIndent()));
            if (bf.leftMargin() != 0)
                body += QStringLiteral("\\li%1").arg(twips(bf.leftMargin()));
        }
        if (bf.rightMargin() != 0)
            body += QStringLiteral("\\ri%1").arg(twips(bf.rightMargin()));
        if (bf.topMargin() != 0)
            body += QStringLiteral("\\sb%1").arg(twips(bf.topMargin()));
        if (bf.bottomMargin() != 0)
            body += QStringLiteral("\\sa%1").arg(twips(bf.bottomMargin()));
        if (bf.lineHeightType() == QTextBlockFormat::MinimumHeight && bf.lineHeight() > 0)
            body += QStringLiteral("\\sl%1\\slmult0").arg(twips(bf.lineHeight()));
        // QTextOption::Tab has no place for leaders or bars, so they travel in two lists parallel
        // to the tab positions. A list that is missing or too short yields 0 and false through
        // value().
        const QVariantList leaders = bf.property(TabLeadersProperty).toList();
        const QVariantList bars = bf.property(TabBarsProperty).toList();
        const QList<QTextOption::Tab> tabs = bf.tabPositions();
        for (int t = 0; t < tabs.size(); ++t) {
            const QTextOption::Tab &tab = tabs.at(t);
            if (bars.value(t).toBool()) {
                body += QStringLiteral("\\tb%1").arg(twips(tab.position));
                continue;
            }
            if (tab.type == QTextOption::RightTab)
                body += QStringLiteral("\\tqr");
            else if (tab.type == QTextOption::CenterTab)
                body += QStringLiteral("\\tqc");
            else if (tab.type == QTextOption::DelimiterTab)
                body += QStringLiteral("\\tqdec");
            const int leader = leaders.value(t).toInt();
            if (leader > 0 && leader < 6)
                body += QLatin1String(kLeaders[leader]);
            // The position comes last because \tx (like \tb) completes the stop: alignment and
            // leader words before it apply to this one and are then forgotten.
            body += QStringLiteral("\\tx%1").arg(twips(tab.position));
        }
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            body += QStringLiteral("\\qc");
        else if (a & Qt::AlignRight)
            body += QStringLiteral("\\qr");
        else if (a & Qt::AlignJustify)
            body += QStringLiteral("\\qj");
        else
            body += QStringLiteral("\\ql");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                const QVariant res = document->resource(QTextDocument::ImageResource, QUrl(img.name()));
                // rtfToDocument stores pictures as their original bytes, so those are written back
                // without being encoded again. A resource holding a QImage gives no usable bytes
                // here and is saved as PNG instead; a resource that is neither is left out.
                QByteArray bytes = res.toByteArray();
                QByteArray kind = pictureKind(bytes);
                if (kind.isEmpty()) {
                    const QImage image = res.value<QImage>();
                    if (image.isNull())
                        continue;
                    bytes.clear();
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    image.save(&buffer, "PNG");
                    kind = "png";
                }
                QImage size;
                size.loadFromData(bytes);
                // The display size is taken as points and goes into the goal fields as twips,
                // while \picw and \pich get the pixel size. Without a display size the pixel count
                // serves as points: 120 pixels give a goal of 2400 twips.
                const double w = img.width() > 0 ? img.width() : size.width();
                const double h = img.height() > 0 ? img.height() : size.height();
                // The line break at the end is needed: it separates the number of \pichgoal from
                // the hex data, whose first digits would otherwise be read as part of that number.
                body += QStringLiteral("{\\pict\\%1blip\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5\n")
                            .arg(QLatin1String(kind))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(twips(w))
                            .arg(twips(h));
                const QByteArray hex = bytes.toHex();
                // Broken into lines of 128 digits, 64 bytes each; the reader skips line breaks, so
                // the data is unaffected.
                for (qsizetype i = 0; i < hex.size(); i += 128)
                    body += QString::fromLatin1(hex.mid(i, 128)) + QLatin1Char('\n');
                body += QLatin1Char('}');
                continue;
            }
            // a link: a hyperlink field, its address percent-encoded so no quote or brace ends it
            const QUrl link = f.isAnchor() ? QUrl(f.anchorHref()) : QUrl();
            // Anchors without an address, such as bare named targets, are written as ordinary
            // text.
            const bool field = link.isValid() && !link.isEmpty();
            if (field)
                body += QStringLiteral("{\\field{\\*\\fldinst{HYPERLINK \"%1\"}}{\\fldrslt{")
                            .arg(QString::fromLatin1(link.toEncoded()).replace(QLatin1Char('\\'), QLatin1String("%5C")));
            // Only the first family of the fragment is kept, as a run refers to a single font
            // table entry.
            const QString family = f.fontFamilies().toStringList().value(0, defaultFont);
            double points = f.fontPointSize() > 0 ? f.fontPointSize() : document->defaultFont().pointSizeF();
            if (points <= 0)
                points = 10;
            // Font, size and colours are written out for each run even when unchanged, because RTF
            // character formatting stays in force until something replaces it. Half-points allow
            // steps of 0.5: 10.5 points become \fs21.
            body += QStringLiteral("\\f%1\\fs%2\\cf%3")
                        .arg(fontIndex(family))
                        .arg(qRound(points * 2))
                        .arg(colorIndex(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                                    : QColor()));
            body += f.fontWeight() >= QFont::Bold ? QStringLiteral("\\b") : QStringLiteral("\\b0");
            body += f.fontItalic() ? QStringLiteral("\\i") : QStringLiteral("\\i0");
            body += f.fontUnderline() ? QStringLiteral("\\ul") : QStringLiteral("\\ulnone");
            // strike-out only once a run had it, so that texts without it read as before
            if (f.fontStrikeOut() || gestrichen) {
                body += f.fontStrikeOut() ? QStringLiteral("\\strike") : QStringLiteral("\\strike0");
                gestrichen = f.fontStrikeOut();
            }
            body += f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? QStringLiteral("\\super")
                    : f.verticalAlignment() == QTextCharFormat::AlignSubScript ? QStringLiteral("\\sub")
                                                                               : QStringLiteral("\\nosupersub");
            body += QStringLiteral("\\highlight%1")
                        .arg(colorIndex(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color()
                                                                                    : QColor()));
            body += f.boolProperty(HiddenProperty) ? QStringLiteral("\\v") : QStringLiteral("\\v0");
            body += f.boolProperty(ProtectedProperty) ? QStringLiteral("\\protect") : QStringLiteral("\\protect0");
            // The space ends the last control word and is consumed by the reader, so text that
            // begins with a digit, a letter or a space of its own comes back unchanged.
            body += QLatin1Char(' ') + escapeText(frag.text());
            if (field)
                body += QStringLiteral("}}}");
        }
        // Separates the blocks; the last one gets its \par from the closing lines below. Each
        // block thus has exactly one, and the reader finds the same number of paragraphs.
        if (block.next().isValid())
            body += QStringLiteral("\\par\n");
    }

    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i)
        rtf += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(escapeText(fonts.at(i)));
    // The lone semicolon is the empty entry 0, the automatic colour that colorIndex reserves.
    rtf += QStringLiteral("}\n{\\colortbl ;");
    for (const QColor &c : colors)
        rtf += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
    rtf += QStringLiteral("}\n\\viewkind4\\uc1");
    rtf += body;
    rtf += QStringLiteral("\\par\n}\n");
    return rtf;
}

bool looksLikeRtf(const QString &text)
{
    // Leading white space is ignored for this test, and the version digit after "rtf" is not
    // looked at.
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

namespace {

// What a brace group saves and restores: an opening brace copies the top state, a closing one
// drops the copy. Character format and destination live here, while paragraph format belongs to
// Reader::current and therefore outlasts the group that set it.
struct State
{
    Run run;
    int uc = 1;
    bool skip = false; // inside a destination we do not show
    enum Dest { Normal, FontTable, ColorTable, ListText, ListDef, Picture, FieldInstruction } dest = Normal;
};

// Single-pass RTF parser. parse() splits the text into braces, control words and characters;
// control() changes state, addText() sends characters to the current destination, and endGroup()
// evaluates what a group has collected. Call parse() once, then look at failed before using
// paragraphs.
class Reader
{
public:
    // Keeps a reference, not a copy: the string must outlive the reader, so a temporary must not
    // be passed.
    explicit Reader(const QString &text) : s(text) {}

    QList<Paragraph> paragraphs;

    void parse()
    {
        // The bottom state is never popped, so st() has an element to return even when the text
        // has more closing than opening braces.
        stack.push_back(State());
        current = Paragraph();
        int pendingSkip = 0;
        while (pos < s.size()) {
            const QChar c = s.at(pos);
            if (c == QLatin1Char('{')) {
                ++pos;
                // The bottom state counts too: with 300 groups open the stack holds 301 entries,
                // and the next opening brace makes the whole text fail.
                if (int(stack.size()) > kMaxDepth) {
                    failed = true;
                    return;
                }
                stack.push_back(stack.back());
                // Applies to the copy only, so the picture goes on collecting digits after the
                // inner group ends. If the copy stayed a picture, its closing brace would finish
                // the picture too early.
                if (stack.back().dest == State::Picture)
                    stack.back().dest = State::ListDef; // nothing inside a picture is shown
                groupStart = true;
                continue;
            }
            if (c == QLatin1Char('}')) {
                ++pos;
                // Must run before the pop, because it evaluates the destination of the group that
                // is ending and compares it with its parent.
                endGroup();
                // Catches a failure raised earlier, by an oversized picture or by \bin, at the
                // first closing brace after it. If no brace follows, the loop runs to the end and
                // the caller still sees the flag.
                if (failed)
                    return;
                if (stack.size() > 1)
                    stack.pop_back();
                groupStart = false;
                continue;
            }
            if (c == QLatin1Char('\\')) {
                readControl(pendingSkip);
                groupStart = false;
                continue;
            }
            ++pos;
            groupStart = false;
            // Line breaks in the source are layout, not text, and are dropped before the fallback
            // count so they do not use it up.
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                continue;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            addText(QString(c));
        }
        // Picks up text after the last \par. When the text ended with \par there are no runs left
        // and no empty paragraph is added.
        finishParagraph(false);
    }

    QStringList fonts;
    QList<QColor> colors;
    bool failed = false;

private:
    State &st() { return stack.back(); }

    // Receives text mostly one character at a time and routes it by destination. In normal text it
    // extends the previous run if the format is equal, which keeps the number of runs small.
    void addText(const QString &t)
    {
        State &state = st();
        if (state.skip)
            return;
        switch (state.dest) {
        case State::FontTable:
            fontName += t;
            return;
        case State::ColorTable:
            // A semicolon closes a colour entry. One without any component, like the first in
            // "{\colortbl ;", gives an invalid QColor, which stands for automatic and keeps the
            // indices aligned with \cf.
            if (t == QLatin1String(";")) {
                colors << (colorSet ? QColor(red, green, blue) : QColor());
                red = green = blue = 0;
                colorSet = false;
            }
            return;
        case State::Picture:
            for (const QChar ch : t) {
                if (ch.isLetterOrNumber())
                    pictureHex += char(ch.toLatin1());
            }
            if (pictureHex.size() > 2 * kMaxPictureBytes)
                failed = true;
            return;
        case State::FieldInstruction:
            // Bounds the memory for a field. An address cut off here lacks its closing quote, so
            // hyperlinkOf finds none and the text is kept without a link.
            if (fieldInstruction.size() < 4096)
                fieldInstruction += t;
            return;
        case State::ListText:
        case State::ListDef:
            return;
        case State::Normal:
            break;
        }
        Run r = state.run;
        if (!current.runs.isEmpty()) {
            Run &last = current.runs.last();
            if (last.sameFormat(r)) {
                last.text += t;
                return;
            }
        }
        r.text = t;
        current.runs << r;
    }

    void endGroup()
    {
        State &state = st();
        if (state.dest == State::Picture && !state.skip) {
            pictureDone();
            state.dest = State::ListDef;
        }
        // The instruction often sits in nested groups, as in {\*\fldinst{HYPERLINK "..."}}. Only
        // the outermost of them evaluates it, recognised by a parent with another destination; by
        // then all parts are collected.
        if (state.dest == State::FieldInstruction && !state.skip && stack.size() > 1 &&
            stack.at(stack.size() - 2).dest != State::FieldInstruction)
            fieldLink = hyperlinkOf(fieldInstruction);
        // The name is taken at the closing brace of its entry. The brace that closes the table
        // itself finds fontName already empty and does nothing.
        if (state.dest == State::FontTable && !fontName.isEmpty()) {
            QString name = fontName.trimmed();
            if (name.endsWith(QLatin1Char(';')))
                name.chop(1);
            while (fonts.size() <= fontNumber)
                fonts << QString();
            fonts[fontNumber] = name;
            fontName.clear();
        }
    }

    // HYPERLINK "address" [switches]: the address; local bookmarks (\\l) are no link.
    static QString hyperlinkOf(const QString &instruction)
    {
        const QString t = instruction.trimmed();
        if (!t.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            return {};
        const qsizetype a = t.indexOf(QLatin1Char('"'));
        const qsizetype b = a < 0 ? -1 : t.indexOf(QLatin1Char('"'), a + 1);
        // The keyword has nine letters, so this looks at what stands between it and the quote.
        // HYPERLINK \l "top" has a switch there and gives no address, while switches after the
        // address do not matter.
        if (b < 0 || t.mid(9, a - 9).trimmed().startsWith(QLatin1Char('\\')))
            return {};
        return t.mid(a + 1, b - a - 1).trimmed();
    }

    // A finished picture: PNG and JPEG become a picture run; other kinds (metafiles) are skipped.
    void pictureDone()
    {
        const QByteArray bytes = QByteArray::fromHex(pictureHex);
        pictureHex.clear();
        // The declared type and the actual bytes must agree. The test for an empty format is
        // needed as well, since for a metafile both sides are empty and would compare equal.
        if (pictureKind(bytes) != pictureFormat || pictureFormat.isEmpty())
            return;
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        // Reads the dimensions without decoding the pixels, so an oversized picture is turned away
        // before memory is spent on it.
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
            return;
        Run r = st().run;
        r.text = QString(QChar::ObjectReplacementCharacter);
        r.picture = bytes;
        // The goal size is in twips: 2400 gives 120 points. Without one, the pixel size is taken
        // as points.
        r.pictureWidth = pictureGoalW > 0 ? pictureGoalW / 20.0 : size.width();
        r.pictureHeight = pictureGoalH > 0 ? pictureGoalH / 20.0 : size.height();
        current.runs << r;
    }

    // Ends the current paragraph and starts the next with the same format, list kind and tabs, as
    // RTF keeps these until \pard. With always set, an empty paragraph counts too, so blank lines
    // survive.
    void finishParagraph(bool always)
    {
        if (always || !current.runs.isEmpty())
            paragraphs << current;
        Paragraph next = current;
        next.runs.clear();
        current = next;
    }

    // Reads one control symbol or control word after a backslash. On return, pos stands behind it,
    // including its number and the one space that may delimit it.
    void readControl(int &pendingSkip)
    {
        ++pos; // backslash
        if (pos >= s.size())
            return;
        const QChar c = s.at(pos);
        if (!c.isLetter()) {
            ++pos;
            if (c == QLatin1Char('\'')) {
                const QByteArray hex = s.mid(pos, 2).toLatin1();
                // May move pos past the end in a text that breaks off here; the loop in parse()
                // tests with "less than" and simply stops.
                pos += 2;
                if (pendingSkip > 0) {
                    --pendingSkip;
                    return;
                }
                const char byte = char(hex.toInt(nullptr, 16));
                addText(cp1252() ? cp1252()->toUnicode(QByteArray(1, byte)) : QString(QChar(uchar(byte))));
            } else if (c == QLatin1Char('*')) {
                // An optional destination we do not know: skip the group.
                st().skip = true;
            } else if (c == QLatin1Char('~')) {
                addText(QString(QChar(0xA0)));
            } else if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
                addText(QString(c));
            } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                finishParagraph(true);
            }
            return;
        }
        const int start = pos;
        while (pos < s.size() && s.at(pos).isLetter())
            ++pos;
        const QString word = s.mid(start, pos - start);
        bool hasParam = false;
        int param = 0;
        const int numStart = pos;
        if (pos < s.size() && (s.at(pos) == QLatin1Char('-') || s.at(pos).isDigit())) {
            ++pos;
            while (pos < s.size() && s.at(pos).isDigit())
                ++pos;
            // A number that does not fit an int reads as 0 but still counts as given, so a switch
            // such as \b is turned off by it.
            param = s.mid(numStart, pos - numStart).toInt();
            hasParam = true;
        }
        // Exactly one space belongs to the control word; a second one is text.
        if (pos < s.size() && s.at(pos) == QLatin1Char(' '))
            ++pos;
        control(word, hasParam, param, pendingSkip);
    }

    // Applies one control word to the group state, the paragraph or the pending tab stop. Words
    // not listed are ignored, and their text is shown unless the group was marked with \*.
    void control(const QString &w, bool hasParam, int param, int &pendingSkip)
    {
        State &state = st();
        // A switch without a number or with a nonzero one turns on, with 0 off: \b and \b1 start
        // bold, \b0 ends it.
        const bool on = !hasParam || param != 0;
        if (w == QLatin1String("fonttbl")) {
            state.dest = State::FontTable;
        } else if (w == QLatin1String("colortbl")) {
            state.dest = State::ColorTable;
        } else if (w == QLatin1String("pict")) {
            // In a skipped group the destination stays as it is, so the picture words below have
            // no effect and the digits are dropped by addText. This keeps the second copy of a
            // picture in \nonshppict from appearing.
            if (!state.skip) {
                state.dest = State::Picture;
                pictureHex.clear();
                pictureFormat.clear();
                pictureGoalW = pictureGoalH = 0;
            }
        } else if (w == QLatin1String("field")) {
            fieldLink.clear();
        } else if (w == QLatin1String("fldinst")) {
            state.dest = State::FieldInstruction; // read although marked optional
            state.skip = false;
            fieldInstruction.clear();
        } else if (w == QLatin1String("fldrslt")) {
            // Stored in the group's run format, so the link ends by itself when the result group
            // closes.
            state.run.link = fieldLink;
        } else if (w == QLatin1String("pngblip") && state.dest == State::Picture) {
            pictureFormat = "png";
        } else if (w == QLatin1String("jpegblip") && state.dest == State::Picture) {
            pictureFormat = "jpeg";
        } else if (w == QLatin1String("picwgoal") && state.dest == State::Picture) {
            pictureGoalW = param;
        } else if (w == QLatin1String("pichgoal") && state.dest == State::Picture) {
            pictureGoalH = param;
        } else if (w == QLatin1String("shppict")) {
            state.skip = false; // the picture of a shape: Word's PNG or JPEG copy
        } else if (w == QLatin1String("nonshppict")) {
            state.skip = true;
        } else if (w == QLatin1String("bin")) {
            // binary picture data cannot be told from text safely: the text is refused
            failed = true;
        } else if (w == QLatin1String("stylesheet") || w == QLatin1String("info") ||
                   w == QLatin1String("header") ||
                   w == QLatin1String("footer") || w == QLatin1String("listtable") ||
                   w == QLatin1String("listoverridetable") || w == QLatin1String("object")) {
            state.skip = true;
        } else if (w == QLatin1String("pntext") || w == QLatin1String("listtext")) {
            state.dest = State::ListText;
        } else if (w == QLatin1String("pn")) {
            state.dest = State::ListDef;
            // \pn comes marked with \*, which has just set skip; lifting it makes no text visible,
            // because addText drops text of this destination anyway.
            state.skip = false;
        } else if (w == QLatin1String("pnlvlblt")) {
            current.list = ListKind::Bullet;
        } else if (w == QLatin1String("pndec") || w == QLatin1String("pnlvlbody")) {
            // \pnlvlbody alone means a numbered paragraph but does not override a bullet already
            // set; \pndec decides in either case.
            if (current.list != ListKind::Bullet || w == QLatin1String("pndec"))
                current.list = ListKind::Decimal;
        } else if (w == QLatin1String("red") && state.dest == State::ColorTable) {
            red = param;
            colorSet = true;
        } else if (w == QLatin1String("green") && state.dest == State::ColorTable) {
            green = param;
            colorSet = true;
        } else if (w == QLatin1String("blue") && state.dest == State::ColorTable) {
            blue = param;
            colorSet = true;
        } else if (w == QLatin1String("f")) {
            if (state.dest == State::FontTable) {
                fontNumber = param;
                fontName.clear();
            } else {
                // Resolved at once, so the font table must come before the text that uses it. An
                // unknown number gives an empty name, and rtfToDocument then sets no family.
                state.run.font = fonts.value(param);
            }
        } else if (w == QLatin1String("fs")) {
            state.run.halfPoints = hasParam ? param : 24;
        } else if (w == QLatin1String("cf")) {
            // Index 0 is the automatic colour. An index beyond the table also gives an invalid
            // colour, which rtfToDocument leaves unset.
            state.run.color = param > 0 ? colors.value(param) : QColor();
        } else if (w == QLatin1String("b")) {
            state.run.bold = on;
        } else if (w == QLatin1String("i")) {
            state.run.italic = on;
        } else if (w == QLatin1String("ul")) {
            state.run.underline = on;
        } else if (w == QLatin1String("ulnone")) {
            state.run.underline = false;
        } else if (w == QLatin1String("strike")) {
            state.run.strike = on;
        } else if (w == QLatin1String("super")) {
            state.run.vertical = on ? 1 : 0;
        } else if (w == QLatin1String("sub")) {
            state.run.vertical = on ? -1 : 0;
        } else if (w == QLatin1String("nosupersub")) {
            state.run.vertical = 0;
        } else if (w == QLatin1String("highlight") || w == QLatin1String("cb") || w == QLatin1String("chcbpat")) {
            state.run.background = param > 0 ? colors.value(param) : QColor();
        } else if (w == QLatin1String("v")) {
            state.run.hidden = on;
        } else if (w == QLatin1String("protect")) {
            state.run.protect = on;
        } else if (w == QLatin1String("fi")) {
            current.first = param / 20.0;
        } else if (w == QLatin1String("li")) {
            current.left = param / 20.0;
        } else if (w == QLatin1String("ri")) {
            current.right = param / 20.0;
        } else if (w == QLatin1String("sb")) {
            current.before = param / 20.0;
        } else if (w == QLatin1String("sa")) {
            current.after = param / 20.0;
        } else if (w == QLatin1String("sl")) {
            current.atLeast = param > 0 ? param / 20.0 : 0; // negative: exactly; shown as at least
            if (param < 0)
                current.atLeast = -param / 20.0;
        } else if (w == QLatin1String("tqr")) {
            pendingTab.type = QTextOption::RightTab;
        } else if (w == QLatin1String("tqc")) {
            pendingTab.type = QTextOption::CenterTab;
        } else if (w == QLatin1String("tqdec")) {
            pendingTab.type = QTextOption::DelimiterTab;
        } else if (w == QLatin1String("tldot")) {
            pendingTab.leader = 1;
        } else if (w == QLatin1String("tlhyph")) {
            pendingTab.leader = 2;
        } else if (w == QLatin1String("tlul")) {
            pendingTab.leader = 3;
        } else if (w == QLatin1String("tlth")) {
            pendingTab.leader = 4;
        } else if (w == QLatin1String("tleq")) {
            pendingTab.leader = 5;
        } else if (w == QLatin1String("tx") || w == QLatin1String("tb")) {
            pendingTab.bar = w == QLatin1String("tb");
            pendingTab.position = param / 20.0;
            // Stops beyond the 64th are dropped, but the pending one is still reset below, so its
            // type and leader do not leak into a later stop.
            if (current.tabs.size() < 64)
                current.tabs << pendingTab;
            pendingTab = TabStop();
        } else if (w == QLatin1String("plain")) {
            const QString font = state.run.font;
            state.run = Run();
            state.run.font = font;
        } else if (w == QLatin1String("pard")) {
            // \pard resets the format, not the text: when it stands in the middle of a paragraph,
            // the runs read so far must stay.
            const QList<Run> runs = current.runs;
            current = Paragraph();
            current.runs = runs;
            pendingTab = TabStop();
        } else if (w == QLatin1String("ql")) {
            current.alignment = Qt::AlignLeft;
        } else if (w == QLatin1String("qc")) {
            current.alignment = Qt::AlignHCenter;
        } else if (w == QLatin1String("qr")) {
            current.alignment = Qt::AlignRight;
        } else if (w == QLatin1String("qj")) {
            current.alignment = Qt::AlignJustify;
        } else if (w == QLatin1String("par")) {
            // A \par inside a skipped group or a table must not break the visible text into
            // paragraphs.
            if (state.dest == State::Normal && !state.skip)
                finishParagraph(true);
        } else if (w == QLatin1String("line")) {
            addText(QString(QChar::LineSeparator));
        } else if (w == QLatin1String("tab")) {
            addText(QStringLiteral("\t"));
        } else if (w == QLatin1String("uc")) {
            state.uc = param;
        } else if (w == QLatin1String("u")) {
            // Undoes the signed 16-bit form: -3 becomes 65533, U+FFFD. Surrogates arrive as two
            // escapes and meet again as neighbours in the run's text.
            addText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
            pendingSkip = state.uc;
        } else if (w == QLatin1String("emdash")) {
            addText(QString(QChar(0x2014)));
        } else if (w == QLatin1String("endash")) {
            addText(QString(QChar(0x2013)));
        } else if (w == QLatin1String("bullet")) {
            addText(QString(QChar(0x2022)));
        } else if (w == QLatin1String("lquote")) {
            addText(QString(QChar(0x2018)));
        } else if (w == QLatin1String("rquote")) {
            addText(QString(QChar(0x2019)));
        } else if (w == QLatin1String("ldblquote")) {
            addText(QString(QChar(0x201C)));
        } else if (w == QLatin1String("rdblquote")) {
            addText(QString(QChar(0x201D)));
        }
        Q_UNUSED(groupStart);
    }

    // Refers to the caller's string; see the constructor.
    const QString &s;
    int pos = 0;
    std::vector<State> stack;
    Paragraph current;
    QString fontName;
    int fontNumber = 0;
    int red = 0, green = 0, blue = 0;
    bool colorSet = false;
    bool groupStart = false;
    QByteArray pictureHex;
    QByteArray pictureFormat;
    int pictureGoalW = 0, pictureGoalH = 0;
    // Collects alignment and leader until \tx or \tb supplies the position and completes the stop.
    TabStop pendingTab;
    QString fieldInstruction;
    QString fieldLink;
};

} // namespace

// Reads the text completely before touching the document, so on false the document still has its
// old content. A text without paragraphs succeeds and leaves the document empty.
bool rtfToDocument(const QString &rtf, QTextDocument *document)
{
    if (!looksLikeRtf(rtf))
        return false;
    Reader reader(rtf);
    reader.parse();
    if (reader.failed)
        return false;
    const QList<Paragraph> &paragraphs = reader.paragraphs;
    int pictures = 0;

    document->clear();
    QTextCursor cursor(document);
    // The lists still open for further items. At most one is set at a time: a paragraph of the
    // other kind closes it, a plain paragraph closes both. Bullet, bullet, decimal, bullet thus
    // gives three lists.
    QTextList *bulletList = nullptr;
    QTextList *decimalList = nullptr;
    for (int i = 0; i < paragraphs.size(); ++i) {
        const Paragraph &p = paragraphs.at(i);
        QTextBlockFormat bf;
        bf.setAlignment(p.alignment);
        // For list items the indents from the file are left out, as QTextList brings its own;
        // documentToRtf writes fixed ones for them.
        if (p.list == ListKind::None) {
            bf.setTextIndent(p.first);
            bf.setLeftMargin(p.left);
        }
        bf.setRightMargin(p.right);
        bf.setTopMargin(p.before);
        bf.setBottomMargin(p.after);
        if (p.atLeast > 0)
            bf.setLineHeight(p.atLeast, QTextBlockFormat::MinimumHeight);
        if (!p.tabs.isEmpty()) {
            QList<QTextOption::Tab> tabs;
            QVariantList leaders, bars;
            bool anyBar = false;
            for (const TabStop &t : p.tabs) {
                const QTextOption::TabType type = t.bar ? QTextOption::LeftTab : t.type;
                // A decimal tab aligns at a comma, the decimal sign assumed here; the file itself
                // names none.
                tabs << QTextOption::Tab(t.position, type,
                                         type == QTextOption::DelimiterTab ? QChar(QLatin1Char(',')) : QChar());
                leaders << (t.bar ? 0 : t.leader);
                bars << t.bar;
                anyBar = anyBar || t.bar;
            }
            bf.setTabPositions(tabs);
            bf.setProperty(TabLeadersProperty, leaders);
            // Set only when there is a bar; documentToRtf treats a missing list as no bars.
            if (anyBar)
                bf.setProperty(TabBarsProperty, bars);
        }
        // A cleared document already has one block, so the first paragraph formats that one;
        // inserting would leave an empty line on top.
        if (i == 0)
            cursor.setBlockFormat(bf);
        else
            cursor.insertBlock(bf);
        if (p.list == ListKind::None) {
            bulletList = decimalList = nullptr;
        } else {
            // A reference to the pointer of this kind, so that the list created below is
            // remembered for the next paragraph.
            QTextList *&list = p.list == ListKind::Bullet ? bulletList : decimalList;
            (p.list == ListKind::Bullet ? decimalList : bulletList) = nullptr;
            if (list) {
                list->add(cursor.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(p.list == ListKind::Bullet ? QTextListFormat::ListDisc
                                                       : QTextListFormat::ListDecimal);
                list = cursor.createList(lf);
            }
        }
        for (const Run &r : p.runs) {
            if (!r.picture.isEmpty()) {
                // The counter makes the names unique within the document; documentToRtf finds the
                // bytes again through this name.
                const QUrl name(QStringLiteral("rtfbild:%1").arg(++pictures));
                document->addResource(QTextDocument::ImageResource, name, r.picture);
                QTextImageFormat img;
                img.setName(name.toString());
                img.setWidth(r.pictureWidth);
                img.setHeight(r.pictureHeight);
                cursor.insertImage(img);
                continue;
            }
            QTextCharFormat f;
            if (!r.font.isEmpty())
                f.setFontFamilies({r.font});
            f.setFontPointSize(r.halfPoints / 2.0);
            f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(r.italic);
            f.setFontUnderline(r.underline);
            f.setFontStrikeOut(r.strike);
            if (r.color.isValid())
                f.setForeground(r.color);
            if (r.background.isValid())
                f.setBackground(r.background);
            if (r.vertical != 0)
                f.setVerticalAlignment(r.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                      : QTextCharFormat::AlignSubScript);
            if (r.hidden)
                f.setProperty(HiddenProperty, true);
            if (r.protect)
                f.setProperty(ProtectedProperty, true);
            if (!r.link.isEmpty()) {
                f.setAnchor(true);
                f.setAnchorHref(r.link);
            }
            cursor.insertText(r.text, f);
        }
    }
    // Filling the document marked it as changed; to the user it is freshly loaded.
    document->setModified(false);
    return true;
}

QString escapeRtfText(const QString &text)
{
    return escapeText(text);
}

} // namespace richtext
