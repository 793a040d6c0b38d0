#pragma once

// One run of the grade-module export: for every chosen teacher the administration server's JSON
// document of the teacher's grades, encrypted into "<Kürzel><Suffix>_<Jahr>_<Abschnitt>.nm3" in the
// output folder, then (when asked) one mail per file. The plain JSON never lands in the output
// folder: it is fetched into an owner-only temporary folder inside the private folder and deleted
// after the encryption. Used by the export dialog and by "tessil-export notenmodul".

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

class TNotenmodulExport
{
public:
    TNotenmodulExport(db::Connection &conn, rest::TTessilRESTHandler &client);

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
    // Progress (done, total) and status texts; optional.
    std::function<void(int, int)> Fortschritt;
    std::function<void(const QString &)> Status;
    // Sends one mail; unset: by SMTP when the school sends so, else through the desktop's mail
    // program. False when the mail was not sent (the mail functions report why).
    std::function<bool(const TNotenmodulMail &)> MailSenden;

    static QString MailBetreff() { return QStringLiteral("Tessil-Notendatei"); }
    // The mail text used when the school stored none; `downloadSeite` is the address of the page.
    static QString StandardMailText(const QString &downloadSeite);
    // True for the school forms whose files the program would write itself (not built yet).
    static bool IstDateiRoute(const QString &schulform);
    // The text shown instead of a run for those school forms.
    static QString DateiRouteNichtVerfuegbar();

    // Checks the output folder, then writes every teacher's file; false when nothing was tried
    // (FehlerMeldungen holds why). Teachers are IDs of K_Lehrer in the wanted order.
    bool Ausfuehren(const QList<qint64> &lehrerIds);

    // Results of the last run.
    int AnzahlDateien = 0;
    QStringList Dateien;          // the ".nm3" files written
    QStringList FehlerMeldungen;  // one line per teacher that failed, and per failed mail
    QList<TNotenmodulMail> Mails; // queued mails, in order
    int MailsVersendet = 0;

    // "Es wurden %d Notendateien erzeugt"
    QString Zusammenfassung() const;

private:
    bool standardMail(const TNotenmodulMail &m);

    db::Connection &m_conn;
    rest::TTessilRESTHandler &m_client;
};
