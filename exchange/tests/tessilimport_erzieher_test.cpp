// Guardians, phone numbers, platform accounts, primary-school data and language sequences read
// from exchange files into a real school database (SQLite file and the MariaDB test server).

#include "exchange/tests/schuelerdetails_fixture.h"

namespace erzieher_import_test {

using detailfix::DetailImportTest;

// A line of `anzahl` fields: the student's three, then the kind's own from field 4 on.
QString zeile(const QStringList &person, const QStringList &felder, int anzahl)
{
    // Pads with empty fields or cuts, so the line has exactly `anzahl` fields. The cut can drop
    // given values: the first guardian line below has 3 + 14 = 17 fields and is cut to 16, so its
    // mail address does not reach the file.
    QStringList f = person + felder;
    while (f.size() < anzahl)
        f << QString();
    return f.mid(0, anzahl).join(QLatin1Char('|'));
}

// Adds two students who share a class, so that a test can check whom a line reaches and that the
// other one stays untouched. Lines name them through A and B, queries through the IDs anna and
// ben.
class ErzieherImportTest : public DetailImportTest
{
protected:
    void SetUp() override
    {
        DetailImportTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves that function alone, so it has to be
        // asked for here; otherwise the inserts would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        anna = schueler(QStringLiteral("Muster"), QStringLiteral("Anna"), QStringLiteral("2012-03-05"), k5a);
        ben = schueler(QStringLiteral("Beispiel"), QStringLiteral("Ben"), QStringLiteral("2012-04-01"), k5a);
    }
    // The name field may carry a class after "#"; the expected messages show the name without it.
    // Dates are written day first here, while SetUp stores them as ISO dates: 05.03.2012 is
    // 2012-03-05.
    const QStringList A = {QStringLiteral("Muster#5a"), QStringLiteral("Anna"), QStringLiteral("05.03.2012")};
    const QStringList B = {QStringLiteral("Beispiel"), QStringLiteral("Ben"), QStringLiteral("01.04.2012")};
    int anna = 0, ben = 0;
};

TEST_P(ErzieherImportTest, GuardiansReplaceTheSameKindAndFirstNameAndASecondImportChangesNothing)
{
    const QStringList datei = {
        zeile(A, {"Vater", "Herr", "", "Muster", "Max", "", "", "", "", "Hauptstr. 5a", "48143", "Münster", "Mitte",
                  "max@example.org"},
              16),
        zeile(A, {"Mutter", "Frau", "Dr.", "Muster", "Maria", "", "", "", "", "", "", "", "", "", "J", "m2@example.org"}, 19),
        zeile(A, {"Mutter", "Frau", "", "Muster", "Erika", "", "", "", "", "", "", "", "", "", "x"}, 19),
        zeile(A, {"Mutter", "Frau", "", "Muster-Neu", "Maria", "", "", "", "", "", "", "", "", "", "N"}, 19),
        zeile(A, {"Vater", "", "", "Zu", "Viel"}, 20),
        zeile(A, {"Vater", "Herr", "", "", "Ohne Namen"}, 19),
        zeile({"Niemand", "Nina", "01.01.2012"}, {"Vater", "", "", "X", "Y"}, 19),
        zeile(A, {"", "", "", "Ohne", "Otto"}, 19),
    };
    // The left joins keep guardians without a kind, place or district; an inner join on the kind
    // would lose Otto.
    const QString abfrage = QStringLiteral(
        "select A.Bezeichnung, E.Name1, E.Vorname1, E.ErzAnschreiben, E.ErzEmail2, E.ErzStrassenname, E.ErzHausNr, "
        "O.PLZ, T.Bezeichnung, E.Sortierung from SchuelerErzAdr E left join K_ErzieherArt A on A.ID=E.ErzieherArt_ID "
        "left join K_Ort O on O.ID=E.ErzOrt_ID left join K_Ortsteil T on T.ID=E.ErzOrtsteil_ID where E.Schueler_ID=? "
        "order by E.Sortierung");
    const QStringList erwartet = {"Vater|Muster|Max|+|-|Hauptstr.|5a|48143|Mitte|2",
                                  "Mutter|Muster|Erika|+|-|-|-|-|-|4", "Mutter|Muster-Neu|Maria|-|-|-|-|-|-|5",
                                  "-|Ohne|Otto|+|-|-|-|-|-|9"};
    const QStringList meldungen = {QStringLiteral("Erzieher : Falsche Anzahl von Trennzeichen (20) in Zeile 6"),
                                   QStringLiteral("Erzieher (für Niemand, Nina): Zeile 8, Schüler/-in wurde nicht gefunden")};
    // The second run meets the rows of the first. Equal rows and an equal total show that a line
    // replaces its row instead of adding another.
    for (int lauf = 1; lauf <= 2; ++lauf) {
        EXPECT_EQ(importieren(QStringLiteral("SchuelerErzieher.dat"), QStringLiteral("Schüler: Erzieher"), datei),
                  meldungen)
            << lauf;
        EXPECT_EQ(zeilen(abfrage, {anna}), erwartet) << lauf;
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerErzAdr")), 4) << lauf;
    }
    // Without SchuelerAendern a found student's lines are passed over silently.
    EXPECT_TRUE(importieren(QStringLiteral("SchuelerErzieher.dat"), QStringLiteral("Schüler: Erzieher"),
                            {zeile(B, {"Vater", "", "", "Neu", "Nils"}, 19)}, false)
                    .isEmpty());
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerErzAdr where Schueler_ID=?"), {ben}), 0);
}

TEST_P(ErzieherImportTest, PhoneNumbersOnePerKindAlsoAfterASecondImport)
{
    const QStringList datei = {zeile(A, {"0251-1", "Festnetz"}, 5), zeile(A, {"0171-2", "Mobil"}, 5),
                               zeile(A, {"0172-3", ""}, 5),         zeile(A, {"", "Mobil"}, 5),
                               zeile(A, {"0171-9", "Mobil"}, 5),     zeile(B, {"0999"}, 4)};
    const QString abfrage = QStringLiteral("select T.Bezeichnung, P.Telefonnummer from SchuelerTelefone P join "
                                           "K_TelefonArt T on T.ID=P.TelefonArt_ID where P.Schueler_ID=? order by "
                                           "T.Bezeichnung");
    for (int lauf = 1; lauf <= 2; ++lauf) {
        EXPECT_EQ(importieren(QStringLiteral("SchuelerTelefonnummern.dat"), QStringLiteral("Schüler: Telefon-Nummern"),
                              datei),
                  (QStringList{
                      QStringLiteral("Telefon-Nummern (für Muster, Anna): Zeile 4, fehlende Art der Telefonnr."),
                      QStringLiteral("Telefon-Nummern : Falsche Anzahl von Trennzeichen (4) in Zeile 7")}))
            << lauf;
        EXPECT_EQ(zeilen(abfrage, {anna}), (QStringList{"Festnetz|0251-1", "Mobil|0171-9"})) << lauf;
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerTelefone")), 2) << lauf;
    }
}

// A refused insert must not cost the student the row its delete removed.
TEST_P(ErzieherImportTest, ARefusedInsertKeepsTheRowItWouldHaveReplaced)
{
    // The existing rows need the IDs of these kinds, and the imported lines must resolve "Mobil"
    // and "Vater" to the same ones. Otherwise a line would not match Anna's row, and nothing would
    // be up for replacement.
    const int mobil = fx().insert(QStringLiteral("K_TelefonArt"), {"Bezeichnung"}, {"Mobil"});
    const int vater = fx().insert(QStringLiteral("K_ErzieherArt"), {"Bezeichnung"}, {"Vater"});
    struct Fall
    {
        QString datei, platz, tabelle, spalte;
        QList<std::pair<QStringList, QVariantList>> vorher; // columns and values of the existing rows
        QString zeile, abfrage, bleibt;
    };
    // In each case the line matches Anna's row by its key but brings a value that Ben's row
    // already holds in the column `spalte`. With phone numbers, Anna has 0171 and Ben 0999; the
    // line gives Anna 0999 as Mobil. Her old row is due for removal, the unique index refuses the
    // new one, and 0171 must still be there.
    const QList<Fall> faelle = {
        {"SchuelerTelefonnummern.dat",
         "Schüler: Telefon-Nummern",
         "SchuelerTelefone",
         "Telefonnummer",
         {{{"Schueler_ID", "TelefonArt_ID", "Telefonnummer"}, {anna, mobil, "0171"}},
          {{"Schueler_ID", "TelefonArt_ID", "Telefonnummer"}, {ben, mobil, "0999"}}},
         zeile(A, {"0999", "Mobil"}, 5),
         "select Telefonnummer from SchuelerTelefone where Schueler_ID=?",
         "0171"},
        {"SchuelerErzieher.dat",
         "Schüler: Erzieher",
         "SchuelerErzAdr",
         "Name1",
         {{{"Schueler_ID", "ErzieherArt_ID", "Name1", "Vorname1"}, {anna, vater, "Muster", "Max"}},
          {{"Schueler_ID", "ErzieherArt_ID", "Name1", "Vorname1"}, {ben, vater, "Fremd", "Fritz"}}},
         zeile(A, {"Vater", "", "", "Fremd", "Max"}, 19),
         "select Name1 from SchuelerErzAdr where Schueler_ID=?",
         "Muster"},
        {"SchuelerSprachenfolgen.dat",
         "Schüler: Sprachenfolgen",
         "SchuelerSprachenfolge",
         "ReihenfolgeNr",
         {{{"Schueler_ID", "Sprache", "ReihenfolgeNr", "ASDJahrgangVon"}, {anna, "F", 2, "06"}},
          {{"Schueler_ID", "Sprache", "ReihenfolgeNr", "ASDJahrgangVon"}, {ben, "E", 1, "05"}}},
         zeile(A, {"F", "1", "07"}, 10),
         "select ASDJahrgangVon from SchuelerSprachenfolge where Schueler_ID=?",
         "06"},
        {"SchuelerGSDaten.dat",
         "Schüler: Grundschuldaten",
         "SchuelerGSDaten",
         "GS_Klasse",
         {{{"Schueler_ID", "GS_Klasse"}, {anna, "4b"}}, {{"Schueler_ID", "GS_Klasse"}, {ben, "4a"}}},
         zeile(A, {"1", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "4a", "J"}, 20),
         "select GS_Klasse from SchuelerGSDaten where Schueler_ID=?",
         "4b"},
        {"SchuelerBisherigeSchulen.dat",
         "Schüler: Bisherige Schulen",
         "SchuelerAbgaenge",
         "AbgangsSchulform",
         {{{"Schueler_ID", "AbgangsSchule", "AbgangsSchulform"}, {anna, "Grundschule Nord", "HS"}},
          {{"Schueler_ID", "AbgangsSchule", "AbgangsSchulform"}, {ben, "Grundschule Süd", "GS"}}},
         zeile(A, {"GS", "Grundschule Nord"}, 14),
         "select AbgangsSchulform from SchuelerAbgaenge where Schueler_ID=?",
         "HS"},
    };
    for (const Fall &f : faelle) {
        for (const auto &[spalten, werte] : f.vorher)
            fx().insert(f.tabelle, spalten, werte);
        // The index is created after the rows are in, which works because Anna's and Ben's values
        // differ in that column.
        eindeutigerIndex(f.tabelle, f.spalte);
        const QStringList m = importieren(f.datei, f.platz, {f.zeile});
        EXPECT_EQ(zeilen(f.abfrage, {anna}), QStringList{f.bleibt}) << f.tabelle.toStdString();
        EXPECT_TRUE(m.size() >= 3 && m.first().contains(QStringLiteral("##")) &&
                    m.last().endsWith(QStringLiteral("Zeile 2 wurde nicht übernommen")))
            << m.join(QLatin1Char('\n')).toStdString();
        // Lifted before the next case, so that each table is tested with its own index alone.
        indexEntfernen();
    }
}

TEST_P(ErzieherImportTest, PlatformAccountsOfTheStudentTheNamesFindAndNoPasswordInAnyMessage)
{
    // Anna is assigned to Moodle without credentials, Ben with old ones, and neither is assigned
    // to Teams. The lines below thus meet a missing record, an existing record and a missing
    // assignment.
    const int moodle = fx().insert(QStringLiteral("Lernplattformen"), {"Bezeichnung"}, {"Moodle"});
    fx().insert(QStringLiteral("Lernplattformen"), {"Bezeichnung"}, {"Teams"});
    const int alt = fx().insert(QStringLiteral("CredentialsLernplattformen"),
                                {"LernplattformID", "Benutzername", "Initialkennwort"}, {moodle, "b.alt", "AltesWort"});
    fx().insert(QStringLiteral("SchuelerLernplattform"), {"SchuelerID", "LernplattformID"}, {anna, moodle});
    fx().insert(QStringLiteral("SchuelerLernplattform"), {"SchuelerID", "LernplattformID", "CredentialID"},
                {ben, moodle, alt});
    const QString a = QString::number(anna);
    const QStringList datei = {
        zeile(A, {"99999", "Moodle", "anna.m", "Geheim-1"}, 7),
        // Field 4 names Anna (an ID of the exporting database): the names decide, Ben is meant.
        zeile(B, {a, "Moodle", "ben.neu", ""}, 7),
        zeile({"Fremd", "Fritz", "01.01.2011"}, {a, "Moodle", "fritz", "Geheim-3"}, 7),
        zeile(A, {"", "Teams", "anna.t", "Geheim-4"}, 7),
        zeile(A, {"", "Moodle", "", "Geheim-5"}, 7),
    };
    EXPECT_EQ(importieren(QStringLiteral("SchuelerLernplattformen.dat"),
                          QStringLiteral("Schüler: Daten zu Lernplattformen"), datei),
              (QStringList{
                  QStringLiteral("Daten zu Lernplattformen (für Fremd, Fritz): Zeile 4, Schüler/-in wurde nicht gefunden"),
                  QStringLiteral("Daten zu Lernplattformen (für Muster, Anna): Zeile 5: Keine Zuordnung zu einer "
                                 "Lernplattform gefunden")}));
    const QString abfrage = QStringLiteral(
        "select S.SchuelerID, C.LernplattformID, C.Benutzername, C.Initialkennwort from SchuelerLernplattform S join "
        "CredentialsLernplattformen C on C.ID=S.CredentialID order by S.SchuelerID");
    // Ben's empty password field clears AltesWort, which then reads as "-".
    const QStringList erwartet = {QStringLiteral("%1|%2|anna.m|Geheim-1").arg(anna).arg(moodle),
                                  QStringLiteral("%1|%2|ben.neu|-").arg(ben).arg(moodle)};
    EXPECT_EQ(zeilen(abfrage), erwartet);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen")), 2);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLernplattform")), 2); // none created

    // A refused update names the statement, but not the password.
    eindeutigerIndex(QStringLiteral("CredentialsLernplattformen"), QStringLiteral("Benutzername"));
    // Ben's record has held the user name ben.neu since the import above, so the unique index
    // refuses it for Anna.
    const QStringList m = importieren(QStringLiteral("SchuelerLernplattformen.dat"),
                                      QStringLiteral("Schüler: Daten zu Lernplattformen"),
                                      {zeile(A, {"", "Moodle", "ben.neu", "Geheim-6"}, 7)});
    ASSERT_EQ(m.size(), 3) << m.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m.at(1).startsWith(QStringLiteral("update CredentialsLernplattformen set"))) << m.at(1).toStdString();
    // The passwords in the lines of this test all start with "Geheim", so searching the joined
    // messages also finds one inside the quoted statement.
    EXPECT_FALSE(m.join(QLatin1Char('\n')).contains(QStringLiteral("Geheim"))) << m.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(zeilen(abfrage), erwartet);
}

