#include "ui/datagrid.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCommonStyle>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "core/db/dataset.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "ui/gridcolwidths.h"
#include "ui/gridheader.h"
#include "ui/gridhelpers.h"
#include "ui/gridscrollbar.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/spreadsheet.h"
#include "ui/xls4viewer.h"

namespace {

// Single-line cell texts laid out once per font, with their size hints: a class grid shows the
// same names, subjects and grades in many cells, and laying each out again for every paint cost
// more than all the rest of it. Shared by every grid of the program (GUI thread only).
class CellTextCache
{
public:
    struct Entry
    {
        QStaticText shaped;
        bool prepared = false;
        QSize hint; // invalid until measured
    };

    static CellTextCache &instance()
    {
        static CellTextCache cache;
        return cache;
    }

    // The entry stays valid until the next call.
    Entry &entry(const QFont &font, const QString &text)
    {
        if (!m_texts || font != m_font) {
            m_font = font;
            m_texts = &m_fonts[font.key()];
        }
        if (m_texts->size() >= kMaxTexts && !m_texts->contains(text))
            m_texts->clear();
        Entry &e = (*m_texts)[text];
        if (!e.prepared) {
            e.shaped.setTextFormat(Qt::PlainText);
            e.shaped.setText(text);
            e.shaped.prepare(QTransform(), font);
            e.prepared = true;
        }
        return e;
    }

private:
    static constexpr qsizetype kMaxTexts = 8192;
    QFont m_font;
    QHash<QString, QHash<QString, Entry>> m_fonts; // by font key
    QHash<QString, Entry> *m_texts = nullptr;
};

// Fusion itself, not a style derived from it nor a style sheet's.
QCommonStyle *fusionStyle(QStyle *style)
{
    auto *common = qobject_cast<QCommonStyle *>(style);
    return common && qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0 ? common : nullptr;
}

// Fusion leaves an item's panel to the common style, but first works out its own frame colours
// (a dozen colour conversions a cell, more than the panel's fill): the common style is asked.
void drawItemPanel(QStyle *style, const QStyleOptionViewItem &opt, QPainter *painter)
{
    if (QCommonStyle *fusion = fusionStyle(style))
        fusion->QCommonStyle::drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    else
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
}

// Check boxes of a check-box column under Fusion, each look drawn once over the ground it stands
// on: Fusion fills a box with a gradient through the path filler, which cost more than all the
// rest of its cell. The ground is the cell's own solid background or, without one, the view's,
// as the common style's panel leaves it (not selected or under the mouse, no alternate rows);
// the look is copied only where that ground lies all around it, onto a raster device at whole
// pixels.
class CheckBoxLooks
{
public:
    // False when the style is to draw the box in place.
    static bool draw(QStyle *style, const QStyleOptionButton &box, const QStyleOptionViewItem &cell,
                     QPainter *painter)
    {
        const QColor ground = groundOf(cell);
        const QRect area = box.rect.adjusted(-kMargin, -kMargin, kMargin, kMargin);
        const QTransform &t = painter->deviceTransform();
        if (!ground.isValid() || !cell.rect.contains(area) || !painter->device() ||
            painter->paintEngine()->type() != QPaintEngine::Raster ||
            painter->device()->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate ||
            t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) || painter->opacity() != 1.0 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
            painter->brushOrigin() != QPointF() || !fusionStyle(style))
            return false;
        CheckBoxLooks &looks = instance();
        const Key key{style,
                      int(box.state),
                      box.rect.size(),
                      ground.rgba(),
                      box.palette.cacheKey(),
                      int(box.direction),
                      int(painter->renderHints()),
                      box.fontMetrics.fontDpi()};
        auto it = looks.m_looks.find(key);
        if (it == looks.m_looks.end()) {
            if (looks.m_looks.size() >= kMaxLooks)
                looks.m_looks.clear();
            it = looks.m_looks.insert(key, paint(style, box, ground, painter->renderHints(), cell.widget));
        }
        painter->drawImage(area.topLeft(), *it);
        return true;
    }

private:
    static constexpr int kMargin = 2; // room for anything the style draws just outside the box
    static constexpr qsizetype kMaxLooks = 64;

    struct Key
    {
        const QStyle *style;
        int state;
        QSize size;
        QRgb ground;
        qint64 palette;
        int direction;
        int hints;
        qreal fontDpi;
        bool operator==(const Key &o) const
        {
            return style == o.style && state == o.state && size == o.size && ground == o.ground &&
                   palette == o.palette && direction == o.direction && hints == o.hints &&
                   fontDpi == o.fontDpi;
        }
    };
    friend size_t qHash(const Key &k, size_t seed = 0)
    {
        return qHashMulti(seed, k.style, k.state, k.size.width(), k.size.height(), k.ground, k.palette);
    }

    static CheckBoxLooks &instance()
    {
        static CheckBoxLooks looks;
        return looks;
    }

    // The opaque colour every pixel under the box has, or an invalid one when it is not known.
    static QColor groundOf(const QStyleOptionViewItem &cell)
    {
        if ((cell.state & (QStyle::State_Selected | QStyle::State_MouseOver)) ||
            (cell.features & QStyleOptionViewItem::Alternate))
            return {};
        QBrush brush = cell.backgroundBrush;
        if (brush.style() == Qt::NoBrush) {
            const auto *view = qobject_cast<const QAbstractScrollArea *>(cell.widget);
            const QWidget *viewport = view ? view->viewport() : nullptr;
            if (!viewport || !viewport->autoFillBackground())
                return {};
            brush = viewport->palette().brush(viewport->backgroundRole());
        }
        if (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255)
            return {};
        return brush.color();
    }

    static QImage paint(QStyle *style, const QStyleOptionButton &box, const QColor &ground,
                        QPainter::RenderHints hints, const QWidget *widget)
    {
        QImage look(box.rect.size() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_ARGB32_Premultiplied);
        look.fill(ground);
        QPainter p(&look);
        p.setRenderHints(p.renderHints(), false);
        p.setRenderHints(hints);
        QStyleOptionButton at = box;
        at.rect.moveTopLeft(QPoint(kMargin, kMargin));
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &at, &p, widget);
        return look;
    }

    QHash<Key, QImage> m_looks;
};

// A cell that is one line of text and nothing else: no check box, icon, wrapping, editor or
// focus frame, left to right.
bool plainTextCell(const QStyleOptionViewItem &opt)
{
    constexpr QStyleOptionViewItem::ViewItemFeatures other = QStyleOptionViewItem::HasCheckIndicator |
                                                             QStyleOptionViewItem::HasDecoration |
                                                             QStyleOptionViewItem::WrapText;
    if ((opt.features & other) || (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) ||
        opt.direction != Qt::LeftToRight)
        return false;
    for (const QChar c : opt.text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// A value-list editor takes what is typed as a whole: the entry shown or stored as the typed text,
// else the first whose shown text begins with it, else the one stored as the same whole number
// ("05" is 5). The combo's own search kept the entry of the first key when the next found none,
// so that "05" chose 0 and "16" chose 1. A text that finds no entry chooses none and is named
// when the editor closes.
class ValueListCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    const QString &refused() const { return m_refused; }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const QString t = e->text();
        const bool typed = !t.isEmpty() && t.at(0).isPrint() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const bool fresh = !m_since.isValid() || m_since.elapsed() > QApplication::keyboardInputInterval();
        // a space of its own opens the list, as in every drop-down
        if (!typed || (fresh && t == QLatin1String(" "))) {
            QComboBox::keyPressEvent(e);
            return;
        }
        if (fresh)
            m_typed.clear();
        m_typed += t;
        m_since.restart();
        const int i = entryFor(m_typed);
        setCurrentIndex(i);
        m_refused = i < 0 ? m_typed : QString();
        e->accept();
    }

private:
    int entryFor(const QString &text) const
    {
        for (int i = 0; i < count(); ++i)
            if (itemText(i).compare(text, Qt::CaseInsensitive) == 0 ||
                itemData(i).toString().compare(text, Qt::CaseInsensitive) == 0)
                return i;
        for (int i = 0; i < count(); ++i)
            if (itemText(i).startsWith(text, Qt::CaseInsensitive))
                return i;
        bool ok = false;
        const int number = text.toInt(&ok);
        for (int i = 0; ok && i < count(); ++i) {
            bool stored = false;
            if (itemData(i).toString().toInt(&stored) == number && stored)
                return i;
        }
        return -1;
    }

    QString m_typed, m_refused;
    QElapsedTimer m_since;
};

