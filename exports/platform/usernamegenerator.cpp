/*
 * Forms unique user names and initial passwords for the persons of one learning platform. A
 * constructor prepares the character replacements, SetLernplattformID() selects the platform and
 * loads its settings, and CredentialsHolen() takes in the existing accounts; only then can
 * BenutzernameErzeugen() avoid names already in use. Existing and new accounts both pass through
 * PersonHinzu(), which keeps the person list and the two lookup sets in step. New accounts stay in
 * memory here; the database is changed only when assignments are removed or settings saved.
 * Failures are described in m_fehler, which most calls clear at their start.
 */
#include "exports/platform/usernamegenerator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/memtable.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"

namespace {

// A uniformly drawn number below n (n at most 256): bytes from RAND_bytes, those of the
// incomplete last round rejected.
int zufall(int n)
{
    // For n = 10 the limit is 250: the bytes 250 to 255 are drawn again, since they would make 0
    // to 5 more frequent than 6 to 9. For n = 4 the limit is 256 and no byte is rejected. n must
    // be at least 1.
    const int grenze = 256 - 256 % n;
    unsigned char b = 0;
    for (;;) {
        if (RAND_bytes(&b, 1) != 1)
            continue; // the generator seeds itself from the system; a failed call is retried
        if (b < grenze)
            return b % n;
    }
}

// The characters up to the first blank.
QString ersterTeil(const QString &s)
{
    const qsizetype i = s.indexOf(QLatin1Char(' '));
    return i < 0 ? s : s.left(i);
}

// Keeps the code range from "0" to "z": digits, letters and the signs between them, among them the
// underscore that TextErsetzen() puts in. Hyphens, apostrophes, blanks and remaining accented
// letters drop out, so "O'Neil-Kurz" becomes "ONeilKurz".
QString gefiltert(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (c.unicode() >= 48 && c.unicode() <= 122)
            out += c;
    return out;
}

} // namespace

// Client and table fall back to the global ones when null. A failure shows only in m_fehler, and
// SetLernplattformID() clears that, so it has to be read before.
TUsernameGenerator::TUsernameGenerator(int schulNr, db::Connection *conn, const QString &dbFmt,
                                       rest::TTessilRESTHandler *client, db::Dataset *tabelle)
    : m_schulNr(schulNr), m_conn(conn), m_dbFmt(dbFmt)
{
    if (!client)
        client = rest::RESTHandler;
    if (!tabelle && rest::DM_REST)
        tabelle = rest::DM_REST->mtblUnicodeUmwandlung;
    if (!client || !tabelle) {
        m_fehler = QStringLiteral("Die Tabelle der Unicode-Umwandlung ist nicht verfügbar.");
        return;
    }
    if (!client->UnicodeUmwandlungHolen(*tabelle)) {
        m_fehler = QStringLiteral("Die Tabelle der Unicode-Umwandlung konnte nicht geladen werden.");
        if (!client->FFehlerMeldungen.isEmpty())
            m_fehler += QLatin1Char('\n') + client->FFehlerMeldungen.join(QLatin1Char('\n'));
    }
    // Also reached after a failed fetch: if the table is active, its rows are used all the same.
    // If one of the two columns is missing, no replacements are taken over.
    if (tabelle->isActive()) {
        const int iz = tabelle->fieldIndex(QStringLiteral("Unicodezeichen"));
        const int ie = tabelle->fieldIndex(QStringLiteral("Ersatzzeichen"));
        if (iz >= 0 && ie >= 0)
            for (int row = 0; row < tabelle->recordCount(); ++row) {
                const QString z = tabelle->rowValue(row, iz).toString();
                if (z.isEmpty())
                    continue;
                TUnicodeErsetzung e{z, tabelle->rowValue(row, ie).toString()};
                // The lookup is by the first code point only, and the first entry for a character
                // wins; m_ersetzungen still keeps every non-empty entry in its order.
                const char32_t code = z.toUcs4().value(0);
                if (!m_ersatz.contains(code))
                    m_ersatz.insert(code, e.Ersatzzeichen);
                m_ersetzungen.push_back(std::move(e));
            }
        tabelle->close();
    }
}

