/*
 * Pins down the text helpers of the REST layer: host names, escaped line breaks and umlauts, dates
 * and booleans. Both escapings are checked there and back, so an encoder and its decoder have to
 * change together.
 */
#include <gtest/gtest.h>

#include "core/rest/resttext.h"

using namespace rest;

TEST(RestText, ServerHostStripsSchemeAndSeparators)
{
    const struct
    {
        const char *address;
        const char *host;
    } cases[] = {
        {"https://myhost:8443/", "myhost:8443"},
        {"HTTP://myhost\\\\", "myhost"},
        {"myhost", "myhost"},
        {"https:\\\\server.schule.de/", "server.schule.de"},
        {"http://10.0.0.5:8443/base/", "10.0.0.5:8443/base"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerHost(QString::fromUtf8(c.address)), QString::fromUtf8(c.host)) << c.address;
}

TEST(RestText, LineBreaksTravelAsBackslashN)
{
    const QString text = QStringLiteral("a\r\nb");
    EXPECT_EQ(CRLFErsetzen(text), QStringLiteral("a\\nb"));
    // The four characters are a, a backslash, n and b, so no real line break is left.
    EXPECT_EQ(CRLFErsetzen(text).size(), 4);
    EXPECT_EQ(CRLFWiederherstellen(CRLFErsetzen(text)), text);
}

TEST(RestText, UmlautEntitiesRoundTrip)
{
    const QString text = QStringLiteral("Äpfel, Öl, Übung, ärger, öde, über, Straße");
    const QString encoded = UmlauteErsetzen(text);
    EXPECT_EQ(encoded, QStringLiteral(
                           "&#196;pfel, &#214;l, &#220;bung, &#228;rger, &#246;de, &#252;ber, Stra&#223;e"));
    EXPECT_EQ(UmlauteWiederherstellen(encoded), text);
}

TEST(RestText, DatesAndBooleans)
{
    EXPECT_EQ(DatumAlsISOText(QDateTime(QDate(2024, 8, 1), QTime(7, 30))),
              QStringLiteral("2024-08-01 07:30:00.000"));
    EXPECT_EQ(BoolAlsText(true), QStringLiteral("true"));
    EXPECT_EQ(BoolAlsText(false), QStringLiteral("false"));
    EXPECT_TRUE(TextIstTrue(QStringLiteral("TRUE")));
    // Only the word counts as true, in any case; the digit 1 does not.
    EXPECT_FALSE(TextIstTrue(QStringLiteral("1")));
}
