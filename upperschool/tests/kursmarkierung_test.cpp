// The course marking at Gymnasium/Gesamtschule: fixture students whose markings were worked out by
// hand, the edges of the frame and of the case chain, and the node cap.

#include <QMap>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "upperschool/abiturbelegpruefer.h"
#include "upperschool/tests/pruefertest.h"

using namespace upperschool;
using namespace upperschool::test;

namespace {

// Q points only: "- -" for EF, then four values or "-".
TFachDaten qFach(const QString &krz, const QString &stat, const QString &gruppe, const QString &kinds,
                 int abi, const QString &qPunkte)
{
    return fach(krz, stat, gruppe, kinds, abi, QStringLiteral("- - ") + qPunkte);
}

TFachDaten sprache(TFachDaten d, const char *beginn)
{
    d.beginn_jg = QString::fromLatin1(beginn);
    return d;
}

const QString kGanz = QStringLiteral("GKM GKM GKM GKM GKM GKM");

// Two LKs (German, English), French continued, mathematics and history as exam subjects, biology
// through the Q-phase, chemistry and art in Q1, social sciences, religion, sport, philosophy in Q2.
Schueler typisch()
{
    Schueler s;
    auto add = [&](TFachDaten d) { s.faecher.push_back(std::move(d)); };
    add(qFach("D", "D", "D", "GKS GKS LK LK LK LK", 1, "11 12 10 13"));
    add(sprache(qFach("E", "E", "FS", "GKS GKS LK LK LK LK", 2, "9 10 8 11"), "05"));
    add(sprache(qFach("F", "F6", "FS", "GKS GKS GKS GKS GKS GKM", 0, "7 8 9 6"), "06"));
    add(qFach("M", "M", "M", "GKS GKS GKS GKS GKS GKS", 3, "10 9 11 12"));
    add(qFach("GE", "GE", "GS", "GKS GKS GKS GKS GKS GKM", 4, "12 11 13 12"));
    add(qFach("BI", "BI", "NW", "GKS GKS GKS GKS GKS GKM", 0, "8 9 7 10"));
    add(qFach("CH", "CH", "NW", "GKM GKM GKM GKM - -", 0, "5 6"));
    add(qFach("KU", "KU", "MS", "GKM GKM GKM GKM - -", 0, "13 12"));
    add(qFach("SW", "SW", "GS", kGanz, 0, "9 8 10 9"));
    add(qFach("KR", "KR", "RE", kGanz, 0, "11 10 12 13"));
    add(qFach("SP", "SP", "SP", kGanz, 0, "12 13 14 12"));
    add(qFach("PL", "PL", "GS", "- - - - GKM GKM", 0, "- - 10 11"));
    return s;
}

Schueler mitProjektkurs(QChar bll)
{
    Schueler s = typisch();
    s.bll = bll;
    s.faecher.push_back(qFach("PX", "PX", "PX", "- - - GKM GKM -", 0, "- 14 15 -"));
    return s;
}

// English as the only language from the lower level; Spanish begun in EF, with no points in Q1.1.
Schueler einsprachler()
{
    Schueler s = typisch();
    s.entferne(QStringLiteral("F"));
    s.faecher.insert(s.faecher.begin() + 2,
                     sprache(qFach("S", "S0", "FS", "GKS GKS GKS GKS GKS GKM", 0, "0 7 9 8"), "10"));
    s.sprFaecher567 = QStringLiteral("E");
    return s;
}

Schueler vierLKDefizite()
{
    Schueler s = typisch();
    *s.finde(QStringLiteral("D")) = qFach("D", "D", "D", "GKS GKS LK LK LK LK", 1, "4 3 10 10");
    *s.finde(QStringLiteral("E")) =
        sprache(qFach("E", "E", "FS", "GKS GKS LK LK LK LK", 2, "9 4 4 11"), "05");
    return s;
}

// Loads like laden(), with the languages of the lower level as given (one language: Einsprachler).
void laden(TAbiturBelegPruefer &p, const Schueler &s, const QString &s1Sprachen)
{
    p.setFuerAbitur(true);
    p.Initialisieren(s.bll, 0);
    p.setPruefungsOrdnung(s.po);
    for (const TFachDaten &d : s.faecher)
        p.FachHinzu(d);
    p.SetzeSchuelerdaten(1, s.fs2Manuell, s1Sprachen, QString(), QString(), s.sprFaecher567, s.sprFaecher89,
                         s.zweig, s.spp, false, QString());
}

struct Markierung
{
    bool abbruch = false;
    QStringList meldungen;
    QMap<QString, QString> muster; // internal abbreviation -> MA_3 .. MA_6
    QStringList baum;              // the tree dump of the search
};

Markierung markieren(const Schueler &s, const QString &s1Sprachen = QStringLiteral("E;F"),
                     const QString &schulform = QStringLiteral("GY"))
{
    TAbiturBelegPruefer p(schulform);
    laden(p, s, s1Sprachen);
    p.BelegpruefungFuerAbitur();
    EXPECT_TRUE(p.KurseMarkieren());
    Markierung m;
    m.abbruch = p.Abbruch();
    m.meldungen = p.Meldungen();
    for (const TFachZeile &z : p.fC0())
        m.muster.insert(z.FachInternKrz, z.MA[3] + z.MA[4] + z.MA[5] + z.MA[6]);
    m.baum = p.slAbiErgebnisListe;
    return m;
}

QStringList spalte(const QStringList &baum, const char *name)
{
    if (baum.isEmpty())
        return {};
    const int i = baum.first().split(QLatin1Char(';')).indexOf(QLatin1String(name));
    QStringList out;
    for (qsizetype n = 1; n < baum.size(); ++n)
        out << baum.at(n).split(QLatin1Char(';')).value(i);
    return out;
}

// The results of the completed runs, in the order of the search.
std::vector<double> laeufe(const QStringList &baum)
{
    std::vector<double> out;
    for (const QString &e : spalte(baum, "Ergebnis"))
        if (!e.isEmpty())
            out.push_back(e.toDouble());
    return out;
}

void erwarteLaeufe(const std::vector<double> &ist, const std::vector<double> &soll)
{
    ASSERT_EQ(ist.size(), soll.size());
    for (size_t i = 0; i < ist.size(); ++i)
        EXPECT_NEAR(ist[i], soll[i], 1e-9) << "run " << i + 1;
}

int anzahlMarkiert(const Markierung &m, const QStringList &nur = {})
{
    int n = 0;
    for (auto it = m.muster.cbegin(); it != m.muster.cend(); ++it)
        if (nur.isEmpty() || nur.contains(it.key()))
            n += int(it.value().count(QLatin1Char('+')));
    return n;
}

const QString kKeineZulassung =
    QStringLiteral("Keine Abiturzulassung! Falsche Belegung oder zu viele Defizite in Block I");
const QString kKappe = QStringLiteral("Maximale Anzahl von Iterationen (300) erreicht");

} // namespace

