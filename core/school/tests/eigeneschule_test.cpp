/*
 * Exercises EigeneSchuleObj, which holds the school's own master data, against a database on both
 * backends: defaults for an absent row or empty columns, derived lists, adding a person to a
 * group, and moving from one term section to the next. The fixture builds the object on its own
 * query; a test then writes the school row where it needs one and hands the connection to
 * SJA_Verwalter where sections matter, before it asks for values. The objects are globals, so
 * tests that create further ones on a local query delete them and reset the pointer themselves.
 */
#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "schoolfixture.h"

namespace {

TEST(EigeneSchuleSF, AbbreviationGivesTheSchoolForm)
{
    struct Case
    {
        const char *krz;
        const char *nr;
        TSchulForm sf;
    };
    // In these cases the number decides just for V: 13 gives sfPS, 02 gives sfV. The lookup is
    // case-sensitive, so "gy" is as unknown as "XY", and both fall back to sfG like the empty
    // text.
    const Case cases[] = {{"G", "", sfG},   {"SG", "", sfGY}, {"V", "13", sfPS}, {"V", "02", sfV},
                          {"GY", "", sfGY}, {"BK", "", sfBK}, {"WB", "", sfWB},  {"PS", "", sfPS},
                          {"gy", "", sfG},  {"", "", sfG},    {"XY", "", sfG},   {"BA", "", sfBA}};
    for (const Case &c : cases)
        EXPECT_EQ(TEigeneSchule::SchulformAusKrz(QString::fromLatin1(c.krz), QString::fromLatin1(c.nr)), c.sf)
            << c.krz << " " << c.nr;
}

class OwnSchool : public SchoolDbTest
{
protected:
    void SetUp() override
    {
        SchoolDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        query = std::make_unique<db::Query>(&conn());
        EigeneSchuleObj = new TEigeneSchule(query.get());
    }
    void TearDown() override
    {
        // Handlers set by a test capture its local variables by reference and must not stay
        // installed once the body has ended.
        util::SetMessageDialogHandler({});
        SchoolDbTest::TearDown();
        // The query is released after the base tear-down, because EigeneSchuleObj was built on its
        // address.
        query.reset();
    }
    void school(const QString &krz, int sjaId, const QString &extraColumns = {},
                const QVariantList &extra = {})
    {
        QString cols =
            QStringLiteral("ID, SchulNr, SchulformKrz, SchulformNr, Ort, Schuljahresabschnitts_ID");
        QString marks = QStringLiteral("1, '187240', ?, '02', 'Kelvstadt', ?");
        // 0 stands for no current section and is stored as NULL.
        QVariantList values{krz, sjaId == 0 ? QVariant() : QVariant(sjaId)};
        if (!extraColumns.isEmpty()) {
            cols += QStringLiteral(", ") + extraColumns;
            // Each extra value adds one placeholder, so extra needs as many entries as
            // extraColumns has names. With two extras the list ends in ", ?, ?, ?" and the bound
            // order is krz, section, first extra, second extra.
            for (int i = 0; i < extra.size(); ++i)
                marks += QStringLiteral(", ?");
            values += extra;
        }
        exec(QStringLiteral("insert into EigeneSchule (%1) values (%2)").arg(cols, marks), values);
    }
    int sectionCount()
    {
        return conn().scalar(QStringLiteral("select count(*) from Schuljahresabschnitte")).toInt();
    }

