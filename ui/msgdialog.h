#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QWidget;

namespace ui {

// The program's name as every message box shows it in its title bar.
QString applicationTitle();

// Dialog types (values of the platform's message-dialog type).
enum MsgDlgType : quint8 { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Button-set bits; bits above Abort (Retry, ...) have no button in this box.
enum MsgDlgButton : quint16 {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20
};
using MsgDlgButtons = quint16;
constexpr MsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr MsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr MsgDlgButtons mbOKAbort = mbOK | mbAbort;
constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;

// Modal results.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrYes = 6,
    mrNo = 7,
    mrExtFirst = 1001
};

int MessageDialog(const QString &msg, MsgDlgType dlgType, MsgDlgButtons buttons, int helpCtx = 0);
int MessageDialogConfirmation(const QString &msg, const QString &confirmation, MsgDlgType dlgType,
                              MsgDlgButtons buttons);
int MessageDialogEx(const QString &msg, const QString &confirmation, MsgDlgType dlgType,
                    MsgDlgButtons buttons, const QStringList &extButtons, bool extButtonsFirst);
// The platform's standard message dialog: the same box, its caption telling the dialog type
// ("Bestätigung", "Fehler", "Information", "Warnung") instead of the program's name. Only the
// editors of subjects, timetables and departments use it; everything else the box above.
int MessageDlg(const QString &msg, MsgDlgType dlgType, MsgDlgButtons buttons, int helpCtx = 0);
QString MessageDlgCaption(MsgDlgType dlgType);
bool AskYesNo(const QString &msg);
void ErrorMessageBox(const QString &msg);

QString SchuljahrAlsText(int jahr, int abschnitt);
QString AnredeBilden(const QString &anrede1, const QString &titel1, const QString &name1,
                     const QString &anrede2, const QString &titel2, const QString &name2);
QString MakeValidFileName(const QString &text);

} // namespace ui

// The program-wide message box. Unlike QMessageBox it keeps the fixed button order
// OK, Ja, Nein, Abbrechen (Cancel, then Abort), starts the focus on the first button in tab order (Nein
// before Ja) and lets Escape answer Nein, else Abbrechen, else nothing.
class TMtnFrmMsgDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TMtnFrmMsgDialog(QWidget *parent = nullptr);
    ~TMtnFrmMsgDialog() override;

    void Init(const QString &msg, const QString &confirmation, ui::MsgDlgType dlgType,
              ui::MsgDlgButtons buttons, const QStringList &extButtons, bool extButtonsFirst);
    // Lays the dialog out and returns the client height.
    int Adjust();

    QString Msg() const { return FMsg; }
    ui::MsgDlgType DlgType() const { return FDlgType; }
    void setMsg(const QString &msg);

    // For tests and screenshots: the buttons shown, left to right, and the one with the focus.
    QList<QPushButton *> visibleButtons() const;
    QPushButton *initialFocusButton() const;
    bool messagePanelVisible() const;
    bool confirmationPanelVisible() const;

    // Lays out, focuses the first button; called by showEvent, usable without showing.
    void prepare();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QPushButton *makeButton(const QString &caption, int result);

    QString FMsg;
    QString FConfirmation;
    ui::MsgDlgType FDlgType = ui::mtInformation;
    ui::MsgDlgButtons FButtons = 0;
    QStringList FExtButtons;
    bool FExtButtonsFirst = false;

    QWidget *pnlMessage;
    QWidget *pnlMsg;
    QLabel *lblMsg;
    QLabel *imgPicture;
    QWidget *pnlConfirmation;
    QWidget *pnlConf;
    QLabel *lblConfirmation;
    QLabel *img2;
    QWidget *pnlButtons;
    QPushButton *btnOK;
    QPushButton *btnNein;
    QPushButton *btnJa;
    QPushButton *btnCancel;
    QPushButton *btnAbort;
    QList<QPushButton *> extButtonWidgets;
};
