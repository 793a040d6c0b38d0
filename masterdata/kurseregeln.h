#pragma once

// The rules of the course editor without a window: the grade-level argument of the course filter,
// the sort orders and which of them renumbers, what a read-only course list leaves enabled, the
// tick rules of the delete dialog, the captions, and the grade levels a course shows.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/util/schooltypes.h"

// "$" without a grade level; the ID, with "$" in front when courses without one are shown too.
QString KurseJahrgangArgument(qint64 jahrgangId, bool auchOhneJahrgang);

// The captions of the sort choice, by index.
QStringList KurseSortierungen();
// Only "Jahrgang, Sortierung" renumbers from the editor's own button.
bool KurseNeuSortierenFrei(int sortierArt);

// What the editor leaves enabled.
struct TKurseFreigaben
{
    bool bearbeiten = false;
    bool kopieren = false;
    bool loeschen = false;
    bool jahrgaenge = false;
};
TKurseFreigaben KurseFreigaben(bool nurLesen);

// The ticks of "Was soll gelöscht werden?".
struct TKurseLoeschWahl
{
    bool kurs = true;
    bool zuordnung = true;
    bool zuordnungFrei = false;
    bool fach = false;

    void KursGeklickt(bool an);
    void FachGeklickt(bool an);
    // 1 the course, 2 the students' link to it, 4 the students' subject rows.
    int LoeschArt() const;
};

// The course editor's and the new-course dialog's captions by school form.
QString KurseTitel(TSchulForm sf);
QString NeuerKursTitel(TSchulForm sf);
QString NeuerKursBezeichnung(TSchulForm sf);
QString KursJahrgaengeTitel(int markiert, const QString &kurzBez);

// The grade levels preselected for a course: its list, else its single grade level.
QString KursJahrgaengePreselect(const QString &jahrgaenge, qint64 jahrgangId);

// "mehrere Jahrgänge": the abbreviations of the listed grade levels among the visible ones (ID,
// InternKrz), in the list's order; empty when the list is empty or is just the single grade level.
QString KursAlleJahrgaenge(const QString &jahrgaenge, qint64 jahrgangId,
                           const QList<QPair<qint64, QString>> &sichtbare);

// A section for copying and pasting: set and a number.
bool KurseAbschnittGueltig(const QString &text, qint64 &id);

// The continuation kinds: key, grid caption, dialog caption.
struct TFortschreibungsart
{
    QChar key;
    const char *gitter;
    const char *dialog;
};
const QList<TFortschreibungsart> &Fortschreibungsarten();
