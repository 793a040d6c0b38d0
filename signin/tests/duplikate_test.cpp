// Duplicate student records on a real school database of either kind: matching, differences,
// the merge statements and the rollback of a merge that fails on the way.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/tests/dbtestsupport.h"
#include "server/testsupport/testsupport.h"
#include "signin/duplikate.h"
#include "signin/tests/testsupport.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

namespace {

using dbtest::Backend;

// Runs duplicate scenarios on a freshly filled school database, once per backend, with some cases
// skipped on MariaDB. SetUp creates the schema, two catalogues and a ranking file and then inserts
// the students, and the tests read the outcome back over the same connection. The usual path is to
// load the candidates, determine the differences of one of them, change some ticks and merge; each
// step works on the lists the step before left in the same object. Two tests add a trigger that
// makes the merge fail, and one of these drives the window through its buttons.
class DuplikateTest : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        QString fehler;
        // Without a configured server the MariaDB run counts as skipped, not failed. GTEST_SKIP
        // returns from SetUp, and the test body is then not run.
        if (GetParam() == Backend::MariaDB) {
            if (!m_maria.available()) {
                GTEST_SKIP() << "MariaDB test server not configured";
            }
            ASSERT_TRUE(m_maria.createSchool(conn)) << m_maria.error().toStdString();
        } else {
            ASSERT_TRUE(
                test::createSqliteSchool(conn, m_dir.filePath(QStringLiteral("schule.sqlite")), &fehler))
                << fehler.toStdString();
        }
        // The two catalogues turn keys into the texts that tests expect later, such as V into
        // Vollzeit in the differences and B into Erster Schulabschluss in the leaving record.
        orgFormen.addField(QStringLiteral("schluessel"), db::FieldType::String, 10);
        orgFormen.addField(QStringLiteral("text"), db::FieldType::String, 100);
        ASSERT_TRUE(orgFormen.loadRows({{"V", "Vollzeit"}, {"T", "Teilzeit"}}));
        abgangsarten.addField(QStringLiteral("kuerzel"), db::FieldType::String, 2);
        abgangsarten.addField(QStringLiteral("bezeichnung"), db::FieldType::String, 250);
        ASSERT_TRUE(
            abgangsarten.loadRows({{"B", "Erster Schulabschluss"}, {"F", "Mittlerer Schulabschluss"}}));
        hierarchie = m_dir.filePath(QStringLiteral("BKAbschlussHierarchie.txt"));
        QFile f(hierarchie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each line names a certificate code and then the codes it outranks, with a dash on both
        // sides of each. F therefore stands above A, B and D, while B stands above A alone. A has
        // no line of its own.
        f.write("B=-A-\nD=-A-B-\nF=-A-B-D-\n");
        // Closing flushes the text to disk before a test hands the path to the merge object.
        f.close();
        schule();
    }

    // A failed assertion in a void helper leaves the helper but not its caller. The test is marked
    // as failed while the statements after the call still run, so look at the first reported
    // error.
    void exec(const QString &sql, const QVariantList &p = {})
    {
        ASSERT_TRUE(conn.execute(sql, p)) << sql.toStdString() << ": " << conn.lastErrorText().toStdString();
    }
    QVariant wert(const QString &sql, const QVariantList &p = {}) { return conn.scalar(sql, p); }

    // Inserts a student together with one section in the same term, the student first because the
    // section refers to it. The class is a QVariant so that an empty one is stored as NULL, which
    // is how record 5 becomes a target without a class.
    void schueler(int id, const char *name, const char *vorname, const char *geb, int status,
                  const char *dupl, int sja, int abschnitt, const QVariant &klasse,
                  const char *geloescht = "-")
    {
        exec(QStringLiteral(
                 "insert into Schueler (ID, Name, Vorname, Geburtsdatum, Status, Duplikat, Geloescht, "
                 "Schuljahresabschnitts_ID) values (?,?,?,?,?,?,?,?)"),
             {id, QString::fromUtf8(name), QString::fromUtf8(vorname),
              QDate::fromString(QLatin1String(geb), Qt::ISODate), status, QLatin1String(dupl),
              QLatin1String(geloescht), sja});
        exec(QStringLiteral(
                 "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                 "WechselNr, Klassen_ID) values (?,?,?,0,?)"),
             {abschnitt, id, sja, klasse});
    }

