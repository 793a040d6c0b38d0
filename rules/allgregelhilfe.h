#pragma once

// Small steps that the general rules share: ";"-separated ID lists, rows by grade, the deficit
// list and moving the required subjects into the core group.

#include <QString>
#include <QStringList>

#include "core/util/schoolfunctions.h"
#include "rules/allgpruefungsalgorithmus.h"

namespace rules::regelhilfe {

inline QStringList idTeile(const QString &ids)
{
    return ids.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

inline int idAnzahl(const QString &ids)
{
    return int(idTeile(ids).size());
}

// First ID of the list, 0 when it is empty (row IDs begin at 1).
inline int ersteID(const QString &ids)
{
    const QStringList t = idTeile(ids);
    return t.isEmpty() ? 0 : t.first().toInt();
}

// IDs of the rows whose grade compares with the limit ("<" and "<=" only grades above 0).
inline QString mitNote(const TFachTabelle &t, double grenze, const QString &op)
{
    QString ids;
    TPruefSchuelerDaten::IDsMitVergleich(t, QStringLiteral("Note"), ids, 0, grenze, op);
    return ids;
}

// Deficits: grade above 4.
inline QString defizite(const TFachTabelle &t)
{
    return mitNote(t, 4, QStringLiteral(">"));
}

inline QString mitNoteGleich(const TFachTabelle &t, int note)
{
    return mitNote(t, note, QStringLiteral("="));
}

// Appends "grade in name;" of each row to the list, each item once.
inline void auflisten(const TFachTabelle &t, const QString &ids, QString &liste)
{
    for (const QString &id : idTeile(ids)) {
        QString text;
        TPruefSchuelerDaten::NoteInFachText(t, id.toInt(), text);
        TPruefSchuelerDaten::AnhaengenWennFehlt(text, liste);
    }
}

inline void listenEintrag(QString &liste, const QString &text)
{
    TPruefSchuelerDaten::AnhaengenWennFehlt(text + QLatin1Char(';'), liste);
}

inline QString hauptkurse(const TFachTabelle &t, const QString &feld, const QString &wert)
{
    QString ids;
    TPruefSchuelerDaten::IDsHauptkurse(t, feld, ids, wert);
    return ids;
}

inline QString alleMit(const TFachTabelle &t, const QString &feld, const QString &wert)
{
    QString ids;
    TPruefSchuelerDaten::IDsMitWert(t, feld, ids, 0, wert);
    return ids;
}

// Moves the main-course rows of a required subject into the core group; a missing one is
// reported and marks the rule as lacking subjects.
inline bool kernfach(TAllgPruefungsAlgorithmus &a, const QString &feld, const QString &wert,
                     const QString &fehlt, bool verschieben = true)
{
    const QString ids = hauptkurse(a.fC0, feld, wert);
    if (ids.isEmpty()) {
        a.MeldungHinzu(fehlt);
        a.fZuwenigFaecher = true;
        return false;
    }
    if (verschieben) {
        a.FaecherVerschieben(a.fC0, a.fC1, ids);
    }
    return true;
}

// The grade level as a number; the lower-secondary keys come only with numeric levels.
inline int jahrgangNummer(const QString &jahrgang)
{
    bool ok = false;
    const int n = jahrgang.toInt(&ok);
    return ok ? n : 0;
}

// ID of the best-graded main course that may compensate, 0 when none; the grade lands in
// FBesteNote (1000 when none). Unlike BestesFach it passes over subjects without a grade and
// "AT" (value 0): they never compensate a deficit.
inline int bestesFach(TAllgPruefungsAlgorithmus &a, const TFachTabelle &t)
{
    int id = 0;
    a.FBesteNote = 1000;
    for (const TFachZeile &z : t) {
        const double v = z.Zahl(QStringLiteral("Note"));
        if (IstHauptkursart(z.Kursart) && v > 0 && v < a.FBesteNote) {
            a.FBesteNote = v;
            id = z.ID;
        }
    }
    return id;
}

inline const QString &fehltDeutsch()
{
    static const QString s = QStringLiteral("Deutsch fehlt");
    return s;
}
inline const QString &fehltMathe()
{
    static const QString s = QStringLiteral("Mathematik fehlt");
    return s;
}
inline const QString &fehltEnglisch()
{
    static const QString s = QStringLiteral("Englisch fehlt");
    return s;
}

} // namespace rules::regelhilfe