class DataGridDelegate : public QStyledItemDelegate
{
public:
    explicit DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (!grid->isCheckBoxColumn(index.column())) {
            if (!paintPlainText(painter, opt))
                (opt.widget ? opt.widget->style() : QApplication::style())
                    ->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            return;
        }
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        // Without text, focus or icon the style's item is its background alone.
        const bool plain = paintPlainText(painter, opt);
        if (!plain)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QStyleOptionButton box;
        box.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, opt.widget);
        box.rect.moveCenter(opt.rect.center());
        const QStringList keys = grid->checkBoxKeyList(index.column());
        const QString value = index.data(Qt::EditRole).toString();
        box.state = QStyle::State_Enabled |
                    (!keys.isEmpty() && value == keys.first() ? QStyle::State_On : QStyle::State_Off);
        if (!plain || !CheckBoxLooks::draw(style, box, opt, painter))
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (const QVariant hint = index.data(Qt::SizeHintRole); hint.isValid())
            return hint.toSize();
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QSize size;
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        if (plainTextCell(opt)) {
            // The style's measure of the text, once per text and font.
            CellTextCache::Entry &e = CellTextCache::instance().entry(opt.font, opt.text);
            if (!e.hint.isValid())
                e.hint = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
            size = e.hint;
        } else {
            size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
        }
        if (grid->isMemoColumn(index.column())) {
            // Memo rows grow with their text, up to a few lines.
            const int line = option.fontMetrics.height();
            size.setHeight(std::clamp(size.height(), line + 6, 6 * line + 6));
        } else {
            size.setHeight(std::min(size.height(), option.fontMetrics.height() + 6));
        }
        return size;
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (grid->isCheckBoxColumn(index.column()))
            return nullptr; // toggled by click or space
        if (grid->hasValueList(index.column())) {
            // Only the listed values can be chosen.
            auto *combo = new ValueListCombo(parent);
            combo->setEditable(false);
            combo->setProperty("valueList", true);
            DataGrid::ValueList werte = grid->valueList(index.column());
            // The window may narrow what this row offers (the list stays whole for showing).
            if (grid->OnOpenDropDown)
                grid->OnOpenDropDown(index.row(), index.column(), werte);
            for (const auto &[stored, shown] : std::as_const(werte))
                combo->addItem(shown, stored);
            fitPopup(combo);
            if (grid->OnCloseDropDown) {
                QPointer<DataGrid> g = grid;
                const int column = index.column();
                QObject::connect(combo, &QObject::destroyed, grid, [g, column] {
                    if (g && g->OnCloseDropDown)
                        g->OnCloseDropDown(column);
                });
            }
            return combo;
        }
        const db::Field *f = grid->fieldForColumn(index.column());
        if (f && f->kind() == db::FieldKind::Lookup && f->lookupDataset()) {
            auto *combo = new QComboBox(parent);
            db::Dataset *lookup = f->lookupDataset();
            const int keyIndex = lookup->fieldIndex(f->lookupKeyFields());
            const int textIndex = lookup->fieldIndex(f->lookupResultField());
            if (keyIndex >= 0 && textIndex >= 0) {
                combo->addItem(QString(), QVariant());
                for (int r = 0; r < lookup->recordCount(); ++r)
                    combo->addItem(lookup->rowValue(r, textIndex).toString(), lookup->rowValue(r, keyIndex));
            }
            fitPopup(combo);
            return combo;
        }
        if (f && typedAsText(*f)) {
            // German text whatever the machine's locale; texts no longer than their column
            auto *e = new QLineEdit(parent);
            e->setFrame(false);
            e->setProperty("feldText", true);
            if (f->dataType() == db::FieldType::String && f->size() > 0)
                e->setMaxLength(f->size());
            return e;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            if (combo->property("valueList").toBool()) {
                // A stored value the list does not offer shows no entry, so that leaving the cell
                // keeps it; only picking an entry changes it.
                combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString()));
                return;
            }
            combo->setCurrentIndex(std::max(0, combo->findText(index.data(Qt::DisplayRole).toString())));
            return;
        }
        if (auto *e = qobject_cast<QLineEdit *>(editor); e && e->property("feldText").toBool()) {
            e->setText(index.data(Qt::DisplayRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (grid->OnUpdateData && !qobject_cast<QComboBox *>(editor)) {
            const QByteArray name = editor->metaObject()->userProperty().name();
            if (grid->OnUpdateData(index.row(), index.column(), editor->property(name.constData())))
                return;
        }
        if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->property("valueList").toBool()) {
            if (combo->currentIndex() < 0) {
                // Nothing is written; a typed text that is no entry is named once the editor has closed.
                const auto *typed = dynamic_cast<ValueListCombo *>(combo);
                if (typed && !typed->refused().isEmpty()) {
                    QString title = grid->model()->headerData(index.column(), Qt::Horizontal).toString();
                    title.replace(QLatin1String("-\n"), QLatin1String("")).replace(u'\n', u' ');
                    errorAfterEditorCloses(
                        QStringLiteral("\"%1\" ist kein gültiger Wert für das Feld \"%2\".")
                            .arg(typed->refused(), title.simplified()));
                }
                return;
            }
            if (grid->OnUpdateData && grid->OnUpdateData(index.row(), index.column(), combo->currentData()))
                return;
            model->setData(index, combo->currentData(), Qt::EditRole);
            return;
        }
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // A lookup column writes its key field.
            db::Field *f = grid->fieldForColumn(index.column());
            db::Dataset *ds = grid->dataset();
            if (!f || !ds)
                return;
            db::Field *key = ds->findField(f->keyFields());
            if (!key)
                return;
            if (ds->state() == db::DatasetState::Browse && !ds->edit())
                return;
            key->setValue(combo->currentData());
            return;
        }
        if (auto *e = qobject_cast<QLineEdit *>(editor); e && e->property("feldText").toBool()) {
            const db::Field *f = grid->fieldForColumn(index.column());
            if (!e->isModified() || !f)
                return;
            // the field reads the text the German way and names itself in the message
            QVariant value;
            QString error;
            if (!f->convert(e->text(), value, &error)) {
                // Nothing is written; the message comes once the editor has closed.
                errorAfterEditorCloses(error);
                return;
            }
            model->setData(index, value, Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (grid->isMemoColumn(index.column()))
            option->features |= QStyleOptionViewItem::WrapText;
        else
            option->features &= ~QStyleOptionViewItem::WrapText;
        if (grid->OnGetCellParams)
            grid->OnGetCellParams(index.row(), index.column(), *option);
    }

private:
    // Dates, numbers and sized texts are typed as text and read by the program, not by Qt's
    // locale-bound editors.
    static bool typedAsText(const db::Field &f)
    {
        // Whole numbers too: Qt's editor for a 64-bit or empty value is a bare line edit whose
        // letters the field refuses without a word.
        switch (f.dataType()) {
        case db::FieldType::Date:
        case db::FieldType::DateTime:
        case db::FieldType::Float:
        case db::FieldType::SmallInt:
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
            return true;
        case db::FieldType::String:
            return f.size() > 0;
        default:
            return false;
        }
    }
    // The style's item drawing without its text layout: background and selection by the style,
    // the text from the cache. False for a cell it does not cover (the caller lets the style draw).
    static bool paintPlainText(QPainter *painter, const QStyleOptionViewItem &opt)
    {
        if (!plainTextCell(opt))
            return false;
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        QStaticText shaped;
        if (!opt.text.isEmpty()) {
            shaped = CellTextCache::instance().entry(opt.font, opt.text).shaped;
            if (shaped.size().width() > textRect.width())
                return false; // elided by the style
        }
        drawItemPanel(style, opt, painter);
        if (opt.text.isEmpty())
            return true;
        QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const QRect at =
            QStyle::alignedRect(opt.direction, opt.displayAlignment, shaped.size().toSize(), textRect);
        const QPen pen = painter->pen();
        painter->setPen(opt.palette.color(
            group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // Most cells have the view's font already; setting a font costs more than comparing it.
        if (painter->font() == opt.font) {
            painter->drawStaticText(at.topLeft(), shaped);
        } else {
            const QFont font = painter->font();
            painter->setFont(opt.font);
            painter->drawStaticText(at.topLeft(), shaped);
            painter->setFont(font);
        }
        painter->setPen(pen);
        return true;
    }

    // An error box once the cell's editor has closed.
    void errorAfterEditorCloses(const QString &error) const
    {
        QPointer<DataGrid> g = grid;
        QMetaObject::invokeMethod(
            grid,
            [g, error] {
                if (g)
                    ui::MessageDlg(error, ui::mtError, ui::mbOK);
            },
            Qt::QueuedConnection);
    }

    // The drop-down is as wide as its longest entry (at least as wide as the cell), and the
    // user can pull it larger at its corner.
    static void fitPopup(QComboBox *combo)
    {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        QAbstractItemView *view = combo->view();
        if (!view)
            return;
        view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth() + 24);
        QWidget *popup = view->parentWidget();
        if (auto *box = popup ? qobject_cast<QBoxLayout *>(popup->layout()) : nullptr) {
            auto *grip = new QSizeGrip(popup);
            grip->setObjectName(QStringLiteral("dropDownGrip"));
            box->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
            // Else the grip's row takes half the height Qt gives the drop-down for its items.
            box->setStretchFactor(view, 1);
        }
    }

    DataGrid *grid;
};

// The data set's model with the grid's own column titles and value lists.
class DataGridModel : public db::DatasetModel
{
public:
    DataGridModel(db::Dataset *dataset, const DataGrid *grid, const QHash<QString, QString> *titles,
                  QObject *parent)
        : db::DatasetModel(dataset, parent), grid(grid), titles(titles)
    {
        // While rows come and go the view moves its current row itself; that move must neither
        // post nor move the data set, which is in the middle of its own insert or cancel.
        connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { ++changing; });
        connect(this, &QAbstractItemModel::rowsInserted, this, [this] { --changing; });
        connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ++changing; });
        connect(this, &QAbstractItemModel::rowsRemoved, this, [this] { --changing; });
    }
    int changing = 0;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid() && grid->hasValueList(index.column())) {
            const QString stored = db::DatasetModel::data(index, Qt::EditRole).toString();
            if (const QString *shown = grid->shownValue(index.column(), stored))
                return *shown;
        }
        // a column that shows texts for stored keys (IDs) reads as text, not as a number
        if (role == Qt::TextAlignmentRole && index.isValid() && grid->hasValueList(index.column()))
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return db::DatasetModel::data(index, role);
    }
    // The delegate asks for every role of a cell at once; only those data() answers read the
    // row's value (the data set answers no others).
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override
    {
        for (QModelRoleData &d : roleDataSpan) {
            const int role = d.role();
            if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::CheckStateRole ||
                role == Qt::TextAlignmentRole)
                d.setData(data(index, role));
            else
                d.clearData();
        }
    }
    bool submit() override
    {
        // The view submits whenever its current row changes; when it only follows the data set
        // (to a row just inserted, for example), nothing is to be posted.
        // A row change posts through the data set's own move; the views' selection models and
        // an editor closed by the move submit as well, which asked a refused row's question twice.
        if (rowMoving || qobject_cast<QItemSelectionModel *>(sender()))
            return true;
        return following || changing > 0 || db::DatasetModel::submit();
    }
    bool following = false;
    bool rowMoving = false;

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role == Qt::EditRole && index.isValid() && !grid->acceptsValue(index.column(), value))
            return false;
        return db::DatasetModel::setData(index, value, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::ForegroundRole && starredColor &&
            starredColor->isValid() &&
            headerData(section, orientation, Qt::DisplayRole).toString().trimmed().endsWith(u'*'))
            return *starredColor;
        if (orientation == Qt::Horizontal && role == Qt::FontRole && fonts) {
            if (const db::Field *f = fieldForColumn(section)) {
                const auto it = fonts->constFind(f->fieldName().toLower());
                if (it != fonts->constEnd())
                    return *it;
            }
        }
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            if (const db::Field *f = fieldForColumn(section)) {
                const auto it = titles->constFind(f->fieldName().toLower());
                if (it != titles->constEnd())
                    return *it;
            }
        }
        return db::DatasetModel::headerData(section, orientation, role);
    }

