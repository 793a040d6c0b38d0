/*
 * Turns school form, rights and school settings into a map from control name to wanted state, and
 * applies such a map to the widgets, actions, tabs and grid columns of a window. LayoutAnpassen
 * only computes; within it later assignments replace earlier ones. LayoutAnwenden resolves each
 * name through TWidgetNamen and passes the target to the setter for its kind. The names come from
 * a directory object attached to the root, which is read again after the object tree or a name has
 * changed. Only fields that hold a value are applied, so several maps can be merged or applied in
 * turn.
 */
#include "mainwindow/layoutregeln.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <initializer_list>
#include <optional>

#include "core/db/datasetmodel.h"
#include "core/util/schoolfunctions.h"
#include "ui/reiterseiten.h"
#include "ui/ribbon.h"

namespace mainwindow {

namespace {

bool lrIn(TSchulForm sf, std::initializer_list<TSchulForm> liste)
{
    for (TSchulForm s : liste)
        if (s == sf)
            return true;
    return false;
}

// Creates the entry if the name is new and otherwise changes this one field, so caption, enabled
// state and the rest of an existing entry survive. A second call for the same name replaces the
// first value.
void lrSichtbar(TLayoutZustand &z, std::initializer_list<const char *> namen, bool wert)
{
    for (const char *n : namen)
        z[QString::fromUtf8(n)].visible = wert;
}

void lrAktiv(TLayoutZustand &z, std::initializer_list<const char *> namen, bool wert)
{
    for (const char *n : namen)
        z[QString::fromUtf8(n)].enabled = wert;
}

void lrBeides(TLayoutZustand &z, std::initializer_list<const char *> namen, bool wert)
{
    lrSichtbar(z, namen, wert);
    lrAktiv(z, namen, wert);
}

void lrTitel(TLayoutZustand &z, const char *name, const QString &titel)
{
    z[QString::fromUtf8(name)].caption = titel;
}

// Certificate kinds in their order; two only for vocational schools, one only for the others.
QStringList lrZeugnisartSchluessel(bool bk)
{
    // Gives 11 keys for vocational schools and 10 for the others. LayoutAnpassen builds the
    // captions from this list in the same order, so position i here is also row i of
    // cbxZeugnisart.
    QStringList k{QStringLiteral("HJ"), QStringLiteral("JV"), QStringLiteral("JNV")};
    if (bk)
        k << QStringLiteral("JAE") << QStringLiteral("JANE");
    k << QStringLiteral("JFW") << QStringLiteral("JÜ") << QStringLiteral("JNP") << QStringLiteral("AZO")
      << QStringLiteral("AZV") << QStringLiteral("AB");
    if (!bk)
        k << QStringLiteral("ÜZ");
    return k;
}

} // namespace

bool istBerufsbildend(TSchulForm sf)
{
    return sf == sfBK || sf == sfSB;
}

// Differs from istBerufsbildend by sfWB alone. LayoutAnpassen uses both, so exchanging one test
// for the other changes the result for that school form only.
bool istWBBKSB(TSchulForm sf)
{
    return sf == sfWB || sf == sfBK || sf == sfSB;
}

TLayoutZustand LayoutSchulformBAAnpassen(TSchulForm sf)
{
    TLayoutZustand z;
    // This entry holds for whatever school form is passed in; the rest below is for sfBA.
    // LayoutAnpassen calls the function for sfBA only, so there the other forms do not get this
    // entry.
    z[QStringLiteral("tsIndivIDual2")].visible = false;
    if (sf == sfBA) {
        z[QStringLiteral("Act_Katalog_FoerderSchweRPunkte")].enabled = false;
        auto &lbl = z[QStringLiteral("lblEinschulungsjahr")];
        lbl.newParent = QStringLiteral("pnlIndivR4a");
        lbl.caption = QStringLiteral("Einschulungsjahr");
        z[QStringLiteral("edEinschulungsjahr")].newParent = QStringLiteral("pnlIndivR4a");
    }
    return z;
}

std::pair<QString, TControlZustand> JahrgangEingabemaskeSetzen()
{
    TControlZustand s;
    s.mask = QStringLiteral("00;0;_");
    return {QStringLiteral("Jahrgaenge.ASDJahrgang"), s};
}

// Builds a key of the form grid.column, for example "grdAbitur.PS12_1", which lrZielSuchenUnter
// splits at the dot to find the column in the grid.
std::pair<QString, TControlZustand> AbiturSpaltentitelSetzen(const QString &Feldname, const QString &Titel)
{
    TControlZustand s;
    s.caption = Titel;
    return {QStringLiteral("grdAbitur.") + Feldname, s};
}

TLayoutZustand AbiturHalbjahresTitelSetzen(TSchulForm sf, TAbiturArt abiturArt)
{
    QStringList titel;
    // The order of the tests decides: sfWB gets the Roman numerals even with aaAlt, and sfBK and
    // sfSB get 12.1 to 13.2 whatever the Abitur kind. A school form such as sfGY gets Q1.1 to Q2.2
    // unless the kind is aaAlt.
    if (sf == sfWB)
        titel = {QStringLiteral("III"), QStringLiteral("IV"), QStringLiteral("V"), QStringLiteral("VI")};
    else if (abiturArt == aaAlt || istBerufsbildend(sf))
        titel = {QStringLiteral("12.1"), QStringLiteral("12.2"), QStringLiteral("13.1"),
                 QStringLiteral("13.2")};
    else
        titel = {QStringLiteral("Q1.1"), QStringLiteral("Q1.2"), QStringLiteral("Q2.1"),
                 QStringLiteral("Q2.2")};
    const QStringList felder{QStringLiteral("PS12_1"), QStringLiteral("PS12_2"), QStringLiteral("PS13_1"),
                             QStringLiteral("PS13_2")};
    TLayoutZustand z;
    // Pairs title i with field i, so each title list needs as many entries as there are fields:
    // with "Q1.1" first, PS12_1 is headed "Q1.1" and PS13_2 is headed "Q2.2". The field names stay
    // the same for all school forms.
    for (int i = 0; i < felder.size(); ++i)
        z.insert(AbiturSpaltentitelSetzen(felder[i], titel[i]));
    return z;
}

// Merges field by field: a value in dazu wins, an empty field leaves the target as it is. If ziel
// holds visible = true and dazu only enabled = false for the same name, the result holds both. A
// field added to TControlZustand must be added here as well, or it gets lost in merging.
void zustandMischen(TLayoutZustand &ziel, const TLayoutZustand &dazu)
{
    for (const auto &[name, s] : dazu) {
        TControlZustand &t = ziel[name];
        if (s.visible)
            t.visible = s.visible;
        if (s.enabled)
            t.enabled = s.enabled;
        if (s.readOnly)
            t.readOnly = s.readOnly;
        if (s.caption)
            t.caption = s.caption;
        if (s.items)
            t.items = s.items;
        if (s.keys)
            t.keys = s.keys;
        if (s.dataField)
            t.dataField = s.dataField;
        if (s.listField)
            t.listField = s.listField;
        if (s.mask)
            t.mask = s.mask;
        if (s.tag)
            t.tag = s.tag;
        if (s.textColor)
            t.textColor = s.textColor;
        if (s.baseColor)
            t.baseColor = s.baseColor;
        if (s.bold)
            t.bold = s.bold;
        if (s.newParent)
            t.newParent = s.newParent;
    }
}

TLayoutErgebnis LayoutAnpassen(const TLayoutEingabe &e)
{
    TLayoutErgebnis r;
    // An empty result, not a state that hides things: applying it leaves the window as it is.
    if (!e.Verbunden)
        return r;
    TLayoutZustand &z = r.controls;
    const TSchulForm sf = e.SF;
    const bool bk = istBerufsbildend(sf);
    const bool wbbksb = istWBBKSB(sf);
    const bool admin = e.IsAdmin;
    const bool master = e.darf(62);
    auto d = [&e](int n) { return e.darf(n); };

    // general
    z[QStringLiteral("lblAutoEditDisabled")].visible = e.AutoEditDisabled;
    z[QStringLiteral("tsAktHJ")].caption = QStringLiteral("Akt. ") + e.AbschnittBez;
    z[QStringLiteral("gsAktHjLeft")].caption = e.AbschnittBez + QStringLiteral(" auswählen");

    // rights on menus and actions
    z[QStringLiteral("mniZuPerGruppeHinzu")].visible = d(12) || d(75);
    z[QStringLiteral("mniErzZuPersGruppeHinzu")].enabled = d(12) || d(75);
    if (!d(12)) // one-way: only ever hides
        z[QStringLiteral("Act_SchuelerEd_Clone")].visible = false;
    z[QStringLiteral("Act_Extras_PassNumbers_Delete")].visible = admin;
    z[QStringLiteral("mniInformationelleSELBstauskunft")].enabled = admin;
    lrAktiv(z, {"mniErzWiedervorlage", "btnLSFachKlasse"}, d(12));
    lrSichtbar(z, {"Act_Extras_Fotos_Scale", "mniFotoLaden"}, d(12));
    z[QStringLiteral("grdSchuelerDatenschutz")].readOnly = !d(12);
    z[QStringLiteral("Act_Schulverwaltung_DP_Gesamt")].enabled = master;
    lrAktiv(z, {"Act_DatenAust_WohnOrtDatenExport", "Act_Schulverwaltung_LDS_Export"}, admin || d(42));
    z[QStringLiteral("tbpgLehrer")].visible = d(91) || d(92) || d(94) || d(95);
    z[QStringLiteral("Act_SchuelerEd_RepOrts_Main")].enabled = d(32);
    z[QStringLiteral("Act_SchuelerEd_RepOrts_Main")].visible = d(31) || d(32);
    z[QStringLiteral("Act_DatenAust_ToviExport")].enabled = d(42);
    z[QStringLiteral("lucbxSchuljahr")].readOnly = !admin;
    z[QStringLiteral("Act_Print_GrundschulZeugnisseErzeugen")].enabled = d(31);
    z[QStringLiteral("Act_Print_GrundschulZeugnisseZuordnen")].enabled = d(33);
    z[QStringLiteral("mniZRV")].visible = !lrIn(sf, {sfG, sfS}) && master;
    lrBeides(z,
             {"Act_Reports_ReportCreate", "Act_Reports_ReportEdit", "Act_Reports_ReportRename",
              "Act_Reports_ReportCopy", "Act_Reports_ReportPaste"},
             d(33));
    lrBeides(z, {"Act_Reports_ReportCut", "Act_Reports_ReportDelete"}, d(34));
    z[QStringLiteral("btnInWiedervorlage")].visible = d(12) || d(22);
    z[QStringLiteral("navKAoA")].enabled = d(15);
    z[QStringLiteral("tbpgVerwaltung")].visible = d(61);
    lrAktiv(z, {"Act_Lehrer_StundenBerechnen", "Act_Lehrer_DatenImportieren"}, d(95));
    lrAktiv(z, {"Act_Lehrer_UVDErzeugen"}, d(42));
    lrAktiv(z,
            {"Act_DatenAust_ExcelNotenDaten_Import", "Act_DatenAust_ExternesNotenModul_Import",
             "actNotenImport", "Act_DatenAust_SchnittsTelleZadoraDado_Import",
             "Act_DatenAust_SchnittsTelleZadoraDado_AufnBest_Import", "Act_DatenAust_UnterrichtsDatenImport",
             "Act_DatenAust_UVDImport"},
            d(41));
    lrAktiv(z,
            {"Act_DatenAust_ExcelNotenDaten_Export", "Act_DatenAust_ExternesNotenModul_Export",
             "actNotenExport", "Act_DatenAust_SchnittsTelleZadoraDado_Export",
             "Act_DatenAust_SchnittsTelleZadoraDado_AnSchultraeger_Export"},
            d(42));
    lrSichtbar(z, {"mniCopyNamesToClip", "mniExpOrtToExcel"}, d(42));

    // school features
    z[QStringLiteral("chbxJVA")].visible = e.Merkmale.contains(QStringLiteral("JVA"));
    // Two conditions: the school carries the feature and its form is none of WB, BK and SB.
    z[QStringLiteral("layRefPaed")].visible = !wbbksb && e.Merkmale.contains(QStringLiteral("RefPäd"));
    lrSichtbar(z, {"chbxMeisterBafoeg", "chbxOnlineAnmeldung"}, bk);

    // ZP10 import
    bool zp10 = d(41) && !lrIn(sf, {sfG, sfBK, sfSB});
    // Right 41 and the school form come first and can only be narrowed below. With AnzJGS_Jahr 1
    // the import is open in the last term only: of 2 terms, term 1 gives false and term 2 true.
    // Otherwise the prefix list decides; the quotes belong to the search text, so an entry 'SR'
    // does not count as 'R'.
    if (zp10) {
        if (e.AnzJGS_Jahr == 1)
            zp10 = e.AktAbschnitt == e.AnzahlAbschnitte;
        else
            zp10 = e.SchulformPraeFixListe.contains(QStringLiteral("'R'"), Qt::CaseInsensitive);
    }
    z[QStringLiteral("Act_DatenAust_ZP10Import")].enabled = zp10;

    // current-term grid
    z[QStringLiteral("grdAktHj.WeitereKursLehrer")].visible = e.KurslehrerZeigen;
    z[QStringLiteral("grdAktHj.Gewichtung")].visible = bk && e.ZeigeGewichtung;
    lrSichtbar(z, {"grdAktHj.Zusatzkraft_ID", "grdAktHj.WochenstdZusatzkraft"}, e.TeamTeaching);

    // enrolment kind
    {
        // WB, BK and SB schools get their own pick list and store its ID; the others keep the list
        // the box already has and are only bound to a different field. Both fields are set
        // explicitly, so a change of school form also switches the binding back.
        auto &ea = z[QStringLiteral("lcbxEinschulungsartASD")];
        if (wbbksb) {
            QStringList texte, schluessel;
            // Texts and keys grow together, because lrWidgetSetzen joins row i of the items with
            // key i.
            for (const auto &[bez, id] : e.EinschulungsartenAlt) {
                texte << bez;
                schluessel << QString::number(id);
            }
            ea.items = texte;
            ea.keys = schluessel;
            ea.dataField = QStringLiteral("Einschulungsart_ID");
        } else {
            ea.dataField = QStringLiteral("EinschulungsartASD");
        }
        z[QStringLiteral("Act_Katalog_EinschulungsArten")].enabled = wbbksb;
    }

    // school-form visibility
    z[QStringLiteral("Act_LD_ZuweisungenMachen")].visible = lrIn(sf, {sfH, sfV, sfGE, sfSK, sfGM, sfPS});
    lrSichtbar(z, {"Act_ZeugnisAbs_Versetzungs", "Act_ZeugnisAbs_Nachpruefungen"}, !lrIn(sf, {sfG, sfS}));
    lrSichtbar(z, {"lblNPFaecher", "edNPFaecher", "chbxBafoeg"}, !lrIn(sf, {sfG, sfBA}));
    lrBeides(z, {"Act_GroupProcesses_Teilleistungen"}, !lrIn(sf, {sfG, sfBA}));
    z[QStringLiteral("Act_Schulverwaltung_SchweRPunkte")].visible =
        bk || e.Schulformen.contains(QStringLiteral("'R'"), Qt::CaseInsensitive);
    lrSichtbar(z,
               {"layAktAllg_BK", "pnlFachKlasseR", "pnlBKAbschlLeft", "pnlAbschlBK", "mniHochrechnung",
                "mniHochrechnung4", "mniHochrechTempSpeichern", "mniTempHochrechnLoeschen",
                "Act_Extras_Duplicates_Compare"},
               bk);
    lrBeides(z, {"Act_Extras_Facher_Sort"}, !bk);
    z[QStringLiteral("btnZuruecksTellungGS")].visible = lrIn(sf, {sfG, sfS}) && e.ZentralExtended && d(12);
    lrSichtbar(z, {"chbxHatBerufsausbildung", "pnlIndivR2", "layBasisDatenTop2"}, wbbksb);
    z[QStringLiteral("chbxBerufsSchulpflichtErf")].visible = lrIn(sf, {sfGE, sfGY, sfWB, sfBK, sfSB});
    z[QStringLiteral("chbxKonfDruck")].visible = sf != sfG;
    z[QStringLiteral("pnlSchweRPunktR")].visible = !wbbksb;
    z[QStringLiteral("btnGSDaten")].visible = d(11) && !lrIn(sf, {sfG, sfS, sfWB, sfBK, sfSB});
    // Set for vocational schools only; for the others these four names get no entry here. With the
    // abbreviation BK or SB the section further down hides lblKlassenartAkt and lcbxKlassenart
    // again, so that there only lblKlassenart and edKlassenart follow KlassenartenVorhanden.
    if (bk)
        lrSichtbar(z, {"lblKlassenart", "edKlassenart", "lblKlassenartAkt", "lcbxKlassenart"},
                   e.KlassenartenVorhanden);
    lrBeides(z, {"Act_Katalog_Kindergaerten"}, e.VorschulentwicklungSichtbar);
    z[QStringLiteral("grdAbitur.P_FA")].visible = bk;
    r.AbiFaecherPFASichtbar = bk;
    z[QStringLiteral("Act_Schulverwaltung_AKZ")].visible = !bk;

    // captions by school form
    if (bk) {
        lrTitel(z, "gbAbiPJK", QStringLiteral("Facharbeit"));
        lrTitel(z, "lblAbiPJKThema", QStringLiteral("Thema der Facharbeit"));
        z[QStringLiteral("edAbiPJKThema")].readOnly = false;
        // An invalid colour is a value too: it makes lrWidgetSetzen put back the colour of the
        // standard palette, whereas an unset field would leave the present colour.
        z[QStringLiteral("edAbiPJKThema")].baseColor = QColor();
        lrTitel(z, "mniSammelEMailBetriebe",
                QStringLiteral("E-Mail an Betriebe der ausgewählten Schüler senden"));
    } else {
        lrTitel(z, "mniSammelEMailBetriebe",
                QStringLiteral("E-Mail an weitere Adresse der ausgewählten Schüler senden"));
        lrTitel(z, "chbxBerufsSchulpflichtErf", QStringLiteral("Schulpflicht SII erfüllt"));
        lrTitel(z, "tsZP10", QStringLiteral("ZP10"));
    }
    z[QStringLiteral("btnInfoPJK_Thema")].visible = !bk;
    lrTitel(z, "Act_Print_GrundschulZeugnisseZuordnen",
            sf == sfG ? QStringLiteral("Grundschulzeugnisse zuordnen")
                      : QStringLiteral("Textzeugnisse zuordnen"));
    lrTitel(z, "Act_Print_GrundschulZeugnisseErzeugen",
            sf == sfG ? QStringLiteral("Grundschulzeugnisse erzeugen")
                      : QStringLiteral("Textzeugnisse erzeugen"));
    if (wbbksb) {
        lrTitel(z, "lblLSAbschlussArt", QStringLiteral("Höchster allgemeinbildender Abschluss"));
        lrSichtbar(z, {"edLSAbschluss", "edESAbschluss"}, false);
    }
    if (lrIn(sf, {sfH, sfGE, sfSK, sfGM, sfPS}))
        lrTitel(z, "lblGesamtNoteGS", QStringLiteral("LB-Note Arbeitslehre"));
    lrTitel(z, "Act_Schulverwaltung_AKZ", QStringLiteral("Angaben für Ankreuzzeugnisse"));
    if (!lrIn(sf, {sfG, sfS}))
        lrTitel(z, "tsAnkreuzzeugnisse", QStringLiteral("Ankreuzkompetenzen"));

    // certificate kinds
    {
        const QStringList schluessel = lrZeugnisartSchluessel(bk);
        QStringList texte;
        for (const QString &k : schluessel)
            texte << QStringLiteral("%1 (%2)").arg(::ZeugnisartBezeichnung(k), k);
        z[QStringLiteral("cbxZeugnisart")].items = texte;
        z[QStringLiteral("cbxZeugnisart")].keys = schluessel;
    }

    // nationality lists
    for (const char *n : {"lcbxStaat", "lcbxStaat2", "lcbxErz1StaatKrz", "lcbxErz2StaatKrz"})
        z[QString::fromUtf8(n)].listField =
            e.StaatAdjektiv ? QStringLiteral("staatsangehoerigkeit") : QStringLiteral("bezeichnungSuche");

    // by the school-form abbreviation
    {
        // From here to the end of the block the rules read the abbreviation text instead of sf.
        // Blanks at the ends and lower case do not matter: " bk " counts as "BK".
        const QString krz = e.SchulformKrz.trimmed().toUpper();
        auto in = [&krz](std::initializer_list<const char *> l) {
            for (const char *k : l)
                if (krz == QLatin1String(k))
                    return true;
            return false;
        };
        // Starting values for all schools; the branches below open them again for single
        // abbreviations. These lines must stay in front, or they would undo what BK, SB and WB
        // get.
        z[QStringLiteral("btnZSEigene")].visible = false;
        z[QStringLiteral("Act_Katalog_Berufe")].enabled = false;
        lrBeides(z, {"Act_Schulverwaltung_FachKlassen"}, false);
        const bool beruf = in({"WB", "BK", "SB"});
        lrSichtbar(z, {"lblBeruf", "lcbxBeruf", "btnBerufHinzu"}, beruf);
        const QString kurse =
            krz == QLatin1String("G") ? QStringLiteral("Lerngruppen/Kurse") : QStringLiteral("Kurse");
        lrTitel(z, "actKurse", kurse);
        lrTitel(z, "Act_Schulverwaltung_Kurse", kurse);
        // Three outcomes: "G" hides the language groups, the other listed abbreviations show them,
        // and an unlisted one makes no entry, so the groups keep their present visibility.
        const bool bekannt = in({"G", "H", "V", "S", "R", "GE", "FW", "GY", "WB", "BK", "SB", "SR", "SG"});
        if (bekannt)
            lrSichtbar(z, {"gbSprachenfolge", "gbSprachpruefungen_HSU", "gbSprachpruefungen_FSP"},
                       krz != "G");
        if (in({"G", "H", "V", "S", "FW", "SG", "R", "GY", "SR", "GE"})) {
            const auto [feld, maske] = JahrgangEingabemaskeSetzen();
            z[feld] = maske;
        }
        if (in({"G", "H", "V", "S", "FW", "SG", "GE"}))
            z[QStringLiteral("lblGliederung")].textColor = QColor();
        // True for "GE" alone; every other abbreviation, known or not, hides the box.
        z[QStringLiteral("chbxAbschlIstPrognose")].visible = krz == QLatin1String("GE");
        if (krz == QLatin1String("G")) {
            lrSichtbar(z,
                       {"gbAbschluesse", "chbxVolljaehrig", "chbxSchulpflicht", "lblJahrWechselSII",
                        "edJahrWechselSII", "lblLSAbschlussArt", "edLSAbschluss", "lcbxLSAbschlussEh",
                        "btnLSInAbgangsliste", "lblAbschluss", "lblAbschlussZusatz", "btnInAbgangsliste",
                        "edESAbschluss", "lcbxAbschluss"},
                       false);
            r.NotenFilter = QStringLiteral("N");
        }
        if (beruf)
            z[QStringLiteral("Act_Katalog_Berufe")].enabled = true;
        if (in({"BK", "SB"})) {
            lrTitel(z, "lblAbschlussAktHJSISII", QStringLiteral("allgemeinbildender Abschluss"));
            lrSichtbar(z, {"lblAbschlussBAktHJSISII", "lcbxAbschlussBAktHJSISII"}, true);
            // Comes after the rule for KlassenartenVorhanden and replaces its result for these two
            // controls.
            lrSichtbar(z, {"lblKlassenartAkt", "lcbxKlassenart"}, false);
            lrTitel(z, "tsWeitereAdressen", QStringLiteral("Adressen/Betriebe"));
            lrBeides(z, {"Act_Schulverwaltung_FachKlassen"}, true);
            z[QStringLiteral("btnZSEigene")].visible = true;
            // "#4" names a column by its position, counted from 0, so this is the fifth column;
            // lrSpalteSuchen reads the form. Inserting a column in the grid before it shifts the
            // meaning.
            z[QStringLiteral("grdAbschluesse.#4")].visible = true;
            lrTitel(z, "grdAbschluesse.#3", QStringLiteral("Abschluss (allgemeindbildend)"));
            r.LernfortschrittFachTitel = QStringLiteral("Fachbez.~Zusatzinf.");
        }
        // Copies the value set for lblBeruf above. The dereference relies on that line having run
        // without a condition; were lblBeruf set in one branch only, the optional could be empty
        // here.
        z[QStringLiteral("pnlIndivR4a")].visible = *z[QStringLiteral("lblBeruf")].visible;
    }

    // tags read by the current-term adaptation
    z[QStringLiteral("pnlGesamtnoten")].tag = lrIn(sf, {sfG, sfWB, sfBK, sfSB}) ? 0 : 1;
    z[QStringLiteral("chbxJVA")].tag = bk ? 1 : 0;
    z[QStringLiteral("lblLSName")].tag =
        lrIn(sf, {sfH, sfV, sfS, sfR, sfGE, sfGY, sfSR, sfSG, sfSK, sfGM, sfPS}) ? 1 : 0;
    z[QStringLiteral("chbxSchulpflicht")].tag = lrIn(sf, {sfBK, sfSB, sfBF, sfBA}) ? 0 : 1;

    // editing the students needs rights 11 and 12 together
    const bool bearbeiten = d(11) && d(12);
    // Both rights are needed and the automatic edit mode must not be switched off. With right 11
    // alone the student's tabs can be seen, but the editing actions stay disabled.
    r.AutoEditSchueler = bearbeiten && !e.AutoEditDisabled;
    lrAktiv(z,
            {"Act_SchuelerEd_Add", "Act_SchuelerEd_Edit", "Act_SchuelerEd_Delete", "Act_SchuelerEd_APply",
             "Act_SchuelerEd_Cancel"},
            bearbeiten);
    for (const char *g : {"Erzieher", "Telefon", "Schulbesuch", "Sprachenfolge", "Beschaeftigung"})
        r.Bearbeitbar[QString::fromUtf8(g)] = bearbeiten;
    lrSichtbar(z, {"Act_SchuelerEd_Lock", "Act_SchuelerEd_Unlock", "mniFotoLoeschen"}, bearbeiten);
    // Three conditions together: the editing rights, a central installation flag and the
    // permission to change school.
    z[QStringLiteral("btnSchulwechsel")].visible = bearbeiten && e.IstZentral && e.SchulwechselErlaubt;
    z[QStringLiteral("navMerkmale")].enabled = bearbeiten;
    // One-way: with the rights no entry is made, so this rule never shows a button that something
    // else has hidden.
    if (!bearbeiten)
        z[QStringLiteral("btnNSJ_BK")].visible = false;
    r.Bearbeitbar[QStringLiteral("Vermerke")] = d(14);

    // right 13: deleting
    z[QStringLiteral("Act_SchuelerEd_Delete")].enabled = d(13);
    // Gives names such as "navErzAdr.Loeschen": the part after the dot is looked for inside the
    // navigator, so each of them can have its own part of that name.
    for (const char *n : {"navErzAdr", "navTelNr", "navSchuelerVermerke", "navSprachenfolge", "navAllgAdr"})
        z[QString::fromUtf8(n) + QStringLiteral(".Loeschen")].visible = d(13);

    // tabs
    if (!d(21))
        lrSichtbar(z, {"tsGesamtUebersicht", "tSFHR", "tsAbitur"}, false);
    // With right 11 some tabs are shown at once and others depend on the school form or a setting.
    // Without it all eight names in the other branch are hidden, whatever the settings say.
    // tsIndivIDual2 gets no entry in the first branch.
    if (d(11)) {
        lrSichtbar(z, {"tsErzieher", "tsSchulbesuch", "tsIndivIDual"}, true);
        z[QStringLiteral("tsLaufbahnInfo")].visible = !lrIn(sf, {sfG, sfS});
        z[QStringLiteral("tsWeitereAdressen")].visible = e.WeitereAdressen;
        z[QStringLiteral("tsVermerke")].visible = e.Vermerke;
        z[QStringLiteral("tSFoerderung")].visible = e.Foerdermassnahmen;
    } else {
        r.AutoEditSchueler = false;
        lrSichtbar(z,
                   {"tsIndivIDual", "tsIndivIDual2", "tsErzieher", "tsLaufbahnInfo", "tsSchulbesuch",
                    "tsWeitereAdressen", "tsVermerke", "tSFoerderung"},
                   false);
    }
    z[QStringLiteral("tsDokuVerw")].visible = e.DokumentenVerwaltung && d(11);
    z[QStringLiteral("tSFehlStunden")].visible = e.Fehlzeiten;
    // Mode 0 shows the first button and mode 1 the second; with another value both are hidden.
    z[QStringLiteral("btnFehlStd")].visible = e.FehlzeitenBerechnungsmodus == 0;
    z[QStringLiteral("btnFehlStundenSummeAuSFehlzeiten")].visible = e.FehlzeitenBerechnungsmodus == 1;

    // read-only state of the master-data objects
    r.Master = master;
    // The two groups differ at a branch office: with right 62 but not at the main site, TSchule
    // can be written while TKurs stays read-only. At the main site right 62 opens both groups.
    const bool haupt62 = e.IstHauptsitz && d(62);
    for (const char *o : {"TSchule", "TAbteilung", "TSchulKlasse", "TStundentafel"})
        r.NurLesen[QString::fromUtf8(o)] = !(haupt62 || d(62));
    for (const char *o : {"TSchulFach", "TJahrgang", "TKursart", "TKurs", "TFachKlasse"})
        r.NurLesen[QString::fromUtf8(o)] = !haupt62;
    r.NurLesen[QStringLiteral("TLehrer")] = !(haupt62 || d(92));
    r.NurLesen[QStringLiteral("TTeilleistungsart")] = !d(62);
    const bool schnell = d(82) && e.IstHauptsitz;
    lrSichtbar(z,
               {"btnOrtsteilHinzu", "btnOrtHinzu", "btnHaltesTelleHinzu", "btnErzOrtsteilHinzu",
                "btnSchuleHinzu", "btnSchuleNeuHinzu", "btnAnsprechpArtnerHinzu"},
               schnell);
    // Narrows the visibility set through the abbreviation: at WB, BK and SB schools the button
    // also needs right 82 at the main site.
    if (wbbksb)
        z[QStringLiteral("btnBerufHinzu")].visible = schnell;
    // These objects follow right 82 at the main site. For TFachKlasse, named in the group above
    // too, this later value is the one that counts.
    for (const char *o : {"TOrt", "TOrtsteil", "THaltestelle", "TErzieherArt", "TAdressArt", "TVermerkArt",
                          "TReligion", "TFoerderschweRPunkt", "TSportbefreiung", "TFachKlasse",
                          "TAllgAdresse", "TSchulen", "TEntlassgrund", "TSchluessel"})
        r.NurLesen[QString::fromUtf8(o)] = !schnell;

    // the rest
    r.AktHjDetailzeile = e.TeilleistungsartenVorhanden;
    // Merged after the general rules, so for sfBA its fields win, for instance the disabled
    // Act_Katalog_FoerderSchweRPunkte and the hidden tsIndivIDual2. Fields it leaves unset keep
    // the values from above.
    if (sf == sfBA)
        zustandMischen(z, LayoutSchulformBAAnpassen(sf));
    // Only names are collected, in the order in which they are added; nothing is called here,
    // which keeps the function free of effects on the window.
    r.Folgeaufrufe << QStringLiteral("BilingualeSprachenHolen") << QStringLiteral("StatistikFelderMarkieren");

    // grade-level pick lists
    {
        // The lists differ in "10", which the examination grids do not offer. For WB, BK and SB
        // "01" is appended, so it stands at the end of the pick list and not in numeric order.
        QStringList von{"05", "06", "07", "08", "09", "10", "EF", "Q1", "Q2"};
        QStringList pruef{"05", "06", "07", "08", "09", "EF", "Q1", "Q2"};
        if (wbbksb) {
            von << QStringLiteral("01");
            pruef << QStringLiteral("01");
        }
        z[QStringLiteral("grdSprachfolge.ASDJahrgangVon")].items = von;
        z[QStringLiteral("grdSprachfolge.ASDJahrgangBis")].items = von;
        z[QStringLiteral("grdSprachpruefungen_HSU.ASDJahrgang")].items = pruef;
        z[QStringLiteral("grdSprachpruefungen_FSP.ASDJahrgang")].items = pruef;
    }
    r.Folgeaufrufe << QStringLiteral("ReferenzNiveausSetzen:ALLE");
    return r;
}

// ---------------------------------------------------------------------------------------------
// Applying a state to widgets

namespace {

// Strips the shortcut marks, so that an action titled "&Drucken" is found under "Drucken".
QString lrOhneKuerzel(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Real object names are tried over the whole list first, so a nameless action with a matching
// caption cannot get ahead of an action that truly has the name. Null if neither pass finds one.
QAction *lrAktionSuchen(const QList<QAction *> &aktionen, const QString &name)
{
    for (QAction *a : aktionen)
        if (a->objectName() == name)
            return a;
    for (QAction *a : aktionen) {
        if (a->objectName().isEmpty() && lrOhneKuerzel(a->text()) == name) {
            // The name is kept on the action, so it is still found after a state has changed its
            // caption. The change makes the directory read again on the next request.
            a->setObjectName(name);
            return a;
        }
    }
    return nullptr;
}

QAction *lrAktionSuchen(QWidget *root, const QString &name)
{
    return lrAktionSuchen(root->findChildren<QAction *>(), name);
}

// In the order findChild looks: a parent's children first, then each child's subtree. `besucht`
// sees every object below the parent.
template <typename Besuch> void lrNamenLesen(QObject *eltern, QHash<QString, QWidget *> &namen, const Besuch &besucht)
{
    const QObjectList &kinder = eltern->children();
    // Runs over the live child list, so the visitor must not add or remove children. It sees every
    // object, not just widgets, because changes below a layout or an action count too.
    for (QObject *k : kinder) {
        besucht(k);
        if (k->isWidgetType()) {
            // most widgets of a page (viewports, scroll bars, pop-ups of pick lists) have no name
            const QString name = k->objectName();
            // The first widget with a name wins. Together with the order of the walk this gives
            // the widget findChild would return when a name occurs twice.
            if (!name.isEmpty() && !namen.contains(name))
                namen.insert(name, static_cast<QWidget *>(k));
        }
    }
    for (QObject *k : kinder)
        lrNamenLesen(k, namen, besucht);
}

// An action takes visibility, enabled state and caption; other fields of the state are passed
// over.
void lrAktionSetzen(QAction *a, const TControlZustand &s)
{
    if (s.visible)
        a->setVisible(*s.visible);
    if (s.enabled)
        a->setEnabled(*s.enabled);
    if (s.caption)
        a->setText(*s.caption);
}

// A page of a tab widget: visibility and caption belong to the tab, not the page.
bool lrTabSetzen(QWidget *w, const TControlZustand &s)
{
    QWidget *stapel = w->parentWidget();
    // QTabWidget keeps its pages in an inner stack, so the tab widget is the page's grandparent.
    // Without this detour setVisible would act on the page and leave its tab in the bar.
    QTabWidget *tabs = stapel ? qobject_cast<QTabWidget *>(stapel->parentWidget()) : nullptr;
    if (!tabs)
        return false;
    TReiterSeiten *seiten = TReiterSeiten::von(tabs);
    // Having a tab widget as grandparent is not proof enough, since its other inner parts have one
    // too; only a registered page goes on.
    if (!seiten->enthaelt(w))
        return false;
    if (s.visible)
        seiten->setSichtbar(w, *s.visible);
    if (s.enabled)
        seiten->setAktiv(w, *s.enabled);
    if (s.caption)
        seiten->setText(w, *s.caption);
    return true;
}

int lrSpalteSuchen(QAbstractItemView *view, const QString &feld)
{
    QAbstractItemModel *m = view->model();
    if (!m)
        return -1;
    // "#3" means the column at position 3. A text that is no number or a position outside the
    // model gives -1: with 3 columns "#2" is the last valid one.
    if (feld.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int n = feld.mid(1).toInt(&ok);
        return ok && n >= 0 && n < m->columnCount() ? n : -1;
    }
    // a grid over a data set knows its columns by field
    if (auto *daten = qobject_cast<db::DatasetModel *>(m))
        if (const int c = daten->columnForField(feld); c >= 0)
            return c;
    for (int c = 0; c < m->columnCount(); ++c) {
        // the field name travels in the header's user role; a plain model names it in the text
        const QVariant f = m->headerData(c, Qt::Horizontal, Qt::UserRole);
        // The user role goes before the visible header, so a column with a field name there is
        // still found after lrSpalteSetzen has changed its caption. Upper and lower case are
        // ignored.
        const QString name = f.isValid() ? f.toString() : m->headerData(c, Qt::Horizontal).toString();
        if (name.compare(feld, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

bool lrSpalteSetzen(QWidget *w, const QString &feld, const TControlZustand &s)
{
    auto *view = qobject_cast<QAbstractItemView *>(w);
    if (!view)
        return false;
    const int c = lrSpalteSuchen(view, feld);
    if (c < 0)
        return false;
    // Hiding a column is not part of the common base class of the views, so tables and trees are
    // handled one by one.
    if (s.visible) {
        if (auto *t = qobject_cast<QTableView *>(view))
            t->setColumnHidden(c, !*s.visible);
        else if (auto *tr = qobject_cast<QTreeView *>(view))
            tr->setColumnHidden(c, !*s.visible);
    }
    if (s.caption && view->model())
        view->model()->setHeaderData(c, Qt::Horizontal, *s.caption, Qt::DisplayRole);
    return true;
}

// A ribbon page hidden by a right stays hidden whatever actions it shows (the action table reads
// the mark when it shows the pages that have something to offer).
bool lrRibbonSeiteSetzen(QWidget *w, const TControlZustand &s)
{
    auto *seite = qobject_cast<TRibbonPage *>(w);
    if (!seite)
        return false;
    if (s.visible) {
        seite->setProperty(kRibbonSeiteGesperrt, !*s.visible);
        // The ribbon need not be the direct parent, so the search climbs until it meets one or
        // runs out of parents.
        TRibbon *ribbon = nullptr;
        for (QWidget *p = seite->parentWidget(); p && !ribbon; p = p->parentWidget())
            ribbon = qobject_cast<TRibbon *>(p);
        // Only hiding takes effect at once. A released page merely loses its mark, as it may still
        // have no action to show.
        if (ribbon && !*s.visible)
            ribbon->setPageVisible(seite, false);
    }
    // True for every ribbon page, also without a visibility value; lrWidgetSetzen then stops, so
    // the plain setVisible never touches the page.
    return true;
}

void lrWidgetSetzen(TWidgetNamen &namen, QWidget *w, const TControlZustand &s)
{
    if (lrRibbonSeiteSetzen(w, s))
        return;
    // For a tab page the three common fields have gone to the tab. What follows, such as palette,
    // font or a new parent, still applies to the page widget itself.
    if (!lrTabSetzen(w, s)) {
        if (s.visible)
            w->setVisible(*s.visible);
        if (s.enabled)
            w->setEnabled(*s.enabled);
        if (s.caption) {
            if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(*s.caption);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                b->setText(*s.caption);
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                g->setTitle(*s.caption);
            else
                w->setWindowTitle(*s.caption);
        }
    }
    if (s.readOnly) {
        // Releasing a view sets a fixed group of edit triggers and does not bring back those it
        // had before. A combo box is disabled instead, so enabled and readOnly act on the same
        // property there, and readOnly, coming later, wins.
        if (auto *ed = qobject_cast<QLineEdit *>(w))
            ed->setReadOnly(*s.readOnly);
        else if (auto *v = qobject_cast<QAbstractItemView *>(w))
            v->setEditTriggers(*s.readOnly
                                   ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed);
        else if (auto *cb = qobject_cast<QComboBox *>(w))
            cb->setEnabled(!*s.readOnly); // a pick list without a text field: no choice means fixed
        else
            w->setProperty("readOnly", *s.readOnly);
    }
    if (s.mask) {
        if (auto *ed = qobject_cast<QLineEdit *>(w))
            ed->setInputMask(*s.mask);
    }
    if (s.items) {
        if (auto *cb = qobject_cast<QComboBox *>(w)) {
            // The chosen key is remembered and selected again after filling, so a new list does
            // not lose the choice: if "JV" was current and is still offered, it is current
            // afterwards, even in another row. If the key is gone, the selection stays where
            // filling left it. A row beyond the end of the keys gets no data.
            const QString alt = cb->currentData().toString();
            cb->clear();
            for (int i = 0; i < s.items->size(); ++i)
                cb->addItem(s.items->at(i),
                            s.keys && i < s.keys->size() ? QVariant(s.keys->at(i)) : QVariant());
            const int idx = cb->findData(alt);
            if (idx >= 0)
                cb->setCurrentIndex(idx);
        }
    }
    if (s.tag)
        w->setProperty("Tag", *s.tag);
    if (s.dataField)
        w->setProperty("dataField", *s.dataField);
    if (s.listField)
        w->setProperty("listField", *s.listField);
    if (s.textColor || s.baseColor) {
        QPalette pal = w->palette();
        // A default-constructed palette holds the application's colours and serves as the way
        // back: an invalid colour in the state is replaced by the matching one from here. The rest
        // of the widget's own palette is kept.
        const QPalette std;
        if (s.textColor) {
            const QColor c = s.textColor->isValid() ? *s.textColor : std.color(QPalette::WindowText);
            // Labels, buttons and input fields draw their text with different roles, so all three
            // are set.
            pal.setColor(QPalette::WindowText, c);
            pal.setColor(QPalette::ButtonText, c);
            pal.setColor(QPalette::Text, s.textColor->isValid() ? *s.textColor : std.color(QPalette::Text));
        }
        if (s.baseColor)
            pal.setColor(QPalette::Base, s.baseColor->isValid() ? *s.baseColor : std.color(QPalette::Base));
        w->setPalette(pal);
    }
    if (s.bold) {
        QFont f = w->font();
        f.setBold(*s.bold);
        w->setFont(f);
    }
    if (s.newParent) {
        QWidget *ziel = namen.Suchen(*s.newParent);
        // Skipped if the widget is already there, so applying the same state again does not add it
        // to the layout a second time.
        if (ziel && w->parentWidget() != ziel) {
            // setParent hides the widget, so its state is read before and put back after. isHidden
            // is asked rather than isVisible: a widget on a tab that is not open is invisible
            // without being hidden, and it would otherwise stay hidden for good.
            const bool sichtbar = !w->isHidden();
            w->setParent(ziel);
            if (ziel->layout())
                ziel->layout()->addWidget(w);
            w->setVisible(sichtbar);
        }
    }
}

} // namespace

// Kept as an unnamed child of its root. It watches every object it read: a child added or
// removed (ChildAdded/ChildRemoved reach the parent) or a name changed makes it read again.
class TWidgetVerzeichnis : public QObject
{
public:
    explicit TWidgetVerzeichnis(QWidget *root) : QObject(root), m_root(root) {}

    // Gives one directory per root, created on first request. All TWidgetNamen for the same root
    // share it, and as a child of the root it is deleted with it.
    static TWidgetVerzeichnis *von(QWidget *root)
    {
        // a plain QObject without meta object of its own: qobject_cast cannot tell it
        for (QObject *k : root->children())
            if (auto *v = dynamic_cast<TWidgetVerzeichnis *>(k))
                return v;
        return new TWidgetVerzeichnis(root);
    }

    QWidget *widget(const QString &name)
    {
        // Bare pointers can be kept because a widget that is deleted or moved away reports
        // ChildRemoved to its parent, which makes the table be read again before the next answer.
        lesen();
        return m_namen.value(name);
    }

    const QList<QAction *> &aktionen()
    {
        // Needed even if only actions are wanted: this walk installs the watchers, and without
        // them the kept action list would not notice a change.
        lesen();
        if (!m_aktionenGelesen) {
            m_aktionen = m_root->findChildren<QAction *>();
            m_aktionenGelesen = true;
        }
        return m_aktionen;
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved)
            vergessen();
        // False lets the event go on to the watched object; the directory only listens.
        return false;
    }

private:
    void vergessen()
    {
        // Merely marks the data as outdated, so a page built with many children costs one new walk
        // at the next request instead of one per child. The lists are not emptied here, so a
        // caller still going through the result of aktionen() keeps a valid list.
        m_gelesen = false;
        m_aktionenGelesen = false;
    }

    void lesen()
    {
        if (m_gelesen)
            return;
        m_namen.clear();
        beobachten(m_root);
        // The walk starts below the root, so the root's own name is not in the table;
        // TWidgetNamen::Suchen compares it first.
        lrNamenLesen(m_root, m_namen, [this](QObject *o) { beobachten(o); });
        m_gelesen = true;
    }

    void beobachten(QObject *o)
    {
        // an object of another thread (a worker's) cannot be watched; it holds no card widget
        if (o == this || o->thread() != thread())
            return;
        // Repeated walks do no harm: installing the same filter again does not make it run twice,
        // and the unique connection refuses a second copy.
        o->installEventFilter(this);
        connect(o, &QObject::objectNameChanged, this, &TWidgetVerzeichnis::vergessen, Qt::UniqueConnection);
    }

    QWidget *m_root;
    bool m_gelesen = false;
    bool m_aktionenGelesen = false;
    QHash<QString, QWidget *> m_namen;
    QList<QAction *> m_aktionen;
};

TWidgetNamen::TWidgetNamen(QWidget *root) : m_root(root) {}

QWidget *TWidgetNamen::Suchen(const QString &name)
{
    if (!m_root)
        return nullptr;
    if (m_root->objectName() == name)
        return m_root;
    // The directory is fetched at the first search, so creating a TWidgetNamen costs no walk of
    // the tree.
    if (!m_verzeichnis)
        m_verzeichnis = TWidgetVerzeichnis::von(m_root);
    return m_verzeichnis->widget(name);
}

const QList<QAction *> &TWidgetNamen::Aktionen()
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const QList<QAction *> keine;
    if (!m_root)
        return keine;
    if (!m_verzeichnis)
        m_verzeichnis = TWidgetVerzeichnis::von(m_root);
    return m_verzeichnis->aktionen();
}

int LayoutAnwenden(QWidget *root, const TLayoutZustand &zustand)
{
    // One walk of the tree for all names instead of one per name.
    TWidgetNamen namen(root);
    return LayoutAnwenden(root, zustand, namen);
}

namespace {

// What a key names below a root: a widget, an action, or a grid column.
struct TLayoutZiel
{
    // At most one of the three pointers is set, and spalte has a meaning only together with
    // gitter. LayoutAnwenden picks the setter by the pointer it finds.
    QWidget *widget = nullptr;
    QAction *aktion = nullptr;
    QAbstractItemView *gitter = nullptr;
    QString spalte;
    bool gefunden() const { return widget || aktion || gitter; }
};

// Controls of the window that carry another name than the one the rules address.
const QHash<QString, QString> &lrGebauteNamen()
{
    // Key is the name used in the rules, value the name in the window. For a grid the entry holds
    // the name without the column; lrZielSuchen adds the column again.
    static const QHash<QString, QString> namen{
        {QStringLiteral("Act_DokVerwAktualisieren"), QStringLiteral("btnDokVerwAktualisieren")},
        {QStringLiteral("Act_ZeugnisAbs_Bemerkungen"), QStringLiteral("actZeugnisBemerkungen")},
        {QStringLiteral("Act_ZeugnisAbs_Zertifikate"), QStringLiteral("actZertifikate")},
        {QStringLiteral("btnAlleFaecherLoeschen"), QStringLiteral("Act_AnkrKomp_AlleLoeschen")},
        {QStringLiteral("btnAnsprechpArtnerHinzu"), QStringLiteral("btnAnsprechpartnerHinzu")},
        {QStringLiteral("btnBKAbschlussBerechnen"), QStringLiteral("Act_BKA_AbschlussBerechnen")},
        {QStringLiteral("btnBKLeistungenHolen"), QStringLiteral("Act_BKA_LeistungsDatenHolen")},
        {QStringLiteral("btnBKMuendlPruefungen"), QStringLiteral("Act_BKA_MuendlPruefungenFestlegen")},
        {QStringLiteral("btnBKNotenUebertragen"), QStringLiteral("Act_BKA_AbschlussNotenInLeistungsDaten")},
        {QStringLiteral("btnBKVorlNoten"), QStringLiteral("Act_BKA_VorlAbschlussNotenBerechnen")},
        {QStringLiteral("btnBKZulassung"), QStringLiteral("Act_BKA_ZulassungPruefen")},
        {QStringLiteral("btnErzAdrHoch"), QStringLiteral("btnErzHoch")},
        {QStringLiteral("btnFachLoeschen"), QStringLiteral("Act_AnkrKomp_EinzelfachLoeschen")},
        {QStringLiteral("btnKompetenzenHolen"), QStringLiteral("Act_AnkrKomp_Holen")},
        {QStringLiteral("btnErzAdrRunter"), QStringLiteral("btnErzRunter")},
        {QStringLiteral("btnTelNrHoch"), QStringLiteral("btnTelHoch")},
        {QStringLiteral("btnTelNrRunter"), QStringLiteral("btnTelRunter")},
        {QStringLiteral("gbBKAbschluss1"), QStringLiteral("gbBKAbschl")},
        {QStringLiteral("gbBKAbschluss2"), QStringLiteral("gbBKD03D04")},
        {QStringLiteral("gbBKThemen"), QStringLiteral("pnlThemaAbschlussarbeit")},
        {QStringLiteral("grdBKFaecher"), QStringLiteral("grdBKAbschl")},
        {QStringLiteral("btnSchuelerAdresseUebernehmen"), QStringLiteral("btnAdressUebernahme")},
        {QStringLiteral("grdSchuelerDatenschutz"), QStringLiteral("grdDatenschutz")},
        {QStringLiteral("grdFehlzeiten"), QStringLiteral("grdFehlStunden")},
        {QStringLiteral("tSFehlStunden"), QStringLiteral("tsLD_Fehlzeiten")},
        {QStringLiteral("grdSprachpruefungen_FSP"), QStringLiteral("grdSprachpruefungenFSP")},
        {QStringLiteral("grdSprachpruefungen_HSU"), QStringLiteral("grdSprachpruefungenHSU")},
        {QStringLiteral("lcbxEinschulungsartASD"), QStringLiteral("cbxEinschulungsartASD")},
        {QStringLiteral("memEmpfehlungGS"), QStringLiteral("mmoEmpfFOrtsAktHJPr")},
        {QStringLiteral("memFoerderBem"), QStringLiteral("mmoSISIIBemFSP")},
        {QStringLiteral("memFoerderBemGS"), QStringLiteral("mmoPrBemFSP")},
        {QStringLiteral("memVersetzungBem"), QStringLiteral("mmoSISIIBemVersetzung")},
        {QStringLiteral("memVersetzungBemGS"), QStringLiteral("mmoPrBemVersetzung")},
        {QStringLiteral("mniFotoLaden"), QStringLiteral("actFotoLaden")},
        {QStringLiteral("mniFotoLoeschen"), QStringLiteral("actFotoLoeschen")},
        {QStringLiteral("mniSammelEMailBetriebe"), QStringLiteral("mniSuSEMailBetriebe")},
        {QStringLiteral("mniZRV"), QStringLiteral("Act_Schulverwaltung_ZeugnisvorlagenZuordnen")}};
    return namen;
}

TLayoutZiel lrZielSuchenUnter(TWidgetNamen &namen, const std::function<QAction *(const QString &)> &aktion,
                              const QString &name);

TLayoutZiel lrZielSuchen(TWidgetNamen &namen, const std::function<QAction *(const QString &)> &aktion,
                         const QString &name)
{
    // The name as written goes first, so a control that does carry the rule's name is preferred to
    // its entry in the table.
    TLayoutZiel z = lrZielSuchenUnter(namen, aktion, name);
    if (z.gefunden())
        return z;
    const int punkt = name.indexOf(QLatin1Char('.'));
    const QString vorn = punkt > 0 ? name.left(punkt) : name;
    const auto gebaut = lrGebauteNamen().constFind(vorn);
    if (gebaut == lrGebauteNamen().constEnd())
        return z;
    // Only the part before the dot is exchanged: "grdSprachpruefungen_HSU.ASDJahrgang" is looked
    // up as "grdSprachpruefungenHSU.ASDJahrgang". There is no second exchange, so an entry must
    // lead directly to the name in the window.
    return lrZielSuchenUnter(namen, aktion, *gebaut + (punkt > 0 ? name.mid(punkt) : QString()));
}

TLayoutZiel lrZielSuchenUnter(TWidgetNamen &namen, const std::function<QAction *(const QString &)> &aktion,
                              const QString &name)
{
    TLayoutZiel z;
    // The whole name is tried before it is split, as a widget, then as an action. A name without a
    // dot, or with the dot in first place, ends here if nothing matches.
    if ((z.widget = namen.Suchen(name)) || (z.aktion = aktion(name)))
        return z;
    const int punkt = name.indexOf(QLatin1Char('.'));
    QWidget *eltern = punkt > 0 ? namen.Suchen(name.left(punkt)) : nullptr;
    if (!eltern)
        return z;
    const QString teil = name.mid(punkt + 1);
    // The part after the dot is tried as a column if the parent is a view, then as a widget below
    // the parent, last as an action there. A grid whose model is not yet set has no columns, so
    // its column names find no target until then.
    if (auto *view = qobject_cast<QAbstractItemView *>(eltern); view && lrSpalteSuchen(view, teil) >= 0) {
        z.gitter = view;
        z.spalte = teil;
    } else if (!(z.widget = eltern->findChild<QWidget *>(teil))) {
        z.aktion = lrAktionSuchen(eltern, teil);
    }
    return z;
}

} // namespace

int LayoutAnwenden(QWidget *root, const TLayoutZustand &zustand, TWidgetNamen &namen)
{
    if (!root)
        return 0;
    int angewandt = 0;
    // The list is requested anew for each name, so an entry that moved a widget or named an action
    // does not leave the following ones with outdated data. Unchanged trees answer from the kept
    // list.
    const auto aktion = [&](const QString &name) { return lrAktionSuchen(namen.Aktionen(), name); };
    for (const auto &[name, s] : zustand) {
        const TLayoutZiel ziel = lrZielSuchen(namen, aktion, name);
        if (ziel.widget)
            lrWidgetSetzen(namen, ziel.widget, s);
        else if (ziel.aktion)
            lrAktionSetzen(ziel.aktion, s);
        else if (ziel.gitter)
            lrSpalteSetzen(ziel.gitter, ziel.spalte, s);
        else
            continue;
        // Counts the names that found a target, whether or not the state changed anything on it;
        // names without one are skipped without a message and can be listed with
        // LayoutNamenOhneZiel.
        ++angewandt;
    }
    return angewandt;
}

QStringList LayoutNamenOhneZiel(QWidget *root, const TLayoutZustand &zustand)
{
    QStringList fehlend;
    TWidgetNamen namen(root);
    const QList<QAction *> aktionen = root ? root->findChildren<QAction *>() : QList<QAction *>();
    // Looked up as LayoutAnwenden does, but nothing is renamed on the way.
    const auto aktion = [&aktionen](const QString &name) -> QAction * {
        for (QAction *a : aktionen)
            if (a->objectName() == name || (a->objectName().isEmpty() && lrOhneKuerzel(a->text()) == name))
                return a;
        return nullptr;
    };
    // Without a root every name counts as missing, and the search is not started.
    for (const auto &[name, s] : zustand)
        if (!root || !lrZielSuchen(namen, aktion, name).gefunden())
            fehlend << name;
    return fehlend;
}

} // namespace mainwindow
