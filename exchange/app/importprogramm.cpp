// import: reads a folder of exchange files into the school database without a window. The whole
// run is one transaction, rolled back at the end unless --schreiben is given; the messages the
// dialog would list are printed.
//
// Catalogues: from ovrak-server (--server <URL> --schema <Name> --ca-datei <Datei> --benutzer <Name>,
// the password from --kennwort-datei or TESSIL_KENNWORT) or from the catalogue documents of a
// folder (--kataloge <Ordner>, default the documents of the server's sources).

#include "exchange/app/importprogramm.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "exchange/app/katalogquelle.h"
#include "exchange/austauschdateien.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "exchange/tessilimportdialog.h"
#include "exchange/unterrichtsblatt.h"
#include "ui/spreadsheet.h"

namespace tximp_detail {

// Replaces the table's filter instead of adding to it. The filter is off while its text changes,
// and switching it on last puts the new text in force.
void filtern(db::Dataset &t, const QString &filter)
{
    t.setFiltered(false);
    t.setFilter(filter);
    t.setFiltered(true);
}

// The kinds of origin: one row per school form's name of each kind still valid.
bool herkunftsartenLesen(const QDir &ordner, db::MemTable &t, QString *f)
{
    // The file is opened before the table is emptied, so a missing file leaves the earlier rows in
    // place.
    QFile datei(ordner.filePath(QStringLiteral("lists/schueler_allgemein_herkunftsarten.json")));
    if (!datei.open(QIODevice::ReadOnly)) {
        *f = QStringLiteral("Die Katalogdatei \"%1\" kann nicht gelesen werden.").arg(datei.fileName());
        return false;
    }
    t.close();
    t.open();
    t.emptyTable();
    const int jahr = QDate::currentDate().year();
    // Writes a field of the current row by name and skips a name the table does not have, so a
    // table may carry fewer columns than are set below.
    const auto setzen = [&t](const char *feld, const QVariant &wert) {
        if (db::Field *fd = t.findField(QString::fromLatin1(feld)))
            fd->setValue(wert);
    };
    for (const QJsonValue &v : QJsonDocument::fromJson(datei.readAll()).array()) {
        const QJsonObject o = v.toObject();
        // A missing or null gueltigBis means no end. Otherwise the end year itself still counts:
        // in 2024 an entry ending 2024 stays, while one ending 2023 is skipped with all its names.
        const QJsonValue bis = o.value(QStringLiteral("gueltigBis"));
        if (!bis.isNull() && !bis.isUndefined() && bis.toVariant().toInt() < jahr)
            continue;
        // An entry becomes as many rows as it has names: with names for three school forms it
        // gives three rows with the same id and kuerzel. An entry without names gives no row.
        for (const QJsonValue &b : o.value(QStringLiteral("bezeichnungen")).toArray()) {
            const QJsonObject bo = b.toObject();
            t.append();
            setzen("schulform", bo.value(QStringLiteral("schulform")).toString());
            setzen("id", o.value(QStringLiteral("id")).toInt());
            // The way through QVariant keeps a code stored as a number: 5 becomes "5", where
            // QJsonValue::toString() would give an empty text.
            setzen("kuerzel", o.value(QStringLiteral("kuerzel")).toVariant().toString());
            setzen("bezeichnung", bo.value(QStringLiteral("bezeichnung")).toString());
            setzen("kurzBezeichnung", bo.value(QStringLiteral("kurzBezeichnung")).toString());
            t.post();
        }
    }
    // Appending leaves the cursor at the end; this puts it back on the first row.
    t.first();
    return true;
}

// Builds a LIKE pattern that keeps the quotes around the form: G gives %"G"%, which does not match
// a list holding just "GY". Without the inner quotes a short code would also hit longer ones. The
// field must therefore hold its forms in quotes.
QString schulformMuster(const QString &schulform)
{
    return db::FilterExpression::quote(QStringLiteral("%\"%1\"%").arg(schulform));
}

// The server lists fetched on first use, from the folder.
const QList<QPair<QString, QString>> kListenDateien = {
    {QStringLiteral("mtblKelvSchulen"), QStringLiteral("lists/schule_allgemein_schulen.json")},
    {QStringLiteral("mtblASDHerkunftsSchulnummern"), QStringLiteral("lists/schule_allgemein_herkunftsschulnummern.json")},
};

// The catalogues of the subjects', grade levels' and teachers' kinds.
struct StammKatalog
{
    // Serves twice: as the file name types/<name>.json in a folder and as the catalogue name asked
    // from the server.
    const char *name;
    // Points to a member of the module, not to a table. The list can so be constant while the
    // module is passed in, and dm.*k.tabelle picks that module's table.
    db::MemTable *rest::TDM_REST::*tabelle;
    // True makes both loaders pass hoSchulformen, false makes them pass no option.
    bool jeSchulform;
};
// Both loaders walk this list, so an entry added here is loaded from a folder and from the server
// alike. A folder then needs the matching file, because a missing one ends the load.
const StammKatalog kStammKataloge[] = {
    {"Fach", &rest::TDM_REST::mtblASDZulFaecher, false},
    {"Jahrgaenge", &rest::TDM_REST::mtblASDZulJahrgaenge, true},
    {"LehrerRechtsverhaeltnis", &rest::TDM_REST::mtblLehrerRechtsverhaeltnis, false},
    {"LehrerBeschaeftigungsart", &rest::TDM_REST::mtblLehrerBeschaeftigungsart, false},
    {"LehrerEinsatzstatus", &rest::TDM_REST::mtblLehrerEinsatzstatus, false},
    {"LehrerMehrleistungsarten", &rest::TDM_REST::mtblLehrerMehrleistungsart, false},
    {"LehrerMinderleistungsarten", &rest::TDM_REST::mtblLehrerMinderleistungsart, false},
    {"LehrerAnrechnungsgrund", &rest::TDM_REST::mtblLehrerAnrechnungsgrund, false},
    {"LehrerLehramt", &rest::TDM_REST::mtblLehrerLehramt, false},
    {"LehrerLehramtAnerkennung", &rest::TDM_REST::mtblLehrerLehramtAnerkennung, false},
    {"LehrerFachrichtung", &rest::TDM_REST::mtblLehrerFachrichtung, false},
    {"LehrerFachrichtungAnerkennung", &rest::TDM_REST::mtblLehrerFachrAnerkennung, false},
    {"LehrerLehrbefaehigung", &rest::TDM_REST::mtblLehrerLehrbefaehigung, false},
    {"LehrerLehrbefaehigungAnerkennung", &rest::TDM_REST::mtblLehrerLehrbefAnerkennung, false},
};

// The catalogues the importer's kinds look codes up in.
bool katalogeAusOrdner(const QString &pfad, rest::TDM_REST &dm, const QString &schulform, QString *f)
{
    // The load stops at the first failure with *f set, and tables filled before it keep their
    // rows. The empty path needs its own test: QDir takes it as the current directory, which would
    // pass exists().
    const QDir ordner(pfad);
    if (pfad.isEmpty() || !ordner.exists()) {
        *f = QStringLiteral("Der Katalogordner \"%1\" existiert nicht.").arg(pfad);
        return false;
    }
    if (!KatalogListeLesen(ordner, QStringLiteral("lists/schule_allgemein_nationalitaeten.json"), *dm.mtblStaat, f) ||
        !KatalogListeLesen(ordner, QStringLiteral("lists/schule_allgemein_verkehrssprachen.json"), *dm.mtblVerkehrssprachen,
                    f) ||
        !KatalogListeLesen(ordner, QStringLiteral("lists/schule_allgemein_allgemeine_merkmale.json"), *dm.mtblAllgMerkmale,
                    f) ||
        !herkunftsartenLesen(ordner, *dm.mtblASDHerkunftsarten, f))
        return false;
    // Narrows the rows to those that list this school form and have no end date. Unlike the
    // origins above, a row with a gueltigBis drops out whatever its year.
    filtern(*dm.mtblAllgMerkmale,
            QStringLiteral("schulformen like %1 and gueltigBis is null").arg(schulformMuster(schulform)));
    QFile fsp(ordner.filePath(QStringLiteral("types/Foerderschwerpunkt.json")));
    if (!fsp.open(QIODevice::ReadOnly)) {
        *f = QStringLiteral("Die Katalogdatei \"%1\" kann nicht gelesen werden.").arg(fsp.fileName());
        return false;
    }
    // The handler works as a parser here, on documents read from files. Its school form is set
    // before the first call because hoNurEigeneSchulform refers to it.
    rest::TTessilRESTHandler leser;
    leser.FEigeneSchulform = schulform;
    if (!leser.KatalogdatenEinlesen(QStringLiteral("Foerderschwerpunkt"), *dm.mtblFSP, rest::hoNurEigeneSchulform,
                                    fsp.readAll())) {
        *f = leser.FFehlerMeldungen.join(QLatin1Char(' '));
        return false;
    }
    // The vocational classes as the program loads them at sign-in (BK and SB only).
    if (schulform == u"BK" || schulform == u"SB") {
        QFile fk(ordner.filePath(QStringLiteral("lists/schule_allgemein_berufskolleg_fachklassen.json")));
        if (!fk.open(QIODevice::ReadOnly)) {
            *f = QStringLiteral("Die Katalogdatei \"%1\" kann nicht gelesen werden.").arg(fk.fileName());
            return false;
        }
        // Parsed here so that a syntax error, or a document that is not an object, is reported
        // with the file name before ASDFachklassenEinlesen gets to see it.
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(fk.readAll(), &pe);
        if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
            *f = QStringLiteral("Die Katalogdatei \"%1\" ist unlesbar: %2").arg(fk.fileName(), pe.errorString());
            return false;
        }
        rest::TTessilRESTHandler::ASDFachklassenEinlesen(*dm.mtblASDFachklassen, doc);
    }
    for (const StammKatalog &k : kStammKataloge) {
        QFile datei(ordner.filePath(QStringLiteral("types/%1.json").arg(QLatin1String(k.name))));
        if (!datei.open(QIODevice::ReadOnly)) {
            *f = QStringLiteral("Die Katalogdatei \"%1\" kann nicht gelesen werden.").arg(datei.fileName());
            return false;
        }
        // Of the entries in kStammKataloge, Jahrgaenge gets hoSchulformen and the others an empty
        // set of options.
        const rest::THolOptionen optionen =
            k.jeSchulform ? rest::THolOptionen(rest::hoSchulformen) : rest::THolOptionen();
        if (!leser.KatalogdatenEinlesen(QLatin1String(k.name), *(dm.*k.tabelle), optionen, datei.readAll())) {
            *f = leser.FFehlerMeldungen.join(QLatin1Char(' '));
            return false;
        }
    }
    return true;
}

