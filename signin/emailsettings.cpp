/*
 * A fixed-size dialog in which a user edits the sender name, address, signature and SMTP login for
 * outgoing mail. The caller fills it through the setters and reads the values back through the
 * getters, while a flag set by key presses tells whether the user touched a field. Two switches
 * shape the form: one enables the login fields, the other shows or hides the whole lower panel.
 * The test button combines the school's server data with the login typed here and tries a
 * connection without closing the dialog.
 */
#include "signin/emailsettings.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "core/util/installpaths.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "ui/msgdialog.h"

TFrm_EmailSettings::TFrm_EmailSettings(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("E-Mail-Einstellungen"));
    auto *root = new QVBoxLayout(this);

    auto *pnlTop = new QWidget(this);
    auto *top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Ihr E-Mail-Name "), pnlTop));
    edEMailname = new QLineEdit(pnlTop);
    top->addWidget(edEMailname);
    top->addWidget(new QLabel(QStringLiteral("Ihre E-Mail-Adresse"), pnlTop));
    edEMail = new QLineEdit(pnlTop);
    top->addWidget(edEMail);
    root->addWidget(pnlTop);

    // The signature shares this panel with the login fields and the test button, so setShowSMTP
    // hides all of them together.
    pnlSMTP = new QWidget(this);
    auto *mid = new QVBoxLayout(pnlSMTP);
    mid->setContentsMargins(0, 0, 0, 0);
    mid->addWidget(new QLabel(QStringLiteral("Ihre E-Mail-Signatur"), pnlSMTP));
    mmoSignature = new QPlainTextEdit(pnlSMTP);
    mmoSignature->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mid->addWidget(mmoSignature, 1);
    lblEMailuser = new QLabel(QStringLiteral("Ihr E-Mail-Benutzername"), pnlSMTP);
    mid->addWidget(lblEMailuser);
    edSMTP_User = new QLineEdit(pnlSMTP);
    mid->addWidget(edSMTP_User);
    lblEMailPW = new QLabel(QStringLiteral("Ihr E-Mail-Kennwort"), pnlSMTP);
    mid->addWidget(lblEMailPW);
    edSMTP_PW = new QLineEdit(pnlSMTP);
    edSMTP_PW->setEchoMode(QLineEdit::Password);
    mid->addWidget(edSMTP_PW);
    btnTesten = new QPushButton(QStringLiteral("Einstellungen testen"), pnlSMTP);
    auto *testRow = new QHBoxLayout;
    testRow->addStretch();
    testRow->addWidget(btnTesten);
    mid->addLayout(testRow);
    root->addWidget(pnlSMTP, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnAbbrechen);
    root->addLayout(bottom);

    connect(btnOK, &QPushButton::clicked, this, &TFrm_EmailSettings::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnTesten, &QPushButton::clicked, this, &TFrm_EmailSettings::btnTestenClick);
    // Only what the user types counts as a change, not what the caller fills in.
    for (QWidget *w :
         std::initializer_list<QWidget *>{edEMailname, edEMail, edSMTP_User, edSMTP_PW, mmoSignature})
        w->installEventFilter(this);

    // setShowSMTP repeats these two numbers when it resizes the dialog; change both places
    // together.
    setFixedSize(340, 360);
    // Going through the setter makes FNeedLogin and the enabled state of the login fields agree
    // from the start.
    setEMail_Login(true);
}

TFrm_EmailSettings::~TFrm_EmailSettings() = default;

QString TFrm_EmailSettings::EMail_Name() const
{
    return edEMailname->text();
}
void TFrm_EmailSettings::setEMail_Name(const QString &v)
{
    edEMailname->setText(v);
}
QString TFrm_EmailSettings::EMail_Address() const
{
    return edEMail->text();
}
void TFrm_EmailSettings::setEMail_Address(const QString &v)
{
    edEMail->setText(v);
}
QString TFrm_EmailSettings::SMTP_Username() const
{
    // Without login the caller gets an empty string, although the typed text stays in the field
    // and is returned again once login is switched back on.
    return FNeedLogin ? edSMTP_User->text() : QString();
}
void TFrm_EmailSettings::setSMTP_Username(const QString &v)
{
    edSMTP_User->setText(v);
}
QString TFrm_EmailSettings::SMTP_Password() const
{
    return FNeedLogin ? edSMTP_PW->text() : QString();
}
void TFrm_EmailSettings::setSMTP_Password(const QString &v)
{
    edSMTP_PW->setText(v);
}
QString TFrm_EmailSettings::EMail_Signature() const
{
    return mmoSignature->toPlainText();
}

