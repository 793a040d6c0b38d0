// The framework of the report-script functions: declarations, the registry against its data file,
// the bridge into the formula interpreter (arguments, results, "var" parameters, handles) and the
// objects a report run publishes to its scripts.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <map>

#include <gtest/gtest.h>

#include "core/util/startmodules.h"
#include "formula/classes/objecttable.h"
#include "formula/functionregistry.h"
#include "formula/parser.h"
#include "formula/parsererrors.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "platform/tests/recordedtext.h"
#include "reports/quelltextviewer.h"
#include "reports/skript/signatur.h"
#include "reports/skript/skriptbruecke.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/skript/skriptlauf.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/vorlagenpruefung.h"

using namespace reports::skript;

namespace skriptrahmentest {

// One row of the data file, with its four columns in file order.
struct Zeile
{
    QString name, klasse, kategorie, signatur;
};

// The 125 rows of the registry, transcribed into the data file.
QList<Zeile> registerZeilen()
{
    // The path starts from the template folder fixed at build time, so the test does not depend on
    // the working directory.
    QFile f(QStringLiteral(TESSIL_REPORT_TEMPLATES "/../tests/data/skriptfunktionen.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    QList<Zeile> out;
    for (const QString &z : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Blank lines and lines starting with "#" are no rows; the text after the final line break
        // is one such blank line.
        if (z.isEmpty() || z.startsWith(QLatin1Char('#')))
            continue;
        const QStringList t = z.split(QLatin1Char('\t'));
        // A row with the wrong number of columns is reported but still added: value() gives an
        // empty string for a missing column, so nothing is read out of range.
        EXPECT_EQ(t.size(), 4) << z.toStdString();
        out.append({t.value(0), t.value(1), t.value(2), t.value(3)});
    }
    return out;
}

// The nine registration names whose signature spells the name with other capitals.
const char *const kAndereSchreibweisen[][2] = {
    {"LoadNotenListe", "LoadNotenliste"},         {"SelectNotenListe", "SelectNotenliste"},
    {"SelectAdressart", "SelectAdressArt"},       {"SetAdressArt", "SetAdressart"},
    {"ResetAdressArt", "ResetAdressart"},         {"SetzeKlassenAdressart", "SetzeKlassenAdressArt"},
    {"MitLernabschnitten", "MitLernAbschnitten"}, {"ThemAProjektkurs", "ThemaProjektkurs"},
    {"Zeugnisparameter", "ZeugnisParameter"},
};

// An argument text of the declared type for a call that is only compiled.
QString beispielArgument(Typ typ)
{
    // Lists, pipelines, reports and components are named by a variable, because a script has no
    // literal for them. A caller must define liste, pipeline, bericht and komponente before it
    // compiles the text.
    switch (typ) {
    case Typ::Text:
    case Typ::Zeichen:
        return QStringLiteral("\"a\"");
    case Typ::Wahrheit:
        return QStringLiteral("True");
    // Dates share the literal of the floating-point numbers, since a script date is a day count
    // with a fraction.
    case Typ::Gleitzahl:
    case Typ::Datum:
        return QStringLiteral("1.5");
    case Typ::Liste:
        return QStringLiteral("liste");
    case Typ::DbPipeline:
    case Typ::Pipeline:
        return QStringLiteral("pipeline");
    case Typ::Bericht:
        return QStringLiteral("bericht");
    // A font argument is given as the component that carries the font, hence the same variable for
    // both types.
    case Typ::RichText:
    case Typ::Schrift:
        return QStringLiteral("komponente");
    // Whole numbers and colours end up here, both written as a plain integer.
    default:
        return QStringLiteral("1");
    }
}

QString fehlerVon(formula::TEPRegFuncs &regs, const QString &text, std::map<QString, formula::Variant> &vars);

// Declared ahead because ausfuehren calls it before its definition.
formula::Variant ausfuehrenRoh(formula::TEPRegFuncs &regs, const QString &text,
                               std::map<QString, formula::Variant> &vars);

// Runs a script on the registry; variables go in and come back. An error fails the test.
formula::Variant ausfuehren(formula::TEPRegFuncs &regs, const QString &text,
                            std::map<QString, formula::Variant> &vars)
{
    // The failure is non-fatal: the test goes on with an empty result and with the variables as
    // they were before the script.
    try {
        return ausfuehrenRoh(regs, text, vars);
    } catch (const formula::Exception &e) {
        ADD_FAILURE() << text.toStdString() << ": " << e.message().toStdString();
    }
    return {};
}

// Uses a new parser for each call, so vars is what carries values from one script to the next. A
// variable that a script assigns must already be in the map, because only the names in the map are
// read back.
formula::Variant ausfuehrenRoh(formula::TEPRegFuncs &regs, const QString &text,
                               std::map<QString, formula::Variant> &vars)
{
    formula::TExParser p;
    p.SetRegFuncs(&regs);
    for (const auto &[name, wert] : vars)
        p.SetVariable(name, wert);
    p.SetExpr(text);
    const formula::Variant r = p.F();
    // Reached only when the script ended normally. An exception from compiling or running leaves
    // vars unchanged.
    for (auto &[name, wert] : vars)
        wert = p.GetVariable(name);
    return r;
}

// The counterpart of ausfuehren for scripts that should fail: it returns the message, or a marker
// text when nothing was thrown. Changes to vars from a script that succeeds are kept.
QString fehlerVon(formula::TEPRegFuncs &regs, const QString &text, std::map<QString, formula::Variant> &vars)
{
    try {
        ausfuehrenRoh(regs, text, vars);
    } catch (const formula::Exception &e) {
        return e.message();
    }
    return QStringLiteral("(kein Fehler)");
}

// Entries of the tests only: they go into a registry of their own, never into the program's.
struct TestEintraege
{
    // Written by TestMerke through the captured this. The object must therefore stay where it was
    // built and live as long as a registry may call its entries.
    QStringList protokoll;
    std::vector<Funktion> liste;

    TestEintraege()
    {
        // An entry holds class, name, category, declaration and body. The body reads its arguments
        // by position, and the position and type must agree with the declaration text next to it.
        liste = {
            {"TTestPlus", "TestPlus", Kategorie::Hilfsfunktionen,
             "function TestPlus(a, b: Integer): Integer;",
             [](Aufruf &a) { return formula::Variant(qint32(a.zahl(0) + a.zahl(1))); }},
            {"TTestVar", "TestVar", Kategorie::Hilfsfunktionen,
             "procedure TestVar(const n: Integer; var Zahl: Integer; var Name: String; var Tag: TDateTime);",
             [](Aufruf &a) {
                 // Adds the constant at position 0 to the variables at 1 and 3 and a "!" to the
                 // text at 2. With 5, 1, "Max" and 45000.25 the script gets back 6, "Max!" and
                 // 45005.25.
                 a.setzen(1, formula::Variant(qint32(a.zahl(1) + a.zahl(0))));
                 a.setzen(2, formula::Variant(a.text(2) + QStringLiteral("!")));
                 a.setzen(3, formula::Variant::fromDate(a.datum(3) + a.zahl(0)));
                 // The declaration is a procedure, so the script has no place for this value; what
                 // counts is what was set above.
                 return formula::Variant(QStringLiteral("ignoriert"));
             }},
            {"TTestMerke", "TestMerke", Kategorie::Hilfsfunktionen, "procedure TestMerke(const s: String);",
             [this](Aufruf &a) {
                 protokoll << a.text(0);
                 return formula::Variant();
             }},
            {"TTestVersion", "TestVersion", Kategorie::Hilfsfunktionen, "function TestVersion: String;",
             [](Aufruf &) { return formula::Variant(QStringLiteral("9.9")); }},
            {"TTestListe", "TestListe", Kategorie::EingabeUndAuswahl,
             "function TestListe(Optionsliste: String; Trennzeichen: Char): TStringList;",
             [](Aufruf &a) {
                 // Hands the list over to the run and returns its handle, an integer to the
                 // script. "a;b;c" split at ";" gives a list of three lines.
                 return formula::Variant(a.lauf().listeUebergeben(a.text(0).split(a.zeichen(1))));
             }},
            {"TTestZeilen", "TestZeilen", Kategorie::Hilfsfunktionen,
             "function TestZeilen(aListe: TStrings): Integer;",
             [](Aufruf &a) { return formula::Variant(qint32(a.liste(0).size())); }},
            {"TTestText", "TestText", Kategorie::Hilfsfunktionen, "function TestText(aText: String): String;",
             [](Aufruf &a) { return formula::Variant(QStringLiteral("[%1]").arg(a.text(0))); }},
            {"TTestTypen", "TestTypen", Kategorie::Hilfsfunktionen,
             "function TestTypen(b: Boolean; c: Char; d: double; f: TColor): String;",
             [](Aufruf &a) {
                 // Puts the converted arguments side by side in one text, so a single comparison
                 // covers four types.
                 return formula::Variant(QStringLiteral("%1|%2|%3|%4")
                                             .arg(a.wahr(0) ? "ja" : "nein")
                                             .arg(a.zeichen(1))
                                             .arg(a.gleitzahl(2))
                                             .arg(a.farbe(3)));
             }},
            {"TTestObjekte", "TestObjekte", Kategorie::KelvAllgemein,
             "function TestObjekte(aReport: TppReport; aPipeline: TppDataPipeline; aText: TppCustomRichText; "
             "aFont: TFont): String;",
             [](Aufruf &a) {
                 // The main report has no subreport set and is shown as "Report"; otherwise the
                 // name of the subreport appears. The font comes from whichever component was
                 // passed in the last place.
                 const BerichtsTeil b = a.bericht(0);
                 return formula::Variant(QStringLiteral("%1:%2:%3:%4")
                                             .arg(b.subreport ? b.subreport->name : QStringLiteral("Report"),
                                                  a.pipeline(1)->userName(), a.komponente(2)->name,
                                                  a.schrift(3)->family));
             }},
        };
    }
};

} // namespace skriptrahmentest

using namespace skriptrahmentest;

TEST(SkriptRahmenSignatur, EveryRowOfTheRegistryParses)
{
    const QList<Zeile> zeilen = registerZeilen();
    // The count is asserted first, because the sums further down make sense for the full set of
    // rows only.
    ASSERT_EQ(zeilen.size(), 125);
    std::map<QString, int> jeKategorie;
    int parameter = 0, varParameter = 0, funktionen = 0;
    for (const Zeile &z : zeilen) {
        QString fehler;
        const std::optional<Signatur> s = Signatur::lesen(z.signatur, &fehler);
        ASSERT_TRUE(s) << fehler.toStdString();
        // Capitals are ignored here because in some rows the declaration spells the name
        // differently from the registration.
        EXPECT_EQ(s->name.compare(z.name, Qt::CaseInsensitive), 0) << z.signatur.toStdString();
        EXPECT_EQ(s->istFunktion, z.signatur.startsWith(QLatin1String("function"), Qt::CaseInsensitive));
        // A result type must be present exactly when the row is a function, so this catches both a
        // lost and an invented result.
        EXPECT_EQ(s->ergebnis == Typ::Keiner, !s->istFunktion);
        ++jeKategorie[z.kategorie];
        // The totals catch errors that a single row would not show, such as a name dropped from a
        // group like "aAnrede1,aTitel1,aName1" while the row still parses.
        parameter += s->anzahl();
        varParameter += s->varAnzahl();
        funktionen += s->istFunktion ? 1 : 0;
    }
    EXPECT_EQ(jeKategorie, (std::map<QString, int>{{"Kelv-Allgemein", 22},
                                                   {"Kelv-Tessil", 59},
                                                   {"Eingabe und Auswahl", 19},
                                                   {"Hilfsfunktionen", 12},
                                                   {"Funktionen für Datenquellen", 13}}));
    // Counted in the registry: "var" parameters in SummeFehlStunden 2, LehrerDatenLaden 5,
    // NotenDurchschnitt 3, ReadDateTime 3, ZeugnisParameter 3, WaehleDatumUndZeit 2.
    EXPECT_EQ(varParameter, 18);
    // With 125 rows, 71 functions leave 54 procedures.
    EXPECT_EQ(funktionen, 71);
    EXPECT_EQ(parameter, 205);
}

TEST(SkriptRahmenSignatur, TypesMarksAndResultsOfTheOddForms)
{
    using T = Typ;
    // The declarations vary in what a strict reader could trip over: keywords in other capitals,
    // missing or extra blanks, several names in one group, and DateTime without its leading T. The
    // string var needs one character per parameter, as it is indexed together with typen.
    const struct Fall
    {
        const char *text;
        bool funktion;
        const char *name;
        std::vector<T> typen;
        const char *var; // 'v' var, 'c' const, '-' neither, per parameter
        T ergebnis;
    } faelle[] = {
        {"function PluginVersion: String;", true, "PluginVersion", {}, "", T::Text},
        {"procedure OhneDokumentenverwaltung;", false, "OhneDokumentenverwaltung", {}, "", T::Keiner},
        {"function Anrede(aAnrede1,aTitel1,aName1,aAnrede2,aTitel2,aName2: String): String;",
         true,
         "Anrede",
         {T::Text, T::Text, T::Text, T::Text, T::Text, T::Text},
         "------",
         T::Text},
        {"procedure FormatRTF(aRichtext: TppcustomRichtext; aFontName: String; Groesse: Integer;Fett: "
         "Boolean; "
         "Kursiv: Boolean; Unterstrichen: Boolean; Gestrichen: Boolean; Farbe: TColor);",
         false,
         "FormatRTF",
         {T::RichText, T::Text, T::Ganzzahl, T::Wahrheit, T::Wahrheit, T::Wahrheit, T::Wahrheit, T::Farbe},
         "--------",
         T::Keiner},
        {"procedure LehrerDatenLaden(const Kuerzel: String; var Name, Vorname, Anrede, Titel, AmtsBez: "
         "String);",
         false,
         "LehrerDatenLaden",
         {T::Text, T::Text, T::Text, T::Text, T::Text, T::Text},
         "cvvvvv",
         T::Keiner},
        {"function ReadDateTime(APrompt: String; var D,T1,T2: TDateTime; IsIntervall: Boolean): Boolean;",
         true,
         "ReadDateTime",
         {T::Text, T::Datum, T::Datum, T::Datum, T::Wahrheit},
         "-vvv-",
         T::Wahrheit},
        {"function WaehleDatumUndZeit(Hinweis: String; Var Datum, Uhrzeit: Datetime): Boolean;",
         true,
         "WaehleDatumUndZeit",
         {T::Text, T::Datum, T::Datum},
         "-vv",
         T::Wahrheit},
        {"function MehrFachAuswahl(Prompt, Optionsliste: String; Trennzeichen: Char): TStringList;",
         true,
         "MehrFachAuswahl",
         {T::Text, T::Text, T::Zeichen},
         "---",
         T::Liste},
        {"function AufzaehlungRTF(aRichtext: String; const aLabel: String; aListe: TStrings): String;",
         true,
         "AufzaehlungRTF",
         {T::Text, T::Text, T::Liste},
         "-c-",
         T::Text},
        {"function Textbreite(aRepOrt: TppRepOrt; const aText: string; aFont: TFont): double;",
         true,
         "Textbreite",
         {T::Bericht, T::Text, T::Schrift},
         "-c-",
         T::Gleitzahl},
        {"function IstLeer(aDatAPipeline: TppDatAPipeline; const aFieldName: String): Boolean;",
         true,
         "IstLeer",
         {T::Pipeline, T::Text},
         "-c",
         T::Wahrheit},
        {"function DatenListe(aDatAPipeline: TppDBPipeline; aFeld, aSep: string; Duplikate: boolean ): "
         "string;",
         true,
         "DatenListe",
         {T::DbPipeline, T::Text, T::Text, T::Wahrheit},
         "----",
         T::Text},
        {"function RecordCount(Pipeline: TppDbPipeline ):integer;",
         true,
         "RecordCount",
         {T::DbPipeline},
         "-",
         T::Ganzzahl},
        {"Function LookupSprachenfolge(aStatistikKrz: String):Boolean;",
         true,
         "LookupSprachenfolge",
         {T::Text},
         "-",
         T::Wahrheit},
        {"procedure FilterFachUebersichtAufKlassen_ID( Klassen_ID: integer );",
         false,
         "FilterFachUebersichtAufKlassen_ID",
         {T::Ganzzahl},
         "-",
         T::Keiner},
        {"Procedure SetKursSchuelerFaecherListe(Const aListe : String);",
         false,
         "SetKursSchuelerFaecherListe",
         {T::Text},
         "c",
         T::Keiner},
        {"function FileAge(const aFileName: String): DateTime;", true, "FileAge", {T::Text}, "c", T::Datum},
        {"function SchuljahrToStrEx(aJahr, aAbschnitt: integer; Format: String; AbschnittVorn: Boolean): "
         "String;",
         true,
         "SchuljahrToStrEx",
         {T::Ganzzahl, T::Ganzzahl, T::Text, T::Wahrheit},
         "----",
         T::Text},
        {"procedure AssignFont(aText: TppCustomRichText; aFont: TFont);",
         false,
         "AssignFont",
         {T::RichText, T::Schrift},
         "--",
         T::Keiner},
        {"function SelectOption(Prompt, Optionsliste: String; Trennzeichen: Char): Integer;",
         true,
         "SelectOption",
         {T::Text, T::Text, T::Zeichen},
         "---",
         T::Ganzzahl},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.text);
        const std::optional<Signatur> s = Signatur::lesen(QString::fromUtf8(f.text));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->istFunktion, f.funktion);
        EXPECT_EQ(s->name, QString::fromUtf8(f.name));
        // Fatal on purpose: the loop below uses the parameter index on typen and var of the case.
        ASSERT_EQ(s->anzahl(), int(f.typen.size()));
        for (int i = 0; i < s->anzahl(); ++i) {
            EXPECT_EQ(s->parameter[size_t(i)].typ, f.typen[size_t(i)]) << i;
            // A mark holds for its own group. In LehrerDatenLaden the first name is const and the
            // five names of the next group are var, hence "cvvvvv".
            EXPECT_EQ(s->parameter[size_t(i)].var, f.var[i] == 'v') << i;
            EXPECT_EQ(s->parameter[size_t(i)].konstant, f.var[i] == 'c') << i;
        }
        EXPECT_EQ(s->ergebnis, f.ergebnis);
        // The platform keeps the result after the parameters: PluginVersion's at 0.
        EXPECT_EQ(s->ergebnisPosition(), int(f.typen.size()));
    }
    // The names inside a group, in order.
    const auto s =
        Signatur::lesen(QStringLiteral("procedure SummeFehlStunden(aSchuelerID: integer; var FehlStd, "
                                       "uFehlStd: Integer);"));
    ASSERT_TRUE(s);
    // Names sharing one type become separate parameters: the group after aSchuelerID fills
    // positions 1 and 2. The type text keeps the spelling of its own group, "Integer", although
    // the first group writes "integer".
    EXPECT_EQ(s->parameter[1].name, QStringLiteral("FehlStd"));
    EXPECT_EQ(s->parameter[2].name, QStringLiteral("uFehlStd"));
    EXPECT_EQ(s->parameter[2].typText, QStringLiteral("Integer"));
}

