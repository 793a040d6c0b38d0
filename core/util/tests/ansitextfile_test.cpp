// "ANSI" text files: Windows-1252 unless a byte-order mark says otherwise, CR LF, atomic writes.
// The code page is checked against iconv, an outside converter.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/ansitextfile.h"

using util::AnsiTextFile;
using util::TextEncoding;

namespace {

// A file that cannot be opened reads as empty, so comparisons with non-empty expected bytes still
// fail.
QByteArray lesen(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, and the
// calling test goes on.
void schreiben(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray iconv(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), args);
    p.write(input);
    // Tells iconv that its input is complete; otherwise it would wait for more and the wait below
    // would run into its 30 seconds.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

} // namespace

TEST(AnsiTextFile, CodePageAgreesWithIconvAndEveryByteRoundTrips)
{
    QByteArray alle;
    for (int b = 0; b < 256; ++b)
        alle.append(char(b));
    // every byte, the five undefined ones too, reads and writes back unchanged
    EXPECT_EQ(util::toWindows1252(util::fromWindows1252(alle)), alle);

    // The comparison with iconv uses 218 bytes: those from 0x20 up, without 0x7F and the five the
    // code page leaves undefined. The round trip above has already covered the omitted ones.
    QByteArray definiert;
    for (int b = 0x20; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D && b != 0x7F)
            definiert.append(char(b));
    const QString text = util::fromWindows1252(definiert);
    EXPECT_EQ(text, QString::fromUtf8(iconv({"-f", "WINDOWS-1252", "-t", "UTF-8"}, definiert)));
    EXPECT_EQ(util::toWindows1252(text), iconv({"-f", "UTF-8", "-t", "WINDOWS-1252"}, text.toUtf8()));

    qsizetype bad = -1;
    // Euro sign, quotation marks, dash and Œ lie in the 0x80 to 0x9F range, where Windows-1252
    // differs from Latin-1.
    EXPECT_TRUE(util::canEncodeWindows1252(QStringLiteral("Grüße € „Zitat“ – Œuvre")));
    EXPECT_FALSE(util::canEncodeWindows1252(QStringLiteral("Łódź"), &bad));
    // The index is that of the first character that does not fit, here Ł at 0, although ź does not
    // fit either.
    EXPECT_EQ(bad, 0);
}

TEST(AnsiTextFile, ByteOrderMarkChoosesTheEncodingAndLinesSplitAtAnyLineEnd)
{
    // Mixes CR LF, LF and CR in one text, so each kind of line end must split exactly once.
    const QString zeilen = QStringLiteral("Müller\r\nÖzdemir\nWeiß\rEnde");
    struct Fall
    {
        const char *name;
        QByteArray bytes;
        TextEncoding encoding;
        QStringList erwartet;
    };
    const QStringList richtig{"Müller", "Özdemir", "Weiß", "Ende"};
    QByteArray utf16le("\xFF\xFE"), utf16be("\xFE\xFF");
    // Builds the UTF-16 bytes by hand, independent of the code under test: ü (U+00FC) becomes FC
    // 00 in little-endian and 00 FC in big-endian order.
    for (const QChar c : zeilen) {
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    // The first four cases hold the same lines in different encodings. The last one fixes that an
    // empty line in the middle counts while the final line end opens no further line: three lines,
    // not four.
    const Fall faelle[] = {
        {"cp1252", util::toWindows1252(zeilen), TextEncoding::Windows1252, richtig},
        {"utf8bom", "\xEF\xBB\xBF" + zeilen.toUtf8(), TextEncoding::Utf8Bom, richtig},
        {"utf16le", utf16le, TextEncoding::Utf16LE, richtig},
        {"utf16be", utf16be, TextEncoding::Utf16BE, richtig},
        // without a mark the bytes are the code page's, UTF-8 or not
        {"utf8ohne", QByteArray("M\xC3\xBCller\r\n"), TextEncoding::Windows1252, {"MÃ¼ller"}},
        {"leer", QByteArray(), TextEncoding::Windows1252, {}},
        {"leerzeilen", QByteArray("a\r\n\r\nb\r\n"), TextEncoding::Windows1252, {"a", "", "b"}},
    };
    QTemporaryDir dir;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const QString datei = dir.filePath(f.name);
        schreiben(datei, f.bytes);
        QStringList gelesen;
        // Starts with a value no case expects, so a read that leaves the encoding unset is
        // noticed.
        TextEncoding e = TextEncoding::Utf8;
        QString fehler;
        ASSERT_TRUE(AnsiTextFile::read(datei, gelesen, &fehler, &e)) << fehler.toStdString();
        EXPECT_EQ(e, f.encoding);
        EXPECT_EQ(gelesen, f.erwartet);
    }
    // A missing file is an error with a message, unlike the empty file above, which reads
    // successfully as no lines.
    QStringList gelesen;
    QString fehler;
    EXPECT_FALSE(AnsiTextFile::read(dir.filePath("fehlt.txt"), gelesen, &fehler));
    EXPECT_TRUE(fehler.contains("kann nicht gelesen werden")) << fehler.toStdString();
}

TEST(AnsiTextFile, WritesCrLfInTheCodePageAndRefusesWhatItCannotWrite)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath("UVD.TXT");
    QString fehler;
    ASSERT_TRUE(AnsiTextFile::write(datei, {"\"Klasse\";\"Lehrer\"", "\"05A\";\"MÜL\";4,00"},
                                    TextEncoding::Windows1252, &fehler))
        << fehler.toStdString();
    const QByteArray bytes = lesen(datei);
    // Ü must be the single byte DC, and the last line must end with CR LF as well.
    EXPECT_EQ(bytes, QByteArray("\"Klasse\";\"Lehrer\"\r\n\"05A\";\"M\xDCL\";4,00\r\n"));
    EXPECT_EQ(QString::fromUtf8(iconv({"-f", "WINDOWS-1252", "-t", "UTF-8"}, bytes)),
              QStringLiteral("\"Klasse\";\"Lehrer\"\r\n\"05A\";\"MÜL\";4,00\r\n"));

    // a character the code page lacks: nothing is written, the old file stays
    EXPECT_FALSE(AnsiTextFile::write(datei, {"ok", "Łódź"}, TextEncoding::Windows1252, &fehler));
    EXPECT_TRUE(fehler.contains("Zeile 2")) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains("„Ł“")) << fehler.toStdString();
    // The bytes read before the refused write serve as reference; a partly written or emptied file
    // would differ.
    EXPECT_EQ(lesen(datei), bytes);

    // the same text with a mark that holds it reads back
    ASSERT_TRUE(AnsiTextFile::write(datei, {"Łódź"}, TextEncoding::Utf8Bom, &fehler));
    QStringList gelesen;
    // No encoding is passed in: read has to recognise the mark by itself and keep it out of the
    // first line.
    ASSERT_TRUE(AnsiTextFile::read(datei, gelesen));
    EXPECT_EQ(gelesen, QStringList{"Łódź"});

    // The subfolder does not exist, and write is expected to report that rather than create it.
    EXPECT_FALSE(
        AnsiTextFile::write(dir.filePath("fehlt/UVD.TXT"), {"x"}, TextEncoding::Windows1252, &fehler));
    EXPECT_TRUE(fehler.contains("kann nicht geschrieben werden")) << fehler.toStdString();
}
