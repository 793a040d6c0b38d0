/*
 * Checks the quick filter from the panel's choices to the students it selects, on a small school
 * in SQLite and in MariaDB. A panel and a context go into SchnellfilterAnwenden, and the condition
 * and bound values it returns are appended to the student list's own statement, whose IDs are
 * compared with the expected ones. The text that describes the filter and the panel handed back
 * are compared as well. The database is made once for each backend and shared by the tests, so
 * they only read from it. The rules for admission presets, panels, lamp and rows are checked as
 * plain tables of input and result.
 */
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "mainwindow/schnellfilter.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"

namespace {

// A small school in a real database of either kind: classes 5a, 5b, 6a, "5_x" and 50, one
// course, one department, two sites and students of several statuses. Made once per kind.
class Schnellfilter : public testing::TestWithParam<dbtest::Backend>
{
protected:
    // Makes the school on first use and points conn at it. If it can't be made, the reason is kept
    // and the test body doesn't run.
    void SetUp() override
    {
        // Static, so both arrays outlive the fixture object, which GoogleTest creates anew for
        // each test. Slot 0 belongs to SQLite, slot 1 to the other backend.
        static std::unique_ptr<dbtest::TestDatabase> dbs[2];
        static QString skips[2];
        const int i = GetParam() == dbtest::Backend::SQLite ? 0 : 1;
        // A stored reason also stops a second attempt: once opening has failed, later tests of
        // that backend skip at once.
        if (!dbs[i] && skips[i].isEmpty()) {
            auto neu = std::make_unique<dbtest::TestDatabase>(GetParam());
            if (!neu->open(&skips[i])) {
                if (skips[i].isEmpty())
                    skips[i] = QStringLiteral("no test database");
            } else if (schuleAnlegen(neu->conn)) {
                // The database is kept only after the whole school was made, so no test sees a
                // half-filled one.
                dbs[i] = std::move(neu);
            } else {
                // schuleAnlegen has already recorded the failure in the test that tried first; the
                // later ones are skipped with this text.
                skips[i] = QStringLiteral("school not made");
            }
        }
        if (!dbs[i])
            GTEST_SKIP() << skips[i].toStdString();
        conn = &dbs[i]->conn;
    }

