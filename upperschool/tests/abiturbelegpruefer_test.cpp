// The checker's data: per-subject questions, loading a student, the course counter, the subject
// lists and the reporting of a rule code.

#include <gtest/gtest.h>

#include "upperschool/abisprachenfolge.h"
#include "upperschool/farelmessenger.h"
#include "upperschool/kurztexte.h"
#include "upperschool/listeneintraege.h"
#include "upperschool/tests/pruefertest.h"

using namespace upperschool;
using namespace upperschool::test;

namespace {

// One subject row: KU with LK in Q1.1/Q1.2, ZK in Q2.1 without points, oral in EF.
TAbiturBelegPruefer &einFach(TAbiturBelegPruefer &p, bool fuerAbitur)
{
    // The row goes through the ordinary loading path, so week hours, course kinds and point texts
    // are normalised before a question is asked. The kinds run from half-year 1 (EF.1) to 6
    // (Q2.2), and the points use the same positions: 12 in half-year 3, 0 in 4, none in 5, 7 in 6.
    Schueler s;
    s.faecher.push_back(fach("Ku", "KU", "MS", "GKM GKS LK LK ZK GKM", 0, "- - 12 0 - 7"));
    // Emptying the text makes Q2.1 a half-year without a value, which the tables below tell apart
    // from the real 0 in Q1.2: both drop out in Abitur mode, but for different reasons.
    s.faecher.back().pkt[5].clear();
    laden(p, s, fuerAbitur);
    return p;
}

} // namespace

// Each question is asked of the same row in both modes, because the Abitur mode changes what
// counts as taken. A half-year with 0 points or without points in the Q phase then drops out,
// while EF half-years count without points.
TEST(AbiturBelegPruefer, FragenJeFach)
{
    // One row holds a question and its two answers, so a difference between the modes can be read
    // side by side.
    struct Frage
    {
        const char *was;
        // QVariant lets yes/no questions and counts share one table. The checker comes in as
        // const, so a question cannot change the state the next one sees.
        std::function<QVariant(const TAbiturBelegPruefer &)> f;
        QVariant ohne; // FuerAbitur false
        QVariant mit;  // FuerAbitur true
    };
    // AnzahlBelegt for 1-6 shows the mode at work: six courses without Abitur, four with it, since
    // Q1.2 (0 points) and Q2.1 (no points) fall away. WochenstundenSumme stays 22 in both modes:
    // 3+3+5+5+3+3. IstLKBelegt and IstZKBelegt ignore points. A range whose end lies one before
    // its start counts as fulfilled, yet DurchgehendMitPunktenBelegt for 5-3 is false, so empty
    // ranges are not interchangeable.
    const std::vector<Frage> fragen = {
        {"IstLKBelegt 3-4", [](auto &p) { return p.IstLKBelegt("KU", 3, 4); }, true, true},
        {"IstLKBelegt 3-5", [](auto &p) { return p.IstLKBelegt("ku", 3, 5); }, false, false},
        {"IstLKBelegt leerer Bereich", [](auto &p) { return p.IstLKBelegt("KU", 4, 3); }, true, true},
        {"IstGKBelegt 5-6", [](auto &p) { return p.IstGKBelegt("KU", 5, 6); }, true, true},
        {"IstGKBelegt 4-5", [](auto &p) { return p.IstGKBelegt("KU", 4, 5); }, false, false},
        {"IstGKSBelegt 2", [](auto &p) { return p.IstGKSBelegt("KU", 2, 2); }, true, true},
        {"IstZKBelegt 5", [](auto &p) { return p.IstZKBelegt("KU", 5, 5); }, true, true},
        {"SchriftlichBelegt 2-4", [](auto &p) { return p.SchriftlichBelegt("KU", 2, 4); }, true, false},
        {"SchriftlichBelegt 2-3", [](auto &p) { return p.SchriftlichBelegt("KU", 2, 3); }, true, true},
        {"SchriftlichBelegt ohne Zeile", [](auto &p) { return p.SchriftlichBelegt("XX", 2, 3); }, false,
         false},
        {"MuendlichBelegt 1", [](auto &p) { return p.MuendlichBelegt("KU", 1, 1); }, true, true},
        {"MuendlichBelegt 6", [](auto &p) { return p.MuendlichBelegt("KU", 6, 6); }, true, true},
        {"MuendlichBelegt 5", [](auto &p) { return p.MuendlichBelegt("KU", 5, 5); }, true, false},
        {"IstBelegt 1-6", [](auto &p) { return p.IstBelegt("KU", 1, 6); }, true, false},
        {"IstBelegt 1-3", [](auto &p) { return p.IstBelegt("KU", 1, 3); }, true, true},
        {"IstBelegt -ZK 3-5", [](auto &p) { return p.IstBelegt("KU", 3, 5, "-ZK"); }, false, false},
        {"IstBelegt -ZK 3-4", [](auto &p) { return p.IstBelegt("KU", 3, 4, "-ZK"); }, true, false},
        {"IstBelegt +LK 3-3", [](auto &p) { return p.IstBelegt("KU", 3, 3, "+LK"); }, true, true},
        {"BelegtMitPunkten 3-4", [](auto &p) { return p.BelegtMitPunkten("KU", 3, 4); }, true, false},
        {"DurchgehendMitPunktenBelegt 3", [](auto &p) { return p.DurchgehendMitPunktenBelegt("KU", 3, 3); },
         true, true},
        {"DurchgehendMitPunktenBelegt 3-4", [](auto &p) { return p.DurchgehendMitPunktenBelegt("KU", 3, 4); },
         false, false},
        {"DurchgehendMitPunktenBelegt 4-3", [](auto &p) { return p.DurchgehendMitPunktenBelegt("KU", 4, 3); },
         true, true},
        {"DurchgehendMitPunktenBelegt 5-3", [](auto &p) { return p.DurchgehendMitPunktenBelegt("KU", 5, 3); },
         false, false},
        {"ZweiAufeinanderfolgendeMitPunkten",
         [](auto &p) { return p.ZweiAufeinanderfolgendeMitPunkten("KU"); }, false, false},
        {"ZweiAufeinanderfolgendeBelegt 3-6",
         [](auto &p) { return p.ZweiAufeinanderfolgendeBelegt("KU", 3, 6); }, true, false},
        {"ErsterZKAbschnitt", [](auto &p) { return p.ErsterZKAbschnitt("KU"); }, 5, 5},
        {"AnzahlBelegt 1-6", [](auto &p) { return p.AnzahlBelegt("KU", 1, 6); }, 6, 4},
        {"AnzahlBelegt -ZK 1-6", [](auto &p) { return p.AnzahlBelegt("KU", 1, 6, "-ZK"); }, 5, 4},
        {"AnzahlMitPunkten 3-6", [](auto &p) { return p.AnzahlMitPunkten("KU", 3, 6); }, 2, 2},
        {"WochenstundenSumme 1-6", [](auto &p) { return p.WochenstundenSumme("KU", 1, 6); }, 22, 22},
        {"PunkteImAbschnitt 4", [](auto &p) { return p.PunkteImAbschnitt("KU", 4); }, 0, 0},
        {"AbiturfachIn {0}", [](auto &p) { return p.AbiturfachIn("KU", {0}); }, true, true},
    };
    for (const bool fuerAbitur : {false, true}) {
        // A new checker per mode keeps anything remembered from the first pass out of the second.
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        einFach(p, fuerAbitur);
        for (const Frage &f : fragen)
            EXPECT_EQ(f.f(p), fuerAbitur ? f.mit : f.ohne) << f.was << (fuerAbitur ? " (Abitur)" : "");
    }
}

