#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Resubmissions of the demo school for the user `login`: a general one, one on a teacher and one on a
// student, one overdue, one due today, one later, and one already done. Written only while the
// schema has none.
bool writeDemoResubmissions(db::Connection &c, const QString &dataFolder, const QString &schema,
                            const QString &login, QString *error);

} // namespace ovrak::demo
