// Grades, partial grades, Abitur results and remark texts read from exchange files into a real
// school database (SQLite file and the MariaDB test server).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/transactionhandler.h"
#include "core/util/ansitextfile.h"
#include "core/util/schoolfunctions.h"
#include "exchange/bemerkungsbloecke.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "masterdata/tests/termfixtures.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/schema/schemadescription.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Writes small pipe-separated exchange files, lets TTessilImport read them into a school database
// and compares the stored rows and the importer's messages with exact expected lists. Most tests
// share the fixture LeistungenImportTest, which sets up one student with one term record, a few
// subjects and one course. Its helper datei() makes the input file, neu() replaces the importer so
// that messages and settings start afresh, and zeilen() turns query results into comparable texts.
// The last test instead exports a demo school, empties the matching tables in a second copy,
// imports the files there and compares both databases.
const QStringList kLeistungsTabellen = {"SchuelerEinzelleistungen", "SchuelerAbitur", "SchuelerAbiFaecher",
                                        "SchuelerVermerke",         "K_Vermerkart",   "K_Einzelleistungen",
                                        "EigeneSchule_Faecher"};

// Ends each line with CR LF, the last one too, and stores the text as UTF-8. The function returns
// void because ASSERT_TRUE needs that. A failed open ends only this helper, so the calling test
// goes on and fails later at its own checks.
void dateiSchreiben(const QString &fn, const QStringList &zeilen)
{
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// A line of `anzahl` fields for the student Anna Muster, the given fields set.
QString zeile(int anzahl, const QMap<int, QString> &felder, const QString &name = QStringLiteral("Muster"))
{
    // The line needs at least three fields, since the next three assignments write to the indexes
    // 0 to 2 without a check.
    QStringList f(anzahl);
    // The defaults must match the student row made in SetUp, where the birth date is 2007-02-01.
    // They are set before the map is applied, so a test can overwrite them, as the one with {3,
    // "31.02.2007"} does.
    f[0] = name;
    f[1] = QStringLiteral("Anna");
    f[2] = QStringLiteral("01.02.2007");
    // Keys are field numbers counted from 1, so {6, "M"} lands at index 5. A key must lie between
    // 1 and anzahl.
    for (auto it = felder.cbegin(); it != felder.cend(); ++it)
        f[it.key() - 1] = it.value();
    // Fields that were not set are joined as empty texts: zeile(5, {}) gives
    // "Muster|Anna|01.02.2007||".
    return f.join(QLatin1Char('|'));
}

QString kopf(int anzahl)
{
    QStringList f;
    for (int i = 1; i <= anzahl; ++i)
        f << QStringLiteral("F%1").arg(i);
    return f.join(QLatin1Char('|'));
}

// Each test runs once per database backend given at the instantiation below. The ids of the rows
// made in SetUp are kept in members, because the expected texts are built from them.
class LeistungenImportTest : public termfix::TermDbTest
{
protected:
    // The order matters: tables are emptied before the new rows go in, terms come before the
    // class, course and term record that refer to them, and the importer is made last.
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or a fatal failure in the base class only ends the base method. Without this
        // check the steps below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows already present in these tables would show up in the exact lists and counts the
        // tests expect. Partial grades go before the kinds they refer to by Art_ID, and the
        // subjects go last.
        for (const QString &t : kLeistungsTabellen)
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(t))) << t.toStdString();
        ASSERT_TRUE(dir.isValid());
        createTransactionHandler();
        sja = fx().term(2024, 1);
        sja2 = fx().term(2024, 2);
        fx().linkTerms();
        jg = fx().gradeLevels(termfix::Form::GY);
        const int kq1 = fx().klasse(sja, {QStringLiteral("Q1"), jg.value("Q1")});
        // The two signs are AufZeugnis and Sichtbar. PK is visible but not on certificates, so its
        // grades are stored with AufZeugnis "-"; XX is hidden, so lines naming it are refused.
        for (const auto &[krz, zeugnis, sichtbar] :
             {std::tuple{"D", "+", "+"}, {"M", "+", "+"}, {"PK", "-", "+"}, {"XX", "+", "-"}})
            fach[krz] = fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                                    {"FachKrz", "Bezeichnung", "AufZeugnis", "Sichtbar", "Sortierung"},
                                    {krz, QStringLiteral("Fach ") + krz, zeugnis, sichtbar, 1});
        mue = fx().lehrer(QStringLiteral("MUE"));
        sch = fx().lehrer(QStringLiteral("SCH"));
        // The name, first name and birth date are the three values that zeile() puts in front of
        // each line; the importer finds the student by them.
        anna = fx().insert(
            QStringLiteral("Schueler"),
            {"Name", "Vorname", "Geburtsdatum", "Status", "Schuljahresabschnitts_ID", "Geloescht"},
            {"Muster", "Anna", "2007-02-01", 2, sja, "-"});
        // Anna gets a term record for the first term of 2024 only. Lines for section 2 therefore
        // have nowhere to go, which the test of rejected lines uses.
        termfix::Builder::SectionDef s{anna, sja};
        s.klassenId = kq1;
        s.jahrgangId = jg.value("Q1");
        annaAbschnitt = fx().section(s);
        // The only course of the basic setup: D-LK1 for subject D, taught by MUE. A test that
        // needs a second candidate adds it itself.
        kursDLK = fx().insert(QStringLiteral("Kurse"),
                              {"KurzBez", "Schuljahresabschnitts_ID", "Fach_ID", "Jahrgang_ID", "KursartAllg",
                               "Lehrer_ID", "WochenStd"},
                              {"D-LK1", sja, fach["D"], jg.value("Q1"), "LK", mue, 5});
        // Klausur is inserted before Test and so has the lower id; the expected lists ordered by
        // Art_ID rely on that.
        klausur =
            fx().insert(QStringLiteral("K_Einzelleistungen"), {"Bezeichnung", "Sortierung"}, {"Klausur", 1});
        test = fx().insert(QStringLiteral("K_Einzelleistungen"), {"Bezeichnung", "Sortierung"}, {"Test", 2});
        neu();
    }

    // The new importer has an empty message list and nothing remembered from an earlier run.
    // Calling an import method twice without neu() in between is therefore a deliberate check of
    // one importer used again. With aendern false the importer may not change student data.
    void neu(bool aendern = true)
    {
        imp = std::make_unique<TTessilImport>(&conn(), isMariaDb() ? QStringLiteral("MYSQL")
                                                                   : QStringLiteral("SQLITE"));
        imp->SchuelerAendern = aendern;
    }

    // Returns the full path for the import methods. A second call with the same name replaces the
    // content, because the file is opened for writing only; this is how tests import a changed
    // version of a file.
    QString datei(const QString &name, const QStringList &zeilen)
    {
        const QString fn = dir.filePath(name);
        dateiSchreiben(fn, zeilen);
        return fn;
    }

    // The columns of the rows the query finds, "<null>" for NULL, one text per row.
    QStringList zeilen(const QString &sql, const QVariantList &p = {})
    {
        db::ResultSet rs;
        // A failed query is reported but does not end the test; the list is then empty, and the
        // comparison in the caller fails as well.
        EXPECT_TRUE(conn().select(sql, rs, p)) << conn().lastErrorText().toStdString();
        QStringList l;
        for (const auto &r : rs.rows) {
            QStringList w;
            // NULL gets a text of its own so that it can be told from an empty string; many
            // expectations depend on a column being NULL and not "".
            for (const QVariant &v : r)
                w << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            l << w.join(QLatin1Char('|'));
        }
        return l;
    }
    // Gives the number in the first row of the result. One test also reads an id through it, so
    // the query need not be a count.
    int anzahl(const QString &sql, const QVariantList &p = {}) { return fx().count(sql, p); }
    std::string meldungen() const { return imp->Meldungen().join(QLatin1Char('\n')).toStdString(); }

    // The directory and its files are removed together with the fixture, after each test.
    QTemporaryDir dir;
    // Ids of the rows made in SetUp. sja is the first and sja2 the second term of 2024;
    // annaAbschnitt is Anna's term record in sja.
    int sja = 0, sja2 = 0, mue = 0, sch = 0, anna = 0, annaAbschnitt = 0, kursDLK = 0, klausur = 0, test = 0;
    QMap<QString, int> jg;
    // Subject short name to id, for the four subjects of SetUp. A subject a test adds later is not
    // in here.
    QMap<QString, int> fach;
    std::unique_ptr<TTessilImport> imp;
};

// --- grades

TEST_P(LeistungenImportTest, GradeFormsWriteGradeAndPreviouslyCompletedFlag)
{
    struct Fall
    {
        QString note, notenKrz, vorherAbgeschl;
    };
    // A leading star sets VorherAbgeschl to "+" and is cut off, so "*2" gives grade 2 and "*"
    // alone gives no grade. A leading minus moves behind the digit and leaves the flag NULL: "-3"
    // becomes "3-". A sign after the digit belongs to the grade, and the flag is then "-", as it
    // is for an empty field.
    const QList<Fall> faelle = {{"*2", "2", "+"},    {"-3", "3-", "<null>"}, {"2+", "2+", "-"},
                                {"", "<null>", "-"}, {"5-", "5-", "-"},      {"*", "<null>", "+"}};
    for (const Fall &f : faelle) {
        // The row of the case before must go, or the next line would update it and the values
        // could come from two cases.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerLeistungsdaten")));
        neu();
        imp->ImportiereSchuelerLeistungsdaten(
            datei("SchuelerLeistungsdaten.dat",
                  {kopf(19), zeile(19, {{4, "2024"}, {5, "1"}, {6, "M"}, {10, f.note}})}));
        EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen();
        // AufZeugnis "+" comes from subject M, not from the file, and Hochrechnung is 0 because an
        // imported grade is not a projected one.
        EXPECT_EQ(zeilen(QStringLiteral("select NotenKrz, VorherAbgeschl, Abschnitt_ID, Fach_ID, AufZeugnis, "
                                        "Hochrechnung from SchuelerLeistungsdaten")),
                  QStringList{QStringLiteral("%1|%2|%3|%4|+|0")
                                  .arg(f.notenKrz, f.vorherAbgeschl)
                                  .arg(annaAbschnitt)
                                  .arg(fach["M"])})
            << f.note.toStdString();
    }
}

