// The server-fed report data sources: definitions into tables and pipelines, one load per run,
// the rows of each master, filters, and the errors of failed loads, against ovrak-server over
// HTTPS and against canned answers.

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/jsonpipelines.h"
#include "reports/reportconnection.h"
#include "reports/tests/scopedanswerer.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/cannedserver.h"
#include "server/testsupport/testsupport.h"
#include "ui/messagelist.h"

namespace jsonpipelines_test {

// Students get the IDs 1 to 30 and n % 3 + 1 grade rows apiece. Ten of them have one row, ten have
// two and ten have three, which makes the 60 rows a full load must bring.
constexpr int kStudents = 30;

// The values of one field over the visible rows.
QStringList column(db::Dataset &t, const char *field)
{
    // The field's index is looked up once and used for the whole pass. With a filter on the table
    // the loop sees just the matching rows, so an empty list means that the current master has no
    // rows.
    QStringList out;
    const int i = t.fieldIndex(QLatin1String(field));
    for (int row = 0; row < t.recordCount(); ++row)
        out << t.rowValue(row, i).toString();
    return out;
}

// Runs the handler against a real server process object with a filled school database. SetUp lets
// the server create the schema, writes the rows through a direct connection and then fetches the
// data source definitions, which fill the handler with tables and pipelines. A test then plays a
// report run in a fixed order: list the tables in use, InitAllPipelines, SetMasterValues with the
// IDs of the run, and DoAfterMasterPipelineScroll for the current master record.
class JsonPipelineTest : public ::testing::Test
{
protected:
    // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so the tests can
    // rely on a running server, a filled database and fetched definitions.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        auto res =
            server.rootClient()->Post("/api/schema/root/create/dynschule",
                                      R"({"user":"dyn_db","password":"Db-Kennwort 1"})", "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        ovrak::SchemaEntry entry;
        // The registry entry leads to the database behind the server. Writing to it directly lets
        // a test change rows between two loads without a REST call.
        ASSERT_TRUE(server.server().registry().find(QStringLiteral("dynschule"), &entry));
        ASSERT_TRUE(server.server().databases().open(entry, school));
        // The IDs 7 for the term and 3 for the class are repeated in the rows below, so they have
        // to be changed together. The class name "07b" and the year 2025 come back in the term row
        // test.
        exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (7, 2025, 1)");
        exec("INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID) VALUES (3, '07b', 7)");
        exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sortierung) VALUES (1, 'D', "
             "'Deutsch', 1), "
             "(2, 'M', 'Mathematik', 2), (3, 'E', 'Englisch', 3)");
        // Student n has n % 3 + 1 grade rows; the grade of the first is "1" for every fifth student.
        int ld = 0;
        // The term row of student id has the ID 1000 + id. Tests use this to get from a term to
        // its student, for example from 1004 to student 4.
        for (int id = 1; id <= kStudents; ++id) {
            exec("INSERT INTO Schueler (ID, Name, Vorname, Schuljahresabschnitts_ID) VALUES (?, ?, 'Kim', 7)",
                 {id, QStringLiteral("Name%1").arg(id)});
            exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                 "WechselNr, "
                 "Klassen_ID, ASDJahrgang, SemesterWertung) VALUES (?, ?, 7, 0, 3, '07', '+')",
                 {1000 + id, id});
            // The counter f is also the subject ID, so the rows start with Deutsch and go on with
            // Mathematik and Englisch. Student 5 gets 5 % 3 + 1 = 3 rows with the grades 1, 3 and
            // 3; student 4 gets two rows, both with grade 3.
            for (int f = 1; f <= id % 3 + 1; ++f)
                exec("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, AufZeugnis, "
                     "Warndatum, Wochenstunden, Kursart) VALUES (?, ?, ?, ?, '+', '2025-11-03', 4, 'PUK')",
                     {++ld, 1000 + id, f, f == 1 && id % 5 == 0 ? "1" : "3"});
        }
        // The client has to know the server's own certificate before its first request, otherwise
        // the HTTPS connection would be refused.
        ASSERT_TRUE(rest.AddTrustedCaFile(server.server().certificateFile()));
        rest.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        rest.FSchema = QStringLiteral("dynschule");
        rest.SetUserData(QStringLiteral("root"), server.rootPassword());
        // The handler is connected in both directions before the definitions are fetched, because
        // the fetch hands them to FPipelineHandler, which creates the tables and pipelines in the
        // bound objects. Binden takes the address of the list of active tables, so names added to
        // it later still count.
        handler.RESTClient = &rest;
        handler.Binden(&tables, &pipelines, &active);
        rest.FPipelineHandler = &handler;
        ASSERT_TRUE(rest.DatenquellenDefinitionenHolen());
    }

    // The ASSERT leaves just this helper, not the test that called it: after a failed statement
    // the test is marked as failed but runs on.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        ASSERT_TRUE(school.execute(sql, values)) << school.lastErrorText().toStdString();
    }

    // Finds the table by its exact object name among the children of the data module. The result
    // is null for an unknown name, and the module stays the owner.
    db::MemTable *table(const char *name) const
    {
        return tables.findChild<db::MemTable *>(QLatin1String(name));
    }

    // Both ends are included: ids(1, 3) gives "1,2,3". This is the form in which SetMasterValues
    // takes the IDs and in which the error messages repeat them.
    static QString ids(int from, int to)
    {
        QStringList out;
        for (int id = from; id <= to; ++id)
            out << QString::number(id);
        return out.join(QLatin1Char(','));
    }

    // Members are destroyed from last to first. The handler therefore goes before the client,
    // tables, pipelines and list it points to, and the server goes after the connection to its
    // database. Keep this order when adding members.
    test::TestServer server;
    db::Connection school;
    rest::TTessilRESTHandler rest;
    rest::TDM_REST tables;
    TdmPipelines pipelines{nullptr};
    QStringList active;
    TJsonPipelineHandler handler;
};

} // namespace jsonpipelines_test

