#pragma once

// How the school is organised: its grade levels (TJahrgang on EigeneSchule_Jahrgaenge), its
// branches (TSchulgliederung on EigeneSchule_Schulformen) and its learning platforms
// (TLernplattform on Lernplattformen), with two questions about grade levels and branches.

#include <QString>
#include <QStringList>

#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/loeschklammer.h"
#include "core/util/schooltypes.h"

class TJahrgang : public TBasisObjekt
{
public:
    explicit TJahrgang(db::Query *query);
    ~TJahrgang() override;

    // Object name, field and sort definitions, table name, required field and flags of the
    // grade-level object for a school of this form and number of grade changes per year.
    void Einrichten(TSchulForm sf, int anzJgsJahr);

    QString GueltigeKAoAJahrgaenge(const QString &sJG, bool do_quote) const;
    QString AlleKAoAJahrgaenge(bool do_quote) const;
    bool GueltigerKAoAJahrgang(const QString &sJG) const;
    QString ASDJahrgangAusID(int jg_id);
    QString EP_ID();

    void Bearbeiten() override;
    void OnBeforeEdit() override;
    void OnAfterEdit() override;

    // The query's own steps (the base's after-open step does not run for this query).
    void DoAfterOpen() override;
    void DoBeforePost() override;
    void DoNewRecord() override;

private:
    void kaoaListeSetzen();
    void automatischeJahrgaenge();
    void gliederungPlatzhalterSetzen();

    QStringList FKAoAJahrgaenge;
};

class TSchulgliederung : public TBasisObjekt
{
public:
    explicit TSchulgliederung(db::Query *query);

    void Einrichten();
    const QString &Gliederungen() const { return FGliederungen; }
    const QString &Schulformen() const { return FSchulformen; }

    void DoAfterDelete() override;
    void DoBeforePost() override;
    void DoAfterOpen() override;

private:
    QString FGliederungen;
    QString FSchulformen;
};

class TLernplattform : public TBasisObjekt
{
public:
    explicit TLernplattform(db::Query *query);

    void DoBeforePost() override;
    void DoAfterPost() override;
    // A platform goes with the students' and teachers' accounts on it and their access data, in
    // one transaction with the row's own delete.
    void DoBeforeDelete() override;
    void DoAfterDelete() override;

private:
    bool m_neu = false;
    TLoeschKlammer m_loeschung;
};

// Stage of a grade level ("SI", "SII-1", ...); empty when the ID is unknown.
QString SekStufeVonJahrgang(int jahrgangId, int jahrgangNr);
// bkIndex of a branch in the server's branch catalogue limited to the school form; 0 when absent.
int BKIndexVonGliederung(const QString &gliederung, const QString &schulform);

// The two objects of the sign-in load, freed at program end after the own school.
extern TJahrgang *JahrgangObj;
extern TSchulgliederung *SchulgliederungObj;
