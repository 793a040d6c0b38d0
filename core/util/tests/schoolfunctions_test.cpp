/*
 * Checks free functions for school data: school years, grade levels, course kinds, marks,
 * certificate kinds, document folders, text alternatives and values or conditions for an export.
 * Most tests run a local table of inputs and expected results through one function and attach the
 * input or a case name to a failure. Course kind lists, the settings path and the directory
 * overrides are state of the whole process, so the tests that use them load or set them first.
 * Tables hold UTF-8 text as char pointers and convert it with QString::fromUtf8, which the umlauts
 * need.
 */
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "core/util/schoolfunctions.h"
#include "core/util/utilerrors.h"

namespace {

// A school year starts on 1 August and carries the number of the calendar year it starts in, so 31
// July 2024 still belongs to 2023. Its twelve months are split evenly: with 4 sections, August to
// October are section 1 and 1 November opens section 2. The section counts 0 and 99 give section
// 1.
TEST(SchoolFunctions, SchoolYearAndSectionOfDates)
{
    const struct
    {
        QDate date;
        int sections;
        int year;
        int section;
    } cases[] = {
        {QDate(2024, 7, 31), 2, 2023, 2},  {QDate(2024, 8, 1), 2, 2024, 1},
        {QDate(2024, 1, 31), 2, 2023, 1},  {QDate(2024, 2, 1), 2, 2023, 2},
        {QDate(2024, 12, 31), 1, 2024, 1}, {QDate(2024, 10, 31), 4, 2024, 1},
        {QDate(2024, 11, 1), 4, 2024, 2},  {QDate(2025, 2, 1), 4, 2024, 3},
        {QDate(2025, 5, 1), 4, 2024, 4},   {QDate(2025, 7, 1), 12, 2024, 12},
        {QDate(2024, 9, 1), 0, 2024, 1},   {QDate(2025, 3, 1), 99, 2024, 1},
    };
    for (const auto &c : cases) {
        int year = 0;
        int section = 0;
        SchoolYearOfDate(c.date, c.sections, year, section);
        EXPECT_EQ(year, c.year) << c.date.toString().toStdString() << " / " << c.sections;
        EXPECT_EQ(section, c.section) << c.date.toString().toStdString() << " / " << c.sections;
    }
    int year = 0;
    int section = 0;
    CurrentSchoolYear(2, year, section);
    // The result depends on the day of the run: from January to July the school year carries the
    // previous calendar year, otherwise the current one.
    EXPECT_TRUE(year == QDate::currentDate().year() || year == QDate::currentDate().year() - 1);
}

TEST(SchoolFunctions, SchoolYearTexts)
{
    EXPECT_EQ(SchuljahrText(2023), QStringLiteral("2023/24"));
    // The second year is cut to two digits and padded with a zero: 1999 + 1 = 2000 gives "00", and
    // 2008 gives "09".
    EXPECT_EQ(SchuljahrText(1999), QStringLiteral("1999/00"));
    EXPECT_EQ(SchuljahrText(2008), QStringLiteral("2008/09"));
    EXPECT_EQ(SchuljahrAbschnittKurz(2023, 2), QStringLiteral("2023/24.2"));
    EXPECT_EQ(SchuljahrAbschnittLang(2023, QStringLiteral("2. Halbjahr")),
              QStringLiteral("2023/24 2. Halbjahr"));
}

TEST(SchoolFunctions, GradeLevels)
{
    // An empty code counts as 0, and "01" gives 14 instead of 1. The letter codes EF, Q1 and Q2
    // continue after 10 as 11, 12 and 13, while E3 gives just its digit.
    const struct
    {
        const char *code;
        int asNumber;
    } numbers[] = {{"", 0}, {"01", 14}, {"05", 5}, {"EF", 11}, {"Q1", 12}, {"Q2", 13}, {"10", 10}, {"E3", 3}};
    for (const auto &c : numbers) {
        EXPECT_EQ(JahrgangAlsZahl(QString::fromUtf8(c.code)), c.asNumber) << c.code;
    }
    // Codes that are neither known nor whole numbers throw, so a caller with unchecked input must
    // be ready for EConvertError. A decimal comma does not help.
    EXPECT_THROW(JahrgangAlsZahl(QStringLiteral("AB")), EConvertError);
    EXPECT_THROW(JahrgangAlsZahl(QStringLiteral("1,5")), EConvertError);

    // The level depends on school form and branch as well as on the code. Q1 is 12 for GE but 11
    // for GY without a branch, and EF is 10 there. With branch GY9, Q2 gives 13. Unlike
    // JahrgangAlsZahl, the function does not throw for "AB" but gives 1, and "-3" passes through
    // as a negative number.
    const struct
    {
        const char *code;
        const char *form;
        const char *branch;
        int stufe;
    } stufen[] = {{"", "GY", "", 0},       {"EF", "GY", "", 10}, {"Q1", "GE", "", 12},
                  {"Q2", "GY", "GY9", 13}, {"Q1", "GY", "", 11}, {"07", "R", "", 7},
                  {"E1", "BK", "", 1},     {"AB", "G", "", 1},   {"-3", "G", "", -3}};
    for (const auto &c : stufen) {
        EXPECT_EQ(KlassenstufeVonJahrgang(QString::fromUtf8(c.code), QString::fromUtf8(c.form),
                                          QString::fromUtf8(c.branch)),
                  c.stufe)
            << c.code << " " << c.form << " " << c.branch;
    }
}

TEST(SchoolFunctions, CourseKindsAndRegulations)
{
    // Case and the trailing digit do not matter for "lk2". EFSP is mapped to the group GK, while
    // ZK comes back as it is.
    EXPECT_EQ(LKGKVonKursart(QStringLiteral("lk2")), QStringLiteral("LK"));
    EXPECT_EQ(LKGKVonKursart(QStringLiteral("EFSP")), QStringLiteral("GK"));
    EXPECT_EQ(LKGKVonKursart(QStringLiteral("ZK")), QStringLiteral("ZK"));
    EXPECT_TRUE(IstAbiturPruefungsordnung(QStringLiteral("apo-gost(c)10/g9")));
    EXPECT_FALSE(IstAbiturPruefungsordnung(QStringLiteral("APO-SI")));
    EXPECT_TRUE(IstBekannteSchulform(QStringLiteral("GE")));
    // The school form is compared with exact case, unlike the regulation name two checks above.
    EXPECT_FALSE(IstBekannteSchulform(QStringLiteral("ge")));
    EXPECT_FALSE(IstBekannteSchulform(QStringLiteral("PS")));
}

TEST(SchoolFunctions, CourseKindListsFromFilesBesideTheProgram)
{
    QTemporaryDir empty;
    // A directory without list files selects the built-in lists, so the following answers do not
    // depend on what an earlier test loaded. The empty course kind counts as a main one, and
    // "wp1nt" is found in lower case.
    KursartenListenLaden(empty.path());
    EXPECT_TRUE(IstHauptkursart(QString()));
    EXPECT_TRUE(IstHauptkursart(QStringLiteral("wp1nt")));
    EXPECT_FALSE(IstHauptkursart(QStringLiteral("ZK")));
    EXPECT_TRUE(IstHauptkursart(QStringLiteral("WPU")));
    EXPECT_TRUE(IstAbiturkursart(QStringLiteral("VTF")));
    EXPECT_FALSE(IstAbiturkursart(QStringLiteral("WPU")));

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Hauptkursarten.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes start with a UTF-8 byte order mark, and the escape \xBF ends before the Z because
    // Z is no hex digit. The CRLF line ends, the empty line and the blank after NEU must not
    // become part of an entry, or ZK and NEU would not be found below.
    f.write("\xEF\xBB\xBFZK\r\n\r\nNEU \r\n");
    f.close();
    KursartenListenLaden(dir.path());
    // The answers asked before the lists were read again do not stay.
    EXPECT_TRUE(IstHauptkursart(QStringLiteral("ZK")));
    EXPECT_TRUE(IstHauptkursart(QStringLiteral("zk")));
    EXPECT_TRUE(IstHauptkursart(QStringLiteral("NEU")));
    // A file replaces the built-in list and does not add to it: WPU was a main course kind before
    // the load and is none afterwards.
    EXPECT_FALSE(IstHauptkursart(QStringLiteral("WPU")));
    EXPECT_TRUE(IstAbiturkursart(QStringLiteral("VTF"))); // no file: the built-in list stays
    // The loaded lists outlive this test, so the built-in ones are put back for whatever runs next
    // in the same process.
    KursartenListenLaden(empty.path());
}

TEST(SchoolFunctions, VocationalSections)
{
    // A code must be an upper-case letter with two digits that form a known pair. A16, A10, C10
    // and D07 show that the numbers have gaps, so a range check would not do. "A+1" has the right
    // length, and a plain number conversion would read "+1" as 1, so the characters themselves
    // count.
    const struct
    {
        const char *code;
        TBKGliederung expected;
    } cases[] = {{"A01", glA01},       {"A09", glA09},       {"A12", glA12},       {"A13", glA13},
                 {"A16", glUnbekannt}, {"A10", glUnbekannt}, {"B10", glB10},       {"C09", glC09},
                 {"C13", glC13},       {"C10", glUnbekannt}, {"D06", glD06},       {"D07", glUnbekannt},
                 {"E07", glE07},       {"E13", glE13},       {"a01", glUnbekannt}, {"A1", glUnbekannt},
                 {"A+1", glUnbekannt}, {"", glUnbekannt},    {"F01", glUnbekannt}};
    for (const auto &c : cases) {
        EXPECT_EQ(BKGliederungAusText(QString::fromUtf8(c.code)), c.expected) << c.code;
    }
    // These checks pin the numeric values of the enumerators. Adding or removing one further up
    // could shift them, which matters wherever the numbers are used instead of the names.
    EXPECT_EQ(int(glE13), 46);
    EXPECT_EQ(int(sfBA), 17);
    EXPECT_EQ(int(aaNaechstesSchuljahrKSA), 6);
}

TEST(SchoolFunctions, GradesAsNumbersAndWords)
{
    // A plus or minus moves the mark by 0.3 for the sections beginning with C: "3-" is 3.3 and
    // "2+" is 1.7, whereas "3-" in B01 stays 3. Text after the sign cancels the shift, as in
    // "2-x". Input without a mark gives 999, so a caller must sort that value out before
    // calculating an average.
    const struct
    {
        const char *note;
        const char *section;
        double value;
    } cases[] = {{"3-", "C02", 3.3}, {"3-", "B01", 3}, {"2+", "C", 1.7}, {"2", "C01", 2},
                 {"2-x", "C01", 2},  {"", "C01", 999}, {"x", "", 999},   {"6", "", 6}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(NoteAlsZahl(QString::fromUtf8(c.note), QString::fromUtf8(c.section)), c.value)
            << c.note;
    }
    // An upper limit belongs to the better word: 1.5 is still "sehr gut" and 1.51 is "gut". Above
    // 4.5 there is no word, so the text is empty.
    const struct
    {
        double average;
        const char *text;
    } words[] = {{1.0, "sehr gut"},     {1.5, "sehr gut"},    {1.51, "gut"}, {2.5, "gut"},
                 {3.5, "befriedigend"}, {4.5, "ausreichend"}, {4.51, ""},    {6.0, ""}};
    for (const auto &c : words) {
        EXPECT_EQ(DurchschnittAlsText(c.average), QString::fromUtf8(c.text)) << c.average;
    }
}

TEST(SchoolFunctions, CertificateKindsAndMaskKeys)
{
    EXPECT_EQ(ZeugnisartBezeichnung(QStringLiteral("jü")), QStringLiteral("Jahreszeugnis - Überspringer"));
    EXPECT_EQ(ZeugnisartBezeichnung(QStringLiteral("XX")), QString());
    // This is the lookup in the other direction, from the full name to the short code. Both
    // directions answer an unknown input with an empty text instead of an error.
    EXPECT_EQ(ZeugnisartKuerzel(QStringLiteral("Überweisungszeugnis")), QStringLiteral("ÜZ"));
    EXPECT_EQ(ZeugnisartKuerzel(QStringLiteral("unbekannt")), QString());
    EXPECT_EQ(DateimaskenSchluessel(QStringLiteral("NVGD")), 16);
    EXPECT_EQ(DateimaskenSchluessel(QStringLiteral("sj")), 12);
    // An unknown mask key gives -1, so the result must be checked before it serves as an index.
    EXPECT_EQ(DateimaskenSchluessel(QStringLiteral("x")), -1);
    const QString guid = NeueGUID();
    // The form is anchored at both ends: braces are part of the text, and lower-case hex digits
    // would fail.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(guid)
                    .hasMatch())
        << guid.toStdString();
    EXPECT_NE(guid, NeueGUID());
}

