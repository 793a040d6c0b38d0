// Promotion from EF into Q1 and the MSA of the eight-year Gymnasium: both decision tables
// written as data and checked for every combination of counters, the sort that decides which
// course fills which slot, the ten counted subjects and the edges of the rule.

#include <algorithm>

#include <gtest/gtest.h>

#include "rules/efq1.h"

using namespace rules;

namespace {

// ---- decision tables as data -------------------------------------------------------------

constexpr int kBeliebig = 99; // upper bound "no limit" of a range

// One row: group-1 fives, group-2 sixes and a range of group-2 fives; results when K1 > 0,
// when only K2 > 0, and without any compensation.
struct MSAZeile
{
    int g1_5, g2_6, g2_5Von, g2_5Bis;
    int mitK1, nurK2, ohne;
};

const MSAZeile kMSATabelle[] = {
    {0, 0, -kBeliebig, 1, 4, 4, 4}, {0, 1, 0, 0, 4, 4, 4},          {0, 0, 2, 2, 4, 4, 2},
    {0, 1, 1, 1, 4, 4, 2},          {0, 0, 3, 3, 2, 2, 0},          {0, 1, 2, 2, 2, 2, 0},
    {1, 0, -kBeliebig, 1, 4, 1, 1}, {1, 1, 0, 0, 4, 1, 1},          {1, 0, 2, 2, 3, 1, 0},
    {1, 1, 1, 1, 3, 1, 0},          {2, 0, -kBeliebig, 1, 1, 0, 0}, {2, 1, 0, 0, 1, 0, 0},
};

int msaErwartet(const EFQ1Zaehler &z)
{
    if (z.G1_6 > 0 || z.G1_5 > 2 || z.G2_6 > 1 || z.G2_5 > 3) {
        return 0;
    }
    for (const MSAZeile &r : kMSATabelle) {
        if (z.G1_5 == r.g1_5 && z.G2_6 == r.g2_6 && z.G2_5 >= r.g2_5Von && z.G2_5 <= r.g2_5Bis) {
            return z.K1 > 0 ? r.mitK1 : (z.K2 > 0 ? r.nurK2 : r.ohne);
        }
    }
    return 0;
}

// Promotion: group-1 fives and a range of group-2 fives; results with and without K1.
struct VersetzungZeile
{
    int g1_5, g2_5Von, g2_5Bis;
    int mitK1, ohneK1;
};

const VersetzungZeile kVersetzungTabelle[] = {
    {0, -kBeliebig, 1, 4, 4}, {0, 2, 2, 2, 2}, {1, 0, 0, 4, 1},         {1, 1, 1, 3, 1},
    {1, 2, 2, 0, 0},          {2, 0, 0, 1, 0}, {2, 1, kBeliebig, 0, 0},
};

int versetzungErwartet(const EFQ1Zaehler &z)
{
    if (z.G1_6 > 0 || z.G2_6 > 0 || z.G1_5 > 2 || z.G2_5 > 2) {
        return 0;
    }
    for (const VersetzungZeile &r : kVersetzungTabelle) {
        if (z.G1_5 == r.g1_5 && z.G2_5 >= r.g2_5Von && z.G2_5 <= r.g2_5Bis) {
            return z.K1 > 0 ? r.mitK1 : r.ohneK1;
        }
    }
    ADD_FAILURE() << "no row for " << z.G1_5 << "/" << z.G2_5;
    return -1;
}

TEST(EFQ1Entscheidung, MSATableForEveryCombination)
{
    int geprueft = 0;
    for (int g1_6 = 0; g1_6 <= 2; ++g1_6)
        for (int g1_5 = 0; g1_5 <= 4; ++g1_5)
            for (int g2_6 = 0; g2_6 <= 3; ++g2_6)
                for (int g2_5 = -1; g2_5 <= 5; ++g2_5)
                    for (int k1 = 0; k1 <= 2; ++k1)
                        for (int k2 = 0; k2 <= 2; ++k2) {
                            const EFQ1Zaehler z{g1_6, g2_6, g1_5, g2_5, k1, k2};
                            ASSERT_EQ(TG8_EF_Q1_Algorithmus::MSAEntscheidung(z), msaErwartet(z))
                                << g1_6 << " " << g1_5 << " " << g2_6 << " " << g2_5 << " " << k1 << " "
                                << k2;
                            ++geprueft;
                        }
    EXPECT_EQ(geprueft, 3 * 5 * 4 * 7 * 3 * 3);
}

TEST(EFQ1Entscheidung, PromotionTableForEveryCombinationThroughItsText)
{
    for (int g1_6 = 0; g1_6 <= 2; ++g1_6)
        for (int g2_6 = 0; g2_6 <= 2; ++g2_6)
            for (int g1_5 = 0; g1_5 <= 4; ++g1_5)
                for (int g2_5 = 0; g2_5 <= 4; ++g2_5)
                    for (int k1 = 0; k1 <= 2; ++k1)
                        for (int k2 = 0; k2 <= 2; ++k2) {
                            const EFQ1Zaehler z{g1_6, g2_6, g1_5, g2_5, k1, k2};
                            const QString text = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                                     .arg(g1_6)
                                                     .arg(g2_6)
                                                     .arg(g1_5)
                                                     .arg(g2_5)
                                                     .arg(k1)
                                                     .arg(k2);
                            ASSERT_EQ(TG8_EF_Q1_Algorithmus::VersetzungBerechnen(text), versetzungErwartet(z))
                                << text.toStdString();
                        }
}

// ---- subject tables built in code --------------------------------------------------------

struct Fach
{
    const char *krz, *fach, *gruppe, *gruppe2, *note, *gemahnt;
};

TFachTabelle tabelle(std::initializer_list<Fach> faecher, const char *kursart = "GKS")
{
    TFachTabelle t;
    for (const Fach &f : faecher) {
        TFachZeile z;
        z.FachKrz = QString::fromUtf8(f.krz);
        z.Fach = QString::fromUtf8(f.fach);
        z.Fachname = QStringLiteral("Name ") + z.FachKrz;
        z.FachgruppeIntern = QString::fromUtf8(f.gruppe);
        z.FachgruppeIntern2 = QString::fromUtf8(f.gruppe2);
        z.Kursart = QString::fromUtf8(kursart);
        z.NoteKrz = QString::fromUtf8(f.note);
        z.Gemahnt = QString::fromUtf8(f.gemahnt);
        z.ID = t.Anzahl() + 1;
        t.Anhaengen(z);
    }
    return t;
}

// A complete EF student; the tests change single grades.
std::vector<Fach> grundschueler()
{
    return {
        {"D", "D", "DE", "", "3", "-"},      {"M", "M", "MA", "", "3", "-"},
        {"E", "E", "FSI", "", "3", "-"},     {"F", "F", "FSI", "", "4", "-"},
        {"KU", "KU", "MS", "", "3", "-"},    {"GE", "GE", "GS", "GP", "3", "-"},
        {"KR", "KR", "RE", "", "3", "-"},    {"BI", "BI", "BCP", "NW", "3", "-"},
        {"CH", "CH", "BCP", "NW", "4", "-"}, {"SP", "SP", "SP", "", "2", "-"},
    };
}

TFachTabelle tabelle(const std::vector<Fach> &faecher)
{
    TFachTabelle t;
    for (const Fach &f : faecher) {
        TFachZeile z = tabelle({f}).Zeilen.front();
        z.ID = t.Anzahl() + 1;
        t.Anhaengen(z);
    }
    return t;
}

void setze(std::vector<Fach> &faecher, const char *krz, const char *note, const char *gemahnt)
{
    for (Fach &f : faecher) {
        if (qstrcmp(f.krz, krz) == 0) {
            f.note = note;
            f.gemahnt = gemahnt;
            return;
        }
    }
    ADD_FAILURE() << "no subject " << krz;
}

struct Lauf
{
    TFachTabelle c0, c1, c2;
    TG8_EF_Q1_Algorithmus alg{c0, c1, c2};
    explicit Lauf(TFachTabelle t) : c0(std::move(t)) { alg.Ausfuehren(); }
};

TEST(EFQ1Sortierung, QuicksortLeavesEqualGradesInItsOwnOrder)
{
    struct Fall
    {
        const char *noten; // one grade character per entry, entries named a, b, c ... in input order
        const char *reihenfolge;
    };
    const Fall faelle[] = {
        {"33", "ba"},     {"333", "cba"}, {"212", "bca"}, {"2163", "badc"},
        {"4444", "cdab"}, {"1", "a"},     {"", ""},
    };
    for (const Fall &f : faelle) {
        std::vector<TFachInfo> l;
        for (int i = 0; f.noten[i]; ++i) {
            l.push_back(TFachInfo{QString(QChar('a' + i)), QChar(f.noten[i]), QLatin1Char('-')});
        }
        FachInfoSortieren(l);
        QString ist;
        for (const TFachInfo &e : l) {
            ist += e.FFachKrz;
        }
        EXPECT_EQ(ist.toStdString(), f.reihenfolge) << f.noten;
    }
}

TEST(EFQ1Slots, SlotsHoldGradeCharacterAndWarnedMark)
{
    Lauf l(tabelle({{"D", "D", "DE", "", "5", "+"},
                    {"M", "M", "MA", "", "AT", "-"},
                    {"SP", "SP", "SP", "", "", "-"},
                    {"E", "E", "FSI", "", "2-", "-"},
                    {"KR", "KR", "RE", "", "at", "-"}}));
    EXPECT_EQ(l.alg.sD, "5M");
    EXPECT_EQ(l.alg.sM, "A-");
    EXPECT_EQ(l.alg.sSP, "X-");
    EXPECT_EQ(l.alg.sFS1, "2-");
    EXPECT_EQ(l.alg.sFS2, "XX");
    EXPECT_EQ(l.alg.sFS2F, "");
    // Only "AT" itself is the attest; "at" is no grade.
    EXPECT_EQ(l.alg.sREL, "X-");
}

TEST(EFQ1Slots, OnlyMainCoursesFillSlots)
{
    TFachTabelle t = tabelle({{"D", "D", "DE", "", "2", "-"}});
    TFachTabelle zk = tabelle({{"DZ", "D", "DE", "", "1", "-"}}, "ZK");
    zk.Zeilen.front().ID = 2;
    t.Zeilen.insert(t.Zeilen.begin(), zk.Zeilen.front());
    Lauf l(t);
    EXPECT_EQ(l.alg.sDF, "D");
    EXPECT_EQ(l.alg.sD, "2-");
}

TEST(EFQ1Werten, TenCountedSubjectsOfACompleteStudent)
{
    Lauf l(tabelle(grundschueler()));
    // E 3 before F 4; BI and CH: BI 3 first; place 9 is the science CH (4) since F is not better.
    EXPECT_EQ(l.alg.sGewerteteFaecher, "D - M - E - KU - GE - BI - KR - SP - CH - F");
    EXPECT_EQ(l.alg.FG1_A, 3);
    EXPECT_EQ(l.alg.FG2_A, 5); // KU, GE, BI, KR, SP; CH 4 on place 9 is no compensation
    EXPECT_EQ(l.alg.FVersetzungErgebnis, 4);
    EXPECT_EQ(l.alg.FFORErgebnis, 4);
    EXPECT_EQ(l.alg.FGewerteteFaecher, QStringList({"Name D", "Name M", "Name E", "Name KU", "Name GE",
                                                    "Name BI", "Name KR", "Name SP", "Name CH", "Name F"}));
}

TEST(EFQ1Werten, GermanFiveNeedsAGoodGradeInGroupOne)
{
    struct Fall
    {
        const char *mathe, *englisch;
        int versetzung;
    };
    const Fall faelle[] = {
        {"2", "4", 4}, // mathematics 2 compensates
        {"4", "4", 1}, // no grade 3 or better in group 1: re-examination in group 1
        {"4", "3", 4}, // the continued language compensates as well
    };
    for (const Fall &f : faelle) {
        auto faecher = grundschueler();
        setze(faecher, "D", "5", "+");
        setze(faecher, "M", f.mathe, "-");
        setze(faecher, "E", f.englisch, "-");
        Lauf l(tabelle(faecher));
        EXPECT_EQ(l.alg.FVersetzungErgebnis, f.versetzung) << f.mathe << f.englisch;
    }
}

TEST(EFQ1Werten, NotWarnedSixesInGroupTwo)
{
    struct Fall
    {
        std::vector<const char *> sechsen;
        int versetzung;
    };
    const Fall faelle[] = {
        {{}, 4},
        {{"KU"}, 4},       // a single not-warned deficit is disregarded
        {{"KU", "GE"}, 0}, // one is disregarded, the other prevents promotion
    };
    for (const Fall &f : faelle) {
        auto faecher = grundschueler();
        for (const char *krz : f.sechsen) {
            setze(faecher, krz, "6", "-");
        }
        Lauf l(tabelle(faecher));
        EXPECT_EQ(l.alg.FVersetzungErgebnis, f.versetzung) << f.sechsen.size();
        EXPECT_EQ(l.alg.FG2_6N, static_cast<int>(f.sechsen.size()));
    }
}

TEST(EFQ1Werten, DeficitsSummedWithOneDisregarded)
{
    struct Fall
    {
        int g1_6m, g1_5m, g2_6m, g2_5m, g1_6n, g1_5n, g2_6n, g2_5n;
        const char *text;
    };
    const Fall faelle[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, "0|0|0|0|7|8"},
        {1, 1, 1, 1, 0, 0, 0, 1, "1|1|1|1|7|8"}, // one not-warned deficit is left out
        {0, 0, 0, 0, 1, 0, 1, 0, "0|1|0|0|7|8"}, // a group-1 six first
        {0, 0, 0, 0, 0, 1, 1, 1, "0|0|1|1|7|8"}, // then a group-2 six
        {0, 2, 0, 0, 0, 1, 0, 1, "0|0|2|1|7|8"}, // group 1 holds three fives
        {0, 0, 0, 2, 0, 1, 0, 1, "0|0|1|2|7|8"}, // group 2 holds three fives
        {0, 0, 0, 0, 0, 1, 0, 1, "0|0|0|1|7|8"}, // else a group-1 five
        {0, 0, 0, 0, 0, 0, 0, 2, "0|0|0|1|7|8"}, // else a group-2 five
    };
    for (const Fall &f : faelle) {
        TFachTabelle leer;
        TG8_EF_Q1_Algorithmus a(leer, leer, leer);
        a.FG1_6M = f.g1_6m;
        a.FG1_5M = f.g1_5m;
        a.FG2_6M = f.g2_6m;
        a.FG2_5M = f.g2_5m;
        a.FG1_6N = f.g1_6n;
        a.FG1_5N = f.g1_5n;
        a.FG2_6N = f.g2_6n;
        a.FG2_5N = f.g2_5n;
        a.FG1_A = 7;
        a.FG2_A = 8;
        EXPECT_EQ(a.DefiziteZusammenfassen().toStdString(), f.text);
    }
}

