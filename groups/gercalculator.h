#pragma once

// The reference level (CEFR) each language of a student's language sequence has reached, from the
// stored grades, the grade levels and branches of the sections, the course kind and the school
// form. A stored level is never lowered. The level tables are plain functions so that they can be
// checked case by case.

#include <QString>
#include <array>

namespace db {
class Connection;
}

namespace groups {

// True when `neu` is not empty and sorts after `alt` (ordinal, by code unit).
bool NiveauHoeher(const QString &neu, const QString &alt);
// Does a sequence row ending at `bis` take part in the lower-stage pass?
bool SekIPassPruefen(const QString &schulform, const QString &bis);

// The level tables; `niveau` is the level so far, which a table keeps where it lists nothing.
void NiveauEnglisch(QString &niveau, const QString &schulform, const QString &gliederung, const QString &jg,
                    const QString &kursart, const QString &klassenart);
void NiveauCK(QString &niveau, const QString &jg, const QString &von);
void NiveauWeitere(QString &niveau, const QString &schulform, const QString &jg, const QString &von);
void NiveauBKNeu(QString &niveau, const QString &gliederung, const QString &jg);
void NiveauBK(QString &niveau, const QString &gliederung, const QString &jg);
// The level of one grade row; empty for an empty language.
QString NiveauFuerLeistung(const QString &schulform, const QString &jg, const QString &klassenart,
                           const QString &gliederung, const QString &kursart, const QString &sprache,
                           const QString &von);

// Points of the six half-years EF.1, EF.2, Q1.1, Q1.2, Q2.1, Q2.2; -1 where absent.
using THalbjahresPunkte = std::array<int, 6>;
// The stage ("EF", "Q1", "Q2") reached from the starting step 1..6 down; empty for none.
QString StufeErreicht(const THalbjahresPunkte &p, int schritt);

class TGERCalculator
{
public:
    // `endabschnitt`: the number of the last section of a school year (1 or 2).
    TGERCalculator(db::Connection &acon, const QString &schulform, int endabschnitt);
    ~TGERCalculator();
    TGERCalculator(const TGERCalculator &) = delete;
    TGERCalculator &operator=(const TGERCalculator &) = delete;

    // Computes and stores the levels of one student's languages. Returns the first database
    // error, empty when fine; a failed update leaves that row's level and goes on.
    QString Berechnen(qint64 s_id);
    // Rows updated by the calls so far.
    int Geschrieben() const { return m_geschrieben; }

    // One language grade row of a section.
    struct TNote
    {
        int abschnitt = 0;
        QString klassenart, gliederung, jg, sekStufe, kursart, notenKrz, statistikKrz;
    };

private:
    struct Daten;
    bool notenJahresende(Daten &d, qint64 s_id);
    void BerechnenSekI(Daten &d);
    void BerechnenSekII(Daten &d, qint64 s_id);
    bool OberstufenNiveau(Daten &d, int zeile);
    bool schreiben(Daten &d, int zeile, const QString &niveau);

    db::Connection &FCon;
    QString FSchulform;
    int FEndabschnitt = 2;
    int m_geschrieben = 0;
};

} // namespace groups
