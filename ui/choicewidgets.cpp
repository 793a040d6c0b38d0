/*
 * Two small input widgets and two text helpers for search dialogs. The check list dialog is filled
 * entry by entry, can have entries ticked beforehand, and hands back the ticked ones as one joined
 * string. The yes/no panel keeps its answer in two radio buttons that may both be off, plus a flag
 * that decides whether a value set from code shows at all. Its children are placed by hand, so
 * whatever affects their geometry ends in the same layout method. The helpers work on strings
 * alone and keep no state.
 */
#include "ui/choicewidgets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

TFrm_AnkreuzListe::TFrm_AnkreuzListe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_AnkreuzListe"));
    auto *layout = new QVBoxLayout(this);
    List = new QListWidget(this);
    layout->addWidget(List, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Only 1 means OK. The cancel button ends with 2, while Escape or closing the window gives
    // QDialog's own 0, so callers should compare with 1 rather than test for non-zero.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(List, &QListWidget::itemChanged, List, [this] { List->viewport()->update(); });
    resize(300, 400);
}

TFrm_AnkreuzListe::~TFrm_AnkreuzListe() = default;

void TFrm_AnkreuzListe::EintragAnlegen(int id, const QString &text)
{
    // The list given as parent appends the item and owns it.
    auto *item = new QListWidgetItem(text, List);
    item->setData(Qt::UserRole, id);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // A list item shows a box only once it has a check state, so unticked must be set explicitly.
    item->setCheckState(Qt::Unchecked);
}

// A positive id is looked up by id and the text is ignored; with 0 or less the text decides,
// regardless of case. Only the first match is ticked, and no match changes nothing.
void TFrm_AnkreuzListe::EintragAnkreuzen(int id, const QString &text)
{
    for (int i = 0; i < List->count(); ++i) {
        QListWidgetItem *item = List->item(i);
        const bool match = id > 0 ? item->data(Qt::UserRole).toInt() == id
                                  : item->text().compare(text, Qt::CaseInsensitive) == 0;
        if (match) {
            item->setCheckState(Qt::Checked);
            return;
        }
    }
}

// Joins in list order, not in the order of ticking: ticked ids 3 and 7 give "3|7" with the default
// separator, no tick gives an empty string.
QString TFrm_AnkreuzListe::AuswahlIDs() const
{
    QStringList ids;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->checkState() == Qt::Checked)
            ids << QString::number(List->item(i)->data(Qt::UserRole).toInt());
    return ids.join(FSeparator);
}

QString TFrm_AnkreuzListe::AuswahlItems() const
{
    QStringList items;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->checkState() == Qt::Checked)
            items << List->item(i)->text();
    return items.join(FSeparator);
}

TYesNoPanel::TYesNoPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    rbJa = new QRadioButton(QStringLiteral("Ja"), this);
    rbNein = new QRadioButton(QStringLiteral("Nein"), this);
    // Not exclusive: "neither" must stay possible.
    rbJa->setAutoExclusive(false);
    rbNein->setAutoExclusive(false);
    btnX = new QToolButton(this);
    btnX->setText(QStringLiteral("X"));
    QFont bold = btnX->font();
    bold.setBold(true);
    btnX->setFont(bold);
    connect(rbJa, &QRadioButton::clicked, this, [this] {
        // A click on a button that is already on would switch it off, as the pair is not
        // exclusive; setting it again keeps the answer. setChecked does not raise clicked, so
        // changed() comes from user clicks alone.
        rbJa->setChecked(true);
        rbNein->setChecked(false);
        emit changed();
    });
    connect(rbNein, &QRadioButton::clicked, this, [this] {
        rbNein->setChecked(true);
        rbJa->setChecked(false);
        emit changed();
    });
    connect(btnX, &QToolButton::clicked, this, [this] {
        rbJa->setChecked(false);
        rbNein->setChecked(false);
        FDefined = false;
        emit changed();
    });
    resize(200, 2 * rbJa->sizeHint().height());
    // A hidden widget gets its resize event only when shown, so the first placement is done here.
    layoutButtons();
}

TYesNoPanel::~TYesNoPanel() = default;

void TYesNoPanel::setCaptionYes(const QString &caption)
{
    FCaptionYes = caption;
    rbJa->setText(caption);
    layoutButtons();
}

void TYesNoPanel::setCaptionNo(const QString &caption)
{
    FCaptionNo = caption;
    rbNein->setText(caption);
    layoutButtons();
}

void TYesNoPanel::setRadioOffset(int offset)
{
    FRadioOffset = offset;
    layoutButtons();
}

bool TYesNoPanel::IsDefined() const
{
    return rbJa->isChecked() || rbNein->isChecked();
}

// Stores the flag without touching the buttons; call it before setIsChecked, which reads it.
void TYesNoPanel::setIsDefined(bool on)
{
    FDefined = on;
}

// False for "Nein" and for neither; IsDefined tells the two apart.
bool TYesNoPanel::IsChecked() const
{
    return rbJa->isChecked();
}

void TYesNoPanel::setIsChecked(bool on)
{
    if (FDefined) {
        rbJa->setChecked(on);
        rbNein->setChecked(!on);
    } else {
        rbJa->setChecked(false);
        rbNein->setChecked(false);
    }
}

void TYesNoPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutButtons();
}

// Example: 200 wide, 40 high, offset 0 gives X 24 pixels at the right edge, "Ja" 0.4 of the
// remaining 176, so 70, and "Nein" the other 106. An offset shifts both buttons; the widths stop
// at 0 in a narrow panel.
void TYesNoPanel::layoutButtons()
{
    const int h = height();
    const int xWidth = int(std::nearbyint(h * 0.6));
    btnX->setGeometry(width() - xWidth, 0, xWidth, h);
    const int radioHeight = rbJa->sizeHint().height();
    const int top = (h - radioHeight) / 2;
    const int neinLeft = int(std::nearbyint((width() - xWidth) * 0.4)) + FRadioOffset;
    rbJa->setGeometry(FRadioOffset, top, std::max(0, neinLeft - FRadioOffset), radioHeight);
    rbNein->setGeometry(neinLeft, top, std::max(0, width() - xWidth - neinLeft), radioHeight);
}

namespace ui {

// Titles are matched to fields by position. Without search fields all grid fields are named; a
// search field that is not in the grid is left out.
QString auswahlSearchLabel(const QString &gridFields, const QString &gridTitles, const QString &searchFields)
{
    const QStringList fields = gridFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList titles = gridTitles.split(QLatin1Char(';'));
    const QStringList search =
        searchFields.isEmpty() ? fields : searchFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList names;
    for (const QString &s : search) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).trimmed().compare(s.trimmed(), Qt::CaseInsensitive) == 0) {
                names << titles.value(i).trimmed();
                break;
            }
    }
    QString joined;
    for (int i = 0; i < names.size(); ++i) {
        // Three names A, B, C become "A,B oder C"; a single name gets no joiner.
        if (i > 0)
            joined += i == names.size() - 1 ? QStringLiteral(" oder ") : QStringLiteral(",");
        joined += names.at(i);
    }
    return QStringLiteral("Suche Zeichenfolge (") + joined + QLatin1Char(')');
}

// "ab*c" becomes "%ab%c%". Empty text becomes a single "%", which then counts as both ends and
// matches any text.
QString auswahlSearchPattern(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('*'), QLatin1Char('%'));
    if (!t.endsWith(QLatin1Char('%')))
        t += QLatin1Char('%');
    if (!t.startsWith(QLatin1Char('%')))
        t.prepend(QLatin1Char('%'));
    return t;
}

} // namespace ui
