/*
 * Tests how the terms manager copies a school's data from one term into another: classes, class
 * teachers, departments with their class links, and teachers' term data with its side rows. The
 * fixture fills a source term whose rows each stand for one copying rule, such as hidden,
 * duplicate or without a follow-up class. The tests then run the copy and compare the target term,
 * with and without a year change, after a failed insert and inside a transaction opened by the
 * caller. Expected counts depend on the fixture's rows, so adding one there changes results in
 * several tests.
 */
#include <gtest/gtest.h>

#include "schoolfixture.h"

namespace {

// A school in 2024/2 with classes, class teachers, departments and teachers' term data, and an
// empty 2025/1 to copy into.
class TermData : public SchoolDbTest
{
protected:
    void SetUp() override
    {
        SchoolDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        quelle = section(2024, 2);
        ziel = section(2025, 1);
        // The school form GY matters: the summer term mark is carried over unchanged for it. The
        // test for that mark switches the form.
        insert("EigeneSchule", {"SchulNr", "SchulformKrz", "Schuljahresabschnitts_ID", "AnzahlAbschnitte"},
               {"123456", "GY", quelle, 2});
        // The third argument names the follow-up class. 6a points to 7a, which is left out here on
        // purpose, so tests of the year change can run with and without it.
        k5a = klasse(quelle, "5a", "6a");
        k6a = klasse(quelle, "6a", "7a");
        kQ2 = klasse(quelle, "Q2", QVariant());
        klasse(quelle, "5b", "6b", "-");
        klasse(quelle, "7c", "8c");
        klasse(quelle, "7c", "8d"); // a second class of the same name is not copied
        lA = lehrer("A");
        lB = lehrer("B");
        lC = lehrer("C");
        lD = lehrer("D");
        lH = lehrer("H", "-");
        // The last argument is the rank within the class. 5a has two teachers so that a copy which
        // loses their order is noticed.
        klassenlehrer(k5a, lA, 1);
        klassenlehrer(k5a, lB, 2);
        klassenlehrer(k6a, lC, 1);
        klassenlehrer(kQ2, lD, 1);
        const int unter = abteilung(quelle, "Unterstufe");
        const int ober = abteilung(quelle, "Oberstufe");
        insert("EigeneSchule_Abt_Kl", {"Abteilung_ID", "Klassen_ID", "Sichtbar"}, {unter, k5a, "+"});
        insert("EigeneSchule_Abt_Kl", {"Abteilung_ID", "Klassen_ID", "Sichtbar"}, {unter, k6a, "+"});
        insert("EigeneSchule_Abt_Kl", {"Abteilung_ID", "Klassen_ID", "Sichtbar"}, {ober, kQ2, "-"});
        // The side rows below refer to this row through Abschnitt_ID, so it has to be inserted
        // first and its ID kept.
        laA = insert("LehrerAbschnittsdaten",
                     {"Lehrer_ID", "Schuljahresabschnitts_ID", "Jahr", "Abschnitt", "PflichtstdSoll",
                      "Rechtsverhaeltnis"},
                     {lA, quelle, 2024, 2, 25.5, "B"});
        insert("LehrerAnrechnung", {"Abschnitt_ID", "Lehrer_ID", "Jahr", "Abschnitt", "AnrechnungsgrundKrz"},
               {laA, lA, 2024, 2, "200"});
        insert("LehrerEntlastung", {"Abschnitt_ID", "Lehrer_ID", "EntlastungsgrundKrz", "EntlastungStd"},
               {laA, lA, "300", 2.0});
        insert("LehrerMehrleistung", {"Abschnitt_ID", "Lehrer_ID", "MehrleistungsgrundKrz"},
               {laA, lA, "100"});
        // Two rows for one teacher show that the copy takes along more than the first side row.
        insert("LehrerFunktionen", {"Abschnitt_ID", "Funktion_ID"}, {laA, 1});
        insert("LehrerFunktionen", {"Abschnitt_ID", "Funktion_ID"}, {laA, 2});
        // The hidden teacher has term data that must not travel.
        insert("LehrerAbschnittsdaten", {"Lehrer_ID", "Schuljahresabschnitts_ID"}, {lH, quelle});
        // The base fixture connects only the transaction handler, so the manager gets its
        // connection here, once the school's rows exist.
        SJA_Verwalter->setConnection(&conn());
    }