private:
    const DataGrid *grid;
    const QHash<QString, QString> *titles;

public:
    const QHash<QString, QFont> *fonts = nullptr;
    const QVariant *starredColor = nullptr;
};

// Column titles with a row of filter fields beneath them.
class FilterHeader : public GridHeader
{
public:
    explicit FilterHeader(QWidget *parent) : GridHeader(Qt::Horizontal, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        connect(this, &QHeaderView::sectionResized, this, [this] { placeEditors(); });
        connect(this, &QHeaderView::sectionMoved, this, [this] { placeEditors(); });
        connect(this, &QHeaderView::geometriesChanged, this, [this] { placeEditors(); });
    }

    QList<QLineEdit *> editors;
    bool filterVisible = false;

    int filterHeight() const { return filterVisible ? fontMetrics().height() + 8 : 0; }

    QSize sizeHint() const override
    {
        QSize s = GridHeader::sizeHint();
        s.setHeight(s.height() + filterHeight());
        return s;
    }

    void placeEditors()
    {
        const int fh = filterHeight();
        for (int i = 0; i < editors.size(); ++i) {
            QLineEdit *e = editors.at(i);
            if (!filterVisible || isSectionHidden(i)) {
                e->hide();
                continue;
            }
            e->setGeometry(sectionViewportPosition(i), height() - fh + 1, sectionSize(i) - 1, fh - 2);
            e->show();
        }
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        GridHeader::paintSection(painter, rect.adjusted(0, 0, 0, -filterHeight()), logicalIndex);
    }
    void scrollContentsBy(int dx, int dy) override
    {
        GridHeader::scrollContentsBy(dx, dy);
        placeEditors();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        GridHeader::resizeEvent(event);
        placeEditors();
    }
};

QString likePattern(const QString &typed)
{
    QString t = typed;
    t.replace(QLatin1Char('*'), QLatin1Char('%'));
    if (!t.startsWith(QLatin1Char('%')))
        t.prepend(QLatin1Char('%'));
    if (!t.endsWith(QLatin1Char('%')))
        t += QLatin1Char('%');
    return t;
}

} // namespace

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal, this));
    setHorizontalHeader(new FilterHeader(this));
    // The row numbers as Qt's own row header shows them, measured once per number.
    auto *rows = new GridHeader(Qt::Vertical, this);
    rows->setSectionsClickable(verticalHeader()->sectionsClickable());
    rows->setHighlightSections(verticalHeader()->highlightSections());
    setVerticalHeader(rows);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setItemDelegate(new DataGridDelegate(this));
    setAlternatingRowColors(false);
    setWordWrap(false);
    // The solid grid lines are painted here as rectangles where Qt puts its lines: its line painter
    // goes pixel by pixel, a tenth of a grid's paint. Another grid style is Qt's to draw.
    setGridStyle(Qt::NoPen);
}

DataGrid::~DataGrid() = default;

void DataGrid::followRow(const QModelIndex &index)
{
    // With row marks the current row follows the data set without marking or unmarking it.
    if (selectionMode() == QAbstractItemView::MultiSelection && selectionModel())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else
        setCurrentIndex(index);
}

// While the grid has a row to follow, anything it shows or the user gives anywhere follows it
// first: a click or key works from the row the data set stands on.
namespace {
class PendingFollowFilter : public QObject
{
public:
    explicit PendingFollowFilter(DataGrid *grid) : QObject(grid), grid(grid) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            if (watched != grid &&
                !(watched->isWidgetType() && grid->isAncestorOf(static_cast<QWidget *>(watched))))
                break;
            [[fallthrough]];
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            grid->currentIndex(); // follows the row
            break;
        default:
            break;
        }
        return false;
    }

private:
    DataGrid *grid;
};
} // namespace

// The event that ends a run of row moves from code: the event loop has come round.
static const QEvent::Type kFollowEvent = QEvent::Type(QEvent::registerEventType());

void DataGrid::followDatasetRow(int row)
{
    if (row < 0 || (QTableView::currentIndex().isValid() && QTableView::currentIndex().row() == row))
        return;
    if (FFollowedSinceLoop) {
        if (!FFollowPending) {
            FFollowPending = true;
            if (!FFollowFilter)
                FFollowFilter = new PendingFollowFilter(this);
            qApp->installEventFilter(FFollowFilter);
        }
        return;
    }
    FFollowedSinceLoop = true;
    // Before the paints the moves have queued.
    QCoreApplication::postEvent(this, new QEvent(kFollowEvent), Qt::HighEventPriority);
    followNow(row);
}

void DataGrid::followNow(int row)
{
    auto *model = static_cast<DataGridModel *>(FModel);
    const bool was = model->following;
    model->following = true;
    int column = QTableView::currentIndex().column();
    // A new row reached without a cell (added to an empty grid) starts on the first cell shown,
    // and no row stands on a hidden column: what is typed goes into a cell the user sees.
    const db::Dataset *ds = dataset();
    const bool neu = column < 0 && ds && ds->state() == db::DatasetState::Insert;
    column = std::max(0, column);
    if (neu || isColumnHidden(column)) {
        for (int v = 0; v < horizontalHeader()->count(); ++v)
            if (const int c = horizontalHeader()->logicalIndex(v); !isColumnHidden(c)) {
                column = c;
                break;
            }
    }
    followRow(FModel->index(row, column));
    model->following = was;
}

