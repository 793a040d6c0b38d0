/*
 * Turns a QTableWidget into a grid of strings addressed by column first and row second, with
 * leading fixed rows and columns that serve as captions. Text passes through Cells and setCells,
 * on which sorting, moving, CSV and the byte format are built, so a missing item and an empty text
 * read alike. Optional callbacks decide alignment, drawing, editor style and whether editing may
 * start; the delegate and the overridden event methods call them. Item flags must match the fixed
 * area, so methods that change the grid's size or its fixed counts finish with updateFixedFlags.
 */
#include "ui/stringgrid.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStyledItemDelegate>
#include <QTextCodec>
#include <QTextStream>
#include <algorithm>
#include <optional>

#include "ui/datagrid.h"
#include "ui/stringgridsorter.h"

namespace {

// Connects Qt's editing and painting to the grid's callbacks. It keeps no state beyond the grid
// pointer, so a callback or property changed later takes effect at the next edit or repaint.
// Callbacks receive column before row, the reverse of Qt's order.
class StringGridDelegate : public QStyledItemDelegate
{
public:
    explicit StringGridDelegate(TJvStringGrid *grid) : QStyledItemDelegate(grid), grid(grid) {}

    // Without OnGetEditStyle the style stays esSimple and Qt's default editor is used. A pick list
    // replaces that editor with a combo box, while an ellipsis only adds a button to the default
    // line edit.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = nullptr;
        TEditStyle style = esSimple;
        QStringList pickList;
        if (grid->OnGetEditStyle)
            grid->OnGetEditStyle(index.column(), index.row(), pickList, style);
        if (style == esPickList) {
            auto *combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->addItems(pickList);
            // activated fires when the user picks an entry, not when setEditorData sets the text.
            // The grid is the context object, so the connection ends with it, and the lambda
            // captures the grid instead of the delegate.
            QObject::connect(combo, &QComboBox::activated, grid, [g = grid] {
                if (g->OnListBoxCloseUp)
                    g->OnListBoxCloseUp();
            });
            editor = combo;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
            if (auto *line = qobject_cast<QLineEdit *>(editor); line && style == esEllipsis) {
                // The line edit owns the action, so the button disappears together with the
                // editor.
                QAction *button = line->addAction(QIcon(), QLineEdit::TrailingPosition);
                button->setText(QStringLiteral("…"));
                QObject::connect(button, &QAction::triggered, grid, [g = grid] {
                    if (g->OnEditButtonClick)
                        g->OnEditButtonClick();
                });
            }
        }
        // A combo box is not a QLineEdit, so the cell alignment reaches plain and ellipsis editors
        // only.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setAlignment(grid->cellAlignment(index.column(), index.row()));
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // The combo box is editable, so a cell text that is not in the pick list is still
            // shown.
            combo->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // Takes the text as typed, so values outside the pick list can be stored.
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    // The order counts: the base class fills the option from the item, the grid's own look
    // overrides that, and OnSetCanvasProperties comes last so that it can change any of it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int col = index.column();
        const int row = index.row();
        if (grid->isFixedCell(col, row)) {
            option->font = grid->FixedFont();
            option->backgroundBrush = grid->palette().button();
        }
        // cellAlignment returns the horizontal part only, so the vertical part is added here:
        // wrapped text starts at the top, single lines are centred.
        option->displayAlignment =
            grid->cellAlignment(col, row) | (grid->WordBreak() ? Qt::AlignTop : Qt::AlignVCenter);
        if (grid->WordBreak())
            option->features |= QStyleOptionViewItem::WrapText;
        else
            option->features &= ~QStyleOptionViewItem::WrapText;
        // Text that is too long is cut at the cell edge instead of ending in an ellipsis.
        option->textElideMode = Qt::ElideNone;
        if (grid->OnSetCanvasProperties)
            grid->OnSetCanvasProperties(col, row, *option);
    }

private:
    TJvStringGrid *grid;
};

// Index 9 with count 4 gives 3, and -2 gives 0. The inner max keeps the upper bound from becoming
// -1 when count is 0; the result is then 0, which is no valid index, so callers must handle an
// empty grid first.
int clampIndex(int index, int count)
{
    return std::clamp(index, 0, std::max(0, count - 1));
}

