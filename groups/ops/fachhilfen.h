#pragma once

// Small helpers the subject operations share: ID lists for IN from integers, the students the
// rights test left out, and the administrator test where an action runs.

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace groups {

class TGruppenLauf;

// "3,5,9" from integers; "-1" for an empty list, so that IN () never arises.
QString IdListe(const QList<qint64> &ids);
// "Name, Vorname" of a student; "Schüler <ID>" when it cannot be read.
QString SchuelerName(db::Connection &con, qint64 schuelerId);
// Names each selected student outside the permitted list in the findings as skipped.
void UebersprungeneNennen(TGruppenLauf &lauf, const QList<qint64> &auswahl, const QList<qint64> &erlaubt);
// Whether the signed-in user is an administrator; false without a signed-in user.
bool IstAdministrator();
// Removes the partial grades and course memberships of subject rows before the rows go.
bool AnhaengendeDatenLoeschen(db::Connection &con, const QList<qint64> &leistungsIds);

} // namespace groups
