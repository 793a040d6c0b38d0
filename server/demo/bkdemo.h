#pragma once

// What the vocational rules read of the Berufskolleg demo: numeric subject groups and weightings
// per branch (sport set aside as group 30, religion as 40 at B08, theses of the technical schools
// as 1700), the subject "FP" for the class "11500", previous leaving kinds, reference levels and
// second languages, and for every final-year student of an examination course a row of
// SchuelerBKAbschluss and rows of SchuelerBKFaecher whose grades reach every outcome.

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after writeRuleData; does nothing outside the vocational college. Throws
// std::runtime_error on a failed statement.
void writeVocationalExamData(db::Connection &connection, SchoolForm form, int currentTermId);

// The outcome that a final-year student of an examination course is given, by student ID.
enum class BKFall {
    Gut,                 // every grade 2 or 3
    EinFuenferAusgleich, // one 5 outside German, mathematics and English, a 2 elsewhere
    ZweiFuenfer,         // two grades 5
    Sechs,               // one grade 6
    QVermerk,            // German 3, mathematics 3, English 4, the rest 3
    MuendlichNoetig,     // written grades two worse than the previous ones
    SchriftlichFehlt,    // one written grade and one final grade missing
    MuendlichFehlt       // an oral examination set without its grade
};
BKFall bkFallOf(int schuelerId);

} // namespace ovrak::demo
