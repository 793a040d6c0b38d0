/*
 * Runs the phrase catalogue window with its two dialogs, one for picking a value from a list and
 * one for editing groups and their colours. The filter boxes become one stored condition,
 * m_bedingung, which drives the grid's query and is used again by deletion and export, so these
 * act on the phrases the filter describes. FormShow fills the subject and grade lists first,
 * because choosing a group copies them into the boxes and then reads the grid. Edits in the grid
 * post through the query's hooks, while bulk changes go through TFloskeln and are followed by a
 * fresh read. The group query is shared by the grid's colours, the assignment dialog and the group
 * editor.
 */
#include "masterdata/floskelnverwalten.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "masterdata/masterdatahooks.h"
#include "signin/mtnuser.h"
#include "students/dm2.h"
#include "ui/datagrid.h"
#include "ui/flowlayout.h"
#include "ui/modalhook.h"

namespace {

// The marker stored behind the entry "<Alle Floskeln>". FilterAnwenden turns it into an empty
// group, and the insert checks compare against it to tell "all" from a real group code.
const QString &fvAlleKey()
{
    static const QString k = QStringLiteral("<>");
    return k;
}

// A missing field and a NULL value both read as "", so callers need not tell them apart.
QString fvText(db::Dataset &d, const char *feld)
{
    const db::Field *f = d.findField(QLatin1String(feld));
    return f && !f->isNull() ? f->asString() : QString();
}

// The counterpart of fvText: an empty text is stored as NULL, and a field the dataset does not
// have is passed over.
void fvSetzen(db::Dataset &d, const char *feld, const QString &wert)
{
    if (db::Field *f = d.findField(QLatin1String(feld)))
        f->setValue(wert.isEmpty() ? QVariant() : QVariant(wert));
}

// The group data folder where the exchange files start.
QString fvStartordner()
{
    return util::GetGroupDir();
}

} // namespace

// Packs the colour with red in the lowest byte, then green, then blue. Red 255, green 128, blue 0
// gives 255 + 128 * 256 = 33023. QColor::rgb() orders the bytes differently and must not be mixed
// with these numbers.
int FarbeAlsZahl(const QColor &farbe)
{
    return farbe.red() | (farbe.green() << 8) | (farbe.blue() << 16);
}

// Reverses FarbeAlsZahl byte by byte: 33023 gives red 255, green 128 and blue 0. Bits above the
// lowest 24 are ignored.
QColor FarbeAusZahl(int zahl)
{
    return QColor(zahl & 0xFF, (zahl >> 8) & 0xFF, (zahl >> 16) & 0xFF);
}

// ---------------------------------------------------------------- pick dialog

