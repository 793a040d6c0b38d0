#pragma once

// The demo school's phrase library: the default groups with colours (the primary school also its
// transfer recommendation "ÜG45"), phrases in every group, subject phrases of group FACH with
// levels and grade levels, and one prefix with more than 99 generated codes; the texts of the
// tick-box levels and the name of the free certificate section.

namespace db {
class Connection;
}

namespace ovrak::demo {

enum class SchoolForm;

// Runs after the subjects and grade levels exist. Throws std::runtime_error on a failed statement.
void writePhraseData(db::Connection &connection, SchoolForm form);

} // namespace ovrak::demo
