#pragma once

// Master-data clean-up of the selection: the leavers list, photos, primary-school data and the
// migration-background flag.

#include <QString>
#include <functional>

#include "groups/gruppenoperationen.h"

namespace groups {

// The description of a leaving kind at a school form (state catalogue of leaving kinds); empty
// when unknown.
using TAbgangsartBeschreibung = std::function<QString(const QString &schulform, const QString &kuerzel)>;
// From the catalogue module's mtblASDAbgangsarten.
QString AbgangsartBeschreibungAusKatalog(const QString &schulform, const QString &kuerzel);

// Enters the students with a leaving date into the leavers list; a student already entered with
// the same leaving date at the own school has that row updated instead of a second one.
TLaufErgebnis InABGangsListe(TGruppenAufruf &aufruf,
                             const TAbgangsartBeschreibung &beschreibung = AbgangsartBeschreibungAusKatalog);

TLaufErgebnis FotosLoeschen(TGruppenAufruf &aufruf);
TLaufErgebnis GrundschulDatenLoeschen(TGruppenAufruf &aufruf);

// '+' when a birth country is not "000" (empty counts as "000") or the family language is not
// "de" (empty counts as "de").
bool Migrationshintergrund(const QString &landSchueler, const QString &landMutter, const QString &landVater,
                           const QString &verkehrssprache);
TLaufErgebnis MigrationshintergrundSetzen(TGruppenAufruf &aufruf);

} // namespace groups
