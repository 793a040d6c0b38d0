// The phrase library without a window on a real school database of either kind: default groups,
// generated codes past 99, the bound filter, assignments and deletion in one transaction, and the
// text and spreadsheet files read back by outside readers (iconv, python3-openpyxl).

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "editortestsupport.h"
#include "masterdata/floskeln.h"
#include "schultestsupport.h"
#include "ui/spreadsheet.h"

namespace {

// Runs TFloskeln against a school database, each test once on SQLite and once on MariaDB. SetUp
// opens the database chosen by the parameter and creates the default groups of a Gymnasium, which
// the phrases inserted later refer to. The tests put phrases in with floskel(), call one operation
// and compare the table through alle() or a count. Files go through the temporary folder and are
// produced or checked by iconv and openpyxl, so that a mistake shared by export and import does
// not cancel itself out.
class FloskelnTest : public schultest::SchulDbTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        // The parameter picks the database: true is MariaDB, false SQLite. A skip in SetUp also
        // keeps the test body from running, so fl is not used while it is still empty.
        if (!oeffnen(GetParam()))
            GTEST_SKIP() << "no MariaDB test server";
        fl = std::make_unique<TFloskeln>(conn);
        // The new database must lack at least one default group, otherwise nothing would be added
        // and the tests would start from an unknown set.
        ASSERT_GT(fl->StandardgruppenAnlegen(sfGY), 0);
    }

    // Inserts one phrase directly by SQL, past the checks and padding of TFloskeln. The default
    // QVariant arguments are invalid and are bound as NULL. The ASSERT inside leaves only this
    // helper, not the calling test.
    void floskel(const QString &k, const QString &g, const QString &text = QStringLiteral("Text"),
                 const QVariant &fach = {}, const QVariant &niveau = {}, const QVariant &jg = {})
    {
        ASSERT_TRUE(conn.execute(
            QStringLiteral("INSERT INTO Floskeln (Kuerzel, FloskelGruppe, Floskeltext, "
                           "Floskelfach, Floskelniveau, Floskeljahrgang) VALUES (?, ?, ?, ?, ?, ?)"),
            {k, g, text, fach, niveau, jg}))
            << conn.lastErrorText().toStdString();
    }

    // Every phrase as "code|group|text|subject|level|grade" ("NULL" for NULL), ordered.
    QStringList alle()
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn.select(
            QStringLiteral("SELECT Kuerzel, FloskelGruppe, Floskeltext, Floskelfach, Floskelniveau, "
                           "Floskeljahrgang FROM Floskeln ORDER BY FloskelGruppe, Kuerzel"),
            rs));
        QStringList out;
        for (const QVariantList &z : rs.rows) {
            QStringList w;
            for (const QVariant &v : z)
                w << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << w.join(QLatin1Char('|'));
        }
        return out;
    }

    QString datei(const QString &name) { return dir.filePath(name); }
    // The file is closed when f goes out of scope, so the bytes are on disk before an import opens
    // it.
    void schreiben(const QString &name, const QByteArray &bytes)
    {
        QFile f(datei(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The UTF-8 text converted by iconv into the encoding.
    QByteArray iconv(const QByteArray &utf8, const char *nach, const char *von = "UTF-8")
    {
        QProcess p;
        p.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QLatin1String(von), QStringLiteral("-t"), QLatin1String(nach)});
        p.write(utf8);
        // iconv reads its input up to the end. Without closing the channel it would go on waiting
        // and the call would run into the 30 second limit.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }

    // Removed with the fixture, so files of one test never reach the next.
    QTemporaryDir dir;
    std::unique_ptr<TFloskeln> fl;
};

TEST_P(FloskelnTest, DefaultGroupsOnceAndTheAddedOnesByMainGroup)
{
    QStringList codes;
    for (const TFloskelGruppe &g : fl->Gruppen())
        codes << g.Kuerzel;
    codes.sort(); // the databases order "Ö" apart
    // Nine groups for the Gymnasium, without ÜG45. QString sorts by code point, which puts "FÖRD"
    // behind "FSP".
    EXPECT_EQ(codes, (QStringList{"ALLG", "ASV", "AUE", "FACH", "FSP", "FÖRD", "VERM", "VERS", "ZB"}));
    EXPECT_EQ(fl->StandardgruppenAnlegen(sfGY), 0) << "a second opening adds nothing";
    // The primary school also gets the transfer recommendation; a group with main group VERS
    // under another code keeps VERS from being added again.
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM Floskelgruppen WHERE Kuerzel = 'VERS'")));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO Floskelgruppen (Kuerzel, Bezeichnung, Hauptgruppe) "
                                            "VALUES ('VS', 'Versetzung', 'VERS')")));
    // The one added group is ÜG45. VERS is missing as a code, but the group VS carries it as main
    // group, so it counts as present.
    EXPECT_EQ(fl->StandardgruppenAnlegen(sfG), 1);
    EXPECT_EQ(fl->Hauptgruppe(QStringLiteral("ÜG45")), QStringLiteral("ÜG45"));
    // The lookup goes by the group's code, not by its main group: no group has the code VERS any
    // more, so the answer is empty although VS belongs to that main group.
    EXPECT_EQ(fl->Hauptgruppe(QStringLiteral("VERS")), QString());
    EXPECT_EQ(TFloskeln::Hauptgruppen(sfG).last().first, QStringLiteral("ÜG45"));
    // The choice of main groups is a fixed list per school form and does not depend on the table;
    // for the Gymnasium it has ten entries, one more than the default groups created above.
    EXPECT_EQ(TFloskeln::Hauptgruppen(sfGY).size(), 10);
    // The key of the groups refuses a second group of the same code.
    EXPECT_FALSE(conn.execute(QStringLiteral(
        "INSERT INTO Floskelgruppen (Kuerzel, Bezeichnung, Hauptgruppe) VALUES ('ASV', 'Doppelt', 'ASV')")));
}

