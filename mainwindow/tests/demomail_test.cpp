// The demo's mail path end to end: a demo school on ovrak-server, the SMTP sink with the server's
// certificate, the school's SMTP port set by the administrator as the run script does, then a
// demo account signs in and sends; the mail arrives as an .eml file. The account without a sender
// address gets the settings window instead.

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/rest/resthandler.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "mainwindow/options/optionen.h"
#include "mainwindow/schuelermail.h"
#include "mainwindow/signinsequence.h"
#include "platform/tests/mimeread.h"
#include "platform/tests/smtpsinkprocess.h"
#include "server/demo/maildemo.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"
#include "server/testsupport/demotemplate.h"
#include "signin/adminini.h"
#include "signin/emailsettings.h"
#include "signin/loginwindow.h"
#include "signin/mailsenden.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// The schema and its database login are used three times: to create the database, in the REST
// handlers and in the connector. They are separate from the accounts below, with which people sign
// in.
const QString kSchema = QStringLiteral("tessil_demo_mail");
const QString kDbUser = QStringLiteral("demo_db");
const QString kDbPassword = QStringLiteral("Db-Kennwort-31");

// Signs in to the REST interface during SetUp to store the school's SMTP data.
const ovrak::DemoAccount kAdmin{QStringLiteral("Admin"), QStringLiteral("Administrator"),
                                QStringLiteral("Admin-Kennwort-1"), true};
// Its login and password are also handed to the SMTP sink, so this is the account whose mail the
// sink is set up for.
const ovrak::DemoAccount kSekretariat{QStringLiteral("Sekretariat"), QStringLiteral("Sekretariat"),
                                      QStringLiteral("Sek-Kennwort-2"), false};
// The login comes from the demo's own constant, so the test follows the demo if the account
// without a sender address gets another name.
const ovrak::DemoAccount kFachlehrer{QString::fromLatin1(ovrak::demo::kDemoAccountOhneAbsender), QString(),
                                     QStringLiteral("Fach-Kennwort-3"), false};