    std::unique_ptr<db::Query> query;
};

TEST_P(OwnSchool, WithoutSchoolRowTheDefaultsHold)
{
    SJA_Verwalter->setConnection(&conn());
    EXPECT_EQ(EigeneSchuleObj->SchulNr(), QString());
    EXPECT_EQ(EigeneSchuleObj->AktAbschnittID(), 0);
    EXPECT_EQ(EigeneSchuleObj->AktSchuljahr(), 0);
    EXPECT_EQ(EigeneSchuleObj->AnzJGS_Jahr(), 1);
    EXPECT_EQ(EigeneSchuleObj->DauerUnterrichtseinheit(), 45);
    EXPECT_EQ(EigeneSchuleObj->BezAbschnitt2(), QStringLiteral("2"));
    EXPECT_EQ(EigeneSchuleObj->AbschnittBez(), QStringLiteral("HalbJahr"));
    EXPECT_EQ(EigeneSchuleObj->PrevAbschnittID(), 0);
    EXPECT_EQ(sectionCount(), 0);
}

TEST_P(OwnSchool, EmptyColumnsTakeTheirDefaultsAndSectionTextsFollowTheNames)
{
    const int sja = section(2023, 2);
    // Zeros and blanks count as not filled in: the two zeros become 1 and 45, and the three spaces
    // become "1".
    school(QStringLiteral("GY"), sja,
           QStringLiteral("AnzJGS_Jahr, DauerUnterrichtseinheit, BezAbschnitt1, BezAbschnitt2"),
           {0, 0, QStringLiteral("   "), QStringLiteral("Halbjahr 2")});
    SJA_Verwalter->setConnection(&conn());
    EXPECT_EQ(EigeneSchuleObj->AnzJGS_Jahr(), 1);
    EXPECT_EQ(EigeneSchuleObj->DauerUnterrichtseinheit(), 45);
    EXPECT_EQ(EigeneSchuleObj->BezAbschnitt1(), QStringLiteral("1"));
    EXPECT_EQ(EigeneSchuleObj->SchuljahrAbschnittText(sja), QStringLiteral("2023/24 Halbjahr 2"));
    // ID 0 means the current section. Below, section 3 has no name, which leaves the bare school
    // year, and section 1 shows the default name "1".
    EXPECT_EQ(EigeneSchuleObj->SchuljahrAbschnittText(0), QStringLiteral("2023/24 Halbjahr 2"));
    EXPECT_EQ(EigeneSchuleObj->SchuljahrAbschnittText(2023, 3), QStringLiteral("2023/24"));
    EXPECT_EQ(EigeneSchuleObj->SchuljahrAbschnittText(2023, 1), QStringLiteral("2023/24 1"));
    EXPECT_EQ(EigeneSchuleObj->AktSchuljahr(), 2023);
    EXPECT_EQ(EigeneSchuleObj->AktAbschnitt(), 2);
    EXPECT_EQ(EigeneSchuleObj->SF(), sfGY);
    EXPECT_TRUE(EigeneSchuleObj->Ist_A_Schule());
    EXPECT_TRUE(EigeneSchuleObj->IstHauptsitz());
    // The lesson length is read again on every ask.
    exec(QStringLiteral("update EigeneSchule set DauerUnterrichtseinheit=60"));
    EXPECT_EQ(EigeneSchuleObj->DauerUnterrichtseinheit(), 60);
}

TEST_P(OwnSchool, BranchListsAndPrefixes)
{
    school(QStringLiteral("GE"), 0);
    exec(QStringLiteral(
        "insert into EigeneSchule_Schulformen (ID, SGL) values (1, 'A01'), (2, 'A02'), (3, 'B10'), "
        "(4, '7'), (5, '***')"));
    db::Query sf(&conn());
    SchulgliederungObj = new TSchulgliederung(&sf);
    SchulgliederungObj->Einrichten();
    ASSERT_TRUE(SchulgliederungObj->Lese_Alle_Daten());
    EXPECT_EQ(SchulgliederungObj->Gliederungen(), QStringLiteral("'***','7','A01','A02','B10'"));
    // The leading letter of each branch is taken once, so A01 and A02 give one 'A'. The entries
    // without a leading letter, '7' and '***', give none.
    EXPECT_EQ(EigeneSchuleObj->SchulformPraeFixListe(), QStringLiteral("'A','B'"));
    EXPECT_EQ(EigeneSchuleObj->Schulformen(), QStringLiteral("'GE','7','A01','A02','B10'"));
    // Cached on the first read.
    EXPECT_EQ(EigeneSchuleObj->Schulgliederungen(), SchulgliederungObj->Gliederungen());
    // The object works on the local query sf, so it has to go before sf does. The reset pointer
    // keeps later code from using it.
    delete SchulgliederungObj;
    SchulgliederungObj = nullptr;
}

TEST_P(OwnSchool, CareerOrientationDependsOnOptionAndSchoolForm)
{
    school(QStringLiteral("BK"), 0);
    EXPECT_FALSE(EigeneSchuleObj->KAoAZeigen(QStringLiteral("10")));
    EigeneSchuleObj->Optionen.KAoAAnzeigen = true;
    EXPECT_TRUE(EigeneSchuleObj->KAoAZeigen(QStringLiteral("10")));
    // For BK the grade level plays no part once the option is on; even "xx" is accepted.
    EXPECT_TRUE(EigeneSchuleObj->KAoAZeigen(QStringLiteral("xx")));
    EXPECT_TRUE(EigeneSchuleObj->KAoAZeigen());
}

TEST_P(OwnSchool, PersonIsAddedWithBoundValuesAndNulls)
{
    school(QStringLiteral("GY"), 0);
    // The quote, semicolon and comment marks would break a statement put together as text, so the
    // name comes back unchanged only if it was bound.
    const QString name = QStringLiteral("O'Brien; drop table K_Lehrer --");
    ASSERT_TRUE(EigeneSchuleObj->ZuGruppeHinzu(5, 5, 3, 77, 0, QStringLiteral("S"), name,
                                               QStringLiteral("Jörg"), QStringLiteral("12345"),
                                               QStringLiteral("Kelvstadt"), QString(), QString(), QString(),
                                               QString(), QString(), QString(), QString(), QString()))
        << EigeneSchuleObj->MessageText().toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("select PersonName, PersonVorname, PersonTelefon, PersonNr from "
                                             "Personengruppen_Personen where ID=5"),
                              rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), name);
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("Jörg"));
    EXPECT_TRUE(rs.rows[0][2].isNull());
    EXPECT_TRUE(rs.rows[0][3].isNull());

    // Already in the group: the question decides.
    QStringList asked;
    util::SetMessageDialogHandler([&asked](const QString &text, int, int, int) {
        asked << text;
        return util::mrNo;
    });
    // The row ID differs, but group and person are the same as before, so the question is asked.
    // The answer mrNo makes the call return false and insert nothing.
    EXPECT_FALSE(EigeneSchuleObj->ZuGruppeHinzu(
        6, 6, 3, 77, 4, QStringLiteral("S"), name, QStringLiteral("Jörg"), QString(), QString(), QString(),
        QString(), QString(), QString(), QString(), QString(), QString(), QString()));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0],
              QStringLiteral("\"%1, Jörg\" existiert schon in der Gruppe, trotzdem übernehmen?").arg(name));
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from Personengruppen_Personen")).toInt(), 1);
}

