/*
 * Draws a small portrait pixel by pixel and wraps it into a PNG by hand. portraitPng() derives
 * three colours from the seed, fills a raw RGB buffer and passes header, compressed pixels and end
 * marker to chunk(), which adds length and checksum. The same seed gives the same bytes.
 */
#include "server/demo/photo.h"

#include <QtEndian>

namespace ovrak::demo {

namespace {

quint32 crc32(const QByteArray &data)
{
    static quint32 table[256];
    static bool ready = false;
    // The table is built on the first call and kept for later ones.
    if (!ready) {
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void chunk(QByteArray &out, const char *type, const QByteArray &data)
{
    char len[4];
    qToBigEndian(quint32(data.size()), len);
    out.append(len, 4);
    // The checksum covers type and data but not the length, so both are joined first.
    QByteArray body(type, 4);
    body += data;
    out += body;
    char crc[4];
    qToBigEndian(crc32(body), crc);
    out.append(crc, 4);
}

} // namespace

QByteArray portraitPng(quint32 seed)
{
    constexpr int w = 60, h = 80;
    // The remainders keep each channel below 256, at most 229, 229 and 239 here.
    const quint8 bg[3] = {quint8(150 + seed % 80), quint8(170 + (seed / 7) % 60),
                          quint8(190 + (seed / 13) % 50)};
    const quint8 skin[3] = {quint8(200 + (seed / 3) % 40), quint8(160 + (seed / 5) % 40),
                            quint8(130 + (seed / 11) % 40)};
    const quint8 cloth[3] = {quint8((seed * 37) % 200), quint8((seed * 53) % 200), quint8((seed * 91) % 200)};
    QByteArray raw;
    raw.reserve((w * 3 + 1) * h);
    for (int y = 0; y < h; ++y) {
        raw.append(char(0)); // filter: none
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2, dyHead = y - 30;
            // An ellipse around (30, 30), about 15 pixels to each side and 19 up and down.
            const bool head = dx * dx * 5 + dyHead * dyHead * 3 < 1200;
            const bool body = y > 55 && dx * dx < (y - 40) * (y - 40);
            const quint8 *c = head ? skin : (body ? cloth : bg);
            raw.append(char(c[0])).append(char(c[1])).append(char(c[2]));
        }
    }
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(w), ihdr.data());
    qToBigEndian(quint32(h), ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // colour type: RGB
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", qCompress(raw, 9).mid(4)); // a zlib stream after Qt's length prefix
    chunk(png, "IEND", QByteArray());
    return png;
}

} // namespace ovrak::demo
