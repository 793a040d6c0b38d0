#pragma once

// The dialogs of the four files for the state programmes. Each only collects the choices and
// runs its writer; the right to export student data is tested again when the run starts.

#include <QDialog>
#include <QList>
#include <QUrl>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace db {
class Connection;
}

namespace programme {
// Tests replace the right check; default: the signed-in user's right 42.
void SetRechtPruefung(std::function<bool()> pruefung);
bool RechtGeprueft();
} // namespace programme

class TfmAbiturExport : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAbiturExport(db::Connection &conn, QWidget *parent = nullptr);
    ~TfmAbiturExport() override;

    int Schulnr = 0;
    QString SchulformNr;

    QLineEdit *JvDirectoryEdit1;
    QPushButton *btnOk;
    QPushButton *btnAbort;
    QProgressBar *ProgressBar1;

    void btnOkClick();

private:
    void FormCreate();
    db::Connection &m_conn;
};

class TfrmZP10Export : public QDialog
{
    Q_OBJECT
public:
    // The school form decides which grade level is ticked at first ("04" at WB, else "10").
    TfrmZP10Export(db::Connection &conn, const QString &schulform, QWidget *parent = nullptr);
    ~TfrmZP10Export() override;

    int SJA_ID = 0;
    int Schulnr = 0;
    QString Schulform;

    QLineEdit *JvDirectoryEdit1;
    QComboBox *lcbxSchuljahr;
    QComboBox *cbxJahrgang; // one tick per grade level
    QComboBox *ComboBox3;
    QPushButton *btnOk;
    QPushButton *btnAbort;
    QProgressBar *ProgressBar1;

    void FormShow();
    void btnOkClick();
    void btnAbortClick() { reject(); }
    // The IDs of the ticked grade levels.
    QList<qint64> Jahrgaenge() const;
    // Ticks exactly the grade levels of these internal abbreviations.
    void JahrgaengeAnkreuzen(const QStringList &internKrz);

private:
    void FormCreate();
    db::Connection &m_conn;
};

class TfrmVantrelExport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVantrelExport(db::Connection &conn, QWidget *parent = nullptr);
    ~TfrmVantrelExport() override; // writes the folder back to the settings

    QString Schueler_IDs; // comma text of the student list's IDs
    int Schulnr = 0;

    QLineEdit *JvDirectoryEdit1;
    QPushButton *btnOk;
    QPushButton *btnAbort;
    QProgressBar *ProgressBar1;
    QLabel *Label5;
    QComboBox *ComboBox1; // shown, neither filled nor read
    QComboBox *ComboBox2;

    void btnOkClick();

    static QString RegistrySchluessel();

private:
    void FormCreate();
    void FormDestroy();
    db::Connection &m_conn;
};

class TfrmToviExpOrt : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmToviExpOrt(db::Connection &conn, QWidget *parent = nullptr);
    ~TfrmToviExpOrt() override;

    QLineEdit *edOutDir;
    QPushButton *edOutDirButton;
    QCheckBox *chbxOpenURL;
    QPushButton *Button1;
    QPushButton *Button2;

    void edOutDirButtonClick();
    void Button1Click();

    int SchulForm = 0; // TSchulForm; the own school's when it is known

    // The web page opened after the export: the school's application setting "ToviWebseite"
    // (one address for every user of the school; empty: none), and how it is opened.
    static QString WebseiteEinstellung();
    std::function<void(const QUrl &)> UrlOeffnen;
    std::function<QString()> WebseiteLesen = &TfrmToviExpOrt::WebseiteEinstellung;

private:
    void FormCreate();
    db::Connection &m_conn;
};
