// The main window's layout rules by school form and rights, the student card's tab rules, and
// putting a rule state onto a small widget tree.

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "mainwindow/karteiregeln.h"
#include "mainwindow/layoutregeln.h"
#include "mainwindow/layoutsitzung.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"

using namespace mainwindow;

namespace {

// Runs table-driven checks on the rules that decide how the main window and the student card look.
// Most tests fill an input struct, call a rule function and compare the returned map of control
// states, so no window is needed there. Rights are faked through a predicate built from a set of
// numbers, and one reader turns a state field into text so that a single table can hold flags,
// captions, key lists and masks. Later tests put such a state onto a small widget tree, where the
// tree must be built and shown before visibility means anything. The rest cover the name look-up
// in a changing tree, the input taken from user and settings, and the callback for follow-up
// calls.
std::function<bool(int)> lrtRechte(QSet<int> r)
{
    // The set is captured by value, so the predicate stays valid after the table row or temporary
    // set it came from is gone.
    return [r](int n) { return r.contains(n); };
}

// Holds 62 but not 82. The first case relies on this: btnOrtHinzu stays hidden and TOrt stays
// read-only.
const QSet<int> lrtBuero{11, 12, 13, 14, 21, 32, 41, 42, 62};

// One value of the result as text: "1"/"0" for flags, the text itself, "-" when the rule left it.
// "@..." reads the result fields beside the controls.
QString lrtWert(const TLayoutErgebnis &r, const QString &key, char was)
{
    // For keys that begin with "@" the letter in was is not looked at, so the 'c' or 'v' beside
    // them in the tables has no effect.
    if (key == QLatin1String("@NotenFilter"))
        return r.NotenFilter;
    if (key == QLatin1String("@AutoEdit"))
        return r.AutoEditSchueler ? "1" : "0";
    // The prefix "@NurLesen:" has 10 characters, so "@NurLesen:TOrt" looks up "TOrt". A changed
    // prefix needs a changed number here, and likewise the 13 for "@Bearbeitbar:" below.
    if (key.startsWith(QLatin1String("@NurLesen:")))
        return r.NurLesen.at(key.mid(10)) ? "1" : "0";
    if (key.startsWith(QLatin1String("@Bearbeitbar:")))
        return r.Bearbeitbar.at(key.mid(13)) ? "1" : "0";
    // Uses find() so that looking up a control does not add it. A control absent from the result
    // and a control whose field was left unset both read as "-", so an expected "-" does not tell
    // the two apart.
    const auto it = r.controls.find(key);
    if (it == r.controls.end())
        return "-";
    const TControlZustand &s = it->second;
    // Keeps three outcomes apart: set to true, set to false and not set. An unset flag must not
    // read as "0", because then "leaves it alone" could not be told from "hides it".
    auto flag = [](const std::optional<bool> &b) { return b ? QString(*b ? "1" : "0") : QString("-"); };
    switch (was) {
    case 'v':
        return flag(s.visible);
    case 'e':
        return flag(s.enabled);
    case 'r':
        return flag(s.readOnly);
    case 'c':
        return s.caption.value_or("-");
    case 'k':
        // The order of the keys counts too, as the list is compared as one string such as
        // "HJ,JV,JNV".
        return s.keys ? s.keys->join(',') : "-";
    case 'm':
        return s.mask.value_or("-");
    }
    // An unknown letter gives a text that no table row expects, so a typing error in a row shows
    // up as a failed comparison.
    return "?";
}

struct LrtErwartung
{
    // Plain UTF-8 literals; the loops convert them with QString::fromUtf8, which the umlauts in
    // captions and key lists need.
    const char *key;
    char was; // v visible, e enabled, r read-only, c caption, k keys, m mask
    const char *wert;
};

struct LrtLayoutFall
{
    const char *name;
    TSchulForm sf;
    const char *krz;
    QSet<int> rechte;
    bool admin;
    bool hauptsitz;
    // Holds only the controls that matter for the case. Others in the result are not compared, so
    // a new control does not break existing rows.
    std::vector<LrtErwartung> erwartet;
};

} // namespace

