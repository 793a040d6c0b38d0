/*
 * Turns a value into one folder name and resolves a relative folder below a root. The resolver
 * works in two passes, first on the text of the path and then on the links found on disk, and both
 * use the same containment test. Each refusal is an empty string, which callers have to check
 * before using the path.
 */
#include "students/dokumentenordnerregel.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/util/fileutils.h"

// The added slash keeps /docs2 from counting as lying in /docs.
bool DokumentenPfadLiegtIn(const QString &pfad, const QString &wurzel)
{
    return pfad == wurzel || pfad.startsWith(wurzel + QLatin1Char('/'));
}

QString DokumentenOrdnerTeil(const QString &value)
{
    QString s = value;
    s.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    QRegularExpressionMatch m;
    while ((m = dots.match(s)).hasMatch())
        s.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), QLatin1Char('_')));
    // a leading dot would hide the folder
    for (qsizetype i = 0; i < s.size() && s.at(i) == QLatin1Char('.'); ++i)
        s[i] = QLatin1Char('_');
    return s;
}

QString DokumentenPfadImHauptverzeichnis(const QString &root, const QString &relative)
{
    const QString rel = NormalizePath(relative.trimmed());
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) ||
        rel.contains(QRegularExpression(QStringLiteral("^[A-Za-z]:"))))
        return QString();
    QStringList parts;
    for (const QString &p : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // ".." is refused even where it would stay inside, as in a/../b.
        if (p == QLatin1String(".."))
            return QString();
        if (p != QLatin1String("."))
            parts.append(p);
    }
    if (parts.isEmpty())
        return QString();
    const QString base = QDir::cleanPath(NormalizePath(root));
    const QString result = QDir::cleanPath(base + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    if (!DokumentenPfadLiegtIn(result, base) || result == base)
        return QString();
    // A symbolic link below the root must not lead out of it.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    if (!canonicalBase.isEmpty()) {
        QString probe = base;
        for (const QString &p : parts) {
            probe += QLatin1Char('/') + p;
            const QFileInfo fi(probe);
            // Below the first part that does not exist there can be no link, so the walk stops. A
            // dangling link does not exist either but is a link: it goes on and is refused for its
            // empty canonical path.
            if (!fi.exists() && !fi.isSymLink())
                break;
            const QString c = fi.canonicalFilePath();
            if (c.isEmpty() || !DokumentenPfadLiegtIn(c, canonicalBase))
                return QString();
        }
    }
    return result;
}
