/*
 * Exercises an integer list that keeps its items unsorted or in one of four sorted modes, rising
 * or falling, with or without duplicates. The mode steers the other operations: it decides where
 * an added value goes and whether it is refused, how a lookup searches, and which editing calls
 * raise an error. Small helpers build a list in a given mode, copy its items out for comparison
 * and turn a raised list error into its text. Table-driven tests cover adding and errors; the
 * others follow sorting, editing, statistics, growth, copying and the stored form.
 */
#include <QBuffer>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/integerlist.h"
#include "core/util/utilerrors.h"

namespace {

std::vector<qint32> items(const TIntegerList &list)
{
    return std::vector<qint32>(list.List(), list.List() + list.Count());
}

// The mode is set before the first Add, so values are placed, and duplicates dropped, one at a
// time and not by a later sort.
TIntegerList listOf(TIntegerSortOption mode, std::initializer_list<qint32> values)
{
    TIntegerList list;
    list.SetSortType(mode);
    for (qint32 v : values) {
        list.Add(v);
    }
    return list;
}

// Only EListError is turned into text; another exception type escapes and fails the test. The
// fallback text equals no expected message, so a call that raises nothing fails as well.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EListError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The results hold what each Add returned: the index at which the value was placed, or -1 for a
// refused duplicate.
struct AddCase
{
    const char *name;
    TIntegerSortOption mode;
    std::vector<qint32> added;
    std::vector<int> results;
    std::vector<qint32> expected;
};

class IntegerListAdd : public ::testing::TestWithParam<AddCase>
{
};

TEST_P(IntegerListAdd, KeepsModeOrder)
{
    const AddCase &c = GetParam();
    TIntegerList list;
    list.SetSortType(c.mode);
    std::vector<int> results;
    for (qint32 v : c.added) {
        results.push_back(list.Add(v));
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(items(list), c.expected);
    // With duplicates IndexOf may name one of several equal items, so the value found at the index
    // is checked and not the index itself.
    for (qint32 v : c.expected) {
        EXPECT_GE(list.IndexOf(v), 0) << v;
        EXPECT_EQ(list.Get(list.IndexOf(v)), v);
    }
    EXPECT_EQ(list.IndexOf(1000), -1);
}

// In upWithDup the second 5 goes in front of the equal one: 5 lands at 0, 3 at 0, 5 at 1, 4 at 1,
// 9 at 4 and -2 at 0. In downNoDup the second 3 is refused with -1, and 7 then goes to the front.
INSTANTIATE_TEST_SUITE_P(
    Modes, IntegerListAdd,
    ::testing::Values(
        AddCase{"unsorted", IntegerSortNone, {5, 3, 5}, {0, 1, 2}, {5, 3, 5}},
        AddCase{"upNoDup", IntegerSortUpNoDup, {5, 3, 5}, {0, 0, -1}, {3, 5}},
        AddCase{
            "upWithDup", IntegerSortUpWithDup, {5, 3, 5, 4, 9, -2}, {0, 0, 1, 1, 4, 0}, {-2, 3, 4, 5, 5, 9}},
        AddCase{"downWithDup", IntegerSortDownWithDup, {1, 3, 2}, {0, 0, 1}, {3, 2, 1}},
        AddCase{"downNoDup", IntegerSortDownNoDup, {1, 3, 2, 3, 7}, {0, 0, 1, -1, 0}, {7, 3, 2, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IntegerList, BisectionFindsEveryValueInLargeSortedLists)
{
    for (TIntegerSortOption mode : {IntegerSortUpNoDup, IntegerSortDownNoDup}) {
        TIntegerList list;
        list.SetSortType(mode);
        for (int i = 0; i < 1000; ++i) {
            // 7919 shares no factor with 1000, so the remainders run through 0 to 999 once each
            // and no value is dropped as a duplicate. For example i = 1 gives 919 and adds 1838.
            list.Add((i * 7919) % 1000 * 2); // even numbers in scrambled order
        }
        ASSERT_EQ(list.Count(), 1000);
        // The stored values are the even numbers 0 to 1998. The odd ones test misses between two
        // items, -1 and 2000 misses beyond either end.
        for (int v = -1; v <= 2000; ++v) {
            EXPECT_EQ(list.IndexOf(v) >= 0, v >= 0 && v < 2000 && v % 2 == 0) << v;
        }
        for (int i = 1; i < list.Count(); ++i) {
            ASSERT_TRUE(mode == IntegerSortUpNoDup ? list[i - 1] < list[i] : list[i - 1] > list[i]);
        }
    }
}

// Setting a sorted mode sorts the present items at once, and a mode without duplicates also thins
// them: 4, 1, 4, 2 becomes 1, 2, 4. Going back to unsorted leaves the items as they stand.
TEST(IntegerList, SortTypeChangesSortAndDropDuplicates)
{
    TIntegerList list = listOf(IntegerSortNone, {4, 1, 4, 2});
    list.SetSortType(IntegerSortUpNoDup);
    EXPECT_EQ(items(list), (std::vector<qint32>{1, 2, 4}));

    TIntegerList down = listOf(IntegerSortNone, {4, 1, 4, 2});
    down.SetSortType(IntegerSortDownWithDup);
    EXPECT_EQ(items(down), (std::vector<qint32>{4, 4, 2, 1}));
    down.SetSortType(IntegerSortDownNoDup);
    EXPECT_EQ(items(down), (std::vector<qint32>{4, 2, 1}));
    down.SetSortType(IntegerSortNone);
    EXPECT_EQ(items(down), (std::vector<qint32>{4, 2, 1}));
}

// SortUp on a falling list would break the order its mode promises, and searching and adding rely
// on that order. The mode therefore drops to unsorted together with the sort.
TEST(IntegerList, SortUpLeavesUnsortedMode)
{
    TIntegerList list = listOf(IntegerSortDownWithDup, {1, 3, 2});
    EXPECT_EQ(list.Minimum(), 1);
    EXPECT_EQ(list.Maximum(), 3);
    list.SortUp();
    EXPECT_EQ(items(list), (std::vector<qint32>{1, 2, 3}));
    EXPECT_EQ(list.SortType(), IntegerSortNone);
    list.SortDown();
    EXPECT_EQ(items(list), (std::vector<qint32>{3, 2, 1}));
}

// The function returns a negative, zero or positive number like a usual three-way comparison. The
// last digits 5, 2, 1, 4, 3 all differ, so the expected order does not depend on how ties are
// handled.
TEST(IntegerList, SortWithCompareFunctionKeepsMode)
{
    TIntegerList list = listOf(IntegerSortNone, {15, 22, 31, 44, 3});
    // by last digit
    list.Sort([](qint32 a, qint32 b) { return a % 10 - b % 10; });
    EXPECT_EQ(items(list), (std::vector<qint32>{31, 22, 3, 44, 15}));
    EXPECT_EQ(list.SortType(), IntegerSortNone);
    // a compare function that is no order must not run off the array
    list.Sort([](qint32, qint32) { return -1; });
    // No order can be expected from such a function, so only the number of items is checked.
    EXPECT_EQ(list.Count(), 5);
}

// The start of the name is more than a label: "sorted" and "empty" choose the state the list is
// put in before the call.
struct ErrorCase
{
    const char *name;
    std::function<void(TIntegerList &)> call;
    const char *message;
};

class IntegerListErrors : public ::testing::TestWithParam<ErrorCase>
{
};

// The list starts as 7, 8, so indexes 0 and 1 are valid. Comparing the items before and after
// proves that a refused call does not leave a half-made change.
TEST_P(IntegerListErrors, RaiseAndChangeNothing)
{
    const ErrorCase &c = GetParam();
    TIntegerList list = listOf(IntegerSortNone, {7, 8});
    if (QByteArray(c.name).startsWith("sorted")) {
        list.SetSortType(IntegerSortUpWithDup);
    }
    if (QByteArray(c.name).startsWith("empty")) {
        list.Clear();
    }
    const std::vector<qint32> before = items(list);
    EXPECT_EQ(errorOf([&] { c.call(list); }), QString::fromUtf8(c.message));
    EXPECT_EQ(items(list), before);
}

// The number in a message is the index or size that was refused. Insert may also name the place
// just behind the last item, so with two items 3 is the first index it refuses. Exchange checks
// its first index first and reports 5, not 9, and Last on an empty list asks for index -1.
// 536870912 items of four bytes would take 2147483648 bytes, one more than a signed 32-bit number
// can hold.
INSTANTIATE_TEST_SUITE_P(
    Messages, IntegerListErrors,
    ::testing::Values(
        ErrorCase{"getPastEnd", [](TIntegerList &l) { l.Get(2); },
                  "Listenindex außerhalb des gültigen Bereichs (2)"},
        ErrorCase{"putNegative", [](TIntegerList &l) { l.Put(-1, 0); },
                  "Listenindex außerhalb des gültigen Bereichs (-1)"},
        ErrorCase{"deletePastEnd", [](TIntegerList &l) { l.Delete(2); },
                  "Listenindex außerhalb des gültigen Bereichs (2)"},
        ErrorCase{"insertPastEnd", [](TIntegerList &l) { l.Insert(3, 1); },
                  "Listenindex außerhalb des gültigen Bereichs (3)"},
        ErrorCase{"exchangeFirstIndexFirst", [](TIntegerList &l) { l.Exchange(5, 9); },
                  "Listenindex außerhalb des gültigen Bereichs (5)"},
        ErrorCase{"moveNewIndex", [](TIntegerList &l) { l.Move(0, 4); },
                  "Listenindex außerhalb des gültigen Bereichs (4)"},
        ErrorCase{"emptyFirst", [](TIntegerList &l) { l.First(); },
                  "Listenindex außerhalb des gültigen Bereichs (0)"},
        ErrorCase{"emptyLast", [](TIntegerList &l) { l.Last(); },
                  "Listenindex außerhalb des gültigen Bereichs (-1)"},
        ErrorCase{"sortedInsert", [](TIntegerList &l) { l.Insert(0, 1); },
                  "Invalid method call (sorted list)!"},
        ErrorCase{"sortedExchange", [](TIntegerList &l) { l.Exchange(0, 1); },
                  "Invalid method call (sorted list)!"},
        ErrorCase{"sortedMove", [](TIntegerList &l) { l.Move(0, 1); }, "Invalid method call (sorted list)!"},
        ErrorCase{"emptyMinimum", [](TIntegerList &l) { l.Minimum(); }, "Invalid method call (empty list)!"},
        ErrorCase{"emptyMaximum", [](TIntegerList &l) { l.Maximum(); }, "Invalid method call (empty list)!"},
        ErrorCase{"emptyRange", [](TIntegerList &l) { l.Range(); }, "Invalid method call (empty list)!"},
        ErrorCase{"emptyAverage", [](TIntegerList &l) { l.Average(); }, "Invalid method call (empty list)!"},
        ErrorCase{"capacityBelowCount", [](TIntegerList &l) { l.SetCapacity(1); },
                  "Kapazität der Liste ist erschöpft (1)"},
        ErrorCase{"capacityTooLarge", [](TIntegerList &l) { l.SetCapacity(536870912); },
                  "Kapazität der Liste ist erschöpft (536870912)"},
        ErrorCase{"countNegative", [](TIntegerList &l) { l.SetCount(-1); },
                  "Zu viele Einträge in der Liste (-1)"},
        ErrorCase{"countTooLarge", [](TIntegerList &l) { l.SetCount(536870912); },
                  "Zu viele Einträge in der Liste (536870912)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IntegerList, EditingUnsortedList)
{
    TIntegerList list = listOf(IntegerSortNone, {1, 2, 3, 4});
    list.Insert(0, 9);
    // Index 5 equals the count at this point, so this insert appends.
    list.Insert(5, 8);
    EXPECT_EQ(items(list), (std::vector<qint32>{9, 1, 2, 3, 4, 8}));
    // The new index counts in the list after the item has been taken out, so 9 ends up last.
    list.Move(0, 5);
    EXPECT_EQ(items(list), (std::vector<qint32>{1, 2, 3, 4, 8, 9}));
    // The exchange gives 9, 2, 3, 4, 8, 1, and Delete then takes out the 2.
    list.Exchange(0, 5);
    list.Delete(1);
    EXPECT_EQ(items(list), (std::vector<qint32>{9, 3, 4, 8, 1}));
    // Remove returns the index the value had, or -1 when it is not in the list.
    EXPECT_EQ(list.Remove(4), 2);
    EXPECT_EQ(list.Remove(4), -1);
    // Puts a zero at either end, giving 0, 9, 3, 8, 1, 0, so that Pack has to drop matches at both
    // the first and the last place.
    list.Add(0);
    list.Insert(0, 0);
    list.Pack(0);
    EXPECT_EQ(items(list), (std::vector<qint32>{9, 3, 8, 1}));
    // The argument is what an empty list answers with. Here items exist, so LifoPop takes the last
    // and FifoPop the first; after Clear the arguments themselves come back.
    EXPECT_EQ(list.LifoPop(-5), 1);
    EXPECT_EQ(list.FifoPop(-5), 9);
    EXPECT_EQ(items(list), (std::vector<qint32>{3, 8}));
    list.Clear();
    EXPECT_EQ(list.LifoPop(-5), -5);
    EXPECT_EQ(list.FifoPop(-6), -6);
    EXPECT_EQ(list.Capacity(), 0);
}

// The results must be the same in each mode, whether the extremes are found by searching or read
// from the ends. The squares are 16 + 4 + 100 + 16 = 136 and the average is 16 / 4 = 4.
TEST(IntegerList, StatisticsOfUnsortedAndSortedLists)
{
    for (TIntegerSortOption mode : {IntegerSortNone, IntegerSortUpWithDup, IntegerSortDownWithDup}) {
        TIntegerList list = listOf(mode, {4, -2, 10, 4});
        EXPECT_EQ(list.Minimum(), -2);
        EXPECT_EQ(list.Maximum(), 10);
        EXPECT_EQ(list.Range(), 12);
        EXPECT_EQ(list.Sum(), 16);
        EXPECT_EQ(list.SumSqr(), 136);
        EXPECT_EQ(list.Average(), 4);
    }
    // Twice 2147483647 does not fit in 32 bits, so the sum has to be formed in a wider type.
    TIntegerList big = listOf(IntegerSortNone, {2147483647, 2147483647});
    EXPECT_EQ(big.Sum(), 4294967294.0L); // no overflow
    EXPECT_EQ(TIntegerList().Sum(), 0);
}

// Records each new capacity while 120 items are added. It grows by 4 up to 12, by 16 up to 76, and
// then by a quarter rounded down: 76 + 19 = 95, 95 + 23 = 118, 118 + 29 = 147.
TEST(IntegerList, GrowthSteps)
{
    TIntegerList list;
    std::vector<int> capacities;
    for (int i = 0; i < 120; ++i) {
        list.Add(i);
        if (capacities.empty() || capacities.back() != list.Capacity()) {
            capacities.push_back(list.Capacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
}

// SetCount reserves exactly what is asked for, 3 here, and not the step of 4 that a first Add
// takes. Places gained by raising the count read as zero.
TEST(IntegerList, CountPropertyFillsWithZeros)
{
    TIntegerList list;
    list.SetCount(3);
    EXPECT_EQ(items(list), (std::vector<qint32>{0, 0, 0}));
    EXPECT_EQ(list.Capacity(), 3);
    list.SetCount(1);
    list.SetCount(2);
    EXPECT_EQ(items(list), (std::vector<qint32>{0, 0}));
}

// Without a formatting function the lines take the Items[i] = v form. The last argument decides
// whether the lines already there are kept or cleared first.
TEST(IntegerList, CommaStringAndShowList)
{
    EXPECT_EQ(listOf(IntegerSortNone, {7, -1}).CommaString(), QStringLiteral("7,-1"));
    EXPECT_EQ(TIntegerList().CommaString(), QString());

    TIntegerList list = listOf(IntegerSortNone, {5, 6});
    QStringList lines{QStringLiteral("old")};
    list.ShowList(&lines, nullptr, false);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("old"), QStringLiteral("Items[0] = 5"),
                                  QStringLiteral("Items[1] = 6")}));
    list.ShowList(
        &lines, [](int i, qint32 v) { return QStringLiteral("%1:%2").arg(i).arg(v); }, true);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("0:5"), QStringLiteral("1:6")}));
    list.ShowList(nullptr, nullptr, true); // nothing to fill, no crash
}

// With false the copy takes over the mode of the source. With true the target keeps its own mode
// and the items are fitted to it, so 1, 3, 3 becomes 3, 1 in a falling list without duplicates.
TEST(IntegerList, CopyFromKeepsOrTakesMode)
{
    const TIntegerList source = listOf(IntegerSortUpWithDup, {3, 1, 3});
    TIntegerList copy;
    copy.CopyFrom(source, false);
    EXPECT_EQ(items(copy), (std::vector<qint32>{1, 3, 3}));
    EXPECT_EQ(copy.SortType(), IntegerSortUpWithDup);

    TIntegerList down;
    down.SetSortType(IntegerSortDownNoDup);
    source.CopyTo(down, true);
    EXPECT_EQ(items(down), (std::vector<qint32>{3, 1}));
    EXPECT_EQ(down.SortType(), IntegerSortDownNoDup);
}

// The stored form is the count, the mode and then the items in list order, each as four bytes with
// the lowest first. So -2 is feffffff, and 300, which is 0x12c, is 2c010000.
TEST(IntegerList, StreamFormat)
{
    const TIntegerList list = listOf(IntegerSortUpNoDup, {300, -2});
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    list.SaveToStream(buffer);
    EXPECT_EQ(buffer.data(), QByteArray::fromHex("02000000"
                                                 "02000000"
                                                 "feffffff"
                                                 "2c010000"));

    // same mode: taken as stored; other mode with keep: re-sorted into the former mode
    TIntegerList down;
    down.SetSortType(IntegerSortDownWithDup);
    // Loading starts at the current position of the device, so the buffer is rewound before each
    // load.
    buffer.seek(0);
    down.LoadFromStream(buffer, true);
    EXPECT_EQ(items(down), (std::vector<qint32>{300, -2}));
    EXPECT_EQ(down.SortType(), IntegerSortDownWithDup);

    TIntegerList taken;
    taken.SetSortType(IntegerSortDownWithDup);
    buffer.seek(0);
    taken.LoadFromStream(buffer, false);
    EXPECT_EQ(items(taken), (std::vector<qint32>{-2, 300}));
    EXPECT_EQ(taken.SortType(), IntegerSortUpNoDup);
}

// The count ffffff1f is 536870911, one below the number SetCount refuses as too large, yet no
// items follow it. The other streams end inside the header, hold one item where three are
// announced, or announce -1.
TEST(IntegerList, DamagedStreamsFailCleanly)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"noHeader", QByteArray::fromHex("0200")},
        {"fewerItemsThanCount", QByteArray::fromHex("03000000"
                                                    "00000000"
                                                    "01000000")},
        {"hugeCount", QByteArray::fromHex("ffffff1f"
                                          "00000000")},
        {"negativeCount", QByteArray::fromHex("ffffffff"
                                              "00000000")},
    };
    for (const auto &c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        TIntegerList list;
        EXPECT_THROW(list.LoadFromStream(buffer, false), EUtilError) << c.name;
    }
}

TEST(IntegerList, FileRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ids.dat"));
    TIntegerList list = listOf(IntegerSortNone, {42, 7, 42});
    list.SaveToFile(path);
    TIntegerList loaded;
    loaded.LoadFromFile(path, false);
    EXPECT_EQ(items(loaded), (std::vector<qint32>{42, 7, 42}));
    // A file that cannot be opened must raise before the list is touched; the earlier items are
    // still there afterwards.
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath(QStringLiteral("missing.dat")), false), EStreamError);
    EXPECT_EQ(items(loaded), (std::vector<qint32>{42, 7, 42}));
}

} // namespace
