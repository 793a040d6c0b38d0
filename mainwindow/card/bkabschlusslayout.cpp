/*
 * Works out, from a student's branch of study and his exam results, what the exam page shows,
 * without touching a widget. BKAbschlussSeiteAnpassen fills one TBKSeitenLayout: first branch and
 * admission, then the actions, and then it passes the layout through helpers for columns, panels,
 * labels and boxes. The helpers read the branch from the layout, and the box step also reads the
 * panels, so their order matters. BKAbschlussRechteSetzen separately translates the general
 * editing rule into enabled actions. Results are keyed by widget or action name, so these strings
 * must match the object names on the page.
 */
#include "mainwindow/card/bkabschlusslayout.h"

#include <initializer_list>
#include <vector>

#include "core/util/schoolfunctions.h"
#include "mainwindow/bearbeitbarkeit.h"

namespace mainwindow {

namespace {

// An empty list gives false.
bool bkIn(TBKGliederung g, std::initializer_list<TBKGliederung> liste)
{
    for (TBKGliederung x : liste)
        if (x == g)
            return true;
    return false;
}

// Inclusive range in the order of the enumeration (A12, A13, A16 follow A09).
bool bkVonBis(TBKGliederung g, TBKGliederung von, TBKGliederung bis)
{
    // Every range test depends on the order in which the branches are declared. glA12 lies outside
    // glA03 to glA07 only because it comes after glA09, so a new branch inserted in the middle
    // silently joins the ranges around it.
    return g >= von && g <= bis;
}

// These branches share their rules in several places below. glE06 and glE07 are not meant here and
// are listed by name where they count.
bool bkE01BisE05E13(TBKGliederung g)
{
    return bkVonBis(g, glE01, glE05) || g == glE13;
}

// Tests whether a result exists, not whether it is positive: "+" and "-" both count, and only a
// blank value does not.
bool bkGesetzt(const QString &wert)
{
    return !wert.trimmed().isEmpty();
}

// These names are the keys under which the page looks up its QAction objects. An action whose name
// is not found counts there as visible and enabled, so a typing error would show up as a button
// that can't be hidden.
const char *const kAktZulassung = "Act_BKA_ZulassungPruefen";
const char *const kAktMuendlich = "Act_BKA_MuendlPruefungenFestlegen";
const char *const kAktVorlNoten = "Act_BKA_VorlAbschlussNotenBerechnen";
const char *const kAktAbschluss = "Act_BKA_AbschlussBerechnen";
const char *const kAktInLD = "Act_BKA_AbschlussNotenInLeistungsDaten";
const char *const kAktHolen = "Act_BKA_LeistungsDatenHolen";
const char *const kAktLoeschen = "Act_BKA_AlleFaecherLoeschen";

// Fills positions 0 to 8; positions 10 and 11 follow in bkAbschlussSpalte. A position left empty
// is a hidden column, as position 9 is for every branch.
void bkSpalten(TBKSeitenLayout &l, int jahr)
{
    const TBKGliederung g = l.Gliederung;
    auto &s = l.Spalten;
    s[0] = QStringLiteral("Fach");
    s[1] = QStringLiteral("Lehrkraft");
    // Branches without exam columns: they show subject and teacher here and get just their final
    // grade later. BKAbschlussSeiteAnpassen has the same list for its actions, and the two must be
    // changed together.
    const bool s1 = bkIn(g, {glA01, glA03, glA04, glA05, glA06, glA07, glA12, glA13, glB06, glB07, glB08});
    if (!s1) {
        const QString fhr = QStringLiteral("schriftl.~(FHR)");
        const QString ba = QStringLiteral("schriftl.~(BA)");
        const QString ebk = QStringLiteral("schriftl.~(EBK)");
        // Positions 2 and 3 are the written exam marks. For glC03 the year 2012 gives both the FHR
        // and the EBK column, while 2013 gives FHR alone. For glC04 the year 2012 gives EBK alone
        // and 2013 neither. A branch not named here, including an unknown one, gets the plain
        // title in position 2.
        if (g == glC01) {
            s[2] = fhr;
            s[3] = ba;
        } else if (g == glC02 || g == glD01) {
            s[3] = ba;
        } else if (g == glC03 || g == glC13) {
            s[2] = fhr;
            if (jahr < 2013)
                s[3] = ebk;
        } else if (g == glC04) {
            if (jahr < 2013)
                s[3] = ebk;
        } else if (bkIn(g, {glC06, glC07, glC08}) || bkE01BisE05E13(g)) {
            s[2] = fhr;
        } else {
            s[2] = QStringLiteral("schriftl.");
        }
        s[4] = QStringLiteral("Vornote");
        s[5] = QStringLiteral("Note schr.~Prüfung");
        // For these branches the column of the compulsory oral exam stays hidden, while the
        // voluntary one and the oral grade remain. glD01 keeps it, but bkAbschlussSpalte marks it
        // read-only.
        const bool ohneMuendlich = bkIn(g, {glA02, glA16}) || bkVonBis(g, glB08, glB10) ||
                                   bkVonBis(g, glC01, glC13) || bkIn(g, {glD05, glD06}) ||
                                   bkVonBis(g, glE01, glE05);
        if (!ohneMuendlich)
            s[6] = QStringLiteral("Mdl.~Prüfung");
        s[7] = g == glD01 ? QStringLiteral("FMP/MBP") : QStringLiteral("Mdl. freiw.~Prüfung");
        s[8] = QStringLiteral("Note mdl.~Prüfung");
    }
}

// Titles the final grade columns, position 10 for NoteAbschluss and 11 for NoteAbschlussBA. The
// title says whether the grade is final or provisional: glA05 without a stored BestandenBA shows
// "vorl. Abschl.-~Note" in position 11, and with any value there "Abschluss-~Note". The first
// matching branch of the chain decides.
void bkAbschlussSpalte(TBKSeitenLayout &l, const TBKSeitenEingabe &e)
{
    const TBKGliederung g = l.Gliederung;
    const bool bestanden = bkGesetzt(e.Bestanden);
    const bool bestandenBA = bkGesetzt(e.BestandenBA);
    // The same boundary as "jahr < 2013" in bkSpalten: 2012 still has the EBK columns, 2013 no
    // longer does.
    const bool bis2012 = e.Schuljahr <= 2012;
    auto titel = [](bool da, const char *endgueltig, const char *vorlaeufig) {
        return QString::fromUtf8(da ? endgueltig : vorlaeufig);
    };
    auto &s = l.Spalten;
    if (bkVonBis(g, glA03, glA07) || g == glA01) {
        s[11] = titel(bestandenBA, "Abschluss-~Note", "vorl. Abschl.-~Note");
    } else if (bkIn(g, {glA02, glA16})) {
        s[10] = titel(bestanden, "Abschluss-~Note (FHR)", "vorl. Abschl.-~Note");
    } else if (bkIn(g, {glA12, glA13, glB06, glB07, glB08})) {
        // These branches have no provisional grade title, whatever the stored result is.
        s[11] = QStringLiteral("Abschluss-~Note");
    } else if (bkIn(g, {glB09, glB10})) {
        s[10] = titel(bestanden, "Abschluss-~Note", "vorl. Abschl.-~Note");
    } else if (g == glC01) {
        s[10] = titel(bestanden, "Abschluss-~Note (FHR)", "vorl. Abschl.-~Note (FHR)");
        s[11] = titel(bestandenBA, "Abschluss-~Note (BA)", "vorl. Abschl.-~Note (BA)");
    } else if (g == glC02) {
        s[11] = titel(bestanden, "Abschluss-~Note (BA)", "vorl. Abschl.-~Note (BA)");
    } else if (bkIn(g, {glC03, glC13})) {
        s[10] = titel(bestanden, "Abschluss-~Note (FHR)", "vorl. Abschl.-~Note (FHR)");
        if (bis2012)
            s[11] = titel(bestandenBA, "Abschluss-~Note (EBK)", "vorl. Abschl.-~Note (EBK)");
    } else if (g == glC04) {
        if (bis2012)
            s[11] = titel(bestanden, "Abschluss-~Note (EBK)", "vorl. Abschl.-~Note (EBK)");
    } else if (bkIn(g, {glC06, glC07, glC08})) {
        s[10] = titel(bestanden, "Abschluss-~Note (FHR)", "vorl. Abschl.-~Note (FHR)");
    } else {
        // All remaining branches, the unknown one included, get a single final grade column.
        s[10] = titel(bestanden, "Abschluss-~Note", "vorl. Abschl.-~Note");
    }
    l.MdlPruefungNurLesen = g == glD01;
}

// Writes an entry for each panel, false as well as true. The page uses the same widgets for one
// student after another, so a panel left out here would keep the state of the previous student.
void bkPanels(TBKSeitenLayout &l)
{
    const TBKGliederung g = l.Gliederung;
    const bool e = bkE01BisE05E13(g);
    auto &p = l.Panels;
    p[QStringLiteral("pnlBKBestandenBA")] =
        bkVonBis(g, glA01, glA07) || bkIn(g, {glA12, glA13, glA16, glB06, glB07, glB08, glC01, glC02}) || e;
    p[QStringLiteral("pnlZertifikatBK")] = bkIn(g, {glC03, glC13});
    p[QStringLiteral("pnlBKAbschlussDurchschnitt")] = bkVonBis(g, glA01, glA04) || g == glA16;
    p[QStringLiteral("pnlBKAbschlussDurchschnittFHR")] =
        bkIn(g, {glA02, glA05, glA06, glA07, glA16, glC01, glC03, glC06, glC07, glC08, glC13}) || e;
    p[QStringLiteral("pnlZulassungBA")] = bkIn(g, {glC01, glC02}) || e;
    p[QStringLiteral("pnlBKZulassung")] =
        bkIn(g, {glA02, glA08, glA09, glA16, glC01, glC03, glC13, glE06, glE07}) ||
        bkVonBis(g, glB01, glB05) || bkVonBis(g, glB07, glB10) || bkVonBis(g, glC05, glC09) ||
        bkVonBis(g, glD01, glD06);
    p[QStringLiteral("pnlBKPraktischePruefung")] = bkIn(g, {glC01, glC02});
    p[QStringLiteral("pnlNoteFachpraxis")] = g == glD01;
    p[QStringLiteral("pnlBKPraktPrfNote")] = bkIn(g, {glA02, glA16, glC01, glC02, glD01});
    p[QStringLiteral("pnlFachPraktAnteilAusr")] = bkVonBis(g, glB08, glB10);
    p[QStringLiteral("pnlBAP_Vorhanden")] = bkVonBis(g, glA01, glA04) || g == glA16;
    p[QStringLiteral("pnlBKBestanden")] =
        bkIn(g, {glA02, glA16, glA12, glA13, glC01, glC03, glC13, glC07, glC08, glD02}) ||
        bkVonBis(g, glA05, glA07) || bkVonBis(g, glB06, glB10) || e;
    // True for every branch, but this panel does not open its box by itself; see bkBoxen.
    p[QStringLiteral("pnlBKAbschluss")] = true;
}

void bkLabels(TBKSeitenLayout &l)
{
    const TBKGliederung g = l.Gliederung;
    auto &t = l.Labels;
    // The default texts are written first and then replaced by branch, so a label changed here for
    // one student returns to its default for the next.
    t[QStringLiteral("lblBKAbschlussDurchschnitt")] = QStringLiteral("Berufsabschluss");
    t[QStringLiteral("lblBKAbschlussDurchschnittFHR")] = QStringLiteral("FHR");
    t[QStringLiteral("lblBKPraktischePruefung")] = QStringLiteral("Praktische Prüfung");
    t[QStringLiteral("lblBKPraktPrfNote")] = QStringLiteral("Note praktische Prüfung");
    t[QStringLiteral("lblBKBestanden")] = QStringLiteral("Bestanden");
    t[QStringLiteral("lblBKBestandenBA")] = QStringLiteral("Berufsabschluss");
    t[QStringLiteral("lblBKZulassung")] = QStringLiteral("Prüfung");
    if (bkIn(g, {glA01, glA03, glA04})) {
        t[QStringLiteral("lblBKBestandenBA")] = QStringLiteral("Bestanden");
    } else if (bkIn(g, {glA02, glA16})) {
        t[QStringLiteral("lblBKZulassung")] = QStringLiteral("FHR");
        t[QStringLiteral("lblBKPraktPrfNote")] = QStringLiteral("Note Berufsabschlussprüfung");
        t[QStringLiteral("lblBKBestanden")] = QStringLiteral("FHR");
    } else if (bkIn(g, {glA05, glA06, glA07, glA12, glA13, glB06, glB07, glB08})) {
        // glA05 and glA07 reuse the FHR average for "EESA", glA06 for "FOR". The others in this
        // list keep the text "FHR", but bkPanels hides that panel for them.
        t[QStringLiteral("lblBKBestanden")] = QStringLiteral("allg. Abschluss");
        if (bkIn(g, {glA05, glA07}))
            t[QStringLiteral("lblBKAbschlussDurchschnittFHR")] = QStringLiteral("EESA");
        else if (g == glA06)
            t[QStringLiteral("lblBKAbschlussDurchschnittFHR")] = QStringLiteral("FOR");
    } else if (g == glC01) {
        t[QStringLiteral("lblBKZulassung")] = QStringLiteral("FHR");
        t[QStringLiteral("lblZulassungBA")] = QStringLiteral("Berufsabschluss");
        t[QStringLiteral("lblBKBestanden")] = QStringLiteral("FHR");
    } else if (g == glC02) {
        t[QStringLiteral("lblZulassungBA")] = QStringLiteral("Berufsabschluss");
    } else if (bkIn(g, {glC03, glC13, glC07, glC08})) {
        t[QStringLiteral("lblBKZulassung")] = QStringLiteral("FHR");
        t[QStringLiteral("lblBKBestanden")] = QStringLiteral("FHR");
    }
    // For glD03 and glD04 the subject grid gives way to the box gbBKD03D04, which bkBoxen shows
    // for the same two branches.
    l.GitterSichtbar = !bkIn(g, {glD03, glD04});
}

// A box is shown when one of its panels is; the left column stacks the shown boxes.
void bkBoxen(TBKSeitenLayout &l)
{
    // Assigns each panel to its box. Example glD03: of these panels only pnlBKZulassung and
    // pnlBKAbschluss are shown. The admission box therefore appears and the averages box does not,
    // and the left column becomes gbBKAbschlZulassung, gbBKD03D04, gbBKGesamtErgebnis.
    const std::pair<const char *, std::vector<const char *>> boxen[] = {
        {"gbBKAbschlVoraussetzung",
         {"pnlNoteFachpraxis", "pnlBKPraktischePruefung", "pnlBKPraktPrfNote", "pnlFachPraktAnteilAusr",
          "pnlBAP_Vorhanden"}},
        {"gbBKAbschlZulassung", {"pnlZulassungBA", "pnlBKZulassung"}},
        {"gbBKAbschl", {"pnlBKBestanden", "pnlBKBestandenBA", "pnlZertifikatBK"}},
        {"gbBKAbschlNotenDurchschnitt",
         {"pnlBKAbschlussDurchschnitt", "pnlBKAbschlussDurchschnittFHR", "pnlBKAbschluss"}},
    };
    for (const auto &[box, panels] : boxen) {
        QStringList gezeigt;
        bool sichtbar = false;
        for (const char *p : panels) {
            const QString name = QString::fromLatin1(p);
            if (!l.Panels[name])
                continue;
            gezeigt << name;
            // the overall panel alone does not show the averages box
            if (name != QLatin1String("pnlBKAbschluss"))
                sichtbar = true;
        }
        // Hidden boxes get an entry too, but only shown ones get a list of contents.
        l.Boxen[QString::fromLatin1(box)] = sichtbar;
        if (sichtbar)
            l.BoxInhalt[QString::fromLatin1(box)] = gezeigt;
    }
    l.Boxen[QStringLiteral("gbBKD03D04")] = bkIn(l.Gliederung, {glD03, glD04});
    l.Boxen[QStringLiteral("gbBKGesamtErgebnis")] = true;
    // The stacking order has to be spelled out here, because the map of boxes is sorted by name.
    // It matches the order in which the page creates them.
    for (const char *box : {"gbBKAbschlVoraussetzung", "gbBKAbschlZulassung", "gbBKAbschl", "gbBKD03D04",
                            "gbBKAbschlNotenDurchschnitt", "gbBKGesamtErgebnis"})
        if (l.Boxen[QString::fromLatin1(box)])
            l.LinkeSpalte << QString::fromLatin1(box);
}

} // namespace

TBKGliederung BKGliederungVonSchueler(const QString &asdSchulgliederung)
{
    // Only the first three characters count; a shorter text is passed on as it is.
    return BKGliederungAusText(asdSchulgliederung.left(3));
}

TBKSeitenLayout BKAbschlussSeiteAnpassen(const TBKSeitenEingabe &e)
{
    TBKSeitenLayout l;
    const TBKGliederung g = BKGliederungVonSchueler(e.Gliederung);
    l.Gliederung = g;
    // One of the two admissions is enough: "-" in Zulassung and "+" in ZulassungBA count as
    // admitted.
    l.Zugelassen = e.Zulassung == QLatin1String("+") || e.ZulassungBA == QLatin1String("+");
    const bool zu = l.Zugelassen;
    const bool s1 = bkIn(g, {glA01, glA03, glA04, glA05, glA06, glA07, glA12, glA13, glB06, glB07, glB08});
    auto &a = l.Aktionen;
    // In most branches the actions open step by step. glC01 without admission offers the admission
    // check but neither the provisional grades nor the final result; with "+" both appear. glA05
    // belongs to s1, so it has no admission check and can be computed at once.
    a[QString::fromLatin1(kAktZulassung)] = !s1;
    a[QString::fromLatin1(kAktMuendlich)] =
        zu && (g == glUnbekannt || bkIn(g, {glA08, glA09, glD02, glD03, glD04, glE06, glE07}) ||
               bkVonBis(g, glB01, glB05));
    a[QString::fromLatin1(kAktVorlNoten)] =
        zu && (bkIn(g, {glA02, glA16, glB08, glB09, glB10, glC13, glD01, glD05, glD06}) ||
               bkVonBis(g, glC01, glC08));
    a[QString::fromLatin1(kAktAbschluss)] = zu || s1;
    a[QString::fromLatin1(kAktInLD)] = true;
    a[QString::fromLatin1(kAktHolen)] = true;
    a[QString::fromLatin1(kAktLoeschen)] = true;
    // Must follow the general rules because it overwrites them: these branches have no admission
    // check and no oral exam step, and both computations are offered without admission.
    if (bkE01BisE05E13(g)) {
        a[QString::fromLatin1(kAktZulassung)] = false;
        a[QString::fromLatin1(kAktMuendlich)] = false;
        a[QString::fromLatin1(kAktVorlNoten)] = true;
        a[QString::fromLatin1(kAktAbschluss)] = true;
    }
    // bkBoxen has to come after bkPanels, since it derives the boxes from the visible panels.
    bkSpalten(l, e.Schuljahr);
    bkAbschlussSpalte(l, e);
    bkPanels(l);
    bkLabels(l);
    bkBoxen(l);
    return l;
}

QString BKSpaltenTitel(const QString &titel)
{
    QString t = titel;
    return t.replace(QLatin1Char('~'), QLatin1Char('\n'));
}

const std::array<const char *, BKSpaltenAnzahl> &BKSpaltenFelder()
{
    // The position in this array is the index into TBKSeitenLayout::Spalten: position 7 holds
    // "MdlPruefungFW" and takes the title set as s[7]. Moving an entry here without moving its
    // title would put headings over the wrong fields. The array is static, so the returned
    // reference stays valid.
    static const std::array<const char *, BKSpaltenAnzahl> felder = {
        "FachKrz",       "FachlehrerKrz",   "FachSchriftlich", "FachSchriftlichBA",
        "Vornote",       "NoteSchriftlich", "MdlPruefung",     "MdlPruefungFW",
        "NoteMuendlich", "NotePrfGesamt",   "NoteAbschluss",   "NoteAbschlussBA"};
    return felder;
}

// The rule itself lives in BKAbschlussBearbeitbarSetzen, which answers in button names. Here the
// input is copied over and the answer is translated into the page's action names.
TBKRechte BKAbschlussRechteSetzen(const TBKRechteEingabe &e)
{
    TBKAbschlussEingabe ein;
    ein.IstAdmin = e.IstAdmin;
    ein.Recht23 = e.Recht23;
    ein.NoteneingabeGesperrt = e.NoteneingabeGesperrt;
    ein.NotenGesperrt = e.NotenGesperrt;
    ein.SchuelerAbschnitt = e.SchuelerAbschnitt;
    ein.AktuellerAbschnitt = e.AktuellerAbschnitt;
    ein.SF = e.SF;
    const TBKAbschlussErgebnis b = BKAbschlussBearbeitbarSetzen(ein, e.NotenAendernErlaubt, e.Gliederung);
    TBKRechte r;
    r.Erlaubt = b.Erlaubt;
    // A button the rule does not mention, or mentions without an enabled state, counts as
    // disabled.
    auto aktiv = [&b](const char *knopf) {
        const auto it = b.controls.find(QString::fromLatin1(knopf));
        return it != b.controls.end() && it->second.enabled.value_or(false);
    };
    r.AktionAktiv[QString::fromLatin1(kAktInLD)] = aktiv("btnBKNotenUebertragen");
    r.AktionAktiv[QString::fromLatin1(kAktHolen)] = aktiv("btnBKLeistungenHolen");
    r.AktionAktiv[QString::fromLatin1(kAktZulassung)] = aktiv("btnBKZulassung");
    r.AktionAktiv[QString::fromLatin1(kAktMuendlich)] = aktiv("btnBKMuendlPruefungen");
    r.AktionAktiv[QString::fromLatin1(kAktAbschluss)] = aktiv("btnBKAbschlussBerechnen");
    r.D03D04Aktiv = b.Erlaubt;
    // Without a caption from the rule the default title of TBKRechte stays.
    if (const auto it = b.controls.find(QStringLiteral("gbBKFaecher"));
        it != b.controls.end() && it->second.caption)
        r.FaecherTitel = *it->second.caption;
    return r;
}

} // namespace mainwindow
