/*
 * Checks the rules that decide which controls of the student pages are enabled, visible, read-only
 * or retitled. Most tests walk a table of cases: a row fills an input struct, a rule function
 * turns it into a map of control states keyed by name, and the row's last columns hold the
 * expected outcome. Nothing is drawn for these; the map alone is compared. The last two tests work
 * on real widgets instead, one sending layout results through a registered callback, the other
 * resizing nested controls. That callback is shared beyond its test, so the test ends with an
 * empty registration.
 */
#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/card/abschnittanpassen.h"
#include "mainwindow/layoutsitzung.h"

using namespace mainwindow;

namespace {

// Gives nullopt both when the map lacks the control and when its entry leaves enabled unset. An
// empty optional equals neither true nor false, so comparing the result with a bool also demands
// that the rule decided on this control.
std::optional<bool> aktiv(const TLayoutZustand &z, const char *name)
{
    const auto it = z.find(QString::fromUtf8(name));
    return it == z.end() ? std::nullopt : it->second.enabled;
}

// Same contract as aktiv, for visibility. A part of a control is looked up by its dotted key, such
// as "navAbschnitt.Einfuegen", not by the part's name alone.
std::optional<bool> sichtbarIn(const TLayoutZustand &z, const char *name)
{
    const auto it = z.find(QString::fromUtf8(name));
    return it == z.end() ? std::nullopt : it->second.visible;
}

} // namespace

