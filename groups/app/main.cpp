// tessil-groups: one group action over students of a school database, without a window.
//
//   tessil-groups (--db <Schuldatei> | --verbindung <Verbindungsdatei>) --benutzer <Name>
//                 (--schueler 3,5,9 | --klasse 5a | --alle) (--aktion <Art> | --folge <Name>)
//                 [--abschnitt <ID>] [--option Name=Wert ...] [--text-datei <Datei>] [--ja]
//                 [--schreiben] [Kataloge]
//   tessil-groups gaIndivIDualDatenAEndern --seite <Seite> --wert Feld=Wert ... (Anmeldung, Auswahl
//                 und Kataloge wie oben): the bulk change of one page; prints the questions and the
//                 preview, writes with --schreiben.
//   tessil-groups gaSprachReferenzniveausErmitTeln (Anmeldung, Auswahl und Kataloge wie oben): the
//                 language reference levels of the students whose grades the user may change.
//
// The password of the school user comes from standard input (first line), never from the
// command line. Kataloge as tessil-rules reads them: from ovrak-server (--server, --schema,
// --ca-datei; signed in as the same user) or from the catalogue documents of a folder
// (--kataloge). Without --schreiben everything runs in one transaction that is rolled back at the
// end; the run frame then gives each student a savepoint. Questions of the action are answered
// with Yes only with --ja. Exit code 1 with a German message for an unknown action, a missing
// choice, a refused sign-in or right.

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <map>

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "core/util/messagedialog.h"
#include "groups/app/abschnittswechsel.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppenoperationen.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "rules/kommandozeile.h"
#include "signin/loginwindow.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/markierteschueler.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

#ifndef TESSIL_CATALOGUE_DIR
// Used as the catalogue folder only when neither --server nor --kataloge is given.
#define TESSIL_CATALOGUE_DIR ""
#endif

namespace {

// One stream object serves the whole program. It buffers, and ausfuehren flushes it at its end; on
// an early return the text waits until the static is destroyed at exit. Error texts go straight to
// stderr, so on a terminal they can appear ahead of output written before them.
QTextStream &ausgabe()
{
    static QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    return out;
}

// Returns 1 so that a caller can report and leave in one statement with "return fehler(...)". The
// text is converted to the local 8-bit encoding here, while ausgabe() writes UTF-8.
int fehler(const QString &text)
{
    std::fprintf(stderr, "tessil-groups: %s\n", qPrintable(text));
    return 1;
}

// Rows per table, to show what the action wrote.
std::map<QString, qint64> zeilenZahlen(db::Connection &con)
{
    // A table name cannot be a bound value, so it is joined into the SQL; the names come from the
    // database itself. Only the number of rows is compared later: an UPDATE does not show, and one
    // inserted plus one deleted row in the same table cancel out.
    std::map<QString, qint64> zahlen;
    for (const QString &tabelle : con.tables())
        zahlen[tabelle] = con.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabelle).toLongLong();
    return zahlen;
}

// The selection's list text: the student list's SQL with the choice as bound values.
bool listenAbfrage(const QCommandLineParser &p, db::Connection &con, groups::TListenAbfrage &abfrage,
                   QString *f)
{
    // The three choices are tried in this order, so --schueler wins over --klasse and --klasse
    // over --alle when several are given. Each branch appends a condition starting with AND, which
    // requires that the base SQL already ends inside a WHERE clause.
    abfrage.connection = &con;
    abfrage.sql = SchuelerListeBasisSQL();
    if (p.isSet(QStringLiteral("schueler"))) {
        QList<qint32> ids;
        // An empty list is refused as well, because it would leave "IN ()" without a value.
        if (!IDListeLesen(p.value(QStringLiteral("schueler")), ids) || ids.isEmpty()) {
            *f = QStringLiteral("--schueler erwartet Schüler-IDs, durch Kommas getrennt (z. B. 3,5,9).");
            return false;
        }
        // The IDs travel as bound values: IDListePlatzhalter returns the placeholders for the SQL
        // text and receives abfrage.werte to hold the values that belong to them.
        abfrage.sql += QStringLiteral(" AND Schueler.ID IN (") +
                       IDListePlatzhalter(QStringLiteral("id"), ids, abfrage.werte) + QLatin1Char(')');
    } else if (p.isSet(QStringLiteral("klasse"))) {
        // Unlike --alle, this adds no condition on status or delete mark.
        abfrage.sql += QStringLiteral(" AND Klassen.Klasse=:Klasse");
        abfrage.werte.insert(QStringLiteral("Klasse"), p.value(QStringLiteral("klasse")));
    } else if (p.isSet(QStringLiteral("alle"))) {
        // The standard list: active students without the delete mark.
        abfrage.sql += QStringLiteral(" AND Schueler.Status=2 AND Schueler.Geloescht=:Geloescht");
        abfrage.werte.insert(QStringLiteral("Geloescht"), QStringLiteral("-"));
    } else {
        *f = QStringLiteral("Keine Schülerauswahl: --schueler, --klasse oder --alle angeben.");
        return false;
    }
    // Has to come last, after the condition of the chosen branch.
    abfrage.sql += QStringLiteral(" ORDER BY Klassen.Klasse, Schueler.Name, Schueler.Vorname");
    return true;
}

