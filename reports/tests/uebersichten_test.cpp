// The overviews of the report data module on a school database of either kind: the course-of-study
// matrix in its subject modes, the half-year overview with the missing upper-school half-years, the
// all-subjects list and the fixed subject header with its average grade.

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "masterdata/facheigenschaften.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "signin/settings.h"

namespace {

using dm1test::Kind;

TEST(NotenWert, GradeTextToNumber)
{
    // A plus takes a quarter off the number and a minus adds one, so "2+" is 1.75 and "2-" is
    // 2.25, and the same holds at the edge, where "6-" gives 6.25. A trailing blank does not
    // matter. Texts that are no grade from 1 to 6, such as "0", "7" or "A", give -1.0, which
    // callers must keep out of an average.
    const struct
    {
        const char *note;
        double wert;
    } faelle[] = {{"1", 1.0},  {"2+", 1.75}, {"2-", 2.25}, {"6", 6.0}, {"6-", 6.25}, {"3 ", 3.0},
                  {"0", -1.0}, {"A", -1.0},  {"", -1.0},   {"7", -1.0}, {"-1", -1.0}};
    for (const auto &f : faelle)
        EXPECT_DOUBLE_EQ(TdmReports::NotenWert(QString::fromLatin1(f.note)), f.wert) << f.note;
}

// Gives each test a filled school database, a report connection and a fresh data module. The
// school is a plain pointer that the fixture does not delete, while the report connection and the
// module belong to it. The module is built on pointers to both connections, so it has to go before
// them.
class UebersichtenTest : public testing::TestWithParam<Kind>
{
protected:
    // A failed assertion or a skip leaves this method early and the test body does not run, but
    // googletest still calls TearDown, which may then find no module.
    void SetUp() override
    {
        // the subject properties stay read from the database of the test before otherwise
        FachEigenschaftenFreigeben();
        // A missing school with a reason in this text skips the test; a missing school without one
        // is a failure.
        QString skip;
        school = dm1test::sharedSchool(GetParam(), &skip);
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        // The sort numbers deliberately disagree with the IDs: M 1, E 2, D 3, BI 4, so a list in
        // ID order would be noticed. Section 12 is the school's current one. Anna has two rows in
        // it, 102 and 103, and the Biology 5 hangs on the uncounted 103, so a 5 in any result
        // means that row slipped in. Ben has a grade in section 11 and none in section 12.
        const QStringList rows = {
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
            "Schuljahresabschnitts_ID) VALUES (1, '123456', 'GY', 2, 1, 12)",
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (10, 2023, 2), (11, 2024, 1), "
            "(12, 2024, 2)",
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SGL, SekStufe, Sichtbar, "
            "Sortierung) VALUES (1, '09', '09', 'GY', 'SI', '+', 1), (2, 'EF', 'EF', 'GY', 'SII-1', '+', 2), "
            "(3, 'Q1', 'Q1', 'GY', 'SII-2', '+', 3), (4, 'Q2', 'Q2', 'GY', 'SII-3', '+', 4)",
            "INSERT INTO Klassen (ID, Klasse, Sichtbar) VALUES (1, 'EF', '+'), (2, '9a', '+')",
            "INSERT INTO K_Lehrer (ID, Kuerzel, Sichtbar) VALUES (1, 'AB', '+'), (2, 'CD', '+')",
            "INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, Gesperrt, Schuljahresabschnitts_ID, "
            "ASDJahrgang, Jahrgang_ID) VALUES (1, 'Eff', 'Anna', 2, '-', '-', 12, 'EF', 2), "
            "(2, 'Neun', 'Ben', 2, '-', '-', 12, '09', 1)",
            // Anna: a grade-9 term, then EF only; the second EF row of a term is not counted
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID, "
            "Jahrgang_ID, WechselNr, SemesterWertung, Jahr, Abschnitt, ASDSchulgliederung) VALUES "
            "(100, 1, 10, 2, 1, 0, '+', 2023, 2, 'GY'), (101, 1, 11, 1, 2, 0, '+', 2024, 1, 'GY'), "
            "(102, 1, 12, 1, 2, 0, '+', 2024, 2, 'GY'), (103, 1, 12, 1, 2, 1, '-', 2024, 2, 'GY'), "
            "(201, 2, 11, 2, 1, 0, '+', 2024, 1, 'GY'), (202, 2, 12, 2, 1, 0, '+', 2024, 2, 'GY')",
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, ZeugnisBez, StatistikKrz, "
            "Zeugnisdatenquelle_ID, Sortierung, SortierungS2, Sichtbar) VALUES "
            "(1, 'D', 'Deutsch', 'Deutsch', 'D', 110, 3, 3, '+'), (2, 'M', 'Mathe', 'Mathematik', 'M', 700, 1, "
            "1, '+'), (3, 'E', 'Englisch', 'Englisch', 'E', 100, 2, 2, '+'), (4, 'BI', 'Biologie', 'Biologie', "
            "'BI', 200, 4, 4, '+')",
            "INSERT INTO Kurse (ID, KurzBez, ASDJahrgang, Schuljahresabschnitts_ID, Fach_ID) VALUES "
            "(31, 'D-GK1', 'EF', 11, 1), (32, 'D-GK2', 'EF', 12, 1)",
            "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID, NotenKrz, Kursart, "
            "KursartAllg, Warnung, Sortierung, AufZeugnis, Fachlehrer_ID, FehlStd) VALUES "
            "(1000, 100, 4, NULL, '2', 'PUK', 'PUK', '-', 4, '+', 2, 0), "
            "(1001, 101, 1, 31, '2+', 'GKS', 'GK', '-', 3, '+', 1, 2), "
            "(1002, 101, 2, NULL, '3', 'LK1', 'LK', '+', 1, '+', 2, 0), "
            "(1003, 102, 1, 32, '2-', 'GKS', 'GK', '-', 3, '+', 1, 4), "
            "(1004, 102, 2, NULL, '4', 'GKS', 'GK', '-', 1, '+', 2, 0), "
            "(1005, 102, 3, NULL, '1', 'GKM', 'GK', '-', 2, '+', 1, 0), "
            "(1006, 103, 4, NULL, '5', 'GKM', 'GK', '-', 4, '+', 1, 0), "
            "(2001, 201, 1, NULL, '1', 'PUK', 'PUK', '-', 3, '+', 1, 0)",
        };
        // Stops at the first statement that fails and prints it with the database's error text, as
        // the later rows and all expected values build on the earlier ones.
        for (const QString &sql : rows)
            ASSERT_TRUE(school->conn.execute(sql))
                << sql.toStdString() << school->conn.lastErrorText().toStdString();
        QString error;
        report = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Message boxes are collected instead of shown and answered with OK, so tests can check
        // their text. The handler captures this fixture, so it must be taken out again before the
        // fixture dies.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        // The settings are created before the module and, in TearDown, destroyed after it.
        createTessilSettings();
        dm = std::make_unique<TdmReports>(report.get(), &school->conn);
        dm->Initialisieren();
        // The condition WechselNr=0 sits in the join: it keeps Anna to one row although section 12
        // holds two for her, and a student without a row in the current section would still be
        // listed.
        dm->SetUserSQLText(QStringLiteral(
            "SELECT Schueler.*, LA.Klassen_ID, LA.ASDSchulgliederung FROM Schueler LEFT JOIN "
            "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=Schueler.ID AND "
            "LA.Schuljahresabschnitts_ID=Schueler.Schuljahresabschnitts_ID AND LA.WechselNr=0 WHERE "
            "Schueler.Status=2 ORDER BY Schueler.ID"));
    }
    void TearDown() override
    {
        // The module goes first, while its connections, the settings and the message handler still
        // exist.
        dm.reset();
        FachEigenschaftenFreigeben();
        destroyTessilSettings();
        util::SetMessageDialogHandler({});
    }