struct MaskCase
{
    const char *name;
    const char *mask;
    const char *klasse;
    const char *vorname;
    const char *nachname;
    // The whole folder from the mask, always with forward slashes and one at the end.
    const char *folder;
    // The same path cut after the level that holds the student's name. It differs from folder only
    // when the mask goes on below that level, as in "nameThenMore", where "1/" is left out.
    const char *studentFolder;
};

TEST(SchoolFunctions, DocumentFolderFromMask)
{
    // A fixed time is passed in, so that masks with date or time keys do not depend on the clock.
    const QDateTime now(QDate(2025, 3, 4), QTime(9, 8, 7));
    // What follows the last separator of a mask is a file name and is dropped, as "<d>_<z>.pdf"
    // shows. Characters in values that would disturb a path are replaced by the given "_":
    // "../../etc" has six of them before "etc" and becomes "______etc", so a value cannot add a
    // level. The mask's own separators and its drive colon stay. "%%" in the mask yields one
    // percent sign, a percent sign in a value is kept, and an unknown key becomes "?".
    const MaskCase cases[] = {
        {"windowsMask", "C:\\Schule\\<k>\\<nv>\\", "10a", "Max", "Müller", "C:/Schule/10a/Müller, Max/",
         "C:/Schule/10a/Müller, Max/"},
        {"fileBehindFolders", "/docs/<sj>/<NVGD>/<d>_<z>.pdf", "10a", "Max", "Müller",
         "/docs/2024_25/Müller, Max, 03_05_2010/", "/docs/2024_25/Müller, Max, 03_05_2010/"},
        {"nameThenMore", "/docs/<in>/<n>, <v>/<ab>/", "5b", "Eva", "özdemir", "/docs/Ö/özdemir, Eva/1/",
         "/docs/Ö/özdemir, Eva/"},
        {"percentInMaskAndValue", "/docs/<k>%%/<nv>/", "10a", "100%", "Prozent", "/docs/10a%/Prozent, 100%/",
         "/docs/10a%/Prozent, 100%/"},
        {"escapeAttempt", "/docs/<k>/<nv>/", "..", "x", "../../etc", "/docs/__/______etc, x/",
         "/docs/__/______etc, x/"},
        {"separatorsInValues", "/docs/<kl>/<nv>/", "5/a\\b", "<g>", "a:b", "/docs/5_a_b/a_b, _g_/",
         "/docs/5_a_b/a_b, _g_/"},
        {"unknownKey", "/docs/<qq>/<nv>/", "1", "A", "B", "/docs/?/B, A/", "/docs/?/B, A/"},
    };
    for (const MaskCase &c : cases) {
        QString folder;
        QString studentFolder;
        DateinameAusMaske(QString::fromUtf8(c.mask), QStringLiteral("_"), QString(), folder, studentFolder,
                          QStringLiteral("1"), QStringLiteral("2024/25"), QDate(2010, 5, 3),
                          QStringLiteral("10"), QString::fromUtf8(c.klasse), QString::fromUtf8(c.vorname),
                          QString::fromUtf8(c.nachname), now);
        EXPECT_EQ(folder, QString::fromUtf8(c.folder)) << c.name;
        EXPECT_EQ(studentFolder, QString::fromUtf8(c.studentFolder)) << c.name;
    }
}

