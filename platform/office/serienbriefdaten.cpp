/*
 * Splits lines of a separated text file into values and builds the field names and records of a
 * mail merge from them. The first line that is not blank goes through the splitter and becomes the
 * header. Every later line that is not blank goes through the same splitter and becomes one
 * record. The header's length fixes the width of the records, so it has to be read first.
 */
#include "platform/office/serienbriefdaten.h"

#include "core/util/ansitextfile.h"

namespace office {

QStringList TextZeileTeilen(const QString &zeile, const QString &trenner, const QString &begrenzer)
{
    QStringList felder;
    // Without this exit an empty separator would match at every position and i would never
    // advance.
    if (trenner.isEmpty())
        return {zeile};
    QString feld;
    qsizetype i = 0;
    const qsizetype n = zeile.size();
    while (true) {
        feld.clear();
        if (!begrenzer.isEmpty() && zeile.mid(i, begrenzer.size()) == begrenzer) {
            // A delimited value ends at a delimiter followed by the separator or the line end.
            i += begrenzer.size();
            while (i < n) {
                if (zeile.mid(i, begrenzer.size()) == begrenzer) {
                    // The doubled delimiter is tested before the closing one. With ; and ", the
                    // line "a""b";c gives a"b and c. A single delimiter followed by other text
                    // stays in the value.
                    if (zeile.mid(i + begrenzer.size(), begrenzer.size()) == begrenzer) {
                        feld += begrenzer;
                        i += 2 * begrenzer.size();
                        continue;
                    }
                    const qsizetype nach = i + begrenzer.size();
                    if (nach >= n || zeile.mid(nach, trenner.size()) == trenner) {
                        i = nach;
                        break;
                    }
                }
                feld += zeile.at(i++);
            }
            // Anything between the closing delimiter and the separator belongs to the value.
            while (i < n && zeile.mid(i, trenner.size()) != trenner)
                feld += zeile.at(i++);
        } else {
            while (i < n && zeile.mid(i, trenner.size()) != trenner)
                feld += zeile.at(i++);
        }
        felder << feld;
        if (i >= n)
            break;
        i += trenner.size(); // the separator
        // A separator at the line end still opens a last, empty value: a; gives a and an empty
        // string.
        if (i >= n) {
            felder << QString();
            break;
        }
    }
    return felder;
}

bool SerienbriefDatenLesen(const QString &datei, const QString &trenner, const QString &begrenzer,
                           TSerienbriefDaten &daten, QString *fehler)
{
    // Cleared first, so a failed read leaves no records of an earlier file behind.
    daten = {};
    QStringList zeilen;
    QString grund;
    if (!util::AnsiTextFile::read(datei, zeilen, &grund)) {
        if (fehler)
            *fehler = grund;
        return false;
    }
    while (!zeilen.isEmpty() && zeilen.first().trimmed().isEmpty())
        zeilen.removeFirst();
    if (zeilen.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei \"%1\" enthält keine Kopfzeile mit Feldnamen.").arg(datei);
        return false;
    }
    for (const QString &name : TextZeileTeilen(zeilen.takeFirst(), trenner, begrenzer))
        daten.Felder << name.trimmed();
    for (const QString &zeile : std::as_const(zeilen)) {
        if (zeile.trimmed().isEmpty())
            continue;
        QStringList werte = TextZeileTeilen(zeile, trenner, begrenzer);
        // Short records are filled up and long ones cut, so a value's index is always valid as a
        // column index. With three columns, a;b becomes a, b and empty, and a;b;c;d loses d.
        while (werte.size() < daten.Felder.size())
            werte << QString();
        daten.Datensaetze << werte.mid(0, daten.Felder.size());
    }
    return true;
}

} // namespace office