// The exam subject number comes from field 11 when that holds a number, otherwise from the digit
// at the end of the course kind. The general course kind is derived from the course kind alone.
TEST_P(LeistungenImportTest, ExamSubjectFromFieldOrFromTheCourseKindsPlace)
{
    struct Fall
    {
        QString kursart, abiFach, erwartet, allgemein;
    };
    // {"LK2", "1"} gives 1, since the field wins over the digit. {"AK4", "x"} gives 4, since "x"
    // is no number and the digit is used. GK has no digit, so the column stays NULL. An empty
    // course kind leaves KursartAllg NULL but still takes the 3 from the field.
    const QList<Fall> faelle = {
        {"LK1", "", "1", "LK"},  {"LK2", "", "2", "LK"},     {"AB3", "", "3", "GK"},
        {"AK4", "", "4", "GK"},  {"GK", "", "<null>", "GK"}, {"GKS", "", "<null>", "GK"},
        {"LK2", "1", "1", "LK"}, {"AK4", "x", "4", "GK"},    {"", "3", "3", "<null>"}};
    for (const Fall &f : faelle) {
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerLeistungsdaten")));
        neu();
        imp->ImportiereSchuelerLeistungsdaten(datei(
            "SchuelerLeistungsdaten.dat",
            {kopf(19),
             zeile(19, {{4, "2024"}, {5, "1"}, {6, "M"}, {8, f.kursart}, {10, "10"}, {11, f.abiFach}})}));
        EXPECT_EQ(zeilen(QStringLiteral("select AbiFach, KursartAllg from SchuelerLeistungsdaten")),
                  QStringList{f.erwartet + QLatin1Char('|') + f.allgemein})
            << f.kursart.toStdString() << "/" << f.abiFach.toStdString();
    }
}

TEST_P(LeistungenImportTest, RejectedGradeLinesAreReportedAndWriteNothing)
{
    const QStringList datei = {
        kopf(19),
        zeile(14, {{4, "2024"}, {5, "1"}, {6, "M"}}),                        // 2: field count
        zeile(19, {{3, "31.02.2007"}, {4, "2024"}, {5, "1"}, {6, "M"}}),     // 3: birth date
        zeile(19, {{4, "2024"}, {5, "1"}, {6, "M"}}, QStringLiteral("Wer")), // 4: no such student
        zeile(19, {{4, "x"}, {5, "1"}, {6, "M"}}),                           // 5: year
        zeile(19, {{4, "2024"}, {5, "2"}, {6, "M"}}),                        // 6: no term record
        zeile(19, {{4, "2024"}, {5, "1"}, {6, ""}}),                         // 7: no subject
        zeile(19, {{4, "2024"}, {5, "1"}, {6, "XX"}}),                       // 8: hidden subject
        zeile(19, {{4, "2024"}, {5, "1"}, {6, "PK"}, {10, "3"}}), // 9: written, not on certificates
    };
    imp->ImportiereSchuelerLeistungsdaten(this->datei(QStringLiteral("SchuelerLeistungsdaten.dat"), datei));
    const QString p = QStringLiteral("Leistungsdaten (für Muster, Anna): ");
    EXPECT_EQ(imp->Meldungen(),
              (QStringList{
                  QStringLiteral("Leistungsdaten : Falsche Anzahl von Trennzeichen (14) in Zeile 2"),
                  p + QStringLiteral("Falsches Geburtsdatum (31.02.2007) in Zeile 3"),
                  QStringLiteral("Leistungsdaten (für Wer, Anna): Zeile 4, Schüler/-in wurde nicht gefunden"),
                  p + QStringLiteral("Zeile 5, falsches Jahr (0) oder Abschnitt (1)"),
                  p + QStringLiteral("Zeile 6, fehlender Lernabschnitt"),
                  p + QStringLiteral("Zeile 7, fehlendes Fach"),
                  QStringLiteral("Das Fach \"XX\" in Zeile 8 ist als \"nicht sichtbar\" gekennzeichnet"),
                  p + QStringLiteral("Zeile 8, falsches Fach (XX)")}))
        << meldungen();
    EXPECT_EQ(zeilen(QStringLiteral("select Fach_ID, AufZeugnis, NotenKrz from SchuelerLeistungsdaten")),
              QStringList{QStringLiteral("%1|-|3").arg(fach["PK"])});
}

TEST_P(LeistungenImportTest, CourseTeacherHoursAndSecondImportUpdates)
{
    // A class with the same name in the other term.
    const int kl = fx().klasse(sja2, {QStringLiteral("Q1"), jg.value("Q1")});
    (void)kl;
    // Runs the same three lines with a new importer each time, and only the grade of the first
    // line varies. The lines have 21 fields here, while other tests use 19; both lengths are
    // accepted.
    auto importieren = [&](const QString &note) {
        neu();
        imp->ImportiereSchuelerLeistungsdaten(datei(
            "SchuelerLeistungsdaten.dat",
            {kopf(21),
             // the course by name, subject, grade level and teacher
             zeile(21, {{4, "2024"},
                        {5, "1"},
                        {6, "D"},
                        {7, "MUE"},
                        {8, "LK1"},
                        {9, "D-LK1"},
                        {10, note},
                        {12, "5"},
                        {14, "SCH"},
                        {15, "2"},
                        {18, "4"},
                        {19, "1"},
                        {20, "j"},
                        {21, "7"}}),
             // a course the checker does not know: written without it
             zeile(21, {{4, "2024"}, {5, "1"}, {6, "M"}, {8, "GKS"}, {9, "M-GK9"}, {10, "3"}, {20, "N"}}),
             // no course, an unknown teacher
             zeile(21, {{4, "2024"}, {5, "1"}, {6, "PK"}, {7, "ABC"}, {8, "GKM"}, {10, "4"}, {20, "?"}})}));
    };
    importieren(QStringLiteral("2"));
    const QString p = QStringLiteral("Leistungsdaten (für Muster, Anna): ");
    // A course or teacher that cannot be found costs a message but not the line: both rows appear
    // in the expected list below, with NULL for Kurs_ID or Fachlehrer_ID.
    EXPECT_EQ(
        imp->Meldungen(),
        (QStringList{
            p + QStringLiteral("Zeile 3, Kurs \"M-GK9\" nicht gefunden für Jahr 2024, Abschnitt 1"),
            p + QStringLiteral("Die Lehrkraft \"ABC\" in Zeile 4 wurde in der Datenbank nicht gefunden")}))
        << meldungen();
    // Sorting by Fach_ID gives the order D, M, PK, because SetUp inserted the subjects in that
    // order.
    const QString sql = QStringLiteral("select Fach_ID, Kurs_ID, Fachlehrer_ID, Kursart, KursartAllg, "
                                       "NotenKrz, Wochenstunden, Zusatzkraft_ID, "
                                       "WochenstdZusatzkraft, FehlStd, uFehlStd, Warnung, Sortierung, "
                                       "AbiFach from SchuelerLeistungsdaten order by "
                                       "Fach_ID");
    // In the first row field 12 became the 5 weekly hours, 14 and 15 the second teacher SCH with 2
    // hours, and 18 and 19 the absences 4 and 1. Field 20 is the warning: "j" is stored as "+",
    // "N" as "-", and "?" as NULL. Field 21 is the sorting, and the final 1 comes from LK1.
    const QStringList erwartet = {
        QStringLiteral("%1|%2|%3|LK1|LK|2|5|%4|2|4|1|+|7|1").arg(fach["D"]).arg(kursDLK).arg(mue).arg(sch),
        QStringLiteral("%1|<null>|<null>|GKS|GK|3|<null>|<null>|<null>|<null>|<null>|-|<null>|<null>")
            .arg(fach["M"]),
        QStringLiteral("%1|<null>|<null>|GKM|GK|4|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>")
            .arg(fach["PK"])};
    EXPECT_EQ(zeilen(sql), erwartet);

    // The same file again updates the rows found the first time.
    importieren(QStringLiteral("1-"));
    QStringList zweites = erwartet;
    // The neighbouring columns are part of the search text, because a "2" also stands in
    // WochenstdZusatzkraft; only the grade may change.
    zweites[0].replace(QStringLiteral("|LK|2|5|"), QStringLiteral("|LK|1-|5|"));
    EXPECT_EQ(zeilen(sql), zweites);

    // Without changes allowed nothing is touched.
    neu(false);
    // The line would fit the stored D row and set grade 6. That the list stays as it was shows
    // that the importer skipped it, not that it found no row.
    imp->ImportiereSchuelerLeistungsdaten(
        datei("SchuelerLeistungsdaten.dat",
              {kopf(19), zeile(19, {{4, "2024"}, {5, "1"}, {6, "D"}, {8, "LK1"}, {9, "D-LK1"}, {10, "6"}})}));
    EXPECT_EQ(zeilen(sql), zweites);
}

// A grade imported into a row the projection filled is real: the projection's reset keeps it.
TEST_P(LeistungenImportTest, AnImportedGradeTakesTheProjectionMarkOff)
{
    auto importieren = [&](const QString &note) {
        neu();
        imp->ImportiereSchuelerLeistungsdaten(
            datei("SchuelerLeistungsdaten.dat",
                  {kopf(19), zeile(19, {{4, "2024"}, {5, "1"}, {6, "M"}, {10, note}})}));
        EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen();
    };
    // the projected grade itself too: the file says it is the real one
    for (const QString &note : {QStringLiteral("2"), QStringLiteral("4")}) {
        // Names the grade in failure output, as both rounds run the same lines of code.
        SCOPED_TRACE(note.toStdString());
        // In the first round this line inserts the row; in the second it updates the row left by
        // the first, so that both rounds work on a single row.
        importieren(QStringLiteral("3"));
        // Puts the row into the state a projection leaves: a grade with a mark and a status. The
        // grade "4" is the same as in the second round's file, so an update that skipped unchanged
        // grades would leave 17 and "E" in place.
        ASSERT_TRUE(conn().execute(QStringLiteral(
            "update SchuelerLeistungsdaten set NotenKrz='4', Hochrechnung=17, HochrechnungStatus='E'")));
        importieren(note);
        // The grade is the one from the file, the mark is back to 0 and the status is NULL.
        EXPECT_EQ(
            zeilen(QStringLiteral("select NotenKrz, Hochrechnung, HochrechnungStatus from SchuelerLeistungsdaten")),
            QStringList{note + QStringLiteral("|0|<null>")});
    }
}

