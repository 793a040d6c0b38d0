/*
 * Shows the school's subjects in a grid next to a bound details panel and lets the user filter,
 * reorder, delete and bulk-change them. The rows belong to the catalogue object set with setListe;
 * fach() and quelle() fetch it and its query anew for each action, and grid, binder and filter
 * work on that one query. FormShow attaches the query and FormClose detaches it, so the list must
 * be set before the first and stay alive until the second. Actions that change many rows go
 * through helper objects on the query's connection and then mostly read the list again. A modal
 * window around the editor is registered at the end for the subject table.
 */
#include "masterdata/faecherbearbeiten.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "masterdata/facheigenschaften.h"
#include "masterdata/facheinstellungen.h"
#include "masterdata/fachglobalaendern.h"
#include "masterdata/fachteilleistungen.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/schulfach.h"
#include "ui/datagrid.h"
#include "ui/katalogeditorhost.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Turns a lookup table into combo box entries of key and text. The list starts with a blank pair,
// so "nothing chosen" can be picked; a null or closed dataset, or a missing column, yields just
// that blank pair.
TFeldBinder::Werte faWerte(db::Dataset *d, const char *schluessel, const char *anzeige)
{
    TFeldBinder::Werte w{{QString(), QString()}};
    if (!d || !d->isActive())
        return w;
    const int k = d->fieldIndex(QLatin1String(schluessel));
    const int a = d->fieldIndex(QLatin1String(anzeige));
    // Rows are addressed by number, without a first/next loop over the dataset. The two index
    // checks stand in the loop condition, so an unknown column name means zero passes.
    for (int r = 0; k >= 0 && a >= 0 && r < d->recordCount(); ++r)
        w.append({d->rowValue(r, k).toString(), d->rowValue(r, a).toString()});
    return w;
}

// Refills a combo box and keeps the chosen key if the new list still has it. The key is stored as
// item data, the text is what the user sees.
void faFuellen(QComboBox *c, const TFeldBinder::Werte &werte)
{
    const QString aktuell = c->currentData().toString();
    // Clearing and refilling change the current index several times. Without the blocker each
    // change would reach the connected slots, for the group filter FilterEingabeGeaendert.
    const QSignalBlocker sperre(c);
    c->clear();
    for (const auto &[k, t] : werte)
        c->addItem(t, k);
    // findData gives -1 for a key that is gone, and max(0, -1) = 0 then selects the first entry,
    // the blank one in lists from faWerte.
    c->setCurrentIndex(std::max(0, c->findData(aktuell)));
}

// The subject grid: the abbreviation columns are edited in the details panel only.
class TFaecherGrid : public DataGrid
{
public:
    using DataGrid::DataGrid;
    // Field names whose cells must not open an editor; spaltenAufbauen replaces the whole list
    // each time it lays out the columns.
    QStringList nurLesen;

protected:
    // Refuses the editor per column, whatever trigger asked for it. The names are compared without
    // regard to case, and columns that have no field or are not in the list follow the normal grid
    // rules.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        db::Field *f = fieldForColumn(index.column());
        if (f && nurLesen.contains(f->fieldName(), Qt::CaseInsensitive))
            return false;
        return DataGrid::edit(index, trigger, event);
    }
};

} // namespace

