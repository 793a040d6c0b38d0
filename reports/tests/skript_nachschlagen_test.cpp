// The school-data lookups of report scripts, called through their registry entries on a school
// database of either kind with a few rows of their own: notes with dates and delimiters, absence
// sums, the grade average, teacher names, school texts, subject groups and the language sequence.

#include <QDateTime>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "formula/parsererrors.h"
#include "masterdata/facheigenschaften.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "reports/skript/nachschlagen.h"
#include "reports/skript/skriptfunktionen.h"
#include "signin/settings.h"

namespace skriptnachschlagentest {

using dm1test::Kind;
using formula::Variant;
using reports::skript::Aufruf;
using reports::skript::FunktionSuchen;
using reports::skript::Lauf;

TEST(SkriptNachschlagenTexte, DelimiterEscapes)
{
    // The C++ literals are escaped themselves, so "\\n" is a backslash and an n. Backslash with n
    // or t, small or capital, gives line feed or tab; with another character both vanish, so
    // "-\\q-" becomes "--" and two backslashes become nothing. A single backslash at the very end
    // has no partner and stays.
    const struct
    {
        const char *trenner, *erwartet;
    } faelle[] = {
        {"\\n", "\n"},   {"\\N", "\n"}, {"\\t", "\t"},
        {"\\T", "\t"},   {"; ", "; "},  {"\\x", ""},
        {"a\\", "a\\"},  {"\\\\", ""},  {"x\\ny\\tz", "x\ny\tz"},
        {"", ""},        {"\\", "\\"},  {"\\n\\", "\n\\"},
        {"-\\q-", "--"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(reports::skript::VermerkTrenner(QString::fromUtf8(f.trenner)),
                  QString::fromUtf8(f.erwartet))
            << f.trenner;
}

TEST(SkriptNachschlagenTexte, AverageWithGermanComma)
{
    // The arguments are the sum of the grades and their number. 7/3 gives "2,33" and 5/3 gives
    // "1,67", so the second decimal is rounded and not cut off. With a count of zero the text is
    // empty and nothing is divided.
    EXPECT_EQ(reports::skript::NotenSchnittText(6, 3), QStringLiteral("2,00"));
    EXPECT_EQ(reports::skript::NotenSchnittText(7, 3), QStringLiteral("2,33"));
    EXPECT_EQ(reports::skript::NotenSchnittText(5, 3), QStringLiteral("1,67"));
    EXPECT_EQ(reports::skript::NotenSchnittText(0, 0), QString());
}

// Fixture that fills a school database of the given kind and calls the script functions by their
// registered names, as a template would. Functions that work on the current student need
// schueler() first; the others take an id or a key as argument.
class SkriptNachschlagen : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        // A null school with a reason means that this kind of database is not available here, and
        // the test is skipped; a null school without a reason is a failure.
        QString skip;
        school = dm1test::sharedSchool(GetParam(), &skip);
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        rest::CreateDM_REST();
        createTessilSettings();
        // Term 12 (2025, first half) is the current one for the school and for all three students.
        // Several rows are there to be left out: term row 106 has SemesterWertung '-' and 100
        // hours, far more than the others, so that counting it by mistake would be obvious.
        // Student 3 has no term row, no notes and no languages, which covers the empty cases.
        const QStringList rows = {
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
            "Schuljahresabschnitts_ID) VALUES (1, '123456', 'GY', 2, 1, 12)",
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (8, 2023, 1), (9, 2023, 2), "
            "(10, 2024, 1), (11, 2024, 2), (12, 2025, 1)",
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SGL, SekStufe, Sichtbar, "
            "Sortierung) "
            "VALUES (1, '7', '07', 'GY', 'SI', '+', 1)",
            "INSERT INTO Schueler (ID, Name, Vorname, Geschlecht, Status, Geloescht, Gesperrt, "
            "Schuljahresabschnitts_ID) VALUES (1, 'Adam', 'Eva', 4, 2, '-', '-', 12), "
            "(2, 'Berg', 'Bert', 3, 2, '-', '-', 12), (3, 'Dorn', 'Dana', 5, 2, '-', '-', 12)",
            // Eva: five graded terms and one that does not count; Bert: one graded term
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Jahr, "
            "Abschnitt, "
            "Jahrgang_ID, WechselNr, SemesterWertung, Wiederholung, SumFehlStd, SumFehlStdU) VALUES "
            "(101, 1, 8, 2023, 1, 1, 0, '+', '-', 1, 0), (102, 1, 9, 2023, 2, 1, 0, '+', '-', 2, 1), "
            "(103, 1, 10, 2024, 1, 1, 0, '+', '+', 3, 0), (104, 1, 11, 2024, 2, 1, 0, '+', '-', 4, 1), "
            "(105, 1, 12, 2025, 1, 1, 0, '+', '-', 5, 2), (106, 1, 11, 2024, 2, 1, 1, '-', '-', 100, 100), "
            "(201, 2, 12, 2025, 1, 1, 0, '+', '-', 7, 3)",
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, StatistikKrz, Sortierung, Sichtbar) "
            "VALUES "
            "(1, 'D', 'Deutsch', 'D', 1, '+'), (2, 'M', 'Mathematik', 'M', 2, '+'), "
            "(3, 'E', 'Englisch', 'E', 3, '+'), (4, 'F7', 'Französisch', 'F', 4, '+'), "
            "(5, 'L6', 'Latein', 'L', 5, '+'), (6, 'PK', 'Projektkurs', 'PX', 6, '+')",
            "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, AufZeugnis, "
            "Hochrechnung, "
            "Lernentw) VALUES (1, 105, 1, '2+', '+', NULL, NULL), (2, 105, 2, '3', '+', 0, NULL), "
            "(3, 105, 3, 'E1', '+', NULL, NULL), (4, 105, 4, '1-', '+', NULL, NULL), "
            "(5, 105, 5, '5', '-', NULL, NULL), (6, 105, 1, '6', '+', 1, NULL), "
            "(7, 105, 6, '2', '-', NULL, ''), (8, 103, 6, '2', '-', NULL, 'Wasser im Wandel'), "
            "(9, 201, 1, '11', '+', NULL, NULL), (10, 201, 2, '13', '+', NULL, NULL)",
            "INSERT INTO K_Vermerkart (ID, Bezeichnung) VALUES (1, 'Lob'), (2, 'Tadel')",
            "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname, Anrede, Titel, Amtsbezeichnung, Sichtbar) "
            "VALUES "
            "(1, 'AB', 'Abel', 'Anna', 'Frau', 'Dr.', 'OStR', '+'), (2, 'cd', 'Cord', 'Carl', 'Herr', '', "
            "NULL, '+')",
            "INSERT INTO EigeneSchule_Texte (ID, Kuerzel, Inhalt) VALUES (1, 'Brief', 'Mit freundlichen "
            "Grüßen'), "
            "(2, 'Leer', '')",
            "INSERT INTO SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ReihenfolgeNr, Referenzniveau) "
            "VALUES "
            "(1, 1, 'E', 1, 'A2'), (2, 1, 'F', 2, 'B1'), (3, 2, 'L', 2, NULL)",
            "INSERT INTO EigeneSchule_Fachklassen (ID, Lernfelder) VALUES (1, 'LF1;LF2')",
            "INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Praktikum) VALUES (1, 1, 1, 'B'), "
            "(2, 1, 2, '+'), (3, 1, 3, 'B'), (4, 2, 1, '-')",
        };
        // One statement per call, so that a failure names the statement that caused it.
        for (const QString &sql : rows)
            ASSERT_TRUE(school->conn.execute(sql))
                << sql.toStdString() << school->conn.lastErrorText().toStdString();
        // Without hour and minute the value is midnight. That matters for the notes, where a time
        // other than midnight is printed and can fall outside a date range.
        const auto tag = [](int j, int m, int d, int h = 0, int min = 0) {
            return QVariant(QDateTime(QDate(j, m, d), QTime(h, min)));
        };
        const QString vermerk = QStringLiteral("INSERT INTO SchuelerVermerke (ID, Schueler_ID, "
                                               "VermerkArt_ID, Bemerkung, Datum) VALUES (?, ?, ?, ?, ?)");
        // The columns are id, student, kind (1 is "Lob", 2 is "Tadel"), text and date. Notes 2 and
        // 3 share a day and differ in the time alone, and note 4 has no date at all; the range and
        // format cases below rest on these.
        const QList<QVariantList> vermerke = {
            {1, 1, 1, "first", tag(2024, 2, 1)},        {2, 1, 1, "second", tag(2024, 2, 3)},
            {3, 1, 1, "late", tag(2024, 2, 3, 10, 30)}, {4, 1, 2, "ohne", QVariant()},
            {5, 1, 2, "tadel", tag(2024, 3, 1)},        {6, 2, 1, "first", tag(2024, 2, 1)},
            {7, 2, 2, "second", tag(2024, 2, 3)},
        };
        for (const QVariantList &v : vermerke)
            ASSERT_TRUE(school->conn.execute(vermerk, v)) << school->conn.lastErrorText().toStdString();
        // Row 1 spans 6 to 10 January, five days, and row 2 spans 3 to 4 February, two days. Row 3
        // has a beginning but no end, so it adds no days. Row 4 belongs to the other student and
        // keeps both dates empty.
        const QString praktikum =
            QStringLiteral("UPDATE Schueler_AllgAdr SET Vertragsbeginn=?, Vertragsende=? WHERE ID=?");
        ASSERT_TRUE(school->conn.execute(praktikum, {tag(2025, 1, 6), tag(2025, 1, 10), 1}));
        ASSERT_TRUE(school->conn.execute(praktikum, {tag(2025, 2, 3), tag(2025, 2, 4), 2}));
        ASSERT_TRUE(school->conn.execute(praktikum, {tag(2025, 3, 3), QVariant(), 3}));

        // The subject groups live in a memory table of the REST module, not in the database, so
        // they are put in by hand. The module must have been created above.
        db::MemTable *fg = rest::DM_REST->mtblFachgruppen;
        for (const auto &[schluessel, text] :
             {std::pair{3, "Fremdsprachen"}, std::pair{7, "Naturwissenschaften"}}) {
            QVariantList row;
            // appendRow gets one value per field in the table's own order. Choosing by field name
            // keeps this independent of that order, and the remaining fields stay null.
            for (int i = 0; i < fg->fieldCount(); ++i) {
                const QString n = fg->field(i)->fieldName();
                row << (n == u"schluessel" ? QVariant(schluessel)
                        : n == u"text"     ? QVariant(QString::fromUtf8(text))
                                           : QVariant());
            }
            ASSERT_TRUE(fg->appendRow(row));
        }

        QString error;
        report = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Set before the data module is initialised, so that messages from its start are recorded
        // too. Tests that expect silence check that meldungen is empty.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen.append(text);
            return util::mrOk;
        });
        dm = std::make_unique<TdmReports>(report.get(), &school->conn);
        dm->Initialisieren();
        // All three students have status 2 and so belong to the selection; schueler() then narrows
        // it to one of them.
        dm->SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Status in (2,6) "
                                          "ORDER BY Schueler.ID"));
        // lauf only borrows the pointer; the fixture's dm remains the owner, so no script function
        // may be called once TearDown has reset it.
        lauf.daten = dm.get();
    }
    void TearDown() override
    {
        // The data module goes first, while its connections, the settings and the REST module
        // still exist. The report connection is a member and is closed only when the fixture
        // itself is destroyed.
        dm.reset();
        // the subject properties cached on the report connection go with it
        FachEigenschaftenFreigeben();
        util::SetMessageDialogHandler({});
        destroyTessilSettings();
        rest::FreeDM_REST();
    }
    // The ASSERT leaves only this helper. The calling test is marked as failed but goes on with
    // whatever student is current.
    void schueler(int id) { ASSERT_TRUE(dm->AbfrageAufMarkierteSchueler(QString::number(id))); }
    // Calls the entry; werte keeps the "var" values written back.
    Variant rufe(const char *name, std::vector<Variant> &werte)
    {
        // An unknown name is reported without ending the test, because ASSERT cannot be used in a
        // function that returns a value. The caller gets an empty Variant.
        const reports::skript::Funktion *f = FunktionSuchen(QString::fromLatin1(name));
        if (!f) {
            ADD_FAILURE() << "not registered: " << name;
            return Variant();
        }
        Aufruf a(lauf, werte);
        return f->koerper(a);
    }
    Variant rufe(const char *name, std::vector<Variant> &&werte)
    {
        // Takes braced argument lists, which cannot bind to the reference of the other overload.
        // The named w is an lvalue, so the call goes to that overload and not back to this one;
        // values written back are lost with w.
        std::vector<Variant> w = std::move(werte);
        return rufe(name, w);
    }
    QString text(const char *name, std::vector<Variant> &&werte)
    {
        return rufe(name, std::move(werte)).toString();
    }

    // The school is shared and not owned here. report is declared before dm so that dm, which
    // works on that connection, is destroyed first even without TearDown.
    dm1test::SchoolDb *school = nullptr;
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    QStringList meldungen;
    Lauf lauf;
};

