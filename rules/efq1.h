#pragma once

// Promotion from the introductory phase (EF) into Q1 of the eight-year Gymnasium, and the
// intermediate qualification (MSA) that the same grades decide: ten counted subjects are
// chosen from the main courses, their deficits and compensations counted per subject group
// and mapped to a result code 0..4.

#include <QString>
#include <QStringList>
#include <vector>

#include "rules/pruefschuelerdaten.h"

namespace rules {

// One course of a subject area while the slots are filled.
class TFachInfo
{
public:
    QString FFachKrz;
    QChar FNote;    // grade character: "1".."6", "A" for "AT", "X" without a grade
    QChar FMahnung; // "M" warned, "-" not
};

// Counters of a decision, in the order the tables name them.
struct EFQ1Zaehler
{
    int G1_6 = 0, G2_6 = 0, G1_5 = 0, G2_5 = 0, K1 = 0, K2 = 0;
};

class TG8_EF_Q1_Algorithmus
{
public:
    // Result codes of the promotion and of the MSA.
    enum Ergebnis { Verfehlt = 0, NPGruppe1 = 1, NPGruppe2 = 2, NPGruppe1oder2 = 3, Erreicht = 4 };

    // Keeps the engine's tables; only ds0 is read. Of the engine it needs only two table lookups,
    // so it is a class of its own rather than a second engine.
    TG8_EF_Q1_Algorithmus(const TFachTabelle &ds0, const TFachTabelle &ds1, const TFachTabelle &ds2);

    void Ausfuehren();

    // The two decision tables on their counters (MSA: after the shifts of the compulsory
    // elective subject and the languages).
    static int MSAEntscheidung(const EFQ1Zaehler &z);
    static int VersetzungEntscheidung(const EFQ1Zaehler &z);

    int FVersetzungErgebnis = 0;
    int FFORErgebnis = 0;
    QStringList FGewerteteFaecher;

    // Counters, grade slots and their abbreviations (public for the rule's tests).
    int FG1_6M = 0, FG1_5M = 0, FG2_6M = 0, FG2_5M = 0;
    int FG1_6N = 0, FG1_5N = 0, FG2_6N = 0, FG2_5N = 0;
    int FG1_A = 0, FG2_A = 0;
    QString sD, sM, sFS1, sFS2, sFS3, sFS4, sFSN, sNW1, sNW2, sNW3, sNW4, sNWT1, sNWT2, sMUKU1, sMUKU2, sGW1,
        sGW2, sGW3, sGW4, sREL, sSP;
    QString sDF, sMF, sFS1F, sFS2F, sFS3F, sFS4F, sFSNF, sNW1F, sNW2F, sNW3F, sNW4F, sNWT1F, sNWT2F, sMUKU1F,
        sMUKU2F, sGW1F, sGW2F, sGW3F, sGW4F, sRELF, sSPF;
    QString sGewerteteFaecher;
    QString sFORWertungWahlpflichtFach;

    void FaecherEinlesen();
    void FaecherWerten();
    int MSABerechnen() const;
    QString DefiziteZusammenfassen() const;
    static int VersetzungBerechnen(const QString &defizite);

private:
    void NoteZaehlen(const QString &kuerzel, const QString &slot, int gruppe);
    void Werten(int nummer, const QString &slot, const QString &kuerzel, int gruppe);
    void Platzhalter(int nummer, const QString &kuerzel);
    QString FachZuFachKrz(const QString &fachKrz) const;
    void SlotsFuellen(const std::vector<QString *> &noten, const std::vector<QString *> &kuerzel,
                      const QString &feld, const QString &wert);

    const TFachTabelle &fC0;
    const TFachTabelle &fC1;
    const TFachTabelle &fC2;
};

// Quicksort on the grade character (middle pivot, both sides stepped after a swap). Equal grades
// keep the order it leaves them in, which decides which course fills which slot.
void FachInfoSortieren(std::vector<TFachInfo> &liste);

} // namespace rules
