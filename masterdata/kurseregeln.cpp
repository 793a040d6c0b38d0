/*
 * Derives the captions, filter arguments, enable states and grade-level texts of the course editor
 * from plain values, without a window or a database. The functions don't depend on one another and
 * can be called in any order. The only state that changes is the delete choice, whose click
 * handlers move its ticks together before their sum is read as one number.
 */
#include "masterdata/kurseregeln.h"

QString KurseJahrgangArgument(qint64 jahrgangId, bool auchOhneJahrgang)
{
    // Without a grade level the flag has no effect. ID 5 gives "$5" with the flag and "5" without
    // it.
    if (jahrgangId <= 0)
        return QStringLiteral("$");
    return (auchOhneJahrgang ? QStringLiteral("$") : QString()) + QString::number(jahrgangId);
}

QStringList KurseSortierungen()
{
    return {QStringLiteral("Jahrgang, Kurs-Bez."), QStringLiteral("Jahrgang, Sortierung"),
            QStringLiteral("Jahrgänge, Kurs-Bez."), QStringLiteral("Jahrgänge, Sortierung")};
}

bool KurseNeuSortierenFrei(int sortierArt)
{
    return sortierArt == 1;
}

TKurseFreigaben KurseFreigaben(bool nurLesen)
{
    return {!nurLesen, !nurLesen, !nurLesen, !nurLesen};
}

void TKurseLoeschWahl::KursGeklickt(bool an)
{
    kurs = an;
    if (an) {
        // Deleting the course includes the students' link to it, so that tick is set and locked.
        zuordnung = true;
        zuordnungFrei = false;
    } else {
        zuordnungFrei = true;
    }
}

void TKurseLoeschWahl::FachGeklickt(bool an)
{
    fach = an;
    if (an) {
        zuordnung = true;
        zuordnungFrei = false;
    } else {
        // Unticking the subject rows frees the link only when the course isn't ticked, because a
        // ticked course still holds it.
        zuordnungFrei = !kurs;
    }
}

int TKurseLoeschWahl::LoeschArt() const
{
    // The ticks add up as bits: the initial state gives 1 + 2 = 3, and link plus subject rows
    // without the course give 2 + 4 = 6.
    return (kurs ? 1 : 0) + (zuordnung ? 2 : 0) + (fach ? 4 : 0);
}

QString KurseTitel(TSchulForm sf)
{
    return sf == sfG ? QStringLiteral("LernGruppen/Kurse bearbeiten") : QStringLiteral("Kurse bearbeiten");
}

QString NeuerKursTitel(TSchulForm sf)
{
    return sf == sfG ? QStringLiteral("Neue Lerngruppe anlegen") : QStringLiteral("Neuen Kurs anlegen");
}

QString NeuerKursBezeichnung(TSchulForm sf)
{
    return sf == sfG ? QStringLiteral("Lerngruppe") : QStringLiteral("Kursbezeichnung");
}

QString KursJahrgaengeTitel(int markiert, const QString &kurzBez)
{
    return markiert > 1 ? QStringLiteral("Jahrgänge für ausgewählte Kurse")
                        : QStringLiteral("Jahrgänge für Kurs \"%1\"").arg(kurzBez);
}

QString KursJahrgaengePreselect(const QString &jahrgaenge, qint64 jahrgangId)
{
    const QString liste = jahrgaenge.trimmed();
    if (!liste.isEmpty())
        return liste;
    return jahrgangId > 0 ? QString::number(jahrgangId) : QString();
}

QString KursAlleJahrgaenge(const QString &jahrgaenge, qint64 jahrgangId,
                           const QList<QPair<qint64, QString>> &sichtbare)
{
    QString liste = jahrgaenge.trimmed();
    // A list may be framed by commas. Without stripping them, ",5," would not equal the single
    // grade level 5 below and would be shown as several.
    while (liste.startsWith(QLatin1Char(',')))
        liste.remove(0, 1);
    while (liste.endsWith(QLatin1Char(',')))
        liste.chop(1);
    if (liste.isEmpty() || liste == QString::number(jahrgangId))
        return {};
    QStringList namen;
    for (const QString &teil : liste.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool zahl = false;
        const qint64 id = teil.trimmed().toLongLong(&zahl);
        // Elements that aren't numbers, like IDs missing from the visible list, are passed over,
        // so the text can name fewer grade levels than the course has.
        if (!zahl)
            continue;
        for (const auto &[sid, krz] : sichtbare)
            if (sid == id) {
                namen << krz;
                break;
            }
    }
    return namen.join(QLatin1Char(','));
}

bool KurseAbschnittGueltig(const QString &text, qint64 &id)
{
    bool zahl = false;
    // The ID is overwritten even when the text is refused; text that isn't a number leaves 0.
    id = text.trimmed().toLongLong(&zahl);
    return zahl && id > 0;
}

const QList<TFortschreibungsart> &Fortschreibungsarten()
{
    static const QList<TFortschreibungsart> arten{
        {QLatin1Char('K'), "Komplett", "Komplett"},
        {QLatin1Char('D'), "Nur Definiton, Jg. hochschreiben", "Nur Definiton, JG. hochSchreiben"},
        {QLatin1Char('B'), "Nur Definition, Jg. beibehalten", "Nur Definiton, JG. beibehalten"},
        {QLatin1Char('N'), "Keine", "Keine"}};
    return arten;
}
