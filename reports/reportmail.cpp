/*
 * Sends finished reports by e-mail, either as one mail to a typed recipient or as a series whose
 * addresses come from the group records of the report data. CheckGroupEMail picks the group and
 * its address field, MailOptionenSetzen asks for text and recipient, SerienDatei names the file of
 * a group record and queues its mails, and Versenden works through the queue. The steps share
 * FMailData, a list of strings that each join an attachment path and a recipient, and the address
 * field, whose being empty or not tells a single mail from a series. CheckGroupEMail therefore has
 * to run before MailOptionenSetzen. SendRepOrtsByMail bypasses the queue and hands existing files
 * to the mail window or the desktop mail program.
 */
#include "reports/reportmail.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include "core/db/connection.h"
#include "core/util/installpaths.h"
#include "platform/mail/desktopmail.h"
#include "platform/report/template.h"
#include "reports/maildlg.h"
#include "reports/reportprinter.h"
#include "signin/mailsenden.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/waitwindow.h"

namespace reports {

namespace {

const QChar kMailTrenner(0x00A7); // "§"

bool mailGleich(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Without loaded settings this is false, so the callers fall back to MAPI.
bool smtpEingestellt()
{
    return TessilSettings && TessilSettings->FEmailDaten.SMTPMail;
}

// Lines are joined with "\n", the same separator used for the mail body, so that ohneSignatur can
// compare the two as plain text. Without a signed-in user the signature is empty.
QString signatur()
{
    return MtnUser ? MtnUser->EMailDaten().Signatur.join(QLatin1Char('\n')) : QString();
}

// The remembered text keeps what the user wrote in the mail dialog, signature included; the next
// dialog and the compose window add the signature themselves, so it is taken off here.
QString ohneSignatur(const QStringList &body)
{
    QString text = body.join(QLatin1Char('\n'));
    const QString sig = signatur();
    if (sig.isEmpty())
        return text;
    if (text == sig)
        return QString();
    // Only a signature at the very end, on its own line, is removed: "Hallo\nGruß" with the
    // signature "Gruß" becomes "Hallo". The extra 1 in the chop is the line break before it.
    if (text.endsWith(QLatin1Char('\n') + sig))
        text.chop(sig.size() + 1);
    return text;
}

QString mailText(const QVariant &v)
{
    return v.toString().trimmed();
}

// The default pause: a wait window with the count, painted, no user input until it has passed.
void mailPause(int ms, int gesendet, int gesamt)
{
    ui::ShowWaitWindow(QStringLiteral("E-Mail %1 von %2 versendet ...").arg(gesendet).arg(gesamt));
    // The local loop blocks the caller while timers and painting go on. User input stays excluded,
    // so nobody can start another action in the middle of a run.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    ui::CloseWaitWindow();
}

// One mail through the program's mail wrapper; its error texts go to our list, not into a box.
bool wrapperSenden(const TReportMail &m, const MailAuftrag &auftrag, bool smtp, QString *fehler)
{
    // The wrapper is one shared object of the program. The mail type, subject, body, recipients
    // and attachment are therefore set anew for each mail, while the error list and the display
    // flag are put back afterwards.
    if (!SkrivoWrapper) {
        *fehler = QStringLiteral("Der E-Mail-Versand ist nicht eingerichtet.");
        return false;
    }
    TSkrivoWrapper &w = *SkrivoWrapper;
    if (smtp) {
        if (!SMTPVorbereiten()) {
            *fehler = QStringLiteral("Der SMTP-Versand ist nicht eingerichtet.");
            return false;
        }
        w.FMailtype = mtSMTP;
    } else {
        w.FMailtype = mtMAPI;
        w.FSimpleMAPI = TessilSettings && TessilSettings->FEmailDaten.SimpleMAPI;
    }
    w.FMailSubject = m.FMailSubject;
    w.FMailBody = m.FMailBody.join(QLatin1Char('\n'));
    w.setRecipients(auftrag.empfaenger);
    w.FAttachments = {auftrag.anhang};
    // Errors collected earlier are set aside, so that the text returned in fehler belongs to this
    // mail alone. They are restored after sending, which drops this mail's messages from the
    // wrapper's list.
    const QStringList vorher = w.FErrorMessages;
    w.FErrorMessages.clear();
    const bool alt = w.FFehlerNichtZeigen;
    w.FFehlerNichtZeigen = true;
    const bool ok = w.SendMail();
    w.FFehlerNichtZeigen = alt;
    *fehler = w.FErrorMessages.join(QLatin1Char(' '));
    w.FErrorMessages = vorher;
    return ok;
}

} // namespace

// Maps the report's pipeline and the group's break field to the data field that holds the address.
// An empty result means that no series mail is possible for this grouping. For teachers and
// courses the break field plays no part; for guardians it must be the ID. Names are compared
// without regard to case.
QString SerienMailFeld(const QString &pipeline, const QString &breakField, bool dienstlicheAdresse)
{
    if (mailGleich(pipeline, "Schueler")) {
        if (mailGleich(breakField, "ID"))
            return QStringLiteral("StandardEMail");
        if (mailGleich(breakField, "Klasse"))
            return QStringLiteral("KlassenLehrerEMail");
        if (mailGleich(breakField, "LSSchulNr"))
            return QStringLiteral("LSEMail");
        if (mailGleich(breakField, "SchulwechselNr"))
            return QStringLiteral("ZSEMail");
        return QString();
    }
    if (mailGleich(pipeline, "Erzieher"))
        return mailGleich(breakField, "ID") ? QStringLiteral("ErzEMail") : QString();
    if (mailGleich(pipeline, "plLehrer"))
        return dienstlicheAdresse ? QStringLiteral("EMailDienstlich") : QStringLiteral("Email");
    if (mailGleich(pipeline, "Kurse"))
        return QStringLiteral("LEmail");
    return QString();
}

MailAuftrag MailAuftragLesen(const QString &eintrag)
{
    const qsizetype p = eintrag.indexOf(kMailTrenner);
    if (p < 0)
        return {eintrag, QString()};
    return {eintrag.left(p), eintrag.mid(p + 1)};
}

// The built-in subject and body are set first because MailTextLesen leaves them alone when the
// group folder has no usable text file.
TReportMail::TReportMail()
{
    FMailSubject = QStringLiteral("Tessil-Reports");
    FMailBody = {QStringLiteral("Hallo,"), QStringLiteral("Als Anlage sende ich Ihnen die gewünschten Reports.")};
    MailTextLesen(util::GetGroupDir());
}

// Removes the attachments Versenden tried to send. For desktop mail this is the point where they
// go, so the object must outlive the mail program's reading of them. Files already deleted after
// an SMTP mail just make remove return false.
TReportMail::~TReportMail()
{
    for (const QString &f : std::as_const(FFilesSent))
        QFile::remove(f);
}

// The program settings win over the member when they are loaded; the member is the fallback.
// SetEmailFeldname writes both, so the two agree after a change made here.
QString TReportMail::EmailFeldname() const
{
    return TessilSettings ? TessilSettings->FEmailDaten.EmailFeldname : FEmailFeldname;
}

void TReportMail::SetEmailFeldname(const QString &name)
{
    FEmailFeldname = name;
    if (TessilSettings)
        TessilSettings->FEmailDaten.EmailFeldname = name;
}

// The first line of the file is the subject and the rest is the body, so a file of one line gives
// an empty body. A missing, unreadable or empty file changes nothing.
void TReportMail::MailTextLesen(const QString &folder)
{
    if (folder.isEmpty())
        return;
    QFile f(QDir(folder).filePath(QStringLiteral("ReportMailText.txt")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&f);
    QStringList zeilen;
    while (!in.atEnd())
        zeilen << in.readLine();
    if (zeilen.isEmpty())
        return;
    FMailSubject = zeilen.takeFirst();
    FMailBody = zeilen;
}

// Searches from the last group to the first, so with several marked groups the one furthest back
// that has an address field wins. Field and index are cleared beforehand; on false they stay empty
// and -1, which makes the run a single mail.
bool TReportMail::CheckGroupEMail(report::Template &tpl)
{
    SetEmailFeldname(QString());
    FMailGroupIndex = -1;
    const bool dienstlich = TessilSettings && TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen;
    QList<report::Group> &gruppen = tpl.body.groups;
    for (int i = int(gruppen.size()) - 1; i >= 0; --i) {
        const report::Group &g = gruppen[i];
        if (!g.emailFile || tpl.body.pipeline.isEmpty())
            continue;
        const QString feld = SerienMailFeld(tpl.body.pipeline, g.breakField, dienstlich);
        if (feld.isEmpty())
            continue;
        SetEmailFeldname(feld);
        FMailGroupIndex = i;
        return true;
    }
    return false;
}

// Turns the report back into a single mail. The newFile flags survive unless resetNewFile is set,
// because a report may be split into files without being mailed per group.
void TReportMail::ResetGroupEMail(report::Template &tpl, bool resetNewFile)
{
    for (report::Group &g : tpl.body.groups) {
        g.emailFile = false;
        if (resetNewFile)
            g.newFile = false;
    }
    SetEmailFeldname(QString());
    FMailGroupIndex = -1;
}

QString TReportMail::AnhangOrdner() const
{
    const QString privat = PrivatOrdner ? PrivatOrdner() : util::GetPrivateDir();
    const QString ordner = QDir(privat).filePath(QStringLiteral("Tessil-Mailanhaenge"));
    // mkpath also succeeds when the folder already exists, so the method can be called for each
    // attachment. The permissions are set again each time.
    QDir().mkpath(ordner);
    // personal data: only the owner may look into the folder
    QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return ordner;
}

// Only an identical pair of file and recipient is dropped. The same file for two addresses gives
// two jobs, as for two guardians of one record.
void TReportMail::AuftragHinzufuegen(const QString &anhang, const QString &empfaenger)
{
    const QString eintrag = anhang + kMailTrenner + empfaenger;
    if (!FMailData.contains(eintrag))
        FMailData << eintrag;
}

bool TReportMail::MailOptionenSetzen(report::Template &tpl, const QString &device, const QString &templatePath,
                                     db::Connection *connection, int schuelerId, QWidget *parent)
{
    FMailData.clear();
    // The sender and the signature come with the user's mail data, which are read from the server
    // with the first mail of the run (or asked for), as for every other mail of the program.
    if (MtnUser && !EMailDatenPruefen())
        return false;
    // Read now, because ResetGroupEMail further down clears the field.
    const bool serien = !EmailFeldname().isEmpty();
    TfrmMailDlg dlg(parent);
    dlg.SetConnection(connection);
    dlg.SetMailTyp(smtpEingestellt() ? QStringLiteral("SMTP") : QStringLiteral("MAPI"));
    dlg.SetEmpfaenger(QString());
    dlg.SetBetreff(FMailSubject);
    // The remembered body may or may not end with the signature. Taking it off and adding it again
    // makes it appear once in either case.
    QString nachricht = ohneSignatur(FMailBody);
    if (!signatur().isEmpty())
        nachricht += QLatin1Char('\n') + signatur();
    dlg.SetNachricht(nachricht);
    if (schuelerId > 0)
        dlg.SetSchueler_ID(schuelerId);
    dlg.SchulMailAdresse = TessilSettings && TessilSettings->FEmailDaten.SchulMailAdresseBenutzen;
    dlg.SetSofOrtSEnden(true);
    dlg.SetSerienMail(serien);
    dlg.SetAbsEnder(MtnUser ? MtnUser->EMailDaten().Adresse : QString());
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    if (!serien)
        FRecipient = dlg.Empfaenger();
    // Text and subject are stored before the recipient is checked, so what the user wrote is still
    // there when a bad address makes this method return false.
    FMailBody = dlg.Nachricht().split(QLatin1Char('\n'));
    FMailSubject = dlg.Betreff();

    if (!serien && FRecipient.isEmpty()) {
        ui::ErrorMessageBox(QStringLiteral("Keine Empfängeradresse angegeben!"));
        return false;
    }
    // Several recipients may be typed, separated by semicolons; one invalid address refuses the
    // whole input. Addresses of a series are not known yet and are checked in Versenden.
    if (!serien) {
        const QStringList falsch = mail::InvalidMailAddresses(FRecipient.split(QLatin1Char(';')));
        if (!falsch.isEmpty()) {
            ui::ErrorMessageBox(QStringLiteral("Diese Empfängeradresse ist ungültig: %1")
                                    .arg(falsch.join(QStringLiteral(", "))));
            return false;
        }
        // The range check guards the index, which was found earlier by CheckGroupEMail, against a
        // template whose groups have changed since.
        ResetGroupEMail(tpl, false);
    } else if (device == QLatin1String("E-Mail") && FMailGroupIndex >= 0 &&
               FMailGroupIndex < tpl.body.groups.size()) {
        tpl.body.groups[FMailGroupIndex].emailFile = true;
        tpl.body.groups[FMailGroupIndex].newFile = true;
    }
    if (device == QLatin1String("E-Mail")) {
        // completeBaseName cuts only the last extension: "Liste.2.rtm" becomes "Liste.2.pdf".
        const QString anhang = QDir(AnhangOrdner())
                                   .filePath(QFileInfo(templatePath).completeBaseName() + QStringLiteral(".pdf"));
        tpl.email.fileName = anhang;
        AuftragHinzufuegen(anhang, FRecipient);
    }
    return true;
}

// Determines name, ID and addresses of one group record, queues a mail for each non-empty address
// and returns the file path in text. The path is set even when no address was found, so the group
// still gets its own file but no mail. A pipeline not handled here falls back to the suggested
// name.
void TReportMail::SerienDatei(const SerienGruppe &gruppe, TdmReports *dm, db::Connection *connection,
                              QString &text)
{
    const QString feld = EmailFeldname();
    // Without a value callback each field reads as empty.
    auto wert = [&gruppe](const char *name) { return gruppe.wert ? mailText(gruppe.wert(QLatin1String(name))) : QString(); };
    QString name;
    QStringList empfaenger;
    QString id; // the group record's ID keeps equal names apart
    switch (gruppe.mainPipeline) {
    case mplErzieher:
        if (mailGleich(feld, "ErzEMail")) {
            id = wert("ID");
            db::ResultSet rs;
            if (connection &&
                connection->select(QStringLiteral("SELECT ErzEMail, ErzEmail2, Vorname1, Name1, Vorname2, Name2 FROM "
                                                  "SchuelerErzAdr WHERE ID=?"),
                                   rs, {id.toLongLong()}) &&
                !rs.rows.isEmpty()) {
                const QVariantList &r = rs.rows.first();
                // Both addresses of the guardian record are collected; each one later becomes a
                // mail with the same attachment.
                for (int i : {0, 1}) {
                    if (!mailText(r.value(i)).isEmpty())
                        empfaenger << mailText(r.value(i));
                }
                QString v1 = mailText(r.value(2)), n1 = mailText(r.value(3));
                QString v2 = mailText(r.value(4)), n2 = mailText(r.value(5));
                // When only the second guardian has a surname, that person moves to the first
                // place, so the name does not begin with an empty part or a stray "und".
                if (!n2.isEmpty() && n1.isEmpty()) {
                    v1 = v2;
                    n1 = n2;
                    v2.clear();
                    n2.clear();
                }
                name = n2.isEmpty() ? QStringLiteral("%1 %2").arg(v1, n1)
                                    : QStringLiteral("%1 %2 und %3 %4").arg(v1, n1, v2, n2);
            }
        }
        break;
    case mplLehrer:
        id = wert("ID");
        name = QStringLiteral("%1 %2").arg(wert("Vorname"), wert("Nachname"));
        empfaenger << (gruppe.wert ? mailText(gruppe.wert(feld)) : QString());
        break;
    case mplKurse:
        id = wert("ID");
        name = QStringLiteral("%1 %2 (Kurs %3)").arg(wert("LVorname"), wert("LName"), wert("KurzBez"));
        empfaenger << (gruppe.wert ? mailText(gruppe.wert(feld)) : QString());
        break;
    case mplSchueler:
        if (mailGleich(feld, "StandardEMail")) {
            id = wert("ID");
            name = QStringLiteral("%1 %2").arg(wert("Vorname"), wert("Name"));
            QString adresse = gruppe.wert ? mailText(gruppe.wert(feld)) : QString();
            if (adresse.isEmpty() && connection) {
                // the pipeline may not carry the field: the student's row decides as the field would
                db::ResultSet rs;
                if (connection->select(QStringLiteral("SELECT Email, SchulEmail FROM Schueler WHERE ID=?"), rs,
                                       {id.toLongLong()}) &&
                    !rs.rows.isEmpty()) {
                    const bool schule = TessilSettings && TessilSettings->FEmailDaten.SchulMailAdresseBenutzen;
                    const QString s = mailText(rs.rows[0].value(1));
                    adresse = schule && !s.isEmpty() ? s : mailText(rs.rows[0].value(0));
                }
            }
            empfaenger << adresse;
        } else if (mailGleich(feld, "KlassenLehrerEMail")) {
            // Here the ID is that of the class, since the address belongs to the class teacher and
            // not to a student.
            id = wert("Klassen_ID");
            name = wert("Klasse");
            if (dm)
                empfaenger << dm->KlassenLehrerEMail(id.toInt());
        } else if (mailGleich(feld, "LSEMail")) {
            name = wert("LSSchulnr");
            empfaenger << (gruppe.wert ? mailText(gruppe.wert(feld)) : QString());
        } else if (mailGleich(feld, "ZSEMail")) {
            name = wert("SchulwechselNr");
            empfaenger << (gruppe.wert ? mailText(gruppe.wert(feld)) : QString());
        }
        break;
    default:
        break;
    }
    // Two empty fields put into "%1 %2" leave a single blank, hence the trim before the test.
    if (name.trimmed().isEmpty())
        name = gruppe.vorschlag;
    // The name "Anna Beispiel" with ID 12 gives "Mailanhang Anna Beispiel (12)". An empty or zero
    // ID is left out.
    QString datei = QStringLiteral("Mailanhang ") + name.trimmed();
    if (!id.isEmpty() && id != QLatin1String("0"))
        datei += QStringLiteral(" (%1)").arg(id);
    // Only the file name goes through MakeValidFileName; the folder is joined afterwards, so its
    // separators are kept.
    const QString anhang = QDir(AnhangOrdner()).filePath(ui::MakeValidFileName(datei));
    for (const QString &e : std::as_const(empfaenger)) {
        if (!e.isEmpty())
            AuftragHinzufuegen(anhang + QStringLiteral(".pdf"), e);
    }
    text = anhang + QStringLiteral(".pdf");
}

// Sends the queued jobs one after the other. A job that fails is noted in FNichtGesendet and the
// run goes on; the notes are shown together at the end and remain until the next call. The queue
// is emptied, so a second call does not send the same mails again.
void TReportMail::Versenden()
{
    FNichtGesendet.clear();
    if (FMailData.isEmpty())
        return;
    if (SkrivoWrapper)
        SkrivoWrapper->FMapiInitialized = false;
    // NurSmtp forces SMTP even when the settings say otherwise.
    const bool smtp = NurSmtp || smtpEingestellt();
    const QStringList auftraege = FMailData;
    int gesendet = 0;
    for (int i = 0; i < auftraege.size(); ++i) {
        const MailAuftrag a = MailAuftragLesen(auftraege[i]);
        // A missing file is reported at once and also listed at the end. Jobs skipped here or by
        // the address check do not wait for the pause.
        if (!QFileInfo(a.anhang).isFile()) {
            const QString meldung = QStringLiteral("Anhang \"%1\" nicht gefunden").arg(a.anhang);
            if (FehlerMelden)
                FehlerMelden(meldung);
            else
                ui::ErrorMessageBox(meldung);
            FNichtGesendet << NichtGesendet{a.empfaenger, a.anhang, QStringLiteral("Anhang nicht gefunden")};
            continue;
        }
        // recipients from data fields are checked before anything goes out
        const QStringList falsch = mail::InvalidMailAddresses(a.empfaenger.split(QLatin1Char(';')));
        // One bad address among several separated by semicolons holds back the whole mail. A blank
        // recipient is tested separately.
        if (!falsch.isEmpty() || a.empfaenger.trimmed().isEmpty()) {
            FNichtGesendet << NichtGesendet{a.empfaenger, a.anhang, QStringLiteral("Ungültige Empfängeradresse")};
            continue;
        }
        // Noted before sending, so the destructor also removes the file of a mail that fails.
        if (!FFilesSent.contains(a.anhang))
            FFilesSent << a.anhang;
        QString fehler;
        const bool ok = Senden ? Senden(a, smtp, &fehler) : wrapperSenden(*this, a, smtp, &fehler);
        if (!ok)
            FNichtGesendet << NichtGesendet{a.empfaenger, a.anhang,
                                            fehler.isEmpty() ? QStringLiteral("Versand fehlgeschlagen") : fehler};
        else
            ++gesendet;
        // An SMTP mail has its copy; the attachment goes once no later mail needs it. The desktop
        // mail program reads it later, so there it stays until the program ends.
        if (ok && smtp) {
            // If jobs 1 and 2 share a file, it stays after job 1 and goes after job 2. Should job
            // 2 fail, the file is left for the destructor.
            bool nochGebraucht = false;
            for (int k = i + 1; k < auftraege.size() && !nochGebraucht; ++k)
                nochGebraucht = MailAuftragLesen(auftraege[k]).anhang == a.anhang;
            if (!nochGebraucht)
                QFile::remove(a.anhang);
        }
        // The pause follows each attempt, failed ones and the last included; the number passed is
        // the job's position in the queue.
        if (Pause)
            Pause(PauseMs, i + 1, int(auftraege.size()));
        else
            mailPause(PauseMs, i + 1, int(auftraege.size()));
    }
    FMailData.clear();
    if (!FNichtGesendet.isEmpty()) {
        QStringList zeilen{QStringLiteral("Diese E-Mails wurden nicht versendet:")};
        for (const NichtGesendet &n : std::as_const(FNichtGesendet))
            zeilen << QStringLiteral("%1 – %2: %3").arg(n.empfaenger.isEmpty() ? QStringLiteral("(kein Empfänger)") : n.empfaenger,
                                                       QFileInfo(n.anhang).fileName(), n.grund);
        if (FehlerlisteZeigen) {
            FehlerlisteZeigen(zeilen);
        } else {
            TFrm_MessageList liste;
            liste.setWindowTitle(QStringLiteral("Nicht versendete E-Mails"));
            liste.setLines(zeilen);
            ui::execModal(&liste);
        }
    }
}

// The files are not entered in FFilesSent, so the destructor leaves them in place. With no files
// nothing is opened and the result is false.
bool TReportMail::SendRepOrtsByMail(const QStringList &files)
{
    if (files.isEmpty())
        return false;
    const QString anhaenge = files.join(QLatin1Char(';'));
    // smtpEingestellt is true only with settings loaded, which is why they are used here without
    // another check.
    if (smtpEingestellt())
        return EMailMitAnhangZeigen(QString(), TessilSettings->FEmailDaten.UseBCC, FMailSubject,
                                    ohneSignatur(FMailBody), anhaenge);
    return MAPIMailSenden(MtnUser ? MtnUser->EMailDaten().Adresse : QString(), FMailSubject,
                          ohneSignatur(FMailBody), anhaenge, QString(), false,
                          TessilSettings && TessilSettings->FEmailDaten.SimpleMAPI);
}

// The printer offers e-mail output once this module is linked in.
namespace {
// The constant exists for its initializer, which runs at program start and gives the printer a
// factory. Each call of that factory creates a new TReportMail owned by the caller.
const bool registriert = [] {
    TRepOrtPrinter::MailModulSetzen([] { return std::make_unique<TReportMail>(); });
    return true;
}();
} // namespace

} // namespace reports