TEST(SkriptRahmenSignatur, RefusesWhatIsNoDeclaration)
{
    const char *const falsch[] = {
        "function ZensurToStr(aZensur: String): String", // no ";"
        "function ZensurToStr(aZensur: String);",        // no result type
        "procedure Tu(a: String): String;",              // a procedure with a result
        "function Tu(a: Variant): String;",              // an unknown type
        "function Tu(a): String;",                       // a group without type
        "function Tu(a, 2b: String): String;",           // a bad name
        "begin Tu(a: String); end;",                     // no declaration
        "function Tu(a: String: String;",                // no ")"
    };
    for (const char *t : falsch) {
        // A new string for each case, so a message left from the case before cannot satisfy the
        // check.
        QString fehler;
        EXPECT_FALSE(Signatur::lesen(QString::fromUtf8(t), &fehler)) << t;
        // Only the fixed beginning of the message is compared; what follows depends on the case.
        EXPECT_TRUE(fehler.startsWith(QStringLiteral("Ungültige Deklaration"))) << fehler.toStdString();
    }
}

TEST(SkriptRahmenBruecke, ArgumentsResultsAndVarParametersTravelByTheirTypes)
{
    TestEintraege t;
    formula::TEPRegFuncs regs(nullptr, formula::TEPRegFuncs::Profile::Restricted);
    Lauf lauf;
    FunktionenEinsetzen(regs, lauf, t.liste);
    // Inserting functions must not widen what scripts may call, so the profile is checked right
    // afterwards.
    ASSERT_EQ(regs.profile(), formula::TEPRegFuncs::Profile::Restricted);

    // The three variables passed to "var" parameters start with values of the matching types. The
    // empty ones are there because a result is read back only for names in the map.
    std::map<QString, formula::Variant> vars{{"x", formula::Variant()},
                                             {"Zahl", formula::Variant(qint32(1))},
                                             {"Name", formula::Variant(QStringLiteral("Max"))},
                                             {"Tag", formula::Variant::fromDate(45000.25)},
                                             {"v", formula::Variant()},
                                             {"y", formula::Variant()}};
    // A function's result; names in any capitals reach the same entry.
    ausfuehren(regs, QStringLiteral("x := TestPlus(2, 3); y := TESTPLUS(1, 1) + testplus(\"4\", 0)"), vars);
    EXPECT_EQ(vars["x"].toInt(), 5);
    // 6 is 1 + 1 from the first call and 4 + 0 from the second, where the text "4" is turned into
    // a number for the Integer parameter.
    EXPECT_EQ(vars["y"].toInt(), 6);
    EXPECT_EQ(regs.RegFuncs().Find(QStringLiteral("TESTPLUS")),
              regs.RegFuncs().Find(QStringLiteral("testplus")));

    // "var" parameters are written back into the script's variables, by their declared types.
    ausfuehren(regs, QStringLiteral("TestVar(5, Zahl, Name, Tag)"), vars);
    // Besides the value, the type is checked: the whole number stays an Integer, and further down
    // the date stays a Date and does not become a plain number.
    EXPECT_EQ(vars["Zahl"].type(), formula::VarType::Integer);
    EXPECT_EQ(vars["Zahl"].toInt(), 6);
    EXPECT_EQ(vars["Name"].toString(), QStringLiteral("Max!"));
    EXPECT_EQ(vars["Tag"].type(), formula::VarType::Date);
    EXPECT_DOUBLE_EQ(vars["Tag"].toDate(), 45005.25);

    // A procedure's value is nothing; it runs.
    ausfuehren(regs, QStringLiteral("TestMerke(\"Hallo\"); TestMerke(12);"), vars);
    // The number 12 arrives as the text "12", since the parameter is declared a String.
    EXPECT_EQ(t.protokoll, QStringList({"Hallo", "12"}));

    // A function without parameters (PluginVersion's form).
    ausfuehren(regs, QStringLiteral("v := TestVersion()"), vars);
    EXPECT_EQ(vars["v"].toString(), QStringLiteral("9.9"));

    // Boolean, Char (one unit), double, TColor.
    ausfuehren(regs, QStringLiteral("v := TestTypen(1 = 1, \"xyz\", 2.5, 255)"), vars);
    // Of "xyz" only "x" arrives for the Char parameter, and the comparison 1 = 1 arrives as a
    // Boolean.
    EXPECT_EQ(vars["v"].toString(), QStringLiteral("ja|x|2.5|255"));

    // Wrong argument counts are the interpreter's compile errors.
    EXPECT_NE(fehlerVon(regs, QStringLiteral("x := TestPlus(1)"), vars), QStringLiteral("(kein Fehler)"));
    // The restricted profile stays: an unknown function is still an error.
    EXPECT_TRUE(
        fehlerVon(regs, QStringLiteral("x := GibtEsNicht(1)"), vars).contains(QStringLiteral("unknown")));
}

