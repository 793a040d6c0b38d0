/*
 * Helpers that forms call on themselves or their children: measuring and scaling controls, marking
 * statistics fields and printing a form as an image. Per-widget choices arrive as dynamic
 * properties such as "Tag" and "Align", which the functions read while walking findChildren. The
 * label factor and the border option are process-wide values in function-local statics, shared by
 * their setters and readers. Printing runs from PrintFormImage, which gets the pixels, through
 * printImage, which prepares the page, to imageRectOnPage, which does the arithmetic.
 */
#include "ui/formhelpers.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <cmath>

#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace ui {

namespace {
double &labelScale()
{
    // -1 means no factor has been set yet; ScaleLabelHeights takes any value of 0 or below as 1,
    // while ScaleLabelValue multiplies with it as it stands.
    static double factor = -1.0;
    return factor;
}

bool &borderOption()
{
    static bool systemBorders = false;
    return systemBorders;
}

// Layouts nest, so the search goes down into each sub-layout; a widget without a layout passes
// null and gets false.
bool inLayout(const QLayout *layout, const QWidget *w)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && inLayout(item->layout(), w))
            return true;
    }
    return false;
}

bool isAligned(const QWidget *w)
{
    if (!w->property("Align").toString().isEmpty())
        return true;
    // Membership in the parent's layout counts as aligned because the layout then decides the
    // geometry, and a manual resize would be undone by its next pass.
    return w->parentWidget() && inLayout(w->parentWidget()->layout(), w);
}
} // namespace

void ScaleFormToScreen(QWidget *form)
{
    if (form)
        form->setProperty("tessilScaled", true);
}

bool isScaledToScreen(const QWidget *form)
{
    return form && form->property("tessilScaled").toBool();
}

void SetLabelScaleFactor(double factor)
{
    labelScale() = factor;
}

double LabelScaleFactor()
{
    return labelScale();
}

int ScaleLabelValue(int pixels)
{
    // With a factor of 1.5, 3 pixels give 4.5 and become 4, while 5 pixels give 7.5 and become 8.
    return int(std::nearbyint(pixels * labelScale()));
}

void ScaleLabelHeights(QWidget *form)
{
    double factor = labelScale();
    if (factor <= 0)
        factor = 1;
    if (factor == 1)
        return;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (isAligned(label) || label->property("Tag").toInt() != 0)
            continue;
        // The height grows from its current value, so a second call enlarges the label again. A
        // height of 17 at factor 1.25 is 21.25 and becomes 22.
        label->resize(label->width(), int(std::ceil(factor * label->height())));
    }
}

int CountVisibleChildControls(const QWidget *mainWindow, const QWidget *panel)
{
    int n = 0;
    // findChildren also returns deeper descendants, hence the check for the direct parent.
    // isHidden looks only at the widget's own state, so the children of a panel that is not on
    // screen yet still count.
    for (const QWidget *w : mainWindow->findChildren<QWidget *>())
        if (w->parentWidget() == panel && !w->isHidden() && !w->isWindow())
            ++n;
    return n;
}

int GetChildControlsHeight(const QWidget *form, const QWidget *parent)
{
    int total = 0;
    for (const QWidget *w : form->findChildren<QWidget *>()) {
        if (w->parentWidget() != parent || w->isHidden() || w->isWindow())
            continue;
        if (isAligned(w)) {
            total += w->height();
            if (w->property("AlignWithMargins").toBool())
                total += w->property("MarginTop").toInt() + w->property("MarginBottom").toInt();
        } else {
            // The bottom edge is compared with the sum reached so far, in the order of
            // findChildren: aligned heights of 30 and 20 give 50, and a free child at y 40 with
            // height 25 then raises the total to 65.
            total = std::max(total, w->y() + w->height());
        }
    }
    return total;
}

QRect imageRectOnPage(const QSize &page, const QSize &image)
{
    // The margin comes from the page width and is used on all four sides.
    const int margin = int(std::lround(page.width() * 0.05));
    const QRect area(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin);
    // An empty image would also mean a division by zero below.
    if (image.isEmpty() || area.isEmpty())
        return QRect();
    int w = area.width();
    int h = int(std::lround(double(image.height()) * w / image.width()));
    // The full width is tried first and the height limits it only when needed. On a 2000 x 1000
    // page the area is 1800 x 800; a 400 x 300 image would need a height of 1350, so it becomes
    // 1067 x 800 and is placed at (466, 100).
    if (h > area.height()) {
        h = area.height();
        w = int(std::lround(double(image.width()) * h / image.height()));
    }
    return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
}

