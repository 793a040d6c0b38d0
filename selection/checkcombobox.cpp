/*
 * Implements a combo box whose entries live in a private item model as checkable items, so the
 * check states in that model are the only record of the selection. Rows are changed through
 * setAngehakt, which also repaints the closed box, because paintEvent builds the shown text from
 * the checked rows. The event filter on the popup's view and viewport turns clicks and keys into
 * toggles and keeps them from the base class, which would otherwise choose an entry and close the
 * list.
 */
#include "selection/checkcombobox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

TCheckComboBox::TCheckComboBox(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    // Mouse events arrive at the viewport and keys at the view, so both need the filter. Qt runs
    // the filter installed last first, which puts this one ahead of the popup's own.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
}

void TCheckComboBox::addEintrag(const QString &text, const QVariant &schluessel)
{
    auto *item = new QStandardItem(text);
    item->setData(schluessel, Qt::UserRole);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // The view draws a check box only once the item has a value in this role, the checkable flag
    // alone does not show one.
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    m_model->appendRow(item);
}

void TCheckComboBox::leeren()
{
    m_model->clear();
    update();
}

void TCheckComboBox::allesAbhaken(bool an)
{
    for (int i = 0; i < m_model->rowCount(); ++i)
        setAngehakt(i, an);
}

void TCheckComboBox::setAngehakt(int zeile, bool an)
{
    // A row outside the model yields no item and is ignored.
    if (QStandardItem *item = m_model->item(zeile))
        item->setCheckState(an ? Qt::Checked : Qt::Unchecked);
    update();
}

bool TCheckComboBox::istAngehakt(int zeile) const
{
    const QStandardItem *item = m_model->item(zeile);
    return item && item->checkState() == Qt::Checked;
}

QVariantList TCheckComboBox::angehakt() const
{
    QVariantList out;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (istAngehakt(i)) {
            const QVariant k = m_model->item(i)->data(Qt::UserRole);
            // A key that is invalid or has an empty text form is replaced by the entry's text; a
            // numeric key 0 has the text "0" and is returned as the key.
            out << (k.isValid() && !k.toString().isEmpty() ? k : QVariant(m_model->item(i)->text()));
        }
    return out;
}

QStringList TCheckComboBox::angehakteTexte() const
{
    QStringList out;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (istAngehakt(i))
            out << m_model->item(i)->text();
    return out;
}

void TCheckComboBox::showPopup()
{
    // The release of the click that opened the list lands on the list's entry under the mouse.
    m_druckInListe = false;
    QComboBox::showPopup();
}

bool TCheckComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonPress) {
        m_druckInListe = true;
    } else if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex i = view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        const bool geklickt = m_druckInListe;
        m_druckInListe = false;
        // Not a click on the entry: the list stays open and nothing changes.
        if (!geklickt)
            return true;
        // The click toggles here alone: the list neither closes nor toggles the check box again
        // (a click on the box itself changed nothing).
        if (i.isValid())
            setAngehakt(i.row(), !istAngehakt(i.row()));
        return true;
    } else if (watched == view() && event->type() == QEvent::ShortcutOverride) {
        // The popup closes on Enter before the key arrives; here Enter toggles instead.
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Accepting the override makes Qt deliver the key as a normal KeyPress, which the next
        // branch handles.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete) {
            event->accept();
            return true;
        }
    } else if (watched == view() && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Without a current entry the row is -1; Enter is then swallowed without a toggle.
            const int r = view()->currentIndex().row();
            if (r >= 0)
                setAngehakt(r, !istAngehakt(r));
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            allesAbhaken(false);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TCheckComboBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        allesAbhaken(false);
        return;
    }
    // Tab and Backtab go to the base class so that the focus can still move on instead of opening
    // the list.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QComboBox::keyPressEvent(event);
        return;
    }
    showPopup();
}

void TCheckComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style option starts with the base class's current entry; its text and icon are replaced
    // before drawing, so that entry never shows.
    opt.currentText = angehakteTexte().join(QStringLiteral(", "));
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}