using jsonpipelines_test::column;
using jsonpipelines_test::JsonPipelineTest;
using jsonpipelines_test::kStudents;

// The handler's pipelines are addressed by their position in the order of the definitions: index 2
// is the grade rows and index 3 the term rows, here and in the other tests.
TEST_F(JsonPipelineTest, DefinitionsBecomeTablesOfEveryTypeAndPipelinesUnderTheirMasters)
{
    ASSERT_EQ(handler.Pipelines().size(), 6u);
    EXPECT_TRUE(handler.Ablehnungen().isEmpty());
    db::MemTable *t = table("mtblSchueler_Leistungen");
    ASSERT_TRUE(t);
    // A size of 0 means that the size of this field is not compared.
    const struct
    {
        const char *field;
        db::FieldType type;
        int size;
    } fields[] = {
        {"idSchueler", db::FieldType::Integer, 0},   {"fach", db::FieldType::String, 255},
        {"bezeichnung", db::FieldType::WideMemo, 0}, {"aufZeugnis", db::FieldType::Boolean, 0},
        {"warndatum", db::FieldType::DateTime, 0},   {"wochenstunden", db::FieldType::Float, 0},
        {"kursart", db::FieldType::String, 255}, // a type outside the six
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(f.field);
        const db::Field *field = t->findField(QLatin1String(f.field));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->dataType(), f.type);
        if (f.size)
            EXPECT_EQ(field->size(), f.size);
    }
    // The table is open as soon as the definitions are in, before any rows are loaded, and its
    // data source is already tied to it.
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(tables.findChild<db::DataSource *>(QStringLiteral("dsSchueler_Leistungen"))->dataset(), t);

    // The tag of a pipeline stands for its master, and MasterName translates it back. Two
    // pipelines under the same master share the tag 3, and a pipeline without a master has 0 and
    // an empty name.
    const struct
    {
        const char *uname;
        int tag;
        const char *master;
    } pls[] = {{"dynSchueler", 0, ""},
               {"dynSchueler_Leistungen", 3, "Schueler"},
               {"dynSchueler_Lernabschnitte", 22, "dynSchuelerLernabschnitte"},
               {"dynSchueler_Vermerke", 3, "Schueler"}};
    for (const auto &p : pls) {
        SCOPED_TRACE(p.uname);
        report::Pipeline *pl = pipelines.PipelineByName(QLatin1String(p.uname));
        ASSERT_TRUE(pl);
        // The name is asked for in capitals to show that the lookup ignores case.
        EXPECT_TRUE(handler.IsJSONPipeline(QString::fromLatin1(p.uname).toUpper()));
        EXPECT_EQ(pipelines.Tag(pl), p.tag);
        EXPECT_EQ(TdmPipelines::MasterName(p.tag), QLatin1String(p.master));
        // The component name swaps the prefix: "dynSchueler_Vermerke" becomes
        // "plSchueler_Vermerke".
        EXPECT_EQ(pl->componentName(),
                  QString::fromLatin1(p.uname).replace(QLatin1String("dyn"), QLatin1String("pl")));
        EXPECT_TRUE(pl->skipWhenNoRecords);
    }
    EXPECT_EQ(pipelines.DataSourceName(pipelines.PipelineByName(QStringLiteral("dynSchueler"))),
              QStringLiteral("TDM_REST.dsSchueler"));
    EXPECT_EQ(handler.Pipelines()[3].Datatype, QStringLiteral("schuelerlernabschnitt"));

    // Without attributes: a table without fields, whose pipeline opens and prints nothing.
    db::MemTable *leer = table("mtblSchueler_Vermerke");
    ASSERT_TRUE(leer);
    EXPECT_EQ(leer->fieldCount(), 0);
    // The table is added to the list before InitAllPipelines, as in a real run, so that its
    // pipeline goes through the same steps as one with fields. None of these steps may leave an
    // error message.
    active << QStringLiteral("mtblSchueler_Vermerke");
    handler.InitAllPipelines();
    handler.SetMasterValues(QStringLiteral("Schueler"), ids(1, 3));
    handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), 2, rtFilter);
    report::Pipeline *pl = pipelines.PipelineByName(QStringLiteral("dynSchueler_Vermerke"));
    ASSERT_TRUE(pl->open()) << pl->openError().toStdString();
    EXPECT_TRUE(pl->isEmpty());
    EXPECT_TRUE(handler.ErrorMessages().isEmpty()) << handler.ErrorMessages().join("\n").toStdString();
}

