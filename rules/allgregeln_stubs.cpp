// Placeholder bodies of the general rules so the library links until the rule files arrive.
// Delete this file when versetzungsek1.cpp, abschluessesek1.cpp, versetzungoberstufe.cpp and
// efq1.cpp are merged in.

#include "rules/allgpruefungsalgorithmus.h"

namespace rules {

// Answers "N" without reading grades. The dispatcher treats it like a real result, so above level
// 6 it starts the re-examination search.
void TAllgPruefungsAlgorithmus::VersetzungGY(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}
void TAllgPruefungsAlgorithmus::SpaeteFremdsprachenZurueck(TFachTabelle &, TFachTabelle &) {}
void TAllgPruefungsAlgorithmus::VersetzungH(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}
void TAllgPruefungsAlgorithmus::VersetzungR(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}
// "NONP" instead of "N" keeps the dispatcher from searching for a re-examination; it then turns
// the code into "N" and writes status 2.
void TAllgPruefungsAlgorithmus::Versetzung10B(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("NONP");
}
void TAllgPruefungsAlgorithmus::PruefeESA(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}
void TAllgPruefungsAlgorithmus::PruefeEESA(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}
void TAllgPruefungsAlgorithmus::PruefeMSA(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}
void TAllgPruefungsAlgorithmus::PruefeMSAQ(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}
bool TAllgPruefungsAlgorithmus::AusgleichMSAQ(int, int)
{
    return false;
}
// Ergebnis stays as the caller passed it. The dispatcher still sets FAbbruch after this call.
void TAllgPruefungsAlgorithmus::AbschlussGE(QString &) {}
// "?" is not "N", so the dispatcher skips the search, the qualification and the leaving kind, but
// still hands "?" to VersetzungSchreiben.
void TAllgPruefungsAlgorithmus::VersetzungOberstufe(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("?");
}
bool TAllgPruefungsAlgorithmus::KurswahlGOSt02()
{
    return false;
}
bool TAllgPruefungsAlgorithmus::KurswahlGOSt()
{
    return false;
}
bool TAllgPruefungsAlgorithmus::ZweitesFachWaehlen()
{
    return false;
}
// Treffer is emptied so that the caller cannot go on with IDs from an earlier call.
void TAllgPruefungsAlgorithmus::BilingualeKurse(const QString &, int, QString &Treffer)
{
    Treffer.clear();
}
bool TAllgPruefungsAlgorithmus::VersetzungsentscheidungOberstufe()
{
    return false;
}
void TAllgPruefungsAlgorithmus::ZuWenigKurse(const QString &) {}
void TAllgPruefungsAlgorithmus::VersetzungEFQ1(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
}

} // namespace rules