TEST(Bearbeitbarkeit, TermPageFollowsRightsTermAndLock)
{
    struct Fall
    {
        const char *name;
        bool admin, recht23, schulSperre, notenGesperrt, klassenlehrer;
        // Compared with the fixed current section 5: 5 is the current term, 4 and 1 are earlier
        // ones, and 0 serves as the case without a term row.
        int zeileAbschnitt;
        bool bearbeitbar, faecher, gesamtnoten, kopieren;
    };
    // current section 5; class teacher = LeistungsdatenAendernFuerSchueler allows it
    const Fall faelle[] = {
        {"class teacher, current term", false, false, false, false, true, 5, true, true, true, true},
        {"class teacher, earlier term", false, false, false, false, true, 4, false, false, true, false},
        {"class teacher, student locked", false, false, false, true, true, 5, true, false, false, false},
        {"class teacher, school locked", false, false, true, false, true, 5, true, false, false, false},
        {"not class teacher", false, false, false, false, false, 5, false, false, true, false},
        {"right 23, earlier term, locked", false, true, true, true, false, 4, true, true, true, true},
        {"administrator", true, false, false, true, false, 1, true, true, true, true},
        {"no term row", false, false, false, false, true, 0, false, false, true, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        TAbschnittEingabe e;
        e.IstAdmin = f.admin;
        e.Recht23 = f.recht23;
        e.NoteneingabeGesperrt = f.schulSperre;
        e.NotenGesperrt = f.notenGesperrt;
        e.LeistungsdatenAendern = f.klassenlehrer;
        e.ZeileAbschnitt = f.zeileAbschnitt;
        e.AktuellerAbschnitt = 5;
        const TAbschnittErgebnis r = AbschnittBearbeitbarSetzen(e);
        EXPECT_EQ(r.Bearbeitbar, f.bearbeitbar);
        EXPECT_EQ(r.FaecherBearbeitbar, f.faecher);
        EXPECT_EQ(aktiv(r.controls, "gbAllgAngaben1"), f.bearbeitbar);
        EXPECT_EQ(sichtbarIn(r.controls, "navAbschnitt.Einfuegen"), f.bearbeitbar);
        EXPECT_EQ(aktiv(r.controls, "pnlGesamtnoten"), f.gesamtnoten);
        EXPECT_EQ(aktiv(r.controls, "btnFaecherKopieren"), f.kopieren);
        EXPECT_EQ(aktiv(r.controls, "btnAlleFaecherLoeschen"), f.faecher);
        // The absence grid has no column of its own in the table: it must be read-only when the
        // page is closed, and on an open page exactly when the result reports a lock. The lookup
        // with at() throws if the rule omits the grid, which fails the test.
        EXPECT_EQ(r.controls.at("grdFehlzeiten").readOnly, !f.bearbeitbar || (r.Gesperrt));
    }
}

// The class teacher's way into the term page, end to end.
TEST(Bearbeitbarkeit, ClassTeacherThroughTheGradeRule)
{
    // Right 22 together with class 7, and no administrator flag, so access can only come from
    // being the class teacher.
    TBenutzerRechte lehrer;
    lehrer.Angemeldet = true;
    lehrer.Rechte = {22};
    lehrer.KlassenlehrerVon = {7};
    struct Fall
    {
        const char *name;
        int abschnitt, klasse;
        bool bearbeitbar;
    };
    // The two refusals differ from the first row in one value each: term 4 instead of 5, then
    // class 8 instead of 7. Either one alone must be enough to close the page.
    const Fall faelle[] = {{"own class, current term", 5, 7, true},
                           {"own class, earlier term", 4, 7, false},
                           {"other class", 5, 8, false}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        TAbschnittEingabe e;
        e.AktuellerAbschnitt = 5;
        e.ZeileAbschnitt = f.abschnitt;
        // The permission comes from the real grade rule here, where the table test above sets it
        // by hand; this catches the two rules drifting apart.
        e.LeistungsdatenAendern =
            LeistungsdatenAendernFuerSchueler(lehrer, TLeistungsSchuelerZeile{f.abschnitt, f.klasse}, 5, -1);
        EXPECT_EQ(AbschnittBearbeitbarSetzen(e).Bearbeitbar, f.bearbeitbar);
    }
    // Without a student row the answer is no, even though the last argument is the 7 that the
    // teacher has in KlassenlehrerVon.
    EXPECT_FALSE(LeistungsdatenAendernFuerSchueler(lehrer, std::nullopt, 5, 7));
}

TEST(Bearbeitbarkeit, VocationalPromotionPairs)
{
    struct Fall
    {
        const char *gliederung, *jahrgang;
        bool an;
    };
    // The permitted grade depends on the code before it: "03" is refused for C01 but allowed for
    // A16, and "01" is allowed for D02 but refused for D03. An empty code is refused, and a code
    // in lower case must still be recognised.
    const Fall faelle[] = {{"C01", "02", true}, {"C01", "03", false}, {"A16", "03", true},
                           {"B09", "02", true}, {"B09", "03", false}, {"B10", "03", true},
                           {"D02", "01", true}, {"D02", "02", false}, {"D03", "01", false},
                           {"", "01", false},   {"c01", "01", true}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.gliederung) + "/" + f.jahrgang);
        EXPECT_EQ(BKVersetzungErlaubt(QString::fromUtf8(f.gliederung), QString::fromUtf8(f.jahrgang)), f.an);
        TAbschnittEingabe e;
        e.SF = sfBK;
        // Right 23 opens the term page whatever the term or lock, so the pair alone is left to
        // decide whether the action is enabled.
        e.Recht23 = true;
        e.Gliederung = QString::fromUtf8(f.gliederung);
        e.ASDJahrgang = QString::fromUtf8(f.jahrgang);
        const auto r = AbschnittBearbeitbarSetzen(e);
        const TControlZustand &v = r.controls.at(QStringLiteral("Act_ZeugnisAbs_Versetzungs"));
        EXPECT_EQ(v.enabled, f.an);
        // The caption has to be the same for allowed and refused pairs; only the enabled state may
        // change.
        EXPECT_EQ(v.caption, QStringLiteral("Versetzungs-Berechnung"));
    }
    // the page "BK-Abschluss" shown: never
    TAbschnittEingabe e;
    e.SF = sfBK;
    e.Recht23 = true;
    e.BKAbschlussSichtbar = true;
    // C01 with 02 is an allowed pair in the table above, so the refusal expected here can come
    // only from BKAbschlussSichtbar.
    e.Gliederung = QStringLiteral("C01");
    e.ASDJahrgang = QStringLiteral("02");
    EXPECT_EQ(aktiv(AbschnittBearbeitbarSetzen(e).controls, "Act_ZeugnisAbs_Versetzungs"), false);
}

