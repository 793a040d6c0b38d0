/*
 * Restores and remembers table column widths per window. A load first tries the in-memory list
 * FProperties and goes to the per-user settings only when the list lacks a column; what it reads
 * there is copied into the list. Saving a grid changes the list alone, and SaveAll, which the
 * destructor also calls, writes the list out. List and settings hold 96 dpi numbers while the
 * header works in screen pixels, so the pixel density has to be set before widths are loaded or
 * saved. AutoSetColWidths stands apart: it derives widths from the titles and touches neither list
 * nor settings.
 */
#include "ui/gridcolwidths.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <cmath>

#include "core/util/registry.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"

namespace {
// Under the default rounding mode nearbyint sends ties to the even neighbour, so 62.5 becomes 62
// and 63.5 becomes 64.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

// The search is recursive, so grids nested in tabs or panels are found too. Table views that are
// not a DataGrid are left out and need the per-grid methods.
QList<QTableView *> dataGridsOf(const QWidget *form)
{
    QList<QTableView *> grids;
    for (DataGrid *g : form->findChildren<DataGrid *>())
        grids << g;
    return grids;
}
} // namespace

TGridColWidthHandler::TGridColWidthHandler(const QString &root)
    : FReg(util::RegCreateSettings(util::RegRoot::CurrentUser)), FRoot(root)
{
    // Decided once, here. When it is false, nothing is read from or written to the settings for
    // the life of the object.
    FMainKeyExists = FReg->isWritable() && FReg->status() == QSettings::NoError;
}

TGridColWidthHandler::~TGridColWidthHandler()
{
    // The members are still alive in the destructor body, so the settings object can take the
    // final write.
    SaveAll();
}

QString TGridColWidthHandler::valueName(const QTableView *grid, const QString &catalogName, int column)
{
    // Keyed by field name and not by column number, so a width stays with its field when the
    // model's columns are reordered. Grid "grdA" with catalogue "Cat" and field "Name" gives
    // "grdACat_Name".
    return grid->objectName() + catalogName + QLatin1Char('_') + ui::columnFieldName(grid, column);
}

// Works in screen pixels, so it must run after toScreen. 39 is raised to 40, 2000 stays, and 2001
// is replaced by a quarter of the grid's current width.
int TGridColWidthHandler::limitWidth(const QTableView *grid, int width) const
{
    if (width < 40)
        return 40;
    if (width > 2000)
        return grid->width() / 4;
    return width;
}

// At 120 dpi a kept 50 gives 62.5, rounded to 62; to96 turns 62 into 49.6, rounded to 50, so this
// width survives the round trip.
int TGridColWidthHandler::toScreen(int width96) const
{
    return roundEven(double(width96) * FPixelsPerInch / 96.0);
}

int TGridColWidthHandler::to96(int width) const
{
    // The setter replaces values of zero or less with 96, so this division never meets zero.
    return roundEven(double(width) * 96.0 / FPixelsPerInch);
}

QString TGridColWidthHandler::windowGroup(const QString &formName)
{
    return util::RegGroupPath(*FReg, FRoot + QLatin1Char('\\') + formName);
}

void TGridColWidthHandler::SaveGridWidthsForGridInList(const QTableView *grid, const QString &formName,
                                                       const QString &catalogName)
{
    // A grid without a model has no columns and leaves the list as it is.
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        SetPropertyValue(formName, valueName(grid, catalogName, c),
                         QString::number(to96(grid->columnWidth(c))), true, TPropertyHolder::ftInteger);
}

void TGridColWidthHandler::SaveGridWidthsInList(const QWidget *form)
{
    // The catalogue name is empty here, as in LoadGridWidths. Widths saved under a catalogue name
    // are found only by a per-grid load with that same name.
    for (QTableView *g : dataGridsOf(form))
        SaveGridWidthsForGridInList(g, form->objectName(), QString());
}

