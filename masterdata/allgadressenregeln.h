#pragma once

// The rules of the general addresses without a window: the search of the address search dialog
// and the editor's filter as statements with bound values, the students linked to an address and
// their status texts, deleting an address and moving students' links to another one. Typed "%"
// keeps its wildcard meaning; every value is bound.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace db {
class Connection;
}

// What the search dialog has typed and ticked.
struct TAdressSuche
{
    // The letter tab: empty for the first tab "A...Z", else one letter (Ä, Ö, Ü included).
    QString Buchstabe;
    bool NachStrasse = false; // grouping "Nach Adresse (Straße)", else "Nach Name"
    QString Name, PLZ, Strasse, Branche, Zusatz1, Zusatz2;
    bool Ausbildungsbetrieb = false, Praktika = false, Massnahmentraeger = false, BelehrungISG = false,
         Fuehrungszeugnis = false;
};

// The letter tabs after the first, with Ä, Ö and Ü after A, O and U.
QStringList AdressBuchstaben();
// The search's statement (addresses without a place are found too); its values in werte.
QString AdressSucheSql(const TAdressSuche &suche, QVariantList &werte);

// The editor's filter fields.
struct TAdressFilter
{
    QString Name, PLZ, Strasse, Branche, Zusatz1, Zusatz2;
    bool Ausbildungsbetrieb = false, Praktika = false, Massnahmentraeger = false, BelehrungISG = false,
         Fuehrungszeugnis = false;
};
// A typed pattern: "*" becomes "%", and "%" is appended unless it ends with one.
QString AdressMuster(const QString &text);
// The extra condition of the address object (":Name" placeholders) and its values; empty when
// nothing is typed or ticked. The postcode is looked up in the place catalogue.
QString AdressFilterBedingung(const TAdressFilter &filter, QVariantMap &werte);

// "Name1 Name2" and "PLZ Ort Straße HausNr" of an address row, trimmed.
QString AdressZeile1(const QString &name1, const QString &name2);
QString AdressZeile2(const QString &plz, const QString &ort, const QString &strasse, const QString &hausNr);

// The students linked to an address (Name, Vorname, Klasse, Status, Geloescht, link ID).
QString AdressSchuelerSql(bool alleSchueler, bool nurOffenesVertragsende);
// The status column's text; the rarer kinds start with a tab, unknown codes stay empty.
QString AdressSchuelerStatusText(int status);

// Students linked to the address (a link with it as Adresse_ID).
int AdresseVerknuepfteSchueler(db::Connection &c, qint64 adresseId, QString *fehler = nullptr);
// Deletes the address with its contact persons, clearing links to them, in one transaction. An
// address that students are linked to is refused (false, *verknuepft their number).
bool AdresseLoeschen(db::Connection &c, qint64 adresseId, int *verknuepft = nullptr,
                     QString *fehler = nullptr);
// The links move to the other address; trainer and contact person are cleared. All or none.
bool AdressSchuelerUmhaengen(db::Connection &c, const QList<qint64> &linkIds, qint64 adresseId,
                             QString *fehler = nullptr);
