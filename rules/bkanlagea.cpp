// The rules of annex A and the first school-leaving qualification.

#include "rules/bkpruefungsalgorithmus.h"

namespace rules {

void TBKPruefungsAlgorithmus::BerufsschulabschlussPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

void TBKPruefungsAlgorithmus::AnforderungenVBGPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

void TBKPruefungsAlgorithmus::ErsterSchulabschlussBerechnen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

void TBKPruefungsAlgorithmus::BeruflicheGrundbildungPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

void TBKPruefungsAlgorithmus::AnforderungenJOAPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

void TBKPruefungsAlgorithmus::AnforderungenAVPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

void TBKPruefungsAlgorithmus::AVErgebnisSchreiben(bool) {}

} // namespace rules
