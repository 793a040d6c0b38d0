// notenmodul: the grade-module files of chosen teachers (".nm3", encrypted) into a folder, as the
// dialog "Export an das Notenmodul" writes them, optionally mailed to the teachers by SMTP. The
// teachers' data come from the administration server; its password is read from the environment
// (TESSIL_SERVER_KENNWORT), never from the command line, where every user of the machine sees it.
// Schools of the form BA get keyed ".zvq" files written from the school database: no server, no mail.

#include <QDir>
#include <QProcessEnvironment>

#include "core/db/connection.h"
#include "core/rest/resthandler.h"
#include "exports/exportbefehl.h"
#include "exports/grademodule/notenmodulexport.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"

namespace {

// Parses the options, reads the own school and chooses one of two routes by its school form: the
// file route works from the school database alone, the other logs on to the administration server
// and can send the files by mail. Both use the same list of teacher IDs and end in
// TNotenmodulExport::Ausfuehren. Exit code 1 means bad input or a failed run, 2 a run that
// finished with error messages, 0 one without. For mail the global settings objects are needed;
// they are created here if absent and then removed again on both ways out.
int notenmodul(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString lehrer, ordner, suffix, server, schema, benutzer, ca;
    bool mail = false;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente[i];
        // Points to the variable that takes the value of the current option, so the check for a
        // missing value and the assignment exist once, after the chain. --mail has no value and
        // skips both with continue.
        QString *ziel = nullptr;
        if (a == QLatin1String("--lehrer"))
            ziel = &lehrer;
        else if (a == QLatin1String("--ordner"))
            ziel = &ordner;
        else if (a == QLatin1String("--suffix"))
            ziel = &suffix;
        else if (a == QLatin1String("--server"))
            ziel = &server;
        else if (a == QLatin1String("--schema"))
            ziel = &schema;
        else if (a == QLatin1String("--benutzer"))
            ziel = &benutzer;
        else if (a == QLatin1String("--ca"))
            ziel = &ca;
        else if (a == QLatin1String("--mail")) {
            mail = true;
            continue;
        } else {
            err << "notenmodul: Unbekanntes Argument \"" << a << "\".\n";
            return 1;
        }
        if (i + 1 >= argumente.size()) {
            err << "notenmodul: Nach " << a << " fehlt der Wert.\n";
            return 1;
        }
        *ziel = argumente[++i];
    }
    db::ResultSet schule;
    // The left join keeps the school's row even if its current section has no match; year and
    // section are then null and become 0 through toInt. The column order matters, as the values
    // are read by index below.
    if (!con.select(
            QStringLiteral("select E.SchulformKrz, A.Jahr, A.Abschnitt, E.SchulNr, E.AnzahlAbschnitte, "
                           "E.AnzJGS_Jahr from EigeneSchule E left join Schuljahresabschnitte A on "
                           "A.ID=E.Schuljahresabschnitts_ID order by E.ID"),
            schule) ||
        schule.rows.isEmpty()) {
        err << "notenmodul: Die Daten der eigenen Schule fehlen.\n";
        return 1;
    }
    const QVariantList &s = schule.rows.first();
    // The route has to be known before the required options can be checked, which is why the
    // database is read first.
    const bool dateiRoute = TNotenmodulExport::IstDateiRoute(s.value(0).toString());
    // Mail is refused outright on this route instead of being ignored, so nobody waits for
    // messages that are not sent.
    if (dateiRoute && mail) {
        err << "notenmodul: Die Notendateien der Schulform BA werden nicht per E-Mail versendet.\n";
        return 1;
    }
    // The file route needs just teachers and folder; server options given with it pass the parser
    // but are not used.
    if (lehrer.isEmpty() || ordner.isEmpty() ||
        (!dateiRoute && (server.isEmpty() || schema.isEmpty() || benutzer.isEmpty()))) {
        err << (dateiRoute ? "notenmodul: --lehrer und --ordner werden gebraucht.\n"
                           : "notenmodul: --lehrer, --ordner, --server, --schema und --benutzer werden "
                             "gebraucht.\n");
        return 1;
    }

