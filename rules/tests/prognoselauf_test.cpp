// The prognosis over a real school database (SQLite file from the schema): the what-if
// dialog's reading of a section's certificate grades, the run per student and tessil-rules.

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "rules/prognoselauf.h"
#include "server/testsupport/testsupport.h"

using namespace rules;

namespace {

// Runs the prognosis against a freshly created SQLite school for each test. The fixture fills
// grade levels, classes and subjects; a test then adds students through schueler() and reads them
// back by PlanspielZeilenLesen, PrognoseFuerSchueler or the tessil-rules program. These entry
// points meet in the same database file, so a result depends on the rows written before the call.
// The fixed clock given to the direct runs keeps their reports comparable.
class PrognoseLaufTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(::test::createSqliteSchool(con, datei(), &error)) << error.toStdString();
        sql("INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang) VALUES (1, '09', '09'), (2, "
            "'10', "
            "'10'), (3, '08', '08')");
        // Each class has the ID of its grade level, because schueler() binds jahrgangId to both
        // Jahrgang_ID and Klassen_ID: 1 gives class 9a in grade 09. A new grade level needs a
        // class with the same ID.
        sql("INSERT INTO Klassen (ID, Klasse) VALUES (1, '9a'), (2, '10b'), (3, '8c')");
        // subjects: ID, FachKrz, StatistikKrz, ZeugnisBez, IstSprache
        const char *faecher[][5] = {{"1", "D", "D", "Deutsch", "-"},
                                    {"2", "E", "E", "Englisch", "+"},
                                    {"3", "M", "M", "Mathematik", "-"},
                                    {"4", "IF", "IF", "Informatik", "-"},
                                    {"5", "BI", "BI", "Biologie", "-"},
                                    {"6", "SP", "SP", "Sport", "-"},
                                    {"7", "KU", "KU", "Kunst", "-"},
                                    {"8", "KR", "KR", "Kath. Religion", "-"},
                                    {"9", "F", "F", "Französisch", "+"},
                                    {"10", "PH", "PH", "Physik", "-"},
                                    {"11", "GL", "GL", "Gesellschaftslehre", "-"}};
        for (const auto &f : faecher) {
            // The IDs set here are the subject numbers in the grade strings of the tests, so
            // "4:5:WP" is a 5 in Informatik. Renumbering a subject changes the meaning of each
            // string that uses it.
            sql("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, ZeugnisBez, IstSprache) VALUES "
                "(?, ?, ?, "
                "?, ?)",
                {QString::fromUtf8(f[0]).toInt(), f[1], f[2], QString::fromUtf8(f[3]), f[4]});
        }
    }

    QString datei() const { return m_dir.filePath(QStringLiteral("schule.sqlite")); }

    void sql(const QString &text, const QVariantList &werte = {})
    {
        // A fatal assertion leaves only sql(), not its caller. A failed insert in SetUp() still
        // keeps the test body from running, while one made from a test body is recorded and the
        // test goes on.
        ASSERT_TRUE(con.execute(text, werte)) << qPrintable(text) << ": " << qPrintable(con.lastErrorText());
    }

    // A student in the current term 2025/2 with a section of the given grade level; grades as
    // "Fach_ID:NotenKrz:Kursart[:AufZeugnis[:Hochrechnung]]".
    void schueler(int id, const QString &name, int jahrgangId, const QStringList &noten,
                  const QString &po = {}, const QVariant &gs = {}, const QVariant &nw = {})
    {
        sql("INSERT INTO Schueler (ID, Name, Vorname, AktSchuljahr, AktAbschnitt) VALUES (?, ?, 'Kim', 2025, "
            "2)",
            {id, name});
        // Two sections are written per student: ID id * 10 for term 1 and id * 10 + 1 for term 2.
        // Student 1 gets 10 and 11, and the grades below hang on 11 alone.
        sql("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Jahr, Abschnitt, Jahrgang_ID, "
            "Klassen_ID, "
            "PruefOrdnung, Gesamtnote_GS, Gesamtnote_NW) VALUES (?, ?, 2025, 1, ?, ?, ?, ?, ?), (?, ?, 2025, "
            "2, ?, ?, "
            "?, ?, ?)",
            {id * 10, id, jahrgangId, jahrgangId, po, gs, nw, id * 10 + 1, id, jahrgangId, jahrgangId, po, gs,
             nw});
        int sort = 0;
        for (const QString &n : noten) {
            // split() keeps empty parts, so the places stay fixed: "6:2::-" gives subject 6, grade
            // 2, an empty course kind and "-" for AufZeugnis. The default "+" applies only when
            // the fourth part is absent altogether.
            const QStringList t = n.split(':');
            sql("INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, NotenKrz, Kursart, AufZeugnis, "
                "Hochrechnung, Sortierung) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {id * 10 + 1, t.value(0).toInt(), t.value(1), t.value(2), t.value(3, "+"),
                 t.size() > 4 ? QVariant(t.value(4).toInt()) : QVariant(), ++sort});
        }
    }

    // Declared before the connection, so the connection is destroyed first and the directory with
    // its file after it.
    QTemporaryDir m_dir;
    db::Connection con;
};

} // namespace