TFrmSelectIDFromList::TFrmSelectIDFromList(const QString &caption, const QString &label,
                                           const QString &keyField, const QString &listField,
                                           db::Dataset *daten, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSelectIDFromList"));
    setWindowTitle(caption);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(label, this));
    cbxAuswahl = new QComboBox(this);
    cbxAuswahl->setObjectName(QStringLiteral("cbxAuswahl"));
    cbxAuswahl->setMinimumWidth(260);
    lay->addWidget(cbxAuswahl);
    if (daten) {
        // A closed dataset is opened here and stays open afterwards; the dialog does not own it.
        if (!daten->isActive())
            daten->open();
        // If either field name is unknown, the list stays empty and OK can never be enabled.
        const int k = daten->fieldIndex(keyField), l = daten->fieldIndex(listField);
        if (k >= 0 && l >= 0)
            for (int r = 0; r < daten->recordCount(); ++r) {
                const QString key = daten->rowValue(r, k).toString();
                // Rows without a key are left out, because Wert returns "" for "nothing chosen".
                // This also drops the empty first row of the subject list.
                if (!key.isEmpty())
                    cbxAuswahl->addItem(daten->rowValue(r, l).toString(), key);
            }
    }
    // A combo box selects its first entry by itself when it is filled. Resetting it to -1 makes
    // the user choose deliberately, and OK stays disabled until then.
    cbxAuswahl->setCurrentIndex(-1);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnCancel);
    lay->addLayout(knoepfe);
    connect(cbxAuswahl, &QComboBox::currentIndexChanged, this, [this](int i) { btnOK->setEnabled(i >= 0); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the key behind the chosen entry, not the caption shown, or "" without a choice.
QString TFrmSelectIDFromList::Wert() const
{
    return cbxAuswahl->currentIndex() >= 0 ? cbxAuswahl->currentData().toString() : QString();
}

// Cancelling gives "" just like an empty choice, so a caller has one case to test for "do
// nothing".
QString IDAusListeWaehlen(QWidget *owner, const QString &caption, const QString &label,
                          const QString &keyField, const QString &listField, db::Dataset *daten)
{
    TFrmSelectIDFromList dlg(caption, label, keyField, listField, daten, owner);
    return ui::execModal(&dlg) == QDialog::Accepted ? dlg.Wert() : QString();
}

// ---------------------------------------------------------------- group editor

TFrmFloskelgruppen::TFrmFloskelgruppen(db::Query *gruppen, TSchulForm sf, QWidget *parent)
    : QDialog(parent), m_gruppen(gruppen)
{
    setObjectName(QStringLiteral("FrmFloskelgruppen"));
    setWindowTitle(QStringLiteral("Floskelgruppen"));
    resize(760, 380);
    auto *lay = new QVBoxLayout(this);
    grdGruppen = new DataGrid(this);
    grdGruppen->setObjectName(QStringLiteral("grdGruppen"));
    lay->addWidget(grdGruppen, 1);
    auto *knoepfe = new QHBoxLayout;
    btnFarbe = new QPushButton(QStringLiteral("Farbe wählen ..."), this);
    btnFarbe->setObjectName(QStringLiteral("btnFarbe"));
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    knoepfe->addWidget(btnFarbe);
    knoepfe->addStretch();
    knoepfe->addWidget(btnSchliessen);
    lay->addLayout(knoepfe);
    connect(btnFarbe, &QPushButton::clicked, this, &TFrmFloskelgruppen::FarbeWaehlen);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::accept);

    // The dialog works directly on the caller's query, so edits made here are already in that
    // dataset when the dialog closes.
    grdGruppen->setDataset(gruppen);
    grdGruppen->setColumnTitle(QStringLiteral("Kuerzel"), QStringLiteral("Kürzel"));
    grdGruppen->setColumnTitle(QStringLiteral("Hauptgruppe"), QStringLiteral("Obergruppe"));
    // The grid stores the key of a main group but offers its caption; which ones are offered
    // depends on the school type.
    DataGrid::ValueList haupt;
    for (const auto &[key, caption] : TFloskeln::Hauptgruppen(sf))
        haupt << qMakePair(key, caption);
    grdGruppen->setValueList(QStringLiteral("Hauptgruppe"), haupt);
    // Called for each cell being painted. It reads the colour by row number, since the row painted
    // need not be the current record, and leaves columns other than Farbe as they are.
    grdGruppen->OnGetCellParams = [this](int row, int column, QStyleOptionViewItem &o) {
        db::Field *f = grdGruppen->fieldForColumn(column);
        if (!f || f->fieldName().compare(QLatin1String("Farbe"), Qt::CaseInsensitive) != 0 || !m_gruppen)
            return;
        const int farbe = m_gruppen->rowValue(row, m_gruppen->fieldIndex(QStringLiteral("Farbe"))).toInt();
        // Background and text alike: the cell shows the colour only (none: an empty cell).
        const QColor c = farbe != 0 ? FarbeAusZahl(farbe) : o.palette.color(QPalette::Base);
        o.backgroundBrush = c;
        o.palette.setColor(QPalette::Text, c);
        // The highlighted text needs the same colour, otherwise the number would appear as soon as
        // the cell is selected.
        o.palette.setColor(QPalette::HighlightedText, c);
    };
    grdGruppen->resizeColumnsToContents();
}

// Sets the colour of the current group and posts it at once. Any other pending changes in the same
// row are posted with it.
void TFrmFloskelgruppen::FarbeWaehlen()
{
    if (!m_gruppen || m_gruppen->recordCount() == 0)
        return;
    db::Field *f = m_gruppen->findField(QStringLiteral("Farbe"));
    // The dialog starts with the stored colour; 0 counts as no colour and is passed as an empty
    // value.
    const QVariant wahl =
        ui::askColor(this, f && f->asInteger() != 0 ? QVariant(FarbeAusZahl(f->asInteger())) : QVariant());
    // An empty answer converts to an invalid QColor, which ends the method before the record is
    // touched.
    const QColor farbe = wahl.value<QColor>();
    if (!farbe.isValid() || !f)
        return;
    // A row already being edited or inserted keeps its state, so that the values typed so far stay
    // in the same record.
    if (m_gruppen->state() == db::DatasetState::Browse)
        m_gruppen->edit();
    f->setValue(FarbeAlsZahl(farbe));
    if (!m_gruppen->post())
        util::MessageDialog(m_gruppen->lastError(), util::mtError, util::mbOK);
    grdGruppen->viewport()->update();
}

// QDialog sends accept, reject and closing the window through done, so pending input is posted
// whichever way the dialog is left. A failed post returns without calling the base method, which
// is what keeps the dialog open.
void TFrmFloskelgruppen::done(int r)
{
    // Text still in an open cell editor has to reach the dataset first; otherwise the state check
    // below could miss it.
    grdGruppen->commitPendingEditor();
    if (m_gruppen && m_gruppen->state() != db::DatasetState::Browse &&
        m_gruppen->state() != db::DatasetState::Inactive && !m_gruppen->post()) {
        util::MessageDialog(m_gruppen->lastError(), util::mtError, util::mbOK);
        return; // the editor stays open
    }
    QDialog::done(r);
}

// ---------------------------------------------------------------- the catalogue

TFrm_FloskelnVerwalten::TFrm_FloskelnVerwalten(db::Connection *connection, TSchulForm sf, QWidget *parent)
    : TStammdatenEditor(QStringLiteral("Floskeln"), parent), m_c(connection), m_sf(sf)
{
    setWindowTitle(QStringLiteral("Floskeln verwalten"));
    // Without a connection m_floskeln stays null. FormShow and the commands test for that and
    // return early.
    if (m_c)
        m_floskeln = std::make_unique<TFloskeln>(*m_c);
    m_qry = std::make_unique<db::Query>(m_c);
    // A phrase is identified by its code and its group together, so the same code may occur in two
    // groups. Updates need both fields to reach the right row.
    m_qry->setKeyFields(QStringLiteral("Kuerzel;FloskelGruppe"));
    m_qry->setUpdateTable(QStringLiteral("Floskeln"));
    m_gruppen = std::make_unique<db::Query>(m_c);
    m_gruppen->setSql(QStringLiteral(
        "SELECT Kuerzel, Bezeichnung, Hauptgruppe, Farbe FROM Floskelgruppen ORDER BY Kuerzel"));
    m_gruppen->setKeyFields(QStringLiteral("Kuerzel"));
    // Two tables in memory hold the choices for subject and grade level. FormShow fills them, and
    // the filter boxes, the grid's drop-down lists and the assignment dialogs all read from them.
    m_faecher = std::make_unique<db::MemTable>();
    m_faecher->addField(QStringLiteral("Fach"), db::FieldType::String, 20);
    m_faecher->addField(QStringLiteral("Bezeichnung"), db::FieldType::String, 80);
    m_jahrgaenge = std::make_unique<db::MemTable>();
    m_jahrgaenge->addField(QStringLiteral("ASDJahrgang"), db::FieldType::String, 2);

    auto *lay = new QVBoxLayout(layMain);
    // The choices and the buttons each stay in one piece; the buttons go below where the pane is narrow.
    auto *zeile = new TFlowLayout;
    auto *filterTeil = new QWidget(layMain);
    auto *filter = new QHBoxLayout(filterTeil);
    filter->setContentsMargins(0, 0, 0, 0);
    auto *knopfTeil = new QWidget(layMain);
    auto *knoepfe = new QHBoxLayout(knopfTeil);
    knoepfe->setContentsMargins(0, 0, 0, 0);
    // Builds a labelled filter box. The label is handed out only where it is needed later: the
    // subject label must be hidden together with its box.
    auto box = [&](const char *name, const QString &titel, QLabel **label = nullptr) {
        auto *l = new QLabel(titel, layMain);
        auto *c = new QComboBox(layMain);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(90);
        filter->addWidget(l);
        filter->addWidget(c);
        if (label)
            *label = l;
        return c;
    };
    cbxGruppe = box("cbxGruppe", QStringLiteral("Gruppe"));
    cbxGruppe->setMinimumWidth(260);
    cbxFach = box("cbxFach", QStringLiteral("Fach"), &lblFach);
    cbxNiveau = box("cbxNiveau", QStringLiteral("Niveau"));
    cbxJahrgang = box("cbxJahrgang", QStringLiteral("Jahrgang"));
    auto knopf = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, layMain);
        b->setObjectName(QLatin1String(name));
        knoepfe->addWidget(b);
        return b;
    };
    btnAlleLoeschen = knopf("btnAlleLoeschen", QStringLiteral("Alle löschen"));
    btnGruppen = knopf("btnGruppen", QStringLiteral("Floskelgruppen"));
    btnImport = knopf("btnImport", QStringLiteral("Import"));
    btnExport = knopf("btnExport", QStringLiteral("Export"));
    zeile->addWidget(filterTeil);
    zeile->addWidget(knopfTeil);
    lay->addLayout(zeile);
    grdFloskeln = new DataGrid(layMain);
    grdFloskeln->setObjectName(QStringLiteral("grdFloskeln"));
    grdFloskeln->setRecordCountVisible(true);
    // Whole rows with extended selection are what MarkierteFloskeln relies on, as selectedRows
    // reports only rows that are selected across all columns.
    grdFloskeln->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdFloskeln->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFloskeln->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(grdFloskeln, 1);
    setHauptGrid(grdFloskeln);

    pmFloskeln = new QMenu(this);
    mniGruppe = pmFloskeln->addAction(QStringLiteral("Gruppe zuweisen"));
    mniFach = pmFloskeln->addAction(QStringLiteral("Fach zuweisen"));
    mniJahrgang = pmFloskeln->addAction(QStringLiteral("Jahrgang zuweisen"));
    mniNiveau = pmFloskeln->addAction(QStringLiteral("Niveau zuweisen"));
    connect(mniGruppe, &QAction::triggered, this, [this] { Zuweisen(TFloskelSpalte::Gruppe); });
    connect(mniFach, &QAction::triggered, this, [this] { Zuweisen(TFloskelSpalte::Fach); });
    connect(mniJahrgang, &QAction::triggered, this, [this] { Zuweisen(TFloskelSpalte::Jahrgang); });
    connect(mniNiveau, &QAction::triggered, this, [this] { Zuweisen(TFloskelSpalte::Niveau); });
    connect(grdFloskeln, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmFloskeln->popup(grdFloskeln->viewport()->mapToGlobal(p)); });

    connect(btnAlleLoeschen, &QPushButton::clicked, this, &TFrm_FloskelnVerwalten::DeleteAll);
    connect(btnGruppen, &QPushButton::clicked, this, &TFrm_FloskelnVerwalten::ShowGroups);
    connect(btnImport, &QPushButton::clicked, this, &TFrm_FloskelnVerwalten::FloskelnImport);
    connect(btnExport, &QPushButton::clicked, this, &TFrm_FloskelnVerwalten::FloskelnExport);
    // The signal activated comes only from a choice by the user. Setting the index in code, as
    // GruppeWaehlen does, therefore does not start the filter again.
    connect(cbxGruppe, &QComboBox::activated, this,
            [this](int) { GruppeWaehlen(cbxGruppe->currentData().toString()); });
    for (QComboBox *c : {cbxFach, cbxNiveau, cbxJahrgang})
        connect(c, &QComboBox::activated, this, [this](int) { FilterAnwenden(); });

    // The query calls these hooks for every new row and every post, whether it comes from the
    // grid, the navigator or FormCloseQuery.
    m_qry->onNewRecord = [this](db::Dataset &d) { aufNeueZeile(d); };
    m_qry->beforePost = [this](db::Dataset &d) { vorDemSpeichern(d); };
    // A posted phrase may bring in a level not used before, so the level lists are rebuilt. While
    // FormShow is filling the window, m_fuellen suppresses this.
    m_qry->afterPost = [this](db::Dataset &) {
        if (!m_fuellen)
            listenFuellen();
    };
    // Colours the group cell by looking its code up in m_gruppen. An unknown group or the colour 0
    // leaves the normal background.
    grdFloskeln->OnGetCellParams = [this](int row, int column, QStyleOptionViewItem &o) {
        db::Field *f = grdFloskeln->fieldForColumn(column);
        if (!f || f->fieldName().compare(QLatin1String("FloskelGruppe"), Qt::CaseInsensitive) != 0)
            return;
        const QString gruppe =
            m_qry->rowValue(row, m_qry->fieldIndex(QStringLiteral("FloskelGruppe"))).toString();
        for (int r = 0; r < m_gruppen->recordCount(); ++r)
            if (m_gruppen->rowValue(r, m_gruppen->fieldIndex(QStringLiteral("Kuerzel"))).toString() ==
                gruppe) {
                const int farbe =
                    m_gruppen->rowValue(r, m_gruppen->fieldIndex(QStringLiteral("Farbe"))).toInt();
                if (farbe != 0)
                    o.backgroundBrush = FarbeAusZahl(farbe);
                break;
            }
    };
    // Held as a replaceable function that DeleteAll and FormShow ask. Without a signed-in user the
    // answer is false.
    IstAdmin = [] { return MtnUser && MtnUser->IsAdmin(); };
}

