// The qualification checks of the prognosis on students built in code: the rule tables, the
// grade sets, the subject groups and the edges of each check.

#include <gtest/gtest.h>

#include "rules/prognose.h"
#include "rules/tests/prognosetestsupport.h"

using namespace rules;
using namespace rules::test;

// Checks the prognosis from the bottom up: reading a grade text, looking up subjects, forming the
// groups FG1 and FG2, counting deficits and compensations in them, then the checks for each
// qualification and the full run. Many tests are tables whose rows build a fresh Rechner from a
// grade string such as "D=3/E M=4/G SP=2" (subject, grade, optional level), with grade level and
// regulation index where they matter. The counting and compensation tests call SetFaecherGruppen
// first, because they work on the groups formed for that qualification. The Check methods and
// BerechnePrognose are called directly, and their outcome is read from the return value, the
// report text and the list of re-examination subjects.
TEST(Prognose, NotenwertAusNotentext)
{
    // The tendency sign is dropped, so "3-" and "5+" count as plain 3 and 5 wherever grades are
    // compared.
    EXPECT_EQ(FGNoteAusNote("3-"), 3);
    EXPECT_EQ(FGNoteAusNote("6"), 6);
    EXPECT_EQ(FGNoteAusNote("5+"), 5);
    EXPECT_EQ(FGNoteAusNote(""), -1);
    EXPECT_EQ(FGNoteAusNote("AT"), -1);
    // "0" and "7" lie just outside the range 1 to 6 at either end. They give the same -1 as a text
    // that is no grade, so a caller has a single value to test for.
    EXPECT_EQ(FGNoteAusNote("0"), -1);
    EXPECT_EQ(FGNoteAusNote("7"), -1);
}

TEST(Prognose, FachtabelleUndNiveauBeimSetzen)
{
    tPrognoseBerechnung p;
    // Lower-case "repp" is found, so the look-up ignores case, while the next line shows that a
    // leading blank makes it miss.
    EXPECT_EQ(p.GetFachIndexByFK("repp"), 20);
    EXPECT_EQ(p.GetFachIndexByFK(" D"), -1); // not trimmed
    EXPECT_EQ(p.GetFach(4).Bezeichnung, "Fach im Wahlpflichtbereich");
    EXPECT_EQ(p.GetFach(24).Bezeichnung, "Fach im benoteten Ergänzungsstundenbereich");
    EXPECT_EQ(p.GetFach(27).Fach, "EF3-Fach");
    EXPECT_EQ(p.GetFachGruppeByFK("LBAL"), "AL");
    EXPECT_TRUE(p.GetFach(7).MitNiveau);
    EXPECT_FALSE(p.GetFach(6).MitNiveau);
    const struct
    {
        const char *niveau, *gespeichert;
    } faelle[] = {{"S", ""}, {"E", "E"}, {"G", "G"}, {"e", ""}, {"", ""}};
    // All rows work on the same p, so their order matters. The "e" row runs while "G" is still
    // stored and expects an empty level, which shows that an unknown level clears the old one
    // instead of leaving it in place.
    for (const auto &f : faelle) {
        tPFach fach = p.GetFach(1);
        fach.Niveau = f.niveau;
        // The level was changed on a copy of the entry; it reaches the table through this call.
        p.SetFach(1, fach);
        EXPECT_EQ(p.GetFachNiveau("D"), QString::fromUtf8(f.gespeichert)) << f.niveau;
    }
}

TEST(Prognose, KuerzelSuchenNachGeaendertemKuerzel)
{
    // the look-up by code follows a code the table is given
    const struct
    {
        int index;
        const char *kuerzel, *gesucht;
        // Expected table index, or -1 for no match. After entry 6 is renamed to "BIO" the old "BI"
        // must miss, so no stale code may survive a change. The "Ä" row demands that case is also
        // ignored outside ASCII.
        int gefunden;
    } faelle[] = {{6, "BIO", "bio", 6},      {6, "BIO", "BI", -1},          {6, "Bi9", "BI9", 6},
                  {1, "Deutsch12", "deutsch12", 1}, {1, "Ä", "ä", 1}, {1, "", "", 1},
                  {21, "SP", "sp", 21}};
    for (const auto &f : faelle) {
        // A new table for each row, so that a code set by one row cannot be found by the next.
        tPrognoseBerechnung p;
        tPFach fach = p.GetFach(f.index);
        fach.Kuerzel = QString::fromUtf8(f.kuerzel);
        p.SetFach(f.index, fach);
        EXPECT_EQ(p.GetFachIndexByFK(QString::fromUtf8(f.gesucht)), f.gefunden) << f.kuerzel;
        // QLatin1String takes each byte as one character, but "ä" is two bytes in UTF-8. Comparing
        // the raw bytes with the Latin-1 form lets just those codes through that read the same
        // both ways, so the "ä" row skips the second look-up.
        if (QByteArray(f.gesucht) == QString::fromUtf8(f.gesucht).toLatin1()) { // the rules' own codes
            EXPECT_EQ(p.GetFachIndexByFK(QLatin1String(f.gesucht)), f.gefunden) << f.kuerzel;
        }
        // Renaming one entry must leave the others reachable. M is looked up through both the
        // QString and the QLatin1String overload, since each has to follow the table.
        EXPECT_EQ(p.GetFachIndexByFK("M"), 3) << f.kuerzel;
        EXPECT_EQ(p.GetFachIndexByFK(QLatin1String("m")), 3) << f.kuerzel;
    }
}

