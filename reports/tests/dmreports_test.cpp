// The report data module on a school database of either kind, read through the read-only
// report session: main student and guardian queries, register, navigation, standard forms,
// options.

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/connector.h"
#include "core/db/datasource.h"
#include "core/db/memtable.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"

namespace {

using dm1test::Kind;

// Fixture that runs each test once per kind of database. It fills the school through the school
// connection, opens the report session on it and puts the data module on both: reading goes
// through the session, saving through the school. The rows are shared by the tests, and the
// expected IDs and counts below are derived from them, so a change here reaches many tests.
class DmReportsTest : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        QString skip;
        school = dm1test::sharedSchool(GetParam(), &skip);
        // A null school with a reason means that kind is not available and the test is skipped;
        // without a reason it is a failure.
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        // By name the students run 2 (Adam), 3 (Meier), 1 (Zander). Student 4 has status 8 and
        // falls outside the selection of status 2 and 6. Student 3 has two terms, of which 104 is
        // not valued. Guardian 202 has the letter flag '-', and class 3 is hidden.
        const QStringList rows = {
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
            "Schuljahresabschnitts_ID) VALUES (1, '123456', 'SG', 2, 1, 12)",
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (11, 2025, 1), (12, 2025, 2)",
            "INSERT INTO Klassen (ID, Klasse, Sichtbar) VALUES (1, '5a', '+'), (2, '6b', '+'), (3, 'alt', "
            "'-')",
            "INSERT INTO K_Lehrer (ID, Kuerzel, Sichtbar) VALUES (1, 'AB', '+')",
            "INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, Gesperrt, Schuljahresabschnitts_ID) "
            "VALUES "
            "(1, 'Zander', 'Uwe', 2, '-', '-', 12), (2, 'Adam', 'Eva', 2, '-', '-', 12), "
            "(3, 'Meier', 'Udo', 2, '-', '-', 12), (4, 'Alt', 'Ida', 8, '-', '-', 12)",
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID, "
            "WechselNr, SemesterWertung) VALUES (101, 1, 12, 1, 0, '+'), (102, 2, 12, 2, 0, '+'), "
            "(103, 3, 12, 1, 0, '+'), (104, 3, 11, 1, 0, '-')",
            "INSERT INTO SchuelerErzAdr (ID, Schueler_ID, Name1, ErzAnschreiben, Sortierung) VALUES "
            "(201, 1, 'Zander Vater', '+', 1), (202, 1, 'Zander Mutter', '-', 2), (203, 2, 'Adam Mutter', "
            "'+', 1), "
            "(204, 3, 'Meier Vater', '+', 1)",
            "INSERT INTO K_Adressart (ID, Bezeichnung) VALUES (1, 'Betrieb'), (2, 'Praxis')",
            "INSERT INTO K_AllgAdresse (ID, AllgAdrName1, AdressArt_ID) VALUES (301, 'Werk', 1), (302, "
            "'Klinik', 2)",
            "INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Sortierung) VALUES (401, 1, 301, 1), "
            "(402, 1, 302, 2)",
            "INSERT INTO Tessil_Verwaltung (Bescheinigung) VALUES ('Schulbescheinigung.rtm')",
        };
        for (const QString &sql : rows)
            ASSERT_TRUE(school->conn.execute(sql))
                << sql.toStdString() << school->conn.lastErrorText().toStdString();
        QString error;
        report = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Refusals of the module arrive here as messages and are counted by the tests. The lambda
        // holds the fixture, so TearDown removes it.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        dm = std::make_unique<TdmReports>(report.get(), &school->conn);
        dm->Initialisieren();
        // This statement is the selection of the whole fixture: AbfrageAufAuswahl uses it, and the
        // ID statement is derived from it.
        dm->SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Status in (2,6) "
                                          "ORDER BY Schueler.Name, Schueler.Vorname"));
    }
    void TearDown() override
    {
        // The module goes while its two connections still exist; the handler is removed after
        // that, so messages during the teardown still find it.
        dm.reset();
        util::SetMessageDialogHandler({});
    }

    // Collects one integer column in the order of the data set. A closed data set gives an empty
    // list just like one without rows, so tests that care check isActive() as well.
    static QList<int> ids(db::Dataset *d, const char *field = "ID")
    {
        QList<int> out;
        if (!d->isActive())
            return out;
        for (d->first(); !d->eof(); d->next())
            out.append(d->fieldByName(QString::fromLatin1(field))->asInteger());
        // Rewinds, so the data set stands on its first record afterwards, wherever it stood
        // before.
        d->first();
        return out;
    }

    // Not owned by the fixture. The members below end in reverse order, the module before the
    // session it reads through.
    dm1test::SchoolDb *school = nullptr;
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    QStringList messages;
};