// The query is a member and is destroyed before the base class deletes its child widgets. The grid
// must let go of it here, or it would outlive its dataset.
TFrm_FloskelnVerwalten::~TFrm_FloskelnVerwalten()
{
    grdFloskeln->setDataset(nullptr);
}

db::Dataset *TFrm_FloskelnVerwalten::NavigatorQuelle() const
{
    return m_qry.get();
}

// Order matters: default groups are created before the group query is read, and subjects and grade
// levels are loaded before gruppenFuellen, which already runs the filter and reads the phrases.
void TFrm_FloskelnVerwalten::FormShow()
{
    if (!m_floskeln)
        return;
    m_fuellen = true;
    if (m_floskeln->StandardgruppenAnlegen(m_sf) < 0)
        Fehler(m_c->lastErrorText());
    m_gruppen->close();
    m_gruppen->open();
    // The subject list: visible subjects after one empty row.
    m_faecher->open();
    m_faecher->emptyTable();
    // The empty row lets the filter and the grid offer "no subject". The assignment dialog skips
    // it because it has no key.
    m_faecher->appendRow({QString(), QString()});
    db::ResultSet rs;
    if (m_c->select(QStringLiteral("SELECT FachKrz, Bezeichnung FROM EigeneSchule_Faecher WHERE Sichtbar = ? "
                                   "ORDER BY FachKrz"),
                    rs, {QStringLiteral("+")}))
        for (const QVariantList &z : rs.rows)
            m_faecher->appendRow({z.value(0), z.value(1)});
    m_jahrgaenge->open();
    m_jahrgaenge->emptyTable();
    QStringList jg;
    // Grade levels come in the school's own order. Several rows may share one ASDJahrgang, so only
    // the first is kept: 05, 05, 06 becomes 05, 06. The value E3 is excluded by the query.
    if (m_c->select(
            QStringLiteral("SELECT ASDJahrgang FROM EigeneSchule_Jahrgaenge WHERE ASDJahrgang <> ? ORDER BY "
                           "Sortierung"),
            rs, {QStringLiteral("E3")}))
        for (const QVariantList &z : rs.rows)
            if (!z.value(0).toString().isEmpty() && !jg.contains(z.value(0).toString()))
                jg << z.value(0).toString();
    for (const QString &j : jg)
        m_jahrgaenge->appendRow({j});
    gruppenFuellen();
    // Right 62 covers all changes except deleting everything, which needs an administrator.
    // Filtering and exporting stay available without it.
    const bool r62 = MasterdataDarf(62);
    btnAlleLoeschen->setEnabled(IstAdmin && IstAdmin());
    btnGruppen->setEnabled(r62);
    btnImport->setEnabled(r62);
    grdFloskeln->setReadOnly(!r62);
    pmFloskeln->setEnabled(r62);
    m_fuellen = false;
    TStammdatenEditor::FormShow();
    spaltenAufbauen();
}

