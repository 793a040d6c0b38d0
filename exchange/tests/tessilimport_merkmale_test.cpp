// School and student features, consents, previous schools and absences read from exchange files
// into a real school database (SQLite file and the MariaDB test server).

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "exchange/tests/schuelerdetails_fixture.h"

namespace merkmal_import_test {

using detailfix::DetailImportTest;

// Pads with empty fields or cuts off, so the line has exactly anzahl fields. Five values with
// anzahl 13 give 12 separators, which serves to build a line that is one field short of the 14
// expected for previous schools.
QString felder(const QStringList &f, int anzahl)
{
    QStringList l = f;
    while (l.size() < anzahl)
        l << QString();
    return l.mid(0, anzahl).join(QLatin1Char('|'));
}

// Adds two students in class 5a and a server catalogue with the features GT and SP. The school's
// own feature table is not filled, so what the tests find there was put in by the import.
class MerkmalImportTest : public DetailImportTest
{
protected:
    void SetUp() override
    {
        DetailImportTest::SetUp();
        // A skip in the base SetUp() does not end this function, so it is checked before students
        // are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Name, first name and birth date identify the students in the files; the files write the
        // date as 05.03.2012.
        anna = schueler(QStringLiteral("Muster"), QStringLiteral("Anna"), QStringLiteral("2012-03-05"), k5a);
        ben = schueler(QStringLiteral("Beispiel"), QStringLiteral("Ben"), QStringLiteral("2012-04-01"), k5a);
        // The server's feature catalogue.
        ASSERT_TRUE(katalog.mtblAllgMerkmale->loadRows(
            {{"GT", "Ganztag", "true", "true", "", 0, ""}, {"SP", "Sportklasse", "true", "false", "", 0, ""}}));
        // Set only after the rows are loaded. The pointer refers to a member of this fixture,
        // which keeps owning the catalogue.
        rest = &katalog;
    }
    rest::TDM_REST katalog;
    int anna = 0, ben = 0;
};

TEST_P(MerkmalImportTest, SchoolAndStudentFeaturesFromTheSchoolOrTheServerCatalogue)
{
    EXPECT_EQ(importieren(QStringLiteral("SchuleMerkmale.dat"), QStringLiteral("Schule: Besondere Merkmale"),
                          {"GT", "  ", "XX", "GT|2", "GT"})
                  .join(u'\n')
                  .toStdString(),
              "Besondere Merkmale der Schule : Zeile 3, fehlendes Merkmal\n"
              "Besondere Merkmale der Schule : Falsches Merkmal (XX) in Zeile 4\n"
              "Besondere Merkmale der Schule : Falsche Anzahl von Trennzeichen (2) in Zeile 5");
    // GT was named twice and stands there once, with text and flags taken over from the server's
    // catalogue.
    EXPECT_EQ(zeilen(QStringLiteral("select Kurztext, Langtext, Schule, Schueler from EigeneSchule_Merkmale")),
              QStringList{"GT|Ganztag|+|+"});

    const QStringList datei = {"Muster#5a|Anna|05.03.2012|GT", "Muster|Anna|05.03.2012|ZZ",
                               "Muster|Anna|05.03.2012|", "Beispiel|Ben|01.04.2012|SP",
                               "Muster|Anna|31.02.2012|GT"};
    const QString p = QStringLiteral("Schüler-Merkmale (für %1): ");
    const QStringList meldungen = {p.arg("Muster, Anna") + QStringLiteral("Falsches Merkmal (ZZ) in Zeile 3"),
                                   p.arg("Muster, Anna") + QStringLiteral("Zeile 4, fehlendes Merkmal"),
                                   p.arg("Muster, Anna") + QStringLiteral("Falsches Geburtsdatum (31.02.2012) in Zeile 6")};
    // Anna was inserted before Ben, so ordering by student ID puts her row first.
    const QString abfrage = QStringLiteral("select Schueler_ID, Kurztext from SchuelerMerkmale order by Schueler_ID, ID");
    EXPECT_EQ(importieren(QStringLiteral("SchuelerMerkmale.dat"), QStringLiteral("Schüler: Besondere Merkmale"), datei),
              meldungen);
    // The rejected feature writes no row; the one of the server's catalogue joins the school's.
    EXPECT_EQ(zeilen(abfrage), (QStringList{QStringLiteral("%1|GT").arg(anna), QStringLiteral("%1|SP").arg(ben)}));
    // GT came from the school file before, and SP was added by Ben's line: two entries, and none
    // for the rejected ZZ.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from EigeneSchule_Merkmale")), 2);
    // Kept as the files always did: a second import adds the student features again.
    EXPECT_EQ(importieren(QStringLiteral("SchuelerMerkmale.dat"), QStringLiteral("Schüler: Besondere Merkmale"), datei),
              meldungen);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerMerkmale")), 4);
}

TEST_P(MerkmalImportTest, ConsentsOnlyOnExistingRows)
{
    // Only Anna gets a row for "Foto". The import changes existing consent rows and creates none,
    // so Ben's line for the same consent has to fail.
    const int foto = fx().insert(QStringLiteral("K_Datenschutz"), {"Bezeichnung"}, {"Foto"});
    // Starts with status "-" and Abgefragt 1, the opposite of what the file brings, so both
    // columns must change for the test to pass.
    fx().insert(QStringLiteral("SchuelerDatenschutz"), {"Schueler_ID", "Datenschutz_ID", "Status", "Abgefragt"},
                {anna, foto, "-", 1});
    const QString p = QStringLiteral("DSGVO-Einwilligungen (für %1): ");
    EXPECT_EQ(importieren(QStringLiteral("SchuelerDatenschutz.dat"), QStringLiteral("Schüler: DSGVO-Einwilligungen"),
                          {"Muster|Anna|05.03.2012|Foto|j|x", "Beispiel|Ben|01.04.2012|Foto|J|J",
                           "Muster|Anna|05.03.2012|Web|J|J", "Muster|Anna|05.03.2012||J|J",
                           "Muster|Anna|05.03.2012|Foto|J"}),
              (QStringList{p.arg("Beispiel, Ben") + QStringLiteral("Zeile 3, Einwilligung \"Foto\" nicht bei \"Beispiel, "
                                                                   "Ben\" gefunden"),
                           p.arg("Muster, Anna") + QStringLiteral("Zeile 4, Einwilligung \"Web\" nicht bei \"Muster, "
                                                                  "Anna\" gefunden"),
                           p.arg("Muster, Anna") + QStringLiteral("Zeile 5, fehlende Einwilligung"),
                           QStringLiteral("DSGVO-Einwilligungen : Falsche Anzahl von Trennzeichen (5) in Zeile 6")}));
    // The row count is checked along with the values: still one row, so neither Ben nor "Web" was
    // given one.
    EXPECT_EQ(zeilen(QStringLiteral("select Schueler_ID, Datenschutz_ID, Status, Abgefragt from SchuelerDatenschutz")),
              QStringList{QStringLiteral("%1|%2|+|0").arg(anna).arg(foto)});
    // The unknown consent joined the catalogue although no student row took it.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from K_Datenschutz where Bezeichnung=?"), {"Web"}), 1);
}

TEST_P(MerkmalImportTest, PreviousSchoolsReplacedBySchoolName)
{
    // The first two lines share the school name and differ in dates, grades, remark and school
    // number. The third names another school but is a field short, so it must leave no row.
    const QStringList datei = {
        felder({"Muster", "Anna", "05.03.2012", "GS", "Grundschule Nord", "Weg 1", "", "Grundschule", "Bem", "",
                "01.08.2016", "31.07.2018", "01", "02"},
               14),
        felder({"Muster", "Anna", "05.03.2012", "GS", "Grundschule Nord", "Weg 1", "98123", "Grundschule", "", "",
                "01.08.2018", "31.07.2020", "03", "04"},
               14),
        felder({"Muster", "Anna", "05.03.2012", "GS", "Grundschule Süd"}, 13),
    };
    const QString p = QStringLiteral("Bisher besuchte Schulen (für Muster, Anna): ");
    // The second run meets the row of the first and must replace it, not add another; messages and
    // content are the same both times.
    for (int lauf = 1; lauf <= 2; ++lauf) {
        EXPECT_EQ(importieren(QStringLiteral("SchuelerBisherigeSchulen.dat"), QStringLiteral("Schüler: Bisherige Schulen"),
                              datei),
                  (QStringList{p + QStringLiteral("Falsche Schulnummer (98123) in Zeile 3"),
                               QStringLiteral("Bisher besuchte Schulen : Falsche Anzahl von Trennzeichen (13) in Zeile 4")}));
        // Only the second line's values remain. Its number 98123 is refused and stored as nothing,
        // yet the row is written; the remark "Bem" of the first line is gone, because the whole
        // entry was replaced and not merged.
        EXPECT_EQ(zeilen(QStringLiteral("select AbgangsSchulform, AbgangsSchule, AbgangsSchulNr, AbgangsBeschreibung, "
                                        "BemerkungIntern, date(LSBeginnDatum), date(LSSchulEntlassDatum), "
                                        "LSBeginnJahrgang, LSJahrgang from SchuelerAbgaenge where Schueler_ID=? order "
                                        "by ID"),
                         {anna}),
                  QStringList{"GS|Grundschule Nord|-|Grundschule|-|2018-08-01|2020-07-31|03|04"})
            << lauf;
    }
}

// Adds a subject, a teacher and the ID of Anna's term record, to which the absences are attached.
// Only the tests written for this class run with it; those of the base class are not repeated.
class FehlzeitenImportTest : public MerkmalImportTest
{
protected:
    void SetUp() override
    {
        MerkmalImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mathe = fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz", "Bezeichnung", "Sichtbar", "AufZeugnis"},
                            {"M", "Mathematik", "+", "+"});
        lehrer = fx().insert(QStringLiteral("K_Lehrer"), {"Kuerzel", "Nachname"}, {"MUE", "Müller"});
        // anzahl() serves here to read a single number, the ID. That works because Anna has just
        // one term record at this point.
        abschnitt = anzahl(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {anna});
    }
    // A line of 13 fields: student (3), class, year, section, date, subject, from, to, count,
    // excused, teacher.
    static QString z(const QString &person, const QString &rest) { return person + QLatin1Char('|') + rest; }
    // The first four fields of a line. The rest passed to z() supplies the other nine, so
    // "2024|1|07.09.2024||||1|J" makes a line of 12.
    const QString A = QStringLiteral("Muster|Anna|05.03.2012|5a");
    // zeilen() prints NULL as "-", which is also the stored value for an unexcused absence. The
    // coalesce keeps the two apart in that column.
    const QString abfrage = QStringLiteral(
        "select date(Datum), Fach_ID, VonStd, BisStd, FehlStd, coalesce(Entschuldigt, 'NULL'), Lehrer_ID from SchuelerFehlstunden where "
        "Abschnitt_ID=? order by Datum, ID");
    int mathe = 0, lehrer = 0, abschnitt = 0;
};