TEST(Prognose, RegelungsversionIgnoriertFaecher)
{
    // The last argument picks the regulation: 0 for APO-SI05, 1 for APO-SI20. Each of the two
    // grade strings mixes in subjects that its regulation does not know.
    Rechner r05("D=3 M=3 WP=2 TC=2 HW=2 PK=2 SP=3", "09", 0);
    QString erg;
    ASSERT_TRUE(r05.p.SetFaecherGruppen(pESA, erg));
    EXPECT_TRUE(erg.startsWith("Ignoriere Fächer: WP,LBAL,TC,HW") || erg.contains("Ignoriere Fächer: LBNW"))
        << erg.toStdString();
    // WP, TC and HW have grades here and still do not turn up in the group. With false as last
    // argument the codes come without level and grade.
    EXPECT_EQ(r05.p.GetFKsAusFG(2, pESA, false), "PK,SP");

    Rechner r20("D=3 M=3 WP=2 PK=2 LBAL=2 AT=2 AH=2 AW=2 SP=3", "09", 1);
    ASSERT_TRUE(r20.p.SetFaecherGruppen(pEESA, erg));
    EXPECT_EQ(r20.p.GetFKsAusFG(1, pEESA, false), "D,M");
    // The reverse of the case above: WP now stays, while PK, LBAL, AT, AH and AW drop out although
    // they are graded. LBAL is therefore missing from FG1 as well.
    EXPECT_EQ(r20.p.GetFKsAusFG(2, pEESA, false), "WP,SP");
}

// The grade sets that define a deficit by grade steps: set A for extended courses and subjects
// without level, set B for basic courses.
TEST(Prognose, DefizitNotenmengen)
{
    const struct
    {
        tPrognose p;
        // True asks for a shortfall of at least ns steps, false for exactly ns. For pMSA an
        // extended course needs a 4, so with ns 1 the set is {5, 6} for true and {5} for false.
        bool alle;
        // Grade steps below the required grade. pMSA requires 4 in set A and 3 in set B, pMSAQ
        // requires 3 and 2. A basic course 6 is thus 4 steps short for pMSAQ, and 5 steps cannot
        // occur, which is why that row is empty.
        int ns;
        tNoten a, b;
    } tabelle[] = {
        {pESA, true, 1, {5, 6}, {}},
        {pESA, true, 2, {6}, {}},
        {pESA, true, 3, {}, {}},
        {pESA, true, 4, {}, {}},
        {pEESA, false, 1, {5}, {}},
        {pEESA, false, 2, {6}, {}},
        {pMSA, true, 1, {5, 6}, {4, 5, 6}},
        {pMSA, true, 2, {6}, {5, 6}},
        {pMSA, true, 3, {}, {6}},
        {pMSA, false, 1, {5}, {4}},
        {pMSA, false, 2, {6}, {5}},
        {pMSA, false, 3, {}, {6}},
        {pMSA, true, 4, {}, {}},
        {pMSAQ, true, 1, {4, 5, 6}, {3, 4, 5, 6}},
        {pMSAQ, true, 2, {5, 6}, {4, 5, 6}},
        {pMSAQ, true, 3, {6}, {5, 6}},
        {pMSAQ, true, 4, {}, {6}},
        {pMSAQ, false, 1, {4}, {3}},
        {pMSAQ, false, 2, {5}, {4}},
        {pMSAQ, false, 3, {6}, {5}},
        {pMSAQ, false, 4, {}, {6}},
        {pMSAQ, false, 5, {}, {}},
    };
    for (const auto &z : tabelle) {
        // Each row is tried with all six grades, so it also proves which grades must not count as
        // a deficit.
        for (int note = 1; note <= 6; ++note) {
            const QString n = QString::number(note);
            const bool msa = z.p == pMSA || z.p == pMSAQ;
            // FG1: D extended, M basic, WPU without level (ESA/EESA: D and M without level)
            Rechner r(msa ? "D=" + n + "/E M=" + n + "/G WPU=" + n + " SP=1"
                          : "D=" + n + " M=" + n + " SP=1");
            QString erg;
            // The counting below reads the groups formed here. SP=1 in both strings keeps FG2
            // filled; with D and M alone SetFaecherGruppen returns false, as the end of the
            // Faechergruppen test shows.
            ASSERT_TRUE(r.p.SetFaecherGruppen(z.p, erg));
            int anz = 0;
            QString fks;
            r.p.GetAnzFKsDef(anz, fks, 1, z.p, z.ns, z.alle);
            QStringList erwartet;
            // The codes are compared as one joined string, so the expected list has to follow the
            // order D, M, WPU. Example: pMSA, at least 1 step, grade 4 is not in {5, 6} but is in
            // {4, 5, 6}, which leaves "M" and a count of 1.
            if (msa) {
                if (z.a.enthaelt(note)) {
                    erwartet << "D";
                }
                if (z.b.enthaelt(note)) {
                    erwartet << "M";
                }
                if (z.a.enthaelt(note)) {
                    erwartet << "WPU";
                }
            } else if (z.a.enthaelt(note)) {
                // Without a level D and M are both judged by set A, so they appear together or not
                // at all.
                erwartet << "D"
                         << "M";
            }
            EXPECT_EQ(anz, erwartet.size())
                << PrognoseText(z.p).toStdString() << z.alle << z.ns << " Note " << note;
            EXPECT_EQ(fks, erwartet.join(','))
                << PrognoseText(z.p).toStdString() << z.alle << z.ns << " Note " << note;
        }
    }
}

