/*
 * Tidies and moves the students' document folders on disk. Both operations check the main
 * directory first and then visit the students, resolving each folder name with
 * DokumentenPfadImHauptverzeichnis; an empty result means the folder is left alone. Tidying
 * deletes folders, if wanted after a backup, and does not write to the database, while updating
 * builds a name from the mask, moves the folder and stores the new relative path last. In both, a
 * flag named ende, shared by the callbacks of one run, makes the remaining students pass without
 * action.
 */
#include "groups/ops/dokumentenverwaltung.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "core/school/eigeneschule.h"
#include "core/util/fileutils.h"
#include "core/util/schoolfunctions.h"
#include "core/util/utilerrors.h"
#include "groups/ops/gruppenhilfen.h"
#include "students/dokumentenordnerregel.h"

namespace groups {

using hilfe::TSql;

// Hidden and system files are listed too, so a folder that holds nothing else does not pass for
// empty and get deleted. Folders themselves are not listed, which means a tree of empty subfolders
// gives an empty list.
QStringList DokumenteUnter(const QString &ordner)
{
    QStringList dateien;
    QDirIterator it(ordner, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        dateien << it.next();
    return dateien;
}

namespace {

QString dvAusserhalb(const QString &name)
{
    return QStringLiteral(
               "Dokumentenordner \"%1\" liegt nicht unterhalb des Hauptverzeichnisses, übersprungen")
        .arg(name);
}

// A relative path is refused because it would depend on the program's working directory. The
// directory must also exist, so a drive that is not connected stops the operation before the first
// student.
bool dvHauptverzeichnisOk(TGruppenAufruf &aufruf, const QString &haupt)
{
    const QString h = NormalizePath(haupt.trimmed());
    if (h.isEmpty() || !QDir::isAbsolutePath(h) || !QFileInfo(h).isDir()) {
        aufruf.lauf.befunde() << QStringLiteral(
            "Für die Dokumentenverwaltung ist kein gültiges Hauptverzeichnis "
            "eingestellt.");
        return false;
    }
    return true;
}

// Copies every document of `von` into `nach` (subfolders kept) and checks each copy.
bool dvKopieren(const QString &von, const QString &nach)
{
    // The target is created even when there is nothing to copy, so an empty folder also arrives.
    if (!QDir().mkpath(nach))
        return false;
    const QDir quelle(von);
    for (const QString &datei : DokumenteUnter(von)) {
        // The path below the source is kept: with von "D:/A" and nach "D:/B", "D:/A/x/b.pdf" goes
        // to "D:/B/x/b.pdf".
        const QString ziel = nach + QLatin1Char('/') + quelle.relativeFilePath(datei);
        if (!QDir().mkpath(QFileInfo(ziel).absolutePath()) || !CopyFileAndCheck(datei, ziel))
            return false;
        // The first failed copy or differing size ends the loop with false. The source is not
        // changed here, so a caller may delete it only after true.
        if (QFileInfo(ziel).size() != QFileInfo(datei).size())
            return false;
    }
    return true;
}

// Removes the folder with all its contents and asks nothing; the callers have to decide beforehand
// what happens to the documents.
bool dvLoeschen(const QString &ordner)
{
    return QDir(ordner).removeRecursively();
}

} // namespace

// With only_empty just the folders without documents go. Otherwise every folder found goes, its
// documents copied to backupverz first if one is given; with an empty backupverz they are deleted
// without a copy.
TLaufErgebnis DokumentenverwaltungAufraeumen(TGruppenAufruf &aufruf, const QString &hauptverzeichnis,
                                             const QString &backupverz, bool only_empty,
                                             bool istAdministrator)
{
    if (!istAdministrator) {
        aufruf.lauf.befunde() << QStringLiteral(
            "Das Aufräumen der Dokumentenverwaltung ist nur für Administratoren "
            "erlaubt.");
        return {};
    }
    if (!dvHauptverzeichnisOk(aufruf, hauptverzeichnis))
        return {};
    // Empty or blank text means that no backup is wanted, which is why only a non-empty path is
    // tested for being absolute.
    const QString backup = NormalizePath(backupverz.trimmed());
    if (!backup.isEmpty() && !QDir::isAbsolutePath(backup)) {
        aufruf.lauf.befunde() << QStringLiteral(
                                     "Das Sicherungsverzeichnis \"%1\" ist kein vollständiger Pfad.")
                                     .arg(backupverz);
        return {};
    }
    db::Connection &c = aufruf.lauf.connection();
    bool ende = false;
    return aufruf.lauf.ueberSchueler(aufruf.schueler, [&](qint64 sid) -> QString {
        if (ende)
            return {};
        const QString name =
            c.scalar(QStringLiteral("select Dokumentenverzeichnis from Schueler where ID=?"), {sid})
                .toString()
                .trimmed();
        if (name.isEmpty())
            return {};
        const QString ordner = DokumentenPfadImHauptverzeichnis(hauptverzeichnis, name);
        if (ordner.isEmpty()) {
            aufruf.lauf.befunde() << hilfe::SchuelerName(c, sid) + QStringLiteral(": ") + dvAusserhalb(name);
            return {};
        }
        // A name in the database without a folder on disk is no error; there is nothing to tidy
        // and the column keeps its value.
        if (!QFileInfo(ordner).isDir())
            return {};
        if (only_empty || !backup.isEmpty()) {
            RemoveEmptySubdirectories(ordner);
            const bool dokumente = !DokumenteUnter(ordner).isEmpty();
            // only_empty takes precedence over a backup directory: nothing is copied, as a folder
            // with documents stays where it is.
            if (only_empty) {
                if (!dokumente && !dvLoeschen(ordner))
                    return QStringLiteral("Verzeichnis \"%1\" konnte nicht gelöscht werden").arg(ordner);
                return {};
            }
            if (dokumente) {
                const QString ziel = DokumentenPfadImHauptverzeichnis(backup, name);
                // A failed backup ends the whole run, not just this student, and returns before
                // the deletion below, so the documents stay in their folder.
                if (ziel.isEmpty() || !dvKopieren(ordner, ziel)) {
                    aufruf.lauf.befunde()
                        << QStringLiteral("Verzeichnis \"%1\" konnte nicht nach \"%2\" kopiert werden")
                               .arg(ordner, ziel.isEmpty() ? backup : ziel);
                    ende = true;
                    return {};
                }
            }
        }
        // Reached when the folder has no documents, when they have been copied, or when no backup
        // was asked for.
        if (!dvLoeschen(ordner))
            return QStringLiteral("Verzeichnis \"%1\" konnte nicht gelöscht werden").arg(ordner);
        return {};
    });
}

// For each permitted student the new folder name is built from the mask and compared with the
// stored one; if they differ, the folder is moved and then the column updated. The order matters:
// the column should name the new folder only once the documents are there.
TLaufErgebnis
DokumentenverwaltungAktualisieren(TGruppenAufruf &aufruf, const QString &hauptverzeichnis,
                                  const QString &dateimaske,
                                  const std::function<bool(const QString &, const QString &)> &frage)
{
    if (!dvHauptverzeichnisOk(aufruf, hauptverzeichnis))
        return {};
    db::Connection &c = aufruf.lauf.connection();
    const QString abschnitt = EigeneSchuleObj ? QString::number(EigeneSchuleObj->AktAbschnitt()) : QString();
    const QString jahr = EigeneSchuleObj ? QString::number(EigeneSchuleObj->AktSchuljahr()) : QString();
    // cleanPath drops a trailing slash, which the cutting of the relative path further down relies
    // on.
    const QString wurzel = QDir::cleanPath(NormalizePath(hauptverzeichnis));
    // Counts the selection itself, before Erlaubte narrows it; only then is frage asked.
    const bool einzeln = aufruf.schueler.size() == 1;
    bool ende = false;
    return aufruf.lauf.ueberSchueler(
        hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm), [&](qint64 sid) -> QString {
            if (ende)
                return {};
            TSql sql(c);
            db::ResultSet rs;
            if (!sql.rows(
                    QStringLiteral(
                        "select S.Dokumentenverzeichnis, S.Name, S.Vorname, S.Geburtsdatum, K.Klasse, "
                        "J.ASDJahrgang from Schueler S, SchuelerLernabschnittsdaten A, Klassen K, "
                        "EigeneSchule_Jahrgaenge J where S.ID=? and A.Schueler_ID=S.ID and "
                        "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and K.ID=A.Klassen_ID and "
                        "J.ID=A.Jahrgang_ID"),
                    rs, {sid}))
                return sql.fehler();
            // A student without a class or grade level in the current section yields no row, so
            // the mask can't be filled and the folder stays as it is.
            if (rs.rows.isEmpty())
                return {};
            const QVariantList &r = rs.rows.at(0);
            QString pfad, neuName;
            try {
                DateinameAusMaske(
                    dateimaske, QStringLiteral("_"), QString(), pfad, neuName,
                    DokumentenOrdnerTeil(abschnitt), DokumentenOrdnerTeil(jahr), r.at(3).toDate(),
                    DokumentenOrdnerTeil(r.at(5).toString()), DokumentenOrdnerTeil(r.at(4).toString()),
                    DokumentenOrdnerTeil(r.at(2).toString()), DokumentenOrdnerTeil(r.at(1).toString()));
            } catch (const EUtilError &e) {
                // The same mask serves all students, so its error is reported once and ends the
                // run instead of being repeated for each of them.
                aufruf.lauf.befunde() << e.message();
                ende = true;
                return {};
            }
            const QString alt = r.at(0).toString().trimmed();
            if (neuName.isEmpty())
                return {};
            const QString neuPfad = DokumentenPfadImHauptverzeichnis(wurzel, neuName);
            // Resolved paths are compared, not the stored text, because the column holds a
            // relative path with backslashes.
            if (!alt.isEmpty() && neuPfad == DokumentenPfadImHauptverzeichnis(wurzel, alt))
                return {};
            if (neuPfad.isEmpty()) {
                aufruf.lauf.befunde()
                    << hilfe::SchuelerName(c, sid) + QStringLiteral(": ") + dvAusserhalb(neuName);
                return {};
            }
            QString umbenannt; // the old folder, when it was moved atomically
            // A student with no stored folder skips this block: only the column is written and no
            // folder is created.
            if (!alt.isEmpty()) {
                const QString altPfad = DokumentenPfadImHauptverzeichnis(wurzel, alt);
                if (altPfad.isEmpty()) {
                    aufruf.lauf.befunde()
                        << hilfe::SchuelerName(c, sid) + QStringLiteral(": ") + dvAusserhalb(alt);
                    return {};
                }
                // A refusal comes before any change to disk or database. An empty frage means that
                // the move goes ahead without asking.
                if (einzeln && frage && !frage(altPfad, neuPfad)) {
                    ende = true;
                    return {};
                }
                if (QFileInfo(altPfad).isDir()) {
                    // Renaming needs an existing parent folder and a free target. If the target
                    // already exists or the rename fails, for instance between two drives, the
                    // documents are copied instead.
                    if (!QFileInfo::exists(neuPfad) && QDir().mkpath(QFileInfo(neuPfad).absolutePath()) &&
                        QDir().rename(altPfad, neuPfad)) {
                        umbenannt = altPfad;
                    } else {
                        // the old folder goes only after a complete, checked copy
                        if (!dvKopieren(altPfad, neuPfad))
                            return QStringLiteral(
                                       "Dokumente von \"%1\" konnten nicht nach \"%2\" kopiert werden")
                                .arg(altPfad, neuPfad);
                        dvLoeschen(altPfad);
                    }
                } else {
                    // The stored folder is missing on disk, so there is nothing to move and an
                    // empty one is created under the new name.
                    QDir().mkpath(neuPfad);
                }
            }
            // Windows clients share the column: the relative part with backslashes, stored as it is
            QString relativ = neuPfad.mid(wurzel.size() + 1);
            // With the main directory "D:/Dok" (6 characters) and "D:/Dok/10a/M", cutting at 7
            // also drops the slash and leaves "10a/M", stored as "10a\M".
            relativ.replace(QLatin1Char('/'), QLatin1Char('\\'));
            if (!sql.exec(QStringLiteral("update Schueler set Dokumentenverzeichnis=? where ID=?"),
                          {relativ, sid})) {
                // umbenannt is filled only after a rename. Renaming back makes the disk match the
                // old name that the column still holds.
                if (!umbenannt.isEmpty())
                    QDir().rename(neuPfad, umbenannt);
                return sql.fehler();
            }
            return {};
        });
}

// Both paths go in through one arg call, so a "%2" occurring in the old path is not taken for a
// placeholder.
QString DokumentenOrdnerFrage(const QString &alt, const QString &neu)
{
    return QStringLiteral("Dokumentenverzeichnis von \"%1\" in \"%2\" ändern?").arg(alt, neu);
}

} // namespace groups
