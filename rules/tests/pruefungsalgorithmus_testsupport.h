#pragma once

// Readable QString values in test failures; shared by the rule tests (one definition per
// unity batch, so include this instead of defining another).

#include <QString>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
