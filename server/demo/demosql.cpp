/*
 * Runs one bound statement and turns a failure into an exception carrying the statement and the
 * database's message.
 */
#include "server/demo/demosql.h"

#include <stdexcept>

#include "core/db/connection.h"

namespace ovrak::demo {

void demoAusfuehren(db::Connection &c, const QString &sql, const QVariantList &params)
{
    if (!c.execute(sql, params))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, c.lastErrorText()).toStdString());
}

} // namespace ovrak::demo