TEST(PrognoseLaufNiveau, KursartenDerArbeitstabelle)
{
    const struct
    {
        const char *kursart, *niveau;
    } faelle[] = {{"WP1", "WP"}, {"wpu", "WP"}, {"E", "E"},   {"G", "G"},
                  {"", "P"},     {"PUT", "P"},  {"PUK", "P"}, {"ZK", "S"}};
    // The pairs "WP1" and "wpu" show that the mapping ignores case and what follows the prefix;
    // "ZK" gets a level of its own, which the row reading below leaves out.
    for (const auto &f : faelle) {
        EXPECT_EQ(PlanspielNiveau(f.kursart), QString::fromUtf8(f.niveau)) << f.kursart;
    }
}

TEST_F(PrognoseLaufTest, ZeilenWieImPlanspiel)
{
    schueler(1, "Adam", 1, {"1:2-:E", "2:3:G", "8:1:", "9:AT:", "6:2::-", "7:3:::1", "4:4:WP", "5:3:ZK"});
    std::vector<PrognoseFachZeile> zeilen;
    QString f;
    // 11 is the section of student 1 in term 2. Of the eight grades five remain, in the order D,
    // E, KR, F, IF.
    ASSERT_TRUE(PlanspielZeilenLesen(con, 11, zeilen, &f)) << f.toStdString();
    // not on the certificate (SP) and projections (KU) are left out; "ZK" is no main course kind
    ASSERT_EQ(zeilen.size(), 5u);
    // The tendency is cut off: "2-" is delivered as the plain digit.
    EXPECT_EQ(zeilen[0].note, "2");
    EXPECT_EQ(zeilen[0].kursart, "E");
    EXPECT_EQ(zeilen[1].fachgruppe, "FS");
    EXPECT_EQ(zeilen[2].fachgruppe, "RE");
    EXPECT_EQ(zeilen[2].kursart, "P");
    EXPECT_EQ(zeilen[3].note, ""); // a grade key without a digit 1 to 6
    EXPECT_EQ(zeilen[4].kursart, "WP");
    EXPECT_EQ(zeilen[4].fachName, "Informatik");
}

TEST_F(PrognoseLaufTest, ErgebnisProSchueler)
{
    // grade 9: ESA with two FG2 deficits against one in FG1 missed, re-examination names
    schueler(1, "Adam", 1, {"1:5:", "3:4:", "2:3:G", "4:5:WP", "5:3:", "6:2:", "7:5:", "8:2:"}, "APO-SI05", 3,
             4);
    // grade 10, newer regulation: MSA
    schueler(2, "Berg", 2,
             {"1:3:G", "2:3:E", "3:4:E", "4:3:WP", "5:3:", "10:3:G", "11:4:", "6:2:", "7:3:", "8:2:"},
             "GE/APO-SI20/...", QVariant(), 3);
    PrognoseLaufErgebnis e;
    QString f;
    // A fixed time replaces the system clock, so that nothing in the report depends on when the
    // test runs.
    const auto uhr = [] { return QDateTime(QDate(2026, 6, 19), QTime(9, 5, 7)); };
    ASSERT_TRUE(PrognoseFuerSchueler(con, 1, false, e, &f, uhr)) << f.toStdString();
    EXPECT_EQ(e.ergebnis, "OA");
    EXPECT_EQ(e.npFaecher, "Deutsch, Informatik, Kunst");
    EXPECT_EQ(e.klasse, "9a");
    EXPECT_EQ(e.protokoll.value(0), "Name :Adam, Kim, (Jg:09)");

    // The same result object is passed again, so the values of the first student must be replaced,
    // not added to.
    ASSERT_TRUE(PrognoseFuerSchueler(con, 2, true, e, &f, uhr)) << f.toStdString();
    EXPECT_EQ(e.ergebnis, "MSA");
    // The long regulation key "GE/APO-SI20/..." is reduced to its middle part in the report.
    EXPECT_TRUE(e.protokoll.contains("<A href=\"APOVer\">APOVer</A>   : <B>APO-SI20</B>"));

    // No student 99 exists, so the run returns false and gives its reason in the error text.
    EXPECT_FALSE(PrognoseFuerSchueler(con, 99, false, e, &f));
    EXPECT_EQ(f, "Für den Schüler 99 gibt es keinen Lernabschnitt im aktuellen Halbjahr.");
}

