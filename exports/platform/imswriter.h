#pragma once

// The sync document for the learning platform (an IMS Enterprise dialect): kept in memory as the
// text of its lines, one element or element pair per line, written by three reusable items (person,
// group, membership). Every line is written as QXmlStreamWriter writes it, so every text and
// attribute value is escaped. The header goes in before the first item; Finish closes the root element.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TIMS_Writer;

class TPerson
{
public:
    explicit TPerson(TIMS_Writer *writer) : Writer(writer) {}

    QString RecStatus = QStringLiteral("1");
    QString Systemrole;
    QString Institutionrole;
    QString ID;
    QString FamilyName;
    QString GivenName;
    QDate Birthday; // null: no birthday
    QString EMail;
    QStringList ExtensionListValues;
    QStringList ExtensionListTags;
    bool ForceNames = true; // true: both name parts needed; false: one is enough

    void Init();
    void Write();

private:
    TIMS_Writer *Writer;
};

class TGroup
{
public:
    explicit TGroup(TIMS_Writer *writer) : Writer(writer) {}

    QString RecStatus = QStringLiteral("1");
    QString ID;
    QString Level = QStringLiteral("0");
    QString LevelType;
    QString Scheme;
    QString ShortName;
    QString LongName;
    QString Source_ID; // parent group; empty: no relationship
    QString Grade;
    QStringList ExtensionListTags;
    QStringList ExtensionListValues;

    void Init();
    void Write();

private:
    TIMS_Writer *Writer;
};

class TMembership
{
public:
    explicit TMembership(TIMS_Writer *writer) : Writer(writer) {}

    QString RecStatus = QStringLiteral("1");
    QString Membership_ID;
    QString Member_ID;
    QString IDType = QStringLiteral("1");
    QString Status = QStringLiteral("1");
    QString RoleType;

    void Init();
    void Write();

private:
    TIMS_Writer *Writer;
};

class TIMS_Writer
{
public:
    TIMS_Writer();
    ~TIMS_Writer();
    TIMS_Writer(const TIMS_Writer &) = delete;
    TIMS_Writer &operator=(const TIMS_Writer &) = delete;

    TPerson *Person() const { return m_person.get(); }
    TGroup *Group() const { return m_group.get(); }
    TMembership *Membership() const { return m_membership.get(); }
    // The lines so far.
    QStringList List() const;
    bool Leer() const { return m_zeilenAnfang.empty(); }

    QString Source;
    QString Target;
    QString WriteType;
    QString DateFormat = QStringLiteral("DD-MM-YYYY");
    QString Encoding = QStringLiteral("ISO-8859-1");
    QString Namespace;
    // The clock of the header's date and time (tests set a fixed one).
    std::function<QDateTime()> Uhr;

    void Init();
    void Finish();
    // The whole document as saved: lines with CR LF, UTF-8 with byte-order mark for "UTF-8",
    // Windows-1252 otherwise. Calls Finish.
    QByteArray Dokument();
    // Through QSaveFile; false with the file system's message in *fehler.
    bool SaveToFile(const QString &fileName, QString *fehler = nullptr);

    // A date in DateFormat (tokens YYYY, MM, DD).
    QString DatumText(const QDate &d) const;

    // Used by the items.
    void KopfSchreiben();
    void Zeile(const QString &zeile);

private:
    std::unique_ptr<TPerson> m_person;
    std::unique_ptr<TGroup> m_group;
    std::unique_ptr<TMembership> m_membership;
    QStringView ZeileBei(qsizetype i) const;

    // the document as saved, each line ended by CR LF, and where each line starts
    QString m_text;
    std::vector<qsizetype> m_zeilenAnfang;
};

// The escaping of element texts: & first, then <, >, double quote and apostrophe.
QString EscapeXML(const QString &text);

// One line as QXmlStreamWriter writes it.
namespace imsxml {
// <name a="v" ...>
QString Start(const QString &name, const QList<QPair<QString, QString>> &attribute = {});
// <name>text</name>
QString Text(const QString &name, const QString &text);
// <name a="v" ...>text</name>
QString TextMitAttributen(const QString &name, const QList<QPair<QString, QString>> &attribute,
                          const QString &text);
// <name a="v"/>
QString Leer(const QString &name, const QList<QPair<QString, QString>> &attribute = {});
// </name>
QString Ende(const QString &name);
} // namespace imsxml