TEST_P(LeistungenImportTest, EmptyTeacherFieldPassesNoTeacherToTheCourseLookup)
{
    // Two courses of one name and subject that differ only in their teacher.
    const int kursSch = fx().insert(QStringLiteral("Kurse"),
                                    {"KurzBez", "Schuljahresabschnitts_ID", "Fach_ID", "Jahrgang_ID",
                                     "KursartAllg", "Lehrer_ID", "WochenStd"},
                                    {"D-LK1", sja, fach["D"], jg.value("Q1"), "LK", sch, 5});
    // A second student is needed because two lines for Anna in the same subject and course could
    // end up in one row. Each line must make its own row to show which course it found.
    const int ben =
        fx().insert(QStringLiteral("Schueler"),
                    {"Name", "Vorname", "Geburtsdatum", "Status", "Schuljahresabschnitts_ID", "Geloescht"},
                    {"Muster", "Ben", "2007-02-01", 2, sja, "-"});
    termfix::Builder::SectionDef s{ben, sja};
    s.jahrgangId = jg.value("Q1");
    fx().section(s);
    // zeile() writes the first name Anna by default, so it is exchanged in the finished line. The
    // separators in the search text keep the match to that one field.
    QString zweite = zeile(19, {{4, "2024"}, {5, "1"}, {6, "D"}, {8, "LK1"}, {9, "D-LK1"}, {10, "2"}});
    zweite.replace(QStringLiteral("|Anna|"), QStringLiteral("|Ben|"));
    imp->ImportiereSchuelerLeistungsdaten(
        datei("SchuelerLeistungsdaten.dat",
              {kopf(19),
               zeile(19, {{4, "2024"}, {5, "1"}, {6, "D"}, {7, "SCH"}, {8, "LK1"}, {9, "D-LK1"}, {10, "2"}}),
               zweite}));
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen();
    // With the teacher the closer course is found; without one the first that fits.
    EXPECT_EQ(zeilen(QStringLiteral("select Kurs_ID from SchuelerLeistungsdaten order by ID")),
              (QStringList{QString::number(kursSch), QString::number(kursDLK)}));
}

