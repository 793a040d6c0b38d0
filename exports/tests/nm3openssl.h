#pragma once

// The ".nm3" format through the openssl command line, so that an outside tool checks the bytes:
// AES-256-CFB (128-bit feedback), the vector in the first 16 bytes, PKCS#7 padding, the key the
// SHA-256 of the password's bytes over 256 bytes of their count.

#include <QByteArray>
#include <QCryptographicHash>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace nm3openssl {

inline QByteArray schluessel(const QByteArray &kennwort)
{
    QByteArray puffer(256, char(kennwort.size()));
    puffer.replace(0, kennwort.size(), kennwort);
    if (kennwort.size() >= 256)
        puffer = kennwort;
    return QCryptographicHash::hash(puffer, QCryptographicHash::Sha256);
}

// The plain bytes of an ".nm3" file, or an empty result with `ok` false when openssl refuses it,
// the length is no multiple of 16 or the padding is wrong.
inline QByteArray entschluesseln(const QByteArray &datei, const QByteArray &kennwort, bool *ok)
{
    *ok = false;
    if (datei.size() < 32 || datei.size() % 16 != 0)
        return {};
    QProcess ossl;
    ossl.start(QStringLiteral("openssl"),
               {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cfb"), QStringLiteral("-nopad"),
                QStringLiteral("-K"), QString::fromLatin1(schluessel(kennwort).toHex()), QStringLiteral("-iv"),
                QString::fromLatin1(datei.left(16).toHex())});
    if (!ossl.waitForStarted())
        return {};
    ossl.write(datei.mid(16));
    ossl.closeWriteChannel();
    if (!ossl.waitForFinished() || ossl.exitCode() != 0)
        return {};
    QByteArray klar = ossl.readAllStandardOutput();
    const int p = klar.isEmpty() ? 0 : quint8(klar.back());
    if (p < 1 || p > 16 || klar.size() != datei.size() - 16 || !klar.endsWith(QByteArray(p, char(p))))
        return {};
    klar.chop(p);
    *ok = true;
    return klar;
}

} // namespace nm3openssl