// SetUp builds the chain from server to program in order: database, demo rows, sink, SMTP data,
// the two INI files, and last the global objects. Each test then calls signIn() and works with the
// members. TearDown undoes the global changes even when SetUp stopped early.
class DemoMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp leaves out the test body, but TearDown still runs, so it has to cope
        // with members that were never filled.
        if (!testsmtp::SinkProcess::pythonThere())
            GTEST_SKIP() << "/usr/bin/python3 is missing; the SMTP sink cannot run";
        QDir root(dir.path());
        root.mkpath(QStringLiteral("server"));
        root.mkpath(QStringLiteral("program"));
        // Points the program folder into the temporary directory, where ADMIN.INI is written
        // further down.
        util::SetExeDirOverride(root.filePath(QStringLiteral("program")));
        ovrak::ServerConfig config;
        config.dataFolder = root.filePath(QStringLiteral("server"));
        config.logRequests = false;
        server = std::make_unique<ovrak::OvrakServer>(config);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        ovrak::SchemaEntry entry;
        // create() fills entry, which the registry and the opening of the database below both
        // need.
        ASSERT_TRUE(server->databases().create(kSchema, ovrak::SchemaKind::SQLite, kDbUser, kDbPassword,
                                               &error, &entry))
            << error.toStdString();
        ASSERT_TRUE(server->registry().add(entry, &error));
        {
            // The block closes this connection once the demo rows are written, before the program
            // side is set up.
            db::Connection c;
            ASSERT_TRUE(server->databases().open(entry, c, &error)) << error.toStdString();
            ovrak::DemoOptions options;
            options.students = 30;
            options.schoolYear = 2025;
            options.section = 1;
            ASSERT_TRUE(::test::writeDemoSchool(c, options, {kAdmin, kSekretariat, kFachlehrer}, &error))
                << error.toStdString();
        }

        // The sink as the run script starts it: SMTPS with the server's own certificate.
        testsmtp::SinkOptions o(QStringLiteral("smtps"), kSekretariat.login, kSekretariat.password);
        // The sink presents the server's certificate, so trusting that one file covers both the
        // REST calls and the mail connection.
        o.certFile = server->certificateFile();
        // The key is expected beside the certificate: for a certificate in folder X it is
        // X/server.key.
        o.keyFile = QFileInfo(o.certFile).dir().filePath(QStringLiteral("server.key"));
        sink = std::make_unique<testsmtp::SinkProcess>(o);
        ASSERT_TRUE(sink->start(&error)) << error.toStdString();
        {
            // A handler of its own for the administrator, gone at the end of the block, so that
            // these credentials never get into the handler the program uses.
            rest::TTessilRESTHandler admin;
            ASSERT_TRUE(admin.AddTrustedCaFile(server->certificateFile()));
            // The port is asked from the running server, as the configuration above sets none.
            admin.FServer = QStringLiteral("127.0.0.1:%1").arg(server->port());
            admin.FSchema = kSchema;
            admin.SetUserData(kAdmin.login, kAdmin.password);
            rest::TSchulEmailDaten smtp;
            smtp.SMTPServer = QStringLiteral("127.0.0.1");
            // Known only after the sink has started, which is why the SMTP data are stored after
            // that step.
            smtp.SMTPPort = sink->port();
            smtp.SMTPSSL = true;
            ASSERT_TRUE(admin.SchuleSMTPDatenSpeichern(smtp))
                << admin.FFehlerMeldungen.join('\n').toStdString();
        }

        // The program trusts the server's certificate through ADMIN.INI, as the run script writes it.
        util::IniFile adminIni(root.filePath(QStringLiteral("program/ADMIN.INI")));
        adminIni.writeString(QStringLiteral("OvrakServer"), QStringLiteral("CAFile"),
                             server->certificateFile());
        ASSERT_TRUE(adminIni.save());
        const QString con = root.filePath(QStringLiteral("schule.CON"));
        util::IniFile ini(con);
        ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("ProviderName"),
                        QStringLiteral("SQLITE"));
        // Names the SQLite file the registry holds for the schema, so the program reads the same
        // database that the server serves.
        ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("Database"),
                        server->registry().sqliteFile(kSchema));
        ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("Direct"), QStringLiteral("1"));
        ASSERT_TRUE(ini.save());
        connector.setConnectionFile(con);
        connector.DBUsername = kDbUser;
        connector.DBPassword = kDbPassword;
        user.setConnectionFile(con);
        ASSERT_TRUE(rest.AddTrustedCaFile(server->certificateFile()));
        rest.SetProgramDir(root.filePath(QStringLiteral("program")));
        rest.FServer = QStringLiteral("127.0.0.1:%1").arg(server->port());
        rest.FSchema = kSchema;
        // Settings and user share one REST handler, so both work with the same server, schema and
        // signed-in account.
        settings.setRESTHandler(&rest);
        settings.setAdminIniReader(&adminIniReader);
        user.setRESTHandler(&rest);
        createSkrivoWrapper();
        // The globals are exchanged as the last step, after everything that can fail. If SetUp
        // stops earlier they still hold their old values, and TearDown can tell this by comparing
        // TessilSettings with the member.
        altSettings = TessilSettings;
        altUser = MtnUser;
        TessilSettings = &settings;
        MtnUser = &user;
    }

    void TearDown() override
    {
        // The answerer set by signIn() captures this fixture, so it must be gone before the
        // fixture is destroyed.
        ui::setModalAnswerer({});
        if (TessilSettings == &settings) {
            TessilSettings = altSettings;
            MtnUser = altUser;
        }
        destroySkrivoWrapper();
        // Both objects live longer than the handler, so they are detached before it is deleted.
        // After the reset the reference rest must not be used either, as it refers to the deleted
        // object.
        settings.setRESTHandler(nullptr);
        user.setRESTHandler(nullptr);
        restClient.reset();
        // Null when SetUp was skipped before the server was created.
        if (server)
            server->stop();
        util::SetExeDirOverride(QString());
    }

    // Signs in through the program's sequence; the answerer records messages and windows.
    void signIn(const ovrak::DemoAccount &account)
    {
        // Stays installed after signIn() has returned and so also answers the windows a test opens
        // later. For that reason account is captured by copy. Message boxes are noted and
        // confirmed, the login is filled in, and the class name of any other window is noted
        // before it is rejected.
        ui::setModalAnswerer([this, account](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                messages << box->Msg();
                return int(ui::mrOk);
            }
            if (auto *login = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
                login->setBenutzer(account.login);
                login->setKennwort(account.password);
                return int(QDialog::Accepted);
            }
            windows << QString::fromLatin1(r.dialog->metaObject()->className());
            return int(QDialog::Rejected);
        });
        mainwindow::SignInParts p;
        p.user = &user;
        p.rest = &rest;
        p.settings = &settings;
        p.connector = &connector;
        p.programVersion = QStringLiteral("3.0.0.0");
        // The messages collected so far are printed on failure, as they tell why the sign-in was
        // refused.
        ASSERT_EQ(mainwindow::AnmeldenUndVerbinden(p), mainwindow::SignInOutcome::SignedIn)
            << messages.join(u'|').toStdString();
    }

    // Declared first and therefore destroyed last, when the objects that use files in this
    // directory are already gone.
    QTemporaryDir dir;
    std::unique_ptr<ovrak::OvrakServer> server;
    std::unique_ptr<testsmtp::SinkProcess> sink;
    // Must stand before connector, which receives its address on construction.
    db::Connection connection;
    TTessilConnector connector{&connection};
    TMtnUser user;
    // Must stand before rest, because members are initialised in the order of declaration and the
    // reference is bound to the object created here.
    std::unique_ptr<rest::TTessilRESTHandler> restClient = std::make_unique<rest::TTessilRESTHandler>();
    rest::TTessilRESTHandler &rest = *restClient;
    TAdminIniReader adminIniReader;
    TTessilSettings settings;
    TTessilSettings *altSettings = nullptr;
    TMtnUser *altUser = nullptr;
    QStringList messages;
    QStringList windows;
};