// Each row gives school form, rights, administrator flag and main-site flag. The second and third
// rows show how these combine: the third adds right 82 but is not the main site, so btnOrtHinzu
// still stays hidden, and TSchulFach turns from editable to read-only.
TEST(LayoutRegeln, FaelleNachSchulformUndRechten)
{
    const std::vector<LrtLayoutFall> faelle{
        {"Grundschule, Büro",
         sfG,
         "G",
         lrtBuero,
         false,
         true,
         {{"gbSprachenfolge", 'v', "0"},
          {"gbAbschluesse", 'v', "0"},
          {"edLSAbschluss", 'v', "0"},
          {"@NotenFilter", 'c', "N"},
          {"Jahrgaenge.ASDJahrgang", 'm', "00;0;_"},
          {"actKurse", 'c', "Lerngruppen/Kurse"},
          {"Act_Print_GrundschulZeugnisseZuordnen", 'c', "Grundschulzeugnisse zuordnen"},
          {"mniZRV", 'v', "0"},
          {"tsLaufbahnInfo", 'v', "0"},
          {"btnGSDaten", 'v', "0"},
          {"Act_ZeugnisAbs_Versetzungs", 'v', "0"},
          {"cbxZeugnisart", 'k', "HJ,JV,JNV,JFW,JÜ,JNP,AZO,AZV,AB,ÜZ"},
          {"Act_DatenAust_ZP10Import", 'e', "0"},
          {"Act_SchuelerEd_Add", 'e', "1"},
          {"@AutoEdit", 'v', "1"},
          {"btnOrtHinzu", 'v', "0"}, // no right 82
          {"@NurLesen:TOrt", 'v', "1"}}},
        {"Gymnasium, Büro",
         sfGY,
         "GY",
         lrtBuero,
         false,
         true,
         {{"gbSprachenfolge", 'v', "1"},
          {"lblGliederung", 'c', "-"},
          {"actKurse", 'c', "Kurse"},
          {"Act_Print_GrundschulZeugnisseZuordnen", 'c', "Textzeugnisse zuordnen"},
          {"tsAnkreuzzeugnisse", 'c', "Ankreuzkompetenzen"},
          {"mniZRV", 'v', "1"},
          {"btnGSDaten", 'v', "1"},
          {"chbxBerufsSchulpflichtErf", 'c', "Schulpflicht SII erfüllt"},
          {"lblBeruf", 'v', "0"},
          {"pnlIndivR4a", 'v', "0"},
          {"tbpgLehrer", 'v', "0"},
          {"tbpgVerwaltung", 'v', "0"},
          {"@NurLesen:TSchulFach", 'v', "0"},
          {"@NurLesen:TLehrer", 'v', "0"}}},
        {"Gymnasium, Nebenstelle mit 62 und 82",
         sfGY,
         "GY",
         lrtBuero + QSet<int>{82},
         false,
         false,
         {{"btnOrtHinzu", 'v', "0"},
          {"@NurLesen:TOrt", 'v', "1"},
          {"@NurLesen:TSchulFach", 'v', "1"},
          {"@NurLesen:TSchule", 'v', "0"},
          {"@NurLesen:TLehrer", 'v', "1"}}},
        {"Berufskolleg, Administrator",
         sfBK,
         "BK",
         {},
         true,
         true,
         {{"lblBeruf", 'v', "1"},
          {"pnlIndivR4a", 'v', "1"},
          {"btnBerufHinzu", 'v', "1"},
          {"btnOrtHinzu", 'v', "1"},
          {"@NurLesen:TOrt", 'v', "0"},
          {"tsWeitereAdressen", 'c', "Adressen/Betriebe"},
          {"Act_Schulverwaltung_FachKlassen", 'e', "1"},
          {"btnZSEigene", 'v', "1"},
          {"grdAbschluesse.#3", 'c', "Abschluss (allgemeindbildend)"},
          {"lcbxKlassenart", 'v', "0"},
          {"cbxZeugnisart", 'k', "HJ,JV,JNV,JAE,JANE,JFW,JÜ,JNP,AZO,AZV,AB"},
          {"layAktAllg_BK", 'v', "1"},
          {"Act_Extras_Facher_Sort", 'v', "0"},
          {"gbAbiPJK", 'c', "Facharbeit"},
          {"mniSammelEMailBetriebe", 'c', "E-Mail an Betriebe der ausgewählten Schüler senden"},
          {"lblLSAbschlussArt", 'c', "Höchster allgemeinbildender Abschluss"},
          {"Act_Extras_PassNumbers_Delete", 'v', "1"},
          {"lucbxSchuljahr", 'r', "0"},
          {"tbpgLehrer", 'v', "1"},
          {"Act_DatenAust_ZP10Import", 'e', "0"}}},
        {"Weiterbildungskolleg, Recht 12 ohne 11",
         sfWB,
         "WB",
         {12, 21},
         false,
         true,
         {{"Act_SchuelerEd_Add", 'e', "0"},
          {"Act_SchuelerEd_Edit", 'e', "0"},
          {"Act_SchuelerEd_Delete", 'e', "0"},
          {"Act_SchuelerEd_Lock", 'v', "0"},
          {"navMerkmale", 'e', "0"},
          {"btnNSJ_BK", 'v', "0"},
          {"@Bearbeitbar:Erzieher", 'v', "0"},
          {"@AutoEdit", 'v', "0"},
          {"tsIndivIDual", 'v', "0"},
          {"tsErzieher", 'v', "0"},
          {"tsDokuVerw", 'v', "0"},
          {"Act_SchuelerEd_Clone", 'v', "-"}, // one-way rule: right 12 leaves it alone
          {"lblBeruf", 'v', "1"},
          {"btnBerufHinzu", 'v', "0"},
          {"pnlSchweRPunktR", 'v', "0"},
          {"lucbxSchuljahr", 'r', "1"},
          {"Act_Extras_PassNumbers_Delete", 'v', "0"}}},
        {"Grundschule ohne Rechte",
         sfG,
         "G",
         {},
         false,
         true,
         {{"Act_SchuelerEd_Clone", 'v', "0"},
          {"tsGesamtUebersicht", 'v', "0"},
          {"tsAbitur", 'v', "0"},
          {"Act_SchuelerEd_RepOrts_Main", 'v', "0"},
          {"navErzAdr.Loeschen", 'v', "0"},
          {"@NurLesen:TSchule", 'v', "1"}}},
    };
    for (const LrtLayoutFall &f : faelle) {
        // A fresh input for each row, so nothing carries over. Verbunden keeps its default, which
        // has to count as connected, since an unconnected input yields no controls and the
        // expected flags would read "-".
        TLayoutEingabe e;
        e.SF = f.sf;
        e.SchulformKrz = QString::fromUtf8(f.krz);
        e.IsAdmin = f.admin;
        e.IstHauptsitz = f.hauptsitz;
        // In the administrator row the set is empty and this predicate refuses everything. What
        // that row expects to be allowed, such as btnOrtHinzu, therefore has to come from IsAdmin.
        e.Darf = lrtRechte(f.rechte);
        const TLayoutErgebnis r = LayoutAnpassen(e);
        // EXPECT rather than ASSERT, so one wrong control does not hide the others. The message
        // names the case, the key and the letter, because the values alone are often just "0" and
        // "1".
        for (const LrtErwartung &x : f.erwartet)
            EXPECT_EQ(lrtWert(r, QString::fromUtf8(x.key), x.was), QString::fromUtf8(x.wert))
                << f.name << ": " << x.key << " " << x.was;
    }
}