// Refills the group box and returns to "all phrases", which also resets the other filters and
// reads the grid again. The entry shows code and caption, but its data is the code alone.
void TFrm_FloskelnVerwalten::gruppenFuellen()
{
    cbxGruppe->clear();
    cbxGruppe->addItem(QStringLiteral("<Alle Floskeln>"), fvAlleKey());
    for (const TFloskelGruppe &g : m_floskeln->Gruppen())
        cbxGruppe->addItem(QStringLiteral("%1: %2").arg(g.Kuerzel, g.Bezeichnung), g.Kuerzel);
    cbxGruppe->setCurrentIndex(0);
    GruppeWaehlen(fvAlleKey());
}

// Rebuilds the level box from the phrases in the table and tries to keep the current choice. It
// does not run the filter; callers do that themselves where needed.
void TFrm_FloskelnVerwalten::listenFuellen()
{
    // The level lists: the distinct levels in use; the grade levels after an empty entry.
    const QString niveau = cbxNiveau->currentText();
    cbxNiveau->clear();
    cbxNiveau->addItem(QString());
    DataGrid::ValueList niveaus;
    db::ResultSet rs;
    if (m_c->select(QStringLiteral("SELECT DISTINCT Floskelniveau FROM Floskeln ORDER BY Floskelniveau"), rs))
        for (const QVariantList &z : rs.rows)
            if (!z.value(0).toString().isEmpty()) {
                cbxNiveau->addItem(z.value(0).toString());
                niveaus << qMakePair(z.value(0).toString(), z.value(0).toString());
            }
    // findText gives -1 when the level no longer occurs in any phrase; the maximum with 0 then
    // selects the empty entry, meaning no restriction.
    cbxNiveau->setCurrentIndex(std::max(0, cbxNiveau->findText(niveau)));
    // Grade levels and subjects do not depend on the phrases, so these two boxes are filled only
    // while they are empty. The level box above is rebuilt on each call.
    if (cbxJahrgang->count() == 0) {
        cbxJahrgang->addItem(QString());
        for (int r = 0; r < m_jahrgaenge->recordCount(); ++r)
            cbxJahrgang->addItem(m_jahrgaenge->rowValue(r, 0).toString());
    }
    if (cbxFach->count() == 0)
        for (int r = 0; r < m_faecher->recordCount(); ++r)
            cbxFach->addItem(m_faecher->rowValue(r, 0).toString(), m_faecher->rowValue(r, 0));
    grdFloskeln->setValueList(QStringLiteral("Floskelniveau"), niveaus);
}

