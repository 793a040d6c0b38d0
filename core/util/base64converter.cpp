/*
 * Converts between raw bytes and Base64 text through two in-memory buffers that stay open for
 * reading and writing. Encode and Decode take the whole source whatever its position, replace the
 * destination and rewind it for the reader. Users of the shared instance work on the same two
 * buffers, so one job has to end with Reset before the next begins.
 */
#include "base64converter.h"

#include <QBuffer>
#include <QFile>

#include "core/util/fileutils.h"
#include "core/util/startmodules.h"

namespace {

std::unique_ptr<TBase64Converter> g_shared;

void clearBuffer(QBuffer &buffer)
{
    // QBuffer ignores setData while it is open, hence closing first and reopening at position 0.
    buffer.close();
    buffer.setData(QByteArray());
    buffer.open(QIODevice::ReadWrite);
}

} // namespace

TBase64Converter::TBase64Converter()
    : FSourceStream(std::make_unique<QBuffer>()), FDestStream(std::make_unique<QBuffer>())
{
    FSourceStream->open(QIODevice::ReadWrite);
    FDestStream->open(QIODevice::ReadWrite);
}

// Defined here because the header only forward-declares QBuffer, and unique_ptr needs the full
// type to delete it.
TBase64Converter::~TBase64Converter() = default;

QBuffer &TBase64Converter::SourceStream() const
{
    return *FSourceStream;
}

QBuffer &TBase64Converter::DestinationStream() const
{
    return *FDestStream;
}

bool TBase64Converter::Encode()
{
    // Returns before the destination is cleared, so an earlier result is still in it.
    if (FSourceStream->data().isEmpty()) {
        return false;
    }
    const QByteArray plain = FSourceStream->data().toBase64();
    QByteArray mime;
    mime.reserve(plain.size() + plain.size() / 76 * 2 + 2);
    // 58 bytes give 80 characters: a line of 76, CR LF, then 4, with no line end after the last.
    for (qsizetype pos = 0; pos < plain.size(); pos += 76) {
        if (pos > 0) {
            mime += "\r\n";
        }
        mime += plain.mid(pos, 76);
    }
    clearBuffer(*FDestStream);
    FDestStream->write(mime);
    FDestStream->seek(0);
    return !FDestStream->data().isEmpty();
}

bool TBase64Converter::EncodeFile(const QString &fileName)
{
    // Cleared before opening, so an unreadable file leaves an empty source, not the previous one.
    clearBuffer(*FSourceStream);
    QFile file(NormalizePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    FSourceStream->write(file.readAll());
    return Encode();
}

bool TBase64Converter::Decode()
{
    if (FSourceStream->data().isEmpty()) {
        return false;
    }
    // line breaks and other characters outside the alphabet are skipped
    const QByteArray bytes = QByteArray::fromBase64(FSourceStream->data());
    clearBuffer(*FDestStream);
    FDestStream->write(bytes);
    FDestStream->seek(0);
    return !FDestStream->data().isEmpty();
}

void TBase64Converter::Reset()
{
    clearBuffer(*FSourceStream);
    clearBuffer(*FDestStream);
}

void TBase64Converter::createShared()
{
    if (!g_shared) {
        g_shared = std::make_unique<TBase64Converter>();
    }
}

void TBase64Converter::destroyShared()
{
    g_shared.reset();
}

TESSIL_START_MODULE("uBase64Utils", TBase64Converter::createShared, TBase64Converter::destroyShared);

TBase64Converter *TBase64Converter::shared()
{
    // Null before createShared and after destroyShared.
    return g_shared.get();
}