// Worked out by hand. The exam subjects D, E, M, GE are forced (root: 258 points, 16 courses).
// Case 9 tries English (exam subject, nothing left to mark) and French as the language, biology as
// the only science through Q2.2, and as third subject the other language in Q2 ("Fall 9c c": two
// continuous languages, no science focus). Art takes its two Q1 courses, social sciences its best
// two (Q2.1 10, Q2.2 9), religion and philosophy give the best two candidates (KR Q2.2 13, Q2.1 12).
// Run 1 (English, biology, French Q2): 28 courses, 376 points; the fill-up takes SP 14, 13, 12, 12,
// KR 11, PL 11, KR 10 up to 35 courses = 459 points; PL Q2.1 (10) does not beat the average
// 459/43, so the result is 459 * 40 / 43 = 426.98. Run 2 (French through Q, English Q2) reaches
// 464 points with 36 courses = 421.82. Run 1 wins.
// With a usable project course (Q1.2 14, Q2.1 15) the branch with it beats both: run 1 with the
// project course has 405 points with 30 courses, the fill-up adds SP 14, 13, 12, 12, KR Q1.1 11
// and, beating the average, PL Q2.2 11: 478 points with 36 courses = 434.55 (run 2 with it: 428.70).
// As the special learning achievement the project course never counts: as the typical student.
// The single-language student has Spanish (begun in EF, 0 points in Q1.1) as the only candidate
// of case 13: Spanish Q2 is marked, no third subject exists in case 9 (one written language, no
// science focus); 461 points with 35 courses = 428.84.
TEST(Kursmarkierung, FixtureSchueler)
{
    struct Fall
    {
        const char *name;
        std::function<Schueler()> schueler;
        QString s1;
        QMap<QString, QString> erwartet;
        std::vector<double> laeufe; // results of the completed runs
        QStringList meldungen;
        bool abbruch;
    };
    const QMap<QString, QString> typischMA{{"D", "++++"},  {"E", "++++"},  {"F", "--++"},  {"M", "++++"},
                                           {"GE", "++++"}, {"BI", "++++"}, {"CH", "----"}, {"KU", "++--"},
                                           {"SW", "--++"}, {"KR", "++++"}, {"SP", "++++"}, {"PL", "---+"}};
    QMap<QString, QString> mitPK = typischMA;
    mitPK[QStringLiteral("KR")] = QStringLiteral("+-++");
    mitPK[QStringLiteral("PX")] = QStringLiteral("-++-");
    QMap<QString, QString> pkIstBLL = typischMA;
    pkIstBLL[QStringLiteral("PX")] = QStringLiteral("----");
    QMap<QString, QString> einspr = typischMA;
    einspr.remove(QStringLiteral("F"));
    einspr[QStringLiteral("S")] = QStringLiteral("--++");
    // Four LK half-years below 5 points: only the exam subjects are marked, no search.
    const QMap<QString, QString> lkDefizite{{"D", "++++"},  {"E", "++++"},  {"F", "----"},  {"M", "++++"},
                                            {"GE", "++++"}, {"BI", "----"}, {"CH", "----"}, {"KU", "----"},
                                            {"SW", "----"}, {"KR", "----"}, {"SP", "----"}, {"PL", "----"}};
    const Fall faelle[] = {
        {"typisch", typisch, QStringLiteral("E;F"), typischMA, {459.0 * 40 / 43, 464.0 * 40 / 44}, {}, false},
        {"Projektkurs zählt",
         [] { return mitProjektkurs(QLatin1Char('K')); },
         QStringLiteral("E;F"),
         mitPK,
         {459.0 * 40 / 43, 478.0 * 40 / 44, 464.0 * 40 / 44, 493.0 * 40 / 46},
         {},
         false},
        {"Projektkurs ist besondere Lernleistung",
         [] { return mitProjektkurs(QLatin1Char('P')); },
         QStringLiteral("E;F"),
         pkIstBLL,
         {459.0 * 40 / 43, 464.0 * 40 / 44},
         {},
         false},
        {"Einsprachler mit neuer Sprache",
         einsprachler,
         QStringLiteral("E"),
         einspr,
         {461.0 * 40 / 43},
         {},
         false},
        {"vier LK-Defizite",
         vierLKDefizite,
         QStringLiteral("E;F"),
         lkDefizite,
         {},
         {QStringLiteral(
              "Keine Zulassung, da die Anzahl der Defizite im Leistungskursbereich überschritten ist."),
          kKeineZulassung},
         true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const Markierung m = markieren(f.schueler(), f.s1);
        EXPECT_EQ(m.muster, f.erwartet);
        erwarteLaeufe(laeufe(m.baum), f.laeufe);
        EXPECT_EQ(m.meldungen, f.meldungen);
        EXPECT_EQ(m.abbruch, f.abbruch);
    }
}

TEST(Kursmarkierung, VierLKDefiziteSetzenDasErgebnisFlag)
{
    for (const auto &[punkteE, stopp] : {std::pair{"9 4 10 11", false}, std::pair{"9 4 4 11", true}}) {
        Schueler s = vierLKDefizite(); // German brings two LK deficits
        *s.finde(QStringLiteral("E")) =
            sprache(qFach("E", "E", "FS", "GKS GKS LK LK LK LK", 2, QString::fromLatin1(punkteE)), "05");
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, s, QStringLiteral("E;F"));
        p.BelegpruefungFuerAbitur();
        p.KurseMarkieren();
        SCOPED_TRACE(punkteE);
        EXPECT_EQ(p.AnzLKDefizite(), stopp ? 4 : 3);
        EXPECT_EQ(p.AbiturErgebnisse().Ergebnisse.contains(aeLKDefiziteI), stopp);
        EXPECT_EQ(p.slAbiErgebnisListe.isEmpty(), stopp); // no search without a root
    }
}

