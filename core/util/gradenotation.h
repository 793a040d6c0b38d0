#pragma once

// Grades with tendency ("1+" .. "6"), upper-school points ("15" .. "00") and the words
// printed on certificates, plus the codes for attests, participation and no grade.
// Lookups ignore case and take the first matching row.

#include <QString>

QString PunkteZuNote(const QString &punkte);
QString NoteZuPunkte(const QString &note);
QString NoteZuWorten(const QString &note, bool mitTendenz);
bool IstGueltigePunktzahl(const QString &punkte);
bool IstPunktwert(const QString &punkte);
bool IstGueltigeNote(const QString &note);
int ZahlOderNull(const QString &text);
int ZahlOderMinusEins(const QString &text);
bool IstDefizit(int punkte);