// Splits at separators outside quotes, so a;"b;c" gives the two fields a and "b;c". Quotes stay in
// the fields until the optional second pass. A doubled quote toggles the state twice and so leaves
// it unchanged. An empty line gives one empty field.
QStringList splitCsvLine(const QString &line, QChar separator, QChar quote, bool stripQuotes)
{
    QStringList fields;
    QString field;
    bool inQuotes = false;
    for (const QChar c : line) {
        if (c == quote) {
            inQuotes = !inQuotes;
            field += c;
        } else if (c == separator && !inQuotes) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    if (stripQuotes) {
        for (QString &f : fields) {
            // Only fields that begin with a quote are unwrapped: the outer pair goes first, then
            // doubled quotes become single ones. "x ""y""" ends up as x "y".
            if (f.startsWith(quote)) {
                QString inner = f.mid(1);
                if (inner.endsWith(quote))
                    inner.chop(1);
                inner.replace(QString(2, quote), QString(quote));
                f = inner;
            }
        }
    }
    return fields;
}

} // namespace

TJvStringGrid::TJvStringGrid(QWidget *parent) : QTableWidget(parent)
{
    // This is a copy, so a later change of the widget's font does not reach the fixed cells;
    // setFixedFont does that.
    FFixedFont = font();
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // With the style's own minimum, the headers would widen small sections that the caller asks
    // for.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(FDefaultColWidth);
    verticalHeader()->setDefaultSectionSize(FDefaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setItemDelegate(new StringGridDelegate(this));
    setWordWrap(false);
    setColumnCount(5);
    setRowCount(5);
    // Runs for widths set in code as well as for dragging, so AutoSizeCol and ShowCol can raise
    // this signal too.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { emit colWidthsChanged(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit horizontalScroll(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit verticalScroll(); });
}

TJvStringGrid::~TJvStringGrid() = default;

// Negative counts become 0. The base method is not virtual, so a call through a QTableWidget
// pointer skips the flag update.
void TJvStringGrid::setRowCount(int rows)
{
    QTableWidget::setRowCount(std::max(0, rows));
    updateFixedFlags();
}

void TJvStringGrid::setColCount(int cols)
{
    QTableWidget::setColumnCount(std::max(0, cols));
    updateFixedFlags();
}

// Only negative values are corrected; the count may be larger than the number of rows.
void TJvStringGrid::setFixedRows(int rows)
{
    FFixedRows = std::max(0, rows);
    updateFixedFlags();
}

void TJvStringGrid::setFixedCols(int cols)
{
    FFixedCols = std::max(0, cols);
    updateFixedFlags();
}

// Rewrites the flags of every existing item, replacing any set elsewhere. Fixed cells stay enabled
// but can be neither selected nor edited. Cells without an item are skipped, since setCells sets
// the flags when it creates one.
void TJvStringGrid::updateFixedFlags()
{
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem *it = item(r, c)) {
                const Qt::ItemFlags normal = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
                it->setFlags(isFixedCell(c, r) ? Qt::ItemIsEnabled : normal);
            }
}

// Takes the column first, while item() takes the row first. A cell without an item, or one outside
// the grid, reads as an empty string.
QString TJvStringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

// Positions outside the grid are ignored, so code that loads data must enlarge the grid before
// writing. Setting an empty text on a cell without an item creates nothing, which keeps the table
// sparse; an existing item stays and is emptied.
void TJvStringGrid::setCells(int col, int row, const QString &text)
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount())
        return;
    QTableWidgetItem *it = item(row, col);
    if (!it) {
        if (text.isEmpty())
            return;
        it = new QTableWidgetItem(text);
        if (isFixedCell(col, row))
            it->setFlags(Qt::ItemIsEnabled);
        // The table takes ownership of the item, so nothing here deletes it.
        setItem(row, col, it);
    } else {
        it->setText(text);
    }
}

// Returns a copy with one entry per column. Changing it does not change the grid; setRowCells
// writes it back.
QStringList TJvStringGrid::Rows(int row) const
{
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c)
        cells << Cells(c, row);
    return cells;
}

QStringList TJvStringGrid::Cols(int col) const
{
    QStringList cells;
    for (int r = 0; r < rowCount(); ++r)
        cells << Cells(col, r);
    return cells;
}