    // Adds to the list of active datasets without clearing it. The tests call it before the first
    // change of student, so that the tables they read are among the active ones by then.
    void registrieren(std::initializer_list<const char *> namen)
    {
        for (const char *n : namen)
            dm->ActiveDatasets().append(QString::fromLatin1(n));
    }
    // Runs the steps of a printed student in order: select the ID, put the record pointer on it,
    // then let the module refill its tables. A failed assertion here leaves only this helper; the
    // calling test carries on.
    void schuelerWechsel(int id)
    {
        ASSERT_TRUE(dm->AbfrageAufMarkierteSchueler(QString::number(id)));
        ASSERT_TRUE(dm->DatensatzZeigeRPositionieren(id));
        dm->SchuelerWechsel();
    }
    // "field=value" of every row, fields joined by "|", rows by " / ".
    static QString zeilen(db::Dataset *d, std::initializer_list<const char *> felder)
    {
        QStringList out;
        // A missing or closed dataset gives "(zu)", which keeps it apart from an open table
        // without rows, whose result is an empty text.
        if (!d || !d->isActive())
            return QStringLiteral("(zu)");
        // The walk moves the dataset's own cursor, so a position set with locate() before the call
        // is lost.
        for (d->first(); !d->eof(); d->next()) {
            QStringList z;
            for (const char *f : felder)
                z << d->fieldByName(QString::fromLatin1(f))->asString();
            out << z.join(u'|');
        }
        // Leaves the cursor on the first row rather than past the end.
        d->first();
        return out.join(QStringLiteral(" / "));
    }
    db::MemTable *tabelle(const char *name) { return dm->MemTableByName(QString::fromLatin1(name)); }
    // The cursor of this query is the current term: tests move it with next() or last() and then
    // call SchuelerLaufbahnWechsel() to have the matrix refilled.
    db::Query *laufbahn() { return dm->QueryByName(QStringLiteral("qrySchuelerLaufbahn")); }

