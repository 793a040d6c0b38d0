// tessil-versetzer: a term change over a school database without a window.
//
//   tessil-versetzer --db <Schuldatei> --kopie <neue Datei> [--faecher] [--auswahl <IDs>]
//   tessil-versetzer --db <Schuldatei> --dry-run [--auswahl <IDs>]
//
// The change runs on a copy of the school file, never on the file itself. The dry run prints the
// follow-up values of every student to be moved and writes nothing.

#include "masterdata/versetzer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

#include "core/db/connection.h"

namespace {

// Prints the message and hands back exit code 1, so that a caller can report and leave in one
// return statement.
int fehler(const QString &text)
{
    std::fprintf(stderr, "tessil-versetzer: %s\n", qPrintable(text));
    return 1;
}

// Class names by ID for the dry run's table. If the query fails the result is empty, and the class
// column then stays blank instead of the run stopping.
QHash<int, QString> klassenNamen(db::Connection &con)
{
    QHash<int, QString> out;
    db::ResultSet rs;
    if (con.select(QStringLiteral("select ID, Klasse from Klassen"), rs))
        for (const QVariantList &r : std::as_const(rs.rows))
            out.insert(r.at(0).toInt(), r.at(1).toString());
    return out;
}

// The follow-up values of every student to be moved, computed inside a transaction that is
// rolled back (finding the target term may create it).
int probelauf(db::Connection &con, TTessilVersetzer &v, QTextStream &out)
{
    db::Transaction t(con);
    if (!t.isActive())
        return fehler(con.lastErrorText());
    // Determines the students to be moved, so it has to come before Schueler_IDs() is read below.
    if (!v.Schueler_IDs_Ermitteln(smOhneLernabschnitt, false))
        return fehler(v.MessageText());
    const QHash<int, QString> klassen = klassenNamen(con);
    out << QStringLiteral("%1 %2/%3 -> %4/%5\n")
               .arg(v.Jahrgangswechsel() ? QStringLiteral("Schuljahreswechsel")
                                         : QStringLiteral("Abschnittswechsel"))
               .arg(v.SchuljahrAktuell())
               .arg(v.AbschnittAktuell())
               .arg(v.SchuljahrNeu())
               .arg(v.AbschnittNeu());
    out << "Schueler_ID\tVersetzungKrz\tFolgeklasse\tFolgeJahrgang\tFolgeASDJahrgang\tSchulbesuchsjahre\t"
           "FolgeStatus\n";
    // The IDs arrive as text and are sorted as numbers: as text, "10" would come before "9". The
    // fixed order makes the output of two runs comparable.
    QList<int> ids;
    for (const QString &id : v.Schueler_IDs())
        ids << id.toInt();
    std::sort(ids.begin(), ids.end());
    v.AutoSpeichern = false;
    for (int id : std::as_const(ids)) {
        // For a change of school year, loading the student is enough; within the year
        // AbschnittFortschreiben() has to follow. The first student that fails ends the whole dry
        // run.
        if (!v.setSchueler_ID(id) || (!v.Jahrgangswechsel() && !v.AbschnittFortschreiben()))
            return fehler(v.MessageText());
        // The values are fields of v that belong to the student loaded last, so they must be
        // written before the next one is loaded. A class ID without an entry gives an empty name.
        out << id << '\t' << v.VersetzungKrz << '\t' << klassen.value(v.FolgeKlasse_ID) << '\t'
            << v.FolgeJahrgang << '\t' << v.FolgeASDJahrgang << '\t' << v.SchulBesuchsJahre << '\t'
            << v.FolgeStatus << '\n';
    }
    out << ids.size() << " Schüler\n";
    return 0; // the transaction rolls back
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Abschnitts- und Schuljahreswechsel einer Schuldatenbank."));
    parser.addHelpOption();
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Schuldatenbank (SQLite-Datei)."),
                                   QStringLiteral("datei"));
    const QCommandLineOption kopieOpt(QStringLiteral("kopie"),
                                      QStringLiteral("Neue Datei, in der der Wechsel ausgeführt wird."),
                                      QStringLiteral("datei"));
    const QCommandLineOption probeOpt(
        QStringLiteral("dry-run"),
        QStringLiteral("Nur die Folgewerte der Schüler ausgeben, nichts schreiben."));
    const QCommandLineOption faecherOpt(
        QStringLiteral("faecher"),
        QStringLiteral("Fächer ohne Kurseintrag in die neuen Abschnitte kopieren."));
    const QCommandLineOption auswahlOpt(QStringLiteral("auswahl"),
                                        QStringLiteral("Nur diese Schüler (IDs, durch Kommas getrennt)."),
                                        QStringLiteral("ids"));
    parser.addOptions({dbOpt, kopieOpt, probeOpt, faecherOpt, auswahlOpt});
    // Ends the program by itself for --help and for options it does not know; the code below sees
    // only calls that could be parsed.
    parser.process(app);
    if (!parser.isSet(dbOpt))
        return fehler(QStringLiteral("--db muss angegeben werden."));
    // The two are equal when both are given or neither is, so exactly one of them gets past this
    // line.
    if (parser.isSet(probeOpt) == parser.isSet(kopieOpt))
        return fehler(QStringLiteral("Entweder --kopie oder --dry-run angeben."));
    const QString quelle = parser.value(dbOpt);
    if (!QFile::exists(quelle))
        return fehler(QStringLiteral("Die Datei \"%1\" gibt es nicht.").arg(quelle));