Variant S(const char *s)
{
    // The literals hold umlauts, as in "Rüge", so they are read as UTF-8.
    return Variant(QString::fromUtf8(s));
}

TEST_P(SkriptNachschlagen, NotesJoinedWithDatesAndDelimiters)
{
    // Student 2 has one note of each kind. An empty kind as first argument takes in both, a name
    // restricts the result to that kind.
    schueler(2);
    // the example of two notes, every kind, with dates and a line feed
    EXPECT_EQ(text("LoadVermerkeEx", {S(""), S("\\n"), Variant(true)}),
              QStringLiteral("01.02.2024: first\n03.02.2024: second"));
    EXPECT_EQ(text("LoadVermerke", {S(""), S("; ")}), QStringLiteral("first; second"));
    EXPECT_EQ(text("LoadVermerke", {S("Lob"), S("; ")}), QStringLiteral("first"));
    EXPECT_EQ(text("LoadVermerke", {S("lob"), S("; ")}), QString()); // capitals count
    // A kind that does not exist gives an empty text and no message, just like a kind without
    // notes.
    EXPECT_EQ(text("LoadVermerke", {S("Rüge"), S("; ")}), QString());

    schueler(1);
    // in the query's order: the note without a date first
    EXPECT_EQ(text("LoadVermerke", {S(""), S(", ")}), QStringLiteral("ohne, first, second, late, tadel"));
    // The note without a date needs a substitute when dates are asked for: here it prints as
    // 01.01.1900, while LoadVermerkeVonBis below prints the same note as 30.12.1899.
    EXPECT_EQ(text("LoadVermerkeEx", {S("Tadel"), S("\\t"), Variant(true)}),
              QStringLiteral("01.01.1900: ohne\t01.03.2024: tadel"));
    // A time is printed only if it is not midnight, so two notes of the same day look different
    // here.
    EXPECT_EQ(text("LoadVermerkeEx", {S("Lob"), S(" | "), Variant(true)}),
              QStringLiteral("01.02.2024: first | 03.02.2024: second | 03.02.2024 10:30:00: late"));
    // The unknown escape leaves an empty delimiter, so the texts run together.
    EXPECT_EQ(text("LoadVermerkeEx", {S("Lob"), S("\\x"), Variant(false)}),
              QStringLiteral("firstsecondlate"));

    // date ranges: the end day as its midnight, the note of 10:30 on it falls outside
    const struct
    {
        const char *art, *von, *bis;
        bool mitDatum;
        const char *erwartet;
    } faelle[] = {
        {"Lob", "01.02.2024", "03.02.2024", true, "01.02.2024: first\n03.02.2024: second"},
        {"Lob", "02.02.2024", "", false, "second\nlate"},
        {"Lob", "", "02.02.2024", false, "first"},
        {"", "", "", false, "ohne\nfirst\nsecond\nlate\ntadel"},
        {"Tadel", "", "30.12.1899", true, "30.12.1899: ohne"},
        {"Tadel", "31.12.1899", "", true, "01.03.2024: tadel"},
        {"Lob", "4.2.2024", "1.3.2024", false, ""},
    };
    // An empty bound leaves that side open, and days may be written with one digit. The undated
    // note counts as 30.12.1899: a range ending on that day contains it, one starting on
    // 31.12.1899 does not. For "Lob" from 4.2.2024 nothing is left, since the last such note is
    // from 3 February.
    for (const auto &f : faelle)
        EXPECT_EQ(text("LoadVermerkeVonBis", {S(f.art), S("\\n"), S(f.von), S(f.bis), Variant(f.mitDatum)}),
                  QString::fromUtf8(f.erwartet))
            << f.art << " " << f.von << " " << f.bis;
    // A day that does not exist, a word and a date with something behind it must raise an error.
    // Taking them for an open bound would quietly print too many notes.
    for (const char *falsch : {"31.02.2024", "morgen", "2024-02-01x"})
        EXPECT_THROW(rufe("LoadVermerkeVonBis", {S("Lob"), S(";"), S(falsch), S(""), Variant(false)}),
                     formula::EConvertError)
            << falsch;
    // The upper bound is checked as strictly as the lower one.
    EXPECT_THROW(rufe("LoadVermerkeVonBis", {S("Lob"), S(";"), S(""), S("x"), Variant(false)}),
                 formula::EConvertError);
    // the notes pipeline stays where it was
    EXPECT_EQ(dm->QueryByName(QStringLiteral("qryVermerke"))->recNo(), 1);
    EXPECT_TRUE(meldungen.isEmpty()) << qPrintable(meldungen.join(u'\n'));
}

