// tessil-exchange schultraeger: the school-authority archive without the window. The password of
// an own encryption comes from a file or standard input, never from the command line, where
// other users of the machine could read it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "exchange/app/exchangebefehl.h"
#include "exchange/schultraegerexport.h"

namespace schultraegerprogramm {

QString hilfe()
{
    return QStringLiteral(
        "--ziel <Ordner> (--alle | --schueler <ID>,<ID>...) [--verschluesselung keine|standard|eigenes]\n"
        "[--kennwort-datei <Datei>|-]\n"
        "Schreibt das Archiv \"<Schulnr>.zip\" mit den sechs Dateien für den Schulträger.\n"
        "--alle: alle nicht gelöschten Schüler mit Status 2, 8 oder 9.\n"
        "--verschluesselung: \"standard\" (Vorgabe) nimmt das Standardkennwort der Installation,\n"
        "\"eigenes\" das Kennwort aus --kennwort-datei (erste Zeile; \"-\" liest die Standardeingabe).");
}

// The first line of the file (or of standard input), without its line end.
bool kennwortLesen(const QString &datei, QString &kennwort, QString &fehler)
{
    QFile f;
    bool offen = false;
    // Opening by handle needs no file name, and f leaves stdin open when it goes out of scope.
    if (datei == QLatin1String("-"))
        offen = f.open(stdin, QIODevice::ReadOnly);
    else {
        f.setFileName(datei);
        offen = f.open(QIODevice::ReadOnly);
    }
    if (!offen) {
        fehler = QStringLiteral("Die Kennwort-Datei \"%1\" kann nicht gelesen werden.").arg(datei);
        return false;
    }
    QByteArray zeile = f.readLine();
    // Strips both kinds of line end, so "abc\r\n" gives "abc"; blanks at either end stay part of
    // the password.
    while (zeile.endsWith('\n') || zeile.endsWith('\r'))
        zeile.chop(1);
    kennwort = QString::fromUtf8(zeile);
    return true;
}

// Checks the options before the first query, then fills the order, runs the export and reports.
// Each refusal returns 1 with a message on err; 0 is reached only after Ausfuehren() succeeded.
int ausfuehren(const QStringList &argumente, bool, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString ziel, schueler, verschluesselung = QStringLiteral("standard"), kennwortDatei;
    bool alle = false;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        // Captures i by reference: taking a value moves the loop past it, so it is not read as an
        // option next. False means the option was the last argument.
        auto wert = [&](QString &w) {
            if (i + 1 >= argumente.size())
                return false;
            w = argumente.at(++i);
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--ziel"))
            ok = wert(ziel);
        else if (a == QLatin1String("--schueler"))
            ok = wert(schueler);
        else if (a == QLatin1String("--alle"))
            alle = true;
        else if (a == QLatin1String("--verschluesselung"))
            ok = wert(verschluesselung);
        else if (a == QLatin1String("--kennwort-datei"))
            ok = wert(kennwortDatei);
        else {
            err << "tessil-exchange: Unbekannte Angabe \"" << a << "\".\n";
            return 1;
        }
        if (!ok) {
            err << "tessil-exchange: " << a << " braucht einen Wert.\n";
            return 1;
        }
    }
    // Both sides are equal exactly in the two wrong cases: --alle together with a list (true,
    // true) and neither of them (false, false).
    if (alle == !schueler.isEmpty()) {
        err << "tessil-exchange: Bitte genau eine der Angaben --alle oder --schueler machen.\n";
        return 1;
    }
    TSchultraegerAuftrag auftrag;
    auftrag.ordner = ziel;
    auftrag.alleSchueler = alle;
    if (verschluesselung == QLatin1String("keine"))
        auftrag.kennwortModus = pwmNone;
    else if (verschluesselung == QLatin1String("standard"))
        auftrag.kennwortModus = pwmDefault;
    else if (verschluesselung == QLatin1String("eigenes"))
        auftrag.kennwortModus = pwmCustom;
    else {
        err << "tessil-exchange: --verschluesselung kennt nur keine, standard und eigenes.\n";
        return 1;
    }
    // Password file and mode must match in both directions: "eigenes" needs the file, and any
    // other mode refuses it, so nobody believes their password was used when it was not.
    if (auftrag.kennwortModus == pwmCustom) {
        if (kennwortDatei.isEmpty()) {
            err << "tessil-exchange: Für ein eigenes Kennwort fehlt --kennwort-datei.\n";
            return 1;
        }
        QString fehler;
        if (!kennwortLesen(kennwortDatei, auftrag.kennwort, fehler)) {
            err << "tessil-exchange: " << fehler << "\n";
            return 1;
        }
    } else if (!kennwortDatei.isEmpty()) {
        err << "tessil-exchange: --kennwort-datei gilt nur mit --verschluesselung eigenes.\n";
        return 1;
    }

    // With --alle the ID list and the query of the order stay unset; alleSchueler alone carries
    // the choice.
    if (!alle) {
        QVariantMap werte;
        QStringList marken;
        for (const QString &teil : schueler.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            // Trimming allows "12, 15". An empty part as in "12,,15" was already skipped by split,
            // whereas a part of blanks only fails here and ends the command.
            const qint64 id = teil.trimmed().toLongLong(&ok);
            if (!ok) {
                err << "tessil-exchange: \"" << teil << "\" ist keine Schüler-ID.\n";
                return 1;
            }
            // The size before the insert numbers the placeholders, so each name is unique even if
            // an ID is given twice. "12,15" becomes "Schueler.ID in (:ID1,:ID2)" with ID1 = 12 and
            // ID2 = 15; the colon belongs to the SQL text, not to the key in werte.
            const QString name = QStringLiteral("ID%1").arg(werte.size() + 1);
            marken << QLatin1Char(':') + name;
            werte.insert(name, id);
            auftrag.schuelerIDs << id;
        }
        if (!marken.isEmpty()) {
            const TSchuelerListeSQL liste = SchuelerListeSQL(
                con, QStringLiteral("Schueler.ID in (%1)").arg(marken.join(QLatin1Char(','))), werte,
                QString());
            // Continues the sort list at the end of the statement, so that text must end in its
            // order by clause. The ID as last key gives rows that tie on the earlier keys a fixed
            // order.
            QString sql = liste.sql + QStringLiteral(", Schueler.ID");
            // Runs after the sort key is appended, so the adaptation for SQLite sees the complete
            // statement.
            if (con.kind() == db::DriverKind::SQLite)
                sql = SchuelerListeSQLiteAnpassen(sql);
            auftrag.schuelerAbfrage = {sql, liste.params};
        }
    }
    // The ordering makes the choice repeatable should the table hold several rows; a value that is
    // no number gives 0.
    auftrag.schulnr = con.scalar(QStringLiteral("select SchulNr from EigeneSchule order by ID")).toInt();

    TSchultraegerExport ex(&con);
    const bool ok = ex.Ausfuehren(auftrag);
    // Printed before the result is checked, so the messages also appear when the export failed.
    for (const QString &m : ex.Meldungen())
        aus << "Meldung: " << m << "\n";
    if (!ok) {
        err << "tessil-exchange: " << ex.Fehler() << "\n";
        return 1;
    }
    // Each entry pairs a path with its record count; only the file name is shown, as the archive
    // line below names the place.
    for (const auto &g : ex.Geschrieben())
        aus << QFileInfo(g.first).fileName() << ": " << g.second << " Datensätze\n";
    aus << "Archiv: " << ex.Archiv() << "\n";
    return 0;
}

} // namespace schultraegerprogramm

// Ties the command name to its help text and its entry function; it stands outside the namespace,
// hence the qualified names.
TESSIL_EXCHANGE_BEFEHL(QStringLiteral("schultraeger"), schultraegerprogramm::hilfe,
                       schultraegerprogramm::ausfuehren, false);
