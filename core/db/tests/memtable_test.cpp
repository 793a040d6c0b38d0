// MemTable and the data-set behaviour that needs no database: filter language, sort,
// locate/lookup/bookmarks, lookup and calculated fields, master-detail, controls.

#include <QDate>
#include <ostream>

#include <gtest/gtest.h>

#include "core/db/componentregistry.h"
#include "core/db/datasource.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"

using namespace db;

namespace {

// The five rows most tests work on, in the order of the declared fields. The gaps are needed:
// Schäfer has no Note and no Geburt, O'Brien has no schulformen, so conditions and sorting meet
// NULL. The load is checked with EXPECT because ASSERT returns without a value and so cannot stand
// in a function that returns one. After the load the table is open on its first row.
std::unique_ptr<MemTable> students()
{
    auto t = std::make_unique<MemTable>();
    t->setObjectName(QStringLiteral("mtblSchueler"));
    t->addField(QStringLiteral("ID"), FieldType::Integer);
    t->addField(QStringLiteral("Name"), FieldType::String, 40);
    t->addField(QStringLiteral("Klasse_ID"), FieldType::Integer);
    t->addField(QStringLiteral("Note"), FieldType::Float);
    t->addField(QStringLiteral("Geburt"), FieldType::Date);
    t->addField(QStringLiteral("istAusgelaufen"), FieldType::Boolean);
    t->addField(QStringLiteral("schulformen"), FieldType::String, 100);
    EXPECT_TRUE(t->loadRows({
        {1, QStringLiteral("Müller"), 1, 2.5, QDate(2012, 3, 4), false, QStringLiteral(",GY,RS,")},
        {2, QStringLiteral("Özdemir"), 1, 1.0, QDate(2011, 12, 31), true, QStringLiteral(",GY,")},
        {3, QStringLiteral("Schäfer"), 2, QVariant(), QVariant(), false, QStringLiteral(",HS,")},
        {4, QStringLiteral("O'Brien"), 2, 3.7, QDate(2012, 1, 1), false, QVariant()},
        {5, QStringLiteral("Oberhauser"), 3, 2.0, QDate(2010, 6, 15), false, QStringLiteral(",RS,")},
    }));
    return t;
}

// Reads the rows through `rowValue`, so the current record does not move and an edit in progress
// is not disturbed. `recordCount` counts the rows the filter lets through, in the order of the
// sort, and the list therefore shows both.
QStringList visibleNames(Dataset &ds)
{
    QStringList names;
    const int col = ds.fieldIndex(QStringLiteral("Name"));
    for (int r = 0; r < ds.recordCount(); ++r)
        names << ds.rowValue(r, col).toString();
    return names;
}

// One expression as UTF-8 text and the names it must leave, in load order because the table is not
// sorted.
struct FilterCase
{
    const char *expression;
    QStringList expected;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// `FilterCase`. Without it a failing case would be shown as raw bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << '"' << c.expression << '"';
}

class FilterLanguage : public testing::TestWithParam<FilterCase>
{
};

TEST_P(FilterLanguage, SelectsTheRightRows)
{
    auto t = students();
    const FilterCase &c = GetParam();
    // Setting the expression and switching the filter on are separate steps that can each fail,
    // and both give their reason in `lastError`.
    ASSERT_TRUE(t->setFilter(QString::fromUtf8(c.expression))) << t->lastError().toStdString();
    ASSERT_TRUE(t->setFiltered(true)) << t->lastError().toStdString();
    EXPECT_EQ(visibleNames(*t), c.expected) << c.expression;
}

// A comparison with NULL selects nothing: `Note = null` leaves no row at all, and Schäfer is
// missing from `Note > -1 and Note <> 2.5` although no value of his contradicts it; `is null` is
// what finds him. Text is converted to the type of the field, so `Note < '2.5'` compares numbers
// and gives 1.0 and 2.0, and a date may be written as `2012-01-01` or `31.12.2011`. The commas
// around `GY` make the pattern match a whole entry of the list.
INSTANTIATE_TEST_SUITE_P(
    Expressions, FilterLanguage,
    testing::Values(
        FilterCase{"name = 'Müller'", {"Müller"}},
        FilterCase{"[Name] <> 'Müller' and Klasse_ID = 1", {"Özdemir"}},
        FilterCase{"Note >= 2.5", {"Müller", "O'Brien"}},
        FilterCase{"Note < '2.5'", {"Özdemir", "Oberhauser"}},
        FilterCase{"Note <= 2 or Klasse_ID > 2", {"Özdemir", "Oberhauser"}},
        FilterCase{"Name = 'O''Brien'", {"O'Brien"}}, FilterCase{"Name like 'O%'", {"O'Brien", "Oberhauser"}},
        FilterCase{"Name like '%ä%'", {"Schäfer"}}, FilterCase{"Name like 'M_ller'", {"Müller"}},
        FilterCase{"Name not like '%er%'", {"Özdemir", "O'Brien"}},
        FilterCase{"(schulformen like '%,GY,%') and not istAusgelaufen", {"Müller"}},
        FilterCase{"istAusgelaufen", {"Özdemir"}},
        FilterCase{"Klasse_ID in (2, 3)", {"Schäfer", "O'Brien", "Oberhauser"}},
        FilterCase{"Klasse_ID not in (1,2)", {"Oberhauser"}}, FilterCase{"Note is null", {"Schäfer"}},
        FilterCase{"schulformen is not null and Note is not null", {"Müller", "Özdemir", "Oberhauser"}},
        FilterCase{"not (Klasse_ID = 1 or Klasse_ID = 2)", {"Oberhauser"}},
        FilterCase{"Geburt < '2012-01-01'", {"Özdemir", "Oberhauser"}},
        FilterCase{"Geburt = '31.12.2011'", {"Özdemir"}},
        FilterCase{"Note > -1 and Note <> 2.5", {"Özdemir", "O'Brien", "Oberhauser"}},
        FilterCase{"Note = null", {}},
        FilterCase{"", {"Müller", "Özdemir", "Schäfer", "O'Brien", "Oberhauser"}}));

TEST(FilterLanguageErrors, BadExpressionsAreRefusedWithAGermanMessage)
{
    auto t = students();
    // One text for each way to break off or go wrong: missing operand, unknown field, open
    // bracket, `like` without a pattern, open quote, open list, `is` with something other than
    // NULL, and a value left over after a complete comparison.
    for (const char *bad : {"Name = ", "GibtEsNicht = 1", "(Name = 'x'", "Name like", "Name = 'offen",
                            "Klasse_ID in (1, 2", "Name is 'x'", "Name = 1 2"}) {
        EXPECT_FALSE(t->setFilter(QString::fromUtf8(bad))) << bad;
        EXPECT_FALSE(t->lastError().isEmpty()) << bad;
    }
    // The last good filter stays in force.
    ASSERT_TRUE(t->setFilter(QStringLiteral("Klasse_ID = 1")));
    ASSERT_TRUE(t->setFiltered(true));
    EXPECT_FALSE(t->setFilter(QStringLiteral("Klasse_ID = ")));
    // The refused text changed nothing: Klasse_ID = 1 still selects Müller and Özdemir.
    EXPECT_EQ(t->recordCount(), 2);
}

TEST(FilterLanguageErrors, QuotedValuesCannotChangeTheExpression)
{
    auto t = students();
    ASSERT_TRUE(t->setFilter(QStringLiteral("Name = ") + FilterExpression::quote(QStringLiteral("O'Brien"))));
    ASSERT_TRUE(t->setFiltered(true));
    EXPECT_EQ(visibleNames(*t), QStringList{"O'Brien"});
    // Put between plain quotes, this value would end the text after `x` and add a second
    // condition. Quoted properly, it is a single name that no row has, so the count is 0 and not
    // 5.
    ASSERT_TRUE(
        t->setFilter(QStringLiteral("Name = ") + FilterExpression::quote(QStringLiteral("x' or 'a'='a"))));
    EXPECT_EQ(t->recordCount(), 0);
}

TEST(MemTable, FilterOptionsAndOnFilterRecord)
{
    auto t = students();
    // The field name is found in any case, but values are compared with regard to case until the
    // option says otherwise, so `m%` misses Müller.
    t->setFilter(QStringLiteral("name like 'm%'"));
    t->setFiltered(true);
    EXPECT_EQ(t->recordCount(), 0);
    // The option takes effect at once on the active filter; no `refilter` is needed.
    t->setFilterCaseInsensitive(true);
    EXPECT_EQ(visibleNames(*t), QStringList{"Müller"});
    t->setFilter(QString());
    // With the expression empty, the callback alone decides which rows are shown.
    t->onFilterRecord = [](Dataset &ds, bool &accept) {
        accept = ds.fieldByName(QStringLiteral("Klasse_ID"))->asInteger() == 2;
    };
    // Assigning the callback is a plain assignment the table does not notice, so the rows have to
    // be selected again explicitly.
    t->refilter();
    EXPECT_EQ(visibleNames(*t), (QStringList{"Schäfer", "O'Brien"}));
    // Switching the filter off silences the callback too, and the five rows are back.
    t->setFiltered(false);
    EXPECT_EQ(t->recordCount(), 5);
}

// A filter "field = n" takes its rows from an index of the field's values: the index must follow
// every change of the rows, and a value of another type still matches as "=" compares it.
TEST(MemTable, FilterOnAWholeNumberFollowsEveryChangeOfTheRows)
{
    auto t = students();
    // Relies on the filter being switched on before the first call: from then on each `setFilter`
    // selects the rows again, so the names returned belong to the new expression.
    const auto klasse = [&](const char *filter) {
        EXPECT_TRUE(t->setFilter(QString::fromLatin1(filter))) << t->lastError().toStdString();
        return visibleNames(*t);
    };
    ASSERT_TRUE(t->setFiltered(true));
    EXPECT_EQ(klasse("Klasse_ID = 2"), (QStringList{"Schäfer", "O'Brien"}));
    // The number may stand on the left and beside another condition. Klasse_ID 2 gives Schäfer and
    // O'Brien, and the pattern leaves Schäfer.
    EXPECT_EQ(klasse("Name like 'S%' and 2 = Klasse_ID"), QStringList{"Schäfer"});
    // With `or` the rows of one value are not enough; taking just those of 2 would lose
    // Oberhauser.
    EXPECT_EQ(klasse("Klasse_ID = 2 or Klasse_ID = 3"), (QStringList{"Schäfer", "O'Brien", "Oberhauser"}));
    EXPECT_EQ(klasse("Klasse_ID = '3'"), QStringList{"Oberhauser"});
    EXPECT_TRUE(klasse("Klasse_ID = 9").isEmpty());
    // The callback has its say even when the expression has already picked the rows: of the two in
    // class 2 it drops Schäfer.
    t->onFilterRecord = [](Dataset &ds, bool &accept) {
        accept = ds.fieldByName(QStringLiteral("Name"))->asString() != QStringLiteral("Schäfer");
    };
    EXPECT_EQ(klasse("Klasse_ID = 2"), QStringList{"O'Brien"});
    t->onFilterRecord = nullptr;

    // an edited key: the row stays shown until the filter is applied again
    EXPECT_EQ(klasse("Klasse_ID = 1"), (QStringList{"Müller", "Özdemir"}));
    ASSERT_TRUE(t->locate(QStringLiteral("Name"), QStringLiteral("Özdemir")));
    ASSERT_TRUE(t->edit());
    t->fieldByName(QStringLiteral("Klasse_ID"))->setValue(2);
    ASSERT_TRUE(t->post());
    // Özdemir changed from class 1 to 2 and now comes first, because the rows keep their load
    // order and not the order in which they got the value.
    EXPECT_EQ(klasse("Klasse_ID = 2"), (QStringList{"Özdemir", "Schäfer", "O'Brien"}));
    EXPECT_EQ(klasse("Klasse_ID = 1"), QStringList{"Müller"});
    // appended, loaded and deleted rows
    ASSERT_TRUE(t->append());
    t->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Neu"));
    t->fieldByName(QStringLiteral("Klasse_ID"))->setValue(1);
    ASSERT_TRUE(t->post());
    // On an open table `loadRows` adds to the rows already there, and a row may have fewer values
    // than the table has fields.
    ASSERT_TRUE(t->loadRows({{7, QStringLiteral("Geladen"), 1}}));
    EXPECT_EQ(klasse("Klasse_ID = 1"), (QStringList{"Müller", "Neu", "Geladen"}));
    ASSERT_TRUE(t->locate(QStringLiteral("Name"), QStringLiteral("Müller")));
    ASSERT_TRUE(t->remove());
    EXPECT_EQ(klasse("Klasse_ID = 1"), (QStringList{"Neu", "Geladen"}));
    // The rows go but the fields stay, so the same filter can still be set and finds nothing, not
    // even rows remembered from before.
    t->emptyTable();
    EXPECT_TRUE(klasse("Klasse_ID = 1").isEmpty());

    // Texts compare with a number as numbers.
    MemTable codes;
    codes.addField(QStringLiteral("Name"), FieldType::String, 10);
    codes.addField(QStringLiteral("Code"), FieldType::String, 10);
    // "5" and "05" are different texts but the same number, so both match; "x" is no number and
    // NULL matches nothing.
    ASSERT_TRUE(codes.loadRows({{"a", "5"}, {"b", "05"}, {"c", "x"}, {"d", QVariant()}, {"e", "6"}}));
    ASSERT_TRUE(codes.setFilter(QStringLiteral("Code = 5")));
    ASSERT_TRUE(codes.setFiltered(true));
    EXPECT_EQ(visibleNames(codes), (QStringList{"a", "b"}));
}

TEST(MemTable, SortsByGermanRulesOverSeveralFields)
{
    auto t = students();
    ASSERT_TRUE(t->setSortOrder(QStringLiteral("Name")));
    // The umlaut sorts with its base letter: Özdemir stands among the names with O and not after
    // Z.
    EXPECT_EQ(visibleNames(*t), (QStringList{"Müller", "O'Brien", "Oberhauser", "Özdemir", "Schäfer"}));
    // The second field decides only within equal values of the first: class 3 is Oberhauser, class
    // 2 is O'Brien before Schäfer, class 1 is Müller before Özdemir.
    ASSERT_TRUE(t->setSortOrder(QStringLiteral("Klasse_ID DESC; Name")));
    EXPECT_EQ(visibleNames(*t), (QStringList{"Oberhauser", "O'Brien", "Schäfer", "Müller", "Özdemir"}));
    // `:D` is a second way to write a descending field.
    ASSERT_TRUE(t->setSortOrder(QStringLiteral("Note:D")));
    EXPECT_EQ(visibleNames(*t).first(), QStringLiteral("O'Brien"));
    EXPECT_EQ(visibleNames(*t).last(), QStringLiteral("Schäfer")); // NULL last when descending
    EXPECT_FALSE(t->setSortOrder(QStringLiteral("Gibts")));
    // A posted row moves to its place in the order.
    ASSERT_TRUE(t->setSortOrder(QStringLiteral("Name")));
    // The new row starts at the end and moves to second place when posted. The current record goes
    // with it, as the last check of this test shows.
    ASSERT_TRUE(t->append());
    t->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Nagel"));
    ASSERT_TRUE(t->post());
    EXPECT_EQ(visibleNames(*t),
              (QStringList{"Müller", "Nagel", "O'Brien", "Oberhauser", "Özdemir", "Schäfer"}));
    EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Nagel"));
}

// A posted row goes where a full sort of the rows puts it: equal keys in read order, NULL first
// (last when descending), texts by German rules without regard to case.
TEST(MemTable, APostedRowTakesThePlaceTheFullSortGivesIt)
{
    // One change to a table, ending in a post. Fields beyond the given values are not touched.
    struct Step
    {
        int locateId;        // 0: append; < 0: insert before the row with that ID; > 0: edit it
        QVariantList values; // ID, Name, Klasse_ID, Note; "=" leaves the field as it is
    };
    const QString same = QStringLiteral("=");
    const QVariant null;
    // The steps aim at ties and NULLs. Rows 1, 10 and 11 come to hold the same name apart from
    // case, row 15 is put directly before row 10 with an equal name and class, row 10 loses its
    // Note, row 2 loses its class, and row 16 has no name while row 12 has an empty one. Every
    // step works on the rows the earlier ones left, so their order matters.
    const std::vector<Step> steps = {
        {0, {10, "Müller", 2, 2.0}},
        {0, {11, "müller", 2, null}},
        {0, {12, "", null, 1.0}},
        {-3, {13, "Özdemir", 1, 2.0}},
        {1, {same, "Müller", 2, same}},
        {10, {same, same, same, null}},
        {0, {14, "Abel", 3, 2.0}},
        {-10, {15, "Müller", 2, 2.0}},
        {2, {same, "Zander", null, same}},
        {0, {16, null, 1, 1.5}},
        {5, {same, "Oberhauser", same, 3.7}},
    };
    const auto ids = [](Dataset &t) {
        QList<int> out;
        const int id = t.fieldIndex(QStringLiteral("ID"));
        for (int row = 0; row < t.recordCount(); ++row)
            out << t.rowValue(row, id).toInt();
        return out;
    };
    // The checks inside return from this lambda and not from the test, so a failing step is
    // reported and the loop goes on. The lambda has to return nothing for ASSERT to compile.
    const auto apply = [&](MemTable &t, const Step &step) {
        // `edit` and `insert` both work at the current row, so that row has to be found first;
        // `append` needs none.
        if (step.locateId != 0)
            ASSERT_TRUE(t.locate(QStringLiteral("ID"), std::abs(step.locateId)));
        ASSERT_TRUE(step.locateId > 0 ? t.edit() : step.locateId < 0 ? t.insert() : t.append());
        // Position f in the list is field f of the table. A NULL in the list differs from the "="
        // mark and is therefore written, which empties the field.
        for (int f = 0; f < step.values.size(); ++f)
            if (step.values[f] != QVariant(same))
                ASSERT_TRUE(t.field(f)->setValue(step.values[f]));
        ASSERT_TRUE(t.post()) << t.lastError().toStdString();
    };
    for (const char *order :
         {"Name", "Klasse_ID DESC; Name", "Note:D; Klasse_ID", "Klasse_ID; Note DESC; Name DESC"}) {
        SCOPED_TRACE(order);
        // Both tables get the same steps. `sorted` has its order set once and must place each
        // posted row by itself; `reference` is sorted again after each step and gives the expected
        // order.
        auto sorted = students();
        auto reference = students();
        ASSERT_TRUE(sorted->setSortOrder(QString::fromLatin1(order)));
        for (size_t n = 0; n < steps.size(); ++n) {
            SCOPED_TRACE(n);
            apply(*sorted, steps[n]);
            apply(*reference, steps[n]);
            // the reference sorted in full after every post
            ASSERT_TRUE(reference->setSortOrder(QString()));
            ASSERT_TRUE(reference->setSortOrder(QString::fromLatin1(order)));
            EXPECT_EQ(ids(*sorted), ids(*reference));
            // Besides the order, the current record must be the same in both tables after the
            // post.
            EXPECT_EQ(sorted->fieldByName(QStringLiteral("ID"))->asInteger(),
                      reference->fieldByName(QStringLiteral("ID"))->asInteger());
        }
    }
}

TEST(MemTable, LocateLookupAndBookmarksFollowSortAndFilter)
{
    auto t = students();
    // Descending, the names run Schäfer, Özdemir, Oberhauser, O'Brien, Müller, which puts
    // Oberhauser at record 3; `recNo` counts from 1.
    ASSERT_TRUE(t->setSortOrder(QStringLiteral("Name DESC")));
    ASSERT_TRUE(t->locate(QStringLiteral("Name"), QStringLiteral("Oberhauser")));
    EXPECT_EQ(t->recNo(), 3);
    // The bookmark stands for the row and not for position 3: it still leads to Oberhauser after
    // the sort by ID has moved him to the end.
    const Bookmark mark = t->bookmark();
    // Lookup answers without moving.
    EXPECT_EQ(t->lookup(QStringLiteral("ID"), 2, QStringLiteral("Name")).toString(),
              QStringLiteral("Özdemir"));
    // For several key fields the names are joined by semicolons and the values come as a list in
    // the same order.
    EXPECT_EQ(t->lookup(QStringLiteral("Klasse_ID;Name"), QVariantList{2, QStringLiteral("O'Brien")},
                        QStringLiteral("ID"))
                  .toInt(),
              4);
    EXPECT_FALSE(t->lookup(QStringLiteral("ID"), 99, QStringLiteral("Name")).isValid());
    EXPECT_EQ(t->recNo(), 3);
    ASSERT_TRUE(t->setSortOrder(QStringLiteral("ID")));
    EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->asString(),
              QStringLiteral("Oberhauser")); // stays current
    t->first();
    ASSERT_TRUE(t->gotoBookmark(mark));
    EXPECT_EQ(t->fieldByName(QStringLiteral("ID"))->asInteger(), 5);
    // A filter that hides the row makes its bookmark unusable and locate finds only visible rows.
    t->setFilter(QStringLiteral("Klasse_ID < 3"));
    t->setFiltered(true);
    EXPECT_FALSE(t->bookmarkValid(mark));
    EXPECT_FALSE(t->gotoBookmark(mark));
    EXPECT_FALSE(t->locate(QStringLiteral("Name"), QStringLiteral("Oberhauser")));
    // Both options are needed: `sch` is just the beginning of Schäfer and differs from it in case.
    EXPECT_TRUE(t->locate(QStringLiteral("name"), QStringLiteral("sch"),
                          int(LocateOption::PartialKey) | int(LocateOption::CaseInsensitive)));
    EXPECT_EQ(t->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
    EXPECT_TRUE(t->locate(QStringLiteral("Klasse_ID"), QStringLiteral("2"))); // text key for a number
    // Two rows have class 2; the sort by ID makes row 3 the first of them.
    EXPECT_EQ(t->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
    EXPECT_TRUE(t->addIndex(QStringLiteral("Klasse_ID;Name")));
    EXPECT_FALSE(t->addIndex(QStringLiteral("Gibts")));
}

TEST(MemTable, NavigationFlags)
{
    auto t = students();
    EXPECT_TRUE(t->bof());
    EXPECT_FALSE(t->eof());
    int seen = 0;
    // `eof` becomes true when `next` is called on the last row and not on arriving there, so the
    // loop sees all five rows and the current record stays on row 5.
    for (t->first(); !t->eof(); t->next())
        ++seen;
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(t->recNo(), 5);
    // `moveBy` returns the distance really covered: from record 5 there are 4 steps back, not 10.
    // From record 1, two steps forward then give record 3.
    EXPECT_EQ(t->moveBy(-10), -4);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->moveBy(2), 2);
    EXPECT_EQ(t->recNo(), 3);
    t->emptyTable();
    EXPECT_TRUE(t->isEmpty());
    // An empty table is at its beginning and its end at once, so a loop that tests `eof` does not
    // run.
    EXPECT_TRUE(t->bof() && t->eof());
    EXPECT_FALSE(t->next());
}

TEST(MemTable, LookupAndCalculatedFieldsWithCachedListAndRefresh)
{
    MemTable klassen;
    klassen.addField(QStringLiteral("ID"), FieldType::Integer);
    klassen.addField(QStringLiteral("Klasse"), FieldType::String, 10);
    ASSERT_TRUE(klassen.loadRows({{1, QStringLiteral("5a")}, {2, QStringLiteral("6b")}}));

    MemTable t;
    t.addField(QStringLiteral("Name"), FieldType::String, 40);
    t.addField(QStringLiteral("Klasse_ID"), FieldType::Integer);
    // Two lookup fields over the same key and the same source show the difference the cache makes:
    // `cached` answers from a list it has read, `live` asks the source. The second names its key
    // field in lower case, which must find Klasse_ID all the same.
    Field *cached =
        t.addLookupField(QStringLiteral("KlasseCached"), FieldType::String, 10, QStringLiteral("Klasse_ID"),
                         &klassen, QStringLiteral("ID"), QStringLiteral("Klasse"));
    cached->setLookupCache(true);
    Field *live =
        t.addLookupField(QStringLiteral("KlasseLive"), FieldType::String, 10, QStringLiteral("klasse_id"),
                         &klassen, QStringLiteral("ID"), QStringLiteral("Klasse"));
    Field *calc = t.addField(QStringLiteral("Anzeige"), FieldType::String, 60, FieldKind::Calculated);
    // Uses the value of another lookup field, so lookups have to be answered before or during the
    // calculation.
    t.onCalcFields = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("Anzeige"))
            ->setValue(ds.fieldByName(QStringLiteral("Name"))->asString() + QStringLiteral(", ") +
                       ds.fieldByName(QStringLiteral("KlasseLive"))->asString());
    };
    // Rows carry values for the data fields alone; the lookup and calculated fields fill
    // themselves.
    ASSERT_TRUE(t.loadRows(
        {{QStringLiteral("Jürgen"), 1}, {QStringLiteral("Ayşe"), 2}, {QStringLiteral("Nina"), 7}}));
    EXPECT_EQ(cached->kind(), FieldKind::Lookup);
    EXPECT_EQ(cached->asString(), QStringLiteral("5a"));
    EXPECT_EQ(calc->asString(), QStringLiteral("Jürgen, 5a"));
    t.last();
    EXPECT_TRUE(cached->isNull());                     // no class 7
    EXPECT_FALSE(calc->setValue(QStringLiteral("x"))); // calculated fields are not set from outside

    // Class 1 is renamed in the source while `t` stays open. Setting the name in `t` then
    // recalculates the row still in edit, before any post: `calc` shows the new name together with
    // the live `5c`, while the cached field keeps `5a`.
    klassen.first();
    klassen.edit();
    klassen.fieldByName(QStringLiteral("Klasse"))->setValue(QStringLiteral("5c"));
    ASSERT_TRUE(klassen.post());
    t.first();
    t.edit();
    t.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Jörg"));
    EXPECT_EQ(live->asString(), QStringLiteral("5c"));
    EXPECT_EQ(cached->asString(), QStringLiteral("5a")); // cached until refreshed
    EXPECT_EQ(calc->asString(), QStringLiteral("Jörg, 5c"));
    ASSERT_TRUE(t.post());
    t.refreshLookupLists(&klassen);
    EXPECT_EQ(cached->asString(), QStringLiteral("5c"));
    // Choosing a lookup value sets the key field.
    t.edit();
    // The value is searched in the source and its key written back: `6b` has ID 2, so Klasse_ID
    // becomes 2. `9z` is not in the source and is refused, because there would be no key to store.
    ASSERT_TRUE(live->setValue(QStringLiteral("6b")));
    EXPECT_EQ(t.fieldByName(QStringLiteral("Klasse_ID"))->asInteger(), 2);
    EXPECT_FALSE(live->setValue(QStringLiteral("9z")));
    // Cancelling takes back the key that was set through the lookup field.
    t.cancel();
    EXPECT_EQ(t.fieldByName(QStringLiteral("Klasse_ID"))->asInteger(), 1);
}

