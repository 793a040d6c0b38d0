#pragma once

// The Whirlpool hash in its three published variants. The connection files of older
// installations were enciphered with keys derived from the first two, which no common
// library offers any more.

#include <QByteArray>

namespace util {

class Whirlpool
{
public:
    enum class Variant {
        Whirlpool0, // original submission
        WhirlpoolT, // second version: new S-box
        Whirlpool   // final standard: new S-box and new diffusion matrix
    };

    // The 64-byte digest of data.
    static QByteArray hash(Variant variant, const QByteArray &data);
};

} // namespace util