// Codes continue after the numeric maximum, also past 99 where the text order would stop.
TEST_P(FloskelnTest, NextCodeIsTheNumericMaximumPlusOne)
{
    // One case: the codes already present, the group and subject asked for, and the code expected
    // next. An empty subject gives the form "#ASV-01", a subject adds a middle part as in
    // "#FACH-D-01".
    struct Fall
    {
        QStringList vorhanden;
        const char *gruppe, *fach, *erwartet;
    } faelle[] = {
        {{}, "ASV", "", "#ASV-01"},
        {{"#ASV-09", "#ASV-03"}, "ASV", "", "#ASV-10"},
        {{"#ASV-99", "#ASV-100", "#ASV-ab"}, "ASV", "", "#ASV-101"},
        {{"#ASV-05"}, "FACH", "D", "#FACH-D-01"},
        {{"#FACH-D-07", "#FACH-E-09"}, "FACH", "D", "#FACH-D-08"},
    };
    for (const Fall &f : faelle) {
        ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM Floskeln")));
        // The group is cut out of the code itself: "#FACH-D-07" gives "#FACH" before the first
        // dash and "FACH" without the first character.
        for (const QString &k : f.vorhanden)
            floskel(k, k.section(QLatin1Char('-'), 0, 0).mid(1));
        // In the third case 100 is the numeric maximum, "ab" is no number and is passed over, and
        // the result is 101. In the last one E has 09, but only the numbers behind "#FACH-D-"
        // count, so 07 leads to 08.
        EXPECT_EQ(fl->NaechstesKuerzel(QLatin1String(f.gruppe), QLatin1String(f.fach)),
                  QLatin1String(f.erwartet));
    }
    // One digit is padded to two, a blank becomes an invalid QVariant and so NULL in the table,
    // and two digits stay as they are.
    EXPECT_EQ(TFloskeln::NiveauNormal(QStringLiteral("3")), QVariant(QStringLiteral("03")));
    EXPECT_FALSE(TFloskeln::NiveauNormal(QStringLiteral(" ")).isValid());
    EXPECT_EQ(TFloskeln::NiveauNormal(QStringLiteral("12")), QVariant(QStringLiteral("12")));
}

