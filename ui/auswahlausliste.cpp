/*
 * Shows the records of a data set in a read-only grid and lets the user search them and pick one,
 * or several with MultiSelect. The data set and the field lists are set first; each show then runs
 * Prepare, which fits columns and window to them. A search filters the data set itself, so its
 * current record is also what the user of the dialog reads afterwards. Closing goes through done,
 * which lifts the filter, returns to the current record and detaches the grid.
 */
#include "ui/auswahlausliste.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "ui/choicewidgets.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"

TFrm_AuswahlAusListe::TFrm_AuswahlAusListe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_AuswahlAusListe"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    pnlTop = new QWidget(this);
    auto *top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    lblSuche = new QLabel(QStringLiteral("Suche Zeichenfolge"), pnlTop);
    top->addWidget(lblSuche);
    auto *searchRow = new QHBoxLayout;
    edtSuche = new QLineEdit(pnlTop);
    btnSuche = new QPushButton(QStringLiteral("Suche ausführen"), pnlTop);
    btnSuche->setToolTip(QStringLiteral("Die Suche nach der eingegebenen Zeichenkette starten"));
    searchRow->addWidget(edtSuche, 1);
    searchRow->addSpacing(10);
    searchRow->addWidget(btnSuche);
    top->addLayout(searchRow);
    layout->addWidget(pnlTop);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setReadOnly(true);
    layout->addWidget(Grid, 1);
    pnlBottom = new QWidget(this);
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), pnlBottom);
    btnOK->setToolTip(QStringLiteral("Den ausgewählten Eintrag übernehmen und das Fenster schließen"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), pnlBottom);
    btnCancel->setToolTip(QStringLiteral("Das Fenster schließen, ohne den aktuellen Eintrag zu übernehmen"));
    bottom->addWidget(btnOK);
    bottom->addSpacing(10);
    bottom->addWidget(btnCancel);
    layout->addWidget(pnlBottom);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        MaxHeight = screen->availableGeometry().height();
    connect(btnSuche, &QPushButton::clicked, this, &TFrm_AuswahlAusListe::btnSucheClick);
    connect(edtSuche, &QLineEdit::returnPressed, this, &TFrm_AuswahlAusListe::btnSucheClick);
    // Emptying the box by hand lifts the filter at once, without a click on the button; the focus
    // test leaves out changes made by code while the box is not in use.
    connect(edtSuche, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty() && edtSuche->hasFocus() && FDataset && FDataset->isFiltered())
            btnSucheClick();
    });
    // A double click counts as OK only where OK itself is enabled, so it does not pick anything
    // outside Modus B.
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnOK->isEnabled())
            done(1);
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    move(0, 0);
}

TFrm_AuswahlAusListe::~TFrm_AuswahlAusListe() = default;

// Without SearchFields the search covers the grid's own fields. "Nr; Name;" gives Nr and Name, as
// the empty last part is dropped and blanks are trimmed.
QStringList TFrm_AuswahlAusListe::searchFieldList() const
{
    const QString fields = SearchFields.isEmpty() ? GrIDFields : SearchFields;
    QStringList list;
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list << f.trimmed();
    return list;
}

// Joins one condition per field with or, so a hit in one field is enough: the known fields Nr and
// Name give [Nr] like p or [Name] like p, where p is the quoted pattern. If the data set knows
// none of the fields, the result is empty and btnSucheClick drops the filter.
QString TFrm_AuswahlAusListe::searchExpression(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    const QString pattern = ui::auswahlSearchPattern(text);
    QStringList parts;
    for (const QString &f : searchFieldList()) {
        // Field names come from the program; only known fields take part.
        if (FDataset && !FDataset->findField(f))
            continue;
        parts << QStringLiteral("[%1] like %2").arg(f, db::FilterExpression::quote(pattern));
    }
    return parts.join(QStringLiteral(" or "));
}