bool katalogeVomServer(rest::TTessilRESTHandler &client, rest::TDM_REST &dm, const QString &schulform, QString *f)
{
    // Fills the same tables as katalogeAusOrdner, but through a client that must be connected
    // already. The chain of && stops at the first request that fails. No filter is set on the
    // general traits here, since the school form goes along with their request.
    client.FEigeneSchulform = schulform;
    bool ok = client.ASDNationalitaetenHolen(*dm.mtblStaat) && client.ASDVerkehrssprachenHolen(*dm.mtblVerkehrssprachen) &&
              client.ASDAllgMerkmaleHolen(*dm.mtblAllgMerkmale, schulform) &&
              client.KatalogdatenHolen(QStringLiteral("Foerderschwerpunkt"), *dm.mtblFSP, rest::hoNurEigeneSchulform) &&
              client.ASDHerkunftsartenHolen(*dm.mtblASDHerkunftsarten);
    if (ok && (schulform == u"BK" || schulform == u"SB"))
        ok = client.ASDFachklassenHolen(*dm.mtblASDFachklassen);
    // After a failure the loop still runs to its end, but ok stops the && before the call, so no
    // further request is sent.
    for (const StammKatalog &k : kStammKataloge)
        ok = ok && client.KatalogdatenHolen(QLatin1String(k.name), *(dm.*k.tabelle),
                                            k.jeSchulform ? rest::THolOptionen(rest::hoSchulformen)
                                                          : rest::THolOptionen());
    if (!ok)
        *f = QStringLiteral("Die Kataloge des Verwaltungsservers können nicht geladen werden: %1")
                 .arg(client.FFehlerMeldungen.join(QLatin1Char(' ')));
    return ok;
}

