#pragma once

// File and system functions of the report scripts: the pieces the functions share with their tests.

#include <QByteArray>
#include <QString>

namespace reports::skript::dateien {

// The largest file LoadFromFile reads (a device or a pipe would never end the read).
inline constexpr qint64 MaxLadeGroesse = 16 * 1024 * 1024;

// A text file's bytes as text: a byte-order mark chooses the encoding, else UTF-8 when the bytes
// are valid UTF-8, else Windows-1252; every line followed by CR LF.
QString TextDateiInhalt(const QByteArray &bytes);

} // namespace reports::skript::dateien
