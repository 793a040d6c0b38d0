// fach-global-aendern --von <ID> --nach <ID>: replaces one subject by another in the grade rows,
// courses and the Abitur, FHR, vocational and ZP10 subject rows, as "Fach global ändern" does.

#include "core/db/connection.h"
#include "masterdata/app/befehl.h"
#include "masterdata/fachglobalaendern.h"

namespace {

// 0 stands for "not given" in von and nach, which is why IDs must be positive. The two options may
// come in either order.
int fachGlobalAendern(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    qint64 von = 0, nach = 0;
    for (qsizetype i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        // An option that is the last word has no value to read. It fails this test and is reported
        // below as an unknown argument.
        if ((a == QLatin1String("--von") || a == QLatin1String("--nach")) && i + 1 < argumente.size()) {
            bool zahl = false;
            // The increment consumes the value, so "--von 12 --nach 15" takes two passes. The
            // reference a still names the option afterwards, while argumente.at(i) is now the
            // value.
            const qint64 id = argumente.at(++i).toLongLong(&zahl);
            if (!zahl || id <= 0) {
                err << "fach-global-aendern: \"" << argumente.at(i) << "\" ist keine Fach-ID.\n";
                return 1;
            }
            (a == QLatin1String("--von") ? von : nach) = id;
        } else {
            err << "fach-global-aendern: Unbekanntes Argument \"" << a << "\".\n";
            return 1;
        }
    }
    if (!von || !nach) {
        err << "fach-global-aendern: --von <ID> und --nach <ID> fehlen.\n";
        return 1;
    }
    // An invalid result means that no row came back. Only the subject to be replaced is looked up
    // here.
    if (!con.scalar(QStringLiteral("select ID from EigeneSchule_Faecher where ID=?"), {von}).isValid()) {
        err << "fach-global-aendern: Das zu ersetzende Fach (ID " << von << ") gibt es nicht.\n";
        return 1;
    }
    TFachGlobalAenderung a(con);
    // On failure the return value 1 makes MasterdataProgramm roll back whatever was already
    // changed.
    if (!a.FachGlobalAendern(von, nach)) {
        err << "fach-global-aendern: " << a.Fehler() << "\n";
        return 1;
    }
    for (const QString &zeile : a.Protokoll())
        aus << zeile << "\n";
    return 0;
}

} // namespace

TESSIL_MASTERDATA_BEFEHL(
    QStringLiteral("fach-global-aendern"),
    QStringLiteral("--von <ID> --nach <ID>\nErsetzt ein Fach in Leistungsdaten, Kursen, "
                   "Abitur-, FHR-, BK- und ZP10-Fächern durch ein anderes\n(geänderte Zeilen "
                   "je Tabelle)."),
    fachGlobalAendern, true);
