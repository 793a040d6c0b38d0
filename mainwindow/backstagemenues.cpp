/*
 * Fills and drives the backstage of the main window: a main menu, a sub-menu that is rebuilt for
 * the chosen main entry, and a catalogue menu. A set-up function puts the menus into the window,
 * reads the session's rights and school data into an environment, and then fills them. A click on
 * a main entry first asks whether the current form may be left, then rebuilds the sub-menu and
 * changes the mode; sub-menu clicks are told apart by the captions of both menus. Commands are
 * window actions looked up by object name. The rest builds the window title and the file menu,
 * which mirrors the main menu.
 */
#include "mainwindow/backstagemenues.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/installpaths.h"
#include "groups/gruppenlauf.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/extmodanbindung.h"
#include "mainwindow/infofenster.h"
#include "mainwindow/katalogmenu.h"
#include "mainwindow/panesteuerung.h"
#include "signin/backstagemenu.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

constexpr char kAbschnittWechseln[] = "Act_Schulverwaltung_AbschnittWechseln";

bool istSchulform(TSchulForm sf, const std::vector<TSchulForm> &formen)
{
    // An empty list gives false. That suits an exclusion list, where empty excludes nothing, but a
    // list of permitted forms has to be tested for emptiness first, as KatalogMenueFuellen does.
    for (TSchulForm f : formen)
        if (f == sf)
            return true;
    return false;
}

// Dividers of entries that are not there (module not registered) would pile up: a divider at
// either end or after another divider is hidden.
void trennerBereinigen(TBackstageMenu &menu)
{
    TBackStageMenuItem *letzter = nullptr; // last visible item
    for (int i = 0; i < menu.Items().Count(); ++i) {
        TBackStageMenuItem *item = menu.Items()[i];
        if (!item->Visible())
            continue;
        // A hidden divider does not become letzter, so a whole run of dividers collapses into its
        // first one. Example: divider, A, divider, divider, B, divider. The first goes because
        // letzter is still null, the fourth because letzter is a divider, and the last one is
        // taken by the test after the loop.
        if (item->Divider() && (!letzter || letzter->Divider())) {
            item->setVisible(false);
            continue;
        }
        letzter = item;
    }
    // At most one visible divider can be left at the end, since the loop has hidden those that
    // follow another. If nothing is visible, letzter is null.
    if (letzter && letzter->Divider())
        letzter->setVisible(false);
}

// The catalogue entries in their order: caption, action, catalogue object for the editor of the
// catalogue when the action is not there, and the school forms that have it (empty: all).
struct KatalogEintrag
{
    enum Art { Eintrag, Trenner, Untertitel };
    Art art = Eintrag;
    const char *caption = nullptr;
    const char *aktion = nullptr;
    const char *objekt = nullptr;
    // Three states: unset for catalogues that have no such distinction, false or true for the two
    // views of the school catalogue. The value is handed on to KatalogBearbeiten as it stands.
    std::optional<bool> nichtKelv = std::nullopt;
    std::vector<TSchulForm> nur = {};
    std::vector<TSchulForm> nicht = {};
};

KatalogEintrag trenner()
{
    return {KatalogEintrag::Trenner, nullptr, nullptr, nullptr, std::nullopt, {}, {}};
}

KatalogEintrag untertitel(const char *caption)
{
    return {KatalogEintrag::Untertitel, caption, nullptr, nullptr, std::nullopt, {}, {}};
}

// Without objekt there is no editor to fall back on, so the entry is left out of the menu when its
// action is missing or hidden.
KatalogEintrag eintrag(const char *caption, const char *aktion, const char *objekt = nullptr,
                       std::vector<TSchulForm> nur = {}, std::vector<TSchulForm> nicht = {})
{
    return {KatalogEintrag::Eintrag, caption, aktion, objekt, std::nullopt, std::move(nur), std::move(nicht)};
}

// The school catalogue in its two views.
KatalogEintrag schulen(const char *caption, const char *aktion, bool nichtKelv)
{
    // Both views share one catalogue object; nichtKelv alone tells the editor which of them to
    // open.
    return {KatalogEintrag::Eintrag, caption, aktion, "SchuleObjekt", nichtKelv, {}, {}};
}

// A group run takes the window's input between its students: no entry of the backstage opens
// meanwhile, whose pages change, replace or export the data under the run.
bool gruppenlaufSperrt()
{
    if (!groups::TGruppenLauf::laeuft())
        return false;
    // The user is told here, so callers simply return on true. They ask this last in their
    // conditions, which keeps the message away when the click would have had no effect anyway.
    ui::MessageDialog(GruppenprozessLaeuft(), ui::mtInformation, ui::mbOK);
    return true;
}

} // namespace

// Each menu may be null and is then left out. The click handlers hold a bare this, so the object
// has to live as long as the menus can report clicks. The catalogue menu gets its handler in
// KatalogMenueFuellen, because that handler needs the table built there.
TBackstageMenues::TBackstageMenues(QWidget *fenster, TBackstageMenu *hauptMenu, TBackstageMenu *unterMenu,
                                   TBackstageMenu *katalogMenu, QObject *parent)
    : QObject(parent), m_fenster(fenster), m_haupt(hauptMenu), m_unter(unterMenu), m_kataloge(katalogMenu)
{
    if (m_haupt) {
        m_haupt->setStyle(bsMainMenu);
        m_haupt->OnItemClick = [this](TBackStageMenuItem *item) { BackstageMainMenuItemClick(item); };
    }
    if (m_unter) {
        m_unter->setStyle(bsSubMenu);
        m_unter->OnItemClick = [this](TBackStageMenuItem *item) { BackstageSubMenuItemClick(item); };
    }
    if (m_kataloge) {
        m_kataloge->setStyle(bsSubMenu);
    }
    SchriftAnpassen();
}