    // Creates the schema in the dialect of the connection and then fills it. It stops at the first
    // statement that fails and names it. ADD_FAILURE is used because, unlike FAIL, it may stand in
    // a function that returns a value.
    static bool schuleAnlegen(db::Connection &c)
    {
        QString error;
        const ovrak::SqlDialect dialekt =
            c.kind() == db::DriverKind::SQLite ? ovrak::SqlDialect::SQLite : ovrak::SqlDialect::MariaDB;
        if (!ovrak::SchoolDatabases::createSchemaObjects(c, dialekt, &error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        // The expected IDs in the tests come from these rows. Anna, Ben and Cem are active in 5a,
        // 5b and 6a, Dana is status 6 in 5_x and Emil status 0 in 50. Fritz is active in 5a but
        // marked as deleted, Gül has no row in SchuelerLernabschnittsdaten, and Hans has status 8
        // in 5a.
        const char *const sql[] = {
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2026, 1)",
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang) VALUES (1, '05', '05'), (2, "
            "'06', "
            "'06'), (3, 'E1', '01')",
            "INSERT INTO Klassen (ID, Klasse, AdrMerkmal) VALUES (1, '5a', 'A'), (2, '5b', 'A'), (3, '6a', "
            "'B'), "
            "(4, '5_x', 'A'), (5, '50', 'A')",
            "INSERT INTO EigeneSchule_Abt_Kl (ID, Abteilung_ID, Klassen_ID) VALUES (1, 1, 2)",
            "INSERT INTO Kurs_Schueler (Kurs_ID, Schueler_ID) VALUES (10, 1)",
            // ID, name, status, delete mark; 7 comes from another school without a class.
            "INSERT INTO Schueler (ID, Name, Status, Geloescht, Schuljahresabschnitts_ID, AktSchuljahr, "
            "LSSchulNr) "
            "VALUES (1, 'Anna', 2, '-', 1, 2026, NULL), (2, 'Ben', 2, '-', 1, 2026, NULL), "
            "(3, 'Cem', 2, '-', 1, 2026, NULL), (4, 'Dana', 6, '-', 1, 2026, NULL), "
            "(5, 'Emil', 0, '-', 1, 2026, NULL), (6, 'Fritz', 2, '+', 1, 2026, NULL), "
            "(7, 'Gül', 0, '-', 1, 2026, '123456'), (8, 'Hans', 8, '-', 1, 2026, NULL)",
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
            "Hochrechnung, Klassen_ID, Jahrgang_ID, ASDSchulgliederung, Fachklasse_ID) VALUES "
            "(1, 1, 1, 0, 0, 1, 1, 'A01', 100), (2, 2, 1, 0, 0, 2, 1, 'A02', NULL), "
            "(3, 3, 1, 0, 0, 3, 2, 'A01', NULL), (4, 4, 1, 0, 0, 4, 1, 'A01', NULL), "
            "(5, 5, 1, 0, 0, 5, 1, 'A01', NULL), (6, 6, 1, 0, 0, 1, 1, 'A01', NULL), "
            "(8, 8, 1, 0, 0, 1, 1, 'A01', NULL)",
        };
        for (const char *s : sql) {
            // The statements contain an umlaut, so they are read as UTF-8.
            if (!c.execute(QString::fromUtf8(s))) {
                ADD_FAILURE() << s << ": " << c.lastErrorText().toStdString();
                return false;
            }
        }
        return true;
    }

    // The IDs the student list selects under the condition (the list's own statement).
    QList<int> liste(const TSchnellfilterErgebnis &e)
    {
        // The condition is tested inside the list's real statement, so table names and joins it
        // relies on must exist there. That statement must already have a WHERE part, since the
        // condition is added with AND.
        QString sql = SchuelerListeBasisSQL();
        // SQLite has no MONTH and DAY functions. The replacement works on the exact text, so a
        // different spelling in the base statement would leave the call in place and the query
        // would fail.
        if (conn->kind() == db::DriverKind::SQLite) {
            sql.replace(QStringLiteral("MONTH(Schueler.Geburtsdatum)"),
                        QStringLiteral("cast(strftime('%m', Schueler.Geburtsdatum) as integer)"));
            sql.replace(QStringLiteral("DAY(Schueler.Geburtsdatum)"),
                        QStringLiteral("cast(strftime('%d', Schueler.Geburtsdatum) as integer)"));
        }
        // The parentheses keep an OR inside the condition from loosening the base statement's own
        // conditions. The sort order makes the ID lists comparable.
        sql += QStringLiteral(" AND (") + e.Bedingung + QStringLiteral(") ORDER BY Schueler.ID");
        db::ResultSet rs;
        EXPECT_TRUE(conn->select(sql, rs, e.Werte)) << conn->lastErrorText().toStdString();
        QList<int> ids;
        const int spalte = rs.indexOf(QStringLiteral("ID"));
        for (const QVariantList &row : rs.rows)
            ids << row.value(spalte).toInt();
        return ids;
    }

    // Builds a panel with four statuses, of which the given numbers are ticked; all other choices
    // stay at their defaults.
    static TSchnellfilterAuswahl panel(QList<int> angehakt)
    {
        TSchnellfilterAuswahl a;
        const QList<std::pair<int, QString>> katalog = {{0, QStringLiteral("Neuaufnahme")},
                                                        {2, QStringLiteral("Aktiv")},
                                                        {6, QStringLiteral("Extern")},
                                                        {8, QStringLiteral("Abgang")}};
        for (const auto &[nummer, text] : katalog)
            a.Stati << TStatusEintrag{nummer, text, angehakt.contains(nummer)};
        return a;
    }

    // Points into the static databases of SetUp and isn't owned by the fixture.
    db::Connection *conn = nullptr;
};

} // namespace

// Runs each case through the filter and then through the database, so a condition that reads well
// but selects the wrong students still fails.
TEST_P(Schnellfilter, ConditionSelectsTheRightStudents)
{
    using Aendern = std::function<void(TSchnellfilterAuswahl &)>;
    // One case: the filter kind, whether external students count, the ticked statuses, a change to
    // the panel, and the expected IDs and text. A null text means the description isn't compared.
    struct Fall
    {
        const char *name;
        TFilterTyp typ;
        bool externe;
        QList<int> angehakt;
        Aendern aendern;
        QList<int> erwartet;
        const char *text;
    };
    const Aendern nichts = [](TSchnellfilterAuswahl &) {};
    // Two traces: "5*" with statuses 0 and 2 finds 5a, 5b and 50, hence students 1, 2 and 5, while
    // Dana in 5_x is left out by her status. With "5_*" and statuses 2 and 6 only Dana remains; as
    // a wildcard the underscore would have let in 5a and 5b too.
    const Fall faelle[] = {
        {"standard resets the panel",
         ftStandard,
         false,
         {0, 8},
         [](auto &a) { a.Klassen = "6a"; },
         {1, 2, 3},
         "Aktiv"},
        {"no filter yet", ftNoFilter, true, {}, nichts, {1, 2, 3, 4}, "Aktiv,Extern"},
        {"pattern",
         ftSimple,
         false,
         {0, 2},
         [](auto &a) { a.Klassen = "5*"; },
         {1, 2, 5},
         "Neuaufnahme,Aktiv, Klasse enthält 5"},
        {"typed underscore is no wildcard",
         ftSimple,
         false,
         {2, 6},
         [](auto &a) { a.Klassen = "5_*"; },
         {4},
         "Aktiv,Extern, Klasse enthält 5_"},
        {"typed percent is no wildcard",
         ftSimple,
         false,
         {2, 6},
         [](auto &a) { a.Klassen = "%*"; },
         {},
         nullptr},
        {"nothing ticked: active", ftSimple, false, {}, nichts, {1, 2, 3}, "Aktiv"},
        {"grade levels",
         ftSimple,
         false,
         {2},
         [](auto &a) { a.Jahrgaenge = "06, xx"; },
         {3},
         "Aktiv, Jahrgang=06, xx"},
        {"unknown grade levels add nothing",
         ftSimple,
         false,
         {2},
         [](auto &a) { a.Jahrgaenge = "xx"; },
         {1, 2, 3},
         "Aktiv"},
        {"class names",
         ftSimple,
         false,
         {2},
         [](auto &a) { a.Klassen = "5a, 6a,,"; },
         {1, 3},
         "Aktiv, Klasse=5a, 6a,,"},
        {"hostile class name",
         ftSimple,
         false,
         {2},
         [](auto &a) { a.Klassen = "5a') OR ('1'='1"; },
         {},
         nullptr},
        {"course",
         ftSimple,
         false,
         {2},
         [](auto &a) {
             // The text only serves the description; the students are found by the key next to it.
             // Kurs_Schueler links course 10 to student 1 alone.
             a.KursText = "D-GK1";
             a.Kurs = 10;
         },
         {1},
         "Aktiv, Kurs=D-GK1"},
        {"school branch",
         ftSimple,
         false,
         {2},
         [](auto &a) {
             // Of the active students only Ben has A02 in his row, so the result is student 2.
             a.SGLText = "A02";
             a.SGL = "A02";
         },
         {2},
         "Aktiv, SGL=A02"},
        {"vocational class",
         ftSimple,
         false,
         {2},
         [](auto &a) {
             // Only Anna's row carries the vocational class 100; Ben and Cem have none.
             a.FachklasseText = "Kaufleute";
             a.Fachklasse = 100;
         },
         {1},
         "Aktiv, Fachklasse=Kaufleute"},
        {"department",
         ftSimple,
         false,
         {2},
         [](auto &a) {
             // The department is reached through the classes: EigeneSchule_Abt_Kl links department
             // 1 to class 2, which is Ben's 5b.
             a.AbteilungText = "Unterstufe";
             a.Abteilung = 1;
         },
         {2},
         "Aktiv, Abteilung=Unterstufe"},
        {"site",
         ftSimple,
         false,
         {2},
         [](auto &a) {
             // The site is compared with AdrMerkmal of the class. Only 6a has 'B', so Cem is left.
             a.StandortText = "Nord";
             a.Standort = "B";
         },
         {3},
         "Aktiv, Standort=Nord"},
        {"deleted stay out", ftSimple, false, {2, 8}, [](auto &a) { a.Klassen = "5a"; }, {1, 8}, nullptr},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        TSchnellfilterAuswahl a = panel(f.angehakt);
        f.aendern(a);
        // The grade levels are read from the database each time, because typed short names such as
        // "06" must be turned into IDs of this school.
        const TSchnellfilterErgebnis e =
            SchnellfilterAnwenden(TSchnellfilterKontext{f.typ, f.externe, {}, 0}, a, JahrgaengeLesen(*conn));
        ASSERT_TRUE(e.Gesetzt);
        // The only literal is the fixed escape character; every typed value is bound.
        EXPECT_FALSE(QString(e.Bedingung).remove(QStringLiteral("ESCAPE '!'")).contains(QLatin1Char('\'')))
            << e.Bedingung.toStdString();
        EXPECT_EQ(liste(e), f.erwartet) << e.Bedingung.toStdString();
        // The description keeps the typed text, even with entries that matched nothing, as in
        // "Jahrgang=06, xx". If no entry is known, the part is left out altogether.
        if (f.text) {
            EXPECT_EQ(e.BedingungText, QString::fromUtf8(f.text));
        }
        // With no filter chosen yet the result is the standard filter; the other kinds used here
        // come back unchanged.
        EXPECT_EQ(e.Typ, f.typ == ftNoFilter ? ftStandard : f.typ);
    }
}

// Looks at the panel that comes back with the result, which can differ from the one passed in, and
// at the two helpers that read typed text.
TEST_P(Schnellfilter, PanelAfterwards)
{
    // Nothing ticked: the active status is ticked again.
    TSchnellfilterErgebnis e = SchnellfilterAnwenden(TSchnellfilterKontext{ftSimple, true, {}, 0}, panel({}),
                                                     JahrgaengeLesen(*conn));
    // The context includes external students, so the default ticks are 2 and 6. With the same
    // empty panel but no externals, the case table above expects active students only.
    QList<int> angehakt;
    for (const TStatusEintrag &s : e.Auswahl.Stati)
        if (s.Angehakt)
            angehakt << s.Nummer;
    EXPECT_EQ(angehakt, QList<int>({2, 6}));

    // The standard filter empties the lookups.
    TSchnellfilterAuswahl a = panel({0});
    a.Klassen = QStringLiteral("5a");
    a.KursText = QStringLiteral("D-GK1");
    a.Kurs = 10;
    // The standard filter needs no grade levels, so an empty list is enough here.
    e = SchnellfilterAnwenden(TSchnellfilterKontext{ftStandard, false, {}, 0}, a, {});
    EXPECT_TRUE(e.Auswahl.Klassen.isEmpty());
    EXPECT_TRUE(e.Auswahl.KursText.isEmpty());
    EXPECT_FALSE(e.Auswahl.Kurs.isValid());

    // Grade levels are matched without regard to case or spaces, and the IDs keep the typed order:
    // "e1" gives 3 and "06" gives 2, while "xx" and the empty last entry are dropped.
    EXPECT_EQ(JahrgangsIDsAusAuswahl(QStringLiteral(" e1,06 ,xx,"), JahrgaengeLesen(*conn)),
              QStringLiteral("3,2"));
    // Only the star becomes a wildcard. The characters _, % and ! are preceded by the escape
    // character, so they stand for themselves in the LIKE pattern.
    EXPECT_EQ(SchnellfilterLikeMuster(QStringLiteral("5*a_%!")), QStringLiteral("5%a!_!%!!"));
}

// These kinds take their students from the context, not from the panel. The panel has only status
// 2 ticked, yet students 8 (status 8) and 7 (status 0) are expected.
TEST_P(Schnellfilter, SpecialKinds)
{
    struct Fall
    {
        const char *name;
        TSchnellfilterKontext kontext;
        QList<int> erwartet;
        const char *text;
    };
    // The statistics IDs arrive as text. "3, 8" selects both students, while an empty text or one
    // that isn't a plain list of numbers must select nobody, not everybody. The students from
    // other schools depend on the year: Gül is found for 2026 and not for 2025.
    const Fall faelle[] = {
        {"statistics errors", {ftStatistikFehler, false, "3, 8", 0}, {3, 8}, "Mit Statistik-Fehlern"},
        {"hostile statistics IDs", {ftStatistikFehler, false, "3) OR (1=1", 0}, {}, "Mit Statistik-Fehlern"},
        {"no statistics errors", {ftStatistikFehler, false, "", 0}, {}, "Mit Statistik-Fehlern"},
        {"from other schools",
         {ftVonAnderenSchulen, false, {}, 2026},
         {7},
         "Zuweisungen von anderen Schulen"},
        {"from other schools, other year",
         {ftVonAnderenSchulen, false, {}, 2025},
         {},
         "Zuweisungen von anderen Schulen"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const TSchnellfilterErgebnis e = SchnellfilterAnwenden(f.kontext, panel({2}), {});
        ASSERT_TRUE(e.Gesetzt);
        EXPECT_EQ(liste(e), f.erwartet) << e.Bedingung.toStdString();
        EXPECT_EQ(e.BedingungText, QString::fromUtf8(f.text));
    }
    // The individual filter keeps its own condition.
    EXPECT_FALSE(
        SchnellfilterAnwenden(TSchnellfilterKontext{ftIndivIDual, false, {}, 0}, panel({2}), {}).Gesetzt);
}

// Checks which term and grade level a new admission starts with, depending on school form, month
// and what was stored before.
TEST_P(Schnellfilter, AdmissionPresets)
{
    struct Fall
    {
        TSchulForm schulform;
        int monat;
        TAufnahmeArt gespeichert;
        bool jahrgangGespeichert;
        TAufnahmeArt art;
        const char *asd;
    };
    // At a Gymnasium June still leads to the next term with grade level "05", while July leads to
    // the current term with none. A stored kind of admission wins over the month, as the last row
    // shows, and a stored grade level leaves the preset for it empty.
    const Fall faelle[] = {
        {sfGY, 3, aaUnbestimmt, false, aaNaechsterAbschnitt, "05"},
        {sfG, 11, aaUnbestimmt, false, aaUebernaechsterAbschnitt, "01"},
        {sfG, 1, aaUnbestimmt, false, aaUebernaechsterAbschnitt, "01"},
        {sfPS, 10, aaUnbestimmt, false, aaUebernaechsterAbschnitt, "01"},
        {sfBA, 9, aaUnbestimmt, false, aaAktuellerAbschnitt, ""},
        {sfV, 2, aaUnbestimmt, false, aaAktuellerAbschnitt, ""},
        {sfGY, 6, aaUnbestimmt, false, aaNaechsterAbschnitt, "05"},
        {sfGY, 7, aaUnbestimmt, false, aaAktuellerAbschnitt, ""},
        {sfBK, 12, aaUnbestimmt, false, aaAktuellerAbschnitt, ""},
        {sfGY, 3, aaUnbestimmt, true, aaNaechsterAbschnitt, ""},
        {sfG, 11, aaAktuellerAbschnitt, false, aaAktuellerAbschnitt, ""},
    };
    for (const Fall &f : faelle) {
        const TAufnahmeVorgabe v =
            AufnahmeVorgabe(f.schulform, f.monat, f.gespeichert, f.jahrgangGespeichert);
        EXPECT_EQ(v.Aufnahmeart, f.art) << f.schulform << "/" << f.monat;
        EXPECT_EQ(v.ASDJahrgang, QString::fromLatin1(f.asd)) << f.schulform << "/" << f.monat;
    }
    // March at a Gymnasium and November at a primary school, resolved on the school's grade levels.
    const QList<TJahrgangEintrag> jahrgaenge = JahrgaengeLesen(*conn);
    // The lookup goes by ASDJahrgang, not by the school's own short name: "01" finds the row named
    // E1, which has ID 3. An unknown value such as "10" gives 0.
    EXPECT_EQ(JahrgangIDZuASD(AufnahmeVorgabe(sfGY, 3).ASDJahrgang, jahrgaenge), 1);
    EXPECT_EQ(JahrgangIDZuASD(AufnahmeVorgabe(sfG, 11).ASDJahrgang, jahrgaenge), 3);
    EXPECT_EQ(JahrgangIDZuASD(QStringLiteral("10"), jahrgaenge), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Schnellfilter,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// Needs no database, so it is a plain test and runs once instead of once for each backend.
TEST(SchnellfilterPanel, PanelsLampAndRows)
{
    using M = TFilterAnsichtModus;
    struct Fall
    {
        M modus;
        TFilterTyp typ;
        bool tessil2;
        // changed, quick 1, quick 2, individual, symbols set, standard symbol, individual symbol
        TFilterAnsicht erwartet;
    };
    // For the student list the last input decides between the two quick panels. The symbols are
    // set only in the rows with the individual panel, and there the filter kind picks the symbol.
    // In any other mode nothing is to be changed.
    const Fall faelle[] = {
        {M::Schuelerliste, ftStandard, false, {true, true, false, false, false, false, false}},
        {M::Schuelerliste, ftSimple, true, {true, false, true, false, false, false, false}},
        {M::Schuelerliste, ftIndivIDual, false, {true, false, false, true, true, false, true}},
        {M::Schuelerliste, ftStatistikFehler, false, {true, false, false, false, false, false, false}},
        {M::IndividuellerFilter, ftStandard, true, {true, false, false, true, true, true, false}},
        {M::IndividuellerFilter, ftIndivIDual, false, {true, false, false, true, true, false, true}},
        {M::Andere, ftStandard, false, {false, false, false, false, false, false, false}},
    };
    for (const Fall &f : faelle) {
        const TFilterAnsicht a = FilterAnsicht(f.modus, f.typ, f.tessil2);
        const TFilterAnsicht &e = f.erwartet;
        // All seven flags are compared together, so a failure prints both complete sets.
        EXPECT_EQ(std::tuple(a.Aendern, a.Schnellfilter1, a.Schnellfilter2, a.IndividuellerFilter,
                             a.SymboleSetzen, a.StandardSymbol, a.IndividuellSymbol),
                  std::tuple(e.Aendern, e.Schnellfilter1, e.Schnellfilter2, e.IndividuellerFilter,
                             e.SymboleSetzen, e.StandardSymbol, e.IndividuellSymbol))
            << int(f.modus) << "/" << f.typ << "/" << f.tessil2;
    }

    const std::pair<TFilterTyp, TFilterLampe> lampen[] = {
        {ftNoFilter, TFilterLampe::Keine},      {ftStandard, TFilterLampe::Gruen},
        {ftSimple, TFilterLampe::Gelb},         {ftIndivIDual, TFilterLampe::Rot},
        {ftStatistikFehler, TFilterLampe::Rot}, {ftVonAnderenSchulen, TFilterLampe::Rot}};
    for (const auto &[typ, lampe] : lampen)
        EXPECT_EQ(FilterLampe(typ), lampe) << typ;

    struct Zeilen
    {
        TSchulForm sf;
        int schulformen, abteilungen, standorte;
        bool fachklasse, sgl, abteilung, standort;
    };
    // In these rows a choice is offered only if there is more than one entry to choose from: two
    // departments show the department row, one or none hides it. The row for vocational classes
    // depends on the school form instead.
    const Zeilen zeilen[] = {
        {sfBK, 1, 2, 1, true, false, true, false},
        {sfSB, 2, 1, 3, true, true, false, true},
        {sfGY, 1, 1, 1, false, false, false, false},
        {sfGE, 2, 0, 2, false, true, false, true},
    };
    for (const Zeilen &z : zeilen) {
        const TSchnellfilterZeilen r = SchnellfilterZeilen(z.sf, z.schulformen, z.abteilungen, z.standorte);
        EXPECT_EQ(std::tuple(r.Fachklasse, r.Schulgliederung, r.Abteilung, r.Standort),
                  std::tuple(z.fachklasse, z.sgl, z.abteilung, z.standort))
            << z.sf;
    }

    const QList<std::pair<int, QString>> katalog = {
        {0, QStringLiteral("Neuaufnahme")}, {2, QStringLiteral("Aktiv")}, {6, QStringLiteral("Extern")}};
    // The status list starts with the active status ticked; status 6 is added only when external
    // students count.
    for (const bool externe : {false, true}) {
        QList<int> angehakt;
        for (const TStatusEintrag &s : StatusListeAufbauen(katalog, externe))
            if (s.Angehakt)
                angehakt << s.Nummer;
        EXPECT_EQ(angehakt, externe ? QList<int>({2, 6}) : QList<int>({2}));
    }
}
