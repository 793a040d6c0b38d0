#pragma once

// Primary-school certificates, workbook route: for one assignment row the section data, grades and
// remarks of the listed students go into a workbook ("Sheet1", text cells, one block of three
// columns per subject), and the row's Word template is merged with exactly what the workbook holds
// into one document. Reads the school database only.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Connection;
struct ResultSet;
} // namespace db

struct TGSZeugnisOptionen
{
    int Jahr = 0;
    int Abschnitt = 0;
    bool Jahrgang_in_Versetzungstext = false;
    int UnterSchriftformKlassenLehrer = 0;
    QString UnterSchriftSchulleitung;
    QString ElternsprechTag;
    QString WiederBeginnUnterricht;
    QString XLSDateiName;
    QString VorlageDoCDateiName;
    QString AusgabeDoCDateiName;
};

class TGSFachInfo
{
public:
    int Spalte = -1;
    QString FachKrz;
    QString FachBezeichnung;
};

class TGSSchuelerFachInfo
{
public:
    int Schueler_ID = 0;
    QString FachKrz;
    QString Note;
    QString Bemerkung;
    int Index = -1;
};

class TGSSchuelerInfo
{
public:
    QString SchulNr, SchulName1, SchulName2, SchulName3, SchulPLZ, SchulOrt, SchulStrasse;
    int ID = 0;
    QString Name, Vorname, Geburtsdatum, Geschlecht, Klasse, Jahrgang, SchulbesuchsJahr, Schuljahr, HalbJahr,
        FehlStunden_gesamt, FehlStunden_UnEntschuldigt, VersetzungKrz, Versetzungstext, KlassenLehrerIn,
        Schulleitung, Konferenzdatum, ZeugnisDatum, WiederBeginn_Unterricht, ElternsprechTag,
        SchulformempFehlung, Begruendung_SchulformempFehlung, ZeugnisBemerkung, Arbeits_Sozialverhalten,
        Lern_Leistungsentwicklung;

    // Columns 0 to 30 of the workbook, in order.
    QStringList Spalten() const;
};

// The certificate sentences, as plain functions of their inputs.
namespace gszeugnis {

struct TVersetzungsEingabe
{
    QString Vorname;       // the row's first-name value (Zusatz when set)
    QString VersetzungKrz; // the section's promotion code
    bool Zieldifferent = false;
    QString Folgeklasse;
    QString ASDJahrgang;
    int Jahr = 0;
    QString LELS; // the remark row's learning development
    bool JahrgangInText = false;
};
QString Versetzungstext(const TVersetzungsEingabe &e);
QString FoerderschwerpunktName(const QString &krz);
QString FoerderSatz(const QString &vorname, const QString &krz1, const QString &krz2);
// Form 0 "Vorname Nachname", 1 "Nachname, Vorname", 2 surname only.
QString KlassenlehrerText(int form, const QString &vorname, const QString &nachname,
                          const QString &geschlecht);
QString Schulformempfehlung(const QString &empfehlung);
int SchulbesuchsJahr(const QString &asdJahrgang);
QString SchuljahrText(const QString &asdJahrgang, int jahr, int abschnitt);

} // namespace gszeugnis

class TGSZeugnisExpOrt
{
public:
    TGSZeugnisExpOrt(const QString &aSchulNr, db::Connection &conTessil);
    ~TGSZeugnisExpOrt();
    TGSZeugnisExpOrt(const TGSZeugnisExpOrt &) = delete;
    TGSZeugnisExpOrt &operator=(const TGSZeugnisExpOrt &) = delete;

    // Resets the object for one assignment row; leaves Schueler_IDs alone. False on a database error.
    bool Initialisieren(const TGSZeugnisOptionen &GSZeugnisOptionen);
    // Reads every listed student, writes the workbook and merges the template with it.
    bool Ausgeben();

    QStringList Schueler_IDs;
    int Jahr = 0;
    int Abschnitt = 0;

    // Problems and skipped students, in German, for the production protocol.
    QStringList Protokoll;

    // The student rows (header first), grades and subjects of the last run.
    const QList<TGSSchuelerInfo> &SchuelerInfos() const { return FSchueler; }
    const QList<TGSFachInfo> &Faecher() const { return FFaecher; }
    int FachRegistrieren(const QString &krz, const QString &bezeichnung);

private:
    bool SchuelerLesen(int id);
    bool ArbeitsmappeSchreiben();
    bool Mischen();

    db::Connection &FCon;
    QString FSchulNr;
    TGSZeugnisOptionen FOpt;
    QString FSchulName1, FSchulName2, FSchulName3, FSchulPLZ, FSchulOrt, FSchulStrasse;
    QList<TGSSchuelerInfo> FSchueler;
    QList<TGSSchuelerFachInfo> FNoten;
    QList<TGSFachInfo> FFaecher;
    struct Listen;
    std::unique_ptr<Listen> FListen;
};