// Takes the sizes from the screen the window is on, or from the primary screen without a window,
// and assumes 96 dpi when there is no screen at all. It has to be called again when the dpi
// changes, as the sizes are set once per call.
void TBackstageMenues::SchriftAnpassen()
{
    const QScreen *bildschirm = m_fenster ? m_fenster->screen() : QGuiApplication::primaryScreen();
    const int dpi = bildschirm ? int(std::lround(bildschirm->logicalDotsPerInch())) : 96;
    const TBackstageSchrift s = BackstageSchriftAnpassen(dpi);
    for (TBackstageMenu *m : {m_haupt, m_unter, m_kataloge}) {
        if (!m)
            continue;
        m->setCaptionFontSize(s.TitelGroesse);
        m->setItemFontSize(s.EintragGroesse);
        m->setItemHeight(s.EintragHoehe);
    }
}

// Searches all descendants of the window. The object name is compared with regard to case, so the
// unusual capitals in the action names must be kept exactly. The result is null for an action that
// is not there, and callers have to expect that.
QAction *TBackstageMenues::aktion(const char *name) const
{
    return m_fenster ? m_fenster->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

bool TBackstageMenues::darf(int recht) const
{
    // Administrators pass every test; no rights function: no right.
    return m_umgebung.admin || (m_umgebung.darf && m_umgebung.darf(recht));
}

// False means the change was refused. With neither a replacement function nor a switcher there is
// nothing that could refuse, and the result is true.
bool TBackstageMenues::modus(TMainFormMode mode)
{
    if (m_umgebung.modusSetzen)
        return m_umgebung.modusSetzen(mode);
    TModeSwitcher *s = ModeSwitcher();
    return !s || s->setMode(mode);
}

// Adding can yield no entry, for instance for a hidden action, so the result may be null. A
// missing right greys the entry out here and does not remove it.
TBackStageMenuItem *TBackstageMenues::mitAktion(TBackstageMenu *menu, const char *name, bool aktiv)
{
    TBackStageMenuItem *item = menu->Add(aktion(name));
    if (item)
        item->setEnabled(aktiv);
    return item;
}

bool TBackstageMenues::ZP10ImportMoeglich() const
{
    // The quotes are part of the search text: a list such as 'G','R' matches, while 'GR' does not.
    // These three school forms depend on that prefix alone, the others on the last section of the
    // school year.
    if (istSchulform(m_umgebung.schulform, {sfG, sfBK, sfSB}))
        return m_umgebung.schulformPraefixe.contains(QStringLiteral("'R'"), Qt::CaseInsensitive);
    return m_umgebung.letzterAbschnittDesJahres;
}

// The captions double as keys: HauptEintragModus and both click handlers compare them as text. A
// caption changed here has to be changed there too, or its entry opens an empty sub-menu.
void TBackstageMenues::HauptMenueFuellen()
{
    if (!m_haupt)
        return;
    m_haupt->BeginUpdate();
    m_haupt->Clear();
    m_haupt->setCaption(QStringLiteral("Verwaltung"));
    for (const char *text : {"Schule", "Benutzer", "Import", "Export", "Datenbank", "Statistik für IT.Kelv",
                             "Einstellungen", "Werkzeuge", "Externe Module", "Programm beenden"}) {
        // The text goes through fromUtf8 because of the umlaut in the statistics entry; its
        // comparison later uses QStringLiteral for the same reason, as QLatin1String would misread
        // it.
        TBackStageMenuItem *item = m_haupt->Add(QString::fromUtf8(text));
        if (item->Text() == QLatin1String("Externe Module"))
            item->setVisible(!m_umgebung.externeModule.isEmpty());
    }
    m_haupt->EndUpdate();
}

// Opens the first entry that is visible and no divider, filling the menu first if it is still
// empty.
void TBackstageMenues::ErstenHauptEintragKlicken()
{
    if (!m_haupt)
        return;
    if (m_haupt->Items().Count() == 0)
        HauptMenueFuellen();
    for (int i = 0; i < m_haupt->Items().Count(); ++i) {
        TBackStageMenuItem *item = m_haupt->Items()[i];
        if (item->Visible() && !item->Divider()) {
            // The entry must be current before the click is handled: for "Schule" the handler goes
            // straight on to BackstageSubMenuItemClick, which reads the current main entry to know
            // what to do.
            m_haupt->setItemCurrent(item);
            BackstageMainMenuItemClick(item);
            return;
        }
    }
}

// Names the mode a main entry will lead to, so that leaving the current form can be tested before
// anything changes. No value means the entry leaves the mode alone. An empty text counts as
// "Schule". The answers have to agree with the mode BackstageMainMenuItemClick then sets,
// otherwise the wrong change is tested.
std::optional<TMainFormMode> TBackstageMenues::HauptEintragModus(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("Schule"))
        return MODE_Schule_VIEW;
    if (text == QLatin1String("Einstellungen"))
        return MODE_SETTINGS;
    if (text == QLatin1String("Externe Module") || text == QLatin1String("Programm beenden"))
        return std::nullopt;
    return MODE_UNDEFINED;
}

bool TBackstageMenues::HauptEintragMoeglich(const QString &text)
{
    const std::optional<TMainFormMode> ziel = HauptEintragModus(text);
    // A stand-in for the mode change decides when it is asked.
    if (!ziel || m_umgebung.modusSetzen)
        return true;
    // Without a switcher no form can object, so the entry is possible.
    TModeSwitcher *s = ModeSwitcher();
    return !s || s->ModusVerlassen(*ziel);
}

