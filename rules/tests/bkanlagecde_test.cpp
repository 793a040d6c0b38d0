// The final-examination rules of annexes C, D and E on subject tables built in code: the section
// table of the final result, the FHR part with its compensation, the vocational qualification
// and the theses, the admissions, the Abitur courses and the educator qualification.

#include <gtest/gtest.h>

#include "rules/tests/bkanlagetestsupport.h"

using namespace rules;
using bkanlagetest::BkAnlageAlgorithmus;
using bkanlagetest::BkFach;

namespace {

// Builds a row for the final examination. The previous grade is fixed at 3; abschl also serves as
// the vocational final grade unless abschlBA is given, and as the written grade if schriftlich is
// true. So cde("M", "999", true) lacks the written and the final grade at once. Tests that need
// these to differ pass abschlBA or change the row afterwards.
BkFach cde(const char *fach, const char *abschl, bool schriftlich = false, const char *abschlBA = "")
{
    BkFach f{QLatin1String(fach), QStringLiteral("3")};
    f.abschl = QLatin1String(abschl);
    f.abschlBA = QLatin1String(*abschlBA ? abschlBA : abschl);
    if (schriftlich) {
        f.schriftlich = QStringLiteral("+");
        f.schr = QLatin1String(abschl);
    }
    return f;
}

// Joins messages and recorded statements into one text, which the expectations print when they
// fail.
std::string alles(const BkAnlageAlgorithmus &a)
{
    return (a.slMsg.join(QLatin1Char('|')) + QLatin1Char('\n') + a.anweisungen().join(QLatin1Char('\n')))
        .toStdString();
}

// The two parts of C01 are decided separately. The practical grade of 5 fails the vocational part,
// the subject grades reach the FHR, and the run as a whole still ends in "A". Bestanden is
// therefore "+" while BestandenBA is "-", and the two must not be merged into one mark.
TEST(BkAnlageCDE, C01FHRErreichtBerufsabschlussVerfehlt)
{
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glC01;
    a.fPruefOrdnung = QStringLiteral("APO-BK-11/C-BFS-BAB");
    a.setBK_Modus(QStringLiteral("A"));
    a.FPraktPrfNote = 5; // practical examination failed
    a.FLSEntlassart = QStringLiteral("D");
    a.faecher({cde("D", "3", true), cde("M", "2", true), cde("E", "3", true), cde("PK", "3")});
    QString e;
    a.AbschlusspruefungACDAusfuehren(e);
    EXPECT_EQ(e, QStringLiteral("A"));
    const std::string s = alles(a);
    EXPECT_TRUE(a.meldet(QStringLiteral("Praktische Prüfung nicht bestanden"))) << s;
    EXPECT_TRUE(a.schreibt(QStringLiteral("EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | 4H"))) << s;
    // The key carries the regulation set above as its prefix, so an older regulation has to show
    // up in the written value.
    EXPECT_TRUE(a.schreibt(QStringLiteral("SET Abschluss=? WHERE ID=? | APO-BK-11/C-BFS-BAB/FHR"))) << s;
    EXPECT_TRUE(a.schreibt(QStringLiteral("SET Bestanden=? WHERE Schueler_ID=? | +"))) << s;
    EXPECT_TRUE(a.schreibt(QStringLiteral("SET BestandenBA=? WHERE Schueler_ID=? | -"))) << s;
    EXPECT_TRUE(a.schreibt(QStringLiteral("SET DurchschnittsnoteFHR=?"))) << s;
}

// The 999 in mathematics stops the run before any write. That differs from a failed C06
// examination, which also ends in "N" but records the code "0A", as the table below expects.
TEST(BkAnlageCDE, C06UnvollstaendigSchreibtNichts)
{
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glC06;
    a.setBK_Modus(QStringLiteral("A"));
    a.faecher({cde("D", "3", true), cde("M", "999", true), cde("E", "3", true), cde("PK", "3", true)});
    QString e;
    a.AbschlusspruefungACDAusfuehren(e);
    EXPECT_EQ(e, QStringLiteral("N"));
    EXPECT_TRUE(a.meldet(QStringLiteral("Schriftliche Noten unvollständig"))) << alles(a);
    EXPECT_TRUE(a.writer.Anweisungen.empty()) << alles(a);
}

// One final result by section. praxis is copied to FPraktPrfNote and sprachen to FAnzSprachenBK;
// an empty meldung means that no message is checked for the case.
struct AbschnittFall
{
    const char *name;
    TBKGliederung gl;
    const char *noten[4]; // final grades of D, M, E (written) and PK
    int praxis;
    int sprachen;
    const char *ergebnis;
    const char *code; // "" nothing written
    const char *meldung;
};

TEST(BkAnlageCDE, AbschlusspruefungNachGliederung)
{
    // A failed examination is not recorded alike everywhere: A02 expects no leaving code, C06
    // expects "0A" and C07 "8D". D05 and D06 have the same grades and differ in the number of
    // languages, two giving "8K" and one "8Q". The last case has a section outside these annexes:
    // even with four grades 6 the letter is "A" and no leaving code is written.
    const AbschnittFall faelle[] = {
        {"A16 FHR",
         glA16,
         {"3", "3", "3", "3"},
         3,
         1,
         "A",
         "3J",
         "Abschluss FHR erreicht (Durchschnittsnote 3,0)"},
        {"A02 FHR missed", glA02, {"5", "5", "3", "3"}, 3, 1, "N", "", "Kein Abschluss FHR: "},
        {"C01 both", glC01, {"3", "3", "3", "3"}, 2, 1, "A", "5J", "Berufsabschluss erreicht"},
        {"C01 neither", glC01, {"6", "3", "3", "3"}, 2, 1, "N", "0A", "Kein Berufsabschluss: "},
        {"C02", glC02, {"3", "3", "3", "3"}, 3, 1, "A", "5A", "Berufsabschluss erreicht"},
        {"C03",
         glC03,
         {"3", "3", "3", "3"},
         3,
         1,
         "A",
         "4H",
         "Abschluss FHR erreicht (Durchschnittsnote 3,0)"},
        {"C04", glC04, {"3", "3", "3", "3"}, 3, 1, "N", "0A", ""},
        {"C06 missed", glC06, {"6", "3", "3", "3"}, 3, 1, "N", "0A", "Kein Abschluss FHR: "},
        {"C07 missed", glC07, {"5", "5", "3", "3"}, 3, 1, "N", "8D", "Kein Abschluss FHR: "},
        {"C08", glC08, {"2", "3", "3", "3"}, 3, 1, "A", "8J", ""},
        {"D05 two languages",
         glD05,
         {"2", "3", "3", "3"},
         3,
         2,
         "A",
         "8K",
         "Nachweis 2. Fremdsprache vorhanden, allgemeine Hochschulreife erreicht"},
        {"D06 one language",
         glD06,
         {"2", "3", "3", "3"},
         3,
         1,
         "A",
         "8Q",
         "Kein Nachweis 2. Fremdsprache vorhanden, fachgebundene Hochschulreife erreicht"},
        {"other section", glB01, {"6", "6", "6", "6"}, 3, 1, "A", "", ""},
    };
    for (const AbschnittFall &f : faelle) {
        SCOPED_TRACE(f.name);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = f.gl;
        a.setBK_Modus(QStringLiteral("A"));
        a.FPraktPrfNote = f.praxis;
        a.FAnzSprachenBK = f.sprachen;
        // The first three subjects are written and PK is not, so a grade of the first three is
        // both written and final grade, while the one of PK is a final grade only.
        a.faecher({cde("D", f.noten[0], true), cde("M", f.noten[1], true), cde("E", f.noten[2], true),
                   cde("PK", f.noten[3])});
        QString e;
        a.AbschlusspruefungACDAusfuehren(e);
        EXPECT_EQ(e, QLatin1String(f.ergebnis)) << alles(a);
        if (*f.code) {
            EXPECT_TRUE(a.schreibt(QStringLiteral("EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | %1")
                                       .arg(QLatin1String(f.code))))
                << alles(a);
        } else {
            // Searched without values, so a leaving code of any kind written by this statement
            // would be found.
            EXPECT_FALSE(a.schreibt(QStringLiteral("SET EntlassArt=?"))) << alles(a);
        }
        if (*f.meldung) {
            EXPECT_TRUE(a.meldet(QString::fromUtf8(f.meldung))) << alles(a);
        }
    }
}

// One FHR check. ergebnis is the return value: 0 for reached, 1 for missed, and 2 where the input
// does not allow a decision, such as a missing oral grade or a wrong number of written subjects at
// a technical school.
struct FHRFall
{
    const char *name;
    TBKGliederung gl;
    std::vector<BkFach> faecher;
    int praxis;
    int ergebnis;
    const char *meldung;
};

// Checks the return value together with what happens to the stored average, over general sections
// and technical schools, which follow different rules for written subjects.
TEST(BkAnlageCDE, FHRAbschlussPruefen)
{
    // A sport grade of 6 in group 30 is added to the first case. That case must still return 0
    // through compensation in mathematics, so the row has to be left out of the check.
    BkFach sport = cde("SP", "6");
    sport.gruppe = 30;
    // At A16 the grades 5, 4, 4 contain no compensating subject, so the practical grade decides: 3
    // compensates and 4 does not. At E03 the written subject decides: a written 4 is enough even
    // beside an unwritten 6, a written 5 is not. Two written subjects stop the check at E01, but
    // give just a hint at C03.
    const FHRFall faelle[] = {
        {"C03 one 5 compensated by a 3",
         glC03,
         {cde("D", "5", true), cde("M", "3", true), cde("E", "4", true), cde("PK", "4", true), sport},
         9,
         0,
         "5 in Deutsch, Ausgleichsfach Mathematik"},
        {"A16 compensated by the practical examination",
         glA16,
         {cde("D", "5", true), cde("M", "4", true), cde("E", "4", true)},
         3,
         0,
         "Berufsabschlussprüfung ist Ausgleichsfach"},
        {"A16 practical examination 4 does not compensate",
         glA16,
         {cde("D", "5", true), cde("M", "4", true), cde("E", "4", true)},
         4,
         1,
         "Kein Ausgleichsfach gefunden"},
        {"two grades 5",
         glC06,
         {cde("D", "5", true), cde("M", "5", true), cde("E", "2", true)},
         9,
         1,
         "Kein Abschluss FHR: "},
        {"technical school, two written",
         glE01,
         {cde("D", "3", true), cde("M", "3", true)},
         9,
         2,
         "Ungültigre Anzahl schriftlicher Fächer für FHR-Prüfung"},
        {"technical school, none written",
         glE13,
         {cde("D", "3"), cde("M", "3")},
         9,
         1,
         "Kein schriftliches Fach"},
        {"technical school, written 5",
         glE03,
         {cde("D", "5", true), cde("M", "3")},
         9,
         1,
         "Abschlussnote nicht ausreichend"},
        {"technical school, written 4", glE03, {cde("D", "4", true), cde("M", "6")}, 9, 0, ""},
        {"oral grade missing",
         glC03,
         {[] {
              // The oral grade is set on a copy, since cde() has no parameter for it. Written and
              // final grades stay valid, so the oral grade is the one reason for the 2.
              BkFach f = cde("D", "3", true);
              f.mdl = QStringLiteral("999");
              return f;
          }(),
          cde("M", "3", true)},
         9,
         2,
         "Mündliche Noten unvollständig"},
        {"wrong number of written subjects goes on",
         glC03,
         {cde("D", "3", true), cde("M", "3", true)},
         9,
         0,
         "Hinweis: Falsche Anzahl schriftlicher Fächer für FHR-Prüfung?"},
    };
    for (const FHRFall &f : faelle) {
        SCOPED_TRACE(f.name);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = f.gl;
        a.FPraktPrfNote = f.praxis;
        a.faecher(f.faecher);
        EXPECT_EQ(a.FHRAbschlussPruefen(), f.ergebnis) << alles(a);
        if (*f.meldung) {
            EXPECT_TRUE(a.meldet(QString::fromUtf8(f.meldung))) << alles(a);
        }
        // Together with the next check this separates the three results: 1 clears the stored
        // average, 0 writes a new one, and 2 does neither and leaves the stored value as it was.
        EXPECT_EQ(a.schreibt(QStringLiteral("SET DurchschnittsnoteFHR=NULL, DSN_FHR_Text=NULL")),
                  f.ergebnis == 1);
        EXPECT_EQ(a.schreibt(QStringLiteral("SET DurchschnittsnoteFHR=?")), f.ergebnis == 0) << alles(a);
        // Rows set aside for the computation are back.
        EXPECT_TRUE(a.fC2.Leer());
    }
}

TEST(BkAnlageCDE, FHRDurchschnittNurMitGewichtung)
{
    // The sport row (group 30) comes back for the average but has no FHR weight: German 3,
    // mathematics 2 with weight 2, English 4 and politics 3 give 14 / 5 = 2.8.
    BkFach sport = cde("SP", "1");
    sport.gruppe = 30;
    // The weight of 0 is what keeps the row out of the average. Counted once, the sport grade of 1
    // would turn 14 / 5 into 15 / 6 = 2.5, and the message below would differ.
    sport.gewichtungFHR = 0;
    BkFach m = cde("M", "2", true);
    m.gewichtungFHR = 2;
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glC03;
    a.faecher({cde("D", "3", true), m, cde("E", "4", true), cde("PK", "3", true), sport});
    EXPECT_EQ(a.FHRAbschlussPruefen(), 0);
    EXPECT_TRUE(a.meldet(QStringLiteral("Abschluss FHR erreicht (Durchschnittsnote 2,8)"))) << alles(a);
    // All five rows, sport included, must be back in the working set after the check.
    EXPECT_EQ(a.fC0.Anzahl(), 5);
}

// One vocational result at a technical school. kennung is copied to the object as it stands and
// can change the number of theses required; ergebnis is 0 for reached and 1 for missed.
struct BerufFall
{
    const char *name;
    TBKGliederung gl;
    const char *kennung;
    std::vector<const char *> arbeiten; // theses' final grades
    int ergebnis;
    const char *meldung;
};

TEST(BkAnlageCDE, BerufsabschlussFachschule)
{
    // Two theses are enough at E03 with the listed kennung, but too few without it. An empty grade
    // and 999 both count as not properly graded. The average may be exactly 4: 4, 4, 4 passes,
    // while 5, 4, 4 gives 13 / 3, about 4.33, and fails.
    const BerufFall faelle[] = {
        {"E03 with 220-108-00, two theses 3 and 4",
         glE03,
         "220-108-00",
         {"3", "4"},
         0,
         "Berufsabschluss erreicht"},
        {"E03 otherwise three needed", glE03, "", {"3", "4"}, 1, "Zu wenig Abschlussarbeiten gefunden"},
        {"E01 one thesis ungraded", glE01, "", {"3", "", "2"}, 1, "Facharbeiten nicht korrekt benotet"},
        {"E01 one thesis missing", glE01, "", {"3", "999", "2"}, 1, "Facharbeiten nicht korrekt benotet"},
        {"E13 average above 4",
         glE13,
         "",
         {"5", "4", "4"},
         1,
         "Durchschnittsnote der Facharbeiten nicht ausreichend"},
        {"E13 average 4", glE13, "", {"4", "4", "4"}, 0, "Berufsabschluss erreicht"},
    };
    for (const BerufFall &f : faelle) {
        SCOPED_TRACE(f.name);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = f.gl;
        a.kennung = QLatin1String(f.kennung);
        // An ordinary subject comes first, so the theses have to be picked out of a mixed table.
        std::vector<BkFach> faecher = {cde("D", "3")};
        for (const char *n : f.arbeiten) {
            BkFach t = cde("FA", n);
            t.note.clear();
            // The group is what makes the row a thesis; the short name alone is not relied on
            // here. The previous grade is cleared just before, which leaves the final grade as the
            // one that can count.
            t.gruppe = 1700;
            faecher.push_back(t);
        }
        a.faecher(faecher);
        EXPECT_EQ(a.BerufsabschlussPruefen(), f.ergebnis);
        EXPECT_TRUE(a.meldet(QString::fromUtf8(f.meldung))) << alles(a);
    }
}

// Outside the technical schools, the vocational final grades and the practical examination decide.
// One 5 among 3, 5, 2 is accepted and two grades 5 are not. A practical grade of 999 is reported
// as missing and also returns 1, not a separate code.
TEST(BkAnlageCDE, BerufsabschlussAndereGliederungen)
{
    struct Fall
    {
        const char *name;
        const char *ba[3];
        int praxis;
        int ergebnis;
        const char *meldung;
    };
    const Fall faelle[] = {
        {"reached", {"3", "5", "2"}, 3, 0, "Berufsabschluss erreicht"},
        {"practical grade missing", {"3", "3", "3"}, 999, 1, "Note Praktische Prüfung fehlt"},
        {"practical examination failed", {"3", "3", "3"}, 5, 1, "Praktische Prüfung nicht bestanden"},
        {"two vocational grades 5", {"5", "5", "3"}, 2, 1, "5 in M"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = glC02;
        a.FPraktPrfNote = f.praxis;
        // The general final grades stay at 3, and the vocational ones come from the fourth
        // argument. A failure must therefore come from abschlBA or from the practical grade.
        a.faecher(
            {cde("D", "3", false, f.ba[0]), cde("M", "3", false, f.ba[1]), cde("E", "3", false, f.ba[2])});
        // The names are replaced after faecher() has filled the rows, because the expected message
        // is "5 in M" and is built from the row's name. The indexes rely on the order in which the
        // subjects were passed.
        a.fC0.Zeilen[0].Fachname = QStringLiteral("D");
        a.fC0.Zeilen[1].Fachname = QStringLiteral("M");
        EXPECT_EQ(a.BerufsabschlussPruefen(), f.ergebnis);
        EXPECT_TRUE(a.meldet(QString::fromUtf8(f.meldung))) << alles(a);
    }
    // A final grade 6 of a weighted subject fails; unweighted rows do not count.
    BkAnlageAlgorithmus b;
    b.FBKGliederung = glC01;
    b.FPraktPrfNote = 2;
    BkFach frei = cde("PK", "6");
    // With weight 0 this grade of 6 must not count, and the result is 0. The 6 in the weighted
    // German row below fails the same check.
    frei.gewichtung = 0;
    b.faecher({cde("D", "3"), frei});
    EXPECT_EQ(b.BerufsabschlussPruefen(), 0) << alles(b);
    b.faecher({cde("D", "6"), cde("M", "3")});
    EXPECT_EQ(b.BerufsabschlussPruefen(), 1);
}

// Sends an admission through the same entry point as the final examination; the mode "Z" makes the
// difference. The strictness depends on the section, and B01, which does not belong here, is
// refused whatever the grades are.
TEST(BkAnlageCDE, ZulassungNachGliederung)
{
    struct Fall
    {
        const char *name;
        TBKGliederung gl;
        // One digit for each of German, mathematics and English, in this order, so "553" means 5,
        // 5 and 3. The string needs at least three characters, since the loop reads them by index.
        const char *fuenfer; // grades of the three subjects
        const char *ergebnis;
        const char *anweisung;
    };
    // At A16 two grades 5 still admit to both parts, and at C02 three of them refuse both. C04
    // admits even with three grades 6. For B01 the empty anweisung means that no admission may be
    // recorded.
    const Fall faelle[] = {
        {"A16 FHR", glA16, "553", "Z", "SET Zulassung=?, ZulassungBA=? WHERE Schueler_ID=? | +, +, 3"},
        {"C02 BA refused", glC02, "555", "N", "SET Zulassung=?, ZulassungBA=? WHERE Schueler_ID=? | -, -, 3"},
        {"C04 without test", glC04, "666", "Z", "SET Zulassung=? WHERE Schueler_ID=? | +, 3"},
        {"D05 Abitur", glD05, "533", "Z", "SET Zulassung=? WHERE Schueler_ID=? | +, 3"},
        {"B01 refused", glB01, "333", "N", ""},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = f.gl;
        a.setBK_Modus(QStringLiteral("Z"));
        // The rows carry just a previous grade, since an admission is decided before written and
        // final grades exist.
        a.faecher({BkFach{QStringLiteral("D"), QString(QLatin1Char(f.fuenfer[0]))},
                   BkFach{QStringLiteral("M"), QString(QLatin1Char(f.fuenfer[1]))},
                   BkFach{QStringLiteral("E"), QString(QLatin1Char(f.fuenfer[2]))}});
        QString e;
        a.AbschlusspruefungACDAusfuehren(e);
        EXPECT_EQ(e, QLatin1String(f.ergebnis)) << alles(a);
        // Clearing the oral marks is expected for B01 too, although no admission is recorded
        // there. This statement therefore cannot be an update of SchuelerBKAbschluss, which the
        // check further down excludes for B01.
        EXPECT_TRUE(a.schreibt(QStringLiteral("SET MdlPruefung=?, MdlPruefungFW=?, NoteMuendlich=NULL")));
        if (*f.anweisung) {
            EXPECT_TRUE(a.schreibt(QLatin1String(f.anweisung))) << alles(a);
        } else {
            EXPECT_FALSE(a.schreibt(QStringLiteral("UPDATE SchuelerBKAbschluss"))) << alles(a);
        }
        // Holds in both directions: A16 must leave the list of resets empty, and the other
        // sections must add to it.
        EXPECT_EQ(a.resets.isEmpty(), f.gl == glA16);
    }
}

// At a technical school the vocational part, based on the theses, comes before the FHR part. The
// three runs cover both parts reached, the theses missing, and an admission granted for one part
// only.
TEST(BkAnlageCDE, Fachschulpruefung)
{
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glE01;
    a.setBK_Modus(QStringLiteral("A"));
    a.FLSEntlassart = QStringLiteral("D");
    std::vector<BkFach> faecher = {cde("D", "3", true), cde("M", "3")};
    // Three theses with a final grade of 2 satisfy the vocational part at E01. German is the
    // single written subject, as the FHR part needs here, since two would be rejected.
    for (int i = 0; i < 3; ++i) {
        BkFach t = cde("FA", "2");
        t.gruppe = 1700;
        faecher.push_back(t);
    }
    a.faecher(faecher);
    QString e;
    a.FachschulpruefungAusfuehren(e);
    EXPECT_EQ(e, QStringLiteral("A"));
    EXPECT_TRUE(a.schreibt(QStringLiteral("EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | 6J"))) << alles(a);
    EXPECT_TRUE(a.schreibt(QStringLiteral("SET Abschluss=? WHERE ID=? | APO-BK-15/E/FHR"))) << alles(a);

    // Without the vocational qualification the FHR part is not looked at.
    BkAnlageAlgorithmus b;
    b.FBKGliederung = glE01;
    b.setBK_Modus(QStringLiteral("A"));
    b.faecher({cde("D", "3", true)});
    b.FachschulpruefungAusfuehren(e);
    EXPECT_EQ(e, QStringLiteral("N"));
    EXPECT_TRUE(b.meldet(QStringLiteral("Zu wenig Abschlussarbeiten gefunden")));
    EXPECT_FALSE(b.meldet(QStringLiteral("Kein schriftliches Fach")));

    BkAnlageAlgorithmus c;
    // The two admissions can differ: with 3 and 5 the pupil is admitted to the vocational part but
    // not to the FHR part. The letter is "N" then, so it must not be read as a refusal of both.
    c.FBKGliederung = glE01;
    c.setBK_Modus(QStringLiteral("Z"));
    c.faecher(
        {BkFach{QStringLiteral("D"), QStringLiteral("3")}, BkFach{QStringLiteral("M"), QStringLiteral("5")}});
    c.FachschulpruefungAusfuehren(e);
    EXPECT_EQ(e, QStringLiteral("N")) << alles(c);
    EXPECT_TRUE(c.schreibt(QStringLiteral("SET ZulassungBA=? WHERE Schueler_ID=? | +, 3"))) << alles(c);
    EXPECT_TRUE(c.schreibt(QStringLiteral("SET Zulassung=? WHERE Schueler_ID=? | -, 3"))) << alles(c);
}

// Two grades 5 still admit, three do not, and a single 6 refuses even beside a 3 and a 2.
TEST(BkAnlageCDE, AbiturZulassung)
{
    for (const auto &[noten, zugelassen] :
         {std::pair{"553", true}, std::pair{"555", false}, std::pair{"632", false}}) {
        BkAnlageAlgorithmus a;
        a.FBKGliederung = glD01;
        a.setBK_Modus(QStringLiteral("Z"));
        // A 6 that would refuse the admission if it counted, as the "632" round shows. The order
        // value is set on the stored row after faecher(), and back() finds it because this subject
        // is passed last.
        BkFach spaeter{QStringLiteral("F"), QStringLiteral("6")};
        a.faecher({BkFach{QStringLiteral("D"), QString(QLatin1Char(noten[0]))},
                   BkFach{QStringLiteral("M"), QString(QLatin1Char(noten[1]))},
                   BkFach{QStringLiteral("E"), QString(QLatin1Char(noten[2]))}, spaeter});
        a.fC0.Zeilen.back().Reihenfolge = QStringLiteral("2"); // a later language does not count
        QString e;
        a.PruefungDBABAusfuehren(e);
        EXPECT_EQ(e, zugelassen ? QStringLiteral("Z") : QStringLiteral("N")) << alles(a);
        EXPECT_TRUE(a.meldet(zugelassen ? QStringLiteral("Zur Abitur-Prüfung zugelassen")
                                        : QStringLiteral("Zur Abitur-Prüfung nicht zugelassen:")));
        // Just the first value varies, with "+" or "-" for the admission. The later results are
        // set to NULL in the statement itself in both outcomes, so those of an earlier run do not
        // remain.
        EXPECT_TRUE(
            a.schreibt(QStringLiteral("ZulassungErwBK=NULL, Bestanden=NULL, BestandenErwBK=NULL WHERE "
                                      "Schueler_ID=? | %1, 3")
                           .arg(zugelassen ? QLatin1Char('+') : QLatin1Char('-'))));
    }
}

// The method returns its result and reports it, but must not record a statement, whether the
// qualification is reached or not.
TEST(BkAnlageCDE, BerufsabschlussDBABNurMeldungen)
{
    struct Fall
    {
        const char *praxis;
        const char *gesamt[3];
        bool erreicht;
        const char *meldung;
    };
    // A practical grade of 4 is enough and a 5 is not. Among the subjects one 6 or two grades 5
    // are too much, and a 999 counts as incomplete. The double blank in the message for the
    // missing practical grade belongs to the expected text.
    const Fall faelle[] = {
        {"4", {"3", "3", "3"}, true, "Abschluss erreicht"},
        {"5", {"3", "3", "3"}, false, "Note praktische Prüfung nicht ausreichend"},
        {"", {"3", "3", "3"}, false, "Note praktische Prüfung  fehlt"},
        {"2", {"6", "3", "3"}, false, "Mindestens eine Abschlussnote ungenügend"},
        {"2", {"5", "5", "3"}, false, "Mindestens zwei Abschlussnoten mangelhaft"},
        {"2", {"999", "3", "3"}, false, "Abschlussnoten unvollständig"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.meldung);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = glD01;
        a.FNotePraktischePruefung = QLatin1String(f.praxis);
        // The practical grade is held twice, as text and as a number, and the two have to agree.
        // An empty text goes with 999, because toInt() would turn it into 0.
        a.FPraktPrfNote = *f.praxis ? QString::fromLatin1(f.praxis).toInt() : 999;
        std::vector<BkFach> faecher;
        int i = 0;
        for (const char *fach : {"D", "M", "E"}) {
            BkFach x{QLatin1String(fach), QStringLiteral("3")};
            // These rows use the vocational written mark and the overall examination grade in
            // prfGesamt instead of the final grades that cde() fills. The index i runs along with
            // the subject names, so the grades of a case are in the order D, M, E.
            x.schriftlichBA = QStringLiteral("+");
            x.prfGesamt = QLatin1String(f.gesamt[i++]);
            faecher.push_back(x);
        }
        a.faecher(faecher);
        EXPECT_EQ(a.BerufsabschlussDBABPruefen(), f.erreicht);
        EXPECT_TRUE(a.meldet(QString::fromUtf8(f.meldung))) << alles(a);
        EXPECT_TRUE(a.writer.Anweisungen.empty());
    }
}

// The practical year weighs more than the colloquium: grades 2 and 4 have a plain mean of 3.0 but
// must be reported as 2,6, and 4 and 5 as 4,3 instead of 4.5. A practical grade of 5 fails even
// beside a 2. Missing grades are written as a refusal here, unlike the final examinations above,
// which write nothing when a grade is missing.
TEST(BkAnlageCDE, ErzieherQualifikation)
{
    struct Fall
    {
        int praktikum, kolloquium;
        const char *ergebnis;
        const char *meldung;
    };
    const Fall faelle[] = {
        {2, 4, "A", "Qualifikation \"Staatlich anerkannte/r Erzieher/in\" (Durchschnittsnote 2,6)"},
        {4, 5, "N", "Keine Qualifikation \"Staatlich anerkannte/r Erzieher/in\" (Durchschnittsnote 4,3)"},
        {999, 2, "N", "Abschlussnote Berufspraktikum fehlt"},
        {5, 2, "N", "Berufspraktikum nicht bestanden"},
        {3, 999, "N", "Note Kolloquium fehlt"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.meldung);
        BkAnlageAlgorithmus a;
        a.FBKGliederung = glD03;
        a.fPruefOrdnung = QStringLiteral("APO-BK-13/D-BAB");
        a.FPraktPrfNote = f.praktikum;
        a.FNoteKolloquium = f.kolloquium;
        a.faecher({cde("D", "3")});
        QString e;
        a.ErzieherQualifikationPruefen(e);
        EXPECT_EQ(e, QLatin1String(f.ergebnis));
        EXPECT_TRUE(a.meldet(QString::fromUtf8(f.meldung))) << alles(a);
        const bool ja = e == QLatin1String("A");
        // The marker %1 stands twice in the text and one arg() call fills both places, so
        // admission and result must carry the same mark.
        EXPECT_TRUE(
            a.schreibt(QStringLiteral("SET Zulassung=?, BestandenBA=? WHERE Schueler_ID=? | %1, %1, 3")
                           .arg(ja ? QLatin1Char('+') : QLatin1Char('-'))));
        // On success the regulation prefixes the key and three values are bound. On refusal the
        // key is NULL inside the statement, which leaves two values, the 2 and the row 7.
        EXPECT_TRUE(a.schreibt(ja ? QStringLiteral("SET AbschlussArt=?, Abschluss=? WHERE ID=? | 1, "
                                                   "APO-BK-13/D-BAB/BP, 7")
                                  : QStringLiteral("SET AbschlussArt=?, Abschluss=NULL WHERE ID=? | 2, 7")))
            << alles(a);
        EXPECT_TRUE(a.schreibt(QStringLiteral("EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | %1, 9, 3")
                                   .arg(ja ? QStringLiteral("5A") : QStringLiteral("0A"))));
    }
}

// The school part of the FHR has its own key ending, "FHR-S", and the code "0H". The key follows
// the regulation set here. The method takes no result variable, so messages and statements are
// what can be checked.
TEST(BkAnlageCDE, FHRSchulischerTeil)
{
    BkAnlageAlgorithmus a;
    a.FBKGliederung = glD01;
    a.fPruefOrdnung = QStringLiteral("APO-BK-11/D-BAB");
    a.faecher({cde("D", "2"), cde("M", "3")});
    a.FHRSchulischerTeilSchreiben();
    EXPECT_TRUE(a.meldet(QStringLiteral("Abschluss FHR (schulischer Teil) erreicht")));
    EXPECT_TRUE(a.schreibt(QStringLiteral("SET Abschluss=? WHERE ID=? | APO-BK-11/D-BAB/FHR-S, 7")))
        << alles(a);
    EXPECT_TRUE(a.schreibt(QStringLiteral("EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=? | 0H")));
}

} // namespace
