// The message table against the code lists of the regulation, as data.

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "upperschool/farelmessenger.h"

using namespace upperschool;

namespace {

// Each entry reads "code (group, letter, sort)". The order counts, because the test compares entry
// i with row i of the messenger's table; the sort numbers do not give that order, they start again
// at 100 with D_10. The compiler joins the pieces before anything parses them, so a break inside
// an entry is harmless as long as the blanks after the commas stay.
const char *const kListeWB =
    "D_1 (B, E, 100); FS_1 (B, E, 120); FS_2 (B, E, 140); FS_3 (B, E, 160); FS_4 (I, E, 180); GW_1 (B, E, "
    "200); "
    "GW_2 (B, E, 300); RE_1 (I, E, 380); M_1 (B, E, 400); NW_1 (B, E, 500); NW_2 (B, E, 600); VF_1 (B, E, "
    "700); "
    "ANZ_1_KL (B, E, 800); ANZ_1_AG (B, E, 800); ANZ_2_KL (B, E, 900); ANZ_2_AG (B, E, 900); D_10 (B, G, "
    "100); "
    "D_11 (B, G, 110); D_12 (B, G, 120); D_13 (S, G, 130); FS_10 (B, G, 200); FS_11 (B, G, 210); FS_12 (B, "
    "G, "
    "220); FS_13 (B, G, 230); FS_14 (S, G, 240); FS_15 (B, G, 250); FS_16 (B, G, 260); ANZ_AGF1_A (B, G, "
    "300); "
    "ANZ_AGF1_B (B, G, 310); ABI_10 (B, G, 400); SW_RE_10 (B, G, 500); SW_RE_11 (B, G, 510); SW_RE_12 (B, G, "
    "520); M_10 (B, G, 600); M_11 (B, G, 610); M_12 (B, G, 620); M_13 (S, G, 630); NW_10 (B, G, 700); "
    "M_NW_10 (B, "
    "G, 800); PF_10 (B, G, 1300); PF_13 (B, G, 1340); PF_14 (B, G, 1350); PF_LEITFACH (B, G, 1320); LK_10 "
    "(B, G, "
    "1100); LK_11 (B, G, 1100); GKS_10_KL (B, G, 1110); GKS_11_KL (B, E, 1120); GKS_10_AG (B, G, 1130); "
    "GKS_11_AG "
    "(B, E, 1140); VF_10 (B, G, 1200); ANZ_KL_1 (B, G, 1250); ANZ_KL_2 (I, G, 1260); ANZ_AG_1 (B, G, 1270); "
    "ANZ_AG_2 (I, G, 1260); AGF1_SUMME (B, G, 1300); AGF2_SUMME (B, G, 1310); AGF3_SUMME (B, G, 1320); "
    "LK1_10 (B, "
    "G, 1400); LK1_11 (B, G, 1410); ABIF_10 (B, G, 1420); ABIF_11 (B, G, 1420); ABIF_12 (B, G, 1430); "
    "ABIF_13 (B, "
    "G, 1440); ABIF_14 (S, G, 1450)";

// Not alphabetical throughout (ANZ_2 follows ANZ_12, FS_7 stands before FS_10), so a new entry
// must go where the messenger's table has its row. A code that also stands in the other list may
// differ in its numbers: ABI_10 has 400 there and 12200 here.
const char *const kListeGYGE =
    "ABI_10 (B, G, 12200); ABI_11 (B, G, 12400); ABI_12 (S, G, 1420); ABI_13 (S, G, 1430); ABI_15 (B, G, "
    "12800); "
    "ABI_16 (S, G, 12900); ANZ_1 (B, E, 8000); ANZ_10 (B, G, 2000); ANZ_11 (I, G, 1300); ANZ_12 (B, G, "
    "1400); "
    "ANZ_2 (I, E, 8010); BIL_1 (S, E, 250); BIL_10 (B, G, 230); BIL_11 (I, G, 240); BIL_12 (S, G, 250); "
    "BIL_13 (B, "
    "G, 12300); BIL_14 (B, G, 8000); BIL_15 (B, G, 8000); BIL_2 (B, E, 260); BIL_3 (B, E, 940); BIL_4 (I, E, "
    "950); "
    "BIL_5 (I, E, 950); D_1 (B, E, 100); D_10 (B, G, 100); D_11 (S, G, 110); E1BEL_10 (B, G, 1000); FS_1 (B, "
    "E, "
    "200); FS_2 (B, E, 210); FS_3 (I, E, 220); FS_4 (B, E, 230); FS_5 (B, E, 232); FS_6 (B, E, 234); FS_7 "
    "(S, E, "
    "240); FS_10 (B, G, 200); FS_11 (S, G, 210); FS_12 (S, G, 220); FS_13 (B, G, 1100); FS_14 (B, G, 1110); "
    "FS_15 "
    "(S, G, 1110); FS_16 (S, G, 1120); FS_17 (S, G, 1130); FS_18 (B, G, 1140); FS_19 (I, G, 1150); FS_NW_1 "
    "(I, E, "
    "910); FS_NW_2 (I, E, 920); FS_NW_3 (B, E, 930); GE_1 (I, E, 404); GE_10 (B, G, 430); GKS_10 (B, G, "
    "1110); "
    "GW_1 (B, E, 400); GW_10 (B, G, 400); GW_11 (S, G, 410); GW_12 (S, G, 420); KU_MU_1 (B, E, 300); "
    "KU_MU_10 (B, "
    "G, 300); L_1 (I, E, 500); L_10 (I, G, 300); L_11 (I, G, 310); LI_IV_10 (B, G, 310); LI_IV_11 (B, G, "
    "310); "
    "LK_10 (B, G, 1100); LK_11 (B, G, 1100); LK1_10 (B, G, 12500); LK1_11 (B, G, 12600); LK1_13 (B, G, "
    "12100); M_1 "
    "(B, E, 600); M_10 (B, G, 600); M_11 (S, G, 610); MEHRFACH (B, E, 9500); NICHTSCHR (B, E, 9000); NW_1 "
    "(B, E, "
    "700); NW_10 (B, G, 700); NW_11 (S, G, 710); NW_FS_10 (B, G, 900); NW_FS_12 (I, G, 920); NW_FS_13 (I, G, "
    "920); "
    "PF_1 (B, E, 8200); IGF_1 (B, E, 8300); IGF_10 (B, G, 8300); PF_10 (B, G, 1300); PF_11 (B, G, 1310); "
    "PF_12 (B, "
    "G, 1330); PF_13 (B, G, 1340); PF_14 (B, G, 1350); PF_15 (B, G, 1360); PF_16 (I, G, 1370); PF_17 (I, G, "
    "1370); "
    "PF_LEITFACH (B, G, 1320); RE_1 (B, E, 500); RE_10 (B, G, 500); SP_1 (B, E, 800); SP_10 (B, G, 800); "
    "STD_10 "
    "(B, G, 1510); STD_11 (B, G, 1510); SW_1 (I, E, 408); SW_10 (B, G, 440); VF_10 (B, G, 1200); VF_11 (B, "
    "G, "
    "1210); WST_10 (B, G, 1500); WST_20 (B, G, 1600); WST_21 (B, G, 1700); ZK_10 (B, G, 100)";

// The second letter in the brackets has no field here, so the comparison does not cover it.
struct Zeile
{
    QString code, gruppe;
    int sort;
};

// Reads one of the lists above into rows in text order. "D_1 (B, E, 100)" becomes code "D_1",
// group "B" and sort 100. Text that does not fit the pattern is passed over without an error,
// which is why the caller checks the number of rows.
std::vector<Zeile> liste(const char *text)
{
    std::vector<Zeile> out;
    // Static, so the pattern is compiled once for both lists. Group 3 is the letter that is
    // matched but dropped, hence the jump from captured(2) to captured(4) below.
    static const QRegularExpression re(QStringLiteral("(\\w+) \\((\\w), (\\w), (\\d+)\\)"));
    auto it = re.globalMatch(QString::fromLatin1(text));
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back(Zeile{m.captured(1), m.captured(2), m.captured(4).toInt()});
    }
    return out;
}

} // namespace

