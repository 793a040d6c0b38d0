/*
 * Builds an XML document line by line in memory and turns it into encoded bytes or a saved file.
 * The imsxml functions make single lines, TIMS_Writer appends them and notes where each starts,
 * and the items write their fields through it. The first item written to an empty document puts
 * the header in front, so Source, Target, DateFormat and the other header settings must be set
 * before it. Items keep their values after Write, so Init belongs between two records. Items have
 * to be written before Finish, because it closes the root element.
 */
#include "exports/platform/imswriter.h"

#include <QSaveFile>
#include <algorithm>

#include "core/util/ansitextfile.h"

namespace imsxml {

namespace {

// A value as QXmlStreamWriter writes it, without a writer per line: <, >, & and the double quote as
// references, in attributes also tab, line feed and carriage return; characters XML cannot hold
// are left out.
void Maskieren(QString &out, const QString &text, bool attribut)
{
    // True for characters that go out unchanged. The two code units from 0xfffe on are not allowed
    // in XML. Everything below 0x20 is left to the switch, which keeps tab, line feed and carriage
    // return and drops the rest. Both halves of a surrogate pair lie inside the range and pass one
    // after the other.
    const auto frei = [](char16_t u) {
        return u > 0x1f && u < 0xfffe && u != u'<' && u != u'>' && u != u'&' && u != u'"';
    };
    const QChar *anfang = text.constData();
    const QChar *ende = anfang + text.size();
    const QChar *p = anfang;
    // Finds the leading part that needs no change and copies it in one piece; a text without
    // special characters never enters the loop. "A&B" copies "A" here and goes on at the
    // ampersand.
    while (p != ende && frei(p->unicode()))
        ++p;
    out.append(anfang, p - anfang);
    for (; p != ende; ++p) {
        const char16_t u = p->unicode();
        switch (u) {
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\t':
            // An XML parser turns a plain tab or line break inside an attribute value into a
            // blank; the numeric reference keeps the character.
            out += attribut ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        case u'\n':
            out += attribut ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        case u'\r':
            out += attribut ? QLatin1String("&#13;") : QLatin1String("\r");
            break;
        default:
            if (frei(u))
                out += *p;
        }
    }
}

// Only the value is masked. The attribute name goes out as it stands, so it must already be a
// valid XML name.
void Attribute(QString &out, const QList<QPair<QString, QString>> &attribute)
{
    for (const auto &a : attribute) {
        out += QLatin1Char(' ');
        out += a.first;
        out += QLatin1String("=\"");
        Maskieren(out, a.second, true);
        out += QLatin1Char('"');
    }
}

} // namespace

QString Start(const QString &name, const QList<QPair<QString, QString>> &attribute)
{
    QString z;
    // The figures only size the buffer: 2 for the angle brackets and an estimate of 24 characters
    // per attribute. A longer attribute just makes the string grow.
    z.reserve(name.size() + 2 + 24 * attribute.size());
    z += QLatin1Char('<');
    z += name;
    Attribute(z, attribute);
    z += QLatin1Char('>');
    return z;
}

QString Text(const QString &name, const QString &text)
{
    QString z;
    // The five extra characters are the brackets and the slash of both tags. Name "id" with text
    // "7" needs 2*2 + 5 + 1 = 10 characters; references written for special characters come on
    // top.
    z.reserve(2 * name.size() + 5 + text.size());
    z += QLatin1Char('<');
    z += name;
    z += QLatin1Char('>');
    Maskieren(z, text, false);
    z += QLatin1String("</");
    z += name;
    z += QLatin1Char('>');
    return z;
}

QString TextMitAttributen(const QString &name, const QList<QPair<QString, QString>> &attribute,
                          const QString &text)
{
    QString z = Start(name, attribute);
    Maskieren(z, text, false);
    z += QLatin1String("</");
    z += name;
    z += QLatin1Char('>');
    return z;
}

// The result ends in slash and bracket without a blank before them. TMembership::Write counts on
// these last two characters when it inserts its blank.
QString Leer(const QString &name, const QList<QPair<QString, QString>> &attribute)
{
    QString z;
    z.reserve(name.size() + 3 + 24 * attribute.size());
    z += QLatin1Char('<');
    z += name;
    Attribute(z, attribute);
    z += QLatin1String("/>");
    return z;
}

QString Ende(const QString &name)
{
    return QStringLiteral("</") + name + QLatin1Char('>');
}

// Names, e-mail and extensions go through EscapeXML as they stand, apostrophe included; the
// stream writer would leave it.
QString Maskiert(const QString &name, const QString &text)
{
    // The tag name is escaped once and used for both tags, so opening and closing tag agree even
    // when an extension tag holds a special character.
    const QString tag = EscapeXML(name);
    return QLatin1Char('<') + tag + QLatin1Char('>') + EscapeXML(text) + Ende(tag);
}

} // namespace imsxml

