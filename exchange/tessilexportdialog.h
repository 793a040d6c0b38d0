#pragma once

// The exchange export docked in the main window ("Datenexport"): folder, options, the data
// kinds to write and the section range; the students are those of the main student list. The
// writing is TTessilExport's; what the dialog needs of its neighbours (student list, sections,
// own school, rights, progress bar) comes through TExportDialogUmgebung, which the main
// window's mode form fills.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "exchange/tessilexport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace db {
class Connection;
}

struct TExportDialogUmgebung
{
    // The main list's SQL with its bound values, and its rows for the grid (name, class).
    std::function<TSQLMitWerten()> schuelerAbfrage;
    std::function<TSQLMitWerten()> schuelerAbfrageEinfach;
    std::function<QList<QPair<QString, QString>>()> schuelerZeilen;
    // Sections (ID, text) in school-year order and the current one.
    std::function<QList<QPair<int, QString>>()> abschnitte;
    std::function<int()> aktAbschnitt;
    std::function<bool()> hatSI, hatSII;
    std::function<QString()> schulform;
    std::function<int()> schulnr;
    // Rights of the signed-in user; false without one.
    std::function<bool(int)> darf;
    QProgressBar *progress = nullptr;
};

class TFrm_TessilExport : public QWidget
{
public:
    TFrm_TessilExport(db::Connection *connection, TExportDialogUmgebung umgebung, QWidget *parent = nullptr);
    ~TFrm_TessilExport() override;

    void FormShow();
    void ChbxClick();
    void AlleAus();
    void InfoZeigen();
    void OrdnerWaehlen();
    // "Export starten"; true when the export ran to its end.
    bool ExportStarten();

    TTessilExport &Exporter() { return *FExport; }

    QWidget *layMain = nullptr;
    QLineEdit *edOutputDir = nullptr;
    QToolButton *btnOutputDir = nullptr;
    QCheckBox *chbxDelExisting = nullptr, *chbxUTF8 = nullptr;
    QTableWidget *grdSchueler = nullptr;
    QPushButton *btnAlleAus = nullptr;
    QRadioButton *rbNormal = nullptr, *rbSchulwechsel = nullptr;
    QToolButton *btnInfo = nullptr;
    QCheckBox *chbxNurSichtbar = nullptr, *chbxAktAbschnitt = nullptr, *chbxKlasseHinzu = nullptr;
    QComboBox *edJahrVon = nullptr, *edJahrBis = nullptr;
    QPushButton *btnStart = nullptr;
    QLabel *lblTabelle = nullptr;
    // The data-kind boxes of both columns, in order; the kinds of each box.
    QList<QPair<QCheckBox *, QList<TImportExportDatenart>>> Datenboxen;
    QCheckBox *Box(TImportExportDatenart art) const;
    // The row of a box in the students' column.
    int RechteZeile(TImportExportDatenart art) const;

    static QString RegistryPfad() { return QStringLiteral("Software\\Tessil3000"); }

private:
    db::Connection *FCon;
    TExportDialogUmgebung FUmgebung;
    std::unique_ptr<TTessilExport> FExport;
    class QGridLayout *FRechts = nullptr;
    int FAbiZeile = -1, FGsZeile = -1;
};
