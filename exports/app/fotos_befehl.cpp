// fotos: the stored photos of the active students into a folder, named by a scheme.

#include "core/db/query.h"
#include "exports/exportbefehl.h"
#include "exports/weitere/fotosexport.h"

namespace fotosbefehl_detail {

// Fills a TFotosExport from the arguments, the folder as the one bare argument and the naming
// scheme after --schema, then lets it work through a query of the active, undeleted students.
// Usage, query and export errors return 1, and success reports the number of photos written.
int fotos(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    TFotosExport exp(&con);
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        // As the last argument --schema has no value, fails this test and is reported as unknown
        // below, as is a second folder.
        if (a == QLatin1String("--schema") && i + 1 < argumente.size()) {
            bool ok = false;
            // toInt yields 0 on failure, which is a valid scheme; a value such as "x" therefore
            // becomes -1 instead of silently selecting scheme 0.
            exp.Schema = argumente.at(++i).toInt(&ok);
            if (!ok)
                exp.Schema = -1;
        } else if (a.startsWith(QLatin1String("--")) || !exp.Ordner.isEmpty()) {
            err << "fotos: unbekannte Angabe \"" << a << "\".\n";
            return 1;
        } else {
            exp.Ordner = a;
        }
    }
    db::Query q(&con);
    q.setSql(QStringLiteral("select ID, Name, Vorname, Geburtsdatum, Klasse from Schueler "
                            "where Status=2 and Geloescht='-' order by Klasse, Name, Vorname, ID"));
    if (!q.open()) {
        err << "fotos: " << q.lastError() << "\n";
        return 1;
    }
    const bool ok = exp.Ausfuehren(q);
    // Skipped entries are listed before the result is checked, so they appear after a failed run
    // too.
    for (const QString &u : exp.Uebersprungen)
        err << "fotos: " << u << "\n";
    if (!ok) {
        err << "fotos: " << exp.Fehler << "\n";
        return 1;
    }
    aus << exp.Geschrieben.size() << " Fotos exportiert.\n";
    return 0;
}

} // namespace fotosbefehl_detail

TESSIL_EXPORT_BEFEHL(QStringLiteral("fotos"),
                     QStringLiteral("<Ordner> --schema 0|1|2\nDie Fotos der aktiven Schüler in den Ordner schreiben; "
                                    "Dateinamen 0: Nachname_Vorname_Klasse, 1: Nachname_Vorname_Geburtsdatum, 2: ID."),
                     fotosbefehl_detail::fotos);