bool TGridColWidthHandler::LoadGridWidthsForGrid(QTableView *grid, const QString &formName,
                                                 const QString &catalogName)
{
    // Interactive mode is needed for the stored widths to take effect: Qt ignores setColumnWidth
    // for sections that size themselves to their contents. A stretched last section would likewise
    // override its stored width.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(false);
    QFont titleFont = grid->horizontalHeader()->font();
    titleFont.setBold(true);
    grid->horizontalHeader()->setFont(titleFont);
    if (auto *dg = qobject_cast<DataGrid *>(grid))
        dg->setAllowedOperations(DataGrid::AllowUpdate);

    // Without usable settings the in-memory list is not consulted either; the columns follow their
    // contents.
    if (!FMainKeyExists) {
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        return false;
    }
    // The list comes first because it may hold widths saved during this run that SaveAll has not
    // written yet. A grid without columns also ends here with true.
    if (LoadGridWidthsForGridFromList(formName, grid, catalogName))
        return true;

    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    const QString group = windowGroup(formName);
    FReg->beginGroup(group);
    // Any value of the window counts, also one that belongs to another grid.
    const bool windowKeyExists = !FReg->childKeys().isEmpty();
    FReg->endGroup();
    if (!windowKeyExists)
        return false;
    bool all = true;
    FReg->beginGroup(group);
    for (int c = 0; c < columns; ++c) {
        const QString name = util::RegValueName(*FReg, valueName(grid, catalogName, c));
        const QVariant stored = FReg->value(name);
        bool ok = false;
        const int width96 = stored.toInt(&ok);
        // The first missing or non-numeric width ends the loop. Columns before it keep the widths
        // just set, and the caller gets false.
        if (!stored.isValid() || !ok) {
            all = false;
            break;
        }
        // The limited width is what enters the list. At 144 dpi a stored 1500 becomes 2250, which
        // is over the limit; in a grid 1200 wide it is cut to 300, and the list receives 200.
        const int width = limitWidth(grid, toScreen(width96));
        grid->setColumnWidth(c, width);
        // Kept in the list at 96 dpi, as it will be written again.
        FReg->endGroup();
        SetPropertyValue(formName, valueName(grid, catalogName, c), QString::number(to96(width)), true,
                         TPropertyHolder::ftInteger);
        FReg->beginGroup(group);
    }
    // One group is open however the loop ends, by break or by running out of columns, so one
    // endGroup balances it.
    FReg->endGroup();
    return all;
}

void TGridColWidthHandler::LoadGridWidths(QWidget *form)
{
    for (QTableView *g : dataGridsOf(form))
        LoadGridWidthsForGrid(g, form->objectName(), QString());
}

bool TGridColWidthHandler::LoadGridWidthsForGridFromList(const QString &formName, QTableView *grid,
                                                         const QString &catalogName)
{
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        const int i = PropertyIndex(formName, valueName(grid, catalogName, c));
        // Columns already handled stay resized when a later one is missing, so false can mean a
        // partly applied layout.
        if (i < 0)
            return false;
        const TPropertyHolder &p = FProperties[size_t(i)];
        // Text that is no number yields 0, which limitWidth raises to 40.
        int width = p.PropertyValue.toInt();
        if (p.DoScale)
            width = toScreen(width);
        grid->setColumnWidth(c, limitWidth(grid, width));
    }
    return true;
}

void TGridColWidthHandler::SetPropertyValue(const QString &formName, const QString &propertyName,
                                            const QString &value, bool doScale,
                                            TPropertyHolder::FieldType fieldType)
{
    int i = PropertyIndex(formName, propertyName);
    if (i < 0) {
        // Appending may move the vector's storage, so the reference below is taken only
        // afterwards.
        FProperties.push_back({});
        i = int(FProperties.size()) - 1;
    }
    TPropertyHolder &p = FProperties[size_t(i)];
    p.FormName = formName;
    p.PropertyName = propertyName;
    p.PropertyValue = value;
    p.DoScale = doScale;
    p.FieldType_ = fieldType;
}