// The import action depends on right 41, school form, term and grade levels per year. With one
// level per year and two terms, a Gymnasium gets it in term 2 but not in term 1. With two levels
// per year, sfR gets it in term 1 already, provided the prefix list contains 'r'.
TEST(LayoutRegeln, ZP10ImportNachAbschnitt)
{
    struct Fall
    {
        TSchulForm sf;
        int anzJgs;
        int akt;
        const char *praefixe;
        bool recht41;
        bool erwartet;
    };
    const Fall faelle[] = {
        {sfGY, 1, 1, "", true, false}, // one grade level per year: only in the last term
        {sfGY, 1, 2, "", true, true},       {sfGY, 1, 2, "", false, false},  {sfG, 1, 2, "", true, false},
        {sfR, 2, 1, "'r','H'", true, true}, {sfR, 2, 1, "'H'", true, false},
    };
    for (const Fall &f : faelle) {
        TLayoutEingabe e;
        e.SF = f.sf;
        e.AnzJGS_Jahr = f.anzJgs;
        e.AktAbschnitt = f.akt;
        // Fixed at 2 for all rows, so akt 2 is the last term and akt 1 is not.
        e.AnzahlAbschnitte = 2;
        e.SchulformPraeFixListe = QString::fromUtf8(f.praefixe);
        e.Darf = lrtRechte(f.recht41 ? QSet<int>{41} : QSet<int>{});
        // Reads the flag straight out of the optional, so the rule has to set enabled in the
        // refusing cases as well and not merely leave the control out.
        EXPECT_EQ(*LayoutAnpassen(e).controls.at("Act_DatenAust_ZP10Import").enabled, f.erwartet)
            << f.sf << " " << f.akt << " " << f.praefixe;
    }
}

TEST(LayoutRegeln, OhneVerbindungNichts)
{
    TLayoutEingabe e;
    e.Verbunden = false;
    // Administrator on purpose: even full rights must not produce a control state without a
    // connection.
    e.IsAdmin = true;
    EXPECT_TRUE(LayoutAnpassen(e).controls.empty());
}

// The half-year titles are returned under "grid.column" keys, the form in which LayoutAnwenden
// finds a grid column. The title depends on both school form and scheme: for sfGY a PS13 column
// reads "13.2" under aaAlt but "Q2.1" under aaG9, while sfBK keeps the plain "12.2" under aaG8.
TEST(LayoutRegeln, AbiturHalbjahresTitel)
{
    EXPECT_EQ(*AbiturHalbjahresTitelSetzen(sfWB, aaAlt).at("grdAbitur.PS12_1").caption, "III");
    EXPECT_EQ(*AbiturHalbjahresTitelSetzen(sfGY, aaAlt).at("grdAbitur.PS13_2").caption, "13.2");
    EXPECT_EQ(*AbiturHalbjahresTitelSetzen(sfBK, aaG8).at("grdAbitur.PS12_2").caption, "12.2");
    EXPECT_EQ(*AbiturHalbjahresTitelSetzen(sfGY, aaG9).at("grdAbitur.PS13_1").caption, "Q2.1");
}

// --- student card -------------------------------------------------------------------------

