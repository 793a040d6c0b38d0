// Database administration against ovrak-server over HTTPS on loopback (MariaDB schemas when the
// test server is there, SQLite schemas otherwise): creation with the first administrator's
// one-time password, backup, import and restore with the question about other sessions,
// deletion, and the early stops (rights, root password, names, the open database).

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/rest/resthandler.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "signin/datenbankverwaltung.h"
#include "signin/erstesadminkennwort.h"
#include "signin/ovrakserver.h"
#include "signin/tests/testsupport.h"
#include "ui/msgdialog.h"
#include "ui/tests/qtprint.h"
#include "server/testsupport/demotemplate.h"

namespace {

// The database account's password for every database these tests create, import or upload. It is
// also the text that must not be readable in a connection file.
const QString kSchulPw = QStringLiteral("Schul-Kennwort-42!");

// Read and written by its owner only: no bit for the group or others.
bool nurEigentuemer(const QString &pfad)
{
    // In Qt's permission flags the mask 0x0077 covers read, write and execute for group and
    // others. A file readable by everyone has ReadGroup (0x0040) and ReadOther (0x0004) set, so
    // the mask leaves 0x0044 and the answer is false. A missing file has no owner bits and gives
    // false as well.
    const QFileDevice::Permissions p = QFileInfo(pfad).permissions();
    return (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner) && !(p & 0x0077);
}

// Gives each test its own running server, temporary folders and REST client. verwaltung() builds
// the object under test with callbacks in place of its dialogs; what those callbacks receive ends
// up in the members below. anlegen() is the usual first step, after which the database called name
// exists together with its connection file.
class DatenbankVerwaltungTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (maria.available())
            server = std::make_unique<test::TestServer>(maria.account());
        else
            server = std::make_unique<test::TestServer>();
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        // The port is known only once the server runs, so the address is put together after
        // start(). The client must also be told to trust the server's own certificate, or HTTPS
        // requests would fail.
        rest.FServer = QStringLiteral("127.0.0.1:%1").arg(server->server().port());
        ASSERT_TRUE(rest.AddTrustedCaFile(server->server().certificateFile()));
        // On the MariaDB server the name is derived from the test schema's name, which keeps it
        // apart from other databases there. The SQLite schemas belong to this test server alone,
        // so a fixed name is enough.
        name = maria.available() ? maria.name() + QStringLiteral("_dv") : QStringLiteral("schule_dv");
        if (maria.available())
            maria.dropLater(name);
        QDir(dir.path()).mkpath(QStringLiteral("gruppe"));
        QDir(dir.path()).mkpath(QStringLiteral("sicherung"));
        // These credentials and this schema serve as markers. The procedures switch the client to
        // other ones while they work, and the tests check that exactly these values are back
        // afterwards.
        rest.SetUserData(QStringLiteral("Sekretariat"), QStringLiteral("eigenes"));
        rest.FSchema = QStringLiteral("vorher");
    }

    // Runs even when SetUp() or the test stopped early. Each name is looked up first, because a
    // test may have deleted its database already or never created it.
    void TearDown() override
    {
        for (const QString &n : QStringList{name} + weitere) {
            ovrak::SchemaEntry entry;
            if (server && server->server().registry().find(n, &entry))
                server->server().databases().drop(entry);
        }
    }

    // Returns a procedure object with every right granted, so a test takes away just the one it is
    // about. The object refers to this fixture's client and its callbacks capture the fixture, so
    // it must not outlive the test. DatenbankWaehlen is left for the test to set.
    std::unique_ptr<TDatenbankVerwaltung> verwaltung()
    {
        auto v = std::make_unique<TDatenbankVerwaltung>(rest);
        v->Gruppenverzeichnis = dir.filePath(QStringLiteral("gruppe"));
        v->BackupVerzeichnis = dir.filePath(QStringLiteral("sicherung"));
        v->CaDatei = server->server().certificateFile();
        // No waiting between steps, which keeps the tests fast.
        v->PauseMs = 0;
        v->RechtSichern = v->RechtWiederherstellen = v->IstAdmin = true;
        // The hash only has to be present here: restoring is refused while it is empty, which the
        // restore test checks by clearing it.
        v->KennwortHash = QStringLiteral("$2a$10$gesetzt");
        v->Offen.OvrakServer = rest.FServer;
        if (maria.available()) {
            v->Offen.Server = maria.account().host;
            v->Offen.Port = maria.account().port;
        }
        // The member is read when the question comes up, not when the callback is set. A test may
        // therefore change rootEingabe after it has called verwaltung().
        v->RootKennwortFragen = [this] { return rootEingabe; };
        // Counts the requests to end the program instead of ending the test process.
        v->Beenden = [this] { ++beendet; };
        v->ErstesKennwortZeigen = [this](const QString &pw) { erstesKennwort = pw; };
        // A fixed clock makes the time stamp in a backup's file name predictable, so the tests can
        // spell out the full path.
        v->Jetzt = [] { return QDateTime(QDate(2026, 12, 18), QTime(9, 5)); };
        return v;
    }

    // The choice of a new database with the given name, as typed into the dialog.
    static std::function<bool(Tfrm_Datenbankwahl &)> neu(const QString &dbName, const QString &user)
    {
        // Name and user are captured by value because the function runs later, inside
        // DatenbankVerwalten(), when the arguments of neu() are gone.
        return [dbName, user](Tfrm_Datenbankwahl &wahl) {
            wahl.setSchulListe(QList<TSchulnummerEintrag>{{123456, QStringLiteral("Testschule"), QStringLiteral("12345"),
                                                           QStringLiteral("Kelvstadt"), QStringLiteral("Weg 1")}});
            wahl.prepare();
            wahl.edDBName->setText(dbName);
            wahl.edUser->setText(user);
            wahl.edPW1->setText(kSchulPw);
            wahl.edPW2->setText(kSchulPw);
            wahl.cbSchulnr->setCurrentIndex(1); // row 0: no school
            // Returns false for refused entries, which the procedure treats like a cancelled
            // dialog. The name checks in EarlyStopsChangeNothing build on that.
            return wahl.Validate();
        };
    }

    // The choice of the existing database of that connection file (and an import file).
    static std::function<bool(Tfrm_Datenbankwahl &)> vorhanden(const QString &dbName, const QString &datei = {})
    {
        // Goes through accept(), the path of the OK button, so the dialog's own checks apply. A
        // refused choice leaves the result at something other than Accepted and is reported as
        // false. Without a file name the import step is skipped.
        return [dbName, datei](Tfrm_Datenbankwahl &wahl) {
            wahl.prepare();
            wahl.selectEntry(dbName);
            if (!datei.isEmpty() && !wahl.chooseImportFile(datei))
                return false;
            wahl.accept();
            return wahl.result() == QDialog::Accepted;
        };
    }

    // The connection file is named after the database and lies below the group folder. The tests
    // use this path to check that the file is written and removed.
    QString conDatei() const { return dir.filePath(QStringLiteral("gruppe/Connection-Files/") + name + ".con"); }

    // Creates the database through the procedure; the one-time password lands in erstesKennwort.
    void anlegen()
    {
        // The script comes first so that it catches the success message. The ASSERT macros leave
        // the function with a plain return, so this helper has to stay void.
        signintest::DialogScript script;
        auto v = verwaltung();
        rootEingabe = server->rootPassword();
        v->DatenbankWaehlen = neu(name, name + QStringLiteral("_u"));
        ASSERT_TRUE(v->DatenbankVerwalten(amCreate));
        ASSERT_EQ(script.messages, QStringList{QStringLiteral("Datenbank erfolgreich angelegt und initialisiert.")});
        ASSERT_FALSE(erstesKennwort.isEmpty());
    }

    // Declared before server, so it is created first and destroyed last: the server is already
    // gone when this helper goes.
    test::MariaDbTestSchema maria;
    std::unique_ptr<test::TestServer> server;
    rest::TTessilRESTHandler rest;
    QTemporaryDir dir;
    QString name;
    // Further databases that TearDown() has to drop. A test adds the name before creating the
    // database, so cleaning up also works if it fails in between.
    QStringList weitere;
    // The answer to the question for the root password. It must hold the server's real one before
    // any creation, import or deletion that is meant to succeed.
    QString rootEingabe;
    // Filled by the ErstesKennwortZeigen callback during creation. Later steps need it to sign in
    // as Admin.
    QString erstesKennwort;
    // How often the program was asked to end. It runs on through a whole test, so expected values
    // add up over the steps.
    int beendet = 0;
};

