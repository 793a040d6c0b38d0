// The mode table: one row per mode, in the order of TMainFormMode.

#include <QString>
#include <array>

#include "core/school/jahrgang.h"
#include "core/tableobjects/katalogklassen.h"
#include "mainwindow/modeswitcher.h"

namespace {

constexpr const char *kModeTableBasisListe = "Tfrm_BasisListe_Bearbeiten";
constexpr const char *kModeTableEigeneSchule = "TFrm_EigeneSchule";
constexpr const char *kModeTableWeitereExporte = "TFrmWeitereExporte";
// This is a key for the width fields, not a form name like the three above. The Schueler, group
// process, report and filter rows share it, so a new text here has to suit them together.
constexpr const char *kModeTableHauptForm = "TableWidth_HauptForm";

// Sets only the mode and leaves the other fields at the defaults of TModusZeile, so the builders
// below name just what differs.
TModusZeile modeTableLeer(TMainFormMode m)
{
    TModusZeile z;
    z.mode = m;
    return z;
}

// Caption and right panel of a form mode without left pane.
TModusZeile modeTableRechts(TMainFormMode m, const char *form, const char *rechts, const char *titel)
{
    // Starts from a fresh row, so assigning the result to a table entry replaces what was set
    // there before. Extra fields such as breiteLesen therefore have to be set after the call.
    TModusZeile z = modeTableLeer(m);
    z.formArt = form;
    z.rechts = rechts;
    // A null title leaves titelArt at its default. modeTableKatalog relies on this and sets its
    // own kind afterwards; the report rows get no title at all.
    if (titel) {
        z.titelArt = TTitelArt::Text;
        z.titel = titel;
    }
    return z;
}

// A catalogue mode: the catalogue menu on the left, the form's layMain on the right.
TModusZeile modeTableKatalog(TMainFormMode m, const char *form, TNavigatorRegel nav, bool beforeEdit)
{
    // The title is null because the row takes TTitelArt::KatalogObjekt instead of a text. Rows
    // that want fixed words pass the result through modeTableMitTitel, which overwrites that kind.
    TModusZeile z = modeTableRechts(m, form, "layMain", nullptr);
    z.links = TLinkeSeite::Kataloge;
    z.titelArt = TTitelArt::KatalogObjekt;
    z.navigator = nav;
    z.onBeforeEdit = beforeEdit;
    return z;
}

// Takes the row by value and returns the changed copy, so it can wrap a builder call as well as
// rework a finished entry. Form, panels and navigator rule stay as they were; only title kind and
// text are replaced.
TModusZeile modeTableMitTitel(TModusZeile z, TTitelArt art, const char *titel)
{
    z.titelArt = art;
    z.titel = titel;
    return z;
}

TModusZeile modeTableSchuelerLinks(TModusZeile z)
{
    z.links = TLinkeSeite::SchuelerAuswahl;
    return z;
}

// Fills the table in layers: numbered blank rows first, then whole rows, then single fields. The
// order matters because a whole-row assignment discards fields set earlier. The mode value is the
// index, so a mode used here must lie between 0 and MainFormModeCount - 1.
std::array<TModusZeile, MainFormModeCount> modeTableAufbauen()
{
    std::array<TModusZeile, MainFormModeCount> t;
    for (int i = 0; i < MainFormModeCount; ++i)
        t[size_t(i)] = modeTableLeer(TMainFormMode(i));

    t[MODE_CREATING].rechtsUnveraendert = true;

    TModusZeile &s = t[MODE_Schueler];
    s.links = TLinkeSeite::SchuelerAuswahl;
    s.rechts = "layKartei";
    s.rechtsVomFenster = true;
    s.breiteLesen = s.breiteSpeichern = kModeTableHauptForm;
    s.breiteStandard = 250;

    TModusZeile &l = t[MODE_Lehrer];
    // The assignment goes through the reference and overwrites the row in the table. The list,
    // width and clean-up fields follow it because it would reset them otherwise.
    l = modeTableRechts(MODE_Lehrer, "TFrm_LehrerBearbeiten", "pcLehrerDetails", "Lehrer bearbeiten");
    l.links = TLinkeSeite::FormListe;
    l.linksPanel = "grdList";
    l.breiteLesen = l.breiteSpeichern = "TableWidth_LehrerForm";
    l.breiteStandard = 300;
    l.aufraeumen = TModusAufraeumen::LehrerLookups;

    // The three modes of the own school use one form class. Viewing shows the panel layMainRO2;
    // both edit modes show layMain and differ only in mode and title.
    t[MODE_Schule_VIEW] =
        modeTableRechts(MODE_Schule_VIEW, kModeTableEigeneSchule, "layMainRO2", "Schule Übersicht");
    t[MODE_Schule_EDIT_BASISDATEN] =
        modeTableRechts(MODE_Schule_EDIT_BASISDATEN, kModeTableEigeneSchule, "layMain",
                        "Schule bearbeiten (Allgemeine Einstellungen)");
    t[MODE_Schule_EDIT_ZUSATZDATEN] = modeTableRechts(MODE_Schule_EDIT_ZUSATZDATEN, kModeTableEigeneSchule,
                                                      "layMain", "Schule bearbeiten (Weitere Einstellungen)");

    // The generic catalogue list.
    for (int m = MODE_SchuleKelv_EDIT; m <= MODE_KAT_LERNPLATTFORMEN; ++m)
        if (m != MODE_KAT_ADRESSARTALLGEM && m != MODE_KAT_TEXTDATEIEN)
            t[size_t(m)] =
                modeTableKatalog(TMainFormMode(m), kModeTableBasisListe, TNavigatorRegel::FuerObjekt, true);
    // Built with the same arguments as in the loop above. That loop passes over two modes:
    // MODE_KAT_ADRESSARTALLGEM gets a form of its own further down, while MODE_KAT_TEXTDATEIEN
    // keeps its blank row.
    t[MODE_KURS_SPECIAL] =
        modeTableKatalog(MODE_KURS_SPECIAL, kModeTableBasisListe, TNavigatorRegel::FuerObjekt, true);
    // Reworks the row that the loop has built, so it must come after the loop; placed before it,
    // the fixed title would be overwritten with KatalogObjekt.
    t[MODE_SchuleKelv_EDIT] =
        modeTableMitTitel(t[MODE_SchuleKelv_EDIT], TTitelArt::KatalogText, "Andere Schulen in Kelv");
    t[MODE_SchuleANDERE_EDIT] = modeTableMitTitel(t[MODE_SchuleANDERE_EDIT], TTitelArt::KatalogText,
                                                  "Andere Schulen und Schulnummern");

    TModusZeile &a = t[MODE_KAT_ADRESSARTALLGEM];
    a = modeTableKatalog(MODE_KAT_ADRESSARTALLGEM, "Tfrm_AllgAdressen_Bearbeiten",
                         TNavigatorRegel::FuerObjekt, true);
    // Stored when the splitter moves; read back on entering too, so that the width survives.
    a.breiteLesen = a.breiteSpeichern = "TableWidth_AllgAdrform";
    a.breiteStandard = 250;
    a.aufraeumen = TModusAufraeumen::AllgAdrAnsprechpartner;

    // Built from the inside out: form, panel and title first, then the left side. The row sets
    // breiteSpeichern but leaves breiteLesen and breiteStandard at their defaults, unlike the
    // Schueler row with the same key.
    TModusZeile &g = t[MODE_GRUPPENPROZESSE_AUFRUFEN];
    g = modeTableSchuelerLinks(modeTableRechts(MODE_GRUPPENPROZESSE_AUFRUFEN, "TFrm_GruppenInhalt",
                                               "layGroupProcessMain", "Gruppenprozesse"));
    g.breiteSpeichern = kModeTableHauptForm;
    g.aufraeumen = TModusAufraeumen::Gruppenprozesse;

    // Both report modes get the same form, left side and clean-up. The mode is passed on so that
    // each row keeps its own number; after the loop only MODE_REPORT is given a width to read.
    for (TMainFormMode m : {MODE_REPORT, MODE_REPORT_EXT}) {
        TModusZeile &r = t[m];
        r = modeTableSchuelerLinks(modeTableRechts(m, "TFrm_ReportExplorer", "layMain", nullptr));
        r.aufraeumen = TModusAufraeumen::ReportSpeichern;
    }
    t[MODE_REPORT].breiteLesen = kModeTableHauptForm;
    t[MODE_REPORT].breiteStandard = 250;

    t[MODE_SETTINGS] = modeTableRechts(MODE_SETTINGS, "Tfrm_TessilOptionen", "sbMain", "Einstellungen");
    t[MODE_ABSCHNITTSWECHSEL_INTERAKTIV] = modeTableRechts(
        MODE_ABSCHNITTSWECHSEL_INTERAKTIV, "TFrm_AbschnittsWechsel", "layMain", "Abschnittswechsel");
    t[MODE_SETTINGS].aufraeumen = TModusAufraeumen::Einstellungen;

    TModusZeile &f = t[MODE_FILTER_1];
    f = modeTableSchuelerLinks(modeTableRechts(MODE_FILTER_1, "TFrm_FilterI", "layMain", "Filter 1"));
    f.breiteLesen = f.breiteSpeichern = kModeTableHauptForm;
    f.breiteStandard = 250;

    t[MODE_KURSE_EDIT] = modeTableKatalog(MODE_KURSE_EDIT, "TFrm_Kurse", TNavigatorRegel::FuerObjekt, false);
    t[MODE_JAHRGANG_STAT] =
        modeTableKatalog(MODE_JAHRGANG_STAT, "TFrm_JahrgaengeBearbeiten", TNavigatorRegel::FuerObjekt, false);
    // Two separate flags: this row and MODE_FAECHER_EDIT set both, MODE_KLASSE_EDIT and
    // MODE_STUNDENTAFEL only nurSichtbarZeigen.
    t[MODE_JAHRGANG_STAT].nurSichtbarZeigen = t[MODE_JAHRGANG_STAT].nurSichtbarPruefen = true;
    t[MODE_FACHKLASSEN] =
        modeTableKatalog(MODE_FACHKLASSEN, "Tfrm_Fachklassen_Bearbeiten", TNavigatorRegel::FuerObjekt, true);

    TModusZeile &fa = t[MODE_FAECHER_EDIT];
    fa = modeTableKatalog(MODE_FAECHER_EDIT, "TFrm_FaecherBearbeiten", TNavigatorRegel::FuerObjekt, true);
    fa.nurSichtbarZeigen = fa.nurSichtbarPruefen = true;
    fa.breiteLesen = fa.breiteSpeichern = "TableWidth_FaecherForm";
    fa.breiteStandard = 400;

    // The one row with TNavigatorRegel::Keine. Its title is of kind KatalogText, as for the two
    // school lists above, not Text as in the titled catalogue rows that follow.
    t[MODE_ABIFAECHER_EDIT] = modeTableMitTitel(
        modeTableKatalog(MODE_ABIFAECHER_EDIT, "TFrm_AbiFachEinstellungen", TNavigatorRegel::Keine, false),
        TTitelArt::KatalogText, "Fächer der Oberstufe");

    TModusZeile &k = t[MODE_KLASSE_EDIT];
    k = modeTableKatalog(MODE_KLASSE_EDIT, "TFrm_KlassenBearbeiten", TNavigatorRegel::FuerObjekt, true);
    k.nurSichtbarZeigen = true;
    k.breiteLesen = k.breiteSpeichern = "TableWidth_KlasseForm";
    k.breiteStandard = 400;

    t[MODE_STUNDENTAFEL] =
        modeTableKatalog(MODE_STUNDENTAFEL, "TFrm_Stundentafel", TNavigatorRegel::FuerObjekt, true);
    t[MODE_STUNDENTAFEL].nurSichtbarZeigen = true;

    TModusZeile &z = t[MODE_ZEUGNISZUWEISEN];
    // Of the nested calls modeTableKatalog runs first and sets KatalogObjekt, which
    // modeTableMitTitel then replaces with the plain text. The rows with NachRecht62 all pass
    // false for onBeforeEdit.
    z = modeTableMitTitel(modeTableKatalog(MODE_ZEUGNISZUWEISEN, "TFrm_ZeugnisvorlagenZuweisen",
                                           TNavigatorRegel::NachRecht62, false),
                          TTitelArt::Text, "Zeugnisvorlagen zuweisen");
    z.catSortVerbergen = true;
    z.breiteLesen = z.breiteSpeichern = "TableWidth_ZeugnisZwForm";
    z.breiteStandard = 300;

    t[MODE_PERSONSGROUPS] = modeTableMitTitel(
        modeTableKatalog(MODE_PERSONSGROUPS, "TFrm_PersonenGruppen", TNavigatorRegel::NachRecht62, false),
        TTitelArt::Text, "Personengruppen bearbeiten");
    t[MODE_SCHUELERGROUPS_EDIT] =
        modeTableMitTitel(modeTableKatalog(MODE_SCHUELERGROUPS_EDIT, "TFrm_SchuelerListen_Bearbeiten",
                                           TNavigatorRegel::FuerObjekt, true),
                          TTitelArt::Text, "Schülergruppen bearbeiten");
    t[MODE_SCHUELERGROUPS_EDIT].catSortVerbergen = true;
    t[MODE_FLOSKELN] = modeTableMitTitel(
        modeTableKatalog(MODE_FLOSKELN, "TFrm_FloskelnVerwalten", TNavigatorRegel::NachRecht62, false),
        TTitelArt::Text, "Floskeln verwalten");
    t[MODE_FLOSKELN].catSortVerbergen = true;
    t[MODE_FLOSKELN].aufraeumen = TModusAufraeumen::Floskeln;
    t[MODE_ABTEILUNG] = modeTableMitTitel(
        modeTableKatalog(MODE_ABTEILUNG, "TFrm_AbteilungenBearbeiten", TNavigatorRegel::FuerObjekt, true),
        TTitelArt::Text, "Klassengruppen/Abteilungen bearbeiten");
    t[MODE_SCHULE_AKZ] = modeTableMitTitel(
        modeTableKatalog(MODE_SCHULE_AKZ, "TFrm_AnkreuzFloskeln", TNavigatorRegel::FuerObjekt, false),
        TTitelArt::Text, "Angaben für Ankreuzzeugnisse");

    t[MODE_EDIT_USERS] = modeTableRechts(MODE_EDIT_USERS, "TFrmUserAdmin", "layMain", "Benutzerverwaltung");
    t[MODE_SQL_EXECUTE] =
        modeTableRechts(MODE_SQL_EXECUTE, "TFrm_SQLCommand", "PageControl", "SQL-Befehle eingeben");
    t[MODE_EXPORT_NOTEN] =
        modeTableRechts(MODE_EXPORT_NOTEN, "TFrm_NotenExpOrt", "layMain", "Export für das Notenmodul");
    t[MODE_EXPORT_SCHNITTSTELLE] = modeTableRechts(MODE_EXPORT_SCHNITTSTELLE, "TFrm_TessilExport", "layMain",
                                                   "Export im Schnittstellenformat Tessil-Kelv");
    t[MODE_EXPORT_PELLAGO_KELV] = modeTableRechts(MODE_EXPORT_PELLAGO_KELV, "TFrm_Pellago_Export", "layMain",
                                                  "Export für Pellago Kelv (XML)");
    // This row and the next two name the same form and panel, so mode and title are all that tells
    // them apart.
    t[MODE_EXPORT_PELLAGO_LMS] = modeTableRechts(MODE_EXPORT_PELLAGO_LMS, kModeTableWeitereExporte, "layMain",
                                                 "Export für Pellago LMS");
    t[MODE_EXPORT_ISERV] =
        modeTableRechts(MODE_EXPORT_ISERV, kModeTableWeitereExporte, "layMain", "Export für IServ");
    t[MODE_EXPORT_MSTEAMS] =
        modeTableRechts(MODE_EXPORT_MSTEAMS, kModeTableWeitereExporte, "layMain", "Export für SDS (MNS Pro)");
    t[MODE_EXPORT_TEXT] =
        modeTableRechts(MODE_EXPORT_TEXT, "TFrm_TextExpOrt", "layMain", "Export in Text/Excel-Dateien");
    t[MODE_EXPORT_SCHULTRAEGER] = modeTableRechts(MODE_EXPORT_SCHULTRAEGER, "TFrm_SchultraegerExport",
                                                  "layMain", "Export für den Schulträger");
    t[MODE_IMPORT_SCHNITTSTELLE] = modeTableRechts(MODE_IMPORT_SCHNITTSTELLE, "TFrm_TessilImport", "layMain",
                                                   "Import im Schnittstellenformat Tessil-Kelv");
    t[MODE_IMPORT_SCHNITTSTELLE].aufraeumen = TModusAufraeumen::SchuelerNeuLaden;
    t[MODE_IMPORT_UNTERRICHT_EXCEL] =
        modeTableRechts(MODE_IMPORT_UNTERRICHT_EXCEL, "TFrm_ExcelUnterrichtsImport", "layMain",
                        "Unterrichtsdaten (als Excel-Dateien) importieren");
    t[MODE_ABGLEICH_DUPLIKATE] =
        modeTableRechts(MODE_ABGLEICH_DUPLIKATE, "TFrmDuplikate", "layMain", "Duplikate abgleichen");

    // Modal dialogs: the right container is emptied and stays so.
    for (auto [m, form] : {std::pair{MODE_EXPORT_BAN, "TFrm_ExportBAN"},
                           std::pair{MODE_IMPORT_UNTERRICHT_TEXT, "TFrm_UVDImpOrt"}}) {
        // Works on the blank row instead of a builder's result, as there is no panel to name and
        // no title. std::pair turns the literals into const char *, so both elements have one
        // type, which the braced list needs.
        t[m].formArt = form;
        t[m].modal = true;
        t[m].rechtsUnveraendert = true;
    }
    t[MODE_VERSETUNGSVERMERK_SETZEN].rechtsUnveraendert = true;
    // ModusZeile hands this row out for values outside the table, so anything added here also
    // applies to invalid modes.
    t[MODE_RESERVED].rechtsUnveraendert = true;
    return t;
}

const std::array<TModusZeile, MainFormModeCount> &modeTable()
{
    // Built on the first call and kept until the program ends, so references returned by
    // ModusZeile stay valid. The language makes this initialisation run once even when several
    // threads arrive together.
    static const auto table = modeTableAufbauen();
    return table;
}

// Global names of the catalogue objects of the session, by mode.
const char *modeTableObjektName(TMainFormMode mode)
{
    // Both school lists share one object. Catalogue rows without an entry here, such as
    // MODE_FLOSKELN or MODE_ABIFAECHER_EDIT, end in the default and have no object name.
    // ModusObjektName reads the names as Latin-1, so they should stay plain ASCII.
    switch (mode) {
    case MODE_SchuleKelv_EDIT:
    case MODE_SchuleANDERE_EDIT:
        return "SchuleObjekt";
    case MODE_KAT_KINDERGARTEN:
        return "KindergartenObjekt";
    case MODE_KAT_ERZIEHER_ART:
        return "ErzieherartObjekt";
    case MODE_KAT_FAHRSCHUELER_ART:
        return "FahrschuelerartObjekt";
    case MODE_KAT_FOERDERSCHWERPNK:
        return "FoerderschwerpunktObjekt";
    case MODE_KAT_TELEFONART:
        return "TelefonartObjekt";
    case MODE_KAT_BERUFE:
        return "BerufObjekt";
    case MODE_KAT_ADRESSART:
        return "AdressartObjekt";
    case MODE_KAT_ADRESSARTALLGEM:
        return "AllgAdresseObjekt";
    case MODE_KAT_VERMERKART:
        return "VermerkartObjekt";
    case MODE_KAT_EINSCHULUNGSART:
        return "EinschulungsartObjekt";
    case MODE_KAT_KONFESSIONSART:
        return "KonfessionObjekt";
    case MODE_KAT_ORT:
        return "OrtObjekt";
    case MODE_KAT_ORTSTEIL:
        return "OrtsteilObjekt";
    case MODE_KAT_HALTESTELLE:
        return "HaltestelleObjekt";
    case MODE_KAT_SPORTBEFREINART:
        return "SportbefreiungObjekt";
    case MODE_KAT_ENTLAESSUNGSGRN:
        return "EntlassgrundObjekt";
    case MODE_KAT_TEILLEISTART:
        return "TeilleistungsartObjekt";
    case MODE_KAT_SCHWERPUNKTE:
        return "SchwerpunktObjekt";
    case MODE_KAT_ZERTIFATE:
        return "ZertifikatObjekt";
    case MODE_KAT_DATENSCHUTZ:
        return "DatenschutzObjekt";
    case MODE_KAT_LERNPLATTFORMEN:
        return "LernplattformObjekt";
    case MODE_KURSE_EDIT:
        return "KursObjekt";
    case MODE_KURS_SPECIAL:
        return "KursartObjekt";
    case MODE_FACHKLASSEN:
        return "FachklasseObjekt";
    case MODE_FAECHER_EDIT:
        return "FachObjekt";
    case MODE_KLASSE_EDIT:
        return "KlassenObjekt";
    case MODE_STUNDENTAFEL:
        return "StundentafelObjekt";
    case MODE_PERSONSGROUPS:
        return "PersonengruppenObjekt";
    case MODE_SCHUELERGROUPS_EDIT:
        return "SchuelerListeObjekt";
    case MODE_ABTEILUNG:
        return "AbteilungObjekt";
    case MODE_SCHULE_AKZ:
        return "AnkreuzfloskelnObjekt";
    default:
        return nullptr;
    }
}

} // namespace

// The cast to size_t lets one comparison catch both ends: -1 turns into a huge number and fails
// the test just as MainFormModeCount itself does. Both get the MODE_RESERVED row, so the caller
// has a valid reference in either case.
const TModusZeile &ModusZeile(TMainFormMode mode)
{
    return modeTable()[size_t(mode) < modeTable().size() ? size_t(mode) : size_t(MODE_RESERVED)];
}

QString ModusObjektName(TMainFormMode mode)
{
    const char *name = modeTableObjektName(mode);
    return name ? QString::fromLatin1(name) : QString();
}

TBasisObjekt *ObjektFuerModus(TMainFormMode mode)
{
    // The grade levels belong to the own school, not to the catalogue registry.
    if (mode == MODE_JAHRGANG_STAT)
        return JahrgangObj;
    // MODE_KAT_ORT, for example, gives "OrtObjekt" and then whatever KatalogObjekt finds under it.
    // MODE_JAHRGANG_STAT has no name in the switch, so without the earlier check it would end here
    // with nullptr.
    const QString name = ModusObjektName(mode);
    return name.isEmpty() ? nullptr : KatalogObjekt(name);
}
