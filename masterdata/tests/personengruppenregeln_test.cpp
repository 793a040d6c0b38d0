// Person groups on a real school database of either kind: the contact refresh writes each member
// row by its own key (a teacher and a student with the same person ID keep their own data), takes
// street name, house number and place from the records, keeps a member's postcode when the place
// is unknown, leaves "A" members alone and writes nothing when it fails; renumbering and the
// addresses of a mail.

#include "masterdata/personengruppenregeln.h"
#include "schultestsupport.h"

namespace {

// The bool parameter picks the database: SetUp passes it to oeffnen, where false stands for SQLite
// and true for MariaDB. Without a MariaDB test server that half of the runs is skipped, not
// failed.
class PersonenGruppenTest : public schultest::SchulDbTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        if (!oeffnen(GetParam()))
            GTEST_SKIP() << "no MariaDB test server";
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO K_Ort (ID, PLZ, Bezeichnung) VALUES (1, "
                                                "'44135', 'Dortstadt'), (2, '50667', 'Kolstadt')")));
        // Teacher, student and guardian record below share the ID 7 on purpose: a refresh that
        // looked up members by person ID alone would mix their data. The two mail addresses differ
        // so that a test can tell which one was copied.
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Strassenname, HausNr, Ort_ID, Tel, Handy, Email, "
            "EMailDienstlich) VALUES (7, 'LEH', 'Lehr', 'Lindenweg', '3', 1, '0231-1', '0170-1', "
            "'privat@l.de', "
            "'dienst@l.de')")));
        // Student 7 has a value in each contact field. Student 8 has a street but no Ort_ID, which
        // is the case of an unknown place.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname, Strassenname, "
                                                "HausNr, Ort_ID, Telefon, Fax, EMail) VALUES "
                                                "(7, 'Schuel', 'Sam', 'Birkenallee', '12a', 2, '0221-7', "
                                                "'0151-7', 'sam@s.de'), (8, 'Ohne', 'Ort', "
                                                "'Feldweg', '1', NULL, NULL, NULL, NULL)")));
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SchuelerErzAdr (ID, Schueler_ID, "
                                                "ErzStrassenname, ErzHausNr, ErzOrt_ID, ErzEMail) VALUES "
                                                "(7, 7, 'Eichenplatz', '5', 1, 'eltern@e.de')")));
        ASSERT_TRUE(conn.execute(
            QStringLiteral("INSERT INTO Personengruppen (ID, Gruppenname) VALUES (1, 'Schulkonferenz')")));
        // One group with a row for each case: 1 to 3 are teacher, student and guardians, all with
        // person 7; 4 is of kind "A" although its person ID matches records; 5 has no person; 6 is
        // a student without a place. The old values in rows 3 to 6 show what a refresh keeps.
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "INSERT INTO Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt, PersonName, "
            "PersonPLZ, "
            "PersonOrt, PersonTelefon, Sortierung) VALUES (1, 1, 7, 'L', 'Lehr', NULL, NULL, NULL, 1), "
            "(2, 1, 7, 'S', 'Schuel', NULL, NULL, NULL, 2), (3, 1, 7, 'E', 'Eltern', NULL, NULL, '0000', 3), "
            "(4, 1, 7, 'A', 'Anders', '99999', 'Irgendwo', 'alt', 4), (5, 1, NULL, 'L', 'Frei', NULL, NULL, "
            "'frei', "
            "5), (6, 1, 8, 'S', 'Ohne', '12345', 'Altort', NULL, 6)")));
    }
    // Returns the seven contact columns of one member row, in the order of the select. NULL
    // becomes the text "NULL", so the tests can tell a cleared or never written column from an
    // empty string.
    QStringList zeile(int id)
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn.select(
            QStringLiteral("SELECT PersonStrassenname, PersonHausNr, PersonPLZ, PersonOrt, "
                           "PersonTelefon, PersonMobil, PersonEmail FROM Personengruppen_Personen "
                           "WHERE ID = ?"),
            rs, {id}));
        QStringList l;
        // If the row is missing, value(0) gives an empty row and thus an empty list, so a
        // comparison fails without an index error.
        for (const QVariant &v : rs.rows.value(0))
            l << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        return l;
    }
};