TEST_F(JsonPipelineTest, OneLoadPerRunThenEachStudentSeesOnlyItsRowsWithTheScriptFilter)
{
    db::MemTable *t = table("mtblSchueler_Leistungen");
    EXPECT_FALSE(handler.PipelinesActive());
    // Written in capitals on purpose: the name of an active table is matched without regard to
    // case.
    active << QStringLiteral("MTBLSCHUELER_LEISTUNGEN");
    EXPECT_TRUE(handler.PipelinesActive());
    // The term row table is not in the list, so its data type does not count as active although
    // its pipeline exists.
    EXPECT_FALSE(handler.PipelinesActiveForDatatype(QStringLiteral("Schuelerlernabschnitt")));
    handler.InitAllPipelines();
    handler.SetMasterValues(QStringLiteral("Schueler"), ids(1, kStudents));
    ASSERT_TRUE(handler.Pipelines()[2].DataLoaded) << handler.ErrorMessages().join("\n").toStdString();
    // No student has been scrolled to yet, so no filter is set and the rows of all 30 students are
    // visible.
    EXPECT_EQ(t->recordCount(), 60);
    // The rows are read once: what the server holds afterwards changes nothing in this run.
    exec("DELETE FROM SchuelerLeistungsdaten");
    // The same IDs again must not start a second load. The server has no grade rows left by now,
    // so a reload would empty the table and the loop below would fail at student 1.
    handler.SetMasterValues(QStringLiteral("Schueler"), ids(1, kStudents));

    for (int id = 1; id <= kStudents; ++id) {
        SCOPED_TRACE(id);
        handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), id, rtFilter);
        EXPECT_EQ(t->filter(), QStringLiteral("idSchueler=%1").arg(id));
        // The list holds the student's ID once per expected row. For student 4 this is 4 % 3 + 1 =
        // 2 rows, so "4","4"; a row of another student would show up as a different value.
        EXPECT_EQ(column(*t, "idSchueler"), QStringList(id % 3 + 1, QString::number(id)));
        EXPECT_EQ(column(*t, "fach").first(), QStringLiteral("D"));
    }
    // Student 30 is still the current one after the loop and has 30 % 3 + 1 = 1 row. The values
    // checked here show the conversion: the "+" in the database arrives as true and the date text
    // as a date.
    t->first();
    EXPECT_EQ(t->fieldByName(QStringLiteral("aufZeugnis"))->value(), QVariant(true));
    EXPECT_EQ(t->fieldByName(QStringLiteral("wochenstunden"))->value().toDouble(), 4.0);
    EXPECT_EQ(t->fieldByName(QStringLiteral("warndatum"))->value().toDate(), QDate(2025, 11, 3));
    EXPECT_EQ(t->fieldByName(QStringLiteral("bezeichnung"))->value().toString(), QStringLiteral("Deutsch"));

    // A script's filter joins the student's: the student's rows with grade 1 only.
    ASSERT_TRUE(handler.SetUserFilter(QStringLiteral("dynschueler_leistungen"), QStringLiteral("note='1'")));
    // SetUserFilter takes effect at once for the current student. 30 is divisible by 5, so the one
    // row has grade 1 and stays visible.
    EXPECT_EQ(t->filter(), QStringLiteral("note='1' and (idSchueler=30)"));
    EXPECT_EQ(column(*t, "fach"), QStringList{QStringLiteral("D")});
    // On a scroll the student's condition comes first and the script's follows in brackets.
    // Student 7 has two rows, both with grade 3, so nothing is left.
    handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), 7, rtFilter);
    EXPECT_EQ(t->filter(), QStringLiteral("idSchueler=7 and (note='1')"));
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_EQ(handler.GetUserFilter(QStringLiteral("dynSchueler_Leistungen")), QStringLiteral("note='1'"));

    // Sort order: fields of the table only; a new run keeps it and drops the filters.
    EXPECT_TRUE(handler.SetSortOrder(QStringLiteral("dynSchueler_Leistungen"), QStringLiteral("fach DESC")));
    // A sort order with an unknown field is refused and listed, and the order set before stays in
    // force.
    EXPECT_FALSE(
        handler.SetSortOrder(QStringLiteral("dynSchueler_Leistungen"), QStringLiteral("gibtsnicht")));
    EXPECT_EQ(handler.GetSortOrder(QStringLiteral("dynSchueler_Leistungen")), QStringLiteral("fach DESC"));
    EXPECT_TRUE(handler.ErrorMessages().last().contains(QStringLiteral("gibtsnicht")));
    // A new run clears the user filter, the messages and the loaded mark. Without the cleared mark
    // the next SetMasterValues would keep the old rows.
    handler.InitAllPipelines();
    EXPECT_TRUE(handler.GetUserFilter(QStringLiteral("dynSchueler_Leistungen")).isEmpty());
    EXPECT_EQ(handler.GetSortOrder(QStringLiteral("dynSchueler_Leistungen")), QStringLiteral("fach DESC"));
    EXPECT_TRUE(handler.ErrorMessages().isEmpty());
    EXPECT_FALSE(handler.Pipelines()[2].DataLoaded);

    // A filter that does not compile is named with its pipeline; the student then prints nothing.
    exec("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz) VALUES (900, 1004, 1, "
         "'2')");
    // The server now holds a single grade row. It belongs to term 1004, so to student 4, and the
    // new run loads just this row.
    handler.SetMasterValues(QStringLiteral("Schueler"), ids(1, kStudents));
    // The call reports the failure but the filter stays stored, so the next scroll fails on it too
    // and shows no rows. The rows of the student must not print unfiltered.
    EXPECT_FALSE(
        handler.SetUserFilter(QStringLiteral("dynSchueler_Leistungen"), QStringLiteral("keinFeld=1")));
    handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), 4, rtFilter);
    EXPECT_EQ(t->recordCount(), 0);
    ASSERT_FALSE(handler.ErrorMessages().isEmpty());
    EXPECT_TRUE(handler.ErrorMessages().first().contains(QStringLiteral("dynSchueler_Leistungen")));
    EXPECT_TRUE(handler.ErrorMessages().first().contains(QStringLiteral("keinFeld=1")));
    handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), 4, rtFilter);
    // Three attempts failed: setting the filter and two scrolls to student 4. The second scroll
    // produces the same text as the first, and a text already listed is not added again.
    EXPECT_EQ(handler.ErrorMessages().size(), 2) << "the two filters, each text once";
    // An empty filter removes the faulty one. The rows were loaded all the time, so the next
    // scroll shows the row of student 4 without a new load.
    ASSERT_TRUE(handler.SetUserFilter(QStringLiteral("dynSchueler_Leistungen"), QString()));
    handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), 4, rtFilter);
    EXPECT_EQ(column(*t, "note"), QStringList{QStringLiteral("2")});
}

