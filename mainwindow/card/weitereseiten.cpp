/*
 * Builds three pages of the student card: remarks, career information and further addresses. Each
 * page creates its widgets in the constructor and gets its datasets and visible columns in
 * Einrichten; where buttons depend on a registered dialog, Zeigen sets their visibility. The pages
 * hold no records of their own: grids, combos and handlers work on the shared queries of DM1 and
 * DM2, so a filter or a change of row made in one place shows in the others. The contact catalogue
 * is narrowed to one address while its pick list is open and widened again when it closes. Dialogs
 * are started by name, and the queries they may have changed are read again afterwards.
 */
#include "mainwindow/card/weitereseiten.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "core/datamodule/dm1.h"
#include "core/db/datasource.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/karteinavigator.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/spaltenwahl.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "ui/auswahlausliste.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// The object name lets other code find the grid with findChild. The dataset is set later, in
// Einrichten.
DataGrid *listenGitter(const char *name, QWidget *parent)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// Puts the content into a titled box. The box becomes the content's Qt parent, so it deletes the
// content with itself, whatever parent the content had before. Without a name the box stays
// without an object name.
QGroupBox *gruppe(const QString &titel, QWidget *inhalt, QWidget *parent, const char *name = nullptr)
{
    auto *gb = new QGroupBox(titel, parent);
    if (name)
        gb->setObjectName(QString::fromLatin1(name));
    auto *l = new QVBoxLayout(gb);
    l->setContentsMargins(4, 4, 4, 4);
    inhalt->setParent(gb);
    l->addWidget(inhalt);
    return gb;
}

// The pick list of contact persons asks before it opens.
class TAufklappListe : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // May refuse the opening by returning false. When no function is set, the list opens without
    // asking.
    std::function<bool()> VorAufklappen;
    // Runs after the list has closed, so it can undo what VorAufklappen prepared.
    std::function<void()> NachZuklappen;
    void showPopup() override
    {
        // Asked before the base class opens anything, so a refusal shows no popup at all, and
        // entries refilled by the callback are already in place when the popup is laid out.
        if (VorAufklappen && !VorAufklappen())
            return;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (NachZuklappen)
            NachZuklappen();
    }
};

} // namespace

// ---------------------------------------------------------------- remarks

void VermerkArtFilterSetzen(db::Dataset &vermerke, DataGrid *grid, int vermerkArtID)
{
    // IDs above 0 filter, for example 3 gives "VermerkArt_ID=3"; 0 or less means no filter, which
    // is how FilterAusschalten uses this function.
    if (vermerkArtID > 0) {
        // a number of the catalogue, never typed text
        vermerke.setFilter(QStringLiteral("VermerkArt_ID=%1").arg(vermerkArtID));
        vermerke.setFiltered(true);
    } else {
        // Switched off before the text is emptied, so no empty condition is applied while
        // filtering is still on.
        vermerke.setFiltered(false);
        vermerke.setFilter(QString());
    }
    // The heading tells the user that remarks may be hidden. The grid is optional; without it only
    // the dataset changes.
    if (grid)
        grid->setColumnTitle(QStringLiteral("VermerkArt"),
                             vermerkArtID > 0 ? QStringLiteral("Art (gefiltert)") : QStringLiteral("Art"));
}

TVermerkeSeite::TVermerkeSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlVermerke"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    grdVermerkeExt = listenGitter("grdVermerkeExt", this);
    // Marks the remark column as long text; the same column gets its own double-click handling in
    // Doppelklick.
    grdVermerkeExt->setMemoColumn(QStringLiteral("Bemerkung"));
    navSchuelerVermerke = new TKarteiNavigator("navSchuelerVermerke", grdVermerkeExt, this);
    lay->addWidget(navSchuelerVermerke);
    lay->addWidget(grdVermerkeExt, 1);
    actFilterSetzen = new QAction(QStringLiteral("Filter auf \"Vermerkart\" setzen"), this);
    actFilterAus = new QAction(QStringLiteral("Filter ausschalten"), this);
    // With this policy Qt builds the context menu from the actions added to the grid, so no menu
    // code is needed here.
    grdVermerkeExt->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdVermerkeExt->addAction(actFilterSetzen);
    grdVermerkeExt->addAction(actFilterAus);
    connect(actFilterSetzen, &QAction::triggered, this, &TVermerkeSeite::FilterSetzen);
    connect(actFilterAus, &QAction::triggered, this, &TVermerkeSeite::FilterAusschalten);
    // before the grid's own editing starts on the remark
    grdVermerkeExt->viewport()->installEventFilter(this);
}

