/*
 * Checks how addresses, texts and phone numbers become mailto: and tel: URLs, and which mail
 * addresses are accepted. The cases sit in tables of input and expected result, and the functions
 * are called directly, so no mail program or phone is involved. The common concern is that user
 * text stays a value: it must not add a recipient, a field or a scheme to the URL.
 */
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "platform/mail/desktopmail.h"

namespace {

TEST(DesktopMail, MailtoUrlEncodesEveryPart)
{
    struct Case
    {
        QStringList to, cc, bcc;
        QString subject, body;
        QString expected;
    };
    // To addresses go into the path joined by commas with their "@" kept, while cc and bcc go into
    // the query, where "@" becomes %40. Empty parts leave no key, so the first row has no "?" at
    // all. A line feed in the body becomes CR LF, %0D%0A.
    const Case cases[] = {
        {{QStringLiteral("a@b.test")}, {}, {}, QString(), QString(), QStringLiteral("mailto:a@b.test")},
        {{QStringLiteral("a@b.test"), QStringLiteral("c@d.test")},
         {QStringLiteral("e@f.test")},
         {QStringLiteral("g@h.test")},
         QStringLiteral("Zeugnis für Jörg & Co?=x"),
         QStringLiteral("Zeile 1\nZeile 2"),
         QStringLiteral(
             "mailto:a@b.test,c@d.test?cc=e%40f.test&bcc=g%40h.test"
             "&subject=Zeugnis%20f%C3%BCr%20J%C3%B6rg%20%26%20Co%3F%3Dx&body=Zeile%201%0D%0AZeile%202")},
        // Umlauts in the address itself stay one address.
        {{QStringLiteral("jürgen@schule.test")},
         {},
         {},
         QString(),
         QString(),
         QStringLiteral("mailto:j%C3%BCrgen@schule.test")},
    };
    // Compared fully encoded, because the default form of QUrl::toString decodes some escapes and
    // would hide a wrong one.
    for (const Case &c : cases)
        EXPECT_EQ(mail::MailtoUrl(c.to, c.cc, c.bcc, c.subject, c.body).toString(QUrl::FullyEncoded),
                  c.expected);

    // Decoded again, the query gives back exactly the values.
    const QUrl url =
        mail::MailtoUrl({QStringLiteral("a@b.test")}, {}, {}, QStringLiteral("x&bcc=evil@e.test"), QString());
    // The "&" and "=" of the subject must arrive escaped; otherwise QUrlQuery would split off a
    // bcc item here.
    const QUrlQuery q(url);
    EXPECT_FALSE(q.hasQueryItem(QStringLiteral("bcc")));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("x&bcc=evil@e.test"));
}

TEST(DesktopMail, AddressCheck)
{
    // Blanks around an address are tolerated, a blank inside is not.
    const QString good[] = {QStringLiteral("a@b.test"), QStringLiteral("anna.müller@schule.test"),
                            QStringLiteral(" a@b.test ")};
    // "?" and "&" would open new URL fields, a line break a new mail header, and a comma a second
    // recipient.
    const QString bad[] = {QStringLiteral("a b@c.test"),
                           QStringLiteral("a@b.test?bcc=x@y.test"),
                           QStringLiteral("a@b.test&cc=x@y.test"),
                           QStringLiteral("a@b.test\r\nBcc: x@y.test"),
                           QStringLiteral("ab.test"),
                           QStringLiteral("a@@b.test"),
                           QStringLiteral("@b.test"),
                           QStringLiteral("a@b.test,c@d.test")};
    for (const QString &a : good)
        EXPECT_TRUE(mail::IsValidMailAddress(a)) << a.toStdString();
    for (const QString &a : bad)
        EXPECT_FALSE(mail::IsValidMailAddress(a)) << a.toStdString();
}

TEST(DesktopMail, TelUrlKeepsDigitsAndLeadingPlus)
{
    // Digits survive wherever they stand, so "02 51,5" gives 02515. Without a digit the result is
    // an empty URL, not a bare "tel:".
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("0251 / 123-456"), QStringLiteral("tel:0251123456")},
        {QStringLiteral("+49 (251) 12 34"), QStringLiteral("tel:+492511234")},
        {QStringLiteral("02 51,5"), QStringLiteral("tel:02515")},
        {QStringLiteral("javascript:alert(1)"), QStringLiteral("tel:1")},
        {QStringLiteral("keine"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mail::TelUrl(c.first).toString(), c.second) << c.first.toStdString();
}

} // namespace
