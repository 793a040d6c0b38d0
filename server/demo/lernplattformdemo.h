#pragma once

// The learning platforms of the CSV exports on every demo school: "IServ", "Pellago LMS" and
// "SDS (Microsoft Teams)", with consents of most active students and of the teachers marked for
// export, and user names with initial passwords for most of them (some consent without one).

#include <QtGlobal>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Throws std::runtime_error on a failed statement.
void writeLearningPlatformData(db::Connection &connection, int currentTermId, quint32 seed);

} // namespace ovrak::demo
