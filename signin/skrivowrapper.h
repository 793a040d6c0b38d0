#pragma once

// The program's one mail channel: holds the settings of one mail and the error texts, sends by
// SMTP through our own client (linked in, nothing is loaded at run time) or hands the mail to
// the desktop's mail program.

#include <QString>
#include <QStringList>
#include <functional>

enum TMailtype { mtSMTP, mtMAPI };

// A mail for the desktop's mail program (the route without SMTP).
struct TDesktopMail
{
    QString Sender;
    QString Subject;
    QString Body;
    QStringList Recipients;
    QStringList Attachments;
    bool UseBCC = false;
    bool ShowInForm = true;
};
// Hands the mail over; false with a German error text. Set by the layer that knows the desktop.
using TDesktopMailHandler = std::function<bool(const TDesktopMail &, QString *error)>;

class TSkrivoWrapper
{
public:
    TSkrivoWrapper();
    ~TSkrivoWrapper();
    TSkrivoWrapper(const TSkrivoWrapper &) = delete;
    TSkrivoWrapper &operator=(const TSkrivoWrapper &) = delete;

    void Init();
    bool SendMail();
    bool TestSMTPConnection();
    // There is no library whose unloading could hang: always true, without asking.
    bool ConfirmUnloadMessage();
    bool DLL_Laden();
    void DLL_Entladen();
    void setAutoUnload(bool value);
    void setMaxEmailCount(int value) { FMaxEmailCount = value; }
    int MaxEmailCount() const { return FMaxEmailCount; }
    void FehlerHinzufuegen(const QString &text);
    void FehlerAnzeigen();
    bool Loaded() const { return FLoaded; }
    // Mails sent in this program run (what the maximum counts).
    int SentCount() const { return FSentCount; }

    static void setDesktopMailHandler(TDesktopMailHandler handler);

    TMailtype FMailtype = mtMAPI;
    QString FSMTP_Server, FSMTP_Username, FSMTP_Password;
    int FSMTP_Port = 0;
    bool FSMTP_SSL = false, FSMTP_StartTLS = false;
    // The school's SMTP server wants a login (empty user: none).
    bool FSMTP_Login = true;
    QString FSMTP_CAFile; // trusted beside the system's CA store
    QString FMailSubject, FMailBody, FMailSender, FMailSenderName;
    bool FUseBCC = false;
    QStringList FRecipients, FAttachments;
    QStringList FErrorMessages;
    bool FShowInForm = false, FAutoUnload = false, FShowedInForm = false;
    QString FDefaultMapiClient;
    bool FMapiInitialized = false, FSimpleMAPI = false;
    int FMaxEmailCount = 0;
    // Errors of SendMail are only collected (a caller that lists them itself after a run).
    bool FFehlerNichtZeigen = false;

    // ";"-joined as the callers pass them; only ";" separates.
    void setRecipients(const QString &list);
    void setAttachments(const QString &list);

private:
    QString hideSecrets(const QString &text) const;

    bool FLoaded = false;
    int FSentCount = 0;
};

extern TSkrivoWrapper *SkrivoWrapper;
TSkrivoWrapper *createSkrivoWrapper();
void destroySkrivoWrapper();
