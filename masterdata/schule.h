#pragma once

// The catalogue of other schools (K_Schule) in its two views: the schools of the state, taken
// from the state's school list through the school choice, and the schools outside the state,
// numbered from 200000 upwards and picked from the server's catalogue of schools of origin.

#include <QString>
#include <memory>

#include "core/tableobjects/basisobjekt.h"

class Tfrm_SchulAuswahl;
struct TSchulAuswahlDaten;

namespace db {
class Dataset;
}

class TSchule : public TBasisObjekt
{
public:
    explicit TSchule(db::Query *query);
    ~TSchule() override;

    // The first number of the schools outside the state.
    static constexpr int kErsteNichtKelvSchulNr = 200000;

    // True while NeuerWert inserts: the grid's insert handler then stays out.
    bool AutoInsert = false;
    // The object shows the schools outside the state (true) or those of the state.
    bool NichtKelv = false;
    // Domain of the default mail address of a school of the state; read from ADMIN.INI at
    // construction, empty: no address is made up.
    QString SchulMailDomain;

    void OnBeforeEdit() override;
    void OnAfterEdit() override;
    void DoBeforePost() override;
    // The grid starts a new row.
    virtual void DoAfterInsert();
    // Lets the user pick one school of the state, inserts it and returns its number.
    QString NeuerWert() override;

    // Writes one school of the choice into the catalogue; false (after the message) when the
    // insert failed.
    bool SchuleEinfuegen(const TSchulAuswahlDaten &schule, bool kurzBezKuerzen);

    // The state's school list and the catalogues the object reads (the server module's tables
    // unless set otherwise).
    db::Dataset *KelvSchulen = nullptr;
    db::Dataset *Schulformen = nullptr;
    db::Dataset *HerkunftsSchulnummern = nullptr;

    // The school choice kept while the in-state view is edited (nullptr otherwise).
    Tfrm_SchulAuswahl *Auswahl() const { return m_auswahl.get(); }

protected:
    // The key of a new row; another client can take it before the insert.
    virtual qint64 NeueSchulID();

private:
    void neueNichtKelvSchule();
    void neueKelvSchulen();
    void neuLesen();

    std::unique_ptr<Tfrm_SchulAuswahl> m_auswahl;
};

// The school catalogue of the signed-in school ("SchuleObjekt"); nullptr before sign-in.
TSchule *SchuleObjekt();
