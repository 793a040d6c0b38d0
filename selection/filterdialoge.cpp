/*
 * Shows the stored student filters in a grid, either to choose one or to save or delete one. Both
 * dialogs share the helpers that build and fill the grid, and both rely on grid row i showing
 * entry i of the filter list. The second dialog serves two modes through fMode: the caller sets
 * the public fields, calls Vorbereiten() and then runs the dialog. In delete mode the edits mirror
 * the current row, while in save mode they take the user's input, which Uebernehmen() turns into a
 * new row.
 */
#include "selection/filterdialoge.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/datamodule/katalogregistry.h"
#include "core/util/messagedialog.h"

namespace {

// Whole rows, one at a time and not editable: the current row alone is therefore the user's
// choice.
QTableWidget *filterRaster(QWidget *parent)
{
    auto *t = new QTableWidget(0, 2, parent);
    t->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Beschreibung")});
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setColumnWidth(0, 180);
    return t;
}

// Keeps the order of the list, because callers use the row number as index into it. The grid must
// not be sorted on its own.
void rasterSetzen(QTableWidget *t, const QList<TGespeicherterFilter> &filter)
{
    t->setRowCount(int(filter.size()));
    for (int i = 0; i < filter.size(); ++i) {
        t->setItem(i, 0, new QTableWidgetItem(filter.at(i).Name));
        t->setItem(i, 1, new QTableWidgetItem(filter.at(i).Beschreibung));
    }
    // Preselecting the first row gives the dialogs a valid choice at once; an empty list leaves
    // none.
    if (!filter.isEmpty())
        t->selectRow(0);
}

} // namespace

TFrm_FilterAuswahl::TFrm_FilterAuswahl(const QList<TGespeicherterFilter> &filter, QWidget *parent)
    : QDialog(parent), m_raster(filterRaster(this))
{
    setWindowTitle(QStringLiteral("Vorhandenen Filter auswählen"));
    rasterSetzen(m_raster, filter);
    m_uebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    m_uebernehmen->setDefault(true);
    // With no stored filter there is nothing to accept. The double click below asks for the same
    // enabled state, so both ways of accepting follow one rule.
    m_uebernehmen->setEnabled(!filter.isEmpty());
    auto *abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(m_uebernehmen);
    knoepfe->addWidget(abbrechen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_raster);
    layout->addLayout(knoepfe);
    resize(480, 320);
    connect(m_uebernehmen, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_raster, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_uebernehmen->isEnabled())
            accept();
    });
}

// The row number equals the index in the list given to the constructor, so the caller must use it
// with that same list.
int TFrm_FilterAuswahl::Gewaehlt() const
{
    return m_raster->rowCount() > 0 ? m_raster->currentRow() : -1;
}