TEST(Prognose, AusgleichsNotenmengen)
{
    const struct
    {
        tPrognose p;
        const char *noten;
        // Group to search, 1 or 2. With 0 nothing is counted, even though BI=1 would qualify in
        // group 2.
        int fg;
        // In group 1 a subject compensates when it is at least one step better than required: for
        // pMSA 3 on an extended course and 2 on a basic course, for pMSAQ 2 and 1. So WPU=3 counts
        // in the first row and no longer in the second.
        int anz;
        const char *fks;
    } tabelle[] = {
        // group 1: A on extended courses and without level, B on basic courses
        {pMSA, "D=3/E M=2/G WPU=3 E=3/G SP=3 KU=3", 1, 3, "D,M,WPU"},
        {pMSAQ, "D=2/E M=1/G WPU=3 E=2/G SP=3 KU=3", 1, 2, "D,M"},
        {pESA, "D=1 M=1 SP=1", 1, 0, ""},
        // MSA group 2: the 1 and 2 grades of any level, then the third and further "3" without level
        {pMSA, "D=3/E M=3/E BI=2 CH=1/G SP=3 KU=3 MU=3 EGSN=3", 2, 4, "BI,CH,MU,EGSN"},
        {pMSA, "D=3/E M=3/E BI=4 SP=3 KU=3", 2, 0, ""},
        {pMSAQ, "D=3/E M=3/E PH=2/E CH=1/G BI=2 SP=3", 2, 3, "PH,CH,BI"},
        {pMSA, "D=3/E M=3/E BI=1 SP=3", 0, 0, ""},
    };
    for (const auto &z : tabelle) {
        Rechner r(z.noten);
        QString erg;
        ASSERT_TRUE(r.p.SetFaecherGruppen(z.p, erg)) << z.noten;
        // Starts at -1, so the rows that expect 0 hold only if the call really writes the count.
        int anz = -1;
        QString fks;
        r.p.GetAnzFKsAusgleiche(anz, fks, z.fg, z.p);
        EXPECT_EQ(anz, z.anz) << z.noten;
        EXPECT_EQ(fks, QString::fromUtf8(z.fks)) << z.noten;
    }
}

TEST(Prognose, FehlendeDreienInFG2SindDefizite)
{
    // pMSA wants two subjects with "3" or better in FG2 beyond the usual minimum of 4. BI supplies
    // one, so one is missing and is reported as "1x3", counted like a deficit.
    Rechner r("D=3/E M=3/E E=3/G WPU=3 BI=3 SP=4 KU=4");
    QString erg;
    ASSERT_TRUE(r.p.SetFaecherGruppen(pMSA, erg));
    int anz = 0;
    QString fks;
    r.p.GetAnzFKsDef(anz, fks, 2, pMSA, 1, true);
    EXPECT_EQ(fks, "1x3");
    EXPECT_EQ(anz, 1);
    Rechner r2("D=3/E M=3/E E=3/G WPU=3 BI=4 SP=5 KU=4");
    ASSERT_TRUE(r2.p.SetFaecherGruppen(pMSA, erg));
    // The same anz and fks are passed again and must be overwritten, not added to. SP=5 is a
    // deficit of its own and both threes are missing, so the count is 1 + 2 = 3.
    r2.p.GetAnzFKsDef(anz, fks, 2, pMSA, 1, true);
    EXPECT_EQ(fks, "SP,2x3");
    EXPECT_EQ(anz, 3);
}

TEST(Prognose, Faechergruppen)
{
    const struct
    {
        tPrognose p;
        int apo;
        const char *noten;
        // The groups are compared with the level and grade that count after conversion, not the
        // delivered ones: CH=4/E becomes CH(G,3). For pESA and pEESA the level is left out, so
        // D=4/E shows as D(3).
        const char *fg1, *fg2, *hinweis;
    } tabelle[] = {
        // an E course 4 counts as 3 for ESA; an E course 1 stays 1 without conversion entry
        {pESA, 0, "D=4/E M=1/E E=3 SP=2", "D(3),M(1)", "E(3),SP(2)", "FLD-Ersetzungen: D(G):3"},
        // with a GL grade the single subjects go to the ignore list
        {pESA, 0, "D=3 M=3 GL=3 WP=2 SP=2", "D(3),M(3)", "GL(3),SP(2)",
         "Ignoriere Fächer: LBNW,WP,LBAL,TC,HW"},
        // EESA: the learning areas count in FG1, the sciences are set aside
        {pEESA, 0, "D=3 M=3 LBNW=4 LBAL=3 BI=5 SP=2", "D(3),M(3),LBNW(4),LBAL(3)", "SP(2)", "BI"},
        {pEESA, 1, "D=3 M=3 LBNW=4 LBAL=3 AT=5 SP=2", "D(3),M(3),LBNW(4)", "SP(2)", "LBAL"},
        // MSA: surplus extended course in chemistry becomes a basic course one grade better
        {pMSA, 0, "D=3/G E=3/E M=3/E CH=4/E SP=2", "D(G,3),E(E,3),M(E,3)", "CH(G,3),SP(2)",
         "FLD-Ersetzungen: CH(G):3"},
        // MSA: three extended courses in FG1, mathematics gives way
        {pMSA, 0, "D=2/E E=2/E M=2/E WPU=2 SP=2", "D(E,2),E(E,2),M(G,1),WPU(2)", "SP(2)",
         "FLD-Ersetzungen: M(G):1"},
        // MSAQ: a fourth extended course in chemistry
        {pMSAQ, 0, "D=2/E E=2/E M=2/E WPU=2 CH=3/E SP=2", "D(E,2),E(E,2),M(E,2),WPU(2)", "CH(G,2),SP(2)",
         "FLD-Ersetzungen: CH(G):2"},
    };
    for (const auto &z : tabelle) {
        Rechner r(z.noten, "09", z.apo);
        QString erg;
        ASSERT_TRUE(r.p.SetFaecherGruppen(z.p, erg)) << z.noten;
        // True adds the level and grade in brackets. The whole string is compared, so the order of
        // subjects within a group is part of the result.
        EXPECT_EQ(r.p.GetFKsAusFG(1, z.p, true), QString::fromUtf8(z.fg1)) << z.noten;
        EXPECT_EQ(r.p.GetFKsAusFG(2, z.p, true), QString::fromUtf8(z.fg2)) << z.noten;
        EXPECT_TRUE(erg.contains(QString::fromUtf8(z.hinweis))) << z.noten << " : " << erg.toStdString();
    }
    // D and M both belong to FG1, so FG2 has no grades. Forming the groups must then fail and
    // close the text with the reason.
    Rechner leer("D=3 M=3");
    QString erg;
    EXPECT_FALSE(leer.p.SetFaecherGruppen(pESA, erg));
    EXPECT_TRUE(erg.endsWith("Fehler: FG1 und/oder FG2 enthält keine Leistungsdaten")) << erg.toStdString();
}

