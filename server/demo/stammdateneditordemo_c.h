#pragma once

// What the subject editors show on the demo school: course kinds on the partial-performance kinds
// of two subjects, and at a school with an upper level a forbidden subject combination and a
// subject profile.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the subjects, the partial-performance kinds and the branch settings exist. Throws
// std::runtime_error on a failed statement.
void writeSubjectEditorData(db::Connection &connection);

} // namespace ovrak::demo
