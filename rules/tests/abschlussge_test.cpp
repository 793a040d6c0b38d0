// How a Gesamtschule prognosis result is written: the mapping of result codes to key, leaving
// kind, promotion mark and qualification code, as data, for grade 9 and 10, first and last
// section, with and without re-examination subjects.

#include <gtest/gtest.h>

#include "rules/abschlussge.h"

using namespace rules;

namespace {

// Marks table cells where AbschlussArt is expected as NULL instead of a bound number; the codes in
// the table are 1 to 3, so -1 cannot clash.
constexpr int kKeinCode = -1;

// One group of result codes that share their expected values. The pair of mark and code is chosen
// by grade level 09 or not, then by whether re-examination subjects are given.
struct Abbildung
{
    const char *codes; // ";"-separated
    const char *schluessel;
    const char *entlassart;
    // grade level 9: mark and code with / without re-examination subjects
    const char *mark09NP;
    int code09NP;
    const char *mark09;
    int code09;
    // other grade levels
    const char *markNP;
    int codeNP;
    const char *mark;
    int code;
};

const Abbildung kTabelle[] = {
    {"OA", "GE/APO-SI05/OA", "A", "NP", kKeinCode, "N", kKeinCode, "NP", 3, "N", 2},
    {"HA;HA9;ESA", "GE/APO-SI05/ESA", "B", "NP", 3, "V", 1, "NP", 3, "A", 1},
    {"HA10;EESA", "GE/APO-SI05/EESA", "D", "NP", kKeinCode, "V", kKeinCode, "NP", 3, "A", 1},
    {"FOR;MSA", "GE/APO-SI05/MSA", "F", "NP", kKeinCode, "V", kKeinCode, "NP", 3, "A", 1},
    {"FORQ-E;MSAQ", "GE/APO-SI05/MSAQ-E", "G", "NP", kKeinCode, "V", kKeinCode, "NP", 3, "V", 1},
};

constexpr int kFA = 41;
constexpr int kFS = 7;

// Walks 10 codes, 2 grade levels, 2 sections and both re-examination settings, 80 combinations,
// and rebuilds the expected statement text and values for each, so the order of the columns is
// checked too.
TEST(AbschlussGE, MappingTableForEveryCodeGradeSectionAndReExamination)
{
    for (const Abbildung &a : kTabelle) {
        for (const QString &code : QString::fromLatin1(a.codes).split(QLatin1Char(';'))) {
            for (const char *jg : {"09", "10"}) {
                for (bool letzter : {false, true}) {
                    for (bool np : {false, true}) {
                        const QString npFaecher = np ? QStringLiteral("Deutsch, Mathematik") : QString();
                        const auto s = AbschlussGEAnweisungen(code, npFaecher, QString::fromLatin1(jg),
                                                              letzter, kFA, kFS);
                        const bool jg09 = qstrcmp(jg, "09") == 0;
                        // Rows share their key but not their finality: in the last section of
                        // grade 09 ESA is final, while HA and HA9 of the same row stay a
                        // prognosis. In grade 10 the section alone decides.
                        const bool prognose =
                            jg09 ? !(letzter && (code == QLatin1String("ESA") || code == QLatin1String("OA")))
                                 : !letzter;
                        SCOPED_TRACE(code.toStdString() + " " + jg + (letzter ? " letzter" : " erster") +
                                     (np ? " NP" : ""));
                        // ASSERT, because s[0] and s[1] are read below; the second statement, with
                        // the leaving kind, is expected just for a final result.
                        ASSERT_EQ(s.size(), prognose ? 1u : 2u);
                        QVariantList erwartet{QString::fromLatin1(a.schluessel),
                                              prognose ? QStringLiteral("+") : QStringLiteral("-")};
                        QString set = QStringLiteral("Abschluss=?, AbschlIstPrognose=?");
                        if (letzter) {
                            // For ESA this gives 3 and "NP" with re-examination subjects in both
                            // grade levels; without them it is 1 with "V" in 09 and 1 with "A" in
                            // 10.
                            const int c = jg09 ? (np ? a.code09NP : a.code09) : (np ? a.codeNP : a.code);
                            const char *m = jg09 ? (np ? a.mark09NP : a.mark09) : (np ? a.markNP : a.mark);
                            if (c == kKeinCode) {
                                set += QStringLiteral(", AbschlussArt=NULL");
                            } else {
                                set += QStringLiteral(", AbschlussArt=?");
                                // A value is appended together with its placeholder, so both lists
                                // keep the same order; a NULL column adds no value.
                                erwartet << c;
                            }
                            set += QStringLiteral(", VersetzungKrz=?");
                            erwartet << QString::fromLatin1(m);
                            if (np) {
                                set += QStringLiteral(", MoeglNPFaecher=?");
                                erwartet << npFaecher;
                            } else {
                                set += QStringLiteral(", MoeglNPFaecher=NULL");
                            }
                        } else {
                            // In the first section the subjects are not written even when
                            // npFaecher is filled.
                            set += QStringLiteral(
                                ", AbschlussArt=NULL, VersetzungKrz=NULL, MoeglNPFaecher=NULL");
                        }
                        // The ID belongs to the WHERE clause and so comes last.
                        erwartet << kFA;
                        EXPECT_EQ(
                            s[0].sql.toStdString(),
                            ("UPDATE SchuelerLernabschnittsdaten SET " + set + " WHERE ID=?").toStdString());
                        EXPECT_EQ(s[0].werte, erwartet);
                        if (!prognose) {
                            EXPECT_EQ(s[1].sql,
                                      QStringLiteral("UPDATE Schueler SET EntlassArt=? WHERE ID=?"));
                            EXPECT_EQ(s[1].werte, QVariantList({QString::fromLatin1(a.entlassart), kFS}));
                        }
                    }
                }
            }
        }
    }
}

// Near misses count as unknown: "esa" differs from a known code by case alone and "MSAQ2" by one
// added character, so the match has to be exact.
TEST(AbschlussGE, UnknownCodesWriteNothing)
{
    for (const char *code : {"n.d.", "MSAQ2", "", "esa"}) {
        for (bool letzter : {false, true}) {
            EXPECT_TRUE(AbschlussGEAnweisungen(QString::fromLatin1(code), QString(), QStringLiteral("10"),
                                               letzter, kFA, kFS)
                            .empty())
                << code;
        }
    }
}

TEST(AbschlussGE, GradeNineLastSectionOAIsFinalWithoutCode)
{
    // The edge named for the rule: written as no prognosis, no qualification code, mark "N", leaving kind
    // "A".
    const auto s =
        AbschlussGEAnweisungen(QStringLiteral("OA"), QString(), QStringLiteral("09"), true, kFA, kFS);
    ASSERT_EQ(s.size(), 2u);
    // Four values, not five: the NULL code takes no placeholder, so the mark follows the prognosis
    // sign directly.
    EXPECT_EQ(s[0].werte, QVariantList({QStringLiteral("GE/APO-SI05/OA"), QStringLiteral("-"),
                                        QStringLiteral("N"), kFA}));
    EXPECT_EQ(s[1].werte.first(), QStringLiteral("A"));
}

} // namespace