void DataGrid::followPendingRow() const
{
    if (!FFollowPending)
        return;
    FFollowPending = false;
    qApp->removeEventFilter(FFollowFilter);
    const db::Dataset *ds = dataset();
    if (!ds || model() != FModel)
        return;
    const int row = ds->currentRow();
    const QModelIndex current = QTableView::currentIndex();
    if (row >= 0 && row < FModel->rowCount() && (!current.isValid() || current.row() != row))
        const_cast<DataGrid *>(this)->followNow(row);
}

QModelIndex DataGrid::currentIndex() const
{
    followPendingRow();
    return QTableView::currentIndex();
}

QItemSelectionModel *DataGrid::selectionModel() const
{
    followPendingRow();
    return QTableView::selectionModel();
}

void DataGrid::clearSelection()
{
    followPendingRow();
    QTableView::clearSelection();
}

void DataGrid::selectAll()
{
    followPendingRow();
    QTableView::selectAll();
}

bool DataGrid::event(QEvent *event)
{
    if (event->type() == kFollowEvent) {
        followPendingRow();
        FFollowedSinceLoop = false;
        return true;
    }
    return QTableView::event(event);
}

void DataGrid::setDataset(db::Dataset *dataset)
{
    if (FFollowPending) {
        FFollowPending = false;
        qApp->removeEventFilter(FFollowFilter);
    }
    columnSettingsChanged();
    db::DatasetModel *old = FModel;
    FModel = dataset ? new DataGridModel(dataset, this, &FTitles, this) : nullptr;
    if (FModel) {
        static_cast<DataGridModel *>(FModel)->fonts = &FTitleFonts;
        static_cast<DataGridModel *>(FModel)->starredColor = &FStarredTitleColor;
    }
    setModel(FModel);
    FKeptLayout.clear();
    if (FModel) {
        // A reread under the same columns only replaces the rows: the header stays as it is. Any
        // other reread resets the model; the columns keep their widths, order and hiding, by the
        // names their fields had (they may be gone by then).
        connect(FModel, &QAbstractItemModel::layoutAboutToBeChanged, this, &DataGrid::rowsAboutToBeReplaced);
        connect(FModel, &db::DatasetModel::rowsReplaced, this, &DataGrid::rowsReplaced);
        connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::keepLayout);
        connect(FModel, &QAbstractItemModel::modelReset, this, &DataGrid::restoreLayout);
        connect(FModel, &db::DatasetModel::currentRowChanged, this, &DataGrid::followDatasetRow);
        connect(FModel, &QAbstractItemModel::modelReset, this, &DataGrid::rebuildFilterRow);
        connect(FModel, &QAbstractItemModel::columnsInserted, this, &DataGrid::rebuildFilterRow);
        connect(FModel, &QAbstractItemModel::columnsRemoved, this, &DataGrid::rebuildFilterRow);
        connect(FModel, &QAbstractItemModel::modelReset, this, &DataGrid::updateRecordCount);
        connect(FModel, &QAbstractItemModel::layoutChanged, this, &DataGrid::updateRecordCount);
        connect(FModel, &QAbstractItemModel::rowsInserted, this, &DataGrid::updateRecordCount);
        connect(FModel, &QAbstractItemModel::rowsRemoved, this, &DataGrid::updateRecordCount);
        if (dataset->currentRow() >= 0)
            followRow(FModel->index(dataset->currentRow(), 0));
    }
    delete old;
    rebuildFilterRow();
    updateFrozenView();
    updateRowSizing();
    updateRecordCount();
}

db::Dataset *DataGrid::dataset() const
{
    return FModel ? FModel->dataset() : nullptr;
}

db::DatasetModel *DataGrid::datasetModel() const
{
    return FModel;
}

db::Field *DataGrid::fieldForColumn(int column) const
{
    return FModel ? FModel->fieldForColumn(column) : nullptr;
}

db::Field *DataGrid::selectedField() const
{
    return currentIndex().isValid() ? fieldForColumn(currentIndex().column()) : nullptr;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    auto *model = static_cast<DataGridModel *>(FModel);
    const bool rowChanges = current.isValid() && (!previous.isValid() || current.row() != previous.row());
    {
        const bool was = model ? model->rowMoving : false;
        if (model)
            model->rowMoving = rowChanges && !model->following && model->changing == 0;
        QTableView::currentChanged(current, previous);
        if (model)
            model->rowMoving = was;
    }
    if (model && model->changing > 0)
        return;
    if (model && rowChanges && !FModel->setCurrentRow(current.row()) && dataset()) {
        // A refused move (an entry kept to be completed, a failed save) leaves the data set where
        // it was: the view goes back there, so that the row shown is the row edited and the next
        // click on the same row tries again. After the current change that Qt is still making.
        QPointer<DataGrid> self = this;
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->dataset() && self->dataset()->isActive())
                    self->followDatasetRow(self->dataset()->currentRow());
            },
            Qt::QueuedConnection);
    }
}

void DataGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // A row moving repaints the bands of the rows it leaves and enters, found as Qt finds a row;
    // Qt's region per selected range costs more than painting it. Other selections are Qt's.
    const QAbstractItemModel *m = model();
    const int last = m ? m->columnCount(rootIndex()) - 1 : -1;
    const auto wholeRows = [&](const QItemSelection &s) {
        return std::all_of(s.cbegin(), s.cend(), [&](const QItemSelectionRange &r) {
            return r.left() == 0 && r.right() == last && r.parent() == rootIndex();
        });
    };
    if (!isVisible() || !updatesEnabled() || QAccessible::isActive() || verticalHeader()->sectionsMoved() ||
        !wholeRows(selected) || !wholeRows(deselected)) {
        QTableView::selectionChanged(selected, deselected);
        return;
    }
    const QRect view = viewport()->rect();
    QRect band;
    for (const QItemSelection *s : {&deselected, &selected})
        for (const QItemSelectionRange &r : *s) {
            const int top = rowViewportPosition(r.top());
            const QRect rows =
                QRect(0, top, view.width(), rowViewportPosition(r.bottom()) + rowHeight(r.bottom()) - top)
                    .intersected(view);
            if (rows.isEmpty())
                continue;
            if (band.isValid() && (rows.top() > band.bottom() + 1 || rows.bottom() + 1 < band.top())) {
                viewport()->update(band);
                band = QRect();
            }
            band = band.isValid() ? band.united(rows) : rows;
        }
    if (band.isValid())
        viewport()->update(band);
}

void DataGrid::setCheckBoxColumn(const QString &fieldName, const QStringList &keyList)
{
    FCheckBoxColumns.insert(fieldName.toLower(), keyList);
    columnSettingsChanged();
    viewport()->update();
}

void DataGrid::clearCheckBoxColumn(const QString &fieldName)
{
    FCheckBoxColumns.remove(fieldName.toLower());
    columnSettingsChanged();
    viewport()->update();
}

bool DataGrid::isCheckBoxColumn(int column) const
{
    if (model() != FModel)
        return FCheckBoxColumns.contains(ui::columnFieldName(this, column).toLower());
    const ColumnInfo *i = columnInfo(column);
    return i && i->checkBox;
}

QStringList DataGrid::checkBoxKeyList(int column) const
{
    if (model() != FModel)
        return FCheckBoxColumns.value(ui::columnFieldName(this, column).toLower());
    const ColumnInfo *i = columnInfo(column);
    return i ? i->keys : QStringList();
}

const DataGrid::ColumnInfo *DataGrid::columnInfo(int column) const
{
    const db::Field *f = FModel && column >= 0 ? FModel->fieldForColumn(column) : nullptr;
    if (!f)
        return nullptr;
    if (!FColumnInfoValid || column >= FColumnInfo.size() || FColumnInfo.at(column).field != f) {
        rebuildColumnInfo();
        if (column >= FColumnInfo.size() || FColumnInfo.at(column).field != f)
            return nullptr;
    }
    return &FColumnInfo.at(column);
}

void DataGrid::rebuildColumnInfo() const
{
    FColumnInfo.clear();
    FColumnInfoValid = true;
    if (!FModel)
        return;
    for (int c = 0; const db::Field *f = FModel->fieldForColumn(c); ++c) {
        ColumnInfo i;
        i.field = f;
        const QString name = f->fieldName().toLower();
        if (const auto it = FCheckBoxColumns.constFind(name); it != FCheckBoxColumns.constEnd()) {
            i.checkBox = true;
            i.keys = *it;
        }
        i.memo = FMemoColumns.contains(name);
        if (const auto it = FValueLists.constFind(name); it != FValueLists.constEnd()) {
            i.hasValues = true;
            i.values = *it;
            for (const auto &[stored, shown] : std::as_const(i.values))
                if (!i.shown.contains(stored))
                    i.shown.insert(stored, shown);
        }
        FColumnInfo.append(i);
    }
}

