// General addresses on a real school database of either kind: the search and the editor's filter
// find what the typed patterns say (postcode through the place catalogue, umlaut tabs, "%" kept),
// values never reach the statement text, an address with linked students is not deleted, and
// moving links clears trainer and contact person.

#include "masterdata/allgadressenregeln.h"
#include "schultestsupport.h"

namespace {

// Runs every test here twice, once on SQLite and once on MariaDB. SetUp stores two places and four
// addresses, and suche() and filter() run the SQL built by the rules under test and return the IDs
// found. The seed rows differ in just the points the cases need, so an expected ID list shows
// which condition took effect. The remaining tests call the deleting and moving functions directly
// and read the tables afterwards.
class AllgAdrTest : public schultest::SchulDbTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        // The skip leaves SetUp at once and the test body is not run, so nothing below needs to
        // allow for a connection that is not open.
        if (!oeffnen(GetParam()))
            GTEST_SKIP() << "no MariaDB test server";
        // One postcode is the beginning of the other: an exact search for 441 must find place 1
        // only, a search for its beginning both.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO K_Ort (ID, PLZ, Bezeichnung) VALUES (1, '441', "
                                                "'Kurzort'), (2, '44135', 'Dortstadt')")));
        adresse(1, "Müller Bau", "Hauptstraße", 2, "Bau", "+");
        adresse(2, "Bäckerei Ölkers", "Überweg", 1, "Lebensmittel", "-");
        // A null QVariant is stored as NULL. This address has no place, so a postcode condition
        // must leave it out, while a list without conditions must still show it.
        adresse(3, "Ohne Ort", "Zollweg", QVariant(), "Handel", "+");
        adresse(4, "Nutter'; DROP", "Amselweg", 2, "Bau", "-");
    }
    // The values are bound, not pasted into the statement, so the name with the quote can be
    // stored as it stands. The ASSERT macros need a function that returns void, which is why this
    // helper returns nothing.
    void adresse(int id, const char *name, const char *strasse, const QVariant &ort, const char *branche,
                 const char *ausbildung)
    {
        ASSERT_TRUE(
            conn.execute(QStringLiteral("INSERT INTO K_AllgAdresse (ID, AllgAdrName1, AllgAdrStrassenname, "
                                        "AllgAdrOrt_ID, AllgAdrBranche, AllgAdrAusbildungsBetrieb) VALUES "
                                        "(?, ?, ?, ?, ?, ?)"),
                         {id, QString::fromUtf8(name), QString::fromUtf8(strasse), ort,
                          QString::fromUtf8(branche), QString::fromLatin1(ausbildung)}))
            << conn.lastErrorText().toStdString();
    }
    // Gives the IDs in the order the search delivers them, so comparing with a list also checks
    // the sorting.
    QList<int> suche(const TAdressSuche &s)
    {
        QVariantList werte;
        const QString sql = AdressSucheSql(s, werte);
        // No quote at all may stand in the statement. That covers typed text and also fixed text
        // literals, so AdressSucheSql has to put each text value into werte.
        EXPECT_FALSE(sql.contains(QLatin1Char('\''))) << sql.toStdString();
        db::ResultSet rs;
        EXPECT_TRUE(conn.select(sql, rs, werte)) << conn.lastErrorText().toStdString();
        QList<int> ids;
        // The column is looked up by name, so the search may change the order of its columns
        // without breaking the tests.
        for (const QVariantList &z : rs.rows)
            ids << z[rs.indexOf(QStringLiteral("ID"))].toInt();
        return ids;
    }
    // AdressFilterBedingung supplies only the condition, with its values in a map of names. This
    // helper adds the rest of the statement and sorts by ID, so the expected lists are in
    // ascending order.
    QList<int> filter(const TAdressFilter &f)
    {
        QVariantMap werte;
        const QString bed = AdressFilterBedingung(f, werte);
        EXPECT_FALSE(bed.contains(QLatin1Char('\''))) << bed.toStdString();
        db::ResultSet rs;
        // An empty condition must not leave a bare WHERE behind, so the word is added only when
        // there is something to follow it.
        EXPECT_TRUE(conn.select(QStringLiteral("SELECT ID FROM K_AllgAdresse") +
                                    (bed.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bed) +
                                    QStringLiteral(" ORDER BY ID"),
                                rs, werte))
            << conn.lastErrorText().toStdString();
        QList<int> ids;
        for (const QVariantList &z : rs.rows)
            ids << z[0].toInt();
        return ids;
    }
};