TEST(Prognose, LernbereichsnotenWerdenBerechnetHalbeZurGeradenNote)
{
    const struct
    {
        // Mean of the single science grades, with halves going to the even grade: 2 and 3 give 2.5
        // and so 2, 3 and 4 give 3.5 and so 4, while 2, 3 and 3 give 2.67 and so 3. A delivered
        // LBNW=5 is kept, whatever BI would yield.
        const char *noten, *lbnw;
    } faelle[] = {{"BI=2 CH=3", "2"}, {"BI=3 CH=4", "4"}, {"BI=2 CH=3 PH=3", "3"}, {"BI=2 LBNW=5", "5"}};
    for (const auto &f : faelle) {
        Rechner r(QStringLiteral("D=3 M=3 SP=2 LBAL=3 ") + f.noten);
        r.p.LernbereichsnotenErmitteln();
        EXPECT_EQ(r.p.GetFach(5).Note, QString::fromUtf8(f.lbnw)) << f.noten;
    }
    // not asked for: nothing computed
    Rechner aus("D=3 M=3 BI=2");
    aus.p.setLBNotenBerechnen(false);
    aus.p.LernbereichsnotenErmitteln();
    EXPECT_EQ(aus.p.GetFach(5).Note, "");
}

// ---------------------------------------------------------------- ESA and EESA

TEST(Prognose, ESARegeltabelle)
{
    const struct
    {
        const char *noten;
        bool erreicht;
        const char *text;
        // Subjects offered for re-examination. In the last row D=5 E=5 SP=6 names just D and E:
        // raising SP by one grade would give three 5s, the combination of the row before, which
        // fails too. For the same reason E is missing from the list for E=6 SP=5 KU=5.
        const char *npListe;
    } tabelle[] = {
        {"D=6 M=3 E=3 SP=3", false, "Kein Abschluss wenn FG1: 1x6 oder mehr als 1 Defizit", ""},        // 1
        {"D=5 M=5 E=3 SP=3", false, "Kein Abschluss wenn FG1: 1x6 oder mehr als 1 Defizit", "D,M"},     // 2
        {"D=3 M=3 E=6 SP=6", false, "Kein Abschluss wenn FG2: 2x6", ""},                                // 3
        {"D=3 M=3 E=6 SP=5 KU=5", false, "- Kein Abschluss wenn FG2: 1x6 und mehr als 1x5", "SP,KU"},   // 4
        {"D=3 M=3 E=5 SP=5 KU=5", false, "Kein Abschluss wenn FG2: mehr als 2x5", "E,SP,KU"},           // 5
        {"D=3 M=4 E=4 SP=3", true, "FG1 und FG2 mindestens \"4\"", ""},                                 // 6
        {"D=3 M=3 E=5 SP=6", true, "FG1: kein Defizit und FG2: 2x\"5\" oder (1x\"5\" u. 1x\"6\")", ""}, // 8
        {"D=5 M=3 E=3 SP=3", true, "FG1: 1x\"5\" und FG2: 1x\"5\" oder 1x\"6\"", ""},                   // 9
        {"D=5 M=3 E=5 SP=3", true, "FG1: 1x\"5\" und FG2: 1x\"5\" oder 1x\"6\"", ""},                   // 9
        {"D=5 M=3 E=5 SP=5", false, "FG1: 1x\"5\" und FG2: 1x\"5\" oder 1x\"6\"", "D,E,SP"},            // 9'
        {"D=5 M=3 E=5 SP=6", false, "Defizite:", "D,E"},                                                // 9'
    };
    for (const auto &z : tabelle) {
        Rechner r(z.noten);
        EXPECT_EQ(r.p.CheckESA(), z.erreicht) << z.noten;
        EXPECT_TRUE(r.bericht().contains(QString::fromUtf8(z.text))) << z.noten;
        EXPECT_EQ(r.p.GetNPFaecher(pESA), QString::fromUtf8(z.npListe)) << z.noten;
    }
}

