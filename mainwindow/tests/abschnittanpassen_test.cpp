// What the current-term page shows for its term, as one table of terms.

#include <gtest/gtest.h>

#include "mainwindow/card/abschnittanpassen.h"

using namespace mainwindow;

namespace {

// An empty optional comes back both when the layout has no entry for the name and when the entry
// leaves visible unset. A missing control therefore matches neither an expected true nor an
// expected false, so a misspelt name fails the row instead of passing as hidden.
std::optional<bool> sichtbar(const TLayoutZustand &z, const char *name)
{
    const auto it = z.find(QString::fromLatin1(name));
    return it == z.end() ? std::nullopt : it->second.visible;
}

// Same lookup for the read-only state; here too a missing entry and an unset value both give an
// empty optional.
std::optional<bool> nurLesen(const TLayoutZustand &z, const char *name)
{
    const auto it = z.find(QString::fromLatin1(name));
    return it == z.end() ? std::nullopt : it->second.readOnly;
}

TEST(AbschnittSeiteAnpassen, TermDecidesButtonsMemosAndLabels)
{
    // One row of the table: was names it in failure output, e is the input, and sicht and lesen
    // list the expected visibility and read-only states. Only the listed controls are compared, so
    // an empty list checks nothing.
    struct Fall
    {
        const char *was;
        TAbschnittSeitenEingabe e;
        std::vector<std::pair<const char *, std::optional<bool>>> sicht, lesen;
    };
    // Base input that several cases copy and then change in a few fields. The two absence modes
    // differ on purpose: with 0 for S1 and 1 for S2, the button that shows reveals which level's
    // mode was applied.
    TAbschnittSeitenEingabe gy;
    gy.SF = sfGY;
    gy.SekStufe = "SI";
    gy.SekStufeDetail = "SI";
    gy.ASDJahrgang = "08";
    gy.Gliederung = "***";
    gy.FehlzeitenModusS1 = 0;
    gy.FehlzeitenModusS2 = 1;
    // The modes stay as in gy, so the swapped absence buttons come from the change of level alone:
    // mode 1 of S2 now counts instead of mode 0 of S1.
    TAbschnittSeitenEingabe q1 = gy;
    q1.SekStufe = "SII";
    q1.SekStufeDetail = "SII-2";
    q1.ASDJahrgang = "Q1";
    // Starts from the struct's defaults, not from gy, so no absence mode or Gliederung is carried
    // over.
    TAbschnittSeitenEingabe gs;
    gs.SF = sfG;
    gs.SekStufe = "Pr";
    gs.SekStufeDetail = "Pr";
    gs.ASDJahrgang = "04";
    gs.Abschnitt = 1;
    // Term and support focus change together; the row checks their combined effect on the three
    // memos.
    TAbschnittSeitenEingabe gs2 = gs;
    gs2.Abschnitt = 2;
    gs2.HatFoerderschwerpunkt = true;
    TAbschnittSeitenEingabe ge = gy;
    ge.SF = sfGE;
    ge.ASDJahrgang = "07";
    // Differs from ge in the grade only, so the promotion check and the prognosis box must both
    // depend on going from 07 to 10.
    TAbschnittSeitenEingabe ge10 = ge;
    ge10.ASDJahrgang = "10";
    // The modes are reversed against gy. The sum button is expected, which is what mode 1 of S1
    // gives, although SekStufeKomplett begins with SII.
    TAbschnittSeitenEingabe bk;
    bk.SF = sfBK;
    bk.SekStufeKomplett = "SII-BK";
    bk.Gliederung = "B09";
    bk.FehlzeitenModusS1 = 1;
    bk.FehlzeitenModusS2 = 0;
    // Sum and limit are both 20, which pins the comparison as inclusive: reaching the limit
    // already shows the label.
    TAbschnittSeitenEingabe grenze = gy;
    grenze.SumFehlStd = 20;
    grenze.FehlstundenGrenzwert = 20;
    // Leaves the limit at its default. A bare "sum >= limit" would hold for 50 against 0, so a
    // limit of 0 has to be treated as no limit.
    TAbschnittSeitenEingabe ohneGrenze = gy;
    ohneGrenze.SumFehlStd = 50;
    const std::vector<Fall> faelle{
        {"Sek I: lower mode typed, no sum button, no grade/points switch",
         gy,
         {{"btnFehlStd", true},
          {"btnFehlStundenSummeAuSFehlzeiten", false},
          {"rbNoten", false},
          {"Act_ZeugnisAbs_Nachpruefungen", true},
          {"lblUeberFehlStundenGrenze", false}},
         {}},
        {"Q1: upper mode summed, grades or points, no re-examinations",
         q1,
         {{"btnFehlStd", false},
          {"btnFehlStundenSummeAuSFehlzeiten", true},
          {"rbPunkte", true},
          {"Act_ZeugnisAbs_Nachpruefungen", false}},
         {}},
        {"first primary term of grade 4: recommendation editable, no grade/points switch",
         gs,
         {{"rbNoten", false}, {"rbPunkte", false}},
         {{"mmoEmpfFOrtsAktHJPr", false}, {"mmoPrBemVersetzung", true}, {"mmoPrBemFSP", true}}},
        {"last primary term with support focus",
         gs2,
         {},
         {{"mmoEmpfFOrtsAktHJPr", true}, {"mmoPrBemVersetzung", false}, {"mmoPrBemFSP", false}}},
        {"comprehensive school grade 7: no promotion check, no prognosis",
         ge,
         {{"Act_ZeugnisAbs_Versetzungs", false}, {"chbxAbschlIstPrognose", false}},
         {}},
        {"comprehensive school grade 10: promotion check and prognosis",
         ge10,
         {{"Act_ZeugnisAbs_Versetzungs", true}, {"chbxAbschlIstPrognose", true}},
         {}},
        {"vocational B09: lower mode summed, exam box",
         bk,
         {{"btnFehlStd", false}, {"btnFehlStundenSummeAuSFehlzeiten", true}, {"cbxFachprAusrAktAb", true}},
         {}},
        {"sum reaches the limit", grenze, {{"lblUeberFehlStundenGrenze", true}}, {}},
        {"a limit of 0 never colours", ohneGrenze, {{"lblUeberFehlStundenGrenze", false}}, {}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const TLayoutZustand z = AbschnittSeiteAnpassen(f.e);
        for (const auto &[name, wert] : f.sicht)
            EXPECT_EQ(sichtbar(z, name), wert) << name;
        for (const auto &[name, wert] : f.lesen)
            EXPECT_EQ(nurLesen(z, name), wert) << name;
    }
    // The colour is read directly because the helpers cover only visibility and read-only state;
    // at() throws if the entry is missing, which fails the test.
    const TLayoutZustand rot = AbschnittSeiteAnpassen(grenze);
    EXPECT_EQ(*rot.at(QStringLiteral("edSumFehlStd")).textColor, QColor(Qt::red));
    // Only this flag differs from gs, so the two caption checks show that it alone switches the
    // label text.
    TAbschnittSeitenEingabe lsb = gs;
    lsb.Lernstandsbericht = true;
    EXPECT_EQ(*AbschnittSeiteAnpassen(lsb).at(QStringLiteral("lblPrBemVersetzung")).caption,
              QStringLiteral("Beschluss Klassenkonferenz"));
    EXPECT_EQ(*AbschnittSeiteAnpassen(gs).at(QStringLiteral("lblPrBemVersetzung")).caption,
              QStringLiteral("Bemerkung Versetzung"));
}

TEST(AbschnittSeiteAnpassen, GradeColumnsByTermAndSettings)
{
    // Expectations are plain bools here, so each listed column must have its visibility set
    // explicitly; an unset one fails.
    struct Fall
    {
        const char *was;
        TNotenSpaltenEingabe e;
        std::vector<std::pair<const char *, bool>> sicht;
    };
    TNotenSpaltenEingabe si;
    si.SekStufe = "SI";
    si.SekStufeDetail = "SI";
    si.FehlzeitenModusS1 = 0;
    si.FehlzeitenModusS2 = 1;
    TNotenSpaltenEingabe q1 = si;
    q1.SekStufe = "SII";
    q1.SekStufeDetail = "SII-2";
    // Shares SekStufe and the absence modes with q1. The typed absence column is hidden for both,
    // while the Abitur column depends on SekStufeDetail.
    TNotenSpaltenEingabe ef = q1;
    ef.SekStufeDetail = "SII-1";
    TNotenSpaltenEingabe mitOptionen = si;
    mitOptionen.ZeigeFachMemo = mitOptionen.QuartalsnotenZeigen = mitOptionen.TeamTeaching = true;
    // The option flags stay at their defaults, yet the remark and quarter grade are expected; the
    // si row expects them hidden with the same defaults, so the level decides. Hiding FehlStd
    // follows from mode 1 of S1.
    TNotenSpaltenEingabe pr;
    pr.SekStufe = pr.SekStufeDetail = "Pr";
    pr.FehlzeitenModusS1 = 1;
    const Fall faelle[] = {
        {"lower level, typed absences, no options",
         si,
         {{"grdAktHj.FehlStd", true}, {"grdAktHj.uFehlStd", true}, {"grdAktHj.Lernentw", false},
          {"grdAktHj.NotenKrzQuartal", false}, {"grdAktHj.AbiFach", false}, {"grdAktHj.NotenKrz", true},
          {"grdAktHj.Zusatzkraft_ID", false}, {"grdAktHj.WochenstdZusatzkraft", false}}},
        {"qualification phase: summed absences, Abitur subject",
         q1,
         {{"grdAktHj.FehlStd", false}, {"grdAktHj.uFehlStd", false}, {"grdAktHj.AbiFach", true}}},
        {"introductory phase: no Abitur subject", ef, {{"grdAktHj.AbiFach", false}, {"grdAktHj.FehlStd", false}}},
        {"remark, quarter grade and second teacher by the settings",
         mitOptionen,
         {{"grdAktHj.Lernentw", true}, {"grdAktHj.NotenKrzQuartal", true}, {"grdAktHj.Zusatzkraft_ID", true},
          {"grdAktHj.WochenstdZusatzkraft", true}}},
        {"primary level: remark and quarter grade always, no outside school",
         pr,
         {{"grdAktHj.FehlStd", false}, {"grdAktHj.Lernentw", true}, {"grdAktHj.NotenKrzQuartal", true},
          {"grdAktHj.AbiFach", false}, {"grdAktHj.SchuleKrz", false}}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const TLayoutZustand z = NotenSpaltenAnpassen(f.e);
        for (const auto &[name, wert] : f.sicht)
            EXPECT_EQ(sichtbar(z, name), std::optional<bool>(wert)) << name;
    }
    // the grade list: plain grades at primary and lower level unless extended, all in the qualification phase
    TNotenSpaltenEingabe erweitert = si;
    erweitert.ErwNotenSI = true;
    TNotenSpaltenEingabe prErweitert = pr;
    prErweitert.ErwNotenSI = true;
    // The pairs isolate one input each: ErwNotenSI changes the result for si but not for pr, and
    // ef and q1 differ only in SekStufeDetail.
    const std::pair<TNotenSpaltenEingabe, const char *> arten[] = {
        {si, "N"}, {erweitert, ""}, {ef, "N"}, {q1, ""}, {pr, "N"}, {prErweitert, "N"}};
    for (const auto &[e, art] : arten)
        EXPECT_EQ(NotenKatalogArt(e), QString::fromLatin1(art)) << e.SekStufeDetail.toStdString();
}

} // namespace
