#pragma once

// Under "perf record --control fifo:<fifo> -D -1" with TESSIL_PERF_FIFO=<fifo>, a benchmark
// records only what lies between perfSteuern("enable") and perfSteuern("disable").

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdlib>

inline void perfSteuern(const char *befehl)
{
    if (const char *fifo = std::getenv("TESSIL_PERF_FIFO")) {
        QFile f(QString::fromLocal8Bit(fifo));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(befehl) + '\n');
    }
}
