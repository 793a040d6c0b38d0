#pragma once

// Two stored text-export templates at the demo school: an address list of the students and the
// data source of a letter to the guardians. Their fields are display names of the server's
// text-export field lists (kinds "Schueler" and "ErzAdr").

namespace db {
class Connection;
}

namespace ovrak::demo {

// Throws std::runtime_error on a failed statement.
void writeTextExportTemplates(db::Connection &connection);

} // namespace ovrak::demo