// The subject narrows only for the group "FACH" itself; every value is bound.
TEST_P(FloskelnTest, FilterConditionBindsItsValues)
{
    ASSERT_TRUE(conn.execute(QStringLiteral(
        "INSERT INTO Floskelgruppen (Kuerzel, Bezeichnung, Hauptgruppe) VALUES ('FA2', 'Fach 2', 'FACH')")));
    // Three phrases with different groups and subjects, so that each filter below gives a count
    // which tells the rules apart.
    floskel(QStringLiteral("#FACH-D-01"), QStringLiteral("FACH"), QStringLiteral("a"), QStringLiteral("D"));
    floskel(QStringLiteral("#FACH-E-01"), QStringLiteral("FACH"), QStringLiteral("b"), QStringLiteral("E"),
            QStringLiteral("03"));
    floskel(QStringLiteral("x1"), QStringLiteral("FA2"), QStringLiteral("c"), QStringLiteral("E"));
    // The third case is the telling one: FA2 has the main group FACH but another code, so the
    // subject D is ignored and x1 with subject E is still found. The last one holds quotes and an
    // OR; bound as a single value it equals no group code and finds nothing.
    struct Fall
    {
        TFloskelFilter filter;
        int anzahl;
    } faelle[] = {{{}, 3},
                  {{QStringLiteral("FACH"), QStringLiteral("D"), {}, {}}, 1},
                  {{QStringLiteral("FA2"), QStringLiteral("D"), {}, {}}, 1},
                  {{{}, {}, QStringLiteral("03"), {}}, 1},
                  {{QStringLiteral("FACH' OR '1'='1"), {}, {}, {}}, 0}};
    for (const Fall &f : faelle) {
        const TFloskelBedingung b = TFloskeln::Bedingung(f.filter);
        EXPECT_EQ(fl->Anzahl(b), f.anzahl) << b.sql.toStdString();
        EXPECT_FALSE(b.sql.contains(QLatin1Char('\''))) << "values never enter the text";
    }
    // An empty condition must leave out the WHERE altogether.
    EXPECT_TRUE(TFloskeln::AbfrageSql({}).endsWith(QStringLiteral("FROM Floskeln ORDER BY Kuerzel")));
}

TEST_P(FloskelnTest, AssignmentsAllOrNothingAndLevelChecked)
{
    floskel(QStringLiteral("A1"), QStringLiteral("ASV"));
    floskel(QStringLiteral("A2"), QStringLiteral("ASV"));
    // A2 exists in two groups, which the key permits; this second row is what later blocks the
    // move to ZB.
    floskel(QStringLiteral("A2"), QStringLiteral("ZB"));
    const QList<QPair<QString, QString>> beide{{QStringLiteral("A1"), QStringLiteral("ASV")},
                                               {QStringLiteral("A2"), QStringLiteral("ASV")}};
    // The level goes through the same padding as elsewhere: "3" is stored as "03" for both
    // phrases.
    EXPECT_TRUE(fl->Zuweisen(TFloskelSpalte::Niveau, QStringLiteral("3"), beide));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Floskeln WHERE Floskelniveau = '03'")), 2);
    QString fehler;
    EXPECT_FALSE(fl->Zuweisen(TFloskelSpalte::Niveau, QStringLiteral("123"), beide, &fehler));
    EXPECT_TRUE(fehler.contains(QStringLiteral("zwei Zeichen")));
    // A2 already exists in ZB: moving both to ZB fails and A1 stays in ASV too.
    EXPECT_FALSE(fl->Zuweisen(TFloskelSpalte::Gruppe, QStringLiteral("ZB"), beide, &fehler));
    // A1 alone could have moved. That two phrases are still in ASV shows that its change was
    // rolled back with the failed one.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Floskeln WHERE FloskelGruppe = 'ASV'")), 2);
    EXPECT_TRUE(fl->Zuweisen(TFloskelSpalte::Jahrgang, QStringLiteral("05"), {beide.first()}));
    EXPECT_EQ(wert(QStringLiteral("SELECT Floskeljahrgang FROM Floskeln WHERE Kuerzel = 'A1'")).toString(),
              QStringLiteral("05"));
    EXPECT_FALSE(fl->Zuweisen(TFloskelSpalte::Fach, QString(), beide)) << "empty: nothing changes";

    // Only the A2 in ZB goes, which leaves the two ASV phrases for the deletion without a filter.
    EXPECT_EQ(fl->Loeschen(TFloskeln::Bedingung({QStringLiteral("ZB"), {}, {}, {}})), 1);
    EXPECT_EQ(fl->Loeschen(TFloskelBedingung{}), 2) << "no filter: every phrase";
}

