/*
 * Drives outgoing mail, the mail dialogs, the filing of mail copies and phone dialling against a
 * local SMTP sink and a school database. The Mail fixture fills the global settings, user and SMTP
 * wrapper objects; the code under test works from these, so a test changes them to steer the next
 * send. What went out is read from the sink's list of mails, and what the user would have seen
 * from a DialogScript. MailCopies creates none of these globals: it hands a job to
 * TMailKopien::Speichern and looks at the files on disk. Replaced hooks, such as the modal
 * answerer and the URL opener, are put back before a test ends.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "platform/mail/desktopmail.h"
#include "platform/tests/smtpsink.h"
#include "signin/emailsettings.h"
#include "signin/mailkopien.h"
#include "signin/mailsenden.h"
#include "signin/mailtext.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "signin/tests/testsupport.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"

using signintest::DialogScript;
using signintest::SchoolFixture;

namespace {

// Gives each test a sender account that the sink accepts, so that a test has to break only the one
// thing it is about. The globals are created in SetUp and destroyed in TearDown, which keeps a
// changed password or limit from reaching the next test.
class Mail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure ends SetUp here, since the settings below need the school connection.
        ASSERT_TRUE(school.ok()) << school.error().toStdString();
        sink.user = "sekretariat";
        sink.password = "Smtp-Geheim-7";
        createSkrivoWrapper();
        createTessilSettings();
        createMtnUser();
        TSchulEmailDaten &s = TessilSettings->FEmailDaten;
        s.SMTPMail = true;
        s.SMTPServer = QStringLiteral("127.0.0.1");
        // The port is asked from the sink instead of being fixed, so setting and sink cannot
        // disagree.
        s.SMTPPort = sink.port();
        s.SMTP_Login = true;
        TessilSettings->FConnection = &school.connection();
        rest::TBenutzerEmailDaten &u = MtnUser->EMailDaten();
        u.Adresse = QStringLiteral("buero@schule.test");
        u.Name = QStringLiteral("Büro");
        // User name and password must equal the pair given to the sink above. A test that wants a
        // refusal changes SMTPPassword alone.
        u.SMTPUsername = QStringLiteral("sekretariat");
        u.SMTPPassword = QStringLiteral("Smtp-Geheim-7");
        u.Signatur = {QStringLiteral("Mit freundlichen Grüßen"), QStringLiteral("Ihr Sekretariat")};
    }
    void TearDown() override
    {
        // Destroyed in reverse order of creation. The fixture members outlive this call, so the
        // connection behind FConnection is still there while the settings go away.
        destroyMtnUser();
        destroyTessilSettings();
        destroySkrivoWrapper();
    }

    SchoolFixture school;
    testsmtp::SmtpSink sink;
};

// Returns the part of a received mail before the first empty line. Checks on addresses need this
// cut, because the body could contain the same text.
QByteArray headers(const testsmtp::ReceivedMail &m)
{
    return m.data.left(m.data.indexOf("\r\n\r\n"));
}

TEST_F(Mail, DirectSendingGoesBySmtpWithTheSchoolsBccSetting)
{
    DialogScript script;
    TessilSettings->FEmailDaten.UseBCC = true;
    ASSERT_TRUE(EMailDirektSenden(QStringLiteral("a@eltern.test;b@eltern.test"), QStringLiteral("Zeugnisse"),
                                  QStringLiteral("Text"), QString()));
    // The semicolon list becomes one mail with two envelope recipients, not two mails.
    ASSERT_EQ(sink.mails.size(), 1);
    EXPECT_EQ(sink.mails[0].from, "<buero@schule.test>");
    EXPECT_EQ(sink.mails[0].recipients, (QList<QByteArray>{"<a@eltern.test>", "<b@eltern.test>"}));
    // With UseBCC the parents are named in the SMTP envelope only. The sender is at schule.test,
    // so a single eltern.test in the headers would mean that one parent can read another's
    // address.
    EXPECT_FALSE(headers(sink.mails[0]).contains("eltern.test"));
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(Mail, FailedSendIsListedOnceWithoutThePasswordAndShownAsError)
{
    DialogScript script;
    QStringList captions;
    QStringList listed;
    // Stands in for the user at the modal message list: it copies title and lines while the window
    // exists, then accepts it. The copies are needed because the window cannot be relied on after
    // the call.
    script.custom([&](QDialog *d) {
        captions << d->windowTitle();
        listed = qobject_cast<TFrm_MessageList *>(d)->lines();
        return int(QDialog::Accepted);
    });
    MtnUser->EMailDaten().SMTPPassword = QStringLiteral("Falsch-123");
    // The order counts: account data first, then SMTPVorbereiten(), then the recipients, then
    // SendMail(). A password changed after the preparation would not be a fair test of this send.
    ASSERT_TRUE(SMTPVorbereiten());
    SkrivoWrapper->FRecipients = {QStringLiteral("a@eltern.test")};
    EXPECT_FALSE(SkrivoWrapper->SendMail());
    // The same refusal again: the list keeps the text once.
    SkrivoWrapper->FehlerHinzufuegen(SkrivoWrapper->FErrorMessages.value(0));
    ASSERT_EQ(SkrivoWrapper->FErrorMessages.size(), 1);
    EXPECT_TRUE(SkrivoWrapper->FErrorMessages[0].contains(QStringLiteral("abgelehnt")));
    // Falsch-123 is the password currently set. A text that carries it is added by hand, to show
    // that the list drops it from messages of any wording, not just from those of the server.
    SkrivoWrapper->FehlerHinzufuegen(QStringLiteral("Fehler mit Falsch-123 darin"));
    for (const QString &e : SkrivoWrapper->FErrorMessages)
        EXPECT_FALSE(e.contains(QStringLiteral("Falsch-123")));
    // One window for the one failed send; adding texts by hand afterwards opens no further one
    // that this handler would have noted.
    EXPECT_EQ(captions, QStringList{QStringLiteral("Fehlermeldungen")});
    EXPECT_EQ(listed.size(), 1);
    EXPECT_TRUE(sink.mails.isEmpty());

    // The direct route also shows the texts in an error box and reports the failure.
    EXPECT_FALSE(
        EMailDirektSenden(QStringLiteral("a@eltern.test"), QStringLiteral("x"), QString(), QString()));
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].contains(QStringLiteral("abgelehnt")));
}

TEST_F(Mail, MaximumNumberOfMailsPerRunIsKept)
{
    DialogScript script;
    QStringList listed;
    script.custom([&](QDialog *d) {
        listed = qobject_cast<TFrm_MessageList *>(d)->lines();
        return int(QDialog::Accepted);
    });
    SkrivoWrapper->setMaxEmailCount(2);
    for (int i = 0; i < 3; ++i) {
        // Prepared anew before each send. The count of mails has to survive this call, otherwise
        // the limit of 2 would never be reached.
        ASSERT_TRUE(SMTPVorbereiten());
        SkrivoWrapper->setRecipients(QStringLiteral("a@eltern.test"));
        // Rounds 0 and 1 send, round 2 is refused by the wrapper itself, so i < 2 is the expected
        // answer and the sink ends up with two mails.
        EXPECT_EQ(SkrivoWrapper->SendMail(), i < 2) << i;
    }
    EXPECT_EQ(sink.mails.size(), 2);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].contains(QStringLiteral("höchstens 2 E-Mails")));
    EXPECT_TRUE(SkrivoWrapper->ConfirmUnloadMessage());
}

TEST_F(Mail, SettingsDialogChecksInputAndTestsTheConnection)
{
    DialogScript script;
    TFrm_EmailSettings dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("E-Mail-Einstellungen"));

    // OK without name: the dialog stays open.
    dlg.setEMail_Address(QStringLiteral("buero@schule.test"));
    dlg.btnOK->click();
    // Rejected is also the value a QDialog starts with, so this proves that the click did not
    // accept the dialog.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(script.messages, QStringList{QStringLiteral("Angaben unvollständig")});
    // The address was set from code, which does not count as a change.
    EXPECT_FALSE(dlg.Modified());

    // Test without user and password while the school wants a login.
    dlg.btnTestenClick();
    EXPECT_EQ(script.messages.last(),
              QStringLiteral("Bitte geben Sie den E-Mail-Benutzernamen und das Kennwort ein"));

    dlg.setSMTP_Username(QStringLiteral("sekretariat"));
    dlg.setSMTP_Password(QStringLiteral("Smtp-Geheim-7"));
    dlg.btnTestenClick();
    EXPECT_EQ(script.messages.last(), QStringLiteral("Verbindung erfolgreich hergestellt"));
    // A connection test logs in and sends one NOOP, no mail. The earlier click, stopped for want
    // of user and password, did not get as far as the sink.
    EXPECT_EQ(sink.noopCount, 1);

    const QString errorFile = QDir(util::GetGroupDir()).filePath(QStringLiteral("Skrivo_Fehler.txt"));
    // Checked before the failing attempt, so the file read below must come from that attempt.
    EXPECT_FALSE(QFile::exists(errorFile));
    dlg.setSMTP_Password(QStringLiteral("Falsch-Geheim-9"));
    dlg.btnTestenClick();
    EXPECT_TRUE(
        script.messages.last().startsWith(QStringLiteral("Verbindung konnte nicht hergestellt werden")));
    EXPECT_TRUE(script.messages.last().contains(QStringLiteral("Skrivo_Fehler.txt")));
    QFile f(errorFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("abgelehnt")));
    // The error file lies on disk as readable text, therefore the password that was tried must not
    // be in it.
    EXPECT_FALSE(content.contains(QStringLiteral("Falsch-Geheim-9")));

    // Login fields follow the school setting; without login they read empty.
    dlg.setEMail_Login(false);
    EXPECT_FALSE(dlg.edSMTP_User->isEnabled());
    EXPECT_FALSE(dlg.lblEMailPW->isEnabled());
    EXPECT_TRUE(dlg.SMTP_Username().isEmpty());
    EXPECT_TRUE(dlg.SMTP_Password().isEmpty());
    // The fields keep their text while the login is off: the getters answer empty during that
    // time, and the old user name is back as soon as the login is on again.
    dlg.setEMail_Login(true);
    EXPECT_EQ(dlg.SMTP_Username(), QStringLiteral("sekretariat"));

    // Only typing marks the dialog as changed.
    dlg.setEMail_Signature(QStringLiteral("Gruß"));
    EXPECT_FALSE(dlg.Modified());
    QTest::keyClicks(dlg.mmoSignature, QStringLiteral("!"));
    EXPECT_TRUE(dlg.Modified());

    dlg.setEMail_Name(QStringLiteral("Büro"));
    // Address and name are both given now, so the click that was turned down at the start goes
    // through.
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Both heights are taken before the panel is hidden, because setShowSMTP(false) shrinks the
    // dialog by exactly the panel's size hint.
    const int full = dlg.height();
    const int panel = dlg.pnlSMTP->sizeHint().height();
    dlg.setShowSMTP(false);
    EXPECT_EQ(dlg.height(), full - panel);
}

TEST_F(Mail, SenderCheckOpensTheSettingsAndSavesOnlyChanges)
{
    DialogScript script;
    MtnUser->EMailDaten().Adresse.clear();
    script.custom([](QDialog *d) {
        auto *dlg = qobject_cast<TFrm_EmailSettings *>(d);
        // Any dialog other than the settings window is declined, so that the handler never works
        // on a null pointer.
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_TRUE(dlg->edSMTP_User->isEnabled());
        dlg->edEMail->setText(QStringLiteral("neu@schule.test")); // not typed: not a change
        return int(QDialog::Accepted);
    });
    // The handler accepts a dialog whose Modified() is still false. The new address is therefore
    // not stored, the user remains without one, and the check answers false.
    EXPECT_FALSE(EMailDatenPruefen());
    EXPECT_TRUE(MtnUser->EMailDaten().Adresse.isEmpty());
    // Opening the compose window meets the same missing address and gives up before anything is
    // sent.
    EXPECT_FALSE(EMailFormularZeigen(QStringLiteral("a@eltern.test"), false));
    EXPECT_TRUE(sink.mails.isEmpty());
}

TEST_F(Mail, ComposeWindowSignatureRecipientsAndBoxes)
{
    DialogScript script;
    struct Case
    {
        QString text;
        QString expected;
    };
    // An empty text becomes the signature alone, without blank lines in front. After an existing
    // text comes one blank line: "Hallo", two line breaks, then the signature lines joined by
    // single breaks.
    const Case cases[] = {
        {QString(), QStringLiteral("Mit freundlichen Grüßen\nIhr Sekretariat")},
        {QStringLiteral("Hallo"), QStringLiteral("Hallo\n\nMit freundlichen Grüßen\nIhr Sekretariat")},
    };
    for (const Case &c : cases) {
        TFrm_MailText frm;
        frm.setMailText(c.text);
        frm.prepare();
        EXPECT_EQ(frm.MailText(), c.expected);
    }

    TFrm_MailText frm;
    frm.setSendTo(QStringLiteral("a@eltern.test"));
    frm.prepare();
    // Copy to self is on after prepare(), so the own address is appended. The order is recipients,
    // then CC, then the own address, and the envelope of the sent mail below keeps it.
    EXPECT_EQ(frm.Empfaengerliste(), QStringLiteral("a@eltern.test;buero@schule.test"));
    frm.mmoRecCC->setPlainText(QStringLiteral("c@eltern.test;d@eltern.test"));
    frm.chbxCopyToSelf->setChecked(false);
    EXPECT_EQ(frm.Empfaengerliste(), QStringLiteral("a@eltern.test;c@eltern.test;d@eltern.test"));
    frm.chbxCopyToSelf->setChecked(true);
    frm.setMailSubject(QStringLiteral("Wandertag"));
    // A successful send closes the window as accepted; the caller can tell from result() whether
    // the mail went out.
    frm.btnSendenClick();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    ASSERT_EQ(sink.mails.size(), 1);
    EXPECT_EQ(sink.mails[0].recipients, (QList<QByteArray>{"<a@eltern.test>", "<c@eltern.test>",
                                                           "<d@eltern.test>", "<buero@schule.test>"}));

    // Boxes: filing only with document management and student IDs; copy to self not for MAPI.
    struct BoxCase
    {
        bool docs;
        QString ids;
        QString type;
        bool filing;
        bool copyToSelf;
    };
    // The first row meets every condition for both boxes. The second takes away document
    // management, the third the student IDs, and either is enough to hide the filing box. The
    // fourth switches to MAPI, which leaves filing alone but removes the copy to self.
    const BoxCase boxes[] = {
        {true, QStringLiteral("1;2"), QStringLiteral("SMTP"), true, true},
        {false, QStringLiteral("1;2"), QStringLiteral("SMTP"), false, true},
        {true, QString(), QStringLiteral("SMTP"), false, true},
        {true, QStringLiteral("1"), QStringLiteral("MAPI"), true, false},
    };
    for (const BoxCase &b : boxes) {
        // The global setting, the IDs and the mail type must be in place before prepare(), which
        // decides on the boxes.
        TessilSettings->FReportOptionen.DokumentenVerwaltung = b.docs;
        TFrm_MailText w;
        w.FSchueler_IDs = b.ids;
        w.FMailType = b.type;
        w.prepare();
        // The window is never shown, so isVisible() would be false in all rows. isVisibleTo() asks
        // whether the box would appear together with its window.
        EXPECT_EQ(w.chbxMailSpeichern->isVisibleTo(&w), b.filing) << b.docs << b.ids.toStdString();
        // Filed copies pair student IDs and recipients by position, as the MailCopies tests show.
        // Editing the recipients by hand would upset that pairing, and they are read-only whenever
        // filing is offered.
        EXPECT_EQ(w.mmoRec->isReadOnly(), b.filing);
        EXPECT_EQ(w.chbxCopyToSelf->isVisibleTo(&w), b.copyToSelf) << b.type.toStdString();
    }
}

TEST_F(Mail, ComposeWindowAttachmentsAndFailedSendKeepsTheWindow)
{
    // The folder is deleted when this object goes out of scope, so it has to live until the file
    // has been attached and sent.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Liste.csv"));
    {
        // The inner block closes the file and so flushes it to disk before it is attached.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Name;Klasse\r\nÖz;5a\r\n");
    }
    // A file dialog is answered with the CSV path, any other modal request with accepted, so no
    // window waits for a user. The function refers to locals of this test and must be replaced
    // before they are gone.
    auto previous = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        return r.kind == ui::ModalRequest::OpenFileName ? QVariant(file) : QVariant(int(QDialog::Accepted));
    });
    TFrm_MailText frm;
    frm.AddAttachments(QStringLiteral("/a.pdf;/b.pdf"));
    frm.btnEntfernenClick(); // nothing selected: nothing removed
    EXPECT_EQ(frm.Attachments(), QStringLiteral("/a.pdf;/b.pdf"));
    frm.lbxAnhang->setCurrentRow(0);
    frm.btnEntfernenClick();
    EXPECT_EQ(frm.Attachments(), QStringLiteral("/b.pdf"));
    // Emptied so that the file picked next is the only attachment; /b.pdf was just a name for the
    // list checks.
    frm.lbxAnhang->clear();
    frm.btnHinzufuegenClick();
    EXPECT_EQ(frm.Attachments(), file);

    frm.setSendTo(QStringLiteral("a@eltern.test"));
    frm.prepare();
    frm.btnSendenClick();
    ASSERT_EQ(sink.mails.size(), 1);
    // Twenty base64 characters stand for the first 15 bytes: 11 of "Name;Klasse", CR LF, and the
    // two UTF-8 bytes of Ö. The short prefix stays within the first encoded line, so line breaks
    // in the encoded body cannot disturb the search.
    EXPECT_TRUE(sink.mails[0].data.contains(QByteArray("Name;Klasse\r\nÖz;5a\r\n").toBase64().left(20)));

    // A refused mail leaves the window open with the text.
    MtnUser->EMailDaten().SMTPPassword = QStringLiteral("falsch");
    TFrm_MailText second;
    second.setSendTo(QStringLiteral("a@eltern.test"));
    second.prepare();
    second.btnSendenClick();
    EXPECT_NE(second.result(), QDialog::Accepted);
    // Still the one mail of the first window: the refused one did not arrive.
    EXPECT_EQ(sink.mails.size(), 1);
    ui::setModalAnswerer(previous);
}

// Provides four students and an empty main folder for filing copies. The folder is a subfolder of
// the school's root, so a copy that climbs out of it can be noticed.
class MailCopies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(school.ok());
        root = school.root() + QStringLiteral("/Dokumente");
        QDir().mkpath(root);
        auto &c = school.connection();
        struct S
        {
            int id;
            const char *name, *vorname, *klasse, *ordner;
        };
        // One student for each case: a plain name, a name that contains a path separator and "..",
        // a folder of the student's own, and an own folder that leads out of the main folder. An
        // empty last value means that the mask decides on the folder.
        const S rows[] = {{1, "Müller", "Anna", "5a", ""},
                          {2, "Schmidt/..", "Ben", "5a", ""},
                          {3, "Yilmaz", "Cem", "6b", "Archiv\\Yilmaz"},
                          {4, "Böse", "Dora", "6b", "..\\..\\ausserhalb"}};
        for (const S &s : rows)
            ASSERT_TRUE(c.execute(
                QStringLiteral("insert into Schueler (ID, Name, Vorname, Klasse, ASDJahrgang, "
                               "Geburtsdatum, Dokumentenverzeichnis) values (?, ?, ?, ?, ?, ?, ?)"),
                {s.id, QString::fromUtf8(s.name), QString::fromUtf8(s.vorname), QString::fromUtf8(s.klasse),
                 QStringLiteral("05"), QDate(2014, 3, 1), QString::fromUtf8(s.ordner)}))
                << c.lastErrorText().toStdString();
    }

    // Builds a filing job in which ids and to belong together by position: the first recipient
    // gets the copy of the first student. Tests change single fields of the returned job.
    TMailKopienAuftrag auftrag(const QStringList &ids, const QStringList &to)
    {
        TMailKopienAuftrag a;
        a.SchuelerIDs = ids;
        a.Empfaenger = to;
        a.Betreff = QStringLiteral("Wandertag");
        a.Anhaenge = {QStringLiteral("/tmp/Plan.pdf")};
        a.Text = QStringLiteral("Liebe Eltern,\nbis morgen.");
        a.DateiPraefix = QStringLiteral("Mail_");
        a.Hauptverzeichnis = root;
        // The mask uses backslashes as folder separators. For student 1 it gives 5a/Müller,
        // Anna/Post/ and then the file name, which takes the place of <d>.
        a.Dateimaske = QStringLiteral("<k>\\<n>, <v>\\Post\\<d>");
        // A fixed time makes the file names predictable and lets two calls fall into the same
        // second.
        a.Jetzt = QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5));
        return a;
    }

    SchoolFixture school;
    QString root;
};

TEST_F(MailCopies, OneCopyPerStudentInsideTheMainFolder)
{
    const TMailKopienErgebnis r = TMailKopien::Speichern(
        school.connection(),
        auftrag({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
                {QStringLiteral("anna@eltern.test"), QStringLiteral(" ben/x@eltern.test "),
                 QStringLiteral("cem@eltern.test"), QStringLiteral("dora@eltern.test")}));
    // Prefix, then Jetzt as day and time: 9:30:05 turns into 093005. The recipient and .txt
    // follow.
    const QString stamp = QStringLiteral("Mail_20261217_093005_");
    const QStringList expected = {
        root + QStringLiteral("/5a/Müller, Anna/Post/") + stamp + QStringLiteral("anna@eltern.test.txt"),
        root + QStringLiteral("/5a/Schmidt_.., Ben/Post/") + stamp + QStringLiteral("ben_x@eltern.test.txt"),
        root + QStringLiteral("/Archiv/Yilmaz/Post/") + stamp + QStringLiteral("cem@eltern.test.txt"),
    };
    ASSERT_EQ(r.Dateien.size(), 3) << r.Dateien.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 3; ++i) {
        // ".." in a name never climbs: the value is made safe before it becomes a folder.
        EXPECT_TRUE(QDir::cleanPath(r.Dateien[i]).startsWith(root + QLatin1Char('/')));
        EXPECT_TRUE(QFile::exists(r.Dateien[i])) << r.Dateien[i].toStdString();
    }
    // The first and third paths are compared in full. For the second, the loop above checks that
    // it lies under the main folder and exists.
    EXPECT_EQ(r.Dateien[0], expected[0]);
    // The student's own folder Archiv\Yilmaz replaces the class and name parts of the mask, while
    // the Post part stays.
    EXPECT_EQ(r.Dateien[2], expected[2]);
    // Four students give three files and one skipped entry. The student whose folder leads outside
    // is reported by name, so the caller can tell the user about the missing copy.
    ASSERT_EQ(r.Uebersprungen.size(), 1);
    EXPECT_TRUE(r.Uebersprungen[0].startsWith(QStringLiteral("Böse, Dora")));
    EXPECT_FALSE(QDir(school.root() + QStringLiteral("/ausserhalb")).exists());

    QFile f(r.Dateien[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is UTF-8 with a byte order mark, and its lines end in CR LF. The single \n inside
    // the text is widened as well, and a last line end is added.
    EXPECT_EQ(f.readAll(),
              QByteArray("\xEF\xBB\xBF") +
                  QStringLiteral("An: anna@eltern.test\r\nBetreff: Wandertag\r\nAnhänge:\r\n/tmp/Plan.pdf\r\n"
                                 "\r\nNachricht:\r\nLiebe Eltern,\r\nbis morgen.\r\n")
                      .toUtf8());

    // The same recipient within the same second: a second file, not an overwritten one.
    const TMailKopienErgebnis again = TMailKopien::Speichern(
        school.connection(), auftrag({QStringLiteral("1")}, {QStringLiteral("anna@eltern.test")}));
    ASSERT_EQ(again.Dateien.size(), 1);
    EXPECT_NE(again.Dateien[0], r.Dateien[0]);
    EXPECT_TRUE(QFile::exists(r.Dateien[0]));
}

TEST_F(MailCopies, MaskWithoutStudentFolderFilesNothing)
{
    TMailKopienAuftrag a = auftrag({QStringLiteral("1")}, {QStringLiteral("anna@eltern.test")});
    // Without a folder separator the mask has no student folder, and the copies of all students
    // would lie side by side in the main folder. Nothing is written then, and nothing is listed as
    // skipped either.
    a.Dateimaske = QStringLiteral("<n>, <v>_<d>");
    const TMailKopienErgebnis r = TMailKopien::Speichern(school.connection(), a);
    EXPECT_TRUE(r.Dateien.isEmpty());
    EXPECT_TRUE(r.Uebersprungen.isEmpty());
    EXPECT_TRUE(QDir(root).isEmpty());
}

TEST_F(Mail, DiallingSendsDigitsOnlyAndReportsARefusal)
{
    DialogScript script;
    QList<QUrl> opened;
    bool accept = true;
    // Records the URLs instead of starting a phone program; accept plays the answer of the system.
    // The function refers to locals, so the previous opener is put back at the end.
    auto previous = mail::setUrlOpener([&](const QUrl &u) {
        opened << u;
        return accept;
    });
    EXPECT_TRUE(TelefonnummerWaehlen(QStringLiteral("0251 / 123-45 67")));
    EXPECT_TRUE(TelefonnummerWaehlen(QStringLiteral("+49 251 12345")));
    EXPECT_FALSE(TelefonnummerWaehlen(QStringLiteral("javascript:alert")));
    accept = false;
    EXPECT_FALSE(TelefonnummerWaehlen(QStringLiteral("0251 1")));
    // Four calls, three URLs: the text without digits is turned down before the opener is asked,
    // while the last number reaches it and is refused there.
    ASSERT_EQ(opened.size(), 3);
    // Blanks, slash and hyphen are dropped: "0251 / 123-45 67" becomes 02511234567. The expected
    // text loses its own blank through remove().
    EXPECT_EQ(opened[0].toString(), QStringLiteral("tel:025112345 67").remove(QLatin1Char(' ')));
    // A leading plus is kept, since it marks an international number.
    EXPECT_EQ(opened[1].toString(), QStringLiteral("tel:+4925112345"));
    // The same message for both failures, the unusable number and the refusal by the opener.
    EXPECT_EQ(script.messages,
              QStringList(2, QStringLiteral("Es ist ein Fehler aufgetreten - Abbruch des Wählvorganges!")));
    mail::setUrlOpener(previous);
}

} // namespace

TEST_F(Mail, Screenshots)
{
    const QString out = qEnvironmentVariable("TESSIL_SIGNIN_SCREENSHOTS");
    // Ordinary runs set no output folder and skip the test, so they write no pictures.
    if (out.isEmpty())
        GTEST_SKIP() << "TESSIL_SIGNIN_SCREENSHOTS names no output folder";
    TFrm_EmailSettings dlg;
    dlg.setEMail_Name(QStringLiteral("Sekretariat Gesamtschule"));
    dlg.setEMail_Address(QStringLiteral("buero@schule.test"));
    dlg.setSMTP_Username(QStringLiteral("sekretariat"));
    dlg.setSMTP_Password(QStringLiteral("geheim"));
    dlg.setEMail_Signature(QStringLiteral("Mit freundlichen Grüßen\nIhr Sekretariat"));
    dlg.show();
    // save() does not create folders; the output folder must exist beforehand or this check fails.
    // The look of the picture itself is not compared.
    EXPECT_TRUE(dlg.grab().save(QDir(out).filePath(QStringLiteral("email-einstellungen.png"))));

    TessilSettings->FReportOptionen.DokumentenVerwaltung = true;
    TFrm_MailText frm;
    frm.setSendTo(QStringLiteral("anna.mueller@eltern.test;ben.schmidt@eltern.test"));
    frm.FSchueler_IDs = QStringLiteral("1;2");
    frm.setMailSubject(QStringLiteral("Elternsprechtag am 14. Januar"));
    frm.setMailText(QStringLiteral("Liebe Eltern,\n\nder Elternsprechtag findet am 14. Januar statt."));
    frm.AddAttachments(QStringLiteral("/home/buero/Einladung.pdf"));
    frm.show();
    EXPECT_TRUE(frm.grab().save(QDir(out).filePath(QStringLiteral("email-versenden.png"))));
}