TEST_P(LeistungenImportTest, SubjectTwiceWithoutCourseOrKindStaysTwice)
{
    // The second round does not clear the table, so its lines meet the two rows of the first
    // round.
    for (const auto &[erste, zweite] : {std::pair{"2", "4"}, {"1", "5"}}) {
        neu();
        imp->ImportiereSchuelerLeistungsdaten(
            datei("SchuelerLeistungsdaten.dat",
                  {kopf(19), zeile(19, {{4, "2024"}, {5, "1"}, {6, "M"}, {10, erste}}),
                   zeile(19, {{4, "2024"}, {5, "1"}, {6, "M"}, {10, zweite}})}));
        EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen();
        // After the first round the rows hold 2 and 4, after the second 1 and 5. The second line
        // of a file must therefore go past the row its predecessor has taken: if both lines hit
        // the first row, the second round would give 5 and 4.
        EXPECT_EQ(zeilen(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten order by ID")),
                  (QStringList{QString::fromLatin1(erste), QString::fromLatin1(zweite)}));
    }
}

// --- partial grades

TEST_P(LeistungenImportTest, MissingPartialGradeKindIsNamedPerLineAndFoundOnceItExists)
{
    // Partial grades are attached to a grade row by Leistung_ID, so that row must exist before the
    // import.
    const int leistung = fx().insert(QStringLiteral("SchuelerLeistungsdaten"),
                                     {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Hochrechnung"},
                                     {annaAbschnitt, fach["D"], "2", 0});
    const QString f = datei("SchuelerTeilleistungen.dat",
                            {kopf(11),
                             zeile(11, {{4, "2024"}, {5, "1"}, {6, "D"}, {7, "12.03.2024"}, {8, "Referat"}, {9, "1"}}),
                             zeile(11, {{4, "2024"}, {5, "1"}, {6, "D"}, {7, "19.03.2024"}, {8, "Referat"}, {9, "3"}})});
    neu();
    imp->ImportiereSchuelerTeilleistungsdaten(f);
    const QString fehlt = QStringLiteral("Die Teilleistungsart \"Referat\" in Zeile %1 wurde in der Datenbank nicht gefunden");
    // Both lines are named. The importer may not report a missing kind once and then stay silent
    // about the later lines that need it.
    EXPECT_EQ(imp->Meldungen(), (QStringList{fehlt.arg(2), fehlt.arg(3)})) << meldungen();
    const QString sql = QStringLiteral("select Leistung_ID, Art_ID, NotenKrz from SchuelerEinzelleistungen order by Datum");
    EXPECT_TRUE(zeilen(sql).isEmpty());

    // Made after the run, the kind is found by the same importer's next run.
    const int referat =
        fx().insert(QStringLiteral("K_Einzelleistungen"), {"Bezeichnung", "Sortierung"}, {"Referat", 3});
    // There is no neu() before this call. An importer that kept its first list of kinds, or
    // remembered Referat as missing, would refuse both lines again.
    imp->ImportiereSchuelerTeilleistungsdaten(f);
    EXPECT_EQ(zeilen(sql), (QStringList{QStringLiteral("%1|%2|1").arg(leistung).arg(referat),
                                        QStringLiteral("%1|%2|3").arg(leistung).arg(referat)}));
}

TEST_P(LeistungenImportTest, PartialGradesHangBelowTheGradeRow)
{
    // Only subject D gets a grade row; the line for M below is refused for lack of one.
    const int leistung = fx().insert(QStringLiteral("SchuelerLeistungsdaten"),
                                     {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Hochrechnung"},
                                     {annaAbschnitt, fach["D"], "2", 0});
    // The file mixes good and bad lines: 2 and 7 are complete, 3 has an unknown grade, 4 a subject
    // without a grade row, 5 an unknown kind and 6 one field too few. The remark is the only value
    // that varies between runs.
    auto importieren = [&](const QString &bemerkung, bool aendern = true) {
        neu(aendern);
        imp->ImportiereSchuelerTeilleistungsdaten(datei(
            "SchuelerTeilleistungen.dat",
            {kopf(11),
             zeile(11, {{4, "2024"},
                        {5, "1"},
                        {6, "D"},
                        {7, "12.03.2024"},
                        {8, "Klausur"},
                        {9, "2-"},
                        {10, bemerkung},
                        {11, "MUE"}}),
             zeile(11, {{4, "2024"}, {5, "1"}, {6, "D"}, {8, "Test"}, {9, "7"}}),
             zeile(11, {{4, "2024"}, {5, "1"}, {6, "M"}, {8, "Klausur"}, {9, "1"}}),
             zeile(11, {{4, "2024"}, {5, "1"}, {6, "D"}, {8, "Referat"}, {9, "1"}}), zeile(10, {{4, "2024"}}),
             // a second test of the same kind stays a row of its own
             zeile(11, {{4, "2024"}, {5, "1"}, {6, "D"}, {7, "20.05.2024"}, {8, "Klausur"}, {9, "4"}})}));
    };
    importieren(QStringLiteral(" gut "));
    const QString p = QStringLiteral("Teilleistungen (für Muster, Anna): ");
    EXPECT_EQ(
        imp->Meldungen(),
        (QStringList{
            p + QStringLiteral("Falsche Note (7) in Zeile 3"),
            p + QStringLiteral("Kein (oder kein eindeutiger) Eintrag in den Leistungsdaten gefunden für "
                               "Angaben in Zeile 4"),
            QStringLiteral("Die Teilleistungsart \"Referat\" in Zeile 5 wurde in der Datenbank nicht "
                           "gefunden"),
            QStringLiteral("Teilleistungen : Falsche Anzahl von Trennzeichen (10) in Zeile 6")}))
        << meldungen();
    const QString sql =
        QStringLiteral("select Leistung_ID, Art_ID, date(Datum), Lehrer_ID, Bemerkung, NotenKrz from "
                       "SchuelerEinzelleistungen order by Art_ID, Datum");
    // The blanks around " gut " are kept. The two Klausur rows differ only by date among their
    // identifying values, so the date must be part of what tells partial grades apart. A missing
    // date is stored as NULL.
    const QStringList erwartet = {
        QStringLiteral("%1|%2|2024-03-12|%3| gut |2-").arg(leistung).arg(klausur).arg(mue),
        QStringLiteral("%1|%2|2024-05-20|<null>|<null>|4").arg(leistung).arg(klausur),
        QStringLiteral("%1|%2|<null>|<null>|<null>|<null>").arg(leistung).arg(test)};
    EXPECT_EQ(zeilen(sql), erwartet);

    // Again: the partial grades found are updated.
    importieren(QStringLiteral("besser"));
    // The second run must find each row again, including the Test row that has neither date nor
    // grade; otherwise the list would hold more than three rows.
    QStringList zweites = erwartet;
    zweites[0].replace(QStringLiteral("| gut |"), QStringLiteral("|besser|"));
    EXPECT_EQ(zeilen(sql), zweites);

    // Without changes allowed: nothing, and only the field-count message.
    importieren(QStringLiteral("anders"), false);
    // The wrong grade, the missing grade row and the unknown kind give no message in this run:
    // with changes off, a line is left after its field count was checked.
    EXPECT_EQ(zeilen(sql), zweites);
    EXPECT_EQ(imp->Meldungen(), QStringList{QStringLiteral(
                                    "Teilleistungen : Falsche Anzahl von Trennzeichen (10) in Zeile 6")});
}

// --- Abitur

TEST_P(LeistungenImportTest, AbiturResultsUpdateFirstAndLeaveUnnamedColumns)
{
    // The keys are the field numbers of the file. "x" in field 14 is no number, and the text in
    // field 29 has an umlaut and a single quote, which must reach the database unchanged.
    QMap<int, QString> voll = {{4, "J"},        {5, "J"},
                               {6, "2,1"},      {7, "2024"},
                               {8, "1"},        {9, "500"},
                               {10, "200"},     {11, "100"},
                               {12, "650"},     {13, "3"},
                               {14, "x"},       {15, "2"},
                               {16, "8"},       {17, "0"},
                               {18, "1"},       {19, "-"},
                               {20, "-"},       {21, "-"},
                               {22, "-"},       {23, "K"},
                               {24, "12"},      {25, "+"},
                               {26, "300"},     {27, "1"},
                               {28, "0"},       {29, "Über O'Brien"},
                               {30, "Projekt"}, {31, "400"},
                               {32, "2"},       {33, "35"},
                               {34, "11"},      {35, "Chemie"},
                               {36, "0"},       {37, "12,5"}};
    // The short line has six fields and so no year in field 7. It is reported and skipped, and the
    // full line after it is still read.
    imp->ImportiereSchuelerAbitur(
        datei("SchuelerAbitur.dat", {kopf(37), zeile(6, {{4, "J"}, {5, "N"}, {6, "3,0"}}), zeile(37, voll)}));
    EXPECT_EQ(imp->Meldungen(), QStringList{QStringLiteral(
                                    "Abiturdaten (für Muster, Anna): Falsches Jahr/Abschnitt in Zeile 2")})
        << meldungen();
    const QString sql = QStringLiteral(
        "select Schueler_ID, Zugelassen, PruefungBestanden, Note, Schuljahresabschnitts_ID, SummeGK, "
        "FehlendePunktzahl, AnzDefGK, BLL_Art, BLL_Punkte, FS2_SekI_manuell, Thema_BLL, FA_Fach, "
        "Durchschnitt_I "
        "from SchuelerAbitur");
    // Note stays the text "2,1", while the average "12,5" is stored as the number 12.5.
    // FehlendePunktzahl is NULL because of the "x". The term comes from the fields 7 and 8
    // together: 2024 and 1 give sja.
    EXPECT_EQ(
        zeilen(sql),
        QStringList{
            QStringLiteral("%1|+|+|2,1|%2|500|<null>|1|K|12|+|Über O'Brien|Chemie|12.5").arg(anna).arg(sja)});

    // Eight fields, the section empty (2), the admission empty: the row is updated, the rest stays.
    neu();
    // With eight fields the line ends before SummeGK. An empty field within the line clears its
    // column, as Zugelassen and Note show, whereas columns beyond the end of the line keep their
    // values. The empty section counts as 2, so the row moves to sja2.
    imp->ImportiereSchuelerAbitur(
        datei("SchuelerAbitur.dat", {kopf(8), zeile(8, {{4, ""}, {5, "N"}, {6, ""}, {7, "2024"}})}));
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen();
    EXPECT_EQ(zeilen(sql),
              QStringList{QStringLiteral("%1|<null>|-|<null>|%2|500|<null>|1|K|12|+|Über O'Brien|Chemie|12.5")
                              .arg(anna)
                              .arg(sja2)});

    // Without changes allowed: nothing.
    neu(false);
    imp->ImportiereSchuelerAbitur(datei("SchuelerAbitur.dat", {kopf(37), zeile(37, voll)}));
    // The full line would set PruefungBestanden to "+". The "-" from the step before shows that it
    // was not applied.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerAbitur where PruefungBestanden=?"), {"-"}),
              1);
}

TEST_P(LeistungenImportTest, AbiturSubjectsOnePerStudentAndSubject)
{
    // Only some of the 39 fields are filled. Field 24 has a decimal comma and field 29 an "x"
    // where a number belongs, so the expected row shows 12.5 and NULL for them.
    QMap<int, QString> felder = {{4, "D"},   {5, "LK"},    {6, "1"},   {7, "12"},  {8, "+"},
                                 {23, "1"},  {24, "12,5"}, {25, "10"}, {27, "-"},  {29, "x"},
                                 {31, "13"}, {33, "1"},    {37, "3"},  {38, "11"}, {39, "+"}};
    // The bad lines are copies that differ only in the subject, so that nothing else can be the
    // reason for the refusal.
    QMap<int, QString> unbekannt = felder;
    unbekannt[4] = QStringLiteral("ZZ");
    QMap<int, QString> leer = felder;
    leer[4].clear();
    imp->ImportiereSchuelerAbiFaecher(
        datei("SchuelerAbiFaecher.dat",
              {kopf(39), zeile(39, felder), zeile(39, unbekannt), zeile(39, leer), zeile(38, {})}));
    const QString p = QStringLiteral("Abiturfächer (für Muster, Anna): ");
    // An unknown subject gives two messages, one from the subject search and one from the line; an
    // empty subject gives only the second kind. The short line is reported without the student's
    // name.
    EXPECT_EQ(imp->Meldungen(),
              (QStringList{QStringLiteral("Das Fach \"ZZ\" in Zeile 3 wurde in der Datenbank nicht gefunden"),
                           p + QStringLiteral("Zeile 3, falsches Fach (ZZ)"),
                           p + QStringLiteral("Zeile 4, fehlendes Fach"),
                           QStringLiteral("Abiturfächer : Falsche Anzahl von Trennzeichen (38) in Zeile 5")}))
        << meldungen();
    const QString sql = QStringLiteral(
        "select Schueler_ID, Fach_ID, FachKrz, KursartAllg, AbiFach, P11_1, S11_1, Zulassung, Durchschnitt, "
        "AbiPruefErgebnis, MdlPflichtPruefung, MdlPruefErgebnis, AbiErgebnis, W12_1, FSortierung, P_FA, R_FA "
        "from SchuelerAbiFaecher");
    const QString erwartet =
        QStringLiteral("%1|%2|D|LK|1|12|+|1|12.5|10|-|<null>|13|1|3|11|+").arg(anna).arg(fach["D"]);
    EXPECT_EQ(zeilen(sql), QStringList{erwartet});

    neu();
    // The points are stored as text: "09" must keep its leading zero, and the same row must be
    // updated.
    felder[7] = QStringLiteral("09");
    imp->ImportiereSchuelerAbiFaecher(datei("SchuelerAbiFaecher.dat", {kopf(39), zeile(39, felder)}));
    EXPECT_EQ(zeilen(sql),
              QStringList{QString(erwartet).replace(QStringLiteral("|1|12|+|"), QStringLiteral("|1|09|+|"))});
}

TEST_P(LeistungenImportTest, AbiturSubjectTwiceInOneFileIsOneRowWithTheLaterValues)
{
    // The student has no subject rows yet; a failing line between takes its group back.
    const QMap<int, QString> erst = {{4, "D"}, {5, "LK"}, {7, "12"}};
    // This line fails between two good lines for D. The first D line must survive the repeat of
    // its group, and the last one must find the row that line made.
    const QMap<int, QString> falsch = {{4, "ZZ"}, {5, "LK"}, {7, "11"}};
    const QMap<int, QString> dann = {{4, "D"}, {5, "LK"}, {7, "09"}};
    imp->ImportiereSchuelerAbiFaecher(
        datei("SchuelerAbiFaecher.dat", {kopf(39), zeile(39, erst), zeile(39, falsch), zeile(39, dann)}));
    EXPECT_EQ(imp->Meldungen(),
              (QStringList{QStringLiteral("Das Fach \"ZZ\" in Zeile 3 wurde in der Datenbank nicht gefunden"),
                           QStringLiteral("Abiturfächer (für Muster, Anna): Zeile 3, falsches Fach (ZZ)")}))
        << meldungen();
    // A single row with "09" means that the later line updated the row of the first. Two rows, or
    // "12", would mean that the row was lost from view when the group was taken back.
    EXPECT_EQ(zeilen(QStringLiteral("select Schueler_ID, Fach_ID, P11_1 from SchuelerAbiFaecher")),
              QStringList{QStringLiteral("%1|%2|09").arg(anna).arg(fach["D"])});
}

TEST_P(LeistungenImportTest, EveryAbiturFieldReachesItsColumn)
{
    // Each field gets a value that can be stored, so that a column which is still NULL afterwards
    // was not written at all.
    QMap<int, QString> abitur = {{4, "J"}, {5, "J"}, {6, "1,0"}, {7, "2024"}, {8, "1"}};
    // The fields 19 to 22 hold "-" and have no column in the list below. The other fields from 9
    // on get "1".
    for (int k = 9; k <= 37; ++k)
        abitur[k] = k >= 19 && k <= 22 ? QStringLiteral("-") : QStringLiteral("1");
    // This local map hides the fixture's map of subject ids. Field 4 has to be a real subject, the
    // others can all be "1".
    QMap<int, QString> fach = {{4, "D"}};
    for (int k = 5; k <= 39; ++k)
        fach[k] = QStringLiteral("1");
    imp->ImportiereSchuelerAbitur(datei("SchuelerAbitur.dat", {kopf(37), zeile(37, abitur)}));
    imp->ImportiereSchuelerAbiFaecher(datei("SchuelerAbiFaecher.dat", {kopf(39), zeile(39, fach)}));
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen();
    // For SchuelerAbitur the fields 4 to 37 are 34, but year and section share one column and 19
    // to 22 have none, which leaves 29 names. For SchuelerAbiFaecher the fields 4 to 39 match the
    // 36 names one to one, in file order.
    const QList<std::pair<QString, QStringList>> tabellen = {
        {"SchuelerAbitur",
         {"Zugelassen",       "PruefungBestanden", "Note",         "Schuljahresabschnitts_ID",
          "SummeGK",          "SummeLK",           "SummenOK",     "GesamtPunktzahl",
          "Notensprung",      "FehlendePunktzahl", "AnzRelLK",     "AnzRelGK",
          "AnzRelOK",         "AnzDefGK",          "BLL_Art",      "BLL_Punkte",
          "FS2_SekI_manuell", "Punktsumme_II",     "Defizite_II",  "LK_Defizite_II",
          "Thema_BLL",        "Thema_PJK",         "Punktsumme_I", "Defizite_I",
          "Kurse_I",          "FA_Punkte",         "FA_Fach",      "AnzahlKurse_0",
          "Durchschnitt_I"}},
        {"SchuelerAbiFaecher",
         {"FachKrz",
          "KursartAllg",
          "AbiFach",
          "P11_1",
          "S11_1",
          "P11_2",
          "S11_2",
          "P12_1",
          "R12_1",
          "S12_1",
          "P12_2",
          "R12_2",
          "S12_2",
          "P13_1",
          "R13_1",
          "S13_1",
          "P13_2",
          "R13_2",
          "S13_2",
          "Zulassung",
          "Durchschnitt",
          "AbiPruefErgebnis",
          "Zwischenstand",
          "MdlPflichtPruefung",
          "MdlFreiwPruefung",
          "MdlPruefErgebnis",
          "MdlPruefFolge",
          "AbiErgebnis",
          "MdlBestPruefung",
          "W12_1",
          "W12_2",
          "W13_1",
          "W13_2",
          "FSortierung",
          "P_FA",
          "R_FA"}}};
    // One query per column lets the failure text name the exact column. Only the filling is
    // checked here; the values are compared in the tests above.
    for (const auto &[tabelle, spalten] : tabellen)
        for (const QString &spalte : spalten)
            EXPECT_EQ(anzahl(QStringLiteral("select count(*) from %1 where Schueler_ID=? and %2 is not null")
                                 .arg(tabelle, spalte),
                             {anna}),
                      1)
                << tabelle.toStdString() << "." << spalte.toStdString();
}

// --- remarks

TEST_P(LeistungenImportTest, NotesWithoutBlocksAreAddedOnEveryImport)
{
    // The kind Gespräch does not exist yet and has to be made. The second line has no kind and a
    // date in 1899, both of which are stored as NULL. The last line names a student who does not
    // exist.
    const QStringList datei = {kopf(5), zeile(5, {{4, "Gespräch"}, {5, "03.04.2024"}}),
                               zeile(5, {{4, ""}, {5, "01.01.1899"}}), zeile(5, {}, QStringLiteral("Wer"))};
    imp->ImportiereSchuelerVermerke(this->datei("SchuelerVermerke.dat", datei));
    EXPECT_EQ(imp->Meldungen(), QStringList{QStringLiteral(
                                    "Vermerke (für Wer, Anna): Zeile 4, Schüler/-in wurde nicht gefunden")})
        << meldungen();
    const QString sql =
        QStringLiteral("select V.Schueler_ID, A.Bezeichnung, date(V.Datum), V.Bemerkung, V.AngelegtVon "
                       "from SchuelerVermerke V left join K_Vermerkart A on A.ID=V.VermerkArt_ID "
                       "order by V.ID");
    // A head line without a text block still makes a note, with NULL as its text. AngelegtVon is
    // set to "Import".
    const QStringList erwartet = {QStringLiteral("%1|Gespräch|2024-04-03|<null>|Import").arg(anna),
                                  QStringLiteral("%1|<null>|<null>|<null>|Import").arg(anna)};
    EXPECT_EQ(zeilen(sql), erwartet);
    // A second import adds them again (the file carries nothing to tell a note apart).
    neu();
    imp->ImportiereSchuelerVermerke(this->datei("SchuelerVermerke.dat", datei));
    EXPECT_EQ(zeilen(sql), erwartet + erwartet);
    // The second import makes new notes but uses the kind made by the first.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from K_Vermerkart where Bezeichnung=?"), {"Gespräch"}),
              1);
}

TEST_P(LeistungenImportTest, NoteBlocksEmptyBlocksWrongHeadsAndAnOpenBlock)
{
    imp->ImportiereSchuelerVermerke(
        datei("SchuelerVermerke.dat",
              {kopf(5), zeile(5, {{4, "Info"}, {5, "03.04.2024"}}), "<V>", "Erste Zeile", "", " mit | Strich",
               "</V>", zeile(5, {{4, "Leer"}}), "<V>", "</V>", // empty block: a note without text
               zeile(4, {{4, "Falsch"}}), "<V>", "Text|mit|Feldern", "</V>", // wrong head: one message only
               zeile(5, {{4, "Offen"}}), "<V>", "nie geschlossen"}));        // open at the end: dropped
    EXPECT_EQ(imp->Meldungen(),
              QStringList{QStringLiteral("Vermerke : Falsche Anzahl von Trennzeichen (4) in Zeile 11")})
        << meldungen();
    // Each text line is followed by CR LF, the empty one too, and the leading blank and the
    // separator inside the text are kept. An empty block is stored as NULL, not as an empty text.
    EXPECT_EQ(zeilen(QStringLiteral(
                  "select A.Bezeichnung, V.Bemerkung from SchuelerVermerke V join K_Vermerkart A on "
                  "A.ID=V.VermerkArt_ID order by V.ID")),
              (QStringList{QStringLiteral("Info|Erste Zeile\r\n\r\n mit | Strich\r\n"),
                           QStringLiteral("Leer|<null>")}));

    // Without changes allowed no note is added.
    neu(false);
    imp->ImportiereSchuelerVermerke(
        datei("SchuelerVermerke.dat", {kopf(5), zeile(5, {{4, "Info"}}), "<V>", "x", "</V>"}));
    // The two notes from the first import, Info and Leer, are still the only ones.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerVermerke")), 2);
}

TEST_P(LeistungenImportTest, CertificateRemarkTermRemarksAndSubjectRemark)
{
    // The grade row that receives the subject remark at the end of the test. Nothing before that
    // step may touch it.
    const int leistung = fx().insert(QStringLiteral("SchuelerLeistungsdaten"),
                                     {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Hochrechnung"},
                                     {annaAbschnitt, fach["D"], "2", 0});
    // A known old text is needed to see that the refused or empty blocks in the first file leave
    // the column alone.
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set ZeugnisBem=? where ID=?"),
                       {"alt", annaAbschnitt}));
    // Written also without changes allowed.
    neu(false);
    imp->ImportiereSchuelerZeugnisBem(
        datei("SchuelerZeugnisBemerkungen.dat",
              {kopf(5), zeile(5, {{4, "2024"}, {5, "1"}}), "<V>", "</V>",          // empty: changes nothing
               zeile(5, {{4, "x"}, {5, "1"}}), "<V>", "nicht", "</V>",             // no year: dropped
               zeile(5, {{4, "2024"}, {5, "2"}}), "<V>", "ohne Abschnitt", "</V>", // no term record: dropped
               zeile(5, {{4, "2024"}, {5, "1"}}, QStringLiteral("Wer")), "<V>", "niemand", "</V>"}));
    EXPECT_EQ(imp->Meldungen(),
              QStringList{QStringLiteral(
                  "Zeugnisbemerkungen (für Wer, Anna): Zeile 13, Schüler/-in wurde nicht gefunden")})
        << meldungen();
    EXPECT_EQ(zeilen(QStringLiteral("select ZeugnisBem from SchuelerLernabschnittsdaten where ID=?"),
                     {annaAbschnitt}),
              QStringList{QStringLiteral("alt")});
    // The importer is still the one with changes switched off, and the remark is written all the
    // same.
    imp->ImportiereSchuelerZeugnisBem(
        datei("SchuelerZeugnisBem.dat",
              {kopf(5), zeile(5, {{4, "2024"}, {5, "1"}}), "<V>", "Zeile eins", "Zeile zwei", "</V>"}));
    EXPECT_EQ(zeilen(QStringLiteral("select ZeugnisBem from SchuelerLernabschnittsdaten where ID=?"),
                     {annaAbschnitt}),
              QStringList{QStringLiteral("Zeile eins\r\nZeile zwei\r\n")});

    // A term remark creates the row, the next import updates it, another column joins it.
    const QString sql = QStringLiteral("select Abschnitt_ID, ASV, LELS, AUE from SchuelerLD_PSFachBem");
    // The first round inserts the row for the term record, the second replaces its text. A single
    // row after each round shows that a term record does not gain a second one.
    for (const QString &text : {QStringLiteral("fleißig"), QStringLiteral("sehr fleißig")}) {
        neu();
        imp->ImportiereSchuelerPSFachBem(
            datei("SchuelerASV.dat", {kopf(5), zeile(5, {{4, "2024"}, {5, "1"}}), "<V>", text, "</V>"}),
            "ASV");
        EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen();
        EXPECT_EQ(zeilen(sql),
                  QStringList{QStringLiteral("%1|%2\r\n|<null>|<null>").arg(annaAbschnitt).arg(text)});
    }
    imp->ImportiereSchuelerPSFachBem(
        datei("SchuelerAUE.dat", {kopf(5), zeile(5, {{4, "2024"}, {5, "1"}}), "<V>", "AG", "</V>"}), "AUE");
    // A column the program does not name is refused.
    imp->ImportiereSchuelerPSFachBem(
        datei("SchuelerX.dat", {kopf(5), zeile(5, {{4, "2024"}, {5, "1"}}), "<V>", "x", "</V>"}),
        QStringLiteral("ESF=null,ASV"));
    // ASV still holds the text of the loop, followed by CR LF, and AUE was added to the same row.
    // Had the refused call written anything, ASV would hold "x" here.
    EXPECT_EQ(zeilen(sql),
              QStringList{QStringLiteral("%1|sehr fleißig\r\n|<null>|AG\r\n").arg(annaAbschnitt)});

    // The subject remark goes to the grade row; a subject without one is dropped silently.
    neu();
    // Fields 4 to 6 are year, section and subject. D has a grade row in that term and M has none.
    imp->ImportiereSchuelerFachBem(
        datei("SchuelerFachBemerkungen.dat",
              {kopf(6), zeile(6, {{4, "2024"}, {5, "1"}, {6, "D"}}), "<V>", "liest viel", "</V>",
               zeile(6, {{4, "2024"}, {5, "1"}, {6, "M"}}), "<V>", "rechnet", "</V>"}));
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen();
    EXPECT_EQ(zeilen(QStringLiteral("select ID, Lernentw from SchuelerLeistungsdaten")),
              QStringList{QStringLiteral("%1|liest viel\r\n").arg(leistung)});
}

