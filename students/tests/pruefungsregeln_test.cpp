/*
 * Checks how exam rules are recognised, read and evaluated, and how a qualification is written
 * from the regulation options. Formula rules need no school database: their rows go into a memory
 * table of DM_REST, RegelLaden puts the matching text into a shared buffer, and RegelAuswerten
 * computes from it, so loading has to come before evaluating. SQL rules and the options run on a
 * real school database through the fixture further down, with the student's id put in for %0.
 * Tests that create DM_REST themselves start the student program first and take both down in
 * reverse order.
 */
#include <QLocale>
#include <cmath>
#include <limits>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "formula/evalobj.h"
#include "formula/parser.h"
#include "students/pruefungsregeln.h"
#include "students/schuelerobjekte.h"
#include "students/tests/schuelertestsupport.h"

using namespace schuelertest;

TEST(Pruefungsregeln, RegulationKeys)
{
    struct Fall
    {
        const char *key;
        bool g8, g9;
    };
    // Upper and lower case matter in places: "APO-GOSt(C)10" counts as G9 while "apo-gost(c)10" is
    // neither, yet "/g8" and "apo-bk-11/d-bab" are accepted in small letters. "APO-BK-03/D" shows
    // that a vocational key without the longer ending matches nothing.
    const Fall faelle[] = {
        {"APO-GOSt(C)10", false, true},    {"apo-gost(c)10", false, false},
        {"APO-GOSt(C)10/G9", false, true}, {"APO-WBK10-AG", true, false},
        {"APO-GOSt(B)10/g8", true, false}, {"apo-bk-11/d-bab", true, false},
        {"APO-BK-15/D-BAB", true, false},  {"APO-BK-03/D", false, false},
    };
    for (const Fall &f : faelle) {
        const QString key = QString::fromLatin1(f.key);
        EXPECT_EQ(IstG8Pruefungsordnung(key), f.g8) << f.key;
        EXPECT_EQ(IstG9Pruefungsordnung(key), f.g9) << f.key;
        // The combined test has to stay the plain union of the two single ones.
        EXPECT_EQ(IstG8G9Pruefungsordnung(key), f.g8 || f.g9) << f.key;
    }
}

TEST(Pruefungsregeln, ReadingConventions)
{
    // Halves go to the even neighbour, so 24.5 gives 24 but 25.5 gives 26. Ordinary rounding away
    // from zero would turn 24.5 into 25 and 2.5 into 3.
    const std::pair<double, int> gerundet[] = {{24.5, 24}, {25.5, 26}, {2.5, 2},
                                               {3.5, 4},   {2.4, 2},   {-0.5, 0}};
    for (const auto &[wert, soll] : gerundet)
        EXPECT_EQ(RegelGerundet(wert), soll) << wert;
    EXPECT_FALSE(RegelPositiv(0));
    EXPECT_FALSE(RegelPositiv(-0.5));
    // The test is on the raw value: 0.1 is positive although it would round to 0.
    EXPECT_TRUE(RegelPositiv(0.1));
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    // Under the C locale the comma in "2,3" can't come from the locale itself.
    const QLocale vorher;
    QLocale::setDefault(QLocale::c());
    // The text is cut after three characters, not rounded: 2.3333 becomes "2,3" and 1234.5 becomes
    // "123", where the decimal sign is already lost.
    EXPECT_EQ(RegelErsteDreiZeichen(2.3333), QStringLiteral("2,3"));
    EXPECT_EQ(RegelErsteDreiZeichen(1.0), QStringLiteral("1"));
    EXPECT_EQ(RegelErsteDreiZeichen(1234.5), QStringLiteral("123"));
    QLocale::setDefault(vorher);
}