// Two rows of one subject are merged before marking; the row that stays takes the half-years it
// lacks. A row taught in another language gives way to a later row of the same subject.
TEST(Kursmarkierung, GleicheFaecherWerdenZusammengefasst)
{
    struct Fall
    {
        const char *name;
        bool bilingualZuerst;
        QString kaDeutsch, kaBilingual;
        QString bleibt, ka, pu;
    };
    const Fall faelle[] = {
        {"deutsch zuerst", false, "GKM GKM GKM GKM - -", "- - - - GKS GKS", "BI", "GKM GKM GKS GKS",
         "7 8 12 13"},
        {"bilingual zuerst", true, "GKM GKM GKM GKM - -", "- - - - GKS GKS", "BI", "GKM GKM GKS GKS",
         "7 8 12 13"},
        {"beide in Q1.1", false, "GKM GKM GKM - - -", "- - GKS GKS GKS -", "BI", "GKM GKS GKS -",
         "7 11 12 0"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        Schueler s = typisch();
        s.entferne(QStringLiteral("BI"));
        TFachDaten de = qFach("BI", "BI", "NW", f.kaDeutsch, 0, "7 8 9 10");
        TFachDaten bil = qFach("BIE", "BI", "NW", f.kaBilingual, 0, "10 11 12 13");
        bil.usprache = QStringLiteral("E");
        s.faecher.push_back(f.bilingualZuerst ? bil : de);
        s.faecher.push_back(f.bilingualZuerst ? de : bil);
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, s, QStringLiteral("E;F"));
        const size_t vorher = p.fC0().size();
        p.GleicheFaecherZusammenfassen();
        ASSERT_EQ(p.fC0().size(), vorher - 1);
        const TFachZeile &z = p.fC0().back();
        EXPECT_EQ(z.FachInternKrz, f.bleibt);
        QStringList ka, pu;
        for (int h = 3; h <= 6; ++h) {
            ka << (z.KA[h].isEmpty() ? QStringLiteral("-") : z.KA[h]);
            pu << QString::number(z.PU[h].value_or(0));
        }
        EXPECT_EQ(ka.join(' '), f.ka);
        EXPECT_EQ(pu.join(' '), f.pu);
        int fid = 0;
        EXPECT_EQ(p.FachIDVon(QStringLiteral("BI")), z.Fach_ID);
        EXPECT_EQ(p.FachIDVon(QStringLiteral("BIE")), fid); // the merged row is gone
    }
}

// The only language lacks points in Q2.2: case 9 finds no language and no run completes.
TEST(Kursmarkierung, OhneDurchgehendeSpracheKeinLauf)
{
    Schueler s = typisch();
    s.entferne(QStringLiteral("F"));
    *s.finde(QStringLiteral("E")) = sprache(qFach("E", "E", "FS", kGanz, 0, "9 10 8 0"), "05");
    *s.finde(QStringLiteral("BI")) = qFach("BI", "BI", "NW", "GKS GKS LK LK LK LK", 2, "8 9 7 10");
    const Markierung m = markieren(s, QStringLiteral("E"));
    EXPECT_TRUE(laeufe(m.baum).empty());
    EXPECT_TRUE(m.abbruch);
    EXPECT_EQ(m.meldungen, QStringList{kKeineZulassung});
    EXPECT_EQ(m.muster.value(QStringLiteral("E")), QStringLiteral("----"));
    EXPECT_EQ(m.muster.value(QStringLiteral("BI")), QStringLiteral("++++"));
}

// Music as LK leaves no room for music or practice courses in the fill-up; music as third exam
// subject leaves two, however good the practice courses are.
TEST(Kursmarkierung, MusikBegrenztPraxiskurse)
{
    for (const auto &[lk, praxis] : {std::pair{true, 0}, std::pair{false, 2}}) {
        SCOPED_TRACE(lk ? "Musik LK" : "Musik drittes Abiturfach");
        Schueler s = typisch();
        if (lk) {
            *s.finde(QStringLiteral("E")) = sprache(qFach("E", "E", "FS", kGanz, 0, "9 10 8 11"), "05");
            s.faecher.push_back(qFach("MU", "MU", "MS", "GKS GKS LK LK LK LK", 2, "10 10 10 10"));
        } else {
            *s.finde(QStringLiteral("M")) = qFach("M", "M", "M", "GKS GKS GKS GKS GKS GKS", 0, "10 9 11 12");
            s.faecher.push_back(qFach("MU", "MU", "MS", "GKS GKS GKS GKS GKS GKS", 3, "10 10 10 10"));
        }
        s.faecher.push_back(qFach("IV", "IV", "ME", kGanz, 0, "15 15 15 15"));
        s.faecher.push_back(qFach("VO", "VO", "ME", kGanz, 0, "15 15 15 15"));
        const Markierung m = markieren(s);
        EXPECT_EQ(m.muster.value(QStringLiteral("MU")), QStringLiteral("++++"));
        EXPECT_EQ(anzahlMarkiert(m, {QStringLiteral("IV"), QStringLiteral("VO")}), praxis);
        EXPECT_FALSE(m.abbruch);
    }
}

// All free half-years beat the average: the fill-up still stops at 40 courses.
TEST(Kursmarkierung, AuffuellenEndetBeiVierzigKursen)
{
    Schueler s = typisch();
    for (TFachDaten &d : s.faecher)
        if (d.abifach == 0)
            for (int h = 3; h <= 6; ++h)
                if (!d.ka[h].isEmpty())
                    d.pkt[h] = QStringLiteral("15");
    const Markierung m = markieren(s);
    EXPECT_EQ(anzahlMarkiert(m), 40); // 42 half-years with points
    EXPECT_FALSE(m.abbruch);
}

