#pragma once

// The checks that list gaps of the selected students (subject rows without grade or teacher,
// template subjects missing), the application of a timetable template, partial-grade kinds for
// the certificate subjects, certificate-remark rows, and the course memberships that go with
// subject rows.

#include <QList>
#include <QString>
#include <QStringList>

#include "groups/gruppenoperationen.h"

namespace db {
class Connection;
}

namespace groups {

// Subject rows without grade in the term's main sections, grouped by subject teacher.
TLaufErgebnis NotenPruefen(TGruppenLauf &lauf, const QList<qint64> &schueler, int sjaId,
                           bool nurZeugnisRelevant);
// Subject rows without teacher in every section of the term.
TLaufErgebnis LehrkraftPruefen(TGruppenLauf &lauf, const QList<qint64> &schueler, int sjaId);
// Template subjects (lines "Fach_ID;KursartAllg;WochenStd;EpochenUnterricht;Sortierung") missing in
// the students' main sections of the term.
TLaufErgebnis StdTafelPruefen(TGruppenLauf &lauf, const QList<qint64> &schueler, int sjaId,
                              const QStringList &datenListe);
// Applies a timetable template to the main sections of the permitted students in the term.
TLaufErgebnis StundentafelAnwenden(TGruppenAufruf &aufruf, const QStringList &datenListe, bool ueberSchreiben,
                                   bool loeschen);
// Adds the partial-grade kinds (IDs as comma text) to the certificate subjects of the permitted
// students in the term, where missing.
TLaufErgebnis TeilleistungenEintragen(TGruppenAufruf &aufruf, const QString &tl_IDs);
// The main section of each student in the term, "-1" where there is none, in selection order.
QStringList AbschnittIDsErmitteln(db::Connection &con, const QList<qint64> &schueler, int sjaId);
// A certificate-remark row for each student's main section in the term that has none.
TLaufErgebnis PSFachBemAnlegen(TGruppenLauf &lauf, const QList<qint64> &schueler, int sjaId,
                               QStringList *abschnittIds = nullptr);
// The course memberships of the given subject rows (comma text), for the student of each row's
// section. Call before the rows go.
bool KursSchuelerLoeschenMitLeistungsIDs(db::Connection &con, const QString &leistungs_ids);
// The student's course memberships of the courses of the subject rows in the term's main real
// sections (those whose rows the deletion of all subjects removes).
bool KursSchuelerLoeschenMitSchuelerID(db::Connection &con, qint64 schueler_id, int sja_id);

} // namespace groups