TEST_P(OwnSchool, SectionChangeMovesTheSchoolOrReportsTheFailure)
{
    const int a = section(2024, 1);
    const int b = section(2024, 2);
    school(QStringLiteral("GY"), a);
    SJA_Verwalter->setConnection(&conn());
    ASSERT_TRUE(EigeneSchuleObj->AbschnittswechselAbschliessen())
        << EigeneSchuleObj->MessageText().toStdString();
    EXPECT_EQ(EigeneSchuleObj->AktAbschnittID(), b);

    // The trigger refuses each update of the school row, so the second change fails while saving.
    // Both the object and the table must then still hold b.
    const bool trigger =
        isMariaDb() ? conn().execute(QStringLiteral(
                          "create trigger es_sperre before update on EigeneSchule for each row "
                          "signal sqlstate '45000' set message_text = 'gesperrt'"))
                    : conn().execute(QStringLiteral("create trigger es_sperre before update on EigeneSchule "
                                                    "begin select raise(abort, 'gesperrt'); end"));
    if (!trigger)
        GTEST_SKIP() << "no trigger on this server: " << conn().lastErrorText().toStdString();
    EXPECT_FALSE(EigeneSchuleObj->AbschnittswechselAbschliessen());
    EXPECT_TRUE(EigeneSchuleObj->MessageText().contains(QStringLiteral("gesperrt")));
    EXPECT_EQ(EigeneSchuleObj->AktAbschnittID(), b);
    EXPECT_EQ(conn().scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt(), b);
}