TEST_P(AllgAdrTest, SearchConditions)
{
    struct Fall
    {
        const char *was;
        TAdressSuche s;
        QList<int> erwartet;
    };
    // Builds a search from a default one, so each row of the table names only the fields that
    // matter to its case.
    const auto mit = [](auto f) {
        TAdressSuche s;
        f(s);
        return s;
    };
    // Sorted by name the addresses are Bäckerei (2), Müller (1), Nutter (4), Ohne Ort (3), hence
    // 2, 1, 4, 3. With "441%" number 3 drops out, as it has no place.
    const Fall faelle[] = {
        {"first tab, nothing typed: all by name", {}, {2, 1, 4, 3}},
        {"postcode 441 is exact", mit([](TAdressSuche &s) { s.PLZ = QStringLiteral("441"); }), {2}},
        {"441% begins with", mit([](TAdressSuche &s) { s.PLZ = QStringLiteral("441%"); }), {2, 1, 4}},
        {"name part, any case", mit([](TAdressSuche &s) { s.Name = QStringLiteral("BAU"); }), {1}},
        {"typed quote is a value", mit([](TAdressSuche &s) { s.Name = QStringLiteral("r'; d"); }), {4}},
        {"tab Ü by street",
         mit([](TAdressSuche &s) {
             // Only the street of address 2, Überweg, begins with Ü; no name does, so the case
             // fails if NachStrasse is not heeded.
             s.Buchstabe = QStringLiteral("Ü");
             s.NachStrasse = true;
         }),
         {2}},
        {"tab M by name ignores the typed name",
         mit([](TAdressSuche &s) {
             // No name contains "zzz". If the typed name counted beside the tab, the result would
             // be empty instead of address 1.
             s.Buchstabe = QStringLiteral("M");
             s.Name = QStringLiteral("zzz");
         }),
         {1}},
        {"street begins with", mit([](TAdressSuche &s) { s.Strasse = QStringLiteral("zoll"); }), {3}},
        {"ticked box and branch",
         mit([](TAdressSuche &s) {
             // The box leaves addresses 1 and 3. "a" occurs inside both Bau and Handel, so the
             // branch is searched anywhere in the text; address 4 has the branch Bau too but is
             // not ticked.
             s.Ausbildungsbetrieb = true;
             s.Branche = QStringLiteral("a");
         }),
         {1, 3}},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(suche(f.s), f.erwartet) << f.was;
    // The umlaut has a tab of its own directly after its base letter.
    EXPECT_EQ(AdressBuchstaben().mid(0, 3), (QStringList{"A", "Ä", "B"}));
    EXPECT_EQ(AdressBuchstaben().size(), 29);
}

TEST_P(AllgAdrTest, EditorFilterThroughPlaceAndStreetName)
{
    // A star becomes "%", and a "%" is added at the end unless one is already there. "Mül%er%"
    // therefore finds "Müller Bau".
    EXPECT_EQ(AdressMuster(QStringLiteral("Mül*er")), QStringLiteral("Mül%er%"));
    EXPECT_EQ(AdressMuster(QStringLiteral("Bau%")), QStringLiteral("Bau%"));
    TAdressFilter f;
    f.Name = QStringLiteral("Mül*er");
    EXPECT_EQ(filter(f), QList<int>{1});
    f = {};
    // Unlike the search, the editor's filter needs no typed "%": 4413 finds 44135, the place of
    // addresses 1 and 4. Postcode 441 is shorter than the pattern and does not match.
    f.PLZ = QStringLiteral("4413");
    EXPECT_EQ(filter(f), (QList<int>{1, 4})) << "postcode from the place catalogue";
    f = {};
    // The box alone would give addresses 1 and 3; the street narrows that to 1.
    f.Strasse = QStringLiteral("Haupt");
    f.Ausbildungsbetrieb = true;
    EXPECT_EQ(filter(f), QList<int>{1});
    f = {};
    f.Name = QStringLiteral("Nutter'");
    EXPECT_EQ(filter(f), QList<int>{4});
    // filter() relies on this: with nothing typed the condition is empty and the WHERE is left
    // out.
    QVariantMap leer;
    EXPECT_TRUE(AdressFilterBedingung({}, leer).isEmpty());
}

TEST_P(AllgAdrTest, DeleteRefusedWithStudentsElseWithContactsInOneGo)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO AllgAdrAnsprechpartner (ID, Adresse_ID, Name) "
                                            "VALUES (10, 1, 'Kranz'), (11, 2, 'Lind'), (12, 2, "
                                            "'Mohn')")));
    // Link 100 belongs to address 1 but names contact 11, who belongs to address 2. Deleting
    // address 2 must therefore also clean up a link that does not point to it.
    ASSERT_TRUE(conn.execute(QStringLiteral(
        "INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Ansprechpartner_ID, Ausbilder) VALUES "
        "(100, 5, 1, 11, 'Herr Lind'), (101, 6, 1, 10, 'Frau Kranz')")));
    int n = 0;
    QString fehler;
    // A refusal reports the number of linked students both in n and in the message, and the
    // contact person of the address is still there afterwards.
    EXPECT_FALSE(AdresseLoeschen(conn, 1, &n, &fehler));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(fehler.contains(QStringLiteral("2 Schüler")));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM AllgAdrAnsprechpartner WHERE Adresse_ID = 1")), 1);

    // Address 2 has no students of its own, but a link of address 1 names its contact.
    EXPECT_TRUE(AdresseLoeschen(conn, 2, &n, &fehler)) << fehler.toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM K_AllgAdresse WHERE ID = 2")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM AllgAdrAnsprechpartner WHERE Adresse_ID = 2")), 0);
    // The link itself stays, as it belongs to address 1; only its reference to the deleted contact
    // is set to NULL.
    EXPECT_TRUE(
        wert(QStringLiteral("SELECT Ansprechpartner_ID FROM Schueler_AllgAdr WHERE ID = 100")).isNull());

    // Moving both links: trainer and contact go, the other address is theirs.
    EXPECT_TRUE(AdressSchuelerUmhaengen(conn, {100, 101}, 3, &fehler)) << fehler.toStdString();
    EXPECT_EQ(
        anzahl(QStringLiteral("SELECT COUNT(*) FROM Schueler_AllgAdr WHERE Adresse_ID = 3 AND Ausbilder IS "
                              "NULL AND Ansprechpartner_ID IS NULL")),
        2);
    // The deletion refused above succeeds now, because both links have moved to address 3.
    EXPECT_TRUE(AdresseLoeschen(conn, 1, &n, &fehler)) << "no student left";
}

