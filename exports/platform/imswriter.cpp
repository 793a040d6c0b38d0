#include "exports/platform/imswriter.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

#include "core/util/ansitextfile.h"

namespace imswriter_detail {

// A fresh writer per line: the start tag is closed by an empty text, so that the buffer holds
// the line and nothing of the next one.
class Zeile
{
public:
    Zeile() : m_xml(&m_text) {}
    QXmlStreamWriter &xml() { return m_xml; }
    QString fertig()
    {
        m_xml.writeCharacters(QString());
        return m_text;
    }

private:
    QString m_text;
    QXmlStreamWriter m_xml;
};

} // namespace imswriter_detail

namespace imsxml {

QString Start(const QString &name, const QList<QPair<QString, QString>> &attribute)
{
    imswriter_detail::Zeile z;
    z.xml().writeStartElement(name);
    for (const auto &a : attribute)
        z.xml().writeAttribute(a.first, a.second);
    return z.fertig();
}

QString Text(const QString &name, const QString &text)
{
    imswriter_detail::Zeile z;
    z.xml().writeTextElement(name, text);
    return z.fertig();
}

QString Leer(const QString &name, const QList<QPair<QString, QString>> &attribute)
{
    imswriter_detail::Zeile z;
    z.xml().writeEmptyElement(name);
    for (const auto &a : attribute)
        z.xml().writeAttribute(a.first, a.second);
    return z.fertig();
}

QString Ende(const QString &name)
{
    return QStringLiteral("</") + name + QLatin1Char('>');
}

// Names, e-mail and extensions go through EscapeXML as they stand, apostrophe included; the
// stream writer would leave it.
QString Maskiert(const QString &name, const QString &text)
{
    const QString tag = EscapeXML(name);
    return QLatin1Char('<') + tag + QLatin1Char('>') + EscapeXML(text) + Ende(tag);
}

} // namespace imsxml

using namespace imsxml;

QString EscapeXML(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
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
    m_list.clear();
}

void TIMS_Writer::Finish()
{
    const QString ende = QStringLiteral("</enterprise>");
    if (m_list.isEmpty() || m_list.constLast() != ende)
        m_list.append(ende);
}

QString TIMS_Writer::DatumText(const QDate &d) const
{
    QString s = DateFormat;
    s.replace(QStringLiteral("YYYY"), QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')));
    s.replace(QStringLiteral("MM"), QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')));
    s.replace(QStringLiteral("DD"), QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0')));
    return s;
}

void TIMS_Writer::KopfSchreiben()
{
    const QDateTime jetzt = Uhr ? Uhr() : QDateTime::currentDateTime();
    // The declaration names the file's encoding; the value comes from the program.
    m_list.append(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(Encoding));
    m_list.append(Namespace.isEmpty()
                      ? Start(QStringLiteral("enterprise"))
                      : Start(QStringLiteral("enterprise"), {{QStringLiteral("xmlns"), Namespace}}));
    m_list.append(Start(QStringLiteral("properties")));
    m_list.append(Text(QStringLiteral("datasource"), Source));
    m_list.append(Text(QStringLiteral("target"), Target));
    m_list.append(Text(QStringLiteral("type"), WriteType));
    if (DateFormat != QLatin1String("DD-MM-YYYY"))
        m_list.append(
            Text(QStringLiteral("datetime"), DatumText(jetzt.date()) + QLatin1Char('T') +
                                                 jetzt.time().toString(QStringLiteral("HH:mm:ss"))));
    else
        m_list.append(Text(QStringLiteral("datetime"), DatumText(jetzt.date()) + QLatin1Char(' ') +
                                                           jetzt.time().toString(QStringLiteral("HH:mm"))));
    m_list.append(Ende(QStringLiteral("properties")));
}

QByteArray TIMS_Writer::Dokument()
{
    Finish();
    QString text;
    for (const QString &z : std::as_const(m_list)) {
        text += z;
        text += QStringLiteral("\r\n");
    }
    if (Encoding == QLatin1String("UTF-8"))
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return util::toWindows1252(text);
}

bool TIMS_Writer::SaveToFile(const QString &fileName, QString *fehler)
{
    QSaveFile f(fileName);
    const QByteArray bytes = Dokument();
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

void erweiterungen(TIMS_Writer *w, const QStringList &tags, const QStringList &werte)
{
    if (tags.isEmpty())
        return;
    w->Zeile(Start(QStringLiteral("extension")));
    for (qsizetype i = 0; i < tags.size(); ++i)
        w->Zeile(Maskiert(tags.at(i), werte.value(i)));
    w->Zeile(Ende(QStringLiteral("extension")));
}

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
    const bool namenOk = ForceNames ? !FamilyName.isEmpty() && !GivenName.isEmpty()
                                    : !FamilyName.isEmpty() || !GivenName.isEmpty();
    if (!namenOk)
        return;
    if (Writer->List().isEmpty())
        Writer->KopfSchreiben();
    TIMS_Writer *w = Writer;
    w->Zeile(Start(QStringLiteral("person"), {{QStringLiteral("recstatus"), RecStatus}}));
    imswriter_detail::sourcedid(w, ID);
    w->Zeile(Start(QStringLiteral("name")));
    w->Zeile(Maskiert(QStringLiteral("fn"), FamilyName + QLatin1Char(' ') + GivenName));
    w->Zeile(Start(QStringLiteral("n")));
    w->Zeile(Maskiert(QStringLiteral("family"), FamilyName));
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
    if (Writer->List().isEmpty())
        Writer->KopfSchreiben();
    TIMS_Writer *w = Writer;
    w->Zeile(Start(QStringLiteral("group"), {{QStringLiteral("recstatus"), RecStatus}}));
    imswriter_detail::sourcedid(w, ID);
    w->Zeile(Start(QStringLiteral("grouptype")));
    w->Zeile(Text(QStringLiteral("scheme"), Scheme));
    if (!LevelType.isEmpty()) {
        imswriter_detail::Zeile z;
        z.xml().writeStartElement(QStringLiteral("typevalue"));
        z.xml().writeAttribute(QStringLiteral("level"), Level);
        z.xml().writeCharacters(LevelType);
        z.xml().writeEndElement();
        w->Zeile(z.fertig());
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
    Membership_ID.clear();
    Member_ID.clear();
    IDType = QStringLiteral("1");
    Status = QStringLiteral("1");
    RoleType.clear();
}

void TMembership::Write()
{
    if (Writer->List().isEmpty())
        Writer->KopfSchreiben();
    TIMS_Writer *w = Writer;
    w->Zeile(Start(QStringLiteral("membership")));
    imswriter_detail::sourcedid(w, Membership_ID);
    w->Zeile(Start(QStringLiteral("member")));
    imswriter_detail::sourcedid(w, Member_ID);
    w->Zeile(Text(QStringLiteral("idtype"), IDType));
    if (!RoleType.isEmpty()) {
        // The receiving side expects the blank before the slash of this one element.
        QString rolle = Leer(QStringLiteral("role"),
                             {{QStringLiteral("recstatus"), RecStatus}, {QStringLiteral("roletype"), RoleType}});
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
