#pragma once

// "Datenexport für IServ / Pellago LMS (CSV) / SDS (MNS-Pro)", docked in the main window: the
// student statuses and classes on the left, one page per platform on the right, the progress bar
// with its result label below. The dialog collects the choices, makes missing user names and
// initial passwords (TZugangsdatenLauf) and runs TLernplattformExporter; its settings are kept
// per user and platform kind in the registry store.
//
// Initial passwords reach a file only on the explicit choice, and then only inside an archive
// encrypted with AES-256 whose password is asked for each run and never kept.

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "exports/platform/lernplattformtypes.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSettings;
class QStackedWidget;
class QAction;
class TLernplattformExporter;
class TUsernameGenerator;

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace rest {
class TTessilRESTHandler;
}

class TFrmWeitereExporte : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmWeitereExporte(db::Connection &connection, QWidget *parent = nullptr);
    ~TFrmWeitereExporte() override;

    // --- set before FormShow
    TLernplattformArt LernplattformArt() const { return m_art; }
    void SetLernplattformArt(TLernplattformArt art);
    int SJA_ID = 0;
    int Schulnr = 0;
    QString DBFormat;
    bool SchulEmailVerwenden = false;
    bool DienstEmailVerwenden = false;
    // The server's student statuses; none: the program's catalogue table.
    db::Dataset *StatusTabelle = nullptr;
    // Where the generator takes the replacement table; none: the program's client and table.
    rest::TTessilRESTHandler *RestClient = nullptr;
    db::Dataset *UnicodeTabelle = nullptr;

    // --- events
    void FormShow();
    // Saves the settings and frees generator and exporter; closing is always allowed.
    bool FormCloseQuery();
    void FormClose() {}
    void btnIServExpSClick();
    void btnIservExpLClick();
    void btnPellagoBenutzerErzeugenClick();
    void btnPellagoExportClick();
    void btnTeamsBenutzerErzeugenClick();
    void btnTeamsExpClick();
    void lcbxTeamsKeyValueChanged();
    void rbtnIServZeichenClick();
    void clbxStatusClickCheck();
    void mniSelAllClick();
    void mniUnselAllClick();
    void minToggelSelClick();

    // --- operations
    void ListenFuellen();
    void EinstellungenLesen();
    void EinstellungenSpeichern();
    QString StatusListeHolen() const;
    QString KlassenIDListeHolen() const;
    void SDSPlattformWaehlen();
    bool CredentialsErzeugenLMS();
    bool CredentialsErzeugenSDS();
    void BenutzerOptionenSpeichern();

    // "SOFTWARE\Tessil3000\WeitereExporte\" and the kind's name.
    static QString RegistrySchluessel(TLernplattformArt art);
    bool BenutzernamenHolen = true;
    bool Laeuft() const { return m_laeuft; }
    // The archive of the last run with initial passwords (tests).
    QString LetztesArchiv;

    // --- controls
    QWidget *layMain = nullptr;
    QGroupBox *gbStatus = nullptr, *gbKlassen = nullptr;
    QListWidget *clbxStatus = nullptr, *clbxKlassen = nullptr;
    QAction *mniSelAll = nullptr, *mniUnselAll = nullptr, *minToggelSel = nullptr;
    QStackedWidget *pcExporte = nullptr;
    QWidget *tsIServ = nullptr, *tsPellago = nullptr, *tsTeams = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *lblErgebnis = nullptr;

    // IServ
    QComboBox *lcbxIServ = nullptr;
    QCheckBox *chbxIServKlassen = nullptr, *chbxIServKurse = nullptr;
    QComboBox *cbIServTeil1 = nullptr, *cbIServTeil2 = nullptr;
    QLineEdit *edIServTeil3 = nullptr;
    QRadioButton *rbtnIServLeer = nullptr, *rbtnIServZeichen = nullptr;
    QLineEdit *edIServZeichen = nullptr;
    QGroupBox *gbIServLehrkraefte = nullptr;
    QRadioButton *rbIServNurKL = nullptr, *rbIServAlleL = nullptr;
    QCheckBox *chbxIServKopfzeile = nullptr, *chbxIServUTF8 = nullptr;
    QButtonGroup *rgIServIDVerfahren = nullptr;
    QRadioButton *rbIServNurID = nullptr, *rbIServIDSchulnr = nullptr;
    QCheckBox *chbxIServIdentNr = nullptr, *chbxIServSuffixL = nullptr;
    QLineEdit *edIServSchuelerDatei = nullptr, *edIServLehrerDatei = nullptr;
    QPushButton *btnIServExpS = nullptr, *btnIservExpL = nullptr;

    // Pellago LMS
    QComboBox *lcbxPellago = nullptr;
    QPushButton *btnPellagoBenutzerErzeugen = nullptr;
    QCheckBox *chbxPellagoUeberschreiben = nullptr;
    QCheckBox *chbxPellagoKlassen = nullptr, *chbxPellagoKurse = nullptr;
    QRadioButton *rbPellagoNurKL = nullptr, *rbPellagoAlleL = nullptr;
    QCheckBox *chbxPellagoSchueler = nullptr, *chbxPellagoLehrer = nullptr, *chbxPellagoKennwort = nullptr;
    QLineEdit *edPellagoDatei = nullptr;
    QPushButton *btnPellagoExport = nullptr;

    // School Data Sync
    QComboBox *lcbxTeams = nullptr;
    QComboBox *cbTeamsNamensfolge = nullptr;
    QLineEdit *edTeamsZeichenVorname = nullptr, *edTeamsZeichenNachname = nullptr,
              *edTeamsZeichenBenutzer = nullptr, *edTeamsZeichenKennwort = nullptr;
    QCheckBox *chbxTeamsErsterVorname = nullptr, *chbxTeamsErsterNachname = nullptr,
              *chbxTeamsSonderzeichen = nullptr;
    QLineEdit *edTeamsTrennzeichenName = nullptr, *edTeamsSuffixS = nullptr, *edTeamsSuffixL = nullptr;
    QPushButton *btnTeamsBenutzerErzeugen = nullptr;
    QCheckBox *chbxTeamsUeberschreiben = nullptr;
    QCheckBox *chbxTeamsKlassen = nullptr, *chbxTeamsKurse = nullptr;
    QComboBox *cbTeamsTeil1 = nullptr, *cbTeamsTeil2 = nullptr;
    QLineEdit *edTeamsTeil3 = nullptr;
    QRadioButton *rbtnTeamsLeer = nullptr, *rbtnTeamsZeichen = nullptr;
    QLineEdit *edTeamsZeichen = nullptr;
    QLineEdit *edTeamsVerzeichnis = nullptr, *edTeamsCSVTrenner = nullptr;
    QCheckBox *chbxTeamsKennwort = nullptr;
    QPushButton *btnTeamsExp = nullptr;

    TUsernameGenerator *Generator() const { return m_generator.get(); }

private:
    struct Plattform
    {
        int ID = 0;
        QString Bezeichnung, SuffixLehrer, SuffixSchueler;
    };
    void plattformenLaden();
    const Plattform *plattform(int id) const;
    static int plattformId(const QComboBox *lookup);
    void generatorAnlegen();
    bool generatorNeu(int plattformId);
    bool credentialsLauf(int plattformId);
    bool ueberschreibenFragen(int plattformId, TLernplattformArt art);
    void iservExport(bool schueler);
    void ergebnis(const QString &text);
    void sperren(bool an);
    void rechteAnwenden();
    void lesenSeite(QSettings &s);
    void schreibenSeite(QSettings &s) const;

    db::Connection &m_conn;
    TLernplattformArt m_art = lpIServ;
    QList<Plattform> m_plattformen;
    std::unique_ptr<TUsernameGenerator> m_generator;
    std::unique_ptr<TLernplattformExporter> m_exporter; // School Data Sync and the overwrite flow
    bool m_laeuft = false;
    bool m_ersetzungGemeldet = false;
};
