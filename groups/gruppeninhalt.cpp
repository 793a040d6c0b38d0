/*
 * Builds the group window and carries out what its buttons start. A hidden tab widget stores the
 * buttons by topic; activating a topic moves its buttons into the scroll box on the left and the
 * former ones back. Which buttons show or can be pressed follows from a snapshot of the school,
 * the rights, the settings and the current list. The button actions confirm or choose where
 * needed, let the engine refill its list and then work through the students, mostly by funktion()
 * for registered operations or schleife() for a step per student. Both refuse to start while
 * another run goes and leave their outcome in m_ergebnis.
 */
#include "groups/gruppeninhalt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppenoperationen.h"
#include "rules/pruefungsalgorithmus.h"
#include "signin/settings.h"
#include "students/abschnittwaehlendialog.h"
#include "students/schueler.h"
#include "students/schuelerabitur.h"
#include "students/schuelerbkabschluss.h"
#include "students/schuelerzp10.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "upperschool/abitur.h"

namespace groups {

namespace {

using A = TGruppenAktionsArt;

// Object name and caption of each page. Tab() finds a page by the first text and the button table
// names its page the same way, so a changed name must be changed there too. The caption also
// appears in the heading above the buttons.
const char *const kTabs[][2] = {{"tsAllgemein", "Allgemeines"},
                                {"tsFaecher", "Fächer"},
                                {"tsTeilleistungen", "Teilleistungen"},
                                {"tsNoten", "Noten, Zeugnisvorbereitung"},
                                {"tsVersetzung", "Lernabschnitte, Versetzung"},
                                {"tsBKAbschluss", "BK-Abschluss"},
                                {"tsAbiAktionen", "Gruppenaktionen für Abitur"}};

// The examination engine's progress through the run's progress.
class LaufFortschritt : public rules::TFortschritt
{
public:
    // Keeps a reference only, so the adapter must not outlive the run it reports to.
    explicit LaufFortschritt(TGruppenLauf &lauf) : m_lauf(lauf) {}
    // Reports nothing by itself; the new maximum reaches the run with the next position.
    void setMaximum(int maximum) override { m_max = maximum; }
    void setPosition(int position) override
    {
        m_pos = position;
        m_lauf.fortschritt(m_pos, m_max);
    }
    // Counts on from the last position: after setMaximum(20) and setPosition(4) this reports 5 of
    // 20.
    void weiter() override { setPosition(m_pos + 1); }
    bool abgebrochen() const override { return m_lauf.abgebrochen(); }

private:
    TGruppenLauf &m_lauf;
    int m_max = 0;
    int m_pos = 0;
};

// Joins the ids with commas and no blanks: 3, 7 and 12 give "3,7,12"; an empty list gives an empty
// text.
QString idText(const QList<qint64> &ids)
{
    QStringList teile;
    for (qint64 id : ids)
        teile << QString::number(id);
    return teile.join(QLatin1Char(','));
}

} // namespace

// The order matters: the pages must exist before knoepfeAnlegen() puts buttons on them, and the
// buttons, radio buttons and scroll box before FormCreate() sets their state.
TFrm_GruppenInhalt::TFrm_GruppenInhalt(TGruppenAktion &engine, QWidget *parent)
    : QWidget(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("TFrm_GruppenInhalt"));
    setWindowTitle(QStringLiteral("Gruppenbearbeitung"));
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);

    layGroupProcessMain = new QWidget(this);
    layGroupProcessMain->setObjectName(QStringLiteral("layGroupProcessMain"));
    aussen->addWidget(layGroupProcessMain);
    auto *haupt = new QHBoxLayout(layGroupProcessMain);
    haupt->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, layGroupProcessMain);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    haupt->addWidget(Splitter1);

    layGroupProcessLeft = new QWidget(Splitter1);
    layGroupProcessLeft->setObjectName(QStringLiteral("layGroupProcessLeft"));
    layGroupProcessLeft->setMinimumWidth(50);
    // The embedded dialog takes the room beside the buttons.
    layGroupProcessLeft->setMaximumWidth(420);
    Splitter1->addWidget(layGroupProcessLeft);
    auto *links = new QVBoxLayout(layGroupProcessLeft);
    links->setContentsMargins(2, 2, 2, 2);

    rgrpSel = new QGroupBox(QStringLiteral("Welche Schüler sollen bearbeitet werden?"), layGroupProcessLeft);
    rgrpSel->setObjectName(QStringLiteral("rgrpSel"));
    auto *rg = new QVBoxLayout(rgrpSel);
    rbAlle = new QRadioButton(QStringLiteral("Gesamte aktuelle Schülerauswahl"), rgrpSel);
    rbMarkiert = new QRadioButton(QStringLiteral("nur explizit markierte Schüler"), rgrpSel);
    rg->addWidget(rbAlle);
    rg->addWidget(rbMarkiert);
    m_auswahl = new QButtonGroup(this);
    m_auswahl->addButton(rbAlle, 0);
    m_auswahl->addButton(rbMarkiert, 1);
    rbAlle->setChecked(true);
    // idClicked comes only from a click, not from setChecked(). Code that sets the choice itself
    // must therefore call rgrpSelClick() afterwards, as OnSchuelerChecked() does, or the engine
    // keeps the former choice.
    connect(m_auswahl, &QButtonGroup::idClicked, this, [this](int) { rgrpSelClick(); });
    links->addWidget(rgrpSel);

    ScrollBoxMain = new QScrollArea(layGroupProcessLeft);
    ScrollBoxMain->setObjectName(QStringLiteral("ScrollBoxMain"));
    ScrollBoxMain->setWidgetResizable(true);
    ScrollBoxMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget() below hands it over to the scroll area, which then owns
    // it.
    ScrollInhalt = new QWidget;
    ScrollInhalt->setObjectName(QStringLiteral("ScrollInhalt"));
    auto *scroll = new QVBoxLayout(ScrollInhalt);
    scroll->setContentsMargins(2, 2, 2, 0);
    scroll->setSpacing(2);
    lblGroupActionType = new QLabel(ScrollInhalt);
    lblGroupActionType->setObjectName(QStringLiteral("lblGroupActionType"));
    lblGroupActionType->setWordWrap(true);
    QFont fett = lblGroupActionType->font();
    fett.setBold(true);
    lblGroupActionType->setFont(fett);
    scroll->addWidget(lblGroupActionType);
    // This stretch must remain the last item of the layout: MoveButtonSet() inserts each button
    // just before it, which keeps the buttons at the top below the heading.
    scroll->addStretch(1);
    ScrollBoxMain->setWidget(ScrollInhalt);
    links->addWidget(ScrollBoxMain, 1);
    Splitter1->setStretchFactor(0, 0);
    // Holds the room of the embedded dialog while there is none.
    m_platz = new QWidget(Splitter1);
    m_platz->setObjectName(QStringLiteral("pnlDialogPlatz"));
    Splitter1->addWidget(m_platz);
    Splitter1->setStretchFactor(1, 1);
    // Installed after the window's own two panes were added, so only panels that come or go later
    // trigger the check.
    Splitter1->installEventFilter(this);

    // The store of the buttons: never shown.
    pgctrlAllg = new QTabWidget(this);
    pgctrlAllg->setObjectName(QStringLiteral("pgctrlAllg"));
    pgctrlAllg->hide();
    for (const auto &tab : kTabs) {
        auto *seite = new QWidget;
        seite->setObjectName(QString::fromLatin1(tab[0]));
        pgctrlAllg->addTab(seite, QString::fromUtf8(tab[1]));
    }
    knoepfeAnlegen();
    layGroupProcessLeft->resize(330, 500);
    Splitter1->setSizes({330, 600});
    FormCreate();
}