TEST(Bearbeitbarkeit, PrimaryRecommendationIsTypedInTheFirstTermOfGradeFourOnly)
{
    // Both rules act on the one memo: the editing permission enables it, the current-term page
    // opens it for typing; only together do they let the office write the recommendation.
    struct Fall
    {
        const char *jahrgang;
        int abschnitt;
        bool schreibbar;
    };
    const Fall faelle[] = {{"04", 1, true}, {"04", 2, false}, {"03", 1, false}, {"03", 2, false}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.jahrgang) + "/" + std::to_string(f.abschnitt));
        TAbschnittEingabe e;
        // Administrator rights rule out a refusal for lack of permission, leaving grade and term
        // as the deciding values.
        e.IstAdmin = true;
        e.PrimarBemerkungen = true;
        e.ASDJahrgang = QString::fromUtf8(f.jahrgang);
        e.Abschnitt = f.abschnitt;
        const std::optional<bool> freigegeben =
            aktiv(AbschnittBearbeitbarSetzen(e).controls, "memEmpfehlungGS");
        // Stops before the optional is dereferenced below; reading an empty one would be undefined
        // behaviour.
        ASSERT_TRUE(freigegeben.has_value());

        // The page rule gets the same grade and term as the permission rule but reports the memo
        // under another key, so the two results are looked up separately and combined by hand.
        TAbschnittSeitenEingabe s;
        s.SekStufe = QStringLiteral("Pr");
        s.ASDJahrgang = e.ASDJahrgang;
        s.Abschnitt = f.abschnitt;
        const TLayoutZustand seite = AbschnittSeiteAnpassen(s);
        const auto memo = seite.find(QStringLiteral("mmoEmpfFOrtsAktHJPr"));
        ASSERT_NE(memo, seite.end());
        ASSERT_TRUE(memo->second.readOnly.has_value());
        // Writing needs enabled and not read-only. For 04/1 that is true and not false, hence
        // writable; for 04/2 one closing rule would satisfy this line, which is why the next one
        // checks the permission by itself.
        EXPECT_EQ(*freigegeben && !*memo->second.readOnly, f.schreibbar);
        EXPECT_EQ(*freigegeben, f.schreibbar) << "the permission must not close what the page opens";
    }
}