// Builds the widgets and connections but attaches no data; that is left to FormShow. The object
// names matter beyond styling: FormShow and gruppenFuellen find widgets by them, so renaming one
// here without its counterpart there silently cuts the link.
TFrm_FaecherBearbeiten::TFrm_FaecherBearbeiten(QWidget *parent)
    : TStammdatenEditor(QStringLiteral("TFrm_FaecherBearbeiten"), parent)
{
    setWindowTitle(QStringLiteral("Unterrichtsfächer bearbeiten"));
    m_quelle = std::make_unique<db::DataSource>();
    // The binder must exist before the details are built, since it creates the input widgets for
    // the named fields. Its data source has no dataset yet.
    m_binder = new TFeldBinder(m_quelle.get(), this);

    auto *haupt = new QHBoxLayout(layMain);
    haupt->setContentsMargins(0, 0, 0, 0);
    auto *pfeile = new QVBoxLayout;
    const auto pfeil = [&](const char *name, const QString &text, const QString &tipp) {
        auto *b = new QPushButton(text, layMain);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tipp);
        b->setFixedWidth(34);
        pfeile->addWidget(b);
        return b;
    };
    btnMoveUp10 =
        pfeil("btnMoveUp10", QStringLiteral("⇈"), QStringLiteral("Um 10 Positionen nach oben verschieben"));
    btnMoveUp = pfeil("btnMoveUp", QStringLiteral("↑"), QStringLiteral("1 Position nach oben"));
    btnMoveDown = pfeil("btnMoveDown", QStringLiteral("↓"), QStringLiteral("1 Position nach unten"));
    btnMoveDown10 = pfeil("btnMoveDown10", QStringLiteral("⇊"),
                          QStringLiteral("Um zehn Positionen nach unten verschieben"));
    pfeile->addStretch(1);
    haupt->addLayout(pfeile);

    auto *teiler = new QSplitter(Qt::Horizontal, layMain);
    haupt->addWidget(teiler, 1);
    auto *links = new QWidget(teiler);
    auto *linksLay = new QVBoxLayout(links);
    linksLay->setContentsMargins(0, 0, 0, 0);

    pnlFilter = new QWidget(links);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    auto *filterLay = new QHBoxLayout(pnlFilter);
    filterLay->setContentsMargins(0, 0, 0, 0);
    edFilterKrz = new QLineEdit(pnlFilter);
    edFilterKrz->setObjectName(QStringLiteral("edFilterKrz"));
    edFilterKrz->setPlaceholderText(QStringLiteral("Fachkürzel filtern"));
    lcbxFilterGruppe = new QComboBox(pnlFilter);
    lcbxFilterGruppe->setObjectName(QStringLiteral("lcbxFilterGruppe"));
    lcbxFilterGruppe->setPlaceholderText(QStringLiteral("Fächergruppe filtern"));
    lcbxFilterGruppe->setMinimumContentsLength(18);
    btnFiltern = new QPushButton(QStringLiteral("Filtern"), pnlFilter);
    btnFiltern->setObjectName(QStringLiteral("btnFiltern"));
    btnFilterAufheben = new QPushButton(QStringLiteral("Filter aufheben"), pnlFilter);
    btnFilterAufheben->setObjectName(QStringLiteral("btnFilterAufheben"));
    // Both start disabled: filtering needs an input first, which FilterEingabeGeaendert watches,
    // and lifting needs a filter set by btnFilternClick.
    btnFiltern->setEnabled(false);
    btnFilterAufheben->setEnabled(false);
    filterLay->addWidget(edFilterKrz);
    filterLay->addWidget(lcbxFilterGruppe, 1);
    filterLay->addWidget(btnFiltern);
    filterLay->addWidget(btnFilterAufheben);
    linksLay->addWidget(pnlFilter);

    // Must stay a TFaecherGrid, because spaltenAufbauen casts the pointer back with static_cast,
    // which does no check at run time.
    grdFaecher = new TFaecherGrid(links);
    grdFaecher->setObjectName(QStringLiteral("grdFaecher"));
    grdFaecher->setRecordCountVisible(true);
    grdFaecher->setSearchPanelVisible(true);
    grdFaecher->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode a click toggles a row and leaves the others marked. Marked rows and the current
    // row are therefore two things: deletion uses the marks, moving and the dialogs use the
    // current record.
    grdFaecher->setSelectionMode(QAbstractItemView::MultiSelection);
    grdFaecher->OnGetCellParams = [this](int row, int column, QStyleOptionViewItem &o) {
        grdFaecherGetCellParams(row, column, o);
    };
    linksLay->addWidget(grdFaecher, 1);
    setHauptGrid(grdFaecher);

    auto *knoepfe = new QHBoxLayout;
    btnReorganisieren = new QPushButton(QStringLiteral("Reorganisieren"), links);
    btnReorganisieren->setObjectName(QStringLiteral("btnReorganisieren"));
    btnExcelExport = new QPushButton(QStringLiteral("Excel-Export"), links);
    btnExcelExport->setObjectName(QStringLiteral("btnExcelExport"));
    btnBasiskatalog = new QPushButton(QStringLiteral("Basis-Fächerkatalog laden"), links);
    btnBasiskatalog->setObjectName(QStringLiteral("btnBasiskatalog"));
    knoepfe->addWidget(btnReorganisieren);
    knoepfe->addWidget(btnExcelExport);
    knoepfe->addWidget(btnBasiskatalog);
    knoepfe->addStretch(1);
    linksLay->addLayout(knoepfe);

    // Pop-up menu of the grid.
    pmGrid = new QMenu(grdFaecher);
    const auto eintrag = [&](const char *name, const QString &text) {
        QAction *a = pmGrid->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mniHoch1 = eintrag("mniHoch1", QStringLiteral("1 Position nach oben"));
    mniRunter1 = eintrag("mniRunter1", QStringLiteral("1 Position nach unten"));
    mniHoch10 = eintrag("mniHoch10", QStringLiteral("10 Positionen nach oben"));
    mniRunter10 = eintrag("mniRunter10", QStringLiteral("10 Positionen nach unten"));
    pmGrid->addSeparator();
    mniZumVerschieben = eintrag("mniZumVerschieben", QStringLiteral("Zum Verschieben auswählen"));
    mniAnPosition = eintrag("mniAnPosition", QStringLiteral("An aktuelle Position setzen"));
    // Becomes available when mniZumVerschiebenClick has remembered a subject, and is switched off
    // again after one use.
    mniAnPosition->setEnabled(false);
    pmGrid->addSeparator();
    mniFachGlobalAendern = eintrag("mniFachGlobalAendern", QStringLiteral("Fach global ändern"));
    mniLoeschen = eintrag("mniLoeschen", QStringLiteral("Ausgewählte Fächer löschen"));
    mniTeilleistungenEinfuegen =
        eintrag("mniTeilleistungenEinfuegen", QStringLiteral("Teilleistungen aus Vorlage einfügen"));
    // Stays off while the copy list FTeilleistungen is empty; btnTeilleistungenClick sets it again
    // after its dialog.
    mniTeilleistungenEinfuegen->setEnabled(false);
    grdFaecher->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports the position relative to the viewport, so it is mapped from
    // there. Mapping from the grid itself would shift the menu by the size of the headers.
    connect(grdFaecher, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmGrid->popup(grdFaecher->viewport()->mapToGlobal(p)); });

    // Details.
    auto *rechts = new QWidget(teiler);
    auto *rechtsLay = new QVBoxLayout(rechts);
    rechtsLay->setContentsMargins(4, 0, 0, 0);
    pnlDetails = new QGroupBox(QStringLiteral("Details"), rechts);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto *form = new QFormLayout(pnlDetails);
    // Created with an empty list, like the two other catalogue drop-downs below; gruppenFuellen
    // supplies their entries once the lookup tables are at hand.
    lcbxASD = m_binder->auswahl(QStringLiteral("StatistikKrz"), {}, pnlDetails);
    lcbxASD->setObjectName(QStringLiteral("lcbxASD"));
    form->addRow(QStringLiteral("ASD-Bezeichnung:"), lcbxASD);
    form->addRow(QStringLiteral("Internes Kürzel:"), m_binder->text(QStringLiteral("FachKrz"), pnlDetails));
    form->addRow(QStringLiteral("Bezeichnung:"), m_binder->text(QStringLiteral("Bezeichnung"), pnlDetails));
    form->addRow(QStringLiteral("Bereich auf dem Zeugnis:"),
                 m_binder->auswahl(QStringLiteral("Zeugnisdatenquelle_ID"), {}, pnlDetails));
    // A fixed list needs no lookup table: the field holds the first value of a pair, the user sees
    // the second, so "2" appears as "Aufgabenfeld II".
    QComboBox *aufgabenfeld = m_binder->auswahl(QStringLiteral("Aufgabenfeld"),
                                                {{QString(), QString()},
                                                 {QStringLiteral("1"), QStringLiteral("Aufgabenfeld I")},
                                                 {QStringLiteral("2"), QStringLiteral("Aufgabenfeld II")},
                                                 {QStringLiteral("3"), QStringLiteral("Aufgabenfeld III")}},
                                                pnlDetails);
    aufgabenfeld->setObjectName(QStringLiteral("cbxAufgabenfeld"));
    form->addRow(QStringLiteral("Aufgabenfeld:"), aufgabenfeld);
    form->addRow(QStringLiteral("Bezeichnung im Zeugnis:"),
                 m_binder->text(QStringLiteral("ZeugnisBez"), pnlDetails));
    form->addRow(QStringLiteral("Bezeichnung im Überweisungszeugnis:"),
                 m_binder->text(QStringLiteral("UeZeugnisBez"), pnlDetails));
    form->addRow(QStringLiteral("Bilinguale Sachfachsprache:"),
                 m_binder->auswahl(QStringLiteral("Unterichtssprache"), {}, pnlDetails));
    btnTeilleistungen = new QPushButton(QStringLiteral("Teilleistungsarten"), pnlDetails);
    btnTeilleistungen->setObjectName(QStringLiteral("btnTeilleistungen"));
    form->addRow(btnTeilleistungen);
    rechtsLay->addWidget(pnlDetails);
    // long catalogue texts do not widen the details beyond the screen: the lists open wide enough
    for (QComboBox *c : pnlDetails->findChildren<QComboBox *>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(18);
    }

    pnlSonstige = new QGroupBox(QStringLiteral("Sonstige Einstellungen"), rechts);
    pnlSonstige->setObjectName(QStringLiteral("pnlSonstige"));
    auto *sonst = new QVBoxLayout(pnlSonstige);
    // Each box is named "chb" plus its field, so "IstSprache" gives "chbIstSprache". These names
    // are what FormShow can use to hide a box at schools that do not need it.
    const auto check = [&](const char *feld, const QString &text) {
        QCheckBox *c = m_binder->check(QLatin1String(feld), text, pnlSonstige);
        c->setObjectName(QStringLiteral("chb") + QLatin1String(feld));
        sonst->addWidget(c);
        return c;
    };
    check("IstSprache", QStringLiteral("Fremdsprache"));
    check("NachprErlaubt", QStringLiteral("Nachprüfung erlaubt"));
    check("IstSchriftlichBA", QStringLiteral("Schriftliches Prüfungsfach (berufsbezogene)"));
    // The label depends on the school form. The text set here is a start value that FormShow
    // replaces once the school is known.
    chbIstSchriftlich = check("IstSchriftlich", FaecherSchriftlichText(sfGY));
    check("BasisFach", QStringLiteral("Fach der Oberstufe"));
    QCheckBox *neueFs =
        m_binder->check(QStringLiteral("AlsNeueFSInSII"),
                        QStringLiteral("Kann als neue Fremdsprache in Sek.II gewählt werden"), pnlSonstige);
    neueFs->setObjectName(QStringLiteral("chbAlsNeueFSInSII"));
    sonst->addWidget(neueFs);
    check("AbgeschlFaecherHolen", QStringLiteral("Bei \"abgeschlossene Fächer holen\" berücksichtigen"));
    auto *maxBem = new QWidget(pnlSonstige);
    maxBem->setObjectName(QStringLiteral("edMaxBemZeichen"));
    auto *maxLay = new QHBoxLayout(maxBem);
    maxLay->setContentsMargins(0, 0, 0, 0);
    maxLay->addWidget(new QLabel(QStringLiteral("max. Zeichenzahl in Fachbemerkung:"), maxBem));
    maxLay->addWidget(m_binder->text(QStringLiteral("MaxBemZeichen"), maxBem));
    sonst->addWidget(maxBem);

    // The whole block sits in one named widget, so it can be shown or hidden as a unit; the same
    // holds for pnlBK below.
    auto *wze = new QWidget(pnlSonstige);
    wze->setObjectName(QStringLiteral("pnlWZE"));
    auto *wzeLay = new QFormLayout(wze);
    wzeLay->setContentsMargins(0, 0, 0, 0);
    // One row binds two fields side by side, for example "E1_WZE" as text and "E1_S" as its check
    // box. The label is decoded as UTF-8, the field names as Latin-1.
    const auto wzeZeile = [&](const char *label, const char *feld, const char *check, const QString &text) {
        auto *z = new QWidget(wze);
        auto *l = new QHBoxLayout(z);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(m_binder->text(QLatin1String(feld), z));
        l->addWidget(m_binder->check(QLatin1String(check), text, z));
        wzeLay->addRow(QString::fromUtf8(label), z);
    };
    wzeZeile("Wochenzeiteinheiten E.1", "E1_WZE", "E1_S", QStringLiteral("schriftlich"));
    wzeZeile("Wochenzeiteinheiten E.2", "E2_WZE", "E2_S", QStringLiteral("schriftlich"));
    wzeZeile("Q-Phase", "Q_WZE", "NurMuendlich", QStringLiteral("Wird nur mündl. unterrichtet"));
    sonst->addWidget(wze);

    auto *bk = new QWidget(pnlSonstige);
    bk->setObjectName(QStringLiteral("pnlBK"));
    auto *bkLay = new QFormLayout(bk);
    bkLay->setContentsMargins(0, 0, 0, 0);
    QLineEdit *fhr = m_binder->text(QStringLiteral("GewichtungFHR"), bk);
    fhr->setToolTip(QStringLiteral("Gewichtung für FHR-Durchschnittsberechnung in A02, C01, C08"));
    bkLay->addRow(QStringLiteral("Gewichtung allg.-bildend:"), fhr);
    bkLay->addRow(QStringLiteral("Gewichtung berufsbezogen:"),
                  m_binder->text(QStringLiteral("Gewichtung"), bk));
    bkLay->addRow(QStringLiteral("Lernfelder:"), m_binder->text(QStringLiteral("Lernfelder"), bk));
    sonst->addWidget(bk);
    btnGliederungEinstellungen =
        new QPushButton(QStringLiteral("Gliederungs-bezogene Einstellungen"), pnlSonstige);
    btnGliederungEinstellungen->setObjectName(QStringLiteral("btnGliederungEinstellungen"));
    sonst->addWidget(btnGliederungEinstellungen);
    rechtsLay->addWidget(pnlSonstige);
    rechtsLay->addStretch(1);
    teiler->setStretchFactor(0, 3);
    teiler->setStretchFactor(1, 2);

    connect(btnMoveUp, &QPushButton::clicked, this, [this] { Verschieben(TFachVerschieben::Hoch1); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { Verschieben(TFachVerschieben::Runter1); });
    connect(btnMoveUp10, &QPushButton::clicked, this, [this] { Verschieben(TFachVerschieben::Hoch10); });
    connect(btnMoveDown10, &QPushButton::clicked, this, [this] { Verschieben(TFachVerschieben::Runter10); });
    connect(mniHoch1, &QAction::triggered, this, [this] { Verschieben(TFachVerschieben::Hoch1); });
    connect(mniRunter1, &QAction::triggered, this, [this] { Verschieben(TFachVerschieben::Runter1); });
    connect(mniHoch10, &QAction::triggered, this, [this] { Verschieben(TFachVerschieben::Hoch10); });
    connect(mniRunter10, &QAction::triggered, this, [this] { Verschieben(TFachVerschieben::Runter10); });
    connect(mniZumVerschieben, &QAction::triggered, this, [this] { mniZumVerschiebenClick(); });
    connect(mniAnPosition, &QAction::triggered, this, [this] { mniAnPositionClick(); });
    connect(mniLoeschen, &QAction::triggered, this, [this] { MarkierteFaecherLoeschen(); });
    connect(mniFachGlobalAendern, &QAction::triggered, this, [this] { mniFachGlobalAendernClick(); });
    connect(mniTeilleistungenEinfuegen, &QAction::triggered, this,
            [this] { mniTeilleistungenEinfuegenClick(); });
    connect(btnReorganisieren, &QPushButton::clicked, this, [this] { btnReorganisierenClick(); });
    connect(btnExcelExport, &QPushButton::clicked, this, [this] { ExcelExport(); });
    connect(btnBasiskatalog, &QPushButton::clicked, this, [this] { btnGSKatalogClick(); });
    connect(btnFiltern, &QPushButton::clicked, this, [this] { btnFilternClick(); });
    connect(btnFilterAufheben, &QPushButton::clicked, this, [this] { btnFilterAufhebenClick(); });
    // Both filter inputs report program changes as well as the user's. Code that sets them must
    // therefore block the signal or raise m_filterAufbau.
    connect(edFilterKrz, &QLineEdit::textChanged, this, [this] { FilterEingabeGeaendert(); });
    connect(lcbxFilterGruppe, &QComboBox::currentIndexChanged, this, [this] { FilterEingabeGeaendert(); });
    connect(btnTeilleistungen, &QPushButton::clicked, this, [this] { btnTeilleistungenClick(); });
    connect(btnGliederungEinstellungen, &QPushButton::clicked, this,
            [this] { btnGliederungEinstellungenClick(); });
    // Uses activated, which Qt sends for a choice by the user and not for an index set by code.
    // With currentIndexChanged, merely showing another subject or refilling the list could
    // overwrite its names.
    connect(lcbxASD, &QComboBox::activated, this,
            [this](int i) { lcbxASDCloseUp(lcbxASD->itemData(i).toString(), lcbxASD->itemText(i)); });
}