// Keeps only a reference to the connection, which must outlive the dialog. The captions set here
// are those of save mode; Vorbereiten() replaces them for deleting.
Tfrm_FilterSpeichern::Tfrm_FilterSpeichern(db::Connection &connection, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_raster(filterRaster(this))
{
    setWindowTitle(QStringLiteral("Filterdefinition speichern"));
    auto *vorhanden = new QGroupBox(QStringLiteral("Vorhandene Filter"), this);
    auto *vl = new QVBoxLayout(vorhanden);
    vl->addWidget(m_raster);
    m_neu = new QGroupBox(QStringLiteral("Neuer Filter"), this);
    m_name = new QLineEdit(m_neu);
    m_name->setMaxLength(100);
    m_beschreibung = new QLineEdit(m_neu);
    m_beschreibung->setMaxLength(255);
    auto *form = new QFormLayout(m_neu);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Beschreibung"), m_beschreibung);
    m_uebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    auto *abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(abbrechen);
    knoepfe->addWidget(m_uebernehmen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(vorhanden);
    layout->addWidget(m_neu);
    layout->addLayout(knoepfe);
    setFixedSize(480, 420);
    connect(m_uebernehmen, &QPushButton::clicked, this, &Tfrm_FilterSpeichern::Uebernehmen);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_raster, &QTableWidget::cellDoubleClicked, this, &Tfrm_FilterSpeichern::RasterDoppelklick);
    // Lets the edits follow the selection in delete mode; in save mode zeileZeigen() returns at
    // once.
    connect(m_raster, &QTableWidget::currentCellChanged, this, [this] { zeileZeigen(); });
}

// Reloads list and grid together so that their rows keep matching. After a failed read the list is
// empty, and so is the grid.
void Tfrm_FilterSpeichern::rasterFuellen()
{
    QString fehler;
    if (!TFilter::Alle(m_connection, m_filter, &fehler))
        util::MessageDialog(fehler, util::mtError, util::mbOK);
    // Filling the grid moves the current row and would call zeileZeigen() halfway. Callers that
    // need the edits updated call it themselves afterwards.
    const QSignalBlocker b(m_raster);
    rasterSetzen(m_raster, m_filter);
}

void Tfrm_FilterSpeichern::Vorbereiten()
{
    rasterFuellen();
    const bool loeschModus = fMode == 0;
    m_name->setReadOnly(loeschModus);
    m_beschreibung->setReadOnly(loeschModus);
    if (loeschModus) {
        m_neu->setTitle(QStringLiteral("Aktueller Filter"));
        m_uebernehmen->setText(QStringLiteral("Löschen"));
        setWindowTitle(QStringLiteral("Filterdefinition bearbeiten"));
        // Needed explicitly, since the grid was filled with its signals blocked and the edits do
        // not yet show the preselected row.
        zeileZeigen();
    } else {
        m_name->clear();
        m_beschreibung->clear();
        m_name->setFocus();
    }
}

void Tfrm_FilterSpeichern::zeileZeigen()
{
    // In save mode the edits hold the name and description being typed; a click on an existing
    // filter must not overwrite them.
    if (fMode != 0)
        return;
    const int r = m_raster->currentRow();
    // False for an empty grid or when no row is current. The edits are then cleared and the delete
    // button is disabled.
    const bool da = r >= 0 && r < m_filter.size();
    m_name->setText(da ? m_filter.at(r).Name : QString());
    m_beschreibung->setText(da ? m_filter.at(r).Beschreibung : QString());
    m_uebernehmen->setEnabled(da);
}

// Returns true only after a row was really deleted; no current row, a declined question and a
// database error all give false.
bool Tfrm_FilterSpeichern::loeschen()
{
    const int r = m_raster->currentRow();
    if (r < 0 || r >= m_filter.size())
        return false;
    if (util::MessageDialog(QStringLiteral("Filter wirklich löschen?"), util::mtConfirmation,
                            util::mbYesNo) != util::mrYes)
        return false;
    if (!TFilter::Loeschen(m_connection, m_filter.at(r).ID)) {
        util::MessageDialog(m_connection.lastErrorText(), util::mtError, util::mbOK);
        return false;
    }
    // After the reload the first remaining filter is selected. If the last one was deleted,
    // zeileZeigen() clears the edits and disables the button.
    rasterFuellen();
    zeileZeigen();
    return true;
}

void Tfrm_FilterSpeichern::Uebernehmen()
{
    // The button closes the dialog whatever loeschen() returns, while a double click calls
    // loeschen() alone and leaves the dialog open for further deletions.
    if (fMode == 0) {
        loeschen();
        accept();
        return;
    }
    TGespeicherterFilter f;
    f.Name = m_name->text();
    f.Beschreibung = m_beschreibung->text();
    f.Art = fArt;
    f.Bedingung = fSQLText;
    f.BedingungKlartext = fKlartext;
    f.Tabellen = fSQLTabellen;
    // Tables given by the caller in fSQLTabellen take precedence; the program's condition list is
    // read only when that field is empty.
    if (f.Tabellen.isEmpty()) {
        // The tables of the program's condition list, each once.
        for (const TFilterBedingung &b : FilterBedingungen())
            if (!b.Tabelle.isEmpty() && !f.Tabellen.contains(b.Tabelle))
                f.Tabellen += (f.Tabellen.isEmpty() ? QString() : QStringLiteral(",")) + b.Tabelle;
    }
    QString fehler;
    if (!TFilter::Speichern(m_connection, f, &fehler)) {
        // A used or blank name shows the general text alone. Another error, such as a failed
        // insert, adds its own text on a second line.
        util::MessageDialog(fehler == FilterSpeichernFehler() || f.Name.trimmed().isEmpty()
                                ? FilterSpeichernFehler()
                                : FilterSpeichernFehler() + QStringLiteral("\n") + fehler,
                            util::mtError, util::mbOK);
        return;
    }
    // By now Speichern() has put the new ID and the trimmed name into f, so Gespeichert() returns
    // the row as stored.
    m_gespeichert = f;
    accept();
}

void Tfrm_FilterSpeichern::RasterDoppelklick()
{
    if (fMode == 0)
        loeschen();
    else
        Uebernehmen();
}