void TBackstageMenues::BackstageMainMenuItemClick(TBackStageMenuItem *item)
{
    if (!item || !m_unter || gruppenlaufSperrt())
        return;
    // A form that refuses to close keeps its mode and the window as it stands: the right side
    // and the sub-menu change only once the forms have let go.
    if (!HauptEintragMoeglich(item->Text())) {
        // The click may already have moved the highlight, so it is put back on the entry that was
        // last accepted. Before the first accepted click m_hauptEintrag names no entry, the index
        // is negative and the highlight stays.
        if (m_haupt)
            if (const int i = m_haupt->IndexOf(m_hauptEintrag); i >= 0)
                m_haupt->setItemCurrent(m_haupt->Items()[i]);
        return;
    }
    // Remembered only after the test above has passed, so it always names an entry that really was
    // opened.
    m_hauptEintrag = item->Text();
    if (m_umgebung.hideRightSide)
        m_umgebung.hideRightSide();
    const QString text = item->Text();
    TBackstageMenu &u = *m_unter;
    const TSchulForm sf = m_umgebung.schulform;

    // Settings and tools have fill methods of their own with their own update bracket, so they
    // return before the shared one below begins.
    if (text == QLatin1String("Einstellungen")) {
        EinstellungsMenueFuellen();
        modus(MODE_SETTINGS);
        return;
    }
    if (text == QLatin1String("Werkzeuge")) {
        WerkzeugMenueFuellen();
        modus(MODE_UNDEFINED);
        return;
    }

    u.BeginUpdate();
    u.Clear();
    u.setCaption(text);
    // Decides about the mode change after filling. It is cleared for entries that must not drop to
    // MODE_UNDEFINED: "Schule", whose first view sets its own mode, and "Externe Module", which
    // keeps the present one.
    bool modusZuruecksetzen = true;
    TBackStageMenuItem *erster = nullptr;
    if (text == QLatin1String("Schule")) {
        erster = u.Add(QStringLiteral("Vorschau"));
        u.AddDivider();
        u.Add(QStringLiteral("Allgemeine Angaben"));
        u.Add(QStringLiteral("Weitere Angaben"));
        if (QAction *wechsel = aktion(kAbschnittWechseln); wechsel && wechsel->isVisible()) {
            // The last section of the year comes first in the choice: a sfWB school then reads
            // "Schuljahreswechsel" and otherwise "Semesterwechsel", the remaining forms
            // "Halbjahreswechsel". The text is set on the action itself, so it changes wherever
            // that action is shown.
            wechsel->setText(m_umgebung.letzterAbschnittDesJahres ? QStringLiteral("Schuljahreswechsel")
                             : sf == sfWB                         ? QStringLiteral("Semesterwechsel")
                                                                  : QStringLiteral("Halbjahreswechsel"));
            u.AddDivider();
            // The caption varies, so it is kept for BackstageSubMenuItemClick, which recognises
            // the entry by this text and triggers the action.
            m_abschnittWechselText = wechsel->text();
            u.Add(m_abschnittWechselText);
        }
        modusZuruecksetzen = false;
    } else if (text == QLatin1String("Benutzer")) {
        // Added as plain text, not as an action; the click is turned into Act_Extras_UsersManager
        // by BackstageSubMenuItemClick, which looks for this caption.
        u.Add(QStringLiteral("Benutzerverwaltung"))->setEnabled(m_umgebung.admin);
        u.AddDivider();
        mitAktion(&u, "Act_Extras_Password_Change");
        u.AddDivider();
        mitAktion(&u, "Act_Extras_CurrentUsers_Show");
    } else if (text == QLatin1String("Datenbank")) {
        // The numbers are the rights passed to darf, which administrators pass in any case.
        // Without the right the entry stays in view but is disabled.
        mitAktion(&u, "Act_DB_Backup", darf(143));
        mitAktion(&u, "Act_DB_RestoreFromSQLite", darf(142));
        mitAktion(&u, "Act_DB_ImportFromSQLite", darf(142));
        mitAktion(&u, "Act_DB_MigrateFromMDB", m_umgebung.admin);
        mitAktion(&u, "Act_DB_Create", m_umgebung.admin);
        u.AddDivider();
        mitAktion(&u, "Act_DB_Delete", m_umgebung.admin);
    } else if (text == QStringLiteral("Statistik für IT.Kelv")) {
        mitAktion(&u, "Act_Schulverwaltung_DP_Gesamt");
        mitAktion(&u, "Act_Schulverwaltung_DP_FehleRProtokoll");
        mitAktion(&u, "Act_Schulverwaltung_LDS_Export");
        mitAktion(&u, "Act_Schulverwaltung_StatistikExport_Hilfe");
    } else if (text == QLatin1String("Import")) {
        const bool r41 = darf(41);
        // Without right 41 this entry is left out entirely, whereas the ones below that take r41
        // are shown disabled.
        if (r41)
            mitAktion(&u, "Act_DatenAust_ExternesNotenModul_Import");
        mitAktion(&u, "Act_DatenAust_SchnittsTelleZadoraDado_Import", r41);
        mitAktion(&u, "Act_DatenAust_UnterrichtsDatenImport", r41);
        mitAktion(&u, "Act_DatenAust_UVDImport", r41);
        if (ZP10ImportMoeglich())
            mitAktion(&u, "Act_DatenAust_ZP10Import", r41);
        mitAktion(&u, "Act_DatenAust_SchnittsTelleZadoraDado_AufnBest_Import");
        u.AddDivider();
        if (m_umgebung.externImportVorhanden)
            mitAktion(&u, "Act_DatenAust_InpOrtFromText_ExternProgrammStArt", r41);
        mitAktion(&u, "Act_DatenAust_ExcelNotenDaten_Import");
    } else if (text == QLatin1String("Export")) {
        // Without right 42 the sub-menu shows nothing but its caption.
        if (darf(42)) {
            // Hides the function of the same name in the namespace above: this one adds the
            // heading to the menu at once, the other describes a row of the catalogue table.
            const auto untertitel = [&u](const char *t) { u.Add(QString::fromUtf8(t))->setIsSubTitle(true); };
            untertitel("Allgemeine Exporte");
            mitAktion(&u, "Act_DatenAust_SchnittsTelleZadoraDado_Export");
            mitAktion(&u, "Act_DatenAust_ExportInTextExcel_Export");
            mitAktion(&u, "Act_DatenAust_SchnittsTelleZadoraDado_AnSchultraeger_Export");
            mitAktion(&u, "Act_DatenAust_ToviExport");
            if (sf != sfG)
                mitAktion(&u, "Act_Datenaust_BANExport");
            u.AddDivider();
            untertitel("Noten");
            mitAktion(&u, "Act_DatenAust_ExternesNotenModul_Export");
            mitAktion(&u, "Act_DatenAust_ExcelNotenDaten_Export");
            u.AddDivider();
            untertitel("Lernplattformen");
            mitAktion(&u, "Act_Datenaust_ExportPellago");
            mitAktion(&u, "ACT_Datenaust_ExportIserv");
            mitAktion(&u, "Act_Datenaust_PellagoLMS");
            mitAktion(&u, "Act_Datenaust_SDS");
            u.AddDivider();
            untertitel("Fotos");
            mitAktion(&u, "Act_DatenAust_Fotos_ForFotoliste_Export");
            mitAktion(&u, "Act_DatenAust_Fotos_Export");
            if (sf != sfG) {
                u.AddDivider();
                untertitel("Weitere Exporte");
                if (m_umgebung.abiturJahrgaenge)
                    mitAktion(&u, "Act_DatenAust_AbiturExport");
                mitAktion(&u, "Act_DatenAust_VantrelExport");
                mitAktion(&u, "mniExpOrtArdune1");
                // sfG is already ruled out by the enclosing test, so the export is missing for the
                // same three school forms that ZP10ImportMoeglich treats separately.
                if (!istSchulform(sf, {sfBK, sfSB}))
                    if (QAction *zp10 = aktion("Act_DatenAust_ZP10Export"); zp10 && zp10->isVisible()) {
                        // Renames the shared action, not just this entry, so other places that
                        // show the action get the short text as well.
                        zp10->setText(QStringLiteral("ZP10-Daten"));
                        u.Add(zp10);
                    }
            }
        }
    } else if (text == QLatin1String("Externe Module")) {
        // The caption is also the key: on a click it is passed unchanged to externesModulStarten.
        for (const QString &caption : m_umgebung.externeModule)
            u.Add(caption);
        modusZuruecksetzen = false;
    } else if (text == QLatin1String("Programm beenden")) {
        // This branch returns early and must close the update bracket itself. It comes before the
        // call, so the menu is in order even if the program does not end.
        u.EndUpdate();
        if (m_umgebung.programmBeenden)
            m_umgebung.programmBeenden();
        return;
    }
    // Has to run once all entries are in, since whether a divider is needed depends on what stands
    // on both sides of it.
    trennerBereinigen(u);
    u.EndUpdate();

    if (erster) {
        // The first view opens at once, as if clicked. If that change is refused, the sub-menu
        // handler moves the highlight again.
        u.setItemCurrent(erster);
        BackstageSubMenuItemClick(erster);
    } else if (modusZuruecksetzen) {
        modus(MODE_UNDEFINED);
    }
}