// Case 26: German, English, mathematics and history at 15 points, every other course the cases do
// not take at 4 points. Run 1 reaches 35 courses with 7 deficits from the fill-up; one deficit
// more in mathematics gives 8 of 35 (0.229), and the fill-up takes courses while the deficits
// read before stay above 0.214 of the courses: 8/36, 8/37, then 8/38 = 0.211 stops. Every run
// is then over the deficit limit, the best of them is applied. Without that deficit, 7 of 35
// (0.200) adds nothing.
TEST(Kursmarkierung, DichteDefiziteFuellenAuf)
{
    for (const auto &[mathe, kurse, abbruch] :
         {std::tuple{"15 15 15 4", 38, true}, std::tuple{"15 15 15 15", 35, false}}) {
        SCOPED_TRACE(mathe);
        Schueler s;
        auto add = [&](TFachDaten d) { s.faecher.push_back(std::move(d)); };
        add(qFach("D", "D", "D", "GKS GKS LK LK LK LK", 1, "15 15 15 15"));
        add(sprache(qFach("E", "E", "FS", "GKS GKS LK LK LK LK", 2, "15 15 15 15"), "05"));
        add(sprache(qFach("F", "F6", "FS", "GKS GKS GKS GKS GKS GKM", 0, "4 4 7 7"), "06"));
        add(qFach("M", "M", "M", "GKS GKS GKS GKS GKS GKS", 3, QString::fromLatin1(mathe)));
        add(qFach("GE", "GE", "GS", "GKS GKS GKS GKS GKS GKM", 4, "15 15 15 15"));
        add(qFach("BI", "BI", "NW", "GKS GKS GKS GKS GKS GKM", 0, "7 7 7 7"));
        add(qFach("CH", "CH", "NW", "GKM GKM GKM GKM - -", 0, "4 4"));
        add(qFach("KU", "KU", "MS", "GKM GKM GKM GKM - -", 0, "7 7"));
        add(qFach("SW", "SW", "GS", kGanz, 0, "4 4 7 7"));
        add(qFach("KR", "KR", "RE", kGanz, 0, "7 7 4 4"));
        add(qFach("SP", "SP", "SP", kGanz, 0, "4 4 4 4"));
        add(qFach("PL", "PL", "GS", "- - - - GKM GKM", 0, "- - 4 4"));
        const Markierung m = markieren(s);
        EXPECT_EQ(anzahlMarkiert(m), kurse);
        EXPECT_EQ(m.abbruch, abbruch);
        EXPECT_EQ(m.meldungen, abbruch ? QStringList{kKeineZulassung} : QStringList{});
    }
}

// History taught in English is the third subject of case 9 in the runs with French as the
// language; those runs have two marked history half-years before case 11, which is then skipped.
TEST(Kursmarkierung, GeschichteSchonMarkiertUeberspringtFall11)
{
    Schueler s = typisch();
    *s.finde(QStringLiteral("GE")) = qFach("GE", "GE", "GS", "GKS GKS GKS GKS GKS GKM", 0, "12 11 13 12");
    s.finde(QStringLiteral("GE"))->usprache = QStringLiteral("E");
    *s.finde(QStringLiteral("SW")) = qFach("SW", "SW", "GS", "GKS GKS GKS GKS GKS GKM", 4, "9 8 10 9");
    const Markierung m = markieren(s);
    const QStringList durchlauf = spalte(m.baum, "Durchlauf");
    const QStringList ebene = spalte(m.baum, "Knotenebene");
    const QStringList faecher = spalte(m.baum, "Fach");
    const QStringList bemerkung = spalte(m.baum, "Bemerkung");
    QStringList mitGEInFall9, mitFall11;
    for (qsizetype i = 0; i < durchlauf.size(); ++i) {
        if (ebene[i] == QLatin1String("1") && faecher[i] == QLatin1String("GE"))
            mitGEInFall9 << durchlauf[i];
        if (bemerkung[i] == QLatin1String("GE"))
            mitFall11 << durchlauf[i];
    }
    EXPECT_FALSE(mitGEInFall9.isEmpty());
    EXPECT_FALSE(mitFall11.isEmpty());
    for (const QString &d : mitGEInFall9)
        EXPECT_FALSE(mitFall11.contains(d)) << "run " << qPrintable(d);
}

// Four languages and three sciences give far more runs than 300 nodes hold: the cap stops the
// search, and the runs completed before it still compete.
TEST(Kursmarkierung, KnotenKappe)
{
    Schueler s = typisch();
    s.faecher.push_back(sprache(qFach("L", "L6", "FS", "GKS GKS GKS GKS GKS GKM", 0, "8 8 8 8"), "07"));
    s.faecher.push_back(sprache(qFach("S", "S8", "FS", "GKS GKS GKS GKS GKS GKM", 0, "9 9 9 9"), "08"));
    *s.finde(QStringLiteral("CH")) = qFach("CH", "CH", "NW", "GKS GKS GKS GKS GKS GKM", 0, "6 6 6 6");
    s.faecher.push_back(qFach("PH", "PH", "NW", "GKS GKS GKS GKS GKS GKM", 0, "7 7 7 7"));
    const Markierung m = markieren(s);
    EXPECT_EQ(m.meldungen, QStringList{kKappe});
    EXPECT_EQ(m.baum.size(), 1 + 301);
    EXPECT_FALSE(laeufe(m.baum).empty());
    EXPECT_FALSE(m.abbruch);

    // The fixture students stay far below the cap.
    for (const Schueler &klein : {typisch(), mitProjektkurs(QLatin1Char('K'))}) {
        const Markierung k = markieren(klein);
        EXPECT_FALSE(k.meldungen.contains(kKappe));
        EXPECT_LT(k.baum.size(), 60);
    }
}

