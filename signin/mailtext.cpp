/*
 * Lets the user edit a mail, sends it by SMTP through the shared wrapper and, for mails to
 * students, files text copies afterwards. The caller sets the texts, IDs and mail type first;
 * prepare then completes the window once, on its first showing. Sending runs from btnSendenClick
 * through Empfaengerliste to MailVersenden, and on success to MailKopienSpeichern and accept.
 * After a failure the window stays open with its contents, so the user can try again.
 */
#include "signin/mailtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/school/eigeneschule.h"
#include "signin/mailkopien.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Ties the wait cursor to a scope. Qt keeps override cursors on a stack, so each set needs exactly
// one restore, and the destructor delivers it on an exception too.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Empty without a signed-in user, in which case Empfaengerliste adds nothing.
QString ownAddress()
{
    return MtnUser ? MtnUser->EMailDaten().Adresse : QString();
}

} // namespace

TFrm_MailText::TFrm_MailText(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("E-Mail versenden"));
    setSizeGripEnabled(true);
    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Empfänger"), this));
    mmoRec = new QPlainTextEdit(this);
    mmoRec->setMaximumHeight(60);
    root->addWidget(mmoRec);
    root->addWidget(new QLabel(QStringLiteral("Weitere Empfänger (mehrere durch Semikolon trennen)"), this));
    mmoRecCC = new QPlainTextEdit(this);
    mmoRecCC->setMaximumHeight(45);
    root->addWidget(mmoRecCC);
    root->addWidget(new QLabel(QStringLiteral("Betreff"), this));
    edSubject = new QLineEdit(this);
    root->addWidget(edSubject);
    chbxBCC = new QCheckBox(QStringLiteral("BCC verwenden"), this);
    root->addWidget(chbxBCC);
    root->addWidget(new QLabel(QStringLiteral("E-Mail-Text"), this));
    mmoText = new QPlainTextEdit(this);
    root->addWidget(mmoText, 1);
    root->addWidget(new QLabel(QStringLiteral("Anhänge"), this));
    auto *attachRow = new QHBoxLayout;
    lbxAnhang = new QListWidget(this);
    lbxAnhang->setMaximumHeight(80);
    attachRow->addWidget(lbxAnhang, 1);
    auto *attachButtons = new QVBoxLayout;
    btnHinzufuegen = new QPushButton(QStringLiteral("Hinzufügen"), this);
    btnEntfernen = new QPushButton(QStringLiteral("Entfernen"), this);
    attachButtons->addWidget(btnHinzufuegen);
    attachButtons->addWidget(btnEntfernen);
    attachButtons->addStretch();
    attachRow->addLayout(attachButtons);
    root->addLayout(attachRow);

    auto *bottom = new QGridLayout;
    chbxMailSpeichern = new QCheckBox(QStringLiteral("E-Mails in Dokumentenverzeichnissen speichern"), this);
    chbxCopyToSelf = new QCheckBox(QStringLiteral("Kopie an eigene E-Mail-Adresse schicken"), this);
    // On by default; prepare switches it off again for MAPI.
    chbxCopyToSelf->setChecked(true);
    bottom->addWidget(chbxMailSpeichern, 0, 0);
    bottom->addWidget(chbxCopyToSelf, 1, 0);
    btnSenden = new QPushButton(QStringLiteral("E-Mail senden"), this);
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    bottom->setColumnStretch(1, 1);
    bottom->addWidget(btnSenden, 1, 2);
    bottom->addWidget(btnSchliessen, 1, 3);
    root->addLayout(bottom);

    connect(btnSenden, &QPushButton::clicked, this, &TFrm_MailText::btnSendenClick);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHinzufuegen, &QPushButton::clicked, this, &TFrm_MailText::btnHinzufuegenClick);
    connect(btnEntfernen, &QPushButton::clicked, this, &TFrm_MailText::btnEntfernenClick);
    // Long lists and texts wrap on screen only. toPlainText returns them without added line
    // breaks, so the wrapping never reaches the mail.
    for (QPlainTextEdit *m : {mmoRec, mmoRecCC, mmoText}) {
        m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    resize(631, 630);
}

TFrm_MailText::~TFrm_MailText() = default;

