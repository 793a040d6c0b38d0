#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPrinterInfo>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <optional>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/installpaths.h"
#include "groups/gruppenlauf.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/backstagemenues.h"
#include "signin/backstagemenu.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace mainwindow;

namespace {

// A window with stand-in actions of the given names (each visible and enabled) and the three
// menus, and the modes the menus set.
struct Fenster
{
    // Declared first because the members below are built with it as their parent; they are
    // initialised in the order of declaration.
    QWidget w;
    TBackstageMenu *haupt = new TBackstageMenu(&w);
    TBackstageMenu *unter = new TBackstageMenu(&w);
    TBackstageMenu *kataloge = new TBackstageMenu(&w);
    TBackstageMenues menues{&w, haupt, unter, kataloge};
    // Each mode the menus ask for, in order, so a test can check both which modes were set and
    // that no further one was.
    QList<TMainFormMode> modi;
    // Object names of the triggered actions, in order.
    QStringList ausgefuehrt;

    // Each action gets its object name as its text too. An entry that takes its caption from the
    // action therefore shows the "Act_..." name in the expected lists, while an entry with a
    // caption of its own, such as "ZP10-Daten", stands out.
    explicit Fenster(const QStringList &aktionen)
    {
        for (const QString &name : aktionen) {
            auto *a = new QAction(name, &w);
            a->setObjectName(name);
            QObject::connect(a, &QAction::triggered, [this, name] { ausgefuehrt.append(name); });
        }
        // The window has no layout, so the menus get their sizes by hand.
        haupt->resize(190, 600);
        unter->resize(300, 900);
        kataloge->resize(200, 1400);
        // No form is switched here: the callback notes the mode and returns true for each one.
        menues.Umgebung().modusSetzen = [this](TMainFormMode m) {
            modi.append(m);
            return true;
        };
        // Fills the main menu once from the facts as they are by default. A test that changes a
        // fact shown in the main menu itself, such as the external modules, has to fill it again.
        menues.HauptMenueFuellen();
    }
    QAction *aktion(const QString &name) { return w.findChild<QAction *>(name); }
    // Does what a click on a main entry does, without mouse events: makes the entry current, then
    // calls the handler. The text must belong to an existing entry, as the result of IndexOf is
    // used unchecked; a hidden entry is found as well.
    void hauptKlick(const QString &text)
    {
        TBackStageMenuItem *item = haupt->Items()[haupt->IndexOf(text)];
        haupt->setItemCurrent(item);
        menues.BackstageMainMenuItemClick(item);
    }
    // Shown texts of the sub menu's visible items ("-" for a divider).
    static QStringList texte(TBackstageMenu *m)
    {
        QStringList out;
        for (int i = 0; i < m->Items().Count(); ++i)
            if (TBackStageMenuItem *item = m->Items()[i]; item->Visible())
                out.append(item->Divider() ? QStringLiteral("-") : item->Anzeigetext());
        return out;
    }
    QStringList unterTexte() const { return texte(unter); }
    // Enabled state of the entry showing that text; false when there is none.
    bool aktiv(const QString &text) const
    {
        for (int i = 0; i < unter->Items().Count(); ++i)
            if (unter->Items()[i]->Anzeigetext() == text)
                return unter->Items()[i]->Enabled();
        // The failure is needed because the returned false alone would let an EXPECT_FALSE pass
        // for an entry that isn't there.
        ADD_FAILURE() << "no entry " << text.toStdString();
        return false;
    }
};

const QStringList kExportAktionen = {
    QStringLiteral("Act_DatenAust_SchnittsTelleZadoraDado_Export"),
    QStringLiteral("Act_DatenAust_ExportInTextExcel_Export"),
    QStringLiteral("Act_Datenaust_BANExport"),
    QStringLiteral("Act_DatenAust_Fotos_Export"),
    QStringLiteral("Act_DatenAust_VantrelExport"),
    QStringLiteral("Act_DatenAust_ZP10Export"),
};

} // namespace

