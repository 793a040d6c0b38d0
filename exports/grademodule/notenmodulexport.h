#pragma once

// One run of the grade-module export: for every chosen teacher the administration server's JSON
// document of the teacher's grades, encrypted into "<Kürzel><Suffix>_<Jahr>_<Abschnitt>.nm3" in the
// output folder, then (when asked) one mail per file. The plain JSON never lands in the output
// folder: it is fetched into an owner-only temporary folder inside the private folder and deleted
// after the encryption. Schools of the form BA take the file route instead: the program writes
// each teacher's keyed file "<Kürzel>_<Jahr>_<Abschnitt><Suffix>.zvq" itself from the school
// database (TNotenExportImport) and sends nothing. Used by the export dialog and by
// "tessil-export notenmodul".

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}
namespace rest {
class TTessilRESTHandler;
}

struct TNotenmodulMail
{
    QString Name; // "Nachname, Vorname"
    QString Adresse;
    QString Anhang; // the ".nm3" file
};

class QProgressBar;
class QStatusBar;

class TNotenmodulExport
{
public:
    TNotenmodulExport(db::Connection &conn, rest::TTessilRESTHandler &client);
    // Without a server client: only the file route can run.
    explicit TNotenmodulExport(db::Connection &conn);

    // Set before Ausfuehren.
    QString Schulform; // abbreviation of the own school's form
    int Schuljahr = 0;
    int Abschnitt = 0;
    QString Ordner; // output folder
    QString Suffix; // appended to the abbreviation as it stands
    bool MailVersenden = false;
    bool DienstlicheMailAdresseBenutzen = false;
    QString MailText;
    QString Kennwort;      // encryption password; empty: the installation's grade-file password
    QString ArbeitsOrdner; // where the plain JSON lives for a moment; empty: the private folder
    // File route: the school's term layout and the options of the file.
    int Schulnr = 0;
    int AnzahlAbschnitte = 0;
    int AnzJGS_Jahr = 0;
    bool FachlehrerExport = true;
    bool KlassenlehrerExport = false;
    bool StvKlassenlehrerExport = false;
    bool ZuweisungExport = false;
    bool MahnungenSperren = false;
    bool FehlstundenErlaubt = true;
    bool ErweiterteNotenSI = false;
    bool ZeigeFachMemo = false;
    bool ZeugnisVorlagenExportieren = false;
    int FehlzeitenBerechnungsmodusS1 = 0, FehlzeitenBerechnungsmodusS2 = 0;
    int MaxZB = 0, MaxLELS = 0, MaxASV = 0, MaxESF = 0;
    QString Jahrgang_IDs; // grade-level IDs, comma-separated; empty: all
    QString Klassen;      // quoted class names, comma-separated; empty: all
    QString Vorlage;      // tests: their own template; empty: "Vorlagen/ZVQ.sqlite" beside the program
    // The module's password hash of a teacher; unset: none is written.
    std::function<QString(qint64)> KennwortHash;
    QProgressBar *ProgressBar = nullptr; // the file route's own progress per step
    QStatusBar *StatusBar = nullptr;
    // Progress (done, total) and status texts; optional.
    std::function<void(int, int)> Fortschritt;
    std::function<void(const QString &)> Status;
    // Sends one mail; unset: by SMTP when the school sends so, else through the desktop's mail
    // program. False when the mail was not sent (the mail functions report why).
    std::function<bool(const TNotenmodulMail &)> MailSenden;

    static QString MailBetreff() { return QStringLiteral("Tessil-Notendatei"); }
    // The mail text used when the school stored none; `downloadSeite` is the address of the page.
    static QString StandardMailText(const QString &downloadSeite);
    // True for the school forms whose files the program writes itself (".zvq").
    static bool IstDateiRoute(const QString &schulform);

    // Checks the output folder, then writes every teacher's file; false when nothing was tried
    // (FehlerMeldungen holds why). Teachers are IDs of K_Lehrer in the wanted order.
    bool Ausfuehren(const QList<qint64> &lehrerIds);

    // Results of the last run.
    int AnzahlDateien = 0;
    QStringList Dateien;          // the ".nm3" (file route: ".zvq") files written
    int AnzahlLeistungsdaten = 0; // file route: grade rows written
    int AnzahlSchueler = 0;       // file route: students exported
    QStringList FehlerMeldungen;  // one line per teacher that failed, and per failed mail
    QList<TNotenmodulMail> Mails; // queued mails, in order
    int MailsVersendet = 0;

    // "Es wurden %d Notendateien erzeugt"; on the file route "Es wurden %d Leistungsdatensätze von
    // %d Schülern exportiert" or "Es wurden keine Leistungsdatensätze gefunden".
    QString Zusammenfassung() const;
    bool DateiRoute() const { return IstDateiRoute(Schulform); }

private:
    bool standardMail(const TNotenmodulMail &m);
    bool dateiRoute(const QList<qint64> &lehrerIds);

    db::Connection &m_conn;
    rest::TTessilRESTHandler *m_client = nullptr;
};
