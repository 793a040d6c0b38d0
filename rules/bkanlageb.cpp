// The rules of annex B: promotion, admission, oral examinations and final results of the
// courses B01 to B10.

#include "rules/bkpruefungsalgorithmus.h"

namespace rules {

void TBKPruefungsAlgorithmus::VersetzungBPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

bool TBKPruefungsAlgorithmus::BKZulassungPruefen()
{
    return false;
}

void TBKPruefungsAlgorithmus::PruefungB01Ausfuehren(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

bool TBKPruefungsAlgorithmus::BKMuendlichePruefungenFestlegen()
{
    return false;
}

bool TBKPruefungsAlgorithmus::BerufsabschlussB01Berechnen()
{
    return false;
}

void TBKPruefungsAlgorithmus::PruefungB02B07Ausfuehren() {}

void TBKPruefungsAlgorithmus::PruefungB03Ausfuehren() {}

void TBKPruefungsAlgorithmus::PruefungB08B10Ausfuehren(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

QString TBKPruefungsAlgorithmus::AllgemeinbildendenAbschlussErmitteln(bool MitUeberschriften)
{
    Q_UNUSED(MitUeberschriften);
    return QStringLiteral("0A");
}

bool TBKPruefungsAlgorithmus::MuendlichePruefungenB08B10Festlegen()
{
    return false;
}

bool TBKPruefungsAlgorithmus::AbschlussB08B10Berechnen()
{
    return false;
}

} // namespace rules