// BelegtMitMuster lines the pattern up with the range: character 0 belongs to the first half-year
// asked, here 3, and character 3 to half-year 6. It writes its findings back through the pointer,
// so each call needs the string set anew.
TEST(AbiturBelegPruefer, MusterMitFragezeichen)
{
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    einFach(p, true);
    QString muster = QStringLiteral("????");
    EXPECT_TRUE(p.BelegtMitMuster("KU", 3, 6, &muster));
    EXPECT_EQ(muster, QStringLiteral("+--+")); // Q1.2 has 0 points, Q2.1 none, Q2.2 has 7
    // Positions that already hold "+" or "-" are kept and just the "?" are filled: Q1.2 with 0
    // points becomes "-", Q2.2 with 7 points becomes "+".
    muster = QStringLiteral("+?-?");
    p.BelegtMitMuster("KU", 3, 6, &muster, QStringLiteral("-ZK"));
    EXPECT_EQ(muster, QStringLiteral("+--+"));
    // A pattern without "?" answers whether every half-year had points.
    muster = QStringLiteral("++++");
    EXPECT_FALSE(p.BelegtMitMuster("KU", 3, 6, &muster));
    // The pattern is optional: with a null pointer the call answers for the range alone, here Q1.1
    // with its 12 points.
    EXPECT_TRUE(p.BelegtMitMuster("KU", 3, 3, nullptr));
    // Only Q2.1 taken, with 0 points: only that position is filled.
    Schueler s;
    s.faecher.push_back(fach("PH", "PH", "NW", "- - - - GKM -", 0, "- - - - 0 -"));
    laden(p, s);
    muster = QStringLiteral("????");
    EXPECT_TRUE(p.BelegtMitMuster("PH", 3, 6, &muster)); // the filled pattern differs from "----"
    EXPECT_EQ(muster, QStringLiteral("?\x3f-?"));
    // Here the single open position is the half-year with 0 points, so the pattern fills up to
    // "----" and the answer turns to false. In the call before, the "?" left over in untaken
    // half-years made the difference.
    muster = QStringLiteral("--?-");
    EXPECT_FALSE(p.BelegtMitMuster("PH", 3, 6, &muster));
}

// The courses lie in half-years 3 and 5. With nothing in 4, none of the neighbouring pairs 3-4,
// 4-5 and 5-6 is complete, so the search must not skip over a gap.
TEST(AbiturBelegPruefer, ZweiAufeinanderfolgendeNurQ11UndQ21)
{
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    Schueler s;
    s.faecher.push_back(fach("GE", "GE", "GS", "- - GKM - GKM -"));
    laden(p, s);
    EXPECT_FALSE(p.ZweiAufeinanderfolgendeMitPunkten("GE"));
}

// Loading rewrites a row's statistical key, subject group and starting grade, depending on the
// school form. The later rules compare these normalised values, while FachStatKrzOrig keeps the
// key as it was delivered.
TEST(AbiturBelegPruefer, LadenUndSchluessel)
{
    struct Fall
    {
        // The first line holds what is fed in, the next what the loaded row must show. The kinds
        // matter as input too, since a deepening course changes the key.
        const char *schulform, *stat, *gruppe, *kinds, *fsprache, *sprfolge, *beginn;
        const char *stat_erwartet, *gruppe_erwartet, *beginn_erwartet;
    };
    // A language begun anew gets the key and grade of the school form: F1 becomes F0 with grade 10
    // at GY, F0 becomes F1 with 11 at BK. A digit in the key can supply the grade (L6 gives "06").
    // At WB the sequence entry outweighs the given grade: "N" turns 08 into 11, "1" turns 07 into
    // 05. One VTF half-year is enough to make the CH row a VX row, and S4 in group SP is sport,
    // not Spanish.
    const Fall faelle[] = {
        {"GY", "F1", "FS", "GKS GKS GKS GKS GKS GKS", "+", "", "", "F0", "FS", "10"},
        {"BK", "F0", "FS", "GKS GKS GKS GKS GKS GKS", "J", "", "", "F1", "FS", "11"},
        {"GY", "L6", "FS", "GKS GKS GKS GKS GKS GKS", "+", "", "", "L6", "FS", "06"},
        {"GY", "S", "FS", "GKS GKS GKS GKS GKS GKS", "+", "", "1", "S", "FS", "05"},
        {"WB", "S", "FS", "GKS GKS GKS GKS GKS GKS", "+", "N", "08", "S", "FS", "11"},
        {"WB", "E", "FS", "GKS GKS GKS GKS GKS GKS", "+", "1", "07", "E", "FS", "05"},
        {"WB", "I", "FS", "GKS GKS GKS GKS GKS GKS", "+", "", "", "I", "FS", "11"},
        {"GY", "S4", "SP", "GKM GKM GKM GKM GKM GKM", "-", "", "", "SP", "SP", ""},
        {"GY", "SP", "SP", "GKM GKM GKM GKM GKM GKM", "-", "", "", "SP", "SP", ""},
        {"GY", "CH", "NW", "GKM GKM VTF GKM GKM GKM", "-", "", "", "VX", "VX", ""},
        {"GY", "PX", "", "- - GKM GKM - -", "-", "", "", "PX", "PX", ""},
    };
    for (const Fall &f : faelle) {
        TAbiturBelegPruefer p(QString::fromLatin1(f.schulform));
        Schueler s;
        s.po = QStringLiteral("APO-X");
        TFachDaten d = fach("X", f.stat, f.gruppe, f.kinds);
        d.fsprache = QString::fromLatin1(f.fsprache);
        d.sprfolge = QString::fromLatin1(f.sprfolge);
        d.beginn_jg = QString::fromLatin1(f.beginn);
        s.faecher.push_back(d);
        laden(p, s);
        // This has to stop the test rather than just note a failure, because front() on an empty
        // row list is undefined.
        ASSERT_EQ(p.fC0().size(), 1u) << f.stat;
        const TFachZeile &z = p.fC0().front();
        EXPECT_EQ(z.FachStatKrz, QString::fromLatin1(f.stat_erwartet)) << f.schulform << ' ' << f.stat;
        EXPECT_EQ(z.Fachgruppe, QString::fromLatin1(f.gruppe_erwartet)) << f.stat;
        EXPECT_EQ(z.BeginnJahrgang, QString::fromLatin1(f.beginn_erwartet)) << f.schulform << ' ' << f.stat;
        EXPECT_EQ(z.FachStatKrzOrig, QString::fromLatin1(f.stat));
    }
}

// In Abitur mode a subject taken in EF alone leaves no row unless it is a language, whose history
// is still needed. The course counter is fed before that choice, so it sees both subjects.
TEST(AbiturBelegPruefer, NurEinfuehrungsphaseZaehltAberKeineZeile)
{
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    Schueler s;
    s.faecher.push_back(fach("IF", "IF", "WN", "GKM GKM - - - -"));
    s.faecher.push_back(fach("F", "F6", "FS", "GKS GKS - - - -"));
    laden(p, s, true);
    ASSERT_EQ(p.fC0().size(), 1u);
    EXPECT_EQ(p.fC0().front().FachInternKrz, QStringLiteral("F"));
    // Two, although one row is left: the informatics course was counted and then its row dropped.
    EXPECT_EQ(p.KursZaehler().AnzahlKurseE(), 2);
    EXPECT_TRUE(p.Schueler().HatEFDaten);
    // Loading the same checker again replaces the rows of the first load. Two rows are expected,
    // not three, because without Abitur mode the informatics row stays as well.
    laden(p, s, false);
    EXPECT_EQ(p.fC0().size(), 2u);
}

