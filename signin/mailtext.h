#pragma once

// The compose window "E-Mail versenden": recipients, further recipients, subject, BCC, text with
// the user's signature, attachments, copy to self and filing of copies for students.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TFrm_MailText : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_MailText(QWidget *parent = nullptr);
    ~TFrm_MailText() override;

    QString SendTo() const;
    void setSendTo(const QString &v);
    bool Use_BCC() const;
    void setUse_BCC(bool v);
    QString MailSubject() const;
    void setMailSubject(const QString &v);
    QString MailText() const;
    void setMailText(const QString &v);
    QString Attachments() const; // ";"-separated
    void AddAttachments(const QString &list);

    // What showing does: signature, further recipients emptied, boxes shown as the case needs.
    void prepare();
    // The recipients "E-Mail senden" sends to.
    QString Empfaengerliste() const;
    bool MailVersenden(const QString &Empfaenger, const QString &Betreff, bool BCC, const QString &Anhaenge,
                       const QString &Text);
    void MailKopienSpeichern();
    void btnSendenClick();
    void btnHinzufuegenClick();
    void btnEntfernenClick();
    // Lines of the last filing that were skipped.
    QStringList KopienUebersprungen() const { return m_skipped; }

    QString FSchueler_IDs;
    QString FFile_Praefix;
    QString FMailType = QStringLiteral("SMTP");

    QPlainTextEdit *mmoRec;
    QPlainTextEdit *mmoRecCC;
    QLineEdit *edSubject;
    QCheckBox *chbxBCC;
    QPlainTextEdit *mmoText;
    QListWidget *lbxAnhang;
    QPushButton *btnHinzufuegen;
    QPushButton *btnEntfernen;
    QPushButton *btnSenden;
    QPushButton *btnSchliessen;
    QCheckBox *chbxMailSpeichern;
    QCheckBox *chbxCopyToSelf;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_prepared = false;
    QStringList m_skipped;
};