TEST(Bearbeitbarkeit, VocationalFinalExamPage)
{
    struct Fall
    {
        const char *name;
        bool recht23, gesperrt;
        int abschnitt;
        const char *gliederung;
        bool erlaubt, leistungenHolen;
        const char *titel;
    };
    // Unlike on the term page, a student's lock wins over right 23 here, and only the lock changes
    // the group title; an earlier term closes the page under the plain title. D03 keeps the page
    // open yet disables fetching the grades.
    const Fall faelle[] = {
        {"current term", false, false, 5, "C01", true, true, "Fächer"},
        {"earlier term", false, false, 4, "C01", false, false, "Fächer"},
        {"earlier term, right 23", true, false, 4, "C01", true, true, "Fächer"},
        {"locked beats right 23", true, true, 5, "C01", false, false, "Fächer (Noteneingabe gesperrt)"},
        {"D03", false, false, 5, "D03", true, false, "Fächer"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        TBKAbschlussEingabe e;
        e.Recht23 = f.recht23;
        e.NotenGesperrt = f.gesperrt;
        e.SchuelerAbschnitt = f.abschnitt;
        e.AktuellerAbschnitt = 5;
        const auto r = BKAbschlussBearbeitbarSetzen(e, true, QString::fromUtf8(f.gliederung));
        EXPECT_EQ(r.Erlaubt, f.erlaubt);
        EXPECT_EQ(aktiv(r.controls, "btnBKAbschlussBerechnen"), f.erlaubt);
        EXPECT_EQ(aktiv(r.controls, "btnBKLeistungenHolen"), f.leistungenHolen);
        EXPECT_EQ(sichtbarIn(r.controls, "btnBKZulassung"), f.erlaubt);
        EXPECT_EQ(r.controls.at("gbBKFaecher").caption, QString::fromUtf8(f.titel));
    }
}

TEST(Bearbeitbarkeit, PageSwitches)
{
    struct Fall
    {
        TBearbeitSeite seite;
        bool erlaubt, autoEditAus, recht82, recht13;
        const char *datenquelle;
        bool autoEdit;
        const char *name;
        // nullopt means that the rule must not decide on this control, which is different from
        // expecting it to be disabled.
        std::optional<bool> aktivErwartet;
        const char *loeschen;
        std::optional<bool> loeschenSichtbar;
    };
    // In the guardian rows the delete button needs both the permission and right 13: the third row
    // has the right but not the permission, and stays without it. btnErzOrtHinzu follows right 82
    // on an open page. Switching AutoEdit off takes effect for the guardians but not for
    // Leistungen, whose last row still expects true.
    const Fall faelle[] = {
        {TBearbeitSeite::Erzieher, true, false, false, true, "dsSchuelerErzAdr", true, "btnErzOrtHinzu",
         false, "navErzAdr.Loeschen", true},
        {TBearbeitSeite::Erzieher, true, true, true, false, "dsSchuelerErzAdr", false, "btnErzOrtHinzu", true,
         "navErzAdr.Loeschen", false},
        {TBearbeitSeite::Erzieher, false, false, true, true, "dsSchuelerErzAdr", false,
         "btnSchuelerAdresseUebernehmen", false, "navErzAdr.Loeschen", false},
        {TBearbeitSeite::Telefon, true, false, false, true, "dsSchuelerTelNr", true, "grdTelNr.#0", false,
         "navTelNr.Loeschen", true},
        // the school career ignores AutoEditDisabled and has no delete rule
        {TBearbeitSeite::Laufbahn, true, true, false, true, "dsSchuelerAbgaenge", true, "gbNeueSchule", true,
         "navAlleSchulen.Loeschen", std::nullopt},
        {TBearbeitSeite::Sprachenfolge, false, false, false, true, "dsSchuelerSprachenfolge", false,
         "btnReferenzniveauBerechnen", false, "navSprachenfolge.Loeschen", false},
        {TBearbeitSeite::Leistungen, true, true, false, false, "dsSchuelerLeistungen", true, "navFachAktHJ",
         std::nullopt, "x.Loeschen", std::nullopt},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.datenquelle);
        // The three options are passed by position and are all bool, so a changed field order
        // would still compile and silently mix up the rights.
        const TSeitenSchalter s =
            SeiteBearbeitbarSetzen(f.seite, f.erlaubt, {f.autoEditAus, f.recht82, f.recht13});
        EXPECT_EQ(s.Datenquelle, QString::fromUtf8(f.datenquelle));
        EXPECT_EQ(s.AutoEdit, f.autoEdit);
        // Both sides are optionals, and two empty ones compare equal; that is how the nullopt rows
        // pass.
        EXPECT_EQ(aktiv(s.controls, f.name), f.aktivErwartet);
        EXPECT_EQ(sichtbarIn(s.controls, f.loeschen), f.loeschenSichtbar);
    }
    EXPECT_EQ(LeistungenBearbeitbarSetzen(false, {}).DarfAnzahlAendern, false);
}

