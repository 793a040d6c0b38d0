#pragma once

// The course matrix without a window: the selected students of a term against the term's courses,
// a cell holding the internal name of the school course kind the student takes the course with
// ("?" for a membership without kind), the cell rules, and the save that turns the marks into
// subject rows in one transaction.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "groups/grids/gruppenkontext.h"

namespace groups {

struct TMatrixKurs
{
    int ID = 0;
    int Fach_ID = 0;
    QString KurzBez, FachKrz, Jahrgaenge, KursartAllg;
    QString AllgKrz; // internal abbreviation of the general kind, "?" when unknown
    QVariant Lehrer_ID, WochenStd, SchulNr;
};

struct TMatrixSchueler
{
    qint64 ID = 0;
    QString Name, Jahrgang, Klasse, SekStufe;
    int Abschnitt_ID = 0;
    int Jahrgang_ID = 0;
};

struct TSchulKursart
{
    QString Kursart, InternBez, KursartAllg, Bezeichnung;
};

// A general course kind as the school's course kinds give it.
struct TAllgKursart
{
    QString InternKrz, KursartAllg;
};

enum class TFachVorhanden { Ergaenzen = 0, NeuerEintrag = 1, KeineAenderung = 2 };

struct TMatrixFilter
{
    int fachId = 0;
    QString allgKrz;             // general kind by internal abbreviation; empty: all
    int fachgruppe = 0;          // Zeugnisdatenquelle_ID; 0: all
    bool nachSortierung = false; // course order: Sortierung instead of KurzBez
};

// The exam-subject number of a course-kind code, invalid (NULL) for others.
QVariant AbiFachVonKursart(const QString &kursart);

class TKursMatrix
{
public:
    explicit TKursMatrix(TGruppenKontext kontext);

    // Loads students, courses and the assignments of the term.
    bool TabelleAufbauen(int sjaId, const TMatrixFilter &filter);

    const QList<TMatrixKurs> &Kurse() const { return m_kurse; }
    const QList<TMatrixSchueler> &Schueler() const { return m_schueler; }
    const QList<TSchulKursart> &Kursarten() const { return m_kursarten; }
    QList<TAllgKursart> AllgKursarten() const;
    QString Zelle(int zeile, int spalte) const;
    void SetzeZelle(int zeile, int spalte, const QString &wert);
    int Anzahl(int spalte) const;
    // "KurzBez (n)"
    QString Kopf(int spalte) const;
    bool Modified() const { return m_modified; }
    int Abschnitt() const { return m_sja; }

    // The school course kinds a column's general kind allows ("DK": codes "E" and "G").
    QList<TSchulKursart> KursartenFuer(const QString &allgKrz) const;
    // One kind is taken; several: the chooser (kursartWaehlen) decides, empty when cancelled.
    QString KursartErmitteln(const QString &allgKrz);
    std::function<QString(const QList<TSchulKursart> &)> kursartWaehlen;

    // Toggles a student cell; false only when an empty or "?" cell stayed as it was.
    bool ZelleUmschalten(int zeile, int spalte);
    // "Kursart wählen": determines the kind anew and writes it when not empty.
    void KursartWaehlen(int zeile, int spalte);
    // "Kurs bei allen Schülern eintragen".
    void KursBeiAllenEintragen(int spalte);

    // Writes the marks; one transaction. On success the assignments are read again, so that a
    // further save sees what this one stored. On failure nothing stays and the marks remain.
    bool ZuweisungenSpeichern(TFachVorhanden vorhanden, bool delFach, bool doppelEintragVermeiden,
                              QString &fehler);
    // Cell names no school course kind carries, skipped by the last save.
    const QStringList &Uebersprungen() const { return m_uebersprungen; }
    TGruppenKontext &Kontext() { return m_k; }

private:
    bool zuweisungenLesen();
    QString kursartCode(const QString &internBez, bool *gefunden) const;
    QString speichern(TFachVorhanden vorhanden, bool delFach, bool doppelEintragVermeiden);

    TGruppenKontext m_k;
    int m_sja = 0;
    TMatrixFilter m_filter;
    QString m_allgFilter; // KursartAllg from the filter's abbreviation
    QList<int> m_fachFilter;
    QList<TMatrixKurs> m_kurse;
    QList<TMatrixSchueler> m_schueler;
    QList<TSchulKursart> m_kursarten;
    QList<QStringList> m_zellen; // [student][course]
    // Assignments at load: (section, course) -> internal name ("?" without kind).
    QHash<QPair<int, int>, QString> m_bestand;
    QString m_letzteAllg, m_letzteKursart;
    bool m_modified = false;
    QStringList m_uebersprungen;
};

} // namespace groups
