/*
 * Tests the grade levels, branches and learning platforms of a school against a database on both
 * backends, with the server's catalogues held as in-memory tables in rest::DM_REST. The fixture
 * creates that module and one query per object first; a test writes the school row, fills the
 * catalogue it needs and then loads the object, which may copy catalogue entries into the
 * database. Later tests work through the query's append, edit, post and remove, and check what the
 * attached objects add: filled-in columns, a single question about consents, and the deletion of
 * dependent accounts.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/schoolhooks.h"
#include "core/util/messagedialog.h"
#include "schoolfixture.h"

namespace {

class GradeLevels : public SchoolDbTest
{
protected:
    void SetUp() override
    {
        SchoolDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        rest::CreateDM_REST();
        schoolQuery = std::make_unique<db::Query>(&conn());
        gradeQuery = std::make_unique<db::Query>(&conn());
        branchQuery = std::make_unique<db::Query>(&conn());
        EigeneSchuleObj = new TEigeneSchule(schoolQuery.get());
    }
    void TearDown() override
    {
        SchoolDbTest::TearDown();
        rest::FreeDM_REST();
    }
    void school(const QString &krz)
    {
        exec(QStringLiteral("insert into EigeneSchule (ID, SchulNr, SchulformKrz) values (1, '100001', ?)"),
             {krz});
    }
    // The server's grade-level catalogue: (school form, key, text).
    void catalogue(const QList<QStringList> &rows)
    {
        db::MemTable *t = rest::DM_REST->mtblASDZulJahrgaenge;
        t->close();
        // Emptying the field list first lets the same table be laid out anew; loadRows takes the
        // values in the order the fields were added.
        t->clearFields();
        t->addField(QStringLiteral("schluessel"), db::FieldType::String, 10);
        t->addField(QStringLiteral("kuerzel"), db::FieldType::String, 10);
        t->addField(QStringLiteral("text"), db::FieldType::String, 100);
        t->addField(QStringLiteral("schulform"), db::FieldType::String, 10);
        QList<QVariantList> values;
        // r is (form, key, text), while the fields run schluessel, kuerzel, text, schulform. The
        // key fills both of the first two, so {GY, 05, Klasse 5} becomes 05, 05, Klasse 5, GY.
        for (const QStringList &r : rows)
            values.append({r[1], r[1], r[2], r[0]});
        ASSERT_TRUE(t->loadRows(values));
        t->first();
    }
    void createGradeObject(TSchulForm sf)
    {
        JahrgangObj = new TJahrgang(gradeQuery.get());
        JahrgangObj->Einrichten(sf, 1);
    }

    std::unique_ptr<db::Query> schoolQuery, gradeQuery, branchQuery;
};

TEST_P(GradeLevels, NewGymnasiumGetsOneGradeLevelPerCatalogueEntryOfItsForm)
{
    school(QStringLiteral("GY"));
    catalogue({{QStringLiteral("GY"), QStringLiteral("05"), QStringLiteral("Klasse 5")},
               {QStringLiteral("GY"), QStringLiteral("07"), QStringLiteral("Klasse 7")},
               {QStringLiteral("gy"), QStringLiteral("EF"), QStringLiteral("Einführungsphase")},
               {QStringLiteral("GY"), QStringLiteral("Q2"), QStringLiteral("Qualifikationsphase 2")},
               {QStringLiteral("GY"), QString(), QStringLiteral("ohne Schlüssel")},
               {QStringLiteral("G"), QStringLiteral("01"), QStringLiteral("Klasse 1")}});
    createGradeObject(sfGY);
    // The table is still empty, so this first load fills it from the catalogue. Of the six entries
    // four are taken: the form is compared without regard to case, which lets "gy" in, while the
    // entry without a key and the one for G are left out.
    ASSERT_TRUE(JahrgangObj->Lese_Sichtbare_Daten()) << JahrgangObj->LastMessage().toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select(QStringLiteral("select ASDJahrgang, InternKrz, SekStufe, ASDBezeichnung, "
                                     "IstChronologisch from EigeneSchule_Jahrgaenge order by ASDJahrgang"),
                      rs));
    QStringList got;
    for (const QVariantList &r : rs.rows)
        got << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                           r[4].toString()}
                   .join(QLatin1Char('|'));
    EXPECT_EQ(got, (QStringList{QStringLiteral("05|05|SI|Klasse 5|+"), QStringLiteral("07|07|SI|Klasse 7|+"),
                                QStringLiteral("EF|EF|SII-1|Einführungsphase|+"),
                                QStringLiteral("Q2|Q2|SII-3|Qualifikationsphase 2|+")}));
    // The pass through the shared catalogue must leave it on its first record again.
    EXPECT_EQ(rest::DM_REST->mtblASDZulJahrgaenge->recNo(), 1);
    EXPECT_EQ(JahrgangObj->EP_ID(), QString());
}

TEST_P(GradeLevels, CareerOrientationLevelsBySchoolForm)
{
    struct Case
    {
        const char *krz;
        TSchulForm sf;
        const char *jg;
        bool quote;
        const char *expected;
    };
    // The result does not start at the given level: it is the whole range for the school form,
    // provided the level lies in it. GE runs from 08 to Q2 and accepts q1 in lower case. R ends at
    // 10, so EF gives an empty text, as do the levels tried for BK and G.
    const Case cases[] = {{"GE", sfGE, "09", true, "'08','09','10','EF','Q1','Q2'"},
                          {"GE", sfGE, "q1", false, "08,09,10,EF,Q1,Q2"},
                          {"R", sfR, "10", false, "08,09,10"},
                          {"R", sfR, "EF", false, ""},
                          {"BK", sfBK, "10", true, ""},
                          {"G", sfG, "08", true, ""}};
    for (const Case &c : cases) {
        exec(QStringLiteral("delete from EigeneSchule"));
        // One level has to exist, because an empty table would be filled from the catalogue on
        // loading.
        exec(QStringLiteral(
            "insert into EigeneSchule_Jahrgaenge (ID, ASDJahrgang, InternKrz) values (1, '05', '5')"));
        school(QString::fromLatin1(c.krz));
        // A new object on the closed query picks up the school row just written instead of the
        // form from the previous case.
        delete EigeneSchuleObj;
        schoolQuery->close();
        EigeneSchuleObj = new TEigeneSchule(schoolQuery.get());
        createGradeObject(c.sf);
        ASSERT_TRUE(JahrgangObj->Lese_Sichtbare_Daten());
        EXPECT_EQ(JahrgangObj->GueltigeKAoAJahrgaenge(QString::fromLatin1(c.jg), c.quote),
                  QString::fromLatin1(c.expected))
            << c.krz << " " << c.jg;
        delete JahrgangObj;
        JahrgangObj = nullptr;
        exec(QStringLiteral("delete from EigeneSchule_Jahrgaenge"));
    }
}

TEST_P(GradeLevels, StageOfAGradeLevel)
{
    school(QStringLiteral("GE"));
    exec(QStringLiteral(
        "insert into EigeneSchule_Jahrgaenge (ID, ASDJahrgang, InternKrz, SekStufe, IstChronologisch, "
        "Sichtbar) values (1, 'Q2', 'Q2', 'sii-3a', '+', '+'), (2, '07', '7', 'SI', '+', '+'), "
        "(3, 'X1', 'X1', NULL, '-', '+'), (4, 'X2', 'X2', NULL, NULL, '+'), "
        "(5, 'EF', 'EF', 'SII-1', '+', '+')"));
    createGradeObject(sfGE);
    ASSERT_TRUE(JahrgangObj->Lese_Sichtbare_Daten());
    // The stored stage wins and is tidied: 'sii-3a' comes back as SII-3. Level 3 has no stage, so
    // the number decides: 7 leads to level 07 and its SI. The unknown ID 99 gives an empty text,
    // with no fallback to the number.
    EXPECT_EQ(SekStufeVonJahrgang(1, 13), QStringLiteral("SII-3"));
    EXPECT_EQ(SekStufeVonJahrgang(3, 7), QStringLiteral("SI"));
    EXPECT_EQ(SekStufeVonJahrgang(4, 5), QStringLiteral("SI")); // no level "05": "SI"
    EXPECT_EQ(SekStufeVonJahrgang(99, 5), QString());
    EXPECT_EQ(JahrgangObj->ASDJahrgangAusID(2), QStringLiteral("07"));
    EXPECT_EQ(JahrgangObj->EP_ID(), QString());
}

TEST_P(GradeLevels, BranchPostTakesTheCatalogueRowAndPadsTheSchoolForm)
{
    school(QStringLiteral("G"));
    db::MemTable *gl = rest::DM_REST->mtblASDSchulgl;
    // Loading no rows empties the catalogue but keeps its fields, which append needs.
    ASSERT_TRUE(gl->loadRows({}));
    ASSERT_TRUE(gl->append());
    gl->fieldByName(QStringLiteral("kuerzel"))->setValue(QStringLiteral("A01"));
    gl->fieldByName(QStringLiteral("text"))->setValue(QStringLiteral(" Grundschule "));
    gl->fieldByName(QStringLiteral("schulformen"))->setValue(QStringLiteral(",G,BK,"));
    gl->fieldByName(QStringLiteral("bkIndex"))->setValue(3);
    ASSERT_TRUE(gl->post()) << gl->lastError().toStdString();
    gl->first();

    SchulgliederungObj = new TSchulgliederung(branchQuery.get());
    SchulgliederungObj->Einrichten();
    ASSERT_TRUE(SchulgliederungObj->Lese_Alle_Daten());
    db::Query *q = SchulgliederungObj->Datenquelle();
    ASSERT_TRUE(q->append());
    // The test sets nothing but SGL. The three columns read below are filled on post from the
    // catalogue row and the school form.
    q->fieldByName(QStringLiteral("SGL"))->setValue(QStringLiteral("A01"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select(QStringLiteral("select SF_SGL, Schulform, BKIndex from EigeneSchule_Schulformen"), rs));
    ASSERT_EQ(rs.rows.size(), 1);
    // The one-letter form G is padded with a blank before A01.
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("G A01"));
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("Grundschule"));
    EXPECT_EQ(rs.rows[0][2].toInt(), 3);

    // The index is given when the form is in the row's list: BK is in ",G,BK,", GY is not. B07 has
    // no catalogue row and gives 0 too.
    EXPECT_EQ(BKIndexVonGliederung(QStringLiteral("A01"), QStringLiteral("BK")), 3);
    EXPECT_EQ(BKIndexVonGliederung(QStringLiteral("A01"), QStringLiteral("GY")), 0);
    EXPECT_EQ(BKIndexVonGliederung(QStringLiteral("B07"), QStringLiteral("BK")), 0);
    // A lookup may narrow the shared catalogue while it searches, but must not leave it filtered.
    EXPECT_FALSE(gl->isFiltered());
}

TEST_P(GradeLevels, NewLearningPlatformOffersTheConsentsOnce)
{
    school(QStringLiteral("GY"));
    QStringList asked;
    util::SetMessageDialogHandler([&asked](const QString &text, int, int, int) {
        asked << text;
        return util::mrYes;
    });
    QList<int> consents;
    SchoolHooks().lernplattformEinwilligungen = [&consents](int id, db::Connection *) { consents << id; };
    db::Query q(&conn());
    {
        TLernplattform platform(&q);
        platform.setTabellenname(QStringLiteral("Lernplattformen"));
        platform.SortierFelder() = QStringList{QStringLiteral("Bezeichnung;Bezeichnung")};
        ASSERT_TRUE(platform.Lese_Alle_Daten());
        ASSERT_TRUE(q.append());
        q.fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Lernraum"));
        ASSERT_TRUE(q.post()) << q.lastError().toStdString();
        const int id = q.fieldByName(QStringLiteral("ID"))->asInteger();
        // Changing an existing platform must not ask again, so the count of questions is still 1
        // after two posts.
        ASSERT_TRUE(q.edit());
        q.fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Lernraum 2"));
        ASSERT_TRUE(q.post());
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Wollen Sie nun die Zustimmung")));
        EXPECT_EQ(consents, QList<int>{id});
    }
    // Both callbacks refer to locals of this test and are stored outside it, so they are cleared
    // before the body ends.
    SchoolHooks().lernplattformEinwilligungen = {};
    util::SetMessageDialogHandler({});
}

// A deleted platform takes the students' and teachers' accounts on it and their access data along;
// those of the other platform stay. A refused delete of the row leaves the accounts as they were.
TEST_P(GradeLevels, DeletedLearningPlatformTakesItsAccountsAlong)
{
    for (const char *t :
         {"SchuelerLernplattform", "LehrerLernplattform", "CredentialsLernplattformen", "Lernplattformen"})
        exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    QStringList meldungen;
    util::SetMessageDialogHandler([&meldungen](const QString &text, int, int, int) {
        meldungen << text;
        return util::mrYes;
    });
    QList<int> plattformen;
    for (const char *name : {"Weg", "Bleibt"}) {
        const int p = insert(QStringLiteral("Lernplattformen"), {"Bezeichnung"}, {name});
        plattformen << p;
        // Two persons with a row in each of three tables make 6 rows per platform, the number
        // konten must find.
        for (int person : {1, 2}) {
            const int zugang =
                insert(QStringLiteral("CredentialsLernplattformen"), {"LernplattformID", "Benutzername"},
                       {p, QStringLiteral("%1%2").arg(QLatin1String(name)).arg(person)});
            insert(QStringLiteral("SchuelerLernplattform"), {"SchuelerID", "LernplattformID", "CredentialID"},
                   {person, p, zugang});
            insert(QStringLiteral("LehrerLernplattform"), {"LehrerID", "LernplattformID"}, {person, p});
        }
    }
    const auto konten = [&](int p) {
        int n = 0;
        for (const char *t : {"SchuelerLernplattform", "LehrerLernplattform", "CredentialsLernplattformen"})
            n += count(
                QStringLiteral("select count(*) from %1 where LernplattformID=?").arg(QLatin1String(t)), {p});
        return n;
    };
    db::Query q(&conn());
    TLernplattform platform(&q);
    platform.setTabellenname(QStringLiteral("Lernplattformen"));
    platform.SortierFelder() = QStringList{QStringLiteral("Bezeichnung;Bezeichnung")};
    // The refused pass comes first, because it has to leave platform and accounts in place for the
    // second pass to delete.
    for (const bool verweigert : {true, false}) {
        SCOPED_TRACE(verweigert ? "refused" : "deleted");
        if (verweigert)
            exec(isMariaDb()
                     ? QStringLiteral("create trigger plattform_sperre before delete on Lernplattformen for "
                                      "each row signal sqlstate '45000' set message_text='gesperrt'")
                     : QStringLiteral("create trigger plattform_sperre before delete on Lernplattformen "
                                      "begin select raise(abort, 'gesperrt'); end"));
        ASSERT_TRUE(platform.Lese_Alle_Daten());
        ASSERT_TRUE(q.locate(QStringLiteral("ID"), plattformen.first()));
        q.remove();
        // Lets work that was queued during the deletion run before anything is counted.
        QCoreApplication::processEvents();
        if (verweigert)
            exec(QStringLiteral("drop trigger plattform_sperre"));
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from Lernplattformen where ID=?"), {plattformen.first()}),
            verweigert ? 1 : 0);
        // All or nothing: when the trigger refuses the platform row, its accounts must all be
        // there, so 6; otherwise none may remain.
        EXPECT_EQ(konten(plattformen.first()), verweigert ? 6 : 0);
        EXPECT_EQ(konten(plattformen.last()), 6);
        // Neither outcome may leave a transaction open, or the next pass would start inside it.
        EXPECT_FALSE(conn().inTransaction());
    }
    util::SetMessageDialogHandler({});
}

INSTANTIATE_TEST_SUITE_P(Backends, GradeLevels,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