TFrm_FaecherBearbeiten::~TFrm_FaecherBearbeiten() = default;

// Gives null both when no list is set and when the list is of another class, so callers have to
// test the result.
TSchulFach *TFrm_FaecherBearbeiten::fach() const
{
    return dynamic_cast<TSchulFach *>(Liste());
}

// A non-null query implies that fach() is non-null too. Several methods below test just the query
// and then call fach() directly; keep this link if the method changes.
db::Query *TFrm_FaecherBearbeiten::quelle() const
{
    return fach() ? fach()->Datenquelle() : nullptr;
}

// Collects the school's traits for the helper functions that decide on columns, visible controls
// and sort fields.
TFaecherSchule TFrm_FaecherBearbeiten::Schule() const
{
    // A preset replaces the whole result, its nurLesen included. The editor's own lock checks ask
    // NurLesen() and are not affected by it.
    if (SchuleVorgabe)
        return *SchuleVorgabe;
    TFaecherSchule s;
    if (EigeneSchuleObj) {
        s.sf = EigeneSchuleObj->SF();
        s.hatPr = EigeneSchuleObj->HatPr();
        s.hatSI = EigeneSchuleObj->HatSI();
        s.hatSII = EigeneSchuleObj->HatSII();
        s.hat10 = EigeneSchuleObj->Hat10();
    } else if (fach()) {
        // Without a school object just the school form is known, taken from the catalogue object;
        // the other traits keep the defaults of the struct.
        s.sf = fach()->Schulform;
    }
    s.nurLesen = NurLesen();
    return s;
}

