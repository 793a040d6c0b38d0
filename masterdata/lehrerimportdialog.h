#pragma once

// "Lehrerdaten aus "Lehrer.txt" importieren": chooses the file and the keep flag, runs
// TLehrerImport with its phases on the status label and the progress bar, and ends with the
// import's report. OK only when the import was written.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace db {
class Connection;
}

class TFrm_LehrerImpOrt : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_LehrerImpOrt(db::Connection *connection, QWidget *parent = nullptr);
    ~TFrm_LehrerImpOrt() override;

    // The file dialog "ImpOrt-Datei auswählen"; "Import starten" is enabled once a file is chosen.
    void btnDateiClick();
    void btnStartClick();

    // Hour values of the file were minutes (set by the import).
    bool FMinuten = false;
    // The school number for new term rows (the settings' one).
    QString StammschulNr;

    QLineEdit *edtDatei;
    QPushButton *btnDatei, *btnStart, *btnSchliessen;
    QCheckBox *cbxBehalten;
    QLabel *lblStatus;
    QProgressBar *pbFortschritt;

private:
    db::Connection *m_connection;
};
