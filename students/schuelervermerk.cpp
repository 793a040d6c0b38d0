/*
 * Stamps a note with its editor's login before it is stored: an inserted row gets AngelegtVon, an
 * edited one GeaendertVon, and the other column is left alone. If neither the signed-in user nor
 * the student object supplies a name, the column is set to NULL.
 */
#include "students/schuelervermerk.h"

#include "core/db/field.h"
#include "core/db/query.h"
#include "signin/mtnuser.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"

TSchuelerVermerk::TSchuelerVermerk(db::Query *query) : TSchuelerAbhaengigeDaten(query) {}

void TSchuelerVermerk::VorSpeichern()
{
    TSchuelerAbhaengigeDaten::VorSpeichern();
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // The signed-in user; without one the editor name the main window gave the student object.
    QString login = MtnUser && MtnUser->LoggedIn() ? MtnUser->Loginname() : QString();
    if (login.isEmpty() && Schueler())
        login = Schueler()->Bearbeiter;
    const bool neu = q->state() == db::DatasetState::Insert;
    if (db::Field *f = q->findField(neu ? QStringLiteral("AngelegtVon") : QStringLiteral("GeaendertVon")))
        f->setValue(login.isEmpty() ? QVariant() : QVariant(login));
}

TESSIL_SCHUELER_OBJEKT(Vermerk, TSchuelerVermerk);
