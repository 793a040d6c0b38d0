// The qualification checks of the prognosis: ESA and EESA, MSA, MSAQ, each with its
// compensation and re-examination analysis.

#include <QStringList>

#include "rules/prognose.h"
#include "rules/prognoselisten.h"

namespace rules {

using namespace prognose;

namespace {

const QString kRegelBR = QStringLiteral("<BR>");
const QString kDh = QStringLiteral(" d.h. ");
const QString kSchraeg = QStringLiteral(" / ");

QStringList Eintraege(const QString &liste)
{
    QStringList l;
    TextTeilen(QStringLiteral(","), liste, l);
    return l;
}

} // namespace

// ---------------------------------------------------------------- ESA and EESA

bool tPrognoseBerechnung::IsEESA(QString &ergebnis, bool &checkNP)
{
    // Gives the verdict for both ESA and EESA. The exclusions come first, then the case without
    // deficits, then the allowed compensations, so each test may rely on the ones before it.
    // checkNP says that lifting one five by a grade could still help; CheckESA and CheckEESA then
    // start NPAnalyseESA, which calls back into this method with a trial grade.
    ergebnis.clear();
    checkNP = false;
    const int a = GetAnzMitNote({5}, 1, QString());
    const int c = GetAnzMitNote({6}, 1, QString());
    const int e = GetAnzMitNote({5, 6}, 1, QString());
    const int f = GetAnzMitNote({5}, 2, QString());
    const int g = GetAnzMitNote({6}, 2, QString());
    const int h = GetAnzMitNote({5, 6}, 2, QString());
    // the deficit lists only where the report shows them
    if (DokuTexte()) {
        DefiziteAusgeben(GetFKsMitNote({5, 6}, 1, QString()), GetFKsMitNote({5, 6}, 2, QString()));
    } else {
        DefiziteAusgeben(QString(), QString());
    }
    if (!FCheckNPAnalyseAktiv) {
        AbschnittsKopf(QStringLiteral("Analyse:"));
    }
    const QString kein = QStringLiteral("Kein Abschluss wenn ");
    // A 6 in FG1 ends the check with checkNP false: the trial lifts fives only, so the 6 would
    // remain.
    if (c >= 1) {
        Regel(ergebnis, [&] { return QString(kein + QStringLiteral("FG1: 1x6 oder mehr als 1 Defizit")); });
        return false;
    }
    if (a >= 2) {
        Regel(ergebnis, [&] { return QString(kein + QStringLiteral("FG1: 1x6 oder mehr als 1 Defizit")); });
        // With exactly two fives in FG1, lifting one leaves one, which the later tests may still
        // allow; with three, two would remain and the same exclusion would hit again.
        checkNP = a == 2;
        return false;
    }
    if (g >= 2) {
        Regel(ergebnis, [&] { return QString(kein + QStringLiteral("FG2: 2x6")); });
        return false;
    }
    if (g == 1 && f >= 2) {
        Regel(ergebnis, [&] {
            return QString(QStringLiteral("- ") + kein + QStringLiteral("FG2: 1x6 und mehr als 1x5"));
        });
        checkNP = f == 2;
        return false;
    }
    if (f >= 3) {
        Regel(ergebnis, [&] { return QString(kein + QStringLiteral("FG2: mehr als 2x5")); });
        checkNP = f == 3;
        return false;
    }
    if (e == 0 && h == 0) {
        Regel(ergebnis,
              [&] { return QString(MindestMarke(true) + QStringLiteral("FG1 und FG2 mindestens \"4\"")); });
        return true;
    }
    QStringList teile;
    if (e > 0) {
        teile << QStringLiteral("FG1 mindestens \"4\"");
    }
    if (h > 0) {
        teile << QStringLiteral("FG2 mindestens \"4\"");
    }
    Regel(ergebnis, [&] { return QString(MindestMarke(false) + teile.join(QStringLiteral("; "))); });
    // From here on FG2 holds at most two deficits, with at most one 6 among them, so an FG1
    // without deficit is enough to pass.
    if (a == 0) {
        Regel(ergebnis, [&] {
            return QString(DefizitMarke(true) + QStringLiteral("Erlaubt ist: ") +
                           QStringLiteral("FG1: kein Defizit und FG2: 2x\"5\" oder (1x\"5\" u. 1x\"6\")"));
        });
        return true;
    }
    const QString t9 = QStringLiteral("FG1: 1x\"5\" und FG2: 1x\"5\" oder 1x\"6\"");
    if (h <= 1) {
        Regel(ergebnis, [&] { return QString(DefizitMarke(true) + QStringLiteral("Erlaubt ist: ") + t9); });
        return true;
    }
    Regel(ergebnis, [&] { return QString(DefizitMarke(false) + QStringLiteral("Erlaubt ist: ") + t9); });
    // One deficit in FG1 and two in FG2 is one too many. Lifting the five in FG1 leads to the a ==
    // 0 case, lifting one in FG2 leads to h == 1, and both pass.
    checkNP = f == 2 || (f == 1 && g == 1);
    return false;
}

// Tries the fives one by one as if a re-examination had raised them to 4 and collects the codes
// for which IsEESA then passes. The trial grade is written into the shared FFaecher because IsEESA
// takes no grades as arguments, so it must be put back before the next subject. The lists are
// cleared by the callers, not here.
void tPrognoseBerechnung::NPAnalyseESA(bool eesa)
{
    DokuListe(eesa ? QStringLiteral("kein EESA") : QStringLiteral("kein ESA"));
    // While this is set, IsEESA leaves out the heading of its analysis section. It has to be
    // cleared again at the end, or the next regular check would lose its heading.
    FCheckNPAnalyseAktiv = true;
    QString &liste = eesa ? FNPFaecherEESA : FNPFaecherESA;
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        tPFach &f = FFaecher[size_t(i)];
        if (!MatchFG(i, 0) || f.FGNote != 5) {
            continue;
        }
        // D, E and M are no candidates for the EESA, while for the ESA a five in them is tried
        // too.
        if (eesa && (f.Kuerzel == QLatin1String("D") || f.Kuerzel == QLatin1String("E") ||
                     f.Kuerzel == QLatin1String("M"))) {
            continue;
        }
        --f.FGNote;
        QString erg;
        bool np = false;
        if (IsEESA(erg, np)) {
            CodeAnhaengen(liste, f.Kuerzel);
        }
        ++f.FGNote;
    }
    FCheckNPAnalyseAktiv = false;
}

