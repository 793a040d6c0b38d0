// The subject object on a real school database: defaults and checks of a post, the filling
// from the server's subject catalogue and the sort numbers carried into a term's rows.

#include <gtest/gtest.h>

#include "core/tableobjects/katalogklassen.h"
#include "schultestsupport.h"

namespace {

// Each test runs once per parameter value: false opens SQLite, true MariaDB. The fixture keeps one
// query and one subject object on it, plus bare pointers to the two server tables it fills from
// JSON, which it does not delete.
class SchulFachTest : public schultest::SchulDbTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the database is opened. A skip here leaves the test body out
        // but still runs TearDown, so TearDown has to cope with query and fach being null.
        SchulDbTest::SetUp();
        if (!oeffnen(GetParam()))
            GTEST_SKIP() << "no MariaDB test server";
        katalog = dm.mtblASDZulFaecher;
        // The raw string needs the delimiter j because the text of E0 holds a closing bracket
        // followed by a quote, which would end a plain raw string early. Key and short name differ
        // for E5, whose short name is E, so the tests look rows up by schluessel.
        ASSERT_TRUE(rest::TTessilRESTHandler::FillFromJsonArray(*katalog, R"j([
            {"id":1,"schluessel":"D","kuerzel":"D","text":"Deutsch"},
            {"id":2,"schluessel":"E5","kuerzel":"E","text":"Englisch"},
            {"id":3,"schluessel":"EK","kuerzel":"EK","text":"Erdkunde"},
            {"id":4,"schluessel":"E0","kuerzel":"E0","text":"Englisch (ohne Fremdsprachenfolge)"
    },
            {"id":5,"schluessel":"VX","kuerzel":"VX","text":"Vertiefung"},
            {"id":6,"schluessel":"PX","kuerzel":"PX","text":"Projektkurs"}])j"));
        gruppen = dm.mtblFachgruppen;
        // Three situations are laid out: D and E5 have a group number, EK has an entry with the
        // number 0, and E0, VX and PX have no entry. EK and E0 lead to the question about a
        // missing group, VX and PX do not.
        ASSERT_TRUE(rest::TTessilRESTHandler::FillFromJsonArray(
            *gruppen, R"([{"kuerzel":"D","schluessel":11},{"kuerzel":"E5","schluessel":12},
                          {"kuerzel":"EK","schluessel":0}])"));
        query = std::make_unique<db::Query>(&conn);
    }

    void TearDown() override
    {
        // The object works on the query and the query on the connection, so they go in that order,
        // before the base class tears down the database.
        fach.reset();
        query.reset();
        SchulDbTest::TearDown();
    }

    // Builds the subject object on the shared query and hands it both server tables. The school
    // form matters for the sort numbers: sfBK records and rebuilds none. The fixture keeps
    // ownership, so the reference is good until the next call or TearDown.
    TSchulFach &objekt(TSchulForm sf = sfGY)
    {
        fach = std::make_unique<TSchulFach>(query.get());
        schultest::fachEinrichten(*fach, sf);
        fach->ZulFaecher = katalog;
        fach->Fachgruppen = gruppen;
        return *fach;
    }

    // Writes the row by SQL past the query, so no default, check or question of the object takes
    // part. The short name also serves as Bezeichnung. Reading a table with one subject triggers
    // the filling from the catalogue, so tests that need a fixed set of subjects insert two.
    void fachAnlegen(int id, const char *krz, const char *statistik, int s1 = 1, int s2 = 1)
    {
        ASSERT_TRUE(
            conn.execute(QStringLiteral("insert into EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, "
                                        "Bezeichnung, Sichtbar, Sortierung, SortierungS2, AufZeugnis, "
                                        "Zeugnisdatenquelle_ID) values (?, ?, ?, ?, '+', ?, ?, '+', 1)"),
                         {id, krz, statistik, krz, s1, s2}))
            << conn.lastErrorText().toStdString();
    }

    // A term with one lower- and one upper-secondary student and their grade rows in subject 1.
    void abschnittAnlegen(int sja)
    {
        // A failed ASSERT leaves just this lambda. The test carries on with its failure recorded,
        // and the database's error text tells which statement it was.
        auto exec = [this](const char *sql, const QVariantList &p) {
            ASSERT_TRUE(conn.execute(QString::fromUtf8(sql), p)) << conn.lastErrorText().toStdString();
        };
        // The term number gives the IDs: term 7 makes 71 for the lower-secondary and 72 for the
        // upper-secondary side. Grade level, section and grade row share that number, so note(72)
        // reads the upper-secondary row of term 7.
        exec("insert into EigeneSchule_Jahrgaenge (ID, SekStufe) values (?, ?)", {sja * 10 + 1, "SI"});
        exec("insert into EigeneSchule_Jahrgaenge (ID, SekStufe) values (?, ?)", {sja * 10 + 2, "SII"});
        exec("insert into SchuelerLernabschnittsdaten (ID, Schuljahresabschnitts_ID, Jahrgang_ID) values (?, "
             "?, "
             "?)",
             {sja * 10 + 1, sja, sja * 10 + 1});
        exec("insert into SchuelerLernabschnittsdaten (ID, Schuljahresabschnitts_ID, Jahrgang_ID) values (?, "
             "?, "
             "?)",
             {sja * 10 + 2, sja, sja * 10 + 2});
        // Both grade rows start with sort number 0 and the report flag '+', so a value passed on
        // by the object differs from the start and an untouched row can be recognised.
        exec("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Sortierung, AufZeugnis) values "
             "(?, "
             "?, "
             "1, 0, '+')",
             {sja * 10 + 1, sja * 10 + 1});
        exec("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Sortierung, AufZeugnis) values "
             "(?, "
             "?, "
             "1, 0, '+')",
             {sja * 10 + 2, sja * 10 + 2});
    }

    // Adds one row to each of the other tables that carry a subject's sort number. The phrases
    // with Fach_ID -1 and -2 belong to no subject row and get fixed numbers in a rebuild.
    void weitereZeilen()
    {
        ASSERT_TRUE(
            conn.execute(QStringLiteral("insert into SchuelerAbiFaecher (ID, Fach_ID, FSortierung) values "
                                        "(1, 1, 0)")));
        ASSERT_TRUE(
            conn.execute(QStringLiteral("insert into SchuelerFHRFaecher (ID, Fach_ID, FSortierung) values "
                                        "(1, 1, 0)")));
        ASSERT_TRUE(
            conn.execute(QStringLiteral("insert into K_Ankreuzfloskeln (ID, Fach_ID, FachSortierung) values "
                                        "(1, 1, 0), (2, -1, 0), (3, -2, 0)")));
    }

    // Returns the sort number of one grade row, for example note(71) for the lower-secondary row
    // of term 7.
    qint64 note(int id)
    {
        return anzahl(QStringLiteral("select Sortierung from SchuelerLeistungsdaten where ID=?"), {id});
    }

    rest::TDM_REST dm;
    db::MemTable *katalog = nullptr, *gruppen = nullptr;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<TSchulFach> fach;
};