TEST(SkriptRahmenBruecke, ListsAndHandlesBelongToTheRun)
{
    TestEintraege t;
    formula::TEPRegFuncs regs(nullptr, formula::TEPRegFuncs::Profile::Restricted);
    // Has no records and returns no values: the test needs the object just to have a handle of a
    // kind other than a list.
    report::CallbackPipeline pipeline(
        QStringLiteral("Schueler"), QStringLiteral("plSchueler"), {}, [] { return 0; },
        [](int, const QString &) { return QVariant(); });
    // Kept outside the block so that the handle can still be tested after the run that issued it
    // has ended.
    qint32 liste = 0;
    std::map<QString, formula::Variant> vars{{"l", formula::Variant()},
                                             {"n", formula::Variant()},
                                             {"s", formula::Variant()},
                                             {"p", formula::Variant()},
                                             {"alt", formula::Variant()}};
    {
        // The block is the lifetime of the first run; leaving it ends the run while the registry
        // and the variables live on.
        Lauf lauf;
        FunktionenEinsetzen(regs, lauf, t.liste);
        // Publishing gives the script a handle and leaves the pipeline with its owner; it is a
        // local of the test and outlives both runs.
        vars["p"] = formula::Variant(lauf.pipelineVeroeffentlichen(&pipeline));
        ausfuehren(regs,
                   QStringLiteral("l := TestListe(\"a;b;c\", \";\"); n := TestZeilen(l); s := TestText(l)"),
                   vars);
        liste = vars["l"].toInt();
        // The handle is looked up in the process-wide object table, not in the run, which is why
        // it can be asked again later.
        EXPECT_TRUE(formula::ObjectTable::instance().isLive(liste));
        EXPECT_EQ(vars["n"].toInt(), 3);
        // A list where a text is expected reads as its lines joined by CR LF.
        EXPECT_EQ(vars["s"].toString(), QStringLiteral("[a\r\nb\r\nc]"));
        // A handle of another kind, or a number that is no handle.
        EXPECT_EQ(fehlerVon(regs, QStringLiteral("n := TestZeilen(p)"), vars),
                  QStringLiteral("Invalid object reference"));
        // A number that is no handle gives the same message as a handle of the wrong kind, and so
        // does a text that is no number.
        EXPECT_EQ(fehlerVon(regs, QStringLiteral("n := TestZeilen(12345)"), vars),
                  QStringLiteral("Invalid object reference"));
        EXPECT_EQ(fehlerVon(regs, QStringLiteral("n := TestZeilen(\"a\")"), vars),
                  QStringLiteral("Invalid object reference"));
    }
    // The run's list is freed at its end; its handle is stale in the next run.
    EXPECT_FALSE(formula::ObjectTable::instance().isLive(liste));
    // The registry still holds the functions bound to the first run. Calling one must end in a
    // message that the run is over and must not reach into the destroyed object.
    EXPECT_TRUE(
        fehlerVon(regs, QStringLiteral("n := TestZeilen(l)"), vars).contains(QStringLiteral("beendet")));
    Lauf naechster;
    // Inserting again into the same registry binds the names to the new run. The message below
    // changes accordingly, from the ended run to the invalid handle.
    FunktionenEinsetzen(regs, naechster, t.liste);
    EXPECT_EQ(fehlerVon(regs, QStringLiteral("n := TestZeilen(l)"), vars),
              QStringLiteral("Invalid object reference"));
    // The pipeline object still exists here, but its handle was valid for the run that published
    // it and not for the next one.
    EXPECT_EQ(fehlerVon(regs, QStringLiteral("n := TestZeilen(p)"), vars),
              QStringLiteral("Invalid object reference"));
}