using namespace imsxml;

QString EscapeXML(const QString &text)
{
    // one pass; the & of a reference it writes is not escaped again
    const auto frei = [](QChar c) {
        return c != QLatin1Char('&') && c != QLatin1Char('<') && c != QLatin1Char('>') &&
               c != QLatin1Char('"') && c != QLatin1Char('\'');
    };
    // A text without any of the five characters is returned as the shared string, with no new
    // buffer.
    if (std::all_of(text.cbegin(), text.cend(), frei))
        return text;
    QString s;
    s.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            s += QLatin1String("&amp;");
            break;
        case u'<':
            s += QLatin1String("&lt;");
            break;
        case u'>':
            s += QLatin1String("&gt;");
            break;
        case u'"':
            s += QLatin1String("&quot;");
            break;
        case u'\'':
            s += QLatin1String("&apos;");
            break;
        default:
            s += c;
        }
    }
    return s;
}

// --- writer

TIMS_Writer::TIMS_Writer()
    : m_person(std::make_unique<TPerson>(this)), m_group(std::make_unique<TGroup>(this)),
      m_membership(std::make_unique<TMembership>(this))
{
}

TIMS_Writer::~TIMS_Writer() = default;

void TIMS_Writer::Init()
{
    // Only the document is emptied. The settings such as Source and Encoding stay, and so do the
    // fields of the three items. Leer() is true again, so the next item writes a new header.
    m_text.clear();
    m_zeilenAnfang.clear();
}

// The one place that appends to m_text, which keeps the text and the table of line starts in step.
// Lines of 3 and 4 characters start at 0 and 5, because each is followed by CR LF.
void TIMS_Writer::Zeile(const QString &zeile)
{
    m_zeilenAnfang.push_back(m_text.size());
    m_text += zeile;
    m_text += QLatin1String("\r\n");
}

QStringView TIMS_Writer::ZeileBei(qsizetype i) const
{
    const qsizetype von = m_zeilenAnfang[size_t(i)];
    const qsizetype bis = size_t(i) + 1 < m_zeilenAnfang.size() ? m_zeilenAnfang[size_t(i) + 1] : m_text.size();
    return QStringView(m_text).mid(von, bis - von - 2);
}

QStringList TIMS_Writer::List() const
{
    QStringList zeilen;
    zeilen.reserve(qsizetype(m_zeilenAnfang.size()));
    for (size_t i = 0; i < m_zeilenAnfang.size(); ++i)
        zeilen.append(ZeileBei(qsizetype(i)).toString());
    return zeilen;
}

void TIMS_Writer::Finish()
{
    // The last line is compared so that a second call adds nothing. Dokument calls this each time,
    // and saving a document twice would otherwise close the root twice.
    const QString ende = QStringLiteral("</enterprise>");
    if (m_zeilenAnfang.empty() || ZeileBei(qsizetype(m_zeilenAnfang.size()) - 1) != ende)
        Zeile(ende);
}

