/*
 * Checks the texts and defaults the data module adds to a student's detail rows: parents' names
 * and addresses, linked companies and career orientation entries. A test fills the emptied tables
 * with plain SQL, opens the queries that supply names or the current student, and then opens the
 * detail query for student 1. Rows are found by key with `locate` and compared as text, so a test
 * can use fixed IDs without meeting rows of another test.
 */
#include "core/datamodule/studentlist.h"
#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/datasource.h"
#include "core/db/memtable.h"

using namespace dm1test;

class DM1Details : public DM1Test
{
};

// Equal surnames are written once at the end, differing ones after each first name, and a parent
// without a name leaves no "und" behind.
TEST_P(DM1Details, GuardianNamesAndAddress)
{
    exec("INSERT INTO K_Ort (ID, Bezeichnung, PLZ) VALUES (1, 'Münster', '48143')");
    struct Case
    {
        const char *v1, *n1, *v2, *n2;
        const char *names;
    } cases[] = {
        {"Anna", "Muster", "Bernd", "Muster", "Anna und Bernd Muster"},
        {"Anna", "Muster", "Bernd", "Beispiel", "Anna Muster und Bernd Beispiel"},
        {"", "", "Bernd", "Beispiel", "Bernd Beispiel"},
        {"Anna", "Muster", "", "", "Anna Muster"},
    };
    // The rows get the keys 1 to 4 in the order of the cases. The second loop restarts at 1 to
    // pair each row with its expected names.
    int id = 1;
    for (const Case &c : cases)
        exec(
            "INSERT INTO SchuelerErzAdr (ID, Schueler_ID, Vorname1, Name1, Vorname2, Name2, ErzStrassenname, "
            "ErzHausNr, ErzOrt_ID) VALUES (?, 1, ?, ?, ?, ?, 'Weg', '2', 1)",
            {id++, QString::fromUtf8(c.v1), QString::fromUtf8(c.n1), QString::fromUtf8(c.v2),
             QString::fromUtf8(c.n2)});
    // The parent rows hold just ErzOrt_ID 1; postcode and town come from K_Ort, so its query is
    // opened before the detail query.
    ASSERT_TRUE(dm->qryOrt->open());
    // The parameter is the student's key, not that of the address: all four rows belong to student
    // 1 and are found in one open query.
    dm->qrySchuelerErzAdr->setParam(QStringLiteral("ID"), 1);
    ASSERT_TRUE(dm->qrySchuelerErzAdr->open()) << dm->qrySchuelerErzAdr->lastError().toStdString();
    id = 1;
    for (const Case &c : cases) {
        ASSERT_TRUE(dm->qrySchuelerErzAdr->locate(QStringLiteral("ID"), id++));
        EXPECT_EQ(field(dm->qrySchuelerErzAdr, "ErzNamen"), c.names);
        // The blank before the comma belongs to the expected text; these rows have a house number
        // but no ErzHausNrZusatz.
        EXPECT_EQ(field(dm->qrySchuelerErzAdr, "ErzAdresse"), "Weg 2 , 48143 Münster");
        EXPECT_EQ(field(dm->qrySchuelerErzAdr, "ErzPLZ"), "48143");
    }
}