// Returns true only for a valid cell of the remark column; the event filter then swallows the
// double-click. Other cells return false and keep the grid's normal behaviour.
bool TVermerkeSeite::Doppelklick(const QModelIndex &zelle)
{
    if (!zelle.isValid() ||
        ui::columnFieldName(grdVermerkeExt, zelle.column()).compare(QLatin1String("Bemerkung"), Qt::CaseInsensitive) != 0)
        return false;
    // Makes the clicked cell current first, so the grid already stands on that remark when the
    // editor is called.
    grdVermerkeExt->setCurrentIndex(zelle);
    // The main window is looked up through the top-level window. If the page sits in another
    // window, no editor opens, but the double-click still counts as handled.
    if (auto *haupt = qobject_cast<Tfrm_Hauptformular *>(window()))
        haupt->ShowEditor(QStringLiteral("BemerkungSchuelerVermerke"));
    return true;
}

bool TVermerkeSeite::eventFilter(QObject *o, QEvent *e)
{
    // Qt item views receive mouse events on their viewport, so the filter watches that and not the
    // grid. The event position is already in viewport coordinates, which indexAt expects.
    // Returning true keeps the event from the grid.
    if (o == grdVermerkeExt->viewport() && e->type() == QEvent::MouseButtonDblClick &&
        Doppelklick(grdVermerkeExt->indexAt(static_cast<QMouseEvent *>(e)->position().toPoint())))
        return true;
    return TKarteiSeitenInhalt::eventFilter(o, e);
}

void TVermerkeSeite::Einrichten(TSchuelerKartei &kartei)
{
    // Without the data module the grid gets no dataset and stays empty. The dataset is set before
    // the navigator is bound and the columns are chosen.
    grdVermerkeExt->setDataset(DM1 ? DM1->qrySchuelerVermerke : nullptr);
    navSchuelerVermerke->Binden(kartei);
    SpaltenWaehlen(grdVermerkeExt, {{QStringLiteral("Datum"), QStringLiteral("Datum")},
                                    {QStringLiteral("VermerkArt"), QStringLiteral("Art")},
                                    {QStringLiteral("Bemerkung"), QStringLiteral("Vermerk")},
                                    {QStringLiteral("AngelegtVon"), QStringLiteral("Angelegt von")}});
}

// Lets the user pick a kind of remark from the catalogue and shows only remarks of that kind. The
// catalogue query is opened on first use; if that fails, nothing changes.
void TVermerkeSeite::FilterSetzen()
{
    if (!DM1)
        return;
    db::Query *arten = DM1->qryVermerkArt;
    if (!arten->isActive() && !arten->open())
        return;
    TFrm_AuswahlAusListe dlg(this);
    dlg.setWindowTitle(QStringLiteral("VermerkArt auswählen"));
    dlg.setDataset(arten);
    // Shown column, its title and the search field all refer to the catalogue's text; the ID is
    // not shown but is read from the row afterwards.
    dlg.GrIDFields = QStringLiteral("Bezeichnung");
    dlg.GrIDTitles = QStringLiteral("Vermerkart");
    dlg.SearchFields = QStringLiteral("Bezeichnung");
    // Cancelling, or accepting with an empty catalogue, leaves a filter that is already set
    // untouched.
    if (ui::execModal(&dlg) != QDialog::Accepted || arten->isEmpty())
        return;
    // The choice comes back through the catalogue query itself: its current row after the dialog
    // is the chosen kind.
    VermerkArtFilterSetzen(*DM1->qrySchuelerVermerke, grdVermerkeExt,
                           arten->fieldByName(QStringLiteral("ID"))->asInteger());
}