TEST(FarelMessenger, ZeilenWieDieListen)
{
    // The third value is the expected number of entries, kept apart from the text so that a
    // damaged list cannot agree with itself.
    for (const auto &[schulform, text, anzahl] :
         {std::tuple{"WB", kListeWB, 64}, std::tuple{"GY", kListeGYGE, 102}}) {
        TFarelMessenger m;
        m.setSchulform(QString::fromLatin1(schulform));
        const std::vector<Zeile> soll = liste(text);
        // Checks the parsed list before the messenger: a mistyped bracket or comma would lose a
        // row here and otherwise look like a surplus row in the table.
        ASSERT_EQ(int(soll.size()), anzahl);
        // Fatal on purpose, since the loop uses the index of one container on the other.
        ASSERT_EQ(m.Messages().size(), soll.size()) << schulform;
        for (size_t i = 0; i < soll.size(); ++i) {
            const TFarelMessageRec &r = m.Messages()[i];
            EXPECT_EQ(r.ID, soll[i].code) << schulform << ' ' << i;
            EXPECT_EQ(r.Gruppe, soll[i].gruppe) << qPrintable(r.ID);
            EXPECT_EQ(r.Sort, soll[i].sort) << qPrintable(r.ID);
            // Every text names half-years as EF.1 ... Q2.2 (no "13/2", no "Jahrgangsstufe").
            EXPECT_FALSE(r.Text.trimmed().isEmpty()) << qPrintable(r.ID);
            EXPECT_FALSE(r.Text.contains(QLatin1String("13/"))) << qPrintable(r.ID);
        }
    }
}

