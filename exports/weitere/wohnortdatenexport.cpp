/*
 * Turns the selected students into semicolon-separated lines and writes them to a file in one go.
 * Ausfuehren checks its inputs, counts and selects with the same condition, and gathers the lines
 * in memory; the file comes last, so a failed query leaves an existing file untouched. Column
 * fragments, headings and row values all follow the order of Eintrag and must be changed together.
 * Failures return false with the text in Fehler.
 */
#include "exports/weitere/wohnortdatenexport.h"

#include <QFile>

#include "core/db/connection.h"
#include "core/util/ansitextfile.h"
#include "masterdata/strassenverwalter.h"

namespace wohnortexport_detail {

// Null and invalid values become an empty field. Example: Haus "A"; links turns into "Haus ""A"";
// links".
QString feld(const QVariant &v)
{
    QString s = v.isValid() && !v.isNull() ? v.toString() : QString();
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) ||
        s.contains(QLatin1Char('\r')))
        s = QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return s;
}

// The place: the stored abbreviation, which nothing fills while the program keeps the place as
// Ort_ID, so the place catalogue's name stands in when it is empty.
const char *const kFragmente[] = {"Status", "ASDJahrgang", "Klasse",
                                  "PLZ, OrtAbk, (select O.Bezeichnung from K_Ort O where O.ID=Schueler.Ort_ID) "
                                  "as OrtName, Strasse, Strassenname, HausNr, HausNrZusatz"};

} // namespace wohnortexport_detail

// Indexed by Eintrag. HeaderZeile takes its first three headings from here, so a changed caption
// also changes the file.
const QStringList &TWohnortDatenExport::Eintraege()
{
    static const QStringList l = {QStringLiteral("Status"), QStringLiteral("Jahrgang"), QStringLiteral("Klasse"),
                                  QStringLiteral("Adressdaten")};
    return l;
}

// Aktiv with Abschluss gives "2,8,9". The text consists of fixed literals only, which is why it
// can be put straight into the SQL.
QString TWohnortDatenExport::StatusFilter() const
{
    QStringList s;
    if (Neuaufnahme)
        s << QStringLiteral("0");
    if (Aktiv)
        s << QStringLiteral("2");
    if (Warteliste)
        s << QStringLiteral("1");
    if (Abschluss)
        s << QStringLiteral("8") << QStringLiteral("9");
    return s.join(QLatin1Char(','));
}

// The address entry stands for six columns. The default choice gives eight headings: Status,
// Jahrgang and those six.
QString TWohnortDatenExport::HeaderZeile() const
{
    QStringList h;
    for (int i = 0; i < eAnzahl; ++i)
        if (Felder[i])
            h << (i == eAdressdaten ? QStringLiteral("PLZ;Ort;Strassenschluessel;Strasse;HausNr;HausNr_Zusatz")
                                    : Eintraege().at(i));
    return h.join(QLatin1Char(';'));
}

bool TWohnortDatenExport::Ausfuehren()
{
    using namespace wohnortexport_detail;
    Fehler.clear();
    Anzahl = 0;
    const QString status = StatusFilter();
    // An empty list would give "in ()", which is not valid SQL.
    if (status.isEmpty()) {
        Fehler = QStringLiteral("Bitte wählen Sie mindestens einen Statuswert aus");
        return false;
    }
    if (Datei.trimmed().isEmpty()) {
        Fehler = QStringLiteral("Bitte wählen Sie eine Exportdatei aus");
        return false;
    }
    // Without a school number the students would be taken per owning school, a column the school
    // database does not have; after sign-in the number is always known.
    if (Schulnr <= 0) {
        Fehler = QStringLiteral("Die Schulnummer ist nicht bekannt; die Wohnortdaten können nicht exportiert werden.");
        return false;
    }
    if (!FConn) {
        Fehler = QStringLiteral("Keine Datenbankverbindung");
        return false;
    }
    QStringList frag;
    bool irgendeins = false;
    for (int i = 0; i < eAnzahl; ++i)
        irgendeins = irgendeins || Felder[i];
    // With nothing ticked all fragments are selected, because a select needs at least one column.
    for (int i = 0; i < eAnzahl; ++i)
        if (Felder[i] || !irgendeins)
            frag << QString::fromLatin1(kFragmente[i]);
    const QVariantList werte{QStringLiteral("-")};
    // The count only supplies the maximum for Fortschritt. An invalid result means the query
    // failed; 0 is valid and goes on.
    const QVariant anzahl = FConn->scalar(
        QStringLiteral("select count(ID) as Anzahl from Schueler where Status in (%1) and Geloescht=?").arg(status),
        werte);
    if (!anzahl.isValid()) {
        Fehler = FConn->lastErrorText();
        return false;
    }
    db::ResultSet rs;
    if (!FConn->select(QStringLiteral("select %1 from Schueler where Status in (%2) and Geloescht=? order by ID")
                           .arg(frag.join(QLatin1Char(',')), status),
                       rs, werte)) {
        Fehler = FConn->lastErrorText();
        return false;
    }
    QStringList zeilen;
    if (Header)
        zeilen << HeaderZeile();
    // A column absent from the result gives an invalid value, which feld() writes as an empty
    // field.
    auto wert = [&rs](const QVariantList &row, const char *spalte) {
        const int i = rs.indexOf(QLatin1String(spalte));
        return i >= 0 ? row.at(i) : QVariant();
    };
    const int max = anzahl.toInt();
    for (const QVariantList &row : rs.rows) {
        QStringList teile;
        if (Felder[eStatus])
            teile << feld(wert(row, "Status"));
        if (Felder[eJahrgang])
            teile << feld(wert(row, "ASDJahrgang"));
        if (Felder[eKlasse])
            teile << feld(wert(row, "Klasse"));
        if (Felder[eAdressdaten]) {
            QString strasse, hausnr;
            const QString name = wert(row, "Strassenname").toString().trimmed();
            const QString zeile = wert(row, "Strasse").toString().trimmed();
            // A separate street name wins and brings its own house number; only without one is the
            // combined line split. With neither, both fields stay empty but keep their columns.
            if (!name.isEmpty()) {
                strasse = name;
                hausnr = wert(row, "HausNr").toString();
            } else if (!zeile.isEmpty()) {
                StrassenVerwalter()->StrasseHausnrTrennen(zeile, strasse, hausnr);
            }
            const QString ortAbk = wert(row, "OrtAbk").toString();
            // The empty QString() holds the place of Strassenschluessel, so that six values meet
            // six headings. A blank OrtAbk gives way to OrtName, for example
            // 12345;Musterstadt;;Hauptstr.;12;a.
            teile << feld(wert(row, "PLZ"))
                  << feld(ortAbk.trimmed().isEmpty() ? wert(row, "OrtName") : QVariant(ortAbk)) << QString()
                  << feld(strasse) << feld(hausnr)
                  << feld(wert(row, "HausNrZusatz"));
        }
        zeilen << teile.join(QLatin1Char(';'));
        // Counted before the callback, so the first student reports position 1.
        ++Anzahl;
        if (Fortschritt)
            Fortschritt(Anzahl, max);
    }
    if (!util::AnsiTextFile::write(Datei, zeilen, util::TextEncoding::Windows1252, &Fehler))
        return false;
    // Addresses of children: readable by the owner only.
    QFile::setPermissions(Datei, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
