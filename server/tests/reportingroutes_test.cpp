// The report data route: rows of the fixed statements for master IDs, and what it refuses.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace reportingroutes_test {

// The school name must match the schema that SetUp creates, and the trailing slash lets post()
// append just the name of the data source.
constexpr const char *kPath = "/db/berichtsschule/tessil3/reporting/";

// Starts a server with one filled school for each test. The rows are written directly through c,
// while the tests read them over HTTP.
class ReportingRouteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        auto res = server.rootClient()->Post("/api/schema/root/create/berichtsschule",
                                             R"({"user":"bericht_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        ovrak::SchemaEntry entry;
        ASSERT_TRUE(server.server().registry().find(QStringLiteral("berichtsschule"), &entry));
        ASSERT_TRUE(server.server().databases().open(entry, c));
        // A failed ASSERT leaves only this lambda, so SetUp goes on with its next statement. The
        // failure is still fatal for the test, and GoogleTest then does not run its body.
        auto exec = [this](const QString &sql, const QVariantList &values = {}) {
            ASSERT_TRUE(c.execute(sql, values)) << c.lastErrorText().toStdString() << sql.toStdString();
        };
        exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (7, 2025, 1)");
        exec("INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID) VALUES (3, '07b', 7)");
        // Deutsch sorts before Mathematik. The grade rows below have the lower ID on Mathematik,
        // so an answer ordered by grade ID would be noticed.
        exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sortierung) VALUES (1, 'D', "
             "'Deutsch', 1), "
             "(2, 'M', 'Mathematik', 2)");
        // 700 students: more than one chunk of IDs.
        ASSERT_TRUE(c.begin());
        // Odd IDs get "+" and even ones "-", so student 2 is reported with volljaehrig false. One
        // transaction spares a commit for each of the 1400 inserts.
        for (int id = 1; id <= 700; ++id) {
            exec("INSERT INTO Schueler (ID, Name, Vorname, Geburtsdatum, Volljaehrig, "
                 "Schuljahresabschnitts_ID) "
                 "VALUES (?, ?, 'Kim', '2012-05-04 00:00:00', ?, 7)",
                 {id, QStringLiteral("Name%1").arg(id), id % 2 ? "+" : "-"});
            // A section's ID is its student's ID plus 1000: section 1003 belongs to student 3, and
            // 1699 to student 699.
            exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                 "WechselNr, "
                 "Klassen_ID, ASDJahrgang, SumFehlStd) VALUES (?, ?, 7, 0, 3, '07', 4)",
                 {1000 + id, id});
        }
        ASSERT_TRUE(c.commit());
        // Student 1 gets two grades and student 699 one. The second row has NULL in Warndatum and
        // Kursart, which the answer must leave out, and "-" in AufZeugnis, which must become
        // false.
        exec(
            "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, AufZeugnis, Warndatum, "
            "Wochenstunden, Kursart) VALUES (1, 1001, 2, '2-', '+', '2025-11-03 10:30:00', 4, 'PUK'), "
            "(2, 1001, 1, '1', '-', NULL, 3, NULL), (3, 1699, 1, '4', '+', NULL, NULL, NULL)");
    }

    // With credentials set to false the request carries no sign-in at all; a wrong password is
    // tested separately.
    httplib::Result post(const std::string &name, const std::string &body, bool credentials = true)
    {
        auto client = credentials ? server.rootClient() : server.client();
        return client->Post(std::string(kPath) + name, body, "application/json");
    }

    // Declared before c, so the connection is closed before the server is destroyed.
    test::TestServer server;
    db::Connection c;
};

} // namespace reportingroutes_test

using reportingroutes_test::ReportingRouteTest;