TEST_F(DemoMail, DemoAccountSendsThroughTheSinkWithTheServersCertificate)
{
    signIn(kSekretariat);
    // These values were stored by the administrator in SetUp and not set on settings directly, so
    // they show that the sign-in fetches the school's SMTP data.
    EXPECT_TRUE(settings.FEmailDaten.SMTPMail);
    EXPECT_TRUE(settings.FEmailDaten.SMTPSSL);
    EXPECT_EQ(settings.FEmailDaten.SMTPPort, sink->port());
    ASSERT_TRUE(
        EMailDirektSenden(QStringLiteral("eltern@familie.test"), QStringLiteral("Elternabend für die 5a"),
                          QStringLiteral("Liebe Eltern,\nder Elternabend ist am Donnerstag."), QString()))
        << messages.join(u'|').toStdString() << SkrivoWrapper->FErrorMessages.join(u'|').toStdString();
    // A recorded window would mean that the program asked for something instead of sending
    // straight away.
    EXPECT_TRUE(windows.isEmpty()) << windows.join(u'|').toStdString();
    ASSERT_EQ(sink->mailCount(), 1);
    // Mails are counted from 1, the lines of an envelope from 0. The test never sets this sender;
    // it comes from the demo account.
    EXPECT_EQ(sink->envelope(1).value(0), QStringLiteral("MAIL FROM:<sekretariat@tessil-demo.example>"));
    const QByteArray eml = sink->mail(1);
    // The umlaut travels as an encoded word in the header, so the subject is decoded before it is
    // compared.
    EXPECT_EQ(testsmtp::decodeWords(testsmtp::headerValue(eml, "Subject")),
              QStringLiteral("Elternabend für die 5a"));
    // The school's default sends series as blind copies: the recipient is in the envelope only.
    EXPECT_TRUE(sink->envelope(1).contains(QStringLiteral("RCPT TO:<eltern@familie.test>")));
}

TEST_F(DemoMail, AccountWithoutSenderAddressIsAskedForIt)
{
    signIn(kFachlehrer);
    EXPECT_FALSE(EMailDirektSenden(QStringLiteral("eltern@familie.test"), QStringLiteral("Test"),
                                   QStringLiteral("Text"), QString()));
    // Comparing the whole list proves that exactly one window came up. The answerer rejects it, so
    // no address is entered and the sending returns false.
    EXPECT_EQ(windows, QStringList{QStringLiteral("TFrm_EmailSettings")});
    EXPECT_EQ(sink->mailCount(), 0);
}

TEST_F(DemoMail, SettingsPageShowsTheStoredAccountAndSavesTheChange)
{
    signIn(kSekretariat);
    // The program's account dialog is registered again afterwards: other tests open it.
    auto wieder = qScopeGuard([] { optionen::EmailKontoDialogRegistrieren(EmailKontoDialogZeigen); });
    optionen::TEmailKontoDaten gesehen;
    // Stands in for the account dialog. The data are copied before the change, so gesehen keeps
    // what the page offered, while the new name goes back through the reference. Returning true
    // reports the edit as confirmed.
    optionen::EmailKontoDialogRegistrieren([&](QWidget *, optionen::TEmailKontoDaten &d) {
        gesehen = d;
        d.Absendername = QStringLiteral("Sekretariat Müller");
        return true;
    });
    optionen::TOptionenKontext k;
    k.Einstellungen = &settings;
    k.Benutzer = &user;
    optionen::Tfrm_TessilOptionen form(k);
    form.FormShow();
    // Drops messages from the sign-in, so the check below sees just those raised while the account
    // is edited.
    messages.clear();
    form.EmailKontoBearbeiten();
    EXPECT_EQ(gesehen.Absenderadresse.toStdString(), "sekretariat@tessil-demo.example");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // What the server keeps now, read back as a new sign-in reads it.
    user.EMailDaten() = rest::TBenutzerEmailDaten{};
    // The copy held in memory was emptied just before, so the values checked below can come only
    // from this call.
    user.GetMailSettings();
    EXPECT_EQ(user.EMailDaten().Name.toStdString(), "Sekretariat Müller");
    // The dialog changed the name alone, so the address has to survive the saving unchanged.
    EXPECT_EQ(user.EMailDaten().Adresse.toStdString(), "sekretariat@tessil-demo.example");
}

} // namespace
