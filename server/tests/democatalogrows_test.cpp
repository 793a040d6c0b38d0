// The catalogue rows of the demo school that the catalogue editors and pick lists are tried on,
// per school form.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;
using demo::SchoolForm;

namespace {

int catalogRowCount(db::Connection &c, const char *sql)
{
    const QVariant v = c.scalar(QString::fromUtf8(sql));
    EXPECT_TRUE(v.isValid()) << sql << ": " << c.lastErrorText().toStdString();
    return v.toInt();
}

struct CatalogRowCase
{
    SchoolForm form;
    const char *name;
    bool kindergartens; // primary school only
    bool vocational;    // certificates and subject settings per branch: vocational college only
};

class DemoCatalogRows : public ::testing::TestWithParam<CatalogRowCase>
{
};

TEST_P(DemoCatalogRows, CataloguesOfTheSchoolFormAreFilled)
{
    const CatalogRowCase &k = GetParam();
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    DemoOptions o;
    o.students = 150;
    o.seed = 11;
    o.schoolYear = 2025;
    o.section = 1;
    o.schoolForm = k.form;
    QList<DemoAccount> accounts = demoAccounts();
    for (DemoAccount &a : accounts)
        a.password = a.login + QStringLiteral("-Test");
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("demo.sqlite"), &error)) << error.toStdString();
    ASSERT_TRUE(writeDemoSchool(c, o, accounts, &error)) << error.toStdString();

    // Religions carry the statistics keys of the server catalogue.
    EXPECT_EQ(catalogRowCount(c, "SELECT COUNT(*) FROM K_Religion WHERE StatistikKrz IS NULL"), 0);
    EXPECT_EQ(catalogRowCount(c, "SELECT COUNT(*) FROM K_Religion WHERE StatistikKrz = 'AL'"), 1);
    EXPECT_EQ(catalogRowCount(c,
                              "SELECT COUNT(*) FROM K_Foerderschwerpunkt WHERE StatistikKrz IN ('LE', 'ES', "
                              "'SQ', 'GG', 'KM', 'HK', 'SE', 'KR')"),
              8);
    // Schools outside the state: number 200000 plus the key; those of the state stay below.
    EXPECT_GT(catalogRowCount(c, "SELECT COUNT(*) FROM K_Schule WHERE SchulNr >= '200000'"), 3);
    EXPECT_EQ(catalogRowCount(c, "SELECT COUNT(*) FROM K_Schule WHERE SchulNr >= '200000' AND "
                                 "CAST(SchulNr AS INTEGER) <> ID + 200000"),
              0);
    EXPECT_GT(catalogRowCount(c, "SELECT COUNT(*) FROM K_Schule WHERE SchulNr < '200000'"), 0);
    // A school of the state shows its own number (the catalogue editor's first column).
    EXPECT_EQ(catalogRowCount(c, "SELECT COUNT(*) FROM K_Schule WHERE SchulNr < '200000' AND "
                                 "(SchulNr_SIM IS NULL OR SchulNr_SIM <> SchulNr)"),
              0);
    // Departments of the current term hold every class of that term once.
    EXPECT_GT(catalogRowCount(c, "SELECT COUNT(*) FROM EigeneSchule_Abteilungen A JOIN EigeneSchule E ON "
                                 "A.Schuljahresabschnitts_ID = E.Schuljahresabschnitts_ID"),
              1);
    EXPECT_EQ(
        catalogRowCount(c, "SELECT COUNT(*) FROM Klassen K JOIN EigeneSchule E ON K.Schuljahresabschnitts_ID "
                           "= E.Schuljahresabschnitts_ID"),
        catalogRowCount(c, "SELECT COUNT(*) FROM EigeneSchule_Abt_Kl"));
    // Timetables with subjects, tick-box phrases with the general ones, stops.
    EXPECT_GT(catalogRowCount(c, "SELECT COUNT(*) FROM Stundentafel"), 1);
    EXPECT_EQ(catalogRowCount(c, "SELECT COUNT(*) FROM Stundentafel T WHERE NOT EXISTS (SELECT 1 FROM "
                                 "Stundentafel_Faecher F WHERE F.Stundentafel_ID = T.ID)"),
              0);
    EXPECT_GT(catalogRowCount(c, "SELECT COUNT(*) FROM K_Ankreuzfloskeln WHERE Fach_ID IS NOT NULL"), 0);
    EXPECT_GT(
        catalogRowCount(c, "SELECT COUNT(*) FROM K_Ankreuzfloskeln WHERE Fach_ID IS NULL AND istASV = 1"), 0);
    EXPECT_GE(catalogRowCount(c, "SELECT COUNT(*) FROM K_Haltestelle"), 8);

    EXPECT_EQ(catalogRowCount(c, "SELECT COUNT(*) FROM K_Kindergarten") > 0, k.kindergartens) << k.name;
    EXPECT_GT(catalogRowCount(c, "SELECT COUNT(*) FROM K_EinschulungsArt"), 0);
    EXPECT_EQ(catalogRowCount(c, "SELECT COUNT(*) FROM K_Zertifikate") > 0, k.vocational) << k.name;
    EXPECT_EQ(catalogRowCount(c, "SELECT COUNT(*) FROM Fach_Gliederungen WHERE Fachklasse_ID = 0") > 0,
              k.vocational)
        << k.name;
    if (k.vocational) {
        EXPECT_GT(catalogRowCount(c, "SELECT COUNT(*) FROM EigeneSchule_Fachklassen"), 0);
        EXPECT_GT(catalogRowCount(
                      c, "SELECT COUNT(*) FROM Fach_Gliederungen WHERE Fachklasse_ID > 0 AND Lernfelder "
                         "IS NOT NULL"),
                  0);
        // Learning fields belong to the vocational area: no class carries the general subjects.
        EXPECT_EQ(catalogRowCount(c, "SELECT COUNT(*) FROM Fach_Gliederungen G JOIN EigeneSchule_Faecher F ON "
                                     "F.ID = G.Fach_ID WHERE G.Fachklasse_ID > 0 AND F.FachKrz IN ('D', 'E', "
                                     "'PK', 'RE', 'RK', 'SP', 'PO', 'GG')"),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Schulformen, DemoCatalogRows,
                         ::testing::Values(CatalogRowCase{SchoolForm::G, "G", true, false},
                                           CatalogRowCase{SchoolForm::GY, "GY", false, false},
                                           CatalogRowCase{SchoolForm::BK, "BK", false, true}),
                         [](const ::testing::TestParamInfo<CatalogRowCase> &i) {
                             return std::string(i.param.name);
                         });

} // namespace