TEST(KarteiRegeln, SeitenInReihenfolge)
{
    const auto &s = KarteiSeiten();
    // ASSERT stops the test here if the count is wrong, because the lines below index into the
    // list up to position 14. Positions count from 0, so s[4] is the fifth page.
    ASSERT_EQ(s.size(), 18u);
    EXPECT_EQ(s.front().name, "tsIndivIDual");
    EXPECT_EQ(s.front().art, TKarteiDetail::Keine);
    EXPECT_EQ(s[4].name, "tsBWDaten");
    EXPECT_EQ(s[14].name, "tsAbitur");
    EXPECT_EQ(s[14].detail, sdAbitur);
    EXPECT_EQ(s.back().name, "tsZP10");
    EXPECT_EQ(KarteiSeite("tsErzieher")->caption, "Erziehungsberechtigte/Telefonnummern");
    // The look-up returns a pointer, and an unknown name gives null, so callers have to check
    // before they dereference it.
    EXPECT_EQ(KarteiSeite("gibtsnicht"), nullptr);
}

// Each row describes one student, and the test compares which tabs of the card header are shown.
// Realschule grade 10 shows tsZP10 only in the last term, whereas Gymnasium EF shows it without
// that condition. Berufskolleg never shows it, even with grade, term and HatZP10 all in place.
TEST(KarteiRegeln, TabsNachSchueler)
{
    struct Fall
    {
        const char *name;
        TSchulForm sf;
        int status;
        const char *stufe;
        const char *jahrgang;
        const char *gliederung;
        bool letzter;
        bool zp10;
        QSet<int> rechte;
        const char *sichtbar; // of the header's tabs, in card order
        // Whether the Abitur tab is enabled, not whether it is shown. Rows without the tab still
        // say true, because a flag the rule leaves unset counts as enabled.
        bool abiturAktiv;
    };
    // Both rights together. With 11 alone the same student keeps only tsAktHJ, and with neither
    // right no header tab remains.
    const QSet<int> alle{11, 21};
    const Fall faelle[] = {
        {"Status 1 sieht keine Übersicht", sfGY, 1, "SII-2", "Q1", "", false, true, alle, "tsAktHJ", true},
        {"SII-1 ohne Abitur", sfGY, 2, "SII-1", "EF", "", false, false, alle, "tsAktHJ,tsGesamtUebersicht",
         true},
        {"SII-2 mit Abitur und FHR", sfGY, 2, "SII-2", "Q1", "", false, false, alle,
         "tsAktHJ,tsGesamtUebersicht,tSFHR,tsAbitur", true},
        {"SII-4 Abitur gesperrt", sfGY, 2, "SII-4", "Q2", "", false, false, alle,
         "tsAktHJ,tsGesamtUebersicht,tSFHR,tsAbitur", false},
        {"ohne Recht 21", sfGY, 2, "SII-2", "Q1", "", false, true, {11}, "tsAktHJ", true},
        {"ohne 11 und 21", sfGY, 2, "SII-2", "Q1", "", false, true, {}, "", true},
        {"ZP10 Realschule 10 im letzten Abschnitt", sfR, 2, "SI", "10", "", true, true, alle,
         "tsAktHJ,tsGesamtUebersicht,tsZP10", true},
        {"ZP10 Realschule 10 nicht im letzten", sfR, 2, "SI", "10", "", false, true, alle,
         "tsAktHJ,tsGesamtUebersicht", true},
        {"ZP10 Gymnasium EF", sfGY, 2, "SII-1", "EF", "", false, true, alle,
         "tsAktHJ,tsGesamtUebersicht,tsZP10", true},
        {"ZP10 WB R02 Jahrgang 04", sfWB, 2, "SI", "04", "R02", false, true, alle,
         "tsAktHJ,tsGesamtUebersicht,tsZP10", true},
        {"ZP10 Berufskolleg nie", sfBK, 2, "SI", "10", "", true, true, alle, "tsAktHJ,tsGesamtUebersicht",
         true},
        {"ZP10 ohne Objekt", sfGY, 2, "SII-1", "EF", "", false, false, alle, "tsAktHJ,tsGesamtUebersicht",
         true},
    };
    // The order here fixes the order in the joined text that is compared. tsBKAbschluss appears in
    // no expected list, so each row also checks that it stays hidden while HatBKAbschluss has its
    // default.
    const QStringList kopfTabs{"tsAktHJ",  "tsGesamtUebersicht", "tSFHR",
                               "tsAbitur", "tsBKAbschluss",      "tsZP10"};
    for (const Fall &f : faelle) {
        TKarteiEingabe e;
        e.SF = f.sf;
        e.Status = f.status;
        e.SekStufeDetail = QString::fromUtf8(f.stufe);
        e.ASDJahrgang = QString::fromUtf8(f.jahrgang);
        e.ASDSchulgliederung = QString::fromUtf8(f.gliederung);
        e.LetzterAbschnitt = f.letzter;
        e.HatZP10 = f.zp10;
        // Set for every row, so a hidden Abitur tab has to follow from the student or the rights
        // and not from the school.
        e.SchuleHatAbiturJahrgaenge = true;
        e.Darf = lrtRechte(f.rechte);
        const TLayoutZustand z = KarteiTabsAnpassen(e);
        QStringList sichtbar;
        // Every one of these tabs must have visible set, also when it is hidden. A tab left out
        // would keep whatever the previous student had.
        for (const QString &t : kopfTabs)
            if (*z.at(t).visible)
                sichtbar << t;
        EXPECT_EQ(sichtbar.join(','), QString::fromUtf8(f.sichtbar)) << f.name;
        const auto abi = z.at("tsAbitur");
        EXPECT_EQ(abi.enabled.value_or(true), f.abiturAktiv) << f.name;
    }
}