void TFrm_EmailSettings::setEMail_Signature(const QString &v)
{
    mmoSignature->setPlainText(v);
}

// Sees the key before the watched field does; handing on the base result lets the field still
// receive it. The setters produce no key events, so filling the form leaves the flag alone.
bool TFrm_EmailSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        m_modified = true;
    return QDialog::eventFilter(watched, event);
}

void TFrm_EmailSettings::setEMail_Login(bool v)
{
    FNeedLogin = v;
    for (QWidget *w : std::initializer_list<QWidget *>{lblEMailuser, edSMTP_User, lblEMailPW, edSMTP_PW})
        w->setEnabled(v);
}

void TFrm_EmailSettings::setShowSMTP(bool v)
{
    // Nothing to do when the panel is already in the wanted state. isVisibleTo also answers
    // correctly before the dialog itself is shown.
    if (pnlSMTP->isVisibleTo(this) == v && (v || pnlSMTP->isHidden()))
        return;
    const int h = pnlSMTP->sizeHint().height();
    pnlSMTP->setVisible(v);
    // The dialog shrinks by the panel's preferred height: with a hint of 200 it becomes 160 high,
    // and showing the panel again restores 360.
    setFixedSize(340, v ? 360 : 360 - h);
}

bool TFrm_EmailSettings::Modified() const
{
    return m_modified;
}

// Returning before the base call keeps the dialog open with its input, so a caller sees an
// accepted result only when name and address are both non-empty.
void TFrm_EmailSettings::accept()
{
    if (edEMailname->text().isEmpty() || edEMail->text().isEmpty()) {
        ui::MessageDialog(QStringLiteral("Angaben unvollständig"), ui::mtError, ui::mbOK);
        return;
    }
    QDialog::accept();
}

void TFrm_EmailSettings::btnTestenClick()
{
    // A school record set on the dialog wins over the global settings; if neither exists, the test
    // ends silently. The wrapper is chosen the same way.
    const TSchulEmailDaten *school =
        m_school ? m_school : (TessilSettings ? &TessilSettings->FEmailDaten : nullptr);
    TSkrivoWrapper *wrapper = m_wrapper ? m_wrapper : SkrivoWrapper;
    if (!school || !wrapper)
        return;
    // Here the school's own SMTP_Login decides, not FNeedLogin, which only governs the fields and
    // getters.
    if (school->SMTP_Login && edSMTP_User->text().isEmpty() && edSMTP_PW->text().isEmpty()) {
        ui::MessageDialog(QStringLiteral("Bitte geben Sie den E-Mail-Benutzernamen und das Kennwort ein"),
                          ui::mtInformation, ui::mbOK);
        return;
    }
    wrapper->Init();
    wrapper->FSMTP_Server = school->SMTPServer;
    wrapper->FSMTP_Port = school->SMTPPort;
    wrapper->FSMTP_Login = school->SMTP_Login;
    // A server without login gets empty credentials, even if text is still in the fields.
    wrapper->FSMTP_Username = school->SMTP_Login ? edSMTP_User->text() : QString();
    wrapper->FSMTP_Password = school->SMTP_Login ? edSMTP_PW->text() : QString();
    wrapper->FSMTP_SSL = school->SMTPSSL;
    wrapper->FSMTP_StartTLS = school->SMTPStartTLS;
    if (wrapper->TestSMTPConnection()) {
        ui::MessageDialog(QStringLiteral("Verbindung erfolgreich hergestellt"), ui::mtInformation, ui::mbOK);
        return;
    }
    // The wrapper keeps the password out of its error texts; the file holds only those.
    const QString path = QDir(util::GetGroupDir()).filePath(QStringLiteral("Skrivo_Fehler.txt"));
    // QSaveFile replaces an existing file only on commit, so an interrupted write leaves the
    // earlier report intact.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // Opened without text mode, so the line ends are written as given: messages "a" and "b"
        // become "a\r\nb\r\n".
        file.write(wrapper->FErrorMessages.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        file.commit();
    }
    ui::MessageDialog(QStringLiteral("Verbindung konnte nicht hergestellt werden (siehe Datei \"%1\")")
                          .arg(QDir::toNativeSeparators(path)),
                      ui::mtError, ui::mbOK);
}
