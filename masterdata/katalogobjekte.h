#pragma once

// The school's own catalogue objects that the catalogue registry makes by class name:
// departments with their classes, timetables with their subjects, course kinds, remark and
// guardian kinds, support focuses, places, religions and tick-box phrases.

#include <QString>
#include <memory>

#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/schluesselobjekt.h"

namespace masterdata {
class TLoeschTransaktion;
}

class TAbteilung_Klassen : public TSchluesselObjekt
{
public:
    explicit TAbteilung_Klassen(db::Query *query = nullptr);
    void DoBeforePost() override;
    int Abt_ID = 0; // the department whose classes are shown
};

class TAbteilung : public TBasisObjekt
{
public:
    explicit TAbteilung(db::Query *query = nullptr);
    ~TAbteilung() override;

    // The class list of the department ("AbteilungKlassenObjekt"); nullptr when there is none.
    TAbteilung_Klassen *KlassenListe() const;

    void OnBeforeEdit() override;
    void OnAfterEdit() override;
    void DoAfterPost() override;
    void DoBeforeClose() override;
    void DoBeforePost() override;
    // Deletes the class links first; links and department go in one transaction.
    void DoBeforeDelete() override;
    void DoAfterDelete() override;

private:
    void nachScrollen();
    void klassenListeLesen();
    std::shared_ptr<masterdata::TLoeschTransaktion> m_loeschTransaktion;
};

class TStdTafel_Fach : public TSchluesselObjekt
{
public:
    explicit TStdTafel_Fach(db::Query *query = nullptr);
    void DoBeforePost() override;
    int Tafel_ID = 0; // the timetable whose subjects are shown
};

class TStundentafel : public TBasisObjekt
{
public:
    explicit TStundentafel(db::Query *query = nullptr);
    ~TStundentafel() override;

    // The subject list of the timetable ("StdTafelFachObjekt"); nullptr when there is none.
    TStdTafel_Fach *FaecherListe() const;

    void OnBeforeEdit() override;
    void OnAfterEdit() override;
    void DoAfterPost() override;
    void DoBeforeClose() override;
    void DoBeforePost() override;
    // Deletes the subject rows first; rows and timetable go in one transaction.
    void DoBeforeDelete() override;
    void DoAfterDelete() override;

private:
    void nachScrollen();
    std::shared_ptr<masterdata::TLoeschTransaktion> m_loeschTransaktion;
};

class TKursart : public TBasisObjekt
{
public:
    explicit TKursart(db::Query *query = nullptr);

    // Instead of an empty row: course kinds picked from the state's catalogue.
    void DoBeforeInsert() override;
    void DoBeforePost() override;
    void OnBeforeEdit() override;
    void OnAfterEdit() override;

    // Inserts one course kind per entry (key, text) of the catalogue; false rows are left out.
    int KursartenEinfuegen(const QList<QPair<QString, QString>> &eintraege);

    bool FInserting = false;
};

class TVermerkArt : public TBasisObjekt
{
public:
    explicit TVermerkArt(db::Query *query = nullptr);
    void DoBeforeInsert() override;
};

class TErzieherArt : public TBasisObjekt
{
public:
    explicit TErzieherArt(db::Query *query = nullptr);
    void OnAfterEdit() override;
};

class TFoerderschweRPunkt : public TSchluesselObjekt
{
public:
    explicit TFoerderschweRPunkt(db::Query *query = nullptr);
};

class TOrt : public TSchluesselObjekt
{
public:
    explicit TOrt(db::Query *query = nullptr);
    void DoBeforePost() override;
    void DoAfterPost() override;

private:
    // A changed Land of an edited place, passed on to its students once the place is saved.
    bool m_landWeitergeben = false;
    QVariant m_neuesLand;
    qint64 m_ortID = 0;
};

class TReligion : public TSchluesselObjekt
{
public:
    explicit TReligion(db::Query *query = nullptr);
    void DoBeforePost() override;
    void OnAfterEdit() override;
};

class TAnkreuzFloskeln : public TBasisObjekt
{
public:
    explicit TAnkreuzFloskeln(db::Query *query = nullptr);

    int Fach_ID() const { return m_fachID; }
    void setFach_ID(int value);
    const QString &Jahrgang() const { return m_jahrgang; }
    void setJahrgang(const QString &value);

    // Only the phrases of the subject and grade level; without both the rows stay as they are.
    bool Lese_Sichtbare_Daten() override;

private:
    int m_fachID = 0;
    QString m_jahrgang;
};

// The person groups (Personengruppen): a group goes with its members, in one transaction.
class TPersonengruppe : public TBasisObjekt
{
public:
    explicit TPersonengruppe(db::Query *query = nullptr);
    ~TPersonengruppe() override;

    void DoBeforeDelete() override;
    void DoAfterDelete() override;

private:
    std::shared_ptr<masterdata::TLoeschTransaktion> m_loeschTransaktion;
};

// The objects of the signed-in school (nullptr when the school has none).
TAbteilung *AbteilungObjekt();
TAbteilung_Klassen *AbteilungKlassenObjekt();
TStundentafel *StundentafelObjekt();
TStdTafel_Fach *StdTafelFachObjekt();
TKursart *KursartObjekt();
TVermerkArt *VermerkartObjekt();
TErzieherArt *ErzieherartObjekt();
TFoerderschweRPunkt *FoerderschwerpunktObjekt();
TOrt *OrtObjekt();
TReligion *KonfessionObjekt();
TAnkreuzFloskeln *AnkreuzfloskelnObjekt();
