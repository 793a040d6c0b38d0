/*
 * Builds a modal dialog that lists the font families Qt reports and hands back the one picked. The
 * constructor fills the list and then preselects the given default; ZeichensatzWaehlen runs the
 * dialog on the stack and reads the selection after it closes. An empty name stands for both a
 * cancelled dialog and an accepted one with no font selected.
 */
#include "reports/explorer/zeichensatzwahl.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/modalhook.h"

namespace reports {

TfrmZeichensatzWahl::TfrmZeichensatzWahl(const QString &vorgabe, QWidget *parent)
    : QDialog(parent), m_liste(new QListWidget(this))
{
    setObjectName(QStringLiteral("TfrmZeichensatzWahl"));
    setWindowTitle(QStringLiteral("Zeichensatz wählen"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Bitte wählen sie den gewünschten Zeichensatz aus:"), this));
    m_liste->setObjectName(QStringLiteral("lbFonts"));
    QStringList namen = QFontDatabase::families();
    namen.sort(Qt::CaseInsensitive);
    for (const QString &n : namen) {
        auto *it = new QListWidgetItem(n, m_liste);
        QFont f(n);
        f.setPointSize(11);
        it->setFont(f);
    }
    lay->addWidget(m_liste);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_liste, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    lay->addWidget(knoepfe);
    resize(360, 440);
    if (!vorgabe.isEmpty())
        SetZeichensatz(vorgabe);
}

QString TfrmZeichensatzWahl::Zeichensatz() const
{
    const QListWidgetItem *it = m_liste->currentItem();
    // The current item may be merely focused, not selected, so both are checked before its name
    // counts as a choice.
    return it && it->isSelected() ? it->text() : QString();
}

void TfrmZeichensatzWahl::SetZeichensatz(const QString &name)
{
    // MatchFixedString compares the whole name without regard to case, so "arial" finds "Arial"
    // but "Ari" finds nothing. An unknown name leaves the selection as it was.
    const QList<QListWidgetItem *> l = m_liste->findItems(name, Qt::MatchFixedString);
    if (l.isEmpty())
        return;
    m_liste->setCurrentItem(l.first());
    l.first()->setSelected(true);
    m_liste->scrollToItem(l.first(), QAbstractItemView::PositionAtCenter);
}

QString ZeichensatzWaehlen(QWidget *owner, const QString &vorgabe)
{
    TfrmZeichensatzWahl dlg(vorgabe, owner);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return {};
    return dlg.Zeichensatz();
}

} // namespace reports