// Without the project course the rest list runs out at 34 courses: that branch ends without a run
// and without starting case 9 again, and the branch with the project course decides. Run 1 with
// it: 405 points with 30 courses, the fill-up adds KR 11, 10, SW 9, F 8, SW 8 = 451 points with
// 35 courses (F Q1.1 with 7 does not beat the average) = 419.53; run 2 with French through the
// Q-phase: 450 points = 418.60.
TEST(Kursmarkierung, ZweigOhneProjektkursEndetOhneNeustart)
{
    Schueler s = mitProjektkurs(QLatin1Char('K'));
    for (const char *weg : {"SP", "CH", "PL"})
        s.entferne(QString::fromLatin1(weg));
    const Markierung m = markieren(s);
    EXPECT_EQ(m.meldungen, QStringList{});
    EXPECT_FALSE(m.abbruch);
    erwarteLaeufe(laeufe(m.baum), {451.0 * 40 / 43, 450.0 * 40 / 43});
    EXPECT_EQ(anzahlMarkiert(m), 35);
    const QMap<QString, QString> alle{{"D", "++++"},  {"E", "++++"},  {"F", "-+++"},  {"M", "++++"},
                                      {"GE", "++++"}, {"BI", "++++"}, {"KU", "++--"}, {"SW", "++++"},
                                      {"KR", "++++"}, {"PX", "-++-"}};
    EXPECT_EQ(m.muster, alle);

    // Without any project course the same student lacks courses.
    s.entferne(QStringLiteral("PX"));
    const Markierung ohne = markieren(s);
    EXPECT_TRUE(ohne.meldungen.contains(QStringLiteral("Keine Abiturzulassung! Zu wenig Kurse in Block I")));
    EXPECT_FALSE(ohne.meldungen.contains(kKappe));
}

namespace {

// (Fach, Markierung) of the nodes with that label in the first run.
QStringList knotenDesErstenLaufs(const QStringList &baum, const QString &bemerkung)
{
    const QStringList durchlauf = spalte(baum, "Durchlauf");
    const QStringList b = spalte(baum, "Bemerkung");
    const QStringList f = spalte(baum, "Fach");
    const QStringList mu = spalte(baum, "Markierung");
    QStringList out;
    for (qsizetype i = 0; i < b.size(); ++i)
        if (durchlauf[i] == QLatin1String("1") && b[i] == bemerkung)
            out << f[i] + QLatin1Char(' ') + mu[i];
    return out;
}

} // namespace

