/*
 * Sends e-mails either through an SMTP client or through a replaceable desktop mail handler,
 * chosen by FMailtype at each send. Callers fill the message fields and the SMTP settings, then
 * call SendMail, which loads on demand, checks the send limit, hands the message over and collects
 * errors in FErrorMessages. Loading and unloading only switch session flags, but these decide
 * whether the desktop mail window is forced open. One shared instance is created and destroyed
 * through the start module registration.
 */
#include "signin/skrivowrapper.h"

#include "core/util/startmodules.h"
#include "platform/mail/smtpclient.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"

TSkrivoWrapper *SkrivoWrapper = nullptr;

TSkrivoWrapper *createSkrivoWrapper()
{
    if (!SkrivoWrapper)
        SkrivoWrapper = new TSkrivoWrapper;
    return SkrivoWrapper;
}

void destroySkrivoWrapper()
{
    delete SkrivoWrapper;
    SkrivoWrapper = nullptr;
}

TESSIL_START_MODULE(
    "uSkrivoWrapper", [] { createSkrivoWrapper(); }, destroySkrivoWrapper);

namespace {

TDesktopMailHandler &desktopHandler()
{
    // Being local to the function, the handler is constructed on first use, so it can be set or
    // read before the wrapper exists.
    static TDesktopMailHandler handler;
    return handler;
}

QStringList splitList(const QString &list)
{
    QStringList out;
    if (list.isEmpty())
        return out;
    // Trimming only decides whether an entry is blank; kept entries retain their spaces. "a; ;b"
    // gives "a" and "b", while "a; b" gives "a" and " b".
    for (const QString &s : list.split(QLatin1Char(';'))) // only ";" separates
        if (!s.trimmed().isEmpty())
            out << s;
    return out;
}

mail::SmtpConfig smtpConfig(const TSkrivoWrapper &w)
{
    mail::SmtpConfig c;
    c.server = w.FSMTP_Server;
    c.port = w.FSMTP_Port;
    c.ssl = w.FSMTP_SSL;
    c.startTls = w.FSMTP_StartTLS;
    // Without a user name no login is attempted, even if the option is on.
    c.login = w.FSMTP_Login && !w.FSMTP_Username.isEmpty();
    c.username = w.FSMTP_Username;
    c.password = w.FSMTP_Password;
    c.caFile = w.FSMTP_CAFile;
    return c;
}

} // namespace

void TSkrivoWrapper::setDesktopMailHandler(TDesktopMailHandler handler)
{
    desktopHandler() = std::move(handler);
}

TSkrivoWrapper::TSkrivoWrapper() = default;

TSkrivoWrapper::~TSkrivoWrapper()
{
    DLL_Entladen();
}

void TSkrivoWrapper::Init()
{
    // Only the message and the collected errors are reset. Sender, server settings, session flags
    // and FSentCount survive, so the send limit runs on across messages.
    FRecipients.clear();
    FAttachments.clear();
    FErrorMessages.clear();
    FMailSubject.clear();
    FMailBody.clear();
}

void TSkrivoWrapper::setRecipients(const QString &list)
{
    FRecipients = splitList(list);
}
void TSkrivoWrapper::setAttachments(const QString &list)
{
    FAttachments = splitList(list);
}

bool TSkrivoWrapper::DLL_Laden()
{
    // The SMTP client is linked in; "loading" only starts a fresh mail session.
    FMapiInitialized = false;
    FLoaded = true;
    return true;
}

void TSkrivoWrapper::DLL_Entladen()
{
    FLoaded = false;
    FShowedInForm = false;
}

void TSkrivoWrapper::setAutoUnload(bool value)
{
    FAutoUnload = value;
    if (value)
        DLL_Entladen();
}

bool TSkrivoWrapper::ConfirmUnloadMessage()
{
    return true;
}

QString TSkrivoWrapper::hideSecrets(const QString &text) const
{
    QString out = text;
    // Replacing an empty string would insert the asterisks between all characters, hence the
    // check.
    if (!FSMTP_Password.isEmpty())
        out.replace(FSMTP_Password, QStringLiteral("***"));
    return out;
}

