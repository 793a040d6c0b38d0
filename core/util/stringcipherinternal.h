#pragma once

// The string cipher's steps with the seed and hash variant given, for tests against known values.

#include <QByteArray>
#include <QString>

#include "core/util/whirlpool.h"

namespace util::cipher {

// The 32-byte key from a passphrase (UTF-16LE bytes) and seed.
QByteArray deriveKey(Whirlpool::Variant variant, const QString &passphrase, const QByteArray &seed);
QString encryptWithSeed(Whirlpool::Variant variant, const QString &plainText, const QString &passphrase,
                        const QByteArray &seed);
// Empty optional-like result: ok is false when no variant's check value matches.
QString decryptWith(Whirlpool::Variant variant, const QString &cipherText, const QString &passphrase,
                    bool *ok);

} // namespace util::cipher
