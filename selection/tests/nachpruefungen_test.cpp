// Re-examinations on a real school database: what a passed one writes, what a failed one leaves,
// the vocational boxes, the neighbour sections (never created), the grade right and a failure in
// the middle of the writes that must leave everything as it was.

#include <QDate>

#include <gtest/gtest.h>

#include "selection/tests/qstringdruck.h"

#include "core/school/sjaverwalter.h"
#include "selection/nachpruefungen.h"
#include "selection/tests/schuldb.h"

namespace {

using selection::test::Art;
using selection::test::SchulDbTest;

// Pupil 200 repeats year 07 and has three sections, 301 to 303, one for each linked term. Each
// test runs a re-examination on one of them through lauf() and then reads the rows back with
// note() and abschnitt().
class Nachpruefungen : public SchulDbTest
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        // A skip or a failed assertion in the base SetUp only leaves that function, so this one
        // has to stop by itself before it uses the connection.
        if (IsSkipped() || HasFailure())
            return;
        // Class 20 (7a, term 2) names 8a as its follow-up, which exists in term 3 as class 21.
        // Class 22 names none. Section 303 already lies in term 3 but still in a 7a, class 23, so
        // a late promotion has something to move. Section 302 holds the grades 5, 5- and 3.
        const QStringList sql{
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt, VorigerAbschnitt_ID, FolgeAbschnitt_ID) "
            "VALUES (1, 2024, 1, NULL, 2), (2, 2024, 2, 1, 3), (3, 2025, 1, 2, NULL)",
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, Sortierung, SGL) VALUES "
            "(10, '07', '07', 1, 'G9'), (11, '08', '08', 2, 'G9')",
            "INSERT INTO Klassen (ID, Klasse, FKlasse, Schuljahresabschnitts_ID, Jahrgang_ID) VALUES "
            "(20, '7a', '8a', 2, 10), (21, '8a', NULL, 3, 11), (22, '7b', NULL, 2, 10), (23, '7a', '8a', 3, 10)",
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz) VALUES (30, 'M'), (31, 'E'), (32, 'D')",
            "INSERT INTO Schueler (ID, Name, Vorname, Status) VALUES (200, 'Nau', 'Pia', 2)",
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Jahr, Abschnitt, "
            "WechselNr, Klassen_ID, Jahrgang_ID, SemesterWertung, Wiederholung, AbschlussArt) VALUES "
            "(301, 200, 1, 2024, 1, 0, 20, 10, '-', '+', NULL), (302, 200, 2, 2024, 2, 0, 20, 10, '-', '+', 3), "
            "(303, 200, 3, 2025, 1, 0, 23, 10, '-', '+', NULL)",
            "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz) VALUES "
            "(401, 302, 30, '5'), (402, 302, 31, '5-'), (403, 302, 32, '3'), (404, 303, 30, '5')",
        };
        for (const QString &s : sql)
            ASSERT_TRUE(db.con.execute(s)) << s.toStdString() << ": " << db.con.lastErrorText().toStdString();
        verwalter.setConnection(&db.con);
    }

    QString note(int id)
    {
        return db.con.scalar(QStringLiteral("SELECT NotenKrz FROM SchuelerLeistungsdaten WHERE ID=?"), {id}).toString();
    }
    // VersetzungKrz|SemesterWertung|Wiederholung|Folgeklasse_ID|Klassen_ID|Jahrgang_ID|ASDJahrgang|Konferenzdatum
    QString abschnitt(int id)
    {
        // Joins ten columns into one text, so a single comparison shows which field changed. After
        // the eight named above come ZeugnisDatum and AbschlussArt.
        db::ResultSet rs;
        EXPECT_TRUE(db.con.select(QStringLiteral("SELECT VersetzungKrz, SemesterWertung, Wiederholung, Folgeklasse_ID, "
                                                 "Klassen_ID, Jahrgang_ID, ASDJahrgang, Konferenzdatum, ZeugnisDatum, "
                                                 "AbschlussArt FROM SchuelerLernabschnittsdaten WHERE ID=?"),
                                  rs, {id}));
        QStringList t;
        for (int i = 0; i < 10; ++i) {
            const QVariant v = rs.rows.value(0).value(i);
            // NULL is shown as "-", the same sign that the flag columns store for no. Columns 7
            // and 8 are dates and are put into ISO form, so both databases give the same text.
            t << (v.isNull() ? QStringLiteral("-") : (i >= 7 && i <= 8 ? v.toDate().toString(Qt::ISODate) : v.toString()));
        }
        return t.join(QLatin1Char('|'));
    }

    // Loads the section, fills in what the dialog and the program would supply, and runs
    // Uebernehmen. akt is the term the school is in, darf answers the question for the grade right
    // and ja the confirmation.
    TNachpruefErgebnis lauf(qint64 abschnittId, int akt, const std::function<void(TNachpruefungen &)> &setzen,
                            bool darf = true, bool ja = true)
    {
        TNachpruefungen n(db.con, verwalter);
        QString fehler;
        EXPECT_TRUE(n.Laden(abschnittId, &fehler)) << fehler.toStdString();
        n.AktAbschnittID = akt;
        n.SchulformKrz = QStringLiteral("GY");
        n.DarfNotenAendern = [darf] { return darf; };
        n.Frage = [this, ja](const QString &f) {
            frage = f;
            return ja;
        };
        // Runs after Laden and the defaults, so a case can replace any of them, such as
        // BerufsbildendeBoxen.
        setzen(n);
        const TNachpruefErgebnis e = n.Uebernehmen();
        meldung = n.Meldung;
        return e;
    }

    TSJA_Verwalter verwalter;
    // Filled by lauf(), because its TNachpruefungen object is gone when the test checks the texts.
    QString frage, meldung;
};