TEST_F(ReportingRouteTest, RowsCarryTheDefinitionsMembersOfEachType)
{
    // No student has the ID 5000, so the three rows are the two grades of student 1 and the one of
    // student 699.
    auto res = post("Schueler_Leistungen", "[1, 699, 5000]");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    // ordered_json keeps the members as they were sent. Plain json would sort them by name, and
    // the comparison of the dump could not show their order.
    const auto rows = nlohmann::ordered_json::parse(res->body);
    ASSERT_EQ(rows.size(), 3u);
    // Subjects in their order; members in the definition's order, nulls left out.
    EXPECT_EQ(rows[0].dump(),
              R"({"idSchueler":1,"fach":"D","note":"1","bezeichnung":"Deutsch","aufZeugnis":false,)"
              R"("wochenstunden":3.0})");
    EXPECT_EQ(rows[1]["fach"], "M");
    EXPECT_EQ(rows[1]["aufZeugnis"], true);
    EXPECT_EQ(rows[1]["warndatum"], "2025-11-03 10:30:00");
    EXPECT_EQ(rows[1]["kursart"], "PUK");
    EXPECT_EQ(rows[2]["idSchueler"], 699);

    res = post("schueler", "[2]"); // the name without regard to case
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(nlohmann::ordered_json::parse(res->body)[0].dump(),
              R"({"id":2,"nachname":"Name2","vorname":"Kim","geburtsdatum":"2012-05-04","klasse":"07b",)"
              R"("volljaehrig":false})");

    // The section rows by their own IDs; a definition without attributes gives empty objects.
    res = post("Schueler_Lernabschnitte", "[1003]");
    ASSERT_TRUE(res);
    EXPECT_EQ(
        nlohmann::ordered_json::parse(res->body)[0].dump(),
        R"({"idLernabschnitt":1003,"idSchueler":3,"jahr":2025,"abschnitt":1,"klasse":"07b","jahrgang":"07",)"
        R"("fehlstunden":4})");
    res = post("Schueler_Vermerke", "[1,2]");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "[{},{}]");
}

TEST_F(ReportingRouteTest, IdsAreBoundInChunksAndAnsweredInTheirOrder)
{
    // The IDs are sent from 700 down to 1 but expected from 1 up to 700: the answer follows the
    // ID, not the request, even across the borders of the chunks.
    std::string body = "[";
    for (int id = 700; id >= 1; --id)
        body += std::to_string(id) + (id > 1 ? "," : "]");
    auto res = post("Schueler", body);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const auto rows = nlohmann::ordered_json::parse(res->body);
    ASSERT_EQ(rows.size(), 700u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i]["id"], i + 1);
    res = post("Schueler", "[]");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "[]");
    // Integers that no row has find nothing.
    res = post("Schueler", "[-4, 2, 2]");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    // Student 2 is asked for twice but answered once, and -4 matches no row.
    EXPECT_EQ(nlohmann::ordered_json::parse(res->body).size(), 1u);
}

TEST_F(ReportingRouteTest, RefusesWhatIsNoListOfIdsUnknownNamesAndStrangers)
{
    // 0 to 20000 are 20001 IDs, one more than the route takes.
    std::string many = "[";
    for (int i = 0; i <= 20000; ++i)
        many += std::to_string(i) + (i < 20000 ? "," : "]");
    // The message is searched in the raw JSON body, so quotes inside it appear with their
    // backslash. 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but not a
    // signed one. The empty message of the 401 case matches any body, so only its status counts
    // there.
    const struct
    {
        const char *name;
        std::string body;
        bool credentials;
        int status;
        const char *message;
    } cases[] = {
        {"Schueler", R"({"ids":[1]})", true, 400, "JSON-Liste von Master-IDs"},
        {"Schueler", "[1, \"2\"]", true, 400, "Die Master-ID \\\"2\\\" ist keine ganze Zahl."},
        {"Schueler", "[1.5]", true, 400, "keine ganze Zahl"},
        {"Schueler", "[1, 2", true, 400, "JSON-Liste"},
        {"Schueler", "[18446744073709551615]", true, 400, "ist ungültig"},
        {"Schueler", many, true, 400, "höchstens 20000 Master-IDs"},
        {"Unbekannt", "[1]", true, 404, "Die Report-Datenquelle \\\"Unbekannt\\\" ist nicht vorhanden."},
        {"Schueler;DROP", "[1]", true, 404, "nicht vorhanden"},
        {"Schueler", "[1]", false, 401, ""},
    };
    for (const auto &k : cases) {
        // Cuts the body to 40 characters, as the list of 20001 IDs would flood the trace.
        SCOPED_TRACE(std::string(k.name) + " " + k.body.substr(0, 40));
        auto res = post(k.name, k.body, k.credentials);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, k.status);
        EXPECT_NE(res->body.find(k.message), std::string::npos) << res->body;
    }
    // A wrong password is no sign-in either.
    auto res = server.client(QStringLiteral("root"), QStringLiteral("falsch"))
                   ->Post(std::string(reportingroutes_test::kPath) + "Schueler", "[1]", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
}
