/*
 * Tests the school side of the data module against a real SQLite or MariaDB database: derived
 * texts, rows and values that come about on opening, posting or deleting, work alongside a second
 * session, cached lookup lists and hidden passwords. The tests act through the queries of `dm` and
 * often read the table again over `conn()`, because a field can show something that was not
 * stored. Catalogues from the server are replaced by rows loaded into the memory tables of
 * `rest::DM_REST`, which has to happen before the post that looks them up.
 */
#include <QDate>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/datasource.h"
#include "core/db/memtable.h"
#include "core/util/messagedialog.h"

using namespace dm1test;

namespace {

// Makes failures readable as text; a null value becomes an empty string.
std::string str(const QVariant &v)
{
    return v.toString().toStdString();
}

} // namespace

class DM1School : public DM1Test
{
protected:
    // The dialog handler is not part of `dm` and would outlive the test, while it refers to the
    // test's local variables. Clearing it here also covers a test that an ASSERT ended early.
    void TearDown() override
    {
        util::SetMessageDialogHandler({});
        DM1Test::TearDown();
    }
};

TEST_P(DM1School, ANewSchoolGetsExactlyOneMainSiteWithItsAddress)
{
    exec("INSERT INTO EigeneSchule (ID, Ort, PLZ, Strassenname, HausNr) VALUES (1, 'Münster', '48143', "
         "'Domplatz', '1a')");
    // Opening the query on an empty site table creates the main site, taking town, postcode,
    // street and number from the school row.
    ASSERT_TRUE(dm->qryTSO->open()) << dm->qryTSO->lastError().toStdString();
    ASSERT_EQ(dm->qryTSO->recordCount(), 1);
    EXPECT_EQ(field(dm->qryTSO, "AdrMerkmal"), "A");
    EXPECT_EQ(field(dm->qryTSO, "Ort"), "Münster");
    EXPECT_EQ(field(dm->qryTSO, "PLZ"), "48143");
    EXPECT_EQ(field(dm->qryTSO, "Strassenname"), "Domplatz");
    EXPECT_EQ(field(dm->qryTSO, "HausNr"), "1a");
    EXPECT_EQ(field(dm->qryTSO, "Bemerkung"), "Hauptstandort");
    EXPECT_EQ(field(dm->qryTSO, "AdrMerkmalKuerzel"), "A");
    // The second open finds the site and must not add another. The count is taken from the table,
    // not from the open query.
    dm->qryTSO->close();
    ASSERT_TRUE(dm->qryTSO->open());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM EigeneSchule_Teilstandorte")).toInt(), 1);
}

// Two desks on the school row: one chooses another current term, the other, which read the row
// before, changes the lesson length; neither change goes.
TEST_P(DM1School, ACurrentTermChosenAtAnotherDeskStaysWhenThisDeskSavesTheSchool)
{
    exec("INSERT INTO EigeneSchule (ID, Schuljahresabschnitts_ID, DauerUnterrichtseinheit, Telefon) VALUES "
         "(1, 5, "
         "45, '0251 1')");
    TDMQuery *q = dm->qryEigeneSchule;
    // The helper puts the row into edit with the old term 5, lets the other session store 4, and
    // then posts. Were all columns written back, the 5 would overwrite the 4; just the changed
    // lesson length may go out.
    ASSERT_TRUE(saveWhileOtherDesk(q, "DauerUnterrichtseinheit", 60,
                                   "UPDATE EigeneSchule SET Schuljahresabschnitts_ID = 4"))
        << q->lastError().toStdString();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt(), 4);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DauerUnterrichtseinheit FROM EigeneSchule")).toInt(), 60);
    // The post also brings the other desk's value into the open row, so this desk goes on with 4.
    EXPECT_EQ(q->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->asInteger(), 4);

    // the same field on both: named, and nothing written until saved again
    EXPECT_FALSE(saveWhileOtherDesk(q, "Telefon", QStringLiteral("0251 3"),
                                    "UPDATE EigeneSchule SET Telefon = '0251 2'"));
    // The message quotes the value stored now, so the user can see what saving again would
    // replace.
    EXPECT_TRUE(q->lastError().contains(QStringLiteral("(jetzt \"0251 2\")")))
        << q->lastError().toStdString();
    EXPECT_EQ(str(conn().scalar(QStringLiteral("SELECT Telefon FROM EigeneSchule"))), "0251 2");
    // The refused post keeps the typed number in the row. Posting again without a new edit counts
    // as the decision to overwrite "0251 2" with "0251 3".
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(str(conn().scalar(QStringLiteral("SELECT Telefon FROM EigeneSchule"))), "0251 3");
}

