#pragma once

// What the promotion and qualification rules read of the demo schools: subject groups on every
// subject, regulation texts that the server's options name, grades of the current term with
// warnings and a spread of outcomes in every grade level, language sequences, course levels and
// compulsory electives, learning-area grades and the central examination rows of grade 10.

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the terms, subjects, grades and language sequences exist; currentTermId is the
// school's current term. Throws std::runtime_error on a failed statement.
void writeRuleData(db::Connection &connection, SchoolForm form, int currentTermId);

// The outcome a student of the lower secondary level is given, by student ID. Tests and the
// benchmark pick their students by it.
enum class RuleCase {
    Promoted,        // no deficit
    Compensated,     // one 5 in mathematics, German 2
    NotPromoted,     // German 5, mathematics 6, one other 5
    Reexamination,   // German 5 and mathematics 5, English 2: one better grade promotes
    UnwarnedDeficit, // one other 5 without a warning
    TooFewSubjects,  // no German row
    ToleratedDeficit // one other 5 with a warning
};
RuleCase ruleCaseOf(int schuelerId);

} // namespace ovrak::demo