// Runs in fixed stages: head line, preliminary checks, verdict, and after a negative verdict the
// re-examination trial. FNPFaecherESA is cleared at the start so that an early return leaves no
// codes of a former run behind.
bool tPrognoseBerechnung::CheckESA()
{
    InitFGNoten();
    FNPFaecherESA.clear();
    Kopfzeile(pESA);
    const QString esa = QStringLiteral("ESA gem. APO-SI §40 (3)");
    // Here the ESA follows from the promotion alone, so the grade checks are skipped.
    if (FASDJahrgang == QLatin1String("10")) {
        DokuZeilen(QStringLiteral("ESA, wegen Versetzung in die 10. Klasse."));
        ZeileAnfuegen(ErgebnisZeile(esa, false));
        return true;
    }
    QString ergebnis;
    if (!VorpruefungNoten(pESA, ergebnis) || !FaechergruppenAusgeben(pESA, ergebnis)) {
        return false;
    }
    bool np = false;
    if (IsEESA(ergebnis, np)) {
        DokuListe(ergebnis);
        ZeileAnfuegen(ErgebnisZeile(esa, true));
        return true;
    }
    DokuListe(ergebnis);
    // NPAnalyseESA has to run before the closing line is built, because GetNPInfo receives the
    // list it fills; without np the list is still empty from the start.
    if (np) {
        NPAnalyseESA(false);
    }
    ZeileAnfuegen(NegativZeile(QStringLiteral("kein ESA") + GetNPInfo(FNPFaecherESA)));
    return false;
}

// Shares the verdict in IsEESA with CheckESA. It has no shortcut for year 10, calls
// ZeigeLBNotenInfo between the two preliminary steps, and passes the flag that keeps D, E and M
// out of the trial.
bool tPrognoseBerechnung::CheckEESA()
{
    InitFGNoten();
    FNPFaecherEESA.clear();
    Kopfzeile(pEESA);
    QString ergebnis;
    if (!VorpruefungNoten(pEESA, ergebnis)) {
        return false;
    }
    ZeigeLBNotenInfo(ergebnis);
    if (!FaechergruppenAusgeben(pEESA, ergebnis)) {
        return false;
    }
    bool np = false;
    if (IsEESA(ergebnis, np)) {
        DokuListe(ergebnis);
        ZeileAnfuegen(ErgebnisZeile(QStringLiteral("EESA gem. APO-SI §41 (1)"), true));
        return true;
    }
    DokuListe(ergebnis);
    if (np) {
        NPAnalyseESA(true);
    }
    ZeileAnfuegen(NegativZeile(QStringLiteral("kein EESA") + GetNPInfo(FNPFaecherEESA)));
    return false;
}

// ---------------------------------------------------------------- MSA

tPrognoseBerechnung::GruppenBilanz tPrognoseBerechnung::Bilanz(int aFG, tPrognose p,
                                                               const QString &npFach) const
{
    GruppenBilanz b;
    GetAnzFKsDef(b.D, b.L, aFG, p, 1, true);
    GetAnzFKsDef(b.Da, b.La, aFG, p, 1, false);
    GetAnzFKsDef(b.Db, b.Lb, aFG, p, 2, false);
    GetAnzFKsAusgleiche(b.A, b.K, aFG, p);
    // A subject lifted in a trial must not also serve as compensation. Count and list shrink
    // together, since the callers use A in their rules but show K in the report. In the regular
    // check npFach is empty and nothing is taken out.
    if (!npFach.isEmpty() && IsFKInFachListe(npFach, b.K)) {
        b.K = LoescheFKAusFachListe(npFach, b.K);
        --b.A;
    }
    return b;
}

