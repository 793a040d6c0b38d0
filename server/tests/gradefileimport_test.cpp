// The grade-module file comes back: over real HTTPS, its grades, warnings, absences and remarks
// land on the rows it was exported from, all or none, and the school's and a class's grade lock
// leave grades.

#include <QDir>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "schemaonbackend.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace gradefileimport_test {

using Json = nlohmann::ordered_json;

// A school with teachers MÜL (7) and SCH (8), two students in term 5 and four grade rows: 11 and 12
// of MÜL for student 1, 13 of SCH and 14 of MÜL for student 2.
class GradeFileImport : public ::testing::TestWithParam<dbtest::Backend>
{
protected:
    // Order matters here: the schema must exist before the test's own connection can open it, and
    // the rows go in over that connection, not over HTTP. A grade row reaches its student through
    // a section: row 14 names section 102, which is student 2 in term 5.
    void SetUp() override
    {
        ovrak::SchemaEntry entry;
        test::startWithSchema(GetParam(), maria, schema, server, entry);
        // An ASSERT or a skip inside the helper ends the helper alone, so both are looked up here;
        // otherwise the steps below would go on without a running server.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(server->server().databases().open(entry, c));
        // Row 11 alone has a projection mark and row 12 alone a remark, so a test can see either
        // one kept or cleared. Row 14 starts with NULL as its grade. The texts go through fromUtf8
        // because of the umlaut in MÜL, the value that ties a grade row to its teacher.
        for (const char *sql : {
                 "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (5, 2025, 1)",
                 "INSERT INTO EigeneSchule (ID, Schuljahresabschnitts_ID, AnzahlAbschnitte, AnzJGS_Jahr) "
                 "VALUES (1, 5, 2, 0)",
                 "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz) VALUES (1, '07')",
                 "INSERT INTO EigeneSchule_Faecher (ID, FachKrz) VALUES (1, 'D'), (2, 'M')",
                 "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname) VALUES (7, 'MÜL', 'Müller'), (8, 'SCH', "
                 "'Schmidt')",
                 "INSERT INTO Schueler (ID, Name, Vorname, Status, Gesperrt, Jahrgang_ID, Klasse) VALUES "
                 "(1, 'Arslan', 'Ela', 2, '-', 1, '07a'), (2, 'Berger', 'Tim', 2, '-', 1, '07a')",
                 "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                 "WechselNr) "
                 "VALUES (101, 1, 5, 0), (102, 2, 5, 0)",
                 "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer, NotenKrz, "
                 "Warnung, "
                 "FehlStd, uFehlStd, Lernentw, AufZeugnis, Hochrechnung, HochrechnungStatus) VALUES "
                 "(11, 101, 1, 'MÜL', '3', '-', 2, 0, NULL, '+', 0, 'E'), "
                 "(12, 101, 2, 'MÜL', '4', '-', 0, 0, 'bisher', '+', 0, NULL), "
                 "(13, 102, 1, 'SCH', '2', '-', 1, 1, NULL, '+', 0, NULL), "
                 "(14, 102, 2, 'MÜL', NULL, NULL, NULL, NULL, NULL, '+', 0, NULL)",
             })
            ASSERT_TRUE(c.execute(QString::fromUtf8(sql))) << c.lastErrorText().toStdString() << sql;
    }

    Json exportFile(int teacher = 7)
    {
        // Each call asks the server anew, so a test gets the current rows and can alter its copy
        // without affecting the next case.
        auto res = server->rootClient()->Get("/db/" + schema + "/zvq/lehrer/" + std::to_string(teacher));
        EXPECT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        return Json::parse(res->body);
    }

    httplib::Result import(const Json &file)
    {
        // The result is empty when no HTTP answer came, so callers assert it before they read the
        // status.
        return server->rootClient()->Post("/db/" + schema + "/zvq/import", file.dump(), "application/json");
    }

    // Finds the entry by its ID and hands out a reference into the file, so an assignment to it
    // changes what import() sends. The reference holds until the list itself changes, for example
    // by a push_back.
    static Json &entry(Json &file, qint64 id)
    {
        for (Json &e : file["leistungen"])
            if (e["id"] == id)
                return e;
        // An unknown ID fails the test but still has to return something to write to; the static
        // value takes the assignment and leaves the file alone.
        ADD_FAILURE() << "no entry " << id;
        static Json none;
        return none;
    }

    // Every grade row as text, to see that nothing changed.
    std::string rows()
    {
        // ORDER BY makes two calls comparable as plain strings. Row 13 as the fixture made it
        // reads 13|2|-|1|1|NULL|SCH|NULL| and a line break; NULL is spelled out so that it differs
        // from an empty text.
        db::ResultSet rs;
        EXPECT_TRUE(
            c.select(QStringLiteral("SELECT ID, NotenKrz, Warnung, FehlStd, uFehlStd, Lernentw, Fachlehrer, "
                                    "HochrechnungStatus FROM SchuelerLeistungsdaten ORDER BY ID"),
                     rs));
        std::string out;
        for (const QVariantList &r : std::as_const(rs.rows)) {
            for (const QVariant &v : r)
                out += (v.isNull() ? QStringLiteral("NULL") : v.toString()).toStdString() + "|";
            out += "\n";
        }
        return out;
    }

    // Grade, warning, absences, unexcused absences, remark and projection mark of a row.
    QStringList row(int id)
    {
        db::ResultSet rs;
        EXPECT_TRUE(c.select(QStringLiteral("SELECT NotenKrz, Warnung, FehlStd, uFehlStd, Lernentw, "
                                            "HochrechnungStatus FROM SchuelerLeistungsdaten WHERE ID = ?"),
                             rs, {id}));
        QStringList out;
        // A row that does not exist yields an empty list instead of an out-of-range access, and
        // the comparison with the expected values then fails.
        for (const QVariant &v : rs.rows.value(0))
            out << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        return out;
    }

    int storedFiles() const
    {
        return int(QDir(server->dataFolder() + "/zvq/" + QString::fromStdString(schema).toLower())
                       .entryList({"import-*.json"}, QDir::Files)
                       .size());
    }

    // Members are destroyed from the last to the first: the test's connection closes, then the
    // server goes, then the MariaDB object. A new member that uses the server belongs below it.
    test::MariaDbTestSchema maria;
    std::string schema = "noten";
    std::unique_ptr<test::TestServer> server;
    db::Connection c;
};

