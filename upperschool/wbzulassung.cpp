// Evening schools: the admission criteria of the exam-subject choice and the best pair of
// half-years of a subject.

#include <algorithm>

#include "core/util/tokens.h"
#include "upperschool/abiturbelegpruefer.h"
#include "upperschool/kursmarkierunghilfen.h"
#include "upperschool/listeneintraege.h"

namespace upperschool {

namespace {

// Counts the entries that both lists share, so the rules below can ask for "at least one" or "two
// or more" of a group of subjects.
int wbAnzahlIn(const QString &liste, const QString &menge)
{
    return ListCount(IntersectionOfLists(liste, menge));
}

// Zero points count as not taken, so such a half-year can neither join a pair nor satisfy an exam
// subject.
bool wbMitPunkten(const TFachZeile &z, int h)
{
    return markierung::punkte(z, h) > 0;
}

} // namespace

// Tries the six pairs of half-years 3 to 6 and returns the highest sum of points, with the pair
// marked in muster at position h - 3. Without a row, or with fewer than two half-years with
// points, it returns 0 and leaves "----"; the callers accept only sums above 0.
int TAbiturBelegPruefer::WBBestesPaar(const QString &fach, QString &muster) const
{
    muster = QStringLiteral("----");
    const TFachZeile *z = zeile(fach);
    if (!z)
        return 0;
    // The half-years of a pair need not be adjacent. Points 8, 10, 10, 5 give 18 for {3, 4}, then
    // 20 for {4, 5}, so the result is "-++-".
    static const int paare[6][2] = {{3, 4}, {3, 5}, {3, 6}, {4, 5}, {4, 6}, {5, 6}};
    int beste = 0;
    for (const auto &p : paare) {
        // Must come before the sum, which dereferences PU for both half-years.
        if (!wbMitPunkten(*z, p[0]) || !wbMitPunkten(*z, p[1]))
            continue;
        const int summe = *z->PU[p[0]] + *z->PU[p[1]];
        // On a tie the pair listed first stays.
        if (summe <= beste)
            continue;
        beste = summe;
        // Wipes the marks of the pair just beaten; otherwise more than two plus signs could pile
        // up.
        muster = QStringLiteral("----");
        muster[p[0] - 3] = QLatin1Char('+');
        muster[p[1] - 3] = QLatin1Char('+');
    }
    return beste;
}

// Runs the rules in order and stops at the first one broken. Besides the verdict it leaves two
// results for the later steps: defizite, to which the forced courses add theirs, and the exam
// subjects' hours in WStdAF. The hours are added to what is there, so the caller must zero WStdAF
// first.
bool TAbiturBelegPruefer::WBZulassungPruefen(int &defizite)
{
    defizite = 0;
    const auto abbrechen = [this](const QString &text) {
        FMeldungen << text;
        FAbbruch = true;
        return false;
    };
    const bool mathe = wbAnzahlIn(W_AF, W3_1) > 0;

    if (wbAnzahlIn(W_AF, UnionOfLists(UnionOfLists(W1_1, W1_2), UnionOfLists(W1_3, W3_1))) < 2)
        return abbrechen(QStringLiteral("Fehler: Nicht 2 Fächer aus D, M, FS unter den Abifächern (§37. 2)"));

    bool felder = true;
    if (wbAnzahlIn(W_AF, W4) > 0) {
        if (IsInList(QStringLiteral("SP"), W_AF))
            return abbrechen(QStringLiteral(
                "Fehler: Sport und Religion dürfen nicht beide Abiturfächer sein (§37.2, 5.Satz)"));
        // A W4 exam subject lifts the demand for field 2; fields 1 and 3 stay compulsory.
        felder = IsInList(QStringLiteral("1"), W_AGF) && IsInList(QStringLiteral("3"), W_AGF);
    } else {
        felder = IsInList(QStringLiteral("1"), W_AGF) && IsInList(QStringLiteral("2"), W_AGF) &&
                 IsInList(QStringLiteral("3"), W_AGF);
    }
    if (!felder)
        return abbrechen(QStringLiteral("Fehler: Nicht alle Aufgabenfelder im Abitur belegt"));

    if (IsInList(QStringLiteral("SP"), W_AF) && !IsInList(QStringLiteral("SP"), W_LK))
        return abbrechen(
            QStringLiteral("Fehler: Sport als Abiturfach muss Leistungskurs sein (VV zu §37.1)"));

    FAnzLKDefizit = 0;
    // Counts half-years, not subjects: 4, 4, 7, 8 and 3, 9, 9, 9 make three deficits and pass, a
    // fourth ends the marking.
    for (const QString &f : listenEintraege(W_LK))
        for (int h = 3; h <= 6; ++h)
            if (PunkteImAbschnitt(f, h) < 5) {
                ++FAnzLKDefizit;
                ++defizite;
            }
    if (FAnzLKDefizit >= 4)
        return abbrechen(QStringLiteral(
            "Keine Zulassung, da die Anzahl der Defizite im Leistungskursbereich überschritten ist."));
    // The W_LK subjects are taken out because their deficits are already in defizite.
    for (const QString &f : listenEintraege(ListWithout(W_AF, W_LK)))
        for (int h = 3; h <= 6; ++h)
            if (PunkteImAbschnitt(f, h) < 5)
                ++defizite;

    // Goes by the exam number in the rows instead of W_AF, since the written-course rule depends
    // on that number.
    for (int nr = 1; nr <= 4; ++nr) {
        const TFachZeile *z = nullptr;
        for (const TFachZeile &r : m_fC0)
            if (r.Abiturfach == nr) {
                z = &r;
                break;
            }
        if (!z)
            return abbrechen(QStringLiteral("Fehler: %1. Abiturfach nicht gefunden").arg(nr));
        for (int h = 3; h <= 6; ++h) {
            if (!wbMitPunkten(*z, h))
                return abbrechen(
                    QStringLiteral("Fehler: Abiturfach nicht durchgehend belegt oder kein Eintrag im "
                                   "%1. Abiturfach (%2) im %3 (§44 2.1(AG) bzw. §44 3.1 (KL))")
                        .arg(nr)
                        .arg(z->Fachname, AbschnittsBezeichnung(h)));
            // Only the fourth exam subject may go unwritten, and only in half-year 6.
            if (!geschrieben(z->KA[h]) && !(nr == 4 && h == 6)) {
                // Ends the marking without a run; the frame reports the missing result.
                FMeldungen << QStringLiteral(
                                  "Fehler: Kein schriftlicher Kurs im %1. Abiturfach (%2) im %3 (§37.1)")
                                  .arg(nr)
                                  .arg(z->Fachname, AbschnittsBezeichnung(h));
                return false;
            }
        }
        const QString &f = z->FachInternKrz;
        // The first matching list decides, so hours go to one field at most; a subject in none of
        // the three adds nothing. Three hours in each half-year add 12.
        const int feld = IsInList(f, W1) ? 1 : IsInList(f, W2) ? 2 : IsInList(f, W3) ? 3 : 0;
        if (feld > 0)
            for (int h = 3; h <= 6; ++h)
                WStdAF[size_t(feld)] += z->WS[h];
    }

    if (wbAnzahlIn(W_AF, UnionOfLists(W1_2, W1_3)) > 1 && !mathe)
        return abbrechen(
            QStringLiteral("Fehler: 2 Fremdsprachen können nur zusammen mit Mathematik Abiturfächer sein"));
    if (wbAnzahlIn(W_AF, UnionOfLists(W2_1, W2_2)) > 1 && !mathe)
        return abbrechen(QStringLiteral(
            "Fehler: 2 Gesellschaftswissenschaften können nur zusammen mit Mathematik Abiturfächer sein"));
    const QString kunstSport = UnionOfLists(UnionOfLists(W1_4, W1_5), W5);
    // One such subject is enough to require mathematics, whereas the two rules above start at the
    // second.
    if (wbAnzahlIn(W_AF, kunstSport) > 0 && !mathe)
        return abbrechen(QStringLiteral("Fehler: Kunst, Literatur, Musik oder Sport können nur zusammen mit "
                                        "Mathematik Abiturfächer sein"));
    const QString naturw = UnionOfLists(W3_2, W3_3);
    if (wbAnzahlIn(W_AF, naturw) >= 2)
        return abbrechen(
            QStringLiteral("Fehler: 2 Naturwissenschaften oder eine Naturwissenschaft und Informatik "
                           "können nicht zusammen Abifächer sein"));
    // Counted over both groups together, and mathematics does not lift this limit.
    if (wbAnzahlIn(W_AF, UnionOfLists(kunstSport, naturw)) >= 2)
        return abbrechen(
            QStringLiteral("Fehler: Ein Fach aus Kunst, Literatur, Musik oder Sport kann nicht mit "
                           "einer  klass. Naturwissenschaft oder Informatik zusammen Abiturfach sein"));

    // One row with courses in both half-years 1 and 2 switches the next check on; without such a
    // row it is skipped.
    const bool ePhase = std::any_of(m_fC0.begin(), m_fC0.end(),
                                    [this](const TFachZeile &z) { return hatKurs(z, 1) && hatKurs(z, 2); });
    if (ePhase) {
        for (const QString &f : listenEintraege(W_AF)) {
            const TFachZeile *z = zeile(f);
            // One of the two half-years is enough, or a substitute subject; an entry without a row
            // fails.
            if (z && (hatKurs(*z, 1) || hatKurs(*z, 2) || ErsatzfachInEPhase(z->FachStatKrz, 0)))
                continue;
            return abbrechen(
                QStringLiteral("Fehler: Unzulässige Wahl der Abiturfächer: Ein Fach kann nur dann Abiturfach "
                               "sein, wenn es in "
                               "der E-Phase mindestens ein Semester belegt wurde (§ 37 Abs. 1)"));
        }
    }

    // Needed only without a W3_2 exam subject, as the loop over the exam subjects already demands
    // points in all four half-years.
    if (wbAnzahlIn(W_AF, W3_2) == 0) {
        bool belegt = false;
        for (const QString &f : listenEintraege(W3_2))
            belegt = belegt || ZweiAufeinanderfolgendeMitPunkten(f);
        if (!belegt)
            return abbrechen(
                QStringLiteral("Fehler: keine  klass. Naturwissenschaft (PH, BI, CH) in mindestens "
                               "zwei aufeinanderfolgenden Semestern der Q-Phase belegt"));
    }
    return true;
}

} // namespace upperschool
