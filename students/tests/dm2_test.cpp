// The student detail module on a real school database (SQLite file and the MariaDB test
// server): section list and texts, course teachers, vocational oral-exam limits, absences,
// partial grades and report-template assignment.

#include <QDate>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "server/schema/ddlgenerator.h"
#include "server/testsupport/schematestdatabase.h"
#include "signin/settings.h"
#include "students/dm2.h"

namespace {

using dbtest::Backend;

// Prepares a database with empty tables and the data modules for each test, and replaces the
// message dialogs by a handler that records their texts. Tests fill the tables with schule() and
// schueler(), then open the queries of DM2 and check fields, messages and stored rows.
class DM2Test : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        // No database with a skip text means that the backend is not available here, and the test
        // is skipped. No database without such a text is a failure. Both macros leave SetUp at
        // once.
        QString skip, error;
        db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        if (!db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        // The tests insert fixed keys such as student 100 or term 10, so rows left from an earlier
        // test would collide with them.
        for (const char *t : {"EigeneSchule",
                              "Schuljahresabschnitte",
                              "EigeneSchule_Jahrgaenge",
                              "Klassen",
                              "Schueler",
                              "SchuelerLernabschnittsdaten",
                              "Kurse",
                              "KursLehrer",
                              "K_Lehrer",
                              "SchuelerBKFaecher",
                              "SchuelerFehlstunden",
                              "SchuelerEinzelleistungen",
                              "SchuelerLeistungsdaten",
                              "ZuordnungReportvorlagen",
                              "SchuelerZuweisungen",
                              "EigeneSchule_Faecher",
                              "SchuelerAbiFaecher",
                              "SchuelerFHR",
                              "EigeneSchule_Kursart",
                              "K_Ankreuzfloskeln",
                              "SchuelerAnkreuzfloskeln"})
            conn().execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // The handler keeps the text and takes the next prepared answer. With no answer prepared
        // it returns the default for the buttons shown, so no test waits for a user. It holds this
        // pointer and is therefore removed in TearDown.
        util::SetMessageDialogHandler([this](const QString &text, int, int buttons, int) {
            meldungen.push_back(text);
            if (antworten.empty())
                return util::DefaultMessageDialogResult(buttons);
            const int a = antworten.front();
            antworten.pop_front();
            return a;
        });
        // The modules are created in this order and freed in the reverse one.
        rest::CreateDM_REST();
        createDM1(&conn());
        createDM2(&conn());
    }

    // googletest calls TearDown after a skipped or failed SetUp too, so the free functions can run
    // without the modules having been created.
    void TearDown() override
    {
        freeDM2();
        freeDM1();
        rest::FreeDM_REST();
        util::SetMessageDialogHandler({});
    }

    db::Connection &conn() { return db->conn; }

    // A failed statement is reported with its text and the database's message, but the test goes
    // on.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        EXPECT_TRUE(conn().execute(sql, params))
            << sql.toStdString() << ": " << conn().lastErrorText().toStdString();
    }

    // A school of the form with two terms of 2023, grade level 05 and class 5a.
    void schule(const char *schulform)
    {
        // The form matters to several tests, because texts and course kinds depend on it. The keys
        // are fixed: terms 10 and 11, level 5 and class 20, which belongs to the second term and
        // names 6a as its follow-up class.
        exec(
            QStringLiteral("INSERT INTO EigeneSchule (ID, SchulformKrz, BezAbschnitt1, BezAbschnitt2) VALUES "
                           "(1, ?, '1. Hj', '2. Hj')"),
            {QString::fromLatin1(schulform)});
        exec(QStringLiteral(
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (10, 2023, 1), (11, 2023, 2)"));
        exec(QStringLiteral(
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe, Sichtbar) "
            "VALUES (5, '05', '05', 'SI', '+')"));
        exec(QStringLiteral(
            "INSERT INTO Klassen (ID, Klasse, Jahrgang_ID, Schuljahresabschnitts_ID, FKlasse) VALUES "
            "(20, '5a', 5, 11, '6a')"));
        // The lists are read again, so that they hold the rows just inserted. A failed ASSERT here
        // leaves only this helper, not the test that called it.
        for (TDMQuery *q : {DM1->qryEigeneSchule, DM1->qrySchuljahresabschnitte,
                            DM1->qryEigeneSchule_Jahrgaenge, DM1->qryAlleKlassen}) {
            q->close();
            ASSERT_TRUE(q->open()) << q->objectName().toStdString() << ": " << q->lastError().toStdString();
        }
    }

    void schueler(qint64 id, const char *gliederung)
    {
        exec(QStringLiteral(
                 "INSERT INTO Schueler (ID, Name, Status, Geschlecht, Schuljahresabschnitts_ID) VALUES "
                 "(?, 'Meyer', 2, 3, 11)"),
             {id});
        // The section's key is ten times the student's, so student 100 has section 1000, the
        // number the tests below use directly. It is a real section of term 11 without a class
        // change.
        exec(QStringLiteral(
                 "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                 "Klassen_ID, Jahrgang_ID, WechselNr, Hochrechnung, ASDSchulgliederung) VALUES "
                 "(?, ?, 11, 20, 5, 0, 0, ?)"),
             {id * 10, id, QString::fromLatin1(gliederung)});
    }

    // The current student as the student list shows it (its section's branch among the columns).
    void aktuellerSchueler(qint64 id)
    {
        TDMQuery *q = DM1->qrySchueler;
        q->close();
        // The join takes the section of the student's current term with WechselNr 0, so a part
        // before a class change does not add a second row. A student without such a section still
        // appears, with an empty branch.
        q->setSql(
            QStringLiteral("select LA.ASDSchulgliederung, S.* from Schueler S left join "
                           "SchuelerLernabschnittsdaten LA on LA.Schueler_ID=S.ID and LA.WechselNr=0 and "
                           "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID where S.ID=:SID"));
        q->setParam(QStringLiteral("SID"), id);
        ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    }

    // Looks for a part of the text, so a test can name the telling words of a message and leave
    // out the rest.
    bool gemeldet(const QString &teil) const
    {
        for (const QString &m : meldungen)
            if (m.contains(teil))
                return true;
        return false;
    }

    // The database comes from SchemaTestDatabases and is not freed by the fixture.
    dbtest::TestDatabase *db = nullptr;
    std::vector<QString> meldungen;
    // Answers for the message dialogs, taken from the front in the order in which the dialogs
    // appear.
    std::deque<int> antworten;
};

// ---------------------------------------------------------------- sections