TEST(SkriptRahmenBruecke, ARunPublishesReportSubreportsPipelinesAndComponents)
{
    report::Template tpl;
    QString error, detail;
    // The label's print event calls TestObjekte twice: first with the main report, then with the
    // subreport and with names in other capitals. The second call passes the label itself as the
    // font argument.
    ASSERT_TRUE(report::readTemplate(
        QByteArrayLiteral("<template version=\"1\" fileName=\"Test.rtm\"><body pipeline=\"Schueler\">"
                          "<band kind=\"detail\" height=\"6\">"
                          "<component kind=\"label\" name=\"Zeile\" width=\"150\" height=\"6\">"
                          "<onPrint>Text := TestObjekte(Report, Schueler, Bemerkung, Bemerkung) + \" \" + "
                          "TestObjekte(Unterbericht, schueler, BEMERKUNG, Zeile)</onPrint></component>"
                          "<component kind=\"richText\" name=\"Bemerkung\" y=\"6\" width=\"60\" height=\"6\" "
                          "fontFamily=\"Courier\"/>"
                          "</band>"
                          "<band kind=\"summary\" height=\"10\">"
                          "<component kind=\"subreport\" name=\"Unterbericht\" width=\"180\" "
                          "height=\"10\"><body pipeline=\"\">"
                          "<band kind=\"detail\" height=\"6\"><component kind=\"label\" name=\"Innen\" "
                          "width=\"60\" height=\"6\">"
                          "<text>innen</text></component></band>"
                          "</body></component></band>"
                          "</body></template>"),
        tpl, &error, &detail))
        << detail.toStdString();
    // One record makes the detail band print once, so the label's text is the first one on the
    // page.
    report::CallbackPipeline pipeline(
        QStringLiteral("Schueler"), QStringLiteral("plSchueler"), {QStringLiteral("Name")}, [] { return 1; },
        [](int, const QString &) { return QVariant(QStringLiteral("Anna")); });
    TestEintraege t;
    report::Renderer renderer(tpl, QStringLiteral("Test"));
    renderer.addPipeline(&pipeline);
    {
        // The run has to exist while the renderer works, as it supplies the names Report, Schueler
        // and the components to the script. The block ends it before the finished pages are read.
        BerichtsLauf lauf(renderer);
        // The functions go into the renderer's own registry, the one its scripts are compiled
        // with.
        FunktionenEinsetzen(renderer.functions(), lauf, t.liste);
        ASSERT_TRUE(renderer.run()) << renderer.errorMessage().toStdString();
    }
    const QStringList texte = reporttest::textsOf(renderer.document().pages.at(0));
    ASSERT_GE(texte.size(), 2) << texte.join('|').toStdString();
    // The expected font names are taken from the renderer's layout and not written out, so the
    // test compares with what was really used for printing.
    const QString font = renderer.layout().findComponent(QStringLiteral("Bemerkung"))->font.family;
    const QString zeileFont = renderer.layout().findComponent(QStringLiteral("Zeile"))->font.family;
    // Names given in other capitals, such as "schueler" and "BEMERKUNG", come back in their own
    // spelling, because the text is built from the objects and not from the script.
    EXPECT_EQ(texte.at(0), QStringLiteral("Report:Schueler:Bemerkung:%1 Unterbericht:Schueler:Bemerkung:%2")
                               .arg(font, zeileFont));
}