// Checks what Initialisieren takes from the school tables and what the module derives from the
// selection statement.
TEST_P(DmReportsTest, InitialisierenReadsTheSchool)
{
    // The school row holds 'SG', while the module answers with 'GY': the stored form is
    // translated, not passed through.
    EXPECT_EQ(dm->Schulform(), QStringLiteral("GY"));
    EXPECT_EQ(dm->SJA_ID_Aktuell(), 12);
    EXPECT_EQ(dm->AktuellesSchuljahr(), 2025);
    EXPECT_EQ(dm->AktuellerAbschnitt(), 2);
    // Student 4 with status 8 is not counted, and of the three classes the hidden one is left out
    // below.
    EXPECT_EQ(dm->Schuelerzahl(), 3);
    EXPECT_EQ(dm->Klassenzahl(), 2);
    EXPECT_EQ(dm->Lehrerzahl(), 1);
    EXPECT_EQ(dm->QueryNames().size(), 129);
    // Data sources are found in any case; the next line uses another spelling for the same one.
    ASSERT_TRUE(dm->DataSourceByName(QStringLiteral("DSSCHUELER")));
    EXPECT_EQ(dm->DataSourceByName(QStringLiteral("dsSchueler"))->dataset(), dm->qrySchueler());
    // Derived from the selection: the column list becomes the ID and the order is dropped, so the
    // text can stand inside another statement.
    EXPECT_EQ(dm->SchuelerIDSQLText(),
              QStringLiteral("SELECT Schueler.ID FROM Schueler WHERE Schueler.Status in (2,6)"));
    // the two company statements built from it run on the report session
    ASSERT_TRUE(
        school->conn.execute(QStringLiteral("UPDATE Schueler_AllgAdr SET Sortierung=5 WHERE ID=402")));
    db::Query *betriebe = dm->QueryByName(QStringLiteral("qryBetriebeDerAuswahl"));
    ASSERT_TRUE(betriebe->open()) << betriebe->lastError().toStdString();
    // Student 1 has two companies, 301 with Sortierung 1 and 302 with 5. One row comes back, and
    // it is 302.
    ASSERT_EQ(betriebe->recordCount(), 1);
    EXPECT_EQ(betriebe->fieldByName(QStringLiteral("ID"))->asInteger(), 302);
    db::Query *zumBetrieb = dm->QueryByName(QStringLiteral("qrySchuelerZuAktBetrieb"));
    EXPECT_TRUE(zumBetrieb->open()) << zumBetrieb->lastError().toStdString();
    // The module's helper query must be closed again after the lookups.
    EXPECT_FALSE(dm->QryRO()->isActive());
}

// Runs through the ways to choose students, for the student pipeline and for the guardian
// pipeline. The main pipeline decides which of the two queries is opened; the other has to stay
// closed.
TEST_P(DmReportsTest, SelectionVariantsForStudentsAndGuardians)
{
    // The module does not know the student list of the program; it asks these two callbacks for
    // marked and current students. The IDs stand in an order that differs from the name order for
    // neither result to pass by chance alone.
    dm->MarkedStudentIds = [] { return QList<int>{3, 1}; };
    dm->CurrentStudentId = [] { return 2; };
    struct Case
    {
        const char *name;
        TMainPipeline pipeline;
        // A function, so that the query is defined when the case runs, after its main pipeline has
        // been set, and not while the table is built.
        std::function<bool()> define;
        QList<int> students; // open student rows (empty: bound, not opened)
        QList<int> guardians;
    };
    // The student lists follow the order by name, not the order of the IDs given: "1, 2" yields 2
    // (Adam) before 1 (Zander), and the selection yields 2, 3, 1. The single print option takes
    // student 2 from the callback.
    const QList<Case> cases = {
        {"current student", mplSchueler, [&] { return dm->AbfrageAufAktuellenSchueler(2); }, {2}, {}},
        {"marked, default list",
         mplSchueler,
         [&] { return dm->AbfrageAufMarkierteSchueler(QString()); },
         {3, 1},
         {}},
        {"marked, given list",
         mplSchueler,
         [&] { return dm->AbfrageAufMarkierteSchueler(QStringLiteral("1, 2")); },
         {2, 1},
         {}},
        {"selection", mplSchueler, [&] { return dm->AbfrageAufAuswahl(); }, {2, 3, 1}, {}},
        {"print options: single",
         mplSchueler,
         [&] { return dm->SchuelerAbfrageDefinieren(smEinzel); },
         {2},
         {}},
        {"guardians of the current student",
         mplErzieher,
         [&] { return dm->AbfrageAufAktuellenSchueler(1); },
         {},
         {201, 202}},
        {"guardians of marked students",
         mplErzieher,
         [&] { return dm->AbfrageAufMarkierteSchueler(QStringLiteral("1,3")); },
         {},
         {201, 202, 204}},
        {"guardians of the selection",
         mplErzieher,
         [&] { return dm->AbfrageAufAuswahl(); },
         {},
         {203, 204, 201, 202}},
    };
    for (const Case &c : cases) {
        // Has to come before the definition, which looks at the main pipeline to choose the query.
        dm->SetMainPipeline(c.pipeline);
        ASSERT_TRUE(c.define()) << c.name << " " << messages.join(u'\n').toStdString();
        if (c.pipeline == mplSchueler) {
            EXPECT_EQ(ids(dm->qrySchueler()), c.students) << c.name;
            EXPECT_FALSE(dm->qrySchErzAdr()->isActive()) << c.name;
        } else {
            EXPECT_FALSE(dm->qrySchueler()->isActive()) << c.name;
            QList<int> g = ids(dm->qrySchErzAdr());
            // With several students the order of the guardians is not part of the check, so both
            // sides are sorted. For the current student alone it is: 201 before 202.
            if (QByteArray(c.name).contains("selection") || QByteArray(c.name).contains("marked"))
                std::sort(g.begin(), g.end());
            QList<int> want = c.guardians;
            if (QByteArray(c.name).contains("selection") || QByteArray(c.name).contains("marked"))
                std::sort(want.begin(), want.end());
            EXPECT_EQ(g, want) << c.name;
        }
    }
    // a teacher template leaves the student query as it was
    dm->SetMainPipeline(mplSchueler);
    ASSERT_TRUE(dm->AbfrageAufAktuellenSchueler(3));
    dm->SetMainPipeline(mplLehrer);
    // Succeeds without touching the students: the query still holds student 3 from the call
    // before.
    EXPECT_TRUE(dm->AbfrageAufAuswahl());
    EXPECT_EQ(ids(dm->qrySchueler()), QList<int>{3});
}

