// Writes a connection file for a MariaDB school database: the set-up scripts use it so that the
// database password is stored enciphered, as the program expects. The password is read from a
// file and never passed on the command line.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "core/db/connector.h"

// Checks the options in order and hands the values to TTessilConnector::CreateConnectionfile,
// which writes the file. The exit code tells a calling script what happened: 2 for a required
// option that is absent, 1 for a password file that cannot be read, an empty password or a failed
// write, 0 for success. The target's directory is created after the password has been read, so a
// bad password leaves the disk as it was.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Schreibt eine Verbindungsdatei (.CON) für eine MariaDB-Schuldatenbank."));
    parser.addHelpOption();
    const QCommandLineOption fileOpt(QStringLiteral("file"), QStringLiteral("Die zu schreibende Datei."),
                                     QStringLiteral("datei"));
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Datenbankserver."),
                                       QStringLiteral("host"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port des Datenbankservers."),
                                     QStringLiteral("port"));
    const QCommandLineOption dbOpt(QStringLiteral("database"), QStringLiteral("Datenbank (Schema)."),
                                   QStringLiteral("name"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Datenbankbenutzer."),
                                     QStringLiteral("name"));
    const QCommandLineOption pwOpt(QStringLiteral("password-file"),
                                   QStringLiteral("Datei mit dem Kennwort (erste Zeile)."),
                                   QStringLiteral("datei"));
    const QCommandLineOption urlOpt(QStringLiteral("ovrak-server"),
                                    QStringLiteral("Adresse des Ovrak-Servers."), QStringLiteral("url"));
    parser.addOptions({fileOpt, serverOpt, portOpt, dbOpt, userOpt, pwOpt, urlOpt});
    // process() ends the program itself on --help or an unknown option, so the checks below see a
    // fully parsed command line.
    parser.process(app);
    // The port is left out of this list because it may be omitted: its value is then empty and
    // toInt() below passes 0.
    for (const QCommandLineOption &o : {fileOpt, serverOpt, dbOpt, userOpt, pwOpt, urlOpt}) {
        if (!parser.isSet(o)) {
            std::fprintf(stderr, "tessil-confile: --%s fehlt\n", qPrintable(o.names().first()));
            return 2;
        }
    }
    QFile pwFile(parser.value(pwOpt));
    if (!pwFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tessil-confile: Kennwortdatei nicht lesbar\n");
        return 1;
    }
    // Only the first line counts. trimmed() takes off the line end, and with it any blanks around
    // the password, so a password cannot begin or end with a blank.
    const QString password = QString::fromUtf8(pwFile.readLine()).trimmed();
    if (password.isEmpty()) {
        std::fprintf(stderr, "tessil-confile: leeres Kennwort\n");
        return 1;
    }
    const QString file = parser.value(fileOpt);
    // absolutePath() resolves a bare file name against the working directory; mkpath() also
    // succeeds when the directory is already there.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!TTessilConnector::CreateConnectionfile(file, parser.value(serverOpt), parser.value(dbOpt),
                                                parser.value(userOpt), password, parser.value(urlOpt),
                                                parser.value(portOpt).toInt())) {
        std::fprintf(stderr, "tessil-confile: %s kann nicht geschrieben werden\n", qPrintable(file));
        return 1;
    }
    return 0;
}