    int klasse(int sja, const QString &name, const QVariant &fklasse, const QString &sichtbar = "+",
               const QVariant &sommerSem = QVariant())
    {
        // Jahrgang_ID 7 and Sortierung 3 are fixed values that the copy test expects to find again
        // in the target.
        return insert("Klassen",
                      {"Klasse", "Bezeichnung", "FKlasse", "Schuljahresabschnitts_ID", "Sichtbar",
                       "Jahrgang_ID", "SommerSem", "Sortierung"},
                      {name, "Klasse " + name, fklasse, sja, sichtbar, 7, sommerSem, 3});
    }
    int lehrer(const QString &krz, const QString &sichtbar = "+")
    {
        return insert("K_Lehrer", {"Kuerzel", "Nachname", "Sichtbar"}, {krz, "Lehrer " + krz, sichtbar});
    }
    void klassenlehrer(int klasse, int lehrer, int reihenfolge)
    {
        insert("KlassenLehrer", {"Klassen_ID", "Lehrer_ID", "Reihenfolge"}, {klasse, lehrer, reihenfolge});
    }
    int abteilung(int sja, const QString &name)
    {
        // The room is "R" plus the first letter of the name, so Unterstufe gets RU, which the copy
        // test searches for.
        return insert("EigeneSchule_Abteilungen",
                      {"Bezeichnung", "Schuljahresabschnitts_ID", "Raum", "Sichtbar"},
                      {name, sja, "R" + name.left(1), "+"});
    }
    int klasseIn(int sja, const QString &name)
    {
        return count("select min(ID) from Klassen where Schuljahresabschnitts_ID=? and Klasse=?",
                     {sja, name});
    }
    // Kuerzel of the class teachers of a class of the target, in order.
    QStringList klassenlehrerIn(const QString &klasse)
    {
        db::ResultSet rs;
        // Looks at the target term only, so the teachers in the source do not show up here. An
        // unknown class gives an empty list, just like a class without teachers.
        EXPECT_TRUE(
            conn().select("select L.Kuerzel from KlassenLehrer KL join K_Lehrer L on L.ID=KL.Lehrer_ID "
                          "join Klassen K on K.ID=KL.Klassen_ID where K.Schuljahresabschnitts_ID=? and "
                          "K.Klasse=? order by KL.Reihenfolge",
                          rs, {ziel, klasse}));
        QStringList out;
        for (const QVariantList &row : rs.rows)
            out << row.at(0).toString();
        return out;
    }
    // Rows of every table the copy writes.
    QList<int> zeilen()
    {
        // Counts whole tables, source rows included. Equal lists before and after a call mean that
        // no row was added or left behind, but they do not reveal changed values.
        QList<int> out;
        for (const char *table : {"Klassen", "KlassenLehrer", "EigeneSchule_Abteilungen",
                                  "EigeneSchule_Abt_Kl", "LehrerAbschnittsdaten", "LehrerAnrechnung",
                                  "LehrerEntlastung", "LehrerMehrleistung", "LehrerFunktionen"})
            out << count(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table)));
        return out;
    }
    // Makes any insert into the table fail with the text 'gesperrt', to break a copy off partway.
    // Returns false if the server refuses the trigger. A test that goes on inserting must drop the
    // trigger itself; otherwise the next SetUp of the base fixture removes it.
    bool sperre(const QString &table)
    {
        return isMariaDb()
                   ? conn().execute(QStringLiteral("create trigger abschnitt_sperre before insert on %1 for "
                                                   "each row signal sqlstate '45000' set message_text = "
                                                   "'gesperrt'")
                                        .arg(table))
                   : conn().execute(QStringLiteral("create trigger abschnitt_sperre before insert on %1 "
                                                   "begin select raise(abort, 'gesperrt'); end")
                                        .arg(table));
    }

    int quelle = 0, ziel = 0;
    int k5a = 0, k6a = 0, kQ2 = 0;
    int lA = 0, lB = 0, lC = 0, lD = 0, lH = 0, laA = 0;
};

