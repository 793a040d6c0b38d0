/*
 * Gives up to four active students a second, uncounted section row in their latest term other than
 * the given one. writeCourseReportData builds an UncountedTerms and runs it once. One query picks
 * the counted rows, then each is copied inside the database with a few columns changed.
 */
#include "server/demo/kursberichtedemo.h"

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class UncountedTerms : DemoWriter
{
public:
    UncountedTerms(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    // S.ID % 23 = 4 takes the IDs 4, 27, 50 and so on. A student who already has an uncounted row
    // in whatever term is passed over, so a repeat run does not give the same student a second
    // one.
    void run()
    {
        // the counted row of the latest past term of every 23rd active student, at most four
        const auto zeilen =
            rows(QStringLiteral(
                     "SELECT LA.ID, LA.Schueler_ID FROM SchuelerLernabschnittsdaten LA JOIN Schueler S ON "
                     "S.ID=LA.Schueler_ID WHERE S.Status=2 AND S.ID % 23 = 4 AND LA.WechselNr=0 AND "
                     "LA.SemesterWertung='+' AND LA.Schuljahresabschnitts_ID=(SELECT "
                     "MAX(LB.Schuljahresabschnitts_ID) "
                     "FROM SchuelerLernabschnittsdaten LB WHERE LB.Schueler_ID=S.ID AND "
                     "LB.Schuljahresabschnitts_ID<>?) AND NOT EXISTS (SELECT 1 FROM "
                     "SchuelerLernabschnittsdaten LC "
                     "WHERE LC.Schueler_ID=S.ID AND LC.SemesterWertung='-') ORDER BY S.ID LIMIT 4"),
                 {m_term});
        for (const QVariantList &z : zeilen) {
            // The copy keeps class and grade level but gets a new ID, WechselNr 1 and '-' as
            // SemesterWertung. It starts and ends on the DatumVon of the counted row, so it takes
            // up no further days of the term.
            exec(
                QStringLiteral(
                    "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                    "Jahr, "
                    "Abschnitt, WechselNr, Klassen_ID, Klasse, Jahrgang_ID, ASDJahrgang, ASDSchulgliederung, "
                    "PruefOrdnung, SemesterWertung, Wiederholung, Hochrechnung, DatumVon, DatumBis) SELECT "
                    "?, "
                    "Schueler_ID, Schuljahresabschnitts_ID, Jahr, Abschnitt, 1, Klassen_ID, Klasse, "
                    "Jahrgang_ID, "
                    "ASDJahrgang, ASDSchulgliederung, PruefOrdnung, '-', '-', Hochrechnung, DatumVon, "
                    "DatumVon FROM "
                    "SchuelerLernabschnittsdaten WHERE ID=?"),
                {nextId("SchuelerLernabschnittsdaten"), z.value(0)});
        }
    }

private:
    int m_term;
};

} // namespace

void writeCourseReportData(db::Connection &c, int currentTerm)
{
    UncountedTerms(c, currentTerm).run();
}

} // namespace ovrak::demo