// Weekly hours come from several sources: the hours given for a half-year, the general Q-phase
// value, or a default by school form, subject and course kind. The table fixes which one wins.
TEST(AbiturBelegPruefer, Wochenstunden)
{
    struct Fall
    {
        // The number fields are inputs first (qw for Q_WStd, w5 for the hours given for half-year
        // 5) and then the hours expected in half-years 1, 3 and 5.
        const char *schulform, *stat, *gruppe, *kinds, *beginn;
        int qw, w5, ws1, ws3, ws5;
    };
    // At GY a basic course yields 3, an advanced course 5 and a language begun in grade 10 yields
    // 4; the project course takes its Q value of 3, and an untaken half-year stays at 0. At WB
    // biology yields 2, but the 5 given for half-year 5 replaces it there. In the last row the Q
    // value 3 does not lower an advanced course from 5.
    const Fall faelle[] = {
        {"GY", "BI", "NW", "GKS GKS LK LK GKS GKS", "", 0, 0, 3, 5, 3},
        {"GY", "S0", "FS", "GKS GKS GKS GKS GKS GKS", "10", 0, 0, 4, 4, 4},
        {"GY", "PX", "", "- - GKM GKM GKM -", "", 3, 0, 0, 3, 3},
        {"WB", "D", "D", "GKS GKS GKS GKS GKS GKS", "", 0, 0, 4, 3, 3},
        {"WB", "S", "FS", "GKS GKS GKS GKS GKS GKS", "11", 4, 0, 6, 4, 4},
        {"WB", "BI", "NW", "GKS GKS GKS GKS GKS GKS", "", 0, 5, 2, 2, 5},
        {"WB", "BI", "NW", "GKS GKS LK LK LK LK", "", 3, 0, 2, 5, 5},
    };
    for (const Fall &f : faelle) {
        TAbiturBelegPruefer p(QString::fromLatin1(f.schulform));
        Schueler s;
        TFachDaten d = fach("X", f.stat, f.gruppe, f.kinds);
        d.beginn_jg = QString::fromLatin1(f.beginn);
        d.Q_WStd = f.qw;
        d.w[5] = f.w5;
        s.faecher.push_back(d);
        laden(p, s, false);
        const TFachZeile &z = p.fC0().front();
        EXPECT_EQ(z.WS[1], f.ws1) << f.schulform << ' ' << f.stat;
        EXPECT_EQ(z.WS[3], f.ws3) << f.schulform << ' ' << f.stat;
        EXPECT_EQ(z.WS[5], f.ws5) << f.schulform << ' ' << f.stat;
    }
}

// With a written and an oral mark in mode 'K' the result is (2 * written + oral) * 5 / 3, so 10
// and 13 give 33 * 5 / 3 = 55. Without an oral mark it is five times the written one.
TEST(AbiturBelegPruefer, AbiturPunkte)
{
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    p.Initialisieren(QLatin1Char('K'), 0);
    p.AbiturdatenHinzu(1, 1, 10, 13);
    p.AbiturdatenHinzu(2, 2, 8, -1);
    // -1 marks a missing part. With both parts missing no result can be formed, so Berechnung
    // stays -1 and the entry is flagged.
    p.AbiturdatenHinzu(3, 3, -1, -1);
    p.AbiturdatenHinzu(4, 4, 9, 15);
    ASSERT_EQ(p.AbiturDaten().size(), 4u);
    EXPECT_EQ(p.AbiturDaten()[0].Berechnung, 55);
    EXPECT_EQ(p.AbiturDaten()[1].Berechnung, 40);
    EXPECT_EQ(p.AbiturDaten()[2].Berechnung, -1);
    EXPECT_EQ(p.AbiturDaten()[2].Fehler, 1);
    EXPECT_EQ(p.AbiturDaten()[3].Berechnung, 45);    // the fourth subject: written part only
    // The second argument makes the missing oral mark count as 0 instead of being left out, which
    // is why this gives 27 and not the 40 stored above. The result is rounded to the nearest whole
    // number.
    EXPECT_EQ(p.AbiturPunkteBerechnen(2, true), 27); // (16 + 0) * 5 / 3 = 26.67
    // Initialising drops the earlier entries, so the next one added stands at index 0. Here (2 * 8
    // + 11) * 5 / 3 = 45.
    p.Initialisieren(QLatin1Char('K'), 0);
    p.AbiturdatenHinzu(2, 2, 8, 11);
    EXPECT_EQ(p.AbiturDaten()[0].Berechnung, 45);
    // In mode 'P' the written mark counts four times, not five: 8 * 4 = 32.
    p.Initialisieren(QLatin1Char('P'), 12);
    p.AbiturdatenHinzu(2, 2, 8, -1);
    EXPECT_EQ(p.AbiturDaten()[0].Berechnung, 32);
    EXPECT_EQ(p.Schueler().BLL_Art, QStringLiteral("P"));
    // A letter other than the known ones falls back to 'K', so BLL_Art holds a usable mode after
    // initialising.
    p.Initialisieren(QLatin1Char('X'), 0);
    EXPECT_EQ(p.Schueler().BLL_Art, QStringLiteral("K"));
}