TEST_F(DatenbankVerwaltungTest, NewDatabaseGetsAFirstAdministratorWhoMustChangeThePassword)
{
    anlegen();
    EXPECT_EQ(beendet, 1);
    // The client's own credentials and schema are back.
    EXPECT_EQ(rest.Username(), QStringLiteral("Sekretariat"));
    EXPECT_EQ(rest.FSchema, QStringLiteral("vorher"));

    // Connection file: owner-only in an owner-only folder, the password not in clear.
    const QFileInfo con(conDatei());
    ASSERT_TRUE(con.exists());
    EXPECT_TRUE(nurEigentuemer(conDatei()));
    const QFileInfo ordner(con.absolutePath());
    // For the folder too, no bit for group or others may be set; the owner's own bits are not
    // looked at.
    EXPECT_FALSE(ordner.permissions() & 0x0077);
    QFile f(conDatei());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(kSchulPw.toUtf8()));
    TTessilConnector reader(nullptr);
    // The counterpart to the search above: the connector gets the original password back from the
    // file. It is therefore stored in a form that can be reversed, unlike the administrator's
    // password, which is hashed.
    reader.setConnectionFile(conDatei());
    EXPECT_EQ(reader.DBSchema, name);
    EXPECT_EQ(reader.DBPassword, kSchulPw);

    // The first administrator: in the administrators' group, marked for a change, stored hashed.
    ovrak::SchemaEntry entry;
    ASSERT_TRUE(server->server().registry().find(name, &entry));
    db::Connection c;
    ASSERT_TRUE(server->server().databases().open(entry, c));
    db::ResultSet rows;
    // The inner joins return a row only if login, user, membership and group all exist and belong
    // together. Exactly one row therefore proves the whole chain, and that Admin is in no second
    // group.
    ASSERT_TRUE(c.select(QStringLiteral(
        "SELECT C.PasswordHash, C.KennwortAendern, B.IstAdmin, G.IstAdmin FROM Credentials C "
        "JOIN Benutzer B ON B.CredentialID = C.ID JOIN BenutzergruppenMitglieder M ON M.Benutzer_ID = B.ID "
        "JOIN Benutzergruppen G ON G.ID = M.Gruppe_ID WHERE C.Benutzername = 'Admin'"),
                         rows));
    ASSERT_EQ(rows.rows.size(), 1);
    // The one-time password is checked against the stored hash. The columns that follow are the
    // duty to change it, the user's administrator flag and the group's.
    EXPECT_TRUE(ovrak::verifyPassword(erstesKennwort, rows.rows[0][0].toString()));
    EXPECT_EQ(rows.rows[0][1].toInt(), 1);
    EXPECT_EQ(rows.rows[0][2].toInt(), 1);
    EXPECT_EQ(rows.rows[0][3].toInt(), 1);

    // Signing in with it works, with anything else not.
    rest::TTessilRESTHandler admin;
    // Separate clients are used for signing in, so the credentials of the shared one stay as they
    // were. They need the server address and the certificate of their own.
    admin.FServer = rest.FServer;
    admin.AddTrustedCaFile(server->server().certificateFile());
    admin.FSchema = name;
    admin.SetUserData(QStringLiteral("Admin"), erstesKennwort);
    EXPECT_TRUE(admin.KonfigurationLadenIntern()) << admin.FFehlerMeldungen.join(' ').toStdString();
    rest::TTessilRESTHandler leer;
    leer.FServer = rest.FServer;
    leer.AddTrustedCaFile(server->server().certificateFile());
    leer.FSchema = name;
    leer.SetUserData(QStringLiteral("Admin"), QString());
    EXPECT_FALSE(leer.KonfigurationLadenIntern());

    // The same name again (the dialog itself refuses names of known connection files) changes
    // nothing and keeps the program running.
    ASSERT_TRUE(QFile::remove(conDatei()));
    signintest::DialogScript script;
    auto v = verwaltung();
    // With the connection file gone, the dialog no longer knows the name and lets it pass. The
    // refusal now has to come from the procedure itself, which is the case tested here.
    v->DatenbankWaehlen = neu(name, name + QStringLiteral("_u"));
    EXPECT_FALSE(v->DatenbankVerwalten(amCreate));
    EXPECT_EQ(script.messages, QStringList{QStringLiteral("Die Datenbank \"%1\" existiert schon.").arg(name)});
    // Still 1 from the creation: a refused name must not end the program, and no new connection
    // file may appear.
    EXPECT_EQ(beendet, 1);
    EXPECT_FALSE(QFileInfo::exists(conDatei()));
}

