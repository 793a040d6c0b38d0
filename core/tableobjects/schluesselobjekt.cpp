/*
 * Passes the posting and editing operations on to TBasisObjekt, but replaces the steps around the
 * editor with empty ones, so editing a key table does without them.
 */
#include "core/tableobjects/schluesselobjekt.h"

#include "core/db/dataset.h"

TSchluesselObjekt::TSchluesselObjekt(db::Query *query) : TBasisObjekt(query) {}

TSchluesselObjekt::~TSchluesselObjekt() = default;

void TSchluesselObjekt::OnBeforeEdit() {}

void TSchluesselObjekt::OnAfterEdit() {}

void TSchluesselObjekt::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
}

void TSchluesselObjekt::DoAfterPost()
{
    TBasisObjekt::DoAfterPost();
}

void TSchluesselObjekt::Bearbeiten()
{
    TBasisObjekt::Bearbeiten();
}

void TSchluesselObjekt::Aktualisieren() {}
