/*
 * Lists, sorts and changes the report files below one top folder. Before a change, the folder or
 * file concerned is resolved to its canonical path and compared with the top folder, so links and
 * dot parts can't lead outside; files dropped from other programs are exempt as sources, but their
 * target is checked. Existing files are left alone, except in Ablegen when its callback agrees to
 * the replacement. In operations on several files, one that can't be handled is passed over and
 * the rest continue.
 */
#include "reports/explorer/explorerdateien.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

#include "reports/vorlagendateien.h"

namespace reports {

namespace {

// Resolves links and dot parts. For a name that doesn't exist yet only the folder is resolved; if
// that is missing too, the result is empty, which Innerhalb treats as outside.
QString kanonisch(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    // Not there yet: the folder must exist, the name is taken as it is.
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + fi.fileName();
}

// Gives the folder in canonical form, so that two spellings of one folder compare as equal.
QString ordnerVon(const QString &datei)
{
    return QFileInfo(QFileInfo(datei).absolutePath()).canonicalFilePath();
}

// Copies over an existing file through a temporary name, so a failed copy keeps the old one.
bool kopierenUeber(const QString &quelle, const QString &ziel)
{
    // The temporary file lies in the target's own folder, which lets the final step be a plain
    // rename within one file system.
    const QString tmp = QFileInfo(ziel).absolutePath() + QStringLiteral("/.tessil-") +
                        QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
    if (!QFile::copy(quelle, tmp))
        return false;
    // QFile::rename doesn't replace an existing file, so the old one has to go first. If it can't
    // be removed, the temporary copy is deleted and the old file stays.
    if (QFile::exists(ziel) && !QFile::remove(ziel)) {
        QFile::remove(tmp);
        return false;
    }
    return QFile::rename(tmp, ziel);
}

} // namespace

QString TFileRec::name() const
{
    return QFileInfo(path).fileName();
}

// Accepts a bare file name only. Both kinds of slash are refused on every platform, so a name
// can't point into another folder.
bool SchlichterName(const QString &name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

QStringList ExplorerDateimasken()
{
    return {QStringLiteral("*.rtm"), QStringLiteral("*.rtf"), QStringLiteral("*.pdf"), QStringLiteral("*.ini")};
}

TExplorerDateien::TExplorerDateien(const QString &topDir)
{
    SetTopDir(topDir);
}

// Stored as an absolute, cleaned path with links left in; the checks resolve them on each call.
void TExplorerDateien::SetTopDir(const QString &dir)
{
    m_topDir = QDir::cleanPath(QDir(dir).absolutePath());
}

// The top folder counts as inside itself, so callers that must spare it compare separately.
bool TExplorerDateien::Innerhalb(const QString &path) const
{
    const QString top = QFileInfo(m_topDir).canonicalFilePath();
    const QString p = kanonisch(path);
    if (top.isEmpty() || p.isEmpty())
        return false;
    // The slash keeps a neighbour with the same beginning out: /rep does not contain
    // /report/a.rtm.
    return p == top || p.startsWith(top + QLatin1Char('/'));
}

// The folder must already exist, since the canonical check alone would also accept a new name
// inside an existing folder.
bool TExplorerDateien::zielGueltig(const QString &ordner) const
{
    return QFileInfo(ordner).isDir() && Innerhalb(ordner);
}

QStringList TExplorerDateien::Unterordner(const QString &dir)
{
    QStringList out;
    // Links are not followed: a link back up would never end the read.
    const QFileInfoList l =
        QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : l)
        if (!fi.fileName().startsWith(QLatin1Char('.')) && !fi.isSymLink())
            out << fi.fileName();
    return out;
}

QList<TFileRec> TExplorerDateien::Dateien(const QString &dir)
{
    QList<TFileRec> out;
    const QFileInfoList l = QDir(dir).entryInfoList(ExplorerDateimasken(), QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : l)
        if (!fi.isSymLink())
            out << TFileRec{fi.absoluteFilePath(), fi.size(), fi.lastModified()};
    return out;
}

void TExplorerDateien::Sortieren(QList<TFileRec> &dateien, TSortType art, bool aufsteigend)
{
    // Sizes and dates compare directly; names compare without regard to case.
    auto kleiner = [art](const TFileRec &a, const TFileRec &b) {
        switch (art) {
        case stSize:
            return a.size < b.size;
        case stDate:
            return a.time < b.time;
        case stName:
            break;
        }
        return a.name().compare(b.name(), Qt::CaseInsensitive) < 0;
    };
    std::stable_sort(dateien.begin(), dateien.end(), [&](const TFileRec &a, const TFileRec &b) {
        // Descending order swaps the arguments instead of negating the result. Negation would call
        // equal files smaller than each other, which std::stable_sort doesn't allow; swapped, they
        // keep their previous order.
        return aufsteigend ? kleiner(a, b) : kleiner(b, a);
    });
}

// Returns the path of the new folder, or an empty text when the parent is not valid or the folder
// can't be made.
QString TExplorerDateien::NeuerOrdner(const QString &dir) const
{
    if (!zielGueltig(dir))
        return {};
    const QString name = NeuesVerzeichnisName(dir);
    return QDir(dir).mkdir(name) ? QDir(dir).filePath(name) : QString();
}

TExplorerDateien::Ergebnis TExplorerDateien::Umbenennen(const QString &pfad, const QString &neuerName,
                                                        QString *neuerPfad) const
{
    // The top folder is refused as well, because m_topDir would then point to a name that no
    // longer exists.
    if (!SchlichterName(neuerName) || !Innerhalb(pfad) || kanonisch(pfad) == QFileInfo(m_topDir).canonicalFilePath())
        return Ergebnis::Ungueltig;
    const QFileInfo alt(pfad);
    const QString ziel = alt.absoluteDir().filePath(neuerName);
    // An unchanged name succeeds without touching the disk, and neuerPfad is not written.
    if (ziel == alt.absoluteFilePath())
        return Ergebnis::Ok;
    if (QFileInfo::exists(ziel))
        return Ergebnis::Existiert;
    const bool ok = alt.isDir() ? QDir().rename(alt.absoluteFilePath(), ziel) : QFile::rename(pfad, ziel);
    if (!ok)
        return Ergebnis::Fehler;
    if (neuerPfad)
        *neuerPfad = ziel;
    return Ergebnis::Ok;
}

// Pastes files into ziel. The returned text is set only when a file was to be moved into the
// folder it already lies in; other skipped files give no message.
QString TExplorerDateien::Einfuegen(const QStringList &quellen, const QString &ziel, bool verschieben,
                                    const std::function<void()> &nachDatei) const
{
    if (!zielGueltig(ziel))
        return {};
    QString meldung;
    const QString zielKanonisch = QFileInfo(ziel).canonicalFilePath();
    for (const QString &q : quellen) {
        const QFileInfo fi(q);
        if (!fi.isFile() || fi.isSymLink() || !Innerhalb(q))
            continue;
        if (ordnerVon(q) == zielKanonisch) {
            if (verschieben) {
                meldung = QStringLiteral("Eine Datei kann nicht auf sich selbst verschoben werden!");
            } else {
                // A copy within the same folder needs a name of its own, which KopieVonName
                // derives from the old one.
                const QString kopie = QDir(ziel).filePath(KopieVonName(fi.fileName()));
                if (!QFileInfo::exists(kopie))
                    QFile::copy(q, kopie);
            }
        } else {
            const QString t = QDir(ziel).filePath(fi.fileName());
            // An existing file of the same name stays, and a source to be moved then stays too.
            if (!QFileInfo::exists(t)) {
                if (verschieben)
                    QFile::rename(q, t);
                else
                    QFile::copy(q, t);
            }
        }
        // Called for each source that passed the checks, even if nothing was copied or moved;
        // sources refused above don't count.
        if (nachDatei)
            nachDatei();
    }
    return meldung;
}

bool TExplorerDateien::Ablegen(const QStringList &dateien, const QString &ziel, bool kopieren,
                               const std::function<bool(const QString &)> &ueberschreiben) const
{
    if (dateien.isEmpty() || !zielGueltig(ziel))
        return false;
    const QString zielKanonisch = QFileInfo(ziel).canonicalFilePath();
    // The first file stands for the whole drag: dropping it on its own folder ends the operation.
    // Files further down the list are checked one by one.
    if (ordnerVon(dateien.first()) == zielKanonisch)
        return false;
    for (const QString &q : dateien) {
        const QFileInfo fi(q);
        if (!fi.isFile() || fi.isSymLink() || !Innerhalb(q) || ordnerVon(q) == zielKanonisch)
            continue;
        const QString t = QDir(ziel).filePath(fi.fileName());
        if (QFileInfo::exists(t)) {
            // Without a callback, with a refusal, or with a folder of that name in the way, the
            // file is passed over.
            if (!QFileInfo(t).isFile() || !ueberschreiben || !ueberschreiben(fi.fileName()))
                continue;
            if (!kopierenUeber(q, t))
                continue;
            // When moving, the source is deleted only after the target has been replaced.
            if (!kopieren)
                QFile::remove(q);
            continue;
        }
        if (kopieren)
            QFile::copy(q, t);
        else
            QFile::rename(q, t);
    }
    // True means that the drop was accepted, even if single files were skipped.
    return true;
}

// Copies files from any place into ziel and returns the names of those that were really copied;
// existing targets are not replaced.
QStringList TExplorerDateien::VonAussenAblegen(const QStringList &dateien, const QString &ziel) const
{
    QStringList out;
    if (!zielGueltig(ziel))
        return out;
    for (const QString &q : dateien) {
        const QFileInfo fi(q);
        if (!fi.isFile() || !SchlichterName(fi.fileName()))
            continue;
        const QString t = QDir(ziel).filePath(fi.fileName());
        if (!QFileInfo::exists(t) && QFile::copy(fi.absoluteFilePath(), t))
            out << fi.fileName();
    }
    return out;
}

// Returns the paths that were not removed, so an empty list means complete success.
QStringList TExplorerDateien::InPapierkorb(const QStringList &pfade) const
{
    QStringList verweigert;
    const QString top = QFileInfo(m_topDir).canonicalFilePath();
    for (const QString &p : pfade) {
        // The top folder itself and anything outside it are never removed.
        if (!Innerhalb(p) || kanonisch(p) == top) {
            verweigert << p;
            continue;
        }
        QFile f(p);
        // If the system can't move the item to the trash, it stays in place and is reported; there
        // is no fallback to deleting it.
        if (!f.moveToTrash())
            verweigert << p;
    }
    return verweigert;
}

} // namespace reports
