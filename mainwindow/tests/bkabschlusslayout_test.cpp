// The layout of the page "BK-Abschluss" for every branch of study and for a section code without
// one: actions, grid columns and titles, panels, labels and boxes.

#include <QStringList>

#include <gtest/gtest.h>

#include "mainwindow/card/bkabschlusslayout.h"

using namespace mainwindow;

namespace {

// The column fragments have the form "index=title;", the same text that spalten() produces.
// Neighbouring string literals are joined by the compiler, so a row can be put together from
// fragments, but their indexes must ascend because spalten() walks the columns upwards.
#define V45 "4=Vornote;5=Note schr.~Prüfung;"
#define M6 "6=Mdl.~Prüfung;"
#define M78 "7=Mdl. freiw.~Prüfung;8=Note mdl.~Prüfung;"
#define FIN "10=vorl. Abschl.-~Note;"
#define S2 "2=schriftl.;"
#define F2 "2=schriftl.~(FHR);"
// Joined, this gives the columns 2, 4, 5, 6, 7, 8 and 10; columns 3, 9 and 11 stay without a
// title.
#define ALLG S2 V45 M6 M78 FIN

// One row of expectations for a section code. The layout is not compared field by field: the
// helpers below turn it into short texts, and each text here must match the helper's output
// character for character, including order and separators.
struct LayoutFall
{
    const char *gliederung;
    const char *aktionen;   // not admitted: Z(ulassung) M(ündl.) V(orl. Noten) A(bschluss)
    const char *aktionenZu; // admitted
    const char *spalten;    // titles of columns 2..11, nothing passed, school year 2020
    // Separated by single spaces and in the order of the table in panels(), for example "BA DF B".
    const char *panels;     // shown panels (short names), the overall panel aside
    const char *boxen;      // V(oraussetzungen) Z(ulassung) A(bschluss) D(03/D04) N(otendurchschnitt)
    const char *labels;     // labels other than the defaults
};

// Shared by the branches that rename both labels to FHR. The entries stand in the order in which
// labels() walks through the layout's labels.
const char *const kFHR = "lblBKBestanden=FHR;lblBKZulassung=FHR;";

// Two patterns show how to read the rows. A01 has "A" twice, so admission changes nothing there;
// A08 goes from "Z" to "ZMA", so the oral examinations and the final result open up with the
// admission. Unknown codes such as "XYZ" and the empty code expect the same general columns as
// A08, but no panels and no boxes. A new branch needs a row here to be covered by the first test.
const LayoutFall kFaelle[] = {
    {"A01", "A", "A", "11=vorl. Abschl.-~Note;", "BA D BAP", "VAN", "lblBKBestandenBA=Bestanden;"},
    {"A02", "Z", "ZVA", S2 V45 M78 FIN, "BA D DF Z PN BAP B", "VZAN",
     "lblBKBestanden=FHR;lblBKPraktPrfNote=Note Berufsabschlussprüfung;lblBKZulassung=FHR;"},
    {"A03", "A", "A", "11=vorl. Abschl.-~Note;", "BA D BAP", "VAN", "lblBKBestandenBA=Bestanden;"},
    {"A04", "A", "A", "11=vorl. Abschl.-~Note;", "BA D BAP", "VAN", "lblBKBestandenBA=Bestanden;"},
    {"A05", "A", "A", "11=vorl. Abschl.-~Note;", "BA DF B", "AN",
     "lblBKAbschlussDurchschnittFHR=EESA;lblBKBestanden=allg. Abschluss;"},
    {"A06", "A", "A", "11=vorl. Abschl.-~Note;", "BA DF B", "AN",
     "lblBKAbschlussDurchschnittFHR=FOR;lblBKBestanden=allg. Abschluss;"},
    {"A07", "A", "A", "11=vorl. Abschl.-~Note;", "BA DF B", "AN",
     "lblBKAbschlussDurchschnittFHR=EESA;lblBKBestanden=allg. Abschluss;"},
    {"A08", "Z", "ZMA", ALLG, "Z", "Z", ""},
    {"A09", "Z", "ZMA", ALLG, "Z", "Z", ""},
    {"A12", "A", "A", "11=Abschluss-~Note;", "BA B", "A", "lblBKBestanden=allg. Abschluss;"},
    {"A13", "A", "A", "11=Abschluss-~Note;", "BA B", "A", "lblBKBestanden=allg. Abschluss;"},
    // not a branch code of the mapping: like a code without branch
    {"A16", "Z", "ZMA", ALLG, "", "", ""},
    {"B01", "Z", "ZMA", ALLG, "Z", "Z", ""},
    {"B02", "Z", "ZMA", ALLG, "Z", "Z", ""},
    {"B03", "Z", "ZMA", ALLG, "Z", "Z", ""},
    {"B04", "Z", "ZMA", ALLG, "Z", "Z", ""},
    {"B05", "Z", "ZMA", ALLG, "Z", "Z", ""},
    {"B06", "A", "A", "11=Abschluss-~Note;", "BA B", "A", "lblBKBestanden=allg. Abschluss;"},
    {"B07", "A", "A", "11=Abschluss-~Note;", "BA Z B", "ZA", "lblBKBestanden=allg. Abschluss;"},
    {"B08", "A", "VA", "11=Abschluss-~Note;", "BA Z FA B", "VZA", "lblBKBestanden=allg. Abschluss;"},
    {"B09", "Z", "ZVA", S2 V45 M78 FIN, "Z FA B", "VZA", ""},
    {"B10", "Z", "ZVA", S2 V45 M78 FIN, "Z FA B", "VZA", ""},
    {"C01", "Z", "ZVA",
     "2=schriftl.~(FHR);3=schriftl.~(BA);" V45 M78
     "10=vorl. Abschl.-~Note (FHR);11=vorl. Abschl.-~Note (BA);",
     "BA DF ZBA Z PP PN B", "VZAN", "lblBKBestanden=FHR;lblBKZulassung=FHR;lblZulassungBA=Berufsabschluss;"},
    {"C02", "Z", "ZVA", "3=schriftl.~(BA);" V45 M78 "11=vorl. Abschl.-~Note (BA);", "BA ZBA PP PN", "VZA",
     "lblZulassungBA=Berufsabschluss;"},
    {"C03", "Z", "ZVA", F2 V45 M78 "10=vorl. Abschl.-~Note (FHR);", "ZB DF Z B", "ZAN", kFHR},
    {"C04", "Z", "ZVA", V45 M78, "", "", ""},
    {"C05", "Z", "ZVA", S2 V45 M78 FIN, "Z", "Z", ""},
    {"C06", "Z", "ZVA", F2 V45 M78 "10=vorl. Abschl.-~Note (FHR);", "DF Z", "ZN", ""},
    {"C07", "Z", "ZVA", F2 V45 M78 "10=vorl. Abschl.-~Note (FHR);", "DF Z B", "ZAN", kFHR},
    {"C08", "Z", "ZVA", F2 V45 M78 "10=vorl. Abschl.-~Note (FHR);", "DF Z B", "ZAN", kFHR},
    {"C09", "Z", "ZA", S2 V45 M78 FIN, "Z", "Z", ""},
    {"C13", "Z", "ZVA", F2 V45 M78 "10=vorl. Abschl.-~Note (FHR);", "ZB DF Z B", "ZAN", kFHR},
    {"D01", "Z", "ZVA", "3=schriftl.~(BA);" V45 M6 "7=FMP/MBP;8=Note mdl.~Prüfung;" FIN, "Z NF PN", "VZ", ""},
    {"D02", "Z", "ZMA", ALLG, "Z B", "ZA", ""},
    {"D03", "Z", "ZMA", ALLG, "Z", "ZD", ""},
    {"D04", "Z", "ZMA", ALLG, "Z", "ZD", ""},
    {"D05", "Z", "ZVA", S2 V45 M78 FIN, "Z", "Z", ""},
    {"D06", "Z", "ZVA", S2 V45 M78 FIN, "Z", "Z", ""},
    {"E01", "VA", "VA", F2 V45 M78 FIN, "BA DF ZBA B", "ZAN", ""},
    {"E02", "VA", "VA", F2 V45 M78 FIN, "BA DF ZBA B", "ZAN", ""},
    {"E03", "VA", "VA", F2 V45 M78 FIN, "BA DF ZBA B", "ZAN", ""},
    {"E04", "VA", "VA", F2 V45 M78 FIN, "BA DF ZBA B", "ZAN", ""},
    {"E05", "VA", "VA", F2 V45 M78 FIN, "BA DF ZBA B", "ZAN", ""},
    {"E06", "Z", "ZMA", ALLG, "Z", "Z", ""},
    {"E07", "Z", "ZMA", ALLG, "Z", "Z", ""},
    {"E13", "VA", "VA", F2 V45 M6 M78 FIN, "BA DF ZBA B", "ZAN", ""},
    {"", "Z", "ZMA", ALLG, "", "", ""},
    {"XYZ", "Z", "ZMA", ALLG, "", "", ""},
};

// Turns the visible actions into letters, in the fixed order Z, M, V, A, so the table has to say
// "VA" and never "AV". The lookup with at() throws for a missing name, so an action that the
// layout does not know fails the test and is not mistaken for a hidden one.
QString aktionen(const TBKSeitenLayout &l)
{
    QString t;
    const std::pair<char, const char *> namen[] = {{'Z', "Act_BKA_ZulassungPruefen"},
                                                   {'M', "Act_BKA_MuendlPruefungenFestlegen"},
                                                   {'V', "Act_BKA_VorlAbschlussNotenBerechnen"},
                                                   {'A', "Act_BKA_AbschlussBerechnen"}};
    for (const auto &[k, name] : namen)
        if (l.Aktionen.at(QString::fromLatin1(name)))
            t += QLatin1Char(k);
    return t;
}

// Lists the columns that have a title, as "index=title;". An empty title stands for a column that
// is not used and is skipped. The loop starts at 2 because the first two columns are the same for
// all branches and are checked on their own.
QString spalten(const TBKSeitenLayout &l)
{
    QString t;
    for (int i = 2; i < BKSpaltenAnzahl; ++i)
        if (!l.Spalten[size_t(i)].isEmpty())
            t += QString::number(i) + QLatin1Char('=') + l.Spalten[size_t(i)] + QLatin1Char(';');
    return t;
}

// Lists the short names of the shown panels. The order of the table kurz decides the order of the
// result, not the position on the page; that is covered by the stacking test. pnlBKAbschluss is
// not in the table because the first test expects it for every row.
QString panels(const TBKSeitenLayout &l)
{
    const std::pair<const char *, const char *> kurz[] = {
        {"BA", "pnlBKBestandenBA"},          {"ZB", "pnlZertifikatBK"},
        {"D", "pnlBKAbschlussDurchschnitt"}, {"DF", "pnlBKAbschlussDurchschnittFHR"},
        {"ZBA", "pnlZulassungBA"},           {"Z", "pnlBKZulassung"},
        {"PP", "pnlBKPraktischePruefung"},   {"NF", "pnlNoteFachpraxis"},
        {"PN", "pnlBKPraktPrfNote"},         {"FA", "pnlFachPraktAnteilAusr"},
        {"BAP", "pnlBAP_Vorhanden"},         {"B", "pnlBKBestanden"}};
    QStringList t;
    for (const auto &[k, name] : kurz)
        if (l.Panels.at(QString::fromLatin1(name)))
            t << QString::fromLatin1(k);
    return t.join(QLatin1Char(' '));
}

// Gives one letter per shown box, in the order V, Z, A, D, N. C01 yields "VZAN", and D03 yields
// "ZD". The box gbBKGesamtErgebnis is left out here and checked separately, as it has to be shown
// for every row.
QString boxen(const TBKSeitenLayout &l)
{
    const std::pair<char, const char *> namen[] = {{'V', "gbBKAbschlVoraussetzung"},
                                                   {'Z', "gbBKAbschlZulassung"},
                                                   {'A', "gbBKAbschl"},
                                                   {'D', "gbBKD03D04"},
                                                   {'N', "gbBKAbschlNotenDurchschnitt"}};
    QString t;
    for (const auto &[k, name] : namen)
        if (l.Boxen.at(QString::fromLatin1(name)))
            t += QLatin1Char(k);
    return t;
}

// Reports just the labels that depart from the default texts, which keeps the table short. For A01
// lblBKBestandenBA reads "Bestanden" where the default is "Berufsabschluss", so it is listed.
QString labels(const TBKSeitenLayout &l)
{
    const std::map<QString, QString> standard = {
        {QStringLiteral("lblBKAbschlussDurchschnitt"), QStringLiteral("Berufsabschluss")},
        {QStringLiteral("lblBKAbschlussDurchschnittFHR"), QStringLiteral("FHR")},
        {QStringLiteral("lblBKPraktischePruefung"), QStringLiteral("Praktische Prüfung")},
        {QStringLiteral("lblBKPraktPrfNote"), QStringLiteral("Note praktische Prüfung")},
        {QStringLiteral("lblBKBestanden"), QStringLiteral("Bestanden")},
        {QStringLiteral("lblBKBestandenBA"), QStringLiteral("Berufsabschluss")},
        {QStringLiteral("lblBKZulassung"), QStringLiteral("Prüfung")}};
    QString t;
    for (const auto &[name, text] : l.Labels) {
        const auto it = standard.find(name);
        // A label without an entry in standard is listed whenever the layout contains it, as
        // lblZulassungBA is for C01 and C02.
        if (it == standard.end() || it->second != text)
            t += name + QLatin1Char('=') + text + QLatin1Char(';');
    }
    return t;
}

// Builds a layout from the section code alone, with no admission and the school year 2020 unless
// the caller says otherwise. The passed results keep their initial values, so the titles come out
// as preliminary ones where a branch has them.
TBKSeitenLayout layout(const char *gliederung, const char *zulassung = "", int jahr = 2020)
{
    TBKSeitenEingabe e;
    e.Gliederung = QString::fromUtf8(gliederung);
    e.Zulassung = QString::fromUtf8(zulassung);
    e.Schuljahr = jahr;
    return BKAbschlussSeiteAnpassen(e);
}

} // namespace

