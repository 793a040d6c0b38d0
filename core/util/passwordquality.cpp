/*
 * Rates a password by its length and character classes, and searches it for pieces of the user's
 * names.
 */
#include "core/util/passwordquality.h"

#include <QStringList>

int PasswordQuality(const QString &password, int minLength)
{
    if (password.size() < minLength)
        return 0;
    bool lower = false, upper = false, digit = false, special = false;
    for (const QChar ch : password) {
        const ushort c = ch.unicode();
        // The hexadecimal codes are ä, ö and ü, and below Ä, Ö and Ü. Other letters, such as ß,
        // count for no class.
        if ((c >= 'a' && c <= 'z') || c == 0x00E4 || c == 0x00F6 || c == 0x00FC)
            lower = true;
        else if ((c >= 'A' && c <= 'Z') || c == 0x00C4 || c == 0x00D6 || c == 0x00DC)
            upper = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else if ((c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
                 (c >= 123 && c <= 128))
            special = true;
    }
    return int(lower) + int(upper) + int(digit) + int(special);
}

bool PasswordContainsNames(const QString &password, const QString &fullName, const QString &loginName)
{
    // Blanks go from both sides, so "an na1" still holds the login name "anna".
    const QString pw = QString(password).remove(QLatin1Char(' '));
    const QString login = QString(loginName).remove(QLatin1Char(' '));
    if (!login.isEmpty() && pw.contains(login, Qt::CaseInsensitive))
        return true;
    const QStringList parts = fullName.trimmed().split(QLatin1Char(' '));
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        // left(4) gives a shorter part whole: the name part "Li" is found in "Oliver1".
        if (pw.contains(part.left(4), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
