// The students' term records through the importer, on a real school database (SQLite file and
// the MariaDB test server); files hand-made and written by the exporter.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "masterdata/tests/termfixtures.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace tessilimport_lernabschnitte_test {

// Shows SQL NULL as "<null>", so a column left unset and one holding an empty string compare as
// different.
QString text(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// A line of `anzahl` fields: name, first name, birth date, year, section, then the given fields.
QString zeile(const QString &name, const QString &jahrAbschnitt, const QMap<int, QString> &werte = {},
              int anzahl = 30)
{
    // The fields start as null strings and join as empty ones, so the result has exactly anzahl -
    // 1 separators and none at the end.
    QStringList f(anzahl);
    f[0] = name;
    f[1] = QStringLiteral("Kim");
    f[2] = QStringLiteral("02.01.2010");
    // "2023/2" is split at the slash into field 4 = "2023" and field 5 = "2", so the tests can use
    // the keys of sja for their lines.
    f[3] = jahrAbschnitt.section(QLatin1Char('/'), 0, 0);
    f[4] = jahrAbschnitt.section(QLatin1Char('/'), 1, 1);
    // The keys of werte are field numbers counted from 1, so key 18 lands in f[17]. Keys above
    // anzahl are dropped, which lets one map serve both a full line and a shortened one: with 24
    // fields, the values for 25 to 30 vanish.
    for (auto it = werte.cbegin(); it != werte.cend(); ++it)
        if (it.key() <= anzahl)
            f[it.key() - 1] = it.value();
    return f.join(QLatin1Char('|'));
}

// Gives each test three terms, a class in two of them and two students who own just the main
// record of the current term. The tests then push lines through importieren() and read the result
// back with saetze() or a query of their own.
class LernabschnittImportTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that function, so it must
        // be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The focus and teacher catalogues start empty: the tests count the focus rows the import
        // adds and rely on the teacher "NIX" being unknown.
        for (const char *t : {"K_Schwerpunkt", "K_Lehrer"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
        ASSERT_TRUE(dir.isValid());
        // The keys "2023/1", "2023/2" and "2024/1" have the form that zeile() splits. 2022/1 is
        // deliberately absent from the list, since one test uses it as a term the school does not
        // have.
        for (const auto &[j, a] : QList<QPair<int, int>>{{2023, 1}, {2023, 2}, {2024, 1}})
            sja[QStringLiteral("%1/%2").arg(j).arg(a)] = fx().term(j, a);
        fx().linkTerms();
        akt = sja.value("2024/1");
        jg = fx().gradeLevels(termfix::Form::GY);
        // Classes belong to a term: 7a exists only in the current one and 6a only in 2023/2.
        // 2023/1 gets no class here.
        k7a = fx().klasse(akt, {QStringLiteral("7a"), jg.value("07")});
        fx().klasse(sja.value("2023/2"), {QStringLiteral("6a"), jg.value("06")});
        for (const char *n : {"Adam", "Berg"})
            schueler[QString::fromLatin1(n)] = neuerSchueler(QString::fromLatin1(n));
    }

    // A student of the current term with a main record in 7a.
    int neuerSchueler(const QString &name)
    {
        // First name and birth date must match what zeile() writes, otherwise the importer finds
        // no student. Status 2 is what the export queries further down select by.
        const int s = fx().insert(
            QStringLiteral("Schueler"),
            {"Name", "Vorname", "Geburtsdatum", "Status", "Schuljahresabschnitts_ID", "Geloescht"},
            {name, "Kim", QDate(2010, 1, 2), 2, akt, "-"});
        // The record needs the student's ID, so it is written second. It is left without a
        // promotion mark, which is why an untouched student reads "2024/1:0:<null>" in the
        // expectations.
        termfix::Builder::SectionDef sd{s, akt, k7a};
        fx().section(sd);
        return s;
    }

    std::unique_ptr<TTessilImport> importieren(const QStringList &zeilen, bool aendern = true)
    {
        QFile f(dir.filePath(QStringLiteral("SchuelerLernabschnittsdaten.dat")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Lines are joined with CRLF and the last one has no line end, so the importer also has to
        // take a final line that stops at the end of the file.
        f.write((QStringList{QStringLiteral("Nachname|Vorname|Geburtsdatum|...")} + zeilen)
                    .join(QStringLiteral("\r\n"))
                    .toUtf8());
        // Closing flushes the buffered text to disk; the importer opens the file by its path and
        // would otherwise read an incomplete one.
        f.close();
        auto imp = std::make_unique<TTessilImport>(&conn(), isMariaDb() ? QStringLiteral("MYSQL")
                                                                        : QStringLiteral("SQLITE"));
        // The importer works relative to this term; it is the one the students' existing main
        // records belong to.
        imp->SJAbschnitt_ID = akt;
        imp->Schulform = QStringLiteral("GY");
        imp->SchuelerAendern = aendern;
        // Files are chosen by the caption of their kind, not by name. The caption must belong to
        // the file name written above.
        imp->DateiListe = {QStringLiteral("Schüler: Lernabschnittsdaten")};
        imp->Importieren(dir.path());
        return imp;
    }

    // A student's records as "term:WechselNr:VersetzungKrz" in term and number order.
    QStringList saetze(const QString &name)
    {
        // Number 0 sorts first within a term, so the main record stands before the change records,
        // although the importer takes it from the last line of a run.
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(
            QStringLiteral(
                "select J.Jahr, J.Abschnitt, A.WechselNr, A.VersetzungKrz from SchuelerLernabschnittsdaten A "
                "join Schuljahresabschnitte J on J.ID=A.Schuljahresabschnitts_ID where A.Schueler_ID=? "
                "order by J.Jahr, J.Abschnitt, A.WechselNr"),
            rs, {schueler.value(name)}));
        QStringList l;
        // The two texts go in with one arg() call, so a mark that itself contained a percent sign
        // and a digit would not be taken for a placeholder. A typical entry is "2023/2:0:V".
        for (const auto &r : rs.rows)
            l << QStringLiteral("%1/%2:%3:%4")
                     .arg(r.value(0).toInt())
                     .arg(r.value(1).toInt())
                     .arg(text(r.value(2)), text(r.value(3)));
        return l;
    }

    QTemporaryDir dir;
    // sja maps "year/section" to the term ID, jg the grade code such as "07" to the grade level
    // ID, and schueler the surname to the student ID.
    QMap<QString, int> sja, jg, schueler;
    int akt = 0, k7a = 0;
};

TEST_P(LernabschnittImportTest, RunsOfOneTermNumberTheirRecordsAndTheLastIsTheMainRecord)
{
    // Field 18 ends up in VersetzungKrz, the column saetze() prints, so each mark shows which line
    // a stored record came from.
    auto z = [](const QString &name, const QString &term, const QString &mark) {
        return zeile(name, term, {{18, mark}});
    };
    struct Fall
    {
        const char *name;
        QStringList zeilen;
        QStringList adam, berg;
    };
    // A run is a series of neighbouring lines of one student and term. In the first case a1 and a2
    // become changes 1 and 2, and a3, the last, becomes number 0. "Adam#7a" continues Adam's data,
    // as the suffix is not part of the name. In "interrupted", Berg's line splits Adam's two lines
    // into runs of one, so each is a main record and a2 overwrites a1 instead of numbering it.
    const QList<Fall> faelle = {
        {"1-2-main",
         {z("Adam", "2024/1", "a1"), z("Adam", "2024/1", "a2"), z("Adam", "2024/1", "a3")},
         {"2024/1:0:a3", "2024/1:1:a1", "2024/1:2:a2"},
         {"2024/1:0:<null>"}},
        {"A A B C C",
         {z("Adam", "2023/1", "a1"), z("Adam", "2023/1", "a2"), z("Adam", "2023/2", "b"),
          z("Adam#7a", "2024/1", "c1"), z("Adam", "2024/1", "c2")},
         {"2023/1:0:a2", "2023/1:1:a1", "2023/2:0:b", "2024/1:0:c2", "2024/1:1:c1"},
         {"2024/1:0:<null>"}},
        {"interrupted",
         {z("Adam", "2024/1", "a1"), z("Berg", "2024/1", "b"), z("Adam", "2024/1", "a2")},
         {"2024/1:0:a2"},
         {"2024/1:0:b"}},
        {"one line per term",
         {z("Adam", "2023/1", "x"), z("Adam", "2023/2", "y"), z("Adam", "2024/1", "z")},
         {"2023/1:0:x", "2023/2:0:y", "2024/1:0:z"},
         {"2024/1:0:<null>"}},
    };
    for (const Fall &f : faelle) {
        // Brings the database back to the state after SetUp(), with only the current main records,
        // so that no case sees records of the one before.
        ASSERT_TRUE(
            conn().execute(QStringLiteral("delete from SchuelerLernabschnittsdaten where WechselNr<>0 or "
                                          "Schuljahresabschnitts_ID<>?"),
                           {akt}));
        // The surviving main records would keep the last case's mark; clearing it makes "<null>"
        // prove that the import did not touch the student.
        ASSERT_TRUE(
            conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set VersetzungKrz=null")));
        const auto imp = importieren(f.zeilen);
        EXPECT_TRUE(imp->Meldungen().isEmpty())
            << f.name << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(saetze(QStringLiteral("Adam")), f.adam) << f.name;
        EXPECT_EQ(saetze(QStringLiteral("Berg")), f.berg) << f.name;
    }
}

// The first import covers columns, field counts and faulty values; the second runs over its result
// with changing switched off. The second part therefore depends on the records and focus left by
// the first.
TEST_P(LernabschnittImportTest, ColumnsCountsUnknownsAndTheChangeOption)
{
    // Some values are chosen to be refused or altered: "ja" is not "J" and reads as "-", "NIX" is
    // no teacher, "xx" is no date, and "ZA123456" comes back cut to "ZA123". The rest should
    // arrive as written.
    const QMap<int, QString> voll = {
        {6, "06"},          {7, "6a"},  {8, "***"},         {9, "G"},          {10, "Kl"},  {14, "J"},
        {15, "ja"},         {16, "N"},  {17, "NIX"},        {18, "V"},         {19, "4"},   {20, "Sport"},
        {21, "01.06.2023"}, {22, "xx"}, {23, "12"},         {24, "3"},         {25, "HSA"}, {26, "B"},
        {27, "ZA123456"},   {28, "20"}, {29, "01.02.2023"}, {30, "31.07.2023"}};
    // The lines name the branch "***", so it has to exist for this school form before the import.
    fx().branch(QStringLiteral("***"), QStringLiteral("GY"));
    auto imp = importieren({zeile("Adam", "2023/2", voll), zeile("Berg", "2023/2", voll, 24),
                            zeile("Berg", "2022/1"), zeile("Zorn", "2023/1"), zeile("Zorn", "2023/2"),
                            zeile("Adam", "2023/1", {}, 25)});
    EXPECT_EQ(
        imp->Meldungen(),
        (QStringList{
            QStringLiteral(
                "Lernabschnittsdaten (für Adam, Kim): Die Lehrkraft \"NIX\" in Zeile 2 wurde in der "
                "Datenbank nicht gefunden"),
            QStringLiteral("Falsches Zeugnisdatum (xx) in Zeile 2"),
            QStringLiteral(
                "Lernabschnittsdaten (für Berg, Kim): Die Lehrkraft \"NIX\" in Zeile 3 wurde in der "
                "Datenbank nicht gefunden"),
            QStringLiteral("Falsches Zeugnisdatum (xx) in Zeile 3"),
            QStringLiteral("Lernabschnittsdaten (für Berg, Kim): Falsches Jahr/Abschnitt in Zeile 4"),
            QStringLiteral("Lernabschnittsdaten (für Zorn, Kim): Zeile 5, Schüler/-in wurde nicht gefunden"),
            QStringLiteral("Lernabschnittsdaten : Falsche Anzahl von Trennzeichen (25) in Zeile 7"),
        }))
        << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
    // date() cuts a date column to its day, so both databases give the same text. ZeugnisDatum is
    // read plainly because it is expected to be NULL after the refused "xx".
    const QString spalten = QStringLiteral(
        "select A.WechselNr, A.Hochrechnung, A.Jahrgang_ID, A.ASDJahrgang, K.Klasse, A.ASDSchulgliederung, "
        "A.OrgFormKrz, A.Klassenart, A.Schwerbehinderung, A.SemesterWertung, A.Wiederholung, "
        "A.VersetzungKrz, "
        "A.AbschlussArt, P.Bezeichnung, date(A.Konferenzdatum), A.ZeugnisDatum, A.SumFehlStd, A.SumFehlStdU, "
        "A.Abschluss, A.Abschluss_B, A.Zeugnisart, A.FehlstundenGrenzwert, date(A.DatumVon), "
        "date(A.DatumBis) from "
        "SchuelerLernabschnittsdaten A left join Klassen K on K.ID=A.Klassen_ID left join K_Schwerpunkt P on "
        "P.ID=A.Schwerpunkt_ID where A.Schueler_ID=? and A.Schuljahresabschnitts_ID=?");
    // Returns an empty string unless there is exactly one record in 2023/2, so a missing or
    // doubled record fails the comparison as well.
    auto werte = [&](const QString &name) {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(spalten, rs, {schueler.value(name), sja.value("2023/2")}));
        QStringList l;
        if (rs.rows.size() == 1)
            for (const QVariant &v : rs.rows.first())
                l << text(v);
        return l.join(QLatin1Char('|'));
    };
    // The columns filled from fields 6 to 24, preceded by the 0 for the main record and the 0 for
    // Hochrechnung. Both students share them because their lines agree up to field 24.
    const QString gemeinsam =
        QStringLiteral("0|0|%1|06|6a|***|G|Kl|+|-|-|V|4|Sport|2023-06-01|<null>|12|3").arg(jg.value("06"));
    EXPECT_EQ(werte(QStringLiteral("Adam")),
              gemeinsam + QStringLiteral("|HSA|B|ZA123|20|2023-02-01|2023-07-31"));
    // 24 fields: nothing from field 25 on.
    EXPECT_EQ(werte(QStringLiteral("Berg")),
              gemeinsam + QStringLiteral("|<null>|<null>|<null>|<null>|<null>|<null>"));
    // The import created this entry itself, as SetUp() had emptied the catalogue.
    const int sport =
        conn().scalar(QStringLiteral("select ID from K_Schwerpunkt where Bezeichnung='Sport'")).toInt();
    EXPECT_GT(sport, 0);
    // Two lines name "Sport" but only one entry may appear: the second line has to find what the
    // first one added.
    EXPECT_EQ(fx().count(QStringLiteral("select count(*) from K_Schwerpunkt")), 1);
    // The focus is stored at the student too, not just in the term record, hence two students
    // here.
    EXPECT_EQ(fx().count(QStringLiteral("select count(*) from Schueler where Schwerpunkt_ID=?"), {sport}), 2);

    // Without changing: the existing record stays, a new one is written, the focus still follows.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Schwerpunkt_ID=null")));
    // The marks tell the two outcomes apart: 2023/2 exists with "V" and must not turn into "W",
    // while 2023/1 is still free, because its earlier line was refused for its field count, and
    // takes "N".
    imp = importieren(
        {zeile("Adam", "2023/2", {{18, "W"}, {20, "Kunst"}}), zeile("Adam", "2023/1", {{18, "N"}})}, false);
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(saetze(QStringLiteral("Adam")), (QStringList{"2023/1:0:N", "2023/2:0:V", "2024/1:0:<null>"}));
    // "Kunst" comes from the line whose term record was left alone, so the student's focus is set
    // independently of that record. The following line has an empty field 20 and does not clear
    // it.
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("select P.Bezeichnung from Schueler S join K_Schwerpunkt P on "
                                         "P.ID=S.Schwerpunkt_ID where S.ID=?"),
                          {schueler.value("Adam")})
                  .toString(),
              QStringLiteral("Kunst"));
}

