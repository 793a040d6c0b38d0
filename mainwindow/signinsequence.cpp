/*
 * Takes a user from the login dialog to a session that the server accepts, and stops with an
 * outcome at the first check that fails. The order matters because one REST handler serves each
 * check in turn: first without credentials for availability and versions, then with the connection
 * file's database user for the schema, and last with the signed-in user for loading the settings.
 * Messages are shown here, so the caller only has to act on the outcome.
 */
#include "mainwindow/signinsequence.h"

#include <QStringList>

#include "core/db/connector.h"
#include "core/rest/resthandler.h"
#include "mainwindow/serverclient.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/skrivowrapper.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

void errorBox(const QString &text)
{
    ui::MessageDialog(text, ui::mtError, ui::mbOK);
}

QString lines(const QStringList &list)
{
    return list.join(QStringLiteral("\r\n"));
}

} // namespace

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        const int x = pa.value(i).trimmed().toInt();
        const int y = pb.value(i).trimmed().toInt();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool MindestversionPruefen(rest::TTessilRESTHandler &rest, const QString &programVersion)
{
    const QString minimum = rest.MinTessilVersion();
    if (CompareVersions(programVersion, minimum) < 0) {
        errorBox(QStringLiteral(
                     "Die Programmversion %1 ist nicht aktuell, es wird mindestens die Version %2 benötigt")
                     .arg(programVersion, minimum));
        return false;
    }
    return true;
}

SignInOutcome AnmeldenUndVerbinden(const SignInParts &parts)
{
    TMtnUser &user = *parts.user;
    rest::TTessilRESTHandler &rest = *parts.rest;
    if (parts.settings)
        parts.settings->FIstZentral = false;
    user.setConnector(parts.connector);
    user.setDatenschutzhinweisZeigen(true);
    const int result = user.Login(3, true, QString());
    // Only a positive result means signed in. Without an error message the sequence ends silently
    // here.
    if (result <= 0) {
        if (!user.ErrorMessage().isEmpty())
            errorBox(user.ErrorMessage());
        return SignInOutcome::LoginFailed;
    }
    if (parts.showProxy) {
        ui::MessageDialog(QStringLiteral("Proxy-Einstellungen:\r\nProxy-Server: %1\r\nProxy-Port: %2")
                              .arg(rest.proxy().host)
                              .arg(rest.proxy().port),
                          ui::mtInformation, ui::mbOK);
    }

    // The user is already signed in from here on, so an exit through fail logs off before it hands
    // back the outcome.
    auto fail = [&user](SignInOutcome outcome) {
        user.LogOff();
        return outcome;
    };

    // Availability and minimum version: asked without credentials.
    rest.ResetLogin();
    if (!rest.IsAlive()) {
        errorBox(lines(rest.FFehlerMeldungen));
        return fail(SignInOutcome::ServerDown);
    }
    if (!MindestversionPruefen(rest, parts.programVersion))
        return fail(SignInOutcome::VersionTooLow);
    const QString expected = rest.ErwarteteOvrakServerversion();
    const QString found = rest.GefundeneOvrakServerversion();
    // A different server version only warns and the start goes on; if either version is unknown,
    // there is nothing to compare.
    if (!expected.isEmpty() && !found.isEmpty() && expected != found) {
        ui::MessageDialog(
            QStringLiteral("Die vorliegende Version des Ovrak-Servers (%1) ist eine andere als die "
                           "Version, die vom Programm erwartet wird (%2). Dies kann zu Problemen führen.")
                .arg(found, expected),
            ui::mtWarning, ui::mbOK);
    }

    // The schema is checked with the database user of the connection file.
    rest.SetUserData(parts.connector->DBUsername, parts.connector->DBPassword);
    if (!rest.IsInOvrakServerList()) {
        errorBox(lines(rest.FFehlerMeldungen));
        // The connection file's user serves this one check and must not stay in the handler after
        // a refusal.
        rest.ResetLogin();
        return fail(SignInOutcome::SchemaNotRegistered);
    }

    // From here on the server acts for the signed-in user; its first answer confirms the password.
    rest.SetUserData(user.Loginname(), user.Kennwort());
    // Messages of the earlier checks are dropped, so the box after a failed load shows only what
    // this load reported.
    rest.FFehlerMeldungen.clear();
    if (!parts.settings->Load(parts.connector->Connection())) {
        // Status 401 is HTTP's answer to credentials that are not accepted; it separates a wrong
        // password from any other load failure. It is read before ResetLogin touches the handler.
        const bool refused = rest.StatusCode() == 401;
        if (refused)
            errorBox(QStringLiteral("Ungültiges Kennwort: Der Ovrak-Server hat die Anmeldung abgelehnt."));
        else
            errorBox(lines(rest.FFehlerMeldungen) +
                     QStringLiteral(" bitte prüfen Sie die Einstellungen des Ovrak-Servers"));
        rest.ResetLogin();
        return fail(refused ? SignInOutcome::CredentialsRefused : SignInOutcome::SettingsFailed);
    }
    // A password set by someone else is replaced by the holder's own before the session starts.
    if (!user.KennwortWechselErzwingen()) {
        // The program ends here: the user learns why, also after cancelling the change.
        errorBox(QStringLiteral("Ohne ein eigenes Kennwort ist keine Anmeldung möglich. Das Programm wird "
                                "beendet."));
        rest.ResetLogin();
        return SignInOutcome::LoginFailed;
    }
    // The mail channel trusts what the server client trusts and keeps the school's maximum.
    if (SkrivoWrapper) {
        // This comes last because the maximum is known only after the settings have loaded. A
        // stored maximum of 0 or less leaves the wrapper's own value in place.
        SkrivoWrapper->FSMTP_CAFile = TrustedCaFileSetting();
        if (parts.settings->FEmailDaten.MaxEmails > 0)
            SkrivoWrapper->setMaxEmailCount(parts.settings->FEmailDaten.MaxEmails);
    }
    return SignInOutcome::SignedIn;
}

} // namespace mainwindow
