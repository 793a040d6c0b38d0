/*
 * Lets the user edit the school's vocational classes in a grid with detail fields, reorder them,
 * and create new ones from a catalogue held in memory. For a new entry the editor opens a dialog
 * for branch and class, which can open the search dialog in turn; the chosen key leads back to a
 * catalogue row, whose values are appended to the table as a new record. The catalogue is shared,
 * so code that changes its filter for a moment remembers the old one and puts it back. The editor
 * works on the query of the list object it was given: FormShow() connects grid, fields and
 * callbacks to it, and FormClose() has to undo this before the list is let go.
 */
#include "masterdata/fachklassenbearbeiten.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "masterdata/schulklasse.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/richedit.h"

namespace {

// True while the current row has changes that are not posted yet; a null dataset counts as not
// editing.
bool fkInBearbeitung(const db::Dataset *q)
{
    return q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert);
}

// Reads a field by row number without moving the dataset's cursor. A null dataset or an unknown
// field gives an empty string, so a comparison with a non-empty key just fails.
QString fkWert(db::Dataset *d, int row, const char *feld)
{
    const int c = d ? d->fieldIndex(QLatin1String(feld)) : -1;
    return c >= 0 ? d->rowValue(row, c).toString() : QString();
}

// A double-click on a read-only widget, passed on.
class FkDoppelklick : public QObject
{
public:
    FkDoppelklick(QObject *parent, std::function<void()> tun) : QObject(parent), m_tun(std::move(tun)) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            m_tun();
            // The event ends here, so the widget's own double-click handling, such as selecting a
            // word, doesn't run as well.
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_tun;
};

} // namespace

// ---------------------------------------------------------------- search