bool DataGrid::hasCheckBoxColumns() const
{
    if (!model())
        return false;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (isCheckBoxColumn(c))
            return true;
    return false;
}

void DataGrid::setColumnTitle(const QString &fieldName, const QString &title)
{
    const QString key = fieldName.toLower();
    if (const auto it = FTitles.constFind(key); it != FTitles.constEnd() && *it == title)
        return; // pages set their titles again on every student: the header stays as it is
    FTitles.insert(key, title);
    if (model())
        emit model()->headerDataChanged(Qt::Horizontal, 0, std::max(0, model()->columnCount() - 1));
}

void DataGrid::setColumnTitleFont(const QString &fieldName, const QFont &font)
{
    FTitleFonts.insert(fieldName.toLower(), font);
    if (model())
        emit model()->headerDataChanged(Qt::Horizontal, 0, std::max(0, model()->columnCount() - 1));
}

void DataGrid::setStarredTitleColor(const QColor &color)
{
    FStarredTitleColor = color.isValid() ? QVariant(color) : QVariant();
    if (model())
        emit model()->headerDataChanged(Qt::Horizontal, 0, std::max(0, model()->columnCount() - 1));
}

void DataGrid::clearColumnTitleFonts()
{
    FTitleFonts.clear();
    if (model())
        emit model()->headerDataChanged(Qt::Horizontal, 0, std::max(0, model()->columnCount() - 1));
}

void DataGrid::setLookupColumn(const QString &fieldName, bool on)
{
    if (on)
        FLookupColumns.insert(fieldName.toLower());
    else
        FLookupColumns.remove(fieldName.toLower());
}

bool DataGrid::isLookupColumn(int column) const
{
    if (const db::Field *f = fieldForColumn(column); f && f->kind() == db::FieldKind::Lookup)
        return true;
    return FLookupColumns.contains(ui::columnFieldName(this, column).toLower());
}

void DataGrid::setGridLines(bool colLines, bool rowLines)
{
    FColLines = colLines;
    FRowLines = rowLines;
    setShowGrid(colLines && rowLines);
    viewport()->update();
}

void DataGrid::setReadOnly(bool on)
{
    FReadOnly = on;
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (showGrid() && gridStyle() == Qt::NoPen)
        paintGridLines(event->region());
    else if (FColLines != FRowLines)
        ui::paintPartialGridLines(this, FColLines, FRowLines);
}