TEST_P(SchulFachTest, EmptyTableIsFilledFromTheCatalogueOncePerQuery)
{
    // A single subject still counts as an empty table, so the first read adds the six catalogue
    // rows: 1 + 6 = 7.
    fachAnlegen(1, "M", "M");
    TSchulFach &o = objekt();
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    EXPECT_EQ(anzahl("select count(*) from EigeneSchule_Faecher"), 7);
    // The catalogue's kuerzel E becomes FachKrz and its schluessel E5 becomes StatistikKrz. The
    // language flag is derived from the catalogue row, as on a normal post.
    EXPECT_EQ(wert("select Bezeichnung from EigeneSchule_Faecher where FachKrz='E'").toString(),
              QStringLiteral("Englisch"));
    EXPECT_EQ(wert("select StatistikKrz from EigeneSchule_Faecher where FachKrz='E'").toString(),
              QStringLiteral("E5"));
    EXPECT_EQ(wert("select IstSprache from EigeneSchule_Faecher where FachKrz='E'").toString(),
              QStringLiteral("+"));
    // EK and E0 have no usable group and would raise the question if posted one by one. The
    // filling has to stay silent about them.
    EXPECT_TRUE(meldungen.empty()) << "no subject-group question while filling";

    // This brings back the one-row state that started the filling. The second read leaves it at
    // one row, so the object remembers that it has filled this query.
    conn.execute(QStringLiteral("delete from EigeneSchule_Faecher where ID > 1"));
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    EXPECT_EQ(anzahl("select count(*) from EigeneSchule_Faecher"), 1) << "the same query is filled once";
    ASSERT_NE(o.AlleFaecher(), nullptr);
    EXPECT_TRUE(o.AlleFaecher()->isActive());
}