TEST_F(DatenbankVerwaltungTest, BackupIsOwnerOnlyAndReadableByAnOutsideReader)
{
    anlegen();
    // A backup is made with the signed-in user's credentials and from the schema set in the
    // client; the root password plays no part. Both must be set before DatenbankSichern().
    rest.SetUserData(QStringLiteral("Admin"), erstesKennwort);
    rest.FSchema = name;
    auto v = verwaltung();
    // A folder without a trailing delimiter still receives the file inside it.
    ASSERT_FALSE(v->BackupVerzeichnis.endsWith(QLatin1Char('/')));
    signintest::DialogScript script;
    ASSERT_TRUE(v->DatenbankSichern());
    const QString datei = v->BackupVerzeichnis + QStringLiteral("/%1_20261218_0905.sqlite").arg(name);
    EXPECT_EQ(script.messages,
              (QStringList{QStringLiteral("Die Datenbank wird im Verzeichnis \"%1\" gesichert...Dies kann einige "
                                          "Minuten dauern.")
                               .arg(v->BackupVerzeichnis),
                           QStringLiteral("Datenbank erfolgreich gesichert.")}));
    const QFileInfo info(datei);
    ASSERT_TRUE(info.exists());
    EXPECT_TRUE(nurEigentuemer(datei));
    // Hidden files are listed as well, so a leftover temporary file next to the backup would be
    // noticed.
    EXPECT_EQ(QDir(v->BackupVerzeichnis).entryList(QDir::Files | QDir::Hidden), QStringList{info.fileName()});
    QProcess py;
    // Python's own sqlite3 module opens the backup, which shows that it is an ordinary SQLite file
    // and not just something this program can read. The path goes in as a separate argument, so it
    // needs no quoting inside the script.
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                             "print(c.execute(\"SELECT Benutzername FROM Credentials\").fetchone()[0])"),
              datei});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("Admin"));

    // No folder set, a missing folder, no right: nothing asked of the server.
    struct Fall
    {
        QString ordner;
        bool recht;
        QString meldung;
    };
    // Each row has one obstacle. The last one names a folder that exists, so only the missing
    // right can stop it.
    const QList<Fall> faelle = {
        {QString(), true,
         QStringLiteral("Es ist kein Sicherungsverzeichnis definiert. Bitte öffnen Sie die Programmeinstellungen "
                        "und tragen Sie ein Sicherungsverzeichnis ein.")},
        {dir.filePath(QStringLiteral("fehlt")), true,
         QStringLiteral("Das Sicherungsverzeichnis \"%1\" existiert nicht!").arg(dir.filePath(QStringLiteral("fehlt")))},
        {v->BackupVerzeichnis, false, QStringLiteral("Sie haben keine Berechtigung für diese Funktion.")},
    };
    for (const Fall &fall : faelle) {
        signintest::DialogScript s;
        auto w = verwaltung();
        w->BackupVerzeichnis = fall.ordner;
        w->RechtSichern = fall.recht;
        // The transfer time is set to zero just before the call. If it is still zero afterwards,
        // no request was sent.
        rest.resetTransferTime();
        EXPECT_FALSE(w->DatenbankSichern());
        EXPECT_EQ(s.messages, QStringList{fall.meldung});
        EXPECT_EQ(rest.transferNanoseconds(), 0);
    }
}