// The counter is tested without a checker. Rows are added one after the other and Gesamtzahl
// applies the caps when it is asked, so rows and flags can still change between two questions.
TEST(KursZaehler, Gesamtzahl)
{
    // Builds the array the counter expects: index 0 stays unused so that the index equals the
    // half-year, and "-" becomes an empty text. The string needs six words, since at() requires a
    // valid index.
    auto ka = [](const char *kinds) {
        std::array<QString, 7> a;
        const QStringList k = QString::fromLatin1(kinds).split(QLatin1Char(' '));
        for (int n = 1; n <= 6; ++n)
            a[n] = k.at(n - 1) == QLatin1String("-") ? QString() : k.at(n - 1);
        return a;
    };
    TKursZaehler z;
    z.Initialisieren();
    z.FachHinzu("MU", 3, ka("GKM GKM GKS GKS GKS GKS"));
    z.FachHinzu("LI", 0, ka("- - GKM GKM - -"));
    z.FachHinzu("IN", 0, ka("- - - - GKM GKM"));
    z.FachHinzu("D", 1, ka("GKS GKS LK LK LK LK"));
    z.FachHinzu("SP", 0, ka("GKM GKM GKM GKM AT GKM"));
    z.FachHinzu("VX", 0, ka("- - GKM GKM - -"));
    z.FachHinzu("BI", 0, ka("GKM GKM VTF GKM - -"));
    // MU 4 (third subject), literature 2 adds 2, IN adds nothing; D 4, SP 3 (attest not counted).
    EXPECT_EQ(z.Gesamtzahl(), 4 + 2 + 4 + 3);
    EXPECT_EQ(z.AnzahlKurseE(), 3); // a deepening course in Q1.1 keeps the whole row out
    // A "+" per Q half-year with a course other than the attest, the row's last call alone.
    QStringList muster;
    // IN has a pattern here although it adds nothing to the total, while VX and the row with the
    // VTF course have no record.
    for (const TKursZahlRecord &r : z.KursZahlen())
        muster << r.StatistikKrz + QLatin1Char('=') + r.BelegungsMuster;
    EXPECT_EQ(muster.join(QLatin1Char(' ')), QStringLiteral("MU=--++++ LI=--++-- IN=----++ D=--++++ SP=--++-+"));
    // No Initialisieren call comes first: a counter is ready for use once constructed.
    TKursZaehler wieder;
    wieder.FachHinzu("LI", 0, ka("- - GKM GKM - -"));
    wieder.FachHinzu("LI", 0, ka("- - - GKS - GKM"));
    ASSERT_EQ(wieder.KursZahlen().size(), 1u);
    EXPECT_EQ(wieder.KursZahlen()[0].BelegungsMuster, QStringLiteral("---+-+"));
    // Repeated rows of one subject add up their courses, 2 + 2, even though the pattern is
    // replaced. The cap for literature has not been applied, because Gesamtzahl was not called on
    // this counter.
    EXPECT_EQ(wieder.KursZahlen()[0].AnzahlKurse, 4);

    TKursZaehler px;
    // A project course counts once two neighbouring half-years are taken. Half-years 3 and 5 give
    // 0, while 4 and 5 further down give 2.
    px.FachHinzu("PX", 0, ka("- - GKM - GKM -"));
    EXPECT_EQ(px.Gesamtzahl(), 0);
    px.Initialisieren();
    px.FachHinzu("PX", 0, ka("- - - GKM GKM -"));
    EXPECT_EQ(px.Gesamtzahl(), 2);
    // The flag is set after the row was added and still takes effect: a project course used as the
    // special achievement adds no courses.
    px.setPX_ist_BLL(true);
    EXPECT_EQ(px.Gesamtzahl(), 0);

    // Each subject here exceeds its cap. Literature goes from 4 courses to 2, E from 4 + 2 to 4,
    // and GE from 4 + 2 to 5, which makes 11.
    TKursZaehler kappe;
    kappe.FachHinzu("LI", 0, ka("- - GKM GKM GKM GKM"));
    kappe.FachHinzu("E", 2, ka("GKS GKS LK LK LK LK"));
    kappe.FachHinzu("E", 2, ka("- - GKM GKM - -"));
    kappe.FachHinzu("GE", 0, ka("GKS GKS GKS GKS GKS GKS"));
    kappe.FachHinzu("GE", 0, ka("- - GKM GKM - -"));
    EXPECT_EQ(kappe.Gesamtzahl(), 2 + 4 + 5);
    EXPECT_EQ(kappe.KursZahlen().front().AnzahlKurse, 2); // the cap is written back
}

// The kept splits and found rows answer for the text as it is now: a list grown, a text freed and
// another made in its place, a row index built anew.
TEST(AbiturBelegPruefer, GemerkteAntwortenSehenJedeAenderung)
{
    QString liste = QStringLiteral("A;B");
    liste.detach(); // a buffer of its own, as the run's lists have
    EXPECT_EQ(listenEintraege(liste), QStringList({"A", "B"}));
    // Appending may reuse the buffer or move to a new one. In both cases the split remembered for
    // "A;B" must not answer.
    liste += QStringLiteral(";C");
    EXPECT_EQ(listenEintraege(liste), QStringList({"A", "B", "C"}));
    liste.clear();
    EXPECT_TRUE(listenEintraege(liste).isEmpty());
    // The short-lived texts are likely to get the same memory again and again. A memory that
    // trusted the address alone would return the entries of an earlier round.
    for (int i = 0; i < 500; ++i) {
        const QString kurz = QString::number(i) + QStringLiteral(";x");
        ASSERT_EQ(listenEintraege(kurz), QStringList({QString::number(i), "x"}));
    }

    std::vector<TFachZeile> zeilen(3);
    zeilen[0].FachInternKrz = QStringLiteral("D");
    zeilen[1].FachInternKrz = QStringLiteral("M");
    zeilen[2].FachInternKrz = QStringLiteral("e");
    TFachIndex index;
    index.neuAufbauen(zeilen);
    // The two texts are kept in variables so that later searches ask with the very same buffers,
    // which is where a remembered answer would be used.
    const QString m = QString::fromLatin1("M"), e = QString::fromLatin1("E");
    EXPECT_EQ(index.finden(m), 1);
    EXPECT_EQ(index.finden(e), 2);
    // The rows change place without the index noticing, so it has to be rebuilt. Rebuilding must
    // also forget the remembered position 1 for "M".
    std::swap(zeilen[0], zeilen[1]);
    index.neuAufbauen(zeilen);
    EXPECT_EQ(index.finden(m), 0);
    // A copy shares no answers with its source: clearing it must leave the original able to find
    // its rows.
    TFachIndex kopie = index;
    kopie.clear();
    EXPECT_EQ(kopie.finden(m), -1);
    EXPECT_EQ(index.finden(m), 0);
    index.hinzu(QStringLiteral("m"), 3); // the first row of a spelling stays the one found
    EXPECT_EQ(index.finden(m), 0);
    const QString x = QString::fromLatin1("x");
    // This miss is asked first on purpose. If it were remembered past the next hinzu, "x" would
    // still be missing after its row was added.
    EXPECT_EQ(index.finden(x), -1);
    index.hinzu(QStringLiteral("X"), 4);
    EXPECT_EQ(index.finden(x), 4);
}

// The index finds a spelling as lower-cased copies compare: the first row of its lower case, beyond
// ASCII too (where lowering may change the length).
TEST(AbiturBelegPruefer, FachIndexWieKleinGeschrieben)
{
    // Several entries coincide once lowered: U+0130 becomes "i" plus U+0307, so positions 3 and 4
    // are one spelling, and the Kelvin sign U+212A becomes "k", so "k" and "K" are found at 5. The
    // sharp s is not "ss" when lowered, which is why "ss" leads to 9 and not 8.
    const QStringList zeilen = {"D",      "e5",     "E5",     "\u0130", "i\u0307", "\u212a", "k",  "K",
                                "\u00df", "SS",     "ss",     "Ab",     "aB",      "",       "M",  "\u00c4b"};
    TFachIndex index;
    for (int i = 0; i < zeilen.size(); ++i)
        index.hinzu(zeilen[i], i);
    // The reference is a plain search from the front, so among equal spellings the lowest position
    // wins, and -1 stands for no match.
    const auto erwartet = [&](const QString &frage) {
        for (int j = 0; j < zeilen.size(); ++j)
            if (zeilen[j].toLower() == frage.toLower())
                return j;
        return -1;
    };
    QStringList fragen = zeilen;
    fragen << "d" << "E" << "\u00e4B" << "\u00e4b" << "i" << "I" << "\u0131" << "x" << "AB" << "\u017f"
           << "S";
    for (const QString &frage : fragen) {
        const QString eigen = QString(frage.constData(), frage.size()); // a buffer of its own, asked twice
        for (int runde = 0; runde < 2; ++runde)
            EXPECT_EQ(index.finden(eigen), erwartet(frage)) << qPrintable(frage);
    }
}