void TVermerkeSeite::FilterAusschalten()
{
    if (DM1)
        VermerkArtFilterSetzen(*DM1->qrySchuelerVermerke, grdVermerkeExt, 0);
}

TESSIL_KARTEI_SEITE("tsVermerke", 0, TVermerkeSeite);

// ---------------------------------------------------------------- career information

void FuelleBemCombos(QWidget *kartei)
{
    if (!kartei || !DM1)
        return;
    // Both combos are searched by object name anywhere below the card, since they belong to other
    // pages. Either may be missing; the function gives up only when neither exists.
    auto *ls = kartei->findChild<QComboBox *>(QStringLiteral("cbxLSBem"));
    auto *entlass = kartei->findChild<QComboBox *>(QStringLiteral("cbxEntlassBem"));
    if (!ls && !entlass)
        return;
    db::Query *q = DM1->qryEntlassgrund;
    if (!q->isActive() && !q->open())
        return;
    QStringList gruende;
    // Bound controls are held still while the rows are read. Reading by row number leaves the
    // query's current record where it is.
    q->disableControls();
    const int bez = q->fieldIndex(QStringLiteral("Bezeichnung"));
    // If the column is missing, bez is negative and the loop does not run, so the reasons stay
    // empty instead of a wrong column being read.
    for (int r = 0; bez >= 0 && r < q->recordCount(); ++r)
        gruende << q->rowValue(r, bez).toString();
    q->enableControls();
    for (QComboBox *c : {ls, entlass}) {
        if (!c)
            continue;
        // Clearing the combo would lose the text, so it is kept and put back afterwards. In an
        // editable combo this also restores a reason that is not in the catalogue.
        const QString text = c->currentText();
        c->clear();
        c->addItems(gruende);
        c->setCurrentText(text);
    }
}

// The grid stores the section as 1 or 2 but shows the school's own names for them. Both the "from"
// and "to" columns share one list, so a stored 2 reads the same in either. Without the school
// object the grid keeps its plain values.
void FuelleCombos(DataGrid *grdSprachfolge)
{
    if (!grdSprachfolge || !EigeneSchuleObj)
        return;
    const DataGrid::ValueList abschnitte = {{QStringLiteral("1"), EigeneSchuleObj->BezAbschnitt1()},
                                            {QStringLiteral("2"), EigeneSchuleObj->BezAbschnitt2()}};
    grdSprachfolge->setValueList(QStringLiteral("AbschnittVon"), abschnitte);
    grdSprachfolge->setValueList(QStringLiteral("AbschnittBis"), abschnitte);
}

TLaufbahnSeite::TLaufbahnSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlLaufbahnInfo"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    grdSprachfolge = listenGitter("grdSprachfolge", this);
    grdSprachpruefungenHSU = listenGitter("grdSprachpruefungenHSU", this);
    grdSprachpruefungenFSP = listenGitter("grdSprachpruefungenFSP", this);
    grdAbschluesse = listenGitter("grdAbschluesse", this);
    // Qualifications are only displayed here; unlike the other three grids, this one gets no
    // navigator.
    grdAbschluesse->setReadOnly(true);
    auto *sprachen = new QWidget(this);
    auto *sl = new QVBoxLayout(sprachen);
    sl->setContentsMargins(0, 0, 0, 0);
    // The navigator gets the grid it steers in its constructor, so the grid has to exist first.
    navSprachenfolge = new TKarteiNavigator("navSprachenfolge", grdSprachfolge, sprachen);
    sl->addWidget(navSprachenfolge);
    sl->addWidget(grdSprachfolge, 1);
    btnReferenzniveau = new QPushButton(QStringLiteral("Referenzniveau berechnen"), sprachen);
    btnReferenzniveau->setObjectName(QStringLiteral("btnReferenzniveauBerechnen"));
    sl->addWidget(btnReferenzniveau, 0, Qt::AlignLeft);
    lay->addWidget(gruppe(QStringLiteral("Sprachenfolge"), sprachen, this, "gbSprachenfolge"), 2);
    // each exam list with its own navigator above the grid
    const auto mitNavigator = [this](const char *name, DataGrid *gitter, TKarteiNavigator *&nav) {
        // Returns the box content and, through the reference nav, also stores the new navigator in
        // the page's member, which Einrichten needs for binding.
        auto *inhalt = new QWidget(this);
        auto *il = new QVBoxLayout(inhalt);
        il->setContentsMargins(0, 0, 0, 0);
        nav = new TKarteiNavigator(name, gitter, inhalt);
        il->addWidget(nav);
        il->addWidget(gitter, 1);
        return inhalt;
    };
    auto *pruefungen = new QHBoxLayout;
    pruefungen->addWidget(gruppe(QStringLiteral("Herkunftssprachlicher Unterricht"),
                                 mitNavigator("navSprachpruefungen_HSU", grdSprachpruefungenHSU,
                                              navSprachpruefungenHSU),
                                 this, "gbSprachpruefungen_HSU"));
    pruefungen->addWidget(gruppe(QStringLiteral("Sprachfeststellungsprüfungen"),
                                 mitNavigator("navSprachpruefungen_FSP", grdSprachpruefungenFSP,
                                              navSprachpruefungenFSP),
                                 this, "gbSprachpruefungen_FSP"));
    lay->addLayout(pruefungen, 1);
    lay->addWidget(gruppe(QStringLiteral("Abschlüsse"), grdAbschluesse, this, "gbAbschluesse"), 1);
    connect(btnReferenzniveau, &QPushButton::clicked, this, &TLaufbahnSeite::ReferenzniveauBerechnen);
}

