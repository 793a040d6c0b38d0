// The course marking at evening schools: admission criteria, countable half-years, best pairs,
// lesson-length normalisation and whole students marked end to end.

#include <gtest/gtest.h>

#include "upperschool/tests/pruefertest.h"

using namespace upperschool;
using namespace upperschool::test;

namespace {

void wbKurse(Schueler &s, const QString &krz, const QString &kinds, int abi, const QString &pts = QString())
{
    TFachDaten *d = s.finde(krz);
    ASSERT_NE(d, nullptr) << qPrintable(krz);
    const TFachDaten neu = fach(d->internkrz, d->statkrz, d->fachgruppe, kinds, abi, pts);
    d->ka = neu.ka;
    d->pkt = neu.pkt;
    d->abifach = abi;
}

void wbAbi(Schueler &s, const QString &krz, int nr)
{
    s.finde(krz)->abifach = nr;
}

void wbNeu(Schueler &s, const QString &krz, const QString &stat, const QString &gruppe, const QString &kinds,
           int abi, const QString &pts = QString())
{
    s.faecher.push_back(fach(krz, stat, gruppe, kinds, abi, pts));
}

struct WBZulassungsErgebnis
{
    bool ok = false;
    bool abbruch = false;
    int defizite = 0;
    QStringList meldungen;
};

WBZulassungsErgebnis wbZulassen(const Schueler &s)
{
    TAbiturBelegPruefer p(QStringLiteral("WB"));
    laden(p, s);
    p.FaecherListenBilden();
    p.setAbbruch(false);
    p.MeldungenLeeren();
    WBZulassungsErgebnis z;
    z.ok = p.WBZulassungPruefen(z.defizite);
    z.abbruch = p.Abbruch();
    z.meldungen = p.Meldungen();
    return z;
}

} // namespace

TEST(WBZulassung, GrundschuelerIstZugelassen)
{
    const WBZulassungsErgebnis z = wbZulassen(wbGrund());
    EXPECT_TRUE(z.ok);
    EXPECT_FALSE(z.abbruch);
    EXPECT_EQ(z.defizite, 0);
    EXPECT_TRUE(z.meldungen.isEmpty()) << qPrintable(z.meldungen.join(QLatin1Char('\n')));
}

