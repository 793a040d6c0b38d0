/*
 * Admits Q2 students at a Gymnasium with a single UPDATE, which runs only while no SchuelerAbitur
 * row holds "+".
 */
#include "server/demo/abiturgitterdemo.h"

#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demosql.h"

namespace ovrak::demo {

void writeAbiturGridRows(db::Connection &c, SchoolForm form, int currentTermId)
{
    if (form != SchoolForm::GY)
        return;
    // After the conference (the second half-year) the admissions are the cohort's own.
    const QVariant zugelassen = c.scalar(
        QStringLiteral("SELECT COUNT(*) FROM SchuelerAbitur WHERE Zugelassen = ?"), {QStringLiteral("+")});
    // COUNT yields a row even for an empty table, so an invalid value means failure; unchecked,
    // toInt() would give 0 and let the UPDATE run.
    if (!zugelassen.isValid())
        throw std::runtime_error(c.lastErrorText().toStdString());
    if (zugelassen.toInt() > 0)
        return;
    // The inner count must reach 4 over AbiFach 1 to 4, so a student with only three of them
    // recorded keeps the old Zugelassen value.
    demoAusfuehren(
        c,
        QStringLiteral(
            "UPDATE SchuelerAbitur SET Zugelassen = ? WHERE Schueler_ID IN (SELECT A.Schueler_ID FROM "
            "SchuelerLernabschnittsdaten A WHERE A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 "
            "AND A.ASDJahrgang = ?) AND (SELECT COUNT(*) FROM SchuelerAbiFaecher F WHERE "
            "F.Schueler_ID = SchuelerAbitur.Schueler_ID AND F.AbiFach IN (?, ?, ?, ?)) = 4"),
        {QStringLiteral("+"), currentTermId, QStringLiteral("Q2"), QStringLiteral("1"), QStringLiteral("2"),
         QStringLiteral("3"), QStringLiteral("4")});
}

} // namespace ovrak::demo
