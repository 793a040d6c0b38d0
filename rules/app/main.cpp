// tessil-rules: the promotion and qualification rules over a school database without a window.
//
//   tessil-rules prognose --db <Schuldatei> [--html] [Schüler-IDs ...]
//   tessil-rules versetzung (--db <Schuldatei> | --verbindung <Verbindungsdatei>) [Kataloge]
//                [--schreiben] [Schüler-IDs ...]
//   tessil-rules zp10 --modus M|A|U (--db ... | --verbindung ...) [Kataloge] [--schreiben] [--ja] [IDs ...]
//   tessil-rules bk --modus ?|Z|M|A (--db ... | --verbindung ...) [Kataloge] [--schreiben] [IDs ...]
//
// Kataloge: from ovrak-server (--server <URL> --schema <Name> --ca-datei <Datei> --benutzer <Name>,
// the password from --kennwort-datei or TESSIL_KENNWORT) or from the catalogue documents of a
// folder (--kataloge <Ordner>, default the documents of the server's sources).
//
// The prognosis writes nothing. versetzung and zp10 run inside one transaction that is rolled
// back at the end unless --schreiben is given; then every student is written on its own. bk runs the
// vocational rules: "?" the promotion, "Z", "M" and "A" the final examination (admission, orals,
// result) on the examination subjects.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "rules/bkpruefungsalgorithmus.h"
#include "rules/kommandozeile.h"
#include "rules/prognoselauf.h"
#include "rules/pruefungsalgorithmus.h"
#include "rules/pruefwriter.h"

#ifndef TESSIL_CATALOGUE_DIR
// Folder used when neither --server nor --kataloge is given. The guard lets the build define it
// beforehand.
#define TESSIL_CATALOGUE_DIR ""
#endif

namespace {

// Returns the exit code as well, so that callers can write "return fehler(...)". Code 1 means the
// command was given up as a whole; 2 means it ran but left out at least one student.
int fehler(const QString &text)
{
    std::fprintf(stderr, "tessil-rules: %s\n", qPrintable(text));
    return 1;
}

QTextStream &ausgabe()
{
    static QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    return out;
}

// Passes every statement on and keeps a readable line of it for the student's report.
class ProtokollWriter : public rules::TPruefWriter
{
public:
    // Only a reference is kept, so the target writer must live longer than this object.
    explicit ProtokollWriter(rules::TPruefWriter &ziel) : m_ziel(ziel) {}
    bool Beginnen() override
    {
        // Remembers how many lines exist before the transaction, so that Verwerfen can remove
        // exactly those added since.
        m_start = zeilen.size();
        return m_ziel.Beginnen();
    }
    bool Ausfuehren(const QString &sql, const QVariantList &params) override
    {
        QStringList werte;
        for (const QVariant &v : params) {
            const QString s = v.toString();
            // Null is tested first, because a null value would otherwise print as an empty text.
            // Values with line breaks are replaced by a fixed word, so that each statement stays
            // on one line of the report.
            werte << (v.isNull()                      ? QStringLiteral("NULL")
                      : s.contains(QLatin1Char('\n')) ? QStringLiteral("(Ergebnistext)")
                                                      : QStringLiteral("\"%1\"").arg(s));
        }
        // The line is kept before the statement runs, so a failing statement is listed too until
        // Verwerfen removes it. The two-argument arg fills both places in one pass; a "%2" inside
        // the SQL text therefore stays as it is.
        zeilen << QStringLiteral("%1  [%2]").arg(sql.simplified(), werte.join(QStringLiteral(", ")));
        return m_ziel.Ausfuehren(sql, params);
    }
    bool Abschliessen() override { return m_ziel.Abschliessen(); }
    void Verwerfen() override
    {
        // With 3 lines at Beginnen and 2 added since, the list shrinks back to 3 and then gets one
        // line with the reason. Statements that were taken back thus never appear as written.
        while (zeilen.size() > m_start)
            zeilen.removeLast();
        // The error text is fetched before the target's own Verwerfen runs, while it still belongs
        // to the failed statement.
        zeilen << QStringLiteral("(zurückgenommen: %1)").arg(m_ziel.Fehlertext());
        m_ziel.Verwerfen();
    }
    QString Fehlertext() const override { return m_ziel.Fehlertext(); }