// Handles the entries that were added as plain text. The current main entry chooses the branch,
// then the caption or the position chooses the target. "Datenbank", "Import", "Export" and the
// statistics entry have no branch here, as their sub-menus are filled from actions.
void TBackstageMenues::BackstageSubMenuItemClick(TBackStageMenuItem *item)
{
    if (!item || !m_haupt || !m_haupt->ItemCurrent() || gruppenlaufSperrt())
        return;
    const QString haupt = m_haupt->ItemCurrent()->Text();
    const QString text = item->Text();
    if (haupt == QLatin1String("Schule")) {
        // Read in both directions: from caption to mode for the click, and from mode back to
        // caption when the change is refused.
        static const std::pair<const char *, TMainFormMode> ansichten[] = {
            {"Vorschau", MODE_Schule_VIEW},
            {"Allgemeine Angaben", MODE_Schule_EDIT_BASISDATEN},
            {"Weitere Angaben", MODE_Schule_EDIT_ZUSATZDATEN}};
        for (const auto &[eintrag, mode] : ansichten) {
            if (text != QLatin1String(eintrag))
                continue;
            // Read before the change is tried, as it is needed to find the way back. Without a
            // switcher it is MODE_UNDEFINED, which no row of the table has, so the highlight is
            // then left alone.
            const TMainFormMode vorher = ModeSwitcher() ? ModeSwitcher()->Mode() : MODE_UNDEFINED;
            if (modus(mode) || !m_unter)
                return;
            // The form refused to close: the entry of the view still shown is current again.
            const auto *alt = std::find_if(std::begin(ansichten), std::end(ansichten),
                                           [vorher](const auto &a) { return a.second == vorher; });
            // Example: "Allgemeine Angaben" is open, "Weitere Angaben" is clicked and the form
            // refuses. vorher is MODE_Schule_EDIT_BASISDATEN, alt points to the row "Allgemeine
            // Angaben", and that entry becomes current again. If the mode before was none of these
            // views, the loop does not run.
            for (int i = 0; alt != std::end(ansichten) && i < m_unter->Items().Count(); ++i)
                if (TBackStageMenuItem *it = m_unter->Items()[i]; it && it->Text() == QLatin1String(alt->first))
                    m_unter->setItemCurrent(it);
            return;
        }
        // The text is empty until the entry has been offered once; without the first test an entry
        // with an empty caption would match it. Whether the action is enabled is tested now, at
        // the click, because the entry was added as text.
        if (!m_abschnittWechselText.isEmpty() && text == m_abschnittWechselText)
            if (QAction *a = aktion(kAbschnittWechseln); a && a->isEnabled())
                a->trigger();
    } else if (haupt == QLatin1String("Benutzer")) {
        if (text.startsWith(QLatin1String("Benutzerverwaltung"), Qt::CaseInsensitive))
            if (QAction *a = aktion("Act_Extras_UsersManager"); a && a->isEnabled())
                a->trigger();
    } else if (haupt == QLatin1String("Einstellungen")) {
        if (m_unter) {
            m_unter->setItemCurrent(item);
            m_unter->update();
        }
        // The position in the sub-menu is the page number: "Individuelle Einstellungen" is 0,
        // "Fächer, Noten" 3 and "Interne Texte" 7. Inserting or moving an entry in
        // EinstellungsMenueFuellen therefore shifts the pages.
        int index = -1;
        for (int i = 0; m_unter && i < m_unter->Items().Count(); ++i)
            if (m_unter->Items()[i] == item)
                index = i;
        if (index >= 0 && m_umgebung.optionenSeiteZeigen)
            m_umgebung.optionenSeiteZeigen(index);
    } else if (haupt == QLatin1String("Externe Module")) {
        if (m_umgebung.externesModulStarten)
            m_umgebung.externesModulStarten(text);
    } else if (haupt == QLatin1String("Werkzeuge")) {
        // Null for entries that have no page, and also when the action has been destroyed since
        // the menu was filled.
        const QPointer<QAction> a = m_werkzeugSeiten.value(item);
        if (a && a->isEnabled() && m_umgebung.werkzeugSeiteZeigen)
            m_umgebung.werkzeugSeiteZeigen(a);
    }
}

