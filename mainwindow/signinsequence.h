#pragma once

// The sign-in at session start, in its order: the user signs in against the school database,
// the administration server is checked (alive, minimum version, schema registered), the server
// credentials become the signed-in user's, and the settings load. The server's acceptance of
// the typed credentials (the settings load) is part of the sign-in.

#include <QString>

class TMtnUser;
class TTessilConnector;
class TTessilSettings;

namespace db {
class Connection;
}
namespace rest {
class TTessilRESTHandler;
}

namespace mainwindow {

// Compares "a.b.c[.d]" by their first three numbers from the left (missing numbers count 0).
int CompareVersions(const QString &a, const QString &b);

enum class SignInOutcome {
    SignedIn,
    LoginFailed,
    ServerDown,
    VersionTooLow,
    SchemaNotRegistered,
    CredentialsRefused,
    SettingsFailed
};

struct SignInParts
{
    TMtnUser *user = nullptr;
    rest::TTessilRESTHandler *rest = nullptr;
    TTessilSettings *settings = nullptr;
    TTessilConnector *connector = nullptr; // of the program's one connection
    QString programVersion;                // "3.0.0.0"
    bool showProxy = false;                // switch "-SHOWPROXY"
};

// Shows every message itself (program message box); anything but SignedIn ends the program.
SignInOutcome AnmeldenUndVerbinden(const SignInParts &parts);

// The minimum-version check alone; false after the message.
bool MindestversionPruefen(rest::TTessilRESTHandler &rest, const QString &programVersion);

} // namespace mainwindow
