/*
 * Creates the students' document folders in bulk. The wanted statuses become a placeholder list
 * for one select; for each row found, a folder name is built from the mask, checked against the
 * main folder, created if needed, and its relative part written to the student's row. A folder
 * that is refused or cannot be made is noted and the loop goes on, while a mask or database error
 * ends it with the counts gathered so far.
 */
#include "mainwindow/options/dokumentenordneranlage.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "core/db/connection.h"
#include "core/util/fileutils.h"
#include "core/util/schoolfunctions.h"
#include "core/util/utilerrors.h"
#include "mainwindow/dokumentenordner.h"

namespace optionen {

namespace {

// The birth date may arrive as text with a time behind it: "2008-03-14 00:00:00" does not convert
// as a date, but its first ten characters parse as 2008-03-14. Null or unreadable values yield an
// invalid QDate.
QDate alsDatum(const QVariant &v)
{
    QDate d = v.toDate();
    if (!d.isValid())
        d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d;
}

} // namespace

QList<int> OrdnerAnlageStatus(const TOrdnerAnlageAuftrag &auftrag)
{
    QList<int> status{2};
    if (auftrag.NeuaufnahmeUndWarteliste)
        status << 0 << 1;
    if (auftrag.Abgaenger)
        status << 8 << 9;
    return status;
}

TOrdnerAnlageErgebnis DokumentenordnerAnlegen(db::Connection &conn, const TOrdnerAnlageAuftrag &auftrag,
                                              const std::function<void(int, int)> &fortschritt)
{
    TOrdnerAnlageErgebnis r;
    const QList<int> status = OrdnerAnlageStatus(auftrag);
    QStringList platzhalter;
    QVariantList params;
    // One placeholder per status keeps the text and the bound values in step: with both flags set
    // the list is 2, 0, 1, 8, 9, giving five marks, and the "-" for Geloescht follows as the sixth
    // value.
    for (int s : status) {
        platzhalter << QStringLiteral("?");
        params << s;
    }
    params << QStringLiteral("-");
    // Students with a stored folder are left out, so a run after a broken one picks up just the
    // remaining ones.
    const QString sql =
        QStringLiteral(
            "select S.ID, S.Name, S.Vorname, S.Geburtsdatum, K.Klasse, J.ASDJahrgang "
            "from Schueler S, SchuelerLernabschnittsdaten LA, Klassen K, EigeneSchule_Jahrgaenge J "
            "where S.Status in (%1) and S.Geloescht=? and S.Dokumentenverzeichnis is null "
            "and LA.Schueler_ID=S.ID and LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
            "and LA.WechselNr=0 and (LA.Hochrechnung=0 or LA.Hochrechnung is null) "
            "and K.ID=LA.Klassen_ID and J.ID=LA.Jahrgang_ID order by S.ID")
            .arg(platzhalter.join(QLatin1Char(',')));
    db::ResultSet rows;
    if (!conn.select(sql, rows, params)) {
        r.Fehler = conn.lastErrorText();
        return r;
    }
    // Normalised once before the loop, because its length is used below to cut the relative part
    // off.
    const QString root = QDir::cleanPath(NormalizePath(auftrag.Hauptverzeichnis));
    using mainwindow::DokumentenOrdnerTeil;
    for (const QVariantList &row : rows.rows) {
        ++r.Schueler;
        const int id = row.value(0).toInt();
        const QString name = row.value(1).toString();
        const QString vorname = row.value(2).toString();
        QString pfad;
        QString ordner;
        try {
            DateinameAusMaske(auftrag.Dateimaske, QStringLiteral("_"), QString(), pfad, ordner,
                              DokumentenOrdnerTeil(auftrag.Abschnitt),
                              DokumentenOrdnerTeil(auftrag.Schuljahr), alsDatum(row.value(3)),
                              DokumentenOrdnerTeil(row.value(5).toString()),
                              DokumentenOrdnerTeil(row.value(4).toString()), DokumentenOrdnerTeil(vorname),
                              DokumentenOrdnerTeil(name));
        } catch (const EUtilError &e) {
            r.Fehler = e.message();
            break;
        }
        // Every part is a plain folder name; the whole must still stay below the main folder.
        const QString absolut = mainwindow::DokumentenPfadImHauptverzeichnis(root, ordner);
        if (absolut.isEmpty()) {
            r.Uebersprungen << QStringLiteral("%1, %2 (ID %3): der Ordner \"%4\" liegt außerhalb des "
                                              "Dokumentenverzeichnisses und wird nicht angelegt.")
                                   .arg(name, vorname)
                                   .arg(id)
                                   .arg(ordner);
        } else {
            // An existing folder is not counted as created but is still stored; a file of that
            // name fails the isDir test and ends in the skipped list.
            if (!QFileInfo::exists(absolut) && QDir().mkpath(absolut))
                ++r.Angelegt;
            if (QFileInfo(absolut).isDir()) {
                // Windows clients share the column: the relative part with backslashes.
                QString relativ = absolut.mid(root.size() + 1);
                // With root /srv/dok and folder /srv/dok/5a/Meier, the nine characters cut off
                // above leave 5a/Meier, stored as 5a\Meier.
                relativ.replace(QLatin1Char('/'), QLatin1Char('\\'));
                if (!conn.execute(QStringLiteral("update Schueler set Dokumentenverzeichnis=? where ID=?"),
                                  {relativ, id})) {
                    r.Fehler = conn.lastErrorText();
                    break;
                }
                ++r.Gespeichert;
            } else {
                r.Uebersprungen << QStringLiteral("%1, %2 (ID %3): der Ordner \"%4\" konnte nicht angelegt "
                                                  "werden.")
                                       .arg(name, vorname)
                                       .arg(id)
                                       .arg(absolut);
            }
        }
        if (fortschritt)
            fortschritt(r.Schueler, int(rows.rows.size()));
    }
    return r;
}

} // namespace optionen
