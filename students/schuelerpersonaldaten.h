#pragma once

// The rules behind the personal-data, guardian and school-career pages of the student card:
// place and postcode kept consistent, the origin school form, the status check against the
// list selection, the guardian's address taken from the student, the previous-school catalogue
// filter, the rows copied into the list of previous schools, the change of class within the
// school and the guardian's entry in a person group. They act on data sets and take the rights
// as a check function, so a test drives them without a window.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class TEigeneSchule;
class TSchueler;

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace personaldaten {

using TRechtPruefung = std::function<bool(int recht)>;

// Where the place and its postcode stand in a row (student: Ort_ID/PLZ, guardian: ErzOrt_ID/ErzPLZ).
struct TOrtFelder
{
    QString ort = QStringLiteral("Ort_ID");
    QString plz = QStringLiteral("PLZ");
};
inline TOrtFelder ErzieherOrtFelder()
{
    return {QStringLiteral("ErzOrt_ID"), QStringLiteral("ErzPLZ")};
}

// A place chosen in the look-up (null: the place was cleared). Only while the row is being edited
// or inserted, from a focused control and with right 12: with a key the place's postcode is
// copied, without one place and postcode are cleared. True when the row was written.
bool OrtGewaehlt(db::Dataset &zeile, db::Dataset &orte, const QVariant &ortID, bool fokus, bool recht12,
                 const TOrtFelder &felder = {});

// The origin school form for the statistics of a previous-school form: "SK" counts as "SE"; the
// key when the server's list (field "kuerzel") knows it, else empty.
QString HerkunftsSchulformSIM(const QString &schulform, db::Dataset *herkunftsschulformen);

// The previous school's form changed in its look-up. Only with right 12, from a focused control
// and for a key other than the stored one; writes LSSchulformSIM (cleared for an empty key).
// bkZeigen tells whether the vocational-class fields show. True when the row was written.
bool LSSchulformGeaendert(db::Dataset &schueler, const QString &neu, bool fokus, bool recht12,
                          db::Dataset *herkunftsschulformen, bool *bkZeigen = nullptr);

// How the list selection is made when a status is chosen.
struct TStatusAuswahl
{
    bool ohneFilterung = false;        // setting "StatusWechselOhneFilterung"
    bool schnellfilter = false;        // setting "SchnellfilterTessil2"
    QList<int> schnellfilterStatus;    // checked items of the quick filter's status list
    std::function<bool(int)> gewaehlt; // the student filter's status selection
};
inline const QString kStatusNichtInAuswahl = QStringLiteral(
    "Der Status, den Sie zuweisen wollen, muss in den aktuellen Auswahlkriterien enthalten sein.");
bool StatusInAuswahl(const QVariant &status, const TStatusAuswahl &auswahl);
// After a status was chosen: outside the selection the error is shown and the old status put
// back into the row. True when the new status stays.
bool StatusPruefen(db::Dataset &schueler, const QVariant &alterStatus, const TStatusAuswahl &auswahl);

// "Schüleradresse übernehmen": the student's place, postcode, street and house number into the
// guardian row (which goes into edit state, nothing is posted); the district only when the
// student has one.
bool SchueleradresseUebernehmen(db::Dataset &schueler, db::Dataset &erzieher);

// The school catalogue's filter for a previous-school form: schools of that form or without a
// form; empty (no filter) for an unknown form. The form is quoted, never pasted.
QString SchulKatalogFilter(const QString &lsSchulform);

// A previous school chosen from the school catalogue: its number into LSSchulNr and, when it has
// a form, the form into LSSchulform and its statistics key (as the origin list knows it) into
// LSSchulformSIM. The row goes into edit state. True when written.
bool LSSchuleGewaehlt(db::Dataset &schueler, const QString &schulNr, const QString &schulformKrz,
                      db::Dataset *herkunftsschulformen);

// The server catalogues behind the previous school's pick lists, narrowed when their list opens.
enum class TLSKatalog { Jahrgang, Versetzung, AbschlussEh, HerkunftsSF };
struct TKatalogFilter
{
    bool erlaubt = true; // false: the list stays shut, fehler says why
    QString filter;      // empty: the whole catalogue
    QString fehler;
};
// The filter from the previous school's form and grade level; values quoted, never pasted.
TKatalogFilter LSKatalogFilter(TLSKatalog art, const QString &lsSchulform, const QString &lsJahrgang);

// Person 1 or 2 from the name of the control the command came from; 0 when neither.
int PersonNummerAusControl(const QString &controlName);

// The own school's data the leaving row takes.
struct TEigeneSchuleDaten
{
    QString SchulformKrz, SchulNr, Bezeichnung1, Bezeichnung2, Strassenname, HausNr, PLZ, Ort;
};
TEigeneSchuleDaten EigeneSchuleDatenLesen(db::Connection &conn);

// The list row of the own school's leaving ("ê"). Grade levels and vocational classes are read
// from the connection.
QVariantMap AbgangAusEigenerSchule(db::Connection &conn, db::Dataset &schueler,
                                   const TEigeneSchuleDaten &schule);
// The list row of the last school attended ("è"); the school from the catalogue K_Schule.
QVariantMap AbgangAusLetzterSchule(db::Connection &conn, db::Dataset &schueler);

// Appends the row to the previous-school list and posts it; a failing post cancels the row.
bool AbgangAnhaengen(db::Dataset &abgaenge, const QVariantMap &zeile);

inline const QString kEntlassdatumFehlt = QStringLiteral("Entlassdatum fehlt");
inline const QString kLSUnvollstaendig = QStringLiteral("Angaben zur Entlassung unvollständig");
inline const QString kLSFrage = QStringLiteral(
    "Angaben der zuletzt besuchten Schule in die Liste\n\"Alle bisher besuchte Schulen\" übernehmen?");
inline const QString kEntlassungFrage = QStringLiteral(
    "Angaben zur Entlassung in die Liste\n\"Alle Abschlüsse an bisher besuchten Schulen\" übernehmen?");

// The own school's leaving data into the list: false without a leaving date (with the message);
// true otherwise, also when the row could not be written (the message says why).
bool EntlassungInAbgangslisteUebernehmen(db::Connection &conn, TSchueler &schueler, db::Dataset &abgaenge);
// The last school into the list (asks first); false when refused or declined.
bool LetzteSchuleInListe(db::Connection &conn, TSchueler &schueler, db::Dataset &abgaenge, bool grundschule);

// The class chooser's answer of a change within the school.
struct TKlassenWahl
{
    qint64 klassenID = 0;
    bool inLS = true;
    bool inAbgListe = false;
};
inline const QString kWechselKeinRecht =
    QStringLiteral("Sie haben nicht das Recht, Schüler innerhalb der Schule wechseln zu lassen.");
inline const QString kWechselAusgefuehrt = QStringLiteral(
    "Wechsel ausgeführt...Bitte prüfen Sie nun beim Schüler der Angaben über Klasse, Jahrgang usw.");
inline const QString kHeuteFrage = QStringLiteral(
    "Soll jetzt das aktuelle Datum als \"Aufnahme-Datum\" und \"Beginn Bildungsgang\" eingetragen werden?");
// The change within the own school after the class choice: rights 11 and 12 first (fail
// closed), then the optional list copy, the date question at vocational schools and the move.
// True when the student was moved.
bool WechselInnerhalbSchule(db::Connection &conn, TSchueler &schueler, db::Dataset &abgaenge,
                            const TKlassenWahl &wahl, const TRechtPruefung &darf, bool bkOderSB);

// A guardian person's data for a person group.
struct TErzPerson
{
    int nr = 0;
    QString Name, Vorname, Anrede, Titel, EMail, PLZ, Ort, Strasse, HausNr;
    int Person_ID = 0;
};
TErzPerson ErzPersonAusZeile(db::Dataset &erzieher, int nr);
// Adds the guardian person to the group with a key from the key manager and the sort number
// after the group's highest. The adder is TEigeneSchule::ZuGruppeHinzu.
using TErzZuGruppe = std::function<bool(int id, int sortierung, int gruppe, const TErzPerson &p)>;
bool ErzieherZuPersonengruppe(db::Connection &conn, int gruppe, const TErzPerson &p,
                              const TErzZuGruppe &hinzu);

} // namespace personaldaten
