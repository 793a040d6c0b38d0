/*
 * Turns the raw text of exchange lines into fields, names, dates and numbers, keeping nothing
 * between calls but one compiled date pattern. The name, date and number readers trim for
 * themselves, so they also take fields that were split without trimming.
 */
#include "exchange/importtext.h"

#include <QRegularExpression>
#include <algorithm>

namespace importtext {

QStringList ZeileTrennen(const QString &zeile, int &anzahl, bool trimmen)
{
    if (zeile.isEmpty()) {
        anzahl = 0;
        return {};
    }
    // Each field is copied once, already trimmed: split and trim made two copies of every padded one.
    QStringList felder;
    felder.reserve(zeile.count(QLatin1Char('|')) + 1);
    const QStringView z(zeile);
    qsizetype von = 0;
    while (true) {
        const qsizetype bis = z.indexOf(QLatin1Char('|'), von);
        QStringView feld = z.mid(von, (bis < 0 ? z.size() : bis) - von);
        if (trimmen)
            feld = feld.trimmed();
        felder.append(feld.toString());
        if (bis < 0)
            break;
        // After a closing "|" this is the end of the line, where one more empty field is read:
        // "a|b|" gives three.
        von = bis + 1;
    }
    anzahl = int(felder.size());
    return felder;
}

void ZeileTrennen(const QString &zeile, QStringList &felder, bool trimmen)
{
    if (zeile.isEmpty()) {
        felder.clear();
        return;
    }
    const QStringView z(zeile);
    qsizetype n = 0, von = 0;
    while (true) {
        const qsizetype bis = z.indexOf(QLatin1Char('|'), von);
        QStringView feld = z.mid(von, (bis < 0 ? z.size() : bis) - von);
        if (trimmen)
            feld = feld.trimmed();
        if (n == felder.size()) {
            felder.append(feld.toString());
        } else if (feld.isEmpty()) {
            // A text that is already empty stays untouched.
            if (!felder.at(n).isEmpty())
                felder[n] = feld.toString();
        } else {
            // A text another holder shares is copied by resize() first; its holder keeps it.
            QString &f = felder[n];
            f.resize(feld.size());
            std::copy(feld.begin(), feld.end(), f.begin());
        }
        ++n;
        if (bis < 0)
            break;
        von = bis + 1;
    }
    // Drops what a longer line left behind: after "a|b|c", the line "x|y" leaves two fields.
    felder.resize(n);
}

QString NameKlasseTrennen(const QString &nameFeld, QString &klasse)
{
    const QString f = nameFeld.trimmed();
    // The first "#" separates: "Meier#5a#x" gives "Meier" and the class "5a#x".
    const qsizetype i = f.indexOf(QLatin1Char('#'));
    if (i < 0) {
        klasse.clear();
        return f;
    }
    klasse = f.mid(i + 1).trimmed();
    return f.left(i).trimmed();
}

bool DatumLesen(const QString &text, QDate &datum)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    // The pattern checks the shape alone: "31.02.2024" matches, but gives an invalid date and so
    // false, with `datum` overwritten.
    datum = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return datum.isValid();
}

bool GanzeZahl(const QString &text, int &zahl)
{
    bool ok = false;
    zahl = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace importtext
