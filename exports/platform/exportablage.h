#pragma once

// Where the files of a learning-platform export go: a folder, or the entries of an archive
// encrypted with AES-256. Files in a folder are written one by one (each replaced atomically);
// archive entries stay in memory until Abschliessen writes the archive in one go, so that no
// plain file of personal data lies on disk. Every file and archive is readable by its owner only.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TExportAblage
{
public:
    enum TArt { Ordner, Archiv };

    // Files into the folder.
    static TExportAblage InOrdner(const QString &ordner);
    // Entries of the archive file, encrypted with the password.
    static TExportAblage InArchiv(const QString &archivDatei, const QString &kennwort);

    TArt Art() const { return m_art; }
    // Only an encrypted archive may receive initial passwords.
    bool Verschluesselt() const { return m_art == Archiv && !m_kennwort.isEmpty(); }
    // The folder or the archive file.
    QString Ziel() const { return m_ziel; }

    // Writes (folder) or keeps (archive) one file under its plain name. False with a German
    // message; in a folder the file is then left as it was.
    bool Schreiben(const QString &name, const QByteArray &bytes, QString *fehler);
    // Archive: writes every kept entry; false with a German message and no archive written.
    // Folder: nothing to do.
    bool Abschliessen(QString *fehler);

    // The names written or kept so far, in order.
    QStringList Dateien() const { return m_namen; }

private:
    TArt m_art = Ordner;
    QString m_ziel;
    QString m_kennwort;
    QList<QPair<QString, QByteArray>> m_eintraege;
    QStringList m_namen;
};