// One object is switched from school form to school form, so the test also shows that setSchulform
// replaces the table instead of adding to it.
TEST(FarelMessenger, Nachschlagen)
{
    TFarelMessenger m;
    QString text, gruppe;
    int sort = 0;
    EXPECT_FALSE(m.GetMessageText(QStringLiteral("D_1"), text, gruppe, sort)); // empty until set
    m.setSchulform(QStringLiteral("WB"));
    ASSERT_TRUE(m.GetMessageText(QStringLiteral("D_1"), text, gruppe, sort));
    EXPECT_EQ(text, QStringLiteral("Deutsch muss in EF.1 und EF.2 schriftlich belegt werden."));
    // PF_11 stands only in the longer list, so a lookup under "WB" has to fail.
    EXPECT_FALSE(m.GetMessageText(QStringLiteral("PF_11"), text, gruppe, sort));
    // These forms, and the empty one, share one table. The size must be 102 after every switch,
    // not 64 + 102, and D_1 must change to the other wording.
    for (const char *sf : {"GY", "GE", "BK", ""}) {
        m.setSchulform(QString::fromLatin1(sf));
        EXPECT_EQ(m.Messages().size(), 102u) << sf;
        ASSERT_TRUE(m.GetMessageText(QStringLiteral("D_1"), text, gruppe, sort));
        EXPECT_EQ(text, QStringLiteral("Deutsch muss in EF.1 schriftlich belegt werden"));
    }
    // The lookups from here on run against the table of the last form in the loop, the empty one.
    ASSERT_TRUE(m.GetMessageText(QStringLiteral("WST_20"), text, gruppe, sort));
    EXPECT_EQ(gruppe, QStringLiteral("B"));
    // The lookup respects case: M_10 exists, m_10 does not. FS_20 and L_12 lie one past the last
    // numbers FS_19 and L_11.
    EXPECT_FALSE(m.GetMessageText(QStringLiteral("m_10"), text, gruppe, sort));
    EXPECT_FALSE(m.GetMessageText(QStringLiteral("FS_20"), text, gruppe, sort));
    EXPECT_FALSE(m.GetMessageText(QStringLiteral("L_12"), text, gruppe, sort));
    ASSERT_TRUE(m.GetMessageText(QStringLiteral("PF_LEITFACH"), text, gruppe, sort));
    EXPECT_EQ(text, QStringLiteral("Der Projetkurs \"%s\" hat kein 1. Leitfach")); // the typing slip stays
    // Two codes may share a sort number, so it cannot serve as a key. Both variables start at 0,
    // which differs from the expected 1100.
    int s1 = 0, s2 = 0;
    m.GetMessageText(QStringLiteral("LK_10"), text, gruppe, s1);
    m.GetMessageText(QStringLiteral("LK_11"), text, gruppe, s2);
    EXPECT_EQ(s1, 1100);
    EXPECT_EQ(s2, 1100);
}

TEST(FarelMessenger, ProgrammweiteInstanz)
{
    // The pointer is program-wide, so this line also requires that no test run earlier in the same
    // process has left an instance behind.
    EXPECT_EQ(FarelMessenger, nullptr);
    TFarelMessenger *a = createFarelMessenger();
    // A second create must hand out the existing object, because callers may already hold its
    // address.
    EXPECT_EQ(createFarelMessenger(), a);
    destroyFarelMessenger();
    EXPECT_EQ(FarelMessenger, nullptr);
}
