#pragma once

// The condition of the individual filter ("Filter I"): the fragment builders every criterion
// uses, and the criteria of the student record in their fixed order. Every value a criterion
// contributes is a bound value; integers are integers by type.

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <utility>

#include "selection/sqlbedingung.h"

namespace db {
class Connection;
}

namespace selection {

// A tri-state yes/no panel: not chosen, yes, no.
enum class TJaNein { Undefiniert, Ja, Nein };

class TFilterIBauer
{
public:
    // The three accumulators: the student row and current section, one chosen section ("LAD"),
    // the chosen section's remark row ("LADM").
    SqlBedingung FCond, FLAD_Cond, FLAD_Memo_Cond;

    void AddCond(const SqlBedingung &teil) { anhaengen(FCond, teil); }
    void AddSectionCond(const SqlBedingung &teil) { anhaengen(FLAD_Cond, teil); }
    void AddSectionMemoCond(const SqlBedingung &teil) { anhaengen(FLAD_Memo_Cond, teil); }

    // Each returns the fragment (empty when the control adds nothing); the caller adds it.
    SqlBedingung EqualPart(const QString &spalte, const QVariant &wert, bool negiert);
    SqlBedingung InListPart(const QString &spalte, const QVariantList &werte, bool negiert);
    SqlBedingung SectionListPart(const QString &spalte, const QVariantList &werte, bool leerGewaehlt,
                                 bool negiert);
    // A date takes part when it is valid (after the zero date).
    SqlBedingung DateRangePart(const QString &spalte, bool negiert, const QDate &von, const QDate &bis);
    // Never negated; bis -1 with von above 0: exactly von.
    SqlBedingung IntRangePart(const QString &spalte, int von, int bis);
    SqlBedingung YesNoPart(const QString &spalte, TJaNein panel, const QVariant &nein, const QVariant &ja);
    // Index 0 "Ja" ('+'), 1 "Nein" ('-'), anything else nothing.
    SqlBedingung YesNoChoicePart(const QString &spalte, int index, bool negiert);
    SqlBedingung NullPart(const QString &spalte, bool vorhanden);

    // A new placeholder bound to the value (":fiN").
    QString platzhalter(const QVariant &wert, QVariantMap &werte);
    QString platzhalterListe(const QVariantList &liste, QVariantMap &werte);

private:
    static void anhaengen(SqlBedingung &ziel, const SqlBedingung &teil);
    int m_nummer = 0;
};

// How a criterion of the student record and current section builds its part.
enum class TKriteriumArt {
    Liste,     // InListPart over the checked keys
    Datum,     // DateRangePart
    JaNein,    // YesNoPart with '+'/'-' (or 1/0, see TKriteriumDef::zahl)
    Wert,      // EqualPart
    Bereich,   // IntRangePart
    Auswahl,   // YesNoChoicePart ("Ja"/"Nein")
    Vorhanden, // NullPart
    Eigen      // its own fragment (status, gender, place names, birthplace, district, site, ...)
};

// One criterion of the record pages: its key (the column for the plain kinds), how it builds,
// its caption and where the dialog shows it.
struct TKriteriumDef
{
    const char *schluessel;
    TKriteriumArt art;
    const char *titel;
    const char *seite;
    const char *gruppe;
    bool zahl = false; // yes/no as 1/0
};

// The criteria of the record pages in the order their parts join.
const QList<TKriteriumDef> &FilterIKriterienTabelle();

// A row of the grade criteria ("Fächer und Noten").
struct TFilterINotenZeile
{
    int Fach_ID = 0;
    QString Kursart;
    int Kurs_ID = 0;
    QVariant Lehrer_ID;
    QString NoteVon, NoteBis;
};

// The criteria of one chosen section ("LAD"), its remark row ("LADM"), its grades.
struct TFilterIAbschnitt
{
    QVariant Abschnitt; // key of "Zu betrachtender Abschnitt"
    QVariantList Jahrgaenge, Klassen;
    bool JahrgaengeNegiert = false, KlassenNegiert = false;
    QVariantList Versetzungsvermerke; // keys of the checked transfer marks
    bool VersetzungLeer = false;      // "<ohne Eintrag>" checked
    bool VersetzungNegiert = false;
    QVariant Fachklasse;
    bool FachklasseNegiert = false;
    bool MitZuweisung = false; // the school form shows the assignment criteria
    QVariant ZuweisungFach;
    bool ZuweisungFachNegiert = false;
    QString ZuweisungKursart; // "G" or "E"
    int FehlVon = 0, FehlBis = 0, FehlUVon = 0, FehlUBis = 0, AbwVon = 0, AbwBis = 0;
    bool FehlNegiert = false, FehlUNegiert = false, AbwNegiert = false;
    TJaNein Mahnung = TJaNein::Undefiniert, Nachpruefung = TJaNein::Undefiniert;
    QVariant Abschlussart; // item index 0..3
    bool AbschlussartNegiert = false;
    QVariant Abschluss, Zeugnisart, Schwerpunkt;
    bool AbschlussNegiert = false, ZeugnisartNegiert = false, SchwerpunktNegiert = false;
    TJaNein OhneLeistungsdaten = TJaNein::Undefiniert, Wiederholung = TJaNein::Undefiniert,
            Ruecktritt = TJaNein::Undefiniert, ZeugnisBem = TJaNein::Undefiniert, AUE = TJaNein::Undefiniert,
            ASV = TJaNein::Undefiniert, Prognose = TJaNein::Undefiniert, MeldungBAN = TJaNein::Undefiniert,
            Foerdermassnahme = TJaNein::Undefiniert;
    QList<TFilterINotenZeile> Noten;
    bool NotenOder = false, NotenNegieren = false;
    QStringList Notenskala; // grade codes in the order of the server's grade catalogue
};

struct TFilterIVermerke
{
    QVariantList Arten;
    QString Text;
    QDate Von, Bis;
    bool Oder = true;
    bool Negiert = false; // the list of kinds shown bold italic
};

struct TFilterISprachenfolge
{
    QString Sprache, JahrgangVon, JahrgangBis;
    int Reihenfolge = 0;
    bool SpracheNegiert = false, ReihenfolgeNegiert = false, VonNegiert = false, BisNegiert = false;
};

struct TFilterIAbitur
{
    int Zulassung = -1; // 0 "Ja", 1 "Nein", 2 "Unbest."
    int Bestanden = -1; // 0 "Ja", 1 "Nein", 2 "Unbestimmt"
    TJaNein Muendlich = TJaNein::Undefiniert;
};

struct TFilterIKAoA
{
    QVariant Schuljahr;
    QString Jahrgang, Freitext;
    QVariant Kategorie, Merkmal, Zusatzmerkmal, Anschlussoption, Berufsfeld, SBOEbene4;
    bool Negiert = false;
};

// A consent row: -1 ignore, 1 yes, 0 no.
struct TFilterIEinwilligung
{
    int ID = 0;
    int Zustimmung = -1;
    int Abgefragt = -1;
};

// The criteria as the controls hold them.
struct TFilterIKriterien
{
    QVariantList Status; // integer keys
    bool StatusNegiert = false;
    int Geschlecht = 0; // 3 männlich, 4 weiblich, 5 divers, 6 ohne Angabe; 0 none
    bool GeschlechtNegiert = false;
    QDate GeburtVon, GeburtBis;
    bool GeburtNegiert = false;
    QVariantList StaatKrz;
    bool StaatKrzNegiert = false;
    QDate AufnahmeVon, AufnahmeBis;
    bool AufnahmeNegiert = false;
    QVariantList Konfession;
    bool KonfessionNegiert = false;
    QVariantList Orte; // place IDs (box "PLZ")
    bool OrteNegiert = false;
    QString Geburtsort; // a beginning of the text
    QString Kreis;      // comma-separated
    TJaNein Geloescht = TJaNein::Nein;
    TJaNein Gesperrt = TJaNein::Undefiniert;
    TJaNein Volljaehrig = TJaNein::Undefiniert;
    TJaNein KeineAuskunft = TJaNein::Undefiniert;
    TJaNein NeuZugewandert = TJaNein::Undefiniert;
    int ZuzugVon = 0, ZuzugBis = 0;
    int EPJahre = 0;

