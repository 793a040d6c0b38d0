#pragma once

// E-mail output of tessil-report: the rendered report goes out as one mail or as serial mails
// through the school's SMTP server, as in the program but without a dialog.

#include <QString>
#include <memory>

class QCommandLineParser;
class TdmReports;

namespace db {
class Connection;
}

namespace report {
class Renderer;
}

namespace reports {

class TReportMail;

// The command line's options of the e-mail devices.
void MailOptionenAnmelden(QCommandLineParser &parser);

class KommandozeilenMail
{
public:
    KommandozeilenMail();
    ~KommandozeilenMail();

    // Before the run: reads device, recipients, subject, text and the SMTP server (the [EMail]
    // section of the program folder's ADMIN.INI, options win), and names the serial files.
    bool vorbereiten(const QCommandLineParser &parser, const QString &vorlage, report::Renderer &renderer,
                     TdmReports *dm, db::Connection *connection, QString *fehler);
    // After the run: writes the PDFs and sends them; false when a mail did not go out.
    bool senden(report::Renderer &renderer, QString *fehler);

private:
    std::unique_ptr<TReportMail> m_mail;
    bool m_serie = false;
    QString m_anhang;
};

} // namespace reports