QString TFrm_FloskelnVerwalten::fachWahl() const
{
    return cbxFach->isVisible() || !cbxFach->isHidden() ? cbxFach->currentText() : QString();
}

// Selects a group by its code; "" means all. A code that is not in the list leaves the group as it
// was, but the other filters are still reset. The lists must be filled before index 0 can be
// selected in them.
void TFrm_FloskelnVerwalten::GruppeWaehlen(const QString &gruppe)
{
    const int i = cbxGruppe->findData(gruppe.isEmpty() ? fvAlleKey() : gruppe);
    if (i >= 0)
        cbxGruppe->setCurrentIndex(i);
    // A group change starts the other choices afresh.
    listenFuellen();
    cbxFach->setCurrentIndex(0);
    cbxNiveau->setCurrentIndex(0);
    cbxJahrgang->setCurrentIndex(0);
    FilterAnwenden();
}

// Turns the boxes into m_bedingung and reads the grid. The main group of the chosen code decides
// whether the subject counts at all.
void TFrm_FloskelnVerwalten::FilterAnwenden()
{
    const QString key = cbxGruppe->currentData().toString();
    const QString gruppe = key == fvAlleKey() ? QString() : key;
    m_hauptgruppe = gruppe.isEmpty() || !m_floskeln ? QString() : m_floskeln->Hauptgruppe(gruppe);
    // Main groups FACH and FÖRD both show the subject box and column, but only FACH enables the
    // menu command for assigning a subject.
    const bool fach = m_hauptgruppe == QLatin1String("FACH") || m_hauptgruppe == QStringLiteral("FÖRD");
    cbxFach->setHidden(!fach);
    lblFach->setHidden(!fach);
    mniFach->setEnabled(m_hauptgruppe == QLatin1String("FACH"));
    TFloskelFilter f;
    f.Gruppe = gruppe;
    // A hidden subject box may still hold an earlier choice, which must not restrict the result
    // unseen.
    f.Fach = fach ? cbxFach->currentText() : QString();
    f.Niveau = cbxNiveau->currentText();
    f.Jahrgang = cbxJahrgang->currentText();
    m_bedingung = TFloskeln::Bedingung(f);
    neuLesen();
    // The column can be hidden only after neuLesen, because its index comes from the fields of the
    // opened query.
    if (db::Field *ff = m_qry->findField(QStringLiteral("Floskelfach")))
        grdFloskeln->setColumnHidden(ff->index(), !fach);
}