void TBackstageMenues::EinstellungsMenueFuellen()
{
    if (!m_unter)
        return;
    TBackstageMenu &u = *m_unter;
    u.BeginUpdate();
    u.Clear();
    u.setCaption(QStringLiteral("Einstellungen"));
    // The order of the entries is binding, as optionenSeiteZeigen receives their position. The
    // four entries on level 1 count like the others.
    TBackStageMenuItem *erster = u.Add(QStringLiteral("Individuelle Einstellungen"));
    u.Add(QStringLiteral("Globale Einstellungen"));
    for (const char *t : {"Allgemeines", "Fächer, Noten", "Dokumentenverwaltung", "E-Mail-Versand"})
        u.Add(QString::fromUtf8(t))->setLevel(1);
    u.Add(QStringLiteral("Reporteinstellungen"));
    u.Add(QStringLiteral("Interne Texte"));
    u.setItemCurrent(erster);
    u.EndUpdate();
}

void TBackstageMenues::WerkzeugMenueFuellen()
{
    if (!m_unter)
        return;
    TBackstageMenu &u = *m_unter;
    u.BeginUpdate();
    u.Clear();
    u.setCaption(QStringLiteral("Werkzeuge"));
    // The keys are pointers to entries of the previous filling. They have to go together with the
    // entries, or a new entry at an old address could be given the wrong action.
    m_werkzeugSeiten.clear();
    // With a tools page, an entry that explains its action shows the page; its start button runs it.
    const auto mitSeite = [this, &u](const char *name) {
        QAction *a = aktion(name);
        // Falls back to the plain action entry when there is no page to show: no function for it,
        // an action that is missing or hidden, or one whose page has no start text. An action
        // without an explanation thus still runs directly.
        if (!m_umgebung.werkzeugSeiteZeigen || !a || !a->isVisible() ||
            WerkzeugSeiteZeigen(a->text(), 0, 0).StartText.isEmpty()) {
            mitAktion(&u, name);
            return;
        }
        // Text and enabled state are copied from the action at this moment and do not follow it
        // later, so the click handler tests the action's state again.
        TBackStageMenuItem *item = u.Add(a->text());
        item->setEnabled(a->isEnabled());
        m_werkzeugSeiten.insert(item, a);
    };
    mitSeite("Act_Extras_AutoProcess_StArt");
    mitSeite("Act_Extras_Schulpflicht_Set");
    mitSeite("Act_Extras_AbschnittData_Create");
    mitAktion(&u, "Act_Extras_AbschnittswechselAuto");
    mitSeite("Act_Extras_Fotos_Scale");
    // This entry is offered only where the environment says so; it is not merely disabled.
    if (m_umgebung.aufnahmeArtGespeichert)
        mitSeite("Act_Extras_AufnahmeYear_Reset");
    u.AddDivider();
    mitAktion(&u, "Act_Extras_PassNumbers_Delete");
    mitAktion(&u, "Act_Extras_DatenLoeschen");
    mitAktion(&u, "Act_Extras_Clear");
    mitAktion(&u, "Act_Extras_Duplicates_Compare");
    if (m_umgebung.zentral) {
        u.AddDivider();
        mitAktion(&u, "Act_Extras_Unterrichts_Compare");
    }
    u.AddDivider();
    // Statements typed by hand: administrators only (the handler tests it again).
    mitAktion(&u, "Act_Extras_SQL_Enter", m_umgebung.admin);
    mitSeite("Act_Extras_TransactionsLog_Activate");
    mitAktion(&u, "Act_Extras_TransactionsLog_Show");
    u.AddDivider();
    // Windows' character map has no counterpart here; its action stays hidden and adds nothing.
    mitAktion(&u, "Act_Extras_SymbolTable_Show");
    // The last divider above is followed by an action that adds no entry, so it would stand at the
    // end of the menu; this hides it.
    trennerBereinigen(u);
    u.EndUpdate();
}

