#pragma once

// The vocational classes of the demo in the form the rest of the program keeps them: the
// identifier "index-key-subdivision" and one row per branch (`BKIndexTyp`), as the master-data
// editor and the exchange import create them.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after every class and term record exists. A class used in several branches gets a row of
// its own for each further branch; classes and term records of that branch point to it.
// Throws std::runtime_error on a failed statement.
void writeVocationalClassKeys(db::Connection &connection);

} // namespace ovrak::demo
