#pragma once

// Hand-over to the desktop's own programs: mailto: and tel: URLs, opened through
// QDesktopServices (never through a shell). The opener is replaceable so that tests never
// start a program.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace mail {

using UrlOpener = std::function<bool(const QUrl &)>;
// Installs the opener (empty: QDesktopServices); returns the one installed before.
UrlOpener setUrlOpener(UrlOpener opener);
bool openUrl(const QUrl &url);

// One "@", something on both sides, no blanks, control characters or separators.
bool IsValidMailAddress(const QString &address);
// Invalid addresses of the list (trimmed), empty entries ignored.
QStringList InvalidMailAddresses(const QStringList &addresses);

// mailto:a@b,c@d?cc=...&bcc=...&subject=...&body=... with every part percent-encoded.
QUrl MailtoUrl(const QStringList &to, const QStringList &cc, const QStringList &bcc, const QString &subject,
               const QString &body);

// The number reduced to its digits (a leading "+" stays); empty when no digit is left.
QString DialNumber(const QString &number);
QUrl TelUrl(const QString &number);

} // namespace mail
