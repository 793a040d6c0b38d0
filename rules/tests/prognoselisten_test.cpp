// The list routines that every code list and report fragment of the prognosis goes through.

#include <gtest/gtest.h>

#include "rules/prognoselisten.h"

using namespace rules::prognose;

// Pins down the string routines by small tables of input and expected result: finding the
// delimiter of a list, looking up and appending tokens, cutting out parts, splitting and joining.
// The lookup falls back on delimiter detection when it is given a blank delimiter other than the
// tab, so a change to the detection also changes lookups. The lookup is therefore checked twice,
// by single examples and against a plain search over many combinations.
TEST(PrognoseListen, TrennzeichenDasHaeufigsteGewinntGleichstandDasFruehere)
{
    const struct
    {
        const char *text, *trenner;
    } faelle[] = {{"a", ";"},       {"a,b", ","},   {"a;b,c", ";"},
                  {"a|b|c;d", "|"}, {"a\tb", "\t"}, {"a,b;c,d", ","}};
    for (const auto &f : faelle) {
        EXPECT_EQ(TrennzeichenErmitteln(QString::fromUtf8(f.text)), QString::fromUtf8(f.trenner)) << f.text;
    }
}

TEST(PrognoseListen, TokenInListe)
{
    EXPECT_TRUE(IstTokenInListe("d", "D,M,E", ",", false));
    EXPECT_FALSE(IstTokenInListe("d", "D,M,E", ",", true));
    EXPECT_TRUE(IstTokenInListe("M", "D;M", " ", false)); // detected from the list
    // Only a whole token counts: "D" is not found as the start of "DE".
    EXPECT_FALSE(IstTokenInListe("D", "DE,M", ",", false));
}

// The token stands in the list when delimiter, token and delimiter occur in the list framed by the
// delimiter; ends, empty parts, repeated delimiters, case and longer delimiters as that search gives.
TEST(PrognoseListen, TokenInListeWieDieSucheImGerahmtenText)
{
    const char *listen[] = {"", ",", ",,", "D", "D,M,E", "D,,M", ",D,", "DE,M", "d,Ä,ä", "D;M|E", "a\tb",
                            "x<BR>D<BR>", "D<BR><BR>M", "ab,ba"};
    const char *tokens[] = {"", "D", "d", "M", "E", "DE", "ä", "Ä", "D,M", "<BR>", "b", "a\tb"};
    const char *trenner[] = {",", ";", "|", "\t", " ", "", "<BR>", "a", "B"};
    for (const char *l : listen)
        for (const char *t : tokens)
            for (const char *tr : trenner)
                for (const bool gross : {false, true}) {
                    const QString liste = QString::fromUtf8(l), token = QString::fromUtf8(t),
                                  tren = QString::fromUtf8(tr);
                    // The tab is blank to trimmed() but a real delimiter, so it is exempted here;
                    // any other blank one is replaced by the one detected in the list.
                    const QString r = tren.trimmed().isEmpty() && tren != QLatin1String("\t")
                                          ? TrennzeichenErmitteln(liste)
                                          : tren;
                    // Framing makes the ends of the list behave like its middle: ",D,M,E,"
                    // contains ",D," and ",E,". An empty token needs two delimiters in a row, so
                    // "D,,M" has one and "D,M,E" has none. The case flag covers the delimiter as
                    // well as the token.
                    const bool erwartet = (r + liste + r).contains(r + token + r,
                                                                   gross ? Qt::CaseSensitive : Qt::CaseInsensitive);
                    EXPECT_EQ(IstTokenInListe(token, liste, tren, gross), erwartet)
                        << "list \"" << l << "\" token \"" << t << "\" delimiter \"" << tr << "\" " << gross;
                }
}

TEST(PrognoseListen, AnhaengenEindeutigUndGetrimmt)
{
    EXPECT_EQ(AnhaengenMitTrenner("", "D", ",", true, true), "D");
    EXPECT_EQ(AnhaengenMitTrenner("D", "", ",", true, true), "D");
    EXPECT_EQ(AnhaengenMitTrenner("D,M", "M", ",", true, true), "D,M");
    // The token is trimmed before it is appended, so " E " goes in as "E".
    EXPECT_EQ(AnhaengenMitTrenner("D,M", " E ", ",", true, true), "D,M,E");
    EXPECT_EQ(AnhaengenMitTrenner("D,M", "M", ",", false, false), "D,M,M");
    EXPECT_EQ(AnhaengenMitTrenner("a", "b", "<BR>", true, false), "a<BR>b");
}

TEST(PrognoseListen, TokenUndTextteile)
{
    // Positions count from 1.
    EXPECT_EQ(Token(2, ",", "a,b,c"), "b");
    EXPECT_EQ(Token(0, ",", "a,b"), "");
    EXPECT_EQ(Token(4, ",", "a,b,c"), "");
    EXPECT_EQ(Token(1, "\t", "a\tb"), ""); // a blank delimiter gives nothing
    EXPECT_EQ(TextVor("=", "a=b=c"), "a");
    // The split is at the first delimiter; later ones stay in the rest.
    EXPECT_EQ(TextNach("=", "a=b=c"), "b=c");
    EXPECT_EQ(TextNach("#", "a=b"), "");
    EXPECT_EQ(TextZwischen("(", ")", "D(E,4)"), "E,4");
    EXPECT_EQ(TextZwischen("(", "]", "D(E,4)"), "");
}

TEST(PrognoseListen, TeilenUndVerbinden)
{
    QStringList l;
    TextTeilen(",", "a", l);
    EXPECT_EQ(l, QStringList({"a"}));
    TextTeilen(",", "a,,b,", l);
    // The old content of the list is replaced. An empty part in the middle is kept, while the one
    // after the last delimiter is dropped.
    EXPECT_EQ(l, QStringList({"a", "", "b"}));
    EXPECT_EQ(ListeVerbinden(";", l), "a;;b");
    EXPECT_EQ(ListeVerbinden("", l), "");
}
