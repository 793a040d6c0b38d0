/*
 * Works on pictures held in memory: shrinking and loading encoded bytes, adjusting colours,
 * rotating and writing JPEG. Encoded data goes through Qt's readers and writers over a QBuffer,
 * while the colour and rotation functions work on decoded QImage objects. The functions share no
 * state. Where loading or shrinking fails, the caller's picture or bytes stay as they were,
 * because results are built in a local object and assigned at the end.
 */
#include "ui/graphictools.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>
#include <cmath>

namespace ui {

bool ShrinkImageStream(QByteArray &stream, int maxEdge, QString *error)
{
    QBuffer in(&stream);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    // The size is asked for before decoding, so a picture that already fits costs no full decode.
    // A reader that cannot tell the size leads to the error return.
    const QSize size = reader.size();
    const QByteArray format = reader.format();
    if (!size.isValid()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    if (size.width() <= maxEdge && size.height() <= maxEdge)
        return true;
    // The first reader may have consumed part of the buffer, so decoding starts at the beginning
    // with a new reader and the format already found.
    in.seek(0);
    QImageReader decoder(&in, format);
    QImage image = decoder.read();
    if (image.isNull()) {
        if (error)
            *error = decoder.errorString();
        return false;
    }
    in.close();
    // The longer edge is set to maxEdge and the other follows: 4000 x 3000 with maxEdge 1000 has a
    // ratio of 0.75 and becomes 1000 x 750. A square picture takes the height branch.
    const QImage scaled = double(size.height()) / size.width() >= 1.0
                              ? image.scaledToHeight(maxEdge, Qt::SmoothTransformation)
                              : image.scaledToWidth(maxEdge, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.isEmpty() ? QByteArray("png") : format);
    if (!writer.write(scaled)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    stream = out;
    return true;
}

bool LoadBitmapFromStream(QImage &bitmap, const QByteArray &stream, QString *error)
{
    // The JFIF test reads bytes 6 to 9, so ten bytes are the least that all the signature tests
    // need.
    if (stream.size() < 10)
        return false;
    const char *format = nullptr;
    if (stream.startsWith("BM"))
        format = "BMP";
    else if (stream.mid(6, 4) == "JFIF")
        format = "JPEG";
    else if (stream.mid(1, 3) == "PNG")
        format = "PNG";
    if (format) {
        QImage image;
        if (!image.loadFromData(stream, format)) {
            if (error)
                *error =
                    QStringLiteral("Das Bild (%1) kann nicht gelesen werden.").arg(QLatin1String(format));
            return false;
        }
        bitmap = image;
        return true;
    }
    // Other picture types: assign what the readers make of it; this branch answers false.
    QImage image;
    // A JPEG without the JFIF mark, such as one starting with an Exif block, also lands here: it
    // is loaded, yet the answer is false.
    if (image.loadFromData(stream))
        bitmap = image;
    return false;
}

void BrightnessContrastSaturation(QImage &bitmap, int brightness, int contrast, int saturation)
{
    if (bitmap.format() != QImage::Format_RGB888)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB888);
    // At 100 the cosine below would be practically zero and the factor would explode; 99 gives
    // about 64.
    int c = contrast == 100 ? 99 : contrast;
    // Positive contrast steepens the curve and negative flattens it: 50 gives 1.414, so 200 moves
    // to 212, while -100 gives nearly 0 and pulls all values to 170.
    const double f = c > 0 ? 1.0 / std::cos(c * M_PI / 200.0) : std::cos(c * 0.015708);
    int K[256];
    int T[256];
    int G[256];
    for (int i = 0; i < 256; ++i)
        K[i] = std::clamp(int(std::nearbyint((i - 170) * f + 170)), 0, 255);
    const int B = brightness;
    for (int i = 0; i < 256; ++i) {
        // Brightness 256 leaves a value unchanged and 128 turns 255 into 128. Passing the result
        // through K applies brightness before contrast, in one lookup.
        const int v = std::clamp((B * i + 256 - B) / 256, 0, 255);
        T[i] = K[v];
    }
    for (int x = 0; x < 256; ++x)
        G[x] = int((unsigned(x + 1) * unsigned(std::max(0, saturation))) / 256u);
    for (int y = 0; y < bitmap.height(); ++y) {
        uchar *line = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            uchar *px = line + 3 * x; // RGB888: red, green, blue
            const int r = px[0];
            const int g = px[1];
            const int b = px[2];
            const int a = (r + g + b) / 3;
            // The grey share that the colour gives up is added back. With saturation 127, the
            // pixel (200, 100, 60) has a mean of 120 and a base of 60 and becomes (159, 110, 90)
            // before the T lookup. Saturation above 255 can leave the byte range, hence the
            // clamps.
            const int base = a - G[a];
            px[0] = uchar(T[std::clamp(base + G[r], 0, 255)]);
            px[1] = uchar(T[std::clamp(base + G[g], 0, 255)]);
            px[2] = uchar(T[std::clamp(base + G[b], 0, 255)]);
        }
    }
}

void RotateBitmap90(const QImage &source, QImage &target)
{
    target = source.transformed(QTransform().rotate(90));
}

void RotateBitmapInPlace(QImage &bitmap)
{
    QImage temp;
    RotateBitmap90(bitmap, temp);
    bitmap = temp;
}

QByteArray toJpeg(const QImage &image, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // RGB888 has no alpha channel, which JPEG cannot store either.
    writer.write(image.convertToFormat(QImage::Format_RGB888));
    return out;
}

} // namespace ui