// A list built with its entries is the list AddToList builds, and the entries it leaves are its split.
TEST(AbiturBelegPruefer, ListenAufbauWieAddToList)
{
    // The cases aim at empty entries at the start, between and at the end, at repeats, at
    // spellings differing in case, and at an added text that itself contains the separator and so
    // brings two entries at once.
    const std::vector<QStringList> faelle = {
        {},
        {"D"},
        {"D", "E5", "D", "M"},
        {"", "D", ""},
        {"D", "", "", "E5"},
        {"", ""},
        {"D", "E5;M", "M", "F"},
        {"e5", "E5", "e5"},
    };
    for (const QStringList &fall : faelle) {
        SCOPED_TRACE(qPrintable(fall.join(QLatin1Char('|'))));
        QString alt;
        TListenAufbau bau;
        for (const QString &e : fall) {
            AddToList(alt, e);
            bau.hinzu(QString(e)); // texts with buffers of their own, as the rows' are
        }
        // The target starts with other content to show that fertig replaces the text instead of
        // appending to it.
        QString neu = QStringLiteral("vorher");
        bau.fertig(neu);
        EXPECT_EQ(neu, alt);
        // The empty list needs its own branch: splitting an empty QString yields one empty entry,
        // whereas listenEintraege yields none.
        EXPECT_EQ(listenEintraege(neu), alt.isEmpty() ? QStringList() : alt.split(QLatin1Char(';')));
    }
    // One row's own text again and again, as a course kind per half-year adds it, stays one entry.
    const QString lk = QString::fromLatin1("LK"), e5 = QString::fromLatin1("E5");
    TListenAufbau bau;
    // Pointers hand over the same QString objects each time, so repeats arrive with the same
    // buffer. Copies of equal text would not test that path.
    for (const QString *e : {&lk, &lk, &e5, &lk, &e5})
        bau.hinzu(*e);
    QString liste;
    bau.fertig(liste);
    EXPECT_EQ(liste, QStringLiteral("LK;E5"));
    EXPECT_EQ(listenEintraege(liste), QStringList({"LK", "E5"}));
}

// A kept union is UnionOfLists of the lists as they are now: asked again, after a list changed in
// place or was freed and another made, with empty and literal lists.
TEST(AbiturBelegPruefer, VereinigteListenWieUnionOfLists)
{
    const auto eigen = [](const char *s) {
        QString t = QString::fromLatin1(s);
        t.detach();
        return t;
    };
    QString a = eigen("D;E5;M"), b = eigen("M;F6;d");
    // One is a null string, the other empty but not null. Both have to behave as a list without
    // entries, whichever side they stand on.
    const QString leer, auchLeer = QString::fromLatin1("");
    // The second round asks for the same unions again, so a kept answer is compared as well as a
    // freshly built one.
    for (int runde = 0; runde < 2; ++runde) {
        EXPECT_EQ(vereinigteListen(a, b), UnionOfLists(a, b));
        EXPECT_EQ(vereinigteListen(b, a), UnionOfLists(b, a));
        EXPECT_EQ(vereinigteListen(a, leer), UnionOfLists(a, leer));
        EXPECT_EQ(vereinigteListen(auchLeer, b), UnionOfLists(auchLeer, b));
        EXPECT_EQ(vereinigteListen(leer, auchLeer), UnionOfLists(leer, auchLeer));
        EXPECT_EQ(vereinigteListen(QStringLiteral("X;D"), a), UnionOfLists(QStringLiteral("X;D"), a));
    }
    a += QStringLiteral(";Z");
    // The entries of a come first and b adds what is new. "M" is skipped as a repeat, but "d"
    // stays beside "D", because the union respects case.
    EXPECT_EQ(vereinigteListen(a, b), QStringLiteral("D;E5;M;Z;F6;d"));
    EXPECT_EQ(listenEintraege(vereinigteListen(a, b)), UnionOfLists(a, b).split(QLatin1Char(';')));
    for (int i = 0; i < 300; ++i) {
        const QString x = QString::number(i) + QStringLiteral(";M");
        ASSERT_EQ(vereinigteListen(x, b), UnionOfLists(x, b));
    }
}

// The lists as positions answer as their text forms: order, duplicates, the empty entry and case.
TEST(AbiturBelegPruefer, EintragslistenWieTextlisten)
{
    const char *const listen[] = {"", "D", "D;E5;M", "M;F6;d", "E5;e5;D", "D;;M", ";", "M;D;M", "x;Ä;ä", "F6;"};
    // One table serves all pairs, so positions handed out earlier have to stay valid while further
    // texts are taken in.
    TEintragsTabelle t;
    const auto text = [&](const TEintragsListe &l) { return t.alsText(l); };
    for (const char *a : listen)
        for (const char *b : listen) {
            const QString ta = QString::fromUtf8(a), tb = QString::fromUtf8(b);
            SCOPED_TRACE(qPrintable(ta + QLatin1String(" | ") + tb));
            const TEintragsListe la = t.aufnehmen(ta), lb = t.aufnehmen(tb);
            EXPECT_EQ(text(la), ta);
            EXPECT_EQ(text(t.vereinigt(la, lb)), UnionOfLists(ta, tb));
            EXPECT_EQ(text(t.ohne(la, lb)), ListWithout(ta, tb));
            EXPECT_EQ(text(t.schnitt(la, lb)), IntersectionOfLists(ta, tb));
            // The same entries are added to the text form and to the position form in step.
            // Comparing the ends shows that both skip or keep the same ones.
            QString hinzu = tb;
            TEintragsListe lHinzu = lb;
            for (const quint16 e : la) {
                AddToList(hinzu, t.text(e));
                t.hinzu(lHinzu, e);
            }
            EXPECT_EQ(text(lHinzu), hinzu);
            for (const quint16 e : la) {
                EXPECT_EQ(t.enthalten(e, lb), IsInList(t.text(e), tb));
                // The argument order differs between the two forms: the table takes the entry
                // first, the text function takes the list first.
                EXPECT_EQ(t.enthaltenOhneGross(e, lb), hatEintragOhneGross(tb, t.text(e)));
            }
        }
    // The empty entry is in the empty list, as the text search finds it, and in none without it.
    const TEintragsListe leer = t.aufnehmen(QStringLiteral(";"));
    ASSERT_EQ(leer.size(), 2);
    EXPECT_TRUE(t.enthalten(leer[0], TEintragsListe()));
    EXPECT_FALSE(t.enthalten(leer[0], t.aufnehmen(QStringLiteral("D"))));
    EXPECT_TRUE(IsInList(QString(), QString()));
}