TEST_P(LeistungenImportTest, FailedStatementsAreListedAndDropTheirLine)
{
    // A trigger refuses the statement on either database; dropped again whatever happens.
    QStringList trigger;
    // Makes a trigger that refuses one kind of statement on one table. The name is numbered by the
    // size of the list, so each is unique, and it is added only after the trigger was created; the
    // clean-up drops just what exists.
    auto verweigern = [&](const QString &tabelle, const QString &ereignis) {
        const QString name = QStringLiteral("h3_kaputt_%1").arg(trigger.size());
        // The two databases raise an error in different ways, but both texts take the placeholders
        // in the same order: name, event, table. The word "kaputt" comes back in the error text
        // and is looked for below.
        const QString sql =
            isMariaDb()
                ? QStringLiteral("create trigger %1 before %2 on %3 for each row signal sqlstate '45000' set "
                                 "message_text='kaputt'")
                : QStringLiteral(
                      "create trigger %1 before %2 on %3 begin select raise(abort, 'kaputt'); end");
        ASSERT_TRUE(conn().execute(sql.arg(name, ereignis, tabelle))) << conn().lastErrorText().toStdString();
        trigger << name;
    };
    // Its destructor also runs when an ASSERT leaves the test early. It holds a reference to the
    // list and is declared after it, so it is destroyed first and still sees every trigger added
    // later.
    struct Aufraeumen
    {
        db::Connection &c;
        QStringList &t;
        ~Aufraeumen()
        {
            for (const QString &n : t)
                c.execute(QStringLiteral("drop trigger %1").arg(n));
        }
    } aufraeumen{conn(), trigger};

    const QString noten =
        datei(QStringLiteral("SchuelerLeistungsdaten.dat"),
              {kopf(19), zeile(19, {{4, "2024"}, {5, "1"}, {6, "M"}, {8, "GKS"}, {10, "2"}})});
    // This import must run before the triggers exist. It inserts the row, so that the same file
    // leads to an update in the first case, which is the statement refused there.
    imp->ImportiereSchuelerLeistungsdaten(noten);
    ASSERT_TRUE(imp->Meldungen().isEmpty()) << meldungen();
    verweigern(QStringLiteral("SchuelerLeistungsdaten"), QStringLiteral("update"));
    verweigern(QStringLiteral("SchuelerAbitur"), QStringLiteral("insert"));
    verweigern(QStringLiteral("SchuelerVermerke"), QStringLiteral("insert"));
    verweigern(QStringLiteral("SchuelerFehlstunden"), QStringLiteral("insert"));
    verweigern(QStringLiteral("SchuelerLernabschnittsdaten"), QStringLiteral("update"));
    verweigern(QStringLiteral("Kurse"), QStringLiteral("insert"));

    // One failing import: lauf runs it, prefix is the start of its messages, anweisung the start
    // of the refused statement and zeile the line reported as dropped.
    struct Fall
    {
        std::function<void()> lauf;
        QString prefix, anweisung;
        int zeile;
        QString form = QStringLiteral("##"); // what the message holds before the error text
    };
    // The functions reach the importer through the fixture, not through a copy, so each uses the
    // one that neu() makes just before the call.
    const QList<Fall> faelle = {
        {[&] { imp->ImportiereSchuelerLeistungsdaten(noten); },
         QStringLiteral("Leistungsdaten (für Muster, Anna): "),
         QStringLiteral("update SchuelerLeistungsdaten set "), 2},
        {[&] {
             imp->ImportiereSchuelerAbitur(datei(
                 "SchuelerAbitur.dat", {kopf(8), zeile(8, {{4, "J"}, {5, "J"}, {6, "2,0"}, {7, "2024"}})}));
         },
         QStringLiteral("Abiturdaten (für Muster, Anna): "), QStringLiteral("insert into SchuelerAbitur ("),
         2},
        {[&] {
             // The dropped line is 5 and not 2: a note is written when its block closes, and
             // "</V>" is the fifth line of the file.
             imp->ImportiereSchuelerVermerke(datei(
                 "SchuelerVermerke.dat", {kopf(5), zeile(5, {{4, "Neue Art"}}), "<V>", "Text", "</V>"}));
         },
         QStringLiteral("Vermerke (für Muster, Anna): "), QStringLiteral("insert into SchuelerVermerke ("),
         5},
        {[&] {
             imp->ImportiereSchuelerFehlstunden(datei(
                 "SchuelerFehlstunden.dat", {kopf(13), zeile(13, {{5, "2024"}, {6, "1"}, {7, "02.09.2024"}, {11, "2"}})}));
         },
         QStringLiteral("Fehlzeiten (für Muster, Anna): "), QStringLiteral("insert into SchuelerFehlstunden ("), 2,
         QStringLiteral("In Zeile 2 ist folgender Fehler aufgetreten: ")},
        {[&] {
             // An empty form means that the error text follows the prefix directly; the default
             // "##" does not apply here.
             imp->ImportiereSchuelerLernabschnittsdaten(
                 datei("SchuelerLernabschnittsdaten.dat", {kopf(30), zeile(30, {{4, "2024"}, {5, "1"}, {18, "V"}})}));
         },
         QStringLiteral("Lernabschnittsdaten (für Muster, Anna): "),
         QStringLiteral("update SchuelerLernabschnittsdaten set "), 2, QString()},
        {[&] {
             // The heading has twelve fields, as does the course line, whose last two are empty.
             imp->ImportiereKurse(datei("Kurse.dat", {QStringList(12, QStringLiteral("x")).join(u'|'),
                                                      "M-GK1||2024|1|Q1|M|GK|3||MUE||"}));
         },
         QStringLiteral("Kurse : "), QStringLiteral("insert into Kurse ("), 2,
         QStringLiteral("##In Zeile 2 ist folgender Fehler aufgetreten: ")},
    };
    for (const Fall &f : faelle) {
        neu();
        f.lauf();
        const QStringList &m = imp->Meldungen();
        // Each case gives exactly three messages: the error text, the refused statement and the
        // line that was dropped. The check must end the test on failure, since the lines below
        // read the positions 0 to 2.
        ASSERT_EQ(m.size(), 3) << meldungen();
        EXPECT_TRUE(m.at(0).startsWith(f.prefix + f.form + QStringLiteral("kaputt")) &&
                    m.at(0).contains(QStringLiteral("kaputt")))
            << m.at(0).toStdString();
        EXPECT_TRUE(m.at(1).startsWith(f.anweisung)) << m.at(1).toStdString();
        EXPECT_EQ(m.at(2), f.prefix + QStringLiteral("Zeile %1 wurde nicht übernommen").arg(f.zeile));
    }
    // The refused update left the one stored row with its grade.
    EXPECT_EQ(zeilen(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten")),
              QStringList{QStringLiteral("2")});
    // The Abitur table was emptied in SetUp, so a count of 0 means that the refused insert left no
    // partial row.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerAbitur")), 0);
    // The note kind made for the dropped line went with it.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from K_Vermerkart")), 0);
}

// Grade lines run in groups under one savepoint; a line refused by the database takes its group
// back, and the group's lines run again one by one: the line before it that updated a stored row
// updates it again (no second row), the refused line gives its own messages and writes nothing, a
// later line with a wrong subject is named, and the keys are those of a run line by line.
TEST_P(LeistungenImportTest, RefusedLineInAGroupLosesNothingElse)
{
    // A fifth subject whose line comes after the refused one; it shows that later lines of the
    // group are still written.
    fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                {"FachKrz", "Bezeichnung", "AufZeugnis", "Sichtbar", "Sortierung"}, {"E", "Fach E", "+", "+", 1});
    // PK already has a grade row, so its line is an update. The id is kept to check that this same
    // row is changed when the group runs again.
    const int pk = fx().insert(QStringLiteral("SchuelerLeistungsdaten"),
                               {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Hochrechnung"},
                               {annaAbschnitt, fach["PK"], "4", 0});
    // The trigger refuses inserts for subject D only, so that one line of the file fails and its
    // neighbours in the same table go through.
    const QString trigger = QStringLiteral("gruppe_verweigert");
    ASSERT_TRUE(conn().execute(
        (isMariaDb() ? QStringLiteral("create trigger %1 before insert on SchuelerLeistungsdaten for each row if "
                                      "NEW.Fach_ID=%2 then signal sqlstate '45000' set message_text='kaputt'; "
                                      "end if")
                     : QStringLiteral("create trigger %1 before insert on SchuelerLeistungsdaten when "
                                      "NEW.Fach_ID=%2 begin select raise(abort, 'kaputt'); end"))
            .arg(trigger)
            .arg(fach["D"])))
        << conn().lastErrorText().toStdString();
    // Declared after the trigger was made, so that each later way out of the test drops it again.
    struct Aufraeumen
    {
        db::Connection &c;
        QString t;
        ~Aufraeumen() { c.execute(QStringLiteral("drop trigger %1").arg(t)); }
    } aufraeumen{conn(), trigger};

    QStringList l{kopf(19)};
    for (const auto &[krz, note] : {std::pair{"M", "2"}, {"PK", "3"}, {"D", "1"}, {"E", "1"}, {"ZZ", "5"}})
        l << zeile(19, {{4, "2024"}, {5, "1"}, {6, krz}, {10, note}});
    imp->ImportiereSchuelerLeistungsdaten(datei(QStringLiteral("SchuelerLeistungsdaten.dat"), l));

    const QStringList &m = imp->Meldungen();
    ASSERT_EQ(m.size(), 5) << meldungen();
    EXPECT_TRUE(m.at(0).contains(QStringLiteral("kaputt"))) << m.at(0).toStdString();
    EXPECT_EQ(m.at(2), QStringLiteral("Leistungsdaten (für Muster, Anna): Zeile 4 wurde nicht übernommen"));
    EXPECT_EQ(m.at(4), QStringLiteral("Leistungsdaten (für Muster, Anna): Zeile 6, falsches Fach (ZZ)"));
    // D is absent and every other known subject has one row, so no line was written twice by the
    // repeat.
    EXPECT_EQ(zeilen(QStringLiteral("select F.FachKrz, L.NotenKrz from SchuelerLeistungsdaten L join "
                                    "EigeneSchule_Faecher F on F.ID=L.Fach_ID order by F.FachKrz")),
              (QStringList{QStringLiteral("E|1"), QStringLiteral("M|2"), QStringLiteral("PK|3")}));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=? and NotenKrz='3'"),
                     {pk}),
              1);
    const int m_id = fx().count(QStringLiteral("select L.ID from SchuelerLeistungsdaten L join "
                                               "EigeneSchule_Faecher F on F.ID=L.Fach_ID where F.FachKrz='M'"));
    // M and E are neighbours in the key order. Neither the attempt that was taken back nor the
    // refused line between them may use up a key. The count helper serves here to read the id
    // itself.
    EXPECT_EQ(anzahl(QStringLiteral("select L.ID from SchuelerLeistungsdaten L join EigeneSchule_Faecher F on "
                                    "F.ID=L.Fach_ID where F.FachKrz='E'")),
              m_id + 1);
}