TEST(SchoolFunctions, IncompleteMasks)
{
    // A mask needs the student's name within one folder level. The first two have no name, the
    // next two have a key without its closing bracket, and the last spreads surname and first name
    // over two levels, although "<n>, <v>" in one level is accepted above. The calls leave out the
    // time, which is optional.
    for (const char *mask : {"/docs/<k>/", "", "/docs/<nv", "/docs/<k/<nv>/", "/docs/<n>/<v>/"}) {
        QString folder;
        QString studentFolder;
        try {
            DateinameAusMaske(QString::fromUtf8(mask), QStringLiteral("_"), QString(), folder, studentFolder,
                              QStringLiteral("1"), QStringLiteral("2024"), QDate(), QString(),
                              QStringLiteral("5a"), QStringLiteral("A"), QStringLiteral("B"));
            // Without this line a mask that is wrongly accepted would let the test pass, since
            // nothing else here notices a missing exception.
            ADD_FAILURE() << "no error for " << mask;
        } catch (const EUtilError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unvollständige Dateimaske!")) << mask;
        }
    }
}

TEST(SchoolFunctions, Alternatives)
{
    // The number for the sex picks a part between the ampersands: 3 the first, 4 the second, 5 the
    // third. With 0 the block stays untouched, while the choice in angle brackets, which depends
    // on being of age, is still made. Brackets without a bar and a lone ampersand are ordinary
    // text. Repeated blocks are all replaced.
    const struct
    {
        int sex;
        bool ofAge;
        const char *text;
        const char *expected;
    } cases[] = {
        {3, false, "&Er%Sie& ist <minderjährig|volljährig>.", "Er ist minderjährig."},
        {4, true, "&Er%Sie& ist <minderjährig|volljährig>.", "Sie ist volljährig."},
        {5, false, "&Er%Sie%Xier& kam", "Xier kam"},
        {0, false, "&Er%Sie& <a|b>", "&Er%Sie& a"},
        {4, false, "<ohne> & <a|b>", "<ohne> & a"},
        {4, false, "&a%b& und &a%b&", "b und b"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AlternativenAuswaehlen(c.sex, c.ofAge, QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
    // The choice counts from one, so 2 picks "b", and the brackets go together with the parts not
    // chosen.
    EXPECT_EQ(AlternativenErsetzen(2, QLatin1Char('['), QLatin1Char(']'), QStringLiteral("x[a/b]y"),
                                   QLatin1Char('/')),
              QStringLiteral("xby"));
    // An opening bracket with no closing one leaves the text as it was.
    EXPECT_EQ(AlternativenErsetzen(2, QLatin1Char('['), QLatin1Char(']'), QStringLiteral("x[a/b"),
                                   QLatin1Char('/')),
              QStringLiteral("x[a/b"));
}

TEST(SchoolFunctions, ExportValues)
{
    // The defaults supply the double quotes, the sex texts, the Ja and Nein texts and the date
    // form expected in this table.
    TExportEinstellungen s;
    const struct
    {
        const char *name;
        QVariant value;
        const char *field;
        // The type letter is case-sensitive: 'B' gives Ja for "+" and 'b' turns the answer round.
        // The sex field ignores the type, since 'I' and 'S' both give a quoted letter. An unknown
        // type gives an empty text.
        char type;
        int start;
        // Start counts from one and takes effect only together with a length: 2 and 3 cut "all"
        // out of "Hallo Welt", while 2 and 0 leave "Hallo" whole.
        int length;
        const char *expected;
    } cases[] = {
        {"empty", QVariant(QString()), "Name", 'S', 0, 0, ""},
        {"null", QVariant(), "Name", 'I', 0, 0, ""},
        {"female", QVariant(4), "GESCHLECHT", 'I', 0, 0, "\"w\""},
        {"male", QVariant(QStringLiteral("3")), "Geschlecht", 'S', 0, 0, "\"m\""},
        {"diverse", QVariant(5), "Geschlecht", 'I', 0, 0, "\"d\""},
        {"other", QVariant(9), "Geschlecht", 'I', 0, 0, "\"o\""},
        {"integer", QVariant(42), "ID", 'I', 0, 0, "42"},
        {"text", QVariant(QStringLiteral("  Max;Muster\r\nZeile\rx\ny ")), "Name", 'S', 0, 0,
         "\"Max Muster Zeile x y\""},
        {"cut", QVariant(QStringLiteral("Hallo Welt")), "Name", 'S', 2, 3, "\"all\""},
        {"cutNeedsBoth", QVariant(QStringLiteral("Hallo")), "Name", 'S', 2, 0, "\"Hallo\""},
        {"date", QVariant(QDate(2024, 8, 1)), "Geburtsdatum", 'D', 0, 0, "01.08.2024"},
        {"dateText", QVariant(QStringLiteral("2024-08-01")), "Geburtsdatum", 'D', 0, 0, "01.08.2024"},
        {"badDate", QVariant(QStringLiteral("kein Datum")), "Geburtsdatum", 'D', 0, 0, ""},
        {"true", QVariant(QStringLiteral("+")), "Aktiv", 'B', 0, 0, "Ja"},
        {"false", QVariant(QStringLiteral("-")), "Aktiv", 'B', 0, 0, "Nein"},
        {"reverse", QVariant(QStringLiteral("+")), "Aktiv", 'b', 0, 0, "Nein"},
        {"unknownType", QVariant(QStringLiteral("x")), "Name", 'X', 0, 0, ""},
    };
    for (const auto &c : cases) {
        // The text starts with other content, so the cases expecting an empty result prove that
        // the function overwrites it and does not merely return early.
        QString text = QStringLiteral("stale");
        ExportFeldwertFormatieren(c.value, QString::fromUtf8(c.field), QLatin1Char(c.type), text, c.start,
                                  c.length, s);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.name;
    }

    TExportEinstellungen iso;
    // Lower-case "mm" has to mean the month here, as the expected "08" shows. In Qt's own date
    // formats it would stand for minutes.
    iso.datumsFormat = QStringLiteral("yyyy-mm-dd");
    iso.datumBegrenzer = QStringLiteral("'");
    iso.weiblich.clear(); // without both texts the sex field is an ordinary field
    QString text;
    ExportFeldwertFormatieren(QVariant(QDate(2024, 8, 1)), QStringLiteral("Datum"), QLatin1Char('D'), text, 0,
                              0, iso);
    EXPECT_EQ(text, QStringLiteral("'2024-08-01'"));
    // With one of the texts cleared, the value 4 goes through the ordinary integer path, so it
    // appears as a bare number.
    ExportFeldwertFormatieren(QVariant(4), QStringLiteral("Geschlecht"), QLatin1Char('I'), text, 0, 0, iso);
    EXPECT_EQ(text, QStringLiteral("4"));
}

TEST(SchoolFunctions, ExportConditions)
{
    // The value is written into the condition itself. Text is trimmed, put in single quotes, and
    // its inner quotes are doubled, so "O'Brien" becomes 'O''Brien'. Numbers stay bare, with a
    // decimal comma turned into a point. If a number is expected and the text is none, the result
    // is false and the condition stays unchanged. An empty text also gives false, but '' is still
    // inserted.
    const struct
    {
        const char *name;
        const char *condition;
        QVariant value;
        ExportFeldArt kind;
        int sectionsPerYear;
        // Divides the sections of a year for the $L mark: 4 sections and 2 changes give 2, while 4
        // and 1 give 4.
        int gradeChanges;
        bool result;
        const char *expected;
    } cases[] = {
        {"noPlaceholder", "Status=2", QVariant(), ExportFeldArt::Text, 2, 1, true, "Status=2"},
        {"previousYear", "Jahr=$V", QVariant(), ExportFeldArt::Text, 2, 1, true, "Jahr=2023"},
        {"number", "Nr=%A", QVariant(), ExportFeldArt::Text, 2, 1, true, "Nr=0"},
        {"textQuoted", "Name=%", QVariant(QStringLiteral(" O'Brien ")), ExportFeldArt::Text, 2, 1, true,
         "Name='O''Brien'"},
        {"injection", "Name=%", QVariant(QStringLiteral("x' or '1'='1")), ExportFeldArt::Text, 2, 1, true,
         "Name='x'' or ''1''=''1'"},
        {"emptyValue", "Name=%", QVariant(QString()), ExportFeldArt::Text, 2, 1, false, "Name=''"},
        {"numeric", "ID=%", QVariant(12), ExportFeldArt::Zahl, 2, 1, true, "ID=12"},
        {"decimal", "Schnitt<%", QVariant(QStringLiteral("2,5")), ExportFeldArt::Zahl, 2, 1, true,
         "Schnitt<2.5"},
        {"notANumber", "ID=%", QVariant(QStringLiteral("1; delete from Schueler")), ExportFeldArt::Zahl, 2, 1,
         false, "ID=%"},
        {"otherKindQuoted", "Datum=%", QVariant(QStringLiteral("01.08.2024")), ExportFeldArt::Sonstig, 2, 1,
         true, "Datum='01.08.2024'"},
        {"allMarks", " SchulNrEigner=# and Jahr=$J and Abschnitt=$A and L=$L ", QVariant(),
         ExportFeldArt::Text, 4, 1, true, "and Jahr=2024 and Abschnitt=2 and L=4"},
        {"twoGradeChanges", "schulnreigner=#L=$L", QVariant(), ExportFeldArt::Text, 4, 2, true, "L=2"},
        {"firstOnly", "$J,$J", QVariant(), ExportFeldArt::Text, 2, 1, true, "2024,$J"},
    };
    for (const auto &c : cases) {
        QString condition = QString::fromUtf8(c.condition);
        // The last three arguments feed the marks: 0 goes to %A, 2 to $A and 2024 to $J, with $V
        // one year less. The school number comparison is cut out in any case, and the rest is
        // trimmed. Of a repeated mark only the first is replaced.
        EXPECT_EQ(ExportPlatzhalterErsetzen(condition, c.value, c.kind, c.sectionsPerYear, c.gradeChanges,
                                            QStringLiteral("123456"), 0, 2, 2024),
                  c.result)
            << c.name;
        EXPECT_EQ(condition, QString::fromUtf8(c.expected)) << c.name;
    }
}

// The bound form: the value travels as a parameter, the text keeps only its name.
TEST(SchoolFunctions, ExportPlatzhalterBindenBindsTheValue)
{
    // Here the inner quotes are not doubled, because the driver receives the value apart from the
    // statement. Numbers are bound as numbers: 12 as a 64-bit integer and "2,5" as the double 2.5.
    // The kind Sonstig binds text, so 7 becomes "7". An empty value gives false and leaves the
    // placeholder in place, unlike the written form above.
    const struct
    {
        const char *name;
        const char *statement;
        QVariant value;
        ExportFeldArt kind;
        bool result;
        const char *expected;
        QVariant bound; // invalid: nothing bound
    } cases[] = {
        {"text", "select a from t where Name=%", QVariant(QStringLiteral(" x' or '1'='1 ")), ExportFeldArt::Text,
         true, "select a from t where Name=:W", QVariant(QStringLiteral("x' or '1'='1"))},
        {"number", "select a from t where ID=%", QVariant(12), ExportFeldArt::Zahl, true,
         "select a from t where ID=:W", QVariant(qlonglong(12))},
        {"decimal", "select a from t where S<%", QVariant(QStringLiteral("2,5")), ExportFeldArt::Zahl, true,
         "select a from t where S<:W", QVariant(2.5)},
        {"notANumber", "select a from t where ID=%", QVariant(QStringLiteral("1 or 1=1")), ExportFeldArt::Zahl,
         false, "select a from t where ID=%", QVariant()},
        {"empty", "select a from t where Name=%", QVariant(QStringLiteral("  ")), ExportFeldArt::Text, false,
         "select a from t where Name=%", QVariant()},
        {"numberMark", "select a from t where Nr=%A and J=$J and V=$V and A=$A and L=$L", QVariant(),
         ExportFeldArt::Text, true, "select a from t where Nr=0 and J=2024 and V=2023 and A=2 and L=4", QVariant()},
        {"ownSchool", "select a from t where SchulNrEigner=# ID=%", QVariant(7), ExportFeldArt::Sonstig, true,
         "select a from t where  ID=:W", QVariant(QStringLiteral("7"))},
    };
    for (const auto &c : cases) {
        QString statement = QString::fromUtf8(c.statement);
        QVariantMap values;
        // The caller chooses the parameter name. It appears as ":W" in the statement and as "W" in
        // the map, so several conditions in one statement would need different names. %A and the
        // dollar marks are still written as text and bind nothing.
        EXPECT_EQ(ExportPlatzhalterBinden(statement, c.value, c.kind, 4, 1, 0, 2, 2024, QStringLiteral("W"), values),
                  c.result)
            << c.name;
        EXPECT_EQ(statement, QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(values.value(QStringLiteral("W")), c.bound) << c.name;
    }
}

TEST(SchoolFunctions, Numbers)
{
    // Both limits belong to the range.
    EXPECT_TRUE(IstImBereich(5, 5, 6));
    EXPECT_FALSE(IstImBereich(7, 5, 6));
    EXPECT_TRUE(IstImBereichFloat(1.5, 1.0, 1.5));
    EXPECT_FALSE(IstImBereichFloat(0.99, 1.0, 1.5));

    // The first number is the count of decimals. Cutting off goes towards zero, so -2.7 becomes
    // -2, while rounding takes a half away from zero: 2.25 becomes 2.3 and -2.25 becomes -2.3.
    const struct
    {
        int n;
        double value;
        double truncated;
        double rounded;
    } cases[] = {
        {1, 2.25, 2.2, 2.3},    {1, 2.24, 2.2, 2.2},    {0, 2.5, 2, 3},
        {0, 2.49, 2, 2},        {2, 1.239, 1.23, 1.24}, {0, -2.7, -2, -3},
        {1, -2.25, -2.2, -2.3}, {1, 2.0, 2.0, 2.0},     {2, 0.0, 0.0, 0.0},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(AbschneidenAufStellen(c.n, c.value), c.truncated) << c.n << " " << c.value;
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.n, c.value), c.rounded) << c.n << " " << c.value;
    }
}

} // namespace

namespace {

TEST(SchoolFunctions, RegistryIntegers)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    // A missing value reads as 0, so a caller cannot tell it from a stored zero.
    EXPECT_EQ(RegistryIntegerLesen(QStringLiteral("Tessil3000\\Test"), QStringLiteral("Zahl")), 0);
    RegistryIntegerSchreiben(17, QStringLiteral("Tessil3000\\Test"), QStringLiteral("Zahl"));
    EXPECT_EQ(RegistryIntegerLesen(QStringLiteral("TESSIL3000\\test"), QStringLiteral("zahl")), 17);
    RegistryIntegerSchreiben(-4, QStringLiteral("Tessil3000\\Test"), QStringLiteral("Zahl"));
    // After writing -4 the result is 0 and not the earlier 17, so negative numbers do not survive
    // the round trip.
    EXPECT_EQ(RegistryIntegerLesen(QStringLiteral("Tessil3000\\Test"), QStringLiteral("Zahl")), 0);
    EXPECT_EQ(RegistryIntegerLesen(QStringLiteral("Tessil3000\\Fehlt"), QStringLiteral("Zahl")), 0);
}

} // namespace

namespace {

TEST(SchoolFunctions, StatisticsDatabasePaths)
{
    QTemporaryDir program;
    QTemporaryDir documents;
    // The two overrides point to different directories, so the checks can tell which one the flag
    // selects: false takes the program directory and true the documents directory.
    util::SetExeDirOverride(program.path());
    util::SetDocumentsDirOverride(documents.path());
    EXPECT_EQ(StatistikDBPfad(false), program.path() + QStringLiteral("/Statistik/StatistikDB.sqlite"));
    EXPECT_EQ(StatistikDBPfad(true), documents.path() + QStringLiteral("/Statistik/StatistikDB.sqlite"));
    EXPECT_EQ(StatistikDBVerbindungstext(true), StatistikDBPfad(true));
    EXPECT_FALSE(IstRemoteSitzung());
    // The overrides belong to the process and would otherwise go on naming directories that
    // disappear at the end of this test.
    util::SetExeDirOverride(QString());
    util::SetDocumentsDirOverride(QString());
}

} // namespace