TEST(DM2Texte, SemesterBezOfSectionRows)
{
    struct Fall
    {
        int abschnitt;
        const char *jahrgang;
        int wechselNr, hochrechnung;
        const char *schulform;
        const char *erwartet;
    };
    // An empty level leaves out its "Jg." part. Term number 3 has no term text, although one is
    // passed in. At GY the first change reads "vor Wechsel" and later ones are numbered. At BK and
    // SB the number is shown, for the first change as well.
    const Fall faelle[] = {
        {1, "05", 0, 0, "GY", "2023/24, 1. Hj, Jg. 05, Kl. 5a"},
        {2, "", 0, 0, "GY", "2023/24, 2. Hj, Kl. 5a"},
        {3, "05", 0, 0, "GY", "2023/24, Jg. 05, Kl. 5a"},
        {1, "05", 1, 0, "GY", "2023/24, 1. Hj, Jg. 05, Kl. 5a (vor Wechsel)"},
        {1, "05", 2, 0, "GY", "2023/24, 1. Hj, Jg. 05, Kl. 5a (vor 2. Wechsel)"},
        {1, "05", 1, 0, "BK", "2023/24, 1. Hj, Jg. 05, Kl. 5a (vor 1. Wechsel)"},
        {1, "05", 2, 0, "SB", "2023/24, 1. Hj, Jg. 05, Kl. 5a (vor 2. Wechsel)"},
        {1, "05", 0, 7, "GY", "2023/24, 1. Hj, Jg. 05, Kl. 5a (temp. Hochrechnung!)"},
    };
    for (const Fall &f : faelle) {
        // Case 3 gets the text "2. Hj" here, yet its expected line has no term. The term number
        // thus decides, not whether a text was given.
        const QString bez = f.abschnitt == 1 ? QStringLiteral("1. Hj") : QStringLiteral("2. Hj");
        EXPECT_EQ(TDM2::SemesterBezText(2023, f.abschnitt, bez, QString::fromLatin1(f.jahrgang),
                                        QStringLiteral("5a"), f.wechselNr, f.hochrechnung,
                                        QString::fromLatin1(f.schulform))
                      .toStdString(),
                  f.erwartet);
    }
    // The second year is cut to two digits and padded, so the turn of the century gives "00" and
    // not "0" or "100".
    EXPECT_EQ(TDM2::JahrText(1999), QStringLiteral("1999/00"));
}

TEST_P(DM2Test, SectionListShowsRealAndOwnProjectionSectionsOnce)
{
    schule("GY");
    // The student is inserted by hand, because schueler() would add a section 1000 to the list
    // under test.
    exec(
        QStringLiteral("INSERT INTO Schueler (ID, Name, Status, Geschlecht, Schuljahresabschnitts_ID) VALUES "
                       "(100, 'Meyer', 2, 3, 11)"));
    // A section without projection mark (NULL) is a real section and must be listed once.
    exec(QStringLiteral(
        "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID, "
        "Jahrgang_ID, WechselNr, Hochrechnung) VALUES (1, 100, 11, 20, 5, 0, NULL), (2, 100, 11, 20, 5, 1, "
        "0), "
        "(3, 100, 11, 20, 5, 2, 0), (4, 100, 10, 20, 5, 0, 7), (5, 100, 10, 20, 5, 0, 8)"));
    // The overview stores a projection section with its year and term but without term row.
    exec(QStringLiteral(
        "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Jahr, Abschnitt, Jahrgang_ID, "
        "Hochrechnung) VALUES (6, 100, 2024, 2, 5, 7)"));
    // The statement is built for user 7: real sections and this user's projections. Section 5
    // belongs to user 8 and must not appear.
    DM2->LernAbschnittSQL(7);
    TDMQuery *la = DM2->qrySchuelerLernabschnitte;
    la->setParam(QStringLiteral("SID"), 100);
    ASSERT_TRUE(la->open()) << la->lastError().toStdString();

    ASSERT_TRUE(la->first());
    EXPECT_EQ(la->fieldByName(QStringLiteral("ID"))->asInteger(), 6);
    // Section 6 has its year and term in its own columns and leads the list, because 2024 is the
    // latest year. It has no class, so "Kl. " is followed directly by the blank before the
    // bracket.
    EXPECT_EQ(la->fieldByName(QStringLiteral("SemesterBez"))->asString().toStdString(),
              "2024/25, 2. Hj, Jg. 05, Kl.  (temp. Hochrechnung!)");
    // The later term comes first, and within it the current section before those with WechselNr 1
    // and 2. Section 4 follows with the earlier term.
    const std::vector<std::pair<int, const char *>> erwartet = {
        {1, "2023/24, 2. Hj, Jg. 05, Kl. 5a"},
        {2, "2023/24, 2. Hj, Jg. 05, Kl. 5a (vor Wechsel)"},
        {3, "2023/24, 2. Hj, Jg. 05, Kl. 5a (vor 2. Wechsel)"},
        {4, "2023/24, 1. Hj, Jg. 05, Kl. 5a (temp. Hochrechnung!)"},
    };
    // The one added is section 6, checked above. Counting the rows also catches a section listed
    // twice, as the one with NULL in Hochrechnung could be.
    ASSERT_EQ(la->recordCount(), int(erwartet.size()) + 1);
    la->next();
    for (const auto &[id, text] : erwartet) {
        EXPECT_EQ(la->fieldByName(QStringLiteral("ID"))->asInteger(), id);
        EXPECT_EQ(la->fieldByName(QStringLiteral("SemesterBez"))->asString().toStdString(), text);
        EXPECT_EQ(la->fieldByName(QStringLiteral("Klasse"))->asString(), QStringLiteral("5a"));
        // The follow-up class comes from the class row, so a section that has class 20 shows its
        // 6a.
        EXPECT_EQ(la->fieldByName(QStringLiteral("StandardFolgeklasse"))->asString(), QStringLiteral("6a"));
        la->next();
    }

    // A qualification entered on a section marks the section as one with a qualification.
    ASSERT_TRUE(la->locate(QStringLiteral("ID"), 2));
    ASSERT_TRUE(la->edit());
    // Setting the field changes AbschlussArt at once, before the post. The query after the post
    // shows that the derived value is stored too.
    la->fieldByName(QStringLiteral("Abschluss"))->setValue(QStringLiteral("HA10"));
    EXPECT_EQ(la->fieldByName(QStringLiteral("AbschlussArt"))->asInteger(), 1);
    ASSERT_TRUE(la->post()) << la->lastError().toStdString();
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("SELECT AbschlussArt FROM SchuelerLernabschnittsdaten WHERE ID = 2"))
                  .toInt(),
              1);
}

// ---------------------------------------------------------------- grade rows