// Without a date the entry carries an invalid QDate, and the conference and certificate dates of
// the section then stay NULL.
TNachpruefung np(qint64 fach, const QString &note, const QDate &d = QDate())
{
    return {QVariant(fach), d, note};
}

// The border lies between "4-" and "5+". Compared as text, "4-" sorts before "5" while "5+" sorts
// after it, so a sign never moves a grade across the border.
TEST(NachpruefungRegel, FilledAndPassedByTextOrder)
{
    const QList<QPair<QString, bool>> faelle{{"1+", true}, {"4", true}, {"4-", true},
                                             {"5+", false}, {"5", false}, {"6", false}};
    for (const auto &[note, bestanden] : faelle)
        EXPECT_EQ(np(1, note).Bestanden(), bestanden) << note.toStdString();
    // An entry counts as filled only with both a subject and a grade; the date may be missing.
    EXPECT_FALSE(np(1, QString()).Gefuellt());
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_FALSE((TNachpruefung{QVariant(), QDate(), QStringLiteral("4")}).Gefuellt());
}

TEST_P(Nachpruefungen, PassedPromotionInTheNextSectionPromotesEverywhere)
{
    // The same day is expected below both as conference date and as certificate date.
    const QDate d(2024, 8, 20);
    // Section 302 belongs to term 2 while the school is already in term 3, so the promotion also
    // has to reach section 303.
    EXPECT_EQ(lauf(302, 3, [&](TNachpruefungen &n) { n.V = np(30, QStringLiteral("4-"), d); }),
              TNachpruefErgebnis::Versetzt);
    EXPECT_TRUE(frage.startsWith(QStringLiteral("In Leistungsdaten übernehmen und ggf. Versetzungsvermerk")));
    // A passed re-examination turns the 5 into a plain 4, although "4-" was entered. The entered
    // grade itself is kept in NPV_NoteKrz, checked at the end.
    EXPECT_EQ(note(401), QStringLiteral("4"));
    EXPECT_EQ(note(402), QStringLiteral("5-"));
    EXPECT_EQ(note(404), QStringLiteral("5")) << "the next section's grades stay";
    // Promotion sets the mark V, turns SemesterWertung to + and Wiederholung to -, enters 8a (21)
    // as the follow-up class and clears the AbschlussArt 3.
    EXPECT_EQ(abschnitt(302), QStringLiteral("V|+|-|21|20|10|-|2024-08-20|2024-08-20|-"));
    // The next section moves from class 23 and year 10 to class 21 and year 11 with ASDJahrgang
    // 08. It gets no promotion mark of its own.
    EXPECT_EQ(abschnitt(303), QStringLiteral("-|+|-|-|21|11|08|-|-|-"));
    // The earlier section of the same school year is rated and freed of the repeat flag too, but
    // keeps its class and gets no V.
    EXPECT_EQ(abschnitt(301), QStringLiteral("-|+|-|-|20|10|-|-|-|-"));
    // the fields of the dialog were stored with the row
    EXPECT_EQ(db.con.scalar(QStringLiteral("SELECT NPV_NoteKrz FROM SchuelerLernabschnittsdaten WHERE ID=302")).toString(),
              QStringLiteral("4-"));
}