TEST_P(FehlzeitenImportTest, IdentificationPlausibilityAndReimport)
{
    // Worked out from today's date, because the importer refuses absences that lie in the future
    // and a fixed date would stop being one.
    const QString morgen = QDate::currentDate().addDays(1).toString(QStringLiteral("dd.MM.yyyy"));
    const QStringList datei = {
        z(A, "2024|1|02.09.2024|M|3|5|9|J|MUE"),
        z(A, "2024|1|02.09.2024|M|5|3||J|"),
        z("Muster|Anna||5a", "2024|1|03.09.2024||||2||"),
        z("Muster|Anna||", "2024|1|03.09.2024||||2||"),
        z(A, "2024|1|" + morgen + "||||1|J|"),
        // The exporter's class suffix names the class when field 4 is empty.
        z("Muster#5a|Anna|05.03.2012|", "2024|1|04.09.2024||||1|N|"),
        z(A, "2024|1|05.09.2024||0|0|0|J|"),
        z(A, "2024|1|05.09.2024|XY|||1|J|"),
        z(A, "2023|1|05.09.2024||||1|J|"),
        z(A, "2024|1|05.09.2024||||1|J|ZZZ"),
        z(A, "2024|1|06.09.2024||2||1|x|"),
        z(A, "2024|1|07.09.2024||||1|J"),
        z(A, "2024|x|07.09.2024||||1|J|"),
        z(A, "2024|1|08.09.2024||a||1|J|"),
        z(A, "2024|1|08.09.2024||||1"),
    };
    const QString p = QStringLiteral("Fehlzeiten (für Muster, Anna): ");
    const QStringList erwartet = {
        p + "Zeile 3, falsche Angaben",
        p + "Zeile 5, ungenügende Angaben zur Identifikation des Schülers",
        p + QStringLiteral("Falsches Datum (%1) in Zeile 6").arg(morgen),
        p + "Zeile 8, unzureichende Angaben",
        p + "Zeile 9, falsches Fach (XY)",
        p + "Zeile 10, fehlender Lernabschnitt",
        p + "Zeile 11, falsche Lehrkraft (ZZZ)",
        p + "Zeile 14, falsches Jahr (2024) oder Abschnitt (x)",
        p + "Falscher Wert \"Von-Std.\" (a) in Zeile 15",
        QStringLiteral("Fehlzeiten : Falsche Anzahl von Trennzeichen (11) in Zeile 16"),
    };
    // In the first row the file said 9 lessons, but from 3 to 5 makes 5 - 3 + 1 = 3, and that is
    // stored. An empty excuse field counts as excused (03.09.), N as not excused (04.09.), and the
    // unknown "x" leaves the column NULL (06.09.).
    const QStringList zeilenErwartet = {
        QStringLiteral("2024-09-02|%1|3|5|3|+|%2").arg(mathe).arg(lehrer),
        "2024-09-03|-|-|-|2|+|-",
        "2024-09-04|-|-|-|1|-|-",
        "2024-09-06|-|2|-|1|NULL|-",
        "2024-09-07|-|-|-|1|+|-",
    };
    // The second run must recognise the five stored absences, so the rows stay the same and do not
    // double.
    for (int lauf = 1; lauf <= 2; ++lauf) {
        const QStringList m =
            importieren(QStringLiteral("SchuelerFehlstunden.dat"), QStringLiteral("Schüler: Fehlzeiten"), datei);
        // Each message is searched for singly, since the list also holds two notes whose wording
        // is not fixed here; the size check below still catches surplus ones.
        for (const QString &e : erwartet)
            EXPECT_TRUE(m.contains(e)) << lauf << " " << e.toStdString() << "\n" << m.join(u'\n').toStdString();
        // and the two notes of the subject and teacher look-ups
        EXPECT_EQ(m.size(), erwartet.size() + 2) << m.join(u'\n').toStdString();
        EXPECT_EQ(zeilen(abfrage, {abschnitt}), zeilenErwartet) << lauf;
    }

    // Re-imported with a change: the stored absence of the same lessons is updated, without
    // SchuelerAendern it is left alone.
    importieren(QStringLiteral("SchuelerFehlstunden.dat"), QStringLiteral("Schüler: Fehlzeiten"),
                {z(A, "2024|1|02.09.2024|M|4|5||N|")}, false);
    // Lessons 4 to 5 overlap the stored 3 to 5 of the same subject and day, so this is the same
    // absence, and with changing off it keeps its old values.
    EXPECT_EQ(zeilen(abfrage, {abschnitt}).first(), QStringLiteral("2024-09-02|%1|3|5|3|+|%2").arg(mathe).arg(lehrer));
    importieren(QStringLiteral("SchuelerFehlstunden.dat"), QStringLiteral("Schüler: Fehlzeiten"),
                {z(A, "2024|1|02.09.2024|M|4|5||N|")});
    // Now the range is 4 to 5, the count becomes 2 and the excuse is withdrawn. The line names no
    // teacher, and the stored one stays.
    EXPECT_EQ(zeilen(abfrage, {abschnitt}).first(), QStringLiteral("2024-09-02|%1|4|5|2|-|%2").arg(mathe).arg(lehrer));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerFehlstunden")), 5);
}

