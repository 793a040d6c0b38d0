#pragma once

// Integer values that go into statement texts ("I" markers, student ID lists): only an
// integer or a comma list of integers is accepted, and the text is rebuilt from the numbers,
// so nothing but digits, signs and commas ever reaches the SQL.

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace reports {

// The numbers of an integer or a comma list of integers (spaces around items allowed);
// nothing for anything else, an empty text included.
std::optional<QList<qint64>> ParseIdList(const QVariant &value);

// The list rebuilt as "1,2,3"; nothing when the value does not parse.
std::optional<QString> IdListText(const QVariant &value);

} // namespace reports