// Reads the phrases again with the stored condition, not with the current state of the boxes. The
// grid is detached while the query is closed and its SQL replaced, then attached and set up again.
void TFrm_FloskelnVerwalten::neuLesen()
{
    grdFloskeln->setDataset(nullptr);
    m_qry->close();
    m_qry->setSql(TFloskeln::AbfrageSql(m_bedingung));
    m_qry->setParamCheck(false);
    // The values are bound by position, so their order must match the placeholders in the
    // condition's SQL.
    m_qry->setPositionalParams(m_bedingung.werte);
    if (!m_qry->open())
        Fehler(m_qry->lastError());
    grdFloskeln->setDataset(m_qry.get());
    spaltenAufbauen();
}

// Sets titles, drop-down lists and widths again after each read, since attaching a dataset starts
// the columns anew. It needs an open query to find the fields.
void TFrm_FloskelnVerwalten::spaltenAufbauen()
{
    if (!m_qry->isActive())
        return;
    // The grid's order: group, code, subject, grade level, text, level.
    const std::pair<const char *, const char *> spalten[] = {
        {"FloskelGruppe", "Gruppe"},   {"Kuerzel", "Kürzel"},          {"Floskelfach", "Fach"},
        {"Floskeljahrgang", "Jahrg."}, {"Floskeltext", "Floskeltext"}, {"Floskelniveau", "Niveau"}};
    for (const auto &[feld, titel] : spalten)
        grdFloskeln->setColumnTitle(QLatin1String(feld), QString::fromUtf8(titel));
    // The grade list starts with an empty pair because m_jahrgaenge has no empty row; m_faecher
    // brings its own.
    DataGrid::ValueList gruppen, faecher, jahrgaenge{qMakePair(QString(), QString())};
    for (int r = 0; r < m_gruppen->recordCount(); ++r) {
        const QString k = m_gruppen->rowValue(r, m_gruppen->fieldIndex(QStringLiteral("Kuerzel"))).toString();
        gruppen << qMakePair(k, k);
    }
    for (int r = 0; r < m_faecher->recordCount(); ++r)
        faecher << qMakePair(m_faecher->rowValue(r, 0).toString(), m_faecher->rowValue(r, 0).toString());
    for (int r = 0; r < m_jahrgaenge->recordCount(); ++r)
        jahrgaenge << qMakePair(m_jahrgaenge->rowValue(r, 0).toString(),
                                m_jahrgaenge->rowValue(r, 0).toString());
    grdFloskeln->setValueList(QStringLiteral("FloskelGruppe"), gruppen);
    grdFloskeln->setValueList(QStringLiteral("Floskelfach"), faecher);
    grdFloskeln->setValueList(QStringLiteral("Floskeljahrgang"), jahrgaenge);
    // The width of the text column is corrected only outside 300 to 800 pixels: 120 becomes 560,
    // while 450 is kept.
    grdFloskeln->setMemoColumn(QStringLiteral("Floskeltext"));
    // The phrase is what the user reads: its column takes the room.
    if (db::Field *t = m_qry->findField(QStringLiteral("Floskeltext")))
        if (grdFloskeln->columnWidth(t->index()) < 300 || grdFloskeln->columnWidth(t->index()) > 800)
            grdFloskeln->setColumnWidth(t->index(), 560);
}

// Decides whether a navigator button may act. Without right 62 only cancelling is allowed.
bool TFrm_FloskelnVerwalten::NavigatorBeforeAction(TEditorNavAktion aktion)
{
    if (!MasterdataDarf(62))
        return aktion == TEditorNavAktion::Abbrechen;
    // New phrases only within a chosen group.
    if (aktion == TEditorNavAktion::Einfuegen)
        return cbxGruppe->currentData().toString() != fvAlleKey();
    return true;
}

// Presets a new row from the filter so that it fits the list being shown. Grade and level are
// taken over only together with a chosen subject; otherwise just the group is set.
void TFrm_FloskelnVerwalten::aufNeueZeile(db::Dataset &d)
{
    const QString gruppe = cbxGruppe->currentData().toString();
    if (gruppe == fvAlleKey())
        return;
    fvSetzen(d, "FloskelGruppe", gruppe);
    // isHidden tests the box's own setting, whereas isVisible would also be false while the window
    // itself is not shown.
    if (!cbxFach->isHidden() && !cbxFach->currentText().isEmpty()) {
        fvSetzen(d, "Floskelfach", cbxFach->currentText());
        fvSetzen(d, "Floskeljahrgang", cbxJahrgang->currentText());
        fvSetzen(d, "Floskelniveau", cbxNiveau->currentText());
    }
}

