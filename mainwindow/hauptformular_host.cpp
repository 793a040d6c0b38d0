// What the mode switcher, the student object and the message hub ask of the main window, and the
// window's own operations on its panes.

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>

#include "core/datamodule/dm1.h"
#include "core/school/eigeneschule.h"
#include "core/school/schoolhooks.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/card/abschnittwechsel.h"
#include "mainwindow/card/notengitter.h"
#include "mainwindow/dialoge/zeugnisbemfenster.h"
#include "mainwindow/hauptformular_intern.h"
#include "mainwindow/kategoriefilter.h"
#include "mainwindow/layoutsitzung.h"
#include "mainwindow/nachrichtenhub.h"
#include "mainwindow/panesteuerung.h"
#include "mainwindow/schnellfilter.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/tastatur.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/markierteschueler.h"
#include "students/schueler.h"
#include "students/schuelerhost.h"
#include "students/schuelerobjekte.h"
#include "ui/datagrid.h"
#include "ui/formhelpers.h"
#include "ui/gridcolwidths.h"
#include "ui/msgdialog.h"
#include "ui/personengruppewahl.h"
#include "ui/ribbon.h"

// Order matters here: the student host and the hub have to exist before their raw pointers are
// handed out below. The panes also take the pointer m_breiten holds at this moment, so that object
// has to be created before this call.
void Tfrm_Hauptformular::NachrichtenEinrichten()
{
    m_schuelerHost = std::make_unique<SchuelerHost>(*this);
    SetSchuelerHost(m_schuelerHost.get());
    m_hub = std::make_unique<mainwindow::TNachrichtenHub>();
    // Qt runs the filter installed last first, so the window's own filter, installed further down,
    // sees an event before the hub does.
    qApp->installEventFilter(m_hub.get());
    m_panes = std::make_unique<mainwindow::TPaneSteuerung>(this, m_hub.get(), m_breiten.get(), FensterName());
    // A theme or style change reaches every window through the hub.
    m_hub->NachrichtRegistrieren(mainwindow::NACHRICHT_THEMA, [this](const QString &name) {
        m_ribbon->ThemaFarbenSetzen(name);
        mainwindow::StilFarbenAnwenden(name, this);
    });
    m_hub->NachrichtRegistrieren(mainwindow::NACHRICHT_STIL, [](const QString &name) {
        // The factory returns null for a style name it does not know, and the current style then
        // stays. A created style passes into the ownership of QApplication.
        if (QStyle *stil = QStyleFactory::create(name))
            QApplication::setStyle(stil);
    });
    // The window previews every key of its children.
    qApp->installEventFilter(this);
    // The own school asks for a person group through the program's choice dialog.
    SchoolHooks().personengruppeWaehlen = [] {
        // Without the data module there is no connection to choose from, so the answer is -1 and
        // no dialog opens.
        return DM1 ? PersonenGruppeWaehlen(DM1->connection(), QApplication::activeWindow()) : -1;
    };
}

QString Tfrm_Hauptformular::FensterName() const
{
    return QStringLiteral("Tfrm_Hauptformular");
}

TGridColWidthHandler *Tfrm_Hauptformular::Breitenhalter()
{
    return m_breiten.get();
}

// Answers 0 while the left pane does not exist. setLinkeBreite ignores 0, so a width read that
// early and handed back changes nothing.
int Tfrm_Hauptformular::LinkeBreite()
{
    return m_links ? m_links->width() : 0;
}

void Tfrm_Hauptformular::setLinkeBreite(int breite)
{
    if (!m_splitter || breite <= 0)
        return;
    // The right side gets at least 200 pixels in the request. With a splitter 1000 wide and breite
    // 300 the sizes are 300 and 700; with one only 400 wide they are 300 and 200, and QSplitter
    // scales the pair down to the room it has.
    const int gesamt = std::max(m_splitter->width(), breite + 200);
    m_splitter->setSizes({breite, gesamt - breite});
}

// Before sign-in the answer is false, whatever the right. IstAdmin follows the same rule.
bool Tfrm_Hauptformular::Darf(int recht) const
{
    return MtnUser && MtnUser->LoggedIn() && MtnUser->Darf(recht);
}

bool Tfrm_Hauptformular::IstAdmin() const
{
    return MtnUser && MtnUser->LoggedIn() && MtnUser->IsAdmin();
}