TEST(Prognose, ESAErgebniszeilen)
{
    Rechner np("D=5 M=5 E=3 SP=3");
    np.p.CheckESA();
    // The result line has to be the last one of the report, hence endsWith and not contains.
    EXPECT_TRUE(np.bericht().endsWith(
        "<B>Prognose: kein ESA, Nachprüfungsmöglichkeit in D,M gem. APO-SI §44 (2), (3)</B>"));
    Rechner ok("D=5 M=3 E=3 SP=3");
    ok.p.CheckESA();
    EXPECT_TRUE(ok.bericht().endsWith(
        "<IMG src=\"check\" align=\"middle\"> <B>Prognose: ESA gem. APO-SI §40 (3)</B>"));
    // grade level 10 passes at once, without subject groups
    Rechner zehn("D=6 M=6", "10");
    // D=6 M=6 leaves FG2 without grades, which would make the group formation fail. Passing here
    // shows that grade level 10 is decided before that step.
    EXPECT_TRUE(zehn.p.CheckESA());
    EXPECT_TRUE(zehn.bericht().endsWith("<B>Abschluss: ESA gem. APO-SI §40 (3)</B>"));
    EXPECT_TRUE(zehn.bericht().contains("ESA, wegen Versetzung in die 10. Klasse."));
    EXPECT_FALSE(zehn.bericht().contains("Fächergruppen"));
}

TEST(Prognose, EESA)
{
    // BI is set aside, LBNW counts in FG1, so BI's 5 is no deficit
    Rechner bi("D=3 M=3 E=3 LBNW=4 LBAL=3 BI=5 SP=3");
    EXPECT_TRUE(bi.p.CheckEESA());
    // no re-examination in D, E or M counts for EESA
    Rechner dm("D=5 M=5 E=3 LBNW=3 LBAL=3 SP=3");
    EXPECT_FALSE(dm.p.CheckEESA());
    // For ESA the same 5s in D and M are offered as "D,M". The list is kept per qualification, so
    // it has to be asked for with the matching value.
    EXPECT_EQ(dm.p.GetNPFaecher(pEESA), "");
    EXPECT_TRUE(
        dm.bericht().endsWith("kein EESA, KEINE Nachprüfungsmöglichkeit gem. APO-SI §44 (2), (3)</B>"));
    // the computed learning-area grades are documented
    Rechner lb("D=3 M=3 E=3 BI=2 CH=3 AT=4 AW=4 SP=3");
    EXPECT_TRUE(lb.p.CheckEESA());
    // BI=2 and CH=3 average 2.5, which goes to the even grade 2; AT=4 and AW=4 give 4 for LBAL.
    EXPECT_TRUE(lb.bericht().contains("Lernbereichsnote NW wurde berechnet (LBNW=\"2\")<BR>"));
    EXPECT_TRUE(lb.bericht().contains("Lernbereichsnote AL wurde berechnet (LBAL=\"4\")"));
    // without a learning-area grade the pre-check stops the check
    Rechner ohne("D=3 M=3 E=3 SP=3");
    ohne.p.setLBNotenBerechnen(false);
    EXPECT_FALSE(ohne.p.CheckEESA());
    EXPECT_TRUE(ohne.bericht().contains("Lernbereichsnote NW nicht vorhanden<BR>"));
    EXPECT_TRUE(ohne.bericht().endsWith("Fehler: Die Berechnung der Prognose wird abgebrochen ..."));
}

TEST(Prognose, Vorpruefung)
{
    const struct
    {
        // The grade level changes what is demanded: in "08" extended or basic courses in E and M
        // are enough for this pre-check, in "10" D must have a level too.
        const char *noten, *jahrgang;
        // The two rows with GL=3 and WP=3 differ in this value alone. Regulation 0 accepts WP
        // beside GL, regulation 1 rejects it.
        int apo;
        // A pointer to member lets each row name the check to run. The call needs the brackets
        // around r.p.*z.check, because the call operator binds tighter than .*.
        bool (tPrognoseBerechnung::*check)();
        const char *meldung; // empty: passes
    } tabelle[] = {
        {"D=3 M=3 GL=3 EK=3 SP=2", "09", 0, &tPrognoseBerechnung::CheckESA,
         "APO-SI05: Wenn GL-Note vergeben, sind Einzelnoten in EK, GE oder PK <B>nicht</B> zulässig!"},
        {"D=3 M=3 GL=3 WP=3 SP=2", "09", 0, &tPrognoseBerechnung::CheckESA, ""},
        {"D=3 M=3 GL=3 WP=3 SP=2", "09", 1, &tPrognoseBerechnung::CheckESA,
         "APO-SI20: Wenn GL-Note vergeben, sind Einzelnoten in EK, GE oder WP <B>nicht</B> zulässig!"},
        {"D=3 M=3 CH=3/E PH=3/G SP=2", "09", 0, &tPrognoseBerechnung::CheckESA,
         "Eine FLD in CH <B>und</B> PH ist nicht zulässig!"},
        {"D=3/E M=3/E E=3 WPU=3 SP=2 BI=2", "08", 0, &tPrognoseBerechnung::CheckMSA,
         "Prognose: MSA/MSAQ: Eine FLD muss in E <B>und</B> M vorhanden sein!"},
        {"D=3/E M=3/E E=3 WPU=3 CH=3/G SP=2", "10", 0, &tPrognoseBerechnung::CheckMSA,
         "Prognose: MSA/MSAQ: Eine FLD muss in D, E <B>und</B> M vorhanden sein!"},
        {"D=3/E M=3/E E=3/G WPU=3 SP=2", "10", 0, &tPrognoseBerechnung::CheckMSAQ,
         "Prognose: MSA/MSAQ: Eine FLD muss in CH <B>oder</B> in PH stattfinden!"},
    };
    for (const auto &z : tabelle) {
        Rechner r(z.noten, z.jahrgang, z.apo);
        (r.p.*z.check)();
        const QString meldung = QString::fromUtf8(z.meldung);
        // Tested in both directions: the heading must appear when a message is expected and be
        // absent otherwise. The return value of the check is not looked at, since a clear
        // pre-check does not yet mean the qualification is reached.
        EXPECT_EQ(r.bericht().contains("Es sind Fehler bei der Vorprüfung der Noten aufgetreten:"),
                  !meldung.isEmpty())
            << z.noten;
        if (!meldung.isEmpty()) {
            EXPECT_TRUE(r.bericht().contains(meldung)) << z.noten;
        }
    }
}