// In a run with the base data the class must be the current one for every other kind; the class
// of an absence line is that of the absence's term.
TEST_P(FehlzeitenImportTest, TheClassOfAnEarlierTermFindsTheStudentInARunWithBaseData)
{
    // Anna gets a second record, in 6b, and the later term becomes her current one. Class 5a is
    // then only the class of an earlier term.
    termfix::Builder::SectionDef zweiter{anna, sja2};
    zweiter.klassenId = k6b;
    const int abschnitt2 = fx().section(zweiter);
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Schuljahresabschnitts_ID=? where ID=?"), {sja2, anna}));
    // Written by hand because this run needs two kinds in DateiListe, while importieren() takes a
    // single caption.
    QFile f(dir.filePath(QStringLiteral("SchuelerFehlstunden.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Kopf\r\n"
            "Muster|Anna|05.03.2012|5a|2024|1|02.09.2024||1|2||J|\r\n"
            "Muster|Anna|05.03.2012|6b|2024|2|03.02.2025||1|2||J|\r\n"
            "Muster|Anna|05.03.2012|7c|2024|1|04.09.2024||1|2||J|\r\n"
            "Muster|Anna||5a|2024|1|05.09.2024||1|2||J|\r\n");
    f.close();
    imp = neuerImport();
    // Listing the base data switches the run to the stricter class check, though the test writes
    // no file of that kind itself.
    imp->DateiListe = {QStringLiteral("Schüler: Basisdaten"), QStringLiteral("Schüler: Fehlzeiten")};
    imp->Importieren(dir.path());
    EXPECT_EQ(imp->Meldungen().join(u'\n').toStdString(),
              "Fehlzeiten (für Muster, Anna): Zeile 4, Schüler/-in wurde nicht gefunden");
    EXPECT_EQ(zeilen(QStringLiteral("select Abschnitt_ID, date(Datum) from SchuelerFehlstunden order by Datum")),
              (QStringList{QStringLiteral("%1|2024-09-02").arg(abschnitt), QStringLiteral("%1|2024-09-05").arg(abschnitt),
                           QStringLiteral("%1|2025-02-03").arg(abschnitt2)}));
}

// Calls the search directly with three absences stored on one day: one with lessons, one with only
// a subject and one with only a count.
TEST_P(FehlzeitenImportTest, SearchForAStoredAbsence)
{
    const auto d = QDate(2024, 9, 2);
    const int mitStunden = fx().insert(QStringLiteral("SchuelerFehlstunden"),
                                       {"Abschnitt_ID", "Datum", "VonStd", "BisStd", "FehlStd"}, {abschnitt, d, 3, 5, 3});
    const int mitFach = fx().insert(QStringLiteral("SchuelerFehlstunden"), {"Abschnitt_ID", "Datum", "Fach_ID", "FehlStd"},
                                    {abschnitt, d, mathe, 2});
    const int ohneFach =
        fx().insert(QStringLiteral("SchuelerFehlstunden"), {"Abschnitt_ID", "Datum", "FehlStd"}, {abschnitt, d, 1});
    struct Fall
    {
        int fach, von, anzahl, bis;
        QDate datum;
        int ergebnis;
    };
    // The order is subject, from, count, to, with 0 for not given. With lessons, an overlap with 3
    // to 5 decides: 1 to 3 touches lesson 3 and is found although the count differs, 6 to 6 is
    // not. Without lessons, the count must be equal and the subject must agree: two lessons
    // without a subject do not match the Mathematik absence of two.
    const QList<Fall> faelle = {
        {0, 4, 3, 6, d, mitStunden},  {0, 1, 2, 3, d, mitStunden},  {0, 6, 1, 6, d, -1},
        {0, 4, 1, 4, d, mitStunden}, // inside the stored lessons
        {mathe, 0, 2, 0, d, mitFach}, {mathe, 0, 3, 0, d, -1},      {0, 0, 1, 0, d, ohneFach},
        {0, 0, 2, 0, d, -1},          {0, 4, 1, 4, d.addDays(1), -1}, {mathe, 0, 2, 0, d.addDays(1), -1},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(imp->FehlstundeSuchen(abschnitt, f.fach, f.von, f.anzahl, f.bis, f.datum), f.ergebnis)
            << f.fach << " " << f.von << "-" << f.bis << " " << f.anzahl;
    // An unreadable date finds nothing.
    EXPECT_EQ(imp->FehlstundeSuchen(abschnitt, 0, 0, 1, 0, QDate()), -1);
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << imp->Meldungen().join(u'\n').toStdString();
}

// Runs one good line through each of the five files and checks that every column the importer
// reports as written is known to the schema description.
TEST_P(MerkmalImportTest, ColumnsWrittenAreColumnsOfTheSchema)
{
    // The consent row, subject and teacher must exist beforehand, or the lines would be refused
    // and their columns would not be written.
    const int ds = fx().insert(QStringLiteral("K_Datenschutz"), {"Bezeichnung"}, {"Foto"});
    fx().insert(QStringLiteral("SchuelerDatenschutz"), {"Schueler_ID", "Datenschutz_ID", "Status"}, {anna, ds, "-"});
    fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz", "Sichtbar", "AufZeugnis"}, {"M", "+", "+"});
    fx().insert(QStringLiteral("K_Lehrer"), {"Kuerzel", "Nachname"}, {"MUE", "Müller"});
    const QString a = QStringLiteral("Muster|Anna|05.03.2012|");
    // Nearly all fields are filled so that as many columns as possible are written. The school
    // number stays empty in the previous schools, and the lesson count in the absences.
    const QList<std::pair<QString, QString>> dateien = {
        {"SchuleMerkmale.dat", "GT"},
        {"SchuelerMerkmale.dat", a + "SP"},
        {"SchuelerDatenschutz.dat", a + "Foto|J|J"},
        {"SchuelerBisherigeSchulen.dat", a + "GS|Schule|Weg 1||Abschluss|Bem|V|01.08.2016|31.07.2020|01|04"},
        {"SchuelerFehlstunden.dat", a + "5a|2024|1|02.09.2024|M|3|5||J|MUE"},
    };
    QStringList geschrieben;
    for (const auto &[datei, z] : dateien) {
        QString platz;
        // Looks up the caption under which the importer handles the file, so the two cannot drift
        // apart in this test.
        for (const auto &p : TTessilImport::Reihenfolge())
            if (p.dateien.contains(datei))
                platz = p.caption;
        EXPECT_TRUE(importieren(datei, platz, {z}).isEmpty()) << imp->Meldungen().join(u'\n').toStdString();
        // Collected after each file, because every import reports its own columns.
        geschrieben << imp->GeschriebeneSpalten();
    }
    const auto &schema = ovrak::SchemaDescription::schoolDatabase();
    // Without this lower bound the loop below would pass on an empty list.
    EXPECT_GT(geschrieben.size(), 25);
    for (const QString &tc : geschrieben) {
        // An entry has the form "table.column".
        const QStringList teile = tc.split(QLatin1Char('.'));
        const ovrak::SchemaTable *t = schema.table(teile.at(0));
        // Must be fatal, because the next check dereferences the table.
        ASSERT_NE(t, nullptr) << tc.toStdString();
        EXPECT_NE(t->column(teile.at(1)), nullptr) << tc.toStdString();
    }
}

// Supplies the readable ending of the test names for both suites below.
const auto kNamen = [](const testing::TestParamInfo<dbtest::Backend> &i) {
    return std::string(i.param == dbtest::Backend::SQLite ? "SQLite" : "MariaDB");
};
INSTANTIATE_TEST_SUITE_P(Datenbanken, MerkmalImportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB), kNamen);
// The derived fixture is a suite of its own for the test framework; without this line its tests
// would not be run for either database.
INSTANTIATE_TEST_SUITE_P(Datenbanken, FehlzeitenImportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB), kNamen);

} // namespace merkmal_import_test