TEST_F(DatenbankVerwaltungTest, ImportAndRestoreAskAboutOtherSessionsAndDeleteRemovesTheConnectionFile)
{
    anlegen();
    // A backup to bring back.
    rest.SetUserData(QStringLiteral("Admin"), erstesKennwort);
    rest.FSchema = name;
    auto v = verwaltung();
    {
        signintest::DialogScript script;
        ASSERT_TRUE(v->DatenbankSichern());
    }
    const QString backup = v->BackupVerzeichnis + QStringLiteral("/%1_20261218_0905.sqlite").arg(name);
    // The markers are put back so that the import cannot lean on the administrator's sign-in, and
    // so that their return can be checked afterwards.
    rest.SetUserData(QStringLiteral("Sekretariat"), QStringLiteral("eigenes"));
    rest.FSchema = QStringLiteral("vorher");

    // Import into a new database: its connection file is written.
    rootEingabe = server->rootPassword();
    const QString name2 = name + QStringLiteral("_i");
    weitere << name2;
    if (maria.available())
        maria.dropLater(name2);
    {
        signintest::DialogScript script;
        auto w = verwaltung();
        // The entry for a new database is selected first, then the file, then the fields are
        // filled. No school is chosen, because importing does not ask for a number.
        w->DatenbankWaehlen = [&](Tfrm_Datenbankwahl &wahl) {
            wahl.prepare();
            wahl.selectEntry(QString::fromLatin1(Tfrm_Datenbankwahl::NeueDatenbank));
            if (!wahl.chooseImportFile(backup))
                return false;
            wahl.edDBName->setText(name2);
            wahl.edUser->setText(name2 + QStringLiteral("_u"));
            wahl.edPW1->setText(kSchulPw);
            wahl.edPW2->setText(kSchulPw);
            wahl.accept();
            return wahl.result() == QDialog::Accepted;
        };
        EXPECT_TRUE(w->DatenbankVerwalten(amImportFromSQlite));
        EXPECT_EQ(script.messages, QStringList{QStringLiteral("Datenbank erfolgreich importiert.")});
        // One from the creation and one from this import.
        EXPECT_EQ(beendet, 2);
        EXPECT_TRUE(server->server().registry().find(name2));
        EXPECT_TRUE(QFileInfo::exists(w->VerbindungsdateiVon(name2)));
        EXPECT_EQ(rest.Username(), QStringLiteral("Sekretariat"));
    }

    // Restore into the open database with the signed-in user's own credentials.
    {
        rest.SetUserData(QStringLiteral("Admin"), erstesKennwort);
        rest.FSchema = name;
        signintest::DialogScript script;
        auto w = verwaltung();
        // Naming the target as the open database brings up the announcement that it will be closed
        // and the program ended.
        w->Offen.Datenbank = name;
        w->SqliteDateiWaehlen = [&] { return backup; };
        rootEingabe.clear(); // never asked
        // The return value is false although the restore succeeded; success shows in the second
        // message and in the counter. The return value alone is therefore no sign of failure.
        EXPECT_FALSE(w->DatenbankVerwalten(amRestoreFromSQlite));
        EXPECT_EQ(script.messages,
                  (QStringList{QStringLiteral("Die Wiederherstellung erfolgt in die derzeit geöffnete Datenbank. "
                                              "Diese muss daher jetzt geschlossen werden, nach Durchführung des "
                                              "Vorganges wird das Programm beendet."),
                               QStringLiteral("Datenbank erfolgreich wiederhergestellt.")}));
        EXPECT_EQ(beendet, 3);
    }
    // Without a stored password hash: refused before any dialog.
    {
        signintest::DialogScript script;
        auto w = verwaltung();
        w->KennwortHash.clear();
        // Turns true if the file dialog is reached. It must stay false, since the refusal has to
        // come before the user is asked for a file.
        bool gewaehlt = false;
        w->SqliteDateiWaehlen = [&] {
            gewaehlt = true;
            return backup;
        };
        w->Wiederherstellen();
        EXPECT_FALSE(gewaehlt);
        EXPECT_EQ(script.messages,
                  QStringList{QStringLiteral("Ein Wiederherstellen ist ohne Benutzerkennwort nicht möglich!")});
    }
    rest.SetUserData(QStringLiteral("Sekretariat"), QStringLiteral("eigenes"));
    rest.FSchema = QStringLiteral("vorher");

    // Deletion. Other programs on the database, signed in with its own account, are counted
    // (MariaDB only: a file database has no sessions); declining keeps everything.
    rootEingabe = server->rootPassword();
    // Holds the sessions open: one lasts as long as its connection object, and removing an element
    // closes it.
    std::vector<std::unique_ptr<db::Connection>> andere;
    // The connector is only needed for signing in. The connection it opened outlives it and is
    // what counts as another program on the database.
    auto weitereSitzung = [&] {
        auto c = std::make_unique<db::Connection>();
        TTessilConnector connector(c.get());
        connector.setConnectionFile(conDatei());
        ASSERT_TRUE(connector.Connect()) << connector.ErrorMessage().toStdString();
        andere.push_back(std::move(c));
    };
    const QString loeschen = QStringLiteral("Wollen Sie wirklich die Datenbank \"%1\" unwiderruflich löschen?").arg(name);
    if (maria.available()) {
        weitereSitzung();
        weitereSitzung();
        signintest::DialogScript script;
        // The answers are used in the order of the questions: yes to deleting, no to going on
        // despite two running sessions. After that the database must still be registered.
        script.boxAnswers({ui::mrYes, ui::mrNo});
        auto w = verwaltung();
        w->DatenbankWaehlen = vorhanden(name);
        EXPECT_FALSE(w->DatenbankVerwalten(amDestroy));
        EXPECT_EQ(script.messages,
                  (QStringList{loeschen, QStringLiteral("Es wurden 2 laufende Prozesse gefunden, die auf die "
                                                        "Datenbank zugreifen. Trotzdem fortfahren?")}));
        EXPECT_TRUE(server->server().registry().find(name));
        // One session stays open, so the next round gets the wording for a single process.
        andere.pop_back();
    }
    {
        signintest::DialogScript script;
        // On SQLite the second question never comes, and the second answer is simply not needed.
        script.boxAnswers({ui::mrYes, ui::mrYes});
        auto w = verwaltung();
        w->DatenbankWaehlen = vorhanden(name);
        EXPECT_TRUE(w->DatenbankVerwalten(amDestroy));
        QStringList erwartet{loeschen, QStringLiteral("Datenbank erfolgreich gelöscht.")};
        // The question about the session belongs between the confirmation and the success message,
        // hence position 1.
        if (maria.available())
            erwartet.insert(1, QStringLiteral("Es wurde ein laufender Prozess gefunden, der auf die Datenbank "
                                              "zugreift. Trotzdem fortfahren?"));
        EXPECT_EQ(script.messages, erwartet);
        EXPECT_FALSE(server->server().registry().find(name));
        EXPECT_FALSE(QFileInfo::exists(conDatei()));
        // Creation, import, restore and this deletion make four. The declined attempt did not
        // count, so the number is the same with MariaDB and SQLite.
        EXPECT_EQ(beendet, 4);
    }
}