// A cached list outlives the opens of its own data set (a detail reopened for each student), but an
// open after the lookup data set's rows changed reads it again.
TEST(MemTable, CachedLookupListReadAgainOnOpenOnlyAfterItsSourceChanged)
{
    MemTable klassen;
    klassen.addField(QStringLiteral("ID"), FieldType::Integer);
    klassen.addField(QStringLiteral("Klasse"), FieldType::String, 10);
    ASSERT_TRUE(klassen.loadRows({{1, QStringLiteral("5a")}}));
    MemTable t;
    t.addField(QStringLiteral("Klasse_ID"), FieldType::Integer);
    Field *klasse =
        t.addLookupField(QStringLiteral("Klasse"), FieldType::String, 10, QStringLiteral("Klasse_ID"),
                         &klassen, QStringLiteral("ID"), QStringLiteral("Klasse"));
    klasse->setLookupCache(true);
    // Closing drops the rows, so the load that follows opens the table afresh with a single row
    // instead of adding to an open one.
    const auto neuOeffnen = [&t] {
        t.close();
        return t.loadRows({{1}});
    };
    ASSERT_TRUE(neuOeffnen());
    EXPECT_EQ(klasse->asString(), QStringLiteral("5a"));
    // Nothing changed in the source in between, so this open may use the kept list and has to give
    // the same answer.
    ASSERT_TRUE(neuOeffnen());
    EXPECT_EQ(klasse->asString(), QStringLiteral("5a"));

    klassen.first();
    klassen.edit();
    klassen.fieldByName(QStringLiteral("Klasse"))->setValue(QStringLiteral("5c"));
    ASSERT_TRUE(klassen.post());
    EXPECT_EQ(klasse->asString(), QStringLiteral("5a")); // cached until this data set opens again
    ASSERT_TRUE(neuOeffnen());
    EXPECT_EQ(klasse->asString(), QStringLiteral("5c"));

    // Closing and reloading the source counts as a change just as a posted edit does.
    klassen.close();
    ASSERT_TRUE(klassen.loadRows({{1, QStringLiteral("7d")}}));
    ASSERT_TRUE(neuOeffnen());
    EXPECT_EQ(klasse->asString(), QStringLiteral("7d"));
}

