#pragma once

// School rules and conventions: school years and sections, grade levels, course kinds,
// examination regulations, vocational-college sections, certificate kinds, document
// folders from a mask, gender/age alternatives of report texts, text-export values,
// GUIDs and small numeric helpers.

#include <QChar>
#include <QDate>
#include <QString>
#include <QVariantMap>

#include "core/util/schooltypes.h"

class QVariant;

// School year (the calendar year in which it begins, on 1 August) and section of a date.
// sectionsPerYear outside 1..12 counts as 1.
void CurrentSchoolYear(int sectionsPerYear, int &schoolYear, int &section);
void SchoolYearOfDate(const QDate &date, int sectionsPerYear, int &schoolYear, int &section);

QString SchuljahrText(int year);
QString SchuljahrAbschnittKurz(int year, int section);
QString SchuljahrAbschnittLang(int year, const QString &sectionText);
// Throws EConvertError for a code without digits.
int JahrgangAlsZahl(const QString &jahrgang);
int KlassenstufeVonJahrgang(const QString &jahrgang, const QString &schulform, const QString &gliederung);
QString LKGKVonKursart(const QString &kursart);
bool IstHauptkursart(const QString &kursart);
bool IstAbiturkursart(const QString &kursart);
// Reads "Hauptkursarten.txt" and "Abiturkursarten.txt" from folder in place of the
// built-in lists where they exist (done with the program folder on first use).
void KursartenListenLaden(const QString &folder);
bool IstAbiturPruefungsordnung(const QString &pruefungsordnung);
TBKGliederung BKGliederungAusText(const QString &gliederung);
// The key of a vocational class as shown ("123-45"): the second and third part of its `Kennung`.
QString FachklassenSchluessel(const QString &kennung);
double NoteAlsZahl(const QString &note, const QString &gliederung);
QString DurchschnittAlsText(double durchschnitt);
bool IstBekannteSchulform(const QString &kuerzel);
QString ZeugnisartBezeichnung(const QString &kuerzel);
QString ZeugnisartKuerzel(const QString &bezeichnung);
QString NeueGUID();
int DateimaskenSchluessel(const QString &key);

// Document folder of a student from the mask of the report settings. Each value is made
// safe for a file name first (no path separators, no "..", no "<" or ">"), so no value can
// change the folder structure of the mask. Throws EUtilError "Unvollständige Dateimaske!".
void DateinameAusMaske(const QString &mask, const QString &gText, const QString &fileName, QString &folder,
                       QString &studentFolder, const QString &section, const QString &schoolYear,
                       const QDate &birthDate, const QString &statistikJahrgang, const QString &klasse,
                       const QString &vorname, const QString &nachname);
// The same with a fixed "now" (for the date and time keys).
void DateinameAusMaske(const QString &mask, const QString &gText, const QString &fileName, QString &folder,
                       QString &studentFolder, const QString &section, const QString &schoolYear,
                       const QDate &birthDate, const QString &statistikJahrgang, const QString &klasse,
                       const QString &vorname, const QString &nachname, const QDateTime &now);

QString AlternativenErsetzen(int n, QChar open, QChar close, const QString &text, QChar separator);
QString AlternativenAuswaehlen(int geschlecht, bool volljaehrig, const QString &text);

// Settings of a text-export template that the value formatting reads.
struct TExportEinstellungen
{
    QString textBegrenzer = QStringLiteral("\"");
    QString datumBegrenzer; // the text delimiter when dates go in delimiters
    QString datumsFormat =
        QStringLiteral("dd.mm.yyyy"); // in the template's own notation (mm month, nn minute)
    QString textWahr = QStringLiteral("Ja");
    QString textFalsch = QStringLiteral("Nein");
    QString weiblich = QStringLiteral("w");
    QString maennlich = QStringLiteral("m");
    QString divers = QStringLiteral("d");
    QString sonstiges = QStringLiteral("o");
    QString feldTrenner = QStringLiteral(";");
};

void ExportFeldwertFormatieren(const QVariant &value, const QString &fieldName, QChar typeLetter,
                               QString &text, int start, int length, const TExportEinstellungen &settings);

// How a field's value goes into a template condition.
enum class ExportFeldArt {
    Text,   // quoted, inner apostrophes doubled
    Zahl,   // must be a number, else the condition is refused
    Sonstig // any other kind: quoted like text
};

bool ExportPlatzhalterErsetzen(QString &condition, const QVariant &fieldValue, ExportFeldArt fieldKind,
                               int sectionsPerYear, int gradeChangesPerYear, const QString &schoolNumber,
                               int number, int section, int schoolYear);
// The same placeholders for a statement that runs with bound values: the first "%" (not "%A")
// becomes ":" + parameterName and the trimmed field value goes into `values` under that name, never
// into the text (numbers as numbers; a number field that holds no number gives false). False, with
// the "%" left in place, when the value is empty.
bool ExportPlatzhalterBinden(QString &statement, const QVariant &fieldValue, ExportFeldArt fieldKind,
                             int sectionsPerYear, int gradeChangesPerYear, int number, int section,
                             int schoolYear, const QString &parameterName, QVariantMap &values);

QString StatistikDBPfad(bool privat);
QString StatistikDBVerbindungstext(bool privat);
bool IstRemoteSitzung();

// An integer under the user's "Software\" + key in the registry store. Reading never creates
// the key; a missing key or value, an unreadable value and a negative value give 0.
void RegistryIntegerSchreiben(int value, const QString &key, const QString &name);
int RegistryIntegerLesen(const QString &key, const QString &name);

bool IstImBereich(int value, int minimum, int maximum);
bool IstImBereichFloat(double value, double minimum, double maximum);
double AbschneidenAufStellen(int n, double value);
double RoundToDecimals(int n, double value);