TEST(Bearbeitbarkeit, StylesFontsAndTexts)
{
    const auto luna = StilFarbenSetzen(QStringLiteral("mtn_luna"));
    ASSERT_TRUE(luna);
    EXPECT_EQ(luna->Hover, QColor(0x3C, 0x65, 0xA4)); // $A4653C: blue A4, green 65, red 3C
    EXPECT_EQ(luna->RibbonStil, QStringLiteral("Office2007Luna"));
    const auto light = StilFarbenSetzen(QStringLiteral("Light"));
    ASSERT_TRUE(light);
    EXPECT_EQ(light->Schrift, QColor(Qt::black));
    EXPECT_EQ(light->SubGedrueckt, QColor(0xBD, 0xBD, 0xBD));
    EXPECT_EQ(StilFarbenSetzen(QStringLiteral("Silver"))->Schrift, QColor(Qt::white));
    // An unknown style yields an empty result in the one-argument form, while the form with a
    // fallback returns the fallback's colours. The lower-case "silver" must find its own hover
    // colour rather than Luna's, so the lookup ignores case.
    EXPECT_FALSE(StilFarbenSetzen(QStringLiteral("Carbon")));
    EXPECT_EQ(StilFarbenSetzen(QStringLiteral("Carbon"), *luna).Hover, luna->Hover);
    EXPECT_EQ(StilFarbenSetzen(QStringLiteral("silver"), *luna).Hover, QColor(0xB8, 0xB8, 0xB8));

    EXPECT_EQ(BackstageSchriftAnpassen(144).EintragHoehe, 25);
    // Scaling the 25 from the line above by 96/144 gives 16.67, so 17 is the rounded height;
    // cutting off the fraction would give 16.
    EXPECT_EQ(BackstageSchriftAnpassen(96).EintragHoehe, 17);
    EXPECT_EQ(BackstageSchriftAnpassen(144).TitelGroesse, 14);

    EXPECT_EQ(WerkzeugSeiteZeigen(QStringLiteral("Fotos neu skalieren"), 600, 0).Erklaerung,
              QStringLiteral(
                  "Es werden alle Fotos neu skaliert, deren Höhe oder Breite größer ist als 600 Pixel."));
    EXPECT_TRUE(WerkzeugSeiteZeigen(QStringLiteral("Aufnahmejahr für Neueingaben zurücksetzen"), 0, 2)
                    .Erklaerung.contains(QStringLiteral("für nächsten Abschnitt")));
    // An unknown page name is tolerated and leaves the start text empty.
    EXPECT_TRUE(WerkzeugSeiteZeigen(QStringLiteral("Unbekannt"), 0, 0).StartText.isEmpty());
}

