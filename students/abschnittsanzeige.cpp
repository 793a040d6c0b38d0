/*
 * Builds two display texts purely from the values passed in: a legend from level texts and a sum
 * line from absence records.
 */
#include "students/abschnittsanzeige.h"

#include <QLocale>

namespace abschnittsanzeige {

QString KompetenzStufenText(const QStringList &texte, bool stufe5)
{
    // value(i) yields an empty text for a missing entry, so a short list needs no check, and only
    // a copy loses its "#".
    const auto stufe = [&texte](int i) { return texte.value(i).remove(u'#'); };
    if (stufe(0).isEmpty())
        return QString();
    QString text = QStringLiteral("1: %1, 2: %2, 3: %3, 4: %4").arg(stufe(0), stufe(1), stufe(2), stufe(3));
    if (stufe5)
        text += QStringLiteral(", 5: %1").arg(stufe(4));
    return text;
}

QString FehlstundenSummenText(const QList<TFehlEintrag> &eintraege)
{
    double summe = 0, unentschuldigt = 0;
    for (const TFehlEintrag &e : eintraege) {
        summe += e.Stunden;
        if (!e.Entschuldigt)
            unentschuldigt += e.Stunden;
    }
    const QLocale de(QLocale::German);
    return QStringLiteral("Summe: %1 Stunden, davon unentschuldigt: %2")
        .arg(de.toString(summe, 'g', 10), de.toString(unentschuldigt, 'g', 10));
}

} // namespace abschnittsanzeige
