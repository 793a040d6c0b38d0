/*
 * Builds a semicolon-separated lesson file from the grade rows of the school's current term. One
 * query groups and sorts the rows, and a single pass over the result picks the classes and keeps
 * one line per class and subject. The pass relies on the sort order of the query. Both output
 * pointers may be null.
 */
#include "server/demo/uvddemo.h"

#include <QDir>
#include <QFile>

#include "core/db/connection.h"
#include "server/privatefiles.h"

namespace ovrak::demo {

bool writeUvdFile(db::Connection &c, const QString &folder, QStringList *geschrieben, QString *error)
{
    const QString pfad = QDir(folder).filePath(QStringLiteral("UVD.TXT"));
    // An existing file counts as success but is not added to the list of written files.
    if (QFile::exists(pfad))
        return true;
    const QVariant akt = c.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule"));
    // Per class and subject one line: the most frequent course kind, teacher and hours of its rows.
    db::ResultSet rs;
    // The left joins keep a lesson whose course kind or teacher is not found; that field is then
    // empty in the file.
    if (!c.select(
            QStringLiteral(
                "SELECT K.ASDKlasse, J.SekStufe, KA.KursartAllg, L.Wochenstunden, F.StatistikKrz, F.FachKrz, "
                "T.LIDKrz, COUNT(*) AS N FROM SchuelerLeistungsdaten L "
                "JOIN SchuelerLernabschnittsdaten A ON A.ID = L.Abschnitt_ID AND A.WechselNr = 0 "
                "JOIN Klassen K ON K.ID = A.Klassen_ID "
                "JOIN EigeneSchule_Jahrgaenge J ON J.ID = K.Jahrgang_ID "
                "JOIN EigeneSchule_Faecher F ON F.ID = L.Fach_ID "
                "LEFT JOIN EigeneSchule_Kursart KA ON KA.Kursart = L.Kursart "
                "LEFT JOIN K_Lehrer T ON T.ID = L.Fachlehrer_ID "
                "WHERE A.Schuljahresabschnitts_ID = ? AND K.ASDKlasse IS NOT NULL AND K.Sichtbar = '+' "
                "AND F.Sichtbar = '+' "
                "GROUP BY K.ASDKlasse, J.SekStufe, KA.KursartAllg, L.Wochenstunden, F.StatistikKrz, "
                "F.FachKrz, T.LIDKrz ORDER BY K.ASDKlasse, F.FachKrz, N DESC"),
            rs, {akt})) {
        if (error)
            *error = c.lastErrorText();
        return false;
    }
    QStringList zeilen{QStringLiteral("Klasse;Kursart;wostd;Fach;Fachintern;Lehrer")};
    QStringList klassen;
    bool oben = false;
    QString letzte;
    for (const auto &r : rs.rows) {
        const QString klasse = r.value(0).toString();
        const bool sII = r.value(1).toString().toUpper().startsWith(QLatin1String("SII"));
        // A class once admitted keeps all its rows. The size less the upper-stage class is the
        // number of lower-stage classes: with four classes and one of them upper, three lower ones
        // are in and a fourth is passed over.
        if (!klassen.contains(klasse)) {
            // Three lower-stage classes and one upper-stage class are enough to try it.
            if ((sII && oben) || (!sII && klassen.size() - (oben ? 1 : 0) >= 3))
                continue;
            klassen << klasse;
            oben = oben || sII;
        }
        const QString schluessel = klasse + QLatin1Char('|') + r.value(5).toString();
        // The rows of a class and subject follow each other with the highest count first, so
        // comparing with the last key is enough. Of two teachers with 20 and 3 rows only the one
        // with 20 is written.
        if (schluessel == letzte)
            continue;
        letzte = schluessel;
        // Hours are written with a decimal comma: 4 becomes "4,0", and a missing value stays
        // empty.
        const QString stunden =
            r.value(3).isNull() ? QString() : r.value(3).toString() + QStringLiteral(",0");
        zeilen << QStringList{QLatin1Char('"') + klasse + QLatin1Char('"'),
                              r.value(2).toString(),
                              stunden,
                              r.value(4).toString(),
                              r.value(5).toString(),
                              r.value(6).toString()}
                      .join(QLatin1Char(';'));
    }
    // A class the school does not have: the import lists it.
    zeilen << QStringLiteral("\"99Z\";;2,0;D;D;");
    if (!writePrivateTextFile(pfad, zeilen, util::TextEncoding::Windows1252, error))
        return false;
    // Reached only after the file was written, so the list does not name a file that failed.
    if (geschrieben)
        *geschrieben << pfad;
    return true;
}

} // namespace ovrak::demo