// Three outcomes: true is a direct pass, false with checkAusgleich sends the callers on to
// CheckMSAAusgleich, false without it rules compensation out. checkNP tells CheckMSA whether to
// run NPAnalyseMSA; NPTestMSA ignores it.
bool tPrognoseBerechnung::IsMSA(QString &ergebnis, bool &checkAusgleich, bool &checkNP)
{
    ergebnis.clear();
    checkAusgleich = false;
    checkNP = false;
    const QString E = QStringLiteral("E"), G = QStringLiteral("G"), X = QStringLiteral("X");
    const int nE = GetAnzMitNiv(1, E) + GetAnzMitNiv(2, E);
    // A deficit is a grade below the demand, which is 4 for E and X and 3 for G. dx counts those
    // at least two grades below, so a 5 in a G course is in both counts, a 4 in d alone.
    auto d = [&](int fg) {
        return GetAnzMitNote({5, 6}, fg, E) + GetAnzMitNote({4, 5, 6}, fg, G) + GetAnzMitNote({5, 6}, fg, X);
    };
    auto dx = [&](int fg) {
        return GetAnzMitNote({6}, fg, E) + GetAnzMitNote({5, 6}, fg, G) + GetAnzMitNote({6}, fg, X);
    };
    const int d1 = d(1), d1x = dx(1), d2 = d(2), d2x = dx(2);
    const int w = GetAnzMitNote({1, 2, 3}, 2, X);
    auto fach = [this](const char *fk) -> const tPFach & {
        return FFaecher[size_t(GetFachIndexByFK(QLatin1String(fk)))];
    };
    auto chphFehl = [&](const char *fk) {
        const tPFach &f = fach(fk);
        return (f.Niveau == E && f.FGNote == 6) || (f.Niveau == G && f.FGNote > 4);
    };
    int anz = 0;
    QString fks1, fks2;
    if (DokuTexte()) { // the deficit lists only where the report shows them
        GetAnzFKsDef(anz, fks1, 1, pMSA, 1, true);
        GetAnzFKsDef(anz, fks2, 2, pMSA, 1, true);
    }
    DefiziteAusgeben(fks1, fks2);
    if (!FCheckNPAnalyseAktiv) {
        AbschnittsKopf(QStringLiteral("Analyse:"));
    }
    // Two grades below in CH or PH rules out compensation, so checkAusgleich stays false, but
    // checkNP still opens the re-examination trial.
    if (chphFehl("CH") || chphFehl("PH")) {
        Regel(ergebnis, [&] {
            return QString(QStringLiteral("Kein Ausgleich möglich bei Unterschreitung um 2NS in FLD-Ch/Ph"));
        });
        checkNP = true;
        return false;
    }
    if (nE >= 2 && d1 == 0 && w >= 2 && d2 == 0) {
        Regel(ergebnis, [&] {
            return QString(MindestMarke(true) +
                           QStringLiteral("(2xE) und (FG1: E:4,G:3,WPU:4) und (FG2: E:4,G:3,2x3 sonst 4)"));
        });
        return true;
    }
    // Both flags stay false here, so CheckMSA neither looks for compensation nor starts a trial.
    if (d1 >= 2 || d1x >= 1 || d2x >= 2) {
        Regel(ergebnis, [&] {
            return QString(QStringLiteral("Kein Abschluss wenn (FG1: 2x1NS oder 1x2NS) oder (FG2: 2x2NS)"));
        });
        return false;
    }
    QStringList fehlt;
    if (nE < 2) {
        fehlt << QStringLiteral("2x\"E\"");
    }
    if (d1 > 0) {
        fehlt << QStringLiteral("FG1: E:4,G:3,WPU:4");
    }
    if (d2 > 0) {
        fehlt << QStringLiteral("FG2: E:4,G:3 sonst:4");
    }
    if (w < 2) {
        fehlt << QStringLiteral("FG2: 2x\"3\"");
    }
    Regel(ergebnis, [&] { return QString(MindestMarke(false) + fehlt.join(QStringLiteral("; "))); });
    // Missing E courses are made up neither by compensation nor by a better grade, so both flags
    // need nE >= 2. When checkAusgleich is set, CheckMSAAusgleich resets the np of the callers and
    // decides it anew.
    checkAusgleich = nE >= 2;
    checkNP = nE >= 2 && w >= 2;
    return false;
}

// Drops at most one deficit from the MSA balance: an FG2 subject without level, a 6 before a 5, so
// the worst grade is the one forgiven. List and count change together, and ergebnis names the
// subject or is empty when nothing was dropped. The blank delimiter makes IstTokenInListe detect
// the real one.
void tPrognoseBerechnung::LoescheMinderleistung(tPrognose p, QString &defFaecher, int &defAnz,
                                                QString &ergebnis) const
{
    ergebnis.clear();
    if (defAnz == 0 || p != pMSA) {
        return;
    }
    for (int note : {6, 5}) {
        for (int i = 1; i <= FAnzahlFaecher; ++i) {
            const tPFach &f = FFaecher[size_t(i)];
            if (MatchFG(i, 2) && f.Niveau.isEmpty() && f.FGNote == note &&
                IstTokenInListe(f.Kuerzel, defFaecher, QStringLiteral(" "), false)) {
                defFaecher = LoescheFKAusFachListe(f.Kuerzel, defFaecher);
                --defAnz;
                ergebnis = f.Kuerzel;
                return;
            }
        }
    }
}

