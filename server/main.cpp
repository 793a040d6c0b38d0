// ovrak-server: the local administration server of the school databases.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>
#include <csignal>
#include <cstdio>

#include "core/db/connection.h"
#include "server/demo/aufnahmedemo.h"
#include "server/demo/kartenseitendemo.h"
#include "server/demo/leereschule.h"
#include "server/demo/uvddemo.h"
#include "server/demo/wiedervorlagedemo.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/privatefiles.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"

using namespace ovrak;

namespace {

// Flushed after each message, because standard output into a pipe or file is buffered in blocks
// and a script that waits for a line would otherwise not see it while the server runs.
void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Standard error is not fully buffered, so no flush is needed here, and errors stay apart from the
// normal messages on standard output.
void complain(const QString &text)
{
    std::fprintf(stderr, "ovrak-server: %s\n", text.toLocal8Bit().constData());
}

// Only the first line counts, and white space around it is dropped, so a line end is harmless but
// a password cannot begin or end with a space. A file that cannot be opened leaves secret
// untouched and returns false; a blank first line also returns false.
bool readSecretFile(const QString &path, QString &secret)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    secret = QString::fromUtf8(f.readLine()).trimmed();
    return !secret.isEmpty();
}

// Draws 20 characters from the system's random source. The alphabet has 55 letters and digits and
// leaves out ones easily misread, such as 0, O, 1, l and I, since people type these passwords from
// a file. That makes roughly 115 bits.
QString randomSecret()
{
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    // sizeof counts the terminating zero of the string too; without the - 1 it could be drawn as a
    // character.
    for (int i = 0; i < 20; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return out;
}

// Creates the demo school once; the access data go into a file readable by the owner only. An
// empty school gets the administrative rows and one administrator account only.
bool createDemo(ServerConfig &config, const QString &schema, const DemoOptions &options, QString &accessFile,
                bool empty = false)
{
    // Set before any return, so the caller can name the file even when the school already exists.
    // The schema tessil_demo gets demo-zugang.txt; another one, say schule2, gets
    // demo-zugang-schule2.txt.
    accessFile = QDir(config.dataFolder)
                     .filePath(schema == QLatin1String("tessil_demo")
                                   ? QStringLiteral("demo-zugang.txt")
                                   : QStringLiteral("demo-zugang-%1.txt").arg(schema));
    SchemaRegistry registry(config.dataFolder);
    QString error;
    if (!registry.load(&error)) {
        complain(error);
        return false;
    }
    // A schema that is already registered counts as success: nothing is written and no password
    // changes, so the same command line can be used at each start. The options given this time
    // then have no effect on it.
    if (registry.find(schema))
        return true;

    // Stays empty when a root password was set before; the access file then leaves out the root
    // line. config is the caller's object, so main() sees the new hash and a second createDemo()
    // in the same run does not generate another one.
    QString rootPassword;
    if (config.rootPasswordHash.isEmpty()) {
        rootPassword = randomSecret();
        config.rootPasswordHash = hashPassword(rootPassword);
        if (!config.saveFile(&error)) {
            complain(error);
            return false;
        }
    }
    // One database user per demo schema.
    const QString dbUser = schema;
    const QString dbPassword = randomSecret();
    // The kind follows from the settings alone: with a MariaDB account configured the new schema
    // goes there, otherwise into an SQLite file.
    const SchemaKind kind = config.mariadb.isSet() ? SchemaKind::MariaDB : SchemaKind::SQLite;
    SchoolDatabases databases(registry, config.mariadb);
    if (empty)
        say(QStringLiteral("Die leere Schuldatenbank \"%1\" wird angelegt ...").arg(schema));
    else
        say(QStringLiteral("Die Demo-Schule (%1) wird angelegt (%2 Schülerinnen und Schüler) ...")
                .arg(QString::fromUtf8(demo::schoolProfile(options.schoolForm).bez))
                .arg(options.students));
    SchemaEntry entry;
    if (!databases.create(schema, kind, dbUser, dbPassword, &error, &entry)) {
        complain(error);
        return false;
    }
    // Set after create() has filled the entry and before registry.add() receives it, so the
    // registered entry carries the number. The empty school gets 0.
    entry.schulNr = empty ? 0 : demoSchulNr(options);
    QList<DemoAccount> accounts;
    // The code below uses accounts[0] in both cases: as the administrator of the empty school, or
    // as the user for whom the demo resubmissions are written. The list must therefore never be
    // empty.
    if (empty)
        accounts << DemoAccount{QStringLiteral("Admin"), QStringLiteral("Administrator"), randomSecret(),
                                true};
    else
        accounts = demoAccounts();
    db::Connection c;
    // If opening fails, nothing is written. If opening or filling fails, the connection is closed
    // first, so that it no longer holds the database when this is dropped; after that the registry
    // entry goes too, and a later start can try again under the same name.
    if (!databases.open(entry, c, &error) ||
        !(empty ? demo::writeEmptySchool(c, accounts[0].login, accounts[0].displayName, accounts[0].password,
                                         &error)
                : writeDemoSchool(c, options, accounts, &error))) {
        complain(error);
        c.close();
        databases.drop(entry);
        registry.remove(entry.name);
        return false;
    }
    // From here to the closing of the connection, failures are reported but do not undo the
    // school: these are additions to a database that is already filled. They need the open
    // connection, so they come before c.close().
    if (!empty && !demo::writeDemoResubmissions(c, config.dataFolder, entry.name, accounts[0].login, &error))
        complain(error);
    // The admission and class-10 files for the main window's two imports, beside the access data.
    if (!empty && !demo::writeOutsideImportFiles(c, config.dataFolder, nullptr, &error))
        complain(error);
    if (!empty && !demo::writeUvdFile(c, config.dataFolder, nullptr, &error))
        complain(error);
    c.close();
    if (!registry.add(entry, &error)) {
        complain(error);
        return false;
    }
    QString text;
    QTextStream out(&text);
    out << "Zugangsdaten der Demo-Schule \"" << schema << "\" auf ovrak-server\n\n";
    // Only a root password generated in this call can be shown. For one set earlier just the hash
    // is at hand.
    if (!rootPassword.isEmpty())
        out << "Datenbankverwaltung (root):  root / " << rootPassword << "\n";
    out << "Datenbankbenutzer des Schemas: " << dbUser << " / " << dbPassword << "\n";
    if (kind == SchemaKind::SQLite)
        out << "Datenbankdatei: " << registry.sqliteFile(schema) << "\n";
    out << "\nProgrammbenutzer:\n";
    for (const DemoAccount &a : accounts)
        out << "  " << a.login << " / " << a.password << "   ("
            << (empty ? QStringLiteral("Administrator") : demo::demoAccountRole(a.login)) << ")\n";
    if (!writePrivateFile(accessFile, text.toUtf8())) {
        complain(QStringLiteral("%1 kann nicht geschrieben werden.").arg(accessFile));
        return false;
    }
    return true;
}

} // namespace