TEST(EFQ1Werten, WithoutSportPlaceEightTakesBestNotWarnedCandidateUncounted)
{
    Lauf l(tabelle({{"D", "D", "DE", "", "3", "-"},
                    {"M", "M", "MA", "", "3", "-"},
                    {"E", "E", "FSI", "", "2", "-"},
                    {"F", "F", "FSI", "", "6", "-"},
                    {"L", "L", "FSI", "", "1", "+"},
                    {"KU", "KU", "MS", "", "3", "-"},
                    {"SW", "SW", "GS", "GP", "1", "+"},
                    {"GE", "GE", "GS", "GP", "1", "-"},
                    {"KR", "KR", "RE", "", "2", "-"},
                    {"BI", "BI", "BCP", "NW", "3", "-"}}));
    // Languages sorted: L 1, E 2, F 6; GE and SW (equal grades) swap. Place 9 is E (language
    // better than the missing second science); F (not-warned 6) takes place 8 before SW (warned 1).
    EXPECT_EQ(l.alg.sFS1F, "L");
    EXPECT_EQ(l.alg.sGW1F, "GE");
    EXPECT_EQ(l.alg.sGewerteteFaecher, "D - M - L - KU - GE - BI - KR - F - E - SW");
    EXPECT_EQ(l.alg.FG1_6N + l.alg.FG2_6N, 0); // F's 6 is not counted
    EXPECT_EQ(l.alg.FVersetzungErgebnis, 4);
}

