/*
 * Exports the first three Abitur subjects of admitted students as semicolon-separated text, one
 * line per student and subject. ExportSchreiben runs one joined query, turns each row into a line
 * and asks FremdsprFortgef whether a language was continued, which may need a further query. Lines
 * are collected in memory and written at the end, so a failed read returns before the file is
 * touched.
 */
#include "exports/programmes/abiturexport.h"

#include <QLocale>

#include "core/db/connection.h"

namespace {

// The three placeholders are, in order, the deleted flag, the pattern for the school level and the
// admission flag. The column order is fixed by the Spalte enum below.
const char *kAbiturSql =
    "SELECT S.ID,S.Name, S.Vorname, S.Geschlecht, S.Status,LA.PruefOrdnung, LA.ASDSchulgliederung,"
    "F.FachKrz, F.StatistikKrz, F.IstSprache,AF.Fach_ID, AF.KursartAllg, AF.AbiFach, AF.Durchschnitt,"
    "AF.AbiPruefErgebnis,A.Note, A.Zugelassen, A.PruefungBestanden FROM Schueler S, SchuelerAbiFaecher AF, "
    "SchuelerAbitur A, EigeneSchule_Faecher F, SchuelerLernabschnittsdaten LA, EigeneSchule_Jahrgaenge J "
    "WHERE S.Status=2 AND S.Geloescht=? AND LA.Schueler_ID=S.ID "
    "AND LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND LA.WechselNr=0 AND J.ID=LA.Jahrgang_ID "
    "AND J.SekStufe LIKE ? AND F.ID=AF.Fach_ID AND A.Schueler_ID=S.ID AND AF.Schueler_ID=S.ID "
    "AND AF.AbiFach IN ('1', '2', '3') AND A.Zugelassen=? ORDER BY S.Name, S.Vorname, AF.AbiFach";

// Positions in the select list of kAbiturSql, counted from 0, so cStatistikKrz is 8. A column
// added or moved there must be added or moved here too, or values land in the wrong fields.
enum Spalte {
    cID,
    cName,
    cVorname,
    cGeschlecht,
    cStatus,
    cPruefOrdnung,
    cSGL,
    cFachKrz,
    cStatistikKrz,
    cIstSprache,
    cFachID,
    cKursartAllg,
    cAbiFach,
    cDurchschnitt,
    cPruefErgebnis,
    cNote,
    cZugelassen,
    cBestanden
};

// A null value and an index beyond the row both become an empty text.
QString abiText(const QVariantList &r, int i)
{
    const QVariant v = r.value(i);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

} // namespace

// Returns "J", "N" or, for school form 25 and subjects that are not languages, an empty text. A
// failed query also returns an empty text, so only ok tells the two apart.
QString TAbiturExport::FremdsprFortgef(qint64 schuelerId, const QString &istSprache,
                                       const QString &statistikKrz, bool *ok)
{
    if (ok)
        *ok = true;
    if (SchulformNr == QLatin1String("25") || istSprache != QLatin1String("+"))
        return {};
    if (statistikKrz.size() == 1)
        return QStringLiteral("J");
    // The digit after the language letter decides without a query: "E5" gives J, "E1" and "E0"
    // give N. Codes with another second character go on to the lookup by their first letter.
    if (statistikKrz.size() > 1 && statistikKrz.at(1).isDigit())
        return statistikKrz.at(1).digitValue() > 1 ? QStringLiteral("J") : QStringLiteral("N");
    // A language begun in the upper school or continued from earlier: its sequence row says.
    db::ResultSet rs;
    if (!m_conn.select(QStringLiteral("Select ASDJahrgangVon from SchuelerSprachenfolge where Schueler_ID=? "
                                      "and Sprache=?"),
                       rs, {schuelerId, statistikKrz.left(1)})) {
        if (ok)
            *ok = false;
        return {};
    }
    if (rs.rows.isEmpty())
        return QStringLiteral("N");
    const QString von = abiText(rs.rows.first(), 0);
    // This compares text, not numbers: "07" sorts before "11" and gives J, while "11" and "EF"
    // give N. A null start year becomes an empty text, which sorts first and gives J.
    return QString::compare(von, QStringLiteral("11"), Qt::CaseSensitive) < 0 ? QStringLiteral("J")
                                                                              : QStringLiteral("N");
}

bool TAbiturExport::ExportSchreiben(const QString &datei, QString *fehler)
{
    // Reset first, so the count stays 0 after a failed export.
    m_anzahl = 0;
    db::ResultSet rs;
    if (!m_conn.select(QString::fromLatin1(kAbiturSql), rs,
                       {QStringLiteral("-"), QStringLiteral("SII-3%"), QStringLiteral("+")})) {
        if (fehler)
            *fehler = QStringLiteral("Die Abiturdaten konnten nicht gelesen werden: %1")
                          .arg(m_conn.lastErrorText());
        return false;
    }
    QStringList zeilen;
    zeilen << QStringLiteral("Erzeugt mit Version ") + QLatin1String(Version)
           << QStringLiteral("SchulNR;SchuelerNr;Geschlecht;Fach;Kursart;Fremdspr_fortgef;Vornote;PruefNote;"
                             "AbiNote;Bestanden;PruefOrdn;SGL");
    // German decimal comma whatever the machine's locale.
    const QLocale deutsch(QLocale::German);
    qint64 letzteId = -1;
    int nr = 0;
    const int gesamt = int(rs.rows.size());
    for (int i = 0; i < gesamt; ++i) {
        const QVariantList &r = rs.rows.at(i);
        if (Fortschritt)
            Fortschritt(i + 1, gesamt);
        const qint64 id = r.value(cID).toLongLong();
        // The running number rises when the ID differs from the preceding row: IDs 7, 7, 7, 9 give
        // 1, 1, 1, 2. It is advanced before the *B rows are skipped, so a student with only such
        // rows still uses up a number.
        if (id != letzteId) {
            ++nr;
            letzteId = id;
        }
        const QString statistikKrz = abiText(r, cStatistikKrz);
        if (statistikKrz == QLatin1String("*B"))
            continue;
        QString kursart = abiText(r, cKursartAllg);
        // Only LK gets the subject number appended, so LK as second subject becomes "LK2"; other
        // course types stay as they are.
        if (kursart == QLatin1String("LK"))
            kursart += abiText(r, cAbiFach);
        bool ok = true;
        const QString fortgef = FremdsprFortgef(id, abiText(r, cIstSprache), statistikKrz, &ok);
        if (!ok) {
            if (fehler)
                *fehler = QStringLiteral("Die Sprachenfolge konnte nicht gelesen werden: %1")
                              .arg(m_conn.lastErrorText());
            return false;
        }
        // Two decimals are kept even for round values: 2.5 becomes "2,50". A null average converts
        // to 0 and is written as "0,00".
        QString vornote = QString::asprintf("%4.2f", r.value(cDurchschnitt).toDouble());
        vornote.replace(QLatin1Char('.'), deutsch.decimalPoint());
        const bool bestanden = abiText(r, cBestanden) == QLatin1String("+");
        QStringList f;
        // The order must match the twelve column titles in the header line. The overall grade is
        // filled in only when the exam was passed.
        f << QString::number(Schulnr) << QString::number(nr)
          << programme::TextFeld(programme::GeschlechtText(r.value(cGeschlecht), false))
          << programme::TextFeld(statistikKrz) << programme::TextFeld(kursart) << programme::TextFeld(fortgef)
          << programme::TextFeld(vornote) << programme::TextFeld(abiText(r, cPruefErgebnis))
          << programme::TextFeld(bestanden ? abiText(r, cNote) : QString())
          << programme::TextFeld(bestanden ? QStringLiteral("J") : QStringLiteral("N"))
          << programme::TextFeld(abiText(r, cPruefOrdnung)) << programme::TextFeld(abiText(r, cSGL));
        zeilen << f.join(QLatin1Char(';'));
    }
    if (!programme::DateiSchreiben(datei, zeilen, fehler))
        return false;
    // Set only once the file is written. It counts the rows of the query, including those skipped
    // as *B, not the students.
    m_anzahl = gesamt;
    return true;
}