// Connects the editor to its list; without a subject list it does nothing. The order counts: rows
// are loaded first, then the dataset is attached, then columns and drop-downs are set up, and the
// fields are shown last, when the first record is current.
void TFrm_FaecherBearbeiten::FormShow()
{
    TSchulFach *f = fach();
    if (!f)
        return;
    f->SetActiveCatalogObject();
    f->setReorganisePanel(nullptr);
    f->MainGrID = grdFaecher;
    // Sort kind 0 means the list opens with the arrow buttons disabled, as BedienelementeAnpassen
    // asks for a kind of at least 2.
    f->setSortierArt(0);
    f->OnSortingChanged = [](TBasisObjekt *) {};
    // Without a callback just the visible subjects are loaded. The modal window sets one that
    // returns false and so gets the hidden ones too.
    NurSichtbarSetzen(NurSichtbareEintraege ? NurSichtbareEintraege() : true);
    db::Query *q = quelle();
    grdFaecher->setDataset(q);
    m_quelle->setDataset(q);
    // Every re-read makes new fields: titles and flags again.
    disconnect(m_modelReset);
    // The earlier connection is dropped first because FormShow can run again on the same editor;
    // otherwise each opening would add one more run of spaltenAufbauen per reset.
    m_modelReset =
        connect(grdFaecher->model(), &QAbstractItemModel::modelReset, this, [this] { spaltenAufbauen(); });
    // The connection was made after setDataset, so the reset caused by attaching the dataset went
    // unheard and the first layout is called by hand.
    spaltenAufbauen();
    gruppenFuellen();

    const TFaecherSchule s = Schule();
    // The keys are object names. A key for which this editor has no widget is skipped, and a
    // widget that is not in the map keeps its state.
    const QMap<QString, bool> sichtbar = FaecherBedienelementeSichtbar(s);
    for (auto it = sichtbar.cbegin(); it != sichtbar.cend(); ++it)
        if (QWidget *w = findChild<QWidget *>(it.key()))
            w->setVisible(it.value());
    chbIstSchriftlich->setText(FaecherSchriftlichText(s.sf));
    m_binder->setReadOnly(NurLesen());
    btnReorganisieren->setEnabled(!NurLesen());
    grdFaecher->setContextMenuPolicy(NurLesen() ? Qt::NoContextMenu : Qt::CustomContextMenu);
    BedienelementeAnpassen();
    TStammdatenEditor::FormShow();
    if (q && q->isActive())
        q->first();
    m_binder->anzeigen();
    {
        // Setting the index would otherwise run FilterEingabeGeaendert, which takes two empty
        // inputs as the wish to remove the filter and would drop one that is in force.
        const QSignalBlocker sperre(lcbxFilterGruppe);
        lcbxFilterGruppe->setCurrentIndex(0);
    }
}

