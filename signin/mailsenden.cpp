/*
 * Runs the sending operations on the one shared SkrivoWrapper. The EMail functions all end in
 * EMailSenden, which first makes sure of a sender address and then either opens the compose window
 * or fills the wrapper and sends by SMTP. The two MAPI functions go through mapiSenden instead and
 * take the sender from their caller. Each route calls Init on the wrapper before setting fields,
 * so a field must be set after that call. Dialling a number is separate and only opens a URL.
 */
#include "signin/mailsenden.h"

#include <QApplication>

#include "platform/mail/desktopmail.h"
#include "signin/emailsettings.h"
#include "signin/mailtext.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

// Looks for the address in three steps: the data in memory, then GetMailSettings, then a dialog
// for the user. The result depends only on whether an address is there at the end, so cancelling
// the dialog gives false.
bool EMailDatenPruefen()
{
    if (!MtnUser)
        return false;
    // A reference, so the second check sees what GetMailSettings has put there, and the
    // assignments below change the user's data directly.
    rest::TBenutzerEmailDaten &d = MtnUser->EMailDaten();
    if (d.Adresse.isEmpty())
        MtnUser->GetMailSettings();
    if (d.Adresse.isEmpty()) {
        TFrm_EmailSettings dlg(QApplication::activeWindow());
        dlg.setEMail_Name(d.Name);
        dlg.setEMail_Address(d.Adresse);
        dlg.setSMTP_Username(d.SMTPUsername);
        dlg.setSMTP_Password(d.SMTPPassword);
        dlg.setEMail_Signature(d.Signatur.join(QLatin1Char('\n')));
        dlg.setEMail_Login(TessilSettings ? TessilSettings->FEmailDaten.SMTP_Login : true);
        if (ui::execModal(&dlg) == QDialog::Accepted && dlg.Modified()) {
            d.Name = dlg.EMail_Name();
            d.Adresse = dlg.EMail_Address();
            d.SMTPUsername = dlg.SMTP_Username();
            d.SMTPPassword = dlg.SMTP_Password();
            d.Signatur = dlg.EMail_Signature().split(QLatin1Char('\n'));
            // A failed save is reported, but the entered values stay in memory and the mail can
            // still go out in this session.
            if (!MtnUser->SaveMailSettings())
                ui::MessageDialog(
                    QStringLiteral("Die E-Mail-Einstellungen konnten nicht gespeichert werden."), ui::mtError,
                    ui::mbOK);
        }
    }
    return !d.Adresse.isEmpty();
}

// Fills in server, login and sender, but no recipients, subject, text or attachments; the caller
// adds these afterwards. Returns false before touching the wrapper when one of the three global
// objects is missing.
bool SMTPVorbereiten()
{
    if (!SkrivoWrapper || !TessilSettings || !MtnUser)
        return false;
    TSkrivoWrapper &w = *SkrivoWrapper;
    const TSchulEmailDaten &school = TessilSettings->FEmailDaten;
    const rest::TBenutzerEmailDaten &user = MtnUser->EMailDaten();
    w.Init();
    w.FMailtype = mtSMTP;
    w.FMailSender = user.Adresse;
    w.FMailSenderName = user.Name;
    w.FUseBCC = school.UseBCC;
    w.FSMTP_Server = school.SMTPServer;
    w.FSMTP_Port = school.SMTPPort;
    w.FSMTP_Login = school.SMTP_Login;
    // Without SMTP login the stored name and password are not handed to the wrapper.
    w.FSMTP_Username = school.SMTP_Login ? user.SMTPUsername : QString();
    w.FSMTP_Password = school.SMTP_Login ? user.SMTPPassword : QString();
    w.FSMTP_SSL = school.SMTPSSL;
    w.FSMTP_StartTLS = school.SMTPStartTLS;
    return true;
}

