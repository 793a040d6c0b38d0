/*
 * Turns bytes into text and back, and files into lists of lines and back. Reading goes through
 * decode, which picks the encoding from the byte-order mark, and then splitLines; writing joins
 * the lines with CR LF, runs encode and hands the finished bytes to QSaveFile. Windows-1252 rests
 * on one table for the bytes 0x80 to 0x9F, which fromWindows1252 reads by index and byteOf
 * searches by value. Nothing is kept between calls.
 */
#include "core/util/ansitextfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace util {

namespace {

// 0x80..0x9F; the undefined bytes keep their own number.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a character, or -1.
int byteOf(char16_t c)
{
    // Here code page and Unicode share their numbers. U+0080 goes on to the table, is not in it
    // and yields -1, while U+0081 is found at index 1 and gives 0x81.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

QString zeichenName(QChar c)
{
    return QStringLiteral("„%1“ (U+%2)").arg(c).arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString fromWindows1252(const QByteArray &data)
{
    QString out(data.size(), Qt::Uninitialized);
    QChar *p = out.data();
    for (const char ch : data) {
        // char may be signed; without the cast byte 0x80 would be negative, miss the range test
        // and not become U+20AC.
        const auto b = static_cast<unsigned char>(ch);
        *p++ = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

bool canEncodeWindows1252(const QString &text, qsizetype *firstBad)
{
    // Works on UTF-16 units, so an emoji fails at the first half of its surrogate pair. firstBad
    // is written only on failure.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (byteOf(text.at(i).unicode()) < 0) {
            if (firstBad)
                *firstBad = i;
            return false;
        }
    return true;
}

QByteArray toWindows1252(const QString &text)
{
    // One byte per UTF-16 unit, so the length is known beforehand; a surrogate pair becomes two
    // question marks.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *p = out.data();
    for (const QChar c : text) {
        const int b = byteOf(c.unicode());
        *p++ = b < 0 ? '?' : char(b);
    }
    return out;
}

QString AnsiTextFile::decode(const QByteArray &data, TextEncoding *encoding)
{
    TextEncoding e = TextEncoding::Windows1252;
    QString text;
    if (data.startsWith("\xEF\xBB\xBF")) {
        e = TextEncoding::Utf8Bom;
        text = QString::fromUtf8(data.mid(3));
    } else if (data.startsWith("\xFF\xFE")) {
        e = TextEncoding::Utf16LE;
        text = QStringDecoder(QStringConverter::Utf16LE).decode(data.mid(2));
    } else if (data.startsWith("\xFE\xFF")) {
        e = TextEncoding::Utf16BE;
        text = QStringDecoder(QStringConverter::Utf16BE).decode(data.mid(2));
    } else {
        // UTF-8 without a mark ends up here too, so Utf8 is never reported and its "ü" reads as
        // "Ã¼".
        text = fromWindows1252(data);
    }
    if (encoding)
        *encoding = e;
    return text;
}

bool AnsiTextFile::encode(const QString &text, TextEncoding encoding, QByteArray &data, QString *error)
{
    switch (encoding) {
    case TextEncoding::Windows1252: {
        qsizetype bad = -1;
        if (!canEncodeWindows1252(text, &bad)) {
            if (error) {
                const qsizetype zeile = text.left(bad).count(QLatin1Char('\n')) + 1;
                *error =
                    QStringLiteral("Das Zeichen %1 in Zeile %2 lässt sich in Windows-1252 nicht schreiben.")
                        .arg(zeichenName(text.at(bad)))
                        .arg(zeile);
            }
            return false;
        }
        data = toWindows1252(text);
        return true;
    }
    case TextEncoding::Utf8:
        data = text.toUtf8();
        return true;
    case TextEncoding::Utf8Bom:
        data = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        return true;
    case TextEncoding::Utf16LE:
        data = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text);
        return true;
    case TextEncoding::Utf16BE:
        data = QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom).encode(text);
        return true;
    }
    return false;
}

QStringList AnsiTextFile::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR LF is one line end, so the LF is skipped. "a" CR LF "b" CR "c" LF gives a, b, c;
        // start is then 7, the text's size, and no further piece is added.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

bool AnsiTextFile::read(const QString &fileName, QStringList &lines, QString *error, TextEncoding *encoding)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                         .arg(fileName, file.errorString());
        return false;
    }
    // Replaces what lines held. When opening fails, neither lines nor encoding is touched.
    lines = splitLines(decode(file.readAll(), encoding));
    return true;
}

bool AnsiTextFile::write(const QString &fileName, const QStringList &lines, TextEncoding encoding,
                         QString *error)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    QByteArray data;
    QString warum;
    // Encoding comes before the file is opened, so a character that does not fit never reaches the
    // disk.
    if (!encode(text, encoding, data, &warum)) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" wurde nicht geschrieben. %2").arg(fileName, warum);
        return false;
    }
    QSaveFile file(fileName);
    // A short write counts as a failure. Without commit() the QSaveFile drops its temporary file
    // when it goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                         .arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace util
