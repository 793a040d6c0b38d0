// Courses, lesson lines, grade-level lists and extra teachers through the importer, on a real
// school database (SQLite file and the MariaDB test server).

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "exchange/app/exportprogramm.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "masterdata/kurspruefer.h"
#include "masterdata/tests/termfixtures.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace tessilimport_kurse_test {

// Writes a file as the importer's input: a UTF-8 byte order mark, then the lines joined by CR LF,
// with one more CR LF after the last. A failed ASSERT leaves only this helper, not the test that
// called it, so the test would run on without its file.
void schreiben(const QString &fn, const QStringList &zeilen)
{
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF" + (zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// Keeps a null apart from an empty string, which QVariant::toString alone would make equal. The
// expected rows below spell out "<null>" for columns the importer must leave unset.
QString text(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// Each TEST_P of this class runs once per database backend. SetUp builds the same small school for
// each test: one import term, three subjects, three teachers and three classes, with two students
// in class 10, one in 5a and none in 6b. The tests build their expected rows from the IDs kept in
// the members.
class KursImportTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns only from that function. Without
        // this check the lines below would go on to use a connection that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tables are emptied so that the subjects, extra teachers and schools found later are
        // the ones inserted here. The tests read KursLehrer without any filter and insert their
        // own school numbers into K_Schule, so rows left there would get in the way.
        for (const char *t : {"EigeneSchule_Faecher", "KursLehrer", "K_Schule"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
        ASSERT_TRUE(dir.isValid());
        createKursPruefer();
        // The first term of 2024 is the one the importer works in. The second exists beside it, so
        // a line has to be matched by year and section and not simply by the sole term. No term of
        // 2023 or 2031 is made, and the tests use those years for lines that must be refused.
        sja = fx().term(2024, 1);
        fx().term(2024, 2);
        fx().linkTerms();
        // Maps the short name of a grade level to its ID, such as "05", "10", "EF" or "Q1".
        // Expected values go through this map because the IDs come from the database.
        jg = fx().gradeLevels(termfix::Form::GY);
        k10 = fx().klasse(sja, {QStringLiteral("10"), jg.value("10")});
        k5a = fx().klasse(sja, {QStringLiteral("5a"), jg.value("05")});
        // No student is put into 6b, so a lesson line for this class finds its class but no term
        // record to write to. Its ID is not needed by any test.
        fx().klasse(sja, {QStringLiteral("6b"), jg.value("06")});
        // Inserts a subject and returns its ID. Sortierung and SortierungS2 differ by 100 so that
        // a grade row shows which one was copied: D has 3 and 103, and the expected rows carry 3.
        // AufZeugnis is "+" for D and M and "-" for E, so copying that flag from the subject is
        // visible as well.
        auto fach = [&](const char *krz, const char *aufZeugnis, int sort) {
            return fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                               {"FachKrz", "Bezeichnung", "Sichtbar", "AufZeugnis", "Sortierung",
                                "SortierungS2", "Gewichtung"},
                               {krz, krz, "+", aufZeugnis, sort, 100 + sort, 2});
        };
        d = fach("D", "+", 3);
        m = fach("M", "+", 4);
        e = fach("E", "-", 5);
        abc = fx().lehrer(QStringLiteral("ABC"));
        xyz = fx().lehrer(QStringLiteral("XYZ"));
        klm = fx().lehrer(QStringLiteral("KLM"));
        // Two students share class 10, so a single class line has to make two grade rows. The
        // order of creation matters too: rows sorted by Abschnitt_ID are expected as a1, a2, a5.
        a1 = abschnitt(QStringLiteral("Zehn"), k10);
        a2 = abschnitt(QStringLiteral("Zehnb"), k10);
        a5 = abschnitt(QStringLiteral("Fuenf"), k5a);
        imp = neuerImport();
    }

    // Makes an importer with the settings the tests share; the second argument names the SQL
    // dialect of the backend under test. Tests that read more than once take a new one for each
    // read, so the messages they check come from that read alone. Schulnr is the own school's
    // number: a line naming 123456 leaves SchulNr null, while 123457 is stored.
    std::unique_ptr<TTessilImport> neuerImport()
    {
        auto i = std::make_unique<TTessilImport>(&conn(), isMariaDb() ? QStringLiteral("MYSQL")
                                                                      : QStringLiteral("SQLITE"));
        i->Schulform = QStringLiteral("GY");
        i->SJAbschnitt_ID = sja;
        i->Schulnr = 123456;
        return i;
    }

    // A student of the class with a main record of the term; the record's ID.
    int abschnitt(const QString &name, int klasse)
    {
        const int s = fx().insert(
            QStringLiteral("Schueler"),
            {"Name", "Vorname", "Geburtsdatum", "Status", "Schuljahresabschnitts_ID", "Geloescht"},
            {name, "Kim", QDate(2010, 1, 2), 2, sja, "-"});
        // The section ties the student to the import term and to the class. Class lines reach
        // students through this record, not through the Schueler row.
        termfix::Builder::SectionDef sd{s, sja, klasse};
        return fx().section(sd);
    }

    // Rows of a query as "a|b|c" texts.
    QStringList zeilen(const QString &sql, const QVariantList &p = {})
    {
        db::ResultSet rs;
        // EXPECT is used because ASSERT contains a bare return and does not compile in a function
        // that returns a value. A failed query is therefore reported here with the database's
        // text, and the caller's comparison still runs.
        EXPECT_TRUE(conn().select(sql, rs, p)) << conn().lastErrorText().toStdString();
        QStringList l;
        for (const auto &r : rs.rows) {
            QStringList w;
            for (const QVariant &v : r)
                w << text(v);
            l << w.join(QLatin1Char('|'));
        }
        return l;
    }
    // The helper returns the single number a query selects.
    int anzahl(const QString &sql, const QVariantList &p = {}) { return fx().count(sql, p); }
    QString meldungen() const { return imp->Meldungen().join(QLatin1Char('\n')); }

    QTemporaryDir dir;
    // IDs of the term, classes, subjects, teachers and student term records made in SetUp. They
    // are zero until then.
    int sja = 0, k10 = 0, k5a = 0, d = 0, m = 0, e = 0, abc = 0, xyz = 0, klm = 0, a1 = 0, a2 = 0, a5 = 0;
    QMap<QString, int> jg;
    std::unique_ptr<TTessilImport> imp;
};

// The course's own ID is left out on purpose: a course deleted and imported again gets a new one,
// and the lists before and after could never match. Jahrgaenge is left out too, since its value
// does not survive the way through the file; the first test checks it separately.
const QString kKursSpalten = QStringLiteral(
    "select K.KurzBez, K.Schuljahresabschnitts_ID, K.Fach_ID, K.Jahrgang_ID, K.KursartAllg, K.WochenStd, "
    "K.WochenstdKL, K.Lehrer_ID, K.SchulNr from Kurse K order by K.KurzBez");
// Names the course by KurzBez instead of Kurs_ID for the same reason, so the rows compare equal
// after the courses were made anew. Teachers keep their IDs because no test here deletes them.
const QString kKursLehrer = QStringLiteral("select K.KurzBez, L.Lehrer_ID, L.Anteil from KursLehrer L join "
                                           "Kurse K on K.ID=L.Kurs_ID order by K.KurzBez, "
                                           "L.Lehrer_ID");

TEST_P(KursImportTest, TheExportersCourseFileComesBackAndASecondImportUpdates)
{
    auto kurs = [&](const QVariantList &werte) {
        return fx().insert(QStringLiteral("Kurse"),
                           {"KurzBez", "Schuljahresabschnitts_ID", "Fach_ID", "Jahrgang_ID", "Jahrgaenge",
                            "KursartAllg", "WochenStd", "WochenstdKL", "Lehrer_ID", "Sortierung"},
                           werte);
    };
    // The three courses cover different fillings. D-GK1 has a single grade level, a teacher and a
    // fractional WochenstdKL. M-LK has no Jahrgang_ID but a list of two grade levels. E has little
    // more than subject and grade level, so nulls have to come back as nulls and not as 0 or empty
    // text.
    const int d1 = kurs({"D-GK1", sja, d, jg.value("Q1"), QVariant(), "GK", 3, 1.5, abc, 1});
    kurs({"M-LK", sja, m, QVariant(), QStringLiteral("%1,%2").arg(jg.value("EF")).arg(jg.value("Q1")), "LK",
          5, QVariant(), xyz, 2});
    kurs({"E", sja, e, jg.value("05"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 3});
    fx().insert(QStringLiteral("KursLehrer"), {"Kurs_ID", "Lehrer_ID", "Anteil"}, {d1, klm, 1.5});
    TTessilExport ex(&conn());
    ex.Datenarten = {ieKurse, ieKursLehrer};
    // Both ends of the range are the same term, so one term is exported.
    ex.AbschnittIDvon = ex.AbschnittIDbis = sja;
    ex.Schulform = QStringLiteral("GY");
    ASSERT_TRUE(ex.DatenExportieren(dir.path())) << ex.Fehler().toStdString();
    // The expected rows are read before anything is deleted. The two size checks after this keep
    // the later comparisons from passing on empty lists, which would be equal even if nothing had
    // been exported or imported.
    const QStringList kurse = zeilen(kKursSpalten), lehrer = zeilen(kKursLehrer);
    ASSERT_EQ(kurse.size(), 3);
    ASSERT_EQ(lehrer.size(), 1);
    // The extra teachers refer to courses through Kurs_ID and go first, so no row is left pointing
    // to a deleted course.
    ASSERT_TRUE(conn().execute(QStringLiteral("delete from KursLehrer")));
    ASSERT_TRUE(conn().execute(QStringLiteral("delete from Kurse")));

    // The first pass inserts into empty tables; the second meets the courses it made and must
    // update them. Comparing whole lists both times shows that no course and no teacher share is
    // doubled. The pass number is printed with a failure to tell the two cases apart.
    for (int lauf = 1; lauf <= 2; ++lauf) {
        imp = neuerImport();
        // A teacher line can only be attached to a course that exists. After the deletion these
        // courses come from the course file, so both kinds are read in one run.
        imp->DateiListe = {QStringLiteral("Kurse"), QStringLiteral("Zusätzliche Lehrkräfte zu Kursen")};
        imp->Importieren(dir.path());
        EXPECT_TRUE(imp->Meldungen().isEmpty()) << lauf << meldungen().toStdString();
        EXPECT_TRUE(imp->KurseImportiert());
        // Every line is a course line: no grade rows; the course list is not in the file.
        EXPECT_EQ(zeilen(kKursSpalten), kurse) << lauf;
        EXPECT_EQ(zeilen(kKursLehrer), lehrer) << lauf;
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 0);
        // All three courses carry Fortschreibungsart 'K', which the test's own inserts did not
        // set, so the value comes from the import. Jahrgaenge is null for all three, M-LK
        // included: its list "EF,Q1" by ID was in the database before the export and is not
        // restored by the course file.
        EXPECT_EQ(
            anzahl(QStringLiteral("select count(*) from Kurse where Fortschreibungsart='K' and Jahrgaenge is "
                                  "null")),
            3);
    }
}

// Courses of one name, grade level and subject stay apart, also when they differ in teacher or
// kind only or not at all: the checker's score would take the first for every later line. Read
// again, each line finds its own course; a course of the database whose teacher changed is updated.
TEST_P(KursImportTest, AlikeCoursesOfOtherTeachersOrKindsStayApart)
{
    auto kurs = [&](const QVariantList &werte) {
        return fx().insert(QStringLiteral("Kurse"),
                           {"KurzBez", "Schuljahresabschnitts_ID", "Fach_ID", "Jahrgang_ID", "KursartAllg",
                            "WochenStd", "Lehrer_ID", "Sortierung"},
                           werte);
    };
    // The rows differ step by step. The first two differ in the teacher only, the third differs
    // from the second in kind and hours, and the last two differ in nothing but Sortierung.
    // Matching by name, grade level and subject alone would fold five courses into two.
    kurs({"D-LK1", sja, d, jg.value("Q1"), "LK1", 5, abc, 1});
    kurs({"D-LK1", sja, d, jg.value("Q1"), "LK1", 5, xyz, 2});
    kurs({"D-LK1", sja, d, jg.value("Q1"), "GK", 3, xyz, 3});
    kurs({"M-GK", sja, m, jg.value("Q1"), "GK", 3, klm, 4});
    kurs({"M-GK", sja, m, jg.value("Q1"), "GK", 3, klm, 5});
    TTessilExport ex(&conn());
    ex.Datenarten = {ieKurse};
    ex.AbschnittIDvon = ex.AbschnittIDbis = sja;
    ex.Schulform = QStringLiteral("GY");
    ASSERT_TRUE(ex.DatenExportieren(dir.path())) << ex.Fehler().toStdString();
    // Sorting by name, teacher and kind gives a fixed order for the rows that differ. The two M-GK
    // rows are equal in every selected column, so their order among themselves cannot change the
    // comparison.
    const QString spalten = QStringLiteral("select K.KurzBez, K.KursartAllg, K.WochenStd, K.Lehrer_ID from Kurse K "
                                           "order by K.KurzBez, K.Lehrer_ID, K.KursartAllg");
    const QStringList kurse = zeilen(spalten);
    ASSERT_EQ(kurse.size(), 5);
    ASSERT_TRUE(conn().execute(QStringLiteral("delete from Kurse")));
    // On the second pass each line needs a course of its own among the ones already stored. If two
    // lines took the same course, the other would keep old values or a sixth would appear, and the
    // list of five would no longer match.
    for (int lauf = 1; lauf <= 2; ++lauf) {
        imp = neuerImport();
        imp->DateiListe = {QStringLiteral("Kurse")};
        imp->Importieren(dir.path());
        EXPECT_TRUE(imp->Meldungen().isEmpty()) << lauf << meldungen().toStdString();
        EXPECT_EQ(zeilen(spalten), kurse) << lauf;
    }
    // The maths course got another teacher in the file: the database's course takes it.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Kurse set Lehrer_ID=? where KurzBez='M-GK'"), {abc}));
    imp = neuerImport();
    imp->DateiListe = {QStringLiteral("Kurse")};
    imp->Importieren(dir.path());
    EXPECT_EQ(zeilen(spalten), kurse);
}

TEST_P(KursImportTest, SheetLinesMakeCoursesAndGradeRowsAndASecondReadChangesNothing)
{
    // The first entry is the heading and counts as Zeile 1 in the messages, so the line for 6b is
    // reported as Zeile 4. The lines mix layouts: with a class column the year stands third, as in
    // "E-Kurs|5a|2024", and in the year layout it stands second, as in "Alt|2024". The empty last
    // line brings no message.
    const QStringList liste = {
        QStringLiteral(
            "Kurs|Klasse|Jahr|Abschnitt|Jahrgang|Fach|Kursart|Std|StdKL|Lehrer|Abgeschl|Schulnr|Std1|L1"),
        // a class "10": a lesson line of the class layout
        QStringLiteral("|10|2024|1|10|D|GK|4||ABC|j|"),
        // kind G at GY, two grade levels
        QStringLiteral("Kurs G||2024|1|EF, Q1|M|G|3|2,5|ABC||"),
        QStringLiteral("|6b|2024|1|06|D||2||ABC||"),
        // course and class: the course with its extra teacher, the class's rows linked to it
        QStringLiteral("E-Kurs|5a|2024|1|05|E|PUK|2||KLM|||1,5|XYZ"),
        // the year layout with rails
        QStringLiteral("Alt|2024|1|05|M|GK|3||ABC||a"),
        QStringLiteral("|5a|2031|1|05|D||2||ABC||"),
        QStringLiteral("x|y"),
        QStringLiteral("Fehl||2024|1|05|D|GK|drei|x||"),
        QString(),
    };
    // The left join keeps grade rows without a course, which is the normal result of a line that
    // names only a class. An inner join would hide the rows of class 10.
    const QString kZeilen = QStringLiteral(
        "select L.Abschnitt_ID, L.Fach_ID, L.Kursart, L.Fachlehrer_ID, L.Wochenstunden, L.VorherAbgeschl, "
        "L.Sortierung, L.AufZeugnis, L.Warnung, L.FehlStd, L.Hochrechnung, K.KurzBez from "
        "SchuelerLeistungsdaten "
        "L left join Kurse K on K.ID=L.Kurs_ID order by L.Abschnitt_ID, L.Fach_ID");
    const QString a1s = QString::number(a1), a2s = QString::number(a2), a5s = QString::number(a5);
    // The line for class 10 has an empty course column, so each of its two students gets a row
    // with a null course; its "j" becomes "+" in VorherAbgeschl. The line with both E-Kurs and 5a
    // gives one row linked to that course. It has no such mark and gets "-".
    const QStringList erwartet = {
        a1s + QStringLiteral("|%1|GK|%2|4|+|3|+|-|0|0|<null>").arg(d).arg(abc),
        a2s + QStringLiteral("|%1|GK|%2|4|+|3|+|-|0|0|<null>").arg(d).arg(abc),
        a5s + QStringLiteral("|%1|PUK|%2|2|-|5|-|-|0|0|E-Kurs").arg(e).arg(klm),
    };
    const QString kKurse =
        QStringLiteral("select KurzBez, Fach_ID, Jahrgang_ID, Jahrgaenge, KursartAllg, WochenStd, "
                       "WochenstdKL, Lehrer_ID, Schienen from Kurse order by KurzBez");
    // One grade level goes into Jahrgang_ID, while several leave it null and fill Jahrgaenge: "EF,
    // Q1" becomes the two IDs joined by a comma. Kind G turns into GK, "2,5" into 2.5 and the rail
    // "a" into "A". Fehl is still made although both of its hour values are unreadable; those
    // columns stay null.
    const QStringList kurseSoll = {
        QStringLiteral("Alt|%1|%2|<null>|GK|3|<null>|%3|A").arg(m).arg(jg.value("05")).arg(abc),
        QStringLiteral("E-Kurs|%1|%2|<null>|PUK|2|<null>|%3|<null>").arg(e).arg(jg.value("05")).arg(klm),
        QStringLiteral("Fehl|%1|%2|<null>|GK|<null>|<null>|<null>|<null>").arg(d).arg(jg.value("05")),
        QStringLiteral("Kurs G|%1|<null>|%2,%3|GK|3|2.5|%4|<null>")
            .arg(m)
            .arg(jg.value("EF"))
            .arg(jg.value("Q1"))
            .arg(abc),
    };
    for (int lauf = 1; lauf <= 2; ++lauf) {
        imp = neuerImport();
        const int letzter = imp->ImportiereKurse(QString(), liste);
        // The return value is the ID of the last course touched, here Fehl. It holds on both
        // passes, so an updated course counts as well as a new one.
        EXPECT_EQ(letzter,
                  conn().scalar(QStringLiteral("select ID from Kurse where KurzBez='Fehl'")).toInt());
        // Messages come in the order of the lines, and one line can give more than one: "drei" and
        // "x" are both reported for Zeile 9. The number in brackets for "x|y" is 2, its count of
        // fields. Zeile 7 fails because no term exists for 2031.
        EXPECT_EQ(
            imp->Meldungen(),
            (QStringList{
                QStringLiteral("Kurse : Für die Daten in Zeile 4 (Jahr=2024, Abschnitt=1, Klasse=6b) wurden "
                               "keine Lernabschnittsdaten gefunden"),
                QStringLiteral("Kurse : Falsches Jahr oder Abschnitt in Zeile 7"),
                QStringLiteral("Kurse : Falsche Anzahl von Trennzeichen (2) in Zeile 8"),
                QStringLiteral("Kurse : Falsche Wochenstunden (drei) in Zeile 9"),
                QStringLiteral("Kurse : Falsche Wochenstunden (x) in Zeile 9"),
            }))
            << lauf;
        EXPECT_EQ(zeilen(kKurse), kurseSoll) << lauf;
        EXPECT_EQ(zeilen(kZeilen), erwartet) << lauf;
        // The extra teacher of E-Kurs goes to KursLehrer with a share of 1.5, as TeamTeaching is
        // not switched on here. A second pass leaves one row.
        EXPECT_EQ(zeilen(kKursLehrer), QStringList{QStringLiteral("E-Kurs|%1|1.5").arg(xyz)}) << lauf;
        EXPECT_TRUE(imp->KurseImportiert());
    }

    // Without changing existing rows: a new student of class 10 gets the row, the others keep theirs.
    const int a3 = abschnitt(QStringLiteral("Zehnc"), k10);
    imp = neuerImport();
    // With this switch off, a grade row that exists is left alone, but one that does not exist is
    // still inserted. The line brings 5 hours and XYZ: a1 and a2 keep 4 hours, ABC and "+", and
    // only the new student a3 gets 5, XYZ and "-".
    imp->SchuelerAendern = false;
    imp->ImportiereKurse(QString(), {liste.at(0), QStringLiteral("|10|2024|1|10|D|GK|5||XYZ||")});
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen().toStdString();
    EXPECT_EQ(zeilen(QStringLiteral("select Abschnitt_ID, Wochenstunden, Fachlehrer_ID, VorherAbgeschl from "
                                    "SchuelerLeistungsdaten where Fach_ID=? order by Abschnitt_ID"),
                     {d}),
              (QStringList{a1s + QStringLiteral("|4|%1|+").arg(abc), a2s + QStringLiteral("|4|%1|+").arg(abc),
                           QString::number(a3) + QStringLiteral("|5|%1|-").arg(xyz)}));

    // A second teacher with team teaching, and another school's number.
    fx().insert(QStringLiteral("K_Schule"), {"SchulNr", "Name"}, {"123457", "Nachbarschule"});
    fx().insert(QStringLiteral("K_Schule"), {"SchulNr", "Name"}, {"123456", "Eigene Schule"});
    imp = neuerImport();
    // With team teaching the extra teacher goes into the grade row itself, as Zusatzkraft_ID with
    // the hours beside it. The unknown NIX costs only these two columns: the D row is still
    // written with teacher ABC, and its 2 hours are dropped along with the name.
    imp->TeamTeaching = true;
    imp->ImportiereKurse(QString(), {liste.at(0), QStringLiteral("|5a|2024|1|05|M|GK|3||ABC||123457|2|XYZ"),
                                     QStringLiteral("|5a|2024|1|05|D|GK|3||ABC||123456|2|NIX")});
    EXPECT_EQ(
        meldungen(),
        (QStringLiteral("Kurse : Die Lehrkraft \"NIX\" in Zeile 3 wurde in der Datenbank nicht gefunden")));
    // Three rows are expected although only two lines were read. The third, for subject E, is left
    // from the earlier passes and must not be changed by lines for other subjects. The sort by
    // Fach_ID follows the order in which D, M and E were inserted.
    EXPECT_EQ(
        zeilen(QStringLiteral(
                   "select Fach_ID, Fachlehrer_ID, Wochenstunden, Zusatzkraft_ID, WochenstdZusatzkraft, "
                   "SchulNr from SchuelerLeistungsdaten where Abschnitt_ID=? order by Fach_ID"),
               {a5}),
        (QStringList{QStringLiteral("%1|%2|3|<null>|<null>|<null>").arg(d).arg(abc),
                     QStringLiteral("%1|%2|3|%3|2|123457").arg(m).arg(abc).arg(xyz),
                     QStringLiteral("%1|%2|2|<null>|<null>|<null>").arg(e).arg(klm)}));
}

TEST_P(KursImportTest, ExtraTeachersAreReplacedAndGradeLevelListsFindCoursesByTerm)
{
    // A course as this import makes it: no year and section columns of its own; and a lesson line of
    // the year layout, whose first column names the class.
    imp->ImportiereKurse(QString(), {QStringLiteral("h"), QStringLiteral("D1||2024|1|05|D|GK|3||ABC||"),
                                     QStringLiteral("5a|2024|1|05|M|GK|2||XYZ|j")});
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << meldungen().toStdString();
    // A query without a row gives an invalid value, which toInt turns into 0. The check that
    // follows stops the test there, since a share for course 0 would make every later result
    // meaningless.
    const int kurs = conn().scalar(QStringLiteral("select ID from Kurse where KurzBez='D1'")).toInt();
    ASSERT_GT(kurs, 0);
    // "5a" stands in the first column but names a class, so the line makes a grade row for its
    // student and no course: Kurs_ID is null. D1 names no class and makes no grade row, which is
    // why one row is expected in all.
    EXPECT_EQ(zeilen(QStringLiteral("select Abschnitt_ID, Fach_ID, Kursart, Wochenstunden, Fachlehrer_ID, "
                                    "VorherAbgeschl, Kurs_ID from SchuelerLeistungsdaten")),
              QStringList{QStringLiteral("%1|%2|GK|2|%3|-|<null>").arg(a5).arg(m).arg(xyz)});
    // This share of 1.0 for XYZ is the old state that the file's 2.5 has to replace.
    fx().insert(QStringLiteral("KursLehrer"), {"Kurs_ID", "Lehrer_ID", "Anteil"}, {kurs, xyz, 1.0});
    schreiben(dir.filePath(QStringLiteral("KurseLehrkraefte.dat")),
              {QStringLiteral("KursBez|Jahr|Abschnitt|Lehrkraft|Wochenstd|Jahrgang"),
               QStringLiteral("D1|2024|1|XYZ|2,5|05"), QStringLiteral("D1|2024|1|KLM|1|05"),
               QStringLiteral("D2|2024|1|KLM|1|05"), QStringLiteral("D1|2024|1|NIX|1|05"),
               QStringLiteral("D1|2024|1|KLM||05"), QStringLiteral("D1|0|1|KLM|1|05"),
               QStringLiteral("D1|2024|1|KLM"), QStringLiteral("D1|2024|1|KLM|nan|05")});
    // An unknown grade level spoils only itself: from "05;06;ZZ" the first two are kept and ZZ is
    // reported. The other two lines fail as a whole, one for a year without a term and one for a
    // year that is no number. Neither may touch the list that D1 has by then.
    schreiben(dir.filePath(QStringLiteral("KurseJahrgaenge.dat")),
              {QStringLiteral("KursBez|Jahr|Abschnitt|Jahrgaenge"), QStringLiteral("D1|2024|1|05;06;ZZ"),
               QStringLiteral("D1|2023|1|05"), QStringLiteral("D1|x|1|05")});
    imp = neuerImport();
    imp->DateiListe = {QStringLiteral("Jahrgänge zu Kursen"),
                       QStringLiteral("Zusätzliche Lehrkräfte zu Kursen")};
    imp->Importieren(dir.path());
    const QString kl = QStringLiteral("Zusätzliche Lehrkräfte zu Kursen : ");
    // The grade-level messages come first and start with "Kurse", while those for extra teachers
    // carry their full kind as the prefix. The whole list is compared, so an additional message
    // fails the test as well.
    EXPECT_EQ(imp->Meldungen(),
              (QStringList{QStringLiteral("Kurse : Falscher Jahrgang (ZZ) in Zeile 2"),
                           QStringLiteral("Kurse : Jahrgang oder Abschnitt falsch in Zeile 3"),
                           QStringLiteral("Kurse : Jahrgang oder Abschnitt falsch in Zeile 4"),
                           kl + QStringLiteral("Falscher Kurs (D2) in Zeile 4"),
                           kl + QStringLiteral(
                                    "Die Lehrkraft \"NIX\" in Zeile 5 wurde in der Datenbank nicht gefunden"),
                           kl + QStringLiteral("Falsche Lehrkraft (NIX) in Zeile 5"),
                           kl + QStringLiteral("Falsche Wochenstunden () in Zeile 6"),
                           kl + QStringLiteral("Falsche Anzahl von Trennzeichen (4) in Zeile 8"),
                           kl + QStringLiteral("Falsche Wochenstunden (nan) in Zeile 9")}))
        << meldungen().toStdString();
    EXPECT_EQ(zeilen(QStringLiteral("select Jahrgaenge from Kurse")),
              QStringList{QStringLiteral("%1,%2").arg(jg.value("05")).arg(jg.value("06"))});
    // One row per teacher: the old share replaced.
    EXPECT_EQ(zeilen(kKursLehrer),
              (QStringList{QStringLiteral("D1|%1|2.5").arg(xyz), QStringLiteral("D1|%1|1").arg(klm)}));
}

// A refused statement takes back its whole line: the course teacher deleted before a refused
// insert, and a course whose lesson row is refused (which a later line then makes anew).
TEST_P(KursImportTest, ARefusedStatementTakesBackItsWholeLine)
{
    // Makes the database refuse chosen inserts through a trigger. SQLite's raise(abort) undoes
    // only the statement that failed and leaves the transaction open, so taking back the earlier
    // statements of the line is left to the importer. The two-argument form of arg replaces both
    // places in one go, so a percent sign in the condition would not be taken for a place to fill.
    auto ablehnen = [&](const QString &tabelle, const QString &bedingung) {
        // Creating the trigger would fail if one of the same name had been left behind, for
        // instance on the test server after a broken run.
        conn().execute(QStringLiteral("drop trigger if exists h2_%1").arg(tabelle));
        const QString sql =
            isMariaDb()
                ? QStringLiteral("create trigger h2_%1 before insert on %1 for each row begin if %2 then "
                                 "signal sqlstate '45000' set message_text='abgelehnt'; end if; end")
                : QStringLiteral("create trigger h2_%1 before insert on %1 when %2 begin select "
                                 "raise(abort, 'abgelehnt'); end");
        ASSERT_TRUE(conn().execute(sql.arg(tabelle, bedingung))) << conn().lastErrorText().toStdString();
    };
    // The conditions are narrow so that preparation still works: a share of 1.0 passes and only 9
    // is refused, and grade rows are refused for subject M only.
    ablehnen(QStringLiteral("KursLehrer"), QStringLiteral("new.Anteil=9"));
    ablehnen(QStringLiteral("SchuelerLeistungsdaten"), QStringLiteral("new.Fach_ID=%1").arg(m));
    // The guard runs on each way out, including the return of a failed ASSERT. The triggers would
    // otherwise stay in the database and refuse inserts of later tests.
    const auto weg = qScopeGuard([&] {
        conn().execute(QStringLiteral("drop trigger if exists h2_KursLehrer"));
        conn().execute(QStringLiteral("drop trigger if exists h2_SchuelerLeistungsdaten"));
    });
    imp->ImportiereKurse(QString(), {QStringLiteral("h"), QStringLiteral("D1||2024|1|05|D|GK|3||ABC||")});
    const int kurs = conn().scalar(QStringLiteral("select ID from Kurse where KurzBez='D1'")).toInt();
    fx().insert(QStringLiteral("KursLehrer"), {"Kurs_ID", "Lehrer_ID", "Anteil"}, {kurs, xyz, 1.0});
    // The share of 9 trips the trigger after the importer has already deleted the old row of XYZ.
    // The share of 1 being back afterwards shows that the deletion was undone together with the
    // refused insert.
    schreiben(dir.filePath(QStringLiteral("KurseLehrkraefte.dat")),
              {QStringLiteral("KursBez|Jahr|Abschnitt|Lehrkraft|Wochenstd|Jahrgang"),
               QStringLiteral("D1|2024|1|XYZ|9|05")});
    imp = neuerImport();
    imp->DateiListe = {QStringLiteral("Zusätzliche Lehrkräfte zu Kursen")};
    imp->Importieren(dir.path());
    EXPECT_EQ(zeilen(kKursLehrer), QStringList{QStringLiteral("D1|%1|1").arg(xyz)});
    // A refused line leaves three messages in this order: the database's own text, the statement,
    // and the line that was not taken. The size is asserted because the checks below reach into
    // the list by index.
    ASSERT_EQ(imp->Meldungen().size(), 3) << meldungen().toStdString();
    EXPECT_TRUE(imp->Meldungen().at(0).contains(QStringLiteral("abgelehnt"))) << meldungen().toStdString();
    EXPECT_TRUE(imp->Meldungen().at(1).startsWith(QStringLiteral("insert into KursLehrer")))
        << meldungen().toStdString();
    EXPECT_EQ(imp->Meldungen().at(2),
              QStringLiteral("Zusätzliche Lehrkräfte zu Kursen : Zeile 2 wurde nicht übernommen"));

    imp = neuerImport();
    // The first line would make course M1 and a grade row in M, which the trigger refuses, so the
    // course must go too. The second names no class, needs no grade row and makes M1 again. If the
    // importer still took the withdrawn course for an existing one, no M1 would be found; if it
    // had not been withdrawn, a grade-less course would have survived a refused line.
    imp->ImportiereKurse(QString(), {QStringLiteral("h"), QStringLiteral("M1|5a|2024|1|05|M|GK|3||ABC||"),
                                     QStringLiteral("M1||2024|1|05|M|GK|3||ABC||")});
    EXPECT_TRUE(meldungen().contains(QStringLiteral("Kurse : Zeile 2 wurde nicht übernommen")))
        << meldungen().toStdString();
    EXPECT_EQ(zeilen(QStringLiteral("select KurzBez, Lehrer_ID from Kurse where KurzBez='M1'")),
              QStringList{QStringLiteral("M1|%1").arg(abc)});
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 0);
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, KursImportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// The demo Gymnasium's courses of the current term, written by the exporter and read back
// through tessil-exchange kurse: a trial run keeps nothing, --schreiben brings the courses back,
// a second run adds none. The demo has courses alike in term, subject, name and grade level (with
// other teachers, or twice the same): every line comes back as a course of its own.
TEST(KursImportProgramm, TheDemoSchoolsCourseFileThroughTheCommandLine)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    // The program under test gets the database only as a path, as on the command line. Connection
    // c stays open beside it to prepare the data and check the results.
    const QString datei = d.filePath(QStringLiteral("schule.sqlite"));
    db::Connection c;
    ovrak::DemoOptions o;
    o.students = 40;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    o.schoolYear = 2024;
    o.section = 1;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(c, datei, &fehler) &&
                ::test::writeDemoSchool(c, o, ::test::demoAccounts(), &fehler))
        << fehler.toStdString();
    const int akt = c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    // Gives the term's courses as one sorted text. It uses short names instead of IDs for subject,
    // grade level and teacher, and left joins so that a course without one of them is not dropped.
    // Equal courses stay as repeated lines, so a lost or doubled course changes the text. Null and
    // empty values read alike here, unlike in the fixture's helper.
    auto stand = [&] {
        db::ResultSet rs;
        EXPECT_TRUE(
            c.select(QStringLiteral("select K.KurzBez, J.Jahr, J.Abschnitt, G.InternKrz, F.FachKrz, "
                                    "K.KursartAllg, K.WochenStd, K.WochenstdKL, L.Kuerzel, K.SchulNr from "
                                    "Kurse K join Schuljahresabschnitte J on J.ID=K.Schuljahresabschnitts_ID "
                                    "left join EigeneSchule_Faecher F on F.ID=K.Fach_ID left join "
                                    "EigeneSchule_Jahrgaenge G on G.ID=K.Jahrgang_ID left join K_Lehrer L on "
                                    "L.ID=K.Lehrer_ID where K.Schuljahresabschnitts_ID=?"),
                     rs, {akt}))
            << c.lastErrorText().toStdString();
        QStringList l;
        for (const auto &r : rs.rows) {
            QStringList w;
            for (const QVariant &v : r)
                w << (v.isNull() ? QString() : v.toString());
            l << w.join(QLatin1Char('|'));
        }
        l.sort();
        return l.join(QLatin1Char('\n')).toStdString();
    };
    TTessilExport ex(&c);
    ex.Datenarten = {ieKurse};
    ex.AbschnittIDvon = ex.AbschnittIDbis = akt;
    ex.Schulform = QStringLiteral("GY");
    ASSERT_TRUE(ex.DatenExportieren(d.path())) << ex.Fehler().toStdString();
    // The demo's file holds lines alike but for the teacher.
    QFile f(d.filePath(QStringLiteral("Kurse.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The closing CR LF would give an empty last entry, which is skipped, and the heading is
    // removed so that only course lines are counted.
    QStringList zeilen = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    zeilen.removeFirst();
    QSet<QString> schluessel;
    for (const QString &z : std::as_const(zeilen)) {
        const QStringList w = z.split(QLatin1Char('|'));
        // The key holds course, year, section, grade level and subject and passes over the class
        // column at index 1. Teacher, kind and hours stay out, so lines that differ only in these
        // fall together.
        schluessel.insert(QStringList{w.at(0), w.at(2), w.at(3), w.at(4), w.at(5)}.join(QLatin1Char('|')));
    }
    ASSERT_GT(schluessel.size(), 5);
    // Fewer keys than lines proves that the demo school really has courses alike in these fields.
    // Without such a pair the test would still pass but show nothing about keeping them apart.
    EXPECT_LT(schluessel.size(), zeilen.size());
    const std::string erwartet = stand();
    // Whatever refers to a course is cleared first: extra teachers and course members are deleted,
    // while grade rows stay and only lose their link. The courses can then go without leaving
    // references behind.
    ASSERT_TRUE(c.execute(QStringLiteral("delete from KursLehrer")));
    ASSERT_TRUE(c.execute(QStringLiteral("delete from Kurs_Schueler")));
    ASSERT_TRUE(c.execute(QStringLiteral("update SchuelerLeistungsdaten set Kurs_ID=null")));
    ASSERT_TRUE(c.execute(QStringLiteral("delete from Kurse")));

    // Runs the program once and returns what it printed; the options come before the command and
    // its file. The exit code must be 0 for the trial run as well, and the error output is shown
    // if it is not.
    auto lauf = [&](bool schreiben) {
        QString ausgabe, fe;
        QTextStream aus(&ausgabe), err(&fe);
        QStringList a = {QStringLiteral("--db"), datei};
        if (schreiben)
            a << QStringLiteral("--schreiben");
        a << QStringLiteral("kurse") << d.filePath(QStringLiteral("Kurse.dat"));
        EXPECT_EQ(ExchangeProgramm(a, aus, err), 0) << fe.toStdString();
        aus.flush();
        return ausgabe;
    };
    EXPECT_TRUE(lauf(false).endsWith(
        QStringLiteral("Probelauf: nichts wurde gespeichert (--schreiben speichert).\n")));
    // Checked through the other connection, so it shows what was really stored and not what the
    // program saw within its own run.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Kurse")).toInt(), 0);
    // The first round fills the empty table and the second meets its own courses. The same text is
    // expected both times, so the second may neither add nor merge any.
    for (int n = 1; n <= 2; ++n) {
        const QString ausgabe = lauf(true);
        EXPECT_TRUE(ausgabe.startsWith(QStringLiteral("Letzter Kurs: "))) << ausgabe.toStdString();
        EXPECT_EQ(stand(), erwartet) << n;
    }
}

} // namespace tessilimport_kurse_test