TSchulForm Tfrm_Hauptformular::Schulform() const
{
    // Callers get a school form even before the own school is loaded; sfG stands in until then.
    return EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
}

// Chooses which quick filter panel the list shows. The mode is first reduced to one of three
// cases, then the free function FilterAnsicht decides from that case, the student object's filter
// type and the user's setting.
void Tfrm_Hauptformular::FilterAnsichtAnpassen()
{
    if (!m_liste || !AktSchueler)
        return;
    // Without a mode switcher the window counts as being in student mode; the undefined and
    // creating modes are treated as the student list too.
    const TMainFormMode mode = ModeSwitcher() ? ModeSwitcher()->Mode() : MODE_Schueler;
    TFilterAnsichtModus modus = TFilterAnsichtModus::Andere;
    if (mode == MODE_Schueler || mode == MODE_UNDEFINED || mode == MODE_CREATING)
        modus = TFilterAnsichtModus::Schuelerliste;
    else if (mode == MODE_FILTER_1)
        modus = TFilterAnsichtModus::IndividuellerFilter;
    const TFilterAnsicht ansicht =
        ::FilterAnsicht(modus, AktSchueler->FilterTyp(),
                        TessilSettings && TessilSettings->FPrivateSettings.SchnellfilterTessil2);
    // A result without Aendern leaves both panels as they are, which is different from hiding
    // them.
    if (!ansicht.Aendern)
        return;
    // With the category filter the S2 panel stays hidden and Schnellfilter2 has no say. Take an
    // individual filter with only Schnellfilter2 set: here pnlSchuelerFilter is hidden, while the
    // other branch would show pnlSchuelerFilterS2.
    if (m_liste->KategorieFilter()) {
        m_liste->pnlSchuelerFilterS2->hide();
        m_liste->pnlSchuelerFilter->setVisible(ansicht.Schnellfilter1 || !ansicht.IndividuellerFilter);
    } else {
        m_liste->pnlSchuelerFilterS2->setVisible(ansicht.Schnellfilter1 || ansicht.Schnellfilter2 ||
                                                 !ansicht.IndividuellerFilter);
    }
}

// Each call does the one clean-up that art names. Other values, or a missing data module, leave
// everything as it is.
void Tfrm_Hauptformular::ModusAufraeumen(TModusAufraeumen art)
{
    // After the exchange import the list shows the students it brought.
    if (art == TModusAufraeumen::SchuelerNeuLaden && DM1 && DM1->qrySchueler) {
        // Closing first makes the query run again; the rows already held would not contain the
        // imported students.
        DM1->qrySchueler->close();
        DM1->qrySchueler->open();
    }
    // Teachers changed in their mode show in the pick lists that name them.
    if (art == TModusAufraeumen::LehrerLookups && DM1)
        for (db::Dataset *lehrer : {static_cast<db::Dataset *>(DM1->qryLehrer),
                                    static_cast<db::Dataset *>(DM1->qryAlleLehrer)})
            DM1->LookupListenAktualisieren(lehrer);
}

void Tfrm_Hauptformular::Fehlermeldung(const QString &text)
{
    ui::MessageDialog(text, ui::mtError, ui::mbOK);
}

// --- panes

void Tfrm_Hauptformular::HideRightSide()
{
    // This and the pane methods below forward to m_panes without a check, so NachrichtenEinrichten
    // has to run before the first of them is called.
    m_panes->HideRightSide();
}

void Tfrm_Hauptformular::ShowRibbon()
{
    m_panes->ShowRibbon();
}

void Tfrm_Hauptformular::HIDeRibbon()
{
    m_panes->HIDeRibbon();
}

void Tfrm_Hauptformular::ShowBackstage()
{
    m_panes->ShowBackstage();
}

void Tfrm_Hauptformular::HideBackstage()
{
    m_panes->HideBackstage();
}

void Tfrm_Hauptformular::ShowCatalogs()
{
    m_panes->ShowCatalogs();
}

void Tfrm_Hauptformular::HideCatalogs()
{
    m_panes->HideCatalogs();
}

// --- the student list and card

int Tfrm_Hauptformular::ZeigeSchuelerListe()
{
    // Without a list the result is -1, which keeps it apart from an empty list's count of 0.
    return m_liste ? m_liste->ZeigeSchuelerListe() : -1;
}

