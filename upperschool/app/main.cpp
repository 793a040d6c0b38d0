// tessil-upperschool: the upper-school course-choice check over a school database without a window.
//
//   tessil-upperschool belegung --db <Schuldatei> --kataloge <Ordner> [Schüler-IDs ...]
//   tessil-upperschool markieren|zulassung|pruefungen|ergebnis --db ... --kataloge ... [--schreiben]
//                      [--baum] [Schüler-IDs ...]
//   tessil-upperschool fhr --db ... --kataloge ... --listen <Ordner> [--schreiben] [Schüler-IDs ...]
//
// Without IDs the course-choice check takes every student of the current term with an upper-school
// regulation, the Abitur commands those of Q2 (at the Berufskolleg: grade 13 of the Abitur branches),
// the FHR run those of Q1. The FHR rule texts come from the server's lists "tessil3_abiturinfos.json"
// and "tessil3_pruefungsordnungen_optionen.json". The subject groups come from the state's catalogue
// documents "Fach.json" and "Fachgruppe.json". Results are stored only with --schreiben.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "upperschool/abitur.h"
#include "upperschool/app/abiturbefehle.h"
#include "upperschool/app/fhrbefehl.h"
#include "upperschool/belegungsbericht.h"
#include "upperschool/farelmessenger.h"

namespace {

// Writes to stderr to keep the report on stdout separate, and returns 1 so that main can write
// "return fehler(...)".
int fehler(const QString &text)
{
    std::fprintf(stderr, "tessil-upperschool: %s\n", qPrintable(text));
    return 1;
}

// The name serves twice, as the file's base name and as the catalogue name for the handler: "Fach"
// reads Fach.json in the folder. A file that cannot be opened gives false before the handler is
// called.
bool katalogLesen(rest::TTessilRESTHandler &rest, const QString &ordner, const QString &name,
                  db::MemTable &table)
{
    QFile f(QDir(ordner).filePath(name + QStringLiteral(".json")));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return rest.KatalogdatenEinlesen(name, table, {}, f.readAll());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Belegprüfung der gymnasialen Oberstufe."));
    parser.addHelpOption();
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Schuldatenbank (SQLite-Datei)."),
                                   QStringLiteral("datei"));
    const QCommandLineOption katOpt(QStringLiteral("kataloge"),
                                    QStringLiteral("Ordner mit den Katalogen Fach.json und Fachgruppe.json."),
                                    QStringLiteral("ordner"));
    const QCommandLineOption schreibOpt(QStringLiteral("schreiben"),
                                        QStringLiteral("Ergebnisse in der Schuldatenbank speichern."));
    const QCommandLineOption baumOpt(QStringLiteral("baum"),
                                     QStringLiteral("Den Suchbaum der Kursmarkierung ausgeben."));
    const QCommandLineOption listenOpt(
        QStringLiteral("listen"),
        QStringLiteral(
            "Ordner mit den Listen tessil3_abiturinfos.json und tessil3_pruefungsordnungen_optionen.json."),
        QStringLiteral("ordner"));
    parser.addOptions({dbOpt, katOpt, schreibOpt, baumOpt, listenOpt});
    parser.addPositionalArgument(
        QStringLiteral("befehl"),
        QStringLiteral("belegung, markieren, zulassung, pruefungen, ergebnis oder fhr"));
    parser.addPositionalArgument(QStringLiteral("ids"),
                                 QStringLiteral("Schüler-IDs (ohne: alle der Oberstufe)."),
                                 QStringLiteral("[ids...]"));
    // process() ends the program itself for --help and for an unknown option, so the code below
    // does not meet those cases.
    parser.process(app);
    QStringList args = parser.positionalArguments();
    // Taking the command off the list leaves just the IDs in args. A missing command becomes an
    // empty string and is refused by the check below.
    const QString befehl = args.isEmpty() ? QString() : args.takeFirst();
    upperschool::AbiturBefehl abiturBefehl{};
    const bool istAbitur = upperschool::AbiturBefehlAusText(befehl, &abiturBefehl);
    const bool istFHR = befehl == QLatin1String("fhr");
    if (befehl != QLatin1String("belegung") && !istAbitur && !istFHR)
        return fehler(
            QStringLiteral("Befehl fehlt oder ist unbekannt (bekannt: belegung, markieren, zulassung, "
                           "pruefungen, ergebnis, fhr)."));
    if (istFHR && !parser.isSet(listenOpt))
        return fehler(QStringLiteral("Für fhr muss --listen angegeben werden."));
    if (!parser.isSet(dbOpt) || !parser.isSet(katOpt))
        return fehler(QStringLiteral("--db und --kataloge müssen angegeben werden."));
    QList<int> ids;
    // One bad entry stops the run before the database is opened. toInt clears ok for text such as
    // "12a" and for numbers too large for int; 0 and negative numbers parse but are refused by the
    // second test.
    for (const QString &a : args) {
        bool ok = false;
        const int id = a.toInt(&ok);
        if (!ok || id <= 0)
            return fehler(QStringLiteral("\"%1\" ist keine Schüler-ID.").arg(a));
        ids << id;
    }

