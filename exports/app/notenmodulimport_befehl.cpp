// notenmodul-import: files sent back from the external grade module (".nm3" encrypted, ".json"
// plain) to the administration server's grade-module import, as "Noten-Import" does. The server's
// password is read from the environment (TESSIL_SERVER_KENNWORT), the files' key from the
// installation's secrets; neither stands on the command line. Nothing is written beside the files.

#include <QProcessEnvironment>

#include "core/rest/resthandler.h"
#include "exports/exportbefehl.h"
#include "exports/grademodule/notenmodulimport.h"

namespace {

// Sends the named grade files to the administration server through TNotenmodulImport. Arguments
// without a leading "--" are collected as files, the rest must be known options with a value; the
// database connection is left unused because the target is the server. Bad arguments or an
// unreadable certificate file return 1 before the import begins. After it, the exit code depends
// on the collected errors: 0 without, 2 with at least one.
int notenmodulImport(const QStringList &argumente, db::Connection &, QTextStream &aus, QTextStream &err)
{
    QString server, schema, benutzer, ca;
    QStringList dateien;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente[i];
        // Chosen by the option name; the shared code after the chain checks for a value and stores
        // it. File names skip that part with continue, so files and options may be mixed in any
        // order.
        QString *ziel = nullptr;
        if (a == QLatin1String("--server"))
            ziel = &server;
        else if (a == QLatin1String("--schema"))
            ziel = &schema;
        else if (a == QLatin1String("--benutzer"))
            ziel = &benutzer;
        else if (a == QLatin1String("--ca"))
            ziel = &ca;
        else if (a.startsWith(QLatin1String("--"))) {
            err << "notenmodul-import: Unbekanntes Argument \"" << a << "\".\n";
            return 1;
        } else {
            dateien << a;
            continue;
        }
        if (i + 1 >= argumente.size()) {
            err << "notenmodul-import: Nach " << a << " fehlt der Wert.\n";
            return 1;
        }
        *ziel = argumente[++i];
    }
    // Checked before the client is set up, so an incomplete command line causes no contact with
    // the server. --ca is optional.
    if (dateien.isEmpty() || server.isEmpty() || schema.isEmpty() || benutzer.isEmpty()) {
        err << "notenmodul-import: Dateien, --server, --schema und --benutzer werden gebraucht.\n";
        return 1;
    }
    rest::TTessilRESTHandler client;
    client.FServer = server;
    client.FSchema = schema;
    // The extra certificate must be in place before the import makes its first request.
    if (!ca.isEmpty() && !client.AddTrustedCaFile(ca)) {
        err << "notenmodul-import: Die Zertifikatsdatei \"" << ca << "\" kann nicht gelesen werden.\n";
        return 1;
    }
    client.SetUserData(
        benutzer, QProcessEnvironment::systemEnvironment().value(QStringLiteral("TESSIL_SERVER_KENNWORT")));
    TNotenmodulImport lauf(client);
    // The outcome is read from the object afterwards: Anzahl for the summary, Fehler for messages
    // and exit code.
    lauf.Importieren(dateien);
    // The summary appears even if there were errors, so what was handled can be seen beside what
    // failed.
    aus << TNotenmodulImport::Zusammenfassung(lauf.Anzahl) << "\n";
    for (const QString &f : std::as_const(lauf.Fehler))
        err << "notenmodul-import: " << f << "\n";
    return lauf.Fehler.isEmpty() ? 0 : 2;
}

} // namespace

TESSIL_EXPORT_BEFEHL(
    QStringLiteral("notenmodul-import"),
    QStringLiteral(
        "<Dateien...> --server <Host:Port> --schema <Schema> --benutzer <Name> [--ca <Zertifikatsdatei>]\n"
        "Notendateien des Notenmoduls (.nm3 verschlüsselt, .json) an den Server übergeben. Das Kennwort\n"
        "des Servers steht in TESSIL_SERVER_KENNWORT; andere Endungen werden übergangen."),
    notenmodulImport);