// Philosophy as exam subject (no social subject besides): religion in Q1.1 and Q1.2 gives the two
// best religion courses; religion in Q1.2 only adds the best free social-subject course (history
// Q1.1 with 12, after the cases for history and social sciences took history Q2); religion in Q2
// only adds the best two.
TEST(Kursmarkierung, Fall16PhilosophieAlsAbiturfach)
{
    struct Fall
    {
        const char *name;
        const char *kaKR;
        const char *puKR;
        QStringList knoten;
    };
    const Fall faelle[] = {
        {"Religion durchgehend", "GKM GKM GKM GKM GKM GKM", "11 10 12 13", {"KR ---+", "KR --+-"}},
        {"Religion ab Q1.2", "GKM GKM - GKM GKM GKM", "- 6 7 8", {"GE +---", "KR ---+"}},
        {"Religion nur in Q2", "GKM GKM - - GKM GKM", "- - 7 8", {"GE +---", "GE -+--"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        Schueler s = typisch();
        *s.finde(QStringLiteral("GE")) = qFach("GE", "GE", "GS", "GKS GKS GKS GKS GKS GKM", 0, "12 11 13 12");
        *s.finde(QStringLiteral("PL")) = qFach("PL", "PL", "GS", "GKS GKS GKS GKS GKS GKM", 4, "10 10 10 11");
        *s.finde(QStringLiteral("KR")) =
            qFach("KR", "KR", "RE", QString::fromLatin1(f.kaKR), 0, QString::fromLatin1(f.puKR));
        const Markierung m = markieren(s);
        EXPECT_TRUE(knotenDesErstenLaufs(m.baum, QStringLiteral("RE: Fall 15")).isEmpty());
        EXPECT_EQ(knotenDesErstenLaufs(m.baum, QStringLiteral("RE: Fall 16")), f.knoten);
        EXPECT_TRUE(knotenDesErstenLaufs(m.baum, QStringLiteral("GW: Fall 15")).isEmpty());
    }
}

// The third subject of case 9 depends on the focus: two continuous written languages and a
// science focus ("9c a"), a science focus only ("9c b"), two languages only ("9c c").
TEST(Kursmarkierung, DritteFachwahlNachSchwerpunkt)
{
    Schueler beide = typisch();
    beide.faecher.push_back(sprache(qFach("L", "L6", "FS", "GKS GKS GKS GKS GKS GKM", 0, "8 8 8 8"), "07"));
    *beide.finde(QStringLiteral("CH")) = qFach("CH", "CH", "NW", "GKS GKS GKS GKS GKS GKM", 0, "6 6 6 6");
    Schueler nw = beide;
    nw.entferne(QStringLiteral("F"));
    nw.entferne(QStringLiteral("L"));
    struct Fall
    {
        const char *name;
        Schueler s;
        const char *bemerkung;
        QStringList dritte; // third subjects under the first science of the first language
    };
    const Fall faelle[] = {
        {"beide", beide, "NW und FS: Fall 9c a", {"F6 --++", "L6 --++", "CH --++"}},
        {"Naturwissenschaften", nw, "NW und FS: Fall 9c b", {"CH --++"}},
        {"Sprachen", typisch(), "NW und FS: Fall 9c c", {"F6 --++"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const Markierung m = markieren(f.s);
        const QStringList b = spalte(m.baum, "Bemerkung");
        const QStringList fach = spalte(m.baum, "Fach");
        const QStringList mu = spalte(m.baum, "Markierung");
        const QStringList eltern = spalte(m.baum, "RootNode_ID");
        // Children of node 2 (the first science under the first language) made by case 9.
        QStringList dritte;
        for (qsizetype i = 0; i < b.size(); ++i)
            if (eltern[i] == QLatin1String("2") && b[i] == QLatin1String(f.bemerkung))
                dritte << fach[i] + QLatin1Char(' ') + mu[i];
        EXPECT_EQ(dritte, f.dritte);
    }
}

// The cap counts the nodes of the tree: 300 pass, the 301st stops the search with one message,
// and no node is made after it.
TEST(Kursmarkierung, KappeGenauBei301Knoten)
{
    for (const auto &[aufrufe, angelegtErwartet, erreicht] :
         {std::tuple{299, 299, false}, std::tuple{300, 299, true}}) {
        SCOPED_TRACE(aufrufe);
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, typisch(), QStringLiteral("E;F"));
        p.BelegpruefungFuerAbitur();
        p.AbiErgebnisVerwalter().WurzelKnotenErzeugen(0, 0, 0);
        const TFachZeile &z = p.fC0().front();
        int angelegt = 0;
        for (int i = 0; i < aufrufe; ++i)
            angelegt += p.KnotenAnlegen(z, QStringLiteral("----"), 0, 10) ? 1 : 0;
        EXPECT_EQ(angelegt, angelegtErwartet);
        EXPECT_EQ(p.AbiErgebnisVerwalter().Zeilen(), aufrufe + 1);
        EXPECT_EQ(p.Abbruch(), erreicht);
        EXPECT_EQ(p.Meldungen(), erreicht ? QStringList{kKappe} : QStringList{});

        // One call more: the 301st node stops the search, or after the stop no node is made.
        EXPECT_FALSE(p.KnotenAnlegen(z, QStringLiteral("----"), 0, 10));
        EXPECT_EQ(p.AbiErgebnisVerwalter().Zeilen(), 301);
        EXPECT_EQ(p.Meldungen(), QStringList{kKappe});
    }
}

// The fourth exam subject decides the exam-subject flags the marking checks read later.
TEST(Kursmarkierung, AbiturfachFlags)
{
    struct Fall
    {
        const char *viertes;
        std::function<bool(const TAbiturBelegPruefer &)> flag;
        int anzAbiFS;
    };
    const Fall faelle[] = {
        {"GE", [](const TAbiturBelegPruefer &p) { return p.AbiGE && p.AbiGW && !p.AbiSW; }, 1},
        {"SW", [](const TAbiturBelegPruefer &p) { return p.AbiSW && p.AbiGW && !p.AbiGE; }, 1},
        {"PL", [](const TAbiturBelegPruefer &p) { return p.AbiPL && !p.AbiGW && p.PLEinzigesGWAbifach; }, 1},
        {"BI", [](const TAbiturBelegPruefer &p) { return p.AbiNW && !p.AbiGW; }, 1},
        {"KR", [](const TAbiturBelegPruefer &p) { return p.AbiRE; }, 1},
        {"SP", [](const TAbiturBelegPruefer &p) { return p.AbiSP; }, 1},
        {"KU", [](const TAbiturBelegPruefer &p) { return p.AbiKuMu && p.RestMU == 5; }, 1},
        {"F", [](const TAbiturBelegPruefer &p) { return !p.AbiNeueFS; }, 2},
        {"S", [](const TAbiturBelegPruefer &p) { return p.AbiNeueFS; }, 2},
        {"MU", [](const TAbiturBelegPruefer &p) { return p.AbiKuMu && p.RestMU == 2 && p.RestVPIP == 2; }, 1},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.viertes);
        Schueler s = typisch();
        s.faecher.push_back(sprache(qFach("S", "S0", "FS", "GKS GKS GKS GKS GKS GKM", 0, "8 8 8 8"), "10"));
        s.faecher.push_back(qFach("MU", "MU", "MS", kGanz, 0, "9 9 9 9"));
        s.finde(QStringLiteral("GE"))->abifach = 0;
        s.finde(QString::fromLatin1(f.viertes))->abifach = 4;
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, s, QStringLiteral("E;F"));
        p.BelegpruefungFuerAbitur();
        p.KurseMarkieren();
        EXPECT_TRUE(f.flag(p));
        EXPECT_TRUE(p.AbiD && p.AbiM);
        EXPECT_EQ(p.AnzAbiFS, f.anzAbiFS);
        EXPECT_EQ(p.slZwangsFaecher.size(), 4);
    }
    // Music as LK: no music and no practice course in the fill-up.
    Schueler s = typisch();
    *s.finde(QStringLiteral("E")) = sprache(qFach("E", "E", "FS", kGanz, 0, "9 10 8 11"), "05");
    s.faecher.push_back(qFach("MU", "MU", "MS", "GKS GKS LK LK LK LK", 2, "10 10 10 10"));
    TAbiturBelegPruefer p(QStringLiteral("GY"));
    laden(p, s, QStringLiteral("E;F"));
    p.BelegpruefungFuerAbitur();
    p.KurseMarkieren();
    EXPECT_EQ(p.RestMU, 0);
    EXPECT_EQ(p.RestVPIP, 0);
    EXPECT_EQ(p.AnzAbiFS, 0);
}

// A bilingual subject through the Q-phase is reported when another foreign language exists.
TEST(Kursmarkierung, BilingualesSachfach)
{
    for (const auto &[mitFranzoesisch, gemeldet] : {std::pair{true, true}, std::pair{false, false}}) {
        Schueler s = typisch();
        s.finde(QStringLiteral("SW"))->usprache = QStringLiteral("E");
        if (!mitFranzoesisch)
            s.entferne(QStringLiteral("F"));
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, s, QStringLiteral("E;F"));
        p.BelegpruefungFuerAbitur();
        p.KurseMarkieren();
        EXPECT_EQ(p.BilingualesSachfachBelegt(), gemeldet) << mitFranzoesisch;
    }
}

// An empty school form is marked like GY. Without the course check of GY/GE there is no language
// or science focus, so case 9 has no third subject and only English with biology is tried:
// 361 points with 26 courses, the fill-up adds SP 14, 13, 12, 12, KR 11, PL 11, KR 10, PL 10 and
// French Q2.1 9 (before social sciences Q1.1 9 in table order) = 463 points with 35 courses. A
// school form without a marking of its own marks nothing and admits no one.
TEST(Kursmarkierung, SchulformenOhneEigeneMarkierung)
{
    const QMap<QString, QString> leer{{"D", "++++"},  {"E", "++++"},  {"F", "--+-"},  {"M", "++++"},
                                      {"GE", "++++"}, {"BI", "++++"}, {"CH", "----"}, {"KU", "++--"},
                                      {"SW", "--++"}, {"KR", "++++"}, {"SP", "++++"}, {"PL", "--++"}};
    QMap<QString, QString> nichts = leer;
    for (QString &m : nichts)
        m = QStringLiteral("----");
    const Markierung m = markieren(typisch(), QStringLiteral("E;F"), QString());
    EXPECT_EQ(m.muster, leer);
    erwarteLaeufe(laeufe(m.baum), {463.0 * 40 / 43});
    EXPECT_FALSE(m.abbruch);

    const Markierung x = markieren(typisch(), QStringLiteral("E;F"), QStringLiteral("FW"));
    EXPECT_EQ(x.muster, nichts);
    EXPECT_TRUE(x.abbruch);
    EXPECT_EQ(x.meldungen, QStringList{kKeineZulassung});
}