TUsernameGenerator::TUsernameGenerator(int schulNr, db::Connection *conn, const QString &dbFmt,
                                       std::vector<TUnicodeErsetzung> ersetzungen)
    : m_schulNr(schulNr), m_conn(conn), m_dbFmt(dbFmt), m_ersetzungen(std::move(ersetzungen))
{
    // Walks the member because the parameter has already been moved from. An empty UnicodeZeichen
    // gives code 0 and gets no lookup entry.
    for (const TUnicodeErsetzung &e : m_ersetzungen) {
        const char32_t code = e.UnicodeZeichen.toUcs4().value(0);
        if (code && !m_ersatz.contains(code))
            m_ersatz.insert(code, e.Ersatzzeichen);
    }
}

TUsernameGenerator::~TUsernameGenerator() = default;

// Applies when a platform has no stored configuration. "Anna Maria" "Schmidt" then becomes
// "Anna.Schmidt" plus the suffix; the suffixes themselves are not touched here.
void TUsernameGenerator::StandardEinstellungen()
{
    Namensfolge = QStringLiteral("VN");
    ZeichenVorname = 20;
    ZeichenNachname = 30;
    TrennzeichenName = QStringLiteral(".");
    MaximaleLaengeBenutzername = 100;
    KennwortLaenge = 8;
    SonderzeichenImNamenErsetzen = true;
    NurErsterVorname = true;
    NurErsterNachname = true;
    KennwortMitSonderzeichen = false;
}

bool TUsernameGenerator::SetLernplattformID(int id)
{
    m_lernplattformID = id;
    return EinstellungenLaden();
}

// On a false return the naming and password settings keep their previous values, so the caller
// must not go on generating names for the new platform.
bool TUsernameGenerator::EinstellungenLaden()
{
    m_fehler.clear();
    m_bezeichnung.clear();
    db::ResultSet rs;
    if (!m_conn ||
        !m_conn->select(QStringLiteral("select BenutzernameSuffixLehrer, BenutzernameSuffixSchueler, "
                                       "Konfiguration, Bezeichnung from Lernplattformen where ID=?"),
                        rs, {m_lernplattformID})) {
        m_fehler = QStringLiteral("Die Einstellungen der Lernplattform konnten nicht gelesen werden: %1")
                       .arg(m_conn ? m_conn->lastErrorText() : QString());
        return false;
    }
    QString konfiguration;
    BenutzernameSuffixLehrer.clear();
    BenutzernameSuffixSchueler.clear();
    // An ID without a row is not an error: the suffixes stay empty and the defaults apply.
    if (!rs.rows.isEmpty()) {
        const QVariantList &r = rs.rows.first();
        BenutzernameSuffixLehrer = r.value(0).toString();
        BenutzernameSuffixSchueler = r.value(1).toString();
        konfiguration = r.value(2).toString();
        m_bezeichnung = r.value(3).toString();
    }
    if (konfiguration.trimmed().isEmpty()) {
        StandardEinstellungen();
        return true;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(konfiguration.toUtf8(), &err);
    // Broken JSON is reported rather than replaced by the defaults, which would silently change
    // the form of the names.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        m_fehler = QStringLiteral("Die gespeicherten Einstellungen der Lernplattform \"%1\" sind fehlerhaft. "
                                  "Bitte die Einstellungen der Lernplattform neu speichern.")
                       .arg(m_bezeichnung.isEmpty() ? QString::number(m_lernplattformID) : m_bezeichnung);
        return false;
    }
    const QJsonObject o = doc.object();
    // A missing key yields empty text, 0 or false, not the value from StandardEinstellungen(). The
    // stored object therefore has to be complete, as EinstellungenAlsJson() writes it.
    Namensfolge = o.value(QLatin1String("Namensfolge")).toString();
    ZeichenVorname = o.value(QLatin1String("ZeichenVorname")).toInt();
    ZeichenNachname = o.value(QLatin1String("ZeichenNachname")).toInt();
    TrennzeichenName = o.value(QLatin1String("TrennzeichenName")).toString();
    MaximaleLaengeBenutzername = o.value(QLatin1String("MaximaleLaengeBenutzername")).toInt();
    KennwortLaenge = o.value(QLatin1String("KennwortLaenge")).toInt();
    SonderzeichenImNamenErsetzen = o.value(QLatin1String("SonderzeichenImNamenErsetzen")).toBool();
    NurErsterVorname = o.value(QLatin1String("NurErsterVorname")).toBool();
    NurErsterNachname = o.value(QLatin1String("NurErsterNachname")).toBool();
    KennwortMitSonderzeichen = o.value(QLatin1String("KennwortMitSonderzeichen")).toBool();
    return true;
}