    // Terms 10-13, classes, a place, specialist classes, a grade level, a former school; the
    // pairs: Meier (target 1, duplicate 2), Schulz (3, no target), Yilmaz (4, target 5 without a
    // class); 6 is marked deleted and 7 has left, so neither is a candidate.
    void schule()
    {
        // The terms come first because classes, students and sections refer to them. Their IDs
        // rise with time, from 10 for 2024 section 2 to 13 for 2026 section 1.
        for (const auto &[id, jahr, abschnitt] : {std::tuple{10, 2024, 2}, std::tuple{11, 2025, 1},
                                                  std::tuple{12, 2025, 2}, std::tuple{13, 2026, 1}})
            exec(QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (?,?,?)"),
                 {id, jahr, abschnitt});
        exec(QStringLiteral(
            "insert into EigeneSchule (ID, SchulNr, SchulformKrz, BezAbschnitt1, BezAbschnitt2) "
            "values (1, '100100', 'BK', '1. Hj.', '2. Hj.')"));
        exec(QStringLiteral(
            "insert into Klassen (ID, Klasse, Schuljahresabschnitts_ID) values (1, 'BK1A', 11), "
            "(2, 'BK1B', 11)"));
        exec(QStringLiteral("insert into K_Ort (ID, PLZ, Bezeichnung) values (5, '44135', 'Kelvstadt')"));
        exec(QStringLiteral(
            "insert into EigeneSchule_Fachklassen (ID, Kennung, Bezeichnung, BKIndex, FKS, AP) "
            "values (3, 'KBM', 'Kaufleute für Büromanagement', 10, '104', '00'), "
            "(4, 'EL', 'Elektroniker', 10, '210', '01')"));
        exec(QStringLiteral("insert into EigeneSchule_Jahrgaenge (ID, ASDJahrgang) values (1, '01')"));
        // The leaving record later takes its school name and address from this row, found by the
        // number 100023 that student 1 carries.
        exec(QStringLiteral(
            "insert into K_Schule (ID, SchulNr, KurzBez, Strassenname, HausNr, PLZ, Ort) values "
            "(1, '100023', 'Gymnasium an der Mühle', 'Mühlenweg', '12', '44137', 'Kelvstadt')"));

        schueler(1, "Meier", "Anna", "2005-03-04", 2, "-", 11, 101, 1);
        // Gives the target an earlier leaving record in the LS columns. The merge has to save
        // these values in SchuelerAbgaenge before it overwrites them with data of the present
        // school.
        exec(QStringLiteral(
                 "update Schueler set Strassenname='Alte Straße', HausNr='1', EMail='anna@example.org', "
                 "Entlassart='F1', LSEntlassArt='B', LSSchulNr='100023', LSSchulform='GY', "
                 "LSEntlassgrund=?, Aufnahmedatum='2025-08-01' where ID=1"),
             {QStringLiteral("Umzug nach Kelvstadt – Grüße ✓")});
        // Section 101 and the duplicate's section 102 get different specialist classes, 3 and 4,
        // so a test can tell which of them a merged value came from.
        exec(QStringLiteral("update SchuelerLernabschnittsdaten set Jahrgang_ID=1, Fachklasse_ID=3, "
                            "ASDSchulgliederung='C01', OrgFormKrz='T' where ID=101"));
        schueler(2, "Meier", "Anna", "2005-03-04", 0, "+", 11, 102, 2);
        exec(QStringLiteral("update Schueler set Strassenname='Neue Straße', HausNr='1', Ort_ID=5, "
                            "Aufnahmedatum='2026-02-01' where ID=2"));
        exec(QStringLiteral(
            "update SchuelerLernabschnittsdaten set Fachklasse_ID=4, OrgFormKrz='V' where ID=102"));
        // Two grades for the target and one for the duplicate make the count after a merge
        // telling: 1 means replaced, 2 untouched and 3 added.
        exec(QStringLiteral(
            "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID) values (1001, 101), (1002, 101), "
            "(1003, 102)"));
        // A dependent row of the duplicate, used to see that such rows change their owner in a
        // merge.
        exec(QStringLiteral("insert into Schueler_AllgAdr (ID, Schueler_ID) values (1, 2)"));

        schueler(3, "Schulz", "Ben", "2004-11-30", 1, "+", 11, 103, 1);
        schueler(4, "Yilmaz", "Can", "2006-01-15", 2, "+", 11, 104, 2);
        schueler(5, "Yilmaz", "Can", "2006-01-15", 2, "-", 11, 105, QVariant());
        schueler(6, "Meier", "Anna", "2005-03-04", 2, "+", 11, 106, 2, "+");
        schueler(7, "Meier", "Anna", "2005-03-04", 8, "+", 11, 107, 2);
    }

