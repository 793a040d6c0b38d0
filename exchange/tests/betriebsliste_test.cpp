/*
 * Checks how a list of firms finds the address id for an imported firm: names and phone numbers
 * are reduced to a bare form, pairs of names are scored, and the best entry with the same postcode
 * wins. The first test takes the static helpers alone; the second fills one list and queries it
 * step by step. Settings carry over between its queries, so their order matters.
 */
#include <gtest/gtest.h>

#include "exchange/betriebsliste.h"

namespace {

TEST(BetriebsListe, NamesNormaliseAsTheImportComparesThem)
{
    // Legal forms go even inside a word: "Verlag" loses its "ag" and becomes "verl".
    const QList<std::pair<QString, QString>> faelle = {
        {"Muster GmbH & Co. KG", "muster"},
        {"Muster", "muster"},
        {"Bäckerei Müller und Söhne", "baeckereimuellersoehne"},
        {"Verlag Schmidt", "verlschmidt"},
        {"Straße u. Söhne", "strassesoehne"},
        {"  ", ""}};
    for (const auto &[name, erwartet] : faelle)
        EXPECT_EQ(TBetriebsListe::NameNormalisieren(name), erwartet) << name.toStdString();
    EXPECT_EQ(TBetriebsListe::TelefonReduzieren(QStringLiteral("(0251) 12-34,5 a")), QStringLiteral("02511234,5"));
    EXPECT_EQ(TBetriebsListe::Score(QStringLiteral("muster"), QStringLiteral("MUSTER")), 100);
    // 6 is the length of the shared start "muster"; equal names get 100 whatever their case.
    EXPECT_EQ(TBetriebsListe::Score(QStringLiteral("musterbau"), QStringLiteral("muster")), 6);
    EXPECT_EQ(TBetriebsListe::Score(QString(), QString()), 0);
    EXPECT_EQ(TBetriebsListe::Score(QStringLiteral("x"), QString()), 0);
}

TEST(BetriebsListe, BestMatchByPostcodeBranchScoreAndOrder)
{
    TBetriebsListe l;
    l.Add(1, QStringLiteral("Muster"), QStringLiteral("123"), QString(), QStringLiteral("48143"));
    l.Add(2, QStringLiteral("Musterbau GmbH"), QStringLiteral("0251-4711"), QStringLiteral("Bau"),
          QStringLiteral("48143"));
    l.Add(3, QStringLiteral("Muster"), QString(), QString(), QString());
    l.Add(4, QStringLiteral("Muster GmbH"), QString(), QStringLiteral("Bau"), QStringLiteral("48143"));
    ASSERT_EQ(l.Adressen().at(0).TelNr, QString()); // three digits are no number

    // 100 on the name beats 6, whichever came first; equal sums: the first added.
    EXPECT_EQ(l.AdressID_Ermitteln(QStringLiteral("Muster GmbH & Co. KG"), QString(), QString(),
                                   QStringLiteral("48143")),
              1);
    EXPECT_EQ(l.AdressID_Ermitteln(QStringLiteral("Musterbau"), QString(), QString(), QStringLiteral("48143")), 2);
    // The three-digit number stored never counts.
    EXPECT_EQ(l.AdressID_Ermitteln(QStringLiteral("Zzz"), QStringLiteral("123"), QString(), QStringLiteral("48143")),
              -1);
    // Both numbers reduce to 02514711, which finds entry 2 although the names share nothing.
    EXPECT_EQ(l.AdressID_Ermitteln(QStringLiteral("Zzz"), QStringLiteral("0251 4711"), QString(),
                                   QStringLiteral("48143")),
              2);
    // Empty postcode never matches.
    EXPECT_EQ(l.AdressID_Ermitteln(QStringLiteral("Muster"), QString(), QString(), QString()), -1);
    // Branch rule.
    l.MitBranche = true;
    // Entries 1 and 4 have the same reduced name; with the branch asked for, 4 wins although 1 was
    // added first.
    EXPECT_EQ(l.AdressID_Ermitteln(QStringLiteral("Muster"), QString(), QStringLiteral("Bau"), QStringLiteral("48143")),
              4);
    // Thresholds: a name score below the least does not count.
    l.MitBranche = false;
    l.AnzahlZeichenName = 7;
    // "musterbauten" shares 9 characters with entry 2 and 6 with entries 1 and 4: a least of 7
    // leaves entry 2, a least of 10 leaves none.
    EXPECT_EQ(l.AdressID_Ermitteln(QStringLiteral("Musterbauten"), QString(), QString(), QStringLiteral("48143")), 2);
    l.AnzahlZeichenName = 10;
    l.AnzahlZeichenTelNr = 10;
    EXPECT_EQ(l.AdressID_Ermitteln(QStringLiteral("Musterbauten"), QString(), QString(), QStringLiteral("48143")), -1);
    l.Reset();
    EXPECT_TRUE(l.Adressen().isEmpty());
}

} // namespace