TEST_P(DM2Test, GradeRowsShowWeightingsAndCourseTeachers)
{
    schule("BK");
    schueler(100, "C01");
    // This number and the branch C01 are what the weighting hook is expected to receive for
    // section 1000.
    exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Fachklasse_ID = 3 WHERE ID = 1000"));
    exec(QStringLiteral(
        "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname) VALUES (5, 'ABC', 'Abel'), (7, 'XYZ', 'Xaver')"));
    // Course 30 has a leader with 3 hours, course 31 has neither leader nor hours. With the
    // further teachers below, both ways of building the teacher text are covered.
    exec(QStringLiteral("INSERT INTO Kurse (ID, KurzBez, Lehrer_ID, WochenstdKL) VALUES (30, 'D-GK1', 5, 3), "
                        "(31, 'E-GK1', NULL, NULL)"));
    exec(QStringLiteral(
        "INSERT INTO KursLehrer (Kurs_ID, Lehrer_ID, Anteil) VALUES (30, 7, 1.5), (31, 7, 2)"));
    exec(QStringLiteral(
        "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID, Hochrechnung, "
        "Sortierung) VALUES (77, 1000, 1, 30, 0, 1), (78, 1000, 2, 31, 0, 2), (79, 1000, 3, NULL, 0, 3)"));
    TTessilSettings einstellungen;
    TTessilSettings *vorher = TessilSettings;
    TessilSettings = &einstellungen;
    // Puts the global settings pointer back on any way out, including the return of a failed
    // ASSERT. It is declared after einstellungen and so destroyed before it, which keeps the
    // pointer from outliving the settings it points to.
    struct Zurueck
    {
        TTessilSettings *alt;
        ~Zurueck() { TessilSettings = alt; }
    } zurueck{vorher};
    QString gefragt;
    // The weighting is derived from the subject, so a value shown in the wrong row would be
    // noticed: subject 1 gives "2 / 1" and subject 3 gives "4 / 1". The arguments of the last call
    // are kept for the check at the end.
    DM2->hooks.gewichtungen = [&gefragt](qint64 fach, const QString &gl, qint64 fk, int &ab, int &bb) {
        gefragt = QStringLiteral("%1/%2/%3").arg(fach).arg(gl).arg(fk);
        ab = int(fach) + 1;
        bb = 1;
        return true;
    };
    DM2->qrySchuelerLernabschnitte->setParam(QStringLiteral("SID"), 100);
    ASSERT_TRUE(DM2->qrySchuelerLernabschnitte->open());
    TDMQuery *q = DM2->qrySchuelerLeistungen;
    q->setParam(QStringLiteral("ID"), 1000);
    struct Fall
    {
        bool gewichtung, kurslehrer;
        const char *erwartet[3][2]; // per row: Gewichtung, WeitereKursLehrer
    };
    // For course 30 the leader comes first with the course's hours, then the further teacher with
    // his share, with a decimal comma and one place. Course 31 has no leader, so only XYZ appears,
    // and the row without a course stays empty.
    const Fall faelle[] = {
        {true, true, {{"2 / 1", "ABC (3,0),XYZ (1,5)"}, {"3 / 1", "XYZ (2,0)"}, {"4 / 1", ""}}},
        {false, false, {{"", ""}, {"", ""}, {"", ""}}},
    };
    for (const Fall &f : faelle) {
        // The settings change between two openings of the query, so the fields must be worked out
        // anew from them.
        einstellungen.FZeigeGewichtung = f.gewichtung;
        einstellungen.FPrivateSettings.KurslehrerZeigen = f.kurslehrer;
        q->close();
        ASSERT_TRUE(q->open()) << q->lastError().toStdString();
        ASSERT_EQ(q->recordCount(), 3);
        q->first();
        for (const auto &row : f.erwartet) {
            EXPECT_EQ(q->fieldByName(QStringLiteral("Gewichtung"))->asString().toStdString(), row[0]);
            EXPECT_EQ(q->fieldByName(QStringLiteral("WeitereKursLehrer"))->asString().toStdString(), row[1]);
            q->next();
        }
    }
    // The last question came from the third row: subject 3, branch C01 and Fachklasse 3.
    EXPECT_EQ(gefragt, QStringLiteral("3/C01/3"));
}

// ---------------------------------------------------------------- examination rows

TEST_P(DM2Test, AbiturRowsTextsAndChecks)
{
    schule("GY");
    schueler(100, "A01");
    exec(QStringLiteral(
        "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, SortierungS2) VALUES (1, 'D', 1), (2, 'M', 2), "
        "(3, 'E', 3), (4, 'BI', 4), (5, 'SP', 5)"));
    exec(QStringLiteral("INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, AbiFach, P12_1, R12_1, "
                        "P12_2, AbiPruefErgebnis) "
                        "VALUES (1, 100, 1, '1', '10', '/', '11', 9), (2, 100, 2, '2', '12', NULL, '12', 8), "
                        "(3, 100, 3, '3', NULL, "
                        "NULL, NULL, 7), (4, 100, 4, '4', NULL, NULL, NULL, NULL), (5, 100, 5, NULL, NULL, "
                        "NULL, NULL, NULL)"));
    TDMQuery *q = DM2->qrySchuelerAbiFaecher;
    q->setParam(QStringLiteral("S_ID"), 100);
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    // The "/" in R12_1 puts the points of that half-year in brackets. P12_2 has no mark and is
    // shown as it is.
    EXPECT_EQ(q->fieldByName(QStringLiteral("PS12_1"))->asString(), QStringLiteral("[10]"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("PS12_2"))->asString(), QStringLiteral("11"));

    // Exactly four results among the subjects 1 to 4.
    struct Fall
    {
        const char *aenderung;
        bool vollstaendig;
    };
    // The changes build on each other. First the subjects 1 to 3 have a result and 4 has none,
    // then there are exactly four. Last, a second subject numbered 1 with a result makes five,
    // which is refused as well.
    const Fall faelle[] = {
        {"UPDATE SchuelerAbiFaecher SET AbiPruefErgebnis = NULL WHERE ID = 4", false},
        {"UPDATE SchuelerAbiFaecher SET AbiPruefErgebnis = 6 WHERE ID = 4", true},
        {"UPDATE SchuelerAbiFaecher SET AbiFach = '1', AbiPruefErgebnis = 5 WHERE ID = 5", false},
    };
    for (const Fall &f : faelle) {
        exec(QString::fromLatin1(f.aenderung));
        meldungen.clear();
        EXPECT_EQ(DM2->AbiPruefungenVollstaendig(100), f.vollstaendig) << f.aenderung;
        // The message must appear exactly when the check fails, so a complete set passes without a
        // dialog.
        EXPECT_EQ(gemeldet(QStringLiteral("Prüfungsergebnisse unvollständig")), !f.vollstaendig);
    }

    // A value of an oral-exam column only for the subjects 1 to 3.
    exec(QStringLiteral("UPDATE SchuelerAbiFaecher SET AbiFach = NULL, MdlPruefErgebnis = 4 WHERE ID = 5"));
    // The row was changed past the open query, so the query is read again before its field is
    // checked.
    q->close();
    ASSERT_TRUE(q->open());
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 5));
    meldungen.clear();
    // "123" lists the subject numbers that may have a value in this column. Row 5 has no number,
    // so the check fails, clears the 4 and stores the row. This is why the query is back in Browse
    // and the column is NULL in the table.
    EXPECT_FALSE(DM2->AbiFachPruefen(q->fieldByName(QStringLiteral("MdlPruefErgebnis")),
                                     QStringLiteral("123"), QString(), QStringLiteral("4")));
    EXPECT_TRUE(gemeldet(QStringLiteral("Eingabe nur bei 1.-3. Abiturfach erlaubt")));
    EXPECT_EQ(q->state(), db::DatasetState::Browse);
    EXPECT_TRUE(conn()
                    .scalar(QStringLiteral("SELECT MdlPruefErgebnis FROM SchuelerAbiFaecher WHERE ID = 5"))
                    .isNull());
    // Row 1 is subject 1 of the exam, one of the allowed numbers, so the same check passes.
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
    EXPECT_TRUE(DM2->AbiFachPruefen(q->fieldByName(QStringLiteral("MdlPruefErgebnis")), QStringLiteral("123"),
                                    QString(), QStringLiteral("4")));
}