// Decides what happens to the page that is open when another student is selected: keep it, refill
// it, rebuild the documents or leave it for another page. This is a separate rule from tab
// visibility: tSFHR at SII-4 goes to the first page here, although the table above lists it as a
// shown tab at that level.
TEST(KarteiRegeln, OffeneSeiteBeimSchuelerwechsel)
{
    using P = TSeitenPruefung;
    struct Fall
    {
        const char *seite;
        const char *stufe;
        bool bk;
        P erwartet;
    };
    const Fall faelle[] = {
        {"tsAbitur", "SII-1", false, P::IndividualOhneDetails}, // not the normal reset
        {"tSFHR", "SII-1", false, P::ErsteSeite},
        {"tsAbitur", "SII-4", false, P::NeuFuellen},
        {"tSFHR", "SII-4", false, P::ErsteSeite},
        {"tsBKAbschluss", "", false, P::ErsteSeite},
        {"tsBKAbschluss", "", true, P::NeuFuellen},
        {"tsZP10", "", false, P::ErsteSeite},
        {"tsKAoA", "", false, P::ErsteSeite},
        {"tsGesamtUebersicht", "", false, P::NeuFuellen},
        {"tsDokuVerw", "", false, P::DokumenteNeuAufbauen},
        {"tsErzieher", "", false, P::Bleibt},
    };
    for (const Fall &f : faelle) {
        TKarteiEingabe e;
        // The school form stays sfGY for all rows, so the two tsBKAbschluss rows differ only in
        // HatBKAbschluss. That flag alone switches the result from ErsteSeite to NeuFuellen.
        e.SF = sfGY;
        e.SekStufeDetail = QString::fromUtf8(f.stufe);
        e.HatBKAbschluss = f.bk;
        EXPECT_EQ(KarteiSeitePruefen(QString::fromUtf8(f.seite), e), f.erwartet) << f.seite << " " << f.stufe;
    }
}

// One input is changed step by step and reused, so the order of the blocks matters: what an
// earlier block sets, such as SekStufe or the right 21, still holds in the later ones.
TEST(KarteiRegeln, KopfUndSichtbareSeiten)
{
    TKarteiEingabe e;
    e.SF = sfR;
    e.Status = 6;
    e.KeineAuskunft = true;
    e.ASDSchulgliederung = QStringLiteral("***");
    e.ASDJahrgang = QStringLiteral("07");
    e.Darf = lrtRechte({21});
    std::map<QString, bool> bearbeitbar;
    // The second argument is the open page, and the map at the end receives the edit permissions.
    // That map is optional, and the second call below leaves it out.
    const TLayoutZustand k = SchuelerKopfAnpassen(e, QStringLiteral("tsErzieher"), &bearbeitbar);
    EXPECT_TRUE(*k.at("lubxExterneSchulNr").visible);
    EXPECT_FALSE(*k.at("edAusweiSNR").visible);
    EXPECT_EQ(*k.at("edName").baseColor, QColor(255, 43, 43));
    EXPECT_TRUE(*k.at("pnlSchweRPunktR").visible);
    EXPECT_FALSE(*k.at("grdAktHj").visible); // right 21, but another tab is open
    EXPECT_FALSE(bearbeitbar.at("Vermerke"));
    EXPECT_TRUE(*k.at("gbAbschlussAktHJSISII").visible);

    // Primary level swaps the two Abschluss group boxes and hides the overall grades. The open
    // page changes in the same call to tsAktHJ, which is what makes grdAktHj visible.
    e.SekStufe = QStringLiteral("Pr");
    const TLayoutZustand pr = SchuelerKopfAnpassen(e, QStringLiteral("tsAktHJ"));
    EXPECT_TRUE(*pr.at("gbAbschlussAktHJPr").visible);
    EXPECT_FALSE(*pr.at("gbAbschlussAktHJSISII").visible);
    EXPECT_FALSE(*pr.at("pnlGesamtnoten").visible);
    EXPECT_TRUE(*pr.at("grdAktHj").visible);

    // layout first, the student's state on top
    TLayoutEingabe l;
    // The layout input has its own rights, 11 and 21, while e still has only 21.
    // SichtbareKarteiSeiten combines both results and returns the remaining pages in card order,
    // here 11 of the 18.
    l.SF = sfR;
    l.SchulformKrz = QStringLiteral("R");
    l.Darf = lrtRechte({11, 21});
    e.Status = 2;
    const QStringList tabs = SichtbareKarteiSeiten(LayoutAnpassen(l).controls, KarteiTabsAnpassen(e));
    EXPECT_EQ(tabs.join(','),
              "tsIndivIDual,tsIndivIDual2,tsErzieher,tsVermerke,tsSchulbesuch,tsWeitereAdressen,"
              "tsAktHJ,tsLaufbahnInfo,tSFoerderung,tsDatenschutz,tsGesamtUebersicht");
}