// The captions of the order a list of names means: "all", a caption, a file name (with or
// without ".dat") or the name of an exported kind.
bool artenLesen(const QString &text, QStringList &captions, QString *f)
{
    // Translates each name in steps: caption, then file name, then exported kind, where a later
    // step runs only if the earlier ones found nothing. Captions come out in the order first met.
    // On an unknown name the result is false and captions keeps what earlier names added.
    const QList<TTessilImport::TPlatz> &reihenfolge = TTessilImport::Reihenfolge();
    // Gives the caption of the first place whose files include this one, or an empty text if none
    // does.
    auto platzMitDatei = [&](const QString &datei) {
        for (const TTessilImport::TPlatz &p : reihenfolge)
            if (p.dateien.contains(datei, Qt::CaseInsensitive))
                return p.caption;
        return QString();
    };
    for (const QString &teil : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString n = teil.trimmed();
        QStringList gefunden;
        if (n.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            for (const TTessilImport::TPlatz &p : reihenfolge)
                gefunden << p.caption;
        }
        for (const TTessilImport::TPlatz &p : reihenfolge)
            if (p.caption.compare(n, Qt::CaseInsensitive) == 0)
                gefunden << p.caption;
        if (gefunden.isEmpty()) {
            // The ending is added when it is missing, so a file name finds the same place with and
            // without ".dat".
            const QString c = platzMitDatei(n.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)
                                                ? n
                                                : n + QStringLiteral(".dat"));
            if (!c.isEmpty())
                gefunden << c;
        }
        // A kind can have files in several places, so one name may bring several captions. Files
        // the import order does not contain are passed over, and a kind with none of its files in
        // the order counts as unknown.
        if (gefunden.isEmpty())
            for (const TDatenartInfo &info : Datenarten())
                if (n.compare(info.name, Qt::CaseInsensitive) == 0 ||
                    n.compare(QStringLiteral("ie") + info.name, Qt::CaseInsensitive) == 0)
                    for (const TAustauschDatei &d : info.dateien)
                        if (const QString c = platzMitDatei(d.datei); !c.isEmpty())
                            gefunden << c;
        if (gefunden.isEmpty()) {
            *f = QStringLiteral("Unbekannte Datenart \"%1\".").arg(n);
            return false;
        }
        // Overlapping names, such as "all" together with a single kind, enter each caption once.
        for (const QString &c : gefunden)
            if (!captions.contains(c))
                captions << c;
    }
    return true;
}

