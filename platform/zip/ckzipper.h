#pragma once

// Zip archives on libzip: files from disk and entries taken from memory (name and bytes), so that
// a plain file never has to lie on disk, optionally encrypted with AES-256. The archive is written
// in one go when every entry went in; on any failure no archive (and no part of one) is left.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

enum TPasswordMode { pwmNone, pwmDefault, pwmCustom };

class TCKZipper
{
public:
    TCKZipper() = default;

    QStringList Files; // full file names, appended in order under their own names
    TPasswordMode PasswordMode = pwmNone;
    QString Password; // used with pwmCustom

    // An entry from memory, written after the files.
    void AddEntry(const QString &name, const QByteArray &bytes);

    // True when the archive was written. False with ErrorText: no archive was written and an
    // archive that existed under the name is left as it was.
    bool ZipFiles(const QString &archiveName);
    QString ErrorText() const { return m_error; }

    // Whether the linked libzip can write AES-256 entries.
    static bool AesSupported();

private:
    QList<QPair<QString, QByteArray>> m_entries;
    QString m_error;
};