QString TIMS_Writer::DatumText(const QDate &d) const
{
    // Each token is replaced by its zero-padded number and all other characters stay. 5 March 2024
    // gives "05-03-2024" with DD-MM-YYYY and "2024-03-05" with YYYY-MM-DD.
    QString s = DateFormat;
    s.replace(QStringLiteral("YYYY"), QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')));
    s.replace(QStringLiteral("MM"), QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')));
    s.replace(QStringLiteral("DD"), QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0')));
    return s;
}

// Opens the root element and writes the complete properties block. The root stays open for the
// items, which call this only while Leer() is true.
void TIMS_Writer::KopfSchreiben()
{
    // The clock is read once, so date and time cannot fall on different sides of midnight.
    const QDateTime jetzt = Uhr ? Uhr() : QDateTime::currentDateTime();
    // The declaration names the file's encoding; the value comes from the program.
    Zeile(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(Encoding));
    Zeile(Namespace.isEmpty()
                      ? Start(QStringLiteral("enterprise"))
                      : Start(QStringLiteral("enterprise"), {{QStringLiteral("xmlns"), Namespace}}));
    Zeile(Start(QStringLiteral("properties")));
    Zeile(Text(QStringLiteral("datasource"), Source));
    Zeile(Text(QStringLiteral("target"), Target));
    Zeile(Text(QStringLiteral("type"), WriteType));
    // The date format also decides the form of the time. DD-MM-YYYY gives "05-03-2024 08:15"; any
    // other format gets a "T" and the seconds, as in "2024-03-05T08:15:30".
    if (DateFormat != QLatin1String("DD-MM-YYYY"))
        Zeile(
            Text(QStringLiteral("datetime"), DatumText(jetzt.date()) + QLatin1Char('T') +
                                                 jetzt.time().toString(QStringLiteral("HH:mm:ss"))));
    else
        Zeile(Text(QStringLiteral("datetime"), DatumText(jetzt.date()) + QLatin1Char(' ') +
                                                           jetzt.time().toString(QStringLiteral("HH:mm"))));
    Zeile(Ende(QStringLiteral("properties")));
}

QByteArray TIMS_Writer::Dokument()
{
    Finish();
    // Only this exact spelling selects UTF-8; "utf-8" would end up in the Windows-1252 branch.
    if (Encoding == QLatin1String("UTF-8"))
        return QByteArray("\xEF\xBB\xBF") + m_text.toUtf8();
    return util::toWindows1252(m_text);
}

bool TIMS_Writer::SaveToFile(const QString &fileName, QString *fehler)
{
    QSaveFile f(fileName);
    const QByteArray bytes = Dokument();
    // The conditions run in this order, so commit is reached only after every byte was taken.
    // Otherwise QSaveFile discards its temporary file when f is destroyed, and an existing target
    // keeps its content.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (fehler)
            *fehler = f.errorString();
        return false;
    }
    return true;
}

// --- items

void TPerson::Init()
{
    // RecStatus, Systemrole and Institutionrole are left as they are, so a value set for one
    // person goes on to the next. ForceNames returns to true and has to be switched off after each
    // Init.
    ID.clear();
    FamilyName.clear();
    GivenName.clear();
    EMail.clear();
    ExtensionListValues.clear();
    ExtensionListTags.clear();
    Birthday = QDate();
    ForceNames = true;
}

namespace imswriter_detail {

// Tags and values belong together by position. Where the value list is shorter, value(i) gives an
// empty text; surplus values are not written.
void erweiterungen(TIMS_Writer *w, const QStringList &tags, const QStringList &werte)
{
    if (tags.isEmpty())
        return;
    w->Zeile(Start(QStringLiteral("extension")));
    for (qsizetype i = 0; i < tags.size(); ++i)
        w->Zeile(Maskiert(tags.at(i), werte.value(i)));
    w->Zeile(Ende(QStringLiteral("extension")));
}

// The pair of source and ID identifies an item. Memberships and parent groups refer to another
// item by the same pair, so the ID has to be spelt as in that item.
void sourcedid(TIMS_Writer *w, const QString &id)
{
    w->Zeile(Start(QStringLiteral("sourcedid")));
    w->Zeile(Text(QStringLiteral("source"), w->Source));
    w->Zeile(Text(QStringLiteral("id"), id));
    w->Zeile(Ende(QStringLiteral("sourcedid")));
}

} // namespace imswriter_detail

void TPerson::Write()
{
    // A person who fails the test is skipped without a message. The test stands before the header,
    // so a skipped first person leaves the document empty.
    const bool namenOk = ForceNames ? !FamilyName.isEmpty() && !GivenName.isEmpty()
                                    : !FamilyName.isEmpty() || !GivenName.isEmpty();
    if (!namenOk)
        return;
    if (Writer->Leer())
        Writer->KopfSchreiben();
    TIMS_Writer *w = Writer;
    w->Zeile(Start(QStringLiteral("person"), {{QStringLiteral("recstatus"), RecStatus}}));
    imswriter_detail::sourcedid(w, ID);
    w->Zeile(Start(QStringLiteral("name")));
    w->Zeile(Maskiert(QStringLiteral("fn"), FamilyName + QLatin1Char(' ') + GivenName));
    w->Zeile(Start(QStringLiteral("n")));
    w->Zeile(Maskiert(QStringLiteral("family"), FamilyName));
    // An empty given name is left out, whereas an empty family name stays as an empty element.
    if (!GivenName.isEmpty())
        w->Zeile(Maskiert(QStringLiteral("given"), GivenName));
    w->Zeile(Ende(QStringLiteral("n")));
    w->Zeile(Ende(QStringLiteral("name")));
    if (Birthday.isValid()) {
        w->Zeile(Start(QStringLiteral("demographics")));
        w->Zeile(Text(QStringLiteral("bday"), w->DatumText(Birthday)));
        w->Zeile(Ende(QStringLiteral("demographics")));
    }
    if (!EMail.isEmpty())
        w->Zeile(Maskiert(QStringLiteral("email"), EMail));
    w->Zeile(Leer(QStringLiteral("systemrole"), {{QStringLiteral("systemroletype"), Systemrole}}));
    w->Zeile(
        Leer(QStringLiteral("institutionrole"), {{QStringLiteral("institutionroletype"), Institutionrole}}));
    imswriter_detail::erweiterungen(w, ExtensionListTags, ExtensionListValues);
    w->Zeile(Ende(QStringLiteral("person")));
}

void TGroup::Init()
{
    // Level is empty after this, not "0" as in a new object, so it has to be set for each group.
    // RecStatus is kept.
    ID.clear();
    Source_ID.clear();
    Level.clear();
    Scheme.clear();
    ShortName.clear();
    LongName.clear();
    LevelType.clear();
    Grade.clear();
    ExtensionListTags.clear();
    ExtensionListValues.clear();
}

void TGroup::Write()
{
    if (Writer->Leer())
        Writer->KopfSchreiben();
    TIMS_Writer *w = Writer;
    w->Zeile(Start(QStringLiteral("group"), {{QStringLiteral("recstatus"), RecStatus}}));
    imswriter_detail::sourcedid(w, ID);
    w->Zeile(Start(QStringLiteral("grouptype")));
    w->Zeile(Text(QStringLiteral("scheme"), Scheme));
    // The level always goes into the attribute; LevelType, if there is one, becomes the text of
    // the same element.
    if (!LevelType.isEmpty()) {
        w->Zeile(TextMitAttributen(QStringLiteral("typevalue"), {{QStringLiteral("level"), Level}}, LevelType));
    } else {
        w->Zeile(Leer(QStringLiteral("typevalue"), {{QStringLiteral("level"), Level}}));
    }
    w->Zeile(Ende(QStringLiteral("grouptype")));
    w->Zeile(Start(QStringLiteral("description")));
    w->Zeile(Maskiert(QStringLiteral("short"), ShortName));
    if (!LongName.isEmpty())
        w->Zeile(Maskiert(QStringLiteral("long"), LongName));
    w->Zeile(Ende(QStringLiteral("description")));
    if (!Source_ID.isEmpty()) {
        w->Zeile(Start(QStringLiteral("relationship"), {{QStringLiteral("relation"), QStringLiteral("1")}}));
        imswriter_detail::sourcedid(w, Source_ID);
        w->Zeile(Leer(QStringLiteral("label")));
        w->Zeile(Ende(QStringLiteral("relationship")));
    }
    imswriter_detail::erweiterungen(w, ExtensionListTags, ExtensionListValues);
    if (!Grade.isEmpty())
        w->Zeile(Text(QStringLiteral("grade"), Grade));
    w->Zeile(Ende(QStringLiteral("group")));
}

void TMembership::Init()
{
    // IDType and Status go back to the "1" of a new object; RecStatus is kept.
    Membership_ID.clear();
    Member_ID.clear();
    IDType = QStringLiteral("1");
    Status = QStringLiteral("1");
    RoleType.clear();
}

void TMembership::Write()
{
    if (Writer->Leer())
        Writer->KopfSchreiben();
    TIMS_Writer *w = Writer;
    w->Zeile(Start(QStringLiteral("membership")));
    imswriter_detail::sourcedid(w, Membership_ID);
    w->Zeile(Start(QStringLiteral("member")));
    imswriter_detail::sourcedid(w, Member_ID);
    w->Zeile(Text(QStringLiteral("idtype"), IDType));
    // RoleType chooses between two forms of the role element. With it the element is empty and
    // carries the type as an attribute, and Status is not written; without it Status becomes a
    // child element.
    if (!RoleType.isEmpty()) {
        // The receiving side expects the blank before the slash of this one element.
        QString rolle = Leer(QStringLiteral("role"),
                             {{QStringLiteral("recstatus"), RecStatus}, {QStringLiteral("roletype"), RoleType}});
        // Leer ends with slash and bracket, so size() - 2 is the position just before the slash.
        rolle.insert(rolle.size() - 2, QLatin1Char(' '));
        w->Zeile(rolle);
    } else {
        w->Zeile(Start(QStringLiteral("role"), {{QStringLiteral("recstatus"), RecStatus}}));
        if (!Status.isEmpty())
            w->Zeile(Text(QStringLiteral("status"), Status));
        w->Zeile(Ende(QStringLiteral("role")));
    }
    w->Zeile(Ende(QStringLiteral("member")));
    w->Zeile(Ende(QStringLiteral("membership")));
}
