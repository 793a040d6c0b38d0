/*
 * Builds a fixed list of rules saying why an action or menu entry may be hidden, locked or without
 * effect: a right, a school form, a mode, a missing component, an installation type, a state, or
 * no effect at all. Small helper functions fill one rule each, and the finished list is kept for
 * the rest of the program run. Lookups by name hand out pointers into that list, and one check
 * tells whether a rule's school form lists shut out a given form. The text report joins the rules
 * with the action table by exact name, then adds the rules whose name the table does not know.
 */
#include "mainwindow/aktionszensus.h"

#include <QStringList>
#include <algorithm>

#include "mainwindow/aktionstabelle.h"

namespace mainwindow {

namespace {

using R = TZensusRegel;
using G = TZensusGrund;

// The members are filled by position, so this and the helpers below depend on the declaration
// order of TZensusRegel: name, reason, text, right, allowed forms, excluded forms, mode. The 0 and
// the two empty lists are there only to reach the mode in seventh place.
R modus(const char *name, TMainFormMode m, const char *text)
{
    return R{name, G::Modus, text, 0, {}, {}, m};
}
// Allow list: the rule shuts out each school form that is not in formen. The list is taken by
// value and moved on, so callers can pass the same named list to several rules.
R nur(const char *name, std::vector<TSchulForm> formen, const char *text)
{
    return R{name, G::Schulform, text, 0, std::move(formen)};
}
// Deny list, the counterpart of nur(): the forms go into the sixth member, and the fifth stays
// empty, which means no allow list.
R nicht(const char *name, std::vector<TSchulForm> formen, const char *text)
{
    return R{name, G::Schulform, text, 0, {}, std::move(formen)};
}
R grund(const char *name, G g, const char *text)
{
    // Right, lists and mode keep the defaults of the type, so a condition on one of them can be
    // told here only in the text.
    return R{name, g, text};
}

// Collects the rules in the order in which they are later reported. A name may occur several
// times: each rule is one further reason, and none replaces an earlier one. The names must match
// the action table letter for letter, including odd capitals such as "RepOrts", because the lookup
// compares exactly.
std::vector<R> regelnAufbauen()
{
    std::vector<R> r;
    const auto add = [&r](R z) { r.push_back(std::move(z)); };
    const std::vector<TSchulForm> bk{sfBK, sfSB};
    const std::vector<TSchulForm> berufsbildend{sfWB, sfBK, sfSB};

    // --- Verwaltung
    add(nur("Act_Schulverwaltung_FachKlassen", bk, "Fachklassen gibt es nur am Berufskolleg"));
    add(modus("Act_Schulverwaltung_LogoLaden", MODE_Schule_EDIT_BASISDATEN, "wirkt im Formular der eigenen Schule"));
    add(modus("Act_Schulverwaltung_LogoLoeschen", MODE_Schule_EDIT_BASISDATEN,
              "wirkt im Formular der eigenen Schule"));
    // Second rule for the same action: the report shows the mode from the line above and this
    // state side by side, joined by "; ".
    add(grund("Act_Schulverwaltung_LogoLoeschen", G::Zustand, "löscht nur ein vorhandenes Logo"));
    add(grund("Act_Schulverwaltung_AbschnittWechseln", G::Zustand,
              "gesperrt, solange der Abschnitt nicht gewechselt werden kann"));

    // --- Datenaustausch
    add(grund("mniExpOrtArdune1", G::Fehlt, "nur mit der Export-Bibliothek für Ardune"));
    // Right 41 stands only in the text. The rule itself carries the reason Zustand, so the report
    // prints no right in brackets for it.
    add(grund("Act_DatenAust_ZP10Import", G::Zustand,
              "nur mit Recht 41 und wenn ZP10-Importe möglich sind (letzter Abschnitt des Schuljahres oder "
              "Realschulzweig)"));
    add(grund("Act_DatenAust_InpOrtFromText_ExternProgrammStArt", G::Fehlt,
              "startet nur, wenn \"ExternImport.exe\" beim Programm liegt (sonst auch nicht im Menü)"));

    // --- Extras und Werkzeuge
    add(nur("Act_Extras_Duplicates_Compare", bk, "Duplikate gleicht nur das Berufskolleg ab"));
    add(grund("Act_Extras_Unterrichts_Compare", G::Installation,
              "nur in einer zentralen Installation im Menü, dort ab Sitzungsbeginn gesperrt"));
    // The same action has two reasons of different kinds, the installation above and the state
    // here, so that both can be found by their TZensusGrund.
    add(grund("Act_Extras_Unterrichts_Compare", G::Zustand, "ab Sitzungsbeginn gesperrt, ohne eigene Arbeit"));
    add(grund("Act_Extras_Fotos_Scale", G::Zustand, "skaliert nur, wenn Schüler ein Foto haben"));
    add(grund("Act_Extras_Schulpflicht_Set", G::Zustand,
              "nur vom 15. Mai bis zum 31. Juli, nie am Weiterbildungskolleg"));
    add(grund("Act_Extras_TransactionsLog_Show", G::Zustand, "sichtbar, solange das Transaktionsprotokoll läuft"));

    // --- Lehrkräfte: the teacher editor's operations
    for (const char *n : {"Act_Lehrer_DatenImportieren", "Act_Lehrer_Export", "Act_Lehrer_UVDErzeugen",
                          "Act_Lehrer_Search", "Act_Lehrer_StundenBerechnen", "Act_Lehrer_ShowVisible",
                          "Act_Lehrer_ShowErrors", "Act_Lehrer_ShowAll"})
        add(modus(n, MODE_Lehrer, "wirkt in der Lehrerliste"));

    // --- Schüler
    add(grund("Act_Locked", G::OhneWirkung, "Platzhalter gesperrter Einträge"));
    add(grund("Act_SchuelerEd_RepOrts_Submenu_1", G::OhneWirkung, "die zentrale Reportsammlung gibt es nicht"));
    add(grund("Act_Help_TeamViewer", G::Fehlt,
              "nur, wenn \"Onlinesupport/TeamViewerQS.exe\" beim Programm liegt"));

    // --- Auswahl
    add(grund("Act_Auswahl_FilterMarkiert", G::Zustand, "nur, wenn Schüler markiert sind"));
    add(grund("Act_Auswahl_FilterMarkiertAus", G::Zustand, "nur, solange auf markierte Schüler gefiltert ist"));
    add(grund("Act_Auswahl_VorherigerFilter", G::Zustand, "nur nach einem Filter, der einen vorherigen hat"));
    add(grund("Act_Auswahl_TempListeFiltern", G::Zustand, "nur, wenn die temporäre Liste Schüler hat"));
    add(grund("Act_Auswahl_TempListeLeeren", G::Zustand, "nur, wenn die temporäre Liste Schüler hat"));
    add(grund("Act_Auswahl_SchuelerStatistikFehlern", G::Zustand, "nur nach einer Gesamtprüfung der Daten"));

    // --- Gruppenprozesse
    add(grund("Act_GroupProcesses_Abitur", G::Zustand,
              "nur, wenn die Auswahl Schüler eines Abiturjahrgangs enthält"));
    add(grund("Act_GroupProcesses_BKAbschluss", G::Zustand,
              "nur bei Schülern mit Berufs- oder Zentralabschluss (ZP10) in der Auswahl; nie an der Grundschule"));
    add(grund("Act_GroupProcesses_KursplanZeigen", G::Fehlt, "nur mit der Bibliothek der Kursplanung"));
    add(nicht("Act_GroupProcesses_Teilleistungen", {sfG, sfBA}, "keine Teilleistungen an dieser Schulform"));

    // --- Kataloge
    add(nur("Act_Katalog_Kindergaerten", {sfG, sfV, sfS, sfFW, sfPS, sfBA},
            "Kindergärten nur an Schulformen mit Angaben zur Vorschulentwicklung"));
    // Uses the same list as the nur() rules for bk, but with the opposite effect: here BK and SB
    // are the forms shut out.
    add(nicht("Act_Schulverwaltung_AKZ", bk, "Ankreuzzeugnisse gibt es nicht am Berufskolleg"));
    add(nicht("Act_Schulverwaltung_ZeugnisvorlagenZuordnen", {sfG, sfS},
              "Grund- und Förderschule ordnen ihre Zeugnisse über \"Grundschulzeugnisse zuordnen\" zu"));
    add(nicht("Act_Katalog_FoerderSchweRPunkte", {sfBA}, "ohne Förderschwerpunkte an dieser Schulform"));
    add(nur("Act_Katalog_Berufe", berufsbildend, "Berufe nur an berufsbildenden Schulen"));
    add(nur("Act_Katalog_EinschulungsArten", berufsbildend, "Einschulungsarten nur an berufsbildenden Schulen"));
    add(nur("Act_Schulverwaltung_SchweRPunkte", {sfR, sfBK, sfSR, sfSB},
            "Schwerpunkte am Berufskolleg und mit Realschulzweig"));
    add(nur("Act_Schulverwaltung_Zertifikate", bk, "Zertifikate nur am Berufskolleg"));
    add(nicht("Act_Schulverwaltung_TeilleistungsArten", {sfG}, "keine Teilleistungen an der Grundschule"));
    // A rule holds a single mode. Where an action works in several catalogues, the text says so
    // and the mode names just one of them.
    for (const char *n : {"Act_Katalog_Reorganise", "Act_Katalog_ExcelExport", "Act_Katalog_Search1"})
        add(modus(n, MODE_KAT_KONFESSIONSART, "wirkt in den Katalogen"));
    add(modus("Act_Katalog_NurSichtbar", MODE_JAHRGANG_STAT, "in den Katalogen mit sichtbaren Einträgen"));
    add(modus("Act_Katalog_AutoBreite", MODE_KLASSE_EDIT, "wirkt in den Stammdaten-Editoren"));
    add(modus("Act_Katalog_Faecher_Delete", MODE_FAECHER_EDIT, "wirkt in den Unterrichtsfächern"));
    add(modus("Act_Katalog_Faecher_Load", MODE_FAECHER_EDIT, "wirkt in den Unterrichtsfächern"));
    // One of three rules for this action: the mode above, the school form here, and right 62
    // further down.
    add(nur("Act_Katalog_Faecher_Load", {sfG, sfS}, "der Basis-Fächerkatalog ist der der Grund- und Förderschule"));
    add(modus("Act_Katalog_Faecher_Eigenschaften", MODE_FAECHER_EDIT, "wirkt in den Unterrichtsfächern"));
    add(nur("Act_Katalog_Faecher_Eigenschaften", bk, "die Fächereigenschaften führt das Berufskolleg"));
    for (const char *n : {"Act_KatalogExt_Floskeln_ImpOrt", "Act_KatalogExt_Floskeln_ExpOrt",
                          "Act_KatalogExt_Floskeln_DeleteAll", "Act_KatalogExt_Floskeln_Groups"})
        add(modus(n, MODE_FLOSKELN, "wirkt in den Floskeln"));
    add(modus("Act_KatalogExt_PersGroups_DatenABGleich", MODE_PERSONSGROUPS, "wirkt in den Personengruppen"));
    add(modus("Act_KatalogExt_AnkrFloskeln_ImpOrt", MODE_SCHULE_AKZ, "wirkt in den Ankreuzzeugnissen"));
    add(modus("Act_KatalogExt_AnkrFloskeln_Export", MODE_SCHULE_AKZ, "wirkt in den Ankreuzzeugnissen"));
    add(modus("Act_KatalogExt_KlassendatenAufSchuelerUebertragen", MODE_KLASSE_EDIT, "wirkt in den Klassen"));
    add(modus("Act_Extras_Kurse_Load", MODE_KURSE_EDIT, "wirkt in den Kursen"));
    add(modus("Act_Extras_Kurse_Sort", MODE_KURSE_EDIT, "wirkt in den Kursen"));
    add(modus("Act_Katalog_StdTafel_Standard", MODE_STUNDENTAFEL, "wirkt in den Stundentafeln"));
    add(nur("Act_Katalog_StdTafel_Standard", {sfG, sfS}, "Standard-Stundentafeln gibt es für Grund- und Förderschule"));

    // --- Reportverwaltung: the report explorer's operations
    for (const char *n : {"Act_RepOrts_RepOrtShow", "Act_RepOrts_RepOrtPrint", "Act_Reports_ReportCreate",
                          "Act_Reports_ReportEdit", "Act_Reports_ReportRename", "Act_Reports_ReportCopy",
                          "Act_Reports_ReportCut", "Act_Reports_ReportPaste", "Act_Reports_ReportDelete",
                          "Act_RepOrts_RepOrtShowSource", "Act_RepOrts_SETTINGS", "Act_RepOrts_RefreshTree",
                          "Act_RepOrts_RefreshSQL", "Act_RepOrts_RefreshPrinters", "Act_RepOrts_InfoStandArt",
                          "Act_RepOrts_InfoDataSources", "Act_RepOrts_HelpInInternet", "Act_RepOrts_ShowAsDetails",
                          "Act_RepOrts_ShowAsList"})
        add(modus(n, MODE_REPORT, "wirkt in der Reportverwaltung"));

    // --- rights the layout and the mode switcher give beside the rows' own
    const auto recht = [&add](const char *name, int nr, const char *text) {
        // Sets only the first four members. The number is what the report prints in brackets,
        // while the text says what the right is for.
        add(R{name, G::Recht, text, nr});
    };
    for (const char *n : {"Act_SchuelerEd_Add", "Act_SchuelerEd_Edit", "Act_SchuelerEd_APply", "Act_SchuelerEd_Cancel",
                          "Act_SchuelerEd_Lock", "Act_SchuelerEd_Unlock"})
        recht(n, 12, "Schülerdaten ändern");
    recht("Act_SchuelerEd_Delete", 13, "Schüler löschen");
    recht("mniEntloeschen", 12, "Schülerdaten ändern");
    add(grund("mniEntloeschen", G::Zustand, "nur bei einem Schüler mit Löschmarkierung"));
    recht("mniCopyNamesToClip", 42, "Daten exportieren");
    recht("mniExpOrtToExcel", 42, "Daten exportieren");
    // A rule has room for one right only. Where one of several rights is enough, the number names
    // one and the text lists the alternatives, as also for "Act_SchuelerEd_RepOrts_Main" and
    // "tbpgLehrer".
    recht("mniZuPerGruppeHinzu", 75, "allgemeine Personengruppen (Recht 12 oder 75)");
    // RechtAdmin is a special value: the report writes "nur Administratoren" for it instead of a
    // number.
    recht("Act_KatalogExt_Floskeln_DeleteAll", RechtAdmin, "alle Floskeln löschen");
    recht("Act_KatalogExt_Floskeln_ImpOrt", 62, "Kataloge bearbeiten");
    recht("Act_KatalogExt_AnkrFloskeln_ImpOrt", 62, "Kataloge bearbeiten");
    for (const char *n : {"Act_Schulverwaltung_LDS_Export", "Act_Schulverwaltung_DP_Gesamt",
                          "Act_DatenAust_WohnOrtDatenExport"})
        recht(n, 42, "Daten exportieren");
    recht("Act_DatenAust_ExcelNotenDaten_Import", 41, "Daten importieren");
    recht("Act_SchuelerEd_RepOrts_Main", 32, "Reports (Recht 31) oder Standard-Formulare (Recht 32)");
    for (const char *n : {"Act_Reports_ReportCreate", "Act_Reports_ReportEdit", "Act_Reports_ReportRename",
                          "Act_Reports_ReportCopy", "Act_Reports_ReportPaste"})
        recht(n, 33, "Reports anlegen und bearbeiten");
    // Cutting is grouped with deleting under right 34, while copying and pasting stay with right
    // 33 above.
    for (const char *n : {"Act_Reports_ReportCut", "Act_Reports_ReportDelete"})
        recht(n, 34, "Reports löschen");
    recht("Act_Print_GrundschulZeugnisseZuordnen", 33, "Zeugnisse zuordnen");
    recht("Act_Schulverwaltung_ZeugnisvorlagenZuordnen", 62, "Stammdaten (Administrator oder Recht 62)");
    // both show only while their catalogue is writable, which takes right 62 (and the main site)
    recht("Act_Katalog_Faecher_Load", 62, "nur, wenn der Benutzer die Fächer ändern darf");
    recht("Act_Katalog_StdTafel_Standard", 62, "nur, wenn der Benutzer die Stundentafeln ändern darf");
    recht("tbpgVerwaltung", 61, "die Seite \"Verwaltung\"");
    recht("tbpgLehrer", 91, "die Seite \"Lehrkräfte\" (eines der Rechte 91, 92, 94 und 95)");
    for (const char *n : {"Act_Lehrer_DatenImportieren", "Act_Lehrer_StundenBerechnen"})
        recht(n, 92, "Lehrerdaten ändern");
    recht("Act_Lehrer_UVDErzeugen", 42, "Daten exportieren");
    // These four actions already have a mode rule above, so this state is a further condition, not
    // a replacement.
    for (const char *n : {"Act_Katalog_Reorganise", "Act_Katalog_Faecher_Delete", "Act_Extras_Kurse_Sort",
                          "Act_KatalogExt_KlassendatenAufSchuelerUebertragen"})
        add(grund(n, G::Zustand, "nur bei einem Katalog, den der Benutzer ändern darf"));

    // --- menus and pop-ups
    add(grund("Verwaltung/Externe Module", G::Fehlt, "nur, wenn externe Module eingerichtet sind"));
    // Names with slashes are paths of menu or pop-up entries. They are compared as whole strings,
    // so renaming a parent entry means changing each path below it.
    for (const char *n : {"pmnuEditor/mmoZeugnisBemAktHJPr", "pmnuEditor/mmoArbSozAktHJPr", "pmnuEditor/mmoLernFOrtAktHJPr",
                          "pmnuEditor/mmoAUEAktHjPr", "pmnuEditor/mmoEmpfFOrtsAktHJPr", "pmnuEditor/mmoPrBemFSP",
                          "pmnuEditor/mmoPrBemVersetzung"})
        add(grund(n, G::Zustand, "die Bemerkungen der Primarstufe zeigen sich bei deren Schülern"));
    for (const char *n : {"pmnuEditor/mmoZeugnisBemAktHJSISII", "pmnuEditor/mmoArbSozAktHJSISII", "pmnuEditor/mmoSISIILELS",
                          "pmnuEditor/mmoAUEAktHJSISII", "pmnuEditor/mmoSISIIBemFSP", "pmnuEditor/mmoSISIIBemVersetzung"})
        add(grund(n, G::Zustand, "die Bemerkungen der Sekundarstufen zeigen sich bei deren Schülern"));
    // "Fächer, Noten" has an umlaut, which is why rule names are read as UTF-8 wherever they are
    // turned into a QString.
    for (const char *n : {"Verwaltung/Einstellungen/Globale Einstellungen", "Verwaltung/Einstellungen/Allgemeines",
                          "Verwaltung/Einstellungen/Fächer, Noten", "Verwaltung/Einstellungen/Dokumentenverwaltung",
                          "Verwaltung/Einstellungen/E-Mail-Versand", "Verwaltung/Einstellungen/Reporteinstellungen",
                          "Verwaltung/Einstellungen/Interne Texte"})
        recht(n, 62, "die globalen Einstellungen");
    return r;
}

// Turns a list of forms into short codes joined by "/", so {sfBK, sfSB} becomes "BK/SB". An empty
// list gives an empty string, so the callers test for that first and leave out the brackets.
QString zensusSchulformen(const std::vector<TSchulForm> &formen)
{
    // In the order of the enumeration.
    static const char *const kuerzel[] = {"G",  "H",  "V",  "S",  "R",  "GE", "FW", "GY", "WB",
                                          "BK", "SR", "SG", "SB", "SK", "GM", "PS", "BF", "BA"};
    QStringList t;
    // The enumeration value is used directly as an index, so it must lie between 0 and 17. A new
    // school form needs its code at the matching place in the array above.
    for (TSchulForm sf : formen)
        t << QString::fromLatin1(kuerzel[int(sf)]);
    return t.join(QLatin1Char('/'));
}

} // namespace

// The list is built on the first call and not changed afterwards, so references and pointers into
// it stay valid until the program ends.
const std::vector<TZensusRegel> &ZensusRegeln()
{
    static const std::vector<TZensusRegel> r = regelnAufbauen();
    return r;
}

// Returns all rules for a name in the order they were added, or an empty vector if there are none.
// The pointers belong to the static list and must not be deleted. The search runs through the
// whole list and is case-sensitive.
std::vector<const TZensusRegel *> ZensusRegelnFuer(const QString &name)
{
    std::vector<const TZensusRegel *> r;
    for (const TZensusRegel &z : ZensusRegeln())
        if (name == QString::fromUtf8(z.name))
            r.push_back(&z);
    return r;
}

// True means that the rule shuts the form out, not that the form is allowed. With nur = {BK, SB},
// sfG gives true and sfBK gives false. A rule without lists gives false for each form.
bool SchulformGrundGilt(const TZensusRegel &r, TSchulForm sf)
{
    // An empty allow list means no restriction. Without the empty() test, rules that have no such
    // list would shut out each form.
    if (!r.nur.empty() && std::find(r.nur.begin(), r.nur.end(), sf) == r.nur.end())
        return true;
    return std::find(r.nicht.begin(), r.nicht.end(), sf) != r.nicht.end();
}

QString ZensusGrundText(TZensusGrund g)
{
    switch (g) {
    case G::Recht:
        return QStringLiteral("Recht");
    case G::Schulform:
        return QStringLiteral("Schulform");
    case G::Modus:
        return QStringLiteral("Modus");
    case G::Fehlt:
        return QStringLiteral("fehlt");
    case G::Installation:
        return QStringLiteral("Installation");
    case G::Zustand:
        return QStringLiteral("Zustand");
    case G::OhneWirkung:
        return QStringLiteral("ohne Wirkung");
    }
    // Reached only for a value outside the cases above. As the switch has no default, compilers
    // can warn when a new reason has no text yet.
    return {};
}

// Writes one line per action with four tab-separated columns: name, caption, place and reasons.
// The rules whose name is not in the action table follow after that.
QString ZensusListe()
{
    QStringList zeilen;
    const auto recht = [](int r) {
        return r == RechtAdmin ? QStringLiteral("nur Administratoren") : QStringLiteral("Recht %1").arg(r);
    };
    for (const TAktionsZeile &z : AktionsTabelle()) {
        const QString name = QString::fromLatin1(z.name);
        // Three cases: with a page the place is "page / group", with only a group it is "Menü
        // group", and with neither it is just "Menü".
        const QString ort = z.seite ? QString::fromUtf8(z.seite) + QStringLiteral(" / ") + QString::fromUtf8(z.gruppe)
                          : z.gruppe ? QStringLiteral("Menü ") + QString::fromUtf8(z.gruppe)
                                     : QStringLiteral("Menü");
        QStringList gruende;
        // The right from the action's own row comes first. 0 means that the row asks for none.
        if (z.recht != 0)
            gruende << recht(z.recht);
        for (const TZensusRegel *r : ZensusRegelnFuer(name)) {
            // Builds a reason from its kind, the optional brackets and the text, for example
            // "Schulform (nur BK/SB): Fachklassen gibt es nur am Berufskolleg".
            QString g = ZensusGrundText(r->grund);
            if (r->recht != 0)
                g += QStringLiteral(" (") + recht(r->recht) + QLatin1Char(')');
            if (!r->nur.empty())
                g += QStringLiteral(" (nur ") + zensusSchulformen(r->nur) + QLatin1Char(')');
            if (!r->nicht.empty())
                g += QStringLiteral(" (nicht ") + zensusSchulformen(r->nicht) + QLatin1Char(')');
            gruende << g + QStringLiteral(": ") + QString::fromUtf8(r->text);
        }
        // The four values go into one arg() call, which replaces all places in a single pass. With
        // chained calls, a "%1" inside a caption would be taken for a placeholder. An action
        // without any reason gets "immer".
        zeilen << QStringLiteral("%1\t%2\t%3\t%4")
                      .arg(name, QString::fromUtf8(z.caption), ort,
                           gruende.isEmpty() ? QStringLiteral("immer") : gruende.join(QStringLiteral("; ")));
    }
    // Entries of the menus and pop-ups that are no actions of the table.
    for (const TZensusRegel &r : ZensusRegeln())
        if (!AktionsZeile(QString::fromUtf8(r.name))) {
            // Only the right goes in brackets here; school form lists are written in the first
            // part alone.
            const QString grund =
                ZensusGrundText(r.grund) + (r.recht != 0 ? QStringLiteral(" (") + recht(r.recht) + QLatin1Char(')')
                                                         : QString());
            // Here each rule gets its own line, so a name with two rules appears twice, whereas
            // the first part joins them. The two tabs in a row leave the caption empty and keep
            // the four columns aligned.
            zeilen << QStringLiteral("%1\t\tMenü\t%2: %3").arg(QString::fromUtf8(r.name), grund, QString::fromUtf8(r.text));
        }
    // join() puts breaks only between lines, so the last one gets its own here.
    return zeilen.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace mainwindow