TEST_P(SchulFachTest, NewSubjectsTakeTheCatalogueRowAndAskForASubjectGroup)
{
    struct Fall
    {
        const char *statistik;
        const char *sprache;
        bool frage;
    };
    TSchulFach &o = objekt();
    // Two subjects keep the read from filling the table, so the rows N1 to N5 come from the posts
    // below.
    fachAnlegen(1, "M", "M");
    fachAnlegen(2, "X", "X");
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    int nr = 0;
    // E5 is a language with group 12 and asks nothing. EK fails on its group number 0 and E0 on
    // its missing entry. VX and PX have no entry either but are exempt from the question. E0 also
    // shows that an English text alone does not set the language flag.
    for (const Fall &f : {Fall{"E5", "+", false}, Fall{"EK", "-", true}, Fall{"E0", "-", true},
                          Fall{"VX", "-", false}, Fall{"PX", "-", false}}) {
        SCOPED_TRACE(f.statistik);
        meldungen.clear();
        // StatistikKrz is left unset in this test, so the post takes the row on which the
        // catalogue stands. Without this step it would use whatever row the last case left.
        ASSERT_TRUE(katalog->locate(QStringLiteral("schluessel"), QString::fromLatin1(f.statistik)));
        ASSERT_TRUE(query->append());
        // These are the defaults set by the append. IstSprache is '-' even for E5 here and turns
        // to '+' during the post, once the official subject is known.
        EXPECT_EQ(query->fieldByName(QStringLiteral("AufZeugnis"))->asString(), QStringLiteral("+"));
        EXPECT_EQ(query->fieldByName(QStringLiteral("IstSprache"))->asString(), QStringLiteral("-"));
        const QString krz = QStringLiteral("N%1").arg(++nr);
        query->fieldByName(QStringLiteral("FachKrz"))->setValue(krz);
        // The answer has to be queued before the post, which asks its question while it runs. It
        // is queued for the silent cases too, so it is cleared at the end of each round.
        antworten = {util::mrYes};
        ASSERT_TRUE(query->post()) << query->lastError().toStdString();
        EXPECT_EQ(wert("select IstSprache from EigeneSchule_Faecher where FachKrz=?", {krz}).toString(),
                  QString::fromLatin1(f.sprache));
        EXPECT_EQ(wert("select Bezeichnung from EigeneSchule_Faecher where FachKrz=?", {krz}).toString(),
                  katalog->fieldByName(QStringLiteral("text"))->asString());
        EXPECT_EQ(meldungEnthaelt(QStringLiteral("keine Fachgruppe")), f.frage);
        antworten.clear();
    }
    // E5 has the subject group 12 of the catalogue.
    EXPECT_EQ(anzahl("select Zeugnisdatenquelle_ID from EigeneSchule_Faecher where FachKrz='N1'"), 12);
}

