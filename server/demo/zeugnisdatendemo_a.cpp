/*
 * Changes rows of an already filled demo school so that certificates meet unusual cases. One pass
 * reads the students of the term and the visible teachers in ID order, then overwrites or deletes
 * values by position in these lists, so the same database gets the same picks. A school with too
 * few students or teachers is left unchanged. The statements go through the DemoWriter base class.
 */
#include "server/demo/zeugnisdatendemo_a.h"

#include <QDate>
#include <iterator>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class CertificateDataA : DemoWriter
{
public:
    CertificateDataA(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    void run()
    {
        // WechselNr=0 leaves out the rows of a class left within the term, which carry a higher
        // number, and the fixed order makes the picks below repeatable.
        const auto students =
            rows(QStringLiteral("SELECT S.ID FROM Schueler S, SchuelerLernabschnittsdaten LA "
                                "WHERE LA.Schueler_ID=S.ID AND LA.Schuljahresabschnitts_ID=? AND "
                                "LA.WechselNr=0 AND S.Status=2 ORDER BY S.ID"),
                 {m_term});
        const auto teachers = rows(QStringLiteral("SELECT ID FROM K_Lehrer WHERE Sichtbar='+' ORDER BY ID"));
        // Sixteen students make mitte at least 16 / 2 - 4 = 4, so the positions mitte to mitte + 5
        // used below (4 to 9 here) exist. teachers[2] needs three teachers.
        if (students.size() < 16 || teachers.size() < 4)
            return;
        const QDate today = QDate::currentDate();
        // from the middle of the list: the first students keep what other demos gave them
        const int mitte = int(students.size()) / 2 - 4;
        // sex codes 3 to 6, two of them just below and above the age of formal address (16)
        const struct
        {
            int sex;
            int years;
        } people[] = {{4, 15}, {3, 17}, {5, 14}, {6, 16}};
        // The birthday lies 20 days back, so the age is reached on the day of the run and does not
        // depend on the month: 15 years and 20 days for the first of the four.
        for (size_t i = 0; i < std::size(people); ++i)
            exec(QStringLiteral("UPDATE Schueler SET Geschlecht=?, Geburtsdatum=? WHERE ID=?"),
                 {people[i].sex, today.addYears(-people[i].years).addDays(-20),
                  students[mitte + int(i)].value(0)});
        const auto kitas = rows(QStringLiteral("SELECT ID FROM K_Kindergarten ORDER BY ID"));
        const auto schools =
            rows(QStringLiteral("SELECT SchulNr FROM K_Schule WHERE Sichtbar='+' ORDER BY ID"));
        // The first four of these six are the students changed above, so they get kindergarten and
        // schools as well.
        for (int i = 0; i < 6; ++i) {
            const QVariant id = students[mitte + i].value(0);
            if (!kitas.isEmpty())
                exec(QStringLiteral("UPDATE Schueler SET Kindergarten_ID=? WHERE ID=?"),
                     {kitas[i % kitas.size()].value(0), id});
            // With two schools, student 0 gets schools 0 and 1 and student 1 gets 1 and 0. A
            // single school would be previous and next at once, hence the minimum of two.
            if (schools.size() >= 2)
                exec(QStringLiteral("UPDATE Schueler SET LSSchulNr=?, SchulwechselNr=? WHERE ID=?"),
                     {schools[i % schools.size()].value(0), schools[(i + 1) % schools.size()].value(0), id});
        }
        // a head of school whose term of office has ended
        exec(QStringLiteral(
                 "INSERT INTO Schulleitung (ID, LehrerID, LeitungsfunktionID, Funktionstext, Von, Bis) "
                 "VALUES (?, ?, 1, ?, ?, ?)"),
             {nextId("Schulleitung"), teachers[2].value(0), QStringLiteral("Schulleiter a. D."),
              QDate(today.year() - 12, 8, 1), QDate(today.year() - 6, 7, 31)});
        // classes of the term: one without deputy, one without class teacher
        const auto classes =
            rows(QStringLiteral("SELECT DISTINCT LA.Klassen_ID FROM SchuelerLernabschnittsdaten LA "
                                "WHERE LA.Schuljahresabschnitts_ID=? AND LA.Klassen_ID IS NOT NULL "
                                "ORDER BY LA.Klassen_ID"),
                 {m_term});
        // With three classes or more, at least one keeps its class teacher and deputy. The last
        // but one loses the rows after the first, the last one loses them all.
        if (classes.size() >= 3) {
            exec(QStringLiteral("DELETE FROM KlassenLehrer WHERE Klassen_ID=? AND Reihenfolge>1"),
                 {classes[classes.size() - 2].value(0)});
            exec(QStringLiteral("DELETE FROM KlassenLehrer WHERE Klassen_ID=?"), {classes.last().value(0)});
        }
        // special-needs teachers on some rows of the current term (the school file keeps no tutor)
        for (int i = 2; i < students.size(); i += 11)
            exec(QStringLiteral(
                     "UPDATE SchuelerLernabschnittsdaten SET Sonderpaedagoge_ID=? WHERE Schueler_ID=? AND "
                     "Schuljahresabschnitts_ID=?"),
                 {teachers[(i + 1) % teachers.size()].value(0), students[i].value(0), m_term});
    }

private:
    int m_term;
};

} // namespace

void writeCertificateDataA(db::Connection &c, int currentTerm)
{
    CertificateDataA(c, currentTerm).run();
}

} // namespace ovrak::demo