// The inline comparisons and case changes answer as Qt's, beyond ASCII too.
TEST(AbiturBelegPruefer, KurztexteWieQt)
{
    // The signs in "@[`{" sit directly beside the ranges A-Z and a-z, so a range check off by one
    // would change them. U+00DF grows to "SS" in upper case, and U+212A and U+017F have ASCII
    // letters as case partners. U+00A0 and U+2003 are white space, U+200B is not.
    const QString texte[] = {QString(), QStringLiteral(""), QStringLiteral("LK"), QStringLiteral("lk"),
                             QStringLiteral("Lk"), QStringLiteral("GKS"), QStringLiteral("E5"),
                             QStringLiteral("e5"), QStringLiteral("VX"), QStringLiteral("vx"),
                             QStringLiteral("\u00c4b"), QStringLiteral("\u00e4B"), QStringLiteral("\u212a"),
                             QStringLiteral("K"), QStringLiteral("k"), QStringLiteral("\u017f"), QStringLiteral("s"),
                             QStringLiteral("\u00df"), QStringLiteral("@[`{"), QStringLiteral(" "),
                             QStringLiteral("\t \n"), QStringLiteral("\u00a0"), QStringLiteral("\u2003"),
                             QStringLiteral(" LK "), QStringLiteral("\u200b")};
    // The last literal is split because "b" is a hex digit and would otherwise be read as part of
    // the escape \xc4.
    const char *const literale[] = {"", "LK", "lk", "GKS", "E5", "VX", "K", "k", "s", "S", "@[`{", "\xc4" "b"};
    for (const QString &t : texte) {
        SCOPED_TRACE(qPrintable(t));
        EXPECT_EQ(grossGeschrieben(t), t.toUpper());
        EXPECT_EQ(kleinGeschrieben(t), t.toLower());
        EXPECT_EQ(nurLeerraum(t), QStringView(t).trimmed().isEmpty());
        for (const QString &u : texte)
            EXPECT_EQ(gleich(t, u), t == u) << qPrintable(u);
        for (const QString &u : texte)
            EXPECT_EQ(gleichOhneGross(QStringView(t), QStringView(u)), t.compare(u, Qt::CaseInsensitive) == 0)
                << qPrintable(u);
        for (const char *l : literale) {
            const QLatin1StringView lat(l);
            EXPECT_EQ(gleich(t, lat), t == lat) << l;
            EXPECT_EQ(gleichOhneGross(t, lat), t.compare(lat, Qt::CaseInsensitive) == 0) << l;
        }
        for (const char *l : {"", "+", "-", "LK", " LK"})
            EXPECT_EQ(gleichGetrimmt(t, QLatin1StringView(l)), QStringView(t).trimmed() == QLatin1StringView(l)) << l;
        // White space around the sign must be ignored on both sides, so a blank t still gives a
        // match with "+", whereas "LK+" does not. Each sample text is put before, after and around
        // it.
        for (const QString &m : {t + QStringLiteral("+"), QStringLiteral("+") + t, t + QStringLiteral("+") + t})
            EXPECT_EQ(gleichGetrimmt(m, QLatin1StringView("+")), QStringView(m).trimmed() == QLatin1StringView("+"))
                << qPrintable(m);
    }
}

// List membership ignoring case answers as the tokenizer with Qt's comparison: empty entries at
// either end or between, and entries beyond ASCII.
TEST(AbiturBelegPruefer, ListeneintragWieQt)
{
    const QString listen[] = {QString(),
                              QStringLiteral(""),
                              QStringLiteral(";"),
                              QStringLiteral("M"),
                              QStringLiteral("m;D"),
                              QStringLiteral("D;;E5"),
                              QStringLiteral("E5;"),
                              QStringLiteral(";LK"),
                              QStringLiteral("\u212a;s"),
                              QStringLiteral("GKS;\u00c4b;vx"),
                              QStringLiteral("LK;lk;Lk")};
    // The entries "gks;" and ";" contain the separator. No single list entry can equal them, even
    // where the same characters occur in the list text.
    const QString faecher[] = {QString(),           QStringLiteral(""),  QStringLiteral("M"),
                               QStringLiteral("d"), QStringLiteral("e5"), QStringLiteral("E"),
                               QStringLiteral("k"), QStringLiteral("K"),  QStringLiteral("\u017f"),
                               QStringLiteral("S"), QStringLiteral("\u00e4B"), QStringLiteral("VX"),
                               QStringLiteral("LK"), QStringLiteral("gks;"), QStringLiteral(";")};
    for (const QString &l : listen)
        for (const QString &f : faecher) {
            bool erwartet = false;
            // An empty list has no entry here, not even for an empty subject, whereas ";" holds
            // two empty entries and does match one. Tokenizing the empty text would yield one
            // empty entry, hence the guard.
            if (!l.isEmpty())
                for (const QStringView e : QStringView(l).tokenize(QLatin1Char(';')))
                    erwartet = erwartet || e.compare(f, Qt::CaseInsensitive) == 0;
            EXPECT_EQ(hatEintragOhneGross(l, f), erwartet) << qPrintable(l) << " / " << qPrintable(f);
        }
    // Split as split splits, in lists made anew (a kept split answers for a list's own buffer), the
    // same entry in several lists and spellings differing in case only.
    for (int runde = 0; runde < 2; ++runde)
        for (const QString &l : listen) {
            // The tail is appended to each sample, so the same entries turn up in many different
            // buffers. After an empty sample the text starts with ";", which gives a leading empty
            // entry.
            const QString neu = QString(l.constData(), l.size()) + QStringLiteral(";M;e5;E5;m");
            for (const QString &t : {QString(l.constData(), l.size()), neu}) {
                const QStringList erwartet = t.isEmpty() ? QStringList() : t.split(QLatin1Char(';'));
                const QStringList e = listenEintraege(t);
                EXPECT_EQ(e, erwartet) << qPrintable(t);
                // QString treats null and empty as equal, so the list comparison above cannot tell
                // them apart and this loop does. It is bounded by both sizes because a failed
                // EXPECT does not end the test.
                for (qsizetype i = 0; i < e.size() && i < erwartet.size(); ++i)
                    EXPECT_EQ(e[i].isNull(), erwartet[i].isNull()) << qPrintable(t) << " " << i;
            }
        }
}

// Points as loading reads them: one or two digits in place, anything else as toInt reads it.
TEST(AbiturBelegPruefer, PunkteBeimLaden)
{
    // Blanks around a number and a leading plus are accepted. A negative number counts as no
    // points, as does text that is not wholly a number. There is no upper limit at this stage:
    // "100" is stored as 100.
    const std::pair<const char *, std::optional<int>> faelle[] = {
        {"", std::nullopt}, {"0", 0},  {"05", 5},  {"7", 7},  {"12", 12},          {" 9", 9},
        {"9 ", 9},          {"-1", std::nullopt}, {"+3", 3}, {"x", std::nullopt}, {"1x", std::nullopt},
        {"100", 100},       {"015", 15},
    };
    for (const auto &[text, erwartet] : faelle) {
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        Schueler s;
        TFachDaten d = fach("M", "M", "M", "GKS GKS GKS GKS GKS GKS");
        d.pkt[4] = QString::fromLatin1(text);
        s.faecher.push_back(d);
        laden(p, s);
        ASSERT_EQ(p.fC0().size(), 1u);
        EXPECT_EQ(p.fC0().front().PU[4], erwartet) << '"' << text << '"';
    }
}

