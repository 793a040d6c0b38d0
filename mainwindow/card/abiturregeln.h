#pragma once

// The decisions of the "Abitur" page as plain functions: cell colours and footers of the subject
// grid, the red marking of the admission figures, the course mark a double click gives, the
// checks of the oral-exam entries and which column names a half-year.

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <map>
#include <optional>

#include "core/util/schooltypes.h"

namespace mainwindow {

// Colours of the grid (RGB).
inline const QColor kAbiFach12Farbe{0x8A, 0xEC, 0x06};
inline const QColor kAbiFach3Farbe{0xFE, 0xEE, 0x81};
inline const QColor kAbiFach4Farbe{0xF5, 0xC6, 0x7E};
inline const QColor kAbiGezaehltFarbe{0xBB, 0xFF, 0xFF};
inline const QColor kAbiSondermarkeFarbe{0x5E, 0xDF, 0xDC};
inline const QColor kAbiFussRot{0xFF, 0x00, 0x00};

// What a cell gets; unset members leave the grid's own.
struct TAbiZellStil
{
    std::optional<QColor> Hintergrund, Schrift;
    std::optional<bool> Fett;
    bool FensterFarben = false; // window background and window text first
};

// The colours of the cell of a column for a subject row (keys of `zeile` in upper case).
// `altePO`: the regulation is the old-style one.
TAbiZellStil AbiturZellStil(const QString &spalte, const QVariantMap &zeile, bool altePO);

// The background colour of the exam subject ("1" to "4"); none for others.
std::optional<QColor> AbiFachFarbe(const QString &abiFach);

enum class TAbiFussFarbe { Normal, Rot, Schaltflaeche };
// The footer of `Zwischenstand` and `AbiErgebnis` by its text (only whole numbers count).
TAbiFussFarbe AbiturFussFarbe(const QString &spalte, const QString &text);

// The figures of the Abitur row that steer the red bold marking.
struct TAbiAuswertung
{
    QVariant AnzRelOK, AnzDefLK, AnzDefGK, SummenOK;
    QString Zugelassen, PruefungBestanden;
};
// Control name -> red bold, for every control the rule may mark (false: normal print).
std::map<QString, bool> AbiturRoteMarkierungen(const TAbiAuswertung &a, TSchulForm sf,
                                               const QString &asdSchulgliederung);

// The points field of a grid column ("PS12_1" -> "P12_1", "P_FA" stays); empty for others.
QString AbiturPunkteFeld(const QString &spalte);
// The mark field of a points field ("P12_1" -> "R12_1").
QString AbiturMarkenFeld(const QString &punkteFeld);
// True for the four half-year points fields a certificate shows.
bool AbiturZeugnisHalbjahr(const QString &punkteFeld);
// The mark a double click on a points cell gives.
QString AbiturMarkeNachDoppelklick(const QString &punkteText, const QString &marke);

// An entry of the oral-exam order: refused with the message, or the number to store.
struct TMdlEingabe
{
    bool ok = false;
    int wert = 0;
    QString fehler;
};
TMdlEingabe MdlPruefFolgePruefen(const QString &eingabe, const QString &freiwillig, const QString &bestehen);

enum class TMdlErgebnisAktion { Nichts, Schreiben, Abweisen };
struct TMdlErgebnis
{
    TMdlErgebnisAktion aktion = TMdlErgebnisAktion::Nichts;
    QString fehler;
};
TMdlErgebnis MdlPruefErgebnisPruefen(const QString &eingabe, const QString &abiPruefErgebnis,
                                     const QString &freiwillig, const QString &bestehen);

// The student is in the last upper-school year: fetching the grades then marks the courses.
bool AbiturLetztesJahr(const QString &sekStufeDetail, int anzJGSJahr, int aktAbschnitt, int anzahlAbschnitte);

// The legend of the page's "Info" entry.
QString AbiturLegende();
// The legend of the grade grid's column titles ("Info" of the grade page), as stored.
QString LeistungsdatenTitelLegende();

} // namespace mainwindow
