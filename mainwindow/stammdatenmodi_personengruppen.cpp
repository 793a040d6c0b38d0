// The person groups as the mode switcher docks them, with the school's mail settings.

#include "mainwindow/stammdatenmodi.h"
#include "masterdata/personengruppenbearbeiten.h"
#include "signin/mailsenden.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"

namespace mainwindow {

namespace {

[[maybe_unused]] const bool personenGruppenRegistriert = StammdatenModusRegistrieren(
    QStringLiteral("TFrm_PersonenGruppen"), [](const TModusKontext &) -> std::unique_ptr<TStammdatenEditor> {
        auto e = std::make_unique<TFrm_PersonenGruppen>();
        // Asked at each call, so the user signed in at that moment counts. Without a user nothing
        // may be changed; otherwise administrator, right 12 or right 75 is enough.
        e->DarfAendern = [] {
            return MtnUser && (MtnUser->IsAdmin() || MtnUser->Darf(12) || MtnUser->Darf(75));
        };
        // The mail settings are read at each call rather than copied, so later changes take effect
        // in an open editor. Missing settings count as off.
        e->DienstlicheAdresse = [] {
            return TessilSettings && TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen;
        };
        e->BlindKopie = [] { return TessilSettings && TessilSettings->FEmailDaten.UseBCC; };
        e->SmtpVersand = [] { return TessilSettings && TessilSettings->FEmailDaten.SMTPMail; };
        // The form takes one string: "a" and "b" become "a;b".
        e->OnSmtpSenden = [](const QStringList &adressen, bool bcc) {
            EMailFormularZeigen(adressen.join(QLatin1Char(';')), bcc);
        };
        return e;
    });

} // namespace

} // namespace mainwindow