// The text file: lower-case group, level padded, empty values NULL, unknown groups and existing
// phrases skipped and listed; the same file in Windows-1252, UTF-8 with BOM and UTF-16.
TEST_P(FloskelnTest, TextImportInEveryEncodingNeverOverwrites)
{
    // Each line tests one rule. The first text holds a second "=", so only the first one separates
    // code and text. The empty line is neither imported nor reported, the unknown group XY and the
    // missing code are. F1 ends in a bare line feed, and A2 without any further field falls into
    // the group ALLG.
    const QByteArray utf8 = "ABC=Er arbeitet gründlich = sorgfältig;asv;;3;\r\n"
                            "\r\n"
                            "XY1=Unbekannt;XY;;;\r\n"
                            "=ohne Kürzel;ASV;;;\r\n"
                            "F1=Liest flüssig;FACH;D;1;05\n"
                            "A2=Allgemein\r\n";
    // The same content three times, so that any difference in the result comes from recognising
    // the encoding.
    const std::pair<const char *, QByteArray> varianten[] = {{"ansi.txt", iconv(utf8, "WINDOWS-1252")},
                                                             {"bom.txt", QByteArray("\xEF\xBB\xBF") + utf8},
                                                             {"utf16.txt", iconv(utf8, "UTF-16")}};
    for (const auto &[name, bytes] : varianten) {
        // Emptied for each variant, because phrases left from the one before would be skipped as
        // existing.
        ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM Floskeln")));
        schreiben(QLatin1String(name), bytes);
        const TFloskelBericht b = fl->TextImport(datei(QLatin1String(name)));
        ASSERT_TRUE(b.ok) << b.fehler.toStdString();
        EXPECT_EQ(b.neu, 3) << name;
        EXPECT_EQ(b.uebersprungen.size(), 2) << b.uebersprungen.join("|").toStdString();
        EXPECT_EQ(alle(), (QStringList{"A2|ALLG|Allgemein|NULL|NULL|NULL",
                                       "ABC|ASV|Er arbeitet gründlich = sorgfältig|NULL|03|NULL",
                                       "F1|FACH|Liest flüssig|D|01|05"}))
            << name;
    }
    // The table still holds the three phrases of the last variant, so the two faulty lines and
    // three existing phrases make five.
    const TFloskelBericht zweiter = fl->TextImport(datei(QStringLiteral("bom.txt")));
    EXPECT_EQ(zweiter.neu, 0);
    EXPECT_EQ(zweiter.uebersprungen.size(), 5) << "the three phrases exist already";
    EXPECT_TRUE(zweiter.zeilen().join('\n').contains(QStringLiteral("schon vorhanden")));
}

