// The course marking at evening schools: admission criteria, countable half-years, best pairs,
// lesson-length normalisation and whole students marked end to end.

#include <gtest/gtest.h>

#include "upperschool/tests/pruefertest.h"

using namespace upperschool;
using namespace upperschool::test;

namespace {

// Replaces course kinds, points and exam number of a subject the student already has. The kinds
// string is parsed by building a throwaway subject with fach(). Weekly hours and language data
// stay as they were, so after a change of courses wbStunden has to run again where hours matter.
// ASSERT_NE leaves just this helper; the calling test goes on.
void wbKurse(Schueler &s, const QString &krz, const QString &kinds, int abi, const QString &pts = QString())
{
    TFachDaten *d = s.finde(krz);
    ASSERT_NE(d, nullptr) << qPrintable(krz);
    const TFachDaten neu = fach(d->internkrz, d->statkrz, d->fachgruppe, kinds, abi, pts);
    d->ka = neu.ka;
    d->pkt = neu.pkt;
    d->abifach = abi;
}

// Changes the exam number alone, 0 meaning no exam subject. The subject must exist, as the found
// pointer is used at once. Numbers held by other subjects are not touched, so two rows can carry
// the same one.
void wbAbi(Schueler &s, const QString &krz, int nr)
{
    s.finde(krz)->abifach = nr;
}

// Appends at the end. The position matters: among religion subjects the last one decides whether
// the case applies, and the first one wins between equal pairs.
void wbNeu(Schueler &s, const QString &krz, const QString &stat, const QString &gruppe, const QString &kinds,
           int abi, const QString &pts = QString())
{
    s.faecher.push_back(fach(krz, stat, gruppe, kinds, abi, pts));
}

// What one admission check left behind, copied out because the checker itself ends with
// wbZulassen.
struct WBZulassungsErgebnis
{
    bool ok = false;
    bool abbruch = false;
    int defizite = 0;
    QStringList meldungen;
};

// Runs the admission check alone, without the marking that normally follows it.
WBZulassungsErgebnis wbZulassen(const Schueler &s)
{
    TAbiturBelegPruefer p(QStringLiteral("WB"));
    laden(p, s);
    p.FaecherListenBilden();
    // Flag and messages are reset after the lists are built, so the result holds nothing but what
    // WBZulassungPruefen itself reports.
    p.setAbbruch(false);
    p.MeldungenLeeren();
    WBZulassungsErgebnis z;
    z.ok = p.WBZulassungPruefen(z.defizite);
    z.abbruch = p.Abbruch();
    z.meldungen = p.Meldungen();
    return z;
}

} // namespace

// The unchanged student passes without a message. The cases of the next test change this student,
// so their messages can be put down to the change.
TEST(WBZulassung, GrundschuelerIstZugelassen)
{
    const WBZulassungsErgebnis z = wbZulassen(wbGrund());
    EXPECT_TRUE(z.ok);
    EXPECT_FALSE(z.abbruch);
    EXPECT_EQ(z.defizite, 0);
    EXPECT_TRUE(z.meldungen.isEmpty()) << qPrintable(z.meldungen.join(QLatin1Char('\n')));
}

