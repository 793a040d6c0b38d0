// The demo school's teacher rows on both database kinds and every school form: side rows that
// add up to the term rows' sums, functions, qualifications, consents, readable photos, shared
// courses, extra teachers and grade-module passwords.

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "server/demo/lehrerdemo.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

using ovrak::demo::SchoolForm;

// Each parameter is a pair of database kind and school form. SetUp builds a complete demo school
// for that pair, and the test body then only reads from it.
class LehrerDemoTest : public testing::TestWithParam<std::tuple<dbtest::Backend, SchoolForm>>
{
protected:
    void SetUp() override
    {
        QString error;
        if (std::get<0>(GetParam()) == dbtest::Backend::MariaDB) {
            m_maria = std::make_unique<test::MariaDbTestSchema>();
            // A skip or a failed assertion here ends SetUp and the test body does not run, but
            // googletest still calls TearDown. Its close() can therefore meet a connection that
            // was never opened.
            if (!m_maria->available())
                GTEST_SKIP() << "MariaDB test server not configured";
            ASSERT_TRUE(m_maria->createSchool(c)) << m_maria->error().toStdString();
        } else {
            ASSERT_TRUE(m_dir.isValid());
            ASSERT_TRUE(test::createSqliteSchool(c, m_dir.filePath("demo.sqlite"), &error))
                << error.toStdString();
        }
        // The counts expected in TeacherRows belong to these options. After a change of student
        // number, year or section the fixed numbers there (4 photos, 3 initial passwords) have to
        // be checked again.
        ovrak::DemoOptions o;
        o.students = 80;
        o.schoolYear = 2025;
        o.section = 1;
        o.schoolForm = std::get<1>(GetParam());
        QList<ovrak::DemoAccount> accounts = ::test::demoAccounts();
        for (auto &a : accounts)
            a.password = "demo";
        ASSERT_TRUE(::test::writeDemoSchool(c, o, accounts, &error)) << error.toStdString();
    }
    void TearDown() override { c.close(); }
    // QVariant::toInt() turns a null or non-numeric value into 0, so a query without a usable
    // value reads as a count of 0.
    int zahl(const QString &sql, const QVariantList &params = {}) { return c.scalar(sql, params).toInt(); }

    // Members are destroyed in reverse order: first the connection, then the MariaDB schema, then
    // the directory with the SQLite file. Keep the connection last, so that it is gone before the
    // storage it uses.
    QTemporaryDir m_dir;
    std::unique_ptr<test::MariaDbTestSchema> m_maria;
    db::Connection c;
};