// ---------------------------------------------------------------- MSA

TEST(Prognose, MSA)
{
    const struct
    {
        const char *noten, *jahrgang;
        bool erreicht;
        // A part of the report that shows which rule decided the row. With M=5/E the extended
        // course is one step short and E=3/E is one step better, so it passes; adding CH=4/G gives
        // a second deficit, in FG2, and the same E cannot cover both.
        const char *text;
        // In the row BI=4 SP=4 KU=3 one "3" is missing, and lifting either BI or SP to 3 supplies
        // it, so both are listed. CH=5/E counts as a basic course 4, one step below the 3 it
        // needs, and is listed under its own code.
        const char *npListe;
    } tabelle[] = {
        // directly
        {"E=4/E M=4/E D=3/G PH=3/G WPU=4 BI=3 SP=3 KU=4", "10", true,
         "(2xE) und (FG1: E:4,G:3,WPU:4) und (FG2: E:4,G:3,2x3 sonst 4)", ""},
        // only one extended course: no compensation
        {"E=4/E M=4/G D=3/G WPU=4 BI=3 SP=3 KU=4", "09", false, "<B>kein Ausgleich möglich !</B>", ""},
        // physics basic course 5
        {"E=1/E M=1/E D=1/G PH=5/G WPU=1 BI=1 SP=1", "09", false,
         "Kein Ausgleich möglich bei Unterschreitung um 2NS in FLD-Ch/Ph", "PH"},
        // FG1 deficit compensated in FG1
        {"M=5/E E=3/E D=3/G WPU=4 BI=3 SP=3 KU=4", "09", true,
         "MSA wegen Ausgleichsregelung gem. APO-SI §42 (3)", ""},
        // compensation in both groups
        {"M=5/E E=3/E D=3/G WPU=4 CH=4/G BI=3 KU=3 SP=2", "09", false,
         "Ausgleich in FG1 UND FG2 NICHT möglich!", "CH"},
        // one FG2 deficit without level stays unconsidered
        {"E=3/E M=3/E D=3/G WPU=3 BI=3 SP=3 KU=6", "09", true, "KU: bleibt unberücksichtigt", ""},
        // a basic course 5 in FG1
        {"E=3/E M=3/E D=5/G WPU=3 BI=3 SP=3", "09", false,
         "Kein Abschluss wenn (FG1: 2x1NS oder 1x2NS) oder (FG2: 2x2NS)", ""},
        // re-examination with fewer than two "3" in FG2: the 4s without level are tried
        {"E=4/E M=4/E D=3/G WPU=4 BI=4 SP=4 KU=3", "09", false,
         "FG2 (andere Fächer): fehlende 3 kann nicht ausgeglichen werden !", "BI,SP"},
        // chemistry lowered to a basic course by the surplus rule is re-examined as the extended course
        {"E=4/E M=4/E D=3/G WPU=4 CH=5/E BI=3 SP=3", "09", false, "Ausgleich NICHT möglich!", "CH"},
        // the missing "3" made up by a 2
        {"E=3/E M=3/E D=3/G WPU=4 BI=2 SP=4 KU=4", "09", true,
         "FG2 (andere Fächer): fehlende \"3\" kann ausgeglichen werden durch BI !", ""},
    };
    for (const auto &z : tabelle) {
        Rechner r(z.noten, z.jahrgang);
        EXPECT_EQ(r.p.CheckMSA(), z.erreicht) << z.noten;
        // The report is printed on failure, because the wording there tells which branch was
        // taken.
        EXPECT_TRUE(r.bericht().contains(QString::fromUtf8(z.text))) << z.noten << "\n"
                                                                     << r.bericht().toStdString();
        EXPECT_EQ(r.p.GetNPFaecher(pMSA), QString::fromUtf8(z.npListe)) << z.noten;
    }
}

TEST(Prognose, MSAMindestensDreiFehltAlsDefizit)
{
    Rechner r("E=3/E M=3/E D=3/G WPU=4 BI=2 SP=4 KU=4");
    r.p.CheckMSA();
    // The grades are those of the last MSA row, which passes. The missing "3" must still be listed
    // among the deficits, although BI=2 later makes up for it.
    EXPECT_TRUE(r.bericht().contains("FG2: 1x3")) << r.bericht().toStdString();
}

// ---------------------------------------------------------------- MSAQ

