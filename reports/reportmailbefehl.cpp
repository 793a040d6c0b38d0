/*
 * Turns command line options into one mail or a series of mails with PDF attachments and sends
 * them without a dialog. The options are registered first; vorbereiten then checks them, fills a
 * TReportMail with callbacks for SMTP, pause and console output, and either queues the single mail
 * or hooks into the renderer so that mails are queued while the report renders. senden runs after
 * rendering, writes the PDFs to the queued paths and only then works through the queue. It relies
 * on a vorbereiten that returned true, because it uses the mail object created there. Failures
 * come back as false with the reason in *fehler.
 */
#include "reports/reportmailbefehl.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "platform/mail/desktopmail.h"
#include "platform/mail/smtpclient.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "reports/reportmail.h"

namespace reports {

namespace {

QString opt(const QCommandLineParser &p, const char *name)
{
    return p.value(QLatin1String(name)).trimmed();
}

} // namespace

void MailOptionenAnmelden(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("geraet"), QStringLiteral("Ausgabe als \"E-Mail\" oder \"Serien-E-Mail\"."),
         QStringLiteral("geraet")},
        {QStringLiteral("an"), QStringLiteral("Empfänger der E-Mail, durch \";\" getrennt."), QStringLiteral("adressen")},
        {QStringLiteral("betreff"), QStringLiteral("Betreff der E-Mails."), QStringLiteral("text")},
        {QStringLiteral("text"), QStringLiteral("Text der E-Mails (\"\\n\" trennt Zeilen)."), QStringLiteral("text")},
        {QStringLiteral("absender"), QStringLiteral("Absenderadresse."), QStringLiteral("adresse")},
        {QStringLiteral("smtp-server"), QStringLiteral("SMTP-Server (sonst aus ADMIN.INI)."), QStringLiteral("name")},
        {QStringLiteral("smtp-port"), QStringLiteral("Port des SMTP-Servers."), QStringLiteral("port")},
        {QStringLiteral("smtp-benutzer"),
         QStringLiteral("Anmeldename am SMTP-Server; das Kennwort steht in TESSIL_SMTP_KENNWORT."),
         QStringLiteral("name")},
        {QStringLiteral("smtp-starttls"), QStringLiteral("Verbindung mit STARTTLS verschlüsseln.")},
        {QStringLiteral("smtp-ssl"), QStringLiteral("Verbindung mit SSL (smtps) aufbauen.")},
        {QStringLiteral("pause-ms"), QStringLiteral("Pause nach jeder E-Mail in Millisekunden (Vorgabe 4000)."),
         QStringLiteral("ms")},
    });
}

// Defined here and not in the header, where TReportMail is only declared: the unique_ptr needs the
// complete type to delete it.
KommandozeilenMail::KommandozeilenMail() = default;
KommandozeilenMail::~KommandozeilenMail() = default;