// Writes the whole row: missing entries clear their cells and surplus ones are dropped. With three
// columns, a list holding only A gives A and two empty cells, and an empty list clears the row.
void TJvStringGrid::setRowCells(int row, const QStringList &cells)
{
    for (int c = 0; c < columnCount(); ++c)
        setCells(c, row, c < cells.size() ? cells.at(c) : QString());
}

void TJvStringGrid::setColCells(int col, const QStringList &cells)
{
    for (int r = 0; r < rowCount(); ++r)
        setCells(col, r, r < cells.size() ? cells.at(r) : QString());
}

void TJvStringGrid::setAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped here, as the delegate chooses the vertical position from
    // WordBreak.
    FAlignment = alignment & Qt::AlignHorizontal_Mask;
    viewport()->update();
}

void TJvStringGrid::setFixedFont(const QFont &font)
{
    FFixedFont = font;
    viewport()->update();
}

void TJvStringGrid::setWordBreak(bool on)
{
    FWordBreak = on;
    viewport()->update();
}

void TJvStringGrid::setDefaultColWidth(int width)
{
    // The stored value also serves ShowCol and AutoSizeCol as fallback when they get no usable
    // width.
    FDefaultColWidth = width;
    horizontalHeader()->setDefaultSectionSize(width);
}

void TJvStringGrid::setDefaultRowHeight(int height)
{
    FDefaultRowHeight = height;
    verticalHeader()->setDefaultSectionSize(height);
}

// Starts from the grid-wide alignment and lets the callback change it for one cell. Masking
// afterwards removes vertical flags the callback may have added, which would otherwise mix with
// those the delegate sets.
Qt::Alignment TJvStringGrid::cellAlignment(int col, int row) const
{
    Qt::Alignment a = FAlignment;
    if (OnGetCellAlignment)
        OnGetCellAlignment(col, row, a);
    return a & Qt::AlignHorizontal_Mask;
}

void TJvStringGrid::mousePressEvent(QMouseEvent *event)
{
    // The reset makes a press with another button, or outside the cells, count as no press at all.
    pressedCell = QPoint(-1, -1);
    if (event->button() == Qt::LeftButton) {
        const QModelIndex idx = indexAt(event->position().toPoint());
        if (idx.isValid())
            pressedCell = QPoint(idx.column(), idx.row());
    }
    QTableWidget::mousePressEvent(event);
}

// A caption click needs the left button pressed and released over the same fixed cell: pressing on
// column 2 and releasing on column 3 emits nothing.
void TJvStringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The position is taken and reset before anything else runs, so one press can lead to one
    // click at most. The signal is sent after the base class has finished with the release.
    const QPoint pressed = pressedCell;
    pressedCell = QPoint(-1, -1);
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || pressed.x() < 0)
        return;
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid() && idx.column() == pressed.x() && idx.row() == pressed.y() &&
        isFixedCell(idx.column(), idx.row()))
        emit captionClick(idx.column(), idx.row());
}

// Qt calls this for many events, so OnShowEditor is asked only when the trigger is one the grid is
// set to react to. Returning false refuses the edit before any editor is created.
bool TJvStringGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (index.isValid() && trigger != NoEditTriggers && (trigger & editTriggers())) {
        if (isFixedCell(index.column(), index.row()))
            return false;
        bool allow = true;
        if (OnShowEditor)
            OnShowEditor(index.column(), index.row(), allow);
        if (!allow)
            return false;
    }
    // The base class can return true without an open editor, for example when it delays the start
    // after a click. The state check keeps such a cell from being recorded for OnExitCell.
    const bool started = QTableWidget::edit(index, trigger, event);
    if (started && state() == EditingState)
        editingCell = QPoint(index.column(), index.row());
    return started;
}

void TJvStringGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Copy and reset must come before the base call. With a hint such as EditNextItem the base
    // class opens the next editor at once, and edit() then stores the new cell; a reset afterwards
    // would wipe it.
    const QPoint cell = editingCell;
    editingCell = QPoint(-1, -1);
    QTableWidget::closeEditor(editor, hint);
    // By now an accepted edit has been written to the model, so the callback gets the new text;
    // after a cancelled edit it gets the old one.
    if (cell.x() >= 0 && OnExitCell)
        OnExitCell(cell.x(), cell.y(), Cells(cell.x(), cell.y()));
}

