#pragma once

// What the grade grid of the current term decides and writes, apart from the window: cell
// colours, the marked subjects, the course list's filter and take-over, the partial-grade panel's
// mode, and the three writes of its menu (delete marked rows, subject absence, subject-bound
// support measure), each one transaction with bound values.

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace mainwindow {

struct TNotenZellStil
{
    QColor Schrift;     // invalid: the grid's own
    QColor Hintergrund; // invalid: the grid's own
    bool Fett = false, Kursiv = false, Unterstrichen = false;
};

// The colours of one cell by its field; faecherFarbe is a stored colour number (0 or less: none).
TNotenZellStil NotenZellStil(const QString &feld, const QString &notenKrz, int hochrechnung,
                             const QString &warnung, bool hatWarndatum, qint64 faecherFarbe);

// "-3-7-" for the subjects 3 and 7; empty for none.
QString MarkierteFaecherIDsText(const QList<qint64> &fachIDs);

// The grade-level text of the course list: 2 none, 1 "-1", 0 the term's grade level.
QString KursJahrgangText(int kurseJGUebergreifend, qint64 jahrgangId);

struct TKursDaten
{
    qint64 Fach_ID = 0;
    QVariant Lehrer_ID, WochenStd, Schulnr;
    QString KursartAllg;
};
// Copies the course into the grade row being edited; a NULL school number keeps the row's.
// kursart: the school's course kind whose Kursart equals the course's general kind ("" none).
void KursUebernehmen(db::Dataset &noten, const TKursDaten &kurs, const QString &kursart);

enum class TTLModus { NurLesen, Vorbereitete, Voll };
// Partial grades: read-only without the right to change the row's grades or without teachers.
TTLModus TeilleistungenModus(bool darf, bool lehrerListeLeer, bool istAdmin, int tlModus);
QString TeilleistungenModusText(TTLModus modus);
// The row's subject teacher, its additional teacher and the course's teachers, each once.
QList<qint64> TeilleistungsLehrer(qint64 fachlehrer, qint64 zusatzkraft, const QList<qint64> &kursLehrer);

// Deletes the grade rows, their partial grades and the course memberships they stand for in one
// transaction, after the structure right and the lock; false with the reason otherwise.
bool MarkierteFaecherLoeschen(db::Connection &c, const QList<qint64> &leistungsIDs, bool strukturErlaubt,
                              bool gesperrt, QString *fehler);

struct TFachFehlzeit
{
    int VonStd = 0, BisStd = 0, FehlStd = 0;
    QDate Datum;
    QString Entschuldigt;
};
// One subject absence; lessons 0 are stored as NULL.
bool FachFehlzeitEintragen(db::Connection &c, qint64 abschnittId, qint64 fachId, const TFachFehlzeit &f,
                           QString *fehler);

// A support measure of the subject (faecher: its description); the new row's GU_ID is guid.
bool FachFoerdermassnahmeAnlegen(db::Connection &c, qint64 abschnittId, const QVariant &lehrerId,
                                 const QString &faecher, const QString &guid, QString *fehler);

} // namespace mainwindow