void TFrm_FaecherBearbeiten::spaltenAufbauen()
{
    // Lays out the grid from the column definitions for this school: title, read-only mark, check
    // box, position. It runs at opening and after each model reset.
    db::Dataset *q = grdFaecher->dataset();
    if (!q)
        return;
    const TFaecherSchule s = Schule();
    QHeaderView *h = grdFaecher->horizontalHeader();
    QSet<int> gezeigt;
    QStringList nurLesen;
    int ziel = 0;
    for (const TFachSpalte &sp : FaecherSpalten(s)) {
        // A defined column that the query does not deliver is passed over and uses up no position,
        // so the shown columns stay side by side.
        const int spalte = q->fieldIndex(sp.feld);
        if (spalte < 0)
            continue;
        grdFaecher->setColumnTitle(sp.feld, sp.titel);
        if (sp.nurLesen)
            nurLesen << sp.feld;
        if (sp.checkBox)
            grdFaecher->setCheckBoxColumn(sp.feld);
        gezeigt.insert(spalte);
        // moveSection takes visual positions, hence the conversion from the field index. Columns
        // are placed from the left: with two already set, the third may stand at 7 and moves to 2,
        // which shifts just the sections between and leaves 0 and 1 alone.
        h->moveSection(h->visualIndex(spalte), ziel++);
    }
    // Fields without a definition, or not meant for this school, stay in the dataset and are
    // merely hidden. Code that needs them, such as the ID lookup in MarkierteIDs, can still read
    // them.
    for (int c = 0; c < q->fieldCount(); ++c)
        grdFaecher->setColumnHidden(c, !gezeigt.contains(c));
    static_cast<TFaecherGrid *>(grdFaecher)->nurLesen = nurLesen;
    grdFaecher->setReadOnly(NurLesen());
    // At vocational schools the name column gives room to the two written-subject columns.
    const int bez = q->fieldIndex(QStringLiteral("Bezeichnung"));
    const int schr = q->fieldIndex(QStringLiteral("IstSchriftlich"));
    // The name column gives up twice the width of the written column but keeps at least 80 pixels:
    // 300 and 60 give 300 - 120 = 180, while 150 and 60 would give 30 and end at 80.
    if ((s.sf == sfBK || s.sf == sfSB) && bez >= 0 && schr >= 0)
        grdFaecher->setColumnWidth(
            bez, std::max(80, grdFaecher->columnWidth(bez) - 2 * grdFaecher->columnWidth(schr)));
}

void TFrm_FaecherBearbeiten::gruppenFuellen()
{
    rest::TDM_REST *r = rest::DM_REST;
    // Without the REST module the table is null and faWerte returns the blank entry alone, so the
    // drop-downs stay usable. The same groups serve the filter and the report area field.
    const TFeldBinder::Werte gruppen = faWerte(r ? r->mtblFachgruppen : nullptr, "schluessel", "text");
    faFuellen(lcbxFilterGruppe, gruppen);
    // Looked up by the object name, since the constructor kept no pointer to this drop-down. If
    // the name is not found the list is left as it is.
    if (auto *c = findChild<QComboBox *>(QStringLiteral("cboZeugnisdatenquelle_ID")))
        faFuellen(c, gruppen);
    // Key and text are joined for display, so "D" and "Deutsch" read "D – Deutsch"; the blank
    // entry stays blank. lcbxASDCloseUp cuts off the same prefix, so the separator must be
    // identical in both places.
    TFeldBinder::Werte asd = faWerte(r ? r->mtblASDZulFaecher : nullptr, "schluessel", "text");
    for (auto &[k, t] : asd)
        if (!k.isEmpty())
            t = k + QStringLiteral(" – ") + t;
    faFuellen(lcbxASD, asd);
    if (auto *c = findChild<QComboBox *>(QStringLiteral("cboUnterichtssprache")))
        faFuellen(c, faWerte(r ? r->mtblBilingual : nullptr, "kuerzel", "text"));
    // Refilling restores the former choice or falls back to the blank entry, neither of which need
    // match the record. The binder therefore shows the current values again.
    m_binder->anzeigen();
}

// Sets what depends on sort kind, write lock and rights. It has to run again when one of these
// changes, as it reads them just once per call.
void TFrm_FaecherBearbeiten::BedienelementeAnpassen()
{
    TSchulFach *f = fach();
    const int art = f ? f->SortierArt() : 0;
    // Sort kinds 0 and 1 do not allow moving, so arrows and reorganising need a kind from 2 up and
    // an editor that may write.
    const bool schieben = art >= 2 && !NurLesen();
    for (QPushButton *b : {btnMoveUp, btnMoveDown, btnMoveUp10, btnMoveDown10, btnReorganisieren})
        b->setEnabled(schieben);
    mniFachGlobalAendern->setVisible(MasterdataDarf(23));
    btnBasiskatalog->setVisible(Schule().sf == sfG && !NurLesen());
    grdFaecher->setReadOnly(NurLesen());
    // A single click is left out of the triggers because it marks rows in this grid; typing, a
    // double click or the edit key opens a cell.
    grdFaecher->setEditTriggers(NurLesen()
                                    ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                          QAbstractItemView::EditKeyPressed);
}

// ---------------------------------------------------------------- filter

void TFrm_FaecherBearbeiten::Filtern(const QString &AFilterText)
{
    db::Query *q = quelle();
    if (!q)
        return;
    // An empty text means "no filter": it is switched off and its text is removed, so no old
    // condition is left behind for a later switch-on.
    if (AFilterText.isEmpty()) {
        q->setFiltered(false);
        q->setFilter(QString());
        return;
    }
    // The text comes from FaecherFilter or the main window's filter: both quote their values.
    if (q->setFilter(AFilterText))
        q->setFiltered(true);
}

void TFrm_FaecherBearbeiten::btnFilternClick()
{
    // Applies both inputs at once, the group by its key and not by the shown text. Afterwards the
    // button stays off until an input changes, as the same filter would bring nothing new.
    Filtern(FaecherFilter(edFilterKrz->text().trimmed(), lcbxFilterGruppe->currentData().toString()));
    btnFiltern->setEnabled(false);
    btnFilterAufheben->setEnabled(true);
}

void TFrm_FaecherBearbeiten::btnFilterAufhebenClick()
{
    // Emptying the two inputs fires FilterEingabeGeaendert while the work is half done. The flag
    // makes it return at once; it must be lowered at the end, or later typing would no longer
    // enable the filter button.
    m_filterAufbau = true;
    Filtern(QString());
    edFilterKrz->clear();
    lcbxFilterGruppe->setCurrentIndex(0);
    btnFiltern->setEnabled(false);
    btnFilterAufheben->setEnabled(false);
    m_filterAufbau = false;
}

void TFrm_FaecherBearbeiten::FilterEingabeGeaendert()
{
    if (m_filterAufbau)
        return;
    // Typing does not filter by itself, it just enables the button. Emptying the last input does
    // act at once: after "D" is deleted and no group is chosen, the full list is back without a
    // click.
    const bool muster = !edFilterKrz->text().isEmpty();
    const bool gruppe = !lcbxFilterGruppe->currentData().toString().isEmpty();
    btnFiltern->setEnabled(muster || gruppe);
    if (!muster && !gruppe) {
        Filtern(QString());
        btnFilterAufheben->setEnabled(false);
    }
}