TEST_P(ErzieherImportTest, PrimarySchoolDataReplacedWithNumbersAndFlags)
{
    const QStringList felder = {"1", "2", "3", "2", "1", "2", "3", "1", "1", "2", "2,5", "1,75", "", "Frau", "Lehrer", "4a", "J"};
    QStringList falsch = felder;
    // A bad grade costs just its own column: "gut" is reported for Note_Lesen, which stays empty,
    // and the rest of Ben's line is stored. The flag "x" becomes "-" without a message, unlike in
    // the guardian lines, where "x" gives "+".
    falsch[1] = QStringLiteral("gut");
    falsch[16] = QStringLiteral("x");
    const QString abfrage = QStringLiteral(
        "select Note_Sprachgebrauch, Note_Lesen, Note_Religion, Durchschnittsnote_Sprache, Durchschnittsnote_Einfach, "
        "Durchschnittsnote_Gewichtet, Anrede_Klassenlehrer, Nachname_Klassenlehrer, GS_Klasse, Geschwisterkind from "
        "SchuelerGSDaten where Schueler_ID=?");
    for (int lauf = 1; lauf <= 2; ++lauf) {
        EXPECT_EQ(importieren(QStringLiteral("SchuelerGSDaten.dat"), QStringLiteral("Schüler: Grundschuldaten"),
                              {zeile(A, felder, 20), zeile(B, falsch, 20), zeile(B, falsch, 21)}),
                  (QStringList{QStringLiteral("Grundschuldaten (für Beispiel, Ben): Zeile 3, falscher Wert \"gut\" für "
                                              "Note_Lesen"),
                               QStringLiteral("Grundschuldaten : Falsche Anzahl von Trennzeichen (21) in Zeile 4")}));
        // The decimal commas of "2,5" and "1,75" arrive as points, and the empty third average
        // stays empty.
        EXPECT_EQ(zeilen(abfrage, {anna}), QStringList{"1|2|2|2.5|1.75|-|Frau|Lehrer|4a|+"});
        EXPECT_EQ(zeilen(abfrage, {ben}), QStringList{"1|-|2|2.5|1.75|-|Frau|Lehrer|4a|-"});
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerGSDaten")), 2);
    }
}

