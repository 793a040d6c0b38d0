// The FHR work table built in code: the sorter's order of equal points, the best subject of a
// group, coverage, marking with fill-up and project swap, and the adult-education rules.

#include <functional>

#include <gtest/gtest.h>

#include "upperschool/fhralgorithmus.h"

using upperschool::TFachSorter;
using upperschool::TFHRArbeit;
using upperschool::TFHRFachRec;
using upperschool::TFHRTabelle;
using upperschool::TFHRZeile;

namespace {

// Makes one row without a database. Points of 0 stand for a half-year without a result, and an
// empty course kind for one without a course. The ID matters only where a test reads FSchreiben;
// Fach_ID is not set here.
TFHRZeile fhrZ(const char *fach, const char *k1, const char *k2, int p1, int p2, int id = 0)
{
    TFHRZeile z;
    z.ID = id;
    z.Fach = QString::fromLatin1(fach);
    z.Kursart1 = QString::fromLatin1(k1);
    z.Kursart2 = QString::fromLatin1(k2);
    z.Punkte1 = p1;
    z.Punkte2 = p2;
    return z;
}

// Writes the marks as text in the order of fC1, for example "PH -+" when only the second half-year
// is taken, so one string comparison covers all rows and both half-years.
QString marken(TFHRArbeit &a)
{
    QStringList out;
    for (const TFHRZeile &z : a.fC1)
        out << z.Fach + QLatin1Char(' ') + z.Markiert1 + z.Markiert2;
    return out.join(QLatin1Char(','));
}

// LKs D and BI, a language pair, a social science, mathematics and a few basic courses.
TFHRArbeit gymnasium()
{
    // A complete student from whom the cases below take away or replace one thing. The names in
    // the semicolon lists refer to rows by their Fach, so a case that exchanges fC1 has to adjust
    // the lists that matter to it. The row order is used too: fC1[0] is German.
    TFHRArbeit a;
    a.FSchulform = QStringLiteral("GY");
    a.FGliederung = QStringLiteral("GY");
    a.fC1 = {fhrZ("D", "LK1", "LK1", 11, 12), fhrZ("BI", "LK2", "LK2", 9, 10),
             fhrZ("E", "GKS", "GKS", 10, 11), fhrZ("F", "GKM", "GKM", 8, 8),
             fhrZ("GE", "GKS", "GKS", 9, 9),  fhrZ("M", "GKS", "GKS", 7, 8),
             fhrZ("PH", "GKM", "GKM", 6, 6),  fhrZ("KU", "GKM", "GKM", 12, 12)};
    a.FS = QStringLiteral("E;F");
    a.W2 = QStringLiteral("GE");
    a.W3_2 = QStringLiteral("BI;PH");
    a.LK = QStringLiteral("D;BI");
    return a;
}

} // namespace

// The order of equal points decides which half-year gets a mark, so it is fixed here as part of
// the result and not left to the sort routine.
TEST(FHRFachSorter, EqualPointsComeOutInTheReverseOfTheQuicksortOrder)
{
    struct Fall
    {
        std::vector<std::pair<const char *, int>> ein;
        const char *absteigend;
    };
    // The last case is the one that tells sorts apart. A stable descending sort would give
    // K1,K2,F1,F2,P1,P2, but F2 and P2 are expected first, while the four shorter cases would pass
    // with it as well.
    const Fall faelle[] = {
        {{}, ""},
        {{{"A", 5}, {"B", 5}}, "A,B"},
        {{{"A", 5}, {"B", 5}, {"C", 5}}, "A,B,C"},
        {{{"A", 5}, {"B", 5}, {"C", 7}}, "C,A,B"},
        {{{"F1", 8}, {"F2", 8}, {"P1", 6}, {"P2", 6}, {"K1", 12}, {"K2", 12}}, "K1,K2,F2,F1,P2,P1"},
    };
    for (const Fall &f : faelle) {
        TFachSorter s;
        for (const auto &[fach, punkte] : f.ein)
            s.Add(QString::fromLatin1(fach), 1, punkte);
        // True asks for descending points: with A and B at 5 and C at 7, C comes first.
        s.Sortieren(true);
        QStringList out;
        for (const TFHRFachRec &r : s.Daten())
            out << r.Fach;
        EXPECT_EQ(out.join(QLatin1Char(',')), QString::fromLatin1(f.absteigend));
    }
}