// Decides whether the deficits can be balanced. FG1 is settled first because its compensation, if
// unused, may help FG2; the result is true when exactly one group was balanced or no deficit is
// left. CheckMSA calls it with an empty npFach, NPTestMSA with the subject it has lifted.
bool tPrognoseBerechnung::CheckMSAAusgleich(QString &progErgebnis, bool &checkNP, const QString &npFach)
{
    progErgebnis.clear();
    checkNP = false;
    bool fg1Genutzt = false, fg2Genutzt = false;
    QString &t = progErgebnis;
    int anz = 0;
    QString liste;
    GetAnzFKsDef(anz, liste, 0, pMSA, 3, true);
    if (anz > 0) {
        Regel(t, [&] {
            return QString(QStringLiteral("- Unterschreitung um mindestens 3 Notenstufen (") + liste +
                           QStringLiteral(")"));
        });
        return false;
    }
    const GruppenBilanz b1 = Bilanz(1, pMSA, npFach);
    const int D1 = b1.D, D1a = b1.Da, D1b = b1.Db;
    int A1 = b1.A;
    const QString &L1 = b1.L, &K1 = b1.K;
    if (!L1.isEmpty()) {
        Regel(t, [&] { return QString(ListenText(QStringLiteral("FG1: Defizit"), L1)); });
        if (D1 > 0 && !K1.isEmpty()) {
            Regel(
                t, [&] { return QString(ListenText(QStringLiteral("Ausgleich"), K1)); }, kSchraeg);
        }
    } else if (!K1.isEmpty()) {
        Regel(t, [&] { return QString(ListenText(QStringLiteral("FG1: mögl. Ausgleich"), K1)); });
    }
    if (D1a >= 2) {
        Regel(
            t, [&] { return QString(QStringLiteral("mindestens 2 Defizite !")); }, kDh);
        checkNP = true;
        return false;
    }
    if (D1b >= 1) {
        Regel(
            t, [&] { return QString(QStringLiteral("Unterschreitung um mindestens 2 Notenstufen !")); }, kDh);
        return false;
    }
    // Once set, this bars the compensations of FG1 from helping FG2, even when A1 is greater than
    // one.
    fg1Genutzt = D1a == 1 && A1 > 0;
    if (D1a == 1 && A1 == 0) {
        Regel(
            t, [&] { return QString(QStringLiteral("Kein Ausgleich für Defizit !")); }, kDh);
        checkNP = true;
        return false;
    }
    GruppenBilanz b2 = Bilanz(2, pMSA, npFach);
    int D2 = b2.D, D2a = b2.Da, D2b = b2.Db;
    const int A2 = b2.A;
    QString &L2 = b2.L;
    const QString &L2a = b2.La, &L2b = b2.Lb, &K2 = b2.K;
    QString r;
    // LoescheMinderleistung corrects just L2 and D2, so D2a or D2b must follow by hand, found
    // through L2a and L2b, which are not touched by the call. This has to come before the tests
    // below, which would otherwise count the forgiven subject.
    LoescheMinderleistung(pMSA, L2, D2, r);
    if (!r.isEmpty()) {
        if (IsFKInFachListe(r, L2b)) {
            --D2b;
        } else if (IsFKInFachListe(r, L2a)) {
            --D2a;
        }
        Regel(t, [&] { return QString(r + QStringLiteral(": bleibt unberücksichtigt")); });
    }
    if (!L2.isEmpty()) {
        Regel(t, [&] { return QString(ListenText(QStringLiteral("FG2: Defizit"), L2)); });
        if (!K2.isEmpty()) {
            Regel(
                t, [&] { return QString(ListenText(QStringLiteral("Ausgleich"), K2)); }, kSchraeg);
        }
        if (D2 >= 2) {
            Regel(t, [&] {
                return QString(QStringLiteral("Zu viele Defizite (") + QString::number(D1) +
                               QStringLiteral(" + ") + QString::number(D2) + QStringLiteral(")"));
            });
            checkNP = true;
            return false;
        }
        if (D2a >= 2 || D2b >= 1) {
            Regel(
                t, [&] { return QString(QStringLiteral("zu viele Defizite (") + L2 + QStringLiteral(")!")); },
                kDh);
            checkNP = true;
            return false;
        }
        // "1x3" is no subject but the entry for a missing 3 in the remaining FG2 subjects. It
        // counts as one deficit in D2 and has substitutes of its own; they raise c, the number of
        // grades 3 or better, towards the two that are needed.
        if (IsFKInFachListe(QStringLiteral("1x3"), L2)) {
            const QString X = QStringLiteral("X");
            int c = GetAnzMitNote({1, 2, 3}, 2, X);
            const int e = GetAnzMitNote({1, 2}, 2, X);
            const int ce = GetAnzMitNote({1, 2, 3}, 2, QStringLiteral("E")) +
                           GetAnzMitNote({1, 2}, 2, QStringLiteral("G"));
            // A grade 2 or better counts for two threes: one 2 and no 3 gives c = 1 and e = 1, and
            // the increment makes c = 2.
            if (e > 0) {
                Regel(t, [&] {
                    return QString(
                        QStringLiteral(
                            "FG2 (andere Fächer): fehlende \"3\" kann ausgeglichen werden durch ") +
                        GetFKsMitNote({1, 2}, 2, X) + QStringLiteral(" !"));
                });
                ++c;
            }
            // This substitute and the next need c == 1, so they make up for one missing 3; with c
            // == 0 the check fails below.
            if (c == 1 && ce > 0) {
                Regel(t, [&] {
                    return QString(
                        QStringLiteral("FG2 (andere Fächer): fehlende \"3\" kann ausgeglichen werden (durch "
                                       "FLD-Ch/Ph) !"));
                });
                ++c;
            }
            if (c == 1 && A1 > 0 && !fg1Genutzt) {
                Regel(t, [&] {
                    return QString(QStringLiteral(
                        "FG2 (andere Fächer): fehlende 3 kann ausgeglichen werden (durch FG1) !"));
                });
                ++c;
            }
            // The entry is taken out of L2 and D2 so that the next block does not ask for a second
            // compensation for it.
            if (c == 2) {
                fg2Genutzt = true;
                L2 = LoescheFKAusFachListe(QStringLiteral("1x3"), L2);
                --D2;
            }
            if (c < 2) {
                Regel(t, [&] {
                    return QString(
                        QStringLiteral("FG2 (andere Fächer): fehlende 3 kann nicht ausgeglichen werden !"));
                });
                checkNP = true;
                return false;
            }
        }
        if (D2 >= 1) {
            // A compensation within FG2 is named first; one from FG1 counts if FG1 did not need
            // it. fg2Genutzt is set in both cases, as it records that FG2 was balanced and not
            // which group supplied the grade.
            if (D2 == 1 && (A2 > 0 || (A1 > 0 && !fg1Genutzt))) {
                Regel(
                    t,
                    [&] {
                        return QString(A2 > 0 ? QStringLiteral("Ausgleich (FG2) möglich!")
                                              : QStringLiteral("Ausgleich (FG1) möglich!"));
                    },
                    kDh);
                fg2Genutzt = true;
            } else {
                Regel(
                    t, [&] { return QString(QStringLiteral("Ausgleich NICHT möglich!")); }, kDh);
                checkNP = true;
                return false;
            }
        }
    }
    // One balanced group passes, two fail. With none balanced, the result rests on there being no
    // deficit left, the forgiven FG2 subject already taken off D2.
    if (fg1Genutzt != fg2Genutzt) {
        return true;
    }
    if (fg1Genutzt && fg2Genutzt) {
        Regel(t, [&] { return QString(QStringLiteral("Ausgleich in FG1 UND FG2 NICHT möglich!")); });
        checkNP = true;
        return false;
    }
    return D1 == 0 && D2 == 0;
}