TEST(SkriptRahmenBruecke, AWrongKindOfObjectEndsTheRunWithTheInterpretersMessage)
{
    report::Template tpl;
    QString error, detail;
    ASSERT_TRUE(report::readTemplate(
        QByteArrayLiteral("<template version=\"1\" fileName=\"Test.rtm\"><body>"
                          "<band kind=\"detail\" height=\"6\">"
                          "<component kind=\"label\" name=\"Zeile\" width=\"150\" height=\"6\">"
                          "<onPrint>Text := TestObjekte(Zeile, Zeile, Zeile, Zeile)</onPrint></component>"
                          "</band></body></template>"),
        tpl, &error, &detail))
        << detail.toStdString();
    // Declared before the renderer that receives its entries, so that it is destroyed after it.
    TestEintraege t;
    report::Renderer renderer(tpl, QStringLiteral("Test"));
    BerichtsLauf lauf(renderer);
    FunktionenEinsetzen(renderer.functions(), lauf, t.liste);
    // The script error does not leave run() as an exception: the run returns false and the text is
    // in errorMessage().
    EXPECT_FALSE(renderer.run());
    // The label is no report, so the first argument already fails. Only the end of the message is
    // compared, which leaves room for a text in front that says where the error happened.
    EXPECT_TRUE(renderer.errorMessage().endsWith(QStringLiteral("Invalid object reference")))
        << renderer.errorMessage().toStdString();
}

