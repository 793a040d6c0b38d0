#pragma once

// "Export für Pellago", docked in the main window: the students of the main list, the options,
// the output folder and the archive password, and the protocol. The run is TPellagoExport's;
// while it lasts, Laeuft() is true and the main window must not leave the mode.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "exports/platform/pellagoinhalt.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace db {
class Connection;
}

class TFrm_Pellago_Export : public QWidget
{
public:
    // The connection is the dialog's TessilConnection.
    explicit TFrm_Pellago_Export(db::Connection &connection, QWidget *parent = nullptr);
    ~TFrm_Pellago_Export() override;

    // --- set by the main window before FormShow
    QString GroupDir;
    QString PrivateDir;
    int Schulnr = 0;
    TPellagoAuswahl SQLString; // the main list's condition with its bound values
    QString TessilVersion;
    QString Namespace;
    TPellagoSchullisten Schullisten;
    QPointer<QProgressBar> MainProgressBar; // none: the dialog's own bar

    void FormShow();
    void btnExportClick();
    void chbxAktAuswahlClick();
    void edOutDirBeforeDialog();
    // Stores the folder and gives the main layout back to the form.
    void FormClose();
    bool Laeuft() const { return m_laeuft; }

    static QString RegistrySchluessel(); // "Software\Tessil2000\Pellago_Export"

    QWidget *layMain = nullptr;
    QGroupBox *gbSchueler = nullptr;
    QTableWidget *grdSchueler = nullptr;
    QCheckBox *chbxAktAuswahl = nullptr, *chbxExterne = nullptr, *chbxSLDaten = nullptr,
              *chbxPersonenGruppen = nullptr, *chbxBeurlaubt = nullptr;
    QComboBox *cbSchuljahr = nullptr, *cbAbschnitt = nullptr;
    QLineEdit *edOutDir = nullptr;
    QToolButton *btnOutDir = nullptr;
    QLineEdit *edPW1 = nullptr, *edPW2 = nullptr;
    QGroupBox *gbProtokoll = nullptr;
    QLabel *lblSchritt = nullptr;
    QPlainTextEdit *memProtokoll = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnExport = nullptr;

    TPellagoExport &Export() { return *m_export; }
    QString LetztesArchiv; // the archive of the last successful run (tests)

private:
    void schuelerLaden();
    QProgressBar *balken() const;

    db::Connection &m_conn;
    std::unique_ptr<TPellagoExport> m_export;
    bool m_laeuft = false;
};
