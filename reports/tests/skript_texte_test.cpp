// The text, number and school-year functions of the report scripts, called through their registry
// entries as a script's call reaches them; the grade-definition file read from a real file.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "formula/parsererrors.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/skript/texte.h"
#include "reports/tests/scopedanswerer.h"

namespace skripttextetest {

using reports::skript::Aufruf;
using reports::skript::FunktionSuchen;
using reports::skript::Lauf;

// Throws on an unknown name, so a mistyped entry ends the test with that name instead of a null
// dereference. The run object is created anew for each call, so nothing kept in it carries over;
// what one call leaves for the next, such as the list behind NotenTexte(), lives outside it.
formula::Variant rufe(const char *name, std::vector<formula::Variant> werte)
{
    const reports::skript::Funktion *f = FunktionSuchen(QString::fromLatin1(name));
    if (!f)
        throw std::runtime_error(std::string("unbekannt: ") + name);
    Lauf lauf;
    // The call works on this function's own copy of the values, so a table row passed in stays as
    // written even if a body writes to its arguments.
    Aufruf a(lauf, werte);
    return f->koerper(a);
}

QString text(const char *name, std::vector<formula::Variant> werte)
{
    return rufe(name, std::move(werte)).toString();
}

// Decodes as UTF-8 so that umlauts and the euro sign in the tables arrive as single characters.
formula::Variant T(const char *s)
{
    return formula::Variant(QString::fromUtf8(s));
}

// The parameter type pins the argument to 32 bits, the type the signatures call Integer.
formula::Variant Z(qint32 i)
{
    return formula::Variant(i);
}

// The message of the interpreter exception the call throws; empty when it throws none.
template <class E>
QString fehler(const char *name, std::vector<formula::Variant> werte)
{
    // Catches E and what derives from it. An exception of another type leaves the function and
    // fails the test, so a comparison with the returned message checks the exception type as well.
    try {
        rufe(name, std::move(werte));
    } catch (const E &e) {
        return e.message();
    }
    return {};
}

TEST(SkriptTexte, RegistriertMitKlasseKategorieUndSignatur)
{
    const struct
    {
        // The signature is compared character by character, including its own capitals: the entry
        // is named LoadNotenListe while its signature says LoadNotenliste.
        const char *name, *klasse, *kategorie, *signatur;
    } faelle[] = {
        {"ZensurToStr", "TZensurKlartextFunction", "Kelv-Allgemein", "function ZensurToStr(aZensur: String): String;"},
        {"ShortDayNames", "TShOrtDayNameSFunction", "Kelv-Allgemein", "function ShortDayNames(aTag: Integer): String;"},
        {"EinzelElement", "TEinzelElementFunction", "Kelv-Allgemein",
         "function EinzelElement(text, trennzeichen: string; position: integer ): string;"},
        {"LoadNotenListe", "TSetNotenListeFunction", "Kelv-Allgemein", "procedure LoadNotenliste(aFileName: String);"},
        {"JahrgangsListe", "TJahrgangsIntervallFunction", "Kelv-Tessil",
         "function JahrgangsListe(Const aEndJG: String; const aDiff: Integer): String;"},
        {"SelectNotenListe", "TSetNotenListePromptFunction", "Eingabe und Auswahl", "procedure SelectNotenliste;"},
        {"QuotedStr", "TQuotedStrFunction", "Hilfsfunktionen", "function QuotedStr(Const Value: String): String;"},
    };
    for (const auto &f : faelle) {
        const reports::skript::Funktion *e = FunktionSuchen(QString::fromLatin1(f.name));
        // Must be an ASSERT, because the lines below dereference the entry.
        ASSERT_TRUE(e) << f.name;
        EXPECT_STREQ(e->name, f.name);
        EXPECT_STREQ(e->klasse, f.klasse);
        EXPECT_EQ(reports::skript::KategorieText(e->kategorie), QString::fromUtf8(f.kategorie)) << f.name;
        EXPECT_STREQ(e->signatur, f.signatur);
    }
    // the spellings of the signature and capitals reach the same entry
    EXPECT_EQ(FunktionSuchen(QStringLiteral("LoadNotenliste")), FunktionSuchen(QStringLiteral("LOADNOTENLISTE")));
    // Compares addresses, not contents: both spellings have to lead to one and the same table
    // entry.
    EXPECT_EQ(FunktionSuchen(QStringLiteral("SelectNotenliste")), FunktionSuchen(QStringLiteral("selectnotenliste")));
}

// Zahlwort spells digit by digit with a blank before each word, so "12" becomes " Eins Zwei".
// Without a separator " Komma Null" is added; "3." has one but no digits after it and stops at "
// Komma". Point and comma count alike, while the minus and the euro sign yield no word.
// ZensurToStr ignores the tendency in "2-" and "1+" and answers a line of dashes for an empty or
// unknown grade.
TEST(SkriptTexte, TexteUndZahlen)
{
    // Anrede compares the form of address exactly: "herr" is not recognised, which leaves the bare
    // surname and a comma. GeschlechtToString picks the first text for 3 and the second for the
    // other values tried. ReplaceTextEx respects capitals and returns the text unchanged when the
    // search text is empty.
    const struct
    {
        const char *name;
        // Arguments in the order of the script signature; EinzelElement, for example, takes text,
        // separator and a position counted from 1, so 0 and 4 on "a;b;c" both give an empty text.
        std::vector<formula::Variant> werte;
        const char *erwartet;
    } faelle[] = {
        {"ZensurToStr", {T("2-")}, "gut"},
        {"ZensurToStr", {T("E1")}, "mit besonderem Erfolg teilgenommen"},
        {"ZensurToStr", {T("nt")}, "(nicht teilgenommen)"},
        {"ZensurToStr", {T("1+")}, "sehr gut"},
        {"ZensurToStr", {T("")}, "--------------------"},
        {"ZensurToStr", {T("7")}, "--------------------"},
        {"Zahlwort", {T("2,5")}, " Zwei Komma Fünf"},
        {"Zahlwort", {T("2.5")}, " Zwei Komma Fünf"},
        {"Zahlwort", {T("12")}, " Eins Zwei Komma Null"},
        {"Zahlwort", {T("")}, " Komma Null"},
        {"Zahlwort", {T("3.")}, " Drei Komma"},
        {"Zahlwort", {T("-1,07 €")}, " Eins Komma Null Sieben"},
        {"Anrede", {T("Herr"), T("Dr."), T("Weber"), T(""), T(""), T("")}, "Sehr geehrter Herr Dr. Weber,"},
        {"Anrede", {T("Frau"), T(""), T("Kahn"), T("Herrn"), T("Prof."), T("Kahn")},
         "Sehr geehrte Frau Kahn, sehr geehrter Herr Prof. Kahn,"},
        {"Anrede", {T("herr"), T(""), T("Lux"), T(""), T(""), T("")}, "Lux,"},
        {"GeschlechtToString", {Z(3), T("Schüler"), T("Schülerin")}, "Schüler"},
        {"GeschlechtToString", {Z(4), T("Schüler"), T("Schülerin")}, "Schülerin"},
        {"GeschlechtToString", {Z(0), T("Schüler"), T("Schülerin")}, "Schülerin"},
        {"GeschlechtToString", {Z(5), T("Schüler"), T("Schülerin")}, "Schülerin"},
        {"ReplaceTextEx", {T("Der Schüler, der schüler"), T("Schüler"), T("Schülerin")}, "Der Schülerin, der schüler"},
        {"ReplaceTextEx", {T("abc"), T(""), T("x")}, "abc"},
        {"ReplaceTextEx", {T("a.b.c"), T("."), T("")}, "abc"},
        {"QuotedStr", {T("O'Neil")}, "'O''Neil'"},
        {"QuotedStr", {T("")}, "''"},
        {"EinzelElement", {T("a;b;c"), T(";"), Z(2)}, "b"},
        {"EinzelElement", {T("a;b;c"), T(";"), Z(4)}, ""},
        {"EinzelElement", {T("a;b;c"), T(";"), Z(0)}, ""},
        {"RtfToPlaintext", {T("")}, ""},
        {"RtfToPlaintext", {T("{\\rtf1\\ansi Guten {\\b Tag}}")}, "Guten Tag"},
        {"LongDayNames", {Z(1)}, "Sonntag"},
        {"LongDayNames", {Z(7)}, "Samstag"},
        {"ShortDayNames", {Z(2)}, "Mo"},
        {"ShortDayNames", {Z(4)}, "Mi"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(text(f.name, f.werte), QString::fromUtf8(f.erwartet)) << f.name << " " << f.erwartet;

    // The count is the number of separators plus one, so "a;" has two elements, the second one
    // empty. The empty text is the exception and counts 0. A separator of several characters is
    // matched as a whole.
    const struct
    {
        const char *text, *trenner;
        qint32 anzahl;
    } anzahl[] = {{"", ";", 0}, {"a", ";", 1}, {"a;b;c", ";", 3}, {"a;", ";", 2}, {"a, b, c", ", ", 3}};
    for (const auto &f : anzahl) {
        const formula::Variant v = rufe("AnzahlElemente", {T(f.text), T(f.trenner)});
        EXPECT_EQ(v.toInt(), f.anzahl) << f.text;
    }
}

TEST(SkriptTexte, WochentageAusserhalbEinsBisSiebenSindEinBereichsfehler)
{
    for (const char *name : {"LongDayNames", "ShortDayNames"}) {
        // 0 and 8 are the direct neighbours of the valid range 1 to 7.
        for (qint32 tag : {0, 8, -1}) {
            EXPECT_EQ(fehler<formula::ERangeError>(name, {Z(tag)}), QStringLiteral("Range check error"))
                << name << " " << tag;
        }
    }
}

TEST(SkriptTexte, Schuljahre)
{
    // The second year is cut to two digits and padded with a zero: 1999 + 1 = 2000 gives "00",
    // 2008 gives "09". The term is appended when it is positive; 0 and -1 leave it out together
    // with its point.
    const struct
    {
        qint32 jahr, abschnitt;
        const char *erwartet;
    } faelle[] = {{2024, 1, "2024/25.1"}, {2008, 0, "2008/09"}, {1999, 2, "1999/00.2"}, {2009, -1, "2009/10"}};
    for (const auto &f : faelle)
        EXPECT_EQ(text("SchuljahrToStr", {Z(f.jahr), Z(f.abschnitt)}), QString::fromUtf8(f.erwartet));
    // no overflow at the end of the integers
    EXPECT_FALSE(text("SchuljahrToStr", {Z(2147483647), Z(0)}).isEmpty());
}

TEST(SkriptTexte, SchuljahrMitFormat)
{
    // The arguments are year, following year in two digits, and term: 2024, 25, 1. An explicit
    // index moves the position for what follows, so in "%2:d. Abschnitt, %0:d/%d" the last %d
    // takes argument 1, which is 25. Precision pads with zeros and does not count the sign, hence
    // "-005"; width pads with blanks. The empty format pads the second year with a blank, "2008/
    // 9", unlike SchuljahrToStr.
    const struct
    {
        qint32 jahr, abschnitt;
        const char *format;
        // True puts the term in front of the two years, so the first %d of the format receives it:
        // "[%4d]" prints the 1, not 2008.
        bool vorn;
        const char *erwartet;
    } faelle[] = {
        {2008, 0, "", false, "2008/ 9"},
        {2024, 1, "", false, "2024/25.1"},
        {2024, 1, "%d/%d - %d. Halbjahr", false, "2024/25 - 1. Halbjahr"},
        {2024, 2, "%d. Halbjahr %d/%d", true, "2. Halbjahr 2024/25"},
        {2008, 1, "%d/%.2d", false, "2008/09"},
        {2008, 1, "%d/%2d", false, "2008/ 9"},
        {2008, 1, "[%-4d]", true, "[1   ]"},
        {2008, 1, "[%4d]", true, "[   1]"},
        {2024, 1, "%2:d. Abschnitt, %0:d/%d", false, "1. Abschnitt, 2024/25"},
        {2024, 1, "100%% %d", false, "100% 2024"},
        {2024, 1, "Schuljahr", false, "Schuljahr"},
        {2024, 1, "%D", false, "2024"},
        {-5, 1, "%.3d", false, "-005"},
        {2024, 1, "%1", false, ""}, // refused, see below
    };
    for (const auto &f : faelle) {
        // This format has no result to compare; its exception is checked in the loop below.
        if (QString::fromUtf8(f.format) == QLatin1String("%1"))
            continue;
        EXPECT_EQ(text("SchuljahrToStrEx", {Z(f.jahr), Z(f.abschnitt), T(f.format), formula::Variant(f.vorn)}),
                  QString::fromUtf8(f.erwartet))
            << f.format;
    }
    // anything but whole numbers, "%%" and up to three arguments ends the script
    for (const char *format : {"%s", "%1", "%d %d %d %d", "%3:d", "%*d", "%", "%f", "%x", "%2.2f", "%2.2s",
                               "%n", "%p", "%10000d", "%-d%", "%.99999d"}) {
        // The message quotes the whole format. "%d %d %d %d" and "%3:d" both ask for a fourth
        // argument, as indexes start at 0.
        EXPECT_EQ(fehler<formula::EConvertError>("SchuljahrToStrEx",
                                                 {Z(2024), Z(1), T(format), formula::Variant(false)}),
                  QStringLiteral("Ungültiges Format: ") + QString::fromUtf8(format))
            << format;
    }
}

TEST(SkriptTexte, Jahrgangslisten)
{
    // The list ends at the given grade and reaches back by the difference, so 2 yields three
    // entries. EF and Q1 stand in the places of 10 and 11, and "Q1" with 2 gives 09, EF, Q1.
    // Grades are matched exactly: "1" and "ef" are unknown and give an empty text whatever the
    // difference, as a negative difference does too.
    const struct
    {
        const char *ende;
        qint32 diff;
        const char *erwartet;
    } faelle[] = {
        {"Q1", 2, "09,EF,Q1"}, {"10", 3, "07,08,09,10"}, {"EF", 0, "EF"}, {"Q2", 0, "Q2"}, {"1", 0, ""},
        {"ef", 0, ""},         {"13", 12, "01,02,03,04,05,06,07,08,09,10,11,12,13"},       {"Q2", -1, ""},
        {"", 0, ""},           {"xx", 99, ""}, {"05", 4, "01,02,03,04,05"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(text("JahrgangsListe", {T(f.ende), Z(f.diff)}), QString::fromUtf8(f.erwartet)) << f.ende;
    // "03" has index 2, and 2 - 3 = -1 is the index reported.
    EXPECT_EQ(fehler<formula::ERangeError>("JahrgangsListe", {T("03"), Z(3)}),
              QStringLiteral("List index out of bounds (-1)"));
    // "Q1" has index 10, and 10 - 2147483647 = -2147483637 still fits into 32 bits.
    EXPECT_EQ(fehler<formula::ERangeError>("JahrgangsListe", {T("Q1"), Z(2147483647)}),
              QStringLiteral("List index out of bounds (-2147483637)"));
}

// The grade texts are state of the whole process, not of a run, so each test of this fixture puts
// the six standard entries back when it ends.
class SkriptTexteNotenliste : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // back to the start state for the other tests
        QFile f(m_dir.filePath(QStringLiteral("standard.ndf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Noten]\r\n1=sehr gut\r\n2=gut\r\n3=befriedigend\r\n4=ausreichend\r\n5=mangelhaft\r\n"
                "6=ungen\xc3\xbcgend\r\n");
        // Closing flushes the buffered bytes; the loader opens the file by its name and would
        // otherwise find it incomplete.
        f.close();
        ASSERT_TRUE(reports::skript::NotenTexteLaden(f.fileName()));
    }
    // Writes the bytes unchanged, so a test decides the encoding itself. The file is closed when f
    // goes out of scope, before the caller uses the returned path.
    QString datei(const char *name, const QByteArray &inhalt)
    {
        QFile f(m_dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        return f.fileName();
    }
    QTemporaryDir m_dir;
};

TEST_F(SkriptTexteNotenliste, StartwerteUndLadenAusDerIniDatei)
{
    // Holds whether this test runs first or after another of the fixture, since TearDown restores
    // the same six entries.
    EXPECT_EQ(reports::skript::NotenTexte().first(), QStringLiteral("1=sehr gut"));
    EXPECT_EQ(reports::skript::NotenTexte().size(), 6);
    // Windows-1252 as the Windows clients write it; the section name in other capitals
    const QString ndf = datei("Worte.ndf", "[Allgemein]\r\nName=Eigene\r\n[noten]\r\n1=hervorragend\r\n"
                                           "2=gut\r\n6=ungen\xfcgend\r\n[Sonst]\r\nx=y\r\n");
    rufe("LoadNotenliste", {formula::Variant(ndf)});
    // The lines of the sections before and after are left out, and the byte 0xFC has become "ü".
    EXPECT_EQ(reports::skript::NotenTexte(),
              (QStringList{QStringLiteral("1=hervorragend"), QStringLiteral("2=gut"), QStringLiteral("6=ungenügend")}));
    // a missing file changes nothing, nor does a folder
    rufe("LoadNotenListe", {formula::Variant(m_dir.filePath(QStringLiteral("fehlt.ndf")))});
    rufe("LoadNotenListe", {formula::Variant(m_dir.path())});
    rufe("LoadNotenListe", {T("")});
    // Still the three entries loaded from Worte.ndf, neither emptied nor reset to the six.
    EXPECT_EQ(reports::skript::NotenTexte().size(), 3);
    // a file without the section empties the list
    rufe("LoadNotenListe", {formula::Variant(datei("leer.ndf", "[Andere]\r\n1=a\r\n"))});
    EXPECT_TRUE(reports::skript::NotenTexte().isEmpty());
}

TEST_F(SkriptTexteNotenliste, AuswahlImDateidialog)
{
    const QString ndf = datei("Auswahl.ndf", "[Noten]\r\n1=Eins\r\n");
    QList<ui::ModalRequest> gefragt;
    QString antwort;
    // Captures by reference, so assigning antwort later changes the next answer. Both captured
    // variables are declared before the answerer and therefore outlive it. The empty string stands
    // for a cancelled dialog.
    reportstest::ScopedAnswerer antworter([&](const ui::ModalRequest &r) -> QVariant {
        gefragt << r;
        return antwort;
    });
    // cancelled: nothing changes
    rufe("SelectNotenListe", {});
    // Stops here if no dialog was asked for, as the next lines index the list.
    ASSERT_EQ(gefragt.size(), 1);
    EXPECT_EQ(gefragt[0].kind, ui::ModalRequest::OpenFileName);
    EXPECT_EQ(gefragt[0].directory, QStringLiteral("*.ndf"));
    EXPECT_EQ(gefragt[0].filter, QStringLiteral("Notendefinitionsdateien (*.ndf);;Alle Dateien (*)"));
    EXPECT_EQ(reports::skript::NotenTexte().size(), 6);
    // a file that is gone by now changes nothing
    antwort = m_dir.filePath(QStringLiteral("weg.ndf"));
    rufe("SelectNotenliste", {});
    EXPECT_EQ(reports::skript::NotenTexte().size(), 6);
    antwort = ndf;
    rufe("SelectNotenliste", {});
    // The chosen file replaces the list as a whole; the six earlier entries are not merged with
    // it.
    EXPECT_EQ(reports::skript::NotenTexte(), QStringList{QStringLiteral("1=Eins")});
}

} // namespace skripttextetest
