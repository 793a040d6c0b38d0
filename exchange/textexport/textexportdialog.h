#pragma once

// The text export docked in the main window ("Datenexport"): data kind, the fields to write in their
// order, separators and output words, the output file, the certificate tab and the mail merge. The
// writing is TTextExportLauf's; what the dialog needs of its neighbours (server lists, student list,
// teacher list, rights, folders, progress bar) comes through TTextExportUmgebung.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "exchange/tessilexport.h"
#include "exchange/textexport/textexporteinstellungen.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TDualList;
class TLehrer;
class TZeugnisTab;

namespace db {
class Connection;
}
namespace rest {
class TDM_REST;
}

struct TTextExportUmgebung
{
    // Fills mtblDatenart and mtblTextExport of the module from the server (failures leave them empty).
    std::function<void(rest::TDM_REST &)> listenHolen;
    rest::TDM_REST *kataloge = nullptr; // none: the program's module
    // The main list's SQL with its bound values, and its rows for the grid (name, class).
    std::function<TSQLMitWerten()> schuelerAbfrage;
    std::function<QList<QPair<QString, QString>>()> schuelerZeilen;
    // While the returned object lives, the student object is in its automatic state with its
    // controls disabled.
    std::function<std::shared_ptr<void>()> schuelerRuhigstellen;
    std::function<TLehrer *()> lehrer;
    std::function<QList<QPair<int, QString>>()> abschnitte; // ID and text, newest first
    std::function<int()> aktAbschnitt;
    std::function<QString()> schulform;
    // Rights of the signed-in user; false without one.
    std::function<bool(int)> darf;
    std::function<bool()> zentral;
    std::function<QString()> privatOrdner, gruppenOrdner;
    // The mail merge (default: WordSerienbriefStarten).
    std::function<bool(const QString &datenquelle, const QString &vorlage)> serienbrief;
    QProgressBar *progress = nullptr;
};

class TFrm_TextExpOrt : public QWidget
{
public:
    TFrm_TextExpOrt(db::Connection *connection, TTextExportUmgebung umgebung, QWidget *parent = nullptr);
    ~TFrm_TextExpOrt() override;

    void FormShow();
    void FormClose();
    void ledDatenartCloseUp();
    void FelderListeFuellen();
    void VerschiebenInAuswahl(int schritt);
    void edExpOrtFileBeforeDialog();
    // After the file choice: extension, Unicode box, mail-merge box.
    void edExpOrtFileAfterDialog(bool excelFilter = false);
    void btnExpOrtFileClick();
    void btnFeldZuordnungClick();
    void btnFZClick();
    void btnSaveTemplateClick();
    void btnLoadTemplateClick();
    // "Export starten"; true when the file was written.
    bool btnStArtClick();

    // Controls -> settings and back.
    TTextExportEinstellungen Einstellungen() const;
    void EinstellungenSetzen(const TTextExportEinstellungen &einstellungen);

    // Whether the user may export the kind (42: student kinds, 43: "Lehrer"; fail closed).
    bool DatenartErlaubt(const QString &datenartKrz) const;
    QString DatenartKrz() const;
    QString FSchuelerIDs() const;

    QWidget *layMain = nullptr;
    QComboBox *ledDatenart = nullptr;
    QTabWidget *pcSeiten = nullptr;
    TDualList *dlExpOrt = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    QLineEdit *edSeparator = nullptr, *edTextQuota = nullptr, *edTrue = nullptr, *edFalse = nullptr,
              *edWeibl = nullptr, *edMaennl = nullptr, *edDivers = nullptr, *edOA = nullptr;
    QGroupBox *rgRPDateFormat = nullptr;
    QButtonGroup *rgDatumsformat = nullptr;
    QCheckBox *chbxDateInQuota = nullptr, *chbxFieldDescr = nullptr, *chbxUnicode = nullptr,
              *chbxStArtWord = nullptr;
    QLineEdit *edExpOrtFile = nullptr, *edFeldZuordnungsdatei = nullptr;
    QToolButton *btnExpOrtFile = nullptr, *btnFeldZuordnungsdatei = nullptr, *btnFZ = nullptr;
    TZeugnisTab *tsZeugnis = nullptr;
    QGroupBox *grbxAuswahl = nullptr;
    QTableWidget *grdSchueler = nullptr;
    QPushButton *btnSaveTemplate = nullptr, *btnLoadTemplate = nullptr, *btnStArt = nullptr;
    QProgressBar *ProgressBar = nullptr;

    // The last run's lookup errors (shown after it).
    const QStringList &LetzteFehler() const { return m_fehler; }

private:
    // The settings without the certificate tab's own (what that tab asks for).
    TTextExportEinstellungen allgemeineEinstellungen() const;
    void datenartenAnzeigen();
    bool zeugnisTabErlaubt() const;

    db::Connection *FCon;
    TTextExportUmgebung FUmgebung;
    mutable QString m_schuelerIds;
    mutable bool m_idsGebaut = false;
    QStringList m_fehler;
    bool m_laeuft = false;
};