QRect printImage(QPrinter *printer, const QImage &image, const QString &title)
{
    printer->setDocName(title);
    // The orientation must be set before the painter begins, and the paint rectangle read below
    // depends on it.
    printer->setPageOrientation(QPageLayout::Landscape);
    QPainter p;
    if (!p.begin(printer))
        return QRect();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    // Only the size of the paint rectangle is passed on, since the painter's origin is already the
    // corner of the printable area.
    const QRect target = imageRectOnPage(page.size(), image.size());
    p.drawImage(target, image);
    p.end();
    return target;
}

bool PrintFormImage(QWidget *form, int left, int top, int width, int height)
{
    QPrinter printer(QPrinter::HighResolution);
    const bool confirmed = askPrint(form, &printer);
    // Repaints at once, also after a cancelled dialog, so that the area the dialog covered is
    // drawn again before any pixels are taken.
    form->repaint();
    if (!confirmed)
        return false;
    // A screen rectangle shows whatever lies on top, so the form has to be in front before the
    // grab.
    form->raise();
    QImage image;
    if (left != 0 || top != 0 || width != 0 || height != 0) {
        if (QScreen *screen = form->screen())
            image = screen->grabWindow(0, left, top, width, height).toImage();
    } else {
        image = form->grab().toImage();
    }
    printImage(&printer, image, form->windowTitle());
    return true;
}

void UseSystemFormBorders()
{
    ApplyFormBorderStyle(true, true);
}

void ApplyFormBorderStyle(bool systemBorders, bool refresh)
{
    // With an unchanged option no window is repainted.
    if (borderOption() == systemBorders)
        return;
    borderOption() = systemBorders;
    if (refresh) {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->update();
    }
}

bool systemFormBorders()
{
    return borderOption();
}

void LookupDropDownAnzahlSetzen(QWidget *form, int dropDownAnzahl)
{
    if (!form || dropDownAnzahl < 7)
        return;
    for (QComboBox *box : form->findChildren<QComboBox *>())
        box->setMaxVisibleItems(dropDownAnzahl);
}

namespace {

bool statisticMark(const QWidget *w, const QString &caption)
{
    // A missing "Tag" property reads as 0. The caption is trimmed first, so a star followed by
    // blanks still counts.
    return w->property("Tag").toInt() != 0 || caption.trimmed().endsWith(u'*');
}

void markWidget(QWidget *w, const QString &caption, const QColor &colour, bool alleFett)
{
    const bool markiert = statisticMark(w, caption);
    if (!markiert && !alleFett)
        return;
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
    // A style sheet colour is kept by every style, unlike a palette colour.
    if (markiert && colour.isValid())
        w->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

} // namespace

void StatistikFelderMarkieren(QWidget *form, const QColor &statistikFarbe, bool alleFett)
{
    if (!form)
        return;
    for (QLabel *label : form->findChildren<QLabel *>())
        markWidget(label, label->text(), statistikFarbe, alleFett);
    for (QCheckBox *box : form->findChildren<QCheckBox *>())
        markWidget(box, box->text(), statistikFarbe, alleFett);
    for (QTableView *grid : form->findChildren<QTableView *>()) {
        QHeaderView *header = grid->horizontalHeader();
        if (alleFett) {
            QFont f = header->font();
            f.setBold(true);
            header->setFont(f);
        }
        // A data grid colours its starred titles itself, those of columns it shows later too.
        if (auto *dataGrid = qobject_cast<DataGrid *>(grid)) {
            if (statistikFarbe.isValid())
                dataGrid->setStarredTitleColor(statistikFarbe);
            continue;
        }
        // Columns are marked by their title alone; the "Tag" property plays no part here.
        QAbstractItemModel *model = grid->model();
        if (!model)
            continue;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            if (!title.trimmed().endsWith(u'*') || !statistikFarbe.isValid())
                continue;
            // A table widget with its own header item is coloured through that item; otherwise the
            // colour is offered to the model, which decides whether it stores header data.
            if (auto *table = qobject_cast<QTableWidget *>(grid); table && table->horizontalHeaderItem(c))
                table->horizontalHeaderItem(c)->setForeground(statistikFarbe);
            else
                model->setHeaderData(c, Qt::Horizontal, statistikFarbe, Qt::ForegroundRole);
        }
    }
}

void StilSetzen(QWidget *w, const QString &styleSheet)
{
    if (w && w->styleSheet() != styleSheet)
        w->setStyleSheet(styleSheet);
}

} // namespace ui
