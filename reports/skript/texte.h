#pragma once

// Grade words, numbers in words, school-year texts and runs of grade levels for the scripts of
// report templates, and the grade-text list that grade-definition files (*.ndf) replace.

#include <QString>
#include <QStringList>

namespace reports::skript {

// The grade-text list as key=value lines; "1=sehr gut" .. "6=ungenügend" until a grade-definition
// file replaces it.
QStringList NotenTexte();
// Replaces the grade-text list by the lines of the file's section "Noten"; false, and nothing
// changes, when the file does not exist.
bool NotenTexteLaden(const QString &datei);

// " Zwei Komma Fünf" for "2,5": digit by digit, always with a decimal part.
QString ZahlwortText(const QString &zahl);
// "2024/25.1"; the section only when above 0.
QString SchuljahrZuText(int jahr, int abschnitt);
// The school year through a template's format: only "%%" and "%[n:][-][width][.precision]d" over
// the three numbers; anything else throws formula::EConvertError "Ungültiges Format: …".
QString SchuljahrFormatiert(int jahr, int abschnitt, const QString &format, bool abschnittVorn);
// The grade levels from endJG − diff to endJG joined by ",", e.g. "09,EF,Q1" for "Q1" and 2;
// throws formula::ERangeError when the run starts before the first grade level.
QString JahrgangsListeText(const QString &endJG, int diff);

} // namespace reports::skript