TEST_P(TermData, CopiesClassesTeachersDepartmentsAndTeachersTermDataOnce)
{
    ASSERT_TRUE(SJA_Verwalter->SchuljahresabschnittsdatenAnlegen(quelle, ziel))
        << SJA_Verwalter->MessageText().toStdString();

    // Every class once by name, every column but the key and the term taken along.
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select("select Klasse, Bezeichnung, FKlasse, Sichtbar, Jahrgang_ID, Sortierung, SommerSem "
                      "from Klassen where Schuljahresabschnitts_ID=? order by Klasse",
                      rs, {ziel}));
    // The source has six classes, but 7c occurs twice, which leaves five names. Sorted they are
    // 5a, 5b, 6a, 7c and Q2, and the indexes below rely on that order.
    ASSERT_EQ(rs.rows.size(), 5);
    EXPECT_EQ(rs.rows.at(0), (QVariantList{"5a", "Klasse 5a", "6a", "+", 7, 3, QVariant()}));
    EXPECT_EQ(rs.rows.at(1).at(3).toString(), "-");  // 5b stays hidden
    EXPECT_EQ(rs.rows.at(3).at(2).toString(), "8c"); // the first 7c
    EXPECT_TRUE(rs.rows.at(4).at(2).isNull());       // Q2 has no follow-up class

    // Without a year change the teachers stay with the class of the same name.
    EXPECT_EQ(klassenlehrerIn("5a"), (QStringList{"A", "B"}));
    EXPECT_EQ(klassenlehrerIn("6a"), (QStringList{"C"}));
    EXPECT_EQ(klassenlehrerIn("Q2"), (QStringList{"D"}));

    EXPECT_EQ(count("select count(*) from EigeneSchule_Abteilungen where Schuljahresabschnitts_ID=? and "
                    "Raum='RU' and Sichtbar='+'",
                    {ziel}),
              1);
    // Links by department and class name, with their own Sichtbar.
    ASSERT_TRUE(conn().select("select A.Bezeichnung, K.Klasse, AK.Sichtbar from EigeneSchule_Abt_Kl AK join "
                              "EigeneSchule_Abteilungen A on A.ID=AK.Abteilung_ID join Klassen K on "
                              "K.ID=AK.Klassen_ID where K.Schuljahresabschnitts_ID=? and "
                              "A.Schuljahresabschnitts_ID=? order by K.Klasse",
                              rs, {ziel, ziel}));
    // Three links were made in the source, so 5b and 7c must not appear. Q2 keeps the '-' of its
    // link although the class itself is visible.
    EXPECT_EQ(rs.rows, (QList<QVariantList>{
                           {"Unterstufe", "5a", "+"}, {"Unterstufe", "6a", "+"}, {"Oberstufe", "Q2", "-"}}));

    // Term data for every visible teacher; A's copied with the target term's year and section and
    // its side rows, the hidden H none.
    ASSERT_TRUE(
        conn().select("select L.Kuerzel, LA.PflichtstdSoll, LA.Rechtsverhaeltnis, LA.Jahr, LA.Abschnitt, "
                      "LA.ID from LehrerAbschnittsdaten LA join K_Lehrer L on L.ID=LA.Lehrer_ID where "
                      "LA.Schuljahresabschnitts_ID=? order by L.Kuerzel",
                      rs, {ziel}));
    // Five teachers exist and H is hidden, so A to D remain, in this order.
    ASSERT_EQ(rs.rows.size(), 4);
    EXPECT_EQ(rs.rows.at(0).at(0).toString(), "A");
    EXPECT_DOUBLE_EQ(rs.rows.at(0).at(1).toDouble(), 25.5);
    EXPECT_EQ(rs.rows.at(0).at(2).toString(), "B");
    EXPECT_EQ(rs.rows.at(0).at(3).toInt(), 2025);
    EXPECT_EQ(rs.rows.at(0).at(4).toInt(), 1);
    EXPECT_TRUE(rs.rows.at(1).at(1).isNull()); // B had none: a bare row
    // The copied row has a key of its own, and the copied side rows must hang on that key rather
    // than on laA.
    const int neuA = rs.rows.at(0).at(5).toInt();
    EXPECT_NE(neuA, laA);
    EXPECT_EQ(count("select count(*) from LehrerFunktionen where Abschnitt_ID=?", {neuA}), 2);
    // The source row says 2024, so finding 2025 shows that the year was rewritten in the side row
    // too.
    EXPECT_EQ(count("select count(*) from LehrerAnrechnung where Abschnitt_ID=? and Jahr=2025 and "
                    "AnrechnungsgrundKrz='200' and Lehrer_ID=?",
                    {neuA, lA}),
              1);
    EXPECT_EQ(count("select count(*) from LehrerEntlastung where Abschnitt_ID=?", {neuA}), 1);
    EXPECT_EQ(count("select count(*) from LehrerMehrleistung where Abschnitt_ID=?", {neuA}), 1);
    // The source keeps its rows.
    EXPECT_EQ(count("select count(*) from LehrerFunktionen where Abschnitt_ID=?", {laA}), 2);

    // A second run adds nothing.
    const QList<int> before = zeilen();
    ASSERT_TRUE(SJA_Verwalter->SchuljahresabschnittsdatenAnlegen(quelle, ziel))
        << SJA_Verwalter->MessageText().toStdString();
    EXPECT_EQ(zeilen(), before);
    // The copy was started without an open transaction, so it must not leave one open either.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_P(TermData, YearChangeMovesClassTeachersToTheFollowUpClass)
{
    klasse(quelle, "7a", "8a"); // so that C has a class to go to
    // SetUp creates the manager anew for each test, so the flag does not carry over into the next
    // one.
    SJA_Verwalter->Jahrgangswechsel = true;
    ASSERT_TRUE(SJA_Verwalter->SchuljahresabschnittsdatenAnlegen(quelle, ziel))
        << SJA_Verwalter->MessageText().toStdString();
    // No class names 5a as its follow-up, so nobody moves into it. A and B go from 5a to 6a in
    // their old order, and C goes from 6a to the added 7a.
    EXPECT_EQ(klassenlehrerIn("5a"), QStringList());
    EXPECT_EQ(klassenlehrerIn("6a"), (QStringList{"A", "B"}));
    EXPECT_EQ(klassenlehrerIn("7a"), (QStringList{"C"}));
    EXPECT_EQ(klassenlehrerIn("Q2"), (QStringList{"D"})); // no follow-up class: same name
}

