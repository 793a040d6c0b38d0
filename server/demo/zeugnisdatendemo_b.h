#pragma once

// Certificate rows of the demo school that the subject-group blocks print: term rows with a list
// of certificates that holds a code the catalogue lacks, prognosis marks on grade rows and a
// re-examination subject on a term row.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the grade rows and the certificate catalogue exist; currentTermId is the school's
// current term. Throws std::runtime_error on a failed statement.
void writeCertificateGroupData(db::Connection &connection, int currentTermId);

} // namespace ovrak::demo