// The order of calls matters: laden fills the rows, FaecherListenBilden derives the W lists from
// them, and KursSummenBerechnen adds up the hours. The subject data is chosen so that each list
// gets something to separate.
TEST(AbiturBelegPruefer, FaecherlistenUndBeginn)
{
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    Schueler s;
    auto sp = [&](const char *krz, const char *stat, const char *beginn) {
        TFachDaten d = fach(krz, stat, "FS", "GKS GKS GKS GKS GKS GKS");
        d.beginn_jg = QString::fromLatin1(beginn);
        s.faecher.push_back(d);
    };
    sp("F", "F", "07");
    sp("L", "L", "10");
    sp("S", "S", "5"); // stored as "05"
    sp("E", "E", "11");
    s.faecher.push_back(fach("GE", "GE", "GS", "- - GKS GKS GKS GKS", 3));
    s.faecher.push_back(fach("BI", "BI", "NW", "- - GKS GKS GKS GKS", 2));
    TFachDaten bil = fach("EK", "EK", "GS", "- - GKM GKM GKM GKM");
    bil.usprache = QStringLiteral("F");
    s.faecher.push_back(bil);
    s.faecher.push_back(fach("MU", "MU", "MS", "- - GKM GKM GKM GKM"));
    s.faecher.push_back(fach("VO", "VO", "ME", "- - GKM GKM - -"));
    s.faecher.push_back(fach("PK", "PX", "", "- - GKM GKM - -"));
    s.faecher.push_back(fach("VT", "VT", "M", "- - VTF VTF - -"));
    s.faecher.push_back(fach("SW", "SW", "GS", "- - ZK ZK - -"));
    laden(p, s);
    p.FaecherListenBilden();
    EXPECT_EQ(p.fC0()[2].BeginnJahrgang, QStringLiteral("05"));
    // The language started in grade 10 goes to W1_3. The one started in 11 stays in W1_2, although
    // it is given the 4 weekly hours of a new language in the sum further down.
    EXPECT_EQ(p.W1_2, QStringLiteral("F;S;E"));
    EXPECT_EQ(p.W1_3, QStringLiteral("L"));
    EXPECT_EQ(p.W1_4, QStringLiteral("MU"));
    EXPECT_EQ(p.W1_5, QStringLiteral("VO"));
    EXPECT_EQ(p.W1_6, QStringLiteral("VO"));
    EXPECT_EQ(p.W1, QStringLiteral("F;S;E;L;MU;VO"));
    EXPECT_EQ(p.W2, QStringLiteral("GE;SW;EK"));
    EXPECT_EQ(p.W6, QStringLiteral("EK"));
    EXPECT_EQ(p.W_PF, QStringLiteral("PK"));
    EXPECT_EQ(p.W_VF, QStringLiteral("VT"));
    EXPECT_EQ(p.W_ZK, QStringLiteral("SW"));
    // The exam subjects stand in row order, not by their exam number: GE is the third and BI the
    // second.
    EXPECT_EQ(p.W_AF, QStringLiteral("GE;BI"));
    EXPECT_EQ(p.W_AGF, QStringLiteral("2;3"));
    EXPECT_EQ(p.SpracheDesFachs("EK"), QStringLiteral("F"));
    EXPECT_EQ(p.SpracheDesFachs("F"), QStringLiteral("F"));
    EXPECT_EQ(p.SpracheDesFachs("GE"), QStringLiteral("D"));
    EXPECT_EQ(p.SpracheDesFachs("nix"), QStringLiteral("D"));
    EXPECT_EQ(p.BilingualeSprachen(false, 3, 6), QStringLiteral("F"));
    // EK is taken as an oral course throughout, so asking for written bilingual courses finds no
    // language.
    EXPECT_EQ(p.BilingualeSprachen(true, 3, 5), QString());
    EXPECT_EQ(p.W6_mit_anderer_FS_als(QStringLiteral("E")), QStringLiteral("EK"));
    EXPECT_EQ(p.W6_mit_anderer_FS_als(QStringLiteral("F")), QString());
    // The search ignores case and hands back the spelling of the question, not the "S" of the row.
    EXPECT_EQ(p.SprachFachSuchen(QStringLiteral("s")), QStringLiteral("s"));
    EXPECT_EQ(p.SprachFachSuchen(QStringLiteral("X")), QString());
    EXPECT_EQ(p.Fremdsprachen_Suffix_Ermitteln(QStringLiteral("F;E;GE")), QStringLiteral("F;E;G"));
    // The list is judged as a whole, half-year by half-year. VO ends after Q1.2, but MU covers the
    // rest; with PK in its place half-years 5 and 6 stay open.
    EXPECT_TRUE(p.DurchgehendBelegtListe(QStringLiteral("VO;MU"), 3, 6));
    EXPECT_FALSE(p.DurchgehendBelegtListe(QStringLiteral("VO;PK"), 3, 6));
    // For an empty range the list decides: without a subject the answer is false, with one it is
    // true.
    EXPECT_FALSE(p.BelegtListe(QString(), 4, 3));
    EXPECT_TRUE(p.BelegtListe(QStringLiteral("VO"), 4, 3));
    EXPECT_EQ(p.ListeJeStatistikKrz(QStringLiteral("VO")), QStringLiteral("VO"));

    p.KursSummenBerechnen();
    // F, S 3; L, E (new) 4; GE, BI, EK, MU, VO, SW 3; project and deepening course 2.
    EXPECT_EQ(p.Summen()[3].Stunden, 3 + 3 + 4 + 4 + 6 * 3 + 2 + 2);
}

// A project course names up to two guiding subjects, and the result lists the Q half-years in
// which these were taken, as digits. French matches through its language, so the row Fr2 with key
// F0 counts too, and EF half-years are left out.
TEST(AbiturBelegPruefer, LeitfachHalbjahre)
{
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    Schueler s;
    TFachDaten pk = fach("PK", "PX", "", "- - - - GKM GKM");
    pk.leitfach1 = QStringLiteral("Fr");
    pk.leitfach2 = QStringLiteral("BI");
    s.faecher.push_back(pk);
    TFachDaten f1 = fach("Fr", "F6", "FS", "GKS GKS GKS GKS - -");
    f1.beginn_jg = QStringLiteral("06");
    s.faecher.push_back(f1);
    TFachDaten f2 = fach("Fr2", "F0", "FS", "- - - - - GKM");
    f2.beginn_jg = QStringLiteral("10");
    s.faecher.push_back(f2);
    s.faecher.push_back(fach("BI", "BI", "NW", "- - - - GKM -"));
    laden(p, s);
    // Digits in the order the matching rows supply them: French 3 and 4, French 6, biology 5.
    EXPECT_EQ(p.LeitfachHalbjahre(QStringLiteral("PK")), QStringLiteral("3465"));
    // BI is itself no project course and has no guiding subject, so there is nothing to collect.
    EXPECT_EQ(p.LeitfachHalbjahre(QStringLiteral("BI")), QString());
}

TEST(AbiturBelegPruefer, HalbjahreUndWochenstundenNormiert)
{
    TAbiturBelegPruefer p(QStringLiteral("WB"));
    EXPECT_EQ(TAbiturBelegPruefer::AbschnittsBezeichnung(1), QStringLiteral("EF.1"));
    EXPECT_EQ(TAbiturBelegPruefer::AbschnittsBezeichnung(6), QStringLiteral("Q2.2"));
    // Before a lesson length is set, the fraction is cut off, not rounded.
    EXPECT_EQ(p.WochenstundenNormiert(30.7), 30);
    p.setDauerUnterrichtseinheit(60);
    // Lessons of 60 minutes are converted to units of 45: 30 * 60 / 45 = 40.
    EXPECT_EQ(p.WochenstundenNormiert(30), 40);
    EXPECT_EQ(p.WochenstundenNormiert(1.125), 2); // 1.5 rounds up
    // The last part of the regulation's name becomes the Gliederung.
    p.setPruefungsOrdnung(QStringLiteral("APO-WBK10-AG"));
    EXPECT_EQ(p.Gliederung(), QStringLiteral("AG"));
    EXPECT_EQ(p.Jg_E(), 11);
    TAbiturBelegPruefer sb(QStringLiteral("SB"));
    EXPECT_EQ(sb.Schulform(), QStringLiteral("BK"));
    TAbiturBelegPruefer sg(QStringLiteral("SG"));
    EXPECT_EQ(sg.Schulform(), QStringLiteral("GY"));
}

