/*
 * Supplies the server's lists from one of two places. Option() turns an option name into the field
 * its value belongs in, and those fields then steer both routes. For a folder, Ordner() picks the
 * directory and KatalogListeLesen() loads one JSON document from it into a table. For the server,
 * KatalogServerVerbinden() prepares and signs in a client that the caller owns. Both report
 * failure as false with a German message in *f.
 */
#include "exchange/app/katalogquelle.h"

#include <QDate>
#include <QFile>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/resthandler.h"

#ifndef TESSIL_CATALOGUE_DIR
#define TESSIL_CATALOGUE_DIR ""
#endif

// The pointer leads into this object, so the caller stores the value through it; nullptr tells it
// the option belongs to someone else.
QString *TKatalogQuelle::Option(const QString &option)
{
    if (option == u"--kataloge")
        return &ordner;
    if (option == u"--server")
        return &server;
    if (option == u"--schema")
        return &schema;
    if (option == u"--ca-datei")
        return &caDatei;
    if (option == u"--benutzer")
        return &benutzer;
    if (option == u"--kennwort-datei")
        return &kennwortDatei;
    return nullptr;
}

QDir TKatalogQuelle::Ordner() const
{
    return QDir(ordner.isEmpty() ? QStringLiteral(TESSIL_CATALOGUE_DIR) : ordner);
}

bool KatalogListeLesen(const QDir &ordner, const QString &name, db::MemTable &t, QString *f)
{
    QFile datei(ordner.filePath(name));
    if (!datei.open(QIODevice::ReadOnly)) {
        *f = QStringLiteral("Die Katalogdatei \"%1\" kann nicht gelesen werden.").arg(datei.fileName());
        return false;
    }
    t.close();
    t.open();
    t.emptyTable();
    QString fehler;
    if (!rest::TTessilRESTHandler::FillFromJsonArray(t, datei.readAll(), &fehler)) {
        *f = QStringLiteral("Die Katalogdatei \"%1\" ist unlesbar: %2").arg(name, fehler);
        return false;
    }
    // Only lists with both validity columns are thinned out by year.
    if (db::Field *bis = t.findField(QStringLiteral("gueltigBis")); bis && t.findField(QStringLiteral("gueltigVon"))) {
        const int jahr = QDate::currentDate().year();
        // Record numbers start at 1. Going backwards keeps the numbers of unvisited rows valid:
        // removing row 3 leaves rows 1 and 2 in place.
        for (int zeile = t.recordCount(); zeile >= 1; --zeile) {
            t.setRecNo(zeile);
            // A blank end means unlimited. In 2025 a row ending 2024 goes, one ending 2025 stays.
            if (!bis->isNull() && !bis->asString().trimmed().isEmpty() && bis->asInteger() < jahr)
                t.remove();
        }
    }
    rest::TTessilRESTHandler::DeleteNotAccepted(t);
    t.first();
    return true;
}

bool KatalogServerVerbinden(const TKatalogQuelle &q, rest::TTessilRESTHandler &client, QString *f)
{
    QString kennwort = qEnvironmentVariable("TESSIL_KENNWORT");
    if (!q.kennwortDatei.isEmpty()) {
        QFile datei(q.kennwortDatei);
        if (!datei.open(QIODevice::ReadOnly)) {
            *f = QStringLiteral("Die Kennwortdatei \"%1\" kann nicht gelesen werden.").arg(q.kennwortDatei);
            return false;
        }
        // A password file takes precedence over the environment variable; trimming also removes
        // the carriage return of a Windows line end.
        kennwort = QString::fromUtf8(datei.readAll()).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    client.FServer = q.server.endsWith(QLatin1Char('/')) ? q.server : q.server + QLatin1Char('/');
    client.FSchema = q.schema;
    if (!q.caDatei.isEmpty() && !client.AddTrustedCaFile(q.caDatei)) {
        *f = QStringLiteral("Die Zertifikatsdatei \"%1\" ist unlesbar.").arg(q.caDatei);
        return false;
    }
    client.SetUserData(q.benutzer, kennwort);
    if (!client.CheckAlive()) {
        *f = QStringLiteral("Der Verwaltungsserver %1 ist nicht erreichbar.").arg(client.FServer);
        return false;
    }
    return true;
}
