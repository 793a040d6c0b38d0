#pragma once

// Class teaching entered as a table: one row per permitted student of the selection in the
// current term, one column per subject (of a timetable template or of the school), a cell holding
// the subject row's state (subject, kind, course, teacher, hours, block teaching) as loaded and as
// set, and the save that turns the differences into inserts, updates and deletes in one
// transaction.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "groups/grids/gruppenkontext.h"

namespace groups {

// Six values; `leer`: no subject row.
struct TKUZustand
{
    bool leer = true;
    int Fach_ID = 0;
    QString Kursart;
    int Kurs_ID = 0;
    int Lehrer_ID = 0;
    int WStd = 0;
    QString Epochen;
    // "Fach_ID;Kursart;Kurs_ID;Fachlehrer_ID;Wochenstunden;VorherAbgeschl", empty for none.
    QString Text() const;
    bool operator==(const TKUZustand &o) const { return Text() == o.Text(); }
};

struct TKUZelle
{
    qint64 zeilenId = 0; // the subject row, 0 for none
    TKUZustand alt, neu;
    QString anzeige;
};

struct TKUFach
{
    int Fach_ID = 0;
    QString FachKrz, KursartAllg, Epochen;
    int WochenStd = 0;
    QVariant Sortierung;
};

struct TKUZeile
{
    qint64 Schueler_ID = 0;
    int Abschnitt_ID = 0;
    QString SchuelerName, Klasse;
    QHash<int, TKUZelle> zellen; // by subject
};

// The settings area.
struct TKUEinstellung
{
    QString Kursart; // general course kind of the kind box, empty: none
    int Kurs_ID = 0;
    int Lehrer_ID = 0;
    int WStd = 0;
    bool Epochen = false;
    bool Loeschen = false; // mode "Löschen"
};

class TKlassenUnterricht
{
public:
    explicit TKlassenUnterricht(TGruppenKontext kontext) : m_k(std::move(kontext)) {}

    int Stundentafel_ID = 0;
    bool KurseIgnorieren = false;

    bool AnzeigeAktualisieren();
    const QList<TKUFach> &Faecher() const { return m_faecher; }
    QList<TKUZeile> &Zeilen() { return m_zeilen; }
    QString JahrgangIDs() const { return m_jahrgaenge.join(QLatin1Char(',')); }
    bool Modified() const { return FModified; }

    // Applies the settings to one cell of the subject; false when nothing changed.
    bool ZelleSetzen(int zeile, int fachId, const TKUEinstellung &e);
    // The title click: every row.
    void SpalteSetzen(int fachId, const TKUEinstellung &e);
    QString Anzeige(const TKUZustand &z) const;

    // Writes every changed cell in one transaction; afterwards the new states are the old ones.
    // On failure nothing stays, the cells keep their changes, and the message names student,
    // subject and the database's error.
    bool Speichern(QString &fehler);
    TGruppenKontext &Kontext() { return m_k; }

private:
    QString speichern();

    TGruppenKontext m_k;
    QList<TKUFach> m_faecher;
    QList<TKUZeile> m_zeilen;
    QStringList m_jahrgaenge;
    QHash<QString, QString> m_kursartNamen; // code and general kind -> InternBez
    QHash<int, QString> m_lehrer;           // ID -> Kuerzel
    QHash<int, QString> m_kurse;            // ID -> KurzBez
    bool FModified = false;
};

} // namespace groups
