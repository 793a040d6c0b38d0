#pragma once

// Base of every table object that holds rows of one student (guardians, phone numbers, notes,
// sections, grades, examination rows ...). It links new rows to their owner, refuses edits of a
// locked student, stamps the student after a detail row was saved and reloads only when the
// owner changes.

#include <QString>

#include "core/tableobjects/basisobjekt.h"

class TSchueler;

namespace db {
class Query;
}

class TSchuelerAbhaengigeDaten : public TBasisObjekt
{
public:
    // Binds the query's before-insert/-edit, before-post, after-post and after-delete events
    // to the operations below (their overrides included); error messages on.
    explicit TSchuelerAbhaengigeDaten(db::Query *query);
    ~TSchuelerAbhaengigeDaten() override;

    // --- virtual operations in their fixed order
    virtual void VorBearbeitung(); // before insert and edit: the lock and pending-edit checks
    virtual void VorSpeichern();   // link value and init fields of a new row, then the base pipeline
    virtual void NachSpeichern();  // marks the student as edited, then the base handling
    virtual void NachLoeschen();   // reopens and stays on the row that is now current
    // Deletes every row of the given student (through the transaction handler).
    virtual bool AlleDesSchuelersLoeschen(qint64 schuelerID);
    // Loads the rows of the owner ID; nothing happens when the query shows that ID already.
    virtual void Lese_Daten(qint64 id);

    // The owner: the current-student object, the section object or an examination object.
    TGrundObjekt *Parent = nullptr;
    // The ID the object was last loaded for (link value of new rows).
    qint64 GeladeneID() const { return m_geladeneID; }
    // The student object that owns this object directly or through its owner; nullptr otherwise.
    TSchueler *Schueler() const;
    // True when the query is open on the given owner ID.
    bool ZeigtID(qint64 id) const;

protected:
    void setGeladeneID(qint64 id) { m_geladeneID = id; }
    // Closes (when open) and opens the query with the ID as its first parameter.
    void oeffnenMitID(qint64 id);
    // The examination objects' test before a change, also while an automatic process runs: passes in
    // total deletion, refuses a locked student with the message, else the student's pending-edit check.
    bool SchuelerSperrePruefen(const QString &meldung) const;

private:
    qint64 m_geladeneID = 0;
};
