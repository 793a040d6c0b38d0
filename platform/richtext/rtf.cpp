#include "platform/richtext/rtf.h"

#include <QColor>
#include <QHash>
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
            out += QStringLiteral("\\tab ");
        } else if (c == QChar::LineSeparator || c == '\n') {
            out += QStringLiteral("\\line ");
        } else if (c < 0x80) {
            out += ch;
        } else {
            const QByteArray enc = cp1252() ? cp1252()->fromUnicode(QString(ch)) : QByteArray();
            if (enc.size() == 1 && enc != "?") {
                out += QStringLiteral("\\'%1").arg(uchar(enc.at(0)), 2, 16, QLatin1Char('0'));
            } else {
                out += QStringLiteral("\\u%1?").arg(qint16(c));
            }
        }
    }
    return out;
}

struct Run
{
    QString text;
    QString font;
    int halfPoints = 20;
    QColor color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ListKind { None, Bullet, Decimal };

struct Paragraph
{
    Qt::Alignment alignment = Qt::AlignLeft;
    ListKind list = ListKind::None;
    QList<Run> runs;
};

} // namespace

QString documentToRtf(const QTextDocument *document)
{
    QStringList fonts;
    QList<QColor> colors;
    auto fontIndex = [&](const QString &name) {
        int i = int(fonts.indexOf(name));
        if (i < 0) {
            fonts << name;
            i = int(fonts.size()) - 1;
        }
        return i;
    };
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
    fontIndex(defaultFont);

    QString body;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        body += QStringLiteral("\\pard");
        const QTextList *list = block.textList();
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
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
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
            const QString family = f.fontFamilies().toStringList().value(0, defaultFont);
            double points = f.fontPointSize() > 0 ? f.fontPointSize() : document->defaultFont().pointSizeF();
            if (points <= 0)
                points = 10;
            body += QStringLiteral("\\f%1\\fs%2\\cf%3")
                        .arg(fontIndex(family))
                        .arg(qRound(points * 2))
                        .arg(colorIndex(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                                    : QColor()));
            body += f.fontWeight() >= QFont::Bold ? QStringLiteral("\\b") : QStringLiteral("\\b0");
            body += f.fontItalic() ? QStringLiteral("\\i") : QStringLiteral("\\i0");
            body += f.fontUnderline() ? QStringLiteral("\\ul") : QStringLiteral("\\ulnone");
            body += QLatin1Char(' ') + escapeText(frag.text());
        }
        if (block.next().isValid())
            body += QStringLiteral("\\par\n");
    }

    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i)
        rtf += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(escapeText(fonts.at(i)));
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
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

namespace {

struct State
{
    Run run;
    int uc = 1;
    bool skip = false; // inside a destination we do not show
    enum Dest { Normal, FontTable, ColorTable, ListText, ListDef } dest = Normal;
};

class Reader
{
public:
    explicit Reader(const QString &text) : s(text) {}

    QList<Paragraph> paragraphs;

    void parse()
    {
        stack.push_back(State());
        current = Paragraph();
        int pendingSkip = 0;
        while (pos < s.size()) {
            const QChar c = s.at(pos);
            if (c == QLatin1Char('{')) {
                ++pos;
                stack.push_back(stack.back());
                groupStart = true;
                continue;
            }
            if (c == QLatin1Char('}')) {
                ++pos;
                endGroup();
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
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                continue;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            addText(QString(c));
        }
        finishParagraph(false);
    }

    QStringList fonts;
    QList<QColor> colors;

private:
    State &st() { return stack.back(); }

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
            if (t == QLatin1String(";")) {
                colors << (colorSet ? QColor(red, green, blue) : QColor());
                red = green = blue = 0;
                colorSet = false;
            }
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
            if (last.font == r.font && last.halfPoints == r.halfPoints && last.color == r.color &&
                last.bold == r.bold && last.italic == r.italic && last.underline == r.underline) {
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

    void finishParagraph(bool always)
    {
        if (always || !current.runs.isEmpty())
            paragraphs << current;
        Paragraph next;
        next.alignment = current.alignment;
        next.list = current.list;
        current = next;
    }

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
            param = s.mid(numStart, pos - numStart).toInt();
            hasParam = true;
        }
        if (pos < s.size() && s.at(pos) == QLatin1Char(' '))
            ++pos;
        control(word, hasParam, param, pendingSkip);
    }

