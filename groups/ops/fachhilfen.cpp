/*
 * Turns integer IDs into SQL list text, reads student names for messages and clears what hangs on
 * subject rows, so that the subject operations share one way of doing this. The lists come from
 * integers alone, which is why they may stand in the statement text itself.
 */
#include "groups/ops/fachhilfen.h"

#include "core/db/connection.h"
#include "groups/gruppenlauf.h"
#include "groups/ops/faecherpruefungen.h"
#include "signin/mtnuser.h"

namespace groups {

QString IdListe(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return QStringLiteral("-1");
    QStringList teile;
    teile.reserve(ids.size());
    for (qint64 id : ids)
        teile << QString::number(id);
    return teile.join(QLatin1Char(','));
}

QString SchuelerName(db::Connection &con, qint64 schuelerId)
{
    db::ResultSet rs;
    if (con.select(QStringLiteral("select Name, Vorname from Schueler where ID=?"), rs, {schuelerId}) &&
        !rs.rows.isEmpty())
        return rs.rows.at(0).at(0).toString() + QStringLiteral(", ") + rs.rows.at(0).at(1).toString();
    return QStringLiteral("Schüler %1").arg(schuelerId);
}

void UebersprungeneNennen(TGruppenLauf &lauf, const QList<qint64> &auswahl, const QList<qint64> &erlaubt)
{
    for (qint64 id : auswahl)
        if (!erlaubt.contains(id))
            lauf.befunde() << QStringLiteral("%1: übersprungen (keine Berechtigung)")
                                  .arg(SchuelerName(lauf.connection(), id));
}

bool IstAdministrator()
{
    return MtnUser && MtnUser->IsAdmin();
}

bool AnhaengendeDatenLoeschen(db::Connection &con, const QList<qint64> &leistungsIds)
{
    // Without rows there is nothing to clear; this counts as success and no statement runs.
    if (leistungsIds.isEmpty())
        return true;
    // The memberships go first; if that step fails, the partial grades stay untouched and the
    // caller gets false.
    return KursSchuelerLoeschenMitLeistungsIDs(con, IdListe(leistungsIds)) &&
           con.execute(QStringLiteral("delete from SchuelerEinzelleistungen where Leistung_ID in (%1)")
                           .arg(IdListe(leistungsIds)));
}

} // namespace groups