TEST_F(DatenbankVerwaltungTest, RestoreCountsNoneOfTheProgramsOwnSessionsAsOtherProcesses)
{
    if (!maria.available())
        GTEST_SKIP() << "a file database has no sessions";
    anlegen();
    rest.SetUserData(QStringLiteral("Admin"), erstesKennwort);
    rest.FSchema = name;
    {
        signintest::DialogScript script;
        ASSERT_TRUE(verwaltung()->DatenbankSichern());
    }
    const QString backup = dir.filePath(QStringLiteral("sicherung/%1_20261218_0905.sqlite").arg(name));
    // Signs in with the account from the connection file, as the program itself would. It returns
    // a value, so a failed sign-in is reported with EXPECT; ASSERT would need a void function.
    auto sitzung = [&] {
        auto c = std::make_unique<db::Connection>();
        TTessilConnector connector(c.get());
        connector.setConnectionFile(conDatei());
        EXPECT_TRUE(connector.Connect()) << connector.ErrorMessage().toStdString();
        return c;
    };
    // The program's school connection and its reports' read-only one.
    auto schule = sitzung();
    auto berichte = sitzung();
    const QString offen = QStringLiteral("Die Wiederherstellung erfolgt in die derzeit geöffnete Datenbank. "
                                         "Diese muss daher jetzt geschlossen werden, nach Durchführung des "
                                         "Vorganges wird das Programm beendet.");
    const QString andere = QStringLiteral("Es wurde ein laufender Prozess gefunden, der auf die Datenbank "
                                          "zugreift. Trotzdem fortfahren?");
    // One restore attempt: whether the reports' connection is named as the program's own, the
    // answers to give, and the messages that must come up.
    struct Fall
    {
        const char *was;
        bool berichteGenannt;
        QList<int> antworten;
        QStringList meldungen;
    };
    // Two sessions are open in both cases. With just the school connection named, one is left over
    // and the question uses the singular. With both named none is left, and the question does not
    // appear. The declined case comes first, so the database is unchanged when the second one
    // starts.
    const QList<Fall> faelle{
        {"an unknown session is another process", false, {ui::mrOk, ui::mrNo}, {offen, andere}},
        {"the reports' session is the program's own", true, {ui::mrOk},
         {offen, QStringLiteral("Datenbank erfolgreich wiederhergestellt.")}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        signintest::DialogScript script;
        script.boxAnswers(f.antworten);
        auto w = verwaltung();
        w->Offen.Datenbank = name;
        // The procedure gets plain pointers; the connections still belong to this test and have to
        // live longer than w.
        w->Offen.Verbindung = schule.get();
        if (f.berichteGenannt)
            w->Offen.Weitere << berichte.get();
        w->SqliteDateiWaehlen = [&] { return backup; };
        w->DatenbankVerwalten(amRestoreFromSQlite);
        EXPECT_EQ(script.messages, f.meldungen);
    }
}

TEST_F(DatenbankVerwaltungTest, CancelOfTheOpenDatabaseConfirmationKeepsTheProgramAndTheDatabase)
{
    anlegen();
    rootEingabe = server->rootPassword();
    signintest::DialogScript script;
    // Yes to the deletion, then cancel when told that the database is the open one.
    script.boxAnswers({ui::mrYes, ui::mrCancel});
    auto v = verwaltung();
    v->Offen.Datenbank = name.toUpper(); // compared without regard to case
    v->DatenbankWaehlen = vorhanden(name);
    EXPECT_FALSE(v->DatenbankVerwalten(amDestroy));
    // The count is asserted first because the next check reads the second message by index.
    ASSERT_EQ(script.messages.size(), 2);
    // The only known database: the special text.
    EXPECT_TRUE(script.messages[1].contains(QStringLiteral("\"MigrateDB.exe\""))) << script.messages[1].toStdString();
    EXPECT_TRUE(server->server().registry().find(name));
    EXPECT_TRUE(QFileInfo::exists(conDatei()));
    EXPECT_EQ(beendet, 1); // from the creation only
}

TEST_F(DatenbankVerwaltungTest, EarlyStopsChangeNothing)
{
    // A wrong root password, in every root mode: nothing chosen, nothing changed.
    for (TDBActionMode modus : {amImportFromSQlite, amMigrateFromMDB, amCreate, amDestroy}) {
        signintest::DialogScript script;
        auto v = verwaltung();
        rootEingabe = QStringLiteral("falsch");
        bool gewaehlt = false;
        // The assignment is also the return value: if the choice were reached, it would be noted
        // and accepted, and the procedure would go on. The flag has to remain false.
        v->DatenbankWaehlen = [&](Tfrm_Datenbankwahl &) { return gewaehlt = true; };
        EXPECT_FALSE(v->DatenbankVerwalten(modus));
        EXPECT_FALSE(gewaehlt);
        EXPECT_EQ(script.messages, QStringList{QStringLiteral("Anmeldung mit root-Berechtigung fehlgeschlagen. "
                                                              "Kennwort vermutlich falsch.")});
        // The failed root sign-in must not leave its credentials behind in the client.
        EXPECT_EQ(rest.Username(), QStringLiteral("Sekretariat"));
        EXPECT_EQ(rest.Password(), QStringLiteral("eigenes"));
        EXPECT_EQ(rest.FSchema, QStringLiteral("vorher"));
    }
    // Without the right: not even the root password is asked.
    struct OhneRecht
    {
        TDBActionMode modus;
        bool recht142, admin;
    };
    // Restoring and importing depend on RechtWiederherstellen, the other three modes on IstAdmin.
    // Each row grants the right that does not count, so checking the wrong one would let the
    // procedure through.
    for (const OhneRecht &f : {OhneRecht{amRestoreFromSQlite, false, true}, OhneRecht{amImportFromSQlite, false, true},
                               OhneRecht{amMigrateFromMDB, true, false}, OhneRecht{amCreate, true, false},
                               OhneRecht{amDestroy, true, false}}) {
        signintest::DialogScript script;
        auto v = verwaltung();
        v->RechtWiederherstellen = f.recht142;
        v->IstAdmin = f.admin;
        bool gefragt = false;
        // Replaces the fixture's callback to record whether the question was asked. It would even
        // give the correct password, so only the rights check can stop the procedure.
        v->RootKennwortFragen = [&] {
            gefragt = true;
            return server->rootPassword();
        };
        EXPECT_FALSE(v->DatenbankVerwalten(f.modus));
        EXPECT_FALSE(gefragt);
        EXPECT_EQ(script.messages, QStringList{QStringLiteral("Sie haben keine Berechtigung für diese Funktion.")});
    }
    // Names that would leave the file name, the URL segment or the SQL value: refused by the dialog,
    // which stays open with the entries (closed here as the user cancels it), before any request.
    rootEingabe = server->rootPassword();
    // A path separator, a line break, an umlaut, a name of 65 characters where 64 are allowed, and
    // a dot.
    for (const QString &schlecht : {QStringLiteral("a/b"), QStringLiteral("a\nb"), QStringLiteral("schüle"),
                                    QStringLiteral("x").repeated(65), QStringLiteral("a.b")}) {
        signintest::DialogScript script;
        auto v = verwaltung();
        auto eingabe = neu(schlecht, QStringLiteral("u"));
        v->DatenbankWaehlen = [&](Tfrm_Datenbankwahl &wahl) {
            const bool ok = eingabe(wahl);
            // The root sign-in has already used the connection by this time. Resetting here, after
            // the dialog's check, means that only requests made after the refused name would be
            // measured.
            rest.resetTransferTime();
            return ok;
        };
        // A cancelled choice returns true, unlike a missing right or a wrong root password. True
        // therefore does not mean that a database was created; the message and the empty folder
        // show that none was.
        EXPECT_TRUE(v->DatenbankVerwalten(amCreate)) << "cancelled at the dialog";
        ASSERT_EQ(script.messages.size(), 1);
        EXPECT_TRUE(script.messages[0].contains(QStringLiteral("ist ungültig"))) << script.messages[0].toStdString();
        EXPECT_EQ(rest.transferNanoseconds(), 0);
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("gruppe/Connection-Files"))).isEmpty());
    }
    EXPECT_EQ(beendet, 0);
    // Cancelling the choice ends the procedure without ending the program.
    signintest::DialogScript script;
    auto v = verwaltung();
    v->DatenbankWaehlen = [](Tfrm_Datenbankwahl &) { return false; };
    EXPECT_TRUE(v->DatenbankVerwalten(amCreate));
    EXPECT_TRUE(script.messages.isEmpty());
    EXPECT_EQ(beendet, 0);
}