TEST_P(DM1School, DerivedTextsOfSchoolQueries)
{
    exec("INSERT INTO EigeneSchule (ID, BezAbschnitt1, BezAbschnitt2) VALUES (1, '1. HJ', '2. HJ')");
    // Sections 1 and 2 take their names from the school row. Section 3 has none there and leaves
    // the bare school year, while section 5 gives an empty text.
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2023, 1), (2, 2023, 2), (3, "
         "2023, 3), "
         "(4, 2023, 5)");
    exec("INSERT INTO Schulleitung (ID, LeitungsfunktionID, LehrerID, Von, Bis) VALUES (1, 1, 1, "
         "'2020-08-01', NULL), "
         "(2, 1, 2, NULL, NULL)");
    // The part before the first hyphen is dropped: '10-123-45' becomes "123-45". The longer
    // description adds BKIndexTyp in brackets.
    exec("INSERT INTO EigeneSchule_Fachklassen (ID, Kennung, BKIndexTyp, Bezeichnung) VALUES (1, "
         "'10-123-45', 'B', "
         "'Elektroniker')");
    exec("INSERT INTO K_Ort (ID, Bezeichnung, PLZ) VALUES (1, 'Münster', '48143')");
    exec("INSERT INTO K_AllgAdresse (ID, AllgAdrName1, AllgAdrName2, AllgAdrPLZ, AllgAdrOrt_ID) VALUES "
         "(1, 'Muster GmbH', 'Werk 2', '48143', 1)");
    exec("INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID) VALUES (1, '5a', 2)");
    // 'X12' is not a number and must give 0 in SchulnrInt instead of an error; '123456' is
    // converted.
    exec("INSERT INTO K_Schule (ID, SchulNr, Kuerzel) VALUES (1, '123456', 'A'), (2, 'X12', 'B')");
    ASSERT_TRUE(dm->qryEigeneSchule->open());
    ASSERT_TRUE(dm->qrySchuljahresabschnitte->open());
    ASSERT_TRUE(dm->qrySchuljahresabschnitteDesc->isActive()); // opened with the ascending list
    const std::string sections[] = {"2023/24 1. HJ", "2023/24 2. HJ", "2023/24", ""};
    for (int id = 1; id <= 4; ++id) {
        ASSERT_TRUE(dm->qrySchuljahresabschnitte->locate(QStringLiteral("ID"), id));
        EXPECT_EQ(field(dm->qrySchuljahresabschnitte, "SchuljahrText"), sections[id - 1]) << id;
    }
    ASSERT_TRUE(dm->qryKlassen->open());
    // The class belongs to term 2, so it carries the same text as that row of the term list.
    EXPECT_EQ(field(dm->qryKlassen, "SchuljahrText"), "2023/24 2. HJ");
    ASSERT_TRUE(dm->qrySchulleitung->open());
    ASSERT_TRUE(dm->qrySchulleitung->locate(QStringLiteral("ID"), 1));
    // An open end shows as a question mark, but without either date the whole text stays empty.
    EXPECT_EQ(field(dm->qrySchulleitung, "VonBisText"), "01.08.2020 - ?");
    ASSERT_TRUE(dm->qrySchulleitung->locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(field(dm->qrySchulleitung, "VonBisText"), "");
    ASSERT_TRUE(dm->qryEigeneSchule_Fachklassen->open());
    EXPECT_EQ(field(dm->qryEigeneSchule_Fachklassen, "FKS_AP"), "123-45");
    EXPECT_EQ(field(dm->qryEigeneSchule_Fachklassen, "FKS_Bezeichnung"), "123-45: Elektroniker");
    EXPECT_EQ(field(dm->qryEigeneSchule_Fachklassen, "FKS_SGL_Bezeichnung"), "123-45: (B) Elektroniker");
    ASSERT_TRUE(dm->qryOrt->open());
    ASSERT_TRUE(dm->qryAllgemeinAdresse->open());
    EXPECT_EQ(field(dm->qryAllgemeinAdresse, "AllgAdrAdresse"), "48143 Münster,"); // no street
    // Both name parts are joined with a comma here, whereas the company list of a student joins
    // them with a blank.
    EXPECT_EQ(field(dm->qryAllgemeinAdresse, "AllgAdrName"), "Muster GmbH, Werk 2");
    EXPECT_EQ(field(dm->qryAllgemeinAdresse, "Ortsname"), "Münster");
    ASSERT_TRUE(dm->qrySchuleMitKuerzel->open());
    ASSERT_TRUE(dm->qrySchuleMitKuerzel->locate(QStringLiteral("Kuerzel"), QStringLiteral("B")));
    EXPECT_EQ(dm->qrySchuleMitKuerzel->fieldByName(QStringLiteral("SchulnrInt"))->asInteger(), 0);
    ASSERT_TRUE(dm->qrySchuleMitKuerzel->locate(QStringLiteral("Kuerzel"), QStringLiteral("A")));
    EXPECT_EQ(dm->qrySchuleMitKuerzel->fieldByName(QStringLiteral("SchulnrInt"))->asInteger(), 123456);
}

