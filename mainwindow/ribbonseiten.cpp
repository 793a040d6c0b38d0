/*
 * Turns ribbon pages and catalogue sort choices into actions on the main window. For a page
 * change, SeitenWechselFuer only computes a plan, and TRibbonSeiten carries it out through the
 * host in a fixed order, unless the current mode refuses to be left. Group processing likewise
 * runs through a host, after a question and a state check. For sorting, FillCatalogsSorting writes
 * numeric keys into the combo box, and Act_Katalog_SortingExecute reads them back as the sort
 * order; both share the list of modes without sorting.
 */
#include "mainwindow/ribbonseiten.h"

#include <QComboBox>
#include <QWidget>

#include "core/tableobjects/basisobjekt.h"
#include "ui/ribbon.h"

namespace mainwindow {

// Has no side effects, so the plan can be computed before anything is closed. Without a connection
// the defaults are returned and the caller only remembers the page.
TSeitenWechsel SeitenWechselFuer(const QString &seite, bool verbunden, TListenFilter filter, bool darf31)
{
    TSeitenWechsel w;
    if (!verbunden)
        return w;
    w.wechseln = true;
    w.modusSetzen = true;
    // Captions with umlauts are compared through QStringLiteral, because QLatin1String would take
    // each byte of their UTF-8 form for a character of its own.
    if (seite == QLatin1String("Verwaltung")) {
        w.backstageZeigen = true;
        // The mode stays as it is, so the caller does not ask the current form to close either.
        w.modusSetzen = false;
    } else if (seite == QStringLiteral("Lehrkräfte")) {
        w.lehrerVorbereiten = true;
        w.mode = MODE_Lehrer;
    } else if (seite == QStringLiteral("Schüler")) {
        w.mode = MODE_Schueler;
        w.auswahlPanelWeg = true;
        w.seitenfensterZeigen = true;
    } else if (seite == QLatin1String("Auswahl")) {
        // The filter is reset only when another one is active.
        w.standardFilter = filter != TListenFilter::Standard;
        w.mode = MODE_FILTER_1;
    } else if (seite == QLatin1String("Gruppenprozesse")) {
        w.gruppenprozess = 1;
        w.mode = MODE_GRUPPENPROZESSE_AUFRUFEN;
        w.filterAnsichtAnpassen = filter == TListenFilter::Keiner || filter == TListenFilter::Standard;
    } else if (seite == QLatin1String("Kataloge")) {
        w.katalogeZeigen = true;
        w.mode = MODE_KAT_KONFESSIONSART;
    } else if (seite == QLatin1String("Reportverwaltung")) {
        w.mode = darf31 ? MODE_REPORT : MODE_REPORT_EXT;
    } else {
        // An unknown page keeps the mode, but wechseln stays true: the caller still hides
        // backstage and catalogues.
        w.modusSetzen = false;
    }
    return w;
}

TRibbonSeitenHost::~TRibbonSeitenHost() = default;

TRibbonSeiten::TRibbonSeiten(TRibbonSeitenHost &host) : m_host(host) {}

// The page already active is only remembered, not carried out as a change. The connections end
// with the ribbon, not with this object, whose pointer the lambdas hold; it must therefore live as
// long as the ribbon sends signals.
void TRibbonSeiten::Verbinden(TRibbon *ribbon)
{
    m_ribbon = ribbon;
    if (!ribbon)
        return;
    if (TRibbonPage *p = ribbon->activePage())
        m_seite = p->caption();
    QObject::connect(ribbon, &TRibbon::activePageChanged, ribbon, [this](TRibbonPage *p) {
        if (p)
            tbpgrMainTabChanged(p->caption());
    });
    QObject::connect(ribbon, &TRibbon::minimizedChanged, ribbon, [this](bool minimiert) {
        if (minimiert)
            OnCollaps();
        else
            OnExpand();
    });
}

void TRibbonSeiten::tbpgrMainTabChanged(const QString &seite)
{
    // Setting the page back below sends the change signal again; this guard ends that nested call.
    if (m_zurueck)
        return;
    const TSeitenWechsel w =
        SeitenWechselFuer(seite, m_host.Verbunden(), m_host.FilterTyp(), m_host.Darf(31));
    // A form that refuses to close keeps its mode and the page it was reached by.
    if (w.wechseln && w.modusSetzen && !m_host.ModusVerlassen(w.mode)) {
        // If a form on "Kataloge" refuses to close when "Auswahl" is clicked, m_seite still holds
        // "Kataloge" and the ribbon returns there. Nothing else has been touched by then.
        if (m_ribbon && !m_seite.isEmpty() && m_seite != seite) {
            m_zurueck = true;
            m_ribbon->setActivePage(m_seite);
            m_zurueck = false;
        }
        return;
    }
    m_seite = seite;
    if (!w.wechseln)
        return;
    if (w.backstageZeigen)
        m_host.ShowBackstage();
    else
        m_host.HideBackstage();
    if (w.katalogeZeigen)
        m_host.ShowCatalogs();
    else
        m_host.HideCatalogs();
    if (w.lehrerVorbereiten)
        m_host.LehrerBearbeiten();
    if (w.standardFilter)
        m_host.StandardFilter();
    if (w.gruppenprozess)
        m_host.GruppenprozessStarten(w.gruppenprozess);
    // The mode follows the preparations above; the selection panel, filter view and side window
    // are adjusted after it.
    if (w.modusSetzen)
        m_host.setMode(w.mode);
    if (w.auswahlPanelWeg)
        m_host.AuswahlPanelVerbergen();
    if (w.filterAnsichtAnpassen)
        m_host.FilterAnsichtAnpassen();
    m_host.SeitenfensterZeigen(w.seitenfensterZeigen);
    // Works once per collapse: the flag is cleared before the ribbon is expanded, so it is already
    // down when the minimizedChanged handler runs.
    if (FRibbonCollapsed) {
        FRibbonCollapsed = false;
        if (m_ribbon)
            m_ribbon->setMinimized(false);
    }
}

// --- group processing

TGruppenprozessHost::~TGruppenprozessHost() = default;

// All three conditions must hold: the unchanged standard condition, no marked student and more
// than 200 in the list. With 200 students there is no question, with 201 there is.
bool GruppenprozessFrageNoetig(const QString &bedingung, const QString &standardBedingung, int markiert,
                               int anzahl)
{
    return bedingung.compare(standardBedingung, Qt::CaseInsensitive) == 0 && markiert == 0 && anzahl > 200;
}

bool GruppenprozessStarten(TGruppenprozessHost &host, int aktionsKlasse)
{
    // The question appears only when it is needed. A "no" here or a failed state check below
    // returns before anything is reset.
    if (GruppenprozessFrageNoetig(host.Bedingung(), host.StandardBedingung(), host.MarkierteAnzahl(),
                                  host.SchuelerAnzahl()) &&
        !host.Frage(QString::fromUtf8(GruppenprozessFrage)))
        return false;
    if (!host.ZustandPruefen())
        return false;
    host.LernabschnittZuruecksetzen();
    if (host.SchnellauswahlOffen())
        host.SchnellauswahlAnwenden();
    host.ResetStandardPage();
    host.GruppenAktionStarten(aktionsKlasse);
    host.OnSchuelerChecked();
    return true;
}

// --- catalogue sorting

bool KatalogSortierungAusgenommen(TMainFormMode m)
{
    // The comparisons with <= and >= rely on the order of the TMainFormMode values, so a mode
    // inserted or moved there can change whether it has sorting.
    return m <= MODE_Schule_EDIT_ZUSATZDATEN || m == MODE_KAT_ZERTIFATE ||
           (m >= MODE_GRUPPENPROZESSE_AUFRUFEN && m <= MODE_FILTER_1) || m == MODE_ABIFAECHER_EDIT ||
           m == MODE_ZEUGNISZUWEISEN || m == MODE_SCHUELERGROUPS_EDIT || m >= MODE_EDIT_USERS;
}

TKatalogSortierung KatalogSortierungFuer(TMainFormMode mode, const QStringList &sortierFelder, int sortierArt)
{
    // The fields "K;Kurz" and "B;Lang" give the titles "Kurz", "Lang" and "Benutzerdefiniert" with
    // the keys "0", "1" and "2" (no third entry for MODE_FAECHER_EDIT). Sort order 1 then selects
    // index 1.
    TKatalogSortierung s;
    if (KatalogSortierungAusgenommen(mode))
        return s;
    s.fuellen = true;
    for (const QString &feld : sortierFelder) {
        // The title is the second token; further tokens are ignored.
        const QStringList teile = feld.split(QLatin1Char(';'));
        s.titel << (teile.size() > 1 ? teile.at(1) : feld);
        // The key is the size of the list before the append, so keys count from 0 and match the
        // positions.
        s.schluessel << QString::number(s.schluessel.size());
    }
    if (!sortierFelder.isEmpty() && mode != MODE_FAECHER_EDIT) {
        s.titel << QStringLiteral("Benutzerdefiniert");
        s.schluessel << QString::number(s.schluessel.size());
    }
    // A single sort field leaves nothing to choose, though "Benutzerdefiniert" follows it.
    s.sichtbar = sortierFelder.size() > 1;
    // A sort order without a key gives -1, which leaves the combo box without a selection.
    if (s.sichtbar)
        s.index = s.schluessel.indexOf(QString::number(sortierArt));
    return s;
}

void FillCatalogsSorting(QComboBox *combo, QWidget *layCatSort, TMainFormMode mode, TBasisObjekt *objekt)
{
    // An object handed in has priority; otherwise the mode decides. If neither yields one, the
    // list stays empty and the row is hidden.
    if (!objekt)
        objekt = ObjektFuerModus(mode);
    const TKatalogSortierung s = KatalogSortierungFuer(mode, objekt ? objekt->SortierFelder() : QStringList(),
                                                       objekt ? objekt->SortierArt() : 0);
    // For a mode without sorting the combo box keeps its old entries and visibility.
    if (!s.fuellen || !combo)
        return;
    const QSignalBlocker still(combo); // filling is no choice of the user
    combo->clear();
    for (int i = 0; i < s.titel.size(); ++i)
        combo->addItem(s.titel.at(i), s.schluessel.at(i));
    if (layCatSort)
        layCatSort->setVisible(s.sichtbar);
    if (s.sichtbar)
        combo->setCurrentIndex(s.index);
}

TSortierErgebnis Act_Katalog_SortingExecute(const QObject *sender, const QComboBox *combo,
                                            const TSortierWahl &wahl)
{
    // Acts only when the combo box itself triggered the action and an entry is selected.
    if (!combo || sender != combo || combo->currentIndex() < 0)
        return TSortierErgebnis::Nichts;
    bool ok = false;
    const int schluessel = combo->currentData().toString().toInt(&ok);
    if (!ok)
        return TSortierErgebnis::Nichts;
    if (KatalogSortierungAusgenommen(wahl.mode) || wahl.mode == MODE_FLOSKELN) {
        if (wahl.meldung)
            wahl.meldung(QStringLiteral("Under construction"));
        return TSortierErgebnis::InArbeit;
    }
    // Courses are sorted through the callback and need no catalogue object, so this stands before
    // the test for one.
    if (wahl.mode == MODE_KURSE_EDIT) {
        if (!wahl.kurseSortieren)
            return TSortierErgebnis::Nichts;
        wahl.kurseSortieren(schluessel);
        return TSortierErgebnis::KurseSortiert;
    }
    if (!wahl.objekt)
        return TSortierErgebnis::Nichts;
    // The order is set first so that the reading that follows can use it.
    wahl.objekt->setSortierArt(schluessel);
    wahl.objekt->LeseDaten(wahl.nurSichtbar);
    return TSortierErgebnis::ObjektSortiert;
}

} // namespace mainwindow