    // The result points to the fixture's own tables, so an object built from it must not outlive
    // the fixture. The hierarchy path can be replaced on the returned value, as the ranking test
    // does.
    TDuplikatUmgebung umgebung()
    {
        return {QStringLiteral("100100"), QStringLiteral("BK"), &orgFormen, &abgangsarten, hierarchie};
    }

    // A trigger that refuses every change of grade rows: the merge fails after its first steps.
    void notenSperren()
    {
        // The backends need different syntax to refuse a row, but both carry the text the tests
        // look for in the error. Only updates are blocked: deleting grades still works, and an
        // update that touches no grade row passes.
        if (GetParam() == Backend::MariaDB)
            exec(QStringLiteral(
                "create trigger NotenGesperrt before update on SchuelerLeistungsdaten for each row "
                "signal sqlstate '45000' set message_text='Noten gesperrt'"));
        else
            exec(QStringLiteral("create trigger NotenGesperrt before update on SchuelerLeistungsdaten "
                                "begin select raise(abort, 'Noten gesperrt'); end"));
    }

    // zielAbschnittDa: the target has a section in the duplicate's term already; nurNoten: only
    // the grades row is ticked.
    void terminfall(bool zielAbschnittDa, bool nurNoten);

    // Finds a difference by its column name and gives -1 if there is none. Callers use the result
    // directly as an index, so they must ask for a column that the current candidate lists.
    int zeile(const TDuplikatAbgleich &d, const char *feld)
    {
        for (int i = 0; i < d.mtAbw.size(); ++i)
            if (d.mtAbw[i].Feldname == QLatin1String(feld))
                return i;
        return -1;
    }

    db::Connection conn;
    db::MemTable orgFormen, abgangsarten;
    QString hierarchie;
    QTemporaryDir m_dir;
    test::MariaDbTestSchema m_maria;
};

TEST_P(DuplikateTest, KandidatenUndOriginale)
{
    TDuplikatAbgleich d(&conn, umgebung());
    ASSERT_TRUE(d.DuplikateLaden()) << d.Fehler().toStdString();
    // Five records carry the duplicate mark: 2, 3, 4, 6 and 7. The last two drop out, which leaves
    // three, expected here in the order of their IDs.
    ASSERT_EQ(d.mtDupl.size(), 3);
    // A candidate without a target is expected to have 0 as the target's ID and an empty target
    // class.
    struct Erwartet
    {
        int id;
        const char *klasse;
        bool gefunden;
        int orig;
        const char *klasseOrig;
        const char *status;
    };
    const Erwartet erwartet[] = {{2, "BK1B", true, 1, "BK1A", "offen"},
                                 {3, "BK1A", false, 0, "", "kein Abgleich möglich"},
                                 {4, "BK1B", false, 0, "", "kein Abgleich möglich"}}; // target lacks a class
    for (int i = 0; i < 3; ++i) {
        const TDuplikatKandidat &k = d.mtDupl[i];
        EXPECT_EQ(k.ID_Dupl, erwartet[i].id);
        EXPECT_EQ(k.Klasse_Dupl, QLatin1String(erwartet[i].klasse));
        EXPECT_EQ(k.Gefunden, erwartet[i].gefunden) << i;
        EXPECT_EQ(k.ID_Orig, erwartet[i].orig);
        EXPECT_EQ(k.Klasse_Orig, QLatin1String(erwartet[i].klasseOrig));
        EXPECT_EQ(k.Status, QString::fromUtf8(erwartet[i].status));
    }
    EXPECT_EQ(d.mtDupl[0].Geburtsdatum, QDate(2005, 3, 4));
    EXPECT_EQ(d.mtDupl[0].Abschnitt_ID_Orig, 101);
    EXPECT_EQ(d.mtDupl[0].SJA_ID_Orig, 11);
}

