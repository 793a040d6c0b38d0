#pragma once

// Department heads of every gender code the report word knows (0 unknown, 3 male, 4 female,
// 5 diverse) for the demo school's departments of the current term; a fourth department takes the
// upper half of the classes of the largest one when the school has fewer.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the departments and the staff exist. Throws std::runtime_error on a failed statement.
void writeDepartmentHeadData(db::Connection &connection, int currentTermId);

} // namespace ovrak::demo
