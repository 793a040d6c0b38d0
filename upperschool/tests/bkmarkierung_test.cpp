// The Berufskolleg: the course-choice check with its messages in their order, the greedy course
// marking and block I on the marking it leaves.

#include <functional>

#include <gtest/gtest.h>

#include "upperschool/tests/pruefertest.h"

namespace upperschool::test {

namespace {

// Builds one subject row covering six half-years. The fixed prefixes fill the first two with no
// course and no points, so the callers' four values land at indexes 3 to 6, which is why the cases
// below edit ka and pkt only there. The short name serves as both of the first two arguments to
// fach, so finde and muster can look a row up by it.
TFachDaten bkFach(const QString &krz, const QString &gruppe, const QString &kinds, const QString &pts,
                  int abi = 0, const QString &feld = QString())
{
    TFachDaten d = fach(krz, krz, gruppe, QStringLiteral("- - ") + kinds, abi, QStringLiteral("_ _ ") + pts);
    d.aufgabenfeld = feld;
    // The language check depends on the starting year, so each row of group FS counts by default
    // as a language begun in year 5, that is, a continued one.
    if (gruppe == QLatin1String("FS"))
        d.beginn_jg = QStringLiteral("05");
    return d;
}

TFachDaten neueSprache(const QString &krz, const QString &kinds, const QString &pts, int abi = 0)
{
    TFachDaten d = bkFach(krz, QStringLiteral("FS"), kinds, pts, abi);
    // This has to follow bkFach, which has just set 05 for group FS. Year 11 is what makes the row
    // a newly begun language.
    d.beginn_jg = QStringLiteral("11");
    return d;
}

// A single-language student has only one foreign language from the lower secondary level.
void bkLaden(TAbiturBelegPruefer &p, const std::vector<TFachDaten> &faecher, bool einsprachler = false)
{
    p.setFuerAbitur(true);
    p.Initialisieren(QLatin1Char('K'), 0);
    p.setPruefungsOrdnung(QStringLiteral("APO-BK-11/D-BAB"));
    for (const TFachDaten &d : faecher)
        p.FachHinzu(d);
    // The list of languages is separate from the subject rows: F is in no fixture as a subject and
    // only marks the student as having had a second language. With E alone, the rules for the new
    // language apply.
    p.SetzeSchuelerdaten(1, false, einsprachler ? QStringLiteral("E") : QStringLiteral("E;F"), QString(),
                         QString(), QString(), QString(), QStringLiteral("-"), false, false, QString());
}

// Runs the check on a fresh checker and returns the message texts in the order reported. On the
// way it asserts what holds for each run: one shared code and group, the same texts from
// BelegungsMeldungen, an error count equal to the number of messages, and a FuerAbitur flag that
// is still set afterwards.
QStringList bkMeldungen(const std::vector<TFachDaten> &faecher, bool einsprachler = false)
{
    TAbiturBelegPruefer p(QStringLiteral("BK"));
    bkLaden(p, faecher, einsprachler);
    p.BelegpruefungFuerAbitur();
    QStringList texte;
    for (const auto &g : p.Gemeldet()) {
        EXPECT_EQ(g.Code, QStringLiteral("BK_00"));
        EXPECT_EQ(g.Gruppe, QStringLiteral("B"));
        texte << g.Text;
    }
    EXPECT_EQ(p.BelegungsMeldungen(), texte);
    EXPECT_EQ(p.FehlerZahl(), texte.size());
    EXPECT_TRUE(p.FuerAbitur());
    return texte;
}

// 8 LK and 24 basic courses covering every field and group the check asks for.
std::vector<TFachDaten> bkVollstaendig()
{
    // The set sits exactly on the minimum: 2 subjects with 4 LK make 8, and 6 subjects with 4
    // basic courses make 24. Taking away one course of either kind therefore triggers a message,
    // and a case that removes courses for another purpose has to put as many back. GL is the only
    // exam subject in field 2, next to D in field 1 and BI and M in field 3.
    const QString q = QStringLiteral("GKS GKS GKS GKS");
    const QString zehn = QStringLiteral("10 10 10 10");
    return {bkFach("D", "D", "LK LK LK LK", zehn, 1, "1"),
            bkFach("BI", "NW", "LK LK LK LK", zehn, 2, "3"),
            bkFach("M", "M", q, zehn, 3, "3"),
            bkFach("GL", "GS", q, zehn, 4, "2"),
            bkFach("E", "FS", q, zehn),
            neueSprache("S", q, zehn),
            bkFach("CH", "NW", q, zehn),
            bkFach("SP", "SP", q, zehn)};
}

// These texts must match the checker's wording character for character, since the tests compare
// whole strings. They stand in the order in which the check reports them.
const char *const kNW = "Ungültige Anzahl von Naturwissenschaften";
const char *const kGK = "Zu wenig Grundkurse belegt";
const char *const kLK = "Zu wenig Leistungskurse belegt";
const char *const kNull = "0 Punkte in Hauptfächern";
const char *const kD = "Zu wenig Deutsch-Kurse";
const char *const kKeineFS = "Keine fortgeführte Fremdsprache aus Sek. I gefunden";
const char *const kFS = "Zu wenig Fremdsprachen-Kurse";
const char *const kM = "Zu wenig Mathematik-Kurse";
const char *const kGW = "Zu wenig gesellschaftwissenschaftliche Kurse";
const char *const kNWKurse = "Zu wenig naturwissenschaftliche Kurse";
const char *const kFelder = "Durch die Abiturfächer müssen alle drei Aufgabenfelder abgedeckt werden";
const char *const kFA = "Es darf nur eine Facharbeit eingebracht werden";

QStringList texte(std::initializer_list<const char *> t)
{
    QStringList l;
    // The literals contain umlauts, so they are decoded as UTF-8; a Latin-1 conversion would turn
    // each umlaut into two characters and no comparison would match.
    for (const char *s : t)
        l << QString::fromUtf8(s);
    return l;
}

// The pointer refers into the vector and is valid only until the next push_back, so the cases look
// a subject up again for each change instead of keeping the pointer. The subject must be in the
// list, because callers dereference the result directly.
TFachDaten *finde(std::vector<TFachDaten> &f, const QString &krz)
{
    for (TFachDaten &d : f)
        if (d.internkrz == krz)
            return &d;
    return nullptr;
}

// Marking pattern of Q1.1 .. Q2.2 of a subject.
QString muster(const TAbiturBelegPruefer &p, const QString &krz)
{
    for (const TFachZeile &z : p.fC0())
        if (z.FachInternKrz == krz) {
            QString m;
            // Any value other than a plus becomes a minus, so an empty mark and an explicit minus
            // look the same here.
            for (int h = 3; h <= 6; ++h)
                m += z.MA[h] == QLatin1String("+") ? QLatin1Char('+') : QLatin1Char('-');
            return m;
        }
    // A question mark can never equal a pattern of plus and minus signs, so a mistyped or missing
    // subject fails the comparison instead of passing as unmarked.
    return QStringLiteral("?");
}

// Returns the stored mark unchanged, unlike muster, so an expected minus means that the marking
// really wrote one.
QString projektarbeit(const TAbiturBelegPruefer &p, const QString &krz)
{
    for (const TFachZeile &z : p.fC0())
        if (z.FachInternKrz == krz)
            return z.MA_FA;
    return QStringLiteral("?");
}

} // namespace

TEST(BKBelegpruefung, MeldungenInIhrerReihenfolge)
{
    struct Fall
    {
        const char *name;
        // Edits a fresh copy of the complete set, so each case describes only its difference from
        // a student without messages.
        std::function<void(std::vector<TFachDaten> &)> aendern;
        bool einsprachler;
        QStringList erwartet;
    };
    const std::vector<Fall> faelle = {
        {"vollständig", [](std::vector<TFachDaten> &) {}, false, {}},
        {"7 LK- und 23 Grundkurse",
         [](std::vector<TFachDaten> &f) {
             // One LK and one basic course go, leaving 7 and 23. Both totals are reported, the
             // basic courses first.
             finde(f, "BI")->ka[6].clear();
             finde(f, "SP")->ka[6].clear();
         },
         false, texte({kGK, kLK})},
        {"ohne Punkte zählt ein Kurs als belegt",
         [](std::vector<TFachDaten> &f) {
             // Only the points are removed and the course kind stays. That separates a missing
             // grade from a grade of 0, which the next case shows is not counted.
             for (int h = 3; h <= 6; ++h)
                 finde(f, "SP")->pkt[h].clear();
         },
         false,
         {}},
        {"0 Punkte im Hauptfach zählen nicht als Kurs",
         [](std::vector<TFachDaten> &f) { finde(f, "M")->pkt[6] = QStringLiteral("0"); }, false,
         texte({kGK, kNull, kM})},
        {"Einsprachler mit nur einem Kurs der neuen Sprache",
         [](std::vector<TFachDaten> &f) {
             // S keeps only its last half-year. The three KU courses bring the basic courses back
             // to 24, so the language message stands alone.
             for (int h = 3; h <= 5; ++h)
                 finde(f, "S")->ka[h].clear();
             f.push_back(bkFach("KU", "MS", "GKS GKS GKS -", "10 10 10 _"));
         },
         true, texte({kFS})},
        {"Einsprachler mit zwei Kursen der neuen Sprache",
         [](std::vector<TFachDaten> &f) {
             // The other side of the limit: S keeps two half-years and KU replaces the two
             // removed, so the total stays at 24 and nothing is reported.
             for (int h = 3; h <= 4; ++h)
                 finde(f, "S")->ka[h].clear();
             f.push_back(bkFach("KU", "MS", "GKS GKS - -", "10 10 _ _"));
         },
         true,
         {}},
        {"Mehrsprachler: eine Sprache mit vier Kursen genügt",
         [](std::vector<TFachDaten> &f) {
             // With two languages from the lower level, S may disappear completely; the four
             // courses in E are enough. KU again makes up the total.
             for (int h = 3; h <= 6; ++h)
                 finde(f, "S")->ka[h].clear();
             f.push_back(bkFach("KU", "MS", "GKS GKS GKS GKS", "10 10 10 10"));
         },
         false,
         {}},
        {"Religion deckt das zweite Aufgabenfeld",
         [](std::vector<TFachDaten> &f) {
             // GL stops being an exam subject but keeps its courses, so the requirement for social
             // sciences is still met. ER takes its place without a field of its own, so it must be
             // the group RE that covers field 2.
             finde(f, "GL")->abifach = 0;
             f.push_back(bkFach("ER", "RE", "GKS GKS GKS GKS", "10 10 10 10", 4));
             finde(f, "SP")->ka[6].clear();
         },
         false,
         {}},
        {"ein Aufgabenfeld fehlt",
         [](std::vector<TFachDaten> &f) { finde(f, "GL")->aufgabenfeld = QStringLiteral("1"); }, false,
         texte({kFelder})},
        {"zwei Facharbeiten",
         [](std::vector<TFachDaten> &f) {
             finde(f, "D")->pkt_fa = QStringLiteral("12");
             finde(f, "GL")->pkt_fa = QStringLiteral("11");
         },
         false, texte({kFA})},
        {"nichts belegt außer Deutsch mit 0 Punkten und zwei Facharbeiten",
         [](std::vector<TFachDaten> &f) {
             // Replaces the whole set to get as many messages as possible in one run and so fix
             // their order. Without any language row the check reports that no continued language
             // was found, and the message about too few language courses does not appear as well.
             f = {bkFach("D", "D", "GKS GKS GKS GKS", "0 0 0 0", 1, "1")};
             f[0].pkt_fa = QStringLiteral("12");
             f.push_back(bkFach("KU", "MS", "- - - -", "_ _ _ _", 0));
             f.back().pkt_fa = QStringLiteral("9");
             // KU has this one course without points, far too little for any total, and its paper
             // is the second one needed for the last message.
             f.back().ka[3] = QStringLiteral("GKS");
         },
         false, texte({kNW, kGK, kLK, kNull, kD, kKeineFS, kM, kGW, kNWKurse, kFelder, kFA})},
    };
    // The lists are compared as a whole, so a changed order fails just like a missing or an extra
    // message.
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<TFachDaten> faecher = bkVollstaendig();
        f.aendern(faecher);
        EXPECT_EQ(bkMeldungen(faecher, f.einsprachler), f.erwartet);
    }
}

