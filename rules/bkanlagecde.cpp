// The final-examination rules of annexes C, D and E: vocational qualification, the school part
// of the FHR, the Abitur courses, the technical schools and the educator qualification.

#include "rules/bkpruefungsalgorithmus.h"

namespace rules {

void TBKPruefungsAlgorithmus::AbschlusspruefungACDAusfuehren(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

int TBKPruefungsAlgorithmus::BerufsabschlussPruefen()
{
    return 1;
}

int TBKPruefungsAlgorithmus::FHRAbschlussPruefen()
{
    return 2;
}

void TBKPruefungsAlgorithmus::FachschulpruefungAusfuehren(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

void TBKPruefungsAlgorithmus::PruefungDBABAusfuehren(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

bool TBKPruefungsAlgorithmus::AbiturZulassungPruefen()
{
    return false;
}

bool TBKPruefungsAlgorithmus::BerufsabschlussDBABPruefen()
{
    return false;
}

void TBKPruefungsAlgorithmus::FHRSchulischerTeilSchreiben() {}

void TBKPruefungsAlgorithmus::ErzieherQualifikationPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

} // namespace rules