// Needs the platform ID to be set. Takes in the complete accounts first and removes obsolete
// assignments afterwards, so a false return from the removal leaves the accounts already taken in.
bool TUsernameGenerator::CredentialsHolen()
{
    m_fehler.clear();
    if (!m_conn) {
        m_fehler = QStringLiteral("Keine Datenbankverbindung.");
        return false;
    }
    // The credential is joined in: one query per kind instead of one per person.
    db::ResultSet schueler, lehrer;
    // The left join keeps assignments without a credential, so that leavers among them are found
    // and removed too. The second query runs only if the first succeeded.
    if (!m_conn->select(
            QStringLiteral("select S.ID, S.Status, S.Geloescht, S.Name, S.Vorname, SLP.CredentialID, "
                           "C.Benutzername, C.Initialkennwort from Schueler S "
                           "join SchuelerLernplattform SLP on SLP.SchuelerID=S.ID "
                           "left join CredentialsLernplattformen C on C.ID=SLP.CredentialID "
                           "where SLP.LernplattformID=? order by S.ID"),
            schueler, {m_lernplattformID}) ||
        !m_conn->select(QStringLiteral("select L.ID, L.Sichtbar, L.Nachname, L.Vorname, LLP.CredentialID, "
                                       "C.Benutzername, C.Initialkennwort from K_Lehrer L "
                                       "join LehrerLernplattform LLP on LLP.LehrerID=L.ID "
                                       "left join CredentialsLernplattformen C on C.ID=LLP.CredentialID "
                                       "where LLP.LernplattformID=? order by L.ID"),
                        lehrer, {m_lernplattformID})) {
        m_fehler = QStringLiteral("Die Zugangsdaten der Lernplattform konnten nicht gelesen werden: %1")
                       .arg(m_conn->lastErrorText());
        return false;
    }

    QList<qint64> wegSchueler, wegLehrer;
    m_personen.reserve(m_personen.size() + size_t(schueler.rows.size() + lehrer.rows.size()));
    for (const QVariantList &r : std::as_const(schueler.rows)) {
        const int status = r.value(1).toInt();
        // These persons are only noted here and do not enter the person list; their assignments
        // are deleted after both loops.
        if (status == 8 || status == 9 || r.value(2).toString() == QLatin1String("+")) {
            wegSchueler << r.value(0).toLongLong();
            continue;
        }
        // Without a complete credential the person stays unknown, so BenutzernameErzeugen() can
        // still create an account for them.
        if (r.value(5).isNull() || r.value(6).toString().isEmpty() || r.value(7).toString().isEmpty())
            continue;
        PersonHinzu(QLatin1Char('S'), r.value(0).toLongLong(), r.value(4).toString(), r.value(3).toString(),
                    r.value(6).toString(), r.value(7).toString());
    }
    for (const QVariantList &r : std::as_const(lehrer.rows)) {
        // Only an explicit "-" counts as hidden; a null value leaves the teacher in.
        if (r.value(1).toString() == QLatin1String("-")) {
            wegLehrer << r.value(0).toLongLong();
            continue;
        }
        if (r.value(4).isNull() || r.value(5).toString().isEmpty() || r.value(6).toString().isEmpty())
            continue;
        PersonHinzu(QLatin1Char('L'), r.value(0).toLongLong(), r.value(3).toString(), r.value(2).toString(),
                    r.value(5).toString(), r.value(6).toString());
    }

    if (wegSchueler.isEmpty() && wegLehrer.isEmpty())
        return true;
    // The assignments of leavers and hidden teachers go in one transaction.
    db::Transaction tx(*m_conn);
    for (qint64 id : std::as_const(wegSchueler))
        if (!m_conn->execute(QStringLiteral("delete from SchuelerLernplattform where SchuelerID=? and "
                                            "LernplattformID=?"),
                             {id, m_lernplattformID}))
            goto fehler;
    for (qint64 id : std::as_const(wegLehrer))
        if (!m_conn->execute(QStringLiteral("delete from LehrerLernplattform where LehrerID=? and "
                                            "LernplattformID=?"),
                             {id, m_lernplattformID}))
            goto fehler;
    // A failed commit runs on into the error branch below, the same one that the failed deletes
    // jump to.
    if (tx.commit())
        return true;
fehler:
    m_fehler = QStringLiteral("Die Zuordnungen zur Lernplattform konnten nicht entfernt werden: %1")
                   .arg(m_conn->lastErrorText());
    return false;
}

