// Report data rows: what each kind of member gives each field type, and the reader straight from
// the text against the one through the JSON document.

#include <QDate>
#include <QDateTime>
#include <cmath>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/reportrows.h"

namespace reportrows_test {

// Checks rest::ReportRowReader, which turns a JSON array of objects into rows of QVariant with one
// value for each field of a table. readFlat works straight on the text and returns false when it
// leaves the answer to the other way, readGeneral goes through the JSON document, and read() picks
// between them. The tests feed the same bytes to both ways and compare type as well as value
// through sameValue. The order of the fields added here gives the column numbers 0 to 6 that the
// first case table uses, so it must stay.
void defineRows(db::MemTable &table)
{
    table.addField(QStringLiteral("id"), db::FieldType::Integer);
    table.addField(QStringLiteral("ok"), db::FieldType::Boolean);
    table.addField(QStringLiteral("zahl"), db::FieldType::Float);
    table.addField(QStringLiteral("datum"), db::FieldType::DateTime);
    table.addField(QStringLiteral("tag"), db::FieldType::Date);
    table.addField(QStringLiteral("text"), db::FieldType::String, 255);
    table.addField(QStringLiteral("memo"), db::FieldType::WideMemo);
}

// Same type and value; a double also by its sign, so that -0 and 0 count apart; a date-time by its
// clock time, and with zone only where both readers are compared.
::testing::AssertionResult sameValue(const QVariant &a, const QVariant &b, bool withZone = true)
{
    // An invalid QVariant is an empty field, so both sides must be invalid or share one type.
    // qint64(1) against int 1 fails here although the numbers agree, which is why the case
    // "id":true expects a plain int 1 and "id":7 a qint64.
    if (a.isValid() != b.isValid() || (a.isValid() && a.metaType() != b.metaType()))
        return ::testing::AssertionFailure()
               << a.typeName() << " " << a.toString().toStdString() << " against " << b.typeName() << " "
               << b.toString().toStdString();
    // For doubles 0.0 == -0.0 holds, so signbit is what tells the two apart.
    if (a.metaType().id() == QMetaType::Double &&
        (a.toDouble() != b.toDouble() || std::signbit(a.toDouble()) != std::signbit(b.toDouble())))
        return ::testing::AssertionFailure() << a.toDouble() << " against " << b.toDouble();
    // Date and time are compared apart from the zone because QDateTime's own operator compares
    // points in time: 08:15 UTC and 08:15 local time differ for it on a machine outside UTC.
    if (a.metaType().id() == QMetaType::QDateTime &&
        (a.toDateTime().date() != b.toDateTime().date() || a.toDateTime().time() != b.toDateTime().time() ||
         (withZone && a.toDateTime().timeSpec() != b.toDateTime().timeSpec())))
        return ::testing::AssertionFailure() << a.toString().toStdString() << " against "
                                             << b.toString().toStdString();
    // Date-times stay out of the general comparison, which would bring the zone back in. Two
    // invalid values pass here as equal.
    if (a.metaType().id() != QMetaType::QDateTime && a != b)
        return ::testing::AssertionFailure() << a.toString().toStdString() << " against "
                                             << b.toString().toStdString();
    return ::testing::AssertionSuccess();
}

// The ASSERTs leave this function alone and keep the loops from indexing past the shorter list;
// the calling test goes on.
void expectSameRows(const QList<QVariantList> &a, const QList<QVariantList> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype r = 0; r < a.size(); ++r) {
        ASSERT_EQ(a[r].size(), b[r].size());
        for (qsizetype f = 0; f < a[r].size(); ++f)
            EXPECT_TRUE(sameValue(a[r][f], b[r][f])) << "row " << r << " field " << f;
    }
}

// Gives local time, so checks against it compare with withZone false.
QDateTime clock(int y, int m, int d, int h = 0, int n = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n));
}

} // namespace reportrows_test

