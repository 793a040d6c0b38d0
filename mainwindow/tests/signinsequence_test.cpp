/*
 * Runs the sign-in sequence from end to end against an in-process server and a temporary SQLite
 * school, and checks the outcome, the message boxes and the rows left open in Logins. startServer
 * builds the server, the school, the account and the connection file, then wires the client
 * objects to them. A test then changes one condition, creates Answers so that dialogs are answered
 * without a person, and runs the sequence on parts(). Client and server work on the same school
 * file, so a test can read or change the data through a connection of its own. Tests that get as
 * far as the settings skip themselves when the REST status is 404 there.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/rest/resthandler.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "mainwindow/signinsequence.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"
#include "signin/adminini.h"
#include "signin/loginwindow.h"
#include "signin/mtnuser.h"
#include "signin/passwordchange.h"
#include "signin/passwordhash.h"
#include "signin/settings.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using mainwindow::SignInOutcome;

namespace {

// The server registers the school under this name and the client asks for it in FSchema; if the
// two differ, the sequence ends with SchemaNotRegistered.
const QString kSchema = QStringLiteral("gymnasium_test");
// This pair belongs to the database, not to the person signing in: it is registered with the
// schema and given to the connector, while the account Admin has its own password.
const QString kDbUser = QStringLiteral("schule_db");
const QString kDbPassword = QStringLiteral("Db-Kennwort-77");

// Answers the login dialog with the given account and records every message box.
struct Answers
{
    QString user = QStringLiteral("Admin");
    QString password = QStringLiteral("Geheim-42a");
    QStringList messages;
    // Runs at most once, while the first message box is being answered, which lets a test change
    // the data in the middle of a sign-in.
    std::function<void()> onFirstMessage;

    // The installed lambda holds a pointer to this object, so the object must stay alive for as
    // long as dialogs can still open.
    Answers()
    {
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                messages << box->Msg();
                if (onFirstMessage) {
                    // The callback is moved out and the member cleared before the call, because a
                    // moved-from std::function may still hold something. A message box raised by
                    // the callback itself therefore doesn't start it a second time.
                    auto f = std::move(onFirstMessage);
                    onFirstMessage = nullptr;
                    f();
                }
                return int(ui::mrOk);
            }
            if (auto *login = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
                // Each login dialog gets whatever account the members hold at that moment, so a
                // test may still change them after construction.
                login->setBenutzer(user);
                login->setKennwort(password);
                return int(QDialog::Accepted);
            }
            // Any other dialog counts as cancelled. The forced password change test depends on
            // this, since it has no answer of its own for the change dialog.
            return int(QDialog::Rejected);
        });
    }
    // Takes the lambda out again before the pointer it captured becomes invalid.
    ~Answers() { ui::setModalAnswerer({}); }
};

// An in-process ovrak-server with one registered SQLite school whose file the client opens
// directly, and a client side (connector, signed-in user, REST client, settings).
class ServerChecks : public ::testing::Test
{
protected:
    // Has to run before the test changes any client field, because it sets FServer, FSchema and
    // the connector's user and password itself. It returns void since gtest's ASSERT macros leave
    // a function with a bare return.
    void startServer(const QString &minVersion)
    {
        QDir(dir.path()).mkpath(QStringLiteral("server"));
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        // The override outlives the fixture object unless it is undone, which TearDown does.
        util::SetExeDirOverride(dir.path() + QStringLiteral("/program"));
        ovrak::ServerConfig config;
        config.dataFolder = dir.path() + QStringLiteral("/server");
        config.minClientVersion = minVersion;
        config.logRequests = false;
        server = std::make_unique<ovrak::OvrakServer>(config);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        ovrak::SchemaEntry entry;
        // The steps build on each other: create fills entry, add puts that entry into the
        // registry, and open uses it to reach the new database.
        ASSERT_TRUE(server->databases().create(kSchema, ovrak::SchemaKind::SQLite, kDbUser, kDbPassword,
                                               &error, &entry))
            << error.toStdString();
        ASSERT_TRUE(server->registry().add(entry, &error));
        db::Connection c;
        ASSERT_TRUE(server->databases().open(entry, c, &error)) << error.toStdString();
        // The plain text is the same as the default in Answers::password, so the login dialog
        // succeeds unless a test changes one of the two.
        const QString hash = signin::BcryptHash(QStringLiteral("Geheim-42a"), 4);
        ASSERT_TRUE(c.execute(
            QStringLiteral("insert into Credentials (ID, Benutzername, PasswordHash) values (1,'Admin',?)"),
            {hash}));
        ASSERT_TRUE(c.execute(
            QStringLiteral("insert into BenutzerAllgemein (ID, AnzeigeName) values (1,'Administrator')")));
        // Inserted last because it refers to the two rows above: Allgemein_ID 1 is the display
        // name and CredentialID 1 the login.
        ASSERT_TRUE(c.execute(QStringLiteral(
            "insert into Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) values (1,0,1,1,1)")));
        // The setup connection is finished before the client opens the same file.
        c.close();

        // The client opens the school file directly; server and schema as a connection file names them.
        const QString con = dir.path() + QStringLiteral("/schule.CON");
        util::IniFile ini(con);
        ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("ProviderName"),
                        QStringLiteral("SQLITE"));
        // This is the path of the server's own file, so what the client writes locally, such as
        // its row in Logins, is in the same database the server reads.
        ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("Database"),
                        server->registry().sqliteFile(kSchema));
        ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("Direct"), QStringLiteral("1"));
        ASSERT_TRUE(ini.save());
        connector.setConnectionFile(con);
        // The connection file written above has no user or password, so both are set on the
        // connector directly.
        connector.DBUsername = kDbUser;
        connector.DBPassword = kDbPassword;
        user.setConnectionFile(con);

        // The server's certificate is added as a CA before the first request; otherwise the client
        // would have no reason to accept it on a TLS connection.
        ASSERT_TRUE(rest.AddTrustedCaFile(server->certificateFile()));
        rest.SetProgramDir(dir.path() + QStringLiteral("/program"));
        // The port is read from the running server, so this line must come after start().
        rest.FServer = QStringLiteral("127.0.0.1:%1").arg(server->port());
        rest.FSchema = kSchema;
        // The settings and the user get a pointer to the same handler, so credentials and status
        // set through one are seen by the other.
        settings.setRESTHandler(&rest);
        settings.setAdminIniReader(&adminIni);
        user.setRESTHandler(&rest);
    }

    // The order matters: the settings and the user live longer than the REST client, so they drop
    // their pointers first, then the client is freed, and only then does the server stop.
    void TearDown() override
    {
        settings.setRESTHandler(nullptr);
        user.setRESTHandler(nullptr);
        // From here on the reference member rest refers to a destroyed object, so nothing below
        // may use it.
        restClient.reset();
        // The pointer is still null if the test ended before startServer created the server.
        if (server)
            server->stop();
        util::SetExeDirOverride(QString());
    }

    mainwindow::SignInParts parts()
    {
        mainwindow::SignInParts p;
        p.user = &user;
        p.rest = &rest;
        p.settings = &settings;
        p.connector = &connector;
        p.programVersion = QStringLiteral("3.0.0.0");
        return p;
    }

    // Counts the rows without a logoff time over a separate connection: 1 while Admin is signed
    // in, 0 after signing off. If the file can't be opened it returns -1, which matches neither
    // expected count, so the failure shows up in the test.
    int openLogins()
    {
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = server->registry().sqliteFile(kSchema);
        if (!c.open(p))
            return -1;
        return c.scalar(QStringLiteral("select count(*) from Logins where LI_LogoffTime is null")).toInt();
    }

    // Declared first and so destroyed last: the folder with the school file goes only after the
    // members that work on it.
    QTemporaryDir dir;
    std::unique_ptr<ovrak::OvrakServer> server;
    // Must stay above connector, which takes its address when it is constructed.
    db::Connection connection;
    TTessilConnector connector{&connection};
    TMtnUser user;
    // Freed before the server stops, so that no kept-alive connection delays the stop.
    std::unique_ptr<rest::TTessilRESTHandler> restClient = std::make_unique<rest::TTessilRESTHandler>();
    // Must stay below restClient, since members are initialised in the order of declaration. The
    // member has the same name as the namespace, but rest:: still finds the namespace because a
    // name before :: is never looked up as a variable.
    rest::TTessilRESTHandler &rest = *restClient;
    TAdminIniReader adminIni;
    TTessilSettings settings;
};

TEST(Versions, FirstThreeNumbersDecide)
{
    EXPECT_LT(mainwindow::CompareVersions(QStringLiteral("3.0.0.0"), QStringLiteral("3.1.0")), 0);
    EXPECT_EQ(mainwindow::CompareVersions(QStringLiteral("3.1.0.9"), QStringLiteral("3.1.0")), 0);
    // The parts are compared as numbers: 10 is greater than 9, although as text "10" would sort
    // before "9".
    EXPECT_GT(mainwindow::CompareVersions(QStringLiteral("3.10.0"), QStringLiteral("3.9.9")), 0);
    // The first number already decides, 2 against 3, and a version may have fewer than three
    // numbers.
    EXPECT_LT(mainwindow::CompareVersions(QStringLiteral("2.99.99"), QStringLiteral("3")), 0);
}

TEST_F(ServerChecks, ServerDownStopsBeforeEveryOtherCheck)
{
    startServer(QStringLiteral("3.0.0"));
    // Listening without a port number makes the system pick a free one. Closing the probe leaves a
    // port on which nothing answers, so the connection fails while the real server keeps running
    // elsewhere.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    rest.FServer = QStringLiteral("127.0.0.1:%1").arg(closedPort);
    Answers answers;
    EXPECT_EQ(mainwindow::AnmeldenUndVerbinden(parts()), SignInOutcome::ServerDown);
    ASSERT_EQ(answers.messages.size(), 1);
    // The text must not speak of the program version: with the server out of reach, the version
    // check never gets its turn.
    EXPECT_FALSE(answers.messages.first().contains(QStringLiteral("Programmversion")));
    EXPECT_TRUE(rest.FFatalError);
    // The login works on the local school file before the server is asked, so the row it opened
    // there has to be closed when the sequence stops.
    EXPECT_EQ(openLogins(), 0); // signed off again
}

TEST_F(ServerChecks, VersionTooLowNamesBothVersions)
{
    startServer(QStringLiteral("9.1.0"));
    Answers answers;
    EXPECT_EQ(mainwindow::AnmeldenUndVerbinden(parts()), SignInOutcome::VersionTooLow);
    // The whole list is compared, so a second message box would fail the test too.
    EXPECT_EQ(answers.messages,
              QStringList({QStringLiteral("Die Programmversion 3.0.0.0 ist nicht aktuell, es wird mindestens "
                                          "die Version 9.1.0 benötigt")}));
}

TEST_F(ServerChecks, ExpectedServerVersionDifferenceOnlyWarns)
{
    startServer(QStringLiteral("3.0.0"));
    // The client reads the server version it expects from server.json in the program folder. That
    // folder exists only after startServer has run.
    QFile json(dir.path() + QStringLiteral("/program/server.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write("{\"server_version\": \"2.5.0\"}");
    json.close();
    // A schema the server doesn't know makes the following check fail, and its message proves that
    // the sequence went on after the version warning.
    rest.FSchema = QStringLiteral("unbekannte_schule");
    Answers answers;
    EXPECT_EQ(mainwindow::AnmeldenUndVerbinden(parts()), SignInOutcome::SchemaNotRegistered);
    ASSERT_EQ(answers.messages.size(), 2);
    EXPECT_TRUE(
        answers.messages[0].startsWith(QStringLiteral("Die vorliegende Version des Ovrak-Servers (")));
    EXPECT_TRUE(answers.messages[0].contains(QStringLiteral("(2.5.0)")));
    EXPECT_EQ(
        answers.messages[1],
        QStringLiteral("Das Datenbankschema \"unbekannte_schule\" ist nicht im Ovrak-Server registriert"));
}

TEST_F(ServerChecks, SchemaCheckUsesTheDatabaseUserOfTheConnectionFile)
{
    startServer(QStringLiteral("3.0.0"));
    // Only the REST side notices the wrong password, because the local SQLite file still opens and
    // the user can sign in. The server then answers the schema check with 401.
    connector.DBPassword = QStringLiteral("falsch");
    Answers answers;
    EXPECT_EQ(mainwindow::AnmeldenUndVerbinden(parts()), SignInOutcome::SchemaNotRegistered);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains(QStringLiteral("401")));
    EXPECT_TRUE(answers.messages.first().contains(
        QStringLiteral("nicht (oder nicht korrekt) beim Ovrak-Server registriert")));
}

TEST_F(ServerChecks, RegisteredSchemaReachesTheSettingsLoadWithTheUsersCredentials)
{
    startServer(QStringLiteral("3.0.0"));
    Answers answers;
    const SignInOutcome outcome = mainwindow::AnmeldenUndVerbinden(parts());
    // Only a 404 leads to a skip; any other settings failure falls through to the expectation
    // below and fails the test.
    if (outcome == SignInOutcome::SettingsFailed && rest.StatusCode() == 404)
        GTEST_SKIP() << "this ovrak-server has no configuration store yet";
    EXPECT_EQ(outcome, SignInOutcome::SignedIn) << answers.messages.join(u'|').toStdString();
    // The schema check went out with the database user, so this shows that the handler was
    // switched to the signed-in person before the settings were loaded.
    EXPECT_EQ(rest.Username(), QStringLiteral("Admin"));
    EXPECT_TRUE(user.LoggedIn());
    EXPECT_EQ(settings.FMaxPixelFoto, 160);
    EXPECT_EQ(openLogins(), 1);
}

TEST_F(ServerChecks, CredentialsRefusedByTheServerReadAsWrongPassword)
{
    startServer(QStringLiteral("3.0.0"));
    QFile json(dir.path() + QStringLiteral("/program/server.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    // A version that differs from the server's brings up the warning, and with it a pause between
    // the local login and the first request made with the user's credentials.
    json.write("{\"server_version\": \"0.0.1\"}");
    json.close();
    Answers answers;
    // While the version warning is on screen the password changes on the server.
    answers.onFirstMessage = [this] {
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = server->registry().sqliteFile(kSchema);
        ASSERT_TRUE(c.open(p));
        // The local login has already accepted the old password. After this update the server
        // checks the same password against a different hash and refuses it.
        ASSERT_TRUE(c.execute(QStringLiteral("update Credentials set PasswordHash=? where ID=1"),
                              {signin::BcryptHash(QStringLiteral("Anderes-Kennwort9"), 4)}));
    };
    const SignInOutcome outcome = mainwindow::AnmeldenUndVerbinden(parts());
    if (outcome == SignInOutcome::SettingsFailed && rest.StatusCode() == 404)
        GTEST_SKIP() << "this ovrak-server has no configuration store yet";
    EXPECT_EQ(outcome, SignInOutcome::CredentialsRefused);
    // The first box is the version warning that triggered the change, the second the refusal.
    ASSERT_EQ(answers.messages.size(), 2);
    EXPECT_EQ(answers.messages[1],
              QStringLiteral("Ungültiges Kennwort: Der Ovrak-Server hat die Anmeldung abgelehnt."));
    // A refusal this late must undo the local login as well, in the user object and in the Logins
    // table.
    EXPECT_FALSE(user.LoggedIn());
    EXPECT_EQ(openLogins(), 0);
}

// A password set by someone else must be replaced at once: the user who cancels the change is
// told why the program ends, and stays signed off.
TEST_F(ServerChecks, CancellingTheForcedPasswordChangeEndsWithAMessage)
{
    startServer(QStringLiteral("3.0.0"));
    {
        // The block ends this connection before the sign-in opens the same file.
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = server->registry().sqliteFile(kSchema);
        ASSERT_TRUE(c.open(p));
        ASSERT_TRUE(c.execute(QStringLiteral("update Credentials set KennwortAendern=1 where ID=1")));
    }
    Answers answers;
    const SignInOutcome outcome = mainwindow::AnmeldenUndVerbinden(parts());
    if (outcome == SignInOutcome::SettingsFailed && rest.StatusCode() == 404)
        GTEST_SKIP() << "this ovrak-server has no configuration store yet";
    EXPECT_EQ(outcome, SignInOutcome::LoginFailed);
    EXPECT_EQ(answers.messages,
              QStringList{QStringLiteral(
                  "Ohne ein eigenes Kennwort ist keine Anmeldung möglich. Das Programm wird beendet.")});
    EXPECT_FALSE(user.LoggedIn());
    EXPECT_EQ(openLogins(), 0);
}

} // namespace

namespace {

TEST_F(ServerChecks, SettingsSurviveARestartWithBackslashesAndNumbers)
{
    startServer(QStringLiteral("3.0.0"));
    Answers answers;
    const SignInOutcome outcome = mainwindow::AnmeldenUndVerbinden(parts());
    if (outcome == SignInOutcome::SettingsFailed && rest.StatusCode() == 404)
        GTEST_SKIP() << "this ovrak-server has no configuration store yet";
    ASSERT_EQ(outcome, SignInOutcome::SignedIn);
    // In C++ source each backslash is doubled, so the stored value is \\server\zeugnisse\2026. It
    // comes back unchanged only if saving and loading escape backslashes the same way.
    settings.FReportOptionen.DokumentenVerwaltung_Zeugnisverzeichnis =
        QStringLiteral("\\\\server\\zeugnisse\\2026");
    settings.FMaxESF = 500;
    settings.FStaatAdjektiv = true;
    settings.FSchuelerSortierung.SortierFelder = QStringLiteral("Schueler.Name");
    // There are two separate saves: one for the application and one for this user, which also
    // takes the list of marked IDs.
    ASSERT_TRUE(settings.ApplikationsKonfigurationSpeichern());
    ASSERT_TRUE(settings.BenutzerKonfigurationSpeichern(user.ID(), QStringLiteral("4,8,15")));

    // A second program run reads them back.
    rest::TTessilRESTHandler again;
    // The new handler and settings share no memory with the first pair, so the values read below
    // can only have come from the server.
    ASSERT_TRUE(again.AddTrustedCaFile(server->certificateFile()));
    again.FServer = rest.FServer;
    again.FSchema = kSchema;
    // No sign-in sequence runs for this handler, so the credentials it would have set are given by
    // hand.
    again.SetUserData(QStringLiteral("Admin"), QStringLiteral("Geheim-42a"));
    TAdminIniReader ini;
    TTessilSettings reread;
    reread.setRESTHandler(&again);
    reread.setAdminIniReader(&ini);
    ASSERT_TRUE(reread.Load(nullptr));
    EXPECT_EQ(reread.FReportOptionen.DokumentenVerwaltung_Zeugnisverzeichnis,
              QStringLiteral("\\\\server\\zeugnisse\\2026"));
    EXPECT_EQ(reread.FMaxESF, 500);
    EXPECT_TRUE(reread.FStaatAdjektiv);
    QString marked;
    // Loading the user's part hands the marked IDs back through the second argument.
    reread.BenutzerKonfigurationLaden(user.ID(), marked);
    EXPECT_EQ(marked, QStringLiteral("4,8,15"));
    EXPECT_EQ(reread.FSchuelerSortierung.SortierFelder, QStringLiteral("Schueler.Name"));
}

TEST_F(ServerChecks, OwnPasswordChangeGoesThroughTheServer)
{
    startServer(QStringLiteral("3.0.0"));
    Answers answers;
    const SignInOutcome outcome = mainwindow::AnmeldenUndVerbinden(parts());
    if (outcome == SignInOutcome::SettingsFailed && rest.StatusCode() == 404)
        GTEST_SKIP() << "this ovrak-server has no configuration store yet";
    ASSERT_EQ(outcome, SignInOutcome::SignedIn);
    // Drops what the sign-in may have reported, so that value(0) below is the first message of the
    // password change.
    answers.messages.clear();
    // Takes the place of the lambda from Answers, which would cancel the change dialog. The
    // destructor of Answers removes this one too, so the captured reference can't outlive its
    // object.
    ui::setModalAnswerer([&answers](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            answers.messages << box->Msg();
            return int(ui::mrOk);
        }
        if (auto *change = qobject_cast<TFrmPasswordChange *>(r.dialog)) {
            change->edOldPW->setText(QStringLiteral("Geheim-42a"));
            change->edNewPW1->setText(QStringLiteral("Neues-Kennwort-7"));
            change->edNewPW2->setText(QStringLiteral("Neues-Kennwort-7"));
            // The dialog's own check decides the result, so input it rejects counts as a cancelled
            // change.
            return change->Validate() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    });
    const bool changed =
        user.KennwortBearbeiten(user.ID(), user.KennwortHash(), user.Loginname(), user.AnzeigeName(), true);
    if (!changed && rest.StatusCode() == 404)
        GTEST_SKIP() << "this ovrak-server has no account calls yet";
    EXPECT_TRUE(changed) << answers.messages.join(u'|').toStdString();
    // value(0) gives an empty string when there was no message, where operator[] would stop the
    // test program or read out of range.
    EXPECT_EQ(answers.messages.value(0), QStringLiteral("Kennwort geändert"));
    EXPECT_EQ(user.Kennwort(), QStringLiteral("Neues-Kennwort-7"));
    // The handler must take over the new password as well, or the next request would still be sent
    // with the old one.
    EXPECT_EQ(rest.Password(), QStringLiteral("Neues-Kennwort-7"));
    // The hash is checked with bcrypt instead of being compared as text, because a random salt
    // makes two hashes of one password differ.
    EXPECT_TRUE(signin::BcryptCheck(QStringLiteral("Neues-Kennwort-7"), user.KennwortHash()));
}

} // namespace