// Walks a fixed table and adds what fits the school form. An entry uses its window action if that
// is visible, otherwise the editor of its catalogue object, and is dropped if neither exists.
// School form and actions are read at filling time, so a change in them needs a new filling.
void TBackstageMenues::KatalogMenueFuellen()
{
    if (!m_kataloge)
        return;
    using E = KatalogEintrag;
    const std::vector<TSchulForm> berufsbildend = {sfWB, sfBK, sfSB};
    const std::vector<TSchulForm> bk = {sfBK, sfSB};
    // The order of the rows is the order in the menu. Dividers and headings are added regardless
    // of the school form; surplus dividers are hidden afterwards, headings are not.
    const E eintraege[] = {
        untertitel("Allgemeine Kataloge"),
        eintrag("Erzieherarten", "Act_Katalog_ErzieherArten", "ErzieherartObjekt"),
        eintrag("Förderschwerpunkte", "Act_Katalog_FoerderSchweRPunkte", "FoerderschwerpunktObjekt"),
        eintrag("Fahrschülerarten", "Act_Katalog_FahrSchuelerArten", "FahrschuelerartObjekt"),
        eintrag("telefonische Ansprechpartner", "Act_Katalog_TelefAnsprechPArtner", "TelefonartObjekt"),
        eintrag("Konfessionen", "Act_Katalog_Konfession", "KonfessionObjekt"),
        eintrag("Berufe", "Act_Katalog_Berufe", "BerufObjekt", berufsbildend),
        eintrag("Sportbefreiungen", "Act_Katalog_SpOrtbefreiungen", "SportbefreiungObjekt"),
        eintrag("Einschulungsarten", "Act_Katalog_EinschulungsArten", "EinschulungsartObjekt", berufsbildend),
        eintrag("Entlassungs-Bemerkungen", "Act_Katalog_EntlassungsBemerkungen", "EntlassgrundObjekt"),
        eintrag("Adressarten", "Act_Katalog_AdressArten", "AdressartObjekt"),
        eintrag("Allgemeine Adressen", "Act_Katalog_AllgemeineAdressen"),
        eintrag("Orte", "Act_Katalog_Orte", "OrtObjekt"),
        eintrag("Ortsteile", "Act_Katalog_OrtsTeile", "OrtsteilObjekt"),
        eintrag("Haltestellen", "Act_Katalog_HaltesTellen", "HaltestelleObjekt"),
        trenner(),
        eintrag("Kindergärten", "Act_Katalog_Kindergaerten", "KindergartenObjekt", {sfG}),
        schulen("Schulen in Kelv", "Act_Katalog_SchulenKelv", false),
        schulen("Andere Schulen und Schulnummern", "Act_Katalog_AndereSchulen", true),
        trenner(),
        untertitel("Schulbezogene Kataloge"),
        eintrag("Statistik-Jahrgänge", "Act_Schulverwaltung_Statistik"),
        eintrag("Fachklassen", "Act_Schulverwaltung_FachKlassen", nullptr, bk),
        eintrag("Klassen/Versetzungstabelle", "Act_Schulverwaltung_KlassenVersetzungsTabelle"),
        eintrag("Klassengruppen/Abteilungen", "Act_Schulverwaltung_KlassenGruppenAbteilungen"),
        eintrag("Schwerpunkte", "Act_Schulverwaltung_SchweRPunkte", "SchwerpunktObjekt",
                {sfR, sfBK, sfSR, sfSB}),
        trenner(),
        eintrag("Unterrichtsfächer", "Act_Schulverwaltung_UnterrichtSFaecher"),
        eintrag("Stundentafeln", "Act_Schulverwaltung_Stundentafeln"),
        eintrag("Kurse", "Act_Schulverwaltung_Kurse"),
        eintrag("Teilleistungs-Arten", "Act_Schulverwaltung_TeilleistungsArten", "TeilleistungsartObjekt", {},
                {sfG}),
        eintrag("Floskeln bearbeiten", "Act_Schulverwaltung_FloskelnBearbeiten"),
        eintrag("Angaben für Ankreuzzeugnisse", "Act_Schulverwaltung_AKZ"),
        trenner(),
        eintrag("Schülerspezifische Kursarten", "Act_Schulverwaltung_SchuelerspezKursarten", "KursartObjekt"),
        eintrag("Zeugnisvorlagen zuordnen", "Act_Schulverwaltung_ZeugnisvorlagenZuordnen"),
        eintrag("DSGVO-Einwilligungen", "Act_Katalog_Datenschutz", "DatenschutzObjekt"),
        eintrag("Lernplattformen", "Act_Katalog_Lernplattformen", "LernplattformObjekt"),
        eintrag("Vermerk-Arten", "Act_Schulverwaltung_VermerkArten", "VermerkartObjekt"),
        eintrag("Zertifikate", "Act_Schulverwaltung_Zertifikate", "ZertifikatObjekt", bk),
        trenner(),
        eintrag("Schülergruppe bearbeiten", "Act_Auswahl_SchuelerGruppeBearb"),
        eintrag("Personengruppen", "Act_Schulverwaltung_Personengruppen"),
    };

    TBackstageMenu &k = *m_kataloge;
    k.BeginUpdate();
    k.Clear();
    // Points to an entry of the filling just cleared, so it must not be kept. It stays null if
    // "Konfessionen" is not offered this time.
    m_defaultKatalog = nullptr;
    // Catalogues without an available action open in the editor of their catalogue object.
    auto objekte =
        std::make_shared<std::map<TBackStageMenuItem *, std::pair<QString, std::optional<bool>>>>();
    const TSchulForm sf = m_umgebung.schulform;
    for (const E &e : eintraege) {
        if (e.art == E::Trenner) {
            k.AddDivider();
            continue;
        }
        const QString caption = QString::fromUtf8(e.caption);
        if (e.art == E::Untertitel) {
            k.Add(caption)->setIsSubTitle(true);
            continue;
        }
        // The two lists treat empty differently: an empty nur admits all forms, an empty nicht
        // excludes none. For sfG, "Kindergärten" stays because nur names sfG, "Berufe" goes
        // because its nur does not, and "Teilleistungs-Arten" goes because nicht names sfG.
        if ((e.nur.size() > 0 && !istSchulform(sf, e.nur)) || istSchulform(sf, e.nicht))
            continue;
        TBackStageMenuItem *item = nullptr;
        QAction *a = aktion(e.aktion);
        // An action whose mode has no form yet is hidden: its catalogue object's editor serves.
        if (a && a->isVisible())
            item = k.Add(a, caption);
        else if (e.objekt && KatalogObjekt(QString::fromLatin1(e.objekt))) {
            // An entry without an action does nothing by itself, so its object and view are noted
            // for the click handler below.
            item = k.Add(caption);
            (*objekte)[item] = {QString::fromLatin1(e.objekt), e.nichtKelv};
        }
        if (item && caption == QLatin1String("Konfessionen"))
            m_defaultKatalog = item;
    }
    trennerBereinigen(k);
    k.setItemCurrent(m_defaultKatalog);
    k.EndUpdate();
    // The handler shares ownership of the table, which therefore outlives this method. A new
    // filling replaces handler and table together, so the keys match the entries in the menu.
    // Entries with an action are not in the table and are passed over here, without the message
    // about a group run.
    k.OnItemClick = [objekte](TBackStageMenuItem *item) {
        if (auto it = objekte->find(item); it != objekte->end() && !gruppenlaufSperrt())
            KatalogBearbeiten(it->second.first, it->second.second);
    };
}