TEST(BKAbschlussLayout, EveryBranchAndNone)
{
    for (const LayoutFall &f : kFaelle) {
        // Adds the section code to failure messages, because all rows fail at the same source
        // lines.
        SCOPED_TRACE(f.gliederung);
        const TBKSeitenLayout l = layout(f.gliederung);
        EXPECT_EQ(aktionen(l), QString::fromUtf8(f.aktionen));
        // A second layout with the admission granted; it is used for the actions alone, while the
        // remaining checks look at the one without admission.
        EXPECT_EQ(aktionen(layout(f.gliederung, "+")), QString::fromUtf8(f.aktionenZu));
        // These three actions must be visible whatever the branch, so they have no letter in the
        // table.
        for (const char *immer : {"Act_BKA_AbschlussNotenInLeistungsDaten", "Act_BKA_LeistungsDatenHolen",
                                  "Act_BKA_AlleFaecherLoeschen"})
            EXPECT_TRUE(l.Aktionen.at(QString::fromLatin1(immer)));
        EXPECT_EQ(l.Spalten[0], QStringLiteral("Fach"));
        EXPECT_EQ(l.Spalten[1], QStringLiteral("Lehrkraft"));
        EXPECT_EQ(spalten(l), QString::fromUtf8(f.spalten));
        EXPECT_EQ(panels(l), QString::fromUtf8(f.panels));
        EXPECT_TRUE(l.Panels.at(QStringLiteral("pnlBKAbschluss")));
        EXPECT_EQ(boxen(l), QString::fromUtf8(f.boxen));
        EXPECT_TRUE(l.Boxen.at(QStringLiteral("gbBKGesamtErgebnis")));
        EXPECT_EQ(labels(l), QString::fromUtf8(f.labels));
        const QString g = QString::fromLatin1(f.gliederung);
        // D03 and D04 hide the grid, yet their rows still expect the general column titles: the
        // titles are filled in whether or not the grid is shown.
        EXPECT_EQ(l.GitterSichtbar, g != u"D03" && g != u"D04");
        EXPECT_EQ(l.MdlPruefungNurLesen, g == u"D01");
    }
}