void TSkrivoWrapper::FehlerHinzufuegen(const QString &text)
{
    // Masking comes before the duplicate check, so texts are compared in the form in which they
    // are stored.
    const QString t = hideSecrets(text);
    if (!t.isEmpty() && !FErrorMessages.contains(t))
        FErrorMessages << t;
}

void TSkrivoWrapper::FehlerAnzeigen()
{
    if (FErrorMessages.isEmpty())
        return;
    TFrm_MessageList dlg;
    dlg.setWindowTitle(QStringLiteral("Fehlermeldungen"));
    dlg.setLines(FErrorMessages);
    ui::execModal(&dlg);
}

bool TSkrivoWrapper::SendMail()
{
    if (!FLoaded && !DLL_Laden())
        return false;
    // A limit of 0 or less means unlimited. Only successful sends count: with a limit of 3,
    // failures use up nothing and the send after the third success is refused.
    if (FMaxEmailCount > 0 && FSentCount >= FMaxEmailCount) {
        FehlerHinzufuegen(QStringLiteral("Es dürfen höchstens %1 E-Mails je Programmlauf versendet werden. "
                                         "Die E-Mail wurde nicht versendet.")
                              .arg(FMaxEmailCount));
        if (!FFehlerNichtZeigen)
            FehlerAnzeigen();
        return false;
    }

    bool ok = false;
    QString error;
    const bool mapi = FMailtype == mtMAPI;
    if (!mapi) {
        mail::MailMessage m;
        m.senderAddress = FMailSender;
        m.senderName = FMailSenderName;
        (FUseBCC ? m.bcc : m.to) = FRecipients;
        m.subject = FMailSubject;
        m.body = FMailBody;
        m.attachments = FAttachments;
        mail::SmtpClient client(smtpConfig(*this));
        ok = client.send(m);
        error = client.lastError();
    } else {
        TDesktopMail m;
        m.Sender = FMailSender;
        m.Subject = FMailSubject;
        m.Body = FMailBody;
        m.Recipients = FRecipients;
        m.Attachments = FAttachments;
        m.UseBCC = FUseBCC;
        // The first hand-over since loading always shows the mail program's window.
        m.ShowInForm = FMapiInitialized ? FShowInForm : true;
        if (!FMapiInitialized)
            FShowedInForm = true;
        FMapiInitialized = true;
        if (FDefaultMapiClient.isEmpty())
            FDefaultMapiClient = QStringLiteral("Desktop");
        if (desktopHandler())
            ok = desktopHandler()(m, &error);
        else
            error = QStringLiteral("Es ist kein E-Mail-Programm eingerichtet.");
    }
    if (ok) {
        ++FSentCount;
    } else {
        FehlerHinzufuegen(error.isEmpty() ? QStringLiteral("Die E-Mail konnte nicht versendet werden.")
                                          : error);
        if (!FFehlerNichtZeigen)
            FehlerAnzeigen();
    }
    // After a desktop send, the flag stays unset only if the client name contains "outlook",
    // FShowInForm is off and this was not the first hand-over since loading.
    if (!mapi || !FDefaultMapiClient.contains(QStringLiteral("outlook"), Qt::CaseInsensitive) || FShowInForm)
        FShowedInForm = true;
    // Unloading makes the next SendMail load again, which clears FMapiInitialized; with
    // FAutoUnload on, every desktop mail therefore opens the window.
    if (FAutoUnload)
        DLL_Entladen();
    return ok;
}

bool TSkrivoWrapper::TestSMTPConnection()
{
    if (!FLoaded && !DLL_Laden())
        return false;
    mail::SmtpClient client(smtpConfig(*this));
    const bool ok = client.testConnection();
    // The error is only recorded here; unlike SendMail, showing it is left to the caller.
    if (!ok)
        FehlerHinzufuegen(client.lastError());
    return ok;
}