// Fills the menu on first need. Without a default catalogue the current entry is left as it is.
void TBackstageMenues::StandardKatalogWaehlen()
{
    if (!m_kataloge)
        return;
    if (m_kataloge->Items().Count() == 0)
        KatalogMenueFuellen();
    if (m_defaultKatalog)
        m_kataloge->setItemCurrent(m_defaultKatalog);
}

// --- window set-up

TBackstageMenues *BackstageMenuesEinsetzen(QWidget *fenster)
{
    if (!fenster)
        return nullptr;
    // Puts a menu in the place of the widget with this object name and gives it that name. If a
    // menu is already there, it is returned unchanged, so a repeated call makes no second one.
    const auto ersetzen = [fenster](const char *name) -> TBackstageMenu * {
        const QString objektName = QString::fromLatin1(name);
        QWidget *alt = fenster->findChild<QWidget *>(objektName);
        if (auto *schon = qobject_cast<TBackstageMenu *>(alt))
            return schon;
        QWidget *eltern = alt ? alt->parentWidget() : fenster;
        auto *menu = new TBackstageMenu(eltern);
        if (alt) {
            // isHidden tells whether the widget itself was hidden. Its visibility would be no use
            // here: that is false for every child as long as the window has not been shown.
            const bool verborgen = alt->isHidden();
            // Until it is deleted the old widget would answer to the same name, so it gives the
            // name up first.
            alt->setObjectName(QString());
            // replaceWidget hands the old layout item over to the caller, who has to delete it. It
            // is null if the layout does not hold the widget, and deleting null does nothing.
            if (QLayout *layout = eltern ? eltern->layout() : nullptr)
                delete layout->replaceWidget(alt, menu);
            menu->setVisible(!verborgen);
            delete alt;
        } else {
            // With no widget to replace there is no place in a layout either; the menu stays
            // hidden until something shows it.
            menu->hide();
        }
        menu->setObjectName(objektName);
        return menu;
    };
    TBackstageMenu *haupt = ersetzen("BackstageMainMenu");
    TBackstageMenu *unter = ersetzen("BackstageSubMenu");
    TBackstageMenu *kataloge = ersetzen("bsmCatalogs");
    // The window is the parent as well, so it destroys this object along with itself.
    auto *m = new TBackstageMenues(fenster, haupt, unter, kataloge, fenster);
    m->setObjectName(QStringLiteral("BackstageMenues"));
    return m;
}

TBackstageUmgebung BackstageUmgebungDerSitzung()
{
    TBackstageUmgebung u;
    if (MtnUser && MtnUser->LoggedIn()) {
        u.admin = MtnUser->IsAdmin();
        // Asks the user object anew at each call, so a logout or a missing user means no right
        // from then on. The other values here are a snapshot and need a new environment to change.
        u.darf = [](int recht) { return MtnUser && MtnUser->LoggedIn() && MtnUser->Darf(recht); };
    }
    if (EigeneSchuleObj) {
        u.schulform = EigeneSchuleObj->SF();
        u.schulformPraefixe = EigeneSchuleObj->SchulformPraeFixListe();
        // Example: section 2 of 2 gives true, section 1 of 2 or 3 of 4 gives false.
        u.letzterAbschnittDesJahres = EigeneSchuleObj->AktAbschnitt() >= EigeneSchuleObj->AnzahlAbschnitte();
        u.abiturJahrgaenge = EigeneSchuleObj->HatAbitur();
    }
    if (TessilSettings)
        u.zentral = TessilSettings->FIstZentral;
    // The import program lies beside ours; name filters match without regard to case.
    const QStringList treffer =
        QDir(util::GetExeDir()).entryList({QStringLiteral("ExternImport.exe")}, QDir::Files);
    u.externImportVorhanden = !treffer.isEmpty();
    ExterneModuleEintragen(u);
    return u;
}

void BackstageAnbinden(TBackstageMenues *menues, TPaneSteuerung *panes)
{
    if (!menues || !panes)
        return;
    // The pane control may outlive the menus; the guarded pointer turns null when they are
    // destroyed, and the two callbacks then do nothing.
    QPointer<TBackstageMenues> m(menues);
    panes->ErstenHauptEintragKlicken = [m] {
        if (m)
            m->ErstenHauptEintragKlicken();
    };
    panes->StandardKatalogWaehlen = [m] {
        if (m)
            m->StandardKatalogWaehlen();
    };
}

// Sets up the whole backstage for a window and returns null without one. panes may be null: the
// menus then work without hiding the right side.
TBackstageMenues *BackstageEinrichten(QWidget *fenster, TPaneSteuerung *panes,
                                      std::function<void()> programmBeenden)
{
    TBackstageMenues *m = BackstageMenuesEinsetzen(fenster);
    if (!m)
        return nullptr;
    TBackstageUmgebung u = BackstageUmgebungDerSitzung();
    QPointer<TPaneSteuerung> p(panes);
    u.hideRightSide = [p] {
        if (p)
            p->HideRightSide();
    };
    u.programmBeenden = std::move(programmBeenden);
    // Must come before the two fill calls: the main menu reads the external modules from the
    // environment, the catalogue menu the school form.
    m->setUmgebung(std::move(u));
    m->HauptMenueFuellen();
    m->KatalogMenueFuellen();
    BackstageAnbinden(m, panes);
    return m;
}

bool BackstageMenueScrollen(QWidget *control, int schritte)
{
    // Climbs from the control to its parents until a menu is found, and stops after the window
    // itself so that scrolling does not reach a menu in another window behind it.
    for (QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *menu = qobject_cast<TBackstageMenu *>(w)) {
            // A disabled menu does not scroll but still counts as found, so the result is true and
            // the caller can treat the scrolling as dealt with.
            if (menu->isEnabled())
                menu->DoVerticalScroll(schritte);
            return true;
        }
    return false;
}