    // The IDs are gathered before the routes part, since both take the same list.
    QList<qint64> ids;
    // "alle" stands for the teachers marked visible with "+", sorted by their short code.
    if (lehrer == QLatin1String("alle")) {
        db::ResultSet rs;
        if (!con.select(QStringLiteral("select ID from K_Lehrer where Sichtbar=? order by Kuerzel, ID"), rs,
                        {QStringLiteral("+")})) {
            err << "notenmodul: " << con.lastErrorText() << "\n";
            return 1;
        }
        for (const QVariantList &r : std::as_const(rs.rows))
            ids << r.value(0).toLongLong();
    } else {
        // Blanks and empty parts are tolerated: "4, 7," gives 4 and 7. One bad ID such as "x" or
        // "0" stops the command before a file is written.
        for (const QString &t : lehrer.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = t.trimmed().toLongLong(&ok);
            if (!ok || id <= 0) {
                err << "notenmodul: \"" << t
                    << "\" ist keine Lehrer-ID (erwartet: IDs mit Komma oder \"alle\").\n";
                return 1;
            }
            ids << id;
        }
    }

    if (dateiRoute) {
        // Built without a server client; in its place the object gets the school number and the
        // two section counts, which the server route does not set.
        TNotenmodulExport lauf(con);
        lauf.Schulform = s.value(0).toString();
        lauf.Schuljahr = s.value(1).toInt();
        lauf.Abschnitt = s.value(2).toInt();
        lauf.Schulnr = s.value(3).toInt();
        lauf.AnzahlAbschnitte = s.value(4).toInt();
        lauf.AnzJGS_Jahr = s.value(5).toInt();
        lauf.Ordner = ordner;
        lauf.Suffix = suffix;
        const bool ok = lauf.Ausfuehren(ids);
        // Files are listed whatever the result, so those written before a failure are still named;
        // the summary follows only on success.
        for (const QString &f : std::as_const(lauf.Dateien))
            aus << QDir::toNativeSeparators(f) << "\n";
        if (ok)
            aus << lauf.Zusammenfassung() << "\n";
        for (const QString &f : std::as_const(lauf.FehlerMeldungen))
            err << "notenmodul: " << f << "\n";
        if (!ok)
            return 1;
        // The run as a whole succeeded, but single messages turn the exit code into 2, so scripts
        // can tell a partial result from a clean one.
        return lauf.FehlerMeldungen.isEmpty() ? 0 : 2;
    }

    rest::TTessilRESTHandler client;
    client.FServer = server;
    client.FSchema = schema;
    // The certificate file is added before the first request, because the connection has to be
    // checked against it.
    if (!ca.isEmpty() && !client.AddTrustedCaFile(ca)) {
        err << "notenmodul: Die Zertifikatsdatei \"" << ca << "\" kann nicht gelesen werden.\n";
        return 1;
    }
    // A variable that is not set yields an empty password; it is not reported here, and the server
    // decides on the logon.
    client.SetUserData(
        benutzer, QProcessEnvironment::systemEnvironment().value(QStringLiteral("TESSIL_SERVER_KENNWORT")));

    TNotenmodulExport lauf(con, client);
    lauf.Schulform = s.value(0).toString();
    lauf.Schuljahr = s.value(1).toInt();
    lauf.Abschnitt = s.value(2).toInt();
    lauf.Ordner = ordner;
    lauf.Suffix = suffix;
    lauf.MailVersenden = mail;
    // The callback holds aus by reference and runs during Ausfuehren; empty status texts are
    // dropped so they leave no blank lines.
    lauf.Status = [&aus](const QString &t) {
        if (!t.isEmpty())
            aus << t << "\n";
    };

