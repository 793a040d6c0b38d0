// tessil-rules: the promotion and qualification rules over a school database without a window.
//
//   tessil-rules prognose --db <Schuldatei> [--html] [Schüler-IDs ...]
//
// Without IDs every student of the current term in grade level 9 or 10 is run. The prognosis
// writes nothing; it prints the result, the re-examination subjects and the report.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "core/db/connection.h"
#include "rules/prognoselauf.h"

namespace {

int fehler(const QString &text)
{
    std::fprintf(stderr, "tessil-rules: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Versetzungs- und Abschlussregeln."));
    parser.addHelpOption();
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Schuldatenbank (SQLite-Datei)."),
                                   QStringLiteral("datei"));
    const QCommandLineOption htmlOpt(QStringLiteral("html"),
                                     QStringLiteral("Den Bericht mit Auszeichnungen ausgeben."));
    parser.addOptions({dbOpt, htmlOpt});
    parser.addPositionalArgument(QStringLiteral("befehl"), QStringLiteral("prognose"));
    parser.addPositionalArgument(QStringLiteral("ids"),
                                 QStringLiteral("Schüler-IDs (ohne: alle der Jahrgänge 9 und 10)."),
                                 QStringLiteral("[ids...]"));
    parser.process(app);
    QStringList args = parser.positionalArguments();
    if (args.isEmpty() || args.takeFirst() != QLatin1String("prognose")) {
        return fehler(QStringLiteral("Befehl fehlt oder ist unbekannt (bekannt: prognose)."));
    }
    if (!parser.isSet(dbOpt)) {
        return fehler(QStringLiteral("--db muss angegeben werden."));
    }
    QList<int> ids;
    for (const QString &a : args) {
        bool ok = false;
        const int id = a.toInt(&ok);
        if (!ok || id <= 0) {
            return fehler(QStringLiteral("\"%1\" ist keine Schüler-ID.").arg(a));
        }
        ids << id;
    }
    const QString datei = parser.value(dbOpt);
    if (!QFile::exists(datei)) {
        return fehler(QStringLiteral("Die Datei \"%1\" gibt es nicht.").arg(datei));
    }
    db::Connection con;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    if (!con.open(p)) {
        return fehler(
            QStringLiteral("Die Schuldatenbank kann nicht geöffnet werden: %1").arg(con.lastErrorText()));
    }
    if (ids.isEmpty()) {
        QString f;
        ids = rules::PrognoseSchuelerDesAbschnitts(con, &f);
        if (!f.isEmpty()) {
            return fehler(f);
        }
    }

    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    int fehlgeschlagen = 0;
    for (int id : ids) {
        rules::PrognoseLaufErgebnis e;
        QString f;
        if (!rules::PrognoseFuerSchueler(con, id, parser.isSet(htmlOpt), e, &f)) {
            out << "Schüler " << id << ": Fehler: " << f << "\n";
            ++fehlgeschlagen;
            continue;
        }
        out << "Schüler " << id << ": " << e.nachname << ", " << e.vorname << " (Klasse " << e.klasse
            << ", Jahrgang " << e.jahrgang << ")\n";
        out << "Prognose: " << e.ergebnis << "\n";
        out << "Nachprüfungsfächer: " << (e.npFaecher.isEmpty() ? QStringLiteral("keine") : e.npFaecher)
            << "\n";
        for (const QString &z : e.protokoll) {
            out << "  " << z << "\n";
        }
        out << "\n";
    }
    out.flush();
    return fehlgeschlagen == 0 ? 0 : 2;
}
