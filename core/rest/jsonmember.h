#pragma once

// JSON members as the fields of the server's lists and report rows take them.

#include <QJsonValue>
#include <QVariant>

#include "core/db/field.h"

namespace rest {

// A JSON member as the field's type wants it; invalid when it does not convert.
QVariant convertMember(const QJsonValue &value, db::FieldType type);
// The types convertMember gives a JSON text as it stands.
bool takesText(db::FieldType type);
// A member of a report data row: empty texts, values that do not convert (e.g. the date
// 0000-00-00) and day 0 (1899-12-30) or earlier leave the field empty.
QVariant reportValue(const QJsonValue &member, db::FieldType type);

} // namespace rest
