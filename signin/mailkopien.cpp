/*
 * Writes one text file per student as a copy of a sent mail and reports which files were written
 * and which students were skipped with a reason. Speichern walks the student IDs, takes the
 * recipient at the same position, reads the student's row, builds the folder from the file mask or
 * the stored folder, and checks it before writing. Inhalt produces the text of each file. A
 * problem with one student normally moves on to the next, while a folder that cannot be created
 * ends the run.
 */
#include "signin/mailkopien.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "core/db/connection.h"
#include "core/util/fileutils.h"
#include "core/util/schoolfunctions.h"
#include "core/util/utilerrors.h"
#include "ui/msgdialog.h"

namespace {

// A stored or built relative folder, each part made safe; empty optional-like flag on ".." parts.
bool safeRelative(const QString &path, QStringList &parts)
{
    // Parts are appended to what the list already holds, so two calls can build one path. On false
    // the list may be partly filled and must not be used. An empty path returns true and adds
    // nothing, which is why the caller also tests for an empty list.
    for (const QString &raw : NormalizePath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString part = ui::MakeValidFileName(raw).trimmed();
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        parts << part;
    }
    return true;
}

bool liesInside(const QString &path, const QString &root)
{
    const QString p = QDir::cleanPath(path);
    // The added slash keeps a sibling out: "/docs2/x" is not inside "/docs". The root itself does
    // not count as inside either. The root must already be clean, without a trailing slash.
    return p.startsWith(root + QLatin1Char('/'));
}

} // namespace

QString TMailKopien::Inhalt(const QString &empfaenger, const QString &betreff, const QStringList &anhaenge,
                            const QString &text)
{
    QStringList lines;
    lines << QStringLiteral("An: ") + empfaenger << QStringLiteral("Betreff: ") + betreff;
    if (!anhaenge.isEmpty())
        lines << QStringLiteral("Anhänge:") << anhaenge;
    lines << QString() << QStringLiteral("Nachricht:");
    QString body = text;
    // Line ends are reduced to "\n" before splitting, so the final join cannot double a carriage
    // return: "a\r\nb\nc" becomes three lines, each ended by "\r\n".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines << body.split(QLatin1Char('\n'));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TMailKopienErgebnis TMailKopien::Speichern(db::Connection &conn, const TMailKopienAuftrag &a)
{
    TMailKopienErgebnis r;
    const QString root = QDir::cleanPath(NormalizePath(a.Hauptverzeichnis));
    // Taken once before the loop, so all copies of one mail carry the same time in their names.
    const QDateTime now = a.Jetzt.isValid() ? a.Jetzt : QDateTime::currentDateTime();
    for (int i = 0; i < a.SchuelerIDs.size(); ++i) {
        const QString empfaenger = a.Empfaenger.value(i).trimmed();
        db::ResultSet rs;
        if (!conn.select(QStringLiteral("select Name, Vorname, Klasse, ASDJahrgang, Geburtsdatum, "
                                        "Dokumentenverzeichnis from Schueler where ID=?"),
                         rs, {a.SchuelerIDs.at(i).trimmed().toLongLong()}) ||
            rs.rows.isEmpty())
            continue;
        // Values are read by position in the select list, so a column added in the middle shifts
        // the indexes here and below.
        const QVariantList &row = rs.rows.front();
        const QString name = row.value(0).toString(), vorname = row.value(1).toString();
        QString maskFolder, studentFolder;
        try {
            DateinameAusMaske(a.Dateimaske, QStringLiteral("_"), QString(), maskFolder, studentFolder,
                              a.Abschnitt, a.Schuljahr, row.value(4).toDate(), row.value(3).toString(),
                              ui::MakeValidFileName(row.value(2).toString()), vorname, name, now);
        } catch (const EUtilError &e) {
            r.Uebersprungen << QStringLiteral("%1, %2: %3").arg(name, vorname, e.message());
            continue;
        }
        if (studentFolder.isEmpty())
            continue;
        const QString stored = row.value(5).toString().trimmed();
        QStringList parts;
        // A stored folder replaces the student part of the mask folder, and only the rest of the
        // mask is added. With mask folder "K5/S7/Mails", student folder "K5/S7" and stored
        // "Alt/S7" the result is "Alt/S7/Mails".
        const bool ok = stored.isEmpty() ? safeRelative(maskFolder, parts)
                                         : safeRelative(stored, parts) &&
                                               safeRelative(maskFolder.mid(studentFolder.size()), parts);
        const QString folder = QDir::cleanPath(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
        if (!ok || parts.isEmpty() || !liesInside(folder, root)) {
            r.Uebersprungen << QStringLiteral("%1, %2: kein gültiger Ordner unterhalb von \"%3\"")
                                   .arg(name, vorname, root);
            continue;
        }
        // A folder that cannot be made ends the filing; copies already written stay.
        if (!QDir().mkpath(folder))
            break;
        // A link inside the main folder must not lead the copy elsewhere.
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        // Both sides are resolved, because a main folder that is itself reached through a link
        // would otherwise never match. This has to follow mkpath, since canonicalFilePath is empty
        // for a path that does not exist.
        if (!liesInside(QFileInfo(folder).canonicalFilePath(), canonicalRoot)) {
            r.Uebersprungen << QStringLiteral("%1, %2: kein gültiger Ordner unterhalb von \"%3\"")
                                   .arg(name, vorname, root);
            continue;
        }
        const QString base =
            folder + QLatin1Char('/') +
            ui::MakeValidFileName(a.DateiPraefix + now.toString(QStringLiteral("yyyyMMdd_hhmmss")) +
                                  QLatin1Char('_') + empfaenger);
        const QString file = GetUniqueFileName(base, QStringLiteral(".txt"), false);
        // QSaveFile puts the file in place only on commit, so a failed write leaves no
        // half-written copy under the final name.
        QSaveFile out(file);
        // UTF-8 with byte-order mark: what the Windows editors of the other clients read.
        if (!out.open(QIODevice::WriteOnly) ||
            out.write("\xEF\xBB\xBF" + Inhalt(empfaenger, a.Betreff, a.Anhaenge, a.Text).toUtf8()) < 0 ||
            !out.commit()) {
            r.Uebersprungen
                << QStringLiteral("%1, %2: \"%3\" konnte nicht geschrieben werden").arg(name, vorname, file);
            continue;
        }
        r.Dateien << file;
    }
    return r;
}