// The lines QTableView draws with its solid grid pen, pixel for pixel, per dirty rectangle.
void DataGrid::paintGridLines(const QRegion &region)
{
    const QHeaderView *h = horizontalHeader();
    const QHeaderView *v = verticalHeader();
    if (!model() || h->count() == 0 || v->count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rtl = isRightToLeft();
    const int maxX = h->length() - h->offset() - (rtl ? 0 : 1);
    const int maxY = v->length() - v->offset() - 1;
    const bool leftTop = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    QPainter p(viewport());
    for (QRect dirty : region) {
        dirty.setBottom(std::min(dirty.bottom(), maxY));
        if (rtl)
            dirty.setLeft(std::max(dirty.left(), viewport()->width() - maxX));
        else
            dirty.setRight(std::min(dirty.right(), maxX));
        if (!dirty.isValid())
            continue;
        int left = h->visualIndexAt(dirty.left());
        int right = h->visualIndexAt(dirty.right());
        if (rtl)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = h->count() - 1;
        int bottom = v->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = v->count() - 1;
        const int top = v->visualIndexAt(dirty.top());
        if (top == -1 || top > bottom)
            continue;
        while (bottom > top && v->isSectionHidden(v->logicalIndex(bottom)))
            --bottom;
        for (int i = top; i <= bottom; ++i) {
            const int row = v->logicalIndex(i);
            if (v->isSectionHidden(row))
                continue;
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            p.fillRect(QRect(QPoint(dirty.left(), y), QPoint(dirty.right(), y)), color);
        }
        for (int i = left; i <= right; ++i) {
            const int col = h->logicalIndex(i);
            if (h->isSectionHidden(col))
                continue;
            const int x = columnViewportPosition(col) + (rtl ? 0 : columnWidth(col) - 1);
            p.fillRect(QRect(QPoint(x, dirty.top()), QPoint(x, dirty.bottom())), color);
        }
        if (leftTop && h->isHidden())
            p.fillRect(QRect(QPoint(dirty.left(), 0), QPoint(dirty.right(), 0)), color);
        if (leftTop && v->isHidden())
            p.fillRect(QRect(QPoint(0, dirty.top()), QPoint(0, dirty.bottom())), color);
    }
}

void DataGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    QTableView::mouseReleaseEvent(event);
    if (FToggleOnClick && event->button() == Qt::LeftButton && idx.isValid() &&
        isCheckBoxColumn(idx.column()) && idx == currentIndex())
        ui::ToggleCheckboxCell(this);
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && currentIndex().isValid() &&
        isCheckBoxColumn(currentIndex().column())) {
        ui::ToggleCheckboxCell(this);
        event->accept();
        return;
    }
    if (state() != QAbstractItemView::EditingState && editKey(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Insert adds a row before the current one, Down on the last row appends one, Ctrl+Delete
// deletes the current row after asking, Escape drops the pending edit.
bool DataGrid::editKey(QKeyEvent *event)
{
    db::Dataset *ds = dataset();
    if (!ds || !ds->isActive())
        return false;
    const bool editing = ds->state() == db::DatasetState::Edit || ds->state() == db::DatasetState::Insert;
    try {
        switch (event->key()) {
        case Qt::Key_Insert:
            if (FReadOnly || !(FAllowedOperations & AllowInsert) || event->modifiers() != Qt::NoModifier)
                return false;
            ds->insert();
            return true;
        case Qt::Key_Down:
            if (FReadOnly || !(FAllowedOperations & AllowAppend) || event->modifiers() != Qt::NoModifier ||
                editing || (!ds->isEmpty() && ds->currentRow() < ds->recordCount() - 1))
                return false;
            ds->append();
            return true;
        case Qt::Key_Delete:
            if (FReadOnly || !(FAllowedOperations & AllowDelete) ||
                !(event->modifiers() & Qt::ControlModifier) || ds->isEmpty())
                return false;
            if (ui::MessageDialog(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation, ui::mbOKCancel) ==
                ui::mrOk)
                ds->remove();
            return true;
        case Qt::Key_Escape:
            if (!editing)
                return false;
            ds->cancel();
            return true;
        default:
            return false;
        }
    } catch (const std::exception &) {
        // The data set's handlers end an action by throwing; a key press swallows it.
        return true;
    }
}

void DataGrid::commitPendingEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DataGrid::discardPendingEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFrozenView();
}

QString DataGrid::formName() const
{
    return window() ? window()->objectName() : QString();
}

bool DataGrid::loadColumnWidths(TGridColWidthHandler &keeper, const QString &key)
{
    return keeper.LoadGridWidthsForGrid(this, formName(), key);
}

void DataGrid::saveColumnWidths(TGridColWidthHandler &keeper, const QString &key)
{
    keeper.SaveGridWidthsForGridInList(this, formName(), key);
}

// ---------------------------------------------------------------- filter row and search panel

void DataGrid::setFilterRowVisible(bool on)
{
    FFilterRow = on;
    rebuildFilterRow();
}

void DataGrid::rebuildFilterRow()
{
    auto *header = static_cast<FilterHeader *>(horizontalHeader());
    // without a filter row a re-read of the rows has nothing to rebuild
    if (!FFilterRow && FFilterEdits.isEmpty() && !header->filterVisible)
        return;
    // Rows re-read for a text typed into the row: the editor is still busy with that text and must
    // live on; the columns are the same.
    if (FApplyingFilterRow && header->filterVisible && model() &&
        FFilterEdits.size() == model()->columnCount()) {
        header->placeEditors();
        return;
    }
    QStringList previous;
    for (QLineEdit *e : FFilterEdits)
        previous << e->text();
    qDeleteAll(FFilterEdits);
    FFilterEdits.clear();
    header->filterVisible = FFilterRow && model();
    if (header->filterVisible) {
        for (int c = 0; c < model()->columnCount(); ++c) {
            auto *e = new QLineEdit(header);
            e->setPlaceholderText(QStringLiteral("Filter"));
            e->setObjectName(QStringLiteral("filter_") + ui::columnFieldName(this, c));
            if (c < previous.size())
                e->setText(previous.at(c));
            connect(e, &QLineEdit::textChanged, this, &DataGrid::applyFilterRow);
            FFilterEdits << e;
        }
    }
    header->editors = FFilterEdits;
    header->updateGeometry();
    updateGeometries();
    header->placeEditors();
}

QLineEdit *DataGrid::filterEditor(int column) const
{
    return column >= 0 && column < FFilterEdits.size() ? FFilterEdits.at(column) : nullptr;
}

void DataGrid::setFilterText(int column, const QString &text)
{
    if (QLineEdit *e = filterEditor(column))
        e->setText(text);
}

QString DataGrid::filterRowExpression() const
{
    QStringList parts;
    for (int c = 0; c < FFilterEdits.size(); ++c) {
        const QString text = FFilterEdits.at(c)->text().trimmed();
        const db::Field *f = fieldForColumn(c);
        if (text.isEmpty() || !f || f->kind() != db::FieldKind::Data)
            continue;
        // The typed text is a quoted literal: it cannot change the expression.
        parts << QStringLiteral("[%1] like %2")
                     .arg(f->fieldName(), db::FilterExpression::quote(likePattern(text)));
    }
    return parts.join(QStringLiteral(" and "));
}

void DataGrid::applyFilterRow()
{
    const QScopedValueRollback<bool> applying(FApplyingFilterRow, true);
    db::Dataset *ds = dataset();
    const QString expression = filterRowExpression();
    if (ds) {
        ds->setFilterCaseInsensitive(true);
        if (ds->setFilter(expression))
            ds->setFiltered(!expression.isEmpty());
    }
    emit filterRowChanged(expression);
}

void DataGrid::setSearchPanelVisible(bool on)
{
    FSearchPanel = on;
    if (on && !FSearchWidget) {
        FSearchWidget = new QWidget(this);
        auto *layout = new QHBoxLayout(FSearchWidget);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->addWidget(new QLabel(QStringLiteral("Suchen:"), FSearchWidget));
        FSearchEdit = new QLineEdit(FSearchWidget);
        FSearchEdit->setClearButtonEnabled(true);
        layout->addWidget(FSearchEdit, 1);
        connect(FSearchEdit, &QLineEdit::textEdited, this,
                [this](const QString &t) { searchNext(t, false); });
        connect(FSearchEdit, &QLineEdit::returnPressed, this,
                [this] { searchNext(FSearchEdit->text(), true); });
    }
    if (FSearchWidget)
        FSearchWidget->setVisible(on);
    updateGeometries();
}

bool DataGrid::searchNext(const QString &text, bool fromNextRow)
{
    if (!model() || text.isEmpty() || model()->rowCount() == 0)
        return false;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const int rows = model()->rowCount();
    const int start = currentIndex().isValid() ? currentIndex().row() + (fromNextRow ? 1 : 0) : 0;
    for (int i = 0; i < rows; ++i) {
        const int row = (start + i) % rows;
        const QString cell = model()->index(row, column).data(Qt::DisplayRole).toString();
        if (cell.contains(text, Qt::CaseInsensitive)) {
            setCurrentIndex(model()->index(row, column));
            return true;
        }
    }
    return false;
}

void DataGrid::updateGeometries()
{
    // Changing the margins below lays the viewport out again, which lands here once more.
    if (FLayingOut)
        return;
    FLayingOut = true;
    QTableView::updateGeometries();
    layoutPanels();
    placeFrozenView();
    FLayingOut = false;
}

// ---------------------------------------------------------------- value lists, memo columns

void DataGrid::setValueList(const QString &fieldName, const ValueList &values)
{
    const QString key = fieldName.toLower();
    // Pages set their lists again on every student: the columns keep what they know.
    if (const auto it = FValueLists.constFind(key); it != FValueLists.constEnd() && *it == values)
        return;
    FValueLists.insert(key, values);
    columnSettingsChanged();
    viewport()->update();
}

void DataGrid::clearValueList(const QString &fieldName)
{
    FValueLists.remove(fieldName.toLower());
    columnSettingsChanged();
    viewport()->update();
}

bool DataGrid::hasValueList(int column) const
{
    if (FValueLists.isEmpty())
        return false;
    if (model() != FModel)
        return FValueLists.contains(ui::columnFieldName(this, column).toLower());
    const ColumnInfo *i = columnInfo(column);
    return i && i->hasValues;
}

DataGrid::ValueList DataGrid::valueList(int column) const
{
    if (model() != FModel)
        return FValueLists.value(ui::columnFieldName(this, column).toLower());
    const ColumnInfo *i = columnInfo(column);
    return i ? i->values : ValueList();
}

const QString *DataGrid::shownValue(int column, const QString &stored) const
{
    if (model() != FModel) {
        const auto it = FValueLists.constFind(ui::columnFieldName(this, column).toLower());
        if (it != FValueLists.constEnd())
            for (const auto &entry : *it)
                if (entry.first == stored)
                    return &entry.second;
        return nullptr;
    }
    const ColumnInfo *i = columnInfo(column);
    if (!i || !i->hasValues)
        return nullptr;
    const auto it = i->shown.constFind(stored);
    return it != i->shown.constEnd() ? &*it : nullptr;
}

bool DataGrid::acceptsValue(int column, const QVariant &value) const
{
    if (!hasValueList(column))
        return true;
    return shownValue(column, value.isNull() ? QString() : value.toString()) != nullptr;
}

void DataGrid::setMemoColumn(const QString &fieldName, bool on)
{
    if (on)
        FMemoColumns.insert(fieldName.toLower());
    else
        FMemoColumns.remove(fieldName.toLower());
    columnSettingsChanged();
    updateRowSizing();
}

bool DataGrid::isMemoColumn(int column) const
{
    if (FMemoColumns.isEmpty())
        return false;
    if (model() != FModel)
        return FMemoColumns.contains(ui::columnFieldName(this, column).toLower());
    const ColumnInfo *i = columnInfo(column);
    return i && i->memo;
}

void DataGrid::updateRowSizing()
{
    bool memo = false;
    for (int c = 0; model() && c < model()->columnCount() && !memo; ++c)
        memo = !isColumnHidden(c) && isMemoColumn(c);
    verticalHeader()->setSectionResizeMode(memo ? QHeaderView::ResizeToContents : QHeaderView::Fixed);
}

// ---------------------------------------------------------------- column layout over re-reads

void DataGrid::keepLayout()
{
    FReplacedEditor = nullptr; // a reset lets go of the editors itself
    FKeptLayout.clear();
    QHeaderView *h = horizontalHeader();
    for (int c = 0; model() && c < h->count(); ++c) {
        const QString name =
            (model() == FModel ? FModel->columnFieldName(c) : ui::columnFieldName(this, c)).toLower();
        if (!name.isEmpty() && !FKeptLayout.contains(name))
            FKeptLayout.insert(name, {h->sectionSize(c), h->isSectionHidden(c), h->visualIndex(c)});
    }
}

void DataGrid::rowsAboutToBeReplaced()
{
    FReplacedEditor = state() == EditingState ? indexWidget(currentIndex()) : nullptr;
}

void DataGrid::rowsReplaced()
{
    // What a reset does to the view: the editor of an old row goes unsaved, nothing stays selected.
    if (FReplacedEditor)
        closeEditor(FReplacedEditor, QAbstractItemDelegate::NoHint);
    FReplacedEditor = nullptr;
    if (selectionModel())
        selectionModel()->reset();
    // Sections sized by their contents measure the new rows.
    for (QHeaderView *h : {horizontalHeader(), verticalHeader()})
        if (auto *g = dynamic_cast<GridHeader *>(h))
            g->fitContents();
    updateFrozenView();
}

QRegion DataGrid::visualRegionForSelection(const QItemSelection &selection) const
{
    // With columns moved Qt adds each cell of a range to the region, one at a time (the selected
    // row of every student change); a range repaints as one rectangle around its cells instead.
    const QHeaderView *h = horizontalHeader();
    if (!h->sectionsMoved() || verticalHeader()->sectionsMoved())
        return QTableView::visualRegionForSelection(selection);
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex() || !range.isValid())
            continue;
        int top = rowViewportPosition(range.top());
        int bottom = rowViewportPosition(range.bottom()) + rowHeight(range.bottom());
        if (top > bottom)
            std::swap(top, bottom);
        int left = INT_MAX, right = INT_MIN;
        for (int c = range.left(); c <= range.right(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const int x = columnViewportPosition(c);
            left = std::min(left, x);
            right = std::max(right, x + columnWidth(c));
        }
        if (left <= right)
            region += QRect(left, top, right - left, bottom - top);
    }
    return region;
}