TEST_P(LernabschnittImportTest, TheExportersFileBringsBackChangeAndMainRecords)
{
    // Adam changed class within 2023/2: a change record and the main record; Berg one record per term.
    const int k6a = conn().scalar(QStringLiteral("select ID from Klassen where Klasse='6a'")).toInt();
    // Writes a record straight into the database, past the importer. Class 0 stands for no class;
    // the grade is 06 throughout.
    auto satz = [&](const char *name, const char *term, int wechsel, const char *mark, int klasse) {
        termfix::Builder::SectionDef sd{schueler.value(QString::fromLatin1(name)),
                                        sja.value(QString::fromLatin1(term)), klasse, jg.value("06"),
                                        QString::fromLatin1(mark)};
        sd.wechselNr = wechsel;
        sd.asdJahrgang = QStringLiteral("06");
        return fx().section(sd);
    };
    satz("Adam", "2023/2", 0, "V", k6a);
    satz("Adam", "2023/2", 1, "W", 0);
    satz("Adam", "2023/1", 0, "A", 0);
    satz("Berg", "2023/2", 0, "B", k6a);
    // The expected state is read from the database before the export, so the test compares a round
    // trip and not a list typed by hand.
    const QStringList adam = saetze(QStringLiteral("Adam")), berg = saetze(QStringLiteral("Berg"));
    TTessilExport ex(&conn());
    ex.Datenarten = {ieSchuelerLernabschnittsdaten};
    // Selects by the status neuerSchueler() sets, so both students are exported, in name order.
    ex.SQLAbfrage = {
        QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St order by Schueler.Name"),
        {{"St", 2}}};
    ex.SchuelerAbfrage = ex.SQLAbfrage;
    // The range runs from the earliest to the current term and so takes in all three, including
    // the current main records that stay in the database.
    ex.AbschnittIDvon = sja.value("2023/1");
    ex.AbschnittIDbis = akt;
    ex.Schulform = QStringLiteral("GY");
    // Puts the class behind the surname, as in "Adam#7a"; the importer must strip it to find the
    // student.
    ex.KlasseZunamenHinzu = true;
    ASSERT_TRUE(ex.DatenExportieren(dir.path())) << ex.Fehler().toStdString();
    // The students stay with the current main record; every other record goes.
    ASSERT_TRUE(conn().execute(
        QStringLiteral(
            "delete from SchuelerLernabschnittsdaten where WechselNr<>0 or Schuljahresabschnitts_ID<>?"),
        {akt}));
    // The first run inserts the deleted records, the second meets them already there. Both must
    // end in the same state, without doubled or renumbered records.
    for (int lauf = 1; lauf <= 2; ++lauf) {
        TTessilImport imp(&conn(), isMariaDb() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
        imp.SJAbschnitt_ID = akt;
        imp.DateiListe = {QStringLiteral("Schüler: Lernabschnittsdaten")};
        imp.Importieren(dir.path());
        EXPECT_TRUE(imp.Meldungen().isEmpty()) << imp.Meldungen().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(saetze(QStringLiteral("Adam")), adam) << lauf;
        EXPECT_EQ(saetze(QStringLiteral("Berg")), berg) << lauf;
        // The main record keeps its class; the change record had none.
        EXPECT_EQ(fx().count(QStringLiteral(
                                 "select count(*) from SchuelerLernabschnittsdaten where Klassen_ID=? and "
                                 "WechselNr=0"),
                             {k6a}),
                  2);
    }
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, LernabschnittImportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// The demo Gymnasium's and Berufskolleg's term records of every term, written by the exporter (with
// the class suffix) into a school that kept only the students' current main records: every record
// comes back equal, also in the columns the files carry through catalogues (grade level, class,
// branch, focus). The Berufskolleg also on MariaDB.
class LernabschnittDemo : public testing::TestWithParam<std::tuple<ovrak::demo::SchoolForm, bool>>
{
protected:
    // Held by the fixture and not by the test body, so that the schema outlives the body's
    // connection to it.
    std::unique_ptr<test::MariaDbTestSchema> maria;
};

// Takes a snapshot with stand(), exports, deletes what the file should bring back, imports and
// compares a second snapshot. The IDs of students, classes and grade levels are part of the
// snapshot, so equal texts mean the same rows were referenced again.
TEST_P(LernabschnittDemo, EveryRecordOfEveryTermComesBack)
{
    // Declared before the connection, so it is destroyed after it: the SQLite file lies in this
    // directory and must not be removed while still open. The exported file goes here as well.
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    db::Connection c;
    ovrak::DemoOptions o;
    o.students = 40;
    o.schoolForm = std::get<0>(GetParam());
    o.schoolYear = 2024;
    o.section = 1;
    QString fehler;
    const bool mariaDb = std::get<1>(GetParam());
    if (mariaDb) {
        maria = std::make_unique<test::MariaDbTestSchema>();
        if (!maria->available())
            GTEST_SKIP() << "no MariaDB test server";
        ASSERT_TRUE(maria->createSchool(c)) << maria->error().toStdString();
    } else {
        ASSERT_TRUE(test::createSqliteSchool(c, d.filePath(QStringLiteral("s.sqlite")), &fehler))
            << fehler.toStdString();
    }
    ASSERT_TRUE(::test::writeDemoSchool(c, o, ::test::demoAccounts(), &fehler)) << fehler.toStdString();
    const QString form = c.scalar(QStringLiteral("select SchulformKrz from EigeneSchule")).toString();
    const int akt = c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    // One text per record of the students with status 2. The query has no order, so the list is
    // sorted as text to make two snapshots comparable. Column positions matter: the code below
    // replaces number 16, counted from 0, which is Schwerpunkt_ID.
    auto stand = [&] {
        db::ResultSet rs;
        EXPECT_TRUE(c.select(
            QStringLiteral(
                "select S.ID, A.Schuljahresabschnitts_ID, A.WechselNr, A.Jahrgang_ID, A.ASDJahrgang, "
                "A.Klassen_ID, A.ASDSchulgliederung, A.OrgFormKrz, A.Klassenart, A.Fachklasse_ID, "
                "A.Foerderschwerpunkt_ID, A.Schwerbehinderung, A.SemesterWertung, A.Wiederholung, "
                "A.VersetzungKrz, A.AbschlussArt, A.Schwerpunkt_ID, date(A.Konferenzdatum), "
                "date(A.ZeugnisDatum), A.SumFehlStd, A.SumFehlStdU, A.Abschluss, A.Abschluss_B, "
                "A.Zeugnisart, A.FehlstundenGrenzwert, date(A.DatumVon), date(A.DatumBis) from "
                "SchuelerLernabschnittsdaten A join Schueler S on S.ID=A.Schueler_ID where S.Status=2"),
            rs))
            << c.lastErrorText().toStdString();
        QStringList l;
        for (const auto &r : rs.rows) {
            QStringList w;
            for (const QVariant &v : r)
                w << text(v);
            l << w.join(QLatin1Char('|'));
        }
        l.sort();
        return l;
    };
    TTessilExport ex(&c);
    ex.Datenarten = {ieSchuelerLernabschnittsdaten};
    ex.SQLAbfrage = {
        QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St order by Schueler.Name"),
        {{"St", 2}}};
    ex.SchuelerAbfrage = ex.SQLAbfrage;
    // The query returns all terms in time order and scalar() takes a single value, the earliest
    // term, as the lower bound.
    ex.AbschnittIDvon =
        c.scalar(QStringLiteral("select ID from Schuljahresabschnitte order by Jahr, Abschnitt")).toInt();
    ex.AbschnittIDbis = akt;
    ex.Schulform = form;
    ex.KlasseZunamenHinzu = true;
    ASSERT_TRUE(ex.DatenExportieren(d.path())) << ex.Fehler().toStdString();
    QStringList vorher = stand();
    // Only the focus of the schools whose file carries it.
    if (form != u"BK")
        for (QString &z : vorher) {
            // Student, term and change number stand at the front of each text, so replacing
            // position 16 does not upset the sorted order as long as those three differ between
            // records.
            QStringList w = z.split(QLatin1Char('|'));
            w[16] = QStringLiteral("<null>");
            z = w.join(QLatin1Char('|'));
        }
    const int alle = int(vorher.size());
    // Guards against an empty proof: without records outside the current term, the deletion below
    // would remove little and the comparison would say nothing about earlier terms.
    ASSERT_GT(
        c.scalar(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten A join Schueler S on "
                                "S.ID=A.Schueler_ID where S.Status=2 and A.Schuljahresabschnitts_ID<>?"),
                 {akt})
            .toInt(),
        0);
    ASSERT_TRUE(c.execute(
        QStringLiteral("delete from SchuelerLernabschnittsdaten where Schuljahresabschnitts_ID<>? or "
                       "WechselNr<>0"),
        {akt}));
    // The current main records are not deleted, so these columns are emptied in them. They can
    // only match the snapshot again if the import updates existing records too.
    ASSERT_TRUE(c.execute(QStringLiteral("update SchuelerLernabschnittsdaten set Schwerpunkt_ID=null, "
                                         "VersetzungKrz=null, SumFehlStd=null, Fachklasse_ID=null")));
    TTessilImport imp(&c, mariaDb ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
    imp.SJAbschnitt_ID = akt;
    imp.Schulform = form;
    imp.DateiListe = {QStringLiteral("Schüler: Lernabschnittsdaten")};
    imp.Importieren(d.path());
    // The vocational classes are found again by "index-key-subdivision" within the line's branch.
    EXPECT_EQ(imp.Meldungen().join(QLatin1Char('\n')).toStdString(), "");
    const QStringList nachher = stand();
    // Compared before the texts, so a lost or surplus record shows up as a plain number.
    EXPECT_EQ(nachher.size(), alle);
    EXPECT_EQ(nachher.join(QLatin1Char('\n')).toStdString(), vorher.join(QLatin1Char('\n')).toStdString());
}

// The flag in the tuple picks the database, true meaning MariaDB. The Berufskolleg occurs twice,
// so the name needs the database suffix to stay unique.
INSTANTIATE_TEST_SUITE_P(Schulformen, LernabschnittDemo,
                         testing::Values(std::make_tuple(ovrak::demo::SchoolForm::GY, false),
                                         std::make_tuple(ovrak::demo::SchoolForm::BK, false),
                                         std::make_tuple(ovrak::demo::SchoolForm::BK, true)),
                         [](const testing::TestParamInfo<std::tuple<ovrak::demo::SchoolForm, bool>> &i) {
                             return ovrak::demo::schoolFormName(std::get<0>(i.param)).toStdString() +
                                    (std::get<1>(i.param) ? "_MariaDB" : "_SQLite");
                         });

} // namespace tessilimport_lernabschnitte_test
