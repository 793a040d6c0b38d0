#pragma once

// Initial passwords of new accounts: random (OpenSSL), without characters that are easily
// mistaken for one another when read from paper, and meeting the school's password rules.

#include <QString>

// A new password of at least minLength characters (never fewer than 12) holding at least
// minQuality of the four character classes (all four are always present); it never holds the
// login name. Empty when the random source fails.
QString StartkennwortErzeugen(int minLength, int minQuality, const QString &loginName = {});

// The characters an initial password is made of.
QString StartkennwortZeichen();
