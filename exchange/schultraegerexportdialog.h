#pragma once

// "Schulträger-Export" docked in the main window: folder, encryption, mail address and the set
// of students; the run is TSchultraegerExport's. What the dialog needs of its neighbours (main
// student list, school number, rights, progress bar, mail) comes through
// TSchultraegerUmgebung, which the main window's mode form fills.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "exchange/schultraegerexport.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace db {
class Connection;
}

struct TSchultraegerUmgebung
{
    // The main list's SQL with its bound values, its student IDs and its rows (name, class).
    std::function<TSQLMitWerten()> schuelerAbfrage;
    std::function<QList<qint64>()> schuelerIDs;
    std::function<QList<QPair<QString, QString>>()> schuelerZeilen;
    std::function<int()> schulnr;
    // Rights of the signed-in user; false without one.
    std::function<bool(int)> darf;
    // Prepares the mail with the archive attached (compose window or the desktop's mail program).
    std::function<bool(const QString &adresse, int schulnr, const QString &archiv)> mailVorbereiten;
    QProgressBar *progress = nullptr;
};

// The mail of the settings' kind: the compose window with subject and text when SMTP is chosen,
// else the desktop's mail program with the archive only.
bool SchultraegerMailVorbereiten(const QString &adresse, int schulnr, const QString &archiv);

class TFrm_SchultraegerExport : public QWidget
{
public:
    TFrm_SchultraegerExport(db::Connection *connection, TSchultraegerUmgebung umgebung,
                            QWidget *parent = nullptr);
    ~TFrm_SchultraegerExport() override;

    void FormShow();
    void cbxCryptOptChange();
    void chbxShowPWClick();
    void cbxWelcheDatenChange();
    void OrdnerWaehlen();
    // "Export starten"; true when the archive was written.
    bool ExportStarten();

    TSchultraegerExport &Export() { return *FExport; }

    QWidget *layMain = nullptr;
    QTableWidget *grdSchueler = nullptr;
    QGroupBox *grpSchueler = nullptr;
    QLineEdit *edOutputDir = nullptr;
    QToolButton *btnOutputDir = nullptr;
    QComboBox *cbxCryptOpt = nullptr;
    QLineEdit *edKennw = nullptr;
    QCheckBox *chbxShowPW = nullptr;
    QLineEdit *edMailAdr = nullptr;
    QComboBox *cbxWelcheDaten = nullptr;
    QPushButton *btnStart = nullptr, *btnClose = nullptr;
    QLabel *lblTabelle = nullptr;

    static QString RegistryPfad() { return QStringLiteral("Software\\Tessil3000"); }

private:
    TSchultraegerUmgebung FUmgebung;
    std::unique_ptr<TSchultraegerExport> FExport;
};