TEST_P(DM1School, LeadershipNeedsFunctionAndTeacherAndTakesTheFunctionText)
{
    QStringList messages;
    // Takes the place of the dialog and answers it with OK, so the test can check the text without
    // waiting for a user.
    util::SetMessageDialogHandler([&](const QString &text, int, int, int) {
        messages << text;
        return util::mrOk;
    });
    // The values are matched to the columns by position: 3 is the key that LeitungsfunktionID
    // refers to, and the last one is the text expected in Funktionstext.
    rest::DM_REST->mtblLeitungsfunktionen->loadRows({{QVariant(), QVariant(), 3, QStringLiteral("3"),
                                                      QStringLiteral("SL"), QStringLiteral("Schulleitung")}});
    ASSERT_TRUE(dm->qrySchulleitung->open());
    ASSERT_TRUE(dm->qrySchulleitung->append());
    dm->qrySchulleitung->fieldByName(QStringLiteral("ID"))->setValue(7);
    dm->qrySchulleitung->fieldByName(QStringLiteral("LeitungsfunktionID"))->setValue(3);
    // The teacher is still missing, so the post is refused with a message. The row stays in insert
    // state with its values, and filling in LehrerID is enough for the next attempt.
    EXPECT_FALSE(dm->qrySchulleitung->post());
    EXPECT_EQ(messages,
              QStringList({QStringLiteral("Bitte tragen Sie eine Funktion und eine Lehrkraft ein")}));
    EXPECT_EQ(dm->qrySchulleitung->state(), db::DatasetState::Insert);
    dm->qrySchulleitung->fieldByName(QStringLiteral("LehrerID"))->setValue(1);
    ASSERT_TRUE(dm->qrySchulleitung->post()) << dm->qrySchulleitung->lastError().toStdString();
    // Re-opened and back on the posted row.
    EXPECT_EQ(dm->qrySchulleitung->fieldByName(QStringLiteral("ID"))->asInteger(), 7);
    // The test never sets Funktionstext; the post fetches it from the catalogue by function 3.
    EXPECT_EQ(str(conn().scalar(QStringLiteral("SELECT Funktionstext FROM Schulleitung WHERE ID=7"))),
              "Schulleitung");
}

TEST_P(DM1School, FeatureTakesTheServerTextsOnlyForAKnownAbbreviation)
{
    // The order of the values matters: 'True' followed by 'false' is expected as '+' in Schueler
    // and '-' in Schule.
    rest::DM_REST->mtblAllgMerkmale->loadRows(
        {{QStringLiteral("GT"), QStringLiteral("Ganztag"), QStringLiteral("True"), QStringLiteral("false")}});
    ASSERT_TRUE(dm->qryEigeneSchule_Merkmale->open());
    struct Case
    {
        const char *kurz;
        const char *lang;
        // GT is in the catalogue, so its text replaces the typed one. XY is not, so the typed text
        // stays and both flags remain empty.
        const char *expectLang, *schule, *schueler;
    } cases[] = {{"GT", "eigener Text", "Ganztag", "-", "+"}, {"XY", "von Hand", "von Hand", "", ""}};
    for (const Case &c : cases) {
        ASSERT_TRUE(dm->qryEigeneSchule_Merkmale->append());
        dm->qryEigeneSchule_Merkmale->fieldByName(QStringLiteral("Kurztext"))
            ->setValue(QString::fromLatin1(c.kurz));
        dm->qryEigeneSchule_Merkmale->fieldByName(QStringLiteral("Langtext"))
            ->setValue(QString::fromLatin1(c.lang));
        ASSERT_TRUE(dm->qryEigeneSchule_Merkmale->post())
            << dm->qryEigeneSchule_Merkmale->lastError().toStdString();
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(
            QStringLiteral(
                "SELECT Langtext, Schule, Schueler, ID FROM EigeneSchule_Merkmale WHERE Kurztext=?"),
            rs, {QString::fromLatin1(c.kurz)}));
        ASSERT_EQ(rs.rows.size(), 1);
        EXPECT_EQ(str(rs.rows[0][0]), c.expectLang);
        // The server's "beiSchule"/"beiSchueler" are read from their first letter.
        EXPECT_EQ(str(rs.rows[0][1]), c.schule);
        EXPECT_EQ(str(rs.rows[0][2]), c.schueler);
        // The test gives no ID; the new row has to receive its key on the way to the table.
        EXPECT_GT(rs.rows[0][3].toInt(), 0);
    }
}

