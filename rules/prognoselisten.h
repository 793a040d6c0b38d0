#pragma once

// List routines of the prognosis: every list of subject codes and every report fragment goes
// through them, so their quirks (delimiter detection, uniqueness) shape the report texts.

#include <QString>
#include <QStringList>

namespace rules::prognose {

// Of ";", ",", "|" and tab the one that occurs most often; ties to the earlier; ";" when none.
QString TrennzeichenErmitteln(const QString &text);
// A blank or empty delimiter means: detect it from the list.
bool IstTokenInListe(const QString &token, const QString &liste, const QString &trenner, bool mitGross);
QString AnhaengenMitTrenner(QString a, QString b, const QString &trenner, bool eindeutig, bool trimmen);
// The same onto `a` in place: a list that grows by many entries is not copied for each.
void AnhaengenAn(QString &a, const QString &b, const QString &trenner, bool eindeutig, bool trimmen);
QString Token(int n, const QString &trenner, const QString &text);
QString TextVor(const QString &teil, const QString &text);
QString TextNach(const QString &teil, const QString &text);
QString TextZwischen(const QString &a, const QString &b, const QString &text);
void TextTeilen(const QString &trenner, const QString &text, QStringList &liste);
QString ListeVerbinden(const QString &trenner, const QStringList &liste);

// Adds a rule or report text without repetition, untrimmed.
inline void Regeltext(QString &ergebnis, const QString &text, const QString &trenner = QStringLiteral("<BR>"))
{
    AnhaengenAn(ergebnis, text, trenner, true, false);
}

// Adds a subject code to a comma list without repetition, trimmed.
inline void CodeAnhaengen(QString &liste, const QString &fk)
{
    static const QString komma = QStringLiteral(",");
    AnhaengenAn(liste, fk, komma, true, true);
}

} // namespace rules::prognose
