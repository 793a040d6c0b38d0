#pragma once

// The report explorer "Formularverwaltung": the folder tree below a top folder, the files of the
// chosen folder, and the actions on templates (print, preview, copy, move, rename, delete, fonts,
// source text). The main window docks its panel "layMain" in the two report modes.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "reports/explorer/explorerdateien.h"

class QAction;
class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QStandardItemModel;
class QItemSelectionModel;
class QToolBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace reports {

struct TExplorerTerm
{
    int id = 0;
    QString text;
};

class TTessilExplorer : public QWidget
{
    Q_OBJECT
public:
    explicit TTessilExplorer(QWidget *parent = nullptr);
    ~TTessilExplorer() override;

    // What the explorer asks of the program; the defaults read the signed-in user, the report
    // modules and the settings. Tests replace them.
    std::function<bool(int recht)> RechtPruefen;
    std::function<QList<TExplorerTerm>()> TermeLesen;
    std::function<int()> SchulTerm;                  // the school's current term
    std::function<void(int id)> TermUebernehmen;     // the report data's term
    std::function<int()> HauptfensterBreite;         // caps the restored column widths
    std::function<bool()> FastReportView;
    std::function<void(const QString &datei, const QString &geraet)> Drucken;
    std::function<void(const QString &ordner)> OrdnerGewaehlt; // the current template folder

    QString Topdir() const { return m_dateien.TopDir(); }
    void SetTopdir(const QString &dir);
    bool DarfAEndern() const { return FDarfAEndern; }
    void SetDarfAEndern(bool on);
    bool RepOrtsLoeschen() const { return FRepOrtsLoeschen; }
    void SetRepOrtsLoeschen(bool on);
    QString LastDir() const { return FLastDir; }
    void SetLastDir(const QString &dir) { FLastDir = dir; }
    void SetSchuljahresabschnitts_ID(int id);
    // Stores the remembered values and stops storing them automatically.
    void Save();
    // The show handler: remembered values, sorting, the report data requeried.
    void FormShow();
    void TermeNeuLesen();

    QWidget *Panel() const { return m_layMain; }
    QAction *Aktion(const QString &name) const;
    QList<QAction *> ToolbarAktionen() const;
    QString AktuellerOrdner() const;
    QStringList AusgewaehlteDateien() const;
    QStringList DateiNamen() const; // of the list, in its order
    bool OrdnerWaehlen(const QString &path);
    void DateienWaehlen(const QStringList &namen);
    QStringList OrdnerImBaum() const; // folder paths of the tree, in tree order
    QTreeWidget *Baum() const { return m_baum; }
    QComboBox *Terme() const { return m_terme; }
    QMenu *PopupFuerAuswahl() const;
    bool ListenAnsicht() const;
    TSortType SortType() const { return FSortType; }
    bool Aufsteigend(TSortType art) const;
    int Spaltenbreite(int spalte) const;
    void SetSpaltenbreite(int spalte, int breite);
    QString StatusText() const;
    QString BaumStatus() const;

    // Keys of the file list, drops and column clicks go through the same handlers as the buttons.
    void TasteInListe(int key, Qt::KeyboardModifiers mods);
    bool DateienAblegen(const QStringList &dateien, const QString &ziel, bool kopieren);
    QStringList DesktopAblegen(const QStringList &dateien);
    void SpalteGeklickt(int spalte);
    // In-place renaming finished (the tree's or the list's editor).
    bool DateiUmbenennen(const QString &pfad, const QString &neuerName);
    bool OrdnerUmbenennen(const QString &pfad, const QString &neuerName);

    // The action handlers.
    void actCloseWindowExecute();
    void actRepOrtDruckenExecute();
    void actPreviewExecute();
    void actNeuerReportExecute();
    void actRepOrtBearbeitenExecute();
    void actEMailRepOrtExecute();
    void actNewFontExecute();
    void actFontSizeExecute();
    void actRepOrtKopierenExecute();
    void actCutExecute();
    void actPasteExecute();
    void actDeleteExecute();
    void actSourceCodeExecute();
    void actRAPExecute();
    void actRefreshFilesExecute();
    void actRequeryExecute();
    void actRefeshPrintersExecute();
    void actSETTINGSExecute();
    void actInfoDatenquellenExecute();
    void actInfoStdFormulareExecute();
    void actHilfeExecute();
    void actViewDetailsExecute();
    void actViewListExecute();
    void actNeuerOrdnerExecute();
    void actOrdnerUmbenennenExecute();
    void actOrdnerLoeschenExecute();
    void actRepOrtUmbenennenExecute();
    void actBescheinigungExecute();
    void actStammblattExecute();
    void DateiOeffnenExecute();

    // Runs an action by its name (the main window forwards its report actions); false if unknown.
    bool AktionAusfuehren(const QString &name);
    // Shows or hides the actions by rights and by the functions that are there.
    void AktionenAnpassen();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QAction *neueAktion(const char *name, const QString &caption, void (TTessilExplorer::*slot)());
    void aufbauen();
    bool darf(int recht) const;
    bool darfAendern(); // fail closed, with a message
    bool darfLoeschen();
    void ordnerEinlesen(QTreeWidgetItem *knoten, const QString &pfad, bool rekursiv);
    void knotenGewaehlt();
    void dateienAnzeigen();
    void baumStatusSetzen();
    QTreeWidgetItem *knotenFuer(const QString &path) const;
    QString einzigeVorlage(bool vorlageNoetig); // empty after its message
    void termGewaehlt(int index);
    void termAussehen();
    void menueSichtbarkeit();
    void einstellungenLesen();

    TExplorerDateien m_dateien;
    QString FTopDirShOrt;
    QString FLastDir;
    bool FDarfAEndern = true;
    bool FRepOrtsLoeschen = true;
    QStringList FSourceFileNames;
    QStringList FSourceDirs;
    bool FMove = false;
    QStringList FDropFiles;
    bool FCopyFiles = true;
    TSortType FSortType = stName;
    bool FNameSortAsc = true, FSizeSortAsc = true, FDateSortAsc = true;
    bool m_speichern = true;
    bool m_dateinameInBearbeitung = false;
    QList<TFileRec> m_liste;

    QWidget *m_layMain = nullptr;
    QMenuBar *m_menu = nullptr;
    QMenu *m_mnuBearbeiten = nullptr;
    QToolBar *m_toolbar = nullptr;
    QComboBox *m_terme = nullptr;
    QTreeWidget *m_baum = nullptr;
    QLabel *m_baumStatus = nullptr;
    QStackedWidget *m_ansichten = nullptr;
    QTreeView *m_details = nullptr;
    QListView *m_listView = nullptr;
    QStandardItemModel *m_model = nullptr;
    QItemSelectionModel *m_auswahl = nullptr;
    QLabel *m_status1 = nullptr;
    QLabel *m_status2 = nullptr;
    QMenu *m_popupVorlage = nullptr;
    QMenu *m_popupDatei = nullptr;
    QMenu *m_popupOrdner = nullptr;
    QAction *m_dateiOeffnen = nullptr;
    QList<QAction *> m_aktionen;
    QPoint m_dragStart;
};

// The one explorer of the program run, while it exists.
TTessilExplorer *TessilExplorer();

// The terms of the report data (also the main window's report term chooser lists them) and the
// school's current term; empty and 0 while the report modules do not exist.
QList<TExplorerTerm> ReportTerme();
int ReportSchulTerm();

} // namespace reports
