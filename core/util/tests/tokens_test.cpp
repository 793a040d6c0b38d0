/*
 * Fixes the rules for texts that hold several items divided by a separator. The first group reads
 * items by number, counting from 1, or one after the other with a cursor; the second treats a
 * semicolon text as a set, with membership, adding, removing and set operations. Numbers out of
 * range give an empty text and a failed search gives 0, so an empty item and a missing one look
 * alike. Several functions differ only in how they treat case, blanks or quotes, and the checks
 * hold these differences apart.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include "core/util/tokens.h"

namespace {

struct TokenCase
{
    const char *text;
    const char *separator;
    int n;
    const char *expected;
};

TEST(Tokens, GetToken)
{
    // The next item starts one character after the beginning of a match, however long the
    // separator is. "a, b" divided by ", " therefore yields " b" with its blank. An empty
    // separator makes the whole text one item.
    const TokenCase cases[] = {
        {"a;b;c", ";", 1, "a"},  {"a;b;c", ";", 3, "c"},     {"a;b;c", ";", 4, ""},
        {"a;b;", ";", 3, ""},    {"a;b;", ";", 2, "b"},      {"abc", ";", 1, "abc"},
        {"abc", ";", 2, ""},     {"a;b", ";", 0, ""},        {"a;b", ";", -1, ""},
        {"", ";", 1, ""},        {";x", ";", 1, ""},         {";x", ";", 2, "x"},
        {"a, b", ", ", 2, " b"}, {"a, b, c", ", ", 3, " c"}, {"Müller|Österreich", "|", 2, "Österreich"},
        {"abc", "", 1, "abc"},   {"abc", "", 2, ""},
    };
    for (const TokenCase &c : cases) {
        EXPECT_EQ(GetToken(QString::fromUtf8(c.text), QString::fromUtf8(c.separator), c.n),
                  QString::fromUtf8(c.expected))
            << c.text << " / " << c.separator << " / " << c.n;
    }
}

TEST(Tokens, TokenCountAgreesWithGetToken)
{
    // An empty text has no items, but a lone ";" has two empty ones. "aaa" divided by "aa" has
    // three, as the matches at 0 and 1 overlap.
    const struct
    {
        const char *text;
        const char *separator;
        int count;
    } cases[] = {{"", ";", 0},   {"abc", ";", 1},      {"a;", ";", 2},   {";", ";", 2},   {"a;b;c", ";", 3},
                 {"abc", "", 1}, {"a, b, c", ", ", 3}, {"a##b", "#", 3}, {"aaa", "aa", 3}};
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString sep = QString::fromUtf8(c.separator);
        EXPECT_EQ(TokenCount(text, sep), c.count) << c.text;
        EXPECT_EQ(ItemCount(text, sep), c.count) << c.text;
        // The old entry must be gone afterwards, which shows that the list is replaced and not
        // extended.
        QStringList list{QStringLiteral("stale")};
        SplitToList(text, sep, list);
        // Has to stop the test, because at() below must not run past the end of a shorter list.
        ASSERT_EQ(list.size(), c.count) << c.text;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(list.at(i), GetToken(text, sep, i + 1)) << c.text << " item " << i + 1;
        }
    }
}

TEST(Tokens, ItemFunctions)
{
    // Case is ignored, umlauts included.
    EXPECT_EQ(TokenIndex(QStringLiteral("Deutsch;ÄRGER;Mathe"), QStringLiteral(";"), QStringLiteral("ärger")),
              2);
    EXPECT_EQ(TokenIndex(QStringLiteral("a;b"), QStringLiteral(";"), QStringLiteral("c")), 0);
    // Blanks around the item are trimmed, whereas GetToken keeps them.
    EXPECT_EQ(ItemAt(QStringLiteral("a; b ;c"), QStringLiteral(";"), 2), QStringLiteral("b"));

    const struct
    {
        const char *text;
        int n;
        const char *expected;
    } nth[] = {{"a%b", 2, "b"},  {"a%b%", 2, "b"}, {"a%b%", 3, ""}, {"a%%b", 2, ""},
               {"a%%b", 3, "b"}, {"", 1, ""},      {"a%b", 0, ""}};
    for (const auto &c : nth) {
        EXPECT_EQ(GetNthItem(QString::fromUtf8(c.text), QStringLiteral("%"), c.n),
                  QString::fromUtf8(c.expected))
            << c.text << " " << c.n;
    }

    // A "y" behind an empty item is not found.
    EXPECT_EQ(GetItemIndex(QStringLiteral("x;;y"), QStringLiteral("y"), QStringLiteral(";")), 0);
    // Quotes of either kind around an item are ignored in the comparison, but case counts, as the
    // next check shows.
    EXPECT_EQ(GetItemIndex(QStringLiteral("'x';\"y\""), QStringLiteral("y"), QStringLiteral(";")), 2);
    EXPECT_EQ(GetItemIndex(QStringLiteral("x;Y"), QStringLiteral("y"), QStringLiteral(";")), 0);
}

TEST(Tokens, TokenCursor)
{
    const QString text = QStringLiteral("a,,b");
    // FirstToken sets a position that NextToken continues from without receiving it as an
    // argument, so the calls depend on their order. An empty result may be an empty item or the
    // end of the text.
    EXPECT_EQ(FirstToken(text, QLatin1Char(',')), QStringLiteral("a"));
    EXPECT_EQ(NextToken(text, QLatin1Char(',')), QString());
    EXPECT_EQ(NextToken(text, QLatin1Char(',')), QStringLiteral("b"));
    EXPECT_EQ(NextToken(text, QLatin1Char(',')), QString());
    EXPECT_EQ(NextToken(text, QLatin1Char(',')), QString());
    EXPECT_EQ(FirstToken(text, QLatin1Char(',')), QStringLiteral("a")); // starts over

    // Positions count from 1, so 3 is the first semicolon: the item there is empty and the
    // position moves behind it. After "cd" it is 7, one past the six characters, and it stays
    // there.
    int pos = 3;
    EXPECT_EQ(NextTokenFrom(QStringLiteral("ab;cd;"), pos, QLatin1Char(';')), QStringLiteral(""));
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(NextTokenFrom(QStringLiteral("ab;cd;"), pos, QLatin1Char(';')), QStringLiteral("cd"));
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(NextTokenFrom(QStringLiteral("ab;cd;"), pos, QLatin1Char(';')), QString());
    EXPECT_EQ(pos, 7);
}

TEST(Lists, MembershipIsWholeItemAndExact)
{
    // A plain substring search would wrongly find "1" in "11".
    EXPECT_FALSE(IsInList(QStringLiteral("1"), QStringLiteral("11;12")));
    EXPECT_TRUE(IsInList(QStringLiteral("12"), QStringLiteral("11;12")));
    EXPECT_FALSE(IsInList(QStringLiteral("a"), QStringLiteral("A;B")));
    EXPECT_TRUE(IsInList(QString(), QStringLiteral("a;;b")));
}

TEST(Lists, MembershipAtTheEdgesOfTheList)
{
    // The results equal a search for ";item;" in ";list;". That is why "a;b" is found in "a;b;c"
    // but "a;c" is not, and why an empty item is in "" and "a;" but not in "a".
    const struct
    {
        const char *item;
        const char *list;
        bool in;
    } cases[] = {
        {"", "", true},         {"a", "", false},          {"", "a", false},        {"", "a;", true},
        {"", ";a", true},       {"a", "a", true},          {"a", "ab", false},      {"b", "ab", false},
        {"a", ";a", true},      {"a", "a;", true},         {"ab", "a;b", false},    {"b", "a;b", true},
        {"a;b", "a;b;c", true}, {"b;c", "a;b;c", true},    {"a;c", "a;b;c", false}, {";", "a;;b", false},
        {"a;", "a;b", false},   {"GK", "LK;GKs;GK", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsInList(QString::fromUtf8(c.item), QString::fromUtf8(c.list)), c.in)
            << '"' << c.item << "\" in \"" << c.list << '"';
}

TEST(Lists, AddAndRemove)
{
    // Adding skips an item that is already there, and an empty one shows as a trailing semicolon.
    // Removing also drops repeats of the items that remain: "1;2;1;2" without "2" is "1", not
    // "1;1".
    const struct
    {
        const char *list;
        const char *item;
        const char *afterAdd;
        const char *afterRemove;
    } cases[] = {
        {"", "", "", ""},
        {"", "5", "5", ""},
        {"5", "", "5;", "5"},
        {"5;", "", "5;", "5"},
        {"5;6", "6", "5;6", "5"},
        {"11;12", "1", "11;12;1", "11;12"},
        {"1;2;1;2", "2", "1;2;1;2", "1"},
    };
    for (const auto &c : cases) {
        QString added = QString::fromUtf8(c.list);
        AddToList(added, QString::fromUtf8(c.item));
        EXPECT_EQ(added, QString::fromUtf8(c.afterAdd)) << c.list << " + " << c.item;
        // Starts again from the original list, since both functions change their argument in
        // place.
        QString removed = QString::fromUtf8(c.list);
        RemoveFromList(removed, QString::fromUtf8(c.item));
        EXPECT_EQ(removed, QString::fromUtf8(c.afterRemove)) << c.list << " - " << c.item;
    }
}

TEST(Lists, SetOperations)
{
    // The order is that of the first list, followed by what the second adds. A leading empty item
    // loses its place, because adding it to an empty list changes nothing: ";A" and "A;" give
    // "A;".
    EXPECT_EQ(UnionOfLists(QStringLiteral("3;1;3"), QStringLiteral("2;1")), QStringLiteral("3;1;2"));
    EXPECT_EQ(UnionOfLists(QString(), QString()), QString());
    // Order and repeats follow the first list, so the second "3" is dropped.
    EXPECT_EQ(IntersectionOfLists(QStringLiteral("3;1;2;3"), QStringLiteral("3;2;9")), QStringLiteral("3;2"));
    EXPECT_EQ(IntersectionOfLists(QStringLiteral("1;2"), QString()), QString());
    EXPECT_EQ(ListWithout(QStringLiteral("1;2;3;2"), QStringLiteral("2")), QStringLiteral("1;3"));
    EXPECT_EQ(ListWithout(QStringLiteral("1;2"), QString()), QStringLiteral("1;2"));
    // Empty items and repeats, as removing and adding item by item leaves them.
    EXPECT_EQ(UnionOfLists(QStringLiteral(";A"), QStringLiteral("A;")), QStringLiteral("A;"));
    // The items are "A", "", "B" and "A". Without "B" and the repeated "A", the empty one remains
    // as the trailing semicolon.
    EXPECT_EQ(ListWithout(QStringLiteral("A;;B;A"), QStringLiteral("B")), QStringLiteral("A;"));
    EXPECT_EQ(ListWithout(QStringLiteral("A;;B;A"), QStringLiteral(";A;C")), QStringLiteral("B"));
    // Repeats go even when nothing is taken out.
    EXPECT_EQ(ListWithout(QStringLiteral("1;1"), QStringLiteral("2;3")), QStringLiteral("1"));
    EXPECT_EQ(IntersectionOfLists(QStringLiteral("A;;A"), QStringLiteral(";A")), QStringLiteral("A;"));
    EXPECT_EQ(ListCount(QString()), 0);
    // The empty item after the last semicolon counts.
    EXPECT_EQ(ListCount(QStringLiteral("a;b;")), 3);
    EXPECT_EQ(ListItem(QStringLiteral("a; b ;c"), 2), QStringLiteral("b"));
    EXPECT_TRUE(IsEmptyText(QString()));
    // A blank is text, as nothing is trimmed here.
    EXPECT_FALSE(IsEmptyText(QStringLiteral(" ")));
}

} // namespace
