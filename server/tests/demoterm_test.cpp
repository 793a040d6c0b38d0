// The demo school as the start of a term change: in the second half-year the current sections
// carry promotion marks and the next school year's first term waits with the classes; in the
// first half-year nothing is decided yet.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;
using demo::SchoolForm;

namespace {

// Writes a demo school for a given form and half-year and checks how its students and classes are
// prepared for the next term. Each test owns one TermDemo, must call write successfully first, and
// then reads the result through n for single numbers or marks for the distribution of promotion
// marks. Queries about the current term compare with kCurrent, which looks the term up in
// EigeneSchule.
struct TermDemo
{
    // Must stay above the connection: members are destroyed in reverse order, so the connection
    // goes before the directory that holds its file.
    QTemporaryDir dir;
    db::Connection c;

    // Returns false at the first step that fails; the schema and data steps receive the caller's
    // error pointer. halfYear is 1 or 2 and becomes the current term of school year 2025.
    bool write(SchoolForm form, int halfYear, QString *error)
    {
        DemoOptions o;
        o.students = 400; // two classes per level at the Gymnasium
        o.seed = 11;
        o.schoolYear = 2025;
        o.section = halfYear;
        o.schoolForm = form;
        QList<DemoAccount> accounts = demoAccounts();
        for (DemoAccount &a : accounts)
            a.password = a.login + QStringLiteral("-Test");
        return test::createSqlite(c, dir.filePath(QStringLiteral("demo.sqlite"))) &&
               SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, error) &&
               writeDemoSchool(c, o, accounts, error);
    }
    // Expects a query that yields one number. It takes a QString so that callers can append
    // kCurrent to the text.
    int n(const QString &sql) { return c.scalar(sql).toInt(); }
    // Current sections (main rows) by mark; "" for none.
    QMap<QString, int> marks()
    {
        db::ResultSet rs;
        // WechselNr = 0 leaves out the extra rows of class changes. coalesce puts NULL and the
        // empty text under one key, and grouping by the same expression makes each key appear
        // once, so the inserts below never overwrite a count.
        EXPECT_TRUE(c.select(QStringLiteral("select coalesce(A.VersetzungKrz, ''), count(*) from "
                                            "SchuelerLernabschnittsdaten A join EigeneSchule E on "
                                            "E.Schuljahresabschnitts_ID = A.Schuljahresabschnitts_ID where "
                                            "A.WechselNr = 0 group by coalesce(A.VersetzungKrz, '')"),
                             rs));
        QMap<QString, int> out;
        for (const QVariantList &row : rs.rows)
            out.insert(row.at(0).toString(), row.at(1).toInt());
        return out;
    }
};

// A subquery in parentheses rather than an id, so it can follow an equals sign and is evaluated in
// the database of the test that uses it.
const QString kCurrent = QStringLiteral("(select Schuljahresabschnitts_ID from EigeneSchule)");

