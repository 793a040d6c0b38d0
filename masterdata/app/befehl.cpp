/*
 * Holds the register of subcommands and runs the program over it. The command files fill the
 * register while their static objects are initialised, before main starts. MasterdataProgramm then
 * describes the program to the general command runner: its name, its one switch, the help text, a
 * check of the call and the function that runs a command. That last function decides what happens
 * to the data: a reading command is called directly, a writing one inside a transaction that is
 * committed at a single place.
 */
#include "masterdata/app/befehl.h"

#include "core/db/connection.h"

namespace {

// The register is a local static, so it is built on first use. Registrations come from static
// objects in other source files, whose initialisation order is not fixed; a plain global could be
// used before it is constructed.
TBefehlsregister &befehle()
{
    static TBefehlsregister alle;
    return alle;
}

const QString kSchreiben = QStringLiteral("--schreiben");

} // namespace

bool MasterdataBefehlRegistrieren(TMasterdataBefehl befehl)
{
    return befehle().Registrieren(std::move(befehl));
}

void MasterdataBefehlAbmelden(const QString &name)
{
    befehle().Abmelden(name);
}

const TMasterdataBefehl *MasterdataBefehl(const QString &name)
{
    return befehle().Befehl(name);
}

QList<const TMasterdataBefehl *> MasterdataBefehle()
{
    return befehle().Befehle();
}

int MasterdataProgramm(const QStringList &argumente, QTextStream &aus, QTextStream &err)
{
    TBefehlsprogramm p;
    p.name = QStringLiteral("tessil-masterdata");
    p.befehle = &befehle();
    p.schalter = {kSchreiben};
    p.hilfe = [](QTextStream &aus) {
        aus << "tessil-masterdata (--db <Schuldatei> | --verbindung <Verbindungsdatei>) [--schreiben] <Befehl> "
               "[Argumente ...]\n\n"
               "Ohne --schreiben laufen ändernde Befehle in einer Transaktion, die am Ende zurückgenommen "
               "wird.\n\n";
        BefehleAuflisten(befehle(), aus, [](const TBefehl &b) {
            return b.schreibend ? QStringLiteral("  (ändert die Datenbank)") : QString();
        });
    };
    // Returns the reason for refusing the call, or an empty text when there is none.
    p.pruefen = [](const TBefehl &befehl, const TBefehlszeile &zeile) {
        if (zeile.schalter.contains(kSchreiben) && !befehl.schreibend)
            return befehl.name + QStringLiteral(" ändert die Datenbank nicht; --schreiben gilt nicht.");
        return QString();
    };
    p.lauf = [](const TBefehl &befehl, const TBefehlszeile &zeile, db::Connection &con, QTextStream &aus,
                QTextStream &err) {
        if (!befehl.schreibend)
            return befehl.ausfuehren(zeile.rest, con, aus, err);
        db::Transaction t(con);
        if (!t.isActive()) {
            err << "tessil-masterdata: Die Transaktion kann nicht beginnen: " << con.lastErrorText() << "\n";
            return 1;
        }
        const int ergebnis = befehl.ausfuehren(zeile.rest, con, aus, err);
        if (ergebnis != 0) {
            err << "tessil-masterdata: Nichts wurde gespeichert.\n";
            return ergebnis; // the transaction rolls back
        }
        // Without the switch the commit is left out and t rolls back on leaving. The exit code
        // stays 0 because the command itself succeeded.
        if (!zeile.schalter.contains(kSchreiben)) {
            aus << "Probelauf: nichts wurde gespeichert (--schreiben speichert).\n";
            return 0;
        }
        if (!t.commit()) {
            err << "tessil-masterdata: Speichern fehlgeschlagen: " << con.lastErrorText() << "\n";
            return 1;
        }
        aus << "Gespeichert.\n";
        return 0;
    };
    return BefehlsprogrammAusfuehren(p, argumente, aus, err);
}
