#pragma once

// The user groups the user administration expects: the protected administrator group
// "Administrator" (with the administrator accounts as members) and the teachers' group
// "Lehrkräfte" that "Alle Lehrkräfte übernehmen" fills.

namespace db {
class Connection;
}

namespace ovrak::demo {

// After the demo accounts are written.
void writeUserAdminGroups(db::Connection &c);

} // namespace ovrak::demo