// Calculated values set by index: own-type values are kept as they are, others converted as by
// setValue; each calculation starts from empty fields; outside a calculation nothing is set.
TEST(MemTable, CalculatedValuesByIndex)
{
    MemTable t;
    t.addField(QStringLiteral("Name"), FieldType::String, 40);
    t.addField(QStringLiteral("Jahr"), FieldType::Integer);
    // The index returned by the field is what `setCalcValue` expects; data and calculated fields
    // share one numbering, which makes Name 0.
    const int text =
        t.addField(QStringLiteral("Text"), FieldType::String, 40, FieldKind::Calculated)->index();
    const int zahl =
        t.addField(QStringLiteral("Zahl"), FieldType::Integer, 0, FieldKind::Calculated)->index();
    const int note = t.addField(QStringLiteral("Note"), FieldType::Float, 0, FieldKind::Calculated)->index();
    const int tag = t.addField(QStringLiteral("Tag"), FieldType::Date, 0, FieldKind::Calculated)->index();
    // Each case is one call of `setCalcValue` and what the field holds afterwards. A value of the
    // field's own kind keeps its type, so 7 stays an int, while the text "2025" is converted and
    // arrives as a 64-bit number. "2,5" is read with the decimal comma.
    const struct
    {
        int index;
        QVariant value;
        QVariant stored; // invalid: the field stays empty
    } faelle[] = {
        {text, QStringLiteral("Abel"), QStringLiteral("Abel")},
        {zahl, QStringLiteral("2025"), qint64(2025)}, // text into a number: converted
        {zahl, 7, 7},
        {note, QStringLiteral("2,5"), 2.5},
        {tag, QDate(2026, 2, 28), QDate(2026, 2, 28)},
        {text, 12, QStringLiteral("12")},
        {0, QStringLiteral("Daten"), QVariant()}, // a data field is not set
        {99, QStringLiteral("x"), QVariant()},    // nor a slot that does not exist
    };
    // Declared before the callback because loading the row already runs it once, with case 0.
    int fall = 0;
    bool angenommen = false;
    bool zuvorLeer = true;
    t.onCalcFields = [&](Dataset &ds) {
        // Runs before the new value is set: had the previous case left something in one of the
        // four fields, it would show here.
        for (const int i : {text, zahl, note, tag})
            zuvorLeer = zuvorLeer && !ds.calcRowValue(i).isValid();
        EXPECT_EQ(ds.calcRowValue(0).toString(), QStringLiteral("Abel"));
        // The answer is kept and checked after `recalculate`, outside the callback.
        angenommen = ds.setCalcValue(faelle[fall].index, faelle[fall].value);
    };
    ASSERT_TRUE(t.loadRows({{QStringLiteral("Abel"), 2025}}));
    for (fall = 0; fall < int(std::size(faelle)); ++fall) {
        zuvorLeer = true;
        t.recalculate();
        const auto &f = faelle[fall];
        EXPECT_TRUE(zuvorLeer) << fall;
        EXPECT_EQ(angenommen, f.stored.isValid()) << fall;
        if (f.stored.isValid()) {
            const QVariant v = t.field(f.index)->value();
            // The types are compared separately because two variants with 7 as int and as 64-bit
            // number count as equal.
            EXPECT_EQ(v.metaType(), f.stored.metaType()) << fall;
            EXPECT_EQ(v, f.stored) << fall;
        }
    }
    // The case with index 0 was refused and left the data field as it was.
    EXPECT_EQ(t.field(0)->asString(), QStringLiteral("Abel"));
    // outside a calculation
    EXPECT_FALSE(t.setCalcValue(text, QStringLiteral("x")));
    EXPECT_FALSE(t.calcRowValue(0).isValid());
}

