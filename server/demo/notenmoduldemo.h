#pragma once

// The demo school's grade-module export: private e-mail addresses for most teachers (every
// fifth keeps only the school address, the last visible one has none, so that the mail step can be tried
// with and without an address) and the address of the download page that the default mail text
// names.

namespace db {
class Connection;
}

namespace ovrak::demo {

// The application setting that holds the download page of the grade module.
inline constexpr const char *kNotenmodulDownloadSchluessel = "NotenmodulDownloadSeite";

// Runs after the teachers exist. Throws std::runtime_error on a failed statement.
void writeGradeModuleData(db::Connection &connection);

// The school form BA, whose grade-module files the program writes from the school database: partial
// grades with and without kind, phrases and phrase groups, certificate remarks, open and closed
// support recommendations and final-examination subject rows (one without term) of the term.
// Runs after the grade rows exist.
void writeGradeModuleFileData(db::Connection &connection, int term);

} // namespace ovrak::demo
