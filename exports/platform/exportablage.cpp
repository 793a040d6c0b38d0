/*
 * Takes the finished bytes of export files and puts them into a folder at once or keeps them in
 * memory for one encrypted archive. InOrdner and InArchiv fix the kind, and Schreiben then takes
 * one file per call. For an archive nothing reaches the disk before Abschliessen, so that call has
 * to come last. Failures come back as false with a text in *fehler, which is set without a null
 * test.
 */
#include "exports/platform/exportablage.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/zip/ckzipper.h"

namespace exportablage_detail {

constexpr QFileDevice::Permissions kNurEigentuemer = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A plain file name: no folder part, nothing that leaves the target.
bool schlichterName(const QString &name)
{
    // Both slashes are refused on every platform, so "a\b.csv" fails on Linux as well.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace exportablage_detail

TExportAblage TExportAblage::InOrdner(const QString &ordner)
{
    TExportAblage a;
    a.m_art = Ordner;
    a.m_ziel = ordner;
    return a;
}

TExportAblage TExportAblage::InArchiv(const QString &archivDatei, const QString &kennwort)
{
    TExportAblage a;
    a.m_art = Archiv;
    a.m_ziel = archivDatei;
    a.m_kennwort = kennwort;
    return a;
}

bool TExportAblage::Schreiben(const QString &name, const QByteArray &bytes, QString *fehler)
{
    using namespace exportablage_detail;
    if (!schlichterName(name)) {
        *fehler = QStringLiteral("Der Dateiname \"%1\" ist ungültig.").arg(name);
        return false;
    }
    if (m_art == Archiv) {
        // A repeated name replaces the bytes and keeps its first place, so no two entries share a
        // name.
        for (auto &e : m_eintraege)
            if (e.first == name) {
                e.second = bytes;
                return true;
            }
        m_eintraege.append({name, bytes});
        m_namen << name;
        return true;
    }
    if (m_ziel.isEmpty() || !QFileInfo(m_ziel).isDir()) {
        *fehler = QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(m_ziel);
        return false;
    }
    const QString pfad = QDir(m_ziel).filePath(name);
    QSaveFile f(pfad);
    // The temporary file takes the rights before any byte is in it.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(kNurEigentuemer) ||
        f.write(bytes) != bytes.size() || !f.commit()) {
        *fehler =
            QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(pfad, f.errorString());
        f.cancelWriting();
        return false;
    }
    // A second write under the same name replaced the file, so the name is listed once.
    if (!m_namen.contains(name))
        m_namen << name;
    return true;
}

bool TExportAblage::Abschliessen(QString *fehler)
{
    using namespace exportablage_detail;
    if (m_art == Ordner)
        return true;
    // InArchiv accepts an empty password; the refusal comes here, before a file is made.
    if (m_kennwort.isEmpty()) {
        *fehler = QStringLiteral("Für das Archiv \"%1\" ist kein Kennwort angegeben.").arg(m_ziel);
        return false;
    }
    if (m_eintraege.isEmpty()) {
        *fehler = QStringLiteral("Es gibt keine Datei für das Archiv \"%1\".").arg(m_ziel);
        return false;
    }
    const QFileInfo ziel(m_ziel);
    if (!ziel.absoluteDir().exists()) {
        *fehler = QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(ziel.absolutePath());
        return false;
    }
    TCKZipper zip;
    zip.PasswordMode = pwmCustom;
    zip.Password = m_kennwort;
    for (const auto &[name, bytes] : std::as_const(m_eintraege))
        zip.AddEntry(name, bytes);
    if (!zip.ZipFiles(m_ziel)) {
        *fehler = zip.ErrorText();
        return false;
    }
    // The rights can be set only once the archive exists. One that cannot be restricted is
    // removed, but the entries stay in memory, so Abschliessen can be called again.
    if (!QFile::setPermissions(m_ziel, kNurEigentuemer)) {
        *fehler =
            QStringLiteral("Die Rechte des Archivs \"%1\" können nicht eingeschränkt werden; das Archiv "
                           "wurde entfernt.")
                .arg(m_ziel);
        QFile::remove(m_ziel);
        return false;
    }
    return true;
}