int ausfuehren(QApplication &app, const QCommandLineParser &p)
{
    Q_UNUSED(app);
    // ja and schreiben are independent. With --ja alone the questions are answered Yes, but the
    // changes are still rolled back.
    const bool ja = p.isSet(QStringLiteral("ja"));
    const bool schreiben = p.isSet(QStringLiteral("schreiben"));

    // The action first: a wrong name ends before anything is opened.
    const bool mitFolge = p.isSet(QStringLiteral("folge"));
    // The run further down reads art only when --folge is absent. In that case each path here has
    // either set it or returned with an error, so dereferencing it there is valid.
    std::optional<groups::TGruppenAktionsArt> art;
    const QStringList befehle = p.positionalArguments();
    if (!befehle.isEmpty()) {
        // The bulk change and the reference levels as commands of their own.
        if (befehle.first() == QLatin1String("gaSprachReferenzniveausErmitTeln")) {
            art = groups::TGruppenAktionsArt::gaSprachReferenzniveausErmitTeln;
        } else {
            if (befehle.first() != QLatin1String("gaIndivIDualDatenAEndern"))
                return fehler(QStringLiteral("Unbekannter Befehl „%1“.").arg(befehle.first()));
            if (!p.isSet(QStringLiteral("seite")))
                return fehler(QStringLiteral("gaIndivIDualDatenAEndern braucht --seite."));
            art = groups::TGruppenAktionsArt::gaIndivIDualDatenAEndern;
        }
    } else if (mitFolge) {
        // Only tests that the name exists; the function itself is looked up again when it is run.
        if (!groups::GruppenFunktion(p.value(QStringLiteral("folge"))))
            return fehler(QStringLiteral("Unbekannte Folge „%1“.").arg(p.value(QStringLiteral("folge"))));
    } else {
        if (!p.isSet(QStringLiteral("aktion")))
            return fehler(QStringLiteral("--aktion oder --folge muss angegeben werden."));
        art = groups::GruppenAktionsArtAusName(p.value(QStringLiteral("aktion")));
        if (!art)
            return fehler(QStringLiteral("Unbekannte Aktion „%1“.").arg(p.value(QStringLiteral("aktion"))));
    }
    if (!p.isSet(QStringLiteral("benutzer")))
        return fehler(
            QStringLiteral("--benutzer muss angegeben werden; das Kennwort kommt über die Standardeingabe."));

    // Collects the choices a dialog would otherwise deliver. A later insert replaces an earlier
    // one with the same key, so a repeated --option keeps its last value, and --seite,
    // --text-datei and --abschnitt override an --option of the same key.
    QVariantMap optionen;
    for (const QString &o : p.values(QStringLiteral("option"))) {
        // The first equals sign splits the pair: "Text=a=b" gives the name "Text" and the value
        // "a=b". "Text=" is accepted with an empty value. "=a" (position 0) and "Text" (position
        // -1) are refused, since both lack a usable name.
        const int gleich = int(o.indexOf(QLatin1Char('=')));
        if (gleich <= 0)
            return fehler(QStringLiteral("--option erwartet Name=Wert, nicht „%1“.").arg(o));
        optionen.insert(o.left(gleich), o.mid(gleich + 1));
    }
    if (p.isSet(QStringLiteral("seite")))
        optionen.insert(QStringLiteral("seite"), p.value(QStringLiteral("seite")));
    // The prefix keeps page fields apart from plain options: --wert seite=x is stored under
    // "wert:seite" and does not disturb the key "seite".
    for (const QString &w : p.values(QStringLiteral("wert"))) {
        const int gleich = int(w.indexOf(QLatin1Char('=')));
        if (gleich <= 0)
            return fehler(QStringLiteral("--wert erwartet Feld=Wert, nicht „%1“.").arg(w));
        optionen.insert(QStringLiteral("wert:") + w.left(gleich), w.mid(gleich + 1));
    }
    if (p.isSet(QStringLiteral("text-datei"))) {
        QByteArray inhalt;
        QString f;
        if (!rules::cli::DateiLesen(p.value(QStringLiteral("text-datei")), inhalt, &f))
            return fehler(f);
        optionen.insert(QStringLiteral("text"), QString::fromUtf8(inhalt));
    }

    // Declared ahead of the connector, the query and the engine, which all work on it, so that it
    // is destroyed after them.
    db::Connection con;
    QString f;
    if (!rules::cli::DatenbankOeffnen(con, p.value(QStringLiteral("db")),
                                      p.value(QStringLiteral("verbindung")), &f))
        return fehler(f);

    // Sign-in as a school user; the password from standard input.
    QTextStream ein(stdin);
    // Reads one line without its line end. The same password serves the sign-in to the school
    // database and, with --server, the one to the server.
    const QString kennwort = ein.readLine();
    const QString benutzer = p.value(QStringLiteral("benutzer"));
    // Stands in for the person at the screen, so it must be installed before Login. The password
    // dialog is filled in and accepted; it has to be tested first, because the next test cancels
    // whatever else arrives as a dialog.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *login = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            login->setBenutzer(benutzer);
            login->setKennwort(kennwort);
            return int(QDialog::Accepted);
        }
        if (r.kind == ui::ModalRequest::Dialog)
            return int(ui::mrCancel);
        // The text is printed and control falls through to the empty answer, as a plain message
        // has no choice to report.
        if (r.kind == ui::ModalRequest::PlainMessage)
            ausgabe() << r.text << '\n';
        return {};
    });
    // The buttons offered are not looked at: the handler prints the text and returns Yes or No
    // depending on --ja alone.
    util::SetMessageDialogHandler([&](const QString &text, int, int, int) {
        ausgabe() << text << '\n';
        return ja ? int(ui::mrYes) : int(ui::mrNo);
    });
    // The order matters: the user object has to exist before MtnUser is used, and it needs the
    // connector before Login can reach the database.
    TTessilConnector connector(&con);
    createMtnUser();
    MtnUser->setConnector(&connector);
    MtnUser->setConnectionString(QStringLiteral("tessil-groups"));
    // A result of zero or less counts as refused. Nothing below is set up without a signed-in
    // user.
    if (MtnUser->Login(1, false, benutzer) <= 0)
        return fehler(QStringLiteral("Anmeldung als „%1“ abgelehnt.").arg(benutzer));

    // Program-wide helpers. They get the same connection as the engine, so what they read and
    // write falls inside the trial transaction begun below.
    createTessilSettings()->FConnection = &con;
    createTransactionHandler()->setConnection(&con);
    createSJA_Verwalter()->setConnection(&con);
    createKursPruefer();
    db::Query schulQuery(&con);
    EigeneSchuleObj = new TEigeneSchule(&schulQuery);
    // The school's data must be loaded before the next line, which passes its school form on.
    EigeneSchuleObj->Lese_Daten(true);
    JahrgangTesterErzeugen(&con, EigeneSchuleObj->SchulformKrz());

    rules::cli::TSchulKopf schule;
    // Both ways of loading the catalogues take this school header, so it is read before either.
    if (!rules::cli::SchuleLesen(con, schule, &f))
        return fehler(f);
    // Creates the object behind rest::DM_REST, which the next statement dereferences.
    rest::CreateDM_REST();
    // --server takes precedence: if it is set, --kataloge is not looked at. Both ways fill the
    // same DM_REST object and report failure through f.
    const bool katalogeOk = p.isSet(QStringLiteral("server"))
                                ? rules::cli::KatalogeVomServer(
                                      *rest::DM_REST,
                                      {p.value(QStringLiteral("server")), p.value(QStringLiteral("schema")),
                                       p.value(QStringLiteral("ca-datei")), benutzer, kennwort},
                                      schule, &f)
                                : rules::cli::KatalogeAusOrdner(*rest::DM_REST,
                                                                p.isSet(QStringLiteral("kataloge"))
                                                                    ? p.value(QStringLiteral("kataloge"))
                                                                    : QStringLiteral(TESSIL_CATALOGUE_DIR),
                                                                schule, &f);
    if (!katalogeOk)
        return fehler(f);

    groups::TListenAbfrage abfrage;
    if (!listenAbfrage(p, con, abfrage, &f))
        return fehler(f);
    groups::TGruppenAktion engine;
    // Captures the query by value, and each call returns a fresh copy, so the engine does not
    // depend on the local variable.
    engine.listenQuelle = [abfrage] { return abfrage; };
    // Prints the question together with the answer given, so the output shows which questions
    // stopped a run without --ja.
    engine.frage = [&](const QString &text) {
        ausgabe() << text << (ja ? " Ja\n" : " Nein (ohne --ja)\n");
        return ja;
    };
    engine.information = [](const QString &text) { ausgabe() << text << '\n'; };
    engine.meldungenZeigen = [](const QString &caption, const QStringList &zeilen) {
        ausgabe() << caption << '\n';
        for (const QString &z : zeilen)
            ausgabe() << "  " << z << '\n';
    };
    // toInt gives 0 for a missing or non-numeric value, so 0 means that no term was chosen. The
    // checks for abschnitt > 0 below rely on this.
    const int abschnitt = p.value(QStringLiteral("abschnitt")).toInt();
    engine.abschnittWaehlen = [abschnitt] { return abschnitt; };
    // The same ID is stored under two keys and as a number, whereas --option delivers its values
    // as text.
    if (abschnitt > 0) {
        optionen.insert(QStringLiteral("abschnitt"), abschnitt);
        optionen.insert(QStringLiteral("sja_id"), abschnitt);
    }
    // The choice of students already sits in the SQL of abfrage, so the engine is told to take the
    // full list. This is set before ListeFuellen, and the ID lists are read only after it.
    engine.AuswahlArt = groups::TAuswahlArt::aaAlle;
    engine.ListeFuellen();
    if (engine.SchuelerListe().isEmpty())
        return fehler(QStringLiteral("Die Auswahl enthält keinen Schüler."));
    ausgabe() << "Ausgewählte Schüler: " << engine.SchuelerListe().size() << '\n';
    // Stops only if both lists of permitted students are empty. When some of the selected students
    // may be changed, the run goes on.
    if (engine.ErlaubteSchuelerIDs().isEmpty() && engine.ErlaubteSchuelerLDIDs().isEmpty())
        return fehler(QStringLiteral("Sie dürfen die Daten keines der ausgewählten Schüler ändern."));

    // Taken before the transaction begins, as the baseline for the comparison at the end.
    const std::map<QString, qint64> vorher = zeilenZahlen(con);
    // With --schreiben the condition ends at its first part and no transaction is opened here. In
    // a trial run a failed begin must stop everything, because without the transaction the
    // rollback at the end could not undo the writes.
    if (!schreiben && !con.begin())
        return fehler(
            QStringLiteral("Die Probetransaktion kann nicht beginnen: %1").arg(con.lastErrorText()));
    int ergebnis = 0;
    // A named sequence bypasses the engine's own run. The call is assembled by hand from the
    // engine's lists, and without --abschnitt the term falls back to the current one from
    // engine.Rahmen(). Failures of single students are counted in the output but leave the exit
    // code at 0.
    if (mitFolge) {
        const groups::TGruppenOperation *funktion = groups::GruppenFunktion(p.value(QStringLiteral("folge")));
        groups::TGruppenLauf lauf(con);
        groups::TGruppenAufruf aufruf{lauf,
                                      engine.SchuelerListe(),
                                      engine.ErlaubteSchuelerIDs(),
                                      engine.ErlaubteSchuelerLDIDs(),
                                      abschnitt > 0 ? abschnitt : engine.Rahmen().aktAbschnittID,
                                      optionen};
        const groups::TLaufErgebnis e = (*funktion)(aufruf);
        engine.meldungenZeigen(p.value(QStringLiteral("folge")), e.meldungsZeilen(lauf.befunde()));
        ausgabe() << "Bearbeitet: " << e.bearbeitet << ", fehlgeschlagen: " << e.fehler.size() << '\n';
    } else {
        const groups::TArtZeile &zeile = groups::ArtZeile(*art);
        bool gelaufen = false;
        // Three cases follow: an action the engine runs with its own preliminaries, an action
        // whose choices come from optionen instead of a dialog, and an action without an
        // operation, which is refused.
        if (zeile.wirkung == groups::TArtWirkung::Operation && groups::GruppenOperation(*art)) {
            // Checked before the run because there is no window in which the term could still be
            // chosen.
            if (zeile.vorlauf == groups::TArtVorlauf::AbschnittUndFrage && abschnitt <= 0) {
                ergebnis = fehler(QStringLiteral("Diese Aktion braucht --abschnitt."));
            } else {
                gelaufen = engine.AuSFuehren(*art);
                // The first collected message is used as the reason. If the run ended without one,
                // for example after a question answered No, the general text below is used.
                if (!gelaufen && !engine.LetzteMeldungen().isEmpty())
                    ergebnis = fehler(engine.LetzteMeldungen().first());
                else if (!gelaufen)
                    ergebnis = fehler(QStringLiteral("Die Aktion wurde nicht ausgeführt."));
            }
        } else if (groups::GruppenOperation(*art)) {
            // A kind whose window opens a dialog: its choices come as options.
            gelaufen = engine.OperationAusfuehren(*art, optionen, abschnitt);
            // The bulk change writes all or nothing: a refused input or a failure is an error.
            if (gelaufen && *art == groups::TGruppenAktionsArt::gaIndivIDualDatenAEndern &&
                !engine.LetztesErgebnis().fehler.isEmpty())
                ergebnis = 1;
        } else {
            ergebnis = fehler(QStringLiteral("Die Aktion „%1“ kann ohne Fenster nicht ausgeführt werden.")
                                  .arg(groups::GruppenAktionsArtName(*art)));
        }
        // Only a run that took place has a result worth printing; otherwise LetztesErgebnis would
        // not belong to this call.
        if (gelaufen) {
            const groups::TLaufErgebnis &e = engine.LetztesErgebnis();
            ausgabe() << "Bearbeitet: " << e.bearbeitet << ", fehlgeschlagen: " << e.fehler.size() << '\n';
        }
    }
    // Must be read before the rollback: the same connection still sees its uncommitted rows, so a
    // trial run shows the numbers a real one would produce.
    const std::map<QString, qint64> nachher = zeilenZahlen(con);
    ausgabe() << "Zeilen je Tabelle (vorher -> nachher):\n";
    // Prints only tables whose count changed: 12 rows before and 15 after give "12 -> 15". A table
    // that exists only afterwards is compared with 0.
    for (const auto &[tabelle, zahl] : nachher) {
        const auto it = vorher.find(tabelle);
        const qint64 alt = it == vorher.end() ? 0 : it->second;
        if (alt != zahl)
            ausgabe() << "  " << tabelle << ": " << alt << " -> " << zahl << '\n';
    }
    // Reached on the failure paths of the run as well, since those set ergebnis instead of
    // returning. An early return between begin and here would skip this rollback.
    if (!schreiben) {
        con.rollback();
        ausgabe() << "Probelauf: nichts gespeichert (--schreiben speichert).\n";
    }
    ausgabe().flush();
    return ergebnis;
}

} // namespace

