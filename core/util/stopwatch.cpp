/*
 * Measures time between Start and the latest lap or stop and collects log lines about it. Start
 * sets both stored counts to the same value, SaveLapTime and Stop move only the second, and the
 * elapsed values are computed from these two. Elapsed time therefore stands still between calls,
 * even while the watch is running. Stop can also save and empty the log.
 */
#include "core/util/stopwatch.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

namespace util {

TStopWatch::TStopWatch(bool startOnCreate)
{
    m_clock.start();
    m_highResolution = QElapsedTimer::isMonotonic();
    // Ticks per second, which must match the unit count returns: nanoseconds or milliseconds.
    m_frequency = m_highResolution ? 1000000000 : 1000;
    if (startOnCreate)
        Start();
}

qint64 TStopWatch::count() const
{
    return m_highResolution ? m_clock.nsecsElapsed() : m_clock.elapsed();
}

void TStopWatch::Start(const QString &logText)
{
    if (m_autoClear)
        m_log.clear();
    if (!logText.isEmpty())
        m_log.append(QStringLiteral("0 ms: ") + logText);
    m_startCount = count();
    m_stopCount = m_startCount;
    m_running = true;
}

void TStopWatch::SaveLapTime(const QString &logText)
{
    m_stopCount = count();
    if (!logText.isEmpty())
        m_log.append(QStringLiteral("%1 ms: %2").arg(ElapsedMilliseconds()).arg(logText));
}

void TStopWatch::Stop(const QString &logText)
{
    m_stopCount = count();
    if (!logText.isEmpty())
        m_log.append(QStringLiteral("%1 ms:  %2").arg(ElapsedMilliseconds()).arg(logText));
    if (m_autoSave)
        SaveToFile();
    // Clearing has to follow SaveToFile, which writes these very lines.
    if (m_autoClear)
        m_log.clear();
    m_running = false;
}

qint64 TStopWatch::ElapsedMilliseconds() const
{
    const qint64 ticks = ElapsedTicks();
    // Whole seconds and the remainder are converted separately, so that large tick counts are not
    // multiplied by 1000 and overflow. At 1000000000 ticks per second, 2500000000 ticks give 2 *
    // 1000 + 500 = 2500 ms.
    return ticks / m_frequency * 1000 + ticks % m_frequency * 1000 / m_frequency;
}

QString TStopWatch::Elapsed() const
{
    return FormatElapsed(ElapsedMilliseconds());
}

QString TStopWatch::FormatElapsed(qint64 milliseconds)
{
    constexpr qint64 msPerDay = 24LL * 60 * 60 * 1000;
    const qint64 days = milliseconds / msPerDay;
    qint64 rest = milliseconds % msPerDay;
    const int ms = static_cast<int>(rest % 1000);
    rest /= 1000;
    const int s = static_cast<int>(rest % 60);
    rest /= 60;
    const int m = static_cast<int>(rest % 60);
    const int h = static_cast<int>(rest / 60);
    // The last field is not padded: 61005 ms gives "0 days, 00:01:01.5", and 1500 ms gives "0
    // days, 00:00:01.500".
    return QString::asprintf("%lld days, %02d:%02d:%02d.%d", days, h, m, s, ms);
}

bool TStopWatch::SaveToFile()
{
    if (m_directory.isEmpty() || m_log.isEmpty())
        return false;
    QString dir = m_directory;
    dir.replace(u'\\', u'/');
    // Stops at one character so that the root folder "/" survives.
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    const QString name = QStringLiteral("StopWatch_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HHmmss_zzz")) +
                         QStringLiteral(".txt");
    QSaveFile file(QDir(dir).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((m_log.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!file.commit())
        return false;
    m_log.clear();
    return true;
}

} // namespace util
