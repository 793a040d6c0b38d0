/*
 * Translates report templates between XML bytes and the in-memory Template, with checks on the way
 * in. A load skips an optional binary header and hands the rest to Reader, which descends
 * recursively through bands, components and nested subreport bodies and stops at its first error;
 * the result replaces the caller's template only on success. Writing walks the same structure and
 * uses the same name tables, so both directions share one spelling. A separate path replaces just
 * the stored file name inside existing bytes and keeps the rest as it was.
 */
#include "platform/report/templatexml.h"
#include "platform/report/componentclasses.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr int kFormatVersion = 1;
// Counted from the main body at depth 0: eight levels of subreports may lie below it, a ninth
// fails. This also bounds the recursion of readBody.
constexpr int kMaxSubreportDepth = 8;
constexpr double kMaxMm = 5000.0; // no page, band or component is larger; keeps layout finite
constexpr double kMaxFontSize = 500.0;

// Pairs an XML spelling with an enum value. The tables serve reading and writing alike, so a
// changed spelling shuts out stored templates that use the old one.
struct Name
{
    const char *text;
    int value;
};

constexpr Name kBandKinds[] = {
    {"title", int(BandKind::Title)},
    {"pageHeader", int(BandKind::PageHeader)},
    {"groupHeader", int(BandKind::GroupHeader)},
    {"detail", int(BandKind::Detail)},
    {"groupFooter", int(BandKind::GroupFooter)},
    {"pageFooter", int(BandKind::PageFooter)},
    {"summary", int(BandKind::Summary)},
};

constexpr Name kComponentKinds[] = {
    {"label", int(ComponentKind::Label)},
    {"dataField", int(ComponentKind::DataField)},
    {"expression", int(ComponentKind::Expression)},
    {"memo", int(ComponentKind::Memo)},
    {"richText", int(ComponentKind::RichText)},
    {"dbImage", int(ComponentKind::DbImage)},
    {"line", int(ComponentKind::Line)},
    {"box", int(ComponentKind::Box)},
    {"pageNumber", int(ComponentKind::PageNumber)},
    {"pageCount", int(ComponentKind::PageCount)},
    {"userObject", int(ComponentKind::UserObject)},
    {"subreport", int(ComponentKind::Subreport)},
};

constexpr Name kAlignments[] = {
    {"left", int(Alignment::Left)},
    {"center", int(Alignment::Center)},
    {"right", int(Alignment::Right)},
    {"justify", int(Alignment::Justify)},
};

// An enum value without a row gives an empty string, which valueOf answers with -1 on the next
// load. A new kind therefore needs its row before it can be saved and read back.
template <size_t N> QString nameOf(const Name (&table)[N], int value)
{
    for (const Name &n : table) {
        if (n.value == value)
            return QString::fromLatin1(n.text);
    }
    return {};
}

// Exact and case-sensitive. -1 is free to mean "not found" because the enums count from 0.
template <size_t N> int valueOf(const Name (&table)[N], QStringView text)
{
    for (const Name &n : table) {
        if (text == QLatin1String(n.text))
            return n.value;
    }
    return -1;
}

// Single-use pull parser. Each read function for an element is entered on its start tag and,
// unless something failed, returns on its end tag; the nextChild loops rely on that. After a
// failure the loops end through ok(), so the half-filled template must be dropped by the caller.
class Reader
{
public:
    explicit Reader(const QByteArray &xml) : m_xml(xml) {}