// Lifts one subject by a grade, repeats the MSA decision including compensation, and puts the
// grade back. The entry test on note is what makes the last line restore the right value; an
// unknown code or another grade is skipped without a message.
void tPrognoseBerechnung::NPTestMSA(const QString &fk, int note)
{
    const int i = GetFachIndexByFK(fk);
    if (i < 0 || FFaecher[size_t(i)].FGNote != note) {
        return;
    }
    tPFach &f = FFaecher[size_t(i)];
    --f.FGNote;
    QString erg;
    bool ausgleich = false, np = false;
    if (IsMSA(erg, ausgleich, np) || (ausgleich && CheckMSAAusgleich(erg, np, fk))) {
        CodeAnhaengen(FNPFaecherMSA, fk);
    }
    f.FGNote = note;
}

// Picks the subjects to try and leaves the verdict to NPTestMSA. With fewer than two threes, fours
// in FG2 subjects without level are the sole candidates, since a rise to 3 adds to the count that
// is short.
void tPrognoseBerechnung::NPAnalyseMSA()
{
    FNPFaecherMSA.clear();
    const int w = GetAnzMitNote({1, 2, 3}, 2, QStringLiteral("X"));
    FCheckNPAnalyseAktiv = true;
    auto kandidaten = [this](int note, bool nurOhneNiveau, bool nurG) {
        QStringList l;
        for (int i = 1; i <= FAnzahlFaecher; ++i) {
            const tPFach &f = FFaecher[size_t(i)];
            if (MatchFG(i, 2) && f.FGNote == note && (!nurOhneNiveau || f.Niveau.isEmpty()) &&
                (!nurG || f.Niveau == QLatin1String("G"))) {
                l << f.Kuerzel;
            }
        }
        return l;
    };
    if (w < 2) {
        for (const QString &fk : kandidaten(4, true, false)) {
            NPTestMSA(fk, 4);
        }
    } else {
        // Must run before the fives are collected. A 4 in G and a 5 in E are both one grade below
        // their demand, but as a 5 in E the subject is tried as a rise to 4. The new values stay
        // in FFaecher after this method ends.
        for (const char *fk : {"CH", "PH"}) {
            tPFach &f = FFaecher[size_t(GetFachIndexByFK(QLatin1String(fk)))];
            if (f.FGNote == 4 && f.Niveau == QLatin1String("G") && f.NiveauOrg == QLatin1String("E")) {
                // the surplus rule lowered it; the re-examination would be of the extended course
                f.FGNote = 5;
                f.Niveau = QStringLiteral("E");
            }
        }
        NPTestMSA(QStringLiteral("WPU"), 5);
        for (const QString &fk : kandidaten(5, false, false)) {
            NPTestMSA(fk, 5);
        }
        for (const QString &fk : kandidaten(4, false, true)) {
            NPTestMSA(fk, 4);
        }
    }
    FCheckNPAnalyseAktiv = false;
}

