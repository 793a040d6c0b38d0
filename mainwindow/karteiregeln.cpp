/*
 * Decides by pure rules what the student card shows: which pages, controls and actions are
 * visible, enabled or coloured for a given student, school form and set of rights. Most functions
 * read a TKarteiEingabe or the open page's name and return a TLayoutZustand, a map from control
 * name to the properties to set, which the caller applies. KarteiTabsAnpassen and
 * KarteiSeitePruefen share the ZP10 rule, and SichtbareKarteiSeiten merges layout and student
 * state over the page table. Only TNotenGitterWaechter touches a widget itself.
 */
#include "mainwindow/karteiregeln.h"

namespace mainwindow {

namespace {

bool krSchulformIn(TSchulForm sf, std::initializer_list<TSchulForm> liste)
{
    for (TSchulForm s : liste)
        if (s == sf)
            return true;
    return false;
}

bool krTextIn(const QString &t, std::initializer_list<const char *> liste)
{
    for (const char *s : liste)
        if (t == QLatin1String(s))
            return true;
    return false;
}

} // namespace

const std::vector<TKarteiSeite> &KarteiSeiten()
{
    using D = TKarteiDetail;
    // Built once on first use. The order of the rows is the order in which SichtbareKarteiSeiten
    // returns the pages, and the names are the keys used in the layout maps, so renaming one means
    // changing the rules below too.
    static const std::vector<TKarteiSeite> seiten{
        {QStringLiteral("tsIndivIDual"), QStringLiteral("Individualdaten I"), D::Keine, sdIndivIDual2},
        {QStringLiteral("tsIndivIDual2"), QStringLiteral("Individualdaten II"), D::Detail, sdIndivIDual2},
        {QStringLiteral("tsErzieher"), QStringLiteral("Erziehungsberechtigte/Telefonnummern"), D::Detail,
         sdErzAdressen},
        {QStringLiteral("tsVermerke"), QStringLiteral("Vermerke"), D::Detail, sdVermerke},
        {QStringLiteral("tsBWDaten"), QStringLiteral("BW-Daten"), D::Ohne, sdIndivIDual2},
        {QStringLiteral("tsSchulbesuch"), QStringLiteral("Schulbesuch"), D::Detail, sdSchulbesuch},
        {QStringLiteral("tsWeitereAdressen"), QStringLiteral("Weitere Adressen"), D::Detail, sdAllgAdressen},
        {QStringLiteral("tsAktHJ"), QStringLiteral("Akt. Abschnitt"), D::AktAbschnitt, sdAbschnitt},
        {QStringLiteral("tsLaufbahnInfo"), QStringLiteral("Laufbahninfo"), D::Detail, sdLaufbahninfo},
        {QStringLiteral("tSFoerderung"), QStringLiteral("Fördermaßnahmen"), D::Detail, sdFoerderung},
        {QStringLiteral("tsDatenschutz"), QStringLiteral("Einwilligungen"), D::Detail, sdDatenschutz},
        {QStringLiteral("tsKAoA"), QStringLiteral("KAoA"), D::Detail, sdKAoA},
        {QStringLiteral("tsGesamtUebersicht"), QStringLiteral("Übersicht"), D::Detail, sdGesamtUebersicht},
        {QStringLiteral("tSFHR"), QStringLiteral("FHR"), D::Detail, sdFHR},
        {QStringLiteral("tsAbitur"), QStringLiteral("Abitur"), D::Detail, sdAbitur},
        {QStringLiteral("tsBKAbschluss"), QStringLiteral("BK-Abschluss"), D::Detail, sdBKAbschluss},
        {QStringLiteral("tsDokuVerw"), QStringLiteral("Dokumentenverwaltung"), D::Ohne, sdIndivIDual2},
        {QStringLiteral("tsZP10"), QString(), D::Detail, sdZP10},
    };
    return seiten;
}

// The comparison is case-sensitive, which matters for names such as "tSFHR" and "tSFoerderung".
// The pointer leads into the static table and stays valid; an unknown name gives nullptr.
const TKarteiSeite *KarteiSeite(const QString &name)
{
    for (const TKarteiSeite &s : KarteiSeiten())
        if (s.name == name)
            return &s;
    return nullptr;
}

bool AbiturRelevant(const TKarteiEingabe &e)
{
    // Both must hold: a school with Abitur grade levels and a student in one of these three
    // stages. "SII-1" does not count here, although it does for the Abitur column of the overview.
    return e.SchuleHatAbiturJahrgaenge && krTextIn(e.SekStufeDetail, {"SII-2", "SII-3", "SII-4"});
}

bool ZP10Relevant(const TKarteiEingabe &e)
{
    if (!e.HatZP10 || krSchulformIn(e.SF, {sfG, sfBK, sfSB}))
        return false;
    // Grade 10 counts only in the last term of the year; in an earlier term the same student gives
    // false.
    const bool zehnImLetzten = e.ASDJahrgang == QLatin1String("10") && e.LetzterAbschnitt;
    // This school form goes by section and grade alone: "R02" with "04" qualifies in any term.
    if (e.SF == sfWB)
        return e.ASDSchulgliederung == QLatin1String("R02") && e.ASDJahrgang == QLatin1String("04");
    if (krSchulformIn(e.SF, {sfH, sfV, sfR, sfSK, sfGM, sfPS}))
        return zehnImLetzten;
    // These forms add three grades that qualify regardless of the term. A student in "EF" passes
    // in the first term, one in "10" only in the last.
    if (krSchulformIn(e.SF, {sfGE, sfGY, sfSG, sfBA}))
        return zehnImLetzten || krTextIn(e.ASDJahrgang, {"EF", "Q1", "Q2"});
    return false;
}

TLayoutZustand SchuelerKopfAnpassen(const TKarteiEingabe &e, const QString &offeneSeite,
                                    std::map<QString, bool> *bearbeitbar)
{
    TLayoutZustand z;
    const bool bk = istBerufsbildend(e.SF);

    // school focus from grade level 07 on in sections beginning with "R"
    const bool rGliederung =
        e.ASDSchulgliederung.startsWith(QLatin1Char('R')) ||
        (krSchulformIn(e.SF, {sfR, sfSR}) && e.ASDSchulgliederung == QLatin1String("***"));
    // A text comparison, which works because the grades are two digits with a leading zero: "06"
    // is below "07", "10" is above. Letters sort after digits, so "EF" passes as well, while an
    // empty grade does not.
    z[QStringLiteral("pnlSchweRPunktR")].visible =
        rGliederung && QString::compare(e.ASDJahrgang, QLatin1String("07")) >= 0;

    z[QStringLiteral("mniEntloeschen")].visible = e.darf(12) && e.Geloescht;
    z[QStringLiteral("layLSBKDaten")].visible = bk && e.LSSchulform == QLatin1String("BK");

    // The two pairs of controls exclude each other: status 6 shows the school number of the other
    // school, any other status the card number.
    const bool extern_ = e.Status == 6;
    z[QStringLiteral("lblSchulNrSchueler")].visible = extern_;
    z[QStringLiteral("lubxExterneSchulNr")].visible = extern_;
    z[QStringLiteral("lblAusweiSNR")].visible = !extern_;
    z[QStringLiteral("edAusweiSNR")].visible = !extern_;

    // no information release: red warns before anything is passed on
    if (e.KeineAuskunft) {
        z[QStringLiteral("chbxAuskunft")].textColor = QColor(Qt::red);
        z[QStringLiteral("edName")].baseColor = QColor(255, 43, 43);
        z[QStringLiteral("edVorname")].baseColor = QColor(255, 43, 43);
    } else {
        // Writes the same three entries as the branch above, so moving from a student with the
        // block to one without it also replaces the red. QColor() is an invalid colour and stands
        // for none of its own.
        z[QStringLiteral("chbxAuskunft")].textColor = QColor();
        z[QStringLiteral("edName")].baseColor = QColor(255, 255, 128);
        z[QStringLiteral("edVorname")].baseColor = QColor();
    }

    z[QStringLiteral("btnFotoZeigen")].enabled = e.FotoVorhanden;
    z[QStringLiteral("mniFotoLoeschen")].enabled = e.FotoVorhanden && e.darf(12);
    auto &adr = z[QStringLiteral("btnAdrZusatz")];
    adr.caption = e.HausNrZusatz ? QStringLiteral("!") : QStringLiteral("...");
    adr.bold = e.HausNrZusatz;

    // Depends on the open page as well as on the right, so it has to be worked out again when the
    // page changes, not just when the student does.
    z[QStringLiteral("grdAktHj")].visible = e.darf(21) && offeneSeite == QLatin1String("tsAktHJ");

    // degree and remark boxes of the current term: primary pupils have their own
    const bool primar = e.SekStufe == QLatin1String("Pr");
    for (const char *n : {"gbAbschlussAktHJPr", "gbBemAktHJPr"})
        z[QString::fromUtf8(n)].visible = primar;
    for (const char *n : {"gbAbschlussAktHJSISII", "gbBemAbschlussAktHJSISII"})
        z[QString::fromUtf8(n)].visible = !primar;
    // Only hides. For other students there is no entry from here, so the panel's visibility is
    // left to whoever else decides it.
    if (primar)
        z[QStringLiteral("pnlGesamtnoten")].visible = false;

    // the class teacher (or an administrator) is responsible for the student
    const bool verantwortlich = e.IstKlassenlehrer || e.IsAdmin;
    // The map is optional; with nullptr this part is skipped. Otherwise these three keys are
    // overwritten and others in the map stay as they were.
    if (bearbeitbar) {
        (*bearbeitbar)[QStringLiteral("Vermerke")] = verantwortlich || e.darf(14);
        (*bearbeitbar)[QStringLiteral("Sprachenfolge")] = verantwortlich || e.darf(12);
        (*bearbeitbar)[QStringLiteral("Beschaeftigung")] = verantwortlich || e.darf(12);
    }
    z[QStringLiteral("btnAllgFE")].enabled = verantwortlich;
    z[QStringLiteral("btnFoerdermassnahmeLoeschen")].enabled = verantwortlich;
    return z;
}

TLayoutZustand KarteiChangeAktionen(const QString &offeneSeite, TSchulForm sf)
{
    TLayoutZustand z;
    // Every action gets an entry on each call, true or false, so leaving a page also hides the
    // actions that belonged to it.
    const bool aktHJ = offeneSeite == QLatin1String("tsAktHJ");
    z[QStringLiteral("Act_DokVerwAktualisieren")].visible = offeneSeite == QLatin1String("tsDokuVerw");
    z[QStringLiteral("Act_ZeugnisAbs_Zertifikate")].visible = aktHJ && istBerufsbildend(sf);
    for (const char *n :
         {"Act_ZeugnisAbs_Bemerkungen", "Act_ZeugnisAbs_Versetzungs", "Act_ZeugnisAbs_Nachpruefungen"})
        z[QString::fromUtf8(n)].visible = aktHJ;
    return z;
}

// Hides the grid for the lifetime of the object, and the destructor sets the final visibility on
// every way out of the scope, early returns included. That is the value passed in, not the state
// found before. The grid may be null, but otherwise must outlive this object because only a plain
// pointer is held.
TNotenGitterWaechter::TNotenGitterWaechter(QWidget *grid, bool sichtbarAmEnde)
    : m_grid(grid), m_sichtbar(sichtbarAmEnde)
{
    if (m_grid)
        m_grid->hide();
}

TNotenGitterWaechter::~TNotenGitterWaechter()
{
    if (m_grid)
        m_grid->setVisible(m_sichtbar);
}

TUebersichtEinstellung GesamtUebersichtEinstellen(const TKarteiEingabe &e, int stufenWahl, int notePunkteWahl)
{
    TUebersichtEinstellung u;
    const bool sII = e.SekStufe == QLatin1String("SII");
    u.StufenwahlSichtbar = sII && krSchulformIn(e.SF, {sfGE, sfGY, sfWB});
    if (u.StufenwahlSichtbar) {
        // The choice maps 0 to 0, 1 to 2 and 2 to 3, the same codes that the branches below set
        // for SI (2) and SII (3) without a choice.
        u.Stufenoption = stufenWahl == 1 ? 2 : stufenWahl == 2 ? 3 : 0;
        u.NotePunkteSichtbar = u.Stufenoption == 3;
        // Grades or points can be chosen only at option 3. With stufenWahl 2 and notePunkteWahl 1,
        // Punkte becomes true; with stufenWahl 1 the same notePunkteWahl is dropped to 0 and
        // Punkte is false.
        u.NotePunkteWahl = u.NotePunkteSichtbar ? notePunkteWahl : 0;
        u.Punkte = u.NotePunkteSichtbar && notePunkteWahl == 1;
    } else if (e.SekStufe == QLatin1String("SI")) {
        u.Stufenoption = 2;
    } else if (sII) {
        u.Stufenoption = 3;
    }
    // Set independently of the branches above, so it also applies at school forms that offer no
    // choice of stage.
    u.AbiturSpalte = krTextIn(e.SekStufeDetail, {"SII-1", "SII-2", "SII-3", "SII-4"});
    if (sII)
        u.Kontextmenue = QStringLiteral("pumUebersichtSII");
    else if (e.SekStufe == QLatin1String("SI"))
        u.Kontextmenue = QStringLiteral("pumUebersichtSI");
    return u;
}

TLayoutZustand KarteiTabsAnpassen(const TKarteiEingabe &e)
{
    TLayoutZustand z;
    const bool r21 = e.darf(21);
    z[QStringLiteral("tsAktHJ")].visible = r21 || e.darf(11);
    z[QStringLiteral("tsLD_Faecher")].visible = r21;
    z[QStringLiteral("tsAbschlussBerechnung")].visible = r21 && e.SF != sfG;
    // The common condition for the overview, Abitur, FHR, BK and ZP10 pages: without right 21 or
    // with a status of 1 or less, all of them are hidden.
    const bool uebersicht = r21 && e.Status > 1;
    z[QStringLiteral("tsGesamtUebersicht")].visible = uebersicht;
    z[QStringLiteral("tsDokuVerw")].visible = e.DokumentenVerwaltung && e.darf(11);
    z[QStringLiteral("tsKAoA")].visible = e.KAoAZeigen;
    const bool abi = uebersicht && AbiturRelevant(e);
    z[QStringLiteral("tsAbitur")].visible = abi;
    z[QStringLiteral("tSFHR")].visible = abi;
    // In "SII-4" the Abitur page stays visible but disabled. When the page is hidden, no enabled
    // entry is written at all.
    if (abi)
        z[QStringLiteral("tsAbitur")].enabled = e.SekStufeDetail != QLatin1String("SII-4");
    z[QStringLiteral("tsBKAbschluss")].visible = uebersicht && e.HatBKAbschluss;
    z[QStringLiteral("tsZP10")].visible = uebersicht && ZP10Relevant(e);
    return z;
}

// Tells the caller what to do with the page that is open: keep it, fill it again or leave it
// because it does not suit the student. Pages without a rule here stay as they are.
TSeitenPruefung KarteiSeitePruefen(const QString &offeneSeite, const TKarteiEingabe &e)
{
    using P = TSeitenPruefung;
    if (offeneSeite == QLatin1String("tsKAoA"))
        return e.KAoAZeigen ? P::Bleibt : P::ErsteSeite;
    if (offeneSeite == QLatin1String("tsGesamtUebersicht"))
        return P::NeuFuellen;
    if (offeneSeite == QLatin1String("tSFHR"))
        return krTextIn(e.SekStufeDetail, {"SII-2", "SII-3"}) ? P::NeuFuellen : P::ErsteSeite;
    // The one page that falls back to IndividualOhneDetails; the others that no longer suit the
    // student go to ErsteSeite.
    if (offeneSeite == QLatin1String("tsAbitur"))
        return krTextIn(e.SekStufeDetail, {"SII-2", "SII-3", "SII-4"}) ? P::NeuFuellen
                                                                       : P::IndividualOhneDetails;
    if (offeneSeite == QLatin1String("tsBKAbschluss"))
        return e.HatBKAbschluss ? P::NeuFuellen : P::ErsteSeite;
    if (offeneSeite == QLatin1String("tsZP10"))
        return ZP10Relevant(e) ? P::NeuFuellen : P::ErsteSeite;
    if (offeneSeite == QLatin1String("tsDokuVerw"))
        return P::DokumenteNeuAufbauen;
    return P::Bleibt;
}

QStringList SichtbareKarteiSeiten(const TLayoutZustand &layout, const TLayoutZustand &schueler)
{
    QStringList sichtbar;
    for (const TKarteiSeite &s : KarteiSeiten()) {
        if (s.name == QLatin1String("tsBWDaten"))
            continue;
        // A page is visible unless a state says otherwise. The student's state is read last and
        // wins over the layout in both directions: hidden there but true here is shown. An entry
        // without a visible value changes nothing, and names missing from the page table, such as
        // "tsLD_Faecher", have no effect.
        bool v = true;
        for (const TLayoutZustand *z : {&layout, &schueler}) {
            const auto it = z->find(s.name);
            if (it != z->end() && it->second.visible)
                v = *it->second.visible;
        }
        if (v)
            sichtbar << s.name;
    }
    return sichtbar;
}

} // namespace mainwindow
