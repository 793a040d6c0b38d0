#pragma once

// The file side of the report explorer, without a window: the folders below the top folder, the
// template files of a folder, sorting, paste, drop, rename, new folders and deleting into the
// trash. Every path it touches lies inside the top folder; names given by the user are plain names.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace reports {

enum TSortType { stName, stSize, stDate };

struct TDirRec
{
    QString path;
};

struct TFileRec
{
    QString path;
    qint64 size = 0;
    QDateTime time;
    QString name() const;
};

// A name without folder part: no separator, not "." or "..", not empty.
bool SchlichterName(const QString &name);

// The file kinds a template folder lists ("*.rtm", "*.rtf", "*.pdf", "*.ini").
QStringList ExplorerDateimasken();

class TExplorerDateien
{
public:
    explicit TExplorerDateien(const QString &topDir = {});

    QString TopDir() const { return m_topDir; }
    void SetTopDir(const QString &dir);
    // True when path resolves to the top folder or below it.
    bool Innerhalb(const QString &path) const;

    // Subfolder names of a folder: folders only, no names beginning with ".", no symbolic links,
    // sorted by name.
    static QStringList Unterordner(const QString &dir);
    static QList<TFileRec> Dateien(const QString &dir);
    static void Sortieren(QList<TFileRec> &dateien, TSortType art, bool aufsteigend);

    // Creates the first free "Neues Verzeichnis", "Neues Verzeichnis (1)", ... in dir; its path,
    // empty when it failed.
    QString NeuerOrdner(const QString &dir) const;

    enum class Ergebnis { Ok, Ungueltig, Existiert, Fehler };
    Ergebnis Umbenennen(const QString &pfad, const QString &neuerName, QString *neuerPfad = nullptr) const;

    // Paste of marked files into a folder. Into another folder: moved or copied without
    // overwriting; into the own folder a copy is written as "Kopie von <name>" (not overwritten)
    // and a move is refused with the returned message. nachDatei runs after each file.
    QString Einfuegen(const QStringList &quellen, const QString &ziel, bool verschieben,
                      const std::function<void()> &nachDatei = {}) const;

    // Drop of files onto a folder: ueberschreiben is asked for each name that exists there.
    // False when the drop is refused (its own folder, outside the top folder).
    bool Ablegen(const QStringList &dateien, const QString &ziel, bool kopieren,
                 const std::function<bool(const QString &name)> &ueberschreiben) const;
    // Files from the desktop: copied into the folder, nothing overwritten; the names written.
    QStringList VonAussenAblegen(const QStringList &dateien, const QString &ziel) const;

    // Moves each path to the trash; those the trash refused are returned (they stay).
    QStringList InPapierkorb(const QStringList &pfade) const;

private:
    bool zielGueltig(const QString &ordner) const;
    QString m_topDir;
};

} // namespace reports
