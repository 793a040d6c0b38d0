#include "exchange/textexport/zeugnistab.h"

// Placeholder until the certificate tab is built.
struct TZeugnisTab::Impl
{
    explicit Impl(db::Connection *con) : exp(con) {}
    TZeugnisExpOrt exp;
};

TZeugnisTab::TZeugnisTab(db::Connection *con, Umgebung, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Impl>(con))
{
}
TZeugnisTab::~TZeugnisTab() = default;
TZeugnisExpOrt &TZeugnisTab::Export() { return d->exp; }
TZeugnisEinstellungen TZeugnisTab::Einstellungen() const { return {}; }
void TZeugnisTab::EinstellungenSetzen(const TZeugnisEinstellungen &) {}
bool TZeugnisTab::ZeugnisModusAktiv() const { return false; }
bool TZeugnisTab::ZeugnisSpaltenEinstellen() { return false; }
void TZeugnisTab::Ausschalten() {}
void TZeugnisTab::ZeugnisFaecherAktualisieren() {}