bool KommandozeilenMail::vorbereiten(const QCommandLineParser &parser, const QString &vorlage,
                                     report::Renderer &renderer, TdmReports *dm, db::Connection *connection,
                                     QString *fehler)
{
    const QString geraet = opt(parser, "geraet");
    if (geraet != QLatin1String("E-Mail") && geraet != QLatin1String("Serien-E-Mail")) {
        *fehler = QStringLiteral("--geraet kennt nur \"E-Mail\" und \"Serien-E-Mail\".");
        return false;
    }
    // Remembered for senden, which has to know whether to write one document or a list of files.
    m_serie = geraet == QLatin1String("Serien-E-Mail");
    m_mail = std::make_unique<TReportMail>();
    TReportMail &m = *m_mail;
    if (parser.isSet(QStringLiteral("betreff")))
        m.FMailSubject = opt(parser, "betreff");
    // Read without opt, so leading and trailing blanks of the text survive. The separator is the
    // two characters backslash and n as typed in a shell: Hallo\nWelt becomes the lines "Hallo"
    // and "Welt".
    if (parser.isSet(QStringLiteral("text")))
        m.FMailBody = parser.value(QStringLiteral("text")).split(QStringLiteral("\\n"));

    // the school's SMTP server as the program folder's ADMIN.INI names it; options win
    util::IniFile ini(util::AdminIniPath(util::GetExeDir()));
    const QString abschnitt = QStringLiteral("EMail");
    mail::SmtpConfig config;
    // isSet decides, not the content: an option given with an empty value still hides the INI
    // entry and ends in the error below.
    config.server = parser.isSet(QStringLiteral("smtp-server")) ? opt(parser, "smtp-server")
                                                                  : ini.readString(abschnitt, QStringLiteral("SMTPServer"));
    // A port that is absent from both sources is 0, and so is an option value that is not a
    // number.
    config.port = parser.isSet(QStringLiteral("smtp-port")) ? opt(parser, "smtp-port").toInt()
                                                            : ini.readInteger(abschnitt, QStringLiteral("SMTPPort"), 0);
    // The switches for SSL and STARTTLS can only turn encryption on; a true in the INI file cannot
    // be undone from the command line.
    config.ssl = parser.isSet(QStringLiteral("smtp-ssl")) || ini.readBool(abschnitt, QStringLiteral("SMTPSSL"), false);
    config.startTls =
        parser.isSet(QStringLiteral("smtp-starttls")) || ini.readBool(abschnitt, QStringLiteral("SMTPStartTLS"), false);
    config.username = opt(parser, "smtp-benutzer");
    // Login is requested only when a user name was given.
    config.login = !config.username.isEmpty();
    // never on the command line, where every user of the machine could read it
    config.password = qEnvironmentVariable("TESSIL_SMTP_KENNWORT");
    if (config.server.isEmpty()) {
        *fehler = QStringLiteral("Kein SMTP-Server eingerichtet (ADMIN.INI, Abschnitt [EMail], oder --smtp-server).");
        return false;
    }
    const QString absender = opt(parser, "absender");
    if (!mail::IsValidMailAddress(absender)) {
        *fehler = QStringLiteral("--absender braucht eine gültige E-Mail-Adresse.");
        return false;
    }
    // toInt returns 0 for text that is no number, and 0 is a valid pause, so only the flag tells
    // "abc" from "0".
    bool pauseOk = true;
    const int pause = parser.isSet(QStringLiteral("pause-ms")) ? opt(parser, "pause-ms").toInt(&pauseOk)
                                                                : TReportMail::PauseMs;
    if (!pauseOk || pause < 0) {
        *fehler = QStringLiteral("--pause-ms braucht eine Zahl von Millisekunden.");
        return false;
    }
    // Server settings and sender are copied into the callback, while m is held by reference. That
    // works because the callback is a member of the very object it refers to, which sits on the
    // heap and cannot be copied. Subject and body are therefore read when a mail is sent, not now.
    m.Senden = [config, absender, &m](const MailAuftrag &a, bool, QString *f) {
        mail::MailMessage msg;
        msg.senderAddress = absender;
        msg.to = a.empfaenger.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        msg.subject = m.FMailSubject;
        msg.body = m.FMailBody.join(QLatin1Char('\n'));
        msg.attachments = {a.anhang};
        // Each mail gets a client of its own, so no connection object is shared between mails.
        mail::SmtpClient client(config);
        const bool ok = client.send(msg);
        *f = client.lastError();
        return ok;
    };
    // Called after each mail: reports the progress first, then waits.
    m.Pause = [pause](int, int gesendet, int gesamt) {
        std::printf("E-Mail %d von %d versendet.\n", gesendet, gesamt);
        std::fflush(stdout);
        if (pause <= 0)
            return;
        // A local event loop waits without blocking Qt's event handling. The loop is also the
        // timer's context object, so the timer cannot fire on a loop that is gone.
        QEventLoop loop;
        QTimer::singleShot(pause, &loop, &QEventLoop::quit);
        loop.exec();
    };
    m.NurSmtp = true;
    m.FehlerMelden = [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    m.FehlerlisteZeigen = [](const QStringList &zeilen) {
        for (const QString &z : zeilen)
            std::fprintf(stderr, "%s\n", qPrintable(z));
    };

    report::Template &tpl = renderer.layout();
    if (!m_serie) {
        const QString an = opt(parser, "an");
        if (an.isEmpty()) {
            *fehler = QStringLiteral("Keine Empfängeradresse angegeben!");
            return false;
        }
        const QStringList falsch = mail::InvalidMailAddresses(an.split(QLatin1Char(';')));
        if (!falsch.isEmpty()) {
            *fehler = QStringLiteral("Diese Empfängeradresse ist ungültig: %1").arg(falsch.join(QStringLiteral(", ")));
            return false;
        }
        m.ResetGroupEMail(tpl, false);
        // completeBaseName drops only the last suffix: "Brief.v2.rtm" gives "Brief.v2.pdf". The
        // path is kept because senden must write the PDF to exactly the place the queued mail
        // names.
        m_anhang = QDir(m.AnhangOrdner()).filePath(QFileInfo(vorlage).completeBaseName() + QStringLiteral(".pdf"));
        m.AuftragHinzufuegen(m_anhang, an);
        return true;
    }
    if (!m.CheckGroupEMail(tpl)) {
        *fehler = QStringLiteral("Die Vorlage hat keine Gruppe, deren Dateien als Serien-E-Mail versendet werden.");
        return false;
    }
    // Only the e-mail group may start a new file; otherwise other groups would split the output
    // further than one PDF per recipient value.
    for (int i = 0; i < tpl.body.groups.size(); ++i)
        tpl.body.groups[i].newFile = i == m.FMailGroupIndex;
    const QString pipeline = tpl.body.pipeline;
    // Names are compared without regard to case; a pipeline not listed here counts as mplSonstige.
    const TMainPipeline mpl = pipeline.compare(QLatin1String("Schueler"), Qt::CaseInsensitive) == 0 ? mplSchueler
                              : pipeline.compare(QLatin1String("Erzieher"), Qt::CaseInsensitive) == 0 ? mplErzieher
                              : pipeline.compare(QLatin1String("plLehrer"), Qt::CaseInsensitive) == 0 ? mplLehrer
                              : pipeline.compare(QLatin1String("Kurse"), Qt::CaseInsensitive) == 0    ? mplKurse
                                                                                                     : mplSonstige;
    // Runs during rendering, so this object, the renderer, dm and connection must stay alive until
    // the run is over.
    renderer.onNewGroupFile = [this, &renderer, pipeline, mpl, dm, connection](const report::Group &, int,
                                                                                QString &fileName) {
        SerienGruppe g;
        g.mainPipeline = mpl;
        report::Pipeline *p = renderer.pipeline(pipeline);
        // The field is read through the pipeline when SerienDatei asks for it, so it yields the
        // group's current record. Without such a pipeline the value is an invalid QVariant.
        g.wert = [p](const QString &field) { return p ? p->value(field) : QVariant(); };
        // fileName is input and output: the suggested suffix is saved here before SerienDatei
        // replaces it with the attachment path.
        g.vorschlag = fileName;
        m_mail->SerienDatei(g, dm, connection, fileName);
    };
    return true;
}

bool KommandozeilenMail::senden(report::Renderer &renderer, QString *fehler)
{
    TReportMail &m = *m_mail;
    int dateien = 0;
    if (m_serie) {
        QList<report::PdfFile> liste;
        for (const report::RenderedFile &f : renderer.files()) {
            // An empty name means that nothing is sent for this group value, so no PDF is written
            // either.
            if (!f.fileName.isEmpty())
                liste.append({&f.document, f.fileName});
        }
        // All files must be on disk before the queue is sent; if writing fails, no mail goes out.
        if (!report::writePdfFiles(liste, fehler))
            return false;
        dateien = int(liste.size());
    } else {
        if (!report::writePdf(renderer.document(), m_anhang, fehler))
            return false;
        dateien = 1;
    }
    // Counted beforehand, because Versenden clears the queue. With 5 queued and 2 unsent mails the
    // line below reports 3 of 5.
    const int auftraege = int(m.FMailData.size());
    m.Versenden();
    std::printf("%d Dateien geschrieben, %d von %d E-Mails versendet.\n", dateien,
                auftraege - int(m.FNichtGesendet.size()), auftraege);
    if (!m.FNichtGesendet.isEmpty()) {
        *fehler = QStringLiteral("%1 E-Mails wurden nicht versendet.").arg(m.FNichtGesendet.size());
        return false;
    }
    return true;
}

} // namespace reports