    dm1test::SchoolDb *school = nullptr;
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    QStringList messages;
};

TEST_P(UebersichtenTest, MatrixBySubjectFollowsTheTerm)
{
    registrieren({"mdLeistungsUebersicht"});
    ASSERT_TRUE(dm->SetUebersichtJG_IDs(QStringLiteral("EF,Q1,Q2")));
    schuelerWechsel(1);
    // the grade-9 subject lies outside the selected levels: no row; order by the subjects' sort numbers
    EXPECT_EQ(dm->FachListe(), (QStringList{"M", "E", "D"}));
    // English gets its row because the second term grades it. In the first term its name still
    // comes from the subject, while the fields taken from a grade show defaults: no grade, "-" for
    // the warning, "--" for the teacher and 0 for year and section.
    const auto spalten = {"FachKrz", "FachDiskriminator", "NotenKrz", "Warnung", "Fachlehrer", "AbiFach",
                          "ZeugnisBezeichnung", "Jahr", "Abschnitt"};
    // the first term; English had no grade then
    EXPECT_EQ(zeilen(tabelle("mdLeistungsUebersicht"), spalten),
              QStringLiteral("M||3|+|CD||Mathematik|2024|1 / E|||-|--|-|Englisch|0|0 / "
                             "D||2+|-|AB||Deutsch|2024|1"));
    // one row per subject although its course kind changed
    ASSERT_TRUE(laufbahn()->next());
    // The refill reads the term the query now stands on, section 12. German goes from 2+ to 2-,
    // and Mathematics stays one row while its kind goes from LK1 to GKS, as no discriminator
    // splits it.
    dm->SchuelerLaufbahnWechsel();
    EXPECT_EQ(zeilen(tabelle("mdLeistungsUebersicht"), {"FachKrz", "NotenKrz", "Kursart", "KursartAllg"}),
              QStringLiteral("M|4|GKS|GK / E|1|GKM|GK / D|2-|GKS|GK"));
    EXPECT_FALSE(laufbahn()->next()) << "the uncounted second row of the term is no term of the overview";

    // without a selection the grade-9 term brings its subject
    ASSERT_FALSE(dm->SetUebersichtJG_IDs(QString()));
    // The new selection shows only after another change of student, which rebuilds the subject
    // list and starts at the first term again. That is now section 100, so only Biology has a
    // grade.
    schuelerWechsel(1);
    EXPECT_EQ(dm->FachListe(), (QStringList{"M", "E", "D", "BI"}));
    EXPECT_EQ(zeilen(tabelle("mdLeistungsUebersicht"), {"FachKrz", "NotenKrz"}),
              QStringLiteral("M| / E| / D| / BI|2"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_P(UebersichtenTest, MatrixByCourseKindInCapitals)
{
    registrieren({"mdLeistungsUebersicht"});
    ASSERT_TRUE(dm->SetUebersichtJG_IDs(QStringLiteral("EF")));
    // Splits subjects by general course kind. Mathematics was LK in the first term and GK in the
    // second, so it takes two rows, while GKS and GKM both count as GK.
    dm->SetFachDiskriminator(QStringLiteral("KURSART"));
    schuelerWechsel(1);
    // The list is gathered over all selected terms, so "M;GK" and "E;GK" are there although they
    // have no grade until the second.
    EXPECT_EQ(dm->FachListe(), (QStringList{"M;GK", "M;LK", "E;GK", "D;GK"}));
    // each row keeps its own general course kind, with a grade or without
    EXPECT_EQ(zeilen(tabelle("mdLeistungsUebersicht"), {"FachKrz", "FachDiskriminator", "KursartAllg", "NotenKrz"}),
              QStringLiteral("M|GK|GK| / M|LK|LK|3 / E|GK|GK| / D|GK|GK|2+"));
    ASSERT_TRUE(laufbahn()->next());
    // In the second term the Mathematics grade moves to the other row: the GK row gets the 4 and
    // the LK row loses its 3.
    dm->SchuelerLaufbahnWechsel();
    EXPECT_EQ(zeilen(tabelle("mdLeistungsUebersicht"), {"FachKrz", "KursartAllg", "NotenKrz"}),
              QStringLiteral("M|GK|4 / M|LK| / E|GK|1 / D|GK|2-"));
}

TEST_P(UebersichtenTest, TermWithoutGradesKeepsTheDefaults)
{
    registrieren({"mdLeistungsUebersicht"});
    schuelerWechsel(2);
    EXPECT_EQ(dm->FachListe(), QStringList{"D"});
    // Ben's last term is section 202, which has no grades. German stays in the matrix through
    // section 201, but its 1 from there must not be carried over.
    ASSERT_TRUE(laufbahn()->last());
    dm->SchuelerLaufbahnWechsel();
    EXPECT_EQ(zeilen(tabelle("mdLeistungsUebersicht"),
                     {"FachKrz", "NotenKrz", "Fachgruppe", "Fachlehrer", "Warnung", "AbiFach", "FehlStd"}),
              QStringLiteral("D||---|--|-|-|0"));
}

TEST_P(UebersichtenTest, UpperSchoolStudentWithEFOnlyGetsSixHalfYears)
{
    registrieren({"mdHalbJahrUebersicht", "mdAlleFaecher"});
    ASSERT_TRUE(dm->SetUebersichtJG_IDs(QStringLiteral("EF,Q1,Q2")));
    schuelerWechsel(1);
    // The selected levels come back as IDs, including Q1 and Q2, in which Anna has no term yet.
    EXPECT_EQ(dm->UebersichtJG_IDs_Schueler(), QStringLiteral("2,3,4"));
    db::MemTable *h = tabelle("mdHalbJahrUebersicht");
    // Three levels with two sections each make six rows. The two EF rows come from her terms, and
    // the four for Q1 and Q2 are filled in.
    EXPECT_EQ(zeilen(h, {"Jahrgang_ID", "Jahrgang", "Abschnitt", "SekStufe", "ASDJahrgang"}),
              QStringLiteral("2|11|1|SII-1_1|EF / 2|11|2|SII-1_2|EF / 3|12|1|SII-2_1|Q1 / 3|12|2|SII-2_2|Q1 / "
                             "4|13|1|SII-3_1|Q2 / 4|13|2|SII-3_2|Q2"));
    // one row per subject, the latest grade wins
    db::MemTable *alle = tabelle("mdAlleFaecher");
    // The expected order is that in which the terms bring the subjects: M and D from the first,
    // then E from the second, although E has the lower sort number than D.
    EXPECT_EQ(zeilen(alle, {"FachKrz", "FachBezeichnung", "NotenKrz", "Kursart", "Fachlehrer"}),
              QStringLiteral("M|Mathematik|4|GKS|CD / D|Deutsch|2-|GKS|AB / E|Englisch|1|GKM|AB"));
    // English: the grid row of its half-year, dashes where it had none
    ASSERT_TRUE(alle->locate(QStringLiteral("FachKrz"), QStringLiteral("E")));
    // Fills the grade columns of the half-year rows for the subject the all-subjects table stands
    // on, so locate() has to come first.
    dm->AlleFaecherWechsel();
    EXPECT_EQ(zeilen(h, {"Abschnitt", "NotenKrz", "NotenLangBez", "FachKrz"}),
              QStringLiteral("1|---|--------------------| / 2|1|sehr gut|E / 1|---|--------------------| / "
                             "2|---|--------------------| / 1|---|--------------------| / "
                             "2|---|--------------------|"));
    ASSERT_TRUE(alle->locate(QStringLiteral("FachKrz"), QStringLiteral("D")));
    dm->AlleFaecherWechsel();
    // The German values must replace the English ones left in the same rows: the second half-year
    // changes from 1 to 2-, and half-years without a grade show 0 missed lessons.
    EXPECT_EQ(zeilen(h, {"NotenKrz", "FehlStd"}), QStringLiteral("2+|2 / 2-|4 / ---|0 / ---|0 / ---|0 / ---|0"));

    // without a selection: every counted term of the sections, nothing added
    ASSERT_FALSE(dm->SetUebersichtJG_IDs(QString()));
    schuelerWechsel(1);
    // Section 100 now counts, so level 1 appears with its second section, and no rows for Q1 or Q2
    // are filled in.
    EXPECT_EQ(zeilen(h, {"Jahrgang_ID", "Abschnitt"}), QStringLiteral("1|2 / 2|1 / 2|2"));
    EXPECT_EQ(zeilen(alle, {"FachKrz", "NotenKrz"}), QStringLiteral("BI|2 / M|4 / D|2- / E|1"));
}

TEST_P(UebersichtenTest, TwoCourseDesignationsOneAllSubjectsRow)
{
    registrieren({"mdAlleFaecher"});
    // With course designations respected, German falls into two entries, D-GK1 and D-GK2. An entry
    // reads subject, semicolon, designation, equals sign and the subject's sort number; M and E
    // have no course, so that part is blank.
    dm->SetKursBezIgnorieren(false);
    ASSERT_TRUE(dm->SetUebersichtJG_IDs(QStringLiteral("EF")));
    schuelerWechsel(1);
    EXPECT_EQ(dm->FachListe(), (QStringList{"M;=1", "D;D-GK1=3", "E;=2", "D;D-GK2=3"}));
    // The all-subjects table still merges both German courses into one row, which carries the
    // designation and grade of the later term.
    EXPECT_EQ(zeilen(tabelle("mdAlleFaecher"), {"FachKrz", "KursBez", "NotenKrz"}),
              QStringLiteral("M||4 / D|D-GK2|2- / E||1"));
}

TEST_P(UebersichtenTest, FixedSubjectListAndHeader)
{
    registrieren({"mdAlleFaecher", "mdAlleFaecherHeader"});
    // Both students are selected before the list is loaded, as the header is computed over the
    // selection and not over the current student.
    ASSERT_TRUE(dm->AbfrageAufMarkierteSchueler(QStringLiteral("1,2")));
    const struct
    {
        bool internalSort;
        const char *reihenfolge;
    } faelle[] = {{false, "D|1 / M|2 / E|3"}, {true, "M|1 / E|2 / D|3"}};
    for (const auto &f : faelle) {
        // With false the subjects keep the order of the given text; with true they follow the
        // school's sort numbers, which puts M first and D last.
        dm->LoadAlleFaecherListe(QStringLiteral("D,M,E"), f.internalSort);
        EXPECT_TRUE(dm->SchuelerwechselSonderfall());
        EXPECT_EQ(zeilen(tabelle("mdAlleFaecherHeader"), {"FachKrz", "FachSortierung"}),
                  QString::fromLatin1(f.reihenfolge))
            << f.internalSort;
    }
    // the header's teachers, each once, and the average over the students printed
    db::MemTable *kopf = tabelle("mdAlleFaecherHeader");
    // The header is the one from the last pass, in internal order. German counts one grade, Anna's
    // 2-, shown as 2,25. Ben's 1 belongs to section 11 and stays out; with it the average would be
    // 1.625.
    EXPECT_EQ(zeilen(kopf, {"FachKrz", "Fachlehrer", "Count", "Durchschnitt"}),
              QStringLiteral("M|CD|1|4 / E|AB|1|1 / D|AB|1|2,25"));
    schuelerWechsel(2);
    // the next student has no grade this term: the list is cleared, the averages stay
    EXPECT_EQ(zeilen(tabelle("mdAlleFaecher"), {"FachKrz", "NotenKrz"}), QStringLiteral("M| / E| / D|"));
    EXPECT_EQ(zeilen(kopf, {"FachKrz", "Count", "Durchschnitt"}), QStringLiteral("M|1|4 / E|1|1 / D|1|2,25"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // No subject matches this list, so the module reports it through the message handler. The
    // check for no messages has to stand before this call.
    dm->LoadAlleFaecherListe(QStringLiteral("XY"), false);
    EXPECT_EQ(messages,
              QStringList{"Keine Fächer im angebenen Abschnitt gefunden, der Header kann nicht erzeugt werden!"});
    // The three header rows of the earlier list must be gone, not left over for the next report.
    EXPECT_EQ(tabelle("mdAlleFaecherHeader")->recordCount(), 0);
}

// Runs every TEST_P above once for each database kind, with the kind in the test's name. The grade
// conversion test is a plain TEST, so it runs once and needs no database.
INSTANTIATE_TEST_SUITE_P(Kinds, UebersichtenTest, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

} // namespace
