#pragma once

// "Programm-Einstellungen": the program's options form. It edits the in-memory settings (they
// reach the server when the main window closes) and writes at once only the style choice, the
// school row's team-teaching flag, the three stored texts, the user's e-mail account data and the
// created document folders. The mode switcher docks its panel "sbMain" in the settings mode;
// OptionenDialogZeigen shows it as a dialog of its own.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "mainwindow/options/dokumentenordneranlage.h"
#include "mainwindow/options/optionenlogik.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TGridFieldSelector;
class TIconHandler;
class TModusFormular;
struct TModusKontext;
class TMtnUser;
class TTessilSettings;
class TTextDateien;

namespace db {
class Connection;
class MemTable;
} // namespace db

namespace optionen {

// The user's e-mail account as the account dialog edits it.
struct TEmailKontoDaten
{
    bool SmtpFelderZeigen = false; // the SMTP panel is shown while SMTP is on
    bool LoginNoetig = false;      // the administrator ini asks for an SMTP login
    QString Absendername;
    QString Absenderadresse;
    QString SmtpBenutzer;
    QString SmtpKennwort; // masked in the dialog, never logged
    QStringList Signatur;
};
// The account dialog; true when it closed with OK and something changed. The e-mail module
// registers it; until then the button stays hidden.
using TEmailKontoDialog = std::function<bool(QWidget *parent, TEmailKontoDaten &daten)>;
void EmailKontoDialogRegistrieren(TEmailKontoDialog dialog);
// The registered dialog (tests put it back).
TEmailKontoDialog EmailKontoDialog();
bool EmailKontoDialogRegistriert();

// "Bei Neueingabe prüfen, ob Schülername schon vorhanden": for this run only, off at each start.
bool &SchuelerNamenPruefen();
// "Mindestnote für geholte Fächer": for this run only.
QString &MindestnoteGeholteFaecher();

// What the form works on; empty members are taken from the program's globals.
struct TOptionenKontext
{
    TTessilSettings *Einstellungen = nullptr;
    TMtnUser *Benutzer = nullptr;
    // Rights of the signed-in user; unset: the signed-in program user (none signed in: no right).
    std::function<bool()> IstAdmin;
    std::function<bool(int recht)> Darf;
    bool Angedockt = false; // docked by the mode switcher: page choice enters the settings mode
    db::Connection *Verbindung = nullptr;
    TIconHandler *Symbole = nullptr;           // none: the built-in set names
    TGridFieldSelector *Spaltenwahl = nullptr; // the student grid's column chooser
    TTextDateien *Texte = nullptr;
    db::MemTable *Fachgruppen = nullptr;
    QString Schulform;                // empty: the settings' school form
    std::optional<bool> HatOberstufe; // upper secondary level; unset: the own school's
    QString Abschnitt, Schuljahr;     // current section and year; empty: the own school's
    // Closes the main window normally after the restart question; unset: the top window closes.
    std::function<void()> ProgrammBeenden;
    std::function<void()> SchuelerNeuLaden;
    // Progress of the folder creation; anzahl 0 hides the bar.
    std::function<void(int position, int anzahl)> Fortschritt;
    std::function<void()> StatistikFelderMarkieren;
    std::function<void()> SpaltenNeuAufbauen;
    // Reloads the subject-group catalogue from the server; unset: the program's client.
    std::function<bool()> FachgruppenNeuLaden;
};

class Tfrm_TessilOptionen : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_TessilOptionen(const TOptionenKontext &kontext = {}, QWidget *parent = nullptr);
    ~Tfrm_TessilOptionen() override;

    // Shows the page of a backstage index (and enters the settings mode when it is not current).
    void SelectMode(int index);
    TOptionenSeite AktuelleSeite() const { return m_seite; }
    // Fills every control from the settings.
    void Load();
    // Writes every control back; false with a message when a number field is wrong (then nothing
    // is written at all).
    bool Save();
    // The show handler: Load and the dependent visibilities.
    void FormShow();
    // The close query: Save, then the main window's statistics marks; false keeps the form open.
    bool FormCloseQuery();
    bool GlobaleSeitenSichtbar() const { return m_global; }

    // Handlers (public for the tests).
    void StilGeaendert();
    void EmailVerfahrenGewaehlt();
    void EmailKontoBearbeiten();
    void EinstellungenZuruecksetzen();
    void DokumentenordnerAnlegen();
    void FarbenZuruecksetzen();
    void FarbeWaehlen(int zeile);
    void LayoutAnpassen();