TEST_P(ErzieherImportTest, LanguageSequencesWithSectionDefaultsAndRejections)
{
    const QStringList datei = {
        zeile(A, {"E", "1", "05", "1", "10", "2", "B1"}, 10),
        zeile(A, {"F", "2", "06"}, 10),
        zeile(A, {"L", "3", "07", "x"}, 10),
        zeile(A, {"", "4", "07"}, 10),
        zeile(A, {"S", "5", ""}, 11),
        zeile(A, {"I", "6", "08", "1", "09", "z"}, 10),
        zeile(A, {"E", "1", "05", "2"}, 9),
        zeile(A, {"E"}, 8),
    };
    const QString p = QStringLiteral("Sprachenfolgen (für Muster, Anna): ");
    const QStringList meldungen = {p + QStringLiteral("Zeile 4, \"Abschnitt von\" (x) falsch"),
                                   p + QStringLiteral("Zeile 5, fehlendes Fach"),
                                   p + QStringLiteral("Zeile 6, \"Jahrgang von\" fehlt"),
                                   p + QStringLiteral("Zeile 7, \"Abschnitt bis\" (z) falsch"),
                                   QStringLiteral("Sprachenfolgen : Falsche Anzahl von Trennzeichen (8) in Zeile 9")};
    for (int lauf = 1; lauf <= 2; ++lauf) {
        EXPECT_EQ(importieren(QStringLiteral("SchuelerSprachenfolgen.dat"), QStringLiteral("Schüler: Sprachenfolgen"),
                              datei),
                  meldungen);
        EXPECT_EQ(zeilen(QStringLiteral("select Sprache, ReihenfolgeNr, ASDJahrgangVon, AbschnittVon, ASDJahrgangBis, "
                                        "AbschnittBis, Referenzniveau from SchuelerSprachenfolge where Schueler_ID=? "
                                        "order by Sprache"),
                         {anna}),
                  (QStringList{"E|1|05|2|-|-|-", "F|2|06|1|-|-|-"}));
    }
}