void DataGrid::restoreLayout()
{
    if (!FKeptLayout.isEmpty() && model()) {
        QHeaderView *h = horizontalHeader();
        QList<QPair<int, int>> order; // (kept visual position, column)
        for (int c = 0; c < h->count(); ++c) {
            const auto it = FKeptLayout.constFind(ui::columnFieldName(this, c).toLower());
            if (it == FKeptLayout.constEnd())
                continue;
            h->resizeSection(c, it->width);
            h->setSectionHidden(c, it->hidden);
            order.append({it->visual, c});
        }
        std::sort(order.begin(), order.end());
        // Each move would lay the grid out again, with the header's size hint over all columns:
        // the grid is laid out once, after the last.
        bool moved = false;
        {
            const QScopedValueRollback<bool> einmal(FLayingOut, true);
            for (int i = 0; i < order.size(); ++i)
                if (const int from = h->visualIndex(order[i].second); from != i) {
                    h->moveSection(from, i);
                    moved = true;
                }
        }
        if (moved)
            updateGeometries();
    }
    updateFrozenView();
    updateRowSizing();
}

// ---------------------------------------------------------------- frozen columns

void DataGrid::setFrozenColumns(int count)
{
    FFrozenCount = std::max(0, count);
    if (FFrozenCount == 0) {
        delete FFrozenView;
        FFrozenView = nullptr;
        return;
    }
    if (!FFrozenView) {
        // A second view over the same model and selection lies on the first columns.
        FFrozenView = new QTableView(this);
        FFrozenView->setObjectName(QStringLiteral("frozenColumns"));
        FFrozenView->setFocusPolicy(Qt::NoFocus);
        FFrozenView->verticalHeader()->hide();
        FFrozenView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        FFrozenView->horizontalHeader()->setHighlightSections(false);
        FFrozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFrozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFrozenView->setVerticalScrollMode(verticalScrollMode());
        FFrozenView->setFrameStyle(QFrame::NoFrame);
        FFrozenView->setWordWrap(false);
        FFrozenView->setItemDelegate(itemDelegate());
        FFrozenView->setSelectionBehavior(selectionBehavior());
        FFrozenView->setStyleSheet(QStringLiteral("QTableView { border-right: 1px solid palette(dark); }"));
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            if (FFrozenView) {
                FFrozenView->setColumnWidth(column, size);
                placeFrozenView();
            }
        });
        connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
            if (FFrozenView)
                FFrozenView->setRowHeight(row, size);
        });
        connect(FFrozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, FFrozenView->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(FFrozenView, &QAbstractItemView::clicked, this, &QAbstractItemView::clicked);
        connect(FFrozenView, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
    }
    updateFrozenView();
}

void DataGrid::updateFrozenView()
{
    if (!FFrozenView)
        return;
    if (FFrozenView->model() != model()) {
        FFrozenView->setModel(model());
        FFrozenView->setSelectionModel(selectionModel());
    }
    QHeaderView *h = horizontalHeader();
    QHeaderView *fh = FFrozenView->horizontalHeader();
    const int columns = model() ? model()->columnCount() : 0;
    fh->setFont(h->font());
    FFrozenView->setEditTriggers(editTriggers());
    for (int v = 0; v < columns; ++v) {
        const int c = h->logicalIndex(v);
        fh->moveSection(fh->visualIndex(c), v);
        FFrozenView->setColumnHidden(c, v >= FFrozenCount || h->isSectionHidden(c));
        FFrozenView->setColumnWidth(c, h->sectionSize(c));
    }
    for (int r = 0; model() && r < model()->rowCount(); ++r)
        FFrozenView->setRowHeight(r, rowHeight(r));
    FFrozenView->setVisible(columns > FFrozenCount);
    placeFrozenView();
}

void DataGrid::placeFrozenView()
{
    if (!FFrozenView || !FFrozenView->isVisibleTo(this))
        return;
    QHeaderView *h = horizontalHeader();
    int width = 0;
    for (int v = 0; v < FFrozenCount && v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            width += h->sectionSize(h->logicalIndex(v));
    const QRect vg = viewport()->geometry();
    FFrozenView->horizontalHeader()->setFixedHeight(h->height());
    FFrozenView->setGeometry(vg.left(), h->geometry().top(), width, vg.bottom() - h->geometry().top() + 1);
    FFrozenView->verticalScrollBar()->setValue(verticalScrollBar()->value());
    FFrozenView->raise();
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // A column scrolled under the frozen ones comes back into view.
    if (FFrozenView && current.isValid() && cursorAction == MoveLeft &&
        horizontalHeader()->visualIndex(current.column()) >= FFrozenCount) {
        const int frozenWidth = FFrozenView->width();
        const int x = visualRect(current).topLeft().x();
        if (x < frozenWidth)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth);
    }
    return current;
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A moved current cell asks without an event: Qt would lay out the delegate's options for a
    // question no delegate can answer, on every move. Only a grid that edits on moving, waits
    // for a click on a selected cell or keeps an editor open there needs Qt's answer.
    if (trigger == CurrentChanged && !event && !(editTriggers() & (CurrentChanged | SelectedClicked)) &&
        !isPersistentEditorOpen(index))
        return false;
    return QTableView::edit(index, trigger, event);
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Frozen columns never scroll sideways.
    if (FFrozenView && index.isValid() && horizontalHeader()->visualIndex(index.column()) < FFrozenCount) {
        QTableView::scrollTo(index.sibling(index.row(), horizontalHeader()->logicalIndex(FFrozenCount)),
                             hint);
        return;
    }
    // A cell in full view stays where it is: Qt would work out the scroll position all the same and
    // repaint the cell, which the move that asks has repainted already.
    if (hint == EnsureVisible && index.isValid() && index.model() == model()) {
        const QRect cell = visualRect(index);
        if (!cell.isEmpty() && viewport()->rect().contains(cell))
            return;
    }
    QTableView::scrollTo(index, hint);
}

void DataGrid::layoutPanels()
{
    // Stacked under the rows, top to bottom: detail panel, search panel, record count.
    QList<QPair<QWidget *, int>> panels;
    if (FDetailVisible && FDetailPanel)
        panels.append(
            {FDetailPanel, std::min(FDetailPanel->sizeHint().height(), std::max(40, height() / 2))});
    if (FSearchPanel && FSearchWidget)
        panels.append({FSearchWidget, FSearchWidget->sizeHint().height()});
    if (FRecordCount && FRecordCountLabel)
        panels.append({FRecordCountLabel, FRecordCountLabel->sizeHint().height()});
    int bottom = 0;
    for (const auto &p : std::as_const(panels))
        bottom += p.second;
    const QMargins m = viewportMargins();
    if (m.bottom() != bottom)
        setViewportMargins(m.left(), m.top(), m.right(), bottom);
    if (panels.isEmpty())
        return;
    const QRect vg = viewport()->geometry();
    if (verticalHeader()->isVisible())
        verticalHeader()->setGeometry(vg.left() - m.left(), vg.top(), m.left(), vg.height());
    int y = vg.bottom() + 1;
    for (const auto &[w, h] : std::as_const(panels)) {
        w->setGeometry(frameWidth(), y, width() - 2 * frameWidth(), h);
        w->raise();
        y += h;
    }
}

