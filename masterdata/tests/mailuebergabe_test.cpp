/*
 * Checks how mail and mail-merge requests become mailto links, program calls or message boxes,
 * without starting anything. The fixture replaces four global hooks (URL opener, program starter,
 * program finder, modal answerer) with lambdas that write into its own fields. A test calls the
 * real function and then reads opened, started and messages. openOk and xdgEmail steer the
 * replacements, so one test can run the same call down the success, refusal or xdg-email path.
 */
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "masterdata/mailuebergabe.h"
#include "platform/mail/desktopmail.h"
#include "signin/skrivowrapper.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Records what would be opened or started and every message; nothing is launched.
class Handover : public ::testing::Test
{
protected:
    // Each setter returns the hook it replaces, which is kept for TearDown. The lambdas capture
    // this, so they must not stay installed after the fixture object is gone.
    void SetUp() override
    {
        prevOpener = mail::setUrlOpener([this](const QUrl &u) {
            opened << u;
            return openOk;
        });
        // Program and arguments go into one list with the program at index 0, so a test can
        // compare a whole call at once.
        prevStarter = setProgrammStarter([this](const QString &p, const QStringList &a) {
            started << (QStringList{p} + a);
            return true;
        });
        // Whatever program is looked up, the answer is xdgEmail. As long as a test leaves it
        // unset, the mail goes out as a link.
        prevSucher = setProgrammSucher([this](const QString &) { return xdgEmail; });
        // Every modal dialog is answered with mrOk, so no test waits for input; only the text of
        // message dialogs is recorded.
        prevAnswerer = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                messages << box->Msg();
            return int(ui::mrOk);
        });
    }
    void TearDown() override
    {
        mail::setUrlOpener(prevOpener);
        setProgrammStarter(prevStarter);
        setProgrammSucher(prevSucher);
        ui::setModalAnswerer(prevAnswerer);
    }

    QList<QUrl> opened;
    QList<QStringList> started;
    QStringList messages;
    // Result of the replaced opener. The URL is recorded even when this is false.
    bool openOk = true;
    QString xdgEmail;
    mail::UrlOpener prevOpener;
    TProgrammStarter prevStarter;
    TProgrammSucher prevSucher;
    ui::ModalAnswerer prevAnswerer;
};

TEST_F(Handover, OneRecipientPerAddressWhateverTheCase)
{
    // The two spellings of Anna's address differ only in case and give one recipient in the first
    // spelling. The trailing separator adds no empty recipient.
    EXPECT_EQ(MAPIAdressenSenden(nullptr,
                                 QStringLiteral("Anna@Eltern.test; anna@eltern.test;ben@eltern.test;"),
                                 QLatin1Char(';'), false),
              kMapiErfolg);
    // With true as last argument the addresses move from the path to bcc. Inside the query "@" and
    // "," appear encoded as %40 and %2C.
    EXPECT_EQ(MAPIAdressenSenden(nullptr, QStringLiteral("a@x.test;b@x.test"), QLatin1Char(';'), true),
              kMapiErfolg);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("mailto:Anna@Eltern.test,ben@eltern.test"));
    EXPECT_EQ(opened[1].toString(QUrl::FullyEncoded), QStringLiteral("mailto:?bcc=a%40x.test%2Cb%40x.test"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Handover, InvalidAddressIsNamedAndNothingOpens)
{
    EXPECT_FALSE(MailtoAufrufen(QStringLiteral("a@x.test;b@x.test?bcc=spion@y.test")));
    EXPECT_EQ(MAPIAdressenSenden(nullptr, QStringLiteral("c d@x.test"), QLatin1Char(';'), false),
              kMapiFehler);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("b@x.test?bcc=spion@y.test")));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("c d@x.test")));

    // A refused hand-over says so instead of a blank box.
    openOk = false;
    EXPECT_FALSE(MailtoAufrufen(QStringLiteral("a@x.test")));
    EXPECT_EQ(messages.last(), QStringLiteral("Das E-Mail-Programm konnte nicht geöffnet werden."));
}

TEST_F(Handover, KeysBuildTheMailAndAttachmentsAreNeverDropped)
{
    // Recipients are numbered from 0 and read up to the first gap: to2 is missing, so to3 appears
    // in neither expected mail.
    const TMapiWerte w = {{QStringLiteral("to0"), QStringLiteral("a@x.test")},
                          {QStringLiteral("to1"), QStringLiteral("b@x.test")},
                          {QStringLiteral("to3"), QStringLiteral("nach-luecke@x.test")},
                          {QStringLiteral("cc0"), QStringLiteral("c@x.test")},
                          {QStringLiteral("subject"), QStringLiteral("Zeugnis")},
                          {QStringLiteral("body"), QStringLiteral("Text")},
                          {QStringLiteral("attachment0"), QStringLiteral("/tmp/z.pdf")}};
    // Without xdg-email: the link without the file, and the user is told which file to attach.
    EXPECT_EQ(MAPINachrichtSenden(nullptr, w), kMapiErfolg);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:a@x.test,b@x.test?cc=c%40x.test&subject=Zeugnis&body=Text"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("/tmp/z.pdf")));

    // With xdg-email: the file goes along as an argument, no shell involved.
    xdgEmail = QStringLiteral("/usr/bin/xdg-email");
    EXPECT_EQ(MAPINachrichtSenden(nullptr, w), kMapiErfolg);
    ASSERT_EQ(started.size(), 1);
    // Options come first and the recipients last, each as an argument of its own.
    EXPECT_EQ(
        started[0],
        (QStringList{QStringLiteral("/usr/bin/xdg-email"), QStringLiteral("--utf8"), QStringLiteral("--cc"),
                     QStringLiteral("c@x.test"), QStringLiteral("--subject"), QStringLiteral("Zeugnis"),
                     QStringLiteral("--body"), QStringLiteral("Text"), QStringLiteral("--attach"),
                     QStringLiteral("/tmp/z.pdf"), QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}));
    // Still the one link from the first call: starting xdg-email replaces the link and does not
    // add to it.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(Handover, WrapperWithoutSmtpHandsTheMailToTheDesktop)
{
    // No SMTP server is set up here. The sender address does not show up in the link, only
    // recipients and subject do.
    TSkrivoWrapper w;
    w.FMailtype = mtMAPI;
    w.FMailSender = QStringLiteral("buero@schule.test");
    w.setRecipients(QStringLiteral("a@x.test;b@x.test"));
    w.FMailSubject = QStringLiteral("Hallo");
    EXPECT_TRUE(w.SendMail());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:a@x.test,b@x.test?subject=Hallo"));
}

TEST_F(Handover, MailMergeOpensTheFilesWithTheDesktopPrograms)
{
    // Without a document only the data file is opened.
    EXPECT_TRUE(WordSerienbriefStarten(QStringLiteral("/tmp/daten.csv"), QString()));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/daten.csv")));
    openOk = false;
    // With a document and a refusing opener there is a single message, and it names the document,
    // not the data file.
    EXPECT_FALSE(WordSerienbriefStarten(QStringLiteral("/tmp/daten.csv"), QStringLiteral("/tmp/brief.odt")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].startsWith(QStringLiteral("Fehler beim Öffnen des Dokumentes \"/tmp/brief.odt\"")));
}

} // namespace