TEST(Prognose, MSAQ)
{
    const struct
    {
        const char *noten;
        bool erreicht;
        // The reason expected in the report. Outside basic courses MSAQ needs a 3, so KU=6 is
        // three steps short and rules it out by itself, and BI=5 KU=5 is two subjects with two
        // steps each. The basic course WPU=4/G is measured against 2 and is two steps short in
        // FG1.
        const char *text;
    } tabelle[] = {
        {"E=2/E M=3/E D=3/E WPU=3 CH=2/G BI=3 SP=2", true,
         "(3xE) und (FG1: E:3,G:2,WPU:3) und (FG2: E:3,G:2 sonst:3)"},
        {"E=2/E M=3/E D=2/G WPU=3 CH=2/G BI=3 SP=2", false, "keine Ausgleichsmöglichkeiten"},
        {"E=2/E M=3/E D=3/E WPU=3 BI=4 KU=4 SP=2 MU=2", true,
         "MSAQ wegen Ausgleichsregelung gem. APO-SI §43 (4)"},
        {"E=3/E M=4/E D=3/E WPU=3 BI=3 SP=3", false, "Kein Ausgleich, NP in WPU (3 auf 2) nicht möglich !"},
        {"E=2/E M=2/E D=2/E WPU=2 BI=4 KU=4 SP=4 MU=4", false, "FG2: Mehr als 3 Defizite um mind. 1 NS !"},
        {"E=2/E M=2/E D=2/E WPU=2 BI=3 KU=6", false, "Unterschreitung um mindestens 3 Notenstufen (KU)"},
        {"E=2/E M=2/E D=2/E WPU=4/G BI=3", false,
         "Keine Berechtigung möglich bei: (FG1: 2x1NS oder 1x2NS) oder (FG2: 2x2NS)"},
        {"E=2/E M=2/E D=2/E WPU=2 BI=5 KU=5", false,
         "Keine Berechtigung möglich bei: (FG1: 2x1NS oder 1x2NS) oder (FG2: 2x2NS)"},
    };
    for (const auto &z : tabelle) {
        Rechner r(z.noten);
        EXPECT_EQ(r.p.CheckMSAQ(), z.erreicht) << z.noten;
        EXPECT_TRUE(r.bericht().contains(QString::fromUtf8(z.text))) << z.noten << "\n"
                                                                     << r.bericht().toStdString();
    }
}

TEST(Prognose, MSAQNachpruefung)
{
    // BI 4 and KU 4 with one FG2 compensation and none in FG1: a re-examination of either reaches MSAQ
    Rechner r("E=3/E M=3/E D=3/E WPU=3 BI=4 KU=4 SP=2");
    // SP=2 can make up for one of the two 4s. With E=2/E in place of E=3/E the second one would be
    // covered from FG1, as a row in the Ausgleichsregeln test shows.
    EXPECT_FALSE(r.p.CheckMSAQ());
    EXPECT_EQ(r.p.GetNPFaecher(pMSAQ), "BI,KU");
    EXPECT_TRUE(r.bericht().endsWith(
        "kein MSAQ gem. APO-SI §43 (3), Nachprüfungsmöglichkeit in BI,KU gem. APO-SI §44 "
        "(2), (3)</B>"))
        << r.bericht().toStdString();
}

// ---------------------------------------------------------------- the full run

TEST(Prognose, AufsteigenderLaufUndRueckfallAufOA)
{
    const struct
    {
        const char *noten, *jahrgang;
        // The highest qualification reached without a gap below it. A later check that holds does
        // not count once a lower one has failed, as the last row shows.
        tPrognose ergebnis;
    } tabelle[] = {
        {"D=6 M=6 E=6 SP=6 LBNW=6 LBAL=6", "09", pOA},
        {"D=5 M=3 E=3 SP=3 BI=3", "09", pESA},
        {"D=3 M=3 E=3 SP=3 BI=3 LBNW=3 LBAL=3", "09", pEESA},
        {"E=4/E M=4/E D=3/G PH=3/G WPU=4 BI=3 SP=3 KU=4 LBNW=3 LBAL=3", "10", pMSA},
        {"E=2/E M=3/E D=3/E WPU=3 CH=2/G BI=3 SP=2 LBNW=3 LBAL=2", "10", pMSAQ},
        // ESA misses (two 6 in FG2), EESA sets the sciences aside and holds: still OA
        {"D=3 M=3 E=3 BI=6 CH=6 SP=3 LBNW=4 LBAL=3", "09", pOA},
    };
    for (const auto &z : tabelle) {
        Rechner r(z.noten, z.jahrgang);
        r.p.BerechnePrognose();
        EXPECT_EQ(r.p.Prognose(), z.ergebnis) << z.noten << "\n" << r.bericht().toStdString();
        // The heading of the report must name the same qualification that Prognose() returns.
        EXPECT_TRUE(r.bericht().contains("Prognose : <B>" + PrognoseText(z.ergebnis) + "</B>")) << z.noten;
    }
    Rechner r("D=3 M=3 E=3 BI=6 CH=6 SP=3 LBNW=4 LBAL=3");
    r.p.BerechnePrognose();
    EXPECT_TRUE(r.bericht().contains("Prüfe <A href=\"Uebersicht_MSA\">MSA</A>:")); // still documented
}

TEST(Prognose, LernbereichsnoteNurImEESALauf)
{
    // LBNW is computed in the EESA check; MSA starts from the delivered grades without it
    Rechner r("E=4/E M=4/E D=3/G PH=3/G WPU=4 BI=3 SP=3 KU=4 LBAL=3", "10");
    r.p.BerechnePrognose();
    EXPECT_EQ(r.p.Prognose(), pMSA);
    // The subject table is read after the run: the computed LBNW must be gone again, while the
    // report still records it. BI=3 and PH=3 give the 3 named there.
    EXPECT_EQ(r.p.GetFach(5).Note, "");
    EXPECT_TRUE(r.bericht().contains("Lernbereichsnote NW wurde berechnet (LBNW=\"3\")"));
}

