/*
 * Shows field names with check boxes in a dialog of fixed size whose height follows the number of
 * rows. A caller adds the fields with AddItem(), then calls FitHeight(), because adding does not
 * resize the dialog, and after result 1 asks ItemIsChecked() by name. The row height worked out in
 * the constructor feeds both the items' size hints and the dialog height, which keeps the two in
 * step.
 */
#include "ui/felderwaehlen.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kFelderWaehlenWidth = 275;
constexpr int kFelderWaehlenPanelHeight = 33;
} // namespace

TFrm_FelderWaehlen::TFrm_FelderWaehlen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_FelderWaehlen"));
    setWindowTitle(QStringLiteral("Felder auswählen"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    // 13 pixels as designed, more where the font needs it.
    FItemHeight = std::max(13, QFontMetrics(f).height() + 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    chlbxFelder = new QListWidget(this);
    chlbxFelder->setObjectName(QStringLiteral("chlbxFelder"));
    // Lets the view measure one row for all, which holds because AddItem() gives the rows the same
    // height.
    chlbxFelder->setUniformItemSizes(true);
    layout->addWidget(chlbxFelder, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kFelderWaehlenPanelHeight);
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), Panel1);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), Panel1);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAbbrechen);
    layout->addWidget(Panel1);

    // Without any ticked field the grid would lose all its columns.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(AnyChecked() ? 1 : 2); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { done(2); });
    setFixedWidth(kFelderWaehlenWidth);
    FitHeight();
}

TFrm_FelderWaehlen::~TFrm_FelderWaehlen() = default;

void TFrm_FelderWaehlen::AddItem(const QString &aname, bool isChecked)
{
    // Passing the list as parent appends the item and makes the list its owner.
    auto *item = new QListWidgetItem(aname, chlbxFelder);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(isChecked ? Qt::Checked : Qt::Unchecked);
    item->setSizeHint(QSize(0, FItemHeight));
}

bool TFrm_FelderWaehlen::ItemIsChecked(const QString &aname) const
{
    for (int i = 0; i < chlbxFelder->count(); ++i)
        if (chlbxFelder->item(i)->text() == aname)
            return chlbxFelder->item(i)->checkState() == Qt::Checked;
    // A name that is not in the list counts as unticked.
    return false;
}

// Decides what OK returns. An empty list has nothing ticked either, so OK then ends with result 2.
bool TFrm_FelderWaehlen::AnyChecked() const
{
    for (int i = 0; i < chlbxFelder->count(); ++i)
        if (chlbxFelder->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

void TFrm_FelderWaehlen::FitHeight()
{
    const int frame = 2 * chlbxFelder->frameWidth();
    // Ten rows of 13 pixels with a frame of 1 pixel give 130 + 2 + 33 + 5 = 170.
    setFixedHeight(chlbxFelder->count() * FItemHeight + frame + kFelderWaehlenPanelHeight + 5);
}