// One checksum per table over its rows in any order.
QMap<QString, QByteArray> tabellenPruefsummen(db::Connection &c)
{
    QMap<QString, QByteArray> summen;
    for (const QString &tabelle : c.tables()) {
        db::ResultSet rs;
        if (!c.select(QStringLiteral("SELECT * FROM %1").arg(tabelle), rs)) {
            // A table that cannot be read keeps its place in the result with a marker, so the
            // lists of table names can still be compared in full.
            summen[tabelle] = "nicht lesbar";
            continue;
        }
        QStringList zeilen;
        for (const QVariantList &zeile : std::as_const(rs.rows)) {
            QStringList werte;
            // NULL gets a text of its own, so it is not mistaken for an empty string.
            for (const QVariant &w : zeile)
                werte << (w.isValid() ? w.toString() : QStringLiteral("<NULL>"));
            // Control characters separate values and rows, since ordinary text hardly contains
            // them. Without a separator the rows "ab", "c" and "a", "bc" would both become "abc"
            // and give the same checksum.
            zeilen << werte.join(QChar(0x1f));
        }
        // A SELECT without ORDER BY promises no order, and an import may store the rows
        // differently. Sorting makes the checksum depend on the contents alone.
        zeilen.sort();
        summen[tabelle] = QCryptographicHash::hash(zeilen.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha256).toHex();
    }
    return summen;
}