void TJvStringGrid::setGridLines(bool colLines, bool rowLines)
{
    FColLines = colLines;
    FRowLines = rowLines;
    // Qt can draw both kinds of lines or none, so its own grid is used only when both are wanted.
    // paintEvent adds the lines if just one kind is on.
    setShowGrid(colLines && rowLines);
    viewport()->update();
}

void TJvStringGrid::paintEvent(QPaintEvent *event)
{
    // The cells are painted first, as they would otherwise cover the extra lines.
    QTableWidget::paintEvent(event);
    if (FColLines != FRowLines)
        ui::paintPartialGridLines(this, FColLines, FRowLines);
}

// Swaps texts only; row heights and item formatting stay where they are. Unless fixed is set, the
// fixed columns keep their content, so a row number in column 0 does not move along.
void TJvStringGrid::exchangeRows(int a, int b, bool fixed)
{
    if (a == b)
        return;
    const int first = fixed ? 0 : FFixedCols;
    for (int c = first; c < columnCount(); ++c) {
        const QString t = Cells(c, a);
        setCells(c, a, Cells(c, b));
        setCells(c, b, t);
    }
}

// Sorts a list of row numbers first and moves the texts afterwards. Fixed rows never take part;
// the fixed parameter decides whether the texts in the fixed columns travel with their rows.
void TJvStringGrid::SortGrid(int column, bool ascending, bool fixed, TJvSortType sortType, bool blankTop)
{
    if (column < 0 || column >= columnCount() || sortType == stNone)
        return;
    const int firstRow = FFixedRows;
    const int lastRow = rowCount() - 1;
    if (firstRow > lastRow)
        return;

    std::vector<int> order;
    for (int r = firstRow; r <= lastRow; ++r)
        order.push_back(r);
    auto key = [&](int row) { return Cells(column, row); };
    auto blank = [&](int row) { return key(row).trimmed().isEmpty(); };

    auto start = order.begin();
    // Moves the blank rows to the front in their existing order and leaves start behind them, so
    // only the filled rows are compared.
    if (blankTop)
        start = std::stable_partition(order.begin(), order.end(), blank);

    // German collation places ä next to a instead of after z. Texts that compare equal keep their
    // order, as the sort is stable.
    QCollator noCase{QLocale(QLocale::German)};
    noCase.setCaseSensitivity(Qt::CaseInsensitive);
    QCollator withCase{QLocale(QLocale::German)};
    withCase.setCaseSensitivity(Qt::CaseSensitive);
    // Text the reader rejects counts as 0, so it lands between negative and positive values.
    auto value = [](bool (*reader)(const QString &, double &), const QString &text) {
        double v = 0;
        return reader(text, v) ? v : 0.0;
    };
    auto less = [&](int ra, int rb) -> bool {
        const QString a = key(ra);
        const QString b = key(rb);
        switch (sortType) {
        case stClassic:
            return noCase.compare(a, b) < 0;
        case stCaseSensitive:
            return withCase.compare(a, b) < 0;
        case stNumeric:
            return value(ui::readNumber, a) < value(ui::readNumber, b);
        case stCurrency:
            return value(ui::readCurrency, a) < value(ui::readCurrency, b);
        case stDate:
            return value(ui::readDateTime, a) < value(ui::readDateTime, b);
        // The kind is chosen for each pair: both texts must read as number, as currency or as
        // date, tried in that order, otherwise they are compared as text. So 9 comes before 10,
        // although plain text order would put 10 first.
        case stAutomatic: {
            double x = 0;
            double y = 0;
            if (ui::readNumber(a, x) && ui::readNumber(b, y))
                return x < y;
            if (ui::readCurrency(a, x) && ui::readCurrency(b, y))
                return x < y;
            if (ui::readDateTime(a, x) && ui::readDateTime(b, y))
                return x < y;
            return noCase.compare(a, b) < 0;
        }
        case stNone:
            break;
        }
        return false;
    };
    if (order.end() - start >= 2)
        std::stable_sort(start, order.end(), less);

    if (!blankTop) {
        const bool anyFilled = std::any_of(order.begin(), order.end(), [&](int r) { return !blank(r); });
        if (anyFilled) {
            auto firstFilled = std::find_if(order.begin(), order.end(), [&](int r) { return !blank(r); });
            // Moves blanks that were sorted to the front behind the filled rows: blank, blank, A,
            // B becomes A, B, blank, blank.
            std::rotate(order.begin(), firstFilled, order.end());
        }
    }
    // Mirrors the finished list, so a block of blanks changes ends as well, and rows with equal
    // keys come out in reverse of their former order.
    if (!ascending)
        std::reverse(order.begin(), order.end());

    // Apply the permutation to the affected columns.
    const int firstCol = fixed ? 0 : FFixedCols;
    // All texts are copied before the first write, because the target rows are also the source
    // rows. If order is 3, 1, 2 and sorting starts at row 1, writing row 1 would destroy a text
    // that row 2 still needs.
    std::vector<QStringList> rows;
    rows.reserve(order.size());
    for (int r : order) {
        QStringList cells;
        for (int c = firstCol; c < columnCount(); ++c)
            cells << Cells(c, r);
        rows.push_back(cells);
    }
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = firstCol; c < columnCount(); ++c)
            setCells(c, firstRow + int(i), rows[i].at(c - firstCol));
    viewport()->update();
}

