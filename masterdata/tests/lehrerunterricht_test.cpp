// A teacher's teaching written back on a real school database of either kind: class, extra-teacher
// and course rows by mark and lesson length, new class teaching, the key retry, and the student
// list with its dialog.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtGlobal>
#include <cmath>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/sqlutils.h"
#include "masterdata/dml.h"
#include "masterdata/lehrerunterricht.h"
#include "masterdata/schulfach.h"
#include "masterdata/tests/katalogtestsupport.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace {

using katalogtest::Definition;

// Checks against a real database what saving a teacher's lessons writes. The fixture supplies
// teachers 7 and 8, three subjects and two terms; a test adds students and grade rows with
// schueler() and leistung(), loads the tables of TDML, edits them through zeileBearbeiten() and
// writes them with speichern(). The stored rows are read back with spalten() and compared with
// fixed values. The tables in dml are shared by these steps, so they must be loaded after the
// grade rows are inserted and before anything is edited. Dialog tests take the same path, with the
// answers to their questions prepared beforehand.
class LehrerUnterrichtTest : public katalogtest::KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // When the base class skipped or failed, there may be no database to fill, so nothing
        // below may run.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *t : {"SchuelerLeistungsdaten", "Kurse", "KursLehrer"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        sja = eigeneSchule(QStringLiteral("GY"));
        exec(QStringLiteral("insert into Schuljahresabschnitte (Jahr, Abschnitt) values (2025, 2)"));
        // The database assigns the ID of the second term, so it is read back by its year.
        frueher = wert(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=2025")).toInt();
        exec(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname) values "
                            "(7, 'MUE', 'Müller', 'Anna'), (8, 'SCH', 'Schmidt', 'Bernd')"));
        // The Sortierung of a subject matters later: new grade rows in M are expected to carry its
        // 20.
        exec(QStringLiteral("insert into EigeneSchule_Faecher (ID, FachKrz, Sortierung) values (1, 'M', 20), "
                            "(2, 'D', 10), (3, 'E', 30)"));
        TSchulFach *f = objekt<TSchulFach>(Definition{QStringLiteral("FachObjekt"),
                                                      QStringLiteral("EigeneSchule_Faecher"),
                                                      {},
                                                      {},
                                                      {},
                                                      QStringLiteral("ID"),
                                                      {},
                                                      {}},
                                           QStringLiteral("FachObjekt"));
        // The data source is given a plain select and opened only now, so that it holds the three
        // subjects inserted above.
        f->Datenquelle()->setSql(QStringLiteral("select * from EigeneSchule_Faecher"));
        ASSERT_TRUE(f->Datenquelle()->open());
        lehrer = std::make_unique<db::Query>(&conn());
        // The dataset holds just teacher 7, the one whose lessons the tests load and save.
        lehrer->setSql(QStringLiteral("select * from K_Lehrer where ID=7"));
        ASSERT_TRUE(lehrer->open());
        // TDML gets a plain pointer to the teacher query and does not own it, so the query has to
        // outlive it.
        dml = std::make_unique<TDML>(&conn());
        dml->lehrerDaten = lehrer.get();
        dml->hatRecht = [](int) { return true; };
    }
    // dml goes first because it points into lehrer, and both go before the base class takes down
    // the connection they were built on.
    void TearDown() override
    {
        dml.reset();
        lehrer.reset();
        KatalogTest::TearDown();
    }

    // A student with a main section in the class of the term; returns the section's ID.
    int schueler(int id, int klasse, const QString &name, int term, int status = 2)
    {
        // The class is created the first time a student enters it, so several students can be
        // given the same class ID; the name and term of later calls are then ignored for the
        // class.
        if (!wert(QStringLiteral("select count(*) from Klassen where ID=?"), {klasse}).toInt())
            exec(
                QStringLiteral("insert into Klassen (ID, Klasse, Schuljahresabschnitts_ID) values (?, ?, ?)"),
                {klasse, name, term});
        exec(QStringLiteral(
                 "insert into Schueler (ID, Name, Vorname, Status, Geloescht) values (?, ?, ?, ?, '-')"),
             {id, QStringLiteral("Name%1").arg(id), QStringLiteral("Vor%1").arg(id), status});
        // The section takes the student's own ID, which is why tests can use the returned number
        // for either. WechselNr 0 marks it as the main section.
        exec(QStringLiteral("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, WechselNr, "
                            "Schuljahresabschnitts_ID, Klassen_ID) values (?, ?, 0, ?, ?)"),
             {id, id, term, klasse});
        return id;
    }
    void leistung(int id, int abschnitt, int fach, QVariant lehrerId, int std, QVariant zusatz = {},
                  int zusatzStd = 0, QVariant kurs = {})
    {
        // Without an extra teacher the hours of that teacher are stored as null too, whatever
        // zusatzStd says. The class is not given here; it follows from the section.
        exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                            "Wochenstunden, Zusatzkraft_ID, WochenstdZusatzkraft, Kurs_ID, VorherAbgeschl) "
                            "values (?, ?, ?, ?, ?, ?, ?, ?, '-')"),
             {id, abschnitt, fach, lehrerId, std, zusatz, zusatz.isValid() ? QVariant(zusatzStd) : QVariant(),
              kurs});
    }
    // Sets the length of a lesson in minutes. Hours are entered in units of 45 minutes and stored
    // in lessons of this length: 4.0 entered at 60 minutes is 4.0 * 45 / 60 = 3 lessons.
    void dauer(int minuten)
    {
        exec(QStringLiteral("update EigeneSchule set DauerUnterrichtseinheit=?"), {minuten});
    }
    // Saves what the tables hold, as the dialog does.
    bool speichern(qint64 term, bool mitZusatzkraft = false, QStringList *fehler = nullptr,
                   std::function<qint64()> schluessel = {})
    {
        TLehrerUnterrichtSpeicher s(dml.get(), &conn());
        s.Dauer = EigeneSchuleObj->DauerUnterrichtseinheit();
        s.AktuellerAbschnitt = sja;
        // This text comes back word for word in the messages about classes without students.
        s.AbschnittText = QStringLiteral("2026/27.1");
        s.MitZusatzkraft = mitZusatzkraft;
        // Grants each right except 95 when ohneRecht95 is set. The flag is read at the time of the
        // call, so a test can set it just before saving.
        s.hatRecht = [this](int r) { return !ohneRecht95 || r != 95; };
        // Stays empty unless a test wants to hand out the keys of new rows itself.
        s.NaechsteID = std::move(schluessel);
        const bool ok = s.Speichern(7, term);
        if (fehler)
            *fehler = s.Fehler;
        return ok;
    }
    // Returns the rows in a form that compares equal on either database. Whole numbers become
    // qlonglong and other numbers double, so a stored 3.0 matches an expected 3 while 2.5 stays
    // 2.5. Nulls and strings are left alone, because a string of digits could be converted as well
    // and would then no longer match its text.
    QList<QVariantList> spalten(const QString &sql, const QVariantList &params = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(sql, rs, params)) << conn().lastErrorText().toStdString();
        for (QVariantList &r : rs.rows)
            for (QVariant &v : r)
                if (!db::isNullValue(v) && v.canConvert<qlonglong>() && v.typeId() != QMetaType::QString)
                    v = v.toDouble() == std::floor(v.toDouble()) ? QVariant(v.toLongLong())
                                                                 : QVariant(v.toDouble());
        return rs.rows;
    }
    // Changes one field with edit and post, the way a grid does, so the table's own handlers take
    // part. A failed ASSERT in here leaves only this helper; the test that called it goes on.
    void zeileBearbeiten(db::MemTable *t, const char *feld, const QVariant &wert)
    {
        ASSERT_TRUE(t->edit());
        t->fieldByName(QString::fromLatin1(feld))->setValue(wert);
        ASSERT_TRUE(t->post()) << t->lastError().toStdString();
    }

    // sja is the school's current term and frueher the second term; both are filled in SetUp().
    int sja = 0, frueher = 0;
    bool ohneRecht95 = false;
    std::unique_ptr<db::Query> lehrer;
    std::unique_ptr<TDML> dml;
};