// ---------------------------------------------------------------- moves

void TFrm_FaecherBearbeiten::Verschieben(TFachVerschieben wohin)
{
    TSchulFach *f = fach();
    // Cleared before the checks, so after a refused move it is empty and does not name the field
    // of an earlier one.
    LetzteVerschiebung.clear();
    if (!f || NurLesen())
        return;
    // Which sort field is rewritten depends on school form and sort kind. An empty name means that
    // this order cannot be changed by moving, and the data stay untouched.
    const QString feld = FaecherVerschiebeFeld(Schule().sf, f->SortierArt());
    if (!feld.isEmpty() && f->ZustandPruefen()) {
        LetzteVerschiebung = feld;
        switch (wohin) {
        // The directions are crossed on purpose of the call: a step up in the list is Runter on
        // the catalogue object, a step down is Hoch. Keep the pairs together when adding a step
        // size.
        case TFachVerschieben::Hoch1:
            f->Runter(1, feld);
            break;
        case TFachVerschieben::Runter1:
            f->Hoch(1, feld);
            break;
        case TFachVerschieben::Hoch10:
            f->Runter(10, feld);
            break;
        case TFachVerschieben::Runter10:
            f->Hoch(10, feld);
            break;
        }
    }
    // Also reached when the field was empty or the state check failed, so the marks are gone after
    // a click in these cases too.
    MarkierungenAufheben();
}

void TFrm_FaecherBearbeiten::btnReorganisierenClick()
{
    TSchulFach *f = fach();
    // A missing list gives an empty field name. Reorganising needs the same sort field as moving
    // and is refused where moving has none.
    const QString feld = f ? FaecherVerschiebeFeld(Schule().sf, f->SortierArt()) : QString();
    if (!f || NurLesen() || feld.isEmpty())
        return;
    f->Reorganisieren(feld);
}

void TFrm_FaecherBearbeiten::mniZumVerschiebenClick()
{
    // Keeps the ID and not the row number, so the choice survives a new sorting or filter. 0
    // stands for "no current record" and leaves the second menu entry off.
    fAltePosition = aktuelleId();
    mniAnPosition->setEnabled(fAltePosition != 0);
}

void TFrm_FaecherBearbeiten::mniAnPositionClick()
{
    TSchulFach *f = fach();
    fNeuePosition = aktuelleId();
    if (f && !NurLesen() && fAltePosition != 0 && f->ZustandPruefen()) {
        // Placing at a position has its own rule for the sort field, separate from the one for the
        // arrows. Both subjects are passed by ID; for 12 and 30 LetzteVerschiebung holds the field
        // name followed by "12 30".
        const QString feld = FaecherVerschieben2Feld(Schule().sf, f->SortierArt());
        LetzteVerschiebung = QStringLiteral("%1 %2 %3").arg(feld).arg(fAltePosition).arg(fNeuePosition);
        f->Verschieben2(feld, fAltePosition, fNeuePosition);
    }
    // Switched off whether or not the move took place, so a source has to be chosen anew for the
    // next one.
    mniAnPosition->setEnabled(false);
}

// The ID of the current record, or 0 if the query is missing, closed or empty or has no ID field.
// Callers treat 0 as "nothing to work on".
qint64 TFrm_FaecherBearbeiten::aktuelleId() const
{
    db::Query *q = quelle();
    db::Field *id = q && q->isActive() && !q->isEmpty() ? q->findField(QStringLiteral("ID")) : nullptr;
    return id ? id->value().toLongLong() : 0;
}

QList<qint64> TFrm_FaecherBearbeiten::MarkierteIDs() const
{
    QList<qint64> ids;
    db::Dataset *q = grdFaecher->dataset();
    const int id = q ? q->fieldIndex(QStringLiteral("ID")) : -1;
    if (id < 0 || !grdFaecher->selectionModel())
        return ids;
    // Yields one index per fully selected row, whose number is used directly as the dataset's row.
    // Values that are not numbers and repeated IDs are left out, so the helpers get each subject
    // once.
    for (const QModelIndex &i : grdFaecher->selectionModel()->selectedRows()) {
        bool zahl = false;
        const qint64 wert = q->rowValue(i.row(), id).toLongLong(&zahl);
        if (zahl && !ids.contains(wert))
            ids << wert;
    }
    return ids;
}

void TFrm_FaecherBearbeiten::MarkierungenAufheben()
{
    grdFaecher->clearSelection();
}

void TFrm_FaecherBearbeiten::neuLesen(qint64 aufId)
{
    db::Query *q = quelle();
    if (!q)
        return;
    // Reading again can lose the current position, so the caller passes the ID to return to; 0
    // skips that, as after a deletion. The binder comes last, to show the record that is current
    // by then.
    TBasisObjekt::RefreshDatenQuelle(q);
    if (aufId)
        q->locate(QStringLiteral("ID"), aufId);
    m_binder->anzeigen();
}

// ---------------------------------------------------------------- writes on many subjects