// The final grade is called preliminary until a result is entered, and a failed result counts as
// well as a passed one: A02 with "-" already reads "Abschluss-~Note (FHR)". Which result matters
// depends on branch and column. In A01 column 11 waits for BestandenBA and ignores Bestanden,
// whereas in C02 it is Bestanden that changes it.
TEST(BKAbschlussLayout, FinalGradeTitlesFollowTheResults)
{
    struct Fall
    {
        const char *gliederung, *bestanden, *bestandenBA;
        int spalte;
        const char *titel;
    };
    // C01 has two final grades that move independently: with Bestanden set to "+" column 10
    // becomes final while column 11 stays preliminary, and column 11 changes once BestandenBA is
    // set.
    const Fall faelle[] = {
        {"A01", "", "+", 11, "Abschluss-~Note"},       {"A01", "+", "", 11, "vorl. Abschl.-~Note"},
        {"A02", "-", "", 10, "Abschluss-~Note (FHR)"}, {"B09", "+", "", 10, "Abschluss-~Note"},
        {"C01", "+", "", 10, "Abschluss-~Note (FHR)"}, {"C01", "+", "", 11, "vorl. Abschl.-~Note (BA)"},
        {"C01", "", "-", 11, "Abschluss-~Note (BA)"},  {"C02", "+", "", 11, "Abschluss-~Note (BA)"},
        {"C07", "+", "", 10, "Abschluss-~Note (FHR)"}, {"D03", "+", "", 10, "Abschluss-~Note"},
        {"", "+", "", 10, "Abschluss-~Note"},
    };
    for (const Fall &f : faelle) {
        // The column is part of the trace because C01 is tested for both of its final grades.
        SCOPED_TRACE(std::string(f.gliederung) + " " + std::to_string(f.spalte));
        TBKSeitenEingabe e;
        e.Gliederung = QString::fromLatin1(f.gliederung);
        e.Bestanden = QString::fromLatin1(f.bestanden);
        e.BestandenBA = QString::fromLatin1(f.bestandenBA);
        e.Schuljahr = 2020;
        EXPECT_EQ(BKAbschlussSeiteAnpassen(e).Spalten[size_t(f.spalte)], QString::fromUtf8(f.titel));
    }
}

