// The search tree of the course marking: rest list and level table, node totals, level restore,
// the choice of the best run and the deficit limit of block I.

#include <gtest/gtest.h>

#include <functional>

#include "upperschool/abiergebnisverwalter.h"

using namespace upperschool;

namespace {

struct VerwalterEintrag
{
    int fach, abschnitt, punkte;
    bool operator==(const VerwalterEintrag &) const = default;
};

std::vector<VerwalterEintrag> verwalterRest(const TAbiErgebnisVerwalter &v)
{
    std::vector<VerwalterEintrag> r;
    for (const TFachAbschnitt &e : v.FachAbschnitte())
        r.push_back({e.Fach_ID, e.Abschnitt, e.Punkte});
    return r;
}

// Subject 10 with 8, 9, 10, 11 points and subject 20 with 4, 5, 6, 7 points in Q1.1 to Q2.2.
void verwalterZweiFaecher(TAbiErgebnisVerwalter &v)
{
    for (int h = 3; h <= 6; ++h) {
        v.FachAbschnittHinzu(10, h, h + 5);
        v.FachAbschnittHinzu(20, h, h + 1);
    }
}

} // namespace

TEST(AbiErgebnisVerwalter, DefizitGrenze)
{
    struct Fall
    {
        const char *gliederung;
        int kurse, defizite;
        bool ueberschritten;
    };
    const Fall faelle[] = {
        {"KL", 28, 6, false}, {"KL", 28, 7, true},   {"KL", 32, 7, true},   {"KL", 33, 7, false},
        {"KL", 34, 8, true},  {"KL", 27, 30, false}, {"KL", 35, 30, false}, {"AG", 16, 3, false},
        {"AG", 17, 4, true},  {"AG", 18, 4, false},  {"AG", 22, 5, true},   {"AG", 23, 5, false},
        {"AG", 24, 6, true},  {"AG", 25, 20, false}, {"AG", 15, 20, false}, {"", 37, 7, false},
        {"", 37, 8, true},    {"", 38, 8, false},    {"", 38, 9, true},     {"GY", 10, 8, true},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(DefizitGrenzeUeberschritten(f.gliederung, f.kurse, f.defizite), f.ueberschritten)
            << f.gliederung << " " << f.kurse << "/" << f.defizite;
}

TEST(AbiErgebnisVerwalter, Resteliste)
{
    TAbiErgebnisVerwalter v;
    int f = 0, a = 0, p = 0;
    EXPECT_FALSE(v.RestelisteBelegt());
    EXPECT_FALSE(v.OberstenEintragAusRestelisteHolen(f, a, p));
    EXPECT_FALSE(v.NaechstenEintragAusRestelisteHolen(f, a, p));

    v.FachAbschnittHinzu(1, 3, 7);
    v.FachAbschnittHinzu(2, 4, 9);
    v.FachAbschnittHinzu(3, 3, 9);
    v.FachAbschnittHinzu(4, 5, 7);
    v.FachAbschnitteSortieren(false); // equal points keep their order
    EXPECT_EQ(verwalterRest(v), (std::vector<VerwalterEintrag>{{2, 4, 9}, {3, 3, 9}, {1, 3, 7}, {4, 5, 7}}));
    v.FachAbschnitteSortieren(true);
    EXPECT_EQ(verwalterRest(v), (std::vector<VerwalterEintrag>{{3, 3, 9}, {2, 4, 9}, {1, 3, 7}, {4, 5, 7}}));

    ASSERT_TRUE(v.OberstenEintragAusRestelisteHolen(f, a, p));
    EXPECT_EQ((VerwalterEintrag{f, a, p}), (VerwalterEintrag{3, 3, 9}));
    ASSERT_TRUE(v.NaechstenEintragAusRestelisteHolen(f, a, p));
    EXPECT_EQ((VerwalterEintrag{f, a, p}), (VerwalterEintrag{2, 4, 9}));
    ASSERT_TRUE(v.OberstenEintragAusRestelisteHolen(QStringLiteral("4;1"), f, a, p));
    EXPECT_EQ((VerwalterEintrag{f, a, p}), (VerwalterEintrag{1, 3, 7}));
    ASSERT_TRUE(v.NaechstenEintragAusRestelisteHolen(f, a, p));
    ASSERT_TRUE(v.NaechstenEintragAusRestelisteHolen(f, a, p)); // at the end: the last again
    EXPECT_EQ((VerwalterEintrag{f, a, p}), (VerwalterEintrag{4, 5, 7}));
    f = -5;
    EXPECT_FALSE(v.OberstenEintragAusRestelisteHolen(QStringLiteral("8;9"), f, a, p));
    EXPECT_EQ(f, -5);

    EXPECT_TRUE(v.FachAbschnittVorhanden(2, 4));
    EXPECT_FALSE(v.FachAbschnittVorhanden(2, 5));
    v.EintragAufEbeneVerschieben(2, 4, 9, 3);
    v.EintragAufEbeneVerschieben(2, 4, 9, 3); // no longer there: nothing
    v.OberstenEintragAusRestelisteLoeschen();
    EXPECT_EQ(verwalterRest(v), (std::vector<VerwalterEintrag>{{1, 3, 7}, {4, 5, 7}}));
    ASSERT_EQ(v.FachAbschnitteEbenen().size(), 2u);
    EXPECT_EQ(v.FachAbschnitteEbenen()[0].Knotenebene, 3);
    EXPECT_EQ(v.FachAbschnitteEbenen()[1].Fach_ID, 3);
    EXPECT_EQ(v.FachAbschnitteEbenen()[1].Knotenebene, 9);
    EXPECT_EQ(v.RestelisteAnzahl(), 2);

    v.FachAbschnitteFachLoeschen(3);
    v.FachAbschnitteFachLoeschen(4);
    EXPECT_EQ(verwalterRest(v), (std::vector<VerwalterEintrag>{{1, 3, 7}}));
    EXPECT_EQ(v.FachAbschnitteEbenen().size(), 1u);
}

TEST(AbiErgebnisVerwalter, KnotenSummen)
{
    TAbiErgebnisVerwalter v;
    v.WurzelKnotenErzeugen(200, 2, 20);
    verwalterZweiFaecher(v);
    EXPECT_EQ(v.WurzelKnoten(), 0);
    EXPECT_EQ(v.NeuenKnotenErzeugen("BI", "Fall 9", 1, 0, 10, 8, 9, 10, 11, "++-?"), 1);
    EXPECT_EQ(v.NeuenKnotenErzeugen("CH", "Fall 10", 2, 1, 20, 4, 5, 6, 7, "+-+-"), 2);
    // The half-years of subject 10 are already taken: "+" turns into "-" and adds nothing.
    EXPECT_EQ(v.NeuenKnotenErzeugen("BI", "Fall 11", 3, 2, 10, 8, 9, 10, 11, "++--"), 3);

    struct Erwartet
    {
        const char *muster;
        int summe, defizite;
        double total;
        int defTotal, anzahl, ebene, eltern;
    };
    const Erwartet erwartet[] = {
        {"++++", 200, 2, 200, -2, 20, 0, -1},
        {"++-?", 17, 0, 217, -2, 22, 1, 0},
        {"+-+-", 10, 1, 227, -3, 24, 2, 1},
        {"----", 0, 0, 227, -3, 24, 3, 2},
    };
    ASSERT_EQ(v.Daten().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const TAbiKnoten &k = v.Daten()[i];
        const Erwartet &e = erwartet[i];
        EXPECT_EQ(k.Node_ID, i);
        EXPECT_EQ(k.Markierung, QLatin1String(e.muster)) << i;
        EXPECT_EQ(k.Punktsumme_Markiert, e.summe) << i;
        EXPECT_EQ(k.Defizite, e.defizite) << i;
        EXPECT_EQ(k.Punktsumme_Markiert_Total, e.total) << i;
        EXPECT_EQ(k.Defizite_Total, e.defTotal) << i;
        EXPECT_EQ(k.AnzMarkiert_Total, e.anzahl) << i;
        EXPECT_EQ(k.Knotenebene, e.ebene) << i;
        EXPECT_EQ(k.RootNode_ID, e.eltern) << i;
        EXPECT_EQ(k.Durchlauf, 1);
    }
    EXPECT_EQ(v.Zeilen(), 4);
    EXPECT_EQ(v.AnzahlMarkierteKurse(), 24);
    EXPECT_EQ(v.DefizitSumme(), 3);
    EXPECT_EQ(v.AnzahlMarkierungenFuerFach("BI"), 2); // the first node of the run with that code
    EXPECT_EQ(v.AnzahlMarkierungenFuerFach("PH"), 0);
    EXPECT_EQ(verwalterRest(v),
              (std::vector<VerwalterEintrag>{{20, 4, 5}, {10, 5, 10}, {10, 6, 11}, {20, 6, 7}}));

    int eltern = 99, fach = 99;
    QString muster;
    v.NaechstHoehereEbene(2, eltern, fach, muster);
    EXPECT_EQ(eltern, 1);
    EXPECT_EQ(fach, 20);
    EXPECT_EQ(muster, "+-+-");
    v.NaechstHoehereEbene(42, eltern, fach, muster);
    EXPECT_EQ(eltern, 1);

    // Subject 10 keeps Q1.1 marked at level 1; everything else of levels 1 and deeper comes back.
    v.KnotenebeneWiederherstellen(1, 10, "+---", 0, "----");
    ASSERT_EQ(v.FachAbschnitteEbenen().size(), 1u);
    EXPECT_EQ(v.FachAbschnitteEbenen()[0].Abschnitt, 3);
    EXPECT_EQ(v.RestelisteAnzahl(), 7);
    v.KnotenebeneWiederherstellen(2, 0, "----", 0, "----"); // a deeper level: level 1 stays
    EXPECT_EQ(v.RestelisteAnzahl(), 7);
    v.KnotenebeneWiederherstellen(1, 0, "----", 0, "----");
    EXPECT_EQ(v.RestelisteAnzahl(), 8);
    EXPECT_TRUE(v.FachAbschnitteEbenen().empty());
    EXPECT_EQ(v.RestelisteAnzahl(), 8);
}

TEST(AbiErgebnisVerwalter, DurchschnittUndErgebnis)
{
    TAbiErgebnisVerwalter v;
    EXPECT_EQ(v.Durchschnitt(), 0);
    v.WurzelKnotenErzeugen(352, 0, 32);
    EXPECT_DOUBLE_EQ(v.Durchschnitt(), 8.8);
    v.EinzelErgebnisBerechnen();
    EXPECT_DOUBLE_EQ(*v.Daten().back().Ergebnis, 352.0);
    EXPECT_EQ(v.Durchlauf(), 2);
}

TEST(AbiErgebnisVerwalter, BestesErgebnis)
{
    // Two runs with the same result (10 points over 34 courses): subject 10 with 4 + 6 points
    // brings one deficit, subject 20 with 5 + 5 none.
    struct Fall
    {
        int wurzelDefizite;
        int ergebnis;
        int fach;
    };
    const Fall faelle[] = {
        {0, 1, 10},  // both within the limit: the run with more deficits comes first
        {7, 1, 20},  // 8 deficits exceed the limit at 34 courses, 7 do not
        {9, -1, 10}, // both over the limit: the best of them
    };
    for (const Fall &f : faelle) {
        TAbiErgebnisVerwalter v;
        v.WurzelKnotenErzeugen(0, f.wurzelDefizite, 32);
        v.FachAbschnittHinzu(10, 3, 4);
        v.FachAbschnittHinzu(10, 4, 6);
        v.FachAbschnittHinzu(20, 3, 5);
        v.FachAbschnittHinzu(20, 4, 5);
        v.NeuenKnotenErzeugen("BI", "Fall 9", 1, 0, 10, 4, 6, 0, 0, "++--");
        v.EinzelErgebnisBerechnen();
        v.KnotenebeneWiederherstellen(1, 0, "----", 0, "----");
        v.NeuenKnotenErzeugen("CH", "Fall 9", 1, 0, 20, 5, 5, 0, 0, "++--");
        v.EinzelErgebnisBerechnen();
        EXPECT_EQ(v.Durchlauf(), 3);
        // Found without sorting: the same answer, the nodes left in their order.
        int elternF = -5, fachF = -5;
        QString musterF;
        EXPECT_EQ(v.BestesErgebnisFinden("", elternF, fachF, musterF), f.ergebnis) << f.wurzelDefizite;
        EXPECT_EQ(fachF, f.fach) << f.wurzelDefizite;
        EXPECT_EQ(elternF, 0);
        EXPECT_EQ(musterF, "++--");
        EXPECT_EQ(v.Daten()[1].Fach_ID, 10);
        int eltern = 0, fach = 0;
        QString muster;
        EXPECT_EQ(v.BestesErgebnisSuchen("", eltern, fach, muster), f.ergebnis) << f.wurzelDefizite;
        EXPECT_EQ(fach, f.fach) << f.wurzelDefizite;
        EXPECT_EQ(eltern, 0);
        EXPECT_EQ(muster, "++--");
        // Nodes without a result follow all nodes with one.
        EXPECT_TRUE(v.Daten()[1].Ergebnis.has_value());
        EXPECT_FALSE(v.Daten()[2].Ergebnis.has_value());
    }

    TAbiErgebnisVerwalter ohneLauf;
    ohneLauf.WurzelKnotenErzeugen(300, 0, 35);
    int eltern = 7, fach = 7;
    QString muster = "x";
    EXPECT_EQ(ohneLauf.BestesErgebnisFinden("", eltern, fach, muster), 0);
    EXPECT_EQ(ohneLauf.BestesErgebnisSuchen("", eltern, fach, muster), 0);
    EXPECT_EQ(fach, 7);
    EXPECT_EQ(muster, "x");
    TAbiErgebnisVerwalter leer;
    EXPECT_EQ(leer.BestesErgebnisFinden("", eltern, fach, muster), 0);
    EXPECT_EQ(leer.BestesErgebnisSuchen("", eltern, fach, muster), 0);
}

TEST(AbiErgebnisVerwalter, Sonderfaecher)
{
    // 30 = project course, 40 = literature, 50 and 60 = vocal/instrumental practice, 70 = music.
    const auto aufbauen = [](TAbiErgebnisVerwalter &v) {
        v.Spezial_IDs() = QStringList{"PX=30", "LI=40", "IV=50", "IV=60", "MU=70"};
        v.FachAbschnittHinzu(30, 3, 12);
        v.FachAbschnittHinzu(40, 3, 9);
        v.FachAbschnittHinzu(50, 3, 9);
        v.FachAbschnittHinzu(60, 4, 9);
        v.FachAbschnittHinzu(10, 3, 9);
        v.FachAbschnittHinzu(70, 3, 8);
        v.FachAbschnittHinzu(50, 4, 7);
    };
    {
        TAbiErgebnisVerwalter v;
        aufbauen(v);
        EXPECT_EQ(v.AnzahlW1_6(), 3);
        v.RestArbeitenVorbereiten(1, 5);
        // Project course out at level 5; among 9 points the weights 3, 2, 1 decide; one practice
        // course stays, the others go to level 8.
        EXPECT_EQ(verwalterRest(v),
                  (std::vector<VerwalterEintrag>{{10, 3, 9}, {40, 3, 9}, {50, 3, 9}, {70, 3, 8}}));
        std::vector<std::pair<int, int>> ebenen;
        for (const TFachAbschnittEbene &e : v.FachAbschnitteEbenen())
            ebenen.push_back({e.Fach_ID, e.Knotenebene});
        EXPECT_EQ(ebenen, (std::vector<std::pair<int, int>>{{30, 5}, {60, 8}, {50, 8}}));
        v.ProjektkurseHinzufuegen(4);
        EXPECT_EQ(v.RestelisteAnzahl(), 4);
        v.ProjektkurseHinzufuegen(5);
        EXPECT_EQ(verwalterRest(v).back(), (VerwalterEintrag{30, 3, 12}));
        EXPECT_EQ(v.FachAbschnitteEbenen().size(), 3u); // the level entry stays
        v.ProjektkurseLoeschen(6);
        EXPECT_EQ(v.RestelisteAnzahl(), 4);
    }
    {
        TAbiErgebnisVerwalter v;
        aufbauen(v);
        v.W1_6Loeschen(4); // from the end: subject 50, Q1.2
        EXPECT_EQ(v.AnzahlW1_6(), 2);
        EXPECT_EQ(v.FachAbschnitteEbenen().back().Abschnitt, 4);
        EXPECT_EQ(v.FachAbschnitteEbenen().back().Fach_ID, 50);
    }
    struct Fall
    {
        double d;
        int muRest, vili, vpip;
        bool besser;
    };
    const Fall faelle[] = {
        {11.5, 1, 1, 1, true},  // the project course with 12 points
        {12.0, 1, 1, 1, false}, // not above the average
    };
    for (const Fall &f : faelle) {
        TAbiErgebnisVerwalter v;
        aufbauen(v);
        EXPECT_EQ(v.KursBesserDurchschnittPruefen(f.d, f.muRest, f.vili, f.vpip), f.besser) << f.d;
    }
    // Without the project course the first entries with 9 points are literature and practice.
    struct Fall2
    {
        int muRest, vili, vpip;
        QList<int> rest;
        bool besser;
    };
    const Fall2 faelle2[] = {
        {1, 0, 1, {40, 50, 60, 70}, false}, // literature and practice skipped, music 8
        {0, 1, 1, {50, 60, 70}, false},     // practice and music skipped: nothing left
        {1, 1, 0, {50, 60, 70}, false},     // practice skipped, music 8 is not above 8.5
        {0, 1, 1, {40, 70}, true},          // literature 9 counts
    };
    for (const Fall2 &f : faelle2) {
        TAbiErgebnisVerwalter v;
        v.Spezial_IDs() = QStringList{"LI=40", "IV=50", "IV=60", "MU=70"};
        for (int id : f.rest)
            v.FachAbschnittHinzu(id, 3, id == 70 ? 8 : 9);
        EXPECT_EQ(v.KursBesserDurchschnittPruefen(8.5, f.muRest, f.vili, f.vpip), f.besser)
            << f.muRest << f.vili << f.vpip;
    }
}

TEST(AbiErgebnisVerwalter, Save)
{
    TAbiErgebnisVerwalter v;
    v.WurzelKnotenErzeugen(300, 1, 32);
    v.FachAbschnittHinzu(10, 3, 9);
    v.NeuenKnotenErzeugen("BIO", "Fall 9", 1, 0, 10, 9, 0, 0, 0, "+---");
    v.EinzelErgebnisBerechnen();
    QStringList zeilen{"alt"};
    v.Save(zeilen);
    EXPECT_EQ(zeilen,
              (QStringList{
                  "Zähler;Durchlauf;Node_ID;RootNode_ID;Knotenebene;Bemerkung;Fach;Fach_ID;Markierung;"
                  "Punktsumme_Markiert;Defizite;Punktsumme_Markiert_Total;Defizite_Total;"
                  "AnzMarkiert_Total;Ergebnis",
                  "1;1;0;-1;0;Zwangsbelegung;ZB;0;++++;300;1;300;-1;32;",
                  "2;1;1;0;1;Fall 9;BI;10;+---;9;0;309;-1;33;301.463414634146",
              }));
    v.Reset();
    EXPECT_EQ(v.Zeilen(), 0);
    EXPECT_TRUE(v.Daten().empty());
    EXPECT_EQ(v.Spezial_IDs().size(), 0);
}

TEST(AbiErgebnisVerwalter, SonderfaecherFolgenDerListe)
{
    // The tags are read once while the list stands; every change of it counts from the next question.
    TAbiErgebnisVerwalter v;
    for (int id : {50, 60, 7})
        v.FachAbschnittHinzu(id, 3, 9);
    EXPECT_EQ(v.AnzahlW1_6(), 0);
    struct Fall
    {
        const char *schritt;
        std::function<void(QStringList &)> aendern;
        int w1_6;
    };
    const Fall faelle[] = {
        {"assigned", [](QStringList &l) { l = QStringList{"IV=50"}; }, 1},
        {"appended", [](QStringList &l) { l << "IV=60"; }, 2},
        {"changed in place", [](QStringList &l) { l[0] = "MU=50"; }, 1},
        {"not the number as written", [](QStringList &l) { l << "IV=07" << "IV=+7" << "IV= 7" << "iv=7"; }, 1},
        {"a second tag of one subject", [](QStringList &l) { l << "IV=7" << "LI=7"; }, 2},
        {"cleared", [](QStringList &l) { l.clear(); }, 0},
        {"given again", [](QStringList &l) { l = QStringList{"IV=50", "IV=60", "IV=7"}; }, 3},
    };
    for (const Fall &f : faelle) {
        f.aendern(v.Spezial_IDs());
        EXPECT_EQ(v.AnzahlW1_6(), f.w1_6) << f.schritt;
    }
    // A copy asks its own list.
    TAbiErgebnisVerwalter kopie = v;
    kopie.Spezial_IDs().removeLast();
    EXPECT_EQ(kopie.AnzahlW1_6(), 2);
    EXPECT_EQ(v.AnzahlW1_6(), 3);
}

TEST(AbiErgebnisVerwalter, EbenenOhneEintraegeUndTiefereDanach)
{
    TAbiErgebnisVerwalter v;
    v.WurzelKnotenErzeugen(0, 0, 0);
    verwalterZweiFaecher(v);
    v.NeuenKnotenErzeugen("BI", "", 3, 0, 10, 8, 9, 10, 11, "++--");
    v.KnotenebeneWiederherstellen(4, 0, "----", 0, "----"); // nothing at level 4 or deeper
    EXPECT_EQ(v.RestelisteAnzahl(), 6);
    v.NeuenKnotenErzeugen("CH", "", 9, 1, 20, 4, 5, 6, 7, "+---");
    v.KnotenebeneWiederherstellen(5, 0, "----", 0, "----"); // level 9 back, level 3 stays
    EXPECT_EQ(v.RestelisteAnzahl(), 6);
    ASSERT_EQ(v.FachAbschnitteEbenen().size(), 2u);
    v.KnotenebeneWiederherstellen(9, 0, "----", 0, "----");
    EXPECT_EQ(v.FachAbschnitteEbenen().size(), 2u);
    v.NeuenKnotenErzeugen("CH", "", 7, 1, 20, 4, 5, 6, 7, "-+--");
    v.KnotenebeneWiederherstellen(6, 0, "----", 0, "----");
    EXPECT_EQ(v.RestelisteAnzahl(), 6);
    v.FachAbschnitteFachLoeschen(10); // the level entries of subject 10 go with it
    EXPECT_TRUE(v.FachAbschnitteEbenen().empty());
    v.KnotenebeneWiederherstellen(1, 0, "----", 0, "----");
    EXPECT_EQ(verwalterRest(v),
              (std::vector<VerwalterEintrag>{{20, 5, 6}, {20, 6, 7}, {20, 3, 4}, {20, 4, 5}}));
}

TEST(AbiErgebnisVerwalter, GleicheLaeufeInDerReihenfolgeIhrerKnoten)
{
    // Three runs with the same result and deficits and a node without a result between them: the
    // runs keep the order they were made in, the nodes without a result follow in theirs.
    TAbiErgebnisVerwalter v;
    v.WurzelKnotenErzeugen(0, 0, 32);
    for (int fach : {10, 20, 30}) {
        v.FachAbschnittHinzu(fach, 3, 5);
        v.FachAbschnittHinzu(fach, 4, 5);
    }
    v.FachAbschnittHinzu(40, 3, 9);
    const auto lauf = [&v](int fach, int p, const char *muster, bool ergebnis) {
        v.NeuenKnotenErzeugen("XY", "Fall 9", 1, 0, fach, p, p, 0, 0, muster);
        if (ergebnis)
            v.EinzelErgebnisBerechnen();
        v.KnotenebeneWiederherstellen(1, 0, "----", 0, "----");
    };
    lauf(20, 5, "++--", true);
    lauf(10, 5, "++--", true);
    lauf(40, 9, "+---", false);
    lauf(30, 5, "++--", true);
    int eltern = 0, fach = 0;
    QString muster = "alt, länger als ein Muster";
    EXPECT_EQ(v.BestesErgebnisFinden("", eltern, fach, muster), 1);
    EXPECT_EQ(fach, 20);
    EXPECT_EQ(muster, "++--");
    fach = 0;
    muster = "alt, länger als ein Muster";
    EXPECT_EQ(v.BestesErgebnisSuchen("", eltern, fach, muster), 1);
    EXPECT_EQ(fach, 20);
    EXPECT_EQ(muster, "++--");
    std::vector<int> reihenfolge;
    for (const TAbiKnoten &k : v.Daten())
        reihenfolge.push_back(k.Node_ID);
    EXPECT_EQ(reihenfolge, (std::vector<int>{1, 2, 4, 0, 3}));
}

TEST(AbiErgebnisVerwalter, EintraegeMitGleichemSchluessel)
{
    // Subjects 10, 42 and 74 share the hash of their Q1.1 entries: a search must still tell them apart
    // in the rest list and in the level table, however they move between the two.
    TAbiErgebnisVerwalter v;
    v.WurzelKnotenErzeugen(0, 0, 32);
    for (int fach : {10, 42, 74})
        v.FachAbschnittHinzu(fach, 3, 7);
    v.NeuenKnotenErzeugen("AA", "Fall 9", 1, 0, 42, 7, 0, 0, 0, "+---");
    EXPECT_EQ(verwalterRest(v), (std::vector<VerwalterEintrag>{{10, 3, 7}, {74, 3, 7}}));
    EXPECT_FALSE(v.FachAbschnittVorhanden(42, 3));
    EXPECT_TRUE(v.FachAbschnittVorhanden(74, 3));
    // The same node again at the same level takes nothing: its entry is no longer free.
    v.NeuenKnotenErzeugen("AA", "Fall 9", 1, 0, 42, 7, 0, 0, 0, "+---");
    EXPECT_EQ(v.Daten().back().Markierung.text(), "----");
    v.NeuenKnotenErzeugen("BB", "Fall 9", 2, 0, 10, 7, 0, 0, 0, "+---");
    ASSERT_EQ(v.FachAbschnitteEbenen().size(), 2u);
    v.KnotenebeneWiederherstellen(2, 0, "----", 0, "----");
    EXPECT_EQ(verwalterRest(v), (std::vector<VerwalterEintrag>{{74, 3, 7}, {10, 3, 7}}));
    ASSERT_EQ(v.FachAbschnitteEbenen().size(), 1u);
    EXPECT_EQ(v.FachAbschnitteEbenen()[0].Fach_ID, 42);
    v.FachAbschnitteFachLoeschen(42);
    EXPECT_TRUE(v.FachAbschnitteEbenen().empty());
    v.KnotenebeneWiederherstellen(1, 0, "----", 0, "----");
    EXPECT_EQ(verwalterRest(v), (std::vector<VerwalterEintrag>{{74, 3, 7}, {10, 3, 7}}));
    v.FachAbschnitteFachLoeschen(74);
    EXPECT_FALSE(v.FachAbschnittVorhanden(74, 3));
    EXPECT_TRUE(v.FachAbschnittVorhanden(10, 3));
    v.FachAbschnitteLeeren();
    EXPECT_FALSE(v.FachAbschnittVorhanden(10, 3));
    v.FachAbschnittHinzu(42, 3, 9);
    EXPECT_TRUE(v.FachAbschnittVorhanden(42, 3));
    EXPECT_EQ(verwalterRest(v), (std::vector<VerwalterEintrag>{{42, 3, 9}}));
}