TEST(Pruefungsregeln, RulesAreFoundByAllFourColumnsAndEvaluatedWithPositionalArguments)
{
    SchuelerProgrammStart();
    rest::CreateDM_REST();
    db::MemTable *t = rest::DM_REST->mtblAbiInfos;
    // The first two rows differ in the second column and the text. Loading with "A" must give 3 +
    // 4.5 = 7.5; an answer of 1000 would mean that this column was ignored.
    ASSERT_TRUE(t->loadRows({
        {"APO-X/G9", "A", "FHR", "GesPunktZahl", "%0 + %1"},
        {"APO-X/G9", "G", "FHR", "GesPunktZahl", "1000"},
        {"APO-X/G9", "A", "FHR", "NaN", "0/0"},
        {"APO-X/G9", "A", "FHR", "Kaputt", "%0 +"},
        {"APO-X/G9", "A", "FHR", "KeineZahl", "'NaN'"},
        {"APO-X/G9", "A", "FHR", "Fremd", "ShellExecute('x')"},
    }));
    EXPECT_TRUE(AbiInfosHolen()); // open: nothing fetched again

    struct Fall
    {
        const char *krz;
        bool gefunden, ok;
        double wert;
    };
    // A missing rule is no error and yields 0. The other four have a row but must fail: a result
    // that is not a number, a text that does not compile, a string where a number is expected, and
    // a call the formula language has to refuse.
    const Fall faelle[] = {
        {"GesPunktZahl", true, true, 7.5}, {"Unbekannt", false, true, 0}, // no row: 0, counts as "no"
        {"NaN", true, false, 0},           {"Kaputt", true, false, 0},
        {"KeineZahl", true, false, 0},     {"Fremd", true, false, 0},
    };
    for (const Fall &f : faelle) {
        const QString krz = QString::fromLatin1(f.krz);
        // Loading decides what the next evaluation sees. "Unbekannt" follows a rule worth 7.5, so
        // its 0 also proves that a search without a hit does not leave the previous text in place.
        EXPECT_EQ(RegelLaden(QStringLiteral("APO-X/G9"), QStringLiteral("A"), krz), f.gefunden) << f.krz;
        const TRegelErgebnis e = RegelAuswerten(krz, {formula::Variant(3.0), formula::Variant(4.5)});
        EXPECT_EQ(e.ok, f.ok) << f.krz << " " << e.meldung.toStdString();
        if (f.ok) {
            EXPECT_DOUBLE_EQ(e.wert, f.wert) << f.krz;
        } else {
            // The message has to name the rule, or a user could not tell which of many texts
            // failed.
            EXPECT_TRUE(e.meldung.contains(krz)) << e.meldung.toStdString();
        }
    }
    rest::FreeDM_REST();
    SchuelerProgrammEnde();
}

// A run over many students keeps each rule text compiled; every evaluation still starts as a fresh
// compile would, whatever rules ran in between.
TEST(Pruefungsregeln, KeptRulesRunAsIfCompiledAnewAndAreCompiledOnce)
{
    SchuelerProgrammStart();
    rest::CreateDM_REST();
    // Both formulas would betray leftovers. If s survived, "Summe" would give 3, 6, 9 over the
    // rounds, and if t survived, "Zwei" would give 11 again in the second round instead of 1.
    ASSERT_TRUE(rest::DM_REST->mtblAbiInfos->loadRows({
        {"APO-X/G9", "A", "FHR", "Summe", "s := s + %0; RESULT := s"},
        {"APO-X/G9", "A", "FHR", "Zwei", "IF %1 > 0 THEN t := %1; RESULT := t + %0"},
        {"APO-X/G9", "A", "FHR", "Kaputt", "%0 +"},
    }));
    // Loads and evaluates in one go, as a run over students does. The result of loading is not
    // needed, since each key used here has a row.
    const auto rechnen = [](const char *krz, std::vector<formula::Variant> argumente) {
        const QString k = QString::fromLatin1(krz);
        RegelLaden(QStringLiteral("APO-X/G9"), QStringLiteral("A"), k);
        return RegelAuswerten(k, argumente);
    };
    // Holds the parser found in the first round, so that later rounds can compare addresses.
    const formula::TExParser *summe = nullptr;
    for (int runde = 0; runde < 3; ++runde) {
        const TRegelErgebnis a = rechnen("Summe", {formula::Variant(3.0)});
        EXPECT_TRUE(a.ok) << a.meldung.toStdString();
        EXPECT_DOUBLE_EQ(a.wert, 3) << "round " << runde;
        if (runde == 0)
            summe = SchuelerRegelParser(Regelpuffer());
        // Regelpuffer still holds the text of "Summe" here, because the next rule is loaded only
        // further down. Moving this check below "Zwei" would look up another text.
        EXPECT_EQ(SchuelerRegelParser(Regelpuffer()), summe) << "one compiled form per text";
        EXPECT_TRUE(summe->Evaluator()->IsValid()) << "not compiled again";
        // No second argument now: the first round's value of %1 and t must not survive.
        const TRegelErgebnis b =
            rechnen("Zwei", runde == 0 ? std::vector{formula::Variant(1.0), formula::Variant(10.0)}
                                       : std::vector{formula::Variant(1.0)});
        EXPECT_TRUE(b.ok) << b.meldung.toStdString();
        // Round 0 passes 1 and 10, so t becomes 10 and the result is 11. Later rounds pass only 1:
        // %1 is not above 0, t keeps its start value 0, and 0 + 1 gives 1.
        EXPECT_DOUBLE_EQ(b.wert, runde == 0 ? 11 : 1) << "round " << runde;
        // The broken text runs in each round between the good ones, so its failure must neither be
        // remembered as a success nor disturb the rules that follow.
        const TRegelErgebnis c = rechnen("Kaputt", {formula::Variant(1.0)});
        EXPECT_FALSE(c.ok) << "a text that does not compile fails every time";
        EXPECT_TRUE(c.meldung.contains(QStringLiteral("Kaputt"))) << c.meldung.toStdString();
    }
    rest::FreeDM_REST();
    SchuelerProgrammEnde();
    EXPECT_EQ(SchuelerRegelParser({QStringLiteral("1")}), nullptr) << "gone with the registry";
}

