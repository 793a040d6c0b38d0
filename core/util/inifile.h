#pragma once

// Reader and writer for the program's ini files (.CON, ADMIN.INI, module ini files). The
// encodings are those of AnsiTextFile.
//
// Sections and keys are matched without regard to case. Files are read as UTF-8 when they
// carry a BOM or are valid UTF-8, else as Windows-1252 (files written by the Windows clients).
// Writing keeps everything the class does not touch: unknown keys, comments, blank lines and
// order. Changes stay in memory until save(), which replaces the file atomically, with CRLF
// line ends and the encoding the file was read with.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

namespace util {

class IniFile
{
public:
    enum class Encoding { Utf8, Utf8Bom, Windows1252, Utf16LE, Utf16BE };

    // Reads the file when it exists; a missing file gives an empty ini (new files: UTF-8 without BOM).
    explicit IniFile(const QString &fileName = {});
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString fileName() const;
    // Reads the file again, dropping unsaved changes. False when it exists but cannot be read.
    bool load();
    // Replaces the file atomically (temporary file, then rename). False with errorString() on failure.
    bool save();
    // Saves to another file; afterwards that file is the ini's file.
    bool saveAs(const QString &fileName);
    QString errorString() const;
    bool isModified() const;

    Encoding encoding() const;
    void setEncoding(Encoding encoding);

    // Parses text directly (for ini content that does not come from a file).
    void setText(const QString &text);
    // The whole content as it would be written, with CRLF line ends.
    QString text() const;

    QStringList sectionNames() const;
    QStringList keys(const QString &section) const;
    QList<QPair<QString, QString>> sectionValues(const QString &section) const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    // An integer value: non-zero is true; a value that is no number gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace util