// The candidates come as a semicolon list and the answer is one name, or an empty string when no
// candidate has both half-years.
TEST(FHRArbeit, BestSubjectOfAGroup)
{
    struct Fall
    {
        std::vector<TFHRZeile> zeilen;
        const char *liste, *bestes;
    };
    // In the first case both sums are 20, and the differences 2 and 0 decide for F. In the third E
    // has 15 points against 6 and still loses because of its 0. In the last one E lacks a
    // half-year and L has no row at all, so nothing is returned.
    const Fall faelle[] = {
        {{fhrZ("E", "", "", 11, 9), fhrZ("F", "", "", 10, 10)}, "E;F", "F"},  // equal sum, smaller difference
        {{fhrZ("E", "", "", 10, 10), fhrZ("F", "", "", 10, 10)}, "E;F", "E"}, // full tie: first stays
        {{fhrZ("E", "", "", 15, 0), fhrZ("F", "", "", 3, 3)}, "E;F", "F"}, // a missing half-year never wins
        {{fhrZ("E", "", "", 0, 9)}, "E;L", ""},
    };
    for (const Fall &f : faelle) {
        TFHRArbeit a;
        a.fC1 = f.zeilen;
        EXPECT_EQ(a.BestesFach(QString::fromLatin1(f.liste)), QString::fromLatin1(f.bestes)) << f.liste;
    }
}

TEST(FHRArbeit, CourseKindTest)
{
    struct Fall
    {
        // The two course kinds belong to the two half-years; erlaubt lists the permitted kinds by
        // their general name, so "GK" also lets "GKS" through.
        const char *fach, *k1, *k2, *gliederung, *erlaubt;
        // With einer set, one fitting half-year is enough: LK1/GKS against "GK" fails without it
        // and passes with it.
        bool einer, passt;
    };
    // Project courses follow their own rule. PJK under KU is refused even where "PJ" is permitted;
    // under PX it passes with the branch "GY" when it stands in the second half-year, but not when
    // it stands only in the first, and not with the branch "AG". A subject without any course kind
    // passes.
    const Fall faelle[] = {
        {"KU", "", "", "GY", "GK", false, true},        {"KU", "AB3", "GKS", "GY", "GK", false, true},
        {"KU", "LK1", "GKS", "GY", "GK", false, false}, {"KU", "LK1", "GKS", "GY", "GK", true, true},
        {"KU", "GKS", "", "GY", "LK", false, false},    {"KU", "PJK", "GKS", "GY", "GK;PJ", true, false},
        {"KU", "PJK", "PJK", "AG", "PJ", false, false}, {"PX", "", "PJK", "GY", "PJ", false, true},
        {"PX", "PJK", "", "GY", "PJ", false, false},    {"PX", "", "PJK", "AG", "PJ", false, false},
    };
    for (const Fall &f : faelle) {
        TFHRArbeit a;
        a.FGliederung = QString::fromLatin1(f.gliederung);
        a.fC1 = {fhrZ(f.fach, f.k1, f.k2, 5, 5)};
        EXPECT_EQ(a.KursartPasst(QString::fromLatin1(f.fach), QString::fromLatin1(f.erlaubt), f.einer),
                  f.passt)
            << f.fach << ' ' << f.k1 << '/' << f.k2 << ' ' << f.gliederung;
    }
}

TEST(FHRArbeit, Coverage)
{
    struct Fall
    {
        const char *was;
        // Gets its own fresh student, so a case may change him freely and still breaks just the
        // rule it is named after.
        std::function<void(TFHRArbeit &)> aendern;
        bool ok;
    };
    // The last case clears the LKs as well: the check answers true for "HA" although the same gap
    // would matter at a school form it does examine.
    const Fall faelle[] = {
        {"complete", [](TFHRArbeit &) {}, true},
        {"three LKs", [](TFHRArbeit &a) { a.LK = QStringLiteral("D;BI;E"); }, false},
        {"no social science", [](TFHRArbeit &a) { a.W2.clear(); }, false},
        {"German without a second half-year", [](TFHRArbeit &a) { a.fC1[0].Punkte2 = 0; }, false},
        {"other school form passes", [](TFHRArbeit &a) { a.FSchulform = QStringLiteral("HA"), a.LK.clear(); },
         true},
    };
    for (const Fall &f : faelle) {
        TFHRArbeit a = gymnasium();
        f.aendern(a);
        EXPECT_EQ(a.BelegungPruefen(), f.ok) << f.was;
    }
}