// Tries the direct pass, then compensation. If neither succeeds, the re-examination trial may add
// candidates to the closing line, but the result stays negative.
bool tPrognoseBerechnung::CheckMSA()
{
    InitFGNoten();
    FNPFaecherMSA.clear();
    Kopfzeile(pMSA);
    QString ergebnis;
    if (!VorpruefungNoten(pMSA, ergebnis) || !FaechergruppenAusgeben(pMSA, ergebnis)) {
        return false;
    }
    bool ausgleich = false, np = false;
    if (IsMSA(ergebnis, ausgleich, np)) {
        DokuListe(ergebnis);
        ZeileAnfuegen(ErgebnisZeile(QStringLiteral("MSA gem. APO-SI §42 (3)"), true));
        return true;
    }
    // Has to be written before CheckMSAAusgleich, which clears ergebnis and fills it with its own
    // findings.
    DokuListe(ergebnis);
    if (ausgleich) {
        DokuListe(QStringLiteral("kein MSA"));
        AbschnittsKopf(QStringLiteral("Ausgleichsprüfung:"));
        if (CheckMSAAusgleich(ergebnis, np, QString())) {
            DokuListe(ergebnis);
            ZeileAnfuegen(
                ErgebnisZeile(QStringLiteral("MSA wegen Ausgleichsregelung gem. APO-SI §42 (3)"), true));
            return true;
        }
        DokuListe(ergebnis);
        if (np) {
            DokuListe(QStringLiteral("kein MSA, KEINE Ausgleichsregelung"));
            NPAnalyseMSA();
            ZeileAnfuegen(
                NegativZeile(QStringLiteral("kein MSA gem. APO-SI §42 (3)") + GetNPInfo(FNPFaecherMSA)));
        } else {
            ZeileAnfuegen(
                NegativZeile(QStringLiteral("kein MSA, KEINE Ausgleichsregelung gem. APO-SI §42 (3)") +
                             GetNPInfo(FNPFaecherMSA)));
        }
        return false;
    }
    ZeileAnfuegen(QStringLiteral("<B>kein Ausgleich möglich !</B>"));
    if (np) {
        NPAnalyseMSA();
    }
    ZeileAnfuegen(NegativZeile(QStringLiteral("kein MSA gem. APO-SI §42 (3)") + GetNPInfo(FNPFaecherMSA)));
    return false;
}

// ---------------------------------------------------------------- MSAQ

bool tPrognoseBerechnung::IsMSAQ(QString &ergebnis, bool &checkAusgleich, bool &checkNP)
{
    // Same structure and flags as IsMSA, with the demands one grade higher, three E courses
    // instead of two and no extra threes in FG2. The exclusion is tested before the pass, which
    // changes nothing in the result, as a pass needs d1 and d2 to be 0.
    ergebnis.clear();
    checkAusgleich = false;
    checkNP = false;
    const QString E = QStringLiteral("E"), G = QStringLiteral("G"), X = QStringLiteral("X");
    const int nE = GetAnzMitNiv(1, E) + GetAnzMitNiv(2, E);
    auto d = [&](int fg) {
        return GetAnzMitNote({4, 5, 6}, fg, E) + GetAnzMitNote({3, 4, 5, 6}, fg, G) +
               GetAnzMitNote({4, 5, 6}, fg, X);
    };
    auto dx = [&](int fg) {
        return GetAnzMitNote({5, 6}, fg, E) + GetAnzMitNote({4, 5, 6}, fg, G) + GetAnzMitNote({5, 6}, fg, X);
    };
    const int d1 = d(1), d1x = dx(1), d2 = d(2), d2x = dx(2);
    auto fach = [this](const char *fk) -> const tPFach & {
        return FFaecher[size_t(GetFachIndexByFK(QLatin1String(fk)))];
    };
    auto chphFehl = [&](const char *fk) {
        const tPFach &f = fach(fk);
        return (f.Niveau == E && f.FGNote > 4) || (f.Niveau == G && f.FGNote > 3);
    };
    int anz = 0;
    QString fks1, fks2;
    if (DokuTexte()) { // the deficit lists only where the report shows them
        GetAnzFKsDef(anz, fks1, 1, pMSAQ, 1, true);
        GetAnzFKsDef(anz, fks2, 2, pMSAQ, 1, true);
    }
    DefiziteAusgeben(fks1, fks2);
    if (!FCheckNPAnalyseAktiv) {
        AbschnittsKopf(QStringLiteral("Analyse:"));
    }
    if (chphFehl("CH") || chphFehl("PH")) {
        Regel(ergebnis, [&] {
            return QString(
                QStringLiteral("Kein Ausgleich möglich bei Unterschreitung um 2NS in FLD-Ch/Ph ! "));
        });
        checkNP = true;
        return false;
    }
    if (d1 >= 2 || d1x >= 1 || d2x >= 2) {
        Regel(ergebnis, [&] {
            return QString(
                QStringLiteral("Keine Berechtigung möglich bei: (FG1: 2x1NS oder 1x2NS) oder (FG2: "
                               "2x2NS)"));
        });
        // Two subjects that are two grades below in FG2 become one after a lift, and a 4 in WPU
        // rises to the demanded 3. The flag just opens the trial; NPAnalyseMSAQ decides through
        // the full rules.
        checkNP = d2x == 2 || fach("WPU").FGNote == 4;
        return false;
    }
    if (nE >= 3 && d1 == 0 && d2 == 0) {
        Regel(ergebnis, [&] {
            return QString(MindestMarke(true) +
                           QStringLiteral("(3xE) und (FG1: E:3,G:2,WPU:3) und (FG2: E:3,G:2 sonst:3)"));
        });
        return true;
    }
    QStringList fehlt;
    if (nE < 3) {
        fehlt << QStringLiteral("3x\"E\"");
    }
    if (d1 > 0) {
        fehlt << QStringLiteral("FG1: E:3,G:2,WPU:3");
    }
    if (d2 > 0) {
        fehlt << QStringLiteral("FG2: E:3,G:2 sonst:3");
    }
    Regel(ergebnis, [&] { return QString(MindestMarke(false) + fehlt.join(QStringLiteral("; "))); });
    checkAusgleich = nE >= 3;
    checkNP = nE >= 3;
    return false;
}