// Runs in a fixed order: read the command line, load the settings, apply and save the options,
// create the requested schools, then serve until a signal arrives. The exit code is 0 after a
// normal end or with --no-serve, 1 when a step fails, and 2 when a value given for a demo or empty
// school is not accepted.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before the default data folder is looked up, because Qt builds AppDataLocation
    // from the application name.
    QCoreApplication::setApplicationName(QStringLiteral("ovrak-server"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kServerVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lokaler Verwaltungsserver der Schuldatenbanken (HTTPS)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataOpt(QStringLiteral("data"),
                                     QStringLiteral("Datenordner (Zertifikat, Schemata, Einstellungen)."),
                                     QStringLiteral("ordner"));
    const QCommandLineOption hostOpt(QStringLiteral("host"), QStringLiteral("Adresse (Vorgabe 127.0.0.1)."),
                                     QStringLiteral("adresse"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port; 0 wählt einen freien."),
                                     QStringLiteral("port"));
    const QCommandLineOption portFileOpt(QStringLiteral("port-file"),
                                         QStringLiteral("Schreibt den Port in diese Datei."),
                                         QStringLiteral("datei"));
    const QCommandLineOption rootOpt(
        QStringLiteral("root-password-file"),
        QStringLiteral("Setzt das root-Kennwort aus der ersten Zeile der Datei (gespeichert als Hash)."),
        QStringLiteral("datei"));
    const QCommandLineOption minOpt(QStringLiteral("min-client-version"),
                                    QStringLiteral("Mindestversion des Programms."),
                                    QStringLiteral("version"));
    const QCommandLineOption mHostOpt(QStringLiteral("mariadb-host"),
                                      QStringLiteral("MariaDB-Server für neue Schemata."),
                                      QStringLiteral("host"));
    const QCommandLineOption mPortOpt(QStringLiteral("mariadb-port"),
                                      QStringLiteral("Port des MariaDB-Servers."), QStringLiteral("port"));
    const QCommandLineOption mSocketOpt(QStringLiteral("mariadb-socket"),
                                        QStringLiteral("Socket des MariaDB-Servers."),
                                        QStringLiteral("pfad"));
    const QCommandLineOption mUserOpt(QStringLiteral("mariadb-user"),
                                      QStringLiteral("MariaDB-Konto des Servers."), QStringLiteral("name"));
    const QCommandLineOption mPwOpt(QStringLiteral("mariadb-password-file"),
                                    QStringLiteral("Kennwort des MariaDB-Kontos (erste Zeile)."),
                                    QStringLiteral("datei"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"),
                                     QStringLiteral("Legt die Demo-Schule an, wenn sie fehlt."));
    const QCommandLineOption demoSchemaOpt(
        QStringLiteral("demo-schema"),
        QStringLiteral("Schemaname der Demo-Schule (Vorgabe tessil_demo, bei anderen Schulformen "
                       "tessil_demo_<schulform>)."),
        QStringLiteral("name"));
    const QCommandLineOption studentsOpt(
        QStringLiteral("students"), QStringLiteral("Schülerzahl der Demo-Schule (1 bis 10000, Vorgabe 900)."),
        QStringLiteral("anzahl"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"),
                                     QStringLiteral("Startwert der Demo-Daten (Vorgabe 1)."),
                                     QStringLiteral("zahl"));
    const QCommandLineOption formOpt(
        QStringLiteral("school-form"),
        QStringLiteral("Schulform der Demo-Schule: G (Grundschule), R (Realschule), GE (Gesamtschule), "
                       "GY (Gymnasium, Vorgabe), BK (Berufskolleg), WB (Weiterbildungskolleg)."),
        QStringLiteral("schulform"));
    const QCommandLineOption lessonOpt(
        QStringLiteral("lesson-minutes"),
        QStringLiteral("Dauer einer Unterrichtseinheit der Demo-Schule in Minuten (45 oder 60, Vorgabe 45)."),
        QStringLiteral("minuten"));
    const QCommandLineOption yearOpt(
        QStringLiteral("school-year"),
        QStringLiteral("Aktuelles Schuljahr der Demo-Schule (erstes Kalenderjahr)."), QStringLiteral("jahr"));
    const QCommandLineOption halfYearOpt(
        QStringLiteral("halbjahr"),
        QStringLiteral("Aktuelles Halbjahr der Demo-Schule: 1 (Wechsel innerhalb des Schuljahres) oder 2 "
                       "(Versetzung ins nächste Schuljahr); Vorgabe nach dem heutigen Datum."),
        QStringLiteral("1|2"));
    const QCommandLineOption emptyOpt(
        QStringLiteral("empty-schema"),
        QStringLiteral("Legt zusätzlich eine leere Schuldatenbank dieses Namens mit einem Administrator an "
                       "(für den Einrichtungsassistenten des Programms)."),
        QStringLiteral("name"));
    const QCommandLineOption noServeOpt(QStringLiteral("no-serve"),
                                        QStringLiteral("Nur einrichten, nicht starten."));
    // An option missing from this list would be unknown to the parser, and process() would end the
    // program as soon as someone used it.
    parser.addOptions({dataOpt,  hostOpt,    portOpt,   portFileOpt, rootOpt,     minOpt,        mHostOpt,
                       mPortOpt, mSocketOpt, mUserOpt,  mPwOpt,      demoOpt,     demoSchemaOpt, studentsOpt,
                       seedOpt,  formOpt,    lessonOpt, yearOpt,     halfYearOpt, noServeOpt,    emptyOpt});
    // Ends the program itself for --help, --version and unknown options. Values arrive as plain
    // text, so numbers and names are converted and checked further down.
    parser.process(app);

    ServerConfig config;
    config.dataFolder = parser.isSet(dataOpt)
                            ? parser.value(dataOpt)
                            : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Makes a relative folder independent of the working directory and gives full paths in
    // messages and in the access file: "data" started from /srv becomes /srv/data.
    config.dataFolder = QDir(config.dataFolder).absolutePath();
    QString error;
    // The folder comes first because the settings are loaded from it. If it cannot be made,
    // loadFile() is not called and error stays empty, which is how the message below tells the two
    // cases apart.
    if (!makePrivateFolder(config.dataFolder) || !config.loadFile(&error)) {
        complain(error.isEmpty() ? QStringLiteral("Datenordner %1 nicht nutzbar.").arg(config.dataFolder)
                                 : error);
        return 1;
    }
    // Notes whether an option calls for the settings to be saved. Host and port below change
    // config but do not set it, so giving only these does not trigger the save.
    bool changed = false;
    if (parser.isSet(hostOpt))
        config.host = parser.value(hostOpt);
    if (parser.isSet(portOpt))
        config.port = parser.value(portOpt).toInt();
    if (parser.isSet(minOpt)) {
        config.minClientVersion = parser.value(minOpt);
        changed = true;
    }
    // A file that cannot be read or a password that is not acceptable ends the start before
    // anything is saved, so the stored hash stays as it was. Only the hash enters the settings.
    if (parser.isSet(rootOpt)) {
        QString pw;
        if (!readSecretFile(parser.value(rootOpt), pw)) {
            complain(QStringLiteral("Das root-Kennwort kann nicht aus %1 gelesen werden.")
                         .arg(parser.value(rootOpt)));
            return 1;
        }
        QString why;
        if (!acceptablePassword(pw, &why)) {
            complain(why);
            return 1;
        }
        config.rootPasswordHash = hashPassword(pw);
        changed = true;
    }
    // The other MariaDB options count only together with --mariadb-user. Host and port keep their
    // stored values when they are not given; the socket is always taken from the command line, so
    // leaving it out empties a stored one.
    if (parser.isSet(mUserOpt)) {
        config.mariadb.user = parser.value(mUserOpt);
        if (parser.isSet(mHostOpt))
            config.mariadb.host = parser.value(mHostOpt);
        if (parser.isSet(mPortOpt))
            config.mariadb.port = parser.value(mPortOpt).toInt();
        config.mariadb.socket = parser.value(mSocketOpt);
        if (parser.isSet(mPwOpt)) {
            // The settings name the file; the password itself stays out of them.
            config.mariadb.passwordFile = QFileInfo(parser.value(mPwOpt)).absoluteFilePath();
            // Cleared so that the block below, which moves a password out of the settings, does
            // not run for a password that now comes from its own file. Reading it at once makes a
            // wrong path fail here, before the settings are saved.
            config.mariadbPasswordInFile = false;
            if (!config.readMariaDbPassword(&error)) {
                complain(error);
                return 1;
            }
        } else if (!config.mariadbPasswordInFile && !config.readMariaDbPassword(&error)) {
            complain(error);
            return 1;
        }
        changed = true;
    }
    // Comes after the options, as --mariadb-password-file may just have cleared the flag. A failed
    // move is only a warning, and the start goes on.
    if (config.mariadbPasswordInFile) {
        // Settings of an older version held the password: moved into its own owner-only file.
        if (config.moveMariaDbPasswordOut(&error))
            say(QStringLiteral("Das MariaDB-Kennwort steht jetzt in %1, nicht mehr in %2.")
                    .arg(config.mariadbPasswordPath(), config.filePath()));
        else
            complain(QStringLiteral("Warnung: das MariaDB-Kennwort steht noch in %1 und kann nicht nach %2 "
                                    "verschoben werden: %3")
                         .arg(config.filePath(), config.mariadbPasswordPath(), error));
    }
    // Saved only after the root password and the MariaDB options have passed their checks, because
    // each failed check above returns first.
    if (changed && !config.saveFile(&error)) {
        complain(error);
        return 1;
    }

    // An empty answer means no problem was found. Otherwise there is just a warning, so a MariaDB
    // server that is down does not keep this server from starting.
    if (config.mariadb.isSet()) {
        SchemaRegistry registry(config.dataFolder);
        const QString problem = SchoolDatabases(registry, config.mariadb).checkMariaDb();
        if (!problem.isEmpty())
            complain(QStringLiteral("Warnung: %1").arg(problem));
    }
    if (parser.isSet(demoOpt)) {
        DemoOptions options;
        // toInt() gives 0 for text that is not a number, which becomes 1 here; 20000 becomes
        // 10000.
        if (parser.isSet(studentsOpt))
            options.students = std::clamp(parser.value(studentsOpt).toInt(), 1, 10000);
        if (parser.isSet(seedOpt))
            options.seed = parser.value(seedOpt).toUInt();
        if (parser.isSet(yearOpt))
            options.schoolYear = parser.value(yearOpt).toInt();
        if (parser.isSet(halfYearOpt)) {
            const QString value = parser.value(halfYearOpt).trimmed();
            // Compared as text, so that "01" or "2x" is refused and the conversion below can only
            // give 1 or 2. Without the option, section keeps its default.
            if (value != QLatin1String("1") && value != QLatin1String("2")) {
                complain(QStringLiteral("Das Halbjahr muss 1 oder 2 sein."));
                return 2;
            }
            options.section = value.toInt();
        }
        // Without the option the name lookup is skipped and schoolForm keeps its default. With it,
        // the lookup writes the form straight into options.
        if (parser.isSet(formOpt) && !demo::schoolFormFromName(parser.value(formOpt), &options.schoolForm)) {
            complain(QStringLiteral("Unbekannte Schulform \"%1\"; möglich sind %2.")
                         .arg(parser.value(formOpt), demo::schoolFormNames().join(QStringLiteral(", "))));
            return 2;
        }
        if (parser.isSet(lessonOpt)) {
            // Text that is not a number becomes 0 and is refused by the same check as any other
            // length.
            options.lessonMinutes = parser.value(lessonOpt).toInt();
            if (options.lessonMinutes != 45 && options.lessonMinutes != 60) {
                complain(
                    QStringLiteral("Die Dauer einer Unterrichtseinheit muss 45 oder 60 Minuten betragen."));
                return 2;
            }
        }
        // Each school form has its own default schema, so that switching forms never reuses another.
        const QString schema =
            parser.isSet(demoSchemaOpt) ? parser.value(demoSchemaOpt)
            : options.schoolForm == demo::SchoolForm::GY
                ? QStringLiteral("tessil_demo")
                : QStringLiteral("tessil_demo_%1").arg(demo::schoolFormName(options.schoolForm).toLower());
        // Checked before createDemo(), which uses the name for the schema, for its database user
        // and as part of the access file's name.
        if (!isValidSchemaName(schema)) {
            complain(QStringLiteral("Ungültiger Schemaname: %1").arg(schema));
            return 2;
        }
        QString accessFile;
        if (!createDemo(config, schema, options, accessFile))
            return 1;
        say(QStringLiteral("Demo-Schule: Schema \"%1\"; Zugangsdaten: %2").arg(schema, accessFile));
    }
    // Independent of --demo: one run can create both schools, the demo school first. If that step
    // generated a root password, it stands in the demo school's access file only.
    if (parser.isSet(emptyOpt)) {
        const QString schema = parser.value(emptyOpt);
        if (!isValidSchemaName(schema)) {
            complain(QStringLiteral("Ungültiger Schemaname: %1").arg(schema));
            return 2;
        }
        QString accessFile;
        // The default options are mere placeholders, as createDemo() does not use them for an
        // empty school.
        if (!createDemo(config, schema, DemoOptions{}, accessFile, true))
            return 1;
        say(QStringLiteral("Leere Schuldatenbank: Schema \"%1\"; Zugangsdaten: %2").arg(schema, accessFile));
    }
    // Leaves after all setup, so the settings are saved and the schools created, but no port is
    // opened.
    if (parser.isSet(noServeOpt))
        return 0;
    // Asked only now, because createDemo() may have set a root password in this run.
    if (config.rootPasswordHash.isEmpty())
        say(QStringLiteral(
            "Hinweis: kein root-Kennwort gesetzt (--root-password-file); Schemaverwaltung ist gesperrt."));

    // SIGINT/SIGTERM end the server cleanly; they are taken by sigwait below, not by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the server is created and started: new threads inherit the signal mask of
    // the thread that starts them. In a thread with the signals unblocked, SIGTERM would take its
    // default action and kill the process without server.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    OvrakServer server(config);
    if (!server.start(&error)) {
        complain(error);
        return 1;
    }
    // Written only after a successful start, when server.port() can give the port really in use,
    // also for --port 0. A script can thus wait for the file and then connect. If the file cannot
    // be written, the server is stopped again, since the caller could not learn the port.
    if (parser.isSet(portFileOpt) &&
        !writePrivateFile(parser.value(portFileOpt), QByteArray::number(server.port()) + '\n')) {
        complain(QStringLiteral("%1 kann nicht geschrieben werden.").arg(parser.value(portFileOpt)));
        server.stop();
        return 1;
    }
    say(QStringLiteral("ovrak-server läuft: https://%1:%2  (Zertifikat: %3)")
            .arg(config.host)
            .arg(server.port())
            .arg(server.certificateFile()));
    int sig = 0;
    // Blocks the main thread until one of the two signals arrives. Both stay blocked afterwards,
    // so a second Ctrl+C does not cut the shutdown short.
    sigwait(&stopSignals, &sig);
    say(QStringLiteral("ovrak-server wird beendet."));
    // Runs as ordinary code on the main thread, where locking and waiting for other threads are
    // allowed, unlike in a signal handler.
    server.stop();
    return 0;
}