// The official subject chosen in the row is the one stored, wherever the catalogue stood: a new
// subject given "EK" in the editor's list was saved as the catalogue's first subject, with its
// names on the certificates.
TEST_P(SchulFachTest, NewSubjectKeepsTheOfficialSubjectChosenInTheRow)
{
    struct Fall
    {
        const char *katalog;  // where the catalogue stands
        const char *gewaehlt; // the row's key, empty when none was chosen
        const char *statistik, *bezeichnung;
    };
    TSchulFach &o = objekt();
    fachAnlegen(1, "M", "M");
    fachAnlegen(2, "X", "X");
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    int nr = 0;
    // The catalogue stands on D while the row names EK or E5, and the row wins. With no key in the
    // row, the catalogue's position on EK decides. ZZ is in no catalogue row: the key is stored as
    // typed, and no name is borrowed from E5, where the catalogue stands.
    for (const Fall &f : {Fall{"D", "EK", "EK", "Erdkunde"}, Fall{"D", "E5", "E5", "Englisch"},
                          Fall{"EK", "", "EK", "Erdkunde"}, Fall{"E5", "ZZ", "ZZ", ""}}) {
        SCOPED_TRACE(f.gewaehlt);
        ASSERT_TRUE(katalog->locate(QStringLiteral("schluessel"), QString::fromLatin1(f.katalog)));
        ASSERT_TRUE(query->append());
        const QString krz = QStringLiteral("N%1").arg(++nr);
        query->fieldByName(QStringLiteral("FachKrz"))->setValue(krz);
        // The field is left untouched when nothing was chosen, because an unset key is what lets
        // the post fall back to the catalogue's row.
        if (*f.gewaehlt)
            query->fieldByName(QStringLiteral("StatistikKrz"))->setValue(QString::fromLatin1(f.gewaehlt));
        antworten = {util::mrYes};
        ASSERT_TRUE(query->post()) << query->lastError().toStdString();
        EXPECT_EQ(wert("select StatistikKrz from EigeneSchule_Faecher where FachKrz=?", {krz}).toString(),
                  QString::fromLatin1(f.statistik));
        // A null and an empty column both read as an empty string here, so the ZZ case accepts
        // either.
        EXPECT_EQ(wert("select ZeugnisBez from EigeneSchule_Faecher where FachKrz=?", {krz}).toString(),
                  QString::fromUtf8(f.bezeichnung));
        antworten.clear();
    }
}

TEST_P(SchulFachTest, DecliningTheSubjectGroupQuestionKeepsTheRowInEdit)
{
    TSchulFach &o = objekt();
    fachAnlegen(1, "M", "M");
    fachAnlegen(2, "X", "X");
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    // EK has the group number 0, which makes the post ask.
    ASSERT_TRUE(katalog->locate(QStringLiteral("schluessel"), QStringLiteral("EK")));
    ASSERT_TRUE(query->append());
    query->fieldByName(QStringLiteral("FachKrz"))->setValue(QStringLiteral("EK"));
    antworten = {util::mrNo};
    // Answering no makes the post fail without discarding the input: the query stays in Insert
    // with the typed short name, and the table still holds its two rows.
    EXPECT_FALSE(query->post());
    EXPECT_EQ(query->state(), db::DatasetState::Insert);
    EXPECT_EQ(query->fieldByName(QStringLiteral("FachKrz"))->asString(), QStringLiteral("EK"));
    EXPECT_EQ(anzahl("select count(*) from EigeneSchule_Faecher"), 2);
}

TEST_P(SchulFachTest, DuplicateShortNameNamesTheFieldAndKeepsTheRow)
{
    TSchulFach &o = objekt();
    fachAnlegen(1, "M", "M");
    fachAnlegen(2, "D", "D");
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    // D has the group number 11, so no question comes up and the short name already in use is what
    // stops the post. No answer is queued for that reason.
    ASSERT_TRUE(katalog->locate(QStringLiteral("schluessel"), QStringLiteral("D")));
    ASSERT_TRUE(query->append());
    query->fieldByName(QStringLiteral("FachKrz"))->setValue(QStringLiteral("D"));
    EXPECT_FALSE(query->post());
    // The message quotes the value and the field's label, not the column name FachKrz.
    EXPECT_TRUE(meldungEnthaelt(QStringLiteral("\"D\" (für \"internes Kürzel\")")));
    EXPECT_EQ(query->state(), db::DatasetState::Insert);
    EXPECT_EQ(query->fieldByName(QStringLiteral("FachKrz"))->asString(), QStringLiteral("D"));
}