namespace {

// Adds nothing to the base; a fixture of its own gives these tests their own suite name for the
// instantiation at the end.
class PruefungsregelnDb : public SchuelerTest
{
};

TEST_P(PruefungsregelnDb, SqlRulesRunReadOnlyWithTheStudentBound)
{
    // Gives the student's section a known qualification, which the Boolean rules below compare
    // with.
    exec("UPDATE SchuelerLernabschnittsdaten SET Abschluss='FHR' WHERE ID=10");
    struct Fall
    {
        QStringList regel;
        bool ok;
        double wert;
    };
    // A rule has three parts: the statement, the kind of result and how to read it. "Number" takes
    // the named column, while "Boolean" gives 1 as soon as one of the conditions parted by
    // semicolons holds, here FHR after ABI failed. Without quotes FHR does not match and the
    // result is 0. A semicolon inside quotes, as in LENGTH(';'), does not end the statement.
    const QList<Fall> faelle = {
        {{"SELECT COUNT(*) AS N FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=%0", "Number", "N"},
         true,
         1},
        {{"SELECT ID AS N FROM Schueler WHERE ID=%0 OR ID=%0", "Number", "N"}, false, 0}, // second stays
        {{"SELECT Abschluss FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=%0", "Boolean",
          "Abschluss=\"ABI\";Abschluss=\"FHR\""},
         true,
         1},
        {{"SELECT Abschluss FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=%0", "Boolean",
          "Abschluss=\"ABI\";Abschluss=FHR"},
         true,
         0},
        {{"SELECT 1 AS N", "Text", "N"}, true, 0},
        {{"SELECT 1 AS N; DELETE FROM Schueler", "Number", "N"}, false, 0},
        {{"DELETE FROM Schueler WHERE ID=%0", "Number", "N"}, false, 0},
        {{"WITH t AS (SELECT 1 AS N) DELETE FROM Schueler WHERE ID=%0", "Number", "N"}, false, 0},
        {{"SELECT LENGTH(';') AS N FROM Schueler WHERE ID=%0", "Number", "N"}, true, 1},
    };
    for (const Fall &f : faelle) {
        const TRegelErgebnis e = SQLRegelAuswerten(conn(), f.regel, 1, QStringLiteral("Regel"));
        EXPECT_EQ(e.ok, f.ok) << f.regel.first().toStdString() << ": " << e.meldung.toStdString();
        // The value is checked for refused rules too: a failure must carry 0, so a caller that
        // overlooks ok does not work with a stray number.
        EXPECT_DOUBLE_EQ(e.wert, f.wert) << f.regel.first().toStdString();
        if (!f.ok) {
            EXPECT_TRUE(e.meldung.contains(QStringLiteral("Regel"))) << e.meldung.toStdString();
        }
    }
    if (GetParam() == Kind::MariaDB) {
        // MariaDB knows no WITH ... DELETE: a SELECT whose function writes.
        exec("CREATE FUNCTION tessil_regel_schreibt() RETURNS INT MODIFIES SQL DATA BEGIN "
             "UPDATE Schueler SET Name='Weg' WHERE ID=1; RETURN 1; END");
        // The statement begins with SELECT and looks harmless as text, so only the read-only
        // transaction can stop the write inside the function.
        const TRegelErgebnis e = SQLRegelAuswerten(
            conn(), {"SELECT tessil_regel_schreibt() AS N", "Number", "N"}, 1, QStringLiteral("Regel"));
        exec("DROP FUNCTION tessil_regel_schreibt");
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(wert("SELECT Name FROM Schueler WHERE ID=1").toString(), QStringLiteral("Muster"));
        // inside an open transaction a read-only one cannot start
        ASSERT_TRUE(conn().begin());
        EXPECT_FALSE(
            SQLRegelAuswerten(conn(), {"SELECT 1 AS N", "Number", "N"}, 1, QStringLiteral("Regel")).ok);
        // Ends the transaction opened for this check; otherwise the test for an open transaction
        // below would fail.
        conn().rollback();
    }
    // Student 1 is still there, so none of the DELETE texts among the cases had an effect.
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM Schueler WHERE ID=1"), 1);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(conn().execute(QStringLiteral("UPDATE Schueler SET Name='Muster' WHERE ID=1")))
        << "writable again";
}

TEST_P(PruefungsregelnDb, QualificationFromTheRegulationOptions)
{
    db::MemTable *o = rest::DM_REST->mtblPruefOrd_Optionen;
    // An option applies only where its list of grade levels, written between hyphens, holds the
    // student's: "-Q1-Q2-" covers Q1 and Q2, "-Q2-" does not cover Q1.
    ASSERT_TRUE(o->loadRows({
        {"GY", "APO-X/G9", "AHR", "A", "", "", "ABI", "", "Abitur", "-Q2-", "", "", 1, 0, 0},
        {"GY", "APO-X/G9", "FHR", "", "", "", "FHR", "", "Fachhochschulreife", "-Q1-Q2-", "", "", 2, 0, 0},
    }));
    exec("UPDATE SchuelerLernabschnittsdaten SET Abschluss=NULL, AbschlussArt=NULL, VersetzungKrz=NULL");
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (2, 2026, 2)");
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Jahrgang_ID, Abschluss) VALUES (20, 1, 2, 0, 1, NULL), (21, 3, 2, 0, 1, 'HSA')");
    exec("UPDATE SchuelerLernabschnittsdaten SET Abschluss='FHR' WHERE ID IN (10, 13)");