TEST(BKMarkierung, BestesFachNachPunkten)
{
    // The point totals are A 20, B 20, C 0 and E 18. The rows are used straight after loading,
    // without running the course check first.
    TAbiturBelegPruefer p(QStringLiteral("BK"));
    bkLaden(p,
            {bkFach("A", "XX", "GKS GKS GKS GKS", "5 5 5 5"), bkFach("B", "XX", "GKS GKS GKS GKS", "8 4 4 4"),
             bkFach("C", "XX", "GKS GKS GKS GKS", "0 0 0 0"), bkFach("E", "XX", "GKS GKS - -", "9 9 _ _")});
    struct Fall
    {
        const char *liste;
        int vorher;
        QString fach;
        int summe;
    };
    // A subject must beat the running total, not just equal it. A tie goes to the first in the
    // list, C with 0 points never wins against 0, and with a starting total of 20 neither A nor E
    // replaces it, so the name stays empty and the total unchanged.
    for (const Fall &f : {Fall{"A;B", 0, "A", 20}, Fall{"B;A", 0, "B", 20}, Fall{"C", 0, "", 0},
                          Fall{"C;E", 0, "E", 18}, Fall{"A;E", 20, "", 20}, Fall{"", 0, "", 0}}) {
        SCOPED_TRACE(f.liste);
        QString fach;
        // The total is both input and output: it goes in as the mark to beat and comes back as the
        // winner's points.
        int summe = f.vorher;
        p.BestesFachNachPunkten(QString::fromLatin1(f.liste), fach, summe);
        EXPECT_EQ(fach, f.fach);
        EXPECT_EQ(summe, f.summe);
    }
}