void TLaufbahnSeite::Einrichten(TSchuelerKartei &kartei)
{
    // Gets the whole card and not just this page, because the reason combos sit on other pages. It
    // fills whichever of them exist at this moment.
    FuelleBemCombos(&kartei);
    if (DM2) {
        // The grid takes the dataset behind the data source and not the query directly; without a
        // data source it stays empty.
        grdSprachfolge->setDataset(
            DM2->dsSchuelerSprachenfolgeMem ? DM2->dsSchuelerSprachenfolgeMem->dataset() : nullptr);
        grdSprachpruefungenHSU->setDataset(DM2->qrySchuelerSP_HSU);
        // Here the plain query stands in when there is no data source, so the exam list still has
        // its rows.
        grdSprachpruefungenFSP->setDataset(DM2->dsSchuelerSP_FSPMem ? DM2->dsSchuelerSP_FSPMem->dataset()
                                                                    : DM2->qrySchuelerSP_FSP);
        grdAbschluesse->setDataset(DM2->qrySchuelerAbschluesse);
    }
    SpaltenWaehlen(grdSprachfolge, {{QStringLiteral("Sprache"), QStringLiteral("Sprache")},
                                    {QStringLiteral("ReihenfolgeNr"), QStringLiteral("Folge")},
                                    {QStringLiteral("ASDJahrgangVon"), QStringLiteral("von Jg.")},
                                    {QStringLiteral("AbschnittVon"), QStringLiteral("Abschnitt")},
                                    {QStringLiteral("ASDJahrgangBis"), QStringLiteral("bis Jg.")},
                                    {QStringLiteral("AbschnittBis"), QStringLiteral("Abschnitt")},
                                    {QStringLiteral("Referenzniveau"), QStringLiteral("Referenzniveau")}});
    // the two language exams: the kind flags stay out of sight, the mirror shows which compulsory
    // language an assessment exam can replace
    const TSpalten pruefung{{QStringLiteral("Sprache"), QStringLiteral("Sprache")},
                            {QStringLiteral("ASDJahrgang"), QStringLiteral("Jg.")},
                            {QStringLiteral("Pruefungsdatum"), QStringLiteral("Prüfungsdatum")},
                            {QStringLiteral("Anspruchsniveau_ID"), QStringLiteral("Anspruchsniveau")},
                            {QStringLiteral("NotePruefung"), QStringLiteral("Note")},
                            {QStringLiteral("Referenzniveau"), QStringLiteral("Referenzniveau")}};
    SpaltenWaehlen(grdSprachpruefungenHSU, pruefung);
    // Appends the extra column to a copy, so the list shared with the other exam grid stays
    // unchanged.
    SpaltenWaehlen(grdSprachpruefungenFSP,
                   TSpalten(pruefung) << qMakePair(QStringLiteral("Ersetzt"), QStringLiteral("Ersetzt")));
    // The stored number is shown as text: 2 appears as "2. Pflichtfremdsprache".
    grdSprachpruefungenFSP->setValueList(QStringLiteral("Ersetzt"),
                                         {{QStringLiteral("1"), QStringLiteral("1. Pflichtfremdsprache")},
                                          {QStringLiteral("2"), QStringLiteral("2. Pflichtfremdsprache")},
                                          {QStringLiteral("3"), QStringLiteral("Wahlpflichtfremdsprache")}});
    SpaltenWaehlen(grdAbschluesse, {{QStringLiteral("JahrText"), QStringLiteral("Schuljahr")},
                                    {QStringLiteral("ASDJahrgang"), QStringLiteral("Jg.")},
                                    {QStringLiteral("Abschluss"), QStringLiteral("Abschluss")},
                                    {QStringLiteral("Abschluss_B"), QStringLiteral("Berufsbezogen")},
                                    {QStringLiteral("PruefOrdnung"), QStringLiteral("Prüfungsordnung")}});
    FuelleCombos(grdSprachfolge);
    // Bound last, once the grids have their datasets and columns.
    for (TKarteiNavigator *nav : {navSprachenfolge, navSprachpruefungenHSU, navSprachpruefungenFSP})
        nav->Binden(kartei);
}

