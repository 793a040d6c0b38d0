/*
 * Changes existing student rows so that the demo data contains one family and one re-examination;
 * it inserts nothing. The first part copies surname and address of one student to up to three
 * others, the second fills the re-examination fields of one section in the current term. Either
 * part is skipped without an error when no suitable rows are found.
 */
#include "server/demo/geschwisterdemo.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demosql.h"

namespace ovrak::demo {

namespace {

// Reads all rows at once and turns a failed select into an exception that carries the statement
// and the database's message, so callers need no check.
QList<QVariantList> gdLesen(db::Connection &c, const QString &sql, const QVariantList &params)
{
    db::ResultSet rs;
    if (!c.select(sql, rs, params))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, c.lastErrorText()).toStdString());
    return rs.rows;
}

} // namespace

void writeSiblingAndReexamData(db::Connection &c, int currentTermId)
{
    // two active students with an address become siblings, joined by one who left school and one
    // deleted; only names and addresses change, so every count by status stays as it was
    const QString bedingung =
        QStringLiteral(" AND S.Strassenname IS NOT NULL AND S.HausNr IS NOT NULL AND S.Ort_ID IS "
                       "NOT NULL ORDER BY S.ID LIMIT ");
    // The shared condition ends in "LIMIT ", so each query has to append its number. Here "2
    // OFFSET 7" takes the eighth and ninth match by ID; with fewer than nine matches the family is
    // not created.
    const QList<QVariantList> aktive = gdLesen(
        c,
        QStringLiteral(
            "SELECT S.ID, S.Name, S.Strassenname, S.HausNr, S.Ort_ID FROM Schueler S WHERE S.Status=2 AND "
            "S.Geloescht=? AND S.Schuljahresabschnitts_ID=?") +
            bedingung + QStringLiteral("2 OFFSET 7"),
        {QStringLiteral("-"), currentTermId});
    if (aktive.size() == 2) {
        // Holds the students to be changed, with the ID in column 0 of each row. The first active
        // student is the pattern and is not in the list.
        QList<QVariantList> familie{aktive.at(1)};
        familie += gdLesen(c,
                           QStringLiteral("SELECT S.ID FROM Schueler S WHERE S.Status=9 AND S.Geloescht=?") +
                               bedingung + QStringLiteral("1"),
                           {QStringLiteral("-")});
        // Takes a deleted student of any status. The query before it requires "-" in Geloescht and
        // this one "+", so the same student cannot come back twice.
        familie += gdLesen(c,
                           QStringLiteral("SELECT S.ID FROM Schueler S WHERE S.Geloescht=?") + bedingung +
                               QStringLiteral("1"),
                           {QStringLiteral("+")});
        const QVariantList &erster = aktive.first();
        for (const QVariantList &k : familie)
            demoAusfuehren(
                c,
                QStringLiteral("UPDATE Schueler SET Name=?, Strassenname=?, HausNr=?, Ort_ID=? WHERE ID=?"),
                {erster.value(1), erster.value(2), erster.value(3), erster.value(4), k.value(0)});
    }

    // a student of the current term who failed promotion: a re-examination in a subject graded 5
    const QList<QVariantList> kandidat = gdLesen(
        c,
        QStringLiteral(
            "SELECT A.ID, L.Fach_ID FROM SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L WHERE "
            "A.Schuljahresabschnitts_ID=? AND A.WechselNr=0 AND L.Abschnitt_ID=A.ID AND L.NotenKrz=? "
            "AND A.NPV_Fach_ID IS NULL ORDER BY A.ID LIMIT 1"),
        {currentTermId, QStringLiteral("5")});
    // The lowest section ID with a grade of exactly "5" and no re-examination subject yet is used.
    // The date is three days before the day of the run, so it differs between runs.
    if (!kandidat.isEmpty())
        demoAusfuehren(c,
                       QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET NPV_Fach_ID=?, NPV_NoteKrz=?, "
                                      "NPV_Datum=? WHERE ID=?"),
                       {kandidat.first().value(1), QStringLiteral("4-"), QDate::currentDate().addDays(-3),
                        kandidat.first().value(0)});
}

} // namespace ovrak::demo