// Compares by the first listed column and uses later ones only to break ties. One invalid column
// cancels the whole sort, which also protects the at() calls in the comparison. Unlike in
// SortGrid, fixed here brings the fixed rows into the sort; whole rows move in either case, fixed
// columns included.
void TJvStringGrid::SortGridByCols(const QList<int> &colOrder, bool fixed)
{
    for (int c : colOrder)
        if (c < 0 || c >= columnCount())
            return;
    const int firstRow = fixed ? 0 : FFixedRows;
    if (firstRow >= rowCount())
        return;
    QCollator withCase{QLocale(QLocale::German)};
    withCase.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<QStringList> rows;
    for (int r = firstRow; r < rowCount(); ++r)
        rows.push_back(Rows(r));
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList &a, const QStringList &b) {
        for (int c : colOrder) {
            const int cmp = withCase.compare(a.at(c), b.at(c));
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        setRowCells(firstRow + int(i), rows[i]);
    viewport()->update();
}

// Each text line becomes one row, and its fields start at column 0, so the fixed cells are filled
// from the file too. All lines are read before the grid is touched, because the progress callback
// needs their total.
bool TJvStringGrid::LoadFromCSV(const QString &fileName, QChar separator, QChar quoteChar, bool stripQuotes,
                                QStringConverter::Encoding encoding)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream in(&file);
    in.setEncoding(encoding);
    QStringList lines;
    while (!in.atEnd())
        lines << in.readLine();
    const qint64 total = lines.size();
    if (OnLoadProgress)
        OnLoadProgress(0, total);
    clearContents();
    setRowCount(int(lines.size()));
    // Starts narrow and grows to the widest line: with one fixed column and lines of 2, 4 and 3
    // fields the grid ends up with 4 columns. Growing must come before setCells, which ignores
    // columns outside the grid.
    setColCount(FFixedCols + 1);
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList fields = splitCsvLine(lines.at(r), separator, quoteChar, stripQuotes);
        if (fields.size() > columnCount())
            setColCount(int(fields.size()));
        for (int c = 0; c < fields.size(); ++c)
            setCells(c, r, fields.at(c));
        if (OnLoadProgress)
            OnLoadProgress(r, total);
    }
    if (OnLoadProgress)
        OnLoadProgress(total, total);
    return true;
}

bool TJvStringGrid::SaveToCSV(const QString &fileName, QChar separator, QChar quoteChar,
                              QStringConverter::Encoding encoding)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the earlier file in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setEncoding(encoding);
    const qint64 total = rowCount();
    if (OnSaveProgress)
        OnSaveProgress(0, total);
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c) {
            QString cell = Cells(c, r);
            // The separator inside a cell would split it on loading, so the cell is wrapped and
            // its quotes doubled: with a semicolon as separator, a;"b" is written as "a;""b""".
            if (cell.contains(separator)) {
                cell.replace(QString(quoteChar), QString(2, quoteChar));
                cell = quoteChar + cell + quoteChar;
            }
            cells << cell;
        }
        out << cells.join(separator) << "\r\n";
        if (OnSaveProgress)
            OnSaveProgress(r, total);
    }
    if (OnSaveProgress)
        OnSaveProgress(total, total);
    // The text stream has its own buffer, which must reach the file before commit closes it.
    out.flush();
    return file.commit();
}