using reportrows_test::clock;
using reportrows_test::defineRows;
using reportrows_test::expectSameRows;
using reportrows_test::sameValue;

// One member per row, into the field of its name; every other field stays empty.
TEST(ReportRows, EachKindOfMemberGivesTheFieldsValueOrLeavesItEmpty)
{
    struct Case
    {
        const char *member; // "name":value
        int field;
        QVariant expected; // invalid: no row (the object has no value)
    };
    const QVariant none;
    // The type of expected counts as much as the number: 2.9 loses its fraction and comes as
    // qint64 2. 9007199254740993 is 2^53 + 1, which no double holds, so 9007199254740992 is
    // expected.
    const Case cases[] = {
        {R"("id":7)", 0, qint64(7)},
        {R"("id":-0)", 0, qint64(0)},
        {R"("id":2.9)", 0, qint64(2)},
        {R"("id":1e3)", 0, qint64(1000)},
        {R"("id":" 12 ")", 0, qint64(12)},
        {R"("id":"zwölf")", 0, none},
        {R"("id":true)", 0, 1},
        {R"("id":null)", 0, none},
        {R"("id":"")", 0, none},
        {R"("ok":false)", 1, false},
        {R"("ok":"TRUE")", 1, true},
        {R"("ok":"ja")", 1, false},
        {R"("ok":0.5)", 1, true},
        {R"("zahl":-0)", 2, 0.0},
        {R"("zahl":-0.0)", 2, 0.0}, // the JSON value keeps no sign of zero
        {R"("zahl":2.5E-1)", 2, 0.25},
        {R"("zahl":9007199254740993)", 2, 9007199254740992.0},
        {R"("zahl":"12.5")", 2, 12.5},
        {R"("zahl":false)", 2, none},
        {R"("datum":"2024-03-01 08:15:00")", 3, clock(2024, 3, 1, 8, 15)},
        {R"("datum":"2024-03-01T08:15:00")", 3, clock(2024, 3, 1, 8, 15)},
        {R"("datum":"2024-03-01xyz")", 3, clock(2024, 3, 1)},
        {R"("datum":"1899-12-30")", 3, none},
        {R"("datum":"0000-00-00")", 3, none},
        {R"("datum":20240301)", 3, none},
        {R"("tag":"2025-11-03")", 4, QDate(2025, 11, 3)},
        {R"("text":"Müller-Lüdenscheidt")", 5, QStringLiteral("Müller-Lüdenscheidt")},
        {R"("text":"\u00e4 \"b\"")", 5, QStringLiteral("ä \"b\"")},
        {R"("text":3)", 5, QStringLiteral("3")},
        {R"("text":0.1)", 5, QStringLiteral("0.1")},
        {R"("text":true)", 5, QStringLiteral("true")},
        {R"("text":[1,2])", 5, none},
        {R"("memo":"a\nb")", 6, QStringLiteral("a\nb")},
        {R"("memo":{"x":1})", 6, none},
        {R"("andere":"x")", 0, none},
    };
    db::MemTable table;
    defineRows(table);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        const QByteArray json = "[{" + QByteArray(c.member) + "}]";
        for (bool flat : {true, false}) {
            // A new reader for each way, so that nothing kept from one run can help the other.
            rest::ReportRowReader reader(table);
            QList<QVariantList> rows;
            if (flat) {
                if (!reader.readFlat(json, rows))
                    continue; // left to the general reader, as read() does
            } else {
                rows = reader.readGeneral(json);
            }
            if (!c.expected.isValid()) {
                EXPECT_TRUE(rows.isEmpty()) << (flat ? "flat" : "general");
                continue;
            }
            ASSERT_EQ(rows.size(), 1) << (flat ? "flat" : "general");
            ASSERT_EQ(rows[0].size(), 7);
            // All seven fields are looked at, so a value that lands in a neighbouring column fails
            // as well.
            for (int f = 0; f < 7; ++f)
                EXPECT_TRUE(sameValue(rows[0][f], f == c.field ? c.expected : QVariant(), false))
                    << (flat ? "flat" : "general") << " field " << f;
        }
    }
}