// --- applying a state ---------------------------------------------------------------------

TEST(LayoutAnwenden, SetztNachNamenUndUebergehtFehlende)
{
    QWidget root;
    auto *lay = new QVBoxLayout(&root);
    auto *kartei = new QTabWidget(&root);
    kartei->setObjectName("Kartei");
    for (const char *n : {"tsIndivIDual", "tsAbitur", "tsWeitereAdressen"}) {
        // Created without a parent; addTab takes ownership, so the pages are freed together with
        // root.
        auto *seite = new QWidget;
        seite->setObjectName(n);
        kartei->addTab(seite, n);
    }
    lay->addWidget(kartei);
    auto *lblBeruf = new QLabel("Beruf", &root);
    lblBeruf->setObjectName("lblBeruf");
    auto *cbx = new QComboBox(&root);
    cbx->setObjectName("cbxZeugnisart");
    auto *grd = new QTableView(&root);
    grd->setObjectName("grdAbitur");
    // Lives on the stack because setModel does not take ownership. It is declared after root and
    // is therefore destroyed before it.
    QStandardItemModel modell(1, 3);
    // The field name sits in the UserRole of the header, and the part of a key after the dot is
    // matched against it. "grdAbitur.PS12_1" thus means column 1, and its caption goes into the
    // display text and leaves the field name in place.
    for (int c = 0; c < 3; ++c)
        modell.setHeaderData(c, Qt::Horizontal, QStringList{"Fach", "PS12_1", "P_FA"}[c], Qt::UserRole);
    grd->setModel(&modell);
    auto *pnl = new QWidget(&root);
    pnl->setObjectName("pnlIndivR4a");
    new QHBoxLayout(pnl);
    // Starts directly below root with the text "Jahr". The state for sfBA, mixed in below, moves
    // it into pnlIndivR4a and changes the text, which is checked at the end.
    auto *lblJahr = new QLabel("Jahr", &root);
    lblJahr->setObjectName("lblEinschulungsjahr");
    auto *nav = new QWidget(&root);
    nav->setObjectName("navErzAdr");
    auto *loeschen = new QPushButton(nav);
    // The button is addressed as "navErzAdr.Loeschen", so for widgets the part before the dot
    // names the parent to search in.
    loeschen->setObjectName("Loeschen");
    auto *add = new QAction("Einfügen", &root);
    add->setObjectName("Act_SchuelerEd_Add");
    auto *seite = new QAction("Verwaltung", &root); // a ribbon page known only by its caption
    auto *name = new QLineEdit(&root);
    name->setObjectName("edName");

    TLayoutZustand z;
    z["tsAbitur"].visible = false;
    z["tsWeitereAdressen"].caption = "Adressen/Betriebe";
    z["lblBeruf"].visible = false;
    z["cbxZeugnisart"].items = QStringList{"Halbjahr (HJ)", "Versetzung (JV)"};
    z["cbxZeugnisart"].keys = QStringList{"HJ", "JV"};
    z["grdAbitur.PS12_1"].caption = "Q1.1";
    z["grdAbitur.P_FA"].visible = false;
    z["navErzAdr.Loeschen"].visible = false;
    z["Act_SchuelerEd_Add"].enabled = false;
    z["Verwaltung"].visible = false;
    z["edName"].baseColor = QColor(255, 255, 128);
    z["edName"].readOnly = true;
    z["gibtsnicht"].visible = true;
    z["grdAbitur.gibtsnicht"].visible = false;
    // Makes up the count checked below. Twelve keys are set above, ten of which have a target; the
    // mix brings the total to 16, and one of its four new keys is found, giving 11. Keys are
    // counted and not properties: edName counts once for colour and read-only.
    zustandMischen(z, LayoutSchulformBAAnpassen(sfBA));

    // isVisible() is false for every child as long as the window is not shown, so without this the
    // checks for hidden controls would pass for the wrong reason.
    root.show();
    EXPECT_EQ(LayoutAnwenden(&root, z), 11); // 16 keys, five not in this tree
    // a hidden page leaves the tab bar; the others keep their order
    const auto seite_ = [&](const char *n) { return kartei->findChild<QWidget *>(n); };
    // The page is taken out of the bar but not deleted; it stays below kartei, which is how the
    // next pass can bring it back.
    EXPECT_EQ(kartei->indexOf(seite_("tsAbitur")), -1);
    EXPECT_EQ(kartei->count(), 2);
    EXPECT_TRUE(kartei->isTabVisible(0));
    EXPECT_EQ(kartei->tabText(kartei->indexOf(seite_("tsWeitereAdressen"))), "Adressen/Betriebe");
    // A state with a single key changes only that control. The page returns to its old position 1,
    // the renamed page moves back to 2 and keeps its caption, and lblBeruf stays hidden.
    TLayoutZustand wieder;
    wieder["tsAbitur"].visible = true;
    LayoutAnwenden(&root, wieder);
    EXPECT_EQ(kartei->indexOf(seite_("tsAbitur")), 1);
    EXPECT_EQ(kartei->tabText(2), "Adressen/Betriebe");
    EXPECT_FALSE(lblBeruf->isVisible());
    // ASSERT because the next line reads entry 1. Items and keys are paired by position:
    // "Versetzung (JV)" is the shown text and "JV" its data.
    ASSERT_EQ(cbx->count(), 2);
    EXPECT_EQ(cbx->itemData(1).toString(), "JV");
    EXPECT_EQ(modell.headerData(1, Qt::Horizontal).toString(), "Q1.1");
    // The column is hidden in the view only; the model still has all three, so column numbers do
    // not shift.
    EXPECT_TRUE(grd->isColumnHidden(2));
    EXPECT_FALSE(grd->isColumnHidden(1));
    EXPECT_FALSE(loeschen->isVisible());
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(seite->isVisible());
    // The action had no object name and was matched by its caption. Applying the state gives it
    // that caption as its name, so it can still be found by name if the caption changes later.
    EXPECT_EQ(seite->objectName(), "Verwaltung");
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(255, 255, 128));
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(lblJahr->parentWidget(), pnl);
    EXPECT_EQ(lblJahr->text(), "Einschulungsjahr");
    EXPECT_EQ(LayoutAnwenden(nullptr, z), 0);
}