TEST_P(SkriptNachschlagen, AbsenceHoursOfTheTwoNewestGradedTerms)
{
    // Student 1 has 5 and 2 hours in 2025/1 and 4 and 1 in 2024/2, which makes 9 and 3; row 106 of
    // the same 2024/2 does not count, nor do the older terms. Student 2 has one term only, 7 and
    // 3. A student without terms and an unknown id both give zero.
    const struct
    {
        int schueler, fehl, unentschuldigt;
    } faelle[] = {{1, 9, 3}, {2, 7, 3}, {3, 0, 0}, {999, 0, 0}};
    for (const auto &f : faelle) {
        // The function returns nothing itself and writes its sums into the second and third
        // argument. They start at -5, so a zero afterwards proves that it was written.
        std::vector<Variant> w{Variant(qint32(f.schueler)), Variant(qint32(-5)), Variant(qint32(-5))};
        EXPECT_TRUE(rufe("SummeFehlStunden", w).isEmpty());
        EXPECT_EQ(w[1].toInt(), f.fehl) << f.schueler;
        EXPECT_EQ(w[2].toInt(), f.unentschuldigt) << f.schueler;
    }
    // the shared query is closed again and binds by name for its other users
    db::Query *ro = dm->QryRO();
    EXPECT_FALSE(ro->isActive());
    EXPECT_TRUE(ro->positionalParams().isEmpty());
    EXPECT_TRUE(ro->paramCheck());
    // Descending order is what makes the first two rows the newest terms. The text is compared
    // literally, including the blank before the comma.
    EXPECT_TRUE(dm->ReportSQLHolder()
                    .SQLText(QStringLiteral("DMR"), QStringLiteral("FqryRO"))
                    .contains(QStringLiteral("ORDER BY Jahr DESC , Abschnitt DESC")));
}