// Passes the fields that matter for the check to TFloskeln, which may generate a code and adjust
// the level. On refusal the message is shown and the post is aborted, so the row stays unsaved.
void TFrm_FloskelnVerwalten::vorDemSpeichern(db::Dataset &d)
{
    TFloskel fl;
    fl.Kuerzel = fvText(d, "Kuerzel");
    fl.Gruppe = fvText(d, "FloskelGruppe");
    fl.Fach = fvText(d, "Floskelfach");
    fl.Niveau = fvText(d, "Floskelniveau");
    QString meldung;
    if (!m_floskeln || !m_floskeln->VorDemSpeichern(fl, &meldung)) {
        util::MessageDialog(meldung, util::mtInformation, util::mbOK);
        db::Dataset::abort();
    }
    // Both values may have been changed by the check and must go back into the record before it is
    // written.
    fvSetzen(d, "Kuerzel", fl.Kuerzel);
    fvSetzen(d, "Floskelniveau", fl.Niveau);
}

// Gives code and group of the phrases a menu command applies to. A single marked row is treated
// like none: the current record is used.
QList<QPair<QString, QString>> TFrm_FloskelnVerwalten::MarkierteFloskeln() const
{
    QList<QPair<QString, QString>> l;
    const int k = m_qry->fieldIndex(QStringLiteral("Kuerzel")),
              g = m_qry->fieldIndex(QStringLiteral("FloskelGruppe"));
    if (k < 0 || g < 0)
        return l;
    QList<int> zeilen;
    if (grdFloskeln->selectionModel())
        for (const QModelIndex &i : grdFloskeln->selectionModel()->selectedRows())
            zeilen << i.row();
    // The selection model reports rows in no fixed order; sorting restores the grid's order, so 7,
    // 2, 5 becomes 2, 5, 7.
    std::sort(zeilen.begin(), zeilen.end());
    if (zeilen.size() <= 1) {
        // No marks: the current row.
        if (m_qry->recordCount() > 0)
            l << qMakePair(fvText(*m_qry, "Kuerzel"), fvText(*m_qry, "FloskelGruppe"));
        return l;
    }
    for (int r : zeilen)
        l << qMakePair(m_qry->rowValue(r, k).toString(), m_qry->rowValue(r, g).toString());
    return l;
}

// Asks for one value and writes it to all marked phrases. The phrases are collected before the
// dialog opens, and an empty answer ends the command, so a column cannot be cleared this way.
void TFrm_FloskelnVerwalten::Zuweisen(TFloskelSpalte spalte)
{
    if (!m_floskeln || !MasterdataDarf(62))
        return;
    const QList<QPair<QString, QString>> floskeln = MarkierteFloskeln();
    if (floskeln.isEmpty())
        return;
    QString wert;
    switch (spalte) {
    case TFloskelSpalte::Gruppe:
        // The user sees the group's caption, but its code is what gets assigned.
        wert = IDAusListeWaehlen(this, QStringLiteral("Eine Gruppe zuweisen"),
                                 QStringLiteral("Gruppe auswählen"), QStringLiteral("Kuerzel"),
                                 QStringLiteral("Bezeichnung"), m_gruppen.get());
        break;
    case TFloskelSpalte::Fach:
        wert = IDAusListeWaehlen(this, QStringLiteral("Ein Fach zuweisen"), QStringLiteral("Fach auswählen"),
                                 QStringLiteral("Fach"), QStringLiteral("Bezeichnung"), m_faecher.get());
        break;
    case TFloskelSpalte::Jahrgang:
        wert = IDAusListeWaehlen(this, QStringLiteral("Einen Jahrgang zuweisen"),
                                 QStringLiteral("Jahrgang auswählen"), QStringLiteral("ASDJahrgang"),
                                 QStringLiteral("ASDJahrgang"), m_jahrgaenge.get());
        break;
    case TFloskelSpalte::Niveau:
        if (!ui::askText(this, QStringLiteral("Ein Niveau zuweisen"), QStringLiteral("Niveau eingeben"),
                         wert))
            return;
        break;
    }
    if (wert.trimmed().isEmpty())
        return;
    QString fehler;
    if (!m_floskeln->Zuweisen(spalte, wert, floskeln, &fehler) && !fehler.isEmpty())
        Fehler(fehler);
    // The marks are row numbers. After the new read the same rows may hold other phrases, so they
    // are removed first.
    if (grdFloskeln->selectionModel())
        grdFloskeln->selectionModel()->clearSelection();
    // Only the level is free text and can introduce a value that the lists do not have yet.
    if (spalte == TFloskelSpalte::Niveau)
        listenFuellen();
    neuLesen();
}