void TLaufbahnSeite::Zeigen()
{
    // the calculator belongs to a later module
    btnReferenzniveau->setVisible(StartDialogRegistriert(QString::fromLatin1(DlgReferenzniveau)));
}

// Runs the calculator for the student who is current in DM1's student query. Without an open query
// or an ID there is nobody to calculate for, so it returns before starting the dialog.
void TLaufbahnSeite::ReferenzniveauBerechnen()
{
    db::Field *id =
        DM1 && DM1->qrySchueler->isActive() ? DM1->qrySchueler->findField(QStringLiteral("ID")) : nullptr;
    if (!id || id->isNull())
        return;
    StartDialogAufrufen(QString::fromLatin1(DlgReferenzniveau),
                        {{QStringLiteral("Schueler_ID"), id->value()}});
    // The language sequence is read again whatever the dialog returned, so values it wrote can
    // appear. A query that was closed stays closed.
    if (DM2 && DM2->qrySchuelerSprachenfolge->isActive()) {
        DM2->qrySchuelerSprachenfolge->close();
        DM2->qrySchuelerSprachenfolge->open();
    }
}

TESSIL_KARTEI_SEITE("tsLaufbahnInfo", 0, TLaufbahnSeite);

// ---------------------------------------------------------------- further addresses

TWeitereAdressenSeite::TWeitereAdressenSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlWeitereAdressen"));
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(4, 4, 4, 4);
    // the student's companies; the editing rules open and close the group as a whole
    auto *gbBeschaeftigung = new QGroupBox(QStringLiteral("Beschäftigung"), this);
    gbBeschaeftigung->setObjectName(QStringLiteral("gbBeschaeftigung"));
    aussen->addWidget(gbBeschaeftigung);
    auto *lay = new QVBoxLayout(gbBeschaeftigung);
    lay->setContentsMargins(4, 4, 4, 4);
    grdAllgAdr = listenGitter("grdAllgAdr", this);
    lay->addWidget(grdAllgAdr, 1);
    auto *zeile = new QHBoxLayout;
    auto *liste = new TAufklappListe(this);
    // Opening first narrows the catalogue to the address of the current row; without an address
    // the list stays closed.
    liste->VorAufklappen = [this] { return AnsprechpartnerAufklappen(); };
    liste->NachZuklappen = [this] { AnsprechpartnerZuklappen(); };
    lcbxAnsprechpartner = liste;
    lcbxAnsprechpartner->setObjectName(QStringLiteral("lcbxAnsprechpartner"));
    lcbxAnsprechpartner->setMinimumWidth(240);
    btnAnsprechpartnerInfo = new QPushButton(QStringLiteral("i"), this);
    btnAnsprechpartnerInfo->setObjectName(QStringLiteral("btnAnsprechpartnerInfo"));
    btnAnsprechpartnerHinzu = new QPushButton(QStringLiteral("+"), this);
    btnAnsprechpartnerHinzu->setObjectName(QStringLiteral("btnAnsprechpartnerHinzu"));
    for (QPushButton *b : {btnAnsprechpartnerInfo, btnAnsprechpartnerHinzu})
        b->setFixedWidth(28);
    btnAllgAdrHoch = new QPushButton(QStringLiteral("▲"), this);
    btnAllgAdrHoch->setObjectName(QStringLiteral("btnAllgAdrHoch"));
    btnAllgAdrHoch->setToolTip(QStringLiteral("Adresse nach oben"));
    btnAllgAdrRunter = new QPushButton(QStringLiteral("▼"), this);
    btnAllgAdrRunter->setObjectName(QStringLiteral("btnAllgAdrRunter"));
    btnAllgAdrRunter->setToolTip(QStringLiteral("Adresse nach unten"));
    for (QPushButton *b : {btnAllgAdrHoch, btnAllgAdrRunter}) {
        b->setFixedWidth(28);
        zeile->addWidget(b);
    }
    connect(btnAllgAdrHoch, &QPushButton::clicked, this, [] {
        if (AktSchueler && AktSchueler->AllgemeinAdresse)
            AktSchueler->AllgemeinAdresse->EinsRunter();
    });
    connect(btnAllgAdrRunter, &QPushButton::clicked, this, [] {
        if (AktSchueler && AktSchueler->AllgemeinAdresse)
            AktSchueler->AllgemeinAdresse->EinsHoch();
    });
    zeile->addSpacing(12);
    zeile->addWidget(new QLabel(QStringLiteral("Ansprechpartner"), this));
    zeile->addWidget(lcbxAnsprechpartner);
    zeile->addWidget(btnAnsprechpartnerInfo);
    zeile->addWidget(btnAnsprechpartnerHinzu);
    zeile->addStretch(1);
    lay->addLayout(zeile);
    connect(btnAnsprechpartnerInfo, &QPushButton::clicked, this, &TWeitereAdressenSeite::AnsprechpartnerInfo);
    connect(btnAnsprechpartnerHinzu, &QPushButton::clicked, this,
            &TWeitereAdressenSeite::AnsprechpartnerHinzu);
    // Qt sends activated only for a choice by the user, not for setCurrentIndex. Refilling the
    // combo therefore does not write anything to the address row.
    connect(lcbxAnsprechpartner, &QComboBox::activated, this, [this](int i) {
        db::Query *q = DM1 ? DM1->qrySchueler_AllgAdr : nullptr;
        const TKarteiEingabe e = m_kartei ? m_kartei->Eingabe() : TKarteiEingabe();
        // Writing needs an address row and one of three rights: administrator, class teacher or
        // right 12. Without a card the default rights apply.
        if (!q || q->isEmpty() || i < 0 || !(e.IsAdmin || e.IstKlassenlehrer || e.darf(12)))
            return;
        // A row in browse state has to be put into edit first. If it is already being edited, the
        // contact joins those pending changes and is posted with them.
        if (q->state() == db::DatasetState::Browse && !q->edit())
            return;
        // The entry carries the contact's ID as its item data; the visible text is not stored.
        q->fieldByName(QStringLiteral("Ansprechpartner_ID"))->setValue(lcbxAnsprechpartner->itemData(i));
        // When posting fails, cancel takes the row out of edit state again; this drops its other
        // pending changes too.
        if (!q->post())
            q->cancel();
    });
}