namespace {

// Three LK deficits (German) and five more among the forced courses; the free courses have
// 10, 9, 8, 7, 6 and 5 points.
std::vector<TFachDaten> bkDefizite(const QString &englisch)
{
    // M and GL bring two deficits each; the English points decide whether there is a fifth. The
    // forced courses are D, BI, M, GL and E, 20 in all.
    const QString q = QStringLiteral("GKS GKS GKS GKS");
    return {bkFach("D", "D", "LK LK LK LK", "4 4 4 10", 1, "1"),
            bkFach("BI", "NW", "LK LK LK LK", "10 10 10 10", 2, "3"),
            bkFach("M", "M", q, "4 4 10 10", 3, "3"),
            bkFach("GL", "GS", q, "4 4 10 10", 4, "2"),
            bkFach("E", "FS", q, englisch),
            bkFach("CH", "NW", q, "10 10 10 10"),
            bkFach("KU", "MS", q, "9 9 9 9"),
            bkFach("PH", "NW", q, "8 8 8 8"),
            bkFach("SP", "SP", q, "7 7 7 7"),
            bkFach("IF", "XX", q, "6 6 6 6"),
            bkFach("ER", "RE", q, "5 5 5 5")};
}

struct Markiert
{
    std::unique_ptr<TAbiturBelegPruefer> p;
    // The qualified name is needed because this member hides the free function of the same name.
    QString muster(const char *krz) const { return test::muster(*p, QString::fromLatin1(krz)); }
};

// Loads, checks and marks in the required order. The messages of the check are not compared here,
// only that the marking succeeds, does not abort and leaves the FuerAbitur flag set.
Markiert bkMarkieren(const std::vector<TFachDaten> &faecher, bool einsprachler = false)
{
    Markiert m{std::make_unique<TAbiturBelegPruefer>(QStringLiteral("BK"))};
    bkLaden(*m.p, faecher, einsprachler);
    m.p->BelegpruefungFuerAbitur(); // builds the subject lists
    EXPECT_TRUE(m.p->KurseMarkierenBK());
    EXPECT_FALSE(m.p->Abbruch());
    EXPECT_TRUE(m.p->FuerAbitur());
    return m;
}

} // namespace