// Checks both sides of the limit: 2012 is the last school year with the EBK columns 3 and 11, and
// 2013 the first without them. For C03 the FHR columns 2 and 10 remain in 2013, while C04 is left
// with columns 4, 5, 7 and 8.
TEST(BKAbschlussLayout, EBKColumnsEndWithSchoolYear2012)
{
    struct Fall
    {
        const char *gliederung;
        int jahr;
        const char *spalten;
    };
    const Fall faelle[] = {
        {"C03", 2012,
         F2 "3=schriftl.~(EBK);" V45 M78 "10=vorl. Abschl.-~Note (FHR);11=vorl. Abschl.-~Note (EBK);"},
        {"C03", 2013, F2 V45 M78 "10=vorl. Abschl.-~Note (FHR);"},
        {"C13", 2012,
         F2 "3=schriftl.~(EBK);" V45 M78 "10=vorl. Abschl.-~Note (FHR);11=vorl. Abschl.-~Note (EBK);"},
        {"C04", 2012, "3=schriftl.~(EBK);" V45 M78 "11=vorl. Abschl.-~Note (EBK);"},
        {"C04", 2013, V45 M78},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.gliederung) + " " + std::to_string(f.jahr));
        EXPECT_EQ(spalten(layout(f.gliederung, "", f.jahr)), QString::fromUtf8(f.spalten));
    }
}