TEST_P(LehrerDemoTest, TeacherRows)
{
    const int term = zahl("select Schuljahresabschnitts_ID from EigeneSchule");
    // teaching staff; office, caretaker and external staff have no teaching posts
    const int lehrer =
        zahl("select count(*) from K_Lehrer where coalesce(PersonTyp, 'LEHRKRAFT')='LEHRKRAFT'");
    // Fatal, because later counts are compared with this number. With 0 teachers the checks on
    // LehrerLehramt and LehrerDatenschutz would also hold for empty tables.
    ASSERT_GT(lehrer, 4);

    // The side rows add up to the sums of their term rows.
    struct Summe
    {
        // Table and column names cannot be bound as SQL parameters, so these literals are put into
        // the statement text with arg().
        const char *tabelle, *spalte;
    };
    for (const Summe s :
         {Summe{"LehrerEntlastung", "EntlastungStd"}, Summe{"LehrerMehrleistung", "MehrleistungStd"},
          Summe{"LehrerAnrechnung", "AnrechnungStd"}}) {
        SCOPED_TRACE(s.tabelle);
        // Without rows in the side table the comparison below would also hold for sums that are
        // all null or 0, and would prove nothing.
        EXPECT_GT(zahl(QStringLiteral("select count(*) from %1").arg(QLatin1String(s.tabelle))), 0);
        // %1 is the side table, and %2 is the column that has the same name in both tables. The
        // query counts the term rows, of all terms, whose stored sum differs from their side rows:
        // 3 against rows of 1 and 2 is fine, and so is null against no rows. The tolerance of
        // 0.001 absorbs floating-point rounding.
        EXPECT_EQ(zahl(QStringLiteral(
                           "select count(*) from LehrerAbschnittsdaten A where abs(coalesce(A.%2, 0) - "
                           "(select coalesce(sum(X.%2), 0) from %1 X where X.Abschnitt_ID=A.ID)) > 0.001")
                           .arg(QLatin1String(s.tabelle), QLatin1String(s.spalte))),
                  0);
    }
    // Remaining hours: required minus teaching plus extra minus reductions and credits.
    EXPECT_EQ(
        zahl("select count(*) from LehrerAbschnittsdaten where abs(coalesce(RestStd, 0) - (PflichtstdSoll - "
             "UnterrichtsStd + coalesce(MehrleistungStd, 0) - coalesce(EntlastungStd, 0) - "
             "coalesce(AnrechnungStd, 0))) > 0.001"),
        0);

    EXPECT_GT(zahl("select count(*) from K_Schulfunktionen"), 0);
    // The functions hang on the term row and not on the teacher, so the current term is reached
    // through the join.
    EXPECT_GT(
        zahl("select count(*) from LehrerFunktionen F, LehrerAbschnittsdaten A where A.ID=F.Abschnitt_ID and "
             "A.Schuljahresabschnitts_ID=?",
             {term}),
        0);
    EXPECT_EQ(zahl("select count(*) from LehrerLehramt"), lehrer);
    EXPECT_GT(zahl("select count(*) from LehrerLehramtLehrbef"), 0);
    EXPECT_GT(zahl("select count(*) from LehrerLehramtFachr"), 0);

    EXPECT_EQ(zahl("select count(*) from K_Datenschutz where Schluessel='Foto'"), 1);
    EXPECT_GT(zahl("select count(*) from K_Datenschutz where PersonArt='L'"), 0);
    EXPECT_GT(zahl("select count(*) from SchuelerDatenschutz where Status='+'"), 0);
    // One row per teacher and consent kind: 10 teachers and 2 kinds would need 20 rows. The check
    // above that kinds for 'L' exist keeps this product from being 0.
    EXPECT_EQ(zahl("select count(*) from LehrerDatenschutz"),
              lehrer * zahl("select count(*) from K_Datenschutz where PersonArt='L'"));

    db::ResultSet fotos;
    ASSERT_TRUE(c.select("select Lehrer_ID, FotoBase64 from LehrerFotos", fotos));
    EXPECT_EQ(fotos.rows.size(), 4);
    for (const QVariantList &f : std::as_const(fotos.rows)) {
        QImage bild;
        // Base64 is plain ASCII, so toLatin1() loses nothing. If the data cannot be decoded, the
        // image stays null and the size check below fails as well.
        EXPECT_TRUE(bild.loadFromData(QByteArray::fromBase64(f[1].toString().toLatin1()), "JPG"))
            << f[0].toInt();
        EXPECT_EQ(bild.size(), QSize(48, 64));
    }

    // Whether the current term has courses with a leader depends on the school form, so shared
    // courses are demanded only where such a course exists.
    if (zahl("select count(*) from Kurse where Schuljahresabschnitts_ID=? and Lehrer_ID is not null",
             {term}) > 0) {
        EXPECT_GT(zahl("select count(*) from KursLehrer"), 0);
        // The leader does not share his own course.
        EXPECT_EQ(zahl("select count(*) from KursLehrer KL, Kurse K where K.ID=KL.Kurs_ID and "
                       "K.Lehrer_ID=KL.Lehrer_ID"),
                  0);
    }
    EXPECT_EQ(c.scalar("select TeamTeaching from EigeneSchule").toString(), QStringLiteral("+"));
    // Extra teachers join class teaching (the evening school teaches in courses only).
    if (zahl("select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A where "
             "A.ID=L.Abschnitt_ID "
             "and A.Schuljahresabschnitts_ID=? and L.Kurs_ID is null and L.Fachlehrer_ID is not null",
             {term}) > 0) {
        EXPECT_GT(zahl("select count(*) from SchuelerLeistungsdaten where Zusatzkraft_ID is not null and "
                       "WochenstdZusatzkraft > 0"),
                  0);
    }
    // If either column is null the comparison is not true, so rows without an extra teacher are
    // not counted here.
    EXPECT_EQ(zahl("select count(*) from SchuelerLeistungsdaten where Zusatzkraft_ID=Fachlehrer_ID"), 0);
    EXPECT_EQ(zahl("select count(*) from LehrerNotenmodulCredentials where Initialkennwort is not null"), 3);
}

std::string name(const testing::TestParamInfo<std::tuple<dbtest::Backend, SchoolForm>> &info)
{
    // backendName() takes googletest's parameter info for a backend alone, so one is built from
    // the first half of the pair with the same index. The school form is appended, which keeps the
    // names of the six SQLite runs distinct.
    return dbtest::backendName(testing::TestParamInfo<dbtest::Backend>(std::get<0>(info.param), info.index)) +
           ovrak::demo::schoolFormName(std::get<1>(info.param)).toStdString();
}

// SQLite runs through six school forms, MariaDB through GY only. A new form needs its own pair
// here, or it is not tested.
INSTANTIATE_TEST_SUITE_P(Forms, LehrerDemoTest,
                         testing::Values(std::make_tuple(dbtest::Backend::SQLite, SchoolForm::G),
                                         std::make_tuple(dbtest::Backend::SQLite, SchoolForm::R),
                                         std::make_tuple(dbtest::Backend::SQLite, SchoolForm::GE),
                                         std::make_tuple(dbtest::Backend::SQLite, SchoolForm::GY),
                                         std::make_tuple(dbtest::Backend::SQLite, SchoolForm::BK),
                                         std::make_tuple(dbtest::Backend::SQLite, SchoolForm::WB),
                                         std::make_tuple(dbtest::Backend::MariaDB, SchoolForm::GY)),
                         name);

} // namespace