TEST_P(DM1School, ContactPersonLandsOnTheAddressJustPostedWhileAnotherClientAddsOne)
{
    // A session of its own, so that its insert really comes from outside while the address of this
    // client is still pending.
    db::Connection other;
    ASSERT_TRUE(shared->openSecond(other)) << other.lastErrorText().toStdString();
    ASSERT_TRUE(dm->qryAllgemeinAdresse->open());
    ASSERT_TRUE(dm->qryAnsprechpArtner->open());
    ASSERT_TRUE(dm->qryAllgemeinAdresse->append());
    dm->qryAllgemeinAdresse->fieldByName(QStringLiteral("ID"))->setValue(5);
    dm->qryAllgemeinAdresse->fieldByName(QStringLiteral("AllgAdrName1"))
        ->setValue(QStringLiteral("Betrieb A"));
    // Meanwhile another client stores an address with a higher key.
    ASSERT_TRUE(other.execute(
        QStringLiteral("INSERT INTO K_AllgAdresse (ID, AllgAdrName1) VALUES (9, 'Betrieb B')")));
    // Appending a contact person first posts the pending address, as the contact needs its key.
    ASSERT_TRUE(dm->qryAnsprechpArtner->append()) << dm->qryAnsprechpArtner->lastError().toStdString();
    dm->qryAnsprechpArtner->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Frau Kontakt"));
    ASSERT_TRUE(dm->qryAnsprechpArtner->post()) << dm->qryAnsprechpArtner->lastError().toStdString();
    // The key must come from the address row just posted. Taking the highest key in the table
    // would give 9 and attach the person to the other client's company.
    EXPECT_EQ(
        conn()
            .scalar(QStringLiteral("SELECT Adresse_ID FROM AllgAdrAnsprechpartner WHERE Name='Frau Kontakt'"))
            .toInt(),
        5);
    EXPECT_EQ(dm->qryAllgemeinAdresse->fieldByName(QStringLiteral("ID"))->asInteger(), 5);
    // Deleting the contact person clears the students' references to it.
    const int id = dm->qryAnsprechpArtner->fieldByName(QStringLiteral("ID"))->asInteger();
    exec("INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Ansprechpartner_ID) VALUES (1, 1, 5, ?)",
         {id});
    // Removing the person empties Ansprechpartner_ID in the student's row, which would otherwise
    // point to a contact that no longer exists.
    ASSERT_TRUE(dm->qryAnsprechpArtner->remove());
    EXPECT_TRUE(
        db::isNullValue(conn().scalar(QStringLiteral("SELECT Ansprechpartner_ID FROM Schueler_AllgAdr"))));
}

TEST_P(DM1School, AFailedAddressPostAbortsTheContactPerson)
{
    exec("INSERT INTO K_AllgAdresse (ID, AllgAdrName1) VALUES (5, 'Schon da')");
    ASSERT_TRUE(dm->qryAllgemeinAdresse->open());
    ASSERT_TRUE(dm->qryAnsprechpArtner->open());
    ASSERT_TRUE(dm->qryAllgemeinAdresse->append());
    dm->qryAllgemeinAdresse->fieldByName(QStringLiteral("ID"))->setValue(5); // duplicate key
    // The append tries to post the address first and fails on the stored key 5. The address stays
    // in insert state with its input, and no contact person without an address is created.
    EXPECT_FALSE(dm->qryAnsprechpArtner->append());
    EXPECT_EQ(dm->qryAllgemeinAdresse->state(), db::DatasetState::Insert);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM AllgAdrAnsprechpartner")).toInt(), 0);
}