TEST_F(JsonPipelineTest, TheReportDataModuleGivesTheRunsIdsAndFollowsItsStudentsAndTerms)
{
    QString error;
    std::unique_ptr<db::Connection> report = OpenReportConnection(school, &error);
    ASSERT_TRUE(report) << error.toStdString();
    TdmReports dm(report.get(), &school);
    // Replaces the binding made in SetUp: from here on the data module's own list decides which
    // tables are in use, and the fixture's list no longer counts.
    handler.Binden(&tables, &pipelines, &dm.ActiveDatasets());
    dm.JsonPipelines = &handler;
    dm.SetMainPipeline(mplSchueler);
    dm.SetUserSQLText(
        QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.ID <= 12 ORDER BY Schueler.ID"));
    // Without a server-fed data set in the template nothing is gathered.
    ASSERT_TRUE(dm.SchuelerAbfrageDefinieren(smGruppe));
    EXPECT_TRUE(dm.SchuelerIDsJson.isEmpty());
    dm.ActiveDatasets() << QStringLiteral("mtblSchueler_Leistungen")
                        << QStringLiteral("mtblSchueler_Lernabschnitte");
    // With both tables active the student query also gathers the master IDs: the students 1 to 12
    // for the grade rows and their terms 1001 to 1012 for the term rows.
    ASSERT_TRUE(dm.SchuelerAbfrageDefinieren(smGruppe));
    EXPECT_EQ(dm.SchuelerIDsJson, ids(1, 12));
    EXPECT_EQ(dm.AbschnittIDsJson, ids(1001, 1012));
    // For a single student the callback supplies the ID. The query then yields student 9 alone,
    // and the gathered IDs shrink to 9 and 1009.
    dm.CurrentStudentId = [] { return 9; };
    ASSERT_TRUE(dm.SchuelerAbfrageDefinieren(smEinzel));
    EXPECT_EQ(dm.SchuelerIDsJson, QStringLiteral("9"));
    EXPECT_EQ(dm.AbschnittIDsJson, QStringLiteral("1009"));

    // Back to the group, because the loop needs all twelve students and their IDs, not those of
    // student 9.
    ASSERT_TRUE(dm.SchuelerAbfrageDefinieren(smGruppe));
    db::MemTable *t = table("mtblSchueler_Leistungen");
    db::Query *s = dm.qrySchueler();
    int students = 0;
    // SchuelerWechsel works on the current record of the student query, so it is called after each
    // step. It passes the gathered IDs and the student on to the handler, which leaves the rows of
    // this student in the table.
    for (s->first(); !s->eof(); s->next(), ++students) {
        const int id = s->fieldByName(QStringLiteral("ID"))->asInteger();
        dm.SchuelerWechsel();
        EXPECT_EQ(column(*t, "idSchueler"), QStringList(id % 3 + 1, QString::number(id))) << id;
    }
    // Makes sure the loop ran at all: with an empty query its checks would pass without testing
    // anything.
    EXPECT_EQ(students, 12);
    // The term change does for term rows what SchuelerWechsel does for students. Term 1005 belongs
    // to student 5.
    dm.Abschnittswechsel(1005);
    db::MemTable *la = table("mtblSchueler_Lernabschnitte");
    EXPECT_EQ(column(*la, "idSchueler"), QStringList{QStringLiteral("5")});
    EXPECT_TRUE(handler.ErrorMessages().isEmpty()) << handler.ErrorMessages().join("\n").toStdString();
}

// A run without the output dialog defines no new student query: its pipelines start clean all
// the same and load for exactly the run's students, not for those of the run before.
TEST_F(JsonPipelineTest, ARunWithoutTheOutputDialogStartsCleanForItsOwnStudents)
{
    QString error;
    std::unique_ptr<db::Connection> report = OpenReportConnection(school, &error);
    ASSERT_TRUE(report) << error.toStdString();
    TdmReports dm(report.get(), &school);
    handler.Binden(&tables, &pipelines, &dm.ActiveDatasets());
    dm.JsonPipelines = &handler;
    dm.SetMainPipeline(mplSchueler);
    dm.ActiveDatasets() << QStringLiteral("mtblSchueler_Leistungen");
    dm.SetUserSQLText(
        QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.ID <= 12 ORDER BY Schueler.ID"));
    ASSERT_TRUE(dm.SchuelerAbfrageDefinieren(smGruppe));
    db::MemTable *t = table("mtblSchueler_Leistungen");
    // Moves the student query to the record first, since SchuelerWechsel reads the student from
    // there.
    const auto wechsel = [&](int id) {
        ASSERT_TRUE(dm.DatensatzZeigeRPositionieren(id));
        dm.SchuelerWechsel();
    };
    wechsel(9);
    EXPECT_EQ(column(*t, "idSchueler"), QStringList(1, QStringLiteral("9")));

    // Takes the place of SchuelerAbfrageDefinieren for this run: it sets the IDs to 4 and 5 and
    // makes the handler forget the first load. Otherwise the table would still hold the rows of
    // students 1 to 12.
    reports::JsonMasterIdsFuerSchueler(dm, {4, 5});
    EXPECT_EQ(dm.SchuelerIDsJson, QStringLiteral("4,5"));
    EXPECT_TRUE(dm.AbschnittIDsJson.isEmpty()); // no term-row pipeline in use
    wechsel(5);
    // Student 5 has 5 % 3 + 1 = 3 rows.
    EXPECT_EQ(column(*t, "idSchueler"), QStringList(3, QStringLiteral("5")));
    // student 9 was loaded by the run before; this run did not ask for it
    wechsel(9);
    // The student query still finds student 9, so the move succeeds; the list is empty because the
    // load asked for students 4 and 5 alone.
    EXPECT_TRUE(column(*t, "idSchueler").isEmpty());
    EXPECT_TRUE(handler.ErrorMessages().isEmpty()) << handler.ErrorMessages().join("\n").toStdString();
}

TEST_F(JsonPipelineTest, TermRowsAreTheMasterOfTheirOwnDataSource)
{
    active << QStringLiteral("mtblSchueler_Lernabschnitte");
    // The data type was defined in small letters; the question with capitals still matches.
    EXPECT_TRUE(handler.PipelinesActiveForDatatype(QStringLiteral("SchuelerLernabschnitt")));
    handler.InitAllPipelines();
    handler.SetMasterValues(QStringLiteral("Schueler"), ids(1, 3)); // not its master
    EXPECT_FALSE(handler.Pipelines()[3].DataLoaded);
    // The IDs of the right master start the load. The scroll then filters by the term, not by the
    // student, and 1004 leaves the one row of student 4.
    handler.SetMasterValues(QStringLiteral("Schuelerlernabschnitte"), ids(1001, 1010));
    handler.DoAfterMasterPipelineScroll(QStringLiteral("Schuelerlernabschnitte"), 1004, rtFilter);
    db::MemTable *t = table("mtblSchueler_Lernabschnitte");
    ASSERT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->fieldByName(QStringLiteral("idSchueler"))->value().toInt(), 4);
    EXPECT_EQ(t->fieldByName(QStringLiteral("klasse"))->value().toString(), QStringLiteral("07b"));
    EXPECT_EQ(t->fieldByName(QStringLiteral("jahr"))->value().toInt(), 2025);
}

TEST_F(JsonPipelineTest, ServerGoneDuringARunLeavesTheStudentEmptyAsksAgainAndReportsAfterTheRun)
{
    active << QStringLiteral("mtblSchueler_Leistungen");
    db::MemTable *t = table("mtblSchueler_Leistungen");
    handler.InitAllPipelines();
    handler.SetMasterValues(QStringLiteral("Schueler"), ids(1, kStudents));
    handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), 1, rtFilter);
    EXPECT_EQ(t->recordCount(), 2);

    // The next run, with the server stopped.
    server.server().stop();
    // The loaded mark is cleared here, so this run has to ask the stopped server and cannot fall
    // back on the rows of the run before.
    handler.InitAllPipelines();
    for (int id : {2, 3}) {
        handler.SetMasterValues(QStringLiteral("Schueler"), ids(1, kStudents));
        handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), id, rtFilter);
        EXPECT_EQ(t->recordCount(), 0);
        // A failed load does not count as loaded. This is what makes the next student's
        // SetMasterValues try again.
        EXPECT_FALSE(handler.Pipelines()[2].DataLoaded);
    }
    // Both attempts fail with the same text, since the IDs in it are those of the whole run and
    // not the current student. It is therefore listed once.
    ASSERT_EQ(handler.ErrorMessages().size(), 1) << handler.ErrorMessages().join("\n").toStdString();
    // The number is the HTTP status, which is 0 when no answer came at all.
    EXPECT_TRUE(handler.ErrorMessages().first().startsWith(QStringLiteral("Fehler 0 (")));
    EXPECT_TRUE(handler.ErrorMessages().first().endsWith(
        QStringLiteral("in mtblSchueler_Leistungen (Master-IDs: %1)").arg(ids(1, kStudents))));

    // After the run the list shows once, unless the template showed it itself.
    QStringList shown;
    // Answers the modal dialog in place of a user, so the test does not block, and keeps its title
    // and lines for the checks.
    reportstest::ScopedAnswerer answerer([&](const ui::ModalRequest &r) {
        if (auto *list = qobject_cast<TFrm_MessageList *>(r.dialog))
            shown << list->windowTitle() << list->lines();
        return QVariant(0);
    });
    handler.FehlerNachDemLaufZeigen();
    // One entry is the window title and the other the single error line.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.first(), QStringLiteral("Fehlermeldungen der dyn. Datenquellen (JSON)"));
    shown.clear();
    handler.FehlerNachDemLaufZeigen();
    // The first call has shown the messages, so a second one opens no dialog.
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(JsonPipelineTest, NamesThatCannotBeComponentsOrFieldsAreSkippedAndListed)
{
    // This name and the next one are refused as a whole: the first cannot be a component name, and
    // the second is already taken by a fetched definition.
    handler.CreatePipeline(QStringLiteral("../Schueler"), QStringLiteral("x"), QStringLiteral("id:integer"),
                           QStringLiteral("Schueler"), {}, {}, QStringLiteral("id"));
    handler.CreatePipeline(QStringLiteral("Schueler"), QStringLiteral("x"), QStringLiteral("id:integer"),
                           QStringLiteral("Schueler"), {}, {}, QStringLiteral("id"));
    // Here the pipeline is created and just two of its fields are dropped: one has blanks in its
    // name, and "ID" equals "id" when case is ignored. The type "STRING" in capitals is accepted.
    handler.CreatePipeline(QStringLiteral("Neu"), QStringLiteral("x"),
                           QStringLiteral("id:integer;Name mit Blank:string;ID:string;name:STRING"),
                           QStringLiteral("Schueler"), {}, {}, QStringLiteral("id"));
    // The six fetched pipelines and "Neu". The four refusals are two pipelines and two fields, in
    // the order of the calls.
    EXPECT_EQ(handler.Pipelines().size(), 7u);
    ASSERT_EQ(handler.Ablehnungen().size(), 4);
    EXPECT_TRUE(handler.Ablehnungen()[0].contains(QStringLiteral("\"../Schueler\"")));
    EXPECT_TRUE(handler.Ablehnungen()[1].contains(QStringLiteral("\"Schueler\"")));
    EXPECT_TRUE(handler.Ablehnungen()[2].contains(QStringLiteral("\"Name mit Blank\"")));
    EXPECT_TRUE(handler.Ablehnungen()[3].contains(QStringLiteral("\"ID\"")));
    db::MemTable *t = table("mtblNeu");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->fieldNames(), (QStringList{"id", "name"}));
}