TEST(BKMarkierung, DefizitregelUndDurchschnitt)
{
    struct Fall
    {
        const char *name;
        QString englisch;
        // Expected patterns of SP, IF, ER; block I courses, deficits, LK deficits.
        QString sp, inf, er;
        int kurse, defizite;
    };
    // 20 forced courses, 12 free ones up to 32 (CH, KU, PH). With 8 deficits, courses of 5 points
    // or more follow until 38 (8 deficits allowed); the 6-point course no longer lifts the average.
    // With 7 deficits one course gives 33, which allows 7; the average then stops.
    const std::vector<Fall> faelle = {
        {"acht Defizite", "4 10 10 10", "++++", "++--", "----", 38, 8},
        {"sieben Defizite", "10 10 10 10", "+---", "----", "----", 33, 7},
    };
    // LK count double in the average. With eight deficits, 32 courses give 322 / 40 = 8.05; four
    // courses of SP and two of IF are then needed to reach 38, which gives 362 / 46 = 7.87, so
    // another 6 would lower it. With seven deficits the average is 328 / 40 = 8.2, and after one
    // course of SP 335 / 41 = 8.17, so the next 7 is left out.
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const Markiert m = bkMarkieren(bkDefizite(f.englisch));
        // Forced courses are marked even where they are deficits, as in D, M and GL; CH, KU and PH
        // are the twelve best free courses.
        for (const char *k : {"D", "BI", "M", "GL", "E", "CH", "KU", "PH"})
            EXPECT_EQ(m.muster(k), QStringLiteral("++++")) << k;
        EXPECT_EQ(m.muster("SP"), f.sp);
        EXPECT_EQ(m.muster("IF"), f.inf);
        EXPECT_EQ(m.muster("ER"), f.er);
        ASSERT_TRUE(m.p->Block_I_Berechnen());
        const TAbiturRec &e = m.p->AbiturErgebnisse();
        EXPECT_EQ(e.Kurszahl_I, f.kurse);
        EXPECT_EQ(e.Defizite_I, f.defizite);
        EXPECT_EQ(e.LK_Defizite_I, 3);
        EXPECT_TRUE(e.Ergebnisse.contains(aeZugelassen));
    }
}