TEST_P(DM1Details, NewDetailRowsTakeTheirDefaults)
{
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2023, 1)");
    exec("INSERT INTO Schueler (ID, Name, Status, Geschlecht, Geloescht, Schuljahresabschnitts_ID, "
         "Strassenname, HausNr, "
         "HausNrZusatz, Ort_ID) VALUES (1, 'Muster', 2, 3, '-', 1, 'Ringstraße', '3', 'b', 7)");
    // The new parent row copies from the student, so the list has to be open on student 1 before
    // `append`.
    ASSERT_TRUE(SchuelerListeOeffnen(*dm, {}, {}));
    dm->qrySchuelerErzAdr->setParam(QStringLiteral("ID"), 1);
    ASSERT_TRUE(dm->qrySchuelerErzAdr->open());
    ASSERT_TRUE(dm->qrySchuelerErzAdr->append());
    EXPECT_EQ(field(dm->qrySchuelerErzAdr, "Name1"), "Muster");
    EXPECT_EQ(field(dm->qrySchuelerErzAdr, "ErzStrassenname"), "Ringstraße");
    EXPECT_EQ(field(dm->qrySchuelerErzAdr, "ErzHausNr"), "3");
    EXPECT_EQ(field(dm->qrySchuelerErzAdr, "ErzHausNrZusatz"), "b");
    // No place with the key 7 was inserted: the key itself is copied, without needing a match in
    // K_Ort.
    EXPECT_EQ(dm->qrySchuelerErzAdr->fieldByName(QStringLiteral("ErzOrt_ID"))->asInteger(), 7);
    // The student was inserted without a district, which must arrive as null and not as 0.
    EXPECT_TRUE(dm->qrySchuelerErzAdr->fieldByName(QStringLiteral("ErzOrtsteil_ID"))->isNull());
    EXPECT_EQ(field(dm->qrySchuelerErzAdr, "ErzAnschreiben"), "+");
    // The defaults are checked in the pending row alone; cancelling drops it, so nothing is
    // written.
    dm->qrySchuelerErzAdr->cancel();
    struct Case
    {
        TDMQuery *query;
        // A case compares one field, so qrySchueler_AllgAdr appears twice. Its second pass calls
        // `open` while the query is still open, and that must succeed too.
        const char *field, *value;
    } cases[] = {{dm->qrySchuelerTelNr, "Gesperrt", "-"},
                 {dm->qrySchueler_AllgAdr, "Praktikum", "-"},
                 {dm->qrySchueler_AllgAdr, "Sortierung", "32000"},
                 {dm->qrySchuelerGSDaten, "Geschwisterkind", "-"}};
    for (const Case &c : cases) {
        c.query->setParam(QStringLiteral("ID"), 1);
        ASSERT_TRUE(c.query->open()) << c.query->objectName().toStdString();
        ASSERT_TRUE(c.query->append());
        EXPECT_EQ(field(c.query, c.field), c.value) << c.query->objectName().toStdString();
        c.query->cancel();
    }
}

