/*
 * Builds mailto: and tel: URLs from raw input and hands URLs to a replaceable opener. The builders
 * only return a URL; starting a program takes a separate openUrl() call. One function-local
 * std::function holds the opener for the whole process, with no lock around it. The address checks
 * stand apart from MailtoUrl(), which does not call them.
 */
#include "platform/mail/desktopmail.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace mail {

namespace {
UrlOpener &opener()
{
    static UrlOpener o;
    return o;
}

// Blank entries are skipped and the others trimmed, so [" a@b ", "", "c@d"] becomes "a@b,c@d".
QString joinAddresses(const QStringList &list)
{
    QStringList out;
    for (const QString &a : list)
        if (!a.trimmed().isEmpty())
            out << a.trimmed();
    return out.join(QLatin1Char(','));
}
} // namespace

UrlOpener setUrlOpener(UrlOpener o)
{
    UrlOpener before = std::move(opener());
    opener() = std::move(o);
    return before;
}

bool openUrl(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

bool IsValidMailAddress(const QString &address)
{
    const QString a = address.trimmed();
    // An empty string has no "@" and fails here. The domain needs no dot, so "a@b" passes.
    if (a.count(QLatin1Char('@')) != 1 || a.startsWith(QLatin1Char('@')) || a.endsWith(QLatin1Char('@')))
        return false;
    for (QChar c : a) {
        // The format category covers invisible characters such as the soft hyphen.
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
        switch (c.unicode()) {
        case ',':
        case ';':
        case '<':
        case '>':
        case '?':
        case '&':
        case '"':
        case '(':
        case ')':
        case '\\':
            return false;
        default:
            break;
        }
    }
    return true;
}

QStringList InvalidMailAddresses(const QStringList &addresses)
{
    QStringList bad;
    for (const QString &a : addresses)
        if (!a.trimmed().isEmpty() && !IsValidMailAddress(a))
            bad << a.trimmed();
    return bad;
}

QUrl MailtoUrl(const QStringList &to, const QStringList &cc, const QStringList &bcc, const QString &subject,
               const QString &body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes a "%" in an address as data and not as the start of an escape.
    url.setPath(joinAddresses(to), QUrl::DecodedMode);
    QUrlQuery query;
    auto add = [&](const QString &key, const QString &value) {
        if (value.isEmpty())
            return;
        // Everything that could end the value or start another one is percent-encoded.
        QString v = QString::fromLatin1(QUrl::toPercentEncoding(value));
        query.addQueryItem(key, v);
    };
    add(QStringLiteral("cc"), joinAddresses(cc));
    add(QStringLiteral("bcc"), joinAddresses(bcc));
    add(QStringLiteral("subject"), subject);
    QString b = body;
    // Reducing to "\n" first keeps an existing CRLF from becoming CR CR LF: "a\r\nb\nc" ends up as
    // "a\r\nb\r\nc".
    b.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    add(QStringLiteral("body"), b);
    if (!query.isEmpty())
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

// "+49 (30) 12-34" gives "+49301234"; a "+" without any digit gives an empty string, from which
// TelUrl() makes an empty URL.
QString DialNumber(const QString &number)
{
    const QString t = number.trimmed();
    QString digits;
    for (QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.isEmpty())
        return {};
    return t.startsWith(QLatin1Char('+')) ? QLatin1Char('+') + digits : digits;
}

QUrl TelUrl(const QString &number)
{
    const QString n = DialNumber(number);
    if (n.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(n);
    return url;
}

} // namespace mail
