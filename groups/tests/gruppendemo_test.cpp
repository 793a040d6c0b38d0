// The subject operations on the demo Gymnasium: its duplicate rows, its courses of the four
// continuation kinds and its epoch subjects.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/ops/faecherkopieren.h"
#include "groups/ops/faecherpflege.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "server/demoschool.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Runs the subject operations against one generated SQLite school and checks their results with
// direct SQL. The database is built once for the suite and shared, so rows that one test deletes
// or inserts stay changed for the tests after it; only the helper state outside the database is
// reset before each test. Each test finds its terms by year and section, calls one operation, and
// then compares row counts, IDs or messages with what the demo data must yield.
class GruppenDemo : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        s_con = std::make_unique<db::Connection>();
        // The size, seed and term are fixed because the tests expect literal counts, such as 4
        // deleted duplicates. Changing a value here can shift those numbers.
        ovrak::DemoOptions o;
        o.students = 200;
        o.seed = 7;
        o.schoolYear = 2025;
        o.section = 2;
        QString fehler;
        ASSERT_TRUE(::test::createSqlite(*s_con, s_dir->filePath(QStringLiteral("demo.sqlite"))));
        ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(*s_con, ovrak::SqlDialect::SQLite, &fehler))
            << fehler.toStdString();
        ASSERT_TRUE(::test::writeDemoSchool(*s_con, o, ::test::demoAccounts(), &fehler))
            << fehler.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Release runs in reverse of the setup: the connection goes before the temporary
        // directory, whose removal deletes the database file.
        JahrgangTesterFreigeben();
        s_con.reset();
        s_dir.reset();
    }
    void SetUp() override
    {
        // Stops a test early when the suite setup left no open connection, since con()
        // dereferences the pointer unchecked.
        ASSERT_TRUE(s_con && s_con->isOpen());
        createKursPruefer()->Reset();
        JahrgangTesterFreigeben();
    }
    db::Connection &con() { return *s_con; }
    // Gives 0 when no such term exists, because an empty result converts to 0; the course test
    // relies on this to decide whether to insert the term.
    int term(int jahr, int abschnitt)
    {
        return con()
            .scalar(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=? and Abschnitt=?"),
                    {jahr, abschnitt})
            .toInt();
    }
    // Keeps just the first column of each row, in the order the query delivers. A failed query
    // marks the test as failed but does not stop it.
    QList<qint64> ids(const QString &sql, const QVariantList &params = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(con().select(sql, rs, params)) << con().lastErrorText().toStdString();
        QList<qint64> out;
        for (const auto &r : rs.rows)
            out << r.at(0).toLongLong();
        return out;
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline std::unique_ptr<db::Connection> s_con;
};

TEST_F(GruppenDemo, DuplicateRowsOfTheCurrentTermGo)
{
    const int aktuell = term(2025, 2);
    // Counts pairs, not surplus rows: L2.ID>L1.ID takes each pair once and keeps a row from
    // matching itself. Three rows of one subject in a section would give 3 pairs, though removing
    // 2 rows is enough, hence the lower bound before the run and the exact 0 after it.
    const QString doppelte = QStringLiteral("select count(*) from SchuelerLeistungsdaten L1, "
                                            "SchuelerLeistungsdaten L2, SchuelerLernabschnittsdaten A where "
                                            "A.Schuljahresabschnitts_ID=? and L1.Abschnitt_ID=A.ID and "
                                            "L2.Abschnitt_ID=A.ID and L2.Fach_ID=L1.Fach_ID and "
                                            "L2.ID>L1.ID");
    ASSERT_GE(con().scalar(doppelte, {aktuell}).toInt(), 4);
    const QList<qint64> schueler =
        ids(QStringLiteral("select distinct A.Schueler_ID from SchuelerLernabschnittsdaten A "
                           "where A.Schuljahresabschnitts_ID=? order by A.Schueler_ID"),
            {aktuell});
    groups::TGruppenLauf lauf(con());
    groups::TGruppenAufruf aufruf{lauf, schueler, schueler, schueler, aktuell, {}};
    const auto e = groups::DoppelteFaecherLoeschen(aufruf, false);
    EXPECT_TRUE(e.fehler.isEmpty());
    // Compares the whole list, so a further message would fail the test as well as a different
    // count.
    EXPECT_EQ(lauf.befunde(), QStringList{QStringLiteral("Es wurden \"4\" doppelte Fächer gelöscht")});
    EXPECT_EQ(con().scalar(doppelte, {aktuell}).toInt(), 0);
}