// Unlike in the MSA rule, both groups may be balanced at once, and FG2 may have up to three
// deficits if there are enough compensations for them. The result goes to CheckMSAQ with an empty
// npFach, and to NPAnalyseMSAQ for a lifted subject.
bool tPrognoseBerechnung::CheckMSAQAusgleich(QString &progErgebnis, bool &checkNP, const QString &npFach)
{
    progErgebnis.clear();
    checkNP = false;
    bool fg1Genutzt = false, fg2Genutzt = false;
    QString &t = progErgebnis;
    int anz = 0;
    QString liste;
    GetAnzFKsDef(anz, liste, 0, pMSAQ, 3, true);
    if (anz > 0) {
        Regel(t, [&] {
            return QString(QStringLiteral("Unterschreitung um mindestens 3 Notenstufen (") + liste +
                           QStringLiteral(")"));
        });
        return false;
    }
    const GruppenBilanz b1 = Bilanz(1, pMSAQ, npFach);
    const int D1 = b1.D, D1a = b1.Da, D1b = b1.Db;
    int A1 = b1.A;
    const QString &L1 = b1.L, &K1 = b1.K;
    if (!L1.isEmpty()) {
        Regel(t, [&] { return QString(ListenText(QStringLiteral("FG1: Defizit"), L1)); });
        if (D1 > 0 && !K1.isEmpty()) {
            Regel(
                t, [&] { return QString(ListenText(QStringLiteral("Ausgleich"), K1)); }, kSchraeg);
        }
    }
    if (D1a >= 2) {
        Regel(
            t, [&] { return QString(QStringLiteral("mindestens 2 Defizite !")); }, kDh);
        checkNP = true;
        return false;
    }
    if (D1b >= 1) {
        Regel(
            t, [&] { return QString(QStringLiteral("Unterschreitung um mindestens 2 Notenstufen !")); }, kDh);
        checkNP = true;
        return false;
    }
    fg1Genutzt = D1a == 1 && A1 > 0;
    const int wpu = GetFachFGNote(QStringLiteral("WPU"));
    // NPAnalyseMSAQ skips D, E and M, so here checkNP depends on WPU: a 4 can rise to the demanded
    // 3, while a 3 is no deficit to lift.
    if (D1 == 1 && A1 == 0) {
        if (wpu == 3) {
            Regel(
                t,
                [&] {
                    return QString(QStringLiteral("Kein Ausgleich, NP in WPU (3 auf 2) nicht möglich !"));
                },
                QStringLiteral(" -> "));
        } else {
            Regel(
                t, [&] { return QString(QStringLiteral("Kein Ausgleich !")); }, kDh);
        }
        checkNP = wpu == 4;
        return false;
    }
    // One compensation is spent on FG1 itself, and what remains may go to FG2: A1 = 2 leaves 1.
    if (D1 == 1 && A1 > 0) {
        --A1;
    }
    const GruppenBilanz b2 = Bilanz(2, pMSAQ, npFach);
    const int D2 = b2.D, D2a = b2.Da, D2b = b2.Db, A2 = b2.A;
    const QString &L2 = b2.L, &K2 = b2.K;
    if (!L2.isEmpty()) {
        Regel(t, [&] { return QString(ListenText(QStringLiteral("FG2: Defizit"), L2)); });
        if (D2 > 0 && !K2.isEmpty()) {
            Regel(
                t, [&] { return QString(ListenText(QStringLiteral("Ausgleich"), K2)); }, kSchraeg);
        }
    }
    if (D2 >= 4) {
        Regel(t, [&] { return QString(QStringLiteral("FG2: Mehr als 3 Defizite um mind. 1 NS !")); });
        checkNP = true;
        return false;
    }
    const int n = D2a + D2b;
    if (n > 0) {
        fg2Genutzt = true;
        // The compensations of both groups are pooled: with A1 = 1 left and A2 = 1, two deficits
        // are covered, three are not.
        if (A1 + A2 < n) {
            Regel(
                t, [&] { return QString(QStringLiteral("Ausgleiche reichen nicht aus!")); }, kDh);
            checkNP = true;
            return false;
        }
        if (A1 > 0 && n > A2) {
            Regel(
                t, [&] { return QString(ListenText(QStringLiteral("FG1-Ausgleich"), K1)); }, kSchraeg);
        }
    }
    return fg1Genutzt || fg2Genutzt || (D1 == 0 && D2 == 0);
}