void TWeitereAdressenSeite::Einrichten(TSchuelerKartei &kartei)
{
    // Kept so that the handler of the contact list can ask the card for the rights at the time of
    // each choice.
    m_kartei = &kartei;
    grdAllgAdr->setDataset(DM1 ? DM1->qrySchueler_AllgAdr : nullptr);
    // the address's data by title; the keys and the sort position stay out of sight
    SpaltenWaehlen(grdAllgAdr, {{QStringLiteral("AdressArt"), QStringLiteral("Adressart")},
                                {QStringLiteral("Name"), QStringLiteral("Name")},
                                {QStringLiteral("AnSchrift"), QStringLiteral("Anschrift")},
                                {QStringLiteral("Telefon1"), QStringLiteral("Telefon 1")},
                                {QStringLiteral("Telefon2"), QStringLiteral("Telefon 2")},
                                {QStringLiteral("Fax"), QStringLiteral("Fax")},
                                {QStringLiteral("EMail"), QStringLiteral("E-Mail")},
                                {QStringLiteral("Branche"), QStringLiteral("Branche")},
                                {QStringLiteral("Ausbilder"), QStringLiteral("Ausbilder")},
                                {QStringLiteral("Vertragsende"), QStringLiteral("Vertragsende")},
                                {QStringLiteral("AusbildungsBetrieb"), QStringLiteral("Ausbildungsbetrieb")},
                                {QStringLiteral("PraktikumsBetrieb"), QStringLiteral("Praktikumsbetrieb")},
                                {QStringLiteral("Bemerkungen"), QStringLiteral("Bemerkungen")}});
}