// Runs the marking alone, without the coverage check before it, and compares the marks of all rows
// at once.
TEST(FHRArbeit, MarkingWithFillUpAndProjectSwap)
{
    struct Fall
    {
        const char *was;
        std::function<void(TFHRArbeit &)> aendern;
        const char *marken;
    };
    const Fall faelle[] = {
        // LKs D and BI cover German and the sciences; E, GE and M both half-years (6), then the five
        // best: KU twice, F twice and of the equal PH the second half-year.
        {"typical", [](TFHRArbeit &) {}, "D ++,BI ++,E ++,F ++,GE ++,M ++,PH -+,KU ++"},
        // Project course with 8 points in its second half-year against the weakest two chosen (7 + 6).
        {"project swap",
         [](TFHRArbeit &a) {
             // KU fills up with 12/12 and PH with 7/6. PH then gives both its marks to PX, whose
             // first mark is set although that half-year has 0 points: the project course counts
             // as a pair or not at all.
             a.fC1 = {fhrZ("D", "LK1", "LK1", 11, 12), fhrZ("BI", "LK2", "LK2", 9, 10),
                      fhrZ("E", "GKS", "GKS", 10, 11), fhrZ("GE", "GKS", "GKS", 9, 9),
                      fhrZ("M", "GKS", "GKS", 9, 9),   fhrZ("KU", "GKM", "GKM", 12, 12),
                      fhrZ("PH", "GKM", "GKM", 7, 6),  fhrZ("PX", "", "PJK", 0, 8)};
             a.FS = QStringLiteral("E");
         },
         "D ++,BI ++,E ++,GE ++,M ++,KU ++,PH --,PX ++"},
        // The weakest two chosen (12 + 12) beat the project course: no swap.
        {"no swap",
         [](TFHRArbeit &a) {
             // Without PH the fill-up has only KU to take. GE and M stand lower with 9 points, but
             // they are compulsory here and are not the ones weighed against the project course.
             a.fC1 = {fhrZ("D", "LK1", "LK1", 11, 12), fhrZ("BI", "LK2", "LK2", 9, 10),
                      fhrZ("E", "GKS", "GKS", 10, 11), fhrZ("GE", "GKS", "GKS", 9, 9),
                      fhrZ("M", "GKS", "GKS", 9, 9),   fhrZ("KU", "GKM", "GKM", 12, 12),
                      fhrZ("PX", "", "PJK", 0, 8)};
             a.FS = QStringLiteral("E");
         },
         "D ++,BI ++,E ++,GE ++,M ++,KU ++,PX --"},
    };
    for (const Fall &f : faelle) {
        TFHRArbeit a = gymnasium();
        f.aendern(a);
        a.MarkierenAllgemein();
        EXPECT_EQ(marken(a), QString::fromLatin1(f.marken)) << f.was;
        // FSchreiben is the list of half-years to be stored and needs one entry for every plus, 15
        // in the typical case. After a swap the entries of the dropped subject must be gone as
        // well, or the count would be 16 and not 14.
        EXPECT_EQ(static_cast<int>(a.FSchreiben.size()), static_cast<int>(marken(a).count(QLatin1Char('+'))))
            << f.was;
    }
}

// The short name comes as an argument and the function settles the final one, so the rows are
// built with an empty Fach.
TEST(FHRArbeit, SubjectsMadeUniqueAndGroupsLeftOut)
{
    TFHRArbeit a;
    TFHRTabelle t;
    EXPECT_TRUE(a.FachEintragen(t, fhrZ("", "GKS", "GKS", 5, 5, 1), QStringLiteral("E"), 0));
    // Sameness is decided by Fach_ID, which fhrZ does not set. Without this line the first row
    // would not stand for a known subject of its own.
    t.back().Fach_ID = 1;
    TFHRZeile zweite = fhrZ("", "GKS", "GKS", 5, 5, 2);
    zweite.Fach_ID = 2;
    // Same short name but another Fach_ID: a different subject, so it is entered under the next
    // free name, E1.
    EXPECT_TRUE(a.FachEintragen(t, zweite, QStringLiteral("E"), 0));
    EXPECT_FALSE(a.FachEintragen(t, zweite, QStringLiteral("E"), 0)); // same subject again
    TFHRZeile projekt = fhrZ("", "PJK", "PJK", 5, 5, 3);
    projekt.Fach_ID = 3;
    // The course kind PJK overrides the short name: "IF" goes in, "PX" is stored.
    EXPECT_TRUE(a.FachEintragen(t, projekt, QStringLiteral("IF"), 0));
    TFHRZeile religion = fhrZ("", "GKS", "GKS", 5, 5, 4);
    religion.Fach_ID = 4;
    // The last argument is the subject's group. With 1100 the row is refused, and the table keeps
    // its three rows.
    EXPECT_FALSE(a.FachEintragen(t, religion, QStringLiteral("SP"), 1100));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].Fach, QStringLiteral("E"));
    EXPECT_EQ(t[1].Fach, QStringLiteral("E1"));
    EXPECT_EQ(t[2].Fach, QStringLiteral("PX"));
}