TEST_P(LeistungenImportTest, KindsRunFromTheFolderInTheirPlaces)
{
    // Import by folder works only for registered file names, so each name is checked before the
    // run below.
    for (const char *d : {"SchuelerLeistungsdaten.dat", "SchuelerTeilleistungen.dat", "SchuelerAbitur.dat",
                          "SchuelerAbiFaecher.dat", "SchuelerVermerke.dat", "SchuelerZeugnisBem.dat",
                          "SchuelerZeugnisBemerkungen.dat", "SchuelerASV.dat", "SchuelerLELS.dat",
                          "SchuelerAUE.dat", "SchuelerFachBemerkungen.dat"})
        EXPECT_TRUE(TTessilImport::DateiImportRegistriert(QString::fromLatin1(d))) << d;
    // The returned path is not needed: the folder run finds the files by their names in the
    // directory.
    datei("SchuelerLeistungsdaten.dat", {kopf(19), zeile(19, {{4, "2024"}, {5, "1"}, {6, "D"}, {10, "2"}})});
    datei("SchuelerTeilleistungen.dat",
          {kopf(11), zeile(11, {{4, "2024"}, {5, "1"}, {6, "D"}, {8, "Klausur"}, {9, "3"}})});
    datei("SchuelerLELS.dat", {kopf(5), zeile(5, {{4, "2024"}, {5, "1"}}), "<V>", "lernt", "</V>"});
    // These are the display names of the file kinds, not file names. The grade row must be written
    // before the partial grade, which is attached to it; both come from this one run.
    imp->DateiListe = {QStringLiteral("Schüler: Leistungsdaten"), QStringLiteral("Schüler: Teilleistungen"),
                       QStringLiteral("Schüler: Lernentwickung, Leistungsstand")};
    imp->Importieren(dir.path());
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen();
    // The join proves that the partial grade 3 hangs below the grade row with 2 that was imported
    // just before.
    EXPECT_EQ(anzahl(QStringLiteral(
                         "select count(*) from SchuelerEinzelleistungen E join SchuelerLeistungsdaten L on "
                         "L.ID=E.Leistung_ID where L.NotenKrz=? and E.NotenKrz=?"),
                     {"2", "3"}),
              1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?"),
                     {annaAbschnitt}),
              1);
}