TFrm_FachKlasseSuchen::TFrm_FachKlasseSuchen(db::MemTable *katalog, QWidget *parent)
    : QDialog(parent), m_katalog(katalog)
{
    setObjectName(QStringLiteral("TFrm_FachKlasseSuchen"));
    setWindowTitle(QStringLiteral("Suche Fachklasse"));
    auto *lay = new QVBoxLayout(this);
    auto *kopf = new QHBoxLayout;
    edSuche = new QLineEdit(this);
    edSuche->setObjectName(QStringLiteral("edSuche"));
    edSuche->setPlaceholderText(QStringLiteral("Bezeichnung oder Schlüssel, * und ? als Platzhalter"));
    btnSuchen = new QPushButton(QStringLiteral("&Suchen"), this);
    btnSuchen->setObjectName(QStringLiteral("btnSuchen"));
    btnSuchen->setDefault(true);
    kopf->addWidget(edSuche, 1);
    kopf->addWidget(btnSuchen);
    lay->addLayout(kopf);
    grd = new DataGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setReadOnly(true);
    lay->addWidget(grd, 1);
    auto *unten = new QHBoxLayout;
    unten->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    unten->addWidget(btnOK);
    unten->addWidget(btnAbbrechen);
    lay->addLayout(unten);
    resize(640, 420);
    // The catalogue belongs to the caller and may already be filtered. Its state is kept here for
    // the destructor, and the remembered expression is also handed to the search filter.
    if (m_katalog) {
        m_warGefiltert = m_katalog->isFiltered();
        m_gemerkt = m_warGefiltert ? m_katalog->filter() : QString();
        // "kauf" finds "Kaufmann" as well.
        m_warOhneGross = m_katalog->filterCaseInsensitive();
        m_katalog->setFilterCaseInsensitive(true);
    }
    connect(btnSuchen, &QPushButton::clicked, this, [this] { actStArtExecute(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // The enabled state of OK tells whether the last search found rows, so a double-click follows
    // the same condition as the button.
    connect(grd, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnOK->isEnabled())
            btnOKClick();
    });
}

TFrm_FachKlasseSuchen::~TFrm_FachKlasseSuchen()
{
    // The catalogue's filter as it was before.
    if (!m_katalog)
        return;
    // Filtering is off while the case rule and the old expression are put back, and it is switched
    // on again only if it was on before and the expression is accepted. Values of the chosen row
    // must therefore be read while the dialog still exists.
    m_katalog->setFiltered(false);
    m_katalog->setFilterCaseInsensitive(m_warOhneGross);
    if (m_warGefiltert && m_katalog->setFilter(m_gemerkt))
        m_katalog->setFiltered(true);
}

// Has to be called after setBK_Index(), since the branch index decides both the columns and the
// first search. A negative index shows the name alone; from 0 upwards the key is shown too.
void TFrm_FachKlasseSuchen::FormShow()
{
    grd->setDataset(m_katalog);
    if (m_katalog)
        for (int c = 0; c < m_katalog->fieldCount(); ++c) {
            const QString n = m_katalog->field(c)->fieldName();
            const bool zeigen = m_bkIndex < 0
                                    ? n == QLatin1String("bezeichnung")
                                    : n == QLatin1String("fks_ap") || n == QLatin1String("bezeichnung");
            grd->setColumnHidden(c, !zeigen);
        }
    if (m_katalog && m_bkIndex >= 0) {
        // Key before name.
        QHeaderView *h = grd->horizontalHeader();
        const int c = m_katalog->fieldIndex(QStringLiteral("fks_ap"));
        // moveSection() takes visual positions, so the logical column is translated first; the
        // user or an earlier layout may have moved it.
        if (c >= 0)
            h->moveSection(h->visualIndex(c), 0);
    }
    grd->setColumnTitle(QStringLiteral("fks_ap"), QStringLiteral("Schlüssel"));
    grd->setColumnTitle(QStringLiteral("bezeichnung"), QStringLiteral("Bezeichnung"));
    btnOK->setEnabled(false);
    // With index 0 the list waits for the user to start a search, and OK stays disabled until
    // then. With other indexes the search runs at once with the text as it stands.
    if (m_bkIndex != 0)
        actStArtExecute();
}

// Turns the search text, the branch index and the catalogue's earlier filter into one expression.
// If no expression can be built, the method leaves list and buttons as they were; an empty
// expression shows the unfiltered catalogue.
void TFrm_FachKlasseSuchen::actStArtExecute()
{
    if (!m_katalog)
        return;
    QString filter;
    if (!FachklasseSuchfilter(edSuche->text(), m_bkIndex, m_gemerkt, filter))
        return;
    m_katalog->setFiltered(false);
    if (!filter.isEmpty() && m_katalog->setFilter(filter))
        m_katalog->setFiltered(true);
    // A new filter can drop the row the cursor was on, so the cursor goes to the first hit. The
    // result getters read the current row, which makes this the preselected answer.
    m_katalog->first();
    grd->resizeColumnsToContents();
    btnOK->setEnabled(m_katalog->recordCount() > 0);
}

// Accepting promises the caller a current row, so with an empty or absent catalogue OK acts like a
// cancel.
void TFrm_FachKlasseSuchen::btnOKClick()
{
    if (m_katalog && !m_katalog->isEmpty())
        accept();
    else
        reject();
}

// Reads from the catalogue's current row, so the answer follows the grid's selection. No
// catalogue, no rows or an unknown field all give an empty string.
QString TFrm_FachKlasseSuchen::aktuell(const char *feld) const
{
    db::Field *f = m_katalog && !m_katalog->isEmpty() ? m_katalog->findField(QLatin1String(feld)) : nullptr;
    return f ? f->asString() : QString();
}

QString TFrm_FachKlasseSuchen::FKS_AP() const
{
    return aktuell("fks_ap");
}

QString TFrm_FachKlasseSuchen::FachklKennung() const
{
    return aktuell("fachklkennung");
}

QString TFrm_FachKlasseSuchen::FachklText() const
{
    return FachklasseText(m_geschlecht, aktuell("bezeichnung"), aktuell("bezeichnungM"),
                          aktuell("bezeichnungW"));
}

// ---------------------------------------------------------------- new entry

TFrm_FachKlasseneu::TFrm_FachKlasseneu(db::Query *gliederungen, db::MemTable *katalog, QWidget *parent)
    : QDialog(parent), m_katalog(katalog)
{
    setObjectName(QStringLiteral("TFrm_FachKlasseneu"));
    setWindowTitle(QStringLiteral("Neue Fachklasse auswählen"));
    auto *lay = new QFormLayout(this);
    lcbxGliederung = new QComboBox(this);
    lcbxGliederung->setObjectName(QStringLiteral("lcbxGliederung"));
    // The blank first entry stands for "no branch"; SGL() relies on it being index 0.
    lcbxGliederung->addItem(QString(), QVariant());
    for (int r = 0; gliederungen && gliederungen->isActive() && r < gliederungen->recordCount(); ++r)
        lcbxGliederung->addItem(fkWert(gliederungen, r, "SGL"), fkWert(gliederungen, r, "BKIndex").toInt());
    lay->addRow(QStringLiteral("Gliederung"), lcbxGliederung);
    auto *zeile = new QHBoxLayout;
    lcbFachKlasseBez = new QComboBox(this);
    lcbFachKlasseBez->setObjectName(QStringLiteral("lcbFachKlasseBez"));
    lcbFachKlasseBez->setMinimumWidth(360);
    btnLSFachKlasse = new QPushButton(QStringLiteral("Suchen ..."), this);
    btnLSFachKlasse->setObjectName(QStringLiteral("btnLSFachKlasse"));
    zeile->addWidget(lcbFachKlasseBez, 1);
    zeile->addWidget(btnLSFachKlasse);
    lay->addRow(QStringLiteral("Fachklasse"), zeile);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    auto *abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(abbrechen);
    lay->addRow(knoepfe);
    // Connected after the list is filled, because adding the first entry to an empty combo box
    // already changes its current index.
    connect(lcbxGliederung, &QComboBox::currentIndexChanged, this,
            [this] { lcbxGliederungKeyValueChanged(); });
    // activated comes from a choice by the user and not from setCurrentIndex(). Code that sets the
    // box itself must therefore set m_fksAp too, as the search button does.
    connect(lcbFachKlasseBez, &QComboBox::activated, this,
            [this](int i) { m_fksAp = lcbFachKlasseBez->itemData(i).toString(); });
    connect(btnLSFachKlasse, &QPushButton::clicked, this, [this] { btnLSFachKlasseClick(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_FachKlasseneu::~TFrm_FachKlasseneu() = default;

// The blank entry carries no value and yields 0, so 0 alone doesn't prove that a branch was
// chosen; SGL() is the test for that.
int TFrm_FachKlasseneu::BKIndex() const
{
    return lcbxGliederung->currentData().toInt();
}

QString TFrm_FachKlasseneu::SGL() const
{
    return lcbxGliederung->currentIndex() > 0 ? lcbxGliederung->currentText() : QString();
}

// Refills the class list for the chosen branch. The key chosen before is dropped first, since it
// belongs to the former branch.
void TFrm_FachKlasseneu::lcbxGliederungKeyValueChanged()
{
    lcbFachKlasseBez->clear();
    m_fksAp.clear();
    if (!m_katalog || SGL().isEmpty())
        return;
    // The catalogue rows of the branch, the filter the catalogue had put back afterwards.
    const bool warGefiltert = m_katalog->isFiltered();
    const QString vorher = m_katalog->filter();
    // The loop has to see the whole catalogue, not just the rows an earlier filter let through.
    m_katalog->setFiltered(false);
    for (int r = 0; r < m_katalog->recordCount(); ++r)
        if (fkWert(m_katalog, r, "bkindex").toInt() == BKIndex())
            lcbFachKlasseBez->addItem(fkWert(m_katalog, r, "fks_ap") + QStringLiteral(" – ") +
                                          fkWert(m_katalog, r, "bezeichnung"),
                                      fkWert(m_katalog, r, "fks_ap"));
    if (warGefiltert && m_katalog->setFilter(vorher))
        m_katalog->setFiltered(true);
    // The first added entry becomes current by itself. Without this the box would show a class
    // while m_fksAp is still empty.
    lcbFachKlasseBez->setCurrentIndex(-1);
}

// Tells the user when no branch is chosen and returns false, so that the search isn't opened
// without one.
bool TFrm_FachKlasseneu::_lcbFachKlasseBezDropDown()
{
    if (SGL().isEmpty()) {
        util::MessageDialog(QStringLiteral("Keine Gliederung definiert"), util::mtInformation, util::mbOK);
        return false;
    }
    return true;
}

void TFrm_FachKlasseneu::btnLSFachKlasseClick()
{
    if (!_lcbFachKlasseBezDropDown())
        return;
    TFrm_FachKlasseSuchen s(m_katalog, this);
    // The index must be set before FormShow(), which reads it for columns and filter. A cancelled
    // search leaves the earlier choice as it was.
    s.setBK_Index(BKIndex());
    s.FormShow();
    if (ui::execModal(&s) != QDialog::Accepted)
        return;
    m_fksAp = s.FKS_AP();
    // If the found key isn't among the listed classes, findData() gives -1 and the box goes blank,
    // but m_fksAp keeps the key that was found.
    lcbFachKlasseBez->setCurrentIndex(lcbFachKlasseBez->findData(m_fksAp));
}

// ---------------------------------------------------------------- editor

Tfrm_Fachklassen_Bearbeiten::Tfrm_Fachklassen_Bearbeiten(QWidget *parent)
    : TStammdatenEditor(QStringLiteral("Tfrm_Fachklassen_Bearbeiten"), parent)
{
    m_quelle = std::make_unique<db::DataSource>();
    m_binder = new TFeldBinder(m_quelle.get(), this);
    auto *lay = new QVBoxLayout(layMain);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *teiler = new QSplitter(Qt::Vertical, layMain);
    grdList = new DataGrid(teiler);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setReadOnly(true);
    grdList->setRecordCountVisible(true);
    setHauptGrid(grdList);

    pnlDetails = new QWidget(teiler);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto *details = new QHBoxLayout(pnlDetails);
    auto *form = new QFormLayout;
    // Creates a line edit bound to a field, names it "ed" plus the field name and adds it to the
    // form. Kennung, for example, becomes edKennung.
    const auto text = [this, form](const QString &titel, const QString &feld) {
        QLineEdit *e = m_binder->text(feld, pnlDetails);
        e->setObjectName(QStringLiteral("ed") + feld);
        form->addRow(titel, e);
        return e;
    };
    text(QStringLiteral("Bezeichnung"), QStringLiteral("Bezeichnung"));
    text(QStringLiteral("Bezeichnung weibliche Form"), QStringLiteral("Beschreibung_W"));
    text(QStringLiteral("Gliederung"), QStringLiteral("BKIndexTyp"));
    text(QStringLiteral("DQR-Niveau"), QStringLiteral("DQR_Niveau"));
    text(QStringLiteral("Berufsebene 1"), QStringLiteral("Ebene1Klartext"));
    text(QStringLiteral("Berufsebene 2"), QStringLiteral("Ebene2Klartext"));
    text(QStringLiteral("Berufsebene 3"), QStringLiteral("Ebene3Klartext"));
    QLineEdit *kennung = text(QStringLiteral("Fachklassenschlüssel"), QStringLiteral("Kennung"));
    m_binder->nurAnzeige(kennung);
    form->addRow(m_binder->check(QStringLiteral("Sichtbar"), QStringLiteral("Sichtbar"), pnlDetails));
    details->addLayout(form, 1);
    auto *lf = new QVBoxLayout;
    lf->addWidget(new QLabel(QStringLiteral("Lernfelder (Editor durch Doppelklick starten)"), pnlDetails));
    rtxtLernfelder = new QTextEdit(pnlDetails);
    rtxtLernfelder->setObjectName(QStringLiteral("rtxtLernfelder"));
    rtxtLernfelder->setReadOnly(true);
    // A text edit gets its mouse events through its viewport, so the filter is installed there and
    // not on the widget itself.
    rtxtLernfelder->viewport()->installEventFilter(
        new FkDoppelklick(this, [this] { rtxtLernfelderDblClick(); }));
    lf->addWidget(rtxtLernfelder, 1);
    details->addLayout(lf, 1);
    lay->addWidget(teiler, 1);

    // "Schließen" 10 pixels from the right edge, "Übernehmen" 10 pixels left of it.
    auto *unten = new QHBoxLayout;
    unten->setContentsMargins(4, 4, 10, 4);
    unten->setSpacing(10);
    btnExcelExport = new QPushButton(QStringLiteral("Excel-Export"), layMain);
    btnExcelExport->setObjectName(QStringLiteral("btnExcelExport"));
    btnAccept = new QPushButton(QStringLiteral("Übernehmen"), layMain);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnClose = new QPushButton(QStringLiteral("Schließen"), layMain);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    unten->addWidget(btnExcelExport);
    unten->addStretch(1);
    unten->addWidget(btnAccept);
    unten->addWidget(btnClose);
    lay->addLayout(unten);

    pmuList = new QMenu(grdList);
    pmuUp = pmuList->addAction(QStringLiteral("1 Position nach oben"));
    pmuDown = pmuList->addAction(QStringLiteral("1 Position nach unten"));
    pmuUp10 = pmuList->addAction(QStringLiteral("10 Positionen nach oben"));
    pmuDown10 = pmuList->addAction(QStringLiteral("10 Positionen nach unten"));
    pmuList->addSeparator();
    pmuMark = pmuList->addAction(QStringLiteral("Zum Verschieben auswählen"));
    pmuMoveTo = pmuList->addAction(QStringLiteral("An aktuelle Position setzen"));
    // Stays disabled until a row has been marked; pmuMarkClick() enables it.
    pmuMoveTo->setEnabled(false);
    grdList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdList, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (pmuList->isEnabled())
            pmuList->popup(grdList->viewport()->mapToGlobal(p));
    });
    // Wraps a move in the checks the four position entries share: a list is there, editing is
    // allowed, the buttons are enabled, and ZustandPruefen() agrees. The state is tested when the
    // entry is triggered, as it may have changed since the menu was set up.
    const auto bewegen = [this](QAction *a, auto &&tun) {
        connect(a, &QAction::triggered, this, [this, tun] {
            TBasisObjekt *o = Liste();
            if (o && !NurLesen() && o->IsButtonsEnabled() && o->ZustandPruefen())
                tun(o);
        });
    };
    // The upward entries call the Runter methods and the downward ones the Hoch methods, for one
    // step as well as for ten. Keep the pairs together when changing one of them.
    bewegen(pmuUp, [](TBasisObjekt *o) { o->EinsRunter(); });
    bewegen(pmuDown, [](TBasisObjekt *o) { o->EinsHoch(); });
    bewegen(pmuUp10, [](TBasisObjekt *o) { o->Runter(10, QStringLiteral("Sortierung")); });
    bewegen(pmuDown10, [](TBasisObjekt *o) { o->Hoch(10, QStringLiteral("Sortierung")); });
    connect(pmuMark, &QAction::triggered, this, [this] { pmuMarkClick(); });
    connect(pmuMoveTo, &QAction::triggered, this, [this] { pmuMoveToClick(); });
    connect(grdList, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { grdListDblClick(i.column()); });
    connect(btnAccept, &QPushButton::clicked, this, [this] { btnAcceptClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnExcelExport, &QPushButton::clicked, this, [this] { ExcelExport(); });
    // The learning fields are not bound through m_binder, so their HTML is refreshed here. A
    // change reported without a field reloads the text as well; a change to another field is
    // skipped, which spares the text needless rebuilding.
    connect(m_quelle.get(), &db::DataSource::dataChanged, this, [this](db::Field *f) {
        if (!f || f->fieldName() == QLatin1String("Lernfelder")) {
            db::Field *lf = daten() ? daten()->findField(QStringLiteral("Lernfelder")) : nullptr;
            rtxtLernfelder->setHtml(lf ? lf->asString() : QString());
        }
    });
}

Tfrm_Fachklassen_Bearbeiten::~Tfrm_Fachklassen_Bearbeiten() = default;

// Null until a list has been set and again after FormClose(), so callers test the result before
// they use it.
db::Query *Tfrm_Fachklassen_Bearbeiten::daten() const
{
    return Liste() ? Liste()->Datenquelle() : nullptr;
}

void Tfrm_Fachklassen_Bearbeiten::resizeEvent(QResizeEvent *event)
{
    TStammdatenEditor::resizeEvent(event);
    FormResize();
}

void Tfrm_Fachklassen_Bearbeiten::FormResize()
{
    // The bottom row keeps both buttons at the right edge; nothing else moves.
}

// Links the form to its list object. The class filter is set before the rows are read, and the
// grid gets its dataset before the columns are arranged, because the arrangement looks the fields
// up there. Without a list or query nothing is set up.
void Tfrm_Fachklassen_Bearbeiten::FormShow()
{
    TBasisObjekt *o = Liste();
    db::Query *q = daten();
    if (!o || !q)
        return;
    if (auto *fk = dynamic_cast<TFachKlasse *>(o))
        fk->NachKlasseFiltern(0);
    o->SetActiveCatalogObject();
    o->MainGrID = grdList;
    o->OnSortingChanged = [this](TBasisObjekt *) { menueAnpassen(); };
    o->Lese_Alle_Daten();
    grdList->setDataset(q);
    m_quelle->setDataset(q);
    // Drops the connection of an earlier show; otherwise each further FormShow() would add one
    // more call of spaltenAufbauen() per reset.
    disconnect(m_reset);
    // A model reset can bring back the default columns, so order, visibility and titles are
    // applied again.
    m_reset = connect(grdList->model(), &QAbstractItemModel::modelReset, this, [this] { spaltenAufbauen(); });
    spaltenAufbauen();
    m_binder->setReadOnly(NurLesen());
    btnAccept->setVisible(UebernahmeAktiv);
    btnClose->setVisible(UebernahmeAktiv);
    menueAnpassen();
    setWindowTitle(o->Name +
                   (UebernahmeAktiv ? QStringLiteral(" neu eingeben") : QStringLiteral(" bearbeiten")));
    TStammdatenEditor::FormShow();
    if (q->isActive())
        q->first();
    // Runs after the move to the first row, so the detail fields show that row.
    m_binder->anzeigen();
}

// Puts the wanted columns in front and hides the rest. It may run any number of times, since it
// works from the current visual positions.
void Tfrm_Fachklassen_Bearbeiten::spaltenAufbauen()
{
    db::Dataset *q = grdList->dataset();
    if (!q)
        return;
    // The key shows as "FKS_AP" where the module computes it, else as the stored code.
    const QString schluessel =
        q->fieldIndex(QStringLiteral("FKS_AP")) >= 0 ? QStringLiteral("FKS_AP") : QStringLiteral("Kennung");
    const QStringList spalten{QStringLiteral("BKIndexTyp"), schluessel, QStringLiteral("Bezeichnung"),
                              QStringLiteral("Sichtbar"), QStringLiteral("Sortierung")};
    QHeaderView *h = grdList->horizontalHeader();
    // Counts only the columns that exist. If BKIndexTyp is missing, the key moves to position 0
    // and Bezeichnung to 1, with no gap.
    int ziel = 0;
    for (const QString &s : spalten)
        if (const int c = q->fieldIndex(s); c >= 0)
            h->moveSection(h->visualIndex(c), ziel++);
    for (int c = 0; c < q->fieldCount(); ++c)
        grdList->setColumnHidden(c, !spalten.contains(q->field(c)->fieldName(), Qt::CaseInsensitive));
    grdList->setColumnTitle(QStringLiteral("BKIndexTyp"), QStringLiteral("Gliederung"));
    grdList->setColumnTitle(schluessel, QStringLiteral("Fachklassenschlüssel"));
    // Must follow the loop above, which has just made this column visible. The sort number is
    // shown only while the list's buttons are enabled, the same state the move menu depends on.
    grdList->setColumnHidden(q->fieldIndex(QStringLiteral("Sortierung")),
                             !(Liste() && Liste()->IsButtonsEnabled()));
}

// Called on show and by the list whenever its sorting changes, so that the move menu and the sort
// column change together.
void Tfrm_Fachklassen_Bearbeiten::menueAnpassen()
{
    TBasisObjekt *o = Liste();
    pmuList->setEnabled(o && o->IsButtonsEnabled() && !NurLesen());
    if (grdList->dataset())
        spaltenAufbauen();
}

// Flips a one-character flag in the grid and posts it at once. "+" becomes "-", and any other
// content, an empty value included, becomes "+".
void Tfrm_Fachklassen_Bearbeiten::grdListDblClick(int column)
{
    db::Query *q = daten();
    db::Field *f = grdList->fieldForColumn(column);
    if (!q || !f || q->isEmpty() || NurLesen())
        return;
    // Sichtbar is also recognised by name, so it can be flipped even if its field reports another
    // size.
    const bool einZeichen =
        f->size() == 1 || f->fieldName().compare(QLatin1String("Sichtbar"), Qt::CaseInsensitive) == 0;
    if (!einZeichen)
        return;
    // edit() is called only from browsing. A row already in edit keeps its pending changes, and
    // the post below stores them together with the flag.
    if (q->state() == db::DatasetState::Browse && !q->edit())
        return;
    f->setValue(f->asString() == QLatin1String("+") ? QStringLiteral("-") : QStringLiteral("+"));
    // A post can be refused without an error text; in that case no empty message is shown.
    if (!q->post() && !q->lastError().isEmpty())
        Fehler(q->lastError());
}

void Tfrm_Fachklassen_Bearbeiten::rtxtLernfelderDblClick()
{
    db::Query *q = daten();
    if (!q || q->isEmpty() || NurLesen())
        return;
    db::Field *bez = q->findField(QStringLiteral("Bezeichnung"));
    db::Field *lf = q->findField(QStringLiteral("Lernfelder"));
    if (!lf)
        return;
    TfrmRichEdit dlg(this);
    dlg.setWindowTitle(QStringLiteral("Lernfelder zu Fachlasse \"") + (bez ? bez->asString() : QString()) +
                       QLatin1Char('"'));
    dlg.setRichText(lf->asString());
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    if (q->state() == db::DatasetState::Browse && !q->edit())
        return;
    // Only sets the field and leaves the row in edit. The change is stored with the next post, at
    // the latest the one in FormCloseQuery().
    lf->setValue(dlg.RichText());
}

// Remembers the row by its ID and not by its position, so the mark still fits after the cursor has
// moved.
void Tfrm_Fachklassen_Bearbeiten::pmuMarkClick()
{
    db::Field *id = daten() ? daten()->findField(QStringLiteral("ID")) : nullptr;
    if (!id || daten()->isEmpty())
        return;
    m_markiert = id->value().toLongLong();
    pmuMoveTo->setEnabled(true);
}

void Tfrm_Fachklassen_Bearbeiten::pmuMoveToClick()
{
    TBasisObjekt *o = Liste();
    db::Field *id = daten() ? daten()->findField(QStringLiteral("ID")) : nullptr;
    if (!o || !id || m_markiert <= 0 || NurLesen() || !o->ZustandPruefen())
        return;
    // Uses the marked ID and the current one. With row 12 marked and the cursor on row 7, the call
    // gets 12 and then 7. The mark is used up afterwards, and a new move needs a new mark.
    o->Verschieben2(QStringLiteral("Sortierung"), m_markiert, id->value().toLongLong());
    m_markiert = 0;
    pmuMoveTo->setEnabled(false);
}

void Tfrm_Fachklassen_Bearbeiten::btnAcceptClick()
{
    TBasisObjekt *o = Liste();
    db::Query *q = daten();
    // The list may name its own key field in IDFeld; otherwise ID is used. The field f can only be
    // found if the query and thus the list exist, so o needs no further test below.
    const QString link = o && !o->IDFeld.isEmpty() ? o->IDFeld : QStringLiteral("ID");
    db::Field *f = q ? q->findField(link) : nullptr;
    if (f && o->ZustandPruefen() && !q->isEmpty())
        UebernahmeWert = f->asString();
    if (OnSchliessen)
        OnSchliessen(!UebernahmeWert.isEmpty());
}

// Empties the value first, so a caller reading it after closing finds no leftover from an earlier
// choice.
void Tfrm_Fachklassen_Bearbeiten::btnCloseClick()
{
    UebernahmeWert.clear();
    if (OnSchliessen)
        OnSchliessen(false);
}

bool Tfrm_Fachklassen_Bearbeiten::katalogeHolen()
{
    if (!rest::DM_REST)
        return false;
    // Fetched on demand; a server error leaves the tables empty and the lookups find nothing.
    for (db::MemTable *t : {rest::DM_REST->mtblDQRNiveaus, rest::DM_REST->mtblBerufsebenen}) {
        // A table that already holds rows is not fetched again, and without a REST handler it
        // stays as it is. FormClose() closes both tables, so the next use fetches them anew.
        if (!t || (t->isActive() && t->recordCount() > 0) || !rest::RESTHandler)
            continue;
        if (t == rest::DM_REST->mtblDQRNiveaus)
            rest::RESTHandler->DQRNiveausHolen(*t);
        else
            rest::RESTHandler->BerufsebenenHolen(*t);
    }
    return true;
}

// Takes a new class from the dialog to a posted record: choose, find the catalogue row, build the
// field values, append, post. True comes back only after a successful post.
bool Tfrm_Fachklassen_Bearbeiten::NeueFachklasse()
{
    db::Query *q = daten();
    db::MemTable *kat = rest::DM_REST ? rest::DM_REST->mtblASDFachklassen : nullptr;
    if (!q || !kat || NurLesen())
        return false;
    katalogeHolen();
    // Created on first use on the connection of the edited query and kept for later calls; closed
    // and opened again each time, so changes to the branches are picked up.
    if (!m_gliederungen)
        m_gliederungen = std::make_unique<db::Query>(q->connection());
    m_gliederungen->close();
    m_gliederungen->setSql(QStringLiteral("select SGL, BKIndex from EigeneSchule_Schulformen where "
                                          "Sichtbar=:Sichtbar order by Sortierung, SGL"));
    m_gliederungen->setParam(QStringLiteral("Sichtbar"), QStringLiteral("+"));
    if (!m_gliederungen->open()) {
        Fehler(m_gliederungen->lastError());
        return false;
    }
    TFrm_FachKlasseneu dlg(m_gliederungen.get(), kat, this);
    if (ui::execModal(&dlg) != QDialog::Accepted) {
        // A row may already be open for insertion when the dialog is cancelled; it is dropped so
        // that no blank record stays behind.
        if (q->state() == db::DatasetState::Insert)
            q->cancel();
        return false;
    }
    // The catalogue row of branch and key.
    const bool gefiltert = kat->isFiltered();
    const QString filter = kat->filter();
    // Row numbers depend on the filter. The search and the copying of the values into k both
    // happen with the filter off, and the filter returns only after that, when zeile is no longer
    // used to read.
    kat->setFiltered(false);
    int zeile = -1;
    // Branch index and key must both match, as the key alone need not tell the branches apart. The
    // loop ends at the first hit; -1 means there was none, and then nothing is appended.
    for (int r = 0; r < kat->recordCount() && zeile < 0; ++r)
        if (fkWert(kat, r, "bkindex").toInt() == dlg.BKIndex() && fkWert(kat, r, "fks_ap") == dlg.FKS_AP())
            zeile = r;
    TFachklasseKatalogZeile k;
    if (zeile >= 0) {
        k.bkindex = fkWert(kat, zeile, "bkindex").toInt();
        k.schluessel = fkWert(kat, zeile, "schluessel");
        k.schluessel2 = fkWert(kat, zeile, "schluessel2");
        k.bezeichnung = fkWert(kat, zeile, "bezeichnung");
        k.bezeichnungW = fkWert(kat, zeile, "bezeichnungW");
        k.ebene[0] = fkWert(kat, zeile, "ebene1");
        k.ebene[1] = fkWert(kat, zeile, "ebene2");
        k.ebene[2] = fkWert(kat, zeile, "ebene3");
    }
    if (gefiltert && kat->setFilter(filter))
        kat->setFiltered(true);
    if (zeile < 0)
        return false;
    db::MemTable *dqr = rest::DM_REST->mtblDQRNiveaus;
    db::MemTable *ebenen = rest::DM_REST->mtblBerufsebenen;
    // The two functions passed in look up the DQR level by branch and key, and the name of an
    // occupation level by its number and code. If a table is absent or closed, or has no matching
    // row, they return an empty value, so the new record can still be built.
    const TFachklasseFelder felder = FachklasseAusKatalog(
        k, dlg.SGL(),
        [dqr](const QString &sgl, const QString &fks) -> QVariant {
            for (int r = 0; dqr && dqr->isActive() && r < dqr->recordCount(); ++r)
                if (fkWert(dqr, r, "Gliederung") == sgl && fkWert(dqr, r, "FKS") == fks)
                    return dqr->rowValue(r, dqr->fieldIndex(QStringLiteral("DQR_Niveau")));
            return {};
        },
        [ebenen](int ebene, const QString &kuerzel) {
            for (int r = 0; ebenen && ebenen->isActive() && r < ebenen->recordCount(); ++r)
                if (fkWert(ebenen, r, "ebene").toInt() == ebene && fkWert(ebenen, r, "kuerzel") == kuerzel)
                    return fkWert(ebenen, r, "bezeichnung");
            return QString();
        });
    // Appends only if no insertion is open yet; an open one is filled in instead of adding a
    // second row.
    if (q->state() != db::DatasetState::Insert && !q->append())
        return false;
    // Values for fields the query doesn't contain are skipped, so the list of values may be wider
    // than the select.
    for (const auto &[feld, wert] : felder)
        if (db::Field *f = q->findField(feld))
            f->setValue(wert);
    // The table object's posting rules apply; a refusal keeps the row in edit.
    if (!q->post()) {
        if (!q->lastError().isEmpty())
            Fehler(q->lastError());
        return false;
    }
    return true;
}

// Insertion is handled here with the catalogue dialog. Returning false afterwards, whatever the
// outcome, keeps the navigator from adding a blank row of its own. Other actions go on as the base
// class decides.
bool Tfrm_Fachklassen_Bearbeiten::NavigatorBeforeAction(TEditorNavAktion aktion)
{
    if (!TStammdatenEditor::NavigatorBeforeAction(aktion))
        return false;
    if (aktion != TEditorNavAktion::Einfuegen)
        return true;
    // The form inserts itself.
    NeueFachklasse();
    return false;
}

void Tfrm_Fachklassen_Bearbeiten::NurSichtbarSetzen(bool)
{
    // Visible and hidden vocational classes are edited alike.
}

// Posts an open row before the form may close. If that fails, the form stays open so the input
// isn't lost, and the error is shown when there is one.
bool Tfrm_Fachklassen_Bearbeiten::FormCloseQuery()
{
    db::Query *q = daten();
    if (fkInBearbeitung(q) && !q->post()) {
        if (!q->lastError().isEmpty())
            Fehler(q->lastError());
        return false;
    }
    return true;
}

void Tfrm_Fachklassen_Bearbeiten::FormClose()
{
    TStammdatenEditor::FormClose();
    if (rest::DM_REST) {
        if (rest::DM_REST->mtblASDFachklassen)
            rest::DM_REST->mtblASDFachklassen->setFiltered(false);
        // Closing them makes katalogeHolen() see them as not loaded, so they are fetched again the
        // next time a class is added.
        for (db::MemTable *t : {rest::DM_REST->mtblDQRNiveaus, rest::DM_REST->mtblBerufsebenen})
            if (t)
                t->close();
    }
    // Data source and grid let go of the query before the list does, so neither keeps pointing to
    // a dataset whose owner may be gone.
    m_quelle->setDataset(nullptr);
    grdList->setDataset(nullptr);
    if (TBasisObjekt *o = Liste()) {
        // The callback holds a pointer to this form and must not outlive its use here. MainGrID is
        // cleared only if it still names this grid, since another form may have set its own by
        // now.
        o->OnSortingChanged = {};
        o->UNregisterControls();
        if (o->MainGrID == grdList)
            o->MainGrID = nullptr;
    }
    // Comes last because the steps above still reach the object through Liste().
    setListe(nullptr);
}