// Answers the program's own server never gives.
class JsonPipelineCannedTest : public ::testing::Test
{
protected:
    // No definitions are fetched here. One pipeline with a field of each type under test is
    // created by hand, and its name "Werte" gives the table name "mtblWerte" and the last part of
    // the request path.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(canned.start(&error)) << error.toStdString();
        ASSERT_TRUE(rest.AddTrustedCaFile(canned.certificateFile()));
        rest.SetUserData(QStringLiteral("root"), QStringLiteral("x"));
        handler.RESTClient = &rest;
        handler.Binden(&tables, &pipelines, &active);
        handler.SetBaseURL(QStringLiteral("https://127.0.0.1:%1/db/s/tessil3/reporting").arg(canned.port()));
        handler.CreatePipeline(
            QStringLiteral("Werte"), QStringLiteral("Schüler"),
            QStringLiteral("idSchueler:integer;ok:boolean;zahl:number;datum:date;text:string"),
            QStringLiteral("Schueler"), QStringLiteral("id"), QStringLiteral("integer"),
            QStringLiteral("idSchueler"));
        active << QStringLiteral("mtblWerte");
    }

    test::CannedServer canned;
    rest::TTessilRESTHandler rest;
    rest::TDM_REST tables;
    TdmPipelines pipelines{nullptr};
    QStringList active;
    TJsonPipelineHandler handler;
};

