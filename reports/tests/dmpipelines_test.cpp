// The report pipelines over the report data module on a real school file: the table, handlers by
// name, the environment pipeline, the information lists and pipelines whose source is not built.

#include <QSet>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/dataset.h"
#include "core/util/messagedialog.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "signin/settings.h"

namespace {

// Fixture that gives each test a SQLite school with three students and, on top of it, the read
// session, the report data module and the pipelines, built in that order because each layer takes
// the one before. Messages the program would show are collected in a list instead. Tests reach the
// pipelines by name through pl and use dm to compare data sets or to see side effects.
class DmPipelinesTest : public testing::Test
{
protected:
    // A failed ASSERT here ends the setup and the test body does not run, but TearDown still does,
    // so it has to cope with members that were never filled.
    void SetUp() override
    {
        QString skip;
        school = dm1test::sharedSchool(dm1test::Kind::SQLite, &skip);
        ASSERT_TRUE(school) << skip.toStdString();
        // The values come back in the tests: section 12 is year 2025, term 2, and the school row
        // points to it. The names Adam, Berg and Cox sort like their IDs, so the name order below
        // gives 1, 2, 3.
        for (const char *sql : {
                 "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
                 "Schuljahresabschnitts_ID) VALUES (1, '123456', 'SG', 2, 1, 12)",
                 "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (12, 2025, 2)",
                 "INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, Gesperrt) VALUES "
                 "(1, 'Adam', 'Eva', 2, '-', '-'), (2, 'Berg', 'Udo', 2, '-', '-'), (3, 'Cox', 'Ida', 2, "
                 "'-', '-')",
             })
            ASSERT_TRUE(school->conn.execute(QString::fromLatin1(sql)))
                << school->conn.lastErrorText().toStdString();
        QString error;
        reportCon = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(reportCon) << error.toStdString();
        // The handler captures the fixture, so it must not outlive it; TearDown takes it out
        // again.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        // The module gets two connections: the report session it reads through and the school's
        // own connection.
        dm = std::make_unique<TdmReports>(reportCon.get(), &school->conn);
        dm->Initialisieren();
        dm->SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Status in (2,6) "
                                          "ORDER BY Schueler.Name, Schueler.Vorname"));
        // The pipelines take a plain pointer to the data module and do not own it.
        pl = std::make_unique<TdmPipelines>(dm.get());
    }
    void TearDown() override
    {
        // The usual order: pipelines first, then the module they point to.
        // DataModuleGoingFirstLeavesPipelinesUnbound covers the reverse.
        pl.reset();
        dm.reset();
        util::SetMessageDialogHandler({});
    }

    dm1test::SchoolDb *school = nullptr;
    // Members end in reverse order of declaration, so the pipelines go before the module and the
    // module before its connection even without the resets in TearDown. Keep this order when
    // adding members.
    std::unique_ptr<db::Connection> reportCon;
    std::unique_ptr<TdmReports> dm;
    std::unique_ptr<TdmPipelines> pl;
    QStringList messages;
};