// rowValue answers the row in edit or insert from the edit buffer (its calculated values made
// afresh), every other row from its stored values, and a bad row or column with NULL.
TEST(MemTable, RowValueReadsTheRowInEditFromItsBuffer)
{
    MemTable t;
    t.addField(QStringLiteral("Name"), FieldType::String, 40);
    const int gross =
        t.addField(QStringLiteral("Gross"), FieldType::String, 40, FieldKind::Calculated)->index();
    // Built from field 0 through the calculation's own access, so the result shows which values of
    // the row were used: stored ones or those in edit.
    t.onCalcFields = [gross](Dataset &ds) {
        ds.setCalcValue(gross, ds.calcRowValue(0).toString().toUpper());
    };
    ASSERT_TRUE(t.loadRows({{QStringLiteral("Abel")}, {QStringLiteral("Berg")}, {QStringLiteral("Cem")}}));
    const auto zeile = [&t](int row, int column) { return t.rowValue(row, column).toString(); };
    EXPECT_EQ(zeile(1, gross), QStringLiteral("BERG"));
    // The first index past each end and -1: three rows end at 2, and two columns end at 1.
    for (const auto &[row, column] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}})
        EXPECT_FALSE(t.rowValue(row, column).isValid()) << row << ' ' << column;

    // `setRecNo` counts from 1 and `rowValue` from 0, so record 2 is row 1.
    ASSERT_TRUE(t.setRecNo(2));
    ASSERT_TRUE(t.edit());
    ASSERT_TRUE(t.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Bauer")));
    EXPECT_EQ(zeile(1, 0), QStringLiteral("Bauer"));
    EXPECT_EQ(zeile(1, gross), QStringLiteral("BAUER"));
    // Another row asked for during the edit must be answered with its own values and not from the
    // buffer.
    EXPECT_EQ(zeile(0, gross), QStringLiteral("ABEL"));
    ASSERT_TRUE(t.cancel());
    // The buffer is gone, so the stored name and its calculated value are back.
    EXPECT_EQ(zeile(1, gross), QStringLiteral("BERG"));

    // The new row is put before the current one and takes index 1. Berg moves to 2 and still has
    // to be read from its stored values.
    ASSERT_TRUE(t.insert());
    ASSERT_TRUE(t.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Ast")));
    EXPECT_EQ(zeile(1, 0), QStringLiteral("Ast"));
    EXPECT_EQ(zeile(1, gross), QStringLiteral("AST"));
    EXPECT_EQ(zeile(2, 0), QStringLiteral("Berg"));
    ASSERT_TRUE(t.post());
    EXPECT_EQ(zeile(1, gross), QStringLiteral("AST"));
    EXPECT_EQ(t.recordCount(), 4);
}

TEST(MemTable, DetailFiltersByMasterFields)
{
    MemTable klassen;
    klassen.addField(QStringLiteral("ID"), FieldType::Integer);
    ASSERT_TRUE(klassen.loadRows({{1}, {2}, {3}}));
    DataSource src(&klassen);
    auto t = students();
    // The arguments pair the ID of the master with Klasse_ID of the detail. The rows are limited
    // at once, without `setFiltered`, and follow each move of the master.
    t->setMasterSource(&src, QStringLiteral("ID"), QStringLiteral("Klasse_ID"));
    EXPECT_EQ(visibleNames(*t), (QStringList{"Müller", "Özdemir"}));
    klassen.next();
    EXPECT_EQ(visibleNames(*t), (QStringList{"Schäfer", "O'Brien"}));
    klassen.last();
    EXPECT_EQ(visibleNames(*t), QStringList{"Oberhauser"});
    // Removing the last class makes the one before it current, so the detail has to switch to the
    // students of class 2.
    klassen.remove();
    EXPECT_EQ(visibleNames(*t), (QStringList{"Schäfer", "O'Brien"}));
}

TEST(MemTable, DisableControlsNotifiesOnceAtTheEnd)
{
    auto t = students();
    DataSource src(t.get());
    int dataChanges = 0, stateChanges = 0;
    src.onDataChange = [&](DataSource &, Field *) { ++dataChanges; };
    src.onStateChange = [&](DataSource &) { ++stateChanges; };
    t->disableControls();
    // The calls are counted: after two of them the first `enableControls` must still report
    // nothing.
    t->disableControls(); // nested
    // Five edits and posts would otherwise report many times. They are collapsed into one data
    // change and one state change, the latter although the table is back in browse at the end.
    for (t->first(); !t->eof(); t->next()) {
        t->edit();
        t->fieldByName(QStringLiteral("Note"))->setValue(1.0);
        t->post();
    }
    t->enableControls();
    EXPECT_EQ(dataChanges, 0);
    t->enableControls();
    EXPECT_EQ(dataChanges, 1);
    EXPECT_EQ(stateChanges, 1);
    // The loop left the table on row 5, so `next` has no row to go to and reports nothing.
    t->next();
    t->first();
    EXPECT_EQ(dataChanges, 2); // only the move to the first row changed the record
}

TEST(MemTable, ValidateRefusesAndChangeFollows)
{
    auto t = students();
    Field *note = t->fieldByName(QStringLiteral("Note"));
    QStringList changes;
    // An exception is how the handler refuses. `setValue` catches it, returns false, leaves the
    // old value of 2.5 in place and passes the text on as `lastError`.
    note->onValidate = [](Field &f) {
        if (f.asFloat() > 6)
            throw DatasetError(QStringLiteral("Noten gehen nur bis 6."));
    };
    note->onChange = [&](Field &f) { changes << f.asString(); };
    ASSERT_TRUE(t->edit());
    EXPECT_FALSE(note->setValue(7));
    EXPECT_EQ(t->lastError(), QStringLiteral("Noten gehen nur bis 6."));
    EXPECT_DOUBLE_EQ(note->asFloat(), 2.5);
    // Text is converted with the decimal comma before it is stored. "drei" cannot be converted and
    // is refused, so `onChange` has been called just once, for the accepted value.
    EXPECT_TRUE(note->setValue(QStringLiteral("3,5")));
    EXPECT_FALSE(note->setValue(QStringLiteral("drei")));
    EXPECT_EQ(changes, QStringList{QStringLiteral("3,5")});
    // The old value is the one from before the edit and stays readable until the edit ends.
    EXPECT_EQ(note->oldValue().toDouble(), 2.5);
    EXPECT_EQ(t->modifiedFields(), QList<Field *>{note});
    // A wrong field name reads as NULL and takes no value instead of crashing.
    Field *missing = t->fieldByName(QStringLiteral("Gibts"));
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isNull());
    EXPECT_FALSE(missing->setValue(1));
    EXPECT_FALSE(missing->isModified());
    t->cancel();
    EXPECT_FALSE(note->setValue(1)); // not editing
}