TEST(EFQ1Werten, NewLanguageBetterThanSecondContinuedOneIsPlaceNine)
{
    auto faecher = grundschueler();
    faecher.push_back({"S", "S", "NS", "", "1", "-"});
    Lauf l(tabelle(faecher));
    EXPECT_EQ(l.alg.sFS2F, "S");
    EXPECT_EQ(l.alg.sFS3F, "F");
    EXPECT_EQ(l.alg.sGewerteteFaecher, "D - M - E - KU - GE - BI - KR - SP - S - F");
}

TEST(EFQ1Werten, PhilosophyTakesReligionsPlace)
{
    struct Fall
    {
        std::vector<Fach> gw;
        const char *vorlage;
    };
    const Fall faelle[] = {
        {{{"GE", "GE", "GS", "GP", "2", "-"}, {"PL", "PL", "PL", "GP", "3", "-"}},
         "D - M - E - KU - GE - BI - PL - SP - CH - F"},
        {{{"PL", "PL", "PL", "GP", "2", "-"}, {"GE", "GE", "GS", "GP", "3", "-"}},
         "D - M - E - KU - GE - BI - PL - SP - CH - F"},
        {{{"GE", "GE", "GS", "GP", "2", "-"}, {"SW", "SW", "GS", "GP", "3", "-"}},
         "D - M - E - KU - GE - BI - #7# - SP - CH - SW"}, // SW 3 is the best further candidate
    };
    for (const Fall &f : faelle) {
        std::vector<Fach> faecher;
        for (const Fach &x : grundschueler()) {
            if (qstrcmp(x.krz, "KR") != 0 && qstrcmp(x.krz, "GE") != 0) {
                faecher.push_back(x);
            }
        }
        faecher.insert(faecher.end(), f.gw.begin(), f.gw.end());
        Lauf l(tabelle(faecher));
        EXPECT_EQ(l.alg.sGewerteteFaecher.toStdString(), f.vorlage);
    }
}

