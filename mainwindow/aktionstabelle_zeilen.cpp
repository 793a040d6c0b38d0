// The rows of the action table, in ribbon order.

#include <QHash>
#include <tuple>

#include "mainwindow/aktionstabelle.h"

namespace mainwindow {

namespace {

using Z = TAktionsZeile;

// Starting point for rows that switch the mode; modusStandard() builds on it. Fields not named
// here keep the defaults of TAktionsZeile: no right, no shortcut, not checkable, no page reset.
// The texts are stored as bare pointers, so callers must pass strings that live as long as the
// program, as the literals in this file do.
Z modus(const char *name, const char *caption, const char *seite, const char *gruppe, TMainFormMode m)
{
    Z z;
    z.name = name;
    z.caption = caption;
    z.seite = seite;
    z.gruppe = gruppe;
    z.art = TAktionsArt::Modus;
    z.mode = m;
    return z;
}

// Modes entered from the data-exchange page show the card's first page first.
Z modusStandard(const char *name, const char *caption, const char *seite, const char *gruppe, TMainFormMode m)
{
    // The art stays Modus and only the flag differs, so both kinds of row set their mode in the
    // same way. The flag asks for the card's first page before the mode changes.
    Z z = modus(name, caption, seite, gruppe, m);
    z.resetStandardPage = true;
    return z;
}

// The row runs the dialog itself, unlike one made with brauchtDialog(), which keeps its own logic
// and only depends on the dialog. Because vorlauf defaults to ModusZuerst, a row names it only
// when HideRightSide has to come before the mode becomes MODE_UNDEFINED.
Z dialog(const char *name, const char *caption, const char *seite, const char *gruppe, const char *dlg,
         TDialogVorlauf vorlauf = TDialogVorlauf::ModusZuerst)
{
    Z z;
    z.name = name;
    z.caption = caption;
    z.seite = seite;
    z.gruppe = gruppe;
    z.art = TAktionsArt::Dialog;
    z.dialog = dlg;
    z.vorlauf = vorlauf;
    return z;
}

// Forwarded to a form; nullptr: the form of the current mode.
Z formular(const char *name, const char *caption, const char *seite, const char *gruppe, const char *form)
{
    // The form receives the action by its name, so the name is part of the agreement with the
    // form: renaming a row here without the form leaves the action unknown there.
    Z z;
    z.name = name;
    z.caption = caption;
    z.seite = seite;
    z.gruppe = gruppe;
    z.art = TAktionsArt::Formular;
    z.formArt = form;
    return z;
}

// Logic of its own; handler names a handler a later module registers.
Z eigen(const char *name, const char *caption, const char *seite, const char *gruppe,
        const char *handler = nullptr)
{
    // Without a handler the logic is built in and chosen by the action's name. With one, the row
    // depends on a registration under that text, which need not equal the row's name: two rows may
    // share one handler.
    Z z;
    z.name = name;
    z.caption = caption;
    z.seite = seite;
    z.gruppe = gruppe;
    z.art = TAktionsArt::Eigen;
    z.handler = handler;
    return z;
}

// On an Eigen row the mode is a condition for showing the action, not a mode it sets by itself.
// Applied to a row from modus() it would overwrite the target mode, so it is used here on eigen()
// rows only. Like the other modifiers below it takes a copy and returns it changed, so calls can
// be nested, and their order does not matter as long as they write different fields.
Z braucht(Z z, TMainFormMode m)
{
    z.mode = m;
    return z;
}
// Leaves art as it is. On an eigen() row the dialog is therefore a requirement, and the row's own
// logic decides when to open it and what happens before and after.
Z brauchtDialog(Z z, const char *dlg)
{
    z.dialog = dlg;
    return z;
}
// On an eigen() row this adds the form as a requirement while the logic stays with the table. On a
// formular() row given the same form it writes the value that is already there.
Z brauchtForm(Z z, const char *form)
{
    z.formArt = form;
    return z;
}
// Each key sequence may stand in one row only: Qt treats a shortcut held by two active actions as
// ambiguous and triggers neither. Where an action exists twice, once for the ribbon or a menu and
// once for the keyboard, just one of the two rows gets the shortcut.
Z kurz(Z z, const char *shortcut)
{
    z.shortcut = shortcut;
    return z;
}
// nullptr is a valid argument and leaves the ribbon button with the full caption, so the loops
// below can pass the label through without testing it.
Z knopfText(Z z, const char *knopf)
{
    z.knopf = knopf;
    return z;
}
// Takes a right's number, or RechtAdmin (-1) for administrators only; 0 would mean no test. The
// value is only recorded here and is tested when the action runs, so a row that needs a right must
// carry it even if its button is disabled elsewhere.
Z recht(Z z, int r)
{
    z.recht = r;
    return z;
}
// For actions that hold an on/off state or show which view is chosen; the other rows stay plain
// commands.
Z checkbar(Z z)
{
    z.checkbar = true;
    return z;
}

// Ribbon pages are told apart by their caption, so rows of one page must use the identical text.
// Several groups below carry the same words as a page, such as "Kataloge" or "Auswahl"; those are
// separate strings with a separate meaning, and changing one does not change the other.
constexpr const char *pgVerwaltung = "Verwaltung";
constexpr const char *pgLehrer = "Lehrkräfte";
constexpr const char *pgSchueler = "Schüler";
constexpr const char *pgAuswahl = "Auswahl";
constexpr const char *pgGruppen = "Gruppenprozesse";
constexpr const char *pgKataloge = "Kataloge";
constexpr const char *pgReports = "Reportverwaltung";

// Form kinds that many rows share. They must match the names under which the forms are registered
// letter for letter, or the rows that need them stay hidden.
constexpr const char *frmLehrer = "TFrm_LehrerBearbeiten";
constexpr const char *frmReports = "TFrm_ReportExplorer";

// Builds the rows one section after another. The order of the add() calls is the order on the
// ribbon and in the menus that take their actions from a group. A row with a page gets a ribbon
// button; one with only a group is meant for the menu of that group; one with neither is reached
// by its name or its shortcut. Names must be unique, because AktionsZeile() finds a row by name
// alone.
std::vector<Z> tabelleAufbauen()
{
    std::vector<Z> t;
    // Stores a copy, so later changes to the argument do not reach the table. The vector may move
    // its rows when it grows, hence no address of a row may be kept before the table is complete.
    const auto add = [&t](Z z) { t.push_back(z); };

    // --- Verwaltung
    const char *schulverw = "Schulverwaltung";
    add(modus("Act_Schulverwaltung_SchuleView", "Schule Vorschau", pgVerwaltung, schulverw,
              MODE_Schule_VIEW));
    add(modus("Act_Schulverwaltung_SchuleBearbeiten", "Schule bearbeiten", pgVerwaltung, schulverw,
              MODE_Schule_EDIT_BASISDATEN));
    // Sets the same mode as the next row but has no page or group: it exists for the shortcut,
    // while the next row supplies the ribbon button. Keeping Ctrl+K on this one alone keeps the
    // key unambiguous.
    add(kurz(modus("actKurse", "Kurse", nullptr, nullptr, MODE_KURSE_EDIT), "Ctrl+K"));
    add(modus("Act_Schulverwaltung_Kurse", "Kurse", pgVerwaltung, schulverw, MODE_KURSE_EDIT));
    add(modus("Act_Schulverwaltung_SchuelerspezKursarten", "Schülerspezifische Kursarten", pgVerwaltung,
              schulverw, MODE_KURS_SPECIAL));
    add(modus("Act_Schulverwaltung_Statistik", "Statistik-Jahrgänge", pgVerwaltung, schulverw,
              MODE_JAHRGANG_STAT));
    add(modus("Act_Schulverwaltung_FachKlassen", "Fachklassen", pgVerwaltung, schulverw, MODE_FACHKLASSEN));
    add(modus("Act_Schulverwaltung_UnterrichtSFaecher", "Unterrichtsfächer", pgVerwaltung, schulverw,
              MODE_FAECHER_EDIT));
    add(modus("Act_Katalog_Faecher_GymOS", "Fächer der Oberstufe", pgVerwaltung, schulverw,
              MODE_ABIFAECHER_EDIT));
    add(modus("Act_Schulverwaltung_KlassenVersetzungsTabelle", "Klassen/Versetzungstabelle", pgVerwaltung,
              schulverw, MODE_KLASSE_EDIT));
    add(modus("Act_Schulverwaltung_Stundentafeln", "Stundentafeln", pgVerwaltung, schulverw,
              MODE_STUNDENTAFEL));
    add(modus("Act_Schulverwaltung_ZeugnisvorlagenZuordnen", "Zeugnisvorlagen zuordnen", pgVerwaltung,
              schulverw, MODE_ZEUGNISZUWEISEN));
    // Another pair for one mode: this row has no place of its own and can be fetched by name, the
    // following one is the ribbon button.
    add(modus("actPersonengruppen", "Personengruppen", nullptr, nullptr, MODE_PERSONSGROUPS));
    add(modus("Act_Schulverwaltung_Personengruppen", "Personengruppen", pgVerwaltung, schulverw,
              MODE_PERSONSGROUPS));
    add(modus("Act_Schulverwaltung_FloskelnBearbeiten", "Floskeln bearbeiten", pgVerwaltung, schulverw,
              MODE_FLOSKELN));
    add(modus("Act_Schulverwaltung_KlassenGruppenAbteilungen", "Klassengruppen/Abteilungen", pgVerwaltung,
              schulverw, MODE_ABTEILUNG));
    add(modus("Act_Schulverwaltung_AKZ", "Angaben für Ankreuzzeugnisse", pgVerwaltung, schulverw,
              MODE_SCHULE_AKZ));
    // The handler text repeats the action's name. Until a module registers a handler under it the
    // action stays hidden; the table has no logic of its own for such rows.
    add(eigen("Act_Schulverwaltung_AbschnittWechseln", "Schuljahreswechsel durchführen", pgVerwaltung,
              schulverw, "Act_Schulverwaltung_AbschnittWechseln"));
    add(eigen("Act_Schulverwaltung_LDS_Export", "Daten exportieren", pgVerwaltung, schulverw,
              "Act_Schulverwaltung_LDS_Export"));
    add(eigen("Act_Schulverwaltung_DP_Gesamt", "Gesamtprüfung der Daten", nullptr, nullptr,
              "Act_Schulverwaltung_DP_Gesamt"));
    add(eigen("Act_Schulverwaltung_DP_FehleRProtokoll", "Fehlerprotokoll anzeigen", nullptr, nullptr,
              "Act_Schulverwaltung_DP_FehleRProtokoll"));
    add(eigen("Act_Schulverwaltung_StatistikExport_Hilfe", "Hilfe bei Problemen", nullptr, nullptr,
              "Act_Schulverwaltung_StatistikExport_Hilfe"));
    add(dialog("Act_DatenAust_WohnOrtDatenExport", "Wohnortdaten exportieren", nullptr, nullptr,
               "TFrm_WohnortDatenExport"));
    add(brauchtForm(
        formular("Act_Schulverwaltung_LogoLaden", "Logo laden", nullptr, nullptr, "TFrm_EigeneSchule"),
        "TFrm_EigeneSchule"));
    add(eigen("Act_Schulverwaltung_LogoLoeschen", "Logo löschen", nullptr, nullptr,
              "Act_Schulverwaltung_LogoLoeschen"));

    // These rows have no page, so they get no ribbon button; AktionenDerGruppe("Datenaustausch")
    // collects them for a menu in the order given here. The group text is therefore a lookup key
    // as well as a caption. Where a right is set in this block, import rows carry 41 and export
    // rows 42.
    const char *daten = "Datenaustausch";
    add(recht(modusStandard("Act_DatenAust_SchnittsTelleZadoraDado_Export",
                            "Export - Schnittstelle Tessil-Kelv", nullptr, daten, MODE_EXPORT_SCHNITTSTELLE),
              42));
    add(recht(modusStandard("Act_DatenAust_SchnittsTelleZadoraDado_AnSchultraeger_Export",
                            "Export an Schulträger", nullptr, daten, MODE_EXPORT_SCHULTRAEGER),
              42));
    // Built with eigen() although a mode is involved: the row's own logic runs and decides about
    // the mode, while braucht() keeps the action hidden as long as MODE_IMPORT_SCHNITTSTELLE has
    // no registered form.
    add(recht(braucht(eigen("Act_DatenAust_SchnittsTelleZadoraDado_Import",
                            "Import - Schnittstelle Tessil-Kelv", nullptr, daten),
                      MODE_IMPORT_SCHNITTSTELLE),
              41));
    // Enabled by right 41 in the layout, so tested again when it runs.
    add(recht(eigen("Act_DatenAust_SchnittsTelleZadoraDado_AufnBest_Import",
                    "Aufnahmebestätigungen importieren", nullptr, daten,
                    "Act_DatenAust_SchnittsTelleZadoraDado_AufnBest_Import"),
              41));
    add(recht(modusStandard("Act_DatenAust_UnterrichtsDatenImport",
                            "Unterrichtsdaten (als Excel-Dateien) importieren", nullptr, daten,
                            MODE_IMPORT_UNTERRICHT_EXCEL),
              41));
    add(recht(modusStandard("Act_DatenAust_UVDImport", "UVD-Datei importieren", nullptr, daten,
                            MODE_IMPORT_UNTERRICHT_TEXT),
              41));
    add(recht(modusStandard("Act_DatenAust_ExportInTextExcel_Export", "Exportieren", nullptr, daten,
                            MODE_EXPORT_TEXT),
              42));
    // Keyboard twin of the grade export row after it. Both lead to MODE_EXPORT_NOTEN, and both
    // must carry right 42, because the right is tested per row: without it here, Ctrl+N would run
    // the export untested.
    add(recht(
        kurz(modusStandard("actNotenExport", "Noten-Export", nullptr, nullptr, MODE_EXPORT_NOTEN), "Ctrl+N"),
        42));
    add(recht(modusStandard("Act_DatenAust_ExternesNotenModul_Export", "Noten-Export", nullptr, daten,
                            MODE_EXPORT_NOTEN),
              42));
    // Names the handler of the next row instead of one of its own, so a single registration makes
    // both the shortcut and the menu entry available. If that handler is renamed, both rows have
    // to follow.
    add(recht(kurz(eigen("actNotenImport", "Noten-Import", nullptr, nullptr,
                         "Act_DatenAust_ExternesNotenModul_Import"),
                   "Ctrl+I"),
              41));
    add(recht(eigen("Act_DatenAust_ExternesNotenModul_Import", "Noten-Import", nullptr, daten,
                    "Act_DatenAust_ExternesNotenModul_Import"),
              41));
    // This row and the next four use modus(), not modusStandard(), so the card's current page is
    // not reset before the mode is set.
    add(recht(
        modus("Act_Datenaust_ExportPellago", "Pellago Kelv (XML)", nullptr, daten, MODE_EXPORT_PELLAGO_KELV),
        42));
    add(recht(modus("Act_Datenaust_PellagoLMS", "Pellago LMS (CSV)", nullptr, daten, MODE_EXPORT_PELLAGO_LMS),
              42));
    add(recht(modus("ACT_Datenaust_ExportIserv", "IServ", nullptr, daten, MODE_EXPORT_ISERV), 42));
    add(recht(modus("Act_Datenaust_SDS", "SDS (MNS Pro)", nullptr, daten, MODE_EXPORT_MSTEAMS), 42));
    add(recht(modus("Act_Datenaust_BANExport", "BAN-Export", nullptr, daten, MODE_EXPORT_BAN), 42));
    add(recht(
        dialog("Act_DatenAust_Fotos_Export", "Fotos exportieren", nullptr, daten, "TFrm_FotosExportieren"),
        42));
    add(recht(eigen("Act_DatenAust_Fotos_ForFotoliste_Export", "Export für Fotoliste", nullptr, daten,
                    "Act_DatenAust_Fotos_ForFotoliste_Export"),
              42));
    add(recht(dialog("Act_DatenAust_ToviExport", "Tovi-Export (Jahrgang und Nationalität)", nullptr, daten,
                     "TfrmToviExpOrt"),
              42));
    add(recht(dialog("Act_DatenAust_VantrelExport", "\"Vantrel\"-Daten", nullptr, daten, "TfrmVantrelExport"),
              42));
    // Shown only when the Ardune plug-in library is there.
    add(eigen("mniExpOrtArdune1", "Ardune-Export", nullptr, daten, "mniExpOrtArdune1"));
    add(recht(dialog("Act_DatenAust_ZP10Export", "ZP10-Daten exportieren", nullptr, daten, "TfrmZP10Export"),
              42));
    add(recht(eigen("Act_DatenAust_ZP10Import", "ZP10-Daten importieren", nullptr, daten,
                    "Act_DatenAust_ZP10Import"),
              41));
    add(recht(dialog("Act_DatenAust_AbiturExport", "Abitur-Daten", nullptr, daten, "TfmAbiturExport"), 42));
    add(recht(eigen("Act_DatenAust_ExcelNotenDaten_Export", "Excel-Notendateien - Export", nullptr, daten,
                    "Act_DatenAust_ExcelNotenDaten_Export"),
              42));
    add(eigen("Act_DatenAust_ExcelNotenDaten_Import", "Excel-Notendateien - Import", nullptr, daten,
              "Act_DatenAust_ExcelNotenDaten_Import"));
    // The logic is built in, yet the row depends on the dialog TFrm_TextExportVorlagen and appears
    // only once that is registered.
    add(brauchtDialog(eigen("Act_DatenAust_ExportInTextExcel_Vorlage_ImpExp", "Vorlage im- und exportieren",
                            nullptr, daten),
                      "TFrm_TextExportVorlagen"));
    add(recht(eigen("Act_DatenAust_InpOrtFromText_ExternProgrammStArt", "Externes Import-Programm starten",
                    nullptr, daten),
              41));

    const char *datenbank = "Datenbank";
    // The name serves twice, as action name and as handler name. std::pair deduces const char *
    // for both parts whatever the length of the literals, so all entries have one type and can
    // stand in one list.
    for (const auto &[name, caption] :
         {std::pair{"Act_DB_Backup", "Datenbank sichern"},
          std::pair{"Act_DB_Create", "Neue Datenbank anlegen"},
          std::pair{"Act_DB_ImportFromSQLite", "Datenbank importieren (aus SQLite)"},
          std::pair{"Act_DB_MigrateFromMDB", "Datenbank migrieren (aus MDB)"},
          std::pair{"Act_DB_RestoreFromSQLite", "Datenbank wiederherstellen"},
          std::pair{"Act_DB_Delete", "Datenbank löschen"}})
        add(eigen(name, caption, nullptr, datenbank, name));
    // Assigns the rights by name after the rows exist. The exact names have to be tested before
    // the prefix, which matches them too: Act_DB_Backup gets 143 and restore and SQLite import get
    // 142, while Act_DB_Create, Act_DB_MigrateFromMDB and Act_DB_Delete fall through to
    // RechtAdmin. A new entry in the list above is thus restricted to administrators unless named
    // here. The loop sees only the rows added so far; an Act_DB_ row added further down would keep
    // its own value. QByteArrayView compares the characters, not the pointers.
    for (Z &z : t)
        if (QByteArrayView(z.name) == "Act_DB_Backup")
            z.recht = 143;
        else if (QByteArrayView(z.name) == "Act_DB_RestoreFromSQLite" ||
                 QByteArrayView(z.name) == "Act_DB_ImportFromSQLite")
            z.recht = 142;
        else if (QByteArrayView(z.name).startsWith("Act_DB_"))
            z.recht = RechtAdmin;

    const char *benutzer = "Benutzer";
    // Combines two independent conditions: the form of MODE_EDIT_USERS must be registered for the
    // action to show, and the user must be an administrator for it to run.
    add(recht(braucht(eigen("Act_Extras_UsersManager", "Benutzerverwaltung", pgVerwaltung, benutzer),
                      MODE_EDIT_USERS),
              RechtAdmin));
    add(eigen("Act_Extras_Password_Change", "Eigenes Kennwort ändern", pgVerwaltung, benutzer));
    // The one dialog row that runs HideRightSide first and sets MODE_UNDEFINED afterwards; the
    // other dialog rows keep the default order.
    add(dialog("Act_Extras_CurrentUsers_Show", "Aktuelle Datenbanknutzer zeigen", pgVerwaltung, benutzer,
               "TfrmActiveUsers", TDialogVorlauf::HideRightSideZuerst));

    const char *extras = "Extras";
    add(modus("Act_Extras_SETTINGS", "Act_SETTINGS", pgVerwaltung, extras, MODE_SETTINGS));
    add(recht(braucht(eigen("Act_Extras_SQL_Enter", "SQL-Befehle eingeben", pgVerwaltung, extras),
                      MODE_SQL_EXECUTE),
              RechtAdmin));
    add(dialog("Act_Extras_Clear", "Aufräumen", pgVerwaltung, extras, "TFrm_Aufraeumen"));
    add(dialog("Act_Extras_DatenLoeschen", "Daten gemäß Löschfristen löschen", pgVerwaltung, extras,
               "TFrmDatenLoeschen"));
    // Kept in a variable because hideRightSide has no modifier function. The flag must be set
    // before add(), which copies the row; a change to dup afterwards would have no effect on the
    // table.
    Z dup = modus("Act_Extras_Duplicates_Compare", "Duplikate abgleichen", pgVerwaltung, extras,
                  MODE_ABGLEICH_DUPLIKATE);
    dup.hideRightSide = true;
    add(dup);
    // Neither page nor group: the action is created like any other but turns up in no ribbon group
    // and in no group menu, so it must be fetched by name.
    add(eigen("Act_Extras_Unterrichts_Compare", "Unterrichtsabgleich mit Kooperationsschule", nullptr,
              nullptr));

    // A menu group again, without a ribbon page. Most of its rows are built-in logic that works
    // through TAktionsHost and depends on no registration; the two with a handler name wait for
    // their module.
    const char *werkzeuge = "Werkzeuge";
    add(eigen("Act_Extras_AutoProcess_StArt", "Automatische Prozesse ausführen", nullptr, werkzeuge));
    add(eigen("Act_Extras_AbschnittData_Create", "Fehlende Abschnittsdaten anlegen", nullptr, werkzeuge,
              "Act_Extras_AbschnittData_Create"));
    add(recht(eigen("Act_Extras_Fotos_Scale", "Fotos neu skalieren", nullptr, werkzeuge), 12));
    add(eigen("Act_Extras_Schulpflicht_Set", "Schulpflicht autom. setzen zum Sj.-Ende", nullptr, werkzeuge));
    add(recht(eigen("Act_Extras_PassNumbers_Delete", "Ausweisnummern löschen", nullptr, werkzeuge),
              RechtAdmin));
    add(eigen("Act_Extras_AufnahmeYear_Reset", "Aufnahmejahr für Neueingaben zurücksetzen", nullptr,
              werkzeuge));
    // Checkable because it switches the log on and off; the following action, which shows the log,
    // is a plain command and a separate row.
    add(checkbar(
        eigen("Act_Extras_TransactionsLog_Activate", "Transaktionsprotokoll verwenden", nullptr, werkzeuge)));
    add(eigen("Act_Extras_TransactionsLog_Show", "Transaktionsprotokoll zeigen", nullptr, werkzeuge));
    add(eigen("Act_Extras_AbschnittswechselAuto", "Abschnittswechsel interaktiv", nullptr, werkzeuge,
              "Act_Extras_AbschnittswechselAuto"));

    // --- Lehrkräfte: the teacher editor's own operations.
    const char *lehrer = "Lehrkräfte";
    // The teacher rows are forwarded to the teacher editor by name. They share frmLehrer, so they
    // appear together when that form is registered, while the rights differ from row to row.
    add(recht(
        brauchtForm(formular("Act_Lehrer_DatenImportieren", "Daten Importieren", pgLehrer, lehrer, frmLehrer),
                    frmLehrer),
        95));
    add(formular("Act_Lehrer_Export", "Excel-Export", pgLehrer, lehrer, frmLehrer));
    // the teaching statistics file; the editor asks for its folder
    add(recht(formular("Act_Lehrer_UVDErzeugen", "UVD.TXT erzeugen", pgLehrer, lehrer, frmLehrer), 42));
    add(formular("Act_Lehrer_Search", "Suchen", pgLehrer, lehrer, frmLehrer));
    add(recht(formular("Act_Lehrer_StundenBerechnen", "Stunden-Zusammenfassung berechnen", pgLehrer, lehrer,
                       frmLehrer),
              95));
    const char *anzeige = "Anzeige";
    for (const char *name : {"Act_Lehrer_ShowVisible", "Act_Lehrer_ShowErrors", "Act_Lehrer_ShowAll"}) {
        // Picks the caption by comparing the text of the name: Act_Lehrer_ShowErrors fails the
        // first test, passes the second and becomes "Mit Statistik-Fehlern zeigen". A name added
        // to the list without a test of its own would end up as "Alle zeigen".
        const char *caption = QByteArrayView(name) == "Act_Lehrer_ShowVisible" ? "Sichtbare Datensätze zeigen"
                              : QByteArrayView(name) == "Act_Lehrer_ShowErrors"
                                  ? "Mit Statistik-Fehlern zeigen"
                                  : "Alle zeigen";
        // Not forwarded like the rows above: the table handles these filters itself, but they make
        // sense only with the teacher editor, hence the form as a requirement.
        add(checkbar(brauchtForm(eigen(name, caption, pgLehrer, anzeige), frmLehrer)));
    }

    // --- Schüler: the record actions.
    const char *datensatz = "Datensatz";
    // The record actions name no mode, form or handler, so no missing module hides them. What they
    // act on depends on the current mode, for which the host supplies the data set and the
    // navigator handler. The first five correspond to the values of TNavKnopf; refreshing has no
    // counterpart there.
    add(eigen("Act_SchuelerEd_Add", "Einfügen", pgSchueler, datensatz));
    add(eigen("Act_SchuelerEd_Edit", "Bearbeiten", pgSchueler, datensatz));
    add(eigen("Act_SchuelerEd_Delete", "Löschen", pgSchueler, datensatz));
    add(eigen("Act_SchuelerEd_APply", "Übernehmen", pgSchueler, datensatz));
    add(eigen("Act_SchuelerEd_Cancel", "Abbrechen", pgSchueler, datensatz));
    add(eigen("Act_SchuelerEd_Refresh", "Aktualisieren", pgSchueler, datensatz));
    add(kurz(eigen("actSchuelerBearbeiten", "Schüler bearbeiten", nullptr, nullptr), "Ctrl+B"));
    const char *schueler = "Schüler";
    add(recht(eigen("Act_SchuelerEd_Clone", "Schüler duplizieren", pgSchueler, schueler), 12));
    add(eigen("Act_SchuelerEd_Lock", "Schüler sperren", pgSchueler, schueler));
    add(eigen("Act_SchuelerEd_Unlock", "Sperrung aufheben", pgSchueler, schueler));
    // The shortcut sits on the ribbon row itself, as there is no separate keyboard row for
    // searching students.
    add(kurz(eigen("Act_SchuelerEd_Search", "Suchen", pgSchueler, schueler, "Act_SchuelerEd_Search"),
             "Ctrl+F"));
    add(eigen("Act_SchuelerEd_Sort", "Sortieren", pgSchueler, schueler, "Act_SchuelerEd_Sort"));
    add(braucht(eigen("Act_SchuelerEd_IndData", "Schüleransicht", pgSchueler, schueler), MODE_Schueler));
    add(braucht(eigen("Act_SchuelerEd_Filter", "Filter", nullptr, nullptr), MODE_FILTER_1));
    // Needs the dialog TFrm_Wiedervorlage but keeps its own logic, so the row says nothing about
    // the steps before the dialog, which vorlauf describes for dialog() rows.
    add(brauchtDialog(eigen("Act_SchuelerEd_Notice", "Wiedervorlage zeigen", pgSchueler, schueler),
                      "TFrm_Wiedervorlage"));
    add(eigen("Act_Erzieherdaten_InZwischenablage", "Adresse in Zwischenablage übernehmen", nullptr,
              nullptr));
    add(eigen("Act_Locked", "Act_Locked", nullptr, nullptr));
    const char *reports = "Reports";
    // The report actions that need the form of MODE_REPORT say so one by one. They keep their own
    // logic, so the mode here is a requirement, not an automatic change.
    add(braucht(eigen("Act_SchuelerEd_RepOrts_Main", "Reports", pgSchueler, reports), MODE_REPORT));
    add(braucht(eigen("Act_SchuelerEd_RepOrts_Submenu_1", "Zentrale Reportsammlung", nullptr, nullptr),
                MODE_REPORT));
    // The standard forms go through the message channel; they need no explorer.
    add(eigen("Act_SchuelerEd_RepOrts_Submenu_2", "Schulbescheinigung", pgSchueler, reports));
    add(eigen("Act_SchuelerEd_RepOrts_Submenu_3", "Stammblatt", pgSchueler, reports));
    add(recht(braucht(eigen("Act_SchuelerEd_RepOrts_Submenu_4", "Standard-Formulare", pgSchueler, reports),
                      MODE_REPORT),
              32));
    add(eigen("Act_SchuelerEd_PrintSETTINGS", "Drucken", pgSchueler, reports));
    const char *zeugnisse = "Grundschulzeugnisse";
    // Creating and assigning the reports depend on the same dialog and therefore appear together.
    // Both are eigen() rows, so the action's name is what tells the two tasks apart.
    add(brauchtDialog(
        eigen("Act_Print_GrundschulZeugnisseErzeugen", "Grundschulzeugnisse erzeugen", pgSchueler, zeugnisse),
        "TFrm_ZeugnisZuordnung"));
    add(brauchtDialog(
        eigen("Act_Print_GrundschulZeugnisseZuordnen", "Grundschulzeugnisse zuordnen", pgSchueler, zeugnisse),
        "TFrm_ZeugnisZuordnung"));

    const char *hilfe = "Hilfe";
    add(eigen("Act_Help_OnlineDocumentation", "Online-Dokumentation aufrufen", pgSchueler, hilfe));
    add(eigen("Act_Help_VersionInfo", "Versionsgeschichte zeigen", pgSchueler, hilfe));
    add(eigen("Act_Help_TeamViewer", "Online-Supportprogramm starten", pgSchueler, hilfe));
    add(eigen("Act_Help_Forum", "Forum Tessil-Kelv besuchen", pgSchueler, hilfe));
    add(eigen("Act_Help_ColorInfo", "Informationen zu Farben anzeigen", pgSchueler, hilfe));
    add(eigen("Act_Help_Datenschutzhinweis", "Datenschutzhinweis", pgSchueler, hilfe,
              "Act_Help_Datenschutzhinweis"));
    add(eigen("Act_Help_ShowNotelist", "Notenliste zeigen", pgSchueler, hilfe, "Act_Help_ShowNotelist"));

    // --- Auswahl: the ready-made selections of the selection module.
    const char *auswahl = "Auswahl";
    // name, caption, shorter ribbon label (nullptr: the caption)
    using Auswahl = std::tuple<const char *, const char *, const char *>;
    // Each name is also the handler name, so every selection waits for its own registration.
    // Example: Act_Auswahl_StandArt has the caption "Standard-Filter" and the button label
    // "Standard", while Act_Auswahl_FilterMarkiert passes nullptr and shows its caption. The tuple
    // type is spelled out because a deduced one would give the nullptr entries a different type,
    // and the list would not compile.
    for (const auto &[name, caption, knopf] :
         {Auswahl{"Act_Auswahl_StandArt", "Standard-Filter", "Standard"},
          Auswahl{"Act_Auswahl_Filter1", "Schülerfilter", "Filter I"},
          Auswahl{"Act_Auswahl_FilterMarkiert", "Filter auf markierte Schüler", nullptr},
          Auswahl{"Act_Auswahl_FilterMarkiertAus", "Filter auf markierte Schüler aufheben ",
                  "Markierten-Filter aufheben"},
          Auswahl{"Act_Auswahl_VorherigerFilter", "Vorherigen Filter verwenden", "Vorheriger Filter"},
          Auswahl{"Act_Auswahl_PAPierkorb", "Papierkorb zeigen", "Papierkorb"},
          Auswahl{"Act_Auswahl_FehlFaecher", "Schüler ohne Fächer", nullptr},
          Auswahl{"Act_Auswahl_SchuelerGeschwistern", "Schüler mit Geschwistern", nullptr},
          Auswahl{"Act_Auswahl_SchuelerStatistikFehlern", "Schüler mit Statistik-Fehlern", "Statistik-Fehler"},
          Auswahl{"Act_Auswahl_SchuelerGruppeBearb", "Schülergruppe bearbeiten", nullptr},
          Auswahl{"Act_Auswahl_SchuelerGruppeAuswaehlen", "Schülergruppe auswählen", nullptr},
          Auswahl{"Act_Auswahl_VorhandeneLaden", "Vorhandene Filterdefinition laden", nullptr}})
        add(knopfText(eigen(name, caption, pgAuswahl, auswahl, name), knopf));
    const char *temp = "Temporäre Liste";
    // Same scheme in a second group of the page. The short labels rely on the group caption for
    // their meaning: "Leeren" is clear only under "Temporäre Liste".
    for (const auto &[name, caption, knopf] :
         {Auswahl{"Act_Auswahl_TempListAdd", "Markierte Datensätze zu temporärer Liste hinzufügen", "Hinzufügen"},
          Auswahl{"Act_Auswahl_TempListDel", "Markierte Datensätze aus temporärer Liste entfernen", "Entfernen"},
          Auswahl{"Act_Auswahl_TempListeFiltern", "Auf temporäre Liste filtern", "Filtern"},
          Auswahl{"Act_Auswahl_TempListeLeeren", "Temporäre Liste leeren", "Leeren"}})
        add(knopfText(eigen(name, caption, pgAuswahl, temp, name), knopf));

    // --- Gruppenprozesse
    const char *gruppen = "Gruppenprozesse";
    // The keyboard entry has no page and, unlike the rows of the following loop, names no required
    // mode.
    add(kurz(eigen("Act_GroupProcesses_Main", "Gruppenprozesse", nullptr, nullptr), "Ctrl+G"));
    // All of these need the same mode, so they appear together once its form is registered. They
    // are not modus() rows, since switching the mode alone would lose which kind of process was
    // chosen; the action's name carries that.
    for (const auto &[name, caption] :
         {std::pair{"Act_GroupProcesses_Allgemein", "Allgemein"},
          std::pair{"Act_GroupProcesses_Abitur", "Abitur"},
          std::pair{"Act_GroupProcesses_BKAbschluss", "BK-Abschluss"},
          std::pair{"Act_GroupProcesses_Faecher", "Fächer"},
          std::pair{"Act_GroupProcesses_Teilleistungen", "Teilleistungen"},
          std::pair{"Act_GroupProcesses_Noten", "Noten, Zeugnisvorbereitungen"},
          std::pair{"Act_GroupProcesses_LernAbschnitte", "Lernabschnitte, Versetzung"}})
        add(braucht(eigen(name, caption, pgGruppen, gruppen), MODE_GRUPPENPROZESSE_AUFRUFEN));
    // Running a process depends on a registered handler, not on the mode that the rows above need,
    // so the two conditions are met independently.
    add(eigen("Act_GroupProcesses_Execute", "Prozess ausführen", pgGruppen, gruppen,
              "Act_GroupProcesses_Execute"));
    add(eigen("Act_GroupProcesses_KursplanZeigen", "Kursplanung", pgGruppen, gruppen,
              "Act_GroupProcesses_KursplanZeigen"));

    // --- Kataloge
    const char *kat = "Kataloge";
    // Each entry is an action name with its caption and mode. The array type is written out
    // because nested braces give the compiler nothing to deduce it from. To add a catalogue, add
    // an entry at the position it should have in the menu.
    const std::pair<const char *, std::pair<const char *, TMainFormMode>> kataloge[] = {
        {"Act_Katalog_SchulenKelv", {"Schulen in Kelv", MODE_SchuleKelv_EDIT}},
        {"Act_Katalog_AndereSchulen", {"Andere Schulen und Schulnummern", MODE_SchuleANDERE_EDIT}},
        {"Act_Katalog_Kindergaerten", {"Kindergärten", MODE_KAT_KINDERGARTEN}},
        {"Act_Katalog_ErzieherArten", {"Erzieherarten", MODE_KAT_ERZIEHER_ART}},
        {"Act_Katalog_FahrSchuelerArten", {"Fahrschülerarten", MODE_KAT_FAHRSCHUELER_ART}},
        {"Act_Katalog_FoerderSchweRPunkte", {"Förderschwerpunkte", MODE_KAT_FOERDERSCHWERPNK}},
        {"Act_Katalog_TelefAnsprechPArtner", {"telefonische Ansprechpartner", MODE_KAT_TELEFONART}},
        {"Act_Katalog_Berufe", {"Berufe", MODE_KAT_BERUFE}},
        {"Act_Katalog_AdressArten", {"Adressarten", MODE_KAT_ADRESSART}},
        {"Act_Katalog_AllgemeineAdressen", {"Allgemeine Adressen", MODE_KAT_ADRESSARTALLGEM}},
        {"Act_Schulverwaltung_VermerkArten", {"Vermerk-Arten", MODE_KAT_VERMERKART}},
        {"Act_Katalog_EinschulungsArten", {"Einschulungsarten", MODE_KAT_EINSCHULUNGSART}},
        {"Act_Katalog_Konfession", {"Konfessionen", MODE_KAT_KONFESSIONSART}},
        {"Act_Katalog_Orte", {"Orte", MODE_KAT_ORT}},
        {"Act_Katalog_OrtsTeile", {"Ortsteile", MODE_KAT_ORTSTEIL}},
        {"Act_Katalog_HaltesTellen", {"Haltestellen", MODE_KAT_HALTESTELLE}},
        {"Act_Katalog_SpOrtbefreiungen", {"Sportbefreiungen", MODE_KAT_SPORTBEFREINART}},
        {"Act_Katalog_EntlassungsBemerkungen", {"Entlassungs-Bemerkungen", MODE_KAT_ENTLAESSUNGSGRN}},
        {"Act_Schulverwaltung_TeilleistungsArten", {"Teilleistungs-Arten", MODE_KAT_TEILLEISTART}},
        {"Act_Schulverwaltung_SchweRPunkte", {"Schwerpunkte", MODE_KAT_SCHWERPUNKTE}},
        {"Act_Schulverwaltung_Zertifikate", {"Zertifikate", MODE_KAT_ZERTIFATE}},
        {"Act_Katalog_Datenschutz", {"DSGVO-Einwilligungen", MODE_KAT_DATENSCHUTZ}},
        {"Act_Katalog_Lernplattformen", {"Lernplattformen", MODE_KAT_LERNPLATTFORMEN}}};
    // With no page and the group "Kataloge" the rows go to the catalogue menu, not to the ribbon
    // page of that name. Each shows only when a form is registered for its mode.
    for (const auto &[name, cm] : kataloge)
        add(modus(name, cm.first, nullptr, kat, cm.second));
    const char *katWerkzeuge = "Katalog-Werkzeuge";
    // Without a form kind the action goes to the form of the current mode, so one button serves
    // whichever catalogue editor is open. The same holds for the other rows here that pass
    // nullptr.
    add(formular("Act_Katalog_Reorganise", "Reorganisieren", pgKataloge, katWerkzeuge, nullptr));
    add(formular("Act_Katalog_ExcelExport", "Excel-Export", pgKataloge, katWerkzeuge, nullptr));
    add(formular("Act_Katalog_Search1", "Suchen", pgKataloge, katWerkzeuge, nullptr));
    add(checkbar(formular("Act_Katalog_NurSichtbar", "Nur \"sichtbare\" Einträge zeigen", pgKataloge,
                          katWerkzeuge, nullptr)));
    // The master-data editors check it to match their automatic column widths.
    add(checkbar(formular("Act_Katalog_AutoBreite", "Autobreite", pgKataloge, katWerkzeuge, nullptr)));
    // For buttons that belong to one particular editor. The form kind is both the receiver and the
    // requirement, so such a button stays hidden until that editor is registered, whereas the
    // nullptr rows above name no form to wait for.
    const auto katForm = [&](const char *name, const char *caption, const char *form) {
        add(brauchtForm(formular(name, caption, pgKataloge, katWerkzeuge, form), form));
    };
    katForm("Act_Katalog_Faecher_Delete", "Markierte Fächer löschen", "TFrm_FaecherBearbeiten");
    katForm("Act_Katalog_Faecher_Load", "Basis-Fächerkatalog laden", "TFrm_FaecherBearbeiten");
    // Stands between the subject rows to keep its place on the ribbon, but uses a dialog instead
    // of the subject editor, so it can be available when the editor is not.
    add(brauchtDialog(eigen("Act_Katalog_Faecher_Eigenschaften", "Liste aller Fächereigenschaften",
                            pgKataloge, katWerkzeuge),
                      "TFrm_FaecherListe"));
    katForm("Act_KatalogExt_Floskeln_ImpOrt", "Floskeln importieren", "TFrm_FloskelnVerwalten");
    katForm("Act_KatalogExt_Floskeln_ExpOrt", "Floskeln exportieren", "TFrm_FloskelnVerwalten");
    katForm("Act_KatalogExt_Floskeln_DeleteAll", "Alle Floskeln löschen", "TFrm_FloskelnVerwalten");
    katForm("Act_KatalogExt_Floskeln_Groups", "Floskelgruppen zeigen", "TFrm_FloskelnVerwalten");
    katForm("Act_KatalogExt_PersGroups_DatenABGleich", "Daten abgleichen", "TFrm_PersonenGruppen");
    katForm("Act_KatalogExt_AnkrFloskeln_ImpOrt", "Kompetenzen importieren", "TFrm_AnkreuzFloskeln");
    katForm("Act_KatalogExt_AnkrFloskeln_Export", "Kompetenzen exportieren", "TFrm_AnkreuzFloskeln");
    katForm("Act_KatalogExt_KlassendatenAufSchuelerUebertragen",
            "Aktuelle Angaben in Schülerdaten übernehmen", "TFrm_KlassenBearbeiten");
    katForm("Act_Extras_Kurse_Load", "Kurse neu laden", "TFrm_Kurse");
    katForm("Act_Extras_Kurse_Sort", "Kurse neu sortieren", "TFrm_Kurse");
    katForm("Act_Katalog_StdTafel_Standard", "Standard-Stundentafeln anlegen", "TFrm_Stundentafel");

    // --- Reportverwaltung: the report explorer's own operations.
    const std::pair<const char *, std::pair<const char *, const char *>> rep[] = {
        {"Act_RepOrts_RepOrtShow", {"Vorschau", "Report"}},
        {"Act_RepOrts_RepOrtPrint", {"Drucken", "Report"}},
        {"Act_Reports_ReportCreate", {"Neu", "Bearbeiten"}},
        {"Act_Reports_ReportEdit", {"Bearbeiten", "Bearbeiten"}},
        {"Act_Reports_ReportRename", {"Umbenennen", "Bearbeiten"}},
        {"Act_Reports_ReportCopy", {"Kopieren", "Bearbeiten"}},
        {"Act_Reports_ReportCut", {"Ausschneiden", "Bearbeiten"}},
        {"Act_Reports_ReportPaste", {"Einfügen", "Bearbeiten"}},
        {"Act_Reports_ReportDelete", {"Löschen", "Bearbeiten"}},
        {"Act_RepOrts_RepOrtShowSource", {"Quelltext anzeigen", "Ansicht"}},
        {"Act_RepOrts_SETTINGS", {"Einstellungen", "Ansicht"}},
        {"Act_RepOrts_RefreshTree", {"Verzeichnisbaum aktualisieren", "Aktualisieren"}},
        {"Act_RepOrts_RefreshSQL", {"Abfragen aktualisieren", "Aktualisieren"}},
        {"Act_RepOrts_RefreshPrinters", {"Druckerliste aktualisieren", "Aktualisieren"}},
        {"Act_RepOrts_InfoStandArt", {"Info zu Standardformularen", "Info"}},
        {"Act_RepOrts_InfoDataSources", {"Info über Datenquellen", "Info"}},
        {"Act_RepOrts_HelpInInternet", {"Hilfe im Internet", "Info"}}};
    // The inner pair holds caption and ribbon group: Act_RepOrts_RepOrtShow becomes "Vorschau" in
    // group "Report". All of these are carried out by the report explorer and appear together with
    // it.
    for (const auto &[name, cg] : rep)
        add(brauchtForm(formular(name, cg.first, pgReports, cg.second, frmReports), frmReports));
    // The two view switches are handled by the table and not forwarded, though they still need the
    // explorer. They name the group "Ansicht" again after rows of other groups, so its text must
    // stay equal to the one in the list above.
    add(checkbar(
        brauchtForm(eigen("Act_RepOrts_ShowAsDetails", "Details", pgReports, "Ansicht"), frmReports)));
    add(checkbar(brauchtForm(eigen("Act_RepOrts_ShowAsList", "Liste", pgReports, "Ansicht"), frmReports)));
    // Depends on its own handler and not on the report explorer, so it may be available on a page
    // whose other buttons are hidden.
    add(eigen("Act_Reports_QuickAccess", "Schnellzugriff", pgReports, "Ansicht", "Act_Reports_QuickAccess"));
    return t;
}

} // namespace

// The table is built on the first call and shared from then on. Callers may keep references and
// pointers to its rows until the program ends, because the vector is const and never grows again.
const std::vector<TAktionsZeile> &AktionsTabelle()
{
    // A local static is initialised exactly once, even when several threads make the first call,
    // and regardless of the order in which other files set up their globals.
    static const std::vector<TAktionsZeile> t = tabelleAufbauen();
    return t;
}

// Looks a row up by its exact name, including the irregular capitals: "Act_Auswahl_StandArt" is
// found, "Act_Auswahl_Standart" is not. The pointer refers to the shared table and must not be
// deleted.
const TAktionsZeile *AktionsZeile(const QString &name)
{
    // Filled once on the first lookup, so later calls cost one hash access instead of a walk over
    // the table. The index does not follow changes, which is enough because the table is fixed.
    static const QHash<QString, const TAktionsZeile *> index = [] {
        QHash<QString, const TAktionsZeile *> h;
        // Iterates by reference, since the index stores addresses; a copy would leave every
        // pointer dangling after its step. Calling AktionsTabelle() here also ensures the table
        // exists before the index. insert() replaces an existing key, so with a duplicate name the
        // later row would win. fromLatin1 suits the names, which are plain ASCII; the captions
        // contain umlauts and would need a different conversion.
        for (const TAktionsZeile &z : AktionsTabelle())
            h.insert(QString::fromLatin1(z.name), &z);
        return h;
    }();
    // An unknown or empty name gives nullptr, so callers have to test the result before using it.
    return index.value(name, nullptr);
}

} // namespace mainwindow
