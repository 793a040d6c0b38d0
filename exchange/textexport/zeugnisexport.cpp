#include "exchange/textexport/zeugnisexport.h"

// Placeholder until the certificate columns are built.
struct TZeugnisExpOrt::Impl
{
};

TZeugnisExpOrt::TZeugnisExpOrt(db::Connection *) : d(std::make_unique<Impl>()) {}
TZeugnisExpOrt::~TZeugnisExpOrt() = default;
int TZeugnisExpOrt::Anzahl() const { return int(Faecher.size()); }
int TZeugnisExpOrt::AnzahlAktiv() const { return 0; }
void TZeugnisExpOrt::Einstellen(const TTextExportEinstellungen &, const QString &) {}
bool TZeugnisExpOrt::FaecherListeHolen() { return false; }
bool TZeugnisExpOrt::Initialisieren() { return false; }
QString TZeugnisExpOrt::Header() const { return {}; }
QString TZeugnisExpOrt::ZeugnisDaten(int) { return {}; }
QString TZeugnisExpOrt::Fehler() const { return {}; }