void TWeitereAdressenSeite::Zeigen()
{
    // the contact-person window belongs to a later module
    const bool dialog = StartDialogRegistriert(QString::fromLatin1(DlgAnsprechpartner));
    // Both buttons need the same dialog and so appear or vanish together. The pick list stays
    // usable without it.
    btnAnsprechpartnerInfo->setVisible(dialog);
    btnAnsprechpartnerHinzu->setVisible(dialog);
    // Refilled on each showing, so that the selection follows the current address row.
    ansprechpartnerFuellen();
}

// Reads one field of the current address row. No data module, a closed or empty query, an unknown
// field and a null value all give an invalid QVariant, so callers need just one isValid test.
static QVariant allgAdrWert(const char *feld)
{
    db::Query *q = DM1 ? DM1->qrySchueler_AllgAdr : nullptr;
    const db::Field *f =
        q && q->isActive() && !q->isEmpty() ? q->findField(QString::fromLatin1(feld)) : nullptr;
    return f && !f->isNull() ? f->value() : QVariant();
}

void TWeitereAdressenSeite::ansprechpartnerFuellen()
{
    // Cleared before the catalogue is checked, so a catalogue that cannot be opened leaves an
    // empty list and not old entries.
    lcbxAnsprechpartner->clear();
    db::Query *alle = DM1 ? DM1->qryAlleAnsprechpArtner : nullptr;
    if (!alle || (!alle->isActive() && !alle->open()))
        return;
    const int id = alle->fieldIndex(QStringLiteral("ID"));
    const int name = alle->fieldIndex(QStringLiteral("Name"));
    const int vorname = alle->fieldIndex(QStringLiteral("Vorname"));
    // Takes the rows the catalogue currently offers. The same loop thus fills the narrowed list
    // while it is open and the full list at other times.
    for (int r = 0; r < alle->recordCount(); ++r) {
        QString text = alle->rowValue(r, name).toString();
        // The first name follows after a comma, as in "Name, Vorname". If it is empty or the
        // column is missing, the name stands alone without a trailing comma.
        if (vorname >= 0 && !alle->rowValue(r, vorname).toString().isEmpty())
            text += QStringLiteral(", ") + alle->rowValue(r, vorname).toString();
        lcbxAnsprechpartner->addItem(text, alle->rowValue(r, id));
    }
    // Selects the contact stored in the address row. If none is stored or it is not in the list,
    // findData gives -1 and nothing is selected.
    lcbxAnsprechpartner->setCurrentIndex(lcbxAnsprechpartner->findData(allgAdrWert("Ansprechpartner_ID")));
}