void TFrm_AuswahlAusListe::btnSucheClick()
{
    if (!FDataset)
        return;
    const QString expression = searchExpression(edtSuche->text());
    if (expression.isEmpty()) {
        FDataset->setFiltered(false);
        FDataset->setFilter(QString());
        return;
    }
    FDataset->setFilterCaseInsensitive(true);
    if (FDataset->setFilter(expression))
        FDataset->setFiltered(true);
}

void TFrm_AuswahlAusListe::Prepare()
{
    if (!FDataset)
        return;
    if (!FDataset->isActive())
        FDataset->open();
    Grid->setDataset(FDataset);
    const QStringList fields = GrIDFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Empty titles are kept here, so that an untitled column does not shift the titles after it;
    // value(i) yields an empty title when the list is too short.
    const QStringList titles = GrIDTitles.split(QLatin1Char(';'));
    for (int i = 0; i < fields.size(); ++i)
        Grid->setColumnTitle(fields.at(i).trimmed(), titles.value(i).trimmed());
    const int letter = Grid->fontMetrics().horizontalAdvance(QLatin1Char('A'));
    QHeaderView *header = Grid->horizontalHeader();
    int gridWidth = 0;
    for (int c = 0; c < Grid->model()->columnCount(); ++c) {
        const QString name = ui::columnFieldName(Grid, c);
        int pos = -1;
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                pos = i;
        Grid->setColumnHidden(c, pos < 0);
        if (pos < 0)
            continue;
        const db::Field *f = Grid->fieldForColumn(c);
        // The width is the field's display width in letters, or 10 without a field, times the
        // width of an A: 20 letters of 8 pixels give 160, and 162 count towards the window.
        const int width = (f ? f->displayWidth() : 10) * letter;
        Grid->setColumnWidth(c, width);
        gridWidth += width + 2;
    }
    // Columns in the order of the field list.
    for (int i = 0; i < fields.size(); ++i) {
        // Going from left to right, a column fetched from further right leaves the places before i
        // as they are; the name test skips a field for which the lookup returned some other
        // column.
        const int c = ui::GetColumnIndexByFieldName(Grid, fields.at(i).trimmed());
        if (ui::columnFieldName(Grid, c).compare(fields.at(i).trimmed(), Qt::CaseInsensitive) == 0)
            header->moveSection(header->visualIndex(c), i);
    }
    gridWidth += 20;
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    int clientWidth = std::min(gridWidth + 10, avail.width());
    int clientHeight = pnlTop->sizeHint().height() + pnlBottom->sizeHint().height() +
                       (FDataset->recordCount() + 4) * 16 + 12;
    if (MaxHeight > 0 && clientHeight > MaxHeight)
        clientHeight = MaxHeight;
    resize(clientWidth, clientHeight);
    // A coordinate of 0 counts as not placed yet, which is how the constructor leaves both. Such
    // an axis is centred, while another position set before the show is kept.
    if (y() == 0 || x() == 0) {
        const int left = x() == 0 ? avail.x() + (avail.width() - width()) / 2 : x();
        const int top = y() == 0 ? avail.y() + (avail.height() - height()) / 2 : y();
        move(left, top);
    }
    lblSuche->setText(ui::auswahlSearchLabel(GrIDFields, GrIDTitles, SearchFields));
    edtSuche->setFocus();
    FDataset->first();
    btnOK->setEnabled(Modus == QLatin1Char('B') && FDataset->recordCount() > 0);
    Grid->setSelectionMode(MultiSelect ? QAbstractItemView::MultiSelection
                                       : QAbstractItemView::SingleSelection);
}

void TFrm_AuswahlAusListe::showEvent(QShowEvent *event)
{
    Prepare();
    QDialog::showEvent(event);
}

void TFrm_AuswahlAusListe::done(int result)
{
    if (FDataset) {
        // The chosen record stays current; the filter goes.
        const db::Bookmark keep = FDataset->bookmark();
        FDataset->setFiltered(false);
        FDataset->setFilter(QString());
        if (keep)
            FDataset->gotoBookmark(keep);
    }
    // The closed dialog must no longer follow the data set; Prepare attaches the grid again at the
    // next show.
    Grid->setDataset(nullptr);
    QDialog::done(result);
}