TEST_P(LehrerUnterrichtTest, ClassRowsByMarkAndLessonLength)
{
    struct Fall
    {
        const char *name;
        int dauer, gespeichert;
        double neu; // NaN: only the course kind changes
        int erwartet;
    };
    // The expected values follow from entered hours * 45 / lesson length, rounded to whole
    // lessons: 4.0 * 45 / 60 = 3, 3.0 * 45 / 60 = 2.25 gives 2, and 2.0 * 45 / 30 = 3. At 45
    // minutes nothing is converted and 2.6 rounds to 3. In the case with NaN the hours are not
    // edited and must come back as they were.
    const Fall faelle[] = {
        {"45 minutes, rounded to whole lessons", 45, 3, 2.6, 3},
        {"60 minutes, 4.00 is three lessons", 60, 2, 4.0, 3},
        {"60 minutes, 3.00 is two lessons", 60, 4, 3.0, 2},
        {"30 minutes, an untouched value stays", 30, 1, NAN, 1},
        {"30 minutes, 2.00 is three lessons", 30, 1, 2.0, 3},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Each case starts from empty tables, emptied from the grade rows upwards so that no row
        // refers to a deleted one.
        for (const char *t : {"SchuelerLeistungsdaten", "SchuelerLernabschnittsdaten", "Schueler", "Klassen"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        dauer(f.dauer);
        const int a = schueler(1, 11, QStringLiteral("5a"), sja);
        const int b = schueler(2, 11, QStringLiteral("5a"), sja);
        const int c = schueler(3, 12, QStringLiteral("5b"), sja);
        // Rows 1 and 2 are the same subject in the same class and appear as one line in mdKU, so
        // one edit has to reach both. Row 4 is the same subject in another class and must keep its
        // old hours.
        leistung(1, a, 1, 7, f.gespeichert);
        leistung(2, b, 1, 7, f.gespeichert);
        leistung(3, b, 2, 8, 5); // another teacher's subject in the class
        leistung(4, c, 1, 7, f.gespeichert);
        dml->KlassenUnterrichtHolen(sja, false);
        ASSERT_TRUE(dml->mdKU->locate(QStringLiteral("Klasse_ID;Fach_ID"), QVariantList{11, 1}));
        // NaN is unequal to itself, so isnan() is needed to recognise the case.
        if (std::isnan(f.neu)) {
            zeileBearbeiten(dml->mdKU, "KursartAllg", QStringLiteral("PUK"));
        } else {
            zeileBearbeiten(dml->mdKU, "WStd", f.neu);
            // An empty course kind is expected in the database as null, not as an empty string.
            zeileBearbeiten(dml->mdKU, "KursartAllg", QString());
        }
        ASSERT_TRUE(speichern(sja));
        EXPECT_FALSE(dml->FModified);
        // The one course kind entered is expected in both columns, KursartAllg and Kursart.
        const QVariant ka = std::isnan(f.neu) ? QVariant(QStringLiteral("PUK")) : QVariant();
        EXPECT_EQ(spalten(QStringLiteral("select ID, Wochenstunden, Fachlehrer_ID, KursartAllg, Kursart from "
                                         "SchuelerLeistungsdaten order by ID")),
                  (QList<QVariantList>{{1, f.erwartet, 7, ka, ka},
                                       {2, f.erwartet, 7, ka, ka},
                                       {3, 5, 8, QVariant(), QVariant()},
                                       {4, f.gespeichert, 7, QVariant(), QVariant()}}));
    }
}

TEST_P(LehrerUnterrichtTest, DeletingClassTeachingKeepsTheGradeRows)
{
    const int a = schueler(1, 11, QStringLiteral("5a"), sja);
    const int b = schueler(2, 12, QStringLiteral("5b"), sja);
    leistung(1, a, 1, 7, 3);
    leistung(2, a, 2, 7, 4);
    leistung(3, b, 1, 7, 3);
    dml->KlassenUnterrichtHolen(sja, false);
    ASSERT_TRUE(dml->mdKU->locate(QStringLiteral("Klasse_ID;Fach_ID"), QVariantList{11, 1}));
    // A "D" in Modified marks the line for deletion. It disappears from the table at once, leaving
    // two of the three lines, while the database changes only with the save.
    zeileBearbeiten(dml->mdKU, "Modified", QStringLiteral("D"));
    EXPECT_EQ(dml->mdKU->recordCount(), 2);
    ASSERT_TRUE(speichern(sja));
    // Only the teacher of row 1 is cleared. The row itself and its 3 hours stay, since the
    // student's grades hang on it.
    EXPECT_EQ(
        spalten(QStringLiteral("select ID, Fach_ID, Fachlehrer_ID, Wochenstunden from SchuelerLeistungsdaten "
                               "order by ID")),
        (QList<QVariantList>{{1, 1, QVariant(), 3}, {2, 2, 7, 4}, {3, 1, 7, 3}}));
    EXPECT_EQ(dml->mdKU->recordCount(), 2);
    // Entered again after the save: the earlier removal does not run over the new rows.
    ASSERT_TRUE(dml->mdKU->append());
    dml->mdKU->fieldByName(QStringLiteral("Klasse_ID"))->setValue(11);
    dml->mdKU->fieldByName(QStringLiteral("Fach_ID"))->setValue(1);
    dml->mdKU->fieldByName(QStringLiteral("WStd"))->setValue(2.0);
    ASSERT_TRUE(dml->mdKU->post());
    ASSERT_TRUE(speichern(sja));
    // The re-entered lesson makes a new row with 2 hours; the old row 1 is not taken over and
    // remains without a teacher.
    EXPECT_EQ(
        spalten(QStringLiteral("select Fach_ID, Fachlehrer_ID, Wochenstunden from SchuelerLeistungsdaten "
                               "where Abschnitt_ID=? order by ID"),
                {a}),
        (QList<QVariantList>{{1, QVariant(), 3}, {2, 7, 4}, {1, 7, 2}}));
}

TEST_P(LehrerUnterrichtTest, ExtraTeacherRows)
{
    const int a = schueler(1, 11, QStringLiteral("5a"), sja);
    const int b = schueler(2, 11, QStringLiteral("5a"), sja);
    leistung(1, a, 1, 8, 3, 7, 2); // 7 is extra teacher in M
    leistung(2, b, 1, 8, 3, 7, 2);
    leistung(3, a, 2, 8, 4); // D without an extra teacher
    leistung(4, b, 2, 8, 4);
    dauer(60);
    dml->KlassenUnterrichtHolen(sja, true);
    db::MemTable *t = dml->mdKZU;
    ASSERT_EQ(t->recordCount(), 1);
    zeileBearbeiten(t, "WStd", 4.0); // 3 lessons of 60 minutes
    // New extra teaching: in D, which the students have, and in E, which nobody has.
    for (int fach : {2, 3}) {
        // Both lines go into the table alike; whether they have any effect is decided by the grade
        // rows found when saving.
        ASSERT_TRUE(t->append());
        t->fieldByName(QStringLiteral("Klasse_ID"))->setValue(11);
        t->fieldByName(QStringLiteral("Fach_ID"))->setValue(fach);
        // At 60 minutes this is 1.5 * 45 / 60 = 1.125, stored as 1 lesson.
        t->fieldByName(QStringLiteral("WStd"))->setValue(1.5);
        ASSERT_TRUE(t->post()) << t->lastError().toStdString();
    }
    const QString sql =
        QStringLiteral("select ID, Fach_ID, Zusatzkraft_ID, WochenstdZusatzkraft, Fachlehrer_ID from "
                       "SchuelerLeistungsdaten order by ID");
    // Kept as a reference, so that the first save can be shown to leave the grade rows untouched.
    const auto vorher = spalten(sql);
    // Without the extra-teacher grid nothing of it is written.
    ASSERT_TRUE(speichern(sja, false));
    EXPECT_EQ(spalten(sql), vorher);
    // A successful save leaves FModified false, so the data is marked as changed again before the
    // next one.
    dml->FModified = true;
    ASSERT_TRUE(speichern(sja, true));
    // M gets 3 lessons and D gets teacher 7 with 1 lesson. Nothing is written for E: extra
    // teaching is attached to existing grade rows and creates none, so the count stays at 4.
    EXPECT_EQ(spalten(sql),
              (QList<QVariantList>{{1, 1, 7, 3, 8}, {2, 1, 7, 3, 8}, {3, 2, 7, 1, 8}, {4, 2, 7, 1, 8}}));
    EXPECT_EQ(anzahl(QStringLiteral("SchuelerLeistungsdaten")), 4);

    // Deleting the extra teaching of M clears teacher and hours there only.
    dml->KlassenUnterrichtHolen(sja, true);
    // t is still valid after loading again, because the table object is refilled and not replaced.
    // The rows have to be loaded anew to show what the last save stored.
    ASSERT_TRUE(t->locate(QStringLiteral("Fach_ID"), 1));
    zeileBearbeiten(t, "Modified", QStringLiteral("D"));
    ASSERT_TRUE(speichern(sja, true));
    EXPECT_EQ(spalten(sql), (QList<QVariantList>{{1, 1, QVariant(), QVariant(), 8},
                                                 {2, 1, QVariant(), QVariant(), 8},
                                                 {3, 2, 7, 1, 8},
                                                 {4, 2, 7, 1, 8}}));
}

TEST_P(LehrerUnterrichtTest, CourseRowsByMarkAndLessonLength)
{
    // wstd and anteil are entered. kursStd is the whole number of lessons expected for the course,
    // kl the own share of its leader, and geteilt the share stored for a second teacher.
    struct Fall
    {
        int dauer;
        double wstd, anteil;
        int kursStd;
        double kl, geteilt;
    };
    // At 60 minutes 4.0 * 45 / 60 gives 3 lessons and the share 2.0 * 45 / 60 gives 1.5. Shares
    // keep their fraction, unlike the lessons of a course.
    for (const Fall f : {Fall{45, 3.0, 2.5, 3, 2.5, 2.5}, Fall{60, 4.0, 2.0, 3, 1.5, 1.5}}) {
        SCOPED_TRACE(f.dauer);
        for (const char *tab : {"SchuelerLeistungsdaten", "SchuelerLernabschnittsdaten", "Schueler",
                                "Klassen", "Kurse", "KursLehrer"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(tab)));
        dauer(f.dauer);
        // Teacher 7 leads courses 1 and 3 and only shares courses 2 and 4, which teacher 8 leads.
        // One course of each kind is edited and one is deleted.
        exec(QStringLiteral(
                 "insert into Kurse (ID, KurzBez, WochenStd, WochenstdKL, Fach_ID, Lehrer_ID, "
                 "Schuljahresabschnitts_ID) values (1, 'M-GK1', 2, 2, 1, 7, ?), "
                 "(2, 'D-LK1', 5, 5, 2, 8, ?), (3, 'E-GK1', 3, 3, 3, 7, ?), (4, 'E-GK2', 3, 3, 3, 8, ?)"),
             {sja, sja, sja, sja});
        exec(QStringLiteral(
            "insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (2, 7, 1), (4, 7, 1)"));
        const int a = schueler(1, 11, QStringLiteral("EF"), sja);
        leistung(1, a, 1, 7, 2, {}, 0, 1);
        leistung(2, a, 2, 8, 5, {}, 0, 2);
        leistung(3, a, 3, 7, 3, {}, 0, 3);
        dml->ZusatzUnterrichtHolen(sja);
        db::MemTable *t = dml->mdZU;
        // Led and shared courses come in one table, so all four are listed.
        ASSERT_EQ(t->recordCount(), 4);
        ASSERT_TRUE(t->locate(QStringLiteral("Kurs"), QStringLiteral("M-GK1")));
        zeileBearbeiten(t, "WStd", f.wstd);
        zeileBearbeiten(t, "Anteil", f.anteil);
        ASSERT_TRUE(t->locate(QStringLiteral("Kurs"), QStringLiteral("D-LK1")));
        // Only the share is changed here. The 5 lessons of the course and its leader are expected
        // to stay, since they are not this teacher's to change.
        zeileBearbeiten(t, "Anteil", f.anteil);
        ASSERT_TRUE(t->locate(QStringLiteral("Kurs"), QStringLiteral("E-GK1")));
        zeileBearbeiten(t, "Modified", QStringLiteral("D"));
        ASSERT_TRUE(t->locate(QStringLiteral("Kurs"), QStringLiteral("E-GK2")));
        zeileBearbeiten(t, "Modified", QStringLiteral("D"));
        ASSERT_TRUE(speichern(sja));
        // Deleting a led course clears its teacher but keeps the course, and course 4 keeps
        // teacher 8 because the deleted line was only a share in it.
        EXPECT_EQ(
            spalten(QStringLiteral("select ID, WochenStd, WochenstdKL, Lehrer_ID from Kurse order by ID")),
            (QList<QVariantList>{
                {1, f.kursStd, f.kl, 7}, {2, 5, 5, 8}, {3, 3, 3, QVariant()}, {4, 3, 3, 8}}));
        // The share in course 4 is gone as a row, and the one in course 2 holds the new value.
        EXPECT_EQ(spalten(QStringLiteral("select Kurs_ID, Anteil from KursLehrer order by Kurs_ID")),
                  (QList<QVariantList>{{2, f.geteilt}}));
        // The hours and the missing teacher of the led courses 1 and 3 are carried into the
        // students' grade rows; the row of course 2 stays as it was.
        EXPECT_EQ(
            spalten(QStringLiteral("select ID, Wochenstunden, Fachlehrer_ID from SchuelerLeistungsdaten "
                                   "order by ID")),
            (QList<QVariantList>{{1, f.kursStd, 7}, {2, 5, 8}, {3, 3, QVariant()}}));
    }
}

TEST_P(LehrerUnterrichtTest, NewClassTeaching)
{
    struct Fall
    {
        const char *name;
        bool aktuellerAbschnitt;
        std::vector<int> status; // the students of class 5a in the term
        int neueZeilen;
        QString fehler;
    };
    // Status 2 counts as active, 8 and 9 do not. In the current term one active student is enough
    // to pass the check, and then the inactive one gets a row too: {2, 8} gives two rows. In
    // another term {8, 9} gives two rows as well, because there the check is not made.
    const Fall faelle[] = {
        {"current term: every main section of the class", true, {2, 8}, 2, {}},
        {"current term without active students",
         true,
         {8, 9},
         0,
         QStringLiteral("Es wurden keine aktiven Schüler in Klasse \"5a\" im Schuljahr 2026/27.1 gefunden")},
        {"another term skips the active check", false, {8, 9}, 2, {}},
        {"a class without students",
         false,
         {},
         0,
         QStringLiteral(
             "Es wurden keine Schüler in Klasse \"5a\" gefunden oder es existieren keine Lernabschnitte "
             "für diese Schüler im Schuljahr 2026/27.1")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        for (const char *t : {"SchuelerLeistungsdaten", "SchuelerLernabschnittsdaten", "Schueler", "Klassen"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        const int term = f.aktuellerAbschnitt ? sja : frueher;
        // The class is inserted directly and not through schueler(), since one of the cases has no
        // students at all.
        exec(
            QStringLiteral("insert into Klassen (ID, Klasse, Schuljahresabschnitts_ID) values (11, '5a', ?)"),
            {term});
        int id = 1;
        for (int st : f.status)
            schueler(id++, 11, QStringLiteral("5a"), term, st);
        const int fremd = schueler(9, 12, QStringLiteral("5b"), term);
        // A row of this teacher in another class, which must neither be changed nor bring its
        // student into the new lesson.
        leistung(90, fremd, 2, 7, 4);
        dml->KlassenUnterrichtHolen(term, false);
        db::MemTable *t = dml->mdKU;
        ASSERT_TRUE(t->append());
        t->fieldByName(QStringLiteral("Klasse_ID"))->setValue(11);
        t->fieldByName(QStringLiteral("Fach_ID"))->setValue(1);
        t->fieldByName(QStringLiteral("WStd"))->setValue(3.0);
        t->fieldByName(QStringLiteral("KursartAllg"))->setValue(QStringLiteral("PF"));
        ASSERT_TRUE(t->post()) << t->lastError().toStdString();
        QStringList fehler;
        // A class without suitable students is no failure of the save: it returns true and the
        // message is found in the list.
        ASSERT_TRUE(speichern(term, false, &fehler));
        EXPECT_EQ(fehler, f.fehler.isEmpty() ? QStringList() : QStringList{f.fehler});
        const QList<QVariantList> neu = spalten(QStringLiteral(
            "select Abschnitt_ID, Fach_ID, Fachlehrer_ID, Wochenstunden, Sortierung, "
            "KursartAllg, Kursart, Hochrechnung, FehlStd, uFehlStd from SchuelerLeistungsdaten "
            "where ID<>90 order by Abschnitt_ID"));
        QList<QVariantList> erwartet;
        // Section IDs equal the student IDs 1, 2 and so on, so the loop variable serves as
        // Abschnitt_ID. The 20 is the Sortierung of subject M, and the counters of missed lessons
        // start at 0.
        for (int i = 1; i <= f.neueZeilen; ++i)
            erwartet << QVariantList{i, 1, 7, 3, 20, QStringLiteral("PF"), QStringLiteral("PF"), 0, 0, 0};
        EXPECT_EQ(neu, erwartet);
        // A second save does not enter the rows again.
        dml->FModified = true;
        // The line is still in the table, so this save must recognise that it was already entered.
        // One is added to the count for row 90.
        ASSERT_TRUE(speichern(term));
        EXPECT_EQ(anzahl(QStringLiteral("SchuelerLeistungsdaten")), f.neueZeilen + 1);
    }
}

TEST_P(LehrerUnterrichtTest, ATakenKeyIsTriedOnceMoreWithAFreshOne)
{
    struct Fall
    {
        const char *name;
        int belegteSchluessel; // keys handed out that another client took meanwhile
        int neueZeilen;
        bool fehler;
    };
    // With one taken key the first student fails once and succeeds on the second try, so both get
    // a row. With two taken keys both tries of that student fail; this is listed once, and the
    // other student still gets a row.
    const Fall faelle[] = {
        {"one taken key: the fresh key is used", 1, 2, false},
        {"taken twice: listed once as an error", 2, 1, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        for (const char *t : {"SchuelerLeistungsdaten", "SchuelerLernabschnittsdaten", "Schueler", "Klassen"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        schueler(1, 11, QStringLiteral("5a"), sja);
        schueler(2, 11, QStringLiteral("5a"), sja);
        leistung(500, 2, 3, 8, 1); // the key another client wrote
        dml->KlassenUnterrichtHolen(sja, false);
        db::MemTable *t = dml->mdKU;
        ASSERT_TRUE(t->append());
        t->fieldByName(QStringLiteral("Klasse_ID"))->setValue(11);
        t->fieldByName(QStringLiteral("Fach_ID"))->setValue(1);
        t->fieldByName(QStringLiteral("WStd"))->setValue(2.0);
        ASSERT_TRUE(t->post());
        int ausgegeben = 0;
        meldungen.clear();
        QStringList fehler;
        // The first calls return 500, which is in use, and later calls return a free key. The
        // counter runs on across students, so a retry uses up one of the taken keys too.
        ASSERT_TRUE(speichern(sja, false, &fehler, [&] {
            return ausgegeben++ < f.belegteSchluessel
                       ? 500
                       : GetNextID(&conn(), QStringLiteral("SchuelerLeistungsdaten"), QStringLiteral("ID"));
        }));
        // One is added for row 500, which was there before the save.
        EXPECT_EQ(anzahl(QStringLiteral("SchuelerLeistungsdaten")), f.neueZeilen + 1);
        EXPECT_EQ(fehler,
                  f.fehler ? QStringList{QStringLiteral("Fehler beim Einfügen des Faches \"M\", Kursart \"\" "
                                                        "in Klasse \"5a\". Vermutlich existiert die "
                                                        "Kombination Fach/Kursart schon")}
                           : QStringList());
        // The failed inserts are listed, not shown one by one.
        EXPECT_TRUE(meldungen.empty());
    }
}

TEST_P(LehrerUnterrichtTest, SavingNeedsRight95)
{
    const int a = schueler(1, 11, QStringLiteral("5a"), sja);
    leistung(1, a, 1, 7, 3);
    dml->KlassenUnterrichtHolen(sja, false);
    zeileBearbeiten(dml->mdKU, "WStd", 5.0);
    ohneRecht95 = true;
    QStringList fehler;
    // A refused save reports one error, leaves the database alone and keeps FModified set, so the
    // edit is not taken for saved.
    EXPECT_FALSE(speichern(sja, false, &fehler));
    EXPECT_EQ(fehler.size(), 1);
    EXPECT_EQ(wert(QStringLiteral("select Wochenstunden from SchuelerLeistungsdaten")).toInt(), 3);
    EXPECT_TRUE(dml->FModified);

    // The student list writes by itself and not through TLehrerUnterrichtSpeicher, so its own
    // check of right 95 is tested separately.
    TSchuelerUnterrichtListe liste(&conn());
    liste.hatRecht = [](int r) { return r != 95; };
    liste.FAbschnittID = sja;
    liste.FKlassen_ID = 11;
    liste.FLehrer_ID = 7;
    liste.FFach_ID = 1;
    liste.Laden();
    zeileBearbeiten(liste.mdS, "WStd", 1);
    EXPECT_FALSE(liste.Speichern());
    EXPECT_EQ(wert(QStringLiteral("select Wochenstunden from SchuelerLeistungsdaten")).toInt(), 3);
}

TEST_P(LehrerUnterrichtTest, StudentListLoadsEditsAndSaves)
{
    const int a = schueler(1, 11, QStringLiteral("5a"), sja);
    const int b = schueler(2, 11, QStringLiteral("5a"), sja);
    const int c = schueler(3, 11, QStringLiteral("5a"), sja, 8); // not active
    // Teacher 8 is the extra teacher in the first two rows, with hours that differ from those of
    // teacher 7. This shows which of the two columns a list reads and writes.
    leistung(1, a, 1, 7, 3, 8, 1);
    leistung(2, b, 1, 7, 4, 8, 2);
    leistung(3, c, 1, 7, 3);
    exec(QStringLiteral("update SchuelerLeistungsdaten set Kursart='PUK' where ID=1"));
    struct Fall
    {
        const char *name;
        bool alsZusatzkraft;
        const char *spalte;
    };
    // Both passes use the same list. Setting FLehrer_ID makes it work on Wochenstunden, setting
    // FZusatzkraft_ID on WochenstdZusatzkraft.
    for (const Fall f : {Fall{"subject teacher", false, "Wochenstunden"},
                         Fall{"extra teacher", true, "WochenstdZusatzkraft"}}) {
        SCOPED_TRACE(f.name);
        TSchuelerUnterrichtListe liste(&conn());
        liste.hatRecht = [](int) { return true; };
        liste.FAbschnittID = sja;
        liste.FKlassen_ID = 11;
        (f.alsZusatzkraft ? liste.FZusatzkraft_ID : liste.FLehrer_ID) = f.alsZusatzkraft ? 8 : 7;
        liste.FFach_ID = 1;
        liste.Laden();
        const QString sql =
            QStringLiteral("select ID, %1, Kursart from SchuelerLeistungsdaten where ID<3 order by ID")
                .arg(QString::fromLatin1(f.spalte));
        const auto vorher = spalten(sql);
        QList<QVariantList> geladen;
        db::MemTable *t = liste.mdS;
        for (t->first(); !t->eof(); t->next())
            geladen << QVariantList{t->fieldByName(QStringLiteral("NameVorname"))->value(),
                                    t->fieldByName(QStringLiteral("WStd"))->value().toInt(),
                                    t->fieldByName(QStringLiteral("Modified"))->value()};
        // Two lines are expected although three students have the subject: the one with status 8
        // is left out. Loading must also leave the lines unmarked and FModified false.
        EXPECT_EQ(geladen,
                  (QList<QVariantList>{{QStringLiteral("Name1, Vor1"), vorher[0][1], QStringLiteral("-")},
                                       {QStringLiteral("Name2, Vor2"), vorher[1][1], QStringLiteral("-")}}));
        EXPECT_FALSE(liste.FModified);
        ASSERT_TRUE(t->first());
        zeileBearbeiten(t, "WStd", 6);
        EXPECT_TRUE(liste.FModified);
        // Copies the value of the current line to the others. The cursor is still on the first
        // student, so the second one receives the 6 and then the course kind PUK.
        liste.AufAlleUebertragen(QStringLiteral("WStd"));
        liste.AufAlleUebertragen(QStringLiteral("Kursart"));
        ASSERT_TRUE(liste.Speichern()) << liste.Fehler.toStdString();
        EXPECT_EQ(spalten(sql),
                  (QList<QVariantList>{{1, 6, QStringLiteral("PUK")}, {2, 6, QStringLiteral("PUK")}}));
        // Puts back the hours read before the edit and removes the copied course kind, so the
        // second pass starts from the same rows.
        exec(QStringLiteral("update SchuelerLeistungsdaten set %1=? where ID=1")
                 .arg(QString::fromLatin1(f.spalte)),
             {vorher[0][1]});
        exec(QStringLiteral("update SchuelerLeistungsdaten set %1=?, Kursart=NULL where ID=2")
                 .arg(QString::fromLatin1(f.spalte)),
             {vorher[1][1]});
    }
    // A course list is read-only.
    TSchuelerUnterrichtListe kurs(&conn());
    kurs.FAbschnittID = sja;
    kurs.FLehrer_ID = 7;
    kurs.FKurs_ID = 99;
    kurs.Laden();
    // Giving a course makes the list read-only, without any right being asked. No course 99
    // exists, so the list is empty as well.
    EXPECT_TRUE(kurs.NurLesen());
    EXPECT_TRUE(kurs.mdS->isEmpty());
}

TEST_P(LehrerUnterrichtTest, StudentListDialogSavedOrCancelled)
{
    const int a = schueler(1, 11, QStringLiteral("5a"), sja);
    leistung(1, a, 1, 7, 3);
    struct Fall
    {
        const char *name;
        int antwort;
        int ergebnis;
        int gespeichert;
        bool offen;
    };
    const Fall faelle[] = {
        {"yes saves", util::mrYes, QDialog::Accepted, 5, false},
        {"no closes without writing", util::mrNo, QDialog::Rejected, 3, false},
        {"cancel keeps the list open", util::mrCancel, -1, 3, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The "yes" case stores 5, so the hours are set back before each case.
        exec(QStringLiteral("update SchuelerLeistungsdaten set Wochenstunden=3"));
        TFrm_SchuelerLehrerUnterricht dlg(&conn());
        dlg.Liste().hatRecht = [](int) { return true; };
        dlg.Liste().FAbschnittID = sja;
        dlg.Liste().FKlassen_ID = 11;
        dlg.Liste().FLehrer_ID = 7;
        dlg.Liste().FFach_ID = 1;
        dlg.Laden();
        zeileBearbeiten(dlg.Liste().mdS, "WStd", 5);
        // -1 is neither Accepted nor Rejected, so a result found afterwards was really set by
        // closing.
        dlg.setResult(-1);
        // isVisible() below means something only for a dialog that was shown.
        dlg.show();
        // Prepares the answer to the question that the click on the close button raises.
        antworten = {f.antwort};
        meldungen.clear();
        dlg.btnSchliessen->click();
        ASSERT_EQ(meldungen.size(), 1u);
        EXPECT_EQ(meldungen[0].text, QStringLiteral("Änderungen speichern?"));
        EXPECT_EQ(dlg.isVisible(), f.offen);
        // A dialog that stays open has no result yet, so ergebnis is not compared in the cancel
        // case.
        if (!f.offen) {
            EXPECT_EQ(dlg.result(), f.ergebnis);
        }
        EXPECT_EQ(wert(QStringLiteral("select Wochenstunden from SchuelerLeistungsdaten")).toInt(),
                  f.gespeichert);
    }
}

TEST_P(LehrerUnterrichtTest, StudentListFromTheTeachingDialog)
{
    const int a = schueler(1, 11, QStringLiteral("5a"), sja);
    const int b = schueler(2, 11, QStringLiteral("5a"), sja);
    leistung(1, a, 1, 7, 3);
    leistung(2, b, 1, 7, 3);
    // Teacher 8 leads this course and teacher 7 has only a share, which is needed for the last
    // part of the test.
    exec(QStringLiteral(
             "insert into Kurse (ID, KurzBez, WochenStd, Fach_ID, Lehrer_ID, Schuljahresabschnitts_ID) "
             "values (5, 'D-LK1', 5, 2, 8, ?)"),
         {sja});
    exec(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (5, 7, 1)"));
    TFrm_LehrerUnterricht dlg(dml.get());
    dlg.FAbschnittID = sja;
    dlg.Zeigen();
    ASSERT_EQ(dml->mdKU->recordCount(), 1);
    struct Fall
    {
        const char *name;
        int antwort;
        double angezeigt;
    };
    // The list changes one student's hours; "no" writes nothing and the dialog keeps its rows.
    for (const Fall f : {Fall{"no", util::mrNo, 3.0}, Fall{"yes", util::mrYes, 6.0}}) {
        SCOPED_TRACE(f.name);
        int gezeigt = 0;
        QString titel;
        // Stands in for the user while the list is open: it edits the first student, answers the
        // save question and closes. The returned result is what the teaching dialog receives.
        // Another dialog is turned down and not counted, which gezeigt would reveal.
        const ui::ModalAnswerer vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            auto *liste = qobject_cast<TFrm_SchuelerLehrerUnterricht *>(r.dialog);
            if (!liste)
                return QDialog::Rejected;
            ++gezeigt;
            titel = liste->lblTitel->text();
            db::MemTable *t = liste->Liste().mdS;
            EXPECT_EQ(t->recordCount(), 2);
            t->first();
            t->edit();
            t->fieldByName(QStringLiteral("WStd"))->setValue(6);
            t->post();
            antworten = {f.antwort};
            liste->btnSchliessen->click();
            return liste->result();
        });
        dml->mdKU->first();
        dlg.SchuelerZeigen(dml->mdKU);
        // The former answerer is restored before the checks, since the lambda refers to variables
        // of this loop pass.
        ui::setModalAnswerer(vorher);
        EXPECT_EQ(gezeigt, 1);
        EXPECT_EQ(titel, QStringLiteral("Müller, Anna  Fach: M, Klasse: 5a"));
        EXPECT_DOUBLE_EQ(dml->mdKU->fieldByName(QStringLiteral("WStd"))->asFloat(), f.angezeigt);
    }
    // A course the teacher only shares offers no list.
    ASSERT_TRUE(dml->mdZU->locate(QStringLiteral("Kurs"), QStringLiteral("D-LK1")));
    int gezeigt = 0;
    // Counts any modal request, so gezeigt staying 0 proves that nothing was opened for the shared
    // course.
    const ui::ModalAnswerer vorher = ui::setModalAnswerer([&](const ui::ModalRequest &) -> QVariant {
        ++gezeigt;
        return QDialog::Rejected;
    });
    dlg.SchuelerZeigen(dml->mdZU);
    ui::setModalAnswerer(vorher);
    EXPECT_EQ(gezeigt, 0);
}

TEST_P(LehrerUnterrichtTest, TeachingDialogDeletesAndSavesOnClose)
{
    const int a = schueler(1, 11, QStringLiteral("5a"), sja);
    leistung(1, a, 1, 7, 3);
    leistung(2, a, 2, 7, 2);
    TFrm_LehrerUnterricht dlg(dml.get());
    // The other term has no lessons, so an empty table shows that the preset term was loaded and
    // not the current one.
    dlg.FAbschnittID = frueher;
    dlg.Zeigen();
    // A past term is shown in the selector and loaded.
    EXPECT_EQ(dlg.AusgewaehlterAbschnitt(), frueher);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Unterrichtsverteilung für Müller, Anna"));
    EXPECT_TRUE(dml->mdKU->isEmpty());
    dlg.cbAbschnitt->setCurrentIndex(dlg.cbAbschnitt->findData(sja));
    // Changing the selection in code is followed by the handler for refreshing, which loads the
    // chosen term.
    dlg.AnzeigeAktualisierenClick();
    ASSERT_EQ(dml->mdKU->recordCount(), 2);
    ASSERT_TRUE(dml->mdKU->locate(QStringLiteral("Fach_ID"), 1));
    // The answers are used in turn: the first deletion is cancelled and keeps both lines, the
    // second is confirmed and leaves one.
    antworten = {util::mrCancel, util::mrOk};
    meldungen.clear();
    dlg.ZeileLoeschen(dml->mdKU);
    EXPECT_EQ(dml->mdKU->recordCount(), 2);
    dlg.ZeileLoeschen(dml->mdKU);
    EXPECT_EQ(dml->mdKU->recordCount(), 1);
    ASSERT_EQ(meldungen.size(), 2u);
    EXPECT_EQ(meldungen[1].text,
              QStringLiteral("Datensatz löschen? Die Leistungsdaten bleiben erhalten, es wird nur "
                             "der Eintrag der Lehrkraft gelöscht."));
    dlg.show();
    antworten = {util::mrYes};
    // Closing with unsaved changes asks first; the prepared yes saves, and the dialog then closes
    // as accepted.
    dlg.btnSchliessen->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.FGespeichert);
    // The deletion reaches the database only here, and as a cleared teacher: grade row 1 is still
    // there.
    EXPECT_EQ(spalten(QStringLiteral("select ID, Fachlehrer_ID from SchuelerLeistungsdaten order by ID")),
              (QList<QVariantList>{{1, QVariant()}, {2, 7}}));
}

// A value the dialog's grids refuse is named as its column is, not by the table's field name.
TEST_P(LehrerUnterrichtTest, TeachingDialogNamesARefusedValueByItsColumn)
{
    const int a = schueler(1, 11, QStringLiteral("5a"), sja);
    leistung(1, a, 1, 7, 3);
    TFrm_LehrerUnterricht dlg(dml.get());
    dlg.FMitZusatzkraft = true;
    dlg.FAbschnittID = sja;
    dlg.Zeigen();
    // The same field name occurs in mdKU and mdKZU, so both tables are checked for carrying the
    // caption of their grid column.
    const struct
    {
        db::MemTable *tabelle;
        const char *feld;
        const char *titel;
    } faelle[] = {{dml->mdKU, "WStd", "Wochenstunden"},
                  {dml->mdKU, "Klasse_ID", "Klasse"},
                  {dml->mdKZU, "WStd", "Wochenstunden"},
                  {dml->mdZU, "Anteil", "Eigener Anteil (Std.)"}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.feld);
        db::Field *feld = f.tabelle->findField(QString::fromLatin1(f.feld));
        ASSERT_NE(feld, nullptr);
        EXPECT_EQ(feld->displayLabel(), QString::fromUtf8(f.titel));
    }
    ASSERT_FALSE(dml->mdKU->isEmpty());
    ASSERT_TRUE(dml->mdKU->edit());
    // "abc" is not a number, so the field refuses it. setValue() returns false, and the message
    // opens with the caption that was checked above.
    EXPECT_FALSE(dml->mdKU->findField(QStringLiteral("WStd"))->setValue(QStringLiteral("abc")));
    EXPECT_TRUE(dml->mdKU->lastError().startsWith(QStringLiteral("Wochenstunden: ")))
        << dml->mdKU->lastError().toStdString();
    // Ends the edit state without keeping anything of the refused entry.
    dml->mdKU->cancel();
}

// The teaching dialog fits a screen of 1366x768 with its title bar: the close button is on screen
// and the grids keep their rows, the part above the button scrolling where the screen is low.
TEST_P(LehrerUnterrichtTest, TeachingDialogFitsASmallScreen)
{
    const int a = schueler(1, 11, QStringLiteral("5a"), sja);
    leistung(1, a, 1, 7, 3);
    TFrm_LehrerUnterricht dlg(dml.get());
    dlg.FMitZusatzkraft = true; // team teaching: the third grid shows too
    dlg.FAbschnittID = sja;
    dlg.Zeigen();
    ASSERT_TRUE(dlg.grdKZU->isVisibleTo(&dlg));
    // 728 is the screen height of 768 less 40 pixels for the title bar.
    EXPECT_LE(dlg.minimumSizeHint().height(), 728);
    // On a larger screen the dialog may be taller, up to the free height less the same 40 pixels,
    // hence the larger of the two values.
    EXPECT_LE(dlg.height(), std::max(728, dlg.screen()->availableGeometry().height() - 40));
    dlg.show();
    // On a screen of 768 pixels and on a lower one: the close button in view, every grid with its
    // rows and none pressed under the next one (the inner part scrolls).
    for (int hoehe : {728, 560}) {
        dlg.resize(820, hoehe);
        // The layout takes up the new size through events, so they must be handled before
        // positions are measured.
        QApplication::processEvents();
        const QRect knopf(dlg.btnSchliessen->mapTo(&dlg, QPoint(0, 0)), dlg.btnSchliessen->size());
        EXPECT_TRUE(dlg.rect().contains(knopf)) << hoehe;
        // Bottom edge of the grid above. It starts at 0 for each height and moves down grid by
        // grid.
        int unten = 0;
        for (DataGrid *g : {dlg.grdKU, dlg.grdKZU, dlg.grdZU}) {
            // The grids may have different parents, so their positions are compared in the
            // coordinates of the common window. A grid starting above the bottom of the one before
            // it would overlap it.
            const int oben = g->mapTo(dlg.grdKU->window(), QPoint(0, 0)).y();
            EXPECT_GE(g->height(), 100) << hoehe << g->objectName().toStdString();
            EXPECT_GE(oben, unten) << hoehe << g->objectName().toStdString();
            unten = oben + g->height();
        }
    }
    dlg.hide();
}

// Renders the teaching dialog and the student lists to PNG files for a reviewer (only when
// TESSIL_UI_SCREENSHOTS names a folder).
TEST_P(LehrerUnterrichtTest, Screenshots)
{
    // One database kind is enough for pictures, so a MariaDB run is skipped even when a folder is
    // set.
    if (uitest::screenshotDir().isEmpty() || isMariaDb())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    exec(QStringLiteral("update EigeneSchule set BezAbschnitt1='1. Hj.', BezAbschnitt2='2. Hj.'"));
    exec(QStringLiteral(
        "insert into EigeneSchule_Kursart (ID, Kursart, InternBez, KursartAllg, Sortierung) values "
        "(1, 'PUK', 'Pflichtunterricht', 'PUK', 1), (2, 'WPI', 'Wahlpflicht I', 'WP', 2)"));
    int id = 1;
    const QStringList namen = {"Albers",    "Becker",  "Yilmaz",   "Dietrich", "Engel",
                               "Friedrich", "Günther", "Hoffmann", "Ilić",     "Jansen"};
    // Makes three classes of five students. id is not reset per class, so it runs from 1 to 15,
    // and the ten surnames start again at the eleventh student.
    for (const auto &[klasse, name] : {std::pair{11, "5a"}, std::pair{12, "5b"}, std::pair{13, "6a"}}) {
        for (int n = 0; n < 5; ++n, ++id) {
            schueler(id, klasse, QString::fromLatin1(name), sja);
            exec(QStringLiteral("update Schueler set Name=?, Vorname=? where ID=?"),
                 {namen[(id - 1) % namen.size()], QStringLiteral("Kind %1").arg(id), id});
            // Grade row IDs are ten times the student's ID plus 1 to 3, so student 3 gets 31, 32
            // and 33. The highest is 153, well below the course rows from 901. Only class 5a has
            // an extra teacher here; for the others leistung() stores null hours.
            leistung(id * 10 + 1, id, 1, 7, klasse == 13 ? 4 : 3, klasse == 11 ? QVariant(8) : QVariant(), 1);
            // The last student of each class has 5 hours and not 4, so the lists also show a class
            // with differing hours.
            leistung(id * 10 + 2, id, 2, 7, n == 4 ? 5 : 4);
            leistung(id * 10 + 3, id, 3, 8, 3, klasse == 12 ? QVariant(7) : QVariant(), 2);
            exec(QStringLiteral(
                     "update SchuelerLeistungsdaten set Kursart='PUK', KursartAllg='PUK' where ID=?"),
                 {id * 10 + 1});
        }
    }
    exec(QStringLiteral(
             "insert into Kurse (ID, KurzBez, ASDJahrgang, WochenStd, WochenstdKL, Fach_ID, Lehrer_ID, "
             "Schuljahresabschnitts_ID) values (1, 'M-GK1', 'EF', 3, 3, 1, 7, ?), "
             "(2, 'D-LK1', 'Q1', 5, 5, 2, 8, ?)"),
         {sja, sja});
    exec(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (2, 7, 1.5)"));
    // Three students of class 5a take the course, which fills the course list rendered at the end.
    for (int s = 1; s <= 3; ++s)
        leistung(900 + s, s, 1, 7, 3, {}, 0, 1);

    TFrm_LehrerUnterricht dlg(dml.get());
    dlg.FMitZusatzkraft = true;
    dlg.FAbschnittID = sja;
    dlg.Zeigen();
    uitest::shootWindow(&dlg, QStringLiteral("unterricht-01-unterrichtsverteilung"));

    // dlg is the parent of both lists. They are declared after it, so they are destroyed first and
    // dlg does not delete them.
    TFrm_SchuelerLehrerUnterricht liste(&conn(), &dlg);
    liste.Liste().hatRecht = [](int) { return true; };
    liste.Liste().FAbschnittID = sja;
    liste.Liste().FKlassen_ID = 11;
    liste.Liste().FLehrer_ID = 7;
    liste.Liste().FFach_ID = 2;
    liste.setTitel(QStringLiteral("Müller, Anna  Fach: D, Klasse: 5a"));
    liste.Laden();
    uitest::shootWindow(&liste, QStringLiteral("unterricht-02-schuelerliste"));

    TFrm_SchuelerLehrerUnterricht kurs(&conn(), &dlg);
    // No right is set for this list, since a course list is read-only.
    kurs.Liste().FAbschnittID = sja;
    kurs.Liste().FLehrer_ID = 7;
    kurs.Liste().FKurs_ID = 1;
    kurs.Liste().FFach_ID = 1;
    kurs.setTitel(QStringLiteral("Müller, Anna (als Kursleiter),  Kurs: M-GK1"));
    kurs.Laden();
    uitest::shootWindow(&kurs, QStringLiteral("unterricht-03-schuelerliste-kurs"));
    kurs.hide();
    liste.hide();
    dlg.hide();
}

} // namespace

KATALOG_BACKENDS(LehrerUnterrichtTest);