TEST_F(JsonPipelineCannedTest, MembersAreReadByTheFieldTypesWhateverTheLocale)
{
    const QLocale before;
    // German writes the decimal point as a comma, so reading "12.5" by the default locale would
    // not give 12.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    canned.answer("POST", "/db/s/tessil3/reporting/Werte",
                  {200, R"([{"idSchueler":1,"ok":"TRUE","zahl":"12.5","datum":"2024-03-01","text":"a"},
                            {"idSchueler":1,"ok":"1","zahl":"zwölf","datum":"2024-03-01 08:15:00"},
                            {"idSchueler":1,"ok":"true","datum":"1899-12-30"},
                            {"idSchueler":1,"datum":"0000-00-00"},
                            {"idSchueler":"","text":""},
                            {"andere":"x"}])"});
    handler.InitAllPipelines();
    handler.SetMasterValues(QStringLiteral("Schueler"), QStringLiteral("1,2"));
    // Restored before the first ASSERT, since a failed one leaves the test and would pass the
    // German locale on to the tests after it.
    QLocale::setDefault(before);
    ASSERT_EQ(canned.received().size(), 1u);
    // The comma list of master IDs is sent as a JSON array.
    EXPECT_EQ(canned.received()[0].body, "[1,2]");
    handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), 1, rtFilter);
    db::MemTable *t = tables.findChild<db::MemTable *>(QStringLiteral("mtblWerte"));
    ASSERT_EQ(t->recordCount(), 4) << "objects without any value add no row";
    // One line per row, in field order; an empty QVariant stands for a null value. "TRUE" and
    // "true" are true while "1" is false, "zwölf" is no number and "0000-00-00" no date. A date
    // without a time means midnight. Members missing in the object stay null too.
    const QList<QVariantList> expected = {
        {1, true, 12.5, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), "a"},
        {1, false, QVariant(), QDateTime(QDate(2024, 3, 1), QTime(8, 15)), QVariant()},
        {1, true, QVariant(), QVariant(), QVariant()}, // day 0 is no date
        {1, QVariant(), QVariant(), QVariant(), QVariant()},
    };
    for (int row = 0; row < 4; ++row) {
        for (int f = 0; f < 5; ++f) {
            SCOPED_TRACE(QStringLiteral("row %1 field %2").arg(row).arg(f).toStdString());
            const QVariant v = t->rowValue(row, f);
            const QVariant &e = expected[row][f];
            // Null is checked on its own, because as text it would look the same as an empty
            // string.
            if (!e.isValid())
                EXPECT_TRUE(v.isNull() || !v.isValid()) << v.toString().toStdString();
            else if (e.metaType().id() == QMetaType::QDateTime)
                EXPECT_EQ(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                          e.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            else
                EXPECT_EQ(v.toString(), e.toString());
        }
    }
}