TEST_F(DatenbankVerwaltungTest, BackupOfADemoSchoolImportedIntoANewDatabaseHoldsTheSameRows)
{
    // The demo school as a schema of the server.
    const QString datei = dir.filePath(QStringLiteral("demo.sqlite"));
    const QList<ovrak::DemoAccount> konten = ::test::demoAccounts();
    {
        // The connection lives only in this block, so it is closed before the file is uploaded.
        db::Connection c;
        QString error;
        ASSERT_TRUE(test::createSqliteSchool(c, datei, &error)) << error.toStdString();
        ovrak::DemoOptions options;
        options.students = 40;
        ASSERT_TRUE(::test::writeDemoSchool(c, options, konten, &error)) << error.toStdString();
    }
    // The school is put on the server directly as root, not through the dialog procedure. There is
    // thus no one-time password here; the backup signs in with the first demo account instead.
    TOvrakServer upload(rest.FServer, server->rootPassword(), QStringLiteral("root"));
    ASSERT_TRUE(upload.AddTrustedCaFile(server->server().certificateFile()));
    ASSERT_TRUE(upload.MigrateDB(datei, {}, kSchulPw, name + QStringLiteral("_u"), name)) << upload.LogString().toStdString();

    // Backup as the demo administrator, then import into a new database.
    rest.SetUserData(konten.first().login, konten.first().password);
    rest.FSchema = name;
    auto v = verwaltung();
    {
        signintest::DialogScript script;
        ASSERT_TRUE(v->DatenbankSichern()) << script.messages.join('|').toStdString();
    }
    const QString backup = v->BackupVerzeichnis + QStringLiteral("/%1_20261218_0905.sqlite").arg(name);
    rest.SetUserData(QStringLiteral("Sekretariat"), QStringLiteral("eigenes"));
    rest.FSchema = QStringLiteral("vorher");
    const QString name2 = name + QStringLiteral("_k");
    weitere << name2;
    if (maria.available())
        maria.dropLater(name2);
    rootEingabe = server->rootPassword();
    signintest::DialogScript script;
    auto w = verwaltung();
    w->DatenbankWaehlen = [&](Tfrm_Datenbankwahl &wahl) {
        wahl.prepare();
        wahl.selectEntry(QString::fromLatin1(Tfrm_Datenbankwahl::NeueDatenbank));
        if (!wahl.chooseImportFile(backup))
            return false;
        wahl.edDBName->setText(name2);
        wahl.edUser->setText(name2 + QStringLiteral("_u"));
        wahl.edPW1->setText(kSchulPw);
        wahl.edPW2->setText(kSchulPw);
        wahl.accept();
        return wahl.result() == QDialog::Accepted;
    };
    // ASSERT rather than EXPECT, because comparing tables makes no sense if the import did not
    // finish.
    ASSERT_TRUE(w->DatenbankVerwalten(amImportFromSQlite));
    ASSERT_EQ(script.messages, QStringList{QStringLiteral("Datenbank erfolgreich importiert.")});

    ovrak::SchemaEntry a, b;
    ASSERT_TRUE(server->server().registry().find(name, &a));
    ASSERT_TRUE(server->server().registry().find(name2, &b));
    db::Connection ca, cb;
    ASSERT_TRUE(server->server().databases().open(a, ca));
    ASSERT_TRUE(server->server().databases().open(b, cb));
    const QMap<QString, QByteArray> vorher = tabellenPruefsummen(ca);
    // Guards against an empty success: two databases without pupils could match without proving
    // anything.
    ASSERT_GT(ca.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt(), 0);
    const QMap<QString, QByteArray> nachher = tabellenPruefsummen(cb);
    // QMap keeps its keys sorted, so both lists have the same order and a missing or additional
    // table shows up here. The loop below then names each table whose rows differ.
    EXPECT_EQ(vorher.keys(), nachher.keys());
    for (auto it = vorher.cbegin(); it != vorher.cend(); ++it)
        EXPECT_EQ(it.value(), nachher.value(it.key())) << it.key().toStdString();
}

