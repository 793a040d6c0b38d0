#pragma once

// "Export für BAN-Portal": section and file chosen, the file written by banexport::TBanExport;
// the dialog closes after the export in every case. What it needs of the program (sections,
// current section, rights, regulation options) comes through TBanDialogUmgebung.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace db {
class Connection;
}

struct TBanDialogUmgebung
{
    std::function<QList<QPair<int, QString>>()> abschnitte; // ID and text, newest first
    std::function<int()> aktAbschnitt;
    std::function<bool(int)> darf;
    std::function<bool()> berufskolleg;                                 // own school of the form BK or SB
    std::function<std::optional<QString>(const QString &)> abgangsartB; // none when no option has the key
};

class TFrm_ExportBAN : public QDialog
{
    Q_OBJECT
public:
    TFrm_ExportBAN(db::Connection *connection, TBanDialogUmgebung umgebung, QWidget *parent = nullptr);

    QLabel *Label1;
    QComboBox *edSchuljahr;
    QLineEdit *edFilename;
    QToolButton *btnFilename;
    QPushButton *btnExport;
    QPushButton *btnAbbrechen;

    // The file dialog of edFilename; true when a name was accepted.
    bool edFilenameDialog();
    void btnExportClick();

private:
    db::Connection *FConnection;
    TBanDialogUmgebung FUmgebung;
};
