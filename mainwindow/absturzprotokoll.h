#pragma once

// The crash log of the program: critical and fatal messages, and an end by an uncaught exception
// or a fatal signal, are appended with the time to "Absturzprotokoll.txt" in the user's private
// folder, so that a school office can hand it on. Readable by the user only.

#include <QString>

namespace mainwindow {

inline constexpr const char *AbsturzprotokollName = "Absturzprotokoll.txt";

// Opens the log in the folder and installs the handlers (once per program run; a second call
// moves the log). False when the file cannot be opened; nothing is installed then.
bool AbsturzprotokollEinrichten(const QString &ordner);
// The open log file, empty before the set-up.
QString AbsturzprotokollDatei();

} // namespace mainwindow
