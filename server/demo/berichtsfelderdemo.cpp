/*
 * Fills in transfer codes and average grades for students with primary-school data, then varies
 * the last four guardian rows. writeReportFieldData does both in this order through two helpers
 * that turn a failed statement into an exception. The student part is limited to rows without a
 * recommendation, so a second run passes over those already filled.
 */
#include "server/demo/berichtsfelderdemo.h"

#include <QString>
#include <stdexcept>

#include "core/db/connection.h"

namespace ovrak::demo {

namespace berichtsfelderdemo_detail {

db::ResultSet zeilen(db::Connection &c, const QString &sql)
{
    db::ResultSet rs;
    if (!c.select(sql, rs))
        throw std::runtime_error(c.lastErrorText().toStdString());
    return rs;
}

void ausfuehren(db::Connection &c, const QString &sql, const QVariantList &werte)
{
    if (!c.execute(sql, werte))
        throw std::runtime_error(c.lastErrorText().toStdString());
}

} // namespace berichtsfelderdemo_detail

void writeReportFieldData(db::Connection &c)
{
    using namespace berichtsfelderdemo_detail;
    // the codes in turn, so that a short list shows each of them
    static const char *const einschulung[] = {"51", "52", "53"};
    // LSVersetzung stays as it is: the exchange importer reads its codes as catalogue IDs
    static const char *const empfehlung[] = {"Gy", "R", "H", "R/Gy", "H/R", "Ohne"};
    const db::ResultSet gs =
        zeilen(c, QStringLiteral("SELECT S.ID FROM Schueler S, SchuelerGSDaten GS WHERE "
                                 "GS.Schueler_ID=S.ID AND S.Uebergangsempfehlung_JG5 IS NULL "
                                 "ORDER BY S.ID"));
    // The position in the list picks the values. Position 7 gets "52" (7 % 3 = 1) and "R" (7 % 6 =
    // 1); six students are needed before all recommendations have appeared.
    for (int i = 0; i < gs.rows.size(); ++i) {
        // COALESCE keeps a kind of entry that is already stored, while the recommendation is known
        // to be NULL from the query above.
        ausfuehren(c,
                   QStringLiteral("UPDATE Schueler SET EinschulungsartASD=COALESCE(EinschulungsartASD, ?), "
                                  "Uebergangsempfehlung_JG5=? WHERE ID=?"),
                   {QString::fromLatin1(einschulung[i % 3]), QString::fromLatin1(empfehlung[i % 6]),
                    gs.rows[i].value(0)});
        // The averages run from 1.2 to 3.6 in steps of 0.3 and start again after nine students. An
        // average already present stays.
        ausfuehren(
            c,
            QStringLiteral("UPDATE SchuelerGSDaten SET Durchschnittsnote_Einfach=? WHERE Schueler_ID=? AND "
                           "Durchschnittsnote_Einfach IS NULL"),
            {1.2 + 0.3 * (i % 9), gs.rows[i].value(0)});
    }

    // the last guardian rows, which the other demo topics leave as they are
    const db::ResultSet erz =
        zeilen(c, QStringLiteral("SELECT ID, Name1, Name2 FROM SchuelerErzAdr ORDER BY ID DESC"));
    // Four rows are indexed below, so a shorter list leaves the guardians untouched; the student
    // updates above remain.
    if (erz.rows.size() < 4)
        return;
    ausfuehren(c, QStringLiteral("UPDATE SchuelerErzAdr SET Titel1='Dr.' WHERE ID=?"),
               {erz.rows[0].value(0)});
    // A second person is added just where none is named, so an existing one is not overwritten.
    // Name2 takes the value of Name1, which gives both the same surname.
    if (erz.rows[1].value(2).toString().isEmpty())
        ausfuehren(c,
                   QStringLiteral("UPDATE SchuelerErzAdr SET Anrede2='Herr', Vorname2='Jonas', Name2=?, "
                                  "Titel2='Prof.' WHERE ID=?"),
                   {erz.rows[1].value(1), erz.rows[1].value(0)});
    ausfuehren(c, QStringLiteral("UPDATE SchuelerErzAdr SET ErzAdrZusatz='bei Familie Winter' WHERE ID=?"),
               {erz.rows[2].value(0)});
    ausfuehren(c, QStringLiteral("UPDATE SchuelerErzAdr SET Anrede1='Familie' WHERE ID=?"),
               {erz.rows[3].value(0)});
}

} // namespace ovrak::demo
