/*
 * Checks the data module's queries and data sources against real databases, once with SQLite and
 * once with MariaDB. The fixture from the test support supplies the module as dm and the
 * connection beneath it. The tests cover what holds right after creation, how sources find their
 * datasets, which records are refused, and how a save treats another desk's change.
 */
#include <QSet>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/datasource.h"
#include "core/db/memtable.h"

using namespace dm1test;

class DM1Queries : public DM1Test
{
};

TEST_P(DM1Queries, NothingIsOpenAfterCreationAndEveryFixedQueryOpensOnAnEmptySchool)
{
    ASSERT_EQ(dm->queries().size(), 70);
    // Collecting the names in a set shows that they are unique: two queries sharing a name would
    // leave fewer than 70 entries.
    QSet<QString> names;
    for (TDMQuery *q : dm->queries()) {
        names.insert(q->objectName());
        EXPECT_FALSE(q->isActive()) << q->objectName().toStdString();
        EXPECT_EQ(q->fetchRows, 6000);
    }
    EXPECT_EQ(names.size(), 70);
    EXPECT_FALSE(dm->mtLernplattformAuswahl->isActive());
    EXPECT_FALSE(dm->mtDatenschutzAuswahl->isActive());
    // Every query that holds a text opens on the empty schema (parameters stay NULL).
    for (TDMQuery *q : dm->queries()) {
        if (q->sql().isEmpty())
            continue;
        EXPECT_TRUE(q->open()) << q->objectName().toStdString() << ": " << q->lastError().toStdString();
        // A new school gets its main site when the site table is first read.
        EXPECT_EQ(q->recordCount(), q == dm->qryTSO ? 1 : 0) << q->objectName().toStdString();
    }
    // The loop above left the query open, so the fields of its result can be looked up here.
    EXPECT_EQ(dm->qrySchueler_AllgAdr->findField(QStringLiteral("PraktikumsBemerkungen")), nullptr);
    EXPECT_NE(dm->qrySchueler_AllgAdr->findField(QStringLiteral("Praktikum")), nullptr);
}

TEST_P(DM1Queries, DataSourcesAreFoundByName)
{
    for (const char *name :
         {"dsSchueler", "dsKlassen", "dsEinschulungsArt", "dsLernplattformAuswahl", "dsDatenschutzAuswahl",
          "dsStaat", "dsKAoAEbene4", "dsStrassen", "dsStatkueStrassen"})
        EXPECT_NE(dm->dataSource(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(dm->dataSource(QStringLiteral("dsKlassen"))->dataset(), dm->qryKlassen);
    // The source is found by its name yet has no dataset, which the loop above would not show.
    EXPECT_EQ(dm->dataSource(QStringLiteral("dsStrassen"))->dataset(), nullptr);
}

TEST_P(DM1Queries, CatalogueSourcesFollowTheServerCataloguesMadeAfterTheModule)
{
    // the program start makes the server catalogues after this module
    rest::FreeDM_REST();
    // The module must be made while no catalogues exist. The same module then has to deliver the
    // datasets once CreateDM_REST() has run, without being created again.
    dm = std::make_unique<TDM1>(&shared->conn);
    EXPECT_EQ(dm->dataSource(QStringLiteral("dsStatus"))->dataset(), nullptr);
    rest::CreateDM_REST();
    EXPECT_EQ(dm->dataSource(QStringLiteral("dsStatus"))->dataset(), rest::DM_REST->mtblSchuelerStatus);
    // The name in capitals shows that the lookup ignores case.
    EXPECT_EQ(dm->dataSource(QStringLiteral("DSSTAAT"))->dataset(), rest::DM_REST->mtblStaat);
}

TEST_P(DM1Queries, RequiredFieldsAreRefused)
{
    ASSERT_TRUE(dm->qryEMails->open());
    ASSERT_TRUE(dm->qryEMails->append());
    EXPECT_FALSE(dm->qryEMails->post());
    // A refused post leaves the new record pending, so it has to be cancelled.
    EXPECT_TRUE(dm->qryEMails->cancel());
    ASSERT_TRUE(dm->qryKlassen->open());
    ASSERT_TRUE(dm->qryKlassen->append());
    dm->qryKlassen->fieldByName(QStringLiteral("ID"))->setValue(1);
    dm->qryKlassen->fieldByName(QStringLiteral("Klasse"))->setValue(QStringLiteral("5a"));
    EXPECT_FALSE(dm->qryKlassen->post()); // ASDKlasse and the section are missing
    // The refused record can still be edited: filling in the two missing fields is enough for the
    // second post.
    dm->qryKlassen->fieldByName(QStringLiteral("ASDKlasse"))->setValue(QStringLiteral("05A"));
    dm->qryKlassen->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->setValue(1);
    EXPECT_TRUE(dm->qryKlassen->post()) << dm->qryKlassen->lastError().toStdString();
}

// One desk locks the grade entry of a class while another, which shows the class, changes its
// tick-box certificates: both stay.
TEST_P(DM1Queries, AGradeLockSetAtAnotherDeskStaysWhenThisDeskSavesTheClass)
{
    // Each desk flips a different column, starting from '-' and '+'. Only if both changes survive
    // does the row end as '+' and '-'; writing back the whole row as first read would give '-' and
    // '-'.
    exec("INSERT INTO Klassen (ID, Klasse, ASDKlasse, Schuljahresabschnitts_ID, NotenGesperrt, "
         "Ankreuzzeugnisse) "
         "VALUES (1, '10a', '10A', 1, '-', '+')");
    TDMQuery *q = dm->qryKlassen;
    ASSERT_TRUE(saveWhileOtherDesk(q, "Ankreuzzeugnisse", QStringLiteral("-"),
                                   "UPDATE Klassen SET NotenGesperrt = '+' WHERE ID = 1"))
        << q->lastError().toStdString();
    // Reads the table directly, so the result does not depend on what q holds; the last check then
    // shows that q has also taken over the other desk's value.
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(
        QStringLiteral("SELECT NotenGesperrt, Ankreuzzeugnisse FROM Klassen WHERE ID = 1"), rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), u"+");
    EXPECT_EQ(rs.rows[0][1].toString(), u"-");
    EXPECT_EQ(q->fieldByName(QStringLiteral("NotenGesperrt"))->asString(), u"+");
}

TEST_P(DM1Queries, KlassenlehrerAktualisierenReopensOnlyForAnotherClass)
{
    int opens = 0;
    // Counts real opens: the first 7 opens the query, the second 7 leaves it alone, and 8 opens it
    // again.
    dm->qryLehrerDerKlasse->afterOpen = [&](db::Dataset &) { ++opens; };
    dm->KlassenlehrerAktualisieren(7);
    dm->KlassenlehrerAktualisieren(7);
    EXPECT_EQ(opens, 1);
    dm->KlassenlehrerAktualisieren(8);
    EXPECT_EQ(opens, 2);
}

// Runs each test above once per database kind, with kindName forming the suffix that tells the
// runs apart.
INSTANTIATE_TEST_SUITE_P(Kinds, DM1Queries, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);