int main(int argc, char **argv)
{
    // No display needed: the dialogs of the sign-in are answered from the command line.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before this line. A value set by the caller is kept.
    QApplication app(argc, argv);
    // Subcommands with options of their own.
    if (app.arguments().mid(1).contains(QStringLiteral("abschnittswechsel"))) {
        const int rc = AbschnittswechselBefehl(app);
        // This branch returns before the clean-up at the end of main, so the handlers are taken
        // down here too.
        ui::setModalAnswerer({});
        util::SetMessageDialogHandler({});
        return rc;
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Gruppenprozesse über eine Schülerauswahl."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("db"), QStringLiteral("Schuldatenbank (SQLite-Datei)."), QStringLiteral("datei")},
        {QStringLiteral("verbindung"), QStringLiteral("Verbindungsdatei der Schuldatenbank."),
         QStringLiteral("datei")},
        {QStringLiteral("benutzer"), QStringLiteral("Anmeldename (Kennwort über die Standardeingabe)."),
         QStringLiteral("name")},
        {QStringLiteral("schueler"), QStringLiteral("Schüler-IDs, durch Kommas getrennt."),
         QStringLiteral("ids")},
        {QStringLiteral("klasse"), QStringLiteral("Alle Schüler der Klasse."), QStringLiteral("klasse")},
        {QStringLiteral("alle"), QStringLiteral("Alle aktiven Schüler ohne Löschmarkierung.")},
        {QStringLiteral("aktion"), QStringLiteral("Art der Gruppenaktion (z. B. gaDoppelteFaecherLoeschen)."),
         QStringLiteral("art")},
        {QStringLiteral("folge"),
         QStringLiteral("Ablauf des Gruppenfensters (z. B. FehlStundenAktualisieren)."),
         QStringLiteral("name")},
        {QStringLiteral("abschnitt"), QStringLiteral("ID des gewählten Schuljahresabschnitts."),
         QStringLiteral("id")},
        {QStringLiteral("option"), QStringLiteral("Wahl eines Dialogs als Name=Wert (mehrfach)."),
         QStringLiteral("name=wert")},
        {QStringLiteral("text-datei"), QStringLiteral("Text (z. B. Bemerkung) aus einer Datei."),
         QStringLiteral("datei")},
        {QStringLiteral("ja"), QStringLiteral("Rückfragen mit Ja beantworten.")},
        {QStringLiteral("schreiben"), QStringLiteral("Änderungen speichern (sonst Probelauf).")},
        {QStringLiteral("kataloge"), QStringLiteral("Ordner der Katalogdokumente (types/, lists/)."),
         QStringLiteral("ordner")},
        {QStringLiteral("server"), QStringLiteral("Adresse des Verwaltungsservers (https://...)."),
         QStringLiteral("url")},
        {QStringLiteral("schema"), QStringLiteral("Schema der Schule auf dem Verwaltungsserver."),
         QStringLiteral("name")},
        {QStringLiteral("ca-datei"), QStringLiteral("Zertifikat, dem beim Server vertraut wird."),
         QStringLiteral("datei")},
        {QStringLiteral("seite"), QStringLiteral("Seite der Individualdaten (z. B. lernabschnitte)."),
         QStringLiteral("seite")},
        {QStringLiteral("wert"), QStringLiteral("Eingabe der Seite als Feld=Wert (mehrfach)."),
         QStringLiteral("feld=wert")},
    });
    // This only feeds the help text. Qt does not check positional arguments against it; ausfuehren
    // does that itself.
    parser.addPositionalArgument(
        QStringLiteral("befehl"),
        QStringLiteral("gaIndivIDualDatenAEndern oder gaSprachReferenzniveausErmitTeln"),
        QStringLiteral("[befehl]"));
    // Ends the program by itself for --help and for unknown options, so ausfuehren sees only the
    // options declared above.
    parser.process(app);
    const int rc = ausfuehren(app, parser);
    // The handlers set in ausfuehren capture its local variables by reference, and those no longer
    // exist. Emptying both keeps a late dialog or message from calling into them.
    ui::setModalAnswerer({});
    util::SetMessageDialogHandler({});
    return rc;
}