    void control(const QString &w, bool hasParam, int param, int &pendingSkip)
    {
        State &state = st();
        const bool on = !hasParam || param != 0;
        if (w == QLatin1String("fonttbl")) {
            state.dest = State::FontTable;
        } else if (w == QLatin1String("colortbl")) {
            state.dest = State::ColorTable;
        } else if (w == QLatin1String("stylesheet") || w == QLatin1String("info") ||
                   w == QLatin1String("pict") || w == QLatin1String("header") ||
                   w == QLatin1String("footer") || w == QLatin1String("listtable") ||
                   w == QLatin1String("listoverridetable") || w == QLatin1String("object")) {
            state.skip = true;
        } else if (w == QLatin1String("pntext") || w == QLatin1String("listtext")) {
            state.dest = State::ListText;
        } else if (w == QLatin1String("pn")) {
            state.dest = State::ListDef;
            state.skip = false;
        } else if (w == QLatin1String("pnlvlblt")) {
            current.list = ListKind::Bullet;
        } else if (w == QLatin1String("pndec") || w == QLatin1String("pnlvlbody")) {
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
                state.run.font = fonts.value(param);
            }
        } else if (w == QLatin1String("fs")) {
            state.run.halfPoints = hasParam ? param : 24;
        } else if (w == QLatin1String("cf")) {
            state.run.color = param > 0 ? colors.value(param) : QColor();
        } else if (w == QLatin1String("b")) {
            state.run.bold = on;
        } else if (w == QLatin1String("i")) {
            state.run.italic = on;
        } else if (w == QLatin1String("ul")) {
            state.run.underline = on;
        } else if (w == QLatin1String("ulnone")) {
            state.run.underline = false;
        } else if (w == QLatin1String("plain")) {
            const QString font = state.run.font;
            state.run = Run();
            state.run.font = font;
        } else if (w == QLatin1String("pard")) {
            current.alignment = Qt::AlignLeft;
            current.list = ListKind::None;
        } else if (w == QLatin1String("ql")) {
            current.alignment = Qt::AlignLeft;
        } else if (w == QLatin1String("qc")) {
            current.alignment = Qt::AlignHCenter;
        } else if (w == QLatin1String("qr")) {
            current.alignment = Qt::AlignRight;
        } else if (w == QLatin1String("qj")) {
            current.alignment = Qt::AlignJustify;
        } else if (w == QLatin1String("par")) {
            if (state.dest == State::Normal && !state.skip)
                finishParagraph(true);
        } else if (w == QLatin1String("line")) {
            addText(QString(QChar::LineSeparator));
        } else if (w == QLatin1String("tab")) {
            addText(QStringLiteral("\t"));
        } else if (w == QLatin1String("uc")) {
            state.uc = param;
        } else if (w == QLatin1String("u")) {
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

    const QString &s;
    int pos = 0;
    std::vector<State> stack;
    Paragraph current;
    QString fontName;
    int fontNumber = 0;
    int red = 0, green = 0, blue = 0;
    bool colorSet = false;
    bool groupStart = false;
};

} // namespace

bool rtfToDocument(const QString &rtf, QTextDocument *document)
{
    if (!looksLikeRtf(rtf))
        return false;
    Reader reader(rtf);
    reader.parse();
    const QList<Paragraph> &paragraphs = reader.paragraphs;

    document->clear();
    QTextCursor cursor(document);
    QTextList *bulletList = nullptr;
    QTextList *decimalList = nullptr;
    for (int i = 0; i < paragraphs.size(); ++i) {
        const Paragraph &p = paragraphs.at(i);
        QTextBlockFormat bf;
        bf.setAlignment(p.alignment);
        if (i == 0)
            cursor.setBlockFormat(bf);
        else
            cursor.insertBlock(bf);
        if (p.list == ListKind::None) {
            bulletList = decimalList = nullptr;
        } else {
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
            QTextCharFormat f;
            if (!r.font.isEmpty())
                f.setFontFamilies({r.font});
            f.setFontPointSize(r.halfPoints / 2.0);
            f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(r.italic);
            f.setFontUnderline(r.underline);
            if (r.color.isValid())
                f.setForeground(r.color);
            cursor.insertText(r.text, f);
        }
    }
    document->setModified(false);
    return true;
}

} // namespace richtext