// The shown points follow the rows of each open, also when the subject rows' fields are made anew.
TEST_P(DM2Test, AbiturPointsFollowEachOpenAndNewFields)
{
    schule("GY");
    schueler(100, "A01");
    exec(QStringLiteral("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, SortierungS2) VALUES (1, 'D', 1)"));
    // One half-year has points with a mark, one has points without, and P12_2 is empty, so the
    // three ways to show points are covered.
    exec(QStringLiteral("INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, P12_1, R12_1, P13_2) "
                        "VALUES (1, 100, 1, '10', '/', '04')"));
    // Reads the query from DM2 at each call, so it also works after the module has been made anew.
    // The raw value is returned, because asString could not tell NULL from an empty text.
    const auto punkte = [](const char *feld) {
        TDMQuery *q = DM2->qrySchuelerAbiFaecher;
        q->close();
        q->setParam(QStringLiteral("S_ID"), 100);
        EXPECT_TRUE(q->open()) << q->lastError().toStdString();
        return q->fieldByName(QString::fromLatin1(feld))->value();
    };
    EXPECT_EQ(punkte("PS12_1"), QVariant(QStringLiteral("[10]")));
    // The points are text, so the leading zero is kept.
    EXPECT_EQ(punkte("PS13_2"), QVariant(QStringLiteral("04")));
    // Without points the shown field is NULL and not an empty pair of brackets.
    EXPECT_TRUE(punkte("PS12_2").isNull());
    // The mark moves from the first half-year to the second. Text remembered from the opening
    // before would still show brackets around the 10.
    exec(QStringLiteral("UPDATE SchuelerAbiFaecher SET R12_1 = NULL, P12_2 = '07', R12_2 = '/' WHERE ID = 1"));
    EXPECT_EQ(punkte("PS12_1"), QVariant(QStringLiteral("10")));
    EXPECT_EQ(punkte("PS12_2"), QVariant(QStringLiteral("[07]")));
    // a data module made anew has fields of its own
    freeDM2();
    createDM2(&conn());
    // Both half-years now have a mark, and the new module's fields must show both in brackets.
    exec(QStringLiteral("UPDATE SchuelerAbiFaecher SET R12_1 = '/' WHERE ID = 1"));
    EXPECT_EQ(punkte("PS12_1"), QVariant(QStringLiteral("[10]")));
    EXPECT_EQ(punkte("PS12_2"), QVariant(QStringLiteral("[07]")));
}