namespace {

// The cell texts of the byte format: Windows-1252 unless the caller names an encoding.
class CellCodec
{
public:
    explicit CellCodec(std::optional<QStringConverter::Encoding> encoding)
    {
        if (encoding) {
            m_encoder.emplace(*encoding);
            m_decoder.emplace(*encoding);
        } else {
            m_ansi = QTextCodec::codecForName("Windows-1252");
        }
    }
    QByteArray encode(const QString &text)
    {
        return m_ansi ? m_ansi->fromUnicode(text) : QByteArray(m_encoder->encode(text));
    }
    QString decode(const QByteArray &bytes)
    {
        return m_ansi ? m_ansi->toUnicode(bytes) : QString(m_decoder->decode(bytes));
    }

private:
    // When set, encode and decode use this codec; otherwise they use the two optionals. QTextCodec
    // owns the object, so it is not deleted here.
    QTextCodec *m_ansi = nullptr;
    std::optional<QStringEncoder> m_encoder;
    std::optional<QStringDecoder> m_decoder;
};

} // namespace

// Writes a zero byte between cells and a byte of value 1 after each row, so a row with a and b
// becomes a, 0, b, 1. No row or column counts are stored; LoadFromStream finds them by counting
// these bytes. Empty cells keep their separators and therefore their positions.
void TJvStringGrid::SaveToStream(QIODevice &stream, std::optional<QStringConverter::Encoding> encoding)
{
    CellCodec encoder(encoding);
    const qint64 total = rowCount();
    for (int r = 0; r < rowCount(); ++r) {
        QByteArray bytes;
        for (int c = 0; c < columnCount(); ++c) {
            if (c > 0)
                bytes.append('\0');
            bytes.append(encoder.encode(Cells(c, r)));
        }
        bytes.append('\x01');
        stream.write(bytes);
        if (OnSaveProgress)
            OnSaveProgress(r + 1, total);
    }
}

// Rebuilds the cells from the two marker bytes and enlarges the grid as needed. Old texts are
// cleared first, but columns beyond those in the data remain.
void TJvStringGrid::LoadFromStream(QIODevice &stream, std::optional<QStringConverter::Encoding> encoding)
{
    CellCodec decoder(encoding);
    const qint64 size = stream.size();
    clearContents();
    int row = 0;
    int col = 0;
    // Lives outside the read loop because a cell may begin in one block and end in the next.
    QByteArray cell;
    // Enlarges the grid before storing, since setCells ignores positions outside it. Decoding
    // waits until the cell is complete, so a character of several bytes that spans two blocks is
    // not torn apart.
    auto putCell = [&] {
        if (row >= rowCount())
            setRowCount(row + 1);
        if (col >= columnCount())
            setColCount(col + 1);
        setCells(col, row, decoder.decode(cell));
        cell.clear();
    };
    while (!stream.atEnd()) {
        const QByteArray block = stream.read(4096);
        if (block.isEmpty())
            break;
        for (const char b : block) {
            if (b == '\0') {
                putCell();
                ++col;
            } else if (b == '\x01') {
                putCell();
                col = 0;
                ++row;
                if (row >= rowCount())
                    setRowCount(row + 1);
            } else {
                cell.append(b);
            }
        }
        if (OnLoadProgress)
            OnLoadProgress(stream.pos(), size);
    }
    if (!cell.isEmpty())
        putCell();
    // The last row's end byte opened a row that stays empty.
    if (row > 0 && row == rowCount() - 1)
        setRowCount(rowCount() - 1);
}

// The result tells only whether the file could be opened; the content is not judged.
bool TJvStringGrid::LoadFromFile(const QString &fileName, std::optional<QStringConverter::Encoding> encoding)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    LoadFromStream(file, encoding);
    return true;
}

bool TJvStringGrid::SaveToFile(const QString &fileName, std::optional<QStringConverter::Encoding> encoding)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    SaveToStream(file, encoding);
    // The new file takes the place of the old one here, so this result decides whether the save
    // succeeded.
    return file.commit();
}