// Texts from outside end up inside SQL, so lists and orders are checked first. A bad ID list is
// refused with a message; a bad order is replaced.
TEST_P(DmReportsTest, SelectionRefusesWhatIsNoIdList)
{
    dm->SetMainPipeline(mplSchueler);
    EXPECT_FALSE(dm->AbfrageAufMarkierteSchueler(QStringLiteral("1) or (1=1")));
    ASSERT_EQ(messages.size(), 1);
    // a template-given order that is more than columns falls back to the default order
    dm->SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Status=2 ORDER BY "
                                      "(SELECT COUNT(*) FROM Tessil_Verwaltung)"));
    ASSERT_TRUE(dm->AbfrageAufAuswahl());
    // The names decide again: Adam, Meier, Zander.
    EXPECT_EQ(ids(dm->qrySchueler()), (QList<int>{2, 3, 1}));
}

// The letter option narrows the guardians to those marked to receive letters.
TEST_P(DmReportsTest, GuardiansWithLetterOnly)
{
    dm->SetMainPipeline(mplErzieher);
    ASSERT_TRUE(dm->SchuelerAbfrageDefinieren(smGruppe));
    // Students 1, 2 and 3 have two, one and one guardians, four in all.
    EXPECT_EQ(ids(dm->qrySchErzAdr()).size(), 4);
    dm->SetNurErzieherMitAnSchreiben(true); // defines the queries again
    // Guardian 202 has ErzAnschreiben '-' and drops out, which leaves three.
    EXPECT_EQ(ids(dm->qrySchErzAdr()).size(), 3);
}