void TFrm_FaecherBearbeiten::MarkierteFaecherLoeschen()
{
    db::Query *q = quelle();
    if (!q || NurLesen())
        return;
    // The IDs are collected before the question and the re-read, because the marks are row
    // positions and would point to other subjects afterwards.
    const QList<qint64> ids = MarkierteIDs();
    if (ids.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Keine Fächer markiert"), ui::mtError, ui::mbOK);
        return;
    }
    if (ui::MessageDlg(QStringLiteral("Markierte Fächer löschen?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // Asked after the confirmation and before any write: if the state check refuses, for instance,
    // nothing has been deleted yet. fach() needs no test here, since the query was found through
    // it.
    if (!fach()->ZustandPruefen())
        return;
    TFaecherVerwaltung v(*q->connection());
    const TFaecherLoeschErgebnis e = v.FaecherLoeschen(ids);
    // Marks go and the list is read again after a failure too, so the grid shows what the table
    // really holds before a message appears.
    MarkierungenAufheben();
    neuLesen(0);
    // An error takes precedence: the list of subjects still in use is shown just when the deletion
    // itself reported no error.
    if (!e.fehler.isEmpty())
        ui::MessageDlg(QStringLiteral("Die Fächer konnten nicht gelöscht werden:\n") + e.fehler, ui::mtError,
                       ui::mbOK);
    else if (!e.behalten.isEmpty())
        util::ShowMessageList(
            QStringList{QStringLiteral("Diese Fächer werden noch verwendet und wurden nicht "
                                       "gelöscht:")} +
                e.behalten,
            QStringLiteral("Nicht gelöschte Fächer"));
}

void TFrm_FaecherBearbeiten::btnGSKatalogClick()
{
    db::Query *q = quelle();
    if (!q || NurLesen() || !fach()->ZustandPruefen())
        return;
    TFaecherVerwaltung v(*q->connection());
    QStringList meldungen;
    // "No" does not cancel, it just skips the deletion; the catalogue is loaded in both cases. An
    // error while deleting does not stop the loading either, its message is collected and shown at
    // the end.
    if (ui::MessageDlg(QStringLiteral("Sollen die vorhandenen Fächer zuvor gelöscht werden?"),
                       ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        const TFaecherLoeschErgebnis e = v.UnbenutzteFaecherLoeschen();
        if (!e.fehler.isEmpty())
            meldungen << QStringLiteral("Löschen: ") + e.fehler;
    }
    const TBasisKatalogErgebnis k = v.BasisFaecherkatalogEinfuegen(Schule().sf);
    meldungen << k.fehler;
    neuLesen(0);
    if (!meldungen.isEmpty())
        util::ShowMessageList(meldungen, QStringLiteral("Basis-Fächerkatalog"));
}

void TFrm_FaecherBearbeiten::mniTeilleistungenEinfuegenClick()
{
    db::Query *q = quelle();
    if (!q || NurLesen() || FTeilleistungen.isEmpty())
        return;
    // Works on the marked subjects and falls back to the current one if none is marked. Without
    // either the list of targets stays empty.
    QList<qint64> ids = MarkierteIDs();
    if (ids.isEmpty() && aktuelleId())
        ids << aktuelleId();
    // Linked controls are held still while the helper writes and must be released by the matching
    // call below; a return added in between would leave them frozen.
    q->disableControls();
    TFaecherVerwaltung v(*q->connection());
    const QStringList meldungen = v.TeilleistungenEinfuegen(ids, FTeilleistungen);
    q->enableControls();
    MarkierungenAufheben();
    if (!meldungen.isEmpty())
        util::ShowMessageList(meldungen, QStringLiteral("Teilleistungen einfügen"));
}

void TFrm_FaecherBearbeiten::btnTeilleistungenClick()
{
    const qint64 id = aktuelleId();
    db::Query *q = quelle();
    if (!id || !q || NurLesen() || !fach()->ZustandPruefen())
        return;
    // The dialog works directly on this editor's copy list through the pointer, so copied kinds
    // outlive the dialog and can be pasted into other subjects. Name and list are set before
    // setFach_ID, which opens the dialog's data.
    TFrmFachTeilleistungen dlg(*q->connection(), this);
    dlg.FFach = q->findField(QStringLiteral("Bezeichnung"))->asString();
    dlg.FTL_Auswahl = &FTeilleistungen;
    dlg.setFach_ID(id);
    dlg.FormShow();
    ui::execModal(&dlg);
    // Judged by the list and not by the dialog's result, so a copy made before cancelling still
    // counts.
    mniTeilleistungenEinfuegen->setEnabled(!FTeilleistungen.isEmpty());
}

void TFrm_FaecherBearbeiten::btnGliederungEinstellungenClick()
{
    const qint64 id = aktuelleId();
    db::Query *q = quelle();
    if (!id || !q || !fach()->ZustandPruefen())
        return;
    TFrm_FachEinstellungen dlg(this);
    dlg.setWindowTitle(QStringLiteral("Einstellungen für %1 (%2)")
                           .arg(q->findField(QStringLiteral("FachKrz"))->asString(),
                                q->findField(QStringLiteral("Bezeichnung"))->asString()));
    dlg.FFachText = q->findField(QStringLiteral("Bezeichnung"))->asString();
    dlg.FFachID = id;
    dlg.FCon = q->connection();
    // Unlike the dialog for partial performances, this one also opens in a locked editor; the lock
    // is handed on to it.
    dlg.FWriTelocked = NurLesen();
    dlg.FormShow();
    // Just an accepted dialog causes a re-read, and the ID brings the user back to the same
    // subject.
    if (ui::execModal(&dlg) == QDialog::Accepted)
        neuLesen(id);
}

void TFrm_FaecherBearbeiten::mniFachGlobalAendernClick()
{
    const qint64 id = aktuelleId();
    db::Query *q = quelle();
    if (!id || !q || !fach()->ZustandPruefen())
        return;
    TFrm_FachGlobalAEndern dlg(*q->connection(), this);
    // The current subject is the source of the change, the marked rows play no part. After
    // acceptance the list is read again and returns to it.
    dlg.FQuellFach_ID = id;
    dlg.FormShow();
    if (ui::execModal(&dlg) == QDialog::Accepted)
        neuLesen(id);
}

// Copies the chosen statistics subject into the names of the record. It acts just while the record
// is being edited or inserted; the blank entry changes nothing.
void TFrm_FaecherBearbeiten::lcbxASDCloseUp(const QString &schluessel, const QString &text)
{
    db::Query *q = quelle();
    if (!q || (q->state() != db::DatasetState::Edit && q->state() != db::DatasetState::Insert))
        return;
    if (schluessel.isEmpty())
        return;
    // The list shows "key – text"; the fields take the plain text.
    QString bez = text;
    // For key "D" the prefix is "D – ", so "D – Deutsch" becomes "Deutsch". A text without the
    // prefix is taken whole.
    const QString vorsatz = schluessel + QStringLiteral(" – ");
    if (bez.startsWith(vorsatz))
        bez = bez.mid(vorsatz.size());
    q->findField(QStringLiteral("FachKrz"))->setValue(schluessel);
    // The three names get the same text, and what was entered there before is overwritten. A field
    // that the query does not have is skipped.
    for (const char *f : {"Bezeichnung", "ZeugnisBez", "UeZeugnisBez"})
        if (db::Field *feld = q->findField(QLatin1String(f)))
            feld->setValue(bez);
    // The values went straight to the fields, past the input widgets, so the binder has to show
    // them.
    m_binder->anzeigen();
}

void TFrm_FaecherBearbeiten::grdFaecherGetCellParams(int row, int column, QStyleOptionViewItem &option)
{
    // Selected and focused cells keep the standard look; a subject colour would make the marks
    // hard to see.
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        return;
    db::Dataset *q = grdFaecher->dataset();
    db::Field *f = grdFaecher->fieldForColumn(column);
    if (!q || !f)
        return;
    // Reads the row being painted, not the current record, as painting runs over many rows. A
    // missing column gives an invalid value, which becomes 0 or an empty text below.
    const auto wert = [&](const char *feld) {
        const int i = q->fieldIndex(QLatin1String(feld));
        return i >= 0 ? q->rowValue(row, i) : QVariant();
    };
    const TFachZellFarbe z = FaecherZellFarbe(
        f->fieldName().compare(QLatin1String("FachKrz"), Qt::CaseInsensitive) == 0,
        wert("FachFarbe").toLongLong(), wert("BasisFach").toString(), wert("Sichtbar").toString(),
        grdFaecher->horizontalHeader()->palette().color(QPalette::Button));
    // An invalid colour means "no colour of its own" and leaves the brush that the grid had set.
    if (z.hintergrund.isValid())
        option.backgroundBrush = z.hintergrund;
    if (z.fett)
        option.font.setBold(true);
}

// ---------------------------------------------------------------- life cycle

bool TFrm_FaecherBearbeiten::FormCloseQuery()
{
    TSchulFach *f = fach();
    // Without a subject list there is nothing to save, so closing is allowed.
    if (!f)
        return true;
    f->OnSortingChanged = nullptr;
    if (!TStammdatenEditor::FormCloseQuery())
        return false;
    return true;
}

// Undoes FormShow. The object is fetched first and used to the end, and setListe(nullptr) comes
// last, because from then on fach() and quelle() give null and the other methods do nothing.
void TFrm_FaecherBearbeiten::FormClose()
{
    TSchulFach *f = fach();
    if (db::Query *q = quelle()) {
        // The query belongs to the catalogue object and lives on after this editor, so a filter
        // left on it would hide subjects from its next user.
        q->setFiltered(false);
        q->setFilter(QString());
    }
    const TSchulForm sf = Schule().sf;
    TStammdatenEditor::FormClose();
    if (f) {
        // Leaves the object with the visible subjects loaded, even if hidden ones were shown here.
        // The grid pointer is cleared just if it is still this grid, so that of another editor is
        // not lost.
        f->Lese_Sichtbare_Daten();
        if (f->MainGrID == grdFaecher)
            f->MainGrID = nullptr;
    }
    // The subject-property service reads the changed subjects again.
    if (sf == sfBK || sf == sfSB)
        FachEigenschaften()->Reset();
    FachEigenschaften()->Refresh();
    // Binder source and grid let go of the query before the list is released, so neither keeps a
    // pointer to a dataset it no longer owns a share in.
    m_quelle->setDataset(nullptr);
    grdFaecher->setDataset(nullptr);
    setListe(nullptr);
}

bool TFrm_FaecherBearbeiten::AktionAusfuehren(const QString &aktion)
{
    // The main window's commands run the same methods as buttons and menu, with the same checks
    // and questions. True means the name was known here, not that the action succeeded; other
    // names go to the base class.
    if (aktion == QLatin1String("Act_Katalog_Faecher_Delete")) {
        MarkierteFaecherLoeschen();
        return true;
    }
    if (aktion == QLatin1String("Act_Katalog_Faecher_Load")) {
        btnGSKatalogClick();
        return true;
    }
    if (aktion == QLatin1String("Act_Katalog_Reorganise")) {
        btnReorganisierenClick();
        return true;
    }
    return TStammdatenEditor::AktionAusfuehren(aktion);
}

void TFrm_FaecherBearbeiten::NurSichtbarSetzen(bool nurSichtbare)
{
    TSchulFach *f = fach();
    // If the state check refuses, nothing is loaded and the rows shown so far remain.
    if (!f || !f->ZustandPruefen())
        return;
    if (nurSichtbare)
        f->Lese_Sichtbare_Daten();
    else
        f->Lese_Alle_Daten();
}

// ---------------------------------------------------------------- modal editing

namespace {

// The editor in a window of its own; the close query decides whether the window may close.
class TFaecherFenster : public QDialog
{
public:
    // Sets the list and the visibility callback but does not load; the caller must run
    // editor->FormShow() before showing the window.
    explicit TFaecherFenster(TBasisObjekt &objekt)
    {
        setWindowTitle(QStringLiteral("Unterrichtsfächer bearbeiten"));
        resize(1100, 650);
        auto *lay = new QVBoxLayout(this);
        editor = new TFrm_FaecherBearbeiten(this);
        lay->addWidget(editor, 1);
        auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
        schliessen->setObjectName(QStringLiteral("btnSchliessen"));
        auto *unten = new QHBoxLayout;
        unten->addStretch(1);
        unten->addWidget(schliessen);
        lay->addLayout(unten);
        connect(schliessen, &QPushButton::clicked, this, [this] { accept(); });
        editor->setListe(&objekt);
        // Every subject, hidden ones too.
        editor->NurSichtbareEintraege = [] { return false; };
    }
    // QDialog sends the close button, Escape and the window frame through done, so one check here
    // covers them. Returning without calling the base keeps the window open.
    void done(int r) override
    {
        if (!editor->FormCloseQuery())
            return;
        geprueft = true;
        QDialog::done(r);
    }
    TFrm_FaecherBearbeiten *editor;
    // True once the close query has agreed within done. faecherModal reads it to avoid asking a
    // second time.
    bool geprueft = false;
};

// The editor registered for the subject table. True means the window was accepted, or for the
// other modes that the generic list said so.
bool faecherModal(TBasisObjekt &objekt, TKatalogEditorModus modus, const QString &caption)
{
    // Entering or picking a value stays with the generic list.
    if (modus != TKatalogEditorModus::Bearbeiten) {
        // Taken off the register during the call, so that the generic editor is not led back to
        // this function for the same table. It must be registered again before returning, or later
        // editing would miss this window.
        KatalogEditorAbmelden(QStringLiteral("EigeneSchule_Faecher"));
        // Without a host the result is false and no list is opened.
        const bool ok = CatalogHost() && CatalogHost()->runCatalogEditor(objekt, modus, caption);
        KatalogEditorRegistrieren(QStringLiteral("EigeneSchule_Faecher"), faecherModal);
        return ok;
    }
    TFaecherFenster fenster(objekt);
    fenster.editor->FormShow();
    const int ergebnis = ui::execModal(&fenster);
    // An answered window never ran its close query: a row that cannot be saved is dropped.
    if (!fenster.geprueft && !fenster.editor->FormCloseQuery())
        if (db::Query *q = objekt.Datenquelle())
            q->cancel();
    // Runs while window and object are both alive, and after the close query or the cancel, so no
    // half-edited row is pending when filter and dataset are removed.
    fenster.editor->FormClose();
    return ergebnis == QDialog::Accepted;
}

// The initialiser of this constant registers the editor at program start, before anyone can ask
// for it. The value itself is not read, hence the attribute.
[[maybe_unused]] const bool faecherModalRegistriert = [] {
    KatalogEditorRegistrieren(QStringLiteral("EigeneSchule_Faecher"), faecherModal);
    return true;
}();

} // namespace