// Compares a sample of the pipeline table with fixed expectations: names, component, data source,
// master and visibility. A new pipeline changes the total of 150 and has to keep its name unique.
TEST_F(DmPipelinesTest, TableNamesSourcesAndMasters)
{
    const QList<report::Pipeline *> all = pl->AllPipelines();
    EXPECT_EQ(all.size(), 150);
    // Names are compared in lower case because PipelineByName ignores case; two names differing
    // just in case could not both be found.
    QSet<QString> names;
    for (const report::Pipeline *p : all)
        names.insert(p->userName().toLower());
    EXPECT_EQ(names.size(), all.size()) << "user names are unique";

    // An empty source means a pipeline without a data source, an empty master one that stands on
    // its own. A source may belong to TdmZ as well as to TdmReports. The first name is written in
    // lower case on purpose.
    const struct
    {
        const char *name;
        const char *component;
        const char *source;
        const char *master;
        bool visible;
    } cases[] = {
        {"schuelerleistungen", "SchuelerLeistungen", "TdmReports.dsSchuelerLeistungen", "Lernabschnitte",
         true},
        {"Klassen", "plVersetzung", "TdmReports.dsVersetzung", "", true},
        {"Erzieher", "Erzieher", "TdmReports.dsErzieher", "Schueler", true},
        {"Leistungsuebersicht", "plLeistungsuebersicht", "TdmReports.dsLeistungsuebersicht",
         "Schuelerlaufbahn", true},
        {"KursUebersicht", "ppKursUebersicht", "TdmReports.dsKursUebersicht", "", false},
        {"FehlzeitenUebersicht", "ppFehlStundenUebersicht", "TdmReports.dSFehlzeitenUebersicht", "", true},
        {"SchuelerAnmeldungen", "ppSchuelerAnmeldungen", "", "Schueler", false},
        {"Teilleistungen_Noten", "ppTeilleistungen_Noten", "TdmZ.dsTL_Noten",
         "Teilleistungen_SchuelerFaecher", true},
        {"SchuelerJahresuebersichtTeilleistungen", "ppSchuelerJahresuebersicht_TL",
         "TdmZ.dsSchuelerJahresuebersicht_TL", "SchuelerJahresuebersicht", true},
        {"TessilUmgebung", "ppTessilUmgebung", "", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report::Pipeline *p = pl->PipelineByName(QString::fromLatin1(c.name));
        ASSERT_TRUE(p);
        // Both lookups must end at the same object, and the upper-case spelling shows that the
        // component lookup ignores case too.
        EXPECT_EQ(p, pl->PipelineByComponent(QString::fromLatin1(c.component).toUpper()));
        EXPECT_EQ(pl->DataSourceName(p), QString::fromLatin1(c.source));
        // The master is not kept as text on the pipeline: its tag is fetched from pl and turned
        // into the name.
        EXPECT_EQ(TdmPipelines::MasterName(pl->Tag(p)), QString::fromLatin1(c.master));
        EXPECT_EQ(p->visible, c.visible);
    }
    ASSERT_TRUE(pl->PipelineByName(QString::fromUtf8("ergänzungsstunden")));
    // Database pipelines open and close their data sets and print also without records.
    report::Pipeline *schueler = pl->PipelineByName(QStringLiteral("Schueler"));
    EXPECT_TRUE(schueler->openDataSource);
    EXPECT_TRUE(schueler->closeDataSource);
    EXPECT_FALSE(schueler->skipWhenNoRecords);
    EXPECT_EQ(pl->DatasetOf(schueler), dm->qrySchueler());
    // Two pipelines may sit on one data set. They then share its cursor and its open state.
    EXPECT_EQ(pl->DatasetOf(pl->PipelineByName(QStringLiteral("Schueler_Test"))), dm->qrySchueler());
}

// Pipelines know their handlers by name, and the program supplies the functions later. Move
// handlers run when a record is reached; open handlers run before opening and may refuse it.
TEST_F(DmPipelinesTest, HandlersRunByNameWhenRegistered)
{
    report::Pipeline *schueler = pl->PipelineByName(QStringLiteral("Schueler"));
    // Nothing registered yet: moving does nothing.
    ASSERT_TRUE(schueler->first());
    QList<int> seen;
    // The name is given in lower case and the handler is set after the pipeline was fetched; it
    // still takes effect on the next move.
    pl->SetMoveHandler(QStringLiteral("tdmreports.schuelerwechsel"),
                       [&](report::Pipeline &p) { seen << p.value(QStringLiteral("ID")).toInt(); });
    ASSERT_TRUE(schueler->first());
    while (!schueler->eof())
        schueler->next();
    // One call from first() and one for each next() that reaches a record. The last next() runs
    // past the end and adds nothing, so three records give three calls.
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    // This handler was not registered here, so the list holds the names the pipelines ask for and
    // not those already supplied.
    EXPECT_TRUE(pl->MoveHandlerNames().contains(QStringLiteral("TdmReports.ZeugnisFachWechsel")));

    // Person groups: a refused choice aborts the opening; OpenPipelines asks nothing.
    int asked = 0;
    pl->SetOpenHandler(QStringLiteral("Personengruppenwahl"), [&](report::Pipeline &) {
        ++asked;
        return false;
    });
    report::Pipeline *gruppen = pl->PipelineByName(QStringLiteral("Personengruppen"));
    // A false from the handler shows up twice: open() fails, and openCancelled() tells the refusal
    // apart from an error.
    EXPECT_FALSE(gruppen->open());
    EXPECT_TRUE(gruppen->openCancelled());
    EXPECT_EQ(asked, 1);
    // A template on the person groups then stops without a message.
    report::Template tpl;
    ASSERT_TRUE(report::readTemplate("<template version=\"1\"><body pipeline=\"Personengruppen\">"
                                     "<band kind=\"detail\" height=\"6\"/></body></template>",
                                     tpl));
    report::Renderer renderer(tpl, QStringLiteral("Gruppen"));
    for (report::Pipeline *p : pl->AllPipelines())
        renderer.addPipeline(p);
    EXPECT_FALSE(renderer.run());
    // The renderer passes the refusal on as a cancelled run, with an empty error text, so a caller
    // can stay silent.
    EXPECT_TRUE(renderer.cancelled());
    EXPECT_EQ(renderer.errorMessage(), QString());
    // One question came from the direct open(), the second from the renderer.
    EXPECT_EQ(asked, 2);
    pl->OpenPipelines();
    EXPECT_TRUE(gruppen->isOpen());
    // The counter stays at 2 although the pipeline is now open, which shows that OpenPipelines
    // went round the choice.
    EXPECT_EQ(asked, 2);

    // Classes: a confirmed choice runs the promotion change; a cancelled one still opens.
    bool choice = true;
    int versetzung = 0;
    // The handler reads choice by reference, so one registration serves both the confirmed and the
    // cancelled case.
    pl->SetOpenHandler(QStringLiteral("Klassenwahl"), [&](report::Pipeline &) { return choice; });
    pl->SetMoveHandler(QStringLiteral("TdmReports.VersetzungWechsel"),
                       [&](report::Pipeline &) { ++versetzung; });
    report::Pipeline *klassen = pl->PipelineByName(QStringLiteral("Klassen"));
    // OpenPipelines ran just before; closing first makes the next open() start from a closed
    // pipeline.
    klassen->close();
    ASSERT_TRUE(klassen->open());
    EXPECT_EQ(versetzung, 1);
    klassen->close();
    choice = false;
    // Unlike the person groups, a false here does not stop the opening. It just leaves out the
    // promotion change, so the counter stays at 1.
    EXPECT_TRUE(klassen->open());
    EXPECT_EQ(versetzung, 1);

    // Closing the courses ends the term mode.
    dm->SetMitLernAbschnitten(true);
    // The term mode is a flag of the data module, so closing this pipeline changes state outside
    // the pipeline itself.
    pl->PipelineByName(QStringLiteral("Kurse"))->close();
    EXPECT_FALSE(dm->MitLernAbschnitten());
}

// The environment pipeline has no data set. Its values come from Umgebung(), the data module and
// the settings, and are looked up when asked for, so changes between two reads are seen.
TEST_F(DmPipelinesTest, EnvironmentValuesInAnyCase)
{
    pl->Umgebung().LoginName = QStringLiteral("mueller");
    pl->Umgebung().InDokVerwaltung = true;
    report::Pipeline *env = pl->PipelineByName(QStringLiteral("TessilUmgebung"));
    ASSERT_TRUE(env->first());
    EXPECT_EQ(env->value(QStringLiteral("LOGIN_NAME")).toString(), QStringLiteral("mueller"));
    EXPECT_EQ(env->value(QStringLiteral("login_name")).toString(), QStringLiteral("mueller"));
    // Year and term come from section 12 of the setup, to which the school row points.
    EXPECT_EQ(env->value(QStringLiteral("Schuljahr")).toInt(), 2025);
    EXPECT_EQ(env->value(QStringLiteral("abschnitt")).toInt(), 2);
    EXPECT_EQ(env->value(QStringLiteral("InDokVerwaltung")).toBool(), true);
    EXPECT_EQ(env->value(QStringLiteral("TagesDatum")).toString(),
              QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // The trailing slash lets a template append a file name directly.
    EXPECT_TRUE(env->value(QStringLiteral("AdminDir")).toString().endsWith(QLatin1Char('/')));
    // A known field without a value gives an empty text; an unknown one is reported by hasField()
    // in the next line.
    EXPECT_EQ(env->value(QStringLiteral("ExplorerVersion")).toString(), QString());
    EXPECT_FALSE(env->hasField(QStringLiteral("Unbekannt")));
    // The report folders of the settings unless the program gave its own.
    createTessilSettings();
    TessilSettings->setReportDir(QStringLiteral("/schule/Tessil-Reports"));
    // Nothing has been set in Umgebung().RepOrtDir yet, so the folder comes from the settings.
    // Once the program sets its own, as below, that one wins.
    EXPECT_EQ(env->value(QStringLiteral("RepOrtDir")).toString(), TessilSettings->ReportDir());
    EXPECT_EQ(env->value(QStringLiteral("STANDARDDIR")).toString(), TessilSettings->StandardReportDir());
    pl->Umgebung().RepOrtDir = QStringLiteral("/eigen/");
    EXPECT_EQ(env->value(QStringLiteral("reportdir")).toString(), QStringLiteral("/eigen/"));
    destroyTessilSettings();
    // The pipeline always stands on a record, so a loop that waits for its eof() would not end;
    // the end has to come from elsewhere.
    for (int i = 0; i < 1000; ++i)
        env->next();
    EXPECT_FALSE(env->eof()) << "the environment never runs out of records";
}

// CreatePipelineList fills two flat lists, pipelines and fields, tied together by ID and PipeID.
// To learn the fields it opens data sets, which must happen without questions and leave nothing
// open.
TEST_F(DmPipelinesTest, InformationListsLeaveOutHiddenAndUnbuilt)
{
    pl->SetOpenHandler(QStringLiteral("Personengruppenwahl"), [](report::Pipeline &) {
        ADD_FAILURE() << "no choice while the lists are built";
        return false;
    });
    pl->CreatePipelineList();
    const QList<TPipelineNode> pipes = pl->Pipelines();
    QStringList names;
    for (const TPipelineNode &n : pipes)
        names << n.Name;
    // Left out for different reasons: KursUebersicht is not visible, Teilleistungen_Header has a
    // source that is not built, Schueler_BW_Daten has no source at all.
    for (const char *absent :
         {"KursUebersicht", "SchuelerZurAdresse", "Schueler_BW_Daten", "Teilleistungen_Header"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(absent))) << absent;
    for (const char *present : {"Schueler", "Erzieher", "TessilUmgebung", "Personengruppen", "ASVSek_I"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(present))) << present;
    // Sorted by master, then by name.
    for (int i = 1; i < pipes.size(); ++i) {
        // Within one master the names must rise strictly, so a name listed twice under the same
        // master would fail too.
        const int c = pipes[i - 1].Master.localeAwareCompare(pipes[i].Master);
        EXPECT_TRUE(c < 0 || (c == 0 && pipes[i - 1].Name.localeAwareCompare(pipes[i].Name) < 0))
            << pipes[i - 1].Name.toStdString() << " / " << pipes[i].Name.toStdString();
    }
    auto node = [&](const QString &name) {
        for (const TPipelineNode &n : pipes)
            if (n.Name == name)
                return n;
        return TPipelineNode{};
    };
    // Fields of all pipelines lie in one list, so they are picked out by the ID of their pipeline.
    auto fieldsOf = [&](int pipeId) {
        QList<TFieldNode> out;
        for (const TFieldNode &f : pl->Fields())
            if (f.PipeID == pipeId)
                out << f;
        return out;
    };
    const TPipelineNode env = node(QStringLiteral("TessilUmgebung"));
    // The count stored on the node has to agree with the number of field entries that carry its
    // ID.
    EXPECT_EQ(env.FieldCount, 17);
    const QList<TFieldNode> envFields = fieldsOf(env.ID);
    ASSERT_EQ(envFields.size(), 17);
    EXPECT_EQ(envFields.first().FieldName, QStringLiteral("Abschnitt")) << "sorted by name";
    for (const TFieldNode &f : envFields) {
        if (f.FieldName == QLatin1String("FehlzeitenDatum")) {
            EXPECT_EQ(f.DataType, QStringLiteral("Date"));
        }
        if (f.FieldName == QLatin1String("AdminDir")) {
            EXPECT_EQ(f.Size, 255);
        }
    }
    const TPipelineNode schueler = node(QStringLiteral("Schueler"));
    EXPECT_EQ(schueler.Master, QString());
    bool nameSeen = false;
    for (const TFieldNode &f : fieldsOf(schueler.ID)) {
        // Compared without case, since the field name comes from the column of the student table.
        if (f.FieldName.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
            nameSeen = true;
            EXPECT_EQ(f.FieldKind, QStringLiteral("Daten"));
        }
    }
    EXPECT_TRUE(nameSeen);
    EXPECT_FALSE(dm->qrySchueler()->isActive()) << "a data set opened for its fields is closed again";
    // Fixed fields: only the remark memos, without the recommendation on the lower secondary sheet.
    const TPipelineNode sek1 = node(QStringLiteral("ASVSek_I"));
    EXPECT_EQ(sek1.FieldCount, 5);
    EXPECT_EQ(
        pl->FieldDisplayName(pl->PipelineByName(QStringLiteral("ASVPrimarstufe")), QStringLiteral("esf")),
        QString::fromUtf8("Übergangsempfehlung"));
    // The same field has a display name on ASVPrimarstufe but none here, so the field name comes
    // back as it was passed in.
    EXPECT_EQ(pl->FieldDisplayName(pl->PipelineByName(QStringLiteral("BemPrimar")), QStringLiteral("ESF")),
              QStringLiteral("ESF"));
    // Built once.
    const int count = int(pl->Fields().size());
    pl->CreatePipelineList();
    EXPECT_EQ(pl->Fields().size(), count);
    // A data set that cannot be read is named; the list goes on. The course students with photos
    // get their statement with the course topic.
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("DB-Pipeline prüfen (KursSchueler_mit_Fotos): Die Datenmenge "
                                         "\"qryKursSchueler_mit_Foto\" hat keine SQL-Anweisung.")});
    // The failing data set costs a message but not the entry: the pipeline stays in the list.
    EXPECT_TRUE(names.contains(QStringLiteral("KursSchueler_mit_Fotos")));
}

