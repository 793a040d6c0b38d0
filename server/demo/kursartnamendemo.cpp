/*
 * Copies the code of a course kind into its internal name where that name is NULL or empty; names
 * already set stay, so a repeat changes nothing.
 */
#include "server/demo/kursartnamendemo.h"

#include <stdexcept>

#include "core/db/connection.h"

namespace ovrak::demo {

void writeCourseKindNames(db::Connection &c)
{
    if (!c.execute(
            QStringLiteral("UPDATE EigeneSchule_Kursart SET InternBez = Kursart WHERE (InternBez IS NULL "
                           "OR InternBez = ?) AND Kursart IS NOT NULL"),
            {QStringLiteral("")}))
        throw std::runtime_error(c.lastErrorText().toStdString());
}

} // namespace ovrak::demo