TEST_P(DM1School, ChoiceTablesStartEveryChoiceAtMinusOne)
{
    exec("INSERT INTO K_Datenschutz (ID, Bezeichnung, Sortierung, PersonArt) VALUES (1, 'Foto', 2, 'S'), "
         "(2, 'Lehrerfoto', 1, 'L'), (3, 'Name', 1, 'S')");
    exec("INSERT INTO Lernplattformen (ID, Bezeichnung) VALUES (1, 'Moodle'), (2, 'Logineo')");
    ASSERT_TRUE(dm->mtDatenschutzAuswahl->open()); // without its catalogue: empty
    EXPECT_EQ(dm->mtDatenschutzAuswahl->recordCount(), 0);
    // The table is filled when it opens, so it has to be closed and opened again once its
    // catalogue is there.
    dm->mtDatenschutzAuswahl->close();
    ASSERT_TRUE(dm->qryDatenschutzKat->open());
    ASSERT_TRUE(dm->mtDatenschutzAuswahl->open());
    // Of the three entries the one with PersonArt 'L' is left out. "Name" comes before "Foto"
    // because its Sortierung is 1 and not 2, whatever the order of the keys.
    ASSERT_EQ(dm->mtDatenschutzAuswahl->recordCount(), 2);
    EXPECT_EQ(field(dm->mtDatenschutzAuswahl, "Bezeichnung"), "Name");
    EXPECT_EQ(dm->mtDatenschutzAuswahl->fieldByName(QStringLiteral("Auswahl"))->asInteger(), -1);
    EXPECT_EQ(dm->mtDatenschutzAuswahl->fieldByName(QStringLiteral("Abgefragt"))->asInteger(), -1);
    ASSERT_TRUE(dm->qryLernplattformen->open());
    ASSERT_TRUE(dm->mtLernplattformAuswahl->open());
    ASSERT_EQ(dm->mtLernplattformAuswahl->recordCount(), 2);
    EXPECT_EQ(field(dm->mtLernplattformAuswahl, "Bezeichnung"), "Logineo");
    EXPECT_EQ(dm->mtLernplattformAuswahl->fieldByName(QStringLiteral("EinwilligungNutzung"))->asInteger(),
              -1);
}

TEST_P(DM1School, LookupListsRefreshOnlyForTheGivenDataSet)
{
    exec("INSERT INTO K_Schule (ID, SchulNr, KurzBez) VALUES (1, '100001', 'Altschule')");
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2023, 1)");
    exec("INSERT INTO Klassen (ID, Klasse, ASDKlasse, Schuljahresabschnitts_ID, NotenGesperrt) VALUES "
         "(1, '5a', '05A', 1, '-')");
    exec(
        "INSERT INTO Schueler (ID, Name, Status, Geschlecht, Geloescht, LSSchulNr, Schuljahresabschnitts_ID) "
        "VALUES (1, 'Muster', 2, 3, '-', '100001', 1)");
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Klassen_ID) "
         "VALUES (1, 1, 1, 0, 1)");
    // School and class lists are opened before the students, whose LSSchulName and NotenGesperrt
    // are looked up from them.
    ASSERT_TRUE(dm->qrySchule->open());
    ASSERT_TRUE(dm->qryKlassen->open());
    ASSERT_TRUE(dm->qrySchueler->open()) << dm->qrySchueler->lastError().toStdString();
    EXPECT_EQ(field(dm->qrySchueler, "LSSchulName"), "Altschule");
    EXPECT_EQ(field(dm->qrySchueler, "NotenGesperrt"), "-");
    // Changes both sources at once, so that the end of the test can tell a refresh of one list
    // from a refresh of all.
    for (TDMQuery *q : {dm->qrySchule, dm->qryKlassen}) {
        ASSERT_TRUE(q->edit());
        q->fieldByName(QString::fromLatin1(q == dm->qrySchule ? "KurzBez" : "NotenGesperrt"))
            ->setValue(QString::fromLatin1(q == dm->qrySchule ? "Neuschule" : "+"));
        ASSERT_TRUE(q->post());
    }
    // Recalculating reads the cached list again, not the changed row, so the old school name
    // stays.
    dm->qrySchueler->recalculate();
    EXPECT_EQ(field(dm->qrySchueler, "LSSchulName"), "Altschule"); // cached list
    dm->LookupListenAktualisieren(dm->qryOrt);                     // names no lookup field: nothing changes
    dm->qrySchueler->recalculate();
    EXPECT_EQ(field(dm->qrySchueler, "LSSchulName"), "Altschule");
    dm->LookupListenAktualisieren(dm->qrySchule);
    // The flag must be off again after the call.
    EXPECT_FALSE(dm->LookupListenAktiv);
    // The refreshed list reaches the field through a recalculation. NotenGesperrt keeps '-'
    // although the class now has '+', because just the school list was renewed.
    dm->qrySchueler->recalculate();
    EXPECT_EQ(field(dm->qrySchueler, "LSSchulName"), "Neuschule");
    EXPECT_EQ(field(dm->qrySchueler, "NotenGesperrt"), "-");
}