// Prints the progress of the import, one line as a place begins. Texts that are no caption of the
// order print nothing, and a caption reported again before another one came is not repeated. The
// stream is held by reference and must outlive the object.
class Konsole : public TExportRueckmeldung
{
public:
    explicit Konsole(QTextStream &aus) : m_aus(aus) {}
    // The places of the order as they start; the kind's own caption follows each and is left out.
    void Anzeige(const QString &text) override
    {
        for (const TTessilImport::TPlatz &p : TTessilImport::Reihenfolge())
            if (p.caption == text && text != m_letzte) {
                m_aus << "Import: " << text << "\n";
                m_letzte = text;
            }
    }

private:
    QTextStream &m_aus;
    QString m_letzte;
};

} // namespace tximp_detail

QString ImportHilfe()
{
    return QStringLiteral(
        "--ordner <Ordner> [--kinds all|<Art>,<Art>...] [--schulwechsel [--abschnitt <Abschnitt-ID>]]\n"
        "[--keine-neuanlage] [--keine-aenderung] [--telefon-stellen <n>] [--name-stellen <n>] [--branche-ident]\n"
        "[--kataloge <Ordner> | --server <URL> --schema <Name> --ca-datei <Datei> --benutzer <Name>\n"
        "[--kennwort-datei <Datei>]] [--schreiben]\n"
        "Liest die Austauschdateien des Ordners in die Schuldatenbank (Arten: Überschrift, Dateiname oder Name\n"
        "der exportierten Art; \"all\" liest alle). Alles läuft in einer Transaktion, die ohne --schreiben am\n"
        "Ende zurückgenommen wird; die Meldungen des Imports werden ausgegeben.");
}