// The names stay with the root between passes: whatever changes below it after the first look-up
// is found as findChild finds it.
TEST(TWidgetNamen, FolgtDemBaumNachDemErstenLesen)
{
    QWidget root;
    root.setObjectName("Karte");
    auto *seite = new QWidget(&root);
    auto *alt = new QLabel(seite);
    alt->setObjectName("lblAlt");
    // Creates a new TWidgetNamen for each look-up, so anything remembered between calls has to
    // hang on root and not on this object.
    const auto suchen = [&root](const char *name) { return TWidgetNamen(&root).Suchen(name); };
    std::unique_ptr<QWidget> draussen;
    // The root itself can be found by its name, which findChild on root would not do.
    EXPECT_EQ(suchen("Karte"), &root);
    EXPECT_EQ(suchen("lblAlt"), alt);
    // Looks for the name before the widget exists. The first row below then checks that this miss
    // is not remembered.
    EXPECT_EQ(suchen("lblNeu"), nullptr);

    // The rows run in order and build on each other: the label added in the first is renamed in
    // the third and moved out in the fourth. Reordering them would make findChild return null
    // inside the changes.
    const struct
    {
        const char *was;
        std::function<void()> aendern;
        const char *name;
        // A function and not a pointer, because the widget does not exist yet, or has another
        // name, when the table is built.
        std::function<QWidget *()> erwartet;
    } faelle[] = {
        {"added deep below", [&] { (new QLabel(new QWidget(seite)))->setObjectName("lblNeu"); }, "lblNeu",
         [&] { return root.findChild<QWidget *>("lblNeu"); }},
        {"freed", [&] { delete alt; }, "lblAlt", [] { return nullptr; }},
        {"renamed", [&] { root.findChild<QWidget *>("lblNeu")->setObjectName("lblUmbenannt"); }, "lblUmbenannt",
         [&] { return root.findChild<QWidget *>("lblUmbenannt"); }},
        {"moved out",
         [&] {
             // draussen takes over the label, and clearing the parent on the next line ends the
             // ownership by the tree, so the label is freed exactly once.
             draussen.reset(root.findChild<QWidget *>("lblUmbenannt"));
             draussen->setParent(nullptr);
         },
         "lblUmbenannt",
         [] { return nullptr; }},
    };
    for (const auto &f : faelle) {
        f.aendern();
        EXPECT_EQ(suchen(f.name), f.erwartet()) << f.was;
    }
    // An action known by its caption only, added after the first pass.
    auto *aktion = new QAction("Drucken", seite);
    // Compares the whole list, so the order has to match findChildren as well.
    EXPECT_EQ(TWidgetNamen(&root).Aktionen(), root.findChildren<QAction *>());
    EXPECT_TRUE(TWidgetNamen(&root).Aktionen().contains(aktion));
    // The action is a child of that page and is freed with it. The remembered list must drop it,
    // and the pointer aktion must not be used after this.
    delete root.findChild<QWidget *>(); // the first widget below: everything of the page
    EXPECT_EQ(TWidgetNamen(&root).Aktionen(), root.findChildren<QAction *>());
}