TEST(SkriptRahmenRegister, TheRegistryMatchesItsDataFileAndEveryNameIsCallable)
{
    const QList<Zeile> zeilen = registerZeilen();
    ASSERT_EQ(zeilen.size(), 125);
    // Names the program does not register are collected and do not fail at once. The registered
    // ones are still checked in full, and the list decides at the end whether the test counts as
    // skipped.
    QStringList fehlend;
    int vorhanden = 0;
    for (const Zeile &z : zeilen) {
        const Funktion *f = FunktionSuchen(z.name);
        if (!f) {
            fehlend << z.name;
            continue;
        }
        ++vorhanden;
        // The lookup accepts other capitals, so the exact spelling has to be compared separately.
        EXPECT_EQ(QString::fromUtf8(f->name), z.name);
        EXPECT_EQ(QString::fromUtf8(f->klasse), z.klasse) << z.name.toStdString();
        EXPECT_EQ(KategorieText(f->kategorie), z.kategorie) << z.name.toStdString();
        EXPECT_EQ(QString::fromUtf8(f->signatur), z.signatur) << z.name.toStdString();
        // Checks that the declaration of the registered entry can be parsed, since the functions
        // further down use the result through a pointer.
        EXPECT_TRUE(SignaturVon(*f)) << z.name.toStdString();
    }
    // Nothing registered beyond the data file, and no name twice.
    QSet<QString> namen;
    for (const Funktion &f : Funktionen()) {
        // Scripts ignore capitals, so two names that differ only in them would be the same
        // function; the set therefore holds lower-case names.
        const QString n = QString::fromUtf8(f.name).toLower();
        EXPECT_FALSE(namen.contains(n)) << f.name;
        namen.insert(n);
        // The opposite direction of the loop above, with exact spelling: an entry that has no row
        // in the data file fails here.
        EXPECT_TRUE(std::any_of(zeilen.begin(), zeilen.end(), [&](const Zeile &z) {
            return z.name == QString::fromUtf8(f.name);
        })) << f.name;
    }

    // Every registered name, the nine other spellings and an all-capitals form compile in a script of
    // the restricted profile (nothing runs: some of them open dialogs).
    formula::TEPRegFuncs regs(nullptr, formula::TEPRegFuncs::Profile::Restricted);
    Lauf lauf;
    // Without a list of its own the call inserts the program's functions.
    FunktionenEinsetzen(regs, lauf);
    // Builds a call with matching arguments and compiles it. For ReadDateTime the text is r :=
    // ReadDateTime("a", v1, v2, v3, True), with variables in the places of the "var" parameters.
    auto uebersetzen = [&](const QString &name, const Signatur &s) {
        QStringList args;
        for (const SignaturParameter &p : s.parameter)
            args << (p.var ? QStringLiteral("v%1").arg(args.size()) : beispielArgument(p.typ));
        formula::TExParser p;
        p.SetRegFuncs(&regs);
        // Defines a variable for each position, including those where a literal is used, which
        // keeps the numbering equal to the parameter index.
        for (int i = 0; i < s.anzahl(); ++i)
            p.SetVariable(QStringLiteral("v%1").arg(i), formula::Variant());
        p.SetVariable(QStringLiteral("r"), formula::Variant());
        // the example objects of beispielArgument, as a run publishes them
        for (const char *objekt : {"liste", "pipeline", "bericht", "komponente"})
            p.SetVariable(QString::fromLatin1(objekt), formula::Variant());
        const QString text = (s.istFunktion ? QStringLiteral("r := %1(%2)") : QStringLiteral("%1(%2)"))
                                 .arg(name, args.join(QStringLiteral(", ")));
        try {
            p.SetExpr(text);
            // Only compiles and checks. F(), which would run the function, is deliberately not
            // called.
            p.DoCheck();
        } catch (const formula::Exception &e) {
            ADD_FAILURE() << text.toStdString() << ": " << e.message().toStdString();
        }
    };
    for (const Funktion &f : Funktionen()) {
        const Signatur *s = SignaturVon(f);
        ASSERT_TRUE(s) << f.name;
        uebersetzen(QString::fromUtf8(f.name), *s);
        uebersetzen(QString::fromUtf8(f.name).toUpper(), *s);
        uebersetzen(s->name, *s);
    }
    for (const auto &[name, andere] : kAndereSchreibweisen) {
        const Funktion *f = FunktionSuchen(QString::fromUtf8(name));
        // A function that is not registered was already noted in fehlend above, so it is passed
        // over here.
        if (!f)
            continue;
        // Both spellings must lead to the same entry, not merely to an equal one, hence the
        // comparison of pointers.
        EXPECT_EQ(FunktionSuchen(QString::fromUtf8(andere)), f) << andere;
        EXPECT_EQ(regs.RegFuncs().Find(QString::fromUtf8(andere)),
                  regs.RegFuncs().Find(QString::fromUtf8(name)));
        EXPECT_EQ(SignaturVon(*f)->name, QString::fromUtf8(andere));
    }
    // Comes last so that the checks on the functions that are present have already run; the skip
    // message names the ones still to come.
    if (!fehlend.isEmpty())
        GTEST_SKIP() << vorhanden << " von 125 Funktionen registriert; es fehlen: "
                     << fehlend.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(Funktionen().size(), size_t(125));
}

TEST(SkriptRahmenRegister, StartModuleMakesTheFamilyStatesAndFreesThemInReverse)
{
    // Static because the registered lambdas stay in the program-wide list after the test has ended
    // and write to this variable whenever they run.
    static QStringList folge;
    // The initialiser of a static runs once per process, so repeating the test does not register
    // the two states a second time.
    static bool einmal = [] {
        FamilienZustandRegistrieren([] { folge << "an 1"; }, [] { folge << "frei 1"; });
        FamilienZustandRegistrieren([] { folge << "an 2"; }, [] { folge << "frei 2"; });
        return true;
    }();
    ASSERT_TRUE(einmal);
    folge.clear();
    util::StartModuleRegistry::Entry modul;
    // Looks for the module by name and copies its entry, so that the test can call it without
    // starting the other modules.
    for (const auto &e : util::startModuleRegistry().modules(util::StartPhase::ModuleInit)) {
        if (QLatin1String(e.slot->name) == QLatin1String("RAPutil0"))
            modul = e;
    }
    // Both functions must be there before they are called directly below.
    ASSERT_TRUE(modul.create && modul.destroy);
    modul.create();
    modul.destroy();
    // The families' own states run too; the two of the test keep their order among them.
    folge = folge.filter(QRegularExpression(QStringLiteral("^(an|frei) [12]$")));
    // Creation follows the order of registration and release goes backwards, so a later state may
    // rely on an earlier one for its whole life.
    EXPECT_EQ(folge, QStringList({"an 1", "an 2", "frei 2", "frei 1"}));
}