// With FormularZeigen the result true means that the window was opened and closed again, not that
// a mail was sent. Without it the result is that of the sending itself.
bool EMailSenden(const QString &Empfaenger, bool BCC, const QString &Schueler_IDs, bool FormularZeigen,
                 const QString &Anhaenge, const QString &MailText, const QString &Betreff,
                 const QString &DateiPraefix)
{
    if (!EMailDatenPruefen())
        return false;
    if (FormularZeigen) {
        TFrm_MailText frm(QApplication::activeWindow());
        frm.setSendTo(Empfaenger);
        frm.FSchueler_IDs = Schueler_IDs;
        frm.FFile_Praefix = DateiPraefix;
        frm.setUse_BCC(BCC);
        frm.setMailSubject(Betreff);
        frm.setMailText(MailText);
        if (!Anhaenge.isEmpty())
            frm.AddAttachments(Anhaenge);
        // Has to be set before the window is shown, because its prepare reads the type then and
        // drops the option of a copy to the own address. The same holds for the student IDs.
        if (!TessilSettings || !TessilSettings->FEmailDaten.SMTPMail)
            frm.FMailType = QStringLiteral("MAPI");
        ui::execModal(&frm);
        return true;
    }
    if (!SMTPVorbereiten())
        return false;
    TSkrivoWrapper &w = *SkrivoWrapper;
    // Overrides the school's BCC setting that SMTPVorbereiten has just written, so it must stay
    // after that call.
    w.FUseBCC = BCC;
    w.FMailSubject = Betreff;
    w.FMailBody = MailText;
    w.setRecipients(Empfaenger);
    if (!Anhaenge.isEmpty())
        w.setAttachments(Anhaenge);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = w.SendMail();
    // The cursor is restored before the error message, so that the user does not answer it under a
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok)
        ui::MessageDialog(w.FErrorMessages.join(QLatin1Char('\n')), ui::mtError, ui::mbOK);
    return ok;
}

bool EMailFormularZeigen(const QString &Empfaenger, bool BCC)
{
    return EMailSenden(Empfaenger, BCC, QString(), true, QString(), QString(), QString(), QString());
}

// Schueler_IDs must list the students in the order of Empfaenger, because the filed copies pair
// the two lists by position: the third ID gets the third recipient.
bool EMailAnSchuelerZeigen(const QString &Empfaenger, bool BCC, const QString &Schueler_IDs,
                           const QString &DateiPraefix)
{
    return EMailSenden(Empfaenger, BCC, Schueler_IDs, true, QString(), QString(), QString(), DateiPraefix);
}

bool EMailMitAnhangZeigen(const QString &Empfaenger, bool BCC, const QString &Betreff,
                          const QString &MailText, const QString &Anhaenge)
{
    return EMailSenden(Empfaenger, BCC, QString(), true, Anhaenge, MailText, Betreff, QString());
}

bool EMailDirektSenden(const QString &Empfaenger, const QString &Betreff, const QString &MailText,
                       const QString &Anhaenge)
{
    // Missing settings give false here; the sending is then refused before anything goes out.
    const bool bcc = TessilSettings && TessilSettings->FEmailDaten.UseBCC;
    return EMailSenden(Empfaenger, bcc, QString(), false, Anhaenge, MailText, Betreff, QString());
}

namespace {
// Shows no message on failure, unlike the SMTP route, so the caller has to act on the result.
bool mapiSenden(const QString &Absender, const QString &Betreff, const QString &Text, const QString &Anhaenge,
                const QString &Empfaenger, bool BCC, bool ShowInForm, bool SimpleMAPI)
{
    if (!SkrivoWrapper)
        return false;
    TSkrivoWrapper &w = *SkrivoWrapper;
    w.Init();
    w.FMailtype = mtMAPI;
    w.FMailSender = Absender;
    w.setRecipients(Empfaenger);
    w.FSimpleMAPI = SimpleMAPI;
    w.FMailSubject = Betreff;
    w.FMailBody = Text;
    w.setAttachments(Anhaenge);
    w.FUseBCC = BCC;
    w.FShowInForm = ShowInForm;
    return w.SendMail();
}
} // namespace

bool MAPIMailOeffnen(const QString &Absender, const QString &Empfaenger, bool BCC, bool SimpleMAPI)
{
    return mapiSenden(Absender, QString(), QString(), QString(), Empfaenger, BCC, true, SimpleMAPI);
}

bool MAPIMailSenden(const QString &Absender, const QString &Betreff, const QString &Text,
                    const QString &Anhaenge, const QString &Empfaenger, bool DirektSenden, bool SimpleMAPI)
{
    // Direct sending needs at least one recipient. DirektSenden with "a;b" passes false for
    // ShowInForm, while DirektSenden with an empty list passes true.
    return mapiSenden(Absender, Betreff, Text, Anhaenge, Empfaenger, false,
                      !(DirektSenden && !Empfaenger.isEmpty()), SimpleMAPI);
}

// True means that the URL was handed over successfully, not that a call was made. An empty URL and
// a failed opening end in the same message.
bool TelefonnummerWaehlen(const QString &Nummer)
{
    // Only digits reach the URL, so stored text cannot open another scheme.
    const QUrl url = mail::TelUrl(Nummer);
    if (url.isEmpty() || !mail::openUrl(url)) {
        ui::MessageDialog(QStringLiteral("Es ist ein Fehler aufgetreten - Abbruch des Wählvorganges!"),
                          ui::mtError, ui::mbOK);
        return false;
    }
    return true;
}
