// fotoliste: "Fotoliste.txt" of the active students (as the student list shows them by default)
// into a folder.

#include "core/db/query.h"
#include "exports/exportbefehl.h"
#include "exports/fotolisteexport.h"

namespace {

// Selects the active, undeleted students sorted by class and name and passes the open query to
// TFotolisteExport, which turns it into rows and writes them into the one folder named on the
// command line. Usage, query and write errors go to err with exit code 1; success prints the
// exporter's own message and returns 0.
int fotoliste(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    // An argument with a leading "--" is refused, since it would otherwise be taken as the folder
    // name.
    if (argumente.size() != 1 || argumente.first().startsWith(QLatin1String("--"))) {
        err << "fotoliste: Genau ein Ordner wird gebraucht.\n";
        return 1;
    }
    db::Query q(&con);
    q.setSql(QStringLiteral("select ID, Name, Vorname, Geburtsdatum, Klasse from Schueler "
                            "where Status=2 and Geloescht='-' order by Klasse, Name, Vorname, ID"));
    if (!q.open()) {
        err << "fotoliste: " << q.lastError() << "\n";
        return 1;
    }
    TFotolisteExport exp;
    if (!exp.Schreiben(argumente.first(), TFotolisteExport::Zeilen(q))) {
        err << "fotoliste: " << exp.Fehler << "\n";
        return 1;
    }
    aus << exp.Meldung() << "\n";
    return 0;
}

} // namespace

TESSIL_EXPORT_BEFEHL(QStringLiteral("fotoliste"),
                     QStringLiteral("<Ordner>\nDie Fotoliste (Fotoliste.txt) der aktiven Schüler in den Ordner "
                                    "schreiben."),
                     fotoliste);
