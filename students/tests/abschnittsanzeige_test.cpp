/*
 * Checks two functions that build display text from plain values, with no database or fixture: the
 * legend of competence levels and the totals line for missed hours. Each test runs a table of
 * named cases and compares the whole string, so punctuation and spacing count too.
 */
#include <gtest/gtest.h>

#include "students/abschnittsanzeige.h"

using abschnittsanzeige::KompetenzStufenText;

TEST(KompetenzStufen, LegendFromTheLevelTexts)
{
    // The # marks must vanish at the edges and inside a word: "über#wiegend" becomes
    // "überwiegend".
    const QStringList voll{QStringLiteral("#sicher#"), QStringLiteral("über#wiegend"),
                           QStringLiteral("teilweise"), QStringLiteral("kaum"), QStringLiteral("nicht")};
    struct Fall
    {
        const char *name;
        QStringList texte;
        bool stufe5;
        QString erwartet;
    };
    // The flag, not the list length, sets the number of levels: one text "a" without level five
    // still gives four entries, three blank. A first text that is empty once its marks are gone
    // suppresses the legend, even if "b" follows.
    const Fall faelle[] = {
        {"four levels, marks removed", voll, false,
         QStringLiteral("1: sicher, 2: überwiegend, 3: teilweise, 4: kaum")},
        {"five levels", voll, true,
         QStringLiteral("1: sicher, 2: überwiegend, 3: teilweise, 4: kaum, 5: nicht")},
        {"first text only marks: no legend", {QStringLiteral("##"), QStringLiteral("b")}, false, QString()},
        {"no levels at all", {}, true, QString()},
        {"missing later texts stay empty",
         {QStringLiteral("a")},
         false,
         QStringLiteral("1: a, 2: , 3: , 4: ")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(KompetenzStufenText(f.texte, f.stufe5), f.erwartet);
    }
}

TEST(FehlstundenSummen, SumsOfAllAndOfUnexcusedHours)
{
    using abschnittsanzeige::FehlstundenSummenText;
    struct Fall
    {
        const char *name;
        QList<abschnittsanzeige::TFehlEintrag> eintraege;
        QString erwartet;
    };
    // The bool marks hours as excused. For 3 excused, 2 and 0.5 unexcused, the total is 5,5 and
    // the unexcused part 2,5, with a decimal comma; whole sums show no decimals.
    const Fall faelle[] = {
        {"none", {}, QStringLiteral("Summe: 0 Stunden, davon unentschuldigt: 0")},
        {"mixed",
         {{3, true}, {2, false}, {0.5, false}},
         QStringLiteral("Summe: 5,5 Stunden, davon unentschuldigt: 2,5")},
        {"all excused", {{4, true}}, QStringLiteral("Summe: 4 Stunden, davon unentschuldigt: 0")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(FehlstundenSummenText(f.eintraege), f.erwartet);
    }
}
