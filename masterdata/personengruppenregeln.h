#pragma once

// The rules of the person groups without a window: the group kinds and the member kinds' texts,
// the member list's order, renumbering, the sort value of a new member, the addresses a mail goes
// to, and the refresh of the members' contact data from the teacher, student and guardian rows.
// Every value is bound; renumbering and the refresh each run in one transaction.

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// "Schulleitung", "Schulkonferenz", "Fachkonferenz", "Schülervertretung", "Sonstige".
QStringList PersonenGruppenArten();
bool PersonenGruppenArtGueltig(const QString &art);
// "L" "Lehrkraft/Schulpersonal", "S", "E", "A"; "?" for any other code.
QString PersonArtText(const QString &art);
// "Name, Vorname".
QString PersonNameVorname(const QString &name, const QString &vorname);

// The members of a group (":ID"), by name or by their sort value.
QString PersonenGruppenMitgliederSql(bool nachName);
// 10, 20, 30 ... for the member rows in the given order.
bool PersonenGruppenSortierungReorganisieren(db::Connection &c, const QList<qint64> &ids,
                                             QString *fehler = nullptr);
// The sort value an empty new member gets: the highest member ID of the group plus one.
qint64 PersonenGruppenNeueSortierung(db::Connection &c, qint64 gruppeId);

// The addresses a mail goes to: the marked members' non-empty addresses, or the current one's
// when none is marked; each once, in their order.
QStringList PersonenGruppenMailAdressen(const QStringList &markierte, const QString &aktuelle);

struct TPersonenAbgleich
{
    bool ok = false;
    int geaendert = 0; // member rows written
    QString fehler;
};
// Copies street, house number, postcode and place (from the place catalogue), phones and e-mail
// of every member with a person ID from its teacher, student or guardian row; empty values keep
// what the member holds. Each member row is written by its own key.
TPersonenAbgleich PersonenGruppenDatenAbgleichen(db::Connection &c, bool dienstlicheEMail);