// Whatever the answer, read() gives what the JSON document gives; the answers the server writes
// are read straight from the text.
TEST(ReportRows, TheTextReaderGivesWhatTheDocumentGivesOrLeavesTheAnswerToIt)
{
    struct Case
    {
        const char *json;
        bool flat; // read without the document
    };
    // Refused by readFlat are, among others, repeated names, escapes, nested values and broken
    // UTF-8: C0 80 is an overlong form, ED A0 80 a surrogate, C3 a cut sequence. Two literals are
    // split before a b, which would otherwise be read as one more hex digit of the escape.
    const Case cases[] = {
        {R"([{"id":1,"ok":true,"zahl":2.5,"datum":"2025-11-03","tag":"2025-11-03","text":"D","memo":"M"},
             {"memo":"x","text":"E","tag":"2025-11-04","datum":"2025-11-03","zahl":3,"ok":null,"id":2},
             {"id":3}, {}, {"andere":[1,{"a":2}]}])",
         false},
        {"  [ { \"id\" : 1 , \"text\" : \"a\" } ,\r\n\t{\"id\":2,\"ok\":false,\"zahl\":-1.5e+2} ]  ", true},
        {R"([{"id":1,"text":"Grüße","memo":"日本語 😀","datum":"2024-02-29 23:59:59"}])", true},
        {"[{\"text\":\"\xEF\xBB\xBF" "bom\"}]", true},
        {"[{\"text\":\"\xEF\xBF\xBF\"}]", true},
        {"[{\"text\":\"\xC0\x80\"}]", false},
        {R"([{"id":1,"andere":"x","weitere":null,"noch":12.5,"zuletzt":true}])", true},
        {R"([])", true},
        {R"([{"id":1,"id":2}])", false},
        {R"([{"text":"a\tb"}])", false},
        {R"([{"id":1},2,"x"])", false},
        {R"({"id":1})", false},
        {R"([{"id":1}] x)", false},
        {R"([{"id":01}])", false},
        {R"([{"id":1.}])", false},
        {R"([{"id":1e400}])", false},
        {R"([{"id":1,}])", false},
        {R"([{"id":1})", false},
        {"[{\"text\":\"\xC3\"}]", false},
        {"[{\"text\":\"\xED\xA0\x80\"}]", false},
        {"[{\"text\":\"a\x01" "b\"}]", false},
        {"", false},
    };
    db::MemTable table;
    defineRows(table);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        rest::ReportRowReader flat(table);
        QList<QVariantList> rows;
        EXPECT_EQ(flat.readFlat(c.json, rows), c.flat);
        // A refusal may come late, as in [{"id":1},2,"x"] after a good object. The rows read until
        // then must be gone, or they would mix with those from the document.
        if (!c.flat) {
            EXPECT_TRUE(rows.isEmpty());
        }
        // readGeneral is the yardstick: read() has to match it in each case, the flat rows only
        // where readFlat took the answer.
        rest::ReportRowReader general(table);
        const QList<QVariantList> expected = general.readGeneral(c.json);
        rest::ReportRowReader either(table);
        expectSameRows(either.read(c.json), expected);
        if (c.flat)
            expectSameRows(rows, expected);
    }
}

// A field whose name is no plain ASCII key is read through the document.
TEST(ReportRows, NamesBeyondAsciiAreMatchedByTheDocument)
{
    // The value 3 is plain, so the name alone is the reason for the refusal, and read() must then
    // take the way through the document.
    db::MemTable table;
    table.addField(QStringLiteral("größe"), db::FieldType::Integer);
    rest::ReportRowReader reader(table);
    QList<QVariantList> rows;
    const QByteArray json = R"([{"größe":3}])";
    EXPECT_FALSE(reader.readFlat(json, rows));
    expectSameRows(reader.read(json), reader.readGeneral(json));
}
