#pragma once

// The registry helper: one shared key store for the whole process. On this platform the store
// is a QSettings INI file per scope (organisation "Tessil3000"); key paths such as
// "SOFTWARE\Tessil3000" become nested groups, matched without regard to case as the registry does.

#include <QString>
#include <memory>

class QSettings;

namespace util {

enum class RegRoot { CurrentUser, LocalMachine };

// Defaults of the shared object: root (current user), key ("Software\Mortane"), layout key for the
// grid-width keeper ("Software\Tessil3000"). The main window sets both keys to "SOFTWARE\Tessil3000".
RegRoot RegDefaultRoot();
void RegSetDefaultRoot(RegRoot root);
QString RegDefaultKey();
void RegSetDefaultKey(const QString &keyPath);
QString RegLayoutKey();
void RegSetLayoutKey(const QString &keyPath);

// Creates the shared object when absent (opened at the default root and key). RegDone writes and frees it.
void RegInit();
void RegDone();

// Makes keyPath under root the current key (created when missing); false when the store cannot be written.
bool RegOpenKey(RegRoot root, const QString &keyPath);
bool RegOpenDefaultKey();

// Open keyPath as the current key, then write or read one text value (empty when missing).
void RegWriteString(RegRoot root, const QString &keyPath, const QString &name, const QString &value);
QString RegReadString(RegRoot root, const QString &keyPath, const QString &name);

// Values of the current key; a missing value (or no number) gives the default.
QString RegReadCurrentString(const QString &name, const QString &defaultValue = {});
void RegWriteCurrentString(const QString &name, const QString &value);
int RegReadCurrentInteger(const QString &name, int defaultValue = 0);
void RegWriteCurrentInteger(const QString &name, int value);

// The store behind a root, for parts that keep further values there (grid widths, report options).
std::unique_ptr<QSettings> RegCreateSettings(RegRoot root);
// A key path in the stored group spelling: "/"-separated, existing groups matched without regard to case.
QString RegGroupPath(QSettings &settings, const QString &keyPath);
// The stored spelling of a value name in the current group of settings (name itself when missing).
QString RegValueName(QSettings &settings, const QString &name);

// Value names that come from data (class names such as "3/4"): the store reads "/" and "\" as
// group separators, so a name is kept with "%", "/" and "\" written as %25, %2F and %5C, and read
// back to the same name.
QString RegEncodeValueName(const QString &name);
QString RegDecodeValueName(const QString &key);

} // namespace util