// Only the name parts are filtered; separator and suffix go in as configured, so the "." survives
// although it lies outside the filter's range. Any Namensfolge other than "VN" puts the surname
// first, and any type other than "L" gets the student suffix.
QString TUsernameGenerator::Zusammensetzen(QChar typ, const QString &v, const QString &n) const
{
    const QString fv = gefiltert(v);
    const QString fn = gefiltert(n);
    QString s = Namensfolge == QLatin1String("VN") ? fv + TrennzeichenName + fn : fn + TrennzeichenName + fv;
    s += typ == QLatin1Char('L') ? BenutzernameSuffixLehrer : BenutzernameSuffixSchueler;
    return s;
}

// vn and nn are input and output, while bn and kw are set only on success. False with an empty
// m_fehler means the person already has an account; false with a text means no name fits the
// maximum length.
bool TUsernameGenerator::BenutzernameErzeugen(QChar typ, qint64 id, QString &vn, QString &nn, QString &bn,
                                              QString &kw)
{
    m_fehler.clear();
    if (m_bekannt.contains(Schluessel(typ, id)))
        return false;

    // The first part is cut off while the blanks are still there; removed earlier, "Anna Maria"
    // would turn into "AnnaMaria".
    QString v = NurErsterVorname ? ersterTeil(vn) : vn;
    QString n = NurErsterNachname ? ersterTeil(nn) : nn;
    v = TextErsetzen(v).remove(QLatin1Char(' '));
    n = TextErsetzen(n).remove(QLatin1Char(' '));
    // Truncation follows the replacement because a substitute may be longer than its character. A
    // limit of 0 or less means unlimited.
    if (ZeichenVorname > 0)
        v.truncate(ZeichenVorname);
    if (ZeichenNachname > 0)
        n.truncate(ZeichenNachname);

    QString name = Zusammensetzen(typ, v, n);
    // The first name gives way first, down to one character, then the surname. With a maximum of
    // 10 and no suffix "Anna.Schmidt" (12) becomes "Ann.Schmidt" and then "An.Schmidt". Each pass
    // shortens a part or returns, so the loop ends.
    while (name.size() > MaximaleLaengeBenutzername) {
        if (v.size() >= 2)
            v.chop(1);
        else if (!n.isEmpty())
            n.chop(1);
        else {
            // Separator and suffix alone exceed the maximum: no name can ever fit.
            m_fehler =
                QStringLiteral("Für %1 %2 lässt sich kein Benutzername mit höchstens %3 Zeichen bilden. "
                               "Bitte in den Einstellungen der Lernplattform \"%4\" die maximale Länge, "
                               "das Trennzeichen und die Suffixe prüfen.")
                    .arg(vn.trimmed(), nn.trimmed())
                    .arg(MaximaleLaengeBenutzername)
                    .arg(m_bezeichnung);
            return false;
        }
        name = Zusammensetzen(typ, v, n);
    }

    // The number is attached to the unchanged surname, giving "Schmidt2" and then "Schmidt3"
    // rather than "Schmidt23". Names are compared in lower case, as m_namen stores them, so
    // "anna.schmidt" also blocks "Anna.Schmidt".
    const QString basis = n;
    for (int zaehler = 1; m_namen.contains(name.toLower());) {
        ++zaehler;
        n = basis + QString::number(zaehler);
        name = Zusammensetzen(typ, v, n);
    }

    const QString kennwort = KennwortErzeugen(KennwortLaenge, KennwortMitSonderzeichen);
    // Recording the person at once reserves the name for the following calls. It happens before
    // the replacement below, so the list keeps the original spelling.
    PersonHinzu(typ, id, vn, nn, name, kennwort);
    bn = name;
    kw = kennwort;
    // This setting affects only the names handed back; for the user name the characters are always
    // replaced.
    if (SonderzeichenImNamenErsetzen) {
        vn = TextErsetzen(vn);
        nn = TextErsetzen(nn);
    }
    return true;
}

void TUsernameGenerator::PersonHinzu(QChar typ, qint64 id, const QString &vn, const QString &nn,
                                     const QString &bn, const QString &kw)
{
    TUsernamePerson p;
    p.ID = id;
    p.Typ = typ;
    p.Vorname = vn.trimmed();
    p.Nachname = nn.trimmed();
    p.Benutzername = bn.trimmed();
    p.InitialKennwort = kw.trimmed();
    // The key combines type and ID because students and teachers come from separate tables, where
    // the same ID can occur in both.
    m_bekannt.insert(Schluessel(typ, id));
    // Has to precede the push_back, which moves p and its texts away.
    m_namen.insert(p.Benutzername.toLower());
    m_personen.push_back(std::move(p));
}