TEST_P(Nachpruefungen, WhatIsWrittenByCase)
{
    // One row of the table: the section, the current term, whether the vocational boxes count, the
    // entries, and then the expected result, the grades in M and E and the texts of sections 302
    // and 303.
    struct Fall
    {
        const char *name;
        qint64 abschnitt;
        int akt;
        bool bk;
        std::function<void(TNachpruefungen &)> setzen;
        TNachpruefErgebnis ergebnis;
        QString m, e, s302, s303;
    };
    const QString unveraendert302 = QStringLiteral("-|-|+|-|20|10|-|-|-|3");
    const QString unveraendert303 = QStringLiteral("-|-|+|-|23|10|-|-|-|-");
    // The second case has akt 2, the term of section 302 itself, so the promotion stops there and
    // 303 keeps class 23. In the third case a passed AA entry raises E from 5- to 4 but promotes
    // nobody, since only the V entry does that.
    const QList<Fall> faelle{
        {"5+ fails: nothing for promotion", 302, 3, false,
         [](TNachpruefungen &n) { n.V = np(30, QStringLiteral("5+")); }, TNachpruefErgebnis::Uebernommen, "5", "5-",
         unveraendert302, unveraendert303},
        {"school still in the section", 302, 2, false,
         [](TNachpruefungen &n) { n.V = np(30, QStringLiteral("3")); }, TNachpruefErgebnis::Versetzt, "4", "5-",
         "V|+|-|21|20|10|-|-|-|-", unveraendert303},
        {"vocational qualification box", 302, 3, true,
         [](TNachpruefungen &n) { n.AA = np(31, QStringLiteral("2")); }, TNachpruefErgebnis::Uebernommen, "5", "4",
         unveraendert302, unveraendert303},
        {"lower boxes hidden are ignored", 302, 3, false,
         [](TNachpruefungen &n) {
             // Both entries would pass, but with BerufsbildendeBoxen false they do not count, and
             // the input is refused as if nothing had been filled in.
             n.AA = np(31, QStringLiteral("2"));
             n.BQ = np(30, QStringLiteral("1"));
         },
         TNachpruefErgebnis::Fehlerhaft, "5", "5-", unveraendert302, unveraendert303},
        {"nothing filled", 302, 3, true, [](TNachpruefungen &n) { n.V = np(30, QString()); },
         TNachpruefErgebnis::Fehlerhaft, "5", "5-", unveraendert302, unveraendert303},
    };
    for (const Fall &f : faelle) {
        // Names the case in each failure message, as the checks below are shared by the whole
        // table.
        SCOPED_TRACE(f.name);
        // each case on the original rows
        db.con.execute(QStringLiteral("UPDATE SchuelerLeistungsdaten SET NotenKrz='5' WHERE ID IN (401, 404)"));
        db.con.execute(QStringLiteral("UPDATE SchuelerLeistungsdaten SET NotenKrz='5-' WHERE ID=402"));
        // The NP fields are reset as well, because Uebernehmen stores the entries with the row.
        // Section 303 needs no reset: every case expects it unchanged.
        db.con.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET VersetzungKrz=NULL, SemesterWertung='-', "
                                      "Wiederholung='+', Folgeklasse_ID=NULL, AbschlussArt=3, NPV_Fach_ID=NULL, NPV_NoteKrz=NULL, "
                                      "NPAA_Fach_ID=NULL, NPAA_NoteKrz=NULL, NPBQ_Fach_ID=NULL, NPBQ_NoteKrz=NULL "
                                      "WHERE ID=302"));
        const TNachpruefErgebnis e = lauf(f.abschnitt, f.akt, [&](TNachpruefungen &n) {
            n.BerufsbildendeBoxen = f.bk;
            f.setzen(n);
        });
        EXPECT_EQ(e, f.ergebnis);
        EXPECT_EQ(note(401), f.m);
        EXPECT_EQ(note(402), f.e);
        EXPECT_EQ(abschnitt(302), f.s302);
        EXPECT_EQ(abschnitt(303), f.s303);
        if (f.ergebnis == TNachpruefErgebnis::Fehlerhaft) {
            EXPECT_EQ(meldung, QStringLiteral("Fehlerhafte Angaben"));
        }
    }
}