    bool read(Template &t)
    {
        if (!nextElement() || m_xml.name() != QLatin1String("template"))
            return fail(QStringLiteral("root element <template> expected"));
        const auto a = m_xml.attributes();
        // Compared as text: only the spelling "1" passes, while "1.0" or a missing attribute
        // fails.
        if (a.value("version").toString() != QString::number(kFormatVersion))
            return fail(QStringLiteral("unknown format version"));
        t.fileName = a.value("fileName").toString();
        if (a.hasAttribute("device"))
            t.device = a.value("device").toString();
        bool haveBody = false;
        // The children may come in any order. Only the body is required, and a second one falls
        // through to unexpected().
        while (ok() && nextChild()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("page"))
                readPage(t.page);
            else if (n == QLatin1String("email"))
                readEmail(t.email);
            else if (n == QLatin1String("parameters"))
                readParameters(t.parameters);
            else if (n == QLatin1String("globalScript"))
                t.globalScript = m_xml.readElementText();
            else if (n == QLatin1String("dataview"))
                readDataView(t.dataViews);
            else if (n == QLatin1String("body") && !haveBody) {
                haveBody = true;
                readBody(t.body, 0);
            } else
                unexpected();
        }
        if (ok() && !haveBody)
            fail(QStringLiteral("<body> missing"));
        if (ok()) {
            // Nothing but whitespace and comments after the root.
            while (!m_xml.atEnd()) {
                m_xml.readNext();
                if (m_xml.isStartElement())
                    return fail(QStringLiteral("content after the root element"));
            }
        }
        // Stray text after the root or a cut-off document is no start element; it shows only as
        // the XML reader's own error.
        if (ok() && m_xml.hasError())
            fail(m_xml.errorString());
        return ok();
    }

    // The position is where the reader stands now, which is close to the fault because reading
    // stops after the first failure.
    QString error() const
    {
        return QStringLiteral("%1 (line %2, column %3)")
            .arg(m_error)
            .arg(m_xml.lineNumber())
            .arg(m_xml.columnNumber());
    }