TEST(FHRArbeitWB, ApoWbk10Rules)
{
    // Three LKs: the pair fails with its message.
    TFHRArbeit a;
    a.FSchulform = QStringLiteral("WB");
    a.FGliederung = QStringLiteral("KL");
    a.FPruefOrdnung = QStringLiteral("APO-WBK10-KL");
    a.LK = QStringLiteral("D;E;BI");
    // The wrong number of LKs must give one message and one counted error, so a caller can rely on
    // FErrCnt as well as on the text.
    EXPECT_FALSE(a.BelegungPruefen());
    EXPECT_EQ(a.slMsg, QStringList{QStringLiteral("Fehler: Falsche Anzahl von Leistungskursen")});
    EXPECT_EQ(a.FErrCnt, 1);

    // Evening Gymnasium with LKs E and F: no social or natural science LK, the three best LK half-years.
    TFHRArbeit ag;
    ag.FSchulform = QStringLiteral("WB");
    ag.FGliederung = QStringLiteral("AG");
    ag.FZiel = 11; // left by an earlier student
    ag.FPruefOrdnung = QStringLiteral("APO-WBK10");
    ag.fC1 = {fhrZ("E", "LK1", "LK1", 9, 12), fhrZ("F", "LK2", "LK2", 10, 8), fhrZ("D", "GKS", "GKS", 7, 7),
              fhrZ("M", "GKS", "GKS", 6, 6), fhrZ("GE", "GKS", "GKS", 8, 9)};
    ag.LK = QStringLiteral("E;F");
    ag.FS = QStringLiteral("E;F");
    ag.WB_FS1 = QStringLiteral("E");
    ag.W2 = QStringLiteral("GE");
    // Under this regulation the check also sets the marks: they are read below without a call to a
    // marking method.
    EXPECT_TRUE(ag.BelegungPruefen());
    // The 11 from above must be overwritten, because one work object serves several students in a
    // row.
    EXPECT_EQ(ag.FZiel, 5);
    // The first 11 characters cover the two LK rows and the name of the third; the marks of the
    // basic courses are not compared here. F loses its second half-year, the 8.
    EXPECT_EQ(marken(ag).left(11), QStringLiteral("E ++,F +-,D")); // 12, 10, 9 of 9/12/10/8
}

TEST(FHRArbeitWB, BranchTargetSetForEveryStudent)
{
    for (const auto &[gliederung, ziel] : {std::pair{"KL", 11}, std::pair{"AG", 5}, std::pair{"", 5}}) {
        TFHRArbeit a;
        a.FSchulform = QStringLiteral("WB");
        a.FGliederung = QString::fromLatin1(gliederung);
        // 99 is none of the expected targets, so a branch that leaves the field alone shows up.
        // There are no rows and only one LK, which means the target must be set whatever the
        // coverage check finds.
        a.FZiel = 99;
        a.LK = QStringLiteral("E");
        a.BelegungWBK10();
        EXPECT_EQ(a.FZiel, ziel) << gliederung;
    }
}

// The two halves use separate objects: first the removal step alone, then a whole marking run.
TEST(FHRArbeitWB, OtherRegulations)
{
    // Weaker half-year removal keeps both marks on equal points.
    TFHRArbeit a;
    a.fC1 = {fhrZ("D", "GKS", "GKS", 9, 9), fhrZ("M", "GKS", "GKS", 8, 9)};
    a.fC1[0].Markiert1 = a.fC1[0].Markiert2 = a.fC1[1].Markiert1 = a.fC1[1].Markiert2 = QStringLiteral("+");
    // D has 9/9 and keeps both marks. M has 8/9 and loses the first one, the weaker.
    a.SchlechteresHalbjahrEntfernen(QStringLiteral("D"));
    a.SchlechteresHalbjahrEntfernen(QStringLiteral("M"));
    EXPECT_EQ(marken(a), QStringLiteral("D ++,M -+"));

    // Evening Gymnasium, pair from position 1, German with "LK1"/"GKS": German gets no marks; the
    // single fill-up takes half-year 2 of a 10/10 row first and walks two rows only.
    TFHRArbeit ag;
    ag.FSchulform = QStringLiteral("WB");
    ag.FGliederung = QStringLiteral("AG");
    ag.FAbschnitt_1 = 1;
    ag.FAbschnitt_2 = 2;
    // The IDs 1 to 3 are needed here, because FSchreiben names rows by ID and not by subject.
    ag.fC1 = {fhrZ("E", "LK1", "LK1", 9, 9, 1), fhrZ("D", "LK1", "GKS", 7, 7, 2),
              fhrZ("KU", "GKS", "GKS", 10, 10, 3)};
    ag.LK = QStringLiteral("E");
    ag.FS = QStringLiteral("E");
    ag.WB_FS1 = QStringLiteral("E");
    ag.MarkierenWB();
    // Each pair is a row ID and a half-year, and the order is compared too. E comes first with 1
    // and 2, then KU with 2 before 1; ID 2, German, must not appear.
    const std::vector<std::pair<int, int>> erwartet{{1, 1}, {1, 2}, {3, 2}, {3, 1}};
    EXPECT_EQ(ag.FSchreiben, erwartet);
}
