#pragma once

// The school's subjects (EigeneSchule_Faecher): filled from the server's catalogue of permitted
// subjects when the table is empty, completed from it on insert, and carrying changed sort
// numbers into the grade rows of a term, the Abitur and technical-college subject rows and the
// tick-box phrases, so that certificates list the subjects in the school's order.

#include <QString>
#include <QStringList>
#include <memory>

#include "core/tableobjects/basisobjekt.h"
#include "core/util/schooltypes.h"

namespace db {
class Dataset;
}

class TSchulFach : public TBasisObjekt
{
public:
    explicit TSchulFach(db::Query *query);
    ~TSchulFach() override;

    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoAfterOpen() override;
    void DoNewRecord() override;
    void DoBeforeDelete() override;
    bool Lese_Sichtbare_Daten() override;
    void OnBeforeEdit() override;
    void OnAfterEdit() override;

    // Re-reads the visible subjects when the student sort mode changes.
    void SortierungNeu(int sortierArt);
    // Enters every visible subject in the pending sort list and applies it to the term.
    void SortierungKomplettNeuAufbauen(int sjaId);
    // Applies the pending sort list to the term and empties it (at vocational colleges it does
    // nothing and keeps the list).
    void SortierungNeuAufbauen(int sjaId);

    // All subjects ("select ID, FachKrz, Bezeichnung ..."): the query the registry gives as
    // TotalDataset, else one of the object's own.
    db::Query *AlleFaecher() const;

    // The pending sort list: subject ID, lower- and upper-secondary sort number (-1: not given).
    QStringList FSortIDs, FSortS1, FSortS2;
    bool NeuSortieren() const { return !FSortIDs.isEmpty(); }
    int FSchuelerSortierArt = 0;

    // The school form of the own school (taken from it at construction).
    TSchulForm Schulform = sfG;
    // The server's catalogues of permitted subjects and subject groups (the server module's
    // tables unless set otherwise).
    db::Dataset *ZulFaecher = nullptr;
    db::Dataset *Fachgruppen = nullptr;

    // Messages of the statements of the last rebuild that failed.
    const QStringList &SortierFehler() const { return m_sortierFehler; }

private:
    bool berufskolleg() const { return Schulform == sfBK || Schulform == sfSB; }
    void katalogEinfuegen();
    void sortEintragen(qint64 id, int s1, int s2, bool neueWerte);

    std::unique_ptr<db::Query> m_eigenesTotal;
    db::Query *m_gefuellteAbfrage = nullptr; // the query already filled from the catalogue
    QString m_aufZeugnis;
    QStringList m_sortierFehler;
};

// The subject object of the signed-in school ("FachObjekt"); nullptr before sign-in.
TSchulFach *FachObjekt();