// The backend's name becomes part of the test name, so a failure shows which database it belongs
// to.
INSTANTIATE_TEST_SUITE_P(Datenbanken, LeistungenImportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// --- the exporter's files of the Gymnasium demo, read into a copy of it without these rows

bool demoSchreiben(db::Connection &c)
{
    // Both schools of the round trip are written with these same options. Rows of the two can be
    // compared only as long as the options stay the same for both.
    ovrak::DemoOptions o;
    o.students = 60;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    o.schoolYear = 2024;
    o.section = 1;
    QString fehler;
    if (::test::writeDemoSchool(c, o, ::test::demoAccounts(), &fehler))
        return true;
    // The function returns a value, so ASSERT cannot be used; the failure is recorded here and the
    // caller ends the test on false.
    ADD_FAILURE() << fehler.toStdString();
    return false;
}

// The rows of a query as sorted texts; the columns in `bemerkungen` of the exported school are
// turned into what an import stores: their lines, each followed by CR LF.
QStringList stand(db::Connection &c, const QString &sql, const QList<int> &bemerkungen = {},
                  const std::function<void(QStringList &)> &anpassen = {})
{
    // Rows from two databases are made comparable as texts. The optional corrections are used for
    // the source only: they describe what an import is expected to make of the original values.
    db::ResultSet rs;
    EXPECT_TRUE(c.select(sql, rs)) << c.lastErrorText().toStdString() << sql.toStdString();
    QStringList l;
    for (const auto &r : rs.rows) {
        QStringList w;
        for (int i = 0; i < r.size(); ++i) {
            const QVariant &v = r.at(i);
            QString t = v.isNull() ? QStringLiteral("<null>") : v.toString();
            // The numbers are column positions of the query, counted from 0. A NULL remark stays
            // "<null>" and does not become an empty block.
            if (bemerkungen.contains(i) && !v.isNull())
                t = importtext::TBemerkungsBlockLeser::Bemerkung(util::AnsiTextFile::splitLines(t));
            w << t;
        }
        // Runs after the remark conversion and may change any column, as it gets the finished
        // texts of the row.
        if (anpassen)
            anpassen(w);
        l << w.join(QLatin1Char('|'));
    }
    // The order of rows may differ between the databases, so both sides are sorted before they are
    // compared.
    l.sort();
    return l;
}

// Equal lists, or the rows that differ.
void vergleichen(const char *art, const QStringList &ist, const QStringList &soll)
{
    // Both lists must be sorted, because the comparison goes by position.
    if (ist == soll)
        return;
    // The search looks for a text anywhere in the other list and so ignores how often it occurs.
    // If only the number of equal rows differs, both lists stay empty and the row counts in the
    // message show the difference.
    QStringList fehlt, zuviel;
    for (const QString &z : soll)
        if (!ist.contains(z))
            fehlt << z;
    for (const QString &z : ist)
        if (!soll.contains(z))
            zuviel << z;
    // At most eight rows of each kind are printed, to keep the output readable when a whole table
    // is wrong.
    ADD_FAILURE() << art << ": " << ist.size() << " rows, expected " << soll.size() << "\nmissing:\n"
                  << fehlt.mid(0, 8).join(QLatin1Char('\n')).toStdString() << "\nunexpected:\n"
                  << zuviel.mid(0, 8).join(QLatin1Char('\n')).toStdString();
}

// The target is a SQLite file (false) or a database on the MariaDB test server (true).
class LeistungenRundreise : public testing::TestWithParam<bool>
{
protected:
    // Held by the fixture and not by the test, so that it outlives the connection to its database,
    // which is a local variable of the test.
    std::unique_ptr<test::MariaDbTestSchema> maria;
};

TEST_P(LeistungenRundreise, DemoGradesAbiturAndRemarksComeBack)
{
    // Declared before the connections, so that these are closed before the directory with their
    // SQLite files is removed.
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    db::Connection quelle, ziel;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(quelle, d.filePath(QStringLiteral("quelle.sqlite")), &fehler))
        << fehler.toStdString();
    ASSERT_TRUE(demoSchreiben(quelle));
    // The source is a SQLite file in both variants; only the target changes.
    if (GetParam()) {
        maria = std::make_unique<test::MariaDbTestSchema>();
        if (!maria->available())
            GTEST_SKIP() << "no MariaDB test server";
        ASSERT_TRUE(maria->createSchool(ziel)) << maria->error().toStdString();
    } else {
        ASSERT_TRUE(test::createSqliteSchool(ziel, d.filePath(QStringLiteral("ziel.sqlite")), &fehler))
            << fehler.toStdString();
    }
    ASSERT_TRUE(demoSchreiben(ziel));
    // The id of the current term is read from the source and used for the target as well, which
    // works because both hold the same demo.
    const int akt =
        quelle.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();

    TTessilExport ex(&quelle);
    ex.Datenarten = {ieSchuelerLeistungsdaten,
                     ieSchuelerTeilleistungen,
                     ieSchuelerAbitur,
                     ieSchuelerVermerke,
                     ieSchuelerZeugnisBem,
                     ieSchuelerASV,
                     ieSchuelerAUE,
                     ieSchuelerLELS,
                     ieSchuelerFachBem};
    // Only students with status 2 are exported. The comparison queries below carry the same
    // condition.
    ex.SQLAbfrage = {QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St order by "
                                    "Schueler.Name, Schueler.ID"),
                     {{"St", 2}}};
    ex.SchuelerAbfrage = ex.SQLAbfrage;
    // Equal limits restrict the export to a single term; the comparison uses the same id.
    ex.AbschnittIDvon = ex.AbschnittIDbis = akt;
    ex.Schulform = QStringLiteral("GY");
    // Into the SQLite copy the files go with the class after the name.
    ex.KlasseZunamenHinzu = !GetParam();
    const QString ordner = d.filePath(QStringLiteral("aus"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_TRUE(ex.DatenExportieren(ordner)) << ex.Fehler().toStdString();

    // Students are identified by name and birth date. Database ids are left out of all comparison
    // queries, since imported rows get keys of their own.
    const QString schueler = QStringLiteral("S.Name, S.Vorname, date(S.Geburtsdatum)");
    // The same term as in the export, and only term records with WechselNr 0.
    const QString aktiv =
        QStringLiteral(" S.Status=2 and A.Schuljahresabschnitts_ID=%1 and A.WechselNr=0 ").arg(akt);
    const QString noten =
        QStringLiteral("select %1, F.FachKrz, L.Kursart, L.KursartAllg, K.KurzBez, L.NotenKrz, L.AbiFach, "
                       "L.Wochenstunden, "
                       "FL.Kuerzel, ZK.Kuerzel, L.WochenstdZusatzkraft, L.FehlStd, L.uFehlStd, L.Lernentw "
                       "from SchuelerLeistungsdaten L "
                       "join SchuelerLernabschnittsdaten A on A.ID=L.Abschnitt_ID join Schueler S on "
                       "S.ID=A.Schueler_ID join "
                       "EigeneSchule_Faecher F on F.ID=L.Fach_ID left join Kurse K on K.ID=L.Kurs_ID left "
                       "join K_Lehrer FL on "
                       "FL.ID=L.Fachlehrer_ID left join K_Lehrer ZK on ZK.ID=L.Zusatzkraft_ID where %2")
            .arg(schueler, aktiv);
    const QString teil =
        QStringLiteral(
            "select %1, F.FachKrz, T.Bezeichnung, date(E.Datum), E.NotenKrz, E.Bemerkung, LE.Kuerzel from "
            "SchuelerEinzelleistungen E join SchuelerLeistungsdaten L on L.ID=E.Leistung_ID join "
            "SchuelerLernabschnittsdaten A on A.ID=L.Abschnitt_ID join Schueler S on S.ID=A.Schueler_ID join "
            "EigeneSchule_Faecher F on F.ID=L.Fach_ID left join K_Einzelleistungen T on T.ID=E.Art_ID left "
            "join "
            "K_Lehrer LE on LE.ID=E.Lehrer_ID where %2")
            .arg(schueler, aktiv);
    // Adds the condition that the term record holds the subject once. The importer can attach a
    // partial grade only in that case, so only these are expected to come back.
    const QString eindeutig =
        teil + QStringLiteral(" and (select count(*) from SchuelerLeistungsdaten L2 where "
                              "L2.Abschnitt_ID=L.Abschnitt_ID and L2.Fach_ID=L.Fach_ID)=1");
    const QString abitur =
        QStringLiteral(
            "select %1, B.Zugelassen, B.PruefungBestanden, B.Note, B.SummeGK, B.SummeLK, B.SummenOK, "
            "B.GesamtPunktzahl, "
            "B.Notensprung, B.FehlendePunktzahl, B.AnzRelLK, B.AnzRelGK, B.AnzRelOK, B.AnzDefGK, B.BLL_Art, "
            "B.BLL_Punkte, "
            "B.FS2_SekI_manuell, B.Punktsumme_II, B.Defizite_II, B.LK_Defizite_II, B.Thema_BLL, B.Thema_PJK, "
            "B.Punktsumme_I, B.Defizite_I, B.Kurse_I, B.FA_Punkte, B.FA_Fach, B.AnzahlKurse_0, "
            "B.Durchschnitt_I from "
            "SchuelerAbitur B join Schueler S on S.ID=B.Schueler_ID where S.Status=2")
            .arg(schueler);
    // Restricted to students who have an Abitur row. There is no separate entry for the subjects
    // in the export or import lists here; they travel with the Abitur data.
    const QString abiFaecher =
        QStringLiteral(
            "select %1, B.FachKrz, F.FachKrz, B.KursartAllg, B.AbiFach, B.P11_1, B.S11_1, B.P11_2, B.S11_2, "
            "B.P12_1, "
            "B.R12_1, B.S12_1, B.P12_2, B.R12_2, B.S12_2, B.P13_1, B.R13_1, B.S13_1, B.P13_2, B.R13_2, "
            "B.S13_2, "
            "B.Zulassung, B.Durchschnitt, B.AbiPruefErgebnis, B.Zwischenstand, B.MdlPflichtPruefung, "
            "B.MdlFreiwPruefung, B.MdlPruefErgebnis, B.MdlPruefFolge, B.AbiErgebnis, B.MdlBestPruefung, "
            "B.W12_1, "
            "B.W12_2, B.W13_1, B.W13_2, B.FSortierung, B.P_FA, B.R_FA from SchuelerAbiFaecher B join "
            "Schueler S on "
            "S.ID=B.Schueler_ID join EigeneSchule_Faecher F on F.ID=B.Fach_ID where S.Status=2 and exists "
            "(select 1 "
            "from SchuelerAbitur X where X.Schueler_ID=S.ID)")
            .arg(schueler);
    const QString vermerke =
        QStringLiteral(
            "select %1, K.Bezeichnung, date(V.Datum), V.Bemerkung from SchuelerVermerke V join Schueler S on "
            "S.ID=V.Schueler_ID left join K_Vermerkart K on K.ID=V.VermerkArt_ID where S.Status=2")
            .arg(schueler);
    // The left join keeps term records without term remarks as rows with NULL, so a remark the
    // import put at a wrong record would be noticed.
    const QString abschnitt =
        QStringLiteral("select %1, A.ZeugnisBem, P.ASV, P.AUE, P.LELS from SchuelerLernabschnittsdaten A "
                       "join Schueler S on "
                       "S.ID=A.Schueler_ID left join SchuelerLD_PSFachBem P on P.Abschnitt_ID=A.ID where %2")
            .arg(schueler, aktiv);
    // One comparison: a name for failure texts, the query for both databases, the remark columns
    // and the known differences between the original and an imported row.
    struct Art
    {
        const char *name;
        QString sql;
        QList<int> bemerkungen;
        std::function<void(QStringList &)> abweichung;
    };
    // Positions count from 0 and include the three student columns: in the grade query 4 is
    // Kursart, 5 KursartAllg and 15 Lernentw; in the partial-grade query 7 is the remark. Whoever
    // adds a column to a query must adjust these numbers.
    const QList<Art> arten = {// The general course kind is not in the file: it follows from the course kind.
                              {"Leistungsdaten",
                               noten,
                               {15},
                               [](QStringList &w) {
                                   // A row without a course kind keeps its original general kind,
                                   // as nothing can be derived for it.
                                   if (w[4] != u"<null>")
                                       w[5] = LKGKVonKursart(w[4]);
                               }},
                              // Partial-grade remarks are cut to 50 characters.
                              {"Teilleistungen", eindeutig, {}, [](QStringList &w) { w[7] = w[7].left(50); }},
                              {"Abitur", abitur, {}, {}},
                              {"Abiturfächer", abiFaecher, {}, {}},
                              {"Vermerke", vermerke, {5}, {}},
                              {"Lernabschnitte", abschnitt, {3, 4, 5, 6}, {}}};
    // Taken from the source before anything is imported, with the corrections applied. The target
    // is later read without them.
    QMap<QString, QStringList> erwartet;
    for (const Art &a : arten) {
        erwartet[a.name] = stand(quelle, a.sql, a.bemerkungen, a.abweichung);
        // The demo must carry each kind, or the comparison proves nothing.
        EXPECT_GT(erwartet[a.name].size(), 0) << a.name;
    }
    // A partial grade of a subject that the term record holds more than once cannot tell its grade
    // row: it is reported and left out.
    const int mehrdeutig = stand(quelle, teil).size() - erwartet["Teilleistungen"].size();
    EXPECT_GT(mehrdeutig, 0);

    // Partial grades go before the grade rows they hang on, and the subjects before the Abitur
    // rows. Students, term records, courses and teachers stay, because the import looks them up.
    for (const char *t : {"SchuelerEinzelleistungen", "SchuelerLeistungsdaten", "SchuelerAbiFaecher",
                          "SchuelerAbitur", "SchuelerVermerke", "SchuelerLD_PSFachBem"})
        ASSERT_TRUE(ziel.execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
    // The certificate remark is a column of the term record, which the import needs, so it is
    // cleared and not deleted.
    ASSERT_TRUE(ziel.execute(QStringLiteral("update SchuelerLernabschnittsdaten set ZeugnisBem=null")));

    createTransactionHandler();
    // Makes a new importer for each run, so that the returned messages belong to that run alone
    // and the second run knows nothing of the first.
    auto importieren = [&] {
        TTessilImport imp(&ziel, GetParam() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
        imp.SJAbschnitt_ID = akt;
        imp.Schulform = QStringLiteral("GY");
        imp.DateiListe = {QStringLiteral("Schüler: Leistungsdaten"),
                          QStringLiteral("Schüler: Teilleistungen"),
                          QStringLiteral("Schüler: Vermerke"),
                          QStringLiteral("Schüler: Zeugnisbemerkungen"),
                          QStringLiteral("Schüler: Arbeits- und Sozialverhalten"),
                          QStringLiteral("Schüler: Fachbezogene Bemerkungen"),
                          QStringLiteral("Schüler: Lernentwickung, Leistungsstand"),
                          QStringLiteral("Schüler: Außerunterrichtliches Engagement"),
                          QStringLiteral("Schüler: Abiturdaten")};
        imp.Importieren(ordner);
        // Every column a statement wrote is one of the schema's.
        const auto &schema = ovrak::SchemaDescription::schoolDatabase();
        // The entries have the form table.column. The table pointer is tested before the column is
        // looked up, so an unknown table fails the check without a crash.
        for (const QString &tc : imp.GeschriebeneSpalten()) {
            const QStringList teile = tc.split(QLatin1Char('.'));
            const ovrak::SchemaTable *t = schema.table(teile.at(0));
            EXPECT_TRUE(t && t->column(teile.at(1))) << tc.toStdString();
        }
        // Without this the loop above would also pass on an empty list.
        EXPECT_TRUE(imp.GeschriebeneSpalten().contains(QStringLiteral("SchuelerLeistungsdaten.Kurs_ID")));
        return imp.Meldungen();
    };
    const QStringList meldungen = importieren();
    // Together with the loop below: one message per ambiguous partial grade, and no message of any
    // other kind.
    EXPECT_EQ(meldungen.size(), mehrdeutig);
    for (const QString &m : meldungen)
        EXPECT_TRUE(
            m.startsWith(QStringLiteral("Teilleistungen (für ")) &&
            m.contains(QStringLiteral("): Kein (oder kein eindeutiger) Eintrag in den Leistungsdaten")))
            << m.toStdString();
    // The import's own result is read without corrections and must equal the corrected source.
    for (const Art &a : arten)
        vergleichen(a.name, stand(ziel, a.sql), erwartet[a.name]);

    // A second import adds only the notes again.
    EXPECT_EQ(importieren(), meldungen);
    for (const Art &a : arten) {
        if (QLatin1String(a.name) == QLatin1String("Vermerke")) {
            // Each note is expected twice. The joined list is no longer in order and has to be
            // sorted again before it can equal the sorted rows of the target.
            QStringList doppelt = erwartet[a.name] + erwartet[a.name];
            doppelt.sort();
            vergleichen(a.name, stand(ziel, a.sql), doppelt);
        } else
            vergleichen(a.name, stand(ziel, a.sql), erwartet[a.name]);
    }
    // No note of another origin is left, so the matching rows were written by the import and are
    // not remains of the demo.
    EXPECT_EQ(
        ziel.scalar(QStringLiteral("select count(*) from SchuelerVermerke where AngelegtVon<>?"), {"Import"})
            .toInt(),
        0);
}

INSTANTIATE_TEST_SUITE_P(Ziel, LeistungenRundreise, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) {
                             // Gives the two variants readable names instead of numbers; true
                             // stands for the MariaDB target.
                             return i.param ? "MariaDB" : "SQLite";
                         });

} // namespace
