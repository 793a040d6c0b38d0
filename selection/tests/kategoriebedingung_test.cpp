/*
 * Checks how a choice of categories becomes a filter condition, first as text and then by the
 * students it selects. The text tests start from a shared set of classes, let each case change the
 * choice, and compare the rendered SQL and the hints. The database tests put the same kind of
 * condition behind the student list's statement and run it twice, once with bound values and once
 * with the values written into the SQL. Both runs must return the same IDs on both database kinds,
 * so the two forms cannot drift apart.
 */
#include <gtest/gtest.h>

#include "core/datamodule/studentlist.h"
#include "selection/kategoriebedingung.h"
#include "selection/tests/schuldb.h"

using selection::KategorieBedingungBauen;
using selection::TKategorieWahl;

namespace {

// Classes 3 (earlier term) and 12 share the name "5a"; 13 is "5b"; 14 sits at site "B".
TKategorieWahl wahlMitKlassen()
{
    // The two lists are parallel: the name at an index belongs to the ID at that index, so they
    // must keep equal length and order. Nothing is checked yet; these are only the classes on
    // offer.
    TKategorieWahl w;
    w.KlassenIDs = {3, 12, 13, 14};
    w.Klassen = {QStringLiteral("5a"), QStringLiteral("5a"), QStringLiteral("5b"), QStringLiteral("6a")};
    return w;
}

// The condition as stored or shown, one case per category state.
TEST(KategorieBedingung, BuildsTheConditionFromTheCheckedKeys)
{
    struct Fall
    {
        const char *name;
        // Changes a fresh choice for this case only, so nothing carries over from one case to the
        // next.
        std::function<void(TKategorieWahl &)> setzen;
        const char *sql;
        const char *kurz;
    };
    const Fall faelle[] = {
        {"nothing checked", [](TKategorieWahl &) {}, "(Schueler.Geloescht = '-')", ""},
        {"example: status 2, class 12 widened",
         [](TKategorieWahl &w) {
             // Class 12 is called "5a", and so is class 3, so the condition lists both: in (3,12).
             // A single status gives "= 2" instead of a list. The short hint still names "5a"
             // once, as it comes from the checked texts.
             w.StatusIDs = {2};
             w.StatusWerte = {QStringLiteral("aktiv")};
             w.KlasseIDs = {12};
             w.KlasseWerte = {QStringLiteral("5a")};
         },
         "(Schueler.Status = 2) AND (SchuelerLernabschnittsdaten.Klassen_ID in (3,12)) AND "
         "(Schueler.Geloescht = "
         "'-')",
         "aktiv, 5a"},
        {"two statuses, unknown class dropped",
         [](TKategorieWahl &w) {
             // Class 99 is not among the offered IDs, so it has no name to look up and adds no
             // class condition at all, rather than one that matches nobody.
             w.StatusIDs = {2, 6};
             w.KlasseIDs = {99};
         },
         "(Schueler.Status in (2,6)) AND (Schueler.Geloescht = '-')", ""},
        {"course joined in lower case",
         [](TKategorieWahl &w) {
             w.StatusIDs = {2};
             w.KursIDs = {7, 8};
         },
         "(Schueler.Status = 2) and exists (select KS.Schueler_ID from Kurs_Schueler KS where KS.Kurs_ID in "
         "(7,8) "
         "and KS.Schueler_ID=Schueler.ID) AND (Schueler.Geloescht = '-')",
         ""},
        {"department and site keys are texts",
         [](TKategorieWahl &w) {
             // These keys are strings, so even "1" is rendered in quotes, and the quote in B' is
             // doubled to 'B'''. Only the site has a display text here, hence the short hint
             // "Nord".
             w.AbteilungIDs = {QStringLiteral("1")};
             w.StandOrtIDs = {QStringLiteral("B'"), QStringLiteral("C")};
             w.StandOrtWerte = {QStringLiteral("Nord")};
         },
         "(SchuelerLernabschnittsdaten.Klassen_ID in (select AKL.Klassen_ID from EigeneSchule_Abt_Kl AKL "
         "where "
         "AKL.Abteilung_ID in ('1'))) AND (SchuelerLernabschnittsdaten.Klassen_ID in (select KL.ID from "
         "Klassen KL "
         "where KL.AdrMerkmal in ('B''','C'))) AND (Schueler.Geloescht = '-')",
         "Nord"},
    };
    for (const Fall &f : faelle) {
        TKategorieWahl w = wahlMitKlassen();
        f.setzen(w);
        const auto e = KategorieBedingungBauen(w);
        // Rendering fills the values into the text, which makes the whole condition comparable as
        // one string.
        EXPECT_EQ(e.FilterCondition.alsSqlText(dbpSQLite), QString::fromUtf8(f.sql)) << f.name;
        EXPECT_EQ(e.KurzHint, QString::fromUtf8(f.kurz)) << f.name;
        EXPECT_EQ(e.TableList, QStringLiteral("Schueler"));
        // Only placeholders reach the statement.
        EXPECT_FALSE(e.FilterCondition.text().contains(u'\'')) << f.name;
    }
    // The long hint puts one category on each line, joined by CR LF, with the checked text in
    // quotes.
    TKategorieWahl w = wahlMitKlassen();
    w.StatusIDs = {2};
    w.StatusWerte = {QStringLiteral("aktiv")};
    w.KlasseIDs = {12};
    w.KlasseWerte = {QStringLiteral("5a")};
    EXPECT_EQ(KategorieBedingungBauen(w).Hint, QStringLiteral("Status - 'aktiv'\r\nKlasse - '5a'"));
}

TEST(KategorieBedingung, UncheckingTheLastStatusRestoresTheDefault)
{
    struct Fall
    {
        QVariantList angehakt;
        bool externe;
        QVariantList danach;
    };
    // The default applies only to an empty selection: status 2, plus 6 when external students are
    // included. A selection that still holds something is kept as it is, so {8} does not gain 6
    // even with the flag set.
    const Fall faelle[] = {
        {{}, false, {2}},
        {{}, true, {2, 6}},
        {{8}, true, {8}},
        {{0, 9}, false, {0, 9}},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(selection::StatusNachAenderung(f.angehakt, f.externe), f.danach);
}

class KategorieBedingungDb : public testing::TestWithParam<selection::test::Art>
{
protected:
    void SetUp() override
    {
        // A database that cannot be created skips the test with the reason instead of failing it,
        // so a machine without that server can still run the rest.
        QString grund;
        if (!db.anlegen(GetParam(), &grund))
            GTEST_SKIP() << grund.toStdString();
        // The students must already exist after anlegen, since they are only updated here. Student
        // 1 moves to term 1 and class 3, all others to term 2, where 2 and 5 share class 12, 3 is
        // in 13 and 4 in 14.
        for (const char *sql :
             {"INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2025, 1), (2, 2025, 2)",
              "INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID, AdrMerkmal) VALUES (3, '5a', 1, "
              "'A'), "
              "(12, '5a', 2, 'A'), (13, '5b', 2, 'B'), (14, '6a', 2, 'B')",
              "UPDATE Schueler SET Schuljahresabschnitts_ID = CASE WHEN ID=1 THEN 1 ELSE 2 END",
              "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
              "WechselNr, "
              "Klassen_ID) VALUES (1, 1, 1, 0, 3), (2, 2, 2, 0, 12), (3, 3, 2, 0, 13), (4, 4, 2, 0, 14), "
              "(5, 5, 2, 0, 12)"})
            ASSERT_TRUE(db.con.execute(QString::fromUtf8(sql)))
                << sql << db.con.lastErrorText().toStdString();
    }
    selection::test::SchulDb db;
};

// Through the student list's own statement: the bound and the rendered condition pick the
// same students.
TEST_P(KategorieBedingungDb, SelectsTheExpectedStudents)
{
    struct Fall
    {
        const char *name;
        std::function<void(TKategorieWahl &)> setzen;
        QList<qint64> ids;
    };
    // Checking class 12 must also find student 1, who sits in class 3 of the earlier term. Site B
    // covers classes 13 and 14, hence students 3 and 4. In the last case the quotes belong to the
    // key itself; no class has such a site, so the result must be empty in both forms.
    const Fall faelle[] = {
        {"default", [](TKategorieWahl &w) { w.StatusIDs = {2}; }, {1, 2}},
        {"class of this term finds the earlier one",
         [](TKategorieWahl &w) {
             w.StatusIDs = {2, 0};
             w.KlasseIDs = {12};
         },
         {1, 2}},
        {"site B", [](TKategorieWahl &w) { w.StandOrtIDs = {QStringLiteral("B")}; }, {3, 4}},
        {"site with quote",
         [](TKategorieWahl &w) { w.StandOrtIDs = {QStringLiteral("B') OR ('1'='1")}; },
         {}},
    };
    for (const Fall &f : faelle) {
        TKategorieWahl w = wahlMitKlassen();
        f.setzen(w);
        const auto b = KategorieBedingungBauen(w).FilterCondition;
        for (const bool gebunden : {true, false}) {
            db::ResultSet rs;
            // The brackets keep the whole condition a single operand of the AND, whatever
            // operators it contains. The fixed order by ID lets the result be compared as a list.
            const QString sql =
                SchuelerListeBasisSQL() + QStringLiteral(" AND (") +
                (gebunden ? b.text()
                          : b.alsSqlText(GetParam() == selection::test::Art::SQLite ? dbpSQLite : dbpMySQL)) +
                QStringLiteral(") ORDER BY Schueler.ID");
            // The values go along only with the bound form; the rendered text has no placeholders
            // left, so it gets an empty map. On SQLite the list's statement is adapted first.
            ASSERT_TRUE(db.con.select(
                GetParam() == selection::test::Art::SQLite ? SchuelerListeSQLiteAnpassen(sql) : sql, rs,
                gebunden ? b.werte() : QVariantMap()))
                << f.name << db.con.lastErrorText().toStdString();
            QList<qint64> ids;
            // The column is looked up by name, so the test does not depend on where the list's
            // statement places the ID.
            const int spalte = rs.indexOf(QStringLiteral("ID"));
            for (const auto &r : rs.rows)
                ids << r.value(spalte).toLongLong();
            EXPECT_EQ(ids, f.ids) << f.name << (gebunden ? " bound" : " rendered");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, KategorieBedingungDb,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

} // namespace
