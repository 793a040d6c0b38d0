#pragma once

// The page "BK-Abschluss" follows the student's branch of study (the first three characters of
// the statistics section code): which exam actions, grid columns and titles, result panels and
// labels it shows, and how its boxes stack. Pure functions; the page applies the result by name.

#include <QString>
#include <QStringList>
#include <array>
#include <map>

#include "core/util/schooltypes.h"

namespace mainwindow {

inline constexpr int BKSpaltenAnzahl = 12;

struct TBKSeitenEingabe
{
    QString Gliederung; // ASDSchulgliederung of the student
    QString Zulassung, ZulassungBA, Bestanden, BestandenBA;
    int Schuljahr = 0; // AktSchuljahr
};

struct TBKSeitenLayout
{
    TBKGliederung Gliederung = glUnbekannt;
    bool Zugelassen = false;
    std::map<QString, bool> Aktionen; // action name -> visible
    // Titles by column position, "~" where the title breaks; empty: the column is hidden.
    std::array<QString, BKSpaltenAnzahl> Spalten;
    bool MdlPruefungNurLesen = false;
    bool GitterSichtbar = true;
    std::map<QString, bool> Panels;    // panel name -> visible
    std::map<QString, QString> Labels; // label name -> text
    std::map<QString, bool> Boxen;     // group box name -> visible
    // The shown boxes of the left column top to bottom, and the shown panels of each box.
    QStringList LinkeSpalte;
    std::map<QString, QStringList> BoxInhalt;
};

TBKSeitenLayout BKAbschlussSeiteAnpassen(const TBKSeitenEingabe &e);

// The shown title: every "~" becomes a line break.
QString BKSpaltenTitel(const QString &titel);
// The field shown in each column position.
const std::array<const char *, BKSpaltenAnzahl> &BKSpaltenFelder();
// The branch of a section code ("C01" of "C01..."); glUnbekannt for none.
TBKGliederung BKGliederungVonSchueler(const QString &asdSchulgliederung);

// Which of the page's exam actions the user may start (and whether the alternative box of D03/D04
// may be edited): never while grade entry is locked; with right 23 or as administrator when grade
// changes are allowed; otherwise only for a student of the school's current term.
struct TBKRechteEingabe
{
    bool IstAdmin = false;
    bool Recht23 = false;
    bool NoteneingabeGesperrt = false; // school option
    bool NotenGesperrt = false;        // the student's class locks grades
    bool NotenAendernErlaubt = false;  // LeistungsdatenAendernErlaubt for the student
    int SchuelerAbschnitt = 0;
    int AktuellerAbschnitt = 0;
    TSchulForm SF = sfBK;
    QString Gliederung;
};
struct TBKRechte
{
    bool Erlaubt = false;
    std::map<QString, bool> AktionAktiv;
    bool D03D04Aktiv = false;
    QString FaecherTitel = QStringLiteral("Fächer");
};
TBKRechte BKAbschlussRechteSetzen(const TBKRechteEingabe &e);

} // namespace mainwindow