    // The school file itself is never written: the change runs on a copy.
    QTemporaryDir tmp;
    // In a dry run the copy lies in tmp, which is removed with its content when main returns. The
    // connection is declared after tmp and so is destroyed before the folder goes.
    QString ziel;
    if (parser.isSet(kopieOpt)) {
        ziel = parser.value(kopieOpt);
        // QFile::copy does not overwrite either; the test here gives the user the precise reason.
        if (QFile::exists(ziel))
            return fehler(QStringLiteral("Die Datei \"%1\" gibt es schon.").arg(ziel));
    } else {
        if (!tmp.isValid())
            return fehler(QStringLiteral("Kein temporärer Ordner."));
        ziel = tmp.filePath(QStringLiteral("probe.sqlite"));
    }
    // The copy is made before the database is opened, and ziel is the only file the connection
    // ever gets.
    if (!QFile::copy(quelle, ziel))
        return fehler(QStringLiteral("Die Datei kann nicht nach \"%1\" kopiert werden.").arg(ziel));

    db::Connection con;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = ziel;
    if (!con.open(p))
        return fehler(
            QStringLiteral("Die Schuldatenbank kann nicht geöffnet werden: %1").arg(con.lastErrorText()));

    TTessilVersetzer v(&con);
    if (!v.Bereit())
        return fehler(v.MessageText());
    // Applies to both modes, so it is set before they part. Without the option no selection is
    // passed on.
    if (parser.isSet(auswahlOpt) && !v.setSchuelerAuswahl_IDs(parser.value(auswahlOpt)))
        return fehler(v.MessageText());
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    if (parser.isSet(probeOpt)) {
        const int rc = probelauf(con, v, out);
        out.flush();
        return rc;
    }

    // Reached only with --kopie; in a dry run --faecher has no effect.
    v.FaecherKopieren = parser.isSet(faecherOpt);
    // Writes to stderr so that stdout holds just the result. The carriage return redraws the same
    // line at each multiple of 200 and at the end: with 450 steps the positions 200, 400 and 450
    // appear, and the last one adds the line break.
    v.ProgressBar = [](int position, int maximum) {
        if (maximum > 0 && (position == maximum || position % 200 == 0))
            std::fprintf(stderr, "\r%d/%d", position, maximum);
        if (position == maximum)
            std::fprintf(stderr, "\n");
    };
    if (!v.Ausfuehren({}))
        return fehler(v.MessageText());
    // Counted in the database after the change: the number covers all students whose current term
    // is now the new one, not a tally kept during the run.
    const int versetzt =
        con.scalar(QStringLiteral("select count(*) from Schueler where Schuljahresabschnitts_ID=?"),
                   {v.SJA_ID_Neu()})
            .toInt();
    out << QStringLiteral("Fertig: die Schule steht in %1/%2; %3 Schüler im neuen Abschnitt.\n")
               .arg(v.SchuljahrNeu())
               .arg(v.AbschnittNeu())
               .arg(versetzt);
    out.flush();
    return 0;
}