TEST(MemTable, InsertWithoutChangesGoesAwayOnScroll)
{
    auto t = students();
    t->last();
    // The row in insert counts as a row and takes the place of the current one: five rows become
    // six, and the old last row moves to 6.
    ASSERT_TRUE(t->insert());
    EXPECT_EQ(t->recordCount(), 6);
    EXPECT_EQ(t->recNo(), 5); // before the last row
    // While inserting, lookups do not see the new row and it has no old values.
    EXPECT_FALSE(t->lookup(QStringLiteral("Name"), QStringLiteral("Zeta"), QStringLiteral("ID")).isValid());
    // Even with the name entered, the row stays out of lookups until it is posted.
    t->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Zeta"));
    EXPECT_FALSE(t->lookup(QStringLiteral("Name"), QStringLiteral("Zeta"), QStringLiteral("ID")).isValid());
    EXPECT_TRUE(t->fieldByName(QStringLiteral("Name"))->isModified());
    // An old value would be one stored before the insert; there is none, so it is invalid and not
    // empty text.
    EXPECT_FALSE(t->fieldByName(QStringLiteral("Name"))->oldValue().isValid());
    EXPECT_FALSE(t->fieldByName(QStringLiteral("ID"))->isModified());
    ASSERT_TRUE(t->cancel());
    ASSERT_TRUE(t->insert());
    // Nothing was entered since the second `insert`, so moving away drops the row instead of
    // posting an empty one.
    t->first();
    EXPECT_EQ(t->recordCount(), 5);
    EXPECT_EQ(t->state(), DatasetState::Browse);
    // Edit of an empty table turns into an insert.
    t->emptyTable();
    // There is no row to edit, so the caller gets a new one and has to expect the state Insert.
    ASSERT_TRUE(t->edit());
    EXPECT_EQ(t->state(), DatasetState::Insert);
}

