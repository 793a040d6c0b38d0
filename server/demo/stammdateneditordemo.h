#pragma once

// What the master-data editors show on the demo school beyond the school's own rows: the
// certificate templates assigned to certificate kinds (pointing at the shipped templates by name,
// as the standard forms find them in the report folder).

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the grade levels exist. Throws std::runtime_error on a failed statement.
void writeMasterDataEditorData(db::Connection &connection);

} // namespace ovrak::demo