TEST_F(JsonPipelineCannedTest, AStatusOtherThan200LeavesTheTableEmptyAndIsListedOnce)
{
    // The same path is answered with an error first and with rows later, to show that a failure
    // does not last for the run.
    canned.answer("POST", "/db/s/tessil3/reporting/Werte", {500, R"({"message":"kaputt"})"});
    handler.InitAllPipelines();
    handler.SetMasterValues(QStringLiteral("Schueler"), QStringLiteral("1,2"));
    handler.SetMasterValues(QStringLiteral("Schueler"), QStringLiteral("1,2"));
    EXPECT_EQ(canned.received().size(), 2u) << "each master change asks again";
    ASSERT_EQ(handler.ErrorMessages().size(), 1);
    EXPECT_TRUE(handler.ErrorMessages().first().startsWith(QStringLiteral("Fehler 500 (")));
    EXPECT_TRUE(handler.ErrorMessages().first().endsWith(QStringLiteral("in mtblWerte (Master-IDs: 1,2)")));
    EXPECT_EQ(tables.findChild<db::MemTable *>(QStringLiteral("mtblWerte"))->recordCount(), 0);
    canned.answer("POST", "/db/s/tessil3/reporting/Werte", {200, R"([{"idSchueler":2,"ok":true}])"});
    // The third request of the run succeeds. No InitAllPipelines is needed in between, because the
    // failed loads left the pipeline marked as not loaded.
    handler.SetMasterValues(QStringLiteral("Schueler"), QStringLiteral("1,2"));
    handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), 2, rtFilter);
    EXPECT_EQ(tables.findChild<db::MemTable *>(QStringLiteral("mtblWerte"))->recordCount(), 1);
}

