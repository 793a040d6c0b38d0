#pragma once

// The phrase library (tables Floskeln and Floskelgruppen) without a window: default groups, the
// filter condition, generated short codes, assignments to many phrases, deletion, and the text
// and spreadsheet exchange files. Every value is bound; each command that writes runs in one
// transaction. The phrase editor and the command line call the same functions.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/util/schooltypes.h"

namespace db {
class Connection;
}

struct TFloskel
{
    QString Kuerzel, Text, Gruppe, Fach, Niveau, Jahrgang;
};

// The choices of the phrase editor's filter ("" where nothing is chosen; Gruppe "" for all).
struct TFloskelFilter
{
    QString Gruppe;
    QString Fach;
    QString Niveau;
    QString Jahrgang;
};

// A condition with its bound values ("" when nothing restricts).
struct TFloskelBedingung
{
    QString sql;
    QVariantList werte;
    bool leer() const { return sql.isEmpty(); }
};

struct TFloskelGruppe
{
    QString Kuerzel, Bezeichnung, Hauptgruppe;
};

// The outcome of an import or export, for the closing report.
struct TFloskelBericht
{
    bool ok = false;
    QString fehler;             // why nothing was written
    int neu = 0;                // inserted
    int ueberschrieben = 0;     // replaced (spreadsheet with overwriting)
    int geschrieben = 0;        // exported
    QStringList uebersprungen;  // "Zeile n: reason"
    bool utf8 = false;          // the text export had to use UTF-8
    QStringList zeilen() const; // the report as lines
};

// The assignment commands of the pop-up menu; each names its column.
enum class TFloskelSpalte { Gruppe, Fach, Jahrgang, Niveau };

class TFloskeln
{
public:
    explicit TFloskeln(db::Connection &c) : m_c(c) {}

    // Main groups offered by the group editor (key, caption); "ÜG45" only at primary schools.
    static QList<QPair<QString, QString>> Hauptgruppen(TSchulForm sf);
    // The seven default groups when the table is empty, and ÜG45 (sfG), VERS and FSP whenever no
    // group has that main group. The number of groups added, -1 on failure.
    int StandardgruppenAnlegen(TSchulForm sf);
    QList<TFloskelGruppe> Gruppen();
    // The main group of a group code ("" when unknown).
    QString Hauptgruppe(const QString &gruppe);

    // The condition of the filter: group, subject (only for group "FACH"), level, grade level.
    static TFloskelBedingung Bedingung(const TFloskelFilter &f);
    // The grid's query: the columns in the grid's order, [WHERE ...], ORDER BY Kuerzel.
    static QString AbfrageSql(const TFloskelBedingung &b);

    // "#ASV-" or "#FACH-D-": the prefix of generated codes.
    static QString KuerzelPrefix(const QString &gruppe, const QString &fach);
    // The next free generated code: numeric maximum of the prefix's suffixes + 1, two digits at least.
    QString NaechstesKuerzel(const QString &gruppe, const QString &fach);
    // One digit 1-9 gets a leading zero; empty is NULL (an invalid QVariant).
    static QVariant NiveauNormal(const QString &niveau);
    // Grade levels of the spreadsheet: "E1" "01", "E2" "02", one digit 1-9 with a leading zero.
    static QString JahrgangNormal(const QString &jahrgang);

    // Before a phrase is posted: an empty code is generated (a phrase of group "FACH" needs its
    // subject first: false with the message), the level padded. False: the post is cancelled.
    bool VorDemSpeichern(TFloskel &fl, QString *meldung);

    // Sets the column of the given phrases (code, group) in one transaction; false with the message.
    bool Zuweisen(TFloskelSpalte spalte, const QString &wert, const QList<QPair<QString, QString>> &floskeln,
                  QString *fehler = nullptr);
    int Anzahl(const TFloskelBedingung &b);
    // Deletes the phrases of the condition (all with an empty one); the number deleted, -1 on failure.
    int Loeschen(const TFloskelBedingung &b, QString *fehler = nullptr);
    QList<TFloskel> Lesen(const TFloskelBedingung &b);
    bool Existiert(const QString &kuerzel, const QString &gruppe);

    // The text format ("Kürzel=Text;Gruppe;Fach;Niveau;Jahrgang"); never overwrites.
    TFloskelBericht TextImport(const QString &datei);
    // The spreadsheet format (.xlsx); existing phrases replaced when ueberschreiben.
    TFloskelBericht TabellenImport(const QString &datei, bool ueberschreiben);
    // Text (.txt) or spreadsheet (.xlsx) by the extension; ".xls" is refused.
    TFloskelBericht Export(const QString &datei, const TFloskelBedingung &b);
    TFloskelBericht TextExport(const QString &datei, const TFloskelBedingung &b);
    TFloskelBericht TabellenExport(const QString &datei, const TFloskelBedingung &b);

private:
    TFloskelBericht importieren(const QList<QPair<int, TFloskel>> &zeilen, bool tabelle, bool ueberschreiben);
    QStringList gruppenKuerzel();

    db::Connection &m_c;
};
