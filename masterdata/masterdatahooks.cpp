/*
 * Holds the shared hooks and answers rights questions through them or the signed-in user.
 */
#include "masterdata/masterdatahooks.h"

#include "signin/mtnuser.h"

TMasterdataHooks &MasterdataHooks()
{
    static TMasterdataHooks hooks;
    return hooks;
}

bool MasterdataDarf(int recht)
{
    if (MasterdataHooks().darf)
        return MasterdataHooks().darf(recht);
    return MtnUser && MtnUser->Darf(recht);
}