TEST(EFQ1Werten, MSAOfTheCompulsoryElectiveSubject)
{
    struct Fall
    {
        const char *bi, *ch, *f;
        int msa;
    };
    const Fall faelle[] = {
        // BI is the compulsory elective subject: its 5 counts in group 1 for the MSA.
        {"5", "5", "5", 1},
        {"2", "4", "4", 4},
    };
    for (const Fall &f : faelle) {
        auto faecher = grundschueler();
        setze(faecher, "BI", f.bi, "+");
        setze(faecher, "CH", f.ch, "+");
        setze(faecher, "F", f.f, "+");
        setze(faecher, "D", "4", "-");
        setze(faecher, "M", "4", "-");
        setze(faecher, "E", "4", "-");
        Lauf l(tabelle(faecher));
        EXPECT_EQ(l.alg.FFORErgebnis, f.msa) << f.bi << f.ch << f.f;
    }
}

TEST(EFQ1Werten, WarnedFiveAndNotWarnedSixOfTheLanguagesSwap)
{
    auto faecher = grundschueler();
    setze(faecher, "E", "5", "+");
    setze(faecher, "F", "6", "-");
    faecher.pop_back();               // SP
    faecher.erase(faecher.end() - 1); // CH: the second language is place 9
    faecher.push_back({"SP", "SP", "SP", "", "2", "-"});
    Lauf l(tabelle(faecher));
    // The not-warned 6 becomes the counted first language and is disregarded for the promotion.
    EXPECT_EQ(l.alg.sFS1F, "F");
    EXPECT_EQ(l.alg.sFS1, "6-");
    EXPECT_EQ(l.alg.sFS2, "5M");
    EXPECT_EQ(l.alg.FG1_6N, 1);
    EXPECT_EQ(l.alg.FG1_5M, 0);
    EXPECT_EQ(l.alg.FVersetzungErgebnis, 4);
    EXPECT_EQ(l.alg.FG2_5M, 1);
    // For the MSA the 6 of group 1 is traded for the counted 5 of the second language.
    EXPECT_EQ(l.alg.FFORErgebnis, 4);
}

} // namespace