TEST(ComponentRegistry, FindsDataSetsByNameInAnyCase)
{
    // The data sets belong to their parent objects and are deleted with them. `module` must be
    // declared before `group`: locals are destroyed in reverse order, so `group` leaves its parent
    // before that parent goes and is not deleted twice.
    QObject module;
    auto *t = new MemTable(&module);
    t->setObjectName(QStringLiteral("mtblNoten"));
    QObject group(&module);
    auto *inner = new MemTable(&group);
    inner->setObjectName(QStringLiteral("mtblPunkte"));
    EXPECT_EQ(findComponent<Dataset>(&module, QStringLiteral("MTBLNOTEN")), t);
    // The search goes down into nested objects: this data set belongs to `group` and is still
    // found from `module`. The type may be the class itself or, as above, its base `Dataset`.
    EXPECT_EQ(findComponent<MemTable>(&module, QStringLiteral("mtblpunkte")), inner);
    EXPECT_EQ(findComponent<Dataset>(&module, QStringLiteral("fehlt")), nullptr);
}

} // namespace

// A cached lookup list answers each kind of key as the list's key texts do: numbers by value after
// conversion to the lookup key's type, the first row of a key winning, texts and two-part keys.
TEST(MemTable, CachedLookupAnswersEveryKindOfKey)
{
    // Three sources with different keys. The double 12 has to answer with its first row, and "007"
    // is a text key that must not be taken for the number 7.
    MemTable zahlen; // whole-number key, 12 twice
    zahlen.addField(QStringLiteral("ID"), FieldType::Integer);
    zahlen.addField(QStringLiteral("Name"), FieldType::String, 20);
    ASSERT_TRUE(zahlen.loadRows({{3, QStringLiteral("drei")},
                                 {12, QStringLiteral("zwölf")},
                                 {12, QStringLiteral("zweite zwölf")},
                                 {-5, QStringLiteral("minus fünf")}}));
    MemTable texte; // text key holding digits
    texte.addField(QStringLiteral("Krz"), FieldType::String, 10);
    texte.addField(QStringLiteral("Name"), FieldType::String, 20);
    ASSERT_TRUE(texte.loadRows({{QStringLiteral("12"), QStringLiteral("Text zwölf")},
                                {QStringLiteral("007"), QStringLiteral("Null-null-sieben")}}));
    MemTable paare; // two-part key
    paare.addField(QStringLiteral("ID"), FieldType::Integer);
    paare.addField(QStringLiteral("Krz"), FieldType::String, 10);
    paare.addField(QStringLiteral("Name"), FieldType::String, 20);
    ASSERT_TRUE(paare.loadRows({{1, QStringLiteral("a"), QStringLiteral("eins a")},
                                {1, QStringLiteral("b"), QStringLiteral("eins b")}}));

    MemTable t;
    // No conversion happens when a key is stored, so one column can hold int, double, text and
    // NULL, and each lookup field has to convert it to the key type of its own source.
    t.addField(QStringLiteral("Schluessel"), FieldType::Unknown); // keeps each value's own type
    t.addField(QStringLiteral("Teil"), FieldType::String, 10);
    Field *zahl =
        t.addLookupField(QStringLiteral("Zahl"), FieldType::String, 20, QStringLiteral("Schluessel"), &zahlen,
                         QStringLiteral("ID"), QStringLiteral("Name"));
    Field *text =
        t.addLookupField(QStringLiteral("Text"), FieldType::String, 20, QStringLiteral("Schluessel"), &texte,
                         QStringLiteral("Krz"), QStringLiteral("Name"));
    Field *paar =
        t.addLookupField(QStringLiteral("Paar"), FieldType::String, 20, QStringLiteral("Schluessel;Teil"),
                         &paare, QStringLiteral("ID; Krz"), QStringLiteral("Name"));
    for (Field *f : {zahl, text, paar})
        f->setLookupCache(true);

    struct Fall
    {
        QVariant schluessel;
        QVariant teil;
        QString zahl, text, paar; // empty: NULL
    };
    // The same key may answer differently per source. 12, 12.0 and "12" all become the number 12
    // and the text "12". "007" finds the text key, but as a number it is 7, which `zahlen` does
    // not have; the number 7 in turn becomes "7" and misses "007". For the pair both parts must
    // match: "1" with "b" is converted and found, 1 with "c" is not. A NULL key finds nothing.
    const QList<Fall> faelle = {
        {3, QStringLiteral("a"), QStringLiteral("drei"), {}, {}},
        {qlonglong(12), {}, QStringLiteral("zwölf"), QStringLiteral("Text zwölf"), {}},
        {12.0, {}, QStringLiteral("zwölf"), QStringLiteral("Text zwölf"), {}},
        {QStringLiteral("12"), {}, QStringLiteral("zwölf"), QStringLiteral("Text zwölf"), {}},
        {-5, {}, QStringLiteral("minus fünf"), {}, {}},
        {QStringLiteral("007"), {}, {}, QStringLiteral("Null-null-sieben"), {}},
        {7, {}, {}, {}, {}},
        {QStringLiteral("x"), {}, {}, {}, {}},
        {99, {}, {}, {}, {}},
        {QVariant(), QStringLiteral("a"), {}, {}, {}},
        {1, QStringLiteral("a"), {}, {}, QStringLiteral("eins a")},
        {QStringLiteral("1"), QStringLiteral("b"), {}, {}, QStringLiteral("eins b")},
        {1, QStringLiteral("c"), {}, {}, {}},
    };
    // Just the two data fields are loaded; the three results come from the lookup fields.
    QList<QVariantList> zeilen;
    for (const Fall &f : faelle)
        zeilen.append({f.schluessel, f.teil});
    // Twice: the second open reads the lists kept from the first.
    for (int runde = 0; runde < 2; ++runde) {
        t.close();
        ASSERT_TRUE(t.loadRows(zeilen));
        int i = 0;
        // The rows are loaded in the order of `faelle` and not sorted, so counter and current row
        // run in step.
        for (bool ok = t.first(); ok && !t.eof(); ok = t.next(), ++i) {
            SCOPED_TRACE(i);
            const Fall &f = faelle[i];
            // `asString` alone could not tell NULL from an empty text.
            EXPECT_EQ(zahl->isNull(), f.zahl.isEmpty());
            EXPECT_EQ(zahl->asString(), f.zahl);
            EXPECT_EQ(text->asString(), f.text);
            EXPECT_EQ(paar->asString(), f.paar);
        }
        // Makes sure the loop went over every case and did not end early.
        EXPECT_EQ(i, faelle.size());
    }
}

