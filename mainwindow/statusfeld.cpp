/*
 * Sizes and paints a label that shortens its text only on screen. The text's width in pixels
 * drives everything: the size hints offer it to the layout, and painting and the tip compare it
 * with the width actually given. text() is left whole, so the full text returns once there is
 * room.
 */
#include "mainwindow/statusfeld.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace mainwindow {

TStatusFeld::TStatusFeld(QWidget *parent, int hoechstens) : QLabel(parent), m_hoechstens(hoechstens)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int TStatusFeld::textBreite() const
{
    // Margin and frame count on both sides, and 2 pixels are spare: 100 pixels of text with margin
    // 3 and frame 1 need 100 + 6 + 2 + 2 = 110.
    return fontMetrics().horizontalAdvance(text()) + 2 * margin() + 2 * frameWidth() + 2;
}

QSize TStatusFeld::sizeHint() const
{
    QSize s = QLabel::sizeHint();
    const int breite = textBreite();
    // With a limit of 200 a text needing 350 asks for 200 and one needing 110 for 110.
    s.setWidth(m_hoechstens > 0 ? std::min(breite, m_hoechstens) : breite);
    return s;
}

QSize TStatusFeld::minimumSizeHint() const
{
    // Room for a few letters and the ellipsis; an empty panel needs none.
    QSize s = QLabel::minimumSizeHint();
    // A text shorter than the sample asks only for its own width.
    s.setWidth(text().isEmpty()
                   ? 0
                   : std::min(textBreite(), fontMetrics().horizontalAdvance(QStringLiteral("Wxyz…"))));
    return s;
}

bool TStatusFeld::gekuerzt() const
{
    return textBreite() > width();
}

void TStatusFeld::tippAnpassen()
{
    const QString tipp = gekuerzt() ? text() : QString();
    // Setting the tip only on a change keeps paintEvent from causing needless tip events.
    if (toolTip() != tipp)
        setToolTip(tipp);
}

void TStatusFeld::paintEvent(QPaintEvent *event)
{
    tippAnpassen();
    if (!gekuerzt()) {
        // A text that fits is left to QLabel's own painting.
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect r = contentsRect().adjusted(margin(), 0, -margin(), 0);
    const QString kurz = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), kurz, foregroundRole());
}

void TStatusFeld::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    tippAnpassen();
}

void TStatusFeld::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new font changes textBreite, so the layout must ask for the hints again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace mainwindow
