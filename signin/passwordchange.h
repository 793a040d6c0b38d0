#pragma once

// The password-change dialog: old password (when demanded), the new one twice, the strength
// level while typing; refuses passwords that are too short, too weak or hold the user's names.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TFrmPasswordChange : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPasswordChange(QWidget *parent = nullptr);
    ~TFrmPasswordChange() override;

    void setOldPW_Hash(const QString &hash);

    // The checks run by OK; false (after the message) keeps the dialog open.
    bool Validate();
    // Enables and focuses the fields as on showing.
    void prepare();

    bool FIgnoreCase = false;
    QString FOldPW_Hash;
    bool FOldPWErr = false;
    int FMinLength = 6;
    int FMinQual = 0;
    QString FUsername;
    QString FLoginName;

    QLabel *lblOldPW;
    QLineEdit *edOldPW;
    QLineEdit *edNewPW1;
    QLineEdit *edNewPW2;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QWidget *pnlBtm;
    QLabel *lblQual;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void newPasswordChanged();
};
