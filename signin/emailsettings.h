#pragma once

// The signed-in user's sender name and address, SMTP account and signature, with a test of the
// school's SMTP server.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TSkrivoWrapper;
struct TSchulEmailDaten;

class TFrm_EmailSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_EmailSettings(QWidget *parent = nullptr);
    ~TFrm_EmailSettings() override;

    QString EMail_Name() const;
    void setEMail_Name(const QString &v);
    QString EMail_Address() const;
    void setEMail_Address(const QString &v);
    // Read empty when the school's server needs no login.
    QString SMTP_Username() const;
    void setSMTP_Username(const QString &v);
    QString SMTP_Password() const;
    void setSMTP_Password(const QString &v);
    QString EMail_Signature() const;
    void setEMail_Signature(const QString &v);
    void setEMail_Login(bool v);
    void setShowSMTP(bool v);
    bool Modified() const;

    // The school settings and wrapper the test button uses (the global ones unless set).
    void setSchoolMail(const TSchulEmailDaten *data) { m_school = data; }
    void setWrapper(TSkrivoWrapper *wrapper) { m_wrapper = wrapper; }

    void btnTestenClick();

    QLineEdit *edEMailname;
    QLineEdit *edEMail;
    QWidget *pnlSMTP;
    QPlainTextEdit *mmoSignature;
    QLabel *lblEMailuser;
    QLineEdit *edSMTP_User;
    QLabel *lblEMailPW;
    QLineEdit *edSMTP_PW;
    QPushButton *btnTesten;
    QPushButton *btnOK;
    QPushButton *btnAbbrechen;

    bool FNeedLogin = true;

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_modified = false;
    const TSchulEmailDaten *m_school = nullptr;
    TSkrivoWrapper *m_wrapper = nullptr;
};
