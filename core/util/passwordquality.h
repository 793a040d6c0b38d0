#pragma once

// The password rules of new passwords: quality level and the name rule.

#include <QString>

// 0 when the password is shorter than minLength (UTF-16 units); else the number of classes
// (lower case, upper case, digits, special characters) it holds a character of.
int PasswordQuality(const QString &password, int minLength);

// Whether the password holds the login name or the first four letters of a part of the full
// name, without regard to case.
bool PasswordContainsNames(const QString &password, const QString &fullName, const QString &loginName);
