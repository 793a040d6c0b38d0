// Admission block I, examination block II, the points of one subject and the final grade with the
// point distances to the neighbouring grades.

#include <gtest/gtest.h>

#include "upperschool/abiblock.h"
#include "upperschool/tests/pruefertest.h"

namespace upperschool::abiblock {

namespace {

// Gives each built row an id of its own. Tests that pair rows with exam data overwrite it, as
// abiBlockPruefung numbers its subjects from 101.
int abiBlockNaechsteId = 1;

// One subject row; points for Q1.1 .. Q2.2, -1 for no course, marked where a course is.
TFachZeile abiBlockZeile(const QString &kursart, std::array<int, 4> punkte, int abifach = 0)
{
    // The four values land at indices 3 to 6. A negative one leaves course kind, points and mark
    // empty, whereas 0 is a real, marked course with zero points: {0, 0, -1, -1} is a subject
    // taken in Q1 only.
    TFachZeile z;
    z.Fach_ID = abiBlockNaechsteId++;
    z.Abiturfach = abifach;
    for (int h = 3; h <= 6; ++h) {
        if (punkte[h - 3] < 0)
            continue;
        z.KA[h] = kursart;
        z.PU[h] = punkte[h - 3];
        z.MA[h] = QStringLiteral("+");
    }
    return z;
}

// anzahl marked basic courses: the first 'defizite' with 3 points, the rest with 9.
std::vector<TFachZeile> abiBlockGrundkurse(int anzahl, int defizite)
{
    // Fills rows of four half-years, the last one perhaps only in part: 27 courses make seven
    // rows, the last with three courses. The deficits run on across rows, so 5 of them fill the
    // first row and one place of the second.
    std::vector<TFachZeile> r;
    for (int i = 0; i < anzahl; i += 4) {
        std::array<int, 4> p{-1, -1, -1, -1};
        for (int k = 0; k < 4 && i + k < anzahl; ++k)
            p[k] = i + k < defizite ? 3 : 9;
        r.push_back(abiBlockZeile(QStringLiteral("GKS"), p));
    }
    return r;
}

// Builds an exam row whose result is already computed. The kind of special learning achievement
// decides the weight: 11 points written count 55 with "K", while 12 points count 48 with "P".
TAbiturDatenZeile abiBlockPruefung(int fach, std::optional<int> schriftlich, std::optional<int> muendlich,
                                   const QString &bll = QStringLiteral("K"))
{
    TAbiturDatenZeile z;
    z.Fach_ID = 100 + fach;
    z.Abiturfach = fach;
    z.AbiPruefErgebnis = schriftlich;
    z.MdlPruefErgebnis = muendlich;
    // Without a written result the row carries an error and the value -1 instead of points,
    // whatever the oral says.
    z.Fehler = schriftlich ? 0 : 1;
    z.Berechnung = schriftlich ? AbiturPunkte(z, bll, false) : -1;
    return z;
}

} // namespace

// Checks the weighting and scaling of block I: LK half-years count twice, and the weighted points
// are scaled to 40 courses.
TEST(AbiBlock, BlockIPunktsumme)
{
    // 8 LK half-years with 10 points, 27 others with 9: 403 points over 43 weighted courses.
    std::vector<TFachZeile> f{abiBlockZeile("LK", {10, 10, 10, 10}, 1),
                              abiBlockZeile("LK", {10, 10, 10, 10}, 2)};
    for (const TFachZeile &z : abiBlockGrundkurse(27, 0))
        f.push_back(z);
    // Two courses with zero points; with their marks cleared below they must show up in
    // Kurszahl_I_0_Pkt without changing the 35 courses or the sums.
    f.push_back(abiBlockZeile("GKM", {0, 0, -1, -1}));
    f.back().MA[3].clear(); // not marked, still counted with 0 points
    f.back().MA[4].clear();
    TAbiturRec e;
    QStringList m;
    Block_I_Berechnen(f, {"GY", "", false, 0}, e, m);
    EXPECT_EQ(e.Kurszahl_I, 35);
    EXPECT_EQ(e.Kurszahl_I_LK, 16);
    EXPECT_EQ(e.Kurszahl_I_GK, 27);
    EXPECT_EQ(e.Kurszahl_I_0_Pkt, 2);
    EXPECT_EQ(e.Punktsumme_LK, 160);
    EXPECT_EQ(e.Punktsumme_GK, 243 + 0);
    // 403 * 40 / 43 = 374.88, rounded to 375. The average 403 / 43 = 9.372 is checked with two
    // decimals.
    EXPECT_EQ(e.Punktsumme_I, 375);
    EXPECT_DOUBLE_EQ(e.Durchschnitt_I, 9.37);
    EXPECT_TRUE(m.isEmpty());
    EXPECT_TRUE(e.Ergebnisse.contains(aeZugelassen));
    EXPECT_EQ(e.Farbe_Defizite_I, kFarbeGruen);
}

TEST(AbiBlock, BlockIGrenzen)
{
    // In each case kurse includes the LK half-years and defizite includes the LK deficits, so
    // neither may be smaller than lkDefizite. The text was names the case in a failure.
    struct Fall
    {
        const char *was;
        QString schulform, gliederung;
        int kurse, defizite, lkDefizite;
        bool markiertFA;
        std::vector<TAbiErgebnisFlag> flags;
        int farbeDefizite, farbeLK, farbeAnzahl;
        QStringList meldungen;
    };
    const QString mDef = kMeldungDefiziteI;
    // The cases sit on both sides of the limits: 8 deficits fail with 36 courses and pass with 38.
    // Too many courses are reported alone, as the 20 deficits of the case with 41 courses bring
    // neither a flag nor a message.
    const Fall faelle[] = {
        {"GY 36/8", "GY", "", 36, 8, 0, false, {aeDefiziteI}, kFarbeRot, kFarbeGruen, kFarbeGruen, {mDef}},
        {"GY 38/8", "GY", "", 38, 8, 0, false, {aeZugelassen}, kFarbeGelb, kFarbeGruen, kFarbeGruen, {}},
        {"GE 37/7 LK 2", "GE", "", 37, 7, 2, false, {aeZugelassen}, kFarbeGelb, kFarbeGelb, kFarbeGruen, {}},
        {"GY 41 Kurse", "GY", "", 41, 20, 0, false, {aeKurszahlI}, kFarbeGruen, kFarbeGruen, kFarbeRot, {}},
        {"GY 4 LK-Defizite",
         "GY",
         "",
         36,
         4,
         4,
         false,
         {aeLKDefiziteI},
         kFarbeGelb,
         kFarbeRot,
         kFarbeGruen,
         {}},
        {"BK 33/7/3", "BK", "", 33, 7, 3, false, {aeZugelassen}, kFarbeGruen, kFarbeGelb, kFarbeGruen, {}},
        {"BK 33/7/4",
         "BK",
         "",
         33,
         7,
         4,
         false,
         {aeDefiziteI, aeLKDefiziteI},
         kFarbeRot,
         kFarbeRot,
         kFarbeGruen,
         {mDef}},
        // Project work with 2 points: one course and one deficit less for the deficit rule.
        {"BK 33+FA/8", "BK", "", 33, 8, 0, true, {aeZugelassen}, kFarbeGruen, kFarbeGruen, kFarbeGruen, {}},
        {"WB KL 28/7",
         "WB",
         "KL",
         28,
         7,
         0,
         false,
         {aeDefiziteI},
         kFarbeRot,
         kFarbeGruen,
         kFarbeGruen,
         {mDef}},
        {"WB AG 20/4", "WB", "AG", 20, 4, 0, false, {aeZugelassen}, kFarbeGelb, kFarbeGruen, kFarbeGruen, {}},
        {"WB AG 25", "WB", "AG", 25, 0, 0, false, {aeKurszahlI}, kFarbeGruen, kFarbeGruen, kFarbeRot, {}},
    };
    for (const Fall &fall : faelle) {
        // LK deficits as LK half-years with 3 points, the LK half-years count twice in the weights.
        std::vector<TFachZeile> f;
        // Room for four LK half-years, so lkDefizite must not exceed 4 in the table.
        std::array<int, 4> lk{-1, -1, -1, -1};
        for (int i = 0; i < fall.lkDefizite; ++i)
            lk[i] = 3;
        if (fall.lkDefizite > 0)
            f.push_back(abiBlockZeile("LK", lk));
        // For 37 courses with 7 deficits, 2 of them LK, this adds 35 basic courses, the first 5
        // with 3 points and the other 30 with 9.
        for (const TFachZeile &z :
             abiBlockGrundkurse(fall.kurse - fall.lkDefizite, fall.defizite - fall.lkDefizite))
            f.push_back(z);
        // The project work gets a row without any half-year; only its own mark and points are set,
        // and the same values go into the call below.
        if (fall.markiertFA) {
            f.push_back(TFachZeile{});
            f.back().MA_FA = QStringLiteral("+");
            f.back().PU_FA = 2;
        }
        TAbiturRec e;
        QStringList m;
        Block_I_Berechnen(f, {fall.schulform, fall.gliederung, fall.markiertFA, fall.markiertFA ? 2 : 0}, e,
                          m);
        EXPECT_EQ(e.Kurszahl_I, fall.kurse) << fall.was;
        // For the case with the project work, 8 deficits in the rows are expected as 7, while the
        // number of courses stays at 33.
        EXPECT_EQ(e.Defizite_I, fall.defizite - (fall.markiertFA ? 1 : 0)) << fall.was;
        TAbiErgebnisMenge erwartet;
        for (TAbiErgebnisFlag fl : fall.flags)
            erwartet.insert(fl);
        // Goes through the whole range of flags instead of just the expected ones, so that a flag
        // set too many fails as well.
        for (int fl = aeMarkierungsfehler; fl <= aePunktsummeII; ++fl)
            EXPECT_EQ(e.Ergebnisse.contains(TAbiErgebnisFlag(fl)), erwartet.contains(TAbiErgebnisFlag(fl)))
                << fall.was << " Element " << fl;
        EXPECT_EQ(e.Farbe_Defizite_I, fall.farbeDefizite) << fall.was;
        EXPECT_EQ(e.Farbe_LK_Defizite_I, fall.farbeLK) << fall.was;
        EXPECT_EQ(e.Farbe_Anzahl_I, fall.farbeAnzahl) << fall.was;
        EXPECT_EQ(m, fall.meldungen) << fall.was;
    }
}

TEST(AbiBlock, BlockIPunktsummeUnter200)
{
    // 36 courses with 4 points: 160 points and 36 deficits.
    std::vector<TFachZeile> f;
    // Nine rows of four courses with 4 points are 144 points, and 144 * 40 / 36 = 160.
    for (int i = 0; i < 9; ++i)
        f.push_back(abiBlockZeile("GKS", {4, 4, 4, 4}));
    TAbiturRec e;
    QStringList m;
    Block_I_Berechnen(f, {"GY", "", false, 0}, e, m);
    EXPECT_EQ(e.Punktsumme_I, 160);
    EXPECT_EQ(e.Farbe_Punktsumme_I, kFarbeRot);
    EXPECT_TRUE(e.Ergebnisse.contains(aePunktsummeI));
    // The order is part of the check: the point total is reported before the deficits.
    EXPECT_EQ(m, (QStringList{kMeldungPunktsummeI, kMeldungDefiziteI}));

    // A fresh record, since the flags of the first run would otherwise still be in it. Without any
    // course the sum is 0 instead of a division by zero, and its colour is the neutral one, not
    // red.
    TAbiturRec leer;
    m.clear();
    Block_I_Berechnen({}, {"GY", "", false, 0}, leer, m);
    EXPECT_EQ(leer.Punktsumme_I, 0);
    EXPECT_EQ(leer.Farbe_Punktsumme_I, kFarbeFenster);
    EXPECT_TRUE(leer.Ergebnisse.contains(aeKurszahlI));
}

TEST(AbiBlock, DefiziteBK)
{
    struct Fall
    {
        int kurse, defizite, lk;
        bool zulaessig;
    };
    // The pairs enclose each step: 32 courses allow 6 deficits, 33 allow 7 and 38 allow 8, but 45
    // do not allow 9. Four LK deficits fail on their own, even where the total is given as 0.
    const Fall faelle[] = {{32, 6, 0, true},  {32, 7, 0, false}, {33, 7, 3, true},  {33, 7, 4, false},
                           {37, 8, 0, false}, {38, 8, 0, true},  {45, 9, 0, false}, {10, 0, 4, false}};
    for (const Fall &f : faelle)
        EXPECT_EQ(DefiziteBKZulaessig(f.kurse, f.defizite, f.lk), f.zulaessig)
            << f.kurse << "/" << f.defizite << "/" << f.lk;
}

TEST(AbiBlock, Abiturnote)
{
    struct Fall
    {
        int punkte;
        double note;
        int abstandSchlechter, abstandBesser;
    };
    // From 300 on the grade is (1020 - points) / 18, cut to whole tenths: 318 gives 39.0 and so
    // 3.9, 319 gives 38.9 and so 3.8. The distances are signed: from 318 one point more reaches
    // 3.8, and 18 fewer fall to 4.0. For 299 and 300 both distances are 1.
    const Fall faelle[] = {
        {299, 4.1, 1, 1},   {300, 4.0, 1, 1},   {301, 3.9, -1, 18}, {318, 3.9, -18, 1},
        {319, 3.8, -1, 18}, {822, 1.1, -18, 1}, {805, 1.1, -1, 18},
    };
    for (const Fall &f : faelle) {
        EXPECT_DOUBLE_EQ(Abiturnote(f.punkte), f.note) << f.punkte;
        EXPECT_EQ(Punktabstand(f.punkte, -1, f.note), f.abstandSchlechter) << f.punkte;
        EXPECT_EQ(Punktabstand(f.punkte, 1, f.note), f.abstandBesser) << f.punkte;
    }
    // The ends of the scale: from 823 points on the grade stays 1.0, and any total below 300, down
    // to 0, is 4.1.
    EXPECT_DOUBLE_EQ(Abiturnote(823), 1.0);
    EXPECT_DOUBLE_EQ(Abiturnote(900), 1.0);
    EXPECT_DOUBLE_EQ(Abiturnote(0), 4.1);
}

// Compares the formula for each total with a table that was written out independently of it. From
// 301 to 823 the limits lie 18 points apart; the grade 4.0 holds for 300 alone.
TEST(AbiBlock, NotenstufenVon300Bis823)
{
    // The lowest total of each grade (in tenths), kept as data.
    const std::pair<int, int> untergrenzen[] = {
        {10, 823}, {11, 805}, {12, 787}, {13, 769}, {14, 751}, {15, 733}, {16, 715}, {17, 697},
        {18, 679}, {19, 661}, {20, 643}, {21, 625}, {22, 607}, {23, 589}, {24, 571}, {25, 553},
        {26, 535}, {27, 517}, {28, 499}, {29, 481}, {30, 463}, {31, 445}, {32, 427}, {33, 409},
        {34, 391}, {35, 373}, {36, 355}, {37, 337}, {38, 319}, {39, 301}, {40, 300},
    };
    for (int p = 300; p <= 823; ++p) {
        // The limits fall from entry to entry, so the first one reached is the right grade. A
        // total that matched none would be compared with 0.0 and fail.
        int zehntel = 0;
        for (const auto &[z, ab] : untergrenzen) {
            if (p >= ab) {
                zehntel = z;
                break;
            }
        }
        ASSERT_DOUBLE_EQ(Abiturnote(p), zehntel / 10.0) << p;
    }
}

TEST(AbiBlock, FehlendeLeistung)
{
    struct Fall
    {
        std::vector<TAbiErgebnisFlag> flags;
        const char *text;
    };
    // The flags have a rank, and only the highest is named: LK papers before other papers, and
    // those before the oral examinations. A flag without a text of its own leaves the bare
    // beginning with its trailing blank.
    const Fall faelle[] = {
        {{aeLeistungFehlt, aeKlausurFehlt, aeLKKlausurFehlt, aeViertesFachFehlt},
         "Abiturleistungen unvollständig: LK-Klausurergebnisse"},
        {{aeKlausurFehlt, aeViertesFachFehlt}, "Abiturleistungen unvollständig: Klausurergebnisse"},
        {{aeViertesFachFehlt}, "Abiturleistungen unvollständig: mündliche Prüfungen"},
        {{aeMdlErgebnisFehlt}, "Abiturleistungen unvollständig: "},
    };
    for (const Fall &f : faelle) {
        TAbiErgebnisMenge m;
        for (TAbiErgebnisFlag fl : f.flags)
            m.insert(fl);
        EXPECT_EQ(FehlendeLeistungText(m), QString::fromUtf8(f.text));
    }
}

TEST(AbiBlock, BlockII)
{
    // Each block below uses its own record and exam rows, because Block_II_Berechnen writes into
    // both.
    TSchuelerBelegdaten ohneBLL; // BLL_Art "K"
    TSchuelerBelegdaten mitBLL;
    mitBLL.BLL_Art = QStringLiteral("P");
    mitBLL.BLL_Punkte = 12;

    {
        // Complete and passed: 11, 9 (oral 12), 8, 10 points, without a special learning achievement.
        std::vector<TAbiturDatenZeile> d{abiBlockPruefung(1, 11, {}), abiBlockPruefung(2, 9, 12),
                                         abiBlockPruefung(3, 8, {}), abiBlockPruefung(4, 10, {})};
        // A mark left by an earlier run must be cleared when the subject no longer needs a pass
        // examination.
        d[0].MdlZusatzPruefung = QStringLiteral("B"); // from an earlier run
        TAbiturRec e;
        // Block II adds its sum to the one of block I, which therefore has to be in the record
        // beforehand.
        e.Punktsumme_I = 450;
        Block_II_Berechnen(d, ohneBLL, e);
        EXPECT_EQ(e.Punktsumme_II, 55 + 50 + 40 + 50); // (10*9 + 5*12)/3 = 50
        EXPECT_EQ(d[0].MdlZusatzPruefung, "");
        EXPECT_TRUE(e.Ergebnisse.contains(aeBestanden));
        EXPECT_FALSE(e.Ergebnisse.contains(aeNichtBestanden));
        EXPECT_TRUE(e.LeistungenVollstaendig);
        EXPECT_FALSE(e.AbiturAbbruch);
        // 195 points over four subjects counted five times give 195 / 20 = 9.75; the total average
        // further down is 645 / 60 = 10.75.
        EXPECT_DOUBLE_EQ(e.Durchschnitt_II, 9.75);
        EXPECT_EQ(e.Punktsumme_Abi, 645);
        EXPECT_DOUBLE_EQ(e.Durchschnitt_Abi, 10.75);
        EXPECT_DOUBLE_EQ(e.Abiturnote, 2.0); // (1020 - 645) / 18 = 20.8
        EXPECT_DOUBLE_EQ(e.Abiturnote_Besser, 1.9);
        EXPECT_DOUBLE_EQ(e.Abiturnote_Schlechter, 2.1);
        EXPECT_EQ(e.Punktabstand_Besser, 16);     // 661
        EXPECT_EQ(e.Punktabstand_Schlechter, -3); // 642
        EXPECT_EQ(e.Defizite_II, 0);
        EXPECT_EQ(e.Farbe_Defizite_II, kFarbeGruen);
    }
    {
        // Written result of subject 2 missing.
        std::vector<TAbiturDatenZeile> d{abiBlockPruefung(1, 11, {}), abiBlockPruefung(2, {}, {}),
                                         abiBlockPruefung(3, 8, {}), abiBlockPruefung(4, 10, {})};
        TAbiturRec e;
        Block_II_Berechnen(d, ohneBLL, e);
        // Subject 2 is an LK, so its gap raises the general flag, the one for papers and the one
        // for LK papers. The fourth subject has its result and must stay out of it.
        for (TAbiErgebnisFlag fl : {aeLeistungFehlt, aeKlausurFehlt, aeLKKlausurFehlt})
            EXPECT_TRUE(e.Ergebnisse.contains(fl)) << fl;
        EXPECT_FALSE(e.Ergebnisse.contains(aeViertesFachFehlt));
        EXPECT_FALSE(e.Ergebnisse.contains(aeBestanden));
        EXPECT_TRUE(e.AbiturAbbruch);
        EXPECT_EQ(FehlendeLeistungText(e.Ergebnisse), "Abiturleistungen unvollständig: LK-Klausurergebnisse");
    }
    {
        // Complete written results but below 100: every subject 1 to 3 needs a pass examination.
        std::vector<TAbiturDatenZeile> d{abiBlockPruefung(1, 4, {}), abiBlockPruefung(2, 4, {}),
                                         abiBlockPruefung(3, 3, 6), abiBlockPruefung(4, 2, {})};
        TAbiturRec e;
        Block_II_Berechnen(d, ohneBLL, e);
        // Subject 3 comes to (10 * 3 + 5 * 6) / 3 = 20 with its oral; the sum of 70 is below the
        // required 100.
        EXPECT_EQ(e.Punktsumme_II, 20 + 20 + 20 + 10);
        // Subject 3 is marked too, although its oral is already there; the fourth subject is not.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d[i].MdlZusatzPruefung, "B") << i;
        EXPECT_EQ(d[3].MdlZusatzPruefung, "");
        EXPECT_TRUE(e.Bestehenspruefung);
        EXPECT_TRUE(e.Ergebnisse.contains(aePunktsummeII));
        EXPECT_TRUE(e.Ergebnisse.contains(aeMdlErgebnisFehlt)); // subjects 1 and 2 have no oral
        EXPECT_TRUE(e.AbiturAbbruch);
        EXPECT_FALSE(e.LeistungenVollstaendig);
        EXPECT_EQ(e.Farbe_Punktsumme_II, kFarbeRot);
        EXPECT_EQ(e.Farbe_Defizite_II, kFarbeRot);
        EXPECT_EQ(e.Farbe_LK_Defizite_II, kFarbeRot);
        EXPECT_TRUE(e.BlockIIDefizite);
        EXPECT_DOUBLE_EQ(e.Abiturnote, 4.1);
        // Punktsumme_I was not set, so the total is 70 and 230 points are lacking to 300, the
        // lowest total of a pass.
        EXPECT_EQ(e.Punktabstand_Besser, 230);
    }
    {
        // Two LK deficits with a special learning achievement: pass examinations in both LKs; the
        // orals are there, so the run is complete and failed.
        std::vector<TAbiturDatenZeile> d{abiBlockPruefung(1, 3, 6, "P"), abiBlockPruefung(2, 4, 4, "P"),
                                         abiBlockPruefung(3, 12, {}, "P"), abiBlockPruefung(4, 13, {}, "P")};
        TAbiturRec e;
        e.Punktsumme_I = 500;
        Block_II_Berechnen(d, mitBLL, e);
        EXPECT_EQ(e.LK_Defizite_II, 2);
        EXPECT_EQ(e.Defizite_II, 2);
        EXPECT_EQ(d[0].MdlZusatzPruefung, "B");
        EXPECT_EQ(d[1].MdlZusatzPruefung, "B");
        EXPECT_EQ(d[2].MdlZusatzPruefung, "");
        // With the special learning achievement a subject counts four times: (8 * 3 + 4 * 6) / 3 =
        // 16 for the first, 12 * 4 = 48 for the third, and the achievement itself adds 12 * 4 =
        // 48. The sum of 180 is sufficient, so the two LK deficits alone make it a failure.
        EXPECT_EQ(e.Punktsumme_II, 16 + 16 + 48 + 52 + 48);
        EXPECT_TRUE(e.Ergebnisse.contains(aeLKDefiziteII));
        EXPECT_TRUE(e.Ergebnisse.contains(aeNichtBestanden));
        EXPECT_FALSE(e.Ergebnisse.contains(aeMdlErgebnisFehlt));
        // Failed is not the same as broken off: the orals are there, so the result is final.
        EXPECT_FALSE(e.AbiturAbbruch);
        EXPECT_FALSE(e.Ergebnisse.contains(aeBestanden));
    }
    {
        // Without any exam row the results count as missing.
        std::vector<TAbiturDatenZeile> d;
        TAbiturRec e;
        Block_II_Berechnen(d, ohneBLL, e);
        EXPECT_TRUE(e.Ergebnisse.contains(aeLeistungFehlt));
    }
    {
        // 823 points: best grade, no neighbours.
        std::vector<TAbiturDatenZeile> d{abiBlockPruefung(1, 15, {}), abiBlockPruefung(2, 15, {}),
                                         abiBlockPruefung(3, 15, {}), abiBlockPruefung(4, 15, {})};
        TAbiturRec e;
        // Four exams with 15 points give 4 * 75 = 300, so this brings the total to exactly 823,
        // the lowest one for 1.0.
        e.Punktsumme_I = 823 - 300;
        Block_II_Berechnen(d, ohneBLL, e);
        EXPECT_DOUBLE_EQ(e.Abiturnote, 1.0);
        EXPECT_DOUBLE_EQ(e.Durchschnitt_Abi, 13.71); // cut, not rounded
        EXPECT_EQ(e.Abiturnote_Besser, 0);
        EXPECT_EQ(e.Abiturnote_Schlechter, 0);
    }
}

TEST(AbiBlock, PunktsummeFuerFach)
{
    std::vector<TFachZeile> f{abiBlockZeile("LK", {10, 11, 12, 13}, 1),
                              abiBlockZeile("GKS", {8, 9, 10, 11}, 3), abiBlockZeile("GKS", {7, 7, 7, 7}, 0)};
    // The fourth course of subject 103 is no longer marked and drops out of the sum: 8 + 9 + 10 =
    // 27. The average still divides by four half-years, giving 6.75.
    f[1].MA[6] = QStringLiteral("-");
    // The ids have to match those of the exam rows, 100 plus the exam number. Subject 50 has no
    // exam row.
    f[0].Fach_ID = 101;
    f[1].Fach_ID = 103;
    f[2].Fach_ID = 50;
    std::vector<TAbiturDatenZeile> d{abiBlockPruefung(1, 12, {}), abiBlockPruefung(3, {}, {})};
    struct Fall
    {
        int fach;
        TPunktsummenModus modus;
        int summe;
        double schnitt;
    };
    // For admission the LK gives 2 * 46 = 92 points and 92 / 8 = 11.5; the interim state gives the
    // exam points alone, 12 * 5 = 60. Where a value does not apply, -1 is expected: an average for
    // a subject that is no exam subject, the exam points of 103 without a result, and both values
    // for an unknown id.
    const Fall faelle[] = {
        {101, psmZulassung, 92, 11.5},  {103, psmZulassung, 27, 6.75},   {50, psmZulassung, 28, -1},
        {50, psmZwischenstand, -1, -1}, {101, psmZwischenstand, 60, -1}, {103, psmZwischenstand, -1, -1},
        {101, psmEndstand, 60, 11.5},   {103, psmEndstand, -1, 6.75},    {999, psmZulassung, -1, -1},
    };
    for (const Fall &c : faelle) {
        // 77 occurs in no expected result, so an output that the call left unwritten is noticed,
        // also where -1 is expected.
        int summe = 77;
        double schnitt = 77;
        PunktsummeFuerFachBerechnen(f, d, QStringLiteral("K"), c.fach, c.modus, summe, schnitt);
        EXPECT_EQ(summe, c.summe) << c.fach << " " << c.modus;
        EXPECT_DOUBLE_EQ(schnitt, c.schnitt) << c.fach << " " << c.modus;
    }
}

// Runs both blocks through TAbiturBelegPruefer on a loaded student instead of calling the free
// functions on rows built by hand.
TEST(AbiBlock, UeberDenPruefer)
{
    // Two LKs with 10 points and seven basic subjects with 9 points, all Q half-years marked:
    // 36 courses, 412 points over 44 weighted courses.
    test::Schueler s;
    const auto add = [&](const char *krz, const char *kinds, int abi, const char *pts) {
        TFachDaten d = test::fach(krz, krz, "X", kinds, abi, pts);
        // The kinds and points list six half-years, the first two without points; only indices 3
        // to 6 are marked.
        for (int h = 3; h <= 6; ++h)
            d.m[h] = true;
        s.faecher.push_back(d);
    };
    add("D", "GKS GKS LK LK LK LK", 1, "- - 10 10 10 10");
    add("M", "GKS GKS LK LK LK LK", 2, "- - 10 10 10 10");
    add("E", "GKS GKS GKS GKS GKS GKS", 3, "- - 9 9 9 9");
    add("GE", "GKS GKS GKM GKM GKM GKM", 4, "- - 9 9 9 9");
    for (const char *krz : {"BI", "CH", "KU", "SP", "PH"})
        add(krz, "GKS GKS GKM GKM GKM GKM", 0, "- - 9 9 9 9");
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    test::laden(p, s);
    // The last argument is the oral result, -1 where there was none. The results equal those of
    // the first case in the BlockII test, so 195 points are expected again.
    p.AbiturdatenHinzu(p.FachIDVon("D"), 1, 11, -1);
    p.AbiturdatenHinzu(p.FachIDVon("M"), 2, 9, 12);
    p.AbiturdatenHinzu(p.FachIDVon("E"), 3, 8, -1);
    p.AbiturdatenHinzu(p.FachIDVon("GE"), 4, 10, -1);

    ASSERT_TRUE(p.Block_I_Berechnen());
    ASSERT_TRUE(p.Block_II_Berechnen());
    const TAbiturRec &e = p.AbiturErgebnisse();
    EXPECT_EQ(e.Kurszahl_I, 36);
    EXPECT_EQ(e.Punktsumme_I, 375); // 374.55
    EXPECT_DOUBLE_EQ(e.Durchschnitt_I, 9.36);
    EXPECT_EQ(e.Punktsumme_II, 195);
    EXPECT_EQ(e.Punktsumme_Abi, 570);
    // (1020 - 570) / 18 is exactly 25, so one point more already gives 2.4, and 18 fewer, 552,
    // give 2.6.
    EXPECT_DOUBLE_EQ(e.Abiturnote, 2.5); // the highest total of 2.5
    EXPECT_EQ(e.Punktabstand_Besser, 1);
    EXPECT_EQ(e.Punktabstand_Schlechter, -18);
    EXPECT_TRUE(e.Ergebnisse.contains(aeZugelassen));
    EXPECT_TRUE(e.Ergebnisse.contains(aeBestanden));
    EXPECT_TRUE(p.Meldungen().isEmpty());
    // With nothing missing the text is still the bare beginning, so it cannot be used to tell
    // whether the results are complete; the flags do that.
    EXPECT_EQ(p.FehlendeLeistungText(), "Abiturleistungen unvollständig: ");

    int summe = 0;
    double schnitt = 0;
    ASSERT_TRUE(p.PunktsummeFuerFachBerechnen(p.FachIDVon("D"), psmZulassung, summe, schnitt));
    // Four LK half-years with 10 points, counted twice, are 80 points over 8 weighted courses.
    EXPECT_EQ(summe, 80);
    EXPECT_DOUBLE_EQ(schnitt, 10.0);
    ASSERT_TRUE(p.PunktsummeFuerFachBerechnen(p.FachIDVon("M"), psmEndstand, summe, schnitt));
    // The final state takes the exam result with its oral: (10 * 9 + 5 * 12) / 3 = 50.
    EXPECT_EQ(summe, 50);
    // None of the calculations may leave rows behind in the manager.
    EXPECT_EQ(p.AbiErgebnisVerwalter().Zeilen(), 0);
}

} // namespace upperschool::abiblock
