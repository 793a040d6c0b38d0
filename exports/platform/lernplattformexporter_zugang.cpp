// Clearing the stored credentials of a learning platform before they are made anew.

#include "core/db/connection.h"
#include "exports/platform/lernplattformexporter.h"

namespace lernplattformzugang_detail {

// The integers of a comma list; false for a piece that is no number.
bool zahlen(const QString &liste, QVariantList &out)
{
    // Empty pieces are skipped, so "2,,3" gives 2 and 3, and an empty list succeeds with no
    // values. A piece of blanks only is not empty and fails like any other non-number. On failure
    // out keeps the numbers read before the bad piece, so the caller must discard it.
    for (const QString &t : liste.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 v = t.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        out << v;
    }
    return true;
}

// For n = 3 this gives "?,?,?", one mark for each value bound later. For n = 0 the text is empty
// and "in ()" would be no valid condition, so callers must handle an empty list first.
QString platzhalter(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

} // namespace lernplattformzugang_detail

bool TLernplattformExporter::CredentialsLeeren()
{
    using namespace lernplattformzugang_detail;
    m_fehler.clear();
    m_geleert = 0;
    QVariantList status, klassen;
    // An empty status list is refused because its "in" condition is always part of the query. An
    // empty class list is allowed: the class condition is then left out.
    if (!zahlen(StatusListe, status) || !zahlen(KlassenIDListe, klassen) || status.isEmpty()) {
        m_fehler = QStringLiteral("Die Status- oder Klassenauswahl ist ungültig.");
        return false;
    }
    // The term row of the class the student is in (WechselNr 0), as the credential run takes it: a
    // class changer is cleared only with the class that makes his or her credentials anew.
    const QString sqlSchueler =
        QStringLiteral("select distinct S.ID, S.Status, S.Geloescht, P.CredentialID from Schueler S "
                       "join SchuelerLernplattform P on P.SchuelerID=S.ID "
                       "join SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
                       "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 "
                       "where P.LernplattformID=? and P.CredentialID is not null and S.Status in (%1)%2 "
                       "order by S.ID")
            .arg(platzhalter(status.size()),
                 klassen.isEmpty()
                     ? QString()
                     : QStringLiteral(" and A.Klassen_ID in (%1)").arg(platzhalter(klassen.size())));
    db::ResultSet schueler, lehrer;
    // The values are bound by position: platform, then statuses, then classes, as the marks stand
    // in the text. Both lists are read before the first change, so a failed read leaves the data
    // untouched.
    if (!m_con.select(sqlSchueler, schueler, QVariantList{LernplattformID} + status + klassen) ||
        !m_con.select(
            QStringLiteral("select L.ID, L.Sichtbar, P.CredentialID from K_Lehrer L "
                           "join LehrerLernplattform P on P.LehrerID=L.ID "
                           "where P.LernplattformID=? and P.CredentialID is not null order by L.ID"),
            lehrer, {LernplattformID})) {
        m_fehler = QStringLiteral("Die Zugangsdaten der Lernplattform konnten nicht gelesen werden: %1")
                       .arg(m_con.lastErrorText());
        return false;
    }

    // Link and credential row, or the consent row, of one person in one transaction.
    const auto person = [&](const QString &tabelle, const QString &spalte, const QVariant &id,
                            const QVariant &credential, bool bleibt) {
        db::Transaction tx(m_con);
        bool ok;
        // The link is set to NULL before the credential row goes, so no step leaves this person's
        // link pointing to a deleted row.
        if (bleibt)
            ok = m_con.execute(
                     QStringLiteral("update %1 set CredentialID=NULL where %2=? and LernplattformID=?")
                         .arg(tabelle, spalte),
                     {id, LernplattformID}) &&
                 m_con.execute(QStringLiteral("delete from CredentialsLernplattformen where ID=?"),
                               {credential});
        else
            ok = m_con.execute(
                QStringLiteral("delete from %1 where %2=? and LernplattformID=?").arg(tabelle, spalte),
                {id, LernplattformID});
        // Counted only after the commit, so Geleert() is also right when a later person fails.
        if (ok && tx.commit()) {
            ++m_geleert;
            return true;
        }
        m_fehler =
            QStringLiteral("Die Zugangsdaten konnten nicht entfernt werden: %1").arg(m_con.lastErrorText());
        return false;
    };
    for (const QVariantList &r : std::as_const(schueler.rows)) {
        const int st = r.value(1).toInt();
        // Status 8 or 9, or a "+" in Geloescht, removes the whole consent row. Status 2 with a
        // NULL in Geloescht reads as empty text, so the row stays and only its link is cleared.
        const bool bleibt = st != 8 && st != 9 && r.value(2).toString() != QLatin1String("+");
        if (!person(QStringLiteral("SchuelerLernplattform"), QStringLiteral("SchuelerID"), r.value(0),
                    r.value(3), bleibt))
            return false;
    }
    // The status and class choice does not limit the teachers. Only "-" counts as hidden; a NULL
    // in Sichtbar is treated as visible.
    for (const QVariantList &r : std::as_const(lehrer.rows))
        if (!person(QStringLiteral("LehrerLernplattform"), QStringLiteral("LehrerID"), r.value(0), r.value(2),
                    r.value(1).toString() != QLatin1String("-")))
            return false;
    return true;
}
