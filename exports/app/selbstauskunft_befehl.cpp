// selbstauskunft: the data-subject information workbook of one student into a folder.

#include "core/db/connection.h"
#include "exports/exportbefehl.h"
#include "exports/weitere/selbstauskunft.h"

namespace selbstauskunftbefehl_detail {

// Takes two bare arguments in fixed order, with no option names. Every failure returns 1, that of
// the export itself included.
int selbstauskunft(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    bool ok = false;
    // With any other number of arguments ok stays false, so the one check below covers a wrong
    // count, text such as "12a" and IDs below 1.
    const qint64 id = argumente.size() == 2 ? argumente.at(0).toLongLong(&ok) : 0;
    if (!ok || id <= 0) {
        err << "selbstauskunft: <Schüler-ID> <Ordner> wird gebraucht.\n";
        return 1;
    }
    db::ResultSet rs;
    // Serves as existence check and as source of the name, so an unknown ID ends here before the
    // export object is made.
    if (!con.select(QStringLiteral("select Name, Vorname from Schueler where ID=?"), rs, {id}) || rs.rows.isEmpty()) {
        err << "selbstauskunft: Schüler " << id << " nicht gefunden.\n";
        return 1;
    }
    TSelbstauskunft s(&con);
    s.Schueler_ID = id;
    s.SchuelerName = rs.rows.at(0).at(0).toString() + QStringLiteral(", ") + rs.rows.at(0).at(1).toString();
    s.Ordner = argumente.at(1);
    db::ResultSet schule;
    // If the own school cannot be read, the command goes on and the three fields keep the values
    // the object was created with.
    if (con.select(QStringLiteral("select SchulNr, SchulformKrz, Schuljahresabschnitts_ID from EigeneSchule order by ID"),
                   schule) &&
        !schule.rows.isEmpty()) {
        s.Schulnr = schule.rows.at(0).at(0).toInt();
        s.Schulform = schule.rows.at(0).at(1).toString();
        s.AktAbschnittID = schule.rows.at(0).at(2).toInt();
    }
    if (!s.Ausfuehren()) {
        err << "selbstauskunft: " << s.Fehler << "\n";
        return 1;
    }
    // The path is read from the object after the run; the call supplied only the folder.
    aus << QStringLiteral("Fertig...Die Daten wurden in der Datei \"%1\" gespeichert").arg(s.Datei) << "\n";
    return 0;
}

} // namespace selbstauskunftbefehl_detail

TESSIL_EXPORT_BEFEHL(QStringLiteral("selbstauskunft"),
                     QStringLiteral("<Schüler-ID> <Ordner>\nAlle gespeicherten Daten eines Schülers als Excel-Datei "
                                    "(Informationelle Selbstauskunft) in den Ordner schreiben."),
                     selbstauskunftbefehl_detail::selbstauskunft);
