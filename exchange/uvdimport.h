#pragma once

// Reads a lesson-distribution file "UVD.TXT" (class, course kind, weekly hours, subject, teacher
// per line, ";"-separated, header first) into grade rows of the current term's students, or into
// upper-stage courses. Classes, course kinds, teachers and subjects are matched against the
// visible catalogue rows by their statistics abbreviations. One transaction per run (or the
// caller's), a savepoint per line: a line whose statements do not all succeed leaves nothing.
// Every value is bound.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

class TUVDImport
{
public:
    enum class TErgebnis { Ok, KeinHeader, Lesefehler, Abbruch };

    explicit TUVDImport(db::Connection *con);

    // Settings of the run.
    int AktAbschnittID = 0;
    QString Schulform;       // own school's form abbreviation ("BK", "SB" write grade rows at SII too)
    bool SekIIKurse = false; // "In Sekundarstufe II Kurse anlegen "
    // Progress: position of maximum; called once per line and with (0, max) at the end.
    std::function<void(int position, int maximum)> Fortschritt;

    // Reads the file and runs the import. Messages (M1-M6 and failed statements) in Meldungen();
    // an error of the whole run (unreadable file, no "Klasse" column, a failing read) in Fehler().
    TErgebnis Importieren(const QString &datei);
    TErgebnis ImportierenZeilen(const QStringList &zeilen);

    const QStringList &Meldungen() const { return FMeldungen; }
    const QString &Fehler() const { return FFehler; }
    int GeschriebeneZeilen() const { return FZeilenGeschrieben; }

    // Field splitting and the weekly hours, as the lines give them.
    static QStringList FelderTrennen(const QString &zeile);
    static QString OhneAnfuehrung(const QString &wert);
    // The whole hours of a "wostd" value (quotes kept, so a quoted value gives none); false: none.
    static bool Wochenstunden(const QString &wert, int &stunden);
    // The kept data lines (header excluded) by the subject-key rule.
    static QList<QStringList> ZeilenFiltern(const QList<QStringList> &daten, int spFach, int spFachintern);

private:
    void meldung(const QString &text, bool einmal);
    bool kataloge();

    db::Connection *FCon;
    QStringList FMeldungen;
    QSet<QString> FEinmal;
    QString FFehler;
    int FZeilenGeschrieben = 0;

    struct Klasse
    {
        QString asd, name;
        int jahrgangID = 0;
    };
    struct Jahrgang
    {
        QString sekStufe, asdJahrgang;
    };
    struct Kursart
    {
        QString kursart, allg;
    };
    struct Lehrer
    {
        QString lid, kuerzel;
        int id = 0;
    };
    struct Fach
    {
        QString krz, statistik;
        int id = 0;
    };
    QList<Klasse> FKlassen;
    QHash<int, Jahrgang> FJahrgaenge;
    QList<Kursart> FKursarten;
    QList<Lehrer> FLehrer;
    QList<Fach> FFaecher;
};