// Tries a lift by one grade for the subjects in the MSAQ deficit list, with compensation as the
// second way to pass. The list is taken before the first trial, so the changed grades cannot alter
// it. FNPFaecherMSAQ is cleared by CheckMSAQ, not here.
void tPrognoseBerechnung::NPAnalyseMSAQ()
{
    int anz = 0;
    QString kandidaten;
    GetAnzFKsDef(anz, kandidaten, 0, pMSAQ, 1, true);
    const QStringList liste = Eintraege(kandidaten);
    if (liste.isEmpty()) {
        return;
    }
    FCheckNPAnalyseAktiv = true;
    for (const QString &fk : liste) {
        if (fk == QLatin1String("D") || fk == QLatin1String("E") || fk == QLatin1String("M")) {
            continue;
        }
        const int i = GetFachIndexByFK(fk);
        if (i < 0) {
            continue;
        }
        tPFach &f = FFaecher[size_t(i)];
        const int alt = f.FGNote;
        --f.FGNote;
        QString erg;
        bool ausgleich = false, np = false;
        if (IsMSAQ(erg, ausgleich, np) || (ausgleich && CheckMSAQAusgleich(erg, np, fk))) {
            CodeAnhaengen(FNPFaecherMSAQ, fk);
        }
        f.FGNote = alt;
    }
    FCheckNPAnalyseAktiv = false;
}

// Follows the stages of CheckMSA. If compensation is checked, the np from CheckMSAQAusgleich
// replaces the one from IsMSAQ and decides whether the trial runs.
bool tPrognoseBerechnung::CheckMSAQ()
{
    InitFGNoten();
    FNPFaecherMSAQ.clear();
    Kopfzeile(pMSAQ);
    QString ergebnis;
    if (!VorpruefungNoten(pMSAQ, ergebnis) || !FaechergruppenAusgeben(pMSAQ, ergebnis)) {
        return false;
    }
    bool ausgleich = false, np = false;
    if (IsMSAQ(ergebnis, ausgleich, np)) {
        DokuListe(ergebnis);
        ZeileAnfuegen(ErgebnisZeile(QStringLiteral("MSAQ gem. APO-SI §43 (4)"), true));
        return true;
    }
    if (ausgleich) {
        // Written first because CheckMSAQAusgleich clears ergebnis.
        DokuListe(ergebnis);
        DokuListe(QStringLiteral("kein MSAQ"));
        AbschnittsKopf(QStringLiteral("Ausgleichsprüfung:"));
        if (CheckMSAQAusgleich(ergebnis, np, QString())) {
            DokuListe(ergebnis);
            ZeileAnfuegen(
                ErgebnisZeile(QStringLiteral("MSAQ wegen Ausgleichsregelung gem. APO-SI §43 (4)"), true));
            return true;
        }
        if (np) {
            DokuListe(ergebnis);
            DokuListe(QStringLiteral("kein MSAQ"));
            NPAnalyseMSAQ();
            ZeileAnfuegen(
                NegativZeile(QStringLiteral("kein MSAQ gem. APO-SI §43 (3)") + GetNPInfo(FNPFaecherMSAQ)));
        } else {
            DokuListe(ergebnis);
            ZeileAnfuegen(
                NegativZeile(QStringLiteral("kein MSAQ, KEINE Ausgleichsregelung gem. APO-SI §43 (4)")));
        }
        return false;
    }
    ergebnis =
        AnhaengenMitTrenner(ergebnis, QStringLiteral("keine Ausgleichsmöglichkeiten"), kRegelBR, true, true);
    // Without checkAusgleich, np comes from the CH and PH exclusion or from the general one in
    // IsMSAQ; a mere shortage of E courses leaves it false.
    if (np) {
        ergebnis = AnhaengenMitTrenner(ergebnis, QStringLiteral("Nachprüfungsmöglichkeit wird untersucht"),
                                       kRegelBR, true, true);
    }
    DokuListe(ergebnis);
    if (np) {
        NPAnalyseMSAQ();
    }
    ZeileAnfuegen(NegativZeile(QStringLiteral("kein MSAQ gem. APO-SI §43 (3)") + GetNPInfo(FNPFaecherMSAQ)));
    return false;
}

} // namespace rules