// The two best Q half-years: on equal points the later half-year wins, 0 points never count, and a
// filter excludes ("-" and a course kind) or requires a course kind.
TEST(Kursmarkierung, BesteZweiHalbjahre)
{
    struct Fall
    {
        const char *kinds;
        const char *punkte;
        const char *filter;
        const char *muster;
        int summe;
    };
    const Fall faelle[] = {
        {"GKM GKM GKM GKM GKM GKM", "10 12 12 9", "", "-++-", 24},
        {"GKM GKM GKM GKM GKM GKM", "8 8 8 8", "", "--++", 16},
        {"GKM GKM GKM GKM GKM GKM", "5 9 3 4", "", "++--", 14},
        {"GKM GKM GKM GKM GKM GKM", "0 0 7 0", "", "----", 0},
        {"GKM GKM ZK ZK GKM GKM", "15 15 6 7", "-ZK", "--++", 13},
        {"GKM GKM GKM GKM - -", "6 7 - -", "-ZK", "++--", 13},
        {"GKS GKS GKS GKS LK LK", "14 15 9 10", "+LK", "--++", 19},
        {"GKS GKS GKS GKS LK -", "14 15 9 -", "+LK", "----", 0},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(QStringLiteral("%1 / %2 / %3").arg(f.kinds, f.punkte, f.filter).toStdString());
        Schueler s;
        s.faecher.push_back(
            qFach("X", "X", "GS", QString::fromLatin1(f.kinds), 0, QString::fromLatin1(f.punkte)));
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, s, QStringLiteral("E"));
        int summe = -1;
        QString muster;
        p.BesteZweiHalbjahre(QStringLiteral("X"), summe, muster, QString::fromLatin1(f.filter));
        EXPECT_EQ(muster, QString::fromLatin1(f.muster));
        EXPECT_EQ(summe, f.summe);
    }
}

// While points decide (FuerAbitur), a half-year without points is never marked; by subject ID the
// marking is set as asked; a start below 1 marks the project work instead.
TEST(Kursmarkierung, MarkierungSetzen)
{
    for (const bool fuerAbitur : {true, false}) {
        SCOPED_TRACE(fuerAbitur);
        Schueler s;
        s.faecher.push_back(qFach("X", "X", "GS", kGanz, 0, "7 0 9 10"));
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, s, QStringLiteral("E"));
        p.setFuerAbitur(fuerAbitur);
        const auto ma = [&] {
            const TFachZeile &z = p.fC0().front();
            return z.MA[3] + z.MA[4] + z.MA[5] + z.MA[6] + QLatin1Char('|') + z.MA_FA;
        };
        p.MarkierungSetzen(QStringLiteral("x"), 3, QStringLiteral("+"), 6);
        EXPECT_EQ(ma(), fuerAbitur ? QStringLiteral("+-++|-") : QStringLiteral("++++|-"));
        p.MarkierungSetzenID(p.fC0().front().Fach_ID, 4, QStringLiteral("+"), 5);
        EXPECT_EQ(ma(), QStringLiteral("++++|-"));
        p.MarkierungSetzen(QStringLiteral("X"), 0, QStringLiteral("+"), 0);
        EXPECT_EQ(ma(), QStringLiteral("++++|+"));
    }
}

namespace {

// Reaches a row of the subject table to clear a marking column.
class MarkierPruefer : public TAbiturBelegPruefer
{
public:
    using TAbiturBelegPruefer::TAbiturBelegPruefer;
    TFachZeile &row(const QString &krz) { return *zeile(krz); }
};

} // namespace

// Applying a node marks only half-years whose marking column exists; a project course is cleared
// first, so only the node's half-years stay marked.
TEST(Kursmarkierung, KnotenMarkierungUebernehmen)
{
    Schueler s;
    s.faecher.push_back(qFach("X", "X", "GS", kGanz, 0, "7 8 9 10"));
    s.faecher.push_back(qFach("PX", "PX", "PX", kGanz, 0, "7 8 9 10"));
    MarkierPruefer p(QStringLiteral("GY"));
    laden(p, s, QStringLiteral("E"));
    p.row(QStringLiteral("X")).MA[5].clear();
    p.row(QStringLiteral("PX")).MA[3] = QStringLiteral("+");
    p.KnotenMarkierungUebernehmen(p.row(QStringLiteral("X")).Fach_ID, QStringLiteral("++++"));
    p.KnotenMarkierungUebernehmen(p.row(QStringLiteral("PX")).Fach_ID, QStringLiteral("-++-"));
    const auto ma = [&](const char *krz) {
        const TFachZeile &z = p.row(QString::fromLatin1(krz));
        return z.MA[3] + QLatin1Char('|') + z.MA[4] + QLatin1Char('|') + z.MA[5] + QLatin1Char('|') + z.MA[6];
    };
    EXPECT_EQ(ma("X"), QStringLiteral("+|+||+"));
    EXPECT_EQ(ma("PX"), QStringLiteral("-|+|+|-"));
}

