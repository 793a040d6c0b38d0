#pragma once

#include <QString>

namespace reports::skript {

// The subject list of the course students' grades as the report data module keeps it: the items
// of the comma list, each in single quotes (inner quotes doubled), up to the first empty item.
// "D,M,E" gives "'D','M','E'", "D,,M" gives "'D'".
QString KursSchuelerFaecherListeQuoten(const QString &liste);

} // namespace reports::skript
