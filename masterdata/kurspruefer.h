#pragma once

// The course matcher: an in-memory registry of the known courses of the terms loaded so far,
// answering which known course an incoming one (from an exchange file, or carried into a new
// term) corresponds to: by an old ID already mapped, by exact data, or by the best score.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TKursInfo
{
public:
    int ID = 0;
    int ID_alt = 0; // an incoming ID mapped to this course; -1 or 0 when none
    int SJA_ID = 0;
    QString KursBez;
    int Jahrgang_ID = 0; // 0 when the course has a list
    QString Jahrgaenge;  // comma-separated grade-level IDs of a course across levels; empty when single
    int Fach_ID = 0;
    QString Kursart;
    int WochenStd = 0;
    int Lehrer_ID = 0;
    QString Schienen; // not filled by Add
    QString Fortschreibungsart;
    QString ZeugnisBez;
    int Sortierung = 0;
};

struct TScoreInfo
{
    int ID = 0;
    int Score = 0;
};

class TKursPruefer
{
public:
    TKursPruefer();
    ~TKursPruefer();
    TKursPruefer(const TKursPruefer &) = delete;
    TKursPruefer &operator=(const TKursPruefer &) = delete;

    // Registers a known course and its term. A grade-level list is checked against the visible
    // grade levels of the global grade-level tester: one unknown ID empties it.
    void Add(int ID_alt, int ID, int SJA_ID, int Jahrgang_ID, int Fach_ID, int Sortierung, int WochenStd,
             const QString &Kursart, const QString &KursBez, const QString &Jahrgaenge, int Lehrer_ID,
             const QString &Fortschreibungsart, const QString &ZeugnisBez);
    // Whether the courses of the term were registered.
    bool JahrAbschnittVorhanden(int SJA_ID) const;
    // The ID of the known course the incoming one corresponds to; -1 when none. A found course
    // remembers a given old ID, so the next ask with it is answered at once.
    int KursID_Ermitteln(int ID_alt, int SJA_ID, int Jahrgang_ID, int Fach_ID, int WochenStd,
                         const QString &KursBez, const QString &Kursart, const QString &Jahrgaenge,
                         int Lehrer_ID, bool exakt);
    // Records the old ID on the first known course with that ID.
    void SetzeAlteID(int ID, int ID_alt);
    // The first known course with that ID; nullptr when none.
    TKursInfo *KursInfoAusID(int ID) const;
    // Forgets every course and term.
    void Reset();

    int Anzahl() const { return int(FKursDaten.size()); }
    // The candidates of the last score search.
    const std::vector<TScoreInfo> &Scoredaten() const { return FScoredaten; }

private:
    std::vector<std::unique_ptr<TKursInfo>> FKursDaten; // in order of registration
    std::vector<TScoreInfo> FScoredaten;
    QStringList FJahrAbschnitt;
};

// The program's one course matcher, from start to end.
TKursPruefer *KursPruefer();
TKursPruefer *createKursPruefer();
void destroyKursPruefer();
