/*
 * Links the external-module starter to the backstage: its menu texts become the entries, and the
 * start callback shares ownership of the starter, which therefore outlives this call.
 */
#include "mainwindow/extmodanbindung.h"

#include <memory>

#include "core/school/eigeneschule.h"
#include "core/util/installpaths.h"
#include "mainwindow/backstagemenues.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "signin/tessilextmodstarter.h"

namespace mainwindow {

void ExterneModuleEintragen(TBackstageUmgebung &u)
{
    auto starter = std::make_shared<TTessilExtModStarter>(EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString());
    // Runs whenever the starter asks for it, so it reads the session at that moment; without
    // settings the school number is 0.
    starter->Kontext = [] {
        TExtModKontext k;
        k.Schulnr = TessilSettings ? TessilSettings->Schulnr() : 0;
        if (MtnUser) {
            k.Benutzername = MtnUser->Loginname();
            k.ConnectionString = MtnUser->ConnectionString();
        }
        k.Schulverzeichnis = util::GetGroupDir();
        return k;
    };
    u.externeModule = starter->MenueTexte();
    // Without entries the start callback stays as the caller left it.
    if (u.externeModule.isEmpty())
        return;
    u.externesModulStarten = [starter](const QString &caption) { starter->StarteModul(caption); };
}

} // namespace mainwindow
