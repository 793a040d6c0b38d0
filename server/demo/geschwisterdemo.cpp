#include "server/demo/geschwisterdemo.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <stdexcept>

#include "core/db/connection.h"

namespace ovrak::demo {

namespace {

void gdAusfuehren(db::Connection &c, const QString &sql, const QVariantList &params = {})
{
    if (!c.execute(sql, params))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, c.lastErrorText()).toStdString());
}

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
    // four active students with an address become one family: the first keeps its address, the
    // others take it; the third has left school, the fourth is deleted
    const QList<QVariantList> familie =
        gdLesen(c,
                QStringLiteral("SELECT S.ID, S.Name, S.Strassenname, S.HausNr, S.Ort_ID FROM Schueler S WHERE "
                               "S.Status=2 AND S.Geloescht=? AND S.Strassenname IS NOT NULL AND S.HausNr IS NOT "
                               "NULL AND S.Ort_ID IS NOT NULL AND S.Schuljahresabschnitts_ID=? ORDER BY S.ID "
                               "LIMIT 4 OFFSET 7"),
                {QStringLiteral("-"), currentTermId});
    if (familie.size() == 4) {
        const QVariantList &erster = familie.first();
        for (int i = 1; i < familie.size(); ++i)
            gdAusfuehren(c,
                         QStringLiteral("UPDATE Schueler SET Name=?, Strassenname=?, HausNr=?, Ort_ID=?, Status=?, "
                                        "Geloescht=? WHERE ID=?"),
                         {erster.value(1), erster.value(2), erster.value(3), erster.value(4), i == 2 ? 9 : 2,
                          i == 3 ? QStringLiteral("+") : QStringLiteral("-"), familie.at(i).value(0)});
    }

    // a student of the current term who failed promotion: a re-examination in a subject graded 5
    const QList<QVariantList> kandidat = gdLesen(
        c,
        QStringLiteral("SELECT A.ID, L.Fach_ID FROM SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L WHERE "
                       "A.Schuljahresabschnitts_ID=? AND A.WechselNr=0 AND L.Abschnitt_ID=A.ID AND L.NotenKrz=? "
                       "AND A.NPV_Fach_ID IS NULL ORDER BY A.ID LIMIT 1"),
        {currentTermId, QStringLiteral("5")});
    if (!kandidat.isEmpty())
        gdAusfuehren(c,
                     QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET NPV_Fach_ID=?, NPV_NoteKrz=?, NPV_Datum=?, "
                                    "VersetzungKrz=?, Wiederholung=? WHERE ID=?"),
                     {kandidat.first().value(1), QStringLiteral("4-"), QDate::currentDate().addDays(-3),
                      QStringLiteral("N"), QStringLiteral("+"), kandidat.first().value(0)});
}

} // namespace ovrak::demo