TEST(BKMarkierung, SpracheProjektarbeitUndArbeitsliste)
{
    const QString q = QStringLiteral("GKS GKS GKS GKS");
    const QString fuenfzehn = QStringLiteral("15 15 15 15");
    // All forced courses 15 points, biology 14, the fill-up 13: the new language's weaker
    // half-years never get into the fill-up.
    const auto schueler = [&](bool englischAbi, const QString &fa) {
        std::vector<TFachDaten> f = {
            bkFach("D", "D", "LK LK LK LK", fuenfzehn, 1, "1"),
            englischAbi ? bkFach("E", "FS", "LK LK LK LK", fuenfzehn, 2, "1")
                        : bkFach("PA", "XX", "LK LK LK LK", fuenfzehn, 2, "2"),
            bkFach("M", "M", q, fuenfzehn, 3, "3"),
            bkFach("GL", "GS", q, fuenfzehn, 4, "2"),
            neueSprache("S", q, "10 12 11 9"),
            bkFach("BI", "NW", q, "14 14 14 14"),
            bkFach("CH", "NW", q, "13 13 13 13"),
            bkFach("PH", "NW", q, "13 13 13 13"),
            bkFach("KU", "MS", q, "13 13 13 13"),
            bkFach("AT", "XX", "AT AT AT AT", "15 15 15 15"),
        };
        if (!englischAbi)
            f.push_back(bkFach("E", "FS", q, "15 15 15 15"));
        // The paper belongs to the first row, D, and projektarbeit reads it back from there.
        f[0].pkt_fa = fa;
        return f;
    };
    struct Fall
    {
        const char *name;
        bool englischAbi;
        QString fa;
        QString e, s, ma_fa;
    };
    const std::vector<Fall> faelle = {
        // The continued language is an exam subject: it counts 1000, so the new language only adds
        // its two best half-years.
        {"Englisch Abiturfach", true, "", "++++", "-++-", "-"},
        // Otherwise the continued language in full and the new language's two best half-years.
        {"Englisch frei", false, "", "++++", "-++-", "-"},
        // Average of the 22 courses so far (forced 16, S 2, BI 4): 439 / 30 = 14.63.
        {"Projektarbeit über dem Schnitt", true, "15", "++++", "-++-", "+"},
        {"Projektarbeit unter dem Schnitt", true, "14", "++++", "-++-", "-"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const Markiert m = bkMarkieren(schueler(f.englischAbi, f.fa), true);
        EXPECT_EQ(m.muster("E"), f.e);
        // Of 10, 12, 11 and 9 points the second and third half-years are the best two. The other
        // two could only come in through the fill-up, where twelve courses of 13 points are ahead
        // of them.
        EXPECT_EQ(m.muster("S"), f.s);
        EXPECT_EQ(m.muster("BI"), QStringLiteral("++++"));
        EXPECT_EQ(m.muster("AT"), QStringLiteral("----")); // course kind "AT" never enters the work list
        // The 439 points are 240 for eight LK at 15 counted double, 120 for M and GL, 23 for S and
        // 56 for BI. The divisor is 22 courses plus 8 for the doubled LK. A paper with 15 points
        // lies above 14.63 and is marked; one with 14 is not.
        EXPECT_EQ(projektarbeit(*m.p, QStringLiteral("D")), f.ma_fa);
    }
}

TEST(BKMarkierung, Gesellschaftswissenschaft)
{
    // History-and-politics not in the examination: its two best half-years.
    const QString q = QStringLiteral("GKS GKS GKS GKS");
    // D, BI, M and E give 16 forced courses and GL adds 2, so 14 are missing up to 32. Sixteen
    // courses of 14 points are available for them, which keeps the 7 and the 3 of GL out of the
    // fill-up. The marks on GL therefore show the forced choice alone.
    const Markiert m = bkMarkieren(
        {bkFach("D", "D", "LK LK LK LK", "15 15 15 15", 1, "1"),
         bkFach("BI", "NW", "LK LK LK LK", "15 15 15 15", 2, "3"), bkFach("M", "M", q, "15 15 15 15", 3, "3"),
         bkFach("E", "FS", q, "15 15 15 15", 4, "1"), bkFach("GL", "GS", q, "3 9 7 9"),
         bkFach("KU", "MS", q, "14 14 14 14"), bkFach("PH", "NW", q, "14 14 14 14"),
         bkFach("SP", "SP", q, "14 14 14 14"), bkFach("IF", "XX", q, "14 14 14 14")});
    EXPECT_EQ(m.muster("GL"), QStringLiteral("-+-+"));
}

} // namespace upperschool::test

