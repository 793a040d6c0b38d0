/*
 * Opens a school database and loads the data that the rule programs start from. The usual path is
 * an open connection first, then the school's key data, then the catalogues, which go into the
 * tables of a TDM_REST either from a folder of JSON documents or from the server. SchuleLesen has
 * to run before either catalogue loader, because both take the school form from the TSchulKopf it
 * fills. The functions return false on failure and write a German sentence through f, so f must
 * point to a real string.
 */
#include "rules/kommandozeile.h"

#include <QDir>
#include <QFile>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"

namespace rules::cli {

// The connection file wins: sqliteDatei is looked at only when verbindungsDatei is empty, and with
// both empty the call fails.
bool DatenbankOeffnen(db::Connection &con, const QString &sqliteDatei, const QString &verbindungsDatei,
                      QString *f)
{
    if (!verbindungsDatei.isEmpty()) {
        if (!QFile::exists(verbindungsDatei)) {
            *f = QStringLiteral("Die Verbindungsdatei \"%1\" gibt es nicht.").arg(verbindungsDatei);
            return false;
        }
        TTessilConnector connector(&con);
        connector.setConnectionFile(verbindungsDatei);
        if (!connector.Connect()) {
            *f = QStringLiteral("Die Schuldatenbank kann nicht geöffnet werden: %1")
                     .arg(connector.ErrorMessage());
            return false;
        }
        return true;
    }
    if (!sqliteDatei.isEmpty()) {
        // SQLite by default creates a missing database on opening, so a mistyped path could
        // otherwise end in an empty database instead of this message.
        if (!QFile::exists(sqliteDatei)) {
            *f = QStringLiteral("Die Datei \"%1\" gibt es nicht.").arg(sqliteDatei);
            return false;
        }
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = sqliteDatei;
        if (!con.open(p)) {
            *f = QStringLiteral("Die Schuldatenbank kann nicht geöffnet werden: %1").arg(con.lastErrorText());
            return false;
        }
        return true;
    }
    *f = QStringLiteral("--db oder --verbindung muss angegeben werden.");
    return false;
}

// Columns are read by position, so the order in the SELECT and the indexes r[0] to r[4] must
// change together. Only the first row counts.
bool SchuleLesen(db::Connection &con, TSchulKopf &s, QString *f)
{
    db::ResultSet rs;
    if (!con.select(
            QStringLiteral("SELECT SchulformKrz, SchulformNr, Schuljahresabschnitts_ID, AnzahlAbschnitte, "
                           "DauerUnterrichtseinheit FROM EigeneSchule"),
            rs) ||
        rs.rows.isEmpty()) {
        *f = QStringLiteral("Die Schuldatenbank enthält keine eigene Schule.");
        return false;
    }
    const QVariantList &r = rs.rows.first();
    s.schulformKrz = r[0].toString();
    s.schulformNr = r[1].toString();
    s.abschnitt = r[2].toInt();
    // NULL converts to 0, so NULL, zero and negative values fall back to the defaults: 4 sections
    // stay 4, 0 becomes 2, and a lesson length of 0 becomes 45 minutes.
    s.anzahlAbschnitte = r[3].toInt() > 0 ? r[3].toInt() : 2;
    s.dauer = r[4].toInt() > 0 ? r[4].toInt() : 45;
    db::ResultSet gl;
    QStringList liste;
    // The forms become a quoted list for later use, so rows A and B give 'A','B'. A failed select
    // is not an error here and leaves the list empty.
    if (con.select(QStringLiteral("SELECT SGL FROM EigeneSchule_Schulformen"), gl)) {
        for (const QVariantList &g : gl.rows)
            liste << QStringLiteral("'%1'").arg(g[0].toString());
    }
    s.schulformen = liste.join(QLatin1Char(','));
    // This check comes last, so s is already filled when it fails; callers must go by the return
    // value.
    if (s.abschnitt <= 0) {
        *f = QStringLiteral("Die eigene Schule nennt keinen aktuellen Abschnitt.");
        return false;
    }
    return true;
}

// On an open failure inhalt keeps its old content; an empty file counts as read.
bool DateiLesen(const QString &pfad, QByteArray &inhalt, QString *f)
{
    QFile file(pfad);
    if (!file.open(QIODevice::ReadOnly)) {
        *f = QStringLiteral("Die Katalogdatei \"%1\" kann nicht gelesen werden.").arg(pfad);
        return false;
    }
    inhalt = file.readAll();
    return true;
}

// The catalogue tables the rules read: subjects and subject groups (FachgruppeAusFach) and the
// regulation options.
bool KatalogeAusOrdner(rest::TDM_REST &dm, const QString &ordner, const TSchulKopf &schule, QString *f)
{
    // Used purely as a parser here, hence no server, schema or user is set.
    rest::TTessilRESTHandler leser;
    // The subjects admitted for the school's form, with their groups.
    leser.FEigeneSchulform = schule.schulformKrz;
    QByteArray inhalt;
    const QDir dir(ordner);
    for (const auto &[name, tabelle] :
         {std::pair{"Fach", dm.mtblASDZulFaecher}, std::pair{"Fachgruppe", dm.mtblFachgruppen}}) {
        if (!DateiLesen(dir.filePath(QStringLiteral("types/%1.json").arg(QLatin1String(name))), inhalt, f))
            return false;
        // The first failure ends the loop, so the subjects may already be loaded when the subject
        // groups fail.
        if (!leser.KatalogdatenEinlesen(QLatin1String(name), *tabelle, {}, inhalt)) {
            *f = leser.FFehlerMeldungen.join(QLatin1Char(' '));
            return false;
        }
    }
    if (!DateiLesen(dir.filePath(QStringLiteral("lists/tessil3_pruefungsordnungen_optionen.json")), inhalt,
                    f))
        return false;
    // Emptied before filling so that options from an earlier load do not mix with the new ones.
    dm.mtblPruefOrd_Optionen->open();
    dm.mtblPruefOrd_Optionen->emptyTable();
    QString fehlerText;
    if (!rest::TTessilRESTHandler::FillFromJsonArray(*dm.mtblPruefOrd_Optionen, inhalt, &fehlerText)) {
        *f = QStringLiteral("Die Optionen der Prüfungsordnungen sind unlesbar: %1").arg(fehlerText);
        return false;
    }
    return true;
}

bool KatalogeVomServer(rest::TDM_REST &dm, const TServerZugang &zugang, const TSchulKopf &schule, QString *f)
{
    rest::TTessilRESTHandler rest;
    QString url = zugang.url;
    // The server address has to end in exactly the slash that is added here if it is missing.
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    rest.FServer = url;
    rest.FSchema = zugang.schema;
    if (!zugang.caDatei.isEmpty() && !rest.AddTrustedCaFile(zugang.caDatei)) {
        *f = QStringLiteral("Die Zertifikatsdatei \"%1\" ist unlesbar.").arg(zugang.caDatei);
        return false;
    }
    rest.SetUserData(zugang.benutzer, zugang.kennwort);
    rest.FEigeneSchulform = schule.schulformKrz;
    // Asked only after address, schema, certificate and user are set, and kept apart from the
    // loading so that an unreachable server gets its own message.
    if (!rest.CheckAlive()) {
        *f = QStringLiteral("Der Verwaltungsserver %1 ist nicht erreichbar.").arg(url);
        return false;
    }
    // The && chain stops at the first failing catalogue, and the later ones are then not
    // requested.
    const bool ok =
        rest.KatalogdatenHolen(QStringLiteral("Fach"), *dm.mtblASDZulFaecher) &&
        rest.KatalogdatenHolen(QStringLiteral("Fachgruppe"), *dm.mtblFachgruppen) &&
        rest.PruefungOrd_OptionenHolen(*dm.mtblPruefOrd_Optionen, schule.schulformKrz, schule.schulformen);
    if (!ok) {
        *f = QStringLiteral("Die Kataloge des Verwaltungsservers können nicht geladen werden: %1")
                 .arg(rest.FFehlerMeldungen.join(QLatin1Char(' ')));
        return false;
    }
    return true;
}

} // namespace rules::cli
