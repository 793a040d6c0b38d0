#pragma once

#include <QString>

namespace reports::skript {

// The delimiter of the joined notes: "\n" or "\N" a line feed, "\t" or "\T" a tab, a backslash
// with any other character drops both; a backslash at the end stays.
QString VermerkTrenner(const QString &trenner);

// The average grade as the certificate scripts print it ("2,00"); empty without grades.
QString NotenSchnittText(int summe, int anzahl);

} // namespace reports::skript
