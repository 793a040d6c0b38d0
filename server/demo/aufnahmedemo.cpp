/*
 * Writes two text files as another system would deliver them, one with admissions to receiving
 * schools and one with grade 10 examination results, using students from the database. A count of
 * name, first name and birth date is built first, and both files take only students whose key
 * occurs once. Each file is skipped if it already exists, so a repeated call leaves earlier files
 * alone and reports only the paths it wrote. Missing school data, a failed main query or a failed
 * write ends the function with false, while a lack of suitable grade rows is no error.
 */
#include "server/demo/aufnahmedemo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include "core/db/connection.h"
#include "server/privatefiles.h"

namespace ovrak::demo {

namespace aufnahmedemo_detail {

QString datum(const QVariant &v)
{
    // Accepts a date as well as text: "2009-03-14 00:00:00" is cut to ten characters and becomes
    // 14.03.2009. A value that is neither gives an empty string.
    const QDate d = v.toDate().isValid() ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

bool hatUmlautGross(const QString &s)
{
    // The code points are those of Ä, Ö and Ü; small umlauts and ß do not count.
    return s.contains(QChar(0xC4)) || s.contains(QChar(0xD6)) || s.contains(QChar(0xDC));
}

} // namespace aufnahmedemo_detail

using namespace aufnahmedemo_detail;

bool writeOutsideImportFiles(db::Connection &c, const QString &folder, QStringList *geschrieben,
                             QString *error)
{
    const QString schulnr =
        c.scalar(QStringLiteral("SELECT SchulNr FROM EigeneSchule ORDER BY ID")).toString().trimmed();
    const QVariant akt =
        c.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule ORDER BY ID"));
    // The school number is part of both file names. The current term is only tested for being set,
    // since the queries take it from each student's own row.
    if (schulnr.isEmpty() || akt.isNull()) {
        if (error)
            *error = QStringLiteral("Die eigene Schule der Demo fehlt.");
        return false;
    }
    makePrivateFolder(folder);
    const QDir ordner(folder);

    // Active students in a class of the current term, as the import finds them.
    db::ResultSet rs;
    if (!c.select(
            QStringLiteral("SELECT S.Name, S.Vorname, S.Geburtsdatum, J.ASDJahrgang, S.ID FROM Schueler S "
                           "JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID = S.ID AND "
                           "A.Schuljahresabschnitts_ID = S.Schuljahresabschnitts_ID AND A.WechselNr = 0 "
                           "JOIN Klassen K ON K.ID = A.Klassen_ID LEFT JOIN EigeneSchule_Jahrgaenge J ON "
                           "J.ID = A.Jahrgang_ID WHERE S.Status = 2 AND S.Geloescht = '-' AND "
                           "S.Geburtsdatum IS NOT NULL ORDER BY S.ID"),
            rs)) {
        if (error)
            *error = c.lastErrorText();
        return false;
    }

    // The import finds a student by name, first name and birth date among every student with a
    // record of the current term: only students that key names once go into the files.
    QHash<QString, int> schluessel;
    const auto schluesselVon = [](const QList<QVariant> &r) {
        return r.value(0).toString() + QLatin1Char('|') + r.value(1).toString() + QLatin1Char('|') +
               datum(r.value(2));
    };
    {
        db::ResultSet alle;
        // Wider than the query above: it has no filter on status or WechselNr. A former student
        // with the same key, or a second record of the same student in the term, raises the count
        // to 2 and keeps the key out of the files.
        c.select(
            QStringLiteral("SELECT S.Name, S.Vorname, S.Geburtsdatum FROM Schueler S JOIN "
                           "SchuelerLernabschnittsdaten A ON A.Schueler_ID = S.ID AND "
                           "A.Schuljahresabschnitts_ID = S.Schuljahresabschnitts_ID WHERE S.Geloescht = '-'"),
            alle);
        for (const auto &r : alle.rows)
            ++schluessel[schluesselVon(r)];
    }
    const auto eindeutig = [&](const QList<QVariant> &r) { return schluessel.value(schluesselVon(r)) == 1; };

    const QString aufnahmen = ordner.filePath(QStringLiteral("Aufnahmen_%1.txt").arg(schulnr));
    if (!QFile::exists(aufnahmen)) {
        // Receiving schools: two of the school's catalogue, one of the state's list only.
        QStringList schulen;
        db::ResultSet ks;
        c.select(QStringLiteral("SELECT SchulNr FROM K_Schule ORDER BY ID"), ks);
        for (const auto &r : ks.rows) {
            // Text that is no number turns into 0 and drops out with the numbers outside 100001 to
            // 200000.
            const int nr = r.value(0).toString().toInt();
            if (nr > 100000 && nr <= 200000 && schulen.size() < 2)
                schulen << QString::number(nr);
        }
        // Added unconditionally, so the list is never empty and the modulo further down cannot
        // divide by zero.
        schulen << QStringLiteral("100023");
        // Students whose names carry umlauts in capitals first: their UTF-8 bytes are the hard case.
        QList<int> wahl;
        // The first loop takes up to three students with capital umlauts, the second fills up to
        // five with any others. With fewer suitable students the file is simply shorter.
        for (int i = 0; i < rs.rows.size() && wahl.size() < 3; ++i)
            if (eindeutig(rs.rows.at(i)) &&
                hatUmlautGross(rs.rows.at(i).value(0).toString() + rs.rows.at(i).value(1).toString()))
                wahl << i;
        for (int i = 0; i < rs.rows.size() && wahl.size() < 5; ++i)
            if (!wahl.contains(i) && eindeutig(rs.rows.at(i)))
                wahl << i;
        QStringList zeilen{QStringLiteral("Nachname|Vorname|Geburtsdatum|Schulnummer|Aufnahmedatum")};
        const QDate wechsel(QDate::currentDate().year(), 8, 1);
        // The schools are dealt out in turn: with three schools, five students get the first,
        // second, third, first and second.
        for (int k = 0; k < wahl.size(); ++k) {
            const auto &r = rs.rows.at(wahl.at(k));
            zeilen << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(r.value(0).toString(), r.value(1).toString(), datum(r.value(2)),
                               schulen.at(k % schulen.size()),
                               wechsel.toString(QStringLiteral("dd.MM.yyyy")));
        }
        if (!writePrivateTextFile(aufnahmen, zeilen, util::TextEncoding::Utf8, error))
            return false;
        if (geschrieben)
            *geschrieben << aufnahmen;
    }

    const QString zp10 = ordner.filePath(QStringLiteral("ZP10_%1.txt").arg(schulnr));
    // The admissions file is finished at this point, so leaving here still counts as success.
    if (QFile::exists(zp10))
        return true;
    db::ResultSet noten;
    if (!c.select(
            QStringLiteral("SELECT S.Name, S.Vorname, S.Geburtsdatum, F.FachKrz, L.NotenKrz FROM Schueler S "
                           "JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID = S.ID AND "
                           "A.Schuljahresabschnitts_ID = S.Schuljahresabschnitts_ID AND A.WechselNr = 0 "
                           "JOIN Klassen K ON K.ID = A.Klassen_ID "
                           "JOIN EigeneSchule_Jahrgaenge J ON J.ID = A.Jahrgang_ID "
                           "JOIN SchuelerLeistungsdaten L ON L.Abschnitt_ID = A.ID "
                           "JOIN EigeneSchule_Faecher F ON F.ID = L.Fach_ID "
                           "WHERE S.Status = 2 AND S.Geloescht = '-' AND S.Geburtsdatum IS NOT NULL AND "
                           "J.ASDJahrgang = '10' AND F.FachKrz IN ('D', 'M', 'E') AND F.Sichtbar = '+' "
                           "ORDER BY S.Name, S.Vorname, S.ID, F.FachKrz"),
            noten)) {
        if (error)
            *error = c.lastErrorText();
        return false;
    }
    if (noten.rows.isEmpty())
        return true;
    QStringList zeilen{
        QStringLiteral("Nachname;Vorname;Geburtsdatum;Fach;Abschlussnote;Vornote;Schriftlich;Muendlich")};
    int n = 0;
    QSet<QString> gesehen; // one line per student and subject, also where a subject has two grade rows
    // The key of student and subject lets the first grade row win. n counts only lines that are
    // kept, so skipped rows do not disturb the pattern of the grades.
    for (const auto &r : noten.rows) {
        const QString k = schluesselVon(r) + QLatin1Char('|') + r.value(3).toString();
        if (!eindeutig(r) || gesehen.contains(k))
            continue;
        gesehen.insert(k);
        // A grade of the demo ("2+", "3-") becomes the whole grade; the written one lies a step off.
        int vornote = r.value(4).toString().left(1).toInt();
        // An empty or non-numeric grade reads as 0 and is replaced by 3, so that each line has a
        // whole grade from 1 to 6.
        if (vornote < 1 || vornote > 6)
            vornote = 3;
        // The written grade is one better, equal or one worse in turn, held within 1 to 6: a 1
        // with n = 0 would give 0 and stays 1.
        const int schriftlich = qBound(1, vornote + (n % 3) - 1, 6);
        const bool muendlich = n % 4 == 0;
        // Every fourth line has an oral examination and ends on the Vornote. Otherwise the mean is
        // taken and a half goes to the higher number: Vornote 3 with written 4 gives (3 + 4 + 1) /
        // 2 = 4.
        const int abschluss = muendlich ? vornote : (vornote + schriftlich + 1) / 2;
        QStringList f{r.value(0).toString(),       r.value(1).toString(),      datum(r.value(2)),
                      r.value(3).toString(),       QString::number(abschluss), QString::number(vornote),
                      QString::number(schriftlich)};
        // The oral grade is one better than the Vornote, but at best 1. Lines without it end after
        // seven fields, although the header names eight.
        if (muendlich)
            f << QString::number(qBound(1, vornote - 1, 6));
        zeilen << f.join(QLatin1Char(';'));
        ++n;
    }
    // Only the header is left when no student was unique, and then no file is created.
    if (zeilen.size() == 1)
        return true;
    if (!writePrivateTextFile(zp10, zeilen, util::TextEncoding::Utf8, error))
        return false;
    if (geschrieben)
        *geschrieben << zp10;
    return true;
}

} // namespace ovrak::demo