// The term number picks one of the two term names: 1 gives "1. Quartal", 2 gives "2. Quartal", and
// 3 has no name here, which leaves the gap ", ," in the title. The school year is built from its
// first year, 2024 giving "2024/2025".
TEST(BackstageMenues, WindowTitle)
{
    struct Fall
    {
        int abschnitt;
        bool server;
        const char *erwartet;
    };
    const Fall faelle[] = {
        {1, true,
         "Aktuelle Datenbank: schule, Schuljahr 2024/2025, 1. Quartal, Benutzer: Admin (Verbindung zum "
         "Ovrak-Server vorhanden)"},
        {2, false,
         "Aktuelle Datenbank: schule, Schuljahr 2024/2025, 2. Quartal, Benutzer: Admin (keine Verbindung zum "
         "Ovrak-Server)"},
        {3, false,
         "Aktuelle Datenbank: schule, Schuljahr 2024/2025, , Benutzer: Admin (keine Verbindung zum "
         "Ovrak-Server)"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(FensterTitel(QStringLiteral("schule"), 2024, f.abschnitt, QStringLiteral("1. Quartal"),
                               QStringLiteral("2. Quartal"), QStringLiteral("Admin"), f.server),
                  QString::fromUtf8(f.erwartet))
            << f.abschnitt;
}

// Without right 42 the export list stays empty; with it, the school form decides where the list
// ends and which exports it has.
TEST(BackstageMenues, ExportByRightAndSchoolForm)
{
    struct Fall
    {
        bool recht42;
        TSchulForm sf;
        QStringList erwartet;
    };
    const QString allg = QStringLiteral("Allgemeine Exporte");
    const QString schnitt = QStringLiteral("Act_DatenAust_SchnittsTelleZadoraDado_Export");
    const QString text = QStringLiteral("Act_DatenAust_ExportInTextExcel_Export");
    const QString fotos = QStringLiteral("Act_DatenAust_Fotos_Export");
    const QStringList untertitel = {QStringLiteral("Noten"), QStringLiteral("-"),
                                    QStringLiteral("Lernplattformen"), QStringLiteral("-"),
                                    QStringLiteral("Fotos")};
    // Puts the parts that vary around the fixed middle. For sfG this gives the general heading,
    // two exports, a divider, the five lines of untertitel and the photo entry, ten lines in all.
    const auto liste = [&](QStringList mitte, QStringList ende) {
        QStringList l{allg};
        l << mitte << QStringLiteral("-") << untertitel << fotos << ende;
        return l;
    };
    const Fall faelle[] = {
        {false, sfGY, {}},
        // Primary school: ends after the photo entries, no BAN export.
        {true, sfG, liste({schnitt, text}, {})},
        {true, sfGY,
         liste({schnitt, text, QStringLiteral("Act_Datenaust_BANExport")},
               {QStringLiteral("-"), QStringLiteral("Weitere Exporte"),
                QStringLiteral("Act_DatenAust_VantrelExport"), QStringLiteral("ZP10-Daten")})},
        {true, sfBK,
         liste({schnitt, text, QStringLiteral("Act_Datenaust_BANExport")},
               {QStringLiteral("-"), QStringLiteral("Weitere Exporte"),
                QStringLiteral("Act_DatenAust_VantrelExport")})},
    };
    for (const Fall &f : faelle) {
        // A new window for each case, so that modi holds only the mode of this one click.
        Fenster fe(kExportAktionen);
        fe.menues.Umgebung().schulform = f.sf;
        // Grants nothing but right 42, and that only where the case says so; an entry that asked
        // for another right would be refused.
        fe.menues.Umgebung().darf = [&f](int r) { return r == 42 && f.recht42; };
        fe.hauptKlick(QStringLiteral("Export"));
        EXPECT_EQ(fe.unterTexte(), f.erwartet) << f.recht42 << " " << int(f.sf);
        // The mode is set even when the list is empty for want of the right.
        EXPECT_EQ(fe.modi, QList<TMainFormMode>{MODE_UNDEFINED});
    }
}

// The caption of the term change depends on two facts: at sfGY it is "Halbjahreswechsel" within
// the year and "Schuljahreswechsel" after the last term, while sfWB has "Semesterwechsel".
TEST(BackstageMenues, SchoolEntryTermChangeCaptionAndMode)
{
    struct Fall
    {
        TSchulForm sf;
        bool letzter;
        const char *caption;
    };
    const Fall faelle[] = {{sfGY, false, "Halbjahreswechsel"},
                           {sfGY, true, "Schuljahreswechsel"},
                           {sfWB, false, "Semesterwechsel"}};
    for (const Fall &f : faelle) {
        Fenster fe({QStringLiteral("Act_Schulverwaltung_AbschnittWechseln")});
        // Both facts have to be set before the click, which builds the caption from them.
        fe.menues.Umgebung().schulform = f.sf;
        fe.menues.Umgebung().letzterAbschnittDesJahres = f.letzter;
        fe.hauptKlick(QStringLiteral("Schule"));
        const QString c = QString::fromUtf8(f.caption);
        EXPECT_EQ(fe.unterTexte(), (QStringList{QStringLiteral("Vorschau"), QStringLiteral("-"),
                                                QStringLiteral("Allgemeine Angaben"),
                                                QStringLiteral("Weitere Angaben"), QStringLiteral("-"), c}));
        EXPECT_EQ(fe.modi, QList<TMainFormMode>{MODE_Schule_VIEW}); // the first entry is clicked
        EXPECT_EQ(fe.unter->ItemCurrent(), fe.unter->Items()[0]);
        fe.menues.BackstageSubMenuItemClick(
            fe.unter->Items()[fe.unter->IndexOf(QStringLiteral("Weitere Angaben"))]);
        // Clicked after "Weitere Angaben" on purpose: modi.last() is still that entry's mode
        // afterwards, so the term change ran its action and set no other mode.
        fe.menues.BackstageSubMenuItemClick(fe.unter->Items()[fe.unter->IndexOf(c)]);
        EXPECT_EQ(fe.modi.last(), MODE_Schule_EDIT_ZUSATZDATEN);
        EXPECT_EQ(fe.ausgefuehrt, QStringList{QStringLiteral("Act_Schulverwaltung_AbschnittWechseln")});
    }
    // Without the term-change action the entry and its divider are absent.
    Fenster ohne({});
    ohne.hauptKlick(QStringLiteral("Schule"));
    EXPECT_EQ(ohne.unterTexte(),
              (QStringList{QStringLiteral("Vorschau"), QStringLiteral("-"),
                           QStringLiteral("Allgemeine Angaben"), QStringLiteral("Weitere Angaben")}));
}

// Two different effects are told apart: a missing right leaves an entry listed but disabled,
// whereas a hidden action takes its entry out of the list. The steps share one window, so the
// rights set at the start hold to the end.
TEST(BackstageMenues, RightsEnableEntriesAndHiddenActionsAreAbsent)
{
    const QStringList db = {QStringLiteral("Act_DB_Backup"),
                            QStringLiteral("Act_DB_RestoreFromSQLite"),
                            QStringLiteral("Act_DB_Create"),
                            QStringLiteral("Act_DB_Delete"),
                            QStringLiteral("Act_DatenAust_UVDImport"),
                            QStringLiteral("Act_DatenAust_InpOrtFromText_ExternProgrammStArt"),
                            QStringLiteral("Act_DatenAust_ExcelNotenDaten_Import"),
                            QStringLiteral("Act_Extras_UsersManager")};
    Fenster fe(db);
    // Right 143 is the only one granted. It is enough for the backup, but not for restoring or
    // deleting.
    fe.menues.Umgebung().darf = [](int r) { return r == 143; };
    fe.aktion(QStringLiteral("Act_DB_Create"))->setVisible(false); // its module is not registered
    fe.hauptKlick(QStringLiteral("Datenbank"));
    EXPECT_EQ(fe.unterTexte(),
              (QStringList{QStringLiteral("Act_DB_Backup"), QStringLiteral("Act_DB_RestoreFromSQLite"),
                           QStringLiteral("-"), QStringLiteral("Act_DB_Delete")}));
    EXPECT_TRUE(fe.aktiv(QStringLiteral("Act_DB_Backup")));
    EXPECT_FALSE(fe.aktiv(QStringLiteral("Act_DB_RestoreFromSQLite")));
    EXPECT_FALSE(fe.aktiv(QStringLiteral("Act_DB_Delete")));

    // "ExternImport.exe" missing: its entry is not listed; present: listed, enabled with right 41.
    for (bool vorhanden : {false, true}) {
        // Set before the click, because each click on a main entry fills the sub menu anew from
        // the current facts.
        fe.menues.Umgebung().externImportVorhanden = vorhanden;
        fe.hauptKlick(QStringLiteral("Import"));
        EXPECT_EQ(
            fe.unterTexte().contains(QStringLiteral("Act_DatenAust_InpOrtFromText_ExternProgrammStArt")),
            vorhanden);
        // Still with right 143 alone: the grade import is enabled by it, the UVD import is not.
        EXPECT_FALSE(fe.aktiv(QStringLiteral("Act_DatenAust_UVDImport")));
        EXPECT_TRUE(fe.aktiv(QStringLiteral("Act_DatenAust_ExcelNotenDaten_Import")));
    }

    // User administration: a text entry for administrators that runs its action.
    fe.hauptKlick(QStringLiteral("Benutzer"));
    // Also proves that the entry is listed for other users, since aktiv() reports a failure for a
    // text it can't find.
    EXPECT_FALSE(fe.aktiv(QStringLiteral("Benutzerverwaltung")));
    fe.menues.Umgebung().admin = true;
    // The entry is clicked again so that the sub menu is filled with the changed fact.
    fe.hauptKlick(QStringLiteral("Benutzer"));
    // Stops here on failure, as the next step clicks the first entry and relies on it being this
    // one.
    ASSERT_TRUE(fe.aktiv(QStringLiteral("Benutzerverwaltung")));
    fe.menues.BackstageSubMenuItemClick(fe.unter->Items()[0]);
    EXPECT_EQ(fe.ausgefuehrt, QStringList{QStringLiteral("Act_Extras_UsersManager")});
}

// With no right and no school form set, the four actions appear in the order given, without
// headings or dividers.
TEST(BackstageMenues, StatisticsEntryListsItsFourActions)
{
    const QStringList statistik = {QStringLiteral("Act_Schulverwaltung_DP_Gesamt"),
                                   QStringLiteral("Act_Schulverwaltung_DP_FehleRProtokoll"),
                                   QStringLiteral("Act_Schulverwaltung_LDS_Export"),
                                   QStringLiteral("Act_Schulverwaltung_StatistikExport_Hilfe")};
    Fenster fe(statistik);
    fe.hauptKlick(QStringLiteral("Statistik für IT.Kelv"));
    EXPECT_EQ(fe.unterTexte(), statistik);
    // Compares the pointers: the entry holds the window's own action, not just one with the same
    // text.
    EXPECT_EQ(fe.unter->Items()[2]->Action(), fe.aktion(QStringLiteral("Act_Schulverwaltung_LDS_Export")));
}

// Runs through four main entries in one window. What is set for one of them stays set for the
// next, so the order of the steps matters.
TEST(BackstageMenues, SettingsToolsExternalModulesAndEnd)
{
    Fenster fe({QStringLiteral("Act_Extras_AutoProcess_StArt"),
                QStringLiteral("Act_Extras_AufnahmeYear_Reset"), QStringLiteral("Act_Extras_SQL_Enter"),
                QStringLiteral("Act_Extras_SymbolTable_Show")});
    // Hidden for the whole test, which is why the symbol table is missing from both expected tool
    // lists below.
    fe.aktion(QStringLiteral("Act_Extras_SymbolTable_Show"))->setVisible(false);
    QList<int> seiten;
    // Set before the settings are opened, so that a page shown by the opening itself would be
    // noted too.
    fe.menues.Umgebung().optionenSeiteZeigen = [&](int s) { seiten.append(s); };
    fe.hauptKlick(QStringLiteral("Einstellungen"));
    EXPECT_EQ(fe.modi, QList<TMainFormMode>{MODE_SETTINGS});
    EXPECT_EQ(fe.unter->Items().Count(), 8);
    EXPECT_EQ(fe.unter->ItemCurrent(), fe.unter->Items()[0]);
    // Entries 3 and 6 stand for the two depths of the list: level 1 is below level 0.
    EXPECT_EQ(fe.unter->Items()[3]->Level(), 1);
    EXPECT_EQ(fe.unter->Items()[6]->Level(), 0);
    fe.menues.BackstageSubMenuItemClick(fe.unter->Items()[4]);
    // Entry 4 asks for page 4. As the list holds nothing else, opening the settings only marked
    // the first entry and called for no page.
    EXPECT_EQ(seiten, QList<int>{4});
    EXPECT_EQ(fe.unter->ItemCurrent(), fe.unter->Items()[4]);

    // Tools: the admission-year entry only with a stored admission kind; SQL for administrators.
    for (bool gespeichert : {false, true}) {
        fe.menues.Umgebung().aufnahmeArtGespeichert = gespeichert;
        fe.hauptKlick(QStringLiteral("Werkzeuge"));
        // Without a stored kind the list is the automatic processes, a divider and SQL; with one,
        // the admission year comes in before the divider, making four lines.
        QStringList erwartet{QStringLiteral("Act_Extras_AutoProcess_StArt")};
        if (gespeichert)
            erwartet << QStringLiteral("Act_Extras_AufnahmeYear_Reset");
        erwartet << QStringLiteral("-") << QStringLiteral("Act_Extras_SQL_Enter");
        EXPECT_EQ(fe.unterTexte(), erwartet);
        EXPECT_EQ(fe.unter->Caption(), QStringLiteral("Werkzeuge"));
        // Listed yet disabled, because admin was never set in this window.
        EXPECT_FALSE(fe.aktiv(QStringLiteral("Act_Extras_SQL_Enter")));
    }

    // External modules: hidden main entry without modules; a click starts the module.
    EXPECT_FALSE(fe.haupt->Items()[fe.haupt->IndexOf(QStringLiteral("Externe Module"))]->Visible());
    QStringList gestartet;
    fe.menues.Umgebung().externeModule = {QStringLiteral("Modul A")};
    fe.menues.Umgebung().externesModulStarten = [&](const QString &m) { gestartet.append(m); };
    // The visibility of the main entry is settled when the main menu is filled, so new modules
    // show only after another fill.
    fe.menues.HauptMenueFuellen();
    EXPECT_TRUE(fe.haupt->Items()[fe.haupt->IndexOf(QStringLiteral("Externe Module"))]->Visible());
    // Emptied so that the check below covers only the external modules, which are to set no mode,
    // neither on opening the entry nor on starting a module.
    fe.modi.clear();
    fe.hauptKlick(QStringLiteral("Externe Module"));
    fe.menues.BackstageSubMenuItemClick(fe.unter->Items()[0]);
    EXPECT_EQ(gestartet, QStringList{QStringLiteral("Modul A")});
    EXPECT_TRUE(fe.modi.isEmpty());

    int beendet = 0;
    fe.menues.Umgebung().programmBeenden = [&] { ++beendet; };
    fe.hauptKlick(QStringLiteral("Programm beenden"));
    EXPECT_EQ(beendet, 1);
    // Ending the program leaves no entries of the former main entry in the sub menu.
    EXPECT_EQ(fe.unter->Items().Count(), 0);
}

// While a group run walks its students no entry opens: modes, settings pages, external modules and
// the end stay as they are, and the user is told why; after the run the same clicks act.
TEST(BackstageMenues, NothingOpensWhileAGroupRunGoesOn)
{
    Fenster fe({});
    QList<int> seiten;
    QStringList gestartet, meldungen;
    int beendet = 0;
    fe.menues.Umgebung().optionenSeiteZeigen = [&](int s) { seiten.append(s); };
    fe.menues.Umgebung().externeModule = {QStringLiteral("Modul A")};
    fe.menues.Umgebung().externesModulStarten = [&](const QString &m) { gestartet.append(m); };
    fe.menues.Umgebung().programmBeenden = [&] { ++beendet; };
    fe.menues.HauptMenueFuellen();
    // Answers each modal dialog at once, so the test doesn't wait for a user, and keeps the text
    // of the message boxes. It refers to local variables and must therefore be taken out before
    // the test returns.
    const ui::ModalAnswerer vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (const auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            meldungen.append(box->Msg());
        return int(QDialog::Accepted);
    });
    db::Connection verbindung;
    // The round with the run comes first; the second one repeats the clicks in the same window,
    // which shows that the block leaves nothing behind.
    for (const bool lauf : {true, false}) {
        SCOPED_TRACE(lauf ? "during a run" : "after it");
        fe.modi.clear();
        seiten.clear();
        gestartet.clear();
        meldungen.clear();
        beendet = 0;
        // Declared inside the loop, so the run ends with the round that started it. It stays empty
        // in the second round.
        std::optional<groups::TGruppenLauf> laufend;
        // the sub menu as the entry filled it before the run
        fe.hauptKlick(QStringLiteral("Einstellungen"));
        // Must be clicked before the main entries below, since these fill the sub menu anew once
        // no run is going on.
        TBackStageMenuItem *seite = fe.unter->Items()[4];
        // Drops the mode that the preparation has just set.
        fe.modi.clear();
        if (lauf)
            laufend.emplace(verbindung);
        fe.menues.BackstageSubMenuItemClick(seite);
        for (const char *eintrag : {"Schule", "Einstellungen", "Werkzeuge", "Externe Module"})
            fe.hauptKlick(QString::fromUtf8(eintrag));
        // Only after the run does the sub menu list the modules at this point, with "Modul A"
        // first. During the run it still holds the settings, and a click here would add a seventh
        // message.
        if (!lauf)
            fe.menues.BackstageSubMenuItemClick(fe.unter->Items()[0]);
        fe.hauptKlick(QStringLiteral("Programm beenden"));
        EXPECT_EQ(fe.modi.isEmpty(), lauf);
        EXPECT_EQ(seiten.isEmpty(), lauf);
        EXPECT_EQ(gestartet.isEmpty(), lauf);
        EXPECT_EQ(beendet, lauf ? 0 : 1);
        // One message for each refused click: one in the sub menu, four in the main menu and the
        // end of the program make six.
        EXPECT_EQ(meldungen.size(), lauf ? 6 : 0);
        // value(0) gives an empty string for an empty list, so the same line serves the round
        // without messages.
        EXPECT_EQ(meldungen.value(0), lauf ? GruppenprozessLaeuft() : QString());
    }
    // The callback must not outlive the local lists it writes to.
    ui::setModalAnswerer(vorher);
}

// sfG lists the kindergartens in a block of their own but no occupations; sfBK has the occupations
// and drops that block together with its divider. The heading "Schulbezogene Kataloge" stays
// without entries in both.
TEST(BackstageMenues, CatalogueMenuBySchoolForm)
{
    const QStringList aktionen = {
        QStringLiteral("Act_Katalog_ErzieherArten"), QStringLiteral("Act_Katalog_Konfession"),
        QStringLiteral("Act_Katalog_Berufe"), QStringLiteral("Act_Katalog_Kindergaerten"),
        QStringLiteral("Act_Schulverwaltung_Personengruppen")};
    struct Fall
    {
        TSchulForm sf;
        QStringList erwartet;
    };
    const Fall faelle[] = {
        {sfG,
         {QStringLiteral("Allgemeine Kataloge"), QStringLiteral("Act_Katalog_ErzieherArten"),
          QStringLiteral("Act_Katalog_Konfession"), QStringLiteral("-"),
          QStringLiteral("Act_Katalog_Kindergaerten"), QStringLiteral("-"),
          QStringLiteral("Schulbezogene Kataloge"), QStringLiteral("-"),
          QStringLiteral("Act_Schulverwaltung_Personengruppen")}},
        {sfBK,
         {QStringLiteral("Allgemeine Kataloge"), QStringLiteral("Act_Katalog_ErzieherArten"),
          QStringLiteral("Act_Katalog_Konfession"), QStringLiteral("Act_Katalog_Berufe"), QStringLiteral("-"),
          QStringLiteral("Schulbezogene Kataloge"), QStringLiteral("-"),
          QStringLiteral("Act_Schulverwaltung_Personengruppen")}},
    };
    for (const Fall &f : faelle) {
        Fenster fe(aktionen);
        // The school form is read while the menu is filled, so it has to be set first.
        fe.menues.Umgebung().schulform = f.sf;
        fe.menues.KatalogMenueFuellen();
        EXPECT_EQ(Fenster::texte(fe.kataloge), f.erwartet) << int(f.sf);
        // Must stop here on null, as the last check reads the entry's text.
        ASSERT_NE(fe.menues.FDefaultCatalogItem(), nullptr);
        EXPECT_EQ(fe.kataloge->ItemCurrent(), fe.menues.FDefaultCatalogItem());
        // The default is chosen by its catalogue, not by its place: "Act_Katalog_ErzieherArten"
        // stands before it.
        EXPECT_EQ(fe.menues.FDefaultCatalogItem()->Anzeigetext(), QStringLiteral("Act_Katalog_Konfession"));
    }
}

// Builds the left side with plain widgets in place of the three menus, and checks that the
// exchange keeps each one's object name, its place in the layout and whether it is hidden.
TEST(BackstageMenues, PlaceholdersAreReplacedInTheirPlaces)
{
    QWidget fenster;
    auto *links = new QWidget(&fenster);
    links->setObjectName(QStringLiteral("pnlLeftSide"));
    auto *spalte = new QVBoxLayout(links);
    // Takes place 0, so the placeholders start at 1 and a menu put at the start of the layout by
    // mistake would be noticed.
    spalte->addWidget(new QWidget(links));
    for (const char *name : {"BackstageMainMenu", "bsmCatalogs"}) {
        auto *l = new QListWidget(links);
        l->setObjectName(QString::fromLatin1(name));
        // The two lists are hidden and the stacked widget isn't, so that both states can be
        // followed through the exchange.
        l->hide();
        spalte->addWidget(l);
    }
    auto *sub = new QStackedWidget(links);
    sub->setObjectName(QStringLiteral("BackstageSubMenu"));
    spalte->addWidget(sub);

    TBackstageMenues *m = BackstageMenuesEinsetzen(&fenster);
    ASSERT_NE(m, nullptr);
    int index = 1;
    // The names are in the order of the layout, which gives the places 1, 2 and 3.
    for (const char *name : {"BackstageMainMenu", "bsmCatalogs", "BackstageSubMenu"}) {
        const QList<QWidget *> gefunden = fenster.findChildren<QWidget *>(QString::fromLatin1(name));
        // Exactly one widget may bear the name. No events are processed in between, so the
        // placeholder must have left the window by the time the call returns.
        ASSERT_EQ(gefunden.size(), 1) << name;
        auto *menu = qobject_cast<TBackstageMenu *>(gefunden.first());
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(spalte->indexOf(menu), index++) << name;
    }
    // isHidden() tells the widget's own setting, so the check works although the window is never
    // shown.
    EXPECT_TRUE(fenster.findChild<QWidget *>(QStringLiteral("BackstageMainMenu"))->isHidden());
    EXPECT_FALSE(fenster.findChild<QWidget *>(QStringLiteral("BackstageSubMenu"))->isHidden());
    EXPECT_EQ(m->HauptMenu()->objectName(), QStringLiteral("BackstageMainMenu"));
    // A second call finds the menus in place.
    EXPECT_EQ(BackstageMenuesEinsetzen(&fenster)->HauptMenu(), m->HauptMenu());
}

// Writes pictures for viewing and compares them with nothing. It is skipped unless the environment
// variable names a folder.
TEST(Screenshots, BackstageMenus)
{
    const QString out = qEnvironmentVariable("TESSIL_SIGNIN_SCREENSHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "TESSIL_SIGNIN_SCREENSHOTS names no output folder";
    Fenster fe(kExportAktionen + QStringList{QStringLiteral("Act_DB_Backup"), QStringLiteral("Act_DB_Delete"),
                                             QStringLiteral("Act_Katalog_ErzieherArten"),
                                             QStringLiteral("Act_Katalog_Konfession"),
                                             QStringLiteral("Act_Katalog_Orte"),
                                             QStringLiteral("Act_Schulverwaltung_Kurse"),
                                             QStringLiteral("Act_Schulverwaltung_Personengruppen")});
    // Shortens the captions to what follows the last underscore, "Act_DB_Backup" becoming
    // "Backup". Done before the first click, so that the entries are filled with the short texts.
    for (QAction *a : fe.w.findChildren<QAction *>())
        a->setText(a->objectName().section(QLatin1Char('_'), -1));
    fe.menues.Umgebung().darf = [](int) { return true; };
    fe.menues.Umgebung().schulform = sfGY;
    QWidget bild;
    auto *zeile = new QHBoxLayout(&bild);
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->setSpacing(0);
    fe.haupt->setParent(&bild);
    fe.unter->setParent(&bild);
    fe.kataloge->setParent(&bild);
    zeile->addWidget(fe.haupt);
    // The stretch of 1 gives the sub menu the width that the other two leave.
    zeile->addWidget(fe.unter, 1);
    zeile->addWidget(fe.kataloge);
    bild.resize(720, 560);
    fe.hauptKlick(QStringLiteral("Export"));
    fe.haupt->setItemCurrent(fe.haupt->Items()[3]);
    fe.menues.KatalogMenueFuellen();
    bild.show();
    // save() returns false if the folder doesn't exist, and the test doesn't create it.
    EXPECT_TRUE(bild.grab().save(QDir(out).filePath(QStringLiteral("backstage-export.png"))));
    fe.hauptKlick(QStringLiteral("Einstellungen"));
    fe.haupt->setItemCurrent(fe.haupt->Items()[6]);
    EXPECT_TRUE(bild.grab().save(QDir(out).filePath(QStringLiteral("backstage-einstellungen.png"))));
}

// The program is looked for in a temporary folder that takes the place of the program's own.
TEST(BackstageMenues, ImportProgramFoundWithoutRegardToCase)
{
    struct Fall
    {
        const char *datei; // none: no file
        bool erwartet;
    };
    // The last row shows that the whole name has to match, not just its beginning.
    const Fall faelle[] = {{nullptr, false},
                           {"ExternImport.exe", true},
                           {"externimport.EXE", true},
                           {"ExternImport.exe.bak", false}};
    for (const Fall &f : faelle) {
        QTemporaryDir dir;
        if (f.datei) {
            // An empty file is enough, as only its presence counts. It is closed at the end of
            // this block, before the session's facts are read.
            QFile datei(dir.filePath(QString::fromLatin1(f.datei)));
            ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        }
        util::SetExeDirOverride(dir.path());
        EXPECT_EQ(BackstageUmgebungDerSitzung().externImportVorhanden, f.erwartet)
            << (f.datei ? f.datei : "-");
        // Reset in each round, because the temporary folder is deleted when the round ends.
        util::SetExeDirOverride(QString());
    }
    // No one signed in: no right, no administrator.
    const TBackstageUmgebung u = BackstageUmgebungDerSitzung();
    EXPECT_FALSE(u.admin);
    // darf may be empty when no one is signed in, so it is tested before the call.
    EXPECT_FALSE(u.darf && u.darf(143));
}

TEST(BackstageMenues, SortPickerPrinterSetUpAndInfo)
{
    QWidget fenster;
    auto *sortieren = new QAction(&fenster);
    sortieren->setObjectName(QStringLiteral("Act_Katalog_Sorting"));
    QStringList sortiert;
    // Notes the action's data at the moment it is triggered, which shows that the picker's object
    // name was put there beforehand.
    QObject::connect(sortieren, &QAction::triggered, [&] { sortiert.append(sortieren->data().toString()); });
    QComboBox picker(&fenster);
    picker.setObjectName(QStringLiteral("cbxKatalogSortierung"));
    cbxKatalogSortierungCloseUp(&fenster, &picker);
    // A disabled QAction ignores trigger(), so the second call must add nothing and the list keeps
    // a single name.
    sortieren->setEnabled(false);
    cbxKatalogSortierungCloseUp(&fenster, &picker);
    EXPECT_EQ(sortiert, QStringList{QStringLiteral("cbxKatalogSortierung")});

    // Both dialogs run modally through the program's modal hook.
    QStringList dialoge;
    // Message boxes are noted by their text, other dialogs as class name and title, for instance
    // "QPageSetupDialog:Drucker einrichten". The answer is a rejection, so nothing is taken over
    // from them.
    const ui::ModalAnswerer vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (const auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            dialoge.append(box->Msg());
        else if (r.dialog)
            dialoge.append(QString::fromLatin1(r.dialog->metaObject()->className()) + QLatin1Char(':') +
                           r.dialog->windowTitle());
        return int(QDialog::Rejected);
    });
    mnuPrinterSetupClick(&fenster);
    mnuInfo1Click(&fenster);
    ui::setModalAnswerer(vorher);
    // Without a system printer (as on a build machine) the set-up says so instead of failing silently.
    const QString einrichten = QPrinterInfo::availablePrinters().isEmpty()
                                   ? QStringLiteral("Es ist kein Drucker eingerichtet.")
                                   : QStringLiteral("QPageSetupDialog:Drucker einrichten");
    EXPECT_EQ(dialoge, (QStringList{einrichten, QStringLiteral("mainwindow::TFrm_MortaneInfo:Info")}));
}

// The first value tells whether the control is a menu at all, the second where the menu stands
// afterwards. A disabled menu still returns true but doesn't move.
TEST(BackstageMenues, HubScrollsTheMenuUnderTheMouse)
{
    QWidget fenster;
    auto *menu = new TBackstageMenu(&fenster);
    menu->resize(190, 200);
    for (int i = 0; i < 10; ++i)
        menu->Add(QStringLiteral("Eintrag %1").arg(i));
    auto *anderes = new QWidget(&fenster);
    struct Fall
    {
        QWidget *control;
        bool aktiv;
        int schritte;
        bool erwartet;
        int pos;
    };
    // The rows build on one another, since they share one menu: from 0, two steps of 24 lead to
    // 48, one step back leads to 24, and the last three rows must leave it there.
    const Fall faelle[] = {
        {menu, true, 2, true, 48},     {menu, true, -1, true, 24},    {menu, false, 3, true, 24},
        {anderes, true, 1, false, 24}, {nullptr, true, 1, false, 24},
    };
    for (const Fall &f : faelle) {
        // Set in every row, so the menu is enabled again after the row that disables it.
        menu->setEnabled(f.aktiv);
        EXPECT_EQ(BackstageMenueScrollen(f.control, f.schritte), f.erwartet);
        EXPECT_EQ(menu->ScrollPos(), f.pos);
    }
}