    QStringList zeilen;

private:
    rules::TPruefWriter &m_ziel;
    // Valid from Beginnen on. Whoever empties zeilen must do it between transactions, as the loop
    // over the students does.
    qsizetype m_start = 0;
};

using Schule = rules::cli::TSchulKopf;

// Returns false with the reason in f. A password file takes precedence over the environment
// variable, and a file that cannot be read ends the attempt instead of falling back to the
// variable.
bool katalogeVomServer(rest::TDM_REST &dm, const QCommandLineParser &p, const Schule &schule, QString *f)
{
    QString kennwort = qEnvironmentVariable("TESSIL_KENNWORT");
    if (p.isSet(QStringLiteral("kennwort-datei"))) {
        QByteArray inhalt;
        if (!rules::cli::DateiLesen(p.value(QStringLiteral("kennwort-datei")), inhalt, f))
            return false;
        // Only the first line counts, and trimming removes a carriage return and outer blanks:
        // "abc \r\nxyz" gives "abc". A password cannot begin or end with a blank here.
        kennwort = QString::fromUtf8(inhalt).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    return rules::cli::KatalogeVomServer(
        dm,
        {p.value(QStringLiteral("server")), p.value(QStringLiteral("schema")),
         p.value(QStringLiteral("ca-datei")), p.value(QStringLiteral("benutzer")), kennwort},
        schule, f);
}

// An empty list can mean no students or a failed query; the caller tells them apart by f, which is
// set only on failure and must not be null. DISTINCT keeps a student with several matching section
// rows from being run twice.
QList<int> schuelerDesAbschnitts(db::Connection &con, int abschnitt, bool nurZehn, QString *f)
{
    QList<int> ids;
    db::ResultSet rs;
    const QString sql =
        QStringLiteral(
            "SELECT DISTINCT LA.Schueler_ID FROM SchuelerLernabschnittsdaten LA, EigeneSchule_Jahrgaenge J "
            "WHERE LA.Schuljahresabschnitts_ID=? AND J.ID=LA.Jahrgang_ID") +
        (nurZehn ? QStringLiteral(" AND J.ASDJahrgang=?") : QString()) +
        QStringLiteral(" ORDER BY LA.Schueler_ID");
    // The order of the values follows the placeholders: the section first, then the level, which
    // is bound only when its condition was added to the statement.
    QVariantList params{abschnitt};
    if (nurZehn)
        params << QStringLiteral("10");
    if (!con.select(sql, rs, params)) {
        *f = con.lastErrorText();
        return ids;
    }
    for (const QVariantList &r : rs.rows)
        ids << r[0].toInt();
    return ids;
}

// A German sentence when the student cannot be run; empty when it can.
QString schuelerPruefen(db::Connection &con, const QString &id, int abschnitt)
{
    // Texts such as "12a" and numbers below 1 are turned down before a query runs. The later
    // checks go from the student to the section row, so the message names the first thing that is
    // missing.
    bool ok = false;
    const int n = id.toInt(&ok);
    if (!ok || n <= 0)
        return QStringLiteral("Ungültige Schüler-ID \"%1\".").arg(id);
    if (con.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE ID=?"), {n}).toInt() == 0)
        return QStringLiteral("Einen Schüler mit der ID %1 gibt es nicht.").arg(n);
    if (con.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=? AND "
                                  "Schuljahresabschnitts_ID=?"),
                   {n, abschnitt})
            .toInt() == 0)
        return QStringLiteral("Für den Schüler %1 gibt es keinen Lernabschnitt im aktuellen Abschnitt.")
            .arg(n);
    return QString();
}

// Checks all the IDs before the database is opened, so a typing error in the last one stops the
// run before any output. Afterwards each student is reported on their own.
int prognose(const QCommandLineParser &parser, QStringList args)
{
    QList<int> ids;
    for (const QString &a : args) {
        bool ok = false;
        const int id = a.toInt(&ok);
        if (!ok || id <= 0) {
            return fehler(QStringLiteral("\"%1\" ist keine Schüler-ID.").arg(a));
        }
        ids << id;
    }
    const QString datei = parser.value(QStringLiteral("db"));
    // SQLite by default creates a missing file when it opens one. Without this check a mistyped
    // path would lead to an empty database and a misleading error later.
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
        // The text in f decides, not the length of the list: a section without students is no
        // error and gives an empty report.
        if (!f.isEmpty()) {
            return fehler(f);
        }
    }