// Runs in a fixed order: arguments, kinds, school, catalogues, then the transaction with the
// import. A failure before the transaction returns 1 with the school database unchanged. After
// that the changes last only through t.commit(); the other returns let t go out of scope
// uncommitted.
int ImportBefehl(const QStringList &argumente, bool schreiben, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    using namespace tximp_detail;
    QString ordner, kinds = QStringLiteral("all");
    TKatalogQuelle quelle;
    bool wechsel = false, keineNeuanlage = false, keineAenderung = false, branche = false;
    // An abschnitt of 0 means "not given" and is replaced by the school's own section below. The
    // two tens hold unless their options replace them.
    int abschnitt = 0, telefon = 10, namen = 10;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        auto wert = [&](QString &ziel) {
            if (i + 1 >= argumente.size())
                return false;
            ziel = argumente.at(++i);
            return true;
        };
        // Returns false and leaves ziel unchanged if the value is missing or not a number. The
        // range tests at the calls then see a value just read: --telefon-stellen 4 is refused, 5
        // is accepted.
        auto zahl = [&](int &ziel) {
            QString t;
            bool ok = false;
            const int n = wert(t) ? t.toInt(&ok) : 0;
            if (ok)
                ziel = n;
            return ok;
        };
        bool ok = true;
        if (a == QLatin1String("--ordner"))
            ok = wert(ordner);
        else if (a == QLatin1String("--kinds"))
            ok = wert(kinds);
        else if (a == QLatin1String("--schulwechsel"))
            wechsel = true;
        else if (a == QLatin1String("--abschnitt"))
            ok = zahl(abschnitt) && abschnitt > 0;
        else if (a == QLatin1String("--keine-neuanlage"))
            keineNeuanlage = true;
        else if (a == QLatin1String("--keine-aenderung"))
            keineAenderung = true;
        else if (a == QLatin1String("--telefon-stellen"))
            ok = zahl(telefon) && telefon >= 5;
        else if (a == QLatin1String("--name-stellen"))
            ok = zahl(namen) && namen >= 1;
        else if (a == QLatin1String("--branche-ident"))
            branche = true;
        else if (QString *quellwert = quelle.Option(a))
            ok = wert(*quellwert);
        else {
            // Reached when the catalogue source does not know the option either: quelle.Option()
            // gives a null pointer then, and otherwise the text that takes the value.
            err << "tessil-exchange: Unbekannte Angabe \"" << a << "\".\n";
            return 1;
        }
        if (!ok) {
            err << "tessil-exchange: " << a << " braucht einen gültigen Wert.\n";
            return 1;
        }
    }
    if (ordner.isEmpty() || !QDir(ordner).exists()) {
        err << "tessil-exchange: Falsches Import-Verzeichnis \"" << ordner << "\".\n";
        return 1;
    }
    QStringList captions;
    QString f;
    if (!artenLesen(kinds, captions, &f)) {
        err << "tessil-exchange: " << f << "\n";
        return 1;
    }
    if (wechsel) {
        // The kinds the import dialog disables for a school change: named ones are refused, "all"
        // leaves them out.
        QStringList gesperrt;
        for (const TFrm_TessilImport::TEintrag &e : TFrm_TessilImport::Eintraege())
            if (e.ohneSchulwechsel)
                gesperrt << QString::fromUtf8(e.text);
        // The names are read again one by one, because captions no longer shows whether a kind was
        // named or came in through "all". If X is locked, "all,X" refuses the run, while "all"
        // alone just loses X further down.
        for (const QString &teil : kinds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (teil.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
                continue;
            QStringList genannt;
            // The result needs no test: the same names have passed artenLesen above. A fresh list
            // per name keeps the captions of the other names out.
            artenLesen(teil, genannt, &f);
            for (const QString &c : std::as_const(genannt))
                if (gesperrt.contains(c)) {
                    err << "tessil-exchange: \"" << c << "\" wird beim Schulwechsel-Import nicht gelesen.\n";
                    return 1;
                }
        }
        QStringList ausgelassen;
        // removeAll() returns how many it took out, so the message names just those kinds that
        // were really in the list.
        for (const QString &c : gesperrt)
            if (captions.removeAll(c) > 0)
                ausgelassen << c;
        if (!ausgelassen.isEmpty())
            aus << "Beim Schulwechsel-Import nicht gelesen: " << ausgelassen.join(QStringLiteral(", "))
                << "\n";
    }
    db::ResultSet schule;
    if (!con.select(QStringLiteral("select SchulNr, SchulformKrz, Schuljahresabschnitts_ID from EigeneSchule order by ID"),
                    schule) ||
        schule.rows.isEmpty()) {
        err << "tessil-exchange: Die eigene Schule konnte nicht gelesen werden. " << con.lastErrorText() << "\n";
        return 1;
    }
    const QString schulform = schule.rows.first().value(1).toString();
    // This test must come before the default is filled in, because afterwards a given ID and the
    // school's own section look the same.
    if (abschnitt > 0 && !wechsel) {
        err << "tessil-exchange: --abschnitt gilt nur mit --schulwechsel.\n";
        return 1;
    }
    if (abschnitt <= 0)
        abschnitt = schule.rows.first().value(2).toInt();

    // The program's catalogue module, made here when no one made it before.
    const bool eigeneKataloge = !rest::DM_REST;
    if (eigeneKataloge)
        rest::CreateDM_REST();
    // Frees the module only if it was made here; one that existed before stays. The guard stands
    // before imp, so on return imp, which holds the pointer, is destroyed before the module is
    // freed.
    const auto katalogeFreigeben = qScopeGuard([eigeneKataloge] {
        if (eigeneKataloge)
            rest::FreeDM_REST();
    });
    // Declared at this level because the ListeHolen callback still uses it during the import. In
    // folder mode it stays unconnected.
    rest::TTessilRESTHandler client;
    // A server name decides the source. The two sources are not mixed: lists fetched later by
    // ListeHolen come from the same one.
    if (!quelle.server.isEmpty()) {
        if (!KatalogServerVerbinden(quelle, client, &f)) {
            err << "tessil-exchange: " << f << "\n";
            return 1;
        }
        if (!katalogeVomServer(client, *rest::DM_REST, schulform, &f)) {
            err << "tessil-exchange: " << f << "\n";
            return 1;
        }
    } else {
        if (!katalogeAusOrdner(quelle.Ordner().path(), *rest::DM_REST, schulform, &f)) {
            err << "tessil-exchange: " << f << "\n";
            return 1;
        }
    }

    // Begun after the catalogues are loaded, so the transaction is not held open while they are
    // read or requested, and a failure there needs no rollback.
    db::Transaction t(con);
    if (!t.isActive()) {
        err << "tessil-exchange: Die Transaktion kann nicht beginnen: " << con.lastErrorText() << "\n";
        return 1;
    }
    // Without a window a question takes its default answer and its text is printed.
    util::SetMessageDialogHandler([&aus](const QString &text, int, int buttons, int) {
        aus << text << "\n";
        return util::DefaultMessageDialogResult(buttons);
    });
    // The handler refers to aus, so it has to go before the caller's stream can end. The guard
    // also covers the exceptions not caught below.
    const auto dialogeZurueck = qScopeGuard([] { util::SetMessageDialogHandler({}); });
    Konsole konsole(aus);
    TTessilImport imp(&con, con.kind() == db::DriverKind::MariaDB ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
    imp.Rueckmeldung = &konsole;
    imp.REST = rest::DM_REST;
    // Holds the captions after the locked ones were taken out, so the importer is not offered a
    // kind that a school change excludes.
    imp.DateiListe = captions;
    imp.SchuelerAnlegen = !keineNeuanlage;
    imp.SchuelerAendern = !keineAenderung;
    imp.NormalImport = !wechsel;
    imp.Schulnr = schule.rows.first().value(0).toInt();
    // The ID from --abschnitt for a school change, otherwise the current section of the own
    // school.
    imp.SJAbschnitt_ID = abschnitt;
    imp.Schulform = schulform;
    imp.AnzTelNr = telefon;
    imp.AnzAdrName = namen;
    imp.BrancheIdent = branche;
    const QString katalogOrdner = quelle.Ordner().path();
    const bool vomServer = !quelle.server.isEmpty();
    // Lets the importer fetch a school list when it needs one. client is captured by reference and
    // outlives imp, while the folder and the flag are copied. The result false comes with a text
    // in fehler.
    imp.ListeHolen = [&client, katalogOrdner, vomServer](const QString &tabelle, db::Dataset &table, QString &fehler) {
        if (vomServer) {
            // Messages from earlier requests are cleared so that fehler holds just those of this
            // one.
            client.FFehlerMeldungen.clear();
            const bool ok = tabelle == u"mtblKelvSchulen" ? client.KelvSchulenHolen(table)
                                                          : client.ASDHerkunftsSchulnummernHolen(table);
            fehler = client.FFehlerMeldungen.join(QLatin1Char(' '));
            return ok;
        }
        auto *mem = qobject_cast<db::MemTable *>(&table);
        // A name outside kListenDateien, or a table that is not a MemTable, finds no match here
        // and gets the error below.
        for (const auto &[name, datei] : kListenDateien)
            if (name == tabelle && mem)
                return KatalogListeLesen(QDir(katalogOrdner), datei, *mem, &fehler);
        fehler = QStringLiteral("Unbekannte Liste");
        return false;
    };
    bool abbruch = false;
    try {
        // An import that breaks off throws TImportAbbruch. It is turned into a flag and a text, so
        // that the messages collected up to then are still printed before the error.
        imp.Importieren(ordner);
    } catch (const TImportAbbruch &e) {
        abbruch = true;
        f = e.Text;
    }
    for (const QString &m : imp.Meldungen())
        aus << m << "\n";
    if (abbruch) {
        // As in the dialog, the lines before the error stay; without --schreiben nothing does.
        err << "tessil-exchange: " << f << "\n";
        // Without --schreiben the && stops before commit(). A commit that fails lands in the same
        // branch as a trial run. The exit code is 1 either way, even when the lines before the
        // error were saved.
        if (schreiben && t.commit())
            err << "tessil-exchange: Die Zeilen vor dem Abbruch wurden gespeichert.\n";
        else
            err << "tessil-exchange: Nichts wurde gespeichert.\n";
        return 1;
    }
    // Without commit() the run stays a trial: the import has done all its work, and its changes
    // are taken back when t ends.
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

QString KurseHilfe()
{
    return QStringLiteral("<Datei> | --blatt <Name> <Datei.xlsx|.xls>\n"
                          "Liest eine Kursdatei (Kurse und Unterrichtszeilen von Klassen, erste Zeile Überschrift) "
                          "oder ein\nArbeitsblatt einer Excel-Datei in die Schuldatenbank; ohne --schreiben wird "
                          "am Ende alles\nzurückgenommen.");
}

int KurseBefehl(const QStringList &argumente, bool schreiben, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    // Two forms are accepted: the file alone, or exactly three arguments beginning with --blatt,
    // where the second is the sheet and the last the workbook.
    const bool blatt = argumente.size() == 3 && argumente.first() == u"--blatt";
    // The size is tested first because last() must not be called on an empty list: without
    // arguments the condition is already true and the file test is skipped.
    if ((argumente.size() != 1 && !blatt) || !QFileInfo(argumente.last()).isFile()) {
        err << "tessil-exchange: kurse braucht eine vorhandene Datei (oder --blatt <Name> <Datei>).\n";
        return 1;
    }
    // A workbook sheet becomes the lines of a course file, as the lesson workbook import builds them.
    QStringList blattZeilen;
    if (blatt) {
        SpreadsheetWorkbook wb;
        QString fehler;
        if (!wb.load(argumente.last(), &fehler)) {
            err << "tessil-exchange: " << fehler << "\n";
            return 1;
        }
        // The sheet is looked up among the names first, so BlattIndex is asked only for one that
        // exists. Otherwise -1 leads to the message that lists the sheets there are.
        const int index = unterricht::BlattNamen(wb).contains(argumente.at(1))
                              ? unterricht::BlattIndex(wb, argumente.at(1))
                              : -1;
        if (index < 0) {
            err << "tessil-exchange: Das Arbeitsblatt \"" << argumente.at(1) << "\" gibt es nicht. Vorhanden: "
                << unterricht::BlattNamen(wb).join(QStringLiteral(", ")) << "\n";
            return 1;
        }
        // The lines are taken before the transaction begins, so an unreadable workbook or a wrong
        // sheet name ends the run with the database unchanged.
        blattZeilen = unterricht::Zeilen(wb, index);
    }
    db::ResultSet schule;
    if (!con.select(QStringLiteral("select SchulNr, SchulformKrz, Schuljahresabschnitts_ID, TeamTeaching from "
                                   "EigeneSchule order by ID"),
                    schule) ||
        schule.rows.isEmpty()) {
        err << "tessil-exchange: Die eigene Schule konnte nicht gelesen werden. " << con.lastErrorText() << "\n";
        return 1;
    }
    db::Transaction t(con);
    if (!t.isActive()) {
        err << "tessil-exchange: Die Transaktion kann nicht beginnen: " << con.lastErrorText() << "\n";
        return 1;
    }
    TTessilImport imp(&con, con.kind() == db::DriverKind::MariaDB ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
    const auto &r = schule.rows.first();
    imp.Schulnr = r.value(0).toInt();
    imp.Schulform = r.value(1).toString();
    imp.SJAbschnitt_ID = r.value(2).toInt();
    // True for exactly "+"; a NULL or another text gives false.
    imp.TeamTeaching = r.value(3).toString() == u"+";
    // Stays -1 when a sheet has no lines to import, which keeps the line about the last course
    // from being printed.
    int kurs = -1;
    if (!blatt)
        kurs = imp.ImportiereKurse(argumente.first());
    else if (blattZeilen.size() > 1) {
        // Reached with at least two lines, as the first is the heading and a sheet with nothing
        // else has no courses. The lines go in as the second argument, with an empty file name in
        // place of a file.
        imp.MaxAbschnittHj1 = 1;
        kurs = imp.ImportiereKurse(QString(), blattZeilen);
    }
    for (const QString &m : imp.Meldungen())
        aus << m << "\n";
    if (kurs > 0)
        aus << "Letzter Kurs: " << kurs << "\n";
    // The messages above are printed for a trial too, so it shows what the import would report;
    // returning before commit() takes the changes back.
    if (!schreiben) {
        aus << "Probelauf: nichts wurde gespeichert (--schreiben speichert).\n";
        return 0;
    }
    // "Gespeichert." may appear only after a successful commit; a failed one returns 1 with the
    // database's own error text.
    if (!t.commit()) {
        err << "tessil-exchange: Speichern fehlgeschlagen: " << con.lastErrorText() << "\n";
        return 1;
    }
    aus << "Gespeichert.\n";
    return 0;
}