// An index equal to the row count appends. The returned list is a blank template with one entry
// per column, not a view of the new row; fill it and pass it to setRowCells.
QStringList TJvStringGrid::InsertRow(int index)
{
    index = std::clamp(index, 0, rowCount());
    insertRow(index);
    // Inserting shifts rows across the border of the fixed area. With one fixed row, an insert at
    // 0 pushes the old caption row to 1, where it must become editable.
    updateFixedFlags();
    return QStringList(columnCount(), QString());
}

// Works like InsertRow, but the returned list has one entry per row and suits setColCells.
QStringList TJvStringGrid::InsertCol(int index)
{
    index = std::clamp(index, 0, columnCount());
    insertColumn(index);
    updateFixedFlags();
    return QStringList(rowCount(), QString());
}

// An index past the end removes the last row, and a negative one the first. If only one row is
// left it is emptied instead, so this method never brings the grid down to zero rows.
void TJvStringGrid::RemoveRow(int index)
{
    if (rowCount() == 0)
        return;
    index = clampIndex(index, rowCount());
    if (rowCount() == 1) {
        setRowCells(0, {});
        return;
    }
    removeRow(index);
    // A row that moved up into the fixed area must lose its editable flag.
    updateFixedFlags();
}

// Follows the rules of RemoveRow: the index is clamped and a single remaining column is emptied,
// not removed.
void TJvStringGrid::RemoveCol(int index)
{
    if (columnCount() == 0)
        return;
    index = clampIndex(index, columnCount());
    if (columnCount() == 1) {
        setColCells(0, {});
        return;
    }
    removeColumn(index);
    updateFixedFlags();
}

void TJvStringGrid::Clear()
{
    // Also clears the texts of the fixed cells; the row and column counts stay.
    clearContents();
}

void TJvStringGrid::HideRow(int index)
{
    setRowHidden(index, true);
}

void TJvStringGrid::HideCol(int index)
{
    setColumnHidden(index, true);
}

// A height of 0 or less means the default height; the height the row had before it was hidden is
// not restored.
void TJvStringGrid::ShowRow(int index, int height)
{
    setRowHidden(index, false);
    setRowHeight(index, height > 0 ? height : FDefaultRowHeight);
}

void TJvStringGrid::ShowCol(int index, int width)
{
    setColumnHidden(index, false);
    setColumnWidth(index, width > 0 ? width : FDefaultColWidth);
}

void TJvStringGrid::HideCell(int col, int row)
{
    HideCol(col);
    HideRow(row);
}

// Acts only on a hidden column or row, so visible ones keep their size. Negative sizes become 0,
// which ShowCol and ShowRow take as a request for the default.
void TJvStringGrid::ShowCell(int col, int row, int width, int height)
{
    if (isColumnHidden(col))
        ShowCol(col, width < 0 ? 0 : width);
    if (isRowHidden(row))
        ShowRow(row, height < 0 ? 0 : height);
}

// Hiding every column or every row is enough to leave no cell visible, so the smaller count is
// used: with 3 columns and 100 rows only the columns are hidden. On a tie the rows are.
void TJvStringGrid::HideAll()
{
    if (columnCount() < rowCount()) {
        for (int c = 0; c < columnCount(); ++c)
            HideCol(c);
    } else {
        for (int r = 0; r < rowCount(); ++r)
            HideRow(r);
    }
}

// Checks both directions, since cells may have been hidden by column, by row or both. Visible
// columns and rows keep their size.
void TJvStringGrid::ShowAll(int width, int height)
{
    for (int c = 0; c < columnCount(); ++c)
        if (isColumnHidden(c))
            ShowCol(c, width < 0 ? 0 : width);
    for (int r = 0; r < rowCount(); ++r)
        if (isRowHidden(r))
            ShowRow(r, height < 0 ? 0 : height);
}

bool TJvStringGrid::IsHidden(int col, int row) const
{
    return isColumnHidden(col) || isRowHidden(row);
}