// List and settings keep the unscaled value; only the returned text is scaled. An integer default
// therefore counts as a 96 dpi value too: "100" comes back as "150" at 144 dpi.
QString TGridColWidthHandler::GetPropertyValue(const QString &formName, const QString &propertyName,
                                               const QString &defaultValue, bool doScale,
                                               TPropertyHolder::FieldType fieldType)
{
    QString result;
    const int i = PropertyIndex(formName, propertyName);
    if (i >= 0) {
        result = FProperties[size_t(i)].PropertyValue;
        if (result.isEmpty())
            result = defaultValue;
    } else {
        result = LoadPropertyValue(formName, propertyName, fieldType);
        if (result.isEmpty())
            result = defaultValue;
        // The default is remembered as well, so SaveAll will write it and later calls find it in
        // the list.
        SetPropertyValue(formName, propertyName, result, doScale, fieldType);
    }
    if (doScale && fieldType == TPropertyHolder::ftInteger) {
        bool ok = false;
        const int v = result.toInt(&ok);
        if (ok)
            result = QString::number(toScreen(v));
    }
    return result;
}

// An empty result stands for a missing value, an unreadable integer or unusable settings alike;
// GetPropertyValue answers each with the default.
QString TGridColWidthHandler::LoadPropertyValue(const QString &formName, const QString &propertyName,
                                                TPropertyHolder::FieldType fieldType)
{
    if (!FMainKeyExists)
        return QString();
    FReg->beginGroup(windowGroup(formName));
    const QVariant v = FReg->value(util::RegValueName(*FReg, propertyName));
    FReg->endGroup();
    if (!v.isValid())
        return QString();
    if (fieldType == TPropertyHolder::ftInteger) {
        bool ok = false;
        const int n = v.toInt(&ok);
        return ok ? QString::number(n) : QString();
    }
    return v.toString();
}

bool TGridColWidthHandler::GetPropertyDoScale(const QString &formName, const QString &propertyName) const
{
    const int i = PropertyIndex(formName, propertyName);
    return i >= 0 && FProperties[size_t(i)].DoScale;
}

int TGridColWidthHandler::PropertyIndex(const QString &formName, const QString &propertyName) const
{
    for (size_t i = 0; i < FProperties.size(); ++i) {
        const TPropertyHolder &p = FProperties[i];
        // Names match without regard to case, so a different spelling updates the existing entry
        // instead of adding a second one.
        if (p.PropertyName.compare(propertyName, Qt::CaseInsensitive) == 0 &&
            p.FormName.compare(formName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void TGridColWidthHandler::SaveAll()
{
    if (!FMainKeyExists || !FReg)
        return;
    QString currentForm;
    bool open = false;
    for (const TPropertyHolder &p : FProperties) {
        // Neighbouring entries of one window share an open group: windows A, A, B open two groups.
        // The flag is needed because an empty window name would equal the initial currentForm.
        if (!open || p.FormName != currentForm) {
            if (open)
                FReg->endGroup();
            FReg->beginGroup(windowGroup(p.FormName));
            currentForm = p.FormName;
            open = true;
        }
        const QString name = util::RegValueName(*FReg, p.PropertyName);
        if (p.FieldType_ == TPropertyHolder::ftInteger)
            FReg->setValue(name, p.PropertyValue.toInt());
        else
            FReg->setValue(name, p.PropertyValue);
    }
    if (open)
        FReg->endGroup();
    FReg->sync();
}

void TGridColWidthHandler::AutoSetColWidths(QTableView *grid)
{
    if (!grid->model())
        return;
    // Measured in bold because LoadGridWidthsForGrid sets the header font to bold.
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        QString title = ui::columnTitle(grid, c);
        if (!title.contains(QLatin1Char('\n'))) {
            // A title 60 pixels wide gives 90; one of 20 gives 30, which is raised to 50.
            grid->setColumnWidth(c, std::max(50, roundEven(1.5 * fm.horizontalAdvance(title))));
            continue;
        }
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        while (title.contains(QLatin1String("  ")))
            title.replace(QLatin1String("  "), QLatin1String(" "));
        // A title with line breaks can wrap, so only its longest word counts. Starting from the
        // present width means such a column never shrinks: 80 with a longest word of 90 becomes
        // 108.
        int width = grid->columnWidth(c);
        for (const QString &word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            width = std::max({width, roundEven(1.2 * fm.horizontalAdvance(word)), 50});
        grid->setColumnWidth(c, width);
    }
}
