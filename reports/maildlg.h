#pragma once

// The mail dialog before a report goes out by e-mail: sender in the caption, subject, text and
// recipients (with the student's and the guardians' addresses at a click and a history of typed
// recipients); in serial mode the recipients come from the report's data.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace db {
class Connection;
}

namespace reports {

class TfrmMailDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMailDlg(QWidget *parent = nullptr);

    QString Betreff() const;
    void SetBetreff(const QString &v);
    QString Empfaenger() const;
    void SetEmpfaenger(const QString &v);
    QString Nachricht() const;
    void SetNachricht(const QString &v);
    void SetAbsEnder(const QString &address);
    int Schueler_ID() const { return FSchuelerID; }
    void SetSchueler_ID(int id);
    QString MailTyp() const { return FMailTyp; }
    void SetMailTyp(const QString &typ);
    bool SofOrtSEnden() const;
    void SetSofOrtSEnden(bool v);
    bool SerienMail() const { return FSerienMail; }
    void SetSerienMail(bool v);
    void SetConnection(db::Connection *c) { FConn = c; }
    // The recipient history ("ReportEMail.txt" in the documents folder unless set).
    void SetHistorienDatei(const QString &path) { FHistorie = path; }
    // Use the student's school address when one is stored.
    bool SchulMailAdresse = false;

    void btnSchuelerAdresseClick();
    void btnErzieherAdresseClick();
    void btnSendenClick();

    QLineEdit *edBetreff;
    QPlainTextEdit *mmoNachricht;
    QWidget *pnlEmpfaenger;
    QLabel *lblEmpfaenger;
    QComboBox *cbxEmpfaenger;
    QPushButton *btnSchuelerAdresse;
    QPushButton *btnErzieherAdresse;
    QCheckBox *chbxSofortSenden;
    QPushButton *btnSenden;
    QPushButton *btnAbbrechen;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString historie() const;
    void anhaengen(const QString &adresse);

    db::Connection *FConn = nullptr;
    int FSchuelerID = 0;
    QString FMailTyp = QStringLiteral("SMTP");
    bool FSerienMail = false;
    bool FSofortSichtbar = true;
    QString FHistorie;
};

} // namespace reports