// An index outside the grid, such as -1, sizes all columns. A negative minWidth stands for the
// default width. With a minimum of 40, a padding of 8 and a widest text of 50 pixels, the column
// becomes 58 wide.
void TJvStringGrid::AutoSizeCol(int index, int minWidth, int columnPadding)
{
    auto sizeOne = [&](int col) {
        int width = minWidth < 0 ? FDefaultColWidth : minWidth;
        for (int r = 0; r < rowCount(); ++r) {
            QStyleOptionViewItem option;
            option.font = isFixedCell(col, r) ? FFixedFont : font();
            option.rect = visualRect(model()->index(r, col));
            // The callback may change the font, so it has to run before the text is measured. The
            // option is filled by hand and holds only a font and a rectangle on top of its
            // defaults.
            if (OnSetCanvasProperties)
                OnSetCanvasProperties(col, r, option);
            const int extent = QFontMetrics(option.font).horizontalAdvance(Cells(col, r));
            width = std::max(width, extent + columnPadding);
        }
        setColumnWidth(col, width);
    };
    if (index >= 0 && index < columnCount()) {
        sizeOne(index);
    } else {
        for (int c = 0; c < columnCount(); ++c)
            sizeOne(c);
    }
}

// Moves texts, not the rows themselves, so heights and fixed flags stay in place. From 1 to 3, the
// texts of rows 2 and 3 go up to 1 and 2, and the old row 1 lands in 3. Invalid or equal indexes
// change nothing.
void TJvStringGrid::MoveRow(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= rowCount() || toIndex >= rowCount() ||
        fromIndex == toIndex)
        return;
    // Saved first, because the first step of either loop overwrites this row. The loops run from
    // the source towards the target, so each row is read before it is overwritten.
    const QStringList moving = Rows(fromIndex);
    if (fromIndex < toIndex) {
        for (int r = fromIndex; r < toIndex; ++r)
            setRowCells(r, Rows(r + 1));
    } else {
        for (int r = fromIndex; r > toIndex; --r)
            setRowCells(r, Rows(r - 1));
    }
    setRowCells(toIndex, moving);
}

// The same shifting as in MoveRow, with whole columns; the widths stay where they are.
void TJvStringGrid::MoveColumn(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= columnCount() || toIndex >= columnCount() ||
        fromIndex == toIndex)
        return;
    const QStringList moving = Cols(fromIndex);
    if (fromIndex < toIndex) {
        for (int c = fromIndex; c < toIndex; ++c)
            setColCells(c, Cols(c + 1));
    } else {
        for (int c = fromIndex; c > toIndex; --c)
            setColCells(c, Cols(c - 1));
    }
    setColCells(toIndex, moving);
}

// The work is queued and runs on a later pass of the event loop, after the current event is done.
// The grid may have shrunk by then, so the indexes are checked inside the lambda and not at the
// call. If the grid is destroyed first, the call is dropped.
void TJvStringGrid::ActivateCell(int col, int row)
{
    QMetaObject::invokeMethod(
        this,
        [this, col, row] {
            if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
                return;
            setCurrentCell(row, col);
            // editItem needs an item, and setCells creates none for empty texts, so an empty cell
            // gets a blank one here.
            if (!item(row, col) && !isFixedCell(col, row)) {
                auto *it = new QTableWidgetItem;
                setItem(row, col, it);
            }
            editItem(item(row, col));
            // InplaceEditor returns null if the edit was refused, and the cast passes that on.
            // Combo boxes fail the cast too, so their text is not selected.
            if (auto *line = qobject_cast<QLineEdit *>(InplaceEditor()))
                line->selectAll();
        },
        Qt::QueuedConnection);
}

// Asks for the widget at the current cell, which indexWidget also finds when it is an open editor.
// Null while nothing is being edited.
QWidget *TJvStringGrid::InplaceEditor() const
{
    return state() == EditingState ? indexWidget(currentIndex()) : nullptr;
}

void TJvStringGrid::ClearSelection()
{
    clearSelection();
    viewport()->update();
}

void TJvStringGrid::InvalidateCell(int col, int row)
{
    // Repaints just this cell's rectangle, while the column and row variants below repaint the
    // whole viewport.
    viewport()->update(visualRect(model()->index(row, col)));
}

void TJvStringGrid::InvalidateCol(int col)
{
    Q_UNUSED(col);
    viewport()->update();
}

void TJvStringGrid::InvalidateRow(int row)
{
    Q_UNUSED(row);
    viewport()->update();
}