TEST_P(GradeFileImport, TheTeachersChangesReachTheRowsOfTheExport)
{
    Json file = exportFile();
    ASSERT_EQ(file["leistungen"].size(), 3u) << "11, 12 and 14; 13 is another teacher's";
    // Fields left alone must stay as they were: row 12 keeps its grade 4 while it takes a warning
    // and a remark.
    entry(file, 11)["note"] = "2+";
    entry(file, 11)["fehlstunden"] = 6;
    entry(file, 11)["fehlstundenUnentschuldigt"] = 2;
    entry(file, 12)["warnung"] = "+";
    entry(file, 12)["bemerkung"] = "arbeitet gut mit";
    entry(file, 14)["note"] = "NE";
    const QStringList untouched = row(13);
    auto res = import(file);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 204) << res->body;

    // The written grade ends the projection's mark, as every grade the program writes.
    EXPECT_EQ(row(11), (QStringList{"2+", "-", "6", "2", "NULL", "NULL"}));
    EXPECT_EQ(row(12), (QStringList{"4", "+", "0", "0", "arbeitet gut mit", "NULL"}));
    EXPECT_EQ(row(14).value(0), "NE");
    EXPECT_EQ(row(13), untouched);
    EXPECT_EQ(storedFiles(), 1);

    // The same file again changes nothing more and still counts as taken over.
    const std::string after = rows();
    // By now the rows no longer hold what the export saw: row 11 has 2+ where it had 3. The import
    // must not take that for a conflict.
    res = import(file);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 204) << res->body;
    EXPECT_EQ(rows(), after);
}

TEST_P(GradeFileImport, AFileWithARefusedEntryChangesNoRow)
{
    const struct
    {
        const char *what;
        // Alters the exported file; empty in the case where the database changes instead, hence
        // the test before the call.
        std::function<void(Json &)> change;
        std::string statement; // run after the export
        // 409 where an entry does not fit the rows or the grade catalogue, 400 where the file as a
        // whole cannot be used: wrong form, other schema or unknown teacher.
        int status;
        const char *named;
    } cases[] = {
        {"a row of another teacher",
         [](Json &f) {
             Json other = entry(f, 11);
             other["id"] = 13;
             other["schuelerId"] = 2;
             other["abschnittId"] = 102;
             f["leistungen"].push_back(other);
         },
         "", 409, "Leistung 13"},
        {"a row given to another teacher since the export",
         {},
         "UPDATE SchuelerLeistungsdaten SET Fachlehrer = 'SCH' WHERE ID = 14",
         409,
         "Leistung 14"},
        {"a row of another student", [](Json &f) { entry(f, 12)["schuelerId"] = 2; }, "", 409, "Leistung 12"},
        {"a grade the catalogue does not know", [](Json &f) { entry(f, 12)["note"] = "7"; }, "", 409,
         "Leistung 12 (Note"},
        {"a file of another schema", [](Json &f) { f["schema"] = "andereschule"; }, "", 400, "andereschule"},
        {"a teacher who is not there", [](Json &f) { f["lehrer"]["id"] = 99; }, "", 400, "ID 99"},
        {"absences that are no number", [](Json &f) { entry(f, 12)["fehlstunden"] = "viele"; }, "", 400,
         "nicht das erwartete Format"},
        {"no list of grades", [](Json &f) { f.erase("leistungen"); }, "", 400, "nicht das erwartete Format"},
    };
    // All cases run on one school, so the kept files add up: 1 after the first case, 8 after the
    // last, those refused with 400 among them.
    int delivered = 0;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // The good change to row 11 comes before the case's own. An import that wrote entry by
        // entry and stopped at the bad one would leave grade 1 behind, and rows() would show it.
        Json file = exportFile();
        entry(file, 11)["note"] = "1"; // a good change beside the bad one
        entry(file, 11)["fehlstunden"] = 9;
        if (k.change)
            k.change(file);
        if (!k.statement.empty())
            ASSERT_TRUE(c.execute(QString::fromStdString(k.statement)));
        // Taken after the case's statement, so that the statement's own change is not blamed on
        // the import.
        const std::string before = rows();
        auto res = import(file);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, k.status) << res->body;
        EXPECT_NE(res->body.find(k.named), std::string::npos) << res->body;
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(storedFiles(), ++delivered) << "kept before the take-over";
        if (!k.statement.empty())
            ASSERT_TRUE(c.execute("UPDATE SchuelerLeistungsdaten SET Fachlehrer = 'MÜL' WHERE ID = 14"));
    }
}

