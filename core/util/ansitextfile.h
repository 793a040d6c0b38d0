#pragma once

// Text files as the Windows clients write them ("ANSI"): Windows-1252 unless a byte-order mark
// says UTF-8 or UTF-16, lines ending with CR LF. The statistics files (Lehrer.txt, UVD.TXT), the
// phrase exchange files and the ini files go through here. Writing replaces the file atomically
// (QSaveFile): a failed write leaves the old file as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace util {

enum class TextEncoding { Windows1252, Utf8, Utf8Bom, Utf16LE, Utf16BE };

// Windows-1252 both ways. The five bytes the code page leaves undefined map to the C1 controls
// of the same number, as Windows does, so every byte reads and writes back unchanged.
QString fromWindows1252(const QByteArray &data);
// False when a character has no Windows-1252 byte; firstBad then gives its index in the text.
bool canEncodeWindows1252(const QString &text, qsizetype *firstBad = nullptr);
// Characters without a byte become "?"; check with canEncodeWindows1252 first where that matters.
QByteArray toWindows1252(const QString &text);

class AnsiTextFile
{
public:
    // The text of a file's bytes: a UTF-8, UTF-16LE or UTF-16BE byte-order mark chooses that
    // encoding (the mark is dropped), anything else is Windows-1252.
    static QString decode(const QByteArray &data, TextEncoding *encoding = nullptr);
    // The bytes of a text, with the byte-order mark of the encoding (none for Windows1252 and Utf8).
    // False with the reason when Windows-1252 lacks a character of the text.
    static bool encode(const QString &text, TextEncoding encoding, QByteArray &data,
                       QString *error = nullptr);

    // Lines split at CR LF, LF or CR; the empty piece after a final line end is no line.
    static QStringList splitLines(const QString &text);

    // Reads a whole file into lines. False with a German message when it cannot be read.
    static bool read(const QString &fileName, QStringList &lines, QString *error = nullptr,
                     TextEncoding *encoding = nullptr);
    // Writes every line followed by CR LF. False with a German message (the file system's reason, or
    // the line and character Windows-1252 lacks); the file is then left as it was.
    static bool write(const QString &fileName, const QStringList &lines,
                      TextEncoding encoding = TextEncoding::Windows1252, QString *error = nullptr);
};

} // namespace util