TEST_P(DM1School, InitialPasswordsStayInTheTableWithoutTheRight)
{
    exec("INSERT INTO CredentialsLernplattformen (ID, Benutzername, Initialkennwort) VALUES (4, 'anna.m', "
         "'Geheim-123')");
    exec("INSERT INTO SchuelerLernplattform (SchuelerID, LernplattformID, CredentialID) VALUES (1, 1, 4)");
    bool right = false;
    struct Case
    {
        bool hooked, right;
        const char *shown;
        const char *read;
    } cases[] = {{false, false, "", ""}, {true, false, "", ""}, {true, true, "••••••••", "Geheim-123"}};
    for (const Case &c : cases) {
        // The explicit std::function gives both branches a common type, which a lambda and nullptr
        // lack. The hook agrees to number 12 only, so asking for another right would fail the
        // third case.
        dm->hooks.hatRecht =
            c.hooked ? std::function<bool(int)>([&](int r) { return right && r == 12; }) : nullptr;
        right = c.right;
        // Closed first so that the row is read anew under the right of this case.
        dm->qrySchuelerLernplattformDaten->close();
        dm->qrySchuelerLernplattformDaten->setParam(QStringLiteral("SID"), 1);
        ASSERT_TRUE(dm->qrySchuelerLernplattformDaten->open());
        EXPECT_EQ(field(dm->qrySchuelerLernplattformDaten, "Benutzername"), "anna.m");
        EXPECT_EQ(field(dm->qrySchuelerLernplattformDaten, "Initialkennwort"), c.shown);
        EXPECT_EQ(dm->InitialkennwortLesen(4).toStdString(), c.read);
    }
    // The credentials query does not even have the field, so the password cannot reach a form
    // through it.
    EXPECT_EQ(dm->qrySchuelerCredentials->findField(QStringLiteral("Initialkennwort")), nullptr);
}

// Numbers show in the display format of their query, the German way; other fields and formats
// as the field shows them.
TEST_P(DM1School, DisplayFormatsOfNumbers)
{
    // A query of its own with literal values, so no table is needed and number, text and null
    // stand in one row.
    TDMQuery q(&conn());
    q.setSql(QStringLiteral("select 19.5 as Std, 1.256 as Anteil, 2.0 as Rest, 7 as Anzahl, 'x' as Text, "
                            "null as Leer, 1234.5 as Gross"));
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    // A 0 after the point is a fixed digit and a # an optional one: with "0.0#" 1.256 becomes
    // "1,26" and 2.0 keeps "2,0", while "0.##" shortens it to "2". The format with a thousands
    // separator is not applied and gives the same as an empty one.
    const struct
    {
        const char *feld, *format, *gezeigt;
    } faelle[] = {
        {"Std", "0.00", "19,50"}, {"Std", "0.0#", "19,5"},      {"Anteil", "0.0#", "1,26"},
        {"Rest", "0.0#", "2,0"},  {"Rest", "0.##", "2"},        {"Anzahl", "0.00", "7,00"},
        {"Std", "", "19,5"},      {"Std", "#,##0.00", "19,5"},  {"Text", "0.00", "x"},
        {"Leer", "0.00", ""},     {"Gross", "0.00", "1234,50"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(std::string(f.feld) + " " + f.format);
        // The key is the field name in lower case. Inserting again replaces the format of the case
        // before, and it takes effect without opening the query again.
        q.displayFormats.insert(QString::fromLatin1(f.feld).toLower(), QLatin1String(f.format));
        db::Field *feld = q.findField(QLatin1String(f.feld));
        ASSERT_NE(feld, nullptr);
        EXPECT_EQ(TDMQuery::displayText(*feld), QLatin1String(f.gezeigt));
    }
}

// Both kinds run the same expectations, so a difference between the two databases shows as a
// failure under the name of that kind.
INSTANTIATE_TEST_SUITE_P(Kinds, DM1School, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);