namespace upperschool::test {

// A language taken only in Q1 is marked where it has courses; the two missing half-years count
// neither as courses nor as deficits, so the deficit rule stops at 33 courses with 7 deficits.
TEST(BKMarkierung, HalbjahrOhneKursWirdNichtMarkiert)
{
    std::vector<TFachDaten> f = bkDefizite(QStringLiteral("10 10 _ _"));
    // The points string leaves only the grades empty. The course kinds have to be cleared too,
    // since a course without points still counts as taken.
    for (int h = 5; h <= 6; ++h)
        finde(f, "E")->ka[h].clear();
    const Markiert m = bkMarkieren(f);
    EXPECT_EQ(m.muster("E"), QStringLiteral("++--"));
    // There are 18 forced courses and 12 from CH, KU and PH, which makes 30. Two of SP reach 32
    // and a third reaches 33, the number that allows 7 deficits. If the empty half-years of E were
    // counted as courses, SP would stop after one. The average is then 329 / 41 = 8.02, so a
    // fourth 7 would not raise it.
    EXPECT_EQ(m.muster("SP"), QStringLiteral("+++-"));
    EXPECT_EQ(m.muster("IF"), QStringLiteral("----"));
    ASSERT_TRUE(m.p->Block_I_Berechnen());
    EXPECT_EQ(m.p->AbiturErgebnisse().Kurszahl_I, 33);
    EXPECT_EQ(m.p->AbiturErgebnisse().Defizite_I, 7);
}

} // namespace upperschool::test