TEST_P(ErzieherImportTest, ColumnsWrittenAreColumnsOfTheSchema)
{
    // The platform import fills existing assignments and creates none. Without this row the Moodle
    // line would draw a message and write no columns.
    const int moodle = fx().insert(QStringLiteral("Lernplattformen"), {"Bezeichnung"}, {"Moodle"});
    fx().insert(QStringLiteral("SchuelerLernplattform"), {"SchuelerID", "LernplattformID"}, {anna, moodle});
    // Apart from the platform ID, the fields are all filled, so that columns written just for a
    // filled field are covered too.
    const QList<std::pair<QString, QString>> dateien = {
        {"SchuelerErzieher.dat", zeile(A, {"Vater", "Herr", "Dr.", "M", "V", "Frau", "Prof.", "N", "W", "Weg 1", "12345",
                                            "Ort", "Teil", "a@b.de", "J", "c@d.de"},
                                       19)},
        {"SchuelerTelefonnummern.dat", zeile(A, {"1", "Fax"}, 5)},
        {"SchuelerLernplattformen.dat", zeile(A, {"", "Moodle", "u", "p"}, 7)},
        {"SchuelerGSDaten.dat", zeile(A, {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1,5", "1,5", "1,5", "Herr",
                                          "L", "4a", "N"},
                                      20)},
        {"SchuelerSprachenfolgen.dat", zeile(A, {"E", "1", "05", "1", "10", "2", "B2"}, 10)},
    };
    QStringList geschrieben;
    for (const auto &[datei, z] : dateien) {
        // Finds the caption under which the importer lists the file. There must be exactly one:
        // with none, platz.first() would have no element to return.
        QStringList platz;
        for (const auto &p : TTessilImport::Reihenfolge())
            if (p.dateien.contains(datei))
                platz << p.caption;
        ASSERT_EQ(platz.size(), 1);
        EXPECT_TRUE(importieren(datei, platz.first(), {z}).isEmpty()) << imp->Meldungen().join(u'\n').toStdString();
        geschrieben << imp->GeschriebeneSpalten();
    }
    const auto &schema = ovrak::SchemaDescription::schoolDatabase();
    // Without this bound the loop below would pass unnoticed if the importer recorded no columns.
    EXPECT_GT(geschrieben.size(), 40);
    for (const QString &tc : geschrieben) {
        const QStringList teile = tc.split(QLatin1Char('.'));
        const ovrak::SchemaTable *t = schema.table(teile.at(0));
        // An ASSERT, because t is dereferenced right after it.
        ASSERT_NE(t, nullptr) << tc.toStdString();
        EXPECT_NE(t->column(teile.at(1)), nullptr) << tc.toStdString();
    }
}

// Runs each test once per backend. The returned names become part of the test names, so they must
// be unique and free of special characters.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ErzieherImportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         [](const testing::TestParamInfo<dbtest::Backend> &i) {
                             return std::string(i.param == dbtest::Backend::SQLite ? "SQLite" : "MariaDB");
                         });

} // namespace erzieher_import_test