    // Individual page.
    QCheckBox *chbxAutoIndividual, *chbxGridRowLines, *chbxGridColLines, *chbxAutoEditDisabled,
        *chbxKurslehrer, *chbxStatusWechsel, *chbxCloseConfirm, *chbxSchnellfilter, *chbxFoto;
    QComboBox *cbxStil, *cbxSymbole;
    QPushButton *btnStatistikFarbe;
    QPushButton *btnReset, *btnEmailKonto;
    QGroupBox *gbSpalten;
    QListWidget *lstSpalten;
    QTabWidget *pcIndividuell;
    QLineEdit *edtQACaption[10];
    QLineEdit *edtQAVorlage[10];
    // Global general page.
    QCheckBox *chbxDatumPruefen, *chbxNamePruefen, *chbxGeburtsort, *chbxStaatAdjektiv, *chbxTelefon,
        *chbxExterne, *chbxPrivateStatistik, *chbxTeamTeaching, *chbxAbiGesperrt, *chbxErzieher;
    QLineEdit *edtBeginnNummern, *edtTelVorwahl, *edtMaxPixel, *edtBackup;
    QCheckBox *chbxGewichtung, *chbxFachMemo, *chbxFehlzeiten, *chbxFoerder, *chbxWeitereAdressen,
        *chbxGridLayout, *chbxSchuljahrWarnen, *chbxKAoA, *chbxQuartal, *chbxVermerke;
    QCheckBox *chbxWVStart;
    QLineEdit *edtWVErledigt, *edtWVUeberfaellig;
    QLineEdit *edtKennwortLaenge;
    QComboBox *cbxKomplexitaet;
    QPlainTextEdit *memNachbarorte;
    // Subjects and grades page.
    QComboBox *cbxTLModus, *cbxFehlzeitenModus, *cbxFehlzeitenModusS2;
    QLabel *lblFehlzeitenModus, *lblFehlzeitenModusS2;
    QCheckBox *chbxErwNoten, *chbxAbgeschlFaecher, *chbxNotenAlle, *chbxNichtGemahnte5, *chbxDoppelteFaecher,
        *chbxNotenGesperrt;
    QLineEdit *edtMindestnote;
    QLabel *lblMindestnote;
    QLineEdit *edtMaxZB, *edtMaxASV, *edtMaxAUE, *edtMaxLELS, *edtMaxESF;
    QLabel *lblMaxESF;
    QTableWidget *grdFarben;
    QPushButton *btnFarbenReset;
    // Document page.
    QCheckBox *chbxDokVerwaltung, *chbxDokNeuaufnahme, *chbxDokAbgaenger;
    QLineEdit *edtDokVerzeichnis, *edtDokMaske, *edtZeugnisVerzeichnis;
    QPushButton *btnDokVerzeichnis, *btnDokMaske, *btnDokAnlegen, *btnZeugnisVerzeichnis;
    QLabel *lblDokVerzeichnis, *lblDokMaske;
    QProgressBar *pbDokumente;
    // E-mail page.
    QComboBox *cbxEmailVerfahren;
    QCheckBox *chbxBCC, *chbxSchulMail, *chbxDienstMail, *chbxSimpleMAPI, *chbxSSL, *chbxStartTLS;
    QGroupBox *gbSmtp;
    QLineEdit *edtSmtpServer, *edtSmtpPort;
    // Report page.
    QCheckBox *chbxAlleFaecher, *chbxReligion, *chbxSchnellzugriff, *chbxFastReportView;
    QLineEdit *edtSieAlter;
    // Texts and plug-ins.
    QPlainTextEdit *memTexte[3];
    QListWidget *lstPlugins;

    QTreeWidget *tvSeiten;
    QScrollArea *sbSeiten;
    QStackedWidget *stSeiten;
    QWidget *sbMain;

    // The outcome of the last folder creation.
    TOrdnerAnlageErgebnis LetzteOrdnerAnlage;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widest page's least width.
    int seitenMindestbreite() const;
    TTessilSettings *settings() const;
    TMtnUser *user() const;
    db::Connection *connection() const;
    TTextDateien *texte() const;
    db::MemTable *fachgruppen() const;
    QString schulform() const;
    bool istAdmin() const;
    bool recht(int id) const;
    bool darfGlobal() const;

    void aufbauen();
    QWidget *seiteIndividuell();
    QWidget *seiteAllgemein();
    QWidget *seiteFaecher();
    QWidget *seiteDokumente();
    QWidget *seiteEmail();
    QWidget *seiteReports();
    QWidget *seiteTexte();
    QWidget *seitePlugins();
    void seiteZeigen(TOptionenSeite seite);
    void sichtbarkeitenSetzen();
    void stileFuellen();
    void pluginsFuellen();
    void farbenFuellen();
    void emailGruppeAnpassen();
    void farbeAnzeigen();
    void baumKlick(QTreeWidgetItem *item);

    TOptionenKontext m_k;
    TOptionenSeite m_seite = TOptionenSeite::Individuell;
    bool m_seiteGesetzt = false;
    bool m_stilFuellen = false;
    bool m_global = false;
    qint32 m_statistikFarbe = 0;
    QList<QTreeWidgetItem *> m_knoten; // by TOptionenSeite
};

// The form of the settings mode as the mode switcher docks it (registered as "Tfrm_TessilOptionen").
std::unique_ptr<TModusFormular> OptionenModusFormularErzeugen(const TModusKontext &kontext);

// What the main window gives the form: its column chooser, the list reload and its closing.
TOptionenKontext KontextAusHauptfenster(QWidget *fenster);

// Shows the form as a dialog of its own on that page; its closing saves like the docked form.
void OptionenDialogZeigen(QWidget *parent, int index = 0);
// The backstage entry "Einstellungen": enters the settings mode and shows the page of the index.
void EinstellungenSeiteZeigen(int index);
// Takes the docked form's controls over (its close query) when it exists; the main window calls
// it before it saves the settings on closing. False when a wrong number kept them back.
bool OptionenUebernehmen();

} // namespace optionen