void Tfrm_Hauptformular::ZeigeSchuelerSeite(bool neuLaden)
{
    // The reload comes before the mode change, so the student rows are fresh even when the active
    // form refuses to close and the method returns early.
    if (neuLaden && DM1) {
        DM1->qrySchueler->close();
        DM1->qrySchueler->open();
    }
    // A form that refuses to close keeps its mode and what the window shows of it.
    if (ModeSwitcher() && !ModeSwitcher()->setMode(MODE_Schueler))
        return;
    // Reached only when the student mode was accepted or there is no switcher. The other panes go
    // first, then the ribbon comes back and gets its page, and the card is reset last.
    HideBackstage();
    HideCatalogs();
    ShowRibbon();
    if (m_ribbon)
        m_ribbon->setActivePage(QStringLiteral("Schüler"));
    ResetStandardPage();
}

void Tfrm_Hauptformular::ResetStandardPage()
{
    // A user without right 11, or nobody signed in, keeps the card page that is showing.
    if (m_kartei && Darf(11))
        m_kartei->ResetStandardPage();
}

QString Tfrm_Hauptformular::AusgewaehlteSchueler()
{
    return m_liste ? m_liste->AusgewaehlteSchueler() : QString();
}

void Tfrm_Hauptformular::SchuelerNameZeigen()
{
    // While the window is hidden the call does nothing, so the name has to be asked for again once
    // it shows.
    if (m_kartei && isVisible())
        m_kartei->SchuelerNameZeigen();
}

// Brings what depends on the term up to date. The class query is reopened before the category
// filter rebuilds its sources, and the student list comes last so that it is loaded under the new
// conditions.
void Tfrm_Hauptformular::AbschnittGewechselt()
{
    // The class lists of the tree are read for the new term; checked classes of the old one
    // would otherwise add no condition while the hint names them.
    if (DM1 && DM1->qryKlassen) {
        DM1->qryKlassen->close();
        DM1->qryKlassen->open();
    }
    // Without the own school the term ID passed on is 0, and Schulform supplies its default.
    if (TKategorieFilterPanel *k = m_liste ? m_liste->KategorieFilter() : nullptr)
        k->AbschnittGewechselt(
            KategorieQuellenAusSitzung(EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0, Schulform(),
                                       TessilSettings && TessilSettings->FExterneWieAktive));
    FensterTitelSetzen(); // the title names the term
    KorrektesSchuljahrPruefen();
    // While the window is still being set up, a term change does not load the list from here.
    if (m_eingerichtet)
        ZeigeSchuelerListe();
}

// The steps build on one another: the layout is applied first, then the actions are updated, and
// the catalogue menu is refilled from what remained visible. A menu that has no entries yet is
// left alone.
void Tfrm_Hauptformular::LayoutAnpassen()
{
    // The session supplies the input except for the pre-school box, whose state is read from the
    // widget. isHidden is asked because isVisible would also be false when merely a parent, such
    // as an unselected page, is not showing.
    mainwindow::TLayoutEingabe eingabe =
        mainwindow::LayoutEingabeAusSitzung(EigeneSchuleObj, MtnUser, TessilSettings);
    // "Kindergärten" follows the pre-school box that the individual-data layout shows.
    if (const auto *vor = findChild<QWidget *>(QStringLiteral("gbVorSchuleentwicklung")))
        eingabe.VorschulentwicklungSichtbar = !vor->isHidden();
    mainwindow::LayoutAnpassenUndAnwenden(this, eingabe);
    // Pages the rights opened again show when they have something to offer.
    if (m_aktionen)
        m_aktionen->Aktualisieren();
    // The catalogue menu lists the actions the layout left visible, and only those.
    if (m_backstage && m_backstage->KatalogMenu() && m_backstage->KatalogMenu()->Items().Count() > 0)
        m_backstage->KatalogMenueFuellen();
}

// The colour is taken apart byte by byte from the lowest up. A stored 33023 gives 33023 & 0xff =
// 255 for red, 128 after shifting by 8 for green and 0 after shifting by 16 for blue, an orange.
void Tfrm_Hauptformular::StatistikFelderMarkieren()
{
    if (!m_kartei || !TessilSettings)
        return;
    // A stored colour is red + 256 * green + 65536 * blue; a system colour (negative) is the
    // window text colour.
    const qint32 farbe = TessilSettings->FPrivateSettings.StatistikFarbe;
    // Every caption in bold would widen the card past its pane on a 1366 pixel screen: only the
    // marked fields change.
    ui::StatistikFelderMarkieren(m_kartei,
                                 farbe >= 0 ? QColor(farbe & 0xff, (farbe >> 8) & 0xff, (farbe >> 16) & 0xff)
                                            : m_kartei->palette().color(QPalette::WindowText),
                                 false);
}