TEST_P(DM2Test, TechnicalCollegeRowsUseTheirOwnStatements)
{
    TDMQuery *q = DM2->qrySchuelerFHR;
    q->setParam(QStringLiteral("ID"), 100);
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    // The insert statement must name this column, which shows that it is in place before the first
    // row is stored.
    EXPECT_TRUE(q->insertSql().contains(QStringLiteral("JSII_3_2_W")));
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Schueler_ID"))->setValue(100);
    q->fieldByName(QStringLiteral("FHRErreicht"))->setValue(QStringLiteral("+"));
    q->fieldByName(QStringLiteral("Note"))->setValue(QStringLiteral("2,4"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // After the post the row holds the key the database generated, and the direct query below
    // finds the row by it.
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->value().toLongLong();
    EXPECT_GT(id, 0);
    // The text field follows the stored sign: "+" reads "Ja" and "-" reads "Nein". It is checked
    // after both posts, so it must be worked out again on a change.
    EXPECT_EQ(q->fieldByName(QStringLiteral("FHRErreichtText"))->asString(), QStringLiteral("Ja"));
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("FHRErreicht"))->setValue(QStringLiteral("-"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(q->fieldByName(QStringLiteral("FHRErreichtText"))->asString(), QStringLiteral("Nein"));
    EXPECT_EQ(
        conn().scalar(QStringLiteral("SELECT FHRErreicht FROM SchuelerFHR WHERE ID = ?"), {id}).toString(),
        QStringLiteral("-"));
    // This query writes through its own statements, so post and remove return true. The queries
    // whose handlers write themselves return false instead.
    ASSERT_TRUE(q->remove()) << q->lastError().toStdString();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerFHR")).toInt(), 0);
}

TEST_P(DM2Test, GeneralCourseKindsOfTheSchool)
{
    struct Fall
    {
        const char *schulform;
        const char *erwartet; // KursartAllg:InternKrz:Bezeichnung, sorted
    };
    // Kinds that differ only in detail fall together: LK1 and LK2 give one LK, GKS gives GK, and
    // both take the general name. PUK stays as it is. The form H gets DK in addition, which the
    // school's table does not hold.
    const Fall faelle[] = {
        {"GY", "GK:GK:Grundkurs|LK:LK:Leistungskurs|PUK:PUK:Pflichtunterricht"},
        {"H",
         "DK:DK:Differenzierungskurs (G- und E-Kurs-Teilnehmer)|GK:GK:Grundkurs|LK:LK:Leistungskurs|PUK:PUK:"
         "Pflichtunterricht"},
    };
    for (const Fall &f : faelle) {
        // schule() inserts fixed keys, so its rows from the case before must go first.
        conn().execute(QStringLiteral("DELETE FROM EigeneSchule"));
        conn().execute(QStringLiteral("DELETE FROM Schuljahresabschnitte"));
        conn().execute(QStringLiteral("DELETE FROM EigeneSchule_Jahrgaenge"));
        conn().execute(QStringLiteral("DELETE FROM Klassen"));
        conn().execute(QStringLiteral("DELETE FROM EigeneSchule_Kursart"));
        schule(f.schulform);
        exec(QStringLiteral(
            "INSERT INTO EigeneSchule_Kursart (ID, Kursart, InternBez, Bezeichnung) VALUES (1, 'LK1', "
            "'LK1', 'Leistungskurs 1'), (2, 'GKS', 'GKS', 'Grundkurs schriftlich'), (3, 'PUK', 'PUK', "
            "'Pflichtunterricht'), (4, 'LK2', 'LK2', 'Leistungskurs 2')"));
        // The memory table is filled when it is opened, from the school's course kinds. Both are
        // closed, so that neither keeps rows of the form tested before.
        DM2->qryEigeneSchule_Kursart->close();
        db::MemTable *t = DM2->mdKursartAllg;
        t->close();
        ASSERT_TRUE(t->open());
        QStringList zeilen;
        for (t->first(); !t->eof(); t->next())
            zeilen << t->fieldByName(QStringLiteral("KursartAllg"))->asString() + u':' +
                          t->fieldByName(QStringLiteral("InternKrz"))->asString() + u':' +
                          t->fieldByName(QStringLiteral("Bezeichnung"))->asString();
        EXPECT_EQ(zeilen.join(u'|').toStdString(), f.erwartet);
    }
}

// ---------------------------------------------------------------- catalogue texts

TEST_P(DM2Test, TickBoxSubjectsAndRefreshedSubjectLookups)
{
    exec(QStringLiteral(
        "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung) VALUES (1, 'D', 'Deutsch')"));
    // The three phrases give the three kinds of subject text: one with a subject, one without a
    // subject of the ASV kind, and one with neither. FachSortierung sets their order in the list.
    exec(QStringLiteral(
        "INSERT INTO K_Ankreuzfloskeln (ID, Fach_ID, IstASV, FachSortierung, Sortierung) VALUES "
        "(1, 1, 0, 1, 1), (2, NULL, 1, 2, 1), (3, NULL, 0, 3, 1)"));
    exec(QStringLiteral(
        "INSERT INTO SchuelerAnkreuzfloskeln (Abschnitt_ID, Floskel_ID) VALUES (1000, 1), (1000, 2), "
        "(1000, 3)"));
    TDMQuery *akf = DM2->qrySchuelerAKF_Faecher;
    akf->setParam(QStringLiteral("AID"), 1000);
    ASSERT_TRUE(akf->open()) << akf->lastError().toStdString();
    QStringList faecher;
    for (akf->first(); !akf->eof(); akf->next())
        faecher << akf->fieldByName(QStringLiteral("Fach"))->asString();
    EXPECT_EQ(faecher, (QStringList{QStringLiteral("D (Deutsch)"),
                                    QStringLiteral("ASV (Arbeits- und Sozialverhalten)"),
                                    QStringLiteral("SONST (Sonstiges)")}));

    // A changed subject abbreviation reaches the grade rows once the lookups are refreshed.
    exec(QStringLiteral("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Hochrechnung) VALUES "
                        "(77, 1000, 1, 0)"));
    // The subject list is opened before the grade rows, because the abbreviation shown there is
    // looked up in it.
    ASSERT_TRUE(DM2->qryEigeneSchule_Faecher->open());
    TDMQuery *ld = DM2->qrySchuelerLeistungen;
    ld->setParam(QStringLiteral("ID"), 1000);
    ASSERT_TRUE(ld->open());
    EXPECT_EQ(ld->fieldByName(QStringLiteral("FachKrz"))->asString(), QStringLiteral("D"));
    exec(QStringLiteral("UPDATE EigeneSchule_Faecher SET FachKrz = 'DE' WHERE ID = 1"));
    // The grade rows stay open all the while. "DE" can therefore reach them only through the
    // refreshed lookup, not through a new reading of their own.
    DM2->qryEigeneSchule_Faecher->close();
    ASSERT_TRUE(DM2->qryEigeneSchule_Faecher->open());
    DM2->LookupListenAktualisieren(DM2->qryEigeneSchule_Faecher);
    EXPECT_EQ(ld->fieldByName(QStringLiteral("FachKrz"))->asString(), QStringLiteral("DE"));
}

TEST_P(DM2Test, NewLanguageExamsBelongToTheCurrentStudent)
{
    schule("GY");
    schueler(100, "A01");
    // New rows must take their student from the current one, so the student query is opened before
    // them.
    aktuellerSchueler(100);
    struct Fall
    {
        TDMQuery *query;
        const char *markierung;
    };
    // Both queries have the column IstHSUPruefung. The first must preset it to 1 in a new row,
    // while the second leaves it NULL.
    const Fall faelle[] = {{DM2->qrySchuelerSP_HSU, "IstHSUPruefung"}, {DM2->qrySchuelerSP_FSP, nullptr}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.query->objectName().toStdString());
        f.query->setParam(QStringLiteral("SID"), 100);
        ASSERT_TRUE(f.query->open()) << f.query->lastError().toStdString();
        ASSERT_TRUE(f.query->append());
        EXPECT_EQ(f.query->fieldByName(QStringLiteral("Schueler_ID"))->asInteger(), 100);
        if (f.markierung) {
            EXPECT_EQ(f.query->fieldByName(QString::fromLatin1(f.markierung))->asInteger(), 1);
        } else {
            EXPECT_TRUE(f.query->fieldByName(QStringLiteral("IstHSUPruefung"))->isNull());
        }
        // The row is given up, because only the values preset by append are of interest.
        f.query->cancel();
    }
}

// ---------------------------------------------------------------- course teachers

TEST_P(DM2Test, CourseTeachersAreTheLoginsMatchingTheirAbbreviations)
{
    exec(QStringLiteral(
        "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname) VALUES (5, 'ABC', 'Abel'), (7, 'XYZ', 'Xaver'), "
        "(9, 'QQ', 'Quast')"));
    // The stale LehrerKrz is not read: the course editor keeps only Lehrer_ID.
    exec(
        QStringLiteral("INSERT INTO Kurse (ID, KurzBez, Lehrer_ID, LehrerKrz) VALUES (30, 'D-GK1', 5, 'QQ'), "
                       "(31, 'E-GK1', NULL, NULL), (32, 'M-GK1', NULL, NULL)"));
    // Course 30 now has a leader and a further teacher, course 32 only a further teacher, and
    // course 31 nobody.
    exec(QStringLiteral("INSERT INTO KursLehrer (Kurs_ID, Lehrer_ID, Anteil) VALUES (30, 7, 1.5), "
                        "(32, 9, 2)"));
    struct Fall
    {
        const char *login;
        qint64 kurs;
        bool erwartet;
    };
    const Fall faelle[] = {
        {"ABC", 30, true},  // leader
        {"XYZ", 30, true},  // further teacher
        {"QQ", 30, false},  // another teacher, named only in the stale column
        {"QQ", 32, true},   // further teacher of a course without leader
        {"abc", 30, false}, // compared with regard to case
        {"AB", 30, false},  // a part of an abbreviation is none
        {"", 30, false},    // nobody signed in
        {"ABC", 31, false}, // course without teachers
        {"ABC", 0, false},  // no course
    };
    for (const Fall &f : faelle) {
        // The hook replaces the sign-in and refers to the case at hand. It is set again for each
        // case, so it is not called with one that is over.
        DM2->hooks.loginName = [&f] { return QString::fromLatin1(f.login); };
        EXPECT_EQ(DM2->InKursLehrerListe(f.kurs), f.erwartet) << "Login " << f.login << ", Kurs " << f.kurs;
    }
}

// ---------------------------------------------------------------- vocational oral exams

TEST_P(DM2Test, VoluntaryOralExamsAreLimitedByStoredRows)
{
    schule("BK");
    struct Fall
    {
        const char *gliederung;
        int gespeichert; // rows already stored with a voluntary oral exam
        bool erlaubt;
    };
    // The limit depends on the branch. For C01 a fourth exam passes with three stored, and for C07
    // a fifth is refused. For A01 the second passes and the third is refused.
    const Fall faelle[] = {{"C01", 3, true}, {"C07", 4, false}, {"A01", 1, true}, {"A01", 2, false}};
    qint64 id = 100;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.gliederung) + " " + std::to_string(f.gespeichert));
        // Each case gets a student of its own, so the rows stored for one do not count for the
        // next.
        ++id;
        schueler(id, f.gliederung);
        // The stored rows use the subjects from 200 on and leave 299 free for the row to be
        // changed. That row has a Vornote, so the check for a missing one does not get in the way
        // of the limit.
        for (int i = 0; i < f.gespeichert; ++i)
            exec(QStringLiteral(
                     "INSERT INTO SchuelerBKFaecher (Schueler_ID, Fach_ID, FachSchriftlich, Vornote, "
                     "MdlPruefung, MdlPruefungFW) VALUES (?, ?, '-', '3', '-', '+')"),
                 {id, 200 + i});
        exec(QStringLiteral("INSERT INTO SchuelerBKFaecher (Schueler_ID, Fach_ID, FachSchriftlich, Vornote, "
                            "MdlPruefung, MdlPruefungFW) VALUES (?, 299, '-', '3', '-', '-')"),
             {id});
        // The branch that sets the limit is read from the current student, so the student query
        // must follow the change of student.
        aktuellerSchueler(id);
        TDMQuery *q = DM2->qrySchuelerBKFaecher;
        q->close();
        q->setParam(QStringLiteral("S_ID"), id);
        ASSERT_TRUE(q->open()) << q->lastError().toStdString();
        ASSERT_TRUE(q->locate(QStringLiteral("Fach_ID"), 299));
        meldungen.clear();
        ASSERT_TRUE(q->edit());
        // The check runs when the value is set, not at the post. A refusal ends the edit at once,
        // and the state is Browse before anything could be stored.
        q->fieldByName(QStringLiteral("MdlPruefungFW"))->setValue(QStringLiteral("+"));
        if (f.erlaubt) {
            EXPECT_EQ(q->state(), db::DatasetState::Edit);
            EXPECT_TRUE(meldungen.empty());
            EXPECT_TRUE(q->post()) << q->lastError().toStdString();
        } else {
            EXPECT_EQ(q->state(), db::DatasetState::Browse);
            EXPECT_TRUE(
                gemeldet(QStringLiteral("Maximale Anzahl freiwilliger mündlicher Prüfungen schon gesetzt")));
        }
        // The table itself is counted, so a refused "+" that was stored all the same would be
        // noticed.
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerBKFaecher WHERE Schueler_ID=? AND "
                                             "MdlPruefungFW='+'"),
                              {id})
                      .toInt(),
                  f.gespeichert + (f.erlaubt ? 1 : 0));
    }
}

