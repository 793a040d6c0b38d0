#pragma once

// A panel of the main window's status line: as wide as its text while the line has room, and
// when the window is too narrow for all panels cut at its end ("…") with the whole text as tip.
// text() stays the whole text.

#include <QLabel>

namespace mainwindow {

class TStatusFeld : public QLabel
{
public:
    // hoechstens: the most the panel asks for (0: its whole text), so that a long text leaves the
    // others their room.
    explicit TStatusFeld(QWidget *parent, int hoechstens = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // True when the text is cut at the panel's width.
    bool gekuerzt() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void tippAnpassen();
    int textBreite() const;
    int m_hoechstens;
};

} // namespace mainwindow
