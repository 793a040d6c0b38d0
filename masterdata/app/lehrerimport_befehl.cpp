// lehrer-import <datei> [--behalten]: the teacher file of the school statistics into the school
// database, as the teacher editor's import dialog does it.

#include "masterdata/app/befehl.h"
#include "masterdata/lehrerimport.h"

namespace {

// Flag and file may come in either order. A second file name is refused like an unknown option.
int lehrerImport(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString datei;
    bool behalten = false;
    for (const QString &a : argumente) {
        if (a == QLatin1String("--behalten"))
            behalten = true;
        else if (datei.isEmpty() && !a.startsWith(QLatin1Char('-')))
            datei = a;
        else {
            err << "lehrer-import: Unbekanntes Argument \"" << a << "\".\n";
            return 1;
        }
    }
    if (datei.isEmpty()) {
        err << "lehrer-import: Die Datei fehlt (lehrer-import <datei> [--behalten]).\n";
        return 1;
    }
    TLehrerImport imp(&con);
    // Has to be set before the import runs, as there is no later argument that carries it.
    imp.FBehalten = behalten;
    // The import starts only when the file could be read. Either failure leaves its text in
    // Fehler(), and returning 1 rolls back what was written.
    if (!imp.DateiLesen(datei) || !imp.Importieren()) {
        err << "lehrer-import: " << imp.Fehler() << "\n";
        return 1;
    }
    for (const QString &zeile : imp.Bericht().Zeilen())
        aus << zeile << "\n";
    return 0;
}

} // namespace

// Registered as writing, so a call without --schreiben is a trial that prints the same report.
TESSIL_MASTERDATA_BEFEHL(
    QStringLiteral("lehrer-import"),
    QStringLiteral("<datei> [--behalten]\nLehrerdaten aus \"Lehrer.txt\" der amtlichen "
                   "Schulstatistik importieren;\n--behalten: existierende Daten nicht verändern."),
    lehrerImport, true);
