// textexport: runs a stored text-export template over the school database without a window and
// writes its file. The kinds and fields come from ovrak-server (--server ...) or from the catalogue
// documents of a folder (--kataloge <Ordner>, default the documents of the server's sources).

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <memory>

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "exchange/app/exchangebefehl.h"
#include "exchange/app/katalogquelle.h"
#include "exchange/textexport/textexportlauf.h"
#include "exchange/textexport/textexportvorlagen.h"
#include "exchange/textexport/zeugnisexport.h"

namespace textexport_programm {

// Fills the four catalogue tables of dm from exactly one source: a server named in q wins,
// otherwise the folder is read. Both chains use &&, so loading stops at the first list that fails;
// tables before it are already filled, those after it are untouched. A false return comes with a
// German message in f.
bool listenLaden(const TKatalogQuelle &q, rest::TDM_REST &dm, QString *f)
{
    if (!q.server.isEmpty()) {
        rest::TTessilRESTHandler client;
        if (!KatalogServerVerbinden(q, client, f))
            return false;
        const bool ok = client.DatenartenHolen(*dm.mtblDatenart) &&
                        client.TextExportFelderHolen(*dm.mtblTextExport) &&
                        client.ASDNationalitaetenHolen(*dm.mtblStaat) &&
                        client.ASDVerkehrssprachenHolen(*dm.mtblVerkehrssprachen);
        // The handler collects its own messages rather than taking f, so they are joined with
        // blanks into one line here. A failed connection has already returned above with the text
        // written by KatalogServerVerbinden.
        if (!ok)
            *f = QStringLiteral("Die Listen des Verwaltungsservers können nicht geladen werden: %1")
                     .arg(client.FFehlerMeldungen.join(QLatin1Char(' ')));
        return ok;
    }
    const QDir ordner = q.Ordner();
    if (!ordner.exists()) {
        *f = QStringLiteral("Der Katalogordner \"%1\" existiert nicht.").arg(ordner.path());
        return false;
    }
    return KatalogListeLesen(ordner, QStringLiteral("lists/tessil3_datenarten.json"), *dm.mtblDatenart, f) &&
           KatalogListeLesen(ordner, QStringLiteral("lists/tessil3_export_csv.json"), *dm.mtblTextExport, f) &&
           KatalogListeLesen(ordner, QStringLiteral("lists/schule_allgemein_nationalitaeten.json"),
                          *dm.mtblStaat, f) &&
           KatalogListeLesen(ordner, QStringLiteral("lists/schule_allgemein_verkehrssprachen.json"),
                          *dm.mtblVerkehrssprachen, f);
}

} // namespace textexport_programm

namespace {

QString TextexportHilfe()
{
    return QStringLiteral(
        "--vorlage <Name> [--ziel <Datei>] [--schueler <ID>,<ID>...]\n"
        "[--kataloge <Ordner> | --server <URL> --schema <Name> --ca-datei <Datei> --benutzer <Name>\n"
        "[--kennwort-datei <Datei>]]\n"
        "Führt die Text-Export-Vorlage über alle aktiven Schüler (oder die genannten) aus und schreibt ihre\n"
        "Ausgabedatei (oder die mit --ziel genannte). Die Datenarten und Felder kommen vom "
        "Verwaltungsserver\n"
        "oder aus den Katalogdokumenten eines Ordners.");
}

// Parses the options, loads the template, then the catalogues, and only then sets up and starts
// the run, so a bad argument costs no database or server access. Returns 0 on success and 1 on any
// failure; failures go to err, the run's messages and result line to aus. The unnamed bool is
// ignored.
int TextexportBefehl(const QStringList &argumente, bool, db::Connection &con, QTextStream &aus,
                     QTextStream &err)
{
    using namespace textexport_programm;
    QString vorlage, ziel, schueler;
    TKatalogQuelle quelle;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        // Points at the variable that receives the next argument. Options this command does not
        // know are offered to the catalogue source, and null means neither knows them. For "--ziel
        // a.txt" it points to ziel, and the ++i below consumes "a.txt".
        QString *wert = nullptr;
        if (a == u"--vorlage")
            wert = &vorlage;
        else if (a == u"--ziel")
            wert = &ziel;
        else if (a == u"--schueler")
            wert = &schueler;
        else
            wert = quelle.Option(a);
        if (!wert) {
            err << "tessil-exchange: Unbekannte Angabe \"" << a << "\".\n";
            return 1;
        }
        // Must be checked before the ++i below, which would otherwise read past the end of the
        // list.
        if (i + 1 >= argumente.size()) {
            err << "tessil-exchange: " << a << " braucht einen Wert.\n";
            return 1;
        }
        *wert = argumente.at(++i);
    }
    if (vorlage.isEmpty()) {
        err << "tessil-exchange: --vorlage fehlt.\n";
        return 1;
    }
    // Student IDs only as numbers, bound one by one.
    QVariantMap werte;
    QStringList marken;
    // Empty parts are skipped, so "12,,15" is accepted, while a part of blanks only fails the
    // number test. Without --schueler the loop does not run and marken stays empty, which later
    // selects all active students.
    for (const QString &t : schueler.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong id = t.trimmed().toLongLong(&ok);
        if (!ok || id <= 0) {
            err << "tessil-exchange: \"" << t << "\" ist keine Schüler-ID.\n";
            return 1;
        }
        // The running number makes each placeholder unique. "12, 15" gives the marks ":TXS0" and
        // ":TXS1" with the values TXS0=12 and TXS1=15; the key in werte carries no colon.
        const QString name = QStringLiteral("TXS%1").arg(marken.size());
        marken << QLatin1Char(':') + name;
        werte.insert(name, id);
    }
    // The order by ID keeps the choice of row stable should the table hold several; without a
    // value toInt gives 0.
    const int aktAbschnitt =
        con.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule order by ID")).toInt();
    const QString schulform =
        con.scalar(QStringLiteral("select SchulformKrz from EigeneSchule order by ID")).toString();
    QString f;
    const std::optional<TTextExportEinstellungen> e =
        textexport::VorlageAusDatenbank(con, vorlage, aktAbschnitt, &f);
    if (!e) {
        // The reason in f is optional, so its leading blank is added only when there is one.
        err << "tessil-exchange: Die Vorlage \"" << vorlage << "\" kann nicht gelesen werden."
            << (f.isEmpty() ? QString() : QLatin1Char(' ') + f) << "\n";
        return 1;
    }