// The compensation rules on groups formed in code, one row per way out.
TEST(Prognose, Ausgleichsregeln)
{
    using Regel = bool (tPrognoseBerechnung::*)(QString &, bool &, const QString &);
    // Both rules share one signature, so the table can hold either. Called directly, they can be
    // tested on groups that the full checks might settle earlier.
    const Regel msa = &tPrognoseBerechnung::CheckMSAAusgleich;
    const Regel msaq = &tPrognoseBerechnung::CheckMSAQAusgleich;
    const struct
    {
        Regel regel;
        tPrognose p;
        // In the first row KU=5 is disregarded, but CH=4/G and MU=5 remain, which is one too many.
        // In the rows with BI=3 SP=4 KU=4 one "3" is missing; it can be made up by CH=2/G or by
        // E=3/E from FG1, and with neither the rule fails.
        const char *noten;
        // np is the flag the rule hands back on whether a re-examination remains possible. It is
        // not the opposite of erreicht: the MSAQ row with M=4/E and no WPU expects both to be
        // false.
        bool erreicht, np;
        const char *text;
    } tabelle[] = {
        {msa, pMSA, "D=3/G E=3/E M=3/E WPU=4 CH=4/G BI=3 SP=3 KU=5 MU=5", false, true,
         "KU: bleibt unberücksichtigt<BR>FG2: Defizite: CH,MU<BR>Zu viele Defizite (0 + 2)"},
        {msa, pMSA, "D=3/G E=3/E M=3/E WPU=4 BI=5/G SP=3 KU=3", false, true,
         "FG2: Defizit: BI d.h. zu viele Defizite (BI)!"},
        {msa, pMSA, "D=3/G E=4/E M=4/E WPU=4 BI=3 SP=4 KU=4", false, true,
         "FG2: Defizit: 1x3<BR>FG2 (andere Fächer): fehlende 3 kann nicht ausgeglichen werden !"},
        {msa, pMSA, "D=3/G E=4/E M=4/E WPU=4 CH=2/G BI=3 SP=4 KU=4", true, false,
         "FG2 (andere Fächer): fehlende \"3\" kann ausgeglichen werden (durch FLD-Ch/Ph) !"},
        {msa, pMSA, "D=3/G E=3/E M=4/E WPU=4 BI=3 SP=4 KU=4", true, false,
         "FG2 (andere Fächer): fehlende 3 kann ausgeglichen werden (durch FG1) !"},
        {msa, pMSA, "D=3/G E=3/E M=4/E WPU=4 CH=4/G BI=3 SP=3", true, false,
         "FG1: mögl. Ausgleich: E<BR>FG2: Defizit: CH d.h. Ausgleich (FG1) möglich!"},
        {msa, pMSA, "D=3/G E=4/E M=4/E WPU=4 CH=4/G BI=3 SP=3", false, true,
         "FG2: Defizit: CH d.h. Ausgleich NICHT möglich!"},
        {msa, pMSA, "D=3/G E=3/E M=5/E WPU=5 BI=3 SP=3", false, true,
         "FG1: Defizite: M,WPU / Ausgleich: E d.h. mindestens 2 Defizite !"},
        {msaq, pMSAQ, "D=3/E E=3/E M=3/E WPU=3 BI=4 KU=4 SP=2", false, true,
         "FG2: Defizite: BI,KU / Ausgleich: SP d.h. Ausgleiche reichen nicht aus!"},
        {msaq, pMSAQ, "D=3/E E=2/E M=3/E WPU=3 BI=4 KU=4 SP=2", true, false,
         "FG2: Defizite: BI,KU / Ausgleich: SP / FG1-Ausgleich: E"},
        {msaq, pMSAQ, "D=3/E E=3/E M=4/E BI=3", false, false, "FG1: Defizit: M d.h. Kein Ausgleich !"},
        {msaq, pMSAQ, "D=3/E E=3/E M=4/E WPU=4 BI=3", false, true, "d.h. mindestens 2 Defizite !"},
    };
    for (const auto &z : tabelle) {
        Rechner r(z.noten);
        QString erg;
        // The rules judge the groups formed here, so p must be the qualification that belongs to
        // the rule in the same row.
        ASSERT_TRUE(r.p.SetFaecherGruppen(z.p, erg)) << z.noten;
        // Preset to the opposite of the expected value, so a rule that leaves np unwritten fails
        // the row.
        bool np = !z.np;
        EXPECT_EQ((r.p.*z.regel)(erg, np, QString()), z.erreicht) << z.noten << "\n" << erg.toStdString();
        EXPECT_EQ(np, z.np) << z.noten;
        EXPECT_TRUE(erg.contains(QString::fromUtf8(z.text))) << z.noten << "\n" << erg.toStdString();
    }
    // the subject under re-examination trial cannot compensate
    Rechner r("D=3/G E=3/E M=4/E WPU=4 CH=4/G BI=3 SP=3");
    QString erg;
    ASSERT_TRUE(r.p.SetFaecherGruppen(pMSA, erg));
    bool np = false;
    // With no subject excluded the same grades pass in the table above, because E=3/E makes up for
    // CH=4/G. Naming E as the subject on trial removes that one compensation, so CH stays
    // uncovered.
    EXPECT_FALSE(r.p.CheckMSAAusgleich(erg, np, "E"));
    EXPECT_TRUE(erg.contains("Ausgleich NICHT möglich!")) << erg.toStdString();
}