void DataGrid::setRecordCountVisible(bool on)
{
    FRecordCount = on;
    if (on && !FRecordCountLabel) {
        FRecordCountLabel = new QLabel(this);
        FRecordCountLabel->setObjectName(QStringLiteral("lblRecordCount"));
        FRecordCountLabel->setContentsMargins(4, 1, 4, 1);
        FRecordCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (FRecordCountLabel)
        FRecordCountLabel->setVisible(on);
    updateRecordCount();
    updateGeometries();
}

int DataGrid::recordCount() const
{
    return model() ? model()->rowCount() : 0;
}

QString DataGrid::recordCountText() const
{
    const int n = recordCount();
    return n == 1 ? QStringLiteral("1 Datensatz") : QStringLiteral("%1 Datensätze").arg(n);
}

void DataGrid::updateRecordCount()
{
    if (FRecordCountLabel)
        FRecordCountLabel->setText(recordCountText());
}

void DataGrid::setRowDetailPanel(QWidget *panel)
{
    if (FDetailPanel && FDetailPanel != panel)
        FDetailPanel->hide();
    FDetailPanel = panel;
    FDetailVisible = false;
    if (panel) {
        panel->setParent(this);
        panel->hide();
    }
    updateGeometries();
}

bool DataGrid::showRowDetailPanel()
{
    if (!FDetailPanel)
        return false;
    if (FDetailVisible)
        return true;
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (OnRowDetailPanelShow && !OnRowDetailPanelShow(row))
        return false;
    FDetailVisible = true;
    FDetailPanel->show();
    updateGeometries();
    return true;
}

bool DataGrid::hideRowDetailPanel()
{
    if (!FDetailPanel || !FDetailVisible)
        return true;
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (OnRowDetailPanelHide && !OnRowDetailPanelHide(row))
        return false;
    FDetailVisible = false;
    FDetailPanel->hide();
    updateGeometries();
    return true;
}

// ---------------------------------------------------------------- functions

namespace ui {

void paintPartialGridLines(QTableView *view, bool colLines, bool rowLines)
{
    if (!view->model())
        return;
    QPainter p(view->viewport());
    p.setPen(view->palette().color(QPalette::Mid));
    const QRect area = view->viewport()->rect();
    if (colLines) {
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (view->isColumnHidden(c))
                continue;
            const int x = view->columnViewportPosition(c) + view->columnWidth(c) - 1;
            if (x >= area.left() && x <= area.right())
                p.drawLine(x, area.top(), x, area.bottom());
        }
    }
    if (rowLines) {
        for (int r = std::max(0, view->rowAt(area.top())); r < view->model()->rowCount(); ++r) {
            const int y = view->rowViewportPosition(r) + view->rowHeight(r) - 1;
            if (y > area.bottom())
                break;
            p.drawLine(area.left(), y, area.right(), y);
        }
    }
}

bool GridHasCheckboxColumns(const DataGrid *grid)
{
    return grid && grid->hasCheckBoxColumns();
}

bool AbortIfCheckboxColumn(const DataGrid *grid, int column)
{
    return grid && grid->isCheckBoxColumn(column);
}

bool ToggleCheckboxCell(DataGrid *grid)
{
    if (!grid || grid->isReadOnly() || !grid->currentIndex().isValid())
        return false;
    db::Field *field = grid->selectedField();
    db::Dataset *ds = grid->dataset();
    const int column = grid->currentIndex().column();
    if (!field || !ds || field->isReadOnly() || !grid->isCheckBoxColumn(column))
        return false;
    const QStringList keys = grid->checkBoxKeyList(column);
    if (keys.size() < 2)
        return false;
    const QString value = field->asString() == keys.at(0) ? keys.at(1) : keys.at(0);
    const db::DatasetState state = ds->state();
    if (state != db::DatasetState::Edit && state != db::DatasetState::Insert) {
        if (!ds->edit())
            return false;
    }
    if (!field->setAsString(value))
        return false;
    if (ds->state() == db::DatasetState::Edit || ds->state() == db::DatasetState::Insert)
        return ds->post();
    return true;
}

void SetEmptyStrToNullOnQueries(QObject *dataModule)
{
    if (!dataModule)
        return;
    for (db::Dataset *ds : dataModule->findChildren<db::Dataset *>())
        ds->setEmptyAsNull(true);
}

void fillWorkbookFromDataGrid(SpreadsheetWorkbook &wb, DataGrid *grid, const QString &numberFormat,
                              bool roundNumbers, bool includeHidden)
{
    db::Dataset *ds = grid ? grid->dataset() : nullptr;
    if (!ds || !grid->model()) {
        if (grid)
            fillWorkbookFromGrid(wb, grid, numberFormat, roundNumbers, includeHidden);
        return;
    }
    wb.clear();
    struct Column
    {
        db::Field *field;
        bool lookupText;
        int column;
    };
    QList<Column> columns;
    for (int v = 0; v < grid->model()->columnCount(); ++v) {
        const int c = grid->horizontalHeader()->logicalIndex(v);
        if (!includeHidden && grid->isColumnHidden(c))
            continue;
        db::Field *f = grid->fieldForColumn(c);
        wb.writeText(0, 0, int(columns.size()), grid->model()->headerData(c, Qt::Horizontal).toString(),
                     true);
        columns << Column{f, grid->isLookupColumn(c), c};
    }
    QList<int> rows;
    if (grid->selectionMode() == QAbstractItemView::MultiSelection && grid->selectionModel())
        for (const QModelIndex &idx : grid->selectionModel()->selectedRows())
            rows << idx.row();
    if (rows.isEmpty())
        for (int r = 0; r < ds->recordCount(); ++r)
            rows << r;
    const int decimals = roundNumbers ? formatDecimals(numberFormat) : -1;
    const double factor = decimals >= 0 ? std::pow(10.0, decimals) : 1.0;

    ds->disableControls();
    ds->first();
    int out = 1;
    for (int r : rows) {
        for (int i = 0; i < columns.size(); ++i) {
            db::Field *f = columns.at(i).field;
            if (!f)
                continue;
            const QVariant v = ds->rowValue(r, f->index());
            const bool isNull = !v.isValid() || v.isNull();
            if (grid->hasValueList(columns.at(i).column)) {
                // The shown text of the list, as in the grid.
                const QString stored = isNull ? QString() : v.toString();
                if (const QString *shown = grid->shownValue(columns.at(i).column, stored);
                    shown && !shown->isEmpty())
                    wb.writeText(0, out, i, *shown);
                continue;
            }
            if (columns.at(i).lookupText || f->kind() == db::FieldKind::Lookup) {
                if (!isNull)
                    wb.writeText(0, out, i, f->displayText(v));
                continue;
            }
            switch (f->dataType()) {
            case db::FieldType::SmallInt:
            case db::FieldType::Integer:
            case db::FieldType::LargeInt:
            case db::FieldType::AutoInc:
                if (!isNull)
                    wb.writeInteger(0, out, i, v.toLongLong());
                break;
            case db::FieldType::Float: {
                if (isNull)
                    break;
                double d = v.toDouble();
                if (decimals >= 0)
                    d = std::round(d * factor) / factor;
                wb.writeNumber(0, out, i, d, numberFormat);
                break;
            }
            case db::FieldType::Date:
                if (!isNull && v.toDate().isValid())
                    wb.writeDateTime(0, out, i, QDateTime(v.toDate(), QTime(0, 0)));
                break;
            case db::FieldType::Time:
                if (!isNull && v.toTime().isValid())
                    wb.writeDateTime(0, out, i, QDateTime(QDate(1899, 12, 30), v.toTime()));
                break;
            case db::FieldType::DateTime:
                if (!isNull && v.toDateTime().isValid())
                    wb.writeDateTime(0, out, i, v.toDateTime());
                break;
            default:
                if (!isNull && !f->displayText(v).isEmpty())
                    wb.writeText(0, out, i, f->displayText(v));
                break;
            }
        }
        ++out;
    }
}

QString ExportDataGridToExcelViewer(DataGrid *grid, const QString &numberFormat,
                                    const QString &defaultFileName, bool useDefaultFileName,
                                    bool roundNumbers, bool /*unused*/, bool includeHidden)
{
    db::Dataset *ds = grid ? grid->dataset() : nullptr;
    TFrm_XLS4Viewer viewer;
    viewer.setMode(QLatin1Char('S'));
    if (useDefaultFileName)
        viewer.FFilename = defaultFileName;
    viewer.FUse2007 = Excel2007Format();
    // Controls stay off while the workbook fills and the preview shows; afterwards (also after a
    // failure) they come back and the data set stands on its first record.
    struct Restore
    {
        db::Dataset *ds;
        ~Restore()
        {
            if (ds && ds->controlsDisabled()) {
                ds->enableControls();
                ds->first();
            }
        }
    } restore{ds};
    fillWorkbookFromDataGrid(viewer.workbook(), grid, numberFormat, roundNumbers, includeHidden);
    viewer.listSheets();
    execModal(&viewer);
    if (grid && grid->selectionModel())
        grid->clearSelection();
    return viewer.FSavedFile;
}

} // namespace ui

void NamenspaltenAnpassen(DataGrid *grid)
{
    QHeaderView *kopf = grid->horizontalHeader();
    for (int c = 0; grid->model() && c < grid->model()->columnCount(); ++c) {
        if (!grid->hasValueList(c))
            continue;
        int breite = 0;
        for (const auto &eintrag : grid->valueList(c))
            breite = std::max(breite, grid->fontMetrics().horizontalAdvance(eintrag.second));
        breite = std::min(breite + 3 * grid->fontMetrics().averageCharWidth() + 8, 400);
        if (kopf->sectionSize(c) < breite)
            kopf->resizeSection(c, breite);
    }
}

void NamenspaltenAnpassenLassen(DataGrid *grid)
{
    NamenspaltenAnpassen(grid);
    if (QAbstractItemModel *m = grid->model(); m && !grid->property("namenspalten").toBool()) {
        grid->setProperty("namenspalten", true);
        QObject::connect(m, &QAbstractItemModel::modelReset, grid, [grid] { NamenspaltenAnpassen(grid); });
        QObject::connect(m, &QAbstractItemModel::columnsInserted, grid, [grid] { NamenspaltenAnpassen(grid); });
    }
}
