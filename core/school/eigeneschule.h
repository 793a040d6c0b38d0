#pragma once

// The own school: which school this database belongs to and where it stands in time. It sits
// on the single row of EigeneSchule, read through the query it is given (qryEigeneSchule).

#include <QString>

#include "core/tableobjects/grundobjekt.h"
#include "core/util/schooltypes.h"

class TEigeneSchule : public TGrundObjekt
{
public:
    explicit TEigeneSchule(db::Query *query);
    ~TEigeneSchule() override;

    // The two settings the object reads; the sign-in load copies them from the settings.
    struct Einstellungen
    {
        bool IstZentral = false;
        bool KAoAAnzeigen = false; // display option of career orientation
    };
    Einstellungen Optionen;

    void Lese_Daten(bool force_requery);
    void SekStufenAktualisieren();
    QString SchuljahrAbschnittText(int sja_id);
    QString SchuljahrAbschnittText(int j, int a);
    // Moves the school into the next section. False with MessageText when the update failed
    // (the school row is then unchanged) or when the current section is not in the section table.
    bool AbschnittswechselAbschliessen();
    const QString &MessageText() const { return m_message; }
    bool KAoAZeigen(const QString &asd_jg = QString());
    int GruppeGewaehlt();
    // Adds a person to a person group (asks first when the person is in it already); false when
    // declined or the insert failed (MessageText).
    bool ZuGruppeHinzu(int ID, int Sortierung, int Gruppe_ID, int Person_ID, int p_Nr, const QString &p_Art,
                       const QString &p_Name, const QString &p_Vorname, const QString &p_PLZ,
                       const QString &p_Ort, const QString &p_Strasse, const QString &p_Hausnr,
                       const QString &p_Tel, const QString &p_Handy, const QString &p_EMail,
                       const QString &p_Anrede, const QString &p_akadgrad, const QString &p_info);
    bool IstInNeuemAbschnitt() const { return false; }

    // School year and section of today for a number of sections per year.
    static void CurrentSchoolYear(int sectionsPerYear, int &schoolYear, int &section);
    // School form of an abbreviation (an unknown or empty one gives sfG).
    static TSchulForm SchulformAusKrz(const QString &krz, const QString &schulformNr);

    QString SchulNr();
    QString SchulformKrz();
    QString SchulformNr();
    TSchulForm SF();
    bool Ist_A_Schule();
    QString SchulOrt();
    int AktAbschnittID();
    int AktSchuljahr();
    int AktAbschnitt();
    // Neighbours of the current section; a missing one is created. 0 when the current section
    // is not in the section table (nothing is created then).
    int PrevAbschnittID();
    int NextAbschnittID();
    int NextNextAbschnittID();
    // The same without ever creating a section (for callers that only show); 0 when absent.
    int PrevAbschnittIDOhneAnlegen();
    int NextAbschnittIDOhneAnlegen();
    int AnzahlAbschnitte();
    int AnzJGS_Jahr();
    int DauerUnterrichtseinheit();
    QString AbschnittBez();
    QString BezAbschnitt1();
    QString BezAbschnitt2();
    QString Schulgliederungen();
    void setSchulgliederungen(const QString &value) { fSchulgliederungen = value; }
    QString Schulformen();
    QString SchulformPraeFixListe();
    bool IstHauptsitz();
    bool HatPr() const { return fHatPr; }
    bool HatSI() const { return fHatSI; }
    bool HatSII() const { return fHatSII; }
    bool HatAbitur() const { return fHatAbitur; }
    bool Hat10() const { return fHat10; }

    void DoBeforePost() override;
    void DoAfterOpen() override;

private:
    QString text(const char *column);
    int integer(const char *column);

    bool fHatPr = true, fHatSI = true, fHatSII = true, fHatAbitur = true, fHat10 = true;
    QString fSchulgliederungen;
    QString FSchulformKrz;
    QString m_message;
};

// The program's own school, created by the sign-in load.
extern TEigeneSchule *EigeneSchuleObj;

// Frees the own school, then the branch and grade-level objects (in this order).
void SchulObjekteFreigeben();