TEST(LayoutSitzung, EingabenUndFolgen)
{
    TMtnUser niemand; // not signed in: no right, no administrator
    TTessilSettings settings;
    settings.FPrivateSettings.AutoEditDisabled = true;
    settings.FAnzeigeOptionen.Vermerke = true;
    settings.FFehlzeitenBerechnungsmodus = 1;
    // Carries the settings over into the input and wraps the user's rights in darf(). User and
    // settings may also be null, as the call further down shows, and then a right is refused.
    TLayoutEingabe e = LayoutEingabeAusSitzung(nullptr, &niemand, &settings);
    EXPECT_FALSE(e.darf(11));
    EXPECT_FALSE(e.darf(62));
    EXPECT_TRUE(e.AutoEditDisabled);
    EXPECT_TRUE(e.Vermerke);
    EXPECT_EQ(e.FehlzeitenBerechnungsmodus, 1);
    EXPECT_FALSE(LayoutEingabeAusSitzung(nullptr, nullptr, nullptr).darf(11));

    QWidget root;
    auto *lbl = new QLabel(&root);
    lbl->setObjectName("lblAutoEditDisabled");
    int aufrufe = 0;
    QStringList folgen;
    // The callback is registered for the program and not for root, and it holds references to
    // aufrufe and folgen. It must not stay registered beyond this test.
    LayoutFolgenRegistrieren([&](const TLayoutErgebnis &r) {
        ++aufrufe;
        folgen = r.Folgeaufrufe;
    });
    root.show();
    LayoutAnpassenUndAnwenden(&root, e);
    EXPECT_TRUE(lbl->isVisible());
    EXPECT_EQ(aufrufe, 1);
    // Follow-up calls are passed on as text, name and argument separated by a colon, in the order
    // in which they are to run.
    EXPECT_EQ(folgen.last(), "ReferenzNiveausSetzen:ALLE");
    // Without a connection the callback is not run at all, so the counter stays at 1.
    e.Verbunden = false;
    LayoutAnpassenUndAnwenden(&root, e);
    EXPECT_EQ(aufrufe, 1);
    // Clears the registration before the captured locals go out of scope. An ASSERT added above
    // could leave the test early and skip this line.
    LayoutFolgenRegistrieren({});
}

TEST(KarteiRegeln, AktionenNachSeiteUndGitterNachFehler)
{
    // The actions depend on page and school form together: certificates show on tsAktHJ for sfBK
    // but not for sfGY. Actions that do not belong to the page are set to hidden explicitly, so a
    // page change also removes those of the page before.
    const TLayoutZustand bk = KarteiChangeAktionen("tsAktHJ", sfBK);
    EXPECT_TRUE(*bk.at("Act_ZeugnisAbs_Zertifikate").visible);
    EXPECT_FALSE(*bk.at("Act_DokVerwAktualisieren").visible);
    EXPECT_FALSE(*KarteiChangeAktionen("tsAktHJ", sfGY).at("Act_ZeugnisAbs_Zertifikate").visible);
    const TLayoutZustand doku = KarteiChangeAktionen("tsDokuVerw", sfGY);
    EXPECT_TRUE(*doku.at("Act_DokVerwAktualisieren").visible);
    EXPECT_FALSE(*doku.at("Act_ZeugnisAbs_Versetzungs").visible);

    QWidget root;
    auto *grid = new QWidget(&root);
    root.show();
    try {
        // The guard hides the grid while it lives and shows it again in its destructor. The
        // exception leaves the block early, so this checks that a failed load does not leave the
        // grid hidden.
        TNotenGitterWaechter w(grid, true);
        EXPECT_FALSE(grid->isVisible());
        throw std::runtime_error("Schüler nicht lesbar");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(grid->isVisible());
}

// With the level choice shown, option is the choice plus one: 2 gives 3 and 1 gives 2. For "SI"
// the choice is ignored and option is 2. Points need notePunkte 1, a visible level choice and
// option 3, so sfR at "SII" gets option 3 but still shows grades.
TEST(KarteiRegeln, UebersichtStufeUndNoten)
{
    struct Fall
    {
        TSchulForm sf;
        const char *stufe;
        int stufenWahl, notePunkte;
        bool wahlSichtbar;
        int option;
        bool punkte;
        const char *menue;
    };
    const Fall faelle[] = {
        {sfGY, "SII", 2, 1, true, 3, true, "pumUebersichtSII"},
        {sfGY, "SII", 1, 1, true, 2, false, "pumUebersichtSII"}, // Sek I shows grades, never points
        {sfR, "SII", 2, 1, false, 3, false, "pumUebersichtSII"}, // no level choice: grades
        {sfGY, "SI", 2, 1, false, 2, false, "pumUebersichtSI"},
        {sfG, "Pr", 0, 0, false, 0, false, ""},
    };
    for (const Fall &f : faelle) {
        TKarteiEingabe e;
        e.SF = f.sf;
        e.SekStufe = QString::fromUtf8(f.stufe);
        const TUebersichtEinstellung u = GesamtUebersichtEinstellen(e, f.stufenWahl, f.notePunkte);
        EXPECT_EQ(u.StufenwahlSichtbar, f.wahlSichtbar) << f.sf << f.stufe;
        EXPECT_EQ(u.Stufenoption, f.option) << f.sf << f.stufe;
        EXPECT_EQ(u.Punkte, f.punkte) << f.sf << f.stufe;
        EXPECT_EQ(u.Kontextmenue, QString::fromUtf8(f.menue)) << f.sf << f.stufe;
    }
}