    QTextStream &out = ausgabe();
    int fehlgeschlagen = 0;
    // Declared after con and so destroyed before it; the cached statements must not outlive their
    // connection.
    db::StatementCache kept(con); // the same statements for every student: each prepared once
    rules::PrognoseSerie serie(parser.isSet(QStringLiteral("html")));
    for (int id : ids) {
        rules::PrognoseLaufErgebnis e;
        QString f;
        if (!rules::PrognoseFuerSchueler(con, id, serie, e, &f)) {
            out << "Schüler " << id << ": Fehler: " << f << "\n";
            // One failed student does not end the run, but the count turns the exit code into 2.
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

// Runs versetzung, zp10 and bk on one path. Each step needs the one before: the database gives the
// school's head data, these steer the choice of catalogues and of the algorithm, and the writer
// must be set before the first student.
int regeln(const QCommandLineParser &parser, const QString &befehl, const QStringList &args)
{
    const bool zp10 = befehl == QLatin1String("zp10");
    const bool bk = befehl == QLatin1String("bk");
    QChar modus;
    if (zp10) {
        // Lower case is accepted. A missing --modus gives an empty text, which fails the
        // comparison, so at(0) below always has a character.
        const QString m = parser.value(QStringLiteral("modus")).toUpper();
        if (m != QLatin1String("M") && m != QLatin1String("A") && m != QLatin1String("U"))
            return fehler(QStringLiteral("--modus muss M, A oder U sein."));
        modus = m.at(0);
    }
    if (bk) {
        const QString m = parser.value(QStringLiteral("modus")).toUpper();
        if (m != QLatin1String("?") && m != QLatin1String("Z") && m != QLatin1String("M") &&
            m != QLatin1String("A"))
            return fehler(QStringLiteral("--modus muss ?, Z, M oder A sein."));
        modus = m.at(0);
        rules::BKRegelnRegistriert();
    }
    // The database: an SQLite file or a connection file.
    db::Connection con;
    {
        QString f;
        if (!rules::cli::DatenbankOeffnen(con, parser.value(QStringLiteral("db")),
                                          parser.value(QStringLiteral("verbindung")), &f))
            return fehler(f);
    }
    Schule schule;
    QString f;
    if (!rules::cli::SchuleLesen(con, schule, &f))
        return fehler(f);
    rest::TDM_REST dm;
    // A given --server wins, and --kataloge is then not looked at. Both ways fill the same dm,
    // which the algorithm receives later.
    if (parser.isSet(QStringLiteral("server"))) {
        if (!katalogeVomServer(dm, parser, schule, &f))
            return fehler(f);
    } else {
        const QString ordner = parser.isSet(QStringLiteral("kataloge"))
                                   ? parser.value(QStringLiteral("kataloge"))
                                   : QStringLiteral(TESSIL_CATALOGUE_DIR);
        if (!rules::cli::KatalogeAusOrdner(dm, ordner, schule, &f))
            return fehler(f);
    }

    QStringList ids = args;
    if (ids.isEmpty()) {
        // Without IDs the whole current section is run, for zp10 only the students of level 10.
        // The IDs become texts, because the loop below also takes them as typed.
        for (int id : schuelerDesAbschnitts(con, schule.abschnitt, zp10, &f))
            ids << QString::number(id);
        if (!f.isEmpty())
            return fehler(f);
    }

    // The vocational rules are refused for other school forms before an algorithm is created,
    // since the factory below goes by the school form and not by the command.
    if (bk && schule.schulformKrz != QLatin1String("BK") && schule.schulformKrz != QLatin1String("SB") &&
        schule.schulformKrz != QLatin1String("WB"))
        return fehler(
            QStringLiteral("Die Berufskolleg-Regeln gelten nur für die Schulformen BK, SB und WB, nicht für "
                           "\"%1\".")
                .arg(schule.schulformKrz));
    std::unique_ptr<rules::TPruefungsAlgorithmus> algo =
        rules::PruefungsAlgorithmusNeu(schule.schulformKrz, schule.schulformNr, &con, &dm);
    if (!algo)
        return fehler(
            QStringLiteral("Für die Schulform \"%1\" gibt es keine Regeln.").arg(schule.schulformKrz));
    algo->setSJA_ID(schule.abschnitt);
    algo->setAnzahlAbschnitte(schule.anzahlAbschnitte);
    algo->setDauerUnterrichtseinheit(schule.dauer);
    algo->FIgnNichtGemahnte5 = parser.isSet(QStringLiteral("nicht-gemahnte-ignorieren"));
    if (bk)
        algo->setBK_Modus(QString(modus));

    QTextStream &out = ausgabe();
    // The question is put for all IDs together and before anything is written. It is asked in a
    // trial run as well, because --schreiben is not part of the condition.
    if (zp10 && modus == QLatin1Char('M') && !parser.isSet(QStringLiteral("ja")) &&
        algo->MuendlicheNotenWuerdenGeloescht(ids.join(QLatin1Char(',')))) {
        return fehler(
            QStringLiteral("Bereits eingetragene mündliche Noten würden gelöscht. Mit --ja bestätigen."));
    }

    rules::TSqlPruefWriter sql(&con);
    // Statements go from the algorithm to protokoll, which notes them, and on to sql, which works
    // on the connection. The report therefore shows what was handed to the database.
    ProtokollWriter protokoll(sql);
    algo->setWriter(&protokoll);
    QStringList meldungen;
    // The handler belongs to the class, not to algo, and refers to the local list. Each call
    // replaces the list, so the report shows the last set of messages for a student.
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige(
        [&meldungen](const QStringList &lines, const QString &) { meldungen = lines; });

    const bool schreiben = parser.isSet(QStringLiteral("schreiben"));
    // A trial run really executes the statements, inside this one transaction, so the report is
    // the same kind as for a real run. With --schreiben no outer transaction is opened, and the
    // work done for one student does not depend on the next.
    if (!schreiben && !con.begin())
        return fehler(QStringLiteral("Die Probeberechnung kann nicht beginnen: %1").arg(con.lastErrorText()));
    out << rules::TPruefungsAlgorithmus::Disclaimer << "\n";
    if (!schreiben)
        out << "Probeberechnung: nichts wird gespeichert (--schreiben speichert).\n";
    out << "\n";
    int probleme = 0;
    for (const QString &id : std::as_const(ids)) {
        const QString warum = schuelerPruefen(con, id.trimmed(), schule.abschnitt);
        if (!warum.isEmpty()) {
            out << "Schüler " << id << ": " << warum << "\n\n";
            ++probleme;
            continue;
        }
        // Both lists are emptied before each student; otherwise the report would repeat the lines
        // of the one before, above all when a run ends without new messages.
        protokoll.zeilen.clear();
        meldungen.clear();
        QString ergebnis;
        // The final-examination modes read the examination subjects.
        const bool lief = zp10 ? algo->AusfuehrenZP10(true, id, ergebnis, modus)
                               : algo->Ausfuehren(true, id, ergebnis, bk && modus != QLatin1Char('?'));
        out << "Schüler " << id << ":\n";
        if (!lief)
            out << "  " << ergebnis << "\n";
        for (const QString &z : std::as_const(meldungen)) {
            // The disclaimer was already printed once at the top, so it is left out for the single
            // students.
            if (z != rules::TPruefungsAlgorithmus::Disclaimer)
                out << "  " << z << "\n";
        }
        out << "  Geschrieben:" << (protokoll.zeilen.isEmpty() ? " nichts" : "") << "\n";
        for (const QString &z : std::as_const(protokoll.zeilen))
            out << "    " << z << "\n";
        out << "\n";
        // Flushing after each student shows progress in a long run and keeps the finished reports
        // if the program is stopped.
        out.flush();
    }
    // Removed before the function returns, because the handler refers to meldungen, which ends
    // with this function.
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige({});
    // Matches the begin above: only a trial run has an open transaction here, and this takes back
    // the changes made for all its students.
    if (!schreiben)
        con.rollback();
    out.flush();
    return probleme == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Versetzungs- und Abschlussregeln."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("db"), QStringLiteral("Schuldatenbank (SQLite-Datei)."), QStringLiteral("datei")},
        {QStringLiteral("verbindung"), QStringLiteral("Verbindungsdatei der Schuldatenbank."),
         QStringLiteral("datei")},
        {QStringLiteral("html"), QStringLiteral("Den Bericht der Prognose mit Auszeichnungen ausgeben.")},
        {QStringLiteral("modus"),
         QStringLiteral(
             "ZP10: M (mündliche Prüfungen), A (Abschlussnoten), U (übertragen). BK: ? (Versetzung), "
             "Z (Zulassung), M (mündliche Prüfungen), A (Abschluss)."),
         QStringLiteral("modus")},
        {QStringLiteral("schreiben"), QStringLiteral("Ergebnisse speichern (sonst Probeberechnung).")},
        {QStringLiteral("ja"),
         QStringLiteral("Löschen eingetragener mündlicher Noten bestätigen (ZP10, Modus M).")},
        {QStringLiteral("nicht-gemahnte-ignorieren"),
         QStringLiteral("Nicht gemahnte Defizite bei der Versetzung nicht berücksichtigen.")},
        {QStringLiteral("kataloge"), QStringLiteral("Ordner der Katalogdokumente (types/, lists/)."),
         QStringLiteral("ordner")},
        {QStringLiteral("server"), QStringLiteral("Adresse des Verwaltungsservers (https://...)."),
         QStringLiteral("url")},
        {QStringLiteral("schema"), QStringLiteral("Schema der Schule auf dem Verwaltungsserver."),
         QStringLiteral("name")},
        {QStringLiteral("ca-datei"), QStringLiteral("Zertifikat, dem beim Server vertraut wird."),
         QStringLiteral("datei")},
        {QStringLiteral("benutzer"), QStringLiteral("Anmeldename am Verwaltungsserver."),
         QStringLiteral("name")},
        {QStringLiteral("kennwort-datei"),
         QStringLiteral("Datei mit dem Kennwort in der ersten Zeile (sonst TESSIL_KENNWORT)."),
         QStringLiteral("datei")},
    });
    parser.addPositionalArgument(QStringLiteral("befehl"),
                                 QStringLiteral("prognose, versetzung, zp10 oder bk"));
    parser.addPositionalArgument(QStringLiteral("ids"),
                                 QStringLiteral("Schüler-IDs (ohne: alle des Abschnitts)."),
                                 QStringLiteral("[ids...]"));
    // Ends the program itself for --help and for unknown options, so the code below sees only
    // options that were declared.
    parser.process(app);
    QStringList args = parser.positionalArguments();
    // The first word is the command and the rest are IDs. The check for an empty list is needed
    // because takeFirst must not be called on one; an empty command then reaches the error at the
    // end.
    const QString befehl = args.isEmpty() ? QString() : args.takeFirst();
    if (befehl == QLatin1String("prognose")) {
        // The prognosis opens SQLite files only and does not read --verbindung, hence the check
        // here. The other commands accept either option and leave the choice to DatenbankOeffnen.
        if (!parser.isSet(QStringLiteral("db")))
            return fehler(QStringLiteral("--db muss angegeben werden."));
        return prognose(parser, args);
    }
    if (befehl == QLatin1String("versetzung") || befehl == QLatin1String("zp10") ||
        befehl == QLatin1String("bk"))
        return regeln(parser, befehl, args);
    return fehler(
        QStringLiteral("Befehl fehlt oder ist unbekannt (bekannt: prognose, versetzung, zp10, bk)."));
}
