#pragma once

// The database choice of the database administration: a connection file, or the entries of a
// new database (name, user, password twice, school number), with the import or migration file.

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QToolButton;
class QWidget;

namespace db {
class Dataset;
}

// One school of the state's school list, as the school-number box shows it.
struct TSchulnummerEintrag
{
    int SchulNr = 0;
    QString KurzBez;
    QString PLZ;
    QString Ort;
    QString Strasse;
};

enum TDBActionMode {
    amSelect,
    amRestoreFromSQlite,
    amImportFromSQlite,
    amMigrateFromMDB,
    amCreate,
    amDestroy
};

class Tfrm_Datenbankwahl : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_Datenbankwahl(QWidget *parent = nullptr);
    ~Tfrm_Datenbankwahl() override;

    static const char *const NeueDatenbank; // "<In neue Datenbank>"

    // Set by the caller before showing.
    TDBActionMode DBActionMode = amSelect;
    QString MainDir; // group data folder
    QString DBName;
    QString InfoText;
    QString StartDir; // start folder of the file choice
    // The state's schools for the school-number box. Without a list set before showing, a new
    // database takes the school list of the server-catalogue module (fetched when still empty).
    void setSchulListe(const QList<TSchulnummerEintrag> &schools);
    // The rows of a school list with the fields SchulNr, KurzBez, PLZ, Ort and Strasse.
    void setSchulListe(db::Dataset &schools);

    // Results after OK.
    bool IsNewDB() const;
    QString SelectedDBName() const;
    QString SelectedDBUser() const;
    QString SelectedDBPassword() const;
    QString SelectedOvrakServerURL() const;
    QString ImportFilename() const { return m_importFile; }
    QString SelectedConnectionFile() const { return m_currentFile; }
    int DBCount() const { return m_dbCount; }
    int SelectedSchulnr() const;

    // Fills the list and lays the dialog out for the mode (also done on showing).
    void prepare();
    // Selects an entry as a click does.
    void selectEntry(const QString &entry);
    // Takes an import or migration file (with the age question for old SQLite files).
    bool chooseImportFile(const QString &fileName);
    // The checks of OK in their order; false (after the message) keeps the dialog open.
    bool Validate();

    QLabel *lblInfo;
    QListWidget *lbDatenbanken;
    QToolButton *btnRefresh;
    QWidget *pnlDatei;
    QLabel *lblDatei;
    QLineEdit *edDatei;
    QPushButton *btnDatei;
    QGroupBox *grbxNeu;
    QLineEdit *edDBName;
    QLineEdit *edUser;
    QLineEdit *edPW1;
    QLineEdit *edPW2;
    QWidget *pnlSchulnr;
    QComboBox *cbSchulnr;
    QTableView *cbSchulnrListe; // the drop-down: "Schulnr.", "Kurzbez.", PLZ, Ort, "Straße"
    QPushButton *btnUebernehmen;
    QPushButton *btnAbbrechen;
    QStatusBar *StatusBar;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillList();
    void entryClicked();
    void browseFile();
    void setStatus(const QString &kind, const QString &database);
    void fitNewDatabaseHeight();

    QString m_currentFile;
    QString m_importFile;
    int m_dbCount = 0;
    QString m_fileDBName, m_fileUser, m_filePassword, m_fileServerUrl;
    bool m_prepared = false;
    bool m_schulListeGesetzt = false;
    QStandardItemModel *m_schulen;
};
