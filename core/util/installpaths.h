#pragma once

// Where the program, the administration files, the shared group data and the user's private
// files live, the program's version and its command line.
//
// Folders are read from section "Administration" of ADMIN.INI in the program folder, are
// returned with a trailing "/", and are kept for the program run once computed. Stored
// folders may use "\" (the Windows clients share these files); they are read with "/".

#include <QString>
#include <QStringList>
#include <array>

namespace util {

QString GetExeDir();
QString GetAdminDir();
QString GetGroupDir();
QString GetPrivateDir();

// The same rules for the ADMIN.INI of another folder (nothing kept).
QString GetAdminDirFrom(const QString &folder);
QString GetGroupDirFrom(const QString &folder);
QString GetPrivateDirFrom(const QString &folder);

// The ADMIN.INI of folder (found in any spelling of the name; "ADMIN.INI" when there is none).
QString AdminIniPath(const QString &folder);
// One key of section "Administration" of the ADMIN.INI in folder.
QString ReadAdminIniValue(const QString &folder, const QString &key, const QString &defaultValue = {});
// Empty when the variable is not set.
QString GetEnvVar(const QString &name);

// Major, minor, release, build.
std::array<int, 4> GetExeVersion();
// "3.0.0.0"
QString GetExeVersionString();

// Whether a parameter (program path excluded) begins with the switch, without regard to case.
bool CmdLineSwitchPresent(const QString &cmdSwitch);
// The first parameter that begins with the switch, with the switch removed; the default when that
// leaves nothing. Empty (not the default) when no parameter begins with the switch.
QString CmdLineSwitchValue(const QString &cmdSwitch, const QString &defaultValue = {});
// Parameter number index as given (0 is the program path); empty when there is none.
QString CmdLineParameter(int index);

// Test hooks: a program folder, documents folder and argument list (program path first) in place of
// the real ones; an empty folder or empty list goes back to the real one. Each call forgets kept folders.
void SetExeDirOverride(const QString &folder);
void SetDocumentsDirOverride(const QString &folder);
void SetCmdLineArgumentsOverride(const QStringList &arguments);

} // namespace util