// One change of the admitted college student per criterion. Some criteria cannot be broken with
// exactly four exam subjects once the earlier ones hold; those fixtures carry a fifth exam row.
TEST(WBZulassung, JedesKriteriumMitSeinerMeldung)
{
    struct Fall
    {
        const char *name;
        std::function<void(Schueler &)> aendern;
        QString meldung; // empty: admitted
        bool abbruch = true;
    };
    const std::vector<Fall> faelle = {
        {"nur Mathematik aus D, M, FS",
         [](Schueler &s) {
             wbAbi(s, "D", 0);
             wbAbi(s, "E", 0);
         },
         "Fehler: Nicht 2 Fächer aus D, M, FS unter den Abifächern (§37. 2)"},
        {"Religion und Sport",
         [](Schueler &s) {
             wbAbi(s, "M", 0);
             wbNeu(s, "KR", "KR", "RE", "GKS GKS GKS GKS GKS GKS", 3);
             wbNeu(s, "SP", "SP", "SP", "- - LK LK LK LK", 4);
         },
         "Fehler: Sport und Religion dürfen nicht beide Abiturfächer sein (§37.2, 5.Satz)"},
        {"Religion ohne Aufgabenfeld III",
         [](Schueler &s) {
             wbAbi(s, "M", 0);
             wbNeu(s, "KR", "KR", "RE", "GKS GKS GKS GKS GKS GKS", 3);
         },
         "Fehler: Nicht alle Aufgabenfelder im Abitur belegt"},
        {"Religion mit Aufgabenfeldern I und III",
         [](Schueler &s) {
             wbAbi(s, "GW", 0);
             wbNeu(s, "KR", "KR", "RE", "GKS GKS GKS GKS GKS GKM", 4);
         },
         QString()},
        {"ohne Aufgabenfeld II",
         [](Schueler &s) {
             wbAbi(s, "GW", 0);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: Nicht alle Aufgabenfelder im Abitur belegt"},
        {"Sport als Grundkurs",
         [](Schueler &s) {
             wbAbi(s, "E", 0);
             wbAbi(s, "M", 3);
             wbAbi(s, "GW", 2);
             wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKS", 2);
             wbNeu(s, "SP", "SP", "SP", "GKS GKS GKS GKS GKS GKS", 4);
         },
         "Fehler: Sport als Abiturfach muss Leistungskurs sein (VV zu §37.1)"},
        {"vier LK-Defizite", [](Schueler &s) { wbKurse(s, "D", "GKS GKS LK LK LK LK", 1, "0 0 4 4 4 4"); },
         "Keine Zulassung, da die Anzahl der Defizite im Leistungskursbereich überschritten ist."},
        {"drei LK-Defizite",
         [](Schueler &s) {
             wbKurse(s, "D", "GKS GKS LK LK LK LK", 1, "0 0 4 4 10 10");
             wbKurse(s, "E", "GKS GKS LK LK LK LK", 2, "0 0 10 10 10 3");
         },
         QString()},
        {"drittes Abiturfach fehlt",
         [](Schueler &s) {
             wbAbi(s, "E", 0);
             wbAbi(s, "M", 2);
         },
         "Fehler: 3. Abiturfach nicht gefunden"},
        {"Abiturfach ohne Punkte",
         [](Schueler &s) { wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKM", 4, "0 0 10 10 0 10"); },
         "Fehler: Abiturfach nicht durchgehend belegt oder kein Eintrag im 4. Abiturfach (GW) im Q2.1 "
         "(§44 2.1(AG) bzw. §44 3.1 (KL))"},
        {"Abiturfach nicht belegt", [](Schueler &s) { wbKurse(s, "M", "GKS GKS GKS GKS GKS -", 3); },
         "Fehler: Abiturfach nicht durchgehend belegt oder kein Eintrag im 3. Abiturfach (M) im Q2.2 "
         "(§44 2.1(AG) bzw. §44 3.1 (KL))"},
        {"drittes Abiturfach mündlich", [](Schueler &s) { wbKurse(s, "M", "GKS GKS GKS GKM GKS GKS", 3); },
         "Fehler: Kein schriftlicher Kurs im 3. Abiturfach (M) im Q1.2 (§37.1)", false},
        {"viertes Abiturfach mündlich im 5. Semester",
         [](Schueler &s) { wbKurse(s, "GW", "GKS GKS GKS GKS GKM GKM", 4); },
         "Fehler: Kein schriftlicher Kurs im 4. Abiturfach (GW) im Q2.1 (§37.1)", false},
        {"zwei Fremdsprachen ohne Mathematik",
         [](Schueler &s) {
             wbAbi(s, "D", 0);
             wbAbi(s, "E", 1);
             wbAbi(s, "M", 0);
             wbKurse(s, "F", "GKS GKS GKS GKS GKS GKS", 2);
             wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKS", 3);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: 2 Fremdsprachen können nur zusammen mit Mathematik Abiturfächer sein"},
        {"zwei Gesellschaftswissenschaften ohne Mathematik",
         [](Schueler &s) {
             wbAbi(s, "M", 0);
             wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKS", 3);
             wbNeu(s, "SW", "SW", "GS", "GKS GKS GKS GKS GKS GKM", 4);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: 2 Gesellschaftswissenschaften können nur zusammen mit Mathematik Abiturfächer sein"},
        {"Kunst ohne Mathematik",
         [](Schueler &s) {
             wbAbi(s, "M", 0);
             wbKurse(s, "GW", "GKS GKS GKS GKS GKS GKS", 3);
             wbKurse(s, "KU", "GKS GKS GKS GKS GKS GKM", 4);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: Kunst, Literatur, Musik oder Sport können nur zusammen mit Mathematik Abiturfächer sein"},
        {"zwei Naturwissenschaften",
         [](Schueler &s) {
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
             wbKurse(s, "BI", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: 2 Naturwissenschaften oder eine Naturwissenschaft und Informatik können nicht zusammen "
         "Abifächer sein"},
        {"Informatik und Naturwissenschaft",
         [](Schueler &s) {
             wbNeu(s, "IF", "IF", "WN", "GKS GKS GKS GKS GKS GKM", 4);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: 2 Naturwissenschaften oder eine Naturwissenschaft und Informatik können nicht zusammen "
         "Abifächer sein"},
        {"Kunst und Naturwissenschaft",
         [](Schueler &s) {
             wbKurse(s, "KU", "GKS GKS GKS GKS GKS GKM", 4);
             wbKurse(s, "PH", "GKS GKS GKS GKS GKS GKM", 4);
         },
         "Fehler: Ein Fach aus Kunst, Literatur, Musik oder Sport kann nicht mit einer  klass. "
         "Naturwissenschaft oder Informatik zusammen Abiturfach sein"},
        {"Abiturfach ohne E-Phase", [](Schueler &s) { wbKurse(s, "GW", "- - GKS GKS GKS GKM", 4); },
         "Fehler: Unzulässige Wahl der Abiturfächer: Ein Fach kann nur dann Abiturfach sein, wenn es in der "
         "E-Phase mindestens ein Semester belegt wurde (§ 37 Abs. 1)"},
        {"Vorgängerfach in der E-Phase",
         [](Schueler &s) {
             wbAbi(s, "GW", 0);
             wbKurse(s, "GW", "GKS GKS GKM GKM - -", 0);
             wbNeu(s, "SL", "SL", "GS", "- - GKS GKS GKS GKM", 4);
         },
         QString()},
        {"keine E-Phase mit zwei Semestern",
         [](Schueler &s) {
             for (TFachDaten &d : s.faecher)
                 d.ka[1].clear();
             wbKurse(s, "GW", "- - GKS GKS GKS GKM", 4);
         },
         QString()},
        {"keine Naturwissenschaft in zwei aufeinanderfolgenden Semestern",
         [](Schueler &s) {
             wbKurse(s, "BI", "GKM GKM GKM - - -", 0);
             wbKurse(s, "PH", "GKM GKM GKM - GKM GKM", 0, "0 0 10 0 10 0");
         },
         "Fehler: keine  klass. Naturwissenschaft (PH, BI, CH) in mindestens zwei aufeinanderfolgenden "
         "Semestern der Q-Phase belegt"},
    };
    for (const Fall &f : faelle) {
        Schueler s = wbGrund();
        f.aendern(s);
        const WBZulassungsErgebnis z = wbZulassen(s);
        if (f.meldung.isEmpty()) {
            EXPECT_TRUE(z.ok) << f.name;
            EXPECT_FALSE(z.abbruch) << f.name;
            EXPECT_TRUE(z.meldungen.isEmpty())
                << f.name << ": " << qPrintable(z.meldungen.join(QLatin1Char('\n')));
        } else {
            EXPECT_FALSE(z.ok) << f.name;
            EXPECT_EQ(z.abbruch, f.abbruch) << f.name;
            EXPECT_EQ(z.meldungen, QStringList{f.meldung}) << f.name;
        }
    }
}

TEST(WBZulassung, DefiziteDerAbiturfaecher)
{
    Schueler s = wbGrund();
    wbKurse(s, "D", "GKS GKS LK LK LK LK", 1, "0 0 4 4 10 10");
    wbKurse(s, "E", "GKS GKS LK LK LK LK", 2, "0 0 10 10 10 3");
    wbKurse(s, "M", "GKS GKS GKS GKS GKS GKS", 3, "0 0 2 10 10 10");
    wbKurse(s, "KU", "GKM GKM GKM GKM GKM GKM", 0, "0 0 1 1 1 1"); // no exam subject: not counted
    const WBZulassungsErgebnis z = wbZulassen(s);
    EXPECT_TRUE(z.ok);
    EXPECT_EQ(z.defizite, 4);
}

TEST(WBZulassung, WochenstundenDerAbiturfaecherJeAufgabenfeld)
{
    Schueler s = wbGrund();
    for (TFachDaten &d : s.faecher)
        for (int h = 3; h <= 6; ++h)
            d.w[h] = d.ka[h].isEmpty() ? 0 : (d.internkrz == QLatin1String("M") ? 3 : 4);
    TAbiturBelegPruefer p(QStringLiteral("WB"));
    laden(p, s);
    p.FaecherListenBilden();
    int defizite = 0;
    ASSERT_TRUE(p.WBZulassungPruefen(defizite));
    // D and E: field I, GW: field II, M: field III; F, BI, PH and KU are no exam subjects.
    EXPECT_EQ(p.WStdAF[1], 32);
    EXPECT_EQ(p.WStdAF[2], 16);
    EXPECT_EQ(p.WStdAF[3], 12);
}

TEST(WBMarkierung, AnrechenbareHalbjahre)
{
    struct Fall
    {
        const char *ka;       // EF.1 .. Q2.2, "-" for none
        const char *pu;       // Q1.1 .. Q2.2
        const char *erwartet; // Q1.1 .. Q2.2
    };
    const Fall faelle[] = {
        {"- - GKM GKM GKM GKM", "10 10 10 10", "++++"},
        {"- - - - GKM GKM", "0 0 0 10", "----"}, // Q2.2 without Q2.1
        {"- - - - GKM GKM", "0 0 10 10", "--++"},
        {"- GKM GKM - - -", "10 0 0 0", "+---"}, // Q1.1 beside a course in EF.2
        {"GKM - GKM - - -", "10 0 0 0", "----"}, // EF.1 does not count
        {"- - GKM GKM GKM GKM", "10 0 10 0", "----"},
        {"- - GKM GKM GKM GKM", "0 10 10 0", "-++-"},
        {"- - GKM GKM GKM GKM", "10 10 0 10", "++--"},
        {"- GKM GKM GKM GKM GKM", "0 10 0 10", "----"}, // EF.2 helps Q1.1 only
    };
    const TAbiturBelegPruefer p(QStringLiteral("WB"));
    for (const Fall &f : faelle) {
        TFachZeile z;
        const QStringList ka = QString::fromLatin1(f.ka).split(QLatin1Char(' '));
        const QStringList pu = QString::fromLatin1(f.pu).split(QLatin1Char(' '));
        for (int n = 1; n <= 6; ++n)
            z.KA[n] = ka[n - 1] == QLatin1String("-") ? QString() : ka[n - 1];
        for (int h = 3; h <= 6; ++h)
            z.PU[h] = pu[h - 3].toInt();
        QString muster;
        for (int h = 3; h <= 6; ++h)
            muster += p.WBHalbjahreAnrechenbar(z, h) ? QLatin1Char('+') : QLatin1Char('-');
        EXPECT_EQ(muster, QString::fromLatin1(f.erwartet)) << f.ka << " / " << f.pu;
    }
}

TEST(WBMarkierung, BestesPaarEinesFachs)
{
    struct Fall
    {
        const char *pu; // Q1.1 .. Q2.2
        int summe;
        const char *muster;
    };
    const Fall faelle[] = {
        {"10 0 12 11", 23, "--++"}, {"10 10 10 10", 20, "++--"}, // the first pair on equal sums
        {"9 12 3 12", 24, "-+-+"},  {"13 2 2 11", 24, "+--+"},
        {"10 0 0 0", 0, "----"},    {"0 0 0 0", 0, "----"},
    };
    for (const Fall &f : faelle) {
        Schueler s;
        s.po = QStringLiteral("APO-WBK10-KL");
        wbNeu(s, "PH", "PH", "NW", "GKM GKM GKM GKM GKM GKM", 0,
              QStringLiteral("0 0 ") + QString::fromLatin1(f.pu));
        TAbiturBelegPruefer p(QStringLiteral("WB"));
        laden(p, s);
        QString muster;
        EXPECT_EQ(p.WBBestesPaar(QStringLiteral("PH"), muster), f.summe) << f.pu;
        EXPECT_EQ(muster, QString::fromLatin1(f.muster)) << f.pu;
    }
}

TEST(WBMarkierung, WochenstundenNormiert)
{
    struct Fall
    {
        double dauer;
        int stunden;
        int normiert;
        bool erreicht22;
    };
    const Fall faelle[] = {
        {60, 17, 23, true}, {60, 16, 21, false}, {45, 22, 22, true}, {45, 21, 21, false}, {90, 11, 22, true},
    };
    for (const Fall &f : faelle) {
        TAbiturBelegPruefer p(QStringLiteral("WB"));
        p.setDauerUnterrichtseinheit(f.dauer);
        EXPECT_EQ(p.WochenstundenNormiert(f.stunden), f.normiert) << f.dauer << " " << f.stunden;
        EXPECT_EQ(p.WochenstundenNormiert(f.stunden) >= 22, f.erreicht22) << f.dauer << " " << f.stunden;
    }
}