TEST_P(DM2Test, OralExamFieldChecks)
{
    schule("BK");
    schueler(100, "A01");
    aktuellerSchueler(100);
    // The row fails the conditions of all four fields: not a written subject, no oral exam set and
    // no Vornote.
    exec(QStringLiteral(
        "INSERT INTO SchuelerBKFaecher (Schueler_ID, Fach_ID, FachSchriftlich, FachSchriftlichBA, "
        "Vornote, MdlPruefung, MdlPruefungFW) VALUES (100, 1, '-', '-', NULL, '-', '-')"));
    TDMQuery *q = DM2->qrySchuelerBKFaecher;
    q->setParam(QStringLiteral("S_ID"), 100);
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    struct Fall
    {
        const char *feld, *wert, *meldung;
        bool bleibtImEdit;
        const char *feldDanach; // "": cleared
    };
    // The two kinds of field react differently. A grade that does not fit is cleared and the edit
    // goes on. An exam flag without a Vornote ends the edit altogether.
    const Fall faelle[] = {
        {"NoteSchriftlich", "2", "Kein Schriftliches Fach", true, ""},
        {"NoteMuendlich", "2", "Keine mündliche Prüfung Aktiviert", true, ""},
        {"MdlPruefung", "+", "Keine Vornote eingetragen", false, nullptr},
        {"MdlPruefungFW", "+", "Keine Vornote eingetragen", false, nullptr},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.feld);
        meldungen.clear();
        ASSERT_TRUE(q->edit());
        q->fieldByName(QString::fromLatin1(f.feld))->setValue(QString::fromLatin1(f.wert));
        // The message texts hold umlauts, so they are read as UTF-8 and not as Latin-1 like the
        // field names.
        EXPECT_TRUE(gemeldet(QString::fromUtf8(f.meldung)));
        EXPECT_EQ(q->state() == db::DatasetState::Edit, f.bleibtImEdit);
        if (f.feldDanach) {
            EXPECT_TRUE(q->fieldByName(QString::fromLatin1(f.feld))->isNull());
        }
        q->cancel();
    }
}

// ---------------------------------------------------------------- absences