TEST_P(Nachpruefungen, NoFollowUpClassLeavesTheNextSection)
{
    // Class 22 has no FKlasse, so there is no class to move to. The section is still marked as
    // promoted, but Folgeklasse_ID stays NULL and section 303 keeps its class and its repeat flag.
    ASSERT_TRUE(db.con.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Klassen_ID=22 WHERE ID=302")));
    EXPECT_EQ(lauf(302, 3, [](TNachpruefungen &n) { n.V = np(30, QStringLiteral("4")); }),
              TNachpruefErgebnis::Versetzt);
    EXPECT_EQ(abschnitt(302), QStringLiteral("V|+|-|-|22|10|-|-|-|-"));
    EXPECT_EQ(abschnitt(303), QStringLiteral("-|-|+|-|23|10|-|-|-|-"));
}

TEST_P(Nachpruefungen, TheLastSectionCreatesNoTerm)
{
    // Term 3 has no following term. The count before and after shows that promoting in it does not
    // add one.
    const int vorher = db.con.scalar(QStringLiteral("SELECT COUNT(*) FROM Schuljahresabschnitte")).toInt();
    EXPECT_EQ(lauf(303, 3, [](TNachpruefungen &n) { n.V = np(30, QStringLiteral("4")); }),
              TNachpruefErgebnis::Versetzt);
    EXPECT_EQ(db.con.scalar(QStringLiteral("SELECT COUNT(*) FROM Schuljahresabschnitte")).toInt(), vorher);
    EXPECT_EQ(note(404), QStringLiteral("4"));
    // Class 23 does name 8a as follow-up, but without a later term there is no such class to
    // enter, so Folgeklasse_ID stays NULL.
    EXPECT_EQ(abschnitt(303), QStringLiteral("V|+|-|-|23|10|-|-|-|-"));
}

TEST_P(Nachpruefungen, RefusedWithoutTheGradeRightOrOnNo)
{
    // The first run lacks the grade right and leaves a message; the second has it, but the
    // question is answered with no. Both use the same rows, so the checks at the end cover both
    // runs.
    EXPECT_EQ(lauf(302, 3, [](TNachpruefungen &n) { n.V = np(30, QStringLiteral("4")); }, false),
              TNachpruefErgebnis::KeinRecht);
    EXPECT_FALSE(meldung.isEmpty());
    EXPECT_EQ(lauf(302, 3, [](TNachpruefungen &n) { n.V = np(30, QStringLiteral("4")); }, true, false),
              TNachpruefErgebnis::Abgebrochen);
    EXPECT_EQ(note(401), QStringLiteral("5"));
    EXPECT_EQ(abschnitt(302), QStringLiteral("-|-|+|-|20|10|-|-|-|3"));
}

// Whatever was written before the trigger refuses has to be rolled back, so the grade must be 5
// again and the neighbour sections must be untouched.
TEST_P(Nachpruefungen, AFailingWriteLeavesGradesAndSectionsUnchanged)
{
    // a trigger refuses the promotion mark
    const bool angelegt =
        GetParam() == Art::SQLite
            ? db.con.execute(QStringLiteral("CREATE TRIGGER np_test BEFORE UPDATE OF VersetzungKrz ON "
                                            "SchuelerLernabschnittsdaten BEGIN SELECT RAISE(ABORT, 'Testfehler'); END"))
            : db.con.execute(QStringLiteral("CREATE TRIGGER np_test BEFORE UPDATE ON SchuelerLernabschnittsdaten FOR "
                                            "EACH ROW IF NEW.VersetzungKrz = 'V' THEN SIGNAL SQLSTATE '45000' SET "
                                            "MESSAGE_TEXT = 'Testfehler'; END IF"));
    // A server may refuse to create the trigger. The failure cannot be produced then, so the test
    // is skipped and not failed.
    if (!angelegt)
        GTEST_SKIP() << "no trigger: " << db.con.lastErrorText().toStdString();
    EXPECT_EQ(lauf(302, 3, [](TNachpruefungen &n) { n.V = np(30, QStringLiteral("4")); }),
              TNachpruefErgebnis::Fehler);
    // The database's own error text has to reach the user's message.
    EXPECT_TRUE(meldung.contains(QStringLiteral("Testfehler"))) << meldung.toStdString();
    EXPECT_EQ(note(401), QStringLiteral("5"));
    EXPECT_EQ(abschnitt(302), QStringLiteral("-|-|+|-|20|10|-|-|-|3"));
    EXPECT_EQ(abschnitt(303), QStringLiteral("-|-|+|-|23|10|-|-|-|-"));
    EXPECT_EQ(abschnitt(301), QStringLiteral("-|-|+|-|20|10|-|-|-|-"));
}

// Runs each TEST_P of this fixture once on SQLite and once on MariaDB.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Nachpruefungen, testing::Values(Art::SQLite, Art::MariaDB),
                         selection::test::artName);

} // namespace
