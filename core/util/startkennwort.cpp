#include "core/util/startkennwort.h"

#include <algorithm>
#include <array>

#include <openssl/rand.h>

#include "core/util/passwordquality.h"

namespace {

// No 0/O/o, 1/l/I/i, 5/S/s, 2/Z/z, 8/B, 6/G, u/v/U/V, and no quotes or blanks.
const char kKlein[] = "abcdefghjkmnpqrtwxy";
const char kGross[] = "ACDEFHJKLMNPQRTWXY";
const char kZiffern[] = "3479";
const char kSonder[] = "#%+=?@!";

// A uniform index below n from the random source (rejection sampling); -1 when it fails.
int zufallsIndex(int n)
{
    const int grenze = 256 - 256 % n;
    for (;;) {
        unsigned char b = 0;
        if (RAND_bytes(&b, 1) != 1)
            return -1;
        if (b < grenze)
            return b % n;
    }
}

bool zeichenAus(const char *menge, QString &out)
{
    const int i = zufallsIndex(int(std::char_traits<char>::length(menge)));
    if (i < 0)
        return false;
    out += QLatin1Char(menge[i]);
    return true;
}

} // namespace

QString StartkennwortZeichen()
{
    return QString::fromLatin1(kKlein) + QString::fromLatin1(kGross) + QString::fromLatin1(kZiffern) +
           QString::fromLatin1(kSonder);
}

QString StartkennwortErzeugen(int minLength, int minQuality, const QString &loginName)
{
    const int laenge = std::clamp(minLength, 12, 500);
    const QByteArray alle = StartkennwortZeichen().toLatin1();
    for (int versuch = 0; versuch < 100; ++versuch) {
        QString pw;
        // One of each class first, the rest from all of them, then shuffled.
        if (!zeichenAus(kKlein, pw) || !zeichenAus(kGross, pw) || !zeichenAus(kZiffern, pw) ||
            !zeichenAus(kSonder, pw))
            return {};
        while (pw.size() < laenge)
            if (!zeichenAus(alle.constData(), pw))
                return {};
        for (int i = int(pw.size()) - 1; i > 0; --i) {
            const int j = zufallsIndex(i + 1);
            if (j < 0)
                return {};
            std::swap(pw[i], pw[j]);
        }
        if (PasswordQuality(pw, laenge) < std::min(minQuality, 4))
            continue;
        if (loginName.size() >= 3 && pw.contains(loginName, Qt::CaseInsensitive))
            continue;
        return pw;
    }
    return {};
}
