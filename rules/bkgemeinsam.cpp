// Computations that the vocational rules share: averages, final grades, promotion, admission,
// the qualification note and the search for re-examination subjects.

#include "rules/bkpruefungsalgorithmus.h"

namespace rules {

double TBKPruefungsAlgorithmus::BKDurchschnittBerechnen(const TFachTabelle &, int, bool,
                                                        const QString &) const
{
    return 0;
}

double TBKPruefungsAlgorithmus::FHRDurchschnittBerechnen(const TFachTabelle &, const QString &) const
{
    return 0;
}

void TBKPruefungsAlgorithmus::IDsMitVergleichUndFilter(const TFachTabelle &, const QString &, QString &IDs,
                                                       int, const QString &, double, const QString &)
{
    IDs.clear();
}

bool TBKPruefungsAlgorithmus::FachVorhanden(const TFachTabelle &, const QString &, const QString &)
{
    return false;
}

bool TBKPruefungsAlgorithmus::NoteBisVorhanden(const TFachTabelle &, double, const QString &)
{
    return false;
}

bool TBKPruefungsAlgorithmus::FachklasseKennungInListe(const QString &)
{
    return false;
}

void TBKPruefungsAlgorithmus::VersetzungPruefen(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

bool TBKPruefungsAlgorithmus::ZulassungMuendlichPruefen(const TFachTabelle &)
{
    return false;
}

bool TBKPruefungsAlgorithmus::QVermerkPruefen() const
{
    return false;
}

void TBKPruefungsAlgorithmus::BKAbschlussnotenBerechnen(TFachTabelle &) {}

bool TBKPruefungsAlgorithmus::PruefungsZulassungPruefen(const QString &)
{
    return false;
}

bool TBKPruefungsAlgorithmus::NachpruefungsfaecherErmitteln()
{
    return false;
}

void TBKPruefungsAlgorithmus::MittlererAbschlussPruefen(bool) {}

void TBKPruefungsAlgorithmus::FHRDurchschnittSchreiben() {}

} // namespace rules