// Zulassung stays unset throughout, and the same input is reused with one field changed, so the
// different outcomes come from ZulassungBA alone: unset hides the oral examinations, "+" shows
// them, and "-" does not count as admitted.
TEST(BKAbschlussLayout, AdmissionForTheVocationalQualificationCountsToo)
{
    TBKSeitenEingabe e;
    e.Gliederung = QStringLiteral("A08");
    EXPECT_FALSE(
        BKAbschlussSeiteAnpassen(e).Aktionen.at(QStringLiteral("Act_BKA_MuendlPruefungenFestlegen")));
    e.ZulassungBA = QStringLiteral("+");
    EXPECT_TRUE(BKAbschlussSeiteAnpassen(e).Aktionen.at(QStringLiteral("Act_BKA_MuendlPruefungenFestlegen")));
    e.ZulassungBA = QStringLiteral("-");
    EXPECT_FALSE(BKAbschlussSeiteAnpassen(e).Zugelassen);
}

// The helpers above report in an order of their own, so the real order on the page is checked
// here: LinkeSpalte for the boxes from top to bottom, and BoxInhalt for the panels within a box.
// C01 suits this because it shows four boxes besides the overall result, each with two panels.
TEST(BKAbschlussLayout, BoxesAndPanelsStackInTheirOrder)
{
    const TBKSeitenLayout c01 = layout("C01");
    EXPECT_EQ(c01.LinkeSpalte, (QStringList{"gbBKAbschlVoraussetzung", "gbBKAbschlZulassung", "gbBKAbschl",
                                            "gbBKAbschlNotenDurchschnitt", "gbBKGesamtErgebnis"}));
    EXPECT_EQ(c01.BoxInhalt.at(QStringLiteral("gbBKAbschlVoraussetzung")),
              (QStringList{"pnlBKPraktischePruefung", "pnlBKPraktPrfNote"}));
    EXPECT_EQ(c01.BoxInhalt.at(QStringLiteral("gbBKAbschlZulassung")),
              (QStringList{"pnlZulassungBA", "pnlBKZulassung"}));
    // Here the order differs from the table in panels(), which names pnlBKBestandenBA first.
    EXPECT_EQ(c01.BoxInhalt.at(QStringLiteral("gbBKAbschl")),
              (QStringList{"pnlBKBestanden", "pnlBKBestandenBA"}));
    EXPECT_EQ(c01.BoxInhalt.at(QStringLiteral("gbBKAbschlNotenDurchschnitt")),
              (QStringList{"pnlBKAbschlussDurchschnittFHR", "pnlBKAbschluss"}));
    EXPECT_EQ(layout("D03").LinkeSpalte,
              (QStringList{"gbBKAbschlZulassung", "gbBKD03D04", "gbBKGesamtErgebnis"}));
    // Without a branch nothing but the overall result is left in the column.
    EXPECT_EQ(layout("").LinkeSpalte, QStringList{"gbBKGesamtErgebnis"});
}

