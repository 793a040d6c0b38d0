#pragma once

// The four dialogs of the office's further exports: residence data, photos, the grade workbook
// (export and import) and the data-subject workbook. Each collects the choices and runs the
// headless class of its export; rights are tested again when the run starts.

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace db {
class Connection;
class Dataset;
} // namespace db

// Tests put their own rights in place of the signed-in user's: called with the right's number,
// -1 for "administrator". Empty: the signed-in user decides.
void WeitereExporteRechtPruefung(std::function<bool(int)> pruefung);

class TFrm_WohnortDatenExport : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_WohnortDatenExport(QWidget *parent = nullptr);
    int FSchulnr = 0;
    db::Connection *FConn = nullptr;
    QStringList FFelder; // select-list fragments of the data check list

    QCheckBox *chbxNeu, *chbxWarteliste, *chbxAktiv, *chbxAbschluss, *chbxHeader;
    QListWidget *clbDaten;
    QLineEdit *edDatei;
    QPushButton *btnDatei, *Button1, *btnAbbrechen;
    QProgressBar *ProgressBar;

    void FormShow();
    void DateiWaehlen();
    void Button1Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString m_startOrdner;
};

class TFrm_FotosExportieren : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FotosExportieren(QWidget *parent = nullptr);
    static QString RegistrySchluessel();
    db::Connection *Connection = nullptr;
    db::Dataset *Liste = nullptr; // the student list as the main window filters it
    bool IstZentral = false;

    QGroupBox *rgNamen;
    QRadioButton *rbNamen[3];
    QLineEdit *edOutputDir;
    QPushButton *btnOrdner, *Button1, *btnAbbrechen;
    QProgressBar *ProgressBar;

    void FormShow();
    void edOutputDirButtonClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent *e) override;
};

class TFrmExcelNotenImExpOrt : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmExcelNotenImExpOrt(QWidget *parent = nullptr);
    void setModus(QChar modus);
    QChar Modus() const { return m_modus; }
    int SJA_ID = 0;
    db::Connection *Connection = nullptr;
    db::Dataset *Liste = nullptr;

    QGroupBox *gbDatei;
    QLineEdit *edDatei;
    QPushButton *btnDatei, *btnOK, *btnSchliessen;
    QCheckBox *chbxAnlegen;
    QProgressBar *ProgressBar;

    void DateiWaehlen();
    void btnOKClick();

private:
    QChar m_modus;
};

class TFrm_InformationelleSELBstauskunft : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_InformationelleSELBstauskunft(QWidget *parent = nullptr);
    QString SchuelerName;
    qint64 Schueler_ID = 0;
    db::Connection *Connection = nullptr;
    QString DBFormat, Schulform;
    int Schulnr = 0;
    int AktAbschnittID = 0;

    QLineEdit *edOutputDir;
    QPushButton *btnOrdner, *btnStArt, *btnAbbrechen;

    void FormShow();
    void edOutputDirButtonClick();
    void edOutputDirChange();
    void btnStArtClick();

protected:
    void showEvent(QShowEvent *e) override;
};
