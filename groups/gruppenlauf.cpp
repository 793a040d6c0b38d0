#include "groups/gruppenlauf.h"

#include <QCoreApplication>

#include "core/db/connection.h"

namespace groups {

namespace {

int g_laeufe = 0;
TGruppenLauf::Fortschritt &standardFortschritt()
{
    static TGruppenLauf::Fortschritt fortschritt;
    return fortschritt;
}

const QString kSavepoint = QStringLiteral("tessil_gruppe");

} // namespace

QStringList TLaufErgebnis::meldungsZeilen(const QStringList &befunde) const
{
    QStringList zeilen = befunde;
    for (const TLaufFehler &f : fehler)
        zeilen << QStringLiteral("%1: %2").arg(f.name, f.meldung);
    if (zurueckgenommen)
        zeilen << QStringLiteral("Abbruch durch Benutzer; es wurde nichts geändert.");
    else if (abgebrochen)
        zeilen << QStringLiteral("Abbruch durch Benutzer");
    return zeilen;
}

TGruppenLauf::TGruppenLauf(db::Connection &connection) : m_connection(connection)
{
    ++g_laeufe;
}

TGruppenLauf::~TGruppenLauf()
{
    --g_laeufe;
}

bool TGruppenLauf::laeuft()
{
    return g_laeufe > 0;
}

void TGruppenLauf::setStandardFortschritt(Fortschritt fortschritt)
{
    standardFortschritt() = std::move(fortschritt);
}

TGruppenLauf::Fortschritt TGruppenLauf::standardFortschrittHolen()
{
    return standardFortschritt();
}

QString TGruppenLauf::name(qint64 schuelerId) const
{
    const QString n = m_namen ? m_namen(schuelerId) : QString();
    return n.isEmpty() ? QStringLiteral("Schüler %1").arg(schuelerId) : n;
}

bool TGruppenLauf::beginne()
{
    m_savepoint = m_connection.inTransaction();
    if (m_savepoint)
        return m_connection.execute(QStringLiteral("SAVEPOINT ") + kSavepoint);
    return m_connection.begin();
}

bool TGruppenLauf::beende(bool behalten)
{
    if (m_savepoint) {
        if (behalten)
            return m_connection.execute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
        m_connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        m_connection.execute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
        return false;
    }
    if (behalten)
        return m_connection.commit();
    m_connection.rollback();
    return false;
}

bool TGruppenLauf::fortschritt(int erledigt, int gesamt)
{
    const Fortschritt &f = m_fortschritt ? m_fortschritt : standardFortschritt();
    if (f && !f(erledigt, gesamt))
        m_abgebrochen = true;
    return !m_abgebrochen;
}

TLaufErgebnis TGruppenLauf::ueberSchueler(const QList<qint64> &schuelerIds, const Schritt &schritt)
{
    TLaufErgebnis ergebnis;
    const Fortschritt &fortschritt = m_fortschritt ? m_fortschritt : standardFortschritt();
    db::StatementCache cache(m_connection);
    const int gesamt = int(schuelerIds.size());
    for (int i = 0; i < gesamt; ++i) {
        if (fortschritt && !fortschritt(i, gesamt)) {
            m_abgebrochen = ergebnis.abgebrochen = true;
            break;
        }
        const qint64 id = schuelerIds.at(i);
        bool verbindungWeg = false;
        if (!beginne()) {
            verbindungWeg = m_connection.lastError().isConnectionLoss();
            ergebnis.fehler.append({id, name(id), m_connection.lastErrorText()});
        } else {
            const QString fehler = schritt(id);
            if (fehler.isEmpty() && beende(true))
                ++ergebnis.bearbeitet;
            else {
                const QString meldung = fehler.isEmpty() ? m_connection.lastErrorText() : fehler;
                verbindungWeg = m_connection.lastError().isConnectionLoss();
                beende(false);
                ergebnis.fehler.append({id, name(id), meldung});
            }
        }
        // Without the database the other students would only each fail the same way.
        if (verbindungWeg && i + 1 < gesamt) {
            ergebnis.fehler.append(
                {0, QStringLiteral("Abbruch"),
                 QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen; die übrigen %1 Schüler "
                                "wurden nicht bearbeitet. Starten Sie den Vorgang erneut, sobald der "
                                "Datenbankserver wieder erreichbar ist.")
                     .arg(gesamt - i - 1)});
            break;
        }
        QCoreApplication::processEvents();
    }
    if (fortschritt && !ergebnis.abgebrochen)
        fortschritt(gesamt, gesamt);
    return ergebnis;
}

TLaufErgebnis TGruppenLauf::alsEinheit(const std::function<QString()> &arbeit)
{
    TLaufErgebnis ergebnis;
    if (!beginne()) {
        ergebnis.fehler.append({0, QStringLiteral("Datenbank"), m_connection.lastErrorText()});
        return ergebnis;
    }
    const QString fehler = arbeit();
    if (m_abgebrochen) {
        beende(false);
        ergebnis.abgebrochen = ergebnis.zurueckgenommen = true;
        return ergebnis;
    }
    if (fehler.isEmpty() && beende(true)) {
        ergebnis.bearbeitet = 1;
        return ergebnis;
    }
    const QString meldung = fehler.isEmpty() ? m_connection.lastErrorText() : fehler;
    beende(false);
    ergebnis.fehler.append({0, QStringLiteral("Alle Schüler"), meldung});
    return ergebnis;
}

} // namespace groups
