#pragma once

// The statistics template of the build and a reader of statistics files from outside: python3's
// sqlite3 module.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace statistiktest {

inline QString vorlageImBau()
{
    return QStringLiteral(TESSIL_BINARY_DIR "/exports/Vorlagen/StatistikDB.sqlite");
}

// The rows of a statement as python3's sqlite3 sees them: one line per row, the columns joined by
// "|", NULL as "None".
inline QStringList sqlite3Lesen(const QString &datei, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sqlite3,sys\nc=sqlite3.connect(sys.argv[1])\n"
                            "for r in c.execute(sys.argv[2]): print('|'.join(str(x) for x in r))"),
             datei, sql});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList z = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!z.isEmpty() && z.last().isEmpty())
        z.removeLast();
    return z;
}

} // namespace statistiktest
