// floskeln-import <datei> [--ueberschreiben] and floskeln-export <datei>: the phrase library's
// exchange files, as the phrase catalogue reads and writes them.

#include <QFileInfo>

#include "core/db/connection.h"
#include "masterdata/app/befehl.h"
#include "masterdata/floskeln.h"

namespace {

// The file and the flags of a call; false with the message on anything else.
bool floskelArgumente(const char *befehl, const QStringList &argumente, const QStringList &erlaubt,
                      QString &datei, QStringList &schalter, QTextStream &err)
{
    // Permitted flags are matched first and exactly; what else begins with "-" can never become
    // the file. Flags may stand before or after the file name.
    for (const QString &a : argumente) {
        if (erlaubt.contains(a))
            schalter << a;
        else if (datei.isEmpty() && !a.startsWith(QLatin1Char('-')))
            datei = a;
        else {
            err << befehl << ": Unbekanntes Argument \"" << a << "\".\n";
            return false;
        }
    }
    // Reached with no file when the call held flags only, or nothing at all.
    if (datei.isEmpty()) {
        err << befehl << ": Die Datei fehlt.\n";
        return false;
    }
    return true;
}

int floskelnImport(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString datei;
    QStringList schalter;
    if (!floskelArgumente("floskeln-import", argumente, {QStringLiteral("--ueberschreiben")}, datei, schalter,
                          err))
        return 1;
    TFloskeln floskeln(con);
    // The ending alone picks the reader, in any case of letters: "Liste.XLSX" gives "xlsx". Only
    // the part after the last dot counts, so "a.xlsx.bak" gives "bak" and is refused, as is a name
    // without an ending.
    const QString endung = QFileInfo(datei).suffix().toLower();
    TFloskelBericht b;
    // The text import takes no overwrite setting, so --ueberschreiben is accepted with a .txt file
    // but has no effect there.
    if (endung == QLatin1String("txt"))
        b = floskeln.TextImport(datei);
    else if (endung == QLatin1String("xlsx") || endung == QLatin1String("xls"))
        b = floskeln.TabellenImport(datei, schalter.contains(QStringLiteral("--ueberschreiben")));
    else {
        err << "floskeln-import: Nur Dateien mit der Endung .txt, .xlsx oder .xls werden gelesen.\n";
        return 1;
    }
    // Returning 1 discards what the import has written so far, since the surrounding transaction
    // is then rolled back.
    if (!b.ok) {
        err << "floskeln-import: " << b.fehler << "\n";
        return 1;
    }
    for (const QString &zeile : b.zeilen())
        aus << zeile << "\n";
    return 0;
}

int floskelnExport(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString datei;
    QStringList schalter;
    // The list of permitted flags is empty, so a word starting with "-" ends the call with a
    // message.
    if (!floskelArgumente("floskeln-export", argumente, {}, datei, schalter, err))
        return 1;
    // The condition is passed with its default values, as this command offers no way to narrow the
    // selection.
    const TFloskelBericht b = TFloskeln(con).Export(datei, TFloskelBedingung{});
    if (!b.ok) {
        err << "floskeln-export: " << b.fehler << "\n";
        return 1;
    }
    for (const QString &zeile : b.zeilen())
        aus << zeile << "\n";
    return 0;
}

} // namespace

// Registered as writing: without --schreiben the import still runs in full and prints its report,
// but its changes are rolled back.
TESSIL_MASTERDATA_BEFEHL(
    QStringLiteral("floskeln-import"),
    QStringLiteral("<datei> [--ueberschreiben]\nFloskeln aus einer Textdatei (.txt) oder "
                   "Excel-Datei (.xlsx, .xls) importieren;\n--ueberschreiben: vorhandene Floskeln "
                   "gleicher Gruppe und gleichen Kürzels ersetzen (nur Excel-Dateien)."),
    floskelnImport, true);
TESSIL_MASTERDATA_BEFEHL(
    QStringLiteral("floskeln-export"),
    QStringLiteral("<datei>\nAlle Floskeln als Textdatei (.txt, nur erzeugte Kürzel \"#...\") "
                   "oder Excel-Datei (.xlsx) schreiben."),
    floskelnExport, false);
