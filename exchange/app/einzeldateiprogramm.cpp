/*
 * Imports one outside file into the school database, with two commands sharing the same frame. The
 * command name decides which options are accepted and which method of TTessilImport reads the
 * file. The own school is read first, then a transaction spans the whole import, and only the
 * commit near the end makes its changes last. School lists the importer asks for on the way are
 * filled from JSON documents in the catalogue folder through a callback.
 */
#include "exchange/app/einzeldateiprogramm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "exchange/tessilimport.h"

#ifndef TESSIL_CATALOGUE_DIR
#define TESSIL_CATALOGUE_DIR ""
#endif

namespace einzeldatei_detail {

// The state's school lists as the server delivers them, from the catalogue folder.
bool listeAusOrdner(const QString &ordner, const QString &tabelle, db::Dataset &t, QString &fehler)
{
    // Only mtblKelvSchulen is tested by name; every other table name gets the list of origin
    // school numbers.
    const QString name = tabelle == u"mtblKelvSchulen"
                             ? QStringLiteral("lists/schule_allgemein_schulen.json")
                             : QStringLiteral("lists/schule_allgemein_herkunftsschulnummern.json");
    QFile f(QDir(ordner).filePath(name));
    // The cast gives null for a dataset that is not a MemTable, which is refused with the same
    // message as an unreadable file. Both tests come before emptyTable(), so a failure here leaves
    // the old rows in place.
    auto *mem = qobject_cast<db::MemTable *>(&t);
    if (!mem || !f.open(QIODevice::ReadOnly)) {
        fehler = QStringLiteral("Die Katalogdatei \"%1\" kann nicht gelesen werden.").arg(f.fileName());
        return false;
    }
    mem->close();
    mem->open();
    mem->emptyTable();
    return rest::TTessilRESTHandler::FillFromJsonArray(*mem, f.readAll(), &fehler);
}

} // namespace einzeldatei_detail

QString EinzeldateiHilfe(const QString &befehl)
{
    if (befehl == u"zp10")
        return QStringLiteral(
            "<Datei> [--schreiben]\n"
            "Liest die Ergebnisse der zentralen Prüfungen am Ende der Klasse 10 (\";\"-getrennt) in den\n"
            "aktuellen Abschnitt der eigenen Schule. Ohne --schreiben wird nichts gespeichert.");
    return QStringLiteral(
        "<Datei> [--kataloge <Ordner>] [--schreiben]\n"
        "Liest eine Datei \"Aufnahmen_*.txt\" mit den Aufnahmebestätigungen aufnehmender Schulen;\n"
        "die Schulen des Landes kommen aus den Katalogdokumenten des Ordners. Ohne --schreiben\n"
        "wird nichts gespeichert.");
}

int EinzeldateiBefehl(const QString &befehl, const QStringList &argumente, bool schreiben,
                      db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString datei, kataloge = QStringLiteral(TESSIL_CATALOGUE_DIR);
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        // --kataloge counts for aufnahmen alone. With zp10 it falls through to the refusal, as do
        // other texts starting with "-" and a second file name.
        if (a == QLatin1String("--kataloge") && befehl == u"aufnahmen" && i + 1 < argumente.size()) {
            kataloge = argumente.at(++i);
        } else if (!a.startsWith(QLatin1Char('-')) && datei.isEmpty()) {
            datei = a;
        } else {
            err << "tessil-exchange: Unbekannte Angabe \"" << a << "\".\n";
            return 1;
        }
    }
    if (datei.isEmpty() || !QFileInfo(datei).isFile()) {
        err << "tessil-exchange: Die Datei \"" << datei << "\" existiert nicht.\n";
        return 1;
    }
    db::ResultSet schule;
    if (!con.select(
            QStringLiteral(
                "select SchulNr, SchulformKrz, Schuljahresabschnitts_ID from EigeneSchule order by ID"),
            schule) ||
        schule.rows.isEmpty()) {
        err << "tessil-exchange: Die eigene Schule konnte nicht gelesen werden. " << con.lastErrorText()
            << "\n";
        return 1;
    }
    // Begun once the arguments and the school have been checked. From here on, a return without a
    // successful commit() leaves the changes to be rolled back with t.
    db::Transaction t(con);
    if (!t.isActive()) {
        err << "tessil-exchange: Die Transaktion kann nicht beginnen: " << con.lastErrorText() << "\n";
        return 1;
    }
    // Without a window the messages are printed below, questions take their default answer.
    util::SetMessageDialogHandler([&aus](const QString &text, int, int buttons, int) {
        aus << text << "\n";
        return util::DefaultMessageDialogResult(buttons);
    });
    // Message lists are dropped; the importer's own lines are printed from imp.Meldungen() after
    // the run.
    util::SetMessageListHandler([](const QStringList &, const QString &) {});
    // The dialog handler refers to aus, so it must not stay set after this function. The guard
    // takes both handlers back on each way out, also when an exception passes through.
    const auto zurueck = qScopeGuard([] {
        util::SetMessageDialogHandler({});
        util::SetMessageListHandler({});
    });
    // A catalogue module for this run alone. It stands before imp, which keeps a pointer to it, so
    // it is destroyed after imp.
    rest::TDM_REST katalogModul;
    TTessilImport imp(&con, con.kind() == db::DriverKind::MariaDB ? QStringLiteral("MYSQL")
                                                                  : QStringLiteral("SQLITE"));
    imp.REST = &katalogModul;
    imp.ListeHolen = [kataloge](const QString &tabelle, db::Dataset &table, QString &fehler) {
        return einzeldatei_detail::listeAusOrdner(kataloge, tabelle, table, fehler);
    };
    imp.Schulnr = schule.rows.first().value(0).toInt();
    imp.Schulform = schule.rows.first().value(1).toString();
    imp.SJAbschnitt_ID = schule.rows.first().value(2).toInt();
    if (befehl == u"zp10")
        imp.ImportiereZP10(datei);
    else
        imp.ImportiereAufnahmebestaetigung(datei);
    for (const QString &m : imp.Meldungen())
        aus << m << "\n";
    // A trial run has read the whole file and printed its messages by now; it differs from a real
    // one just in skipping commit().
    if (!schreiben) {
        aus << "Probelauf: nichts wurde gespeichert (--schreiben speichert).\n";
        return 0;
    }
    if (!t.commit()) {
        err << "tessil-exchange: Speichern fehlgeschlagen: " << con.lastErrorText() << "\n";
        return 1;
    }
    aus << "Gespeichert.\n";
    return 0;
}
