/*
 * Reads the students named in Schueler_IDs with one query, turns each row into one line of text
 * and hands the finished text to programme::TextSchreiben in one piece. On the way KlasseTeilen
 * splits the class name and Staatsangehoerigkeit reduces the nationality key to one of three
 * groups. The caller fills Schueler_IDs before calling ExportSchreiben. The count behind Anzahl is
 * cleared at the start and set last, so it stays 0 after a failed run.
 */
#include "exports/programmes/vantrelexport.h"

#include <QDate>
#include <QTextStream>

#include "core/db/connection.h"
#include "core/util/textfunctions.h"

const QStringList &TVantrelExport::Nationalitaeten()
{
    static const QStringList l{
        QStringLiteral("124"), QStringLiteral("125"), QStringLiteral("126"), QStringLiteral("127"),
        QStringLiteral("128"), QStringLiteral("129"), QStringLiteral("134"), QStringLiteral("168"),
        QStringLiteral("135"), QStringLiteral("137"), QStringLiteral("139"), QStringLiteral("142"),
        QStringLiteral("143"), QStringLiteral("145"), QStringLiteral("148"), QStringLiteral("151"),
        QStringLiteral("152"), QStringLiteral("153"), QStringLiteral("154"), QStringLiteral("157"),
        QStringLiteral("155"), QStringLiteral("131"), QStringLiteral("161"), QStringLiteral("164"),
        QStringLiteral("165")};
    return l;
}

QString TVantrelExport::Staatsangehoerigkeit(const QString &staatKrz)
{
    // An empty key passes neither this test nor the next one and ends as "3".
    if (staatKrz == QLatin1String("000"))
        return QStringLiteral("1");
    if (!staatKrz.isEmpty() && Nationalitaeten().contains(staatKrz, Qt::CaseInsensitive))
        return QStringLiteral("2");
    return QStringLiteral("3");
}

void TVantrelExport::KlasseTeilen(const QString &klasse, QString &stufe, QString &parallel)
{
    int i = 0;
    // Only the digits 0 to 9 count: "10b" gives "10" and "b", while "EF" gives an empty stufe and
    // "EF".
    while (i < klasse.size() && klasse.at(i) >= QLatin1Char('0') && klasse.at(i) <= QLatin1Char('9'))
        ++i;
    stufe = klasse.left(i);
    parallel = klasse.mid(i, 255);
}

bool TVantrelExport::ExportSchreiben(const QString &datei, QString *fehler)
{
    m_anzahl = 0;
    if (Schueler_IDs.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Die Schülerliste ist leer.");
        return false;
    }
    // One placeholder per ID keeps the markers and the bound values equal in number: three IDs
    // give "in (?,?,?)".
    QStringList marken;
    QVariantList werte;
    for (qint64 id : Schueler_IDs) {
        marken << QStringLiteral("?");
        werte << id;
    }
    db::ResultSet rs;
    // The term's current row only: a class change within the term leaves a second row.
    if (!m_conn.select(
            QStringLiteral(
                "select S.Name, S.Vorname, S.Geburtsdatum, S.Geschlecht, S.StaatKrz, SJA.Jahr as "
                "AktSchuljahr, K.Klasse, LA.Foerderschwerpunkt_ID from Schueler S, "
                "SchuelerLernabschnittsdaten LA, Klassen K, Schuljahresabschnitte SJA where S.ID in (%1) "
                "and LA.Schueler_ID=S.ID and LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                "and LA.WechselNr=0 and K.ID=LA.Klassen_ID and SJA.ID=S.Schuljahresabschnitts_ID order by "
                "S.Name, S.Vorname")
                .arg(marken.join(QLatin1Char(','))),
            rs, werte)) {
        if (fehler)
            *fehler = QStringLiteral("Die Schülerdaten konnten nicht gelesen werden: %1")
                          .arg(m_conn.lastErrorText());
        return false;
    }
    QString text;
    QTextStream aus(&text);
    aus << QStringLiteral(
        "Nachname;Vorname;Geburtsdatum;Schuljahr;Klasse;Parallelität;Geschlecht;Anmerkungen;"
        "Staatsangehörigkeit;Förderbedarf\r\n");
    // NULL and a column the row does not have both become an empty text, so the line keeps its
    // columns.
    const auto wert = [](const QVariant &v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); };
    const int gesamt = int(rs.rows.size());
    for (int i = 0; i < gesamt; ++i) {
        const QVariantList &r = rs.rows.at(i);
        const QString name = wert(r.value(0));
        if (Status)
            Status(name);
        QString geburt;
        const QVariant g = r.value(2);
        if (g.isValid() && !g.isNull()) {
            // Text columns (SQLite) hold "yyyy-MM-dd" with or without a time.
            const QDate d = g.typeId() == QMetaType::QString
                                ? QDate::fromString(g.toString().left(10), QStringLiteral("yyyy-MM-dd"))
                                : g.toDate();
            // A date that cannot be read leaves the field empty and does not stop the export.
            geburt = d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        }
        const int jahr = r.value(5).toInt();
        QString stufe, parallel;
        KlasseTeilen(wert(r.value(6)), stufe, parallel);
        const QVariant foerder = r.value(7);
        WriteCsvValue(aus, name, false);
        WriteCsvValue(aus, wert(r.value(1)), false);
        WriteCsvValue(aus, geburt, false);
        // The school year is written from its first year: 2024 becomes "2024/2025".
        WriteCsvValue(aus, QStringLiteral("%1/%2").arg(jahr).arg(jahr + 1), false);
        WriteCsvValue(aus, stufe, false);
        WriteCsvValue(aus, parallel, false);
        WriteCsvValue(aus, programme::GeschlechtText(r.value(3), false), false);
        // Nothing is exported for "Anmerkungen", but the empty value must stay so that the later
        // values remain under their headings.
        WriteCsvValue(aus, QString(), false);
        WriteCsvValue(aus, Staatsangehoerigkeit(wert(r.value(4)).trimmed()), false);
        // Whether a Foerderschwerpunkt_ID is present decides between "ja" and "nein"; which one it
        // is does not matter.
        WriteCsvValue(aus,
                      foerder.isValid() && !foerder.isNull() ? QStringLiteral("ja") : QStringLiteral("nein"),
                      true);
        if (Fortschritt)
            Fortschritt(i + 1, gesamt);
    }
    // The stream may still hold buffered output, so it is flushed before text is used.
    aus.flush();
    if (!programme::TextSchreiben(datei, text, fehler))
        return false;
    // Set only once the text has been written; a failed write therefore leaves the count at 0.
    m_anzahl = gesamt;
    return true;
}