void Tfrm_Hauptformular::FormKeyUp()
{
    // The argument tells whether the quick filter is in use; a missing list counts as in use, as
    // it does for zustand.schnellfilterAn in FormKeyDown.
    const int reichweite = mainwindow::FormKeyUp(!m_liste || !m_liste->KategorieFilter());
    // Passing the value on searches the whole widget tree for grids, so a key release that changes
    // nothing stops here.
    if (reichweite == m_kurseJGUebergreifend)
        return;
    m_kurseJGUebergreifend = reichweite;
    KursReichweiteWeitergeben();
}

void Tfrm_Hauptformular::KursReichweiteWeitergeben()
{
    // Reaches just the grids that exist below the window at this moment; a grid created later is
    // not touched by this call.
    for (mainwindow::TNotenGitterSeite *gitter : findChildren<mainwindow::TNotenGitterSeite *>())
        gitter->KurseJGUebergreifend = m_kurseJGUebergreifend;
}

// Works in three steps: the state of list, filter and focus is collected, the free function
// mainwindow::FormKeyDown decides from it without touching a widget here, and the switch carries
// the decision out. The result tells the caller whether the key is used up.
bool Tfrm_Hauptformular::FormKeyDown(QKeyEvent *event)
{
    using mainwindow::TTastenAktion;
    QWidget *grid = m_liste ? static_cast<QWidget *>(m_liste->grdSchueler) : nullptr;
    mainwindow::TTastenZustand zustand;
    zustand.schnellfilterAn = !m_liste || !m_liste->KategorieFilter();
    // Enter inside the tree commits a category's search text; elsewhere it closes the tree.
    if (TKategorieFilterPanel *k = m_liste ? m_liste->KategorieFilter() : nullptr)
        zustand.filterBaumSichtbar =
            k->BaumSichtbar() && !k->pnlFilterTree->isAncestorOf(QApplication::focusWidget());
    // The search key counts only while the search button exists and is enabled, so the keyboard
    // cannot start what the button would refuse.
    zustand.sucheFreigegeben = m_liste && m_liste->btnStArtSearch && m_liste->btnStArtSearch->isEnabled();
    zustand.gridHatFokus = grid && grid->hasFocus();
    zustand.kurseJGUebergreifend = m_kurseJGUebergreifend;
    mainwindow::TTastenErgebnis e = mainwindow::FormKeyDown(event->key(), event->modifiers(), zustand);
    // The grid's own keys (rows, insert) are the list's.
    if (e.kurseJGUebergreifend && *e.kurseJGUebergreifend != m_kurseJGUebergreifend) {
        // The member is set before the grids are told, because KursReichweiteWeitergeben reads it.
        // An empty optional means the key says nothing about the reach.
        m_kurseJGUebergreifend = *e.kurseJGUebergreifend;
        KursReichweiteWeitergeben();
    }
    switch (e.aktion) {
    case TTastenAktion::None:
    case TTastenAktion::HideFilterTree:
        if (TKategorieFilterPanel *k = m_liste->KategorieFilter())
            k->BaumVerbergen();
        break;
    // Nothing is done here for these two; whether the key travels on depends on verbraucht alone.
    case TTastenAktion::MoveRows:
    case TTastenAktion::InsertStudent:
        break;
    case TTastenAktion::RunSearch:
        m_liste->btnStArtSearchClick();
        break;
    case TTastenAktion::CloseSearchPanel:
    case TTastenAktion::OpenSearchPanel:
        // Both actions share one call, with the action itself as the flag. The cast gives null for
        // a missing grid, and the key then has no effect.
        if (auto *g = qobject_cast<DataGrid *>(grid))
            g->setSearchPanelVisible(e.aktion == TTastenAktion::OpenSearchPanel);
        break;
    case TTastenAktion::FocusGrid:
        if (grid)
            grid->setFocus();
        break;
    case TTastenAktion::ResetAndFocusName:
        ResetStandardPage();
        if (m_kartei->edName)
            m_kartei->edName->setFocus();
        break;
    }
    // Comes from the decision and not from the outcome: FocusGrid with no grid present still
    // returns what was decided.
    return e.verbraucht;
}