TEST_F(PrognoseLaufTest, EineSerieSiehtJedenSchuelerWieAllein)
{
    // one wrapper for a run of students: each result and report as a run of its own gives
    schueler(1, "Adam", 1, {"1:5:", "3:4:", "2:3:G", "4:5:WP", "5:3:", "6:2:", "7:5:", "8:2:", "9:4:"},
             "APO-SI05", 3, 4);
    schueler(2, "Berg", 2,
             {"1:3:G", "2:3:E", "3:4:E", "4:3:WP", "5:3:", "10:3:G", "11:4:", "6:2:", "7:3:", "8:2:"},
             "GE/APO-SI20/...", QVariant(), 3);
    schueler(3, "Cem", 3, {"1:3:", "3:3:"});
    const auto uhr = [] { return QDateTime(QDate(2026, 6, 19), QTime(9, 5, 7)); };
    for (const bool html : {false, true}) {
        PrognoseSerie serie(html);
        // The overload that takes a series has no clock parameter, so the clock is set once on the
        // calculation inside it. Otherwise the reports could differ from the single runs in their
        // time.
        serie.wrapper().PrognoseBerechnung().setUhr(uhr);
        // Each student comes twice and, after the first, each time behind a different predecessor:
        // 2 follows 1 and later 3. Values left by the previous student would show up in the
        // comparison.
        for (const int id : {1, 2, 3, 1, 3, 2}) {
            PrognoseLaufErgebnis allein, inSerie;
            QString f;
            ASSERT_TRUE(PrognoseFuerSchueler(con, id, html, allein, &f, uhr)) << f.toStdString();
            ASSERT_TRUE(PrognoseFuerSchueler(con, id, serie, inSerie, &f)) << f.toStdString();
            EXPECT_EQ(inSerie.ergebnis, allein.ergebnis) << id;
            EXPECT_EQ(inSerie.npFaecher, allein.npFaecher) << id;
            EXPECT_EQ(inSerie.protokoll, allein.protokoll) << id;
            // Only student 1 has a grade in French (subject 9), so the entry for "F" has to
            // disappear again when student 2 or 3 follows.
            EXPECT_EQ(serie.wrapper().PM2Fach("F"), id == 1 ? "EF1" : "") << id;
        }
    }
}

TEST_F(PrognoseLaufTest, KommandozeileUeberDieJahrgaenge9Und10)
{
    schueler(1, "Adam", 1, {"1:5:", "3:4:", "2:3:G", "4:5:WP", "5:3:", "6:2:", "7:5:", "8:2:"}, "", 3, 4);
    schueler(2, "Berg", 2, {"1:3:G", "2:3:E", "3:4:E", "4:3:WP", "5:3:", "10:3:G", "11:4:", "6:2:", "7:3:"},
             "", 3, 3);
    schueler(3, "Cem", 3, {"1:3:", "3:3:"});
    // The connection is closed before the child process opens the same file.
    con.close();
    QProcess p;
    // Without student IDs the program picks the students itself, here those of grades 9 and 10.
    p.start(QStringLiteral(TESSIL_RULES_EXE), {"prognose", "--db", datei()});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(
        out.contains("Schüler 1: Adam, Kim (Klasse 9a, Jahrgang 09)\nPrognose: OA\nNachprüfungsfächer: "
                     "Deutsch, Informatik, Kunst\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("Schüler 2: Berg, Kim (Klasse 10b, Jahrgang 10)\nPrognose: MSA\n"))
        << out.toStdString();
    EXPECT_FALSE(out.contains("Schüler 3")); // grade 8 is not run
    EXPECT_FALSE(out.contains("<B>"));

    // An ID after the options limits the run to that student.
    p.start(QStringLiteral(TESSIL_RULES_EXE), {"prognose", "--db", datei(), "--html", "2"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(html.contains("  Prognose : <B>MSA</B>\n")) << html.toStdString();
    EXPECT_FALSE(html.contains("Schüler 1"));

    p.start(QStringLiteral(TESSIL_RULES_EXE), {"prognose", "--db", datei(), "x"});
    ASSERT_TRUE(p.waitForFinished(60000));
    // An argument that is no number ends the program with exit code 1 and a message on the error
    // stream.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).trimmed(),
              "tessil-rules: \"x\" ist keine Schüler-ID.");
}
