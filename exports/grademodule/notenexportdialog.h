#pragma once

// "Export an das Notenmodul", docked in the main window: the teachers to export (check marks and
// highlight independent), the options, the mail text and the output folder. The run is
// TNotenmodulExport's; what the dialog needs of the program (own school, server client, mail
// settings, stored texts, remark rows) comes through TNotenExportUmgebung, which the mode form fills.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace db {
class Connection;
}
namespace rest {
class TTessilRESTHandler;
}

struct TNotenExportUmgebung
{
    std::function<QString()> schulform; // abbreviation, e.g. "GY"
    std::function<int()> schulnr;
    std::function<int()> aktSchuljahr, aktAbschnitt, aktAbschnittID, anzahlAbschnitte, anzJGSJahr;
    std::function<rest::TTessilRESTHandler *()> client;
    std::function<bool()> smtpMail;                 // the school sends by SMTP
    std::function<bool()> dienstlicheAdresse;       // DienstlicheMailAdresseBenutzen
    std::function<QString()> gespeicherterMailText; // text number 1
    std::function<QString()> downloadSeite;
    std::function<void(QProgressBar *)> bemerkungenAnlegen; // remark rows of the current sections
    std::function<QString(const QString &)> sortierung;     // ORDER BY of "Lehrer" / "Klassen"
    QString kennwort;                                       // tests: their own encryption password
    QString arbeitsOrdner;                                  // tests: the private folder
    QString vorlage;                                        // tests: the file route's template
    std::function<bool(const QString &adresse, const QString &anhang)> mailSenden; // tests
};

class TFrm_NotenExpOrt : public QWidget
{
public:
    TFrm_NotenExpOrt(db::Connection *connection, TNotenExportUmgebung umgebung, QWidget *parent = nullptr);
    ~TFrm_NotenExpOrt() override;

    void FormShow();
    // Stores the output folder; always true.
    bool FormCloseQuery();
    void btnStArtClick();
    void edCopyDirButtonClick();
    void chbxKlassenLehrerClick();
    void chbxKeineFachlehrerClick();

    // The five commands of each list's pop-up menu.
    enum class Auswahl { AlleAn, AlleAus, AusgewaehlteAn, AusgewaehlteAus, Komplement };
    static void Anwenden(QListWidget *liste, Auswahl was);

    QWidget *layMain = nullptr;
    QTabWidget *pcAuswahl = nullptr;
    QWidget *tsLehrer = nullptr, *tsJG = nullptr, *tsKlassen = nullptr;
    QListWidget *chlbxLehrer = nullptr, *chlbxJG = nullptr, *chlbxKlassen = nullptr;
    QMenu *pumLehrer = nullptr, *pumJG = nullptr, *pumKlassen = nullptr;
    QTabWidget *pcOptionen = nullptr;
    QLineEdit *edSufFix = nullptr;
    QCheckBox *chbxKlassenLehrer = nullptr, *chbxStVKlassenLehrer = nullptr, *chbxKeineFachlehrer = nullptr,
              *chbxPW = nullptr, *chbxMahnungSperren = nullptr, *chbxFehlstundenErlaubt = nullptr,
              *chbxZuweisungen = nullptr, *chbxZeugnisVorlagenExpOrtieren = nullptr, *chbxEMail = nullptr;
    QCheckBox *chbxLeistungsDaten = nullptr, *chbxTeilleistungen = nullptr, *chbxFoerdermassmahmen = nullptr,
              *chbxZP10_BKA = nullptr;
    QPlainTextEdit *memEMailText = nullptr;
    QLineEdit *edCopyDir = nullptr;
    QToolButton *btnCopyDir = nullptr;
    QPushButton *btnStArt = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QStringList slKuerzel; // abbreviation of teacher item i

    // Results of the last run (tests, and the summary).
    int LetzteAnzahlDateien = -1;
    QStringList LetzteFehler;

private:
    void ExportDurchfuehren();
    QListWidget *liste(QWidget *seite, const QString &gruppe, const QString &name, QMenu *&menue);

    db::Connection *m_conn;
    TNotenExportUmgebung m_u;
};