// The admission right after the marking takes up the load the marking made, with the marks the
// marking set: the checker must then stand as after loading the student anew with those marks,
// though the marking merged rows, capped the course counter and set its own marks meanwhile.
TEST(Kursmarkierung, GeladenerSchuelerStehtWieNeuGeladen)
{
    Schueler zusammen = typisch();
    TFachDaten bil = qFach("BIE", "BI", "NW", QStringLiteral("- - - - GKS GKS"), 0, "- - 12 13");
    bil.usprache = QStringLiteral("E");
    zusammen.faecher.push_back(bil);
    const auto laden = [](TAbiturBelegPruefer &p, const Schueler &s) {
        ::laden(p, s, QStringLiteral("E;F"));
        for (const TFachDaten &d : s.faecher)
            if (d.abifach >= 1)
                p.AbiturdatenHinzu(d.fach_id, d.abifach, d.abifach == 4 ? -1 : 10, d.abifach == 1 ? 8 : -1);
    };
    const std::pair<const char *, Schueler> faelle[] = {
        {"typisch", typisch()}, {"zusammengefasst", zusammen}, {"Projektkurs", mitProjektkurs(QLatin1Char('P'))}};
    // Taken up from a copy or taken over from the saved load (the driver's way).
    for (const auto &[name, s] : faelle) {
        for (const bool uebernehmen : {false, true}) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(uebernehmen ? "taken over" : "copied");
            TAbiturBelegPruefer p(QStringLiteral("GY"));
            laden(p, s);
            TGeladenerSchueler geladen = p.GeladenenSchuelerSichern();
            const TGeladenerSchueler kopie = geladen;
            p.BelegpruefungFuerAbitur();
            ASSERT_TRUE(p.KurseMarkieren());
            // The marks as the driver takes them back into its rows and hands them to the next load.
            Schueler markiert = s;
            std::vector<TFachMarken> marken(s.faecher.size());
            int plus = 0;
            for (size_t i = 0; i < s.faecher.size(); ++i) {
                bool m[7] = {}, fa = false;
                if (!p.MarkierungenHolenInternKrz(s.faecher[i].internkrz, m[3], m[4], m[5], m[6], fa))
                    continue;
                for (int n = 3; n <= 6; ++n) {
                    marken[i].m[n] = markiert.faecher[i].m[n] = m[n];
                    plus += m[n];
                }
            }
            ASSERT_GT(plus, 0);
            if (uebernehmen) {
                // Refused, it leaves the saved load as it was.
                p.setFuerAbitur(false);
                EXPECT_FALSE(p.GeladenenSchuelerHerstellen(std::move(geladen), marken));
                p.setFuerAbitur(true);
                ASSERT_TRUE(p.GeladenenSchuelerHerstellen(std::move(geladen), marken));
            } else {
                ASSERT_TRUE(p.GeladenenSchuelerHerstellen(geladen, marken));
            }
            TAbiturBelegPruefer frisch(QStringLiteral("GY"));
            laden(frisch, markiert);
            EXPECT_EQ(p.fC0(), frisch.fC0());
            EXPECT_EQ(p.AbiturDaten(), frisch.AbiturDaten());
            EXPECT_EQ(p.Schueler(), frisch.Schueler());
            EXPECT_EQ(p.AbiturErgebnisse(), frisch.AbiturErgebnisse());
            EXPECT_EQ(p.KursZaehler().KursZahlen(), frisch.KursZaehler().KursZahlen());
            EXPECT_EQ(p.KursZaehler().PX_ist_BLL(), frisch.KursZaehler().PX_ist_BLL());
            EXPECT_EQ(p.BilingualesSachfachBelegt(), frisch.BilingualesSachfachBelegt());
            EXPECT_EQ(std::tuple(p.Anzahl_FA(), p.Punkte_FA(), p.Markiert_FA()),
                      std::tuple(frisch.Anzahl_FA(), frisch.Punkte_FA(), frisch.Markiert_FA()));
            EXPECT_EQ(std::tuple(p.PruefungsOrdnung(), p.PO_Krz(), p.Gliederung(), p.Jg_E(), p.Jg_Q_1(), p.Jg_Q_2()),
                      std::tuple(frisch.PruefungsOrdnung(), frisch.PO_Krz(), frisch.Gliederung(), frisch.Jg_E(),
                                 frisch.Jg_Q_1(), frisch.Jg_Q_2()));
            for (const TFachDaten &d : s.faecher)
                EXPECT_EQ(p.FachIDVon(d.internkrz), frisch.FachIDVon(d.internkrz)) << qPrintable(d.internkrz);
            // A setting the load read that changed since makes it load anew.
            p.setFuerAbitur(false);
            EXPECT_FALSE(p.GeladenenSchuelerHerstellen(kopie, marken));
        }
    }
}

// The subject lists are taken over from the last build while the table they come from is the same
// (the admission after the marking); any change of a field they read builds them anew.
TEST(Kursmarkierung, FaecherListenSehenJedeAenderungIhrerQuelle)
{
    const auto listen = [](const TAbiturBelegPruefer &p) {
        return QStringList{p.W1_1, p.W1_2, p.W1_3, p.W1_4, p.W1_5, p.W1_6, p.W1,   p.W2_1, p.W2_2,
                           p.W2_3, p.W2_4, p.W2,   p.W3_1, p.W3_2, p.W3_3, p.W3,   p.W4,   p.W5,
                           p.W6,   p.W_PF, p.W_VF, p.W_LK, p.W_GK, p.W_ZK, p.W_AF, p.W_AGF};
    };
    const std::pair<const char *, std::function<void(Schueler &)>> aenderungen[] = {
        {"unverändert", [](Schueler &) {}},
        {"Kursart", [](Schueler &s) { s.finde(QStringLiteral("BI"))->ka[6] = QStringLiteral("LK"); }},
        {"Fachgruppe", [](Schueler &s) { s.finde(QStringLiteral("PL"))->fachgruppe = QStringLiteral("RE"); }},
        {"Abiturfach", [](Schueler &s) { s.finde(QStringLiteral("GE"))->abifach = 0; }},
        {"Unterrichtssprache", [](Schueler &s) { s.finde(QStringLiteral("BI"))->usprache = QStringLiteral("E"); }},
        {"Beginn", [](Schueler &s) { s.finde(QStringLiteral("F"))->beginn_jg = QStringLiteral("11"); }},
        {"Fach weg", [](Schueler &s) { s.entferne(QStringLiteral("SW")); }},
    };
    for (const auto &[name, aendern] : aenderungen) {
        SCOPED_TRACE(name);
        TAbiturBelegPruefer p(QStringLiteral("GY"));
        laden(p, typisch(), QStringLiteral("E;F"));
        p.FaecherListenBilden();
        const QStringList vorher = listen(p);
        Schueler s = typisch();
        aendern(s);
        laden(p, s, QStringLiteral("E;F"));
        p.W_LK.clear(); // a run changes the lists it was given
        p.FaecherListenBilden();
        TAbiturBelegPruefer frisch(QStringLiteral("GY"));
        laden(frisch, s, QStringLiteral("E;F"));
        frisch.FaecherListenBilden();
        EXPECT_EQ(listen(p), listen(frisch));
        EXPECT_EQ(listen(p) == vorher, std::string(name) == "unverändert");
    }
}