// Builds a fresh context for the remark editor on each call. Parts whose source is missing keep
// their defaults, so an editor opened without a student or a school still gets a valid structure.
TEditorKontext Tfrm_Hauptformular::EditorKontext()
{

    TEditorKontext k;
    // Only the rights listed here are carried over; an editor that checks a further right needs
    // its number added to this list.
    k.Benutzer = BenutzerRechteVon(MtnUser, {12, 14, 22, 23});
    k.Owner = this;
    if (EigeneSchuleObj) {
        k.Schulform = EigeneSchuleObj->SF();
        k.AktuellerAbschnitt = EigeneSchuleObj->AktAbschnittID();
    }
    if (TessilSettings)
        k.Laengen = TEditorLaengen::AusEinstellungen(*TessilSettings);
    // The fields are read only from an open, non-empty query, since there is no current student
    // row otherwise.
    if (DM1 && DM1->qrySchueler->isActive() && !DM1->qrySchueler->isEmpty()) {
        db::Dataset *s = DM1->qrySchueler;
        k.Name = s->fieldByName(QStringLiteral("Name"))->asString();
        k.Vorname = s->fieldByName(QStringLiteral("Vorname"))->asString();
        k.VorNachname = k.Vorname + QLatin1Char(' ') + k.Name;
        k.Geschlecht = s->fieldByName(QStringLiteral("Geschlecht"))->asString();
        k.Klassen_ID = s->fieldByName(QStringLiteral("Klassen_ID"))->asInteger();
    }
    if (DM2) {
        // The data sets are passed as pointers, not as copies of their rows. The editor therefore
        // works on the same current record as the card, and moving one of them moves both.
        k.Lernabschnitt = DM2->qrySchuelerLernabschnitte;
        k.Bemerkungen = DM2->qrySchuelerLeistungsBem;
        k.Leistung = DM2->qrySchuelerLeistungen;
        k.Floskeln = DM2->qryFloskeln;
        k.FloskelGruppen = DM2->qryFloskelgruppen;
        k.Faecher = DM2->qryAlleFaecher;
        if (k.Lernabschnitt->isActive() && !k.Lernabschnitt->isEmpty())
            k.Zeile = TLeistungsSchuelerZeile{
                k.Lernabschnitt->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->asInteger(),
                k.Lernabschnitt->fieldByName(QStringLiteral("Klassen_ID"))->asInteger()};
    }
    // The lock is read from the card at the time of the call, so a context kept for longer would
    // not notice a later change of term.
    if (m_kartei)
        k.NotenGesperrt = AktAbschnittZustand(*m_kartei).Gesperrt;
    if (DM1) {
        k.Vermerk = DM1->qrySchuelerVermerke;
        k.Jahrgaenge = DM1->qryEigeneSchule_Jahrgaenge;
    }
    k.ZeugnisBemNeuLaden = [] { mainwindow::ZeugnisBemAktualisieren(); };
    return k;
}

void Tfrm_Hauptformular::ShowEditor(const QString &feldName)
{
    // The leading colons in the call below pick the free function; without them the member would
    // call itself lookup-wise first and not match the two arguments.
    TEditorKontext k = EditorKontext();
    ::ShowEditor(feldName, k);
}

void Tfrm_Hauptformular::pmnuEditorClick()
{
    // The pop-up entry carries no memo of its own, so the focus decides. With the focus on another
    // kind of widget nothing opens.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()))
        EditorFuerMemo(memo);
}

void Tfrm_Hauptformular::EditorFuerMemo(QPlainTextEdit *memo)
{
    if (!memo)
        return;
    TEditorKontext k = EditorKontext();
    // The memo's object name tells the editor which field is meant. Any result other than
    // Gespeichert leaves the memo's text alone.
    if (::pmnuEditorClick(memo->objectName(), k) != TEditorErgebnis::Gespeichert || !DM2)
        return;
    // The memo shows the stored text at once: leaving it would otherwise write its old text back.
    const QString feld = memo->property("feld").toString();
    // The property "feld" names the column behind the memo. ZeugnisBem is read from the term
    // record, the other remarks from the remark query.
    db::Dataset *d = feld == QLatin1String("ZeugnisBem") ? static_cast<db::Dataset *>(DM2->qrySchuelerLernabschnitte)
                                                          : DM2->qrySchuelerLeistungsBem;
    // The memo is emptied when the query is closed, has no row or lacks the column, so no text of
    // another record stays in it.
    const db::Field *f = d && d->isActive() && !d->isEmpty() ? d->findField(feld) : nullptr;
    memo->setPlainText(f ? f->asString() : QString());
}

