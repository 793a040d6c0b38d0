/*
 * Builds and runs a message box that lays itself out around its text and can close itself. The
 * constructor only creates the controls; position, icon, title and countdown depend on Msg, AType
 * and Seconds, so FormShow works them out when the show event arrives. From then on the one-second
 * timer drives TimerTimer, which ends the dialog with the same result as the OK button.
 */
#include "ui/timedmessage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "ui/modalhook.h"

TfMsgDlg::TfMsgDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fMsgDlg"));
    QFont f = QApplication::font();
    f.setPixelSize(11);
    setFont(f);
    Glyph = new QLabel(this);
    MsgLabel = new QLabel(this);
    MsgLabel->setWordWrap(true);
    // Plain text keeps markup characters in a message literal and matches FormShow, which measures
    // Msg as plain text.
    MsgLabel->setTextFormat(Qt::PlainText);
    MsgLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SexLabel = new QLabel(this);
    SexLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SexLabel->hide();
    Button = new QPushButton(QStringLiteral("OK"), this);
    Button->resize(75, 25);
    Button->setDefault(true);
    // 1 is also the result of an expired countdown, so a caller cannot tell the two apart.
    connect(Button, &QPushButton::clicked, this, [this] { done(1); });
    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TfMsgDlg::TimerTimer);
    resize(140, 55);
}

void TfMsgDlg::FormShow()
{
    // Show events can come more than once; a second pass would move the window and start the
    // countdown again.
    if (laidOut)
        return;
    laidOut = true;
    const QStyle::StandardPixmap pm = AType == tmtWarning ? QStyle::SP_MessageBoxWarning
                                      : AType == tmtError ? QStyle::SP_MessageBoxCritical
                                                          : QStyle::SP_MessageBoxInformation;
    const int iconSize = 32;
    Glyph->setPixmap(style()->standardIcon(pm).pixmap(iconSize, iconSize));
    Glyph->setGeometry(10, 0, iconSize, iconSize);

    QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    const int screenHeight = screen ? screen->geometry().height() : 768;
    // Wraps at half the screen width; the height is just a bound no text should reach. The label
    // inherits the dialog font, so the measured size fits it.
    QRect text =
        QFontMetrics(font()).boundingRect(QRect(0, 0, screenWidth / 2, 100000), Qt::TextWordWrap, Msg);
    text.moveTo(0, 0);
    MsgLabel->setText(Msg);

    int labelTop;
    int buttonTop;
    // Text lower than the icon is centred on it: at height 14 the label starts at 10 + 16 - 7 = 19
    // and the button at 52. Taller text leads instead: at height 60 it starts at 10, the icon
    // moves to 24 and the button to 80.
    if (text.height() < iconSize) {
        Glyph->move(10, 10);
        labelTop = Glyph->y() + iconSize / 2 - text.height() / 2;
        buttonTop = Glyph->y() + iconSize + 10;
    } else {
        labelTop = 10;
        Glyph->move(10, labelTop + text.height() / 2 - iconSize / 2);
        buttonTop = labelTop + text.height() + 10;
    }
    // 30 is three gaps of 10: left of the icon, between icon and text, and right of the text. The
    // constructor's size is the lower limit.
    const int clientWidth = std::max(width(), iconSize + text.width() + 30);
    const int clientHeight = std::max(height(), buttonTop + Button->height() + 8);
    resize(clientWidth, clientHeight);
    setWindowTitle(AType == tmtWarning ? QStringLiteral("Warnung")
                   : AType == tmtError ? QStringLiteral("Fehler")
                                       : QStringLiteral("Information"));
    MsgLabel->setGeometry(Glyph->x() + iconSize + 10, labelTop, text.width(), text.height());
    Button->move((clientWidth - Button->width()) / 2, buttonTop);
    if (screen)
        move(screenWidth / 2 - frameGeometry().width() / 2, screenHeight / 2 - frameGeometry().height() / 2);
    if (Seconds != 0) {
        SexLabel->setText(QString::number(Seconds));
        SexLabel->resize(40, 13);
        SexLabel->move(clientWidth - 10 - SexLabel->width(), clientHeight - 10 - SexLabel->height());
        SexLabel->show();
        Timer->start();
    }
}

void TfMsgDlg::TimerTimer()
{
    // Seconds is unsigned, so going below 0 would wrap round to 65535.
    if (Seconds > 0)
        --Seconds;
    SexLabel->setText(QString::number(Seconds));
    if (Seconds == 0) {
        Timer->stop();
        done(1);
    }
}

void TfMsgDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

namespace ui {

void ShowTimedMessage(const QString &msg, TTimedMsgDlgType type, quint16 seconds)
{
    TfMsgDlg dlg(QApplication::activeWindow());
    // The fields have to be filled before execModal, because FormShow reads them once, on the
    // first show.
    dlg.Msg = msg;
    dlg.AType = type;
    dlg.Seconds = seconds;
    execModal(&dlg);
}

} // namespace ui
