#pragma once

// Splits one address line ("Hauptstr. 12 a") into street name and house number, as addresses
// arrive from the state's school list, exchange files and imports.

#include <QString>

class TStrassenVerwalter
{
public:
    // Both results are empty for an empty line; a line without digits is all street.
    void StrasseHausnrTrennen(const QString &zeile, QString &strasse, QString &hausNr) const;
};

// The one instance: made by the program start (or on first use), freed at the end.
TStrassenVerwalter *StrassenVerwalter();
void StrassenVerwalterFreigeben();