TEST(DM2Texte, AbsenceHoursOfALessonRange)
{
    // Both ends count, so lessons 3 to 5 are 5 - 3 + 1 = 3 hours and a single lesson is 1. Ends
    // given in the wrong order give the same number.
    EXPECT_EQ(TDM2::FehlStdAusStunden(3, 5), 3);
    EXPECT_EQ(TDM2::FehlStdAusStunden(5, 3), 3);
    EXPECT_EQ(TDM2::FehlStdAusStunden(4, 4), 1);
}

TEST_P(DM2Test, AbsencesStoreTheirHours)
{
    schule("GY");
    schueler(100, "A01");
    DM2->qrySchuelerLernabschnitte->setParam(QStringLiteral("SID"), 100);
    ASSERT_TRUE(DM2->qrySchuelerLernabschnitte->open());
    TDMQuery *q = DM2->qryFehlStunden;
    q->setParam(QStringLiteral("AID"), 1000);
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    struct Fall
    {
        QVariant von, bis, fehl;
        double erwartet; // < 0: refused
    };
    // A first lesson alone counts as one hour, and a last lesson alone counts from the first, so 4
    // gives 4. A number entered by hand is kept only without a range: for 2 to 2 the entered 9
    // becomes 1. With nothing entered the post is refused.
    const Fall faelle[] = {
        {3, 5, {}, 3},  {5, 3, {}, 3}, {3, {}, {}, 1},   {{}, 4, {}, 4},
        {{}, {}, 2, 2}, {2, 2, 9, 1},  {{}, {}, {}, -1},
    };
    int nr = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(nr);
        meldungen.clear();
        ASSERT_TRUE(q->append());
        EXPECT_EQ(q->fieldByName(QStringLiteral("Abschnitt_ID"))->asInteger(), 1000);
        EXPECT_EQ(q->fieldByName(QStringLiteral("Entschuldigt"))->asString(), QStringLiteral("-"));
        // Each row gets a day of its own, counting up from the first of March.
        q->fieldByName(QStringLiteral("Datum"))->setValue(QDate(2024, 3, 1 + nr++));
        q->fieldByName(QStringLiteral("VonStd"))->setValue(f.von);
        q->fieldByName(QStringLiteral("BisStd"))->setValue(f.bis);
        q->fieldByName(QStringLiteral("FehlStd"))->setValue(f.fehl);
        if (f.erwartet < 0) {
            EXPECT_FALSE(q->post());
            EXPECT_TRUE(gemeldet(QStringLiteral("Bitte geben Sie entweder die Anzahl der Fehlstunden ein")));
            // The refused row is still being edited and must be given up before the next append.
            q->cancel();
            continue;
        }
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        const qint64 id = q->fieldByName(QStringLiteral("ID"))->value().toLongLong();
        ASSERT_GT(id, 0);
        // The hours are read from the table, because the value worked out during the post must be
        // stored and not just shown.
        EXPECT_DOUBLE_EQ(
            conn()
                .scalar(QStringLiteral("SELECT FehlStd FROM SchuelerFehlstunden WHERE ID=?"), {id})
                .toDouble(),
            f.erwartet);
    }
}

TEST_P(DM2Test, DirectAbsenceWritesBindTheirValues)
{
    schule("GY");
    schueler(100, "A01");
    DM2->qrySchuelerLernabschnitte->setParam(QStringLiteral("SID"), 100);
    ASSERT_TRUE(DM2->qrySchuelerLernabschnitte->open());
    TDMQuery *q = DM2->qryFehlStundenBW;
    // The test supplies the statement itself, with the columns that the handler writes and those
    // checked afterwards.
    q->setSql(QStringLiteral(
        "select ID, Abschnitt_ID, Datum, FehlStd, Bemerkung, Ganztaegig from SchuelerFehlstunden "
        "where Abschnitt_ID=:AID order by Datum"));
    q->setParam(QStringLiteral("AID"), 1000);
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Datum"))->setValue(QDate(2024, 3, 4));
    // The hours are entered with a decimal comma and must arrive as the number 1.5.
    q->fieldByName(QStringLiteral("FehlStd"))->setValue(QStringLiteral("1,5"));
    // Text that would end a quoted literal stays text.
    q->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("Arzt'); DELETE FROM Schueler; --"));
    EXPECT_FALSE(q->post()); // the handler writes itself and ends the post
    // The false from post is not an error here: there is no message, and the list holds the new
    // row when read again.
    EXPECT_TRUE(meldungen.empty());
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("FehlStd"))->asFloat(), 1.5);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Bemerkung"))->asString(),
              QStringLiteral("Arzt'); DELETE FROM Schueler; --"));
    // Without an entry for the whole day the number field shows 0. After "+" is stored below, it
    // shows 1.
    EXPECT_EQ(q->fieldByName(QStringLiteral("GanztaegigAlsZahl"))->asInteger(), 0);
    // The student is still there, so the remark was stored as a value and not run as a statement.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt(), 1);

    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("Ganztaegig"))->setValue(QStringLiteral("+"));
    EXPECT_FALSE(q->post());
    EXPECT_EQ(q->fieldByName(QStringLiteral("GanztaegigAlsZahl"))->asInteger(), 1);
    // Removing works in the same way: the handler deletes the row, and the call returns false
    // although the row is gone from the list and the table.
    EXPECT_FALSE(q->remove());
    EXPECT_EQ(q->recordCount(), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerFehlstunden")).toInt(), 0);
}

// ---------------------------------------------------------------- assignments

TEST_P(DM2Test, AssignmentsAreWrittenForTheSelectedSection)
{
    schule("GY");
    schueler(100, "A01");
    exec(QStringLiteral(
        "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Sortierung) VALUES (1, 'D', 1), (2, 'E', 2)"));
    TDMQuery *la = DM2->qrySchuelerLernabschnitte;
    la->setParam(QStringLiteral("SID"), 100);
    ASSERT_TRUE(la->open());
    TDMQuery *q = DM2->qrySchuelerZuweisungen;
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    // The first course kind has blanks around it, which must be gone in the stored row.
    for (const auto &[fach, kursart] : {std::pair{1, " GK "}, {2, "LK1"}}) {
        ASSERT_TRUE(q->append());
        q->fieldByName(QStringLiteral("Abschnitt_ID"))->setValue(1000);
        q->fieldByName(QStringLiteral("Fach_ID"))->setValue(fach);
        q->fieldByName(QStringLiteral("Kursart"))->setValue(QString::fromLatin1(kursart));
        // The handler writes the row and ends the post, so false is the expected result. Whether
        // it worked shows in the count and the stored value below.
        EXPECT_FALSE(q->post());
    }
    ASSERT_EQ(q->recordCount(), 2);
    EXPECT_EQ(
        conn()
            .scalar(QStringLiteral("SELECT Kursart FROM SchuelerZuweisungen WHERE Abschnitt_ID=1000 AND "
                                   "Fach_ID=1"))
            .toString(),
        QStringLiteral("GK"));
    ASSERT_TRUE(q->locate(QStringLiteral("Fach_ID"), 2));
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("Kursart"))->setValue(QStringLiteral("GKM"));
    EXPECT_FALSE(q->post());
    // The list is read again after the change, and the row just changed must still be the current
    // one.
    EXPECT_EQ(q->fieldByName(QStringLiteral("Fach_ID"))->asInteger(), 2);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Kursart"))->asString(), QStringLiteral("GKM"));
    EXPECT_FALSE(q->remove());
    // One of two rows is left, so the deletion went by the chosen subject and not by the section
    // alone.
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerZuweisungen")).toInt(), 1);
}