// The register is a list of query names, kept apart from whether a query is open. The test lets
// the two drift apart on purpose, then moves through records, changes the connection and clears
// the register.
TEST_P(DmReportsTest, RegisterAndNavigation)
{
    db::Query *klassen = dm->QueryByName(QStringLiteral("qryVersetzung"));
    db::Query *schule = dm->QueryByName(QStringLiteral("qryEigeneSchule"));
    ASSERT_TRUE(klassen && schule);
    EXPECT_FALSE(dm->IsActiveDataset(klassen));
    dm->DatasetOeffnen(klassen);
    EXPECT_TRUE(dm->IsActiveDataset(klassen));
    EXPECT_TRUE(klassen->isActive());
    // Closing the query directly does not take it out of the register, which is what makes the
    // next call do nothing.
    klassen->close();
    dm->DatasetOeffnen(klassen); // registered: not opened again
    EXPECT_FALSE(klassen->isActive());
    klassen->open();

    dm->ActiveDatasets().append(QStringLiteral("qryEigeneSchule"));
    // Classes 5a and 6b; the hidden class is not part of the query.
    EXPECT_EQ(dm->RecordsInDataset(klassen), 2);
    struct Step
    {
        int moveby;
        bool result;
        int recNo;
    };
    // Steps are relative and there are two records. A single step beyond either end returns false
    // and leaves the record as it is, while the jumps by 1000 stop at the first or last record and
    // return true.
    const Step steps[] = {{-1000, true, 1}, {-1, false, 1},  {1, true, 2},    {1, false, 2},
                          {-1, true, 1},    {1000, true, 2}, {-1000, true, 1}};
    for (const Step &s : steps) {
        EXPECT_EQ(dm->GeheZuDatensatz(klassen, s.moveby), s.result) << s.moveby;
        EXPECT_EQ(klassen->recNo(), s.recNo) << s.moveby;
    }
    EXPECT_TRUE(dm->LocateRecord(klassen, QStringLiteral("Klasse"), QStringLiteral("6b")));
    EXPECT_EQ(klassen->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    // No class has that name, so the search reports false.
    EXPECT_FALSE(dm->LocateRecord(klassen, QStringLiteral("Klasse"), QStringLiteral("9z")));

    // a new connection: open queries are opened again on it, closed ones only get it
    auto second = OpenReportConnection(school->conn);
    ASSERT_TRUE(second);
    // Not opened in this test, so it stands for the closed queries when the connection changes.
    db::Query *lehrer = dm->QueryByName(QStringLiteral("qryLehrer"));
    dm->SetConnection(second.get());
    EXPECT_TRUE(klassen->isActive());
    EXPECT_EQ(klassen->connection(), second.get());
    EXPECT_FALSE(lehrer->isActive());
    EXPECT_EQ(lehrer->connection(), second.get());
    // The register survives the change of connection, and the reopened query has its rows again.
    EXPECT_EQ(dm->RecordsInDataset(klassen), 2);

    dm->CloseActiveDatasets();
    EXPECT_FALSE(klassen->isActive());
    EXPECT_TRUE(schule->isActive()); // never closed by the register
    EXPECT_TRUE(dm->ActiveDatasets().isEmpty());
    // With the query closed and out of the register, navigation refuses and the record count is 0;
    // neither fails hard.
    EXPECT_FALSE(dm->GeheZuDatensatz(klassen, 1));
    EXPECT_EQ(dm->RecordsInDataset(klassen), 0);
    // Goes further than the register: it also closes the school query that CloseActiveDatasets
    // left open.
    dm->CheckQueries();
    EXPECT_FALSE(schule->isActive());
    // The second session ends with this test body, before TearDown destroys the module, so the
    // module has to go back to the session of the fixture.
    dm->SetConnection(report.get());
}

// The names of the standard forms are read through the report session and saved through the school
// connection, because the session refuses writes.
TEST_P(DmReportsTest, StandardFormsSaveThroughTheSchoolConnection)
{
    EXPECT_EQ(dm->StandardBescheinigung(), QStringLiteral("Schulbescheinigung.rtm"));
    EXPECT_TRUE(dm->StandardStammblatt().isEmpty());
    ASSERT_TRUE(dm->SetStandardStammblatt(QStringLiteral("Stammblatt.rtm")));
    // The new name is seen at once through the reading side, without setting the module up again.
    EXPECT_EQ(dm->StandardStammblatt(), QStringLiteral("Stammblatt.rtm"));
    // Saving changed the existing row instead of adding a second one.
    EXPECT_EQ(school->conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Tessil_Verwaltung")).toInt(), 1);
    // the report session itself refuses to write
    EXPECT_FALSE(report->execute(QStringLiteral("UPDATE Tessil_Verwaltung SET Anmeldebogen='x'")));
    db::Query *tessil = dm->QueryByName(QStringLiteral("qryTessil"));
    ASSERT_TRUE(tessil->isActive());
    // Lifts the lock of the query itself, so that what stops the write is the session below it.
    tessil->setReadOnly(false);
    // If the query already refuses to enter edit mode, nothing can be written and there is nothing
    // more to try. Otherwise the refusal has to come at post(), and cancel() leaves the edit mode
    // again.
    if (tessil->edit()) {
        tessil->fieldByName(QStringLiteral("Anmeldebogen"))->setValue(QStringLiteral("x"));
        EXPECT_FALSE(tessil->post());
        tessil->cancel();
    }
    // Neither attempt reached the table.
    EXPECT_TRUE(dm->StandardAnmeldebogen().isEmpty());
}

// Options do not filter rows afterwards; they rewrite the statements in the SQL holder. The tests
// therefore look at the statement text, found by module and query name, and then run some of the
// statements.
TEST_P(DmReportsTest, OptionsRewriteTheTermAndGradeStatements)
{
    TTessilSQLHolder &h = dm->ReportSQLHolder();
    const QString dmr = QStringLiteral("DMR");
    EXPECT_TRUE(h.SQLText(dmr, QStringLiteral("qrySchuelerLaufbahn"))
                    .contains(QStringLiteral("SemesterWertung='+'")));
    // A leading minus turns the list into an exclusion, hence "not in" below.
    ASSERT_TRUE(dm->SetKursartFilter(QStringLiteral("-GK,LK")));
    // The stored form keeps the leading minus and encloses each kind in dashes: "-" followed by
    // "-GK-LK-".
    EXPECT_EQ(dm->KursartFilter(), QStringLiteral("--GK-LK-"));
    EXPECT_TRUE(h.SQLText(dmr, QStringLiteral("qrySchuelerLeistungen"))
                    .contains(QStringLiteral(" and LD.Kursart not in ('GK','LK') order by LD.Sortierung")));
    // Refused as a whole, with a message; the filter set before stays in force.
    EXPECT_FALSE(dm->SetKursartFilter(QStringLiteral("GK') or ('1'='1")));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(dm->KursartFilter(), QStringLiteral("--GK-LK-"));
    ASSERT_TRUE(dm->SetKursartFilter(QString())); // the list stays until the reset
    // An empty filter is accepted but takes nothing back: the statements still exclude GK and LK.
    // OptionenZuruecksetzen does that further down.
    EXPECT_TRUE(h.SQLText(dmr, QStringLiteral("qrySchuelerUebersicht"))
                    .contains(QStringLiteral("not in ('GK','LK')")));

    dm->SetNurGeWerteteAbschnitte(false);
    EXPECT_FALSE(
        h.SQLText(dmr, QStringLiteral("qrySchuelerLaufbahn")).contains(QStringLiteral("SemesterWertung")));
    db::Query *laufbahn = dm->QueryByName(QStringLiteral("qrySchuelerLaufbahn"));
    // The parameter is the student's ID. The last argument has the query opened too, as ids()
    // returns nothing for a closed one.
    ASSERT_TRUE(h.SetParamValues(laufbahn, dmr, {3}, true));
    // Term 104 is not valued and appears because the condition is gone. It belongs to section 11,
    // term 1, and so comes before 103 of section 12.
    EXPECT_EQ(ids(laufbahn), (QList<int>{104, 103}));

    // In this mode no course text is wanted, so the function returns an empty one. The mode names
    // are accepted in any case, as the two spellings here show.
    dm->SetFachDiskriminator(QStringLiteral("nurfach"));
    EXPECT_TRUE(dm->KursBezeichnungNachModus(QStringLiteral("GK")).isEmpty());
    dm->SetFachDiskriminator(QStringLiteral("KURSART"));
    EXPECT_EQ(dm->KursBezeichnungNachModus(QStringLiteral("GK")), QStringLiteral("GK"));

    // Matches the type 'Praxis' in spite of the case. Of the two addresses of student 1, just 302
    // has that type.
    dm->SchuelerAdressenAufAdressartFiltern(QStringLiteral("praxis"));
    db::Query *adr = dm->QueryByName(QStringLiteral("qrySchuelerAdr"));
    ASSERT_TRUE(h.SetParamValues(adr, dmr, {1}, true));
    EXPECT_EQ(ids(adr, "Adresse_ID"), QList<int>{302});
    dm->SchuelerAdressenAufAdressartFiltern(QStringLiteral("Unbekannt"));
    ASSERT_TRUE(h.SetParamValues(adr, dmr, {1}, true));
    // An unknown type removes the filter instead of giving an empty list. Address 302 (Klinik)
    // comes before 301 (Werk) although its Sortierung is 2.
    EXPECT_EQ(ids(adr, "Adresse_ID"), (QList<int>{302, 301}));

    db::Query *klassen = dm->QueryByName(QStringLiteral("qryVersetzung"));
    dm->SetFilterCondition(klassen, QString()); // none set: nothing changes
    EXPECT_FALSE(klassen->isFiltered());
    dm->SetFilterCondition(klassen, QStringLiteral("Klasse='5a'"));
    dm->SetFilterCondition(klassen, QStringLiteral("Klasse='5a'"));
    // Setting the same condition twice leaves one entry, made of the query name, a # and the
    // condition.
    EXPECT_EQ(dm->FilterConditions(), QStringList{QStringLiteral("qryVersetzung#Klasse='5a'")});

    // One call undoes the options of this test: the course kinds, the conditions on queries and
    // the choice of valued terms, including the rewritten statements.
    dm->OptionenZuruecksetzen();
    EXPECT_TRUE(dm->KursartFilterListe().isEmpty());
    EXPECT_TRUE(dm->FilterConditions().isEmpty());
    EXPECT_FALSE(klassen->isFiltered());
    EXPECT_FALSE(h.SQLText(dmr, QStringLiteral("qrySchuelerLeistungen")).contains(QStringLiteral("Kursart")));
    EXPECT_TRUE(h.SQLText(dmr, QStringLiteral("qrySchuelerLaufbahn"))
                    .contains(QStringLiteral("SemesterWertung='+'")));
}

// Small lookups that return a text or number for a template. Some take IDs, others refer to the
// student on whom the main query stands, which is student 2 here.
TEST_P(DmReportsTest, Lookups)
{
    // Made for the cases below. The placements of student 2 last 1 day (1 March), 10 days (2 to 11
    // March) and one has no end date. Student 2 is of age and has gender 4, and term 104 of
    // student 3 is a repeated one in grade 05.
    const QStringList rows = {
        "INSERT INTO EigeneSchule_Jahrgaenge (ID, ASDJahrgang, InternKrz, Sichtbar, Sortierung) VALUES "
        "(21, '05', '5', '+', 1), (22, '06', '6', '+', 2), (23, '10', 'E', '+', 3)",
        "INSERT INTO EigeneSchule_Fachklassen (ID, Bezeichnung, Beschreibung_W) VALUES "
        "(31, 'BG/Technik', 'BG/Technik'), (32, 'Tischler', 'Tischlerin'), (33, 'FS TECHNIK', 'FS TECHNIK')",
        "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, Sortierung) VALUES (41, 'L6', 'L', 1), "
        "(42, 'PX', 'PX', 2)",
        "INSERT INTO SchuelerSprachenfolge (ID, Schueler_ID, Sprache, Referenzniveau, ReihenfolgeNr, "
        "LatinumErreicht) VALUES (51, 2, 'L', 'B1', 2, 1)",
        "INSERT INTO KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) VALUES (1, 1, 1)",
        "UPDATE K_Lehrer SET Email='ab@schule.de' WHERE ID=1",
        "INSERT INTO Kurse (ID, KurzBez, ZeugnisBez) VALUES (61, 'M-GK1', 'Mathematik')",
        "INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Praktikum, Vertragsbeginn, Vertragsende) "
        "VALUES (403, 2, 301, 'B', '2026-03-01', '2026-03-01'), (404, 2, 301, '+', '2026-03-02', "
        "'2026-03-11'), "
        "(405, 2, 301, 'B', '2026-04-01', NULL)",
        "UPDATE SchuelerLernabschnittsdaten SET Wiederholung='+', Jahrgang_ID=21 WHERE ID=104",
        "UPDATE Schueler SET Geschlecht=4, Geburtsdatum='2000-01-01' WHERE ID=2",
    };
    for (const QString &sql : rows)
        ASSERT_TRUE(school->conn.execute(sql))
            << sql.toStdString() << school->conn.lastErrorText().toStdString();
    dm->SetMainPipeline(mplSchueler);
    // Must come before the table of cases, because its texts are computed while the table is built
    // and some depend on the current student.
    ASSERT_TRUE(dm->AbfrageAufAktuellenSchueler(2));

    // Placement days count both ends: 1 + 10 = 11, and the open-ended one adds nothing. For
    // companies just the rows marked 'B' count, which leaves 1. Grades between 5 and 9 give 05 and
    // 06, as 10 lies outside. In "23,99,21" the unknown 99 is dropped and the order is kept. The
    // language lookups go from L6 to its statistics code L and on to the student's row for L.
    const struct
    {
        const char *name;
        QString got;
        QString want;
    } cases[] = {
        {"gender text 4", TdmReports::GeschlechtAlsText("4"), "weiblich"},
        {"gender text empty", TdmReports::GeschlechtAlsText(""), "kein Eintrag"},
        {"gender text 9", TdmReports::GeschlechtAlsText("9"), ""},
        {"ending empty", TdmReports::GeschlechtsEndung("", "Klassenlehrer"), "Klassenlehrer/-in"},
        {"ending 6", TdmReports::GeschlechtsEndung("6", "Klassenlehrer"), "Klassenlehrer*in"},
        {"ending 4", TdmReports::GeschlechtsEndung("4", "Klassenlehrer"), "Klassenlehrerin"},
        {"trade class BG", dm->BerufsbezeichnungZuFachklasse(3, 31), "Berufsgrundschuljahr Technik"},
        {"trade class female", dm->BerufsbezeichnungZuFachklasse(4, 32), "Tischlerin"},
        {"trade class gender 5", dm->BerufsbezeichnungZuFachklasse(5, 32), ""},
        {"trade class missing", dm->BerufsbezeichnungZuFachklasse(5, 99), "--"},
        {"trade class FS", dm->BerufsbezeichnungZuFachklasse(3, 33), "FachSchule TECHNIK"},
        {"grade levels between", dm->ASDJahrgaengeZwischen(5, 9), "05,06"},
        {"grade levels quoted", dm->InitJahrgaenge(true), "'05','06','10'"},
        {"grade level short codes", dm->JahrgangsIDToInternKrz("23,99,21"), "E,5"},
        {"terms of the year", dm->SchuljahresAbschnittIDs(), "11,12"},
        {"class teacher mail", dm->KlassenlehrerWert(1, 1, "Email"), "ab@schule.de"},
        {"no deputy", dm->KlassenlehrerWert(1, 2, "Email"), ""},
        {"statistics code", dm->StatistikKuerzelAuSFachKuerzel("L6"), "L"},
        {"unknown subject", dm->StatistikKuerzelAuSFachKuerzel("XX"), ""},
        {"language level", dm->GeRNiveauAuSFachKrz("L6"), "B1"},
        {"language order", dm->SprachenfolgeAusFachKrz("L6"), "2"},
        {"no repeats", dm->Wiederholungen(1), ""},
        {"repeats", dm->Wiederholungen(3), QStringLiteral("2025/26: 05")},
        {"placement days all", QString::number(dm->PraktikumsTage(false)), "11"},
        {"placement days company", QString::number(dm->PraktikumsTage(true)), "1"},
        {"school form of SGL", dm->AbschnittsSchulform("GY"), "GY"},
        {"class teacher mail", dm->KlassenLehrerEMail(1), "ab@schule.de"},
        {"alternatives",
         dm->ErsetzeGeschlechtsUndVolljaehrigkeitsPlatzhalter(
             QStringLiteral("&Schüler%Schülerin&, <du|Sie>")),
         QStringLiteral("Schülerin, Sie")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_TRUE(dm->AltsprachenNachweis(2, QStringLiteral("L"), QStringLiteral("LatinumErreicht")));
    // The row for Latin exists but this field was not filled. The next check has a student without
    // any language row; both count as no proof.
    EXPECT_FALSE(dm->AltsprachenNachweis(2, QStringLiteral("L"), QStringLiteral("GraecumErreicht")));
    EXPECT_FALSE(dm->AltsprachenNachweis(1, QStringLiteral("L"), QStringLiteral("LatinumErreicht")));
    QString kurz = QStringLiteral("vorher"), zeugnis = QStringLiteral("vorher");
    // For ID 0 both texts must stay as they were, so a caller can fill them with defaults
    // beforehand.
    dm->KursBezeichnungenZuKursID(0, kurz, zeugnis);
    EXPECT_EQ(kurz, QStringLiteral("vorher"));
    dm->KursBezeichnungenZuKursID(61, kurz, zeugnis);
    EXPECT_EQ(kurz, QStringLiteral("M-GK1"));
    EXPECT_EQ(zeugnis, QStringLiteral("Mathematik"));
    EXPECT_FALSE(dm->AdresseOrtVorPLZ());
}

// Covers the nationality text from the catalogue, then the placeholder rows for subject groups,
// then the register entries for the certificate sources.
TEST_P(DmReportsTest, NationalityAndSubjectGroupRegister)
{
    // Creates the catalogue module as a global object, so it has to be freed again before the test
    // ends.
    rest::CreateDM_REST();
    ASSERT_TRUE(rest::DM_REST->mtblStaat->loadRows(
        {{1, QStringLiteral("000"), QStringLiteral("Deutschland"), QStringLiteral("deutsch")},
         {2, QStringLiteral("479"), QStringLiteral("Türkei"), QVariant()}}));
    // Without an adjective, 479 yields the code and not the country name. An unknown code comes
    // back unchanged, and an empty one stays empty.
    const struct
    {
        const char *code;
        bool adjective;
        const char *text;
    } cases[] = {{"000", false, "Deutschland"},
                 {"000", true, "deutsch"},
                 {"479", true, "479"},
                 {"999", false, "999"},
                 {"", false, ""}};
    for (const auto &c : cases) {
        // The choice between noun and adjective is a setting of the whole program, not an
        // argument, and so it is put back after the loop.
        SchoolSettings().StaatAdjektiv = c.adjective;
        EXPECT_EQ(dm->StaatsangehoerigkeitText(QString::fromLatin1(c.code)), QString::fromUtf8(c.text))
            << c.code;
    }
    SchoolSettings() = TSchoolSettings{};
    rest::FreeDM_REST();

    // A table of the test itself, with the fields that a placeholder row fills in.
    db::MemTable deutsch;
    deutsch.addField(QStringLiteral("ZeugnisBezeichnung"), db::FieldType::String, 60);
    deutsch.addField(QStringLiteral("NotenKrz"), db::FieldType::String, 4);
    deutsch.addField(QStringLiteral("NotenKlartext"), db::FieldType::String, 30);
    deutsch.addField(QStringLiteral("Fachgruppe"), db::FieldType::String, 30);
    deutsch.addField(QStringLiteral("Sortierung"), db::FieldType::Integer);
    deutsch.addField(QStringLiteral("Kursart"), db::FieldType::String, 10);
    // The module keeps a pointer to this local table; the call with nullptr further down takes it
    // back before the table goes out of scope.
    dm->FachgruppenTabelleSetzen(QStringLiteral("mdDeutsch"), &deutsch);
    // no table of that name: nothing
    EXPECT_FALSE(dm->FachgruppenPlatzhalterAnfuegen(
        QStringLiteral("mdInformatik"), QStringLiteral("Informatik"), QStringLiteral("Informatik")));
    ASSERT_TRUE(dm->FachgruppenPlatzhalterAnfuegen(QStringLiteral("MDDEUTSCH"), QStringLiteral("Deutsch"),
                                                   QStringLiteral("Deutsch")));
    ASSERT_EQ(deutsch.recordCount(), 1);
    // The placeholder shows dashes where a grade would stand: 20 for the written grade, two for
    // the short one. The course kind is a single blank instead of an empty text.
    EXPECT_EQ(deutsch.fieldByName(QStringLiteral("NotenKlartext"))->asString(), QString(20, u'-'));
    EXPECT_EQ(deutsch.fieldByName(QStringLiteral("NotenKrz"))->asString(), QStringLiteral("--"));
    EXPECT_EQ(deutsch.fieldByName(QStringLiteral("Kursart"))->asString(), QStringLiteral(" "));
    dm->FachgruppenTabelleSetzen(QStringLiteral("mdDeutsch"), nullptr);

    dm->ZeugnisDatenquellenOeffnen();
    // Pins how many data sets the certificates register. Memory tables such as mdSport are among
    // them, not just queries.
    EXPECT_EQ(dm->ActiveDatasets().size(), 36);
    EXPECT_TRUE(dm->ActiveDatasets().contains(QStringLiteral("mdsport"), Qt::CaseInsensitive));
    ASSERT_TRUE(dm->DataSourceByName(QStringLiteral("dsBereich_III_3")));
    // the group tables are bound to their data sources once the module is initialised
    EXPECT_EQ(dm->DataSourceByName(QStringLiteral("dsBereich_III_3"))->dataset(),
              static_cast<db::Dataset *>(dm->FachgruppenTabelle(QStringLiteral("mdBereich_III_3"))));
    // The memory table is found in upper case as well, and the data source must point to that same
    // object.
    EXPECT_EQ(dm->DataSourceByName(QStringLiteral("dsAbschnittHorz"))->dataset(),
              static_cast<db::Dataset *>(dm->MemTableByName(QStringLiteral("MDHALBJAHRUEBERSICHT"))));
    dm->CloseActiveDatasets();
    EXPECT_TRUE(dm->ActiveDatasets().isEmpty());
}

// The subject group table belongs to the global catalogue module, which comes and goes with the
// sign-in. The data source has to follow it and must not keep a pointer to a table that was freed.
TEST_P(DmReportsTest, SubjectGroupSourceShowsTheServerCatalogue)
{
    // two sources of the catalogue stay without data; the subject groups follow the server's table
    for (const char *name : {"dsVerkehrssprachen", "dsInformatik"}) {
        ASSERT_TRUE(dm->DataSourceByName(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(dm->DataSourceByName(QString::fromLatin1(name))->dataset()) << name;
    }
    ASSERT_TRUE(dm->DataSourceByName(QStringLiteral("dSFachgruppe")));
    // No catalogue module exists yet: the source is known but has no data set.
    EXPECT_FALSE(dm->DataSourceByName(QStringLiteral("dSFachgruppe"))->dataset());
    rest::CreateDM_REST();
    ASSERT_TRUE(rest::DM_REST->mtblFachgruppen->loadRows(
        {{0, QStringLiteral("FS"), 3, QStringLiteral("FS"), QStringLiteral("Fremdsprachen"), 2000, 9999, 1, 3,
          0},
         {0, QStringLiteral("NW"), 7, QStringLiteral("NW"), QStringLiteral("Naturwissenschaften"), 2000, 9999,
          2, 7, 0}}));
    // The source is asked for again after the module was created; this lookup is where the new
    // table is found.
    db::Dataset *gruppen = dm->DataSourceByName(QStringLiteral("DSFACHGRUPPE"))->dataset();
    ASSERT_EQ(gruppen, static_cast<db::Dataset *>(rest::DM_REST->mtblFachgruppen));
    QStringList texte;
    for (gruppen->first(); !gruppen->eof(); gruppen->next())
        texte << gruppen->fieldByName(QStringLiteral("text"))->asString();
    EXPECT_EQ(texte, (QStringList{QStringLiteral("Fremdsprachen"), QStringLiteral("Naturwissenschaften")}));
    // a new catalogue module after the next sign-in is found again
    rest::FreeDM_REST();
    // After the module is freed the lookup must give null, not the old address.
    EXPECT_FALSE(dm->DataSourceByName(QStringLiteral("dSFachgruppe"))->dataset());
    rest::CreateDM_REST();
    EXPECT_EQ(dm->DataSourceByName(QStringLiteral("dSFachgruppe"))->dataset(),
              static_cast<db::Dataset *>(rest::DM_REST->mtblFachgruppen));
    rest::FreeDM_REST();
}

// Tests moving to a student by ID, and collecting the subjects and teachers for the overview from
// the grade rows of the chosen students.
TEST_P(DmReportsTest, PositioningAndOverviewSubjects)
{
    // Student 1 has D with teacher AB and M without a teacher, student 2 has D1 as a GK course
    // with AB, student 3 has E with AB. D and D1 share the statistics code D.
    const QStringList rows = {
        "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, Sortierung) VALUES (41, 'D', 'D', 1), "
        "(42, 'D1', 'D', 2), (43, 'M', 'M', 3), (44, 'E', 'E', 4)",
        "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, Kursart) VALUES "
        "(501, 101, 41, 1, 'PUK'), (502, 101, 43, NULL, 'PUK'), (503, 102, 42, 1, 'GK'), (504, 103, 44, 1, "
        "'PUK')",
    };
    for (const QString &sql : rows)
        ASSERT_TRUE(school->conn.execute(sql))
            << sql.toStdString() << school->conn.lastErrorText().toStdString();
    dm->SetMainPipeline(mplSchueler);
    ASSERT_TRUE(dm->AbfrageAufMarkierteSchueler(QStringLiteral("1,2")));
    EXPECT_TRUE(dm->DatensatzZeigeRPositionieren(1));
    EXPECT_EQ(dm->qrySchueler()->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
    // Student 3 exists in the school but not in the main query. The call reports that, and the
    // record stays on student 1.
    EXPECT_FALSE(dm->DatensatzZeigeRPositionieren(3));
    EXPECT_EQ(messages.value(0), QStringLiteral("Schüler mit ID=3 nicht gefunden"));
    EXPECT_EQ(dm->qrySchueler()->fieldByName(QStringLiteral("ID"))->asInteger(), 1);

    // "D#" takes in both D and D1, and with a minus in front it leaves both out. Class 1 stands
    // for students 1 and 3. Class 0 is not limited to the main query: E of student 3 appears, and
    // D1 is missing because of the filter on GK. M turns up among the subjects but not among the
    // teachers, as it has none.
    const struct
    {
        int klasse;
        const char *kursarten;
        const char *muster;
        const char *ids;
        const char *lehrer;
    } cases[] = {
        {-1, "", "D#", "41,42", "D1=AB;D=AB"}, // the students of the main query (1 and 2)
        {-1, "", "-D#", "43", ""},             // M has no teacher
        {1, "", "", "41,43,44", "D=AB;E=AB"},  // class 5a: students 1 and 3
        {0, "-GK", "*", "41,43,44", "D=AB;E=AB"},
        {-1, "", "X*", "", ""},
    };
    for (const auto &c : cases) {
        // Filters last from one case to the next, so each case starts from the defaults.
        dm->OptionenZuruecksetzen();
        dm->SetUebersichtFilterAuFKlassen_ID(c.klasse);
        if (*c.kursarten) {
            ASSERT_TRUE(dm->SetKursartFilter(QString::fromLatin1(c.kursarten)));
        }
        QString ids, lehrer;
        dm->UebersichtsFaecherErmitteln(QString::fromLatin1(c.muster), ids, lehrer);
        // The order of subjects and teachers is not part of the check, so both lists are sorted
        // before comparing.
        QStringList sorted = ids.split(u',', Qt::SkipEmptyParts);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted.join(u','), QString::fromLatin1(c.ids)) << c.muster << " " << c.klasse;
        QStringList t = lehrer.split(u';', Qt::SkipEmptyParts);
        std::sort(t.begin(), t.end());
        EXPECT_EQ(t.join(u';'), QString::fromLatin1(c.lehrer)) << c.muster << " " << c.klasse;
    }
    dm->FachIDFilterlisteErsTellen(QStringLiteral("M; D ;XX"));
    // Blanks around the names are ignored and the unknown XX is dropped. The order of the input is
    // kept, M (43) before D (41).
    EXPECT_EQ(dm->FachIDSFilterliste(), QStringLiteral("43,41"));
    // The list also goes into a statement held under another module name, dmZ, and not just into
    // those of DMR.
    EXPECT_TRUE(dm->ReportSQLHolder()
                    .SQLText(QStringLiteral("dmZ"), QStringLiteral("qrySchuelerJahresuebersicht"))
                    .contains(QStringLiteral(" and L.Fach_ID in (43,41) order by")));
}

// Each test runs for both kinds, with the kind in its name. Where one is not available, SetUp
// skips it.
INSTANTIATE_TEST_SUITE_P(Kinds, DmReportsTest, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

} // namespace

namespace {

// The student statements pass the provider's adjustment: the birthday order of the student
// list runs on SQLite through the report session.
TEST(DmReportsProvider, BirthdayOrderOnTheReportSession)
{
    // The provider is a global object. It must exist before its connection is used and is
    // destroyed at the end of the test.
    createDmProvider();
    // Declared outside the inner block, so the folder is removed after the provider has let go of
    // the file in it.
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(test::createSqlite(dmProvider->conTessil, dir.filePath(QStringLiteral("s.sqlite"))));
    ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(dmProvider->conTessil, ovrak::SqlDialect::SQLite,
                                                            &error));
    // Tells the provider which SQL it has to produce. SQLite has no MONTH or DAY function of its
    // own, so the statement below depends on this adjustment.
    dmProvider->TessilConnector()->DBProviderType = TConnectorProviderType::dbpSQLite;
    // The birthdays within the year are 9 January (3), 2 March (2) and 17 May (1). By name the
    // order would be 2, 1, 3, so the two orders cannot be confused.
    ASSERT_TRUE(dmProvider->conTessil.execute(QStringLiteral(
        "INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, Geburtsdatum) VALUES "
        "(1, 'Muster', 'Anna', 2, '-', '2012-05-17'), (2, 'Abel', 'Ben', 2, '-', '2011-03-02'), "
        "(3, 'Zorn', 'Udo', 2, '-', '2011-01-09')")));
    {
        // Session and module live in a block of their own because both depend on the provider's
        // connection, which has to outlast them.
        auto report = OpenReportConnection(dmProvider->conTessil, &error);
        ASSERT_TRUE(report) << error.toStdString();
        TdmReports dm(report.get(), &dmProvider->conTessil);
        dm.SetUserSQLText(QStringLiteral(
            "SELECT Schueler.*, MONTH(Schueler.Geburtsdatum) as Geburtsmonat, DAY(Schueler.Geburtsdatum) as "
            "Geburtstag FROM Schueler WHERE Schueler.Status=2 ORDER BY MONTH(Schueler.Geburtsdatum), "
            "DAY(Schueler.Geburtsdatum)"));
        ASSERT_TRUE(dm.AbfrageAufAuswahl());
        QList<int> ids;
        for (dm.qrySchueler()->first(); !dm.qrySchueler()->eof(); dm.qrySchueler()->next())
            ids.append(dm.qrySchueler()->fieldByName(QStringLiteral("ID"))->asInteger());
        // Month and day decide, not the name.
        EXPECT_EQ(ids, (QList<int>{3, 2, 1}));
        ASSERT_TRUE(dm.AbfrageAufMarkierteSchueler(QStringLiteral("1,2")));
        // The marked students keep the order of the selection: 2 March comes before 17 May.
        EXPECT_EQ(dm.qrySchueler()->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    }
    destroyDmProvider();
}

} // namespace