TEST_P(OwnSchool, MissingCurrentSectionCreatesNothing)
{
    const int a = section(2024, 1);
    // No section has this ID. Neighbour lookups start from the current section, so they return 0
    // and create nothing, and the failed change leaves the stored ID as it was.
    school(QStringLiteral("GY"), a + 50);
    SJA_Verwalter->setConnection(&conn());
    EXPECT_EQ(EigeneSchuleObj->AktSchuljahr(), 0);
    EXPECT_EQ(EigeneSchuleObj->PrevAbschnittID(), 0);
    EXPECT_EQ(EigeneSchuleObj->NextAbschnittID(), 0);
    EXPECT_EQ(EigeneSchuleObj->NextNextAbschnittID(), 0);
    EXPECT_FALSE(EigeneSchuleObj->AbschnittswechselAbschliessen());
    EXPECT_FALSE(EigeneSchuleObj->MessageText().isEmpty());
    EXPECT_EQ(sectionCount(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt(),
              a + 50);
}

TEST_P(OwnSchool, NextNextCreatesTwoWhileTheShowingLookupCreatesNone)
{
    const int a = section(2024, 1);
    school(QStringLiteral("GY"), a);
    SJA_Verwalter->setConnection(&conn());
    // NextAbschnittIDOhneAnlegen returns 0 for a section that is not there, whereas
    // NextNextAbschnittID inserts what it needs: from 2024/1 it adds 2024/2 and 2025/1. The key
    // 20251 is year 2025 times 10 plus section 1, and the count rises from 1 to 3.
    EXPECT_EQ(EigeneSchuleObj->NextAbschnittIDOhneAnlegen(), 0);
    EXPECT_EQ(sectionCount(), 1);
    const int nn = EigeneSchuleObj->NextNextAbschnittID();
    EXPECT_EQ(SJA_Verwalter->J10A_AusSJA_ID(nn), 20251);
    EXPECT_EQ(sectionCount(), 3);
}

TEST_P(OwnSchool, StagesFollowTheGradeLevels)
{
    school(QStringLiteral("GY"), 0);
    exec(QStringLiteral(
        "insert into EigeneSchule_Jahrgaenge (ID, ASDJahrgang, InternKrz, SekStufe, Sichtbar) values "
        "(1, '05', '05', 'SI', '+'), (2, '10', '10', 'SI', '+'), (3, 'EF', 'EF', 'SII-1', '+')"));
    db::Query jg(&conn());
    JahrgangObj = new TJahrgang(&jg);
    JahrgangObj->Einrichten(sfGY, 1);
    ASSERT_TRUE(JahrgangObj->Lese_Sichtbare_Daten());
    // The stages are worked out from the loaded JahrgangObj, so it must be read first. Rows 05 and
    // 10 carry SI, EF carries SII-1, and no row is primary.
    EigeneSchuleObj->SekStufenAktualisieren();
    EXPECT_FALSE(EigeneSchuleObj->HatPr());
    EXPECT_TRUE(EigeneSchuleObj->HatSI());
    EXPECT_TRUE(EigeneSchuleObj->HatSII());
    EXPECT_TRUE(EigeneSchuleObj->Hat10());
    EXPECT_TRUE(EigeneSchuleObj->HatAbitur()); // by school form
    delete JahrgangObj;
    JahrgangObj = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Backends, OwnSchool,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