TEST_P(SkriptNachschlagen, GradeAverageOfTheCurrentTerm)
{
    // For student 1 the grades 2+, 3 and 1- count as 2, 3 and 1: the sum 6 over three grades is
    // "2,00", the best 1, the worst 3. The 3 has a projection flag of 0, which counts like an
    // empty one. Student 3 has no grades, so 10 and -1 are what remains when no grade has replaced
    // them.
    const struct
    {
        int schueler, beste, schlechteste;
        const char *schnitt;
    } faelle[] = {
        // 2+, 3, E1 (no number), 1- on the certificate; a 5 off it and a projected 6 left out
        {1, 1, 3, "2,00"},
        // point grades "11" and "13" count by their first digit
        {2, 1, 1, "1,00"},
        // no term row in the current term
        {3, 10, -1, ""},
    };
    for (const auto &f : faelle) {
        // The "x" shows that the average is overwritten even when the result is an empty text.
        std::vector<Variant> w{Variant(qint32(f.schueler)), Variant(qint32(0)), Variant(qint32(0)), S("x")};
        rufe("NotenDurchschnitt", w);
        EXPECT_EQ(w[1].toInt(), f.beste) << f.schueler;
        EXPECT_EQ(w[2].toInt(), f.schlechteste) << f.schueler;
        EXPECT_EQ(w[3].toString(), QString::fromUtf8(f.schnitt)) << f.schueler;
    }
}

