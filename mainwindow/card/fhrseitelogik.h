#pragma once

// The decisions of the "FHR" page without a window: the chronological order and the titles of the
// half-year columns, which half-years may be chosen together, what a click on a column title does
// and the colours and fonts of cells and titles. A half-year is named by its key ("SII_2_1",
// "SII_2_1_W"); its columns are P<key> (points), R<key> (mark), H<key>, K<key> in the subject
// rows and J<key> (year, negative = chosen), W<key> ("+" usable), A<key> (section) in the FHR row.

#include <QColor>
#include <QList>
#include <QString>

#include "core/util/schooltypes.h"

namespace mainwindow {

// The eight half-year keys in the fixed column order.
const QList<QString> &FHRHalbjahre();

// One half-year column of the grid as the FHR row describes it (J and A as stored, may be negative).
struct TFHRSpalte
{
    QString schluessel;
    int jahr = 0;
    int abschnitt = 0;
};

// A grid place after sorting: the half-year shown there and whether it is shown at all.
struct TFHRSpaltenPlatz
{
    QString schluessel;
    bool sichtbar = false;
};

// The half-year columns in chronological order (year, section, repeat after the first attempt);
// a half-year without a year is hidden.
QList<TFHRSpaltenPlatz> FHRSpaltenOrdnen(const QList<TFHRSpalte> &spalten);

struct TFHRTitelRahmen
{
    int anzJGS_Jahr = 1;
    TSchulForm sf = sfGY;
    bool g8 = false;
    // The column titles of the grade levels of SII-2 and SII-3 (schools without the 12/13 rule).
    QString titelSII2, titelSII3;
    QString abschnitt1, abschnitt2; // the school's names of the two sections
};

// The three-line title of a shown half-year column.
QString FHRSpaltenTitel(const TFHRSpalte &spalte, const TFHRTitelRahmen &rahmen);

// The message of a change outside a chosen half-year.
QString FHRNichtAktivMeldung();
// The column's key is a half-year and the FHR row's J value marks it as chosen.
bool FHRAbschnittAktiv(const QString &schluessel, int jWert);

// The two half-years may be counted together (repeats count as the half-year they repeat).
bool FHRPaarErlaubt(const QString &a, const QString &b);

inline QString FHRKeinZweiterMeldung()
{
    return QStringLiteral("Kein zweiter Abschnitt gefunden");
}
inline QString FHRUnzulaessigMeldung()
{
    return QStringLiteral("Diese Auswahl ist nicht zulässig, da dies zu einer falschen Kombination von "
                          "Abschnitten führen würde");
}

// A shown half-year column at the time of a title click, in display order.
struct TFHRKopfSpalte
{
    QString schluessel;
    int j = 0; // J value as stored
    QString w; // W value: "+" usable
};

enum class TFHRKlickArt {
    Nichts,
    KeinZweiter,   // error: no column to the right
    Unzulaessig,   // error: a wrong combination
    PaarNeu,       // one grade level per year: marks removed, the pair set
    PaarSetzen,    // the pair set
    Zuruecksetzen, // every choice and mark reset
    Aktivieren,    // the clicked one chosen (J negated)
    Deaktivieren   // the clicked one no longer chosen (J made positive)
};

struct TFHRKlick
{
    TFHRKlickArt art = TFHRKlickArt::Nichts;
    QString p1, p2; // points columns of the pair ("PSII_2_1")
};

// What a click on the title of a half-year column does; titles of other columns do nothing.
TFHRKlick FHRTitelKlick(const QList<TFHRKopfSpalte> &sichtbar, const QString &geklickt, int anzJGS_Jahr);

// Colours and font of a points cell; an invalid colour keeps the window's.
struct TFHRZellStil
{
    QColor hintergrund, schrift;
    bool fett = false, unterstrichen = false;
};
TFHRZellStil FHRZellStil(const QString &punkte, int h, const QString &r, const QString &k);

struct TFHRTitelStil
{
    bool fett = false, unterstrichen = false, kursiv = false;
};
TFHRTitelStil FHRTitelStil(int j, const QString &w);

} // namespace mainwindow