TEST_P(TermData, YearChangeWithoutTheFollowUpClassCopiesNoTeacher)
{
    SJA_Verwalter->Jahrgangswechsel = true;
    ASSERT_TRUE(SJA_Verwalter->SchuljahresabschnittsdatenAnlegen(quelle, ziel));
    EXPECT_EQ(klassenlehrerIn("6a"), (QStringList{"A", "B"}));
    // 6a's follow-up 7a is missing: C goes nowhere, also not to 6a.
    EXPECT_EQ(count("select count(*) from KlassenLehrer where Lehrer_ID=?", {lC}), 1);
}

TEST_P(TermData, NoClassIsCopiedIntoATermThatHasOne)
{
    // A hidden class blocks the copy just as a visible one does, and KlassenAnlegen still reports
    // success. AbschnittsdatenVorhanden differs: it counts the visible class only, so it returns
    // false in the second round.
    for (const QString sichtbar : {"+", "-"}) {
        conn().execute("delete from Klassen where Schuljahresabschnitts_ID=?", {ziel});
        klasse(ziel, "9z", QVariant(), sichtbar);
        ASSERT_TRUE(SJA_Verwalter->KlassenAnlegen(quelle, ziel));
        EXPECT_EQ(count("select count(*) from Klassen where Schuljahresabschnitts_ID=?", {ziel}), 1);
        EXPECT_EQ(SJA_Verwalter->AbschnittsdatenVorhanden(ziel), sichtbar == "+");
    }
    EXPECT_TRUE(SJA_Verwalter->AbschnittsdatenVorhanden(quelle));
}

TEST_P(TermData, SummerTermFlipsOnlyAtWeiterbildungskolleg)
{
    struct Case
    {
        QString form;
        QVariant before, after;
    };
    // At WB a "+" becomes "-" and anything else, null and the stray "x" included, becomes "+". At
    // GY null stays null and "+" stays "+".
    const Case cases[] = {
        {"WB", QVariant(), "+"},        {"WB", "+", "-"}, {"WB", "-", "+"}, {"WB", "x", "+"},
        {"GY", QVariant(), QVariant()}, {"GY", "+", "+"}};
    for (const Case &c : cases) {
        // Empties both terms. A class left in the target by the previous case would keep
        // KlassenAnlegen from copying anything.
        conn().execute("delete from Klassen");
        conn().execute("update EigeneSchule set SchulformKrz=?", {c.form});
        klasse(quelle, "K1", QVariant(), "+", c.before);
        ASSERT_TRUE(SJA_Verwalter->KlassenAnlegen(quelle, ziel))
            << SJA_Verwalter->MessageText().toStdString();
        const QVariant after =
            conn().scalar("select SommerSem from Klassen where Schuljahresabschnitts_ID=?", {ziel});
        // Null and an empty string give the same text, so being null is compared separately.
        EXPECT_EQ(after.isNull(), c.after.isNull())
            << c.form.toStdString() << " " << c.before.toString().toStdString();
        EXPECT_EQ(after.toString(), c.after.toString()) << c.form.toStdString();
    }
}