// Only generated codes, line breaks to blanks, ";" to ","; Windows-1252 unless a character does
// not fit, then UTF-8 with BOM and the report says so. Imported again, the same phrases.
TEST_P(FloskelnTest, TextExportReadByIconvAndImportedBack)
{
    // Holds both characters the text format cannot carry: a line break would end the record and a
    // semicolon would end the field.
    floskel(QStringLiteral("#ASV-01"), QStringLiteral("ASV"), QStringLiteral("Zeile 1\r\nZeile 2; mehr"));
    floskel(QStringLiteral("#FACH-D-01"), QStringLiteral("FACH"), QStringLiteral("Übt fleißig"),
            QStringLiteral("D"), QStringLiteral("02"), QStringLiteral("05"));
    floskel(QStringLiteral("hand"), QStringLiteral("ASV"), QStringLiteral("von Hand"));
    const TFloskelBericht b = fl->Export(datei(QStringLiteral("aus.txt")), TFloskelBedingung{});
    ASSERT_TRUE(b.ok) << b.fehler.toStdString();
    EXPECT_EQ(b.geschrieben, 2);
    EXPECT_FALSE(b.utf8);
    QFile f(datei(QStringLiteral("aus.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Decoding with iconv as Windows-1252 proves the bytes on disk. The CR LF pair becomes one
    // blank, not two, and empty subject, level and grade remain as empty fields.
    EXPECT_EQ(
        QString::fromUtf8(iconv(bytes, "UTF-8", "WINDOWS-1252")),
        QStringLiteral("#ASV-01=Zeile 1 Zeile 2, mehr;ASV;;;\r\n#FACH-D-01=Übt fleißig;FACH;D;02;05\r\n"));

    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM Floskeln")));
    EXPECT_EQ(fl->TextImport(datei(QStringLiteral("aus.txt"))).neu, 2);
    // The replaced characters do not come back: the imported text keeps the blank and the comma,
    // and the hand-typed phrase is gone.
    EXPECT_EQ(alle(), (QStringList{"#ASV-01|ASV|Zeile 1 Zeile 2, mehr|NULL|NULL|NULL",
                                   "#FACH-D-01|FACH|Übt fleißig|D|02|05"}));

    // "Ł" and "ź" do not exist in Windows-1252, so this one phrase switches the whole file to
    // UTF-8.
    floskel(QStringLiteral("#ZB-01"), QStringLiteral("ZB"), QStringLiteral("Łódź"));
    const TFloskelBericht u = fl->Export(datei(QStringLiteral("utf8.txt")), TFloskelBedingung{});
    EXPECT_TRUE(u.utf8);
    EXPECT_TRUE(u.zeilen().join('\n').contains(QStringLiteral("UTF-8")));
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM Floskeln")));
    // Three phrases: the two from the first import and the new one.
    EXPECT_EQ(fl->TextImport(datei(QStringLiteral("utf8.txt"))).neu, 3);
    EXPECT_EQ(wert(QStringLiteral("SELECT Floskeltext FROM Floskeln WHERE Kuerzel = '#ZB-01'")).toString(),
              QStringLiteral("Łódź"));

    // Only the filter's phrases, and nothing when it holds no generated code.
    const TFloskelBericht leer =
        fl->Export(datei(QStringLiteral("leer.txt")), TFloskeln::Bedingung({"ALLG", {}, {}, {}}));
    // ALLG has no phrases here, which is a successful export of a file with no bytes, not even a
    // byte order mark.
    EXPECT_TRUE(leer.ok);
    EXPECT_EQ(QFileInfo(datei(QStringLiteral("leer.txt"))).size(), 0);
    EXPECT_FALSE(fl->Export(datei(QStringLiteral("alt.xls")), TFloskelBedingung{}).ok);
    // The refusal has to come before the file is opened, or an empty .xls would be left behind.
    EXPECT_FALSE(QFile::exists(datei(QStringLiteral("alt.xls"))));
}

// The .xlsx export read by openpyxl; imported into an empty table it gives the same phrases with
// line breaks kept. A row without code gets "#" and the count plus one, moved past codes in use.
TEST_P(FloskelnTest, SpreadsheetRoundTripAndGeneratedCodesStayFree)
{
    if (!editortest::openpyxlDa())
        GTEST_SKIP() << "python3-openpyxl (Debian) is not installed";
    floskel(QStringLiteral("#ASV-01"), QStringLiteral("ASV"), QStringLiteral("Zeile 1\nZeile 2; mehr"));
    floskel(QStringLiteral("hand"), QStringLiteral("FACH"), QStringLiteral("Übt"), QStringLiteral("D"),
            QStringLiteral("02"), QStringLiteral("05"));
    const QStringList vorher = alle();
    const QString xlsx = datei(QStringLiteral("floskeln.xlsx"));
    ASSERT_TRUE(fl->Export(xlsx, TFloskelBedingung{}).ok);
    QProcess py;
    // Prints one line per row with "|" between the cells. Line breaks inside a cell become "/",
    // otherwise one phrase would spread over two output lines, and empty cells are printed as
    // nothing.
    py.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                        "for r in ws.iter_rows(values_only=True):\n"
                        "    print('|'.join('' if v is None else str(v).replace('\\n', '/') for v in r))"),
         xlsx});
    ASSERT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"Kürzel|Floskeltext|Gruppe|Fach|Niveau|Jahrgang",
                           "#ASV-01|Zeile 1/Zeile 2; mehr|ASV|||", "hand|Übt|FACH|D|02|05"}));
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM Floskeln")));
    const TFloskelBericht b = fl->TabellenImport(xlsx, false);
    ASSERT_TRUE(b.ok) << b.fehler.toStdString();
    // Unlike the text format, the spreadsheet keeps the hand-typed code, the semicolon and the
    // line break, so the full snapshot must match.
    EXPECT_EQ(alle(), vorher);

    // Rows without code: two phrases counted, "#0003" is taken by hand, so "#0004" and "#0005".
    floskel(QStringLiteral("#0003"), QStringLiteral("ZB"));
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM Floskeln WHERE Kuerzel = 'hand'")));
    SpreadsheetWorkbook wb;
    // Columns as in the export: code, text, group, subject, level, grade. The first two rows need
    // a code, the third meets an existing phrase and the fourth names an unknown group.
    const QStringList zeilen[] = {{"", "Neu eins", "zb", "", "1", "E1"},
                                  {"", "Neu zwei", "ZB", "", "", "7"},
                                  {"#ASV-01", "Ersetzt", "ASV", "", "", ""},
                                  {"", "Unbekannt", "QQ", "", "", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c)
            if (!zeilen[r][c].isEmpty())
                wb.writeText(0, r + 1, c, zeilen[r][c]);
    ASSERT_TRUE(wb.saveXlsx(datei(QStringLiteral("neu.xlsx"))));
    const TFloskelBericht ohne = fl->TabellenImport(datei(QStringLiteral("neu.xlsx")), false);
    EXPECT_EQ(ohne.neu, 2);
    // Skipped are the existing "#ASV-01" and the row with group QQ.
    EXPECT_EQ(ohne.uebersprungen.size(), 2);
    // The lower-case group is matched to ZB, level "1" is padded, and the entrance grade "E1" is
    // stored as "01".
    EXPECT_TRUE(alle().contains(QStringLiteral("#0004|ZB|Neu eins|NULL|01|01")));
    EXPECT_TRUE(alle().contains(QStringLiteral("#0005|ZB|Neu zwei|NULL|NULL|07")));
    EXPECT_TRUE(alle().contains(QStringLiteral("#ASV-01|ASV|Zeile 1\nZeile 2; mehr|NULL|NULL|NULL")))
        << "without overwriting the phrase stays";
    const TFloskelBericht mit = fl->TabellenImport(datei(QStringLiteral("neu.xlsx")), true);
    // Only the row with its own code can overwrite; the rows without one look for a free code
    // again and replace nothing.
    EXPECT_EQ(mit.ueberschrieben, 1);
    EXPECT_TRUE(alle().contains(QStringLiteral("#ASV-01|ASV|Ersetzt|NULL|NULL|NULL")));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, FloskelnTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             // Names the two runs after their database, so a failure shows at once
                             // which one it concerns.
                             return i.param ? std::string("MariaDB") : std::string("SQLite");
                         });

} // namespace