    // The other plain criteria by their key (TKriteriumDef::schluessel).
    QHash<QString, QVariantList> Listen;
    QHash<QString, std::pair<QDate, QDate>> Daten;
    QHash<QString, TJaNein> JaNein;
    QHash<QString, QVariant> Werte;
    QHash<QString, std::pair<int, int>> Bereiche;
    QHash<QString, int> Auswahl;
    QHash<QString, TJaNein> Vorhanden;
    QSet<QString> Negiert;

    // "Ort": the IDs of the checked place names (OrtIDsZuNamen), empty when none is checked.
    QVariantList OrtNamenIDs;
    bool OrtNamenNegiert = false;
    QString Teilstandort; // site letter
    bool TeilstandortNegiert = false;
    QVariant Foerderschwerpunkt, Foerderschwerpunkt2;
    bool FoerderschwerpunktNegiert = false, Foerderschwerpunkt2Negiert = false;
    bool FoerderZuordnungIgnorieren = false;
    QVariant LSVersetzung;

    // Guardians of a kind (ErzieherArt_ID); negated: guardians of another or no kind.
    QVariant ErzieherArt;
    bool ErzieherArtNegiert = false;
    TFilterIVermerke Vermerke;
    TFilterISprachenfolge Sprachenfolge;
    // "Weitere Adressen", never negated
    QVariant AdresseID, VertragsartID, BetreuungslehrerID;
    TFilterIAbschnitt Abschnitt;
    TFilterIAbitur Abitur;
    QVariant AbiturAbschnitt; // the key of "Zu betrachtender Abschnitt"
    TFilterIKAoA KAoA;
    QList<TFilterIEinwilligung> Datenschutz, Lernplattformen;
    bool GanzeAbfrageNegieren = false;
};

// BuildCondition over these criteria, in their fixed order; empty when nothing is chosen.
SqlBedingung FilterIBedingung(const TFilterIKriterien &k);

// A criterion of the current-section group is filled but no term is chosen there.
bool AbschnittFehlt(const TFilterIKriterien &k);

// The IDs of the places with these names; {-1} when no row matches, so the list selects nobody.
QVariantList OrtIDsZuNamen(db::Connection &verbindung, const QStringList &namen);

// An entry of a chooser: its key and shown text.
struct TFilterIEintrag
{
    QVariant schluessel;
    QString text;
};

// The entries of a chooser from the school database: the criterion's key (TKriteriumDef) or one
// of "Abschnitt", "Vermerkart", "Adresse", "Vertragsart", "Lehrer", "Fach", "Kurs",
// "Datenschutz", "Lernplattform", "ErzieherArt". Texts already listed are skipped (the first key
// wins); the classes and courses are those of the given term.
QList<TFilterIEintrag> FilterIEintraege(db::Connection &verbindung, const QString &schluessel,
                                        const QVariant &abschnitt = {});

// Grade codes of the scale from von to bis inclusive (either order); an open end runs to the
// scale's end. A code the scale lacks gives no range.
QStringList NotenBereich(const QStringList &skala, const QString &von, const QString &bis);

// A typed beginning of a text as a LIKE pattern with "!" as escape character: what is typed
// stands for itself, "%" follows.
QString LikeAnfang(const QString &text);

} // namespace selection