TEST_P(TermData, AFailedInsertLeavesTheTargetAsItWasAndARerunCompletes)
{
    const QList<int> before = zeilen();
    // The blocked table takes side rows of teacher A's term data, so the copy fails while handling
    // that teacher. Some servers do not allow the trigger, and then there is nothing to test.
    if (!sperre("LehrerFunktionen"))
        GTEST_SKIP() << "no trigger on this server: " << conn().lastErrorText().toStdString();
    EXPECT_FALSE(SJA_Verwalter->SchuljahresabschnittsdatenAnlegen(quelle, ziel));
    const QString message = SJA_Verwalter->MessageText();
    EXPECT_TRUE(message.contains("gesperrt")) << message.toStdString();
    // "Lehrer A" is the surname given by lehrer("A"): the message has to name the teacher
    // concerned as well as the database's reason.
    EXPECT_TRUE(message.contains("Lehrer A")) << message.toStdString();
    EXPECT_EQ(zeilen(), before);
    EXPECT_FALSE(conn().inTransaction());

    ASSERT_TRUE(conn().execute("drop trigger abschnitt_sperre"));
    ASSERT_TRUE(SJA_Verwalter->SchuljahresabschnittsdatenAnlegen(quelle, ziel))
        << SJA_Verwalter->MessageText().toStdString();
    EXPECT_EQ(count("select count(*) from Klassen where Schuljahresabschnitts_ID=?", {ziel}), 5);
    // Two rows in the source plus two copied ones; more would mean that the failed run had left
    // some behind.
    EXPECT_EQ(count("select count(*) from LehrerFunktionen"), 4);
}

TEST_P(TermData, JoinsAnOpenTransactionAndLeavesTheRollbackToItsOwner)
{
    // The test owns this transaction. The calls below must work inside it and neither commit nor
    // roll it back.
    ASSERT_TRUE(conn().begin());
    // The term after 2025/1 does not exist yet, so asking for it creates it, here within the open
    // transaction.
    const int neu = SJA_Verwalter->NachbarSJA_ID(ziel, 1);
    ASSERT_NE(neu, 0) << SJA_Verwalter->MessageText().toStdString();
    ASSERT_TRUE(SJA_Verwalter->SchuljahresabschnittsdatenAnlegen(quelle, neu));
    ASSERT_TRUE(SJA_Verwalter->LehrerAbschnittsdatenAnlegen(quelle, ziel));
    EXPECT_TRUE(conn().inTransaction());
    // The copied classes are visible on the same connection before any commit, which shows that
    // the rollback below has something to undo.
    EXPECT_GT(count("select count(*) from Klassen where Schuljahresabschnitts_ID=?", {neu}), 0);
    ASSERT_TRUE(conn().rollback());
    // The rollback removes the new term from the database behind the manager's back, so its list
    // is read again first. The year 0 is the answer for an ID it does not know.
    SJA_Verwalter->ListeNeuLesen();
    EXPECT_EQ(SJA_Verwalter->JahrAusSJA_ID(neu), 0);
    // Only 2024/2 and 2025/1 from SetUp are left.
    EXPECT_EQ(count("select count(*) from Schuljahresabschnitte"), 2);
    EXPECT_EQ(count("select count(*) from LehrerAbschnittsdaten where Schuljahresabschnitts_ID=?", {ziel}),
              0);
    // The next ask creates the term anew.
    EXPECT_EQ(SJA_Verwalter->J10A_AusSJA_ID(SJA_Verwalter->NachbarSJA_ID(ziel, 1)), 20252);
}

TEST_P(TermData, ASchoolWithOneTermPerYearStillGetsASecondTerm)
{
    // Even with one term per year in the school's settings, the neighbour of 2025/1 is 2025/2,
    // that is 2025*10+2 = 20252, and not the first term of 2026.
    conn().execute("update EigeneSchule set AnzahlAbschnitte=1");
    EXPECT_EQ(SJA_Verwalter->J10A_AusSJA_ID(SJA_Verwalter->NachbarSJA_ID(ziel, 1)), 20252);
}

INSTANTIATE_TEST_SUITE_P(Backends, TermData,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