    const auto wertVon = [this](const char *sql) { return wert(QString::fromLatin1(sql)).toString(); };
    // no option for the grade level: nothing changes
    EXPECT_TRUE(AbschlussAusOptionenSetzen(conn(), *o, "APO-X/G9", "ABI", "EF", 1, 1, 2));
    EXPECT_EQ(wertVon("SELECT COALESCE(Abschluss,'') FROM SchuelerLernabschnittsdaten WHERE ID=20"), "");
    // FHR: moves from the earlier section into the current one, never over another qualification
    EXPECT_TRUE(AbschlussAusOptionenSetzen(conn(), *o, "APO-X/G9", "FHR", "Q1", 1, 1, 2));
    // Student 3 already has HSA in the current section. The call still reports success, but that
    // entry must stay.
    EXPECT_TRUE(AbschlussAusOptionenSetzen(conn(), *o, "APO-X/G9", "FHR", "Q1", 3, 1, 2));
    EXPECT_EQ(wertVon("SELECT COALESCE(Abschluss,'') FROM SchuelerLernabschnittsdaten WHERE ID=10"), "");
    EXPECT_EQ(wertVon("SELECT Abschluss FROM SchuelerLernabschnittsdaten WHERE ID=20"), "FHR");
    EXPECT_EQ(wertVon("SELECT Abschluss FROM SchuelerLernabschnittsdaten WHERE ID=21"), "HSA");
    // ABI: the leaving kind only where no leaving grade level is set
    exec("UPDATE Schueler SET Entlassjahrgang_ID=NULL, Entlassart=NULL");
    exec("UPDATE Schueler SET Entlassjahrgang_ID=1 WHERE ID=3");
    EXPECT_TRUE(AbschlussAusOptionenSetzen(conn(), *o, "APO-X/G9", "ABI", "Q2", 1, 1, 2));
    EXPECT_TRUE(AbschlussAusOptionenSetzen(conn(), *o, "APO-X/G9", "ABI", "Q2", 3, 1, 2));
    // Replaces the FHR that the earlier call had put into this section.
    EXPECT_EQ(wertVon("SELECT Abschluss FROM SchuelerLernabschnittsdaten WHERE ID=20"), "AHR");
    EXPECT_EQ(wertVon("SELECT VersetzungKrz FROM SchuelerLernabschnittsdaten WHERE ID=20"), "A");
    EXPECT_EQ(wertVon("SELECT Entlassart FROM Schueler WHERE ID=1"), "A");
    EXPECT_EQ(wertVon("SELECT COALESCE(Entlassart,'') FROM Schueler WHERE ID=3"), "");
    // Inside a caller's transaction the caller's rollback takes the qualification back, and nothing
    // of the caller's work was committed on the way.
    exec("UPDATE SchuelerLernabschnittsdaten SET Abschluss=NULL, AbschlussArt=NULL WHERE ID=20");
    {
        // Leaving the block without a commit rolls everything back. If the function had committed
        // by itself, the X set just before would survive and the last check would find it.
        db::Transaction aussen(conn());
        exec("UPDATE Schueler SET Entlassart='X' WHERE ID=3");
        EXPECT_TRUE(AbschlussAusOptionenSetzen(conn(), *o, "APO-X/G9", "ABI", "Q2", 1, 1, 2));
        EXPECT_TRUE(conn().inTransaction());
    }
    EXPECT_EQ(wertVon("SELECT COALESCE(Abschluss,'') FROM SchuelerLernabschnittsdaten WHERE ID=20"), "");
    EXPECT_EQ(wertVon("SELECT COALESCE(Entlassart,'') FROM Schueler WHERE ID=3"), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PruefungsregelnDb, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);

} // namespace