TEST_P(PersonenGruppenTest, RefreshWritesEachMemberByItsOwnKey)
{
    const TPersonenAbgleich e = PersonenGruppenDatenAbgleichen(conn, true);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    // Rows 1, 2, 3 and 6 count as changed. Row 4 is left out because of its kind and row 5 because
    // it has no person.
    EXPECT_EQ(e.geaendert, 4);
    EXPECT_EQ(zeile(1),
              (QStringList{"Lindenweg", "3", "44135", "Dortstadt", "0231-1", "0170-1", "dienst@l.de"}));
    EXPECT_EQ(zeile(2),
              (QStringList{"Birkenallee", "12a", "50667", "Kolstadt", "0221-7", "0151-7", "sam@s.de"}))
        << "the student's fax is the mobile number";
    EXPECT_EQ(zeile(3),
              (QStringList{"Eichenplatz", "5", "44135", "Dortstadt", "0000", "NULL", "eltern@e.de"}))
        << "guardians have no phones to copy";
    EXPECT_EQ(zeile(4), (QStringList{"NULL", "NULL", "99999", "Irgendwo", "alt", "NULL", "NULL"}));
    EXPECT_EQ(zeile(5), (QStringList{"NULL", "NULL", "NULL", "NULL", "frei", "NULL", "NULL"}));
    EXPECT_EQ(zeile(6), (QStringList{"Feldweg", "1", "12345", "Altort", "NULL", "NULL", "NULL"}))
        << "an unknown place keeps postcode and place";

    // The flag chooses the teacher's mail address: true took EMailDienstlich above, false takes
    // the private Email. The second run also shows that an address already filled in is replaced.
    ASSERT_TRUE(PersonenGruppenDatenAbgleichen(conn, false).ok);
    EXPECT_EQ(zeile(1).last(), QStringLiteral("privat@l.de"));
}

TEST_P(PersonenGruppenTest, FailedRefreshWritesNothing)
{
    // The guardians' table is gone: the teacher and student rows before it stay untouched.
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE SchuelerErzAdr")));
    // The refresh needs the dropped table for member 3, so it fails partway. Rows 1 and 2 could
    // have been filled by then, and their street still being NULL shows that the work is done as a
    // whole or not at all.
    const TPersonenAbgleich e = PersonenGruppenDatenAbgleichen(conn, true);
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(e.fehler.isEmpty());
    EXPECT_EQ(zeile(1).first(), QStringLiteral("NULL"));
    EXPECT_EQ(zeile(2).first(), QStringLiteral("NULL"));
}

TEST_P(PersonenGruppenTest, RenumberAndNewSortValue)
{
    QString fehler;
    // The new sort value is the position in the given list times ten: 6 comes first and gets 10, 2
    // gets 20, 4 gets 30. The order of the IDs themselves plays no part.
    ASSERT_TRUE(PersonenGruppenSortierungReorganisieren(conn, {6, 2, 4}, &fehler)) << fehler.toStdString();
    EXPECT_EQ(wert(QStringLiteral("SELECT Sortierung FROM Personengruppen_Personen WHERE ID = 6")).toInt(),
              10);
    EXPECT_EQ(wert(QStringLiteral("SELECT Sortierung FROM Personengruppen_Personen WHERE ID = 4")).toInt(),
              30);
    // A new member's sort value follows the IDs, so it may come before renumbered ones.
    EXPECT_EQ(PersonenGruppenNeueSortierung(conn, 1), 7);
    // The value is one above the highest member ID of the group: six members give 7, and a group
    // without members starts at 1.
    EXPECT_EQ(PersonenGruppenNeueSortierung(conn, 99), 1);
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, PersonenGruppenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? std::string("MariaDB") : std::string("SQLite");
                         });

// These rules need no database, so they stand outside the fixture and run once.
TEST(PersonenGruppenRegeln, KindsTextsAndMailAddresses)
{
    EXPECT_EQ(PersonArtText(QStringLiteral("S")), QStringLiteral("Schüler/Schülerin"));
    EXPECT_EQ(PersonArtText(QStringLiteral("X")), QStringLiteral("?"));
    EXPECT_TRUE(PersonenGruppenArtGueltig(QStringLiteral("Fachkonferenz")));
    EXPECT_FALSE(PersonenGruppenArtGueltig(QStringLiteral("Kegelclub")));
    // Marked members take precedence: the second argument, the address of the current member, is
    // not added to them. Empty addresses are dropped, so two of three remain.
    EXPECT_EQ(PersonenGruppenMailAdressen({QStringLiteral("a@x.de"), QString(), QStringLiteral("b@x.de")},
                                          QStringLiteral("c@x.de")),
              (QStringList{"a@x.de", "b@x.de"}))
        << "three marked, one without address";
    // With nothing marked the current member's address is used, with the blanks around it removed.
    // If that is empty too, the list is empty.
    EXPECT_EQ(PersonenGruppenMailAdressen({}, QStringLiteral(" c@x.de ")), QStringList{"c@x.de"});
    EXPECT_TRUE(PersonenGruppenMailAdressen({}, QString()).isEmpty());
    EXPECT_TRUE(
        PersonenGruppenMitgliederSql(true).endsWith(QStringLiteral("order by PersonName, PersonVorname")));
}

} // namespace