// The school's lock leaves every grade and remark, a class's lock those of its students' sections
// (student 1's section in class 07a; student 2's class is open); absences and warnings come through.
TEST_P(GradeFileImport, TheGradeLockTakesAbsencesAndWarningsOnly)
{
    const struct
    {
        const char *what;
        std::vector<const char *> lock;
        // Switches the lock off but leaves its row in place, so the second case runs without the
        // school's lock.
        const char *unlock;
        const char *row14; // student 2's grade after the import
    } cases[] = {
        {"the school's lock",
         {"INSERT INTO Client_Konfiguration_Global (AppName, Schluessel, Wert) VALUES "
          "('Tessil3000', 'NotenEingabeGesperrt', '1')"},
         "UPDATE Client_Konfiguration_Global SET Wert = '0'",
         "NULL"},
        {"a class's lock",
         {"INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID, NotenGesperrt) VALUES "
          "(20, '07a', 5, '+'), (21, '07b', 5, '-')",
          "UPDATE SchuelerLernabschnittsdaten SET Klassen_ID = 20 WHERE ID = 101",
          "UPDATE SchuelerLernabschnittsdaten SET Klassen_ID = 21 WHERE ID = 102"},
         "UPDATE Klassen SET NotenGesperrt = '-' WHERE ID = 20",
         "NE"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // the rows as the fixture made them
        ASSERT_TRUE(c.execute("UPDATE SchuelerLeistungsdaten SET NotenKrz = '3', Warnung = '-', FehlStd = 2, "
                              "uFehlStd = 0, Lernentw = NULL, HochrechnungStatus = 'E' WHERE ID = 11"));
        ASSERT_TRUE(c.execute("UPDATE SchuelerLeistungsdaten SET NotenKrz = '4', Warnung = '-', FehlStd = 0, "
                              "uFehlStd = 0, Lernentw = 'bisher', HochrechnungStatus = NULL WHERE ID = 12"));
        ASSERT_TRUE(c.execute("UPDATE SchuelerLeistungsdaten SET NotenKrz = NULL WHERE ID = 14"));
        for (const char *sql : k.lock)
            ASSERT_TRUE(c.execute(QString::fromUtf8(sql))) << sql;
        Json file = exportFile();
        entry(file, 11)["note"] = "1";
        entry(file, 11)["fehlstunden"] = 8;
        entry(file, 11)["warnung"] = "+";
        entry(file, 12)["note"] = "7"; // left like every locked grade, so not refused
        entry(file, 12)["bemerkung"] = "neu";
        entry(file, 12)["fehlstundenUnentschuldigt"] = 3;
        entry(file, 14)["note"] = "NE";
        auto res = import(file);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 204) << res->body;
        // Row 11 keeps grade 3 and with it the projection mark E, which a written grade would
        // clear, but takes the warning and the 8 absences.
        EXPECT_EQ(row(11), (QStringList{"3", "+", "8", "0", "NULL", "E"}));
        EXPECT_EQ(row(12), (QStringList{"4", "-", "0", "3", "bisher", "NULL"}));
        // Section 102 belongs to class 07b, so NE is written under the class's lock; the school's
        // lock leaves NULL.
        EXPECT_EQ(row(14).value(0), k.row14);

        // Switched off again, the grades come through.
        ASSERT_TRUE(c.execute(QString::fromUtf8(k.unlock)));
        // With the lock gone the grade is checked again, and 7 would be refused with 409 as in the
        // test before, so a known grade takes its place.
        entry(file, 12)["note"] = "3-";
        res = import(file);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 204) << res->body;
        EXPECT_EQ(row(11).value(0), "1");
        EXPECT_EQ(row(12).value(0), "3-");
        EXPECT_EQ(row(14).value(0), "NE");
    }
}

// Runs the tests of the fixture once per backend; backendName turns the parameter into the suffix
// of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, GradeFileImport,
                         ::testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace gradefileimport_test
