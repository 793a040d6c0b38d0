#pragma once

// Small rules of the current-term page that need no window: the legend of the tick-box competence
// levels and the messages of the withdrawal within the running school year.

#include <QList>
#include <QString>
#include <QStringList>

namespace abschnittsanzeige {

// The legend from the level texts TextStufe1..TextStufe5 (every "#" removed): empty when the first
// text is empty; "1: .., 2: .., 3: .., 4: .." and, with the fifth level on, ", 5: ..".
QString KompetenzStufenText(const QStringList &texte, bool stufe5);

// One absence record: its hours and whether it is excused.
struct TFehlEintrag
{
    double Stunden = 0;
    bool Entschuldigt = false;
};
// The sums below the absence grid: "Summe: 12 Stunden, davon unentschuldigt: 2,5".
QString FehlstundenSummenText(const QList<TFehlEintrag> &eintraege);

inline const QString kRuecktrittTitel =
    QStringLiteral("Bitte wählen Sie die Klasse aus, in die der Schüler zurücktritt");
inline const QString kRuecktrittAusgefuehrt = QStringLiteral(
    "Rücktritt ausgeführt...Bitte prüfen Sie nun beim Schüler die Angaben über Klasse, Jahrgang usw.");
inline const QString kRuecktrittNichtErlaubt = QStringLiteral(
    "Der Lernabschnitt kann von Ihnen nicht bearbeitet werden. Ein Rücktritt ist nicht möglich.");
inline const QString kSprungNichtErlaubt = QStringLiteral(
    "Der Lernabschnitt kann von Ihnen nicht bearbeitet werden. Ein Sprung nach oben ist nicht möglich.");

} // namespace abschnittsanzeige
