// uvd-export <ordner>: "UVD.TXT" of the current term into a folder, as the teacher mode's action
// "UVD.TXT erzeugen" writes it.

#include <QDir>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "masterdata/app/befehl.h"
#include "masterdata/app/sitzung.h"
#include "masterdata/dml.h"

namespace {

int uvdExport(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    // The folder is checked before the session is built, so a wrong call costs no start-up work.
    if (argumente.size() != 1 || argumente.first().startsWith(QLatin1Char('-'))) {
        err << "uvd-export: Genau ein Ordner wird erwartet (uvd-export <ordner>).\n";
        return 1;
    }
    const QString ordner = argumente.first();
    if (!QDir(ordner).exists()) {
        err << "uvd-export: Den Ordner \"" << ordner << "\" gibt es nicht.\n";
        return 1;
    }
    // Must stay alive while DML is used, since its destructor frees DML. The query below is
    // declared later and therefore destroyed first.
    TMasterdataSitzung sitzung(con);
    if (!sitzung.Starten()) {
        err << "uvd-export: " << sitzung.Fehler() << "\n";
        return 1;
    }
    // Every teacher of the school, as the teacher list shows them.
    db::Query lehrer(&con);
    lehrer.setSql(QStringLiteral("select * from K_Lehrer order by Nachname, Vorname, ID"));
    if (!lehrer.open()) {
        err << "uvd-export: " << con.lastErrorText() << "\n";
        return 1;
    }
    // DML gets a pointer to a local query, which is why it is reset right after the export, before
    // the failure return further down.
    DML->lehrerDaten = &lehrer;
    // Only "+" switches this on; an empty field or no row gives 0.
    DML->UVDTeamTeaching =
        con.scalar(QStringLiteral("select TeamTeaching from EigeneSchule")).toString() == QLatin1String("+")
            ? 1
            : 0;
    const bool ok = DML->UVDExpOrt(ordner);
    DML->lehrerDaten = nullptr;
    // The hints are printed before the result is checked, so they appear after a failed export
    // too.
    for (const QString &h : std::as_const(DML->UVDHinweise))
        aus << h << "\n";
    if (!ok) {
        err << "uvd-export: " << DML->UVDFehler << "\n";
        return 1;
    }
    aus << QDir(ordner).filePath(QStringLiteral("UVD.TXT")) << " geschrieben.\n";
    return 0;
}

} // namespace

// Registered as not writing to the database: the output is a file, and no transaction is opened
// around the command.
TESSIL_MASTERDATA_BEFEHL(
    QStringLiteral("uvd-export"),
    QStringLiteral("<ordner>\n\"UVD.TXT\" (Unterrichtsverteilung der amtlichen Schulstatistik) "
                   "des aktuellen Abschnitts in den Ordner schreiben."),
    uvdExport, false);
