#pragma once

// Reports by e-mail: one mail with the whole report, or serial mails with one PDF per value of the
// report's e-mail group. Holds the mail queue of a print run, names the attachments, sends the
// queue after printing through the program's mail wrapper and lists what did not go out.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "reports/dmreports.h"

class QWidget;

namespace db {
class Connection;
}

namespace report {
struct Template;
}

namespace reports {

// The field that holds the serial recipient for a group on a pipeline and break field; empty when
// the pair drives no serial e-mail.
QString SerienMailFeld(const QString &pipeline, const QString &breakField, bool dienstlicheAdresse);

// One queued mail: the attachment path and the recipients, kept as "<attachment>§<recipients>".
struct MailAuftrag
{
    QString anhang;
    QString empfaenger;
};
MailAuftrag MailAuftragLesen(const QString &eintrag);

// A mail of the queue that did not go out.
struct NichtGesendet
{
    QString empfaenger;
    QString anhang;
    QString grund;
};

// What the serial branch reads of the group's current record.
struct SerienGruppe
{
    TMainPipeline mainPipeline = mplSonstige;
    std::function<QVariant(const QString &field)> wert; // the group pipeline's field
    QString vorschlag;                                  // the report's own suffix
};

class TReportMail
{
public:
    TReportMail();
    // The attachments sent in this run are deleted with the printer.
    ~TReportMail();
    TReportMail(const TReportMail &) = delete;
    TReportMail &operator=(const TReportMail &) = delete;

    QString FMailSubject;
    QStringList FMailBody;
    QStringList FMailData;
    QStringList FFilesSent;
    QString FRecipient;
    int FMailGroupIndex = -1;
    // The unsent mails of the last run (shown after it).
    QList<NichtGesendet> FNichtGesendet;

    // Kept in the school's e-mail settings when they exist.
    QString EmailFeldname() const;
    void SetEmailFeldname(const QString &name);

    // Reads subject and text from "ReportMailText.txt" of the folder (the defaults without it).
    void MailTextLesen(const QString &folder);

    bool CheckGroupEMail(report::Template &tpl);
    void ResetGroupEMail(report::Template &tpl, bool resetNewFile);
    // The mail dialog before e-mail output; the template's e-mail file name is set for "E-Mail".
    bool MailOptionenSetzen(report::Template &tpl, const QString &device, const QString &templatePath,
                            db::Connection *connection, int schuelerId, QWidget *parent);

    // The serial file of one group value: text gets the attachment path ("" when nothing is sent).
    void SerienDatei(const SerienGruppe &gruppe, TdmReports *dm, db::Connection *connection, QString &text);
    // Adds "<anhang>§<empfaenger>" once.
    void AuftragHinzufuegen(const QString &anhang, const QString &empfaenger);

    // Sends the queue in order (one pause after each mail), then clears it. The unsent mails are
    // kept in FNichtGesendet and listed in the message list.
    void Versenden();
    // Template files by e-mail: the compose window (SMTP) or the desktop mail program.
    bool SendRepOrtsByMail(const QStringList &files);

    // "Tessil-Mailanhaenge" in the private folder, readable by its owner only; created when missing.
    QString AnhangOrdner() const;

    // Replaceable for tests: the private folder, the pause after a mail, the sending of one mail
    // (false with the reason), the list of unsent mails.
    std::function<QString()> PrivatOrdner;
    std::function<void(int ms, int gesendet, int gesamt)> Pause;
    std::function<bool(const MailAuftrag &auftrag, bool smtp, QString *fehler)> Senden;
    std::function<void(const QStringList &zeilen)> FehlerlisteZeigen;
    std::function<void(const QString &text)> FehlerMelden;
    // The mails go out by SMTP whatever the settings say (the command line).
    bool NurSmtp = false;

    static constexpr int PauseMs = 4000;

private:
    QString FEmailFeldname;
};

// The printer's e-mail module: installed from reportmail.cpp, so that the output dialogs offer the
// two e-mail devices only when it is part of the program.
bool ReportMailVerfuegbar();

} // namespace reports
