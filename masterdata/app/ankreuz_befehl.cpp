// ankreuz-import <datei> and ankreuz-export <datei>: the statements of tick-box certificates as
// the window exchanges them with spreadsheets.

#include <QFileInfo>

#include "core/db/connection.h"
#include "core/school/eigeneschule.h"
#include "masterdata/ankreuzfloskeln.h"
#include "masterdata/app/befehl.h"

namespace {

// Argument check shared by both commands; befehl only names the command in the messages. The first
// word that does not start with "-" becomes the file, so datei has to come in empty. A second word
// or an option is refused: "a.xlsx b.xlsx" stops at b.xlsx.
bool ankreuzDatei(const char *befehl, const QStringList &argumente, QString &datei, QTextStream &err)
{
    for (const QString &a : argumente) {
        if (datei.isEmpty() && !a.startsWith(QLatin1Char('-')))
            datei = a;
        else {
            err << befehl << ": Unbekanntes Argument \"" << a << "\".\n";
            return false;
        }
    }
    if (datei.isEmpty()) {
        err << befehl << ": Die Datei fehlt.\n";
        return false;
    }
    return true;
}

// The school form decides which subjects a primary school's statements may have.
TSchulForm ankreuzSchulform(db::Connection &con)
{
    db::ResultSet rs;
    // A failed query and an empty table take the same way out: sfG is the fallback, and no error
    // is reported to the caller.
    if (!con.select(QStringLiteral("SELECT SchulformKrz, SchulformNr FROM EigeneSchule"), rs) ||
        rs.rows.isEmpty())
        return sfG;
    // Only the first row counts. The indexes follow the column order of the select: z[0] is
    // SchulformKrz, z[1] is SchulformNr.
    const QVariantList &z = rs.rows.first();
    return TEigeneSchule::SchulformAusKrz(z[0].toString(), z[1].toString());
}

int ankreuzImport(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString datei;
    if (!ankreuzDatei("ankreuz-import", argumente, datei, err))
        return 1;
    TAnkreuzFloskelnLogik logik(con, ankreuzSchulform(con));
    // The result comes back as a report. When ok is false, returning 1 also makes
    // MasterdataProgramm drop the transaction around this command.
    const TAnkreuzImportBericht b = logik.Import(datei);
    if (!b.ok) {
        err << "ankreuz-import: " << b.fehler << "\n";
        return 1;
    }
    aus << "Neue Kompetenzbeschreibungen: " << b.neu << "\n";
    // Skipped entries are listed but are no failure: the command still returns 0, so the new
    // statements are kept when the program was called with --schreiben.
    if (!b.uebersprungen.isEmpty()) {
        aus << "Übersprungen: " << b.uebersprungen.size() << "\n";
        for (const QString &z : b.uebersprungen)
            aus << "  " << z << "\n";
    }
    return 0;
}

int ankreuzExport(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString datei;
    if (!ankreuzDatei("ankreuz-export", argumente, datei, err))
        return 1;
    QString fehler;
    if (!TAnkreuzFloskelnLogik(con, ankreuzSchulform(con)).Export(datei, &fehler)) {
        err << "ankreuz-export: " << fehler << "\n";
        return 1;
    }
    aus << "Geschrieben: " << QFileInfo(datei).absoluteFilePath() << "\n";
    return 0;
}

} // namespace

// The closing true marks a writing command, which MasterdataProgramm runs inside its transaction.
TESSIL_MASTERDATA_BEFEHL(
    QStringLiteral("ankreuz-import"),
    QStringLiteral("<datei>\nKompetenzbeschreibungen für Ankreuzzeugnisse aus einer Excel-Datei "
                   "(.xlsx, .xls) importieren;\nvorhandene Beschreibungen bleiben unverändert."),
    ankreuzImport, true);
// With false the export runs without that transaction, and a call that adds --schreiben is
// refused.
TESSIL_MASTERDATA_BEFEHL(
    QStringLiteral("ankreuz-export"),
    QStringLiteral("<datei>\nAlle Kompetenzbeschreibungen für Ankreuzzeugnisse als Excel-Datei "
                   "(.xlsx) schreiben."),
    ankreuzExport, false);
