#pragma once

// The single-instance check at program start. The lock is a file in the user's runtime folder,
// held by the process until it ends; a lock left by a crashed process does not count.

#include <QString>

namespace util {

// Takes the lock named after the application title. When another instance holds it: without
// asking, an error box and false; with asking, the question "Trotzdem starten?" and false for No.
// False means the program must end; the check itself never fails (no lock possible: true).
bool CheckAppAlreadyRunning(bool askToContinue, const QString &title = QStringLiteral("Tessil-Kelv 3"));
// The lock file that stands for the title.
QString SingleInstanceLockPath(const QString &title);
// Gives the lock back (tests; the process end does it otherwise).
void ReleaseSingleInstanceLock();

// Remote-desktop sessions cannot be told apart on this platform.
bool IstRemoteSitzung();
// The start skips the check in a remote session or when the first parameter is exactly "-M".
bool SingleInstanceCheckWanted();

} // namespace util