TEST(Bearbeitbarkeit, ReferenceLevels)
{
    const QStringList server = {"A1", "B1"};
    struct Fall
    {
        const char *sprache;
        TSchulForm sf;
        QStringList eintraege, schluessel;
    };
    // Entries and keys run in parallel, index by index, with "--" first. Server levels are their
    // own keys, while the ancient languages have short ones, such as "Latinum" with "L". Asking
    // for "L" or "G" replaces the server levels in the sfGE and sfWB rows, but with sfR "L" falls
    // back to them.
    const Fall faelle[] = {
        {"ALLE", sfG, {"--", "A1", "B1"}, {"--", "A1", "B1"}},
        {"ALLE",
         sfGY,
         {"--", "A1", "B1", "Latinum", "kleines Latinum", "Graecum", "Hebraiucum"},
         {"--", "A1", "B1", "L", "KL", "G", "H"}},
        {"L", sfGE, {"--", "Latinum", "kleines Latinum"}, {"--", "L", "KL"}},
        {"G", sfWB, {"--", "Graecum"}, {"--", "G"}},
        {"L", sfR, {"--", "A1", "B1"}, {"--", "A1", "B1"}},
        {"E", sfGY, {"--", "A1", "B1"}, {"--", "A1", "B1"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.sprache);
        const auto r = ReferenzNiveausSetzen(QString::fromUtf8(f.sprache), f.sf, server);
        EXPECT_EQ(r.Eintraege, f.eintraege);
        EXPECT_EQ(r.Schluessel, f.schluessel);
    }
    EXPECT_EQ(BilingualeSprachenHolen(true).Niveaus.first(), QStringLiteral("C1"));
    EXPECT_EQ(BilingualeSprachenHolen(false).Niveaus.first(), QStringLiteral("B2/C1"));
    EXPECT_EQ(BilingualeSprachenHolen(false).Niveaus.size(), 12);
}

// The registration runs behind the layout and switches the pages that exist by their names.
TEST(Bearbeitbarkeit, RegisteredBehindTheLayout)
{
    QWidget root;
    auto *hoch = new QPushButton(&root);
    hoch->setObjectName(QStringLiteral("btnErzAdrHoch"));
    auto *nav = new QWidget(&root);
    nav->setObjectName(QStringLiteral("navErzAdr"));
    // A child of nav, not of root: the rules address it as "navErzAdr.Loeschen", so the name is
    // resolved inside its navigator.
    auto *loeschen = new QPushButton(nav);
    loeschen->setObjectName(QStringLiteral("Loeschen"));
    auto *alle = new QGroupBox(&root);
    alle->setObjectName(QStringLiteral("gbAlleSchulen"));
    QMap<QString, bool> autoEdit;

    // The callback captures root and autoEdit by reference, so it must not run once this test has
    // returned.
    BearbeitbarkeitRegistrieren([&] {
        TBearbeitKontext k;
        k.Wurzel = &root;
        k.Optionen.Recht13 = true;
        k.AutoEdit = [&](const QString &ds, bool an) { autoEdit[ds] = an; };
        return k;
    });
    TLayoutEingabe e; // no user: nothing may be edited
    LayoutAnpassenUndAnwenden(&root, e);
    EXPECT_FALSE(hoch->isEnabled());
    EXPECT_FALSE(nav->isEnabled());
    // root is never shown, so isVisible() would be false for all its children. isHidden() reports
    // only an explicit hide and can tell the two states apart.
    EXPECT_TRUE(loeschen->isHidden());
    EXPECT_TRUE(alle->isHidden());
    // The default is the opposite of the expected value, so a callback that was never called for
    // this data source fails the check.
    EXPECT_EQ(autoEdit.value(QStringLiteral("dsSchuelerErzAdr"), true), false);

    // The same widgets go through a second pass, which proves that the rules also switch controls
    // back on and do not merely close them.
    e.IsAdmin = true;
    LayoutAnpassenUndAnwenden(&root, e);
    EXPECT_TRUE(hoch->isEnabled());
    EXPECT_TRUE(nav->isEnabled());
    EXPECT_FALSE(loeschen->isHidden());
    EXPECT_FALSE(alle->isHidden());
    EXPECT_TRUE(autoEdit.value(QStringLiteral("dsSchuelerErzAdr")));
    // Has to stay behind the last layout call, since the checks above depend on the registered
    // callback.
    LayoutFolgenRegistrieren({});
}

TEST(Bearbeitbarkeit, WidthsFollowTheContainer)
{
    QWidget laufbahn;
    laufbahn.resize(500, 300);
    auto *gruppe = new QGroupBox(&laufbahn);
    gruppe->setObjectName(QStringLiteral("gbInnen"));
    auto *feld = new QPushButton(gruppe); // nested: found too
    feld->setObjectName(QStringLiteral("ed_Schule"));
    feld->resize(50, 20);
    auto *ohne = new QPushButton(&laufbahn);
    ohne->setObjectName(QStringLiteral("btnOhne"));
    ohne->resize(50, 20);
    // The null container is skipped, and the result counts the adjusted controls: ed_Schule is
    // one, btnOhne is none.
    EXPECT_EQ(BreitenAnpassen({&laufbahn, nullptr}), 1);
    // The width is taken from the container passed in, not from the group box that directly holds
    // the field: 500 wide without margins gives 480.
    EXPECT_EQ(feld->width(), laufbahn.contentsRect().width() - 20);
    EXPECT_EQ(ohne->width(), 50);
    // The limit is inclusive: 1400 already asks for an adjustment, 1399 does not.
    EXPECT_TRUE(BreitenAnpassenNoetig(1400));
    EXPECT_FALSE(BreitenAnpassenNoetig(1399));
}