// Covers the marks first, then the next term, then the follow-up classes. Year and term are
// compared as one number, Jahr * 10 + Abschnitt: the first term of 2026 is 2026 * 10 + 1 = 20261.
TEST(DemoTermChange, SecondHalfYearOfTheGymnasiumIsReadyForTheYearChange)
{
    TermDemo d;
    QString error;
    ASSERT_TRUE(d.write(SchoolForm::GY, 2, &error)) << error.toStdString();
    // QMap::value gives 0 for a mark that does not occur, so a missing mark fails its check below
    // like any other wrong count.
    const QMap<QString, int> marks = d.marks();
    EXPECT_GT(marks.value("V"), 100);
    EXPECT_GT(marks.value("N"), 0);
    EXPECT_GT(marks.value("NP"), 0);
    EXPECT_GT(marks.value("VP"), 0);
    EXPECT_EQ(marks.value(""), 1); // the student abroad
    // Every Q2 student leaves, nobody else does.
    EXPECT_EQ(marks.value("A"),
              d.n("select count(*) from SchuelerLernabschnittsdaten A join EigeneSchule_Jahrgaenge "
                  "J on J.ID = A.Jahrgang_ID where J.ASDJahrgang = 'Q2' and "
                  "A.Schuljahresabschnitts_ID = " +
                  kCurrent));
    // No one in a level whose SekStufe starts with SII carries a repeater's mark.
    EXPECT_EQ(
        d.n("select count(*) from SchuelerLernabschnittsdaten A join EigeneSchule_Jahrgaenge J on J.ID = "
            "A.Jahrgang_ID where J.SekStufe like 'SII%' and A.VersetzungKrz in ('N', 'NP') and "
            "A.Schuljahresabschnitts_ID = " +
            kCurrent),
        0);

    // The next term follows the current one and holds its classes.
    EXPECT_EQ(
        d.n("select N.Jahr * 10 + N.Abschnitt from Schuljahresabschnitte N join Schuljahresabschnitte C on "
            "C.FolgeAbschnitt_ID = N.ID and N.VorigerAbschnitt_ID = C.ID where C.ID = " +
            kCurrent),
        20261);
    // Exactly one term has no successor, so the chain of terms has a single end.
    EXPECT_EQ(d.n("select count(*) from Schuljahresabschnitte where FolgeAbschnitt_ID is null"), 1);
    EXPECT_EQ(d.n("select count(*) from Klassen K join Schuljahresabschnitte N on N.ID = "
                  "K.Schuljahresabschnitts_ID "
                  "where N.Jahr = 2026"),
              d.n("select count(*) from Klassen where Schuljahresabschnitts_ID = " + kCurrent));
    // The new term has classes but no student sections yet.
    EXPECT_EQ(d.n("select count(*) from SchuelerLernabschnittsdaten A join Schuljahresabschnitte N on N.ID = "
                  "A.Schuljahresabschnitts_ID where N.Jahr = 2026"),
              0);
    // A few promoted students go into a parallel class of the next term: not the one their class names.
    const int withFk =
        d.n("select count(*) from SchuelerLernabschnittsdaten A join Klassen F on F.ID = "
            "A.Folgeklasse_ID join Klassen K on K.ID = A.Klassen_ID join Schuljahresabschnitte N on "
            "N.ID = F.Schuljahresabschnitts_ID where N.Jahr = 2026 and A.VersetzungKrz = 'V' and "
            "F.Klasse = A.Folgeklasse and F.Klasse <> K.FKlasse");
    EXPECT_GT(withFk, 0);
    // Without the conditions above the count must stay the same, so no other section in any term
    // has Folgeklasse_ID set.
    EXPECT_EQ(d.n("select count(*) from SchuelerLernabschnittsdaten where Folgeklasse_ID is not null"),
              withFk);
    // Repeaters stay in their class; leavers have no follow-up class.
    EXPECT_EQ(
        d.n("select count(*) from SchuelerLernabschnittsdaten A where A.VersetzungKrz in ('N', 'NP') and "
            "A.Folgeklasse <> A.Klasse and A.Schuljahresabschnitts_ID = " +
            kCurrent),
        0);
    EXPECT_EQ(d.n("select count(*) from SchuelerLernabschnittsdaten A where A.VersetzungKrz = 'A' and "
                  "A.Folgeklasse is not null"),
              0);
}

// Counterpart to the year change: with the first half-year current, the successor is term 2 of the
// same school year, 2025 * 10 + 2 = 20252.
TEST(DemoTermChange, FirstHalfYearDecidesNothingAndAddsNoTerm)
{
    TermDemo d;
    QString error;
    ASSERT_TRUE(d.write(SchoolForm::GY, 1, &error)) << error.toStdString();
    const QMap<QString, int> marks = d.marks();
    // One key in total and more than 150 rows under the empty key together mean that no main row
    // of the current term has a mark.
    EXPECT_EQ(marks.size(), 1);
    EXPECT_GT(marks.value(""), 150);
    // The second half-year exists, without classes.
    EXPECT_EQ(
        d.n("select N.Jahr * 10 + N.Abschnitt from Schuljahresabschnitte N join Schuljahresabschnitte C on "
            "C.FolgeAbschnitt_ID = N.ID where C.ID = " +
            kCurrent),
        20252);
    EXPECT_EQ(d.n("select count(*) from Klassen K join Schuljahresabschnitte N on N.ID = "
                  "K.Schuljahresabschnitts_ID "
                  "where N.Jahr = 2025 and N.Abschnitt = 2"),
              0);
    // Not limited to the current term: the id must be unset in every section.
    EXPECT_EQ(d.n("select count(*) from SchuelerLernabschnittsdaten where Folgeklasse_ID is not null"), 0);
}

