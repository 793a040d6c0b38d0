/*
 * Proposes names for new or copied templates and folders, and rewrites the file name stored inside
 * a template. The naming functions create nothing; the caller does that. The rewriting reads the
 * whole file, changes the bytes in memory and replaces the file in one step.
 */
#include "reports/vorlagendateien.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/report/templatexml.h"

namespace reports {

QString NeuerReportName()
{
    return QStringLiteral("Neuer_Report.rtm");
}

QString KopieVonName(const QString &dateiName)
{
    return QStringLiteral("Kopie von ") + QFileInfo(dateiName).fileName();
}

QString NeuesVerzeichnisName(const QString &elternOrdner)
{
    const QStringList vorhanden =
        QDir(elternOrdner).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QString basis = QStringLiteral("Neues Verzeichnis");
    QString name = basis;
    // With "Neues Verzeichnis" and "Neues Verzeichnis (1)" present, the loop stops at n = 2.
    for (int n = 1; vorhanden.contains(name, Qt::CaseInsensitive); ++n)
        name = QStringLiteral("%1 (%2)").arg(basis).arg(n);
    return name;
}

bool RepOrtPfadSetzen(const QString &path)
{
    if (path.contains(QLatin1Char('+')))
        return false;
    QFile datei(path);
    if (!datei.open(QIODevice::ReadOnly))
        return false;
    // Must be read before the commit, which puts a new file with a new date in place.
    const QDateTime geaendert = datei.fileTime(QFileDevice::FileModificationTime);
    QByteArray bytes = datei.readAll();
    datei.close();
    if (!report::setStoredFileName(bytes, path))
        return false;
    QSaveFile neu(path);
    if (!neu.open(QIODevice::WriteOnly) || neu.write(bytes) != bytes.size() || !neu.commit())
        return false;
    // The rewriting is no change of the template: its date stays.
    QFile zurueck(path);
    if (geaendert.isValid() && zurueck.open(QIODevice::ReadWrite))
        zurueck.setFileTime(geaendert, QFileDevice::FileModificationTime);
    return true;
}

} // namespace reports