    // DM_REST is global. If it already exists, its tables are filled again but it is left alive
    // for its owner; only an instance created here is freed here.
    const bool eigeneKataloge = !rest::DM_REST;
    if (eigeneKataloge)
        rest::CreateDM_REST();
    // Covers every return below, including the error paths. It is declared before lauf, which
    // keeps a pointer to DM_REST, and locals are destroyed in reverse order, so the catalogues go
    // last.
    const auto katalogeFreigeben = qScopeGuard([eigeneKataloge] {
        if (eigeneKataloge)
            rest::FreeDM_REST();
    });
    if (!listenLaden(quelle, *rest::DM_REST, &f)) {
        err << "tessil-exchange: " << f << "\n";
        return 1;
    }

    TTextExportLauf lauf(&con);
    lauf.Einstellungen = *e;
    // Changes only the run's copy of the settings; the template in e keeps its own file name.
    if (!ziel.isEmpty())
        lauf.Einstellungen.ausgabedatei = ziel;
    lauf.Kataloge = rest::DM_REST;
    db::MemTable &arten = *rest::DM_REST->mtblDatenart;
    bool artDa = false;
    // Takes the first row whose code matches without regard to case. An empty table makes first()
    // false, the loop is skipped and artDa stays false.
    for (bool ok = arten.first(); ok; ok = arten.next())
        if (arten.fieldByName(QStringLiteral("DatenartKrz"))
                ->asString()
                .compare(e->datenartKrz, Qt::CaseInsensitive) == 0) {
            lauf.Datenart = arten.fieldByName(QStringLiteral("Datenart"))->asString();
            lauf.Tabellenname = arten.fieldByName(QStringLiteral("Tabellenname"))->asString();
            artDa = true;
            break;
        }
    if (!artDa) {
        err << "tessil-exchange: Die Datenart \"" << e->datenartKrz
            << "\" kennt der Verwaltungsserver nicht.\n";
        return 1;
    }
    lauf.Felder = TTextExportFeld::AusTabelle(*rest::DM_REST->mtblTextExport, e->datenartKrz);
    // Named students are chosen by ID alone: this condition tests neither status nor deletion for
    // them. With two IDs it reads "Schueler.ID in (:TXS0,:TXS1)", and werte supplies the numbers.
    const QString bedingung = marken.isEmpty()
                                  ? QStringLiteral("Schueler.Status=2 AND Schueler.Geloescht='-'")
                                  : QStringLiteral("Schueler.ID in (%1)").arg(marken.join(QLatin1Char(',')));
    TSchuelerListeSQL liste = SchuelerListeSQL(con, bedingung, werte, QString());
    // Only the SQL text is adapted for SQLite; the parameters stay as built, so the adapted text
    // has to keep the same placeholders.
    if (con.kind() == db::DriverKind::SQLite)
        liste.sql = SchuelerListeSQLiteAnpassen(liste.sql);
    lauf.SchuelerAbfrage = {liste.sql, liste.params};
    // Declared outside the if because lauf gets only a raw pointer: the object has to live until
    // ExportAusfuehren has returned.
    std::unique_ptr<TZeugnisExpOrt> zeugnis;
    if (e->zeugnis.aktiv) {
        zeugnis = std::make_unique<TZeugnisExpOrt>(&con);
        lauf.Zeugnis = zeugnis.get();
    }
    const bool ok = lauf.ExportAusfuehren();
    // Printed before the result is checked, so the messages appear after a successful run too.
    // Only ok decides the exit code.
    for (const QString &z : lauf.Fehler())
        aus << z << "\n";
    if (!ok) {
        err << "tessil-exchange: " << lauf.Meldung() << "\n";
        return 1;
    }
    aus << lauf.Meldung() << ": " << lauf.Einstellungen.ausgabedatei << " (" << lauf.Zeilen().size()
        << " Zeilen)\n";
    return 0;
}

} // namespace

TESSIL_EXCHANGE_BEFEHL(QStringLiteral("textexport"), TextexportHilfe, TextexportBefehl, false);
