#pragma once

// User names and initial passwords for learning platforms. For one platform (a row of
// Lernplattformen) the generator loads the naming settings and the credentials already stored,
// then hands out, person by person, a user name unique among all persons it knows (without regard
// to case) and a random initial password. Storing new credentials is the caller's business; the
// generator only reads them (and drops the platform assignments of leavers and hidden teachers).
//
// Initial passwords leave this class only through BenutzernameErzeugen and Personen(); they are
// never put into Fehler() or any other message.

#include <QChar>
#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace rest {
class TTessilRESTHandler;
}

struct TUsernamePerson
{
    qint64 ID = 0;
    QChar Typ; // 'S' student, 'L' teacher
    QString Vorname;
    QString Nachname;
    QString Benutzername;
    QString InitialKennwort;
};

struct TUnicodeErsetzung
{
    QString UnicodeZeichen; // one character (a code point, possibly two UTF-16 units)
    QString Ersatzzeichen;
};

class TUsernameGenerator
{
public:
    // The replacement list comes from the administration server into `tabelle` (unset: the
    // program's TDM_REST table), which is closed afterwards. Without client or table the list stays
    // empty and Fehler() says so.
    TUsernameGenerator(int schulNr, db::Connection *conn, const QString &dbFmt,
                       rest::TTessilRESTHandler *client = nullptr, db::Dataset *tabelle = nullptr);
    // With the replacement list from elsewhere (the catalogue document of a run without server).
    TUsernameGenerator(int schulNr, db::Connection *conn, const QString &dbFmt,
                       std::vector<TUnicodeErsetzung> ersetzungen);
    ~TUsernameGenerator();
    TUsernameGenerator(const TUsernameGenerator &) = delete;
    TUsernameGenerator &operator=(const TUsernameGenerator &) = delete;

    // Settings.
    QString Namensfolge = QStringLiteral("VN");
    int ZeichenVorname = 0;
    int ZeichenNachname = 0;
    QString TrennzeichenName = QStringLiteral(".");
    int MaximaleLaengeBenutzername = 100;
    int KennwortLaenge = 8;
    bool SonderzeichenImNamenErsetzen = true;
    bool NurErsterVorname = true;
    bool NurErsterNachname = false;
    bool KennwortMitSonderzeichen = false;
    QString BenutzernameSuffixSchueler;
    QString BenutzernameSuffixLehrer;

    int LernplattformID() const { return m_lernplattformID; }
    // Stores the ID and loads the platform's settings; false (Fehler() set) for a stored
    // configuration that is not a JSON object or a database error.
    bool SetLernplattformID(int id);
    void StandardEinstellungen();

    // Loads the stored credentials of the platform; false (Fehler() set) on a database error.
    bool CredentialsHolen();
    // False and nothing changed for a person already known; also false (Fehler() set, nothing
    // changed) when no name within the maximum length can be formed.
    bool BenutzernameErzeugen(QChar typ, qint64 id, QString &vn, QString &nn, QString &bn, QString &kw);
    void PersonHinzu(QChar typ, qint64 id, const QString &vn, const QString &nn, const QString &bn,
                     const QString &kw);
    QString TextErsetzen(const QString &txt) const;
    // Uniform over the four classes and within each class (RAND_bytes with rejection); at most one
    // upper-case letter and one special character.
    static QString KennwortErzeugen(int laenge, bool mitSonderzeichen);
    // Writes the settings and the two suffixes (empty as NULL) in one update.
    bool SaveSettings(const QString &sSuffix, const QString &lSuffix);
    // The ten settings as the stored compact JSON text, members in their fixed order.
    QString EinstellungenAlsJson() const;

    const std::vector<TUsernamePerson> &Personen() const { return m_personen; }
    const std::vector<TUnicodeErsetzung> &Ersetzungen() const { return m_ersetzungen; }
    QString Fehler() const { return m_fehler; }
    QString Lernplattform() const { return m_bezeichnung; }

private:
    bool EinstellungenLaden();
    QString Zusammensetzen(QChar typ, const QString &v, const QString &n) const;
    static quint64 Schluessel(QChar typ, qint64 id) { return (quint64(typ.unicode()) << 48) ^ quint64(id); }

    int m_schulNr = 0;
    db::Connection *m_conn = nullptr;
    QString m_dbFmt;
    int m_lernplattformID = 0;
    QString m_bezeichnung;
    QString m_fehler;
    std::vector<TUsernamePerson> m_personen;
    std::vector<TUnicodeErsetzung> m_ersetzungen;
    QHash<char32_t, QString> m_ersatz; // first entry of each character
    QSet<quint64> m_bekannt;           // Typ and ID of every listed person
    QSet<QString> m_namen;             // lower-cased user names of every listed person
};