TEST_P(SkriptNachschlagen, TeacherNamePartsAndUnknownTeacher)
{
    // The parts are surname, first name, form of address, title and official title. Each filled
    // part ends with a blank and an empty or null one gives nothing, so a template can join them
    // without double blanks. For an unknown teacher the first part repeats the given short name
    // and the last one says "nicht gefunden".
    const struct
    {
        const char *kuerzel;
        QStringList teile;
    } faelle[] = {
        {"AB", {"Abel ", "Anna ", "Frau ", "Dr. ", "OStR "}}, {"cd", {"Cord ", "Carl ", "Herr ", "", ""}},
        {"CD", {"CD", "", "", "", "nicht gefunden"}}, // capitals count
        {"XY", {"XY", "", "", "", "nicht gefunden"}},         {"", {"", "", "", "", "nicht gefunden"}},
    };
    for (const auto &f : faelle) {
        // The letters are placeholders: a part that the function left untouched would show up as
        // its letter.
        std::vector<Variant> w{S(f.kuerzel), S("a"), S("b"), S("c"), S("d"), S("e")};
        rufe("LehrerDatenLaden", w);
        QStringList teile;
        // Index 0 is the short name passed in; the results start at 1.
        for (int i = 1; i <= 5; ++i)
            teile << w[size_t(i)].toString();
        EXPECT_EQ(teile, f.teile) << f.kuerzel;
    }
}

