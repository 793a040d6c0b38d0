/*
 * Checks group operations on master data: the migration flag derived from birth countries and
 * family language, the list of leavers, and the deletion of photos and primary school data. The
 * rule for the flag is tested as a plain function on a table of cases. The rest runs against both
 * databases, with the starting rows written by direct SQL and the results read back by queries.
 */
#include <gtest/gtest.h>

#include "groups/ops/stammdatenaktionen.h"
#include "groups/tests/gruppenfixschule.h"

namespace {

// One birth country that is neither empty nor 000 is enough, and so is a family language other
// than de. An empty language does not count as a foreign one: TR for the mother with de gives
// true, three times 000 with de gives false.
TEST(Migrationshintergrund, BirthCountriesAndFamilyLanguage)
{
    struct Fall
    {
        const char *s, *m, *v, *sprache;
        bool mh;
    };
    const Fall faelle[] = {{"", "", "", "de", false},          {"", "", "", "", false},
                           {"000", "000", "000", "de", false}, {"", "TR", "", "de", true},
                           {"", "", "", "tr", true},           {"PL", "", "", "", true}};
    for (const Fall &f : faelle)
        EXPECT_EQ(groups::Migrationshintergrund(QString::fromLatin1(f.s), QString::fromLatin1(f.m),
                                                QString::fromLatin1(f.v), QString::fromLatin1(f.sprache)),
                  f.mh)
            << f.m << f.sprache;
}

// Adds nothing to the base; it gives these tests a suite name of their own for the instantiation
// at the end.
class Stammdaten : public gruppenfix::GruppenSchule
{
};

TEST_P(Stammdaten, LeaversListOneRowPerLeavingAndOnlyWithLeavingDateAndSection)
{
    const int a = schueler(QStringLiteral("Anna"), QStringLiteral("10"));
    const int b = schueler(QStringLiteral("Bert"));                              // no leaving date
    const int c = fx->schueler(QStringLiteral("Carl"), sja.at(2), QString(), 0); // no section
    // Carl gets the same leaving data as Anna and lacks only the section, so his missing row can
    // be put down to that alone.
    sql(QStringLiteral(
            "update Schueler set Entlassdatum=?, Entlassart='A1', Entlassgrund='Umzug', Aufnahmedatum=? "
            "where ID in (?, ?)"),
        {QDate(2024, 7, 31), QDate(2018, 8, 1), a, c});
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set ASDSchulgliederung='***', OrgFormKrz='G' "
                       "where Schueler_ID=?"),
        {a});
    // Answers for GY together with A1 and for nothing else. A filled description in the row
    // therefore proves that the school form and the student's Entlassart were both handed over.
    const auto beschreibung = [](const QString &sf, const QString &k) {
        return sf == QLatin1String("GY") && k == QLatin1String("A1") ? QStringLiteral("Abgang nach Klasse 10")
                                                                     : QString();
    };
    // The second run has to find the row of the first one and add none.
    for (int lauf = 0; lauf < 2; ++lauf)
        groups::InABGangsListe(aufruf({a, b, c}), beschreibung);
    db::ResultSet rs;
    ASSERT_TRUE(con().select(
        QStringLiteral("select Schueler_ID, AbgangsBeschreibung, LSJahrgang, LSSGL, AbgangsSchulNr, "
                       "BemerkungIntern, FuerSIMExport, LSEntlassArt from SchuelerAbgaenge"),
        rs));
    ASSERT_EQ(rs.rows.size(), 1);
    const QVariantList &r = rs.rows.at(0);
    EXPECT_EQ(r.at(0).toInt(), a);
    EXPECT_EQ(r.at(1).toString(), QStringLiteral("Abgang nach Klasse 10"));
    EXPECT_EQ(r.at(2).toString(), QStringLiteral("10"));
    // School form and ASDSchulgliederung are joined without a separator: GY and *** give GY***.
    EXPECT_EQ(r.at(3).toString(), QStringLiteral("GY***"));
    EXPECT_EQ(r.at(4).toString(), QStringLiteral("123456"));
    EXPECT_EQ(r.at(5).toString(), QStringLiteral("Umzug"));
    EXPECT_EQ(r.at(6).toString() + r.at(7).toString(), QStringLiteral("+A1"));

    // another leaving date is another row
    sql(QStringLiteral("update Schueler set Entlassdatum=? where ID=?"), {QDate(2024, 8, 15), a});
    // The earlier row is kept and not moved to the new date, so the count goes from 1 to 2.
    groups::InABGangsListe(aufruf({a}), beschreibung);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerAbgaenge")), 2);
}

TEST_P(Stammdaten, PhotosPrimarySchoolDataAndMigrationOnlyForPermittedStudents)
{
    const int a = schueler(QStringLiteral("Anna"));
    const int b = schueler(QStringLiteral("Bert"));
    for (const int s : {a, b}) {
        sql(QStringLiteral("insert into SchuelerFotos (Schueler_ID, FotoBase64) values (?, 'x')"), {s});
        sql(QStringLiteral("insert into SchuelerGSDaten (Schueler_ID, GS_Klasse) values (?, '4a')"), {s});
        sql(QStringLiteral("update Schueler set FotoVorhanden='+', GeburtslandMutter='TR' where ID=?"), {s});
    }
    // Both students are in the group but only Anna is permitted, so each table must end with
    // Bert's row alone.
    const QList<qint64> nurA{a};
    groups::FotosLoeschen(aufruf({a, b}, nurA));
    groups::GrundschulDatenLoeschen(aufruf({a, b}, nurA));
    auto &ruf = aufruf({a, b}, nurA);
    groups::MigrationshintergrundSetzen(ruf);
    EXPECT_EQ(ruf.lauf.befunde().size(), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerFotos")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerGSDaten where Schueler_ID=?"), {b}), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerGSDaten")), 1);
    // The flag in Schueler has to follow the deleted photo row, or the student would still claim
    // to have a photo.
    EXPECT_EQ(wert(QStringLiteral("select FotoVorhanden from Schueler where ID=?"), {a}).toString(),
              QStringLiteral("-"));
    EXPECT_EQ(wert(QStringLiteral("select Migrationshintergrund from Schueler where ID=?"), {a}).toString(),
              QStringLiteral("+"));
    // Null and not a minus: Bert's row is not touched at all, although TR for his mother would
    // give a plus.
    EXPECT_TRUE(wert(QStringLiteral("select Migrationshintergrund from Schueler where ID=?"), {b}).isNull());
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, Stammdaten,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