TEST_P(DuplikateTest, AbweichungenMitLesbarenTexten)
{
    TDuplikatAbgleich d(&conn, umgebung());
    ASSERT_TRUE(d.DuplikateLaden());
    // Has to be set before the differences are determined, since it decides how new rows are
    // ticked. The merge tests leave it alone and get rows that are already ticked.
    d.AutoAbgleich = false;
    ASSERT_TRUE(d.AbweichungenErmitteln(0)) << d.Fehler().toStdString();
    // Empty duplicate values (e-mail), equal values (house number) and the five left-out
    // columns (admission date, leaving data, grade level) give no row.
    const QStringList erwartet = {
        "Status|Neuaufnahme|Aktiv",
        "Strassenname|Neue Straße|Alte Straße",
        "Ort_ID|5|",
        "Klassen_ID|BK1B|BK1A",
        "Fachklasse_ID|EL: Elektroniker|KBM: Kaufleute für Büromanagement",
        "OrgFormKrz|Vollzeit|Teilzeit",
        "LD|in 2025/26 1. Hj. vohanden|",
    };
    QStringList ist;
    for (const TAbweichung &a : d.mtAbw) {
        ist << QStringList{a.Feldname, a.InhaltText_Dupl, a.InhaltText_Orig}.join(QLatin1Char('|'));
        EXPECT_FALSE(a.Abgleichen);
    }
    EXPECT_EQ(ist.join(QLatin1Char('\n')).toStdString(), erwartet.join(QLatin1Char('\n')).toStdString());
    // The kind tells the merge where a row belongs: S is a column of the student, A a column of
    // the section and L the grades. The grades row holds no grade but the ID of the duplicate's
    // section, 102.
    EXPECT_EQ(d.mtAbw[zeile(d, "Klassen_ID")].Feldart, QStringLiteral("A"));
    EXPECT_EQ(d.mtAbw[zeile(d, "Status")].Feldart, QStringLiteral("S"));
    EXPECT_EQ(d.mtAbw[zeile(d, "LD")].Feldart, QStringLiteral("L"));
    EXPECT_EQ(d.mtAbw[zeile(d, "LD")].Inhalt_Dupl.toInt(), 102);

    // A candidate without target lists every filled value of its own.
    ASSERT_TRUE(d.AbweichungenErmitteln(1));
    // The seven rows of the first candidate are gone, so the list is rebuilt on each call and not
    // extended.
    EXPECT_EQ(d.mtAbw.size(), 3); // status, class, term
}

