// Filling memory tables from list answers: the adapter, validity years and the accept filter.

#include <QDate>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/resthandler.h"

using rest::TTessilRESTHandler;

namespace {

// Fields must exist before a fill, because JSON members are matched to them by name. The years and
// accept are integer columns, so the tests can check null and number handling on them.
void defineCatalogue(db::MemTable &table)
{
    table.addField(QStringLiteral("ID"), db::FieldType::Integer);
    table.addField(QStringLiteral("Kuerzel"), db::FieldType::String, 20);
    table.addField(QStringLiteral("Bezeichnung"), db::FieldType::String, 100);
    table.addField(QStringLiteral("gueltigVon"), db::FieldType::Integer);
    table.addField(QStringLiteral("gueltigBis"), db::FieldType::Integer);
    table.addField(QStringLiteral("accept"), db::FieldType::Integer);
}

} // namespace

// The first row brings a member without a field, extra. The second leaves out Bezeichnung and
// sends its ID as the text "2", which must still read as the number 2.
TEST(RestLists, AdapterFillsFieldsByNameAndIgnoresUnknownMembers)
{
    db::MemTable table;
    defineCatalogue(table);
    const QByteArray json = R"([{"ID":1,"Kuerzel":"DE","Bezeichnung":"Deutsch \u00e4","extra":5},
                                {"ID":"2","Kuerzel":"EN","gueltigBis":null}])";
    ASSERT_TRUE(TTessilRESTHandler::FillFromJsonArray(table, json));
    ASSERT_EQ(table.recordCount(), 2);
    table.first();
    EXPECT_EQ(table.fieldByName(QStringLiteral("Bezeichnung"))->asString(), QStringLiteral("Deutsch ä"));
    table.next();
    EXPECT_EQ(table.fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    EXPECT_TRUE(table.fieldByName(QStringLiteral("gueltigBis"))->isNull());
}

TEST(RestLists, MalformedAnswerAddsNoRows)
{
    db::MemTable table;
    defineCatalogue(table);
    QString error;
    // The array breaks off after its first object, so even the complete leading row must not reach
    // the table.
    EXPECT_FALSE(TTessilRESTHandler::FillFromJsonArray(table, R"([{"ID":1},)", &error));
    EXPECT_FALSE(error.isEmpty());
    // This is valid JSON but an object instead of an array, which has to be refused as well.
    EXPECT_FALSE(TTessilRESTHandler::FillFromJsonArray(table, R"({"ID":1})", &error));
    EXPECT_EQ(table.recordCount(), 0);
}

TEST(RestLists, DeleteNotAcceptedKeepsOnlyOnes)
{
    db::MemTable table;
    defineCatalogue(table);
    ASSERT_TRUE(TTessilRESTHandler::FillFromJsonArray(
        table,
        R"([{"ID":1,"accept":1},{"ID":2,"accept":0},{"ID":3},{"ID":4,"accept":1},{"ID":5,"accept":2}])"));
    // Row 2 has 0, row 3 has no value and row 5 has 2. All three must go, so accept is compared
    // with exactly 1 and not tested for being non-zero.
    TTessilRESTHandler::DeleteNotAccepted(table);
    QList<int> ids;
    for (table.first(); !table.eof(); table.next())
        ids << table.fieldByName(QStringLiteral("ID"))->asInteger();
    EXPECT_EQ(ids, (QList<int>{1, 4}));
}

TEST(RestLists, FatalFlagSkipsTheRequestAndLeavesTheTableOpen)
{
    TTessilRESTHandler handler;
    handler.FServer = QStringLiteral("127.0.0.1:1"); // never contacted
    // The flag is set before the call. Had a request been tried, port 1 would have left an entry
    // in FFehlerMeldungen.
    handler.FFatalError = true;
    db::MemTable table;
    defineCatalogue(table);
    EXPECT_FALSE(
        handler.ListeHolen(table, handler.url(QStringLiteral("/x")), true, QStringLiteral("der Test")));
    EXPECT_TRUE(table.isActive());
    EXPECT_TRUE(handler.FFehlerMeldungen.isEmpty());
    EXPECT_EQ(handler.request().method, QByteArray("GET"));
}

TEST(RestLists, UnreachableServerNamesTheListAndSetsFatal)
{
    TTessilRESTHandler handler;
    // Nothing is expected to listen on port 1 of the local machine, so the connection fails
    // without any outside server.
    handler.FServer = QStringLiteral("127.0.0.1:1");
    db::MemTable table;
    defineCatalogue(table);
    EXPECT_FALSE(handler.ListeHolen(table, handler.url(QStringLiteral("/x")), true,
                                    QStringLiteral("der Verkehrssprachen")));
    EXPECT_TRUE(handler.FFatalError);
    // An ASSERT, because the next check reads element 0.
    ASSERT_EQ(handler.FFehlerMeldungen.size(), 1);
    EXPECT_TRUE(handler.FFehlerMeldungen[0].startsWith(QStringLiteral("Fehler beim Laden des Kataloges der "
                                                                      "Verkehrssprachen:\r\n")));
    EXPECT_TRUE(table.isActive());
    EXPECT_EQ(table.recordCount(), 0);
}
