// statistik --modi <Modi> [--datei <Statistikdatei>] [Kataloge]: fills a fresh copy of the
// statistics template with the current term's data as the run for those modes does, and prints
// the error lines. No statistics module is called.
//
// Kataloge: from ovrak-server (--server <URL> --schema <Name> --ca-datei <Datei> --benutzer <Name>,
// the password from --kennwort-datei or TESSIL_KENNWORT) or from the catalogue documents of a
// folder (--kataloge <Ordner>, default the documents of the server's sources).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "core/db/connection.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/fileutils.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "exports/exportbefehl.h"
#include "exports/statistics/sdbexport.h"
#include "exports/statistics/statistikkataloge.h"
#include "exports/statistics/statistikmodul.h"
#include "platform/statistics/statistik.h"

namespace {

// Sends the export's progress to the command's output stream. It holds only a reference, so the
// stream must outlive it.
class TDruckFortschritt : public TSDBFortschritt
{
public:
    explicit TDruckFortschritt(QTextStream &aus) : m_aus(aus) {}
    // Empty messages are dropped here, while Fehlerliste prints every line it gets, empty ones
    // too.
    void Meldung(const QString &text) override
    {
        if (!text.isEmpty())
            m_aus << text << "\n";
    }
    void Fehlerliste(const QStringList &zeilen) override
    {
        for (const QString &z : zeilen)
            m_aus << z << "\n";
    }

private:
    QTextStream &m_aus;
};

#ifndef TESSIL_CATALOGUE_DIR
#define TESSIL_CATALOGUE_DIR ""
#endif

// Where the catalogues come from. A non-empty server decides for the server, and ordner is then
// ignored.
struct TKatalogQuelle
{
    QString ordner, server, schema, caDatei, benutzer, kennwortDatei;
};

// The catalogues into the program's catalogue module; a German sentence on failure.
bool katalogeLaden(const TKatalogQuelle &q, const QString &schulform, QString *f)
{
    if (q.server.isEmpty())
        return StatistikKatalogeEinlesen(q.ordner.isEmpty() ? QStringLiteral(TESSIL_CATALOGUE_DIR) : q.ordner,
                                         *rest::DM_REST, schulform, f);
    // The environment variable is only the fallback: once a password file is named, its content
    // replaces the value, and an unreadable file is an error instead of a return to the variable.
    QString kennwort = qEnvironmentVariable("TESSIL_KENNWORT");
    if (!q.kennwortDatei.isEmpty()) {
        QFile datei(q.kennwortDatei);
        if (!datei.open(QIODevice::ReadOnly)) {
            *f = QStringLiteral("Die Kennwortdatei \"%1\" kann nicht gelesen werden.").arg(q.kennwortDatei);
            return false;
        }
        // Only the first line counts. trimmed() removes the carriage return of a Windows line end,
        // and with it blanks at either end of the password.
        kennwort = QString::fromUtf8(datei.readAll()).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    rest::TTessilRESTHandler client;
    // The address always ends in exactly the slash given or one added: "host" becomes "host/", and
    // "host/" stays as it is.
    client.FServer = q.server.endsWith(QLatin1Char('/')) ? q.server : q.server + QLatin1Char('/');
    client.FSchema = q.schema;
    // The certificate file has to be added before CheckAlive, the first call here that needs the
    // server, so that it can count for that connection.
    if (!q.caDatei.isEmpty() && !client.AddTrustedCaFile(q.caDatei)) {
        *f = QStringLiteral("Die Zertifikatsdatei \"%1\" ist unlesbar.").arg(q.caDatei);
        return false;
    }
    client.SetUserData(q.benutzer, kennwort);
    if (!client.CheckAlive()) {
        *f = QStringLiteral("Der Verwaltungsserver %1 ist nicht erreichbar.").arg(client.FServer);
        return false;
    }
    // The client lives only for this call; the catalogues are handed to the module DM_REST points
    // to, which must exist by now.
    return StatistikKatalogeHolen(client, *rest::DM_REST, schulform, f);
}

int statistik(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString modi, datei;
    TKatalogQuelle quelle;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        // Fetched before the name is known; as last argument an option gets an empty value, which
        // counts as not given. Every known option takes a value, so the ++i at the end of the loop
        // skips it.
        const QString wert = i + 1 < argumente.size() ? argumente.at(i + 1) : QString();
        if (a == QLatin1String("--modi"))
            modi = wert;
        else if (a == QLatin1String("--datei"))
            datei = wert;
        else if (a == QLatin1String("--kataloge"))
            quelle.ordner = wert;
        else if (a == QLatin1String("--server"))
            quelle.server = wert;
        else if (a == QLatin1String("--schema"))
            quelle.schema = wert;
        else if (a == QLatin1String("--ca-datei"))
            quelle.caDatei = wert;
        else if (a == QLatin1String("--benutzer"))
            quelle.benutzer = wert;
        else if (a == QLatin1String("--kennwort-datei"))
            quelle.kennwortDatei = wert;
        else {
            err << "statistik: Unbekanntes Argument \"" << a << "\".\n";
            return 1;
        }
        ++i;
    }
    const QStringList liste = modi.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    static const QStringList erlaubt{QStringLiteral("4"), QStringLiteral("7"), QStringLiteral("8"),
                                     QStringLiteral("20"), QStringLiteral("21")};
    // An empty list is refused as well, so both a missing --modi and ";" fail. The pieces are not
    // trimmed: "21;8" passes, "21; 8" does not, because " 8" is not among the allowed texts.
    bool gueltig = !liste.isEmpty();
    for (const QString &m : liste)
        gueltig = gueltig && erlaubt.contains(m);
    if (!gueltig) {
        err << "statistik: --modi erwartet Modi aus 4, 7, 8, 20 und 21, durch \";\" getrennt (z.B. "
               "21;8;7;20).\n";
        return 1;
    }
    db::ResultSet schule;
    if (!con.select(
            QStringLiteral("select SchulNr, SchulformKrz, Schuljahresabschnitts_ID from EigeneSchule"),
            schule) ||
        schule.rows.isEmpty()) {
        err << "statistik: Die eigene Schule konnte nicht gelesen werden. " << con.lastErrorText() << "\n";
        return 1;
    }
    const QString schulNr = schule.rows.first().value(0).toString();
    const QString schulform = schule.rows.first().value(1).toString();
    const int sjaID = schule.rows.first().value(2).toInt();
    // The program's catalogue module, made here when no one made it before.
    const bool eigeneKataloge = !rest::DM_REST;
    if (eigeneKataloge)
        rest::CreateDM_REST();
    // Frees the module on every return below, but only if it was made here; one made by someone
    // else stays. Being declared before exp and sdb, the guard runs after both are destroyed, so
    // the module is there for their whole life.
    const auto katalogeFreigeben = qScopeGuard([eigeneKataloge] {
        if (eigeneKataloge)
            rest::FreeDM_REST();
    });
    QString katalogFehler;
    if (!katalogeLaden(quelle, schulform, &katalogFehler)) {
        err << "statistik: " << katalogFehler << "\n";
        return 1;
    }
    if (datei.isEmpty())
        datei = StatistikDBPfad(false);
    const QFileInfo ziel(datei);
    if (!QDir().mkpath(ziel.absolutePath())) {
        err << "statistik: Das Verzeichnis " << ziel.absolutePath() << " konnte nicht angelegt werden\n";
        return 1;
    }
    // An earlier file at this path is deleted, so each run starts from the bare template. This
    // comes after the modes, the school and the catalogues have been checked, so a failure there
    // leaves the old file untouched.
    QFile::remove(ziel.absoluteFilePath());
    if (!CopyFileAndCheck(StatistikVorlage(), ziel.absoluteFilePath())) {
        err << "statistik: Die Datei \"StatistikDB.sqlite\" konnte nicht von \"" << StatistikVorlage()
            << "\" nach \"" << ziel.absoluteFilePath() << "\" kopiert werden\n";
        return 1;
    }
    // Gives the copy read and write access whatever permissions it came with. It has to come
    // before the open, as the export writes into this file.
    QFile::setPermissions(ziel.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                       QFile::WriteUser | QFile::ReadGroup |
                                                       QFile::WriteGroup);
    db::Connection sdb;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = ziel.absoluteFilePath();
    if (!sdb.open(p)) {
        err << "statistik: " << sdb.lastErrorText() << "\n";
        return 1;
    }
    // Without a window the questions take their default answer; the texts go to the output.
    util::SetMessageDialogHandler([&aus](const QString &text, int, int buttons, int) {
        aus << text << "\n";
        return util::DefaultMessageDialogResult(buttons);
    });
    TDruckFortschritt fortschritt(aus);
    // Works with two connections: con is the school database, sdb the new statistics file. Both,
    // and fortschritt, are passed by address and must outlive the run.
    TSDB_ExpOrt exp(&con, schulform, sjaID, schulNr.toInt(), &sdb);
    exp.Fortschritt = &fortschritt;
    // True when at least one grade level has a SekStufe beginning with "SII"; a plain "SI" does
    // not match the pattern.
    exp.HatSII =
        con.scalar(QStringLiteral("select count(*) from EigeneSchule_Jahrgaenge where SekStufe like ?"),
                   {QStringLiteral("SII%")})
            .toInt() > 0;
    exp.ModulVersion = platform::TStatistikStandIn::VersionsText();
    // Answers the export's question in place of a user: prints the lines that are not empty and
    // returns the modes of the call. The list is joined again without empty pieces, so "21;;8"
    // comes back as "21;8".
    exp.ZahlenFrage = [&aus, &liste](const QStringList &zeilen, bool, bool) -> std::optional<QString> {
        for (const QString &z : zeilen)
            if (!z.isEmpty())
                aus << z << "\n";
        return liste.join(QLatin1Char(';'));
    };
    // The argument is 4 as soon as mode 4 is in the list, else 0: "4;7" gives 4, "21;8;7;20" gives
    // 0. The full list reaches the export only through ZahlenFrage.
    const QString ergebnis = exp.ExpOrtieren(liste.contains(QStringLiteral("4")) ? 4 : 0);
    util::SetMessageDialogHandler({});
    // An empty result means the run was broken off; a general text stands in when no reason was
    // recorded.
    if (ergebnis.isEmpty()) {
        err << "statistik: "
            << (exp.Abbruchgrund.isEmpty() ? QStringLiteral("Abgebrochen.") : exp.Abbruchgrund) << "\n";
        return 1;
    }
    aus << ziel.absoluteFilePath() << " geschrieben.\n";
    // The run the user asked for is a check and delivery files: say that neither took place.
    aus << platform::TStatistikStandIn::NichtGeprueftText() << "\n";
    return 0;
}

} // namespace

TESSIL_EXPORT_BEFEHL(
    QStringLiteral("statistik"),
    QStringLiteral("--modi <Modi> [--datei <Statistikdatei>] [--kataloge <Ordner> | --server <URL> "
                   "--schema <Name> --ca-datei <Datei> --benutzer <Name> "
                   "[--kennwort-datei <Datei>]]\n"
                   "Die Daten für die amtliche Statistik in eine neue Statistik-Datenbank "
                   "schreiben (Modi 4, 7, 8, 20, 21, z.B. 21;8;7;20) und die Fehlerzeilen "
                   "ausgeben; das Statistik-Modul wird nicht aufgerufen."),
    statistik);
