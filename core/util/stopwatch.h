#pragma once

// A stop watch for timing logs: lap texts with the milliseconds since the start, saved to
// "StopWatch_<time>.txt" in a folder.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

namespace util {

class TStopWatch
{
public:
    explicit TStopWatch(bool startOnCreate = false);

    void Start(const QString &logText = {});
    void SaveLapTime(const QString &logText = {});
    void Stop(const QString &logText = {});
    // Writes LogList to Directory + "StopWatch_yyyy_mm_dd_hhnnss_zzz.txt" and empties it; false when
    // nothing was written (no folder, empty list or a write error, which keeps the list).
    bool SaveToFile();

    qint64 ElapsedTicks() const { return m_stopCount - m_startCount; }
    qint64 ElapsedMilliseconds() const;
    // "<days> days, hh:nn:ss.z" (milliseconds without leading zeros)
    QString Elapsed() const;
    static QString FormatElapsed(qint64 milliseconds);

    bool IsRunning() const { return m_running; }
    bool IsHighResolution() const { return m_highResolution; }
    qint64 Frequency() const { return m_frequency; }

    bool AutoSave() const { return m_autoSave; }
    void SetAutoSave(bool on) { m_autoSave = on; }
    bool AutoClear() const { return m_autoClear; }
    void SetAutoClear(bool on) { m_autoClear = on; }
    QString Directory() const { return m_directory; }
    void SetDirectory(const QString &directory) { m_directory = directory; }
    QStringList &LogList() { return m_log; }
    const QStringList &LogList() const { return m_log; }

private:
    qint64 count() const;

    QElapsedTimer m_clock;
    bool m_highResolution = false;
    qint64 m_frequency = 1000;
    qint64 m_startCount = 0;
    qint64 m_stopCount = 0;
    bool m_running = false;
    bool m_autoSave = false;
    bool m_autoClear = false;
    QString m_directory;
    QStringList m_log;
};

} // namespace util