// ---------------------------------------------------------------- partial grades

TEST_P(DM2Test, PartialGradesCheckArtAndGrade)
{
    exec(QStringLiteral(
        "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname) VALUES (5, 'ABC', 'Abel', 'Anna')"));
    exec(QStringLiteral("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Hochrechnung) VALUES "
                        "(77, 1000, 1, 0)"));
    // The grade rows are open on row 77, the only one, and new partial grades must point to it.
    DM2->qrySchuelerLeistungen->setParam(QStringLiteral("ID"), 1000);
    ASSERT_TRUE(DM2->qrySchuelerLeistungen->open());
    // The teacher list has to be open with a single teacher, because that teacher is then preset
    // in new rows.
    ASSERT_TRUE(DM2->qryTLLehrer->open());
    EXPECT_EQ(DM2->qryTLLehrer->fieldByName(QStringLiteral("NachVorname"))->asString(),
              QStringLiteral("Abel, Anna"));
    TDMQuery *q = DM2->qryTLzuLeistung;
    q->setParam(QStringLiteral("ID"), 77);
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    struct Fall
    {
        QVariant art;
        const char *note;
        const char *meldung; // nullptr: stored
    };
    // The art is required, and a grade must be a valid one: "2x" is refused and "2+" is stored. An
    // empty grade is allowed, so a partial grade can be entered before it has a result.
    const Fall faelle[] = {
        {{}, "2", "Bitte geben Sie eine Art der Teilleistung ein"},
        {1, "2x", "Falsche Note"},
        {1, "2+", nullptr},
        {1, "", nullptr},
    };
    QList<qint64> ids;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.note);
        meldungen.clear();
        ASSERT_TRUE(q->append());
        EXPECT_EQ(q->fieldByName(QStringLiteral("Leistung_ID"))->asInteger(), 77);
        EXPECT_EQ(q->fieldByName(QStringLiteral("Lehrer_ID"))->asInteger(), 5); // the only teacher
        EXPECT_EQ(q->fieldByName(QStringLiteral("Datum"))->value().toDate(), QDate::currentDate());
        q->fieldByName(QStringLiteral("Art_ID"))->setValue(f.art);
        q->fieldByName(QStringLiteral("NotenKrz"))->setValue(QString::fromLatin1(f.note));
        if (f.meldung) {
            EXPECT_FALSE(q->post());
            EXPECT_TRUE(gemeldet(QString::fromLatin1(f.meldung)));
            // Refused rows are dropped here, so the two stored ones are all that the count after
            // the loop may find.
            q->cancel();
            continue;
        }
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        // The row shown is the one just stored, by the key its insert generated.
        const qint64 id = q->fieldByName(QStringLiteral("ID"))->value().toLongLong();
        EXPECT_GT(id, 0);
        // Two rows with the same parent and art are stored. A key seen before would mean that the
        // query stands on the older one.
        EXPECT_FALSE(ids.contains(id));
        ids << id;
        EXPECT_EQ(
            conn()
                .scalar(QStringLiteral("SELECT Leistung_ID FROM SchuelerEinzelleistungen WHERE ID=?"), {id})
                .toInt(),
            77);
    }
    EXPECT_EQ(q->recordCount(), 2);

    // With two teachers to choose from, none is preset.
    exec(QStringLiteral(
        "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname) VALUES (6, 'DEF', 'Dorn', 'Dirk')"));
    // The list is read again, so that the second teacher counts in the choice of a preset.
    DM2->qryTLLehrer->close();
    ASSERT_TRUE(DM2->qryTLLehrer->open());
    ASSERT_TRUE(q->append());
    EXPECT_TRUE(q->fieldByName(QStringLiteral("Lehrer_ID"))->isNull());
    q->cancel();
}

// ---------------------------------------------------------------- report-template assignment

TEST_P(DM2Test, ReportTemplateAssignmentTakesTheGeneratedKey)
{
    exec(QStringLiteral(
        "INSERT INTO ZuordnungReportvorlagen (ID, Beschreibung, ReportVorlage) VALUES (41, 'Alt', "
        "'alt.rtm')"));
    TDMQuery *q = DM2->qryZRV;
    // The list is opened while 41 is its highest key, and it does not learn of the row stored
    // next. A key counted up from the list would be 42 and collide with that row.
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    // A second client stores a row meanwhile: keys must not collide.
    exec(QStringLiteral(
        "INSERT INTO ZuordnungReportvorlagen (ID, Beschreibung, ReportVorlage) VALUES (42, 'Anderer', "
        "'x.rtm')"));
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Beschreibung"))->setValue(QStringLiteral("Zeugnis 5"));
    q->fieldByName(QStringLiteral("ReportVorlage"))->setValue(QStringLiteral("z5.rtm"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->value().toLongLong();
    // A key above 42 shows that it came from the database at the insert and not from the rows the
    // list knew.
    EXPECT_GT(id, 42);
    EXPECT_EQ(
        conn().scalar(QStringLiteral("SELECT Beschreibung FROM ZuordnungReportvorlagen WHERE ID=?"), {id}),
        QVariant(QStringLiteral("Zeugnis 5")));

    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 41));
    EXPECT_FALSE(q->remove()); // removed by its own statement, list read again
    EXPECT_EQ(
        conn().scalar(QStringLiteral("SELECT COUNT(*) FROM ZuordnungReportvorlagen WHERE ID=41")).toInt(), 0);
    // The two rows are the other client's and the new one. The first was unknown to the list until
    // it was read again after the removal.
    EXPECT_EQ(q->recordCount(), 2);
}

// Binds the suite to both backends, so generated keys, NULL and padded or numeric columns are
// tested as each database returns them.
INSTANTIATE_TEST_SUITE_P(Backends, DM2Test, testing::Values(Backend::SQLite, Backend::MariaDB),
                         dbtest::backendName);

} // namespace