// Into the next school year: the course of kind K continues with its teachers under the new
// term's name; N stays behind; D and B get their continuation course, their rows stay behind.
TEST_F(GruppenDemo, CoursesContinueByKindIntoTheNextYear)
{
    const int aktuell = term(2025, 2);
    int naechster = term(2026, 1);
    if (naechster == 0) {
        ASSERT_TRUE(con().execute(
            QStringLiteral("insert into Schuljahresabschnitte (Jahr, Abschnitt) values (2026, 1)")));
        naechster = term(2026, 1);
    }
    db::ResultSet kurse;
    ASSERT_TRUE(con().select(QStringLiteral("select ID, KurzBez, Fortschreibungsart from Kurse where "
                                            "Schuljahresabschnitts_ID=? and KurzBez like '%_2025_2' order by "
                                            "Fortschreibungsart"),
                             kurse, {aktuell}));
    ASSERT_EQ(kurse.rows.size(), 4);
    groups::TGruppenFachKopierer kop(&con());
    for (const auto &k : kurse.rows) {
        const QString art = k.at(2).toString();
        db::ResultSet mitglieder;
        ASSERT_TRUE(con().select(
            QStringLiteral("select A.Schueler_ID, A.ID, A.Jahrgang_ID from SchuelerLeistungsdaten L, "
                           "SchuelerLernabschnittsdaten A where L.Kurs_ID=? and A.ID=L.Abschnitt_ID"),
            mitglieder, {k.at(0)}));
        ASSERT_GE(mitglieder.rows.size(), 3) << art.toStdString();
        // One member per course is enough; the query has no order, so which one it is does not
        // matter.
        const auto &m = mitglieder.rows.at(0);
        // The target section is freshly inserted and has no subject rows yet, so whatever is found
        // under its ID later came from the copy.
        auto st = con().prepare(
            QStringLiteral("insert into SchuelerLernabschnittsdaten (Schueler_ID, "
                           "Schuljahresabschnitts_ID, Jahr, Abschnitt, WechselNr, Hochrechnung) "
                           "values (?, ?, 2026, 1, 0, 0)"));
        st->bindAll({m.at(0), naechster});
        ASSERT_TRUE(st->exec());
        const int ziel = int(st->lastInsertId());
        const TFachKopierInfo von{m.at(0).toInt(), m.at(1).toInt(), aktuell, {}, {}};
        const TFachKopierInfo nach{m.at(0).toInt(), ziel, naechster, {}, {}};
        // Just kind K yields 1. For D and B the result is 0 even though a continuation course is
        // created, so the return value alone does not show whether a course exists.
        EXPECT_EQ(kop.FaecherKopieren(von, nach, false, false, true, false, false),
                  art == QLatin1String("K") ? 1 : 0)
            << art.toStdString() << " " << kop.Fehler.toStdString();
        // The expected name swaps the term suffix: a course ending in _2025_2 is looked up with
        // the ending _2026_1.
        const QString neuerName =
            k.at(1).toString().replace(QStringLiteral("_2025_2"), QStringLiteral("_2026_1"));
        const QList<qint64> folge =
            ids(QStringLiteral("select ID from Kurse where Schuljahresabschnitts_ID=? and KurzBez=?"),
                {naechster, neuerName});
        // Must be an ASSERT, since folge.at(0) is read below; N passes with an empty list and
        // leaves the loop body at the next check.
        ASSERT_EQ(folge.size(), art == QLatin1String("N") ? 0 : 1) << art.toStdString();
        if (folge.isEmpty())
            continue;
        EXPECT_EQ(ids(QStringLiteral("select Lehrer_ID from KursLehrer where Kurs_ID=?"), {folge.at(0)}),
                  ids(QStringLiteral("select Lehrer_ID from KursLehrer where Kurs_ID=?"), {k.at(0)}));
        if (art == QLatin1String("K")) {
            // Expecting a list of exactly one ID shows both that the row points to the new course,
            // not the old one, and that no second subject row was copied along.
            EXPECT_EQ(ids(QStringLiteral("select Kurs_ID from SchuelerLeistungsdaten where Abschnitt_ID=?"),
                          {ziel}),
                      QList<qint64>{folge.at(0)});
        }
    }
}

// The epoch subjects of the first half-year: grades and warnings of the rows in the second.
TEST_F(GruppenDemo, EpochSubjectsReachTheSecondHalfYear)
{
    const int erstes = term(2025, 1);
    // A student with several epoch rows would appear more than once without distinct.
    const QList<qint64> schueler =
        ids(QStringLiteral(
                "select distinct A.Schueler_ID from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
                "where L.VorherAbgeschl='+' and A.ID=L.Abschnitt_ID and A.Schuljahresabschnitts_ID=?"),
            {erstes});
    ASSERT_GE(schueler.size(), 3);
    groups::TGruppenLauf lauf(con());
    // The call names the first half-year, while the effect is checked in the second.
    groups::TGruppenAufruf aufruf{lauf, schueler, schueler, schueler, erstes, {}};
    EXPECT_TRUE(groups::EpochenUnterrichtAnpassen(aufruf).fehler.isEmpty());
    // Counts rows that carry the epoch mark, a warning and a warning date together. At least three
    // students are processed, but just one row in the second half-year is expected to meet all
    // three conditions.
    EXPECT_EQ(con()
                  .scalar(QStringLiteral(
                              "select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
                              "where L.VorherAbgeschl='+' and A.ID=L.Abschnitt_ID and "
                              "A.Schuljahresabschnitts_ID=? and L.Warnung='+' and L.Warndatum is not null"),
                          {term(2025, 2)})
                  .toInt(),
              1);
}

} // namespace