TEST_P(SchulFachTest, ChangedSortNumbersReachTheRowsOfTheTerm)
{
    fachAnlegen(1, "D", "D");
    fachAnlegen(2, "M", "M");
    abschnittAnlegen(7);
    abschnittAnlegen(8); // another term stays
    weitereZeilen();
    TSchulFach &o = objekt(sfGY);
    o.OnBeforeEdit();
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    ASSERT_TRUE(query->locate(QStringLiteral("ID"), 1));
    ASSERT_TRUE(query->edit());
    query->fieldByName(QStringLiteral("Sortierung"))->setValue(5);
    query->fieldByName(QStringLiteral("SortierungS2"))->setValue(12);
    ASSERT_TRUE(query->post()) << query->lastError().toStdString();
    // The three lists run in parallel: the same index in each stands for one subject, with its ID,
    // lower and upper number held as text.
    EXPECT_EQ(o.FSortIDs, QStringList{"1"});
    EXPECT_EQ(o.FSortS1, QStringList{"5"});
    EXPECT_EQ(o.FSortS2, QStringList{"12"});
    // A later change of one value keeps the other.
    ASSERT_TRUE(query->edit());
    query->fieldByName(QStringLiteral("SortierungS2"))->setValue(14);
    ASSERT_TRUE(query->post());
    // The second post updates the subject's entry instead of adding another. The 5 survives
    // although this edit did not touch it, so the rebuild can still pass it on.
    EXPECT_EQ(o.FSortS1, QStringList{"5"});
    EXPECT_EQ(o.FSortS2, QStringList{"14"});

    // The rebuild works on the recorded changes for one term and empties the list, after which
    // NeuSortieren returns false. Row 71 takes the lower number 5, row 72 the upper number 14, and
    // the rows of term 8 keep their 0.
    o.SortierungNeuAufbauen(7);
    EXPECT_FALSE(o.NeuSortieren());
    EXPECT_EQ(note(71), 5);
    EXPECT_EQ(note(72), 14);
    EXPECT_EQ(note(81), 0);
    EXPECT_EQ(note(82), 0);
    // The Abi and FHR rows take the upper number 14, whereas the phrase of subject 1 takes the
    // lower number 5. The phrases with the IDs -1 and -2 get -10 and -5, which puts them before
    // the subjects with positive numbers.
    EXPECT_EQ(anzahl("select FSortierung from SchuelerAbiFaecher where ID=1"), 14);
    EXPECT_EQ(anzahl("select FSortierung from SchuelerFHRFaecher where ID=1"), 14);
    EXPECT_EQ(anzahl("select FachSortierung from K_Ankreuzfloskeln where ID=1"), 5);
    EXPECT_EQ(anzahl("select FachSortierung from K_Ankreuzfloskeln where ID=2"), -10);
    EXPECT_EQ(anzahl("select FachSortierung from K_Ankreuzfloskeln where ID=3"), -5);
    EXPECT_TRUE(meldungen.empty());
}

// Only the upper-secondary number changed: the tick-box phrases keep their subject order instead of
// taking the placeholder -1 and moving before every other subject.
TEST_P(SchulFachTest, AChangedUpperNumberAloneLeavesThePhraseOrder)
{
    fachAnlegen(1, "D", "D");
    abschnittAnlegen(7);
    weitereZeilen();
    // The start value 3 differs from the 0 of the other rows and from every number used below, so
    // an overwritten phrase would show.
    ASSERT_TRUE(conn.execute(QStringLiteral("update K_Ankreuzfloskeln set FachSortierung=3 where ID=1")));
    TSchulFach &o = objekt(sfGY);
    o.OnBeforeEdit();
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    ASSERT_TRUE(query->locate(QStringLiteral("ID"), 1));
    ASSERT_TRUE(query->edit());
    query->fieldByName(QStringLiteral("SortierungS2"))->setValue(12);
    ASSERT_TRUE(query->post()) << query->lastError().toStdString();
    // -1 marks a lower number that was not changed. The rebuild must skip it and not write it as a
    // sort number.
    EXPECT_EQ(o.FSortS1, QStringList{"-1"});
    o.SortierungNeuAufbauen(7);
    EXPECT_EQ(note(72), 12);
    // The subject's phrase keeps its 3, while the phrase with Fach_ID -1 is still set to -10, as
    // its number depends on no subject's change.
    EXPECT_EQ(anzahl("select FachSortierung from K_Ankreuzfloskeln where ID=1"), 3);
    EXPECT_EQ(anzahl("select FachSortierung from K_Ankreuzfloskeln where ID=2"), -10);
}

TEST_P(SchulFachTest, CompleteRebuildTakesEveryVisibleSubject)
{
    // The second sort number of subject 1 is 0, which counts as not given. Subject 2 has no grade
    // rows; its 4 and 9 must not turn up in the rows of subject 1.
    fachAnlegen(1, "D", "D", 3, 0);
    fachAnlegen(2, "M", "M", 4, 9);
    abschnittAnlegen(7);
    TSchulFach &o = objekt(sfGY);
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    // Nothing was edited, so no change is on record. The complete rebuild takes the numbers from
    // the subject table itself: subject 1 has 3 and 0, which gives 3 for both levels.
    o.SortierungKomplettNeuAufbauen(7);
    EXPECT_FALSE(o.NeuSortieren());
    EXPECT_EQ(note(71), 3);
    EXPECT_EQ(note(72), 3) << "an upper-secondary number of 0 takes the lower one";
}

