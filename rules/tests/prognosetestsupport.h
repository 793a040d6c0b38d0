#pragma once

// Students for the prognosis tests: grades as "FK=Note[/Niveau]" lists.

#include <QString>
#include <QStringList>

#include "rules/prognose.h"

namespace rules::test {

// Sets the grades of a list such as "D=3/E M=4/G WPU=2 SP=1" as the wrapper delivers them.
inline void Noten(tPrognoseBerechnung &p, const QString &liste)
{
    for (const QString &eintrag : liste.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString fk = eintrag.section(QLatin1Char('='), 0, 0);
        const QString rest = eintrag.section(QLatin1Char('='), 1);
        const QString note = rest.section(QLatin1Char('/'), 0, 0);
        const QString niveau = rest.section(QLatin1Char('/'), 1);
        const int i = p.GetFachIndexByFK(fk);
        tPFach f = p.GetFach(i);
        f.Note = f.NoteOrg = f.NoteInit = note;
        f.FGNote = f.FGNoteOrg = f.FGNoteInit = FGNoteAusNote(note);
        f.Niveau = f.NiveauOrg = f.NiveauInit = niveau;
        p.SetFach(i, f);
    }
}

// A calculation with fixed clock, filled with the grades and prepared for single checks.
struct Rechner
{
    tPrognoseBerechnung p;
    explicit Rechner(const QString &noten, const QString &jahrgang = QStringLiteral("09"), int apo = 0)
    {
        p.setUhr([] { return QDateTime(QDate(2026, 6, 19), QTime(9, 5, 7)); });
        p.setNachname(QStringLiteral("Muster"));
        p.setVorName(QStringLiteral("Mia"));
        p.setASDJahrgang(jahrgang);
        p.setPruefOrdID(apo);
        p.setLBNotenBerechnen(true);
        Noten(p, noten);
        p.InitPrognose();
    }
    QString bericht() const { return p.PrognoseErgebnis(); }
};

} // namespace rules::test
