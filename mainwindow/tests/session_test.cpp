/*
 * Runs a whole session against a real MariaDB server: it starts an ovrak server in the process,
 * creates a school database with two users, and writes the connection file and ADMIN.INI the
 * program reads. A modal hook fills in the login, the main window starts the session, and the
 * Logins table shows whether sign-in and sign-off were recorded. The order matters: server,
 * database and files must be ready before the shell starts, and the data provider is destroyed
 * before the shell goes.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/provider.h"
#include "core/rest/resthandler.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "groups/gruppenlauf.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"
#include "signin/loginwindow.h"
#include "signin/mtnuser.h"
#include "signin/passwordhash.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace sessiontest;

namespace {

// The program's own start-up path: connection file in the group folder, the provider module with
// its server client trusting the server's certificate by setting, the main window's session start.
TEST(Session, MainWindowSignsInOverMariaDbAndSignsOffAtClose)
{
    // The test needs a database server named by the environment, port included, and is skipped
    // without one.
    const ovrak::MariaDbAccount mariadb = mariaDbFromEnvironment();
    if (!mariadb.isSet() || mariadb.port == 0)
        GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";

    // Holds the program folder, the group folder with the connection files, the server's data and
    // the settings store, so nothing is written to the user's own.
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkpath(QStringLiteral("program"));
    root.mkpath(QStringLiteral("group/Connection-Files"));
    root.mkpath(QStringLiteral("server"));
    util::RegDone(); // the shared registry object must open this test's store
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.filePath(QStringLiteral("registry")));
    util::SetExeDirOverride(root.filePath(QStringLiteral("program")));

    ovrak::ServerConfig config;
    config.dataFolder = root.filePath(QStringLiteral("server"));
    config.mariadb = mariadb;
    config.logRequests = false;
    ovrak::OvrakServer server(config);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    // Random names keep runs on a shared database server from colliding with each other or with
    // leftovers.
    const QString schema = randomName("tessil_s_");
    const QString dbUser = randomName("su");
    const QString dbPassword = randomName("Pw-");
    ovrak::SchemaEntry entry;
    ASSERT_TRUE(
        server.databases().create(schema, ovrak::SchemaKind::MariaDB, dbUser, dbPassword, &error, &entry))
        << error.toStdString();
    ASSERT_TRUE(server.registry().add(entry, &error));
    // Cleans up on every way out, also after a failed ASSERT or a skip. It is declared after the
    // server and so destroyed before it, and it drops the database while the server is still
    // running.
    struct Drop
    {
        ovrak::OvrakServer &server;
        ovrak::SchemaEntry entry;
        ~Drop()
        {
            server.databases().drop(entry);
            server.stop();
        }
    } drop{server, entry};
    {
        // The block closes this connection before the program signs in.
        db::Connection c;
        ASSERT_TRUE(server.databases().open(entry, c, &error)) << error.toStdString();
        // Only hashes are stored; the hook below enters the plain password of the first user, and
        // the two must match.
        ASSERT_TRUE(c.execute(QStringLiteral("insert into Credentials (ID, Benutzername, PasswordHash) "
                                             "values (1,'Admin',?),(2,'Sekretariat',?)"),
                              {signin::BcryptHash(QStringLiteral("Geheim-42a"), 4),
                               signin::BcryptHash(QStringLiteral("Buero-7x"), 4)}));
        ASSERT_TRUE(c.execute(QStringLiteral(
            "insert into BenutzerAllgemein (ID, AnzeigeName) values (1,'Administrator'),(2,'Sekretariat')")));
        ASSERT_TRUE(c.execute(QStringLiteral("insert into Benutzer (ID, Typ, Allgemein_ID, CredentialID, "
                                             "IstAdmin) values (1,0,1,1,1),(2,0,2,2,0)")));
        ASSERT_TRUE(c.execute(QStringLiteral("insert into EigeneSchule (ID, SchulNr, SchulformKrz, "
                                             "TeamTeaching) values (1,'187240','GY','+')")));
    }

    // Named after the schema and placed in the group folder's Connection-Files; the signed-in user
    // must later report that schema as its database name.
    ASSERT_TRUE(TTessilConnector::CreateConnectionfile(
        root.filePath(QStringLiteral("group/Connection-Files/")) + schema + QStringLiteral(".con"),
        mariadb.host, schema, dbUser, dbPassword, QStringLiteral("https://127.0.0.1:%1").arg(server.port()),
        mariadb.port));
    util::IniFile admin(root.filePath(QStringLiteral("program/ADMIN.INI")));
    admin.writeString(QStringLiteral("Administration"), QStringLiteral("GroupDir"),
                      root.filePath(QStringLiteral("group")));
    admin.writeString(QStringLiteral("OvrakServer"), QStringLiteral("CAFile"), server.certificateFile());
    ASSERT_TRUE(admin.save());

    QStringList messages;
    // Message boxes are recorded and confirmed, the login is filled in and accepted, and any other
    // dialog is rejected so that the test cannot hang on it.
    ui::setModalAnswerer([&messages](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            messages << box->Msg();
            return int(ui::mrOk);
        }
        if (auto *login = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            login->setBenutzer(QStringLiteral("Admin"));
            login->setKennwort(QStringLiteral("Geheim-42a"));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });

    // Kept outside the block because the shell and the provider are gone when the result is
    // judged.
    bool signedIn = false;
    int status = 0;
    {
        // Declared before the shell and so destroyed after it. The server client factory and the
        // provider must be in place before SitzungStarten uses them.
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        Tfrm_Hauptformular shell;
        shell.setAutoStart(false);
        createDmProvider();
        signedIn = shell.SitzungStarten();
        // Read while the handler still exists; 0 means there was none.
        status = rest::RESTHandler ? rest::RESTHandler->StatusCode() : 0;
        if (signedIn) {
            EXPECT_TRUE(MtnUser->LoggedIn());
            EXPECT_EQ(MtnUser->Loginname(), QStringLiteral("Admin"));
            EXPECT_EQ(MtnUser->DBName(), schema);
            // database, school year, term and user, then the server's state
            EXPECT_TRUE(shell.windowTitle().startsWith(QStringLiteral("Aktuelle Datenbank: %1, Schuljahr ").arg(schema)))
                << shell.windowTitle().toStdString();
            EXPECT_TRUE(shell.windowTitle().endsWith(
                QStringLiteral(", Benutzer: Admin (Verbindung zum Ovrak-Server vorhanden)")))
                << shell.windowTitle().toStdString();
            // A row without logoff time is an open session, and exactly one is expected while the
            // user is signed in.
            EXPECT_EQ(dmProvider->conTessil
                          .scalar(QStringLiteral("select count(*) from Logins where LI_LogoffTime is null"))
                          .toInt(),
                      1);
            const QString out = qEnvironmentVariable("TESSIL_SIGNIN_SCREENSHOTS");
            if (!out.isEmpty()) {
                shell.show();
                QApplication::processEvents();
                shell.grab().save(QDir(out).filePath(QStringLiteral("signin-mainwindow-angemeldet.png")));
            }
        }
        if (signedIn) {
            // While a group run walks its students the window stays, and says why; the run's
            // session would otherwise be freed under it.
            {
                // The run counts as active as long as this object lives. Quitting inside the block
                // must be refused with the message; after it the same action goes through.
                groups::TGruppenLauf lauf(dmProvider->conTessil);
                // Drops messages from the sign-in, so the comparison sees only the refusal.
                messages.clear();
                shell.actProgrammBeenden->trigger();
                EXPECT_TRUE(MtnUser && MtnUser->LoggedIn());
                const QString warten = QStringLiteral(
                    "Es läuft noch ein Gruppenprozess. Das Programm kann erst beendet werden, wenn er "
                    "fertig ist oder mit \"Abbrechen\" abgebrochen wurde.");
                EXPECT_EQ(messages, QStringList{warten});
            }
            EXPECT_TRUE(dmProvider->conTessil.isOpen());
        }
        // "Programm beenden" leaves without saving the settings (quicker; the save is the server's part).
        shell.actProgrammBeenden->trigger();
        // Must happen inside the block, while the shell and the program modules still exist.
        destroyDmProvider();
    }
    ui::setModalAnswerer({});
    util::SetExeDirOverride(QString());
    // Only a failed sign-in with status 404 is skipped; any other failure reaches the check below,
    // which prints the recorded messages.
    if (!signedIn && status == 404)
        GTEST_SKIP() << "this ovrak-server has no configuration store yet";
    EXPECT_TRUE(signedIn) << messages.join(u'|').toStdString();
    db::Connection c;
    // A new connection, since the program's own went with the provider.
    ASSERT_TRUE(server.databases().open(entry, c, &error));
    // No open row and one row in total: signing off closed the existing row and did not add or
    // remove one.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Logins where LI_LogoffTime is null")).toInt(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Logins")).toInt(), 1);
}

} // namespace