TEST_P(SchulFachTest, FailingStatementIsReportedAndTheRebuildGoesOn)
{
    fachAnlegen(1, "D", "D");
    fachAnlegen(2, "M", "M");
    abschnittAnlegen(7);
    // With this table gone, the rebuild's statement for it fails while the grade rows can still be
    // updated.
    ASSERT_TRUE(conn.execute(QStringLiteral("drop table SchuelerFHRFaecher")));
    TSchulFach &o = objekt(sfGY);
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    // The lists are filled by hand to mix the special values: subject 1 has an upper number of 0,
    // which falls back to 6, and subject 2 has the unchanged mark -1 beside an upper 8.
    o.FSortIDs = {"1", "2"};
    o.FSortS1 = {"6", "-1"};
    o.FSortS2 = {"0", "8"};
    o.SortierungNeuAufbauen(7);
    EXPECT_FALSE(o.NeuSortieren()) << "the list is emptied also after a failure";
    // The failure is both kept for the caller in SortierFehler and shown as a message, yet both
    // grade rows have received the 6.
    EXPECT_FALSE(o.SortierFehler().isEmpty());
    EXPECT_FALSE(meldungen.empty());
    EXPECT_EQ(note(71), 6);
    EXPECT_EQ(note(72), 6);
}

TEST_P(SchulFachTest, VocationalCollegeRecordsNoSortAndRebuildsNothing)
{
    fachAnlegen(1, "D", "D");
    abschnittAnlegen(7);
    TSchulFach &o = objekt(sfBK);
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    ASSERT_TRUE(query->locate(QStringLiteral("ID"), 1));
    ASSERT_TRUE(query->edit());
    query->fieldByName(QStringLiteral("Sortierung"))->setValue(5);
    query->fieldByName(QStringLiteral("SortierungS2"))->setValue(12);
    ASSERT_TRUE(query->post());
    // The same edit that fills the lists at sfGY leaves them empty at sfBK.
    EXPECT_FALSE(o.NeuSortieren());
    // Filling the lists by hand separates the two rules: even with changes on record the rebuild
    // turns back at once, so the entry is kept and row 71 stays at 0.
    o.FSortIDs = {"1"};
    o.FSortS1 = {"5"};
    o.FSortS2 = {"12"};
    o.SortierungNeuAufbauen(7);
    EXPECT_TRUE(o.NeuSortieren()) << "kept at a vocational college";
    EXPECT_EQ(note(71), 0);
}

TEST_P(SchulFachTest, ReportFlagReachesEveryGradeRowOfTheSubject)
{
    fachAnlegen(1, "D", "D");
    fachAnlegen(2, "M", "M");
    abschnittAnlegen(7);
    TSchulFach &o = objekt();
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    ASSERT_TRUE(query->locate(QStringLiteral("ID"), 1));
    ASSERT_TRUE(query->edit());
    // The post itself passes the flag on, with no rebuild. Both rows of term 7 follow, the
    // lower-secondary and the upper-secondary one.
    query->fieldByName(QStringLiteral("AufZeugnis"))->setValue(QStringLiteral("-"));
    ASSERT_TRUE(query->post());
    EXPECT_EQ(anzahl("select count(*) from SchuelerLeistungsdaten where Fach_ID=1 and AufZeugnis='-'"), 2);
}

TEST_P(SchulFachTest, StudentSortModeReadsAgainOnlyOnAChange)
{
    fachAnlegen(1, "D", "D");
    fachAnlegen(2, "M", "M");
    TSchulFach &o = objekt();
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    // Hides a subject behind the query's back, so the record count reveals whether the query was
    // read again.
    conn.execute(QStringLiteral("update EigeneSchule_Faecher set Sichtbar='-' where ID=2"));
    // 0 is the mode already in force, so the old two rows remain. Changing to 1 reads again and
    // drops the hidden subject. The last check makes sure the controls are enabled again
    // afterwards.
    o.SortierungNeu(0);
    EXPECT_EQ(query->recordCount(), 2);
    o.SortierungNeu(1);
    EXPECT_EQ(o.FSchuelerSortierArt, 1);
    EXPECT_EQ(query->recordCount(), 1);
    EXPECT_FALSE(query->controlsDisabled());
}

