#pragma once

// What the certificate data of the demo school needs beyond the generator's rows: students of
// every sex code around the age of formal address, kindergartens and previous and next schools,
// an expired head-of-school row, a class without deputy and one without class teacher, tutors and
// special-needs teachers on some rows of the current term.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after students, teachers, classes and catalogues exist. Throws std::runtime_error on a
// failed statement.
void writeCertificateDataA(db::Connection &connection, int currentTerm);

} // namespace ovrak::demo
