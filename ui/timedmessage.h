#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

enum TTimedMsgDlgType { tmtWarning = 0, tmtError = 1, tmtInformation = 2 };

// A message that closes itself after a number of seconds (0: only by OK).
class TfMsgDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TfMsgDlg(QWidget *parent = nullptr);

    QString Msg;
    TTimedMsgDlgType AType = tmtInformation;
    quint16 Seconds = 0;

    QLabel *Glyph;
    QLabel *MsgLabel;
    QLabel *SexLabel;
    QPushButton *Button;
    QTimer *Timer;

    // Lays the window out and starts the countdown; run by showEvent.
    void FormShow();
    // One countdown tick.
    void TimerTimer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool laidOut = false;
};

namespace ui {
void ShowTimedMessage(const QString &msg, TTimedMsgDlgType type, quint16 seconds);
}