TEST(SkriptRahmenRegister, CompletionListAndCommandLineShowTheRegistry)
{
    const QStringList eintraege = reports::VervollstaendigungsEintraege(nullptr);
    for (const Funktion &f : Funktionen()) {
        // Rebuilds the entry from the registry in the list's own format, so name, category and
        // declaration are all compared at once.
        const QString erwartet =
            QStringLiteral("%1|%2|3|%3")
                .arg(QString::fromUtf8(f.name), KategorieText(f.kategorie), QString::fromUtf8(f.signatur));
        EXPECT_EQ(eintraege.count(erwartet), 1) << erwartet.toStdString();
        // Not also as a built-in of the same name.
        EXPECT_EQ(eintraege
                      .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(QString::fromUtf8(f.name)),
                                                 QRegularExpression::CaseInsensitiveOption))
                      .size(),
                  1)
            << f.name;
    }

    // Starts the real program in a process of its own, which also checks that its registry is
    // filled without the test's help.
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE), {QStringLiteral("funktionen")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList zeilen = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Removes the empty string that split() leaves after the last line break.
    zeilen.removeAll(QString());
    // Fatal because the loop uses the index of an output line on the registry; the lines must come
    // in registry order.
    ASSERT_EQ(zeilen.size(), qsizetype(Funktionen().size()));
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const Funktion &f = Funktionen()[size_t(i)];
        EXPECT_EQ(zeilen[i], QStringLiteral("%1\t%2\t%3\t%4")
                                 .arg(KategorieText(f.kategorie), QString::fromUtf8(f.name),
                                      QString::fromUtf8(f.klasse), QString::fromUtf8(f.signatur)));
    }
    // With an empty registry the loops above have nothing to check, so the test reports itself as
    // skipped and does not claim success.
    if (Funktionen().empty())
        GTEST_SKIP() << "Noch keine Skriptfunktionen registriert.";
}