TEST_P(AllgAdrTest, DeleteRollsBackWhenAStatementFails)
{
    // The contact belongs to address 3, which has no linked students, so the deletion is not
    // stopped by the student check and gets as far as the statements.
    ASSERT_TRUE(conn.execute(
        QStringLiteral("INSERT INTO AllgAdrAnsprechpartner (ID, Adresse_ID, Name) VALUES (10, 3, "
                       "'Kranz')")));
    // The address table is gone; the contact person must stay.
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE K_AllgAdresse")));
    QString fehler;
    // The count is optional, a null pointer is accepted. The table is dropped before the call, so
    // the drop is not part of what is rolled back.
    EXPECT_FALSE(AdresseLoeschen(conn, 3, nullptr, &fehler));
    EXPECT_TRUE(fehler.startsWith(QStringLiteral("Die Adresse konnte nicht gelöscht werden")));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM AllgAdrAnsprechpartner")), 1);
}

TEST_P(AllgAdrTest, StudentsOfAnAddress)
{
    ASSERT_TRUE(conn.execute(
        QStringLiteral("INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID) VALUES (1, '10A', 1)")));
    ASSERT_TRUE(conn.execute(QStringLiteral(
        "INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, Schuljahresabschnitts_ID) VALUES "
        "(5, 'Alt', 'Ada', 9, '-', 1), (6, 'Berg', 'Bo', 2, '-', 1), (7, 'Chor', 'Cy', 2, '-', 1)")));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                            "Schuljahresabschnitts_ID, Klassen_ID) VALUES "
                                            "(1, 5, 1, 1), (2, 6, 1, 1), (3, 7, 1, 1)")));
    // Only Berg's link has an end of contract, and only Alt has status 9, so each of the two
    // switches below removes a different student.
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, "
                                            "Vertragsende) VALUES (100, 5, 1, NULL), (101, 6, "
                                            "1, '2026-07-31'), (102, 7, 1, NULL)")));
    // The address ID is the one bound value. The first switch lifts the limit on the status, the
    // second keeps only links without an end of contract.
    const auto namen = [&](bool alle, bool offen) {
        db::ResultSet rs;
        EXPECT_TRUE(conn.select(AdressSchuelerSql(alle, offen), rs, {1}))
            << conn.lastErrorText().toStdString();
        QStringList l;
        for (const QVariantList &z : rs.rows)
            l << z[0].toString();
        return l;
    };
    // Without the first switch Alt is missing because of status 9. With both switches Alt is back
    // and Berg drops out because of the date.
    EXPECT_EQ(namen(false, false), (QStringList{"Berg", "Chor"}));
    EXPECT_EQ(namen(true, false), (QStringList{"Alt", "Berg", "Chor"}));
    EXPECT_EQ(namen(true, true), (QStringList{"Alt", "Chor"}));
    // The leading tab is part of the text, so code that compares or shows it has to expect it. A
    // status without a text, here 4, gives an empty string.
    EXPECT_EQ(AdressSchuelerStatusText(9), QStringLiteral("\tABGänger"));
    EXPECT_EQ(AdressSchuelerStatusText(2), QStringLiteral("Aktiv"));
    EXPECT_TRUE(AdressSchuelerStatusText(4).isEmpty());
    // An empty last part leaves no blank at the end of the line.
    EXPECT_EQ(
        AdressZeile2(QStringLiteral("441"), QStringLiteral("Kurzort"), QStringLiteral("Weg"), QString()),
        QStringLiteral("441 Kurzort Weg"));
}

// The generator gives each run the name of its database instead of an index, so a failure shows at
// once which kind is concerned.
INSTANTIATE_TEST_SUITE_P(Datenbanken, AllgAdrTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? std::string("MariaDB") : std::string("SQLite");
                         });

} // namespace
