// A small external module for trying "Externe Module": it writes the arguments it received into
// the file named by TESSIL_TESTMODUL_AUSGABE (else "testmodul-aufruf.txt" in its working folder),
// one per line. The connection file behind "-CONNECTIONSTRING=@" is read, deciphered and deleted;
// only its SHA-256 and the file's mode are written, never the secret. The process's own command
// line (as the process list shows it) follows after "cmdline:".

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <sys/stat.h>

#include "core/util/stringcipher.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString ausgabe = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TESSIL_TESTMODUL_AUSGABE"));
    if (ausgabe.isEmpty())
        ausgabe = QDir::current().filePath(QStringLiteral("testmodul-aufruf.txt"));
    QStringList zeilen;
    zeilen << QStringLiteral("cwd:") + QDir::currentPath();
    const QStringList args = app.arguments().mid(1);
    for (const QString &a : args) {
        if (!a.startsWith(QLatin1String("-CONNECTIONSTRING=@"))) {
            zeilen << QStringLiteral("arg:") + a;
            continue;
        }
        const QString datei = a.mid(19);
        struct stat st{};
        const bool da = ::stat(QFile::encodeName(datei).constData(), &st) == 0;
        QFile f(datei);
        QByteArray inhalt;
        if (f.open(QIODevice::ReadOnly))
            inhalt = f.readAll();
        f.close();
        QFile::remove(datei);
        const QString klar = util::DecryptString(QString::fromUtf8(inhalt));
        zeilen << QStringLiteral("arg:-CONNECTIONSTRING=@<Datei>")
               << QStringLiteral("modus:%1").arg(da ? int(st.st_mode & 0777) : -1, 0, 8)
               << QStringLiteral("verbindung-sha256:") +
                      QString::fromLatin1(QCryptographicHash::hash(klar.toUtf8(), QCryptographicHash::Sha256).toHex())
               << QStringLiteral("geloescht:%1").arg(QFileInfo::exists(datei) ? 0 : 1);
    }
    QFile cmd(QStringLiteral("/proc/self/cmdline"));
    if (cmd.open(QIODevice::ReadOnly))
        zeilen << QStringLiteral("cmdline:") + QString::fromUtf8(cmd.readAll().replace('\0', ' '));
    QFile out(ausgabe + QStringLiteral(".tmp"));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(zeilen.join(QLatin1Char('\n')).toUtf8() + "\n");
    out.close();
    // Appears whole or not at all.
    QFile::remove(ausgabe);
    return QFile::rename(ausgabe + QStringLiteral(".tmp"), ausgabe) ? 0 : 1;
}