// Deletes by the filter condition, not by the rows marked in the grid. The right is checked here
// as well, since AktionAusfuehren reaches this method without the button.
void TFrm_FloskelnVerwalten::DeleteAll()
{
    if (!m_floskeln || !IstAdmin || !IstAdmin())
        return;
    if (util::MessageDialog(QStringLiteral("Wollen Sie wirklich alle ausgewählten Floskeln löschen?"),
                            util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return;
    if (m_bedingung.leer()) {
        // No filter: every phrase goes, so the number is asked for once more.
        const int n = m_floskeln->Anzahl(m_bedingung);
        if (util::MessageDialog(
                QStringLiteral(
                    "Es ist kein Filter gesetzt. Damit werden alle %1 Floskeln gelöscht. Fortfahren?")
                    .arg(n),
                util::mtConfirmation, util::mbYesNo) != util::mrYes)
            return;
    }
    QString fehler;
    // An empty condition deletes the whole table; a negative result means failure and comes with
    // the message.
    if (m_floskeln->Loeschen(m_bedingung, &fehler) < 0)
        Fehler(fehler);
    listenFuellen();
    neuLesen();
}

// The group query is read again after the dialog, so that new codes and colours reach the boxes
// and the grid. The filter then stands on all phrases again.
void TFrm_FloskelnVerwalten::ShowGroups()
{
    if (!MasterdataDarf(62))
        return;
    TFrmFloskelgruppen dlg(m_gruppen.get(), m_sf, this);
    ui::execModal(&dlg);
    m_gruppen->close();
    m_gruppen->open();
    gruppenFuellen();
}

// Quiet on plain success. A list appears only if lines were skipped or the text file had to be
// written as UTF-8.
void TFrm_FloskelnVerwalten::berichtZeigen(const TFloskelBericht &b, const QString &titel)
{
    if (!b.ok)
        Fehler(b.fehler);
    else if (!b.uebersprungen.isEmpty() || b.utf8)
        util::ShowMessageList(b.zeilen(), titel);
}

void TFrm_FloskelnVerwalten::FloskelnImport()
{
    if (!m_floskeln || !MasterdataDarf(62))
        return;
    const QString datei = ui::askOpenFileName(
        this, QStringLiteral("Floskeln importieren"), fvStartordner(),
        QStringLiteral("Excel-Dateien (*.xls *.xlsx);;Textdateien (*.txt);;Alle Dateien (*)"));
    if (datei.isEmpty())
        return;
    // The extension alone selects the format, regardless of which file filter was chosen in the
    // dialog.
    const QString endung = QFileInfo(datei).suffix().toLower();
    TFloskelBericht b;
    if (endung == QLatin1String("txt")) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        b = m_floskeln->TextImport(datei);
        QApplication::restoreOverrideCursor();
    } else if (endung == QLatin1String("xls") || endung == QLatin1String("xlsx")) {
        const int a =
            util::MessageDialog(QStringLiteral("Sollen eventuell schon vorhandene Einträge (Kriterien sind "
                                               "Floskelgruppe und -kürzel) überschrieben werden?"),
                                util::mtConfirmation, util::mbYes | util::mbNo | util::mbAbort);
        // Yes replaces existing phrases and No keeps them; any other answer, including closing the
        // question, imports nothing.
        if (a != util::mrYes && a != util::mrNo)
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        b = m_floskeln->TabellenImport(datei, a == util::mrYes);
        QApplication::restoreOverrideCursor();
    } else {
        return;
    }
    // The grid and the level lists are refreshed before the report appears, even after a failed
    // import.
    neuLesen();
    listenFuellen();
    berichtZeigen(b, QStringLiteral("Floskeln importieren"));
}

void TFrm_FloskelnVerwalten::FloskelnExport()
{
    if (!m_floskeln)
        return;
    const QString datei = ui::askSaveFileName(this, QStringLiteral("Floskeln exportieren"), fvStartordner(),
                                              QStringLiteral("Excel-Dateien (*.xlsx);;Textdateien (*.txt)"),
                                              QStringLiteral("xlsx"));
    if (datei.isEmpty())
        return;
    // The filter in force decides what is written, so a full export needs "all phrases" and empty
    // boxes.
    berichtZeigen(m_floskeln->Export(datei, m_bedingung), QStringLiteral("Floskeln exportieren"));
}

// Runs a command by its action name; the names must match exactly, including their unusual
// capitals. Unknown names go to the base class, whose answer is passed on.
bool TFrm_FloskelnVerwalten::AktionAusfuehren(const QString &aktion)
{
    if (aktion == QLatin1String("Act_KatalogExt_Floskeln_DeleteAll"))
        DeleteAll();
    else if (aktion == QLatin1String("Act_KatalogExt_Floskeln_Groups"))
        ShowGroups();
    else if (aktion == QLatin1String("Act_KatalogExt_Floskeln_ImpOrt"))
        FloskelnImport();
    else if (aktion == QLatin1String("Act_KatalogExt_Floskeln_ExpOrt") ||
             aktion == QLatin1String("Act_Katalog_ExcelExport"))
        FloskelnExport();
    else
        return TStammdatenEditor::AktionAusfuehren(aktion);
    return true;
}

// Saves the open row before the window closes. The cell editor is committed first so that its text
// is part of the post; if the post fails, false keeps the window open and the input is not lost.
bool TFrm_FloskelnVerwalten::FormCloseQuery()
{
    grdFloskeln->commitPendingEditor();
    if (m_qry->state() == db::DatasetState::Edit || m_qry->state() == db::DatasetState::Insert)
        if (!m_qry->post())
            return false;
    return true;
}

void TFrm_FloskelnVerwalten::FormClose()
{
    TStammdatenEditor::FormClose();
    // The remark editors read the phrases through the detail module.
    if (DM2) {
        // Only datasets already open are closed and opened again, which makes them read the
        // changed phrases and groups; closed ones stay closed.
        for (db::Dataset *q : std::initializer_list<db::Dataset *>{DM2->qryFloskeln, DM2->qryFloskelgruppen})
            if (q && q->isActive()) {
                q->close();
                q->open();
            }
    }
}
