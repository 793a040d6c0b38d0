// notenmappe: the grade workbook of a section (export) and reading it back (import).

#include "core/db/connection.h"
#include "exports/exportbefehl.h"
#include "exports/weitere/excelnoten.h"

namespace notenmappebefehl_detail {

// Exports the grades of one section for the active, undeleted students into a workbook or imports
// such a file again, both through one TExcelNoten bound to the section. The first bare argument
// picks the direction. Errors return 1 with the object's Fehler as message; success prints the
// number of grades written or entries saved.
int notenmappe(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QStringList rest = argumente;
    // The flag may stand anywhere; once it is removed, exactly three arguments must remain. It has
    // an effect only on import.
    const bool anlegen = rest.removeAll(QStringLiteral("--anlegen")) > 0;
    bool ok = false;
    // With a wrong number of arguments ok stays false, and the test below stops before rest.at(0)
    // is reached. "export 12 noten.xlsx" gives sja 12; "0" or "abc" is refused.
    const int sja = rest.size() == 3 ? rest.at(1).toInt(&ok) : 0;
    if (!ok || sja <= 0 || (rest.at(0) != QLatin1String("export") && rest.at(0) != QLatin1String("import"))) {
        err << "notenmappe: export|import <Abschnitt-ID> <Datei> [--anlegen] wird gebraucht.\n";
        return 1;
    }
    TExcelNoten n(&con, sja);
    if (rest.at(0) == QLatin1String("export")) {
        db::ResultSet rs;
        if (!con.select(QStringLiteral("select ID from Schueler where Status=2 and Geloescht='-' "
                                       "order by Klasse, Name, Vorname, ID"),
                        rs)) {
            err << "notenmappe: " << con.lastErrorText() << "\n";
            return 1;
        }
        // The order of the query, class then name, is the order in which the IDs reach the export.
        QList<qint64> ids;
        for (const auto &r : rs.rows)
            ids << r.at(0).toLongLong();
        if (!n.Exportieren(ids, rest.at(2))) {
            err << "notenmappe: " << n.Fehler << "\n";
            return 1;
        }
        aus << n.Zeilen << " Noten in \"" << rest.at(2) << "\" geschrieben.\n";
        return 0;
    }
    const bool fertig = n.Importieren(rest.at(2), anlegen);
    // The messages are printed before the result is checked, so they also explain a failed import.
    for (const QString &m : n.Meldungen)
        aus << m << "\n";
    if (!fertig) {
        err << "notenmappe: " << n.Fehler << "\n";
        return 1;
    }
    aus << n.Geaendert << " Einträge gespeichert.\n";
    return 0;
}

} // namespace notenmappebefehl_detail

TESSIL_EXPORT_BEFEHL(QStringLiteral("notenmappe"),
                     QStringLiteral("export|import <Abschnitt-ID> <Datei> [--anlegen]\nNoten eines Lernabschnitts der "
                                    "aktiven Schüler als Excel-Datei (.xlsx) ausgeben oder aus einer .xlsx/.xls-Datei "
                                    "einlesen; --anlegen legt fehlende Leistungsdaten an."),
                     notenmappebefehl_detail::notenmappe);