// One change of the admitted college student per criterion. Some criteria cannot be broken with
// exactly four exam subjects once the earlier ones hold; those fixtures carry a fifth exam row.
TEST(WBZulassung, JedesKriteriumMitSeinerMeldung)
{
    struct Fall
    {
        const char *name;
        std::function<void(Schueler &)> aendern;
        QString meldung; // empty: admitted
        // Read only when a message is expected; an admitted case is checked for no abort whatever
        // stands here. Two cases set it to false: a missing written course is reported without the
        // abort flag.
        bool abbruch = true;
    };
    // The base student has D, E, M and GW as exam subjects 1 to 4. In the course strings the six
    // entries run from EF.1 to Q2.2; GKS is a written and GKM an oral basic course, LK an advanced
    // course and "-" none. A point string follows the same order, so its third number is Q1.1. The
    // order of the criteria shows in the fixtures: whatever is checked earlier has to hold, or
    // another message would come first.
    const std::vector<Fall> faelle = {
        {"nur Mathematik aus D, M, FS",
         [](Schueler &s) {
             // M alone is left of D, M and the foreign languages, one where two are needed.
             wbAbi(s, "D", 0);
             wbAbi(s, "E", 0);
         },
         "Fehler: Nicht 2 Fächer aus D, M, FS unter den Abifächern (§37. 2)"},
        {"Religion und Sport",
         [](Schueler &s) {
             // D and E still satisfy the rule of two subjects. KR and SP join them while GW keeps
             // number 4, which SP carries as well.
             wbAbi(s, "M", 0);
             wbNeu(s, "KR", "KR", "RE", "GKS GKS GKS GKS GKS GKS", 3);
             wbNeu(s, "SP", "SP", "SP", "- - LK LK LK LK", 4);
         },
         "Fehler: Sport und Religion dürfen nicht beide Abiturfächer sein (§37.2, 5.Satz)"},
        {"Religion ohne Aufgabenfeld III",
         [](Schueler &s) {
             wbAbi(s, "M", 0);
             wbNeu(s, "KR", "KR", "RE", "GKS GKS GKS GKS GKS GKS", 3);
         },
         "Fehler: Nicht alle Aufgabenfelder im Abitur belegt"},
        {"Religion mit Aufgabenfeldern I und III",
         [](Schueler &s) {
             wbAbi(s, "GW", 0);
             wbNeu(s, "KR", "KR", "RE", "GKS GKS GKS GKS GKS GKM", 4);
         },
         QString()},
        {"ohne Aufgabenfeld II",
         [](Schueler &s) {
             // PH in place of GW gives field III a second subject and leaves field II without one,
             // and there is no religion to fill the gap.
             wbAbi(s, "GW", 0);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: Nicht alle Aufgabenfelder im Abitur belegt"},
        {"Sport als Grundkurs",
         [](Schueler &s) {
             // D and M now carry the rule of two subjects. GW moves from 4 to 2 and gets a written
             // course in Q2.2 too, so that the basic courses of SP are the one thing left to
             // report.
             wbAbi(s, "E", 0);
             wbAbi(s, "M", 3);
             wbAbi(s, "GW", 2);
             wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKS", 2);
             wbNeu(s, "SP", "SP", "SP", "GKS GKS GKS GKS GKS GKS", 4);
         },
         "Fehler: Sport als Abiturfach muss Leistungskurs sein (VV zu §37.1)"},
        {"Sport als Leistungskurs mit Mathematik",
         [](Schueler &s) {
             wbAbi(s, "E", 0);
             wbAbi(s, "M", 3);
             // Sport is an advanced course from Q1.1 on; the basic courses in the E-phase do no
             // harm.
             wbNeu(s, "SP", "SP", "SP", "GKS GKS LK LK LK LK", 2);
         },
         QString()},
        {"vier LK-Defizite", [](Schueler &s) { wbKurse(s, "D", "GKS GKS LK LK LK LK", 1, "0 0 4 4 4 4"); },
         "Keine Zulassung, da die Anzahl der Defizite im Leistungskursbereich überschritten ist."},
        {"drei LK-Defizite",
         [](Schueler &s) {
             // Two deficits in D and one in E make three, which is still admitted. Four in D, as
             // in the case before, are one too many. The count runs over both advanced courses
             // together.
             wbKurse(s, "D", "GKS GKS LK LK LK LK", 1, "0 0 4 4 10 10");
             wbKurse(s, "E", "GKS GKS LK LK LK LK", 2, "0 0 10 10 10 3");
         },
         QString()},
        {"drittes Abiturfach fehlt",
         [](Schueler &s) {
             // Leaves the exam numbers 1, 2 and 4, so the search for the third finds nothing.
             wbAbi(s, "E", 0);
             wbAbi(s, "M", 2);
         },
         "Fehler: 3. Abiturfach nicht gefunden"},
        {"Abiturfach ohne Punkte",
         [](Schueler &s) { wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKM", 4, "0 0 10 10 0 10"); },
         "Fehler: Abiturfach nicht durchgehend belegt oder kein Eintrag im 4. Abiturfach (GW) im Q2.1 "
         "(§44 2.1(AG) bzw. §44 3.1 (KL))"},
        {"Abiturfach nicht belegt", [](Schueler &s) { wbKurse(s, "M", "GKS GKS GKS GKS GKS -", 3); },
         "Fehler: Abiturfach nicht durchgehend belegt oder kein Eintrag im 3. Abiturfach (M) im Q2.2 "
         "(§44 2.1(AG) bzw. §44 3.1 (KL))"},
        {"drittes Abiturfach mündlich", [](Schueler &s) { wbKurse(s, "M", "GKS GKS GKS GKM GKS GKS", 3); },
         "Fehler: Kein schriftlicher Kurs im 3. Abiturfach (M) im Q1.2 (§37.1)", false},
        {"viertes Abiturfach mündlich im 5. Semester",
         [](Schueler &s) { wbKurse(s, "GW", "GKS GKS GKS GKS GKM GKM", 4); },
         "Fehler: Kein schriftlicher Kurs im 4. Abiturfach (GW) im Q2.1 (§37.1)", false},
        {"zwei Fremdsprachen ohne Mathematik",
         [](Schueler &s) {
             // E, F, GW and PH cover the three fields and hold two of D, M and the foreign
             // languages, so the missing mathematics is the first thing that can be reported.
             wbAbi(s, "D", 0);
             wbAbi(s, "E", 1);
             wbAbi(s, "M", 0);
             wbKurse(s, "F", "GKS GKS GKS GKS GKS GKS", 2);
             wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKS", 3);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: 2 Fremdsprachen können nur zusammen mit Mathematik Abiturfächer sein"},
        {"zwei Gesellschaftswissenschaften ohne Mathematik",
         [](Schueler &s) {
             // Without M, field III would be empty and reported first. PH is the extra exam row
             // that fills it; SW and PH both carry number 4.
             wbAbi(s, "M", 0);
             wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKS", 3);
             wbNeu(s, "SW", "SW", "GS", "GKS GKS GKS GKS GKS GKM", 4);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: 2 Gesellschaftswissenschaften können nur zusammen mit Mathematik Abiturfächer sein"},
        {"Kunst ohne Mathematik",
         [](Schueler &s) {
             // The same device as above: PH holds field III in place of M, so that the check gets
             // as far as KU.
             wbAbi(s, "M", 0);
             wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKS", 3);
             wbKurse(s, "KU", "GKS GKS GKS GKS GKS GKM", 4);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: Kunst, Literatur, Musik oder Sport können nur zusammen mit Mathematik Abiturfächer sein"},
        {"zwei Naturwissenschaften",
         [](Schueler &s) {
             // GW, PH and BI all carry number 4 here. GW has to stay because field II would
             // otherwise be missing.
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
             wbKurse(s, "BI", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: 2 Naturwissenschaften oder eine Naturwissenschaft und Informatik können nicht zusammen "
         "Abifächer sein"},
        {"Informatik und Naturwissenschaft",
         [](Schueler &s) {
             // IF has the group WN and not NW, and still counts together with a natural science.
             wbNeu(s, "IF", "IF", "WN", "GKS GKS GKS GKS GKS GKM", 4);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: 2 Naturwissenschaften oder eine Naturwissenschaft und Informatik können nicht zusammen "
         "Abifächer sein"},
        {"Kunst und Naturwissenschaft",
         [](Schueler &s) {
             // M stays an exam subject, so the rule that ties KU to mathematics holds and the pair
             // KU and PH is what fails.
             wbKurse(s, "KU", "GKS GKS GKS GKS GKS GKM", 4);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: Ein Fach aus Kunst, Literatur, Musik oder Sport kann nicht mit einer  klass. "
         "Naturwissenschaft oder Informatik zusammen Abiturfach sein"},
        {"Abiturfach ohne E-Phase", [](Schueler &s) { wbKurse(s, "GW", "- - GKS GKS GKS GKM", 4); },
         "Fehler: Unzulässige Wahl der Abiturfächer: Ein Fach kann nur dann Abiturfach sein, wenn es in der "
         "E-Phase mindestens ein Semester belegt wurde (§ 37 Abs. 1)"},
        {"Vorgängerfach in der E-Phase",
         [](Schueler &s) {
             // SL starts in Q1.1 and would fail like GW in the case before. It is admitted because
             // GW, no longer an exam subject, had the courses in the E-phase.
             wbAbi(s, "GW", 0);
             wbKurse(s, "GW", "GKS GKS GKM GKM - -", 0);
             wbNeu(s, "SL", "SL", "GS", "- - GKS GKS GKS GKM", 4);
         },
         QString()},
        {"keine E-Phase mit zwei Semestern",
         [](Schueler &s) {
             // Clears EF.1 in every subject, so nobody can have been taught there. GW without any
             // E-phase course is then accepted, although the same string fails when the student
             // has both semesters.
             for (TFachDaten &d : s.faecher)
                 d.ka[1].clear();
             wbKurse(s, "GW", "- - GKS GKS GKS GKM", 4);
         },
         QString()},
        {"keine Naturwissenschaft in zwei aufeinanderfolgenden Semestern",
         [](Schueler &s) {
             wbKurse(s, "BI", "GKM GKM GKM - - -", 0);
             // PH has courses in Q2.1 and Q2.2, but 0 points in Q2.2 make that half-year
             // worthless, and Q1.1 stands alone. BI has just Q1.1 in the Q-phase. No two
             // neighbouring half-years remain.
             wbKurse(s, "PH", "GKM GKM GKM - GKM GKM", 0, "0 0 10 0 10 0");
         },
         "Fehler: keine  klass. Naturwissenschaft (PH, BI, CH) in mindestens zwei aufeinanderfolgenden "
         "Semestern der Q-Phase belegt"},
    };
    for (const Fall &f : faelle) {
        // A fresh student for each case, so that the changes do not add up.
        Schueler s = wbGrund();
        f.aendern(s);
        const WBZulassungsErgebnis z = wbZulassen(s);
        if (f.meldung.isEmpty()) {
            EXPECT_TRUE(z.ok) << f.name;
            EXPECT_FALSE(z.abbruch) << f.name;
            EXPECT_TRUE(z.meldungen.isEmpty())
                << f.name << ": " << qPrintable(z.meldungen.join(QLatin1Char('\n')));
        } else {
            EXPECT_FALSE(z.ok) << f.name;
            EXPECT_EQ(z.abbruch, f.abbruch) << f.name;
            // Compares the whole list: the check has to stop at the first broken criterion and add
            // nothing after it.
            EXPECT_EQ(z.meldungen, QStringList{f.meldung}) << f.name;
        }
    }
}

TEST(WBZulassung, DefiziteDerAbiturfaecher)
{
    // Deficits are 4 and 4 in D, 3 in E and 2 in M, four in all. The zeros at the start of the
    // strings belong to the E-phase and do not count, nor do the four single points of KU.
    Schueler s = wbGrund();
    wbKurse(s, "D", "GKS GKS LK LK LK LK", 1, "0 0 4 4 10 10");
    wbKurse(s, "E", "GKS GKS LK LK LK LK", 2, "0 0 10 10 10 3");
    wbKurse(s, "M", "GKS GKS GKS GKS GKS GKS", 3, "0 0 2 10 10 10");
    wbKurse(s, "KU", "GKM GKM GKM GKM GKM GKM", 0, "0 0 1 1 1 1"); // no exam subject: not counted
    const WBZulassungsErgebnis z = wbZulassen(s);
    EXPECT_TRUE(z.ok);
    EXPECT_EQ(z.defizite, 4);
}

TEST(WBZulassung, WochenstundenDerAbiturfaecherJeAufgabenfeld)
{
    Schueler s = wbGrund();
    // Hours are set for half-years with a course and 0 for the others. Four half-years give D and
    // E 16 each, GW 16 and M 12.
    for (TFachDaten &d : s.faecher)
        for (int h = 3; h <= 6; ++h)
            d.w[h] = d.ka[h].isEmpty() ? 0 : (d.internkrz == QLatin1String("M") ? 3 : 4);
    TAbiturBelegPruefer p(QStringLiteral("WB"));
    laden(p, s);
    p.FaecherListenBilden();
    int defizite = 0;
    // The sums per field are read after the check, and just for an admitted student, hence the
    // assertion.
    ASSERT_TRUE(p.WBZulassungPruefen(defizite));
    // D and E: field I, GW: field II, M: field III; F, BI, PH and KU are no exam subjects.
    EXPECT_EQ(p.WStdAF[1], 32);
    EXPECT_EQ(p.WStdAF[2], 16);
    EXPECT_EQ(p.WStdAF[3], 12);
}

TEST(WBMarkierung, AnrechenbareHalbjahre)
{
    struct Fall
    {
        const char *ka;       // EF.1 .. Q2.2, "-" for none
        const char *pu;       // Q1.1 .. Q2.2
        const char *erwartet; // Q1.1 .. Q2.2
    };
    // A half-year counts when it has points and a neighbour in the Q-phase has points too. For
    // Q1.1 a course in EF.2 serves as neighbour. In "10 10 0 10" the 0 in Q2.1 cuts off Q2.2,
    // which leaves "++--"; in "10 0 10 0" without EF.2 nothing is left.
    const Fall faelle[] = {
        {"- - GKM GKM GKM GKM", "10 10 10 10", "++++"},
        {"- - - - GKM GKM", "0 0 0 10", "----"}, // Q2.2 without Q2.1
        {"- - - - GKM GKM", "0 0 10 10", "--++"},
        {"- GKM GKM - - -", "10 0 0 0", "+---"}, // Q1.1 beside a course in EF.2
        {"GKM - GKM - - -", "10 0 0 0", "----"}, // EF.1 does not count
        {"- - GKM GKM GKM GKM", "10 0 10 0", "----"},
        {"- - GKM GKM GKM GKM", "0 10 10 0", "-++-"},
        {"- - GKM GKM GKM GKM", "10 10 0 10", "++--"},
        {"- GKM GKM GKM GKM GKM", "0 10 0 10", "----"}, // EF.2 helps Q1.1 only
    };
    // One checker without a loaded student serves all cases, since the method gets the row as an
    // argument.
    const TAbiturBelegPruefer p(QStringLiteral("WB"));
    for (const Fall &f : faelle) {
        TFachZeile z;
        const QStringList ka = QString::fromLatin1(f.ka).split(QLatin1Char(' '));
        const QStringList pu = QString::fromLatin1(f.pu).split(QLatin1Char(' '));
        // KA and PU are indexed from 1 as EF.1 to Q2.2, the split lists from 0; hence n - 1 here
        // and h - 3 for the points, which start at Q1.1.
        for (int n = 1; n <= 6; ++n)
            z.KA[n] = ka[n - 1] == QLatin1String("-") ? QString() : ka[n - 1];
        for (int h = 3; h <= 6; ++h)
            z.PU[h] = pu[h - 3].toInt();
        QString muster;
        for (int h = 3; h <= 6; ++h)
            muster += p.WBHalbjahreAnrechenbar(z, h) ? QLatin1Char('+') : QLatin1Char('-');
        EXPECT_EQ(muster, QString::fromLatin1(f.erwartet)) << f.ka << " / " << f.pu;
    }
}

TEST(WBMarkierung, BestesPaarEinesFachs)
{
    struct Fall
    {
        const char *pu; // Q1.1 .. Q2.2
        int summe;
        const char *muster;
    };
    // The two half-years of a pair need not be neighbours: "9 12 3 12" gives Q1.2 and Q2.2 with 24
    // points. With points in a single half-year there is no pair, so the sum is 0 and the pattern
    // empty of marks.
    const Fall faelle[] = {
        {"10 0 12 11", 23, "--++"}, {"10 10 10 10", 20, "++--"}, // the first pair on equal sums
        {"9 12 3 12", 24, "-+-+"},  {"13 2 2 11", 24, "+--+"},
        {"10 0 0 0", 0, "----"},    {"0 0 0 0", 0, "----"},
    };
    for (const Fall &f : faelle) {
        Schueler s;
        s.po = QStringLiteral("APO-WBK10-KL");
        wbNeu(s, "PH", "PH", "NW", "GKM GKM GKM GKM GKM GKM", 0,
              QStringLiteral("0 0 ") + QString::fromLatin1(f.pu));
        TAbiturBelegPruefer p(QStringLiteral("WB"));
        laden(p, s);
        QString muster;
        EXPECT_EQ(p.WBBestesPaar(QStringLiteral("PH"), muster), f.summe) << f.pu;
        EXPECT_EQ(muster, QString::fromLatin1(f.muster)) << f.pu;
    }
}

TEST(WBMarkierung, WochenstundenNormiert)
{
    struct Fall
    {
        double dauer;
        int stunden;
        int normiert;
        bool erreicht22;
    };
    // Hours times length divided by 45, rounded to the nearest whole number: 17 * 60 / 45 = 22.67
    // becomes 23, 16 * 60 / 45 = 21.33 becomes 21. The rounding decides whether 22 is reached.
    const Fall faelle[] = {
        {60, 17, 23, true}, {60, 16, 21, false}, {45, 22, 22, true}, {45, 21, 21, false}, {90, 11, 22, true},
    };
    for (const Fall &f : faelle) {
        TAbiturBelegPruefer p(QStringLiteral("WB"));
        p.setDauerUnterrichtseinheit(f.dauer);
        EXPECT_EQ(p.WochenstundenNormiert(f.stunden), f.normiert) << f.dauer << " " << f.stunden;
        EXPECT_EQ(p.WochenstundenNormiert(f.stunden) >= 22, f.erreicht22) << f.dauer << " " << f.stunden;
    }
}

namespace {

// Weekly hours of the Q half-years that have a course.
void wbStunden(Schueler &s, const QString &krz, int w)
{
    TFachDaten *d = s.finde(krz);
    // Reads the course kinds, so it has to run after they are set. The entries for EF.1 and EF.2
    // are left alone.
    for (int h = 3; h <= 6; ++h)
        d->w[h] = d->ka[h].isEmpty() ? 0 : w;
}

// A foreign language with its place in the sequence. "1" makes it the first one, begun in year 05;
// any other value, such as "N", gives year 11.
TFachDaten wbSprache(const QString &krz, const QString &kinds, int abi, const QString &folge,
                     const QString &pts)
{
    TFachDaten d = fach(krz, krz, QStringLiteral("FS"), kinds, abi, pts);
    d.beginn_jg = folge == QLatin1String("1") ? QStringLiteral("05") : QStringLiteral("11");
    d.sprfolge = folge;
    return d;
}

// Evening grammar school: the forced courses give 16 courses, 191 points and 5 deficits.
Schueler wbAbendgymnasium()
{
    Schueler s;
    s.po = QStringLiteral("APO-WBK10-AG");
    s.sprFaecher567.clear();
    // Advanced courses count twice: D gives 80 points, E 64, M 31 and GW 16, together 191. The
    // five deficits are the 4 points of M in Q1.1 and the four half-years of GW.
    s.faecher.push_back(fach("D", "D", "D", "GKS GKS LK LK LK LK", 1, "0 0 10 10 10 10"));
    s.faecher.push_back(wbSprache("E", "GKS GKS LK LK LK LK", 2, "1", "0 0 8 8 8 8"));
    s.faecher.push_back(wbSprache("F", "GKS GKS GKS GKS GKS GKS", 0, "N", "0 0 9 9 9 8"));
    s.faecher.push_back(fach("M", "M", "M", "GKS GKS GKS GKS GKS GKS", 3, "0 0 4 9 9 9"));
    s.faecher.push_back(fach("GW", "GW", "GS", "GKS GKS GKS GKS GKS GKM", 4, "0 0 4 4 4 4"));
    s.faecher.push_back(fach("BI", "BI", "NW", "GKM GKM GKM GKM - -", 0, "0 0 12 11"));
    s.faecher.push_back(fach("PH", "PH", "NW", "GKM GKM GKM GKM GKM GKM", 0, "0 0 6 6 6 6"));
    s.faecher.push_back(fach("KU", "KU", "MS", "GKM GKM GKM GKM GKM GKM", 0, "0 0 13 4 4 4"));
    return s;
}

// College: the forced courses give 16 courses and 240 points; field I has 32 weekly hours, field II
// 12, field III 16.
Schueler wbKolleg()
{
    Schueler s;
    s.po = QStringLiteral("APO-WBK10-KL");
    s.sprFaecher567.clear();
    // D, M and GW get no point string and stand at 10 points per half-year in the sum above: D and
    // E 80 each with double weight, M and GW 40 each, 240 in all.
    s.faecher.push_back(fach("D", "D", "D", "GKS GKS LK LK LK LK", 1));
    s.faecher.push_back(wbSprache("E", "GKS GKS LK LK LK LK", 2, "1", "0 0 10 10 10 10"));
    s.faecher.push_back(wbSprache("F", "GKS GKS GKS GKS GKS GKS", 0, "N", "0 0 9 9 9 9"));
    s.faecher.push_back(fach("M", "M", "M", "GKS GKS GKS GKS GKS GKS", 3));
    s.faecher.push_back(fach("GW", "GW", "GS", "GKS GKS GKS GKS GKS GKM", 4));
    // Points in a single Q half-year, which is why religion leaves the marking in the unchanged
    // student.
    s.faecher.push_back(fach("KR", "KR", "RE", "GKM GKM GKM - - -", 0, "0 0 11"));
    s.faecher.push_back(fach("PH", "PH", "NW", "GKM GKM GKM GKM GKM GKM", 0, "0 0 9 9 11 12"));
    s.faecher.push_back(fach("BI", "BI", "NW", "- - GKM GKM - -", 0, "0 0 7 7"));
    s.faecher.push_back(fach("SW", "SW", "GS", "GKM GKM GKM GKM GKM GKM", 0, "0 0 8 8 8 8"));
    s.faecher.push_back(fach("KU", "KU", "MS", "GKM GKM GKM GKM GKM GKM", 0, "0 0 3 3 3 3"));
    // The internal key is PK and the statistics key PX. Tests look the marks up under PX but
    // remove the subject under PK.
    s.faecher.push_back(fach("PK", "PX", "", "- - GKM GKM - -", 0, "0 0 10 10"));
    // Hours come last because wbStunden needs the finished courses. D and E give field I 2 * 4 * 4
    // = 32, M gives field III 4 * 4 = 16, GW gives field II 4 * 3 = 12. KR gets no hours.
    for (const char *f : {"D", "E", "M"})
        wbStunden(s, f, 4);
    for (const char *f : {"GW", "F"})
        wbStunden(s, f, 3);
    for (const char *f : {"PH", "BI", "SW", "KU", "PK"})
        wbStunden(s, f, 2);
    return s;
}

// One finished marking run. It keeps the checker alive, as the tests still ask it for marks,
// messages and hour sums afterwards.
struct WBLauf
{
    std::unique_ptr<TAbiturBelegPruefer> p;
    bool ok = false;
    QStringList baum;

    // The marking columns MA_3 .. MA_6 of a subject, "" when its row is gone.
    QString muster(const QString &statkrz) const
    {
        // A failed lookup gives "", which differs from "----" for a subject that is still listed
        // but has no marks.
        bool m[4] = {};
        if (!p->MarkierungenHolenStatKrz(statkrz, m[0], m[1], m[2], m[3]))
            return QString();
        QString out;
        for (bool b : m)
            out += b ? QLatin1Char('+') : QLatin1Char('-');
        return out;
    }
    bool baumHat(const QString &bemerkung) const
    {
        // A node of the result tree is one text row with fields separated by semicolons; field 5
        // holds the remark. value() gives an empty text for a row that is too short, so such a row
        // just does not match.
        for (const QString &z : baum)
            if (z.split(QLatin1Char(';')).value(5) == bemerkung)
                return true;
        return false;
    }
};

// Loads the student, sets the lesson length, builds the subject lists and marks, in that order.
// Unlike wbZulassen it clears no messages in between, so what the list building reports would show
// up in the tests too.
WBLauf wbMarkieren(const Schueler &s, double dauer = 45)
{
    WBLauf l;
    l.p = std::make_unique<TAbiturBelegPruefer>(QStringLiteral("WB"));
    laden(*l.p, s);
    l.p->setDauerUnterrichtseinheit(dauer);
    l.p->FaecherListenBilden();
    l.ok = l.p->KurseMarkieren();
    l.baum = l.p->slAbiErgebnisListe;
    return l;
}

} // namespace

// Evening grammar school, worked by hand: the science case takes BI Q1.1/Q1.2 (23 points, 18
// courses, 214 points); the average 214/26 = 8.23 lets KU Q1.1 (13) and F Q1.1 to Q2.1 (9) in, F
// Q2.2 (8) not. 22 courses with 5 deficits exceed the limit, so the deficit fill-up takes F Q2.2:
// 23 courses, 262 points, result 262 * 40 / 31.
TEST(WBMarkierung, AbendgymnasiumVonHandGerechnet)
{
    const WBLauf l = wbMarkieren(wbAbendgymnasium());
    ASSERT_TRUE(l.ok);
    EXPECT_FALSE(l.p->Abbruch());
    EXPECT_TRUE(l.p->Meldungen().isEmpty()) << qPrintable(l.p->Meldungen().join(QLatin1Char('\n')));
    const std::pair<const char *, const char *> erwartet[] = {
        {"D", "++++"},  {"E", "++++"}, {"M", "++++"},  {"GW", "++++"},
        {"BI", "++--"}, {"F", "++++"}, {"KU", "+---"}, {"PH", "----"},
    };
    for (const auto &[fach, muster] : erwartet)
        EXPECT_EQ(l.muster(QString::fromLatin1(fach)), QString::fromLatin1(muster)) << fach;
    EXPECT_TRUE(l.baumHat(QStringLiteral("Naturwissenschaften")));
    EXPECT_TRUE(l.baumHat(QStringLiteral("Auffüllen zum Defizitausgleich")));
    EXPECT_FALSE(l.baumHat(QStringLiteral("Religion")));
    // Field 14 holds the result as text with 15 significant digits, so the expected value is
    // formatted the same way. The divisor 31 is the 23 courses plus the 8 advanced ones, which
    // count twice.
    bool ergebnis = false;
    for (const QString &z : l.baum)
        if (z.split(QLatin1Char(';')).value(14) == QString::number(262.0 * 40 / 31, 'g', 15))
            ergebnis = true;
    EXPECT_TRUE(ergebnis) << qPrintable(l.baum.join(QLatin1Char('\n')));
}

// College, worked by hand: religion only in Q1.1 leaves the marking; PH Q2.1/Q2.2 is the science
// pair (field III 16 + 4 hours), PH Q1.1 fills field III to 22, SW Q1.1/Q1.2 field II to 16; field I
// has 32. Without the project course F and PH Q1.2, SW Q2.1/Q2.2 reach 28 courses with 349 points
// (387.8); with it (2 courses, 20 points) F and PH Q1.2 reach 28 with 353 points (392.2), the better.
TEST(WBMarkierung, KollegVonHandGerechnet)
{
    const WBLauf l = wbMarkieren(wbKolleg());
    ASSERT_TRUE(l.ok);
    EXPECT_FALSE(l.p->Abbruch());
    EXPECT_TRUE(l.p->Meldungen().isEmpty()) << qPrintable(l.p->Meldungen().join(QLatin1Char('\n')));
    // An empty pattern for KR means that its row is gone, while BI and KU are still listed without
    // marks.
    const std::pair<const char *, const char *> erwartet[] = {
        {"D", "++++"},  {"E", "++++"},  {"M", "++++"},  {"GW", "++++"}, {"F", "++++"}, {"PH", "++++"},
        {"SW", "++--"}, {"BI", "----"}, {"KU", "----"}, {"PX", "++--"}, {"KR", ""},
    };
    for (const auto &[fach, muster] : erwartet)
        EXPECT_EQ(l.muster(QString::fromLatin1(fach)), QString::fromLatin1(muster)) << fach;
    // The sums hold the forced courses and those taken for the science pair and the field
    // minimums: 12 + 2 + 2 for field II, 16 + 4 + 2 for field III. F and PH Q1.2 come in later to
    // reach the number of courses and add no hours.
    EXPECT_EQ(l.p->WStdAF[1], 32);
    EXPECT_EQ(l.p->WStdAF[2], 16);
    EXPECT_EQ(l.p->WStdAF[3], 22);
    for (const char *b :
         {"Naturwissenschaften", "Aufgabenfeld III: Auffüllen auf 22 WStd.",
          "Aufgabenfeld II: Auffüllen auf 16 WStd.", "Projektkurs", "Auffüllen auf Mindestkurszahl"})
        EXPECT_TRUE(l.baumHat(QString::fromUtf8(b))) << b;
    EXPECT_FALSE(l.baumHat(QStringLiteral("Aufgabenfeld I: Auffüllen auf 24 WStd.")));
}

// Variants of the college student: what ends the marking and with which messages.
TEST(WBMarkierung, KollegVarianten)
{
    const QString falsch =
        QStringLiteral("Keine Abiturzulassung! Falsche Belegung oder zu viele Defizite in Block I");
    // A run that ends short of the minimum still gets its result: the message says why, and block I
    // judges the number of courses.
    struct Fall
    {
        const char *name;
        std::function<void(Schueler &)> aendern;
        QStringList meldungen;
        bool abbruch;
        QString pk; // expected marking of the project course
    };
    // Each case lists the complete messages in their order. An abort brings the general refusal as
    // second message after the particular reason; too few courses give one message and no abort.
    // Without SW, for example, field II stays at the 12 hours of GW and cannot reach 16. For the
    // project course "----" means listed but unmarked and an empty string that the student has
    // none.
    const std::vector<Fall> faelle = {
        // Without F and KU the branch without the project course runs out at 26 courses: it gives
        // no run and does not start over; the branch with the project course reaches 28.
        {"ohne Projektkurs zu wenig Kurse",
         [](Schueler &s) {
             s.entferne(QStringLiteral("F"));
             s.entferne(QStringLiteral("KU"));
         },
         {},
         false,
         QStringLiteral("++--")},
        {"ohne Projektkurs und zu wenig Kurse",
         [](Schueler &s) {
             // With the project course gone as well, no branch is left that could go beyond 26
             // courses.
             s.entferne(QStringLiteral("F"));
             s.entferne(QStringLiteral("KU"));
             s.entferne(QStringLiteral("PK"));
         },
         {QStringLiteral("Keine Abiturzulassung! Zu wenig Kurse in Block I")},
         false,
         QString()},
        {"Projektkurs ist die besondere Lernleistung",
         [](Schueler &s) {
             s.entferne(QStringLiteral("F"));
             s.entferne(QStringLiteral("KU"));
             // Once it serves as the special achievement the project course may not be marked, so
             // its two courses are missing although the subject stays listed.
             s.bll = QLatin1Char('P');
         },
         {QStringLiteral("Keine Abiturzulassung! Zu wenig Kurse in Block I")},
         false,
         QStringLiteral("----")},
        {"Aufgabenfeld II nicht erreichbar",
         [](Schueler &s) { s.entferne(QStringLiteral("SW")); },
         {QStringLiteral("Zu wenig belegte Kurse in Aufgabenfeld II"), falsch},
         true,
         QStringLiteral("----")},
        {"Zulassungskriterium verletzt",
         [](Schueler &s) { wbAbi(s, "GW", 0); },
         {QStringLiteral("Fehler: Nicht alle Aufgabenfelder im Abitur belegt"), falsch},
         true,
         QStringLiteral("----")},
        // A missing written course ends the marking without the abort flag; the frame then finds no
        // run.
        {"drittes Abiturfach mündlich",
         [](Schueler &s) { wbKurse(s, "M", "GKS GKS GKS GKM GKS GKS", 3); },
         {QStringLiteral("Fehler: Kein schriftlicher Kurs im 3. Abiturfach (M) im Q1.2 (§37.1)"), falsch},
         true,
         QStringLiteral("----")},
        {"Deutsch ohne Punkte, kein Abiturfach",
         [](Schueler &s) {
             // F takes over exam number 1, so the admission check passes. The 0 points in Q2.1
             // then hit D as a subject that has to be covered through the whole Q-phase even when
             // it is no exam subject.
             wbAbi(s, "D", 0);
             wbKurse(s, "D", "GKS GKS GKS GKS GKS GKS", 0, "0 0 10 10 0 10");
             wbAbi(s, "F", 1);
             wbKurse(s, "F", "GKS GKS LK LK LK LK", 1, "0 0 9 9 9 9");
         },
         {QStringLiteral("Fehler: D ist im Q2.1 6 oder nicht belegt"), falsch},
         true,
         QStringLiteral("----")},
        {"erste Fremdsprache ohne Punkte, kein Abiturfach",
         [](Schueler &s) {
             // The same for the first foreign language: F becomes the second exam subject, and E
             // fails on its 0 points in Q1.2.
             wbAbi(s, "E", 0);
             wbKurse(s, "E", "GKS GKS GKS GKS GKS GKS", 0, "0 0 10 0 10 10");
             wbAbi(s, "F", 2);
             wbKurse(s, "F", "GKS GKS LK LK LK LK", 2, "0 0 9 9 9 9");
             wbAbi(s, "M", 3);
         },
         {QStringLiteral("Fehler: 1. Fremdsprache E ist im Q1.2 6 oder nicht belegt"), falsch},
         true,
         QStringLiteral("----")},
        {"keine erste Fremdsprache",
         [](Schueler &s) {
             wbAbi(s, "E", 0);
             // F carries "N" and E now "2", so no subject is left with the sequence "1".
             s.finde("E")->sprfolge = QStringLiteral("2");
             wbAbi(s, "F", 2);
             wbKurse(s, "F", "GKS GKS LK LK LK LK", 2, "0 0 9 9 9 9");
         },
         {QStringLiteral("Fehler: 1. Fremdsprache konnte nicht ermittelt werden"), falsch},
         true,
         QStringLiteral("----")},
    };
    for (const Fall &f : faelle) {
        Schueler s = wbKolleg();
        f.aendern(s);
        const WBLauf l = wbMarkieren(s);
        // The return value is true even for the aborted cases. Whether the student is admitted has
        // to be read from Abbruch and the messages.
        EXPECT_TRUE(l.ok) << f.name;
        EXPECT_EQ(l.p->Meldungen(), f.meldungen)
            << f.name << ": " << qPrintable(l.p->Meldungen().join(QLatin1Char('\n')));
        EXPECT_EQ(l.p->Abbruch(), f.abbruch) << f.name;
        EXPECT_EQ(l.muster(QStringLiteral("PX")), f.pk) << f.name;
        // An upper bound on the tree, which would grow past it if a branch that runs out of
        // courses began again.
        EXPECT_LT(l.baum.size(), 60) << f.name;
    }
}

// The task-field minimum in 45-minute lessons: at 60 minutes 16 counted hours of field III are 21
// and need a further course, 17 are 23 and do not.
TEST(WBMarkierung, AufgabenfeldMitSechzigMinuten)
{
    struct Fall
    {
        double dauer;
        int ph5, ph6; // weekly hours of the science pair PH Q2.1 / Q2.2
        bool auffuellen;
    };
    // Mathematics brings 12 hours and the science pair the rest. At 45 minutes 12 + 3 + 3 = 18 is
    // below 22 and 12 + 5 + 5 = 22 is just enough; at 60 minutes the limit lies between 16 and 17
    // hours.
    const Fall faelle[] = {{60, 2, 2, true}, {60, 3, 2, false}, {45, 3, 3, true}, {45, 5, 5, false}};
    for (const Fall &f : faelle) {
        Schueler s = wbKolleg();
        wbStunden(s, "M", 3); // field III: 12 from mathematics
        // Only Q2.1 and Q2.2 are changed because PH has its best pair there, 11 + 12 = 23 points.
        // Q1.1 keeps its 2 hours and is the course the fill-up can take.
        s.finde("PH")->w[5] = f.ph5;
        s.finde("PH")->w[6] = f.ph6;
        const WBLauf l = wbMarkieren(s, f.dauer);
        EXPECT_EQ(l.baumHat(QStringLiteral("Aufgabenfeld III: Auffüllen auf 22 WStd.")), f.auffuellen)
            << f.dauer << " " << f.ph5 << "+" << f.ph6;
        EXPECT_FALSE(l.p->Abbruch()) << f.dauer << " " << f.ph5 << "+" << f.ph6;
    }
}

// Religion at the college: a pair of the religion subject with the best pair when the last religion
// subject has points in more than one Q half-year; otherwise every religion row leaves the marking.
// The evening grammar school and a religion exam subject skip the case.
TEST(WBMarkierung, ReligionAmKolleg)
{
    struct Fall
    {
        const char *name;
        std::function<void(Schueler &)> aendern;
        QString kr, er; // expected markings, "" when the row is gone
        bool religionsknoten;
    };
    const std::vector<Fall> faelle = {
        {"nur Q1.1", [](Schueler &) {}, QString(), QString(), false},
        {"bestes Paar",
         [](Schueler &s) {
             // KR has 11 + 12 = 23 points against 8 + 8 = 16 of ER, so the pair comes from KR and
             // ER stays unmarked.
             wbKurse(s, "KR", "GKM GKM GKM GKM - -", 0, "0 0 11 12");
             wbNeu(s, "ER", "ER", "RE", "GKM GKM GKM GKM GKM GKM", 0, "0 0 8 8 8 8");
         },
         QStringLiteral("++--"), QStringLiteral("----"), true},
        {"gleich gute Paare: das erste Fach",
         [](Schueler &s) {
             wbKurse(s, "KR", "GKM GKM GKM GKM GKM GKM", 0, "0 0 5 5 5 5");
             wbNeu(s, "ER", "ER", "RE", "GKM GKM GKM GKM GKM GKM", 0, "0 0 5 5 5 5");
         },
         QStringLiteral("++--"), QStringLiteral("----"), true},
        {"das letzte Religionsfach entscheidet",
         [](Schueler &s) {
             // Removing and adding KR again puts it behind ER. As the last religion subject it has
             // points in Q1.1 alone, so both rows go, even ER with its four half-years.
             s.entferne(QStringLiteral("KR"));
             wbNeu(s, "ER", "ER", "RE", "GKM GKM GKM GKM GKM GKM", 0, "0 0 8 8 8 8");
             wbNeu(s, "KR", "KR", "RE", "GKM GKM GKM - - -", 0, "0 0 11");
         },
         QString(), QString(), false},
        {"Religion als Abiturfach",
         [](Schueler &s) {
             // KR takes the place of GW as fourth exam subject and is marked throughout as such,
             // without a religion node.
             wbAbi(s, "GW", 0);
             wbKurse(s, "KR", "GKS GKS GKS GKS GKS GKM", 4);
         },
         QStringLiteral("++++"), QString(), false},
        {"Abendgymnasium",
         [](Schueler &s) {
             // The two marks of KR come from the general fill-up here, since the religion case
             // does not apply to this school type.
             s.po = QStringLiteral("APO-WBK10-AG");
             wbKurse(s, "KR", "GKM GKM GKM GKM - -", 0, "0 0 11 12");
         },
         QStringLiteral("++--"), QString(), false},
    };
    for (const Fall &f : faelle) {
        Schueler s = wbKolleg();
        f.aendern(s);
        const WBLauf l = wbMarkieren(s);
        EXPECT_FALSE(l.p->Abbruch()) << f.name << ": "
                                     << qPrintable(l.p->Meldungen().join(QLatin1Char('\n')));
        EXPECT_EQ(l.muster(QStringLiteral("KR")), f.kr) << f.name;
        EXPECT_EQ(l.muster(QStringLiteral("ER")), f.er) << f.name;
        EXPECT_EQ(l.baumHat(QStringLiteral("Religion")), f.religionsknoten) << f.name;
        // W4 is empty exactly when the row of KR has left the marking.
        EXPECT_TRUE(l.p->W4.isEmpty() == f.kr.isEmpty()) << f.name;
    }
}

// A course in Q2.2 without one in Q2.1 never enters the rest list, however good its points.
TEST(WBMarkierung, EinzelnesHalbjahrZaehltNicht)
{
    Schueler s = wbAbendgymnasium();
    // IF has 15 points in Q1.1 and Q2.2. The first counts through the course in EF.2, the second
    // has nothing in Q2.1 beside it.
    wbNeu(s, "IF", "IF", "WN", "GKM GKM GKM - - GKM", 0, "0 0 15 0 0 15");
    // PA has a single course in Q2.2, so not even its 15 points bring it in.
    wbNeu(s, "PA", "PA", "GS", "- - - - - GKM", 0, "0 0 0 0 0 15");
    const WBLauf l = wbMarkieren(s);
    EXPECT_FALSE(l.p->Abbruch());
    EXPECT_EQ(l.muster(QStringLiteral("IF")), QStringLiteral("+---")); // Q1.1 beside a course in EF.2
    EXPECT_EQ(l.muster(QStringLiteral("PA")), QStringLiteral("----"));
}

// Worked by hand: 7 deficits of the exam subjects exceed the college's limit at 28 courses. Without
// the project course the deficit fill-up brings it back (10 points, two courses) and takes BI Q1.1
// to Q2.1 up to 33 courses, where 7 deficits are allowed; with the project course the same courses
// reach 33 too. Both runs mark the same courses.
TEST(WBMarkierung, DefizitausgleichMitProjektkurs)
{
    Schueler s = wbKolleg();
    // Four deficits in GW and three in M make the seven.
    wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKM", 4, "0 0 4 4 4 4");
    wbKurse(s, "M", "GKS GKS GKS GKS GKS GKS", 3, "0 0 4 4 4 10");
    wbKurse(s, "BI", "- - GKM GKM GKM -", 0, "0 0 7 7 7");
    // wbKurse leaves the hours alone, so BI would have none in the new half-year Q2.1 without this
    // call.
    wbStunden(s, "BI", 2);
    wbStunden(s, "GW", 3);
    wbStunden(s, "M", 4);
    const WBLauf l = wbMarkieren(s);
    EXPECT_FALSE(l.p->Abbruch());
    EXPECT_TRUE(l.p->Meldungen().isEmpty()) << qPrintable(l.p->Meldungen().join(QLatin1Char('\n')));
    // The marks add up to 33 courses: D, E, M, GW, F, PH and SW with four each, BI with three and
    // PX with two. With double advanced courses they give 348 points.
    const std::pair<const char *, const char *> erwartet[] = {
        {"M", "++++"},  {"GW", "++++"}, {"F", "++++"},  {"PH", "++++"},
        {"SW", "++++"}, {"BI", "+++-"}, {"PX", "++--"}, {"KU", "----"},
    };
    for (const auto &[fach, muster] : erwartet)
        EXPECT_EQ(l.muster(QString::fromLatin1(fach)), QString::fromLatin1(muster)) << fach;
    bool pkImAusgleich = false;
    int ergebnisse = 0;
    for (const QString &z : l.baum) {
        const QStringList w = z.split(QLatin1Char(';'));
        pkImAusgleich =
            pkImAusgleich || (w.value(4) == QLatin1String("7") && w.value(6) == QLatin1String("PX") &&
                              w.value(5) == QStringLiteral("Auffüllen zum Defizitausgleich"));
        // 41 is 33 courses plus 8 for the advanced ones. The same result has to turn up twice,
        // once for the run without and once for the run with the project course.
        if (w.value(14) == QString::number(348.0 * 40 / 41, 'g', 15))
            ++ergebnisse;
    }
    EXPECT_TRUE(pkImAusgleich) << qPrintable(l.baum.join(QLatin1Char('\n')));
    EXPECT_EQ(ergebnisse, 2) << qPrintable(l.baum.join(QLatin1Char('\n')));
}