// Needs no database, as creating the objects by name does not read through the query. Hence it
// stands outside the parameterised fixture.
TEST(SchulKatalogKlassen, RegistryMakesTheObjectsByClassName)
{
    db::Query query;
    for (const char *klasse : {"TSchule", "TSchulFach"})
        EXPECT_TRUE(KatalogKlasseRegistriert(QLatin1String(klasse))) << klasse;
    std::unique_ptr<TBasisObjekt> schule = KatalogObjektErzeugen(QStringLiteral("TSchule"), &query);
    ASSERT_NE(dynamic_cast<TSchule *>(schule.get()), nullptr);
    // Setting the slot makes the object reachable through SchuleObjekt() but leaves ownership with
    // the unique_ptr. The slot for subjects stays empty.
    KatalogObjektSetzen(QStringLiteral("SchuleObjekt"), schule.get());
    EXPECT_EQ(SchuleObjekt(), schule.get());
    EXPECT_EQ(FachObjekt(), nullptr);
    // The slot is cleared before the object is destroyed. In the other order SchuleObjekt() would
    // return a dangling pointer in between.
    KatalogObjektSetzen(QStringLiteral("SchuleObjekt"), nullptr);
    schule.reset();
    db::Query query2;
    std::unique_ptr<TBasisObjekt> fach = KatalogObjektErzeugen(QStringLiteral("TSchulFach"), &query2);
    EXPECT_NE(dynamic_cast<TSchulFach *>(fach.get()), nullptr);
}

// A subject that grades, courses or timetables still name is refused with what names it, as the
// deletion of marked subjects refuses it; an unused one goes.
TEST_P(SchulFachTest, DeletingASubjectInUseIsRefusedWithItsUses)
{
    fachAnlegen(1, "M", "M");
    fachAnlegen(2, "EK", "EK");
    fachAnlegen(3, "BI", "BI");
    // Gives subject 1 its two grade rows. With the course it then has two kinds of use, subject 3
    // has one through the timetable, and subject 2 has none.
    abschnittAnlegen(1);
    ASSERT_TRUE(conn.execute(QStringLiteral("insert into Kurse (ID, KurzBez, Fach_ID) values (1, 'M-GK1', 1)")));
    ASSERT_TRUE(conn.execute(
        QStringLiteral("insert into Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID) values (1, 1, 3)")));
    TSchulFach &o = objekt();
    ASSERT_TRUE(o.Lese_Sichtbare_Daten());
    db::Query *q = o.Datenquelle();
    struct Fall
    {
        // meldung is the expected start of the refusal, or null when the deletion goes through in
        // silence. bleibt is the number of subject rows left, 1 or 0.
        int id;
        const char *meldung;
        qint64 bleibt;
    };
    const Fall faelle[] = {
        {1, "Das Fach \"M\" wird noch verwendet (Leistungsdaten, Kurse) und kann nicht gelöscht werden.", 1},
        {3, "Das Fach \"BI\" wird noch verwendet (Stundentafeln)", 1},
        {2, nullptr, 0},
    };
    for (const Fall &f : faelle) {
        meldungen.clear();
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), f.id)) << f.id;
        // The outcome is read from the table and the messages, not from the call. Subject 1 must
        // give a single message that names both uses, not one message for each.
        q->remove();
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from EigeneSchule_Faecher where ID=?"), {f.id}), f.bleibt)
            << f.id;
        if (f.meldung) {
            ASSERT_EQ(meldungen.size(), 1u) << f.id;
            EXPECT_TRUE(meldungen.front().text.startsWith(QString::fromUtf8(f.meldung)))
                << meldungen.front().text.toStdString();
        } else {
            EXPECT_TRUE(meldungen.empty()) << f.id;
        }
    }
    // The refused deletion must not have removed the grade rows that caused it.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Fach_ID=1")), 2);
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, SchulFachTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             // Puts the backend's name into the test name in place of a bare
                             // index.
                             return i.param ? std::string("MariaDB") : std::string("SQLite");
                         });

} // namespace