// The shipped list over the server's grade rows prints each student's rows under the student.
TEST_F(JsonPipelineTest, ShippedListPrintsEachStudentsServerRows)
{
    report::Template tpl;
    QString error;
    ASSERT_TRUE(report::loadTemplateFile(QStringLiteral(TESSIL_REPORT_TEMPLATES "/Leistungen vom Server.rtm"),
                                         tpl, &error))
        << error.toStdString();
    active << QStringLiteral("mtblSchueler_Leistungen");
    handler.InitAllPipelines();
    const QString studentIds = ids(1, 3);
    // Stands in for the student query: three records counted from 0, so record 0 is student 1 with
    // the name "Kim Name1".
    report::CallbackPipeline schueler(
        QStringLiteral("Schueler"), QStringLiteral("Schueler"), {"ID", "VornameName", "Klasse"},
        [] { return 3; },
        [](int record, const QString &field) -> QVariant {
            if (field == QLatin1String("ID"))
                return record + 1;
            if (field == QLatin1String("VornameName"))
                return QStringLiteral("Kim Name%1").arg(record + 1);
            return QStringLiteral("07b");
        });
    // Does the work of the data module during printing: when the renderer moves to a student, the
    // handler loads on the first move and filters on every one. Without it the list would have no
    // server rows to print.
    schueler.onRecordPositionChange = [&](report::Pipeline &p) {
        handler.SetMasterValues(QStringLiteral("Schueler"), studentIds);
        handler.DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), p.value(QStringLiteral("ID")).toInt(),
                                            rtFilter);
    };
    // One record that answers every field with the same text, enough for the school's part of the
    // template.
    report::CallbackPipeline schule(
        QStringLiteral("EigeneSchule"), QStringLiteral("EigeneSchule"), {"Bezeichnung1", "OrtDatum"},
        [] { return 1; },
        [](int, const QString &) { return QVariant(QStringLiteral("Gymnasium Kelvstadt")); });
    report::Renderer renderer(tpl, QStringLiteral("Leistungen vom Server"));
    renderer.addPipeline(&schueler);
    renderer.addPipeline(&schule);
    renderer.addPipeline(pipelines.PipelineByName(QStringLiteral("dynSchueler_Leistungen")));
    ASSERT_TRUE(renderer.run()) << renderer.errorMessage().toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    ASSERT_TRUE(report::writePdf(renderer.document(), pdf, &error)) << error.toStdString();
    QProcess p;
    // The check needs the pdftotext program on the search path. The "-" sends the text to standard
    // output; if the program cannot start, waitForFinished returns false and the test fails here.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Leistungen laut Verwaltungsserver"))) << text.toStdString();
    // Students 1, 2 and 3 have 2, 3 and 1 rows. Deutsch is in all of them, Mathematik in those of
    // students 1 and 2, and Englisch just in those of student 2.
    EXPECT_EQ(text.count(QStringLiteral("Deutsch")), 3) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Mathematik")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Englisch")), 1);
    // Name2's three rows come after Name2 and before Name3.
    const auto at = [&](const QString &s, qsizetype from = 0) { return text.indexOf(s, from); };
    // Englisch occurs once and belongs to student 2, so its place between the two names proves
    // that the rows stand under the right student.
    EXPECT_LT(at(QStringLiteral("Kim Name2")), at(QStringLiteral("Englisch")));
    EXPECT_LT(at(QStringLiteral("Englisch")), at(QStringLiteral("Kim Name3")));
    EXPECT_TRUE(handler.ErrorMessages().isEmpty()) << handler.ErrorMessages().join("\n").toStdString();
}
