/*
 * Works out which controls of the student pages are enabled, visible or read-only, and also
 * supplies menu colours, font sizes, level lists and tool texts. The rule functions touch no
 * widget: they fill a TLayoutZustand keyed by object name, or another plain result, and hand it
 * back. BearbeitbarkeitAnwenden puts such a result on the window through LayoutAnwenden and passes
 * the edit-by-typing flag to a callback. Once BearbeitbarkeitRegistrieren has been called, each
 * layout result handed to the registered function runs through LayoutFolgenAusfuehren, which sets
 * the pages' editability first and then the follow-up calls.
 */
#include "mainwindow/bearbeitbarkeit.h"

#include <QToolBar>
#include <QWidget>
#include <cmath>

#include "mainwindow/layoutsitzung.h"
#include "signin/backstagemenu.h"
#include "ui/ribbon.h"

namespace mainwindow {

namespace {

struct TSeitenNamen
{
    const char *datenquelle;
    const char *navigator;
    std::initializer_list<const char *> weitere; // enabled as allowed
};

// Writes the flag under each name and leaves all other names out of the state. A later call for
// the same name overwrites the earlier one, which the rules below use for their exceptions.
void bbAktiv(TLayoutZustand &z, std::initializer_list<const char *> namen, bool an)
{
    for (const char *n : namen)
        z[QString::fromUtf8(n)].enabled = an;
}

void bbSichtbar(TLayoutZustand &z, std::initializer_list<const char *> namen, bool an)
{
    for (const char *n : namen)
        z[QString::fromUtf8(n)].visible = an;
}

bool bbIn(TSchulForm sf, std::initializer_list<TSchulForm> liste)
{
    for (TSchulForm s : liste)
        if (s == sf)
            return true;
    return false;
}

} // namespace

// Turns one page's permission into switches without touching a widget; BearbeitbarkeitAnwenden
// carries them out. Only the controls named for the page get an entry, so the result says nothing
// about the rest of the window.
TSeitenSchalter SeiteBearbeitbarSetzen(TBearbeitSeite seite, bool erlaubt, const TBearbeitOptionen &o)
{
    TSeitenSchalter s;
    // An alias, so that whatever the helpers write lands directly in the returned result.
    TLayoutZustand &z = s.controls;
    // The navigator's delete button shows only when the page is editable; it never shows
    // without the delete right, which the layout already tested.
    auto navigator = [&](const char *nav) {
        const QString n = QString::fromUtf8(nav);
        z[n].enabled = erlaubt;
        z[n + QStringLiteral(".Loeschen")].visible = erlaubt && o.Recht13;
    };
    // AutoEditDisabled stops only editing by typing. With erlaubt true and AutoEditDisabled true,
    // the navigator and the buttons stay enabled while AutoEdit is false.
    const bool autoEdit = erlaubt && !o.AutoEditDisabled;
    switch (seite) {
    case TBearbeitSeite::Erzieher:
        s.Datenquelle = QStringLiteral("dsSchuelerErzAdr");
        s.AutoEdit = autoEdit;
        navigator("navErzAdr");
        bbAktiv(z, {"btnErzAdrHoch", "btnErzAdrRunter", "btnSchuelerAdresseUebernehmen"}, erlaubt);
        // Adding a place or district needs Recht82 on top of the page's permission, so these two
        // buttons can be disabled while the arrows beside them work.
        bbAktiv(z, {"btnErzOrtHinzu", "btnErzOrtsteilHinzu"}, erlaubt && o.Recht82);
        break;
    case TBearbeitSeite::Telefon:
        s.Datenquelle = QStringLiteral("dsSchuelerTelNr");
        s.AutoEdit = autoEdit;
        navigator("navTelNr");
        bbAktiv(z, {"btnTelNrHoch", "btnTelNrRunter"}, erlaubt);
        // This one part of the grid needs Recht82 as well; it has its own key, so the grid itself
        // gets no entry here.
        z[QStringLiteral("grdTelNr.#0")].enabled = erlaubt && o.Recht82;
        break;
    case TBearbeitSeite::Laufbahn:
        // edit by typing follows the flag alone; no delete-button rule here
        s.Datenquelle = QStringLiteral("dsSchuelerAbgaenge");
        s.AutoEdit = erlaubt;
        z[QStringLiteral("navAlleSchulen")].enabled = erlaubt;
        bbAktiv(z,
                {"gbVorherigeSchule", "btnSchuleHinzu", "btnLSAdresse", "gbNeueSchule", "btnSchuleNeuHinzu",
                 "btnAdresseZS", "gbWechselIntern", "btnDatenWeitergeben"},
                erlaubt);
        // Hidden rather than disabled: without permission the whole group disappears, while the
        // boxes above stay visible and greyed.
        z[QStringLiteral("gbAlleSchulen")].visible = erlaubt;
        break;
    case TBearbeitSeite::Vermerke:
        s.Datenquelle = QStringLiteral("dsSchuelerVermerke");
        s.AutoEdit = autoEdit;
        navigator("navSchuelerVermerke");
        break;
    case TBearbeitSeite::Sprachenfolge:
        s.Datenquelle = QStringLiteral("dsSchuelerSprachenfolge");
        s.AutoEdit = autoEdit;
        navigator("navSprachenfolge");
        bbAktiv(z, {"btnReferenzniveauBerechnen"}, erlaubt);
        break;
    case TBearbeitSeite::AllgAdressen:
        s.Datenquelle = QStringLiteral("dsSchueler_AllgAdr");
        s.AutoEdit = autoEdit;
        navigator("navAllgAdr");
        bbAktiv(z,
                {"gbBeschaeftigung", "btnAllgAdrHoch", "btnAllgAdrRunter", "btnAnsprechpartnerHinzu",
                 "btnAnsprechpartnerInfo"},
                erlaubt);
        break;
    // This page puts nothing into controls. Its permission travels only in AutoEdit and
    // DarfAnzahlAendern, and BearbeitbarkeitAnwenden passes on just the first, so a caller that
    // needs the second must read it from the result.
    case TBearbeitSeite::Leistungen:
        s.Datenquelle = QStringLiteral("dsSchuelerLeistungen");
        s.AutoEdit = erlaubt;
        s.DarfAnzahlAendern = erlaubt;
        break;
    }
    return s;
}

// Translates a layout group name into a page; the two differ in places, as "Schulbesuch" gives
// Laufbahn and "Beschaeftigung" gives AllgAdressen. The match is exact, including case. Leistungen
// has no group, so the layout follow-ups never reach that page. An unknown group gives no value
// and the caller skips it.
std::optional<TBearbeitSeite> BearbeitSeiteZuGruppe(const QString &gruppe)
{
    static const std::map<QString, TBearbeitSeite> gruppen = {
        {QStringLiteral("Erzieher"), TBearbeitSeite::Erzieher},
        {QStringLiteral("Telefon"), TBearbeitSeite::Telefon},
        {QStringLiteral("Schulbesuch"), TBearbeitSeite::Laufbahn},
        {QStringLiteral("Sprachenfolge"), TBearbeitSeite::Sprachenfolge},
        {QStringLiteral("Beschaeftigung"), TBearbeitSeite::AllgAdressen},
        {QStringLiteral("Vermerke"), TBearbeitSeite::Vermerke},
    };
    const auto it = gruppen.find(gruppe);
    if (it == gruppen.end())
        return std::nullopt;
    return it->second;
}

// Adds no rule of its own: the answer is that of LeistungsdatenAendernErlaubt for the same
// arguments.
bool LeistungsdatenAendernFuerSchueler(const TBenutzerRechte &benutzer,
                                       const std::optional<TLeistungsSchuelerZeile> &zeile,
                                       int aktuellerAbschnitt, int klassen_id)
{
    return LeistungsdatenAendernErlaubt(benutzer, zeile, aktuellerAbschnitt, klassen_id);
}

// Looks the pair up in a fixed table of Gliederung and permitted grades. The Gliederung is trimmed
// and upper-cased, the grade only trimmed: " b09 " with "02" gives true, "B01" with "02" gives
// false. A Gliederung that is not in the table, an empty one included, gives false.
bool BKVersetzungErlaubt(const QString &gliederung, const QString &asdJahrgang)
{
    static const std::map<QString, QStringList> paare = {
        {QStringLiteral("A01"), {"01", "02", "03"}},
        {QStringLiteral("A02"), {"01", "02", "03"}},
        {QStringLiteral("A03"), {"01", "02", "03"}},
        {QStringLiteral("A04"), {"01", "02", "03"}},
        {QStringLiteral("A16"), {"01", "02", "03"}},
        {QStringLiteral("B01"), {"01"}},
        {QStringLiteral("B02"), {"01"}},
        {QStringLiteral("B08"), {"01"}},
        {QStringLiteral("B09"), {"01", "02"}},
        {QStringLiteral("B10"), {"01", "02", "03"}},
        {QStringLiteral("C01"), {"01", "02"}},
        {QStringLiteral("C02"), {"01"}},
        {QStringLiteral("C03"), {"01"}},
        {QStringLiteral("C05"), {"01"}},
        {QStringLiteral("C13"), {"01"}},
        {QStringLiteral("D01"), {"01"}},
        {QStringLiteral("D02"), {"01"}},
    };
    const auto it = paare.find(gliederung.trimmed().toUpper());
    return it != paare.end() && it->second.contains(asdJahrgang.trimmed());
}

// Decides for the current-term page in two stages: first whether the term's general data may be
// edited, then, with the grade lock added, whether the subjects may. Example: a user without admin
// status or Recht23 who may change the grades, row and current term both 7, NotenGesperrt set:
// Bearbeitbar is true, but FaecherBearbeitbar is false and the absence grid is read-only.
TAbschnittErgebnis AbschnittBearbeitbarSetzen(const TAbschnittEingabe &e)
{
    TAbschnittErgebnis r;
    TLayoutZustand &z = r.controls;
    const bool alleNoten = e.IstAdmin || e.Recht23;
    r.Gesperrt = e.NoteneingabeGesperrt || e.NotenGesperrt;
    // The test against 0 keeps a row without a term from counting as current when the current term
    // is 0 too.
    bool bearbeitbar = alleNoten ? true
                                 : e.LeistungsdatenAendern && e.ZeileAbschnitt != 0 &&
                                       e.ZeileAbschnitt == e.AktuellerAbschnitt;
    // Admins and holders of Recht23 are not bound by the grade lock. It must be lifted before the
    // grids and panels below read Gesperrt.
    if (alleNoten)
        r.Gesperrt = false;
    // Stored before the lock is folded in further down, so this field speaks for the general data
    // only.
    r.Bearbeitbar = bearbeitbar;

    bbAktiv(z,
            {"gbAllgAngaben1", "gbAllgAngaben2", "btnFehlStd", "btNruecktrittAktHJSISII",
             "btnSprungNachOben", "gbZeugnisAbschlussGS", "gbZeugnisAbschlussSek",
             "Act_ZeugnisAbs_Versetzungs", "Act_ZeugnisAbs_Nachpruefungen"},
            bearbeitbar);
    r.AutoEdit = bearbeitbar && !e.AutoEditDisabled;
    // Only the four writing buttons are hidden; the navigator's own entry is not set, so moving
    // between rows does not depend on this permission.
    for (const char *b : {".Einfuegen", ".Loeschen", ".Bearbeiten", ".Speichern"})
        z[QStringLiteral("navAbschnitt") + QString::fromUtf8(b)].visible = bearbeitbar;
    // Read-only instead of disabled, so the absences can still be looked at while the grades are
    // locked.
    z[QStringLiteral("grdFehlzeiten")].readOnly = r.Gesperrt || !bearbeitbar;

    // Must come after the general bbAktiv call, since it overwrites the enabled flag set there. At
    // a vocational school the action also needs a permitted pair of Gliederung and grade, and is
    // off while the BK final page is visible.
    if (istBerufsbildend(e.SF)) {
        TControlZustand &v = z[QStringLiteral("Act_ZeugnisAbs_Versetzungs")];
        v.caption = QStringLiteral("Versetzungs-Berechnung");
        v.enabled = bearbeitbar && !e.BKAbschlussSichtbar && BKVersetzungErlaubt(e.Gliederung, e.ASDJahrgang);
    }
    // The entry is written for every school form, so the action is actively hidden wherever the
    // form or the grade does not fit.
    z[QStringLiteral("Act_ZeugnisAbs_Versetzungs_SpielModus")].visible =
        bearbeitbar && bbIn(e.SF, {sfGE, sfSK, sfGM, sfPS}) &&
        (e.ASDJahrgang == QLatin1String("09") || e.ASDJahrgang == QLatin1String("10"));
    z[QStringLiteral("pnlGesamtnoten")].enabled = !r.Gesperrt;

    // From here on bearbeitbar includes the lock, which affects the subject buttons but not the
    // general fields already set above. For admins and Recht23 it stays true.
    if (!alleNoten)
        bearbeitbar = bearbeitbar && !r.Gesperrt;
    r.FaecherBearbeitbar = bearbeitbar;
    bbAktiv(z, {"btnFaecherKopieren", "navFachAktHJ"}, bearbeitbar || e.Recht23);
    bbAktiv(z, {"btnZuweisungen", "btnKompetenzenHolen", "btnFachLoeschen", "btnAlleFaecherLoeschen"},
            bearbeitbar);

    // The last term depends on the school's division of the year: term 2 of 2 or term 4 of 4
    // qualifies, term 2 of 4 does not.
    const bool letzterAbschnitt = e.Abschnitt == e.AbschnitteProJahr;
    if (e.PrimarBemerkungen) {
        // The recommendation for the secondary school is written in the first term of grade 4
        // only; the current-term page opens the memo for typing there and nowhere else.
        z[QStringLiteral("memEmpfehlungGS")].enabled = e.ASDJahrgang == QLatin1String("04") && e.Abschnitt == 1;
        z[QStringLiteral("memFoerderBemGS")].enabled = e.HatFoerderschwerpunkt;
        z[QStringLiteral("memVersetzungBemGS")].enabled = letzterAbschnitt;
    }
    // When the flag is off, no entry is made for these memos, so the result leaves them as they
    // are.
    if (e.SekBemerkungen) {
        z[QStringLiteral("memVersetzungBem")].enabled = letzterAbschnitt;
        z[QStringLiteral("memFoerderBem")].enabled = e.HatFoerderschwerpunkt;
    }
    return r;
}

// Here the lock comes first and binds admins too, unlike in AbschnittBearbeitbarSetzen. Without a
// lock, admins and Recht23 keep the caller's erlaubt, and others also need the student's term to
// be the current one. The function can withdraw the permission but never grants one the caller
// refused.
TBKAbschlussErgebnis BKAbschlussBearbeitbarSetzen(const TBKAbschlussEingabe &e, bool erlaubt,
                                                  const QString &gliederung)
{
    TBKAbschlussErgebnis r;
    TLayoutZustand &z = r.controls;
    const bool gesperrt = e.NoteneingabeGesperrt || e.NotenGesperrt;
    if (gesperrt)
        erlaubt = false;
    else if (!e.IstAdmin && !e.Recht23)
        erlaubt = erlaubt && e.SchuelerAbschnitt != 0 && e.SchuelerAbschnitt == e.AktuellerAbschnitt;
    r.Erlaubt = erlaubt;

    bbAktiv(z,
            {"btnBKNotenUebertragen", "btnBKLeistungenHolen", "btnBKZulassung", "btnBKMuendlPruefungen",
             "btnBKAbschlussBerechnen", "gbBKAbschluss1", "gbBKAbschluss2", "gbBKThemen"},
            erlaubt);
    z[QStringLiteral("grdBKFaecher")].readOnly = !erlaubt;
    const bool bk = istBerufsbildend(e.SF);
    bbSichtbar(z, {"btnBKZulassung", "btnBKVorlNoten"}, erlaubt && bk);
    // The caption is written in both cases, so the hint about the lock goes away again once the
    // grades are unlocked.
    z[QStringLiteral("gbBKFaecher")].caption =
        gesperrt ? QStringLiteral("Fächer (Noteneingabe gesperrt)") : QStringLiteral("Fächer");
    const QString g = gliederung.trimmed().toUpper();
    // Has to follow the general bbAktiv call: for these two Gliederungen it switches three of the
    // buttons off again, even when editing is allowed.
    if (g == QLatin1String("D03") || g == QLatin1String("D04"))
        bbAktiv(z, {"btnBKLeistungenHolen", "btnBKZulassung", "btnBKMuendlPruefungen"}, false);
    return r;
}

// The lowest byte is red, the third is blue and the top byte is ignored. 0xA4653C therefore
// becomes red 60, green 101, blue 164; reading it as RGB would swap red and blue.
QColor FarbeAusBGR(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::optional<TStilFarben> StilFarbenSetzen(const QString &stilName)
{
    const QString n = stilName.trimmed().toUpper();
    // The braces fill TStilFarben by position, so the order of these seven values has to match the
    // order of its fields.
    auto farben = [](const char *stil, quint32 h, quint32 no, quint32 g, quint32 s, quint32 sh, quint32 sg) {
        return TStilFarben{QString::fromUtf8(stil), FarbeAusBGR(h),  FarbeAusBGR(no), FarbeAusBGR(g),
                           FarbeAusBGR(s),          FarbeAusBGR(sh), FarbeAusBGR(sg)};
    };
    if (n == QLatin1String("LUNA") || n == QLatin1String("MTN_LUNA"))
        return farben("Office2007Luna", 0xA4653C, 0x9A572B, 0x784012, 0xFFFFFF, 0xF2E1D5, 0xF2D5C2);
    if (n == QLatin1String("SILVER"))
        return farben("Office2007Silver", 0xB8B8B8, 0xA2A2A2, 0x828282, 0xFFFFFF, 0xE0E0E0, 0xBDBDBD);
    // Same greys as SILVER, but with black writing instead of white and another style name.
    if (n == QLatin1String("LIGHT"))
        return farben("Windows10", 0xB8B8B8, 0xA2A2A2, 0x828282, 0x000000, 0xE0E0E0, 0xBDBDBD);
    return std::nullopt;
}

// An unknown style name keeps the colours handed in, so a caller can always apply the result.
TStilFarben StilFarbenSetzen(const QString &stilName, const TStilFarben &bisher)
{
    return StilFarbenSetzen(stilName).value_or(bisher);
}

// Reads the menus' present colours first, so that an unknown style name writes the same ones back.
// The main menu is the source for the catalogue menu and the bar too; without it nothing is
// coloured, even if the others exist.
void StilFarbenAnwenden(const QString &stilName, TBackstageMenu *haupt, TBackstageMenu *unter,
                        TBackstageMenu *kataloge, QWidget *katalogLeiste)
{
    if (!haupt)
        return;
    TStilFarben bisher;
    bisher.Hover = haupt->ColorHovered();
    bisher.Normal = haupt->ColorNormal();
    bisher.Gedrueckt = haupt->ColorPressed();
    bisher.Schrift = haupt->ColorFont();
    if (unter) {
        bisher.SubHover = unter->ColorHovered();
        bisher.SubGedrueckt = unter->ColorPressed();
    }
    const TStilFarben f = StilFarbenSetzen(stilName, bisher);
    for (TBackstageMenu *m : {haupt, kataloge}) {
        if (!m)
            continue;
        m->setColorHovered(f.Hover);
        m->setColorNormal(f.Normal);
        m->setColorPressed(f.Gedrueckt);
        m->setColorFont(f.Schrift);
    }
    // The sub-menu gets only its own hover and pressed colours; its normal and font colours are
    // left alone.
    if (unter) {
        unter->setColorHovered(f.SubHover);
        unter->setColorPressed(f.SubGedrueckt);
    }
    if (katalogLeiste) {
        // the bar's caption stays legible on the menu's colour
        QPalette p = katalogLeiste->palette();
        p.setColor(QPalette::Window, f.Normal);
        p.setColor(QPalette::WindowText, f.Schrift);
        katalogLeiste->setPalette(p);
        // A plain widget does not paint its palette background by default, so without this the new
        // Window colour would not show.
        katalogLeiste->setAutoFillBackground(true);
    }
}

// Finds the menus and the catalogue bar by object name, so renaming one leaves it uncoloured.
// Menus that are not found are passed on as null, which the other overload accepts.
void StilFarbenAnwenden(const QString &stilName, QWidget *fenster)
{
    if (!fenster)
        return;
    const auto menu = [fenster](const char *name) {
        return fenster->findChild<TBackstageMenu *>(QString::fromLatin1(name));
    };
    StilFarbenAnwenden(stilName, menu("BackstageMainMenu"), menu("BackstageSubMenu"), menu("bsmCatalogs"),
                       fenster->findChild<QWidget *>(QStringLiteral("layKataloge")));
    const TRibbon *ribbon = fenster->findChild<TRibbon *>();
    // The ribbon's actual theme takes precedence for the tool bars; the style name decides only in
    // a window without a ribbon.
    WerkzeugleistenStilSetzen(fenster, ribbon ? ribbon->themeStyle() : TRibbon::StyleForThemeName(stilName));
}

void WerkzeugleistenStilSetzen(QWidget *fenster, TRibbonStyle stil)
{
    if (!fenster)
        return;
    const QString blatt = TRibbon::ToolBarStyleSheet(stil);
    for (QToolBar *leiste : fenster->findChildren<QToolBar *>())
        leiste->setStyleSheet(blatt);
}

// The row height is the title size converted from 96 dpi to the given resolution, plus a fifth for
// spacing: at 96 dpi 1.2 times TitelGroesse, at 144 dpi 1.8 times, rounded. The calculation runs
// in double so that no fraction is lost before rounding.
TBackstageSchrift BackstageSchriftAnpassen(int dpi)
{
    TBackstageSchrift s;
    s.EintragHoehe = int(std::lround(double(dpi) * s.TitelGroesse / 96.0 * 1.2));
    return s;
}

// Builds two parallel lists, texts and keys, in which equal positions belong together; "--" is the
// first entry of both. "L" at a sfGY school gives "--", "Latinum", "kleines Latinum" with the keys
// "--", "L", "KL". At a school form without certificates "L" falls through to the server's levels,
// like any other language.
TReferenzNiveaus ReferenzNiveausSetzen(const QString &sprache, TSchulForm sf,
                                       const QStringList &serverNiveaus)
{
    TReferenzNiveaus r;
    // Entries are added only through this helper, which keeps both lists the same length.
    auto dazu = [&r](const QString &text, const QString &key) {
        r.Eintraege << text;
        r.Schluessel << key;
    };
    dazu(QStringLiteral("--"), QStringLiteral("--"));
    const bool zertifikate = bbIn(sf, {sfGE, sfGY, sfWB});
    auto alleZertifikate = [&] {
        dazu(QStringLiteral("Latinum"), QStringLiteral("L"));
        dazu(QStringLiteral("kleines Latinum"), QStringLiteral("KL"));
        dazu(QStringLiteral("Graecum"), QStringLiteral("G"));
        dazu(QStringLiteral("Hebraiucum"), QStringLiteral("H"));
    };
    auto server = [&] {
        for (const QString &k : serverNiveaus)
            dazu(k, k);
    };
    const QString s = sprache.trimmed().toUpper();
    if (s == QLatin1String("ALLE")) {
        server();
        if (zertifikate)
            alleZertifikate();
    } else if (zertifikate && s == QLatin1String("L")) {
        dazu(QStringLiteral("Latinum"), QStringLiteral("L"));
        dazu(QStringLiteral("kleines Latinum"), QStringLiteral("KL"));
    } else if (zertifikate && s == QLatin1String("G")) {
        dazu(QStringLiteral("Graecum"), QStringLiteral("G"));
    } else if (zertifikate && s == QLatin1String("H")) {
        dazu(QStringLiteral("Hebraiucum"), QStringLiteral("H"));
    } else {
        server();
    }
    return r;
}

// Rows in the bilingual catalogue do two things: they show the panel and put "C1" at the top of
// the levels. The list runs from the highest level down and, unlike ReferenzNiveausSetzen, ends
// with "--".
TBilingual BilingualeSprachenHolen(bool bilingualKatalogHatZeilen)
{
    TBilingual b;
    b.PanelSichtbar = bilingualKatalogHatZeilen;
    if (b.PanelSichtbar)
        b.Niveaus << QStringLiteral("C1");
    b.Niveaus << QStringList{"B2/C1", "B2", "B1/B2", "B1+", "B1", "A2/B1",
                             "A2+",   "A2", "A1/A2", "A1+", "A1", "--"};
    return b;
}

// Picks heading and explanation by the action's caption. The comparison is exact apart from outer
// blanks, so a changed caption must be changed here too or the action loses its page. maxPixelFoto
// is used only by the photo text, aufnahmeart only by the admission text.
TWerkzeugSeite WerkzeugSeiteZeigen(const QString &aktionsTitel, int maxPixelFoto, int aufnahmeart)
{
    const QString t = aktionsTitel.trimmed();
    if (t == QStringLiteral("Automatische Prozesse ausführen"))
        return {
            QStringLiteral("Automatische Prozesse starten"),
            QStringLiteral("Es werden die automatischen Prozesse (z.B. Volljährigkeitsberechung) aufgerufen. "
                           "Diese Prozesse werden normalerweise auch beim ersten Programmstart eines Tages "
                           "ausgeführt, können hier aber auch manuell gestartet werden.")};
    if (t == QStringLiteral("Fehlende Abschnittsdaten anlegen"))
        return {QStringLiteral("Abschnitte prüfen und ggf. anlegen"),
                QStringLiteral(
                    "Es wird geprüft, ob es für alle Schüler mit Status \"Aktiv\" einen Eintrag für den "
                    "aktuellen Abschnitt (Halbjahr, Quartal, Semester) gibt. Falls ein solcher nicht "
                    "existiert, wird er mit den aktuellen Angaben bei den Individualdaten (z.B. "
                    "Jahrgang, Klasse) angelegt. Wenn schon ein Eintrag für den aktuellen Abschnitt "
                    "existiert, so wird dieser nicht verändert.")};
    if (t == QStringLiteral("Fotos neu skalieren"))
        return {QStringLiteral("Fotos neu skalieren"),
                QStringLiteral(
                    "Es werden alle Fotos neu skaliert, deren Höhe oder Breite größer ist als %1 Pixel.")
                    .arg(maxPixelFoto)};
    if (t == QStringLiteral("Transaktionsprotokoll verwenden"))
        return {QStringLiteral("Transaktionsprotokoll aktivieren"),
                QStringLiteral(
                    "Wenn das Transaktionsprotokoll aktiviert wird, werden anschließend fehlgeschlagene "
                    "Datenbankbefehle protokolliert. Dies kann zur Fehleranalyse hilfreich sein. Das "
                    "Prokoll kann über \"Werkzeuge>>Transaktionsprotokoll zeigen\" angezeigt werden.")};
    if (t == QStringLiteral("Schulpflicht autom. setzen zum Sj.-Ende"))
        return {
            QStringLiteral("Schulpflicht prüfen"),
            QStringLiteral("Es wird die Erfüllung der Schulpflicht geprüft und eingetragen, bezogen auf das "
                           "Ende des aktuellen Schuljahres.")};
    if (t == QStringLiteral("Aufnahmejahr für Neueingaben zurücksetzen")) {
        QString text;
        switch (aufnahmeart) {
        case 1:
            text = QStringLiteral("Die derzeit eingestellte Aufnahmeart (\"für aktuellen Abschnitt\") wird "
                                  "zurückgesetzt. Damit sind anschließend auch Aufnahmen für die nächsten "
                                  "Abschnitte möglich.");
            break;
        case 2:
            text = QStringLiteral("Die derzeit eingestellte Aufnahmeart (\"für nächsten Abschnitt\") wird "
                                  "zurückgesetzt. Damit sind anschließend auch Aufnahmen für den aktuellen "
                                  "Abschnitt möglich.");
            break;
        case 3:
            text = QStringLiteral("Die derzeit eingestellte Aufnahmeart (\"für nächsteS Schuljahr\") wird "
                                  "zurückgesetzt. Damit sind anschließend auch Aufnahmen für das aktuelle "
                                  "Schuljahr möglich.");
            break;
        // For other values the page still has its heading, but the text stays empty.
        default:
            break;
        }
        return {QStringLiteral("Aufnahmeart zurücksetzen"), text};
    }
    if (t == QStringLiteral("Ausweisnummern löschen"))
        return {QStringLiteral("Ausweisnummern löschen"),
                QStringLiteral(
                    "Es werden alle Ausweisnummern bei den Schülern gelöscht, z.B. um sie anschließend "
                    "automatisiert neu zu vergeben.")};
    // A caption without an explanation gives an empty page.
    return {};
}

namespace {

// An underscore in the object name marks the widgets to be resized. The search includes nested
// children, which all get the same width and keep their height; the return value counts them.
int bbBreitenIn(QWidget *container, int breite)
{
    int n = 0;
    for (QWidget *w : container->findChildren<QWidget *>()) {
        if (!w->objectName().contains(QLatin1Char('_')))
            continue;
        w->resize(breite, w->height());
        ++n;
    }
    return n;
}

} // namespace

// Leaves 20 pixels of the container's inner width free: 300 gives widgets 280 wide. Null
// containers are skipped. A widget lying below two listed containers counts twice and ends with
// the width from the later one.
int BreitenAnpassen(const QList<QWidget *> &container)
{
    int n = 0;
    for (QWidget *c : container)
        if (c)
            n += bbBreitenIn(c, c->contentsRect().width() - 20);
    return n;
}

// The two halves are independent: without a root the data source still gets its AutoEdit, and
// without a callback or data source name the controls are still set.
void BearbeitbarkeitAnwenden(QWidget *root, const TSeitenSchalter &s, const TAutoEditSetzen &autoEdit)
{
    if (root)
        LayoutAnwenden(root, s.controls);
    if (autoEdit && !s.Datenquelle.isEmpty())
        autoEdit(s.Datenquelle, s.AutoEdit);
}

// Carries out what a layout result asks for beyond the layout itself. Without a root widget the
// data sources still get their AutoEdit, but none of the follow-up calls run, the marking of the
// statistics fields included.
void LayoutFolgenAusfuehren(const TLayoutErgebnis &r, const TBearbeitKontext &k)
{
    for (const auto &[gruppe, erlaubt] : r.Bearbeitbar) {
        if (const auto seite = BearbeitSeiteZuGruppe(gruppe))
            BearbeitbarkeitAnwenden(k.Wurzel, SeiteBearbeitbarSetzen(*seite, erlaubt, k.Optionen),
                                    k.AutoEdit);
    }
    if (!k.Wurzel)
        return;
    // The order of the list matters: both level calls write the items of
    // grdSprachenfolge.Referenzniveau, so if both occur, the later one's items are applied last.
    for (const QString &aufruf : r.Folgeaufrufe) {
        if (aufruf == QLatin1String("StatistikFelderMarkieren")) {
            if (k.StatistikFelderMarkieren)
                k.StatistikFelderMarkieren();
            continue;
        }
        // A fresh state for each call, so that only the controls this call names are handed to
        // LayoutAnwenden.
        TLayoutZustand z;
        if (aufruf.startsWith(QStringLiteral("ReferenzNiveausSetzen:"))) {
            // Everything after the first colon is the language: "ReferenzNiveausSetzen:L" passes
            // "L". With nothing after the colon, the server's levels are listed.
            const TReferenzNiveaus n =
                ReferenzNiveausSetzen(aufruf.section(QLatin1Char(':'), 1), k.SF, k.ServerReferenzNiveaus);
            z[QStringLiteral("grdSprachenfolge.Referenzniveau")].items = n.Eintraege;
            z[QStringLiteral("grdSprachenfolge.Referenzniveau")].keys = n.Schluessel;
        } else if (aufruf == QLatin1String("BilingualeSprachenHolen")) {
            const TBilingual b = BilingualeSprachenHolen(k.BilingualKatalogHatZeilen);
            // Only ever shows the panel; without catalogue rows no visibility is written here.
            if (b.PanelSichtbar)
                bbSichtbar(z, {"lblBilingualerZweig", "cbxBilingualerZweig", "pnlBilingual"}, true);
            for (const char *g : {"grdSprachenfolge", "grdSprachpruefungen_HSU", "grdSprachpruefungen_FSP"})
                z[QString::fromUtf8(g) + QStringLiteral(".Referenzniveau")].items = b.Niveaus;
        }
        LayoutAnwenden(k.Wurzel, z);
    }
}

// Stores the function, not its result: the context is fetched anew for every layout result, so
// rights and school data are those of that moment. The function is kept beyond this call, so
// whatever it refers to must live as long as the registration. An empty function makes the
// follow-ups do nothing.
void BearbeitbarkeitRegistrieren(std::function<TBearbeitKontext()> kontext)
{
    LayoutFolgenRegistrieren([kontext = std::move(kontext)](const TLayoutErgebnis &r) {
        if (kontext)
            LayoutFolgenAusfuehren(r, kontext());
    });
}

} // namespace mainwindow