// A template on a pipeline whose data source is not built must fail with a text that names both
// the pipeline and the source, instead of printing an empty report.
TEST_F(DmPipelinesTest, TemplateOnUnbuiltSourceEndsWithItsName)
{
    report::Template tpl;
    QString error, detail;
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<template version=\"1\"><body pipeline=\"Teilleistungen_Header\">"
                           "<band kind=\"detail\" height=\"6\"><component kind=\"dataField\" name=\"F\" "
                           "field=\"X\" x=\"0\" y=\"0\" width=\"20\" height=\"5\"/></band></body></template>";
    ASSERT_TRUE(report::readTemplate(xml, tpl, &error, &detail))
        << error.toStdString() << detail.toStdString();
    report::Renderer renderer(tpl, QStringLiteral("Teilleistungen"));
    // All pipelines are offered to the renderer; the template picks its own by the name in the
    // body.
    for (report::Pipeline *p : pl->AllPipelines())
        renderer.addPipeline(p);
    EXPECT_FALSE(renderer.run());
    EXPECT_TRUE(renderer.errorMessage().contains(QStringLiteral("Teilleistungen_Header")));
    EXPECT_TRUE(renderer.errorMessage().contains(QStringLiteral("TdmZ.dsTL_Header")));
    EXPECT_TRUE(renderer.errorMessage().contains(QStringLiteral("noch nicht")));
    // One that has no data source at all says so.
    report::Pipeline *bw = pl->PipelineByName(QStringLiteral("Schueler_BW_Daten"));
    // Opened directly, without a renderer, the reason is found in openError().
    EXPECT_FALSE(bw->open());
    EXPECT_EQ(bw->openError(), QStringLiteral("Sie hat in dieser Programmversion noch keine Datenquelle."));
}

} // namespace