namespace {

// A double-click on a remark memo opens the remark editor, as the memo's pop-up entry does.
class TMemoDoppelklick : public QObject
{
public:
    // The window is the parent, so the filter is deleted with it and m_fenster stays valid for the
    // filter's whole life.
    explicit TMemoDoppelklick(Tfrm_Hauptformular *fenster) : QObject(fenster), m_fenster(fenster) {}
    bool eventFilter(QObject *objekt, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        // The filter is installed on the memo's viewport, because that is where a scroll area
        // receives its mouse events. The memo itself is the viewport's parent.
        auto *memo = qobject_cast<QPlainTextEdit *>(objekt->parent());
        if (!memo)
            return false;
        m_fenster->EditorFuerMemo(memo);
        // Using up the event keeps the memo from also selecting the word under the pointer.
        return true;
    }

private:
    Tfrm_Hauptformular *m_fenster;
};

} // namespace

// May run more than once: the entries are found again by their object names, and a grid or memo
// that already has its entry gets neither a second one nor a second event filter.
void Tfrm_Hauptformular::KartenBefehleEinrichten()
{
    if (!m_kartei || !m_aktionen)
        return;
    // The guardian grid's pop-up copies the current guardian's address.
    if (auto *erz = m_kartei->findChild<QWidget *>(QStringLiteral("grdErz"));
        erz && !erz->findChild<QAction *>(QStringLiteral("mniErzAdresseKopieren")))
        if (QAction *tabelle = m_aktionen->Aktion(QStringLiteral("Act_Erzieherdaten_InZwischenablage"))) {
            // The grid gets an action of its own that merely passes the click on, so its name and
            // place can differ from the table's action.
            auto *eintrag = new QAction(tabelle->text(), erz);
            eintrag->setObjectName(QStringLiteral("mniErzAdresseKopieren"));
            // The table's action can be deleted while the grid still shows its entry; the guarded
            // pointer then becomes null. Its enabled state is checked at the click because the
            // entry does not mirror it.
            QPointer<QAction> ziel(tabelle);
            connect(eintrag, &QAction::triggered, this, [this, ziel] {
                if (ziel && ziel->isEnabled() && m_aktionen)
                    m_aktionen->Ausfuehren(ziel);
            });
            erz->addAction(eintrag);
            // Only with this policy does Qt build the pop-up from the widget's own actions.
            erz->setContextMenuPolicy(Qt::ActionsContextMenu);
        }
    // The remark memos: "Editor aufrufen" beside the text entries of their pop-up, and the double-click.
    auto *doppelklick = new TMemoDoppelklick(this);
    for (QPlainTextEdit *memo : m_kartei->findChildren<QPlainTextEdit *>()) {
        // Memos for which no editor field is known keep their normal pop-up and double-click.
        if (EditorFeldFuerMemo(memo->objectName()).isEmpty() ||
            memo->findChild<QAction *>(QStringLiteral("pmnuEditor")))
            continue;
        auto *editor = new QAction(QStringLiteral("Editor aufrufen"), memo);
        editor->setObjectName(QStringLiteral("pmnuEditor"));
        // Capturing the raw memo pointer holds because the action is the memo's child and cannot
        // outlive it.
        connect(editor, &QAction::triggered, this, [this, memo] { EditorFuerMemo(memo); });
        // The signal used below is sent only under this policy; under the default one the memo
        // would open its standard menu itself.
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(memo, &QWidget::customContextMenuRequested, memo, [this, memo, editor](const QPoint &pos) {
            // Each request gets a new menu, since the standard entries depend on the selection and
            // clipboard of the moment. The caller owns it.
            QMenu *menu = memo->createStandardContextMenu(pos);
            menu->setObjectName(QStringLiteral("pumRichEdit"));
            // under the grade lock these memos offer their text only, without the editor
            if (!EditorBeiNotensperreAus(memo->objectName()) || !EditorKontext().NotenGesperrt) {
                menu->addSeparator();
                // The action still belongs to the memo, so deleting the menu does not delete it
                // and it can be added again next time.
                menu->addAction(editor);
            }
            // popup returns at once while the menu is still open, so the menu has to delete itself
            // when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(memo->mapToGlobal(pos));
        });
        memo->viewport()->installEventFilter(doppelklick);
    }
}