// Returns the title for the present session and does not set it on a window; that is left to the
// caller. Without a user or a school the result is empty, which a caller has to tell apart from a
// real title.
QString FensterTitelSetzen()
{
    if (!MtnUser || !EigeneSchuleObj)
        return {};
    return FensterTitel(MtnUser->DBName(), EigeneSchuleObj->AktSchuljahr(), EigeneSchuleObj->AktAbschnitt(),
                        EigeneSchuleObj->BezAbschnitt1(), EigeneSchuleObj->BezAbschnitt2(),
                        MtnUser->Loginname(), rest::RESTHandler && rest::RESTHandler->IsAlive());
}

QString FensterTitel(const QString &datenbank, int schuljahr, int abschnitt, const QString &bezAbschnitt1,
                     const QString &bezAbschnitt2, const QString &login, bool serverErreichbar)
{
    // Only sections 1 and 2 have a name; with any other number this part of the title stays empty.
    // The school year is given by its first year, so 2023 appears as 2023/2024.
    const QString bez = abschnitt == 1 ? bezAbschnitt1 : abschnitt == 2 ? bezAbschnitt2 : QString();
    return QStringLiteral("Aktuelle Datenbank: %1, Schuljahr %2/%3, %4, Benutzer: %5")
               .arg(datenbank)
               .arg(schuljahr)
               .arg(schuljahr + 1)
               .arg(bez, login) +
           (serverErreichbar ? QStringLiteral(" (Verbindung zum Ovrak-Server vorhanden)")
                             : QStringLiteral(" (keine Verbindung zum Ovrak-Server)"));
}

void cbxKatalogSortierungCloseUp(QWidget *fenster, QComboBox *picker)
{
    if (!fenster || !picker)
        return;
    if (auto *a = fenster->findChild<QAction *>(QStringLiteral("Act_Katalog_Sorting")); a && a->isEnabled()) {
        // The data tells the action's handler which picker was closed, so it has to be set before
        // the trigger.
        a->setData(picker->objectName());
        a->trigger();
    }
}

// Rebuilds the file menu from the visible entries of the main menu, which must therefore be filled
// first. It can be called again at any time: entries of the previous call are removed. Without
// menues just the printer and info entries are made.
void DateiMenueFuellen(QMenu *menu, const TBackstageMenues *menues, QAction *beenden,
                       const std::function<void(const QString &hauptEintrag)> &oeffnen)
{
    if (!menu)
        return;
    // Everything but the end entry is made anew (the end entry belongs to the window).
    for (QAction *a : menu->actions())
        if (a != beenden) {
            // actions() returns a copy of the list, so removing inside the loop is possible. Only
            // actions owned by the menu are destroyed, and that is put off to the event loop in
            // case one of them is being handled right now.
            menu->removeAction(a);
            if (a->parent() == menu)
                a->deleteLater();
        }
    // The end entry is the anchor: everything below is inserted before it, which keeps it last and
    // the rest in call order. If it is null, Qt appends instead and the order is the same.
    if (beenden && !menu->actions().contains(beenden))
        menu->addAction(beenden);
    const TBackstageMenu *haupt = menues ? menues->HauptMenu() : nullptr;
    QWidget *fenster = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
    const auto eintrag = [menu, beenden](const QString &text, const char *name) {
        auto *a = new QAction(text, menu);
        a->setObjectName(QString::fromLatin1(name));
        menu->insertAction(beenden, a);
        return a;
    };
    for (int i = 0; haupt && i < haupt->Items().Count(); ++i) {
        const TBackStageMenuItem *item = haupt->Items()[i];
        // A hidden main entry, such as "Externe Module" without modules, does not show up here
        // either. The end entry is skipped because the window supplies its own.
        if (!item->Visible() || item->Divider() || item->Text() == QLatin1String("Programm beenden"))
            continue;
        const QString text = item->Text();
        // The function and the text are copied into the handler, as it runs long after this call.
        // These entries share one object name; the text tells them apart.
        QObject::connect(eintrag(text, "mniDateiBackstage"), &QAction::triggered, menu, [oeffnen, text] {
            if (oeffnen)
                oeffnen(text);
        });
    }
    menu->insertSeparator(beenden);
    QObject::connect(eintrag(QStringLiteral("Drucker einrichten"), "mnuPrinterSetup"), &QAction::triggered, menu,
                     [fenster] { mnuPrinterSetupClick(fenster); });
    QObject::connect(eintrag(QStringLiteral("Info"), "mnuInfo1"), &QAction::triggered, menu,
                     [fenster] { mnuInfo1Click(fenster); });
    menu->insertSeparator(beenden);
}

void mnuPrinterSetupClick(QWidget *parent)
{
    // One printer for the program run: the set-up is kept for the next print.
    static std::unique_ptr<QPrinter> drucker;
    // Made at the first call and not at program start, since QPrinter needs the application object
    // to exist.
    if (!drucker)
        drucker = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // QPrinter switches to PDF output when the system offers no printer, so another format than
    // the native one is the sign of that.
    if (drucker->outputFormat() != QPrinter::NativeFormat) {
        // Without a printer of the system the set-up dialog cannot be shown at all.
        ui::MessageDialog(QStringLiteral("Es ist kein Drucker eingerichtet."), ui::mtInformation, ui::mbOK);
        return;
    }
    QPageSetupDialog dlg(drucker.get(), parent);
    dlg.setWindowTitle(QStringLiteral("Drucker einrichten"));
    ui::execModal(&dlg);
}

void mnuInfo1Click(QWidget *parent)
{
    // Made anew for each opening and destroyed on return, so nothing is carried over to the next
    // time.
    TFrm_MortaneInfo dlg(parent);
    ui::execModal(&dlg);
}

} // namespace mainwindow