// Runs just before the pick list opens and decides whether it may. With address 7, the catalogue
// is filtered to "Adresse_ID=7" and the combo refilled, so only contacts of that address can be
// chosen.
bool TWeitereAdressenSeite::AnsprechpartnerAufklappen()
{
    const QVariant adresse = allgAdrWert("Adresse_ID");
    if (!adresse.isValid()) {
        ui::MessageDialog(QStringLiteral("Keine Adresse eingetragen"), ui::mtError, ui::mbOK);
        return false;
    }
    // No null check is needed: a valid address can only have been read through DM1.
    db::Query *alle = DM1->qryAlleAnsprechpArtner;
    // the key is a number of the row, never typed text
    alle->setFilter(QStringLiteral("Adresse_ID=%1").arg(adresse.toLongLong()));
    alle->setFiltered(true);
    ansprechpartnerFuellen();
    return true;
}

// Lifts the address filter from the shared catalogue once the list has closed. The combo is
// deliberately not refilled here: a choice is reported by its index, which has to match the
// entries the user saw.
void TWeitereAdressenSeite::AnsprechpartnerZuklappen()
{
    if (!DM1)
        return;
    DM1->qryAlleAnsprechpArtner->setFiltered(false);
    DM1->qryAlleAnsprechpArtner->setFilter(QString());
}

void TWeitereAdressenSeite::AnsprechpartnerInfo()
{
    const QVariant id = allgAdrWert("Ansprechpartner_ID");
    if (!id.isValid()) {
        ui::MessageDialog(QStringLiteral("Kein Ansprechpartner eingetragen"), ui::mtError, ui::mbOK);
        return;
    }
    // The dialog gets both the address and the contact, so it can open on the existing record.
    if (StartDialogAufrufen(
            QString::fromLatin1(DlgAnsprechpartner),
            {{QStringLiteral("Adresse_ID"), allgAdrWert("Adresse_ID")}, {QStringLiteral("ID"), id}})) {
        // Closing the catalogue makes the refill open it again, which brings changed names into
        // the list.
        DM1->qryAlleAnsprechpArtner->close();
        ansprechpartnerFuellen();
    }
}

// Creates a contact for the current address, enters it in the address row and rebuilds the pick
// list. An address is required because the new contact is tied to it.
void TWeitereAdressenSeite::AnsprechpartnerHinzu()
{
    const QVariant adresse = allgAdrWert("Adresse_ID");
    if (!adresse.isValid()) {
        ui::MessageDialog(QStringLiteral("Keine Adresse eingetragen"), ui::mtError, ui::mbOK);
        return;
    }
    // the window answers with the new contact's ID
    TDialogErgebnis ergebnis(new QVariantMap);
    // The arguments carry the pointer and not a copy of the map, so what the dialog puts into it
    // can be read here afterwards. The ID 0 stands for a contact that does not exist yet.
    QVariantMap args{{QStringLiteral("Adresse_ID"), adresse},
                     {QStringLiteral("ID"), 0},
                     {QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}};
    // If the dialog reports failure, neither the row nor the lists are touched.
    if (!StartDialogAufrufen(QString::fromLatin1(DlgAnsprechpartner), args))
        return;
    // the new contact is the row's contact
    const qint64 neu = ergebnis->value(QStringLiteral("AP_ID")).toLongLong();
    db::Query *q = DM1->qrySchueler_AllgAdr;
    // A missing answer converts to 0 and fails the test, so the row keeps its old contact.
    // Otherwise the row must be in edit state already or accept edit; if it refuses, only the
    // lists are refreshed.
    if (neu > 0 && q && q->isActive() && !q->isEmpty() &&
        (q->state() != db::DatasetState::Browse || q->edit())) {
        q->fieldByName(QStringLiteral("Ansprechpartner_ID"))->setValue(neu);
        if (!q->post()) {
            // The error text is fetched before cancel, while it still belongs to the failed post.
            ui::MessageDialog(q->lastError(), ui::mtError, ui::mbOK);
            q->cancel();
        }
    }
    // Closed so that the refill below opens the catalogue again and finds the new contact.
    DM1->qryAlleAnsprechpArtner->close();
    // Done before the refill, because that reads the contact to select from the current address
    // row.
    if (AktSchueler && AktSchueler->AllgemeinAdresse)
        AktSchueler->AllgemeinAdresse->RefreshDatenQuelle();
    ansprechpartnerFuellen();
}

TESSIL_KARTEI_SEITE("tsWeitereAdressen", 0, TWeitereAdressenSeite);

} // namespace mainwindow
