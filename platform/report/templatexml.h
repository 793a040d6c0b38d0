#pragma once

// The template file format "*.rtm": XML described by templateformat.xsd beside this file. Files
// written elsewhere may start with a binary header of 284 bytes, recognised by the value 460526 in
// its first four bytes (signed 32-bit, little endian); the XML then starts behind it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/report/template.h"

namespace report {

inline constexpr qint32 kTemplateHeaderMagic = 460526;
inline constexpr int kTemplateHeaderSize = 284;

// The message for every file that is no template.
QString invalidTemplateMessage();

// The kinds of file a template folder shows; only ".rtm" files (any letter case) are templates.
QStringList templateFolderMasks();
bool isTemplateFile(const QString &path);

// One of the engine's own component kinds ("label", "subreport", ...).
bool isBuiltInComponentKind(const QString &kind);

// Where the template stream starts in a file beginning with these bytes.
int templateStreamOffset(const QByteArray &fileStart);

// Reads a whole file's bytes (header rule applied). False with invalidTemplateMessage() in *error
// and the reader's reason in *detail when it is no template.
bool readTemplate(const QByteArray &bytes, Template &out, QString *error = nullptr,
                  QString *detail = nullptr);
bool loadTemplateFile(const QString &path, Template &out, QString *error = nullptr,
                      QString *detail = nullptr);

// The template's stored own file name (the root's "fileName") set to fileName, everything else
// byte for byte as it was (a header too). True when the bytes changed; false, unchanged, when the
// stored name equals fileName but for letter case, or when there is no UTF-8 template with a
// stored name to rewrite.
bool setStoredFileName(QByteArray &bytes, const QString &fileName);

// Writes the XML (never a header).
QByteArray writeTemplate(const Template &tpl);
// Writes to a temporary file beside the target and renames it, so a failure leaves the old file.
bool saveTemplateFile(const QString &path, const Template &tpl, QString *error = nullptr);

} // namespace report