// The layout keeps the tilde in its titles, which is why the other tests compare texts containing
// "~"; BKSpaltenTitel() turns it into a line break, and a title without one comes back unchanged.
TEST(BKAbschlussLayout, TitlesBreakAtTheTilde)
{
    EXPECT_EQ(BKSpaltenTitel(QStringLiteral("vorl. Abschl.-~Note (FHR)")),
              QStringLiteral("vorl. Abschl.-\nNote (FHR)"));
    EXPECT_EQ(BKSpaltenTitel(QStringLiteral("Fach")), QStringLiteral("Fach"));
}

// Editing needs the grade right and neither of the two locks, and even an administrator is stopped
// by these. Beyond that one of three things must hold: being administrator, having right 23, or
// the student's term being the current one.
TEST(BKAbschlussRechte, LockRightAndCurrentTerm)
{
    struct Fall
    {
        bool admin, recht23, schulSperre, klassenSperre, erlaubt;
        int abschnitt;
        TSchulForm sf;
        const char *gliederung;
        // The three expected values are for editing in general, for fetching the grades and for
        // checking the admission. They agree in all rows but the last, where D03 allows editing
        // but neither of the two actions.
        bool erwartet, holen, zulassung;
    };
    const Fall faelle[] = {
        {true, false, false, false, true, 3, sfBK, "C01", true, true, true},     // administrator, old term
        {false, true, false, false, true, 3, sfBK, "C01", true, true, true},     // right 23
        {false, false, false, false, true, 3, sfBK, "C01", false, false, false}, // old term, no right 23
        {false, false, false, false, true, 5, sfBK, "C01", true, true, true},    // current term
        {true, false, true, false, true, 5, sfBK, "C01", false, false, false},   // the school locks grades
        {true, false, false, true, true, 5, sfBK, "C01", false, false, false},   // the class locks grades
        {true, false, false, false, false, 5, sfBK, "C01", false, false, false}, // no grade right
        {true, false, false, false, true, 5, sfBK, "D03", true, false, false}, // D03: no fetch, no admission
    };
    for (const Fall &f : faelle) {
        TBKRechteEingabe e;
        e.IstAdmin = f.admin;
        e.Recht23 = f.recht23;
        e.NoteneingabeGesperrt = f.schulSperre;
        e.NotenGesperrt = f.klassenSperre;
        e.NotenAendernErlaubt = f.erlaubt;
        e.SchuelerAbschnitt = f.abschnitt;
        // The current term is always 5, so a row with abschnitt 3 stands for an old term and one
        // with 5 for the current one.
        e.AktuellerAbschnitt = 5;
        e.SF = f.sf;
        e.Gliederung = QString::fromLatin1(f.gliederung);
        const TBKRechte r = BKAbschlussRechteSetzen(e);
        EXPECT_EQ(r.Erlaubt, f.erwartet);
        // D03D04Aktiv follows the general permission for other branches as well, here for C01;
        // whether the box is shown at all is a matter of the layout.
        EXPECT_EQ(r.D03D04Aktiv, f.erwartet);
        EXPECT_EQ(r.AktionAktiv.at(QStringLiteral("Act_BKA_AbschlussBerechnen")), f.erwartet);
        EXPECT_EQ(r.AktionAktiv.at(QStringLiteral("Act_BKA_LeistungsDatenHolen")), f.holen);
        EXPECT_EQ(r.AktionAktiv.at(QStringLiteral("Act_BKA_ZulassungPruefen")), f.zulassung);
    }
}