QString TUsernameGenerator::TextErsetzen(const QString &txt) const
{
    QString out;
    out.reserve(txt.size());
    // Works on code points, so a character outside the basic plane gives one underscore, not two.
    // "ł" (322) is looked up in the table, "ș" (537) becomes "_" even if the table has an entry
    // for it. Characters up to 384 without an entry stay as they are.
    for (const char32_t c : txt.toUcs4()) {
        if (c > 384) {
            out += QLatin1Char('_');
            continue;
        }
        const auto it = m_ersatz.constFind(c);
        if (it != m_ersatz.constEnd())
            out += it.value();
        else
            out += QChar(char16_t(c));
    }
    return out;
}

// Each character first draws one of four classes, then a character from it. At most one capital
// and one special character are accepted; a refused draw is repeated without using up a position.
// Lower case and digits remain available, so the loop ends. A length of 0 or less gives empty
// text.
QString TUsernameGenerator::KennwortErzeugen(int laenge, bool mitSonderzeichen)
{
    static const char *const klassen[4] = {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                           "0123456789", "$!#"};
    // Each size must match the length of the string at the same index, as it limits the position
    // drawn from it.
    static const int groessen[4] = {26, 26, 10, 3};
    QString s;
    bool gross = false, sonder = false;
    while (s.size() < laenge) {
        const int k = zufall(4);
        if (k == 1) {
            if (gross)
                continue;
            gross = true;
        } else if (k == 3) {
            if (!mitSonderzeichen || sonder)
                continue;
            sonder = true;
        }
        s += QLatin1Char(klassen[k][zufall(groessen[k])]);
    }
    return s;
}

// The keys must match those read in EinstellungenLaden(). The suffixes are absent because they
// have columns of their own.
QString TUsernameGenerator::EinstellungenAlsJson() const
{
    nlohmann::ordered_json j;
    j["Namensfolge"] = Namensfolge.toStdString();
    j["ZeichenVorname"] = ZeichenVorname;
    j["ZeichenNachname"] = ZeichenNachname;
    j["TrennzeichenName"] = TrennzeichenName.toStdString();
    j["MaximaleLaengeBenutzername"] = MaximaleLaengeBenutzername;
    j["KennwortLaenge"] = KennwortLaenge;
    j["SonderzeichenImNamenErsetzen"] = SonderzeichenImNamenErsetzen;
    j["NurErsterVorname"] = NurErsterVorname;
    j["NurErsterNachname"] = NurErsterNachname;
    j["KennwortMitSonderzeichen"] = KennwortMitSonderzeichen;
    return QString::fromStdString(j.dump());
}

bool TUsernameGenerator::SaveSettings(const QString &sSuffix, const QString &lSuffix)
{
    m_fehler.clear();
    // The values follow the statement's order, student suffix before teacher suffix. Empty
    // suffixes are stored as null and read back as empty text.
    const QVariantList werte{EinstellungenAlsJson(), sSuffix.isEmpty() ? QVariant() : QVariant(sSuffix),
                             lSuffix.isEmpty() ? QVariant() : QVariant(lSuffix), m_lernplattformID};
    const QString sql =
        QStringLiteral("update Lernplattformen set Konfiguration=?, BenutzernameSuffixSchueler=?, "
                       "BenutzernameSuffixLehrer=? where ID=?");
    bool ok = false;
    // If the global handler works on the same connection, the update goes through it; otherwise it
    // is executed directly.
    if (TransactionHandler && TransactionHandler->Connection() == m_conn) {
        ok = TransactionHandler->DoExecute(sql, werte);
        if (!ok)
            m_fehler = TransactionHandler->MessageText();
    } else if (m_conn) {
        ok = m_conn->execute(sql, werte);
        if (!ok)
            m_fehler = m_conn->lastErrorText();
    }
    // The suffix members change only after a successful write, so generated names do not use
    // suffixes that were not saved.
    if (ok) {
        BenutzernameSuffixSchueler = sSuffix;
        BenutzernameSuffixLehrer = lSuffix;
    }
    return ok;
}
