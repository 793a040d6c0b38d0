/*
 * Feeds bytes through a Base64 converter that reads from a source buffer and writes to a
 * destination buffer, in both directions and from a file. A test fills the source stream, calls
 * Encode or Decode and compares the destination, which stands at position 0 after success. Source
 * and destination stay in the converter between calls, so reusing one object needs Reset or a
 * cleared source.
 */
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/base64converter.h"

namespace {

TEST(Base64Converter, MimeLinesRoundTrip)
{
    QByteArray bytes;
    for (int i = 0; i < 300; ++i) {
        // Since 7 is odd, 300 steps wrap through all 256 byte values, zero and line breaks
        // included.
        bytes += char(i * 7);
    }
    TBase64Converter conv;
    conv.SourceStream().write(bytes);
    ASSERT_TRUE(conv.Encode());
    EXPECT_EQ(conv.DestinationStream().pos(), 0);
    const QByteArray text = conv.DestinationStream().data();
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 6); // 400 characters: five full lines and one of 20
    for (int i = 0; i < 5; ++i) {
        // Splitting at the line feed leaves the carriage return behind, hence 76 + 1 = 77.
        EXPECT_EQ(lines.at(i), lines.at(i).left(76) + "\r") << i;
        EXPECT_EQ(lines.at(i).size(), 77);
    }
    EXPECT_EQ(lines.at(5).size(), 20);
    EXPECT_EQ(text.simplified().replace(" ", ""), bytes.toBase64());

    conv.Reset();
    conv.SourceStream().write(text);
    ASSERT_TRUE(conv.Decode());
    EXPECT_EQ(conv.DestinationStream().pos(), 0);
    EXPECT_EQ(conv.DestinationStream().data(), bytes);
}

TEST(Base64Converter, EmptySourceLeavesDestination)
{
    TBase64Converter conv;
    conv.SourceStream().write("abc");
    ASSERT_TRUE(conv.Encode());
    conv.SourceStream().buffer().clear();
    // Clearing the buffer does not move the stream position, so it is set back by hand.
    conv.SourceStream().seek(0);
    EXPECT_FALSE(conv.Encode());
    EXPECT_FALSE(conv.Decode());
    // Both failed calls must leave the earlier result in place.
    EXPECT_EQ(conv.DestinationStream().data(), QByteArray("YWJj"));
}

TEST(Base64Converter, EncodeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n");
    f.close();
    TBase64Converter conv;
    ASSERT_TRUE(conv.EncodeFile(path));
    // Six bytes give eight characters: no padding, and no line break after a short line.
    EXPECT_EQ(conv.DestinationStream().data(), QByteArray("iVBORw0K"));
    EXPECT_FALSE(conv.EncodeFile(dir.filePath(QStringLiteral("missing.png"))));
}

TEST(Base64Converter, SharedInstance)
{
    TBase64Converter::createShared();
    ASSERT_NE(TBase64Converter::shared(), nullptr);
    TBase64Converter::destroyShared();
    EXPECT_EQ(TBase64Converter::shared(), nullptr);
}

} // namespace