TFrm_GruppenInhalt::~TFrm_GruppenInhalt() = default;

// An event filter runs before the splitter handles the event itself, and a child just added may
// not be fully constructed yet. The check is therefore queued and runs once the splitter has taken
// in the change. The event is only watched, not swallowed.
bool TFrm_GruppenInhalt::eventFilter(QObject *objekt, QEvent *ereignis)
{
    if (objekt == Splitter1 &&
        (ereignis->type() == QEvent::ChildAdded || ereignis->type() == QEvent::ChildRemoved))
        QMetaObject::invokeMethod(
            this, [this] { platzPruefen(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(objekt, ereignis);
}

void TFrm_GruppenInhalt::platzPruefen()
{
    if (!m_platz)
        return;
    // The placeholder steps aside while a dialog panel sits beside the buttons.
    bool panel = false;
    // Whatever is neither the left side nor the placeholder counts as a dialog panel. A hidden
    // widget takes no room in a splitter, so with a panel present the placeholder leaves its space
    // to it.
    for (int i = 0; i < Splitter1->count(); ++i) {
        QWidget *w = Splitter1->widget(i);
        if (w && w != layGroupProcessLeft && w != m_platz)
            panel = true;
    }
    m_platz->setVisible(!panel);
}

void TFrm_GruppenInhalt::knoepfeAnlegen()
{
    const QList<TKnopf> &knoepfe = GruppenKnoepfe();
    for (int i = 0; i < knoepfe.size(); ++i) {
        const TKnopf &k = knoepfe.at(i);
        QWidget *seite = Tab(QString::fromLatin1(k.tab));
        auto *b = new QPushButton(k.caption, seite);
        b->setObjectName(QString::fromLatin1(k.name));
        // The position in the button table. Moving buttons between parents changes the order of
        // the children, so MoveButtonSet() sorts by this property to restore the table's order.
        b->setProperty("tabReihenfolge", i);
        b->setMinimumHeight(28);
        // Copied, so that the click handler holds its own function and no reference to the table
        // entry.
        const TKnopfKlick klick = k.klick;
        connect(b, &QPushButton::clicked, this, [this, klick] {
            // Locked while a run walks its students: no second start.
            if (TGruppenLauf::laeuft() || !klick)
                return;
            klick(*this);
        });
    }
}

// The pages themselves stay in the store, only their buttons move, so this finds a page whichever
// topic is shown. An unknown name gives null.
QWidget *TFrm_GruppenInhalt::Tab(const QString &name) const
{
    return pgctrlAllg->findChild<QWidget *>(name);
}

QPushButton *TFrm_GruppenInhalt::Knopf(const QString &name) const
{
    // The main window borrows layGroupProcessMain: the buttons of the shown tab are not the form's
    // descendants then.
    if (QPushButton *b = pgctrlAllg->findChild<QPushButton *>(name))
        return b;
    return layGroupProcessMain->findChild<QPushButton *>(name);
}

QList<QPushButton *> TFrm_GruppenInhalt::SichtbareKnoepfe() const
{
    QList<QPushButton *> liste;
    // Goes by the layout, not by the child list, and so returns the buttons from top to bottom.
    // The heading is no button and the stretch has no widget; the cast drops both.
    QLayout *lay = ScrollInhalt->layout();
    for (int i = 0; i < lay->count(); ++i)
        if (auto *b = qobject_cast<QPushButton *>(lay->itemAt(i)->widget()))
            liste << b;
    return liste;
}

// 0 means the whole selection, 1 the marked students; these are also the ids given to the button
// group.
int TFrm_GruppenInhalt::rgrpSelIndex() const
{
    return rbMarkiert->isChecked() ? 1 : 0;
}

// Any index other than 1 selects the whole list. The engine is not told here; that takes
// rgrpSelClick().
void TFrm_GruppenInhalt::setRgrpSelIndex(int index)
{
    (index == 1 ? rbMarkiert : rbAlle)->setChecked(true);
}

TKnopfLage TFrm_GruppenInhalt::Lage() const
{
    // A given source replaces the whole snapshot; neither engine nor settings are asked then.
    if (lageQuelle)
        return lageQuelle();
    TKnopfLage l;
    l.rahmen = m_engine.Rahmen();
    l.sf = l.rahmen.sf;
    l.rechte = m_engine.Rechte();
    // Without settings these fields keep the defaults of TKnopfLage.
    if (TessilSettings) {
        l.dokumentenVerwaltung = TessilSettings->FReportOptionen.DokumentenVerwaltung;
        l.tlModus = TessilSettings->FTL_Modus;
        l.fehlzeitenModus = TessilSettings->FFehlzeitenBerechnungsmodus;
        l.fehlzeitenModusS2 = TessilSettings->FFehlzeitenBerechnungsmodusS2;
    }
    l.eigenschaften = m_engine.Eigenschaften();
    l.laeuft = TGruppenLauf::laeuft();
    // The three lookups run when they are called, not now, so a dialog or function registered
    // later is still found. The hook is tested first because calling an empty std::function would
    // throw.
    l.dialogVerfuegbar = [](const QString &name) {
        return GruppenHooks().dialogRegistriert && GruppenHooks().dialogRegistriert(name);
    };
    l.funktionVerfuegbar = [](const QString &name) { return GruppenFunktion(name) != nullptr; };
    l.optionenVerfuegbar = [](const QString &name) { return GruppenOptionen(name) != nullptr; };
    return l;
}

// Captions first, then the enabled state, and the marked students last: OnSchuelerChecked() sets
// the engine's selection kind anew, which SchaltflaechenEinrichten() has just put back to the
// whole list.
void TFrm_GruppenInhalt::FormCreate()
{
    lblGroupActionType->clear();
    SchaltflaechenEinrichten();
    SchaltflaechenFreigeben();
    OnSchuelerChecked();
}

void TFrm_GruppenInhalt::SchaltflaechenEinrichten()
{
    // A bar of this window shows from the start; the main window's status bar shows its bar only
    // while a run goes, not as "0%" on every page once this window was made.
    if (m_engine.Progress && isAncestorOf(m_engine.Progress))
        m_engine.Progress->setVisible(true);
    const TKnopfLage l = Lage();
    for (const TKnopfStatus &s : KnopfStatus(l))
        if (QPushButton *b = Knopf(s.name)) {
            b->setText(s.caption);
            b->setVisible(s.sichtbar);
        }
    m_engine.AuswahlArt = TAuswahlArt::aaAlle;
}

// Visibility is set here again because the current list may have changed since the captions were
// set, and with it the buttons that apply. A status whose button cannot be found is passed over.
void TFrm_GruppenInhalt::SchaltflaechenFreigeben()
{
    const TKnopfLage l = Lage();
    for (const TKnopfStatus &s : KnopfStatus(l))
        if (QPushButton *b = Knopf(s.name)) {
            b->setVisible(s.sichtbar);
            b->setEnabled(s.aktiv);
        }
    const int bk = pgctrlAllg->indexOf(Tab(QStringLiteral("tsBKAbschluss")));
    pgctrlAllg->setTabText(bk, BKTabCaption(l.sf));
    // At BK and SB the page's visibility is left alone. Elsewhere it shows only when the whole
    // list is in a ZP10 grade level and the school year in its last section.
    if (l.sf != sfBK && l.sf != sfSB)
        pgctrlAllg->setTabVisible(bk, IstZP10Jahrgang(l.eigenschaften, l.rahmen));
}

// Offers the choice between all and marked students only where it makes a difference. With 3 of 25
// marked it shows and "marked" is preselected; with 0 or all 25 marked it is hidden and the whole
// list applies. The preselection is made anew on each call, so a choice clicked before does not
// survive a change of the marks.
void TFrm_GruppenInhalt::OnSchuelerChecked(bool)
{
    std::pair<int, int> zahlen{0, 0};
    if (markierungsZahlen) {
        zahlen = markierungsZahlen();
    } else if (AktSchueler) {
        const TIntegerList &liste = AktSchueler->ID_Liste;
        zahlen.second = liste.Count();
        // Only marked students who are also in the current list count; marks left on others would
        // otherwise distort the comparison with its size.
        for (qint32 id : m_engine.SchuelerListeMarkiert().IDs())
            if (liste.Contains(id))
                ++zahlen.first;
    }
    const auto [m, n] = zahlen;
    const bool zeigen = m > 0 && m < n;
    rgrpSel->setVisible(zeigen);
    // setChecked() raises no click, hence the explicit call that passes the choice on to the
    // engine.
    setRgrpSelIndex(zeigen ? 1 : 0);
    rgrpSelClick();
    SchaltflaechenFreigeben();
}

void TFrm_GruppenInhalt::rgrpSelClick()
{
    m_engine.AuswahlArt = rgrpSelIndex() == 0 ? TAuswahlArt::aaAlle : TAuswahlArt::aaMarkiert;
}

void TFrm_GruppenInhalt::ActivateButtonSet(const QString &tabName)
{
    ActivateButtonSet(Tab(tabName));
}

// Shows the buttons of one page. The former set goes back to its page before the new one moves in,
// so the box never mixes two topics; activating the shown page again sends its buttons back and
// fetches them anew. The width is adjusted last because it is measured on the buttons in the box.
void TFrm_GruppenInhalt::ActivateButtonSet(QWidget *ATab)
{
    if (!ATab)
        return;
    lblGroupActionType->setText(QStringLiteral("Verfügbare Gruppenprozesse \"%1\"")
                                    .arg(pgctrlAllg->tabText(pgctrlAllg->indexOf(ATab))));
    if (FLastActiveBtnControl)
        MoveButtonSet(ScrollBoxMain, FLastActiveBtnControl);
    FLastActiveBtnControl = ATab;
    MoveButtonSet(ATab, ScrollBoxMain);
    breiteAnpassen();
}

void TFrm_GruppenInhalt::breiteAnpassen()
{
    // The buttons' captions are not cut off: the left side grows to the widest shown button, as far
    // as its maximum allows.
    int breitester = 0;
    for (QPushButton *b : SichtbareKnoepfe())
        breitester = std::max(breitester, b->sizeHint().width());
    if (breitester == 0)
        return;
    const QMargins innen = ScrollInhalt->layout()->contentsMargins();
    const QMargins aussen = layGroupProcessLeft->layout()->contentsMargins();
    // The scroll bar's width is always included, since horizontal scrolling is off and a covered
    // caption could not be reached. With margins of 2, a frame of 1 and a scroll bar of 16, a
    // button of 380 needs 380+4+2+16+4 = 406.
    const int noetig =
        breitester + innen.left() + innen.right() + 2 * ScrollBoxMain->frameWidth() +
        ScrollBoxMain->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBoxMain) +
        aussen.left() + aussen.right();
    QList<int> groessen = Splitter1->sizes();
    const int links = std::min(noetig, layGroupProcessLeft->maximumWidth());
    // The left side only grows; a width the user has dragged larger stays.
    if (groessen.isEmpty() || groessen.first() >= links)
        return;
    const int mehr = links - groessen.first();
    groessen.first() = links;
    // The first other pane with any width pays for the growth: {330, 600} with 406 needed becomes
    // {406, 524}. Panes of width 0, such as a hidden placeholder, are passed over.
    for (int i = 1; i < groessen.size(); ++i)
        if (groessen.at(i) > 0) {
            groessen[i] = std::max(0, groessen.at(i) - mehr);
            break;
        }
    Splitter1->setSizes(groessen);
}

// Moves buttons between a page and the scroll box, in either direction. A null source or target
// does nothing.
void TFrm_GruppenInhalt::MoveButtonSet(QWidget *ASrc, QWidget *ADst)
{
    if (!ASrc || !ADst)
        return;
    const bool inBox = ADst == ScrollBoxMain;
    // The buttons are children of the scroll area's inner widget, not of the scroll area itself,
    // and only direct children are searched below.
    QWidget *quelle = ASrc == ScrollBoxMain ? ScrollInhalt : ASrc;
    if (inBox)
        ScrollBoxMain->hide();
    // Only the buttons shown and enabled move; a disabled one stays where it is.
    QList<QPushButton *> knoepfe;
    // isHidden() and not isVisible(): in the hidden store no button is visible, but only those
    // switched off by their status are hidden themselves. The list is complete before the first
    // button changes its parent.
    for (QPushButton *b : quelle->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (!b->isHidden() && b->isEnabled())
            knoepfe << b;
    std::sort(knoepfe.begin(), knoepfe.end(), [](QPushButton *a, QPushButton *b) {
        return a->property("tabReihenfolge").toInt() < b->property("tabReihenfolge").toInt();
    });
    auto *lay = static_cast<QVBoxLayout *>(ScrollInhalt->layout());
    for (QPushButton *b : knoepfe) {
        if (inBox) {
            // Before the closing stretch.
            lay->insertWidget(lay->count() - 1, b);
        } else {
            lay->removeWidget(b);
            b->setParent(ADst);
        }
        // Changing the parent hides a widget. Without this a moved button would stay out of sight
        // and be left out of the next move as hidden.
        b->setVisible(true);
    }
    if (inBox)
        ScrollBoxMain->show();
}

// ---------------------------------------------------------------- what the buttons do

void TFrm_GruppenInhalt::starte(TGruppenAktionsArt art)
{
    m_engine.AuSFuehren(art);
}

// Lets the engine release the objects of its current action. The actions that call this do so
// first, before they ask anything.
void TFrm_GruppenInhalt::frei()
{
    m_engine.FreeObjects(m_engine.CurrentAction());
}

// Where an action asks for confirmation, this follows the first consent, so declining leaves the
// engine's list as it was. It must come before the student ids are read from the engine.
void TFrm_GruppenInhalt::fuellen()
{
    m_engine.ListeFuellen();
}

namespace {
// The source, where given, stands in for the message window. It gets type and buttons as numbers
// and must answer with the same result values, such as mrYes or mrOk.
int fragen(const std::function<int(const QString &, int, int)> &quelle, const QString &text,
           ui::MsgDlgType typ, ui::MsgDlgButtons knoepfe)
{
    return quelle ? quelle(text, typ, knoepfe) : ui::MessageDialog(text, typ, knoepfe);
}
} // namespace

// Only an explicit Yes counts as consent; any other result means no.
bool TFrm_GruppenInhalt::bestaetigung(const QString &text)
{
    return fragen(frageQuelle, text, ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}

bool TFrm_GruppenInhalt::warnung(const QString &text)
{
    return fragen(frageQuelle, text, ui::mtWarning, ui::mbOKCancel) == ui::mrOk;
}

bool TFrm_GruppenInhalt::information(const QString &text)
{
    return fragen(frageQuelle, text, ui::mtInformation, ui::mbOKCancel) == ui::mrOk;
}

void TFrm_GruppenInhalt::hinweis(const QString &text)
{
    fragen(frageQuelle, text, ui::mtInformation, ui::mbOK);
}

// False also when no dialog hook is set. The ids of the engine's list go along as comma-separated
// text and replace an entry "Schueler_IDs" that the caller may have passed.
bool TFrm_GruppenInhalt::hauptDialog(const QString &name, const QVariantMap &args)
{
    if (!GruppenHooks().dialogAufrufen)
        return false;
    QVariantMap a = args;
    a.insert(QStringLiteral("Schueler_IDs"), idText(m_engine.SchuelerListe()));
    return GruppenHooks().dialogAufrufen(name, a);
}

// Returns 0 when the choice is cancelled, so callers stop at values up to 0.
int TFrm_GruppenInhalt::abschnittWaehlen()
{
    if (m_engine.abschnittWaehlen)
        return m_engine.abschnittWaehlen();
    TFrm_AbschnittWaehlen dlg(this);
    return ui::execModal(&dlg) == QDialog::Accepted ? dlg.SJA_ID() : 0;
}

QList<qint64> TFrm_GruppenInhalt::erlaubteLD() const
{
    return m_engine.ErlaubteSchuelerLDIDs();
}

// Without lines only the engine's Done() is called; with lines they are shown instead, by the
// engine's own display if it has one.
void TFrm_GruppenInhalt::ergebnisMelden(const QString &caption, const QStringList &zeilen)
{
    if (zeilen.isEmpty()) {
        m_engine.Done();
        return;
    }
    if (m_engine.meldungenZeigen) {
        m_engine.meldungenZeigen(caption, zeilen);
        return;
    }
    TFrm_MessageList liste(this);
    liste.setWindowTitle(caption);
    liste.setLines(zeilen);
    ui::execModal(&liste);
}

// Runs a registered operation by name. False means it did not start: name unknown, no connection,
// or a run already going. True says only that it ran; whether it succeeded is in m_ergebnis and
// the reported lines.
bool TFrm_GruppenInhalt::funktion(const QString &name, const QVariantMap &optionen)
{
    const TGruppenOperation *f = GruppenFunktion(name);
    db::Connection *c = m_engine.Verbindung();
    if (!f || !c || TGruppenLauf::laeuft())
        return false;
    QStringList zeilen;
    layGroupProcessLeft->setEnabled(false);
    {
        TGruppenLauf lauf(*c);
        const int sja = optionen.value(QStringLiteral("abschnitt")).toInt();
        // A missing or zero "abschnitt" falls back to the school's current term; the operation can
        // still read the original options.
        TGruppenAufruf aufruf{lauf,
                              m_engine.SchuelerListe(),
                              m_engine.ErlaubteSchuelerIDs(),
                              m_engine.ErlaubteSchuelerLDIDs(),
                              sja > 0 ? sja : m_engine.Rahmen().aktAbschnittID,
                              optionen};
        m_ergebnis = (*f)(aufruf);
        zeilen = m_ergebnis.meldungsZeilen(lauf.befunde());
    }
    layGroupProcessLeft->setEnabled(true);
    ergebnisMelden(name, zeilen);
    return true;
}

// Calls the step once for each id, in order, inside one run. False means not started or cancelled;
// m_ergebnis.abgebrochen tells the two apart. An empty list counts as finished.
bool TFrm_GruppenInhalt::schleife(const QList<qint64> &ids, const std::function<void(qint64)> &schritt)
{
    // Reset before the start conditions are tested, so that a refused start does not leave the
    // result of an earlier run behind.
    m_ergebnis = TLaufErgebnis{};
    db::Connection *c = m_engine.Verbindung();
    if (!c || TGruppenLauf::laeuft())
        return false;
    layGroupProcessLeft->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool fertig = true;
    {
        TGruppenLauf lauf(*c);
        const int n = int(ids.size());
        for (int i = 0; i < n; ++i) {
            // Asked before each student, with the number already done as position: three students
            // give 0, 1 and 2 of 3, then 3 of 3 after the loop. A cancel takes effect between two
            // students and never in the middle of a step.
            if (!lauf.fortschritt(i, n)) {
                m_ergebnis.abgebrochen = true;
                fertig = false;
                break;
            }
            schritt(ids.at(i));
            // Counts the calls, including those in which the step returned early without changing
            // anything.
            ++m_ergebnis.bearbeitet;
            // Lets the window repaint and a click on cancel get through. Other events are handled
            // as well, which is why the buttons and the starting methods test for a going run.
            QCoreApplication::processEvents();
        }
        if (fertig)
            lauf.fortschritt(n, n);
    }
    QApplication::restoreOverrideCursor();
    layGroupProcessLeft->setEnabled(true);
    return fertig;
}

void TFrm_GruppenInhalt::FehlstundenSummenBerechnen()
{
    frei();
    const TKnopfLage l = Lage();
    // The same value picks the wording of the warning and the source of the sums, so the user
    // confirms exactly what is then calculated.
    const bool ausEinzel = FehlstundenAusEinzelFehlzeiten(l);
    const QString text =
        (ausEinzel
             ? QStringLiteral("Es werden nun die Fehlstunden-Summen aus den Einzel-Fehlzeiten berechnet.")
             : QStringLiteral("Es werden nun die Fehlstunden-Summen aus den Einzel-Einträgen bei den Fächern "
                              "berechnet.")) +
        QStringLiteral("\n\r(Achtung: vorhandene Fehlstunden-Summen werden dabei überschrieben)!");
    if (!warnung(text))
        return;
    const int sja = abschnittWaehlen();
    if (sja <= 0)
        return;
    fuellen();
    funktion(QStringLiteral("FehlStundenAktualisieren"),
             {{QStringLiteral("abschnitt"), sja}, {QStringLiteral("ausEinzelFehlzeiten"), ausEinzel}});
}

void TFrm_GruppenInhalt::AbgeschlosseneFaecherHolen()
{
    frei();
    const TGruppenOptionen *dialog = GruppenOptionen(QStringLiteral("TFrm_ABGeschlFaecherOptionen"));
    if (!dialog)
        return;
    const std::optional<QVariantMap> antworten = (*dialog)(
        {{QStringLiteral("Caption"), QStringLiteral("Optionen für \"Abgeschlossene Fächer holen\"")},
         {QStringLiteral("Meldung"),
          QStringLiteral("Abgeschlossene Fächer holen und dem aktuellen Abschnitt zuordnen?")}});
    // No value means the dialog was cancelled; nothing has been refilled or changed up to here.
    if (!antworten)
        return;
    fuellen();
    // The answers are completed with the school's year and section number; insert() replaces an
    // answer of the same name. The term id is not added here, so unless the dialog supplies
    // "abschnitt", funktion() uses the current one.
    QVariantMap optionen = *antworten;
    const TSchulRahmen r = m_engine.Rahmen();
    optionen.insert(QStringLiteral("jahr"), r.aktSchuljahr);
    optionen.insert(QStringLiteral("abschnittNr"), r.aktAbschnitt);
    optionen.insert(QStringLiteral("kursart"), QString());
    optionen.insert(QStringLiteral("fach"), 0);
    funktion(QStringLiteral("AbgeschlosseneFaecherHolen"), optionen);
}

void TFrm_GruppenInhalt::BKLeistungsdatenHolen()
{
    frei();
    const TKnopfLage l = Lage();
    const bool bk = l.sfIst({sfBK, sfSB});
    if (!warnung(bk ? QStringLiteral("Alle vorhandenen Leistungsdaten auf der Seite \"BK-Abschluss\" werden "
                                     "überschrieben")
                    : QStringLiteral(
                          "Alle vorhandenen Leistungsdaten auf der Seite \"ZP 10\" werden überschrieben")))
        return;
    fuellen();
    // Paints at once instead of waiting for the event loop, which the work below may hold up.
    repaint();
    if (!AktSchueler)
        return;
    if (bk) {
        auto *abschluss = TSchueler::Als<TSchuelerBKAbschluss>(AktSchueler->BKAbschluss);
        if (!abschluss)
            return;
        // Stays 0 unless the list is purely branch D01 in grade level 04 and the dialog answers
        // "Abiturdaten". If the dialog is not registered the loop runs with 0; if it is cancelled
        // nothing is fetched.
        int holArt = 0;
        if (IstGliederung(l.eigenschaften, QStringLiteral("D01")) &&
            IstASDJahrgang(l.eigenschaften, QStringLiteral("04")))
            if (const TGruppenOptionen *d = GruppenOptionen(QStringLiteral("TFrm_GliederungDHolOptionen"))) {
                const std::optional<QVariantMap> a = (*d)(
                    {{QStringLiteral("Meldung"), QStringLiteral("Woher sollen die Daten geholt werden?")}});
                if (!a)
                    return;
                if (a->value(QStringLiteral("Auswahl")).toString() == QLatin1String("Abiturdaten"))
                    holArt = 1;
            }
        // Messages are off while the loop runs; afterwards the former setting returns, not simply
        // true, since the object belongs to the current student object and is used beyond this
        // method.
        const bool meldungen = abschluss->MeldungenZeigen;
        abschluss->MeldungenZeigen = false;
        schleife(erlaubteLD(), [&](qint64 id) { abschluss->Aktualisiere_Daten(id, holArt, false, true); });
        abschluss->MeldungenZeigen = meldungen;
    } else {
        auto *zp10 = TSchueler::Als<TSchuelerZP10>(AktSchueler->ZP10);
        const TGruppenOptionen *d = GruppenOptionen(QStringLiteral("TFrm_NotenHolOptionen"));
        if (!zp10 || !d)
            return;
        const std::optional<QVariantMap> a =
            (*d)({{QStringLiteral("Caption"), QStringLiteral("Fächer/Leistungsdaten holen")}});
        if (!a)
            return;
        const QString art = a->value(QStringLiteral("DieNotenart")).toString();
        // The empty text must be ruled out before the loop, because art.at(0) needs at least one
        // character. Only that first character is passed on.
        if (art.isEmpty() || art == QLatin1String("?"))
            return;
        const bool leeren = a->value(QStringLiteral("VorhandeneLoeschen")).toBool();
        const int sja = l.rahmen.aktAbschnittID;
        schleife(erlaubteLD(), [&](qint64 id) {
            zp10->Aktualisiere_Daten(id, sja, leeren, art.at(0), QStringLiteral("ZP10"));
        });
    }
    if (m_engine.Progress)
        m_engine.Progress->setValue(0);
}

// Runs one step of the examination rules for the selected students. The rules engine walks the
// students itself, so it gets one comma-separated id text, and the progress comes back through
// LaufFortschritt instead of schleife().
void TFrm_GruppenInhalt::PruefungsSchrittAusfuehren(QChar modus)
{
    fuellen();
    db::Connection *c = m_engine.Verbindung();
    if (!c || !EigeneSchuleObj || TGruppenLauf::laeuft())
        return;
    const TSchulRahmen r = m_engine.Rahmen();
    rules::TPruefungsAlgorithmus *algo = rules::PruefungsAlgorithmusErzeugen(
        EigeneSchuleObj->SchulformKrz(), EigeneSchuleObj->SchulformNr(), r.aktAbschnittID, c,
        r.anzahlAbschnitte, EigeneSchuleObj->DauerUnterrichtseinheit());
    if (!algo)
        return;
    // Only the students whose grade data the user may change.
    const QList<qint64> erlaubt = erlaubteLD();
    const QString ids = idText(erlaubt);
    QString ergebnis;
    layGroupProcessLeft->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        TGruppenLauf lauf(*c);
        LaufFortschritt fortschritt(lauf);
        // The rules object receives a pointer to a local adapter. The former bar must be put back
        // before this block ends, or the object would keep a pointer to something destroyed.
        rules::TFortschritt *vorher = algo->ProgressBar();
        algo->setProgressBar(&fortschritt);
        if (r.sf == sfBK || r.sf == sfSB) {
            // At BK and SB the mode 'U' takes the ZP10 path; any other mode is set as BK_Modus
            // before the BK calculation starts. At other school forms the ZP10 path gets each mode
            // directly.
            if (modus == QLatin1Char('U')) {
                algo->AusfuehrenZP10(true, ids, ergebnis, modus);
            } else {
                algo->setBK_Modus(QString(modus));
                algo->Ausfuehren(true, ids, ergebnis, true);
            }
        } else {
            algo->AusfuehrenZP10(true, ids, ergebnis, modus);
        }
        algo->setProgressBar(vorher);
        // the rules leave their bar at 0; the run's bar and its cancel button go with the run
        lauf.fortschritt(int(erlaubt.size()), int(erlaubt.size()));
    }
    QApplication::restoreOverrideCursor();
    layGroupProcessLeft->setEnabled(true);
    if (m_engine.Progress)
        m_engine.Progress->setValue(0);
}

void TFrm_GruppenInhalt::VorlaeufigeAbschlussnoten()
{
    if (!bestaetigung(QStringLiteral(
            "Vorhandene vorläufige Abschlussnoten werden überschrieben...Trotzdem fortfahren?")))
        return;
    fuellen();
    db::Connection *c = m_engine.Verbindung();
    auto *faecher = AktSchueler ? TSchueler::Als<TSchuelerBKFaecher>(AktSchueler->BKFaecher) : nullptr;
    if (!c || !faecher)
        return;
    // The branch is read from the section the student is assigned to, not from the school's
    // current one, and only from the row with WechselNr 0.
    schleife(erlaubteLD(), [&](qint64 id) {
        const QString sgl =
            c->scalar(QStringLiteral(
                          "select LA.ASDSchulgliederung from SchuelerLernabschnittsdaten LA, Schueler S "
                          "where S.ID=? and LA.Schueler_ID=S.ID and "
                          "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and LA.WechselNr=0"),
                      {id})
                .toString();
        faecher->ZwischenNotenBerechnen(id, sgl);
    });
}

void TFrm_GruppenInhalt::AbiLeistungsdatenHolen()
{
    frei();
    // Both questions must be agreed to; declining the first skips the second.
    if (!warnung(QStringLiteral("Alle vorhandenen Abitur-Leistungsdaten werden überschrieben")) ||
        !bestaetigung(QStringLiteral("Es werden auch alle evtl. schon eingegebenen Prüfungsergebnisse "
                                     "überschrieben...Trotzdem fortfahren?")))
        return;
    fuellen();
    repaint();
    auto *abitur = AktSchueler ? TSchueler::Als<TSchuelerAbitur>(AktSchueler->Abitur) : nullptr;
    if (!abitur)
        return;
    // Every row of the list; those whose grade data the user may not change are skipped.
    QList<qint64> ids;
    // The loop's step receives only an id, so the examination regulation of each row is kept here
    // under it.
    QHash<qint64, QString> ordnung;
    for (const TAuswahlZeile &z : m_engine.AuswahlZeilen())
        if (m_engine.LeistungsdatenAendernErlaubt(z.ID, -1)) {
            ids << z.ID;
            ordnung.insert(z.ID, z.PruefOrdnung);
        }
    // Must be a named object: it spans the whole loop and ends with the method, whereas an unnamed
    // one would be gone at the end of this line.
    TSchuelerAbitur::Gruppenlauf gruppe(*abitur);
    schleife(ids, [&](qint64 id) { abitur->DatenAktualisieren(id, ordnung.value(id), true); });
    if (m_engine.Progress)
        m_engine.Progress->setValue(0);
}

// One Abitur object serves all students of the run. Its messages are collected instead of shown
// and reported together at the end, also after a cancel, since schleife() then returns normally
// and GruppenlaufBeenden() is still reached.
void TFrm_GruppenInhalt::AbiturSchleife(TAbiSchritt schritt)
{
    fuellen();
    db::Connection *c = m_engine.Verbindung();
    // Without the school's form the Abitur rules are not known.
    if (!c || !rest::DM_REST || !EigeneSchuleObj)
        return;
    upperschool::TAbitur abitur(c, upperschool::TAbitur::FachgruppenAusKatalog(*rest::DM_REST));
    abitur.SetzeSchulDaten(EigeneSchuleObj->SchulformKrz(), EigeneSchuleObj->DauerUnterrichtseinheit());
    abitur.setBelegungSFehlerIgnorieren(false);
    abitur.setZeigeMeldungen(false);
    abitur.MeldungenLeeren();
    // One question for the whole selection whether entered examination results are to go.
    abitur.GruppenlaufBeginnen();
    schleife(erlaubteLD(), [&](qint64 id) {
        // Students who cannot be loaded or are not under G8/G9 are passed over without a message
        // from here; the loop goes on with the next one.
        if (!abitur.setSchueler_ID(int(id)) || !abitur.Ist_G8G9())
            return;
        switch (schritt) {
        case TAbiSchritt::KurseMarkieren:
            abitur.KurseMarkieren();
            break;
        case TAbiSchritt::Zulassung:
            abitur.ZulassungPruefen(true);
            break;
        case TAbiSchritt::Muendlich:
            abitur.MuendlichePruefungen(true);
            break;
        case TAbiSchritt::Endergebnis:
            abitur.EndergebnisBerechnen();
            break;
        }
    });
    abitur.GruppenlaufBeenden();
    if (m_engine.Progress)
        m_engine.Progress->setValue(0);
    abitur.setZeigeMeldungen(true);
    ergebnisMelden(QStringLiteral("Abitur"), abitur.Meldungen());
}

void TFrm_GruppenInhalt::AbiturJahrSetzen()
{
    const int sja = abschnittWaehlen();
    if (sja <= 0)
        return;
    fuellen();
    db::Connection *c = m_engine.Verbindung();
    if (!c || TGruppenLauf::laeuft())
        return;
    QStringList zeilen;
    {
        TGruppenLauf lauf(*c);
        // An empty text stands for success, otherwise the database error is returned for this
        // student. Without a row in SchuelerAbitur the update matches nothing, which is no error
        // in SQL; no row is created.
        m_ergebnis = lauf.ueberSchueler(erlaubteLD(), [&](qint64 id) {
            return c->execute(QStringLiteral(
                                  "update SchuelerAbitur set Schuljahresabschnitts_ID=? where Schueler_ID=?"),
                              {sja, id})
                       ? QString()
                       : c->lastErrorText();
        });
        zeilen = m_ergebnis.meldungsZeilen(lauf.befunde());
    }
    ergebnisMelden(QStringLiteral("Abitur-Jahr setzen"), zeilen);
}

void TFrm_GruppenInhalt::MahnungenAutomatischSetzen()
{
    frei();
    if (!bestaetigung(QStringLiteral("Mahnung automatisch setzen (aufgrund mangelhafter Noten im letzten "
                                     "Halbjahreszeugnis)?")))
        return;
    fuellen();
    funktion(QStringLiteral("MahnungAutomatischSetzen"),
             {{QStringLiteral("abschnitt"), m_engine.Rahmen().aktAbschnittID}});
}

// Created without a parent, so whoever calls this must take ownership or place the window in
// another widget.
QWidget *GruppenfensterErzeugen(TGruppenAktion &engine)
{
    return new TFrm_GruppenInhalt(engine);
}

namespace {
// The engine creates the group window for kind gaUnknown.
[[maybe_unused]] const bool g_fenster = [] {
    // Runs during static initialisation, before the application object exists, so it may only
    // store the function pointer and must not create widgets. The constant exists just to trigger
    // this.
    GruppenHooks().fensterErzeugen = &GruppenfensterErzeugen;
    return true;
}();
} // namespace

} // namespace groups
