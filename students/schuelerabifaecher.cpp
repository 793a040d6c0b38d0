#include "students/schuelerabifaecher.h"

#include "core/db/memtable.h"
#include "core/db/query.h"
#include "students/schuelerobjekte.h"

TSchuelerAbiFaecher::TSchuelerAbiFaecher(db::Query *query)
    : TSchuelerAbhaengigeDaten(query), mdAF(std::make_unique<db::MemTable>())
{
}

TSchuelerAbiFaecher::~TSchuelerAbiFaecher() = default;

void TSchuelerAbiFaecher::Lese_Daten(qint64 s_id)
{
    TSchuelerAbhaengigeDaten::Lese_Daten(s_id);
}

bool TSchuelerAbiFaecher::Aktualisiere_Daten(qint64, const QString &)
{
    return false;
}

void TSchuelerAbiFaecher::Loeschen() {}

bool TSchuelerAbiFaecher::AlleZeilenLoeschen(qint64)
{
    return false;
}

bool TSchuelerAbiFaecher::AbiJahrgaengeErmitteln(qint64)
{
    return false;
}

QHash<QString, QString> TSchuelerAbiFaecher::SpaltenTitel() const
{
    return {};
}

void TSchuelerAbiFaecher::SpaltenTitelSetzen() {}
void TSchuelerAbiFaecher::DoppelteFaecherZusammenfassen() {}
void TSchuelerAbiFaecher::WBJahrgang11Ergaenzen() {}

void TSchuelerAbiFaecher::PunktSummeFuerFachBerechnen(qint64, int &punktsumme, double &Durchschnitt)
{
    punktsumme = 0;
    Durchschnitt = 0;
}

bool TSchuelerAbiFaecher::PunktSummeFuerFachSpeichern(qint64, int, double)
{
    return false;
}

void TSchuelerAbiFaecher::ZugriffSetzen(bool, bool) {}
void TSchuelerAbiFaecher::InZeugnisZeigen(const QString &, bool) {}

bool TSchuelerAbiFaecher::ZulassungswerteBerechnen(qint64, const QString &)
{
    return false;
}

void TSchuelerAbiFaecher::DefiziteZaehlen() {}

bool TSchuelerAbiFaecher::PruefungsergebnisseVollstaendig()
{
    return false;
}

bool TSchuelerAbiFaecher::HatBesondereLernleistung(qint64)
{
    return false;
}

bool TSchuelerAbiFaecher::ZwischenstandFaecherBerechnen(qint64, const QString &)
{
    return false;
}

void TSchuelerAbiFaecher::MuendlichePruefungenFestlegen(double) {}
void TSchuelerAbiFaecher::BestehenspruefungenSetzen() {}
void TSchuelerAbiFaecher::MdlPruefungenAuswirkungenTesten(bool) {}

bool TSchuelerAbiFaecher::EndstandBerechnen(qint64, const QString &)
{
    return false;
}

TESSIL_SCHUELER_OBJEKT(AbiFaecher, TSchuelerAbiFaecher);