TEST(DemoTermChange, PrimarySchoolKeepsSomeInTheEntryPhase)
{
    TermDemo d;
    QString error;
    ASSERT_TRUE(d.write(SchoolForm::G, 2, &error)) << error.toStdString();
    // "BE" only at E2 (the third entry year follows), "A" only at 04.
    EXPECT_GT(
        d.n("select count(*) from SchuelerLernabschnittsdaten A join EigeneSchule_Jahrgaenge J on J.ID = "
            "A.Jahrgang_ID where A.VersetzungKrz = 'BE' and J.ASDJahrgang = 'E2' and "
            "A.Schuljahresabschnitts_ID = " +
            kCurrent),
        0);
    // Comparing two conditions with <> counts rows where just one of them holds. An E2 student
    // marked 'BE' with a follow-up class E3 gives 1 <> 1 and is not counted; the same student
    // marked 'V' gives 0 <> 1 and is. Rows without a mark compare as NULL and drop out.
    EXPECT_EQ(
        d.n("select count(*) from SchuelerLernabschnittsdaten A join EigeneSchule_Jahrgaenge J on J.ID = "
            "A.Jahrgang_ID where ((A.VersetzungKrz = 'BE') <> (J.ASDJahrgang = 'E2' and A.Folgeklasse like "
            "'E3%')) and A.Schuljahresabschnitts_ID = " +
            kCurrent),
        0);
    // Works both ways: a marked student outside level 04 must not have 'A', and a marked student
    // in 04 must have it.
    EXPECT_EQ(
        d.n("select count(*) from SchuelerLernabschnittsdaten A join EigeneSchule_Jahrgaenge J on J.ID = "
            "A.Jahrgang_ID where (A.VersetzungKrz = 'A') <> (J.ASDJahrgang = '04') and "
            "A.VersetzungKrz is not null and A.Schuljahresabschnitts_ID = " +
            kCurrent),
        0);
    // Classes name their follow-up class: E1 -> E2 -> 03 -> 04.
    EXPECT_GT(d.n("select count(*) from Klassen where FKlasse like 'E2%' and Klasse like 'E1%'"), 0);
    // Class names of these levels start with the bare digit, unlike the level key '04' used above.
    EXPECT_GT(d.n("select count(*) from Klassen where FKlasse like '4%' and Klasse like '3%'"), 0);
}

TEST(DemoTermChange, VocationalCollegeLeaversAreTheFinalYears)
{
    TermDemo d;
    QString error;
    ASSERT_TRUE(d.write(SchoolForm::BK, 2, &error)) << error.toStdString();
    // The final years have one term left and carry the trade class of their track where it has one.
    EXPECT_EQ(d.n("select count(*) from EigeneSchule_Jahrgaenge where Folgejahrgang_ID is null and "
                  "Restabschnitte <> 1"),
              0);
    // A school year has two terms. With one term left in a final year, a level that is followed by
    // another has at least 1 + 2 = 3.
    EXPECT_EQ(d.n("select count(*) from EigeneSchule_Jahrgaenge where Folgejahrgang_ID is not null and "
                  "Restabschnitte < 3"),
              0);
    EXPECT_GT(d.n("select count(*) from Klassen where Fachklasse_ID is not null"), 0);
    // Ties the mark to the remaining terms instead of a level name: among marked main rows, 'A'
    // and Restabschnitte = 1 must occur together.
    EXPECT_EQ(
        d.n("select count(*) from SchuelerLernabschnittsdaten A join EigeneSchule_Jahrgaenge J on J.ID = "
            "A.Jahrgang_ID where (A.VersetzungKrz = 'A') <> (J.Restabschnitte = 1) and A.WechselNr = 0 and "
            "A.VersetzungKrz is not null and A.Schuljahresabschnitts_ID = " +
            kCurrent),
        0);
    // The comparison above would also give 0 if no section were marked, so this makes sure that
    // leavers exist.
    EXPECT_GT(d.n("select count(*) from SchuelerLernabschnittsdaten where VersetzungKrz = 'A' and "
                  "Schuljahresabschnitts_ID = " +
                  kCurrent),
              0);
}

} // namespace