// Rows of several hundred, more than one block of rows: deleting, inserting, posting, sorting,
// filtering, bookmarks and a reload keep every row's values.
TEST(MemTable, ManyRowsKeepTheirValuesThroughDeletesInsertsAndReloads)
{
    MemTable t;
    t.addField(QStringLiteral("ID"), FieldType::Integer);
    t.addField(QStringLiteral("Name"), FieldType::String, 20);
    QList<QVariantList> zeilen;
    for (int i = 1; i <= 700; ++i)
        zeilen.append({i, QStringLiteral("Schüler %1").arg(i)});
    ASSERT_TRUE(t.loadRows(zeilen));
    ASSERT_EQ(t.recordCount(), 700);
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), 650));
    // Taken before anything is deleted: the rows removed next lie before row 650, so its position
    // changes while the bookmark must still lead to it.
    const Bookmark merke = t.bookmark();
    for (int id : {1, 64, 65, 192, 193, 500}) { // first rows of blocks and their neighbours
        // Searching by ID and not by position keeps the list correct while each deletion moves the
        // later rows up.
        ASSERT_TRUE(t.locate(QStringLiteral("ID"), id));
        ASSERT_TRUE(t.remove());
    }
    ASSERT_TRUE(t.append());
    t.fieldByName(QStringLiteral("ID"))->setValue(701);
    t.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Jürgen"));
    ASSERT_TRUE(t.post());
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), 300));
    ASSERT_TRUE(t.edit());
    t.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Ayşe"));
    ASSERT_TRUE(t.post());
    // 700 rows less the 6 deleted plus the appended one.
    EXPECT_EQ(t.recordCount(), 695);
    ASSERT_TRUE(t.gotoBookmark(merke));
    EXPECT_EQ(t.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Schüler 650"));

    ASSERT_TRUE(t.setSortOrder(QStringLiteral("ID DESC")));
    ASSERT_TRUE(t.first());
    // 701 is now the highest ID, so the appended row comes first.
    EXPECT_EQ(t.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Jürgen"));
    ASSERT_TRUE(t.setFilter(QStringLiteral("ID < 3")));
    ASSERT_TRUE(t.setFiltered(true));
    EXPECT_EQ(t.recordCount(), 1); // 1 was deleted
    EXPECT_EQ(t.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Schüler 2"));
    ASSERT_TRUE(t.setFiltered(false));
    // Filter and sort are both taken off before the rows are summed; with the filter on, the sum
    // would miss rows.
    ASSERT_TRUE(t.setSortOrder({}));

    qint64 summe = 0;
    for (bool ok = t.first(); ok && !t.eof(); ok = t.next()) {
        const int id = t.fieldByName(QStringLiteral("ID"))->asInteger();
        summe += id;
        const QString name = t.fieldByName(QStringLiteral("Name"))->asString();
        // Two rows have names of their own; for the others the name is derived from the ID, so a
        // value that slipped into another row is noticed.
        EXPECT_EQ(name, id == 701   ? QStringLiteral("Jürgen")
                        : id == 300 ? QStringLiteral("Ayşe")
                                    : QStringLiteral("Schüler %1").arg(id));
    }
    // 245350 for the numbers 1 to 700, less 1015 for the deleted ones, plus 701, gives 245036. A
    // row lost or visited twice would change the sum.
    EXPECT_EQ(summe, 700 * 701 / 2 - (1 + 64 + 65 + 192 + 193 + 500) + 701);

    t.close();
    // Far fewer rows than before: none of the old 695 may show through after the close.
    ASSERT_TRUE(t.loadRows(zeilen.mid(0, 3)));
    EXPECT_EQ(t.recordCount(), 3);
    ASSERT_TRUE(t.last());
    EXPECT_EQ(t.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Schüler 3"));
}
