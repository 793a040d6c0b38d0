/*
 * Gives consenting teachers and students of one learning platform a user name and initial password
 * and stores them. CredentialsErzeugen checks the rights, parses the status and class lists, then
 * handles teachers before students. For each row the generator proposes a pair, and
 * CredentialSpeichern takes a key, inserts the credential and links it to the person's platform
 * row. A failure for one person becomes a message and the loop continues; missing rights, an
 * invalid list or a failed query ends the run with an error text.
 */
#include "exports/platform/zugangsdaten.h"

#include <QCoreApplication>
#include <QProgressBar>

#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/db/sqlutils.h"
#include "exports/platform/usernamegenerator.h"
#include "signin/mtnuser.h"

namespace zugangsdaten_detail {

// Holds the replacement rights check. As a function-local static it is built on first use, and it
// stays empty until a check is set.
std::function<bool()> &pruefung()
{
    static std::function<bool()> p;
    return p;
}

// For n = 3 this gives "?,?,?". For 0 it gives an empty text, which SQL rejects inside "in ()", so
// callers must make sure there is at least one value.
QString platzhalter(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

// "2, 6" yields 2 and 6, and an empty text succeeds with no values. A non-numeric part such as the
// x in "2,x" returns false, with the values before it already in out. Since the parts come back as
// numbers, they can be bound as parameters.
bool zahlen(const QString &liste, QVariantList &out)
{
    for (const QString &t : liste.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 v = t.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        out << v;
    }
    return true;
}

// Maximum and 0 at the start of a pass, one step per row, back to 0 at the end.
class Balken
{
public:
    Balken(QProgressBar *b, int max) : m_b(b)
    {
        if (m_b) {
            m_b->setMaximum(max);
            m_b->setValue(0);
        }
    }
    ~Balken()
    {
        if (m_b)
            m_b->setValue(0);
    }
    void schritt()
    {
        if (m_b) {
            m_b->setValue(m_b->value() + 1);
            // Lets the bar repaint during the loop while holding back clicks and keys, so the user
            // cannot trigger another action in the middle of a run.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }

private:
    QProgressBar *m_b;
};

} // namespace zugangsdaten_detail

bool ZugangsdatenRechte()
{
    // A replacement check decides alone; the signed-in user is then not consulted. Without one,
    // having no user means no rights, and a non-administrator needs both 12 and 92.
    if (zugangsdaten_detail::pruefung())
        return zugangsdaten_detail::pruefung()();
    return MtnUser && (MtnUser->IsAdmin() || (MtnUser->Darf(12) && MtnUser->Darf(92)));
}

void SetZugangsdatenRechtePruefung(std::function<bool()> pruefung)
{
    // Passing an empty function brings back the check of the signed-in user.
    zugangsdaten_detail::pruefung() = std::move(pruefung);
}

QString ZugangsdatenKeinRechtText()
{
    return QStringLiteral("Sie haben nicht das Recht, Benutzernamen und Initialkennworte für Schüler und "
                          "Lehrkräfte zu erzeugen, zu löschen oder auszugeben.");
}

TZugangsdatenLauf::TZugangsdatenLauf(db::Connection &con, TUsernameGenerator &generator)
    : m_con(con), m_gen(generator)
{
}

qint64 TZugangsdatenLauf::neueId(QString *fehler)
{
    // The key manager is used only if it works on this run's connection; otherwise the key would
    // come from a different database. In the other case GetNextID determines it on this
    // connection.
    if (PrimaryKeyManager && PrimaryKeyManager->Connection() == &m_con) {
        const qint64 id =
            PrimaryKeyManager->GetNewID(QStringLiteral("CredentialsLernplattformen"), QStringLiteral("ID"));
        if (id == 0)
            *fehler = PrimaryKeyManager->ErrorMessage();
        return id;
    }
    return GetNextID(&m_con, QStringLiteral("CredentialsLernplattformen"), QStringLiteral("ID"), fehler);
}

bool TZugangsdatenLauf::CredentialSpeichern(QChar typ, qint64 personId, const QString &kennwort,
                                            const QString &benutzername, int lernplattformId)
{
    const bool lehrer = typ == QLatin1Char('L');
    const QString wer = QStringLiteral("%1 %2")
                            .arg(lehrer ? QStringLiteral("Lehrkraft") : QStringLiteral("Schüler/-in"))
                            .arg(personId);
    const QString verknuepfen =
        lehrer
            ? QStringLiteral(
                  "update LehrerLernplattform set CredentialID=? where LehrerID=? and LernplattformID=?")
            : QStringLiteral(
                  "update SchuelerLernplattform set CredentialID=? where SchuelerID=? and LernplattformID=?");
    // Two attempts at most. If the insert with key 41 reports a duplicate, the second pass fetches
    // a fresh key and starts a new transaction; any other error, or a second duplicate, ends with
    // a message.
    for (int versuch = 0; versuch < 2; ++versuch) {
        QString fehler;
        const qint64 id = neueId(&fehler);
        if (id <= 0) {
            m_meldungen
                << QStringLiteral("%1: kein neuer Schlüssel für die Zugangsdaten (%2)").arg(wer, fehler);
            return false;
        }
        if (NachSchluessel)
            NachSchluessel(id);
        // Insert and link share this transaction, and commit comes only after both statements
        // succeeded. Otherwise a credential could remain that no person refers to.
        db::Transaction tx(m_con);
        if (!m_con.execute(QStringLiteral("insert into CredentialsLernplattformen (ID, LernplattformID, "
                                          "Benutzername, Initialkennwort) values (?, ?, ?, ?)"),
                           {id, lernplattformId, benutzername, kennwort})) {
            // Another client took the key meanwhile: once more with the next one.
            if (versuch == 0 && m_con.lastError().isDuplicateKey())
                continue;
            m_meldungen
                << QStringLiteral("%1: Zugangsdaten nicht gespeichert (%2)").arg(wer, m_con.lastErrorText());
            return false;
        }
        if (!m_con.execute(verknuepfen, {id, personId, lernplattformId}) || !tx.commit()) {
            m_meldungen
                << QStringLiteral("%1: Zugangsdaten nicht gespeichert (%2)").arg(wer, m_con.lastErrorText());
            return false;
        }
        return true;
    }
    m_meldungen << QStringLiteral("%1: Zugangsdaten nicht gespeichert (Schlüssel doppelt vergeben)").arg(wer);
    return false;
}

bool TZugangsdatenLauf::CredentialsErzeugen(int lernplattformId)
{
    using namespace zugangsdaten_detail;
    // Count, messages and error text describe the latest run only, so they are cleared before the
    // first possible return.
    m_neu = 0;
    m_meldungen.clear();
    m_fehler.clear();
    if (!(RechtePruefung ? RechtePruefung() : ZugangsdatenRechte())) {
        m_fehler = ZugangsdatenKeinRechtText();
        return false;
    }
    QVariantList status, klassen;
    if (!zahlen(StatusListe, status) || !zahlen(KlassenIDListe, klassen)) {
        m_fehler = QStringLiteral("Die Status- oder Klassenauswahl ist ungültig.");
        return false;
    }
    // With no status chosen the run uses status 2, which also keeps the "in" list of the student
    // query from being empty. An empty class list instead drops the class condition altogether.
    if (status.isEmpty())
        status << 2;
    // Each statement is prepared once for the whole run.
    db::StatementCache cache(m_con);
    db::ResultSet lehrer, schueler;
    if (!m_con.select(
            QStringLiteral("select L.ID, L.Vorname, L.Nachname from K_Lehrer L "
                           "join LehrerLernplattform P on P.LehrerID=L.ID "
                           "where L.Sichtbar='+' and P.LernplattformID=? and P.EinwilligungNutzung=1 "
                           "order by L.ID"),
            lehrer, {lernplattformId})) {
        m_fehler =
            QStringLiteral("Die Lehrkräfte konnten nicht gelesen werden: %1").arg(m_con.lastErrorText());
        return false;
    }
    // Shared by both passes; columns 0 to 2 must be ID, first name and last name. Neither query
    // looks at CredentialID, so the generator's result decides who gets a new pair. When it
    // returns false without an error text, the person is passed over silently. User names are
    // stored in lower case.
    const auto lauf = [&](QChar typ, const db::ResultSet &rs) {
        Balken b(ProgressBar, int(rs.rows.size()));
        for (const QVariantList &r : rs.rows) {
            QString vn = r.value(1).toString(), nn = r.value(2).toString(), bn, kw;
            if (m_gen.BenutzernameErzeugen(typ, r.value(0).toLongLong(), vn, nn, bn, kw)) {
                if (CredentialSpeichern(typ, r.value(0).toLongLong(), kw, bn.toLower(), lernplattformId))
                    ++m_neu;
            } else if (!m_gen.Fehler().isEmpty()) {
                m_meldungen << m_gen.Fehler();
            }
            b.schritt();
        }
    };
    // Teachers are already stored when the students are read. If that query fails, the method
    // returns false, yet the teachers' credentials remain and are counted in m_neu.
    lauf(QLatin1Char('L'), lehrer);
    // The values must follow the order of the placeholders: statuses, classes, platform. Statuses
    // "2,6" and class "11" give "in (?,?) and A.Klassen_ID in (?)" and four bound values.
    if (!m_con.select(
            QStringLiteral("select S.ID, S.Vorname, S.Name from Schueler S "
                           "join SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
                           "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 "
                           "join SchuelerLernplattform P on P.SchuelerID=S.ID "
                           "where S.Geloescht='-' and S.Status in (%1)%2 and P.LernplattformID=? and "
                           "P.EinwilligungNutzung=1 order by S.Name, S.Vorname, S.ID")
                .arg(platzhalter(status.size()),
                     klassen.isEmpty()
                         ? QString()
                         : QStringLiteral(" and A.Klassen_ID in (%1)").arg(platzhalter(klassen.size()))),
            schueler, status + klassen + QVariantList{lernplattformId})) {
        m_fehler = QStringLiteral("Die Schüler konnten nicht gelesen werden: %1").arg(m_con.lastErrorText());
        return false;
    }
    lauf(QLatin1Char('S'), schueler);
    return true;
}
