#pragma once

// Finds the known outside address (company) that best matches a name, telephone number,
// branch and postcode from an exchange file, so that the import reuses it instead of adding
// the same company twice. Filled once per file, extended by the addresses the import creates.

#include <QList>
#include <QString>

struct TBetriebInfo
{
    int Adress_ID = 0;
    QString Name1;   // normalised
    QString TelNr;   // digits only; empty when fewer than 4 remain
    QString Branche;
    QString PLZ;
};

class TBetriebsListe
{
public:
    bool MitBranche = false;
    int AnzahlZeichenName = 0;
    int AnzahlZeichenTelNr = 0;

    void Reset();
    void Add(int adr_id, const QString &name_1, const QString &tel_nr, const QString &branche, const QString &plz);
    // The ID of the best match, or -1.
    int AdressID_Ermitteln(const QString &name1, const QString &tel_nr, const QString &branche, const QString &plz);

    static QString NameNormalisieren(const QString &name);
    static QString TelefonReduzieren(const QString &telefon);
    static int Score(const QString &a, const QString &b);
    const QList<TBetriebInfo> &Adressen() const { return FAdressen; }

private:
    struct Kandidat
    {
        int Adress_ID, ScoreName, ScoreTelNr;
    };
    QList<TBetriebInfo> FAdressen;
    QList<Kandidat> FKandidaten;
};