// A reported code passes through three stages: whether it applies in the current mode, which text
// it gets, and whether that text joins the list of course messages. Counter and message list are
// therefore checked separately.
TEST(AbiturBelegPruefer, FehlerAusgeben)
{
    // FarelMessenger is a program-wide object, so it has to exist before codes are reported and is
    // removed at the end of the test, lest its school form leak into the next one.
    createFarelMessenger();
    FarelMessenger->setSchulform(QStringLiteral("GY"));
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    p.setFuerAbitur(true);
    // In Abitur mode at GY these two codes leave no trace: neither the error count nor the message
    // list grows.
    p.FehlerAusgeben(QStringLiteral("ANZ_11"));
    p.FehlerAusgeben(QStringLiteral("WST_20"));
    EXPECT_FALSE(p.FehlerVorhanden());
    EXPECT_TRUE(p.BelegungsMeldungen().isEmpty());
    p.FehlerAusgeben(QStringLiteral("D_11"));
    EXPECT_EQ(p.FehlerZahl(), 1);
    EXPECT_EQ(p.BelegungsMeldungen().last(),
              QStringLiteral("Deutsch muss von EF.1 bis wenigstens Q2.1 schriftlich belegt werden."));
    // A text passed by the caller replaces the one from the table, while the group still comes
    // from the code.
    p.FehlerAusgeben(QStringLiteral("L_12"), QStringLiteral("Eigener Text."));
    EXPECT_EQ(p.Gemeldet().back().Gruppe, QStringLiteral("B"));
    EXPECT_EQ(p.BelegungsMeldungen().last(), QStringLiteral("Eigener Text."));
    // Placeholders: filled with names when given, never shown bare.
    p.FehlerAusgeben(QStringLiteral("MEHRFACH"), QString(), {QStringLiteral("Kunst")});
    EXPECT_EQ(p.BelegungsMeldungen().last(),
              QStringLiteral(
                  "Die Fächer \"Kunst\" und \"nicht angegeben\" dürfen nicht gleichzeitig belegt werden."));
    p.FehlerAusgeben(QStringLiteral("NICHTSCHR"), QString(), {QStringLiteral("Sport")});
    EXPECT_EQ(p.BelegungsMeldungen().last(),
              QStringLiteral("Das Fach \"Sport\" darf nicht schriftlich belegt werden."));
    p.setFuerAbitur(false);
    p.FehlerAusgeben(QStringLiteral("M_10"));
    // Five codes have counted: D_11, L_12, MEHRFACH, NICHTSCHR and M_10. The last one was reported
    // outside Abitur mode and added no course message, so four texts remain.
    EXPECT_EQ(p.FehlerZahl(), 5);
    EXPECT_EQ(p.BelegungsMeldungen().size(), 4);

    // Outside GY, GE and WB the rule's own text counts as an error.
    TAbiturBelegPruefer bk(QStringLiteral("BK"));
    bk.setFuerAbitur(true);
    bk.FehlerAusgeben(QStringLiteral("ANZ_11"), QStringLiteral("Text am Berufskolleg"));
    EXPECT_EQ(bk.BelegungsMeldungen(), QStringList{QStringLiteral("Text am Berufskolleg")});

    // A WB checker reads the WB rows even when the program-wide table holds those of GY.
    TAbiturBelegPruefer wb(QStringLiteral("WB"));
    wb.setFuerAbitur(true);
    wb.FehlerAusgeben(QStringLiteral("ABI_10"), QString(), {QStringLiteral("Kunst")});
    EXPECT_EQ(wb.BelegungsMeldungen().last(),
              QStringLiteral(
                  "Das Fach \"Kunst\" kann nicht Abiturfach sein, da es nicht in der E-Phase belegt wurde."));
    destroyFarelMessenger();
}

TEST(AbiturBelegPruefer, BerufskollegEigenerRegelblock)
{
    // The vocational college's own check reports every shortfall under one code.
    TAbiturBelegPruefer p(QStringLiteral("BK"));
    // A student without a single subject misses each requirement, which gives the eight reports
    // expected below.
    laden(p, Schueler{});
    p.BelegpruefungFuerAbitur();
    EXPECT_EQ(p.GemeldeteCodes(), QStringList(8, QStringLiteral("BK_00")));
    EXPECT_EQ(p.BelegungsMeldungen().first(), QStringLiteral("Ungültige Anzahl von Naturwissenschaften"));
    EXPECT_TRUE(p.Meldungen().isEmpty());
}

// Hinzu merges by language, not by subject code, and fills an existing entry instead of adding a
// second one. Grades arrive as text and are read as numbers where they are compared.
TEST(AbiSprachenfolge, Hinzu)
{
    TAbiSprachenfolge s;
    s.Hinzu(-1, "E", "E", "1", "05", "");
    s.Hinzu(-1, "F", "F", "2", "06", "");
    // "E5" belongs to the language E, so the first entry is completed: its id turns from -1 into
    // 7, and the empty grade leaves the known start 05 in place.
    s.Hinzu(7, "E5", "E", "", "", "");
    ASSERT_EQ(s.Daten().size(), 2u);
    EXPECT_EQ(s.Daten()[0].Fach_ID, 7);
    EXPECT_EQ(s.BeginnJGVon("E5"), 5);
    EXPECT_EQ(s.ReihenfolgeVon("F"), QStringLiteral("2"));
    EXPECT_EQ(s.Sek1Sprachen(), QStringLiteral("E;F"));
    EXPECT_EQ(s.Sek1SprachFaecher5bis7(), QStringLiteral("E;F"));
    EXPECT_FALSE(s.SprachnachweisVorhanden());

    // "N" in the sequence marks a language certificate. The start is then taken as grade 10,
    // whatever grade was given, here 07.
    s.Hinzu(-1, "S", "S", "N", "07", "");
    EXPECT_EQ(s.BeginnJGVon("S"), 10);
    EXPECT_TRUE(s.SprachnachweisVorhanden());

    struct Ende
    {
        const char *von, *bis;
        bool drin;
    };
    // An end in 08 is too early for a start in 05, 09 is enough. For a start in 08, grade 10 does
    // not suffice but EF does, so EF must not be read as 10. An empty end means the language was
    // not dropped.
    for (const Ende &e : {Ende{"05", "08", false}, Ende{"05", "09", true}, Ende{"08", "EF", true},
                          Ende{"07", "09", false}, Ende{"08", "10", false}, Ende{"06", "", true}}) {
        TAbiSprachenfolge t;
        t.Hinzu(-1, "L", "L", "2", e.von, e.bis);
        EXPECT_EQ(t.Sek1Sprachen() == QLatin1String("L"), e.drin) << e.von << '-' << e.bis;
    }
    TAbiSprachenfolge l;
    l.Hinzu(-1, "L", "L", "2", "06", "");
    // The later subject brings no grade of its own and must not erase the 06 already known.
    l.Hinzu(-1, "L8", "L", "", "", "");
    EXPECT_EQ(l.LateinBeginnJG(), QStringLiteral("06"));
    TAbiSprachenfolge l2;
    l2.Hinzu(-1, "L", "L", "2", "06", "");
    l2.Hinzu(-1, "l", "L", "3", "09", ""); // another entry of the same letter in other case
    EXPECT_EQ(l2.LateinBeginnJG(), QStringLiteral("09"));
    TAbiSprachenfolge ohne;
    // Without a place in the sequence and without a start, a language is not stored at all, hence
    // the size of 1 below.
    ohne.Hinzu(-1, "X", "X", "", "", "");
    ohne.Hinzu(-1, "Y", "Y", "1", "0", "");
    EXPECT_EQ(ohne.Daten().size(), 1u);
    // "0" is not a readable grade, as the -1 further down shows. The first language in the
    // sequence then starts in grade 5.
    EXPECT_EQ(ohne.BeginnJGVon("Y"), 5);
    EXPECT_EQ(TAbiSprachenfolge::JahrgangAusText("Q2"), 13);
    EXPECT_EQ(TAbiSprachenfolge::JahrgangAusText("0"), -1);
    EXPECT_EQ(TAbiSprachenfolge::JahrgangAusText(""), -1);
}