QString TFrm_MailText::SendTo() const
{
    return mmoRec->toPlainText();
}
void TFrm_MailText::setSendTo(const QString &v)
{
    mmoRec->setPlainText(v);
}
bool TFrm_MailText::Use_BCC() const
{
    return chbxBCC->isChecked();
}
void TFrm_MailText::setUse_BCC(bool v)
{
    chbxBCC->setChecked(v);
}
QString TFrm_MailText::MailSubject() const
{
    return edSubject->text();
}
void TFrm_MailText::setMailSubject(const QString &v)
{
    edSubject->setText(v);
}
QString TFrm_MailText::MailText() const
{
    return mmoText->toPlainText();
}
void TFrm_MailText::setMailText(const QString &v)
{
    mmoText->setPlainText(v);
}

// Joins the rows in their displayed order, in the form that AddAttachments and the wrapper take.
QString TFrm_MailText::Attachments() const
{
    QStringList list;
    for (int i = 0; i < lbxAnhang->count(); ++i)
        list << lbxAnhang->item(i)->text();
    return list.join(QLatin1Char(';'));
}

// Replaces the present list instead of adding to it. Empty entries are dropped, so "a.pdf;;b.pdf"
// gives two rows.
void TFrm_MailText::AddAttachments(const QString &list)
{
    lbxAnhang->clear();
    for (const QString &f : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        lbxAnhang->addItem(f);
}

void TFrm_MailText::prepare()
{
    // A second run would append the signature again and empty the additional recipients the user
    // has typed.
    if (m_prepared)
        return;
    m_prepared = true;
    const QString signature = MtnUser ? MtnUser->EMailDaten().Signatur.join(QLatin1Char('\n')) : QString();
    const QString text = MailText();
    // The text "Hallo" with the signature "Gruss" becomes "Hallo", an empty line and "Gruss"; an
    // empty text becomes the signature alone. Text set after the first showing replaces the
    // signature as well.
    setMailText(text.isEmpty() ? signature : text + QStringLiteral("\n\n") + signature);
    mmoRecCC->clear();
    // Copies need both a document folder and students to file them under, so without IDs the
    // option is not offered even when document management is on.
    const bool filing = TessilSettings && TessilSettings->FReportOptionen.DokumentenVerwaltung &&
                        !FSchueler_IDs.trimmed().isEmpty();
    chbxMailSpeichern->setVisible(filing);
    if (filing) {
        chbxMailSpeichern->setChecked(true);
        // Recipients and student IDs stay paired by position.
        mmoRec->setReadOnly(true);
        mmoRec->setBackgroundRole(QPalette::Button);
        QPalette p = mmoRec->palette();
        // The edit field paints its area with the Base colour, so Base takes the button colour to
        // make the locked field look locked.
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        mmoRec->setPalette(p);
    } else {
        chbxMailSpeichern->setChecked(false);
    }
    chbxCopyToSelf->setVisible(FMailType != QLatin1String("MAPI"));
    // Hiding the box is not enough, since Empfaengerliste looks only at the check mark.
    if (FMailType == QLatin1String("MAPI"))
        chbxCopyToSelf->setChecked(false);
}

void TFrm_MailText::showEvent(QShowEvent *event)
{
    // Runs before the base class handles the event, so the window appears with its final contents.
    prepare();
    QDialog::showEvent(event);
}

void TFrm_MailText::btnHinzufuegenClick()
{
    const QString file = ui::askOpenFileName(this, QStringLiteral("Anhang hinzufügen"), QString(),
                                             QStringLiteral("Alle Dateien (*)"));
    // An empty name means that the file dialog was cancelled.
    if (!file.isEmpty())
        lbxAnhang->addItem(file);
}

void TFrm_MailText::btnEntfernenClick()
{
    const int row = lbxAnhang->currentRow();
    // A list can have a current row that is not selected, and that row is left alone. takeItem
    // passes ownership to the caller, so the item must be deleted here.
    if (row >= 0 && lbxAnhang->currentItem() && lbxAnhang->currentItem()->isSelected())
        delete lbxAnhang->takeItem(row);
}

// Joins the main recipients, the additional ones and, if wanted, the own address in this order.
// Empty pieces are left out together with their separator: "a;b", no additional ones and own
// address "c" give "a;b;c", and a blank main field with "x" gives just "x".
QString TFrm_MailText::Empfaengerliste() const
{
    QString list = SendTo().trimmed();
    auto append = [&list](const QString &more) {
        if (more.isEmpty())
            return;
        if (!list.isEmpty())
            list += QLatin1Char(';');
        list += more;
    };
    append(mmoRecCC->toPlainText().trimmed());
    if (chbxCopyToSelf->isChecked())
        append(ownAddress());
    return list;
}

// Works from its parameters and the global settings without reading the window's fields. It
// returns false without a message when a global object is missing; a failed SendMail shows the
// wrapper's messages.
bool TFrm_MailText::MailVersenden(const QString &Empfaenger, const QString &Betreff, bool BCC,
                                  const QString &Anhaenge, const QString &Text)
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
    w.FUseBCC = BCC;
    w.FSMTP_Server = school.SMTPServer;
    w.FSMTP_Port = school.SMTPPort;
    w.FMailSubject = Betreff;
    w.FMailBody = Text;
    w.FSMTP_Login = school.SMTP_Login;
    // Name and password are passed on only when the school's server asks for a login.
    w.FSMTP_Username = school.SMTP_Login ? user.SMTPUsername : QString();
    w.FSMTP_Password = school.SMTP_Login ? user.SMTPPassword : QString();
    w.FSMTP_SSL = school.SMTPSSL;
    w.FSMTP_StartTLS = school.SMTPStartTLS;
    w.setRecipients(Empfaenger);
    w.setAttachments(Anhaenge);
    // Declared outside the block, so that the block can end right after sending and restore the
    // cursor before the error message opens.
    bool ok;
    {
        WaitCursor wait;
        ok = w.SendMail();
    }
    if (!ok)
        ui::MessageDialog(w.FErrorMessages.join(QLatin1Char('\n')), ui::mtError, ui::mbOK);
    return ok;
}