namespace {

TEST_F(DmPipelinesTest, StandInPrintsInPlaceOfItsPipeline)
{
    report::CallbackPipeline standIn(
        QStringLiteral("Erzieher"), QStringLiteral("plErzieher"), {QStringLiteral("Erziehende")},
        [] { return 1; }, [](int, const QString &) { return QVariant(QStringLiteral("Frau Adam")); });
    report::Pipeline *own = pl->PipelineByName(QStringLiteral("Erzieher"));
    EXPECT_FALSE(pl->SetStandIn(QStringLiteral("GibtEsNicht"), &standIn));
    ASSERT_TRUE(pl->SetStandIn(QStringLiteral("erzieher"), &standIn));
    EXPECT_EQ(pl->PipelineByName(QStringLiteral("Erzieher")), &standIn);
    EXPECT_TRUE(pl->AllPipelines().contains(&standIn));
    EXPECT_FALSE(pl->AllPipelines().contains(own));
    EXPECT_EQ(TdmPipelines::MasterName(pl->Tag(&standIn)), QStringLiteral("Schueler"));
    pl->CreatePipelineList();
    int erzieherId = 0;
    for (const TPipelineNode &n : pl->Pipelines())
        if (n.Name == QLatin1String("Erzieher"))
            erzieherId = n.ID;
    ASSERT_GT(erzieherId, 0);
    QStringList fields;
    for (const TFieldNode &f : pl->Fields())
        if (f.PipeID == erzieherId)
            fields << f.FieldName;
    EXPECT_EQ(fields, QStringList{QStringLiteral("Erziehende")});
    ASSERT_TRUE(pl->SetStandIn(QStringLiteral("Erzieher"), nullptr));
    EXPECT_EQ(pl->PipelineByName(QStringLiteral("Erzieher")), own);
}

} // namespace

namespace {

// Children of one parent end in the order they were made: the data module may go first.
TEST_F(DmPipelinesTest, DataModuleGoingFirstLeavesPipelinesUnbound)
{
    report::Pipeline *schueler = pl->PipelineByName(QStringLiteral("Schueler"));
    ASSERT_TRUE(schueler->first());
    dm.reset();
    // The pipelines notice that the module is gone, and the data set is no longer handed out.
    EXPECT_EQ(pl->DatasetOf(schueler), nullptr);
    // A pipeline that stood on a record now reports its end, so a loop running over it stops.
    EXPECT_TRUE(schueler->eof());
    schueler->close();
    EXPECT_FALSE(schueler->open());
    report::Pipeline *env = pl->PipelineByName(QStringLiteral("TessilUmgebung"));
    ASSERT_TRUE(env->first());
    // The year comes from the data module; without it the value falls from 2025 to 0, while the
    // environment itself still has a record.
    EXPECT_EQ(env->value(QStringLiteral("Schuljahr")).toInt(), 0);
    // Destroys the pipelines while the module is already gone; the reset in TearDown then has
    // nothing left to do.
    pl.reset();
}

} // namespace