TEST_P(DuplikateTest, AbgleichImSelbenAbschnitt)
{
    TDuplikatAbgleich d(&conn, umgebung());
    ASSERT_TRUE(d.DuplikateLaden());
    ASSERT_TRUE(d.AbweichungenErmitteln(0));
    // One tick is taken away to show that an unticked row leaves the target alone: the status must
    // stay 2 although the duplicate has 0.
    d.mtAbw[zeile(d, "Status")].Abgleichen = false;
    ASSERT_TRUE(d.AbgleichDurchfuehren(0)) << d.Fehler().toStdString();

    db::ResultSet s;
    ASSERT_TRUE(
        conn.select(QStringLiteral("select Status, Strassenname, Ort_ID, LSSchulNr, LSSchulform, "
                                   "LSSchulformSIM, LSJahrgang, HatBerufsausbildung, LSEntlassArt, "
                                   "LSFachklKennung, LSFachklSIM, Aufnahmedatum from Schueler where ID=1"),
                    s));
    QStringList werte;
    for (const QVariant &v : s.rows.value(0))
        werte << v.toString();
    werte.last().truncate(10); // the admission date without a time
    // Street and place come from the duplicate. The leaving columns now describe the own school:
    // 100100 and BK from the environment, C01 and 01 from the target's section. 10-104-00 is built
    // from index, FKS and AP of specialist class 3. It is not 10-210-01, so the class has to be
    // read before section 101 takes over class 4. The admission date stays, as both records are in
    // the same term.
    EXPECT_EQ(werte.join(QLatin1Char('|')).toStdString(),
              "2|Neue Straße|5|100100|BK|C01|01|+|F|10-104-00|10400|2025-08-01");
    // The section of the same term takes the section columns; its grades give way to the duplicate's.
    db::ResultSet a;
    ASSERT_TRUE(conn.select(QStringLiteral("select Klassen_ID, Fachklasse_ID, OrgFormKrz from "
                                           "SchuelerLernabschnittsdaten where ID=101"),
                            a));
    EXPECT_EQ(a.rows.value(0), (QVariantList{2, 4, "V"}));
    // The target's rows 1001 and 1002 are deleted and 1003 moves over, which gives one row and not
    // three.
    EXPECT_EQ(
        wert(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=101")).toInt(),
        1);
    EXPECT_EQ(wert(QStringLiteral("select Abschnitt_ID from SchuelerLeistungsdaten where ID=1003")).toInt(),
              101);
    EXPECT_EQ(wert(QStringLiteral("select Schueler_ID from Schueler_AllgAdr where ID=1")).toInt(), 1);
    // The merged duplicate keeps its duplicate mark and is marked deleted instead. That is enough
    // to keep it out of the candidates, as with record 6.
    EXPECT_EQ(wert(QStringLiteral("select Geloescht from Schueler where ID=2")).toString(),
              QStringLiteral("+"));
    EXPECT_EQ(wert(QStringLiteral("select Duplikat from Schueler where ID=2")).toString(),
              QStringLiteral("+"));

    db::ResultSet ab;
    ASSERT_TRUE(
        conn.select(QStringLiteral("select Schueler_ID, BemerkungIntern, AbgangsSchulform, "
                                   "AbgangsBeschreibung, AbgangsSchule, AbgangsSchuleAnschr, AbgangsSchulNr, "
                                   "LSEntlassArt, LSSchulEntlassDatum from SchuelerAbgaenge"),
                    ab));
    // The one leaving record must hold what the target's LS columns contained before the merge:
    // reason, form GY, school number 100023 and B. Description, school name and address are looked
    // up, the first in the catalogue and the others in K_Schule.
    ASSERT_EQ(ab.rows.size(), 1);
    const QVariantList &z = ab.rows[0];
    EXPECT_EQ(z.value(0).toInt(), 1);
    EXPECT_EQ(z.value(1).toString(), QStringLiteral("Umzug nach Kelvstadt – Grüße ✓"));
    EXPECT_EQ(z.value(2).toString(), QStringLiteral("GY"));
    EXPECT_EQ(z.value(3).toString(), QStringLiteral("Erster Schulabschluss"));
    EXPECT_EQ(z.value(4).toString(), QStringLiteral("Gymnasium an der Mühle"));
    EXPECT_EQ(z.value(5).toString(), QStringLiteral("Mühlenweg 12, 44137 Kelvstadt"));
    EXPECT_EQ(z.value(6).toString(), QStringLiteral("100023"));
    EXPECT_EQ(z.value(7).toString(), QStringLiteral("B"));
    // The fixture sets no leaving date, so the copy must stay NULL and not turn into some default
    // date.
    EXPECT_TRUE(z.value(8).isNull());

    // A successful merge reloads the candidates and clears the differences. Positions shift: index
    // 0 is now student 3, so an index from before the merge must not be used again.
    ASSERT_EQ(d.mtDupl.size(), 2);
    EXPECT_EQ(d.mtDupl[0].ID_Dupl, 3);
    EXPECT_TRUE(d.mtAbw.isEmpty());
}

// The duplicate lives two terms later (13) than the target (11).
void DuplikateTest::terminfall(bool zielAbschnittDa, bool nurNoten)
{
    // Student and section move together, so that section 102 remains the one for the duplicate's
    // current term.
    exec(QStringLiteral("update Schueler set Schuljahresabschnitts_ID=13 where ID=2"));
    exec(QStringLiteral("update SchuelerLernabschnittsdaten set Schuljahresabschnitts_ID=13 where ID=102"));
    // Section 201 starts with class 1 and a grade of its own. Both should give way to the
    // duplicate's class 2 and grade 1003.
    if (zielAbschnittDa) {
        exec(QStringLiteral(
            "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
            "WechselNr, Klassen_ID) values (201, 1, 13, 0, 1)"));
        exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID) values (2001, 201)"));
    }
    TDuplikatAbgleich d(&conn, umgebung());
    ASSERT_TRUE(d.DuplikateLaden());
    ASSERT_TRUE(d.AbweichungenErmitteln(0));
    // Unticks the section columns alone. The student columns stay ticked beside the grades row,
    // which is why the admission date is still expected to change below.
    if (nurNoten)
        for (TAbweichung &a : d.mtAbw)
            a.Abgleichen = a.Feldart != QLatin1String("A");
    ASSERT_TRUE(d.AbgleichDurchfuehren(0)) << d.Fehler().toStdString();
    // The admission date of the later duplicate goes over.
    EXPECT_EQ(wert(QStringLiteral("select Aufnahmedatum from Schueler where ID=1")).toString().left(10),
              QStringLiteral("2026-02-01"));
    // The target's own term keeps its grades in every case.
    EXPECT_EQ(
        wert(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=101")).toInt(),
        2);
    // An invalid variant means that the query found no row, so the same lookup serves the cases
    // with and without a section in term 13.
    const QVariant ziel =
        wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=1 "
                            "and Schuljahresabschnitts_ID=13"));
    if (nurNoten) {
        EXPECT_FALSE(ziel.isValid()) << "no section column, so no section and no grades";
        // With no section to receive it, grade 1003 has to stay with the duplicate's section 102.
        EXPECT_EQ(
            wert(QStringLiteral("select Abschnitt_ID from SchuelerLeistungsdaten where ID=1003")).toInt(),
            102);
        return;
    }
    // The ID is bound into the queries that follow, so the helper ends here if there is none.
    ASSERT_TRUE(ziel.isValid());
    if (zielAbschnittDa) {
        EXPECT_EQ(ziel.toInt(), 201);
    }
    // Class 2 is expected either way: it replaces class 1 in section 201, or the class 1 that a
    // new section copies from section 101.
    EXPECT_EQ(
        wert(QStringLiteral("select Klassen_ID from SchuelerLernabschnittsdaten where ID=?"), {ziel}).toInt(),
        2);
    // A new section is a copy of the target's current one.
    EXPECT_EQ(
        wert(QStringLiteral("select ASDSchulgliederung from SchuelerLernabschnittsdaten where ID=?"), {ziel})
            .toString(),
        zielAbschnittDa ? QString() : QStringLiteral("C01"));
    // One grade in both cases. In section 201 the old row 2001 makes room for 1003, and a new
    // section does not bring along copies of 1001 and 1002.
    EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"), {ziel})
                  .toInt(),
              1);
    EXPECT_EQ(wert(QStringLiteral("select Abschnitt_ID from SchuelerLeistungsdaten where ID=1003")).toInt(),
              ziel.toInt());
}