private:
    bool ok() const { return m_error.isEmpty(); }

    // The first reason wins, since later ones are often only its consequences. The constant false
    // lets callers write "return fail(...)".
    bool fail(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = why;
        return false;
    }

    void unexpected() { fail(QStringLiteral("unexpected element <%1>").arg(m_xml.name().toString())); }

    // The first start element of the document.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return false;
    }

    // The next child start element of the current element; false at its end.
    bool nextChild()
    {
        // Errors of the XML reader surface here too. readElementText, for example, raises one on a
        // nested element without touching m_error; the following call gets no start element and
        // records the message.
        if (!m_xml.readNextStartElement()) {
            if (m_xml.hasError())
                fail(m_xml.errorString());
            return false;
        }
        return true;
    }

    void skipRest()
    {
        // After a failure the reader stays put, so that error() can still name the place.
        if (ok())
            m_xml.skipCurrentElement();
    }

    // An absent attribute gives the fallback, a bad one gives the fallback and fails the load.
    // Callers need no check of their own and can go on to the next attribute.
    double number(const QXmlStreamAttributes &a, const char *name, double fallback, double max = kMaxMm)
    {
        if (!a.hasAttribute(name))
            return fallback;
        bool isNumber = false;
        const double v = a.value(name).toDouble(&isNumber);
        if (!isNumber || !std::isfinite(v) || v < 0 || v > max) {
            fail(QStringLiteral("bad number in %1").arg(QString::fromLatin1(name)));
            return fallback;
        }
        return v;
    }

    // Negative numbers pass; the range is the caller's matter.
    int integer(const QXmlStreamAttributes &a, const char *name, int fallback)
    {
        if (!a.hasAttribute(name))
            return fallback;
        bool isNumber = false;
        const int v = a.value(name).toInt(&isNumber);
        if (!isNumber) {
            fail(QStringLiteral("bad integer in %1").arg(QString::fromLatin1(name)));
            return fallback;
        }
        return v;
    }

    bool flag(const QXmlStreamAttributes &a, const char *name, bool fallback)
    {
        if (!a.hasAttribute(name))
            return fallback;
        const auto v = a.value(name);
        // Only these lower-case spellings and the digits count; "True" fails the load instead of
        // silently becoming the fallback.
        if (v == QLatin1String("true") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0"))
            return false;
        fail(QStringLiteral("bad boolean in %1").arg(QString::fromLatin1(name)));
        return fallback;
    }

    void readPage(PageSetup &p)
    {
        const auto a = m_xml.attributes();
        p.paper.setWidth(number(a, "width", p.paper.width()));
        p.paper.setHeight(number(a, "height", p.paper.height()));
        p.landscape = flag(a, "landscape", p.landscape);
        p.margins.setLeft(number(a, "left", p.margins.left()));
        p.margins.setTop(number(a, "top", p.margins.top()));
        p.margins.setRight(number(a, "right", p.margins.right()));
        p.margins.setBottom(number(a, "bottom", p.margins.bottom()));
        // size() already takes the orientation into account, so landscape has to be read first.
        // With the default margins, A4 upright leaves 210 - 20 - 10 = 180 mm of width; paper 30 mm
        // wide would leave 0 and is refused.
        const QSizeF s = p.size();
        if (ok() && (s.width() - p.margins.left() - p.margins.right() < 1.0 ||
                     s.height() - p.margins.top() - p.margins.bottom() < 1.0))
            fail(QStringLiteral("margins leave no room on the page"));
        skipRest();
    }

    void readEmail(EmailSettings &e)
    {
        const auto a = m_xml.attributes();
        e.enabled = flag(a, "enabled", false);
        e.fileName = a.value("fileName").toString();
        e.subject = a.value("subject").toString();
        while (ok() && nextChild()) {
            if (m_xml.name() == QLatin1String("text"))
                e.text = m_xml.readElementText();
            else
                unexpected();
        }
    }

    void readDataView(QList<DataView> &list)
    {
        // The attributes are copied before readElementText moves the reader on to the end tag.
        const auto a = m_xml.attributes();
        DataView v{a.value("name").toString(), a.value("database").toString(), m_xml.readElementText()};
        if (v.name.isEmpty())
            fail(QStringLiteral("<dataview> without name"));
        // Runs before the append, or the view would meet itself. "Orders" and "ORDERS" count as
        // the same name.
        for (const DataView &other : std::as_const(list)) {
            if (other.name.compare(v.name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("data view \"%1\" twice").arg(v.name));
        }
        list.append(v);
    }

    void readParameters(QList<Parameter> &list)
    {
        while (ok() && nextChild()) {
            if (m_xml.name() != QLatin1String("parameter")) {
                unexpected();
                break;
            }
            const auto a = m_xml.attributes();
            Parameter p{a.value("name").toString(), a.value("value").toString()};
            if (p.name.isEmpty())
                fail(QStringLiteral("parameter without name"));
            // Duplicate names are kept as they come; Template::parameter then answers with the
            // first.
            list.append(p);
            // Moves to the end tag of this parameter. Without it the next nextChild would meet
            // that end tag, return false and end the loop after one parameter.
            skipRest();
        }
    }

    // Calls itself through readBand and readComponent for nested subreports, with depth raised by
    // one at each level.
    void readBody(ReportBody &body, int depth)
    {
        if (depth > kMaxSubreportDepth) {
            fail(QStringLiteral("subreports nested too deep"));
            return;
        }
        body.pipeline = m_xml.attributes().value("pipeline").toString();
        while (ok() && nextChild()) {
            const auto n = m_xml.name();
            // Groups collect in document order, and bands refer to them by index. A group must
            // stand before the bands that use it, because readBand checks against the groups read
            // so far; writeBody keeps that order.
            if (n == QLatin1String("group")) {
                const auto a = m_xml.attributes();
                Group g;
                g.name = a.value("name").toString();
                g.breakField = a.value("breakField").toString();
                g.newPage = flag(a, "newPage", false);
                g.newFile = flag(a, "newFile", false);
                g.emailFile = flag(a, "emailFile", false);
                if (g.breakField.isEmpty())
                    fail(QStringLiteral("group without break field"));
                body.groups.append(g);
                skipRest();
            } else if (n == QLatin1String("band")) {
                readBand(body, depth);
            } else {
                unexpected();
            }
        }
    }

    void readBand(ReportBody &body, int depth)
    {
        const auto a = m_xml.attributes();
        Band b;
        const int kind = valueOf(kBandKinds, a.value("kind"));
        if (kind < 0) {
            fail(QStringLiteral("unknown band kind"));
            return;
        }
        b.kind = BandKind(kind);
        b.height = number(a, "height", b.height);
        b.stretch = flag(a, "stretch", false);
        b.visible = flag(a, "visible", true);
        b.group = integer(a, "group", -1);
        const bool groupBand = b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter;
        // Group bands need an index and other bands must not have one. With two groups read so
        // far, a groupHeader passes with 0 or 1 and fails with 2 or without the attribute; a
        // detail band with group 0 fails as well.
        if (groupBand != (b.group >= 0) || b.group >= body.groups.size())
            fail(QStringLiteral("band group index does not fit"));
        while (ok() && nextChild()) {
            if (m_xml.name() == QLatin1String("beforePrint"))
                b.beforePrint = m_xml.readElementText();
            else if (m_xml.name() == QLatin1String("component"))
                readComponent(b, depth);
            else
                unexpected();
        }
        body.bands.append(b);
    }

    void readComponent(Band &band, int depth)
    {
        const auto a = m_xml.attributes();
        Component c;
        // The engine's own kinds are looked up first, so a registered class under one of their
        // names is not reached from here.
        int kind = valueOf(kComponentKinds, a.value("kind"));
        std::optional<ComponentClass> cls;
        if (kind < 0) {
            // A class the program registered lays out like one of the own kinds.
            cls = findComponentClass(a.value("kind").toString());
            if (!cls) {
                fail(QStringLiteral("unknown component kind"));
                return;
            }
            // From here on the component is treated as the base kind, including the checks for
            // user objects and subreports. className keeps the class, so that writing can restore
            // its kind name.
            kind = int(cls->base);
            c.className = cls->kind;
            // Takes over every published property of the class in the class's order, with the
            // attribute's value where there is one and the default otherwise.
            for (const Parameter &p : std::as_const(cls->properties))
                c.properties.append(
                    {p.name, a.hasAttribute(p.name) ? a.value(p.name).toString() : p.value});
        }
        c.kind = ComponentKind(kind);
        if (c.kind == ComponentKind::Subreport && !cls) {
            // the placement a plain subreport shares with the registered ones
            for (const char *name : {"parentWidth", "shiftRelativeTo"}) {
                if (a.hasAttribute(QLatin1String(name)))
                    c.properties.append({QString::fromLatin1(name), a.value(QLatin1String(name)).toString()});
            }
        }
        c.name = a.value("name").toString();
        c.x = number(a, "x", 0);
        c.y = number(a, "y", 0);
        c.width = number(a, "width", 0);
        c.height = number(a, "height", 0);
        if (a.hasAttribute("fontFamily"))
            c.font.family = a.value("fontFamily").toString();
        c.font.pointSize = number(a, "fontSize", c.font.pointSize, kMaxFontSize);
        // number() lets 0 to 500 through; this narrows the size to 1 to 500 points. An absent
        // attribute keeps the default of 10.
        if (ok() && c.font.pointSize < 1.0)
            fail(QStringLiteral("font size too small"));
        c.font.bold = flag(a, "bold", false);
        c.font.italic = flag(a, "italic", false);
        c.font.underline = flag(a, "underline", false);
        if (a.hasAttribute("alignment")) {
            const int al = valueOf(kAlignments, a.value("alignment"));
            if (al < 0)
                fail(QStringLiteral("unknown alignment"));
            else
                c.alignment = Alignment(al);
        }
        c.pipeline = a.value("pipeline").toString();
        c.field = a.value("field").toString();
        c.stretch = flag(a, "stretch", false);
        c.lineWidth = number(a, "lineWidth", c.lineWidth, 50.0);
        c.vertical = flag(a, "vertical", false);
        c.visible = flag(a, "visible", true);
        // The program fills these by name, so a name outside the list would never receive its
        // text.
        if (c.kind == ComponentKind::UserObject && !userObjectNames().contains(c.name, Qt::CaseInsensitive))
            fail(QStringLiteral("unknown user object %1").arg(c.name));
        // A body is accepted once and only on a subreport. Where the class takes its body from a
        // file, one written inline is an unexpected element.
        while (ok() && nextChild()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("text"))
                c.text = m_xml.readElementText();
            else if (n == QLatin1String("onPrint"))
                c.onPrint = m_xml.readElementText();
            else if (n == QLatin1String("body") && c.kind == ComponentKind::Subreport && !c.subreport &&
                     !(cls && cls->bodyFromFile)) {
                c.subreport = std::make_shared<ReportBody>();
                readBody(*c.subreport, depth + 1);
            } else
                unexpected();
        }
        // A subreport whose class loads its body from a file is left with a null subreport pointer
        // here, so code that walks the components has to test it.
        if (ok() && c.kind == ComponentKind::Subreport && !c.subreport && !(cls && cls->bodyFromFile))
            fail(QStringLiteral("subreport without body"));
        band.components.append(c);
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// Mirrors readBody and calls itself for subreports. An element or attribute added here must also
// be known to the reader, which refuses unknown elements.
void writeBody(QXmlStreamWriter &w, const ReportBody &body)
{
    w.writeStartElement("body");
    if (!body.pipeline.isEmpty())
        w.writeAttribute("pipeline", body.pipeline);
    for (const Group &g : body.groups) {
        w.writeStartElement("group");
        w.writeAttribute("name", g.name);
        w.writeAttribute("breakField", g.breakField);
        w.writeAttribute("newPage", boolText(g.newPage));
        w.writeAttribute("newFile", boolText(g.newFile));
        w.writeAttribute("emailFile", boolText(g.emailFile));
        w.writeEndElement();
    }
    for (const Band &b : body.bands) {
        w.writeStartElement("band");
        w.writeAttribute("kind", nameOf(kBandKinds, int(b.kind)));
        w.writeAttribute("height", num(b.height));
        w.writeAttribute("stretch", boolText(b.stretch));
        // Left out for bands without a group; the reader then falls back to -1.
        if (b.group >= 0)
            w.writeAttribute("group", QString::number(b.group));
        w.writeAttribute("visible", boolText(b.visible));
        if (!b.beforePrint.isEmpty())
            w.writeTextElement("beforePrint", b.beforePrint);
        for (const Component &c : b.components) {
            w.writeStartElement("component");
            const std::optional<ComponentClass> cls =
                c.className.isEmpty() ? std::nullopt : findComponentClass(c.className);
            // A registered class is stored under its own name; writing the base kind instead would
            // lose the class on the next load.
            w.writeAttribute("kind", c.className.isEmpty() ? nameOf(kComponentKinds, int(c.kind)) : c.className);
            if (!c.name.isEmpty())
                w.writeAttribute("name", c.name);
            w.writeAttribute("x", num(c.x));
            w.writeAttribute("y", num(c.y));
            w.writeAttribute("width", num(c.width));
            w.writeAttribute("height", num(c.height));
            w.writeAttribute("fontFamily", c.font.family);
            w.writeAttribute("fontSize", num(c.font.pointSize));
            w.writeAttribute("bold", boolText(c.font.bold));
            w.writeAttribute("italic", boolText(c.font.italic));
            w.writeAttribute("underline", boolText(c.font.underline));
            w.writeAttribute("alignment", nameOf(kAlignments, int(c.alignment)));
            if (!c.pipeline.isEmpty())
                w.writeAttribute("pipeline", c.pipeline);
            if (!c.field.isEmpty())
                w.writeAttribute("field", c.field);
            w.writeAttribute("stretch", boolText(c.stretch));
            w.writeAttribute("lineWidth", num(c.lineWidth));
            w.writeAttribute("vertical", boolText(c.vertical));
            w.writeAttribute("visible", boolText(c.visible));
            // Properties become plain attributes, so they have to be written before the first
            // child element: the XML writer takes attributes only straight after a start tag.
            for (const Parameter &p : c.properties) {
                if (!p.value.isEmpty())
                    w.writeAttribute(p.name, p.value);
            }
            if (!c.text.isEmpty())
                w.writeTextElement("text", c.text);
            if (!c.onPrint.isEmpty())
                w.writeTextElement("onPrint", c.onPrint);
            // A loaded part belongs to its own file and is never written back with this one.
            if (c.subreport && !(cls && cls->bodyFromFile))
                writeBody(w, *c.subreport);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

} // namespace

// Case-sensitive like the reader, so "Label" is not built in while "label" is.
bool isBuiltInComponentKind(const QString &kind)
{
    return valueOf(kComponentKinds, kind) >= 0;
}

QString invalidTemplateMessage()
{
    return QStringLiteral("Ungültige Berichtsvorlage");
}

QStringList templateFolderMasks()
{
    return {QStringLiteral("*.rtm"), QStringLiteral("*.rtf"), QStringLiteral("*.pdf"),
            QStringLiteral("*.ini")};
}

// Judges by the ending alone, in either case; the content is not looked at.
bool isTemplateFile(const QString &path)
{
    return path.endsWith(QLatin1String(".rtm"), Qt::CaseInsensitive);
}

// Compares the first four bytes as a little-endian number, whatever the machine's byte order.
// Fewer than four bytes count as no header, which keeps the read within the buffer. The offset is
// not checked against the length, as fileStart may be just the beginning of a file; callers
// compare it with their own size.
int templateStreamOffset(const QByteArray &fileStart)
{
    if (fileStart.size() < 4)
        return 0;
    const qint32 first = qFromLittleEndian<qint32>(fileStart.constData());
    return first == kTemplateHeaderMagic ? kTemplateHeaderSize : 0;
}

// error takes the general message for the user, detail the technical reason with its position;
// either may be null. Lines and columns count from the start of the XML, after the header.
bool readTemplate(const QByteArray &bytes, Template &out, QString *error, QString *detail)
{
    const int offset = templateStreamOffset(bytes);
    Template t;
    Reader reader(offset > 0 ? bytes.mid(offset) : bytes);
    // The length test comes first, so a file shorter than its header is reported as such and not
    // as an XML error.
    if (offset > bytes.size() || !reader.read(t)) {
        if (error)
            *error = invalidTemplateMessage();
        if (detail)
            *detail = offset > bytes.size() ? QStringLiteral("header without template") : reader.error();
        return false;
    }
    // Reading goes into a local template, so out keeps its former content on any failure.
    out = std::move(t);
    return true;
}

bool loadTemplateFile(const QString &path, Template &out, QString *error, QString *detail)
{
    QFile file(path);
    if (!isTemplateFile(path) || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = invalidTemplateMessage();
        if (detail)
            *detail = file.isOpen() ? QStringLiteral("no .rtm file") : file.errorString();
        return false;
    }
    return readTemplate(file.readAll(), out, error, detail);
}

// Produces XML without the binary header, which readTemplate accepts just as well. The indentation
// adds only blanks between elements, and the reader passes over those.
QByteArray writeTemplate(const Template &t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement("template");
    w.writeAttribute("version", QString::number(kFormatVersion));
    w.writeAttribute("fileName", t.fileName);
    w.writeAttribute("device", t.device);
    w.writeStartElement("page");
    w.writeAttribute("width", num(t.page.paper.width()));
    w.writeAttribute("height", num(t.page.paper.height()));
    w.writeAttribute("landscape", boolText(t.page.landscape));
    w.writeAttribute("left", num(t.page.margins.left()));
    w.writeAttribute("top", num(t.page.margins.top()));
    w.writeAttribute("right", num(t.page.margins.right()));
    w.writeAttribute("bottom", num(t.page.margins.bottom()));
    w.writeEndElement();
    w.writeStartElement("email");
    w.writeAttribute("enabled", boolText(t.email.enabled));
    w.writeAttribute("fileName", t.email.fileName);
    w.writeAttribute("subject", t.email.subject);
    if (!t.email.text.isEmpty())
        w.writeTextElement("text", t.email.text);
    w.writeEndElement();
    if (!t.parameters.isEmpty()) {
        w.writeStartElement("parameters");
        for (const Parameter &p : t.parameters) {
            w.writeStartElement("parameter");
            w.writeAttribute("name", p.name);
            w.writeAttribute("value", p.value);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (!t.globalScript.isEmpty())
        w.writeTextElement("globalScript", t.globalScript);
    for (const DataView &v : t.dataViews) {
        w.writeStartElement("dataview");
        w.writeAttribute("name", v.name);
        if (!v.database.isEmpty())
            w.writeAttribute("database", v.database);
        w.writeCharacters(v.sql);
        w.writeEndElement();
    }
    writeBody(w, t.body);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Returns true only if bytes was changed. False covers both "nothing to do" and "cannot be done in
// place", and leaves bytes as it was. The text is patched instead of being parsed and rewritten,
// so comments, layout and elements unknown to Template survive.
bool setStoredFileName(QByteArray &bytes, const QString &fileName)
{
    int offset = templateStreamOffset(bytes);
    if (offset > bytes.size())
        return false;
    // A byte order mark stays in front, untouched, like the header.
    if (bytes.mid(offset, 3) == QByteArrayLiteral("\xEF\xBB\xBF"))
        offset += 3;
    // From here positions count from the XML itself; offset covers the header and the byte order
    // mark.
    const QByteArray xml = bytes.mid(offset);
    QXmlStreamReader reader(xml);
    // The condition does the work: it reads on to the first start element, the end or an error.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    if (reader.hasError() || !reader.isStartElement() || reader.name() != QLatin1String("template") ||
        !reader.attributes().hasAttribute(QLatin1String("fileName")))
        return false;
    // Only UTF-8 is rewritten in place (the reader passes over encodings it does not know).
    static const QRegularExpression declared(
        QStringLiteral("^\\s*<\\?xml[^>]*\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    // Latin-1 maps every byte to one character, so this works before the encoding is known.
    // Without a declaration the text is taken as UTF-8, the XML default.
    const QRegularExpressionMatch encoding = declared.match(QString::fromLatin1(xml.left(200)));
    if (encoding.hasMatch() && encoding.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        return false;
    const QString stored = reader.attributes().value(QLatin1String("fileName")).toString();
    // A name that differs only in case counts as equal, so "Brief.rtm" is not rewritten to
    // "brief.rtm".
    if (stored.compare(fileName, Qt::CaseInsensitive) == 0)
        return false;
    // The reader counts characters; the start tag's bytes are found through the decoded text,
    // and only where that maps back to the very bytes. No "<" stands inside a tag, and the
    // pattern walks the root's attributes from its "<" only.
    const QString text = QString::fromUtf8(xml);
    // The reader has just passed the root's start tag. One character back is inside that tag, and
    // the nearest "<" before it opens the tag. The minimum keeps the index within the text.
    const qint64 inTag = std::min<qint64>(reader.characterOffset(), text.size()) - 1;
    const qsizetype tagStart = inTag >= 0 ? text.lastIndexOf(QLatin1Char('<'), inTag) : -1;
    if (tagStart < 0)
        return false;
    // Other attributes are consumed whole with their quoted values, so fileName="x" inside another
    // value is not taken for the attribute. The lookahead stops the walk at the real one;
    // fileName2 passes as another attribute, because an equals sign must follow the name.
    static const QRegularExpression attribute(QStringLiteral(
        "<template(?:\\s+(?!fileName\\s*=)[\\w:.-]+\\s*=\\s*(?:\"[^\"]*\"|'[^']*'))*\\s+fileName\\s*=\\s*"
        "(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch m = attribute.match(text, tagStart, QRegularExpression::NormalMatch,
                                                      QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return false;
    // Tests the position and not the captured text: an empty value in double quotes still has a
    // start, while a group that took no part gives -1.
    const int group = m.capturedStart(1) >= 0 ? 1 : 2;
    const QChar quote = group == 1 ? QLatin1Char('"') : QLatin1Char('\'');
    // Ampersands are escaped first; done after the replacements below, "&#10;" would turn into
    // "&amp;#10;".
    QString value = fileName.toHtmlEscaped(); // & < > "
    if (quote == QLatin1Char('\''))
        value.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    // A reader turns these into blanks unless written as references.
    value.replace(QLatin1Char('\t'), QLatin1String("&#9;"))
        .replace(QLatin1Char('\n'), QLatin1String("&#10;"))
        .replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    // In <template version="1" fileName="a.rtm"> the value spans characters 32 to 37, end
    // excluded: before ends with the opening quote and after starts with the closing one.
    const QByteArray before = text.left(m.capturedStart(group)).toUtf8();
    const QByteArray after = text.mid(m.capturedEnd(group)).toUtf8();
    const QByteArray old = m.captured(group).toUtf8();
    // Bytes that are not valid UTF-8 decode to a replacement character and encode differently
    // again: a lone 0xE4 comes back as three bytes. In that case nothing is changed, as the rest
    // of the file would be altered too.
    if (before + old + after != xml)
        return false;
    // The three pieces join as bytes, so everything outside the value stays identical.
    bytes = bytes.left(offset) + before + value.toUtf8() + after;
    return true;
}

// Writes without a binary header. The ending of path is not checked here, but loadTemplateFile
// reads back only .rtm files.
bool saveTemplateFile(const QString &path, const Template &tpl, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and commit() puts it in place of the target. If any
    // step fails, an existing template keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(writeTemplate(tpl)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace report
