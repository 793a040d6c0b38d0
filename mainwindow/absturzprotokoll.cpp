/*
 * Writes critical messages, uncaught exceptions and fatal signals to one log file that stays open.
 * The set-up opens the file first and then hooks into Qt's message handling, std::terminate and
 * five signals; all three ways end in schreiben and share its descriptor. Messages and exceptions
 * get a dated line, signals a bare one.
 */
#include "mainwindow/absturzprotokoll.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace mainwindow {

namespace {

// Negative means no log is open; schreiben then does nothing.
int g_fd = -1;
QString g_datei;
QtMessageHandler g_vorher = nullptr;
std::terminate_handler g_terminateVorher = nullptr;

void schreiben(const char *text, size_t laenge)
{
    if (g_fd < 0)
        return;
    // write may accept only part of the text, so the loop goes on with the rest. On an error the
    // remainder is dropped.
    while (laenge > 0) {
        const ssize_t n = ::write(g_fd, text, laenge);
        if (n <= 0)
            return;
        text += n;
        laenge -= size_t(n);
    }
}

void zeileSchreiben(const QString &text)
{
    const QByteArray zeile = (QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss ")) +
                              text + QLatin1Char('\n'))
                                 .toUtf8();
    schreiben(zeile.constData(), size_t(zeile.size()));
}

void nachrichten(QtMsgType typ, const QMessageLogContext &kontext, const QString &text)
{
    if (typ == QtCriticalMsg || typ == QtFatalMsg)
        zeileSchreiben((typ == QtFatalMsg ? QStringLiteral("Schwerer Fehler: ") : QStringLiteral("Fehler: ")) +
                       text);
    if (g_vorher)
        g_vorher(typ, kontext, text);
}

// Only what may run in a signal handler: a fixed text and the number, written directly.
void signalAbfangen(int nummer)
{
    char zeile[64] = "Programmabbruch durch Signal ";
    size_t laenge = std::strlen(zeile);
    char ziffern[12];
    int n = 0;
    // Digits come out last first: 15 is stored as '5', '1' and copied back from the end.
    for (int v = nummer; v > 0 && n < 11; v /= 10)
        ziffern[n++] = char('0' + v % 10);
    while (n > 0 && laenge < sizeof(zeile) - 2)
        zeile[laenge++] = ziffern[--n];
    zeile[laenge++] = '\n';
    schreiben(zeile, laenge);
    // Without the default action, raise would lead back into this handler. This way the process
    // still ends by the original signal.
    std::signal(nummer, SIG_DFL);
    std::raise(nummer);
}

void terminateAbfangen()
{
    QString grund = QStringLiteral("Programmabbruch durch eine nicht behandelte Ausnahme");
    if (std::exception_ptr e = std::current_exception()) {
        // Rethrowing is the way to reach the exception's text.
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            grund += QStringLiteral(": ") + QString::fromLocal8Bit(ex.what());
        } catch (...) {
        }
    }
    zeileSchreiben(grund);
    if (g_terminateVorher)
        g_terminateVorher();
    std::abort();
}

} // namespace

bool AbsturzprotokollEinrichten(const QString &ordner)
{
    if (ordner.isEmpty() || !QDir().mkpath(ordner))
        return false;
    const QString datei = QDir(ordner).filePath(QString::fromLatin1(AbsturzprotokollName));
    const int fd = ::open(QFile::encodeName(datei).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Handlers are installed once. A second installation would return nachrichten as its own
    // predecessor, and it would call itself without end.
    const bool erstesMal = g_fd < 0;
    if (g_fd >= 0)
        ::close(g_fd);
    // The old file is closed only after the new one is open, so a failed move keeps the running
    // log.
    g_fd = fd;
    g_datei = datei;
    if (erstesMal) {
        g_vorher = qInstallMessageHandler(nachrichten);
        g_terminateVorher = std::set_terminate(terminateAbfangen);
        for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            std::signal(s, signalAbfangen);
    }
    return true;
}

QString AbsturzprotokollDatei()
{
    return g_datei;
}

} // namespace mainwindow
