#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The shared, modeless wait window: a text, a progress bar and an optional abort button.
class TfmWait : public QWidget
{
    Q_OBJECT
public:
    explicit TfmWait(QWidget *parent = nullptr);

    QLabel *Label1;
    QProgressBar *ProgressBar;
    QPushButton *Button1;
    bool fAborted = false;

    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

namespace ui {

void ShowWaitWindow(const QString &text, bool withAbort = false);
void ShowWaitWindowEx(const QString &caption, const QString &text, bool withAbort = false);
void WaitProgressStart(int steps);
void WaitProgressSetPosition(int step);
void WaitProgressStep();
bool WaitWindowAborted();
void CloseWaitWindow();

// The window while it exists (tests, screenshots); nullptr otherwise.
TfmWait *waitWindow();
int waitWindowPercent();

} // namespace ui
