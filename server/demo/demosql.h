#pragma once

#include <QString>
#include <QVariantList>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs one statement of the demo writer; a failure throws std::runtime_error naming the statement.
void demoAusfuehren(db::Connection &c, const QString &sql, const QVariantList &params = {});

} // namespace ovrak::demo
