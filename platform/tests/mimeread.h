#pragma once

// Reads back what the SMTP client wrote: header values (RFC 2047 words decoded) and the Base64
// bodies of the MIME parts.

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

namespace testsmtp {

inline QByteArray headerBlock(const QByteArray &data)
{
    return data.left(data.indexOf("\r\n\r\n"));
}

// Decodes an RFC 2047 "B" word sequence back into text.
inline QString decodeWords(const QByteArray &value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    auto it = word.globalMatch(QString::fromLatin1(value));
    QByteArray bytes;
    while (it.hasNext())
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return bytes.isEmpty() ? QString::fromLatin1(value) : QString::fromUtf8(bytes);
}

// The value of a header with its folded lines joined; empty when the header is missing.
inline QByteArray headerValue(const QByteArray &data, const QByteArray &name)
{
    const QByteArray head = headerBlock(data);
    const qsizetype start = head.indexOf("\r\n" + name + ": ") >= 0 ? head.indexOf("\r\n" + name + ": ") + 2
                            : head.startsWith(name + ": ")          ? 0
                                                                    : -1;
    if (start < 0)
        return {};
    QByteArray value;
    const QList<QByteArray> lines = head.mid(start + name.size() + 2).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        if (l.endsWith('\r'))
            l.chop(1);
        if (i > 0 && !l.startsWith(' '))
            break;
        value += i > 0 ? l.mid(1) : l;
    }
    return value;
}

// The base64 bodies of all MIME parts (or the single body), decoded, in order.
inline QList<QByteArray> decodedParts(const QByteArray &data)
{
    QList<QByteArray> parts;
    qsizetype pos = 0;
    while ((pos = data.indexOf("Content-Transfer-Encoding: base64\r\n", pos)) >= 0) {
        const qsizetype bodyStart = data.indexOf("\r\n\r\n", pos) + 4;
        qsizetype end = data.indexOf("\r\n--", bodyStart);
        if (end < 0)
            end = data.size();
        parts << QByteArray::fromBase64(data.mid(bodyStart, end - bodyStart).replace("\r\n", ""));
        pos = end;
    }
    return parts;
}

} // namespace testsmtp