    // Mail only by SMTP: the school's settings and the user's account from the server.
    const bool eigeneEinstellungen = mail && !TessilSettings;
    if (mail) {
        if (eigeneEinstellungen) {
            createTessilSettings();
            createMtnUser();
        }
        // A reference into the global settings: what is stored here is what the mailing finds
        // there later, and it is valid only as long as those settings exist.
        TSchulEmailDaten &d = TessilSettings->FEmailDaten;
        QString smtp, dienst;
        // Hides the option string of the same name inside this block; the address was already
        // handed to the client above.
        rest::TSchulEmailDaten server;
        client.AppKonfigurationLaden(QStringLiteral("SMTPMail"), smtp);
        client.AppKonfigurationLaden(QStringLiteral("DienstAdresseVerwenden"), dienst);
        // The school's SMTP data are taken over only if mailing by SMTP is switched on at the
        // server and the data can be fetched. Otherwise d keeps what it held, which may come from
        // settings that existed before.
        if (TTessilSettings::decodeBool(smtp, false) && client.SchuleSMTPDatenHolen(server)) {
            d.SMTPServer = server.SMTPServer;
            d.SMTPPort = server.SMTPPort;
            d.SMTPSSL = server.SMTPSSL;
            d.SMTPStartTLS = server.SMTPStartTLS;
            d.SMTP_Login = true;
        }
        // Derived from the server name alone, so mail counts as configured exactly when one is
        // present.
        d.SMTPMail = !d.SMTPServer.isEmpty();
        d.DienstlicheMailAdresseBenutzen = TTessilSettings::decodeBool(dienst, true);
        // The user's account is requested only if a mail server is known; the call fills the
        // global user object directly. Without both, the command ends before a file is written.
        if (!d.SMTPMail || !client.BenutzerEmailDatenHolen(MtnUser->EMailDaten())) {
            err << "notenmodul: Ohne SMTP-Einstellungen der Schule und des Benutzers kann nicht gemailt "
                   "werden.\n";
            // This early return has to clean up itself, as it bypasses the teardown after the run.
            if (eigeneEinstellungen) {
                destroyMtnUser();
                destroyTessilSettings();
            }
            return 1;
        }
        lauf.DienstlicheMailAdresseBenutzen = d.DienstlicheMailAdresseBenutzen;
        QString seite;
        // The download page from the server's configuration goes into the standard text of the
        // mail.
        client.AppKonfigurationLaden(QStringLiteral("NotenmodulDownloadSeite"), seite);
        lauf.MailText = TNotenmodulExport::StandardMailText(seite);
    }

    const bool ok = lauf.Ausfuehren(ids);
    // Only after the run, because the mail settings filled above live in these objects. Objects
    // that existed before the call are left alone.
    if (eigeneEinstellungen) {
        destroyMtnUser();
        destroyTessilSettings();
    }
    for (const QString &f : std::as_const(lauf.Dateien))
        aus << QDir::toNativeSeparators(f) << "\n";
    // Unlike on the file route, the summary is printed after a failed run too.
    aus << lauf.Zusammenfassung() << "\n";
    if (mail)
        aus << "Versendete E-Mails: " << lauf.MailsVersendet << "\n";
    for (const QString &f : std::as_const(lauf.FehlerMeldungen))
        err << "notenmodul: " << f << "\n";
    if (!ok)
        return 1;
    return lauf.FehlerMeldungen.isEmpty() ? 0 : 2;
}

} // namespace

TESSIL_EXPORT_BEFEHL(
    QStringLiteral("notenmodul"),
    QStringLiteral(
        "--lehrer <IDs|alle> --ordner <Ordner> [--suffix <Text>] [--mail]\n"
        "  --server <Host:Port> --schema <Schema> --benutzer <Name> [--ca <Zertifikatsdatei>]\n"
        "Notendateien (.nm3) der Lehrkräfte für das Notenmodul in den Ordner schreiben, mit --mail\n"
        "per SMTP an die Lehrkräfte senden. Das Kennwort des Servers steht in TESSIL_SERVER_KENNWORT.\n"
        "Schulform BA: verschlüsselte Notendateien (.zvq) aus der Schuldatenbank; ohne Server und E-Mail."),
    notenmodul);