TEST_P(SkriptNachschlagen, SchoolTextsGroupsAndCatalogueLookups)
{
    // The internship, project course and language lookups take no student id, so they answer for
    // the student chosen here.
    schueler(1);
    // The subject lookups go through the statistics code: "F7" leads to F, which is second in
    // Eva's sequence with level B1, while "L6" leads to L, which she does not have. The repeated
    // year comes from her term row 103, marked '+' in 2024/1, and prints as "2024/25: 07".
    const struct
    {
        const char *name;
        std::vector<Variant> werte;
        Variant erwartet;
    } faelle[] = {
        {"SchulText", {S("Brief")}, S("Mit freundlichen Grüßen")},
        {"SchulText", {S("brief")}, S("nicht gefunden")},
        {"SchulText", {S("Leer")}, S("")},
        {"GetFachgruppe", {Variant(qint32(3))}, S("Fremdsprachen")},
        {"GetFachgruppe", {Variant(qint32(99))}, S("Fachgruppe 99 nicht gefunden")},
        {"LookupSprachenfolge", {S("F")}, Variant(true)},
        {"LookupSprachenfolge", {S("L")}, Variant(false)}, // a subject, not in Eva's sequence
        {"LookupSprachenfolge", {S("X")}, Variant(false)}, // no subject
        {"LookupSprachenfolge", {S("")}, Variant(false)},
        {"GeRNiveauAusFachKrz", {S("F7")}, S("B1")},
        {"GeRNiveauAusFachKrz", {S("L6")}, S("")},
        {"SprachenfolgeAusFachKrz", {S("F7")}, S("2")},
        {"SprachenfolgeAusFachKrz", {S("E")}, S("1")},
        {"SprachenfolgeAusFachKrz", {S("D")}, S("")},
        {"StatistikKuerzelAusFachKuerzel", {S("F7")}, S("F")},
        {"StatistikKuerzelAusFachKuerzel", {S("ZZ")}, S("")},
        {"Wiederholungen", {Variant(qint32(1))}, S("2024/25: 07")},
        {"Wiederholungen", {Variant(qint32(2))}, S("")},
        {"PraktikumsTage", {Variant(true)}, Variant(qint32(5))},
        {"PraktikumsTage", {Variant(false)}, Variant(qint32(7))},
        {"LernfelderZuFachklasse", {Variant(qint32(1))}, S("LF1;LF2")},
        {"LernfelderZuFachklasse", {Variant(qint32(2))}, S("")},
        {"ThemAProjektkurs", {}, S("Wasser im Wandel")},
        {"ThemaProjektkurs", {}, S("Wasser im Wandel")},
    };
    // PraktikumsTage with true counts only the rows marked 'B', here the five days of January;
    // with false the two days of February are added. The project topic is empty in the current
    // term, so the text comes from the earlier term row 103.
    for (const auto &f : faelle) {
        // A copy, because the call may write into its arguments and the table is const.
        std::vector<Variant> w = f.werte;
        const Variant r = rufe(f.name, w);
        // The type is compared as well, since the number 5 and the text "5" look the same after
        // toString().
        EXPECT_EQ(r.type(), f.erwartet.type()) << f.name;
        EXPECT_EQ(r.toString(), f.erwartet.toString())
            << f.name << " " << (w.empty() ? "" : qPrintable(w[0].toString()));
    }
    // Student 2 has Latin and no French, the reverse of Eva, so the answers must change with the
    // current student and not stay from the last one.
    schueler(2);
    EXPECT_TRUE(rufe("LookupSprachenfolge", {S("L")}).toBool());
    EXPECT_FALSE(rufe("LookupSprachenfolge", {S("F")}).toBool());
    // This student has no project course among the grades, which gives an empty text.
    EXPECT_EQ(text("ThemAProjektkurs", {}), QString());
    EXPECT_TRUE(meldungen.isEmpty()) << qPrintable(meldungen.join(u'\n'));
}

// Every TEST_P above runs once for each kind of database and has to give the same results on both.
INSTANTIATE_TEST_SUITE_P(Datenbanken, SkriptNachschlagen, testing::Values(Kind::SQLite, Kind::MariaDB),
                         [](const testing::TestParamInfo<Kind> &i) {
                             // The returned text becomes part of the test name, where googletest
                             // wants letters, digits and underscores only, and no name twice. A
                             // further kind would need its own branch here.
                             return std::string(i.param == Kind::SQLite ? "SQLite" : "MariaDB");
                         });

} // namespace skriptnachschlagentest