TEST_P(DuplikateTest, AnderesHalbjahrMitVorhandenemAbschnitt)
{
    terminfall(true, false);
}

TEST_P(DuplikateTest, AnderesHalbjahrMitNeuemAbschnitt)
{
    terminfall(false, false);
}

TEST_P(DuplikateTest, NurNotenOhneAbschnittsspalteBleibenBeimDuplikat)
{
    terminfall(false, true);
}

TEST_P(DuplikateTest, FehlerRolltAllesZurueck)
{
    // Goes in after SetUp has inserted the grades, so from here on the merge fails as soon as it
    // tries to move grade 1003.
    notenSperren();
    TDuplikatAbgleich d(&conn, umgebung());
    ASSERT_TRUE(d.DuplikateLaden());
    ASSERT_TRUE(d.AbweichungenErmitteln(0));
    EXPECT_FALSE(d.AbgleichDurchfuehren(0));
    EXPECT_TRUE(d.Fehler().contains(QStringLiteral("Noten gesperrt"))) << d.Fehler().toStdString();
    // The target's grades were deleted before the failing move: they are back, as is the rest.
    EXPECT_EQ(
        wert(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=101")).toInt(),
        2);
    // This check and those below each look at another place the merge writes to: the leaving
    // record, the student, the section, the additional address and the deletion mark. Together
    // they show that one transaction spans all of it.
    EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerAbgaenge")).toInt(), 0);
    EXPECT_EQ(wert(QStringLiteral("select Strassenname from Schueler where ID=1")).toString(),
              QStringLiteral("Alte Straße"));
    EXPECT_EQ(wert(QStringLiteral("select Klassen_ID from SchuelerLernabschnittsdaten where ID=101")).toInt(),
              1);
    EXPECT_EQ(wert(QStringLiteral("select Schueler_ID from Schueler_AllgAdr where ID=1")).toInt(), 2);
    EXPECT_EQ(wert(QStringLiteral("select Geloescht from Schueler where ID=2")).toString(),
              QStringLiteral("-"));
    // After a failure both lists stay as they were, so the same candidate can be tried again
    // without loading anew.
    ASSERT_EQ(d.mtDupl.size(), 3);
    EXPECT_FALSE(d.mtAbw.isEmpty());
}

TEST_P(DuplikateTest, DuplikatmarkeOhneOriginalEntfernen)
{
    TDuplikatAbgleich d(&conn, umgebung());
    ASSERT_TRUE(d.DuplikateLaden());
    // Acts on the candidates without a target and needs no differences beforehand. Student 4 loses
    // the mark too, even though record 5 has the same name and birth date, because a target
    // without a class does not count.
    ASSERT_TRUE(d.DuplikatEigenschaftEntfernen()) << d.Fehler().toStdString();
    ASSERT_EQ(d.mtDupl.size(), 1);
    EXPECT_EQ(d.mtDupl[0].ID_Dupl, 2);
    for (int id : {3, 4})
        EXPECT_EQ(wert(QStringLiteral("select Duplikat from Schueler where ID=?"), {id}).toString(),
                  QStringLiteral("-"));
}

TEST_P(DuplikateTest, AbschlussRangfolge)
{
    // The ranking comes from the file or from the codes themselves, so a second backend would
    // repeat the same checks.
    if (GetParam() == Backend::MariaDB)
        GTEST_SKIP() << "no database involved";
    TDuplikatAbgleich mit(&conn, umgebung());
    TDuplikatUmgebung ohneDatei = umgebung();
    // The path names a file that was never created, which gives a second object that has to rank
    // without the hierarchy.
    ohneDatei.HierarchieDatei = m_dir.filePath(QStringLiteral("fehlt.txt"));
    TDuplikatAbgleich ohne(&conn, ohneDatei);
    struct Fall
    {
        const char *neu, *bisher;
        bool mitDatei, ohneDatei;
    };
    // The expected values agree with letter order wherever the new code has no line: K over F
    // holds, A over B does not. B has a line, and an empty earlier code is not in it, so the
    // answer is false with the file but true without it. The f and b case shows that letter case
    // does not matter.
    const Fall faelle[] = {{"F", "B", true, true},   {"f", "b", true, true},  {"B", "F", false, false},
                           {"D", "F", false, false}, {"B", "", false, true},  {"K", "F", true, true},
                           {"A", "B", false, false}, {"F", "G", false, false}};
    for (const Fall &f : faelle) {
        EXPECT_EQ(mit.AbschlussHoeher(QLatin1String(f.neu), QLatin1String(f.bisher)), f.mitDatei)
            << f.neu << " " << f.bisher;
        EXPECT_EQ(ohne.AbschlussHoeher(QLatin1String(f.neu), QLatin1String(f.bisher)), f.ohneDatei)
            << f.neu << " " << f.bisher;
    }
    EXPECT_EQ(TDuplikatAbgleich::StatusText(9), QStringLiteral("Abgänger"));
    // A status number without a text gives an empty string, not an error.
    EXPECT_EQ(TDuplikatAbgleich::StatusText(4), QString());
}

TEST_P(DuplikateTest, FensterMeldetFehlerUndBehaeltKandidaten)
{
    notenSperren();
    // Has to exist before the first click, as it collects the messages and later supplies the
    // answers to the questions.
    signintest::DialogScript script;
    TFrmDuplikate frm(&conn, umgebung());
    // Called directly, without showing the window. It loads the candidates and the differences of
    // the first one, so both grids are filled at once.
    frm.FormShow();
    ASSERT_EQ(frm.grdSuS->rowCount(), 3);
    EXPECT_EQ(frm.grdSuS->item(0, 8)->text(), QStringLiteral("offen"));
    EXPECT_EQ(frm.grdAbw->rowCount(), 7);
    EXPECT_TRUE(frm.btnAbgleich->isEnabled());
    frm.btnAbgleich->click();
    // The failed merge is reported once, and the candidate grid keeps its three rows.
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].contains(QStringLiteral("Noten gesperrt")));
    EXPECT_EQ(frm.grdSuS->rowCount(), 3);

    // Without the grades row nothing touches grades: the merge goes through.
    const int ld = frm.grdAbw->rowCount() - 1;
    frm.grdAbw->item(ld, 3)->setCheckState(Qt::Unchecked);
    // The grid shows captions in column 0, so the class row is found as Klasse and not as
    // Klassen_ID. The check box in column 3 decides whether the row is merged.
    for (int r = 0; r < ld; ++r)
        if (frm.grdAbw->item(r, 0)->text() == QStringLiteral("Klasse"))
            frm.grdAbw->item(r, 3)->setCheckState(Qt::Unchecked);
    frm.btnAbgleich->click();
    // Still one message, the one from the first attempt, so the second merge reported no error.
    EXPECT_EQ(script.messages.size(), 1);
    ASSERT_EQ(frm.grdSuS->rowCount(), 2);
    EXPECT_FALSE(frm.btnAbgleich->isEnabled()) << "the next candidate has no target";
    // The class was unticked in the grid, so section 101 keeps class 1. This shows that ticks set
    // in the window reach the merge.
    EXPECT_EQ(wert(QStringLiteral("select Klassen_ID from SchuelerLernabschnittsdaten where ID=101")).toInt(),
              1);

    // The answers are used in order. The first click is declined and leaves both rows; the second
    // is confirmed and clears the marks of students 3 and 4, which empties the grid.
    script.boxAnswers({ui::mrNo, ui::mrYes});
    frm.btnDuplikatEntfernen->click();
    EXPECT_EQ(frm.grdSuS->rowCount(), 2);
    frm.btnDuplikatEntfernen->click();
    EXPECT_EQ(frm.grdSuS->rowCount(), 0);
}

TEST_P(DuplikateTest, Screenshot)
{
    // Rendering is optional and done for one backend, since both runs would write an image under
    // the same name.
    if (uitest::screenshotDir().isEmpty() || GetParam() == Backend::MariaDB)
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    TFrmDuplikate frm(&conn, umgebung());
    // A fixed size keeps images from different runs comparable.
    frm.resize(1100, 700);
    frm.FormShow();
    uitest::shootWindow(&frm, QStringLiteral("signin-duplikate"));
}

// Each test above runs once per listed backend, and the name function makes the backend visible in
// the test name. A new backend must be added here and handled where the fixture asks for GetParam.
INSTANTIATE_TEST_SUITE_P(Backends, DuplikateTest, testing::Values(Backend::SQLite, Backend::MariaDB),
                         dbtest::backendName);

} // namespace
