#pragma once

// One course for ticked students of the selection: the students of a term (optionally only those
// with the course's subject, or only those without course in it), the course list by grade level,
// and the save into the students' subject rows of the course's subject.

#include <QList>
#include <QString>
#include <QVariant>

#include "groups/grids/gruppenkontext.h"

namespace groups {

struct TEinzelkursZeile
{
    qint64 ID = 0;
    QString JGIntern, Klasse, Name;
    int Abschnitt_ID = 0;
    int Jahrgang_ID = 0;
    bool aktiviert = false; // a selected row
};

struct TEinzelkurs
{
    int ID = 0;
    int Fach_ID = 0;
    QString KurzBez, FachKrz, KursartAllg, Jahrgaenge, LehrerKrz;
    QVariant Lehrer_ID, WochenStd, SchulNr;
};

// How the course list is limited while it opens: 0 by the selection's grade level, 1 (Ctrl)
// courses without grade level, 2 (Shift) all courses of the term.
enum class TKursListenModus { Jahrgang = 0, OhneJahrgang = 1, Alle = 2 };

class TEinzelkursZuweisung
{
public:
    explicit TEinzelkursZuweisung(TGruppenKontext kontext) : m_k(std::move(kontext)) {}

    QList<TEinzelkurs> Kursliste(int sjaId, TKursListenModus modus) const;
    // Chooses the course; the individual kind is preset to the school kind whose code equals the
    // course's general kind. False for an unknown course.
    bool KursWaehlen(int kursId);
    const TEinzelkurs &Kurs() const { return m_kurs; }
    QString KursartInd; // school course-kind code, empty: none

    bool SchuelerHolen(int sjaId, bool nurMitFach, bool nurOhneKurs);
    QList<TEinzelkursZeile> &Zeilen() { return m_zeilen; }
    void AlleAktivieren(bool an);
    void Komplement();

    // Stores the course in the activated students' rows of the subject (one transaction per
    // student); returns what the run frame found.
    TLaufErgebnis Speichern(TGruppenAufruf &aufruf);
    TGruppenKontext &Kontext() { return m_k; }

private:
    TGruppenKontext m_k;
    TEinzelkurs m_kurs;
    QList<TEinzelkursZeile> m_zeilen;
};

} // namespace groups
