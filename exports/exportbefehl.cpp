/*
 * Keeps one process-wide register of export commands and runs the command-line program on it;
 * commands must be registered before they can be looked up, listed in the help or executed.
 */
#include "exports/exportbefehl.h"

namespace {

TBefehlsregister &befehle()
{
    // Created on first use, so registrations made during static initialisation find it ready.
    static TBefehlsregister alle;
    return alle;
}

} // namespace

bool ExportBefehlRegistrieren(TExportBefehl befehl)
{
    return befehle().Registrieren(std::move(befehl));
}

const TExportBefehl *ExportBefehl(const QString &name)
{
    return befehle().Befehl(name);
}

QList<const TExportBefehl *> ExportBefehle()
{
    return befehle().Befehle();
}

int ExportProgramm(const QStringList &argumente, QTextStream &aus, QTextStream &err)
{
    TBefehlsprogramm p;
    p.name = QStringLiteral("tessil-export");
    p.befehle = &befehle();
    p.hilfe = [](QTextStream &aus) {
        aus << "tessil-export (--db <Schuldatei> | --verbindung <Verbindungsdatei>) <Befehl> [Argumente ...]\n\n";
        BefehleAuflisten(befehle(), aus);
    };
    return BefehlsprogrammAusfuehren(p, argumente, aus, err);
}