    const QString datei = parser.value(dbOpt);
    // SQLite by default creates a missing file on opening, so a mistyped path has to be caught
    // beforehand.
    if (!QFile::exists(datei))
        return fehler(QStringLiteral("Die Datei \"%1\" gibt es nicht.").arg(datei));
    db::Connection con;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    if (!con.open(p))
        return fehler(
            QStringLiteral("Die Schuldatenbank kann nicht geöffnet werden: %1").arg(con.lastErrorText()));

    db::ResultSet schule;
    // A failed statement and an empty table end in the same message. Further rows, if there are
    // some, are ignored.
    if (!con.select(
            QStringLiteral("select SchulformKrz, DauerUnterrichtseinheit, Schuljahr from EigeneSchule"),
            schule) ||
        schule.rows.isEmpty())
        return fehler(QStringLiteral("Die eigene Schule ist nicht eingetragen."));
    const QString schulform = schule.rows.first().at(0).toString().trimmed();
    const int dauerWert = schule.rows.first().at(1).toInt();
    // A null, zero or negative value falls back to 45.
    const double dauer = dauerWert > 0 ? dauerWert : 45;

    // Holds the catalogues for this function. The FHR environment works with the global
    // rest::DM_REST instead, which it creates and frees itself.
    rest::TDM_REST dm;
    rest::TTessilRESTHandler rest;
    rest.FEigeneSchulform = schulform;
    rest.FAktSchuljahr = schule.rows.first().at(2).toInt();
    if (!katalogLesen(rest, parser.value(katOpt), QStringLiteral("Fach"), *dm.mtblASDZulFaecher) ||
        !katalogLesen(rest, parser.value(katOpt), QStringLiteral("Fachgruppe"), *dm.mtblFachgruppen))
        return fehler(QStringLiteral("Die Kataloge können nicht gelesen werden. %1")
                          .arg(rest.FFehlerMeldungen.join(QLatin1Char(' '))));

    upperschool::createFarelMessenger();
    // The pointer is not deleted here; AbiturFreigeben() is called for it at the end of both
    // successful paths.
    upperschool::TAbitur *abitur =
        upperschool::AbiturErzeugen(&con, schulform, dauer, upperschool::TAbitur::FachgruppenAusKatalog(dm));
    if (ids.isEmpty()) {
        QString f;
        // The Abitur branches of the Berufskolleg end with grade 13.
        const bool bk = schulform == QLatin1String("BK") || schulform == QLatin1String("SB");
        // Reached only without IDs on the command line. For example, zulassung at a school of form
        // "SB" asks for "13" and elsewhere for "Q2". Failure shows in f and not in the list, so an
        // empty list without an error text goes on to a report over no students.
        ids = istAbitur
                  ? upperschool::SchuelerDerStufe(con, bk ? QStringLiteral("13") : QStringLiteral("Q2"), &f)
              : istFHR ? upperschool::SchuelerDerStufe(con, QStringLiteral("Q1"), &f)
                       : upperschool::OberstufenSchuelerDesAbschnitts(con, &f);
        if (!f.isEmpty())
            return fehler(f);
    }
    QTextStream out(stdout);
    // Fixes the output encoding, so umlauts in the report do not depend on the locale.
    out.setEncoding(QStringConverter::Utf8);
    if (istFHR) {
        QByteArray listen[2];
        const char *const namen[] = {"tessil3_abiturinfos.json", "tessil3_pruefungsordnungen_optionen.json"};
        // The order of namen matters: listen[0] becomes the constructor's abiInfos and listen[1]
        // its optionen.
        for (int i = 0; i < 2; ++i) {
            QFile l(QDir(parser.value(listenOpt)).filePath(QString::fromLatin1(namen[i])));
            if (!l.open(QIODevice::ReadOnly))
                return fehler(
                    QStringLiteral("Die Liste \"%1\" kann nicht gelesen werden.").arg(l.fileName()));
            listen[i] = l.readAll();
        }
        // Declared after con and therefore destroyed before it, which its queries on that
        // connection need. ok() is tested before fhr() is used.
        upperschool::FHRUmgebung umgebung(con, listen[0], listen[1]);
        if (!umgebung.ok())
            return fehler(umgebung.fehler());
        const bool fhrOk =
            upperschool::FHRBerichten(umgebung, con, upperschool::TAbitur::FachgruppenAusKatalog(dm), ids,
                                      parser.isSet(schreibOpt), out);
        out.flush();
        upperschool::AbiturFreigeben();
        upperschool::destroyFarelMessenger();
        // Code 2 means that the report ran but a student's run reported an error, as opposed to
        // the 1 from fehler(), which means that the run did not start.
        return fhrOk ? 0 : 2;
    }
    // The braces fill AbiturBefehlOptionen in field order, schreiben before baum. The belegung
    // branch takes neither option.
    const bool ok =
        istAbitur
            ? upperschool::AbiturBefehlAusfuehren(*abitur, con, abiturBefehl, ids,
                                                  {parser.isSet(schreibOpt), parser.isSet(baumOpt)}, out)
            : upperschool::BelegungBerichten(*abitur, ids, out);
    out.flush();
    upperschool::AbiturFreigeben();
    upperschool::destroyFarelMessenger();
    return ok ? 0 : 2;
}