// Uses SendTo and not Empfaengerliste, because the additional recipients and the own address
// belong to no student.
void TFrm_MailText::MailKopienSpeichern()
{
    // Cleared first, so that an early return does not leave lines from an earlier run.
    m_skipped.clear();
    if (!TessilSettings || !TessilSettings->FConnection)
        return;
    const TReportOptionen &ro = TessilSettings->FReportOptionen;
    TMailKopienAuftrag a;
    // Empty entries are kept in both lists because position is what pairs them. With IDs
    // "11;12;13" and recipients "a;;c", student 13 still gets "c"; dropping the gap would give "c"
    // to student 12.
    a.SchuelerIDs = FSchueler_IDs.split(QLatin1Char(';'));
    a.Empfaenger = SendTo().split(QLatin1Char(';'));
    a.Betreff = MailSubject();
    // Here empty entries must go: splitting an empty text would otherwise yield one empty entry,
    // and the copy would show a heading for attachments that do not exist.
    a.Anhaenge = Attachments().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    a.Text = MailText();
    a.DateiPraefix = FFile_Praefix;
    a.Hauptverzeichnis = ro.DokumentenVerwaltung_Hauptverzeichnis;
    a.Dateimaske = ro.DokumentenVerwaltung_Dateimaske;
    // Without the school object, year and section stay empty. The time is not set at all, so
    // Speichern takes the current one.
    if (EigeneSchuleObj) {
        a.Schuljahr = QString::number(EigeneSchuleObj->AktSchuljahr());
        a.Abschnitt = QString::number(EigeneSchuleObj->AktAbschnitt());
    }
    const TMailKopienErgebnis r = TMailKopien::Speichern(*TessilSettings->FConnection, a);
    m_skipped = r.Uebersprungen;
    // Only informs the user; the mail is already out, so skipped copies do not keep the window
    // open.
    if (!m_skipped.isEmpty()) {
        TFrm_MessageList list(this);
        list.setWindowTitle(QStringLiteral("Nicht gespeicherte E-Mail-Kopien"));
        list.setLines(m_skipped);
        ui::execModal(&list);
    }
}

void TFrm_MailText::btnSendenClick()
{
    const bool ok = MailVersenden(Empfaengerliste(), MailSubject(), Use_BCC(), Attachments(), MailText());
    // Copies are filed only for a mail that went out.
    if (ok && chbxMailSpeichern->isVisibleTo(this) && chbxMailSpeichern->isChecked())
        MailKopienSpeichern();
    if (ok)
        accept();
}