TEST_P(DM1Details, CompanyAddressTextsAndTheEmploymentBox)
{
    exec("INSERT INTO K_Ort (ID, Bezeichnung, PLZ) VALUES (1, 'Münster', '48143')");
    exec("INSERT INTO K_AllgAdresse (ID, AllgAdrName1, AllgAdrName2, AllgAdrStrassenname, AllgAdrHausNr, "
         "AllgAdrPLZ, "
         "AllgAdrOrt_ID, AllgAdrAusbildungsBetrieb, AllgAdrBietetPraktika) VALUES "
         "(1, 'Muster GmbH', NULL, NULL, NULL, '48143', 1, '-', '-'), "
         "(2, 'Beispiel AG', 'Werk 2', 'Hafenweg', '5', '48143', 1, '+', '-')");
    exec("INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Sortierung) VALUES (1, 1, 1, 1), (2, 1, "
         "2, 2)");
    ASSERT_TRUE(dm->qryOrt->open());
    ASSERT_TRUE(dm->qryAllgemeinAdresse->open());
    // Collects each call of the hook. Opening and moving may both fire it, so the checks look at
    // the last value and not at the number of calls.
    QList<bool> shown;
    dm->hooks.beschaeftigungZeigen = [&](bool on) { shown << on; };
    dm->qrySchueler_AllgAdr->setParam(QStringLiteral("ID"), 1);
    ASSERT_TRUE(dm->qrySchueler_AllgAdr->open());
    ASSERT_TRUE(dm->qrySchueler_AllgAdr->locate(QStringLiteral("ID"), 1));
    // Company 1 has no street, so the text starts at the postcode without a leading comma; its
    // missing second name adds no trailing blank either.
    EXPECT_EQ(field(dm->qrySchueler_AllgAdr, "AnSchrift"), "48143 Münster");
    EXPECT_EQ(field(dm->qrySchueler_AllgAdr, "Name"), "Muster GmbH");
    ASSERT_TRUE(dm->qrySchueler_AllgAdr->locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(field(dm->qrySchueler_AllgAdr, "AnSchrift"), "Hafenweg 5, 48143 Münster");
    EXPECT_EQ(field(dm->qrySchueler_AllgAdr, "Name"), "Beispiel AG Werk 2");
    EXPECT_EQ(field(dm->qrySchueler_AllgAdr, "AusbildungsBetrieb"), "+");
    ASSERT_FALSE(shown.isEmpty());
    // Company 2 has AllgAdrAusbildungsBetrieb '+', so moving to it asks for the box to be shown;
    // going back to company 1 with '-' hides it again.
    EXPECT_TRUE(shown.last());
    ASSERT_TRUE(dm->qrySchueler_AllgAdr->locate(QStringLiteral("ID"), 1));
    EXPECT_FALSE(shown.last());
    // The address query keeps its row.
    EXPECT_EQ(dm->qryAllgemeinAdresse->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
}

TEST_P(DM1Details, CareerOrientationTexts)
{
    exec("INSERT INTO EigeneSchule (ID, BezAbschnitt1, BezAbschnitt2) VALUES (1, '1. HJ', '2. HJ')");
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2023, 2)");
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr) "
         "VALUES "
         "(10, 1, 1, 0)");
    // Row 1 resolves fully, row 2 points to an additional feature 99 that is not loaded, and row 3
    // has an unloaded category and no feature at all.
    exec("INSERT INTO SchuelerKAoADaten (ID, Abschnitt_ID, KategorieID, MerkmalID, ZusatzmerkmalID) VALUES "
         "(1, 10, 1, 5, 7), (2, 10, 1, 5, 99), (3, 10, 2, NULL, NULL)");
    ASSERT_TRUE(dm->qryEigeneSchule->open());
    // A failed ASSERT leaves just this lambda, not the test, so a later check may fail as a
    // consequence.
    const auto addRow = [](db::MemTable *t, int id, const char *text) {
        ASSERT_TRUE(t->open());
        ASSERT_TRUE(t->append());
        t->fieldByName(QStringLiteral("id"))->setValue(id);
        t->fieldByName(QStringLiteral("text"))->setValue(QString::fromUtf8(text));
        ASSERT_TRUE(t->post());
    };
    addRow(rest::DM_REST->mtblKAoAKategorie, 1, "Potenzialanalyse");
    addRow(rest::DM_REST->mtblKAoAMerkmal, 5, "Teilnahme");
    addRow(rest::DM_REST->mtblKAoAZusatzmerkmal, 7, "intern");
    dm->qrySchuelerKAoADaten->setParam(QStringLiteral("SID"), 1);
    ASSERT_TRUE(dm->qrySchuelerKAoADaten->open()) << dm->qrySchuelerKAoADaten->lastError().toStdString();
    const std::pair<const char *, const char *> expected[] = {
        {"Potenzialanalyse", "Teilnahme: intern"}, {"Potenzialanalyse", "Teilnahme"}, {"", ""}};
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(dm->qrySchuelerKAoADaten->locate(QStringLiteral("ID"), id));
        // The path is Abschnitt_ID 10 to the student's section, on to term 1 with year 2023 and
        // section 2, whose name is BezAbschnitt2 of the school row.
        EXPECT_EQ(field(dm->qrySchuelerKAoADaten, "JahrAbschnitt"), "2023/24 2. HJ");
        EXPECT_EQ(dm->qrySchuelerKAoADaten->fieldByName(QStringLiteral("Jahr"))->asInteger(), 2023);
        EXPECT_EQ(field(dm->qrySchuelerKAoADaten, "KategorieText"), expected[id - 1].first) << id;
        EXPECT_EQ(field(dm->qrySchuelerKAoADaten, "Detailangaben"), expected[id - 1].second) << id;
    }
}

// Runs each test once per database kind. The MariaDB runs are skipped when TESSIL_MARIADB_USER is
// not set.
INSTANTIATE_TEST_SUITE_P(Kinds, DM1Details, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);