// Every function that opens no dialog, called from one template printed by tessil-report on the demo
// Gymnasium; the texts of the functions the registry fixes are read back from the PDF.
TEST(SkriptRahmenVorlage, EveryFunctionWithoutDialogRunsInATemplate)
{
    // The template calls functions by name, so it can print only when the registry is complete.
    if (Funktionen().size() < 125)
        GTEST_SKIP() << "Erst mit allen 125 Funktionen: " << Funktionen().size() << " registriert.";
    ovrak::DemoOptions optionen = reportstest::DemoOptionen(30, 3);
    optionen.schoolForm = ovrak::demo::SchoolForm::GY;
    reportstest::DemoSchulDatei schule(optionen);
    ASSERT_TRUE(schule.ok()) << schule.fehler().toStdString();
    // Removes its folder at the end of the test, so it has to stay in scope until pdftotext has
    // read the file.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("funktionen.pdf"));
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE),
            {QStringLiteral(TESSIL_REPORT_TEMPLATES "/../tests/data/Skriptfunktionen ohne Dialog.rtm"),
             QStringLiteral("--db"), schule.pfad(), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(p.waitForFinished(120000));
    // Fatal, since without a successful run there may be no PDF to read; both output streams go
    // into the message.
    ASSERT_EQ(p.exitCode(), 0) << (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // False also when the process could not be started, so a machine without pdftotext fails here
    // and not in the text comparison.
    ASSERT_TRUE(t.waitForFinished(60000));
    const QString text = QString::fromUtf8(t.readAllStandardOutput());
    // The values cover edge cases as well: the apostrophe in O'Neil is doubled inside the quotes,
    // and the school year 1999 shows its second half as "00". The line in capitals is the same
    // function called by another spelling.
    for (const char *erwartet : {"ZensurToStr=gut", "QuotedStr='O''Neil'", "SchuljahrToStr=1999/00.2",
                                 "AnzahlElemente=3 EinzelElement=b", "ReplaceTextEx=bXb Geschlecht=Schülerin",
                                 "SCHULJAHRTOSTR=2024/25.1", "Geprueft=1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(erwartet))) << erwartet << "\n" << text.toStdString();
    // The version changes with the program, so any visible character after the equals sign is
    // enough.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("PluginVersion=\\S")).match(text).hasMatch())
        << text.toStdString();
}

// The fixture's script compiles against the 125 declarations of the data file (stand-ins that do
// nothing), so that it is ready before the families arrive; and the file follows the schema.
TEST(SkriptRahmenVorlage, FixtureCompilesAgainstTheRegistryRows)
{
    const QString datei =
        QStringLiteral(TESSIL_REPORT_TEMPLATES "/../tests/data/Skriptfunktionen ohne Dialog.rtm");
    QProcess x;
    // The schema check is done by the external xmllint; its exit code is 0 only if the template is
    // well-formed and valid.
    x.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                        QStringLiteral(TESSIL_REPORT_XSD), datei});
    ASSERT_TRUE(x.waitForFinished(60000));
    EXPECT_EQ(x.exitCode(), 0) << x.readAllStandardError().toStdString();

    static std::vector<QByteArray> texte; // the entries keep pointers into these
    std::vector<Funktion> stellvertreter;
    for (const Zeile &z : registerZeilen()) {
        texte.push_back(z.name.toUtf8());
        // The pointer stays good when the vector grows: its QByteArray objects are moved, but the
        // bytes they manage stay in place.
        const char *name = texte.back().constData();
        texte.push_back(z.signatur.toUtf8());
        // Class and category are fillers, as compiling a call needs the name and the declaration.
        stellvertreter.push_back({"TStellvertreter", name, Kategorie::Hilfsfunktionen,
                                  texte.back().constData(), [](Aufruf &) { return formula::Variant(); }});
    }
    report::Template tpl;
    QString f;
    QString detail;
    ASSERT_TRUE(report::loadTemplateFile(datei, tpl, &f, &detail)) << detail.toStdString();
    formula::TEPRegFuncs regs(nullptr, formula::TEPRegFuncs::Profile::Restricted);
    Lauf lauf;
    FunktionenEinsetzen(regs, lauf, stellvertreter);
    formula::TExParser p;
    p.SetRegFuncs(&regs);
    QStringList gefragt;
    // Asked for names the parser does not know as variables. The empty answer lets the check
    // continue, and the name is noted for the comparison at the end.
    p.OnVariable = [&](formula::TCustomParser *, const QString &name) {
        gefragt << name;
        return formula::Variant();
    };
    // As the renderer does: the names the global script assigns are its variables.
    static const QRegularExpression zugewiesen(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*:="));
    // Takes the identifier in front of every ":=" in the script and defines it as an empty
    // variable, so that it does not turn up among the names asked for.
    for (auto it = zugewiesen.globalMatch(tpl.globalScript); it.hasNext();)
        p.SetVariable(it.next().captured(1), formula::Variant());
    try {
        p.SetExpr(tpl.globalScript);
        p.DoCheck();
    } catch (const formula::Exception &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    // Only the run's objects are names the script does not assign itself.
    gefragt.removeDuplicates();
    gefragt.sort();
    EXPECT_EQ(gefragt, QStringList({"Bemerkung", "Report", "Schueler", "Zeile1"}))
        << gefragt.join(' ').toStdString();
}

// Every row of the registry called from a script through the bridge, with arguments of its declared
// types (objects as handles of the run): by its name, in capitals and in the signature's spelling (the
// nine other spellings). Stand-ins record which class was reached, so nothing opens a dialog.
TEST(SkriptRahmenRegister, EveryDeclarationIsCallableThroughTheBridge)
{
    static std::vector<QByteArray> texte; // the entries keep pointers into these
    QStringList erreicht;
    std::vector<Funktion> stellvertreter;
    const QList<Zeile> zeilen = registerZeilen();
    for (const Zeile &z : zeilen) {
        texte.push_back(z.klasse.toUtf8());
        const char *klasse = texte.back().constData();
        texte.push_back(z.name.toUtf8());
        const char *name = texte.back().constData();
        texte.push_back(z.signatur.toUtf8());
        stellvertreter.push_back({klasse, name, Kategorie::Hilfsfunktionen, texte.back().constData(),
                                  [&erreicht, klasse](Aufruf &) {
                                      erreicht << QString::fromUtf8(klasse);
                                      return formula::Variant();
                                  }});
    }
    formula::TEPRegFuncs regs(nullptr, formula::TEPRegFuncs::Profile::Restricted);
    report::CallbackPipeline pipeline(
        QStringLiteral("Schueler"), QStringLiteral("plSchueler"), {}, [] { return 0; },
        [](int, const QString &) { return QVariant(); });
    report::Template tpl;
    // The pipeline, the template and the component are declared before the run that publishes
    // them, so they are destroyed after it.
    report::Component komponente;
    komponente.name = QStringLiteral("Bemerkung");
    Lauf lauf;
    FunktionenEinsetzen(regs, lauf, stellvertreter);
    // The names are the ones beispielArgument writes into the calls. Here they hold real handles,
    // because the calls are executed and not just compiled.
    std::map<QString, formula::Variant> vars{
        {"liste", formula::Variant(lauf.listeUebergeben({QStringLiteral("a")}))},
        {"pipeline", formula::Variant(lauf.pipelineVeroeffentlichen(&pipeline))},
        {"bericht", formula::Variant(lauf.berichtVeroeffentlichen({&tpl, &tpl.body, nullptr}))},
        {"komponente", formula::Variant(lauf.komponenteVeroeffentlichen(&komponente))},
        {"r", formula::Variant()}};
    int andere = 0;
    for (const Zeile &z : zeilen) {
        const std::optional<Signatur> s = Signatur::lesen(z.signatur);
        ASSERT_TRUE(s);
        QStringList args;
        for (int i = 0; i < s->anzahl(); ++i) {
            const SignaturParameter &p = s->parameter[size_t(i)];
            if (p.var) {
                args << QStringLiteral("v%1").arg(i);
                // Set back to empty for each row, so a value or type left by the previous function
                // does not reach this one.
                vars[args.last()] = formula::Variant();
            } else {
                args << beispielArgument(p.typ);
            }
        }
        QStringList namen{z.name, z.name.toUpper()};
        // The third spelling is added only where the declaration differs from the registered name,
        // and the counter records how many rows that concerns.
        if (s->name != z.name) {
            namen << s->name;
            ++andere;
        }
        for (const QString &name : namen) {
            // Cleared before each call, so the comparison below demands exactly one call to
            // exactly one class.
            erreicht.clear();
            const QString text = (s->istFunktion ? QStringLiteral("r := %1(%2);") : QStringLiteral("%1(%2);"))
                                     .arg(name, args.join(QStringLiteral(", ")));
            ausfuehren(regs, text, vars);
            EXPECT_EQ(erreicht, QStringList{z.klasse}) << text.toStdString();
        }
    }
    // Agrees with the nine pairs in kAndereSchreibweisen; a new deviation in the data file shows
    // up here.
    EXPECT_EQ(andere, 9);
}

// The template check knows the program's functions: a script calling one passes, an unknown name fails.
TEST(SkriptRahmenRegister, TheTemplateCheckKnowsTheProgramsFunctions)
{
    // Wraps a script into the smallest template the check accepts. The text goes into the XML
    // unescaped, so it must not contain "<" or "&"; the quotes of the example arguments are fine
    // in element text.
    auto vorlage = [](const QString &skript) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template version=\"1\" "
                              "fileName=\"Pruefung.rtm\"><globalScript>%1</globalScript><body/></template>")
            .arg(skript)
            .toUtf8();
    };
    // The counter-check comes first: if the check accepted unknown functions, the empty error
    // lists further down would prove nothing.
    const QList<reports::TVorlagenFehler> unbekannt =
        reports::VorlagenTextPruefen(vorlage(QStringLiteral("X := GibtEsNichtAlsFunktion(1);")), {});
    EXPECT_FALSE(unbekannt.isEmpty());
    if (Funktionen().empty())
        GTEST_SKIP() << "Noch keine Skriptfunktionen registriert.";
    for (const Funktion &f : Funktionen()) {
        const Signatur *s = SignaturVon(f);
        ASSERT_TRUE(s) << f.name;
        QStringList args;
        for (const SignaturParameter &p : s->parameter)
            args << (p.var ? QStringLiteral("V%1").arg(args.size()) : beispielArgument(p.typ));
        QString skript;
        // Nobody sets variables from outside here, so the script assigns them itself before the
        // call. For ReadDateTime it runs from V0 := 0 to V4 := 0, then X := 0, then X :=
        // READDATETIME("a", V1, V2, V3, True).
        for (int i = 0; i < s->anzahl(); ++i)
            skript += QStringLiteral("V%1 := 0; ").arg(i);
        skript += QStringLiteral("X := 0; ");
        skript += (s->istFunktion ? QStringLiteral("X := %1(%2);") : QStringLiteral("%1(%2);"))
                      .arg(QString::fromUtf8(f.name).toUpper(), args.join(QStringLiteral(", ")));
        // The check gets the template as text and reports its findings as a list, so an empty list
        // means that the call was accepted.
        const QList<reports::TVorlagenFehler> fehler = reports::VorlagenTextPruefen(vorlage(skript), {});
        EXPECT_TRUE(fehler.isEmpty())
            << skript.toStdString() << ": " << reports::VorlagenFehlerText(fehler).toStdString();
    }
}