TEST(ErsterAdministrator, SavedPasswordFileIsOwnerOnly)
{
    QTemporaryDir dir;
    TFrm_ErsterAdministrator dialog;
    dialog.setKennwort(QStringLiteral("Ab3#xyzXYZ12"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kennwort des ersten Administrators"));
    const QString datei = dir.filePath(QStringLiteral("admin.txt"));
    // The target already exists, with other contents and readable by others. Saving must therefore
    // tighten the rights of an existing file too, and not just create new ones correctly.
    QFile alt(datei);
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.write("alt");
    alt.close();
    QFile::setPermissions(datei, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(dialog.speichernIn(datei));
    EXPECT_TRUE(nurEigentuemer(datei));
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is compared, so nothing of the old text may remain and the layout is fixed to
    // these two lines.
    EXPECT_EQ(f.readAll(), QByteArray("Benutzername: Admin\nKennwort: Ab3#xyzXYZ12\n"));
}

} // namespace

namespace {

// With TESSIL_UI_SCREENSHOTS set: the database choice of every procedure and the dialog of the
// first administrator's password, as pictures.
TEST(DatenbankVerwaltungBilder, ChoiceInEveryModeAndFirstAdministrator)
{
    // The folder for the pictures has to exist already: saving into a missing one fails, and the
    // checks below report it.
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ziel.isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    QTemporaryDir dir;
    const QString gruppe = dir.filePath(QStringLiteral("gruppe"));
    QDir(gruppe).mkpath(QStringLiteral("Connection-Files"));
    for (const char *schule : {"Gymnasium_Kelvstadt", "Realschule_Nord"})
        ASSERT_TRUE(TTessilConnector::CreateConnectionfile(
            gruppe + QStringLiteral("/Connection-Files/%1.con").arg(QLatin1String(schule)), QStringLiteral("127.0.0.1"),
            QString::fromLatin1(schule).toLower(), QStringLiteral("schule"), kSchulPw,
            QStringLiteral("https://127.0.0.1:8443"), 3306));
    rest::TTessilRESTHandler rest;
    TDatenbankVerwaltung v(rest);
    v.Gruppenverzeichnis = gruppe;
    v.BackupVerzeichnis = dir.path();
    // Marks the first of the two databases as the open one, while the second is selected in the
    // pictures below.
    v.Offen.Verbindungsdatei = gruppe + QStringLiteral("/Connection-Files/Gymnasium_Kelvstadt.con");
    const std::pair<TDBActionMode, const char *> modi[] = {{amImportFromSQlite, "import"},
                                                         {amMigrateFromMDB, "migration"},
                                                         {amCreate, "anlegen"},
                                                         {amDestroy, "loeschen"}};
    for (const auto &[modus, datei] : modi) {
        Tfrm_Datenbankwahl wahl;
        // Sets up the dialog from the procedure's own settings, so the pictures show it as users
        // meet it. It has to come before prepare(), as nothing else here gives the dialog its
        // folder and mode.
        v.DatenbankwahlEinrichten(wahl, modus);
        wahl.setSchulListe(QList<TSchulnummerEintrag>{
            {165432, QStringLiteral("Gymnasium Kelvstadt"), QStringLiteral("41061"), QStringLiteral("Kelvstadt"),
             QStringLiteral("Schulstraße 4")},
            {187650, QStringLiteral("Realschule Nord"), QStringLiteral("41063"), QStringLiteral("Kelvstadt"),
             QStringLiteral("Nordring 12")}});
        wahl.prepare();
        // Creating has no list to choose from, so the fields are filled instead. In the other
        // modes an existing database is selected.
        if (modus == amCreate) {
            wahl.edDBName->setText(QStringLiteral("Gesamtschule_Ost"));
            wahl.edUser->setText(QStringLiteral("gesamtschule"));
            wahl.edPW1->setText(kSchulPw);
            wahl.edPW2->setText(kSchulPw);
            wahl.cbSchulnr->setCurrentIndex(1); // row 0: no school
        } else {
            wahl.selectEntry(QStringLiteral("Realschule_Nord"));
        }
        wahl.show();
        // Lets the dialog finish its layout and painting before the picture is taken.
        QApplication::processEvents();
        EXPECT_TRUE(wahl.grab().save(QDir(ziel).filePath(QStringLiteral("datenbankwahl-%1.png").arg(QLatin1String(datei)))));
    }
    TFrm_ErsterAdministrator erster;
    erster.setKennwort(QStringLiteral("Kq7#hTw9@xPa"));
    erster.show();
    QApplication::processEvents();
    EXPECT_TRUE(erster.grab().save(QDir(ziel).filePath(QStringLiteral("erster-administrator.png"))));
}

} // namespace
